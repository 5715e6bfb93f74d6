#pragma once
// The model-selection run of the likelihood engine: builds the analyzer of the analysis (on the user tree
// when there is one) and lets it fit and record every candidate model, or the models a caller gives.
#include <cstdint>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "ml/threads/MLTreeThread.h"

namespace kest {

class TGammaRateVariationModel;

class TModelTestThread : public TMLTreeThread {
 public:
  explicit TModelTestThread(TMLTreeAnalyzer* Analyzer = nullptr, int32_t NoOfThreads = 1);
  // Tests only the given models, which stay the caller's.
  TModelTestThread(std::vector<TGammaRateVariationModel*> Models, int32_t NoOfThreads);
  ~TModelTestThread() override;

  std::string GetThreadName() const override { return "Model Test"; }
  void DoOnProgress() override;
  bool Initialize() override;
  void Search() override;
  bool AnalyzerProgress(int32_t Progress, const std::string& Status);
  // Borrowed; index 1..sites; null when every site counts once.
  void SetBootTable(const std::vector<int32_t>* Table) { BootTable = Table; }

  const std::vector<int32_t>* BootTable = nullptr;
  int32_t TotalNoOfSites = 0;
  bool UseGivenModels = false;
  std::vector<TGammaRateVariationModel*> Models;
  int32_t NoOfThreads = 1;
  std::string ModelTestStatus;
  TMLCheckCancelEvent SavedOnProgress;
  // Models whose fit is done; a stopped run with some has a partial result to show.
  int32_t ModelsAnalysed = 0;
  bool HasPartialResults() const { return ModelsAnalysed > 0; }
  TStringList Log;

 private:
  bool FProgressReplaced = false;
};

}  // namespace kest
