// Pairwise maximum-likelihood distances: pair counts, the estimate of one pair, the division of the pairs
// among threads, and the matrix on one and several threads.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/DistanceMatrix.h"
#include "core/KestErrors.h"
#include "ml/MLTreeTestData.h"
#include "ml/models/ComputeDistMatrixThread.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ProteinMatrixModel.h"

namespace kest {
namespace {

// Only the sequences are kept; the names are read to get past them, and the site count in the
// header goes unused.
TStringList ProteinSeqs() {
  std::ifstream in(test::DataPath("mlmodels/prot10.phy"));
  int n = 0, m = 0;
  in >> n >> m;
  TStringList seqs;
  for (int i = 0; i < n; ++i) {
    std::string a, b;
    in >> a >> b;
    seqs.Add(b);
  }
  return seqs;
}

// Both ends of a range are inclusive and the first slices take the remainder: 10 pairs on 3
// threads give 4, 3 and 3. An empty slice has its last index below its first, as in {1, 0}, so a
// loop from first to last does nothing.
TEST(MLPairDistance, PairsAreCutIntoNearlyEqualContiguousRanges) {
  struct TCase {
    int64_t Total;
    int32_t Threads;
    std::vector<std::pair<int64_t, int64_t>> Ranges;
  };
  const TCase cases[] = {
      {10, 3, {{0, 3}, {4, 6}, {7, 9}}},  // 5 sequences
      {6, 3, {{0, 1}, {2, 3}, {4, 5}}},   // 4 sequences
      {10, 1, {{0, 9}}},                  // everything in slice 0
      {1, 3, {{0, 0}, {1, 0}, {1, 0}}},   // more threads than pairs: empty slices
  };
  for (const TCase& c : cases)
    for (int32_t t = 0; t < c.Threads; ++t) {
      int64_t first, last;
      DistMatrixSliceRange(c.Total, c.Threads, t, first, last);
      EXPECT_EQ(first, c.Ranges[static_cast<size_t>(t)].first)
          << c.Total << "/" << c.Threads << " slice " << t;
      EXPECT_EQ(last, c.Ranges[static_cast<size_t>(t)].second)
          << c.Total << "/" << c.Threads << " slice " << t;
    }
}

TEST(MLPairDistance, TooFewComparableSitesGiveMinusOneAndIdenticalSequencesZero) {
  // Nine comparable sites between sequences 0 and 1 (gaps and ambiguities elsewhere); the others share 100.
  const std::string base(100, 'A');
  std::string nine = std::string(9, 'C') + std::string(91, '-');
  nine[50] = 'N';
  TStringList seqs;
  seqs.Add(base);
  seqs.Add(nine);
  seqs.Add(base);
  THKYModel model(false, 0, 1);
  TDistMatrixGuard D(3, true);
  // One pair with too few sites makes the whole call return false, yet the other entries are still
  // filled in, so the matrix can be used with -1 marking the gaps.
  EXPECT_FALSE(model.ComputeDistMatrix(seqs, D.Get(), false));
  EXPECT_EQ(D[1][0], -1.0);
  EXPECT_EQ(D[0][1], -1.0);
  EXPECT_EQ(D[2][0], 0.0);
  EXPECT_EQ(D[2][1], -1.0);

  // A tenth site is enough.
  seqs[1][9] = 'A';
  // Index 9 was a gap and now faces an A, so the pair has ten comparable sites, nine of them
  // different.
  TDistMatrixGuard E(3, true);
  EXPECT_TRUE(model.ComputeDistMatrix(seqs, E.Get(), false));
  EXPECT_GT(E[1][0], 0.0);

  // Site weights count: weight 0 at one of the ten sites leaves nine.
  std::vector<int32_t> weights(101, 1);
  // The table is counted from 1, which is why it has 101 entries for 100 sites: entry 10 belongs
  // to the character at index 9, the site just added.
  weights[10] = 0;
  model.SetBootTable(&weights);
  TDistMatrixGuard W(3, true);
  EXPECT_FALSE(model.ComputeDistMatrix(seqs, W.Get(), false));
  EXPECT_EQ(W[1][0], -1.0);
}

TEST(MLPairDistance, ProteinCountsUseTheModelOrderAndCapTheStart) {
  TPoissonModel model(false, 0, false, 1);
  TStringList seqs;
  seqs.Add(std::string(12, 'A') + "RRx");
  seqs.Add(std::string(12, 'R') + "AA-");
  model.SetSiteCoverage(seqs);
  TExtMatrix F(20);
  // Rows follow the state of the first sequence named (1) and columns that of the second (0), with
  // A as 0 and R as 1. The last site, x against a gap, is not counted, which leaves 12 + 2 = 14.
  EXPECT_TRUE(model.CountPairFreqs(seqs, 1, 0, F));
  EXPECT_EQ(F[1][0], 12);  // R in the first of the pair facing A
  EXPECT_EQ(F[0][1], 2);
  // Every site differs: the estimate stays finite, at the cap's side of the likelihood.
  const Extended d = model.ComputePairDistance(F, false);
  EXPECT_GT(d, 2.0);
  EXPECT_TRUE(std::isfinite(d));
}

TEST(MLPairDistance, OneAndSeveralThreadsGiveTheSameMatrix) {
  const TStringList seqs = ProteinSeqs();
  const int n = seqs.Count();
  TWAGModel one(false, 0, false, 1);
  TDistMatrixGuard A(n, true);
  ASSERT_TRUE(one.ComputeDistMatrix(seqs, A.Get(), false));
  // Threads only share out the pairs and must not change the arithmetic for any of them, so the
  // values are compared exactly. The diagonal is left out.
  for (int threads : {3, 64}) {
    TWAGModel several(false, 0, false, 1);
    several.NoOfThreads = threads;
    TDistMatrixGuard B(n, true);
    ASSERT_TRUE(several.ComputeDistMatrix(seqs, B.Get(), false)) << threads;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j) EXPECT_EQ(A[i][j], B[i][j]) << threads << " threads, pair " << i << " " << j;
  }
}

TEST(MLPairDistance, PoissonDistancesAreThePoissonCorrection) {
  const TStringList seqs = ProteinSeqs();
  const int n = seqs.Count();
  TPoissonModel model(false, 0, false, 1);
  TDistMatrixGuard D(n, true);
  ASSERT_TRUE(model.ComputeDistMatrix(seqs, D.Get(), false));
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      int diff = 0;
      // Characters are compared as they stand, so a gap facing a letter would count as a
      // difference; the formula relies on an alignment without gaps.
      for (size_t s = 0; s < seqs[i].size(); ++s) diff += seqs[i][s] != seqs[j][s];
      const double p = static_cast<double>(diff) / seqs[i].size();
      // With p = 0.19 this is -0.95 * ln(0.8), about 0.212.
      const double d = -19.0 / 20 * std::log(1 - 20 * p / 19);
      EXPECT_NEAR(D[i][j], d, 1e-6 * d) << i << " " << j;
    }
}

TEST(MLPairDistance, ACancelSurfacesAsTheQuietStop) {
  const TStringList seqs = ProteinSeqs();
  TWAGModel model(false, 0, false, 1);
  model.NoOfThreads = 3;
  // Cancelled before the start, so the outcome doesn't depend on timing. The stop has to reach the
  // calling thread as EAbort, although several threads are asked for.
  model.SetCancelled(true);
  TDistMatrixGuard D(seqs.Count(), true);
  try {
    model.ComputeDistMatrix(seqs, D.Get(), false);
    FAIL() << "no stop";
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), "user cancelled");
  }
}

TEST(MLPairDistance, GammaNeedsAShapeAboveTheThreshold) {
  const TStringList seqs = ProteinSeqs();
  TWAGModel plain(false, 0, false, 1), tiny(false, 0.001, false, 4);
  tiny.Gamma = 0.001;
  plain.SetSiteCoverage(seqs);
  tiny.SetSiteCoverage(seqs);
  TExtMatrix F(20);
  ASSERT_TRUE(plain.CountPairFreqs(seqs, 1, 0, F));
  // A shape this small is treated as no rate variation at all, so the result is identical even
  // though gamma was asked for.
  EXPECT_EQ(tiny.ComputePairDistance(F, true), plain.ComputePairDistance(F, false));
  TWAGModel shaped(false, 0.5, false, 4);
  shaped.SetSiteCoverage(seqs);
  // When rates vary among sites, the same differences imply more hidden changes at the fast ones,
  // so the distance grows.
  EXPECT_GT(shaped.ComputePairDistance(F, true), plain.ComputePairDistance(F, false));
}

}  // namespace
}  // namespace kest
