#pragma once
// The bookkeeping of a little-bootstrap run: per subsample its site sampler, replicate trees and their
// splits, and across subsamples the mean and median support per branch and the precision of the support
// estimated by resampling whole subsamples.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "core/RandomNumbers.h"
#include "core/StringList.h"
#include "methods/SubsampleUpsample.h"
#include "tree/PartitionList.h"

namespace kest {

class TPartitionsBLensList;
class TTreeData;
class TTreeList;

// The topology of one replicate tree.
struct TArrayOfNodeDataWrapper {
  TArrayOfNodeDataWrapper(const TNodeArray& nodes, int32_t noOfOtus) : NoOfOtus(noOfOtus), Nodes(nodes) {}
  int32_t NoOfOtus;
  TNodeArray Nodes;
};

class TLittleBootstrapSubSampleData {
 public:
  TLittleBootstrapSubSampleData(std::unique_ptr<TPartitionList> partitions, int32_t id,
                                TRandomEngine& random);
  ~TLittleBootstrapSubSampleData();

  const int32_t Id;
  std::unique_ptr<TBootstrapSubsampleUpsample> Sampler;
  std::unique_ptr<TPartitionList> Partitions;
  std::vector<TArrayOfNodeDataWrapper> Topologies;
  std::vector<std::unique_ptr<TTreeData>> Trees;
  std::unique_ptr<TTreeData> ConsensusTree;
  std::vector<std::string> ReferencePartitions;
  std::function<void(const std::string&)> OnStatusUpdate;

  // percentage in 0..100.
  void Subsample(const TSeqList& seqs, int32_t patternCount, double percentage);
  TSeqList CompressToSitePatterns(const TSeqList& seqs, TSiteWeights& weights);
  // The sampler's table, valid until the next draw.
  const TSiteWeights& GenerateBootTable(int32_t totalFreq);
  TSeqList GetSubsampledSeqs() const;
  int32_t NumSampledSites() const { return Sampler ? Sampler->NumSampledSites() : 0; }
  int32_t NumSitePatterns() const { return Sampler ? Sampler->NumSitePatterns : 0; }
  int32_t NumTrees() const { return static_cast<int32_t>(Trees.size()); }
  Extended NumReps() const { return Partitions ? Partitions->GetTotalFrequency() : 0; }
  // NumReps as a whole count: the total is a sum of fractions (split counts over n - 3), so ten trees can
  // sum to 9.999999..., which plain truncation would make 9.
  int32_t WholeReps() const { return WholeCount(NumReps()); }
  static int32_t WholeCount(Extended reps) { return static_cast<int32_t>(std::floor(reps + 1e-9)); }
  // The support of a branch on the consensus tree (0 without one).
  Extended Bcl(int32_t branch) const;
  const TTreeData* Tree(int32_t index) const;
  void AddTree(const TTreeData& tree);
  void SetConsensusTree(const TTreeData& tree);
  // count topologies drawn with replacement from this subsample's replicates, each once, into list.
  void DrawReplicates(TPartitionList& list, int32_t count);
  // Draws an index below n; the calculator points it at its own draws.
  std::function<uint64_t(uint64_t n)> RandomBelow;
  TPartitionsBLensList* PartitionBLens() const { return Partitions ? Partitions->BLensList.get() : nullptr; }
  void ClearTrees();
  std::unique_ptr<TTreeList> GetTreeList() const;

 private:
  TRandomEngine& FRandom;
  void NewSampler();
};

class TLittleBootstrapCalculator {
 public:
  // names are borrowed; random is the run's own generator.
  TLittleBootstrapCalculator(int32_t numTaxa, int32_t numSubSamples, int32_t repsPerSample,
                             const TStringList* names, TRandomEngine& random);
  virtual ~TLittleBootstrapCalculator();

  virtual void Clear();
  TLittleBootstrapSubSampleData* SubSample(int32_t index) const;
  TLittleBootstrapSubSampleData* AddSubSample(int32_t treeCapacity);
  void AddReplicateTree(const TTreeData& tree, int32_t subSampleIndex);
  int32_t RepsPerSample() const { return FRepsPerSample; }
  void SetRepsPerSample(int32_t reps);
  int32_t MinBclCount() const { return FMinBclCount; }
  int32_t NumTaxa() const { return FNumTaxa; }
  int32_t NumSubSamples() const { return static_cast<int32_t>(FSubSamples.size()); }
  bool StatsValid() const { return FStatsValid; }
  bool HasEnoughSubSamples() const;
  void RemoveSmallSubSamples();
  int32_t TotalReps() const;
  int32_t AvgSitePatternsPerSample() const;
  void GetBclMedians(std::vector<Extended>& out);
  void GetInternalBclMedians(std::vector<Extended>& out);
  void GetInternalBclMeans(std::vector<Extended>& out);
  void SetConsensusTree(const TTreeData& tree);
  // precisions: one per internal branch of the reference tree, in percentage points. The reference tree's
  // supports are proportions of 1.
  void ComputeBclPrecision(const TTreeData& reference, int32_t resamples, bool useMean,
                           std::vector<Extended>& precisions);
  void ComputeBclPrecisionFromFirstTrees(const TTreeData& reference, int32_t resamples, bool useMean,
                                         std::vector<Extended>& precisions);
  std::vector<std::unique_ptr<TTreeList>> GetReplicateTreeLists() const;

  const TStringList* OtuNames = nullptr;
  std::function<void(const std::string&)> OnStatusUpdate;
  // Every draw goes through here: an index below n (tests replay the draws).
  std::function<uint64_t(uint64_t n)> RandomBelow;

  // r / 10, halves up.
  static int32_t MinBclCountFor(int32_t reps);

 private:
  std::unique_ptr<TPartitionList> NewPartitionList(int32_t capacity) const;
  void ComputeBclStats();
  uint64_t Draw(uint64_t n) { return RandomBelow ? RandomBelow(n) : RandomIntBelow(FRandom, n); }

  int32_t FNumTaxa;
  int32_t FRepsPerSample;
  int32_t FMinBclCount;
  TRandomEngine& FRandom;
  std::vector<std::unique_ptr<TLittleBootstrapSubSampleData>> FSubSamples;
  std::vector<Extended> FBclMedians, FBclMeans;
  bool FStatsValid = false;
};

}  // namespace kest
