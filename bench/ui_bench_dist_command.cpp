// Kimura 2-parameter distances with analytical variances through the Analysis menu's command, from the
// options (scripted, no dialog) to the shown matrix window, on the 1,000 x 10,000 alignment that
// bench_distance --write-fasta=DIR writes. bench/dist_command_vs_ape.sh runs it beside the engine alone and
// ape's dist.dna. The FASTA path comes in KEST_BENCH_FASTA; the file is read (untimed) as native data.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "UIBenchSupport.h"
#include "analysis/AnalysisOptionsSource.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/ProcessPack.h"
#include "app/KestMainForm.h"
#include "distance/DistCommand.h"
#include "formats/DataFileOpening.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "shell/ActiveData.h"

namespace {

using namespace kest;

class TK2PVarianceOptions : public TAnalysisPrefDlgCore {
 public:
  TPrefModalResult ShowModalOptions() override {
    FormActivate();
    const std::pair<const char*, const char*> rows[] = {{"Model/Method", "Kimura 2-parameter model"},
                                                        {"Variance Estimation Method", "Analytical method"},
                                                        {"Gaps/Missing Data", "Pairwise deletion"}};
    for (const auto& [row, value] : rows)
      if (TAnalysisSetting* s = Layout().FindRow(row); s && s->SetStringValue(value))
        Layout().OnOptionValueChanged(row);
    const bool ok = OkBtnClick();
    FormClose();
    return ok ? pmrOk : pmrCancel;
  }
};

TDisplayMatrixDlg* ShownWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TDisplayMatrixDlg*>(w); d && d->isVisible()) return d;
  return nullptr;
}

void BM_DistanceCommandK2PVariance(benchmark::State& state) {
  for (auto _ : state) {
    {
      // As from the menu: the request ends when the command has handed the run to its thread.
      TProcessPack request;
      if (!ProcessDistanceCommand(dtdoPairwiseDist, request)) state.SkipWithError("not started");
    }
    TDisplayMatrixDlg* w = nullptr;
    while (!(w = ShownWindow())) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.PauseTiming();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DistanceCommandK2PVariance)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
  InstallDataFileOpener();
  TKestForm form{QStringList{"kest"}};
  TK2PVarianceOptions options;
  options.SetSettingsFilePath(
      (std::filesystem::temp_directory_path() / "kest_bench_dist_settings.json").string());
  SetSharedAnalysisOptions(&options);
  if (!DoOpenDataFile(bench::NativeCopy(fasta, "kest_bench_dist_command.kst").string(), false) ||
      !ActiveData().HasActiveSequenceData()) {
    std::fprintf(stderr, "the alignment did not open\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ActiveData().CloseActiveData();
  SetSharedAnalysisOptions(nullptr);
  return 0;
}
