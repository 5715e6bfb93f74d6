// Log-likelihood evaluations of the likelihood tree under HKY+G4 on simulated alignments of 100 and 1,000
// taxa x 10,000 sites: every evaluation recomputes all transition matrices and partial likelihoods (what a
// model-parameter step costs). With --export=DIR the program writes the alignments and trees (PHYLIP and
// Newick) for the peer's timing script instead, and exits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gamma/GammaFuncs.h"
#include "ml/MLSeqData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/tree/MLTree.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace {

using namespace kest;

constexpr int kSites = 10000;
constexpr double kKappa = 3.2, kAlpha = 0.65;
// A, T, C, G.
constexpr double kFreq[4] = {0.31, 0.28, 0.19, 0.22};

struct TBenchData {
  TMLSeqData Seqs;
  std::string Newick;
};

void SetModel(THKYModel& m) {
  m.Kappa = kKappa;
  m.SetFreqs(kFreq[0], kFreq[1], kFreq[2], kFreq[3]);
  m.SetGamma(kAlpha);
  m.ParamsReady = true;
}

// A random tree by random joining (branch lengths uniform in [0.01, 0.1]) and HKY+G4 sequences along it.
TBenchData Simulate(int taxa, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> len(0.01, 0.1), u(0, 1);
  // Node ids: leaves 0..taxa-1, internal nodes from taxa on; parent and length per node.
  std::vector<int> parent(static_cast<size_t>(2 * taxa), -1);
  std::vector<double> blen(static_cast<size_t>(2 * taxa), 0);
  std::vector<std::pair<std::string, int>> open;
  for (int i = 0; i < taxa; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%04d", i + 1);
    blen[static_cast<size_t>(i)] = len(rng);
    open.emplace_back(std::string(name) + ":" + std::to_string(blen[static_cast<size_t>(i)]), i);
  }
  int next = taxa;
  while (open.size() > 2) {
    const size_t a = rng() % open.size();
    size_t b = rng() % (open.size() - 1);
    if (b >= a) ++b;
    const int id = next++;
    blen[static_cast<size_t>(id)] = len(rng);
    parent[static_cast<size_t>(open[a].second)] = id;
    parent[static_cast<size_t>(open[b].second)] = id;
    std::string text =
        "(" + open[a].first + "," + open[b].first + "):" + std::to_string(blen[static_cast<size_t>(id)]);
    open.erase(open.begin() + static_cast<long>(std::max(a, b)));
    open.erase(open.begin() + static_cast<long>(std::min(a, b)));
    open.emplace_back(text, id);
  }
  const int root = next++;
  parent[static_cast<size_t>(open[0].second)] = root;
  parent[static_cast<size_t>(open[1].second)] = root;
  TBenchData data;
  data.Newick = "(" + open[0].first + "," + open[1].first + ");";

  THKYModel model(false, kAlpha, 4);
  SetModel(model);
  std::vector<int> category(kSites);
  for (int& c : category) c = static_cast<int>(rng() % 4);
  std::vector<std::vector<uint8_t>> seq(static_cast<size_t>(root + 1), std::vector<uint8_t>(kSites));
  for (int s = 0; s < kSites; ++s) {
    const double x = u(rng);
    seq[static_cast<size_t>(root)][static_cast<size_t>(s)] = x < kFreq[0]                         ? 0
                                                             : x < kFreq[0] + kFreq[1]            ? 1
                                                             : x < kFreq[0] + kFreq[1] + kFreq[2] ? 2
                                                                                                  : 3;
  }
  TExtMatrix P(4);
  // Parents have higher ids than their children: walk down from the root.
  for (int v = root - 1; v >= 0; --v) {
    const int p = parent[static_cast<size_t>(v)];
    double cum[4][4][4];
    for (int c = 0; c < 4; ++c) {
      model.ComputeProbOfChange(P, blen[static_cast<size_t>(v)] * model.Rate[static_cast<size_t>(c)]);
      for (int i = 0; i < 4; ++i) {
        double acc = 0;
        for (int j = 0; j < 4; ++j) cum[c][i][j] = acc += P[i][j];
      }
    }
    for (int s = 0; s < kSites; ++s) {
      const int from = seq[static_cast<size_t>(p)][static_cast<size_t>(s)];
      const double x = u(rng);
      const double* row = cum[category[static_cast<size_t>(s)]][from];
      seq[static_cast<size_t>(v)][static_cast<size_t>(s)] = x < row[0]   ? 0
                                                            : x < row[1] ? 1
                                                            : x < row[2] ? 2
                                                                         : 3;
    }
  }
  for (int i = 0; i < taxa; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%04d", i + 1);
    std::string text(kSites, 'A');
    for (int s = 0; s < kSites; ++s)
      text[static_cast<size_t>(s)] = "ATCG"[seq[static_cast<size_t>(i)][static_cast<size_t>(s)]];
    data.Seqs.Names.Add(name);
    data.Seqs.Seqs.Add(text);
  }
  return data;
}

const TBenchData& Data(int taxa) {
  static std::map<int, TBenchData> cache;
  auto it = cache.find(taxa);
  if (it == cache.end()) it = cache.emplace(taxa, Simulate(taxa, 1000 + static_cast<uint64_t>(taxa))).first;
  return it->second;
}

void Evaluate(benchmark::State& state, const TLikelihoodKernels* kernels) {
  const int taxa = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const TBenchData& data = Data(taxa);
  TTreeList list;
  list.ImportFromNewick(data.Newick, &data.Seqs.Names);
  THKYModel model(false, kAlpha, 4);
  SetModel(model);
  TMLTree tree(data.Seqs.Seqs, list[0], model, false);
  if (kernels) tree.Kernels = kernels;
  tree.SetNoOfThreads(threads);
  tree.Initialize(false, true);
  tree.StartL0L1Thread();
  Extended lnL = 0;
  for (auto _ : state) {
    tree.ComputeAllProb();
    lnL = tree.ComputeLogLikelihood();
    benchmark::DoNotOptimize(lnL);
  }
  tree.StopL0L1Thread(false);
  state.SetItemsProcessed(state.iterations());
  state.counters["patterns"] = tree.GetNoOfPatterns();
  state.counters["lnL"] = static_cast<double>(lnL);
  state.SetLabel(tree.Kernels->Name);
}

// A new likelihood tree from the tree record and its first evaluation: configurations, buffers, matrices and
// partial likelihoods (what a peer's evaluation of a given tree does).
void BM_NewTreeEvaluation(benchmark::State& state) {
  const int taxa = static_cast<int>(state.range(0));
  const TBenchData& data = Data(taxa);
  TTreeList list;
  list.ImportFromNewick(data.Newick, &data.Seqs.Names);
  THKYModel model(false, kAlpha, 4);
  SetModel(model);
  for (auto _ : state) {
    TMLTree tree(data.Seqs.Seqs, list[0], model, false);
    tree.SetNoOfThreads(static_cast<int>(state.range(1)));
    tree.Initialize(false, true);
    benchmark::DoNotOptimize(tree.LogLikelihood);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LogLikelihood(benchmark::State& state) {
  Evaluate(state, nullptr);
}
void BM_LogLikelihoodScalar(benchmark::State& state) {
  Evaluate(state, &ScalarLikelihoodKernels());
}

const int kAllCores = [] {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}();

BENCHMARK(BM_LogLikelihood)
    ->Args({100, 1})
    ->Args({100, 2})
    ->Args({100, 4})
    ->Args({100, kAllCores})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({1000, 4})
    ->Args({1000, kAllCores})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_NewTreeEvaluation)
    ->Args({100, 1})
    ->Args({100, kAllCores})
    ->Args({1000, 1})
    ->Args({1000, kAllCores})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LogLikelihoodScalar)
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Full optimisation of the simulation tree's topology under GTR+G4 (branch lengths, rates, shape), starting
// from least-squares branch lengths, as an analysis of a given tree does; bench/ml_optimize_vs_iqtree.sh
// times IQ-TREE 2 on the same job (-te).
void BM_OptimizeFixedTopologyGTRG(benchmark::State& state) {
  const int taxa = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const TBenchData& data = Data(taxa);
  Extended lnL = 0;
  for (auto _ : state) {
    TTreeList list;
    list.ImportFromNewick(data.Newick, &data.Seqs.Names);
    TMLTreeAnalyzer analyzer(std::make_unique<TStringList>(data.Seqs.Seqs), list[0].Clone(),
                             std::make_unique<TGTRModel>(false, 0, 4));
    analyzer.SetNoOfThreads(threads);
    analyzer.Optimize();
    lnL = analyzer.GetLogLikelihood();
  }
  state.counters["lnL"] = static_cast<double>(lnL);
}
BENCHMARK(BM_OptimizeFixedTopologyGTRG)
    ->Args({100, 1})
    ->Args({100, kAllCores})
    ->Args({1000, 1})
    ->Args({1000, kAllCores})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void Export(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (int taxa : {100, 1000}) {
    const TBenchData& d = Data(taxa);
    const std::string stem = "ml" + std::to_string(taxa);
    std::ofstream phy(dir / (stem + ".phy"));
    phy << d.Seqs.NoOfSeqs() << " " << d.Seqs.NoOfSites() << "\n";
    for (int i = 0; i < d.Seqs.NoOfSeqs(); ++i) phy << d.Seqs.Names[i] << "  " << d.Seqs.Seqs[i] << "\n";
    std::ofstream(dir / (stem + ".nwk")) << d.Newick << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--export=", 9) == 0) {
      Export(argv[i] + 9);
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
