// Branch-and-bound parsimony search on the simulated alignments of 12, 14 and 16 taxa under
// tests/data/exactpars (one thread, every most parsimonious tree kept). See bench/README.md.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/SequenceCharCodes.h"
#include "tree/TreeList.h"
#include "treebuild/ParsimSearchThreads.h"

namespace {

struct TData {
  kest::TParsimRows Rows;
  int32_t Sites = 0;
};

TData Load(const std::string& name) {
  // The script passes the folder; __FILE__ may be relative to the build folder.
  const char* env = std::getenv("KEST_EXACTPARS_DATA");
  const auto dir = env ? std::filesystem::path(env)
                       : std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/data/exactpars";
  std::ifstream in(dir / (name + ".phy"));
  int n = 0, m = 0;
  in >> n >> m;
  TData d;
  d.Sites = m;
  for (int i = 0; i < n; ++i) {
    std::string label, seq;
    in >> label >> seq;
    kest::TParsimRow row;
    for (char c : seq) row.Bytes.push_back(kest::IupacCharToNucBits(c));
    d.Rows.push_back(row);
  }
  return d;
}

void BM_BranchBound(benchmark::State& state) {
  const TData d = Load("bb" + std::to_string(state.range(0)));
  if (d.Rows.size() < 4) {
    state.SkipWithError("alignment not found: set KEST_EXACTPARS_DATA");
    return;
  }
  int32_t length = 0, trees = 0;
  for (auto _ : state) {
    kest::TTreeList list;
    kest::TBranchBoundSearchThread bb(&list, &d.Rows, d.Sites, 8);
    bb.Prepare();
    bb.Search();
    length = bb.GetReportedTreeLength();
    trees = list.Count();
  }
  state.counters["length"] = length;
  state.counters["trees"] = trees;
}
BENCHMARK(BM_BranchBound)->Arg(12)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
