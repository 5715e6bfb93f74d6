// Divergence-time helpers on large inputs, for divtime_peers.sh: the identical-sequence search over the
// rows of KEST_BENCH_ROWS (one sequence per line), site coverage of the alignment KEST_BENCH_ALIGNMENT (one
// sequence per line, taxon i named t<i>) on the Newick tree KEST_BENCH_TREE, and the calibration density
// sampler (10,000 anchored runs) on a seeded 1,000-taxon tree with 5 normal densities, on 1 and 8 workers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "BenchHeap.h"
#include "analysis/AnalysisInfo.h"
#include "divtime/CalibrationSampler.h"
#include "divtime/IdenticalSeqs.h"
#include "divtime/SiteCoverage.h"
#include "tree/CalibrationDensity.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace {

using namespace kest;

bool ReadRows(const char* variable, TStringList& rows, TStringList& names) {
  const char* path = std::getenv(variable);
  if (!path) return false;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    names.Add("t" + std::to_string(rows.Count()));
    rows.Add(line);
  }
  return rows.Count() > 1;
}

void IdenticalSearch(benchmark::State& state) {
  TStringList rows, names;
  if (!ReadRows("KEST_BENCH_ROWS", rows, names)) {
    state.SkipWithError("KEST_BENCH_ROWS not set or unreadable");
    return;
  }
  size_t pairs = 0;
  for (auto _ : state) {
    TFindIdenticalSeqs finder(false);
    pairs = finder.FindIdenticalML(rows, names, nullptr)->Count();
  }
  state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(IdenticalSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

void SiteCoverage(benchmark::State& state) {
  TAnalysisInfo info;
  TStringList names;
  if (!ReadRows("KEST_BENCH_ALIGNMENT", info.MyPreparedSeqStrings, names) ||
      !std::getenv("KEST_BENCH_TREE")) {
    state.SkipWithError("KEST_BENCH_ALIGNMENT / KEST_BENCH_TREE not set or unreadable");
    return;
  }
  TTreeList trees;
  if (!trees.ImportFromNewickFile(std::getenv("KEST_BENCH_TREE"), &names)) {
    state.SkipWithError("unreadable tree");
    return;
  }
  info.MySeqStrings = &info.MyPreparedSeqStrings;
  info.NoOfSeqs = names.Count();
  info.NoOfSites = static_cast<int32_t>(info.MyPreparedSeqStrings[0].size());
  double root = 0;
  for (auto _ : state) {
    TSiteCoverageComputer c;
    c.Compute(info, trees[0]);
    root = trees[0].GetDataCoverage(info.NoOfSeqs - 2);
  }
  state.counters["root_coverage"] = root;
}
BENCHMARK(SiteCoverage)->Unit(benchmark::kMillisecond)->UseRealTime();

// A random rooted tree over n taxa (random joins of the remaining clades) with lengths that make it about
// clock-like, the root last; the smaller root clade is the outgroup.
std::unique_ptr<TTreeData> RandomTree(int32_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  auto tree = std::make_unique<TTreeData>(n, true, false, false);
  std::vector<int32_t> free;
  std::vector<double> height(static_cast<size_t>(2 * n - 1), 0.0);
  for (int32_t i = 0; i < n; ++i) free.push_back(i);
  std::exponential_distribution<double> wait(1.0);
  double t = 0;
  for (int32_t k = 0; k < n - 1; ++k) {
    const double m = static_cast<double>(free.size());
    t += wait(rng) / (m * (m - 1) / 2);
    const size_t a = rng() % free.size();
    std::swap(free[a], free.back());
    const int32_t x = free.back();
    free.pop_back();
    const size_t b = rng() % free.size();
    std::swap(free[b], free.back());
    const int32_t y = free.back();
    free.pop_back();
    const int32_t v = n + k;
    tree->SetNode(k, x, y);
    height[static_cast<size_t>(v)] = t;
    tree->SetBLen(x, t - height[static_cast<size_t>(x)]);
    tree->SetBLen(y, t - height[static_cast<size_t>(y)]);
    free.push_back(v);
  }
  return tree;
}

void DensitySampler(benchmark::State& state) {
  const int32_t n = 1000;
  auto tree = RandomTree(n, 113);
  // The outgroup: the smaller clade at the root.
  std::vector<int32_t> size(static_cast<size_t>(2 * n - 1), 1);
  for (int32_t k = 0; k < n - 1; ++k)
    size[static_cast<size_t>(n + k)] =
        size[static_cast<size_t>(tree->GetNode(k).des1)] + size[static_cast<size_t>(tree->GetNode(k).des2)];
  const TNodeInfo top = tree->GetNode(n - 2);
  const int32_t out =
      size[static_cast<size_t>(top.des1)] < size[static_cast<size_t>(top.des2)] ? top.des1 : top.des2;
  const int32_t in = out == top.des1 ? top.des2 : top.des1;
  std::vector<int32_t> stack{out};
  while (!stack.empty()) {
    const int32_t v = stack.back();
    stack.pop_back();
    if (v < n)
      tree->SetIsOutgroupMember(v, true);
    else {
      stack.push_back(tree->GetNode(v - n).des1);
      stack.push_back(tree->GetNode(v - n).des2);
    }
  }
  // Five ingroup nodes down one lineage, each dated about in proportion to its depth.
  std::vector<int32_t> calibrated;
  for (int32_t v = in; v >= n && calibrated.size() < 5;) {
    calibrated.push_back(v);
    const TNodeInfo p = tree->GetNode(v - n);
    v = size[static_cast<size_t>(p.des1)] >= size[static_cast<size_t>(p.des2)] ? p.des1 : p.des2;
  }
  TStringList names;
  for (int32_t i = 0; i < n; ++i) names.Add("t" + std::to_string(i));
  for (auto _ : state) {
    TCalibrations calibrations;
    double mean = 500;
    for (int32_t v : calibrated) {
      auto c = std::make_unique<TCalibrationTime>(false);
      c->NumTaxa = n;
      c->NodeId = v - n;
      c->CalibrationName = "c" + std::to_string(v);
      c->SetDensity(TCalibrationDensity::CreateNormal(mean, mean / 20));
      calibrations.Add(std::move(c));
      mean *= 0.8;
    }
    TCalibrationDensitySampler sampler(calibrations, *tree, names, true);
    sampler.NumThreads = static_cast<int32_t>(state.range(0));
    sampler.DrawSamples();
    sampler.ComputeDensityTrees(*tree, 20.0);
    state.counters["first_min"] = calibrations.GetCalibration(0)->GetMinTime();
  }
}
// Paired: 1 worker then 8 in each of three repetitions (--benchmark_repetitions=3 gives the medians).
BENCHMARK(DensitySampler)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// Starts as the program does (its heap policy); --small-pages leaves the allocator as the system sets it.
int main(int argc, char** argv) {
  kest::bench::StartWithProgramHeap(argc, argv);
  int kept = 1;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) != "--small-pages") argv[kept++] = argv[i];
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
