/*
 * Drives a distance computation from validation to stored results, leaving the distance of one
 * pair to ComputePairDistance of a derived class. RunRoute sends plain pairwise work straight to D
 * and V; other kinds fill WorkD, which ComputeComponent condenses and StoreResults copies to the
 * targets. A bootstrap runs first and uses those targets as running means and sums, so the
 * estimate from the unresampled sites must come after it. RunPairLoop shares rows among clones and
 * the calling thread through an atomic counter, and the threads merge their failures under one
 * lock.
 */
#include "distance/SeqDistBase.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "analysis/DistPack.h"
#include "core/RuntimeProgress.h"
#include "data/UniqueSequenceCounter.h"
#include "distance/NoCommonSites.h"

namespace kest {

namespace {

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Below this many site comparisons a pass runs on the calling thread alone: starting threads would cost
// more than it saves.
constexpr int64_t MinWorkPerExtraThread = 1 << 16;

// These three tests decide where a result goes: one number in AvgD, one number per group in
// WithinGpD, or a triangle of group pairs in GpD. gdPairwise matches none of them and is tested on
// its own.
bool IsOverallKind(TDistType t) {
  return t == gdOverallMean || t == gdAvgDiversityForEntirePop || t == gdInterPopDiversity ||
         t == gdPropOfInterPopDiversity;
}
bool IsWithinKind(TDistType t) {
  return t == gdWithinGroupMean || t == gdAvgDiversityWithinSubPops;
}
bool IsBetweenKind(TDistType t) {
  return t == gdBetweenGroupMean || t == gdNetGroupMean;
}
// Wider than IsWithinKind: net and between-population results are built from the within-group
// means without storing them in WithinGpD.
bool NeedsWithinWork(TDistType t) {
  return t == gdWithinGroupMean || t == gdNetGroupMean || t == gdAvgDiversityWithinSubPops ||
         t == gdInterPopDiversity || t == gdPropOfInterPopDiversity;
}

// Running mean and sum of squared deviations of the valid replicate values of one entry.
inline void WelfordAdd(double x, double& mean, double& m2, int32_t& count) {
  ++count;
  // One factor uses the mean before the update and the other the mean after it; both are needed
  // for the exact sum of squares. Values 1 and 3 give mean 2 and m2 = 2 * (3 - 2) = 2.
  const double delta = x - mean;
  mean += delta / count;
  m2 += delta * (x - mean);
}

// Sample variance; with fewer than MinValidBootReps usable replicates the entry is marked invalid.
inline double WelfordVariance(double m2, int32_t count) {
  return count >= MinValidBootReps ? m2 / (count - 1) : InvalidDistValue;
}

}  // namespace

// What the threads of one pair loop report back.
struct TSeqDistBase::TLoopFailure {
  std::mutex Lock;
  // Atomic because ComputeRows reads it without the lock to skip later rows. INT_MAX means that no
  // pair has failed.
  std::atomic<int> FirstFailRow{INT_MAX};
  int FirstFailCol = INT_MAX;
  std::exception_ptr PairError;   // the failing pair that comes first in loop order (policy: fail)
  std::exception_ptr FatalError;  // anything else; always passes on
  std::vector<TIncalculablePair> Recorded;
  // Counts each recorded failure, even when the list has reached its limit.
  int64_t RecordedCount = 0;
  // The failing pair that comes last in loop order; -1 means none.
  int LastI = -1, LastJ = -1;
  int LastCode = 0;
  std::string LastMsg;
};

TSeqDistBase::TSeqDistBase() = default;
TSeqDistBase::~TSeqDistBase() = default;

// Copies options, parameters and group data. The result targets, the callbacks, the work space and
// the shared weight pointer are not taken over. Sequences and DistPack are copied as pointers, so
// both objects read the same data.
void TSeqDistBase::Assign(const TSeqDistBase& source) {
  Sequences = source.Sequences;
  NoOfSeqs = source.NoOfSeqs;
  NoOfSites = source.NoOfSites;
  DistPack = source.DistPack;
  NoOfGps = source.NoOfGps;
  GpId = source.GpId;
  GpSize = source.GpSize;
  FreqTableLength = source.FreqTableLength;
  // Takes over the size of the weight table only; its entries start at zero.
  FreqTable.assign(source.FreqTable.empty() ? 0 : static_cast<std::size_t>(FreqTableLength), 0);
  BootReps = source.BootReps;
  RandSeed = source.RandSeed;
  NumThreads = source.NumThreads;
  ComputationType = source.ComputationType;
  DistModel = source.DistModel;
  DistCorrection = source.DistCorrection;
  DistComponent = source.DistComponent;
  VarType = source.VarType;
  IsGamma = source.IsGamma;
  IsHetero = source.IsHetero;
  GammaPara = source.GammaPara;
  InvGammaPara = source.InvGammaPara;
  SitesToScan = source.SitesToScan;
  K1 = source.K1;
  K2 = source.K2;
  SpareValue = source.SpareValue;
  FreqA = source.FreqA;
  FreqG = source.FreqG;
  FreqC = source.FreqC;
  FreqT = source.FreqT;
  FreqPurine = source.FreqPurine;
  FreqPyrimidine = source.FreqPyrimidine;
  ParaSum = source.ParaSum;
  ParaSqSum = source.ParaSqSum;
  FailOnIncalculable = source.FailOnIncalculable;
  FailedPairI = source.FailedPairI;
  FailedPairJ = source.FailedPairJ;
  LastPercent = source.LastPercent;
  ReportProgress = source.ReportProgress;
}

// Keeps the pointer, which later steps read again, so the pack has to outlive the computation. A
// null pack leaves the options as they were.
void TSeqDistBase::SetDistPack(const TDistPack* pack) {
  DistPack = pack;
  if (pack == nullptr) return;
  ComputationType = pack->ComputationType();
  DistModel = pack->DistModel();
  DistCorrection = pack->DistCorrection();
  DistComponent = pack->DistComponent();
  VarType = pack->VarType();
  if (VarType == gdBootstrapVar) BootReps = pack->BootReps;
  RandSeed = pack->RandSeed;
  IsGamma = pack->DoesContain(gdGamma);
  if (IsGamma) {
    // A parameter of 0 is replaced by a very large one, where (1 + x/a)^(-a) is close to e^(-x),
    // so rates are practically uniform and the reciprocal below stays finite.
    GammaPara = pack->GammaParameter == 0.0 ? 5000.0 : pack->GammaParameter;
    InvGammaPara = 1.0 / GammaPara;
  }
  IsHetero = pack->DoesContain(gdHetero);
}

// A null list gives 0 sequences, which Validate refuses.
void TSeqDistBase::SetSequences(const TDistSeqList* seqs, int noOfSites) {
  Sequences = seqs;
  NoOfSeqs = seqs ? static_cast<int>(seqs->size()) : 0;
  NoOfSites = noOfSites;
}

void TSeqDistBase::SetRuntimeProgress(TRuntimeProgress* progress) {
  RuntimeProgress = progress;
  if (RuntimeProgress) RuntimeProgress->UpdatePercentProgress(0);
}

// OnProgress takes precedence over RuntimeProgress. Its return value true means stop and leaves by
// EAbort, so callers in the pair loop have to be ready for an exception here.
void TSeqDistBase::UpdateProgress(int percent) {
  if (!ReportProgress) return;
  // PollCaller measures its 300 ms from this stamp, so a report made elsewhere also delays the
  // next one.
  FLastReportMs = SteadyMs();
  if (OnProgress) {
    Aborted = OnProgress(percent, std::string());
    if (Aborted) throw EAbort("distance calculation aborted");
  } else if (RuntimeProgress) {
    RuntimeProgress->UpdatePercentProgress(percent);
  }
}

void TSeqDistBase::UpdateProgressAndStatus(int percent, const std::string& name, const std::string& value) {
  if (!ReportProgress) return;
  FLastReportMs = SteadyMs();
  if (OnProgress) {
    Aborted = OnProgress(percent, value);
    if (Aborted) throw EAbort("distance calculation aborted");
  } else if (RuntimeProgress) {
    RuntimeProgress->UpdatePercentProgress(percent);
    RuntimeProgress->AddRunStatusInfo(name, value);
  }
}

void TSeqDistBase::UpdateStatus(const std::string& name, const std::string& value) {
  if (OnStatus) OnStatus(name, value);
}

// Polls the callback and, on a stop, leaves code and text behind; ending the work is up to the
// caller. Without a callback the answer is false.
bool TSeqDistBase::IsCancelled() {
  const bool stop = CheckCancel && CheckCancel();
  if (stop) {
    LastErrorCode = DistErrUserStopped;
    LastErrorMsg = "User stopped the computation";
  }
  return stop;
}

void TSeqDistBase::RaiseDistError(int code, const std::string& message) {
  LastErrorCode = code;
  LastErrorMsg = message;
  throw EDistComputationError(message, code);
}

// True means PairDistance already holds the result, even for L = 0. False guarantees L >= 1, so
// the caller may divide by L.
bool TSeqDistBase::CommonSitesAsDistance(int64_t L, int i, int j, const char* sep) {
  if (DistComponent == gdCommonSites) {
    PairDistance = static_cast<double>(L);
    return true;
  }
  if (L < 1)
    RaiseDistError(DistErrTooFewSites,
                   NoCommonSitesMessage("No common sites were found for the sequence pair (" +
                                        std::to_string(i + 1) + sep + std::to_string(j + 1) + "). "));
  return false;
}

double TSeqDistBase::DeltaVariance(std::initializer_list<double> values) {
  return DeltaVariance(values.begin(), static_cast<int>(values.size()));
}

double TSeqDistBase::DeltaVariance(const double* values, int count) {
  // The list is pairs followed by a divisor, so a usable length is odd.
  if (count < 1 || count % 2 == 0) RaiseDistError(DistErrInternal, "Delta function failed.");
  double sumSq = 0, sum = 0;
  for (int k = 0; k + 1 < count; k += 2) {
    const double x = values[k];
    const double w = values[k + 1];
    // For {2, 0.5, 4, 0.25, 10} sumSq is 2 + 4 = 6 and sum is 1 + 1 = 2, so the result is (6 - 4)
    // / 10 = 0.2.
    sumSq += w * x * x;
    sum += w * x;
  }
  return (sumSq - sum * sum) / values[count - 1];
}

const int32_t* TSeqDistBase::SiteWeights() const {
  // Workers of the pair loop read the table of the object that started them; the pointer wins over
  // their own table. Null tells callers to count each site once.
  if (FSharedFreqTable != nullptr) return FSharedFreqTable->empty() ? nullptr : FSharedFreqTable->data();
  return FreqTable.empty() ? nullptr : FreqTable.data();
}

int TSeqDistBase::WeightedSiteCount() const {
  return HasSiteWeights() ? FreqTableLength : NoOfSites;
}

// Default for distance classes that have no simultaneous estimate.
void TSeqDistBase::DoSimultaneousAnalysis(PDistanceMatrix, bool) {
  RaiseDistError(DistErrInternal, "DoSimultaneousAnalysis only implemented for TNucDist");
}

// ---- validation and work space ----

void TSeqDistBase::Validate() {
  // The conditions are ordered so that the list is not touched when it is null, and the loop below
  // stops at the first sequence that is too short.
  bool basicOk = Sequences != nullptr && NoOfSeqs >= 2 && NoOfSites >= 1 &&
                 static_cast<int>(Sequences->size()) >= NoOfSeqs;
  // Every sequence must hold the sites the loop reads.
  for (int s = 0; basicOk && s < NoOfSeqs; ++s)
    if (static_cast<int>((*Sequences)[s].size()) < NoOfSites) basicOk = false;
  if (!basicOk) RaiseDistError(DistErrInternal, "Invalid basic information in distance computation.");
  // An empty table is fine and means unweighted sites; a filled one must cover FreqTableLength
  // entries without passing the end of the sequences.
  if (!FreqTable.empty() && (FreqTableLength > NoOfSites || FreqTableLength < 1 ||
                             static_cast<int>(FreqTable.size()) < FreqTableLength))
    RaiseDistError(DistErrInternal,
                   "Invalid bootstrap resample/site frequency information in distance computation.");
  if (IsGamma && !(GammaPara > 0.0)) RaiseDistError(DistErrInternal, "Invalid gamma parameter.");
  // Comes before the target checks and also rebuilds GpSize, which the net group means read later.
  CheckGroups();
  bool targetsOk = true;
  // Variance targets are required only when a variance was asked for. Group targets may be missing
  // when there are no groups, since the loops over them then do nothing.
  const bool wantVar = VarType != gdNone;
  if (ComputationType == gdPairwise)
    targetsOk = D != nullptr && (!wantVar || V != nullptr);
  else if (IsOverallKind(ComputationType))
    targetsOk = AvgD != nullptr && (!wantVar || AvgV != nullptr);
  else if (IsWithinKind(ComputationType))
    targetsOk = (NoOfGps == 0 || WithinGpD != nullptr) && (!wantVar || NoOfGps == 0 || WithinGpV != nullptr);
  else if (IsBetweenKind(ComputationType))
    targetsOk = (NoOfGps == 0 || GpD != nullptr) && (!wantVar || NoOfGps == 0 || GpV != nullptr);
  if (!targetsOk)
    RaiseDistError(DistErrInternal, "Distance computer doesn't have (was not provided with) enough memory.");
}

void TSeqDistBase::CheckGroups() {
  if (NoOfGps <= 0) return;
  if (static_cast<int>(GpId.size()) < NoOfSeqs)
    RaiseDistError(DistErrInternal, "Group/cluster designation missing for sequences");
  // Sizes are recounted from GpId, so whatever GpSize held before is dropped.
  GpSize.assign(NoOfGps, 0);
  for (int s = 0; s < NoOfSeqs; ++s) {
    if (GpId[s] < 0 || GpId[s] >= NoOfGps)
      RaiseDistError(DistErrInternal, "Group/cluster designation missing for sequences");
    ++GpSize[GpId[s]];
  }
  // Groups with at least two sequences, the only ones that have pairs inside them. A within-group
  // mean needs one such group; net means and the population kinds need two.
  int multi = 0;
  for (int g = 0; g < NoOfGps; ++g) {
    if (GpSize[g] == 0) RaiseDistError(DistErrInternal, "At least one group/cluster contains 0 sequences.");
    if (GpSize[g] > 1) ++multi;
  }
  if (ComputationType == gdWithinGroupMean && multi < 1)
    RaiseDistError(DistErrTooFewGroups, "No multi-sequence groups found.");
  if (ComputationType == gdNetGroupMean && multi < 2)
    RaiseDistError(DistErrTooFewGroups, "At least two groups with two or more sequences needed.");
  if ((ComputationType == gdAvgDiversityWithinSubPops || ComputationType == gdInterPopDiversity ||
       ComputationType == gdPropOfInterPopDiversity) &&
      multi < 2)
    RaiseDistError(DistErrTooFewGroups, "At least two populations with two or more sequences needed.");
}

void TSeqDistBase::AllocateWorkSpace() {
  const bool boot = VarType == gdBootstrapVar;
  WorkD = std::make_unique<TDistMatrixGuard>(NoOfSeqs, false);
  // At least one cell, even without groups. The diagonal counts pairs inside a group, the cells
  // below it pairs between two groups.
  GpPairCount.assign(std::max(NoOfGps, 1), std::vector<int32_t>(std::max(NoOfGps, 1), 0));
  if (ComputationType == gdPairwise) {
    PairBootD = std::make_unique<TDistMatrixGuard>(NoOfSeqs, false);
    if (boot) {
      PairBootCount.assign(NoOfSeqs, {});
      // Row i gets i + 1 counters, matching a lower triangle with its diagonal. Entries need their
      // own counters because a replicate can be valid for one pair and not for another.
      for (int i = 0; i < NoOfSeqs; ++i) PairBootCount[i].assign(i + 1, 0);
    }
  }
  if (IsBetweenKind(ComputationType) && NoOfGps > 0) {
    WorkGpD = std::make_unique<TDistMatrixGuard>(NoOfGps, false);
    if (boot) {
      GpBootCount.assign(NoOfGps, {});
      for (int g = 0; g < NoOfGps; ++g) GpBootCount[g].assign(g + 1, 0);
    }
  }
  if (NeedsWithinWork(ComputationType)) WorkWithinGpD.assign(NoOfGps, 0.0);
  if (boot && IsWithinKind(ComputationType)) WithinBootCount.assign(NoOfGps, 0);
  AvgBootCount = 0;
}

// Clears only the target that belongs to the current kind of computation, and skips it when it is
// null. Matrices are cleared in the lower triangle and on the diagonal.
void TSeqDistBase::ClearTargets(PDistanceMatrix pair, PDistanceMatrix groups, double* within,
                                double* overall) {
  if (ComputationType == gdPairwise && pair)
    for (int i = 0; i < NoOfSeqs; ++i) std::fill(pair[i], pair[i] + i + 1, 0.0);
  if (IsBetweenKind(ComputationType) && groups)
    for (int g = 0; g < NoOfGps; ++g) std::fill(groups[g], groups[g] + g + 1, 0.0);
  if (IsWithinKind(ComputationType) && within) std::fill(within, within + NoOfGps, 0.0);
  if (IsOverallKind(ComputationType) && overall) *overall = 0.0;
}

void TSeqDistBase::ClearValueTargets() {
  ClearTargets(D, GpD, WithinGpD, AvgD);
}
void TSeqDistBase::ClearVarianceTargets() {
  ClearTargets(V, GpV, WithinGpV, AvgV);
}

// ---- the two routes ----

bool TSeqDistBase::ComputeDistances() {
  return RunRoute(false);
}

bool TSeqDistBase::ComputeSimultaneousDistances() {
  return RunRoute(true);
}

bool TSeqDistBase::RunRoute(bool simultaneous) {
  FCancelled = false;
  FIncalculable.clear();
  FIncalculableCount = 0;
  FWarnings.clear();
  // Only the pair loop names a failed pair; the simultaneous route leaves the last one standing.
  if (!simultaneous) FailedPairI = FailedPairJ = -1;
  StartTime = Now();
  Validate();
  BeginComputation();
  // Done once, from the sequences as given; bootstrap replicates reuse these counts.
  ComputeDistinctCounts();
  // Short route: each pair is final as soon as it is computed, so no work matrices are needed and
  // nothing has to be averaged.
  if (ComputationType == gdPairwise && VarType != gdBootstrapVar) {
    bool done = true;
    if (simultaneous) {
      DoSimultaneousAnalysis(D, true);
    } else {
      UpdateProgressAndStatus(0, "Status", "Computing distances");
      const bool withVar = VarType == gdAnalyticalVar || VarType == gdMonteCarloTest;
      done = RunPairLoop(D, withVar ? V : nullptr, true);
    }
    EndTime = Now();
    return done;
  }
  AllocateWorkSpace();
  if (VarType == gdBootstrapVar) {
    // Has to come before the estimate below. It fills the value targets with replicate means and
    // clears the weight table at its end, so that the next pass counts each site once again.
    RunBootstrap(simultaneous);
    if (FCancelled) return false;
  }
  // Drops the replicate means; only the variances of the bootstrap are kept.
  ClearValueTargets();
  if (simultaneous)
    DoSimultaneousAnalysis(WorkD->Get(), true);
  else if (!RunPairLoop(WorkD->Get(), nullptr, true))
    return false;
  ComputeComponent();
  StoreResults();
  EndTime = Now();
  return true;
}

// ---- bootstrap ----

void TSeqDistBase::RunBootstrap(bool simultaneous) {
  // A non-empty table switches the whole pair loop to weighted counting through SiteWeights. Each
  // replicate overwrites its entries in place.
  FreqTable.assign(NoOfSites, 1);
  FreqTableLength = NoOfSites;
  if (DistPack) BootReps = DistPack->BootReps;
  // Going through the unsigned 32-bit type avoids sign extension: a seed of -1 becomes 4294967295.
  FBootEngine.seed(static_cast<uint64_t>(static_cast<uint32_t>(RandSeed)));
  // The targets serve as accumulators: the value target holds the running mean and the variance
  // target the sum of squared deviations, so both must start at zero.
  ClearValueTargets();
  ClearVarianceTargets();
  for (auto& row : PairBootCount) std::fill(row.begin(), row.end(), 0);
  for (auto& row : GpBootCount) std::fill(row.begin(), row.end(), 0);
  std::fill(WithinBootCount.begin(), WithinBootCount.end(), 0);
  AvgBootCount = 0;
  ParaSum.fill(0.0);
  ParaSqSum.fill(0.0);
  LastPercent = 0;
  for (int r = 0; r < BootReps; ++r) {
    // Stops between replicates. FCancelled makes the code after the loop skip the variances, and
    // RunRoute then returns false.
    if (IsCancelled()) {
      FCancelled = true;
      break;
    }
    BootstrapResampleFreqs(FreqTable, NoOfSites, FBootEngine);
    if (simultaneous) {
      DoSimultaneousAnalysis(WorkD->Get(), false);
      // This order fixes the meaning of the entries of ParaSum and ParaSqSum.
      const double p[6] = {K1, K2, FreqA, FreqT, FreqC, FreqG};
      for (int k = 0; k < 6; ++k) {
        ParaSum[k] += p[k];
        ParaSqSum[k] += p[k] * p[k];
      }
    } else if (!RunPairLoop(WorkD->Get(), nullptr, false)) {
      // RunPairLoop returns false only after a cancel, which has set FCancelled.
      break;
    }
    ComputeComponent();
    AccumulateBootstrap();
    // Widened before multiplying so that many replicates do not overflow. Replicate 5 of 200 gives
    // 2.
    const int percent = static_cast<int>(static_cast<int64_t>(r + 1) * 100 / BootReps);
    if (percent > LastPercent) {
      LastPercent = percent;
      UpdateProgress(percent);
    }
    UpdateStatus("Bootstrap Rep #", std::to_string(r + 1) + "/" + std::to_string(BootReps));
  }
  if (!FCancelled) {
    if (simultaneous && BootReps > 0)
      for (int k = 0; k < 6; ++k) {
        // The mean must be in place before the next line, which takes the mean of the squares
        // minus the squared mean and so turns ParaSqSum into a variance with divisor BootReps.
        ParaSum[k] /= BootReps;
        ParaSqSum[k] = ParaSqSum[k] / BootReps - ParaSum[k] * ParaSum[k];
      }
    FinishBootstrapVariances();
  }
  // Returns to unweighted sites, also after a cancel.
  FreqTable.clear();
  FreqTableLength = 0;
}

// Adds one replicate to the running figures of the current kind. Invalid entries are skipped
// rather than counted as zero, so each entry's counter tells how many replicates it really has.
void TSeqDistBase::AccumulateBootstrap() {
  const TDistType t = ComputationType;
  if (t == gdPairwise) {
    double** x = PairBootD->Get();
    for (int i = 1; i < NoOfSeqs; ++i)
      for (int j = 0; j < i; ++j)
        if (IsValidDistValue(x[i][j])) WelfordAdd(x[i][j], D[i][j], V[i][j], PairBootCount[i][j]);
  } else if (IsOverallKind(t)) {
    if (IsValidDistValue(WorkAvgD)) WelfordAdd(WorkAvgD, *AvgD, *AvgV, AvgBootCount);
  } else if (IsWithinKind(t)) {
    for (int g = 0; g < NoOfGps; ++g)
      if (IsValidDistValue(WorkWithinGpD[g]))
        WelfordAdd(WorkWithinGpD[g], WithinGpD[g], WithinGpV[g], WithinBootCount[g]);
  } else if (IsBetweenKind(t) && NoOfGps > 0) {
    double** x = WorkGpD->Get();
    for (int g = 1; g < NoOfGps; ++g)
      for (int h = 0; h < g; ++h)
        if (IsValidDistValue(x[g][h])) WelfordAdd(x[g][h], GpD[g][h], GpV[g][h], GpBootCount[g][h]);
  }
}

// Turns the sums of squared deviations into variances in place. It must run once, after the last
// replicate, since a second call would divide again.
void TSeqDistBase::FinishBootstrapVariances() {
  const TDistType t = ComputationType;
  if (t == gdPairwise) {
    for (int i = 1; i < NoOfSeqs; ++i)
      for (int j = 0; j < i; ++j) V[i][j] = WelfordVariance(V[i][j], PairBootCount[i][j]);
  } else if (IsOverallKind(t)) {
    *AvgV = WelfordVariance(*AvgV, AvgBootCount);
  } else if (IsWithinKind(t)) {
    for (int g = 0; g < NoOfGps; ++g) WithinGpV[g] = WelfordVariance(WithinGpV[g], WithinBootCount[g]);
  } else if (IsBetweenKind(t)) {
    for (int g = 1; g < NoOfGps; ++g)
      for (int h = 0; h < g; ++h) GpV[g][h] = WelfordVariance(GpV[g][h], GpBootCount[g][h]);
  }
}

// Copies the work results over the value targets. Matrices are written below the diagonal only;
// their diagonal keeps the zeros from ClearValueTargets.
void TSeqDistBase::StoreResults() {
  const TDistType t = ComputationType;
  if (t == gdPairwise) {
    for (int i = 1; i < NoOfSeqs; ++i)
      for (int j = 0; j < i; ++j) D[i][j] = (*PairBootD)[i][j];
  } else if (IsOverallKind(t)) {
    *AvgD = WorkAvgD;
  } else if (IsWithinKind(t)) {
    for (int g = 0; g < NoOfGps; ++g) WithinGpD[g] = WorkWithinGpD[g];
  } else if (IsBetweenKind(t)) {
    for (int g = 1; g < NoOfGps; ++g)
      for (int h = 0; h < g; ++h) GpD[g][h] = (*WorkGpD)[g][h];
  }
}

// ---- the pair loop ----

int32_t TSeqDistBase::PairSeed(int32_t seed, int i, int j) {
  // A fixed mix of the run's seed and the pair, so that a pair draws the same numbers on any thread.
  uint64_t h = static_cast<uint32_t>(seed);
  // Multiplying between the additions makes (i, j) and (j, i) enter differently, and the shifts
  // carry high bits down to the low ones that survive the mask.
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<uint32_t>(i);
  h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ULL + static_cast<uint32_t>(j);
  h ^= h >> 29;
  // Masking drops the sign bit and the final 1 rules out zero, so seeds are positive odd numbers.
  return static_cast<int32_t>(h & 0x7FFFFFFF) | 1;
}

// Runs on the calling thread only, so the callbacks need no locking. Within a row it looks at most
// once in 10 ms; at a row start it looks regardless of the clock.
void TSeqDistBase::PollCaller(bool rowStart) {
  const int64_t now = SteadyMs();
  if (!rowStart && now - FLastPollMs < 10) return;
  FLastPollMs = now;
  if (IsCancelled()) {
    FCancelled = true;
    // The other threads see this flag before their next pair.
    FStopLoop = true;
    return;
  }
  // At most one report in 300 ms. UpdateProgress may throw, and the callers of PollCaller catch
  // that.
  if (ReportProgress && FPairsTotal > 0 && now - FLastReportMs >= 300) {
    const int percent = static_cast<int>(std::lround(100.0 * FPairsDone.load() / FPairsTotal));
    UpdateProgress(std::min(percent, 100));
  }
}

// Body of each thread, the caller included. Shared state is reached through this object, while the
// per-pair fields and the random generator belong to worker. A row is handed to one thread only,
// so its cells are written without a lock; failures are collected locally and merged once at the
// end.
void TSeqDistBase::ComputeRows(TSeqDistBase& worker, bool isCaller, PDistanceMatrix distTarget,
                               PDistanceMatrix varTarget, bool recordFailures, TLoopFailure& failures) {
  std::vector<TIncalculablePair> recorded;
  int64_t recordedCount = 0;
  int lastI = -1, lastJ = -1, lastCode = 0;
  std::string lastMsg;
  try {
    for (;;) {
      if (FStopLoop.load(std::memory_order_relaxed)) break;
      const int i = FNextRow.fetch_add(1);
      // Rows after a known failing row cannot change which failure comes first. Earlier rows were
      // handed out before it and run on: if row 7 fails while row 5 is in progress, a failure in
      // row 5 still replaces it.
      if (i >= NoOfSeqs || i > failures.FirstFailRow.load()) break;
      if (isCaller) {
        PollCaller(true);
        if (FStopLoop.load()) break;
      }
      for (int j = 0; j < i; ++j) {
        if (isCaller) PollCaller(false);
        if (FStopLoop.load(std::memory_order_relaxed)) break;
        // Without this reset a pair that sets no value would pass on the result of the previous
        // one.
        worker.PairDistance = InvalidDistValue;
        worker.PairVariance = InvalidDistValue;
        // Reseeding per pair makes the draws independent of the thread and of the pairs computed
        // before.
        worker.FRan1.SetRan1Seed(PairSeed(RandSeed, i, j));
        try {
          worker.ComputePairDistance(i, j);
        } catch (const EDistComputationError& e) {
          if (FailOnIncalculable) {
            std::lock_guard<std::mutex> g(failures.Lock);
            // Keeps the smallest pair in loop order. Tested under the lock, because another thread
            // may have recorded a failure in the meantime.
            if (i < failures.FirstFailRow.load() ||
                (i == failures.FirstFailRow.load() && j < failures.FirstFailCol)) {
              failures.FirstFailRow = i;
              failures.FirstFailCol = j;
              failures.PairError = std::current_exception();
            }
            // Ends this row; the row test above then decides whether the thread goes on.
            break;
          }
          worker.PairDistance = InvalidDistValue;
          worker.PairVariance = InvalidDistValue;
          lastI = i;
          lastJ = j;
          lastCode = e.ErrorCode;
          lastMsg = e.what();
          if (recordFailures) {
            ++recordedCount;
            // Only the list is limited; recordedCount goes on counting.
            if (recorded.size() < MaxRecordedIncalculable) recorded.push_back({i, j, e.ErrorCode, e.what()});
          }
        }
        distTarget[i][j] = worker.PairDistance;
        if (varTarget) varTarget[i][j] = worker.PairVariance;
      }
      // Row i holds i pairs. The sum feeds only the percentage shown.
      FPairsDone.fetch_add(i);
    }
  } catch (...) {
    std::lock_guard<std::mutex> g(failures.Lock);
    if (!failures.FatalError) failures.FatalError = std::current_exception();
    FStopLoop = true;
  }
  std::lock_guard<std::mutex> g(failures.Lock);
  failures.RecordedCount += recordedCount;
  failures.Recorded.insert(failures.Recorded.end(), recorded.begin(), recorded.end());
  // Merging by position instead of by time gives the same last failure for any distribution of
  // rows.
  if (lastI > failures.LastI || (lastI == failures.LastI && lastJ > failures.LastJ)) {
    failures.LastI = lastI;
    failures.LastJ = lastJ;
    failures.LastCode = lastCode;
    failures.LastMsg = lastMsg;
  }
}

bool TSeqDistBase::RunPairLoop(PDistanceMatrix distTarget, PDistanceMatrix varTarget, bool recordFailures) {
  BeginPairLoop();
  FStopLoop = false;
  // Row 0 has no pairs.
  FNextRow = 1;
  FPairsDone = 0;
  FPairsTotal = static_cast<int64_t>(NoOfSeqs) * (NoOfSeqs - 1) / 2;
  FLastPollMs = 0;
  const int64_t work = FPairsTotal * std::max(1, WeightedSiteCount());
  // More threads than rows would find nothing to do.
  int threads = std::max(1, std::min(NumThreads, NoOfSeqs - 1));
  // One thread for each full 65536 site comparisons: 50 sequences of 100 sites are 1225 * 100 =
  // 122500 comparisons, which gives 1, so the caller works alone.
  threads = static_cast<int>(std::min<int64_t>(threads, std::max<int64_t>(1, work / MinWorkPerExtraThread)));

  TLoopFailure failures;
  std::vector<std::unique_ptr<TSeqDistBase>> clones;
  std::vector<std::thread> pool;
  // A worker that starts a loop itself hands on the table it was given.
  const TArrayOfInteger* weights = FSharedFreqTable ? FSharedFreqTable : &FreqTable;
  for (int t = 1; t < threads; ++t) {
    auto c = Clone();
    // The clone's own table is dropped and the shared one read instead, so the owner must not
    // change its weights until the threads have been joined.
    c->FreqTable.clear();
    c->FSharedFreqTable = weights;
    clones.push_back(std::move(c));
  }
  // Set before the first thread starts, because a quick thread may count itself out while others
  // are still being created.
  FRunningWorkers = static_cast<int>(clones.size());
  for (auto& c : clones) {
    TSeqDistBase* worker = c.get();
    try {
      pool.emplace_back([this, worker, distTarget, varTarget, recordFailures, &failures] {
        ComputeRows(*worker, false, distTarget, varTarget, recordFailures, failures);
        --FRunningWorkers;
      });
    } catch (const std::system_error&) {
      // Fewer threads: the rows are handed out on demand, so the others take this one's share.
      --FRunningWorkers;
    }
  }
  // The calling thread works as well, so the loop completes even if no other thread could be
  // started.
  ComputeRows(*this, true, distTarget, varTarget, recordFailures, failures);
  // The caller keeps answering cancel and progress while the other threads finish their rows.
  while (FRunningWorkers.load() > 0) {
    if (!FStopLoop.load()) {
      try {
        PollCaller(false);
      } catch (...) {
        std::lock_guard<std::mutex> g(failures.Lock);
        if (!failures.FatalError) failures.FatalError = std::current_exception();
        FStopLoop = true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Nothing may leave the function before this point: the threads use failures and the clones,
  // which are local.
  for (auto& th : pool) th.join();
  // Order of precedence: an unexpected exception, then a failed pair, then a cancel.
  if (failures.FatalError) std::rethrow_exception(failures.FatalError);
  if (failures.PairError) {
    FailedPairI = failures.FirstFailRow.load();
    FailedPairJ = failures.FirstFailCol;
    try {
      // Thrown again inside the try to get at its code and text; the handler copies them to the
      // object and passes the same exception on.
      std::rethrow_exception(failures.PairError);
    } catch (const EDistComputationError& e) {
      LastErrorCode = e.ErrorCode;
      LastErrorMsg = e.what();
      throw;
    }
  }
  if (FCancelled) {
    LastErrorCode = DistErrUserStopped;
    LastErrorMsg = "User stopped the computation";
    return false;
  }
  // Without the policy to fail, the loop succeeds even with incalculable pairs; the last one in
  // loop order is left in the error fields as a notice.
  if (failures.LastI >= 0) {
    FailedPairI = failures.LastI;
    FailedPairJ = failures.LastJ;
    LastErrorCode = failures.LastCode;
    LastErrorMsg = failures.LastMsg;
  } else {
    LastErrorCode = 0;
    LastErrorMsg.clear();
  }
  // Bootstrap replicates pass false, so their failures do not enter the list for the user.
  if (recordFailures) {
    std::sort(failures.Recorded.begin(), failures.Recorded.end(),
              [](const TIncalculablePair& a, const TIncalculablePair& b) {
                return a.I != b.I ? a.I < b.I : a.J < b.J;
              });
    // Each thread may bring a full list, so the merged one can exceed the limit. A thread takes
    // its rows in rising order, so after sorting the entries kept are the first failures in loop
    // order, whatever the number of threads.
    if (failures.Recorded.size() > MaxRecordedIncalculable) failures.Recorded.resize(MaxRecordedIncalculable);
    FIncalculable = std::move(failures.Recorded);
    FIncalculableCount = failures.RecordedCount;
  }
  return true;
}

// ---- group statistics ----

void TSeqDistBase::ComputeDistinctCounts() {
  FDistinctCounts.clear();
  // Only the two diversity kinds with the n / (n - 1) correction read these counts.
  if (ComputationType != gdAvgDiversityWithinSubPops && ComputationType != gdAvgDiversityForEntirePop) return;
  std::vector<const char*> seqs;
  for (int s = 0; s < NoOfSeqs; ++s) seqs.push_back((*Sequences)[s].data());
  TUniqueSequenceCounter counter(seqs, NoOfSites);
  if (ComputationType == gdAvgDiversityWithinSubPops) {
    counter.Initialize(std::vector<int32_t>(GpId.begin(), GpId.begin() + NoOfSeqs));
    for (int g = 0; g < NoOfGps; ++g) FDistinctCounts.push_back(counter.DistinctCount(g));
  } else {
    // The whole population is counted as one group with number 0.
    counter.Initialize(std::vector<int32_t>(NoOfSeqs, 0));
    FDistinctCounts.push_back(counter.DistinctCount(0));
  }
}

// Condenses the pair distances in WorkD into the quantity asked for and leaves it in the work
// fields. Replicates and the final estimate go through the same steps, so their results can be
// compared. Without a work matrix it does nothing.
void TSeqDistBase::ComputeComponent() {
  double** w = WorkD ? WorkD->Get() : nullptr;
  if (w == nullptr) return;
  // Mean over the valid pairs only; without one the result is invalid rather than zero.
  auto overallMean = [&] {
    double sum = 0;
    int64_t count = 0;
    for (int i = 1; i < NoOfSeqs; ++i)
      for (int j = 0; j < i; ++j)
        if (IsValidDistValue(w[i][j])) {
          sum += w[i][j];
          ++count;
        }
    return count > 0 ? sum / count : InvalidDistValue;
  };
  // Uses the diagonal of GpPairCount. A group of one sequence has no pairs and gets
  // InvalidDistValue.
  auto withinMeans = [&] {
    std::vector<double> sum(NoOfGps, 0.0);
    for (int g = 0; g < NoOfGps; ++g) GpPairCount[g][g] = 0;
    for (int i = 1; i < NoOfSeqs; ++i)
      for (int j = 0; j < i; ++j)
        if (GpId[i] == GpId[j] && IsValidDistValue(w[i][j])) {
          sum[GpId[i]] += w[i][j];
          ++GpPairCount[GpId[i]][GpId[i]];
        }
    for (int g = 0; g < NoOfGps; ++g)
      WorkWithinGpD[g] = GpPairCount[g][g] > 0 ? sum[g] / GpPairCount[g][g] : InvalidDistValue;
  };
  // Uses the cells below the diagonal of GpPairCount, so it does not disturb withinMeans. The
  // larger group number becomes the row, whichever sequence it came from.
  auto betweenMeans = [&] {
    double** b = WorkGpD->Get();
    for (int g = 0; g < NoOfGps; ++g)
      for (int h = 0; h <= g; ++h) {
        b[g][h] = 0.0;
        if (h < g) GpPairCount[g][h] = 0;
      }
    for (int i = 1; i < NoOfSeqs; ++i)
      for (int j = 0; j < i; ++j) {
        const int g = std::max(GpId[i], GpId[j]);
        const int h = std::min(GpId[i], GpId[j]);
        if (g != h && IsValidDistValue(w[i][j])) {
          b[g][h] += w[i][j];
          ++GpPairCount[g][h];
        }
      }
    for (int g = 1; g < NoOfGps; ++g)
      for (int h = 0; h < g; ++h)
        b[g][h] = GpPairCount[g][h] > 0 ? b[g][h] / GpPairCount[g][h] : InvalidDistValue;
  };
  // Unweighted mean over the groups. One group without a valid mean makes the result invalid, and
  // that includes a group of a single sequence.
  auto meanWithin = [&] {
    if (NoOfGps == 0) return InvalidDistValue;
    double sum = 0;
    for (int g = 0; g < NoOfGps; ++g) {
      if (!IsValidDistValue(WorkWithinGpD[g])) return InvalidDistValue;
      sum += WorkWithinGpD[g];
    }
    return sum / NoOfGps;
  };
  switch (ComputationType) {
    case gdPairwise:
      for (int i = 1; i < NoOfSeqs; ++i)
        for (int j = 0; j < i; ++j) (*PairBootD)[i][j] = w[i][j];
      break;
    case gdOverallMean:
      WorkAvgD = overallMean();
      break;
    case gdWithinGroupMean:
      withinMeans();
      break;
    case gdBetweenGroupMean:
      // Without groups WorkGpD has not been allocated.
      if (NoOfGps > 0) betweenMeans();
      break;
    case gdNetGroupMean: {
      betweenMeans();
      withinMeans();
      double** b = WorkGpD->Get();
      for (int g = 1; g < NoOfGps; ++g)
        for (int h = 0; h < g; ++h) {
          if (!IsValidDistValue(b[g][h])) continue;
          // A group of one sequence has no inner distance to subtract. For larger groups half of
          // each inner mean goes off: 0.10 between with 0.02 and 0.04 within gives 0.10 - 0.01 -
          // 0.02 = 0.07.
          const bool gMulti = GpSize[g] > 1, hMulti = GpSize[h] > 1;
          if ((gMulti && !IsValidDistValue(WorkWithinGpD[g])) ||
              (hMulti && !IsValidDistValue(WorkWithinGpD[h]))) {
            b[g][h] = InvalidDistValue;
            continue;
          }
          if (gMulti) b[g][h] -= 0.5 * WorkWithinGpD[g];
          if (hMulti) b[g][h] -= 0.5 * WorkWithinGpD[h];
        }
      break;
    }
    case gdAvgDiversityWithinSubPops:
      withinMeans();
      for (int g = 0; g < NoOfGps; ++g) {
        const double n = FDistinctCounts[g];
        // With one distinct sequence the correction would divide by zero, and there is no
        // diversity to correct. With 3 distinct sequences a mean of 0.02 becomes 0.02 * 3 / 2 =
        // 0.03.
        if (n <= 1)
          WorkWithinGpD[g] = 0.0;
        else if (IsValidDistValue(WorkWithinGpD[g]))
          WorkWithinGpD[g] = WorkWithinGpD[g] * n / (n - 1);
      }
      break;
    case gdAvgDiversityForEntirePop: {
      const double mean = overallMean();
      const double n = FDistinctCounts[0];
      WorkAvgD = n <= 1 ? 0.0 : (IsValidDistValue(mean) ? mean * n / (n - 1) : InvalidDistValue);
      break;
    }
    case gdInterPopDiversity:
    case gdPropOfInterPopDiversity: {
      withinMeans();
      const double wBar = meanWithin();
      const double dBar = overallMean();
      // An overall mean of 0.05 and a within mean of 0.04 give 0.01 between populations, or a
      // share of 0.01 / 0.05 = 0.2.
      if (!IsValidDistValue(wBar) || !IsValidDistValue(dBar))
        WorkAvgD = InvalidDistValue;
      else if (ComputationType == gdInterPopDiversity)
        WorkAvgD = dBar - wBar;
      else
        // Identical sequences everywhere: no diversity, so no share of it between populations.
        WorkAvgD = dBar == 0.0 ? 0.0 : (dBar - wBar) / dBar;
      break;
    }
    default:
      break;
  }
}

// ---- composition statistics ----

Extended TSeqDistBase::ComputeCompositionStatistic(int noOfStates, int missingState, const uint8_t* a,
                                                   const uint8_t* b) {
  // Keeps the state indices inside the fixed-size count arrays.
  const int k = std::clamp(noOfStates, 0, static_cast<int>(StateCountA.size()));
  StateCountA.fill(0);
  StateCountB.fill(0);
  const int32_t* weights = SiteWeights();
  int64_t d = 0;
  for (int s = 0; s < SitesToScan; ++s) {
    const int x = a[s], y = b[s];
    // A site counts for both sequences or for neither, so nA and nB come out equal.
    if (x == missingState || y == missingState || x >= k || y >= k) continue;
    const int64_t w = weights ? weights[s] : 1;
    StateCountA[x] += w;
    StateCountB[y] += w;
    if (x != y) d += w;
  }
  double nA = 0, nB = 0;
  for (int s = 0; s < k; ++s)
    if (StateCountA[s] + StateCountB[s] > 0) {
      nA += StateCountA[s];
      nB += StateCountB[s];
    }
  // Without usable sites the divisions below would have a zero divisor.
  if (nA <= 0 || nB <= 0) return 0.0;
  Extended sum = 0;
  for (int s = 0; s < k; ++s) {
    const double ca = static_cast<double>(StateCountA[s]), cb = static_cast<double>(StateCountB[s]);
    const double fa = ca / nA, fb = cb / nB;
    // Handled before the shortcut for equal counts, because here equal frequencies add to the sum;
    // in the other measures they add zero.
    if (DistComponent == gdNei1983Dist) {
      sum += std::sqrt(fa * fb);
      continue;
    }
    // Also skips states that neither sequence holds, where fa + fb would be zero.
    if (ca == cb) continue;
    switch (DistComponent) {
      case gdBhattacharyaDist:
        sum += std::fabs(fa - fb) / (fa + fb);
        break;
      case gdManhattanDist:
      case gdProvostiDist:
        sum += std::fabs(fa - fb);
        break;
      case gdRogersDist:
        sum += (fa - fb) * (fa - fb);
        break;
      default:
        // Works on counts, not frequencies: counts of 10 against 7 and 5 against 8 give 9 + 9 =
        // 18, and half of it, 9, is returned.
        sum += (ca - cb) * (ca - cb);
        break;
    }
  }
  switch (DistComponent) {
    case gdRogersDist:
      return std::sqrt(0.5 * sum);
    case gdNei1983Dist:
      return 1.0 - sum;
    case gdCountDisparityDist:
      // d is the weighted number of differing sites; a negative excess counts as none.
      return std::max<Extended>(0.5 * sum - d, 0.0);
    default:
      return 0.5 * sum;
  }
}

// The pack chooses between the simulation test, the disparity index and the plain statistic per
// site. A pair without differences skips the statistic and gets 1 from the test and 0 from the
// other two.
void TSeqDistBase::ComputeCompositionPairStatistic(double nd, double n, int noOfStates, int missingState,
                                                   const uint8_t* a, const uint8_t* b) {
  PairDistance = 0;
  PairVariance = 0;
  const auto holds = [&](TDistType t) { return DistPack != nullptr && DistPack->DoesContain(t); };
  if (holds(gdDisparityIndexTest)) {
    if (HasSiteWeights()) {
      LastErrorCode = DistErrInternal;
      LastErrorMsg = "Disparity Index Test cannot have FreqTable non-nil.";
      return;
    }
    if (nd == 0) {
      PairDistance = 1;
      return;
    }
    const Extended s = ComputeCompositionStatistic(noOfStates, missingState, a, b);
    // Hands over the excess of the statistic over the number of differences, which the test
    // compares with the same excess in simulated pairs.
    DisparityIndexTest(nd, n, noOfStates, s - nd, a, b, missingState);
  } else if (holds(gdDisparityIndex)) {
    if (nd > 0)
      PairDistance =
          std::max<double>((ComputeCompositionStatistic(noOfStates, missingState, a, b) - nd) / n, 0.0);
  } else if (nd > 0) {
    PairDistance = ComputeCompositionStatistic(noOfStates, missingState, a, b) / n;
  }
}

// Monte Carlo test of the composition difference. Each replicate starts from two equal random
// sequences drawn from the pooled states of the pair and changes them until they differ at nd
// positions. PairDistance becomes the share of replicates whose excess is at least the observed
// one, and PairVariance carries the observed excess per site.
void TSeqDistBase::DisparityIndexTest(double nd, double n, int noOfStates, Extended observed,
                                      const uint8_t* a, const uint8_t* b, int missingState) {
  if (HasSiteWeights()) {
    LastErrorCode = DistErrInternal;
    LastErrorMsg = "Disparity Index Test cannot have FreqTable non-nil.";
    return;
  }
  // No excess at all cannot be significant, so the simulation is spared.
  if (observed <= 0) {
    PairDistance = 1;
    PairVariance = 0;
    return;
  }
  PairVariance = observed / n;
  const int sites = static_cast<int>(n);
  std::vector<uint8_t> p, q;
  p.reserve(sites);
  q.reserve(sites);
  for (int s = 0; s < SitesToScan; ++s) {
    if (a[s] == missingState || b[s] == missingState || a[s] >= noOfStates || b[s] >= noOfStates) continue;
    p.push_back(b[s]);
    q.push_back(a[s]);
  }
  // n from the caller must equal the sites kept by the filter above, because the draws use it as
  // the length of p and q.
  if (static_cast<int>(p.size()) != sites || sites < 1) {
    LastErrorCode = DistErrInternal;
    LastErrorMsg = "Disparity Index Test has site number mismatch.";
    PairDistance = InvalidDistValue;
    return;
  }
  if (nd == 0) {
    PairDistance = 1;
    PairVariance = 0;
    return;
  }
  const int reps = DistPack ? DistPack->BootReps : BootReps;
  if (reps < 1) {
    LastErrorCode = DistErrInternal;
    LastErrorMsg = "Disparity Index Test needs at least one replicate.";
    PairDistance = InvalidDistValue;
    return;
  }
  const int differences = static_cast<int>(nd);
  std::vector<uint8_t> c(sites), e(sites);
  std::vector<int64_t> countC(noOfStates), countE(noOfStates);
  auto draw = [&] {
    // Draws from both sequences as one pool: with 100 sites, 30 picks p[30] and 130 picks q[30].
    const int r = FRan1.RandomInt(2 * sites);
    return r < sites ? p[r] : q[r - sites];
  };
  int exceeded = 0;
  for (int rep = 0; rep < reps; ++rep) {
    // One draw for both sequences, so they start equal and k starts at 0.
    for (int s = 0; s < sites; ++s) c[s] = e[s] = draw();
    int k = 0;
    // Random writes settle where a share 1 - Σπ² of positions differ; more differences than that are
    // practically never reached, so the simulation gives up instead of running for ever.
    int64_t budget = 50 * static_cast<int64_t>(sites) + 1000;
    // k is the present number of differing positions. It can fall again when a write happens to
    // restore equality, so the loop runs until the target is reached instead of for a fixed number
    // of writes.
    while (k < differences) {
      if (--budget < 0) {
        LastErrorCode = DistErrInternal;
        LastErrorMsg = "Disparity Index Test cannot simulate as many differences as the pair has.";
        PairDistance = InvalidDistValue;
        return;
      }
      const uint8_t state = draw();
      const int pos = FRan1.RandomInt(sites);
      // Equality is noted before and after the write, since a write that leaves the position equal
      // or leaves it different must not change k.
      const bool wasEqual = c[pos] == e[pos];
      if (FRan1.RandomInt(2) == 0)
        c[pos] = state;
      else
        e[pos] = state;
      const bool nowEqual = c[pos] == e[pos];
      if (!wasEqual && nowEqual) --k;
      if (wasEqual && !nowEqual) ++k;
    }
    std::fill(countC.begin(), countC.end(), 0);
    std::fill(countE.begin(), countE.end(), 0);
    for (int s = 0; s < sites; ++s) {
      ++countC[c[s]];
      ++countE[e[s]];
    }
    double sum = 0;
    for (int s = 0; s < noOfStates; ++s)
      sum += static_cast<double>((countC[s] - countE[s]) * (countC[s] - countE[s]));
    // Same form as the observed value: half the sum of squared count differences minus the
    // differences. Counts replicates that stay strictly below the observed excess.
    if (observed > 0.5 * sum - nd) ++exceeded;
  }
  // With 970 of 1000 replicates below the observed value the result is 0.03.
  PairDistance = 1.0 - static_cast<double>(exceeded) / reps;
}

}  // namespace kest
