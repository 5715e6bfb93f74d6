#pragma once
// The model selections by subsampling (adaptive and DorirOzodu) as their completion handlers read them.
#include "ml/ModelTestThread.h"

namespace kest {

class TAdaptiveModelTestThread : public TModelTestThread {};

class TDorirOzoduThread : public TModelTestThread {};

}  // namespace kest
