/*
 * Keeps the explorer's highlight flags, status lines and taxa order consistent as they change, and
 * holds the pointer through which other code finds the current view state. The highlight setters
 * all go through SetKind, which ignores them while Restoring is set and otherwise clears the eight
 * exclusive flags before storing the new value. HighlightFlag and SetHighlightFlag translate a
 * command into its flag. SiteIsHighlighted does not read those flags: it depends on CurAttrIndex,
 * which is set separately.
 */
#include "data/VS_SeqDataExplorer.h"

#include "data/D_InputSeqData.h"

namespace kest {

namespace {
// Swapped by SetVS_SeqDataExplorer and never deleted here, so whoever registers a state must keep
// it alive while it is registered.
TVS_SeqDataExplorer* gState = nullptr;
constexpr int kStatusLines = 11;
}  // namespace

TVS_SeqDataExplorer::TVS_SeqDataExplorer() {
  for (int i = 0; i < kStatusLines; ++i) StatusTexts.Add("");
}

// A line past the end grows the list with empty entries first, and a negative line is ignored
// without a callback. The callback runs even if the text is unchanged.
void TVS_SeqDataExplorer::SetStatusText(int line, const std::string& text) {
  if (line < 0) return;
  while (StatusTexts.Count() <= line) StatusTexts.Add("");
  StatusTexts.SetStrings(line, text);
  if (OnStatusTextsChanged) OnStatusTextsChanged();
}

std::string TVS_SeqDataExplorer::StatusText(int line) const {
  return line >= 0 && line < StatusTexts.Count() ? StatusTexts[line] : std::string();
}

// The flag is a reference to one of the object's own members, so the clearing must come before the
// assignment or it would wipe the value just stored. Passing false therefore also leaves all eight
// kinds off.
void TVS_SeqDataExplorer::SetKind(bool& flag, bool value) {
  if (Restoring) return;
  ClearHighlightFlags();
  flag = value;
}

void TVS_SeqDataExplorer::SetHighlightConserved(bool value) {
  SetKind(HighlightConserved, value);
}
void TVS_SeqDataExplorer::SetHighlightVariable(bool value) {
  SetKind(HighlightVariable, value);
}
void TVS_SeqDataExplorer::SetHighlightParsimInfo(bool value) {
  SetKind(HighlightParsimInfo, value);
}
void TVS_SeqDataExplorer::SetHighlightSingleton(bool value) {
  SetKind(HighlightSingleton, value);
}
void TVS_SeqDataExplorer::SetHighlightZeroFold(bool value) {
  SetKind(HighlightZeroFold, value);
}
void TVS_SeqDataExplorer::SetHighlightTwoFold(bool value) {
  SetKind(HighlightTwoFold, value);
}
void TVS_SeqDataExplorer::SetHighlightFourFold(bool value) {
  SetKind(HighlightFourFold, value);
}
void TVS_SeqDataExplorer::SetHighlightSpecial(bool value) {
  SetKind(HighlightSpecial, value);
}
void TVS_SeqDataExplorer::SetHighlightLabelledSites(bool value) {
  SetKind(HighlightLabelledSites, value);
}

bool TVS_SeqDataExplorer::HighlightFlag(TSeqHighlightSender sender) const {
  switch (sender) {
    case hsConserved:
      return HighlightConserved;
    case hsVariable:
      return HighlightVariable;
    case hsParsimInfo:
      return HighlightParsimInfo;
    case hsSingleton:
      return HighlightSingleton;
    case hsLabelled:
      return HighlightLabelledSites;
    case hsZeroFold:
      return HighlightZeroFold;
    case hsTwoFold:
      return HighlightTwoFold;
    case hsFourFold:
      return HighlightFourFold;
    case hsCoverage:
    case hsCpG:
      return HighlightSpecial;
    case hsNone:
      break;
  }
  return false;
}

void TVS_SeqDataExplorer::SetHighlightFlag(TSeqHighlightSender sender, bool value) {
  switch (sender) {
    case hsConserved:
      SetHighlightConserved(value);
      break;
    case hsVariable:
      SetHighlightVariable(value);
      break;
    case hsParsimInfo:
      SetHighlightParsimInfo(value);
      break;
    case hsSingleton:
      SetHighlightSingleton(value);
      break;
    case hsLabelled:
      SetHighlightLabelledSites(value);
      break;
    case hsZeroFold:
      SetHighlightZeroFold(value);
      break;
    case hsTwoFold:
      SetHighlightTwoFold(value);
      break;
    case hsFourFold:
      SetHighlightFourFold(value);
      break;
    case hsCoverage:
    case hsCpG:
      SetHighlightSpecial(value);
      break;
    case hsNone:
      break;
  }
}

// HighlightLabelledSites is not in the list, so it stays on when another kind is chosen.
void TVS_SeqDataExplorer::ClearHighlightFlags() {
  for (bool* f : {&HighlightConserved, &HighlightVariable, &HighlightParsimInfo, &HighlightSingleton,
                  &HighlightZeroFold, &HighlightTwoFold, &HighlightFourFold, &HighlightSpecial})
    *f = false;
}

bool TVS_SeqDataExplorer::IsSpreadsheetStatsOutput() const {
  return StatDispInXl || StatDispInXls || StatDispInCsv || StatDispInOds;
}

// An index past the stored entries is its own position: with three entries, index 5 gives 5.
int32_t TVS_SeqDataExplorer::GetTaxaGpsDlgOrder(int32_t index) const {
  if (index >= TaxaGpsDlgOrder.Count()) return index;
  return TaxaGpsDlgOrder[index];
}

// Pads with zeros until the entry exists: index 3 on an empty list adds four zeros, then
// overwrites the last.
void TVS_SeqDataExplorer::SetTaxaGpsDlgOrder(int32_t index, int32_t position) {
  while (TaxaGpsDlgOrder.Count() <= index) TaxaGpsDlgOrder.Add(0);
  TaxaGpsDlgOrder.SetValue(index, position);
}

bool TVS_SeqDataExplorer::SiteIsHighlighted(const TD_InputSeqData& data, int32_t site) const {
  return CurAttrIndex > 0 && data.SiteHasAttr(site, CurAttrIndex);
}

// Resetting CurAttrIndex makes SiteIsHighlighted answer false until a kind is set again. A null
// OtuInfos counts as no selected taxa.
void TVS_SeqDataExplorer::Initialize(const TD_InputSeqData& data) {
  NoOfSelTaxa = data.OtuInfos ? data.OtuInfos->NoOfSelOtus() : 0;
  CurAttrIndex = 0;
  SetStatusText(0, "");
}

TVS_SeqDataExplorer* VS_SeqDataExplorer() {
  return gState;
}

TVS_SeqDataExplorer* SetVS_SeqDataExplorer(TVS_SeqDataExplorer* state) {
  TVS_SeqDataExplorer* previous = gState;
  gState = state;
  return previous;
}

}  // namespace kest
