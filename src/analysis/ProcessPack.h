#pragma once
// An analysis request: the process-type codes that name what a command asked for, the analysis settings
// of workflow-built requests, and the dispatch of the request to the launcher that owns its operation.
#include <array>
#include <bitset>
#include <functional>
#include <initializer_list>
#include <string>

#include "analysis/AnalysisLaunchers.h"
#include "core/DistTreeDlgOption.h"
#include "core/StringList.h"

namespace kest {

class TAnalysisInfo;
class TWorkflowElement;
class IProgressReceiver;

enum TProcessType {
  ppNone,
  ppInfer,
  ppNJ,
  ppME,
  ppUPGMA,
  ppMP,
  ppML,
  ppZtest,
  ppFisherExact,
  ppTajimaNeutrality,
  ppEstimateSelectionCodons,
  ppTajimaRelativeRate,
  ppMLClock,
  ppMLClockLocal,
  ppMLIQTree,
  ppRizIvozML,
  ppRizIvozBLens,
  ppRizIvozLS,
  ppAncSeq,
  ppModelSelML,
  ppSubPatternEstML,
  ppTsTvML,
  ppEstRateVarAmongSitesML,
  ppSubPatternEstMCL,
  ppTsTvMCL,
  ppEstRateBySite,
  ppDistTestPatternHomo,
  ppEstCompDist,
  ppEstDispIndex,
  ppDistEst,
  ppPairTaxa,
  ppWithinGpAvg,
  ppBetweenGpAvg,
  ppNetBetweenGpAvg,
  ppOverallMean,
  ppAvgInSubPops,
  ppAvgOverallPops,
  ppPhyloQ,
  ppInterPopDiversity,
  ppPorportionInterDiversity,
  ppAnalyzeUserTree,
  ppLeastSquares,
  ppOLSInteriorBranchTest,
  ppAlign,
  ppProfileAlignment,
  ppClustalW,
  ppMuscle,
  ppPredictLivingSeq,
  ppVorelAncestInfer,
  ppInferGeneDups,
  ppCalcBlens,
  ppCalTest,
  ppFindClones,
  ppBuildTumorTree,
  ppDeduRodaBlens,
  ppDeduRodaML,
  ppSkipMinMax,
  ppEpML,
  ppRidtMl,
  ppRidtLs,
  ppRidtBlens,
  ppZEZI,
  ppKestAlignment,
  ppFastaAlignment,
  ppAlignmentExplorer,
  ppDistanceMatrixExplorer,
  ppTreeExplorer,
  ppExcelSpreadsheet,
  ppCaptionExpert,
  ppNewickOut,
  ppNewickIn,
  ppCalibrationConstraints,
  ppTaxaGroups,
  ppOutputName,
  ppSiteCoverage,
  ppModelSelIQTree,
  ppSequenceFileIterator,
  ppTreeFileIterator,
  ppDistMatrixFileIterator,
  ppDorirOzoduML,
  ppLbsInference,
  ppLbsTiming,
  ppLbsAnalyzeTree,
  ppVelmora
};

inline constexpr int ProcessTypeCount = 84;

// A set of process types (the constant sets below tell which inputs and outputs an analysis has).
class TProcessTypeSet {
 public:
  constexpr TProcessTypeSet() = default;
  TProcessTypeSet(std::initializer_list<TProcessType> members);
  bool Contains(TProcessType code) const;
  int Size() const { return static_cast<int>(FBits.count()); }

 private:
  std::bitset<ProcessTypeCount> FBits;
};

extern const TProcessTypeSet SequenceInputTypes;
extern const TProcessTypeSet TreeInputTypes;
extern const TProcessTypeSet GroupsInputTypes;
extern const TProcessTypeSet DistMatrixInputTypes;
extern const TProcessTypeSet CalibrationInputTypes;
extern const TProcessTypeSet AlignmentOutputTypes;
extern const TProcessTypeSet TreeOutputTypes;
extern const TProcessTypeSet DistMatrixOutputTypes;
extern const TProcessTypeSet CalibrationOutputTypes;
extern const TProcessTypeSet GroupsOutputTypes;
extern const TProcessTypeSet SpreadsheetOutputTypes;

// The enumerator name as the source spells it ("ppNJ"); empty for a value out of range. These names are
// also the keys of the [ ProcessTypes ] section of analysis-options files.
std::string ProcessTypeName(int code);
// The code whose enumerator name equals name without regard to case; false when none does.
bool ProcessTypeFromName(const std::string& name, TProcessType& code);
// The short text from which result and options file names are built; empty for codes without one.
std::string ProcessTypeToText(TProcessType code);

// Where the dispatcher sends a request: the launcher (lkNone: nothing to do) and its operation, with the
// changes to the request that go with the row.
struct TDispatchRoute {
  TAnalysisLauncherKind Launcher = lkNone;
  TDistTreeDlgOption Operation = dtdoUnknown;
  bool AppendCalcBlens = false;  // the parsimony user-tree row asks for branch lengths
  bool PhyloQPlacement = false;  // the placement row: the last taxon of the distances is the target
};

class TProcessPack {
 public:
  static constexpr int MaxProcessTypes = 21;

  TProcessPack() = default;
  TProcessPack(std::initializer_list<TProcessType> codes);
  // Clears Owner, then tells OnFreed.
  ~TProcessPack();
  TProcessPack(const TProcessPack&) = delete;
  TProcessPack& operator=(const TProcessPack&) = delete;

  // Appends the code; a full request raises an internal error instead of writing past its slots.
  void AddProcessType(TProcessType code);
  // Appends the code named (without regard to case); false and nothing appended for an unknown name.
  bool AddProcessTypeByName(const std::string& name);

  // One of the first Count slots holds the code.
  bool HasProcessType(TProcessType code) const;
  // Any of the slots holds the code (for ppNone: a free slot remains).
  bool ContainsProcessType(TProcessType code) const;
  bool ContainsAnyOf(const TProcessTypeSet& set) const;
  // Index of the first slot holding ppNone; 0 when every slot is taken.
  int CodeCountBeforeNone() const;
  // The code in slot index, ppNone beyond the slots.
  TProcessType At(int index) const;

  // What the active data offer this request (read through MainFormFacts()).
  bool HasSequenceData() const;
  bool HasDistanceData() const;
  bool HasNucleotideData() const;
  bool HasCodingData() const;
  bool HasAminoOrCodingData() const;
  // Raises "Kest needs <kind> data to perform this analysis".
  [[noreturn]] static void RaiseNeedsDataError(const std::string& kind);

  void SetSettingsOnly(bool flag) { SettingsOnly = flag; }
  // Settings-only and the program is in prototype mode.
  bool IsSettingsOnly() const;
  // Sets the line name=value of Settings, adding it when missing.
  void SetSetting(const std::string& name, const std::string& value);

  // The default base name of result and options files.
  std::string ResultFileName(const std::string& suffix) const;
  // The operation of the request without looking at the data; raises when the codes name none.
  TDistTreeDlgOption GetOperation() const;
  bool RequiresTree() const;

  // The launcher and operation for the request given the active data; raises the messages of the table.
  TDispatchRoute ResolveDispatch() const;
  // Resolves the request and calls its launcher. Failures reach the caller; in session-test mode they end
  // the program with exit code 500 after one line on standard output.
  void Dispatch();

  std::array<TProcessType, MaxProcessTypes> ProcessTypes{};
  int Count = 0;
  std::string Caption;  // the caller's caption when a command was called from another window
  bool SettingsOnly = false;
  TAnalysisInfo* PrototypeInfo = nullptr;  // left here by a prototype settings-only run; not owned
  TWorkflowElement* Owner = nullptr;       // not owned
  std::function<void(TProcessPack& sender)> OnFreed;
  TStringList Settings;
  IProgressReceiver* ProgressReceiver = nullptr;  // not owned
  // Set by the dispatcher for a placement run and read by the distance-tree start; it lives and dies with
  // the request instead of staying switched on for later analyses.
  bool PhyloQPlacement = false;
};

// The request holds one of the divergence-time operations of the RizIvoz family.
bool IsRizIvozFamilyPack(const TProcessPack& pack);

}  // namespace kest
