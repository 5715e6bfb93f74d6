/*
 * Launches the ZEZI, site coverage and PhyloQ commands and shows the site coverage result. Each
 * launcher wraps the request in a TTreeRun, asks for the options and funnels exceptions into one
 * failure routine. ZEZI and site coverage then prepare and check the data and move the run into
 * the code that does the work, after which the launcher must no longer rely on it. The ZEZI
 * starter and the site coverage completion handler are replaceable functions kept in static
 * storage.
 */
#include "results/ProcessDiagnoseCmds.h"

#include <algorithm>
#include <memory>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisLaunchers.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/ProcessPack.h"
#include "analysis/SiteCoverage.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "distance/NoCommonSites.h"
#include "divtime/SiteCoverage.h"
#include "results/TreeExplorerOpeners.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

constexpr int kHelpTooFewTaxa = 4513;

TZeziThreadStarter& ZeziStarter() {
  static TZeziThreadStarter starter;
  return starter;
}

TKESTThread::TNotifyEvent& SiteCoverageDone() {
  static TKESTThread::TNotifyEvent done;
  return done;
}

// The coverage of the first user tree's nodes over the prepared sites, computed off the GUI thread.
class TSiteCoverageRunThread : public TSiteCoverageThread {
 public:
  // The analysis pointer is read from the member, because the parameter has already been moved
  // from when the body runs.
  explicit TSiteCoverageRunThread(TTreeRun run) : Run(std::move(run)) { SetAnalysisInfo(Run.Info.get()); }
  std::string GetThreadName() const override { return "Site Coverage"; }
  TTreeRun Run;

 protected:
  void Execute() override {
    try {
      if (!Trees || Trees->Count() == 0) throw EKestError("the site coverage has no tree");
      if (!RunSiteCoverage(*Run.Info, (*Trees)[0])) throw EKestError("the coverage could not be computed");
    } catch (const std::exception& e) {
      // A quiet stop is passed on to the thread's base; other errors become a failed result whose
      // message the completion handler can show.
      if (IsQuietStop(e)) throw;
      SetSuccess(false);
      AddMessage(e.what());
    }
  }
};

// Hides the progress and frees the run before any message appears. Settings-only requests and
// quiet stops stay silent. A non-empty prefix is a format string that must contain one %s for the
// exception's text.
void ShowLaunchFailure(TTreeRun& run, const TProcessPack& request, const std::exception& e,
                       const std::string& prefix) {
  if (run.Progress) run.Progress->Hide();
  run.Free();
  if (request.IsSettingsOnly() || IsQuietStop(e)) return;
  if (prefix.empty())
    ShowExceptionMessage(e);
  else
    UI().ShowErrorMessage(Format(prefix, e.what()));
}

}  // namespace

TZeziThreadStarter SetZeziThreadStarter(TZeziThreadStarter starter) {
  TZeziThreadStarter old = std::move(ZeziStarter());
  ZeziStarter() = std::move(starter);
  return old;
}

// Returns false for another kind of thread, or when trees or analysis are absent. On success the
// analysis has left the run, so a second call for the same thread shows nothing.
bool ShowSiteCoverageResult(TKESTThread& thread) {
  auto* s = dynamic_cast<TSiteCoverageRunThread*>(&thread);
  if (!s || !s->Trees || !s->Run.Info) return false;
  // The thread shares its tree list through a pointer, while the analysis takes sole ownership of
  // the one it is given, hence a separate list.
  auto trees = std::make_unique<TTreeList>();
  trees->Assign(*s->Trees);
  // Has to come before TakeInfo(), which removes the analysis from the run.
  s->Run.Info->SetMyOriTreeList(std::move(trees));
  ShowSiteCoverageTree(s->Run.TakeInfo());
  return true;
}

void SetSiteCoverageDoneHandler(TKESTThread::TNotifyEvent done) {
  SiteCoverageDone() = std::move(done);
}

// Case matters: "a" is refused as "G" is. Checking stops at the first bad character, msg is
// written only on failure, and an empty list passes.
bool ValidateZeziSequences(const TStringList& seqs, std::string& msg) {
  for (const std::string& s : seqs)
    for (char c : s)
      if (c != '?' && c != 'A' && c != 'T') {
        msg = Format(
            "invalid character %s found in ZEZI sequence data. Only \"A\", \"T\", and \"?\" are allowed",
            std::string(1, c));
        return false;
      }
  return true;
}

// Joins the target as sister to the whole tree: "((A,B),C);" with target T becomes
// "(((A,B),C),T);". Text after the first semicolon is dropped.
std::string AddTargetToUserTree(const std::string& newick, const std::string& target, TStringList& names) {
  const size_t semicolon = newick.find(';');
  if (semicolon == std::string::npos) throw EKestError("Invalid Newick tree; no semi-colon found.");
  // An existing entry is removed first so the target ends up last in the names, as it is the last
  // leaf in the tree.
  const int at = names.IndexOf(target);
  if (at >= 0) names.Delete(at);
  names.Add(target);
  return "(" + newick.substr(0, semicolon) + "," + target + ");";
}

void LaunchZeziAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  TTreeRun run(request, operation);
  bool counted = false;
  try {
    if (!run.GetOptions(operation, SequenceOptionsFacts())) return;
    TAnalysisInfo& info = *run.Info;
    run.Progress->AddRunStatusInfo("Status", "Preparing data");
    run.Progress->Show();
    TD_InputSeqData* data = D_InputSeqData();
    if (!data) throw EKestError("Sequence data are required for this analysis.");
    // The data preparation would refuse fewer than three cells in its own words first.
    if (info.MyUsedOtuInfos && info.MyUsedOtuInfos->size() < 3)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least three sequences are needed for likelihood analysis");
    data->PrepareDataForMLAnalysis(&info, info.MySiteIndex);
    std::string msg;
    if (info.MySeqStrings && !ValidateZeziSequences(*info.MySeqStrings, msg)) throw EKestError(msg);
    run.Progress->UpdateRunStatusInfo("No. of Cells", IntToStr(info.NoOfSeqs));
    run.Progress->UpdateRunStatusInfo("No. of SNVs", IntToStr(info.NoOfSites));
    if (info.NoOfSites < 1)
      RaiseErrorMessage(kHelpNoCommonSites, NoCommonSitesMessage("No common sites found. \r\n "));
    // Tests the count after preparation; the earlier test is skipped when the analysis has no list
    // of used taxa.
    if (info.NoOfSeqs < 3)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least three sequences are needed for likelihood analysis");
    if (!ZeziStarter()) throw EKestError("The ZEZI analysis is not available in this build");
    if (!request.SettingsOnly) info.SetProcessPack(nullptr);
    CountMLRun(info);
    // Set right after counting, so the handler below undoes the count only if it was made. A
    // starter that returns false has its count undone on the next line instead.
    counted = true;
    if (!ZeziStarter()(std::move(run))) UndoMLRunCount();
  } catch (const std::exception& e) {
    if (counted) UndoMLRunCount();
    ShowLaunchFailure(run, request, e, "");
  }
}

void LaunchSiteCoverageAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  TTreeRun run(request, operation);
  try {
    if (!run.GetOptions(operation, SequenceOptionsFacts())) return;
    TAnalysisInfo& info = *run.Info;
    run.Progress->AddRunStatusInfo("Status", "Preparing data");
    // A failed or declined tree load ends the launch without an error message from here.
    if (!info.LoadUserTreeFile(operation, info.UserTreeFile, true, ttNJ, nullptr, run.Progress.get())) {
      run.Free();
      return;
    }
    run.PrepareSequences();
    // The prepared sites hold the data's letters: the coverage reads gaps and missing data from them.
    TStringList texts;
    // Each row is cut to the number of prepared sites, and a shorter row is taken whole: with 10
    // sites, a row of 12 gives 10 letters and a row of 8 gives 8.
    for (const TSeqBlock& row : info.MySeqs)
      texts.Add(
          std::string(row.begin(), row.begin() + std::min<std::ptrdiff_t>(info.NoOfSites, std::ssize(row))));
    info.ReplaceSeqStrings(texts);
    run.ShowSizes();
    // Coverage over no sites would divide by zero.
    if (info.NoOfSites < 1)
      RaiseErrorMessage(kHelpNoCommonSites,
                        NoCommonSitesMessage("No common sites found for computing site coverage.  "));
    run.Progress->Show();
    auto trees = std::make_shared<TTreeList>();
    if (!ImportNewickAsking(*trees, info.MyUserNewickTree, &info.MyOtuNames) || trees->Count() == 0)
      throw EKestError("Failed to read the user tree: " + trees->LastNewickError);
    if (!request.SettingsOnly) info.SetProcessPack(nullptr);
    // Fetched before the run is moved into the thread, because the local run no longer holds the
    // progress afterwards.
    TRuntimeProgress* progress = run.Progress.get();
    auto thread = std::make_unique<TSiteCoverageRunThread>(std::move(run));
    thread->Trees = trees;
    if (progress) progress->SetThread(thread.get());
    thread->OnTerminate = [](TKESTThread& t) {
      auto& s = static_cast<TSiteCoverageRunThread&>(t);
      if (s.Run.Progress) s.Run.Progress->Hide();
      // An installed handler receives every outcome, including failure and cancellation. Without
      // one, success shows the tree, failure shows the thread's messages, and cancellation shows
      // nothing.
      if (SiteCoverageDone()) {
        SiteCoverageDone()(t);
      } else if (t.Success() && !t.Cancelled() && s.Trees) {
        ShowSiteCoverageResult(t);
      } else if (!t.Cancelled()) {
        UI().ShowErrorMessage("site coverage compuation failed: " + t.GetMessagesText());
      }
      // Comes last because the handlers above still read the run, and showing the result takes the
      // analysis out of it.
      s.Run.Free();
    };
    if (!TKESTThread::StartFreeOnTerminate(std::move(thread)))
      throw EKestError("failed to launch the site coverage thread");
  } catch (const std::exception& e) {
    ShowLaunchFailure(run, request, e, "Application error: %s");
  }
}

void LaunchPhyloQAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  TTreeRun run(request, operation);
  try {
    if (!run.GetOptions(operation, SequenceOptionsFacts())) return;
    // The target is aligned with each reference by MUSCLE or ClustalW run without a window; this build
    // has no such aligner, so a request naming one stops here too.
    if (!request.HasProcessType(ppMuscle) && !request.HasProcessType(ppClustalW))
      throw EKestError("PhyloQ analysis is not yet supported for the visual version of Kest.");
    throw EKestError("PhyloQ analysis is not yet supported for the visual version of Kest.");
  } catch (const std::exception& e) {
    ShowLaunchFailure(run, request, e, "");
  }
}

// Registration is an explicit call, so these three launcher kinds are bound only once it has run.
void RegisterDiagnoseLaunchers() {
  RegisterAnalysisLauncher(lkZezi, LaunchZeziAnalysis);
  RegisterAnalysisLauncher(lkSiteCoverage, LaunchSiteCoverageAnalysis);
  RegisterAnalysisLauncher(lkPhyloQ, LaunchPhyloQAnalysis);
}

}  // namespace kest
