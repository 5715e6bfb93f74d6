// The FASTA loader on a generated file of about 300 MB, against reading the same file with cat as the bound.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/RawFastaLoader.h"

namespace {

constexpr int kRecords = 30000;
constexpr int kLength = 10000;

struct TBigFile {
  std::filesystem::path Dir;
  std::filesystem::path Path;
  int64_t Bytes = 0;

  TBigFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kest-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    Dir = pattern;
    Path = Dir / "big.fas";
    std::FILE* f = std::fopen(Path.c_str(), "wb");
    std::mt19937_64 rng(20240607);
    std::string seq(kLength, 'A');
    const char bases[] = "ACGT";
    for (char& c : seq) c = bases[rng() % 4];
    std::string line;
    for (int r = 0; r < kRecords; ++r) {
      // Each record differs from the first at a few sites, as in an alignment.
      for (int k = 0; k < 50; ++k) seq[rng() % kLength] = bases[rng() % 4];
      line = ">taxon_" + std::to_string(r) + " sample " + std::to_string(r % 97) + "\n";
      std::fwrite(line.data(), 1, line.size(), f);
      for (int p = 0; p < kLength; p += 60) {
        std::fwrite(seq.data() + p, 1, static_cast<std::size_t>(std::min(60, kLength - p)), f);
        std::fputc('\n', f);
      }
    }
    std::fclose(f);
    Bytes = static_cast<int64_t>(std::filesystem::file_size(Path));
  }
  ~TBigFile() { std::filesystem::remove_all(Dir); }
};

const TBigFile& BigFile() {
  static TBigFile file;
  return file;
}

void BM_CatToDevNull(benchmark::State& state) {
  const std::string command = "cat '" + BigFile().Path.string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  state.SetBytesProcessed(state.iterations() * BigFile().Bytes);
}

void BM_RawFastaLoad(benchmark::State& state) {
  for (auto _ : state) {
    kest::TRawFastaLoader loader(BigFile().Path.string(), '-', '.', '?');
    if (!loader.Load()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loader.Count());
  }
  state.SetBytesProcessed(state.iterations() * BigFile().Bytes);
}

void BM_RawFastaLoadAndCheckNames(benchmark::State& state) {
  for (auto _ : state) {
    kest::TRawFastaLoader loader(BigFile().Path.string(), '-', '.', '?');
    if (!loader.Load()) state.SkipWithError("load failed");
    loader.CheckNames();
    benchmark::DoNotOptimize(loader.Count());
  }
  state.SetBytesProcessed(state.iterations() * BigFile().Bytes);
}

BENCHMARK(BM_CatToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFastaLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFastaLoadAndCheckNames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// "--keep-freed-memory" keeps memory the loader freed inside the process (mallopt), so that repeated loads
// time the parsing rather than this machine's cost of faulting in fresh pages.
int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--keep-freed-memory") {
      mallopt(M_TRIM_THRESHOLD, 1 << 30);
      mallopt(M_MMAP_THRESHOLD, 1 << 30);
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
