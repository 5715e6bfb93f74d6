#pragma once
// The tree explorer's rules that need no window: which tabs its boxes call for, the numbers the auto-size
// commands and subtree windows choose, the status text, the proposed session name and the stored display
// settings of its boxes.
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

class TTreeBox;

enum TTreeTabKind {
  ttkOriginal,
  ttkConsensus,
  ttkBootstrap,
  ttkBootstrapConsensus,
  ttkVaduzaze,
  ttkDivTimes
};
const char* TreeTabCaption(TTreeTabKind kind);

struct TTreeTabsFacts {
  bool OriHasTrees = false;
  bool BootHasTrees = false, BootIsConsensus = false;
  bool VaduzazeHasTrees = false;
  bool DivTimesHasTrees = false;  // the little-bootstrap box exists and holds trees
};
// In strip order; empty for a single original tree.
std::vector<TTreeTabKind> TreeTabsFor(const TTreeTabsFacts& facts);

// 4 - trunc(log10 m) for a mean branch length m above 0 by more than 1e-12, else 0 (keep).
int32_t BLenDecimalsForMean(double meanBranchLength);

// The general auto-size's pixels per taxon: tabHeight, topMargin and scaleHeight in pixels; n taxa.
struct TAutoSize {
  int32_t PixelsPerOTU;  // 0: unchanged
  int32_t TreeWidth;     // 0: unchanged
};
TAutoSize AutoSizeFor(int32_t n, int32_t tabHeight, int32_t tabWidth, int32_t drawnHeight, int32_t drawnWidth,
                      int32_t treeHeight, int32_t topMargin, int32_t scaleHeight, int32_t scrollBarWidth,
                      int32_t leftMargin, int32_t longestName, int32_t currentPixelsPerOTU);

// Pixels per taxon of a subtree window: by its taxa t and the taxon font height h, never below the source's.
int32_t SubtreePixelsPerTaxon(int32_t taxa, int32_t fontHeight, int32_t sourcePixelsPerTaxon);
// The caption without its last character, then "-subtree)".
std::string SubtreeCaption(const std::string& caption);

// The first of: the last session's name, the analysis's data file, the main window's data file, the user
// tree file (each without folder, with ".ktsx"); "KEST_tree_session.ktsx".
std::string ProposedSessionFileName(const std::string& sessionFile, const std::string& analysisDataFile,
                                    const std::string& mainDataFile, const std::string& userTreeFile);

// The status line of the displayed tree of a box without likelihood analyzer; empty on a bootstrap tab.
std::string TreeStatusText(TTreeBox& box, bool bootstrapTab);

// The display-settings file of a box kind ("Private/Ini/sfOriTreeBox.json" ...).
std::string BoxSettingsFile(int kind);
// Reads the box's settings from its file; a file that does not read is deleted and the box keeps its
// defaults (nothing of the file is applied). False when the file existed and was refused.
bool RestoreBoxSettings(TTreeBox& box, const std::string& fileName);

}  // namespace kest
