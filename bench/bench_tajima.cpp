// Tajima's test of neutrality on a FASTA alignment (KEST_BENCH_TAJIMA_FASTA), for the comparison with
// DendroPy in tajima_vs_dendropy.sh; prints S, pi and D once so that both sides can be seen to agree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "distance/DistSequences.h"
#include "results/TajimaTestThreads.h"

namespace {

std::vector<std::string> ReadCoded(const char* path) {
  std::vector<std::string> seqs;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (line[0] == '>')
      seqs.emplace_back();
    else if (!seqs.empty())
      seqs.back() += kest::EncodeNucleotides(line);
  }
  return seqs;
}

void BM_TajimaNeutrality(benchmark::State& state) {
  const char* path = std::getenv("KEST_BENCH_TAJIMA_FASTA");
  if (!path) {
    state.SkipWithError("KEST_BENCH_TAJIMA_FASTA is not set");
    return;
  }
  const std::vector<std::string> seqs = ReadCoded(path);
  const auto sites = static_cast<int32_t>(seqs.at(0).size());
  kest::TTajimaNeutralityStats s;
  for (auto _ : state)
    benchmark::DoNotOptimize(kest::ComputeTajimaNeutrality(seqs, sites, false, nullptr, s));
  static bool printed = false;
  if (!printed) {
    std::printf("kest: m=%zu L=%d S=%lld pi=%.12g D=%.12g\n", seqs.size(), sites, static_cast<long long>(s.S),
                s.Pi, s.D);
    printed = true;
  }
}
BENCHMARK(BM_TajimaNeutrality)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
