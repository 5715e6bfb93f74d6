// Reading a large aligned FASTA file and a large interleaved NEXUS file of the same alignment (MB/s).
// KEST_BENCH_FOREIGN_DIR keeps the generated files there for the peer script.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "formats/DataFileInfo.h"
#include "formats/FastaParser.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/NexusFile.h"

namespace {

// Times two parsers on one random alignment written out twice, as FASTA and as interleaved NEXUS.
// The first benchmark to ask for the files builds both, before its timed loop starts, and they
// serve until the process exits. Both parsers therefore read the same residues under the same
// taxon names, and each benchmark reports an error unless it gets 2,000 sequences.
constexpr int kTaxa = 2000;
constexpr int kSites = 10000;
constexpr int kNexusBlock = 100;

struct TBigFiles {
  std::filesystem::path Dir;
  std::filesystem::path Fasta;
  std::filesystem::path Nexus;
  bool Keep = false;

  TBigFiles() {
    if (const char* keep = std::getenv("KEST_BENCH_FOREIGN_DIR")) {
      Dir = keep;
      Keep = true;
      std::filesystem::create_directories(Dir);
    } else {
      std::string pattern = (std::filesystem::temp_directory_path() / "kest-bench-XXXXXX").string();
      // mkdtemp writes the real folder name over the XXXXXX in place, so pattern must be a
      // writable string and is read only afterwards.
      if (!mkdtemp(pattern.data())) std::abort();
      Dir = pattern;
    }
    Fasta = Dir / "big.fasta";
    Nexus = Dir / "big.nex";
    std::mt19937_64 rng(20261216);
    const char bases[] = "ACGT-";
    std::vector<std::string> rows(kTaxa, std::string(kSites, 'A'));
    for (char& c : rows[0]) c = bases[rng() % 4];
    for (int t = 1; t < kTaxa; ++t) {
      rows[t] = rows[0];
      // 500 draws a row (10,000 / 20). A draw may hit a site twice or pick the base already there,
      // so at most 500 sites differ from row 0. Gaps come only from these draws, since row 0 uses
      // just the first four letters of bases.
      for (int k = 0; k < kSites / 20; ++k) rows[t][rng() % kSites] = bases[rng() % 5];
    }
    std::FILE* f = std::fopen(Fasta.c_str(), "wb");
    for (int t = 0; t < kTaxa; ++t) {
      std::fprintf(f, ">taxon_%d\n", t);
      // The last line of each record is shorter: 10,000 = 166 x 60 + 40.
      for (int p = 0; p < kSites; p += 60)
        std::fprintf(f, "%.*s\n", std::min(60, kSites - p), rows[t].data() + p);
    }
    std::fclose(f);
    f = std::fopen(Nexus.c_str(), "wb");
    std::fprintf(f,
                 "#NEXUS\nbegin data;\ndimensions ntax=%d nchar=%d;\nformat datatype=DNA missing=? gap=- "
                 "interleave;\nmatrix\n",
                 kTaxa, kSites);
    for (int p = 0; p < kSites; p += kNexusBlock) {
      for (int t = 0; t < kTaxa; ++t) std::fprintf(f, "taxon_%d %.*s\n", t, kNexusBlock, rows[t].data() + p);
      std::fputc('\n', f);
    }
    std::fprintf(f, ";\nend;\n");
    std::fclose(f);
  }
  ~TBigFiles() {
    // A folder named by the caller may hold other files, so only the temporary one is deleted.
    if (!Keep) std::filesystem::remove_all(Dir);
  }
};

TBigFiles& Files() {
  static TBigFiles files;
  return files;
}

void BM_ReadFasta(benchmark::State& state) {
  const std::string path = Files().Fasta.string();
  kest::TDataFileInfo info(path);
  info.SetDataType(kest::snNucleotide);
  info.SetGapSym('-');
  info.SetIdenticalSym('.');
  info.SetMissingSym('?');
  for (auto _ : state) {
    kest::TFastaParser parser(path, info);
    if (!parser.Parse() || parser.SequenceCount() != kTaxa) state.SkipWithError("bad read");
    benchmark::DoNotOptimize(parser.SiteCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadFasta)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadNexus(benchmark::State& state) {
  const std::string path = Files().Nexus.string();
  for (auto _ : state) {
    kest::TNexusFile nexus(false);
    nexus.SetFileName(path);
    // The block is asked for only after a successful parse, because || stops at the first true
    // operand.
    if (!nexus.Parse() || nexus.ActiveCharactersBlock()->SequenceCount() != kTaxa)
      state.SkipWithError(nexus.ErrorText().c_str());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadNexus)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
