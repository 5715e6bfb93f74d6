/*
 * Checks that two ways of counting the state pairs of two sequences agree: a scalar loop, taken as
 * the reference, and bit planes built once for all sequences and then queried pair by pair. States
 * are the bytes 0 to 3 for bases and 4 for N, and any other value has to be refused by both.
 */
#include <gtest/gtest.h>

#include <random>

#include "distance/NucPairCounts.h"

namespace kest {
namespace {

std::string RandomStates(std::mt19937& rng, int sites, int nPercent) {
  std::string s(sites, '\0');
  for (auto& c : s) c = static_cast<char>(static_cast<int>(rng() % 100) < nPercent ? 4 : rng() % 4);
  return s;
}

// The bit-plane table must equal the scalar reference cell by cell, including the cells with N, for lengths
// around the 64-site word boundary.
TEST(NucPairCounts, BitPlanesEqualScalarReference) {
  std::mt19937 rng(7);
  for (int sites : {1, 63, 64, 65, 130, 1000}) {
    TDistSeqList seqs;
    // Sequence s carries about s * 10 percent N, from none to 40, so the N cells fill unevenly.
    for (int s = 0; s < 5; ++s) seqs.push_back(RandomStates(rng, sites, s * 10));
    TNucBitPlanes planes;
    planes.Build(seqs, 5, sites);
    for (int i = 1; i < 5; ++i)
      for (int j = 0; j < i; ++j) {
        TNucPairTable ref, fast;
        ASSERT_TRUE(CountNucPairsScalar(reinterpret_cast<const uint8_t*>(seqs[i].data()),
                                        reinterpret_cast<const uint8_t*>(seqs[j].data()), sites, nullptr,
                                        ref));
        ASSERT_TRUE(CountNucPairsBitPlanes(planes, i, j, fast));
        for (int x = 0; x < 5; ++x)
          for (int y = 0; y < 5; ++y) EXPECT_EQ(fast.t[x][y], ref.t[x][y]) << sites << " " << x << y;
      }
  }
}

TEST(NucPairCounts, WeightsAndInvalidStates) {
  // The explicit length is needed because the data begins with a zero byte, which would end a C
  // string at once.
  const std::string a("\0\1\2\3", 4), b("\0\2\2\4", 4);
  const int32_t w[] = {2, 1, 0, 3};
  TNucPairTable t;
  ASSERT_TRUE(CountNucPairsScalar(reinterpret_cast<const uint8_t*>(a.data()),
                                  reinterpret_cast<const uint8_t*>(b.data()), 4, w, t));
  EXPECT_EQ(t.t[0][0], 2);
  EXPECT_EQ(t.t[1][2], 1);
  EXPECT_EQ(t.t[2][2], 0);
  EXPECT_EQ(t.t[3][4], 3);

  // State 5 lies just past N. Build records it per sequence, and the count of a pair containing
  // that sequence then fails.
  const std::string bad("\0\5\2\3", 4);
  EXPECT_FALSE(CountNucPairsScalar(reinterpret_cast<const uint8_t*>(a.data()),
                                   reinterpret_cast<const uint8_t*>(bad.data()), 4, nullptr, t));
  TNucBitPlanes planes;
  planes.Build({a, bad}, 2, 4);
  EXPECT_TRUE(planes.HasInvalidState(1));
  EXPECT_FALSE(CountNucPairsBitPlanes(planes, 1, 0, t));
}

}  // namespace
}  // namespace kest
