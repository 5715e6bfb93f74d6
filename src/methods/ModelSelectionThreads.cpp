#include "methods/ModelSelectionThreads.h"

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "methods/adaptive_model_test.h"
#include "ml/analyzer/MLTreeAnalyzer.h"

namespace kest {

void TAdaptiveModelTestThread::Search() {
  SearchStartTime = Now();
  if (!MLAnalysisInfo) throw EKestError("Failed to initialize TAdaptiveModelTestThread");
  TAnalysisInfo& info = *MLAnalysisInfo;
  const auto engine = EngineBatchFitter(info, NoOfThreads, BootTable, TotalNoOfSites);
  TAdaptiveModelTest test(
      !info.isAminoAcid(),
      [this, engine](const std::vector<const TModelCandidate*>& batch, const std::string& caption) {
        if (Terminated()) throw EAbort("model selection analysis cancelled");
        UpdateRunStatusInfo("Status", caption);
        return engine(batch, caption);
      });
  test.OnStatus = [this](const std::string& name, const std::string& value) {
    UpdateRunStatusInfo(name, value);
  };
  TModelInfoList results;
  const bool ok = test.Execute(results);
  for (const std::string& line : test.RunLog) Log.Add(line);
  NumModelsEvaluated = test.NumModelsEvaluated;
  ModelsAnalysed = test.NumModelsWithResults;
  if (info.MyMLAnalyzer) info.MyMLAnalyzer->ModelInfoList = results;
  info.ModelSelectionCaption = test.ModelSelectionCaption;
  if (!ok) {
    SetSuccess(false);
    if (test.IsCancelled) SetIsCancelled(true);
    for (const std::string& m : test.Messages) AddMessage(m);
  }
}

}  // namespace kest
