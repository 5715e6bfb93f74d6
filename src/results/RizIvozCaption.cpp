#include "results/RizIvozCaption.h"

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "data/KestStringBuilder.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "results/DataSubsetCaption.h"
#include "results/MLRatesAndPatternsCaption.h"

namespace kest {

namespace {
constexpr const char* kPPC = "POST_PROCESS_CITATION";
}

std::string TRizIvozCaption::BranchLengthSentences() const {
  const TAnalysisInfo& a = FInfo;
  const bool lbs = a.IsSubsampling;
  switch (a.InitialUsrOperation) {
    case dtdoRizIvozML:
    case dtdoRidtML:
    case dtdoLbsInference:
    case dtdoLbsTiming: {
      std::string s = " Branch lengths";
      if (lbs) s += " and their variances";
      s += Format(" were estimated using the Maximum Likelihood method [{%s:MLCitation}]", kPPC);
      if (lbs) {
        s += Format(" and the Little Bootstraps approach [{%s:LittleBootstrapsCitation}][{%s:KestCitation}].",
                    kPPC, kPPC);
        if (a.AllLittleBootstrapParamsAreAdaptive())
          s += Format(
              " In the Little Bootstraps analysis, the number of subsamples (%d), sites in each subsample "
              "(%.0n), and bootstrap replicates (%.0n) were determined adaptively.",
              a.NumSubSamples, static_cast<double>(a.NumSitesPerSubSample),
              static_cast<double>(a.NumRepsPerSubSample));
        else
          s += Format(
              " The Little Bootstraps analysis used %d %s, %.0n sites in each sample, and %.0n bootstrap "
              "replicates per sample.",
              a.NumSubSamples, a.NumSubSamples == 1 ? "sample" : "samples",
              static_cast<double>(a.NumSitesPerSubSample), static_cast<double>(a.NumRepsPerSubSample));
      } else {
        const double l = FAnalyzer ? static_cast<double>(FAnalyzer->FittedLogLikelihood()) : 0.0;
        s += Format(". The estimated log likelihood of the tree is %.2n.", l);
      }
      return s;
    }
    case dtdoMLTree:
    case dtdoMLInferAncSeq:
    case dtdoMLComputeUserTreeBLens:
    case dtdoMLInferAncSeqVorel:
    case dtdoLbsAnalyzeTree:
      return Format(" Branch lengths were computed using the Maximum Likelihood method [{%s:MLCitation}].",
                    kPPC);
    case dtdoNJTree:
      return Format(" Branch lengths were computed using the Neighbor-joining method [{%s:NJCitation}].",
                    kPPC);
    case dtdoMETree:
      return Format(
          " Branch lengths were computed using the Minimum Evolution method [{%s:RzhNeiCPTestCitation}].",
          kPPC);
    case dtdoUPGMATree:
      return Format(" Branch lengths were computed using the UPGMA method [{%s:%s}].", kPPC,
                    a.MyTreePack ? a.MyTreePack->TreeMethodCitation() : "");
    case dtdoMPTree:
    case dtdoMPInferAncSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoMPInferAncSeqVorel:
      return " Branch lengths were computed using the Maximum Parsimony method.";
    case dtdoOLSComputeUserTreeBLens:
    case dtdoRizIvozLS:
    case dtdoRidtLS:
      return " Branch lengths were computed using the Ordinary Least Squares method.";
    case dtdoRizIvozBLens:
    case dtdoRidtBlens:
    case dtdoSiteCoverage:
      return " Branch lengths were obtained from the user-provided tree.";
    default:
      throw EKestError("Application error, missing handler for Rizivoz caption");
  }
}

std::string TRizIvozCaption::GenerateCaption() const {
  const TAnalysisInfo& a = FInfo;
  const TDistTreeDlgOption op = a.InitialUsrOperation;
  const bool ridt = a.IsRidt();
  const std::string w = DataWord(a);
  const std::string key = a.MyDistPack ? a.MyDistPack->MethodCitation() : std::string();
  TKestStringBuilder b;
  b.Add("The vaduzaze was inferred by the RizIvoz ");
  if (ridt) b.Add("with Dated Tips (RIDT) ");
  b.Add(Format("method [{%s:RizivozCitation}]", kPPC));
  b.Add(Format("[{%s:RizivozCitation2}]", kPPC));
  if (ridt) b.Add(Format("[{%s:RidtCitation}]", kPPC));
  b.Add(".");
  if (op != dtdoRizIvozBLens && op != dtdoRidtBlens) {
    const TDistType model = a.MyDistPack ? a.MyDistPack->DistModel() : gdNone;
    const std::string name = HtmlEscape(a.DistModelName());
    if (model == gdNoOfDiff)
      b.Add(
          Format(" For this analysis, a user-provided phylogeny and the number of %s differences were used "
                 "[{%s:%s}].",
                 w, kPPC, key));
    else if (model == gdPropDist)
      b.Add(Format(
          " For this analysis, a user-provided phylogeny and the p-distance method were used [{%s:%s}].",
          kPPC, key));
    else if (a.MyTreePack && a.MyTreePack->DoesContain(ttUserTree)) {
      if (op != dtdoSiteCoverage)
        b.Add(Format(
            " For this analysis, a user-provided phylogeny and %s model [{%s:%s}] of %s substitutions were "
            "used.",
            name, kPPC, key, w));
    } else {
      b.Add(Format(" For this analysis, the %s model [{%s:%s}] of %s substitutions was used.", name, kPPC,
                   key, w));
    }
  }
  b.Add(BranchLengthSentences());
  if (const TMLTreeAnalyzer* analyzer = CaptionAnalyzerOf(a)) b.Add(AppendedRatesSentence(a, analyzer));
  const TCaptionCalibrations& c = FCalibrations;
  if (c.Used == 1) {
    if (c.HasDensities)
      b.Add(
          Format(" The RizIvoz analysis incorporated a single calibration that was used to derive minimum "
                 "and maximum "
                 "bounds for the calibrated node [{%s:DensitiesCitation}].",
                 kPPC));
    else
      b.Add(
          " The RizIvoz analysis incorporated a single calibration that defined minimum and maximium bounds "
          "for the "
          "calibrated node.");
  } else if (c.Used > 1) {
    b.Add(Format(
        " The RizIvoz analysis incorporated %d calibration constraints that were used to derive minimum "
        "and/or maximum bounds",
        c.Used));
    if (c.HasDensities)
      b.Add(Format(" at nodes with calibration densities [{%s:DensitiesCitation}].", kPPC));
    else
      b.Add(" at nodes with constraints.");
  }
  if (c.Used > 0) {
    if (c.FromQuarvest == 1)
      b.Add(
          Format(" A single calibration time estimate was acquired from the Quarvest resource "
                 "[{%s:QuarvestCitation}][{%s:Kest12Point1Citation}].",
                 kPPC, kPPC));
    else if (c.FromQuarvest > 1)
      b.Add(
          Format(" %d calibration time estimates were acquired from the Quarvest resource "
                 "[{%s:QuarvestCitation}][{%s:Kest12Point1Citation}].",
                 c.FromQuarvest, kPPC, kPPC));
  }
  const bool calibrated = c.Used > 0;
  const std::string density = c.HasDensities ? Format(" [{%s:DensitiesCitation}]", kPPC) : std::string();
  const std::string remark =
      op == dtdoRizIvozBLens
          ? ", which considered only the rate variation among lineages because a phylogeny "
            "with only branch lengths was provided"
          : "";
  if (FBox.ShowHeightErrBar && FBox.ShowDivergenceTimes) {
    b.Add(calibrated ? " Divergence time estimates are" : " Relative divergence time estimates are");
    b.Add(" shown next to nodes in the tree and bars around each node represent 95% confidence intervals" +
          density + remark + ".");
  } else if (FBox.ShowHeightErrBar) {
    b.Add(" Bars around each node represent 95% confidence intervals" + density + remark + ".");
  } else if (FBox.ShowDivergenceTimes) {
    b.Add(calibrated ? " Divergence time estimates are shown next to nodes in the tree."
                     : " Relative divergence time estimates are shown next to nodes in the tree.");
  }
  b.Add(Format(
      " Notably, times are not estimated for nodes in the outgroup because the RizIvoz method does not "
      "assume "
      "that evolutionary rates are not the same for ingroup and outgroup lineages [{%s:RizivozCitation2}].",
      kPPC));
  if (FBox.ShowCharState) {
    b.Add(" The tree shows a set of");
    b.Add(CaptionIsAmino(a) ? " amino acid" : " nucleotides");
    b.Add(" states at each ancestral node");
    if (a.MyTreePack && a.MyTreePack->NameAcronym() == "ML") b.Add(" based on their inferred likelihood");
    b.Add(Format(" at site %s", FBox.SiteIndexForCaption));
    b.Add(".");
  }
  if (FBox.ShowDataCoverage)
    b.Add(
        " The percentage of sites where at least 1 unambiguous base is present in at least 1 sequence for "
        "each "
        "descendant clade is shown next to each internal node in the tree.");
  if (a.NoOfSeqs > 0) {
    std::string subset;
    GenerateDataSubsetCaption(a, subset);
    if (!subset.empty()) b.Add(" " + subset);
  } else {
    b.Add(VersionSentence(a.SessionVersion));
  }
  return b.GenerateString();
}

void GenerateRizIvozCaption(const TAnalysisInfo& info, const TCaptionTreeBox& box,
                            const TMLTreeAnalyzer* analyzer, std::string& text) {
  text = TRizIvozCaption(info, box, analyzer, CaptionCalibrationsOf(info.MyCalibrations)).GenerateCaption();
}

}  // namespace kest
