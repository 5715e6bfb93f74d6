// Maximum-parsimony search on simulated alignments (made by bench/parsimony_peers.sh, which also runs the
// peers on them) and the parsimony bootstrap on 1, 2 and 4 workers. The searches run through the search
// thread as an analysis starts it; the first setting of each is the dialog's default (SPR, level 1, 10
// starting trees, 100 trees kept, the thread's final round), the others name what they change.
// --default=ALN.phy[:before] runs that default search once on a PHYLIP file in a process of its own and
// prints its length, trees kept and seconds (":before" leaves out the final round, as the search ran
// before it had one), for whole-process timing beside the peers (bench/parsimony_default_vs_pratchet.sh).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

TData ReadPhylip(const std::string& path) {
  std::ifstream in(path);
  TData d;
  in >> d.Taxa >> d.Sites;
  for (int i = 0; i < d.Taxa; ++i) {
    std::string label, seq;
    in >> label >> seq;
    TParsimRow row;
    for (char c : seq) row.Bytes.push_back(IupacCharToNucBits(c));
    d.Rows.push_back(row);
  }
  return d;
}

const TData& Load(const std::string& name) {
  static std::map<std::string, TData> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  const char* dir = std::getenv("KEST_PARS_BENCH_DIR");
  return cache[name] = ReadPhylip(std::string(dir ? dir : "build/bench-pars") + "/" + name + ".phy");
}

struct TSetting {
  int32_t InitialTrees = 10;
  int32_t Level = 1;
  bool TBR = false;
  bool FinalRound = true;
};

// The search as the parsimony command runs it: its thread, with the analysis's settings.
int32_t RunSearch(const TData& d, const TSetting& s, int32_t* kept = nullptr) {
  TTreeList list;
  TMPTreeSearchThread thread(&list, d.Rows, d.Sites, 8);
  thread.SetUseTBR(s.TBR);
  thread.SetNoOfInitialTrees(s.InitialTrees);
  thread.SetSearchLevel(s.Level);
  thread.SetMaxNoOfTrees(100);
  if (!s.FinalRound) thread.MPTree->FinalRoundLevel = 0;
  thread.Start();
  thread.WaitFor();
  if (kept) *kept = list.Count();
  return thread.GetTreeLength();
}

// Arguments: starting trees, search level, TBR (0/1), final round (0/1).
void Search(benchmark::State& state, const std::string& name) {
  const TData& d = Load(name);
  if (d.Rows.empty()) {
    state.SkipWithError("no data: run bench/parsimony_peers.sh first");
    return;
  }
  TSetting s;
  s.InitialTrees = static_cast<int32_t>(state.range(0));
  s.Level = static_cast<int32_t>(state.range(1));
  s.TBR = state.range(2) != 0;
  s.FinalRound = state.range(3) != 0;
  int32_t length = 0, kept = 0;
  for (auto _ : state) length = RunSearch(d, s, &kept);
  state.counters["length"] = length;
  state.counters["trees"] = kept;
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
// The default first, then without the final round, then TBR at level 5 from the 10 starts.
BENCHMARK(BM_Search100x10000)
    ->ArgNames({"starts", "level", "tbr", "final"})
    ->Args({10, 1, 0, 1})
    ->Args({10, 1, 0, 0})
    ->Args({10, 5, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Search500x2000)
    ->ArgNames({"starts", "level", "tbr", "final"})
    ->Args({10, 1, 0, 1})
    ->Args({10, 1, 0, 0})
    ->Args({10, 5, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Bootstrap100)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--default=", 10) == 0) {
      std::string path = argv[i] + 10;
      TSetting s;
      if (path.size() > 7 && path.compare(path.size() - 7, 7, ":before") == 0) {
        path.resize(path.size() - 7);
        s.FinalRound = false;
      }
      const auto start = std::chrono::steady_clock::now();
      const TData d = ReadPhylip(path);
      if (d.Rows.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
      }
      int32_t kept = 0;
      const int32_t length = RunSearch(d, s, &kept);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("length %d, trees %d, %.3f s%s\n", length, kept, seconds,
                  s.FinalRound ? "" : " (without the final round)");
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
