// The little-bootstraps summary: its session record byte for byte, older records, damaged ones, whether a
// run subsampled, and the table of a run beside its double check.
#include "analysis/LbsSummary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "core/StringList.h"

namespace kest {
namespace {

// Packed by Python's struct ('<ddidiiidBBiiiiqiddi') from the values of Filled().
const char* kGoldenHex =
    "0000000000e055407b14ae47e17a743fd204000000000000000002400c00000006000000b80b00000000000000803e4000010a00"
    "00000500000084030000010000000500000002000000f00a00000000000000802e40000000000000444002000000";

// Gives nearly every field a value of its own, so that two fields written in the wrong order
// change the bytes compared with kGoldenHex.
TLittleBootstrapsSummary Filled() {
  TLittleBootstrapsSummary s;
  s.AvgBcl = 87.5;
  s.AvgBlensMeanSqErr = 0.005;
  s.AvgNumConfigsUsed = 1234;
  s.AvgPrecision_BCL95 = 2.25;
  s.FinalNumReps = 12;
  s.FinalNumSamples = 6;
  s.FinalSubsampleSize = 3000;
  s.FinalTargetPercentSitePatterns = 30.5;
  s.IsPartialResult = true;
  s.InitialNumReps = 10;
  s.InitialNumSamples = 5;
  s.MeanSitePatternsPerSample = 900;
  s.NumSampleSizeIncreases = 1;
  // Needs more than 32 bits: the golden bytes hold 05000000 02000000, low word 5 and high word 2.
  // A field cut to 32 bits would read back as 5.
  s.NumSitePatterns = (int64_t{1} << 33) + 5;
  s.InitialSubsampleSize = 2800;
  s.InitialTargetPercentSitePatterns = 15.25;
  s.PercentBcl_95 = 40.0;
  s.MLAnalyzerVersion = 2;
  return s;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a byte such as 0xe0 in a signed char would be negative, and c >> 4
  // would index before the digit table.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Undoes Hex() two digits at a time. The bound i + 1 drops an odd last digit, and std::stoi throws
// on a pair that doesn't start with a hex digit.
std::string Bytes(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

TEST(LbsSummary, SessionRecordIsGoldenAndReadsBack) {
  std::ostringstream out;
  Filled().WriteToFile(out);
  EXPECT_EQ(Hex(out.str()), kGoldenHex);
  EXPECT_EQ(static_cast<int64_t>(out.str().size()), TLittleBootstrapsSummary::kRecordBytes);

  std::istringstream in(Bytes(kGoldenHex));
  TLittleBootstrapsSummary back;
  EXPECT_TRUE(back.ReadFromFile(in, 1210));
  std::ostringstream again;
  back.WriteToFile(again);
  EXPECT_EQ(Hex(again.str()), kGoldenHex);
  EXPECT_DOUBLE_EQ(back.ActualFinalPercentPatternsUsed(),
                   900.0 / static_cast<double>(back.NumSitePatterns) * 100);

  // A 1207 record has no analyzer version: 4 bytes shorter, and the reader keeps its own.
  const std::string old = Bytes(kGoldenHex).substr(0, 94);
  // The full record is 98 bytes, so 94 leaves out just the last int. The text behind it proves
  // that the reader stops at byte 94 for a 1207 record and doesn't eat into what follows.
  std::istringstream oldIn(old + "tail");
  TLittleBootstrapsSummary kept;
  kept.MLAnalyzerVersion = 7;
  EXPECT_TRUE(kept.ReadFromFile(oldIn, 1207));
  EXPECT_EQ(kept.MLAnalyzerVersion, 7);
  EXPECT_EQ(kept.NumSitePatterns, (int64_t{1} << 33) + 5);
  std::string rest((std::istreambuf_iterator<char>(oldIn)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rest, "tail");

  // A short record fails before anything changes.
  for (size_t cut : {size_t{0}, size_t{8}, size_t{50}, size_t{97}}) {
    // Cut 8 holds a whole AvgBcl of 87.5, and 97 lacks one byte. In both, AvgBcl must still be -1,
    // so the reader may assign no field until the entire record has been read.
    std::istringstream part(Bytes(kGoldenHex).substr(0, cut));
    TLittleBootstrapsSummary untouched;
    EXPECT_THROW(untouched.ReadFromFile(part, 1210), EKestError) << cut;
    EXPECT_DOUBLE_EQ(untouched.AvgBcl, -1.0) << cut;
    EXPECT_EQ(untouched.NumSitePatterns, -1) << cut;
  }
}

TEST(LbsSummary, UsedSubsamplingCases) {
  struct TCase {
    int32_t Reps, Samples;
    double Percent;
    bool Used;
  };
  // Subsampling counts as unused only when there is one replicate, one subsample and all sites:
  // each of the last three rows breaks one of these conditions alone.
  const std::vector<TCase> cases = {
      {-1, -1, -1.0, true},          // a fresh summary: -1 % is below 100
      {1, 1, 100.0, false},          // one subsample, one replicate, all sites
      {1, 1, 100.0 - 1e-13, false},  // equal within 1e-12
      {2, 1, 100.0, true},          {1, 2, 100.0, true}, {1, 1, 99.5, true},
  };
  for (const TCase& c : cases) {
    TLittleBootstrapsSummary s;
    s.FinalNumReps = c.Reps;
    s.FinalNumSamples = c.Samples;
    s.FinalTargetPercentSitePatterns = c.Percent;
    EXPECT_EQ(s.UsedSubsampling(), c.Used) << c.Reps << " " << c.Samples << " " << c.Percent;
  }
  EXPECT_TRUE(TLittleBootstrapsSummary().UsedSubsampling());
}

TEST(LbsSummary, DoubleCheckTableLines) {
  TLittleBootstrapsSummary run = Filled(), check = Filled();
  run.NumSitePatterns = check.NumSitePatterns = 12345;
  check.InitialTargetPercentSitePatterns = 30.5;
  check.InitialSubsampleSize = 5600;
  check.AvgBcl = 91.25;
  check.AvgBlensMeanSqErr = 0.0025;
  // The subsample, site and replicate lines show the initial settings, 5 and 10, and not the final
  // 6 and 12 that Filled() also sets.
  const auto lines = run.DoubleCheckTable(check);
  const std::vector<std::string> expected = {
      "Property                       Result   Dbl-Check",
      "No. of Site Patterns             12,345   12,345",
      "Subsample size (%)                15.25    30.50",
      "No. of Sites per Sample           2,800    5,600",
      "Subsamples                            5        5",
      "Replicates/subsample                 10       10",
      "Avg BCL                           87.50    91.25",
      "%BCL >= 95                        40.00    40.00",
      "Avg Precision of BCL >= 95         2.25     2.25",
      "Avg Branch Length Variance     5.00E-003 2.50E-003",
  };
  EXPECT_EQ(std::vector<std::string>(lines->begin(), lines->end()), expected);

  // Two decimals from 0.01 on; a variance never set is left out.
  run.AvgBlensMeanSqErr = 0.5;
  check.AvgBlensMeanSqErr = 0.25;
  EXPECT_EQ((*run.DoubleCheckTable(check))[9], "Avg Branch Length Variance         0.50     0.25");
  run.AvgBlensMeanSqErr = -1.0;
  // The run's own -1 is enough to drop the line, though the check still has 0.25; the header and
  // eight properties remain.
  EXPECT_EQ(run.DoubleCheckTable(check)->Count(), 9);
}

}  // namespace
}  // namespace kest
