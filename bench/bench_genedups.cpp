// The unrooted gene-duplication search (every branch tried) on the Newick gene tree KEST_BENCH_GENE_TREE
// (leaves "g<i>_<species>"), by species overlap and against the species tree KEST_BENCH_SPECIES_TREE;
// for genedups_vs_ete3.sh. Prints the fewest duplications and the number of best rootings once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tree/TreeList.h"
#include "treebuild/GeneDupSearch.h"

namespace {

// Times building a duplication search and collecting its best rootings, with or without a species
// tree. Trees and name lists are prepared before the timed loop. This reader returns null both for
// an unset variable and for a file that fails to import, and Run turns either into a skipped
// benchmark. The name lists follow the trees' OTU order, so a name's position tells which leaf it
// belongs to.
std::unique_ptr<kest::TTreeList> Read(const char* variable) {
  const char* path = std::getenv(variable);
  if (!path) return nullptr;
  auto list = std::make_unique<kest::TTreeList>();
  if (!list->ImportFromNewickFile(path, nullptr)) return nullptr;
  return list;
}

std::vector<std::string> Names(const kest::TTreeList& list, bool species) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetNoOfOTUs(); ++i) {
    std::string name = list.GetOTUName(i);
    const size_t cut = name.find_first_of("_ ");
    // Cuts at the first separator only: "g3_A_b" gives "A_b", and a name without a separator is
    // kept whole. Names of the species tree come with species false and stay uncut.
    out.push_back(species && cut != std::string::npos ? name.substr(cut + 1) : name);
  }
  return out;
}

void Run(benchmark::State& state, bool withSpeciesTree) {
  const auto gene = Read("KEST_BENCH_GENE_TREE");
  const auto speciesTree = withSpeciesTree ? Read("KEST_BENCH_SPECIES_TREE") : nullptr;
  if (!gene || (withSpeciesTree && !speciesTree)) {
    state.SkipWithError("KEST_BENCH_GENE_TREE / KEST_BENCH_SPECIES_TREE not set or unreadable");
    return;
  }
  const std::vector<std::string> leafSpecies = Names(*gene, true);
  const std::vector<std::string> speciesNames =
      speciesTree ? Names(*speciesTree, false) : std::vector<std::string>{};
  int32_t fewest = -1;
  size_t best = 0;
  for (auto _ : state) {
    // Built anew in each iteration, so its setup is timed together with the rooting. The species
    // tree and its names are null together in overlap mode.
    const kest::TGeneDupSearch search((*gene)[0], leafSpecies,
                                      speciesTree ? speciesTree->GetItems(0) : nullptr,
                                      speciesTree ? &speciesNames : nullptr);
    best = search.BestRootings(fewest).size();
    benchmark::DoNotOptimize(best);
  }
  // The library may call a benchmark function several times while it settles the iteration count;
  // these flags, indexed by mode (0 overlap, 1 reconciliation), keep the result to one line per
  // mode.
  static bool printed[2] = {false, false};
  if (!printed[withSpeciesTree]) {
    std::printf("kest %s: %d leaves, fewest duplications %d, best rootings %zu\n",
                withSpeciesTree ? "reconciliation" : "overlap", gene->GetNoOfOTUs(), fewest, best);
    printed[withSpeciesTree] = true;
  }
}

void BM_GeneDupsUnrootedOverlap(benchmark::State& state) {
  Run(state, false);
}
void BM_GeneDupsUnrootedReconciliation(benchmark::State& state) {
  Run(state, true);
}

BENCHMARK(BM_GeneDupsUnrootedOverlap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneDupsUnrootedReconciliation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
