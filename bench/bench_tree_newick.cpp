// Reading and writing Newick text: 100 random trees of 2,000 taxa with lengths and supports, as a bootstrap
// file would hold them. With KEST_BENCH_NEWICK_OUT set, the text is also written to that file, so that a
// peer reader can be timed on the same trees (bench/newick_vs_dendropy.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tree/TreeList.h"

namespace {

constexpr int kTaxa = 2000;
constexpr int kTrees = 100;

std::string RandomTree(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> len(0.001, 0.2), sup(0, 100);
  std::vector<std::string> parts;
  for (int i = 0; i < kTaxa; ++i)
    parts.push_back("taxon_" + std::to_string(i) + ":" + std::to_string(len(rng)));
  while (parts.size() > 3) {
    std::uniform_int_distribution<size_t> pick(0, parts.size() - 1);
    const size_t a = pick(rng);
    std::string first = parts[a];
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(a));
    const size_t b = std::uniform_int_distribution<size_t>(0, parts.size() - 1)(rng);
    parts[b] = "(" + first + "," + parts[b] + ")" + std::to_string(static_cast<int>(sup(rng))) + ":" +
               std::to_string(len(rng));
  }
  return "(" + parts[0] + "," + parts[1] + "," + parts[2] + ");";
}

const std::string& Text() {
  static const std::string text = [] {
    std::mt19937_64 rng(20240917);
    std::string t;
    for (int i = 0; i < kTrees; ++i) t += RandomTree(rng) + "\n";
    if (const char* out = std::getenv("KEST_BENCH_NEWICK_OUT")) std::ofstream(out, std::ios::binary) << t;
    return t;
  }();
  return text;
}

void BM_ImportFromNewick(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    kest::TTreeList list;
    if (!list.ImportFromNewick(text, nullptr)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(list.GetCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ImportFromNewick)->Unit(benchmark::kMillisecond);

void BM_OutputNewickTree(benchmark::State& state) {
  kest::TTreeList list;
  list.ImportFromNewick(Text(), nullptr);
  kest::TNewickExportOptions options;
  options.WithStats = true;
  for (auto _ : state) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i) list.OutputNewickTreeEx(i, options, 0, out);
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(BM_OutputNewickTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
