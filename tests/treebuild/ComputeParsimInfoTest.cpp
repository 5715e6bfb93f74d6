#include "treebuild/ComputeParsimInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/KestErrors.h"
#include "tree/TreeData.h"
#include "treebuild/ParsimonyTestUtil.h"

namespace kest::test {
namespace {

TComputeParsimInfo InfoOf(const TTreeData& tree, const std::vector<std::string>& seqs) {
  TComputeParsimInfo info;
  info.SetTreeData(tree);
  info.SetSeqs(NucRows(seqs));
  info.SetIsNucData(true);
  info.NoOfSites = static_cast<int32_t>(seqs[0].size());
  return info;
}

// (((0,1),2),(3,4)) numbered 5 = (0,1), 6 = (5,2), 7 = (3,4), root 8.
std::unique_ptr<TTreeData> FiveTaxa() {
  auto t = std::make_unique<TTreeData>(5, false, false, false);
  t->SetNode(0, 0, 1);
  t->SetNode(1, 5, 2);
  t->SetNode(2, 3, 4);
  t->SetNode(3, 6, 7);
  return t;
}

std::string Letters(uint32_t set) {
  std::string s;
  if (set & 1) s += 'A';
  if (set & 4) s += 'C';
  if (set & 8) s += 'G';
  if (set & 2) s += 'T';
  return s;
}

// Tree length, CI and RI of dnapars' trees equal the steps dnapars reports and phangorn's CI and RI.
TEST(ComputeParsimInfo, LengthAndIndicesMatchPeers) {
  for (const std::string name : {"small", "s20", "s40", "s60"}) {
    const TAlignment a = ReadPhylip(name + ".phy");
    auto tree = ReadPeerTree(name + ".dnapars.tre", a);
    ASSERT_TRUE(tree);
    auto info = InfoOf(*tree, a.Seqs);
    const auto peer = ReadPeerValues(name + ".phangorn.txt");
    const auto dnapars = ReadPeerValues(name + ".dnapars.txt");
    EXPECT_EQ(info.ComputeTreeLength(), static_cast<int32_t>(std::stod(dnapars.at("steps")))) << name;
    const TParsimTreeIndices r = info.ComputeTreeIndices();
    EXPECT_NEAR(r.CI, std::stod(peer.at("CI")), 1e-9) << name;
    EXPECT_NEAR(r.RI, std::stod(peer.at("RI")), 1e-9) << name;
    EXPECT_NEAR(r.RC, r.CI * r.RI, 1e-12);
    // The informative sites alone have the lower consistency.
    EXPECT_LT(r.InfoCI, r.CI) << name;
    EXPECT_GT(r.InfoCI, 0) << name;
  }
}

// Final state sets equal phangorn's MPR sets on the same rooted tree, nodes matched by the taxa below.
TEST(ComputeParsimInfo, AncestralSetsMatchPhangornMPR) {
  const TAlignment a = ReadPhylip("small.phy");
  auto tree = ReadPeerTree("small.rooted.tre", a);
  ASSERT_TRUE(tree);
  const int32_t n = tree->NoOfOTUs();
  std::vector<std::vector<std::string>> below(static_cast<size_t>(2 * n - 1));
  for (int32_t t = 0; t < n; ++t) below[static_cast<size_t>(t)] = {a.Names[static_cast<size_t>(t)]};
  std::map<std::string, int32_t> nodeOf;
  bool grew = true;
  while (grew) {
    grew = false;
    for (int32_t k = 0; k < n - 1; ++k) {
      auto& list = below[static_cast<size_t>(n + k)];
      if (!list.empty()) continue;
      const TNodeInfo node = tree->GetNode(k);
      const auto& l1 = below[static_cast<size_t>(node.des1)];
      const auto& l2 = below[static_cast<size_t>(node.des2)];
      if (l1.empty() || l2.empty()) continue;
      list = l1;
      list.insert(list.end(), l2.begin(), l2.end());
      std::sort(list.begin(), list.end());
      std::string key;
      for (const auto& s : list) key += (key.empty() ? "" : ",") + s;
      nodeOf[key] = n + k;
      grew = true;
    }
  }
  auto info = InfoOf(*tree, a.Seqs);
  std::vector<std::vector<uint32_t>> sets(a.Seqs[0].size());
  for (size_t s = 0; s < sets.size(); ++s) info.ComputeSiteAncStates(static_cast<int32_t>(s), sets[s]);
  std::istringstream in(ReadText("small.anc.txt"));
  std::string line;
  int nodesCompared = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string key;
    row >> key;
    ASSERT_TRUE(nodeOf.count(key)) << key;
    const int32_t v = nodeOf[key];
    for (size_t s = 0; s < sets.size(); ++s) {
      std::string expected;
      row >> expected;
      ASSERT_EQ(Letters(sets[s][static_cast<size_t>(v)]), expected) << "node " << key << " site " << s + 1;
    }
    ++nodesCompared;
  }
  EXPECT_EQ(nodesCompared, n - 1);
}

TEST(ComputeParsimInfo, MissingConstantAndAmbiguousSites) {
  auto tree = FiveTaxa();
  // Site 0 all missing, site 1 constant, site 2 with R (A or G) in taxon 0, site 3 informative.
  auto info = InfoOf(*tree, {"-ARA", "-AGA", "-AGA", "-AAC", "-AAC"});
  EXPECT_EQ(info.SiteTreeLength(0), -1);
  EXPECT_EQ(info.SiteTreeLength(1), 0);
  // R keeps both states: one change is still needed between the Gs and As.
  EXPECT_EQ(info.SiteTreeLength(2), 1);
  EXPECT_EQ(info.ComputeTreeLength(), 2);
  std::vector<uint32_t> sets;
  info.ComputeSiteAncStates(0, sets);
  EXPECT_TRUE(std::all_of(sets.begin(), sets.end(), [](uint32_t x) { return x == 0; }));
  info.ComputeSiteAncStates(1, sets);
  EXPECT_TRUE(std::all_of(sets.begin(), sets.end(), [](uint32_t x) { return x == 1; }));
  info.ComputeSiteAncStates(2, sets);
  EXPECT_EQ(sets[0], 9u);  // the leaf keeps its two states
  // In the indices the R counts as missing: site 2 is then G G A A for taxa 1..4, one change, m = 1.
  const TParsimTreeIndices r = info.ComputeTreeIndices();
  EXPECT_DOUBLE_EQ(r.CI, 1.0);
  EXPECT_DOUBLE_EQ(r.InfoCI, 1.0);
}

TEST(ComputeParsimInfo, IndicesWithoutStepsAreNotApplicable) {
  auto tree = FiveTaxa();
  // Only constant sites and one singleton (no informative site).
  auto info = InfoOf(*tree, {"AAC", "AAC", "AAC", "AAC", "AAG"});
  const TParsimTreeIndices r = info.ComputeTreeIndices();
  EXPECT_DOUBLE_EQ(r.CI, 1.0);
  EXPECT_TRUE(std::isnan(r.InfoCI));
  EXPECT_TRUE(std::isnan(r.InfoRC));
  EXPECT_EQ(ParsimIndexText(r.InfoCI), "n/a");
  EXPECT_EQ(ParsimIndexText(r.CI), "1.000");
  auto constant = InfoOf(*tree, {"AA", "AA", "AA", "AA", "AA"});
  EXPECT_EQ(ParsimIndexText(constant.ComputeTreeIndices().CI), "n/a");
}

TEST(ComputeParsimInfo, InformativeSiteNeedsTwoSharedStates) {
  auto tree = FiveTaxa();
  // Site 0: A G A G C is informative (3 changes on this tree, at least 2); site 1: A A A G C is not
  // (2 changes, at least 2).
  auto info = InfoOf(*tree, {"AA", "GA", "AA", "GG", "CC"});
  const TParsimTreeIndices r = info.ComputeTreeIndices();
  EXPECT_DOUBLE_EQ(r.CI, 4.0 / 5);
  EXPECT_DOUBLE_EQ(r.InfoCI, 2.0 / 3);
}

// Records what the averaging asks and answers from a script.
class TScriptedControl : public TAvgBranchLengthsControl {
 public:
  std::map<std::string, std::string> Rows;
  std::vector<std::string> Messages;
  std::vector<std::string> Questions;
  int32_t PromptAnswer = 1;
  int64_t PromptPaths = 0;
  bool PromptAskAgain = true;
  int32_t Prompts = 0;
  bool Stop = false;
  bool ConfirmAnswer = true;
  void SetStatus(const std::string& name, const std::string& value) override { Rows[name] = value; }
  bool StopRequested() override { return Stop; }
  void ClearStopRequest() override { Stop = false; }
  bool Confirm(const std::string& q) override {
    Questions.push_back(q);
    return ConfirmAnswer;
  }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  int32_t AskPathLimit(int64_t& numPaths, bool& askAgain) override {
    ++Prompts;
    numPaths = PromptPaths;
    askAgain = PromptAskAgain;
    return PromptAnswer;
  }
};

TEST(ComputeParsimInfo, TwoEquallyParsimoniousReconstructionsGiveHalfAChangeEach) {
  auto tree = FiveTaxa();
  // Taxon 2 missing: the one change falls either above (0,1) or on the root branch.
  auto info = InfoOf(*tree, {"A", "A", "?", "C", "C"});
  TScriptedControl control;
  std::vector<double> dest;
  info.ComputeAverageBranchLengths(dest, control);
  ASSERT_EQ(dest.size(), 8u);
  for (int32_t v = 0; v < 8; ++v)
    EXPECT_DOUBLE_EQ(dest[static_cast<size_t>(v)], v == 5 || v == 6 ? 0.5 : 0.0) << v;
  EXPECT_TRUE(info.AvgBranchLengthsDone);
  EXPECT_EQ(control.Rows["Status"], "Computing average branch lengths");
  EXPECT_EQ(control.Rows["Current Site "], "1");
  EXPECT_TRUE(control.Messages.empty());
}

TEST(ComputeParsimInfo, SingleReconstructionAddsItsChangesInFull) {
  auto tree = FiveTaxa();
  // Site 0: one change on the root branch (node 6); site 1: a change on leaf 4; site 2 constant.
  auto info = InfoOf(*tree, {"AAT", "AAT", "AAT", "CAT", "CGT"});
  TScriptedControl control;
  std::vector<double> dest;
  info.ComputeAverageBranchLengths(dest, control);
  for (int32_t v = 0; v < 8; ++v)
    EXPECT_DOUBLE_EQ(dest[static_cast<size_t>(v)], v == 6 || v == 4 ? 1.0 : 0.0) << v;
}

TEST(ComputeParsimInfo, PathLimitPromptAndStops) {
  auto tree = FiveTaxa();
  const std::vector<std::string> seqs = {"AA", "AA", "??", "CC", "CC"};
  {
    // "Go To Next Site" after the first path: each site keeps its first reconstruction only.
    auto info = InfoOf(*tree, seqs);
    info.InitialMaxPathsPerSite = 1;
    TScriptedControl control;
    control.PromptAnswer = 3;
    control.PromptPaths = 1;
    std::vector<double> dest;
    info.ComputeAverageBranchLengths(dest, control);
    EXPECT_EQ(control.Prompts, 2);
    EXPECT_DOUBLE_EQ(dest[6] + dest[5], 2.0);
    EXPECT_TRUE(dest[6] == 2.0 || dest[5] == 2.0);
    EXPECT_EQ(control.Rows["Max Paths to Explore(per site)"], "1.00E+000");
  }
  {
    // Clearing "Ask again" and continuing removes the limit for the rest of the computation.
    auto info = InfoOf(*tree, seqs);
    info.InitialMaxPathsPerSite = 1;
    TScriptedControl control;
    control.PromptAnswer = 1;
    control.PromptPaths = 1;
    control.PromptAskAgain = false;
    std::vector<double> dest;
    info.ComputeAverageBranchLengths(dest, control);
    EXPECT_EQ(control.Prompts, 1);
    EXPECT_FALSE(info.AskAgain);
    EXPECT_DOUBLE_EQ(dest[5], 1.0);
    EXPECT_DOUBLE_EQ(dest[6], 1.0);
  }
  {
    // A stop before the first site, confirmed, keeps nothing and says so.
    auto info = InfoOf(*tree, seqs);
    TScriptedControl control;
    control.Stop = true;
    std::vector<double> dest;
    info.ComputeAverageBranchLengths(dest, control);
    ASSERT_EQ(control.Questions.size(), 1u);
    EXPECT_EQ(control.Questions[0], "Do you want to cancel calculation of average branch lengths?");
    ASSERT_EQ(control.Messages.size(), 1u);
    EXPECT_EQ(control.Messages[0], "Only estimates from the first 0 sites will be used");
    EXPECT_DOUBLE_EQ(dest[5] + dest[6], 0.0);
  }
  {
    // Declining the stop goes on with every site.
    auto info = InfoOf(*tree, seqs);
    TScriptedControl control;
    control.Stop = true;
    control.ConfirmAnswer = false;
    std::vector<double> dest;
    info.ComputeAverageBranchLengths(dest, control);
    EXPECT_TRUE(control.Messages.empty());
    EXPECT_DOUBLE_EQ(dest[5] + dest[6], 2.0);
  }
}

}  // namespace
}  // namespace kest::test
