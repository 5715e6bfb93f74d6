// The alignment editor's "Align by ClustalW" and "Align by MUSCLE" on a whole alignment, from the menu
// command (options accepted as shown) to the rows merged back into the grid; MUSCLE runs through the
// program's link. bench/align_editor_vs_clustalw.sh runs them beside Debian's clustalw and muscle on the same
// simulated set. The FASTA path comes in KEST_BENCH_FASTA; the rows are padded with gaps at their ends and
// opened (untimed) as native data.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "UIBenchSupport.h"
#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignGrid.h"
#include "alignment/ui/ClustalOptionForm.h"
#include "alignment/ui/ClustalWComponent.h"
#include "external/MuscleLink.h"

namespace {

using namespace kest;

std::filesystem::path PaddedNative(const std::string& fasta) {
  std::ifstream in(fasta);
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '>')
      rows.push_back({line.substr(1), ""});
    else if (!rows.empty())
      rows.back().second += line;
  std::size_t longest = 0;
  for (const auto& r : rows) longest = std::max(longest, r.second.size());
  const auto path = std::filesystem::temp_directory_path() / "kest_bench_align_editor.kst";
  std::ofstream out(path);
  out << "#kest\n!Format DataType=Nucleotide Missing=? Indel=-;\n";
  for (auto& [name, row] : rows)
    out << "#" << name << "\n" << row << std::string(longest - row.size(), '-') << "\n";
  return path;
}

TAlignEditMainForm* GWindow = nullptr;

void BM_EditorClustalW(benchmark::State& state) {
  QTimer accept;
  QObject::connect(&accept, &QTimer::timeout, [] {
    if (auto* d = qobject_cast<TClustalSetupDlg*>(QApplication::activeModalWidget())) d->OkActionExecute();
  });
  accept.start(5);
  for (auto _ : state) {
    GWindow->DnaGrid()->SelectAll();
    GWindow->Action("ActionClustalAlign")->trigger();
    while (GWindow->Aligning()) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  state.counters["sites"] = GWindow->DnaGrid()->MaxSeqLength();
}
BENCHMARK(BM_EditorClustalW)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Starts from the unaligned rows again, so both aligners see the same input whichever runs first.
void BM_EditorMuscle(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (GWindow->DnaGrid()->CanUndo()) GWindow->DnaGrid()->Undo();
    GWindow->DnaGrid()->SelectAll();
    state.ResumeTiming();
    GWindow->Action("ActionMuscleAlign")->trigger();
    while (GWindow->Aligning()) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  state.counters["sites"] = GWindow->DnaGrid()->MaxSeqLength();
}
BENCHMARK(BM_EditorMuscle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* fasta = std::getenv("KEST_BENCH_FASTA");
  if (!fasta) {
    std::fprintf(stderr, "KEST_BENCH_FASTA is not set\n");
    return 1;
  }
  bench::TQuietUI ui;
  SetUIServices(&ui);
  GWindow = OpenAlignmentFile(PaddedNative(fasta).string());
  if (!GWindow || GWindow->DnaGrid()->NoOfSeqs() < 2) {
    std::fprintf(stderr, "the alignment did not open\n");
    return 1;
  }
  GWindow->ClustalW()->Clustal().SetDefaults();
  InstallMuscleAligner();
  GetAlignEditMainForm(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  GWindow->DnaGrid()->Modified = false;
  GWindow->close();
  return 0;
}
