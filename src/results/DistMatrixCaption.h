#pragma once
// The sentences of a distance matrix's caption that say how its values were computed.
#include <string>

#include "results/MatrixCaption.h"

namespace kest {

class TAnalysisInfo;

// The model with its references, the rates among sites, the pattern among lineages, how the standard errors
// were obtained and the replicates of a Monte Carlo test; empty without a distance pack or sequences.
std::string DistanceMethodSentences(const TAnalysisInfo& info);
// The flags the distance matrix's template reads: "DistMethodCaption" (the sentences above) and "DistUnit".
TCaptionFlags DistanceMatrixCaptionFlags(const TAnalysisInfo& info);

}  // namespace kest
