/*
 * Estimates the distances of all pairs together by climbing one composite log likelihood. Run
 * counts the state pairs, averages the base frequencies and passes control to Compute, which sets
 * starting values, alternates a Newton step for each pair's B with an update of the shared FK1 and
 * FK2, and finally turns each B into the wanted component. Expect is the common core: the
 * likelihood, the branch derivatives and the ratio update all read its class probabilities. It
 * relies on SetPairComposition having filled the pair first.
 */
#include "distance/NucSimultaneousTN.h"

#include <chrono>
#include <cmath>
#include <string>

#include "distance/NoCommonSites.h"
#include "distance/NucDist.h"
#include "distance/NucPairCounts.h"

namespace kest {

namespace {

// Branch parameters, curvatures and divisors of this size or less are treated as zero.
constexpr double kTiny = 1e-12;

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The rate factor of one exponential of the model, e^(−x b) or its gamma form (1 + x b / a)^(−a), with its
// derivatives by b and by x.
struct TRateFactor {
  double H, Hb, Hbb, Hx, Hxx;
};

// H is the factor itself; the suffixes b and x name the variable of each derivative. Gamma example
// with x = 2, b = 0.5, a = 1: c = 2 and h = 0.5, so Hb = -0.5, k = 0.25 and Hbb = 1, as
// differentiating 1 / (1 + 2b) gives.
inline TRateFactor RateFactor(double x, double b, bool gamma, double a) {
  if (!gamma) {
    const double h = std::exp(-x * b);
    return {h, -x * h, x * x * h, -b * h, b * b * h};
  }
  const double c = 1 + x * b / a;
  const double h = std::exp(a * std::log(a / (a + x * b)));
  const double k = (1 + 1 / a) * h / (c * c);
  return {h, -x * h / c, x * x * k, -b * h / c, b * b * k};
}

}  // namespace

TSimultaneousTN::TSimultaneousTN(TNucDist& owner, const int32_t* weights, const TNucBitPlanes* planes)
    : FOwner(owner), FWeights(weights), FPlanes(planes) {}

void TSimultaneousTN::Cancelled() {
  FOwner.RaiseDistError(DistErrUserStopped, "User stopped the computation");
}

// Does nothing within 300 ms of the last report, so it can be called for each pair. Cancellation
// is polled at the same pace, and a cancel leaves by exception through Cancelled.
void TSimultaneousTN::Progress(std::size_t pairIndex, bool withCancel) {
  const int64_t now = SteadyMs();
  if (now - FLastReportMs <= 300) return;
  FLastReportMs = now;
  if (withCancel && FOwner.IsCancelled()) Cancelled();
  const double total =
      std::max<double>(1.0, static_cast<double>(FOwner.NoOfSeqs) * (FOwner.NoOfSeqs - 1) / 2);
  FOwner.UpdateProgress(static_cast<int>(std::lround(static_cast<double>(pairIndex) / total * 100)));
}

void TSimultaneousTN::CountPairs(PDistanceMatrix target) {
  const int n = FOwner.NoOfSeqs;
  // With weights the scan covers the weight table's length, since weights[k] is read for each
  // scanned site.
  const int sites = FWeights ? FOwner.FreqTableLength : FOwner.NoOfSites;
  FOwner.SitesToScan = sites;
  for (auto& f : FSeqFreq) f.assign(n, 0.0);
  FPairs.clear();
  FPairs.reserve(static_cast<std::size_t>(n) * (n - 1) / 2);
  const bool commonSites = FOwner.DistComponent == gdCommonSites;
  TNucPairTable t;
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      Progress(FPairs.size(), true);
      const auto* a = reinterpret_cast<const uint8_t*>((*FOwner.Sequences)[i].data());
      const auto* b = reinterpret_cast<const uint8_t*>((*FOwner.Sequences)[j].data());
      const bool ok = (!FWeights && FPlanes) ? CountNucPairsBitPlanes(*FPlanes, i, j, t)
                                             : CountNucPairsScalar(a, b, sites, FWeights, t);
      if (!ok) FOwner.RaiseDistError(DistErrInvalidState, "Improperly reading in FSequences.");
      // L adds up the 16 base-base cells only, so a site where either sequence holds state 4
      // counts neither in L nor in the frequencies.
      double L = 0, rows[4] = {}, cols[4] = {};
      for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
          const double c = static_cast<double>(t.t[x][y]);
          L += c;
          rows[x] += c;
          cols[y] += c;
        }
      if (commonSites) target[i][j] = L;
      if (L < 1)
        FOwner.RaiseDistError(
            DistErrTooFewSites,
            NoCommonSitesMessage("No common sites found for the sequence pair (" + std::to_string(i + 1) +
                                 "," + std::to_string(j + 1) + "). "));
      const auto cell = [&](int x, int y) { return static_cast<double>(t.t[x][y] + t.t[y][x]); };
      TPair p{};
      p.I = i;
      p.J = j;
      p.P1 = cell(NucStateA, NucStateG) / L;
      p.P2 = cell(NucStateT, NucStateC) / L;
      p.Q = (cell(NucStateA, NucStateT) + cell(NucStateA, NucStateC) + cell(NucStateG, NucStateT) +
             cell(NucStateG, NucStateC)) /
            L;
      // The six unordered classes of unequal bases and the diagonal make up L, so this is the
      // share of identical sites: 0.05, 0.03 and 0.02 leave 0.90.
      p.O0 = 1 - p.P1 - p.P2 - p.Q;
      FPairs.push_back(p);
      // Each j overwrites the entry, so the pair with j = i - 1 supplies the frequencies that
      // stay.
      for (int x = 0; x < 4; ++x) FSeqFreq[x][i] = rows[x] / L;
      // Sequence 0 is never the first of a pair; its frequencies come from the column sums of pair
      // (1, 0).
      if (i == 1)
        for (int x = 0; x < 4; ++x) FSeqFreq[x][0] = cols[x] / L;
    }
}

void TSimultaneousTN::Run(PDistanceMatrix target) {
  FOwner.LastErrorCode = 0;
  FOwner.LastErrorMsg.clear();
  // Starting the clock here holds back the first progress report until 300 ms have passed.
  FLastReportMs = SteadyMs();
  CountPairs(target);
  // CountPairs has already written the counts to target, so there is nothing to estimate.
  if (FOwner.DistComponent == gdCommonSites) return;
  const int n = FOwner.NoOfSeqs;
  double mean[4] = {};
  for (int x = 0; x < 4; ++x) {
    for (double f : FSeqFreq[x]) mean[x] += f;
    mean[x] /= n;
  }
  FgA = mean[NucStateA];
  FgT = mean[NucStateT];
  FgC = mean[NucStateC];
  FgG = mean[NucStateG];
  FOwner.FreqA = FgA;
  FOwner.FreqT = FgT;
  FOwner.FreqC = FgC;
  FOwner.FreqG = FgG;
  FOwner.FreqPurine = FgG + FgA;
  FOwner.FreqPyrimidine = FgC + FgT;
  // For other models the averaged frequencies left in the owner are the whole result; target is
  // not written.
  if (FOwner.DistModel != gdTamuraNei && FOwner.DistModel != gdMCL) return;
  if (FOwner.IsHetero && FOwner.IsGamma)
    ComputeTNHeteroGamma(target);
  else if (FOwner.IsHetero)
    ComputeTNHetero(target);
  else if (FOwner.IsGamma)
    ComputeTNGamma(target);
  else
    ComputeTNUniform(target);
}

// The uniform branch is the general one with equal frequencies in both sequences: aI * gJ + aJ *
// gI becomes 2ag and (aI + aJ) * (gI + gJ) becomes 4ag. With four frequencies of 0.25, CAG is
// 0.125, CRY 0.5, SAG 0.25 and SRY 1.
void TSimultaneousTN::SetPairComposition(TPair& p) const {
  if (!FHetero) {
    p.GR = FgA + FgG;
    p.GY = FgT + FgC;
    p.CAG = 2 * FgA * FgG;
    p.CTC = 2 * FgT * FgC;
    p.CRY = 2 * p.GR * p.GY;
    p.SAG = 4 * FgA * FgG;
    p.STC = 4 * FgT * FgC;
    p.SRY = 4 * p.GR * p.GY;
    return;
  }
  const auto f = [&](int base, int seq) { return FSeqFreq[base][static_cast<std::size_t>(seq)]; };
  const double aI = f(NucStateA, p.I), aJ = f(NucStateA, p.J), gI = f(NucStateG, p.I), gJ = f(NucStateG, p.J);
  const double tI = f(NucStateT, p.I), tJ = f(NucStateT, p.J), cI = f(NucStateC, p.I), cJ = f(NucStateC, p.J);
  const double rI = aI + gI, rJ = aJ + gJ, yI = tI + cI, yJ = tJ + cJ;
  p.GR = (rI + rJ) / 2;
  p.GY = (yI + yJ) / 2;
  p.CAG = aI * gJ + aJ * gI;
  p.CTC = tI * cJ + tJ * cI;
  p.CRY = rI * yJ + rJ * yI;
  p.SAG = (aI + aJ) * (gI + gJ);
  p.STC = (tI + tJ) * (cI + cJ);
  p.SRY = (rI + rJ) * (yI + yJ);
}

// Expected shares of the pair's classes at branch parameter b, with their derivatives by b and by
// the two ratios. With equal frequencies, both ratios 1 and no gamma, c = 0.25 and t = 0.5, so P1
// and P2 are each 0.125 (1 - H) and Q is 0.5 (1 - H), H being e^(-2b).
TSimultaneousTN::TExpected TSimultaneousTN::Expect(const TPair& p, double b) const {
  TExpected e{};
  const TRateFactor v = RateFactor(2, b, FGamma, FAlpha);
  // Purine (side 0) and pyrimidine (side 1) transitions: one form, each with its own class's frequency,
  // pair product and rate.
  const auto transitions = [&](int side, double k, double g, double gOther, double pairs, double& P,
                               double& Kd1, double& Kd2) {
    // Without this class of bases g would be a zero divisor; the class keeps the zeros of e{}.
    if (!(g > 0)) return;
    const TRateFactor r = RateFactor(2 * (k * g + gOther), b, FGamma, FAlpha);
    const double c = pairs / g, t = p.CRY / (2 * g);
    P = c * (t * v.H + (1 - t) - r.H);
    e.D1[side] = c * (t * v.Hb - r.Hb);
    e.D2[side] = c * (t * v.Hbb - r.Hbb);
    // The ratio enters only through x = 2 (k g + gOther), so the chain rule brings in a factor 2g
    // once here and twice in the next line.
    Kd1 = -2 * pairs * r.Hx;
    Kd2 = -4 * pairs * g * r.Hxx;
  };
  transitions(0, FK1, p.GR, p.GY, p.CAG, e.P1, e.K1d1, e.K1d2);
  transitions(1, FK2, p.GY, p.GR, p.CTC, e.P2, e.K2d1, e.K2d2);
  e.Q = p.CRY * (1 - v.H);
  e.D1[2] = -p.CRY * v.Hb;
  e.D2[2] = -p.CRY * v.Hbb;
  // Subtracts positive classes only; BranchDerivatives leaves out the same classes, which keeps
  // the derivative of P0 in step with its value.
  e.P0 = 1;
  for (double x : {e.P1, e.P2, e.Q})
    if (x > 0) e.P0 -= x;
  return e;
}

// Sums observed share times log of expected share. Shares are not multiplied by a number of sites,
// so a pair with few common sites weighs as much as one with many. Classes whose expected share is
// not positive are skipped, which keeps the logarithm defined.
double TSimultaneousTN::CompositeLogLikelihood() const {
  double lnL = 0;
  for (const TPair& p : FPairs) {
    const TExpected e = Expect(p, p.B);
    if (e.P1 > 0) lnL += p.P1 * std::log(e.P1);
    if (e.P2 > 0) lnL += p.P2 * std::log(e.P2);
    if (e.Q > 0) lnL += p.Q * std::log(e.Q);
    if (e.P0 > 0) lnL += p.O0 * std::log(e.P0);
  }
  return lnL;
}

void TSimultaneousTN::BranchDerivatives(const TPair& p, double b, double& d1, double& d2) const {
  const TExpected e = Expect(p, b);
  const double value[3] = {e.P1, e.P2, e.Q};
  const double observed[3] = {p.P1, p.P2, p.Q};
  d1 = d2 = 0;
  double sum1 = 0, sum2 = 0;
  for (int k = 0; k < 3; ++k) {
    if (!(value[k] > 0)) continue;
    sum1 += e.D1[k];
    sum2 += e.D2[k];
    if (observed[k] > 0) {
      d1 += observed[k] * e.D1[k] / value[k];
      d2 += observed[k] * (e.D2[k] - e.D1[k] * e.D1[k] / value[k]) / value[k];
    }
  }
  // The identity share falls by whatever the other classes gain, hence the negated sums.
  if (e.P0 > 0) {
    const double u = -sum1;
    d1 += p.O0 * u / e.P0;
    d2 += p.O0 * (-sum2 - u * u / e.P0) / e.P0;
  }
}

double TSimultaneousTN::NewtonStepPair(std::size_t pair) const {
  const TPair& p = FPairs[pair];
  const double b = p.B;
  if (b < kTiny) return 0;
  double d1, d2;
  BranchDerivatives(p, b, d1, d2);
  // With almost no curvature the quotient would blow up, so the parameter stays put.
  if (std::fabs(d2) <= kTiny) return b;
  const double step = d1 / d2;
  if (FHetero) return b - step > 0 ? b - step : 0;
  const double sites = FOwner.NoOfSites;
  const double se = std::sqrt(std::fabs(1 / (d2 * sites)));
  const double next = b >= step ? b - step : 0;
  // A step to a distance of 1 or less is taken at once. Beyond that the likelihood can flatten,
  // and the step is refused when the standard error read from the curvature grows by more than b
  // moves.
  if (DistanceFactor(p) * next <= 1) return next;
  double e1, e2;
  BranchDerivatives(p, next, e1, e2);
  if (std::fabs(e2) <= kTiny || std::sqrt(std::fabs(1 / (e2 * sites))) - se > std::fabs(next - b)) return b;
  return next;
}

// Both gradients are gathered in one pass at the present ratios. FK2 then steps after FK1 has
// moved, from the likelihood that the first step returned, so neither step can lower it.
void TSimultaneousTN::UpdateRateRatios() {
  double h1 = 0, g1 = 0, h2 = 0, g2 = 0;
  for (const TPair& p : FPairs) {
    const TExpected e = Expect(p, p.B);
    if (e.P1 > 0) {
      h1 += p.P1 * (e.K1d2 - e.K1d1 * e.K1d1 / e.P1) / e.P1;
      g1 += p.P1 * e.K1d1 / e.P1;
    }
    if (e.P2 > 0) {
      h2 += p.P2 * (e.K2d2 - e.K2d1 * e.K2d1 / e.P2) / e.P2;
      g2 += p.P2 * e.K2d1 / e.P2;
    }
    if (e.P0 > 0) {
      // The identity class falls as p1 and p2 rise: d²/dK² of o0 ln p0 is −o0 (p″ + p′²/p0)/p0.
      h1 -= p.O0 * (e.K1d2 + e.K1d1 * e.K1d1 / e.P0) / e.P0;
      g1 -= p.O0 * e.K1d1 / e.P0;
      h2 -= p.O0 * (e.K2d2 + e.K2d1 * e.K2d1 / e.P0) / e.P0;
      g2 -= p.O0 * e.K2d1 / e.P0;
    }
  }
  const double start = CompositeLogLikelihood();
  const double lnL = StepRateRatio(FK1, g1, h1, start);
  StepRateRatio(FK2, g2, h2, lnL);
}

double TSimultaneousTN::StepRateRatio(double& k, double gradient, double curvature, double lnL) {
  const double k0 = k;
  // Where the likelihood is not concave in the ratio (far above its best value it flattens out) the Newton
  // step heads downhill: double or halve towards the gradient instead. A step that would not keep the
  // ratio positive goes half way to zero.
  double next = k0;
  if (curvature < 0)
    next = k0 - gradient / curvature;
  else if (gradient != 0)
    next = gradient > 0 ? 2 * k0 : k0 / 2;
  if (!(next > 0)) next = k0 / 2;
  // Keeps a runaway ratio finite when the data hold almost no transversions.
  next = std::min(next, 1000.0);
  // A step that lowers the composite likelihood is shortened; none that helps leaves the ratio where it was.
  for (int trial = 0; trial < 20 && next != k0; ++trial) {
    // k refers to FK1 or FK2, which CompositeLogLikelihood reads, so the trial value has to be
    // stored before it can be judged. From 2 with a first trial of 4, the next trials are 3 and
    // 2.5.
    k = next;
    const double value = CompositeLogLikelihood();
    if (value >= lnL) return value;
    next = 0.5 * (next + k0);
  }
  k = k0;
  return lnL;
}

void TSimultaneousTN::Compute(PDistanceMatrix target, bool gamma, bool hetero) {
  FGamma = gamma;
  FHetero = hetero;
  FAlpha = FOwner.GammaPara;
  FOwner.UpdateProgressAndStatus(0, "Status",
                                 hetero ? "Computing TN hetero distances" : "Computing TN distances");

  // Starting values.
  double s1 = 0, s2 = 0, s3 = 0;
  for (std::size_t k = 0; k < FPairs.size(); ++k) {
    Progress(k, true);
    TPair& p = FPairs[k];
    SetPairComposition(p);
    p.D0 = p.P1 + p.P2 + p.Q;
    // Identical pairs say nothing about the ratios and would divide by zero; their B starts at 0
    // and stays there.
    if (!(p.D0 > 0)) continue;
    if (hetero && !(p.CAG > 0 && p.CTC > 0 && p.CRY > 0)) continue;
    // Dividing by the squared difference gives close pairs, which have fewer multiple changes,
    // more weight.
    s1 += p.P1 / (p.D0 * p.D0);
    s2 += p.P2 / (p.D0 * p.D0);
    s3 += p.Q / (p.D0 * p.D0);
  }
  const double gR = FgA + FgG, gY = FgT + FgC;
  FK1 = FK2 = 1;
  if (s3 > 0 && gR > 0 && gY > 0) {
    // Transitions per frequency product over transversions per frequency product. With frequencies
    // of 0.25, s1 = 1 and s3 = 4 give 16 / 16 = 1.
    if (FgA > 0 && FgG > 0) FK1 = (s1 / (FgA * FgG)) / (s3 / (gR * gY));
    if (FgT > 0 && FgC > 0) FK2 = (s2 / (FgT * FgC)) / (s3 / (gR * gY));
  }
  StartK1 = FK1;
  StartK2 = FK2;
  FOwner.UpdateProgressAndStatus(0, "Status", "Updating distance matrix");
  for (std::size_t k = 0; k < FPairs.size(); ++k) {
    Progress(k, true);
    TPair& p = FPairs[k];
    // Needs the ratios just set, hence a second pass. Dividing by the factor makes the starting
    // distance equal to D0.
    const double factor = DistanceFactor(p);
    p.B = factor > 0 ? p.D0 / factor : 0;
  }

  double lnL = CompositeLogLikelihood();
  StartLogLikelihood = lnL;
  Rounds = 0;
  // A likelihood of zero, as for identical sequences, has no logarithm to scale the tolerance by
  // and nothing to fit.
  if (static_cast<float>(lnL) < 0 && std::fabs(lnL) > kTiny) {
    // Scales with the size of the likelihood: -250 gives 10^(2 - 8), that is 0.000001.
    const double tolerance = std::pow(10.0, std::floor(std::log10(-lnL)) - 8);
    if (gamma || hetero) FOwner.UpdateProgressAndStatus(0, "Status", "Iterating distances");
    for (int round = 0; round < 1001; ++round) {
      FOwner.UpdateProgress(0);
      for (std::size_t k = 0; k < FPairs.size(); ++k) {
        Progress(k, true);
        if (FPairs[k].B > kTiny) FPairs[k].B = NewtonStepPair(k);
      }
      UpdateRateRatios();
      ++Rounds;
      const double delta = CompositeLogLikelihood() - lnL;
      // Leaves lnL at the last usable value.
      if (std::isnan(delta)) break;
      lnL += delta;
      if (FOwner.IsCancelled()) Cancelled();
      // A drop ends the loop as well, because the pair steps are not checked against the
      // likelihood.
      if (delta < tolerance) break;
    }
  }
  FinalLogLikelihood = lnL;

  FOwner.UpdateProgressAndStatus(0, "Status", "Finalizing");
  FOwner.K1 = FK1;
  FOwner.K2 = FK2;
  const TDistType component = FOwner.DistComponent;
  bool incalculable = false;
  for (std::size_t k = 0; k < FPairs.size(); ++k) {
    Progress(k, true);
    const TPair& p = FPairs[k];
    double d = InvalidDistValue;
    switch (component) {
      case gdNone:
      case gdAll:
        d = DistanceFactor(p) * p.B;
        break;
      case gdNucTsOnly:
        d = (FK1 * p.SAG + FK2 * p.STC) * p.B;
        break;
      case gdNucTvOnly:
        d = p.SRY * p.B;
        break;
      // The ratio does not contain B, so identical pairs get a value too.
      case gdNucRatioTsTv:
        // A pair without purines or without pyrimidines has no transversions to divide by.
        d = (hetero ? p.SRY : p.GR * p.GY) < kTiny ? InvalidDistValue : (FK1 * p.SAG + FK2 * p.STC) / p.SRY;
        break;
      default:
        break;
    }
    if (!std::isfinite(d) || !IsValidDistValue(d)) {
      d = InvalidDistValue;
      if (component == gdNone || component == gdAll || component == gdNucTsOnly || component == gdNucTvOnly ||
          component == gdNucRatioTsTv)
        incalculable = true;
    }
    target[p.I][p.J] = d;
  }
  // Raised only after the loop, when target holds a value or InvalidDistValue for each pair.
  if (incalculable && FOwner.FailOnIncalculable)
    FOwner.RaiseDistError(DistErrTamuraNei, "Tamura-Nei distance could not be computed");
}

}  // namespace kest
