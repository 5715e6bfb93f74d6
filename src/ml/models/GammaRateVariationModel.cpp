/*
 * Estimates how substitution rates vary among sites, by a gamma shape and a share of invariant
 * sites, and measures pairwise distances under that variation. Start values come from a summary of
 * the sequences and are then refined against a tree's likelihood by Newton steps in which shape
 * and share take turns. Distances follow another path: two sequences are reduced to a matrix of
 * state pair counts, and the distance that makes those counts most likely is searched. All paths
 * share Gamma, Rate, Invar and Freq, so Rate has to be recomputed whenever Gamma changes, and the
 * frequencies have to be set before a distance is asked for. The rest copies, describes, saves and
 * reloads this state.
 */
#include "ml/models/GammaRateVariationModel.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "core/AnalysisCodes.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "gamma/GammaFuncs.h"
#include "ml/models/ComputeDistMatrixThread.h"
#include "ml/models/ModelInfo.h"
#include "ml/tree/MLTree.h"

namespace kest {

// A shape above 1e-12 counts as given by the caller and is held fixed; zero means it is still to
// be estimated. The category rates are not computed here.
TGammaRateVariationModel::TGammaRateVariationModel(bool UseInvar_, Extended Gamma_, int32_t NoOfRates_)
    : TSubstitutionModel(UseInvar_, NoOfRates_), FixedGamma(Gamma_ > 1e-12), Gamma(Gamma_) {}

// The request is lowered to the core count when it reaches or exceeds it: with 8 cores, 16 becomes
// 8 and 4 stays 4. A core count of 0 sets no cap, and a request below 1 becomes 1.
TGammaRateVariationModel::TGammaRateVariationModel(bool UseInvar_, Extended Gamma_, int32_t NoOfRates_,
                                                   int32_t NoOfThreads_)
    : TGammaRateVariationModel(UseInvar_, Gamma_, NoOfRates_) {
  const int cores = GetNumberOfCores();
  if (cores > 0 && cores <= NoOfThreads_)
    NoOfThreads = cores;
  else
    NoOfThreads = NoOfThreads_ < 1 ? 1 : NoOfThreads_;
}

Extended TGammaRateVariationModel::ClampGamma(Extended g) {
  // Written as a negated comparison so that NaN, which fails every comparison, also ends at the
  // lower bound.
  if (!(g >= kMinGamma)) return kMinGamma;
  return g > kMaxGamma ? kMaxGamma : g;
}

// Ignored with a single rate category, where the shape has no effect. The value is stored
// unclamped; one outside the allowed range also releases FixedGamma, so that OptimizeGamma may
// move it. A value inside the range leaves FixedGamma as it was.
void TGammaRateVariationModel::SetGamma(Extended Value) {
  if (NoOfRates == 1) return;
  Gamma = Value;
  ComputeRates();
  if (Value < kMinGamma || Value > kMaxGamma) FixedGamma = false;
}

void TGammaRateVariationModel::ComputeRates() {
  // The category function writes through a raw pointer, so the vector must have its full size
  // first.
  Rate.resize(static_cast<size_t>(NoOfRates));
  ComputeGammaCategoryRates(NoOfRates, Rate.data(), NoOfRates - 1, Gamma);
}

// Evaluates the tree with whatever Rate and Invar hold now. The branch matrices must be rebuilt
// first, since they depend on both. The value is only returned; the optimizers call
// SetLogLikelihood themselves once they try a real move.
Extended TGammaRateVariationModel::LogLikelihoodAtRates(TMLTree& Tree) {
  Tree.ComputeAllProb();
  return Tree.ComputeLogLikelihood();
}

// One safeguarded Newton step on the shape. Tree.LogLikelihood must belong to the current
// parameters on entry, because it serves as the middle point of the differences and as the mark a
// move must reach. Gamma must be above zero, since the probe distance h is a thousandth of it and
// is divided by.
void TGammaRateVariationModel::OptimizeGamma(TMLTree& Tree) {
  if (NoOfRates == 1 || FixedGamma) return;
  const Extended L0 = Tree.LogLikelihood;
  const Extended g0 = Gamma;
  const Extended h = g0 / 1000.0;

  Rate.resize(static_cast<size_t>(NoOfRates));
  // The probes change only Rate and leave Gamma alone; every way out below recomputes Rate from
  // the Gamma finally chosen.
  ComputeGammaCategoryRates(NoOfRates, Rate.data(), NoOfRates - 1, g0 + h);
  const Extended Lplus = LogLikelihoodAtRates(Tree);
  ComputeGammaCategoryRates(NoOfRates, Rate.data(), NoOfRates - 1, g0 - h);
  const Extended Lminus = LogLikelihoodAtRates(Tree);

  // Central differences: D1 is the slope and D2 the curvature of the log likelihood at g0. Near a
  // maximum -D1/D2 leads to the top, and 1/sqrt(|D2|) is the usual standard error of the estimate.
  const Extended D1 = (Lplus - Lminus) / h * 0.5;
  const Extended D2 = ((Lplus - L0) - (L0 - Lminus)) / h / h;
  Extended step = 0, se = 0;
  if (std::fabs(D2) >= 1e-12) {
    step = -D1 / D2;
    se = std::sqrt(std::fabs(1.0 / D2));
  }
  // On a curve that is not concave (above the best shape the likelihood flattens out) the Newton step and
  // its standard error mean nothing: the shape moves by a factor towards the better probe instead. A move
  // that overshoots is shortened before the shape is left where it was: a shape kept for one step would be
  // kept for good, the next cycle taking the same probes.
  const bool convex = D2 >= 0 && (Lplus > L0 || Lminus > L0);
  // The move is held between one standard error down and three up. With se = 0.1, a step of 0.5
  // becomes 0.3 and one of -0.5 becomes -0.1. A curvature too small to use left both at zero, so
  // the shape then stays put.
  if (!convex) {
    if (step > 3.0 * se) step = 3.0 * se;
    if (step < -se) step = -se;
  }
  // Factors for the non-concave case, from bold to cautious. From g0 = 0.5 with the upper probe
  // better, the trials are 1.0, 0.625, 0.525 and 0.505.
  const Extended up[] = {2.0, 1.25, 1.05, 1.01}, down[] = {0.5, 0.8, 0.95, 0.99};
  for (int trial = 0; trial < 4; ++trial) {
    Gamma = ClampGamma(convex ? g0 * (Lplus > Lminus ? up[trial] : down[trial]) : g0 + step);
    step /= 4;
    ComputeRates();
    Tree.ComputeAllProb();
    Tree.SetLogLikelihood(Tree.ComputeLogLikelihood());
    // An equal likelihood is accepted too, so a zero step ends at the first trial.
    if (Tree.LogLikelihood >= L0) return;
  }
  // No trial held the likelihood, so the old shape returns. Rates, branch matrices and stored
  // likelihood were overwritten by the trials and have to be rebuilt with it.
  Gamma = g0;
  ComputeRates();
  Tree.ComputeAllProb();
  Tree.SetLogLikelihood(Tree.ComputeLogLikelihood());
}

// The same scheme for the share of invariant sites, with the gamma rates left untouched. Without
// any invariant site in the data there is nothing to fit.
void TGammaRateVariationModel::OptimizeInvar(TMLTree& Tree) {
  if (!UseInvar || NoOfInvarSites == 0) return;
  Extended L0 = Tree.LogLikelihood;
  // A share of zero would give a probe distance of zero and a division by it. After the lift to
  // 1e-9 the tree's stored likelihood no longer fits, so the reference value is taken again.
  if (Invar < 1e-9) {
    Invar = 1e-9;
    L0 = LogLikelihoodAtRates(Tree);
  }
  const Extended p0 = Invar;
  const Extended h = p0 / 1000.0;
  Invar = p0 + h;
  const Extended Lplus = LogLikelihoodAtRates(Tree);
  Invar = p0 - h;
  const Extended Lminus = LogLikelihoodAtRates(Tree);

  const Extended D1 = (Lplus - Lminus) / h * 0.5;
  const Extended D2 = ((Lplus - L0) - (L0 - Lminus)) / h / h;
  // The upper bound for the share; the trials below are cut to the range from 0 to f.
  const Extended f = InvarClassShare();
  Extended target = std::fabs(D2) > 0 ? p0 - D1 / D2 : p0;
  // As for the shape: on a curve that is not concave the step goes halfway to the bound on the better side,
  // and a step that overshoots is shortened before the proportion is left where it was.
  if (D2 >= 0 && (Lplus > L0 || Lminus > L0)) target = Lplus > Lminus ? p0 + (f - p0) / 2 : p0 / 2;
  // Trials go the full step, then a quarter, a sixteenth and a sixty-fourth. With p0 = 0.2, f =
  // 0.4 and a non-concave curve rising upwards, the target is 0.3 and the trials are 0.3, 0.225,
  // 0.20625 and about 0.2016.
  Extended step = target - p0;
  for (int trial = 0; trial < 4; ++trial, step /= 4) {
    Invar = p0 + step;
    // The negated test also turns a NaN into 0.
    if (!(Invar >= 0)) Invar = 0;
    if (Invar > f) Invar = f;
    Tree.ComputeAllProb();
    Tree.SetLogLikelihood(Tree.ComputeLogLikelihood());
    if (Tree.LogLikelihood >= L0) return;
  }
  Invar = p0;
  Tree.ComputeAllProb();
  Tree.SetLogLikelihood(Tree.ComputeLogLikelihood());
}

// Shape and share influence each other, so they are refined in turn until a whole cycle changes
// the likelihood by less than Delta, or MaxIter cycles are done. ParamsReady is set in either
// case.
void TGammaRateVariationModel::OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) {
  for (int i = 0; i < MaxIter; ++i) {
    if (Progress)
      Progress(static_cast<int32_t>(static_cast<Extended>(i) / MaxIter * 100), "Optimizing rate parameters");
    const Extended L = Tree.LogLikelihood;
    OptimizeGamma(Tree);
    OptimizeInvar(Tree);
    if (std::fabs(Tree.LogLikelihood - L) < Delta) break;
  }
  ParamsReady = true;
}

// The change is taken without its sign, so a small loss ends the rounds as a small gain does.
// Round 5 with MaxIter 20 reports 25 percent.
bool TGammaRateVariationModel::EndOfRound(const TMLTree& Tree, Extended Lcycle, int32_t i,
                                          const TModelProgressEvent& Progress, const char* status) const {
  if (Progress) Progress(static_cast<int32_t>(Round(static_cast<Extended>(i) / MaxIter * 100)), status);
  return std::fabs(Tree.LogLikelihood - Lcycle) < Delta || i >= MaxIter;
}

// Method of moments: for counts of changes per site with mean m and variance v, gamma-distributed
// rates give the shape m * m / (v - m). A variance not above the mean shows no rate variation and
// yields the upper bound. Invar must already be set, as SummarizeSeqs is run before this.
void TGammaRateVariationModel::EstimateGammaFromMoments(int32_t UsedSites, int32_t /*UnchangedSites*/,
                                                        double RateSum, double RateSqSum) {
  if (NoOfRates == 1) return;
  // Without a used site the sites tell nothing about rate variation: the upper shape, as for equal rates.
  auto shape = [](Extended g, Extended h) { return ClampGamma(h > g ? g * g / (h - g) : kMaxGamma); };
  if (UsedSites <= 0) {
    Gamma = GammaNoInvar = kMaxGamma;
    ComputeRates();
    return;
  }
  // For 100 sites with RateSum 50 and RateSqSum 100, m = 0.5, s2 = 1 and v = 0.75, so the shape
  // without invariant sites is 0.25 / 0.25 = 1.
  const Extended n = UsedSites;
  const Extended m = RateSum / n;
  const Extended s2 = RateSqSum / n;
  const Extended v = s2 - m * m;
  Extended g = m, h = v;
  // Invariant sites add nothing to either sum, so dividing by 1 - Invar gives the moments of the
  // variable sites alone. With Invar = 0.2 the example above becomes g = 0.625, h = 0.859 and a
  // shape of about 1.67: part of the variation is now explained by the invariant class.
  if (UseInvar && Invar < 1.0) {
    g = m / (1.0 - Invar);
    h = s2 / (1.0 - Invar) - g * g;
  }
  Gamma = shape(g, h);
  ComputeRates();
  GammaNoInvar = shape(m, v);
}

// The null argument asks for the summary without pair counts, which the shape estimate does not
// need.
void TGammaRateVariationModel::InitParamsFromSeqs(const TStringList& Seqs) {
  int32_t used, unchanged;
  Extended sum, sqSum;
  SummarizeSeqs(Seqs, nullptr, used, unchanged, sum, sqSum);
  EstimateGammaFromMoments(used, unchanged, static_cast<double>(sum), static_cast<double>(sqSum));
  ParamsReady = true;
}

// M ends with one square matrix per sequence, whatever it held before. Unlike InitParamsFromSeqs
// this leaves ParamsReady alone.
void TGammaRateVariationModel::SummarizeIntoPairMatrices(const TStringList& Seqs,
                                                         std::vector<TExtMatrix>& M) {
  const int n = Seqs.Count();
  TPairCounts counts;
  AllocPairCounts(counts, n, NoOfStates);
  int32_t used, unchanged;
  Extended sum, sqSum;
  SummarizeSeqs(Seqs, &counts, used, unchanged, sum, sqSum);
  EstimateGammaFromMoments(used, unchanged, static_cast<double>(sum), static_cast<double>(sqSum));
  M.assign(static_cast<size_t>(n), TExtMatrix());
  for (int i = 0; i < n; ++i) {
    TExtMatrix& m = M[static_cast<size_t>(i)];
    m.Resize(NoOfStates);
    for (int x = 0; x < NoOfStates; ++x)
      for (int y = 0; y < NoOfStates; ++y) m[x][y] = counts.At(i, x, y);
  }
  FreePairCounts(counts, n, NoOfStates);
}

// The two vectors run in parallel: d needs at least as many entries as M.
Extended TGammaRateVariationModel::SumPairLogLikelihood(const std::vector<TExtMatrix>& M,
                                                        const std::vector<Extended>& d) {
  Extended L = 0;
  for (size_t i = 0; i < M.size(); ++i) L += PairLogLikelihood(M[i], true, d[i]);
  return L;
}

// Distance d is an average over all sites, but only the variable ones change, so theirs is longer:
// with Invar = 0.2, d = 0.1 becomes 0.125. Invar must stay below 1. A shape of 0.001 or less falls
// back to equal rates.
Extended TGammaRateVariationModel::PairProbOfChange(TExtMatrix& P, bool UseGamma, Extended d) {
  const Extended v = 1.0 - Invar;
  if (UseGamma && Gamma > 0.001)
    ComputeProbOfChangeWithGamma(P, d / v);
  else
    ComputeProbOfChange(P, d / v);
  return v;
}

Extended TGammaRateVariationModel::PairLogLikelihood(const TExtMatrix& F, bool UseGamma, Extended d) {
  TExtMatrix P(NoOfStates);
  const Extended v = PairProbOfChange(P, UseGamma, d);
  Extended L = 0;
  // Equal states arise from variable sites that show no difference and from invariant sites, hence
  // the added Invar. With frequency 0.25, P = 0.9 and Invar = 0.2 the outcome has probability 0.25
  // * (0.72 + 0.2) = 0.23.
  for (int x = 0; x < NoOfStates; ++x)
    if (Freq[static_cast<size_t>(x)] * P[x][x] > 0 && F[x][x] > 0)
      L += F[x][x] * std::log(Freq[static_cast<size_t>(x)] * (v * P[x][x] + Invar));
  for (int x = 1; x < NoOfStates; ++x)
    for (int y = 0; y < x; ++y) {
      // Which sequence holds which state does not matter, so both directions are added, in the
      // probability as in the counts. Outcomes without a count or a positive probability are
      // skipped to keep the logarithm finite.
      const Extended q =
          (Freq[static_cast<size_t>(x)] * P[x][y] + Freq[static_cast<size_t>(y)] * P[y][x]) * v;
      const Extended c = F[x][y] + F[y][x];
      if (q > 0 && c > 0) L += c * std::log(q);
    }
  return L;
}

// Finds the maximum by Newton steps from a closed-form start. Freq must be set, as it shapes both
// the start and the likelihood.
Extended TGammaRateVariationModel::ComputePairDistance(const TExtMatrix& F, bool UseGamma) {
  Extended N = 0, same = 0;
  for (int x = 0; x < NoOfStates; ++x) {
    same += F[x][x];
    for (int y = 0; y < NoOfStates; ++y) N += F[x][y];
  }
  if (N < 10) return 0;
  Extended p = (N - same) / N;
  if (p < 1e-12) return 0;
  Extended B = 1;
  for (int x = 0; x < NoOfStates; ++x) B -= Freq[static_cast<size_t>(x)] * Freq[static_cast<size_t>(x)];
  // The logarithm below needs p under B, the difference expected between unrelated sequences. The
  // cap leaves 1 - p / B at 1 / N or more: with equal frequencies of four states and N = 100, p =
  // 0.8 is cut to 0.7425.
  if (p > B * (N - 1) / N) p = B * (N - 1) / N;
  // With B = 0.75 and p = 0.3 the start is -0.75 * ln(0.6), about 0.383. Starts beyond 2 are cut
  // to 2; the search itself may go further.
  Extended x = -B * std::log(1 - p / B);
  if (x > 2) x = 2;
  Extended L = PairLogLikelihood(F, UseGamma, x);
  Extended h = x / 1000;
  for (int it = 0; it < MaxIter; ++it) {
    const Extended x0 = x, L0 = L;
    const Extended Lp = PairLogLikelihood(F, UseGamma, x + h);
    const Extended Lm = PairLogLikelihood(F, UseGamma, x - h);
    const Extended D2 = (Lp - L0) - (L0 - Lm);
    if (D2 != 0) {
      // Slope over curvature with the powers of h cancelled. SE is the standard error at the old
      // distance, kept for the test on long distances.
      const Extended step = (Lp - Lm) * h * 0.5 / D2;
      const Extended SE = std::sqrt(std::fabs(h * h / D2));
      x = step > x ? 0 : x - step;
      L = PairLogLikelihood(F, UseGamma, x);
      // The probe spacing shrinks with the steps, so the differences get finer near the maximum.
      if (std::fabs(step) / 10 < h) h = std::fabs(step) / 10;
      // A step that loses likelihood is undone. Restoring L to L0 also makes the change zero,
      // which ends the loop.
      if (L < L0) {
        x = x0;
        L = L0;
      } else if (x > 1) {
        // Beyond a distance of 1 the curve can flatten out and steps can run away. A step is kept
        // only if it is at least as long as the growth of the standard error it causes; otherwise
        // the old distance stands and the search ends.
        const Extended Lp2 = PairLogLikelihood(F, UseGamma, x + h);
        const Extended Lm2 = PairLogLikelihood(F, UseGamma, x - h);
        const Extended D2b = (Lp2 - L) - (L - Lm2);
        if (D2b == 0 || std::fabs(step) < std::sqrt(std::fabs(h * h / D2b)) - SE) {
          x = x0;
          L = L0;
        }
      }
    }
    if (std::fabs(L - L0) < Delta) break;
  }
  return x;
}

// F must already have NoOfStates rows and columns. The sum compared with 10 is one of site
// weights, so a site of weight 3 counts three times.
bool TGammaRateVariationModel::CountPairFreqs(const TStringList& Seqs, int i, int j, TExtMatrix& F) const {
  for (int x = 0; x < NoOfStates; ++x)
    for (int y = 0; y < NoOfStates; ++y) F[x][y] = 0;
  const std::string& a = Seqs[i];
  const std::string& b = Seqs[j];
  const int64_t len = static_cast<int64_t>(Seqs[0].size());
  Extended total = 0;
  // Sites are numbered from 1, as in the weights and Coverage, while the strings start at 0. The
  // first sequence sets the length, and sites past the end of a shorter one are passed over.
  for (int64_t s = 1; s <= len; ++s) {
    const int32_t w = SiteWeight(s);
    if (w == 0) continue;
    if (s < static_cast<int64_t>(Coverage.size()) && Coverage[static_cast<size_t>(s)] < SiteCoverage)
      continue;
    if (s > static_cast<int64_t>(a.size()) || s > static_cast<int64_t>(b.size())) continue;
    const int32_t x = StateCode(a[static_cast<size_t>(s - 1)]);
    const int32_t y = StateCode(b[static_cast<size_t>(s - 1)]);
    // A negative code is no countable state, so the site is dropped for this pair only.
    if (x < 0 || y < 0) continue;
    F[x][y] += w;
    total += w;
  }
  return total >= 10;
}

bool TGammaRateVariationModel::ComputeDistancesInRange(const TStringList& Seqs, PDistanceMatrix D,
                                                       bool UseGamma, int32_t Start, int32_t End) {
  // Has to come before the counting, which reads Coverage.
  SetSiteCoverage(Seqs);
  TExtMatrix F(NoOfStates);
  const int n = Seqs.Count();
  int32_t k = 0;
  bool result = true;
  // Pair (i, j) has number i * (i - 1) / 2 + j, so (3, 1) is number 4 and Start = 3, End = 5
  // covers row 3. Ranges that do not overlap write different cells of D.
  for (int i = 1; i < n && k <= End; ++i)
    for (int j = 0; j < i; ++j) {
      if (k >= Start) {
        CheckCancel();
        if (CountPairFreqs(Seqs, i, j, F)) {
          D[i][j] = static_cast<double>(ComputePairDistance(F, UseGamma));
        } else {
          D[i][j] = -1.0;
          result = false;
        }
        D[j][i] = D[i][j];
      }
      if (++k > End) break;
    }
  return result;
}

// A cancel is tested before the return value, so a partly filled matrix is never reported as a
// finished result.
bool TGammaRateVariationModel::ComputeDistMatrix(const TStringList& Seqs, PDistanceMatrix D, bool UseGamma) {
  SetSiteCoverage(Seqs);
  TComputeDistMatrixThread thread(Seqs, *this, D, UseGamma);
  thread.NoOfThreads = NoOfThreads;
  thread.Run();
  if (thread.Cancelled) throw EAbort("user cancelled");
  return thread.ReturnValue == 0;
}

// Counts are copied before the vectors whose size depends on them. Vectors shorter than their
// count are filled up, frequencies with 0 and rates with 1; the site vectors get one extra entry
// because sites are numbered from 1. An empty SiteStateSets stays empty.
void TGammaRateVariationModel::Assign(const TGammaRateVariationModel& Source) {
  Delta = Source.Delta;
  MaxIter = Source.MaxIter;
  SeqDataType = Source.SeqDataType;
  NoOfStates = Source.NoOfStates;
  Freq = Source.Freq;
  Freq.resize(static_cast<size_t>(NoOfStates), 0.0);
  NoOfRates = Source.NoOfRates;
  Rate = Source.Rate;
  Rate.resize(static_cast<size_t>(NoOfRates), 1.0);
  UseInvar = Source.UseInvar;
  Invar = Source.Invar;
  BootTable = Source.BootTable;
  SkipWeightlessSites = Source.SkipWeightlessSites;
  NoOfSites = Source.NoOfSites;
  TotalNoOfSites = Source.TotalNoOfSites;
  NoOfCountedStates = Source.NoOfCountedStates;
  SiteCoverage = Source.SiteCoverage;
  NoOfCommonSites = Source.NoOfCommonSites;
  NoOfInvarSites = Source.NoOfInvarSites;
  NoOfGapSites = Source.NoOfGapSites;
  Coverage = Source.Coverage;
  FixedGamma = Source.FixedGamma;
  Gamma = Source.Gamma;
  NoOfThreads = Source.NoOfThreads;
  SiteStates = Source.SiteStates;
  SiteStates.resize(static_cast<size_t>(NoOfSites + 1), 0);
  SiteStateSets = Source.SiteStateSets;
  if (!SiteStateSets.empty()) SiteStateSets.resize(static_cast<size_t>(NoOfSites + 1), 0);
  ParamsReady = Source.ParamsReady;
}

// Overwrites what an earlier model left in the record; a null record is ignored. Likelihood and
// parameter count are only reset here.
void TGammaRateVariationModel::GetInfo(TModelInfo* Info) {
  if (!Info) return;
  Info->Rate.fill(0);
  Info->Freq.fill(0);
  for (auto& row : Info->Matrix) row.fill(0);
  Info->DataType.clear();
  Info->LnL = 0;
  Info->NoOfParams = 0;

  // The record holds 20 categories.
  Info->NoOfRates = NoOfRates < TModelInfo::kMaxRates ? NoOfRates : TModelInfo::kMaxRates;
  Info->Gamma = Gamma;
  Info->PropOfInvar = Invar;
  Info->UseInvar = UseInvar;
  Info->NoOfCommonSites = static_cast<int32_t>(NoOfCommonSites);
  Info->NoOfGapSites = NoOfGapSites;
  Info->NoOfInvarSites = NoOfInvarSites;
  Info->NoOfSites = static_cast<int32_t>(NoOfSites);
  Info->SiteCoverage = SiteCoverage;
  Info->NoOfCountedStates = NoOfCountedStates;
  for (int c = 0; c < Info->NoOfRates; ++c) Info->Rate[static_cast<size_t>(c)] = GetRate(c);

  // Only the suffixes are set, so a model's own name can be put in front of them.
  if (NoOfRates > 1 && UseInvar) {
    Info->ModelName = "+G+I";
    Info->FullName = " (+G+I)";
  } else if (NoOfRates > 1) {
    Info->ModelName = "+G";
    Info->FullName = " (+G)";
  } else if (UseInvar) {
    Info->ModelName = "+I";
    Info->FullName = " (+I)";
  } else {
    Info->ModelName.clear();
    Info->FullName.clear();
  }
}

std::string TGammaRateVariationModel::GetName() const {
  return "Gamma Rate Variation Model";
}

// GetName is virtual, so a derived model's name gets the same endings, such as " + G + I".
std::string TGammaRateVariationModel::GetFullName() const {
  std::string s = GetName();
  if (NoOfRates > 1) s += " + G";
  if (UseInvar) s += " + I";
  return s;
}

// The order and widths of the fields must match ReadRateBlock exactly, as nothing in the stream
// marks them. Any change to them needs a new block version.
void TGammaRateVariationModel::WriteToFile(std::ostream& F) const {
  TBinaryWriter w(F);
  w.WriteInt32(kBlockVersion);
  w.WriteExtended(Delta);
  w.WriteInt32(MaxIter);
  w.WriteByte(SeqDataType);
  w.WriteInt32(NoOfRates);
  for (int c = 0; c < NoOfRates; ++c) w.WriteExtended(Rate[static_cast<size_t>(c)]);
  w.WriteInt32(NoOfStates);
  for (int i = 0; i < NoOfStates; ++i) w.WriteExtended(Freq[static_cast<size_t>(i)]);
  w.WriteBool(UseInvar);
  w.WriteExtended(Invar);
  w.WriteBool(FixedGamma);
  w.WriteExtended(Gamma);
  w.WriteInt32(NoOfInvarSites);
  w.WriteInt64(NoOfCountedStates);
  w.WriteInt64(NoOfCommonSites);
  const std::vector<TSavedParam> params = SavedParams();
  // Without own parameters not even a section version is written, and ReadFromFile stops at the
  // same point.
  if (params.empty()) return;
  w.WriteInt32(kParamsVersion);
  for (const TSavedParam& p : params) switch (p.Kind) {
      case TSavedParam::TKind::Real:
        w.WriteExtended(p.Real);
        break;
      case TSavedParam::TKind::Int32:
        w.WriteInt32(p.Int);
        break;
      case TSavedParam::TKind::Bool:
        w.WriteBool(p.Int != 0);
        break;
    }
}

// The current SavedParams serve as the template: their kinds and order tell how to read the
// section, and their values are overwritten. The rate block has already been taken over when the
// section is read, so a false result does not mean an unchanged model.
bool TGammaRateVariationModel::ReadFromFile(std::istream& F, bool ExtendedFloats) {
  if (!ReadRateBlock(F, ExtendedFloats)) return false;
  std::vector<TSavedParam> params = SavedParams();
  if (params.empty()) return true;
  // The section is read whole before the model takes any of it.
  try {
    TBinaryReader r(F);
    // The section version is read only to reach the values behind it.
    r.ReadInt32();
    for (TSavedParam& p : params) switch (p.Kind) {
        case TSavedParam::TKind::Real:
          p.Real = r.ReadReal(ExtendedFloats);
          break;
        case TSavedParam::TKind::Int32:
          p.Int = r.ReadInt32();
          break;
        case TSavedParam::TKind::Bool:
          p.Int = r.ReadBool() ? 1 : 0;
          break;
      }
  } catch (const EKestError&) {
    return false;
  }
  return TakeSavedParams(params);
}

bool TGammaRateVariationModel::ReadRateBlock(std::istream& F, bool ExtendedFloats) {
  // Read whole before anything is taken over, so that a damaged block leaves the model as it was.
  try {
    TBinaryReader r(F);
    const int realBytes = ExtendedFloats ? 10 : 8;
    const int32_t version = r.ReadInt32();
    const Extended delta = r.ReadReal(ExtendedFloats);
    const int32_t maxIter = r.ReadInt32();
    const uint8_t dataType = r.ReadByte();
    const int32_t rates = r.ReadInt32();
    // The count is checked before it sizes a vector, so a damaged number cannot cause a huge
    // allocation. Four rates as extended values need 40 bytes still in the stream.
    if (rates < 1 || rates > TModelInfo::kMaxRates || !r.Has(static_cast<int64_t>(rates) * realBytes))
      return false;
    std::vector<Extended> rate(static_cast<size_t>(rates));
    for (Extended& x : rate) x = r.ReadReal(ExtendedFloats);
    const int32_t states = r.ReadInt32();
    // The number of states belongs to the model class, so a block with another number is refused
    // instead of resizing Freq.
    if (states != NoOfStates || static_cast<int32_t>(Freq.size()) != NoOfStates) return false;
    std::vector<Extended> freq(static_cast<size_t>(states));
    for (Extended& x : freq) x = r.ReadReal(ExtendedFloats);
    const bool useInvar = r.ReadBool();
    const Extended invar = r.ReadReal(ExtendedFloats);
    const bool fixedGamma = r.ReadBool();
    const Extended gamma = r.ReadReal(ExtendedFloats);
    const int32_t invarSites = r.ReadInt32();
    // Version 1 blocks hold these two counts in 32 bits, later ones in 64.
    const int64_t countedStates = version <= 1 ? r.ReadInt32() : r.ReadInt64();
    const int64_t commonSites = version <= 1 ? r.ReadInt32() : r.ReadInt64();

    // All reading is done by now, so the fields change together.
    Delta = delta;
    MaxIter = maxIter;
    SeqDataType = dataType;
    NoOfRates = rates;
    Rate = std::move(rate);
    Freq = std::move(freq);
    UseInvar = useInvar;
    Invar = invar;
    FixedGamma = fixedGamma;
    Gamma = gamma;
    NoOfInvarSites = invarSites;
    NoOfCountedStates = countedStates;
    NoOfCommonSites = commonSites;
    return true;
  } catch (const EKestError&) {
    return false;
  }
}

}  // namespace kest
