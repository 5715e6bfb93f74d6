#include "ml/tree/MLTree.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

void TMLTree::SetLogLikelihood(Extended Value) {
  if (Value > 0) throw EKestError(Format("log likelihood cannot be a positive value but got %.3e", Value));
  LogLikelihood = Value;
}

}  // namespace kest
