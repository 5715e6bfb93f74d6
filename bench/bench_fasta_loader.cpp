// The FASTA loader on generated files of 140 to 500 MB, against reading the same file with cat as the bound,
// on the program's heap (huge pages where the system gives them on request); --small-pages leaves it as it
// is.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "alignment/SiteHeader.h"
#include "data/RawFastaLoader.h"

namespace {

constexpr int kRecords = 30000;
constexpr int kLength = 10000;
// A million short records, and an alignment of real size (509 MB).
constexpr int kShortRecords = 1000000;
constexpr int kShortLength = 120;
constexpr int kLargeRecords = 50000;
constexpr int kLargeLength = 10000;

// records x length residues in lines of 60, each record a few sites off the first, as in an alignment.
void WriteBigFile(const std::filesystem::path& path, int records, int length) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::mt19937_64 rng(20240607);
  std::string seq(static_cast<std::size_t>(length), 'A');
  const char bases[] = "ACGT";
  for (char& c : seq) c = bases[rng() % 4];
  std::string line;
  for (int r = 0; r < records; ++r) {
    // Each record differs from the first at a few sites, as in an alignment.
    for (int k = 0; k < 50; ++k) seq[rng() % static_cast<unsigned>(length)] = bases[rng() % 4];
    line = ">taxon_" + std::to_string(r) + " sample " + std::to_string(r % 97) + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    for (int p = 0; p < length; p += 60) {
      std::fwrite(seq.data() + p, 1, static_cast<std::size_t>(std::min(60, length - p)), f);
      std::fputc('\n', f);
    }
  }
  std::fclose(f);
}

struct TBigFile {
  std::filesystem::path Dir;
  std::filesystem::path Path;
  int64_t Bytes = 0;

  explicit TBigFile(int records = kRecords, int length = kLength) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kest-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    Dir = pattern;
    Path = Dir / "big.fas";
    WriteBigFile(Path, records, length);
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

// A million short records: the names weigh as much as the residues. The filter over every name is what
// the name check did before it first asked whether any name needs it.
const TBigFile& ShortRecords() {
  static TBigFile file(kShortRecords, kShortLength);
  return file;
}

void BM_ShortRecordsCat(benchmark::State& state) {
  const std::string command = "cat '" + ShortRecords().Path.string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  state.SetBytesProcessed(state.iterations() * ShortRecords().Bytes);
}

// range(0): 1 the loader's name check, 0 the filter over every name.
void BM_ShortRecordsLoadAndCheckNames(benchmark::State& state) {
  for (auto _ : state) {
    kest::TRawFastaLoader loader(ShortRecords().Path.string(), '-', '.', '?');
    if (!loader.Load()) state.SkipWithError("load failed");
    if (state.range(0)) {
      loader.CheckNames();
    } else {
      kest::TSequenceList& list = *loader.Sequences();
      kest::TSequenceNameFilter filter(list, 1024);
      for (int32_t i = 0; i + 1 < list.Count(); ++i) filter.FilterName(*list.GetItems(i), i);
    }
    benchmark::DoNotOptimize(loader.Count());
  }
  state.SetBytesProcessed(state.iterations() * ShortRecords().Bytes);
}

// What the user waits for before the explorer opens: the load and the name check; the sequences are freed
// outside the timing, when the data are closed.
void BM_ShortRecordsWait(benchmark::State& state) {
  for (auto _ : state) {
    auto loader = std::make_unique<kest::TRawFastaLoader>(ShortRecords().Path.string(), '-', '.', '?');
    if (!loader->Load()) state.SkipWithError("load failed");
    loader->CheckNames();
    benchmark::DoNotOptimize(loader->Count());
    state.PauseTiming();
    loader.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * ShortRecords().Bytes);
}

// The explorer's road: the loader on its thread, names checked, the grid's site header in its first style.
// The finished thread holds the sequences.
std::unique_ptr<kest::TRawFastaLoaderThread> ExplorerRoad(const std::string& path) {
  auto thread = std::make_unique<kest::TRawFastaLoaderThread>(path, nullptr, true, '-', '.', '?');
  thread->SiteHeaderComputation = kest::MakeSiteHeaderComputation(kest::frConserved);
  if (!thread->Start()) return nullptr;
  thread->WaitFor();
  if (!thread->Success()) return nullptr;
  return thread;
}

// The sequences are freed outside the timing, as when the data are closed.
void ThreadWait(benchmark::State& state, const TBigFile& file) {
  for (auto _ : state) {
    auto thread = ExplorerRoad(file.Path.string());
    if (!thread) state.SkipWithError("load failed");
    state.PauseTiming();
    thread.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * file.Bytes);
}

void BM_ShortRecordsThreadWait(benchmark::State& state) {
  ThreadWait(state, ShortRecords());
}

const TBigFile& LargeFile() {
  static TBigFile file(kLargeRecords, kLargeLength);
  return file;
}

void BM_LargeFileCat(benchmark::State& state) {
  const std::string command = "cat '" + LargeFile().Path.string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  state.SetBytesProcessed(state.iterations() * LargeFile().Bytes);
}

void BM_LargeFileThreadWait(benchmark::State& state) {
  ThreadWait(state, LargeFile());
}

BENCHMARK(BM_ShortRecordsCat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShortRecordsWait)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShortRecordsThreadWait)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeFileCat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeFileThreadWait)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShortRecordsLoadAndCheckNames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFastaLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFastaLoadAndCheckNames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// "--keep-freed-memory" keeps memory the loader freed inside the process (mallopt), so that repeated loads
// time the parsing rather than this machine's cost of faulting in fresh pages. "--write=DIR" writes the
// short-record and large files there (short.fas, large.fas); "--once=FILE" times one load of the explorer's
// road in this fresh process, as a user's first opening in the program (bench/fasta_loader_fresh.py).
int main(int argc, char** argv) {
  kest::bench::StartWithProgramHeap(argc, argv);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--write=", 0) == 0) {
      const std::filesystem::path dir = arg.substr(8);
      WriteBigFile(dir / "short.fas", kShortRecords, kShortLength);
      WriteBigFile(dir / "large.fas", kLargeRecords, kLargeLength);
      return 0;
    }
    if (arg.rfind("--once=", 0) == 0) {
      const auto start = std::chrono::steady_clock::now();
      auto thread = ExplorerRoad(arg.substr(7));
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      if (!thread) return 1;
      std::printf("explorer road %.1f ms\n", took.count());
      return 0;
    }
    if (arg == "--small-pages") continue;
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
