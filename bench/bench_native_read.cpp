// Reading a native-format alignment of 100 taxa x 20,000 DNA sites, interleaved in blocks of 60 sites (about
// 2.3 MB, many times the read buffer). With KEST_BENCH_NATIVE_FASTA set, the same alignment is also written
// there as FASTA, so that a peer reader can be timed on it (bench/native_vs_biopython.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "formats/LexSeq.h"

namespace {

constexpr int kTaxa = 100;
constexpr int kSites = 20000;
constexpr int kBlock = 60;

const std::vector<std::string>& Sequences() {
  static const std::vector<std::string> seqs = [] {
    std::mt19937_64 rng(20261216);
    std::uniform_int_distribution<int> base(0, 3);
    std::vector<std::string> s(kTaxa);
    for (auto& q : s)
      for (int i = 0; i < kSites; ++i) q += "ACGT"[base(rng)];
    return s;
  }();
  return seqs;
}

const std::string& NativeText() {
  static const std::string text = [] {
    const auto& seqs = Sequences();
    std::string t = "#kest\n!Title bench;\n!Format DataType=DNA NSeqs=100 NSites=20000;\n";
    for (int start = 0; start < kSites; start += kBlock) {
      for (int k = 0; k < kTaxa; ++k)
        t += "#taxon_" + std::to_string(k) + "  " + seqs[k].substr(start, kBlock) + "\n";
      t += "\n";
    }
    if (const char* out = std::getenv("KEST_BENCH_NATIVE_FASTA")) {
      std::ofstream f(out, std::ios::binary);
      for (int k = 0; k < kTaxa; ++k) {
        f << ">taxon_" << k << "\n";
        for (int i = 0; i < kSites; i += kBlock) f << seqs[k].substr(i, kBlock) << "\n";
      }
    }
    return t;
  }();
  return text;
}

void BM_ReadNativeInterleaved(benchmark::State& state) {
  const std::string& text = NativeText();
  for (auto _ : state) {
    kest::TLexSeq reader;
    reader.SetDefaultKeywordFile();
    reader.OpenText(text);
    reader.ReadHeader();
    reader.Read();
    std::size_t total = 0;
    for (int k = 0; k < reader.NoOfTaxa; ++k) total += reader.GetSequence(k).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadNativeInterleaved)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
