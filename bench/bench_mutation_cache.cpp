// Caching a query file of 1,000,000 variant lines into 1000-line cache files, beside the same split and
// upper-casing done by coreutils (split -l 1000 after tr) in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "BenchClock.h"
#include "tumour/MutationDataCache.h"

namespace {

namespace fs = std::filesystem;

// The static makes the file once per process, and the process id keeps concurrent runs apart. Line
// i = 90001 holds np_100001, 2 and K; the lower-case letters give the upper-casing something to
// do. The stream closes when the lambda returns, before a benchmark reads the file.
const fs::path& Folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("kest-bench-cache-" + std::to_string(getpid()));
    fs::create_directories(d / "out");
    std::ofstream out(d / "query.txt");
    for (int i = 0; i < 1000000; ++i) out << "np_" << 100000 + i % 90000 << "   " << 1 + i % 2000 << "   K\n";
    return d;
  }();
  return dir;
}

void BM_DataCacheThread(benchmark::State& state) {
  const fs::path dir = Folder();
  for (auto _ : state) {
    // Execute is called directly, so the work runs on the benchmark's own thread. A fresh object
    // each pass keeps the file count from carrying over: 1,000,000 lines at 1000 a file must give
    // exactly 1000.
    kest::TDataCacheThread t(std::make_shared<kest::TVorelRequestState>());
    t.FileName = (dir / "query.txt").string();
    t.Folder = (dir / "out").string();
    t.Execute();
    if (t.CacheFiles.size() != 1000) state.SkipWithError("wrong number of cache files");
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  state.counters["peak_MiB"] = static_cast<double>(kest::bench::PeakKB()) / 1024.0;
}
BENCHMARK(BM_DataCacheThread)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CoreutilsSplit(benchmark::State& state) {
  const fs::path dir = Folder();
  // split writes its pieces under the peer_ prefix in the same out folder; starting the shell is
  // part of the time measured.
  const std::string cmd = "tr a-z A-Z < " + (dir / "query.txt").string() + " | split -l 1000 - " +
                          (dir / "out" / "peer_").string();
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("split failed");
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_CoreutilsSplit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
