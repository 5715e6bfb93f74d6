/*
 * Runs a tree search on a worker thread and turns its progress into percentages, a remaining-time
 * text and a stop answer. Execute calls SearchToEnd, which calls the subclass's Search; for
 * distance trees that runs the installed computer, whose callback leads back to CheckCancel.
 * Minimum-evolution threads work on a tree list and point Tree at its first entry again after each
 * computation. A stop is cooperative: the computer learns of it from the callback's return value.
 */
#include "treebuild/TreeSearchThread.h"

#include <cmath>

#include "analysis/SiteCoverage.h"
#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/METreeComputer.h"

namespace kest {

TTreeSearchThread::TTreeSearchThread() {
  MarkStartTime();
}

void TTreeSearchThread::UpdateRunStatusInfo(const std::string& name, const std::string& value) {
  RunStatusName = name;
  RunStatusValue = value;
  DoUpdateRunStatusInfo();
}

void TTreeSearchThread::DoUpdateRunStatusInfo() {
  if (!ProgressDlg) return;
  ProgressDlg->UpdateRunStatusInfo(RunStatusName, RunStatusValue);
  ProgressDlg->Refresh();
}

// The row is removed through Synchronize, unlike row updates, which call the progress object
// directly. RunStatusToRemove holds the name only during the call and then gets its former value
// back.
void TTreeSearchThread::RemoveRunStatusInfo(const std::string& name) {
  const std::string previous = RunStatusToRemove;
  RunStatusToRemove = name;
  if (ProgressDlg) {
    TRuntimeProgress* dlg = ProgressDlg;
    Synchronize([dlg, name] { dlg->RemoveRunStatusInfo(name); });
  }
  RunStatusToRemove = previous;
}

void TTreeSearchThread::OnProgress(int32_t percent) {
  ProgressPercent = percent;
  if (!ProgressDlg || !ShowProgress) return;
  // A standard exception from the display is dropped here, so it cannot end the search.
  try {
    DoOnProgress();
  } catch (const std::exception&) {
  }
}

void TTreeSearchThread::DoOnProgress() {
  EstimateTimeRemaining(ProgressPercent);
  if (ProgressDlg) ProgressDlg->UpdatePercentProgress(ProgressPercent);
}

int64_t TTreeSearchThread::ElapsedSeconds() const {
  // Times are counted in days, hence the 86400 seconds per day.
  return static_cast<int64_t>(std::trunc((Now() - StartTime()) * 86400.0));
}

std::string TTreeSearchThread::TimeRemainingText(int32_t percent, int64_t elapsedSeconds) {
  if (percent <= 0 || elapsedSeconds <= 5) return "";
  // At 25 percent after 50 seconds this is 50 / 25 * 75 = 150; the added second makes 151, shown
  // as 00:02:31.
  const auto remaining =
      static_cast<int64_t>(std::trunc(static_cast<double>(elapsedSeconds) / percent * (100 - percent)));
  const int64_t s = remaining + 1;
  const int64_t hours = s / 3600;
  const int64_t minutes = s / 60 - hours * 60;
  const int64_t seconds = s % 60;
  return Format("%.2d:%.2d:%.2d", hours, minutes, seconds);
}

void TTreeSearchThread::EstimateTimeRemaining(int32_t percent) {
  const std::string text = TimeRemainingText(percent, ElapsedSeconds());
  // An empty text means no estimate yet, so the last one stays in place.
  if (!text.empty()) TimeRemaining = text;
}

void TTreeSearchThread::HideProgress() {
  if (!ProgressDlg) return;
  TRuntimeProgress* dlg = ProgressDlg;
  try {
    Synchronize([dlg] {
      if (dlg->Visible()) dlg->Hide();
    });
  } catch (const std::exception&) {
  }
}

void TTreeSearchThread::RequestStop() {
  SetIsCancelled(true);
  TKESTThread::RequestStop();
}

void TTreeSearchThread::clearDistCalcPerc() {
  throw EKestError("clearDistCalcPerc is deprecated");
}

void TTreeSearchThread::DistCalcFinishedProc() {
  throw EKestError("DistCalcFinishedProc is deprecated");
}

void TTreeSearchThread::clearTreeSearchPerc() {
  throw EKestError("clearTreeSearchPerc is deprecated");
}

void TTreeSearchThread::TreeSearchFinishedProc() {
  throw EKestError("TreeSearchFinishedProc is deprecated");
}

void TTreeSearchThread::SearchToEnd() {
  Search();
  // A stopped search returns normally, so the stop request has to be looked up here; ReturnValue
  // then keeps its 1.
  if (Terminated())
    SetIsCancelled(true);
  else
    ReturnValue = 0;
}

void TTreeSearchThread::Execute() {
  // Set before anything can fail: an early return or an exception leaves the thread marked as
  // unsuccessful.
  ReturnValue = 1;
  try {
    // A stop that arrives before the thread starts skips the search but still records an end time.
    if (Terminated()) {
      MarkEndTime();
      SetIsCancelled(true);
      return;
    }
    SearchToEnd();
    TimeRemaining = "estimating time";
    MarkEndTime();
    AddRunStatistics();
  } catch (const std::exception& e) {
    RecordFailure(e);
    HideProgress();
  }
}

TCustomTreeSearchThread::TCustomTreeSearchThread(TTreeData* tree, PDistanceMatrix distMat)
    : Tree(tree), DistMat(distMat) {
  if (Tree && !Tree->isBLen()) Tree->SetIsBLen(true);
  // The callback captures this thread, so it must not outlive it; the computer that uses it is
  // owned by the thread. It is set in the base constructor because derived constructors call
  // SetComputer, which copies it.
  ComputerProgress = [this](const std::string& status, int32_t unused, int64_t progress) {
    return CheckCancel(status, unused, progress);
  };
}

void TCustomTreeSearchThread::SetComputer(std::unique_ptr<TTreeComputer> computer) {
  TreeComputer = std::move(computer);
  TreeComputer->ProgressCallback = ComputerProgress;
}

TMETreeComputer* TCustomTreeSearchThread::MEComputer() const {
  return dynamic_cast<TMETreeComputer*>(TreeComputer.get());
}

void TCustomTreeSearchThread::Search() {
  TreeComputer->Compute();
  if (AnalysisInfo()) ComputeSiteCoverage(AnalysisInfo());
}

bool TCustomTreeSearchThread::CheckCancel(const std::string& status, int32_t /*unused*/, int64_t progress) {
  Status = status;
  // With five taxa the maximum is 20, so a progress of 5 reports 25 percent. A maximum of 0
  // reports 0 rather than dividing by it.
  const int64_t maxProgress = GetMaxProgress();
  const auto percent =
      maxProgress > 0 ? static_cast<int32_t>(std::trunc(static_cast<double>(progress) / maxProgress * 100))
                      : 0;
  OnProgress(percent);
  return PausePoint();
}

int64_t TCustomTreeSearchThread::GetMaxProgress() const {
  return TreeComputer ? TreeComputer->MaxProgress() : 0;
}

void TCustomTreeSearchThread::SetSearchLevel(int32_t count) {
  if (auto* me = MEComputer()) me->MaxNoOfTrees = count;
}

void TCustomTreeSearchThread::SetMakeInitialNJTree(bool value) {
  if (auto* me = MEComputer()) me->MakeInitialNJTree = value;
}

TUPGMATreeSearchThread::TUPGMATreeSearchThread(TTreeData* tree, PDistanceMatrix distMat)
    : TCustomTreeSearchThread(tree, distMat) {
  Status = "Searching UPGMA Tree";
  SetComputer(std::make_unique<TUPGMATreeComputer>(Tree, DistMat));
}

TNJTreeSearchThread::TNJTreeSearchThread(TTreeData* tree, PDistanceMatrix distMat)
    : TCustomTreeSearchThread(tree, distMat) {
  Status = "Searching NJ Tree";
  SetComputer(std::make_unique<TNJTreeComputer>(Tree, DistMat));
}

TMETreeSearchThread::TMETreeSearchThread(TTreeList* treeList, PDistanceMatrix distMat)
    : TCustomTreeSearchThread(treeList && treeList->Count() > 0 ? treeList->GetItems(0) : nullptr, distMat) {
  TreeList = treeList;
  Status = "Searching ME Tree";
  SetComputer(std::make_unique<TMETreeComputer>(TreeList, DistMat));
}

void TMETreeSearchThread::Search() {
  TCustomTreeSearchThread::Search();
  // The search may leave a different tree at the head of the list, so the pointer taken in the
  // constructor is not relied on.
  Tree = TreeList->Count() > 0 ? TreeList->GetItems(0) : nullptr;
}

void TMETreeSearchThread::ComputeOLSBranchLengths() {
  MEComputer()->ComputeOLSBranchLengths();
  Tree = TreeList->Count() > 0 ? TreeList->GetItems(0) : nullptr;
}

TOLSBLenThread::TOLSBLenThread(TTreeList* treeList, PDistanceMatrix distMat)
    : TMETreeSearchThread(treeList, distMat) {
  SetMakeInitialNJTree(false);
}

// Replaces the tree search with a branch-length computation on the list, then adds site coverage
// as the base search does.
void TOLSBLenThread::Search() {
  ComputeOLSBranchLengths();
  if (AnalysisInfo()) ComputeSiteCoverage(AnalysisInfo());
}

TOLSSearchLastOTUPositionThread::TOLSSearchLastOTUPositionThread(TTreeList* treeList, PDistanceMatrix distMat)
    : TMETreeSearchThread(treeList, distMat) {
  SetMakeInitialNJTree(false);
}

void TOLSSearchLastOTUPositionThread::Search() {
  // Goes straight to the computer, so neither the full search nor the site coverage step runs
  // here.
  MEComputer()->SearchLastOTUPosition();
  Tree = TreeList->Count() > 0 ? TreeList->GetItems(0) : nullptr;
}

}  // namespace kest
