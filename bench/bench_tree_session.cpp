// A tree explorer's session of 10,000 taxa with 1,000 bootstrap trees saved and reopened, beside the same
// trees written and read as Newick text. One phase per run, so that each run's peak memory is its own
// (bench/tree_session_vs_newick.sh runs the four under GNU time):
//   bench_tree_session newick-write|session-write|newick-read|session-read <folder>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/TreeSessionFile.h"

namespace {

using namespace kest;

constexpr int kTaxa = 10000;
constexpr int kTrees = 1000;

// Random binary trees (joins of two random clusters) with lengths and supports, fixed seed.
std::unique_ptr<TTreeList> Trees(int count) {
  // The generator restarts from the same seed in each call, so both write phases build the same
  // trees, and Trees(1) equals the first tree of Trees(kTrees).
  std::mt19937_64 rng(55);
  std::uniform_real_distribution<double> len(0.001, 0.2), sup(0, 100);
  auto list = std::make_unique<TTreeList>();
  TStringList names;
  for (int i = 0; i < kTaxa; ++i) names.Add("taxon_" + std::to_string(i));
  list->AssignOtuNames(names);
  for (int t = 0; t < count; ++t) {
    auto tree = std::make_unique<TTreeData>(kTaxa, true, false, true);
    // Clusters not yet joined, by node number: leaves are 0 to 9,999, and join k makes node kTaxa
    // + k.
    std::vector<int32_t> open(kTaxa);
    for (int i = 0; i < kTaxa; ++i) open[i] = i;
    for (int k = 0; k < kTaxa - 1; ++k) {
      auto take = [&] {
        const size_t at = std::uniform_int_distribution<size_t>(0, open.size() - 1)(rng);
        const int32_t v = open[at];
        // The last entry fills the gap, so a draw costs the same however many clusters are left;
        // their order does not matter.
        open[at] = open.back();
        open.pop_back();
        return v;
      };
      // a is taken out before b is drawn, so a node is never joined to itself.
      const int32_t a = take(), b = take();
      tree->SetNode(k, a, b);
      // Each join removes two clusters and adds one: join 0 makes node 10,000, and after 9,999
      // joins only node 19,998, the root, is left.
      open.push_back(kTaxa + k);
    }
    // Runs over nodes 0 to 19,997, which leaves out the root, as no branch leads to it.
    for (int j = 0; j < 2 * kTaxa - 2; ++j) {
      tree->SetBLen(j, len(rng));
      // Leaves get 0 without a draw; inner nodes get whole numbers from 0 to 99.
      tree->SetStats(j, j < kTaxa ? 0 : std::floor(sup(rng)));
    }
    list->Add(std::move(tree));
  }
  list->MaxStats = 100;
  return list;
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s newick-write|session-write|newick-read|session-read <folder>\n", argv[0]);
    return 2;
  }
  const std::string phase = argv[1], dir = argv[2];
  const std::string newick = dir + "/boot.nwk", session = dir + "/boot.ktsx";
  if (phase == "newick-write") {
    auto list = Trees(kTrees);
    // The trees are built before the clock starts, so the time covers writing alone, while the
    // run's peak memory includes building them.
    const auto t = std::chrono::steady_clock::now();
    if (!list->ExportTreesToNewickFile(newick, true, list->GetCount(), 0, true)) return 1;
    std::printf("%s %.0f ms\n", phase.c_str(), Ms(t));
  } else if (phase == "session-write") {
    TTreeSessionContent c;
    c.OriBox = std::make_unique<TTreeBox>(0);
    c.BootBox = std::make_unique<TTreeBox>(1);
    if (!c.OriBox->SetTreeList(Trees(1), false) || !c.BootBox->SetTreeList(Trees(kTrees), false)) return 1;
    c.CollectMarkersAndOutgroup();
    const auto t = std::chrono::steady_clock::now();
    std::ofstream out(session, std::ios::binary | std::ios::trunc);
    WriteTreeSession(out, c);
    // Closing flushes what is still buffered, so the check below also catches a write that fails
    // at the very end, and the time includes the flush.
    out.close();
    if (!out) return 1;
    std::printf("%s %.0f ms\n", phase.c_str(), Ms(t));
  } else if (phase == "newick-read") {
    const auto t = std::chrono::steady_clock::now();
    TTreeList list;
    if (!list.ImportFromNewickFile(newick, nullptr)) return 1;
    std::printf("%s %.0f ms (%d trees)\n", phase.c_str(), Ms(t), list.GetCount());
  } else if (phase == "session-read") {
    const auto t = std::chrono::steady_clock::now();
    std::ifstream in(session, std::ios::binary);
    TTreeSessionContent c;
    if (ReadTreeSession(in, c, session) != TSessionReadResult::Ok) return 1;
    std::printf("%s %.0f ms (%d trees)\n", phase.c_str(), Ms(t), c.BootBox->NoOfTrees());
  } else {
    return 2;
  }
  return 0;
}
