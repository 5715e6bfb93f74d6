/*
 * Keeps one replaceable source function in a function-local static and calls it on each request
 * for the target, giving nullptr while none is installed.
 */
#include "alignment/SequenceImportTarget.h"

#include <utility>

namespace kest {

namespace {

TSequenceImportTargetSource& Source() {
  static TSequenceImportTargetSource source;
  return source;
}

}  // namespace

TSequenceImportTargetSource SetSequenceImportTargetSource(TSequenceImportTargetSource source) {
  return std::exchange(Source(), std::move(source));
}

ISequenceImportTarget* SequenceImportTarget() {
  return Source() ? Source()() : nullptr;
}

}  // namespace kest
