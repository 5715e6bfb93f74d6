/*
 * Checks rate variation across sites: setting the gamma shape, estimating it from moments, the
 * likelihood steps for the shape and the invariant share, the cycle that repeats them, the summary
 * record and the stored block. Scripted trees return prepared likelihoods in order and record the
 * parameter seen at each evaluation, so a step can be followed number by number; a pair tree
 * supplies a real likelihood. The steps measure gain against the likelihood stored in the tree, so
 * it has to be set before a step runs.
 */
#include "ml/models/GammaRateVariationModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "core/AnalysisCodes.h"
#include "core/BinaryStream.h"
#include "core/Extended80.h"
#include "gamma/GammaFuncs.h"
#include "ml/MLTestModels.h"
#include "ml/models/ModelInfo.h"

namespace kest {
namespace {

using test::TJCTestModel;
using test::TPairTree;
using test::TScriptedTree;

// Callers compare with EXPECT_EQ, so a model passes only if its rates equal the result of this
// call exactly, for the same count and shape.
std::vector<Extended> TableRates(int n, Extended alpha) {
  std::vector<Extended> r(static_cast<size_t>(n));
  DiscreteGammaRates(n, r.data(), alpha);
  return r;
}

// A shape of 0 in the constructor means free: Gamma stays 0 and all rates 1 until something sets
// them. A positive shape such as 0.5 counts as fixed.
TEST(GammaRateVariationModel, CreateAndSetGamma) {
  TJCTestModel free(false, 0, 4);
  EXPECT_FALSE(free.FixedGamma);
  EXPECT_EQ(free.Gamma, 0.0);
  EXPECT_EQ(free.Rate, (std::vector<Extended>{1, 1, 1, 1}));
  EXPECT_EQ(free.NoOfThreads, 1);
  TJCTestModel fixed(false, 0.5, 4);
  EXPECT_TRUE(fixed.FixedGamma);

  // 0.01 lies under the lower limit of 0.04 that the estimates keep to. SetGamma stores it
  // unclamped but drops FixedGamma; 2.0 is in range and leaves the flag alone.
  fixed.SetGamma(0.01);
  EXPECT_EQ(fixed.Gamma, 0.01);
  EXPECT_EQ(fixed.Rate, TableRates(4, 0.01));
  EXPECT_FALSE(fixed.FixedGamma) << "an out-of-range shape may be optimised back";
  TJCTestModel inRange(false, 0.5, 4);
  inRange.SetGamma(2.0);
  EXPECT_TRUE(inRange.FixedGamma);
  EXPECT_EQ(inRange.Rate, TableRates(4, 2.0));

  TJCTestModel one(false, 0.5, 1);
  one.SetGamma(3.0);
  EXPECT_EQ(one.Gamma, 0.5);
  EXPECT_EQ(one.Rate, (std::vector<Extended>{1}));
}

class TThreadedModel : public TGammaRateVariationModel {
 public:
  explicit TThreadedModel(int threads) : TGammaRateVariationModel(false, 0, 4, threads) {}
  void ComputeProbOfChange(TExtMatrix&, Extended) override {}
  void ComputeProbOfChangeWithGamma(TExtMatrix&, Extended) override {}
};

TEST(GammaRateVariationModel, ThreadCountIsCappedByTheProcessors) {
  struct Case {
    int cores, requested, expected;
  };
  // A positive core count caps the request: 8 threads on 4 cores give 4. A count of 0 or -1 leaves
  // the request as it is, and a request of 0 is raised to 1.
  for (const Case c : {Case{4, 8, 4}, Case{8, 4, 4}, Case{-1, 6, 6}, Case{4, 0, 1}, Case{0, 3, 3}}) {
    SetNumberOfCoresQuery([c] { return c.cores; });
    EXPECT_EQ(TThreadedModel(c.requested).NoOfThreads, c.expected) << c.cores << " " << c.requested;
  }
  // The query is set outside any model and would stay in force for later tests, so an empty
  // function replaces the last lambda.
  SetNumberOfCoresQuery({});
}

TEST(GammaRateVariationModel, MomentEstimate) {
  struct Case {
    bool useInvar;
    Extended invar;
    int32_t used;
    double sum, sqSum;
    Extended gamma, gammaNoInvar;
  };
  // m = sum/used, s2 = sqSum/used; shape = g^2 / (h - g) with g = m / (1 - p), h = s2 / (1 - p) - g^2.
  const std::vector<Case> cases = {
      {false, 0, 100, 50, 100, 0.5 * 0.5 / (0.75 - 0.5), 0.5 * 0.5 / (0.75 - 0.5)},
      {false, 0, 100, 50, 50, 200, 200},           // variance 0.25 not above the mean 0.5
      {false, 0, 1000, 100, 1000000, 0.04, 0.04},  // raw estimate about 1e-5
      {false, 0, 100, 100, 1e9, 0.04, 0.04},
      {true, 0.2, 100, 40, 80, 0.25 / (0.75 - 0.5), 0.16 / (0.64 - 0.4)},
      {true, 0, 0, 0, 0, 200, 200},  // no used site
  };
  // First row: m = 0.5 and s2 = 1 give g = 0.5, h = 0.75 and a shape of 0.25 / 0.25 = 1. If h does
  // not exceed g, the upper limit 200 is taken; tiny results are raised to 0.04. With invar 0.2, m
  // = 0.4 becomes g = 0.5 and the shape 1, against 0.16 / 0.24 when p is left at 0. Zero used
  // sites must not reach the division.
  for (const auto& c : cases) {
    TJCTestModel m(c.useInvar, 0, 4);
    m.Invar = c.invar;
    m.EstimateGammaFromMoments(c.used, 0, c.sum, c.sqSum);
    EXPECT_NEAR(m.Gamma, c.gamma, 1e-12) << c.used << " " << c.sum << " " << c.sqSum;
    EXPECT_NEAR(m.GammaNoInvar, c.gammaNoInvar, 1e-12);
    EXPECT_EQ(m.Rate, TableRates(4, m.Gamma));
  }
  TJCTestModel one(false, 0, 1);
  one.EstimateGammaFromMoments(100, 0, 50, 100);
  EXPECT_EQ(one.Gamma, 0.0);
}

TEST(GammaRateVariationModel, GammaStepTowardsTheBetterProbe) {
  // Script holds the likelihoods in the order the step asks for them: at g0 + h, at g0 - h, then
  // at each trial shape. The distance h is g0 / 1000.
  TJCTestModel m(false, 0, 4);
  m.SetGamma(1.0);
  TScriptedTree tree(m);
  tree.LogLikelihood = -100;
  const Extended h = 1.0 / 1000;
  // L+ better than L0 on a convex curve, where the Newton step heads for a minimum: the shape doubles.
  tree.Script = {-99.0, -99.5, -98.0};
  // The second difference -99 - 99.5 + 200 = 1.5 is positive, so the shape moves towards the
  // better probe instead, from 1 to 2. It is kept because -98 beats -100.
  m.OptimizeGamma(tree);
  ASSERT_EQ(tree.Evaluations, 3);
  EXPECT_EQ(tree.FirstRateSeen[0], TableRates(4, 1.0 + h)[0]) << "probe rates at g0 + h";
  EXPECT_EQ(tree.FirstRateSeen[1], TableRates(4, 1.0 - h)[0]);
  EXPECT_EQ(m.Gamma, 2.0);
  EXPECT_EQ(m.Rate, TableRates(4, 2.0));
  EXPECT_EQ(tree.LogLikelihood, -98.0);

  // A concave curve gets the Newton step, -h2/6 here; a step that lowers the likelihood is shortened to a
  // quarter, three times, and then undone.
  const Extended h2 = 2.0 / 1000;
  // Here L+ - L- is -0.5 and L+ + L- - 2 * L0 is -1.5, so the step is -(h2 / 2) * 0.5 / 1.5 = -h2
  // / 6.
  TJCTestModel u(false, 0, 4);
  u.SetGamma(2.0);
  TScriptedTree t2(u);
  t2.LogLikelihood = -100;
  // Two probes, the full step and three shortened ones use six values; the seventh answers the
  // evaluation after the shape is back at 2.0.
  t2.Script = {-101, -100.5, -100.5, -100.5, -100.5, -100.5, -100};
  u.OptimizeGamma(t2);
  ASSERT_EQ(t2.Evaluations, 7);
  EXPECT_NEAR(t2.GammaSeen[2], 2.0 - h2 / 6, 1e-12);
  EXPECT_NEAR(t2.GammaSeen[3], 2.0 - h2 / 24, 1e-12);
  EXPECT_EQ(u.Gamma, 2.0);
  EXPECT_EQ(u.Rate, TableRates(4, 2.0));
  EXPECT_EQ(t2.LogLikelihood, -100);
  // The shortened step is kept once it gains.
  TJCTestModel k(false, 0, 4);
  k.SetGamma(2.0);
  TScriptedTree t4(k);
  t4.LogLikelihood = -100;
  t4.Script = {-101, -100.5, -100.2, -99.9};
  k.OptimizeGamma(t4);
  EXPECT_EQ(t4.Evaluations, 4);
  EXPECT_NEAR(k.Gamma, 2.0 - h2 / 24, 1e-12);
  EXPECT_EQ(t4.LogLikelihood, -99.9);

  // Nothing to do for one category or a fixed shape.
  TJCTestModel fixed(false, 0.7, 4);
  fixed.SetGamma(0.7);
  TScriptedTree t3(fixed);
  fixed.OptimizeGamma(t3);
  EXPECT_EQ(t3.Evaluations, 0);
}

TEST(GammaRateVariationModel, InvariantStep) {
  // The step needs both an invariant class in the model and invariant sites in the data. Each of
  // the first two models lacks one of them.
  TJCTestModel none(false, 0, 1);
  none.NoOfInvarSites = 10;
  TScriptedTree t0(none);
  none.OptimizeInvar(t0);
  EXPECT_EQ(t0.Evaluations, 0);
  TJCTestModel noSites(true, 0, 1);
  TScriptedTree t1(noSites);
  noSites.OptimizeInvar(t1);
  EXPECT_EQ(t1.Evaluations, 0);

  TJCTestModel m(true, 0, 1);
  m.NoOfSites = 100;
  m.NoOfInvarSites = 40;
  // SiteStates counts sites from 1, hence 101 entries for 100 sites. A constant site holds its
  // state code, here 0 to 3.
  m.SiteStates.assign(101, kSiteVariable);
  for (int s = 1; s <= 40; ++s) m.SiteStates[static_cast<size_t>(s)] = s % 4;
  TScriptedTree tree(m);
  tree.LogLikelihood = -50;
  // From 0 it first moves to 1e-9; the Newton step from there is held to the constant-site share 0.4.
  tree.Script = {-50, -49.0, -51.000000000001, -45};
  // The first -50 is the likelihood at 1e-9 and becomes the new base; at 0 a probe distance of p /
  // 1000 would vanish. The probes differ by 2 with a second difference of only -1e-12, so the
  // Newton step is about (1e-12 / 2) * 2 / 1e-12 = 1, far beyond 40 / 100.
  m.OptimizeInvar(tree);
  ASSERT_EQ(tree.Evaluations, 4);
  EXPECT_EQ(tree.InvarSeen[0], 1e-9);
  EXPECT_NEAR(tree.InvarSeen[1], 1e-9 * 1.001, 1e-24);
  EXPECT_NEAR(tree.InvarSeen[2], 1e-9 * 0.999, 1e-24);
  EXPECT_EQ(m.Invar, 0.4);
  EXPECT_EQ(tree.LogLikelihood, -45);

  // A Newton step that overshoots (0.1 to 0.10505 here) is shortened to a quarter, not undone: undone, the
  // next cycle would take the same probes and the same step.
  m.Invar = 0.1;
  TScriptedTree over(m);
  over.LogLikelihood = -50;
  // With h = 0.0001 the differences are 0.0202 and -0.0002, a step of (h / 2) * 101 = 0.00505.
  // -50.5 is a loss against -50, so a quarter of it is tried and gains.
  over.Script = {-49.99, -50.0102, -50.5, -49.9};
  m.OptimizeInvar(over);
  ASSERT_EQ(over.Evaluations, 4);
  EXPECT_NEAR(over.InvarSeen[2], 0.10505, 1e-9);
  EXPECT_NEAR(m.Invar, 0.1 + 0.00505 / 4, 1e-9);
  EXPECT_EQ(over.LogLikelihood, -49.9);
}

TEST(GammaRateVariationModel, OptimisationCycles) {
  TJCTestModel m(true, 0, 4);
  m.SetGamma(1.0);
  m.NoOfSites = 100;
  m.NoOfInvarSites = 30;
  // Every evaluation better than the last: the cycle runs MaxIter times.
  struct TRising : TScriptedTree {
    using TScriptedTree::TScriptedTree;
    Extended Level = -1000;
    Extended ComputeLogLikelihood() override {
      // The base call keeps the evaluation records going; its result is dropped for a level that
      // rises by 1, from -999 on.
      TScriptedTree::ComputeLogLikelihood();
      return Level += 1;
    }
  } rising(m);
  std::vector<int32_t> progress;
  rising.LogLikelihood = -1001;
  m.OptimizeParameters(rising, [&](int32_t p, const std::string& s) {
    EXPECT_EQ(s, "Optimizing rate parameters");
    progress.push_back(p);
  });
  std::vector<int32_t> expected;
  // Progress is 100 * cycle / MaxIter with cycles counted from 0, so 20 cycles report 0 to 95 and
  // 100 does not appear.
  for (int i = 0; i < 20; ++i) expected.push_back(5 * i);
  EXPECT_EQ(progress, expected);
  EXPECT_TRUE(m.ParamsReady);

  // A cycle that changes the likelihood by less than Delta ends the loop.
  TJCTestModel flat(true, 0, 4);
  flat.SetGamma(1.0);
  flat.NoOfSites = 100;
  flat.NoOfInvarSites = 30;
  TScriptedTree still(flat);
  still.LogLikelihood = -10;
  still.Fallback = -10;
  progress.clear();
  flat.OptimizeParameters(still, [&](int32_t p, const std::string&) { progress.push_back(p); });
  EXPECT_EQ(progress, (std::vector<int32_t>{0}));
}

TEST(GammaRateVariationModel, StepsOnARealLikelihoodNeverLoseGround) {
  // Two sequences, 200 sites: 150 identical, 50 different.
  std::string a(200, 'A'), b(200, 'A');
  for (int i = 0; i < 50; ++i) b[static_cast<size_t>(i * 4)] = "CGT"[i % 3];
  for (int i = 0; i < 200; i += 7) a[static_cast<size_t>(i)] = b[static_cast<size_t>(i)] = 'G';
  TJCTestModel m(true, 0, 4);
  m.SetGamma(0.3);
  m.NoOfSites = 200;
  m.NoOfInvarSites = 150;
  m.SiteStates.assign(201, kSiteVariable);
  for (size_t s = 0; s < a.size(); ++s)
    if (a[s] == b[s]) m.SiteStates[s + 1] = m.StateCode(a[s]);
  m.Invar = 0.1;
  TPairTree tree(m, a, b, 0.4);
  // Order matters: matrices for the present parameters, then the likelihood from them, then
  // storing it. With a stale stored value the steps would misjudge a gain.
  tree.ComputeAllProb();
  tree.SetLogLikelihood(tree.ComputeLogLikelihood());
  Extended last = tree.LogLikelihood;
  for (int i = 0; i < 10; ++i) {
    m.OptimizeGamma(tree);
    EXPECT_GE(tree.LogLikelihood, last);
    last = tree.LogLikelihood;
    m.OptimizeInvar(tree);
    EXPECT_GE(tree.LogLikelihood, last);
    last = tree.LogLikelihood;
    EXPECT_GE(m.Gamma, 0.04);
    EXPECT_LE(m.Gamma, 200.0);
    EXPECT_GE(m.Invar, 0.0);
    EXPECT_LE(m.Invar, 0.75);
  }
  // The likelihood stored matches the parameters left behind.
  tree.ComputeAllProb();
  // Recomputing from the parameters alone exposes a rejected trial whose shape or share was undone
  // while its likelihood stayed in the tree.
  EXPECT_NEAR(tree.ComputeLogLikelihood(), tree.LogLikelihood, 1e-9);
}

TEST(GammaRateVariationModel, NamesAndSummary) {
  TJCTestModel m(true, 0, 4);
  m.Name = "HKY";
  EXPECT_EQ(m.GetFullName(), "HKY + G + I");
  m.SetGamma(0.8);
  m.Invar = 0.25;
  m.NoOfSites = 300;
  m.NoOfCommonSites = 290;
  m.NoOfInvarSites = 120;
  m.NoOfGapSites = 3;
  m.SiteCoverage = 7;
  m.NoOfCountedStates = 1234;
  TModelInfo info;
  // Values left from another use of the record: GetInfo has to clear them, not just fill in its
  // own fields.
  info.LnL = -5;
  info.NoOfParams = 9;
  info.Matrix[1][2] = 3;
  info.DataType = "DNA";
  m.GetInfo(&info);
  EXPECT_EQ(info.ModelName, "+G+I");
  EXPECT_EQ(info.FullName, " (+G+I)");
  EXPECT_EQ(info.LnL, 0.0);
  EXPECT_EQ(info.NoOfParams, 0);
  EXPECT_EQ(info.Matrix[1][2], 0.0);
  EXPECT_EQ(info.DataType, "");
  EXPECT_EQ(info.NoOfRates, 4);
  EXPECT_EQ(info.Gamma, 0.8);
  EXPECT_EQ(info.PropOfInvar, 0.25);
  EXPECT_TRUE(info.UseInvar);
  EXPECT_EQ(info.NoOfSites, 300);
  EXPECT_EQ(info.NoOfCommonSites, 290);
  EXPECT_EQ(info.NoOfInvarSites, 120);
  EXPECT_EQ(info.NoOfGapSites, 3);
  EXPECT_EQ(info.SiteCoverage, 7);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(info.Rate[c], m.Rate[c]);
  EXPECT_EQ(info.Rate[4], 0.0);

  struct Case {
    bool invar;
    int rates;
    std::string model, full, longName;
  };
  // The G part follows from the number of categories, not from the shape, which is 0 in these
  // rows.
  for (const auto& c : std::vector<Case>{{true, 1, "+I", " (+I)", "JC + I"},
                                         {false, 4, "+G", " (+G)", "JC + G"},
                                         {false, 1, "", "", "JC"}}) {
    TJCTestModel x(c.invar, 0, c.rates);
    x.GetInfo(&info);
    EXPECT_EQ(info.ModelName, c.model);
    EXPECT_EQ(info.FullName, c.full);
    EXPECT_EQ(x.GetFullName(), c.longName);
  }
  m.GetInfo(nullptr);

  // More categories than the record holds: the record keeps its 20.
  TJCTestModel many(false, 0, 25);
  many.SetGamma(1.0);
  many.GetInfo(&info);
  EXPECT_EQ(info.NoOfRates, 20);
}

TEST(GammaRateVariationModel, AssignCopiesParametersAndSummary) {
  // Entry 0 is a filler, since weights are indexed by site from 1. Models hold only the pointer,
  // so the table must outlive src and dst.
  std::vector<int32_t> weights = {0, 1, 2, 3};
  TJCTestModel src(true, 0, 4);
  src.Delta = 1e-4;
  src.MaxIter = 7;
  src.SetBootTable(&weights);
  src.InitParamsFromSeqs(TStringList{"ACG", "ACT", "AGT"});
  src.NoOfThreads = 3;
  src.SetCancelled(true);
  TJCTestModel dst(false, 0.3, 2);
  dst.Assign(src);
  EXPECT_EQ(dst.Delta, 1e-4);
  EXPECT_EQ(dst.MaxIter, 7);
  EXPECT_EQ(dst.NoOfRates, 4);
  EXPECT_EQ(dst.Rate, src.Rate);
  EXPECT_EQ(dst.Freq, src.Freq);
  EXPECT_TRUE(dst.UseInvar);
  EXPECT_EQ(dst.Invar, src.Invar);
  EXPECT_EQ(dst.BootTable, &weights);
  EXPECT_EQ(dst.NoOfSites, 3);
  EXPECT_EQ(dst.SiteStates, src.SiteStates);
  EXPECT_EQ(dst.Coverage, src.Coverage);
  EXPECT_EQ(dst.Gamma, src.Gamma);
  EXPECT_EQ(dst.FixedGamma, src.FixedGamma);
  EXPECT_EQ(dst.NoOfThreads, 3);
  EXPECT_TRUE(dst.ParamsReady);
  EXPECT_FALSE(dst.Cancelled) << "a cancel request is not copied";
}

// The model block: version, then the fields in order; 149 bytes for 4 categories and 4 states.
TEST(GammaRateVariationModel, BlockRoundTrip) {
  TJCTestModel m(true, 0, 4);
  m.SetGamma(0.6);
  m.Invar = 0.15;
  m.Freq = {0.1, 0.2, 0.3, 0.4};
  m.NoOfInvarSites = 44;
  m.NoOfCountedStates = int64_t{5} << 33;
  m.NoOfCommonSites = 321;
  std::stringstream out;
  m.WriteToFile(out);
  const std::string bytes = out.str();
  // Reals take 10 bytes: 4 + 10 + 4 + 1 up to the data type, 4 + 40 each for rates and
  // frequencies, 1 + 10 each for invariant share and shape, 4 + 8 + 8 for the counts.
  EXPECT_EQ(bytes.size(), 149u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\0\0\0", 4));

  TJCTestModel back(false, 0, 1);
  std::istringstream in(bytes);
  // true reads reals of 10 bytes, false 8-byte doubles. The version number does not tell them
  // apart, so the caller has to know.
  ASSERT_TRUE(back.ReadFromFile(in, true));
  EXPECT_EQ(back.NoOfRates, 4);
  EXPECT_EQ(back.Rate, m.Rate) << "rates come from the block";
  EXPECT_EQ(back.Freq, m.Freq);
  EXPECT_TRUE(back.UseInvar);
  EXPECT_EQ(back.Invar, 0.15);
  EXPECT_FALSE(back.FixedGamma);
  EXPECT_EQ(back.Gamma, 0.6);
  EXPECT_EQ(back.NoOfInvarSites, 44);
  EXPECT_EQ(back.NoOfCountedStates, int64_t{5} << 33);
  EXPECT_EQ(back.NoOfCommonSites, 321);
  EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size())) << "a concrete block would follow here";
}

// Blocks written by older builds: doubles in place of extended reals, and 4-byte counts in version 1.
TEST(GammaRateVariationModel, OlderBlocks) {
  std::ostringstream out;
  TBinaryWriter w(out);
  w.WriteInt32(1);
  w.WriteDouble(1e-5);
  w.WriteInt32(20);
  w.WriteByte(0);
  w.WriteInt32(2);
  w.WriteDouble(0.5);
  w.WriteDouble(1.5);
  w.WriteInt32(4);
  for (double f : {0.25, 0.25, 0.25, 0.25}) w.WriteDouble(f);
  w.WriteBool(false);
  w.WriteDouble(0);
  w.WriteBool(true);
  w.WriteDouble(1.25);
  // Version 1 ends in three 4-byte counts, version 2 in one of 4 bytes and two of 8. Reading the
  // wider form here would run past the end.
  w.WriteInt32(17);
  w.WriteInt32(400);
  w.WriteInt32(90);
  const std::string bytes = out.str();
  EXPECT_EQ(bytes.size(), 4u + 8 + 4 + 1 + 4 + 16 + 4 + 32 + 1 + 8 + 1 + 8 + 4 + 4 + 4);
  TJCTestModel m(false, 0, 1);
  std::istringstream in(bytes);
  ASSERT_TRUE(m.ReadFromFile(in, false));
  EXPECT_EQ(m.Rate, (std::vector<Extended>{0.5, 1.5}));
  EXPECT_TRUE(m.FixedGamma);
  EXPECT_EQ(m.Gamma, 1.25);
  EXPECT_EQ(m.NoOfInvarSites, 17);
  EXPECT_EQ(m.NoOfCountedStates, 400);
  EXPECT_EQ(m.NoOfCommonSites, 90);
}

TEST(GammaRateVariationModel, DamagedBlocksAreRefused) {
  TJCTestModel good(false, 0.5, 4);
  good.SetGamma(0.5);
  std::stringstream out;
  good.WriteToFile(out);
  const std::string bytes = out.str();
  // Offsets: version 0, Delta 4, MaxIter 14, data type 18, rate count 19, rates 23, state count 63.
  auto patched = [&](size_t at, int32_t v) {
    std::string b = bytes;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
    return b;
  };
  struct Case {
    std::string name, data;
  };
  // The truncated block loses part of its last count, so it fails only after the other fields were
  // read. 21 is one past the largest accepted number of categories.
  const std::vector<Case> cases = {
      {"truncated", bytes.substr(0, bytes.size() - 3)},
      {"empty", ""},
      {"too many categories", patched(19, 1000000)},
      {"21 categories", patched(19, 21)},
      {"no category", patched(19, 0)},
      {"another state count", patched(63, 20)},
  };
  for (const auto& c : cases) {
    // The target differs from the block in categories and shape, so a reader that assigned fields
    // as it went would be caught even when the damage sits at the end.
    TJCTestModel m(true, 0, 2);
    m.Gamma = 3;
    std::istringstream in(c.data);
    EXPECT_FALSE(m.ReadFromFile(in, true)) << c.name;
    EXPECT_EQ(m.NoOfRates, 2) << c.name << ": nothing taken over";
    EXPECT_EQ(m.Gamma, 3.0) << c.name;
    EXPECT_EQ(m.Rate.size(), 2u) << c.name;
  }
}

}  // namespace
}  // namespace kest
