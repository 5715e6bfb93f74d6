// The done handlers of the tree threads, given finished threads in each end state: what reaches the
// openers, what the user is told, and that the analysis and the running-analysis count are given back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/ProcessPack.h"
#include "analysis/WorkflowOwner.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/OtuInfo.h"
#include "divtime/RizIvozBLenThreads.h"
#include "external/Workflow.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "methods/RizIvozMLThreads.h"
#include "ml/threads/BootstrapMLThread.h"
#include "ml/threads/MLTreeSearchThread.h"
#include "results/MLThreadTerminator.h"
#include "results/ProcessMLTreeCmds.h"
#include "results/ProcessParsimTreeCmds.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/MultithreadedCalc.h"
#include "support/TestSupport.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/MPTreeSearchThread.h"
#include "treebuild/ParsimSearchThreads.h"
#include "treebuild/TreeSearchThread.h"

namespace kest {
namespace {

using test::RecordingUI;

// Number of taxa in the fixture trees. A tree of 6 has 2 * 6 - 2 = 10 branches, numbered 0 to 9.
constexpr int kTaxa = 6;

// A finished run in the state a test gives it; it never runs.
template <class TBase>
class TEnded : public TBase {
 public:
  using TBase::TBase;
  // Leaves the thread as a failed run would: a message and no success, without a stop request. The
  // handlers must tell this state from Stop.
  void Fail(const std::string& message) {
    this->AddMessage(message);
    this->SetSuccess(false);
  }
  // Requests the stop but leaves the success flag alone, so a handler has to look at the cancelled
  // state to notice it.
  void Stop(const std::string& message) {
    this->AddMessage(message);
    this->RequestStop();
  }
};

// An empty search, so that a distance tree thread can be created and handed to a handler without
// doing any work.
class TSearch : public TTreeSearchThread {
 public:
  void Search() override {}
};

// A caterpillar tree of the taxa with unit branches.
std::unique_ptr<TTreeData> Caterpillar() {
  // Taxa are 0 to 5 and inner nodes start at 6. Node step 0 joins taxa 0 and 1; step k then joins
  // the previous inner node with taxon k + 1, so k = 1 joins 6 and 2, and k = 4 joins 9 and 5.
  auto t = std::make_unique<TTreeData>(kTaxa, true, false, true);
  t->SetNode(0, 0, 1);
  for (int k = 1; k < kTaxa - 1; ++k) t->SetNode(k, kTaxa + k - 1, k + 1);
  for (int i = 0; i < 2 * kTaxa - 2; ++i) t->SetBLen(i, 1.0);
  return t;
}

// What an opener saw of one analysis. The analysis itself is destroyed when the opener returns, so
// whatever a test wants to check must be copied here.
struct TOpened {
  std::string Kind;
  int32_t ValidReps = -1;
};

// Replaces the result openers by recorders, so a test can see which window a handler would open.
// The openers, the running flag and the likelihood count are global, which is why TearDown resets
// them.
class TreeTerminators : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    TTreeResultOpeners& o = TreeResultOpeners();
    // Makes an opener that records its kind. It takes the analysis by value and so ends its life
    // on return. The kind is kept as a bare pointer, which is fine for the string literals passed
    // below.
    auto keep = [this](const char* kind) {
      return [this, kind](std::unique_ptr<TAnalysisInfo> info) { Opened.push_back({kind, info->ValidReps}); };
    };
    o.DistTree = keep("tree");
    o.DistBootstrapTree = keep("bootstrap");
    o.ParsimonyTree = keep("mp");
    o.ParsimonyBootstrapTree = keep("mp bootstrap");
    o.MLTree = keep("ml");
    o.ClockTest = keep("clock");
    o.SiteRates = keep("site rates");
    o.SubstitutionPattern = keep("pattern");
    // This opener also answers whether the supports were shown, here from 2 replicates on. The
    // runs with 40 replicates therefore get true, and the likelihood test relies on that answer
    // when it checks that a stopped bootstrap is no longer cancelled.
    o.MLBootstrapTree = [this](std::unique_ptr<TAnalysisInfo> info) {
      Opened.push_back({"ml bootstrap", info->ValidReps});
      return info->ValidReps >= 2;
    };
  }
  // Puts the global state back even after a failed assertion, so that one test cannot leave a
  // running flag or a count to the next.
  void TearDown() override {
    ResetTreeResultOpeners();
    SetMultithreadedCalcIsRunning(false);
    SetNumSingleThreadedMLAnalyses(0);
  }
  // An analysis with the tree codes, one result tree and, with replicates, that many bootstrap trees.
  TTreeRun Run(std::initializer_list<TTreeType> codes, TDistTreeDlgOption op = dtdoNJTree,
               int replicates = 0) {
    TTreeRun run;
    run.Info = std::make_unique<TAnalysisInfo>();
    // The run owns the progress object and the info holds a bare pointer to it. Moving the run
    // into a terminator moves only the owning pointers, so that address stays valid.
    run.Progress = std::make_unique<TRuntimeProgress>();
    run.Info->SetRuntimeProgress(run.Progress.get());
    run.Info->InitialUsrOperation = op;
    run.Info->NoOfSeqs = kTaxa;
    run.Info->MyTreePack = std::make_unique<TTreePack>();
    for (TTreeType c : codes) run.Info->MyTreePack->AddType(c);
    auto list = std::make_unique<TTreeList>();
    list->Add(Caterpillar());
    run.Info->SetMyOriTreeList(std::move(list));
    if (replicates > 0) {
      // Adds the same tree once per replicate. The threads in these tests do no work, so this list
      // is the one place in the run that holds the replicate number: 40 added trees stand behind
      // an expected ValidReps of 40.
      run.Info->MyBootPartitions = std::make_unique<TPartitionList>(kTaxa, 0, false);
      auto tree = Caterpillar();
      for (int r = 0; r < replicates; ++r) run.Info->MyBootPartitions->AddTreeNodes(NodeArrayOf(*tree), 0);
    }
    return run;
  }
  std::string Last() const { return RecordingUI().LastText(); }

  // Filled by the openers in call order; the tests clear it before each table row, since they
  // check its exact size.
  std::vector<TOpened> Opened;
};

// Runs the distance handler over tables of end states. A stopped plain search opens nothing, while
// a stopped bootstrap still opens its window with the replicates it has.
TEST_F(TreeTerminators, DistanceTreeHandlerInEveryEnd) {
  struct TCase {
    const char* Name;
    std::vector<TTreeType> Codes;
    int Replicates;
    char End;  // 'o' ok, 's' stopped, 'f' failed
    std::string Opens;
    // Compared only when a window is expected; the -1 in the other rows is a filler.
    int32_t ValidReps;
    // An empty text means that the message is not checked, not that none was shown.
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {"tree", {ttNJ}, 0, 'o', "tree", 0, ""},
      {"stopped tree", {ttNJ}, 0, 's', "", -1, ""},
      {"failed tree", {ttNJ}, 0, 'f', "", -1, "An error occurred when finalizing the calculation: boom"},
      {"stopped bootstrap", {ttNJ, ttBootstrap}, 40, 's', "bootstrap", 40, ""},
      {"interior-branch test", {ttNJ, ttCPTest}, 0, 'o', "tree", 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Opened.clear();
    RecordingUI().Clear();
    // The codes come from a vector, which cannot be turned into the initializer_list that Run
    // takes, so Run gets none and they are added one by one.
    TTreeRun run = Run({}, dtdoNJTree, c.Replicates);
    for (TTreeType t : c.Codes) run.Info->MyTreePack->AddType(t);
    const bool testRun =
        run.Info->MyTreePack->DoesContain(ttBootstrap) || run.Info->MyTreePack->DoesContain(ttCPTest);
    // Set by hand for the bootstrap and the interior-branch test, so that the check after
    // ThreadDone sees the handler clear the flag. For the plain trees it starts false and has to
    // stay so.
    SetMultithreadedCalcIsRunning(testRun);
    TTreeThreadTerminator term(std::move(run));
    TEnded<TSearch> thread;
    if (c.End == 's') thread.Stop("stopped");
    if (c.End == 'f') thread.Fail("boom");
    term.ThreadDone(thread);
    // The terminator must have let go of the analysis in each end state, whether an opener took it
    // or it was dropped.
    EXPECT_EQ(term.Info(), nullptr);
    EXPECT_FALSE(MultithreadedCalcIsRunning());
    if (c.Opens.empty()) {
      EXPECT_TRUE(Opened.empty());
    } else {
      // ASSERT and not EXPECT, because the next lines index the first entry.
      ASSERT_EQ(Opened.size(), 1u);
      EXPECT_EQ(Opened[0].Kind, c.Opens);
      EXPECT_EQ(Opened[0].ValidReps, c.ValidReps);
    }
    if (!c.Message.empty()) EXPECT_EQ(Last(), c.Message);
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

// A workflow's run: the analysis goes to the step when it ended well, and otherwise the step hears why and
// receives nothing (the workflow would carry on with no result or a stopped one).
TEST_F(TreeTerminators, AWorkflowsStepGetsTheAnalysisOrTheReasonThereIsNone) {
  // Small placeholder data: one row of three bytes per taxon. Some threads below receive the
  // address of rows, so it is declared outside the loop and outlives them.
  TParsimRows rows(kTaxa);
  for (TParsimRow& r : rows) r.Bytes.assign(3, 1);
  struct TCase {
    const char* Handler;  // "tree", "mp", "ml", "ml bootstrap"
    char End;             // 'o' ok, 's' stopped, 'f' failed
    std::string Failure;  // what the step hears; empty: it receives the analysis
  };
  // Each handler is taken through all three ends. The two likelihood handlers report with the same
  // words, and a stopped bootstrap counts as a failure here even with 40 replicates, unlike in a
  // run without a workflow.
  const std::vector<TCase> cases = {
      {"tree", 'o', ""},
      {"tree", 'f', "the tree search failed: boom"},
      {"tree", 's', "the tree search was stopped: stopped"},
      {"mp", 'o', ""},
      {"mp", 'f', "the parsimony search failed: boom"},
      {"mp", 's', "the parsimony search was stopped: stopped"},
      {"ml", 'o', ""},
      {"ml", 'f', "the likelihood analysis failed: boom"},
      {"ml", 's', "the likelihood analysis was stopped: stopped"},
      {"ml bootstrap", 'o', ""},
      {"ml bootstrap", 'f', "the likelihood analysis failed: boom"},
      {"ml bootstrap", 's', "the likelihood analysis was stopped: stopped"},
  };
  TStep step;
  std::vector<std::pair<TWorkflowElement*, std::string>> heard;
  // Swaps the global failure report for one that records owner and message. The former one is kept
  // and put back at the end, because the lambda refers to the local heard.
  const TOwnerFailureReport old = SetOwnerFailureReport(
      [&heard](TWorkflowElement& owner, const std::string& message) { heard.emplace_back(&owner, message); });
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Handler) + " " + c.End);
    Opened.clear();
    heard.clear();
    RecordingUI().Clear();
    const std::string handler = c.Handler;
    TTreeRun run = handler == "tree" ? Run({ttNJ})
                   : handler == "mp" ? Run({ttBranchBound}, dtdoMPTree)
                   : handler == "ml" ? Run({ttInferTree}, dtdoMLTree)
                                     : Run({ttInferTree, ttBootstrap}, dtdoMLTree, 40);
    TProcessPack request;
    request.SettingsOnly = true;
    // The owner is what makes this a workflow's run; the handler should then turn to the step
    // instead of the openers and message boxes. The request lives on this stack frame until the
    // terminator in the inner block is gone.
    request.Owner = &step;
    run.Info->SetProcessPack(&request);
    TAnalysisInfo* received = nullptr;
    // The callback receives a reference, so it records only the address. Ownership passes with the
    // call all the same, and the success branch below has to delete the object.
    run.Info->OwnerCallback = [&received](TAnalysisInfo& info) { received = &info; };
    // Taken before run is moved away, to prove later that the step received this very object and
    // not a copy.
    TAnalysisInfo* info = run.Info.get();
    // A generic lambda, since each handler needs its own thread type and Stop and Fail belong to
    // the separate TEnded instances, not to a shared base. For 'o' it leaves the thread untouched.
    auto end = [&c](auto& thread) {
      if (c.End == 's') thread.Stop("stopped");
      if (c.End == 'f') thread.Fail("boom");
    };
    if (handler == "tree") {
      TTreeThreadTerminator term(std::move(run));
      TEnded<TSearch> thread;
      end(thread);
      term.ThreadDone(thread);
    } else if (handler == "mp") {
      TParsimThreadTerminator term(std::move(run));
      TEnded<TBranchBoundSearchThread> thread(nullptr, &rows, 2, 8);
      end(thread);
      term.ThreadDone(thread);
    } else {
      // Counts the run as a started likelihood analysis. It must come before the move, which
      // empties run.Info, and it gives the handler something to take back: the count has to be 0
      // again afterwards.
      CountMLRun(*run.Info);
      TMLThreadTerminator term(std::move(run));
      if (handler == "ml") {
        TEnded<TMLTreeSearchThread> thread(nullptr);
        end(thread);
        term.OnMLThreadDone(thread);
      } else {
        TEnded<TBootstrapMLThread> thread(nullptr);
        end(thread);
        term.OnBootstrapThreadDone(thread);
      }
      EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
    }
    EXPECT_TRUE(Opened.empty()) << "a workflow's analysis opens no window of its own";
    if (c.Failure.empty()) {
      EXPECT_EQ(received, info);
      EXPECT_TRUE(heard.empty());
      // The workflow owns it now; the request is this test's.
      received->SetProcessPack(nullptr);
      delete received;
    } else {
      // A failed or stopped run must reach the step exactly once, as a message alone. An
      // additional call of the callback would make the workflow go on with a result.
      EXPECT_EQ(received, nullptr);
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0].first, &step);
      EXPECT_EQ(heard[0].second, c.Failure);
      // The reason goes to the step only; a message box on top would appear here in the log.
      EXPECT_TRUE(RecordingUI().Log().empty()) << Last();
    }
  }
  SetOwnerFailureReport(old);
}

// A workflow's dating run that failed or was stopped ends its step with the reason, shows nothing and
// gives back its likelihood count.
TEST_F(TreeTerminators, AWorkflowsDatingStepHearsWhyItGotNoTimeTree) {
  struct TCase {
    const char* Handler;  // "ml", "blen", "ls", "deduroda ml", "deduroda blen"
    char End;             // 'f' failed, 's' stopped
    std::string Failure;
  };
  // Only bad ends are listed. The expected text holds the message but not the exception's class
  // name, also for the handlers that read both from the thread.
  const std::vector<TCase> cases = {
      {"ml", 'f', "the dating run failed: the fit failed"},
      {"ml", 's', "the dating run was stopped: stopped"},
      {"blen", 'f', "the dating run failed: no lengths"},
      {"blen", 's', "the dating run was stopped: stopped"},
      {"ls", 'f', "the dating run failed: no distances"},
      {"ls", 's', "the dating run was stopped: stopped"},
      {"deduroda ml", 'f', "the dating run failed: the fit failed"},
      {"deduroda ml", 's', "the dating run was stopped: stopped"},
      {"deduroda blen", 'f', "the dating run failed: no lengths"},
      {"deduroda blen", 's', "the dating run was stopped: stopped"},
  };
  TStep step;
  std::vector<std::string> heard;
  const TOwnerFailureReport old = SetOwnerFailureReport(
      [&heard](TWorkflowElement&, const std::string& message) { heard.push_back(message); });
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Handler) + " " + c.End);
    heard.clear();
    RecordingUI().Clear();
    // The info says dtdoRizIvozML in all rows; what changes from branch to branch is the operation
    // given to the terminator, the thread type and the handler called.
    TTreeRun run = Run({ttInferTree}, dtdoRizIvozML);
    TProcessPack request;
    request.SettingsOnly = true;
    request.Owner = &step;
    run.Info->SetProcessPack(&request);
    bool received = false;
    run.Info->OwnerCallback = [&received](TAnalysisInfo&) { received = true; };
    if (std::string(c.Handler) == "ml") {
      // Only the two likelihood branches count a run and check that the count returns to 0; the
      // branch-length and least-squares branches leave it alone.
      CountMLRun(*run.Info);
      TRizIvozTerminator term(dtdoRizIvozML, std::move(run));
      TEnded<TRizIvozMLThread> thread(nullptr);
      if (c.End == 'f') thread.Fail("the fit failed");
      if (c.End == 's') thread.Stop("stopped");
      term.RizIvozMLDone(thread);
      EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
    } else if (std::string(c.Handler) == "blen") {
      // This handler takes the analysis from the thread and not from the terminator, which
      // therefore starts with an empty run. The progress object stays in the local run, which
      // outlives the thread, so the info's pointer to it holds.
      TRizIvozTerminator term(dtdoRizIvozBLens, TTreeRun());
      TEnded<TRizIvozBLenThread> thread;
      thread.Info = std::move(run.Info);
      if (c.End == 'f') {
        // These threads report a failure through the exception fields instead of Fail, so the
        // success flag is not touched and the handler has to look at the fields.
        thread.ExceptionName = "EKestError";
        thread.ExceptionMessage = "no lengths";
      }
      if (c.End == 's') thread.Stop("stopped");
      term.RizIvozBLenDone(thread);
    } else if (std::string(c.Handler) == "deduroda ml") {
      CountMLRun(*run.Info);
      TRizIvozTerminator term(dtdoDeduRodaML, std::move(run));
      TEnded<TDeduRodaMLThread> thread(nullptr);
      if (c.End == 'f') thread.Fail("the fit failed");
      if (c.End == 's') thread.Stop("stopped");
      term.DeduRodaDone(thread);
      EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
    } else if (std::string(c.Handler) == "deduroda blen") {
      // Unlike the "blen" branch, the terminator holds the analysis here, while the failure still
      // comes through the thread's exception fields.
      TRizIvozTerminator term(dtdoDeduRodaBlens, std::move(run));
      TEnded<TDeduRodaBlenThread> thread;
      if (c.End == 'f') {
        thread.ExceptionName = "EKestError";
        thread.ExceptionMessage = "no lengths";
      }
      if (c.End == 's') thread.Stop("stopped");
      term.DeduRodaDone(thread);
    } else {
      TRizIvozTerminator term(dtdoRizIvozLS, std::move(run));
      TEnded<TRizIvozLSThread> thread;
      if (c.End == 'f') {
        thread.ExceptionName = "EKestError";
        thread.ExceptionMessage = "no distances";
      }
      if (c.End == 's') thread.Stop("stopped");
      term.RizIvozLSDone(thread);
    }
    EXPECT_FALSE(received);
    // Compares the whole vector, so a second report for the same run would fail as well as a wrong
    // text.
    EXPECT_EQ(heard, std::vector<std::string>{c.Failure});
    EXPECT_TRUE(RecordingUI().Log().empty()) << Last();
  }
  SetOwnerFailureReport(old);
}

// Checks which opener follows from the tree codes and the operation, and how a stopped bootstrap
// differs from a stopped search. The local clock row ends well and yet opens no window.
TEST_F(TreeTerminators, LikelihoodHandlersInEveryEnd) {
  struct TCase {
    const char* Name;
    std::vector<TTreeType> Codes;
    TDistTreeDlgOption Operation;
    bool Bootstrap;  // a bootstrap thread, to the bootstrap handler
    char End;
    std::string Opens;
    std::string Message;
  };
  // 's' and 'n' are both stopped bootstraps with 40 replicates. They differ in the answer about
  // using these: 's' leaves the thread's default and opens the window, 'n' declines and opens
  // nothing.
  const std::vector<TCase> cases = {
      {"search", {ttInferTree}, dtdoMLTree, false, 'o', "ml", ""},
      {"failed search",
       {ttInferTree},
       dtdoMLTree,
       false,
       'f',
       "",
       "Error (Exception) in ML search thread: boom"},
      {"stopped search", {ttInferTree}, dtdoMLTree, false, 's', "", "ML calculation cancelled : stopped"},
      {"user tree", {ttBLens, ttUserTree}, dtdoMLComputeUserTreeBLens, false, 'o', "ml", ""},
      {"local clock", {ttClockTest}, dtdoMLClockTestLocal, false, 'o', "", ""},
      {"clock test", {ttClockTest}, dtdoMLClockTest, false, 'o', "clock", ""},
      {"rates", {ttSiteRates}, dtdoMLInferSiteBySiteRates, false, 'o', "site rates", ""},
      {"gamma", {ttGamma}, dtdoMLGammRates, false, 'o', "pattern", ""},
      {"stopped bootstrap", {ttInferTree, ttBootstrap}, dtdoMLTree, true, 's', "ml bootstrap", ""},
      {"stopped bootstrap, replicates declined", {ttInferTree, ttBootstrap}, dtdoMLTree, true, 'n', "", ""},
      {"bootstrap", {ttInferTree, ttBootstrap}, dtdoMLTree, true, 'o', "ml bootstrap", ""},
      {"failed bootstrap",
       {ttInferTree, ttBootstrap},
       dtdoMLTree,
       true,
       'f',
       "",
       "Error (Exception) in ML search thread: boom"},
  };
  // The 12 rows run once with one thread and once with four, 24 runs in all, because the two kinds
  // are accounted for differently: by a count and by the running flag.
  for (const bool multithreaded : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (multithreaded ? " (several threads)" : ""));
      Opened.clear();
      RecordingUI().Clear();
      TTreeRun run = Run({}, c.Operation, c.Bootstrap ? 40 : 0);
      for (TTreeType t : c.Codes) run.Info->MyTreePack->AddType(t);
      // Has to be set before CountMLRun, whose effect on the running flag depends on it.
      run.Info->NumberOfThreads = multithreaded ? 4 : 1;
      CountMLRun(*run.Info);
      // Confirms the starting state. Without it, the later check that the flag is false would also
      // pass if the flag had not been set at all.
      ASSERT_EQ(MultithreadedCalcIsRunning(), multithreaded);
      TMLThreadTerminator term(std::move(run));
      if (c.Bootstrap) {
        TEnded<TBootstrapMLThread> thread(nullptr);
        // The answer is given before the stop, so it is in place when the handler looks at the
        // ended thread.
        if (c.End == 'n') thread.SetUseCompletedReplicates(false);
        if (c.End == 's' || c.End == 'n') thread.Stop("stopped");
        if (c.End == 'f') thread.Fail("boom");
        term.OnBootstrapThreadDone(thread);
        // A stopped bootstrap whose supports were shown no longer counts as stopped.
        if (c.End == 's') EXPECT_FALSE(thread.IsCancelled());
      } else {
        TEnded<TMLTreeSearchThread> thread(nullptr);
        if (c.End == 's') thread.Stop("stopped");
        if (c.End == 'f') thread.Fail("boom");
        term.OnMLThreadDone(thread);
      }
      EXPECT_EQ(term.Info(), nullptr);
      // Both kinds of accounting are checked for each run, so a handler that clears the wrong one
      // is noticed.
      EXPECT_FALSE(MultithreadedCalcIsRunning());
      EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
      if (c.Opens.empty()) {
        EXPECT_TRUE(Opened.empty());
      } else {
        ASSERT_EQ(Opened.size(), 1u);
        EXPECT_EQ(Opened[0].Kind, c.Opens);
        if (c.Bootstrap) EXPECT_EQ(Opened[0].ValidReps, 40);
      }
      if (!c.Message.empty()) EXPECT_EQ(Last(), c.Message);
    }
  }
}

// A search thread passed to the bootstrap handler must end in an error message, not in a bad cast,
// and the run's count must still be given back.
TEST_F(TreeTerminators, TheBootstrapHandlerRefusesOtherThreads) {
  TTreeRun run = Run({ttInferTree, ttBootstrap}, dtdoMLTree, 10);
  CountMLRun(*run.Info);
  TMLThreadTerminator term(std::move(run));
  TEnded<TMLTreeSearchThread> thread(nullptr);
  term.OnBootstrapThreadDone(thread);
  EXPECT_TRUE(Opened.empty());
  // rfind with position 0 tests for a prefix. The end of the message, which tells the type it got,
  // is left open.
  EXPECT_EQ(Last().rfind("Error (EKestError) in ML search thread: expected TBootstrapMLThread but got ", 0),
            0u)
      << Last();
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
}

// Covers plain and bootstrap searches. The two bootstrap thread classes are separate types, so
// each is stopped once with its replicates kept and once with them declined.
TEST_F(TreeTerminators, ParsimonyHandlerInEveryEnd) {
  TParsimRows rows(kTaxa);
  for (TParsimRow& r : rows) r.Bytes.assign(3, 1);
  struct TCase {
    const char* Name;
    bool Bootstrap;
    // 'o' ok, 's' stopped, 'f' failed, 'n' the search named its failure; a heuristic bootstrap stopped
    // with its completed replicates 'y' kept or 'd' declined, a branch-and-bound one 'Y' or 'D'
    char End;
    std::string Opens;
  };
  const std::vector<TCase> cases = {
      {"search", false, 'o', "mp"},
      {"stopped search", false, 's', ""},
      {"failed search", false, 'f', ""},
      {"named failure", false, 'n', ""},
      {"bootstrap", true, 'o', "mp bootstrap"},
      {"stopped bootstrap, completed replicates kept", true, 'y', "mp bootstrap"},
      {"stopped bootstrap, completed replicates declined", true, 'd', ""},
      {"stopped branch-and-bound bootstrap, completed replicates kept", true, 'Y', "mp bootstrap"},
      {"stopped branch-and-bound bootstrap, completed replicates declined", true, 'D', ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Opened.clear();
    RecordingUI().Clear();
    // The 25 replicates sit in the partition list. The bootstrap threads are built with other
    // numbers and do not run, so the 25 expected below shows that the handler reports what was
    // collected.
    TTreeRun run =
        c.Bootstrap ? Run({ttBranchBound, ttBootstrap}, dtdoMPTree, 25) : Run({ttBranchBound}, dtdoMPTree);
    TParsimThreadTerminator term(std::move(run));
    if (c.End == 'y' || c.End == 'd') {
      // The answer reaches the thread as the progress window's stop gives it.
      TEnded<TBootstrapMPTreeSearchThread> boot(nullptr, rows, 2, 8, 1, 10);
      // A reference to the base class, so the call goes through the interface that the window
      // knows; the answer would be lost if the derived thread did not see it.
      TKESTThread& asked = boot;
      asked.SetUseCompletedReplicates(c.End == 'y');
      boot.Stop("stopped");
      term.ThreadDone(boot);
    } else if (c.End == 'Y' || c.End == 'D') {
      TEnded<TBootstrapBranchBoundSearchThread> boot(nullptr, &rows, 2, 8, 10, 10);
      TKESTThread& asked = boot;
      asked.SetUseCompletedReplicates(c.End == 'Y');
      boot.Stop("stopped");
      term.ThreadDone(boot);
    } else {
      // The plain bootstrap row 'o' also uses this ordinary search thread: the expected window
      // follows from the ttBootstrap code in the info, not from the thread's class.
      TEnded<TBranchBoundSearchThread> thread(nullptr, &rows, 2, 8);
      if (c.End == 's') thread.Stop("stopped");
      if (c.End == 'f') thread.Fail("boom");
      // Sets the exception fields only and leaves the success flag as it was, so the handler must
      // treat a named exception as a failure in its own right.
      if (c.End == 'n') {
        thread.ExceptionName = "EOutOfMemory";
        thread.ExceptionMessage = "no room";
      }
      term.ThreadDone(thread);
    }
    EXPECT_EQ(term.Info(), nullptr);
    if (c.Opens.empty()) {
      EXPECT_TRUE(Opened.empty());
    } else {
      ASSERT_EQ(Opened.size(), 1u);
      EXPECT_EQ(Opened[0].Kind, c.Opens);
      if (c.Bootstrap) EXPECT_EQ(Opened[0].ValidReps, 25);
    }
    // A plain stop has no expected message here. For a failure some text is required, and only 'f'
    // also checks that the thread's own message is part of it.
    if (c.End == 'f' || c.End == 'n') EXPECT_FALSE(Last().empty());
    if (c.End == 'f') EXPECT_NE(Last().find("boom"), std::string::npos) << Last();
  }
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// The outgroup prompt with a scripted taxa-groups dialog that marks the given taxa (none: the dialog is
// cancelled).
class OutgroupPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallAnalysisInfoParts();
    for (int i = 0; i < 5; ++i) {
      Taxa.push_back(std::make_unique<TOtuInfo>());
      Taxa.back()->Name = "t" + std::to_string(i);
      // Bare pointers to the taxa. They stay valid while Taxa grows, because its elements are
      // owning pointers and the taxa themselves do not move.
      Used.push_back(Taxa.back().get());
    }
    // Each opening uses up the first entry of Picks. With no entry left the dialog counts as
    // cancelled, whereas an empty entry means it was confirmed with no taxon marked. So {} and
    // {{}} are different scripts.
    FPrevious = SetOutgroupDialog([this] {
      ++DialogOpened;
      if (Picks.empty()) return false;
      for (int i : Picks.front()) Taxa[static_cast<std::size_t>(i)]->IsOutgroup = true;
      // Removed only after the loop, which still reads the front entry; leaving it in would give
      // the next opening the same picks.
      Picks.erase(Picks.begin());
      return true;
    });
  }
  void TearDown() override {
    // The installed dialog captures this fixture, so the former one must be back before the
    // fixture is destroyed.
    SetOutgroupDialog(FPrevious);
    SetNumSingleThreadedMLAnalyses(0);
    SetMultithreadedCalcIsRunning(false);
  }
  std::unique_ptr<TAnalysisInfo> Info(TDistTreeDlgOption op) {
    auto info = std::make_unique<TAnalysisInfo>();
    info->InitialUsrOperation = op;
    // The info gets its own copy of the pointer list, but the pointers lead to the same taxa.
    // Marks set by the dialog are thus visible through the info.
    info->SetMyUsedOtuInfos(std::make_unique<std::vector<TOtuInfo*>>(Used));
    return info;
  }

  std::vector<std::unique_ptr<TOtuInfo>> Taxa;
  std::vector<TOtuInfo*> Used;
  std::vector<std::vector<int>> Picks;
  int DialogOpened = 0;

 private:
  TOutgroupDialog FPrevious;
};

// Checks result, number of dialogs, likelihood count and marked taxa for each way through the
// prompt.
TEST_F(OutgroupPrompt, AnswersAndTheCountOfEachWay) {
  struct TCase {
    const char* Name;
    TDistTreeDlgOption Operation;
    std::vector<int> Answers;  // question boxes, in order
    std::vector<std::vector<int>> Picks;
    int Result;
    int Dialogs;
    // Whether the analysis goes on and so keeps its place in the count. Answering no to the
    // optional question keeps it; giving up gives it back.
    bool CountKept;
    int Outgroup;
  };
  // In "none picked, then one" the first dialog marks nothing, so the question returns, and the
  // second dialog marks taxon 3: result 1, two dialogs, one outgroup taxon. Cancelling the first
  // question returns mrCancel, but cancelling it after an empty dialog returns 3.
  const std::vector<TCase> cases = {
      {"picked", dtdoMLClockTest, {mrOk}, {{0, 1}}, 1, 1, true, 2},
      {"question cancelled", dtdoMLClockTest, {mrCancel}, {}, mrCancel, 0, false, 0},
      {"dialog cancelled", dtdoMLComputeUserTreeBLens, {mrOk}, {}, 3, 1, false, 0},
      {"none picked, then one", dtdoEpML, {mrOk, mrOk}, {{}, {3}}, 1, 2, true, 1},
      {"none picked, gave up", dtdoEpML, {mrOk, mrCancel}, {{}}, 3, 1, false, 0},
      {"optional, no", dtdoMLInferAncSeq, {mrNo}, {}, mrNo, 0, true, 0},
      {"optional, yes", dtdoMLInferAncSeq, {mrYes}, {{4}}, 1, 1, true, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The taxa are shared by all rows and the dialog only sets marks, so those of the row before
    // must be cleared.
    for (auto& t : Taxa) t->IsOutgroup = false;
    Picks = c.Picks;
    DialogOpened = 0;
    RecordingUI().Clear();
    for (int a : c.Answers) RecordingUI().QueueAnswer(a);
    // Starts as if this analysis had been counted already, so that giving the place back shows as
    // 0 and keeping it as 1.
    SetNumSingleThreadedMLAnalyses(1);
    auto info = Info(c.Operation);
    TRuntimeProgress progress;
    EXPECT_EQ(PromptForOutgroup(*info, &progress), c.Result);
    EXPECT_EQ(DialogOpened, c.Dialogs);
    EXPECT_EQ(NumSingleThreadedMLAnalyses(), c.CountKept ? 1 : 0);
    int in = 0, out = 0;
    // Counts through the info and not through Taxa, which shows that the marks reached the
    // analysis.
    info->CountOutgroupTaxa(in, out);
    EXPECT_EQ(out, c.Outgroup);
  }
}

// A distance tree is not among the operations with an outgroup question, so the prompt must throw
// instead of returning some answer.
TEST_F(OutgroupPrompt, OtherOperationsAreRefused) {
  auto info = Info(dtdoNJTree);
  EXPECT_THROW(PromptForOutgroup(*info, nullptr), EKestError);
}

}  // namespace
}  // namespace kest
