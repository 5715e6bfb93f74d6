// DorirOzodu's iterations on a scripted model tester: the filtered model test's stages over a table of BIC
// and AICc per model name and iteration, no likelihood engine; the samples are real draws of a seeded
// random alignment.
#include "methods/DorirOzodu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <regex>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSettings.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RandomNumbers.h"
#include "core/SitePatterns.h"
#include "methods/AdaptiveModelTest.h"
#include "methods/ModelSelectionThreads.h"
#include "methods/SubsampleUpsample.h"
#include "ml/MLTreeTestData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace dorir_ozodu_test {

// n taxa x sites of uniform random nucleotides (seed 7), or of a few columns repeated.
TSeqList RandomAlignment(int taxa, int sites, int distinctColumns = 0) {
  std::mt19937_64 random(7);
  const char* letters = "ACGT";
  std::vector<std::string> columns;
  const int made = distinctColumns > 0 ? distinctColumns : sites;
  for (int c = 0; c < made; ++c) {
    std::string col;
    for (int t = 0; t < taxa; ++t) col += letters[random() % 4];
    columns.push_back(col);
  }
  TSeqList rows(static_cast<size_t>(taxa));
  for (int s = 0; s < sites; ++s)
    for (int t = 0; t < taxa; ++t)
      rows[static_cast<size_t>(t)] += columns[static_cast<size_t>(s % made)][static_cast<size_t>(t)];
  return rows;
}

TSeqList TaxonNames(int taxa) {
  TSeqList names;
  for (int t = 0; t < taxa; ++t) names.push_back("t" + std::to_string(t + 1));
  return names;
}

// The filtered model test over a table: values(name, iteration) gives BIC and AICc; each request is checked
// for weights adding up to the full sites.
struct TScriptedTester {
  std::function<std::pair<double, double>(const std::string& name, int iteration)> Values;
  int StopAtCall = -1, StopAfterFits = 0;
  int Calls = 0;
  std::vector<int> SampleSites;
  std::vector<bool> WeightsAddUp;
  std::vector<std::vector<std::string>> Presets;
  TDorirModelTester Tester() {
    return [this](const TDorirModelTestRequest& r, TModelInfoList& results, int32_t& evaluated) {
      const int call = Calls++;
      SampleSites.push_back(r.SampleSites);
      const int64_t sum = std::accumulate(r.Weights->begin() + 1, r.Weights->end(), int64_t{0});
      WeightsAddUp.push_back(
          sum == r.TotalSites && static_cast<int>(r.Weights->size()) == r.SampleSites + 1 &&
          static_cast<int>(r.Seqs->at(0).size()) == r.SampleSites &&
          std::all_of(r.Weights->begin() + 1, r.Weights->end(), [](int w) { return w >= 1; }));
      if (r.Presets) {
        Presets.emplace_back();
        for (int i = 0; i < r.Presets->Count(); ++i) Presets.back().push_back((*r.Presets)[i].ModelName);
      }
      int fits = 0;
      TAdaptiveModelTest test(
          true, [&](const std::vector<const TModelCandidate*>& batch, const std::string&) {
            std::vector<TModelInfo> out;
            for (const TModelCandidate* c : batch) {
              if (call == StopAtCall && fits == StopAfterFits) {
                // A stop in the middle of the batch: what was fitted so far is the analysis's.
                for (const TModelInfo& m : out) results.Add(std::make_unique<TModelInfo>(m));
                TModelInfo unfinished;
                unfinished.ModelName = "JC";
                unfinished.FullName = "JC (full)";
                results.Add(std::make_unique<TModelInfo>(unfinished));  // BIC 0: never fitted
                throw EAbort("dorir ozodu analysis cancelled");
              }
              ++fits;
              TModelInfo m;
              m.ModelName = c->Name;
              m.FullName = c->Name + " (full)";
              std::tie(m.BIC, m.AICc) = Values(c->Name, r.Iteration);
              out.push_back(m);
            }
            return out;
          });
      test.BaseModelsOnly = r.BaseModelsOnly;
      if (r.Presets) test.SetPresetModels(*r.Presets);
      test.OnLogMessage = [](const std::string&) {};
      const bool ok = test.Execute(results);
      evaluated = test.NumModelsEvaluated;
      if (!ok && test.IsCancelled) throw EAbort("dorir ozodu analysis cancelled");
      if (!ok) throw EKestError("scripted test failed");
    };
  }
};

// Base models by a fixed order (GTR best), each variant a little better than its base.
std::pair<double, double> GtrBest(const std::string& name, int) {
  static const std::map<std::string, double> base = {{"GTR", 1000}, {"TN93", 1003}, {"HKY", 1020},
                                                     {"T92", 1040}, {"K2", 1060},   {"JC", 1100}};
  std::string b = name.substr(0, name.find('+'));
  double v = base.at(b);
  if (name.find("+G") != std::string::npos) v -= 30;
  if (name.find("+I") != std::string::npos) v -= 10;
  return {v, v};
}

std::vector<std::string> Messages(const TDorirOzodu& d) {
  std::vector<std::string> texts;
  for (size_t i = 1; i < d.RunLog.size(); ++i)
    texts.push_back(d.RunLog[i].substr(d.RunLog[i].find(" MB ") + 4));
  return texts;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TDorirOzodu Make(const TSeqList& seqs, const TSeqList& names, TScriptedTester& s, double percent = 10) {
  TDorirOzodu d(seqs, names, false, s.Tester(), 11);
  d.PercentSitesPerSubSample = percent;
  d.Clock = [] { return std::string("2026-01-02 03:04:05"); };
  d.Memory = [] { return 12.5; };
  return d;
}

TEST(DorirOzodu, TheSameBestTwiceStopsAndTheVariantsOfTheNearBaseModelsAreTestedOnce) {
  const TSeqList seqs = RandomAlignment(8, 2000), names = TaxonNames(8);
  TScriptedTester s;
  s.Values = GtrBest;
  TDorirOzodu d = Make(seqs, names, s);
  std::map<std::string, std::vector<std::string>> status;
  d.OnStatus = [&](const std::string& n, const std::string& v) { status[n].push_back(v); };
  ASSERT_TRUE(d.Execute()) << ::testing::PrintToString(d.Messages);
  EXPECT_EQ(d.Iteration, 2);
  ASSERT_EQ(s.Calls, 3);  // two base iterations and the remaining models
  EXPECT_EQ(std::count(s.WeightsAddUp.begin(), s.WeightsAddUp.end(), true), 3);
  EXPECT_LT(s.SampleSites[0], s.SampleSites[1]);
  EXPECT_EQ(s.SampleSites[1], s.SampleSites[2]);  // the variants on the last sample
  // GTR and TN93 (3 worse) are near; HKY (20 worse) is not.
  ASSERT_EQ(s.Presets.size(), 1u);
  EXPECT_EQ(s.Presets[0], (std::vector<std::string>{"GTR", "TN93"}));
  ASSERT_GT(d.FinalModels.Count(), 6);
  EXPECT_EQ(d.FinalModels[0].ModelName, "GTR+G+I");
  for (int i = 1; i < d.FinalModels.Count(); ++i) EXPECT_LE(d.FinalModels[i - 1].BIC, d.FinalModels[i].BIC);
  EXPECT_EQ(d.NumModelsEvaluated, 6 + 6 + 6);
  EXPECT_EQ(d.ModelSelectionCaption, TAdaptiveModelTest::OmittedModelsSentence(24 - d.FinalModels.Count()));
  const auto lines = Messages(d);
  EXPECT_TRUE(Has(lines, "same model (GTR (full)) found between iterations 1 and 2"))
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines,
                  "testing remaining nucleotide models (+G and +I) for 2 base models based on Bayesian "
                  "Information Criterion"));
  EXPECT_TRUE(Has(lines,
                  "iteration completed - current best model is GTR [BIC = 1,000.00]. Second best model is "
                  "TN93 [BIC = 1,003.00]"));
  // The summary rows and the header of the log, golden; the sample rows carry the time and memory given.
  const std::string p = Format("%.0n", static_cast<double>(d.NumSitePatterns));
  EXPECT_EQ(d.SummaryRows,
            (std::vector<std::pair<std::string, std::string>>{
                {"No. of Site Patterns", p},
                {"Starting Sample Size", Format("%.0n", static_cast<double>(d.SampleSizes[0]))},
                {"Final Sample Size", Format("%.0n", static_cast<double>(d.SitesPerSample))},
                {"No. of Iterations", "2"},
                {"No. of Models Evaluated", "18"}}));
  EXPECT_EQ(d.RunLog[0], "Time                 iter       nSites    nPatterns best-fit model" +
                             std::string(36, ' ') + "          BIC          RAM Info");
  EXPECT_EQ(d.RunLog[1],
            "2026-01-02 03:04:05     1            0            0 -                                  "
            "                          NA        12.50 MB random seed 11");
  EXPECT_TRUE(std::regex_search(d.RunLog.back(),
                                std::regex("^2026-01-02 03:04:05     2 +[0-9,]+ +[0-9,]+ GTR\\+G\\+I "
                                           "\\(full\\) +[0-9,.]+ +12.50 MB +Finished with 2 "
                                           "iterations increasing sample sizes from")))
      << d.RunLog.back();
  EXPECT_EQ(status["Current best model"].front(), "TBD");
  EXPECT_EQ(status["Current best model"].back(), "GTR+G+I (full)");
  EXPECT_EQ(status["No. of Site Patterns Sampled"].size(), 2u);
  EXPECT_EQ(status["Subsample size (%)"], (std::vector<std::string>{"10%", "20%"}));
  EXPECT_NE(d.Caption.find(" distinct site patterns ("), std::string::npos);
  EXPECT_NE(d.Caption.find("[{POST_PROCESS_CITATION:DorirOzoduCitation}]"), std::string::npos);
  EXPECT_EQ(d.Caption.find("double-check"), std::string::npos);
}

TEST(DorirOzodu, ABestThatKeepsChangingGrowsTheSampleUntilEveryPatternIsUsed) {
  const TSeqList seqs = RandomAlignment(6, 600), names = TaxonNames(6);
  TScriptedTester s;
  s.Values = [](const std::string& name, int iteration) {
    auto v = GtrBest(name, iteration);
    if (iteration % 2 == 0 && name == "HKY") v = {900, 900};
    return v;
  };
  TDorirOzodu d = Make(seqs, names, s, 30);
  ASSERT_TRUE(d.Execute()) << ::testing::PrintToString(d.Messages);
  EXPECT_EQ(d.PatternsSampled, d.NumSitePatterns);
  EXPECT_EQ(d.Iteration, static_cast<int>(d.SampleSizes.size()));
  EXPECT_GT(d.Iteration, 2);
  EXPECT_EQ(std::count(s.WeightsAddUp.begin(), s.WeightsAddUp.end(), true), s.Calls);
  const auto lines = Messages(d);
  EXPECT_TRUE(Has(lines, Format("max sample size (%.0n) reached. All unique site patterns have been used",
                                static_cast<double>(d.SitesPerSample))));
  EXPECT_TRUE(
      Has(lines, "Max sample size reached without a consistent results. Using last best-fit model found."));
  EXPECT_NE(d.Caption.find("all of which were used by DorirOzodu"), std::string::npos);
}

// A few distinct columns: the adaptive share is 30 % or more, so the whole alignment is the sample.
TEST(DorirOzodu, AnAdaptiveShareOfThirtyPercentOrMoreGivesOneIteration) {
  const TSeqList seqs = RandomAlignment(6, 500, 20), names = TaxonNames(6);
  TScriptedTester s;
  s.Values = GtrBest;
  TDorirOzodu d = Make(seqs, names, s);
  d.UseAdaptivePercentage = true;
  d.DoDoubleCheck = true;
  ASSERT_TRUE(d.Execute()) << ::testing::PrintToString(d.Messages);
  EXPECT_EQ(d.SitePercent, 100);
  EXPECT_EQ(d.Iteration, 1);
  EXPECT_EQ(d.SitesPerSample, 500);
  const auto lines = Messages(d);
  EXPECT_TRUE(Has(lines, "max sample size (500) reached. All unique site patterns have been used"));
  EXPECT_FALSE(
      Has(lines, "Max sample size reached without a consistent results. Using last best-fit model found."));
  EXPECT_TRUE(Has(
      lines, "skipping the double check option because the max sample size (500) has already been reached"));
  EXPECT_TRUE(
      Has(lines, Format("Finished with a single iteration having a sample size of 500 sites and %d unique "
                        "site patterns",
                        d.NumSitePatterns)))
      << ::testing::PrintToString(lines);
  EXPECT_EQ(d.Caption.find("double-check"), std::string::npos);
}

// The double check draws one more sample; its sentence compares the base models of the last two iterations.
TEST(DorirOzodu, TheDoubleCheckTestsOneMoreSampleAndItsSentenceFollowsItsBaseModels) {
  const TSeqList seqs = RandomAlignment(8, 2000), names = TaxonNames(8);
  for (const bool differs : {false, true}) {
    SCOPED_TRACE(differs);
    TScriptedTester s;
    s.Values = [differs](const std::string& name, int iteration) {
      auto v = GtrBest(name, iteration);
      if (differs && iteration == 3 && name == "TN93") v = {990, 990};
      return v;
    };
    TDorirOzodu d = Make(seqs, names, s);
    d.DoDoubleCheck = true;
    ASSERT_TRUE(d.Execute()) << ::testing::PrintToString(d.Messages);
    EXPECT_EQ(d.Iteration, 3);
    EXPECT_EQ(s.Calls, 4);
    EXPECT_TRUE(d.DoubleCheckRan);
    const auto lines = Messages(d);
    EXPECT_TRUE(Has(lines, "Performing double-check of results from 2 iterations"));
    // The final best is a variant, whose name is no base model's: the sentence still reports the check.
    EXPECT_NE(d.FinalModels[0].ModelName.find('+'), std::string::npos);
    if (differs) {
      EXPECT_NE(
          d.Caption.find("The double-check test was used to verify the best-fit model but this test was "
                         "inconclusive."),
          std::string::npos);
      EXPECT_TRUE(Has(lines,
                      "The double-check option failed to produce a consistent results. The result is the "
                      "best model [TN93 (full) BIC = 990.00] from the final iteration which differs from the "
                      "previous iteration [GTR (full) BIC = 1,000]"));
    } else {
      EXPECT_NE(d.Caption.find(" The double-check test succesfully verified the best-fit model."),
                std::string::npos);
    }
  }
}

// Retained base models: a BIC or AICc difference equal to the threshold within 1e-12 keeps the model.
TEST(DorirOzodu, ThresholdsKeepDifferencesEqualToThemWithinTolerance) {
  const TSeqList seqs = RandomAlignment(8, 2000), names = TaxonNames(8);
  TScriptedTester s;
  s.Values = [](const std::string& name, int) -> std::pair<double, double> {
    const std::string b = name.substr(0, name.find('+'));
    if (b == "GTR") return {1000, 1000};
    if (b == "TN93") return {1005 + 1e-13, 1010};  // BIC equal to the threshold
    if (b == "HKY") return {1010, 1005};           // AICc exactly at it
    if (b == "T92") return {1005.001, 1005.001};   // both above
    return {1100, 1100};
  };
  TDorirOzodu d = Make(seqs, names, s);
  ASSERT_TRUE(d.Execute()) << ::testing::PrintToString(d.Messages);
  ASSERT_EQ(s.Presets.size(), 1u);
  std::vector<std::string> kept = s.Presets[0];
  std::sort(kept.begin() + 1, kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"GTR", "HKY", "TN93"}));
  // Excluded base models stay in the final list.
  bool t92 = false;
  for (int i = 0; i < d.FinalModels.Count(); ++i) t92 = t92 || d.FinalModels[i].ModelName == "T92";
  EXPECT_TRUE(t92);
}

TEST(DorirOzodu, ACancelInTheFirstTestKeepsTheFittedModelsAsPartialResults) {
  const TSeqList seqs = RandomAlignment(8, 2000), names = TaxonNames(8);
  TScriptedTester s;
  s.Values = GtrBest;
  s.StopAtCall = 0;
  s.StopAfterFits = 3;
  TDorirOzodu d = Make(seqs, names, s);
  EXPECT_FALSE(d.Execute());
  EXPECT_TRUE(d.IsCancelled);
  EXPECT_EQ(d.Messages, std::vector<std::string>{"DorirOzodu cancelled by user"});
  ASSERT_TRUE(d.HasPartialResults());
  ASSERT_EQ(d.FinalModels.Count(), 3);  // the unfitted one (BIC 0) is left out
  EXPECT_EQ(d.FinalModels[0].ModelName, "GTR");
  EXPECT_TRUE(Has(Messages(d),
                  "DorirOzodu analysis aborted. Preparing partial results using models from previous "
                  "iteration"));
}

TEST(DorirOzodu, FailuresNameTheirCause) {
  const TSeqList names = TaxonNames(8);
  {
    const TSeqList seqs = RandomAlignment(8, 2000);
    TScriptedTester s;
    s.Values = GtrBest;
    TDorirOzodu d = Make(seqs, names, s);
    d.UseSmartFilters = false;
    EXPECT_FALSE(d.Execute());
    EXPECT_FALSE(d.IsCancelled);
    EXPECT_EQ(d.Messages, std::vector<std::string>{
                              "developer error. The DorirOzodu analysis should always use smart filters"});
    EXPECT_EQ(s.Calls, 0);
  }
  {
    const TSeqList seqs = RandomAlignment(8, 200);
    TScriptedTester s;
    s.Values = GtrBest;
    TDorirOzodu d = Make(seqs, names, s, 0.1);
    EXPECT_FALSE(d.Execute());
    ASSERT_EQ(d.Messages.size(), 1u);
    EXPECT_EQ(d.Messages[0],
              Format("Dorir Ozodu cannot continue because the number of unique site patterns (%.0n) is "
                     "too small given the proportion of site configurations being used (0.10) so "
                     "that the sample size becomes zero.",
                     static_cast<double>(d.NumSitePatterns)));
    EXPECT_EQ(s.Calls, 0);
  }
}

TEST(DorirOzodu, TheSameSeedGivesTheSameSamplesAndModels) {
  const TSeqList seqs = RandomAlignment(8, 2000), names = TaxonNames(8);
  std::vector<std::vector<int>> sizes;
  std::vector<std::string> best;
  for (const uint64_t seed : {11, 11, 12}) {
    TScriptedTester s;
    s.Values = [](const std::string& name, int iteration) {
      auto v = GtrBest(name, iteration);
      if (iteration < 3 && name == "HKY") v = {900.0 + iteration, 900.0 + iteration};
      return v;
    };
    TDorirOzodu d(seqs, names, false, s.Tester(), seed);
    d.PercentSitesPerSubSample = 7;
    ASSERT_TRUE(d.Execute());
    sizes.push_back(s.SampleSites);
    best.push_back(d.FinalModels[0].ModelName);
  }
  EXPECT_EQ(sizes[0], sizes[1]);
  EXPECT_EQ(best[0], best[1]);
}

// The thread on the likelihood engine, on the 30 x 1,500 GTR+I+G fixture and its true tree: the model chosen
// on the subsamples is ModelFinder's best by BIC on all sites (tests/data/modeltest/modelfinder_dna.tsv,
// GTR+F+I+G4), every record is a full-size BIC, and the records come published to the analysis.
// A model selection on the 30-taxon fixture and its tree (tests/data/modeltest), as the launcher leaves it.
void ModelSelectionInfo(TAnalysisInfo& info, const TStringList& seqs, const TStringList& names) {
  info.InitialUsrOperation = dtdoMLDorirOzodu;
  info.MyDistPack = std::make_unique<TDistPack>();
  info.MyDistPack->AddType(gdOneNuc);
  info.MyDistPack->AddType(gdHKY);
  info.MyTreePack = std::make_unique<TTreePack>();
  info.MyTreePack->AddType(ttModelTest);
  info.MyTreePack->AddType(ttUserTree);
  info.MyUserNewickTree = test::ReadNewick("../modeltest/dna30.nwk");
  info.MySeqStrings = &seqs;
  info.MyOtuNames.Assign(names);
  info.NoOfSeqs = seqs.Count();
  info.NoOfSites = static_cast<int32_t>(seqs[0].size());
  info.NumberOfThreads = 3;
  info.MLSearchFilter = -1;
  info.UseSmartFiltersForModelTest = true;
  info.PercentSitesPerSubSample = 20;
  for (const char* name : {"BIC Threshold", "AICc Threshold"}) {
    auto setting = std::make_unique<TIntegerAnalysisSetting>(0);
    setting->SetName(name);
    setting->SetStringValue("5");
    info.MySettings.emplace_back(name, std::move(setting));
  }
}

// A weighted subsample stands for the whole alignment: its fits equal those of the alignment that repeats
// every sampled site by its weight, +I included (the constant sites and the criteria count the weights).
TEST(DorirOzoduThread, AWeightedSubsampleFitsAsTheAlignmentOfItsRepeatedSites) {
  const TMLSeqData data = test::ReadMLPhylip("../modeltest/dna30.phy");
  const TSeqList full(data.Seqs.begin(), data.Seqs.end());
  TArrayOfInteger coverages(full.size(), 0);
  const int32_t patterns = CountSitePatterns(full, "ATUGC", coverages);
  TRandomEngine random(11);
  TSubsampleUpSample sample(1, random);
  sample.Subsample(full, patterns, 0.3);
  TSiteWeights weights(static_cast<size_t>(sample.NumSampledSites()) + 1, 0);
  TSeqList sampled;
  const auto sites = static_cast<int32_t>(full[0].size());
  sample.Upsample(sites, weights, sampled, true);
  TStringList weighted, repeated;
  for (const std::string& row : sampled) {
    weighted.Add(row);
    std::string r;
    for (size_t j = 0; j < row.size(); ++j) r.append(static_cast<size_t>(weights[j + 1]), row[j]);
    repeated.Add(r);
  }
  ASSERT_LT(weighted[0].size(), repeated[0].size());
  const std::vector<TModelCandidate> candidates = {{"GTR+G", "GTR", false, false, 4},
                                                   {"GTR+G+I", "GTR", false, true, 4}};
  const std::vector<const TModelCandidate*> batch = {&candidates[0], &candidates[1]};
  TAnalysisInfo a, b;
  ModelSelectionInfo(a, weighted, data.Names);
  ModelSelectionInfo(b, repeated, data.Names);
  const std::vector<TModelInfo> w = EngineBatchFitter(a, 2, &weights, sites)(batch, "Testing");
  const std::vector<TModelInfo> r = EngineBatchFitter(b, 2)(batch, "Testing");
  ASSERT_EQ(w.size(), 2u);
  ASSERT_EQ(r.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(w[i].ModelName);
    // Within the optimiser's convergence; counting the sampled sites only would move BIC by about 80.
    EXPECT_NEAR(w[i].LnL, r[i].LnL, 0.2);
    EXPECT_NEAR(w[i].BIC, r[i].BIC, 0.4);
    EXPECT_NEAR(w[i].AICc, r[i].AICc, 0.4);
    EXPECT_NEAR(w[i].PropOfInvar, r[i].PropOfInvar, 0.005);
    EXPECT_LE(w[i].PropOfInvar, 1.0);
  }
}

TEST(DorirOzoduThread, ChoosesModelFindersBestOnTheSimulatedAlignment) {
  TMLSeqData data = test::ReadMLPhylip("../modeltest/dna30.phy");
  TAnalysisInfo info;
  ModelSelectionInfo(info, data.Seqs, data.Names);
  SetDisplayLogs(true);
  struct TLogsOff {
    ~TLogsOff() { SetDisplayLogs(false); }
  } logsOff;
  TDorirOzoduThread thread(3);
  thread.Seed = 5;
  thread.MLAnalysisInfo = &info;
  ASSERT_TRUE(thread.Start());
  thread.WaitFor();
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  EXPECT_EQ(info.MySeqStrings, &data.Seqs);  // the full data are back
  ASSERT_TRUE(info.MyMLAnalyzer);
  const TModelInfoList& models = info.MyMLAnalyzer->ModelInfoList;
  ASSERT_GE(models.Count(), 6);
  EXPECT_EQ(models[0].ModelName, "GTR+G+I");
  // On the scale of the whole alignment: ModelFinder's best has BIC 45,086 on all 1,500 sites.
  EXPECT_NEAR(models[0].BIC, 45086, 45086 * 0.05);
  EXPECT_EQ(thread.ModelsAnalysed, models.Count());
  EXPECT_GE(info.NumSitesPerSubSample, 1);
  EXPECT_NE(info.DorirOzoduCaption.find("used by DorirOzodu"), std::string::npos);
  EXPECT_NE(info.ModelSelectionCaption.find("ML calculations were omitted for"), std::string::npos);
  // The run log goes to the analysis, with the child tests' lines in it.
  ASSERT_TRUE(info.LbsRunLog);
  const std::string log = info.LbsRunLog->Text();
  EXPECT_NE(log.find("random seed 5"), std::string::npos);
  EXPECT_NE(log.find("--- evaluated GTR"), std::string::npos) << log;
  EXPECT_NE(log.find("remaining models completed"), std::string::npos);
}

}  // namespace dorir_ozodu_test
}  // namespace kest
