// Composition distance, disparity index and its Monte Carlo test of a pair.
#include <gtest/gtest.h>

#include <cmath>

#include "DistTestSupport.h"

namespace kest::test {
namespace {

TEST(CompositionStatistic, DisparityIndexTestEdges) {
  struct TRow {
    const char* Name;
    std::string First, Second;
    double PValue, Index;
  };
  const TRow rows[] = {
      {"identical", "ACGTACGTAA", "ACGTACGTAA", 1.0, 0.0},
      {"same composition in another order", "ACGT", "TGCA", 1.0, 0.0},
      // A70 G30 against A40 C30 G30: X = (900 + 900) / 2 - 30 over 100 sites; no simulation under
      // homogeneity comes near it.
      {"shifted composition", std::string(70, 'A') + std::string(30, 'G'),
       std::string(40, 'A') + std::string(30, 'C') + std::string(30, 'G'), 0.0, 870.0 / 100},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TNucRun run({gdPairwise, gdNoOfDiff, gdDisparityIndexTest, gdMonteCarloTest}, {row.First, row.Second});
    run.Pack.BootReps = 100;
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.D->Get()[1][0], row.PValue);
    EXPECT_DOUBLE_EQ(run.V->Get()[1][0], row.Index);
  }
}

// The test draws from a generator seeded by the run's seed and the pair: the same run gives the same values.
TEST(CompositionStatistic, DisparityIndexTestIsReproducible) {
  const std::vector<std::string> seqs = {"AAAAAAACCGTAGCTAGGAT", "AACAAGACCGTAGCTCGTTT",
                                         "CCCAGGACCGTTGCTCGTTT"};
  std::vector<double> first;
  for (int run = 0; run < 2; ++run) {
    TNucRun r({gdPairwise, gdNoOfDiff, gdDisparityIndexTest, gdMonteCarloTest}, seqs);
    r.Pack.BootReps = 200;
    r.Pack.RandSeed = 5;
    ASSERT_TRUE(r.Run());
    for (int i = 1; i < 3; ++i)
      for (int j = 0; j < i; ++j) {
        EXPECT_GE(r.D->Get()[i][j], 0.0);
        EXPECT_LE(r.D->Get()[i][j], 1.0);
        if (run == 0)
          first.push_back(r.D->Get()[i][j]);
        else
          EXPECT_EQ(r.D->Get()[i][j], first[i * (i - 1) / 2 + j]);
      }
  }
}

TEST(CompositionStatistic, DisparityIndexTestRefusals) {
  TNucRun weighted({gdPairwise, gdNoOfDiff, gdDisparityIndexTest}, {"AACG", "ACCG"});
  weighted.Dist.FreqTable = {1, 2, 1, 0};
  weighted.Dist.FreqTableLength = 4;
  try {
    weighted.Run();
    FAIL();
  } catch (const EDistComputationError& e) {
    EXPECT_EQ(e.ErrorCode, DistErrInternal);
    EXPECT_EQ(std::string(e.what()), "Disparity Index Test cannot have FreqTable non-nil.");
  }
  // 190 of 200 sites differ: more differences than random writes ever keep, so the pair is marked.
  TNucRun saturated({gdPairwise, gdNoOfDiff, gdDisparityIndexTest},
                    {std::string(200, 'A'), std::string(190, 'C') + std::string(10, 'A')});
  saturated.Pack.BootReps = 10;
  saturated.Dist.FailOnIncalculable = false;
  ASSERT_TRUE(saturated.Run());
  EXPECT_EQ(saturated.D->Get()[1][0], InvalidDistValue);
  ASSERT_EQ(saturated.Dist.IncalculablePairs().size(), 1u);
  EXPECT_EQ(saturated.Dist.IncalculablePairs()[0].ErrorCode, DistErrInternal);
}

// AAAA against AACC: frequencies (1, 0) and (0.5, 0.5) of A and C, two differences over four sites.
TEST(CompositionStatistic, AlleleFrequencyComponents) {
  const struct {
    TDistType Component;
    double Statistic;
  } rows[] = {{gdBhattacharyaDist, 0.5 * (0.5 / 1.5 + 0.5 / 0.5)},
              {gdManhattanDist, 0.5},
              {gdProvostiDist, 0.5},
              {gdRogersDist, 0.5},
              {gdNei1983Dist, 1 - std::sqrt(0.5)},
              {gdCountCompositionDist, 4.0},
              {gdCountDisparityDist, 2.0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Component);
    TNucRun run({gdPairwise, gdAlleleFreqDist, row.Component}, {"AAAA", "AACC"});
    ASSERT_TRUE(run.Run());
    EXPECT_NEAR(run.D->Get()[1][0], row.Statistic / 4, 1e-15);
  }
  TNucRun index({gdPairwise, gdNoOfDiff, gdDisparityIndex}, {"AAAA", "AACC"});
  ASSERT_TRUE(index.Run());
  EXPECT_DOUBLE_EQ(index.D->Get()[1][0], (4.0 - 2) / 4);
}

}  // namespace
}  // namespace kest::test
