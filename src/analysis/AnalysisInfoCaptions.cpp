// The caption phrases of an analysis info: codon positions, rates among sites and the distance texts.
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisInfoParts.h"
#include "core/PascalRtl.h"

namespace kest {

// Lists the codon positions that the data subset includes, in the fixed order 1st, 2nd, 3rd,
// non-coding. One name stands alone, two are joined by "and", and three or four get commas, with
// one before the "and". Data that is not coding, or a subset with none of the four options, gives
// an empty string.
std::string TAnalysisInfo::CodonPositions() const {
  if (!IsCoding()) return {};
  std::vector<std::string> names;
  const std::pair<TDataSubsetOption, const char*> positions[] = {
      {dsoFirstPos, "1st"}, {dsoSecondPos, "2nd"}, {dsoThirdPos, "3rd"}, {dsoNonCoding, "non-coding"}};
  for (const auto& [member, name] : positions)
    if (HasOption(MySubsetOpt, member)) names.emplace_back(name);
  // Short lists are finished here because the code below puts a comma before "and" in what it
  // builds; 1st and 3rd must read "1st and 3rd". It also keeps names.back() below from meeting an
  // empty list.
  if (names.size() <= 2)
    return names.empty() ? std::string() : names.size() == 1 ? names[0] : names[0] + " and " + names[1];
  std::string text;
  // Appends every name but the last, each with a comma and a space. For three positions the text
  // becomes "1st, 2nd, "; the return cuts the last two characters and adds ", and 3rd", which
  // gives "1st, 2nd, and 3rd".
  for (size_t i = 0; i + 1 < names.size(); ++i) text += names[i] + ", ";
  return text.substr(0, text.size() - 2) + ", and " + names.back();
}

// Words the sentence on rate variation among sites. The distance pack's flags choose the wording
// and the analyzer supplies the numbers, so "N/A" comes back when either object is absent or when
// neither flag is set.
std::string TAnalysisInfo::MLRatesCaption() const {
  if (!MyMLAnalyzer) return "N/A";
  double gamma = 0, invar = 0;
  // The values are fetched before the flags are looked at, so with an analyzer present this raises
  // an application error if no parts are installed, even when the caption would be "N/A".
  AnalysisInfoParts().FirstModelRates(*MyMLAnalyzer, gamma, invar);
  const bool useGamma = MyDistPack && MyDistPack->ComputeGammaParameter();
  const bool useInvar = MyDistPack && MyDistPack->ComputeInvarParameter();
  // Has no closing punctuation, so that the combined sentence can go on after a comma and the
  // gamma-only one can end with a full stop. A gamma of 0.5 prints as "parameter = 0.5000".
  const char* gammaText =
      "The evolutionary rate differences among sites were modeled using a discrete Gamma distribution across "
      "%d "
      "categories (<i>+G</i>, parameter = %.4f)";
  // The combined case has to come before the single ones, or the invariant part would be dropped.
  // The fraction is scaled to a percentage, so 0.25 prints as "25.00%".
  if (useGamma && useInvar)
    return Format(std::string(gammaText) + ",", NoOfGammaCat, gamma) +
           Format(" with %.2f%% of sites deemed evolutionarily invariant (<i>+I</i>).", 100 * invar);
  if (useGamma) return Format(std::string(gammaText) + ".", NoOfGammaCat, gamma);
  if (useInvar)
    return Format("The rate model allowed for %.2f%% of sites to be evolutionarily invariable (<i>I</i>).",
                  100 * invar);
  return "N/A";
}

// Picks the table title for a distance result in two stages: a component that counts sites fixes
// the title by itself, and otherwise the computation type selects a row and the data kind selects
// its wording. No distance pack, or a computation type without a row, gives an empty string.
std::string TAnalysisInfo::DistComputationTypeTitleCaption() const {
  if (!MyDistPack) return {};
  switch (MyDistPack->DistComponent()) {
    case gdCommonSites:
      return "Numbers of Common Sites used";
    case gdNoOfSynSites:
      return "Estimates of the numbers of Synonymous Sites";
    case gdNoOfNonsynSites:
      return "Estimates of the Numbers of Nonsynonymous Sites";
    case gdNoOf0FoldSites:
      return "Estimates of the Numbers of Zerofold Degenerate Sites";
    case gdNoOf4FoldSites:
      return "Estimates of the Numbers of Fourfold Degenerate Sites";
    default:
      break;
  }
  // Codon data that is translated to amino acids also contains gdThreeNuc, so gdAmino has to be
  // excluded before the codon-based wording applies.
  const bool codon = MyDistPack->DoesContain(gdThreeNuc) && !MyDistPack->DoesContain(gdAmino);
  struct TTitle {
    TDistType Type;
    const char* Codon;
    const char* Plain;
  };
  // Each computation type needs both wordings here; a new type without a row would get an empty
  // title.
  static const TTitle titles[] = {
      {gdPairwise, "Estimates of Codon-based Evolutionary Divergence between Sequences",
       "Estimates of Evolutionary Divergence between Sequences"},
      {gdOverallMean, "Estimates of Average Codon-based Evolutionary Divergence over all Sequence Pairs",
       "Estimate of Average Evolutionary Divergence over all Sequence Pairs"},
      {gdWithinGroupMean,
       "Estimates of Average Codon-based Evolutionary Divergence over Sequence Pairs within Groups",
       "Estimates of Average Evolutionary Divergence over Sequence Pairs within Groups"},
      {gdBetweenGroupMean,
       "Estimates of Codon-based Evolutionary Divergence over Sequence Pairs between Groups",
       "Estimates of Evolutionary Divergence over Sequence Pairs between Groups"},
      {gdNetGroupMean, "Estimates of Codon-based Net Evolutionary Divergence between Groups of Sequences",
       "Estimates of Net Evolutionary Divergence between Groups of Sequences"},
      {gdAvgDiversityWithinSubPops,
       "Estimates of Mean Codon-based Evolutionary Diversity within Subpopulations",
       "Estimates of the Mean Evolutionary Diversity within Subpopulations"},
      {gdAvgDiversityForEntirePop,
       "Estimate of the Mean Codon-based Evolutionary Diversity for the Entire Population",
       "Estimate of the Mean Evolutionary Diversity for the Entire Population"},
      {gdInterPopDiversity, "Estimates of Mean Codon-based Interpopulational Evolutionary Diversity",
       "Estimates of the Mean Interpopulational Evolutionary Diversity"},
      {gdPropOfInterPopDiversity, "Estimate of Codon-based Coefficient of Evolutionary Differentiation",
       "Estimate of the Coefficient of Evolutionary Differentiation"}};
  const TDistType type = MyDistPack->ComputationType();
  for (const TTitle& t : titles)
    if (t.Type == type) return codon ? t.Codon : t.Plain;
  return {};
}

// Gives a lower-case phrase for use inside a sentence. It covers the same nine computation types
// as the title table above, but ignores the component and whether the data are codons, so a type
// added there needs a case here too.
std::string TAnalysisInfo::DistComputationTypeShortCaption() const {
  if (!MyDistPack) return {};
  switch (MyDistPack->ComputationType()) {
    case gdPairwise:
      return "between sequences";
    case gdOverallMean:
      return "averaging over all sequence pairs";
    case gdWithinGroupMean:
      return "averaging over all sequence pairs within each group";
    case gdBetweenGroupMean:
      return "averaging over all sequence pairs between groups";
    case gdNetGroupMean:
      return "estimation of net average between groups of sequences";
    case gdAvgDiversityWithinSubPops:
      return "mean diversity calculations within subpopulations";
    case gdAvgDiversityForEntirePop:
      return "mean diversity calculations for the entire population";
    case gdInterPopDiversity:
      return "mean interpopulational diversity calculations";
    case gdPropOfInterPopDiversity:
      return "estimation of coefficient of evolutionary differentiation";
    default:
      return {};
  }
}

namespace {

// Gives the unit of a nucleotide distance: the model selects one of three text arrays and the
// component selects the entry. For example, gdPropDist with gdNucTvOnly gives "number of
// transversional differences per site".
std::string NucleotideUnit(TDistType model, TDistType component) {
  // The three arrays share one index order that the switch below relies on: 0 for all changes, 1
  // for transitions, 2 for transversions, 3 for their ratio.
  static const char* const differences[] = {"number of base differences per sequence",
                                            "number of transitional differences per sequence",
                                            "number of transversional differences per sequence",
                                            "ratio of transitional to transversional differences"};
  static const char* const proportions[] = {
      "number of base differences per site", "number of transitional differences per site",
      "number of transversional differences per site", "ratio of transitional to transversional differences"};
  static const char* const substitutions[] = {
      "number of base substitutions per site", "number of transitional substitutions per site",
      "number of transversional substitutions per site",
      "ratio of transitional to transversional distances per site (R)"};
  // Every model other than the two plain difference measures counts as an estimate of
  // substitutions.
  const char* const* texts = model == gdNoOfDiff   ? differences
                             : model == gdPropDist ? proportions
                                                   : substitutions;
  switch (component) {
    case gdNucTsOnly:
      return texts[1];
    case gdNucTvOnly:
      return texts[2];
    case gdNucRatioTsTv:
      return texts[3];
    case gdCommonSites:
      return "number of comparable sites between sequences";
    default:
      return texts[0];
  }
}

// Gives the unit of a codon distance: the component finds the row and the correction picks the
// column, with substitutions as the fallback column. gdSynOnly with gdPropDist gives "number of
// synonymous differences per synonymous site". A component without a row yields an empty string.
std::string CodonUnit(TDistType correction, TDistType component) {
  struct TRow {
    TDistType Component;
    const char* Differences;
    const char* Proportions;
    const char* Substitutions;
  };
  // The two rows for differences between synonymous and nonsynonymous values have no text for
  // gdNoOfDiff, so that pairing yields an empty unit. The site-count rows repeat one text in all
  // columns because the correction does not affect them.
  static const TRow rows[] = {
      {gdSynOnly, "number of synonymous differences per sequence",
       "number of synonymous differences per synonymous site",
       "number of synonymous substitutions per synonymous site"},
      {gdNonsynOnly, "number of nonsynonymous differences per sequence",
       "number of nonsynonymous differences per nonsynonymous site",
       "number of nonsynonymous substitutions per nonsynonymous site"},
      {gdDiffSynNonsyn, "", "difference between the synonymous and nonsynonymous differences per site",
       "difference between the synonymous and nonsynonymous distances per site"},
      {gdDiffNonsynSyn, "", "difference between the nonsynonymous and synonymous differences per site",
       "difference between the nonsynonymous and synonymous distances per site"},
      {gdNoOfSynSites, "number of synonymous sites", "number of synonymous sites",
       "number of synonymous sites"},
      {gdNoOfNonsynSites, "number of nonsynonymous sites", "number of nonsynonymous sites",
       "number of nonsynonymous sites"},
      {gdNonsyn0Fold, "number of differences at the zerofold-degenerate codon positions",
       "number of differences per site at the zerofold-degenerate codon positions",
       "number of substitutions per site at the zerofold-degenerate codon positions"},
      {gdSyn4Fold, "number of differences at the fourfold-degenerate codon positions",
       "number of differences per site at the fourfold-denegrate codon positions",
       "number of substitutions per site at the fourfold-degenerate codon positons"},
      {gdNoOf0FoldSites, "number of zerofold-degenerate sites", "number of zerofold-degenerate sites",
       "number of zerofold-degenerate sites"},
      {gdNoOf4FoldSites, "number of fourfold-degenerate sites", "number of fourfold-degenerate sites",
       "number of fourfold-degenerate sites"}};
  for (const TRow& r : rows)
    if (r.Component == component)
      return correction == gdNoOfDiff   ? r.Differences
             : correction == gdPropDist ? r.Proportions
                                        : r.Substitutions;
  return {};
}

}  // namespace

// Sends the pack to the unit texts of its data kind: nucleotide, amino acid or codon. Nucleotide
// units depend on the distance model, while the other two depend on the correction. Without a
// pack, or for another basic type, the caption is empty.
std::string TAnalysisInfo::DistUnitCaption() const {
  if (!MyDistPack) return {};
  const TDistPack& pack = *MyDistPack;
  const TDistType basic = pack.BasicAnalysisType();
  if (basic == gdOneNuc) return NucleotideUnit(pack.DistModel(), pack.DistComponent());
  // Must stay ahead of the gdThreeNuc test: a codon analysis that also contains gdAmino is
  // measured in amino acids and would otherwise get a codon unit.
  if (basic == gdAmino || pack.DoesContain(gdAmino)) {
    switch (pack.DistCorrection()) {
      case gdNoOfDiff:
        return "number of amino acid differences per sequence";
      case gdPropDist:
        return "number of amino acid differences per site";
      case gdCommonSites:
        return "number of comparable sites between sequences";
      default:
        return "number of amino acid substitutions per site";
    }
  }
  if (basic == gdThreeNuc) return CodonUnit(pack.DistCorrection(), pack.DistComponent());
  return {};
}

// Gives the gamma sentence only for a parameter above zero; zero or a negative value counts as no
// gamma distribution and leaves the caption empty.
std::string TAnalysisInfo::DistGammaParaCaption() const {
  if (!MyDistPack || !(MyDistPack->GammaParameter > 0)) return {};
  return "The rate variation among sites was modeled with a gamma distribution";
}

// The first match wins, so a pack that contains several of these types is named by the earliest
// one here, the test before the index and the index before the composition distance.
std::string TAnalysisInfo::DisparityInfoCaption() const {
  if (!MyDistPack) return {};
  if (MyDistPack->DoesContain(gdDisparityIndexTest)) return "Disparity Index Test";
  if (MyDistPack->DoesContain(gdDisparityIndex)) return "Disparity Index";
  if (MyDistPack->DoesContain(gdCompositionDistance)) return "Composition Distance";
  return {};
}

std::string TAnalysisInfo::DistHeteroPatternCaption() const {
  if (!MyDistPack || !MyDistPack->DoesContain(gdHetero)) return {};
  return "The differences in the composition bias among sequences were considered in evolutionary "
         "comparisons";
}

// Names the substitution model. Plain difference counts and proportions return an empty name
// because they apply no model, so callers have to cope with an empty string even when a pack
// exists.
std::string TAnalysisInfo::DistModelName() const {
  if (!MyDistPack) return {};
  const TDistType model = MyDistPack->DistModel();
  if (model == gdNoOfDiff || model == gdPropDist) return {};
  std::string name = MyDistPack->SimpleName();
  // The bias is an input of this method and not an estimate, so the value assumed is shown along
  // with the name.
  if (MyDistPack->DoesContain(gdIna))
    name += " (assumed transition/transversion bias = " + FloatToStr(MyDistPack->InaRValue) + ")";
  return name;
}

}  // namespace kest
