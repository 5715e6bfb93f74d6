// Re-rooting: on an outgroup against R's ape (tests/data/tree/rooting/make_fixture.R), at the midpoint of
// a branch, and the node procedures' worked cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "support/TestSupport.h"
#include "tree/FpNodeTreeDataAdapter.h"
#include "tree/TreeList.h"
#include "tree/TreeProcs.h"
#include "tree/TreeTestUtil.h"

namespace kest {
namespace {

using test::ReadNewick;

// The rooted clades (every node but the root) as sorted name lists.
std::set<std::string> RootedClades(const TTreeList& list, int t) {
  auto clades = test::Clades(list, t);
  const int root = list[t].FindRoot();
  std::set<std::string> out;
  for (int v = 0; v < static_cast<int>(clades.size()); ++v) {
    if (v != root) out.insert(test::CladeKey(clades[static_cast<size_t>(v)]));
  }
  return out;
}

TEST(OutgroupRooting, GivesTheTopologyOfApesRoot) {
  std::ifstream in(test::DataPath("tree/rooting/ape_root.txt"));
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string unrooted, outgroup, rooted;
    std::getline(s, unrooted, '\t');
    std::getline(s, outgroup, '\t');
    std::getline(s, rooted, '\t');
    auto list = ReadNewick(unrooted);
    ASSERT_TRUE(list) << unrooted;
    TStringList names;
    names.SetCommaText(outgroup);
    list->MarkOutgroupOtus(names);
    const double before = list->GetItems(0)->SBL();
    RootTreeDataOnOutgroup(*list->GetItems(0));
    list->isRooted = true;
    auto ape = ReadNewick(rooted, &list->OTUNames);
    ASSERT_TRUE(ape) << rooted;
    EXPECT_EQ(RootedClades(*list, 0), RootedClades(*ape, 0)) << unrooted << " on " << outgroup;
    // The cut branch is split, not lengthened: the tree keeps its total length.
    EXPECT_NEAR(list->GetItems(0)->SBL(), before, 1e-9);
    // The outgroup ends up second at the root.
    const TTreeData& t = (*list)[0];
    const TNodeInfo root = t.GetNode(t.FindRoot() - t.NoOfOTUs());
    const auto clades = test::Clades(*list, 0);
    EXPECT_EQ(clades[static_cast<size_t>(root.des2)].size(), static_cast<size_t>(names.Count()));
    EXPECT_GE(FindIngroupRoot(t), 0);
    ++cases;
  }
  EXPECT_EQ(cases, 25);
}

// A small linked tree: ((A:1,B:3):2,(C:1,(D:1,E:6):1):1), numbered as the adapter numbers it.
struct TSmallTree {
  TFpNodeTreeDataAdapter adapter;
  std::unique_ptr<TTreeList> list;
  TSmallTree() {
    list = ReadNewick("((A:1,B:3):2,(C:1,(D:1,E:6):1):1);");
    adapter.SetTreeData((*list)[0]);
  }
  TNode* Tip(int i) { return adapter.Nodes[static_cast<size_t>(i)].get(); }
  TNode* Parent(int a, int b) {
    for (auto& v : adapter.Nodes)
      if (v->des1 && ((v->des1 == Tip(a) && v->des2 == Tip(b)) || (v->des1 == Tip(b) && v->des2 == Tip(a))))
        return v.get();
    return nullptr;
  }
};

double FarthestBelow(const TNode* v, double above) {
  if (v->otu) return above + v->blen;
  return std::max(FarthestBelow(v->des1, above + v->blen), FarthestBelow(v->des2, above + v->blen));
}

TEST(MoveRoot, MidpointOnADeeperBranchBalancesTheFarthestTips) {
  TSmallTree t;
  TNode* root = t.adapter.Root;
  SetChildHeights(root);
  // The longest path runs from B to E (13); its middle lies on the branch above (D,E).
  TNode* de = t.Parent(3, 4);
  MoveRoot(root, de, true, false);
  ASSERT_TRUE(root->des1 == de || root->des2 == de);
  const double a = FarthestBelow(root->des1, 0), b = FarthestBelow(root->des2, 0);
  EXPECT_NEAR(a, b, 1e-12);
  EXPECT_NEAR(a, 6.5, 1e-12);  // half the longest path on each side
  ComputeNodeSizes(root);
  EXPECT_EQ(root->size, 5);
}

TEST(MoveRoot, ShortBranchIsSplitInProportion) {
  TSmallTree t;
  TNode* root = t.adapter.Root;
  SetChildHeights(root);
  TNode* d = t.Tip(3);  // D: length 1, far shorter than the difference of its up and down heights
  const double u = d->outDistance, down = d->downDistance;
  MoveRoot(root, d, true, false);
  EXPECT_NEAR(d->blen, u / (u + down), 1e-12);
  EXPECT_NEAR(GetSiblingNode(d)->blen, down / (u + down), 1e-12);
}

TEST(MoveRoot, RootChildKeepsNineTenthsWithoutMidpoint) {
  TSmallTree t;
  TNode* root = t.adapter.Root;
  SetChildHeights(root);
  TNode* ab = t.Parent(0, 1);
  TNode* other = GetSiblingNode(ab);
  MoveRoot(root, ab, false, false);
  EXPECT_DOUBLE_EQ(ab->blen, 1.8);
  EXPECT_DOUBLE_EQ(other->blen, 1.2);
  MoveRoot(root, ab, false, true);  // keep: nothing moves
  EXPECT_DOUBLE_EQ(ab->blen, 1.8);
}

TEST(NodeProcedures, MarkedCladeAndOutgroupRoot) {
  TSmallTree t;
  TNode* root = t.adapter.Root;
  ComputeNodeSizes(root);
  const int nodes = t.adapter.NoOfNodes;
  EXPECT_EQ(FindMarkedClade(root, nodes), nullptr);
  for (int i = 0; i < 5; ++i) t.Tip(i)->inTaxaSet = true;
  EXPECT_EQ(FindMarkedClade(root, nodes), root);
  for (int i = 0; i < 5; ++i) t.Tip(i)->inTaxaSet = i == 3 || i == 4;
  EXPECT_EQ(FindMarkedClade(root, nodes), t.Parent(3, 4));
  // Unmarked A and B form a clade smaller than the marked rest: its sibling is the answer.
  for (int i = 0; i < 5; ++i) t.Tip(i)->inTaxaSet = i >= 2;
  EXPECT_EQ(FindMarkedClade(root, nodes), GetSiblingNode(t.Parent(0, 1)));

  for (int i = 0; i < 5; ++i) t.Tip(i)->inTaxaSet = i == 3 || i == 4;
  EXPECT_EQ(FindOutgroupRootNode(root), t.Parent(3, 4));
  for (int i = 0; i < 5; ++i) t.Tip(i)->inTaxaSet = false;
  EXPECT_EQ(FindOutgroupRootNode(root), root);
}

TEST(NodeProcedures, SortsAndDepths) {
  auto list = ReadNewick("(((A,B),C),((D,E),(F,(G,H))));");
  TFpNodeTreeDataAdapter a;
  a.SetTreeData((*list)[0]);
  TNode* root = a.Root;
  ComputeNodeSizes(root);
  SortChildrenBySize(root);
  EXPECT_EQ(root->des1->size, 5);
  EXPECT_EQ(root->des2->size, 3);
  SortChildrenByMinOTU(root);
  EXPECT_EQ(root->des1->firstOtu, 1);

  for (auto& v : a.Nodes) v->stats = 10;
  ComputeCondensedDepths(root, 50);
  for (int k = 8; k < 14; ++k) EXPECT_EQ(a.Nodes[static_cast<size_t>(k)]->depth, root->depth) << k;

  // Every node's first side has the smaller key: the largest integer key or the smallest text key of
  // its tips.
  auto sideKey = [](TNode* side, auto key, auto merge) {
    auto best = key(*side);
    bool first = true;
    for (TNode* v : ClusterPreOrder(side)) {
      if (v->des1) continue;
      best = first ? key(*v) : merge(best, key(*v));
      first = false;
    }
    return best;
  };
  auto byNumber = [](const TNode& v) { return -v.index; };
  auto larger = [](int32_t a, int32_t b) { return std::max(a, b); };
  SortByIntegerKey(root, byNumber);
  for (TNode* v : ClusterPreOrder(root))
    if (v->des1)
      EXPECT_LE(sideKey(v->des1, byNumber, larger), sideKey(v->des2, byNumber, larger)) << v->index;
  auto byLetter = [](const TNode& v) { return std::string(1, static_cast<char>('z' - v.index)); };
  auto smaller = [](const std::string& a, const std::string& b) { return std::min(a, b); };
  SortByNameKey(root, byLetter);
  for (TNode* v : ClusterPreOrder(root))
    if (v->des1)
      EXPECT_LE(sideKey(v->des1, byLetter, smaller), sideKey(v->des2, byLetter, smaller)) << v->index;

  std::vector<TNode*> tips;
  CollectTipsWithRootDistance(root, tips);
  EXPECT_EQ(tips.size(), 8u);

  bool called = false;
  std::string first, last;
  EXPECT_TRUE(GetTipDateRange(root, first, last, [&](const TNode& v, TDateTime& d) {
    called = true;
    if (v.index > 2) return false;
    d = EncodeDate(2000 + v.index, 1, 1);
    return true;
  }));
  EXPECT_TRUE(called);
  EXPECT_EQ(first, DateToStr(EncodeDate(2001, 1, 1)));
  EXPECT_EQ(last, DateToStr(EncodeDate(2002, 1, 1)));
}

TEST(Adapter, CountsAndIngroupRoot) {
  auto list = ReadNewick("((A:1,B:1):1,C:2);");
  list->MarkOutgroupOtu("C");
  TFpNodeTreeDataAdapter a;
  a.SetTreeData((*list)[0]);
  int32_t in = 0, out = 0;
  a.CountIngroupOutgroup(in, out);
  EXPECT_EQ(in, 2);
  EXPECT_EQ(out, 1);
  auto five = ReadNewick("((A,B),(C,(D,E)));");
  five->MarkOutgroupOtu("D");
  TTreeData& t = *five->GetItems(0);
  const int32_t ingroupRoot = FindIngroupRoot(t);
  // Re-rooted on D, the ingroup root joins A, B, C and E.
  RootTreeDataOnOutgroup(t);
  const TNodeInfo r = t.GetNode(t.FindRoot() - 5);
  EXPECT_EQ(r.des2, 3);
  EXPECT_EQ(r.des1, ingroupRoot);
  EXPECT_EQ(test::Clades(*five, 0)[static_cast<size_t>(ingroupRoot)].size(), 4u);
}

TEST(SimpleTrees, ReRootKeepsEveryTaxonOnce) {
  // ((0,1)5,(2,(3,4)6)7)8 as simple nodes.
  TSimpleTreeNodeArray nodes;
  for (int i = 0; i < 9; ++i) {
    nodes.push_back(std::make_unique<TSimpleTreeNode>());
    nodes.back()->NodeIndex = i;
    nodes.back()->IsOTU = i < 5;
  }
  auto link = [&](int p, int a, int b) {
    nodes[p]->Des1 = nodes[a].get();
    nodes[p]->Des2 = nodes[b].get();
    nodes[a]->Ancestor = nodes[b]->Ancestor = nodes[p].get();
  };
  link(5, 0, 1);
  link(6, 3, 4);
  link(7, 2, 6);
  link(8, 5, 7);
  ReRootSimpleTree(nodes[8].get(), nodes[3].get());
  auto leaves = TSimpleTreeNode::GetLeafIndices(nodes[8].get());
  std::sort(leaves.begin(), leaves.end());
  EXPECT_EQ(leaves, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(nodes[8]->Des2, nodes[3].get());  // the taxon was in the second root clade
  EXPECT_EQ(TSimpleTreeNode::GetLeafIndices(nodes[8]->Des1).size(), 4u);

  for (int i = 0; i < 5; ++i) nodes[i]->SavedOutgroup = i == 0 || i == 1;
  EXPECT_EQ(FindMarkedSimpleClade(nodes[8].get(), 9), nodes[5].get());
}

}  // namespace
}  // namespace kest
