/*
 * Works out toolbar positions, keeps a list's selection in step with its items, moves between
 * sites and maps export texts to their types. The functions keep no state of their own: callers
 * pass in sizes, lists and indexes, and AddKind and RemoveKind change the caller's list in place.
 * AncStatesExportTexts and AncStatesExportTypeOf share one table, so a text offered by the first
 * can be looked up by the second.
 */
#include "treeexplorer/SideFrameRules.h"

#include <algorithm>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

TToolbarRowGeometry ToolbarRowGeometry(int toolbarHeight, int margin, int rowSpacing, int bodyWidth,
                                       int buttonCount, int placement, int labelHeight, int leftAsPlaced) {
  TToolbarRowGeometry g;
  g.ToolbarHeight = toolbarHeight;
  // Buttons are square and each takes 2 more of width in the bar: a height of 26 with 3 buttons
  // gives buttons of 24 and a toolbar of 78.
  g.ButtonHeight = toolbarHeight - 2;
  g.ButtonWidth = g.ButtonHeight;
  g.ToolbarWidth = g.ButtonWidth * buttonCount + 2 * buttonCount;
  g.ToolbarTop = rowSpacing / 2;
  switch (placement) {
    case tpLeft:
      g.ToolbarLeft = margin - 4;
      break;
    case tpRight:
      g.ToolbarLeft = bodyWidth - g.ToolbarWidth - margin;
      break;
    case tpCenter:
      g.ToolbarLeft = CentredLeft(bodyWidth, g.ToolbarWidth);
      break;
    default:
      g.ToolbarLeft = leftAsPlaced;
  }
  g.RowHeight = toolbarHeight + 4;
  g.LabelTop = static_cast<int>(Round((toolbarHeight - labelHeight) * 0.5));
  g.LabelLeft = margin / 2 + g.ToolbarLeft + g.ToolbarWidth;
  return g;
}

int CentredLeft(int containerWidth, int width) {
  return static_cast<int>(Round((containerWidth - width) * 0.5));
}

int ScaledFrameMetric(int value, double scale) {
  // Only enlarges: a scale of 1 or less returns the value as it is.
  return scale - 1 > 1e-12 ? static_cast<int>(Round(value * scale)) : value;
}

void AddKind(std::vector<std::string>& items, const std::string& name) {
  if (std::find(items.begin(), items.end(), name) == items.end()) items.push_back(name);
}

void RemoveKind(std::vector<std::string>& items, int& selected, const std::string& name) {
  const auto it = std::find(items.begin(), items.end(), name);
  if (it == items.end()) return;
  const int found = static_cast<int>(it - items.begin());
  const bool hadSelection = selected >= 0 && selected < static_cast<int>(items.size());
  // The name is kept before the erase because later positions shift: removing A from A, B, C with
  // C selected moves the selection from 2 to 1. Removing the selected item itself selects the
  // first one left.
  const std::string remembered = hadSelection ? items[static_cast<size_t>(selected)] : std::string();
  items.erase(it);
  if (items.empty()) {
    selected = -1;
    return;
  }
  if (!hadSelection) return;
  if (found == selected) {
    selected = 0;
    return;
  }
  selected = static_cast<int>(std::find(items.begin(), items.end(), remembered) - items.begin());
}

void CheckSiteIndex(int index, int count) {
  if (index >= count) throw EKestError(Format("invalid site index. Got %d but max is %d", index, count));
  if (index < 0) throw EKestError(Format("invalid site index. Got %d but min is 0", index));
}

// The sites must be in ascending order for the binary search. In 3, 7, 12 with 7 current, asking
// for 12 jumps to it, while 9 is not listed and moves one place up to 12, and 5 moves one down to
// 3. A step past either end leaves the index alone.
int StepToSiteIndex(const std::vector<int>& sites, int index, int number) {
  if (sites.empty()) return index;
  const int last = static_cast<int>(sites.size()) - 1;
  const int current = sites[static_cast<size_t>(std::clamp(index, 0, last))];
  if (number == current) return index;
  const auto it = std::lower_bound(sites.begin(), sites.end(), number);
  if (it != sites.end() && *it == number) return static_cast<int>(it - sites.begin());
  if (number > current) return index >= last ? index : index + 1;
  return index <= 0 ? index : index - 1;
}

namespace {
// The position of a text is its enum value, which the cast in AncStatesExportTypeOf relies on, so
// the order must change together with the enum.
const char* const kExportTexts[] = {"Most Probable", "Current Site Ancestors", "All Site Ancestors",
                                    "Changes List", "Detailed Text Export"};
}

std::vector<std::string> AncStatesExportTexts(bool parsimony) {
  if (parsimony) return {kExportTexts[1], kExportTexts[2], kExportTexts[3]};
  return {kExportTexts[0], kExportTexts[1], kExportTexts[3], kExportTexts[4]};
}

TAncStatesExportType AncStatesExportTypeOf(const std::string& text) {
  for (int i = 0; i < 5; ++i)
    if (text == kExportTexts[i]) return static_cast<TAncStatesExportType>(i);
  throw EKestError("Application Error: missing ancestral states export type");
}

std::string SearchResultsText(int numMatches, int focusedMatch) {
  if (numMatches < 1) return {};
  if (numMatches == 1) return "1 match found";
  return Format("Focused on #%.0n of %.0n matches found", static_cast<double>(focusedMatch),
                static_cast<double>(numMatches));
}

}  // namespace kest
