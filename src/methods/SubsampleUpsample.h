#pragma once
// Random subsamples of alignment sites covering a share of the distinct site patterns, integer weights that
// bring a subsample back to the alignment's full size, and compression to distinct patterns with their
// frequencies. Sites are 1-based; weight tables are addressed from 1 (entry 0 is not read).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "core/RandomNumbers.h"

namespace kest {

using TSeqList = std::vector<std::string>;
using TSiteWeights = std::vector<int32_t>;

// One site or pattern: its column text, its place in the list it came from and how many sites show it.
struct TSitePatternFrequency {
  std::string Pattern;
  int32_t Index = 0;
  int32_t Count = 0;
};

class TSubsampleUpSample {
 public:
  // The generator is the analysis's own: a seed repeats every draw.
  TSubsampleUpSample(int32_t subsampleId, TRandomEngine& random);
  virtual ~TSubsampleUpSample() = default;

  // Draws sites in random order: the nearest whole number to n x fraction first, then more until the
  // distinct patterns taken reach the nearest whole number to patternCount x fraction.
  virtual void Subsample(const TSeqList& seqs, int32_t patternCount, double fraction);
  // Fills seqs with the sampled sites and weights[1..m] with weights that add up to totalFreq.
  virtual void Upsample(int32_t totalFreq, TSiteWeights& weights, TSeqList& seqs, bool keepEverySite);
  // Each distinct column once, most frequent first; weights gets the pattern frequencies from entry 1.
  TSeqList CompressToSitePatterns(const TSeqList& seqs, TSiteWeights& weights);

  int32_t NumSampledSites() const { return static_cast<int32_t>(FSampled.size()); }
  int32_t NumSitePatterns = 0;
  int32_t NumSeqs = 0;
  int32_t SubsampleId() const { return FSubsampleId; }
  std::function<void(const std::string&)> OnStatusUpdate;

 protected:
  // n cells adding up to total: all start at 1 with keepEverySite, then one uniform cell per unit left.
  std::vector<int32_t> DrawFrequencies(int32_t n, int32_t total, bool keepEverySite);
  // Row s of the sampled patterns: character s of each.
  TSeqList SampledRows() const;
  void Log(const std::string& line) const;

  int32_t FSubsampleId;
  TRandomEngine& FRandom;
  std::vector<TSitePatternFrequency> FSampled;
  std::vector<TSitePatternFrequency> FDistinct;
};

class TBootstrapSubsampleUpsample : public TSubsampleUpSample {
 public:
  using TSubsampleUpSample::TSubsampleUpSample;

  void Subsample(const TSeqList& seqs, int32_t patternCount, double fraction) override;
  // A fresh multinomial draw of totalFreq over the sampled sites into BootTable[1..m].
  void GenerateBootTable(int32_t totalFreq);
  const TSiteWeights& BootTable() const { return FBootTable; }
  TSeqList GetSubsampledSeqs() const { return SampledRows(); }

 private:
  TSiteWeights FBootTable;
};

// The first smallest coverage; true with its name, index and value when it is below the limit.
bool FindMinimumCoverage(const TSeqList& names, const std::vector<int32_t>& coverages, std::string& name,
                         int64_t limit, int32_t& index, int32_t& coverage);
std::vector<std::string> SitePatternCoverageReport(const TSeqList& names,
                                                   const std::vector<int32_t>& coverages,
                                                   const std::string& header, int64_t patternCount);

}  // namespace kest
