// Pairwise maximum-likelihood distance matrices under WAG on a generated alignment of 60 taxa x 1,000 amino
// acids, on 1 to 8 threads. With --export=DIR the program writes the alignment (PHYLIP) for the peer's timing
// script instead, and exits.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/DistanceMatrix.h"
#include "core/StringList.h"
#include "ml/models/ProteinMatrixModel.h"

namespace {

using namespace kest;

constexpr int kTaxa = 60, kSites = 1000;
constexpr const char* kAmino = "ARNDCQEGHILKMFPSTWYV";

// Taxa along a random joining tree (branch lengths uniform in [0.02, 0.15]): on each branch a site changes
// with probability 1 - exp(-length) to a residue drawn from the WAG frequencies.
const TStringList& Alignment() {
  static const TStringList seqs = [] {
    std::mt19937_64 rng(20261216);
    TWAGModel wag(false, 0, false, 1);
    std::discrete_distribution<int> residue(wag.ModelFreq.begin(), wag.ModelFreq.end());
    std::uniform_real_distribution<double> len(0.02, 0.15), u(0, 1);
    auto evolve = [&](std::string s) {
      const double p = 1 - std::exp(-len(rng));
      for (char& c : s)
        if (u(rng) < p) c = kAmino[residue(rng)];
      return s;
    };
    std::string root(kSites, 'A');
    for (char& c : root) c = kAmino[residue(rng)];
    std::vector<std::string> open{root};
    while (static_cast<int>(open.size()) < kTaxa) {
      const size_t k = std::uniform_int_distribution<size_t>(0, open.size() - 1)(rng);
      const std::string parent = open[k];
      open[k] = evolve(parent);
      open.push_back(evolve(parent));
    }
    TStringList out;
    for (const std::string& s : open) out.Add(s);
    return out;
  }();
  return seqs;
}

void BM_PairDistMatrixWAG(benchmark::State& state) {
  const TStringList& seqs = Alignment();
  TWAGModel model(false, 0, false, 1);
  model.NoOfThreads = static_cast<int32_t>(state.range(0));
  TDistMatrixGuard D(kTaxa, true);
  for (auto _ : state) benchmark::DoNotOptimize(model.ComputeDistMatrix(seqs, D.Get(), false));
  state.counters["pairs/s"] =
      benchmark::Counter(kTaxa * (kTaxa - 1) / 2.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PairDistMatrixWAG)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--export=", 9) == 0) {
      const std::filesystem::path dir(argv[i] + 9);
      std::ofstream out(dir / "prot60.phy");
      out << kTaxa << " " << kSites << "\n";
      for (int t = 0; t < kTaxa; ++t) out << "p" << t + 1 << "  " << Alignment()[t] << "\n";
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
