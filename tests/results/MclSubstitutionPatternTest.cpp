// The composite-likelihood pattern page from fixed estimates: the rates in percent, R, and the page itself.
#include "results/MclSubstitutionPattern.h"

#include <gtest/gtest.h>

#include "core/KestErrors.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

TEST(MclPattern, RatesInPercentAndTheBias) {
  struct TCase {
    const char* Name;
    TMclEstimates E;
    double Qsum;
    std::array<std::array<double, 4>, 4> Percent;
    double R;
  };
  // rows A, T, C, G: rate to the column base times its frequency, over Qsum
  const std::vector<TCase> cases = {
      {"equal frequencies, no bias",
       {1, 1, 0.25, 0.25, 0.25, 0.25},
       3,
       {{{0, 8.33, 8.33, 8.33}, {8.33, 0, 8.33, 8.33}, {8.33, 8.33, 0, 8.33}, {8.33, 8.33, 8.33, 0}}},
       0.5},
      // Qsum = (.3 + .2 + 4 * .1) + (.4 + 2 * .2 + .1) + (.4 + 2 * .3 + .1) + (4 * .4 + .3 + .2) = 5
      {"biased",
       {4, 2, 0.4, 0.3, 0.2, 0.1},
       5,
       {{{0, 6, 4, 8}, {8, 0, 8, 2}, {8, 12, 0, 2}, {32, 6, 4, 0}}},
       // (0.2*2*0.3 + 0.1*4*0.4) / (0.5*0.5)
       1.12},
  };
  // In the biased case A to T is 1 * 0.3 / 5, or 6 percent, and A to G is 4 * 0.1 / 5, or 8
  // percent. The first estimate scales changes between A and G, the second those between T and C.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TMclPattern p = ComputeMclPattern(c.E);
    EXPECT_NEAR(p.Qsum, c.Qsum, 1e-12);
    // The diagonal is skipped, since its zeros in the expected table are only fillers.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (i != j) EXPECT_NEAR(p.Percent[i][j], c.Percent[i][j], 1e-9) << i << j;
    EXPECT_NEAR(p.R, c.R, 1e-12);
  }
  try {
    // With all four frequencies zero, each term of the sum vanishes and there is nothing to divide
    // by.
    ComputeMclPattern({1, 1, 0, 0, 0, 0});
    ADD_FAILURE() << "no error for Qsum 0";
  } catch (const EKestError& e) {
    // The whole message is pinned, including its double blank.
    EXPECT_STREQ(e.what(), "Calculation error! Qsum == 0.  ProcessTestCmds in ProcessMCLCommands");
  }
}

TEST(MclPattern, PageMatchesItsGolden) {
  struct TCase {
    TDistTreeDlgOption Op;
    TMclEstimates E;
    const char* Golden;
  };
  for (const TCase& c :
       std::vector<TCase>{{dtdoMCLComputePattern, {1, 1, 0.25, 0.25, 0.25, 0.25}, "mcl_pattern.html"},
                          {dtdoMCLTsTvBias, {4.12345, 2, 0.4, 0.3, 0.2, 0.1}, "mcl_bias.html"}}) {
    SCOPED_TRACE(c.Golden);
    // The page is compared byte for byte and this test has no recording mode, so a change in
    // wording or spacing needs a new reference file.
    EXPECT_EQ(MclSubstitutionPatternHtml(c.Op, c.E, nullptr, nullptr),
              test::ReadFileBytes(test::DataPath(std::string("results/mcl/") + c.Golden)));
  }
}

}  // namespace
}  // namespace kest
