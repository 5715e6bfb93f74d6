#pragma once
// The stages of the filtered model test: base models first, those clearly worse by BIC and AICc dropped,
// then only the +F, +G and +I variants of the survivors, ranked by BIC. Fits come from a batch fitter the
// caller gives (the engine's model test, or a table in tests).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/ModelInfoList.h"

namespace kest {

class TAnalysisInfo;
class TKESTThread;

// One candidate: its short name as fits report it ("GTR+G+I", "JTT+G+I+F"), its family and its parts.
struct TModelCandidate {
  std::string Name;
  std::string Base;
  bool Freq = false;
  bool Invar = false;
  int32_t GammaCats = 1;
};

// The candidate sets of the test: 6 + 18 nucleotide models, 8 + 8 + 48 amino-acid models.
struct TModelCandidates {
  std::vector<TModelCandidate> Base, FreqModels, GammaInvar;
  int32_t Count() const { return static_cast<int32_t>(Base.size() + FreqModels.size() + GammaInvar.size()); }
};
TModelCandidates FilteredTestCandidates(bool isDna, int32_t numGammaCats, bool baseModelsOnly);

// A stop inside a batch, with the records of the models the batch fitted before it.
class EBatchStopped : public EAbort {
 public:
  EBatchStopped(const std::string& msg, std::vector<TModelInfo> fitted)
      : EAbort(msg), Fitted(std::move(fitted)) {}
  std::vector<TModelInfo> Fitted;
};

class TAdaptiveModelTest {
 public:
  // Fits the batch under the caption and gives one record per fitted model in order; a stop raises EAbort,
  // or EBatchStopped when some models of the batch were fitted.
  using TBatchFitter = std::function<std::vector<TModelInfo>(const std::vector<const TModelCandidate*>& batch,
                                                             const std::string& caption)>;

  TAdaptiveModelTest(bool isDna, TBatchFitter fitter);
  // Preset models skip the base stage.
  void SetPresetModels(const TModelInfoList& models);

  // Runs every stage and publishes into results; false after a stop or a failure (Messages say which).
  bool Execute(TModelInfoList& results);
  // The sentence on the models left out, for a number of omitted models.
  static std::string OmittedModelsSentence(int32_t omitted);

  bool IsDna;
  double BicThreshold = 5;
  double AiccThreshold = 5;
  bool BaseModelsOnly = false;
  int32_t NumGammaCats = 5;
  int32_t NumModelsEvaluated = 0, NumPresetModels = 0, NumModelsSkipped = 0, NumModelsExcluded = 0;
  int32_t NumModelsWithResults = 0;
  bool IsCancelled = false;
  std::string ModelSelectionCaption;
  std::vector<std::string> RunLog;
  std::vector<std::string> Messages;
  // When set, log lines go here ("--- " first) and RunLog stays empty.
  std::function<void(const std::string&)> OnLogMessage;
  std::function<void(const std::string& name, const std::string& value)> OnStatus;
  // Before the +F and +G/+I stages: the per-thread rows of the previous stage's fits are stale.
  std::function<void()> OnVariantStage;
  // "YYYY-MM-DD hh:mm:ss"; tests fix it.
  std::function<std::string()> Clock;
  const TModelInfo* BestModel() const { return FKept.empty() ? nullptr : FKept.front().get(); }

 private:
  using TModels = std::vector<std::unique_ptr<TModelInfo>>;
  void Log(const std::string& text);
  void Status(const std::string& name, const std::string& value);
  bool PassesThresholds(const TModelInfo& m) const;
  void Rank();
  std::vector<TModelInfo> Fit(const std::vector<const TModelCandidate*>& batch, const std::string& caption);
  void LogExcluded(const TModelInfo& m);
  void Exclude(size_t i);
  void ExcludeFailingKept();
  std::string KeptNames() const;
  void BestLine(const char* lead);
  bool HasFamily(const std::string& base, bool needFreq) const;
  void BaseStage();
  void FreqStage();
  void GammaInvarStage();
  void Publish(TModelInfoList& results);

  TBatchFitter FFitter;
  TModelCandidates FCandidates;
  TModels FKept, FExcluded;
  const TModelInfo* FBest = nullptr;
};

// The engine's fits: one model-test thread per batch on the analysis (its user tree, else the tree the
// engine builds), with the weight table (index 1..sites) when given; started and waited for by the caller.
// onChild hears of each child before it starts and (with null) once it ended, so a stop can reach it.
using TChildThreadEvent = std::function<void(TKESTThread* child)>;
TAdaptiveModelTest::TBatchFitter EngineBatchFitter(TAnalysisInfo& info, int32_t numThreads,
                                                   const std::vector<int32_t>* weights = nullptr,
                                                   int32_t weightedSites = 0, TChildThreadEvent onChild = {});

}  // namespace kest
