/*
 * Checks the tree box's consensus, records, rooting and exports against tables made by other
 * programs and against small trees worked out by hand. Trees are compared by split: SplitKey gives
 * both sides of a branch one text key, and ParseNewick, TipNames and ShownEdges bring exported
 * text and box nodes to that form, so drawing order and root position do not matter. The export
 * tests start from LoadEditedSupportTree, and some then call CondenseAt90, which changes the box
 * for the rest of the test. Box nodes count from 1 with the tips first, while list and tree data
 * count from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "RecordingRenderer.h"
#include "core/PascalRtl.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeDrawTestUtil.h"

// The tree box on the 100 bootstrap trees of tests/data/splits against DendroPy's split counts and ape's
// majority-rule consensus with prop.clades, its exports read by an independent parser here against
// DendroPy's reading of the same tree, and its exports as DendroPy and ape read them
// (tests/data/treebox/make_fixtures.sh).
namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tree_box_test {

using test::ListOf;
using test::TPairTree;

// A split as the sorted taxa on the side without the greatest name, joined by "|".
std::string SplitKey(std::set<std::string> side, const std::set<std::string>& all) {
  // With taxa A to E, the side {D,E} holds the greatest name E and becomes "A|B|C", the same key
  // its complement gives; {A,B} stays "A|B". The taxon set must not be empty, as its last element
  // is read.
  if (side.count(*all.rbegin())) {
    std::set<std::string> other;
    for (const auto& s : all)
      if (!side.count(s)) other.insert(s);
    side = other;
  }
  std::string key;
  for (const auto& s : side) key += (key.empty() ? "" : "|") + s;
  return key;
}

// A small Newick reader of its own (multifurcations allowed): every edge by split with its length and
// label; the edges at the root are merged into one edge of the unrooted tree.
struct TEdge {
  double length = 0;
  std::string label;
};
// The edges lose the root's position because its two sides share a key; rootChildren keeps the
// tips under each child of the outermost parentheses, in text order, for the tests that ask about
// the root.
struct TParsed {
  std::set<std::string> taxa;
  std::map<std::string, TEdge> edges;
  std::vector<std::set<std::string>> rootChildren;
};

TParsed ParseNewick(const std::string& text) {
  TParsed out;
  size_t i = 0;
  struct TClade {
    std::set<std::string> tips;
    TEdge edge;
  };
  std::vector<TClade> clades;  // every clade below the root, with its own edge
  // Reads a quoted name up to the next quote, or a bare one up to a delimiter. At a delimiter it
  // gives an empty text and stays put, which is how a missing label is read.
  auto token = [&] {
    std::string s;
    if (i < text.size() && text[i] == '\'') {
      for (++i; i < text.size() && text[i] != '\''; ++i) s += text[i];
      ++i;
      return s;
    }
    while (i < text.size() && std::string(",():;[").find(text[i]) == std::string::npos) s += text[i++];
    return s;
  };
  // Reads what follows a clade, in the order label, bracketed comment, length: "95:0.1" gives
  // label 95 and length 0.1. For a tip the name has already been taken, so the label comes out
  // empty.
  auto tail = [&](TEdge& e) {
    e.label = token();
    if (i < text.size() && text[i] == '[') i = text.find(']', i) + 1;
    if (i < text.size() && text[i] == ':') {
      ++i;
      e.length = std::stod(token());
    }
  };
  // A std::function, because the lambda calls itself and needs a name with a known type. Depth 0
  // is the outermost pair of parentheses, the root.
  std::function<std::set<std::string>(int)> clade = [&](int depth) -> std::set<std::string> {
    std::set<std::string> tips;
    if (text[i] == '(') {
      ++i;
      for (;;) {
        std::set<std::string> c = clade(depth + 1);
        if (depth == 0) out.rootChildren.push_back(c);
        tips.insert(c.begin(), c.end());
        if (text[i] == ',') {
          ++i;
          continue;
        }
        // After a child comes either a comma, handled above, or the closing parenthesis that ends
        // this clade.
        ++i;  // ')'
        break;
      }
      TClade me{tips, {}};
      tail(me.edge);
      // The root's tail is read to move past it but not stored, as no branch leads to the root.
      if (depth > 0) clades.push_back(me);
    } else {
      const std::string name = token();
      TClade me{{name}, {}};
      tail(me.edge);
      clades.push_back(me);
      tips = {name};
      out.taxa.insert(name);
    }
    return tips;
  };
  clade(0);
  // Keys are made after the whole text is read, since SplitKey needs the full taxon set to choose
  // a side.
  for (const TClade& c : clades) {
    TEdge& e = out.edges[SplitKey(c.tips, out.taxa)];
    // In ((A,B):2,(C,D,E):1) both root children get the key "A|B", and their lengths add up to 3.
    // Of two labels the first that is not empty stays.
    e.length += c.edge.length;
    if (e.label.empty()) e.label = c.edge.label;
  }
  return out;
}

// A split with at least two taxa on each side.
bool IsSplit(const std::string& key, size_t taxa) {
  const size_t names = static_cast<size_t>(std::count(key.begin(), key.end(), '|')) + 1;
  return names >= 2 && names + 2 <= taxa;
}

std::unique_ptr<TTreeList> BootTrees() {
  auto l = std::make_unique<TTreeList>();
  // EXPECT rather than ASSERT, because an ASSERT returns without a value and so cannot stand in a
  // function that returns the list.
  EXPECT_TRUE(l->ImportFromNewickFile(test::DataPath("splits/boot.trees"), nullptr));
  l->FreqName = "Frequency";
  return l;
}

struct TBox {
  // The box receives the canvas address, so the canvas must be the earlier member and outlive it.
  TBox() : canvas(6, 12), box(0, &canvas) {}
  TFixedMetricCanvas canvas;
  TTreeBox box;
};

std::set<std::string> TipNames(TTreeBox& b, const TNode* v) {
  // AddTipNames appends to a vector; turning it into a set makes the result independent of the
  // order in which the tips are drawn.
  std::vector<std::string> names;
  b.AddTipNames(v->index, names);
  return {names.begin(), names.end()};
}

std::set<std::string> AllNames(TTreeBox& b) {
  std::set<std::string> all;
  for (int i = 1; i <= b.NoOfOTUs(); ++i) all.insert(b.Node(i)->name);
  return all;
}

TEST(TreeBoxConsensus, SupportsOfTheBootstrapConsensusEqualThePeers) {
  const auto dendropy = test::ReadTabTable("splits/dendropy_splits.txt");
  const auto ape = test::ReadTabTable("treebox/ape_consensus.txt");
  TBox b;
  ASSERT_TRUE(b.box.SetTreeList(BootTrees(), true));
  EXPECT_EQ(b.box.NoOfTrees(), 100);
  EXPECT_TRUE(b.box.isConsensus());
  EXPECT_TRUE(b.box.isFreq());
  // Index 0 selects the consensus; the trees of the list follow from 1.
  b.box.SetTreeIndex(0);
  ASSERT_EQ(b.box.TreeIndex(), 0);
  EXPECT_EQ(b.box.StatsName(), "Consensus value");
  EXPECT_DOUBLE_EQ(b.box.GetMaxStats(), 100);
  const std::set<std::string> all = AllNames(b.box);
  std::set<std::string> shown;
  for (int k = b.box.NoOfOTUs() + 1; k <= b.box.GetNoOfNodes(); ++k) {
    const TNode* v = b.box.Node(k);
    // The root has the full taxon set below it and stands for no split.
    if (v == b.box.Root) continue;
    const std::string key = SplitKey(TipNames(b.box, v), all);
    if (!IsSplit(key, all.size())) continue;  // a root child's tip
    ASSERT_TRUE(dendropy.count(key)) << key;
    EXPECT_EQ(v->stats, std::stoi(dendropy.at(key))) << key;
    if (v->stats >= 50) shown.insert(key);
  }
  std::set<std::string> majority;
  // The two reference tables are checked against each other too, so that a stale one shows up as
  // such and not as an error of the box.
  for (const auto& [key, count] : ape) {
    majority.insert(key);
    EXPECT_EQ(std::stoi(count), std::stoi(dendropy.at(key))) << key;
  }
  EXPECT_EQ(shown, majority);

  // The condensed consensus text keeps exactly the majority splits with their counts (written as
  // fractions of the 100 trees).
  b.box.SetConsensusValue(50);
  std::string text;
  TNewickExportOptions o;
  o.WithBLen = false;
  o.WithStats = true;
  b.box.SetShowStats(true);
  b.box.GetNewickTree(o, text);
  const TParsed p = ParseNewick(text);
  std::set<std::string> written;
  for (const auto& [key, e] : p.edges)
    if (IsSplit(key, all.size())) {
      written.insert(key);
      // A label such as 0.87 stands for 87 of the 100 trees; rounding removes the binary error of
      // the product before the integers are compared.
      EXPECT_EQ(std::lround(std::stod(e.label) * 100), std::stoi(ape.at(key))) << key;
    }
  // Equality in both directions: a missing majority split fails as well as an extra one.
  EXPECT_EQ(written, majority);
}

TEST(TreeBoxConsensus, ListsThatGiveNoConsensus) {
  struct TCase {
    const char* what;
    int copies;
    double freq;
  } cases[] = {{"one tree", 1, 1}, {"frequencies summing to 0", 5, 0}};
  for (const TCase& c : cases) {
    TBox b;
    auto l = ListOf(test::FiveTaxa(), c.copies);
    for (int i = 0; i < l->GetCount(); ++i) (*l)[i].SetFreq(c.freq);
    ASSERT_TRUE(b.box.SetTreeList(std::move(l), true)) << c.what;
    EXPECT_FALSE(b.box.isConsensus()) << c.what;
    // Asking for the consensus where there is none must show the first tree instead.
    b.box.SetTreeIndex(0);
    EXPECT_EQ(b.box.TreeIndex(), 1) << c.what;
  }
  TBox b;
  std::unique_ptr<TTreeList> empty = std::make_unique<TTreeList>();
  // An empty list is refused, and the box is left with no trees.
  EXPECT_FALSE(b.box.SetTreeList(std::move(empty), true));
  EXPECT_EQ(b.box.NoOfTrees(), 0);
}

// Four tips (nodes 0-3) and the inner nodes 4-6 by their children.
TEST(TreeBoxRecords, NodePairsThatFormNoTreeLeaveTheBoxEmpty) {
  // Pair k names the children of node 4 + k. In the second case node 5 has the children 2 and 6,
  // so the root is 5 and not the last node. In the last case 5 and 6 are each other's parent and 4
  // is a root with two tips; no node has two parents there, so counting parents would not reveal
  // it.
  struct TCase {
    const char* what;
    std::vector<std::pair<int, int>> pairs;
    bool tree;
  } cases[] = {{"a tree", {{0, 1}, {2, 3}, {4, 5}}, true},
               {"a tree rooted before the last node", {{0, 1}, {2, 6}, {4, 3}}, true},
               {"a child of two nodes", {{0, 1}, {1, 2}, {4, 5}}, false},
               {"a node its own child", {{0, 1}, {2, 5}, {4, 3}}, false},
               {"a child beyond the nodes", {{0, 1}, {2, 7}, {4, 5}}, false},
               {"both children one node", {{0, 0}, {2, 3}, {4, 5}}, false},
               {"a cycle apart from the root", {{0, 1}, {2, 6}, {5, 3}}, false}};
  for (const TCase& c : cases) {
    TPairTree t;
    t.names = {"a", "b", "c", "d"};
    t.pairs = c.pairs;
    TBox b;
    EXPECT_EQ(b.box.SetTreeList(ListOf(t), true), c.tree) << c.what;
    // A refused tree leaves no taxa behind, not even the names that came with it.
    EXPECT_EQ(b.box.NoOfOTUs(), c.tree ? 4 : 0) << c.what;
    if (c.tree) EXPECT_EQ(b.box.Root->size, 4) << c.what;
  }
}

// Every field of every record as text (doubles to the bit), the tips' input names with them.
std::vector<std::string> RecordTexts(const TTreeBox& b) {
  std::vector<std::string> out;
  // Links are written as node numbers, with 0 for none, because the text must not depend on where
  // records lie in memory.
  auto at = [](const TNode* v) { return v ? v->index : 0; };
  for (int i = 1; i <= b.GetNoOfNodes(); ++i) {
    const TNode& v = *b.Node(i);
    std::ostringstream s;
    // Hexadecimal output loses no digits, so two doubles that differ in their last bit give
    // different texts.
    s << std::hexfloat;
    // A braced list in a range-for needs one element type, hence the conversions of flags, shapes
    // and colours to int.
    for (const int k : {at(v.anc),
                        at(v.des1),
                        at(v.des2),
                        v.index,
                        v.x,
                        v.y,
                        v.size,
                        v.depth,
                        v.subtreeHeight,
                        v.attribIndex,
                        v.groupIndex,
                        v.nameWidth,
                        v.firstOtu,
                        int{v.otu},
                        int{v.compressed},
                        int{v.hidden},
                        int{v.autoCompressed},
                        int{v.outgroup},
                        int{v.marked},
                        int{v.inTaxaSet},
                        int{v.highlighted},
                        int{v.isGeneDup},
                        int{v.isSpeciation},
                        v.stats,
                        int{v.marker.Shape},
                        static_cast<int>(v.marker.Color),
                        v.autoAttribIndex,
                        v.nameHeight,
                        v.speciesNameWidth,
                        v.speciesNameHeight,
                        v.bracketX,
                        v.bracketTop,
                        v.bracketBottom,
                        v.bracketLevel,
                        static_cast<int>(v.highlightColor)})
      s << k << ' ';
    for (const double d : {v.height, v.blen, v.outDistance, v.downDistance, v.tipSpan, v.statsValue, v.radius,
                           v.angle, v.se, v.stdDev, v.meanConfidence, v.sector, v.avgDownDistance,
                           v.dataCoverage, static_cast<double>(v.pathLength)})
      s << d << ' ';
    s << '[' << v.name << "][" << v.mappedName.str() << "][" << v.speciesName.str() << "]["
      << v.charState.str() << ']';
    // An input name belongs to a tip, so inner nodes are not asked for one.
    if (v.otu) s << '[' << b.InputName(i) << ']';
    out.push_back(s.str());
  }
  return out;
}

// The explorer's first tree makes each record as it fills it; loading the shown tree again fills the
// records made before. Both give the same records and the same picture, in every style.
TEST(TreeBoxRecords, FirstTreeMadeAsItIsFilledEqualsTheTreeLoadedAgain) {
  const int n = 300;
  std::mt19937 g(146);
  TPairTree t;
  for (int i = 0; i < n; ++i) t.names.push_back("taxon_with_a_long_name_" + std::to_string(i + 1));
  std::vector<int> pool(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) pool[static_cast<size_t>(i)] = i;
  // Joins random pairs until one node is left. The first pick is swapped to the back and removed,
  // the second is replaced by the new node, so the pool shrinks by one per step: 300 tips give 299
  // joins, numbered 300 to 598, and the last one is the root.
  for (int next = n; pool.size() > 1; ++next) {
    std::swap(pool[g() % pool.size()], pool.back());
    const int x = pool.back();
    pool.pop_back();
    const size_t k = g() % pool.size();
    t.pairs.push_back({x, pool[k]});
    pool[k] = next;
  }
  // One entry for each of the 598 branches. Every ninth length is zero, so that branches without
  // extent are laid out as well.
  for (int j = 0; j < 2 * n - 2; ++j) {
    t.blens.push_back(j % 9 == 0 ? 0.0 : 0.01 * static_cast<double>(g() % 100));
    t.stats.push_back(static_cast<double>(g() % 101));
  }
  for (const TTreeStyle style : {tsTraditional, tsCircle, tsRadiation}) {
    for (const bool rooted : {true, false}) {
      auto l = ListOf(t);
      TTreeData& d = (*l)[0];
      d.SetIsSE(true);
      d.SetHasStdDev(true);
      d.SetHasMeanBcl(true);
      for (int j = 0; j < 2 * n - 2; ++j) {
        d.SetSE(j, 0.001 * j);
        d.SetStdDev(j, 0.002 * j);
        d.SetMeanBcl(j, 0.5 + 0.001 * j);
      }
      for (int k = 0; k < n - 1; ++k) {
        if (k % 3 == 0) d.SetInternalNodeLbl(k, "node " + std::to_string(k));
        d.SetDataCoverage(k, 0.25 * (k % 5));
      }
      // These are 0-based tips; the box shows them as nodes 5, 18 and 201, which the loop over the
      // tips checks below.
      for (const int tip : {4, 17, 200}) d.SetIsOutgroupMember(tip, true);
      TStringList species;
      // Every fourth taxon gets an empty species name, so that records with and without one are
      // both loaded.
      for (int i = 0; i < n; ++i) species.Add(i % 4 ? "species " + std::to_string(i % 7) : "");
      l->SetSpeciesNames(species);
      l->isRooted = rooted;
      TBox b;
      ASSERT_TRUE(b.box.SetTreeList(std::move(l), false));
      b.box.SetTreeStyle(style);
      b.box.BuildTree();
      // The box takes over the renderer, and the reference kept here reads its calls afterwards.
      // The calls are copied to text before the next draw puts another renderer in its place.
      auto draw = [&] {
        auto r = std::make_unique<test::TRecordingRenderer>(&b.box.DrawState());
        test::TRecordingRenderer& ref = *r;
        b.box.SetRenderer(dtBitmap, std::move(r));
        b.box.DrawTree();
        std::vector<std::string> calls;
        for (const auto& c : ref.calls) {
          std::string s = c.kind + ' ' + c.text;
          for (const auto& p : c.points) s += ' ' + std::to_string(p.x) + ',' + std::to_string(p.y);
          calls.push_back(s);
        }
        return calls;
      };
      // The records are taken before the picture, as they are after the reload, so drawing cannot
      // make the two sets of records differ.
      const std::vector<std::string> made = RecordTexts(b.box), madePicture = draw();
      // Stops here on a wrong count: 300 tips and 299 inner nodes make 599 records, and the
      // comparison at the end indexes both lists together.
      ASSERT_EQ(static_cast<int>(made.size()), 2 * n - 1);
      // Loading again leaves the tips' names, species and outgroup marks as the first load set them.
      for (int i = 1; i <= n; ++i) {
        const TNode& v = *b.box.Node(i);
        EXPECT_EQ(v.name, t.names[static_cast<size_t>(i - 1)]) << i;
        EXPECT_EQ(b.box.InputName(i), v.name) << i;
        EXPECT_EQ(v.speciesName.str(), species[i - 1]) << i;
        EXPECT_EQ(v.outgroup, i == 5 || i == 18 || i == 201) << i;
      }
      // Tree 1 is already on display, so this call must load it again instead of returning early.
      // BuildTree is not called a second time, yet the positions have to agree.
      b.box.SetTreeIndex(1);
      const std::vector<std::string> filled = RecordTexts(b.box), filledPicture = draw();
      const std::string what = "style " + std::to_string(style) + (rooted ? " rooted" : " unrooted");
      // Two pictures without calls would be equal too, so more drawing calls than taxa are
      // required.
      EXPECT_GT(madePicture.size(), static_cast<size_t>(n)) << what;
      EXPECT_EQ(madePicture, filledPicture) << what;
      for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i], filled[i]) << what << ", node " << i + 1;
    }
  }
}

TEST(TreeBoxConsensus, TheTreesViewIsRestoredAfterTheConsensus) {
  struct TCase {
    bool condensed, topologyOnly;
    int cutoff;
  } cases[] = {{false, false, 30}, {true, true, 70}, {false, true, 10}};
  for (const TCase& c : cases) {
    TBox b;
    auto l = BootTrees();
    l->SetIsStats(true);
    ASSERT_TRUE(b.box.SetTreeList(std::move(l), true));
    b.box.SetShowTopologyOnly(c.topologyOnly);
    b.box.SetIsCondensed(c.condensed);
    b.box.SetCondenseValue(c.cutoff);
    // The rooting is noted from the box and not assumed, because the consensus shows the tree
    // unrooted and the earlier state has to come back.
    const bool rooted = b.box.isRooted;
    ASSERT_EQ(b.box.isCondensed, c.condensed);
    b.box.SetTreeIndex(0);
    EXPECT_TRUE(b.box.isCondensed);
    EXPECT_TRUE(b.box.ShowTopologyOnly());
    EXPECT_FALSE(b.box.isRooted);
    EXPECT_EQ(b.box.CondenseValue, 50);  // the control shows the consensus cut-off
    // The public CondenseValue follows the display, while GetCondenseValue stays with the trees.
    // In the first case they are 50 and 30 here, and both stand for 30 once tree 1 is back.
    EXPECT_EQ(b.box.GetCondenseValue(), c.cutoff);
    b.box.SetTreeIndex(1);
    EXPECT_EQ(b.box.isCondensed, c.condensed);
    // A condensed tree is shown as topology whether or not that switch was set, so either setting
    // makes this true.
    EXPECT_EQ(b.box.ShowTopologyOnly(), c.topologyOnly || c.condensed);
    EXPECT_EQ(b.box.isRooted, rooted);
    EXPECT_EQ(b.box.CondenseValue, c.cutoff);
  }
}

TEST(TreeBoxConsensus, CutOffsAreClampedAndFrequencyDecimalsFollowTheData) {
  TBox b;
  ASSERT_TRUE(b.box.SetTreeList(BootTrees(), true));
  // Both cut-offs are percentages held within 0 to 100: 150 becomes 100, -5 becomes 0 and 42
  // passes unchanged.
  for (auto [in, out] : {std::pair{150, 100}, {-5, 0}, {42, 42}}) {
    b.box.SetCondenseValue(in);
    EXPECT_EQ(b.box.GetCondenseValue(), out);
    b.box.SetConsensusValue(in);
    EXPECT_EQ(b.box.ConsensusValue(), out);
  }
  EXPECT_EQ(b.box.FreqDecimals, 0);
  auto l = BootTrees();
  (*l)[7].SetFreq(0.5);
  TBox c;
  ASSERT_TRUE(c.box.SetTreeList(std::move(l), true));
  // One fractional frequency is enough to switch from no decimals to 8. The total is 99 trees of
  // frequency 1 and one of 0.5.
  EXPECT_EQ(c.box.FreqDecimals, 8);
  EXPECT_DOUBLE_EQ(c.box.TotalFrequency(), 99.5);
}

TEST(TreeBoxConsensus, PartitionsShowTheirTopologiesAndConsensus) {
  const auto dendropy = test::ReadTabTable("splits/dendropy_splits.txt");
  auto trees = BootTrees();
  auto p = std::make_unique<TPartitionList>(10, 100, false);
  p->OTUNames = trees->OTUNames;
  p->AddTreeList(*trees, false);
  const int topologies = p->GetNoOfTrees();
  ASSERT_GT(topologies, 1);
  // Read before the list is moved into the box. Topology 0 of the list is tree 1 of the box, which
  // must report the same frequency.
  const double firstFreq = p->GetTreeFreq(0);
  // Each pair of taxa gets a value of its own: taxa 2 and 7 give 207 in both triangles. A row or
  // column that ends up in the wrong place is therefore visible in the sub-matrix.
  p->DistMatrix = std::make_unique<TDistMatrixGuard>(10, true);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      (*p->DistMatrix)[i][j] = i == j ? 0 : 100.0 * std::min(i, j) + std::max(i, j);
  TBox b;
  b.box.SetPartitionList(std::move(p));
  EXPECT_EQ(b.box.SourceText(), "PartitionList");
  EXPECT_EQ(b.box.NoOfTrees(), topologies);
  EXPECT_TRUE(b.box.isConsensus());
  EXPECT_DOUBLE_EQ(b.box.TotalFrequency(), 100);
  EXPECT_DOUBLE_EQ(b.box.GetTreeFreq(1), firstFreq);
  // This has to come before GetTreeFreq(2), which is the first use that completes the tree.
  EXPECT_FALSE(b.box.IsTreeDataReady(2)) << "trees are completed on first use";
  EXPECT_GT(b.box.GetTreeFreq(2), 0);
  EXPECT_TRUE(b.box.IsTreeDataReady(2));
  b.box.SetTreeIndex(0);
  const std::set<std::string> all = AllNames(b.box);
  int checked = 0;
  for (int k = b.box.NoOfOTUs() + 1; k <= b.box.GetNoOfNodes(); ++k) {
    const TNode* v = b.box.Node(k);
    const std::string key = SplitKey(TipNames(b.box, v), all);
    if (v == b.box.Root || !IsSplit(key, all.size())) continue;
    EXPECT_EQ(v->stats, std::stoi(dendropy.at(key))) << key;
    ++checked;
  }
  // Ten taxa in a fully split tree give 7 inner branches. A root on one of them lets that split be
  // met from both sides, which makes 8, so the bound is a minimum; it also keeps the loop from
  // passing without a check.
  EXPECT_GE(checked, 7);

  // The sub-matrix of a focused cluster goes with its subtree, in the subtree's taxon order.
  b.box.SetTreeIndex(1);
  int cluster = 0;
  // Stops at the first inner node with four tips below it; which taxa they are does not matter, as
  // the check looks them up by name.
  for (int k = b.box.NoOfOTUs() + 1; k <= b.box.GetNoOfNodes() && !cluster; ++k)
    if (b.box.Node(k) != b.box.Root && b.box.Node(k)->size == 4) cluster = k;
  ASSERT_GT(cluster, 0);
  b.box.FocusOnNode(cluster);
  TFixedMetricCanvas canvas(6, 12);
  TTreeBox target(0, &canvas);
  b.box.GetSubtree(target);
  ASSERT_EQ(target.NoOfOTUs(), 4);
  ASSERT_NE(target.DistMatrix(), nullptr);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // IndexOfOTUName counts from 1 and the matrix from 0. The names lead from the subtree's
      // order back to the row and column of the full matrix.
      const int a = b.box.IndexOfOTUName(target.GetOTUNames()[i]) - 1;
      const int c = b.box.IndexOfOTUName(target.GetOTUNames()[j]) - 1;
      EXPECT_EQ((*target.DistMatrix())[i][j], a == c ? 0 : 100.0 * std::min(a, c) + std::max(a, c));
    }
}

TEST(TreeBoxRooting, MidpointUnlessKeptAndOutgroupFirst) {
  // The branch between {A,B} and the rest is 3 long in total. As read, the root divides it 2 to 1,
  // and midpoint rooting moves it to 2.5 and 0.5. The outgroup case also asks for automatic
  // rooting, yet the root must go to C; its lengths are given as -1 and not compared.
  struct TCase {
    const char* what;
    bool autoRoot;
    int outgroupTip;  // 0-based, -1 none
    std::set<std::string> side;
    double sideLength, otherLength;
  } cases[] = {
      {"midpoint", true, -1, {"A", "B"}, 2.5, 0.5},
      {"root kept", false, -1, {"A", "B"}, 2, 1},
      {"outgroup", true, 2, {"C"}, -1, -1},
  };
  for (const TCase& c : cases) {
    TBox b;
    auto l = ListOf(test::FiveTaxa());
    if (c.outgroupTip >= 0) (*l)[0].SetIsOutgroupMember(c.outgroupTip, true);
    ASSERT_TRUE(b.box.SetTreeList(std::move(l), c.autoRoot)) << c.what;
    TNode* r = b.box.Root;
    // The root's children may come in either order. If neither matches, des2 is taken and the next
    // check reports it.
    TNode* side = TipNames(b.box, r->des1) == c.side ? r->des1 : r->des2;
    TNode* other = side == r->des1 ? r->des2 : r->des1;
    EXPECT_EQ(TipNames(b.box, side), c.side) << c.what;
    if (c.sideLength >= 0) {
      EXPECT_NEAR(side->blen, c.sideLength, 1e-12) << c.what;
      EXPECT_NEAR(other->blen, c.otherLength, 1e-12) << c.what;
    }
  }
}

// The tips must match exactly; 0 means no such node, as box nodes count from 1. What lies below a
// node depends on the root, so a number found before MoveRoot may name another cluster afterwards.
int NodeOf(TTreeBox& b, const std::set<std::string>& tips) {
  for (int k = 1; k <= b.GetNoOfNodes(); ++k)
    if (TipNames(b, b.Node(k)) == tips) return k;
  return 0;
}

// The support tree re-rooted above T06, the cluster of T03 and T09 flipped, the cluster of T03, T05, T08
// and T09 compressed.
void LoadEditedSupportTree(TTreeBox& b) {
  auto l = std::make_unique<TTreeList>();
  ASSERT_TRUE(l->ImportFromNewickFile(test::DataPath("treebox/support.tree"), nullptr));
  ASSERT_TRUE(b.SetTreeList(std::move(l), true));
  // MoveRoot and FlipCluster work on what is in focus, so each is preceded by its own focus call,
  // and the clusters are looked up after the root has moved.
  b.FocusOnBranch(b.IndexOfOTUName("T06"));
  b.MoveRoot();
  // One root child must be a single tip and that tip must be T06; the order of the two is left
  // open.
  EXPECT_EQ(TipNames(b, b.Root->des1).size() == 1 ? TipNames(b, b.Root->des1) : TipNames(b, b.Root->des2),
            (std::set<std::string>{"T06"}));
  b.FocusOnNode(NodeOf(b, {"T03", "T09"}));
  b.FlipCluster();
  b.CompressCluster(NodeOf(b, {"T03", "T05", "T08", "T09"}));
}

void CondenseAt90(TTreeBox& b) {
  b.SetShowTopologyOnly(true);
  b.SetIsCondensed(true);
  b.SetCondenseValue(90);
}

TEST(TreeBoxExport, NewickOfTheDisplayedTreeAfterEditsKeepsSplitsLengthsAndSupports) {
  const auto peer = test::ReadTabTable("treebox/peer_edges.txt");
  TBox b;
  LoadEditedSupportTree(b.box);
  const std::set<std::string> all = AllNames(b.box);
  auto nodeOf = [&](const std::set<std::string>& tips) { return NodeOf(b.box, tips); };
  std::string text;
  b.box.GetNewickTree(false, text);
  const TParsed p = ParseNewick(text);
  // The cluster compressed on the display is still written out in full, so no taxon may be missing
  // here.
  EXPECT_EQ(p.taxa, all);
  ASSERT_EQ(p.edges.size(), peer.size()) << text;
  for (const auto& [key, row] : peer) {
    ASSERT_TRUE(p.edges.count(key)) << key << " in " << text;
    // A table row is the length, a tab and the support, with "-" where there is none.
    const auto tab = row.find('\t');
    EXPECT_NEAR(p.edges.at(key).length, std::stod(row.substr(0, tab)), 1e-8) << key;
    const std::string label = row.substr(tab + 1);
    if (label != "-") EXPECT_EQ(std::lround(std::stod(p.edges.at(key).label)), std::stol(label)) << key;
  }

  // Condensed at 90: only the splits with a support of at least 90 stay, as on the display (the supports
  // are percentages here, with no maximum given).
  CondenseAt90(b.box);
  b.box.GetNewickTree(false, text);
  // Both sets leave out the branches to single tips, which stay whatever the cut-off is.
  std::set<std::string> kept, expected;
  for (const auto& [key, e] : ParseNewick(text).edges)
    if (IsSplit(key, all.size())) kept.insert(key);
  for (const auto& [key, row] : peer) {
    const std::string label = row.substr(row.find('\t') + 1);
    if (label != "-" && std::stoi(label) >= 90) expected.insert(key);
  }
  EXPECT_EQ(kept, expected) << text;

  // The focused cluster alone.
  b.box.FocusOnNode(nodeOf({"T03", "T05", "T08", "T09"}));
  // Exports what is in focus, so the cluster has to be focused first. Its text has just these four
  // taxa and a root with two children.
  b.box.GetSubtreeNewick(false, text);
  const TParsed sub = ParseNewick(text);
  EXPECT_EQ(sub.taxa, (std::set<std::string>{"T03", "T05", "T08", "T09"}));
  ASSERT_EQ(sub.rootChildren.size(), 2u) << text;
  EXPECT_NEAR(sub.edges.at("T03").length, 0.2363009975, 1e-8);
  EXPECT_TRUE(sub.edges.count("T08")) << text;
}

// Edges by split as the peers print them: length and label ("-" for none).
std::map<std::string, std::pair<double, std::string>> PeerEdges(const std::string& relative) {
  std::map<std::string, std::pair<double, std::string>> out;
  for (const auto& [key, row] : test::ReadTabTable(relative)) {
    const auto tab = row.find('\t');
    out[key] = {std::stod(row.substr(0, tab)), row.substr(tab + 1)};
  }
  return out;
}

// What the box shows, in the same form: every branch but the root's (its two branches are one).
std::map<std::string, std::pair<double, int>> ShownEdges(TTreeBox& b, bool condensedTo90) {
  const std::set<std::string> all = AllNames(b);
  std::map<std::string, std::pair<double, int>> out;
  for (int k = 1; k <= b.GetNoOfNodes(); ++k) {
    const TNode* v = b.Node(k);
    if (v == b.Root) continue;
    // A root child is kept even with a support below 90, because its branch is one half of the
    // root's and the other half would otherwise stand alone.
    if (condensedTo90 && !v->otu && v->stats < 90 && v->anc != b.Root) continue;
    std::set<std::string> side = TipNames(b, v);
    auto& e = out[SplitKey(side, all)];
    // The root's two branches share a key, so their lengths are added here as ParseNewick does,
    // and the greater support is kept.
    e.first += v->blen;
    e.second = std::max(e.second, v->otu ? -1 : v->stats);
  }
  return out;
}

// The exports read by DendroPy and by ape themselves (tests/data/treebox/make_fixtures.sh runs this test
// once with KEST_TREEBOX_EXPORT_DIR set to write the files they read): each finds the splits, lengths
// and supports the box shows.
TEST(TreeBoxExport, PeersReadTheExportedNewickAsShown) {
  TBox b;
  LoadEditedSupportTree(b.box);
  const char* dir = std::getenv("KEST_TREEBOX_EXPORT_DIR");
  std::string texts[2];
  std::map<std::string, std::pair<double, int>> shown[2];
  // The whole tree must come first, since condensing changes the box and is not undone. The shown
  // edges are collected in the same state as the text.
  for (const bool condensed : {false, true}) {
    if (condensed) CondenseAt90(b.box);
    b.box.GetNewickTree(false, texts[condensed]);
    texts[condensed] += "\n";
    shown[condensed] = ShownEdges(b.box, condensed);
    if (dir)
      test::WriteFileBytes(std::filesystem::path(dir) / (condensed ? "export_condensed.tree" : "export.tree"),
                           texts[condensed]);
  }
  for (const bool condensed : {false, true}) {
    SCOPED_TRACE(condensed ? "condensed at 90" : "edited");
    const std::string file = condensed ? "export_condensed" : "export";
    // The reference tables were read from this stored file, so they say something about the
    // present export only while the two texts are equal.
    ASSERT_EQ(texts[condensed], test::ReadFileBytes(test::DataPath("treebox/" + file + ".tree")))
        << "the peers read an older export: run tests/data/treebox/make_fixtures.sh";
    const auto& mine = shown[condensed];
    for (const char* peer : {"dendropy", "ape"}) {
      SCOPED_TRACE(peer);
      const auto read = PeerEdges("treebox/" + file + "_" + peer + ".txt");
      ASSERT_EQ(read.size(), mine.size());
      for (const auto& [key, edge] : read) {
        ASSERT_TRUE(mine.count(key)) << key;
        // Lengths are left out when condensed: the length of a collapsed clade moves to the
        // branches that remain, so single branches no longer match those drawn.
        if (!condensed) EXPECT_NEAR(edge.first, mine.at(key).first, 1e-9) << key;
        if (mine.at(key).second >= 0 && edge.second != "-")
          EXPECT_EQ(std::lround(std::stod(edge.second)), mine.at(key).second) << key;
      }
    }
  }
}

// Path lengths between taxa as drawn, and the lengths that a collapsed clade adds to the paths that turn
// inside it: its children carry its branch (and those of collapsed clades above it) on both sides.
std::map<std::pair<std::string, std::string>, double> DrawnDistances(TTreeBox& b, double condenseAt) {
  // The small tolerance keeps a clade whose support equals the cut-off. Root children are not
  // collapsed, and a cut-off of 0 switches collapsing off.
  auto collapsed = [&](const TNode* v) {
    return condenseAt > 0 && !v->otu && v != b.Root && v->anc != b.Root && v->statsValue + 1e-12 < condenseAt;
  };
  std::map<std::pair<std::string, std::string>, double> out;
  for (int i = 1; i <= b.NoOfOTUs(); ++i)
    for (int j = i + 1; j <= b.NoOfOTUs(); ++j) {
      // The map holds tip i and its ancestors up to the root. Climbing from tip j stops at the
      // first node found in it, where the two paths meet; the root is in the map, so the climb
      // ends.
      std::map<const TNode*, double> up;  // ancestors of tip i with their distance from it
      double d = 0;
      for (const TNode* v = b.Node(i); v; d += v->blen, v = v->anc) up[v] = d;
      d = 0;
      const TNode* m = b.Node(j);
      for (; !up.count(m); m = m->anc) d += m->blen;
      d += up[m];
      // If the meeting node is collapsed with length 0.1 and its parent, also collapsed, has 0.05,
      // the path grows by 2 * 0.1 + 2 * 0.05 = 0.3. The climb ends at the first clade that is not
      // collapsed.
      for (; collapsed(m); m = m->anc) d += 2 * m->blen;
      // The lesser name comes first, so a pair has one key however the tips are ordered on the
      // display.
      auto key = std::minmax(b.Node(i)->name, b.Node(j)->name);
      out[{key.first, key.second}] = d;
    }
  return out;
}

// The exports of a tree rooted by hand on a taxon, whole and condensed at 90, as DendroPy reads them rooted
// as written (tests/data/treebox/make_fixtures.sh): the root keeps its two sides, and the path lengths are
// those drawn, a collapsed clade's length going to the branches that remain.
TEST(TreeBoxExport, DendroPyReadsTheHandRootedExportsWithTheirRootAndLengths) {
  TBox b;
  LoadEditedSupportTree(b.box);
  ASSERT_TRUE(b.box.IsRootChosen());
  const std::set<std::string> all = AllNames(b.box);
  // The taxa come sorted from the set, so this is the text for the root side opposite T06 in the
  // same form as the table's.
  std::string rest;
  for (const std::string& name : all)
    if (name != "T06") rest += (rest.empty() ? "" : "|") + name;
  for (const bool condensed : {false, true}) {
    SCOPED_TRACE(condensed ? "condensed at 90" : "whole");
    // Taken before the box is condensed, so the expected lengths come from the full drawn tree and
    // the cut-off passed here, not from the condensed display.
    const auto drawn = DrawnDistances(b.box, condensed ? 90 : 0);
    if (condensed) CondenseAt90(b.box);
    std::string text;
    b.box.GetNewickTree(false, text);
    const std::string file = condensed ? "export_condensed" : "export";
    ASSERT_EQ(text + "\n", test::ReadFileBytes(test::DataPath("treebox/" + file + ".tree")))
        << "DendroPy read an older export: run tests/data/treebox/make_fixtures.sh";
    std::istringstream view(test::ReadFileBytes(test::DataPath("treebox/" + file + "_view_dendropy.txt")));
    std::vector<std::string> sides;
    std::string line, rootChildren;
    size_t pairs = 0;
    while (std::getline(view, line)) {
      // Lines are tab-separated and start with their kind. Just "dist" lines have two more fields,
      // a second taxon and a distance, so the others leave the loop before those are read.
      std::istringstream fields(line);
      std::string kind, a, bName, value;
      std::getline(fields, kind, '\t');
      std::getline(fields, a, '\t');
      if (kind == "root_children") rootChildren = a;
      if (kind == "root_side") sides.push_back(a);
      if (kind != "dist") continue;
      std::getline(fields, bName, '\t');
      std::getline(fields, value, '\t');
      ASSERT_TRUE(drawn.count({a, bName})) << a << " " << bName;
      EXPECT_NEAR(std::stod(value), drawn.at({a, bName}), 1e-9) << a << " " << bName;
      ++pairs;
    }
    EXPECT_EQ(rootChildren, "2");
    EXPECT_EQ(sides, (std::vector<std::string>{rest, "T06"}));
    // The distances are checked as they are read, so the count shows whether some pair was left
    // out.
    EXPECT_EQ(pairs, drawn.size());
  }
}

TEST(TreeBoxExport, NativeFormatExampleByteForByte) {
  // With tips 0 to 2, node 3 joins c and d and node 4 joins the first taxon to it. The text has
  // (1,2,3), because the unrooted tree is written with three branches at the top.
  TPairTree t{{" a  b ", "c", "d"}, {{1, 2}, {0, 3}}, {}, {}};
  // Blanks at the ends are dropped and those inside become underscores one for one, so the two
  // blanks in the second name give "a__b".
  for (auto [name, line] : {std::pair{"a b", "[1] #a_b"}, {" a  b ", "[1] #a__b"}}) {
    t.names[0] = name;
    TBox b;
    auto l = ListOf(t);
    l->AddInformation("Title", "T");
    ASSERT_TRUE(b.box.SetTreeList(std::move(l), false));
    const std::string expected = std::string("#kest\n!Title: T;\n!Format: datatype=tree ntaxa=3;\n\n") +
                                 line + "\n[2] #c\n[3] #d\n\n#KESTTree=(1,2,3);\n";
    EXPECT_EQ(b.box.NativeTreeText(false), expected);
    const std::string file = (test::MakeTempDir("box") / "native.kest").string();
    b.box.ExportCurrentTreeToFile(file);
    // The file must hold the same bytes as the text, with no line-end translation and nothing
    // added.
    EXPECT_EQ(test::ReadFileBytes(file), expected);
  }
}

TEST(TreeBoxExport, NativeFormatCarriesARootMoveMadeOnTheDisplay) {
  TBox b;
  ASSERT_TRUE(b.box.SetTreeList(ListOf(test::FiveTaxa()), false));
  // The text ends with a newline; it is removed first, so that the search from the back finds the
  // one before the last line.
  auto lastLine = [&] {
    std::string s = b.box.NativeTreeText(false);
    s.pop_back();
    return s.substr(s.rfind('\n') + 1);
  };
  // ((A,B),(C,(D,E))) written with a three-way root.
  EXPECT_EQ(lastLine(), "#KESTTree=(1,2,(3,(4,5)));");
  b.box.FocusOnBranch(b.box.IndexOfOTUName("C"));
  b.box.MoveRoot();
  const std::string moved = lastLine();
  EXPECT_NE(moved, "#KESTTree=(1,2,(3,(4,5)));");
  // What follows the equals sign is Newick with taxon numbers for names, so C appears as "3".
  const TParsed p = ParseNewick(moved.substr(moved.find('=') + 1));
  // The position of C among the root's children is left open; it just has to be one of them by
  // itself.
  bool cAtTop = false;
  for (const auto& c : p.rootChildren) cAtTop = cAtTop || c == std::set<std::string>{"3"};
  EXPECT_TRUE(cAtTop) << moved;
  b.box.SetTreeListRooted(true);
}

}  // namespace tree_box_test
}  // namespace kest
