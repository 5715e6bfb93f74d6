// The results matrix window on 5,000 taxa with standard errors (fixed seed): time to the first painted
// picture, and the CSV and XLSX exports of the whole matrix. bench/matrix_export_vs_python.sh times Python's
// csv module and openpyxl writing the same matrix.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "data/DistExportOptions.h"
#include "results/D_DisplayMatrix.h"
#include "results/ui/DisplayMatrixDlg.h"

namespace {

constexpr int kTaxa = 5000;

std::filesystem::path OutDir() {
  const char* dir = std::getenv("KEST_BENCH_OUT");
  return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

std::unique_ptr<kest::TD_DisplayMatrix> Matrix() {
  std::mt19937_64 rng(5000);
  std::uniform_real_distribution<double> d(0.0, 1.5);
  auto m = std::make_unique<kest::TD_DisplayMatrix>();
  m->ComputeType = kest::gdPairwise;
  m->SetNoOfTaxa(kTaxa);
  for (int i = 0; i < kTaxa; ++i) {
    m->SetTaxonName(i, "taxon_" + std::to_string(i + 1));
    m->SetName(i, "group_" + std::to_string(i % 40 + 1));
  }
  kest::PDistanceMatrix v = kest::NewDistMatrix(kTaxa, false);
  kest::PDistanceMatrix se = kest::NewDistMatrix(kTaxa, false);
  for (int i = 1; i < kTaxa; ++i)
    for (int j = 0; j < i; ++j) {
      v[i][j] = d(rng);
      se[i][j] = v[i][j] * 0.05;
    }
  m->SetDistMatrix(v, se);
  m->Title = "bench";
  m->ValueCaption = "d";
  m->StdErrCaption = "S.E.";
  m->Initialize();
  return m;
}

void BM_FirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto m = Matrix();
    state.ResumeTiming();
    auto* w = new kest::TDisplayMatrixDlg();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->SetVS_DisplayMatrix(std::make_unique<kest::TVS_DisplayMatrix>());
    w->SetD_DisplayMatrix(std::move(m));
    w->show();
    const QImage picture = w->grab().toImage();
    benchmark::DoNotOptimize(picture.width());
    state.PauseTiming();
    delete w;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void Export(benchmark::State& state, uint8_t format, const char* file) {
  auto m = Matrix();
  kest::TDistExportOptions o;
  o.ExportFormat = format;
  o.Precision = 6;
  o.ShowNegative = false;
  o.ColumnsPerBlock = kTaxa;
  o.NoOfRows = kTaxa;
  o.FileName = (OutDir() / file).string();
  for (auto _ : state) benchmark::DoNotOptimize(m->Export(o)->Count());
  state.counters["cells"] = static_cast<double>(kTaxa) * (kTaxa - 1) / 2;
}

void BM_ExportCsv(benchmark::State& state) {
  Export(state, kest::defCsv, "kest_bench_matrix.csv");
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportXlsx(benchmark::State& state) {
  Export(state, kest::defXlsx, "kest_bench_matrix.xlsx");
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
