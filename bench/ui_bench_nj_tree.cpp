// A Kimura 2-parameter neighbour-joining tree through the tree launcher, from the options (scripted, no
// dialog) to the tree handed to the tree explorer's opener, on the 1,000 x 10,000 alignment that
// bench_distance --write-fasta=DIR writes. bench/nj_tree_vs_fasttree.sh runs it beside FastTree. The FASTA
// path comes in KEST_BENCH_FASTA; the file is read (untimed) as native data.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "UIBenchSupport.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisOptionsSource.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/ProcessPack.h"
#include "app/KestMainForm.h"
#include "core/KESTThread.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"

namespace {

using namespace kest;

class TK2POptions : public TAnalysisPrefDlgCore {
 public:
  TPrefModalResult ShowModalOptions() override {
    FormActivate();
    const std::pair<const char*, const char*> rows[] = {{"Model/Method", "Kimura 2-parameter model"},
                                                        {"Gaps/Missing Data", "Pairwise deletion"}};
    for (const auto& [row, value] : rows)
      if (TAnalysisSetting* s = Layout().FindRow(row); s && s->SetStringValue(value))
        Layout().OnOptionValueChanged(row);
    const bool ok = OkBtnClick();
    FormClose();
    return ok ? pmrOk : pmrCancel;
  }
};

std::atomic<int> Trees{0};

void BM_NJTreeK2PThroughTheLauncher(benchmark::State& state) {
  for (auto _ : state) {
    const int before = Trees.load();
    {
      TProcessPack request;
      LaunchDistanceTreeAnalysis(dtdoNJTree, request);
    }
    if (TKESTThread::FreeOnTerminateCount() == 0 && Trees.load() == before) {
      state.SkipWithError("not started");
      break;
    }
    while (Trees.load() == before) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}
BENCHMARK(BM_NJTreeK2PThroughTheLauncher)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
  InstallAnalysisInfoParts();
  RegisterTreeLaunchers();
  TKestForm form{QStringList{"kest"}};
  // Analyses run in the analyse mode; the window starts in the prototyper.
  form.SetRunMode(0);
  TK2POptions options;
  options.SetSettingsFilePath(
      (std::filesystem::temp_directory_path() / "kest_bench_nj_settings.json").string());
  SetSharedAnalysisOptions(&options);
  // The tree stops at the opener: drawing 1,000 taxa is not what is measured.
  TreeResultOpeners().DistTree = [](std::unique_ptr<TAnalysisInfo> info) {
    if (info && info->MyOriTreeList && info->MyOriTreeList->Count() == 1) ++Trees;
  };
  if (!DoOpenDataFile(bench::NativeCopy(fasta, "kest_bench_nj_tree.kst").string(), false) ||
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
