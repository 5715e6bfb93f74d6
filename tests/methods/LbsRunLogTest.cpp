// Run-log lines of every little-bootstrap family, with the time and memory columns fixed.
#include "methods/LbsRunLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kest {
namespace {

// Builds run logs whose clock and memory readings are constants, so that whole output lines can be
// compared as text. The tests fill one set of figures, send it through the message, status or
// iterative call, and read the collected lines back. The operation chosen at construction decides
// the column layout, and the header comes out once, ahead of the first line written.
TLbsRunLog FixedLog(TDistTreeDlgOption op, bool infer) {
  TLbsRunLog log(op, infer);
  // Real readings would change from run to run and break the exact comparison. The memory value of
  // 1234.5 also exercises the thousands separator and the two fixed decimals.
  log.Clock = [] { return std::string("2026-01-02 03:04:05"); };
  log.MemoryMB = [] { return 1234.5; };
  return log;
}

TEST(LbsRunLog, TreeFamilyHeaderMessageAndStatusLines) {
  TLbsRunLog log = FixedLog(dtdoLbsInference, true);
  TLbsLogFigures f;
  f.NumSamples = 5;
  f.RepsPerSample = 10;
  f.SubsampleSites = 6000;
  f.Replicates = 50;
  // A message line shows a dash for the replicate count and NA for the statistics, although
  // Replicates is already 50; the sample, replicate-per-sample and site counts are still printed.
  log.Message("Using \"mean\" BCL values for stopping rules", f);
  f.AvgBcl = 87.5;
  f.BclDelta = -1.25;
  f.PercentBcl95 = 40;
  f.HasPrecision = true;
  // This is an exact tie at two decimals and is expected as 3.13, so ties round away from zero;
  // rounding to even would print 3.12.
  f.AvgPrecision = 3.125;
  f.AvgPrecisionBcl95 = 1.5;
  log.Status("Computed support values", true, f);
  // A provisional line changes the wording to "computing support values" and blanks the delta and
  // both precisions, but keeps the mean support and the share at or above 95.
  f.Provisional = true;
  log.Status("Computed support values", true, f);
  f.Provisional = false;
  // With false as the second argument the statistics print as NA even though the figures still
  // hold the values of the earlier lines.
  log.Status("Doing initial replicates", false, f);
  const std::vector<std::string> expected = {
      "Time                   Rep Info                                                    nSamples    nReps  "
      "   nSites "
      "[Avg(BCL)%]        delta     %BCL>=95    Avg(Prec) Avg(Prec BCL>=95)       Memory",
      "2026-01-02 03:04:05      - Using \"mean\" BCL values for stopping rules                     5       "
      "10      6,000 "
      "[      NA ]           NA           NA           NA               NA     1,234.50 MB",
      "2026-01-02 03:04:05     50 Computed support values                                        5       10  "
      "    6,000 "
      "[   87.50%]       -1.25%       40.00%         3.13             1.50     1,234.50 MB",
      "2026-01-02 03:04:05     50 computing support values                                       5       10  "
      "    6,000 "
      "[   87.50%]           NA       40.00%           NA               NA     1,234.50 MB",
      "2026-01-02 03:04:05     50 Doing initial replicates                                       5       10  "
      "    6,000 "
      "[      NA ]           NA           NA           NA               NA     1,234.50 MB",
  };
  // Five lines are one header and four calls. The assertion stops the test on a wrong count,
  // before the loop can index past the end.
  ASSERT_EQ(log.Lines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(log.Lines()[i], expected[i]) << i;
}

TEST(LbsRunLog, IterativeFamiliesHeadersAndLines) {
  struct TCase {
    TDistTreeDlgOption Op;
    std::string Header, Line;
  };
  // The same three values go through each layout. Gamma and TS/TV differ in their headings alone
  // and print the third value with a percent sign, 0.9756%, without multiplying it by 100. The
  // branch-length layout prints it as 0.97561000, and the timing row leaves the SBL column blank
  // although Value1 is set.
  const std::vector<TCase> cases = {
      {dtdoLbsGamma,
       "Time                  Reps    Info                                                                "
       "SampleSize "
       "  mean-Gamma        Gamma  delta-Gamma          RAM",
       "2026-01-02 03:04:05      2    Calculated parameters                                                  "
       "  8,000 "
       "      0.5100       0.5150      0.9756%     1,234.50"},
      {dtdoLbsTsTvBias,
       "Time                  Reps    Info                                                                "
       "SampleSize "
       "  mean-TS/TV        TS/TV  delta-TS/TV          RAM",
       "2026-01-02 03:04:05      2    Calculated parameters                                                  "
       "  8,000 "
       "      0.5100       0.5150      0.9756%     1,234.50"},
      {dtdoLbsAnalyzeTree,
       "Time                  Reps    Info                                                                "
       "SampleSize "
       "     SBL   MMAD-Blens   MMAD-Delta          RAM",
       "2026-01-02 03:04:05      2    Calculated parameters                                                  "
       "  8,000 "
       "  0.5100   0.51500000   0.97561000     1,234.50"},
      // Dating a fixed tree writes the branch-length columns.
      {dtdoLbsTiming,
       "Time                  Reps    Info                                                                "
       "SampleSize "
       "     SBL   MMAD-Blens   MMAD-Delta          RAM",
       "2026-01-02 03:04:05      2    Calculated parameters                                                  "
       "  8,000 "
       "           0.51500000   0.97561000     1,234.50"},
  };
  for (const TCase& c : cases) {
    TLbsRunLog log = FixedLog(c.Op, false);
    TLbsLogFigures f;
    f.SubsampleSites = 8000;
    f.IterationNo = 2;
    f.HasValues = true;
    f.Value1 = 0.51;
    f.Value2 = 0.515;
    f.Value3 = 0.97561;
    log.Iterative("", true, f);
    // Not even the header may appear here; otherwise the count of two lines below would hide an
    // early write.
    EXPECT_TRUE(log.Lines().empty()) << "a blank message writes nothing";
    log.Iterative("Calculated parameters", true, f);
    ASSERT_EQ(log.Lines().size(), 2u) << c.Op;
    EXPECT_EQ(log.Lines()[0], c.Header) << c.Op;
    EXPECT_EQ(log.Lines()[1], c.Line) << c.Op;
  }
  // Before any subsample exists the counts show "-".
  TLbsRunLog log = FixedLog(dtdoLbsAnalyzeTree, false);
  // Default figures carry no counts or values, so each numeric column except memory holds a dash.
  log.Message("Using avg Mean Absolute Difference of blens for stopping rules", TLbsLogFigures());
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1],
            "2026-01-02 03:04:05      -    Using avg Mean Absolute Difference of blens for stopping rules    "
            "           -        -            -            -     1,234.50");
}

}  // namespace
}  // namespace kest
