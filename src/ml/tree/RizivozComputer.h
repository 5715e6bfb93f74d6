#pragma once
// The RizIvoz computer as far as the likelihood tree holds one: an empty computer with its settings at their
// start values. Its computations join it with the divergence-time engine.
#include "core/KestConsts.h"
#include "core/StringList.h"

namespace kest {

class TRizivozComputer {
 public:
  Extended RateScale = 1.0;
  Extended MaxRateRatio = 20.0;
  Extended CIQuantile = 1.96;
  bool HasOutgroup = true;
  bool CheckTimeConstraints = true;
  TStringList Log;

  void SetCheckTimeConstraints(bool Value) { CheckTimeConstraints = Value; }
};

}  // namespace kest
