/*
 * Hands finished analyses to a TTreeDisplaySetup that lives for a single display, and opens tree
 * files or ready tree lists in new explorer windows. An analysis that a display is to own is moved
 * through a lambda into the set-up; the others are passed by reference and stay with their holder.
 * The wrapper template around the lambda decides how the display behaves in the session self-test:
 * plain, logged, or logged and counted. The two file openers work on the window directly, keep it
 * in a TTreeExplorerPtr while a step can still fail, and release it to the caller on success.
 */
#include "results/TreeExplorerOpeners.h"

#include "analysis/AnalysisInfo.h"
#include "analysis/OptionCaptions.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "divtime/CorrelationTest.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "results/TreeDisplaySetup.h"
#include "shell/SessionTest.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

constexpr const char* kNewickImportFailed =
    "Kest encountered a problem importing your newick file, it may not be a valid newick standard file.";

// One set-up per display; it is freed however the display ends.
template <class Op>
auto WithSetup(Op op) {
  // The set-up is a local that op gets by reference, so op must not hand out anything that points
  // into it.
  TTreeDisplaySetup setup;
  return op(setup);
}

// During the session self-test a display that saves and reopens its session reports to the self-test's
// log, and never to a dialog that would stop the run. The likelihood displays are the ones the program's
// own self-test run counts.
template <class Op>
auto WithSessionLog(Op op, bool counted) {
  TTreeDisplaySetup setup;
  // Outside the self-test an exception passes on to the caller unchanged; the catch below serves
  // the self-test run alone.
  if (!SessionTestMode()) return op(setup);
  // The notice sits in a destructor so that it goes out after a normal return and after a caught
  // failure alike. The object is declared after setup and is therefore destroyed before it.
  struct TDone {
    bool Counted;
    ~TDone() {
      if (Counted) NotifySessionTestDone();
    }
  } done{counted};
  try {
    return op(setup);
  } catch (const std::exception& e) {
    AppendSessionTestLog(SessionTestFailureLine(SessionTestTimeStamp(), "tree display", e.what()));
    // The result type follows op: a failed display returns nothing for a void op, and a
    // value-initialized result otherwise, such as false for ShowMLBootstrapTree.
    return decltype(op(setup))();
  }
}

template <class Op>
auto WithSessionTest(Op op) {
  return WithSessionLog(op, true);
}

// The other tree displays take part in the self-test without being counted.
template <class Op>
auto WithTreeSession(Op op) {
  return WithSessionLog(op, false);
}

// A test that gave no result says so instead of dropping the analysis silently.
void NoDeduRodaResult(std::unique_ptr<TAnalysisInfo> info) {
  // No window takes the analysis on this path, so it lets go of its progress object here and is
  // freed when the function returns.
  if (info) info->SetRuntimeProgress(nullptr);
  UI().ShowErrorMessage("Oh no! An error has occurred: the rate correlation test gave no result");
}

}  // namespace

// The lambda captures info by reference and empties it when it runs, so a wrapper may run op just
// once per call. The decltype(op(setup)) in WithSessionLog is never evaluated and does not count
// as a run.
void ShowDistTree(std::unique_ptr<TAnalysisInfo> info) {
  WithTreeSession([&](TTreeDisplaySetup& s) { s.DisplayDistTree(std::move(info)); });
}

void ShowDistBootstrapTree(std::unique_ptr<TAnalysisInfo> info) {
  WithTreeSession([&](TTreeDisplaySetup& s) { s.DisplayDistBootstrapTree(std::move(info)); });
}

void ShowParsimonyTree(std::unique_ptr<TAnalysisInfo> info) {
  WithTreeSession([&](TTreeDisplaySetup& s) { s.DisplayParsimonyTree(std::move(info)); });
}

void ShowParsimonyBootstrapTree(std::unique_ptr<TAnalysisInfo> info) {
  WithTreeSession([&](TTreeDisplaySetup& s) { s.DisplayParsimonyBootstrapTree(std::move(info)); });
}

void ShowMLTree(std::unique_ptr<TAnalysisInfo> info) {
  WithSessionTest([&](TTreeDisplaySetup& s) { s.DisplayMLTree(std::move(info)); });
}

void ShowZeziTree(std::unique_ptr<TAnalysisInfo> info) {
  WithSessionTest([&](TTreeDisplaySetup& s) { s.DisplayZeziTree(std::move(info)); });
}

// In the session self-test a display that throws also ends up as false here, because the wrapper
// logs the exception and returns a value-initialized bool.
bool ShowMLBootstrapTree(std::unique_ptr<TAnalysisInfo> info) {
  return WithSessionTest([&](TTreeDisplaySetup& s) { return s.DisplayMLBootstrapTree(std::move(info)); });
}

void ShowLittleBootstrapTree(std::unique_ptr<TAnalysisInfo> info,
                             std::unique_ptr<TLittleBootstrapsVaduzaze> datedTree) {
  WithSessionTest(
      [&](TTreeDisplaySetup& s) { s.DisplayLittleBootstrapTree(std::move(info), std::move(datedTree)); });
}

void ShowRizIvozBLensTree(std::unique_ptr<TAnalysisInfo> info) {
  WithTreeSession([&](TTreeDisplaySetup& s) { s.DisplayRizIvozBLensTree(std::move(info)); });
}

void ShowRizIvozMLTree(std::unique_ptr<TAnalysisInfo> info, int /*value*/) {
  WithTreeSession([&](TTreeDisplaySetup& s) { s.DisplayRizIvozMLTree(std::move(info)); });
}

void ShowRizIvozLSTree(std::unique_ptr<TAnalysisInfo> info) {
  WithTreeSession([&](TTreeDisplaySetup& s) { s.DisplayRizIvozLSTree(std::move(info)); });
}

void ShowSiteCoverageTree(std::unique_ptr<TAnalysisInfo> info) {
  WithTreeSession([&](TTreeDisplaySetup& s) { s.DisplaySiteCoverageTree(std::move(info)); });
}

void ShowDeduRodaML(std::unique_ptr<TAnalysisInfo> info, std::unique_ptr<TCorrelationTest> result) {
  if (!result) return NoDeduRodaResult(std::move(info));
  // Only info changes hands. The test result stays owned by this function and is freed when it
  // returns, after the display call has ended.
  WithSetup([&](TTreeDisplaySetup& s) { s.DisplayDeduRodaML(std::move(info), *result); });
}

void ShowDeduRodaBLens(std::unique_ptr<TAnalysisInfo> info, std::unique_ptr<TCorrelationTest> result) {
  if (!result) return NoDeduRodaResult(std::move(info));
  WithSetup([&](TTreeDisplaySetup& s) { s.DisplayDeduRodaBLens(std::move(info), *result); });
}

void ShowGeneDupsResultTree(std::unique_ptr<TAnalysisInfo> info) {
  WithTreeSession([&](TTreeDisplaySetup& s) { s.DisplayGeneDupsTree(std::move(info)); });
}

void ShowCloneTree(std::unique_ptr<TAnalysisInfo> info) {
  WithTreeSession([&](TTreeDisplaySetup& s) { s.DisplayCloneTree(std::move(info)); });
}

// Runs without the session log, so an exception from the import reaches the caller even during the
// self-test.
ITreeExplorerWindow* ShowIQTreeResults(const std::string& treeFile, const std::string& consensusFile) {
  return WithSetup([&](TTreeDisplaySetup& s) { return s.DisplayIQTreeResults(treeFile, consensusFile); });
}

void ShowDeduRoda(TAnalysisInfo& info, const TCorrelationTest& test) {
  WithSetup([&](TTreeDisplaySetup& s) { s.DisplayDeduRoda(info, test); });
}

void ShowClockTest(std::unique_ptr<TAnalysisInfo> info) {
  WithSetup([&](TTreeDisplaySetup& s) { s.DisplayClockTest(std::move(info)); });
}

void ShowSiteRates(std::unique_ptr<TAnalysisInfo> info) {
  WithSetup([&](TTreeDisplaySetup& s) { s.DisplaySiteRates(std::move(info)); });
}

void ShowSubstitutionPattern(std::unique_ptr<TAnalysisInfo> info) {
  WithSetup([&](TTreeDisplaySetup& s) { s.DisplaySubstitutionPattern(std::move(info)); });
}

// The analysis is lent to the display and freed here on return. Its progress object is detached
// after the display call, not before, and a null info shows nothing.
void ShowModelTestResults(std::unique_ptr<TAnalysisInfo> info, bool /*flag*/, const std::string& runLog) {
  if (!info) return;
  ShowModelTestResultsOf(*info, runLog);
  info->SetRuntimeProgress(nullptr);
}

// A runLog passed in wins over the log kept in the analysis; with neither, the display gets an
// empty log. An empty runLog and a filled LbsRunLog give the text of LbsRunLog.
void ShowModelTestResultsOf(TAnalysisInfo& info, const std::string& runLog) {
  // A run that kept its log in the analysis (DorirOzodu) shows it beside the results.
  const std::string log = runLog.empty() && info.LbsRunLog ? info.LbsRunLog->Text() : runLog;
  WithSetup([&](TTreeDisplaySetup& s) { s.DisplayModelTest(info, EXNone, "", log); });
}

bool IsTreeSessionFileName(const std::string& fileName) {
  // Lowering the case first lets "Run.KTSX" match, while "run.kts.bak" does not, since its
  // extension is ".bak".
  const std::string ext = LowerCase(ExtractFileExt(fileName));
  return ext == ".kts" || ext == ".ktsx";
}

// Each early return destroys w, whose deleter calls Free on the window. The release at the end is
// what leaves the window alive for the caller.
ITreeExplorerWindow* OpenTreeFileInExplorer(const std::string& fileName) {
  TTreeExplorerPtr w = NewTreeExplorerWindow();
  std::string name = fileName;
  // The window has to exist before the question, because the dialog belongs to it. The dialog
  // writes the chosen name into the local copy; cancelling frees the new window again.
  if (name.empty() && !w->ExecuteOpenFileDialog(name)) return nullptr;
  if (IsTreeSessionFileName(name)) {
    // A session is loaded while the window is still hidden, and the refresh follows once it is on
    // screen.
    if (w->OpenSession(name)) {
      w->ShowWindow();
      w->RefreshAfterOpen();
    } else {
      // Nothing opened: the window would only stay behind hidden.
      return nullptr;
    }
  } else {
    // Unlike a session, a Newick file is imported into a window that is already showing. The false
    // below is the unroot argument.
    w->ShowWindow();
    if (!w->ImportNewickFile(name, false)) {
      UI().ShowErrorMessage(kNewickImportFailed);
      return nullptr;
    }
  }
  return w.release();
}

ITreeExplorerWindow* ShowTreeListInExplorer(std::unique_ptr<TTreeList> treeList,
                                            const std::string& fileName) {
  // The order of the tests matters: a null or empty list is ruled out before item 0 is read. Those
  // two cases return null silently, whereas TreeSanityCheck tells the user itself. Only the first
  // tree of the list is checked.
  if (!treeList || treeList->Count() == 0 ||
      !TreeSanityCheck(*treeList->GetItems(0), treeList->isRooted, treeList->OTUNames))
    return nullptr;
  TTreeExplorerPtr w = NewTreeExplorerWindow();
  w->ShowWindow();
  // This has to happen before the list is moved into the window below. Only the file name is
  // recorded, so "data/run1.nwk" is kept as "run1.nwk".
  treeList->Information.SetValues(UserTreeFileCaption, ExtractFileName(fileName));
  if (!w->ShowTreeList(std::move(treeList), true, fileName)) {
    UI().ShowErrorMessage(kNewickImportFailed);
    return nullptr;
  }
  return w.release();
}

// The check is a trial load: a temporary adapter takes the tree with its names, and an exception
// from it means the tree does not fit. The adapter is then thrown away.
bool TreeSanityCheck(const TTreeData& tree, bool isRooted, const TStringList& names) {
  try {
    TSimpleTreeDataAdapter adapter;
    adapter.SetTreeDataAndNames(tree, isRooted, false, names);
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("The input tree failed sanity checks and therefore failed to load: ") +
                     e.what());
    return false;
  }
}

}  // namespace kest
