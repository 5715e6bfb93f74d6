// RizIvoz times of the benchmark trees made by bench/rizivoz_trees.py: relative heights, heights anchored to
// the ingroup root fixed at age 100, and tip-dated times. The trees are read once, outside the timing.
// usage: RIZIVOZ_TREES=<dir> bench_rizivoz  (bench/rizivoz_peers.sh runs it beside the peers)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "divtime/RizIvozComputer.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

// Times three RizIvoz computations on five named trees through Google Benchmark. Load turns a
// Newick file and its date table into a TBenchTree, main keeps those trees alive, and the
// benchmark functions get raw pointers to them. Each timed pass builds its own TRizIvozComputer,
// so no pass starts from the results of another.
struct TBenchTree {
  std::unique_ptr<TTreeData> Tree;
  TStringList Names;
  TArrayOfExt Dates;
};

TBenchTree Load(const std::string& dir, const std::string& name) {
  TTreeList list;
  if (!list.ImportFromNewickFile(dir + "/" + name + ".nwk", nullptr)) std::abort();
  TBenchTree t;
  // The list is local to this function, so the tree is cloned to outlive it.
  t.Tree = list[0].Clone();
  std::map<std::string, double> dates;
  std::ifstream csv(dir + "/" + name + "_dates.csv");
  std::string line;
  // The first line is read and dropped as a header; each later one is split at its first comma.
  std::getline(csv, line);
  while (std::getline(csv, line)) {
    const size_t comma = line.find(',');
    dates[line.substr(0, comma)] = std::stod(line.substr(comma + 1));
  }
  for (int i = 0; i < list.GetNoOfOTUs(); ++i) {
    t.Names.Add(list.GetOTUName(i));
    t.Tree->SetIsOutgroupMember(i, list.GetOTUName(i) == "OUT");
    // Filled in tip order, so index i means the same tip in Tree, Names and Dates. A tip without a
    // row in the table gets 0.
    t.Dates.push_back(dates.count(list.GetOTUName(i)) ? dates[list.GetOTUName(i)] : 0.0);
  }
  return t;
}

void Relative(benchmark::State& state, const TBenchTree* t) {
  for (auto _ : state) {
    TRizIvozComputer rc;
    benchmark::DoNotOptimize(rc.ComputeRizIvozBLens(*t->Tree, 20));
  }
}

void Calibrated(benchmark::State& state, const TBenchTree* t) {
  for (auto _ : state) {
    TRizIvozComputer rc;
    if (!rc.ComputeRizIvozBLens(*t->Tree, 20)) state.SkipWithError("relative run failed");
    // Sized from Nodes, which the run above fills. Equal lower and upper bounds of 100 pin the age
    // of Root->des1; the other entries stay 0.
    TDivTimesArray mn(rc.Nodes.size(), 0.0), mx(rc.Nodes.size(), 0.0);
    mn[rc.Root->des1->index] = mx[rc.Root->des1->index] = 100;
    benchmark::DoNotOptimize(rc.AnchorTimes(mn, mx));
  }
}

void TipDated(benchmark::State& state, const TBenchTree* t) {
  for (auto _ : state) {
    TRizIvozComputer rc;
    benchmark::DoNotOptimize(rc.ComputeRizIvozTree(*t->Tree, t->Dates, 20, &t->Names));
  }
}

}  // namespace
}  // namespace kest

int main(int argc, char** argv) {
  const char* dir = std::getenv("RIZIVOZ_TREES");
  if (!dir) return 2;
  std::vector<std::unique_ptr<kest::TBenchTree>> trees;
  for (const char* name : {"r200", "r1k", "r10k", "r50k", "cat10k"}) {
    // The benchmarks keep this pointer until they run, so each tree has its own allocation: growth
    // of the vector moves the owners, not the trees.
    trees.push_back(std::make_unique<kest::TBenchTree>(kest::Load(dir, name)));
    const kest::TBenchTree* t = trees.back().get();
    benchmark::RegisterBenchmark((std::string("relative/") + name).c_str(), kest::Relative, t)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("calibrated/") + name).c_str(), kest::Calibrated, t)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("tipdated/") + name).c_str(), kest::TipDated, t)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
