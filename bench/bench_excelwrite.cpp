// Writing an n x n distance matrix to XLSX through the results writer, and the same cells written straight
// through libxlsxwriter as the floor. Peak memory is the process's high-water mark: run one benchmark per
// process (--benchmark_filter) to read it for that benchmark alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/ExcelWrite.h"
#include "core/PrivateFolder.h"

namespace {

namespace fs = std::filesystem;

// Linux reports ru_maxrss in KiB, so 2,097,152 comes out as 2048.
double PeakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

// Row-major n x n values: the distance of i and j is at i * n + j. The fixed seed gives both
// benchmarks the same numbers. At n = 10000 the vector alone takes 800 MB and is still alive when
// the peak is read, so it counts in peak_MiB.
std::vector<double> Distances(int n) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> d(0.0, 2.0);
  std::vector<double> v(static_cast<size_t>(n) * n);
  for (auto& x : v) x = d(rng);
  return v;
}

fs::path OutFile(const char* name) {
  return fs::path(kest::GetTempDirectory()) / name;
}

void BM_DistanceMatrixXlsx(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> dist = Distances(n);
  const fs::path file = OutFile("bench.xlsx");
  for (auto _ : state) {
    kest::TExcelWrite w("Distance Data");
    w.SetIsSpreadsheet(true);
    // The blank corner cell shifts the names right by one, so Taxon_1 heads the first column of
    // numbers and not the column of row names.
    w.Add("");
    for (int j = 0; j < n; ++j) w.Add("Taxon_" + std::to_string(j + 1));
    w.WriteLine();
    for (int i = 0; i < n; ++i) {
      w.Add("Taxon_" + std::to_string(i + 1));
      for (int j = 0; j < n; ++j) w.AddWithPrecision(dist[static_cast<size_t>(i) * n + j], 5);
      w.WriteLine();
    }
    if (!w.SaveFile(file.string(), kest::oftXlsx)) state.SkipWithError(w.LastError().c_str());
  }
  // Each matrix row counts its name and n values, and the header row is left out: n = 1000 gives
  // 1,001,000.
  state.counters["cells"] = static_cast<double>(n) * (n + 1);
  state.counters["peak_MiB"] = PeakMiB();
  state.counters["file_MiB"] = fs::file_size(file) / 1048576.0;
  fs::remove(file);
}

void BM_RawLibxlsxwriter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> dist = Distances(n);
  const fs::path file = OutFile("raw.xlsx");
  for (auto _ : state) {
    lxw_workbook_options o{};
    // In this mode libxlsxwriter keeps just the current row and ignores cells sent to an earlier
    // one, so the header and the rows must go out from top to bottom.
    o.constant_memory = LXW_TRUE;
    o.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.c_str(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(book, "Distance Data");
    lxw_format* f = workbook_add_format(book);
    format_set_num_format(f, "0.00000");
    for (int j = 0; j < n; ++j)
      worksheet_write_string(ws, 0, j + 1, ("Taxon_" + std::to_string(j + 1)).c_str(), nullptr);
    for (int i = 0; i < n; ++i) {
      worksheet_write_string(ws, i + 1, 0, ("Taxon_" + std::to_string(i + 1)).c_str(), nullptr);
      for (int j = 0; j < n; ++j)
        worksheet_write_number(ws, i + 1, j + 1, dist[static_cast<size_t>(i) * n + j], f);
    }
    // Closing assembles and compresses the file and frees the workbook, so it belongs inside the
    // timed loop.
    if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  state.counters["peak_MiB"] = PeakMiB();
  fs::remove(file);
}

}  // namespace

BENCHMARK(BM_DistanceMatrixXlsx)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_RawLibxlsxwriter)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
