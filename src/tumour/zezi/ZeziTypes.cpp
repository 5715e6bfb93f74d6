/*
 * Turns letters into call states and back, lets posterior probabilities move a call away from what
 * was observed, and keeps clones as ordered lists of cell numbers. A call starts with its current
 * state equal to the observed one. Update stores new probabilities, picks the most probable record
 * and reads the state from the first letter of its name, which must be one SnvStateFromText
 * accepts. The observed state stays untouched, since the call type is judged against it.
 */
#include "tumour/zezi/ZeziTypes.h"

#include <algorithm>
#include <cmath>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {
// Probabilities no further apart than this count as equal, in ties and against the threshold
// alike.
constexpr double kEqual = 1e-12;
}

int32_t SnvStateFromText(const std::string& text) {
  if (SameText(text, "T")) return zsMutant;
  if (SameText(text, "A")) return zsWild;
  if (text == "?") return zsMissing;
  throw EKestError(Format("invalid ZEZI snv info: got %s but expected one of \"T\", \"A\", or \"?\"", text));
}

std::string SnvStateName(int32_t state) {
  switch (state) {
    case zsWild:
      return "wild";
    case zsMutant:
      return "mutant";
    default:
      return "?";
  }
}

std::string CallTypeName(int32_t callType) {
  switch (callType) {
    case zcFalsePositive:
      return "FP";
    case zcFalseNegative:
      return "FN";
    case zcMissingBase:
      return "MB";
    default:
      return "-";
  }
}

TZeziSnvInfo::TZeziSnvInfo(int32_t state) : ObservedState(state), CurrentState(state), AncStates(4) {}

TZeziSnvInfo TZeziSnvInfo::CreateFromChar(char letter) {
  return TZeziSnvInfo(SnvStateFromText(std::string(1, letter)));
}

TAncStateRec TZeziSnvInfo::MostProbableState() const {
  TAncStateRec best;
  bool first = true;
  for (const TAncStateRec& r : AncStates) {
    if (first || r.Prob > best.Prob || std::fabs(r.Prob - best.Prob) <= kEqual) best = r;
    first = false;
  }
  return best;
}

void TZeziSnvInfo::Update(const TAncStateRecArray& ancStates, bool useThreshold) {
  AncStates.assign(4, TAncStateRec{});
  for (size_t i = 0; i < 4 && i < ancStates.size(); ++i) AncStates[i] = ancStates[i];
  const TAncStateRec best = MostProbableState();
  // With the default Threshold of 0.7 a best probability of 0.65 leaves the state as it was,
  // although AncStates already holds the new values.
  if (useThreshold && best.Prob < Threshold && std::fabs(best.Prob - Threshold) > kEqual) return;
  const int32_t state = SnvStateFromText(best.Name.substr(0, 1));
  if (state == CurrentState) return;
  CurrentState = state;
  if (ObservedState == zsMutant && state == zsWild)
    CallType = zcFalsePositive;
  else if (ObservedState == zsWild && state == zsMutant)
    CallType = zcFalseNegative;
  else if (ObservedState == zsMissing && state != zsMissing)
    CallType = zcMissingBase;
}

char TZeziSnvInfo::StateChar() const {
  switch (CurrentState) {
    case zsWild:
      return 'A';
    case zsMutant:
      return 'T';
    default:
      return '?';
  }
}

std::string TZeziSnvInfo::CallTypeText() const {
  // CallType keeps its last value when a later update brings the state back to the observed one,
  // so the states are compared first.
  return CurrentState == ObservedState ? "-" : CallTypeName(CallType);
}

int32_t TZeziCLone::GetCell(int32_t index) const {
  return index >= 0 && index < Count() ? Cells[index] : -1;
}

bool TZeziCLone::Contains(int32_t cell) const {
  return std::find(Cells.begin(), Cells.end(), cell) != Cells.end();
}

void TZeziCLone::AddAll(const TZeziCLone& other) {
  const std::vector<int32_t> cells = other.Cells;  // other may be this clone
  for (int32_t c : cells)
    if (!Contains(c)) Add(c);
}

void TZeziCLone::Remove(int32_t cell) {
  if (!Contains(cell)) return;
  // Add does not look for duplicates, so all occurrences go.
  Cells.erase(std::remove(Cells.begin(), Cells.end(), cell), Cells.end());
}

void TZeziCLone::RemoveAll(const TZeziCLone& other) {
  // A copy, because Remove would change the list being walked if other is this clone.
  const std::vector<int32_t> cells = other.Cells;
  for (int32_t c : cells) Remove(c);
}

}  // namespace kest
