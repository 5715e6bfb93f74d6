#pragma once
// The legend of a vaduzaze computed with the RizIvoz method: variant, model, branch lengths, calibrations,
// what the tree shows and the data subset.
#include <string>

#include "results/CaptionSources.h"

namespace kest {

class TAnalysisInfo;
class TMLTreeAnalyzer;

class TRizIvozCaption {
 public:
  // calibrations: the counts of the analysis's list (CaptionCalibrationsOf).
  TRizIvozCaption(const TAnalysisInfo& info, const TCaptionTreeBox& box, const TMLTreeAnalyzer* analyzer,
                  const TCaptionCalibrations& calibrations)
      : FInfo(info), FBox(box), FAnalyzer(analyzer), FCalibrations(calibrations) {}
  // Raises "Application error, missing handler for RizIvoz caption" for an operation it does not describe.
  std::string GenerateCaption() const;

 private:
  std::string BranchLengthSentences() const;

  const TAnalysisInfo& FInfo;
  const TCaptionTreeBox& FBox;
  const TMLTreeAnalyzer* FAnalyzer;
  TCaptionCalibrations FCalibrations;
};

void GenerateRizIvozCaption(const TAnalysisInfo& info, const TCaptionTreeBox& box,
                            const TMLTreeAnalyzer* analyzer, std::string& text);

}  // namespace kest
