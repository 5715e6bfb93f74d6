#pragma once
// The threads of the pairwise maximum-likelihood distance matrix: the pairs are cut into NoOfThreads
// contiguous ranges of pair numbers; the coordinator computes the first on the caller's model and every
// other slice runs on its own thread with its own copy of the model.
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/DistanceMatrix.h"
#include "core/StringList.h"

namespace kest {

class TGammaRateVariationModel;
class TComputeDistMatrixThread;

// The pair numbers First..Last (inclusive) of slice t of T over Total pairs; an empty slice has Last < First.
void DistMatrixSliceRange(int64_t Total, int32_t T, int32_t t, int64_t& First, int64_t& Last);

// One slice of the pairs.
class TComputeDistMatrixCustomThread {
 public:
  TComputeDistMatrixCustomThread(TComputeDistMatrixThread* MainThread, int32_t ThreadIndex,
                                 const TStringList& Seqs, PDistanceMatrix D, bool UseGamma);
  virtual ~TComputeDistMatrixCustomThread() = default;
  TComputeDistMatrixCustomThread(const TComputeDistMatrixCustomThread&) = delete;
  TComputeDistMatrixCustomThread& operator=(const TComputeDistMatrixCustomThread&) = delete;

  std::string ErrorMessage;
  bool Cancelled = false;
  bool IsSuccess = true;
  int32_t ThreadIndex = 0;
  TComputeDistMatrixThread* MainThread = nullptr;
  // The caller's model for slice 0, the owned copy otherwise.
  TGammaRateVariationModel* Model = nullptr;
  int32_t NoOfThreads = 1;
  const TStringList* Seqs = nullptr;
  PDistanceMatrix D = nullptr;
  bool UseGamma = false;

  // Computes the slice and reports it in the main thread's Done entry; never throws.
  virtual void Execute();

 protected:
  // A cancel is told apart from a fault, so that the caller reports only the fault.
  void NoteFailure(const std::exception& e);
  std::unique_ptr<TGammaRateVariationModel> FOwnModel;
};

// The coordinator: starts the other slices, computes slice 0 and waits for all.
class TComputeDistMatrixThread : public TComputeDistMatrixCustomThread {
 public:
  TComputeDistMatrixThread(const TStringList& Seqs, TGammaRateVariationModel& Model, PDistanceMatrix D,
                           bool UseGamma);
  ~TComputeDistMatrixThread() override;

  // Entry t: 0 while slice t runs, 1 when all its pairs were estimated, -1 when one failed or it raised.
  std::vector<std::atomic<int32_t>> Done;
  int32_t ReturnValue = 0;

  void Execute() override;
  // Runs Execute on a thread of its own and returns when every slice has ended.
  void Run();
  bool AllDone() const;

 private:
  void RunSlice();
  std::vector<std::unique_ptr<TComputeDistMatrixCustomThread>> FSlices;
};

}  // namespace kest
