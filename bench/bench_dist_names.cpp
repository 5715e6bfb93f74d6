// The native distance reader's taxon list: a file of n names whose last repeats the first, refused when
// the repeat is read. The time is that of reading the list and finding the repeat.
//   bench_dist_names [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <string>

#include "core/KestErrors.h"
#include "formats/LexDist.h"

namespace {

std::string NamesWithRepeat(int n) {
  std::string text = "#kest\n!Format DataType=Distance;\n";
  for (int i = 0; i < n; ++i) text += "#taxon_" + std::to_string(i) + "\n";
  return text + "#TAXON_0\n0.1\n";
}

void BM_RepeatedNameRefused(benchmark::State& state) {
  const std::string text = NamesWithRepeat(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    kest::TLexDist r;
    r.OpenText(text);
    r.ReadHeader();
    bool refused = false;
    try {
      r.Read(false);
    } catch (const kest::EKestError&) {
      refused = true;
    }
    if (!refused) state.SkipWithError("the repeated name was read");
  }
}
BENCHMARK(BM_RepeatedNameRefused)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
