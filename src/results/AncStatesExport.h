#pragma once
// Exports of inferred ancestral states: the node table printed before the states, the likelihood exporter
// (cell texts by display option, FASTA of the most probable sequences), the parsimony exporter (all-sites
// table as text or workbook, FASTA with a log of resolved ambiguities), and the list of state changes along
// the branches that both offer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ExcelWrite.h"
#include "core/ExportType.h"
#include "core/StringList.h"
#include "ml/tree/AncStateRec.h"

namespace kest {

class TComputeParsimInfo;
class TTreeData;

// What the exporters read of the displayed tree. Display numbers run 1..2n-1: tips first, the root last.
class TAncTreeView {
 public:
  virtual ~TAncTreeView() = default;
  virtual int32_t NoOfNodes() const = 0;
  // The node's name as read from the tree; empty for an unnamed ancestor.
  virtual std::string OTUName(int32_t node) const = 0;
  // -1 for the root.
  virtual int32_t AncestorIndex(int32_t node) const = 0;
  // Both 0 for a tip.
  virtual void Descendants(int32_t node, int32_t& des1, int32_t& des2) const = 0;
};

// A tree in TTreeData numbering (node k is display node k + 1) with its taxon names.
class TTreeDataAncView : public TAncTreeView {
 public:
  TTreeDataAncView(const TTreeData& tree, std::vector<std::string> names);
  int32_t NoOfNodes() const override { return static_cast<int32_t>(FAnc.size()); }
  std::string OTUName(int32_t node) const override;
  int32_t AncestorIndex(int32_t node) const override { return FAnc[static_cast<size_t>(node - 1)]; }
  void Descendants(int32_t node, int32_t& des1, int32_t& des2) const override;

 private:
  std::vector<int32_t> FAnc, FDes1, FDes2;
  std::vector<std::string> FNames;
};

// One row of the node table.
struct TAncStatesExportHeaderElement {
  TAncStatesExportHeaderElement(int32_t index, std::string des1, std::string des2)
      : Index(index), Des2(std::move(des2)), Des1(std::move(des1)) {}
  int32_t Index;
  std::string Label;
  std::string Des2;
  std::string Des1;
};

class TAncStatesExportHeader {
 public:
  explicit TAncStatesExportHeader(int32_t count);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TAncStatesExportHeaderElement& Items(int32_t i) { return FItems.at(static_cast<size_t>(i)); }
  const TAncStatesExportHeaderElement& Items(int32_t i) const { return FItems.at(static_cast<size_t>(i)); }
  void ReplaceSpacesInLabels();

 private:
  std::vector<TAncStatesExportHeaderElement> FItems;
};

// One row per display node: tips with their names and "-" descendants, ancestors with "-" and the
// descendants' numbers.
std::unique_ptr<TAncStatesExportHeader> BuildAncStatesExportHeader(const TAncTreeView& tree);

// The fill colours and texts of the changes list.
constexpr TColor kAncYellow = 0x1AFFE8;
constexpr TColor kAncRed = 0x1A30E6;
constexpr TColor kAncSiteFill = 0xFFBF94;
constexpr TColor kAncHeaderFill = 0x94D4FF;
constexpr TColor kAncBorder = 0x141414;
constexpr TColor kAncChangeFill = 0xFAFAFA;
constexpr const char* kArrow = "\xE2\x86\x92";

class TAncestralStatesExporter {
 public:
  virtual ~TAncestralStatesExporter() = default;
  // siteNumbers: for each analysed site its 1-based number in the full alignment. Answers whether the list
  // was written.
  virtual bool ExportChangesList(TExportType kind, const std::string& fileName,
                                 const std::vector<int32_t>& siteNumbers) = 0;
};

// What the likelihood exporter reads of the analyser: nodes 0..2n-2 with tips first and the root last.
class TAncStateSource {
 public:
  virtual ~TAncStateSource() = default;
  virtual int32_t NoOfSeqs() const = 0;
  virtual int64_t NoOfSites() const = 0;
  virtual std::string SeqName(int32_t i) const = 0;
  // Every state of the node at the 1-based site, most probable first; false without states for the node.
  virtual bool GetAncStateProb(std::vector<TAncStateRec>& states, int64_t node, int64_t site) = 0;
  // "parent_of_a_and_b" with the children's 1-based numbers.
  virtual std::string ParentOfLabel(int32_t node) const = 0;
};

class TMLAncestralStatesExporter : public TAncestralStatesExporter {
 public:
  // The tree view shows the analyser's tree, its node k being the analyser's node k - 1.
  TMLAncestralStatesExporter(TAncStateSource& analyzer, const TAncTreeView& tree,
                             const std::string& displayOption);

  int32_t NoOfNodes() const { return 2 * FAnalyzer.NoOfSeqs() - 1; }
  // site 1-based, node 0-based.
  bool LoadStates(int64_t site, int64_t node);
  // Raises "missing ancestral states option" for an option it does not know.
  void GetStateText(std::string& text, double& prob) const;
  // Records of every node but the root. A cutoff above 0 writes "?" for a state no more probable than it.
  std::unique_ptr<TStringList> GetFastaStrings(bool isAminoAcid, double cutoff = -1.0);
  bool ExportChangesList(TExportType kind, const std::string& fileName,
                         const std::vector<int32_t>& siteNumbers) override;

  const std::vector<TAncStateRec>& States() const { return FStates; }
  const std::string& DisplayOption() const { return FDisplayOption; }

 private:
  std::vector<TAncStateRec> FStates;
  TAncStateSource& FAnalyzer;
  const TAncTreeView& FTree;
  std::string FDisplayOption;
};

class TParsimonyAncestralStatesExporter : public TAncestralStatesExporter {
 public:
  TParsimonyAncestralStatesExporter(TComputeParsimInfo& parsimInfo, TAncStatesExportHeader& header,
                                    int32_t noOfOtus, int32_t noOfNodes, bool extendedFormat);
  // For the changes list: the displayed tree's names and links.
  TParsimonyAncestralStatesExporter(TAncStatesExportHeader& header, TComputeParsimInfo& parsimInfo,
                                    const TAncTreeView& tree, int32_t noOfOtus, int32_t noOfNodes,
                                    bool extendedFormat);

  // Raises "Invalid export type for ancestral states" for EXInvalid and EXNone; answers whether the output
  // was written.
  bool Export(TExportType kind, const std::string& fileName, const std::vector<int32_t>& siteNumbers);
  bool ExportChangesList(TExportType kind, const std::string& fileName,
                         const std::vector<int32_t>& siteNumbers) override;

  void ComputeStates();
  void ComputeChangeStates();
  void WriteText(const std::vector<int32_t>& siteNumbers);
  void WriteSpreadsheet(const std::vector<int32_t>& siteNumbers);
  void BuildFasta(const std::vector<int32_t>& siteNumbers);

  const TStringList& Lines() const { return FLines; }
  const TStringList& InfoLines() const { return FInfoLines; }
  TExcelWrite& Xls() { return *FXls; }
  const std::vector<std::vector<std::string>>& StateTexts() const { return FStateTexts; }

  TColor SiteColour = 0xFFFF99;

 private:
  int32_t NoOfSites() const;
  void FillTexts(std::vector<std::vector<std::string>>& texts, bool iupac);

  TStringList FInfoLines;
  TStringList FLines;
  std::unique_ptr<TExcelWrite> FXls;
  TAncStatesExportHeader& FHeader;
  TComputeParsimInfo& FParsimInfo;
  int32_t FNoOfNodes;
  int32_t FNoOfOtus;
  std::vector<std::vector<std::string>> FStateTexts;
  std::vector<std::vector<std::string>> FChangeStateTexts;
  const TAncTreeView* FTree = nullptr;
  bool FExtendedFormat;
};

// The IUPAC letter of a base string as NucBitsToString writes it; the text itself when it is no set of two
// or more bases.
std::string IupacLetterOfBases(const std::string& bases);

// The changes list as a grid of cell texts and its writer, shared by both exporters.
class TChangesListTable {
 public:
  // The writer's first sheet takes the table; firstColumnBlank is the text of column A in rows 3 to 6.
  TChangesListTable(TExcelWrite& xls, const TAncTreeView& tree, const std::string& firstColumnBlank,
                    bool fillSiteRowHeader);
  const std::vector<int32_t>& Branches() const { return FBranches; }
  // Cells of one site: the node's and the ancestor's text per branch column and the change fill.
  void AddSite(int32_t siteNumber, const std::vector<std::string>& nodeTexts,
               const std::vector<std::string>& ancTexts, const std::vector<TColor>& fills);
  void Finish();
  // Columns padded to their widest cell plus 3; arrows read ">".
  std::unique_ptr<TStringList> TextForm() const;

 private:
  void Row(const std::vector<std::string>& cells);
  TExcelWrite& FXls;
  std::vector<int32_t> FBranches;
  std::vector<std::vector<std::string>> FGrid;
  int FFirstSiteRow = 0;
};

}  // namespace kest
