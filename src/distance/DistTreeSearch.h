#pragma once
// The distance matrix of a distance-tree analysis on sequence data, computed by a child thread, and the
// hand-over of the analysis to the tree or bootstrap thread that the tree builders start.
#include <functional>
#include <memory>
#include <string>

#include "analysis/AnalysisInfo.h"
#include "analysis/CommandThreads.h"
#include "distance/DistSequences.h"

namespace kest {

class TRuntimeProgress;
class TSeqDistBase;

// Computes the full symmetric matrix of the analysis's sequences into D (square, NoOfSeqs rows) with a
// computer of its own that goes with the thread.
class TDistMatrixThread : public TKESTThread {
 public:
  TDistMatrixThread(const TAnalysisInfo& info, TSquareDistMatrix& d, TRuntimeProgress* progress);
  ~TDistMatrixThread() override;

  bool LongComputation = false;
  int ErrorCode = -1;
  // The user stopped the computation (a failure, but no error).
  bool WasCancelled = false;

 protected:
  void Execute() override;

 private:
  const TAnalysisInfo& FInfo;
  TSquareDistMatrix& FD;
  TRuntimeProgress* FProgress;
  TDistSeqList FSeqs;
};

// Which tree thread takes the analysis after its matrix.
enum TDistTreeStart {
  dtsDistMatrixTree,        // flag: the info's tree list is the result list
  dtsRizIvozLS,             // flag as above
  dtsDistBootstrap,         // flag: the matrix took long
  dtsUserTreeDistBootstrap  // interior-branch test; no flag
};
// Starts the tree thread, which then owns the analysis and its progress window; false when none started.
using TDistTreeStarter = std::function<bool(TDistTreeStart kind, std::unique_ptr<TAnalysisInfo> info,
                                            std::unique_ptr<TRuntimeProgress> progress, bool flag)>;
// Installed by the tree builders; returns the starter installed before.
TDistTreeStarter SetDistTreeStarter(TDistTreeStarter starter);

class TDistTreeSearchRun : public TDistTreeSearchThread {
 public:
  // The info holds the prepared sequences, the packs and the counts.
  TDistTreeSearchRun(std::unique_ptr<TAnalysisInfo> info, TDistTreeDlgOption operation,
                     std::unique_ptr<TRuntimeProgress> progress);
  ~TDistTreeSearchRun() override;

  TDistTreeDlgOption Operation;

 protected:
  void Execute() override;

 private:
  // Gives the analysis and its progress window to the tree thread, on the GUI thread.
  void HandOver(TDistTreeStart kind, bool flag);
  void DropProgress();

  std::unique_ptr<TAnalysisInfo> FInfo;
  std::unique_ptr<TRuntimeProgress> FProgress;
  TSquareDistMatrix FD;
};

}  // namespace kest
