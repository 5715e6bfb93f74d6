// The main window's handlers of finished analysis threads, each fed threads that succeeded, were stopped,
// failed, or are of another class.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "analysis/CommandThreads.h"
#include "analysis/CommandWindows.h"
#include "analysis/ProcessPack.h"
#include "analysis/SiteCoverage.h"
#include "analysis/WorkflowOwner.h"
#include "app/KestMainForm.h"
#include "core/AnalysisRunRecord.h"
#include "core/AppFlags.h"
#include "core/ui/QtTestUI.h"
#include "data/CompositionStatsThreads.h"
#include "data/D_InputSeqData.h"
#include "external/IQTreeLink.h"
#include "external/Workflow.h"
#include "external/ui/IQTreeResultsMenu.h"
#include "formats/DataFileOpening.h"
#include "methods/EslLinkerThread.h"
#include "methods/ModelSelectionThreads.h"
#include "results/TajimaTestThreads.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/OpenDataFile.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "tree/LoadNewickTreeThread.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

using test::RecordingUI;

// A thread as it ends: succeeded (as made), stopped, or failed with its messages.
template <class T>
class TFinished : public T {
 public:
  using T::T;
  // Each message is added in the order given, after the thread is marked unsuccessful. An empty
  // list is allowed and makes a failure without a message, as in the sparse-learning rows of state
  // 2. Returning the thread itself lets calls be chained.
  TFinished& Failed(std::initializer_list<std::string> messages) {
    this->SetSuccess(false);
    for (const auto& m : messages) this->AddMessage(m);
    return *this;
  }
  // A stopped thread is also unsuccessful and carries a message, so only Terminate() tells it from
  // a failed one. The expected texts never contain "user cancelled", so a handler has to look for
  // the stop before it reports a failure's messages.
  TFinished& Stopped() {
    this->SetSuccess(false);
    this->AddMessage("user cancelled");
    this->Terminate();
    return *this;
  }
};

// Derives straight from TKESTThread, so it can be passed to the handlers that take a TKESTThread&
// but is none of the classes they look for. Its name is part of some of the expected error texts.
class TOtherThread : public TKESTThread {};

// A Tajima test whose result page is a fixed text.
template <class T>
class TPagedTest : public T {
 public:
  // The calculation never runs in these tests, so the page is fixed here and the browser entry can
  // be compared exactly.
  std::string GetCaptionHtml() override { return "<p>tajima</p>"; }
};

// A thread of the class that ended so: 0 succeeded, 1 stopped, 2 failed with the message.
template <class T>
std::unique_ptr<TFinished<T>> Ended(int state, const std::string& failure = "no fit") {
  // T has to be default-constructible; threads that need arguments, such as the Newick loader, are
  // built by hand in their tests. The failure text is used in state 2 only, and any state but 1
  // and 2 leaves the thread as made.
  auto t = std::make_unique<TFinished<T>>();
  if (state == 1) t->Stopped();
  if (state == 2) t->Failed({failure});
  return t;
}

// Gives the three model test classes one return type, so that the addresses of its instantiations
// fit the same plain function pointer in the model selection table.
template <class T>
std::unique_ptr<TModelTestThread> EndedModelTest(int state) {
  return Ended<T>(state);
}

// Stands in for the analysis's run record and keeps each statistic as "name=value", for example
// "No. of Models Evaluated=7", so that a test can compare the lines in order.
class TSummary : public IAnalysisRunRecord {
 public:
  // There is no data behind this record, so every count comes back as -1.
  void RunDataCounts(int& taxa, int& sites, int& threads, int& groups) const override {
    taxa = sites = threads = groups = -1;
  }
  void SetCompletedBootReps(int32_t) override {}
  void AddRunStatistic(const std::string& name, const std::string& value) override {
    Lines.push_back(name + "=" + value);
  }
  std::vector<std::string> Lines;
};

// Records what the handlers open and report.
class CompletionHandlers : public ::testing::Test {
 protected:
  // Replaces the process-wide hooks with recorders that append to Opened. Each setter hands back
  // the hook it replaced, which is kept for TearDown.
  void SetUp() override {
    RecordingUI().Clear();
    // The two callbacks leave different entries: a run record gives just "usage", while a named
    // report gives its name and type as well, as in "usage Velmora 2".
    FUsage = SetUsageReporter({[this](const IAnalysisRunRecord*) { Opened.push_back("usage"); },
                               [this](const std::string& name, int type, const std::vector<std::string>&) {
                                 Opened.push_back("usage " + name + " " + std::to_string(type));
                               }});
    // The title and size are recorded only when a width is given. The MCL page therefore leaves
    // "browser <p>mcl</p>", while the clock test leaves "browser <p>tajima</p> Tajima Clock Test
    // 700x510".
    FBrowser = RegisterBrowserWindowFactory([this](const std::string& html, const std::string& title,
                                                   int width, int height) {
      Opened.push_back(
          "browser " + html +
          (width ? " " + title + " " + std::to_string(width) + "x" + std::to_string(height) : std::string()));
      return true;
    });
    // A null list is recorded as -1 and an empty one as 0, so the two can be told apart: "tree
    // Site Coverage 0" means that a list did arrive.
    FTree = RegisterTreeWindowFactory([this](std::shared_ptr<TTreeList> trees, const std::string& file) {
      Opened.push_back("tree " + file + " " + std::to_string(trees ? trees->Count() : -1));
      return true;
    });
    // Only the caption and the number of lines are recorded, so a log of two lines appears as
    // "editor Model Test Log 2".
    FEditor =
        RegisterStringListEditorFactory([this](const TStringList& lines, const std::string& caption, bool) {
          Opened.push_back("editor " + caption + " " + std::to_string(lines.Count()));
          return true;
        });
    // Records the call before deciding how it ends, so "distance results" is in Opened even when
    // the display fails. FinalizerFailure serves as both message and outcome: empty means success.
    FFinalizer = SetDistCommandFinalizer([this](TDistCommandThread&, std::string& messages) {
      Opened.push_back("distance results");
      messages = FinalizerFailure;
      return FinalizerFailure.empty();
    });
    FModels = SetModelTestResultsDisplay([this](IAnalysisRunRecord*) { Opened.push_back("model results"); });
  }
  // The recorders capture this fixture, so they have to be taken out before it is destroyed. The
  // likelihood flag and counter are process-wide too and are reset so that a later test does not
  // inherit them.
  void TearDown() override {
    SetUsageReporter(FUsage);
    RegisterBrowserWindowFactory(FBrowser);
    RegisterTreeWindowFactory(FTree);
    RegisterStringListEditorFactory(FEditor);
    SetDistCommandFinalizer(FFinalizer);
    SetModelTestResultsDisplay(FModels);
    SetMultithreadedCalcIsRunning(false);
    SetNumSingleThreadedMLAnalyses(0);
    RecordingUI().Clear();
  }
  // Returns the texts alone, in the order they were logged, so the comparisons against it check
  // order as well as wording.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& s : RecordingUI().Log()) texts.push_back(s.Text);
    return texts;
  }
  // Questions too are answered from the script (the data-type questions of an opened file).
  class TScriptedQuestionsUI : public test::TScriptedQtUI {
   public:
    int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                    const std::vector<TQuestionButton>& buttons, int defaultResult,
                    int helpContext = 0) override {
      return RecordingUI().QuestionDlg(caption, msg, type, buttons, defaultResult, helpContext);
    }
  } UI;
  // Members are built in order and destroyed in reverse, so the form comes after UI and goes
  // before it. Opened is destroyed before the form, but by then TearDown has removed the recorders
  // that write to it.
  TKestForm Form{QStringList{"kest"}};
  std::vector<std::string> Opened;
  // Set for each case before the handler is called; the recording finalizer reads it at the moment
  // of the call.
  std::string FinalizerFailure;

 private:
  // The hooks that were in place before SetUp, held until TearDown puts them back.
  TUsageReporter FUsage;
  TBrowserWindowFactory FBrowser;
  TTreeWindowFactory FTree;
  TStringListEditorFactory FEditor;
  TDistCommandFinalizer FFinalizer;
  TModelTestResultsDisplay FModels;
};

// Runs one table of threads through the handlers. Opened is compared in order, which fixes for
// instance that site coverage reports its usage before the tree opens, while the Tajima tests open
// their page first.
TEST_F(CompletionHandlers, EachHandlerShowsItsTextsAndOpensItsResult) {
  using THandler = void (TKestForm::*)(TKESTThread&);
  // Keeps the concrete type, so that the stopped and failed rows can still call Stopped() or
  // Failed() on it. The result line is there in every row, so it is the handler that must leave it
  // unopened after a stop or a failure.
  auto mcl = [] {
    auto t = std::make_unique<TFinished<TMclCommandThread>>();
    t->ResultLines = std::make_unique<TStringList>();
    t->ResultLines->Add("<p>mcl</p>");
    return t;
  };
  // The error code is set apart from the success flag. In the failed rows it chooses the wording:
  // -1 gives the internal "APPLICATION ERROR" text, 3 gives "failed with error ID = 3".
  auto dist = [](int code) {
    auto t = std::make_unique<TFinished<TDistCommandThread>>();
    t->ErrorCode = code;
    return t;
  };
  const auto other = [] { return std::make_unique<TOtherThread>(); };
  // The empty tree list is attached whatever the state, so the missing tree entry after a stop or
  // failure comes from the handler and not from missing data.
  auto coverage = [](int state) {
    auto t = Ended<TSiteCoverageThread>(state, "no tree");
    t->Trees = std::make_shared<TTreeList>();
    return std::unique_ptr<TKESTThread>(std::move(t));
  };
  // Both test classes are held through their common base, and the flag picks which one is made.
  // The failure text reaches the thread only in state 2.
  auto tajima = [](bool clock, int state) {
    std::unique_ptr<TTajimaTestThread> t;
    if (clock)
      t = Ended<TPagedTest<TTajimaClockTestThread>>(state, "too few sequences");
    else
      t = Ended<TPagedTest<TTajimaNeutralityTestThread>>(state, "too few sequences");
    return std::unique_ptr<TKESTThread>(std::move(t));
  };
  // One row: the handler as a member pointer, a maker for its thread, and what must be shown and
  // opened. Making the thread on demand gives each row a fresh one.
  struct TCase {
    const char* Name;
    THandler Handler;
    std::function<std::unique_ptr<TKESTThread>()> Make;
    std::string FinalizerFailure;
    std::vector<std::string> Shown;  // a text ending in "*" is a prefix
    std::vector<std::string> Opened;
  };
  const std::vector<TCase> cases = {
      {"mcl succeeded", &TKestForm::MclDone, mcl, "", {}, {"usage", "browser <p>mcl</p>"}},
      {"mcl stopped",
       &TKestForm::MclDone,
       [&] {
         auto t = mcl();
         t->Stopped();
         return std::unique_ptr<TKESTThread>(std::move(t));
       },
       "",
       {"MCL computation was cancelled by user"},
       {}},
      {"mcl failed",
       &TKestForm::MclDone,
       [&] {
         auto t = mcl();
         t->Failed({"no sites"});
         return std::unique_ptr<TKESTThread>(std::move(t));
       },
       "",
       {"MCL calculation failed - no sites"},
       {}},
      {"mcl other", &TKestForm::MclDone, other, "", {"Expected TMclCommandThread but got *"}, {}},
      {"distance succeeded",
       &TKestForm::DistanceCommandDone,
       [&] { return std::unique_ptr<TKESTThread>(dist(0)); },
       "",
       {},
       {"usage", "distance results"}},
      {"distance display fails",
       &TKestForm::DistanceCommandDone,
       [&] { return std::unique_ptr<TKESTThread>(dist(0)); },
       "no grid",
       {"APPLICATION ERROR: failed to finalize distance calculation display. no grid"},
       {"usage", "distance results"}},
      {"distance stopped",
       &TKestForm::DistanceCommandDone,
       [&] {
         // The error code stays 0 here, so the handler has to recognise the stop from the thread
         // and not from the code.
         auto t = dist(0);
         t->Stopped();
         return std::unique_ptr<TKESTThread>(std::move(t));
       },
       "",
       {"Distance calculation was aborted"},
       {}},
      {"distance internal failure",
       &TKestForm::DistanceCommandDone,
       [&] {
         auto t = dist(-1);
         t->Failed({"bad state"});
         return std::unique_ptr<TKESTThread>(std::move(t));
       },
       "",
       {"APPLICATION ERROR: TDistCommandThread reported failure. bad state"},
       {}},
      {"distance failure",
       &TKestForm::DistanceCommandDone,
       [&] {
         auto t = dist(3);
         t->Failed({"too divergent"});
         return std::unique_ptr<TKESTThread>(std::move(t));
       },
       "",
       {"Distance calculation failed with error ID = 3 (too divergent)"},
       {}},
      {"distance other",
       &TKestForm::DistanceCommandDone,
       other,
       "",
       {"APPLICATION ERROR: expected TDistCommandThread but got *"},
       {}},
      {"tree search succeeded",
       &TKestForm::DistTreeSearchDone,
       [] { return std::unique_ptr<TKESTThread>(std::make_unique<TFinished<TDistTreeSearchThread>>()); },
       "",
       {},
       {}},
      {"tree search failed",
       &TKestForm::DistTreeSearchDone,
       [] {
         auto t = std::make_unique<TFinished<TDistTreeSearchThread>>();
         t->Failed({"no tree"});
         return std::unique_ptr<TKESTThread>(std::move(t));
       },
       "",
       {"Distance calculation failed - no tree"},
       {}},
      {"tree search other",
       &TKestForm::DistTreeSearchDone,
       other,
       "",
       {"*APPLICATION ERROR - invalid dist tree search thread class*"},
       {}},
      {"coverage succeeded",
       &TKestForm::SiteCoverageDone,
       [&] { return coverage(0); },
       "",
       {},
       {"usage", "tree Site Coverage 0"}},
      {"coverage stopped",
       &TKestForm::SiteCoverageDone,
       [&] { return coverage(1); },
       "",
       {"Site coverage computation was cancelled"},
       {}},
      {"coverage failed",
       &TKestForm::SiteCoverageDone,
       [&] { return coverage(2); },
       "",
       {"site coverage compuation failed: no tree"},
       {}},
      {"coverage other",
       &TKestForm::SiteCoverageDone,
       other,
       "",
       {"expected TSiteCoverageThread but got (anonymous namespace)::TOtherThread"},
       {}},
      {"neutrality succeeded",
       &TKestForm::TajimaNeutralityDone,
       [&] { return tajima(false, 0); },
       "",
       {},
       {"browser <p>tajima</p> Tajima Neutrality Test 800x400", "usage"}},
      {"neutrality stopped", &TKestForm::TajimaNeutralityDone, [&] { return tajima(false, 1); }, "", {}, {}},
      {"neutrality failed",
       &TKestForm::TajimaNeutralityDone,
       [&] { return tajima(false, 2); },
       "",
       {"Oh no! Tajima neutrality test failed: too few sequences"},
       {}},
      {"clock succeeded",
       &TKestForm::TajimaClockDone,
       [&] { return tajima(true, 0); },
       "",
       {},
       {"browser <p>tajima</p> Tajima Clock Test 700x510", "usage"}},
      {"clock stopped", &TKestForm::TajimaClockDone, [&] { return tajima(true, 1); }, "", {}, {}},
      {"clock failed",
       &TKestForm::TajimaClockDone,
       [&] { return tajima(true, 2); },
       "",
       {"Oh no! Tajima test failed: too few sequences"},
       {}},
      {"clock other",
       &TKestForm::TajimaClockDone,
       other,
       "",
       {"*expected a Tajima test thread but got*"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // All rows share the form and the recorders, so whatever the row before left behind has to be
    // cleared first.
    RecordingUI().Clear();
    Opened.clear();
    FinalizerFailure = c.FinalizerFailure;
    // The test keeps ownership of the thread; the handler gets only a reference to it.
    std::unique_ptr<TKESTThread> thread = c.Make();
    (Form.*c.Handler)(*thread);
    const std::vector<std::string> shown = Shown();
    // Has to be an assertion that ends the test, because the loop below indexes the expected texts
    // by the position of the shown ones.
    ASSERT_EQ(shown.size(), c.Shown.size()) << ::testing::PrintToString(shown);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      std::string want = c.Shown[i];
      // A leading star means the text may stand anywhere, and a trailing star is then simply
      // dropped: "*expected a Tajima test thread but got*" is searched for without its stars. With
      // a trailing star alone the text must start the message. The size check makes a lone "*"
      // count as leading only, so it is erased to an empty text that matches anything, and
      // pop_back() is not reached with an empty string.
      const bool anyStart = !want.empty() && want.front() == '*';
      const bool anyEnd = want.size() > 1 && want.back() == '*';
      if (anyStart) want.erase(0, 1);
      if (anyEnd) want.pop_back();
      if (anyStart)
        EXPECT_NE(shown[i].find(want), std::string::npos) << shown[i];
      else if (anyEnd)
        EXPECT_EQ(shown[i].rfind(want, 0), 0u) << shown[i];
      else
        EXPECT_EQ(shown[i], want);
    }
    EXPECT_EQ(Opened, c.Opened);
  }
}

// A workflow step of its own: it only has to exist as the request's owner.
class TStep : public TWorkflowElement {
 public:
  TStep() : TWorkflowElement("step") {}
  void SetResult(TWorkflowResult) override {}
  bool Execute() override { return true; }
  std::string ClassName() const override { return "TStep"; }
};

// A workflow's distance calculation that brings no result (stopped, failed, or its display failed) ends the
// workflow's run with the reason instead of leaving it waiting; no message box is shown for it.
TEST_F(CompletionHandlers, AWorkflowsDistanceRunThatBringsNothingTellsItsStep) {
  // Each row gives how the thread ended, whether the display then fails, and the reason the step
  // should hear.
  struct TCase {
    const char* Name;
    int State;  // 0 succeeded, 1 stopped, 2 failed
    std::string FinalizerFailure;
    std::string Heard;  // empty: the step hears nothing (the display hands it the result)
  };
  const std::vector<TCase> cases = {
      {"succeeded", 0, "", ""},
      {"stopped", 1, "", "the distance calculation was stopped"},
      {"failed", 2, "", "the distance calculation failed: too divergent"},
      {"display fails", 0, "no grid", "failed to finalize distance calculation display. no grid"},
  };
  TStep step;
  std::vector<std::string> heard;
  // The report hook is process-wide and captures locals by reference, so the old one is put back
  // at the end of the test. The checks in between are all EXPECTs, which do not leave the function
  // early.
  const TOwnerFailureReport old =
      SetOwnerFailureReport([&heard, &step](TWorkflowElement& owner, const std::string& m) {
        EXPECT_EQ(&owner, &step);
        heard.push_back(m);
      });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    heard.clear();
    Opened.clear();
    RecordingUI().Clear();
    FinalizerFailure = c.FinalizerFailure;
    // Lives on the stack of one pass through the loop and is lent to the analysis by pointer. It
    // must therefore be detached again before the pass ends.
    TProcessPack request;
    request.SettingsOnly = true;
    request.Owner = &step;
    auto t = Ended<TDistCommandThread>(c.State, "too divergent");
    // Set in every row, yet the reason expected for the failed one is only "the distance
    // calculation failed: too divergent". The message box text of the first test names the error
    // ID; the text for a workflow does not.
    t->ErrorCode = 3;
    auto info = std::make_unique<TAnalysisInfo>();
    info->SetProcessPack(&request);
    // Does nothing when called, so what the step hears in this test comes through the failure
    // report alone.
    info->OwnerCallback = [](TAnalysisInfo&) {};
    t->AdoptInfo(std::move(info));
    Form.DistanceCommandDone(*t);
    if (c.Heard.empty())
      EXPECT_TRUE(heard.empty()) << ::testing::PrintToString(heard);
    else
      EXPECT_EQ(heard, std::vector<std::string>{c.Heard});
    // The same endings without an owner do show a message in the first test, so this checks that
    // the owner changes where the reason goes.
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    // The request is this test's, not the analysis's.
    if (t->Info()) t->Info()->SetProcessPack(nullptr);
  }
  SetOwnerFailureReport(old);
}

TEST_F(CompletionHandlers, ModelSelectionsAskForPartialResultsAndKeepTheLikelihoodBookkeeping) {
  using THandler = void (TKestForm::*)(TKESTThread&);
  // The number in the text comes from ModelsAnalysed, so it matches only the rows that set 3
  // models.
  const std::string partial3 =
      "The model selection analysis was aborted but 3 models have been analyzed. Do you want to view the "
      "partial "
      "result?";
  // Models and State work together: a stop with 0 models expects only the cancelled text, while a
  // stop with 3 expects a question followed by the results.
  struct TCase {
    const char* Name;
    THandler Handler;
    // Null stands for the row that hands the handler a TOtherThread.
    std::unique_ptr<TModelTestThread> (*Make)(int state);
    int Models;
    int State;  // 0 succeeded, 1 stopped, 2 failed
    std::vector<std::string> Shown;
    std::vector<std::string> Opened;
    std::vector<std::string> Summary;
    int CoverageLines = 0;  // of a Dorir Ozodu run whose sample size came from the data
    bool Developer = false;
  };
  const auto ml = &EndedModelTest<TModelTestThread>;
  const auto adaptive = &EndedModelTest<TAdaptiveModelTestThread>;
  const auto dorir = &EndedModelTest<TDorirOzoduThread>;
  const std::vector<TCase> cases = {
      {"ml succeeded", &TKestForm::ModelSelectionDone, ml, 24, 0, {}, {"model results"}, {}},
      {"ml stopped early",
       &TKestForm::ModelSelectionDone,
       ml,
       0,
       1,
       {"Model selection analysis cancelled"},
       {},
       {}},
      {"ml stopped after 3", &TKestForm::ModelSelectionDone, ml, 3, 1, {partial3}, {"model results"}, {}},
      {"ml failed",
       &TKestForm::ModelSelectionDone,
       ml,
       0,
       2,
       {"Error preparing model selection results: no fit"},
       {},
       {}},
      // The adaptive test's log is for developers.
      {"adaptive succeeded",
       &TKestForm::AdaptiveModelTestDone,
       adaptive,
       7,
       0,
       {},
       {"model results"},
       {"No. of Models Evaluated=7"}},
      {"adaptive succeeded in developer mode",
       &TKestForm::AdaptiveModelTestDone,
       adaptive,
       7,
       0,
       {},
       {"editor Model Test Log 2", "model results"},
       {"No. of Models Evaluated=7"},
       0,
       true},
      {"adaptive stopped early",
       &TKestForm::AdaptiveModelTestDone,
       adaptive,
       0,
       1,
       {"Model selection analysis cancelled"},
       {},
       {}},
      {"adaptive stopped after 3",
       &TKestForm::AdaptiveModelTestDone,
       adaptive,
       3,
       1,
       {partial3},
       {"model results"},
       {}},
      {"dorirozodu succeeded",
       &TKestForm::DorirOzoduDone,
       dorir,
       5,
       0,
       {},
       {"editor Model Test Log 2", "model results"},
       {}},
      {"dorirozodu succeeded with its coverage",
       &TKestForm::DorirOzoduDone,
       dorir,
       5,
       0,
       {},
       {"editor Model Test Log 2", "editor DorirOzodu Site Pattern Coverage 3", "model results"},
       {},
       3},
      {"dorirozodu stopped early",
       &TKestForm::DorirOzoduDone,
       dorir,
       0,
       1,
       {"DorirOzodu analysis cancelled"},
       {},
       {}},
      {"dorirozodu stopped after 3",
       &TKestForm::DorirOzoduDone,
       dorir,
       3,
       1,
       {"DorirOzodu analysis was aborted before completion. Do you want to view the current results?"},
       {"model results"},
       {}},
      {"dorirozodu failed",
       &TKestForm::DorirOzoduDone,
       dorir,
       0,
       2,
       {"Error preparing DorirOzodu results: no fit"},
       {},
       {}},
      {"ml given another thread",
       &TKestForm::ModelSelectionDone,
       nullptr,
       0,
       0,
       {"Error preparing model selection results: Application Error: expected TModelTestThread but got "
        "(anonymous namespace)::TOtherThread"},
       {},
       {}},
  };
  // A process-wide setting, saved here and restored at the end. With logs switched on, the
  // successful Dorir Ozodu rows expect the log editor as they are, but the adaptive rows expect it
  // only in developer mode.
  const bool displayLogs = DisplayLogs();
  SetDisplayLogs(true);
  // Every row runs in both modes, because the bookkeeping checked at the end of each pass differs
  // between them.
  for (bool multithreaded : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (multithreaded ? " (multithreaded)" : " (single thread)"));
      RecordingUI().Clear();
      Opened.clear();
      SetMultithreadedCalcIsRunning(multithreaded);
      // Starting from 2 makes the outcomes distinct: a single-threaded run must leave 1 and a
      // multithreaded one must leave 2. This holds however the thread ended, even for a thread of
      // the wrong class.
      SetNumSingleThreadedMLAnalyses(2);
      // Declared before the thread, so it is destroyed after it; the thread holds only a pointer
      // to this record.
      TSummary summary;
      TOtherThread stranger;
      std::unique_ptr<TModelTestThread> thread = c.Make ? c.Make(c.State) : nullptr;
      if (thread) {
        thread->ModelsAnalysed = c.Models;
        // Two lines, which is the count in the expected "editor Model Test Log 2".
        thread->Log.Add("line 1");
        thread->Log.Add("line 2");
        thread->SetAnalysisInfo(&summary);
        // Of the three classes, only the Dorir Ozodu rows set a coverage report. With 3 lines a
        // second editor is expected, ending in "Coverage 3"; with none that editor must stay
        // closed.
        if (auto* d = dynamic_cast<TDorirOzoduThread*>(thread.get()))
          for (int i = 0; i < c.CoverageLines; ++i)
            d->CoverageReport.push_back("coverage " + std::to_string(i));
      }
      // The developer flag is process-wide, so it is changed just around the handler call and
      // restored before any result is checked.
      const bool developer = IsDeveloper();
      SetIsDeveloper(c.Developer);
      (Form.*c.Handler)(thread ? static_cast<TKESTThread&>(*thread) : stranger);
      SetIsDeveloper(developer);
      EXPECT_EQ(Shown(), c.Shown);
      EXPECT_EQ(Opened, c.Opened);
      EXPECT_EQ(summary.Lines, c.Summary);
      // Has to be off after both modes. In the multithreaded pass it was on, so there the handler
      // itself must have cleared it.
      EXPECT_FALSE(MultithreadedCalcIsRunning());
      EXPECT_EQ(NumSingleThreadedMLAnalyses(), multithreaded ? 2 : 1);
    }
  }
  SetDisplayLogs(displayLogs);
}

// A finished sparse-learning result that records which of its files were opened.
class TRecordedResult : public TEslResult {
 public:
  // Borrows the list it writes to without owning it, so the list has to be alive whenever an item
  // is opened.
  TRecordedResult(std::string name, std::vector<std::string>* opened)
      : FName(std::move(name)), FOpened(opened) {}
  std::string Name() const override { return FName; }
  // "Missing" is offered in the menu but OpenItem() refuses it, which gives the test a way to
  // reach the form's not-found message.
  std::vector<std::string> ItemCaptions() const override { return {kGrid, "Sparse Log", "Missing"}; }
  bool OpenItem(const std::string& caption) override {
    if (caption == "Missing") return false;
    FOpened->push_back(FName + " " + caption);
    return true;
  }
  // The handler of a successful Velmora run has to open the item with exactly this caption; the
  // expected entry is the result's name, a space and this text.
  static constexpr const char* kGrid = "Model Grid (Gene Contribution Weights - Graphical)";

 private:
  std::string FName;
  std::vector<std::string>* FOpened;
};

// Replaces the deletion of the working folder with a flag, so a test can see whether the handler
// asked for it without anything on disk being touched.
class TEslRun : public TFinished<TEslLinkerThread> {
 public:
  void DeleteWorkingDir() override { WorkingDirDeleted = true; }
  bool WorkingDirDeleted = false;
};

// The rows share one form and build on each other: each success adds a result, so the expected
// count goes from 1 to 2 to 3. Moving a row changes its count and can change its notice, since the
// first result is announced by "the "Vlm" icon" and a later one by "the right-most" icon.
TEST_F(CompletionHandlers, SparseLearningRunsKeepTheirResultsAndSayHowTheyEnded) {
  const std::string grid = std::string("run ") + TRecordedResult::kGrid;
  // Begins with a space because the rows put "Velmora" or "ESL" in front of it.
  const char* const unknown =
      " analysis failed with an unknown error. Please review the log file for more information";
  struct TCase {
    const char* Name;
    bool Velmora;
    // The value 999 is expected to count as a stop even when the thread itself reports success, as
    // the two rows stopped by exit code show.
    int ExitCode;
    int State;  // 0 succeeded, 1 stopped, 2 failed with no message, 3 failed with a message
    // Changes the usage report of Velmora: "FASTA_FILES" gives type 2 and "ALIGNMENT" gives type
    // 0, although the data type set on the run is the same in every row.
    std::string InputKind;
    std::vector<std::string> Shown;
    std::vector<std::string> Opened;
    int Results;  // kept afterwards
  };
  const TCase cases[] = {
      {"velmora succeeded",
       true,
       0,
       0,
       "FASTA_FILES",
       {"Displayed is the Velmora Model-grid. You can select individual results files to view by clicking on "
        "the \"Vlm\" icon on the main form."},
       {"usage Velmora 2", grid},
       1},
      {"velmora stopped", true, 0, 1, "", {"Velmora calculation has been cancelled"}, {}, 1},
      {"velmora stopped by exit code", true, 999, 0, "", {"Velmora calculation has been cancelled"}, {}, 1},
      {"velmora failed without a message", true, 1, 2, "", {std::string("Velmora") + unknown}, {}, 1},
      {"velmora failed",
       true,
       1,
       3,
       "",
       {"Exception in Velmora thread done procedure: bad alignment"},
       {"editor Velmora.log 1"},
       1},
      {"second velmora, of an alignment",
       true,
       0,
       0,
       "ALIGNMENT",
       {"Displayed is the Velmora Model-grid. You can select individual results files to view by clicking on "
        "the right-most \"Vlm\" icon on the main form."},
       {"usage Velmora 0", grid},
       2},
      {"esl succeeded",
       false,
       0,
       0,
       "",
       {"The ESL analysis completed successfully. You can select individual results files to view by "
        "clicking "
        "on the \"VL\" icon on the main form."},
       {"usage ESL 2"},
       3},
      {"esl stopped by exit code", false, 999, 0, "", {"ESL calculation has been cancelled"}, {}, 3},
      {"esl failed without a message", false, 1, 2, "", {std::string("ESL") + unknown}, {}, 3},
      {"esl failed", false, 1, 3, "", {"bad alignment"}, {"editor ESL.log 1"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingUI().Clear();
    Opened.clear();
    TEslRun run;
    run.ExitCode = c.ExitCode;
    run.InputKind = c.InputKind;
    run.Summary.DataType = snNucleotide;
    // A single line, hence the 1 in "editor Velmora.log 1" and "editor ESL.log 1".
    run.Log.Add("step 1");
    // Every run carries a result, even those that end badly, so a count that does not rise means
    // that the handler did not keep it.
    run.Result = std::make_unique<TRecordedResult>("run", &Opened);
    run.AdoptInfo(std::make_unique<TAnalysisInfo>());
    if (c.State == 1) run.Stopped();
    // An empty list marks the run as failed with nothing to quote, which leads to the "unknown
    // error" text instead of a message.
    if (c.State == 2) run.Failed({});
    if (c.State == 3) run.Failed({"bad alignment"});
    (Form.*(c.Velmora ? &TKestForm::VelmoraDone : &TKestForm::EslDone))(run);
    EXPECT_EQ(Shown(), c.Shown);
    EXPECT_EQ(Opened, c.Opened);
    EXPECT_EQ(Form.VelmoraResultCount(), c.Results);
    // Only a run that succeeded by both its state and its exit code may lose its folder; after a
    // stop or failure it has to stay.
    EXPECT_EQ(run.WorkingDirDeleted, c.State == 0 && c.ExitCode == 0);
    // However the run ended, its analysis went with it.
    EXPECT_EQ(run.Info(), nullptr);
    EXPECT_EQ(run.AnalysisInfo(), nullptr);
  }
}

// Two results are added so that clearing the first shows both sides: its own button goes, and the
// other one goes on opening the right result.
TEST_F(CompletionHandlers, VelmoraResultMenusOpenTheirFilesAndClearingDropsTheButtonAfterTheClick) {
  Form.AddVelmoraResult(std::make_unique<TRecordedResult>("first", &Opened));
  Form.AddVelmoraResult(std::make_unique<TRecordedResult>("second", &Opened));
  // Looks the buttons up anew on each call, by the object name the form gives them.
  const auto buttons = [&] {
    QList<QToolButton*> found;
    for (QToolButton* b :
         Form.PinupsToolbar()->findChildren<QToolButton*>(QStringLiteral("VelmoraResultButton")))
      found.push_back(b);
    return found;
  };
  ASSERT_EQ(buttons().size(), 2);
  EXPECT_EQ(buttons()[0]->text(), QStringLiteral("Velmora: first"));
  // Returns null when no action has the caption; the callers below use only captions that the menu
  // is expected to hold.
  const auto item = [](QToolButton* button, const QString& caption) -> QAction* {
    for (QAction* a : button->menu()->actions())
      if (a->text() == caption) return a;
    return nullptr;
  };
  // A QPointer turns null when its object is destroyed, so these show later whether a button or
  // menu is still alive.
  QPointer<QToolButton> first = buttons()[0];
  QPointer<QToolButton> second = buttons()[1];
  QPointer<QMenu> firstMenu = first->menu();

  item(second, "Sparse Log")->trigger();
  // The result refuses this item, so nothing is added to Opened and the not-found message is shown
  // instead.
  item(second, "Missing")->trigger();
  EXPECT_EQ(Opened, std::vector<std::string>{"second Sparse Log"});
  EXPECT_EQ(Shown(), std::vector<std::string>{"Application Error: Velmora result not found"});

  item(first, "Clear Results")->trigger();
  // The result itself is dropped at once, while its button and menu live on. Destroying them here
  // would free the objects whose signal is still being delivered.
  EXPECT_EQ(Form.VelmoraResultCount(), 1);
  EXPECT_TRUE(first && firstMenu) << "freed during its own click";
  // Carries out the pending deleteLater() requests now; until this call both pointers must still
  // be valid.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  EXPECT_FALSE(firstMenu);
  ASSERT_TRUE(second);

  // The remaining result moved to the first place; its items follow it.
  Opened.clear();
  // The second result has moved from place 1 to place 0. An item that had kept the old place would
  // now point past the end of the list.
  item(second, "Sparse Log")->trigger();
  EXPECT_EQ(Opened, std::vector<std::string>{"second Sparse Log"});
  item(second, "Clear Results")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Form.VelmoraResultCount(), 0);
  EXPECT_FALSE(second);
}

class TRecordedIQTreeRun : public TIQTreeLink {
 public:
  explicit TRecordedIQTreeRun(std::vector<std::string>* opened) : FOpened(opened) { ResultsUnsaved = false; }
  // Only "Best Tree" is handled here. Any other caption goes to the real class, which lets the
  // test reach its answer for an item it cannot open.
  bool ProcessResultsMenuClick(const std::string& caption) override {
    if (caption != "Best Tree") return TIQTreeLink::ProcessResultsMenuClick(caption);
    FOpened->push_back(caption);
    return true;
  }

 private:
  std::vector<std::string>* FOpened;
};

// Drives the handler with actions made by the test instead of a real menu, so that any caption can
// be paired with any tag.
TEST_F(CompletionHandlers, IQTreeResultsMenuOpensByCaptionAndClearsTheTaggedRun) {
  InstallIQTreeResultsHost();
  Form.AddIqTreeResult(std::make_unique<TRecordedIQTreeRun>(&Opened));
  // The tag is the run's place in the list, and the caption chooses what to do with that run. The
  // action lives only for the length of the call.
  const auto click = [&](const char* caption, int tag) {
    QAction item(QString::fromLatin1(caption));
    item.setData(tag);
    Form.IqTreeResultsMenuClick(&item);
  };
  click("Best Tree", 0);
  click("Best Tree", 1);  // beyond the list: ignored
  EXPECT_EQ(Opened, std::vector<std::string>{"Best Tree"});
  EXPECT_TRUE(Shown().empty());
  // Passed on to the base class, where this run has no such result to open, so the form reports
  // that it was not found.
  click("Log", 0);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Application Error: IQ-TREE2 result not found"});
  click("Clear Results", 0);
  // Unlike a cleared Velmora result, which leaves the count at once, the run is still counted
  // until the deferred deletions have been carried out.
  EXPECT_EQ(Form.IqTreeResultCount(), 1) << "the run goes with its menu, after the click";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Form.IqTreeResultCount(), 0);
  // The list is empty now, so tag 0 lies beyond it and the click is ignored; Opened still holds
  // the one entry from before.
  click("Best Tree", 0);
  EXPECT_EQ(Opened.size(), 1u);
  // The host was installed for the whole process, so it is taken out before the test's form goes
  // away.
  SetIQTreeResultsHost(nullptr);
}

TEST_F(CompletionHandlers, ConcatenationProgressGoesToItsWindowAndPassesTheStopBack) {
  EXPECT_FALSE(Form.ConcatenationProgress(10, "Reading a.fas")) << "no window: nothing to stop";
  // A local that the form only points to, so it has to be detached at the end of the test, before
  // it is destroyed.
  TRuntimeProgress progress;
  progress.AddRunStatusInfo("Status", "Starting");
  Form.SetConcatenationProgressWindow(&progress);
  EXPECT_FALSE(Form.ConcatenationProgress(40, "Reading b.fas"));
  EXPECT_EQ(progress.Percent(), 40);
  // The new message replaces "Starting" under the same name and is not added to it.
  EXPECT_EQ(progress.RunStatus().Values("Status"), "Reading b.fas");
  // A stop is passed back as the return value of the next progress call: the call at 40 returned
  // false, the one at 60 returns true.
  progress.SetStopRequested(true);
  EXPECT_TRUE(Form.ConcatenationProgress(60, "Reading c.fas"));
  Form.SetConcatenationProgressWindow(nullptr);
}

TEST_F(CompletionHandlers, NewickLoadingShowsTheTreesThenTheWarningsThenTheNotice) {
  const auto dir = test::MakeTempDir("newick");
  const std::string file = (dir / "t.nwk").string();
  test::WriteFileBytes(file, "((a:1,b:2):1,c:3,d:4);\n");

  // A real load in the background, with the notice kept for afterwards.
  Form.LoadNewickTree(file, "Right-click a node.");
  // The notice is the last thing shown, so waiting for it means that the tree has been opened too
  // and can be checked without a further wait.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Shown().empty(); }));
  EXPECT_EQ(Opened, std::vector<std::string>{"tree " + file + " 1"});
  EXPECT_EQ(Shown(), std::vector<std::string>{"Right-click a node."});

  // These rows call the handler directly with a thread that never ran. Their tree list is empty,
  // hence the 0 in the expected tree entry.
  const struct {
    const char* Name;
    std::vector<std::string> Warnings;
    std::vector<std::string> Failure;
    std::vector<std::string> Shown;
    std::vector<std::string> Opened;
  } cases[] = {
      {"warnings",
       {"taxon a renamed"},
       {},
       {"The Newick parser generated the following warnings: \r\ntaxon a renamed\r\n\r\n Please check the "
        "tree carefully."},
       {"tree " + file + " 0"}},
      {"failure",
       {},
       {"unexpected ')'", "at line 2", "giving up"},
       {"Data input error: failed to load the newick tree.\r\nunexpected ')'\r\nat line 2"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingUI().Clear();
    Opened.clear();
    auto trees = std::make_shared<TTreeList>();
    for (const auto& w : c.Warnings) trees->Warnings.Add(w);
    TFinished<TLoadNewickTreeThread> thread(file, trees);
    // All three messages are read, so a row's Failure is either empty or holds exactly three. The
    // expected text quotes the first two only; "giving up" is left out.
    if (!c.Failure.empty()) thread.Failed({c.Failure[0], c.Failure[1], c.Failure[2]});
    Form.NewickTreeLoaded(thread);
    EXPECT_EQ(Shown(), c.Shown);
    EXPECT_EQ(Opened, c.Opened);
  }

  RecordingUI().Clear();
  // A missing file is reported before the call returns, so no events have to be processed before
  // checking.
  Form.LoadNewickTree((dir / "missing.nwk").string());
  EXPECT_EQ(Shown(), std::vector<std::string>{"Oh no! The specified newick file does not exist"});
}

TEST_F(CompletionHandlers, VelmoraSideButtonShowsTheChosenTreeWithTheLaunchNotice) {
  const auto dir = test::MakeTempDir("velmora");
  const std::string file = (dir / "genes.nwk").string();
  test::WriteFileBytes(file, "((a,b),(c,d));\n");
  Form.AnalyzeBtnClick();
  Form.show();
  auto* button = Form.findChild<QToolButton*>(QStringLiteral("VelmoraBtn"));
  ASSERT_NE(button, nullptr);
  QString title;
  // Set up before the click, because the dialog can keep the click from returning until it is
  // closed.
  test::WhenModal<QFileDialog>([&](QFileDialog* d) {
    title = d->windowTitle();
    d->selectFile(QString::fromStdString(file));
    // The call goes by name because accept() is protected in QFileDialog. Queuing it lets this
    // callback return before the dialog closes.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  QTest::mouseClick(button, Qt::LeftButton);
  // The tree is loaded in the background, so events are processed until the notice appears, which
  // comes after the tree.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Shown().empty(); }));
  EXPECT_EQ(title, QStringLiteral("Select Newick Standard File"));
  EXPECT_EQ(Opened, std::vector<std::string>{"tree " + file + " 1"});
  EXPECT_EQ(Shown(),
            std::vector<std::string>{"To launch the Velmora analysis, right-click an internal node in the "
                                     "tree and select the \"Launch Velmora\" item"});
}

// The threads are never run: their lines are filled in by hand, so only the handler's choice
// between editor, file and message is tested.
TEST_F(CompletionHandlers, CompositionResultsGoWhereTheExportKindSays) {
  TD_InputSeqData data;
  const auto dir = test::MakeTempDir("composition");
  const std::string saved = (dir / "out.txt").string();
  struct TCase {
    const char* Name;
    TExportType Kind;
    int State;  // 0 succeeded, 1 stopped, 2 failed
    std::vector<std::string> Shown;
    std::vector<std::string> Opened;
    bool FileWritten;
  };
  const TCase cases[] = {
      {"text", EXText, 0, {}, {"editor Nucleotide Composition 2"}, false},
      {"text saved", EXTextSave, 0, {}, {}, true},
      {"stopped", EXText, 1, {"Composition stats cancelled"}, {}, false},
      {"failed", EXText, 2, {"Application Error: no sites"}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The file written by the "text saved" row would otherwise still be there for the rows after
    // it, which expect none.
    std::filesystem::remove(saved);
    RecordingUI().Clear();
    Opened.clear();
    // Every row gets the path, so the export kind alone decides whether the file is written.
    TFinished<TNucStatsCompositionThread> thread(data, std::make_unique<TRuntimeProgress>(), c.Kind, saved);
    // Two lines are expected either as "editor Nucleotide Composition 2" or as two lines in the
    // file, each ended by a newline.
    thread.Lines.Add("A 0.25");
    thread.Lines.Add("C 0.25");
    if (c.State == 1) thread.Stopped();
    if (c.State == 2) thread.Failed({"no sites"});
    Form.CompositionDone(thread);
    EXPECT_EQ(Shown(), c.Shown);
    EXPECT_EQ(Opened, c.Opened);
    EXPECT_EQ(std::filesystem::exists(saved), c.FileWritten);
    if (c.FileWritten) {
      EXPECT_EQ(test::ReadFileBytes(saved), "A 0.25\nC 0.25\n");
    }
  }
  RecordingUI().Clear();
  TOtherThread stranger;
  Form.CompositionDone(stranger);
  EXPECT_EQ(Shown(), std::vector<std::string>{
                         "Application Error: Application Error: expected a composition thread but got "
                         "(anonymous namespace)::TOtherThread"});
}

TEST_F(CompletionHandlers, NucleotideCompositionOfOpenedDataRunsInTheBackgroundIntoTheEditor) {
  InstallDataFileOpener();
  // The answers have to be queued before the file is opened, in the order the questions come.
  RecordingUI().QueueAnswer(mrYes);  // nucleotide
  RecordingUI().QueueAnswer(mrNo);   // not coding
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("opening/aligned.fas").string(), false));
  // Drops whatever opening the file may have recorded, since the wait below counts entries from
  // zero.
  Opened.clear();
  Form.StartNucleotideComposition("aligned_nucleotide-composition", EXText);
  // Waits for both entries, the usage report and the editor, as the second comes only when the
  // background thread has finished.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return Opened.size() == 2; }));
  EXPECT_EQ(Opened[0], "usage nucleotide composition 2");
  // The number of lines depends on the calculation, so only the caption is compared exactly; the
  // next check requires that the count is not 0.
  EXPECT_EQ(Opened[1].rfind("editor Nucleotide Composition ", 0), 0u) << Opened[1];
  EXPECT_NE(Opened[1], "editor Nucleotide Composition 0");
  // The opened data is shared by the whole program, so it is closed here and not left for the
  // tests that follow.
  ActiveData().CloseActiveData();
}

}  // namespace
}  // namespace kest
