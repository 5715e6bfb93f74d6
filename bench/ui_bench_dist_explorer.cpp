// The distance data explorer on 5,000 taxa (fixed seed, a native distance file with a missing value): opening
// the file into the explorer up to its first grabbed picture, column sizing again, and the CSV export of the
// selected taxa. bench/dist_explorer_csv_vs_python.sh times Python's csv module writing the same matrix.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/StringList.h"
#include "data/D_InputDistData.h"
#include "data/DistExportOptions.h"
#include "explorers/ui/DistDataExplorer.h"
#include "explorers/ui/DistDataGrid.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"

namespace {

constexpr int kTaxa = 5000;

std::filesystem::path OutDir() {
  const char* dir = std::getenv("KEST_BENCH_OUT");
  return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

std::string MatrixFile() {
  const auto file = OutDir() / "kest_bench_dist_explorer.kst";
  // A file from an earlier run is used again as it is, so delete it after changing kTaxa or
  // anything written below.
  if (std::filesystem::exists(file)) return file.string();
  std::mt19937_64 rng(5000);
  std::uniform_real_distribution<double> d(0.0, 1.5);
  std::FILE* out = std::fopen(file.string().c_str(), "w");
  std::fprintf(out, "#kest\n!Title bench;\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=%d;\n",
               kTaxa);
  // The groups repeat every 40 taxa: taxon_1 and taxon_41 are both in group_1, and each group has
  // 125 taxa.
  for (int i = 0; i < kTaxa; ++i) std::fprintf(out, "#taxon_%d_{group_%d}\n", i + 1, i % 40 + 1);
  // Row i holds the distances to the i taxa before it, so the first taxon has no row; 5,000 taxa
  // give 12,497,500 values.
  for (int i = 1; i < kTaxa; ++i) {
    for (int j = 0; j < i; ++j) {
      // The one missing value, between taxon_8 and taxon_4. Here as elsewhere the space goes
      // before a value unless it is the row's first.
      if (i == 7 && j == 3)
        std::fputs(j ? " ?" : "?", out);
      else
        std::fprintf(out, j ? " %.6f" : "%.6f", d(rng));
    }
    std::fputc('\n', out);
  }
  std::fclose(out);
  return file.string();
}

void BM_OpenToFirstPicture(benchmark::State& state) {
  // Made before the loop, so writing the matrix is not timed.
  const std::string file = MatrixFile();
  for (auto _ : state) {
    kest::ActiveData().CloseActiveData();
    kest::DoOpenDataFile(file, false);
    kest::TV_DistDataExplorer* e = kest::ActiveDistDataExplorer();
    if (!e) {
      state.SkipWithError("no explorer");
      return;
    }
    // grab draws the explorer at once, without waiting for the event loop, so the time runs to a
    // finished picture.
    const QImage picture = e->grab().toImage();
    benchmark::DoNotOptimize(picture.width());
  }
}
// Must stay registered first: benchmarks run in order of registration, and the three below need
// the data this one leaves open. A filter that skips it makes them report an error.
BENCHMARK(BM_OpenToFirstPicture)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ColumnSizing(benchmark::State& state) {
  kest::TV_DistDataExplorer* e = kest::ActiveDistDataExplorer();
  if (!e) {
    state.SkipWithError("no explorer");
    return;
  }
  for (auto _ : state) e->AutoSizeColumns();
  state.counters["cells"] = static_cast<double>(kTaxa) * (kTaxa - 1) / 2;
}
BENCHMARK(BM_ColumnSizing)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstDrawing(benchmark::State& state) {
  kest::TV_DistDataExplorer* e = kest::ActiveDistDataExplorer();
  if (!e) {
    state.SkipWithError("no explorer");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(e->Grid()->viewport()->grab().toImage().width());
}
BENCHMARK(BM_FirstDrawing)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportCsv(benchmark::State& state) {
  const kest::TD_InputDistdata* d = kest::D_InputDistData();
  if (!d) {
    state.SkipWithError("no data");
    return;
  }
  kest::TDistExportOptions o;
  o.ExportFormat = kest::defCsv;
  o.Precision = 6;
  o.NoOfRows = kTaxa;
  o.ColumnsPerBlock = kTaxa;
  for (auto _ : state) {
    auto lines = d->ExportDistances(o);
    // The stream is closed at the end of each pass, so flushing the file is part of the time.
    std::ofstream out(OutDir() / "kest_bench_dist_explorer.csv");
    for (int i = 0; i < lines->Count(); ++i) out << (*lines)[i] << '\n';
  }
  state.counters["cells"] = static_cast<double>(kTaxa) * (kTaxa - 1) / 2;
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is built, which picks its platform plugin then; no display is
  // needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kest::InstallDataFileOpener();
  kest::RegisterDistDataExplorer();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Closed while app still exists, since widgets may not outlive it.
  kest::ActiveData().CloseActiveData();
  return 0;
}
