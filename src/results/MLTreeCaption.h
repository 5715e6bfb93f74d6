#pragma once
// The legend of a maximum-likelihood tree (also of little-bootstraps trees), the ML initial-tree sentence,
// the position phrases and the gene-duplication sentences that the distance legend shares.
#include <string>

#include "results/CaptionSources.h"

namespace kest {

class TAnalysisInfo;
class TMLTreeAnalyzer;

class TMLTreeCaption {
 public:
  TMLTreeCaption(const TAnalysisInfo& info, const TCaptionTreeBox& box, const TMLTreeAnalyzer* analyzer)
      : FInfo(info), FBox(box), FAnalyzer(analyzer) {}
  std::string GenerateCaption() const;
  std::string StatsPositionPhrase() const;
  std::string BLenPositionPhrase() const;

 private:
  const TAnalysisInfo& FInfo;
  const TCaptionTreeBox& FBox;
  const TMLTreeAnalyzer* FAnalyzer;
};

// analyzer may be null.
void GenerateMLTreeCaption(const TAnalysisInfo& info, const TMLTreeAnalyzer* analyzer,
                           const TCaptionTreeBox& box, std::string& text);
void MLInitialTreeSentence(const TAnalysisInfo& info, std::string& text);
// The gene-duplication sentences, each after a blank.
std::string GeneDupsSentences(const TAnalysisInfo& info, const TCaptionTreeBox& box);
// The data-coverage sentence and the gene-duplication sentences, each where the box shows it.
std::string CoverageAndGeneDupsSentences(const TAnalysisInfo& info, const TCaptionTreeBox& box);

}  // namespace kest
