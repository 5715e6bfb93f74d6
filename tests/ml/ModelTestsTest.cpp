// Model tests: the records beside the peers' fits, the worker count and its memory budget, stops, failures
// and two tests at once; the model-test thread as a launcher starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/SystemMemory.h"
#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "ml/MLTreeTestData.h"
#include "ml/ModelTestThread.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/threads/TestModelsThread.h"
#include "tree/TreeData.h"

namespace kest {
namespace {

using test::ReadMLPhylip;
using test::ReadNewick;
using test::TreeFromNewick;

// Swaps the process-wide source of category rates for the exact one and puts the previous one back
// when the scope ends, even if an assertion leaves the test early. Declare it before the fits that
// need it.
struct TExactGammaRates {
  TExactGammaRates() : Saved(SetGammaCategoryRatesSource(ExactGammaCategoryRates)) {}
  ~TExactGammaRates() { SetGammaCategoryRatesSource(Saved); }
  TGammaCategoryRatesSource Saved;
};

// Makes the system appear to have the given number of free bytes. The destructor removes the
// override altogether instead of restoring an earlier one, so when two of these overlap, the newer
// one rules and the first to be destroyed ends both.
struct TMemory {
  explicit TMemory(int64_t bytes) {
    SetAvailablePhysicalMemoryQuery([bytes] { return bytes; });
  }
  ~TMemory() { SetAvailablePhysicalMemoryQuery(nullptr); }
};

struct TPeerRow {
  double LnL = 0, AICc = 0, BIC = 0;
  int K = 0;
};

// model -> row of a peer table of tests/data/modeltest (comment lines skipped); with a fit_lnL column the
// log likelihood is that of the model's own converged fit.
std::map<std::string, TPeerRow> PeerTable(const std::string& file) {
  std::ifstream in(test::DataPath("modeltest/" + file));
  std::map<std::string, TPeerRow> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The first line that is neither empty nor a comment holds the column names, which would not
    // parse as numbers.
    if (header) {
      header = false;
      continue;
    }
    std::istringstream s(line);
    std::string f[6];
    // A row with fewer than six fields leaves the remaining strings empty, which is how tables
    // without a fit column pass the check below.
    for (auto& x : f) std::getline(s, x, '\t');
    TPeerRow r;
    r.LnL = std::stod(f[1]);
    r.K = std::stoi(f[2]);
    if (!f[5].empty()) {
      // ModelFinder's criteria moved to the converged fit of the same model.
      const double fit = std::stod(f[5]);
      // Both criteria are -2 lnL plus a penalty that does not depend on the fit, so a better fit
      // moves them by twice the gain. With lnL -1000, fit -999.5 and BIC 2100 the result is 2099.
      // LnL must be replaced last because both lines still need the old value.
      r.AICc = std::stod(f[3]) - 2 * (fit - r.LnL);
      r.BIC = std::stod(f[4]) - 2 * (fit - r.LnL);
      r.LnL = fit;
    }
    rows[f[0]] = r;
  }
  // A file that cannot be opened also ends here, since the read loop then never runs.
  if (rows.empty()) throw std::runtime_error("missing peer table " + file);
  return rows;
}

// Our record's name as the peer writes it ("GTR+G+I" -> "GTR+F+I+G4", "WAG+G+I+F" -> "WAG+F+I+G4").
std::string PeerName(const std::string& ours) {
  // Without a suffix find gives npos, and the whole name is the base. "TN93+G+I" splits into
  // "TN93" and "+G+I" and comes out as "TN+F+I+G4".
  const size_t plus = ours.find('+');
  std::string base = ours.substr(0, plus);
  const std::string rest = plus == std::string::npos ? "" : ours.substr(plus);
  const bool g = rest.find("+G") != std::string::npos, i = rest.find("+I") != std::string::npos;
  bool f = rest.find("+F") != std::string::npos;
  static const std::map<std::string, std::string> names = {
      {"TN93", "TN"}, {"K2", "K2P"}, {"mtREV24", "mtREV"}};
  if (names.count(base)) base = names.at(base);
  // Runs after the renaming, hence "TN" and not "TN93". These families count their base
  // frequencies, which the peer marks with +F and our names do not.
  if (base == "GTR" || base == "TN" || base == "HKY") f = true;
  return base + (f ? "+F" : "") + (i ? "+I" : "") + (g ? "+G4" : "");
}

std::unique_ptr<TMLTreeAnalyzer> Analyzer(const std::string& file, bool userTree, int32_t sites = 0,
                                          std::unique_ptr<TGammaRateVariationModel> model = nullptr) {
  // Paths are relative to the fixture folder of the tree tests, so the model test data is reached
  // through "../modeltest/".
  TMLSeqData data = ReadMLPhylip(file + ".phy");
  auto seqs = std::make_unique<TStringList>(data.Seqs);
  if (sites > 0)
    for (int i = 0; i < seqs->Count(); ++i) (*seqs)[i].resize(static_cast<size_t>(sites));
  std::unique_ptr<TTreeData> tree;
  if (userTree) tree = TreeFromNewick(ReadNewick(file + ".nwk"), data.Names);
  // A nucleotide start model is the default; protein data has to bring its own. The analyzer takes
  // ownership of the sequences, the tree and the model, and a null tree means that none was
  // supplied.
  if (!model) model = std::make_unique<THKYModel>(false, 0, 1);
  auto a = std::make_unique<TMLTreeAnalyzer>(std::move(seqs), std::move(tree), std::move(model));
  a->NoOfGammaCats = 4;
  return a;
}

// Pairs the peer puts apart by more than 0.1 come in the same order in ours.
void ExpectSameOrder(const std::vector<std::pair<double, double>>& peerAndOurs, const char* criterion) {
  SCOPED_TRACE(criterion);
  // Visits each pair in both directions, so it does not matter which entry is the better one. Peer
  // values 100.0 and 100.05 are left unchecked, while 100.0 and 100.2 need ours to be strictly
  // smaller for the first.
  for (size_t a = 0; a < peerAndOurs.size(); ++a)
    for (size_t b = 0; b < peerAndOurs.size(); ++b)
      if (peerAndOurs[a].first + 0.1 < peerAndOurs[b].first)
        EXPECT_LT(peerAndOurs[a].second, peerAndOurs[b].second);
}

void CompareWithModelFinder(TMLTreeAnalyzer& a, const std::string& table, size_t expected) {
  const auto peer = PeerTable(table);
  std::vector<std::pair<double, double>> bic, aicc;
  size_t matched = 0;
  for (int i = 0; i < a.ModelInfoList.Count(); ++i) {
    const TModelInfo& m = a.ModelInfoList[i];
    const auto it = peer.find(PeerName(m.ModelName));
    // Records the peer has no row for are passed over here; the count after the loop keeps that
    // from hiding a naming mistake.
    if (it == peer.end()) continue;
    SCOPED_TRACE(m.ModelName);
    ++matched;
    EXPECT_NEAR(m.LnL, it->second.LnL, 0.05);
    EXPECT_EQ(m.NoOfParams, it->second.K);
    bic.emplace_back(it->second.BIC, m.BIC);
    aicc.emplace_back(it->second.AICc, m.AICc);
  }
  // Without this the test would pass even if no name matched at all.
  EXPECT_EQ(matched, expected);
  ExpectSameOrder(bic, "BIC");
  ExpectSameOrder(aicc, "AICc");
}

TEST(ModelTests, NucleotideRecordsFollowModelFinderAndBaseml) {
  TExactGammaRates exact;
  auto a = Analyzer("../modeltest/dna30", true);
  a->TestDNAModels(8);
  ASSERT_EQ(a->ModelInfoList.Count(), 24);
  EXPECT_EQ(a->NoOfTestedModels(), 24);
  // The candidates in their order: six families, each plain, +I, +G, +G+I.
  const char* families[] = {"GTR", "TN93", "HKY", "T92", "K2", "JC"};
  const char* variants[] = {"", "+I", "+G", "+G+I"};
  // Family is i / 4 and variant i % 4, so index 12 is T92 and index 14 is T92+G, the two looked up
  // by number below.
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(a->ModelInfoList[i].ModelName, std::string(families[i / 4]) + variants[i % 4]);
  // Twenty of the 24 records must find a row here. T92 is compared with baseml's table instead.
  CompareWithModelFinder(*a, "modelfinder_dna.tsv", 20);
  const auto t92 = PeerTable("baseml_t92.tsv");
  EXPECT_NEAR(a->ModelInfoList[12].LnL, t92.at("T92").LnL, 0.05);
  EXPECT_NEAR(a->ModelInfoList[14].LnL, t92.at("T92+G").LnL, 0.05);
  // baseml leaves the counted G+C content out of its count, which we (like ModelFinder's +F) include.
  EXPECT_EQ(a->ModelInfoList[12].NoOfParams, t92.at("T92").K + 1);
}

TEST(ModelTests, ProteinRecordsFollowModelFinder) {
  TExactGammaRates exact;
  // The start model has to suit amino acid data, so the nucleotide default of the helper will not
  // do.
  auto a = Analyzer("../modeltest/prot20", true, 0, std::make_unique<TWAGModel>(false, 0, false, 1));
  a->TestProteinModels(8);
  ASSERT_EQ(a->ModelInfoList.Count(), 64);
  EXPECT_EQ(a->ModelInfoList[0].ModelName, "Dayhoff");
  EXPECT_EQ(a->ModelInfoList[7].ModelName, "Dayhoff+G+I+F");
  EXPECT_EQ(a->ModelInfoList[63].ModelName, "Poisson+G+I+F");
  CompareWithModelFinder(*a, "modelfinder_prot.tsv", 64);
}

// Six of the candidates on the first 300 sites of the small fixture, without a user tree.
std::vector<std::unique_ptr<TGammaRateVariationModel>> SomeModels() {
  auto all = MakeDNATestModels(4);
  std::vector<std::unique_ptr<TGammaRateVariationModel>> some;
  // By the candidate order these are GTR, GTR+G+I, HKY+I, T92+G, K2+G and JC+G+I. The stop test
  // relies on the first two. Models not picked are freed with the full list.
  for (size_t i : {0u, 3u, 9u, 14u, 18u, 23u}) some.push_back(std::move(all[i]));
  return some;
}

// The pointers are valid only while the source vector keeps its models, so the caller must hold on
// to it for the whole run.
std::vector<TGammaRateVariationModel*> Borrow(
    const std::vector<std::unique_ptr<TGammaRateVariationModel>>& m) {
  std::vector<TGammaRateVariationModel*> r;
  for (const auto& x : m) r.push_back(x.get());
  return r;
}

// Puts the fitted values into plain vectors that can be compared exactly with ==.
std::vector<std::vector<double>> Records(const TMLTreeAnalyzer& a) {
  std::vector<std::vector<double>> r;
  for (int i = 0; i < a.ModelInfoList.Count(); ++i) {
    const TModelInfo& m = a.ModelInfoList[i];
    r.push_back({m.LnL, m.AICc, m.BIC, m.Gamma, m.PropOfInvar, static_cast<double>(m.NoOfParams)});
  }
  return r;
}

TEST(ModelTests, OneAndEightWorkersGiveIdenticalRecords) {
  std::vector<std::vector<std::vector<double>>> runs;
  // Each run gets new models and a new analyzer, because fitting changes the models and a second
  // run would otherwise start from the results of the first.
  for (int32_t threads : {1, 8}) {
    auto a = Analyzer("sim12", false, 300);
    const auto models = SomeModels();
    a->RunDNAModelTest(true, Borrow(models), threads);
    // Eight allowed threads shrink to six, one for each model.
    EXPECT_EQ(a->ModelTestThreads, std::min(threads, 6));
    EXPECT_EQ(a->NoOfTestedModels(), 6);
    // A base test leaves the models with the caller, fitted.
    EXPECT_TRUE(models[5]->ParamsReady);
    runs.push_back(Records(*a));
  }
  // Exact equality, without a tolerance: neither the number of workers nor the order in which they
  // finish may touch a single bit of the results.
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(ModelTests, TheMemoryBudgetBoundsTheWorkers) {
  // A user tree is needed here because InitTree is copied below.
  auto a = Analyzer("sim12", true, 300);
  TTreeData tree(a->NoOfSeqs(), true, false, false);
  tree.Assign(*a->InitTree);
  TModelInfoList list;
  const struct {
    int64_t Memory;
    int32_t Models, MaxThreads, Expected;
  } cases[] = {
      {int64_t(1) << 40, 24, 64, 24},  // never more workers than models
      {int64_t(1) << 40, 64, 8, 8},
      {1000, 24, 8, 1},  // below one worker's need: one still runs
      {-1, 24, 4, 4},    // a system that does not tell leaves the count alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Memory);
    // Must exist before the thread object, whose constructor already settles the number of
    // workers. The thread is never started in this loop.
    TMemory memory(c.Memory);
    TTestModelsThread t(a->GetSeqs(), tree, list, c.Models, c.MaxThreads, false, 0, 50);
    EXPECT_EQ(t.NoOfThreads, c.Expected);
    EXPECT_GT(t.MemoryPerThread, 0);
    // The same list serves each case, so the constructor has to bring it to the new number of
    // models and not append to it.
    EXPECT_EQ(list.Count(), c.Models);
  }
  // Room for exactly three workers beside the models.
  int32_t sites = 0, rates = 0;
  TTestModelsThread probe(a->GetSeqs(), tree, list, 24, 1, false, 0, 50);
  // The last two arguments are outputs; the budget below uses them for the size of one model.
  const int64_t perThread = probe.EstimateMemoryPerThread(tree, false, sites, rates);
  EXPECT_EQ(sites, 300);
  EXPECT_EQ(rates, 5);
  // The models' storage comes off first, and only half of the free memory may be used, hence the
  // factor 2. With 100 bytes per worker and 10 per model, 2 * (300 + 240) + 1 = 1081 is reported;
  // half of it less 240 leaves 300, enough for three workers.
  TMemory memory(2 * (3 * perThread + 24 * EstimateDNAModelMemory(sites, rates)) + 1);
  TTestModelsThread t(a->GetSeqs(), tree, list, 24, 8, false, 0, 50);
  EXPECT_EQ(t.NoOfThreads, 3);
  // With one worker allowed the whole test still runs (in the coordinating thread).
  TMemory tight(2 * (3 * perThread / 2 + 6 * EstimateDNAModelMemory(sites, rates)));
  // The override just above leaves room for one and a half workers beside six models, which rounds
  // down to one.
  const auto models = SomeModels();
  a->RunDNAModelTest(true, Borrow(models), 8);
  EXPECT_EQ(a->ModelTestThreads, 1);
  EXPECT_EQ(a->NoOfTestedModels(), 6);
}

TEST(ModelTests, AStopLeavesUntestedRecordsThatArePrunedAway) {
  auto a = Analyzer("sim12", true, 300);
  const auto models = SomeModels();
  // The third hand-out asks to stop: two models were fitted.
  int reports = 0;
  // Returning true asks for the stop. The counter makes the third call the first to do so, and
  // with a single worker the two models before it are finished by then.
  a->OnProgress = [&reports](int32_t, const std::string&) { return ++reports >= 3; };
  EXPECT_THROW(
      {
        try {
          a->RunDNAModelTest(true, Borrow(models), 1);
        } catch (const EAbort& e) {
          // The message is checked inside and the exception passed on, so that the outer macro can
          // still check its type.
          EXPECT_STREQ(e.what(), "model selection analysis cancelled");
          throw;
        }
      },
      EAbort);
  ASSERT_EQ(a->ModelInfoList.Count(), 6);
  // The list holds a record for each model from the start. A BIC still at zero marks the ones that
  // were not reached, and the pruning below drops those while keeping the order of the rest.
  EXPECT_GT(a->ModelInfoList[1].BIC, 0);
  EXPECT_EQ(a->ModelInfoList[2].BIC, 0);
  EXPECT_EQ(a->NoOfTestedModels(), 2);
  a->RemoveUntestedModels();
  ASSERT_EQ(a->ModelInfoList.Count(), 2);
  EXPECT_EQ(a->ModelInfoList[0].ModelName, "GTR");
  EXPECT_EQ(a->ModelInfoList[1].ModelName, "GTR+G+I");
}

// A model whose start values cannot be found.
class TFailingModel : public THKYModel {
 public:
  TFailingModel() : THKYModel(false, 0, 1) {}
  // Throws before any fitting begins, so the error arises while a worker is preparing the model.
  void InitParamsFromSeqs(const TStringList&) override { throw EKestError("no start values for this one"); }
};

TEST(ModelTests, AWorkersFailureKeepsItsMessage) {
  for (int32_t threads : {1, 3}) {
    SCOPED_TRACE(threads);
    auto a = Analyzer("sim12", true, 300);
    auto models = SomeModels();
    // In second place, so the failure comes after a good model was handed out and with others
    // still waiting.
    models.insert(models.begin() + 1, std::make_unique<TFailingModel>());
    // Cancellation has its own handler, placed first, so a failure that is turned into a stop is
    // reported as a test failure and not taken for the expected error.
    try {
      a->RunDNAModelTest(true, Borrow(models), threads);
      ADD_FAILURE() << "no failure";
    } catch (const EAbort&) {
      ADD_FAILURE() << "a failure ended as a stop";
    } catch (const EKestError& e) {
      // Searches for the text instead of comparing it, which allows the message to be wrapped in
      // further words.
      EXPECT_NE(std::string(e.what()).find("no start values for this one"), std::string::npos) << e.what();
    }
  }
}

TEST(ModelTests, TwoTestsAtOnceBothFinish) {
  // The runs share neither analyzer nor models, so they can only disturb each other through state
  // common to the whole process. If they blocked each other, the joins below would never return.
  auto a = Analyzer("sim12", true, 300), b = Analyzer("sim12", false, 300);
  const auto ma = SomeModels(), mb = SomeModels();
  std::atomic<int> done{0};
  std::thread first([&] {
    a->RunDNAModelTest(true, Borrow(ma), 2);
    ++done;
  });
  std::thread second([&] {
    b->RunDNAModelTest(true, Borrow(mb), 2);
    ++done;
  });
  first.join();
  second.join();
  EXPECT_EQ(done, 2);
  EXPECT_EQ(a->NoOfTestedModels(), 6);
  EXPECT_EQ(b->NoOfTestedModels(), 6);
}

TEST(ModelInfoList, DeletePackAndCopy) {
  TModelInfoList list;
  for (const char* name : {"a", "b", "c", "d"}) {
    auto m = std::make_unique<TModelInfo>();
    m->ModelName = name;
    m->NoOfSites = 7;
    list.Add(std::move(m));
  }
  // The list goes from a, b, c, d to a, c, d: Delete closes the gap.
  list.Delete(1);
  // Release hands the item over and leaves an empty slot, so the positions after it do not move:
  // a, null, d.
  auto taken = list.Release(1);
  EXPECT_EQ(taken->ModelName, "c");
  EXPECT_EQ(list.GetItem(1), nullptr);
  // Copied before Pack, so the copy must keep the empty slot while the original is reduced to two
  // items.
  TModelInfoList copy(list);
  list.Pack();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1].ModelName, "d");
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.GetItem(1), nullptr);
  EXPECT_EQ(copy[2].ModelName, "d");
  EXPECT_EQ(copy[2].NoOfSites, 7);
  // The copy owns records of its own; sharing them would leave two lists owning the same objects.
  EXPECT_NE(&copy[2], &list[1]);
}

// The analysis of the small fixture as a launcher sets it up.
struct TModelTestRun {
  TModelTestRun() {
    Data = ReadMLPhylip("sim12.phy");
    // The sequences are cut here to the same 300 sites that Info announces below.
    for (int i = 0; i < Data.Seqs.Count(); ++i) Data.Seqs[i].resize(300);
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gdHKY);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttModelTest);
    Info.MySeqStrings = &Data.Seqs;
    Info.MyOtuNames.Assign(Data.Names);
    Info.NoOfSeqs = Data.Seqs.Count();
    Info.NoOfSites = 300;
    Info.NumberOfThreads = 2;
    Info.MLSearchFilter = -1;
  }
  TMLSeqData Data;
  TAnalysisInfo Info;
};

TEST(ModelTestThread, TestsTheGivenModelsOrEveryCandidate) {
  {
    // The run and the models are declared before the thread, so they outlive it; the thread only
    // borrows both.
    TModelTestRun run;
    const auto models = SomeModels();
    TModelTestThread thread(Borrow(models), 2);
    thread.MLAnalysisInfo = &run.Info;
    thread.ComputeDataCoverage = false;
    thread.ModelTestStatus = "Testing DNA models";
    ASSERT_TRUE(thread.Start());
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
    // The finished analyzer is handed back through the analysis info, where the caller finds the
    // records.
    ASSERT_TRUE(run.Info.MyMLAnalyzer);
    EXPECT_EQ(run.Info.MyMLAnalyzer->ModelInfoList.Count(), 6);
    EXPECT_EQ(thread.ModelsAnalysed, 6);
  }
  TModelTestRun run;
  // A null model list asks for the full set of nucleotide candidates, hence 24 records below.
  TModelTestThread thread(nullptr, 8);
  thread.MLAnalysisInfo = &run.Info;
  thread.ComputeDataCoverage = false;
  ASSERT_TRUE(thread.Start());
  thread.WaitFor();
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  EXPECT_EQ(run.Info.MyMLAnalyzer->ModelInfoList.Count(), 24);
  EXPECT_EQ(thread.ModelsAnalysed, 24);
  EXPECT_FALSE(thread.HasPartialResults() && thread.IsCancelled());
}

TEST(ModelTestThread, AFailureClearsTheSuccessFlagWithItsMessage) {
  TModelTestRun run;
  std::vector<std::unique_ptr<TGammaRateVariationModel>> models;
  models.push_back(std::make_unique<TFailingModel>());
  TModelTestThread thread(Borrow(models), 1);
  thread.MLAnalysisInfo = &run.Info;
  thread.ComputeDataCoverage = false;
  ASSERT_TRUE(thread.Start());
  thread.WaitFor();
  EXPECT_FALSE(thread.Success());
  // A failure is an outcome of its own: neither success nor cancellation, with the worker's text
  // kept among the thread's messages.
  EXPECT_FALSE(thread.IsCancelled());
  EXPECT_NE(thread.GetMessagesText().find("no start values for this one"), std::string::npos);
}

}  // namespace
}  // namespace kest
