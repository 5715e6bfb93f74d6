// The subsampling sentence of the result captions, one case per operation and summary state.
#include "results/SubsamplingCaption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/LbsSummary.h"
#include "results/CaptionSources.h"

namespace kest {
namespace {

TEST(SubsamplingCaption, SentencesByOperationAndSummary) {
  // The citation marks are expected unresolved, as placeholders in the text.
  const std::string cite =
      "[{POST_PROCESS_CITATION:LittleBootstrapsCitation}][{POST_PROCESS_CITATION:KestCitation}].";
  struct TCase {
    TDistTreeDlgOption Op;
    int32_t Samples, Reps, Size;
    double Percent;
    bool Forced;
    std::string Expected;
  };
  // Inference and timing give the counts, with the singular at 1; tree analysis names the sites
  // alone. For gamma at 100 %, 1 x 1 gives nothing, while 1 x 2 says that the sample grew to all
  // sites. A forced full alignment empties the sentence in both rows that set it.
  const std::vector<TCase> cases = {
      {dtdoLbsInference, 6, 12, 3000, 30, false,
       "The analysis used a subsampling procedure that included 6 subsamples with 12 replicates per sample "
       "and "
       "3,000 sites per sample" +
           cite},
      {dtdoLbsTiming, 1, 1, 1500, 50, false,
       "The analysis used a subsampling procedure that included 1 subsample with 1 replicate per sample and "
       "1,500 sites per sample" +
           cite},
      {dtdoLbsAnalyzeTree, 1, 1, 1200, 40, false,
       "The analysis used a subsample that comprised 1,200 sites selected randomly from the input "
       "alignment " +
           cite},
      {dtdoLbsGamma, 1, 1, 4000, 100, false, ""},  // one of each at 100 %: no subsampling
      {dtdoLbsGamma, 1, 2, 4000, 100, false,
       "The subsampling option was used but the sample size was iteratively increased until all sites were "
       "used " +
           cite},
      {dtdoLbsInference, 6, 12, 3000, 30, true, ""},  // a forced full alignment
      {dtdoLbsTsTvBias, 1, 1, 1200, 40, true, ""},
      {dtdoMLTree, 6, 12, 3000, 30, false, ""},  // no sentence for other operations
  };
  for (const TCase& c : cases) {
    TAnalysisInfo info;
    info.InitialUsrOperation = c.Op;
    // The count is the same for all cases, so a Size of 4000 stands for the whole alignment and
    // the smaller ones for real subsamples.
    info.NoOfSites = 4000;
    info.LbsSummary = std::make_unique<TLittleBootstrapsSummary>();
    info.LbsSummary->FinalNumSamples = c.Samples;
    info.LbsSummary->FinalNumReps = c.Reps;
    info.LbsSummary->FinalSubsampleSize = c.Size;
    info.LbsSummary->FinalTargetPercentSitePatterns = c.Percent;
    info.LbsSummary->FullAlignmentWasForciblyUsed = c.Forced;
    // GetCaption has to replace the text, not append to it; in the cases without a sentence this
    // old content must be gone as well.
    std::string text = "left over";
    TSubsamplingCaption::GetCaption(info, text);
    EXPECT_EQ(text, c.Expected) << c.Op << " " << c.Samples << " " << c.Reps;
    // The tree captions' sentence is this one after a blank.
    EXPECT_EQ(LittleBootstrapsCaption(info), c.Expected.empty() ? "" : " " + c.Expected);
  }
  // The operation would call for a sentence, but no summary has been assigned here, and the
  // caption must come out empty.
  TAnalysisInfo none;
  none.InitialUsrOperation = dtdoLbsInference;
  EXPECT_EQ(TSubsamplingCaption(none).GenerateCaption(), "");
}

}  // namespace
}  // namespace kest
