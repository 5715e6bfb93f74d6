// The composite-likelihood Tamura-Nei estimate of every pair at once on a generated 500 x 10,000
// alignment, uniform and gamma rates, with the peak resident memory of the process after the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/DistPack.h"
#include "core/DistanceMatrix.h"
#include "distance/DistSequences.h"
#include "distance/NucDist.h"

namespace {

// Taxa descend from 50 clade ancestors of one random root, with unequal base frequencies and purine and
// pyrimidine transitions at different rates.
std::vector<std::string> MakeAlignment(int taxa, int sites, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::discrete_distribution<int> base({0.32, 0.18, 0.22, 0.28});  // A T C G
  const char bases[] = "ATCG";
  auto change = [&](char c) {
    const int b = static_cast<int>(std::strchr(bases, c) - bases);
    const int r = static_cast<int>(rng() % 10);
    if (b == 1 || b == 2) return r < 6 ? "CT"[b - 1] : "AG"[r % 2];
    return r < 4 ? (b == 0 ? 'G' : 'A') : "TC"[r % 2];
  };
  auto evolve = [&](std::string s, double share) {
    for (char& c : s)
      if (std::uniform_real_distribution<double>(0, 1)(rng) < share) c = change(c);
    return s;
  };
  std::string root(sites, 'A');
  for (char& c : root) c = bases[base(rng)];
  std::vector<std::string> clades;
  for (int k = 0; k < 50; ++k) clades.push_back(evolve(root, 0.10));
  std::vector<std::string> out;
  for (int t = 0; t < taxa; ++t)
    out.push_back(kest::EncodeNucleotides(evolve(
        clades[rng() % clades.size()], 0.02 + 0.08 * std::uniform_real_distribution<double>(0, 1)(rng))));
  return out;
}

void BM_MCL(benchmark::State& state) {
  const int taxa = 500, sites = 10000;
  static const std::vector<std::string> seqs = MakeAlignment(taxa, sites, 7111);
  kest::TDistPack pack;
  pack.Clear();
  for (kest::TDistType t : {kest::gdOneNuc, kest::gdPairwise, kest::gdMCL}) pack.AddType(t);
  if (state.range(0) != 0) {
    pack.AddType(kest::gdGamma);
    pack.GammaParameter = 0.8;
  }
  kest::TDistMatrixGuard d(taxa, false);
  int rounds = 0;
  for (auto _ : state) {
    kest::TNucDist dist;
    dist.SetDistPack(&pack);
    dist.SetSequences(&seqs, sites);
    dist.D = d.Get();
    dist.ComputeSimultaneousDistances();
    rounds = dist.SimultaneousRounds;
    benchmark::DoNotOptimize(d.Get()[taxa - 1][0]);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["rounds"] = rounds;
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_MCL)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
