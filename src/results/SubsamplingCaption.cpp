#include "results/SubsamplingCaption.h"

#include "analysis/AnalysisInfo.h"
#include "analysis/LbsSummary.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {
constexpr const char* kPPC = "POST_PROCESS_CITATION";
}

TSubsamplingCaption::TSubsamplingCaption(const TAnalysisInfo& info)
    : Summary(info.LbsSummary.get()), AnalysisInfo(&info) {}

std::string TSubsamplingCaption::GenerateCaption() const {
  if (!Summary || !AnalysisInfo || !Summary->UsedSubsampling()) return "";
  const TLittleBootstrapsSummary& s = *Summary;
  switch (AnalysisInfo->InitialUsrOperation) {
    case dtdoLbsAnalyzeTree:
    case dtdoLbsGamma:
    case dtdoLbsTsTvBias:
      if (s.FullAlignmentWasForciblyUsed) return "";
      if (static_cast<float>(s.FinalSubsampleSize) < static_cast<float>(AnalysisInfo->NoOfSites))
        return Format(
            "The analysis used a subsample that comprised %.0n sites selected randomly from the input "
            "alignment "
            "[{%s:LittleBootstrapsCitation}][{%s:KestCitation}].",
            static_cast<double>(s.FinalSubsampleSize), kPPC, kPPC);
      return Format(
          "The subsampling option was used but the sample size was iteratively increased until all sites "
          "were "
          "used [{%s:LittleBootstrapsCitation}][{%s:KestCitation}].",
          kPPC, kPPC);
    case dtdoLbsInference:
    case dtdoLbsTiming:
      if (s.FullAlignmentWasForciblyUsed) return "";
      return Format(
          "The analysis used a subsampling procedure that included %d %s with %.0n %s per sample and %.0n "
          "sites "
          "per sample[{%s:LittleBootstrapsCitation}][{%s:KestCitation}].",
          s.FinalNumSamples, s.FinalNumSamples == 1 ? "subsample" : "subsamples",
          static_cast<double>(s.FinalNumReps), s.FinalNumReps == 1 ? "replicate" : "replicates",
          static_cast<double>(s.FinalSubsampleSize), kPPC, kPPC);
    default:
      return "";
  }
}

void TSubsamplingCaption::GetCaption(const TAnalysisInfo& info, std::string& text) {
  text = TSubsamplingCaption(info).GenerateCaption();
}

}  // namespace kest
