/*
 * Checks the statistics, quantiles, copying and text output of TExtendedList against small
 * hand-computed lists and a file of R values. Of builds a list from literals and Values reads it
 * back, so a test can check both a result and what the call did to the list. That second check
 * matters because the median and quantile methods work on the list itself: they may sort it, and
 * the threshold variants also remove entries. Expected numbers that depend on earlier calls
 * therefore rely on the order of the statements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/ExtendedList.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

TExtendedList Of(std::initializer_list<Extended> values) {
  TExtendedList l;
  for (Extended v : values) l.Add(v);
  return l;
}

std::vector<Extended> Values(const TExtendedList& l) {
  std::vector<Extended> v;
  for (int32_t i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

}  // namespace

TEST(ExtendedList, MeansAndVariances) {
  const TExtendedList l = Of({2, 4, 4, 4, 5, 5, 7, 9});
  Extended mean = -1, var = -1;
  EXPECT_TRUE(l.MeanAndVariance(mean, var));
  EXPECT_DOUBLE_EQ(mean, 5);
  // The squared deviations from 5 add up to 9+1+1+1+0+0+4+16 = 32. The sample variance divides by
  // n-1 = 7, the population variance below by n = 8, which gives 4.
  EXPECT_DOUBLE_EQ(var, 32.0 / 7);
  EXPECT_DOUBLE_EQ(l.Variance(), 32.0 / 7);
  EXPECT_TRUE(l.MeanAndPopulationVariance(mean, var));
  EXPECT_DOUBLE_EQ(mean, 5);
  EXPECT_DOUBLE_EQ(var, 4);
  EXPECT_TRUE(l.PopulationVariance(var));
  EXPECT_DOUBLE_EQ(var, 4);

  // A spread of 1e-13 counts as no variation, so the variance is exactly 0 and not a tiny rounding
  // remainder, while the mean is still the midpoint.
  const TExtendedList flat = Of({1, 1 + 1e-13});
  EXPECT_FALSE(flat.HasVariation());
  EXPECT_TRUE(flat.MeanAndVariance(mean, var));
  EXPECT_DOUBLE_EQ(mean, 1 + 0.5e-13);
  EXPECT_EQ(var, 0);

  const struct {
    TExtendedList list;
    Extended mean;
  } small[] = {{Of({}), 0}, {Of({3.5}), 3.5}};
  for (const auto& c : small) {
    EXPECT_EQ(c.list.Mean(), c.mean);
    EXPECT_TRUE(c.list.MeanAndVariance(mean, var));
    EXPECT_EQ(mean, c.mean);
    EXPECT_EQ(var, 0);
    EXPECT_TRUE(c.list.MeanAndPopulationVariance(mean, var));
    EXPECT_EQ(var, 0);
    EXPECT_FALSE(c.list.HasVariation());
  }

  // An overflowing computation reports failure and leaves the outputs alone.
  const TExtendedList huge = Of({1e308, -1e308, 1e308});
  // Values that no result here could produce by chance, so an output written before the failure is
  // noticed would show.
  mean = 7;
  var = 8;
  EXPECT_FALSE(huge.MeanAndVariance(mean, var));
  EXPECT_EQ(mean, 7);
  EXPECT_EQ(var, 8);
  // Variance() has no success flag; -1, which no real variance can be, reports the failure.
  EXPECT_EQ(huge.Variance(), -1);
}

TEST(ExtendedList, Medians) {
  TExtendedList odd = Of({3, 1, 2});
  EXPECT_EQ(odd.Median(), 2);
  EXPECT_EQ(Values(odd), (std::vector<Extended>{1, 2, 3}));
  TExtendedList two = Of({4, 1});
  // The mean of two entries needs no order, (4+1)/2 = 2.5, so the list keeps its sequence.
  EXPECT_EQ(two.Median(), 2.5);
  EXPECT_EQ(Values(two), (std::vector<Extended>{4, 1})) << "two entries are not sorted";
  EXPECT_EQ(Of({10, 3, 1, 2}).Median(), 2.5);
  EXPECT_EQ(Of({}).Median(), 0);
  EXPECT_EQ(Of({6}).Median(), 6);

  TExtendedList l = Of({1, 2, 3, 5});
  // Entries below the threshold are removed for good: 1 goes, and the middle of {2, 3, 5} is 3.
  // The calls that follow start from this shorter list.
  EXPECT_EQ(l.MedianAbove(2), 3);
  EXPECT_EQ(Values(l), (std::vector<Extended>{2, 3, 5}));
  EXPECT_EQ(l.MedianAbove(2 + 1e-13), 3) << "within the tolerance stays";
  EXPECT_EQ(l.MedianAbove(100), 0);
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.MedianAbove(1), 0);

  TExtendedList m = Of({42});
  EXPECT_EQ(m.MedianOfValuesAtLeast({}, 0), 0);
  EXPECT_EQ(Values(m), (std::vector<Extended>{42})) << "an empty array leaves the list";
  // The array replaces the 42, 0.5 is dropped for being under 1, and the sorted rest {1, 4, 7, 9}
  // gives (4+7)/2 = 5.5.
  EXPECT_EQ(m.MedianOfValuesAtLeast({9, 0.5, 4, 7, 1}, 1), 5.5);
  EXPECT_EQ(Values(m), (std::vector<Extended>{1, 4, 7, 9}));
  EXPECT_EQ(m.MedianOfValuesAtLeast({9, 0.5}, 1), 9);
  EXPECT_EQ(m.MedianOfValuesAtLeast({0.5}, 1), 0);
}

TEST(ExtendedList, QuantileAgreesWithRType6) {
  std::ifstream in(test::DataPath("core/specfun/r_values.txt"));
  std::string line;
  int seen = 0;
  while (std::getline(in, line)) {
    if (line.rfind("quantile ", 0) != 0) continue;
    std::istringstream ss(line.substr(9));
    double q;
    int n;
    ss >> q >> n;
    TExtendedList l;
    for (int i = 0; i < n; ++i) {
      double v;
      ss >> v;
      l.Add(v);
    }
    double want;
    ss >> want;
    // The tolerance is relative for expected values above 1 in size and absolute below, so values
    // near 0 do not demand impossible precision.
    EXPECT_NEAR(l.Quantile(q), want, 1e-9 * std::max(1.0, std::fabs(want))) << "q " << q << " n " << n;
    ++seen;
  }
  // Without this count the test would pass with nothing compared if the data file could not be
  // opened.
  EXPECT_EQ(seen, 40);
}

TEST(ExtendedList, QuantileEdges) {
  // Ten values: the 2.5 % and 97.5 % positions fall before the first and after the last value.
  TExtendedList l = Of({5, 3, 9, 1, 7, 2, 8, 4, 10, 6});
  // Type 6 puts quantile q at position q(n+1). Here 0.025*11 = 0.275 lies before position 1 and
  // 0.975*11 = 10.725 after position 10, so the end values are returned; 0.5*11 = 5.5 falls
  // halfway between 5 and 6.
  EXPECT_EQ(l.Quantile(0.025), 1);
  EXPECT_EQ(l.Quantile(0.975), 10);
  EXPECT_DOUBLE_EQ(l.Quantile(0.5), 5.5);
  EXPECT_EQ(Values(l).front(), 1) << "sorted in place";
  EXPECT_EQ(Of({}).Quantile(0.5), 0);
  EXPECT_EQ(Of({4}).Quantile(0.975), 4);
  // Both limits are excluded. NaN is listed because it compares false with every number, so a
  // check for q <= 0 or q >= 1 alone would let it through.
  for (double q : {0.0, 1.0, -0.5, 2.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_THROW(Of({1, 2}).Quantile(q), EKestError) << q;
  try {
    Of({1}).Quantile(1);
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "quantile parameter must be > 0 and < 1 but got 1.00E+000 ");
  }
}

TEST(ExtendedList, CopiesAndFormatting) {
  TExtendedList a = Of({1.5, 2.25}), b = Of({9});
  a.CopyTo(b);
  EXPECT_EQ(Values(b), (std::vector<Extended>{9, 1.5, 2.25}));
  // Source and target are the same object, so a loop that ran to the growing count would never
  // end; three entries must become six.
  b.AddList(b);
  EXPECT_EQ(b.Count(), 6) << "adding a list to itself doubles it once";
  EXPECT_EQ(a.FormatValues("%.2f"), "1.50,2.25,");
  EXPECT_EQ(Of({1, 2}).FormatValues("%.1f"), "1.0,2.0,");
  EXPECT_EQ(Of({}).FormatValues("%.1f"), "");
  EXPECT_THROW(a.GetValue(2), EKestError);
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
}

}  // namespace kest
