#pragma once
// Model selection on growing weighted subsamples of the site patterns: the base models are ranked on a
// subsample whose weights bring it back to the alignment's size, the subsample grows until two iterations
// name the same best model (and once more for the double check), then the variants of the base models near
// the best are fitted once. The model tests come from a tester the caller gives (the filtered model test on
// the engine, or a table in tests).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/RandomNumbers.h"
#include "methods/SubsampleUpsample.h"
#include "ml/models/ModelInfoList.h"

namespace kest {

// One model test on the current sample.
struct TDorirModelTestRequest {
  bool BaseModelsOnly = true;
  // The base models whose variants are tested (null for the base models themselves).
  const TModelInfoList* Presets = nullptr;
  // The sampled sites, one row per taxon, and their 1-based weights adding up to TotalSites.
  const TSeqList* Seqs = nullptr;
  const TSiteWeights* Weights = nullptr;
  int32_t TotalSites = 0;
  int32_t SampleSites = 0;
  int32_t Iteration = 0;
};
// Fills results (a stop may leave some there before it raises EAbort) and adds its fits to evaluated.
using TDorirModelTester =
    std::function<void(const TDorirModelTestRequest& request, TModelInfoList& results, int32_t& evaluated)>;

class TDorirOzodu {
 public:
  TDorirOzodu(const TSeqList& fullSeqs, const TSeqList& names, bool isAminoAcid, TDorirModelTester tester,
              uint64_t seed);

  // Every stage; false after a stop (IsCancelled, partial results kept when there are some) or a failure.
  bool Execute();
  // Some iteration left models.
  bool HasPartialResults() const { return !IterationResults.empty() && IterationResults.back().Count() > 0; }

  // Settings.
  double BicThreshold = 5, AiccThreshold = 5;
  bool UseAdaptivePercentage = false;
  double PercentSitesPerSubSample = -1;
  bool DoDoubleCheck = false;
  bool UseSmartFilters = true;
  bool DisplayLogs = true;
  int32_t NoOfSites = 0;

  // State and results.
  int32_t NumSitePatterns = -1;
  double SitePercent = 0;
  int32_t Iteration = 1;
  int32_t SitesPerSample = 0, PatternsSampled = 0;
  std::vector<int32_t> SampleSizes;
  std::vector<TModelInfoList> IterationResults;
  int32_t NumModelsEvaluated = 0;
  bool IsCancelled = false;
  bool DoubleCheckRan = false;
  TModelInfoList FinalModels;
  std::string Caption, ModelSelectionCaption;
  std::vector<std::pair<std::string, std::string>> SummaryRows;
  std::vector<std::string> CoverageReport;
  std::vector<std::string> RunLog;
  std::vector<std::string> Messages;
  uint64_t Seed;

  std::function<void(const std::string& name, const std::string& value)> OnStatus;
  // A stop asked between iterations.
  std::function<bool()> Terminated;
  // "YYYY-MM-DD hh:mm:ss" and the memory in MB; tests fix them.
  std::function<std::string()> Clock;
  std::function<double()> Memory;

  const TModelInfo* BestModel() const {
    return IterationResults.empty() || IterationResults.back().Count() == 0 ? nullptr
                                                                            : &IterationResults.back()[0];
  }
  void Log(const std::string& text);

 private:
  void Status(const std::string& name, const std::string& value);
  void SetUp();
  void Draw();
  bool Grow();
  // The base models (presets null) or the variants of presets, on the current sample.
  void RunTest(const TModelInfoList* presets, TModelInfoList& results);
  void TestBaseModels();
  bool CompareIterations();
  void DoubleCheck();
  void TestRemainingModels();
  void WriteSummary();
  std::string BuildCaption() const;
  void TwoBestLine(const char* lead, const TModelInfoList& list);

  const TSeqList& FFullSeqs;
  const TSeqList& FNames;
  bool FIsAminoAcid;
  TDorirModelTester FTester;
  TRandomEngine FRandom;
  TSiteWeights FWeights;
  TSeqList FSubsampleSeqs;
  bool FDoubleCheckSame = false;
};

}  // namespace kest
