#pragma once
// The legend of distance trees and of other trees that are neither likelihood, parsimony nor RizIvoz
// results: the shown tab, bootstrap test, branch lengths, distances, gene duplications and the data subset.
#include <string>

#include "results/CaptionSources.h"

namespace kest {

class TAnalysisInfo;

class TDefaultTreeCaption {
 public:
  // box may be null: the legend then takes one tree, index 1 and a 50 % cut-off.
  TDefaultTreeCaption(const TAnalysisInfo& info, const TCaptionTreeWindow& window, const TCaptionTreeBox* box)
      : FInfo(info), FWindow(window), FBox(box ? *box : FNoBox) {}
  std::string GenerateCaption() const;

 private:
  std::string SiteCoverageCaption() const;
  std::string GeneDupsCaption() const;
  std::string BootstrapTestSentence(int32_t reps) const;

  const TAnalysisInfo& FInfo;
  const TCaptionTreeWindow& FWindow;
  TCaptionTreeBox FNoBox;
  const TCaptionTreeBox& FBox;
};

void GenerateDefaultTreeCaption(const TAnalysisInfo& info, const TCaptionTreeWindow& window,
                                const TCaptionTreeBox* box, std::string& text);

}  // namespace kest
