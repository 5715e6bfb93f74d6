/*
 * Checks the texts shown for ancestral states and the search for the neighbouring site where a
 * branch changes state, for parsimony sets and for likelihoods. TParsFixture loads a small
 * alignment, its tree and a peer's stored sets, against which both the texts and the parsimony
 * navigator are compared. TFakeSource feeds hand-written probabilities to the likelihood
 * functions, and the last test runs a real likelihood tree against stored peer states. Nodes are
 * matched to the stored results by the taxa around them, so the two sides need not number nodes
 * alike. The functions giving window texts count sites from zero, while the navigators and the
 * likelihood source count from one.
 */
#include "treeexplorer/AncestralStateDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "core/SequenceCharCodes.h"
#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/HKYModel.h"
#include "ml/tree/MLTree.h"
#include "results/AncStatesExport.h"
#include "results/MLAncStateSource.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treebuild/ParsimonyTestUtil.h"

namespace kest::test {
namespace {

// Stored sets are compared as plain strings, so the shown letters are put in alphabetical order
// first; their display order is not tested.
std::string Sorted(std::string s) {
  std::sort(s.begin(), s.end());
  return s;
}

// The small parsimony fixture on its rooted tree, each internal node keyed by the taxa below it as the
// stored phangorn MPR sets are, with every node's parent.
struct TParsFixture {
  // Members are initialised in the order declared, so the alignment must stay above the tree,
  // whose initialiser reads it.
  TAlignment A = ReadPhylip("small.phy");
  std::unique_ptr<TTreeData> Tree = ReadPeerTree("small.rooted.tre", A);
  TComputeParsimInfo Info;
  std::map<std::string, int32_t> NodeOf;
  std::vector<int32_t> Parent;
  std::map<int32_t, std::vector<std::string>> PeerSets;  // node -> set text per site
  TParsFixture() {
    const int32_t n = Tree->NoOfOTUs();
    // Nodes count from zero here: taxa take 0 to n - 1 and internal nodes n to 2n - 2. The root is
    // nobody's child and keeps -1.
    Parent.assign(static_cast<size_t>(2 * n - 1), -1);
    std::vector<std::vector<std::string>> below(static_cast<size_t>(2 * n - 1));
    for (int32_t t = 0; t < n; ++t) below[static_cast<size_t>(t)] = {A.Names[static_cast<size_t>(t)]};
    // A child may have a higher number than its parent, so passes repeat until one fills nothing.
    // Each pass fills the nodes whose two children are already known.
    for (bool grew = true; grew;) {
      grew = false;
      for (int32_t k = 0; k < n - 1; ++k) {
        auto& list = below[static_cast<size_t>(n + k)];
        const TNodeInfo node = Tree->GetNode(k);
        // This comes before the skip below, so parents are complete after the first pass even
        // where the taxa are not yet known.
        Parent[static_cast<size_t>(node.des1)] = Parent[static_cast<size_t>(node.des2)] = n + k;
        const auto& l1 = below[static_cast<size_t>(node.des1)];
        const auto& l2 = below[static_cast<size_t>(node.des2)];
        if (!list.empty() || l1.empty() || l2.empty()) continue;
        list = l1;
        list.insert(list.end(), l2.begin(), l2.end());
        std::sort(list.begin(), list.end());
        // The sorted names are joined with commas, so a node over b and a has the key "a,b"
        // whichever child comes first. It must match the first column of the stored file exactly.
        std::string key;
        for (const auto& s : list) key += (key.empty() ? "" : ",") + s;
        NodeOf[key] = n + k;
        grew = true;
      }
    }
    Info.SetTreeData(*Tree);
    Info.SetSeqs(NucRows(A.Seqs));
    Info.SetIsNucData(true);
    Info.NoOfSites = static_cast<int32_t>(A.Seqs[0].size());
    std::istringstream in(ReadText("small.anc.txt"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream row(line);
      std::string key, set;
      row >> key;
      // at() throws if the stored taxa form no clade of this tree, where operator[] would quietly
      // file the sets under node 0. Sets are appended in file order, so the index is the site
      // counted from zero.
      auto& sets = PeerSets[NodeOf.at(key)];
      while (row >> set) sets.push_back(set);
    }
  }
};

// All states, extended codes and unambiguous states at every node and site read the peer's MPR sets.
TEST(AncestralStateDisplay, ParsimonyTextsAreThePeersSets) {
  TParsFixture f;
  // Without this count a short or empty file would let the loops below pass with little or nothing
  // compared.
  ASSERT_EQ(f.PeerSets.size(), 11u);
  for (int32_t site = 0; site < f.Info.NoOfSites; ++site) {
    const auto all = MPStateTexts(f.Info, *f.Tree, site, asmShowAll);
    const auto ext = MPStateTexts(f.Info, *f.Tree, site, asmExtended);
    const auto hide = MPStateTexts(f.Info, *f.Tree, site, asmHideAmbiguous);
    for (const auto& [node, sets] : f.PeerSets) {
      const std::string& peer = sets[static_cast<size_t>(site)];
      const size_t v = static_cast<size_t>(node);
      ASSERT_EQ(Sorted(all[v]), peer) << "node " << node << " site " << site + 1;
      uint32_t bits = 0;
      // The bits of all members are joined before encoding, so "AG" becomes the single code R.
      for (char c : peer) bits |= IupacCharToNucBits(c);
      ASSERT_EQ(ext[v], std::string(1, NucBitsToIupacChar(bits))) << peer;
      ASSERT_EQ(hide[v], peer.size() == 1 ? peer : "") << "node " << node << " site " << site + 1;
    }
  }
}

// Every change along every inner branch, as the peer's sets show them, is found from the site before and
// the site after it, with and without IUPAC codes; an ambiguous set differs from its members.
TEST(AncestralStateDisplay, ParsimonyNavigatorStepsThroughThePeersChanges) {
  TParsFixture f;
  const int64_t n = f.Info.NoOfSites;
  bool sawAmbiguousChange = false;
  for (bool iupac : {false, true}) {
    TMPAncestralStatesNavigation nav(f.Info, iupac);
    for (const auto& [node, sets] : f.PeerSets) {
      const int32_t anc = f.Parent[static_cast<size_t>(node)];
      // The root has no parent, and a branch can be judged only when the stored file holds sets
      // for both of its ends.
      if (anc < 0 || !f.PeerSets.count(anc)) continue;
      const auto& up = f.PeerSets.at(anc);
      std::vector<int64_t> changes;  // 1-based
      for (int64_t s = 0; s < n; ++s)
        if (sets[static_cast<size_t>(s)] != up[static_cast<size_t>(s)]) {
          changes.push_back(s + 1);
          const std::string& mine = sets[static_cast<size_t>(s)];
          const std::string& theirs = up[static_cast<size_t>(s)];
          // Notes that the data really include a case such as {A,G} under {A}. Without one, a
          // navigator that took overlapping sets as equal could still pass.
          if (mine.size() > 1 && theirs.size() == 1 && mine.find(theirs) != std::string::npos)
            sawAmbiguousChange = true;
        }
      for (int64_t shown = 1; shown <= n; ++shown) {
        // upper_bound finds the first change after the shown site; lower_bound finds the first at
        // or after it, so the entry before that is the last earlier change. With changes at 3 and
        // 7, showing 3 gives 7 and -1, and showing 5 gives 7 and 3.
        auto next = std::upper_bound(changes.begin(), changes.end(), shown);
        auto prev = std::lower_bound(changes.begin(), changes.end(), shown);
        const int64_t wantNext = next == changes.end() ? -1 : *next;
        const int64_t wantPrev = prev == changes.begin() ? -1 : *(prev - 1);
        ASSERT_EQ(nav.NextChangeSite(node, anc, shown), wantNext) << node << " " << shown;
        ASSERT_EQ(nav.PreviousChangeSite(node, anc, shown), wantPrev) << node << " " << shown;
      }
    }
  }
  EXPECT_TRUE(sawAmbiguousChange) << "the fixture holds an ambiguous set under one of its members";
}

// The nucleotide texts of one set that the navigator compares.
TEST(AncestralStateDisplay, StateTextsOfOneSet) {
  const uint32_t ag = IupacCharToNucBits('R');
  EXPECT_EQ(MPStateText(ag, true, asmShowAll), "AG");
  EXPECT_EQ(MPStateText(ag, true, asmExtended), "R");
  EXPECT_EQ(MPStateText(ag, true, asmHideAmbiguous), "");
  EXPECT_EQ(MPStateText(IupacCharToNucBits('A'), true, asmHideAmbiguous), "A");
  // {A,G} against {A} is a change with either text.
  for (bool iupac : {false, true}) {
    // The pair compared is "AG" with "A" in the plain mode and "R" with "A" in the extended one.
    const TAncStateMode mode = iupac ? asmExtended : asmShowAll;
    EXPECT_NE(MPStateText(ag, true, mode), MPStateText(IupacCharToNucBits('A'), true, mode));
  }
}

// A stand-in analyser: per node and site a list of states, most probable first; a missing entry fails.
class TFakeSource : public TAncStateSource {
 public:
  // Keyed by node and by site counted from one.
  std::map<std::pair<int64_t, int64_t>, TAncStateRecArray> States;
  int64_t Sites = 3;
  int32_t NoOfSeqs() const override { return 3; }
  int64_t NoOfSites() const override { return Sites; }
  std::string SeqName(int32_t) const override { return {}; }
  bool GetAncStateProb(TAncStateRecArray& states, int64_t node, int64_t site) override {
    auto it = States.find({node, site});
    // On failure the caller's array is left as it was, so code under test must heed the return
    // value rather than the contents.
    if (it == States.end()) return false;
    states = it->second;
    return true;
  }
  std::string ParentOfLabel(int32_t) const override { return {}; }
};

TEST(AncestralStateDisplay, LikelihoodTextsByMode) {
  struct TCase {
    const char* Name;
    TAncStateRecArray States;
    bool Known;
    std::string All, Most, Confident, ExportAll;
  };
  // In the first case G at 0.0495 is shown in the window, which allows 0.001 below 0.05, but is
  // dropped from the export, while C at 0.05 is in both. Letters follow the list order, hence
  // "AGC". The confident text needs a best state of 0.95: 0.94 gives an empty text and 0.95 gives
  // T.
  const TCase cases[] = {
      {"0.0495 within 0.001 of the threshold",
       {{"A", 0.9005}, {"G", 0.0495}, {"C", 0.05}, {"T", 0}},
       true,
       "AGC",
       "A",
       "",
       "AC"},
      {"best at 0.94", {{"C", 0.94}, {"T", 0.06}, {"A", 0}, {"G", 0}}, true, "CT", "C", "", "CT"},
      {"best at 0.95", {{"T", 0.95}, {"A", 0.05}, {"C", 0}, {"G", 0}}, true, "TA", "T", "T", "TA"},
      {"no states", {}, false, "-", "-", "-", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeSource src;
    if (c.Known) src.States[{4, 2}] = c.States;
    // The window functions count sites from zero, so site 1 reads the entry stored for site 2,
    // while GetMLAncState below takes 2 directly.
    EXPECT_EQ(MLStateText(src, 4, 1, asmShowAll), c.All);
    EXPECT_EQ(MLStateText(src, 4, 1, asmMostProbable), c.Most);
    EXPECT_EQ(MLStateText(src, 4, 1, asmHideAmbiguous), c.Confident);
    TAncStateRecArray rec;
    double p = 0;
    std::string text;
    GetMLAncState(src, 4, 2, rec, asmShowAll, p, text);
    EXPECT_EQ(text, c.ExportAll);
    GetMLAncState(src, 4, 2, rec, asmHideAmbiguous, p, text);
    // The window marks an unknown site with a dash, but the export leaves its text empty.
    EXPECT_EQ(text, c.Confident == "-" ? "" : c.Confident);
    // Two empty export texts are told apart by the probability: 0 means that no states are known,
    // -1 that the best state was hidden as not confident enough.
    EXPECT_DOUBLE_EQ(p, c.Known ? (c.Confident.empty() ? -1 : c.States[0].Prob) : 0.0);
  }
}

// Same most probable state with other probabilities is no change; the shown site itself is never reported.
TEST(AncestralStateDisplay, LikelihoodNavigatorComparesMostProbableStates) {
  TFakeSource src;
  src.Sites = 4;
  for (int64_t s = 1; s <= 4; ++s) {
    src.States[{0, s}] = {{"A", 0.6}, {"G", 0.4}};
    // Node 3 differs from node 0 at sites 1 and 3 only. At sites 2 and 4 both have A, with 0.9
    // against 0.6, which must not count.
    src.States[{3, s}] = {{s == 1 || s == 3 ? "G" : "A", 0.9}, {"C", 0.1}};
  }
  TMLAncestralStatesNavigation nav(&src);
  const struct { int64_t Shown, Next, Prev; } cases[] = {{1, 3, -1}, {2, 3, 1}, {3, -1, 1}, {4, -1, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(nav.NextChangeSite(0, 3, c.Shown), c.Next) << c.Shown;
    EXPECT_EQ(nav.PreviousChangeSite(0, 3, c.Shown), c.Prev) << c.Shown;
  }
  // Without a source the search reports that there is no change instead of failing.
  TMLAncestralStatesNavigation none(nullptr);
  EXPECT_EQ(none.NextChangeSite(0, 3, 1), -1);
}

TEST(AncestralStateDisplay, AvailabilityRule) {
  // The first row is the one that is allowed. Each later row alters a single field of it, so a
  // failure points to one condition.
  const struct {
    const char* Name;
    TAncStateAvailability A;
    bool Available;
  } cases[] = {
      {"rectangular tree with procedures", {false, true, true, true, false, 1}, true},
      {"subsampling", {true, true, true, true, false, 1}, false},
      {"no procedure", {false, false, true, true, false, 1}, false},
      {"radiation style", {false, true, false, true, false, 1}, false},
      {"curved branches", {false, true, true, false, false, 1}, false},
      {"condensed", {false, true, true, true, true, 1}, false},
      {"consensus tree", {false, true, true, true, false, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(AncStatesAvailable(c.A), c.Available) << c.Name;
}

// The most probable state the window shows at every inner node equals IQ-TREE 2's ancestral reconstruction
// on the same fixed tree and model (tests/data/mlanc/make_fixture.sh, hkyg).
TEST(AncestralStateDisplay, MostProbableStatesEqualThePeer) {
  // The rate source is global, so the exact one is in place before the model is built. The
  // restorer's destructor puts the old one back even when a failed ASSERT leaves the test early,
  // which keeps later tests unaffected.
  const TGammaCategoryRatesSource previous = SetGammaCategoryRatesSource(ExactGammaCategoryRates);
  struct TRestore {
    TGammaCategoryRatesSource P;
    ~TRestore() { SetGammaCategoryRatesSource(P); }
  } restore{previous};
  TStringList seqs, seqNames;
  {
    std::ifstream phy(DataPath("ml/sim12.phy"));
    int count = 0, width = 0;
    phy >> count >> width;
    // Reads no more than the number of sequences given in the header, and keeps the first 120
    // sites of each.
    for (std::string name, seq; count-- > 0 && phy >> name >> seq;) {
      seqNames.Add(name);
      seqs.Add(seq.substr(0, 120));
    }
  }
  TTreeList user;
  std::ifstream nwk(DataPath("ml/sim12.nwk"));
  std::stringstream newick;
  newick << nwk.rdbuf();
  ASSERT_TRUE(user.ImportFromNewick(newick.str(), &seqNames));
  auto model = std::make_unique<THKYModel>(false, 0, 4);
  model->Kappa = 3.2;
  model->SetFreqs(0.31, 0.28, 0.19, 0.22);
  model->SetGamma(0.65);
  model->ParamsReady = true;
  TMLTreeAnalyzer a(std::make_unique<TStringList>(seqs), user[0].Clone(), std::move(model));
  // The model was moved into the analyser above, so the tree is built from the analyser's own
  // sequences, starting tree and model; the local pointer is empty by now.
  a.MLTree = std::make_unique<TMLTree>(*a.Seqs, *a.InitTree, *a.Model, false);
  a.MLTree->SetNoOfThreads(1);
  a.MLTree->Initialize(false, true);
  std::vector<std::string> names;
  for (int i = 0; i < seqNames.Count(); ++i) names.push_back(seqNames[i]);
  TMLAnalyzerAncStateSource source(a, names);
  // Each inner node but the root by the taxa on its three sides.
  const TMLTree& t = *a.MLTree;
  const int n = t.NoOfSeqs;
  std::vector<std::set<std::string>> below(static_cast<size_t>(2 * n - 1));
  // The lambda calls itself, which needs a named std::function captured by reference. Children are
  // filled before their names are merged, so the root ends with all taxa.
  std::function<void(const TMLTreeNode*)> fill = [&](const TMLTreeNode* v) {
    auto& s = below[static_cast<size_t>(v->Index)];
    if (v->IsOTU()) {
      s = {names[static_cast<size_t>(v->Index)]};
      return;
    }
    for (const TMLTreeNode* d : {v->Des1, v->Des2}) {
      fill(d);
      s.insert(below[static_cast<size_t>(d->Index)].begin(), below[static_cast<size_t>(d->Index)].end());
    }
  };
  fill(t.Root);
  std::map<std::string, int> nodes;
  auto text = [](const std::set<std::string>& s) {
    std::string r;
    for (const auto& x : s) r += (r.empty() ? "" : ",") + x;
    return r;
  };
  for (int v = n; v <= 2 * n - 2; ++v) {
    const TMLTreeNode* node = t.Node[static_cast<size_t>(v)].get();
    // The root has taxa on two sides only; its third set would be empty.
    if (node == t.Root) continue;
    // The third side is whatever lies outside the node's own subtree: all the root's taxa less
    // those below the node.
    std::set<std::string> rest = below[static_cast<size_t>(t.Root->Index)];
    for (const auto& x : below[static_cast<size_t>(v)]) rest.erase(x);
    std::vector<std::string> sides = {text(below[static_cast<size_t>(node->Des1->Index)]),
                                      text(below[static_cast<size_t>(node->Des2->Index)]), text(rest)};
    // Sorting the sides makes the key independent of child order and of where the root lies. In a
    // tree of a, b, c and d, the node joining a and b is "a|b|c,d".
    std::sort(sides.begin(), sides.end());
    nodes[sides[0] + "|" + sides[1] + "|" + sides[2]] = v;
  }
  std::ifstream in(DataPath("mlanc/hkyg.state.tsv"));
  int compared = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string sides, state;
    int site = 0;
    row >> sides >> site >> state;
    ASSERT_TRUE(nodes.count(sides)) << sides;
    // Sites in the file count from one, and the text function counts from zero.
    ASSERT_EQ(MLStateText(source, nodes.at(sides), site - 1, asmMostProbable), state) << sides << " " << site;
    ++compared;
  }
  // 120 sites at ten nodes. The count also fails the test if the file cannot be opened or is cut
  // short, when the loop alone would pass.
  EXPECT_EQ(compared, 1200);
}

}  // namespace
}  // namespace kest::test
