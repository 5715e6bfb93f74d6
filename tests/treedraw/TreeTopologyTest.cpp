// Re-rooting, orderings, support values and outgroups on small trees worked out by hand.
#include <gtest/gtest.h>

#include "TreeDrawTestUtil.h"
#include "core/StringList.h"

namespace kest {
namespace {

using test::TFixedControl;
using test::TPairTree;

std::vector<std::string> TipOrder(const TTreeCustomControl& c) {
  std::vector<std::string> names;
  c.AddTipNames(c.Root->index, names);
  return names;
}

std::vector<std::string> Cluster(const TNode* v) {
  std::vector<std::string> names;
  std::vector<const TNode*> stack{v};
  while (!stack.empty()) {
    const TNode* q = stack.back();
    stack.pop_back();
    if (q->otu) {
      names.push_back(q->name);
      continue;
    }
    stack.push_back(q->des2);
    stack.push_back(q->des1);
  }
  return names;
}

// ((A:2,B:0.5)5:0.5,(C:1,D:1)6:0.5)7: the longest path A..C has its midpoint exactly at node 5.
TPairTree MidpointAtNode() {
  return {{"A", "B", "C", "D"}, {{0, 1}, {2, 3}, {4, 5}}, {2, 0.5, 1, 1, 0.5, 0.5}, {}};
}

TEST(TreeTopology, MidpointAtANodeUsesTheHighestQualifyingBranch) {
  TFixedControl f;
  f.Load(MidpointAtNode(), false);
  const TTreeCustomControl& c = f.c;
  EXPECT_EQ(Cluster(c.Root->des1), (std::vector<std::string>{"A", "B"}));
  EXPECT_DOUBLE_EQ(c.Root->des1->blen, 0);  // the root sits at node 5's end of its branch
  EXPECT_DOUBLE_EQ(c.Root->des2->blen, 1);
  EXPECT_DOUBLE_EQ(c.Root->height, 2);
  f.c.MakeRootOnMidPoint();  // already there: nothing moves
  EXPECT_DOUBLE_EQ(c.Root->des1->blen, 0);
  EXPECT_DOUBLE_EQ(c.Root->des2->blen, 1);
  EXPECT_EQ(c.FocusIndex, 0);
}

TEST(TreeTopology, MoveRootAlongAndOffTheRootEdge) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  TTreeCustomControl& c = f.c;
  c.FocusOnNode(8);  // a node, not a branch: the focus point is the node itself
  c.MoveRoot();
  EXPECT_DOUBLE_EQ(c.Node(8)->blen, 0);
  EXPECT_DOUBLE_EQ(c.Node(6)->blen, 3);
  EXPECT_DOUBLE_EQ(c.Root->height, 4);
  EXPECT_TRUE(c.IsRootFocused());
  for (int i : {1, 2, 6}) EXPECT_TRUE(c.Node(i)->marked) << i;  // the smaller root cluster
  for (int i : {3, 4, 5}) EXPECT_FALSE(c.Node(i)->marked) << i;
  std::vector<std::string> side;
  c.GetRootSideTaxa(side);
  EXPECT_EQ(side, (std::vector<std::string>{"A", "B"}));

  c.BuildTree();
  ASSERT_EQ(c.Node(8)->x, c.Root->x);  // a root branch of no drawn length
  c.FocusOnBranch(8);
  c.FocusPoint = {c.Root->x, c.Node(8)->y};
  c.MoveRoot();
  EXPECT_DOUBLE_EQ(c.Node(8)->blen, 0);
  EXPECT_DOUBLE_EQ(c.Node(6)->blen, 3);

  c.MoveRootOffChild();  // moves a tenth of the other side back
  EXPECT_NEAR(c.Node(8)->blen, 0.3, 1e-12);
  EXPECT_NEAR(c.Node(6)->blen, 2.7, 1e-12);
  EXPECT_EQ(c.FocusIndex, 0);

  c.FocusOnBranch(7);  // inside the cluster of 8: a real re-rooting on the branch above (D,E)
  c.MoveRoot();
  EXPECT_EQ(Cluster(c.Root->des1).size() + Cluster(c.Root->des2).size(), 5u);
  const TNode* de = c.Root->des1->size == 2 ? c.Root->des1 : c.Root->des2;
  EXPECT_EQ(Cluster(de), (std::vector<std::string>{"D", "E"}));
  EXPECT_TRUE(c.Node(4)->marked);
  EXPECT_FALSE(c.Node(1)->marked);
  EXPECT_EQ(c.Root->size, 5);
}

TEST(TreeTopology, RootingByOutgroupAndByTaxa) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), false);
  TTreeCustomControl& c = f.c;
  TStringList names;
  names.Add("C");
  const std::vector<std::string> before = TipOrder(c);
  c.MakeRootByTaxa(names, false);  // never rooted by hand: nothing
  EXPECT_EQ(TipOrder(c), before);

  c.SetOutgroupMember(4, true);
  c.SetOutgroupMember(5, true);
  EXPECT_TRUE(c.HasOutgroup());
  c.MakeRootByOutgroup(false);
  EXPECT_EQ(Cluster(c.Root->des2), (std::vector<std::string>{"D", "E"}));
  EXPECT_FALSE(c.IsOutgroupInFirstCluster());
  EXPECT_EQ(c.FindOutgroupRootIndex(), c.Root->des2->index);

  c.FocusOnBranch(3);  // hand rooting marks a side, after which rooting by taxa works
  c.MoveRoot();
  ASSERT_TRUE(c.HasMarkedNodes());
  TStringList ab;
  ab.Add("a");  // names match with ASCII case ignored
  ab.Add("B");
  c.MakeRootByTaxa(ab, false);
  EXPECT_EQ(Cluster(c.Root->des2), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(c.Node(1)->marked);
  EXPECT_FALSE(c.Node(3)->marked);
}

TEST(TreeTopology, OrderingsAndFlips) {
  // ((A,B),(C,(D,E))) rooted as written.
  TPairTree t{{"A", "B", "C", "D", "E"}, {{0, 1}, {3, 4}, {2, 6}, {5, 7}}, {}, {}};
  TFixedControl f;
  f.Load(t, true);
  TTreeCustomControl& c = f.c;
  c.SortBalanced();
  EXPECT_EQ(TipOrder(c), (std::vector<std::string>{"D", "E", "C", "A", "B"}));
  c.SortInInputOrder();
  EXPECT_EQ(TipOrder(c), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  c.FocusOnNode(8);
  c.FlipCluster();
  EXPECT_EQ(TipOrder(c), (std::vector<std::string>{"A", "B", "D", "E", "C"}));
  c.FlipAllCluster();
  EXPECT_EQ(TipOrder(c), (std::vector<std::string>{"A", "B", "C", "E", "D"}));
  c.FocusOnNode(2);
  c.FlipCluster();  // a tip: nothing
  EXPECT_EQ(TipOrder(c), (std::vector<std::string>{"A", "B", "C", "E", "D"}));
}

TEST(TreeTopology, SupportValuesAndHeights) {
  struct {
    double maxStats, value;
    int stats;
  } cases[] = {{0, 72.5, 73}, {0, 71.4, 71}, {0, -1, -1}, {200, 150, 75}, {0, -1e-14, 0}};
  for (const auto& k : cases) {
    TPairTree t = test::FiveTaxa();
    t.stats = {0, 0, 0, 0, 0, k.value, 0, 0};
    TFixedControl f;
    f.c.MaxStats = k.maxStats;
    f.Load(t, true);
    EXPECT_EQ(f.c.Node(6)->stats, k.stats) << k.value;
  }
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.UseAverageHeights = true;
  f.c.ComputeNodeHeights();
  // Node 8: ((C 3 + 0) x 1 + (7: 2 + 1) x 2) / 3 = 3; its height the mean of 3 and 3.
  EXPECT_DOUBLE_EQ(f.c.Node(8)->avgDownDistance, 3);
  EXPECT_DOUBLE_EQ(f.c.Node(9)->height, (2 + 1 + 1 + 3) / 2.0);

  TFixedControl g;
  g.Load(test::FiveTaxa(), true);
  g.c.HeightsAreTimes = true;
  g.c.NodeHeightFunc = [](TTreeData& tree) {
    for (int j = 0; j < 8; ++j) tree.SetBLen(j, 2 * tree.GetBLen(j));
  };
  g.c.ComputeNodeHeights();
  EXPECT_DOUBLE_EQ(g.c.Root->height, 8);
  EXPECT_DOUBLE_EQ(g.c.Node(8)->height, 6);
  EXPECT_DOUBLE_EQ(g.c.Node(1)->height, 2);
}

TEST(TreeTopology, OutgroupRemovedCopyAndNames) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.SetOutgroupMember(4, true);
  f.c.SetOutgroupMember(5, true);
  f.c.FocusOnNode(7);
  std::string name, group;
  f.c.GetFocusedNodeName(name, group);
  EXPECT_EQ(name, "node-7");
  TTreeData out(5, true, false, false);
  std::vector<std::string> names;
  f.c.GetTreeDataAndNames(out, names);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(out.NoOfOTUs(), 3);
  EXPECT_DOUBLE_EQ(out.GetBLen(2), 3 + 1);  // C's branch takes its removed parent's

  // The copy takes the other control's display settings.
  TFixedControl g;
  g.Load(test::FiveTaxa(), true);
  f.c.SetTreeStyle(tsCircle);
  f.c.SetBLenScale(50);
  f.c.SetCenterMargin(40);
  f.c.SetShowNodeIds(true);
  g.c.AssignTreeAttrib(f.c);
  EXPECT_EQ(g.c.TreeStyle(), tsCircle);
  EXPECT_DOUBLE_EQ(g.c.BLenScale(), 50);
  EXPECT_EQ(g.c.CenterMargin(), 40);
  EXPECT_TRUE(g.c.ShowNodeIds());
  EXPECT_DOUBLE_EQ(g.c.Root->radius, 300 * 0.4);
}

}  // namespace
}  // namespace kest
