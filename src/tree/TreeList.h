#pragma once
// An ordered list of trees sharing one list of taxon names, with its captions, support scale and rooted
// flag; reads and writes Newick text and the tree-list record of session files.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/ReadQuestion.h"
#include "core/StringList.h"
#include "tree/TreeData.h"

namespace kest {

class TCalibrations;
class TCalibrationTime;

struct TNewickExportOptions {
  bool WithBLen = true;
  bool WithStats = false;
  bool WithStdDev = false;
  bool WithNodeLabels = true;
  bool WithGeneDups = false;
  bool WithSpeciations = false;
  // Between the tree explorer and its export dialog only (the writer does not read them): going in, whether
  // the tree has times at all / divergence times; coming out, which of the two the user chose.
  bool RelativeTimes = false;
  bool DivergenceTimes = false;
  bool QuoteNodeLabels = true;
};

struct TOutgroupNameValuePair {
  std::string TaxonName;
  bool IsOutgroupMember = false;
};
using TOutgroupNameValuePairArray = std::vector<TOutgroupNameValuePair>;

class TTreeList {
 public:
  TTreeList();
  ~TTreeList();
  TTreeList(const TTreeList&) = delete;
  TTreeList& operator=(const TTreeList&) = delete;

  TStringList Warnings;
  TStringList Information;
  std::string FreqName;
  std::string ValueName;
  std::string Value2Name;
  std::string StatsName;
  double MaxStats = -1;
  TStringList OTUNames;
  std::unique_ptr<TStringList> SpeciesNames;
  bool isRooted = false;
  // Set while an unrooted list is written as rooted on the root the user placed: the root's two sides are
  // then one branch, and a side beside a taxon names that taxon's split, which carries no support.
  bool WritingPlacedRoot = false;
  TNewickExportOptions NewickOptions;
  // Why the last Newick import failed (empty after a successful one).
  std::string LastNewickError;
  // The question the last Newick import stopped at (none after any other end).
  std::optional<TReadQuestion> NewickQuestion;
  // The companion file of branch-length sums written by the last tree-file export, when one was written.
  std::filesystem::path SblFileName;

  // Frees the trees, empties Information and OTUNames, the captions; MaxStats -1, not rooted.
  void Clear();

  TTreeData* GetItems(int index) const { return FTrees.at(static_cast<size_t>(index)).get(); }
  TTreeData& operator[](int index) const { return *GetItems(index); }
  // Puts a tree in place of another and hands the old one back.
  std::unique_ptr<TTreeData> SetItems(int index, std::unique_ptr<TTreeData> tree);
  int GetCount() const { return static_cast<int>(FTrees.size()); }
  int Count() const { return GetCount(); }
  // Takes the tree when it fits the list (same taxa count and branch-length flag as the first tree);
  // a refused tree stays with the caller.
  bool Add(std::unique_ptr<TTreeData>&& tree);
  bool AddMPTree(std::unique_ptr<TTreeData>&& tree);
  bool Insert(int index, std::unique_ptr<TTreeData>&& tree);
  std::unique_ptr<TTreeData> ExtractTree(int index);
  void DeleteTree(int index);
  void DeleteAll();
  bool IsSameTreeLength() const;

  int32_t GetNoOfOTUs() const { return FTrees.empty() ? 0 : FTrees.front()->NoOfOTUs(); }
  int32_t NoOfOTUs() const { return GetNoOfOTUs(); }
  bool GetIsBLen() const { return !FTrees.empty() && FTrees.front()->isBLen(); }
  bool GetIsSE() const { return !FTrees.empty() && FTrees.front()->isSE(); }
  void SetIsBLen(bool b);
  void SetIsSE(bool b);
  bool GetIsStats() const { return !FTrees.empty() && MaxStats > -1e-9; }
  void SetIsStats(bool b);
  void SetMaxStats(double x) { MaxStats = x; }
  void SetIsRooted(bool b) { isRooted = b; }
  double GetTotalFrequency() const;
  void SetTotalFrequency(double x);

  std::string GetOTUName(int i) const;
  void SetOTUName(int i, const std::string& s);
  int FindOtuIndex(const std::string& s) const;
  void AssignOtuNames(const TStringList& names);
  std::string GetSpeciesName(int i) const;
  void SetSpeciesName(const std::string& species, const std::string& otuName);
  void SetSpeciesNames(const TStringList& names);
  bool HasSpeciesNames() const { return SpeciesNames && SpeciesNames->Count() > 0; }
  TStringList GetOtuToSpeciesMap() const;
  bool HasOtuNotIn(const TStringList& names) const;
  bool CompareOtuNames(const TStringList& names, TStringList& onlyInNames, TStringList& onlyInTree) const;

  void SetOutgroupMember(int i, bool b);
  bool MarkOutgroupOtu(const std::string& name);
  void MarkOutgroupOtus(const TStringList& names);
  void ClearOutgroup();
  bool GetOutgroupNames(int index, TStringList& list) const;
  int32_t NumOutgroupMembers(int index) const;
  void GetOutgroupNameValuePairs(int index, TOutgroupNameValuePairArray& pairs) const;

  // Null when the index is beyond the list.
  const std::vector<std::string>* GetInternalNodeLbls(int index) const;
  bool HasInternalNodeLbls(int index) const;
  std::string GetInternalNodeLbl(int tree, int node) const;
  std::string GetCleanInternalNodeLbl(int tree, int node) const;
  void ClearInternalNodeLbls();
  int FindInternalNodeLbl(const std::string& s) const;

  void AddInformation(const std::string& name, const std::string& value);
  void SetInformation(const TStringList& list) { Information = list; }
  bool HasNewickWarnings() const { return Warnings.Count() > 0; }
  std::string GetNewickWarnings() const { return Warnings.Text(); }

  void Assign(const TTreeList& source);
  // Refuses (EKestError) when a tree would keep fewer than two taxa; false when the name is absent.
  bool RemoveOtu(const std::string& name, bool keepOutgroup, std::string& warnings);

  void ResolveCalibrations(TCalibrations& list);
  bool ResolveCalibration(TCalibrationTime& calibration);
  bool GetTaxaPairForNode(int32_t node, int32_t& a, int32_t& b) const;

  // Newick reading. otuNames fixes the taxon numbering (null: order of first appearance). The reader asks
  // nobody: a question the text leaves open ("Semicolon Missing", "Support Values or Branch Lengths") takes
  // its answer from answers, else the reading stops there with false and NewickQuestion (the list as it was
  // for a missing ";", empty otherwise); it shows nothing. ImportNewickAsking is the road that asks.
  bool ImportFromNewick(const std::string& text, const TStringList* otuNames,
                        const TReadAnswers& answers = {});
  bool ImportFromNewickFile(const std::filesystem::path& fileName, const TStringList* otuNames,
                            const TReadAnswers& answers = {});
  std::string RepairParentheses(const std::string& text);
  // As above, on the text in place: a text that cannot be repaired stays as it was.
  void RepairParenthesesInPlace(std::string& text);
  void CheckDuplicateOtuNames();
  static bool ParseStdDevSupport(const std::string& text, double& support, double& stdDev);

  // Newick writing; text is empty when writing fails.
  void OutputNewickTree(int index, bool withBLen, bool withStats, double cutOff, std::string& text);
  void OutputNewickTreeEx(int index, const TNewickExportOptions& options, double cutOff, std::string& text);
  TStringList GetNewickStrings(const TNewickExportOptions& options, int flags, double cutOff);
  bool ExportToNewickFile(int index, const std::filesystem::path& fileName, const std::string& header,
                          double cutOff, bool withStats, bool withBLen);
  bool ExportTreesToNewickFile(const std::filesystem::path& fileName, bool withBLen, int count, double cutOff,
                               bool withStats);
  bool WriteNewickLine(int index, std::ostream& textFile, double cutOff, bool withStats, bool withBLen);
  void TreeDataToNewick(std::unique_ptr<TTreeData>& tree, const TStringList& names, std::string& text);

  // Session records. version is the session version of the enclosing file; a damaged record raises
  // EKestError and leaves the list empty.
  void WriteToFile(TBinaryWriter& file) const;
  void ReadFromFile(TBinaryReader& file, int32_t version);
  void WriteToFile(std::ostream& file) const;
  void ReadFromFile(std::istream& file, int32_t version);
  void WriteSpeciesNames(TBinaryWriter& file) const;
  void ReadSpeciesNames(TBinaryReader& file);
  // Binds a group calibration to the MRCA of its taxa in the first tree (sets its two taxon names).
  void ResolveGroupCalibration(TCalibrationTime& calibration);

 private:
  // The reading of ImportFromNewick on a text it may change and keep no copy of.
  bool ImportNewickText(std::string&& text, const TStringList* otuNames, const TReadAnswers& answers);
  std::vector<std::unique_ptr<TTreeData>> FTrees;

  void ResolveNodeCalibration(TCalibrationTime& calibration);
  std::string WriteNewickNode(const TTreeData& tree, int32_t k, double cutOff, bool showBLen, bool showStats,
                              double extra = 0, bool keepChildren = false);
  std::string SupportText(const TTreeData& tree, int32_t node, bool rootForm) const;
  std::string StdDevText(const TTreeData& tree, int32_t node) const;
  friend class TNewickParser;
};

bool HasGeneDupMarks(const std::string& text);
// A node label of several supports joined by "/" ("99.4/100"), as the reader keeps it beside the first one.
bool IsJoinedSupportLabel(const std::string& label);
bool IsRootedNewickTree(const std::string& text, const TStringList* otuNames);
// Read as ImportFromNewick and ImportFromNewickFile do, asking each question the reading stops at through
// the UI services (on the GUI thread) and reading again with the answers; showProgress puts the
// please-wait window up over each reading.
bool ImportNewickAsking(TTreeList& list, const std::string& text, const TStringList* otuNames,
                        bool showProgress = false);
bool ImportNewickFileAsking(TTreeList& list, const std::filesystem::path& fileName,
                            const TStringList* otuNames, bool showProgress = false);
// A taxon name as Newick text: blanks become "_" when that reads back as the same name, else the name is
// single-quoted with its quotes doubled.
std::string QuoteNewickName(const std::string& name);
std::string FormatNewickBranchLength(double x);

}  // namespace kest
