// The legends of tree results and of likelihood parameter results: the worked legends of the builders with
// their markers numbered by the caption engine, the template choice, the flags the tree explorer's helper
// sets, and the captions of real results of the distance, parsimony and likelihood engines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/AncestralStatesCaption.h"
#include "results/CaptionHelper.h"
#include "results/CaptionSources.h"
#include "results/DataSubsetCaption.h"
#include "results/DefaultTreeCaption.h"
#include "results/LegendGenerator.h"
#include "results/MLGammaParamCaption.h"
#include "results/MLSubstitutionPatternCaption.h"
#include "results/MLTreeCaption.h"
#include "results/MLTsTvCaption.h"
#include "results/MpTreeCaption.h"
#include "results/RizIvozCaption.h"
#include "results/TemplateHelper.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/WindowFactories.h"
#include "support/FakeMainFormFacts.h"
#include "support/TestSupport.h"
#include "tree/Calibrations.h"
#include "treebuild/ComputeParsimInfo.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// The text with its markers numbered by the engine, and the reference entries in order.
struct TNumbered {
  std::string Body;
  std::vector<std::string> References;
};

TNumbered Numbered(const std::string& text) {
  test::WriteFileBytes(GetPrivateFilePath("Private/Templates/caption_probe.htm"), "{TLegendGenerator.Text}");
  TLegendGenerator g;
  EXPECT_TRUE(g.GenerateLegendFromTemplate("caption_probe.htm"));
  g.SetFlag("Text", text);
  const std::string all = g.GenerateLegendAndReferences();
  TNumbered n;
  n.Body = Trim(all.substr(0, all.find("<P class=\"reference\"")));
  for (int i = 0; i < g.References().Count(); ++i) n.References.push_back(g.References()[i]);
  return n;
}

std::unique_ptr<TAnalysisInfo> Info(TDistTreeDlgOption op, std::initializer_list<TDistType> dist,
                                    std::initializer_list<TTreeType> tree) {
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = op;
  if (dist.size() > 0) {
    info->MyDistPack = std::make_unique<TDistPack>();
    for (TDistType t : dist) info->MyDistPack->AddType(t);
  }
  if (tree.size() > 0) {
    info->MyTreePack = std::make_unique<TTreePack>();
    for (TTreeType t : tree) info->MyTreePack->AddType(t);
  }
  info->NoOfSeqs = 1234;
  info->NoOfSites = 5000;
  return info;
}

std::unique_ptr<TModelInfo> Model(double gamma, double invar, int rates, double r = 2.0) {
  auto m = std::make_unique<TModelInfo>();
  m->ModelName = "HKY+G";
  m->FullName = "Hasegawa-Kishino-Yano model+G";
  m->DataType = "DNA";
  m->Gamma = gamma;
  m->PropOfInvar = invar;
  m->UseInvar = invar > 0;
  m->NoOfRates = rates;
  m->SVR = r;
  m->LnL = -4321.5;
  for (int i = 0; i < rates; ++i) m->Rate[static_cast<size_t>(i)] = 0.5 * (i + 1);
  for (int i = 0; i < 20; ++i) m->Freq[static_cast<size_t>(i)] = (i + 1) / 100.0;
  return m;
}

// Text that is checked fragment by fragment: every fragment, in order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& fragments,
                   const std::string& name) {
  std::size_t at = 0;
  for (const std::string& p : fragments) {
    const std::size_t found = text.find(p, at);
    EXPECT_NE(found, std::string::npos) << name << ": missing or out of order\n  " << p << "\nin\n  " << text;
    if (found != std::string::npos) at = found + p.size();
  }
}

struct TLegendCase {
  const char* Name;
  std::function<std::string()> Build;
  std::vector<std::string> Fragments;  // expected in this order
  std::vector<std::string> Absent = {};
};

// A likelihood analysis whose analyzer really fitted the 12-taxon fixture (the log likelihood is then set to
// the worked value).
TAnalysisInfo& FittedML() {
  static std::unique_ptr<TAnalysisInfo> info = [] {
    auto i = test::MLUserTreeInfo(60, 1);
    i->MyDistPack = std::make_unique<TDistPack>(test::MakePack({gdOneNuc, gdHKY}));
    i->MyMLAnalyzer->MLTree->LogLikelihood = -12345.67;
    return i;
  }();
  return *info;
}

TEST(TreeCaptions, WorkedLegends) {
  test::TFakeMainFormFacts facts(test::fdNucleotide);
  TCaptionTreeWindow inferredTab;
  inferredTab.ActiveTabName = "Original Tree";
  inferredTab.StatPosCaption = "next to the branches";
  TCaptionTreeBox none;
  const std::vector<TLegendCase> cases = {
      {"subset: no gap treatment, one thread",
       [] {
         auto a = Info(dtdoNJTree, {gdOneNuc}, {});
         return TDataSubsetCaption(*a).GenerateCaption();
       },
       {"The analytical procedure encompassed 1,234 nucleotide sequences with 5,000 positions in the final "
        "dataset. Evolutionary analyses were conducted in Kest 12 [1]."}},
      {"subset: codon positions",
       [] {
         test::TFakeMainFormFacts coding(test::fdCodingNucleotide);
         auto a = Info(dtdoNJTree, {gdOneNuc}, {});
         a->MySubsetOpt = dsoFirstPos | dsoSecondPos | dsoThirdPos | dsoNonCoding;
         return TDataSubsetCaption(*a).GenerateCaption();
       },
       {"encompassed 1,234 coding nucleotide sequences using 1st, 2nd, 3rd, and non-coding positions with "
        "5,000 "
        "positions in the final dataset."}},
      {"subset: partial deletion",
       [] {
         auto a = Info(dtdoNJTree, {gdOneNuc}, {});
         a->MySubsetOpt = dsoPartialDeletion;
         a->SiteCoverage = 95;
         a->NoOfSites = 4321;
         return TDataSubsetCaption(*a).GenerateCaption();
       },
       {"nucleotide sequences. The partial deletion option was applied to eliminate all positions with less "
        "than "
        "95% site coverage resulting in a final data set comprising 4,321 positions. Evolutionary analyses"}},
      {"subset: eight threads",
       [] {
         auto a = Info(dtdoNJTree, {gdOneNuc}, {});
         a->NumberOfThreads = 8;
         return TDataSubsetCaption(*a).GenerateCaption();
       },
       {"conducted in Kest 12 [1] utilizing up to 8 parallel computing threads."}},
      {"subset: twenty amino-acid frequencies",
       [] {
         std::string text;
         ModelFrequenciesSentence(true, *Model(1, 0, 1), text);
         return text;
       },
       {"The amino acid frequencies are 1.00% (A), 2.00% (R), 3.00% (N), 4.00% (D), 5.00% (C), 6.00% (Q), "
        "7.00% "
        "(E), 8.00% (G), 9.00% (H), 10.00% (I), 11.00% (L), 12.00% (K), 13.00% (M), 14.00% (F), 15.00% (P), "
        "16.00% (S), 17.00% (T), 18.00% (W), 19.00% (Y), and 20.00% (V)."}},
      {"RizIvoz: RizIvoz-ML with times and bars",
       [] {
         TAnalysisInfo& a = FittedML();
         a.InitialUsrOperation = dtdoRizIvozML;
         TCaptionTreeBox box;
         box.BoxKind = 2;
         box.ShowDivergenceTimes = box.ShowHeightErrBar = true;
         // A tree inferred here, not the fixture's user tree.
         auto own = std::make_unique<TTreePack>();
         own->AddType(ttML);
         std::swap(own, a.MyTreePack);
         const std::string text = TRizIvozCaption(a, box, a.MyMLAnalyzer.get(), {}).GenerateCaption();
         std::swap(own, a.MyTreePack);
         return text;
       },
       {"The vaduzaze was inferred by the RizIvoz method [1][2]. For this analysis, the "
        "Hasegawa-Kishino-Yano "
        "model [3] of nucleotide substitutions was used. Branch lengths were estimated using the Maximum "
        "Likelihood method [4]. The estimated log likelihood of the tree is -12,345.67. Relative divergence "
        "time "
        "estimates are shown next to nodes in the tree and bars around each node represent 95% confidence "
        "intervals. Notably, times are not estimated for nodes in the outgroup because the RizIvoz method "
        "does "
        "not assume that evolutionary rates are not the same for ingroup and outgroup lineages [2]."}},
      {"RizIvoz: given branch lengths",
       [] {
         auto a = Info(dtdoRizIvozBLens, {gdOneNuc, gdTamuraNei}, {});
         return TRizIvozCaption(*a, TCaptionTreeBox{}, nullptr, {}).GenerateCaption();
       },
       {"The vaduzaze was inferred by the RizIvoz method [1][2]. Branch lengths were obtained from the "
        "user-provided tree. Notably,"},
       {"For this analysis"}},
      {"RizIvoz: three calibrations, two from Quarvest",
       [] {
         auto a = Info(dtdoRizIvozLS, {gdOneNuc, gdTamuraNei}, {});
         return TRizIvozCaption(*a, TCaptionTreeBox{}, nullptr, {3, 2, false}).GenerateCaption();
       },
       {" The RizIvoz analysis incorporated 3 calibration constraints that were used to derive minimum "
        "and/or "
        "maximum bounds at nodes with constraints. 2 calibration time estimates were acquired from the "
        "Quarvest "
        "resource [4][5]."}},
      {"RizIvoz: dated tips cite three publications",
       [] {
         auto a = Info(dtdoRidtLS, {gdOneNuc, gdTamuraNei}, {});
         static TCalibrations tips;
         if (tips.Count() == 0) {
           auto c = std::make_unique<TCalibrationTime>(true);
           tips.Add(std::move(c));
         }
         a->MyCalibrations = &tips;
         const std::string text = TRizIvozCaption(*a, TCaptionTreeBox{}, nullptr, {}).GenerateCaption();
         a->MyCalibrations = nullptr;
         return text;
       },
       {"The vaduzaze was inferred by the RizIvoz with Dated Tips (RIDT) method [1][2][3]."}},
      {"ML tree: 500 replicates next to the branches",
       [] {
         auto a = Info(dtdoMLTree, {gdOneNuc, gdHKY}, {ttML});
         a->MyBootReps = 500;
         a->ModelInfo = MakeOwnedPart(Model(1, 0, 1));
         TCaptionTreeBox box;
         box.IsStats = box.ShowStats = true;
         return TMLTreeCaption(*a, box, nullptr).GenerateCaption();
       },
       {"The phylogeny was inferred using the Maximum Likelihood method and Hasegawa-Kishino-Yano model [1] "
        "of "
        "nucleotide substitutions and the tree with the highest log likelihood (0.00) is shown.",
        " The percentage of replicate trees in which the associated taxa clustered together (500 replicates) "
        "is "
        "shown next to the branches [2]."}},
      {"ML tree and NJ tree: data coverage",
       [&] {
         auto ml = Info(dtdoMLTree, {gdOneNuc, gdHKY}, {ttML});
         auto nj = Info(dtdoNJTree, {gdOneNuc, gdKimura2para, gdPairwise}, {ttNJ});
         TCaptionTreeBox box;
         box.ShowDataCoverage = true;
         return TMLTreeCaption(*ml, box, nullptr).GenerateCaption() + "|" +
                TDefaultTreeCaption(*nj, inferredTab, &box).GenerateCaption();
       },
       {" The proportion of sites where at least 1 unambiguous base is present in at least 1 sequence for "
        "each descendent clade is shown next to each internal node in the tree.",
        "|", " The proportion of sites where at least 1 unambiguous base"}},
      {"ML tree: consensus tab",
       [] {
         auto a = Info(dtdoMLTree, {gdOneNuc, gdHKY}, {ttML});
         a->MyBootReps = 500;
         TCaptionTreeBox box;
         box.isConsensus = box.IsStats = true;
         return TMLTreeCaption(*a, box, nullptr).GenerateCaption();
       },
       {"The bootstrap consensus tree inferred from 500 replicates [1] is taken to represent the "
        "evolutionary "
        "history of the taxa analyzed where branches corresponding to partitions reproduced in less than 50% "
        "of "
        "replicate trees are collapsed."},
       {"The phylogeny was inferred"}},
      {"ML tree: radiation style keeps the blanks",
       [] {
         auto a = Info(dtdoMLTree, {gdOneNuc, gdHKY}, {ttML});
         a->MyBootReps = 500;
         TCaptionTreeBox box;
         box.IsStats = box.ShowStats = box.ShowBLen = box.IsBranchLength = true;
         box.TreeStyle = tsRadiation;
         return TMLTreeCaption(*a, box, nullptr).GenerateCaption();
       },
       {" The tree is drawn to scale with branch lengths  computed using the Maximum Likelihood method [2]",
        "(500 replicates) is shown  [3]."}},
      {"ML tree: little bootstraps that subsampled credit the approach",
       [] {
         auto a = Info(dtdoLbsInference, {gdOneNuc, gdHKY}, {ttML, ttInferTree});
         a->IsSubsampling = true;
         a->NumSubSamples = 7;
         a->NumRepsPerSubSample = 10;
         a->PercentSitesPerSubSample = 10;
         a->MyBootReps = 70;
         TCaptionTreeBox box;
         box.IsStats = box.ShowStats = true;
         return TMLTreeCaption(*a, box, nullptr).GenerateCaption();
       },
       {" The Little Bootstraps approach [2] was used to generate the bootstrap confidence limits (shown "
        "next "
        "to the branches) and consensus phylogeny."},
       {"whole alignment"}},
      {"ML tree: little bootstraps on one whole-alignment subsample say what ran",
       [] {
         auto a = Info(dtdoLbsInference, {gdOneNuc, gdHKY}, {ttML, ttInferTree});
         a->IsSubsampling = true;
         a->NumSubSamples = 1;
         a->NumRepsPerSubSample = 25;
         a->PercentSitesPerSubSample = 100;
         a->MyBootReps = 25;
         a->LbsSummary = std::make_unique<TLittleBootstrapsSummary>();
         a->LbsSummary->FullAlignmentWasForciblyUsed = true;
         TCaptionTreeBox box;
         box.IsStats = box.ShowStats = true;
         return TMLTreeCaption(*a, box, nullptr).GenerateCaption();
       },
       {" The bootstrap confidence limits (shown next to the branches) were computed from 25 bootstrap "
        "replicates of the whole alignment [2], as it held too few site patterns to subsample."},
       {"Little Bootstraps"}},
      {"ML tree: user tree",
       [] {
         auto a = Info(dtdoMLComputeUserTreeBLens, {gdOneNuc, gdHKY}, {ttML, ttUserTree});
         return TMLTreeCaption(*a, TCaptionTreeBox{}, nullptr).GenerateCaption();
       },
       {"The user-specified tree topology was analyzed using the Maximum Likelihood method and",
        " and the log likelihood of the tree is 0.00."},
       {"nitial tree"}},
      {"distance tree: NJ with 1,000 replicates",
       [&] {
         auto a = Info(dtdoNJTree, {gdOneNuc, gdKimura2para, gdPairwise}, {ttNJ, ttBootstrap});
         a->MyTreePack->BootReps = 1000;
         TCaptionTreeBox box;
         box.SBLs = {0, 1.2346};
         return TDefaultTreeCaption(*a, inferredTab, &box).GenerateCaption();
       },
       {"The evolutionary history was inferred using the Neighbor-Joining method [1]. The optimal tree "
        "&#32;with "
        "the sum of branch length = 1.235 is shown. &#32; The percentage of replicate trees in which the "
        "associated taxa clustered together in the bootstrap test (1,000 replicates) are shown next to the "
        "branches [2]."}},
      {"distance tree: bootstrap consensus cites twice at 50%",
       [&] {
         auto a = Info(dtdoNJTree, {gdOneNuc, gdKimura2para, gdPairwise}, {ttNJ, ttBootstrap});
         a->MyTreePack->BootReps = 1000;
         TCaptionTreeWindow tab = inferredTab;
         tab.ActiveTabName = "Bootstrap Consensus Tree";
         TCaptionTreeBox box;
         return TDefaultTreeCaption(*a, tab, &box).GenerateCaption();
       },
       {" The bootstrap consensus tree inferred from 1,000 replicates [2] is taken to represent the "
        "evolutionary "
        "history of the taxa analyzed [2]. Branches corresponding to partitions reproduced in less than 50% "
        "bootstrap replicates are collapsed."}},
      {"distance tree: user-provided distances",
       [&] {
         auto a = Info(dtdoNJTree, {}, {ttNJ});
         TCaptionTreeBox box;
         return TDefaultTreeCaption(*a, inferredTab, &box).GenerateCaption();
       },
       {" The evolutionary distances were provided by the user."}},
      {"distance tree: no tree box",
       [&] {
         auto a = Info(dtdoNJTree, {gdOneNuc, gdKimura2para}, {ttNJ});
         TCaptionTreeWindow tab = inferredTab;
         tab.ActiveTabName = "Consensus tree";
         return TDefaultTreeCaption(*a, tab, nullptr).GenerateCaption();
       },
       {" The consensus tree inferred from 1 optimal trees is shown. Branches corresponding to partitions "
        "reproduced in less than 50% trees are collapsed."}},
      {"parsimony: branch-and-bound tree 2 of 3",
       [] {
         auto a = Info(dtdoMPTree, {}, {ttMP, ttBranchBound});
         TCaptionTreeBox box;
         box.NoOfTrees = 3;
         box.TreeIndex = 2;
         box.TreeCI = "0.80";
         box.TreeCI_infosites = "0.75";
         box.TreeRI = "0.87";
         box.TreeRI_infosites = "0.87";
         box.TreeRCI = "0.70";
         box.TreeRCI_infosites = "0.65";
         TCaptionTreeWindow w;
         w.ActiveTabName = "Original Tree";
         w.ParsimonyTreeLength = 1028;
         return TMpTreeCaption(*a, w, box).GenerateCaption();
       },
       {"The evolutionary history was inferred using the Maximum Parsimony method. Tree #2 out of 3 most "
        "parsimonious trees (length = 1,028) is shown. The consistency index is 0.80 (0.75), the retention "
        "index "
        "is 0.87 (0.87), and the composite index is 0.70 (0.65) for all sites and parsimony-informative "
        "sites (in "
        "parentheses). The MP tree was obtained using the Max-mini branch-and-bound algorithm (pg. 122 in "
        "ref. "
        "[1]). This search guarantees to find all optimal topologies and resulted in 3 parsimony tree(s). "
        "The tree "
        "is drawn to scale."}},
      {"parsimony: clade shares on the consensus and on one of several trees",
       [] {
         auto a = Info(dtdoMPTree, {}, {ttMP, ttBranchBound});
         TCaptionTreeBox box;
         box.NoOfTrees = 3;
         TCaptionTreeWindow w;
         w.StatPosCaption = "next to the branches";
         w.ActiveTabName = "Consensus tree";
         const std::string consensus = TMpTreeCaption(*a, w, box).GenerateCaption();
         w.ActiveTabName = "Original Tree";
         box.TreeIndex = 2;
         return consensus + "|" + TMpTreeCaption(*a, w, box).GenerateCaption();
       },
       {"(in parentheses). The percentage of parsimonious trees in which the associated taxa clustered "
        "together are shown next to the branches.",
        "|", "Tree #2 out of 3",
        "(in parentheses). The percentage of parsimonious trees in which the associated taxa clustered "
        "together are shown next to the branches."}},
      {"parsimony: bootstrap supports on the most parsimonious tree",
       [] {
         auto a = Info(dtdoMPTree, {}, {ttMP, ttBootstrap});
         a->MyBootReps = 500;
         TCaptionTreeWindow w;
         w.StatPosCaption = "next to the branches";
         w.ActiveTabName = "Original Tree";
         w.ParsimonyTreeLength = 1028;
         return TMpTreeCaption(*a, w, TCaptionTreeBox{}).GenerateCaption();
       },
       {"The most parsimonious tree with length = 1,028 is shown.",
        "The percentage of replicate trees in which the associated taxa clustered together in the bootstrap "
        "test (500 replicates) are shown next to the branches [1]."}},
      {"parsimony: CNI after Min-Mini, parsimony legend",
       [] {
         auto a = Info(dtdoMPTree, {}, {ttMP, ttDtSearch, ttMPMinMini});
         a->MyTreePack->SearchFactor = 3;
         a->MyTreePack->SearchLevel = 1;
         TCaptionTreeWindow w;
         return TMpTreeCaption(*a, w, TCaptionTreeBox{}).GenerateCaption();
       },
       {" with search level 1 in which the initial trees were obtained with the Min-mini heuristic algorithm "
        "(search factor =  3.00)."}},
      {"parsimony: CNI after Min-Mini, ancestral legend",
       [] {
         auto a = Info(dtdoMPInferAncSeq, {}, {ttMP, ttDtSearch, ttMPMinMini, ttAncState});
         a->MyTreePack->SearchFactor = 3;
         return TAncestralSeqsCaption(*a, TCaptionTreeBox{}, "Show All", false).GenerateCaption();
       },
       {"Ancestral states were inferred using the Maximum Parsimony method [1]. The initial trees were "
        "obtained "
        "with the Min-mini heuristic algorithm (search factor = 3)."}},
      {"parsimony: parsimony states shown most probable",
       [] {
         auto a = Info(dtdoMPInferAncSeq, {}, {ttMP, ttAncState});
         TCaptionTreeBox box;
         box.ShowCharState = true;
         box.SiteIndexForCaption = "17";
         return TAncestralSeqsCaption(*a, box, "Show Most Probable", false).GenerateCaption();
       },
       {" The tree shows a set of possible nucleotides (states) at each ancestral node at site 17."},
       {"For each node", "Ambiguous"}},
      {"parsimony: radiation suppresses the display mode",
       [] {
         auto a = Info(dtdoMPInferAncSeq, {}, {ttMP, ttAncState});
         TCaptionTreeBox box;
         box.ShowCharState = true;
         box.TreeStyle = tsRadiation;
         return TAncestralSeqsCaption(*a, box, "Hide Ambiguous", false).GenerateCaption();
       },
       {" at site ."},
       {"Ambiguous states are not shown."}},
      {"ML parameters: R of 0.5 is assumed",
       [] {
         auto a = Info(dtdoMLTsTvBias, {gdOneNuc, gdHKY}, {ttML});
         return TMLTsTvCaption(*a, *Model(1, 0, 1, 0.5)).GenerateCaption();
       },
       {"The assumed Transition/Transversion bias (<i>R</i>) is 0.50. Substitution rates were estimated "
        "under the "
        "Hasegawa-Kishino-Yano model [1].",
        " The maximum Log likelihood for this computation was -4,321.500."}},
      {"ML parameters: R of 0.5000001 is estimated",
       [] {
         auto a = Info(dtdoMLTsTvBias, {gdOneNuc, gdHKY}, {ttML});
         return TMLTsTvCaption(*a, *Model(1, 0, 1, 0.5000001)).GenerateCaption();
       },
       {"The estimated Transition/Transversion bias (<i>R</i>) is 0.50."}},
      {"ML parameters: 0.255 invariant in the gamma caption",
       [] {
         auto a = Info(dtdoMLGammRates, {gdOneNuc, gdHKY, gdGamma, gdInvar}, {ttML});
         return TGammaParameterCaption(*a, *Model(0.8, 0.255, 4)).GenerateCaption();
       },
       {"The estimated value of the shape parameter for the Gamma Distribution is 0.80. The proportion of "
        "sites "
        "estimated to be invariant is 25.50%.",
        " A discrete Gamma distribution was used to model evolutionary rate differences among sites (4 "
        "categories, [+<i>G</i>])  and mean evolutionary rates in these categories were 0.50, 1.00, 1.50, "
        "and "
        "2.00 substitutions per site.",
        " The nucleotide frequencies are 1.00% (A), 2.00% (T/U), 3.00% (C), and 4.00% (G).",
        " For estimating ML values, a tree topology was automatically computed [2]."}},
      {"ML parameters: 0.255 invariant in the pattern caption",
       [] {
         auto a = Info(dtdoMLComputePattern, {gdOneNuc, gdHKY, gdGamma, gdInvar}, {ttML});
         return TMLSubstitutionPatternCaption(*a, *Model(0.8, 0.255, 4)).GenerateCaption();
       },
       {"(4 categories, [+G], parameter = 0.8000).",
        " The rate variation model allowed for some sites to be evolutionarily invariable ([+I], 26% sites).",
        "shown in <b>bold</b>", "The maximum Log likelihood for this computation was -4321.500"}},
      {"ML parameters: amino-acid pattern",
       [] {
         auto a = Info(dtdoMLComputePattern, {gdAmino, gdPoisson}, {ttML});
         return TMLSubstitutionPatternCaption(*a, *Model(1, 0, 1)).GenerateCaption();
       },
       {" The amino acid frequencies are 1.00% (A),", "and 20.00% (V)."},
       {"<b>bold</b>", "[+G]", "[+I]"}},
      {"ML parameters: little bootstraps close the gamma caption",
       [] {
         auto a = Info(dtdoLbsGamma, {gdOneNuc, gdHKY, gdGamma}, {ttML});
         a->IsSubsampling = true;
         a->NumSubSamples = 4;
         auto previous = SetLittleBootstrapsCaptionSource([](const TAnalysisInfo& i) {
           return Format(" The Little Bootstraps used %d subsamples.", i.NumSubSamples);
         });
         const std::string text = TGammaParameterCaption(*a, *Model(0.8, 0, 4)).GenerateCaption();
         SetLittleBootstrapsCaptionSource(previous);
         return text;
       },
       {"computed [2]. The Little Bootstraps used 4 subsamples."},
       {"maximum Log likelihood"}},
  };
  for (const TLegendCase& c : cases) {
    const std::string text = Numbered(c.Build()).Body;
    if (std::string(c.Name) == "subset: no gap treatment, one thread") {
      EXPECT_EQ(text, c.Fragments[0]);
    }
    ExpectInOrder(text, c.Fragments, c.Name);
    for (const std::string& a : c.Absent) EXPECT_EQ(text.find(a), std::string::npos) << c.Name << ": " << a;
  }
}

TEST(TreeCaptions, AnOperationTheRizIvozLegendDoesNotDescribeIsRefused) {
  auto a = Info(dtdoPairwiseDist, {gdOneNuc, gdTamuraNei}, {});
  try {
    TRizIvozCaption(*a, TCaptionTreeBox{}, nullptr, {}).GenerateCaption();
    FAIL() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Application error, missing handler for Rizivoz caption");
  }
}

TEST(TreeCaptions, TemplateRules) {
  struct TCase {
    const char* Name;
    int BoxKind;
    bool IQTree;
    std::function<void(TAnalysisInfo&)> Set;
    const char* Template;
  };
  auto pack = [](std::initializer_list<TTreeType> list) {
    return [codes = std::vector<TTreeType>(list)](TAnalysisInfo& a) {
      a.MyTreePack = std::make_unique<TTreePack>();
      for (TTreeType t : codes) a.MyTreePack->AddType(t);
    };
  };
  const TCase cases[] = {
      {"1 little-bootstrap box", 4, true, pack({ttML}), "lbs_vaduzaze.htm"},
      {"2 vaduzaze box", 2, true, pack({ttML}), "Rizivoz.htm"},
      {"3 subsampling", 0, true, [](TAnalysisInfo& a) { a.IsSubsampling = true; }, "ML_tree.htm"},
      {"4 IQ-TREE", 0, true, pack({ttMP}), "IQTree.htm"},
      {"5 local clock", 0, false, [](TAnalysisInfo& a) { a.ClockType = ctLocal; }, "Rizivoz.htm"},
      {"6 ZEZI", 0, false, [](TAnalysisInfo& a) { a.InitialUsrOperation = dtdoZEZI; }, "ZEZI.htm"},
      {"7 ancestral states", 0, false, pack({ttMP, ttAncState, ttClock}), "Infer_ancestral_sequences.htm"},
      {"8 user tree and clock", 0, false, pack({ttNJ, ttUserTree, ttClock}), "ML_tree.htm"},
      {"9 clock test", 0, false, pack({ttML, ttClockTest}), "Molecular_clock.htm"},
      {"10 ML", 0, false, pack({ttML}), "ML_tree.htm"},
      {"10 MP", 0, false, pack({ttMP}), "MP_tree.htm"},
      {"10 gene duplications", 0, false,
       [](TAnalysisInfo& a) { a.InitialUsrOperation = dtdoGeneDupInference; }, "Gene_duplication.htm"},
      {"10 anything else", 1, false, pack({ttNJ, ttBootstrap}), "Default_tree.htm"},
  };
  for (const TCase& c : cases) {
    TAnalysisInfo info;
    info.InitialUsrOperation = dtdoNJTree;
    c.Set(info);
    EXPECT_EQ(TreeTemplateName(TreeTemplateFactsOf(&info, c.BoxKind, c.IQTree)), c.Template) << c.Name;
    TLegendGenerator g;
    std::string error = "unchanged";
    EXPECT_TRUE(LoadTreeTemplate(&info, c.BoxKind, error, g, c.IQTree)) << c.Name;
    EXPECT_EQ(error, "unchanged") << c.Name;
    EXPECT_NE(g.TemplateFileName().find(c.Template), std::string::npos) << c.Name;
  }
}

TEST(TreeCaptions, AMissingTemplateFailsToLoad) {
  // A folder in the template's place: the file can be neither read nor extracted.
  const fs::path path = GetPrivateFilePath("Private/Templates/Default_tree.htm");
  fs::remove(path);
  fs::create_directories(path);
  TAnalysisInfo info;
  info.InitialUsrOperation = dtdoNJTree;
  TLegendGenerator g;
  std::string error;
  test::RecordingUI().Clear();
  EXPECT_FALSE(LoadTreeTemplate(&info, 0, error, g, false));
  EXPECT_EQ(error, "failed to load Default_tree.htm");
  fs::remove(path);
}

// The flags the helper sets, read back through a template that shows them.
std::string FlagsShown(TCaptionHelper& helper, const std::string& templateText) {
  test::WriteFileBytes(GetPrivateFilePath("Private/Templates/flags_probe.htm"), templateText);
  TLegendGenerator g;
  EXPECT_TRUE(g.GenerateLegendFromTemplate("flags_probe.htm"));
  helper.SetCaptionFlags(g);
  const std::string all = g.GenerateLegendAndReferences();
  return Trim(all.substr(0, all.find("<P class=\"reference\"")));
}

TEST(TreeCaptions, CaptionFlags) {
  test::TFakeMainFormFacts facts(test::fdNucleotide);
  const std::string probe =
      "MajorVersion={TLegendGenerator.MajorVersion}|Gamma={TLegendGenerator.GammaPara}|Invar="
      "{TLegendGenerator.PropOfInvariant}|Cats={TLegendGenerator.NoOfGCats}|LogL={TLegendGenerator."
      "LogLikelihoodCE}"
      "|Model={TLegendGenerator.FullModelName}|Op={TLegendGenerator.Operation}|User={TLegendGenerator."
      "AnalyzeUserTree}"
      "|Default={TLegendGenerator.DefaultTreeCaption}|ML={TLegendGenerator.MLTreeCaption}|MP="
      "{TLegendGenerator.MpTreeCaption}|Seqs={TAnalysisInfo.NoOfSeqs}|Method={TTreePack.NameAcronym}";
  TCaptionTreeWindow window;
  window.ActiveTabName = "Original Tree";
  TCaptionTreeBox box;
  {
    auto nj = Info(dtdoNJTree, {gdOneNuc, gdNoOfDiff}, {ttNJ});
    TCaptionHelper h;
    h.AnalysisInfo = nj.get();
    h.TreeBox = &box;
    h.TreeViewForm = &window;
    const std::string shown = FlagsShown(h, probe);
    ExpectInOrder(shown,
                  {"MajorVersion=Kest 12|Gamma=N/A|Invar=|Cats=|LogL=|Model=number of differences|Op=|User=|"
                   "Default=The evolutionary history was inferred using the Neighbor-Joining method [1].",
                   "|ML=|MP=|Seqs=1,234|Method=NJ"},
                  "NJ");
  }
  for (const bool gamma : {true, false}) {
    TAnalysisInfo& ml = FittedML();
    ml.InitialUsrOperation = dtdoMLComputeUserTreeBLens;
    ml.MyDistPack = std::make_unique<TDistPack>(gamma ? test::MakePack({gdOneNuc, gdHKY, gdGamma})
                                                      : test::MakePack({gdOneNuc, gdHKY}));
    TCaptionHelper h;
    h.AnalysisInfo = &ml;
    h.Analyzer = ml.MyMLAnalyzer.get();
    h.TreeBox = &box;
    h.TreeViewForm = &window;
    TModelInfo model;
    AnalyzerModelInfo(*ml.MyMLAnalyzer, model);
    const std::string shown = FlagsShown(h, probe);
    ExpectInOrder(shown,
                  {gamma ? "|Gamma=" + Format("%.4f", model.Gamma) +
                               "|Invar=N/A|Cats=" + std::to_string(model.NoOfRates) + ""
                         : std::string("|Gamma=N/A|Invar=N/A|Cats="),
                   "|LogL=-12,345.67|Model=" + model.FullName +
                       "|Op=|User=True|Default=|ML=The user-specified tree topology",
                   "|MP=|Seqs=12|Method=ML"},
                  gamma ? "ML with gamma" : "ML without gamma");
    ml.MyDistPack = std::make_unique<TDistPack>(test::MakePack({gdOneNuc, gdHKY}));
  }
  {
    auto mp = Info(dtdoMPTree, {}, {ttMP, ttTBR});
    TCaptionHelper h;
    h.AnalysisInfo = mp.get();
    h.TreeBox = &box;
    h.TreeViewForm = &window;
    ExpectInOrder(FlagsShown(h, probe),
                  {"|Gamma=N/A|",
                   "|Default=|ML=|MP=The evolutionary history was inferred using the Maximum "
                   "Parsimony method.",
                   "|Method=MP"},
                  "MP");
  }
  // The RizIvoz legend goes to the first of these flags that the template uses.
  auto riz = Info(dtdoRizIvozBLens, {}, {});
  TCaptionTreeBox vaduzaze;
  vaduzaze.BoxKind = 2;
  for (const char* flag : {"DefaultTreeCaption", "MLTreeCaption", "RizivozCaption"}) {
    TCaptionHelper h;
    h.AnalysisInfo = riz.get();
    h.TreeBox = &vaduzaze;
    h.TreeViewForm = &window;
    const std::string shown = FlagsShown(h, std::string("[{TLegendGenerator.") + flag + "}]");
    EXPECT_EQ(shown.rfind("[The vaduzaze was inferred by the RizIvoz method [1][2].", 0), 0u)
        << flag << shown;
  }
}

// Dating by RizIvoz without a clock fit puts the time tree in the analyzer's place; the legend and its log
// likelihood flag still report the fit of the likelihood tree, as the status line does.
TEST(TreeCaptions, ADatedTreeReportsTheFitsLogLikelihood) {
  test::TFakeMainFormFacts facts(test::fdNucleotide);
  auto info = test::MLUserTreeInfo(60, 1);
  info->InitialUsrOperation = dtdoRizIvozML;
  info->MyDistPack = std::make_unique<TDistPack>(test::MakePack({gdOneNuc, gdHKY}));
  TMLTreeAnalyzer& analyzer = *info->MyMLAnalyzer;
  const double fit = static_cast<double>(analyzer.GetLogLikelihood());
  TTreeData time(analyzer.NoOfSeqs(), true, true, true);
  analyzer.GetTreeData(time);
  analyzer.ComputeRizIvozs(time, info->MyOtuNames, 20);
  // The time tree's own fit is worse: the figures would differ if the legend took it.
  ASSERT_LT(static_cast<double>(analyzer.GetLogLikelihood()), fit - 0.01);
  TCaptionTreeBox vaduzaze;
  vaduzaze.BoxKind = 2;
  TCaptionTreeWindow window;
  TCaptionHelper h;
  h.AnalysisInfo = info.get();
  h.Analyzer = &analyzer;
  h.TreeBox = &vaduzaze;
  h.TreeViewForm = &window;
  const std::string shown =
      FlagsShown(h, "{TLegendGenerator.RizivozCaption}|LogL={TLegendGenerator.LogLikelihoodCE}");
  ExpectInOrder(shown,
                {Format("The estimated log likelihood of the tree is %.2n.", fit), Format("|LogL=%.2n", fit)},
                "dated tree");
}

// The captions of real results: the numbers of the result and the references in order of citation.
TEST(TreeCaptions, RealResultsOfTheEngines) {
  test::TFakeMainFormFacts facts(test::fdNucleotide);
  const auto caption = [](TAnalysisInfo& a, const TCaptionTreeBox& box, const TCaptionTreeWindow& w,
                          const TMLTreeAnalyzer* analyzer = nullptr) {
    TLegendGenerator g;
    std::string error;
    EXPECT_TRUE(LoadTreeTemplate(&a, box.BoxKind, error, g, false)) << error;
    TCaptionHelper h;
    h.AnalysisInfo = &a;
    h.Analyzer = analyzer;
    h.TreeBox = &box;
    h.TreeViewForm = &w;
    h.SetCaptionFlags(g);
    const std::string html = g.GenerateLegendAndReferences();
    return std::make_pair(html, g.References().ToVector());
  };
  {
    auto nj = test::DistTreeInfo(false, 100);
    nj->MyTreePack->BootReps = 100;
    TCaptionTreeBox box;
    box.SBLs = {0, nj->MyOriTreeList->GetItems(0)->SBL()};
    TCaptionTreeWindow w;
    w.ActiveTabName = "Original Tree";
    w.StatPosCaption = "next to the branches";
    const auto [html, refs] = caption(*nj, box, w);
    ExpectInOrder(html,
                  {"Evolutionary relationships of the taxa",
                   Format("sum of branch length = %.3f is shown.", box.SBLs[1]),
                   "bootstrap test (100 replicates) are shown next to the branches [2].",
                   "computed using the Kimura 2-parameter", "[3] and are in the units of the",
                   "encompassed 12 nucleotide sequences", "Kest 12 [4]."},
                  "NJ bootstrap");
    ASSERT_EQ(refs.size(), 4u);
    ExpectInOrder(refs[0] + refs[1] + refs[2] + refs[3], {"Saitou", "Felsenstein", "Kimura", "Kest"},
                  "NJ refs");
  }
  {
    // A codon method's distances cite its model and the correction it applies: two references.
    auto nj = test::DistTreeInfo(false);
    nj->MyDistPack = std::make_unique<TDistPack>();
    for (TDistType t : {gdSynNonSyn, gdThreeNuc, gdNeiGojobori, gdJukesCantor, gdSynOnly, gdPairwise})
      nj->MyDistPack->AddType(t);
    TCaptionTreeBox box;
    box.SBLs = {0, nj->MyOriTreeList->GetItems(0)->SBL()};
    TCaptionTreeWindow w;
    w.ActiveTabName = "Original Tree";
    const auto [html, refs] = caption(*nj, box, w);
    ExpectInOrder(html,
                  {"Evolutionary relationships of the taxa", "computed using the Nei-Gojobori",
                   "[2, 3] and are in the units of the", "Kest 12 [4]."},
                  "NJ codons");
    ASSERT_EQ(refs.size(), 4u);
    ExpectInOrder(refs[1] + refs[2], {"Nei", "Gojobori", "Jukes"}, "NJ codon refs");
  }
  {
    auto mp = test::ParsimonyInfo("s20");
    TComputeParsimInfo p;
    p.SetIsNucData(true);
    p.NoOfSites = mp->NoOfSites;
    p.SetSeqs(mp->MyMappedData);
    p.SetTreeData(*mp->MyOriTreeList->GetItems(0));
    const int32_t length = p.ComputeTreeLength();
    const TParsimTreeIndices indices = p.ComputeTreeIndices();
    TCaptionTreeBox box;
    box.NoOfTrees = 1;
    box.TreeCI = Format("%.3f", indices.CI);
    box.TreeRI = Format("%.3f", indices.RI);
    TCaptionTreeWindow w;
    w.ActiveTabName = "Original Tree";
    w.ParsimonyTreeLength = length;
    mp->MyTreePack->AddType(ttTBR);
    mp->MyTreePack->SearchLevel = 3;
    mp->MyTreePack->RandomAddReps = 5;
    const auto [html, refs] = caption(*mp, box, w);
    EXPECT_EQ(length, 1028);
    ExpectInOrder(
        html,
        {"by the Maximum Parsimony method", "most parsimonious tree with length = 1,028 is shown.",
         "The consistency index is 0.802", "the retention index is 0.873",
         "(TBR) algorithm (pg. 126 in ref. [1]) with search level 3", "(5 replicates).", "Kest 12 [2]."},
        "MP");
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_NE(refs[1].find("Kest 12"), std::string::npos) << refs[1];
  }
  {
    auto ml = test::MLUserTreeInfo(120, 4);
    ml->MyDistPack = std::make_unique<TDistPack>(test::MakePack({gdOneNuc, gdHKY, gdGamma}));
    TModelInfo model;
    AnalyzerModelInfo(*ml->MyMLAnalyzer, model);
    TCaptionTreeBox box;
    TCaptionTreeWindow w;
    // The explorer keeps the analyzer apart from the analysis it shows.
    auto analyzer = std::move(ml->MyMLAnalyzer);
    const auto [html, refs] = caption(*ml, box, w, analyzer.get());
    ExpectInOrder(
        html,
        {"by the Maximum Likelihood method", "Likelihood method and Hasegawa-Kishino-Yano (1985) model [1]",
         Format("the log likelihood of the tree is %.2n.", static_cast<double>(analyzer->GetLogLikelihood())),
         Format("across 4 categories (<i>+G</i>, parameter = %.4f).", model.Gamma), "Kest 12 [2]."},
        "ML");
    EXPECT_LT(analyzer->GetLogLikelihood(), -100);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_NE(refs[1].find("Kest 12"), std::string::npos) << refs[1];
  }
}

// The pages of the likelihood parameter results carry the caption of their kind, with the fitted values.
TEST(TreeCaptions, ParameterPagesCarryTheirCaptions) {
  test::TFakeMainFormFacts facts(test::fdNucleotide);
  struct TCase {
    TDistTreeDlgOption Op;
    TTreeType Kind;
    const char* Lead;
  };
  const TCase cases[] = {{dtdoMLGammRates, ttGamma,
                          "The estimated value of the shape parameter for the Gamma Distribution is %.2f."},
                         {dtdoMLTsTvBias, ttTsTvBias, "Transition/Transversion bias (<i>R</i>) is %.2f."},
                         {dtdoMLComputePattern, ttPattern, "parameter = %.4f)."}};
  for (const TCase& c : cases) {
    std::string shown;
    const auto previous =
        RegisterBrowserWindowFactory([&](const std::string& html, const std::string&, int, int) {
          shown = html;
          return true;
        });
    auto info = test::MLUserTreeInfo(60, 4);
    info->InitialUsrOperation = c.Op;
    info->MyDistPack = std::make_unique<TDistPack>(test::MakePack({gdOneNuc, gdHKY, gdGamma}));
    info->MyTreePack = std::make_unique<TTreePack>();
    info->MyTreePack->AddType(ttML);
    info->MyTreePack->AddType(c.Kind);
    TModelInfo fitted;
    info->MyMLAnalyzer->GetModelInfo(fitted);
    ShowSubstitutionPattern(std::move(info));
    RegisterBrowserWindowFactory(previous);
    const double value = c.Kind == ttTsTvBias ? fitted.SVR : fitted.Gamma;
    EXPECT_NE(shown.find(Format(c.Lead, value)), std::string::npos) << c.Lead << "\n" << shown;
    EXPECT_NE(shown.find("The maximum Log likelihood for this computation was"), std::string::npos) << shown;
  }
}

// Names from the data stay text inside the legends' markup.
TEST(TreeCaptions, TextFromTheDataIsEscaped) {
  test::TFakeMainFormFacts facts(test::fdNucleotide);
  auto a = Info(dtdoMPInferAncSeq, {}, {ttMP, ttAncState});
  a->UserTreeFile = "/data/trees/<b>A&B.nwk";
  a->SiteLabelsCaption = "<i>#</i>";
  const std::string text = TAncestralSeqsCaption(*a, TCaptionTreeBox{}, "", false).GenerateCaption();
  EXPECT_NE(text.find("pre-computed tree file (&lt;b&gt;A&amp;B.nwk)."), std::string::npos) << text;
  EXPECT_NE(text.find("user-specified labels (&lt;i&gt;#&lt;/i&gt;)"), std::string::npos) << text;
  EXPECT_EQ(text.find("<b>"), std::string::npos) << text;
}

}  // namespace
}  // namespace kest
