// The published properties of an analysis info, in publishing order: the names are caption-template
// vocabulary and do not change.
#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

using TInfo = TAnalysisInfo;
using TEntry = TPropertyTable<TInfo>::TEntry;

// These short wrappers keep the table entries below to one line each and fix the kind under which
// a value is published. Narrower integer fields widen to 64 bits on the way in without loss.
TPropertyValue Int(int64_t v) {
  return IntegerProperty(v);
}
// The extra argument marks the value as a 64-bit integer property. The table uses it for the
// largest number of sites per subsample and the two site pattern counts; publishing one of those
// through Int would change its kind.
TPropertyValue Int64(int64_t v) {
  return IntegerProperty(v, true);
}
TPropertyValue Bool(bool v) {
  return BooleanProperty(v);
}
TPropertyValue Float(double v) {
  return FloatProperty(v);
}
// For plain text, such as file names and numbers already held as strings. A sentence that carries
// tags belongs in Html instead. The argument is taken by value and moved on, so a temporary
// returned by a getter is not copied again.
TPropertyValue Str(std::string v) {
  return StringProperty(std::move(v));
}
// Caption sentences the program writes, markup included.
TPropertyValue Html(std::string v) {
  // Marks the text as markup, which matters for captions such as MLRatesCaption that contain
  // italic tags. Publishing one of those through Str would present it as plain text.
  return MarkupProperty(std::move(v));
}

// Turns the enum value into its identifier as text, using the value itself as the index. The array
// must therefore follow the declaration order of TClockType, and the value must lie in 0 to 2. A
// new enum member needs its name added at the same position.
std::string ClockTypeName(TClockType t) {
  static const char* const names[] = {"ctGlobal", "ctLocal", "ctUnknown"};
  return names[t];
}

// Works by index like ClockTypeName, with valid values from 0 to 4. Value 1, for example, gives
// "clOneStdErr".
std::string ClockLevelName(TClockLevel l) {
  static const char* const names[] = {"clNoStdErr", "clOneStdErr", "clTwoStdErr", "clThreeStdErr",
                                      "clUnknown"};
  return names[l];
}

// Also indexed by the enum value, here 0 to 4, so reordering the enum without this array would
// publish wrong names with no error from the compiler.
std::string RizIvozVarianceMethodName(TRizIvozVarianceMethod m) {
  static const char* const names[] = {"rvmNone", "rvmBootstrap", "rvmRates", "rvmSampling",
                                      "rvmRatesAndSampling"};
  return names[m];
}

// Reads one counter of the gene duplication record, chosen by a pointer to member, so that the
// table needs no null test for each field. An info without such a record reports 0, which a reader
// of the property cannot tell from a real count of zero.
int32_t GeneDup(const TInfo& i, int32_t TGeneDupsInfo::*field) {
  // The raw pointer is fetched first because the ->* operator is applied to it, not to the owning
  // object.
  return i.GeneDupsInfo ? i.GeneDupsInfo.get()->*field : 0;
}
// The counterpart for flags: without a gene duplication record each flag reads as false. The &&
// stops before the record is dereferenced.
bool GeneDupFlag(const TInfo& i, bool TGeneDupsInfo::*field) {
  return i.GeneDupsInfo && i.GeneDupsInfo.get()->*field;
}

// Returns the one table that serves every analysis info. Each entry pairs a published name with a
// function that takes the info as its argument and captures nothing, so a property is read from
// the object at the time of the request and nothing about a particular info is stored here.
const TPropertyTable<TInfo>& InfoProperties() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid; the language makes this first construction happen once even with several threads.
  // Entries for objects such as MyOriTreeList publish only whether the object is set, while
  // MyGpNames and GroupInfo ignore the info and report true. A published name need not match its
  // source: AnalysisPrefsChosen reads OptionsDialog and SiteCoverage calls GetSiteCoverage.
  // Reading an entry runs its getter, so MLRatesCaption can raise when the parts are not
  // installed.
  static const TPropertyTable<TInfo> table(std::vector<TEntry>{
      {"NumberOfThreads", [](const TInfo& i) { return Int(i.NumberOfThreads); }},
      {"CodonsTreatedAsMissingData", [](const TInfo& i) { return Bool(i.CodonsTreatedAsMissingData); }},
      {"NumStartingMpTrees", [](const TInfo& i) { return Int(i.NumStartingMpTrees); }},
      {"NumBestFitModels", [](const TInfo& i) { return Int(i.NumBestFitModels()); }},
      {"ModelTestBicDelta", [](const TInfo& i) { return Float(i.ModelTestBicDelta); }},
      {"UseSmartFiltersForModelTest", [](const TInfo& i) { return Bool(i.UseSmartFiltersForModelTest); }},
      {"DorirOzoduCaption", [](const TInfo& i) { return Html(i.DorirOzoduCaption); }},
      {"ModelSelectionCaption", [](const TInfo& i) { return Html(i.ModelSelectionCaption); }},
      {"TransposeData", [](const TInfo& i) { return Bool(i.TransposeData); }},
      {"OperatingSystem", [](const TInfo& i) { return Str(i.OperatingSystem()); }},
      {"MyBootReps", [](const TInfo& i) { return Int(i.MyBootReps); }},
      {"UseFixedEvolutionaryRate", [](const TInfo& i) { return Bool(i.UseFixedEvolutionaryRate); }},
      {"FixedEvolutionaryRate", [](const TInfo& i) { return Float(i.FixedEvolutionaryRate()); }},
      {"UserTreeFileNameOnly", [](const TInfo& i) { return Str(i.UserTreeFileNameOnly()); }},
      {"MyUsedOtuInfos", [](const TInfo& i) { return ObjectProperty(i.MyUsedOtuInfos != nullptr); }},
      {"MyOriTreeList", [](const TInfo& i) { return ObjectProperty(i.MyOriTreeList != nullptr); }},
      {"NumCalibrations", [](const TInfo& i) { return Int(i.NumCalibrations()); }},
      {"DataFilename", [](const TInfo& i) { return Str(i.DataFilename); }},
      {"OutgroupDefined", [](const TInfo& i) { return Bool(i.OutgroupDefined()); }},
      {"IngroupDefined", [](const TInfo& i) { return Bool(i.IngroupDefined()); }},
      {"IsGeneDupsTree", [](const TInfo& i) { return Bool(i.IsGeneDupsTree()); }},
      {"NumSpeciations", [](const TInfo& i) { return Int(GeneDup(i, &TGeneDupsInfo::NumSpeciations)); }},
      {"NumGeneDups", [](const TInfo& i) { return Int(GeneDup(i, &TGeneDupsInfo::NumGeneDups)); }},
      {"GeneDupsRootIndex", [](const TInfo& i) { return Int(i.GeneDupsRootIndex()); }},
      {"UsedSpeciesTree", [](const TInfo& i) { return Bool(GeneDupFlag(i, &TGeneDupsInfo::UsedSpeciesTree)); }},
      {"GeneTreeRooted", [](const TInfo& i) { return Bool(GeneDupFlag(i, &TGeneDupsInfo::GeneTreeRooted)); }},
      {"SpeciesTreeRooted", [](const TInfo& i) { return Bool(GeneDupFlag(i, &TGeneDupsInfo::SpeciesTreeRooted)); }},
      {"NumSpecies", [](const TInfo& i) { return Int(GeneDup(i, &TGeneDupsInfo::NumSpecies)); }},
      {"NumConfigs", [](const TInfo& i) { return Int(GeneDup(i, &TGeneDupsInfo::NumConfigs)); }},
      {"GeneDupsFound", [](const TInfo& i) { return Bool(i.GeneDupsFound()); }},
      {"IsVorelAnalysis", [](const TInfo& i) { return Bool(i.IsVorelAnalysis); }},
      {"InitialUsrOperation",
       [](const TInfo& i) { return EnumProperty(i.InitialUsrOperation, DistTreeDlgOptionName, DistTreeDlgOptionCount); }},
      {"NoOfSeqs", [](const TInfo& i) { return Int(i.NoOfSeqs); }},
      {"NoOfTaxa", [](const TInfo& i) { return Int(i.NoOfTaxa()); }},
      {"NoOfSites", [](const TInfo& i) { return Int(i.NoOfSites); }},
      {"NoOfStates", [](const TInfo& i) { return Int(i.NoOfStates); }},
      {"NoOfInfoSites", [](const TInfo& i) { return Int(i.NoOfInfoSites); }},
      {"NoOfGammaCat", [](const TInfo& i) { return Int(i.NoOfGammaCat); }},
      {"ConstContribute", [](const TInfo& i) { return Int(i.ConstContribute); }},
      {"TvWeight", [](const TInfo& i) { return Int(i.TvWeight); }},
      {"AnalysisPrefsChosen", [](const TInfo& i) { return ObjectProperty(i.OptionsDialog != nullptr); }},
      {"RecodeScheme", [](const TInfo& i) { return Str(i.RecodeScheme); }},
      {"RecodeSchemeName", [](const TInfo& i) { return Str(i.RecodeSchemeName); }},
      {"SearchFactor", [](const TInfo& i) { return Int(i.SearchFactor); }},
      {"SearchLevel", [](const TInfo& i) { return Int(i.SearchLevel); }},
      {"MaxNoOfTrees", [](const TInfo& i) { return Int(i.MaxNoOfTrees); }},
      {"NoOfGps", [](const TInfo& i) { return Int(i.NoOfGps); }},
      {"NoOfReps", [](const TInfo& i) { return Int(i.NoOfReps); }},
      {"ValidReps", [](const TInfo& i) { return Int(i.ValidReps); }},
      {"IsSubsampling", [](const TInfo& i) { return Bool(i.IsSubsampling); }},
      {"CanDisplayConsensusTree", [](const TInfo& i) { return Bool(i.CanDisplayConsensusTree()); }},
      {"MaxNumBootstrapSubSamples", [](const TInfo& i) { return Int(i.MaxNumBootstrapSubSamples); }},
      {"MaxNumRepsPerSubSample", [](const TInfo& i) { return Int(i.MaxNumRepsPerSubSample); }},
      {"PercentSitesPerSubSample", [](const TInfo& i) { return Float(i.PercentSitesPerSubSample); }},
      {"PercentSitesPerSubSampleStr", [](const TInfo& i) { return Str(i.PercentSitesPerSubSampleStr()); }},
      {"NumSitesPerSubSample", [](const TInfo& i) { return Int(i.NumSitesPerSubSample); }},
      {"MaxNumSitesPerSubSample", [](const TInfo& i) { return Int64(i.MaxNumSitesPerSubSample()); }},
      {"NumRepsPerSubSample", [](const TInfo& i) { return Int(i.NumRepsPerSubSample); }},
      {"NumSubSamples", [](const TInfo& i) { return Int(i.NumSubSamples); }},
      {"UseAdaptiveRepsPerSample", [](const TInfo& i) { return Bool(i.UseAdaptiveRepsPerSample); }},
      {"UseAdaptiveNumSamples", [](const TInfo& i) { return Bool(i.UseAdaptiveNumSamples); }},
      {"UseAdaptivePercentageOfSites", [](const TInfo& i) { return Bool(i.UseAdaptivePercentageOfSites); }},
      {"AllLittleBootstrapParamsAreAdaptive",
       [](const TInfo& i) { return Bool(i.AllLittleBootstrapParamsAreAdaptive()); }},
      {"AllLittleBootstrapParamsAreFixed", [](const TInfo& i) { return Bool(i.AllLittleBootstrapParamsAreFixed()); }},
      {"TargetPrecisionStdDev", [](const TInfo& i) { return Float(i.TargetPrecisionStdDev()); }},
      {"DoLbsDoubleCheck", [](const TInfo& i) { return Bool(i.DoLbsDoubleCheck); }},
      {"SkipReplicateTreeSwapping", [](const TInfo& i) { return Bool(i.SkipReplicateTreeSwapping); }},
      {"IsPairwiseStyleAnalysis", [](const TInfo& i) { return Bool(i.IsPairwiseStyleAnalysis()); }},
      {"IsCompleteDeletion", [](const TInfo& i) { return Bool(i.IsCompleteDeletion()); }},
      {"IsPairwiseDeletion", [](const TInfo& i) { return Bool(i.IsPairwiseDeletion()); }},
      {"IsPartialDeletion", [](const TInfo& i) { return Bool(i.IsPartialDeletion()); }},
      {"SiteCoverage", [](const TInfo& i) { return Int(i.GetSiteCoverage()); }},
      {"SiteCoverageReverse", [](const TInfo& i) { return Int(i.SiteCoverageReverse()); }},
      {"DataSubsetSummary", [](const TInfo& i) { return Html(i.DataSubsetSummary()); }},
      {"CodonPositions", [](const TInfo& i) { return Str(i.CodonPositions()); }},
      {"SiteLabelsCaption", [](const TInfo& i) { return Html(i.SiteLabelsCaption); }},
      {"MLRatesCaption", [](const TInfo& i) { return Html(i.MLRatesCaption()); }},
      {"IsCoding", [](const TInfo& i) { return Bool(i.IsCoding()); }},
      {"HasDistPack", [](const TInfo& i) { return Bool(i.HasDistPack()); }},
      {"HasCalibrations", [](const TInfo& i) { return Bool(i.HasCalibrations()); }},
      {"DistComputationTypeTitleCaption", [](const TInfo& i) { return Html(i.DistComputationTypeTitleCaption()); }},
      {"DistComputationTypeShortCaption", [](const TInfo& i) { return Html(i.DistComputationTypeShortCaption()); }},
      {"DistUnitCaption", [](const TInfo& i) { return Html(i.DistUnitCaption()); }},
      {"DistGammaParaCaption", [](const TInfo& i) { return Html(i.DistGammaParaCaption()); }},
      {"DistHeteroPatternCaption", [](const TInfo& i) { return Html(i.DistHeteroPatternCaption()); }},
      {"DisparityInfoCaption", [](const TInfo& i) { return Html(i.DisparityInfoCaption()); }},
      {"DistModelName", [](const TInfo& i) { return Str(i.DistModelName()); }},
      {"UserTreeFile", [](const TInfo& i) { return Str(i.UserTreeFile); }},
      {"isAminoAcid", [](const TInfo& i) { return Bool(i.isAminoAcid()); }},
      {"IsDorirOzodu", [](const TInfo& i) { return Bool(i.IsDorirOzodu()); }},
      {"OrigNumSites", [](const TInfo& i) { return Int(i.OrigNumSites()); }},
      {"IsRidt", [](const TInfo& i) { return Bool(i.IsRidt()); }},
      {"UsesCalibrationDensities", [](const TInfo& i) { return Bool(i.UsesCalibrationDensities()); }},
      {"LogLikelihoodWithClock", [](const TInfo& i) { return Str(i.LogLikelihoodWithClock); }},
      {"LogLikelihoodWithoutClock", [](const TInfo& i) { return Str(i.LogLikelihoodWithoutClock); }},
      {"MolecularClockTest", [](const TInfo& i) { return Html(i.MolecularClockTest); }},
      {"InvarWithClock", [](const TInfo& i) { return Str(i.InvarWithClock); }},
      {"GammaWithClock", [](const TInfo& i) { return Str(i.GammaWithClock); }},
      {"InvarWithoutClock", [](const TInfo& i) { return Str(i.InvarWithoutClock); }},
      {"GammaWithoutClock", [](const TInfo& i) { return Str(i.GammaWithoutClock); }},
      {"DegreesOfFreedom", [](const TInfo& i) { return Str(i.DegreesOfFreedom); }},
      {"FullModelName", [](const TInfo& i) { return Str(i.FullModelName); }},
      {"CodonPositionsUsed", [](const TInfo& i) { return Str(i.CodonPositionsUsed); }},
      {"MLSearchFilter", [](const TInfo& i) { return Float(i.MLSearchFilter); }},
      {"ClockType", [](const TInfo& i) { return EnumProperty(i.ClockType, ClockTypeName(i.ClockType)); }},
      {"ClockLevel", [](const TInfo& i) { return EnumProperty(i.ClockLevel, ClockLevelName(i.ClockLevel)); }},
      {"MergeRates", [](const TInfo& i) { return Bool(i.MergeRates); }},
      {"RizivozVarianceMethod",
       [](const TInfo& i) {
         // An enum property carries both the value and its name, so the method is asked twice;
         // both arguments must come from the same source or the pair would disagree.
         return EnumProperty(i.RizIvozVarianceMethod(), RizIvozVarianceMethodName(i.RizIvozVarianceMethod()));
       }},
      {"MaxRateRatio", [](const TInfo& i) { return Float(i.MaxRateRatio); }},
      {"MyGpNames", [](const TInfo&) { return ObjectProperty(true); }},
      {"GroupInfo", [](const TInfo&) { return ObjectProperty(true); }},
      {"NumSitePatterns", [](const TInfo& i) { return Int64(i.NumSitePatterns); }},
      {"NumSitePatternsUsed", [](const TInfo& i) { return Int64(i.NumSitePatternsUsed); }},
      {"KeepUserTreeTimes", [](const TInfo& i) { return Bool(i.KeepUserTreeTimes); }},
      {"MaxPercentSnvDiffForIdentSeqs", [](const TInfo& i) { return Float(i.MaxPercentSnvDiffForIdentSeqs()); }},
  });
  return table;
}

using TPhyloQ = TPhyloQAnalysisInfo;

// Holds only what the placement info adds to the base table. It is a separate table typed on the
// derived class because its functions read fields that TAnalysisInfo does not have, and it is
// built once on first use in the same way.
const TPropertyTable<TPhyloQ>& PhyloQProperties() {
  static const TPropertyTable<TPhyloQ> table(std::vector<TPropertyTable<TPhyloQ>::TEntry>{
      {"PhyloQTargetSequence", [](const TPhyloQ& i) { return Str(i.PhyloQTargetSequence); }},
      {"PhyloQTargetName", [](const TPhyloQ& i) { return Str(i.PhyloQTargetName); }},
      {"PairWiseAlignments",
       [](const TPhyloQ& i) { return ObjectProperty(i.PairWiseAlignments != nullptr); }},
  });
  return table;
}

}  // namespace

// Lists the names from the shared table, so the result is the same for every plain analysis info,
// whatever its fields hold.
std::vector<std::string> TAnalysisInfo::PropertyNames() const {
  return InfoProperties().Names();
}

// Looks the name up in the shared table and evaluates it against this object. The result tells
// whether the name was found, which the derived class relies on to decide whether to search its
// own table.
bool TAnalysisInfo::GetProperty(std::string_view name, TPropertyValue& value) const {
  return InfoProperties().Get(*this, name, value);
}

// Puts the base names first and the added ones after them, so the publishing order of the base
// class is the same for both kinds of info.
std::vector<std::string> TPhyloQAnalysisInfo::PropertyNames() const {
  // The class name in the call is needed: an unqualified call would be dispatched back to this
  // override and recurse without end.
  std::vector<std::string> names = TAnalysisInfo::PropertyNames();
  // Names() hands out a list of its own, so its strings can be moved from without touching the
  // table.
  for (std::string& n : PhyloQProperties().Names()) names.push_back(std::move(n));
  return names;
}

// Tries the base table first and its own table only when that fails. A name present in both would
// therefore be answered by the base class, so an entry added to the derived table cannot replace a
// base property. An unknown name gives false.
bool TPhyloQAnalysisInfo::GetProperty(std::string_view name, TPropertyValue& value) const {
  return TAnalysisInfo::GetProperty(name, value) || PhyloQProperties().Get(*this, name, value);
}

}  // namespace kest
