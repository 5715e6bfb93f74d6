// Pairwise nucleotide distances on generated alignments: Kimura 2-parameter with gamma rates and analytical
// variances, and without either, on one thread and on all cores. bench/distance_peers.sh times ape and
// FastTree on the same alignments, written by this program with --write-fasta=DIR.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analysis/DistPack.h"
#include "core/DistanceMatrix.h"
#include "distance/DistSequences.h"
#include "distance/NucDist.h"
#include "tree/TreeData.h"
#include "treebuild/TreeComputer.h"

namespace {

double Min(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

// Taxa descend from 50 clade ancestors of one random root (10 % of sites changed per ancestor, 2 to 10 %
// more per taxon, transitions twice as likely as transversions), with 1 % of sites N.
std::vector<std::string> MakeAlignment(int taxa, int sites, uint64_t seed) {
  std::mt19937_64 rng(seed);
  const char bases[] = "ATCG";
  auto change = [&](char c) {
    const int b = static_cast<int>(std::strchr(bases, c) - bases);
    if (rng() % 3 < 2) return "GCTA"[b];
    return (b == 0 || b == 3) ? "TC"[rng() % 2] : "AG"[rng() % 2];
  };
  auto evolve = [&](std::string s, double share) {
    for (char& c : s)
      if (std::uniform_real_distribution<double>(0, 1)(rng) < share) c = change(c);
    return s;
  };
  std::string root(sites, 'A');
  for (char& c : root) c = bases[rng() % 4];
  std::vector<std::string> clades;
  for (int k = 0; k < 50; ++k) clades.push_back(evolve(root, 0.10));
  std::vector<std::string> out;
  for (int t = 0; t < taxa; ++t) {
    std::string s = evolve(clades[rng() % clades.size()],
                           0.02 + 0.08 * std::uniform_real_distribution<double>(0, 1)(rng));
    for (int k = 0; k < sites / 100; ++k) s[rng() % sites] = 'N';
    out.push_back(std::move(s));
  }
  return out;
}

struct TData {
  std::vector<std::string> Texts;
  kest::TDistSeqList Seqs;
};

const TData& Data(int taxa, int sites) {
  static TData big, many;
  TData& d = taxa == 1000 ? big : many;
  if (d.Seqs.empty()) {
    d.Texts = MakeAlignment(taxa, sites, taxa == 1000 ? 101 : 202);
    for (const auto& t : d.Texts) d.Seqs.push_back(kest::EncodeNucleotides(t));
  }
  return d;
}

void WriteFasta(const std::string& path, const std::vector<std::string>& texts) {
  std::ofstream out(path);
  for (std::size_t k = 0; k < texts.size(); ++k) out << ">t" << k << "\n" << texts[k] << "\n";
}

// range(0): taxa, range(1): sites, range(2): threads (the tables' 1 and 8, whatever the machine's cores),
// range(3): 1 = gamma and variance, 2 = variance only.
void BM_Kimura2Para(benchmark::State& state) {
  const int taxa = static_cast<int>(state.range(0)), sites = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  const bool gamma = state.range(3) == 1, variance = state.range(3) != 0;
  const TData& data = Data(taxa, sites);
  kest::TDistPack pack;
  pack.Clear();
  for (kest::TDistType c : {kest::gdOneNuc, kest::gdPairwise, kest::gdKimura2para}) pack.AddType(c);
  if (gamma) {
    pack.AddType(kest::gdGamma);
    pack.GammaParameter = 0.5;
  }
  if (variance) pack.AddType(kest::gdAnalyticalVar);
  kest::TDistMatrixGuard D(taxa, false), V(taxa, false);
  for (auto _ : state) {
    kest::TNucDist dist;
    dist.SetDistPack(&pack);
    dist.SetSequences(&data.Seqs, sites);
    dist.NumThreads = threads;
    dist.D = D.Get();
    dist.V = V.Get();
    if (!dist.ComputeDistances()) state.SkipWithError("cancelled");
    benchmark::DoNotOptimize(D[taxa - 1][0]);
  }
  state.counters["threads"] = threads;
  state.counters["d[1][0]"] = D[1][0];
}
BENCHMARK(BM_Kimura2Para)
    ->ArgNames({"taxa", "sites", "threads", "gamma_var"})
    ->Args({1000, 10000, 1, 1})
    ->Args({1000, 10000, 8, 1})
    ->Args({5000, 1000, 1, 1})
    ->Args({5000, 1000, 8, 1})
    ->Args({1000, 10000, 1, 0})
    ->Args({1000, 10000, 8, 0})
    ->Args({5000, 1000, 1, 0})
    ->Args({5000, 1000, 8, 0})
    ->Args({1000, 10000, 1, 2})
    ->Args({1000, 10000, 8, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->ComputeStatistics("min", Min);

// Jukes-Cantor distances with pairwise deletion and a neighbour-joining tree from them, the job of FastTree's
// fastest distance tree (-noml -nome); range(0): threads for the distances.
void BM_JukesCantorNJ(benchmark::State& state) {
  const int taxa = 1000, sites = 10000;
  const int threads = static_cast<int>(state.range(0));
  const TData& data = Data(taxa, sites);
  kest::TDistPack pack;
  pack.Clear();
  for (kest::TDistType c : {kest::gdOneNuc, kest::gdPairwise, kest::gdJukesCantor}) pack.AddType(c);
  kest::TDistMatrixGuard lower(taxa, false), full(taxa, true);
  for (auto _ : state) {
    kest::TNucDist dist;
    dist.SetDistPack(&pack);
    dist.SetSequences(&data.Seqs, sites);
    dist.NumThreads = threads;
    dist.D = lower.Get();
    if (!dist.ComputeDistances()) state.SkipWithError("cancelled");
    for (int i = 0; i < taxa; ++i)
      for (int j = 0; j < i; ++j) full[i][j] = full[j][i] = lower[i][j];
    kest::TTreeData tree(taxa, true, false, false);
    kest::TNJTreeComputer nj(&tree, full.Get());
    nj.Compute();
    benchmark::DoNotOptimize(tree.GetBLen(0));
  }
  state.counters["threads"] = threads;
}
BENCHMARK(BM_JukesCantorNJ)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.rfind("--write-fasta=", 0) == 0) {
      const std::string dir = arg.substr(14);
      WriteFasta(dir + "/aln_1000x10000.fasta", Data(1000, 10000).Texts);
      WriteFasta(dir + "/aln_5000x1000.fasta", Data(5000, 1000).Texts);
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
