// The filtered model test's stages on a scripted fitter: BIC and AICc per model name from a table, no
// likelihood engine.
#include "methods/AdaptiveModelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "ml/MLTreeTestData.h"
#include "ml/ModelTestThread.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "support/ModelFinderTable.h"

namespace kest {
namespace {

struct TScript {
  std::map<std::string, std::pair<double, double>> Values;  // name -> BIC, AICc; others far worse
  std::vector<std::vector<std::string>> Batches;
  int StopAtBatch = -1;
  int StopAfterModels = -1;  // a stop inside a batch once this many models are fitted in all
  int Fitted = 0;
  TAdaptiveModelTest::TBatchFitter Fitter() {
    return [this](const std::vector<const TModelCandidate*>& batch, const std::string&) {
      if (static_cast<int>(Batches.size()) == StopAtBatch) throw EAbort("model selection analysis cancelled");
      Batches.emplace_back();
      std::vector<TModelInfo> out;
      for (const TModelCandidate* c : batch) {
        if (Fitted == StopAfterModels) throw EBatchStopped("model selection analysis cancelled", out);
        ++Fitted;
        Batches.back().push_back(c->Name);
        TModelInfo m;
        m.ModelName = c->Name;
        m.FullName = c->Name + " (full)";
        const auto v = Values.find(c->Name);
        m.BIC = v == Values.end() ? 5000 : v->second.first;
        m.AICc = v == Values.end() ? 5000 : v->second.second;
        out.push_back(m);
      }
      return out;
    };
  }
};

std::vector<std::string> Names(const TModelInfoList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i].ModelName);
  return names;
}

// The log's texts without the time column.
std::vector<std::string> Texts(const TAdaptiveModelTest& t) {
  std::vector<std::string> texts;
  for (size_t i = 1; i < t.RunLog.size(); ++i) texts.push_back(t.RunLog[i].substr(21));
  return texts;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(AdaptiveModelTest, BaseThresholdsKeepTheFamiliesThatPassOne) {
  TScript s;
  // Best GTR; TN93 6 worse in BIC, 4 in AICc (stays); HKY 6 and 6 (goes); T92 exactly 5 and 5 (stays).
  s.Values = {{"GTR", {100, 100}}, {"TN93", {106, 104}}, {"HKY", {106, 106}},
              {"T92", {105, 105}}, {"GTR+G", {90, 90}},  {"TN93+G+I", {95, 95}}};
  TAdaptiveModelTest t(true, s.Fitter());
  t.Clock = [] { return std::string("2026-01-02 03:04:05"); };
  TModelInfoList results;
  ASSERT_TRUE(t.Execute(results));
  ASSERT_EQ(s.Batches.size(), 2u);
  EXPECT_EQ(s.Batches[1], (std::vector<std::string>{"GTR+I", "GTR+G", "GTR+G+I", "TN93+I", "TN93+G",
                                                    "TN93+G+I", "T92+I", "T92+G", "T92+G+I"}));
  EXPECT_EQ(t.NumModelsEvaluated, 15);
  EXPECT_EQ(t.NumModelsSkipped, 9);
  // Three base models; then, against GTR+G, the three kept base models and the seven far variants.
  EXPECT_EQ(t.NumModelsExcluded, 3 + 10);
  EXPECT_EQ(results.Count(), 15);
  EXPECT_EQ(results[0].ModelName, "GTR+G");
  EXPECT_EQ(results[1].ModelName, "TN93+G+I");
  EXPECT_EQ(t.NumModelsWithResults, 15);
  EXPECT_EQ(
      t.ModelSelectionCaption,
      "To enhance computational efficiency, ML calculations were omitted for 9 substitution models deemed "
      "likely suboptimal based on BIC and AICc values of base models");
  EXPECT_EQ(t.RunLog[0], "Time                 Info");
  const auto log = Texts(t);
  const std::vector<std::string> head = {
      "starting adaptive model selection analysis with BIC threshold = 5.00 and AICc threshold = 5.00",
      "Initializing base DNA models",
      "testing 6 base nucleotide models for best-fit based on BIC and AICc",
      "evaluated GTR        BIC = 100         AICc = 100",
  };
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4), head);
  EXPECT_TRUE(Has(log,
                  "excluding HKY        \xCE\x94"
                  "BIC = 6.00      \xCE\x94"
                  "AIC = 6.00"));
  EXPECT_FALSE(Has(log,
                   "excluding TN93       \xCE\x94"
                   "BIC = 6.00      \xCE\x94"
                   "AIC = 4.00"));
  EXPECT_TRUE(Has(log, "current best base model is GTR [BIC = 100]. Second best model is T92 [BIC = 105]"));
  EXPECT_TRUE(Has(log, "continuing with 3 base models out of 6 initial candidate base models"));
  EXPECT_TRUE(Has(log, "models under consideration = GTR, T92, TN93"));
  EXPECT_TRUE(Has(log, "skipping test for HKY+I          - already excluded"));
  EXPECT_TRUE(Has(log, "15 models were evaluated and 9 models were skipped"));
  EXPECT_TRUE(Has(log, "finalizing with 15 models out of 24 candidate models"));
  EXPECT_EQ(log.back(), "models under consideration = GTR+G, TN93+G+I");
}

TEST(AdaptiveModelTest, OneKeptModelWritesTheSingleModelLine) {
  TScript s;
  s.Values = {{"JC", {10, 10}}};
  TAdaptiveModelTest t(true, s.Fitter());
  TModelInfoList results;
  ASSERT_TRUE(t.Execute(results));
  const auto log = Texts(t);
  EXPECT_TRUE(Has(log, "current best base model is JC [BIC = 10]."));
  // The best is never excluded; only its family's variants are fitted.
  EXPECT_EQ(s.Batches[1], (std::vector<std::string>{"JC+I", "JC+G", "JC+G+I"}));
  EXPECT_EQ(results[0].ModelName, "JC");
}

TEST(AdaptiveModelTest, FreqModelReplacesItsPlainModelOnlyBeyondTheMargin) {
  TScript s;
  // JTT+F beats JTT by 6 in both: it replaces it. WAG+F beats WAG by exactly 5: both stay.
  s.Values = {{"JTT", {1000, 1000}}, {"JTT+F", {994, 994}}, {"WAG", {998, 998}}, {"WAG+F", {993, 993}}};
  TAdaptiveModelTest t(false, s.Fitter());
  // The per-thread rows are cleared before each variant batch, not before the base models.
  std::vector<size_t> clearedBefore;
  t.OnVariantStage = [&] { clearedBefore.push_back(s.Batches.size()); };
  TModelInfoList results;
  ASSERT_TRUE(t.Execute(results));
  ASSERT_EQ(s.Batches.size(), 3u);
  EXPECT_EQ(clearedBefore, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(s.Batches[1], (std::vector<std::string>{"JTT+F", "WAG+F"}));
  const auto log = Texts(t);
  EXPECT_TRUE(Has(log, "replaced JTT model (BIC = 1,000, AICc = 1,000) with JTT+F (BIC = 994, AICc = 994)"));
  EXPECT_FALSE(Has(log, "replaced WAG model (BIC = 998, AICc = 998) with WAG+F (BIC = 993, AICc = 993)"));
  EXPECT_TRUE(Has(log, "skipping test for LG+F           - already excluded"));
  // +F variants only where the family's +F model is kept; plain ones where any family member is.
  const auto& gi = s.Batches[2];
  for (const char* name : {"JTT+I", "JTT+G+I+F", "WAG+G", "WAG+I+F"})
    EXPECT_NE(std::find(gi.begin(), gi.end(), name), gi.end()) << name;
  for (const char* name : {"LG+G", "Poisson+I"})
    EXPECT_EQ(std::find(gi.begin(), gi.end(), name), gi.end()) << name;
  EXPECT_EQ(results[0].ModelName, "WAG+F");
  // The replaced model is still reported.
  const std::vector<std::string> names = Names(results);
  EXPECT_NE(std::find(names.begin(), names.end(), "JTT"), names.end());
  EXPECT_LT(t.NumModelsEvaluated, 64);
}

// A plain model that fails after the +F stage takes its family's variants off the list, though its +F model
// passed; the best model's family is never taken off.
TEST(AdaptiveModelTest, FailingPlainModelAfterTheFreqStageDropsItsFamily) {
  TScript s;
  s.Values = {{"JTT", {1000, 1000}}, {"JTT+F", {998, 998}}, {"WAG", {1004, 1004}}, {"WAG+F", {1002, 1002}}};
  TAdaptiveModelTest t(false, s.Fitter());
  TModelInfoList results;
  ASSERT_TRUE(t.Execute(results));
  const auto log = Texts(t);
  EXPECT_TRUE(
      Has(log, "excluding WAG+G      from the candidate list because WAG +F has high BIC and AICc values"));
  const auto& gi = s.Batches[2];
  for (const auto& name : gi) EXPECT_NE(name.rfind("WAG", 0), 0u) << name;
  EXPECT_NE(std::find(gi.begin(), gi.end(), "JTT+G"), gi.end());
}

TEST(AdaptiveModelTest, BaseModelsOnlyAndPresets) {
  {
    TScript s;
    s.Values = {{"GTR", {100, 100}}, {"JC", {900, 900}}};
    TAdaptiveModelTest t(true, s.Fitter());
    t.BaseModelsOnly = true;
    TModelInfoList results;
    ASSERT_TRUE(t.Execute(results));
    EXPECT_EQ(s.Batches.size(), 1u);
    EXPECT_EQ(t.NumModelsExcluded, 0);
    EXPECT_EQ(results.Count(), 6);
    EXPECT_EQ(results[0].ModelName, "GTR");
    EXPECT_EQ(results[1].ModelName, "JC");
    const auto log = Texts(t);
    EXPECT_TRUE(Has(log, "Skipping +G and +I models for now"));
    EXPECT_EQ(log[0], "Initializing base DNA models");
  }
  {
    TScript s;
    s.Values = {{"HKY+G", {50, 50}}};
    TModelInfoList presets;
    for (const char* name : {"HKY", "K2"}) {
      auto m = std::make_unique<TModelInfo>();
      m->ModelName = name;
      m->BIC = m->AICc = name[0] == 'H' ? 100 : 102;
      presets.Add(std::move(m));
    }
    TAdaptiveModelTest t(true, s.Fitter());
    t.SetPresetModels(presets);
    TModelInfoList results;
    ASSERT_TRUE(t.Execute(results));
    ASSERT_EQ(s.Batches.size(), 1u);
    EXPECT_EQ(s.Batches[0],
              (std::vector<std::string>{"HKY+I", "HKY+G", "HKY+G+I", "K2+I", "K2+G", "K2+G+I"}));
    EXPECT_EQ(t.NumPresetModels, 2);
    for (const auto& line : Texts(t)) EXPECT_EQ(line.find("finalizing"), std::string::npos) << line;
    EXPECT_EQ(results[0].ModelName, "HKY+G");
  }
}

TEST(AdaptiveModelTest, CancelInTheVariantsPublishesTheBaseResults) {
  TScript s;
  s.Values = {{"GTR", {100, 100}}, {"TN93", {101, 101}}};
  s.StopAtBatch = 1;
  TAdaptiveModelTest t(true, s.Fitter());
  TModelInfoList results;
  EXPECT_FALSE(t.Execute(results));
  EXPECT_TRUE(t.IsCancelled);
  EXPECT_EQ(results.Count(), 6);
  EXPECT_EQ(results[0].ModelName, "GTR");
  EXPECT_EQ(t.Messages, (std::vector<std::string>{"model selection analysis cancelled"}));
  EXPECT_EQ(
      t.ModelSelectionCaption,
      "To enhance computational efficiency, ML calculations were omitted for 18 substitution models deemed "
      "likely suboptimal based on BIC and AICc values of base models");
  EXPECT_EQ(Texts(t).back(), "model selection was cancelled but results for 6 models are available");
}

// A stop inside a batch publishes every model fitted so far, not only the whole batches.
TEST(AdaptiveModelTest, StopInsideABatchPublishesTheModelsFittedSoFar) {
  struct TCase {
    int StopAfter;
    int Published;
    int Variants;  // of those published
  } cases[] = {{3, 3, 0}, {0, 0, 0}, {8, 8, 2}, {6, 6, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.StopAfter);
    TScript s;
    s.Values = {{"GTR", {100, 100}}, {"TN93", {101, 101}}};
    s.StopAfterModels = c.StopAfter;
    TAdaptiveModelTest t(true, s.Fitter());
    t.Clock = [] { return std::string("2026-01-02 03:04:05"); };
    TModelInfoList results;
    EXPECT_FALSE(t.Execute(results));
    EXPECT_TRUE(t.IsCancelled);
    EXPECT_EQ(results.Count(), c.Published);
    EXPECT_EQ(t.NumModelsWithResults, c.Published);
    EXPECT_EQ(t.NumModelsEvaluated, c.Published);
    const auto names = Names(results);
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.find('+') != std::string::npos; }),
              c.Variants)
        << ::testing::PrintToString(names);
    for (int i = 1; i < results.Count(); ++i) EXPECT_LE(results[i - 1].BIC, results[i].BIC);
    if (c.Published > 0) {
      EXPECT_EQ(Texts(t).back(),
                Format("model selection was cancelled but results for %d models are available", c.Published));
      EXPECT_EQ(t.ModelSelectionCaption, TAdaptiveModelTest::OmittedModelsSentence(24 - c.Published));
    } else {
      EXPECT_EQ(Texts(t).back(), "model selection analysis cancelled");
    }
  }
}

// The engine's fits on the seeded GTR+I+G alignment of 30 taxa and its tree (tests/data/modeltest): every
// record of the filtered test is the full test's record of that model, with the same best model by BIC and
// fewer fits (both with five gamma categories).
TEST(AdaptiveModelTest, EngineRecordsEqualTheFullTestsOnFewerFits) {
  TMLSeqData data = test::ReadMLPhylip("../modeltest/dna30.phy");
  // Its first 1,000 sites keep the run short.
  for (int i = 0; i < data.Seqs.Count(); ++i) data.Seqs[i].resize(1000);
  auto info = [&data](TAnalysisInfo& a) {
    a.MyDistPack = std::make_unique<TDistPack>();
    a.MyDistPack->AddType(gdOneNuc);
    a.MyDistPack->AddType(gdHKY);
    a.MyTreePack = std::make_unique<TTreePack>();
    a.MyTreePack->AddType(ttModelTest);
    a.MyTreePack->AddType(ttUserTree);
    a.MyUserNewickTree = test::ReadNewick("../modeltest/dna30.nwk");
    a.MySeqStrings = &data.Seqs;
    a.MyOtuNames.Assign(data.Names);
    a.NoOfSeqs = data.Seqs.Count();
    a.NoOfSites = static_cast<int32_t>(data.Seqs[0].size());
    a.NumberOfThreads = 3;
    a.MLSearchFilter = -1;
  };
  TAnalysisInfo fullInfo;
  info(fullInfo);
  TModelTestThread full(nullptr, 3);
  full.MLAnalysisInfo = &fullInfo;
  ASSERT_TRUE(full.Start());
  full.WaitFor();
  ASSERT_TRUE(full.Success()) << full.GetMessagesText();
  const TModelInfoList& all = fullInfo.MyMLAnalyzer->ModelInfoList;
  ASSERT_EQ(all.Count(), 24);
  std::map<std::string, const TModelInfo*> byName;
  const TModelInfo* bestFull = &all[0];
  for (int i = 0; i < all.Count(); ++i) {
    byName[all[i].ModelName] = &all[i];
    if (all[i].BIC < bestFull->BIC) bestFull = &all[i];
  }

  TAnalysisInfo filteredInfo;
  info(filteredInfo);
  TAdaptiveModelTest t(true, EngineBatchFitter(filteredInfo, 3));
  TModelInfoList results;
  ASSERT_TRUE(t.Execute(results)) << ::testing::PrintToString(t.Messages);
  EXPECT_LT(t.NumModelsEvaluated, 24);
  EXPECT_EQ(results.Count(), t.NumModelsEvaluated);
  for (int i = 0; i < results.Count(); ++i) {
    ASSERT_TRUE(byName.count(results[i].ModelName)) << results[i].ModelName;
    EXPECT_NEAR(results[i].LnL, byName.at(results[i].ModelName)->LnL, 1e-6) << results[i].ModelName;
  }
  EXPECT_EQ(results[0].ModelName, bestFull->ModelName);
}

// A stop that reaches the variants' fitter before it fitted anything (a busy machine starts the child late):
// the partial result is the base models once, never the earlier batch's records a second time.
TEST(AdaptiveModelTest, AStopBeforeTheVariantsFitKeepsEachBaseModelOnce) {
  TMLSeqData data = test::ReadMLPhylip("../modeltest/dna30.phy");
  for (int i = 0; i < data.Seqs.Count(); ++i) data.Seqs[i].resize(300);
  TAnalysisInfo info;
  info.MyDistPack = std::make_unique<TDistPack>();
  info.MyDistPack->AddType(gdOneNuc);
  info.MyDistPack->AddType(gdHKY);
  info.MyTreePack = std::make_unique<TTreePack>();
  info.MyTreePack->AddType(ttModelTest);
  info.MyTreePack->AddType(ttUserTree);
  info.MyUserNewickTree = test::ReadNewick("../modeltest/dna30.nwk");
  info.MySeqStrings = &data.Seqs;
  info.MyOtuNames.Assign(data.Names);
  info.NoOfSeqs = data.Seqs.Count();
  info.NoOfSites = static_cast<int32_t>(data.Seqs[0].size());
  info.NumberOfThreads = 1;
  info.MLSearchFilter = -1;
  int children = 0;
  // The second batch's child is stopped as it is handed over, before it runs.
  TAdaptiveModelTest t(true, EngineBatchFitter(info, 1, nullptr, 0, [&children](TKESTThread* child) {
                         if (child && ++children == 2) child->RequestStop();
                       }));
  TModelInfoList results;
  EXPECT_FALSE(t.Execute(results));
  EXPECT_TRUE(t.IsCancelled);
  ASSERT_EQ(children, 2);
  std::map<std::string, int> seen;
  for (int i = 0; i < results.Count(); ++i) ++seen[results[i].ModelName];
  EXPECT_EQ(seen, (std::map<std::string, int>{
                      {"GTR", 1}, {"HKY", 1}, {"JC", 1}, {"K2", 1}, {"T92", 1}, {"TN93", 1}}));
}

// Beside ModelFinder (tests/data/modeltest/run_peers.sh: TESTONLY over the same candidates on the same tree,
// four gamma categories, each model's own converged fit): with NumGammaCats 4 every record the filtered test
// fits has the peer's log likelihood, and both choose the same best model on the DNA and protein fixtures.
TEST(AdaptiveModelTest, EngineAtFourGammaCategoriesChoosesModelFindersBest) {
  struct TExactRates {
    TGammaCategoryRatesSource Saved = SetGammaCategoryRatesSource(ExactGammaCategoryRates);
    ~TExactRates() { SetGammaCategoryRatesSource(Saved); }
  } exact;
  struct TCase {
    const char* Fixture;
    const char* Peer;
    bool Dna;
    int Candidates;
  } cases[] = {{"dna30", "modelfinder_dna.tsv", true, 24}, {"prot20", "modelfinder_prot.tsv", false, 64}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TMLSeqData data = test::ReadMLPhylip(std::string("../modeltest/") + c.Fixture + ".phy");
    TAnalysisInfo info;
    info.MyDistPack = std::make_unique<TDistPack>();
    info.MyDistPack->AddType(c.Dna ? gdOneNuc : gdAmino);
    info.MyDistPack->AddType(c.Dna ? gdHKY : gdWAG);
    info.MyTreePack = std::make_unique<TTreePack>();
    info.MyTreePack->AddType(ttModelTest);
    info.MyTreePack->AddType(ttUserTree);
    info.MyUserNewickTree = test::ReadNewick(std::string("../modeltest/") + c.Fixture + ".nwk");
    info.MySeqStrings = &data.Seqs;
    info.MyOtuNames.Assign(data.Names);
    info.NoOfSeqs = data.Seqs.Count();
    info.NoOfSites = static_cast<int32_t>(data.Seqs[0].size());
    info.NumberOfThreads = 4;
    info.MLSearchFilter = -1;
    TAdaptiveModelTest t(c.Dna, EngineBatchFitter(info, 4));
    t.NumGammaCats = 4;
    TModelInfoList results;
    ASSERT_TRUE(t.Execute(results)) << ::testing::PrintToString(t.Messages);
    EXPECT_LT(t.NumModelsEvaluated, c.Candidates);
    EXPECT_EQ(results.Count(), t.NumModelsEvaluated);
    const auto peer = test::ModelFinderTable(c.Peer);
    std::string peerBest;
    for (const auto& [name, row] : peer)
      if (peerBest.empty() || row.BIC < peer.at(peerBest).BIC) peerBest = name;
    int matched = 0;
    for (int i = 0; i < results.Count(); ++i) {
      const auto it = peer.find(test::ModelFinderName(results[i].ModelName));
      if (it == peer.end()) continue;  // T92, which the peer does not offer
      SCOPED_TRACE(results[i].ModelName);
      ++matched;
      EXPECT_NEAR(results[i].LnL, it->second.LnL, 0.05);
      EXPECT_EQ(results[i].NoOfParams, it->second.K);
    }
    EXPECT_GE(matched, results.Count() - 4);
    EXPECT_EQ(test::ModelFinderName(results[0].ModelName), peerBest);
  }
}

TEST(AdaptiveModelTest, LogCallbackLeavesTheRunLogEmpty) {
  TScript s;
  std::vector<std::string> lines;
  TAdaptiveModelTest t(true, s.Fitter());
  t.OnLogMessage = [&](const std::string& line) { lines.push_back(line); };
  TModelInfoList results;
  ASSERT_TRUE(t.Execute(results));
  EXPECT_TRUE(t.RunLog.empty());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[1], "--- Initializing base DNA models");
}

}  // namespace
}  // namespace kest
