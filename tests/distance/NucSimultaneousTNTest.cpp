// The composite-likelihood Tamura-Nei estimator: its agreement with the closed form on one pair, its climb
// on a simulated 30-taxon set (tests/data/protdist/make_mcl_fixture.R), its limit cases, cancel and
// progress.
#include "distance/NucSimultaneousTN.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "DistTestSupport.h"

namespace kest::test {
namespace {

std::vector<std::string> Mcl30() {
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta(DataPath("protdist/mcl30.fasta").string())) texts.push_back(r.Text);
  return texts;
}

struct TMclRun : TNucRun {
  TMclRun(std::initializer_list<TDistType> codes, const std::vector<std::string>& texts, double gamma = 0)
      : TNucRun(codes, texts, gamma) {}
  bool RunSimultaneous() { return Dist.ComputeSimultaneousDistances(); }
};

TEST(NucSimultaneousTN, TwoSequencesGiveTheClosedFormDistance) {
  const auto texts = Mcl30();
  double worst = 0;
  for (auto [a, b] : {std::pair{0, 1}, std::pair{3, 17}, std::pair{12, 29}})
    for (double gamma : {0.0, 0.7})
      for (TDistType component : {gdNone, gdNucTsOnly, gdNucTvOnly}) {
        const std::vector<std::string> pair = {texts[a], texts[b]};
        TNucRun closed({gdPairwise, gdTamuraNei, component}, pair, gamma);
        TMclRun mcl({gdPairwise, gdMCL, component}, pair, gamma);
        if (gamma > 0) {
          closed.Pack.AddType(gdGamma);
          mcl.Pack.AddType(gdGamma);
          closed.Dist.SetDistPack(&closed.Pack);
          mcl.Dist.SetDistPack(&mcl.Pack);
        }
        closed.Run();
        ASSERT_TRUE(mcl.RunSimultaneous());
        // Both are the maximum-likelihood estimate of the same multinomial; the estimator stops once a
        // round gains less than 1e-8 of the log likelihood's order of magnitude, which leaves up to 4e-5
        // on these pairs with uniform rates and 8e-4 with gamma rates, whose likelihood is flatter (a
        // tolerance of 1e-14 brings both below 1e-6).
        const double diff = std::fabs((*mcl.D)[1][0] - (*closed.D)[1][0]);
        worst = std::max(worst, diff);
        EXPECT_LT(diff, gamma > 0 ? 2e-3 : 1e-4)
            << a << " " << b << " gamma " << gamma << " component " << component;
      }
  std::printf("largest difference from the closed form: %.3g\n", worst);
}

TEST(NucSimultaneousTN, CompositeLikelihoodClimbsOnThirtyTaxa) {
  const auto texts = Mcl30();
  struct TCase {
    std::initializer_list<TDistType> Codes;
    double Gamma;
  } cases[] = {{{gdPairwise, gdMCL}, 0},
               {{gdPairwise, gdMCL, gdGamma}, 0.6},
               {{gdPairwise, gdMCL, gdHetero}, 0},
               {{gdPairwise, gdMCL, gdHetero, gdGamma}, 0.6}};
  for (const auto& c : cases) {
    TMclRun run(c.Codes, texts, c.Gamma);
    ASSERT_TRUE(run.RunSimultaneous());
    EXPECT_GE(run.Dist.SimultaneousFinalLnL, run.Dist.SimultaneousStartLnL);
    EXPECT_GT(run.Dist.SimultaneousRounds, 0);
    // Simulated with pyrimidine transitions twice as fast as purine ones.
    EXPECT_GT(run.Dist.K2, run.Dist.K1);
    EXPECT_GT(run.Dist.K1, 1.0);
    for (int i = 1; i < 30; ++i)
      for (int j = 0; j < i; ++j) EXPECT_GT((*run.D)[i][j], 0.0);
    std::printf("gamma %d hetero %d: lnL %.6f -> %.6f in %d rounds, K1 %.4f K2 %.4f\n", run.Dist.IsGamma,
                run.Dist.IsHetero, run.Dist.SimultaneousStartLnL, run.Dist.SimultaneousFinalLnL,
                run.Dist.SimultaneousRounds, run.Dist.K1, run.Dist.K2);
  }
  // The ratio is one number under one composition and varies with the pair's under heterogeneous patterns.
  TMclRun uniform({gdPairwise, gdMCL, gdNucRatioTsTv}, texts);
  uniform.RunSimultaneous();
  TMclRun hetero({gdPairwise, gdMCL, gdNucRatioTsTv, gdHetero}, texts);
  hetero.RunSimultaneous();
  EXPECT_DOUBLE_EQ((*uniform.D)[5][2], (*uniform.D)[29][0]);
  EXPECT_NE((*hetero.D)[5][2], (*hetero.D)[29][0]);
}

TEST(NucSimultaneousTN, BootstrapGivesVariancesAndParameterMeans) {
  const auto texts = Mcl30();
  TMclRun run({gdPairwise, gdMCL, gdBootstrapVar}, {texts.begin(), texts.begin() + 6});
  run.Pack.BootReps = 30;
  ASSERT_TRUE(run.RunSimultaneous());
  // The final pass estimates from the unresampled data; the parameter block holds the replicates' means.
  TMclRun plain({gdPairwise, gdMCL}, {texts.begin(), texts.begin() + 6});
  plain.RunSimultaneous();
  for (int i = 1; i < 6; ++i)
    for (int j = 0; j < i; ++j) {
      EXPECT_DOUBLE_EQ((*run.D)[i][j], (*plain.D)[i][j]);
      EXPECT_GT((*run.V)[i][j], 0.0);
      EXPECT_LT((*run.V)[i][j], 0.05);
    }
  EXPECT_NEAR(run.Dist.ParaSum[0], plain.Dist.K1, 0.5 * plain.Dist.K1);
  EXPECT_GT(run.Dist.ParaSqSum[0], 0.0);
}

// The simulated Adh alignment, whose starting ratios lie far above their best values: the distances, the
// ratios and the bootstrap variances of a direct scipy fit (tests/data/distance/make_adh_mcl.py).
TEST(NucSimultaneousTN, AgreesWithADirectFitAndItsBootstrapFromFarAboveTheBestRatios) {
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta(DataPath("distance/adh_mcl.fasta").string())) texts.push_back(r.Text);
  ASSERT_EQ(texts.size(), 11u);
  std::map<std::string, double> peer;
  std::vector<std::array<double, 4>> pairs;  // i, j, distance, variance
  for (const auto& row : ReadTable(DataPath("distance/adh_mcl_peer.txt").string())) {
    if (row.size() == 2) peer[row[0]] = std::stod(row[1]);
    if (row.size() == 4)
      pairs.push_back({std::stod(row[0]), std::stod(row[1]), std::stod(row[2]), std::stod(row[3])});
  }
  ASSERT_EQ(pairs.size(), 55u);

  TMclRun point({gdPairwise, gdMCL}, texts);
  ASSERT_TRUE(point.RunSimultaneous());
  EXPECT_NEAR(point.Dist.SimultaneousFinalLnL, peer["lnL"], 1e-5);
  EXPECT_NEAR(point.Dist.K1, peer["K1"], 1e-3 * peer["K1"]);
  EXPECT_NEAR(point.Dist.K2, peer["K2"], 1e-3 * peer["K2"]);
  for (const auto& p : pairs)
    EXPECT_NEAR((*point.D)[static_cast<int>(p[0])][static_cast<int>(p[1])], p[2], 1e-4)
        << p[0] << " " << p[1];

  // Two sets of 500 replicates: each variance is known to about 6 % (sqrt(2/499)), their ratio to 9 %; the
  // identical pairs have none (the direct fit leaves about 1e-13).
  TMclRun boot({gdPairwise, gdMCL, gdBootstrapVar}, texts);
  boot.Pack.BootReps = 500;
  ASSERT_TRUE(boot.RunSimultaneous());
  for (const auto& p : pairs) {
    const double v = (*boot.V)[static_cast<int>(p[0])][static_cast<int>(p[1])];
    EXPECT_NEAR(v, p[3], 0.3 * p[3] + 1e-9) << p[0] << " " << p[1];
  }
}

TEST(NucSimultaneousTN, IdenticalPairNoTransversionAndNoG) {
  {
    const std::vector<std::string> seqs = {"ACGTACGTAAGGCCTT", "ACGTACGTAAGGCCTT", "ACGCACGTAGGGCCTA"};
    TMclRun run({gdPairwise, gdMCL}, seqs);
    run.RunSimultaneous();
    EXPECT_EQ((*run.D)[1][0], 0.0);
    EXPECT_GT((*run.D)[2][0], 0.0);
  }
  {
    // Transitions only: no transversional sum, so both ratios start at 1; without a transversion to
    // weigh them against they then climb to their bound.
    const std::vector<std::string> seqs = {"AAGGCCTTACGT", "GAGACCTCACGT", "AGGGTCCTACAT"};
    TMclRun run({gdPairwise, gdMCL}, seqs);
    TSimultaneousTN estimator(run.Dist, nullptr, nullptr);
    estimator.Run(run.D->Get());
    EXPECT_EQ(estimator.StartK1, 1.0);
    EXPECT_EQ(estimator.StartK2, 1.0);
    EXPECT_GE(estimator.FinalLogLikelihood, estimator.StartLogLikelihood);
    EXPECT_LE(run.Dist.K1, 1000.0);
    for (int i = 1; i < 3; ++i)
      for (int j = 0; j < i; ++j) EXPECT_GT((*run.D)[i][j], 0.0);
  }
  {
    // No G: p1 is 0 for every pair and K1 never moves from 1.
    const std::vector<std::string> seqs = {"AACCTTACTACATTCA", "AACTTTACAACCTTCA", "ATCCTCACTACATACT"};
    TMclRun run({gdPairwise, gdMCL}, seqs);
    run.RunSimultaneous();
    EXPECT_EQ(run.Dist.FreqG, 0.0);
    EXPECT_EQ(run.Dist.K1, 1.0);
    EXPECT_GT((*run.D)[2][1], 0.0);
  }
}

TEST(NucSimultaneousTN, DegenerateCompositionIsIncalculable) {
  // Purines only: the ratio has no transversions to divide by.
  const std::vector<std::string> seqs = {"AAGGAGAG", "AGGGAGAA", "GAGGAAAG"};
  TMclRun run({gdPairwise, gdMCL, gdNucRatioTsTv}, seqs);
  try {
    run.RunSimultaneous();
    ADD_FAILURE() << "ratio computed";
  } catch (const EDistComputationError& e) {
    EXPECT_EQ(e.ErrorCode, DistErrTamuraNei);
  }
  run.Dist.FailOnIncalculable = false;
  ASSERT_TRUE(run.RunSimultaneous());
  EXPECT_EQ((*run.D)[2][1], InvalidDistValue);
}

TEST(NucSimultaneousTN, CommonSitesAndNoCommonSites) {
  TMclRun run({gdPairwise, gdMCL, gdCommonSites}, {"ACGT-A", "AC-TNA", "ACGTAA"});
  run.RunSimultaneous();
  EXPECT_EQ((*run.D)[1][0], 4.0);
  EXPECT_EQ((*run.D)[2][0], 5.0);
  TMclRun none({gdPairwise, gdMCL}, {"AC--", "--GT", "ACGT"});
  try {
    none.RunSimultaneous();
    ADD_FAILURE();
  } catch (const EDistComputationError& e) {
    EXPECT_EQ(e.ErrorCode, DistErrTooFewSites);
    EXPECT_EQ(std::string(e.what()).rfind("No common sites found for the sequence pair (2,1).", 0), 0u);
  }
}

TEST(NucSimultaneousTN, CancelAndProgress) {
  const auto texts = Mcl30();
  {
    TMclRun run({gdPairwise, gdMCL}, texts);
    int polls = 0;
    run.Dist.CheckCancel = [&] { return ++polls >= 1; };
    try {
      run.RunSimultaneous();
      ADD_FAILURE() << "not stopped";
    } catch (const EDistComputationError& e) {
      EXPECT_EQ(e.ErrorCode, DistErrUserStopped);
      EXPECT_STREQ(e.what(), "User stopped the computation");
    }
  }
  {
    TMclRun run({gdPairwise, gdMCL}, texts);
    std::vector<std::string> statuses;
    run.Dist.OnProgress = [&](int, const std::string& s) {
      if (!s.empty()) statuses.push_back(s);
      return false;
    };
    run.RunSimultaneous();
    const std::vector<std::string> expected = {"Computing TN distances", "Updating distance matrix",
                                               "Finalizing"};
    EXPECT_EQ(statuses, expected);
  }
  {
    TMclRun run({gdPairwise, gdMCL}, texts);
    run.Dist.OnProgress = [&](int, const std::string&) { return true; };
    EXPECT_THROW(run.RunSimultaneous(), EAbort);
  }
}

}  // namespace
}  // namespace kest::test
