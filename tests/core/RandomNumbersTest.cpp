/*
 * Checks the random generators and the samplers built on them: fixed sequences by seed, ranges,
 * and rough statistics. The seeds are fixed, so a run is repeatable and the tolerances cannot fail
 * by chance from one run to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "core/KestErrors.h"
#include "core/RandomNumbers.h"
#include "support/TestSupport.h"

namespace kest {

TEST(Ran1, MatchesTheSeparatelyTranscribedSequence) {
  std::ifstream in(test::DataPath("core/ran1/ran1_values.txt"));
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int seen = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    int32_t seed;
    ss >> seed;
    // A data line holds the seed, its first eight draws and, as the ninth value, draw 1000.
    std::vector<double> want(9);
    for (double& w : want) ss >> w;
    // A seed and its negative must start the same sequence.
    for (int32_t s : {seed, -seed}) {
      TRan1Generator g;
      g.SetRan1Seed(s);
      for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(g.Ran1(), want[k]) << "seed " << s << " draw " << k + 1;
      // Discards 991 draws; with the eight checked above, the next one is draw 1000.
      for (int k = 8; k < 999; ++k) g.Ran1();
      EXPECT_DOUBLE_EQ(g.Ran1(), want[8]) << "seed " << s << " draw 1000";
    }
    ++seen;
  }
  // Keeps a cut or empty fixture from passing without any comparison.
  EXPECT_EQ(seen, 4);
}

TEST(Ran1, SeedingAndDefaults) {
  TRan1Generator fresh, one(1), other;
  for (int k = 0; k < 50; ++k) EXPECT_EQ(fresh.Ran1(), one.Ran1()) << "unseeded is seed 1";

  // Reseeding restarts the sequence; generators do not share state.
  other.SetRan1Seed(99);
  std::vector<double> first;
  for (int k = 0; k < 20; ++k) first.push_back(other.Ran1());
  fresh.Ran1();
  other.SetRan1Seed(99);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(other.Ran1(), first[k]);

  // Seed 0 gives its own reproducible sequence instead of continuing (or starting from) an empty state.
  TRan1Generator z1(0), z2(5);
  // Moves z2 off its start, so seeding with 0 has to drop the old state to match z1.
  z2.Ran1();
  z2.SetRan1Seed(0);
  double sum = 0;
  for (int k = 0; k < 200; ++k) {
    const double a = z1.Ran1();
    EXPECT_EQ(a, z2.Ran1());
    sum += a;
  }
  // 200 even draws add up to about 100, so 60 is a loose bound that catches a stream stuck near
  // zero.
  EXPECT_GT(sum, 60);
}

TEST(Ran1, RangeAndIntegers) {
  TRan1Generator g(12345);
  double sum = 0;
  std::vector<int> hist(7, 0);
  for (int k = 0; k < 20000; ++k) {
    const double r = g.Ran1();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    sum += r;
    ++hist[g.Ran1Int(7)];
    EXPECT_EQ(g.Ran1Int(1), 0);
  }
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
  // About 2857 hits are expected per value with a standard deviation near 49, so 200 is about four
  // deviations.
  for (int h : hist) EXPECT_NEAR(h, 20000 / 7.0, 200);
  EXPECT_THROW(g.Ran1Int(0), EKestError);
  EXPECT_THROW(g.Ran1Int(-3), EKestError);
}

TEST(Sampling, BootstrapResampleFreqsSumsToN) {
  TRandomEngine e(7);
  // Two slots more than the eight in use, filled with 99 to show any write past n.
  TArrayOfInteger counts(10, 99);
  for (int rep = 0; rep < 100; ++rep) {
    BootstrapResampleFreqs(counts, 8, e);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.begin() + 8, 0), 8);
    EXPECT_EQ(counts[8], 99) << "counts past n are left alone";
  }
  // An empty array has to be grown to n by the call itself.
  TArrayOfInteger small;
  BootstrapResampleFreqs(small, 5, e);
  ASSERT_EQ(small.size(), 5u);
  EXPECT_EQ(std::accumulate(small.begin(), small.end(), 0), 5);

  // Same seed, same replicate.
  TRandomEngine e1(42), e2(42);
  TArrayOfInteger c1, c2;
  BootstrapResampleFreqs(c1, 1000, e1);
  BootstrapResampleFreqs(c2, 1000, e2);
  EXPECT_EQ(c1, c2);
}

TEST(Sampling, LogNormalAndExponential) {
  TRandomEngine e(3);
  for (int k = 0; k < 200; ++k) {
    // A spread of 0 removes the random part, leaving the shift plus exp(1.2) rounded to float, so
    // exact equality holds.
    EXPECT_EQ(LogNormalSample(2.5, 1.2, 0.0, e),
              2.5 + static_cast<double>(static_cast<float>(std::exp(1.2))));
    EXPECT_TRUE(std::isnan(ExponentialSample(k, 0.0, e)));
  }
  // u runs over 0.001..0.999: exponential samples lie within the matching bounds.
  double lo = 1e9, hi = -1e9, logSum = 0;
  for (int k = 0; k < 5000; ++k) {
    // With shift 1 and rate 2 the sample is 1 - ln(u) / 2: u = 0.999 gives about 1.0005 and u =
    // 0.001 about 4.454.
    const double x = ExponentialSample(1.0, 2.0, e);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    logSum += std::log(LogNormalSample(0, 0.0, 1.0, e));
  }
  EXPECT_GE(lo, 1.0 - std::log(0.999) / 2 - 1e-12);
  EXPECT_LE(hi, 1.0 - std::log(0.001) / 2 + 1e-12);
  // The logarithms have mean 0 and deviation 1, so their average over 5000 draws strays by about
  // 0.014.
  EXPECT_NEAR(logSum / 5000, 0.0, 0.06);
}

TEST(Sampling, RandomIntBelowIsUnbiasedAndBounded) {
  TRandomEngine e(11);
  std::vector<int> hist(3, 0);
  for (int k = 0; k < 30000; ++k) ++hist[RandomIntBelow(e, 3)];
  for (int h : hist) EXPECT_NEAR(h, 10000, 350);
  EXPECT_EQ(RandomIntBelow(e, 1), 0u);
  // A bound of 0 answers 0 here, whereas Ran1Int(0) throws.
  EXPECT_EQ(RandomIntBelow(e, 0), 0u);
}

}  // namespace kest
