// The growth and stopping rules of little-bootstrap runs on scripted histories.
#include "methods/LbsGrowthRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SitePatterns.h"

namespace kest {
namespace {

// Runs the free functions that decide how a little-bootstrap run grows and when it stops. Short
// scripted histories go in, newest entry last, and the returned decision, percentage or count is
// compared with a worked value, so no alignment or tree is needed. The tests go from support-value
// stability through subsample size and convergence of parameters and branch lengths to the
// starting counts derived from the options.
TEST(LbsGrowthRules, AverageBclStabilityFollowsTheBandOfTheNewestEntry) {
  struct TCase {
    std::vector<Extended> History;
    bool Stable;
    double Tolerance;
  };
  // The newest value picks the tolerance: 95.8 gives 0.5, 91.5 gives 1.0, 83.9 gives 1.5. In the
  // first row the widest gap, 96.3 to 95.8, equals the tolerance and still counts as stable.
  const std::vector<TCase> cases = {
      {{96.0, 96.3, 95.8}, true, 0.5},
      {{96.0, 96.3, 95.4}, false, 0.5},
      {{91.0, 92.0, 91.5}, true, 1.0},
      {{93.0, 91.0, 91.5}, false, 1.0},
      {{84.0, 82.6, 83.9}, true, 1.5},
      {{80.0, 83.0, 81.4}, false, 1.5},
      {{70.0, 71.9, 70.0}, true, 2.0},
      {{70.0, 72.1, 70.0}, false, 2.0},
      // Only the last three entries count.
      {{10.0, 96.0, 96.3, 95.8}, true, 0.5},
  };
  for (const TCase& c : cases) {
    double tol = -1;
    EXPECT_EQ(AvgBclIsStable(c.History, tol), c.Stable) << ::testing::PrintToString(c.History);
    EXPECT_DOUBLE_EQ(tol, c.Tolerance) << ::testing::PrintToString(c.History);
  }
  // Two equal values are not enough, since the rule needs three entries.
  double tol = -1;
  EXPECT_FALSE(AvgBclIsStable({96.0, 96.0}, tol));
}

TEST(LbsGrowthRules, BclDeltaIsSignedPercentDifference) {
  EXPECT_DOUBLE_EQ(AvgBclDelta({90}), 0);
  // The change is taken against the mean of the two values: 20 over 100 here.
  EXPECT_NEAR(AvgBclDelta({90, 110}), 20, 1e-12);
  EXPECT_NEAR(AvgBclDelta({110, 90}), -20, 1e-12);
}

TEST(LbsGrowthRules, SubsampleSizeFromPatternCounts) {
  struct TCase {
    int64_t Patterns;
    bool Amino;
    double Percent;
  };
  // P(k) = C k^-1.043 x 100, doubled; the full data once P reaches 30.
  const std::vector<TCase> cases = {
      {20000, false, 2 * 4594.2 * std::pow(20000.0, -1.043) * 100},
      {10000, true, 2 * 2297.1 * std::pow(10000.0, -1.043) * 100},
      {10000, false, 100},
      {5000, true, 100},
      {400, false, 100},
  };
  for (const TCase& c : cases) EXPECT_NEAR(LbsSubsamplePercent(c.Patterns, c.Amino), c.Percent, 1e-9);
  EXPECT_NEAR(LbsSubsamplePercent(20000, false), 30.0, 0.1);
  std::string msg;
  // P is about 15 for 20000 patterns; this function returns it undoubled, while
  // LbsSubsamplePercent gives 30.
  EXPECT_NEAR(AdaptiveSamplePercent(20000, false, msg), 15.0, 0.05);
  // P is 30.9 here, past the limit of 30, which is why 10000 nucleotide patterns jump to the full
  // data.
  EXPECT_NEAR(4594.2 * std::pow(10000.0, -1.043) * 100, 30.9, 0.05);
  EXPECT_DOUBLE_EQ(AdaptiveSamplePercent(10000, false, msg), 100);
}

TEST(LbsGrowthRules, IterationsAndTheirSubsampleSizes) {
  EXPECT_EQ(LbsMaxIterations(40), 3);
  EXPECT_EQ(LbsMaxIterations(20), 6);
  EXPECT_EQ(LbsMaxIterations(100), 1);
  // Step 1 gives 80, step 2 would pass 100 and is capped, and step 3 stays there.
  const std::vector<double> expected = {40, 80, 100, 100};
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(LbsStepPercent(k, 40), expected[static_cast<size_t>(k)]) << k;
  EXPECT_FLOAT_EQ(static_cast<float>(LbsStepPercent(1, 20)), 40.0f);
}

TEST(LbsGrowthRules, ParameterAndBranchLengthTests) {
  // The gap of 0.003 exceeds 1e-4 but is about 0.6 percent of the value, inside the relative 0.01.
  EXPECT_TRUE(ValuesAreClose(0.512, 0.515, 1e-4, 0.01));
  EXPECT_FALSE(ValuesAreClose(0.500, 0.515, 1e-4, 0.01));
  EXPECT_FALSE(ValuesAreClose(std::nan(""), 0.5, 1e-4, 0.01));
  struct TCase {
    std::vector<Extended> History;
    double Percent;
    bool More;
  };
  const std::vector<TCase> cases = {
      {{0.7, 0.512, 0.515}, 80, false},
      {{0.7, 0.6, 0.515}, 80, true},
      {{0.512, 0.6}, 40, true},
      // The full data ends the run whatever the values say.
      {{0.7, 0.6, 0.515}, 100, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(NeedLargerSampleForParameter(c.History, c.Percent), c.More)
        << ::testing::PrintToString(c.History);

  EXPECT_TRUE(BlensNeedMoreSites({0.01}, {1.0}));
  EXPECT_FALSE(BlensNeedMoreSites({0.1, 0.02}, {1.0, 1.005}));
  EXPECT_TRUE(BlensNeedMoreSites({0.1, 0.03}, {1.0, 1.005}));
  EXPECT_TRUE(BlensNeedMoreSites({0.1, 0.02}, {1.0, 1.05}));

  // An earlier length of zero cannot be a divisor, so these branches add nothing.
  EXPECT_DOUBLE_EQ(MeanRelativeBlenChange({{0, 0.2}, {0, 0.3}}), 0);
  // Each inner list is one branch, and its change is relative to the earlier value: 0.05/0.1 and
  // 0.1/0.2. The third branch has one value and is left out of the divisor.
  EXPECT_DOUBLE_EQ(MeanRelativeBlenChange({{0.1, 0.15}, {0.2, 0.1}, {0.4}}), (0.5 + 0.5) / 2);
}

TEST(LbsGrowthRules, PatternsUsedAreTheSmallerOfAllAndTheirShare) {
  EXPECT_EQ(LbsAvgNumConfigsUsed(20000, 30), 6000);
  EXPECT_EQ(LbsAvgNumConfigsUsed(20000, 100), 20000);
  EXPECT_EQ(LbsAvgNumConfigsUsed(3, 50), 2);
}

TEST(LbsGrowthRules, StartingCountsFromTheOptions) {
  struct TCase {
    TDistTreeDlgOption Op;
    bool Infer, AdaptiveReps, AdaptiveSamples;
    int32_t Reps, MaxReps, Samples, MaxSamples;
    bool FixedReps;
  };
  const std::vector<TCase> cases = {
      {dtdoLbsInference, true, true, true, 10, 500, 5, 20, false},
      {dtdoLbsInference, true, false, false, 7, 7, 4, 4, true},
      {dtdoLbsTiming, false, true, true, 5, 500, 3, 20, false},
      // Iterative operations run one subsample with one replicate whatever the options say.
      {dtdoLbsAnalyzeTree, false, true, true, 1, 1, 1, 1, false},
      {dtdoLbsGamma, false, true, false, 1, 1, 1, 1, true},
  };
  for (const TCase& c : cases) {
    TAnalysisInfo info;
    info.InitialUsrOperation = c.Op;
    info.UseAdaptiveRepsPerSample = c.AdaptiveReps;
    info.UseAdaptiveNumSamples = c.AdaptiveSamples;
    info.MaxNumRepsPerSubSample = 500;
    info.NumRepsPerSubSample = 7;
    // This becomes the sample count when adaptive sampling is off, as in the second row; the
    // adaptive tree and timing rows start at 5 or 3 with a maximum of 20.
    info.MaxNumBootstrapSubSamples = 4;
    info.PercentSitesPerSubSample = 30;
    const TLbsSettings s = DeriveLbsSettings(info, c.Infer);
    EXPECT_EQ(s.RepsPerSample, c.Reps) << c.Op;
    EXPECT_EQ(s.MaxRepsPerSample, c.MaxReps) << c.Op;
    EXPECT_EQ(s.NumSamples, c.Samples) << c.Op;
    EXPECT_EQ(s.MaxNumSamples, c.MaxSamples) << c.Op;
    // In these rows the flag follows UseAdaptiveNumSamples: the gamma row has adaptive replicates
    // on and still expects true.
    EXPECT_EQ(s.FixedRepsPerSample, c.FixedReps) << c.Op;
    EXPECT_TRUE(info.IsSubsampling) << c.Op;
    EXPECT_EQ(s.AdaptivePercent, c.Op == dtdoLbsAnalyzeTree || c.Op == dtdoLbsGamma) << c.Op;
  }
  TAnalysisInfo info;
  info.InitialUsrOperation = dtdoMLTree;
  info.UseAdaptiveRepsPerSample = true;
  try {
    DeriveLbsSettings(info, false);
    ADD_FAILURE() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "unhandled user operation");
  }
}

}  // namespace
}  // namespace kest
