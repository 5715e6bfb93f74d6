#include "tumour/ui/OstrivaneLauncher.h"

#include <memory>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisLaunchers.h"
#include "analysis/ProcessPack.h"
#include "analysis/TreePack.h"
#include "core/AppFlags.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/StringUtils.h"
#include "core/UIServices.h"
#include "distance/DistCommand.h"
#include "distance/NoCommonSites.h"
#include "results/ProcessTreeCmds.h"
#include "tree/PartitionList.h"
#include "tree/TreeList.h"
#include "tumour/data/OstrivaneThread.h"
#include "tumour/ui/OstrivaneMainForm.h"
#include "tumour/ui/OstrivaneOptionsDlg.h"

namespace kest {

namespace {

constexpr int kHelpTooFewSamples = 4513;

// Carries the run to the thread's end; the thread holds the analysis by pointer only.
class TOstrivaneDone {
 public:
  explicit TOstrivaneDone(TTreeRun run) : Run(std::move(run)) {}
  void OnThreadDone(TKESTThread& sender);
  TTreeRun Run;
};

void TOstrivaneDone::OnThreadDone(TKESTThread& sender) {
  auto& thread = static_cast<TOstrivaneThread&>(sender);
  try {
    if (Run.Progress) {
      Run.Progress->SetThread(nullptr);
      Run.Progress->Hide();
    }
    if (!thread.IsSuccess) {
      std::string text = LastLogLines(thread.Log, 5);
      if (text.size() > 200) text = AbbreviateMiddle(text, 200);
      Run.Free();
      // A stop ends quietly.
      if (thread.StoppedByUser()) return;
      throw EKestError("The Ostrivane analysis returned failure: " + text);
    }
    thread.Info = nullptr;
    std::unique_ptr<TAnalysisInfo> info = Run.TakeInfo();
    Run.Free();
    TreeResultOpeners().CloneTree(std::move(info));
    thread.CleanUpTempFiles();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

bool LaunchOstrivaneThread(TTreeRun run, const TOstrivaneOptions& options) {
  auto done = std::make_shared<TOstrivaneDone>(std::move(run));
  auto thread = std::make_unique<TOstrivaneThread>();
  thread->Info = done->Run.Info.get();
  thread->SetOptions(options);
  thread->SetAnalysisInfo(done->Run.Info.get());
  thread->OnTerminate = [done](TKESTThread& t) { done->OnThreadDone(t); };
  if (done->Run.Progress) done->Run.Progress->SetThread(thread.get());
  TOstrivaneMainForm* module = OstrivaneMainForm();
  thread->SetProfiles(module ? module->Profiles.get() : nullptr);
  return TKESTThread::StartFreeOnTerminate(std::move(thread));
}

}  // namespace

std::string LastLogLines(const TStringList& lines, int n) {
  std::string text;
  for (int i = lines.Count() - 1, taken = 0; i >= 0 && taken < n; --i, ++taken) text += lines[i] + "\r\n";
  return text;
}

void NotImplementedBootstrap() {
  UI().ShowMessage("Bootstrap is not implemented for Ostrivane");
}

void ProcessOstrivaneCommand(TDistTreeDlgOption /*operation*/, TProcessPack& request) {
  TTreeRun run(request, dtdoMPTree);
  try {
    TAnalysisInfo& info = *run.Info;
    if (!IsPrototyperMode()) {
      TOstrivaneMainForm* module = OstrivaneMainForm();
      if (!module) throw EKestError("The Ostrivane window is not open");
      run.Progress->SetDataFileName(module->DataFileName);
      info.DataFilename = module->DataFileName;
    }
    // The samples' taxa are set up with the data below, after the dialogs, so that too few samples meet
    // this launcher's own check.
    TOptionsDataFacts facts;
    if (IsPrototyperMode()) {
      // No data in this mode: the SNV alignments are nucleotides.
      facts.HasSeqData = facts.IsNuc = true;
    } else {
      facts = SequenceOptionsFacts();
    }
    facts.SetupTaxa = nullptr;
    if (!info.GetOstrivaneOptions(dtdoMPTree, facts)) {
      run.Free();
      return;
    }
    if (!run.GetOptions(dtdoMPTree, facts)) return;  // also the end of a prototype run
    if (IsPrototyperMode()) {
      run.Free();
      return;
    }
    const TTreePack& pack = *info.MyTreePack;
    if (pack.DoesContain(ttBootstrap)) info.MyBootReps = pack.BootReps;
    info.MaxNoOfTrees = pack.MaxTrees;
    run.Progress->AddRunStatusInfo("Status", "Preparing Ostrivane data");
    run.Progress->Show();
    run.Progress->ShowCommandLinePage();
    // Taxa are counted under the clone operation: a parsimony tree's own minimum would pre-empt the samples'
    // check below.
    info.InitialUsrOperation = dtdoFindClones;
    PrepareActiveDataForParsimony(info);
    info.InitialUsrOperation = dtdoMPTree;
    // A refusal ends the run: its progress window goes before the warning is shown, never above it.
    const auto refuse = [&run](int helpContext, const std::string& message) {
      run.Progress->Hide();
      RaiseErrorMessage(helpContext, message);
    };
    if (info.NoOfSites < 1) refuse(kHelpNoCommonSites, NoCommonSitesMessage("No common sites found.  "));
    // Fewer than four sequences never have an informative site: the samples' count is checked first.
    if (info.NoOfSeqs < 4) {
      // The alignment holds one sequence per SNV pattern (a sample without SNVs is the normal one's): enough
      // samples whose patterns coincide are told so, not that samples are missing.
      const TOstrivaneMainForm* module = OstrivaneMainForm();
      const int32_t samples = module && module->Profiles ? module->Profiles->Count() : 0;
      if (samples >= 3)
        refuse(kHelpTooFewSamples,
               Format("The %d samples show only %d distinct SNV pattern(s) besides the normal "
                      "sequence (samples with the same pattern count once); at least 3 are needed for "
                      "the Ostrivane analysis",
                      samples, info.NoOfSeqs - 1));
      refuse(kHelpTooFewSamples, "At least four samples are needed for the Ostrivane analysis");
    }
    if (info.NoOfInfoSites < 1) refuse(kHelpNoCommonSites, "There are no parsimony informative sites");
    run.Progress->UpdateRunStatusInfo("No. of Sites", IntToStr(info.NoOfSites));
    info.SetMyOriTreeList(std::make_unique<TTreeList>());
    if (!request.SettingsOnly) info.SetProcessPack(nullptr);
    if (pack.DoesContain(ttBootstrap)) {
      info.MyBootPartitions = std::make_unique<TPartitionList>(info.NoOfSeqs, 0, false);
      run.Progress->UpdateRunStatusInfo("Status", "Bootstrapping for MP trees");
      // The run ends here: its window goes before the message says why.
      run.Free();
      NotImplementedBootstrap();
      return;
    }
    run.Progress->UpdateRunStatusInfo("Status", "Searching for MP trees");
    TOstrivaneOptionsDlg* dlg = OstrivaneOptionsDlg();
    if (!dlg) throw EKestError("the tumour-clone options dialog is not available");
    const std::unique_ptr<TOstrivaneOptions> options = dlg->GetOptions();
    if (!LaunchOstrivaneThread(std::move(run), *options))
      throw EKestError("failed to launch the Ostrivane thread");
  } catch (const std::exception& e) {
    // A run handed to the launcher is empty here: the launcher's copy freed itself.
    if (run.Progress) run.Progress->Hide();  // NOLINT(bugprone-use-after-move)
    if (run.Info) run.Info->SetProcessPack(nullptr);
    run.Free();
    ShowExceptionMessage(e);
  }
}

void RegisterOstrivaneLauncher() {
  RegisterAnalysisLauncher(lkTumourClones, ProcessOstrivaneCommand);
}

}  // namespace kest
