/*
 * Computes the distance between two amino-acid sequences stored as residue codes.
 * ComputePairDistance scans the sites once, gathers the counts that the chosen model needs, and
 * then applies a closed formula or, for the Dayhoff and Jones models, calls
 * EmpiricalAminoDistance. That function searches for the time of greatest likelihood, using
 * EmpiricalSlope for the derivatives at each trial time. Results, error state and counts are
 * members that each call overwrites, so a caller must take one pair's result before computing the
 * next.
 */
#include "distance/AminoDist.h"

#include <cmath>
#include <string>

#include "analysis/DistPack.h"
#include "core/PascalRtl.h"
#include "distance/AminoModelTables.h"

namespace kest {

namespace {

// Maps a residue code to its row in the model tables: C has code 1 and row 4. It must remain a
// permutation of 0 to 19, or two residues would share a row.
constexpr int kModelIndex[20] = {0, 4, 3, 6, 13, 7, 8, 9, 11, 10, 12, 2, 14, 5, 1, 15, 16, 19, 17, 18};

// Sequence indexes count from 0 and the message from 1, so 0 and 2 are reported as 1 and 3.
std::string IncalculableMessage(int i, int j) {
  return "Some pairwise distances could not be estimated. For example, between sequences " +
         std::to_string(i + 1) + " and " + std::to_string(j + 1) + ".";
}

}  // namespace

// The code is the letter's place in the list, in either case: 'c' gives 1. A letter outside the
// twenty gives AminoStateMissing.
uint8_t AminoStateCode(char letter) {
  static const char* order = "ACDEFGHIKLMNPQRSTVWY";
  const char up = UpCase(letter);
  for (uint8_t k = 0; k < 20; ++k)
    if (order[k] == up) return k;
  return AminoStateMissing;
}

// The result holds raw codes, not text. A is stored as a zero byte, so its length must come from
// size() and not from a terminator.
std::string EncodeAminoAcids(const std::string& text) {
  std::string out(text.size(), '\0');
  for (std::size_t k = 0; k < text.size(); ++k) out[k] = static_cast<char>(AminoStateCode(text[k]));
  return out;
}

// Valid for codes 0 to 19; a missing state must be filtered out before the call.
int AminoModelIndex(int residueCode) {
  return kModelIndex[residueCode];
}

namespace {

// First and second derivatives of the pair's log likelihood at time t; Bad when a cell's probability is
// not positive there.
struct TLikelihoodSlope {
  double S2 = 0, S3 = 0;
  bool Bad = false;
};

// The probability of a cell is f, the sum over k of u * exp(lam * t), or of u * (1 - lam * t /
// a)^-a with gamma rates; f1 and f2 are its derivatives in t. S2 adds n * f1 / f, and S3 adds n *
// (f2 / f - (f1 / f)^2), the derivatives of n * log f.
TLikelihoodSlope EmpiricalSlope(const double* eigenValues, const double (*eigenVectors)[20],
                                const std::array<std::array<int64_t, 20>, 20>& pairs, double gammaShape,
                                double t) {
  const bool gamma = gammaShape > 0;
  const double a = gammaShape;
  TLikelihoodSlope r;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) {
      const int64_t n = pairs[x][y];
      if (n == 0) continue;
      double f = 0, f1 = 0, f2 = 0;
      for (int k = 0; k < 20; ++k) {
        const double u = eigenVectors[k][x] * eigenVectors[k][y];
        const double lam = eigenValues[k];
        if (gamma) {
          const double c = 1.0 - lam * t / a;
          const double g = std::exp(-a * std::log(c));
          f += u * g;
          f1 += u * g * lam / c;
          f2 += u * g * lam * lam * (1.0 / a + 1.0) / (c * c);
        } else {
          const double g = std::exp(lam * t);
          f += u * g;
          f1 += u * g * lam;
          f2 += u * g * lam * lam;
        }
      }
      // Written as a negation so that NaN is caught too. Skipping the cell avoids dividing by f,
      // and the caller ignores both sums once Bad is set.
      if (!(f > 0)) {
        r.Bad = true;
        continue;
      }
      const double w = static_cast<double>(n);
      r.S2 += w * f1 / f;
      r.S3 += w * (f2 / f - (f1 / f) * (f1 / f));
    }
  return r;
}

constexpr double kEmpiricalMaxTime = 10000;
constexpr int kEmpiricalPasses = 20, kEmpiricalMorePasses = 200;

}  // namespace

// Climbs the log likelihood from time 10, by Newton steps where the curve bends down and by
// adjustable fixed steps elsewhere. The result is the time scaled by AminoModelTimeUnit, or a
// negative value for a saturated pair.
double EmpiricalAminoDistance(const double* eigenValues, const double (*eigenVectors)[20],
                              const std::array<std::array<int64_t, 20>, 20>& pairs, double gammaShape) {
  constexpr double start = 10.0;
  double t = start, previous = start, step = 5.0;
  bool saturated = false;
  bool ended = false;
  double lastSlope = 0;
  for (int passes = 0; !ended;) {
    // Twenty passes that still climb towards longer times above the start have not found a finite
    // estimate: the pair is as saturated as one whose Newton step left the range. One that climbs back
    // from the lower bound, where an overshooting first step left it, goes on until it converges.
    if (passes == kEmpiricalPasses && lastSlope > 0 && t > start) return -1.0;
    // After 220 passes without convergence the current time is taken as the estimate.
    if (passes == kEmpiricalPasses + kEmpiricalMorePasses) break;
    const TLikelihoodSlope slope = EmpiricalSlope(eigenValues, eigenVectors, pairs, gammaShape, t);
    ++passes;
    lastSlope = slope.S2;
    if (slope.Bad) {
      // Turns back with half the stride: from 10 with step 5, the next trial is 7.5.
      step = -0.5 * step;
      t += step;
    } else if (slope.S3 < 0) {
      // With S3 negative the Newton step heads for a maximum: S2 = 4 and S3 = -2 move t up by 2.
      t -= slope.S2 / slope.S3;
      if (t > kEmpiricalMaxTime) {
        // The scaling at the return turns this into -1, and saturated keeps the lower bound below
        // from replacing it.
        t = -1.0 / AminoModelTimeUnit;
        saturated = true;
        ended = true;
      } else if (std::fabs(t - previous) < AminoModelTimeUnit * AminoModelMinTime) {
        ended = true;
      }
    } else {
      // Newton could head for a minimum here, so the step follows the sign of the slope instead,
      // halving whenever it has to reverse.
      if ((slope.S2 > 0 && step < 0) || (slope.S2 < 0 && step > 0)) step = -0.5 * step;
      t += step;
    }
    if (t < AminoModelMinTime && !saturated) t = AminoModelMinTime;
    previous = t;
  }
  return t * AminoModelTimeUnit;
}

TAminoDist::TAminoDist() = default;

std::unique_ptr<TSeqDistBase> TAminoDist::Clone() const {
  auto c = std::make_unique<TAminoDist>();
  c->Assign(*this);
  return c;
}

void TAminoDist::DoSimultaneousAnalysis(PDistanceMatrix, bool) {
  throw EKestError("DoSimultaneousAnalysis only implemented for TNucDist");
}

void TAminoDist::ComputePairDistance(int i, int j) {
  LastErrorCode = 0;
  LastErrorMsg.clear();
  PairDistance = InvalidDistValue;
  PairVariance = InvalidDistValue;
  const auto* a = reinterpret_cast<const uint8_t*>((*Sequences)[i].data());
  const auto* b = reinterpret_cast<const uint8_t*>((*Sequences)[j].data());
  const int32_t* weights = SiteWeights();
  // With weights each entry stands for several sites and counts by its weight; without them every
  // site counts once.
  SitesToScan = weights ? FreqTableLength : NoOfSites;

  const bool empirical = DistModel == gdDayhoff || DistModel == gdJones;
  const bool pairTable = empirical || DistModel == gdEqualInput;
  const bool testRandom = DistModel == gdTestRandom;
  int64_t L = 0, nd = 0;
  ResidueCount.fill(0);
  if (pairTable) {
    ResidueCountI.fill(0);
    ResidueCountJ.fill(0);
    for (auto& row : PairTable) row.fill(0);
  }
  for (int s = 0; s < SitesToScan; ++s) {
    const uint8_t x = a[s], y = b[s];
    // A site missing in either sequence is left out of both the differences and the length.
    if (x > 19 || y > 19) continue;
    const int64_t w = weights ? weights[s] : 1;
    L += w;
    if (x != y) nd += w;
    if (testRandom) {
      ++ResidueCount[x];
      ++ResidueCount[y];
    }
    if (pairTable && w != 0) {
      // The pair table is in the model's order, to match the eigenvectors, while the residue
      // counts stay in residue-code order.
      PairTable[kModelIndex[x]][kModelIndex[y]] += w;
      ResidueCountI[x] += w;
      ResidueCountJ[y] += w;
    }
  }
  // A true result ends the pair here, ahead of the divisions by L.
  if (CommonSitesAsDistance(L, i, j, ", ")) return;

  const double dL = static_cast<double>(L);
  const double p = static_cast<double>(nd) / dL;
  // These requests take precedence over DistModel, and a null DistPack means that none is present.
  const auto holds = [&](TDistType t) { return DistPack != nullptr && DistPack->DoesContain(t); };
  if (holds(gdDisparityIndexTest) || holds(gdDisparityIndex) || holds(gdCompositionDistance) ||
      holds(gdAlleleFreqDist)) {
    ComputeCompositionPairStatistic(static_cast<double>(nd), dL, 20, AminoStateMissing, a, b);
    if (LastErrorCode > 0) RaiseDistError(LastErrorCode, LastErrorMsg);
    return;
  }

  // The difference count, proportion and Poisson cases fill in a variance; the other models leave
  // it at InvalidDistValue.
  const bool wantVar = VarType == gdAnalyticalVar;
  const double alpha = GammaPara;
  int failCode = 0;
  switch (DistModel) {
    case gdNoOfDiff:
      PairDistance = dL * p;
      if (wantVar) PairVariance = dL * p * (1 - p);
      break;
    case gdPropDist:
      PairDistance = p;
      if (wantVar) PairVariance = p * (1 - p) / dL;
      break;
    case gdPoisson:
      // Near p = 1 the logarithm and the power grow without bound, so a pair with p = 0.995 is
      // refused. At p = 0.75 the distance is -ln(0.25), about 1.386, or 2 with gamma and alpha =
      // 2.
      if (1 - p <= 0.01) {
        failCode = IsGamma ? DistErrAminoGamma : DistErrPoisson;
        break;
      }
      if (IsGamma) {
        PairDistance = alpha * (std::pow(1 - p, -1.0 / alpha) - 1);
        if (wantVar) PairVariance = p * std::pow(1 - p, -2.0 / alpha - 1) / dL;
      } else {
        PairDistance = -std::log(1 - p);
        if (wantVar) PairVariance = p / ((1 - p) * dL);
      }
      break;
    case gdEqualInput: {
      double sumSq = 0, cross = 0;
      for (int k = 0; k < 20; ++k) {
        const double g = static_cast<double>(ResidueCountI[k] + ResidueCountJ[k]) / dL;
        sumSq += g * g;
        cross += static_cast<double>(ResidueCountI[k]) * static_cast<double>(ResidueCountJ[k]);
      }
      // g adds the two sequences' frequencies, so a quarter of its squares gives the squares of
      // the averages. With two residues at one half each, g is 1 for both, sumSq is 2 and bb is
      // 0.5; p = 0.25 then gives 0.5 * ln 2, about 0.347.
      const double bb = 1 - 0.25 * sumSq;
      const double h = IsHetero ? 1 - cross / (dL * dL) : bb;
      // Testing h first keeps p / h from dividing by zero.
      if (h <= 0 || 1 - p / h <= 0.01) {
        failCode = DistErrEqualInput;
        break;
      }
      PairDistance =
          IsGamma ? bb * alpha * (std::pow(1 - p / h, -1.0 / alpha) - 1) : bb * -std::log(1 - p / h);
      break;
    }
    case gdDayhoff:
    case gdJones: {
      const TAminoSpectrum& spectrum = DistModel == gdDayhoff ? DayhoffSpectrum() : JttSpectrum();
      ModelEigenValues = spectrum.Lambda;
      ModelEigenVectors = spectrum.U;
      // A shape of 0 selects the plain exponential instead of gamma rates.
      const double d =
          EmpiricalAminoDistance(ModelEigenValues, ModelEigenVectors, PairTable, IsGamma ? alpha : 0);
      // A pair too distant for the model must not pass as a distance of -1.
      if (d < 0)
        failCode = IsGamma ? DistErrAminoGamma : DistErrPoisson;
      else
        PairDistance = d;
      break;
    }
    // Observed identity less the identity expected from the pooled residue shares: 0.6 identical
    // with two residues at one half each gives 0.6 - 0.5 = 0.1.
    case gdTestRandom: {
      double n = 0, sum = 0;
      for (int64_t c : ResidueCount) n += static_cast<double>(c);
      for (int64_t c : ResidueCount) sum += (c / n) * (c / n);
      PairDistance = (1 - p) - sum;
      break;
    }
    default:
      RaiseDistError(DistErrInternal, "Unsupported distance model for amino-acid sequences.");
  }
  // Both results are made invalid before the error is raised, so no partial value remains for this
  // pair.
  if (failCode != 0) {
    PairDistance = InvalidDistValue;
    PairVariance = InvalidDistValue;
    RaiseDistError(failCode, IncalculableMessage(i, j));
  }
}

}  // namespace kest
