#pragma once
// Worker threads of the tree searches: the base with progress, status rows, the remaining-time estimate
// and the cancelled flag, and the distance-tree threads that drive one tree computer each.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/DistanceMatrix.h"
#include "core/KESTThread.h"
#include "treebuild/TreeComputer.h"

namespace kest {

class TRuntimeProgress;
class TTreeData;
class TTreeList;
class TMETreeComputer;

class TTreeSearchThread : public TKESTThread {
 public:
  TTreeSearchThread();

  // Not owned; null runs the thread without a display.
  TRuntimeProgress* ProgressDlg = nullptr;
  std::string TimeRemaining;
  bool ShowProgress = true;
  std::string Status = "Searching Tree";
  int32_t TreesExamined = 0;
  int32_t ProgressPercent = 0;
  std::string RunStatusToRemove;
  std::string RunStatusName;
  std::string RunStatusValue;
  // 1 until the search ends without a stop request.
  int32_t ReturnValue = 1;

  virtual void SetProgressDlg(TRuntimeProgress* dlg) { ProgressDlg = dlg; }
  // Status rows and percent go to the progress object without waiting for the GUI thread (it throttles
  // and forwards them), so a worker may report right after leaving a shared lock.
  virtual void UpdateRunStatusInfo(const std::string& name, const std::string& value);
  virtual void DoUpdateRunStatusInfo();
  virtual void DoOnProgress();
  virtual void Search() = 0;
  // Search, then the run marked stopped when it was stopped meanwhile, else as a success (ReturnValue 0).
  void SearchToEnd();
  virtual void OnProgress(int32_t percent);
  void RemoveRunStatusInfo(const std::string& name);
  void EstimateTimeRemaining(int32_t percent);
  void HideProgress();

  bool IsCancelled() const { return FIsCancelled.load(); }
  void SetIsCancelled(bool value) { FIsCancelled = value; }
  void RequestStop() override;

  // Hooks that nothing calls any more; each raises its message.
  virtual void clearDistCalcPerc();
  virtual void DistCalcFinishedProc();
  virtual void clearTreeSearchPerc();
  virtual void TreeSearchFinishedProc();

  // "%.2d:%.2d:%.2d" of the time left after elapsed whole seconds at percent; empty while percent is 0 or
  // no more than 5 seconds passed.
  static std::string TimeRemainingText(int32_t percent, int64_t elapsedSeconds);

 protected:
  void Execute() override;
  // Whole seconds since the start time.
  virtual int64_t ElapsedSeconds() const;

 private:
  std::atomic<bool> FIsCancelled{false};
};

// A distance-tree thread: the result tree, the distance matrix and the computer that fills the tree.
class TCustomTreeSearchThread : public TTreeSearchThread {
 public:
  // The tree (switched to branch lengths when it has none) and matrix stay the caller's.
  TCustomTreeSearchThread(TTreeData* tree, PDistanceMatrix distMat);

  TTreeData* Tree;
  // The minimum-evolution family's list; Tree is its first tree.
  TTreeList* TreeList = nullptr;
  PDistanceMatrix DistMat;
  TTreeComputerProgress ComputerProgress;
  std::unique_ptr<TTreeComputer> TreeComputer;

  void Search() override;
  // The computers' progress callback: stores the status, reports the percent, answers the stop request.
  bool CheckCancel(const std::string& status, int32_t unused, int64_t progress);
  int64_t GetMaxProgress() const;
  // Only the minimum-evolution computer has these; others ignore them.
  void SetSearchLevel(int32_t count);
  void SetMakeInitialNJTree(bool value);

 protected:
  // Installs the computer with its progress bound to this thread.
  void SetComputer(std::unique_ptr<TTreeComputer> computer);
  TMETreeComputer* MEComputer() const;
};

class TUPGMATreeSearchThread : public TCustomTreeSearchThread {
 public:
  TUPGMATreeSearchThread(TTreeData* tree, PDistanceMatrix distMat);
  std::string GetThreadName() const override { return "UPGMA Tree Search"; }
};

class TNJTreeSearchThread : public TCustomTreeSearchThread {
 public:
  TNJTreeSearchThread(TTreeData* tree, PDistanceMatrix distMat);
  std::string GetThreadName() const override { return "NJ Tree Search"; }
};

class TMETreeSearchThread : public TCustomTreeSearchThread {
 public:
  TMETreeSearchThread(TTreeList* treeList, PDistanceMatrix distMat);
  std::string GetThreadName() const override { return "ME Tree Search"; }
  void Search() override;
  void ComputeOLSBranchLengths();
};

class TOLSBLenThread : public TMETreeSearchThread {
 public:
  TOLSBLenThread(TTreeList* treeList, PDistanceMatrix distMat);
  std::string GetThreadName() const override { return "OLS tree analysis"; }
  void Search() override;
};

class TOLSSearchLastOTUPositionThread : public TMETreeSearchThread {
 public:
  TOLSSearchLastOTUPositionThread(TTreeList* treeList, PDistanceMatrix distMat);
  std::string GetThreadName() const override { return "ME Tree Search"; }
  void Search() override;
};

}  // namespace kest
