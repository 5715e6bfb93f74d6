// Log-likelihood evaluations of the likelihood tree under HKY+G4 on simulated alignments of 100 and 1,000
// taxa x 10,000 sites: every evaluation recomputes all transition matrices and partial likelihoods (what a
// model-parameter step costs), and full fixed-topology fits. Instead of the benchmarks: --export=DIR writes
// the alignments and trees of the fits (PHYLIP and Newick) for the peer's script; [--fit-tree=PATH]
// --fit=DATA:MODEL:THREADS runs one fit; --steps=DATA:MODEL:THREADS times its steps; --pass-count=DATA counts
// the partial vectors of one branch-length pass. The fits start as the program does (the allocator's huge
// pages); --small-pages leaves the allocator as the system sets it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchHeap.h"
#include "MLBenchIO.h"
#include "gamma/GammaFuncs.h"
#include "ml/MLSeqData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ProteinMatrixModel.h"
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

// A rooted simulation tree: leaves 0..taxa-1, every parent numbered above its children, the root last.
struct TSimTree {
  int Taxa = 0;
  std::vector<int> Parent;
  std::vector<double> BLen;
  std::string Newick;
  int Root() const { return static_cast<int>(Parent.size()) - 1; }
};

std::string TaxonName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "t%04d", i + 1);
  return name;
}

// Joins the open subtrees a and b under a new node with a random branch length.
struct TTreeBuilder {
  TSimTree Tree;
  std::mt19937_64& Rng;
  std::uniform_real_distribution<double> Len{0.01, 0.1};
  std::vector<std::pair<std::string, int>> Open;
  TTreeBuilder(int taxa, std::mt19937_64& rng) : Rng(rng) {
    Tree.Taxa = taxa;
    Tree.Parent.assign(static_cast<size_t>(2 * taxa - 1), -1);
    Tree.BLen.assign(static_cast<size_t>(2 * taxa - 1), 0);
    for (int i = 0; i < taxa; ++i) {
      Tree.BLen[static_cast<size_t>(i)] = Len(Rng);
      Open.emplace_back(TaxonName(i) + ":" + std::to_string(Tree.BLen[static_cast<size_t>(i)]), i);
    }
  }
  // Joins Open[a] and Open[b]; the new subtree goes to the end.
  void Join(size_t a, size_t b) {
    const int id = Tree.Taxa + FJoined++;
    Tree.BLen[static_cast<size_t>(id)] = Len(Rng);
    Tree.Parent[static_cast<size_t>(Open[a].second)] = id;
    Tree.Parent[static_cast<size_t>(Open[b].second)] = id;
    std::string text =
        "(" + Open[a].first + "," + Open[b].first + "):" + std::to_string(Tree.BLen[static_cast<size_t>(id)]);
    Open.erase(Open.begin() + static_cast<long>(std::max(a, b)));
    Open.erase(Open.begin() + static_cast<long>(std::min(a, b)));
    Open.emplace_back(text, id);
  }
  TSimTree Finish() {
    const int root = Tree.Taxa + FJoined;
    Tree.Parent[static_cast<size_t>(Open[0].second)] = root;
    Tree.Parent[static_cast<size_t>(Open[1].second)] = root;
    Tree.Newick = "(" + Open[0].first + "," + Open[1].first + ");";
    return Tree;
  }
  int FJoined = 0;
};

// Random joining of two open subtrees at a time.
TSimTree RandomJoinTree(int taxa, std::mt19937_64& rng) {
  TTreeBuilder b(taxa, rng);
  while (b.Open.size() > 2) {
    const size_t a = rng() % b.Open.size();
    size_t c = rng() % (b.Open.size() - 1);
    if (c >= a) ++c;
    b.Join(a, c);
  }
  return b.Finish();
}

// Each taxon in turn joins the growing subtree (the deepest possible tree).
TSimTree CaterpillarTree(int taxa, std::mt19937_64& rng) {
  TTreeBuilder b(taxa, rng);
  b.Join(0, 1);
  while (b.Open.size() > 2) b.Join(0, b.Open.size() - 1);
  return b.Finish();
}

// Neighbours joined in rounds (the shallowest tree).
TSimTree BalancedTree(int taxa, std::mt19937_64& rng) {
  TTreeBuilder b(taxa, rng);
  while (b.Open.size() > 2) b.Join(0, 1);
  return b.Finish();
}

// Sequences along the tree under the model (its frequencies, category rates and matrices), equal-weight
// categories drawn per site.
TMLSeqData SimulateSeqs(const TSimTree& tree, TGammaRateVariationModel& model, int sites, const char* letters,
                        std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  const int S = model.NoOfStates, R = model.NoOfRates;
  const int root = tree.Root();
  std::vector<int> category(static_cast<size_t>(sites));
  for (int& c : category) c = static_cast<int>(rng() % static_cast<uint64_t>(R));
  std::vector<std::vector<uint8_t>> seq(static_cast<size_t>(root + 1),
                                        std::vector<uint8_t>(static_cast<size_t>(sites)));
  auto draw = [S](const double* cum, double x) {
    for (int k = 0; k < S - 1; ++k)
      if (x < cum[k]) return static_cast<uint8_t>(k);
    return static_cast<uint8_t>(S - 1);
  };
  std::vector<double> rootCum(static_cast<size_t>(S));
  double acc = 0;
  for (int k = 0; k < S; ++k)
    rootCum[static_cast<size_t>(k)] = acc += static_cast<double>(model.Freq[static_cast<size_t>(k)]);
  for (int s = 0; s < sites; ++s)
    seq[static_cast<size_t>(root)][static_cast<size_t>(s)] = draw(rootCum.data(), u(rng));
  TExtMatrix P(S);
  std::vector<double> cum(static_cast<size_t>(R * S * S));
  // Parents have higher ids than their children: walk down from the root.
  for (int v = root - 1; v >= 0; --v) {
    const int p = tree.Parent[static_cast<size_t>(v)];
    for (int c = 0; c < R; ++c) {
      model.ComputeProbOfChange(P, tree.BLen[static_cast<size_t>(v)] * model.Rate[static_cast<size_t>(c)]);
      for (int i = 0; i < S; ++i) {
        double row = 0;
        for (int j = 0; j < S; ++j)
          cum[static_cast<size_t>((c * S + i) * S + j)] = row += static_cast<double>(P[i][j]);
      }
    }
    for (int s = 0; s < sites; ++s) {
      const int from = seq[static_cast<size_t>(p)][static_cast<size_t>(s)];
      const double x = u(rng);
      seq[static_cast<size_t>(v)][static_cast<size_t>(s)] =
          draw(&cum[static_cast<size_t>((category[static_cast<size_t>(s)] * S + from) * S)], x);
    }
  }
  TMLSeqData data;
  for (int i = 0; i < tree.Taxa; ++i) {
    std::string text(static_cast<size_t>(sites), letters[0]);
    for (int s = 0; s < sites; ++s)
      text[static_cast<size_t>(s)] = letters[seq[static_cast<size_t>(i)][static_cast<size_t>(s)]];
    data.Names.Add(TaxonName(i));
    data.Seqs.Add(text);
  }
  return data;
}

// A random tree by random joining (branch lengths uniform in [0.01, 0.1]) and HKY+G4 sequences along it.
TBenchData Simulate(int taxa, uint64_t seed) {
  std::mt19937_64 rng(seed);
  const TSimTree tree = RandomJoinTree(taxa, rng);
  THKYModel model(false, kAlpha, 4);
  SetModel(model);
  TBenchData data;
  data.Seqs = SimulateSeqs(tree, model, kSites, "ATCG", rng);
  data.Newick = tree.Newick;
  return data;
}

const TBenchData& Data(int taxa) {
  static std::map<int, TBenchData> cache;
  auto it = cache.find(taxa);
  if (it == cache.end()) it = cache.emplace(taxa, Simulate(taxa, 1000 + static_cast<uint64_t>(taxa))).first;
  return it->second;
}

// The data sets of the fixed-topology fits: the two benchmark alignments above (DNA) and two tree shapes
// that the engine was not tuned on, simulated under GTR+G4 (DNA) with other seeds; each tree also carries
// a protein alignment simulated under LG+G4.
struct TFitData {
  TMLSeqData Seqs;
  std::string Newick;
};

TSimTree FitTree(const std::string& shape, std::mt19937_64& rng) {
  if (shape == "ml100") return RandomJoinTree(100, rng);
  if (shape == "ml1000") return RandomJoinTree(1000, rng);
  if (shape == "cat200") return CaterpillarTree(200, rng);
  if (shape == "bal500") return BalancedTree(500, rng);
  throw std::runtime_error("unknown data set " + shape);
}

uint64_t FitSeed(const std::string& shape) {
  if (shape == "ml100") return 1100;
  if (shape == "ml1000") return 2000;
  return shape == "cat200" ? 7200 : 7500;
}

constexpr int kProteinSites = 1000;

// With --fit-dir=DIR before --fit, the data set is read from the files that --export=DIR wrote (as the peer
// reads them), so that a run's wall time holds no simulation.
std::string gFitDir;

// Name: a tree shape, with "aa" appended for its protein alignment.
const TFitData& FitData(const std::string& name) {
  static std::map<std::string, TFitData> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  const bool protein = name.size() > 2 && name.compare(name.size() - 2, 2, "aa") == 0;
  if (!gFitDir.empty()) {
    TFitData d;
    const std::filesystem::path dir(gFitDir);
    bench::ReadPhylip((dir / (name + ".phy")).string(), d.Seqs.Names, d.Seqs.Seqs);
    std::ifstream nwk(dir / (name + ".nwk"));
    if (d.Seqs.NoOfSeqs() == 0 || !std::getline(nwk, d.Newick))
      throw std::runtime_error("cannot read " + name + " from " + gFitDir);
    d.Seqs.IsAminoAcid = protein;
    return cache.emplace(name, std::move(d)).first->second;
  }
  const std::string shape = protein ? name.substr(0, name.size() - 2) : name;
  TFitData d;
  if (!protein && (shape == "ml100" || shape == "ml1000")) {
    const TBenchData& b = Data(shape == "ml100" ? 100 : 1000);
    d.Seqs = b.Seqs;
    d.Newick = b.Newick;
  } else {
    std::mt19937_64 rng(FitSeed(shape));
    const TSimTree tree = FitTree(shape, rng);
    d.Newick = tree.Newick;
    if (protein) {
      std::mt19937_64 seqRng(FitSeed(shape) + 1);
      TLGModel model(false, 0.7, false, 4);
      model.SetGamma(0.7);
      d.Seqs = SimulateSeqs(tree, model, kProteinSites, "ARNDCQEGHILKMFPSTWYV", seqRng);
    } else {
      TGTRModel model(false, 0.5, 4);
      model.SubstRate = {4.0, 5.0, 0.7, 1.2, 0.9, 1.0};
      model.SetFreqs(0.27, 0.24, 0.26, 0.23);
      model.SetGamma(0.5);
      d.Seqs = SimulateSeqs(tree, model, kSites, "ATCG", rng);
    }
  }
  return cache.emplace(name, std::move(d)).first->second;
}

std::unique_ptr<TGammaRateVariationModel> FitModel(const std::string& model) {
  if (model == "GTR+G4") return std::make_unique<TGTRModel>(false, 0, 4);
  if (model == "HKY+I+G4") return std::make_unique<THKYModel>(true, 0, 4);
  if (model == "LG+G4") return std::make_unique<TLGModel>(false, 0, false, 4);
  throw std::runtime_error("unknown model " + model);
}

std::unique_ptr<TMLTreeAnalyzer> NewAnalyzer(const TFitData& data, const std::string& model) {
  TTreeList list;
  list.ImportFromNewick(data.Newick, &data.Seqs.Names);
  return std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(data.Seqs.Seqs), list[0].Clone(),
                                           FitModel(model));
}

// With --fit-tree=PATH before --fit, the fitted tree goes to PATH (Newick with lengths) and the model's state
// frequencies to PATH.freq, for the peer to evaluate the same parameters.
std::string gFitTree;

// --fit=DATA:MODEL:THREADS: one full fixed-topology fit, its log likelihood and wall time.
int RunFit(const std::string& spec) {
  const size_t a = spec.find(':'), b = spec.rfind(':');
  const std::string data = spec.substr(0, a), model = spec.substr(a + 1, b - a - 1);
  const int threads = std::stoi(spec.substr(b + 1));
  const TFitData& d = FitData(data);
  const auto start = std::chrono::steady_clock::now();
  auto analyzer = NewAnalyzer(d, model);
  analyzer->SetNoOfThreads(threads);
  analyzer->Optimize();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string kappa;
  if (const auto* hky = dynamic_cast<const THKYModel*>(analyzer->Model.get()))
    kappa = ", kappa " + std::to_string(static_cast<double>(hky->Kappa));
  std::printf("%s %s threads %d: lnL %.4f time %.2f s (alpha %.4f, pinv %.4f%s)\n", data.c_str(),
              model.c_str(), threads, static_cast<double>(analyzer->GetLogLikelihood()), seconds,
              static_cast<double>(analyzer->Model->Gamma), static_cast<double>(analyzer->Model->Invar),
              kappa.c_str());
  if (!gFitTree.empty()) {
    TTreeList list;
    list.ImportFromNewick(d.Newick, &d.Seqs.Names);
    analyzer->GetTreeData(list[0]);
    std::string text;
    list.OutputNewickTree(0, true, false, 0.0, text);
    std::ofstream(gFitTree) << text << "\n";
    std::ofstream freq(gFitTree + ".freq");
    freq.precision(10);
    for (Extended f : analyzer->Model->Freq) freq << static_cast<double>(f) << "\n";
  }
  return 0;
}

// --steps=DATA:MODEL:THREADS: after a fit, the mean wall time of a whole-tree evaluation (all matrices and
// the log likelihood, as a model parameter's step makes it) and of one branch-length pass, each repeated.
int RunSteps(const std::string& spec) {
  const size_t a = spec.find(':'), b = spec.rfind(':');
  const std::string data = spec.substr(0, a), model = spec.substr(a + 1, b - a - 1);
  const int threads = std::stoi(spec.substr(b + 1));
  auto analyzer = NewAnalyzer(FitData(data), model);
  analyzer->SetNoOfThreads(threads);
  analyzer->Optimize();
  TMLTree& tree = *analyzer->MLTree;
  tree.StartL0L1Thread();
  auto seconds = [](auto start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  constexpr int kEvaluations = 400, kPasses = 10;
  auto start = std::chrono::steady_clock::now();
  Extended lnL = 0;
  for (int i = 0; i < kEvaluations; ++i) {
    tree.ComputeAllProb();
    lnL = tree.ComputeLogLikelihood();
  }
  const double evaluation = seconds(start) / kEvaluations;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kEvaluations; ++i) lnL = tree.ComputeLogLikelihood();
  const double likelihood = seconds(start) / kEvaluations;
  tree.MaxIter = 1;
  tree.Delta = 0;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kPasses; ++i) tree.OptimizeAllBLens(nullptr, 0, "");
  const double pass = seconds(start) / kPasses;
  tree.StopL0L1Thread(true);
  std::printf(
      "%s %s threads %d: evaluation %.3f ms (%.3f ms without the matrices), branch pass %.2f ms (lnL %.4f, "
      "%d patterns)\n",
      data.c_str(), model.c_str(), threads, evaluation * 1e3, likelihood * 1e3, pass * 1e3,
      static_cast<double>(lnL), tree.GetNoOfPatterns());
  return 0;
}

// Counts the partial vectors that a likelihood tree computes, by wrapping its kernels.
struct TKernelCounts {
  int64_t L1Calls = 0, L1Configs = 0, L0Calls = 0, L0Configs = 0;
  // Patterns read by the branch probes and their preparation (a pass over all patterns reads each once).
  int64_t ProbePatterns = 0, PrepPatterns = 0;
};
TKernelCounts gCounts;
const TLikelihoodKernels* gCounted = nullptr;
bool CountedL1(const TL1Task& t) {
  ++gCounts.L1Calls;
  gCounts.L1Configs += t.Last - t.First + 1;
  return gCounted->L1(t);
}
void CountedL0(const TL0Task& t) {
  ++gCounts.L0Calls;
  gCounts.L0Configs += t.Last - t.First + 1;
  gCounted->L0(t);
}
void CountedBranch(const TBranchTask& t) {
  gCounts.ProbePatterns += t.Last - t.First + 1;
  gCounted->Branch(t);
}
void CountedBranchPrep(const TBranchPrepTask& t) {
  gCounts.PrepPatterns += t.Last - t.First + 1;
  gCounted->BranchPrep(t);
}

// --pass-count=DATA: the work of one branch-length pass under GTR+G4 (start values from the data), as
// full-tree evaluations (the L1 vectors of every internal node).
int RunPassCount(const std::string& data) {
  const TFitData& d = FitData(data);
  auto analyzer = NewAnalyzer(d, "GTR+G4");
  analyzer->SetNoOfThreads(1);
  analyzer->Initialize();
  TMLTree& tree = *analyzer->MLTree;
  gCounted = tree.Kernels;
  static TLikelihoodKernels counting = *tree.Kernels;
  counting.Name = "counting";
  counting.L1 = CountedL1;
  counting.L0 = CountedL0;
  counting.Branch = CountedBranch;
  counting.BranchPrep = CountedBranchPrep;
  tree.Kernels = &counting;
  int64_t full = 0;
  for (int32_t v = tree.NoOfSeqs; v < 2 * tree.NoOfSeqs - 1; ++v)
    full += tree.Node[static_cast<size_t>(v)]->NoOfL1Configs;
  gCounts = {};
  tree.Delta = 1e-4;
  tree.MaxIter = 1;
  const Extended before = tree.LogLikelihood;
  tree.OptimizeAllBLens(nullptr, 0, "");
  const Extended running = tree.LogLikelihood;
  const double branchPatterns = static_cast<double>(2 * tree.NoOfSeqs - 3) * tree.GetNoOfPatterns();
  tree.Kernels = gCounted;
  tree.ComputeAllProb();
  const Extended own = tree.ComputeLogLikelihood();
  std::printf(
      "%s: %d branches; L1 %lld calls %lld vectors, L0 %lld calls %lld vectors; full-tree evaluations "
      "%.1f; pattern passes per branch %.2f (%.2f preparing); lnL %.4f -> running %.4f, tree's own %.4f\n",
      data.c_str(), 2 * tree.NoOfSeqs - 3, static_cast<long long>(gCounts.L1Calls),
      static_cast<long long>(gCounts.L1Configs), static_cast<long long>(gCounts.L0Calls),
      static_cast<long long>(gCounts.L0Configs),
      static_cast<double>(gCounts.L1Configs + gCounts.L0Configs) / static_cast<double>(full),
      static_cast<double>(gCounts.ProbePatterns + gCounts.PrepPatterns) / branchPatterns,
      static_cast<double>(gCounts.PrepPatterns) / branchPatterns, static_cast<double>(before),
      static_cast<double>(running), static_cast<double>(own));
  return 0;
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
  for (const char* name :
       {"ml100", "ml1000", "cat200", "bal500", "ml100aa", "ml1000aa", "cat200aa", "bal500aa"}) {
    const TFitData& d = FitData(name);
    std::ofstream phy(dir / (std::string(name) + ".phy"));
    phy << d.Seqs.NoOfSeqs() << " " << d.Seqs.NoOfSites() << "\n";
    for (int i = 0; i < d.Seqs.NoOfSeqs(); ++i) phy << d.Seqs.Names[i] << "  " << d.Seqs.Seqs[i] << "\n";
    std::ofstream(dir / (std::string(name) + ".nwk")) << d.Newick << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  kest::bench::StartWithProgramHeap(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--export=", 9) == 0) {
      Export(argv[i] + 9);
      return 0;
    } else if (std::strncmp(argv[i], "--fit-dir=", 10) == 0) {
      gFitDir = argv[i] + 10;
    } else if (std::strncmp(argv[i], "--fit-tree=", 11) == 0) {
      gFitTree = argv[i] + 11;
    } else if (std::strncmp(argv[i], "--fit=", 6) == 0) {
      return RunFit(argv[i] + 6);
    } else if (std::strncmp(argv[i], "--steps=", 8) == 0) {
      return RunSteps(argv[i] + 8);
    } else if (std::strncmp(argv[i], "--pass-count=", 13) == 0) {
      return RunPassCount(argv[i] + 13);
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
