/*
 * Works out what a grid of pairwise distances shows and how it reacts, using the distance data and
 * a small view state but no window. Texts are built first and then measured through a callback to
 * size the columns. Searches run over display indexes, which are one less than grid rows, and may
 * ask the user whether to wrap around. Selection, sorting and row moves change the taxon records,
 * and the displayed list, which maps display indexes to record indexes, must be rebuilt
 * afterwards. ToggleDistTaxonUse leaves that rebuild to RefreshDistSelection, while sorting and
 * moving do it themselves.
 */
#include "explorers/DistExplorerRules.h"

#include <algorithm>
#include <cmath>

#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "data/D_InputDistData.h"
#include "data/KestStringBuilder.h"
#include "data/VS_DistDataExplorer.h"

namespace kest {

namespace {

std::string Fixed(double value, int32_t decimals) {
  return Format("%." + IntToStr(decimals) + "f", value);
}

std::string NotFound(const std::string& query) {
  return "Query \"" + query + "\" not found.";
}

}  // namespace

std::string DistCellText(double value, bool missing, int32_t precision) {
  if (missing) return "n/c";
  if (precision <= 0) return IntToStr(Round(value)) + " ";
  return Fixed(value, precision) + " ";
}

// At precision 2 the value 1.5 is measured as " 1.500 " though its cell shows "1.50 ", which
// leaves some room. At precision 0 the rounded integer is measured without blanks.
std::string DistSizingText(double value, bool missing, int32_t precision) {
  if (missing) return "n/c";
  if (precision <= 0) return IntToStr(Round(value));
  return " " + Fixed(value, precision + 1) + " ";
}

std::string DistRowLabel(TKestStringBuilder& builder, int32_t gridRow, const std::string& name,
                         const std::string& group, bool showGroups) {
  // The builder may still hold the previous row's label, so it is emptied first.
  builder.Clean();
  builder.Add(IntToStr(gridRow));
  builder.Add(". ");
  builder.Add(name);
  if (showGroups && !group.empty()) {
    builder.Add(" {");
    builder.Add(group);
    builder.Add("}");
  }
  return builder.GenerateString();
}

std::string DistRowLabel(const TD_InputDistdata& data, int32_t gridRow, bool showGroups) {
  TKestStringBuilder builder;
  std::string name, group;
  // Grid row 1 is display index 0, because row 0 holds the column numbers.
  data.GetDisplayedTaxonName(gridRow - 1, name);
  data.GetDisplayedGroupName(gridRow - 1, group);
  return DistRowLabel(builder, gridRow, name, group, showGroups);
}

// One pass finds the largest non-negative and the most negative distance, and then at most three
// texts are measured. With 0.5, 12.25 and -3.1 at precision 2 these are " 12.250 " and " -3.100 ".
// With fewer than two displayed taxa there is no cell and the result is 0.
int32_t WidestDistCellWidth(const TD_InputDistdata& data, int32_t precision, const TTextMeasure& measure) {
  const int32_t n = data.DispTaxaList ? data.DispTaxaList->Count() : 0;
  // A formatted text only grows with the value's magnitude on either side of zero.
  bool anyMissing = false, anyPositive = false, anyNegative = false;
  double largest = 0.0, mostNegative = 0.0;
  for (int32_t r = 1; r < n; ++r)
    for (int32_t c = 0; c < r; ++c) {
      bool missing = false;
      const double d = data.GetDisplayedDistance(r, c, missing);
      if (missing) {
        anyMissing = true;
      } else if (d >= 0.0) {
        if (!anyPositive || d > largest) largest = d;
        anyPositive = true;
      } else {
        // The flag makes the first negative value count whatever mostNegative held before.
        if (!anyNegative || d < mostNegative) mostNegative = d;
        anyNegative = true;
      }
    }
  int32_t widest = 0;
  if (anyMissing) widest = std::max(widest, measure(DistSizingText(0.0, true, precision)));
  if (anyPositive) widest = std::max(widest, measure(DistSizingText(largest, false, precision)));
  if (anyNegative) widest = std::max(widest, measure(DistSizingText(mostNegative, false, precision)));
  return widest;
}

int32_t DistColumnWidth(const TD_InputDistdata& data, int32_t precision, const TTextMeasure& measure) {
  return WidestDistCellWidth(data, precision, measure) + 6;
}

int32_t ComputeDigitWidth(double maxD, int32_t zeroWidth) {
  int32_t width = zeroWidth;
  // For maxD = 1234 the loop starts at 123 and runs three times, giving four digit widths; a value
  // below 10 keeps the single starting width.
  for (auto rest = static_cast<int64_t>(std::trunc(maxD / 10.0)); rest > 0; rest /= 10) width += zeroWidth;
  return width;
}

int32_t UpdateNameColumnWidth(const TD_InputDistdata& data, TVS_DistDataExplorer& view, int32_t rowCount,
                              int32_t checkImageWidth, bool showGroups, const TTextMeasure& measure) {
  // The maxima below can only rise, so they restart from 0 to let the columns shrink again.
  view.NameColumnTextWidth = 0;
  view.GroupColumnTextWidth = 0;
  view.MaxNameLength = 0;
  view.MaxGroupNameLength = 0;
  if (data.OtuInfos)
    for (const auto& o : data.OtuInfos->OtuList) {
      if (!o || !o->IsUsed) continue;
      view.NameColumnTextWidth = std::max(view.NameColumnTextWidth, measure(o->Name));
      view.MaxNameLength = std::max(view.MaxNameLength, static_cast<int32_t>(o->Name.size()));
      const std::string& group = o->GetGpName();
      view.GroupColumnTextWidth = std::max(view.GroupColumnTextWidth, measure(group));
      view.MaxGroupNameLength = std::max(view.MaxGroupNameLength, static_cast<int32_t>(group.size()));
    }
  // Added once after the loop, so the widest name is combined with the number prefix; a rowCount
  // of 12 adds the width of "12. ".
  view.NameColumnTextWidth += measure(IntToStr(rowCount) + ". ");
  int32_t width = view.NameColumnTextWidth + checkImageWidth + 4;
  // The group width is stored in the view state even when groups are hidden, but it widens the
  // column only when they show.
  if (showGroups) width += view.GroupColumnTextWidth + measure("{ }");
  return width;
}

int32_t SteppedDistPrecision(int32_t precision, bool up) {
  if (up) return CanIncreaseDistPrecision(precision) ? precision + 1 : precision;
  return CanDecreaseDistPrecision(precision) ? precision - 1 : precision;
}

bool CanDecreaseDistPrecision(int32_t precision) {
  return precision > kDistMinPrecision;
}

bool CanIncreaseDistPrecision(int32_t precision) {
  return precision < kDistMaxPrecision;
}

std::string OverallAverageText(double mean, int32_t precision) {
  // A negative mean is the caller's sign that there was nothing to average.
  const std::string value =
      mean < 0.0 ? std::string("n/c") : FloatToStrF(mean, ffFixed, precision + 4, std::max(precision, 0));
  return "The overall average is " + value;
}

int32_t FindTaxonRow(int32_t count, const TRowLabelSource& label, const std::string& query, int32_t start,
                     bool forward) {
  // This also covers count = 0 and the -1 that FindNextStart and FindPreviousStart return, so
  // SearchTaxa goes straight to its question in those cases.
  if (start < 0 || start >= count) return -1;
  const std::string q = LowerCase(query);
  for (int32_t i = start; forward ? i < count : i >= 0; i += forward ? 1 : -1)
    if (LowerCase(label(i)).find(q) != std::string::npos) return i;
  return -1;
}

// A first pass runs from start; only if it fails is the user asked about a second pass from the
// other end. A forward search from 0 has already seen every row, so it skips the question.
// Declining returns -1 without the not-found message, which is shown after a failed second pass or
// a failed forward search from 0.
int32_t SearchTaxa(int32_t count, const TRowLabelSource& label, const std::string& query, int32_t start,
                   bool forward) {
  int32_t found = FindTaxonRow(count, label, query, start, forward);
  if (found >= 0) return found;
  if (forward && start != 0) {
    if (!AskYesNo("", "Query \"" + query + "\" not found. Do you want to go to the top and search again?"))
      return -1;
    found = FindTaxonRow(count, label, query, 0, true);
  } else if (!forward) {
    if (!AskYesNo("", "Query \"" + query + "\" not found. Do you want to go to the bottom and search again?"))
      return -1;
    found = FindTaxonRow(count, label, query, count - 1, false);
  }
  if (found < 0) UI().ShowMessage(NotFound(query));
  return found;
}

// A focused grid row r is display index r - 1, so r itself is the index of the row after it. With
// 5 taxa, focus on row 2 starts at index 2, which is grid row 3, and focus on row 5 gives -1.
int32_t FindNextStart(int32_t focusedGridRow, int32_t count) {
  if (focusedGridRow >= count) return -1;
  return std::clamp(focusedGridRow, 0, std::max(count - 1, 0));
}

int32_t FindPreviousStart(int32_t focusedGridRow, int32_t count) {
  // Row 1 has nothing above it, whereas a focus of 0 or less means no taxon row and starts from
  // the bottom. Otherwise focus on row 4 gives index 2, which is grid row 3.
  if (focusedGridRow == 1) return -1;
  if (focusedGridRow <= 0) return count - 1;
  return std::min(focusedGridRow - 2, count - 1);
}

bool ToggleDistTaxonUse(TD_InputDistdata& data, int32_t displayIndex) {
  const int32_t id = DisplayedTaxonId(data, displayIndex);
  if (id < 0) return false;
  TOtuInfo* taxon = data.OtuInfos->GetInfo(data.OtuInfos->IndexOfId(id));
  // The limit matters only when a taxon is being switched off; switching one on is allowed at any
  // count.
  if (taxon->IsUsed && data.OtuInfos->NoOfSelOtus() <= 2) {
    UI().ShowMessage("Sorry, at least two taxa must be selected at all times.");
    return false;
  }
  taxon->IsUsed = !taxon->IsUsed;
  data.OtuInfos->IsDirty = true;
  return true;
}

void RefreshDistSelection(TD_InputDistdata& data, TVS_DistDataExplorer& view) {
  // The hidden state is brought up to date before the displayed list is rebuilt, as in
  // SetShowOnlySelected.
  if (view.ShowOnlySelected && data.OtuInfos) data.OtuInfos->HideUnusedTaxa();
  data.UpdateDispTaxaList();
  view.NoOfSelTaxa = data.OtuInfos ? data.OtuInfos->NoOfSelOtus() : 0;
}

void SetShowOnlySelected(TD_InputDistdata& data, TVS_DistDataExplorer& view, bool on) {
  view.ShowOnlySelected = on;
  if (data.OtuInfos) {
    if (on)
      data.OtuInfos->HideUnusedTaxa();
    else
      data.OtuInfos->ShowAllTaxa();
  }
  data.UpdateDispTaxaList();
}

// The lookup has two steps, from display index to record index and from there to the record's id.
// Both indexes are checked, so a missing list or an entry beyond the records gives -1.
int32_t DisplayedTaxonId(const TD_InputDistdata& data, int32_t displayIndex) {
  if (!data.DispTaxaList || !data.OtuInfos || displayIndex < 0 || displayIndex >= data.DispTaxaList->Count())
    return -1;
  const int32_t index = data.DispTaxaList->GetValue(displayIndex);
  if (index < 0 || index >= data.OtuInfos->Count()) return -1;
  return data.OtuInfos->GetInfo(index)->Id;
}

int32_t DisplayIndexOfTaxon(const TD_InputDistdata& data, int32_t taxonId) {
  // DisplayedTaxonId answers -1 for a row it cannot resolve, so a negative id has to be refused
  // here or it would match such a row.
  if (taxonId < 0 || !data.DispTaxaList) return -1;
  for (int32_t i = 0; i < data.DispTaxaList->Count(); ++i)
    if (DisplayedTaxonId(data, i) == taxonId) return i;
  return -1;
}

void SortDistTaxa(TD_InputDistdata& data, TDistTaxaOrder order) {
  if (!data.OtuInfos) return;
  TAllOtuInfo& taxa = *data.OtuInfos;
  switch (order) {
    case dtoInput:
      taxa.SortById();
      break;
    case dtoName:
      taxa.SortByNameAsc();
      break;
    case dtoGroup:
      taxa.SortByGroupAsc();
      break;
    case dtoDistanceToFirst:
      // With fewer than two taxa there is nothing to order, and the displayed list is left as it
      // is.
      if (taxa.Count() < 2) return;
      // The keys must be set before the sort that reads them.
      taxa.SetDistanceSortKeys();
      taxa.SortBySortKey();
      break;
  }
  data.UpdateDispTaxaList();
}

bool MoveDistTaxonRow(TD_InputDistdata& data, int32_t fromGridRow, int32_t toGridRow) {
  if (fromGridRow <= 0 || toGridRow <= 0 || fromGridRow == toGridRow || !data.DispTaxaList) return false;
  const int32_t n = data.DispTaxaList->Count();
  if (fromGridRow > n || toGridRow > n) return false;
  // Move works on record indexes, not rows. If the displayed list is 0, 2, 5, moving grid row 3 to
  // row 1 calls Move(5, 0).
  data.OtuInfos->Move(data.DispTaxaList->GetValue(fromGridRow - 1),
                      data.DispTaxaList->GetValue(toGridRow - 1));
  data.UpdateDispTaxaList();
  return true;
}

std::string DistSessionFileName(const std::string& chosen) {
  // The comparison is case-sensitive: "a.KDSX" becomes "a.KDSX.kdsx", and "run.v2" becomes
  // "run.v2.kdsx".
  return ExtractFileExt(chosen) == ".kdsx" ? chosen : chosen + ".kdsx";
}

int32_t DistCheckImageSize(double screenPixelsPerInch, double designPixelsPerInch) {
  const double scale =
      screenPixelsPerInch > designPixelsPerInch ? screenPixelsPerInch / designPixelsPerInch : -1.0;
  return scale < 1.5 - 1e-12 ? 16 : 32;
}

}  // namespace kest
