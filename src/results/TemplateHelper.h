#pragma once
// The choice of the tree explorer's caption template from the analysis and the kind of the shown box.
#include <cstdint>
#include <string>

#include "core/DistTreeDlgOption.h"
#include "core/KestConsts.h"

namespace kest {

class TAnalysisInfo;
class TLegendGenerator;
class TTreePack;

struct TTreeTemplateFacts {
  int32_t BoxKind = 0;  // 2 the vaduzaze box, 4 the little-bootstrap box
  bool HasAnalysis = false;
  bool IsSubsampling = false;
  bool HasIQTreeResults = false;
  TClockType ClockType = ctUnknown;
  TDistTreeDlgOption Operation = dtdoPairwiseDist;
  const TTreePack* Pack = nullptr;  // may be null
};

// The first rule that holds, from the little-bootstrap box down to "Default_tree.htm".
std::string TreeTemplateName(const TTreeTemplateFacts& facts);
TTreeTemplateFacts TreeTemplateFactsOf(const TAnalysisInfo* info, int32_t treeBoxKind, bool usesIQTree);
// Loads the chosen template into the generator; on failure errorText is "failed to load " + its name.
bool LoadTreeTemplate(const TAnalysisInfo* info, int32_t treeBoxKind, std::string& errorText,
                      TLegendGenerator& generator, bool usesIQTree);

}  // namespace kest
