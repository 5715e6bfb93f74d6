/*
 * Turns inferred ancestral states into text, FASTA or workbooks, either as a node-by-site table or
 * as a list of changes along branches. A tree view supplies names and links by display number, and
 * the header built from it supplies the label columns of the parsimony outputs. The likelihood
 * exporter asks its source for one node and site at a time and keeps the answer in a shared
 * buffer, while the parsimony exporter first fills whole text grids that its writers then read.
 * Both pass per-site texts to the same changes table, which fills a workbook and a plain grid side
 * by side. Node numbers are 1-based in views and headers but 0-based in arrays and in the
 * likelihood source, so conversions by one occur throughout.
 */
#include "results/AncStatesExport.h"

#include <algorithm>
#include <cmath>

#include "core/AnalysisCodes.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/SequenceCharCodes.h"
#include "core/UIServices.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "tree/TreeData.h"
#include "treebuild/ComputeParsimInfo.h"

namespace kest {

namespace {

int Digits(int64_t v) {
  return static_cast<int>(std::to_string(v).size());
}

// Never cuts: text already at or over the width comes back unchanged, so callers add the gap
// between columns to the width themselves.
std::string Pad(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Leaves v untouched when it answers false. A lone "-" is refused by the length check, which is
// what keeps the tips' descendant mark as text in the workbook.
bool IsInteger(const std::string& s, int64_t& v) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  v = std::stoll(s);
  return true;
}

// A failed save is shown to the user here and reported as false, so callers need no message of
// their own.
bool SaveLines(const TStringList& lines, const std::string& fileName) {
  try {
    lines.SaveToFile(fileName);
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
    return false;
  }
}

// Takes a 0-based site and answers a 1-based number. Sites beyond the list fall back to their own
// position: with {5, 9}, site 1 gives 9 and site 2 gives 3.
int32_t SiteNumber(const std::vector<int32_t>& siteNumbers, int32_t s) {
  return s < static_cast<int32_t>(siteNumbers.size()) ? siteNumbers[static_cast<size_t>(s)] : s + 1;
}

// The sequence 80 characters to a line and a last line with the rest (empty after a full line).
void AddWrapped(TStringList& lines, const std::string& seq) {
  // p never passes the end, so the unsigned subtraction cannot wrap and substr(p) is valid even at
  // the end. 170 characters give lines of 80, 80 and 10; an empty sequence gives one empty line.
  size_t p = 0;
  for (; seq.size() - p >= 80; p += 80) lines.Add(seq.substr(p, 80));
  lines.Add(seq.substr(p));
}

// Saves in the format of the kind and opens a shown result; answers whether the save worked.
bool SaveWorkbook(TExcelWrite& xls, TExportType kind, const std::string& fileName, bool showProgress) {
  const bool ok =
      xls.SaveFile(fileName, static_cast<TOutputFileType>(ExportTypeToSpreadsheetFormat(kind)), showProgress);
  // Opens the name the writer reports after saving rather than the one passed in, and does so only
  // once the save has succeeded.
  if (ok && IsDisplayExportType(kind)) OpenFileWithDefaultApp(xls.SavedFileName());
  return ok;
}

// The changes list as text, shown in an editor tab for EXText or else saved.
bool DeliverChangesListText(const TChangesListTable& table, TExportType kind, const std::string& fileName) {
  if (kind != EXText) return SaveLines(*table.TextForm(), fileName);
  auto text = table.TextForm();
  OpenStringListInEditor(text.get(), "Changes List", true);
  return true;
}

}  // namespace

// ---- tree views and the node table

TTreeDataAncView::TTreeDataAncView(const TTreeData& tree, std::vector<std::string> names)
    : FNames(std::move(names)) {
  // Arrays are indexed by display number minus one, but the numbers stored in them are display
  // numbers. With 3 tips there are 5 entries; if GetNode(0) joins nodes 0 and 1, FDes1[3] = 1,
  // FDes2[3] = 2 and FAnc[0] = FAnc[1] = 4.
  const int32_t n = tree.NoOfOTUs();
  const size_t count = static_cast<size_t>(2 * n - 1);
  // The root keeps this -1 because no node names it as a descendant; the zeros below likewise stay
  // in place for tips.
  FAnc.assign(count, -1);
  FDes1.assign(count, 0);
  FDes2.assign(count, 0);
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeInfo node = tree.GetNode(k);
    const size_t v = static_cast<size_t>(n + k);
    FDes1[v] = node.des1 + 1;
    FDes2[v] = node.des2 + 1;
    FAnc[static_cast<size_t>(node.des1)] = n + k + 1;
    FAnc[static_cast<size_t>(node.des2)] = n + k + 1;
  }
}

// Numbers outside the name list give an empty string instead of failing. The changes list relies
// on this to label such nodes by number.
std::string TTreeDataAncView::OTUName(int32_t node) const {
  return node >= 1 && node <= static_cast<int32_t>(FNames.size()) ? FNames[static_cast<size_t>(node - 1)]
                                                                  : "";
}

void TTreeDataAncView::Descendants(int32_t node, int32_t& des1, int32_t& des2) const {
  des1 = FDes1[static_cast<size_t>(node - 1)];
  des2 = FDes2[static_cast<size_t>(node - 1)];
}

TAncStatesExportHeader::TAncStatesExportHeader(int32_t count) {
  // A negative count would become a huge size_t in reserve, so it is clamped; the loop then adds
  // nothing.
  FItems.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) FItems.emplace_back(i, "", "");
}

// Edits the labels in place, so whoever else uses the same header sees the underscores too.
// Repeating the call changes nothing more.
void TAncStatesExportHeader::ReplaceSpacesInLabels() {
  for (auto& e : FItems) std::replace(e.Label.begin(), e.Label.end(), ' ', '_');
}

std::unique_ptr<TAncStatesExportHeader> BuildAncStatesExportHeader(const TAncTreeView& tree) {
  const int32_t count = tree.NoOfNodes();
  // A rooted binary tree with n tips has 2n - 1 nodes, so 5 nodes mean 3 tips: rows 1 to 3 take
  // names, rows 4 and 5 take descendant numbers.
  const int32_t n = (count + 1) / 2;
  auto header = std::make_unique<TAncStatesExportHeader>(count);
  for (int32_t i = 1; i <= count; ++i) {
    auto& e = header->Items(i - 1);
    e.Index = i;
    if (i <= n) {
      e.Des1 = "-";
      e.Des2 = "-";
      e.Label = tree.OTUName(i);
    } else {
      int32_t d1 = 0, d2 = 0;
      tree.Descendants(i, d1, d2);
      e.Des1 = std::to_string(d1);
      e.Des2 = std::to_string(d2);
      e.Label = "-";
    }
  }
  return header;
}

// Collects the bases as bits and lets NucBitsToIupacChar pick the letter, so the bit values here
// must match the ones it reads. "AG" becomes 1 | 8 = 9; T and U share a bit, so DNA and RNA text
// give the same letter. Any other character returns the text unchanged.
std::string IupacLetterOfBases(const std::string& bases) {
  if (bases.size() < 2) return bases;
  uint32_t bits = 0;
  for (char c : bases) {
    switch (c) {
      case 'A':
        bits |= 1;
        break;
      case 'T':
      case 'U':
        bits |= 2;
        break;
      case 'C':
        bits |= 4;
        break;
      case 'G':
        bits |= 8;
        break;
      default:
        return bases;
    }
  }
  return std::string(1, NucBitsToIupacChar(bits));
}

// ---- the changes list

TChangesListTable::TChangesListTable(TExcelWrite& xls, const TAncTreeView& tree,
                                     const std::string& firstColumnBlank, bool fillSiteRowHeader)
    : FXls(xls) {
  // From here on everything written to the workbook is repeated in FGrid through Row, because
  // TextForm reads the grid and not the workbook. A heading changed in one must be changed in the
  // other.
  FXls.SetIsSpreadsheet(true);
  const int32_t count = tree.NoOfNodes();
  // Each kept node stands for the branch to its parent, and nodes directly below the root get no
  // column. With 5 nodes where 1 and 2 descend from 4, and 3 and 4 from the root 5, the loop
  // visits 1 to 3 and keeps 1 and 2.
  for (int32_t k = 1; k <= count - 2; ++k)
    if (tree.AncestorIndex(k) != count) FBranches.push_back(k);
  const int nb = static_cast<int>(FBranches.size());
  // Gives the 0-based index of the row just written, as TRect expects, so it must be called after
  // WriteLine.
  const auto lastRow = [&] { return FXls.GetNextRow(0) - 2; };

  for (const auto& [text, fill] : {std::pair{"Probability of inference < 0.9 (90%)", kAncYellow},
                                   std::pair{"Probability of inference < 0.5 (50%)", kAncRed}}) {
    FXls.Add(text, fill);
    FXls.WriteLine();
    FXls.MergeCells(TRect{0, lastRow(), 4, lastRow()});
    Row({text});
  }
  FXls.Add(firstColumnBlank);
  FXls.Add("Taxa", kAncHeaderFill);
  FXls.WriteLine();
  // The merge covers at most 30 columns, and a single branch needs none. With 45 branches the
  // title spans columns 1 to 30.
  if (nb > 1) FXls.MergeCells(TRect{1, lastRow(), std::min(nb, 30), lastRow()}, caCenter);
  Row({firstColumnBlank, "Taxa"});

  std::vector<std::string> names{firstColumnBlank}, arrows{firstColumnBlank}, ancs{firstColumnBlank};
  FXls.Add(firstColumnBlank);
  for (int32_t k : FBranches) {
    std::string name = tree.OTUName(k);
    // An unnamed ancestor is headed by its display number, which goes into the workbook as a
    // number and into the grid as text.
    if (name.empty()) {
      FXls.Add(k, kAncHeaderFill, clNoColor, 90);
      name = std::to_string(k);
    } else {
      FXls.Add(name, kAncHeaderFill, clNoColor, 90);
    }
    names.push_back(name);
  }
  FXls.WriteLine();
  FXls.Add(firstColumnBlank);
  for (size_t b = 0; b < FBranches.size(); ++b) {
    FXls.Add(kArrow, kAncHeaderFill);
    arrows.push_back(kArrow);
  }
  FXls.WriteLine();
  FXls.Add(firstColumnBlank);
  for (int32_t k : FBranches) {
    FXls.Add(tree.AncestorIndex(k), kAncHeaderFill);
    ancs.push_back(std::to_string(tree.AncestorIndex(k)));
  }
  FXls.WriteLine();
  Row(names);
  Row(arrows);
  Row(ancs);
  FXls.Add("Site", kAncSiteFill);
  if (fillSiteRowHeader)
    for (int b = 0; b < nb; ++b) FXls.AddBlank(kAncHeaderFill);
  FXls.WriteLine();
  Row({"Site"});
  // Without branches the rectangle would run from column 1 back to column 0, so the border is
  // skipped.
  if (nb > 0) FXls.AddBorders(TRect{1, lastRow(), nb, lastRow()}, kAncBorder, cbkBottom);
  // Finish compares against this row to tell whether any site row was written, so it has to be
  // taken after the last heading row.
  FFirstSiteRow = lastRow() + 1;
}

void TChangesListTable::Row(const std::vector<std::string>& cells) {
  FGrid.push_back(cells);
}

// Writes a row only for a site where at least one branch changes. The three vectors need one entry
// per branch, in the order of Branches(). Texts are compared as they stand, so ancestor "A" and
// node "G" give "A → G", while equal texts leave a blank cell.
void TChangesListTable::AddSite(int32_t siteNumber, const std::vector<std::string>& nodeTexts,
                                const std::vector<std::string>& ancTexts, const std::vector<TColor>& fills) {
  std::vector<std::string> cells{std::to_string(siteNumber)};
  bool changed = false;
  FXls.Add(siteNumber, kAncSiteFill);
  for (size_t b = 0; b < FBranches.size(); ++b) {
    if (nodeTexts[b] != ancTexts[b]) {
      const std::string text = ancTexts[b] + " " + kArrow + " " + nodeTexts[b];
      FXls.Add(text, fills[b]);
      cells.push_back(text);
      changed = true;
    } else {
      FXls.AddBlank();
      cells.emplace_back();
    }
  }
  if (!changed) {
    // The site number and blanks are already queued in the writer; without this they would run
    // into the next site's row. The grid needs no undoing, since its cells are still local.
    FXls.ClearPendingRow();
    return;
  }
  FXls.WriteLine();
  FGrid.push_back(std::move(cells));
}

// Call once after the last AddSite. When no site changed, the last row is still a heading and the
// border is left out.
void TChangesListTable::Finish() {
  const int last = FXls.GetNextRow(0) - 2;
  if (last >= FFirstSiteRow) FXls.AddBorders(TRect{0, FFirstSiteRow, 0, last}, kAncBorder, cbkRight);
}

std::unique_ptr<TStringList> TChangesListTable::TextForm() const {
  // Built from the cells themselves: names holding commas and "?" states stay as they are.
  const auto shown = [](std::string s) {
    const std::string arrow = kArrow;
    for (size_t p; (p = s.find(arrow)) != std::string::npos;) s.replace(p, arrow.size(), ">");
    return Trim(s);
  };
  std::vector<size_t> widths;
  for (const auto& row : FGrid)
    for (size_t c = 0; c < row.size(); ++c) {
      // Rows differ in length, since the legend rows hold a single cell, so the width list grows
      // as longer rows are met. The 36-character legend texts count too, which makes the first
      // column at least 39 wide after padding.
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], shown(row[c]).size());
    }
  auto lines = std::make_unique<TStringList>();
  for (const auto& row : FGrid) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string cell = shown(row[c]);
      // Columns of 1024 bytes or more are written without padding, which keeps one very long cell
      // from stretching the other rows.
      line += widths[c] >= 1024 ? cell : Pad(cell, widths[c] + 3);
    }
    lines->Add(line);
  }
  return lines;
}

// ---- likelihood

TMLAncestralStatesExporter::TMLAncestralStatesExporter(TAncStateSource& analyzer, const TAncTreeView& tree,
                                                       const std::string& displayOption)
    : FAnalyzer(analyzer), FTree(tree), FDisplayOption(Trim(displayOption)) {}

// Refills the one buffer that GetStateText and the exports read, so take what is needed from it
// before loading another node. Clearing first keeps the previous node's states from showing
// through. The source takes node before site, the reverse of this method.
bool TMLAncestralStatesExporter::LoadStates(int64_t site, int64_t node) {
  FStates.clear();
  return FAnalyzer.GetAncStateProb(FStates, node, site);
}

// Works on the states last loaded and relies on their order, most probable first. With A 0.60, G
// 0.37 and C 0.03, "Show All" gives "AG" and 0.60, "Show Most Probable" gives "A" and 0.60, and
// "Hide Ambiguous" gives empty text and -1, as 0.60 is below 0.95. An empty option counts as "Show
// All".
void TMLAncestralStatesExporter::GetStateText(std::string& text, double& prob) const {
  text.clear();
  prob = -1.0;
  const bool any = !FStates.empty();
  if (FDisplayOption.empty() || SameText(FDisplayOption, "Show All")) {
    for (const auto& s : FStates)
      if (s.Prob >= 0.05) text += s.Name;
    if (any) prob = FStates[0].Prob;
  } else if (SameText(FDisplayOption, "Show Most Probable")) {
    if (any) {
      text = FStates[0].Name;
      prob = FStates[0].Prob;
    }
  } else if (SameText(FDisplayOption, "Hide Ambiguous")) {
    if (any && FStates[0].Prob >= 0.95) {
      text = FStates[0].Name;
      prob = FStates[0].Prob;
    }
  } else {
    throw EKestError("missing ancestral states option");
  }
}

std::unique_ptr<TStringList> TMLAncestralStatesExporter::GetFastaStrings(bool isAminoAcid, double cutoff) {
  FStates.reserve(isAminoAcid ? 20 : 4);
  // The default of -1 switches the cutoff off, as does a value too close to zero to matter.
  const bool useCutoff = cutoff > 0 && std::fabs(cutoff) > 1e-12;
  const int32_t n = FAnalyzer.NoOfSeqs();
  const int64_t sites = FAnalyzer.NoOfSites();
  auto lines = std::make_unique<TStringList>();
  // Nodes are 0-based here with the root last, so stopping at NoOfNodes() - 2 leaves the root out:
  // 3 tips give 5 nodes and records for 0 to 3.
  for (int32_t i = 0; i <= NoOfNodes() - 2; ++i) {
    std::string head = i < n ? ">" + FAnalyzer.SeqName(i)
                             : ">Node_" + std::to_string(i + 1) + " " + FAnalyzer.ParentOfLabel(i);
    // Many FASTA readers end the sequence name at the first blank, so the whole heading is joined
    // into one word.
    std::replace(head.begin(), head.end(), ' ', '_');
    lines->Add(head);
    std::string seq;
    for (int64_t s = 1; s <= sites; ++s) {
      if (!LoadStates(s, i) || FStates.empty()) {
        seq += '-';
      } else if (useCutoff && FStates[0].Prob <= cutoff + 1e-12) {
        seq += '?';
      } else {
        seq += FStates[0].Name;
      }
    }
    AddWrapped(*lines, seq);
  }
  return lines;
}

// Goes site by site over the table's branches, pairing each node's text with its ancestor's. The
// kind is looked at only after the table is complete, so an unsupported kind still does the work
// and then answers false.
bool TMLAncestralStatesExporter::ExportChangesList(TExportType kind, const std::string& fileName,
                                                   const std::vector<int32_t>& siteNumbers) {
  TPleaseWait wait;
  wait.SetAction("Creating changes list...");
  wait.Show();
  TExcelWrite xls("Changes List");
  TChangesListTable table(xls, FTree, "", true);
  const auto& branches = table.Branches();
  const int64_t sites = FAnalyzer.NoOfSites();
  std::vector<std::string> nodeTexts(branches.size()), ancTexts(branches.size());
  std::vector<TColor> fills(branches.size());
  for (int64_t s = 1; s <= sites; ++s) {
    for (size_t b = 0; b < branches.size(); ++b) {
      const int32_t k = branches[b];
      std::string text;
      double p = -1.0;
      // The node's text must be taken before the ancestor is loaded, because both loads use the
      // same buffer.
      LoadStates(s, k - 1);
      GetStateText(text, p);
      // "?" needs a positive top probability but no state shown, as when "Show All" finds none at
      // 0.05 or above. Without a probability the cell text is "-".
      if (text.empty()) text = p <= 0 ? "-" : "?";
      nodeTexts[b] = text;
      const bool has = LoadStates(s, FTree.AncestorIndex(k) - 1) && !FStates.empty();
      const double ap = has ? FStates[0].Prob : 0;
      // The ancestor is given by its top state whatever the display option is, while the node's
      // text follows the option.
      ancTexts[b] = has && ap > 0 ? FStates[0].Name : "-";
      // The colour reflects how sure the ancestor's state is, not the node's. 0.49 is red, 0.5 is
      // yellow, 0.9 is plain; an ancestor without states counts as 0 and is red.
      fills[b] = ap < 0.5 ? kAncRed : ap < 0.9 ? kAncYellow : kAncChangeFill;
    }
    table.AddSite(SiteNumber(siteNumbers, static_cast<int32_t>(s - 1)), nodeTexts, ancTexts, fills);
    if (s % 1000 == 0) wait.SetPercentDone(static_cast<int>(s * 100 / sites));
  }
  table.Finish();
  switch (kind) {
    case EXXlsDisp:
    case EXXlsxDisp:
    case EXOdsDisp:
    case EXCsvSave:
    case EXXlsSave:
    case EXXlsxSave:
    case EXOdsSave:
      return SaveWorkbook(xls, kind, fileName, true);
    // The CSV view goes to an editor tab straight from the writer's cells, so no file is saved for
    // it.
    case EXCsvDisp: {
      auto csv = xls.GetCsvList();
      OpenStringListInEditor(csv.get(), "Changes List", true);
      return true;
    }
    case EXText:
    case EXTextSave:
      return DeliverChangesListText(table, kind, fileName);
    default:
      return false;
  }
}

// ---- parsimony

TParsimonyAncestralStatesExporter::TParsimonyAncestralStatesExporter(TComputeParsimInfo& parsimInfo,
                                                                     TAncStatesExportHeader& header,
                                                                     int32_t noOfOtus, int32_t noOfNodes,
                                                                     bool extendedFormat)
    : FXls(std::make_unique<TExcelWrite>("Ancestral States")),
      FHeader(header),
      FParsimInfo(parsimInfo),
      FNoOfNodes(noOfNodes),
      FNoOfOtus(noOfOtus),
      FExtendedFormat(extendedFormat) {}

TParsimonyAncestralStatesExporter::TParsimonyAncestralStatesExporter(TAncStatesExportHeader& header,
                                                                     TComputeParsimInfo& parsimInfo,
                                                                     const TAncTreeView& tree,
                                                                     int32_t noOfOtus, int32_t noOfNodes,
                                                                     bool extendedFormat)
    : TParsimonyAncestralStatesExporter(parsimInfo, header, noOfOtus, noOfNodes, extendedFormat) {
  // Kept as a pointer, so the tree view must outlive the exporter, as must the header and
  // parsimony data held by reference. Exporters made by the other constructor have no tree and
  // cannot write a changes list.
  FTree = &tree;
}

int32_t TParsimonyAncestralStatesExporter::NoOfSites() const {
  // A negative count is treated as no sites, because the result sizes the text grids.
  return std::max(FParsimInfo.NoOfSites, 0);
}

// Replaces the grid with one row per node and one column per site; row i belongs to display node i
// + 1. Sets are computed for all nodes of a site at once, hence the site loop outside. Nodes
// beyond the returned sets keep empty texts, and the iupac flag has no effect on amino acids.
void TParsimonyAncestralStatesExporter::FillTexts(std::vector<std::vector<std::string>>& texts, bool iupac) {
  const int32_t sites = NoOfSites();
  texts.assign(static_cast<size_t>(FNoOfNodes), std::vector<std::string>(static_cast<size_t>(sites)));
  std::vector<uint32_t> sets;
  const bool nuc = FParsimInfo.IsNucData();
  for (int32_t s = 0; s < sites; ++s) {
    FParsimInfo.ComputeSiteAncStates(s, sets);
    for (int32_t i = 0; i < FNoOfNodes && i < static_cast<int32_t>(sets.size()); ++i) {
      const uint32_t set = sets[static_cast<size_t>(i)];
      texts[static_cast<size_t>(i)][static_cast<size_t>(s)] = !nuc ? AminoBitsToString(set)
                                                              : iupac
                                                                  ? std::string(1, NucBitsToIupacChar(set))
                                                                  : NucBitsToString(set);
    }
  }
}

// Keeps full base lists even in the extended format, since BuildFasta needs the original states to
// log what it recoded or dropped.
void TParsimonyAncestralStatesExporter::ComputeStates() {
  FillTexts(FStateTexts, false);
}

// Uses a grid of its own, so making a changes list leaves the texts of the all-sites table
// untouched.
void TParsimonyAncestralStatesExporter::ComputeChangeStates() {
  FillTexts(FChangeStateTexts, FExtendedFormat);
}

// Prints what ComputeStates left in FStateTexts, so that must run first. Blanks in labels are
// replaced so that a label stays one word among columns separated by blanks.
void TParsimonyAncestralStatesExporter::WriteText(const std::vector<int32_t>& siteNumbers) {
  const int32_t sites = NoOfSites();
  FHeader.ReplaceSpacesInLabels();
  size_t longestLabel = 0, longestState = 0;
  for (int32_t i = 0; i < FHeader.Count(); ++i)
    longestLabel = std::max(longestLabel, FHeader.Items(i).Label.size());
  for (const auto& row : FStateTexts)
    for (const auto& t : row) longestState = std::max(longestState, t.size());
  // Five is the length of "Index", "Des_1" and "Des_2". With 199 nodes the number needs 3
  // characters, the title wins, and the column is 5 + 4 = 9 wide.
  const size_t w1 = static_cast<size_t>(std::max(Digits(FNoOfNodes), 5) + 4);
  // At least the column title's width, or "Label" runs into "Des_1" when every label is short.
  const size_t w2 = std::max<size_t>(longestLabel, 5) + 4;
  const size_t w3 = std::max(static_cast<size_t>(Digits(sites)), longestState) + 4;
  FLines.Clear();
  FLines.Add("Ancestral States For All Sites");
  FLines.Add("Filename: " + ExtractFileName(GetActiveDataFileName()));
  FLines.Add("No of Taxa: " + std::to_string(FNoOfOtus));
  FLines.Add("No of Sites: " + std::to_string(sites));
  FLines.Add(" ");
  std::string line = Pad("Index", w1) + Pad("Label", w2) + Pad("Des_1", w1) + Pad("Des_2", w1);
  for (int32_t s = 0; s < sites; ++s) line += Pad(std::to_string(SiteNumber(siteNumbers, s)), w3);
  FLines.Add(line);
  for (int32_t i = 0; i < FHeader.Count(); ++i) {
    const auto& e = FHeader.Items(i);
    line = Pad(std::to_string(e.Index), w1) + Pad(e.Label, w2) + Pad(e.Des1, w1) + Pad(e.Des2, w1);
    if (i < static_cast<int32_t>(FStateTexts.size()))
      for (const auto& t : FStateTexts[static_cast<size_t>(i)]) line += Pad(t, w3);
    FLines.Add(line);
  }
  FLines.Add(" ");
}

// Lays the sites out in blocks of 60 below one another, repeating the four node columns in each
// block. Needs the texts from ComputeStates and appends to the current workbook, which is why
// Export starts a new one first.
void TParsimonyAncestralStatesExporter::WriteSpreadsheet(const std::vector<int32_t>& siteNumbers) {
  TExcelWrite& x = *FXls;
  x.SetIsSpreadsheet(true);
  const int32_t sites = NoOfSites();
  // At least one column even without sites, so that the merged title ranges stay valid.
  const int span = std::max(std::min(sites, 60), 1);
  const auto lastRow = [&] { return x.GetNextRow(0) - 2; };
  x.Add("Inferred Ancestral States");
  x.WriteLine();
  x.MergeCells(TRect{0, lastRow(), span - 1, lastRow()});
  x.BoldCells(TRect{0, lastRow(), 0, lastRow()});
  for (int k = 0; k < 4; ++k) x.AddBlank();
  x.Add("Site No.");
  x.WriteLine();
  x.MergeCells(TRect{4, lastRow(), 4 + span - 1, lastRow()});
  for (int32_t start = 0; start < sites; start += 60) {
    const int32_t end = std::min(start + 60, sites);
    // Last column of the block, after the node columns 0 to 3. 130 sites make blocks of 60, 60 and
    // 10, with right at 63, 63 and 13.
    const int right = 3 + (end - start);
    for (const char* h : {"Index", "Label", "Des 1", "Des 2"}) x.Add(h);
    for (int32_t s = start; s < end; ++s) x.Add(SiteNumber(siteNumbers, s), SiteColour);
    x.WriteLine();
    x.AddBorders(TRect{0, lastRow(), right, lastRow()}, kAncBorder, cbkTop);
    x.AddBorders(TRect{0, lastRow(), right, lastRow()}, kAncBorder, cbkBottom);
    x.AlignCells(TRect{0, lastRow(), right, lastRow()}, caCenter, caCenter);
    const int firstNodeRow = lastRow() + 1;
    for (int32_t i = 0; i < FHeader.Count(); ++i) {
      const auto& e = FHeader.Items(i);
      x.Add(e.Index);
      x.Add(e.Label);
      for (const std::string* d : {&e.Des1, &e.Des2}) {
        int64_t v = 0;
        // Descendant numbers become numeric cells, while the "-" of a tip stays text.
        if (IsInteger(*d, v))
          x.Add(v);
        else
          x.Add(*d);
      }
      for (int32_t s = start; s < end; ++s)
        x.Add(i < static_cast<int32_t>(FStateTexts.size())
                  ? FStateTexts[static_cast<size_t>(i)][static_cast<size_t>(s)]
                  : std::string());
      x.WriteLine();
    }
    // An empty header writes no node rows, and the rectangles would then end above their start.
    if (lastRow() >= firstNodeRow) {
      x.AlignCells(TRect{4, firstNodeRow, right, lastRow()}, caCenter, caCenter);
      x.AddBorders(TRect{3, firstNodeRow, 3, lastRow()}, kAncBorder, cbkRight);
    }
    x.SkipRow(0);
  }
}

// Builds the records in FLines and a log of resolved ambiguities in FInfoLines, both from the
// texts ComputeStates left. Unlike the likelihood FASTA it writes a record for every header row,
// the root included.
void TParsimonyAncestralStatesExporter::BuildFasta(const std::vector<int32_t>& siteNumbers) {
  FLines.Clear();
  FInfoLines.Clear();
  FHeader.ReplaceSpacesInLabels();
  const int32_t sites = NoOfSites();
  const bool nuc = FParsimInfo.IsNucData();
  // A format that makes a format: "%%" leaves a "%" and "%d" puts in the width. With 199 nodes and
  // 1200 sites it reads "%s for node %3.0n at site %4.0n", which lines the log up in columns. The
  // n conversion takes floating-point values, hence the casts to double.
  const std::string pattern =
      Format("%s for node %%%d.0n at site %%%d.0n", std::string("%s"), Digits(FNoOfNodes), Digits(sites));
  int32_t noteAfter = -1, noteBefore = -1;
  const auto info = [&](const std::string& message, int32_t i, int32_t s) {
    std::string line = Format(pattern, message, static_cast<double>(i + 1), static_cast<double>(s + 1));
    const int32_t full = SiteNumber(siteNumbers, s);
    // The original position is added only where subsetting moved the site. With site numbers {1,
    // 4}, the second site is logged as 2 followed by (4), and the first such pair is kept as the
    // example for the note on top.
    if (full != s + 1) {
      line += Format(" (%.0n)", static_cast<double>(full));
      if (noteAfter < 0) {
        noteAfter = s + 1;
        noteBefore = full;
      }
    }
    FInfoLines.Add(line);
  };
  for (int32_t i = 0; i < FHeader.Count(); ++i) {
    const auto& e = FHeader.Items(i);
    // Tips and named ancestors use their label; an unnamed ancestor gets its number and
    // descendants, such as ">4. (1 . 2)".
    if (i < FNoOfOtus || (!e.Label.empty() && e.Label != "-"))
      FLines.Add(">" + e.Label);
    else
      FLines.Add(">" + Format("%d. (%s . %s)", e.Index, e.Des1, e.Des2));
    std::string seq;
    for (int32_t s = 0; s < sites && i < static_cast<int32_t>(FStateTexts.size()); ++s) {
      const std::string& t = FStateTexts[static_cast<size_t>(i)][static_cast<size_t>(s)];
      if (t.size() == 1) {
        seq += t;
      } else if (t.empty()) {
      } else if (nuc && FExtendedFormat) {
        // One letter stands for the whole set, so "AG" takes one position in the sequence, and the
        // log records the bases it came from.
        const std::string letter = IupacLetterOfBases(t);
        seq += letter;
        if (letter != t) info(Format("ambiguous bases were recoded from %6s to %s", t, letter), i, s);
      } else {
        // Proteins, and nucleotides outside the extended format, keep the first listed state: "AG"
        // adds A and logs G as discarded.
        seq += t[0];
        info(Format("equally parsimonious states %6s found. %s was kept and %s discarded", "(" + t + ")",
                    t.substr(0, 1), t.substr(1)),
             i, s);
      }
    }
    AddWrapped(FLines, seq);
  }
  // Each insert goes to the top, so the pieces are added in reverse: the finished log opens with
  // the "Note:" line, then its continuation, a blank line and the entries.
  if (noteAfter >= 0) {
    FInfoLines.Insert(0, "");
    FInfoLines.Insert(
        0, Format("      position %.0n after data subsetting with %.0n being the original position in "
                  "the full sequence alignment.",
                  static_cast<double>(noteAfter), static_cast<double>(noteBefore)));
    FInfoLines.Insert(
        0, Format("Note: indices are given for site positions before and after subsetting, e.g. \"%.0n "
                  "(%.0n)\" indicates ",
                  static_cast<double>(noteAfter), static_cast<double>(noteBefore)));
  }
}

// Recomputes the states on each call before choosing a writer, as all three writers read them.
// Spreadsheet kinds are handled first; kinds left over after the switch answer false.
bool TParsimonyAncestralStatesExporter::Export(TExportType kind, const std::string& fileName,
                                               const std::vector<int32_t>& siteNumbers) {
  if (kind == EXInvalid || kind == EXNone) throw EKestError("Invalid export type for ancestral states");
  ComputeStates();
  if (IsSpreadsheetExportType(kind)) {
    // A fresh workbook per export, so a second call does not append to the sheet of the first.
    FXls = std::make_unique<TExcelWrite>("Ancestral States");
    WriteSpreadsheet(siteNumbers);
    return SaveWorkbook(*FXls, kind, fileName, true);
  }
  switch (kind) {
    case EXText:
      WriteText(siteNumbers);
      OpenStringListInEditor(&FLines, "Ancestral States", true);
      return true;
    case EXTextSave:
      WriteText(siteNumbers);
      return SaveLines(FLines, fileName);
    case EXFasta:
      BuildFasta(siteNumbers);
      try {
        OpenStringListInEditor(&FLines, "Ancestral States.fas", false);
        if (!FInfoLines.IsEmpty()) OpenStringListInEditor(&FInfoLines, "Ancestral States Info.txt", false);
      } catch (const std::exception&) {
        // The records are built; a tab that cannot open is not a failed export.
      }
      return true;
    case EXFastaSave: {
      BuildFasta(siteNumbers);
      const bool ok = SaveLines(FLines, fileName);
      // The log is saved beside the FASTA file under the same name with ".log", and only if it has
      // entries. Failing to save it shows a message but does not change the answer.
      if (ok && !FInfoLines.IsEmpty()) SaveLines(FInfoLines, ChangeFileExt(fileName, ".log"));
      return ok;
    }
    default:
      return false;
  }
}

// A missing tree raises to the caller; any standard exception after that is shown to the user and
// answered with false.
bool TParsimonyAncestralStatesExporter::ExportChangesList(TExportType kind, const std::string& fileName,
                                                          const std::vector<int32_t>& siteNumbers) {
  if (!FTree) throw EKestError("the changes list needs the displayed tree");
  try {
    ComputeChangeStates();
    FXls = std::make_unique<TExcelWrite>("Ancestral States");
    TChangesListTable table(*FXls, *FTree, " ", false);
    const auto& branches = table.Branches();
    std::vector<std::string> nodeTexts(branches.size()), ancTexts(branches.size());
    // Parsimony gives no probabilities, so all changes share one fill and the legend colours are
    // not used in the site rows.
    const std::vector<TColor> fills(branches.size(), kAncChangeFill);
    for (int32_t s = 0; s < NoOfSites(); ++s) {
      for (size_t b = 0; b < branches.size(); ++b) {
        const int32_t k = branches[b];
        // Rows are indexed by display number minus one, for the node as for its ancestor.
        const std::string& t = FChangeStateTexts[static_cast<size_t>(k - 1)][static_cast<size_t>(s)];
        nodeTexts[b] = t.empty() ? "-" : t;
        ancTexts[b] =
            FChangeStateTexts[static_cast<size_t>(FTree->AncestorIndex(k) - 1)][static_cast<size_t>(s)];
      }
      table.AddSite(SiteNumber(siteNumbers, s), nodeTexts, ancTexts, fills);
    }
    table.Finish();
    switch (kind) {
      case EXText:
      case EXTextSave:
        return DeliverChangesListText(table, kind, fileName);
      default:
        // Kinds other than the two text ones are saved as a workbook. A failed save is raised so
        // that the handler below shows the writer's own error text.
        if (!SaveWorkbook(*FXls, kind, fileName, false)) throw EKestError(FXls->LastError());
        return true;
    }
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
    return false;
  }
}

}  // namespace kest
