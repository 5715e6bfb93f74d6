// Hand-checked edges of the nucleotide computer, one row each.
#include <gtest/gtest.h>

#include <cmath>

#include "DistTestSupport.h"

namespace kest::test {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

TEST(NucDistEdges, HandCheckedTable) {
  const double nan = std::nan("");
  struct TRow {
    const char* Name;
    std::vector<TDistType> Codes;
    std::string First, Second;
    double Expected;  // NaN: the pair fails
    int ErrorCode;
    const char* Message;
  };
  const TRow rows[] = {
      // Composition: S = (16 + 16) / 2 = 16 over 4 common sites.
      {"composition distance AAAA/CCCC", {gdNoOfDiff, gdCompositionDistance}, "AAAA", "CCCC", 4.0, 0, ""},
      {"composition distance ACGT/TGCA", {gdNoOfDiff, gdCompositionDistance}, "ACGT", "TGCA", 0.0, 0, ""},
      {"disparity index ACGT/TGCA", {gdNoOfDiff, gdDisparityIndex}, "ACGT", "TGCA", 0.0, 0, ""},
      // Jukes-Cantor up to p = 0.74 (74 of 100 sites differ), not beyond.
      {"JC p = 0.74",
       {gdJukesCantor},
       Repeat("A", 100),
       Repeat("C", 74) + Repeat("A", 26),
       -0.75 * std::log(1 - 0.74 / 0.75),
       0,
       ""},
      {"JC p = 0.75",
       {gdJukesCantor},
       Repeat("A", 100),
       Repeat("C", 75) + Repeat("A", 25),
       nan,
       DistErrJukesCantor,
       "Jukes-Cantor distance incalculable."},
      // Kimura: 1 - 2Q = 0.01 with Q = 99/200 is computed; Q = 0.496 is not.
      {"K2P 1-2Q = 0.01",
       {gdKimura2para},
       Repeat("A", 200),
       Repeat("T", 99) + Repeat("A", 101),
       -0.5 * std::log(1 - 99.0 / 200) - 0.25 * std::log(1 - 2 * 99.0 / 200),
       0,
       ""},
      {"K2P 1-2Q < 0.01",
       {gdKimura2para},
       Repeat("A", 1000),
       Repeat("T", 496) + Repeat("A", 504),
       nan,
       DistErrKimura,
       "Kimura (1980) distance incalculable."},
      // Tajima-Nei with A and T only, equal frequencies: b = (1/2)(1/2 + p²/h) with h = 2p², so b = 1/2,
      // and p/b = 0.99 exactly is computed.
      {"Tajima-Nei p/b = 0.99",
       {gdTajimaNei},
       Repeat("A", 101) + Repeat("T", 101) + Repeat("A", 99) + Repeat("T", 99),
       Repeat("A", 101) + Repeat("T", 101) + Repeat("T", 99) + Repeat("A", 99),
       -0.5 * std::log(1 - 0.99),
       0,
       ""},
      {"Tajima-Nei p/b > 0.99",
       {gdTajimaNei},
       Repeat("A", 101) + Repeat("T", 100) + Repeat("A", 100) + Repeat("T", 99),
       Repeat("A", 101) + Repeat("T", 100) + Repeat("T", 100) + Repeat("A", 99),
       nan,
       DistErrTajimaNei,
       "Tajima-Nei distance incalculable."},
      {"Tamura without G or C",
       {gdTamura},
       "AATTAT",
       "ATTAAT",
       nan,
       DistErrTamura,
       "G+C content is 0% or 100% for a given pair."},
      {"Tamura-Nei without pyrimidines",
       {gdTamuraNei},
       "AAGGAG",
       "AGGAAG",
       nan,
       DistErrTamuraNei,
       "Tamura-Nei distance could not be computed"},
      {"identical sequences K2P", {gdKimura2para}, "ACGTACGTTA", "ACGTACGTTA", 0.0, 0, ""},
      {"identical sequences Tamura-Nei gamma",
       {gdTamuraNei, gdGamma},
       "ACGTACGTTA",
       "ACGTACGTTA",
       0.0,
       0,
       ""},
      {"ratio without transversions", {gdPropDist, gdNucRatioTsTv}, "AAGG", "AGGA", nan, DistErrInternal, ""},
      {"two-state distance, all T", {gdEmbryoExpression}, "TTTT", "TTTT", 0.0, 0, ""},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TNucRun run({gdPairwise}, {row.First, row.Second}, 0.5);
    for (TDistType c : row.Codes) run.Pack.AddType(c);
    run.Dist.SetDistPack(&run.Pack);
    if (std::isnan(row.Expected)) {
      try {
        run.Run();
        ADD_FAILURE() << "computed " << run.D->Get()[1][0];
      } catch (const EDistComputationError& e) {
        EXPECT_EQ(e.ErrorCode, row.ErrorCode);
        if (*row.Message) EXPECT_EQ(std::string(e.what()), row.Message);
        EXPECT_EQ(run.Dist.FailedPairI, 1);
        EXPECT_EQ(run.Dist.FailedPairJ, 0);
      }
    } else {
      ASSERT_TRUE(run.Run());
      EXPECT_NEAR(run.D->Get()[1][0], row.Expected, 1e-12);
    }
  }
}

// A pair whose only common sites hold N in one sequence names itself 1-based; its count of common sites is 0.
TEST(NucDistEdges, PairWithoutCommonSites) {
  TNucRun run({gdPairwise, gdPropDist}, {"ACGT", "ACGA", "NNNN"});
  try {
    run.Run();
    FAIL();
  } catch (const EDistComputationError& e) {
    EXPECT_EQ(e.ErrorCode, DistErrTooFewSites);
    EXPECT_EQ(std::string(e.what()).rfind(
                  "No common sites were found for the sequence pair (3,1). If you selected", 0),
              0u);
    EXPECT_NE(std::string(e.what()).find("look for the word \"n/c\""), std::string::npos);
    EXPECT_EQ(run.Dist.FailedPairI, 2);
    EXPECT_EQ(run.Dist.FailedPairJ, 0);
  }
  TNucRun sites({gdPairwise, gdPropDist, gdCommonSites}, {"ACGT", "ACGA", "NNNN"});
  ASSERT_TRUE(sites.Run());
  EXPECT_EQ(sites.D->Get()[1][0], 4.0);
  EXPECT_EQ(sites.D->Get()[2][0], 0.0);
}

TEST(NucDistEdges, ComponentsAndCounts) {
  // 2 transitions (A/G, C/T) and 1 transversion (A/C) over 10 compared sites; N columns are left out.
  const std::vector<std::string> seqs = {"AACTGGTTACN", "GATTGGTTCCA"};
  const struct {
    std::vector<TDistType> Codes;
    double Expected;
  } rows[] = {{{gdPropDist}, 0.3},
              {{gdPropDist, gdNucTsOnly}, 0.2},
              {{gdPropDist, gdNucTvOnly}, 0.1},
              {{gdPropDist, gdNucRatioTsTv}, 2.0},
              {{gdNoOfDiff}, 3.0},
              {{gdNoOfDiff, gdNucTsOnly}, 2.0},
              {{gdNoOfDiff, gdNucRatioTsTv}, 2.0},
              {{gdNoOfDiff, gdCommonSites}, 10.0}};
  for (const auto& row : rows) {
    TNucRun run({gdPairwise}, seqs);
    for (TDistType c : row.Codes) run.Pack.AddType(c);
    run.Dist.SetDistPack(&run.Pack);
    ASSERT_TRUE(run.Run());
    EXPECT_DOUBLE_EQ(run.D->Get()[1][0], row.Expected);
  }
}

// The identity beyond random expectation counts each site's bases once, whatever its weight.
TEST(NucDistEdges, RandomIdentityAndSiteWeights) {
  TNucRun run({gdPairwise, gdTestRandom}, {"AACG", "AACT"});
  ASSERT_TRUE(run.Run());
  // 3 of 4 sites identical; bases A 4, C 2, G 1, T 1 of 8.
  EXPECT_NEAR(run.D->Get()[1][0], 0.75 - (16.0 + 4 + 1 + 1) / 64, 1e-15);

  TNucRun weighted({gdPairwise, gdPropDist}, {"AACG", "AACT"});
  weighted.Dist.FreqTable = {1, 1, 1, 2};
  weighted.Dist.FreqTableLength = 4;
  ASSERT_TRUE(weighted.Run());
  EXPECT_DOUBLE_EQ(weighted.D->Get()[1][0], 2.0 / 5);
}

// A state code above 4 is an input error: it stops the computation or marks the pair, never passes unseen.
TEST(NucDistEdges, InvalidStateCode) {
  TNucRun run({gdPairwise, gdPropDist}, {"ACGT", "ACGA"});
  run.Seqs[1][2] = 5;
  try {
    run.Run();
    FAIL();
  } catch (const EDistComputationError& e) {
    EXPECT_EQ(e.ErrorCode, DistErrInvalidState);
    EXPECT_EQ(std::string(e.what()), "Improperly reading in FSequences.");
  }
  run.Dist.FailOnIncalculable = false;
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.D->Get()[1][0], InvalidDistValue);
  ASSERT_EQ(run.Dist.IncalculablePairs().size(), 1u);
  EXPECT_EQ(run.Dist.IncalculablePairs()[0].ErrorCode, DistErrInvalidState);
}

}  // namespace
}  // namespace kest::test
