#pragma once
// The distance computer of aligned nucleotide sequences: counts the state pairs of a pair of sequences and
// applies the chosen model.
#include <memory>

#include "distance/NucModelFormulas.h"
#include "distance/NucPairCounts.h"
#include "distance/SeqDistBase.h"

namespace kest {

class TNucDist : public TSeqDistBase {
 public:
  TNucDist();
  void ComputePairDistance(int i, int j) override;
  // The composite-likelihood Tamura-Nei estimate of every pair at once (models gdTamuraNei and gdMCL).
  void DoSimultaneousAnalysis(PDistanceMatrix target, bool final) override;
  std::unique_ptr<TSeqDistBase> Clone() const override;

  // The last pair's table (rows: the first sequence) and, for gdTestRandom, its base occurrences.
  TNucPairTable PairCounts{};
  int64_t BaseCounts[4] = {};
  // Composite log likelihood of the last simultaneous estimate at its starting values and at its end,
  // and its rounds.
  double SimultaneousStartLnL = 0;
  double SimultaneousFinalLnL = 0;
  int SimultaneousRounds = 0;

 protected:
  void BeginComputation() override;
  void BeginPairLoop() override;

 private:
  // Bit planes of the sequences for passes without site weights; shared by the loop's clones.
  std::shared_ptr<const TNucBitPlanes> FPlanes;
};

}  // namespace kest
