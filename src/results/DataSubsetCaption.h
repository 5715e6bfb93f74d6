#pragma once
// The data-subset sentences that end most legends: sequences, codon positions, gap treatment, labelled
// sites, stop codons, the program version and the threads.
#include <string>

namespace kest {

class TAnalysisInfo;

class TDataSubsetCaption {
 public:
  explicit TDataSubsetCaption(const TAnalysisInfo& info) : FInfo(info) {}
  std::string GenerateCaption() const;

 private:
  const TAnalysisInfo& FInfo;
};

void GenerateDataSubsetCaption(const TAnalysisInfo& info, std::string& text);

}  // namespace kest
