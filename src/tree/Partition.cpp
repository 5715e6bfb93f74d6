/*
 * Stores a split of taxa as 32-bit words and offers the bit operations, comparison and text form
 * the tree code builds on. Methods that change bits drop the cached text, which AsString rebuilds
 * on demand. Bits past the last taxon stay 0 in an inverted split, because comparison works on
 * whole words.
 */
#include "tree/Partition.h"

#include <algorithm>

namespace kest {

namespace {

size_t WordCount(int32_t bits) {
  // Rounds up to whole words: 32 taxa need 1 word, 33 need (33 + 31) / 32 = 2.
  return bits <= 0 ? 0 : static_cast<size_t>((bits + 31) / 32);
}

}  // namespace

void TPartition::SetNoOfBits(int32_t n) {
  if (n == FNoOfBits) return;
  FCache.clear();
  const size_t words = WordCount(n);
  if (words != FWords.size()) FWords.resize(words, 0u);
  FNoOfBits = n;
}

void TPartition::SetBit(int32_t i, bool value) {
  FCache.clear();
  const uint32_t mask = 1u << (i % 32);
  uint32_t& w = FWords[static_cast<size_t>(i / 32)];
  w = value ? (w | mask) : (w & ~mask);
}

bool TPartition::IsBitSet(int32_t i) const {
  return (FWords[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u;
}

void TPartition::Reset() {
  FCache.clear();
  Freq = 0;
  for (auto& w : FWords) w = 0;
}

void TPartition::Invert() {
  FCache.clear();
  for (auto& w : FWords) w = ~w;
  const int32_t r = FNoOfBits % 32;
  // The complement also sets the unused high bits of the last word. With 5 taxa the mask is 31,
  // which keeps bits 0 to 4; otherwise equal splits would differ in IsSame.
  if (r > 0 && !FWords.empty()) FWords.back() &= (1u << r) - 1u;
}

void TPartition::Normalize(int32_t i) {
  if (i >= 0 && i < FNoOfBits && IsBitSet(i)) Invert();
}

bool TPartition::IsSame(const TPartition& other) const {
  if (other.FWords.size() < FWords.size()) return false;
  for (size_t k = 0; k < FWords.size(); ++k)
    if (FWords[k] != other.FWords[k]) return false;
  return true;
}

void TPartition::OrWith(const TPartition& other) {
  FCache.clear();
  const size_t count = std::min(FWords.size(), other.FWords.size());
  for (size_t k = 0; k < count; ++k) FWords[k] |= other.FWords[k];
}

void TPartition::Assign(const TPartition& other) {
  if (this == &other) return;
  SetNoOfBits(other.FNoOfBits);
  Freq = other.Freq;
  BLen = other.BLen;
  FCache = other.FCache;
  FWords = other.FWords;
}

const std::string& TPartition::AsString() const {
  // An empty cache means "not built yet", which is why a split of no taxa caches "-" and not an
  // empty text.
  if (!FCache.empty()) return FCache;
  if (FNoOfBits == 0) {
    FCache = "-";
    return FCache;
  }
  FCache.assign(static_cast<size_t>(FNoOfBits), '0');
  for (int32_t i = 0; i < FNoOfBits; ++i)
    if (IsBitSet(i)) FCache[static_cast<size_t>(i)] = '1';
  return FCache;
}

TTopology::TTopology(int32_t noOfOTUs) : NoOfOTUs(noOfOTUs) {
  if (noOfOTUs > 3) PartitionIndices.assign(static_cast<size_t>(noOfOTUs - 3), 0);
}

void TTopology::Assign(const TTopology& other) {
  Freq = other.Freq;
  Value = other.Value;
  Value2 = other.Value2;
  NoOfOTUs = other.NoOfOTUs;
  PartitionIndices = other.PartitionIndices;
}

}  // namespace kest
