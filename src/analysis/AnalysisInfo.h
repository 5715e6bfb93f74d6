#pragma once
// One analysis from its options to its results: options and packs, taxa and groups, the prepared data,
// trees, matrices, models and results, each with one owner; the properties that captions read by name; the
// gene-duplication record; the analysis info of a placement; the section that tree sessions keep.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisOptionsSource.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/DataSubsetOptions.h"
#include "analysis/DistPack.h"
#include "analysis/GroupInfo.h"
#include "analysis/LbsSummary.h"
#include "analysis/TreePack.h"
#include "core/AList.h"
#include "core/AnalysisRunRecord.h"
#include "core/DistTreeDlgOption.h"
#include "core/DistanceMatrix.h"
#include "core/KestConsts.h"
#include "core/OwnedPart.h"
#include "core/PropertySource.h"
#include "core/StringList.h"
#include "tree/TreeList.h"

namespace kest {

class TCalibrations;
class TDistCommandResultsWrapper;
class TExcelWrite;
class TMLTreeAnalyzer;
class TModelInfo;
class TOtuInfo;
class TPartitionList;
class TProcessPack;
class TRizIvozComputer;
class TRuntimeProgress;
class TSeqDistBase;
class TSequenceList;
class TTreeData;
class TWorkflowElement;

// What the options hand-off needs to know of the active data; the launcher fills it.
class TAnalysisInfo;
struct TOptionsDataFacts {
  bool HasSeqData = false;
  bool IsNuc = false;
  bool IsAmino = false;
  bool IsCoding = false;
  int NoOfSites = 0;
  int NoOfGroups = 0;
  // The site-label symbols of the data in their order; empty when the data carry none.
  std::string SiteLabels;
  bool SessionTest = false;
  // Sets up the used taxa for an operation (may raise); none leaves them as they are.
  std::function<void(TAnalysisInfo& info, TDistTreeDlgOption operation)> SetupTaxa;
};

class TAnalysisInfo;
using TAnalysisInfoReceiver = std::function<void(TAnalysisInfo& info)>;
// The result receiver of a request's owner element; the workflows install it.
using TOwnerReceiverSource = std::function<TAnalysisInfoReceiver(TWorkflowElement& owner)>;
void SetOwnerReceiverSource(TOwnerReceiverSource source);

// What a gene-duplication inference found, for captions and tree sessions.
class TGeneDupsInfo {
 public:
  static constexpr int64_t kSessionBytes = 23;

  bool GeneTreeRooted = false;
  bool SpeciesTreeRooted = false;
  bool UsedSpeciesTree = false;
  int32_t NumConfigs = 0;
  int32_t NumGeneDups = 0;
  int32_t NumSpeciations = 0;
  int32_t NumSpecies = 0;
  int32_t RootIndex = -1;

  void Assign(const TGeneDupsInfo& source) { *this = source; }
  bool GeneDupsFound() const { return NumGeneDups > 0; }
  void WriteToSession(std::ostream& out, int32_t version) const;
  // Raises on a short block; true otherwise.
  bool ReadFromSession(std::istream& in, int32_t version);
};

// A full square matrix that knows its size; empty while Size is 0.
class TSquareDistMatrix {
 public:
  int Size() const { return FSize; }
  PDistanceMatrix Get() const { return FRows ? FRows->Get() : nullptr; }
  double* operator[](int i) const { return (*FRows)[i]; }
  // A zero-filled n x n matrix (none for n <= 0).
  void Reset(int n);
  void CopyFrom(const TSquareDistMatrix& source);

 private:
  int FSize = 0;
  std::unique_ptr<TDistMatrixGuard> FRows;
};

// The request an info holds: it hears when the request is freed, and frees a request still attached when
// the info goes. Moving the info keeps the link.
class TProcessPackLink {
 public:
  TProcessPackLink() = default;
  ~TProcessPackLink();
  TProcessPackLink(TProcessPackLink&& other) noexcept;
  TProcessPackLink& operator=(TProcessPackLink&&) = delete;
  TProcessPackLink(const TProcessPackLink&) = delete;

  TProcessPack* Get() const { return FPack; }
  void Set(TProcessPack* pack);
  // Raises "Unexpected sender in ProcessPackFreedNotify" for a request other than the one held.
  void FreedNotify(TProcessPack& sender);

 private:
  void Detach();
  TProcessPack* FPack = nullptr;
};

// The fields of an analysis info, kept apart so that moving an info moves them all at once.
struct TAnalysisInfoFields {
  // The chosen taxa in analysis order (borrowed records unless OwnsOtuInfos); null when not prepared.
  std::unique_ptr<std::vector<TOtuInfo*>> MyUsedOtuInfos;
  bool OwnsOtuInfos = false;
  bool UserTreeHasTimes = false;
  bool CodonsTreatedAsMissingData = false;
  int32_t NumStartingMpTrees = 1;
  TRuntimeProgress* ARP = nullptr;  // not owned
  std::string FocalSequenceName;
  int32_t SessionVersion = 1210;
  double UserTreeHeight = 0.0;
  bool UserTreeEdited = false;
  bool KeepUserTreeTimes = false;
  int64_t NumSitePatterns = 0;
  int64_t NumSitePatternsUsed = 0;
  int32_t NumSitesPerSubSample = 0;
  IAnalysisOptionsSource* OptionsDialog = nullptr;  // not owned
  // The dialog made for a prototype settings-only request (OptionsDialog then points at it).
  std::unique_ptr<IAnalysisOptionsSource> MyOwnOptionsDialog;
  // The analysis options as the dialog left them (the dialog hands over copies), looked up by name.
  TNamedSettings MySettings;
  std::string DataFilename;
  std::string LogLikelihoodWithClock, LogLikelihoodWithoutClock, MolecularClockTest, InvarWithClock,
      GammaWithClock, InvarWithoutClock, GammaWithoutClock, FullModelName, CodonPositionsUsed;
  TClockType ClockType = ctUnknown;
  TClockLevel ClockLevel = clUnknown;
  // The fit of a user tree runs under a global clock.
  bool IsClockTree = false;
  bool MergeRates = false;
  std::string DegreesOfFreedom;
  bool IsVorelAnalysis = false;
  int32_t NumRepsPerSubSample = 1;
  int32_t NumSubSamples = 1;
  bool DoMinMax = true;
  bool TransposeData = false;
  bool UseFixedEvolutionaryRate = false;
  bool UserTreeRooted = false;
  std::unique_ptr<TStringList> MySettingValues;
  bool UseAdaptiveRepsPerSample = false;
  bool UseAdaptiveNumSamples = false;
  bool UseAdaptivePercentageOfSites = false;
  std::string PhyloQTargetSequence;
  std::string PhyloQTargetName;
  // Set from the request's owner element: it receives the finished info instead of a result window.
  TAnalysisInfoReceiver OwnerCallback;
  bool LbsTiming = false;
  double PercentSitesPerSubSample = -1.0;
  int32_t MaxNumRepsPerSubSample = 50;
  int32_t MaxNumBootstrapSubSamples = -1;
  bool DoLbsDoubleCheck = false;
  bool SkipReplicateTreeSwapping = true;
  std::string DorirOzoduCaption;
  std::string ModelSelectionCaption;
  std::string SiteLabelsCaption;
  Extended MaxRateRatio = 20;
  std::unique_ptr<TGroupInfo> MyGroupInfo = std::make_unique<TGroupInfo>();
  int32_t MyBootReps = 0;
  bool FromAnalysisWizard = false;
  double ModelTestBicDelta = 20.0;
  bool UseSmartFiltersForModelTest = false;
  bool IsSubsampling = false;
  // 4, or 1 for an old session that stored the subset options in 2 bytes.
  int32_t SubsetOptionsSize = 4;
  // For every prepared site, its number in the full data (1-based).
  std::vector<int32_t> MySiteIndex;
  TDistCommandResultsWrapper* DistResultsWrapper = nullptr;  // not owned
  std::unique_ptr<TLittleBootstrapsSummary> LbsSummary;
  // A little-bootstrap inference's replicate trees, one list per subsample; not stored in sessions.
  std::vector<std::unique_ptr<TTreeList>> LbsReplicateTreeLists;
  std::unique_ptr<TExcelWrite> ZeziResults;
  std::unique_ptr<TStringList> NexusExport;
  // The node-times table of a dating run.
  std::unique_ptr<TStringList> MyNodeTimesLines;
  std::unique_ptr<TAnalysisSummary> AnalysisSummary;
  std::unique_ptr<TGeneDupsInfo> GeneDupsInfo;
  int32_t NoOfSeqs = 0;
  int32_t NoOfSites = 0;
  // The aligned sequences of a likelihood analysis, one per taxon (borrowed; may be null), and the full
  // set that a subsample was drawn from (borrowed; null outside subsampling).
  const TStringList* MySeqStrings = nullptr;
  const TStringList* MyOriSeqStrings = nullptr;
  // The analysis's partitions, each a list of texts; empty when the analysis is set up.
  std::unique_ptr<TPartitionTextList> MyPartitionList = std::make_unique<TPartitionTextList>();
  // One site array per taxon (distance analyses) and one coded array per taxon (parsimony).
  TSeqBlockList MySeqs;
  TParsimRows MyMappedData;
  int32_t NoOfStates = 0;
  int32_t NoOfInfoSites = 0;
  // Changes that the uninformative sites add to every parsimony tree.
  int32_t ConstContribute = 0;
  int32_t TvWeight = 0;
  int32_t InitialSiteIndex = 1;
  std::string VorelOutgroupName;
  // The chosen site-label symbols, one per entry; null when labels are not filtered by symbol.
  std::unique_ptr<TStringList> MyLabelsUsed;
  // Empty for no recoding.
  std::string RecodeScheme;
  std::string RecodeSchemeName;
  int32_t NoOfGammaCat = 0;
  // Cutoff percentage of partial deletion; -1 while partial deletion is off.
  int32_t SiteCoverage = -1;
  int32_t SearchFactor = 0;
  int32_t SearchLevel = 0;
  int32_t MaxNoOfTrees = 0;
  int32_t NoOfGps = 0;
  std::vector<int32_t> MyGpIds;
  // Which sites and unit of data the analysis takes.
  TDataSubsetOptions MySubsetOpt = 0;
  TStringList MyOtuNames;
  std::unique_ptr<TDistPack> MyDistPack;
  std::unique_ptr<TTreePack> MyTreePack;
  TOwnedPart<TMLTreeAnalyzer> MyMLAnalyzer;
  TOwnedPart<TRizIvozComputer> MyRizIvozComputer;
  int32_t MLInitialTreeOption = 0;
  // Per-site bootstrap weights shared with the distance computer, NoOfSites entries.
  std::vector<int32_t> BootFreqTable;
  // Per-site weights as the substitution models read them (index 1..sites, entry 0 unused); empty when
  // every site counts once.
  std::vector<int32_t> MySiteWeights;
  int32_t NoOfReps = 0;
  int32_t ValidReps = 0;
  int32_t NumberOfThreads = 1;
  std::string UserTreeFile;
  // The user tree the analysis reads (or the built-in species tree); empty when none.
  std::string MyUserNewickTree;
  std::unique_ptr<TStringList> MySessionStrings;
  std::unique_ptr<TStringList> LbsRunLog;
  std::string GroupsFileName;
  Extended MLSearchFilter = 0;
  TDistTreeDlgOption InitialUsrOperation = dtdoPairwiseDist;
  // Freed only when it is one of the three distance computers (its creator gives the deleter).
  TOwnedPart<TSeqDistBase> MyDistComputer;
  // Full square matrices: the kept result, the working input of a distance tree, and the second input
  // copy of bootstrap and interior-branch runs.
  TSquareDistMatrix MyDistMat, MyOriDistMat, MyAuxDistMat;
  std::unique_ptr<TTreeData> MyOriTree;
  // The user or result trees; null when none. Set through SetMyOriTreeList to keep the groups in step.
  std::unique_ptr<TTreeList> MyOriTreeList;
  std::vector<TOwnedPart<void>> MyExtraResults;
  std::unique_ptr<TPartitionList> MyBootPartitions;
  TCalibrations* MyCalibrations = nullptr;  // not owned
  // The calibrations a tree session brought back; MyCalibrations points here then.
  std::unique_ptr<TCalibrations> SessionCalibrations;
  // Time of day of the creation (fraction of a day).
  double StartTime = 0;
  bool UserTreePruned = false;
  TOwnedPart<TModelInfo> ModelInfo;
  // The texts that the data preparation makes, one per taxon (MySeqStrings then points here).
  TStringList MyPreparedSeqStrings;
  bool DataWasRemoved = false;

 protected:
  double FFixedEvolutionaryRate = 1.0;
  int32_t FMaxNumSitesPerSubSample = 0;
  double FTargetPrecisionStdDev = 2.5;
  // The copies of the taxa an Assign made (MyUsedOtuInfos points at them).
  std::vector<TOwnedPart<TOtuInfo>> FOwnedOtuInfos;
  // The list that ReplaceSeqStrings made (MySeqStrings points at it).
  std::unique_ptr<TStringList> FReplacedSeqStrings;
  // Outgroup flags read from a session before the taxa or trees are known; applied when they are.
  std::vector<bool> FPendingOutgroupFlags;
};

class TAnalysisInfo : public TAnalysisInfoFields, public IAnalysisRunRecord, public IPropertySource {
 public:
  // The layout that sessions are written in.
  static constexpr int32_t kSessionVersion = 1210;

  TAnalysisInfo();
  TAnalysisInfo(TProcessPack* pack, TDistTreeDlgOption operation);
  ~TAnalysisInfo() override;
  TAnalysisInfo(TAnalysisInfo&&) noexcept;
  TAnalysisInfo(const TAnalysisInfo&) = delete;
  TAnalysisInfo& operator=(const TAnalysisInfo&) = delete;

  // A deep copy of the source for a second result window; what is not copied keeps its new value.
  void Assign(const TAnalysisInfo& source);

  // IAnalysisRunRecord
  void RunDataCounts(int& taxa, int& sites, int& threads, int& groups) const override;
  void SetCompletedBootReps(int32_t reps) override;
  void AddRunStatistic(const std::string& name, const std::string& value) override;

  // IPropertySource: the caption vocabulary.
  std::string PropertyClassName() const override { return "TAnalysisInfo"; }
  std::vector<std::string> PropertyNames() const override;
  bool GetProperty(std::string_view name, TPropertyValue& value) const override;

  // Request and progress.
  TProcessPack* MyProcessPack() const { return FProcessPack.Get(); }
  void SetProcessPack(TProcessPack* pack);
  void ProcessPackFreedNotify(TProcessPack& sender) { FProcessPack.FreedNotify(sender); }
  void SetRuntimeProgress(TRuntimeProgress* progress);

  // Queries.
  bool IsLargeDataset() const;
  int64_t DataCellCount() const { return static_cast<int64_t>(NoOfSeqs) * NoOfSites; }
  bool UsesAdaptiveSitePercentage() const { return IsSubsampling && UseAdaptivePercentageOfSites; }
  bool UsesCodonData() const { return HasOption(MySubsetOpt, dsoUseCodon); }
  bool IsRizIvozAnalysis() const;
  bool IsAncSeqOperation() const;
  // Also sets IsSubsampling for the little-bootstrap inference operations.
  bool IsSubsamplingOperation();
  bool HasGapTreatment() const { return IsCompleteDeletion() || IsPairwiseDeletion() || IsPartialDeletion(); }
  bool AllOtusHaveSpecies() const;
  void CountOutgroupTaxa(int& ingroup, int& outgroup) const;
  std::unique_ptr<TStringList> CopyOtuNames() const { return std::make_unique<TStringList>(MyOtuNames); }
  std::string GetStringSetting(const std::string& name) const;
  // The value of a setting of MySettings; raises when there is none or it holds another kind of number.
  double GetFloatSetting(const std::string& name) const;
  int GetIntegerSetting(const std::string& name) const;
  // The chosen indices of "Taxon A", "Taxon B" and "Outgroup" (Tajima's relative-rate test).
  void GetRelativeRateTaxa(int& a, int& b, int& outgroup) const;
  // Appends the three used taxa in the order A, B, outgroup.
  void AddRelativeRateTaxa(std::vector<TOtuInfo*>& list) const;
  std::vector<bool> GetOutgroupFlags() const { return MyGroupInfo->GetOutgroupFlags(); }
  void SetGroupOutgroupMember(int index, bool flag) { MyGroupInfo->SetOutgroupMember(index, flag); }

  // The options of one operation: shows the dialog (or replays the request's settings) and derives the
  // data-subset, thread, clock and subsampling fields. True when the analysis is to run.
  bool GetAnalysisOptions(TDistTreeDlgOption operation, const TOptionsDataFacts& facts);
  // The same for the external-tool wizard: the shared dialog in its external-tool mode, where "ignore"
  // (settings kept for the tool) is the accepting close.
  bool GetAnalysisOptionsForWizard(TDistTreeDlgOption operation, const TOptionsDataFacts& facts);
  // The tumour-clone variant: the module's own dialog (again while it answers retry), then the shared
  // dialog accepted unseen for the search settings. True on OK.
  bool GetOstrivaneOptions(TDistTreeDlgOption operation, const TOptionsDataFacts& facts);

  // Picks the used taxa for the operation (only grouped ones for a group operation) with their names,
  // groups and group numbers; raises when there are too few taxa or groups.
  void SetupOtuInfos(TDistTreeDlgOption operation, const std::vector<TOtuInfo*>& usedTaxa);
  // Reads name=group lines; true when a taxon of taxonNames was put into the outgroup.
  bool LoadGroupsFile(const std::string& fileName, const TStringList& taxonNames);
  // Reads the user tree of an analysis on a given tree: tree taxa the analysis lacks are pruned, missing ones
  // or a file that is not Newick ask how to go on (automatic tree, topology editor, cancel). otuNames (may be
  // null) receives the analysis's taxon names; progress (may be null) is hidden while dialogs are up. False
  // when the analysis is to stop.
  bool LoadUserTreeFile(TDistTreeDlgOption operation, const std::string& fileName, bool treeRequired,
                        TTreeType fallbackTreeType, TStringList* otuNames, TRuntimeProgress* progress);

  // Further operations.
  // MyOriSeqStrings keeps the full set the first subsample was drawn from.
  void ReplaceSeqStrings(const TStringList& list);
  void SetOtuNamesFromTrees();
  bool ApplyOutgroupFromTree(int index);
  // Raises "TTreeList not initialized" or "OTU infos not initialized".
  void ApplyOutgroupToTrees();
  void RebuildGroupNames();
  void RebuildGroupNamesFrom(const std::vector<TOtuInfo*>& otus);
  std::string GetFocalSequence() const;
  bool UseBuiltInSpeciesTree();

  // Setters that do more than store.
  void SetMyUsedOtuInfos(std::unique_ptr<std::vector<TOtuInfo*>> otus);
  // Takes the list; gives it and the taxa to the group info and copies the taxa's species names into it.
  void SetMyOriTreeList(std::unique_ptr<TTreeList> list);
  void SetMyGpNames(const TStringList& names) { MyGroupInfo->SetGroupNames(names); }
  const TStringList& MyGpNames() const { return MyGroupInfo->GetGroupNames(); }
  // The group info after it has the current taxa and trees.
  TGroupInfo& GroupInfo() const;
  double FixedEvolutionaryRate() const { return FFixedEvolutionaryRate; }
  void SetFixedEvolutionaryRate(double rate);
  int64_t MaxNumSitesPerSubSample() const { return FMaxNumSitesPerSubSample; }
  void SetMaxNumSitesPerSubSample(int64_t value) { FMaxNumSitesPerSubSample = static_cast<int32_t>(value); }
  double TargetPrecisionStdDev() const { return FTargetPrecisionStdDev; }
  // Accepts 1 and 2.5 only.
  void SetTargetPrecisionStdDev(double value);
  // Raises "not implemented".
  void SetMaxPercentSnvDiffForIdentSeqs(double value);
  TGeneDupsInfo& GeneDups();  // created on first use
  void SetIsGeneDupsTree(bool value);

  // Computed properties.
  int NumBestFitModels() const;
  std::string OperatingSystem() const { return "Linux"; }
  std::string UserTreeFileNameOnly() const;
  int NumCalibrations() const;
  // The maximum relative rate ratio that dating runs use. The user's answer to the ratio box is kept in
  // every mode; a ratio at or below 0 falls back to 20, except that developer mode hands RizIvoz even that.
  Extended RizIvozRateRatio() const;
  Extended DeduRodaRateRatio() const { return MaxRateRatio > 0 ? MaxRateRatio : 20.0; }
  bool OutgroupDefined() const;
  bool IngroupDefined() const;
  bool IsGeneDupsTree() const { return GeneDupsInfo != nullptr; }
  int32_t GeneDupsRootIndex() const { return GeneDupsInfo ? GeneDupsInfo->RootIndex : -1; }
  bool GeneDupsFound() const { return GeneDupsInfo && GeneDupsInfo->GeneDupsFound(); }
  int NoOfTaxa() const;
  TStringList AnalysisPrefsChosen() const;
  bool CanDisplayConsensusTree() const;
  std::string PercentSitesPerSubSampleStr() const;
  bool AllLittleBootstrapParamsAreAdaptive() const {
    return UseAdaptiveRepsPerSample && UseAdaptiveNumSamples && UseAdaptivePercentageOfSites;
  }
  bool AllLittleBootstrapParamsAreFixed() const { return false; }
  bool IsPairwiseStyleAnalysis() const;
  bool IsCompleteDeletion() const { return HasOption(MySubsetOpt, dsoCompleteDeletion); }
  bool IsPairwiseDeletion() const { return HasOption(MySubsetOpt, dsoPairwiseDeletion); }
  bool IsPartialDeletion() const { return HasOption(MySubsetOpt, dsoPartialDeletion); }
  // The cutoff while partial deletion is on, else -1.
  int32_t GetSiteCoverage() const { return IsPartialDeletion() ? SiteCoverage : -1; }
  int32_t SiteCoverageReverse() const { return 100 - GetSiteCoverage(); }
  // The data-subset sentences of the installed builder (SetDataSubsetCaptionBuilder); empty without one.
  std::string DataSubsetSummary() const;
  bool IsCoding() const;
  bool HasDistPack() const { return MyDistPack != nullptr; }
  bool HasCalibrations() const { return NumCalibrations() > 0; }
  // Raises "AnalysisInfo is missing packs" when nothing tells.
  bool isAminoAcid() const;
  bool IsDorirOzodu() const { return InitialUsrOperation == dtdoMLDorirOzodu; }
  // Sites before any subset: the first of MyOriSeqStrings, else of MySeqStrings, else 0.
  int32_t OrigNumSites() const;
  bool IsRidt() const;
  bool UsesCalibrationDensities() const;
  // The calibrations read the taxon count and trees of this analysis.
  void BindCalibrations(TCalibrations& list) const;
  TRizIvozVarianceMethod RizIvozVarianceMethod() const { return rvmNone; }
  // Raises "failed to retrieve MaxPercentSnvDiffForIdentSeqs value" for a text that is not a number.
  double MaxPercentSnvDiffForIdentSeqs() const;

  // Captions.
  std::string CodonPositions() const;
  std::string MLRatesCaption() const;
  std::string DistComputationTypeTitleCaption() const;
  std::string DistComputationTypeShortCaption() const;
  std::string DistUnitCaption() const;
  std::string DistGammaParaCaption() const;
  std::string DistHeteroPatternCaption() const;
  std::string DisparityInfoCaption() const;
  std::string DistModelName() const;

  // The tree-session section. Writing always uses the layout of 1210 (items 1 to 7 only from 602). Reading
  // checks every count against the bytes left and raises EKestError on damaged data; the caller then
  // discards the info. Sessions of other programs' making cannot put a large allocation here.
  void WriteToSession(std::ostream& out, int32_t version) const;
  bool ReadFromSession(std::istream& in, int32_t version);

 private:
  void ApplyPendingOutgroupFlags();
  void SetLikelihoodOptions(TDistTreeDlgOption operation, IAnalysisOptionsSource& dlg, bool coding);
  // The dialog's inputs for the operation and the data.
  void PrepareOptionsLayout(IAnalysisOptionsSource& dlg, TDistTreeDlgOption operation, TProcessPack* request,
                            const TOptionsDataFacts& facts, bool prototype);
  void RecordOptionsSummary(TDistTreeDlgOption operation, const TStringList& summary);
  void TakeSiteLabelChoice(const IAnalysisOptionsSource& dlg, const TOptionsDataFacts& facts);
  // The data-subset bits of the distance and parsimony operations; nothing for any other operation.
  void SetDistanceOrParsimonyOptions(TDistTreeDlgOption operation, const IAnalysisOptionsSource& dlg,
                                     const TOptionsDataFacts& facts);

  TProcessPackLink FProcessPack;
};

// The analysis of a placement of a target sequence on a tree: the target's pairwise alignments and
// distances, and the target added to the distances as the last taxon.
class TPhyloQAnalysisInfo : public TAnalysisInfo {
 public:
  TPhyloQAnalysisInfo();
  ~TPhyloQAnalysisInfo() override;

  std::string PropertyClassName() const override { return "TPhyloQAnalysisInfo"; }
  std::vector<std::string> PropertyNames() const override;
  bool GetProperty(std::string_view name, TPropertyValue& value) const override;

  // A line holding ">" names the target (without its first character); any other line is its sequence.
  void LoadTarget(const std::string& fileName);
  void ComputeTargetDistances();
  // MyOriDistMat grows by the target as its last taxon, and PhyloQTargetName joins MyOtuNames last.
  void AddTargetToDistances();

  TOwnedPart<TSequenceList> PairWiseAlignments;
  std::vector<double> TargetDistances;
};

// The data-subset sentences live with the caption builders of a higher folder, which install them here.
using TDataSubsetCaptionBuilder = std::string (*)(const TAnalysisInfo& info);
// Returns the previous builder; nullptr removes it.
TDataSubsetCaptionBuilder SetDataSubsetCaptionBuilder(TDataSubsetCaptionBuilder builder);

}  // namespace kest
