/*
 * Checks the distance option pack from end to end: codes go in directly, by dialog label or from a
 * settings list, and come out as captions, citations, option predicates and a binary record. Most
 * cases build a small pack and compare what it derives from the set of codes it holds. The exact
 * texts matter down to double and trailing spaces, because the comparisons are literal. The record
 * cases share one hand-written byte string, which is used for writing, for reading back and, with
 * single fields altered, for rejection. Some cases also lean on program-wide state, namely the
 * recording UI and the developer switch, which they clear or reset themselves.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "analysis/DistPack.h"
#include "analysis/PackTestSupport.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "support/FakeMainFormFacts.h"
#include "support/TestSupport.h"

namespace kest {

using test::FromHex;
using test::SettingsOf;
using test::ZeroBytesHex;

namespace {

// Adds the codes through AddType in the given order, so a repeated code would be stored once and
// Codes[i] follows the list. All other fields keep the values of a new pack.
TDistPack PackOf(std::initializer_list<TDistType> codes) {
  TDistPack p;
  for (TDistType c : codes) p.AddType(c);
  return p;
}

// The record of a nucleotide Tamura-Nei gamma pairwise pack, version 2 (codes 1, 22, 10, 50, 81).
const std::string KRecordV2Hex =
    "02000000"
    "01160A3251" +
    ZeroBytesHex(196) +
    "000000000000E03F"  // gamma 0.5
    "000000000000F0BF"  // fixed ratio -1
    "E8030000"          // 1000 replications
    "07000000"          // seed 7
    "05000000"          // five codes
    "08000000"
    "5374616E64617264";  // "Standard"

}  // namespace

// One full load whose every row is recognised, so each accessor can be traced to a settings row:
// "Gamma Parameter=0.75" becomes GammaParameter, and "Variance Estimation Method=None" becomes a
// VarType of gdNone. The fake form facts must be in place before the load and stay alive through
// it.
TEST(DistPackNames, TamuraNeiGammaPairwiseNucleotide) {
  test::TFakeMainFormFacts facts(test::fdNucleotide);
  TDistPack p;
  p.LoadFromSettings(dtdoPairwiseDist,
                     SettingsOf({"Substitutions Type=Nucleotide", "Model/Method=Tamura-Nei model",
                                 "Substitutions to Include=All", "Rates among Sites=Gamma Distributed (G)",
                                 "Gamma Parameter=0.75", "Pattern among Lineages=Same (Homogeneous)",
                                 "Variance Estimation Method=None"}),
                     false);
  // The name ends in a space after "(Gamma)", and the full description adds its own space before
  // the bracket, which gives two. The homogeneous pattern adds no word to the name.
  EXPECT_EQ(p.Name(), "Nucleotide: Tamura-Nei (Gamma) ");
  EXPECT_EQ(p.FullDescription(), "Nucleotide: Tamura-Nei (Gamma)  [Pairwise distances]");
  EXPECT_EQ(p.Acronym(), "d");
  EXPECT_EQ(p.SimpleName(), "Tamura-Nei");
  EXPECT_EQ(p.MethodCitation(), "Tamura_and_Nei_1993");
  EXPECT_EQ(p.PatternAssumption(), "homogeneous");
  EXPECT_DOUBLE_EQ(p.GammaParameter, 0.75);
  EXPECT_EQ(p.GeneticCode(), "Standard");
  EXPECT_EQ(p.DistModel(), gdTamuraNei);
  EXPECT_EQ(p.DistComponent(), gdAll);
  EXPECT_EQ(p.ComputationType(), gdPairwise);
  EXPECT_EQ(p.VarType(), gdNone);
}

// Shows how the codes beside the model change the texts. The same p-distance code that would have
// the acronym d gives R once the transition/transversion ratio is in the pack, and a codon pack
// gives dN/dS or dS by its component.
TEST(DistPackNames, TextsByKind) {
  struct Row {
    std::initializer_list<TDistType> Codes;
    std::string Name, Acronym, Citation;
  };
  // Edge rows to keep: Nei-Gojobori cites its correction in parentheses after its own source,
  // while Li-Wu-Luo cites one source. The composition distance reports None although it holds
  // gdNoOfDiff, which has a citation when it is a nucleotide model. A pack with only gdPairwise
  // has an empty name and acronym but still answers None as its citation.
  const Row rows[] = {
      {{gdAmino, gdPoisson, gdHetero, gdPairwise},
       "Amino: Poisson correction (Heterogeneous)",
       "d",
       "Zuckerkandl_and_Pauling_1965"},
      {{gdOneNuc, gdKimura2para, gdGamma, gdHetero, gdNucTsOnly},
       "Nucleotide: Kimura 2-parameter (Gamma,Heterogeneous) (transitional substitutions only)",
       "d",
       "Kimura_1980"},
      {{gdOneNuc, gdPropDist, gdNucRatioTsTv},
       "Nucleotide: p-distance (transition/transversion)",
       "R",
       "Nei_Textbook_2000"},
      {{gdThreeNuc, gdSynNonSyn, gdNeiGojobori, gdJukesCantor, gdRatioNonsynSyn},
       "Codon: Nei-Gojobori (Jukes-Cantor) [nonsyn/syn ratio]",
       "dN/dS",
       "Nei_and_Gojobori_1986 (Jukes_and_Cantor_1969)"},
      {{gdThreeNuc, gdSynNonSyn, gdLWL, gdSynOnly},
       "Codon: Li-Wu-Luo [synonymous substitutions]",
       "dS",
       "Li_et_al_1985"},
      {{gdAmino, gdEqualInput, gdCommonSites}, "Amino: Equal Input ", "L", "Tajima_and_Nei_1984"},
      {{gdCompositionDistance, gdNoOfDiff}, "Composition Distance per site", "Dc", "None"},
      {{gdPairwise}, "", "", "None"},
  };
  for (const Row& r : rows) {
    TDistPack p = PackOf(r.Codes);
    EXPECT_EQ(p.Name(), r.Name);
    EXPECT_EQ(p.Acronym(), r.Acronym) << r.Name;
    EXPECT_EQ(p.MethodCitation(), r.Citation) << r.Name;
  }
}

// Bootstrap and Monte Carlo variances append the replication count and seed of the pack, so both
// are set by hand before the text is built. The composition distance also repeats its name inside
// the bracket, after the word Pairwise.
TEST(DistPackNames, FullDescriptionVariance) {
  TDistPack boot = PackOf({gdOneNuc, gdJukesCantor, gdAll, gdOverallMean, gdBootstrapVar});
  boot.BootReps = 500;
  boot.RandSeed = 7;
  EXPECT_EQ(boot.FullDescription(),
            "Nucleotide: Jukes-Cantor  [Overall average] Standard Error estimated by bootstrap method "
            "(Replications = 500 and random number seed = 7)");
  TDistPack mc = PackOf({gdCompositionDistance, gdMonteCarloTest});
  mc.BootReps = 1000;
  mc.RandSeed = 3;
  EXPECT_EQ(mc.FullDescription(),
            "Composition Distance per site [Pairwise Composition Distance per site] Monte Carlo Test  "
            "(Replications = 1000 and random number seed = 3)");
  // An analytical variance has no replications or seed to report, and the description ends after
  // the bracket.
  TDistPack analytic = PackOf({gdAmino, gdPoisson, gdBetweenGroupMean, gdAnalyticalVar});
  EXPECT_EQ(analytic.FullDescription(), "Amino: Poisson correction [Between group average]");
}

// A code with no text takes one of two paths. In normal mode the lookup shows a message and
// returns an empty string, so captions can still be built; in developer mode the same kind of miss
// throws EKestError with the bare technical text.
TEST(DistPackNames, UnknownCodeIsReportedOrRaised) {
  TDistPack p = PackOf({gdOneNuc, gdEmbryoWhole});
  // The recording UI is shared, so it is cleared before each lookup; otherwise LastText could
  // still hold the message of an earlier one.
  test::RecordingUI().Clear();
  EXPECT_EQ(p.SimpleName(), "");
  EXPECT_EQ(
      test::RecordingUI().LastText(),
      "Kest has encountered an error in retrieving a citation for your caption.\r\n"
      "Please report this to the authors by the bug report form on our webpage.\r\n"
      "Technical Info: TDistPack.DistCorrectionName; The value \"gdEmbryoWhole\" : TDistType was not found "
      "(missing case?)");
  test::RecordingUI().Clear();
  EXPECT_EQ(ModelCitation(gdAll), "");
  EXPECT_NE(test::RecordingUI().LastText().find("Technical Info: DistModelName; The value \"gdAll\""),
            std::string::npos);

  // The switch is global and decides between message and exception, so it must be turned off again
  // below or later tests would get exceptions where they expect messages.
  SetIsDeveloper(true);
  try {
    CorrectionCitation(gdNeiGojobori);
    ADD_FAILURE() << "no error in developer mode";
  } catch (const EKestError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "TDistPack.GetMethodCitation.DistCorrectionName; The value \"gdNeiGojobori\" : TDistType was not "
        "found (missing case?)");
  }
  SetIsDeveloper(false);
}

// Covers how one label turns into zero, one or two codes. The result is not a sign that the label
// was understood: "Amino acid" adds gdAmino and still returns false, while model and component
// labels return true.
TEST(DistPackAdd, ByNameGroups) {
  struct Row {
    std::string Label;
    bool AllowCodon;
    bool Result;
    std::vector<TDistType> Codes;
  };
  // Matching is exact. The selection label needs two spaces before the > sign, so the row with one
  // space adds nothing, and neither does the lower-case Tamura-Nei label. With codons allowed,
  // "Amino acid" gives gdThreeNuc first and then gdAmino; without them "Codon" adds no code.
  // "Li-Wu-Luo method (Kimura 2-para)" gives gdLWL alone, with no second code for the part in
  // parentheses.
  const Row rows[] = {
      {"Syn-Nonsynonymous", false, false, {gdThreeNuc, gdSynNonSyn}},
      {"Amino acid", false, false, {gdAmino}},
      {"Amino acid", true, false, {gdThreeNuc, gdAmino}},
      {"Codon", true, false, {gdThreeNuc}},
      {"Codon", false, false, {}},
      {"SNV", false, false, {gdOneNuc}},
      {"Positive selection (HA: dN  > dS)", false, false, {gdPosSelTest}},
      {"Positive selection (HA: dN > dS)", false, false, {}},
      {"In Sequence Pairs", false, false, {gdPairwise}},
      {"Nei-Gojobori method (Jukes-Cantor)", false, true, {gdNeiGojobori, gdJukesCantor}},
      {"Modified Nei-Gojobori method (Proportion)", false, true, {gdIna, gdPropDist}},
      {"LogDet", false, true, {gdLogDet}},
      {"rtREV with Freqs. (+F) model", false, true, {gdRtRevPi}},
      {"R = s/v", false, true, {gdNucRatioTsTv}},
      {"d: Transitions + Transversions", false, true, {gdAll}},
      {"Li-Wu-Luo method (Kimura 2-para)", false, true, {gdLWL}},
      {"Dayhoff model", false, true, {gdDayhoff}},
      {"Count Composition (2001) Disparity Index", false, true, {gdCountDisparityDist}},
      {"tamura-nei model", false, false, {}},
  };
  for (const Row& r : rows) {
    TDistPack p;
    EXPECT_EQ(p.AddTypeByName(r.Label, r.AllowCodon), r.Result) << r.Label;
    // Stops at a wrong count, since comparing the slots one by one would then only add misleading
    // failures.
    ASSERT_EQ(p.Count, static_cast<int>(r.Codes.size())) << r.Label;
    for (size_t i = 0; i < r.Codes.size(); ++i) EXPECT_EQ(p.Codes[i], r.Codes[i]) << r.Label;
  }
}

// A model or component the pack does not know stops the load with its name, where it once left the pack
// without a code; the kind, the rows not applicable and empty rows pass.
TEST(DistPackLoad, AnUnknownModelOrComponentFailsLoudly) {
  test::TFakeMainFormFacts facts(test::fdNucleotide);
  TDistPack p;
  // Each bad line differs only slightly from a known label, so the load must not settle for a near
  // match.
  for (const char* line :
       {"Model/Method=Tamura-Nei modell", "Substitutions to Include=d: Transitions only"}) {
    SCOPED_TRACE(line);
    try {
      p.LoadFromSettings(dtdoPairwiseDist, SettingsOf({"Substitutions Type=Nucleotide", line}), false);
      ADD_FAILURE() << "loaded";
    } catch (const EKestError& e) {
      const std::string text = line;
      // The expected message is built from the line itself: the part before the equals sign names
      // the row and the part after it is quoted, as in: do not know the Model/Method "Tamura-Nei
      // modell".
      EXPECT_EQ(std::string(e.what()), "Application Error: the distance options do not know the " +
                                           text.substr(0, text.find('=')) + " \"" +
                                           text.substr(text.find('=') + 1) + "\"");
    }
  }
  // An empty model and a component of "Not Applicable" are accepted, and the substitution type is
  // still taken over as gdAmino.
  p.LoadFromSettings(dtdoTajimaClockTest,
                     SettingsOf({"Substitutions Type=Amino acid",
                                 "Model/Method=", "Substitutions to Include=Not Applicable"}),
                     false);
  EXPECT_TRUE(p.DoesContain(gdAmino));
}

// Pins the set behaviour of AddType and its upper bound. gdNone counts as contained both in an
// empty pack and in one that holds every other code.
TEST(DistPackAdd, CodesAreKeptOnceAndTheSlotsAreBounded) {
  TDistPack p;
  EXPECT_TRUE(p.DoesContain(gdNone));
  p.AddType(gdPairwise);
  p.AddType(gdPairwise);
  EXPECT_EQ(p.Count, 1);
  // gdPairwise is already present, so this loop must skip it when it comes round; the count then
  // ends at DistTypeCount - 1 and not one higher.
  for (int c = 1; c < DistTypeCount; ++c) p.AddType(static_cast<TDistType>(c));
  EXPECT_EQ(p.Count, DistTypeCount - 1);
  EXPECT_TRUE(p.DoesContain(gdNone));
  // A pack whose count says it is full refuses another code instead of writing past its slots.
  TDistPack full;
  // The count is forced up while the slots stay empty, so gdOneNuc is not a duplicate and the
  // exception can only come from the bound check.
  full.Count = TDistPack::MaxCodes;
  EXPECT_THROW(full.AddType(gdOneNuc), EKestError);
}

// Loads several operations to show what comes from the settings, what comes from the form facts
// and what the operation adds by itself. Each pack is new, so no code carries over from one load
// to the next.
TEST(DistPackLoad, FromSettings) {
  test::TFakeMainFormFacts facts(test::fdCodingNucleotide);
  // Differs from "Standard" on purpose, so the checks can tell the fallback from a value read out
  // of the settings.
  facts.GeneticCode = "Vertebrate Mitochondrial";

  // The rate label has spaces at both ends and is still recognised as gamma with invariant sites.
  // A genetic code row of "Not Applicable" falls back to the name held by the form facts.
  TDistPack gi;
  gi.LoadFromSettings(dtdoPairwiseDist,
                      SettingsOf({"Rates among Sites= Gamma Distributed With Invariant Sites (G+I) ",
                                  "Genetic Code Table=Not Applicable"}),
                      false);
  EXPECT_TRUE(gi.ComputeGammaAndInvarParameters());
  EXPECT_EQ(gi.GeneticCodeName, "Vertebrate Mitochondrial");

  // A real table name in the settings wins over the form facts. Unlike the plain Z test below,
  // this operation does not put gdZSelectionTest in the pack, and its first code is gdPairwise.
  TDistPack zgp;
  zgp.LoadFromSettings(dtdoSelectionZGpTest, SettingsOf({"Genetic Code Table=Standard"}), true);
  EXPECT_EQ(zgp.Codes[0], gdPairwise);
  EXPECT_FALSE(zgp.DoesContain(gdZSelectionTest));
  EXPECT_EQ(zgp.GeneticCodeName, "Standard");

  // The operation puts gdZSelectionTest in slot 0, ahead of all codes that come from the rows. The
  // hypothesis then answers as the distance component, and the method label is split into the
  // method and its correction, here gdPropDist.
  TDistPack z;
  z.LoadFromSettings(
      dtdoSelectionZTest,
      SettingsOf({"Scope=Average within Groups",
                  "Test Hypothesis (HA: alternative)=Positive selection "
                  "(HA: dN  > dS)",
                  "Substitutions Type=Syn-Nonsynonymous", "Model/Method=Nei-Gojobori method (Proportion)",
                  "Variance Estimation Method=Bootstrap method", "Bootstrap Replicates=250"}),
      true);
  EXPECT_EQ(z.Codes[0], gdZSelectionTest);
  EXPECT_EQ(z.SelectionTestType(), gdZSelectionTest);
  EXPECT_EQ(z.ComputationType(), gdWithinGroupMean);
  EXPECT_EQ(z.DistComponent(), gdPosSelTest);
  EXPECT_EQ(z.DistCorrection(), gdPropDist);
  EXPECT_EQ(z.VarType(), gdBootstrapVar);
  EXPECT_EQ(z.BootReps, 250);
  // No seed row is given, so the load picks one itself; only its range, 0 to 99, can be checked.
  EXPECT_GE(z.RandSeed, 0);
  EXPECT_LT(z.RandSeed, 100);
  EXPECT_TRUE(z.MayBeNegative());

  // A replication count that is not a number does not stop the load: "x" leaves BootReps at -1,
  // while the row itself still selects the Monte Carlo variance. The fixed ratio is read as a
  // decimal number.
  TDistPack ina;
  ina.LoadFromSettings(
      dtdoPairwiseDist,
      SettingsOf({"Model/Method=Modified Nei-Gojobori method (Jukes-Cantor)",
                  "Fixed Transition/Transversion Ratio=2.5", "No. of Monte Carlo Replications=x"}),
      false);
  EXPECT_DOUBLE_EQ(ina.InaRValue, 2.5);
  EXPECT_TRUE(ina.UsesFixedTsTvRatio());
  EXPECT_EQ(ina.VarType(), gdMonteCarloTest);
  EXPECT_EQ(ina.BootReps, -1);

  // With no rows at all, the operation alone must supply both codes that the name depends on.
  TDistPack comp;
  comp.LoadFromSettings(dtdoDisparityIndexTest, SettingsOf({}), false);
  EXPECT_EQ(comp.Count, 2);
  EXPECT_TRUE(comp.DoesContain(gdNoOfDiff));
  EXPECT_EQ(comp.Name(), "Disparity Index Test");
}

// What each nucleotide distance model, picked by its label, gives the options dialog and the captions.
TEST(DistPackPredicates, NucleotideModelsByLabel) {
  // The four flags stand in the order of the predicates checked below, so LogDet with 0, 0, 1, 0
  // allows heterogeneity only, and Tajima-Nei with four ones allows everything.
  struct Row {
    const char* Label;
    TDistType Code;
    const char* Caption;
    const char* Citation;
    bool Gamma, NoInvariant, Hetero, Analytical;
  };
  const Row rows[] = {
      {"No. of differences", gdNoOfDiff, "Number of differences", "Nei_Textbook_2000", 0, 0, 0, 1},
      {"p-distance", gdPropDist, "p-distance", "Nei_Textbook_2000", 0, 0, 0, 1},
      {"Jukes-Cantor model", gdJukesCantor, "Jukes-Cantor", "Jukes_and_Cantor_1969", 1, 1, 0, 1},
      {"Kimura 2-parameter model", gdKimura2para, "Kimura 2-parameter", "Kimura_1980", 1, 1, 0, 1},
      {"Tajima-Nei model", gdTajimaNei, "Tajima-Nei", "Tajima_and_Nei_1984", 1, 1, 1, 1},
      {"Tamura 3-parameter model", gdTamura, "Tamura 3-parameter", "Tamura_1992", 1, 1, 1, 1},
      {"Tamura-Nei model", gdTamuraNei, "Tamura-Nei", "Tamura_and_Nei_1993", 1, 1, 1, 1},
      {"Maximum Composite Likelihood", gdMCL, "Maximum Composite Likelihood", "Tamura_et_al_2004", 1, 1, 1,
       0},
      {"LogDet", gdLogDet, "LogDet", "Tamura_LogDet_2002", 0, 0, 1, 0},
      {"Hasegawa-Kishino-Yano model", gdHKY, "Hasegawa-Kishino-Yano", "Hasegawa_Kishino_Yano_1985", 1, 0, 0,
       0},
      {"General Time Reversible model", gdREV, "Data specific", "Nei_Textbook_2000", 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    // gdPairwise and gdAll are part of the base because the predicates look at them too: an
    // overall mean, or a ratio instead of gdAll, would turn some of these answers to false.
    TDistPack p = PackOf({gdOneNuc, gdAll, gdPairwise});
    ASSERT_TRUE(p.AddTypeByName(r.Label, false)) << r.Label;
    EXPECT_EQ(p.DistModel(), r.Code) << r.Label;
    // gdREV is compared with a fixed text here instead of its Caption column.
    EXPECT_EQ(p.SimpleName(), r.Code == gdREV ? "General Time Reversible" : r.Caption) << r.Label;
    EXPECT_EQ(p.MethodCitation(), r.Citation) << r.Label;
    EXPECT_EQ(p.GammaApplicable(), r.Gamma) << r.Label;
    EXPECT_EQ(p.NoInvariantSitesOption(), r.NoInvariant) << r.Label;
    EXPECT_EQ(p.HeterogeneityApplicable(), r.Hetero) << r.Label;
    EXPECT_EQ(p.AnalyticalVarianceAvailable(), r.Analytical) << r.Label;
  }
}

// What each amino-acid model, picked by its label, gives the options dialog and the captions.
TEST(DistPackPredicates, AminoAcidModelsByLabel) {
  // Same column order as in the nucleotide table. In these rows the frequency variant of a matrix
  // shares the citation of the plain one but can lose the invariant-sites flag: Dayhoff has 1, 1,
  // 0, 0 and its +F form 1, 0, 0, 0.
  struct Row {
    const char* Label;
    TDistType Code;
    const char* Caption;
    const char* Citation;
    bool Gamma, NoInvariant, Hetero, Analytical;
  };
  const Row rows[] = {
      {"No. of differences", gdNoOfDiff, "Number of differences", "Nei_Textbook_2000", 0, 0, 0, 1},
      {"p-distance", gdPropDist, "p-distance", "Nei_Textbook_2000", 0, 0, 0, 1},
      {"Poisson model", gdPoisson, "Poisson correction", "Zuckerkandl_and_Pauling_1965", 1, 1, 0, 1},
      {"Equal input model", gdEqualInput, "Equal Input ", "Tajima_and_Nei_1984", 1, 1, 1, 1},
      {"Dayhoff model", gdDayhoff, "Dayhoff Matrix", "RH_Dayhoff_1979", 1, 1, 0, 0},
      {"Dayhoff model with Freqs. (+F)", gdDayhoffPi, "Dayhoff + Freq.", "RH_Dayhoff_1979", 1, 0, 0, 0},
      {"Jones-Taylor-Thornton (JTT) model", gdJones, "JTT matrix-based", "RH_Jones_et_al_1992", 1, 1, 0, 0},
      {"JTT with Freqs. (+F) model", gdJonesPi, "JTT matrix-based + Freq.", "RH_Jones_et_al_1992", 1, 0, 0,
       0},
      {"WAG model", gdWAG, "Whelan And Goldman", "Whelan_Goldman_2001", 1, 0, 0, 0},
      {"LG with Freqs. (+F) model", gdLGPi, "Le And Gascuel + Freq.", "Le_Gascuel_2008", 1, 0, 0, 0},
      {"mtREV with Freqs. (+F) model", gdMtRev24Pi, "General Reversible Mitochondrial + Freq.",
       "Adachi_Hasegawa_1996", 1, 0, 0, 0},
      {"General Reversible Chloroplast (cpREV)", gdCpRev, "General Reversible Chloroplast",
       "Adachi_et_al_2000", 1, 0, 0, 0},
      {"General Reverse Transcriptase model (rtREV)", gdRtRev, "General Reverse Transcriptase",
       "Dimmic_et_al_2002", 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    TDistPack p = PackOf({gdAmino, gdPairwise});
    ASSERT_TRUE(p.AddTypeByName(r.Label, false)) << r.Label;
    EXPECT_EQ(p.DistModel(), r.Code) << r.Label;
    EXPECT_EQ(p.SimpleName(), r.Caption) << r.Label;
    EXPECT_EQ(p.MethodCitation(), r.Citation) << r.Label;
    EXPECT_EQ(p.GammaApplicable(), r.Gamma) << r.Label;
    EXPECT_EQ(p.NoInvariantSitesOption(), r.NoInvariant) << r.Label;
    EXPECT_EQ(p.HeterogeneityApplicable(), r.Hetero) << r.Label;
    EXPECT_EQ(p.AnalyticalVarianceAvailable(), r.Analytical) << r.Label;
  }
}

TEST(DistPackPredicates, CodonMethodNames) {
  // The model names that codon methods share.
  EXPECT_EQ(DistModelShortName(gdHKY), "Hasegawa-Kishino-Yano");
  EXPECT_EQ(DistModelShortName(gdTamuraNei), "Tamura-Nei");
  // This lookup covers fewer codes than SimpleName, which does name Jukes-Cantor, and answers a
  // code outside its set with an empty string.
  EXPECT_EQ(DistModelShortName(gdJukesCantor), "");
}

// Starts from a Tamura-Nei pack for which all four options hold, then changes a code or two at a
// time. Adding gdHetero, or replacing the pairwise scope by an overall mean, is enough to take the
// analytical variance away.
TEST(DistPackPredicates, OptionsThatApply) {
  TDistPack tn = PackOf({gdOneNuc, gdTamuraNei, gdAll, gdPairwise});
  EXPECT_TRUE(tn.GammaApplicable());
  EXPECT_TRUE(tn.NoInvariantSitesOption());
  EXPECT_TRUE(tn.HeterogeneityApplicable());
  EXPECT_TRUE(tn.AnalyticalVarianceAvailable());
  TDistPack hetero = PackOf({gdOneNuc, gdTamuraNei, gdHetero, gdPairwise});
  EXPECT_FALSE(hetero.AnalyticalVarianceAvailable());
  TDistPack mean = PackOf({gdOneNuc, gdTamuraNei, gdOverallMean});
  EXPECT_FALSE(mean.AnalyticalVarianceAvailable());
  // The Tamura model allows heterogeneity when the component is gdAll; asking for the
  // transition/transversion ratio rules it out.
  TDistPack ratio = PackOf({gdOneNuc, gdTamura, gdNucRatioTsTv});
  EXPECT_FALSE(ratio.HeterogeneityApplicable());
  TDistPack wag = PackOf({gdAmino, gdWAG, gdPairwise});
  EXPECT_TRUE(wag.GammaApplicable());
  EXPECT_FALSE(wag.NoInvariantSitesOption());
  EXPECT_FALSE(wag.AnalyticalVarianceAvailable());
  // The component here is a number of sites, so the result is not a distance value, and no
  // analytical variance is offered even though the scope is pairwise.
  TDistPack syn = PackOf({gdThreeNuc, gdSynNonSyn, gdPBL, gdNoOfSynSites, gdPairwise});
  EXPECT_FALSE(syn.AnalyticalVarianceAvailable());
  EXPECT_FALSE(syn.IsDistanceValue());
  EXPECT_FALSE(syn.IsNotLWLPBLComeron());
}

// Fixes the byte layout in both directions, since writing and reading could otherwise drift
// together and still agree. BootReps and InaRValue are not set, so the 1000 and -1 in the record
// are the values of a new pack.
TEST(DistPackRecord, CurrentVersionGoldenBytes) {
  TDistPack p = PackOf({gdOneNuc, gdTamuraNei, gdGamma, gdAll, gdPairwise});
  p.GammaParameter = 0.5;
  p.RandSeed = 7;
  p.GeneticCodeName = "Standard";
  p.NoOfGammaCats = 4;  // not part of the record
  std::ostringstream out;
  p.WriteToFile(out);
  EXPECT_EQ(out.str(), FromHex(KRecordV2Hex));

  std::istringstream in(FromHex(KRecordV2Hex));
  TDistPack r;
  ASSERT_TRUE(r.ReadFromFile(in));
  EXPECT_EQ(r.Count, 5);
  // Compares all slots and not just the five in use, so the zero bytes after the codes are covered
  // as well.
  for (int i = 0; i < TDistPack::MaxCodes; ++i) EXPECT_EQ(r.Codes[i], p.Codes[i]);
  EXPECT_DOUBLE_EQ(r.GammaParameter, 0.5);
  EXPECT_DOUBLE_EQ(r.InaRValue, -1.0);
  EXPECT_EQ(r.BootReps, 1000);
  EXPECT_EQ(r.RandSeed, 7);
  EXPECT_EQ(r.GeneticCodeName, "Standard");
  // The writer had 4 here; the reader leaves 0, which shows that the field did not travel through
  // the record.
  EXPECT_EQ(r.NoOfGammaCats, 0);
  EXPECT_EQ(r.Name(), "Nucleotide: Tamura-Nei (Gamma) ");
}

// A version 1 record stops after the code count, with no name length or name, and must still load.
// Its numbers are little-endian like those of version 2: 64000000 is 100 replications and 2A000000
// is seed 42.
TEST(DistPackRecord, VersionOneHasNoCodeTable) {
  const std::string v1 =
      "01000000"
      "030F" +
      ZeroBytesHex(199) +
      "0000000000000000"
      "0000000000000040"
      "64000000"
      "2A000000"
      "02000000";
  std::istringstream in(FromHex(v1));
  TDistPack r;
  // Set before the read so that the N/A checked below cannot be put down to a pack that had no
  // name to begin with.
  r.GeneticCodeName = "Standard";
  ASSERT_TRUE(r.ReadFromFile(in));
  EXPECT_EQ(r.Count, 2);
  EXPECT_EQ(r.Codes[0], gdAmino);
  EXPECT_EQ(r.Codes[1], gdJukesCantor);
  EXPECT_DOUBLE_EQ(r.InaRValue, 2.0);
  EXPECT_EQ(r.BootReps, 100);
  EXPECT_EQ(r.RandSeed, 42);
  EXPECT_EQ(r.GeneticCode(), "N/A");
}

// Every case must make the read return false and leave the pack as it was. The first one lacks
// only its last byte, so all numeric fields are valid by then; a reader that stored fields as it
// went would already have changed the pack.
TEST(DistPackRecord, DamagedRecordsFailAndChangeNothing) {
  const std::string good = FromHex(KRecordV2Hex);
  // Offset of the name length: version 4, codes 201, gamma 8, ratio 8, replications 4, seed 4 and
  // count 4 make 233. This sum must follow any change to the layout.
  const size_t lengthAt = 4 + 201 + 8 + 8 + 4 + 4 + 4;
  // Swaps only the four length bytes and keeps the eight name bytes after them, so the length is
  // the single thing wrong.
  auto withLength = [&](const std::string& lenHex) {
    return good.substr(0, lengthAt) + FromHex(lenHex) + good.substr(lengthAt + 4);
  };
  std::string badCode = good;
  // Index 4 is the first code, right after the version.
  badCode[4] = static_cast<char>(111);
  std::string badCount = good;
  // The count sits in the four bytes before the length, so this is its low byte; 5 becomes 202,
  // one more than the 201 code bytes in the record.
  badCount[lengthAt - 4] = static_cast<char>(202);
  const std::string cases[] = {
      good.substr(0, good.size() - 1),       // name cut short
      good.substr(0, 100),                   // codes cut short
      FromHex("03000000") + good.substr(4),  // unknown version
      badCode,
      badCount,
      withLength("FFFFFF7F"),  // a length far beyond the record
      withLength("00040000"),  // 1024: longer than a code-table name may be
      withLength("FFFFFFFF"),  // negative
  };
  for (const std::string& bytes : cases) {
    // Chosen to differ from the good record in count, first code and table name, so a partial load
    // shows up in at least one of the checks.
    TDistPack p = PackOf({gdAmino, gdPoisson});
    p.GeneticCodeName = "Yeast";
    std::istringstream in(bytes);
    EXPECT_FALSE(p.ReadFromFile(in));
    EXPECT_EQ(p.Count, 2);
    EXPECT_EQ(p.Codes[0], gdAmino);
    EXPECT_EQ(p.GeneticCodeName, "Yeast");
  }
}

// Samples the lookup tables keyed by operation. An operation without a title gets a fixed
// placeholder text instead of an error, and the minimum number of taxa ranges from 2 to 4 in these
// samples, with tree building by ML or MP at the top.
TEST(DistOperations, TitlesGroupsAndMinimumTaxa) {
  EXPECT_EQ(OperationTypeString(dtdoNetGroupMean), "Distance Estimation");
  EXPECT_EQ(OperationTypeString(dtdoMetagenomicDist), "MISSING OPERATION TYPE STRING");
  EXPECT_EQ(OperationTypeString(dtdoInterPopDiversity), "Diversity Estimation");
  EXPECT_EQ(OperationTypeString(dtdoMLComputeUserTreeBLens), "Analyze a User Tree");
  EXPECT_EQ(OperationTypeString(dtdoLbsTiming), "Estimate Divergence Times (ML)");
  EXPECT_EQ(OperationTypeString(dtdoMLDorirOzodu), "Model Selection (ML)");
  EXPECT_TRUE(IsGroupOperation(dtdoSelectionZGpTest));
  EXPECT_FALSE(IsGroupOperation(dtdoOverallMean));
  EXPECT_EQ(MinTaxaForOperation(dtdoMLTree), 4);
  EXPECT_EQ(MinTaxaForOperation(dtdoNJTree), 3);
  EXPECT_EQ(MinTaxaForOperation(dtdoMLCodonOmega), 3);
  EXPECT_EQ(MinTaxaForOperation(dtdoMLComputePattern), 4);
  EXPECT_EQ(MinTaxaForOperation(dtdoMPTree), 4);
  EXPECT_EQ(MinTaxaForOperation(dtdoRidtML), 3);
  EXPECT_EQ(MinTaxaForOperation(dtdoRidtLS), 2);
  EXPECT_EQ(MinTaxaForOperation(dtdoPairwiseDist), 2);
}

}  // namespace kest
