/*
 * Checks the wording that TAnalysisInfo derives from its subset options, its distance pack and the
 * models of its ML analyzer. Each test runs a table of inputs and expected texts through a fresh
 * info, so no case sees the state of another. The codon test also depends on the fake main form,
 * which tells the info what kind of data is loaded. Where the inputs for a caption are missing,
 * the expected text is empty or N/A and not an error.
 */
#include <gtest/gtest.h>

#include "analysis/AnalysisInfo.h"
#include "analysis/InfoTestSupport.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "support/FakeMainFormFacts.h"

namespace kest {

namespace {

std::unique_ptr<TDistPack> PackOf(std::initializer_list<TDistType> codes) {
  auto pack = std::make_unique<TDistPack>();
  for (TDistType c : codes) pack->AddType(c);
  return pack;
}

// The analyzer gets no data, just one model in its list. That is enough for MLRatesCaption, which
// takes the gamma parameter and the invariant share from there, and for NumBestFitModels.
TOwnedPart<TMLTreeAnalyzer> AnalyzerWithModel(double gamma, double invar) {
  auto analyzer = std::make_unique<TMLTreeAnalyzer>(nullptr, nullptr, nullptr);
  auto model = std::make_unique<TModelInfo>();
  model->Gamma = gamma;
  model->PropOfInvar = invar;
  analyzer->ModelInfoList.Add(std::move(model));
  return MakeOwnedPart(std::move(analyzer));
}

}  // namespace

TEST(AnalysisInfoCaptions, CodonPositions) {
  // The infos below are never handed this object, yet their answers depend on it, so it has to
  // stay in scope for the whole test.
  test::TFakeMainFormFacts facts(test::fdCodingNucleotide);
  struct TCase {
    TDataSubsetOptions Options;
    const char* Text;
  };
  const TCase cases[] = {
      {dsoFirstPos | dsoThirdPos, "1st and 3rd"},
      {dsoSecondPos, "2nd"},
      {dsoFirstPos | dsoSecondPos | dsoThirdPos, "1st, 2nd, and 3rd"},
      {dsoFirstPos | dsoSecondPos | dsoThirdPos | dsoNonCoding, "1st, 2nd, 3rd, and non-coding"},
      {dsoUseNuc, ""}};
  for (const TCase& c : cases) {
    TAnalysisInfo info;
    info.MySubsetOpt = c.Options;
    info.NoOfSeqs = 4;
    info.NoOfSites = 30;
    EXPECT_EQ(info.CodonPositions(), c.Text) << c.Options;
    // The summary is the data-subset caption, which names the positions used.
    const std::string summary = info.DataSubsetSummary();
    // Both sides are booleans: the phrase must be present exactly when a text is expected. For
    // dsoUseNuc the text is empty, so the phrase searched for is " using  positions" with two
    // blanks, and it must be absent.
    EXPECT_EQ(summary.find(std::string(" using ") + c.Text + " positions") != std::string::npos,
              *c.Text != '\0')
        << summary;
  }
  // The options name the 1st and 3rd positions again, but the data is no longer coding. The kind
  // of data is decisive, so the caption is empty.
  facts.SetState(test::fdNucleotide);
  TAnalysisInfo nonCoding;
  nonCoding.MySubsetOpt = dsoFirstPos | dsoThirdPos;
  EXPECT_EQ(nonCoding.CodonPositions(), "");
  EXPECT_FALSE(nonCoding.IsCoding());
}

TEST(AnalysisInfoCaptions, DistanceTexts) {
  using TCaption = std::string (TAnalysisInfo::*)() const;
  // Each case carries a pointer to the caption method it checks, so one loop serves captions of
  // different kinds. All of them must share the signature of TCaption.
  struct TCase {
    std::vector<TDistType> Codes;
    TCaption Caption;
    const char* Text;
  };
  // The unit depends on the model as well as on the substitutions counted: gdPropDist gives
  // differences per site, gdNoOfDiff differences per sequence, and gdKimura2para substitutions per
  // site. A difference between synonymous and nonsynonymous counts has no unit text, and plain
  // differences or proportions have no model name.
  const TCase cases[] = {
      {{gdOneNuc, gdPairwise, gdPropDist, gdNucTsOnly},
       &TAnalysisInfo::DistUnitCaption,
       "number of transitional differences per site"},
      {{gdOneNuc, gdPairwise, gdNoOfDiff, gdNucTvOnly},
       &TAnalysisInfo::DistUnitCaption,
       "number of transversional differences per sequence"},
      {{gdOneNuc, gdPairwise, gdKimura2para, gdNucRatioTsTv},
       &TAnalysisInfo::DistUnitCaption,
       "ratio of transitional to transversional distances per site (R)"},
      {{gdOneNuc, gdPairwise, gdKimura2para},
       &TAnalysisInfo::DistUnitCaption,
       "number of base substitutions per site"},
      {{gdThreeNuc, gdSynNonSyn, gdNeiGojobori, gdPropDist, gdSynOnly, gdPairwise},
       &TAnalysisInfo::DistUnitCaption,
       "number of synonymous differences per synonymous site"},
      {{gdThreeNuc, gdSynNonSyn, gdNeiGojobori, gdJukesCantor, gdNonsynOnly, gdPairwise},
       &TAnalysisInfo::DistUnitCaption,
       "number of nonsynonymous substitutions per nonsynonymous site"},
      {{gdThreeNuc, gdSynNonSyn, gdNeiGojobori, gdNoOfDiff, gdDiffSynNonsyn, gdPairwise},
       &TAnalysisInfo::DistUnitCaption,
       ""},
      {{gdAmino, gdPairwise, gdPropDist},
       &TAnalysisInfo::DistUnitCaption,
       "number of amino acid differences per site"},
      {{gdAmino, gdPairwise, gdPoisson},
       &TAnalysisInfo::DistUnitCaption,
       "number of amino acid substitutions per site"},
      {{gdOneNuc, gdPairwise, gdNoOfDiff}, &TAnalysisInfo::DistModelName, ""},
      {{gdOneNuc, gdPairwise, gdPropDist}, &TAnalysisInfo::DistModelName, ""},
      {{gdAmino, gdPairwise, gdPropDist}, &TAnalysisInfo::DistModelName, ""},
      {{gdOneNuc, gdWithinGroupMean, gdKimura2para},
       &TAnalysisInfo::DistComputationTypeTitleCaption,
       "Estimates of Average Evolutionary Divergence over Sequence Pairs within Groups"},
      {{gdThreeNuc, gdSynNonSyn, gdNeiGojobori, gdPropDist, gdSynOnly, gdOverallMean},
       &TAnalysisInfo::DistComputationTypeTitleCaption,
       "Estimates of Average Codon-based Evolutionary Divergence over all Sequence Pairs"},
      {{gdThreeNuc, gdSynNonSyn, gdNeiGojobori, gdPropDist, gdNoOfSynSites, gdPairwise},
       &TAnalysisInfo::DistComputationTypeTitleCaption,
       "Estimates of the numbers of Synonymous Sites"},
      {{gdOneNuc, gdNetGroupMean, gdKimura2para},
       &TAnalysisInfo::DistComputationTypeShortCaption,
       "estimation of net average between groups of sequences"},
      {{gdOneNuc, gdPairwise, gdKimura2para, gdHetero},
       &TAnalysisInfo::DistHeteroPatternCaption,
       "The differences in the composition bias among sequences were considered in evolutionary comparisons"},
      {{gdOneNuc, gdPairwise, gdDisparityIndexTest, gdDisparityIndex},
       &TAnalysisInfo::DisparityInfoCaption,
       "Disparity Index Test"},
      {{gdOneNuc, gdPairwise, gdCompositionDistance},
       &TAnalysisInfo::DisparityInfoCaption,
       "Composition Distance"},
      {{gdOneNuc, gdPairwise, gdKimura2para}, &TAnalysisInfo::DistGammaParaCaption, ""},
  };
  for (const TCase& c : cases) {
    TAnalysisInfo info;
    info.MyDistPack = std::make_unique<TDistPack>();
    for (TDistType t : c.Codes) info.MyDistPack->AddType(t);
    // A failure is labelled with the last code of the case, so a case must have at least one code;
    // back() on an empty vector is undefined.
    EXPECT_EQ((info.*c.Caption)(), c.Text) << DistTypeName(c.Codes.back());
  }
  // A model name is the pack's simple name, with the assumed bias of the modified method.
  TAnalysisInfo named;
  named.MyDistPack = PackOf({gdOneNuc, gdPairwise, gdKimura2para});
  EXPECT_EQ(named.DistModelName(), named.MyDistPack->SimpleName());
  // Without this check the comparison above would also pass if both names were empty.
  EXPECT_FALSE(named.DistModelName().empty());
  TAnalysisInfo ina;
  ina.MyDistPack = PackOf({gdThreeNuc, gdSynNonSyn, gdIna, gdJukesCantor, gdSynOnly, gdPairwise});
  // The value appears in the caption as 2.5, without padding zeros.
  ina.MyDistPack->InaRValue = 2.5;
  EXPECT_EQ(ina.DistModelName(),
            ina.MyDistPack->SimpleName() + " (assumed transition/transversion bias = 2.5)");
  // Without a pack every distance caption is empty.
  TAnalysisInfo bare;
  for (TCaption c : {&TAnalysisInfo::DistUnitCaption, &TAnalysisInfo::DistModelName,
                     &TAnalysisInfo::DistComputationTypeTitleCaption, &TAnalysisInfo::DisparityInfoCaption})
    EXPECT_EQ((bare.*c)(), "");
}

TEST(AnalysisInfoCaptions, RatesAmongSites) {
  TAnalysisInfo none;
  EXPECT_EQ(none.MLRatesCaption(), "N/A");
  struct TCase {
    std::vector<TDistType> Codes;
    const char* Text;
  };
  // The codes in the pack choose the sentence, while the analyzer and NoOfGammaCat supply the
  // numbers. The last case has a model with both parameters but neither code, so it still gives
  // N/A.
  const TCase cases[] = {
      {{gdOneNuc, gdGamma, gdInvar},
       "The evolutionary rate differences among sites were modeled using a discrete Gamma distribution "
       "across 5 "
       "categories (<i>+G</i>, parameter = 0.4321), with 12.50% of sites deemed evolutionarily invariant "
       "(<i>+I</i>)."},
      {{gdOneNuc, gdGamma},
       "The evolutionary rate differences among sites were modeled using a discrete Gamma distribution "
       "across 5 "
       "categories (<i>+G</i>, parameter = 0.4321)."},
      {{gdOneNuc, gdInvar},
       "The rate model allowed for 12.50% of sites to be evolutionarily invariable (<i>I</i>)."},
      {{gdOneNuc}, "N/A"}};
  for (const TCase& c : cases) {
    TAnalysisInfo info;
    info.MyDistPack = std::make_unique<TDistPack>();
    for (TDistType t : c.Codes) info.MyDistPack->AddType(t);
    info.NoOfGammaCat = 5;
    // The share 0.125 is shown as 12.50%, with two decimals, and gamma as 0.4321, with four.
    info.MyMLAnalyzer = AnalyzerWithModel(0.4321, 0.125);
    EXPECT_EQ(info.MLRatesCaption(), c.Text);
    // The count comes from the analyzer's model list, which holds the one model added by the
    // helper, even where the rates caption is N/A.
    EXPECT_EQ(info.NumBestFitModels(), 1);
  }
}

}  // namespace kest
