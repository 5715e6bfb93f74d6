#pragma once
// A split of a tree's taxa into two sides as a bit set with its frequency and mean branch length, and a
// distinct topology as the sorted indices of its splits in a partition list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kest {

class TPartition {
 public:
  TPartition() = default;
  TPartition(const TPartition& other) { Assign(other); }
  TPartition& operator=(const TPartition& other) {
    Assign(other);
    return *this;
  }

  double Freq = 0;
  double BLen = 0;

  int32_t NoOfBits() const { return FNoOfBits; }
  void SetNoOfBits(int32_t n);
  // No range check: i must lie in 0 .. NoOfBits-1.
  void SetBit(int32_t i, bool value);
  bool IsBitSet(int32_t i) const;
  // Frequency and bits to 0; BLen stays.
  void Reset();
  void Invert();
  // Inverts when bit i is set, so that a split and its complement get one stored form.
  void Normalize(int32_t i);
  // Bits only; false when other holds fewer words.
  bool IsSame(const TPartition& other) const;
  void OrWith(const TPartition& other);
  void AddFreq(double w) { Freq += w; }
  void Assign(const TPartition& other);
  std::unique_ptr<TPartition> Clone() const { return std::make_unique<TPartition>(*this); }
  // Character i+1 is "1" when taxon i is on the marked side; "-" for a split of no taxa.
  const std::string& AsString() const;
  const std::vector<uint32_t>& Words() const { return FWords; }

 private:
  int32_t FNoOfBits = 0;
  std::vector<uint32_t> FWords;
  mutable std::string FCache;
};

class TTopology {
 public:
  explicit TTopology(int32_t noOfOTUs);

  int32_t NoOfOTUs = 0;
  double Freq = 0;
  double Value = 0;
  double Value2 = 0;
  // n-3 indices into the partition list's splits, ascending once the list has sorted them.
  std::vector<int32_t> PartitionIndices;

  void Assign(const TTopology& other);
  void AddFreq(double w) { Freq += w; }
};

}  // namespace kest
