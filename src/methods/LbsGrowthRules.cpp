/*
 * Turns the analysis options into starting counts, then answers from histories of results whether
 * a run has settled. DeriveLbsSettings changes the analysis it is given, while the other functions
 * depend on their arguments alone. Histories run from oldest to newest, and the tests look at the
 * last two or three entries.
 */
#include "methods/LbsGrowthRules.h"

#include <algorithm>
#include <cmath>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/SitePatterns.h"
#include "core/SpecialFunctions.h"

namespace kest {

namespace {
constexpr Extended kTol = 1e-12;
}

bool IsLbsIterativeOperation(TDistTreeDlgOption op) {
  return op == dtdoLbsAnalyzeTree || op == dtdoLbsGamma || op == dtdoLbsTsTvBias;
}

TLbsSettings DeriveLbsSettings(TAnalysisInfo& info, bool inferTree) {
  const TDistTreeDlgOption op = info.InitialUsrOperation;
  const bool iterative = IsLbsIterativeOperation(op);
  TLbsSettings s;
  s.InferTree = inferTree;
  if (op == dtdoLbsGamma || op == dtdoLbsTsTvBias) {
    s.RepsPerSample = 1;
    s.NumSamples = 1;
    info.UseAdaptiveRepsPerSample = false;
  }
  // Must come before the next test, so that an iterative run takes the adaptive branch whatever
  // the user chose.
  if (iterative) info.UseAdaptivePercentageOfSites = true;
  if (info.UseAdaptivePercentageOfSites) {
    s.AdaptivePercent = true;
    s.MaxSitesPerSample = info.NoOfSites;
  } else {
    s.MaxSitesPerSample = static_cast<int32_t>(info.MaxNumSitesPerSubSample());
    s.SubsamplePercent = s.BasePercent = info.PercentSitesPerSubSample;
  }
  if (info.UseAdaptiveRepsPerSample) {
    s.MaxRepsPerSample = info.MaxNumRepsPerSubSample;
    if (inferTree)
      s.RepsPerSample = 10;
    else if (op == dtdoLbsTiming)
      s.RepsPerSample = 5;
    else if (iterative)
      s.RepsPerSample = 1;
    else
      throw EKestError("unhandled user operation");
  } else {
    s.RepsPerSample = s.MaxRepsPerSample = info.NumRepsPerSubSample;
    s.FixedRepsPerSample = true;
  }
  if (info.UseAdaptiveNumSamples) {
    s.MaxNumSamples = 20;
    s.NumSamples = inferTree ? 5 : iterative ? 1 : 3;
  } else {
    s.NumSamples = s.MaxNumSamples = info.MaxNumBootstrapSubSamples;
    s.FixedNumSamples = true;
  }
  // Stays after both branches above because it overrides their counts, including fixed ones set by
  // the user: an iterative run uses one replicate of one subsample.
  if (iterative) s.RepsPerSample = s.MaxRepsPerSample = s.NumSamples = s.MaxNumSamples = 1;
  if (!info.IsSubsampling && op != dtdoMLTree) info.IsSubsampling = true;
  s.TargetPrecision = info.TargetPrecisionStdDev();
  return s;
}

double LbsSubsamplePercent(int64_t patternCount, bool isAminoAcid) {
  std::string msg;
  const double p = AdaptiveSamplePercent(static_cast<int32_t>(patternCount), isAminoAcid, msg);
  return std::min(2 * p, 100.0);
}

// The percentage must be above 0. A share of 30 gives trunc(3.33) + 1 = 4 iterations, which
// LbsStepPercent sizes as 30, 60, 90 and 100, the last cut from 120.
int32_t LbsMaxIterations(double subsamplePercent) {
  if (subsamplePercent < 100 - kTol) return static_cast<int32_t>(std::trunc(100 / subsamplePercent)) + 1;
  return 1;
}

double LbsStepPercent(int32_t step, double basePercent) {
  return std::min(static_cast<float>((step + 1) * basePercent), 100.0f);
}

double AvgBclTolerance(Extended newest) {
  const float h = static_cast<float>(newest);
  if (h >= 95 - kTol) return 0.5;
  if (h >= 90 - kTol) return 1.0;
  if (h >= 80 - kTol) return 1.5;
  return 2.0;
}

bool AvgBclIsStable(const std::vector<Extended>& h, double& tolerance) {
  tolerance = 0;
  if (h.size() < 3) return false;
  const size_t L = h.size() - 1;
  tolerance = AvgBclTolerance(h[L]);
  // For 93.2, 94.1, 94.6 the tolerance is 1.0; the gap of 0.5 passes but the one of 1.4 does not,
  // so the average is not yet stable.
  return std::fabs(h[L] - h[L - 1]) <= tolerance + kTol && std::fabs(h[L] - h[L - 2]) <= tolerance + kTol;
}

Extended AvgBclDelta(const std::vector<Extended>& h) {
  if (h.size() < 2) return 0;
  const Extended prev = h[h.size() - 2], newest = h.back();
  const Extended d = PercentDifference(prev, newest);
  return newest < prev ? -d : d;
}

bool ValuesAreClose(Extended a, Extended b, Extended absTol, Extended relTol) {
  // The tolerances are passed on in the opposite order, relative before absolute.
  return SameValueWithin(a, b, relTol, absTol);
}

bool NeedLargerSampleForParameter(const std::vector<Extended>& history, double subsamplePercent) {
  // A full sample cannot grow, so this check comes ahead of the history: even a short one must not
  // ask for more.
  if (static_cast<float>(subsamplePercent) >= 100 - kTol) return false;
  if (history.size() < 3) return true;
  const Extended c = history.back(), p = history[history.size() - 2];
  return !ValuesAreClose(p, c, 1e-4, 0.01);
}

bool BlensNeedMoreSites(const std::vector<Extended>& mad, const std::vector<Extended>& sbl) {
  if (mad.size() < 2 || sbl.size() < 2) return true;
  const Extended c = mad.back(), S = sbl.back(), P = sbl[sbl.size() - 2];
  const bool sumStable = ValuesAreClose(S, P, 1e-8, 0.01);
  // A NaN fails this comparison and so asks for more sites.
  const bool madStable = c < 0.025;
  return !(sumStable && madStable);
}

// Skipped branches do not enter the divisor. Changes from 0.10 to 0.11 and from 0.20 to 0.19 give
// 0.1 and 0.05, a mean of 0.075.
Extended MeanRelativeBlenChange(const std::vector<std::vector<Extended>>& perBranch) {
  Extended sum = 0;
  int32_t n = 0;
  for (const auto& b : perBranch) {
    if (b.size() < 2) continue;
    const Extended prev = b[b.size() - 2];
    if (std::fabs(prev) <= kTol) continue;
    sum += std::fabs(b.back() - prev) / prev;
    ++n;
  }
  return n > 0 ? sum / n : 0;
}

int32_t LbsAvgNumConfigsUsed(int64_t patterns, double subsamplePercent) {
  // In the default rounding mode halves go to the even number: 25 percent of 250 patterns is 62.5
  // and gives 62.
  const int64_t share = static_cast<int64_t>(std::nearbyint(patterns * subsamplePercent / 100));
  return static_cast<int32_t>(std::min(patterns, share));
}

}  // namespace kest
