/*
 * Compares the gamma, beta, factorial and p-value functions with two kinds of expectation: rows of
 * reference numbers read from a fixture, and values that follow from closed formulas. Invalid
 * arguments are checked through the exact text of the EKestError they raise. The remaining tests
 * pin down the descriptive statistics and the tolerant comparisons, including empty input, a
 * single value, NaN and infinity. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "core/KestErrors.h"
#include "core/SpecialFunctions.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

// The lines of R's reference values, grouped by kind.
std::map<std::string, std::vector<std::vector<double>>> ReadRValues() {
  std::map<std::string, std::vector<std::vector<double>>> out;
  // If the file cannot be opened, the first getline fails and the map stays empty. The caller has
  // to notice that, since nothing is reported here.
  std::ifstream in(test::DataPath("core/specfun/r_values.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::string kind;
    ss >> kind;
    std::vector<double> v;
    // A row is one word followed by numbers, so "gammaq 1 3 0.05" adds {1, 3, 0.05} under
    // "gammaq". Reading stops at the first token that is not a number, and the rest of that line
    // is dropped.
    double x;
    while (ss >> x) v.push_back(x);
    out[kind].push_back(v);
  }
  return out;
}

// The series and fractions stop at 3e-7; 1e-6 relative (with a floor for tiny values) holds throughout.
void ExpectClose(double got, double want, const std::string& what) {
  // The floor takes over once the wanted value is below 1e-8 in size, because 1e-6 * 1e-8 = 1e-14.
  const double tol = std::max(1e-6 * std::fabs(want), 1e-14);
  EXPECT_NEAR(got, want, tol) << what;
}

}  // namespace

TEST(SpecialFunctions, AgreeWithR) {
  const auto r = ReadRValues();
  // Stops the test with a clear message when the fixture was not read. For the other kinds, at()
  // would throw if the kind were absent.
  ASSERT_EQ(r.count("gammaq"), 1u) << "fixture missing";
  for (const auto& v : r.at("gammaq"))
    ExpectClose(GammaQ(v[0], v[1]), v[2], "GammaQ " + std::to_string(v[0]) + "," + std::to_string(v[1]));
  for (const auto& v : r.at("betai"))
    ExpectClose(Betai(v[0], v[1], v[2]), v[3],
                "Betai " + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]));
  for (const auto& v : r.at("t120")) ExpectClose(StudentTPValue120(v[0]), v[1], "t " + std::to_string(v[0]));
  for (const auto& v : r.at("fisher")) {
    // The reader stores every number as a double, so the counts are turned back into integers
    // here.
    const int x1 = static_cast<int>(v[0]), n1 = static_cast<int>(v[1]), x2 = static_cast<int>(v[2]),
              n2 = static_cast<int>(v[3]);
    ExpectClose(FisherExactOneTailed(x1, n1, x2, n2), v[4],
                "Fisher " + std::to_string(x1) + "/" + std::to_string(n1) + " " + std::to_string(x2) + "/" +
                    std::to_string(n2));
  }
  // Guards against a shortened fixture, with which the loops above would pass after checking next
  // to nothing.
  EXPECT_GE(r.at("gammaq").size() + r.at("betai").size() + r.at("fisher").size(), 100u);
}

TEST(SpecialFunctions, WorkedValues) {
  // For a = 1 the upper tail is exp(-x), and for a = 2 it is (1 + x) exp(-x), which gives 2
  // exp(-1) at x = 1.
  EXPECT_NEAR(GammaQ(1, 3), std::exp(-3.0), 1e-7);
  EXPECT_NEAR(GammaQ(2, 1), 2 * std::exp(-1.0), 1e-7);
  EXPECT_EQ(GammaQ(3, 0), 1);
  EXPECT_EQ(Factln(0), 0);
  EXPECT_EQ(Factln(1), 0);
  EXPECT_NEAR(Factln(5), std::log(120.0), 1e-10);
  // ln n! equals lgamma(n + 1), hence 99 is paired with 100 and 250 with 251.
  EXPECT_NEAR(Factln(99), std::lgamma(100.0), 1e-8);
  EXPECT_NEAR(Factln(250), std::lgamma(251.0), 1e-8);
  EXPECT_NEAR(GammLn(0.5), std::log(std::sqrt(M_PI)), 1e-9);
  EXPECT_EQ(Betai(2, 3, 0), 0);
  EXPECT_EQ(Betai(2, 3, 1), 1);
  // A p-value of 1 at t = 0 shows that both tails are counted; a single tail would give 0.5.
  EXPECT_EQ(StudentTPValue120(0), 1);
  EXPECT_NEAR(StudentTPValue120(1.98), 0.05, 1e-3);
  // A cell of 0 gives the observed table's own probability: C(5,0) C(6,4) / C(11,4).
  EXPECT_NEAR(FisherExactOneTailed(0, 5, 4, 6), 15.0 / 330.0, 1e-12);
}

TEST(SpecialFunctions, Errors) {
  double gln;
  // In the last case 6 of 5 leaves a cell of 5 - 6 = -1, so the message is the one from Factln.
  const struct {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { GammaQ(1, -0.1); }, "Error in GammaQ function"},
      {[] { GammaQ(0, 1); }, "Error in GammaQ function"},
      {[&] { GammaSer(1, 0, gln); }, "Error in GammaSer function"},
      {[] { Factln(-1); }, "Error in Factln"},
      {[] { Betai(1, 1, 1.5); }, "Error in Betai function"},
      {[] { Betai(1, 1, -0.01); }, "Error in Betai function"},
      {[] { ZTestUpperTailP(-0.5); }, "Calculation error - test statistic cannot be negative"},
      {[] { BootstrapConfidenceStdErr(10, 100.5); }, "bad BCL value = 100.50000000 is > 100"},
      {[] { FisherExactOneTailed(6, 5, 1, 3); }, "Error in Factln"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached when the call returns normally; without it a missing error would go unnoticed.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EKestError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(SpecialFunctions, ZTestTable) {
  // 1.965 answers like 1.96 and 2.575 like 2.57, so a third decimal of 5 does not move up to the
  // next entry. Far out the result stays at 0.0001, as z = 10 shows, and does not fall to 0.
  const struct {
    double z, p;
  } cases[] = {{1.96, 0.025},  {1.965, 0.025},    {0.004, 0.5},        {0, 0.5},          {10, 0.0001},
               {3.62, 0.0001}, {1.0, 1 - 0.8413}, {2.575, 1 - 0.9949}, {0.01, 1 - 0.5040}};
  for (const auto& c : cases) EXPECT_NEAR(ZTestUpperTailP(c.z), c.p, 1e-12) << c.z;
  EXPECT_TRUE(std::isnan(ZTestUpperTailP(std::numeric_limits<double>::quiet_NaN())));
}

TEST(SpecialFunctions, DescriptiveStatistics) {
  EXPECT_DOUBLE_EQ(StdDeviation({1, 2, 3}, 2), 1);
  EXPECT_EQ(StdDeviation({}, 0), 0);
  EXPECT_EQ(StdDeviation({4}, 4), 0);
  EXPECT_EQ(StdDeviation({5, 5, 5}, 5), 0);
  // The mean is 5 and the squared deviations add up to 32. Dividing by n - 1 = 7 gives the sample
  // variance.
  EXPECT_DOUBLE_EQ(StdDevOfValues({2, 4, 4, 4, 5, 5, 7, 9}), std::sqrt(32.0 / 7));
  EXPECT_EQ(StdDevOfValues({3}), 0);
  EXPECT_DOUBLE_EQ(VarianceOfValues({2, 4, 4, 4, 5, 5, 7, 9}, 8), 32.0 / 7);
  EXPECT_DOUBLE_EQ(TotalVarianceOfValues({2, 4, 4, 4, 5, 5, 7, 9}, 8), 32);
  EXPECT_DOUBLE_EQ(TotalVarianceOfValues({1, 3, 100}, 2), 2) << "only the first n values";
  // Equal values: Σv² − (Σv)²/n may round below zero, which must not come out negative.
  for (double x : {0.1, 0.3, 1.0 / 3, 7.7, 1e8 + 0.1})
    for (int n = 2; n <= 12; ++n) EXPECT_GE(TotalVarianceOfValues(std::vector<double>(n, x), n), 0) << x;
  EXPECT_EQ(VarianceOfValues({7}, 1), 0);
  Extended s, sq;
  SumsAndSquares({1, 2, 3, 4}, 3, s, sq);
  EXPECT_EQ(s, 6);
  EXPECT_EQ(sq, 14);
  // Asking for more values than the vector holds raises an error.
  EXPECT_THROW(SumsAndSquares({1, 2}, 3, s, sq), EKestError);

  // The standard error of a percentage: sqrt(90 * 10 / 100) = 3.
  EXPECT_DOUBLE_EQ(BootstrapConfidenceStdErr(100, 90), 3);
  EXPECT_EQ(BootstrapConfidenceStdErr(0, 50), 0);
  // An excess of rounding size over 100 is accepted and gives 0, whereas 100.5 raises the error
  // listed in the Errors test.
  EXPECT_EQ(BootstrapConfidenceStdErr(10, 100 + 1e-13), 0);
  EXPECT_DOUBLE_EQ(PercentDifference(90, 110), 20);
  // The difference is divided by the mean of the magnitudes: 2 / 1 is 200 percent, although the
  // plain mean of -1 and 1 is 0.
  EXPECT_DOUBLE_EQ(PercentDifference(-1, 1), 200);
  EXPECT_EQ(PercentDifference(0, 0), 0);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(SameValueWithin(1, 1 + 1e-9, 0.01, 1e-8));
  // The third argument is a relative bound: 1 percent of about 100 admits a gap of 0.9 but not one
  // of 1.5.
  EXPECT_TRUE(SameValueWithin(100, 100.9, 0.01, 1e-8));
  EXPECT_FALSE(SameValueWithin(100, 101.5, 0.01, 1e-8));
  EXPECT_TRUE(SameValueWithin(0, 0.5, 0, 0.5)) << "on the bound counts";
  EXPECT_FALSE(SameValueWithin(nan, nan, 1, 1));
  EXPECT_FALSE(SameValueWithin(1, nan, 1, 1));
  // inf - inf is NaN, so even two equal infinities do not count as the same value.
  EXPECT_FALSE(SameValueWithin(inf, inf, 1, 1));
  EXPECT_TRUE(ValueInRange(1, 1, 2));
  EXPECT_TRUE(ValueInRange(2 + 1e-13, 1, 2));
  EXPECT_FALSE(ValueInRange(2.001, 1, 2));
  EXPECT_FALSE(ValueInRange(0.999, 1, 2));
}

}  // namespace kest
