/*
 * Pins down how a coverage percentage becomes a least number of taxa, first with fixed cases and
 * then against a long double formula over a grid of values. The last test sets option flags on an
 * analysis record and reads back what it derives from them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/AnalysisInfo.h"
#include "analysis/DataSubsetOptions.h"
#include "support/FakeMainFormFacts.h"

namespace kest {

// The least number of taxa with data that partial deletion asks for; a double computation gives 15 for
// 15 % of 100 and 8 for 7 % of 100.
TEST(SiteCoverage, MinimumTaxaWithData) {
  struct TCase {
    int32_t Coverage, Taxa, Min;
  };
  // The exact product is not always the answer: 15 % of 100 gives 16 and 9 % of 300 gives 28,
  // while 7 % of 100 stays at 7. Coverages of 0 and -1 still ask for one taxon.
  const TCase cases[] = {{95, 20, 19},  {50, 3, 2},  {100, 20, 20},   {1, 10, 1},
                         {15, 100, 16}, {7, 100, 7}, {9, 300, 28},    {15, 200, 31},
                         {0, 10, 1},    {-1, 10, 1}, {100, 1, 1},     {50, 1, 1},
                         {33, 3, 1},    {34, 3, 2},  {50, 1000, 500}, {95, 1000, 950}};
  for (const TCase& c : cases)
    EXPECT_EQ(SiteCoverageMinTaxa(c.Coverage, c.Taxa), c.Min) << c.Coverage << " % of " << c.Taxa;
}

// Where the host's long double is the 64-bit-significand type, the integer computation agrees with it.
TEST(SiteCoverage, AgreesWithExtendedPrecisionHosts) {
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "no 80-bit long double here";
  for (int32_t coverage = 1; coverage <= 120; ++coverage)
    for (int32_t taxa = 1; taxa <= 1500; ++taxa) {
      // The division comes first on purpose: its rounding error is what can lift an exact product
      // over the next integer before the ceiling.
      const long double q = static_cast<long double>(coverage) / 100.0L;
      const auto expected = std::max<long long>(1, static_cast<long long>(std::ceil(q * taxa)));
      ASSERT_EQ(SiteCoverageMinTaxa(coverage, taxa), expected) << coverage << " % of " << taxa;
    }
}

TEST(SiteCoverage, AnalysisInfoDerivedProperties) {
  test::TFakeMainFormFacts coding(test::fdCodingNucleotide);
  TAnalysisInfo info;
  info.SiteCoverage = 80;
  info.MySubsetOpt = dsoUseNuc | dsoCompleteDeletion | dsoFirstPos | dsoThirdPos | dsoNonCoding;
  EXPECT_TRUE(info.IsCompleteDeletion());
  EXPECT_FALSE(info.IsPartialDeletion());
  // Complete deletion hides the stored 80 behind -1; the same field is reported once partial
  // deletion is set.
  EXPECT_EQ(info.GetSiteCoverage(), -1);
  EXPECT_EQ(info.CodonPositions(), "1st, 3rd, and non-coding");
  info.MySubsetOpt = dsoUseNuc | dsoPartialDeletion | dsoSecondPos;
  EXPECT_TRUE(info.IsPartialDeletion());
  EXPECT_EQ(info.GetSiteCoverage(), 80);
  EXPECT_EQ(info.CodonPositions(), "2nd");
}

}  // namespace kest
