/*
 * Declares the caption builder and the function that wraps it for a single use.
 */
#pragma once
// The legend of ancestral states shown on a tree.
#include <string>

#include "results/CaptionSources.h"

namespace kest {

class TAnalysisInfo;

class TAncestralSeqsCaption {
 public:
  TAncestralSeqsCaption(const TAnalysisInfo& info, const TCaptionTreeBox& box, std::string mode,
                        bool useExtendedIupac)
      : FInfo(info), FBox(box), FMode(std::move(mode)), FUseExtendedIupac(useExtendedIupac) {}
  std::string GenerateCaption() const;

 private:
  // Both references are kept, not copied, so the analysis and the box must outlive this object;
  // the mode is held as its own string.
  const TAnalysisInfo& FInfo;
  const TCaptionTreeBox& FBox;
  std::string FMode;
  bool FUseExtendedIupac;
};

void GenerateAncestralStatesCaption(const TAnalysisInfo& info, const std::string& mode, bool useExtendedIupac,
                                    std::string& text, const TCaptionTreeBox& box);

}  // namespace kest
