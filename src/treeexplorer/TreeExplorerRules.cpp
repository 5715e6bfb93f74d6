/*
 * Holds the choices behind a tree window: which tabs it shows, how large the drawing becomes,
 * which names it proposes and what its status text says. Most functions compute from plain
 * arguments; the status text reads a tree box, and restoring settings changes one. The settings
 * file is chosen by box kind in one function and loaded by another, which deletes a file it cannot
 * use.
 */
#include "treeexplorer/TreeExplorerRules.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "treedraw/TreeBox.h"

namespace kest {

// The kind indexes the array directly, so the captions must stay in the order of the enumeration.
const char* TreeTabCaption(TTreeTabKind kind) {
  static const char* const captions[] = {"Original Tree",  "Consensus Tree",
                                         "Bootstrap Tree", "Bootstrap Consensus Tree",
                                         "Vaduzaze",       "Divergence Times"};
  return captions[kind];
}

std::vector<TTreeTabKind> TreeTabsFor(const TTreeTabsFacts& f) {
  std::vector<TTreeTabKind> tabs;
  // A bootstrap view brings a companion tab in front of it: the original tree if there is one,
  // otherwise the consensus.
  if (f.BootHasTrees || f.BootIsConsensus) {
    tabs.push_back(f.OriHasTrees ? ttkOriginal : ttkConsensus);
    tabs.push_back(f.BootHasTrees ? ttkBootstrap : ttkBootstrapConsensus);
  }
  if (f.VaduzazeHasTrees) {
    // The original tab is added here only if the bootstrap part has added nothing, which prevents
    // a second one.
    if (tabs.empty()) tabs.push_back(ttkOriginal);
    tabs.push_back(ttkVaduzaze);
  }
  if (f.DivTimesHasTrees) tabs.push_back(ttkDivTimes);
  return tabs;
}

int32_t BLenDecimalsForMean(double m) {
  // Written as a negated comparison so that NaN is caught along with zero and negative means,
  // before the logarithm is taken.
  if (!(m > 1e-12)) return 0;
  // Smaller means get more decimals: 0.05 has a logarithm of about -1.3, cut to -1, which gives 5,
  // while 12 gives 3. From 100000 on the result is negative.
  return 4 - static_cast<int32_t>(std::trunc(std::log10(m)));
}

// A field still 0 on return means that no new size was chosen. When the drawing exceeds the window
// both ways, only trees of 1000 taxa or more get a row height.
TAutoSize AutoSizeFor(int32_t n, int32_t H, int32_t W, int32_t drawnHeight, int32_t drawnWidth,
                      int32_t treeHeight, int32_t topMargin, int32_t scaleHeight, int32_t scrollBarWidth,
                      int32_t leftMargin, int32_t longestName, int32_t current) {
  TAutoSize r{0, 0};
  if (n <= 0) return r;
  if (H < drawnHeight && W < drawnWidth) {
    if (n >= 1000) r.PixelsPerOTU = 24;
    return r;
  }
  // Shares the free height among the taxa: H 900, margin 20, scale 30 and 20 taxa give 850 / 20 +
  // 1 = 43. The lower bound of 1 covers windows too small for their margins.
  const int32_t p = n >= 1000 ? 24 : std::max(1, (H - topMargin - scaleHeight) / n + 1);
  int32_t ppo = current;
  // The fitted height replaces the current one only if the tree is shorter than it would be with
  // one more pixel per taxon; a taller tree keeps its spacing.
  if (treeHeight - topMargin < (p + 1) * n) ppo = p;
  const int32_t w = W - scrollBarWidth - leftMargin - 15 - longestName;
  if (w > 400) r.TreeWidth = w;
  // A height above 100 falls back to the fitted one, and anything below 24 is then raised to 24.
  if (ppo > 100) ppo = p;
  if (ppo < 24) ppo = 24;
  if (ppo != current) r.PixelsPerOTU = ppo;
  return r;
}

int32_t SubtreePixelsPerTaxon(int32_t t, int32_t h, int32_t source) {
  // Small subtrees get more room: up to 20 taxa double h, up to 40 one and a half times, rounded
  // down, so h 15 with 30 taxa gives 22. The result is never below source.
  const int32_t p = t > 40 ? h : t < 21 ? 2 * h : h * 3 / 2;
  return p < source ? source : p;
}

std::string SubtreeCaption(const std::string& caption) {
  // The last character is cut off unseen, so the caption must end with its closing parenthesis:
  // "(A)" becomes "(A-subtree)".
  return (caption.empty() ? caption : caption.substr(0, caption.size() - 1)) + "-subtree)";
}

std::string ProposedSessionFileName(const std::string& sessionFile, const std::string& analysisDataFile,
                                    const std::string& mainDataFile, const std::string& userTreeFile) {
  // An existing session keeps its folder, while a name derived from a data or tree file loses it.
  if (!sessionFile.empty()) return ChangeFileExt(sessionFile, ".ktsx");
  for (const std::string* f : {&analysisDataFile, &mainDataFile, &userTreeFile})
    if (!f->empty()) return ChangeFileExt(ExtractFileName(*f), ".ktsx");
  return "KEST_tree_session.ktsx";
}

namespace {

std::string Fixed(double v, int decimals) {
  return Format("%.*f", std::max(0, decimals), v);
}

}  // namespace

std::string TreeStatusText(TTreeBox& box, bool bootstrapTab) {
  if (bootstrapTab || box.NoOfOTUs() == 0) return "";
  const int t = box.TreeIndex();
  const TTreeList* list = box.TreeList();
  std::string s;
  if (box.GetIsValue() && list)
    s += Format("%s = %s", list->ValueName.c_str(), Fixed(box.GetTreeValue(t), box.ValueDecimals).c_str());
  if (box.GetIsValue2() && list) {
    if (!s.empty()) s += "; ";
    s += Format("%s = %s", list->Value2Name.c_str(), Fixed(box.GetTreeValue2(t), box.Value2Decimals).c_str());
  }
  if (box.isFreq()) {
    if (!s.empty()) s += "; ";
    s += "Freq = " + Fixed(box.GetTreeFreq(t), box.FreqDecimals);
    // The total is shown only while frequencies are written without decimals, as a count out of a
    // count.
    if (box.FreqDecimals == 0) s += "/ " + Fixed(box.TotalFrequency(), 0);
  }
  if (box.isBranchLength() && UpperCase(s).find("SBL") == std::string::npos)
    s += "; SBL = " + Fixed(box.GetSBL(t), 8);
  s = Trim(s);
  if (s.size() > 1 && s[0] == ';') s.erase(0, 1);
  return s;
}

// Any kind without its own case, 3 included, shares the last file.
std::string BoxSettingsFile(int kind) {
  switch (kind) {
    case 1:
      return GetPrivateFilePath("Private/Ini/sfBootTreeBox.json");
    case 2:
      return GetPrivateFilePath("Private/Ini/sfRizivozTreeBox.json");
    case 4:
      return GetPrivateFilePath("Private/Ini/sfCustomVaduZazeBox.json");
    default:
      return GetPrivateFilePath("Private/Ini/sfOriTreeBox.json");
  }
}

// Returns true also when there is no file, since there is nothing to restore. False means that the
// file was unusable and that its removal was attempted.
bool RestoreBoxSettings(TTreeBox& box, const std::string& fileName) {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) return true;
  try {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const nlohmann::ordered_json o = nlohmann::ordered_json::parse(Trim(text.str()));
    if (!o.is_object()) throw EKestError("invalid json data");
    // Tried on a scratch box first, so that a file failing half-way leaves nothing behind.
    TTreeBox scratch(box.BoxKind);
    scratch.LoadDisplaySettings(o);
    box.LoadDisplaySettings(o);
    return true;
  } catch (const std::exception&) {
    // The stream belongs to the try block and is closed by now, which matters on Windows, where an
    // open file may refuse deletion. Once the file is gone, the next call starts without settings.
    std::filesystem::remove(fileName, ec);
    return false;
  }
}

}  // namespace kest
