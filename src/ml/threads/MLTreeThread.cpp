/*
 * Runs a maximum-likelihood analysis on its own thread and keeps the analyzer, the progress window
 * and the cancel request in step. Execute drives the run, turns exceptions into messages and then
 * takes the analyzer off the window. While the engine works, its progress goes through
 * BridgeProgress and its cancel checks through SearchCheckCancel, and both answer with the
 * Terminated flag. The analyze thread has to initialize first: it builds model, tree and analyzer
 * from the analysis info, hooks the callbacks and hands the analyzer over. Search then fits the
 * tree and stores the result in the analysis's tree list.
 */
#include "ml/threads/MLTreeThread.h"

#include <algorithm>
#include <new>

#include "analysis/AnalysisInfo.h"
#include "analysis/SiteCoverage.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

// The first match wins, so a derived type has to be tested before its base. A plain
// std::runtime_error matches none of the three and gives "Exception".
std::string MLThreadExceptionName(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return "EAbort";
  if (dynamic_cast<const EKestError*>(&e)) return "EKestError";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
  return "Exception";
}

std::unique_ptr<TStringList> AnalysisSeqs(const TAnalysisInfo& Info) {
  auto seqs = std::make_unique<TStringList>();
  if (Info.MySeqStrings) seqs->Assign(*Info.MySeqStrings);
  return seqs;
}

std::unique_ptr<TTreeData> ImportUserTree(TAnalysisInfo& Info) {
  if (!Info.MyTreePack || !Info.MyTreePack->DoesContain(ttUserTree)) return nullptr;
  if (!Info.MyOriTreeList) Info.SetMyOriTreeList(std::make_unique<TTreeList>());
  TTreeList& trees = *Info.MyOriTreeList;
  if (!ImportNewickAsking(trees, Info.MyUserNewickTree, &Info.MyOtuNames) || trees.Count() == 0)
    throw EKestError("failed to load the newick string: " + Info.MyUserNewickTree);
  // The caller gets an object of its own to pass to an analyzer, while the list keeps its tree.
  auto initial = std::make_unique<TTreeData>(Info.NoOfSeqs, false, false, false);
  initial->Assign(trees[0]);
  return initial;
}

// Fast SPR is tested first and wins when both options are set; a null pack gives 1.
int32_t SearchLevelOf(const TTreePack* Pack) {
  if (Pack && Pack->DoesContain(ttSPRFast)) return 3;
  if (Pack && Pack->DoesContain(ttSPRExtensive)) return 5;
  return 1;
}

TMLTreeThread::TMLTreeThread(TMLTreeAnalyzer* AAnalyzer) : Analyzer(AAnalyzer) {
  Status = "Preparing ML Analysis...";
  SearchStartTime = Now();
}

TMLTreeThread::~TMLTreeThread() = default;

TAnalysisInfo* TMLTreeThread::ProgressAnalysisInfo() const {
  return ProgressDlg ? dynamic_cast<TAnalysisInfo*>(ProgressDlg->AnalysisInfo()) : nullptr;
}

void TMLTreeThread::Execute() {
  MarkStartTime();
  // The result stands at failure until a search has run through. The analyze thread sets 0 as the
  // last step of its fit, so an early return or an exception needs no code of its own.
  ReturnValue = 1;
  try {
    if (Terminated()) {
      SetIsCancelled(true);
      return;
    }
    SearchToEnd();
    MarkEndTime();
    AddRunStatistics();
    if (MLAnalysisInfo && ComputeDataCoverage) ComputeSiteCoverage(MLAnalysisInfo);
  } catch (const EAbort&) {
    SetIsCancelled(true);
    AddMessage("calculation aborted by user");
  } catch (const std::exception& e) {
    SetSuccess(false);
    AddMessage(MLThreadExceptionName(e));
    AddMessage(e.what());
  }
  // Placed after the handlers, so a normal end, an abort and a reported failure all come through
  // here.
  DetachAnalyzerFromProgress();
}

void TMLTreeThread::DetachAnalyzerFromProgress() {
  if (!Analyzer) return;
  // The analyzer may report to another window than the thread does, so both are tried. After
  // Initialize they are the same window, which is then visited twice.
  for (TRuntimeProgress* p : {Analyzer->RuntimeProgress, ProgressDlg}) {
    if (!p) continue;
    if (Analyzer->GetModel()) p->UnregisterCancellable(Analyzer->GetModel());
    p->UnregisterCancellable(Analyzer);
  }
  Analyzer->RuntimeProgress = nullptr;
}

void TMLTreeThread::ShowLogLikelihood() {
  if (!ProgressDlg || !Analyzer || !Analyzer->MLTree) return;
  const Extended lnL = Analyzer->MLTree->LogLikelihood;
  // Zero and rounding noise around it are not shown: -1e-13 is skipped, while -2345.678 appears
  // with two decimals.
  if (lnL < -1e-12) ProgressDlg->UpdateRunStatusInfo("Log Likelihood", Format("%.2n", lnL));
}

bool TMLTreeThread::SearchCheckCancel(int32_t Progress, const std::string& AStatus) {
  const bool result = Terminated();
  // Once the thread is terminated the external callback is not asked again. Its arguments wait in
  // the Pending fields, from which the synchronized call reads them.
  if (!result && ExternalCheckCancel) {
    PendingProgress = Progress;
    PendingStatus = AStatus;
    Synchronize([this] {
      ShowLogLikelihood();
      SetIsCancelled(ExternalCheckCancel(PendingProgress, PendingStatus));
      if (IsCancelled()) Terminate();
    });
  }
  return result;
}

void TMLTreeThread::DoOnProgress() {
  if (!ProgressDlg) return;
  if (!Status.empty()) ProgressDlg->UpdateRunStatusInfo("Status", Status);
  ProgressDlg->SetPercentDone(ProgressPercent);
  ShowLogLikelihood();
  ProgressDlg->Refresh();
}

TMLTreeAnalyzeThread::TMLTreeAnalyzeThread(TMLTreeAnalyzer* AAnalyzer) : TMLTreeThread(AAnalyzer) {
  ComputeDataCoverage = true;
}

// Unhooking is done in this destructor because SavedOnProgress belongs to this class and is gone
// by the time the base destructor runs.
TMLTreeAnalyzeThread::~TMLTreeAnalyzeThread() {
  // The analyzer outlives the thread.
  UnhookAnalyzer(SavedOnProgress);
}

void TMLTreeThread::HookAnalyzer(TMLCheckCancelEvent& saved) {
  // Saved before it is overwritten, or UnhookAnalyzer would have nothing to restore. A second call
  // with the same variable would save this thread's own bridge instead.
  saved = Analyzer->OnProgress;
  Analyzer->OnProgress = [this](int32_t Progress, const std::string& S) {
    return BridgeProgress(Progress, S);
  };
  Analyzer->CheckCancelEvent = [this](int32_t Progress, const std::string& S) {
    return SearchCheckCancel(Progress, S);
  };
}

void TMLTreeThread::UnhookAnalyzer(const TMLCheckCancelEvent& saved) {
  if (!Analyzer) return;
  Analyzer->OnProgress = saved;
  Analyzer->CheckCancelEvent = nullptr;
  // The tree carries a progress call of its own and lives on with the analyzer, so that call has
  // to go too.
  if (Analyzer->MLTree) Analyzer->MLTree->OnProgress = nullptr;
}

bool TMLTreeThread::BridgeProgress(int32_t Progress, const std::string& AStatus) {
  ProgressPercent = Progress;
  Status = AStatus;
  // A std::exception raised while the window is updated stops here and does not unwind through the
  // running fit; the engine learns of a stop from the return value alone.
  try {
    if (ProgressDlg) OnProgress(Progress);
  } catch (const std::exception&) {
  }
  return Terminated();
}

bool TMLTreeAnalyzeThread::Initialize() {
  ProgressPercent = 1;
  OnProgress(1);
  // The info of the window takes precedence over one set by a launcher. Having neither is the one
  // case that returns false; an unreadable user tree raises instead.
  if (TAnalysisInfo* info = ProgressAnalysisInfo()) MLAnalysisInfo = info;
  if (!MLAnalysisInfo) return false;
  TAnalysisInfo& info = *MLAnalysisInfo;
  auto model = CreateSubstitutionModel(
      info, [this](int32_t Progress, const std::string& S) { SearchCheckCancel(Progress, S); });
  // The site counts have to be set while the model is still held here, since it is moved into the
  // analyzer below.
  if (BootTable) {
    model->SetBootTable(BootTable);
    model->TotalNoOfSites = TotalNoOfSites;
  }
  SearchCheckCancel(0, "Initializing tree");
  info.SetMyOriTreeList(std::make_unique<TTreeList>());
  TTreeList& trees = *info.MyOriTreeList;
  auto seqs = AnalysisSeqs(info);
  const TDistTreeDlgOption operation = info.InitialUsrOperation;
  std::unique_ptr<TMLTreeAnalyzer> analyzer;
  if (info.MyTreePack && info.MyTreePack->DoesContain(ttUserTree)) {
    if (!ImportNewickAsking(trees, info.MyUserNewickTree, &info.MyOtuNames) || trees.Count() == 0)
      throw EKestError("failed to load the newick string: " + info.MyUserNewickTree);
    // A line such as Human=outgroup marks Human, in any letter case of the value. The marks and
    // the rooted flag go onto the list before its first tree is copied for the analyzer.
    if (OutgroupList &&
        (operation == dtdoEpML || info.MyTreePack->DoesContain(ttClock) || operation == dtdoMLInferAncSeq))
      for (int i = 0; i < OutgroupList->Count(); ++i)
        if (CompareText(OutgroupList->ValueFromIndex(i), "outgroup") == 0)
          trees.MarkOutgroupOtu(OutgroupList->Names(i));
    if (info.IsVorelAnalysis) trees.SetIsRooted(true);
    auto initial = std::make_unique<TTreeData>(info.NoOfSeqs, false, false, false);
    initial->Assign(trees[0]);
    analyzer = std::make_unique<TMLTreeAnalyzer>(std::move(seqs), std::move(initial), std::move(model));
  } else {
    analyzer = std::make_unique<TMLTreeAnalyzer>(std::move(seqs), nullptr, std::move(model));
  }
  // Ownership passes to the analysis further down; moving the unique_ptr leaves the object in
  // place, so this borrowed pointer stays valid.
  Analyzer = analyzer.get();
  // The first matching case settles the rooting. Ancestral inference needs a defined outgroup, and
  // dtdoEpML roots the tree unless the user's tree times are kept; with no match, neither flag is
  // touched here.
  if (operation == dtdoMLInferAncSeqVorel) {
    Analyzer->KeepRoot = true;
    trees.SetIsRooted(true);
  } else if (operation == dtdoMLInferAncSeq && info.OutgroupDefined()) {
    Analyzer->SetIsRooted(true);
    trees.SetIsRooted(true);
  } else if (operation == dtdoEpML && !info.KeepUserTreeTimes) {
    Analyzer->SetIsRooted(true);
    trees.SetIsRooted(true);
  }
  HookAnalyzer(SavedOnProgress);
  if (ProgressDlg) {
    Analyzer->RuntimeProgress = ProgressDlg;
    ProgressDlg->RegisterCancellable(Analyzer);
  }
  Analyzer->SetNoOfThreads(info.NumberOfThreads);
  Analyzer->OtuNames = &info.MyOtuNames;
  // The length of the first sequence serves as the site total for now; Search sets it again when
  // TotalNoOfSites is positive.
  if (BootTable && Analyzer->NoOfSeqs() > 0)
    Analyzer->SetTotalNoOfSites(true, static_cast<int64_t>(Analyzer->GetSeqs()[0].size()));
  if (info.MLSearchFilter > -1) Analyzer->MLSearchFilter = info.MLSearchFilter;
  if (operation == dtdoMLComputeUserTreeBLens) {
    Analyzer->SetOptimizeAll(false);
    if (info.MyTreePack && info.MyTreePack->DoesContain(ttClock)) {
      Analyzer->OptimizeClockTree = true;
      info.ClockType = ctGlobal;
      info.IsClockTree = true;
      info.ClockLevel = clNoStdErr;
    }
  }
  info.MyMLAnalyzer = MakeOwnedPart(std::move(analyzer));
  // The fits count from zero each: the gauge keeps the highest percent shown so far.
  Analyzer->OnProgress = [this](int32_t Progress, const std::string& S) {
    // With 40 stored, a report of 5 stays at 40 and one of 55 moves on to 55. A negative report
    // passes through unchanged.
    return BridgeProgress(Progress < 0 ? Progress : std::max(Progress, ProgressPercent), S);
  };
  ProgressPercent = 2;
  return true;
}

void TMLTreeAnalyzeThread::Search() {
  SearchStartTime = Now();
  if (!Initialize()) throw EKestError("Failed to initialize TMLTreeAnalyzeThread");
  try {
    TAnalysisInfo& info = *MLAnalysisInfo;
    OnProgress(ProgressPercent);
    Status = Analyzer->UseSiteCount ? "skip-status-update" : "Optimizing tree";
    Analyzer->StatusText = Status;
    if (TotalNoOfSites > 0) {
      Analyzer->SetTotalNoOfSites(true, TotalNoOfSites);
      Analyzer->TotalNoOfSites = TotalNoOfSites;
    }
    TTreeList& trees = *info.MyOriTreeList;
    std::vector<std::string> labels;
    // The labels are copied because the tree that holds them is deleted before the fitted one
    // takes its place.
    if (trees.Count() > 0)
      if (const auto* l = trees.GetInternalNodeLbls(0)) labels = *l;
    Analyzer->SetOptimizeAll(false);
    if (DoOptimizeBLens && DoOptimizeParams)
      Analyzer->Optimize();
    else if (DoOptimizeBLens)
      Analyzer->OptimizeBLens();
    else if (DoOptimizeParams)
      Analyzer->OptimizeParams();
    const bool clock = info.ClockType == ctGlobal;
    // Without a global clock, dtdoEpML leaves the tree list as it was.
    if ((clock || info.InitialUsrOperation != dtdoEpML) && Analyzer->MLTree) {
      auto tree = std::make_unique<TTreeData>(Analyzer->NoOfSeqs(), true, false, false);
      Analyzer->MLTree->GetTreeData(*tree);
      if (clock) {
        Analyzer->OptimizeClockTree = true;
        Analyzer->RizIvozReserved = 0;
        Analyzer->ComputeRizIvozs(*tree, info.MyOtuNames, info.RizIvozRateRatio());
        // Under a clock just the first tree goes; others stay, and the fitted tree is added behind
        // them. Without a clock the list is emptied first.
        if (trees.Count() > 0) trees.DeleteTree(0);
      } else {
        trees.DeleteAll();
      }
      // Labels are matched by position, so they are put back only when both trees have the same
      // number of them.
      if (labels.size() == tree->GetInternalNodeLbls().size()) tree->GetInternalNodeLbls() = labels;
      trees.Add(std::move(tree));
    }
    ReturnValue = 0;
  } catch (const EAbort&) {
    // An abort during the fit ends here and does not travel on to Execute; ReturnValue is then not
    // set to 0.
    SetIsCancelled(true);
    AddMessage("user tree analysis cancelled");
  }
}

}  // namespace kest
