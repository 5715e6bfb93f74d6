#pragma once
// The model-selection run of the likelihood engine as its completion handler reads it.
#include "core/KESTThread.h"
#include "core/StringList.h"

namespace kest {

class TModelTestThread : public TKESTThread {
 public:
  // Models whose fit is done; a stopped run with some has a partial result to show.
  int ModelsAnalysed = 0;
  bool HasPartialResults() const { return ModelsAnalysed > 0; }
  TStringList Log;
};

}  // namespace kest
