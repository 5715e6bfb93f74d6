#pragma once
// The hot kernel of nucleotide distances: the 5 x 5 table of state pairs of two sequences. The scalar
// routine is the reference; the bit-plane routine gives the same table for unweighted sites.
#include <cstdint>
#include <vector>

#include "distance/DistSequences.h"

namespace kest {

// t[x][y]: weighted number of sites where the first sequence holds state x and the second state y.
struct TNucPairTable {
  int64_t t[5][5];
  void Clear();
};

// One pass over the sites; weights may be null (every site counts once). False when a state code above 4
// occurs; the table is then incomplete.
bool CountNucPairsScalar(const uint8_t* a, const uint8_t* b, int sites, const int32_t* weights,
                         TNucPairTable& table);

// Every sequence as four bit masks (A, T, C, G) over its sites, 64 sites to a word, the four masks of one
// word side by side. Built once per computation.
class TNucBitPlanes {
 public:
  // The first count sequences of the list.
  void Build(const TDistSeqList& seqs, int count, int sites);
  int Words() const { return FWords; }
  int Sites() const { return FSites; }
  int Count() const { return static_cast<int>(FHasInvalid.size()); }
  const uint64_t* Planes(int seq) const {
    return FPlanes.data() + static_cast<std::size_t>(seq) * FWords * 4;
  }
  // Number of sites at which the sequence holds each base.
  const int64_t* BaseTotals(int seq) const { return FBaseTotals.data() + static_cast<std::size_t>(seq) * 4; }
  // The sequence holds a state code above 4 somewhere.
  bool HasInvalidState(int seq) const { return FHasInvalid[seq] != 0; }

 private:
  int FWords = 0;
  int FSites = 0;
  std::vector<uint64_t> FPlanes;
  std::vector<int64_t> FBaseTotals;
  std::vector<uint8_t> FHasInvalid;
};

// The full table of sequences i and j from their bit planes, by population counts of the 16 base pairs;
// uses the processor's population-count instruction when it has one. False when either sequence holds a
// state code above 4.
bool CountNucPairsBitPlanes(const TNucBitPlanes& planes, int i, int j, TNucPairTable& table);

}  // namespace kest
