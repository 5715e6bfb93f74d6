/*
 * Splits the n(n-1)/2 sequence pairs into contiguous slices and estimates their distances in
 * parallel, with all slices sharing one D. Run starts a coordinator thread, whose Execute builds
 * the other slices, starts them, works on slice 0 itself, joins them and merges their outcomes.
 * Slices report through Done, which must be sized before any of them starts.
 */
#include "ml/models/ComputeDistMatrixThread.h"

#include <thread>

#include "core/AnalysisCodes.h"
#include "core/KestErrors.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/models/SubstitutionModelFactory.h"

namespace kest {

// The first Total % T slices take one extra pair. With 10 pairs and 4 slices the ranges are 0..2,
// 3..5, 6..7 and 8..9; with 1 pair, slice 1 gets 1..0, which is empty.
void DistMatrixSliceRange(int64_t Total, int32_t T, int32_t t, int64_t& First, int64_t& Last) {
  const int64_t per = Total / T, rest = Total % T;
  if (rest == 0) {
    First = per * t;
    Last = per * (t + 1) - 1;
  } else if (t < rest) {
    First = per * t + t;
    Last = per * (t + 1) + t;
  } else {
    First = per * t + rest;
    Last = per * (t + 1) - 1 + rest;
  }
}

TComputeDistMatrixCustomThread::TComputeDistMatrixCustomThread(TComputeDistMatrixThread* MainThread_,
                                                               int32_t ThreadIndex_, const TStringList& Seqs_,
                                                               PDistanceMatrix D_, bool UseGamma_)
    : ThreadIndex(ThreadIndex_), MainThread(MainThread_), Seqs(&Seqs_), D(D_), UseGamma(UseGamma_) {
  // For slice 0 MainThread is this same object, still under construction, so its members must not
  // be read here; the derived constructor sets Model afterwards.
  if (ThreadIndex == 0) {
    const int cores = GetNumberOfCores();
    NoOfThreads = cores == -1 ? 2 : cores;
  } else {
    NoOfThreads = MainThread->NoOfThreads;
    FOwnModel = CopySubstitutionModel(MainThread->Model);
    Model = FOwnModel.get();
  }
}

void TComputeDistMatrixCustomThread::NoteFailure(const std::exception& e) {
  IsSuccess = false;
  if (IsQuietStop(e)) {
    Cancelled = true;
    ErrorMessage = "user cancelled";
  } else {
    ErrorMessage = e.what();
  }
}

void TComputeDistMatrixCustomThread::Execute() {
  try {
    const int64_t n = Seqs->Count();
    int64_t first, last;
    DistMatrixSliceRange(n * (n - 1) / 2, NoOfThreads, ThreadIndex, first, last);
    if (!Model) throw EKestError("no model for the distance slice");
    const bool ok = Model->ComputeDistancesInRange(*Seqs, D, UseGamma, static_cast<int32_t>(first),
                                                   static_cast<int32_t>(last));
    // A false result is reported only as -1 here; IsSuccess and ErrorMessage change only on an
    // exception.
    MainThread->Done[static_cast<size_t>(ThreadIndex)] = ok ? 1 : -1;
  } catch (const std::exception& e) {
    NoteFailure(e);
    MainThread->Done[static_cast<size_t>(ThreadIndex)] = -1;
  }
}

TComputeDistMatrixThread::TComputeDistMatrixThread(const TStringList& Seqs_, TGammaRateVariationModel& Model_,
                                                   PDistanceMatrix D_, bool UseGamma_)
    : TComputeDistMatrixCustomThread(this, 0, Seqs_, D_, UseGamma_) {
  Model = &Model_;
}

TComputeDistMatrixThread::~TComputeDistMatrixThread() = default;

bool TComputeDistMatrixThread::AllDone() const {
  for (const auto& d : Done)
    if (d == 0) return false;
  return true;
}

void TComputeDistMatrixThread::Execute() {
  std::vector<std::thread> running;
  try {
    if (NoOfThreads < 1) NoOfThreads = 1;
    Done = std::vector<std::atomic<int32_t>>(static_cast<size_t>(NoOfThreads));
    for (auto& d : Done) d = 0;
    FSlices.clear();
    // Every copy is made here, before any slice runs, so no model is read while another thread changes it.
    for (int32_t t = 1; t < NoOfThreads; ++t)
      FSlices.push_back(std::make_unique<TComputeDistMatrixCustomThread>(this, t, *Seqs, D, UseGamma));
    for (auto& slice : FSlices) running.emplace_back([s = slice.get()] { s->Execute(); });
    // The qualified call runs slice 0 on this thread; an unqualified one would dispatch back to
    // this override and recurse.
    TComputeDistMatrixCustomThread::Execute();
  } catch (const std::exception& e) {
    NoteFailure(e);
  }
  // Joined even after a failure above: destroying a joinable std::thread terminates the program,
  // and running slices still use FSlices and Done.
  for (auto& t : running) t.join();
  ReturnValue = 0;
  for (const auto& d : Done)
    if (d < 0) ReturnValue = -1;
  // A slice that could not be created or started leaves its entry 0.
  if (static_cast<int32_t>(Done.size()) != NoOfThreads || !AllDone()) ReturnValue = -1;
  for (auto& slice : FSlices) {
    IsSuccess = IsSuccess && slice->IsSuccess;
    Cancelled = Cancelled || slice->Cancelled;
    // The first non-empty message wins, the coordinator's own before those of the slices in index
    // order.
    if (ErrorMessage.empty()) ErrorMessage = slice->ErrorMessage;
  }
  FSlices.clear();
}

void TComputeDistMatrixThread::Run() {
  std::thread coordinator([this] { Execute(); });
  coordinator.join();
}

}  // namespace kest
