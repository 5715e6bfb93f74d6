// The results matrix window on 5,000 taxa with standard errors (fixed seed): time to the first painted
// picture, and the CSV and XLSX exports of the whole matrix; beside them libxlsxwriter alone writing the same
// cells. bench/matrix_export_vs_python.sh times Python's csv module and openpyxl writing the same matrix.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "core/NumberUtils.h"
#include "data/DistExportOptions.h"
#include "results/D_DisplayMatrix.h"
#include "results/ui/DisplayMatrixDlg.h"

namespace {

// Feeds one made-up matrix of 5,000 taxa to the results window, to the exporter and to bare
// libxlsxwriter, and times each. Every benchmark gets its data from Matrix() outside the timed
// part, and the fixed seed gives them all the same cells, so their times can be compared. The
// window takes its matrix over and needs a new one per iteration, while the exports reuse one.
constexpr int kTaxa = 5000;

std::filesystem::path OutDir() {
  const char* dir = std::getenv("KEST_BENCH_OUT");
  return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

// Only cells with j < i are filled. Groups repeat every 40 taxa, so taxon_1 and taxon_41 are both
// in group_1 and each group has 125 members.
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
      // One draw per cell, row by row: another loop order would put different values in the cells.
      // The error is 5 % of the distance, so 1.2 gets 0.06.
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
    // Keeps the delete below the only one, even if the window gets closed.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->SetVS_DisplayMatrix(std::make_unique<kest::TVS_DisplayMatrix>());
    w->SetD_DisplayMatrix(std::move(m));
    w->show();
    // grab() paints the window at once, so the first picture is timed without waiting for the
    // event loop.
    const QImage picture = w->grab().toImage();
    benchmark::DoNotOptimize(picture.width());
    state.PauseTiming();
    delete w;
    state.ResumeTiming();
  }
}
// A fixed count stops the library from searching for one, which would rebuild the matrix many more
// times.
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
  // The cells below the diagonal: 5000 * 4999 / 2 = 12,497,500.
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

// The floor of the XLSX export: the same cells (names, values rounded to 6 decimals in the "0.000000"
// format, the same column widths) written straight through libxlsxwriter's row-at-a-time mode.
void BM_RawLibxlsxwriter(benchmark::State& state) {
  auto m = Matrix();
  std::vector<std::string> names(kTaxa);
  std::vector<std::vector<double>> rows(kTaxa);
  bool invalid = false, se = false;
  for (int i = 0; i < kTaxa; ++i) {
    names[i] = m->GetRowName(i) + "_{" + m->GetGroupName(i) + "}";
    // Row i gets i values, so row 0 stays empty. GetValue counts from 1, unlike the name getters
    // above. Rounding here keeps it out of the timed loop.
    for (int j = 0; j < i; ++j)
      rows[i].push_back(kest::RoundToDecimals(m->GetValue(i + 1, j + 1, invalid, se), 6));
  }
  const std::string file = (OutDir() / "raw_matrix.xlsx").string();
  for (auto _ : state) {
    lxw_workbook_options o{};
    // In this mode libxlsxwriter flushes a row once a later one is started, so the cells must be
    // written in row order, the header row first.
    o.constant_memory = LXW_TRUE;
    o.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.c_str(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(book, "MatrixOutput");
    lxw_format* f = workbook_add_format(book);
    format_set_num_format(f, "0.000000");
    worksheet_set_column(ws, 0, 0, 22, nullptr);
    worksheet_set_column(ws, 1, kTaxa, 17, nullptr);
    for (int j = 0; j < kTaxa; ++j) worksheet_write_string(ws, 0, j + 1, names[j].c_str(), nullptr);
    for (int i = 0; i < kTaxa; ++i) {
      worksheet_write_string(ws, i + 1, 0, names[i].c_str(), nullptr);
      // Sheet row 0 and column 0 hold the names, hence the + 1: the third taxon (i = 2) fills
      // columns 1 and 2 of sheet row 3.
      for (int j = 0; j < i; ++j) worksheet_write_number(ws, i + 1, j + 1, rows[i][j], f);
    }
    // Closing assembles the file and frees the workbook with its sheet and format, so it belongs
    // in the timed loop and none of them may be used afterwards.
    if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  state.counters["cells"] = static_cast<double>(kTaxa) * (kTaxa - 1) / 2;
}
BENCHMARK(BM_RawLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin on construction.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
