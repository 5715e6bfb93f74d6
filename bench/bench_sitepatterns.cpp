// Site-pattern and distinct-sequence counting on a large generated alignment, each beside a plain hash-set
// count of the same thing.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/SitePatterns.h"
#include "data/UniqueSequenceCounter.h"

namespace {

// The machine is shared: the fastest of several repetitions is the least disturbed one.
double Min(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

constexpr int kTaxa = 1000;
constexpr int kSites = 100000;

// 1,000 taxa drawn from 300 haplotypes of one root sequence (1 % of sites changed per haplotype), a quarter
// of the taxa with a further change: many constant columns, many repeated patterns, many duplicate sequences.
const std::vector<std::string>& Alignment() {
  static const std::vector<std::string> rows = [] {
    std::mt19937_64 rng(20240611);
    std::string root(kSites, 'A');
    for (char& ch : root) ch = "ACGT"[rng() % 4];
    std::vector<std::string> haplotypes(300, root);
    for (auto& h : haplotypes)
      for (int k = 0; k < kSites / 100; ++k) h[rng() % kSites] = "ACGT"[rng() % 4];
    std::vector<std::string> out;
    out.reserve(kTaxa);
    for (int t = 0; t < kTaxa; ++t) {
      std::string s = haplotypes[rng() % haplotypes.size()];
      if (rng() % 4 == 0) s[rng() % kSites] = "ACGT"[rng() % 4];
      out.push_back(std::move(s));
    }
    return out;
  }();
  return rows;
}

void BM_CountSitePatterns(benchmark::State& state) {
  const auto& aln = Alignment();
  int32_t patterns = 0;
  for (auto _ : state) {
    kest::TArrayOfInteger counts(aln.size(), 0);
    patterns = kest::CountSitePatterns(aln, "ACGT", counts);
    benchmark::DoNotOptimize(counts.data());
  }
  state.counters["patterns"] = patterns;
}
BENCHMARK(BM_CountSitePatterns)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

void BM_CountSitePatternsShortKeys(benchmark::State& state) {
  const auto& aln = Alignment();
  int32_t patterns = 0;
  for (auto _ : state) {
    kest::TArrayOfInteger counts(aln.size(), 0);
    patterns = kest::CountSitePatternsShortKeys(aln, "ACGT", counts);
    benchmark::DoNotOptimize(counts.data());
  }
  state.counters["patterns"] = patterns;
}
BENCHMARK(BM_CountSitePatternsShortKeys)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

// The straightforward way: gather each column row by row and insert it into a hash set.
void BM_PlainColumnHashSet(benchmark::State& state) {
  const auto& aln = Alignment();
  std::size_t patterns = 0;
  for (auto _ : state) {
    std::unordered_set<std::string> set;
    std::string col(aln.size(), ' ');
    for (int s = 0; s < kSites; ++s) {
      for (std::size_t r = 0; r < aln.size(); ++r) col[r] = aln[r][s];
      set.insert(col);
    }
    patterns = set.size();
  }
  state.counters["patterns"] = static_cast<double>(patterns);
}
BENCHMARK(BM_PlainColumnHashSet)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

void BM_UniqueSequenceCounter(benchmark::State& state) {
  const auto& aln = Alignment();
  std::vector<int32_t> groups(aln.size());
  for (std::size_t i = 0; i < groups.size(); ++i) groups[i] = static_cast<int32_t>(i % 4);
  int32_t distinct = 0;
  for (auto _ : state) {
    kest::TUniqueSequenceCounter counter(aln, kSites);
    counter.Initialize(groups);
    distinct = 0;
    for (int32_t g = 0; g < 4; ++g) distinct += counter.DistinctCount(g);
  }
  state.counters["distinct"] = distinct;
}
BENCHMARK(BM_UniqueSequenceCounter)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

// The same count with one standard hash set of sequence views per group.
void BM_PlainSequenceHashSet(benchmark::State& state) {
  const auto& aln = Alignment();
  std::size_t distinct = 0;
  for (auto _ : state) {
    std::vector<std::unordered_set<std::string_view>> sets(4);
    for (std::size_t i = 0; i < aln.size(); ++i) sets[i % 4].insert(aln[i]);
    distinct = 0;
    for (const auto& s : sets) distinct += s.size();
  }
  state.counters["distinct"] = static_cast<double>(distinct);
}
BENCHMARK(BM_PlainSequenceHashSet)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

}  // namespace

// Freed memory stays with the process, so repeated runs time the counting and not the virtual machine's
// cost of faulting in fresh pages for the stored patterns (paid once in a real run, by any method alike).
int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
