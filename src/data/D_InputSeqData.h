#pragma once
// The active sequence data set: the aligned sequences that the workbench has open, with their taxa,
// symbols, genetic code, genes, domains and site labels, the per-site attributes that the sequence data
// explorer highlights and counts (recomputed lazily), codon identification and translation for display,
// group counts and name searches.
#include <atomic>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/DataSubsetOptions.h"
#include "core/KestConsts.h"
#include "core/LongintList.h"
#include "core/PleaseWait.h"
#include "data/AlleleFrequency.h"
#include "data/Codons.h"
#include "data/DomainInfo.h"
#include "data/KestStringBuilder.h"
#include "data/OtuInfo.h"
#include "data/ShannonEntropy.h"
#include "data/SiteAttributes.h"

namespace kest {

class TAnalysisInfo;
class TExcelWrite;
class TNexusFile;
class TSeqExportOptions;
class TRuntimeProgress;
class TSequenceList;
class TStringList;
enum TExportType : uint8_t;

// One group's name and its number of taxa.
class TGroupCount {
 public:
  explicit TGroupCount(const std::string& name) : GroupName(name) {}
  void Increment() { ++Count; }
  std::string GroupName;
  int32_t Count = 0;
};
// Larger counts first; equal counts by name descending, ignoring case. Negative, 0 or positive.
int CompareGroupCounts(const TGroupCount& a, const TGroupCount& b);

// Keys are group names cut to 255 characters.
using TGroupCountMap = std::unordered_map<std::string, std::unique_ptr<TGroupCount>>;
using TGroupMembersMap = std::unordered_map<std::string, std::vector<TOtuInfo*>>;

// Bits of PendingUpdates.
enum TSeqDataPendingUpdate : int32_t {
  puSitePositionTypes = 0,
  puNucSiteAttrs = 1,
  puAminoSiteAttrs = 2,
  puRecount = 3,
  puCodonDegeneracy = 4,
  puIdentifyCodons = 5,
  puTranslate = 6,
  puCoverageAttrs = 7
};

// The NEXUS reader object, freed by the deleter its reader hands over.
using TNexusFileOwner = std::unique_ptr<TNexusFile, void (*)(TNexusFile*)>;

// Progress hook of a worker thread: (percent, text) -> true to cancel.
using TSeqDataProgressEvent = std::function<bool(int percent, const std::string& text)>;

class TD_InputSeqData {
 public:
  TD_InputSeqData();
  static std::unique_ptr<TD_InputSeqData> CreateWithoutWindow();
  // Never throws: a failure while releasing is shown as a warning.
  virtual ~TD_InputSeqData();
  TD_InputSeqData(const TD_InputSeqData&) = delete;
  TD_InputSeqData& operator=(const TD_InputSeqData&) = delete;

  // Completes a data set whose taxa, sequences, counts, symbols, flags and code table a reader has set.
  void Initialize();

  // Display rows are positions in DispTaxaList.
  void UpdateDispTaxaList();
  char* GetSequence(int32_t row);
  std::string GetTaxonName(int32_t row) const;
  std::string GetGroupName(int32_t row) const;
  bool IsTaxonUsed(int32_t row) const;
  TGeographicalInfo* GetGeographicalInfo(int32_t row) const;
  std::unique_ptr<TStringList> GetTaxaNames() const;
  bool HasGroupNames() const;
  bool AnyTaxonHasCompleteDate() const;
  std::unique_ptr<TSequenceList> GetSequenceList() const;
  std::string GetCodeTable() const { return CodeTable; }
  void SetCodeTable(const std::string& table);
  // Another genetic code for the data: the attributes and the translation that depend on it are redone.
  void ChangeCodeTable(const std::string& name, const std::string& table);
  TDomainInfo* GetDomainMark(int32_t site) const;
  char GetSiteLabel(int32_t site) const;
  char GetSiteLabelSymbol(int32_t index) const;
  int32_t NoOfSiteLabelSymbols() const;
  bool HasSiteLabels() const;
  bool SiteHasAttr(int32_t site, int32_t attr) const;
  int32_t CountSitesWithAttr(int32_t attr) const;
  void ClearCountedAttrs() { CountedAttrs.reset(); }
  void ShowNucleotides();
  void GetStopCodonSites(std::vector<int32_t>& sites) const;
  bool UpdateProgress(int percent, const std::string& text);
  void HidePleaseWait();
  // The NEXUS reader that the data came from; the data set owns it from now on.
  void SetNexusFile(TNexusFileOwner file);
  // Writes a data session of these data and the explorer's view state; false (shown) when nothing was saved.
  bool SaveSession(const std::string& fileName);
  // Writes the data as the explorer shows them in the options' format (list is cleared). True when written
  // (a spreadsheet: when saved, or when the options leave saving to the caller); false when cancelled.
  bool WriteExportToFile(const TSeqExportOptions& options, const std::string& fileName, TExcelWrite* workbook,
                         TStringList* list);

  // Codons and translation.
  void UpdateSitePositionTypes();
  void IdentifyCodons();
  bool Translate();
  char CodonToAminoAcid(char b1, char b2, char b3) const;
  std::string GetCodonText(int32_t row, int32_t site);
  int32_t NoOfCodons() const { return CodonSites1 ? CodonSites1->Count() : 0; }

  // Data subsets of analyses (sites 0-based; site numbers handed out 1-based). Label symbols may be null.
  void PrepareSequencesForAnalysis(TDataSubsetOptions options, TSeqBlockList& seqs,
                                   const std::vector<TOtuInfo*>& taxa, int32_t& nTaxa, int32_t& nSites,
                                   const TStringList* labels, const std::string& scheme, int32_t coverage,
                                   std::vector<int32_t>& siteNumbers);
  bool IsSiteIncluded(TDataSubsetOptions options, const TStringList* labels, int32_t site, int32_t second,
                      int32_t third) const;
  int32_t CountIncludedSites(TDataSubsetOptions options, const TStringList* labels) const;
  int32_t MaxMissingTaxaPerSite(TDataSubsetOptions options, int32_t n, int32_t coverage) const;
  void PrepareDataForParsimAnalysis(TDataSubsetOptions options, TParsimRows& rows,
                                    const std::vector<TOtuInfo*>& taxa, int32_t& nTaxa, int32_t& nSites,
                                    int32_t& nInfoSites, int32_t& constContribute, const TStringList* labels,
                                    const std::string& scheme, int32_t coverage,
                                    std::vector<int32_t>& siteNumbers);
  void PrepareDataForMLAnalysis(TAnalysisInfo* info, std::vector<int32_t>& siteNumbers);
  void PrepareDataForMLAnalysisEx(TAnalysisInfo* info, bool countGaps, std::vector<int32_t>& siteNumbers);
  static bool CheckMLDataSufficient(const TStringList& texts, std::string& message);
  bool CheckFilterEmptySequences(TAnalysisInfo* info);
  static void BuildEmptyTaxaMessage(const std::vector<int32_t>& indexes, const std::vector<TOtuInfo*>& taxa,
                                    std::string& text);
  void PrepareCodonSitesForExport(TDataSubsetOptions options, TSeqBlockList& seqs,
                                  const std::vector<TOtuInfo*>& taxa, int32_t& nTaxa, int32_t& nSites,
                                  const TStringList* labels, int32_t coverage,
                                  std::vector<int32_t>& siteNumbers);
  // NEXUS for external tools. Names holding control characters and sequences shorter than the sites
  // written are refused; file sequences must all be as long as the last.
  void WriteNexusToStrings(TStringList& out, const std::vector<const char*>& seqs, int32_t nSites,
                           const std::string& dataType);
  void WriteNexusFile(const std::filesystem::path& fileName, const TStringList& names,
                      const TStringList& seqs, bool isAmino);

  // Site attributes and their counts.
  void RefreshSiteAttributes(bool all);
  void UpdateSiteAttributes();
  void UpdateAminoAcidVariability();
  void UpdateCodonDegeneracy();
  void UpdateSiteLabelAttrs();
  void UpdateCoverageAttrs();
  bool IsDisplaySiteUsed(int32_t site) const;
  bool NeedsAttrCount(int32_t attr) const;

  // Groups and name searches (rows 1-based; -1 when nothing matches).
  std::unique_ptr<TGroupCountMap> CountGroups() const;
  std::unique_ptr<TGroupCountMap> GetLargestGroups(int32_t n) const;
  std::unique_ptr<TGroupMembersMap> GetGroupMembers() const;
  int32_t FindTaxonName(const std::string& query, int32_t startRow, TRuntimeProgress* progress);
  int32_t FindTaxonNameBackward(const std::string& query, int32_t startRow, TRuntimeProgress* progress);
  int32_t FindGroupName(const std::string& query, int32_t startRow, TRuntimeProgress* progress);
  int32_t FindGroupNameBackward(const std::string& query, int32_t startRow, TRuntimeProgress* progress);

  // Motif search over display rows; sites 0-based.
  bool SearchForMotif(const std::string& motif, int32_t row, bool record, int32_t maxMismatches,
                      int32_t startSite);
  bool MotifCharMatches(char motifChar, char seqChar) const;
  void AddSearchResult(std::unique_ptr<TSearchResult> result);
  int32_t NoOfSearchResults() const { return static_cast<int32_t>(SearchResults.size()); }
  TSearchResult* GetSearchResult(int32_t index) const;
  // Rows 1-based.
  void MoveSearchResultRows(int32_t oldRow, int32_t newRow);
  // By taxon, then start site; the data set keeps owning the results.
  std::vector<TSearchResult*> SortedSearchResults() const;
  void ExportSearchResults(TStringList& lines, const std::string& fileName, TExportType kind);
  int64_t NoOfCells() const;

  // Minor-allele sites and identical sequences (frequencies as fractions). The forms with a result leave
  // the data set as it is, for worker threads; ApplyAlleleFreqSearch installs their result on the window
  // thread. The others compute and install at once.
  int32_t ComputeAlleleFreqs(bool useReference, bool includeReference, double minimum, double maximum);
  void ComputeAlleleFreqs(bool useReference, bool includeReference, double minimum, double maximum,
                          TAlleleFreqSearchResult& result, const TSeqDataProgressEvent& progress) const;
  std::unique_ptr<TStringList> WriteAlleleFreqReport(bool useReference, bool includeReference, double minimum,
                                                     double maximum);
  std::unique_ptr<TStringList> AlleleFreqReportLines(const TAlleleFreqSearchResult& result, bool useReference,
                                                     double minimum, double maximum) const;
  int32_t NoOfAlleleFreqSites() const { return static_cast<int32_t>(AlleleFreqSites.size()); }
  int32_t GroupIdenticalSequences(double minimum, double maximum);
  // Groups over result.Sites, numbered by their first member in data order.
  void FindIdenticalSequences(double minimum, double maximum, TAlleleFreqSearchResult& result,
                              const TSeqDataProgressEvent& progress) const;
  void ApplyAlleleFreqSearch(TAlleleFreqSearchResult& result);
  void ComputeSequenceEntropies();
  bool SequencesIdentical(int32_t a, int32_t b) const;
  void LabelAlleleFreqSites(char label);
  void AddDomainsForAlleleFreqSites();
  void AutoLabelSites(int32_t attr);
  // Flags of the site marks (nothing without them).
  void SetUseUnlabeledSites(bool use);
  void SetMarksHideUnlabelled(bool hide) { SetUseUnlabeledSites(!hide); }
  void FreeAlleleFreqs();
  void FreeSiteEntropies();
  void MarkAllTaxaUsed();
  int32_t NoOfDomains() const { return AllDomainInfo ? AllDomainInfo->NoOfDomains() : 0; }
  void SetAllDomainInfo(std::unique_ptr<TAllDomainInfo> info) { AllDomainInfo = std::move(info); }

  // Statistics reports: text lines and spreadsheet rows in one pass, used taxa in data order.
  void UpdateMaxNameLength();
  void WriteNucFreqsReport(TStringList& lines, TExcelWrite& sheet);
  void WritePairFreqsReport(TStringList& lines, TExcelWrite& sheet, bool directional);
  // The writer is new, with the sheets "Codon Usage" and "Info".
  void WriteCodonUsageReport(TStringList& lines, std::unique_ptr<TExcelWrite>& sheet);
  // Codons in code order; -1 never remains.
  void ComputeRscu(const std::array<double, 64>& averages, std::array<double, 64>& rscu) const;
  void WriteCodonUsageTable(const std::array<double, 64>& averages, TStringList& lines, TExcelWrite& sheet,
                            int width) const;
  void WriteAminoAcidCompositionByDomain(TStringList& lines, TExcelWrite& sheet);

  bool IsPending(TSeqDataPendingUpdate flag) const {
    return PendingUpdates.test(static_cast<std::size_t>(flag));
  }
  void SetPending(TSeqDataPendingUpdate flag) { PendingUpdates.set(static_cast<std::size_t>(flag)); }
  void ClearPending(TSeqDataPendingUpdate flag) { PendingUpdates.reset(static_cast<std::size_t>(flag)); }
  // Coding data shown as amino acids by the explorer.
  bool IsTranslatedDisplay() const;

  TIntArray TaxaGapCounts;
  bool CountTaxaGaps = false;
  bool ProgressFromThread = false;
  std::unique_ptr<std::vector<std::unique_ptr<TShannonEntropy>>> SiteEntropies;
  bool RefreshAll = false;
  std::bitset<256> CountedAttrs;
  std::unique_ptr<TPleaseWait> PleaseWait;
  std::string DataFileName;
  TSeqDataProgressEvent OnProgress;
  // A composition report is computing on the data in a worker thread.
  std::atomic<bool> IsBusy{false};
  std::vector<int32_t> IncludedSites;
  TRuntimeProgress* RuntimeProgress = nullptr;  // not owned
  bool IsNuc = false;
  bool IsAmino = false;
  char GapSym = '-';
  char MissSym = '?';
  char IdenSym = '.';
  bool IsCoding = false;
  std::string CodeTable;  // 64 letters, empty until set
  std::string CodeTableName;
  int32_t NoOfTaxa = -1;
  std::unique_ptr<TAllOtuInfo> OtuInfos;
  int32_t NoOfSites = -1;
  int32_t NoOfNucSites = 0;
  std::unique_ptr<TAllSiteDomainMark> DomainMarks;
  std::unique_ptr<TLongintList> CodonSites1;
  std::unique_ptr<TLongintList> CodonSites2;
  std::unique_ptr<TLongintList> CodonSites3;
  char* FirstDispSeq = nullptr;  // points into a taxon record
  std::unique_ptr<TCodonInfo> CodonInfo;
  // One set of attribute numbers per site (bit n = attribute n).
  std::vector<TSiteAttrMask> SiteAttrs;
  std::array<int32_t, 36> NoOfSitesOfAttr{};
  int32_t NoOfUsedSites = 0;
  int32_t NoOfUsedCodingSites = 0;
  int32_t MaxTaxonNameLen = 0;
  int32_t MaxGroupNameLen = 0;
  std::bitset<8> PendingUpdates;
  std::unique_ptr<TLongintList> DispTaxaList;
  TDomainInfo* CurDomain = nullptr;  // not owned
  bool StopCodonsAsMissing = false;
  std::unique_ptr<TLongintList> StopCodonSites;
  bool NoPleaseWaitWindow = false;
  std::unique_ptr<TKestStringBuilder> TextBuilder;
  std::vector<int32_t> AlleleFreqSites;
  std::vector<std::unique_ptr<TAlleleFrequency>> AlleleFreqs;
  std::unique_ptr<TAllDomainInfo> AllDomainInfo;
  TNexusFileOwner NexusFile{nullptr, nullptr};
  std::vector<std::unique_ptr<TSearchResult>> SearchResults;

 private:
  struct TNoWindow {};
  // The display mode while no explorer view state exists.
  bool FDispTranslated = false;
  void SetTranslatedDisplay(bool on);
  explicit TD_InputSeqData(TNoWindow);
  void Construct();
  void Release();
  TOtuInfo* TaxonOfRow(int32_t row) const;
  void AddAttr(int32_t site, int32_t attr) { SiteAttrs[static_cast<std::size_t>(site)] |= SiteAttrBit(attr); }
  void RemoveAttrs(int32_t site, TSiteAttrMask mask) { SiteAttrs[static_cast<std::size_t>(site)] &= ~mask; }
  void CheckCancel(int percent, const std::string& text);
  int32_t NextCodonPosition(int32_t after, int32_t wantedAttr, int64_t step);
  int32_t CurrentHighlight() const;
  int32_t SearchRows(const std::string& query, int32_t startRow, TRuntimeProgress* progress, bool forward,
                     bool groupNames);
};

// The active sequence data set (not owned; null when none). Setting it also answers the active-data-kind
// query for the thread caps.
TD_InputSeqData* D_InputSeqData();
// Returns the previous one.
TD_InputSeqData* SetD_InputSeqData(TD_InputSeqData* data);

}  // namespace kest
