/*
 * Checks discrete gamma rates step by step: the grid of shapes, the table of 100 bin entries per
 * grid point, the interpolation between points and the pooling of bins into categories. Expected
 * values come from figures written here, from tables in the test data, from the rule that
 * generates the entries and from an exact computation. Each tolerance follows from its reference:
 * wide for rounded figures, near machine precision where both sides use the same table. One test
 * swaps the process-wide source of rates and has to put the former one back, or later tests would
 * run on the wrong rates.
 */
#include "gamma/GammaFuncs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gamma/GammaExact.h"
#include "gamma/GammaTableRule.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Reads one row of whitespace-separated numbers per line, skipping empty lines and lines that
// start with #. A missing file fails the test but still returns, with no rows, so a loop over the
// result then checks nothing more.
std::vector<std::vector<double>> ReadTsv(const std::string& name) {
  std::ifstream in(test::DataPath("gamma/" + name));
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::vector<double> row;
    double v;
    while (ls >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The difference relative to b, so the reference goes second. The floor of 1e-300 avoids a
// division by zero and lies far below the smallest reference used, about 3.6e-50.
double RelDiff(double a, double b) {
  return std::fabs(a - b) / std::max(std::fabs(b), 1e-300);
}

// The count also sizes the vector, so it cannot be negative here; the test of such counts calls
// DiscreteGammaRates itself.
std::vector<double> Rates(int n, double alpha) {
  std::vector<double> r(static_cast<size_t>(n));
  DiscreteGammaRates(n, r.data(), alpha);
  return r;
}

// Shapes across and beyond the grid, off the grid points.
std::vector<double> ShapeSweep() {
  std::vector<double> s;
  // Starts below the lowest grid shape, 0.04, and ends above the highest, about 212.47, so shapes
  // beyond both ends are covered too.
  for (double a = 0.03; a < 300; a *= 1.173) s.push_back(a);
  return s;
}

TEST(GammaFuncs, GridAsStored) {
  // The grid holds natural logarithms of shapes: exp(-3.218876) is 0.04. The figures here lie
  // 0.0866434 apart per point, which is ln 2 / 8, so the shape doubles every eight points and
  // point 40 stands for 0.04 * 32 = 1.28.
  EXPECT_DOUBLE_EQ(GammaGrid(0), -3.218875824868);
  EXPECT_DOUBLE_EQ(GammaGrid(1), -3.132232427298);
  EXPECT_DOUBLE_EQ(GammaGrid(90), 4.579029956431);
  EXPECT_DOUBLE_EQ(GammaGrid(98), 5.272177136991);
  EXPECT_DOUBLE_EQ(GammaGrid(99), 5.358820534561);
  for (int p = 1; p < kGammaGridSize; ++p) EXPECT_GT(GammaGrid(p), GammaGrid(p - 1));
}

// The worked figures: bin entries of some grid points and category rates. The published entries were made
// with a quantile function good to about 1e-7 and ours with Boost's; the remainder bin 99 collects the
// differences of the 99 others, so entries agree to a few parts in a million.
TEST(GammaFuncs, WorkedValues) {
  // The grid point comes first here, while GammaBinTable takes the bin first.
  struct Entry {
    int p, k;
    double value;
  };
  const std::vector<Entry> entries = {
      {0, 0, 3.62422e-50},
      {0, 1, 2.43218e-42},
      {0, 49, 3.46381e-07},
      {0, 50, 5.70425e-07},
      {0, 98, 18.87167807},
      {0, 99, 39.42310254},
      {8, 0, 1.86966e-25},
      {8, 1, 2.16604e-21},
      {8, 49, 0.001146899},
      {8, 50, 0.001472275},
      {8, 98, 14.89983794},
      {8, 99, 26.29151032},
      {40, 0, 0.013630508},
      {40, 1, 0.033153083},
      {40, 49, 0.745709501},
      {40, 50, 0.764385289},
      {40, 98, 3.792861905},
      {40, 99, 4.826195143},
      {64, 0, 0.369531949},
      {64, 1, 0.442530476},
      {64, 49, 0.963811061},
      {64, 50, 0.97149554},
      {64, 98, 1.803688602},
      {64, 99, 2.020239377},
      {96, 0, 0.806703107},
      {96, 1, 0.836721966},
      {96, 49, 0.996988832},
      {96, 50, 0.998945023},
      {96, 98, 1.178792733},
      {96, 99, 1.217930827},
      {99, 0, 0.828967824},
      {99, 1, 0.855779361},
      {99, 49, 0.997573053},
      {99, 50, 0.999291269},
      {99, 98, 1.156185549},
      {99, 99, 1.190030319},
      // Columns 91 to 100 in the 1-based numbering of grid points and categories.
      {90, 0, 0.753971509},
      {90, 1, 0.791291},
      {90, 49, 0.995314},
      {90, 98, 1.23479},
      {90, 99, 1.287438455},
      {93, 0, 0.781784258},
      {93, 99, 1.250155721},
      {95, 0, 0.798703557},
      {95, 1, 0.829857},
      {95, 49, 0.996762},
      {95, 98, 1.18706},
      {95, 99, 1.228158373},
      {98, 0, 0.821826436},
      {98, 99, 1.198890279},
      {98, 1, 0.849674},
      {98, 98, 1.16337},
  };
  for (const auto& e : entries)
    EXPECT_LT(RelDiff(GammaBinTable(e.k, e.p), e.value), 5e-6) << e.p << "," << e.k;

  struct RateCase {
    double alpha;
    std::array<double, 4> rates;
  };
  // Shape 250 lies beyond the grid and takes the rates of its last point, so its row repeats that
  // of 212.4742. The four rates of a row average 1 up to rounding: for shape 1 they add up to
  // 4.00003.
  const std::vector<RateCase> cases = {
      {0.04, {5.3752e-16, 3.3951e-08, 0.0012711, 3.9987}},
      {250, {0.91421, 0.97640, 1.0209, 1.0885}},
      {1, {0.13696, 0.47677, 1.0001, 2.3862}},
      {0.5, {0.033415, 0.25196, 0.82038, 2.8942}},
      {212.4742, {0.91421, 0.97640, 1.0209, 1.0885}},
  };
  for (const auto& c : cases) {
    const auto r = Rates(4, c.alpha);
    // The figures have five digits, so rounding alone can put 1.0001 off by 0.00005, a relative
    // 5e-5; the bound leaves a little room above that.
    for (int i = 0; i < 4; ++i) EXPECT_LT(RelDiff(r[i], c.rates[i]), 6e-5) << c.alpha << " category " << i;
  }
}

TEST(GammaFuncs, CompiledTableFollowsTheRule) {
  for (int p = 0; p < kGammaGridSize; ++p) {
    const auto exact = gamma_rule::RuleEntries(p);
    double sum = 0;
    int belowOne = 0;
    for (int k = 0; k < kGammaBinCount; ++k) {
      const double stored = GammaBinTable(k, p);
      sum += stored;
      if (stored < 1) ++belowOne;
      if (k > 0) {
        EXPECT_GT(stored, GammaBinTable(k - 1, p)) << p << "," << k;
      }
      // The last bin is the remainder and takes up the rounding of the 99 before it, so the sum of
      // 100 below checks it instead of its own digits.
      if (k == kGammaBinCount - 1) continue;
      // Within the rounding of the stored text: half a unit of its last digit.
      const std::string text = gamma_rule::EntryText(exact[k]);
      // For a text such as 0.001146899 the nine digits after the point give a unit of 1e-9.
      // Smaller entries count six significant digits: 3.46381e-07 has the exponent -7, less 5, so
      // its unit is 1e-12.
      const double unit = stored >= 0.0001
                              ? std::pow(10.0, -static_cast<double>(text.size() - text.find('.') - 1))
                              : std::pow(10.0, std::floor(std::log10(stored)) - 5);
      EXPECT_LE(std::fabs(stored - exact[k]), 0.5 * unit * (1 + 1e-9)) << p << "," << k;
    }
    EXPECT_NEAR(sum, 100.0, 1e-8) << p;
    // At these large shapes the bins lie close around 1. As the entries ascend, a count of 51
    // means that bins 0 to 50 are below 1; at point 99, bin 50 is still 0.999291.
    if (p >= 90) {
      EXPECT_EQ(belowOne, 51) << p;
    }
  }
}

TEST(GammaFuncs, RuleAgreesWithScipy) {
  int p = -1;
  std::array<double, kGammaBinCount> rule{};
  for (const auto& row : ReadTsv("rule_entries.tsv")) {
    // The columns are grid point, bin and value. The entries are computed again only when the grid
    // point changes, and p is updated inside the argument; its start at -1 makes the first row
    // compute them.
    if (static_cast<int>(row[0]) != p) rule = gamma_rule::RuleEntries(p = static_cast<int>(row[0]));
    const int k = static_cast<int>(row[1]);
    EXPECT_LT(RelDiff(rule[k], row[2]), 1e-9) << p << "," << k;
  }
}

TEST(GammaFuncs, GridPointsReproduceTheirEntries) {
  std::array<double, kGammaBinCount> v;
  for (int p : {0, 1, 40, 77, 98, 99}) {
    // The shape passes through exp, which may miss the grid point by a rounding, hence a tight
    // tolerance and not equality.
    InterpolateGammaBins(v.data(), std::exp(GammaGrid(p)));
    for (int k = 0; k < kGammaBinCount; ++k)
      EXPECT_LT(RelDiff(v[k], GammaBinTable(k, p)), 1e-11) << p << "," << k;
  }
  InterpolateGammaBins(v.data(), 1.28);
  for (int k = 0; k < kGammaBinCount; ++k) EXPECT_LT(RelDiff(v[k], GammaBinTable(k, 40)), 1e-11);
  // Beyond the grid: its ends; not a positive number: the lowest grid point.
  std::array<double, kGammaBinCount> w;
  InterpolateGammaBins(v.data(), 250);
  InterpolateGammaBins(w.data(), std::exp(GammaGrid(99)));
  EXPECT_EQ(v, w);
  InterpolateGammaBins(v.data(), 0.001);
  InterpolateGammaBins(w.data(), 0.04);
  EXPECT_EQ(v, w);
  // w still holds the entries of shape 0.04. NaN compares false with every number, so a check for
  // shapes below the grid would not catch it by itself.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    InterpolateGammaBins(v.data(), bad);
    EXPECT_EQ(v, w) << bad;
  }
}

TEST(GammaFuncs, CategoriesPoolTheBins) {
  std::array<double, kGammaBinCount> v;
  for (double a : {0.3, 1.7, 42.0}) {
    InterpolateGammaBins(v.data(), a);
    // With 100 categories each is exactly one bin; with 4, each is the mean of 25 bins.
    const auto r100 = Rates(100, a);
    for (int k = 0; k < 100; ++k) EXPECT_NEAR(r100[k], v[k], 1e-13 * std::max(1.0, v[k]));
    const auto r4 = Rates(4, a);
    for (int c = 0; c < 4; ++c) {
      double s = 0;
      for (int k = 25 * c; k < 25 * c + 25; ++k) s += v[k];
      EXPECT_NEAR(r4[c], s / 25, 1e-13);
    }
    // Three categories split bins 33 and 66.
    const auto r3 = Rates(3, a);
    // The borders fall at 33.33 and 66.67 bins. Bin 33 therefore gives a third to the first
    // category and two thirds to the second, and bin 66 two thirds to the second and a third to
    // the last.
    double s0 = v[33] / 3, s1 = 2 * v[33] / 3 + 2 * v[66] / 3, s2 = v[66] / 3;
    for (int k = 0; k < 33; ++k) s0 += v[k];
    for (int k = 34; k < 66; ++k) s1 += v[k];
    for (int k = 67; k < 100; ++k) s2 += v[k];
    EXPECT_NEAR(r3[0], 3 * s0 / 100, 1e-13);
    EXPECT_NEAR(r3[1], 3 * s1 / 100, 1e-13);
    EXPECT_NEAR(r3[2], 3 * s2 / 100, 1e-13);
    const auto r1 = Rates(1, a);
    EXPECT_NEAR(r1[0], 1.0, 1e-9);
  }
}

TEST(GammaFuncs, EveryCountAveragesOneAndAscends) {
  std::vector<double> r(150);
  for (double a : ShapeSweep()) {
    // At 150 categories each is still two thirds of a bin wide, so no two fit inside the same bin,
    // where pooling would give them equal rates and break the strict ascent.
    for (int n = 1; n <= 150; ++n) {
      DiscreteGammaRates(n, r.data(), a);
      double sum = 0;
      for (int c = 0; c < n; ++c) sum += r[c];
      ASSERT_NEAR(sum / n, 1.0, 1e-9) << "n=" << n << " alpha=" << a;
      for (int c = 1; c < n; ++c) {
        // Below shape 0.095 the spline may overshoot among the near-zero lowest bins.
        if (a < 0.095 && r[c] < 1e-12)
          ASSERT_GT(r[c] - r[c - 1], -1e-19) << "n=" << n << " alpha=" << a << " c=" << c;
        else
          ASSERT_GT(r[c], r[c - 1]) << "n=" << n << " alpha=" << a << " c=" << c;
      }
    }
  }
}

TEST(GammaFuncs, NoCategoriesLeavesRatesAlone) {
  std::array<double, 3> r = {7, 8, 9};
  // Any write would show as a change of the 7, 8 or 9.
  DiscreteGammaRates(0, r.data(), 1.0);
  DiscreteGammaRates(-2, r.data(), 1.0);
  EXPECT_EQ(r, (std::array<double, 3>{7, 8, 9}));
}

TEST(GammaFuncs, ConcurrentQueriesAgree) {
  const auto expected = Rates(8, 0.77);
  std::vector<std::thread> threads;
  // Each thread counts in its own slot, so the counters need no lock; they are read after the
  // joins. Rates are compared exactly, since the same query must give the same bits.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      std::array<double, 8> r;
      for (int i = 0; i < 500; ++i) {
        DiscreteGammaRates(8, r.data(), 0.77);
        for (int c = 0; c < 8; ++c)
          if (r[c] != expected[c]) ++mismatches[t];
      }
    });
  for (auto& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

TEST(GammaExact, AgreesWithScipy) {
  for (const auto& row : ReadTsv("exact_category_rates.tsv")) {
    const int n = static_cast<int>(row[0]), c = static_cast<int>(row[2]);
    std::vector<double> r(static_cast<size_t>(n));
    ExactGammaCategoryRates(n, r.data(), row[1]);
    EXPECT_LT(RelDiff(r[c], row[3]), 1e-9) << "n=" << n << " alpha=" << row[1] << " c=" << c;
  }
}

// The recorded deviations of the table from the exact means (scripts/gamma_deviation.sh) still hold.
TEST(GammaExact, TableDeviationIsAsRecorded) {
  const auto rows = ReadTsv("table_vs_exact.tsv");
  // Comes before the loop because a missing or shortened file would otherwise leave fewer rows to
  // check, or none.
  ASSERT_EQ(rows.size(), 2u * 22u * 6u);
  // Columns 3 and 4, the table's rate and the exact one, are computed anew and compared; column 5,
  // the recorded relative deviation, is only held to the bound.
  for (const auto& row : rows) {
    const int n = static_cast<int>(row[0]), c = static_cast<int>(row[2]);
    std::vector<double> t(static_cast<size_t>(n)), e(static_cast<size_t>(n));
    DiscreteGammaRates(n, t.data(), row[1]);
    ExactGammaCategoryRates(n, e.data(), row[1]);
    EXPECT_LT(RelDiff(t[c], row[3]), 1e-12) << n << " " << row[1] << " " << c;
    EXPECT_LT(RelDiff(e[c], row[4]), 1e-12) << n << " " << row[1] << " " << c;
    // From shape 0.5 up the table stays within 1 % of the exact means, from shape 1 up within 0.2 %.
    const double bound = row[1] >= 1 ? 2e-3 : row[1] >= 0.5 ? 1e-2 : 2.0;
    EXPECT_LT(std::fabs(row[5]), bound) << n << " " << row[1] << " " << c;
  }
}

TEST(GammaExact, InjectedSourceReplacesTheTable) {
  std::array<double, 4> r, exact;
  ExactGammaCategoryRates(4, exact.data(), 1.0);
  // The setter returns the source it replaces. Exact equality below shows that the injected
  // function's rates arrive unaltered.
  const auto previous = SetGammaCategoryRatesSource(&ExactGammaCategoryRates);
  ComputeGammaCategoryRates(4, r.data(), 3, 1.0);
  EXPECT_EQ(r, exact);
  SetGammaCategoryRatesSource(previous);
  ComputeGammaCategoryRates(4, r.data(), 3, 1.0);
  const auto table = Rates(4, 1.0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(r[c], table[c]);
}

}  // namespace
}  // namespace kest
