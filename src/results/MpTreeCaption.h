#pragma once
// The legend of a maximum-parsimony result: the trees shown, the indices, the search, branch lengths, or
// the RizIvoz vaduzaze built on parsimony branch lengths.
#include <string>

#include "results/CaptionSources.h"

namespace kest {

class TAnalysisInfo;

class TMpTreeCaption {
 public:
  TMpTreeCaption(const TAnalysisInfo& info, const TCaptionTreeWindow& window, const TCaptionTreeBox& box)
      : FInfo(info), FWindow(window), FBox(box) {}
  std::string GenerateCaption() const;

 private:
  std::string IndexSentences() const;

  const TAnalysisInfo& FInfo;
  const TCaptionTreeWindow& FWindow;
  const TCaptionTreeBox& FBox;
};

void GenerateMpTreeCaption(const TAnalysisInfo& info, const TCaptionTreeWindow& window,
                           const TCaptionTreeBox& box, std::string& text);
// " Bars around each node represent 95% confidence intervals which were computed using the method described
// in" + the RizIvoz publication's first author and year (from its citation page) + the marker.
std::string RizIvozConfidenceSentence();

}  // namespace kest
