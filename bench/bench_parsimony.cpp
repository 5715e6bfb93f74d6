// Maximum-parsimony search on simulated alignments (made by bench/parsimony_peers.sh, which also runs the
// peers on them) and the parsimony bootstrap on 1, 2 and 4 workers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/SequenceCharCodes.h"
#include "tree/PartitionList.h"
#include "tree/TreeList.h"
#include "treebuild/MPTree.h"
#include "treebuild/MPTreeSearchThread.h"
#include "treebuild/ParsimonyKernels.h"

namespace {

using namespace kest;

struct TData {
  TParsimRows Rows;
  int32_t Sites = 0;
  int32_t Taxa = 0;
};

const TData& Load(const std::string& name) {
  static std::map<std::string, TData> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  const char* dir = std::getenv("KEST_PARS_BENCH_DIR");
  std::ifstream in(std::string(dir ? dir : "build/bench-pars") + "/" + name + ".phy");
  TData d;
  in >> d.Taxa >> d.Sites;
  for (int i = 0; i < d.Taxa; ++i) {
    std::string label, seq;
    in >> label >> seq;
    TParsimRow row;
    for (char c : seq) row.Bytes.push_back(IupacCharToNucBits(c));
    d.Rows.push_back(row);
  }
  return cache[name] = d;
}

// Arguments: starting trees, search level, TBR (0/1), random addition (0/1).
void Search(benchmark::State& state, const std::string& name) {
  const TData& d = Load(name);
  if (d.Rows.empty()) {
    state.SkipWithError("no data: run bench/parsimony_peers.sh first");
    return;
  }
  int32_t length = 0;
  for (auto _ : state) {
    auto engine = TMPTree::CreateFromCodes(d.Rows, d.Sites, 8);
    engine->SetNoOfInitialTrees(static_cast<int32_t>(state.range(0)));
    engine->SearchLevel = static_cast<int32_t>(state.range(1));
    engine->UseTBR = state.range(2) != 0;
    engine->RandomAddition = state.range(3) != 0;
    engine->RandomGenerator.seed(11);
    engine->Search();
    length = engine->GetTreeLength();
  }
  state.counters["length"] = length;
}

void BM_Search100x10000(benchmark::State& state) {
  Search(state, "b100");
}
void BM_Search500x2000(benchmark::State& state) {
  Search(state, "b500");
}

void BM_Bootstrap100(benchmark::State& state) {
  const TData& d = Load("boot");
  if (d.Rows.empty()) {
    state.SkipWithError("no data: run bench/parsimony_peers.sh first");
    return;
  }
  for (auto _ : state) {
    TTreeList list;
    TPartitionList splits(d.Taxa, 1000, false);
    TBootstrapMPTreeSearchThread thread(&list, d.Rows, d.Sites, 8, static_cast<int32_t>(state.range(0)), 50);
    thread.MasterSeed = 5;
    thread.BootPartitions = &splits;
    thread.NoOfReplicates = 100;
    thread.Start();
    thread.WaitFor();
    state.counters["replicates"] = thread.CompletedReplicates();
  }
}

// One candidate's score over 10,000 informative nucleotide sites: scalar build (0) or AVX2 build (1).
void BM_FitchCost3(benchmark::State& state) {
  const int32_t words = 157;
  std::vector<uint64_t> b(4 * words), x(4 * words), y(4 * words);
  std::vector<int32_t> wt(words, 1);
  uint64_t z = 88172645463325252ull;
  for (auto* v : {&b, &x, &y})
    for (auto& e : *v) {
      z ^= z << 13;
      z ^= z >> 7;
      z ^= z << 17;
      e = z;
    }
  const TParsimKernels& k = GetParsimKernels(4, state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(k.FitchCost3(b.data(), x.data(), y.data(), words, wt.data(), INT64_MAX));
}

}  // namespace

BENCHMARK(BM_FitchCost3)->Arg(0)->Arg(1);
BENCHMARK(BM_Search100x10000)
    ->Args({1, 3, 0, 0})
    ->Args({1, 10, 1, 0})
    ->Args({5, 10, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Search500x2000)
    ->Args({1, 3, 0, 0})
    ->Args({1, 10, 1, 0})
    ->Args({5, 10, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Bootstrap100)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
