// Random trees from R ape rtree against ape, phangorn and DendroPy (tests/data/treedraw/make_peer_trees.sh):
// midpoint rooting, node heights, leaf order and positions of trees kept rooted, and the unrooted splits
// that survive re-rooting, flips and orderings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "TreeDrawTestUtil.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

// FNV-1a over raw bytes. Passing an earlier result as h continues that hash, which is how Digest
// chains its keys; with size 0 the result is h itself.
uint64_t Fnv(const void* data, size_t size, uint64_t h = 0xcbf29ce484222325ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

uint64_t NameKey(const std::string& s) {
  return Fnv(s.data(), s.size());
}

// One number for a whole set of keys. The copy is sorted first, so the order in which nodes were
// visited does not matter, but a repeated key still changes the result. An empty set gives the
// starting hash value.
uint64_t Digest(std::vector<uint64_t> keys) {
  std::sort(keys.begin(), keys.end());
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint64_t k : keys) {
    unsigned char b[8];
    // Bytes are taken lowest first by shifting, not by copying memory, so the digest is the same
    // whatever the byte order of the host.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(k >> (8 * i));
    h = Fnv(b, 8, h);
  }
  return h;
}

// The expected values for one tree. splitLengths and depths carry no keys of their own: they are
// listed in ascending order of split key and clade key, so a test must sort the same way before
// comparing by index. The two root vectors hold the two branch lengths at the root, the shorter
// first.
struct TPeerTree {
  int index = 0, tips = 0;
  std::string newick;
  size_t splitCount = 0;
  uint64_t splitDigest = 0, depthDigest = 0, apeClades = 0, dendropyClades = 0;
  std::vector<double> splitLengths, depths, apeRoot, dendropyRoot;
  std::vector<std::string> order;
};

// Reads up to the first token that is not a number, normally the end of the line, so it must be
// the last read from a line.
std::vector<double> Numbers(std::istringstream& in) {
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// A "tree" line opens a record and the lines after it fill that record, so it has to come before
// them. A fixture that cannot be opened gives an empty list, which the test on the number of trees
// reports.
std::vector<TPeerTree> ReadPeerTrees() {
  std::ifstream in(test::DataPath("treedraw/peer_trees.txt"));
  std::vector<TPeerTree> trees;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "tree") {
      trees.emplace_back();
      s >> trees.back().index >> trees.back().tips;
      continue;
    }
    TPeerTree& t = trees.back();
    // Takes the clade count that stands before the digest on the two clade lines; it is read only
    // to get past it.
    size_t count = 0;
    if (word == "rooted") {
      s >> t.newick;
    } else if (word == "splits") {
      s >> t.splitCount >> t.splitDigest;
      t.splitLengths = Numbers(s);
    } else if (word == "depths") {
      s >> t.depthDigest;
      t.depths = Numbers(s);
    } else if (word == "ape_clades") {
      s >> count >> t.apeClades;
    } else if (word == "dendropy_clades") {
      s >> count >> t.dendropyClades;
    } else if (word == "ape_root") {
      t.apeRoot = Numbers(s);
    } else if (word == "dendropy_root") {
      t.dendropyRoot = Numbers(s);
    } else if (word == "order") {
      std::string names;
      s >> names;
      std::stringstream parts(names);
      for (std::string n; std::getline(parts, n, ',');) t.order.push_back(n);
    }
  }
  return trees;
}

// The clade key of every node of a control, by node number.
std::vector<uint64_t> CladeKeys(const TTreeCustomControl& c) {
  // Nodes are numbered from 1, so slot 0 stays unused.
  std::vector<uint64_t> key(static_cast<size_t>(c.GetNoOfNodes()) + 1, 0);
  std::vector<TNode*> stack{c.Root}, post;
  while (!stack.empty()) {
    TNode* v = stack.back();
    stack.pop_back();
    post.push_back(v);
    if (!v->otu) {
      stack.push_back(v->des1);
      stack.push_back(v->des2);
    }
  }
  // The walk down lists a parent before its children, so going backwards has both child keys
  // ready. XOR ignores child order: ((A,B),C) and (C,(B,A)) both get A^B^C at the root, and flips
  // leave clade keys alone.
  for (auto it = post.rbegin(); it != post.rend(); ++it) {
    TNode* v = *it;
    key[v->index] = v->otu ? NameKey(v->name) : key[v->des1->index] ^ key[v->des2->index];
  }
  return key;
}

// Unrooted splits of a node-pair tree with their lengths, the two root branches joined.
void Splits(const TTreeData& tree, const std::vector<std::string>& names, uint64_t& digest,
            std::vector<double>& lengths, size_t& count) {
  const int n = tree.NoOfOTUs();
  std::vector<uint64_t> key(static_cast<size_t>(2 * n - 1), 0);
  for (int i = 0; i < n; ++i) key[i] = NameKey(names[i]);
  // Re-rooting leaves parents numbered below children: key them children first, from a walk down.
  std::vector<int> order;
  // Here nodes count from 0: tips are 0 to n-1 and interior node v is entry v - n.
  const int root = tree.FindRoot();
  std::vector<int> stack{root};
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    order.push_back(v);
    if (v >= n) {
      stack.push_back(tree.GetNode(v - n).des1);
      stack.push_back(tree.GetNode(v - n).des2);
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (*it >= n) key[*it] = key[tree.GetNode(*it - n).des1] ^ key[tree.GetNode(*it - n).des2];
  const uint64_t all = key[root];
  std::map<uint64_t, double> split;
  for (int v = 0; v < 2 * n - 1; ++v)
    if (v != root) split[std::min(key[v], all ^ key[v])] += tree.GetBLen(v);
  std::vector<uint64_t> keys;
  lengths.clear();
  // The map runs in ascending key order, which is the order of the expected lengths.
  for (const auto& [k, len] : split) {
    keys.push_back(k);
    lengths.push_back(len);
  }
  count = keys.size();
  digest = Digest(keys);
}

class TreePeer : public ::testing::Test {
 protected:
  // The fixture is parsed once and shared by the tests, which only read it.
  static void SetUpTestSuite() { FTrees = new std::vector<TPeerTree>(ReadPeerTrees()); }
  static void TearDownTestSuite() { delete FTrees; }
  static std::vector<TPeerTree>* FTrees;

  // Members are destroyed in reverse order, so the control goes before the names and the list it
  // was loaded from.
  struct TLoaded {
    std::unique_ptr<TTreeList> list;
    std::vector<std::string> names;
    std::unique_ptr<test::TFixedControl> f;
  };
  static TLoaded Load(const TPeerTree& t, bool rooted) {
    TLoaded l;
    l.list = std::make_unique<TTreeList>();
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(l.list->ImportFromNewick(t.newick, nullptr));
    for (int i = 0; i < l.list->NoOfOTUs(); ++i) l.names.push_back(l.list->GetOTUName(i));
    l.f = std::make_unique<test::TFixedControl>();
    l.f->c.LoadTreeData((*l.list)[0], l.names);
    // Set before the tree is prepared and built: false is the case tested for midpoint rooting,
    // true the one that keeps the root of the Newick string.
    l.f->c.isRooted = rooted;
    l.f->c.PrepareTree();
    l.f->c.BuildTree();
    return l;
  }
};
std::vector<TPeerTree>* TreePeer::FTrees = nullptr;

TEST_F(TreePeer, FixtureHoldsFiftyTreesOfTwentyToFiveHundredTips) {
  ASSERT_EQ(FTrees->size(), 50u);
  for (const TPeerTree& t : *FTrees) {
    EXPECT_GE(t.tips, 20);
    EXPECT_LE(t.tips, 500);
    // The split test checks only the count before indexing splitLengths, so the two must agree
    // here.
    EXPECT_EQ(t.splitLengths.size(), t.splitCount);
  }
}

TEST_F(TreePeer, UnrootedTreesAreRootedAtTheMidpoint) {
  for (const TPeerTree& t : *FTrees) {
    SCOPED_TRACE(t.index);
    TLoaded l = Load(t, false);
    const TTreeCustomControl& c = l.f->c;
    ASSERT_EQ(c.NoOfOTUs(), t.tips);
    const std::vector<uint64_t> key = CladeKeys(c);
    std::vector<uint64_t> clades;
    // Interior nodes without the last number, which is taken to be the root: with 20 tips and 39
    // nodes, k runs from 21 to 38.
    for (int k = t.tips + 1; k < c.GetNoOfNodes(); ++k) clades.push_back(key[k]);
    EXPECT_EQ(Digest(clades), t.apeClades);
    EXPECT_EQ(Digest(clades), t.dendropyClades);
    ASSERT_EQ(t.apeRoot.size(), 2u);
    ASSERT_EQ(t.dendropyRoot.size(), 2u);
    double a = c.Root->des1->blen, b = c.Root->des2->blen;
    // Which child is des1 is arbitrary, so the pair is put shorter first like the fixture.
    if (a > b) std::swap(a, b);
    EXPECT_NEAR(a, t.apeRoot[0], 1e-9);
    EXPECT_NEAR(b, t.apeRoot[1], 1e-9);
    EXPECT_NEAR(a, t.dendropyRoot[0], 1e-9);
    EXPECT_NEAR(b, t.dendropyRoot[1], 1e-9);
  }
}

TEST_F(TreePeer, RootedTreesKeepHeightsOrderAndPositions) {
  for (const TPeerTree& t : *FTrees) {
    SCOPED_TRACE(t.index);
    TLoaded l = Load(t, true);
    const TTreeCustomControl& c = l.f->c;
    const std::vector<uint64_t> key = CladeKeys(c);
    std::vector<std::pair<uint64_t, const TNode*>> nodes;
    std::vector<uint64_t> keys;
    for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
      nodes.push_back({key[i], c.Node(i)});
      keys.push_back(key[i]);
    }
    // Fatal, since equal key sets are what make the i-th sorted node match the i-th depth below.
    ASSERT_EQ(Digest(keys), t.depthDigest);
    std::sort(nodes.begin(), nodes.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    ASSERT_EQ(nodes.size(), t.depths.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      const TNode* v = nodes[i].second;
      const double depth = t.depths[i];
      // Heights are measured from the root's height down; the fixture's depths from the root.
      EXPECT_NEAR(c.Root->height - v->height, depth, 1e-9) << v->index;
      int edges = 0;
      for (const TNode* a = v; a->anc; a = a->anc) ++edges;
      // Allows half a unit of x for each branch on the way to the root, as when every branch is
      // rounded by itself: 2 units at 4 edges, practically none at the root.
      EXPECT_LE(std::fabs(v->x - c.XScale * depth), 0.5 * edges + 1e-9) << v->index;
    }
    std::vector<const TNode*> tips;
    for (int i = 1; i <= c.NoOfOTUs(); ++i) tips.push_back(c.Node(i));
    std::sort(tips.begin(), tips.end(), [](const TNode* p, const TNode* q) { return p->y < q->y; });
    std::vector<std::string> order;
    for (const TNode* v : tips) order.push_back(v->name);
    EXPECT_EQ(order, t.order);
  }
}

TEST_F(TreePeer, ReRootingFlipsAndOrderingsKeepTheUnrootedSplits) {
  for (const TPeerTree& t : *FTrees) {
    SCOPED_TRACE(t.index);
    TLoaded l = Load(t, false);
    TTreeCustomControl& c = l.f->c;
    const int n = c.NoOfOTUs();
    // The steps run in turn on one control, so each starts from the tree the previous one left.
    // The first does nothing and checks the tree as loaded.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"midpoint", [] {}},
        {"move root",
         [&] {
           c.FocusOnNode(n / 2);
           c.MoveRoot();
         }},
        {"move root inside",
         [&] {
           // An interior node: with n = 20 this is 26, above the tips 1 to 20.
           c.FocusOnBranch(n + (n - 1) / 3);
           c.MoveRoot();
         }},
        {"flip all",
         [&] {
           // Falls back to the root when its first child is a tip, so the focus is on a node with
           // children.
           c.FocusOnNode(c.Root->des1->otu ? c.Root->index : c.Root->des1->index);
           c.FlipAllCluster();
         }},
        {"flip",
         [&] {
           c.FocusOnNode(c.Root->index);
           c.FlipCluster();
         }},
        {"balanced", [&] { c.SortBalanced(); }},
        {"input order", [&] { c.SortInInputOrder(); }},
        {"by year", [&] { c.SortByYear(); }},
    };
    for (const auto& [name, step] : steps) {
      SCOPED_TRACE(name);
      step();
      TTreeData out(n, true, false, false);
      c.GetTreeData(out);
      uint64_t digest = 0;
      size_t count = 0;
      std::vector<double> lengths;
      Splits(out, l.names, digest, lengths, count);
      // Count and digest are fatal checks because the lengths can be compared by index only when
      // both sides hold the same splits.
      ASSERT_EQ(count, t.splitCount);
      ASSERT_EQ(digest, t.splitDigest);
      for (size_t i = 0; i < lengths.size(); ++i) ASSERT_NEAR(lengths[i], t.splitLengths[i], 1e-9) << i;
    }
  }
}

}  // namespace
}  // namespace kest
