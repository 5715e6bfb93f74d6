/*
 * Splits are written as strings of 0 and 1, changed bit by bit or as a whole, and read back as
 * text or raw words. Split() builds the inputs, and the last test covers TTopology, whose index
 * array is sized by its taxa count.
 */
#include <gtest/gtest.h>

#include "tree/Partition.h"

namespace kest {
namespace {

TPartition Split(const std::string& bits) {
  TPartition p;
  p.SetNoOfBits(static_cast<int32_t>(bits.size()));
  for (size_t i = 0; i < bits.size(); ++i) p.SetBit(static_cast<int32_t>(i), bits[i] == '1');
  return p;
}

TEST(Partition, WordsAndInversionAtTheWordBoundary) {
  // Bit i sits at position i of a 32-bit word, lowest first, so inverting a lone bit 31 leaves
  // 0x7fffffff.
  TPartition p32 = Split(std::string(31, '0') + "1");
  ASSERT_EQ(p32.Words().size(), 1u);
  p32.Invert();
  EXPECT_EQ(p32.Words()[0], 0x7fffffffu);
  EXPECT_EQ(p32.AsString(), std::string(31, '1') + "0");

  TPartition p33 = Split(std::string(33, '0'));
  ASSERT_EQ(p33.Words().size(), 2u);
  p33.Invert();
  EXPECT_EQ(p33.Words()[0], 0xffffffffu);
  // Bit 32 alone is in use here; inversion must keep the other 31 bits zero.
  EXPECT_EQ(p33.Words()[1], 1u);
}

TEST(Partition, TextFormAndItsCacheFollowEveryChange) {
  TPartition empty;
  EXPECT_EQ(empty.AsString(), "-");
  TPartition p = Split("10100");
  EXPECT_EQ(p.AsString(), "10100");
  // The text was read just before, so a stale cached string would show here.
  p.SetBit(1, true);
  EXPECT_EQ(p.AsString(), "11100");
  p.Invert();
  EXPECT_EQ(p.AsString(), "00011");
  p.OrWith(Split("10000"));
  EXPECT_EQ(p.AsString(), "10011");
  p.SetNoOfBits(7);
  EXPECT_EQ(p.AsString(), "1001100");
  p.BLen = 0.25;
  p.Freq = 3;
  // Reset clears the bits and the frequency but keeps the size and branch length.
  p.Reset();
  EXPECT_EQ(p.AsString(), "0000000");
  EXPECT_EQ(p.Freq, 0);
  EXPECT_EQ(p.BLen, 0.25);
}

TEST(Partition, NormalizeGivesASplitAndItsComplementOneForm) {
  TPartition a = Split("11001");
  TPartition b = Split("00110");
  // Normalize inverts when the given bit is set, so bit 4 ends up 0 in both. Indices outside the
  // split, 5 and -1, change nothing.
  a.Normalize(4);
  b.Normalize(4);
  EXPECT_EQ(a.AsString(), "00110");
  EXPECT_TRUE(a.IsSame(b));
  TPartition c = Split("11001");
  c.Normalize(5);
  c.Normalize(-1);
  EXPECT_EQ(c.AsString(), "11001");
}

TEST(Partition, AssignAndCloneCopyEverything) {
  TPartition p = Split("0110");
  p.Freq = 7;
  p.BLen = 0.5;
  auto q = p.Clone();
  EXPECT_TRUE(q->IsSame(p));
  EXPECT_EQ(q->Freq, 7);
  EXPECT_EQ(q->BLen, 0.5);
  EXPECT_EQ(q->AsString(), "0110");
  EXPECT_FALSE(Split("0111").IsSame(p));
}

TEST(Topology, IndexArrayFollowsTheTaxaCount) {
  // An unrooted tree of n taxa has n - 3 internal splits: none for three, five for eight.
  EXPECT_TRUE(TTopology(3).PartitionIndices.empty());
  EXPECT_TRUE(TTopology(0).PartitionIndices.empty());
  TTopology small(5), big(8);
  big.PartitionIndices = {1, 2, 3, 4, 5};
  big.Freq = 2;
  big.Value = 9;
  big.Value2 = 4;
  small.Assign(big);
  EXPECT_EQ(small.NoOfOTUs, 8);
  EXPECT_EQ(small.PartitionIndices, big.PartitionIndices);
  EXPECT_EQ(small.Value2, 4);
}

}  // namespace
}  // namespace kest
