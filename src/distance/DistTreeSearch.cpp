/*
 * Computes a distance matrix in a child thread and hands it, with the analysis info and the
 * progress window, to a tree builder installed from outside. The search run waits for the child,
 * stores the matrix in the info and picks the kind of start from the operation and the tree pack.
 * Bootstrap and interior-branch tests also get a distance computer of their own for the
 * replicates. After the handover the run owns neither info nor window, so nothing may touch them.
 */
#include "distance/DistTreeSearch.h"

#include <chrono>

#include "analysis/DistPack.h"
#include "analysis/TreePack.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "distance/DistCommand.h"
#include "distance/SeqDistBase.h"
#include "tree/PartitionList.h"

namespace kest {

namespace {

constexpr int kLongComputationMs = 5000;

// A function-local static exists from its first use, so a starter can be installed even during
// static initialization.
TDistTreeStarter& Starter() {
  static TDistTreeStarter starter;
  return starter;
}

// The computer's results are read from the lower triangle and mirrored, with a zero diagonal.
void MakeSymmetric(TSquareDistMatrix& d) {
  for (int i = 0; i < d.Size(); ++i) {
    d[i][i] = 0;
    for (int j = 0; j < i; ++j) d[j][i] = d[i][j];
  }
}

// A computer that keeps its own copy of the sequences, so that it can go to the bootstrap with the info.
TOwnedPart<TSeqDistBase> BootstrapComputer(const TAnalysisInfo& info) {
  std::unique_ptr<TSeqDistBase> c = NewDistComputer(*info.MyDistPack, nullptr);
  auto seqs =
      std::make_unique<TDistSeqList>(info.MySeqStrings ? info.MySeqStrings->ToVector() : TDistSeqList());
  // Ownership of the sequences passes to the deleter below, which frees them before the computer.
  // It must not be given a computer that merely borrows its sequences.
  c->SetSequences(seqs.release(), info.NoOfSites);
  c->FailOnIncalculable = true;
  return TOwnedPart<TSeqDistBase>(c.release(), TPartDeleter<TSeqDistBase>{[](TSeqDistBase* p) {
                                    delete p->Sequences;
                                    delete p;
                                  }});
}

}  // namespace

// Returns the previous starter so that a caller can put it back.
TDistTreeStarter SetDistTreeStarter(TDistTreeStarter starter) {
  TDistTreeStarter old = std::move(Starter());
  Starter() = std::move(starter);
  return old;
}

// ---- TDistMatrixThread

TDistMatrixThread::TDistMatrixThread(const TAnalysisInfo& info, TSquareDistMatrix& d,
                                     TRuntimeProgress* progress)
    : FInfo(info), FD(d), FProgress(progress) {}

TDistMatrixThread::~TDistMatrixThread() {
  // Execute works on references to the parent's info and matrix, so the thread must end before
  // this object goes.
  WaitFor();
}

void TDistMatrixThread::Execute() {
  try {
    const TDistPack& pack = *FInfo.MyDistPack;
    std::unique_ptr<TSeqDistBase> c = NewDistComputer(pack, FProgress);
    FSeqs = FInfo.MySeqStrings ? FInfo.MySeqStrings->ToVector() : TDistSeqList();
    c->SetSequences(&FSeqs, FInfo.NoOfSites);
    // An incalculable pair fails the run here, whereas the plain distance command lets it stand.
    c->FailOnIncalculable = true;
    c->D = FD.Get();
    c->NoOfSites = FInfo.NoOfSites;
    if (FProgress) FProgress->UpdateRunStatusInfo("Status", "Computing distances");
    const auto start = std::chrono::steady_clock::now();
    const bool done = RunDistComputerFor(*c, pack);
    // Only the distance computation is timed; more than five seconds counts as long, and the
    // bootstrap start receives this as its flag.
    LongComputation =
        std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kLongComputationMs);
    if (!done || Terminated()) {
      WasCancelled = true;
      SetSuccess(false);
      return;
    }
    MakeSymmetric(FD);
  } catch (const EDistComputationError& e) {
    ErrorCode = e.ErrorCode;
    AddMessage(e.what());
    SetSuccess(false);
  } catch (const EAbort&) {
    WasCancelled = true;
    SetSuccess(false);
  } catch (const std::exception& e) {
    AddMessage(e.what());
    SetSuccess(false);
  }
}

// ---- TDistTreeSearchRun

TDistTreeSearchRun::TDistTreeSearchRun(std::unique_ptr<TAnalysisInfo> info, TDistTreeDlgOption operation,
                                       std::unique_ptr<TRuntimeProgress> progress)
    : Operation(operation), FInfo(std::move(info)), FProgress(std::move(progress)) {
  SetAnalysisInfo(FInfo.get());
  if (FProgress) FProgress->SetThread(this);
}

TDistTreeSearchRun::~TDistTreeSearchRun() {
  WaitFor();
  // What a failed run still holds goes on the GUI thread, where the progress window lives.
  FInfo.reset();
  FProgress.reset();
}

void TDistTreeSearchRun::DropProgress() {
  if (!FProgress) return;
  Synchronize([this] {
    FProgress->Hide();
    // The info must forget the window before the window is freed.
    if (FInfo) FInfo->SetRuntimeProgress(nullptr);
    FProgress.reset();
  });
}

void TDistTreeSearchRun::HandOver(TDistTreeStart kind, bool flag) {
  bool started = false;
  Synchronize([&] {
    if (!Starter()) throw EKestError("the distance tree builders are not available in this build");
    // The thread must drop its pointer to the info before ownership moves to the builder.
    SetAnalysisInfo(nullptr);
    started = Starter()(kind, std::move(FInfo), std::move(FProgress), flag);
  });
  if (!started) throw EKestError("failed to launch the tree search thread");
}

void TDistTreeSearchRun::Execute() {
  TAnalysisInfo& info = *FInfo;
  FD.Reset(info.NoOfSeqs);
  TDistMatrixThread child(info, FD, FProgress.get());
  child.Start();
  child.WaitFor();
  // A cancelled search frees the matrix, window and info at once and raises an abort; other
  // failures leave them to the destructor.
  if (child.WasCancelled || Terminated()) {
    FD.Reset(0);
    DropProgress();
    SetAnalysisInfo(nullptr);
    FInfo.reset();
    throw EAbort("computation cancelled by user");
  }
  if (!child.Success()) {
    if (child.ErrorCode >= 0)
      throw EKestError(Format("distance matrix could not be computed. Error Id is %d (%s)", child.ErrorCode,
                              child.GetMessagesText()));
    throw EKestError("dist matrix computation failed: " + child.GetMessagesText());
  }
  LongComputation = child.LongComputation;
  const TTreePack& tree = *info.MyTreePack;
  // MyOriDistMat always receives the matrix, MyDistMat not for dtdoPhyloQ. FD is then emptied so
  // that the extra copy does not occupy memory during the tree search.
  if (Operation != dtdoPhyloQ) info.MyDistMat.CopyFrom(FD);
  const bool bootstrap = tree.DoesContain(ttBootstrap);
  if (FProgress && !bootstrap) FProgress->UpdateRunStatusInfo("Status", "Computing tree");
  info.MyOriDistMat.CopyFrom(FD);
  FD.Reset(0);

  if (Operation == dtdoOLSComputeUserTreeBLens || Operation == dtdoPhyloQ) {
    HandOver(dtsDistMatrixTree, true);
    return;
  }
  if (Operation == dtdoRizIvozLS || Operation == dtdoRidtLS) {
    HandOver(dtsRizIvozLS, true);
    return;
  }
  const bool cpTest = tree.DoesContain(ttCPTest);
  // Without a bootstrap or interior-branch test one tree is enough, so the replicate setup below
  // is skipped.
  if (!bootstrap && !cpTest) {
    if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
    HandOver(dtsDistMatrixTree, true);
    return;
  }
  if (FProgress)
    FProgress->UpdateRunStatusInfo(
        "Status", bootstrap ? "Conducting Bootstrap Test" : "Conducting Interior-Branch Test");
  // The replicate computer writes into this second copy, which leaves the original distances
  // intact. The site frequency table starts at zero with one entry per site.
  info.MyAuxDistMat.CopyFrom(info.MyOriDistMat);
  info.BootFreqTable.assign(static_cast<std::size_t>(info.NoOfSites), 0);
  if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
  info.MyBootPartitions = std::make_unique<TPartitionList>(info.NoOfSeqs, 0, false);
  info.MyDistComputer = BootstrapComputer(info);
  info.MyDistComputer->FreqTable.assign(info.BootFreqTable.begin(), info.BootFreqTable.end());
  info.MyDistComputer->FreqTableLength = info.NoOfSites;
  info.MyDistComputer->D = info.MyAuxDistMat.Get();
  info.NoOfReps = tree.BootReps;
  // Bootstrap takes precedence if the pack holds both tests.
  if (bootstrap)
    HandOver(dtsDistBootstrap, LongComputation);
  else
    HandOver(dtsUserTreeDistBootstrap, false);
}

}  // namespace kest
