// The little-bootstrap building blocks: a subsample and up-sample draw, pattern compression of a large
// alignment, and one precision update of a run's support values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "methods/LittleBootstrapCalculator.h"
#include "methods/SubsampleUpsample.h"
#include "tree/TreeData.h"

namespace {

// Times three steps on generated data with fixed seeds, so that repeated runs see the same input.
// Alignments, trees and the filled calculator are made before the timed loops; the alignments are
// static because the library may enter a benchmark function several times. This function is the
// extra statistic registered with the benchmarks: it reduces the repetitions to the smallest time,
// the one least disturbed by other load, and needs a non-empty vector.
double Min(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

// Rows copied from haplotypes of one root, each with some sites redrawn: many repeated columns.
std::vector<std::string> Alignment(int taxa, int sites, int haplotypes, int changes, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string root(static_cast<size_t>(sites), 'A');
  for (char& ch : root) ch = "ACGT"[rng() % 4];
  std::vector<std::string> haps(static_cast<size_t>(haplotypes), root);
  // The redraws govern how many distinct columns arise: 100 haplotypes x 1,350 changes over 40,000
  // sites make about 3.4 draws a site. A site that no draw hits is constant, and such sites can
  // form only four different columns.
  for (auto& h : haps)
    for (int k = 0; k < changes; ++k) h[rng() % sites] = "ACGT"[rng() % 4];
  std::vector<std::string> out;
  for (int t = 0; t < taxa; ++t) out.push_back(haps[rng() % haps.size()]);
  return out;
}

void BM_SubsampleAndUpsampleAt20000Patterns(benchmark::State& state) {
  // 100 taxa x 40,000 sites with about 20,000 distinct columns.
  static const std::vector<std::string> aln = Alignment(100, 40000, 100, 1350, 7);
  kest::TSiteWeights w;
  kest::TRandomEngine first(1);
  // A packed row holds one character per pattern, so the length of row 0 is the pattern count.
  const int32_t patterns =
      static_cast<int32_t>(kest::TSubsampleUpSample(0, first).CompressToSitePatterns(aln, w)[0].size());
  // One engine serves all iterations, so its state runs on from one draw to the next instead of
  // restarting.
  kest::TRandomEngine random(3);
  for (auto _ : state) {
    kest::TSubsampleUpSample s(0, random);
    s.Subsample(aln, patterns, 0.2);
    kest::TSeqList rows;
    s.Upsample(40000, w, rows, true);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["patterns"] = patterns;
}
BENCHMARK(BM_SubsampleAndUpsampleAt20000Patterns)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);

void BM_CompressToSitePatterns(benchmark::State& state) {
  static const std::vector<std::string> aln = Alignment(1000, 100000, 300, 1000, 20240611);
  if (const char* out = std::getenv("KEST_BENCH_LBS_OUT")) {
    std::ofstream f(out);
    for (const auto& r : aln) f << r << '\n';
  }
  kest::TRandomEngine random(1);
  int32_t patterns = 0;
  for (auto _ : state) {
    kest::TSubsampleUpSample s(0, random);
    kest::TSiteWeights w;
    const kest::TSeqList packed = s.CompressToSitePatterns(aln, w);
    patterns = s.NumSitePatterns;
    benchmark::DoNotOptimize(packed.data());
  }
  state.counters["patterns"] = patterns;
}
BENCHMARK(BM_CompressToSitePatterns)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

// A random rooted binary tree: the internal nodes join two random open clusters.
std::unique_ptr<kest::TTreeData> RandomTree(int n, std::mt19937_64& rng) {
  auto tree = std::make_unique<kest::TTreeData>(n, true, false, true);
  std::vector<int32_t> open(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) open[static_cast<size_t>(i)] = i;
  for (int k = 0; k < n - 1; ++k) {
    const size_t a = rng() % open.size();
    const int32_t x = open[a];
    // x leaves the list before y is drawn, so a cluster cannot be joined to itself. At step k the
    // list holds n - k entries, at least two, so neither modulus is zero.
    open.erase(open.begin() + static_cast<long>(a));
    const size_t b = rng() % open.size();
    const int32_t y = open[b];
    // The new cluster takes y's slot under node number n + k, while SetNode counts internal nodes
    // from 0. With n = 4, joining 1 and 3 first turns {0,1,2,3} into {0,2,4}; the third join makes
    // node 6, the root, which gets no branch length.
    open[b] = n + k;
    tree->SetNode(k, x, y);
    tree->SetBLen(x, 0.1);
    tree->SetBLen(y, 0.1);
  }
  return tree;
}

void BM_PrecisionUpdate200Taxa20Subsamples50Replicates(benchmark::State& state) {
  std::mt19937_64 rng(5);
  kest::TRandomEngine random(9);
  kest::TStringList names;
  for (int i = 0; i < 200; ++i) names.Add("t" + std::to_string(i));
  kest::TLittleBootstrapCalculator calc(200, 20, 50, &names, random);
  const std::unique_ptr<kest::TTreeData> reference = RandomTree(200, rng);
  // r % 3 is 0 for 17 of the 50 replicates, so each subsample gets 17 fresh random trees and the
  // reference 33 times.
  for (int s = 0; s < 20; ++s)
    for (int r = 0; r < 50; ++r) calc.AddReplicateTree(r % 3 ? *reference : *RandomTree(200, rng), s);
  std::vector<kest::Extended> precisions;
  for (auto _ : state) {
    calc.ComputeBclPrecision(*reference, 100, true, precisions);
    benchmark::DoNotOptimize(precisions.data());
  }
}
BENCHMARK(BM_PrecisionUpdate200Taxa20Subsamples50Replicates)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);

}  // namespace

BENCHMARK_MAIN();
