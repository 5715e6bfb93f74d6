#pragma once
// The rules of the tree explorer's side-panel frames that need no window: where a toolbar row's parts sit,
// the kind lists of the node and bootstrap frames, the site stepping of the ancestors frame, the export
// types and the search-result line.
#include <string>
#include <vector>

namespace kest {

enum TToolbarPlacement { tpLeft, tpRight, tpCenter };

struct TToolbarRowGeometry {
  int ButtonWidth = 0, ButtonHeight = 0;
  int ToolbarWidth = 0, ToolbarHeight = 0, ToolbarLeft = 0, ToolbarTop = 0;
  int RowHeight = 0;
  int LabelLeft = 0, LabelTop = 0;
};

// A placement outside the three leaves the toolbar's left edge at leftAsPlaced.
TToolbarRowGeometry ToolbarRowGeometry(int toolbarHeight, int margin, int rowSpacing, int bodyWidth,
                                       int buttonCount, int placement, int labelHeight, int leftAsPlaced = 0);
// Half the free width, halves rounded to even.
int CentredLeft(int containerWidth, int width);
// The frame utilities' sizes grow with the window's scale only when it exceeds 1 by more than 1e-12.
int ScaledFrameMetric(int value, double scale);

// The kind lists: adding keeps one copy; removing keeps the selection on its name, or moves it to the
// first item when the removed one was selected. selected is -1 for none.
void AddKind(std::vector<std::string>& items, const std::string& name);
void RemoveKind(std::vector<std::string>& items, int& selected, const std::string& name);

// The index the ancestors frame shows after the user entered number: the site itself when selectable,
// else the neighbouring selectable site in the direction of the change, never leaving the list.
int StepToSiteIndex(const std::vector<int>& sites, int index, int number);
// Raises "invalid site index. Got %d but max is %d" or "... but min is 0".
void CheckSiteIndex(int index, int count);

enum TAncStatesExportType {
  asetMostProbable,
  asetCurrentSite,
  asetAllSites,
  asetChangesList,
  asetDetailedText
};
std::vector<std::string> AncStatesExportTexts(bool parsimony);
// Raises "Application Error: missing ancestral states export type" for another text.
TAncStatesExportType AncStatesExportTypeOf(const std::string& text);

// The search label of the quick-tools frame; empty below one match.
std::string SearchResultsText(int numMatches, int focusedMatch);

}  // namespace kest
