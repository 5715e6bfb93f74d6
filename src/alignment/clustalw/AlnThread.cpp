/*
 * Runs one Clustal alignment on a worker thread. Execute sets the result flags around Align, which
 * drives a TClustalRun through pairwise alignment, guide tree and progressive alignment on a copy
 * of the rows; the caller's list is overwritten once all of that has succeeded. Progress ticks
 * move atomic counters, while dialogs and the tree request go through Synchronize.
 */
#include "alignment/clustalw/AlnThread.h"

#include "core/UIServices.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

const char kInternalError[] = "Internal error occurred in Clustal. Alignment aborted.";
const char kTooDivergent[] = "Some sequences are too divergent to be aligned.";

}  // namespace

TClustalWThread::TClustalWThread() {
  SetSkipRunStatistics(true);
}

TClustalWThread::~TClustalWThread() = default;

void TClustalWThread::SetDNAMatrix(TDNAMatrix m) {
  Settings.DNAMatrix = m == clustalw ? "clustalw" : "iub";
}

void TClustalWThread::SetProteinMatrix(TProteinMatrix m) {
  static const char* names[] = {"blosum", "pam", "gonnet", "id"};
  // The enum value is the index, so the names must stay in the order of TProteinMatrix.
  Settings.ProteinMatrix = names[m];
}

void TClustalWThread::SetSequences(std::vector<std::string>* rows) {
  FList = rows;
  FInput = rows ? *rows : std::vector<std::string>{};
}

void TClustalWThread::SetGuideTree(const TTreeData& tree) {
  if (FRun) FRun->SetGuideTree(tree);
}

void TClustalWThread::PairwiseProgressTick() {
  int32_t p = FPairwisePos.load();
  // A failed exchange reloads p and tests the limit again, so ticks from several workers are not
  // lost below it and cannot pass it.
  while (p < FPairwiseMax && !FPairwisePos.compare_exchange_weak(p, p + 1)) {
  }
}

void TClustalWThread::MultipleProgressTick() {
  int32_t p = FMultiplePos.load();
  while (p < FMultipleMax && !FMultiplePos.compare_exchange_weak(p, p + 1)) {
  }
}

void TClustalWThread::InitProgress() {
  FRun->PlanProgress(FPairwiseMax, FMultipleMax);
  FPairwisePos = 0;
  FMultiplePos = 0;
  if (!FProgress) return;
  FRun->PairwiseTick = [this] { PairwiseProgressTick(); };
  FRun->MultipleTick = [this] { MultipleProgressTick(); };
  Synchronize([this] { FProgress->BarsInitialised(FPairwiseMax, FMultipleMax); });
}

void TClustalWThread::Execute() {
  FReturnValue = 1;
  if (Terminated()) {
    FFailed = true;
    SetSuccess(false);
    return;
  }
  try {
    if (Align())
      FReturnValue = 0;
    else
      FFailed = true;
  } catch (const std::exception& e) {
    FFailed = true;
    AddMessage(e.what());
  }
  // A stop that comes in after Align has finished still counts as a failure.
  if (Terminated()) FFailed = true;
  SetSuccess(!FFailed);
}

bool TClustalWThread::Align() {
  FRun = std::make_unique<TClustalRun>(Settings);
  if (!FList || !FRun->SetSequences(FInput)) return false;
  FRun->Terminated = [this] { return Terminated(); };
  FRun->PairwiseWorkers = PairwiseWorkers;
  FRun->AskDivergent = [this] {
    bool ignore = false;
    Synchronize([&] {
      // A stop that arrives while the question waits answers it with Abort.
      if (Terminated()) return;
      ignore = UI().MessageDlg("", kTooDivergent, mtError, {mbAbort, mbIgnore}, mbAbort) == mrIgnore;
    });
    return ignore;
  };
  InitProgress();
  // Asked after the run has its sequences and before HasGuideTree is read, so a tree supplied
  // through SetGuideTree takes the place of the pairwise stage.
  if (OnGuideTreeRequest)
    Synchronize([this] {
      if (!Terminated()) OnGuideTreeRequest(*this);
    });
  if (Terminated()) return false;
  const auto internalError = [this] {
    AddMessage(kInternalError);
    Synchronize([] { UI().ShowMessage(kInternalError); });
  };
  if (!FRun->HasGuideTree()) {
    const int32_t r = FRun->PairwiseAlign();
    // A negative result is an internal error and is reported to the user; zero ends the alignment
    // without a message.
    if (r < 0) {
      internalError();
      return false;
    }
    if (r == 0) return false;
    FPairwisePos = FPairwiseMax;
    FRun->BuildGuideTree();
  }
  const int32_t r = FRun->ProgressiveAlign();
  if (r < 0) {
    internalError();
    return false;
  }
  if (r < 1 || Terminated()) return false;
  *FList = FRun->ResultRows();
  return true;
}

}  // namespace kest
