/*
 * Keeps the inputs, options and results of one analysis together and answers questions about them.
 * Sequences, taxa, trees and distances are set or assigned first; the queries then derive their
 * answers from whichever of these are present. The group information holds plain pointers to the
 * taxon and tree lists, so the setters rebind it whenever a list is replaced. Sequence texts are
 * reached through a pointer that may lead to a list owned here or elsewhere, which is why moving,
 * assigning and subsampling handle it with care. The work on taxa and analyzers goes through
 * AnalysisInfoParts.
 */
#include "analysis/AnalysisInfo.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "analysis/AnalysisInfoParts.h"
#include "analysis/OptionCaptions.h"
#include "analysis/ProcessPack.h"
#include "analysis/VorelRun.h"
#include "core/AppFlags.h"
#include "core/BinaryStream.h"
#include "core/DateTime.h"
#include "core/DistTreeDlgOption.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "shell/ActiveDataShell.h"
#include "shell/MainFormFacts.h"
#include "tree/Calibrations.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

// Read by SetProcessPack when a pack with an owner is attached; infos that already have their
// callback are not touched when this changes.
TOwnerReceiverSource gOwnerReceiverSource;

// Newick text in which every leaf lies at the same depth: Human 6.39 + 2.32 equals Gorilla's 8.71,
// and adding 7.53 gives Orangutan's 16.24. Changing one length alone breaks these sums.
const char* const kBuiltInSpeciesTree =
    "(((((((((((((((((Human:6.39,Chimp:6.39):2.32,Gorilla:8.71):7.53,Orangutan:16.24):13.36,(Rhesus:13.2,"
    "Baboon:13.2):16.4):14.6,Marmoset:44.2):26.9,Tarsier:71.1):6.4,(Mouse_Lemur:69.22,Bushbaby:69.22):8.28)"
    "Primates:11.6,Tree_Shrew:89.1):1.9,(((((Mouse:36.95,Rat:36.95):41.95,Kangaroo_Rat:78.9):3.9,Guinea_Pig:"
    "82.8):2.34,Squirrel:85.14):1.26,(Rabbit:39.6,Pika:39.6):46.8):4.6):6.4,(((Alpaca:67.3,(Dolphin:59.1,Cow:"
    "59.1):8.2):17.3,((Horse:82.5,(Cat:52.9,Dog:52.9):29.6):1.7,(Microbat:62.0,Megabat:62.0):22.2):0.4):2.6,"
    "(Hedgehog:66.2,Shrew:66.2):21.0):10.2):7.3,(((Elephant:61.1,Rock_Hyrax:61.1):16.7,Tenrec:77.8):25.5,"
    "(Armadillo:70.5,Sloth:70.5):32.8):1.4):71.4,(Opossum:70.6,Wallaby:70.6):105.5):44.1,Platypus:220.2)"
    "Mammals:104.3,((Chicken:97.3,Zebra_Finch:97.3):177.6,Lizard:274.9):49.6):36.5,X_tropicalis:361):94,"
    "(((Tetraodon:44.1,Fugu:44.1):79.8,(Stickleback:62,Medaka:62):61.9):183.1,Zebrafish:307.0):148):153,"
    "Lamprey:608);";

}  // namespace

void SetOwnerReceiverSource(TOwnerReceiverSource source) {
  gOwnerReceiverSource = std::move(source);
}

// ---- TSquareDistMatrix

void TSquareDistMatrix::Reset(int n) {
  // The old rows go before the new ones are allocated, and the size is set last, so a failed
  // allocation leaves an empty matrix and not a size without rows. Zero or a negative n also means
  // empty.
  FRows.reset();
  FSize = 0;
  if (n <= 0) return;
  FRows = std::make_unique<TDistMatrixGuard>(n, true);
  FSize = n;
}

void TSquareDistMatrix::CopyFrom(const TSquareDistMatrix& source) {
  // The source must be another matrix, because Reset drops the present rows before the copying
  // starts.
  Reset(source.FSize);
  if (FSize > 0) CopySquareMatrix(source.Get(), Get(), FSize);
}

// ---- TProcessPackLink

TProcessPackLink::~TProcessPackLink() {
  // The link owns its pack: one still attached here is deleted when the local owner goes out of
  // scope.
  if (!FPack) return;
  // A request still attached belongs to the info; it must not call back into the half-destroyed info.
  std::unique_ptr<TProcessPack> owned(FPack);
  owned->OnFreed = nullptr;
}

// The pack's callback captures the address of its link, so moving the pointer alone would leave it
// calling the old object. The pack is detached from the other link and attached afresh to this
// one.
TProcessPackLink::TProcessPackLink(TProcessPackLink&& other) noexcept {
  TProcessPack* pack = other.FPack;
  other.Detach();
  if (pack) Set(pack);
}

// Gives the pack up without deleting it; from here on its lifetime is the business of whoever
// holds it.
void TProcessPackLink::Detach() {
  if (FPack) FPack->OnFreed = nullptr;
  FPack = nullptr;
}

// A pack held before is let go, not deleted. Setting the same pack again is harmless, since the
// callback is cleared and then installed once more.
void TProcessPackLink::Set(TProcessPack* pack) {
  Detach();
  FPack = pack;
  if (FPack) FPack->OnFreed = [this](TProcessPack& sender) { FreedNotify(sender); };
}

// Somebody else is deleting the pack, so the pointer is forgotten; otherwise the link's destructor
// would delete it a second time.
void TProcessPackLink::FreedNotify(TProcessPack& sender) {
  if (&sender != FPack) throw EKestError("Unexpected sender in ProcessPackFreedNotify");
  FPack = nullptr;
}

// ---- TAnalysisInfo: life cycle

TAnalysisInfo::TAnalysisInfo() {
  DataFilename = ActiveDataShell().GetActiveDataFileName();
  AnalysisSummary = std::make_unique<TAnalysisSummary>();
  OptionsDialog = SharedAnalysisOptions();
  // Only the fraction of the day is kept, so 18:00 is stored as 0.75 and the date is dropped.
  StartTime = Frac(Now());
}

// The common defaults are set by the delegated constructor first; SetProcessPack can then add the
// owner's callback.
TAnalysisInfo::TAnalysisInfo(TProcessPack* pack, TDistTreeDlgOption operation) : TAnalysisInfo() {
  SetProcessPack(pack);
  InitialUsrOperation = operation;
}

TAnalysisInfo::~TAnalysisInfo() {
  EndVorelRun(this);
}

// Lists on the heap keep their address when their owner moves, but MyPreparedSeqStrings is a
// member and does not. A text pointer that led to the other info's member must therefore be aimed
// at this one's.
TAnalysisInfo::TAnalysisInfo(TAnalysisInfo&& other) noexcept
    : TAnalysisInfoFields(std::move(other)), FProcessPack(std::move(other.FProcessPack)) {
  // Only the address of the moved-from member is compared.
  if (MySeqStrings == &other.MyPreparedSeqStrings)  // NOLINT(bugprone-use-after-move)
    MySeqStrings = &MyPreparedSeqStrings;
  // The run is tied to the info's address, so it is handed over here, before the other info's
  // destructor calls EndVorelRun with the old address.
  MoveVorelRun(&other, this);
}

void TAnalysisInfo::SetProcessPack(TProcessPack* pack) {
  FProcessPack.Set(pack);
  // Without a pack, an owner or an installed source, the callback set earlier stays as it is.
  if (pack && pack->Owner && gOwnerReceiverSource) OwnerCallback = gOwnerReceiverSource(*pack->Owner);
}

void TAnalysisInfo::SetRuntimeProgress(TRuntimeProgress* progress) {
  ARP = progress;
}

// Makes a copy that mostly stands on its own: texts, taxa, trees and matrices are duplicated,
// while the calibrations are shared. The order matters, since later steps use NoOfSeqs, NoOfSites,
// MySeqStrings and MyUsedOtuInfos as already assigned.
void TAnalysisInfo::Assign(const TAnalysisInfo& source) {
  if (this == &source) return;
  CodonsTreatedAsMissingData = source.CodonsTreatedAsMissingData;
  UseFixedEvolutionaryRate = source.UseFixedEvolutionaryRate;
  FFixedEvolutionaryRate = source.FFixedEvolutionaryRate;
  DataFilename = source.DataFilename;
  LogLikelihoodWithClock = source.LogLikelihoodWithClock;
  LogLikelihoodWithoutClock = source.LogLikelihoodWithoutClock;
  MolecularClockTest = source.MolecularClockTest;
  InvarWithClock = source.InvarWithClock;
  GammaWithClock = source.GammaWithClock;
  InvarWithoutClock = source.InvarWithoutClock;
  GammaWithoutClock = source.GammaWithoutClock;
  FullModelName = source.FullModelName;
  CodonPositionsUsed = source.CodonPositionsUsed;
  ClockType = source.ClockType;
  ClockLevel = source.ClockLevel;
  MergeRates = source.MergeRates;
  DegreesOfFreedom = source.DegreesOfFreedom;
  IsVorelAnalysis = source.IsVorelAnalysis;
  // When the source has no such list, the one here is kept; the same holds for the other members
  // copied under a plain test without a reset before it.
  if (source.MySettingValues) MySettingValues = std::make_unique<TStringList>(*source.MySettingValues);
  PhyloQTargetSequence = source.PhyloQTargetSequence;
  PhyloQTargetName = source.PhyloQTargetName;
  SiteLabelsCaption = source.SiteLabelsCaption;
  if (source.GeneDupsInfo) GeneDupsInfo = std::make_unique<TGeneDupsInfo>(*source.GeneDupsInfo);
  NoOfSeqs = source.NoOfSeqs;
  NoOfSites = source.NoOfSites;
  // The copy keeps its own texts, so that it outlives the source.
  if (source.MySeqStrings) {
    // This comes before the analyzer is copied, because CopyAnalyzer is handed this list and not
    // the source's.
    FReplacedSeqStrings = std::make_unique<TStringList>(*source.MySeqStrings);
    MySeqStrings = FReplacedSeqStrings.get();
  }
  MyPartitionList = CopyPartitionTextList(*source.MyPartitionList);
  MySeqs.clear();
  // Amino-acid data in parsimony bit codes keep their rows in Words, other data in Bytes; only the
  // array in use is copied.
  const bool words =
      HasOption(source.MySubsetOpt, dsoUseAmino) && HasOption(source.MySubsetOpt, dsoParsimBitCodes);
  // Each row gets one cell more than there are sites. With 100 sites that is 101 cells: a source
  // row of 80 is padded with 21 zeros, and a longer one is cut. A negative site count still gives
  // one cell.
  const auto cells = static_cast<size_t>(std::max(0, NoOfSites) + 1);
  MyMappedData.clear();
  for (const TParsimRow& row : source.MyMappedData) {
    TParsimRow copy;
    if (words) {
      copy.Words.assign(cells, 0);
      std::copy_n(row.Words.begin(), std::min(cells, row.Words.size()), copy.Words.begin());
    } else {
      copy.Bytes.assign(cells, 0);
      std::copy_n(row.Bytes.begin(), std::min(cells, row.Bytes.size()), copy.Bytes.begin());
    }
    MyMappedData.push_back(std::move(copy));
  }
  NoOfStates = source.NoOfStates;
  NoOfInfoSites = source.NoOfInfoSites;
  ConstContribute = source.ConstContribute;
  TvWeight = source.TvWeight;
  InitialSiteIndex = source.InitialSiteIndex;
  if (source.MyLabelsUsed) MyLabelsUsed = std::make_unique<TStringList>(*source.MyLabelsUsed);
  RecodeScheme = source.RecodeScheme;
  RecodeSchemeName = source.RecodeSchemeName;
  NoOfGammaCat = source.NoOfGammaCat;
  SiteCoverage = source.SiteCoverage;
  SearchFactor = source.SearchFactor;
  SearchLevel = source.SearchLevel;
  MaxNoOfTrees = source.MaxNoOfTrees;
  NoOfGps = source.NoOfGps;
  MyGpIds = source.MyGpIds;
  // Adds the source's low 19 bits to the options already set here and clears none. A source value
  // of 0x80003 contributes 0x3, as bit 19 and those above are masked off.
  MySubsetOpt |= source.MySubsetOpt & 0x7FFFFu;
  FOwnedOtuInfos.clear();
  if (source.MyUsedOtuInfos) {
    // The new list holds plain pointers, while FOwnedOtuInfos owns the copies behind them. Null
    // entries are kept so that each taxon stays at its index, which sequences and tree leaves
    // share.
    auto otus = std::make_unique<std::vector<TOtuInfo*>>();
    for (const TOtuInfo* otu : *source.MyUsedOtuInfos) {
      if (!otu) {
        otus->push_back(nullptr);
        continue;
      }
      FOwnedOtuInfos.push_back(AnalysisInfoParts().CopyOtu(*otu));
      otus->push_back(FOwnedOtuInfos.back().get());
    }
    MyUsedOtuInfos = std::move(otus);
  } else {
    MyUsedOtuInfos.reset();
  }
  MyOtuNames = source.MyOtuNames;
  MyGroupInfo->Assign(*source.MyGroupInfo);
  if (source.MyDistPack) {
    MyDistPack = std::make_unique<TDistPack>();
    MyDistPack->Assign(*source.MyDistPack);
  }
  if (source.MyTreePack) {
    MyTreePack = std::make_unique<TTreePack>();
    MyTreePack->Assign(*source.MyTreePack);
  }
  MyMLAnalyzer.reset();
  // The analyzer and the computer below are reset first, so a source without one leaves none here.
  if (source.MyMLAnalyzer)
    MyMLAnalyzer = AnalysisInfoParts().CopyAnalyzer(*source.MyMLAnalyzer, MySeqStrings);
  MyRizIvozComputer.reset();
  if (source.MyRizIvozComputer)
    MyRizIvozComputer = AnalysisInfoParts().CopyRizIvozComputer(*source.MyRizIvozComputer);
  NumberOfThreads = source.NumberOfThreads;
  MLInitialTreeOption = source.MLInitialTreeOption;
  BootFreqTable = source.BootFreqTable;
  MyBootReps = source.MyBootReps;
  NoOfReps = source.NoOfReps;
  ValidReps = source.ValidReps;
  UserTreeFile = source.UserTreeFile;
  MyUserNewickTree = source.MyUserNewickTree;
  if (source.MySessionStrings) MySessionStrings = std::make_unique<TStringList>(*source.MySessionStrings);
  GroupsFileName = source.GroupsFileName;
  MLSearchFilter = source.MLSearchFilter;
  InitialUsrOperation = source.InitialUsrOperation;
  // Working state of a run is not copied: the copy starts without a distance computer and without
  // a progress display.
  MyDistComputer.reset();
  SetRuntimeProgress(nullptr);
  MyDistMat.CopyFrom(source.MyDistMat);
  MyOriDistMat.CopyFrom(source.MyOriDistMat);
  MyAuxDistMat.CopyFrom(source.MyAuxDistMat);
  MyOriTree.reset();
  if (source.MyOriTree) MyOriTree = source.MyOriTree->Clone();
  std::unique_ptr<TTreeList> trees;
  if (source.MyOriTreeList) {
    trees = std::make_unique<TTreeList>();
    trees->Assign(*source.MyOriTreeList);
  }
  // Called even with null, because the setter also binds the group information to the taxon list
  // replaced above.
  SetMyOriTreeList(std::move(trees));
  MyBootPartitions.reset();
  // Partitions are copied for three or more sequences only. The new list is built with the
  // source's limits and flags before Assign fills it.
  if (source.MyBootPartitions && NoOfSeqs >= 3) {
    const TPartitionList& p = *source.MyBootPartitions;
    MyBootPartitions = std::make_unique<TPartitionList>(NoOfSeqs, p.MaxNoOfTrees(), p.isRooted, p.KeepBLens);
    MyBootPartitions->Assign(p);
  }
  // The calibrations belong to whoever made them; the copy reads the same list.
  if (source.MyCalibrations && source.MyCalibrations->Count() > 0) MyCalibrations = source.MyCalibrations;
  // The taxa listed here are now the copies made above.
  OwnsOtuInfos = true;
}

// ---- IAnalysisRunRecord

void TAnalysisInfo::RunDataCounts(int& taxa, int& sites, int& threads, int& groups) const {
  // Zero and negative counts are reported as -1, so 12 taxa give 12 while an unset site count of 0
  // gives -1.
  auto positive = [](int64_t n) { return n > 0 ? static_cast<int>(n) : -1; };
  taxa = MyUsedOtuInfos ? positive(static_cast<int64_t>(MyUsedOtuInfos->size())) : -1;
  sites = positive(NoOfSites);
  threads = positive(NumberOfThreads);
  groups = positive(NoOfGps);
}

void TAnalysisInfo::SetCompletedBootReps(int32_t reps) {
  if (MyTreePack) MyTreePack->BootReps = reps;
}

void TAnalysisInfo::AddRunStatistic(const std::string& name, const std::string& value) {
  if (AnalysisSummary) AnalysisSummary->AddCalculatedValue(name, value);
}

// ---- Queries

bool TAnalysisInfo::IsLargeDataset() const {
  // The limit itself is not large: 50000 nucleotide cells give false and 50001 give true. The kind
  // of data comes from isAminoAcid, which throws when the info has nothing to tell it by.
  return DataCellCount() > (isAminoAcid() ? 10000 : 50000);
}

bool TAnalysisInfo::IsRizIvozAnalysis() const {
  switch (InitialUsrOperation) {
    case dtdoRizIvozML:
    case dtdoDeduRodaML:
    case dtdoRidtML:
    case dtdoLbsTiming:
    case dtdoRizIvozBLens:
    case dtdoRizIvozLS:
    case dtdoDeduRodaBlens:
    case dtdoRidtLS:
    case dtdoRidtBlens:
      return true;
    default:
      break;
  }
  // An operation outside the list above can still qualify through its pack, which may name one of
  // these processes beside others.
  const TProcessPack* pack = MyProcessPack();
  if (!pack) return false;
  for (TProcessType t : {ppRizIvozML, ppRizIvozBLens, ppRizIvozLS, ppRidtMl, ppRidtBlens, ppRidtLs,
                         ppLbsTiming, ppDeduRodaML, ppDeduRodaBlens})
    if (pack->ContainsProcessType(t)) return true;
  return false;
}

bool TAnalysisInfo::IsAncSeqOperation() const {
  return InitialUsrOperation == dtdoMPInferAncSeq || InitialUsrOperation == dtdoMLInferAncSeq ||
         InitialUsrOperation == dtdoMPInferAncSeqVorel || InitialUsrOperation == dtdoMLInferAncSeqVorel;
}

bool TAnalysisInfo::IsSubsamplingOperation() {
  const TDistTreeDlgOption op = InitialUsrOperation;
  // More than a query: for the four operations below it also sets IsSubsampling, which
  // CanDisplayConsensusTree reads. The flag is not cleared for other operations.
  if (!InRun(op, kSubsamplingOps)) return false;
  if (op == dtdoLbsInference || op == dtdoLbsAnalyzeTree || op == dtdoLbsGamma || op == dtdoLbsTsTvBias)
    IsSubsampling = true;
  return true;
}

// True means that no listed taxon lacks a species, so it also holds without a taxon list. A
// species of blanks counts as missing.
bool TAnalysisInfo::AllOtusHaveSpecies() const {
  if (!MyUsedOtuInfos) return true;
  for (const TOtuInfo* otu : *MyUsedOtuInfos)
    if (otu && Trim(AnalysisInfoParts().OtuSpecies(*otu)).empty()) return false;
  return true;
}

// Null entries count on neither side, so the two sums can be less than the length of the list.
void TAnalysisInfo::CountOutgroupTaxa(int& ingroup, int& outgroup) const {
  ingroup = outgroup = 0;
  if (!MyUsedOtuInfos) return;
  for (const TOtuInfo* otu : *MyUsedOtuInfos)
    if (otu) ++(AnalysisInfoParts().OtuIsOutgroup(*otu) ? outgroup : ingroup);
}

std::string TAnalysisInfo::GetStringSetting(const std::string& name) const {
  return OptionsDialog ? OptionsDialog->GetRowText(name) : std::string();
}

namespace {

// Returns the first match, or null; RequireSetting turns the null into an error for callers that
// cannot go on without the setting.
const TAnalysisSetting* FindSetting(const TNamedSettings& settings, const std::string& name) {
  for (const auto& [key, setting] : settings)
    if (key == name) return setting.get();
  return nullptr;
}

const TAnalysisSetting& RequireSetting(const TNamedSettings& settings, const std::string& name) {
  const TAnalysisSetting* s = FindSetting(settings, name);
  if (!s) throw EKestError(Format("The setting named \"%s\" was not found in TAnalysisInfo", name));
  return *s;
}

}  // namespace

double TAnalysisInfo::GetFloatSetting(const std::string& name) const {
  // Casting the pointer gives null for a setting of another type, so an integer setting is refused
  // with a message and not converted.
  const auto* s = dynamic_cast<const TFloatAnalysisSetting*>(&RequireSetting(MySettings, name));
  if (!s)
    throw EKestError(
        Format("Expected a floating point value but \"%s\" is not a floating point value", name));
  return s->FValue;
}

int TAnalysisInfo::GetIntegerSetting(const std::string& name) const {
  const auto* s = dynamic_cast<const TIntegerAnalysisSetting*>(&RequireSetting(MySettings, name));
  if (!s) throw EKestError(Format("Expected a integer value but \"%s\" is not an integer value", name));
  return s->FValue;
}

void TAnalysisInfo::GetRelativeRateTaxa(int& a, int& b, int& outgroup) const {
  // A setting that is absent and one that is not a pick list both end in the same "missing" error.
  const auto index = [this](const char* name) {
    const auto* s = dynamic_cast<const TPickListAnalysisSetting*>(FindSetting(MySettings, name));
    if (!s) throw EKestError(std::string("missing ") + name);
    return s->FItemIndex;
  };
  a = index(TaxonACaption);
  b = index(TaxonBCaption);
  outgroup = index(OutgroupCaption);
  // The results are already assigned when this check throws, so callers must not use them after an
  // error.
  if (a == b || a == outgroup || b == outgroup)
    throw EKestError(
        "The three selected taxa (A, B, and Outgroup) are not unique. Please ensure they are unique.");
}

void TAnalysisInfo::AddRelativeRateTaxa(std::vector<TOtuInfo*>& list) const {
  int a = -1, b = -1, outgroup = -1;
  GetRelativeRateTaxa(a, b, outgroup);
  // The order is A, B, outgroup. Entries are appended one at a time, so if the outgroup's index is
  // out of range the list already holds A and B when the error is thrown.
  for (int k : {a, b, outgroup}) {
    if (!MyUsedOtuInfos || k < 0 || k >= static_cast<int>(MyUsedOtuInfos->size()))
      throw EKestError("OTU infos not initialized");
    list.push_back((*MyUsedOtuInfos)[static_cast<std::size_t>(k)]);
  }
}

// ---- Further operations

void TAnalysisInfo::ReplaceSeqStrings(const TStringList& list) {
  // Only the first replacement records the full set. Later ones leave it alone, or one subsample
  // would be taken for the original.
  if (!MyOriSeqStrings) {
    MyOriSeqStrings = MySeqStrings;
    // The full set must outlive the subsamples that replace it.
    if (MySeqStrings == FReplacedSeqStrings.get() && FReplacedSeqStrings) {
      // After Assign the full set lives in FReplacedSeqStrings, which the assignment below frees,
      // so its texts are first copied into the member.
      MyPreparedSeqStrings = *FReplacedSeqStrings;
      MyOriSeqStrings = &MyPreparedSeqStrings;
    }
  }
  // The new list is built before the old one is released, so the argument may even be the list now
  // in use.
  FReplacedSeqStrings = std::make_unique<TStringList>(list);
  MySeqStrings = FReplacedSeqStrings.get();
}

void TAnalysisInfo::SetOtuNamesFromTrees() {
  MyOtuNames.Clear();
  if (!MyOriTreeList) return;
  for (int i = 0; i < MyOriTreeList->OTUNames.Count(); ++i) MyOtuNames.Add(Trim(MyOriTreeList->OTUNames[i]));
}

// False means only that there is no tree at this index. Without taxa there is nothing to mark and
// the answer is still true.
bool TAnalysisInfo::ApplyOutgroupFromTree(int index) {
  if (!MyOriTreeList || index < 0 || MyOriTreeList->Count() <= index) return false;
  TOutgroupNameValuePairArray pairs;
  MyOriTreeList->GetOutgroupNameValuePairs(index, pairs);
  if (!MyUsedOtuInfos) return true;
  const IAnalysisInfoParts& parts = AnalysisInfoParts();
  for (TOtuInfo* otu : *MyUsedOtuInfos) {
    if (!otu) continue;
    const std::string name = parts.OtuName(*otu);
    // Names must match exactly and the first match decides; a taxon that the tree does not name
    // keeps its present flag.
    for (const TOutgroupNameValuePair& p : pairs)
      if (p.TaxonName == name) {
        parts.SetOtuIsOutgroup(*otu, p.IsOutgroupMember);
        break;
      }
  }
  return true;
}

void TAnalysisInfo::ApplyOutgroupToTrees() {
  if (!MyOriTreeList || MyOriTreeList->Count() == 0) throw EKestError("TTreeList not initialized");
  if (!MyUsedOtuInfos || MyUsedOtuInfos->empty()) throw EKestError("OTU infos not initialized");
  const IAnalysisInfoParts& parts = AnalysisInfoParts();
  for (int t = 0; t < MyOriTreeList->Count(); ++t) {
    TTreeData& tree = (*MyOriTreeList)[t];
    // Taxon i is taken to be leaf i of each tree. For a tree of 12 leaves and 10 taxa, the first
    // 10 leaves are set and the other two keep their flags.
    const int n = std::min<int>(tree.NoOfOTUs(), static_cast<int>(MyUsedOtuInfos->size()));
    for (int i = 0; i < n; ++i)
      if (const TOtuInfo* otu = (*MyUsedOtuInfos)[static_cast<size_t>(i)])
        tree.SetIsOutgroupMember(i, parts.OtuIsOutgroup(*otu));
  }
}

void TAnalysisInfo::RebuildGroupNames() {
  // A static empty list lets the reference below bind without copying the taxa.
  static const std::vector<TOtuInfo*> kNone;
  RebuildGroupNamesFrom(MyUsedOtuInfos ? *MyUsedOtuInfos : kNone);
}

void TAnalysisInfo::RebuildGroupNamesFrom(const std::vector<TOtuInfo*>& otus) {
  TGroupInfo& groups = *MyGroupInfo;
  groups.GroupNames.Clear();
  // All outgroup marks are cleared first, so leaves with no taxon in the list end up outside the
  // outgroup.
  if (TTreeList* trees = groups.GetTreeList()) trees->ClearOutgroup();
  const IAnalysisInfoParts& parts = AnalysisInfoParts();
  for (size_t i = 0; i < otus.size(); ++i) {
    const TOtuInfo* otu = otus[i];
    if (!otu) continue;
    const std::string group = parts.OtuGroupName(*otu);
    // A taxon Human in the group Primates gives the line "Human=Primates". One without a group
    // adds no line, but its outgroup flag is still passed on below.
    if (!group.empty()) groups.GroupNames.Add(Format("%s=%s", parts.OtuName(*otu), group));
    if (TTreeList* trees = groups.GetTreeList(); trees && static_cast<int>(i) < trees->NoOfOTUs())
      trees->SetOutgroupMember(static_cast<int>(i), parts.OtuIsOutgroup(*otu));
  }
}

std::string TAnalysisInfo::GetFocalSequence() const {
  // The position of the name is used as the index of the sequence, so MyOtuNames and MySeqStrings
  // must be in the same order.
  const int index = MyOtuNames.IndexOf(FocalSequenceName);
  if (index < 0 || FocalSequenceName.empty())
    throw EKestError("Application Error: focal sequence for EP calculation is not defined");
  if (!MySeqStrings || index >= MySeqStrings->Count())
    throw EKestError(
        "Application Error: missing focal sequence - probably an invalid call to EP calculation utils");
  return (*MySeqStrings)[index];
}

bool TAnalysisInfo::UseBuiltInSpeciesTree() {
  // Replaces any user tree held before; callers always get true.
  MyUserNewickTree = kBuiltInSpeciesTree;
  return true;
}

// ---- Setters

void TAnalysisInfo::SetMyUsedOtuInfos(std::unique_ptr<std::vector<TOtuInfo*>> otus) {
  MyUsedOtuInfos = std::move(otus);
  // The group information still points to the list just freed, so it is rebound before the waiting
  // flags are applied through it.
  MyGroupInfo->SetOtuInfos(MyUsedOtuInfos.get());
  ApplyPendingOutgroupFlags();
}

void TAnalysisInfo::SetMyOriTreeList(std::unique_ptr<TTreeList> list) {
  MyOriTreeList = std::move(list);
  MyGroupInfo->SetTreeList(MyOriTreeList.get());
  MyGroupInfo->SetOtuInfos(MyUsedOtuInfos.get());
  // Species names reach the trees only here, so the taxa must be set before the trees for this to
  // happen. Transposed data are left out.
  if (MyOriTreeList && MyOriTreeList->Count() > 0 && MyUsedOtuInfos && !MyUsedOtuInfos->empty() &&
      !TransposeData) {
    const IAnalysisInfoParts& parts = AnalysisInfoParts();
    for (const TOtuInfo* otu : *MyUsedOtuInfos)
      if (otu) MyOriTreeList->SetSpeciesName(parts.OtuSpecies(*otu), parts.OtuName(*otu));
  }
  ApplyPendingOutgroupFlags();
}

void TAnalysisInfo::ApplyPendingOutgroupFlags() {
  // Flags that arrive before the taxa wait here; both setters call this again, and the first call
  // that finds members uses the flags up.
  if (FPendingOutgroupFlags.empty() || MyGroupInfo->Count() == 0) return;
  const std::vector<bool> flags = std::move(FPendingOutgroupFlags);
  FPendingOutgroupFlags.clear();
  // With 8 flags and 5 members, the first 5 are applied and the rest are dropped.
  const int n = std::min<int>(static_cast<int>(flags.size()), MyGroupInfo->Count());
  for (int i = 0; i < n; ++i) MyGroupInfo->SetOutgroupMember(i, flags[static_cast<size_t>(i)]);
}

// Both pointers are refreshed on each call, since a list may have been replaced without its
// setter, as Assign does with the taxa.
TGroupInfo& TAnalysisInfo::GroupInfo() const {
  MyGroupInfo->SetOtuInfos(MyUsedOtuInfos.get());
  MyGroupInfo->SetTreeList(MyOriTreeList.get());
  return *MyGroupInfo;
}

void TAnalysisInfo::SetFixedEvolutionaryRate(double rate) {
  // Giving a rate also switches its use on.
  FFixedEvolutionaryRate = rate;
  UseFixedEvolutionaryRate = true;
}

void TAnalysisInfo::SetTargetPrecisionStdDev(double value) {
  // Compares with a small tolerance instead of exact equality; 2.0 is refused, and the earlier
  // value then stays.
  if (std::fabs(value - 1.0) > 1e-12 && std::fabs(value - 2.5) > 1e-12)
    throw EKestError(Format("invalid target precision std dev. Must be 1 or 2.5 but got %.2f", value));
  FTargetPrecisionStdDev = value;
}

void TAnalysisInfo::SetMaxPercentSnvDiffForIdentSeqs(double) {
  throw EKestError("not implemented");
}

// Creates the record on first use. Its mere presence matters: without packs, isAminoAcid answers
// false for an info that has one and may throw for one that has not.
TGeneDupsInfo& TAnalysisInfo::GeneDups() {
  if (!GeneDupsInfo) GeneDupsInfo = std::make_unique<TGeneDupsInfo>();
  return *GeneDupsInfo;
}

void TAnalysisInfo::SetIsGeneDupsTree(bool value) {
  // False leaves an existing record in place.
  if (value) GeneDups();
}

// ---- Computed properties

int TAnalysisInfo::NumBestFitModels() const {
  return MyMLAnalyzer ? AnalysisInfoParts().NumBestFitModels(*MyMLAnalyzer) : 0;
}

std::string TAnalysisInfo::UserTreeFileNameOnly() const {
  return std::filesystem::path(UserTreeFile).filename().string();
}

int TAnalysisInfo::NumCalibrations() const {
  return MyCalibrations ? MyCalibrations->Count() : 0;
}

Extended TAnalysisInfo::RizIvozRateRatio() const {
  // The condition is the whole "developer or positive" test. Developers get MaxRateRatio as it
  // stands, even zero; others get 20 in place of zero or a negative value.
  return IsDeveloper() || MaxRateRatio > 0 ? MaxRateRatio : 20.0;
}

bool TAnalysisInfo::OutgroupDefined() const {
  int in = 0, out = 0;
  CountOutgroupTaxa(in, out);
  return out > 0;
}

bool TAnalysisInfo::IngroupDefined() const {
  int in = 0, out = 0;
  CountOutgroupTaxa(in, out);
  return in > 0;
}

// Uses the first source that has taxa: the taxon list, then the names, then the trees. An empty
// list counts as absent.
int TAnalysisInfo::NoOfTaxa() const {
  if (MyUsedOtuInfos && !MyUsedOtuInfos->empty()) return static_cast<int>(MyUsedOtuInfos->size());
  if (MyOtuNames.Count() > 0) return MyOtuNames.Count();
  if (MyOriTreeList) return MyOriTreeList->NoOfOTUs();
  return 0;
}

TStringList TAnalysisInfo::AnalysisPrefsChosen() const {
  return OptionsDialog ? OptionsDialog->GetOptionsSummary() : TStringList();
}

bool TAnalysisInfo::CanDisplayConsensusTree() const {
  if (!MyBootPartitions || MyBootPartitions->GetNoOfPartitions() < 1) return false;
  // With subsampling, having partitions is not enough; they must also be of the kind asked for
  // here.
  return !IsSubsampling || AnalysisInfoParts().IsMeanBclPartitionList(*MyBootPartitions);
}

std::string TAnalysisInfo::PercentSitesPerSubSampleStr() const {
  // Rounds to whole percent, so 12.4 is shown as "12%".
  return Format("%.0f%%", PercentSitesPerSubSample);
}

bool TAnalysisInfo::IsPairwiseStyleAnalysis() const {
  const TDistTreeDlgOption op = InitialUsrOperation;
  return InRun(op, kDistanceEstimationOps) || InRun(op, kDiversityOps) || InRun(op, kSequenceTestOps) ||
         InRun(op, kCompositionOps) || InRun(op, kMCLOps) || op == dtdoNJTree || op == dtdoMETree ||
         op == dtdoUPGMATree || op == dtdoOLSInteriorBranchTest || op == dtdoOLSComputeUserTreeBLens ||
         op == dtdoPhyloQ;
}

namespace {
std::atomic<TDataSubsetCaptionBuilder> DataSubsetCaptionBuilder{nullptr};
}  // namespace

TDataSubsetCaptionBuilder SetDataSubsetCaptionBuilder(TDataSubsetCaptionBuilder builder) {
  // Returns the builder that was installed, so a caller can put it back later.
  return DataSubsetCaptionBuilder.exchange(builder);
}

std::string TAnalysisInfo::DataSubsetSummary() const {
  // Loaded once, so the pointer tested is also the one called, even if another thread swaps it in
  // between.
  const TDataSubsetCaptionBuilder builder = DataSubsetCaptionBuilder.load();
  return builder ? builder(*this) : std::string();
}

bool TAnalysisInfo::IsCoding() const {
  const IMainFormFacts& facts = MainFormFacts();
  return facts.HasSequenceDataSet() && facts.IsCodingData();
}

bool TAnalysisInfo::isAminoAcid() const {
  // The distance pack decides before the process pack. With neither, only the gene-duplication
  // record and three branch-length operations are known not to be amino acid; anything else is an
  // error, not a guess.
  if (MyDistPack) return MyDistPack->DoesContain(gdAmino);
  if (const TProcessPack* pack = MyProcessPack()) return pack->HasAminoOrCodingData();
  if (GeneDupsInfo || InitialUsrOperation == dtdoRizIvozBLens || InitialUsrOperation == dtdoDeduRodaBlens ||
      InitialUsrOperation == dtdoRidtBlens)
    return false;
  throw EKestError("AnalysisInfo is missing packs");
}

int32_t TAnalysisInfo::OrigNumSites() const {
  // The full set is preferred, so the count stays the same while subsamples stand in MySeqStrings.
  // The first sequence speaks for all, as aligned rows have equal length.
  if (MyOriSeqStrings && MyOriSeqStrings->Count() > 0)
    return static_cast<int32_t>((*MyOriSeqStrings)[0].size());
  if (MySeqStrings && MySeqStrings->Count() > 0) return static_cast<int32_t>((*MySeqStrings)[0].size());
  return 0;
}

bool TAnalysisInfo::IsRidt() const {
  // Without this test an empty list would pass the loop and count as all sample times.
  if (NumCalibrations() == 0) return false;
  for (int i = 0; i < MyCalibrations->Count(); ++i)
    if (!MyCalibrations->GetCalibration(i)->IsSampleTime) return false;
  return true;
}

bool TAnalysisInfo::UsesCalibrationDensities() const {
  return NumCalibrations() > 0 && MyCalibrations->HasDensities();
}

void TAnalysisInfo::BindCalibrations(TCalibrations& list) const {
  // The taxon count is asked for when needed and follows later changes, but the tree list is the
  // one held now. The function captures this info, which must outlive its use; bind again after
  // the trees are replaced.
  list.SetInfo([this] { return static_cast<int32_t>(NoOfTaxa()); }, MyOriTreeList.get());
}

double TAnalysisInfo::MaxPercentSnvDiffForIdentSeqs() const {
  double value = 0;
  if (!TryStrToFloat(GetStringSetting(PercentSNVsForIdenticalSequencesCaption), value))
    throw EKestError("failed to retrieve MaxPercentSnvDiffForIdentSeqs value");
  return value;
}

// ---- TGeneDupsInfo

void TGeneDupsInfo::WriteToSession(std::ostream& out, int32_t) const {
  // ReadFromSession takes the values back in exactly this order and with these widths, so the two
  // must be changed together.
  TBinaryWriter w(out);
  w.WriteBool(GeneTreeRooted);
  w.WriteBool(SpeciesTreeRooted);
  w.WriteBool(UsedSpeciesTree);
  w.WriteInt32(NumConfigs);
  w.WriteInt32(NumGeneDups);
  w.WriteInt32(NumSpeciations);
  w.WriteInt32(NumSpecies);
  w.WriteInt32(RootIndex);
}

bool TGeneDupsInfo::ReadFromSession(std::istream& in, int32_t) {
  TBinaryReader r(in);
  // Checked before the first field is assigned, so a record refused here leaves the present values
  // untouched.
  r.CheckCount(kSessionBytes, 1, "gene-duplication record");
  GeneTreeRooted = r.ReadBool();
  SpeciesTreeRooted = r.ReadBool();
  UsedSpeciesTree = r.ReadBool();
  NumConfigs = r.ReadInt32();
  NumGeneDups = r.ReadInt32();
  NumSpeciations = r.ReadInt32();
  NumSpecies = r.ReadInt32();
  RootIndex = r.ReadInt32();
  return true;
}

// ---- TPhyloQAnalysisInfo

TPhyloQAnalysisInfo::TPhyloQAnalysisInfo() = default;
TPhyloQAnalysisInfo::~TPhyloQAnalysisInfo() = default;

void TPhyloQAnalysisInfo::LoadTarget(const std::string& fileName) {
  TStringList lines;
  lines.LoadFromFile(fileName);
  // The first character of a header line is dropped, so ">query1" gives the name query1. Each
  // other line replaces the one before, so the sequence is expected on a single line.
  for (const std::string& line : lines) {
    if (line.find('>') != std::string::npos)
      PhyloQTargetName = line.substr(1);
    else
      PhyloQTargetSequence = line;
  }
}

void TPhyloQAnalysisInfo::ComputeTargetDistances() {
  if (!PairWiseAlignments) throw EKestError("Application Error: the target has no pairwise alignments");
  AnalysisInfoParts().ComputeTargetDistances(*PairWiseAlignments, *this, TargetDistances);
}

void TPhyloQAnalysisInfo::AddTargetToDistances() {
  const int n = NoOfSeqs;
  // There must be a distance from the target to each of the n sequences, or the loop below would
  // read past the end.
  if (static_cast<int>(TargetDistances.size()) < n || MyOriDistMat.Size() < n)
    throw EKestError("Application Error: the target's distances do not match the distance data");
  TSquareDistMatrix grown;
  grown.Reset(n + 1);
  for (int i = 0; i < n; ++i) {
    // The target takes row and column 0 and the others move up by one.
    grown[i + 1][0] = grown[0][i + 1] = TargetDistances[static_cast<size_t>(i)];
    for (int j = 0; j < n; ++j) grown[i + 1][j + 1] = MyOriDistMat[i][j];
  }
  // Swapping the first and last places puts the target at the end. For A, B, C the order goes from
  // T, A, B, C to C, A, B, T, so the former last taxon now comes first.
  SwapTaxaSquare(grown.Get(), n + 1, 0, n);
  MyOriDistMat = std::move(grown);
  // The names go through the same insertion and swap as the matrix, so that each stays with its
  // row. NoOfSeqs is not raised here.
  MyOtuNames.Insert(0, PhyloQTargetName);
  MyOtuNames.Exchange(0, MyOtuNames.Count() - 1);
}

}  // namespace kest
