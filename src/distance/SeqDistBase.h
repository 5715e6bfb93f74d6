#pragma once
// The base of the pairwise distance computers: options from a distance pack, the pair loop over several
// threads, bootstrap variances, group means and diversity statistics, composition statistics, progress and
// cancel, and the incalculable-pair policy. A subclass supplies the distance of one pair.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/DistType.h"
#include "core/DateTime.h"
#include "core/DistanceMatrix.h"
#include "core/KestConsts.h"
#include "core/KestErrors.h"
#include "core/RandomNumbers.h"
#include "distance/DistSequences.h"

namespace kest {

class TDistPack;
class TRuntimeProgress;

// Codes of EDistComputationError (also the help contexts of the messages).
constexpr int DistErrInvalidState = 1;
constexpr int DistErrExactTest = 4502;
constexpr int DistErrAminoGamma = 4503;
constexpr int DistErrJukesCantor = 4508;
constexpr int DistErrKimura = 4509;
constexpr int DistErrTooFewSites = 4511;
constexpr int DistErrTooFewGroups = 4512;
constexpr int DistErrPropAboveOne = 4515;
constexpr int DistErrPoisson = 4516;
constexpr int DistErrTajimaNei = 4517;
constexpr int DistErrTamura = 4518;
constexpr int DistErrTamuraNei = 4519;
constexpr int DistErrLogDet = 4520;
constexpr int DistErrEqualInput = 4522;
constexpr int DistErrInternal = 4523;
constexpr int DistErrUserStopped = 4524;

// The value of a distance or variance that could not be computed; a value is valid only above it.
constexpr double InvalidDistValue = -214748364.0;
inline bool IsValidDistValue(double v) {
  return v > InvalidDistValue;
}

// Fewer valid bootstrap replicates than this give no variance.
constexpr int MinValidBootReps = 25;

class EDistComputationError : public EKestError {
 public:
  EDistComputationError(const std::string& msg, int code) : EKestError(msg, code), ErrorCode(code) {}
  int ErrorCode;
};

// A pair that the model could not compute in the last run's reported pass.
struct TIncalculablePair {
  int I = -1;
  int J = -1;
  int ErrorCode = 0;
  std::string Message;
};

class TSeqDistBase {
 public:
  // Percent and status text; true asks to stop.
  using TProgressFunc = std::function<bool(int percent, const std::string& status)>;
  using TCheckCancelFunc = std::function<bool()>;
  using TStatusFunc = std::function<void(const std::string& name, const std::string& value)>;

  // Only this many incalculable pairs keep their messages; all are counted.
  static constexpr std::size_t MaxRecordedIncalculable = 1000;

  TSeqDistBase();
  virtual ~TSeqDistBase();
  TSeqDistBase(const TSeqDistBase&) = delete;
  TSeqDistBase& operator=(const TSeqDistBase&) = delete;

  // True on success; false when the user cancelled (Cancelled() tells, LastErrorCode 4524); raises on
  // failure.
  virtual bool ComputeDistances();
  virtual bool ComputeSimultaneousDistances();
  // Writes PairDistance and, where the model has one, PairVariance; raises through RaiseDistError.
  virtual void ComputePairDistance(int i, int j) = 0;
  virtual void DoSimultaneousAnalysis(PDistanceMatrix target, bool final);
  // A computer of the same kind configured as this one (Assign); each thread of the pair loop uses one.
  virtual std::unique_ptr<TSeqDistBase> Clone() const = 0;

  void Assign(const TSeqDistBase& source);
  // Progress goes here when no progress callback is set (not owned); reports 0 %.
  void SetRuntimeProgress(TRuntimeProgress* progress);
  // Stores the pack (not owned) and takes the options from it.
  void SetDistPack(const TDistPack* pack);
  // Stores the sequences (not owned), their count and length.
  void SetSequences(const TDistSeqList* seqs, int noOfSites);

  void UpdateProgress(int percent);
  void UpdateProgressAndStatus(int percent, const std::string& name, const std::string& value);
  void UpdateStatus(const std::string& name, const std::string& value);
  bool IsCancelled();
  [[noreturn]] void RaiseDistError(int code, const std::string& message);
  // True when the asked component is the common-site count L of pair (i, j), then written as its distance;
  // otherwise raises for a pair without common sites. sep stands between the pair's numbers in that message.
  bool CommonSitesAsDistance(int64_t L, int i, int j, const char* sep);
  // (Σ w x² − (Σ w x)²) / N over pairs (x, w) followed by N.
  double DeltaVariance(std::initializer_list<double> values);
  double DeltaVariance(const double* values, int count);

  // Composition of two sequences over the first SitesToScan sites (Part of the pair computation).
  Extended ComputeCompositionStatistic(int noOfStates, int missingState, const uint8_t* a, const uint8_t* b);
  void DisparityIndexTest(double nd, double n, int noOfStates, Extended observed, const uint8_t* a,
                          const uint8_t* b, int missingState);
  // Composition distance, disparity index or its test, as the pack asks, into PairDistance/PairVariance.
  void ComputeCompositionPairStatistic(double nd, double n, int noOfStates, int missingState,
                                       const uint8_t* a, const uint8_t* b);

  void CheckGroups();
  void ComputeComponent();

  // Inputs (not owned).
  const TDistSeqList* Sequences = nullptr;
  int NoOfSeqs = 0;
  const TDistPack* DistPack = nullptr;
  int NoOfGps = 0;
  TArrayOfInteger GpId;
  bool FailOnIncalculable = true;
  int NoOfSites = 0;
  // Site weights of a bootstrap replicate; empty: every site counts once.
  TArrayOfInteger FreqTable;
  int FreqTableLength = 0;
  // Threads of the pair loop; results do not depend on it.
  int NumThreads = 1;

  // Result targets (the caller's).
  PDistanceMatrix D = nullptr;
  PDistanceMatrix V = nullptr;
  PDistanceMatrix GpD = nullptr;
  PDistanceMatrix GpV = nullptr;
  double* WithinGpD = nullptr;
  double* WithinGpV = nullptr;
  double* AvgD = nullptr;
  double* AvgV = nullptr;

  // Options.
  int BootReps = 0;
  int RandSeed = 1;
  TDistType ComputationType = gdNone;
  TDistType DistModel = gdNone;
  TDistType DistCorrection = gdNone;
  TDistType DistComponent = gdNone;
  TDistType VarType = gdNone;
  bool IsGamma = false;
  bool IsHetero = false;
  double GammaPara = -1.0;
  double InvGammaPara = -1.0;
  int SitesToScan = 0;

  // Filled by the simultaneous estimator; at the end of a bootstrap ParaSum holds the means and
  // ParaSqSum the variances of (K1, K2, FreqA, FreqT, FreqC, FreqG).
  double K1 = 0, K2 = 0, SpareValue = 0;
  double FreqA = 0, FreqG = 0, FreqC = 0, FreqT = 0, FreqPurine = 0, FreqPyrimidine = 0;
  std::array<double, 6> ParaSum{};
  std::array<double, 6> ParaSqSum{};

  // The last pair computed by this object.
  double PairDistance = 0;
  double PairVariance = 0;
  std::array<int64_t, 21> StateCountA{};
  std::array<int64_t, 21> StateCountB{};
  TArrayOfInteger GpSize;

  // Progress and the last run.
  bool ReportProgress = true;
  TDateTime StartTime = 0;
  TDateTime EndTime = 0;
  int LastPercent = 0;
  bool Aborted = false;
  int LastErrorCode = -1;
  std::string LastErrorMsg;
  int FailedPairI = -1;
  int FailedPairJ = -1;
  TRuntimeProgress* RuntimeProgress = nullptr;
  TProgressFunc OnProgress;
  TCheckCancelFunc CheckCancel;
  TStatusFunc OnStatus;

  bool Cancelled() const { return FCancelled; }
  // Pairs marked invalid in the last run (the final pass, or the direct loop); no message is shown from
  // the computing thread: the window that shows the result reads these.
  const std::vector<TIncalculablePair>& IncalculablePairs() const { return FIncalculable; }
  int64_t IncalculableCount() const { return FIncalculableCount; }
  const std::vector<std::string>& Warnings() const { return FWarnings; }

 protected:
  // Called at the start of each computation, after validation.
  virtual void BeginComputation() {}
  // Called before a pair loop starts its threads (the computer may build per-run tables its clones share).
  virtual void BeginPairLoop() {}
  // The site weights in force: the shared table of the loop's owner, this object's, or null.
  const int32_t* SiteWeights() const;
  bool HasSiteWeights() const { return SiteWeights() != nullptr; }
  int WeightedSiteCount() const;

  // Work space.
  std::unique_ptr<TDistMatrixGuard> WorkD;
  std::unique_ptr<TDistMatrixGuard> PairBootD;
  std::unique_ptr<TDistMatrixGuard> WorkGpD;
  std::vector<double> WorkWithinGpD;
  double WorkAvgD = 0;
  std::vector<std::vector<int32_t>> GpPairCount;
  std::vector<std::vector<int32_t>> PairBootCount;
  std::vector<std::vector<int32_t>> GpBootCount;
  std::vector<int32_t> WithinBootCount;
  int32_t AvgBootCount = 0;

 private:
  struct TLoopFailure;
  void Validate();
  void AllocateWorkSpace();
  void ClearTargets(PDistanceMatrix pair, PDistanceMatrix groups, double* within, double* overall);
  void ClearValueTargets();
  void ClearVarianceTargets();
  void RunBootstrap(bool simultaneous);
  // Both routes: fresh run state and counts, then pairwise values straight into the target (pairwise) or,
  // for the other kinds and for bootstrap variances, through the work space into the components.
  bool RunRoute(bool simultaneous);
  void AccumulateBootstrap();
  void FinishBootstrapVariances();
  void StoreResults();
  // Every pair i > j into distTarget (and varTarget when set), on NumThreads threads. False when cancelled.
  bool RunPairLoop(PDistanceMatrix distTarget, PDistanceMatrix varTarget, bool recordFailures);
  void ComputeRows(TSeqDistBase& worker, bool isCaller, PDistanceMatrix distTarget, PDistanceMatrix varTarget,
                   bool recordFailures, TLoopFailure& failures);
  void PollCaller(bool rowStart);
  void RecordFailedPair(int i, int j, const EDistComputationError& e);
  void ComputeDistinctCounts();
  static int32_t PairSeed(int32_t seed, int i, int j);

  bool FCancelled = false;
  std::vector<TIncalculablePair> FIncalculable;
  int64_t FIncalculableCount = 0;
  std::vector<std::string> FWarnings;
  const TArrayOfInteger* FSharedFreqTable = nullptr;
  TRan1Generator FRan1;
  TRandomEngine FBootEngine;
  std::vector<int32_t> FDistinctCounts;  // per group, then the count over all sequences
  // Pair-loop shared state.
  std::atomic<bool> FStopLoop{false};
  std::atomic<int64_t> FPairsDone{0};
  std::atomic<int> FNextRow{1};
  std::atomic<int> FRunningWorkers{0};
  int64_t FPairsTotal = 0;
  int64_t FLastPollMs = 0;
  int64_t FLastReportMs = 0;
};

}  // namespace kest
