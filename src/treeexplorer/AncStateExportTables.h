#pragma once
// The tables the tree explorer exports from ancestral states: the states of one site at every ancestor,
// the most probable sequences in blocks of 80 sites, the most probable sequence of one node, the predicted
// living sequence of a taxon and the detailed per-node text, with the FASTA cut-off rule and the text form
// of a table.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ExcelWrite.h"
#include "core/StringList.h"
#include "ml/tree/AncStateRec.h"

namespace kest {

// The shown tree as the tables read it, nodes 1 .. 2n-1 stored at index node - 1, the root last.
struct TAncExportTree {
  int32_t NoOfOTUs = 0;
  std::vector<std::string> Names;                     // empty for an unnamed ancestor
  std::vector<std::string> ClusterTexts;              // "(name . 14)"; empty for a tip
  std::vector<std::string> ClusterNumbers;            // "(3 . 14)"; empty for a tip
  std::vector<std::pair<int32_t, int32_t>> Children;  // both 0 for a tip
  int32_t NoOfNodes() const { return static_cast<int32_t>(Names.size()); }
  const std::string& Name(int32_t node) const { return Names[static_cast<size_t>(node - 1)]; }
};

// Probabilities of every state of a 0-based node at a 1-based site, in one fixed state order.
using TAncProbsFunc = std::function<bool(int64_t node, int64_t site, TAncStateRecArray& states)>;
// The most probable state of a 0-based node at a 1-based site and its probability (0 when unknown).
using TAncBestFunc = std::function<void(int64_t node, int64_t site, double& probability, std::string& name)>;

constexpr TColor kAncRowFill = RGBToColor(235, 229, 195);
constexpr TColor kAncSiteNumberFill = RGBToColor(160, 230, 226);
constexpr TColor kAncLowFill = RGBToColor(255, 0, 0);
constexpr TColor kAncMidFill = RGBToColor(255, 255, 0);
constexpr TColor kAncWhite = RGBToColor(255, 255, 255);
constexpr TColor kAncParentOutline = RGBToColor(33, 255, 33);

// Red below 0.5, yellow below 0.9, else white (within 1e-12 of a bound counts as the bound).
TColor ProbabilityFill(double p);
// One 12-character probability cell of the current-site text table.
std::string CurrentSiteCell(double p);
// State names as column heads: "T" reads "T/U" for nucleotides.
std::string StateColumnName(const std::string& name, bool aminoAcid);

// The current-site table. With probs the states are the likelihood probabilities at siteIndex + 1, else
// the texts of mpText (node number -> shown state). Every internal node but the root gets a row and its
// state cells, a named node keeping its name in the Children column.
struct TCurrentSiteTable {
  const TAncExportTree* Tree = nullptr;
  int32_t SiteNumber = 1;
  int32_t SiteIndex = 0;
  TAncProbsFunc Probs;
  std::function<std::string(int32_t node)> MPText;
  std::vector<std::string> StateNames;
  bool AminoAcid = false;
  std::function<void(int percent)> Progress;

  TStringList TextLines() const;
  void Workbook(TExcelWrite& xls) const;
};

// The most probable sequences of every node but the root in blocks of 80 sites, on the writer's first
// sheet; text leaves out the legend and site-number rows.
void BuildMostProbableSeqsTable(TExcelWrite& xls, const TAncExportTree& tree, int64_t noOfSites,
                                const std::vector<int32_t>& siteNumbers, const TAncBestFunc& best, bool text);
// The table's CSV lines as aligned text: the label and a colon padded to width, then the cells.
TStringList MostProbableSeqsText(const TStringList& csvLines, int32_t width);

// The selected node's sequence: sheets "Vertical" and "Horizontal". A site where no state is above 0
// gets "-".
void BuildSelectedNodeWorkbook(TExcelWrite& xls, int32_t node, int64_t noOfSites, const TAncBestFunc& best);

// The predicted living sequence of a taxon. With probs the columns are the states' probabilities, else
// one State column of stateText(site position).
struct TLivingSequenceTable {
  std::string Name;
  int32_t Taxon = 1;
  int64_t NoOfSites = 0;
  // The k-th value per site in state order, or none for a site the source knows nothing of.
  std::function<bool(int64_t site, std::vector<double>& values)> Probs;
  std::function<std::string(int64_t site)> StateText;
  std::vector<std::string> StateNames;
  bool AminoAcid = false;

  TStringList TextLines() const;
  void Workbook(TExcelWrite& xls) const;
};

// ">Node N", a blank line, the head line and one line per site for every internal node but the root.
TStringList DetailedStatesText(const TAncExportTree& tree, int64_t noOfSites,
                               const std::vector<int32_t>& siteNumbers, const std::vector<std::string>& names,
                               const TAncProbsFunc& probs);

// A cut-off typed at the prompt: a number from 0 to 1 (within 1e-12 of a bound counts as the bound).
bool ParseProbabilityCutoff(const std::string& text, double& cutoff);

}  // namespace kest
