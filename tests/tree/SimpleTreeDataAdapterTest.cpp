/*
 * Checks the tree adapter on small trees whose results can be worked out by hand, and its
 * distances and common ancestors against values from ape. Most tests read Newick text, load the
 * tree into the adapter, query or change the linked nodes, and in places export them into a
 * TTreeData sized for the taxa left. Queries on nodes need a load first, while
 * GetPatristicDistances and SetDefaultOutgroup take the tree themselves. Tips are numbered from 0
 * and internal nodes follow them, so the root of a six-taxon tree is node 10.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>

#include "core/KestErrors.h"
#include "core/LongintList.h"
#include "support/TestSupport.h"
#include "tree/NodeTimeData.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeList.h"
#include "tree/TreeTestUtil.h"

namespace kest {
namespace {

// The order fixes the taxon numbers the tests use as plain indexes: A is 0, C is 2, F is 5.
const TStringList kSix{"A", "B", "C", "D", "E", "F"};

std::unique_ptr<TTreeList> Read(const std::string& text, const TStringList& names = kSix) {
  auto list = test::ReadNewick(text, &names);
  EXPECT_TRUE(list) << text;
  return list;
}

// Tip names below a node, sorted and joined by "|".
std::string Clade(const TSimpleTreeDataAdapter& a, int32_t node) {
  // The set sorts the names, so the result does not depend on the order in which the children are
  // linked.
  std::set<std::string> names;
  const TSimpleTreeNode* v = a.Nodes[static_cast<size_t>(node)].get();
  if (v->IsOTU) return v->SequenceName;
  for (const int32_t t : TSimpleTreeNode::GetLeafIndices(v))
    names.insert(a.Nodes[static_cast<size_t>(t)]->SequenceName);
  std::string out;
  for (const auto& s : names) out += (out.empty() ? "" : "|") + s;
  return out;
}

// Values stay text because the same reader serves distances and clade names; the tests convert
// them where needed.
struct TApeTree {
  std::unique_ptr<TTreeList> list;
  std::map<std::pair<std::string, std::string>, std::string> value;  // keyed both ways
};

// Line k of the Newick file, counted from 0, is the tree that rows starting with k refer to. Rows
// are split at white space, so names and values must not contain any. A row for a tree that was
// not read makes at() throw.
std::vector<TApeTree> ReadApe(const std::string& valuesFile) {
  std::vector<TApeTree> trees;
  std::istringstream nwk(test::ReadFileBytes(test::DataPath("splits/ape_trees.nwk")));
  std::string line;
  while (std::getline(nwk, line)) {
    TApeTree t;
    t.list = std::make_unique<TTreeList>();
    EXPECT_TRUE(t.list->ImportFromNewick(line, nullptr)) << line;
    trees.push_back(std::move(t));
  }
  std::istringstream in(test::ReadFileBytes(test::DataPath("splits/" + valuesFile)));
  while (std::getline(in, line)) {
    std::istringstream row(line);
    int k = 0;
    std::string a, b, v;
    row >> k >> a >> b >> v;
    trees.at(static_cast<size_t>(k)).value[{a, b}] = v;
    trees.at(static_cast<size_t>(k)).value[{b, a}] = v;
  }
  return trees;
}

TEST(SimpleTreeDataAdapter, PatristicDistancesEqualApeCophenetic) {
  const auto trees = ReadApe("ape_cophenetic.txt");
  ASSERT_EQ(trees.size(), 20u);
  size_t pairs = 0;
  for (size_t k = 0; k < trees.size(); ++k) {
    const TTreeList& list = *trees[k].list;
    const int n = list.GetNoOfOTUs();
    // Both ways of loading must give the same distances: joining the two root branches moves
    // length from one side to the other but keeps the sum of any path across the root.
    for (const bool rooted : {true, false}) {
      TSimpleTreeDataAdapter adapter;
      auto d = adapter.GetPatristicDistances(list[0], rooted, false);
      for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) {
          const double want = std::stod(trees[k].value.at({list.GetOTUName(i), list.GetOTUName(j)}));
          EXPECT_NEAR((*d)[i][j], want, 1e-9) << k << " " << list.GetOTUName(i) << " " << list.GetOTUName(j);
          ++pairs;
        }
    }
  }
  // Over the 20 trees there are 1754 pairs, each checked once rooted and once unrooted. The count
  // makes sure that the loops really ran over all of them.
  EXPECT_EQ(pairs, 2 * 1754u);
}

TEST(SimpleTreeDataAdapter, MrcaMatrixMatchesApeByClades) {
  const auto trees = ReadApe("ape_mrca.txt");
  for (size_t k = 0; k < trees.size(); ++k) {
    const TTreeList& list = *trees[k].list;
    const int n = list.GetNoOfOTUs();
    TSimpleTreeDataAdapter adapter;
    adapter.SetTreeDataAndNames(list[0], true, false, list.OTUNames);
    T2DArrayOfInteger m;
    adapter.GetMrcaMatrix(m);
    ASSERT_EQ(m.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // A taxon has no common ancestor with itself in the matrix; the diagonal holds -1, which
      // must not be used as a node index.
      EXPECT_EQ(m[i][i], -1);
      for (int j = 0; j < n; ++j) {
        if (i == j) continue;
        EXPECT_EQ(m[i][j], m[j][i]);
        // Clades are compared rather than node numbers, so the two programs may number their
        // internal nodes differently.
        EXPECT_EQ(Clade(adapter, m[i][j]), trees[k].value.at({list.GetOTUName(i), list.GetOTUName(j)})) << k;
      }
    }
  }
}

TEST(SimpleTreeDataAdapter, UnrootedLoadJoinsTheRootBranches) {
  auto list = Read("((A:1,B:2):3,((C:4,D:5):6,(E:7,F:8):9):10);");
  const TTreeData& tree = (*list)[0];
  TSimpleTreeDataAdapter adapter;
  // Loading as unrooted puts the whole length between the two root clades on one side: 3 and 10
  // become 0 and 13. The total stays 55, the sum of 1 to 10.
  adapter.SetTreeData(tree, false, false);
  TTreeData back(6, true, false, false);
  adapter.GetTreeData(back);
  const TNodeInfo root = back.GetNode(4);
  EXPECT_EQ(back.GetBLen(root.des1), 0);
  EXPECT_EQ(back.GetBLen(root.des2), 13);
  EXPECT_DOUBLE_EQ(adapter.SumOfBranchLengths(), 55);
  // Joining the branches changes lengths only; all five internal nodes keep their children and
  // their order.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(back.GetNode(k).des1, tree.GetNode(k).des1);
    EXPECT_EQ(back.GetNode(k).des2, tree.GetNode(k).des2);
  }

  adapter.SetTreeData(tree, true, false);
  EXPECT_EQ(adapter.Root->Des1->BLen + adapter.Root->Des2->BLen, 13);
  EXPECT_EQ(adapter.Root->Size, 6);
  EXPECT_EQ(adapter.Root->NodeIndex, 10);
  // The height equals the path to A, 1 + 3. C lies 4 + 6 + 10 = 20 from the root, so this is not
  // the largest tip distance when the tips are uneven.
  EXPECT_DOUBLE_EQ(adapter.GetTreeHeight(), 4);
}

TEST(SimpleTreeDataAdapter, NaNAndNegativeLengths) {
  auto list = Read("((A:1,B:-2):3,((C:4,D:5):6,(E:7,F:8):9):10);");
  TTreeData& tree = (*list)[0];
  tree.SetBLen(2, std::numeric_limits<double>::quiet_NaN());
  TSimpleTreeDataAdapter adapter;
  // With the last argument false, both the -2 of B and the NaN of C are loaded as 0. With true, as
  // further down, the -2 is kept.
  adapter.SetTreeData(tree, true, false);
  EXPECT_EQ(adapter.Nodes[1]->BLen, 0);
  EXPECT_EQ(adapter.Nodes[2]->BLen, 0);
  EXPECT_FALSE(adapter.HasNegativeBranchLengths());
  adapter.SetTreeData(tree, true, true);
  EXPECT_EQ(adapter.Nodes[1]->BLen, -2);
  EXPECT_TRUE(adapter.HasNegativeBranchLengths());

  auto d = adapter.GetPatristicDistances(tree, true, false);
  // Each pair whose path uses B's negative branch is undefined, even where the sum would be
  // positive: D to B would be 5 + 6 + 10 + 3 - 2 = 22. The NaN of C counts as 0 instead, so C to D
  // is 5.
  EXPECT_EQ((*d)[1][0], kUndefinedDistance);
  EXPECT_EQ((*d)[3][1], kUndefinedDistance);
  EXPECT_DOUBLE_EQ((*d)[3][2], 5);
  EXPECT_DOUBLE_EQ((*d)[4][0], 1 + 3 + 10 + 9 + 7);
  // The one-sided form adds up just the row taxon's way to the common ancestor: E gives 7 + 9 + 10
  // = 26, without the 3 + 1 down to A.
  auto oneSided = adapter.GetPatristicDistances(tree, true, true);
  EXPECT_DOUBLE_EQ((*oneSided)[4][0], 7 + 9 + 10);
}

TEST(SimpleTreeDataAdapter, UltrametricTestLooksBothWays) {
  struct TCase {
    const char* text;
    bool outgroupE;
    bool ultrametric;
  };
  // In the first tree each tip is 3 from the root, for example 0.5 + 1.5 + 1 for E. A difference
  // of 0.00001 is accepted and one of 0.01 is refused, whichever side of the first tip it falls
  // on.
  const TCase cases[] = {
      {"((A:1,B:1):2,((C:1,D:1):1,(E:0.5,F:0.5):1.5):1);", false, true},
      {"((A:1,B:0.99999):2,((C:1,D:1):1,(E:0.5,F:0.5):1.5):1);", false, true},
      {"((A:1,B:0.99):2,((C:1,D:1):1,(E:0.5,F:0.5):1.5):1);", false, false},
      // a tip farther from the root than taxon 0
      {"((A:1,B:1.01):2,((C:1,D:1):1,(E:0.5,F:0.5):1.5):1);", false, false},
      {"((A:0.99,B:1):2,((C:1,D:1):1,(E:0.5,F:0.5):1.5):1);", false, false},
      // outgroup tips are ignored
      {"((A:1,B:1):2,((C:1,D:1):1,(E:0.3,F:0.5):1.5):1);", false, false},
      {"((A:1,B:1):2,((C:1,D:1):1,(E:0.3,F:0.5):1.5):1);", true, true},
  };
  for (const auto& c : cases) {
    auto list = Read(c.text);
    TTreeData& tree = (*list)[0];
    // Tips 4 and 5 are E and F. In the last case E is only 2.8 from the root, which is accepted
    // because both are marked as outgroup.
    tree.SetIsOutgroupMember(4, c.outgroupE);
    tree.SetIsOutgroupMember(5, c.outgroupE);
    EXPECT_EQ(IsTreeDataUltrametric(tree, &kSix, true), c.ultrametric) << c.text;
  }
  EXPECT_TRUE(IsNewickTreeUltrametric("((A:1,B:1):2,(C:2,D:2):1);", nullptr));
  EXPECT_FALSE(IsNewickTreeUltrametric("((A:1,B:1):2,(C:2,D:2.5):1);", nullptr));
  // A tree without branch lengths does not count as ultrametric, although its tips are equally
  // many nodes from the root.
  EXPECT_FALSE(IsNewickTreeUltrametric("((A,B),(C,D));", nullptr));
  EXPECT_DOUBLE_EQ(GetNewickTreeHeight("((A:1,B:1):2,(C:2,D:2):1);", nullptr), 3);
  // Text that cannot be read must raise an error rather than return a height; ADD_FAILURE catches
  // the case where nothing is thrown.
  try {
    GetNewickTreeHeight("((A:1,B:1", nullptr);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_NE(std::string(e.what()).find("failed to import user tree"), std::string::npos);
  }
}

TEST(SimpleTreeDataAdapter, DefaultOutgroupIsTheSmallerRootClade) {
  struct TCase {
    const char* text;
    std::vector<bool> outgroup;
  };
  // With three taxa on each side the second root clade is marked; with two against five it is the
  // clade of two, here the first.
  const std::vector<TCase> cases{
      {"((A,B,C),(D,E,F));", {false, false, false, true, true, true}},
      {"((A,B),(C,D,E,F,G));", {true, true, false, false, false, false, false}},
  };
  const TStringList seven{"A", "B", "C", "D", "E", "F", "G"};
  for (const auto& c : cases) {
    auto list = Read(c.text, c.outgroup.size() == 7 ? seven : kSix);
    TTreeData& tree = (*list)[0];
    TSimpleTreeDataAdapter adapter;
    adapter.SetDefaultOutgroup(tree);
    for (size_t t = 0; t < c.outgroup.size(); ++t)
      EXPECT_EQ(tree.GetIsOutgroupMember(static_cast<int>(t)), c.outgroup[t]) << c.text << t;
  }
}

TEST(SimpleTreeDataAdapter, OutgroupBecomesOneWholeClade) {
  auto list = Read("((A,B),((C,D),(E,F)));");
  TTreeData& tree = (*list)[0];
  tree.SetIsOutgroupMember(2, true);
  tree.SetIsOutgroupMember(3, true);
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeData(tree, true, false);
  // The marks on C and D are carried up to the node that joins them. The neighbouring node of E
  // and F and the tip A must stay unmarked.
  adapter.MarkOutgroupClade();
  EXPECT_TRUE(adapter.Nodes[2]->SavedOutgroup);
  EXPECT_TRUE(adapter.Nodes[2]->Ancestor->IsOutgroup);
  EXPECT_FALSE(adapter.Nodes[4]->Ancestor->IsOutgroup);
  EXPECT_FALSE(adapter.Nodes[0]->IsOutgroup);
}

TEST(SimpleTreeDataAdapter, ClusterStringsAndSetMrca) {
  auto list = Read("((A,B),(C,D));", TStringList{"A", "B", "C", "D"});
  TStringList labels;
  GetTreeInternalNodeLabels(labels, (*list)[0], list->OTUNames);
  // Four taxa give three internal nodes. A label has one digit per taxon, 1 for those below the
  // node, so "1100" is the clade of A and B.
  ASSERT_EQ(labels.Count(), 3);
  EXPECT_EQ(labels[2], "1111");
  // The root's label comes last; the other two are compared as a set because their order does not
  // matter here.
  std::set<std::string> inner{labels[0], labels[1]};
  EXPECT_EQ(inner, (std::set<std::string>{"1100", "0011"}));

  auto six = Read("((A,B),((C,D),(E,F)));");
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeDataAndNames((*six)[0], true, false, kSix);
  TLongintList taxa;
  taxa.Add(2);
  taxa.Add(3);
  const int32_t cd = adapter.FindMrcaOfTaxa(taxa);
  EXPECT_EQ(Clade(adapter, cd), "C|D");
  EXPECT_EQ(cd, adapter.Nodes[2]->Ancestor->NodeIndex);
  // Adding E to C and D moves the answer up to the node that also holds F: the result is the
  // smallest clade containing the taxa, not a clade of exactly those taxa.
  taxa.Add(4);
  EXPECT_EQ(Clade(adapter, adapter.FindMrcaOfTaxa(taxa)), "C|D|E|F");
  TLongintList all;
  for (int t = 0; t < 6; ++t) all.Add(t);
  EXPECT_EQ(adapter.FindMrcaOfTaxa(all), adapter.Root->NodeIndex);
  TLongintList stranger;
  stranger.Add(0);
  // There is no taxon 40 in a tree of six. One unknown number is enough for -1, even beside a
  // valid one, and an empty list gives -1 too.
  stranger.Add(40);
  EXPECT_EQ(adapter.FindMrcaOfTaxa(stranger), -1);
  TLongintList none;
  EXPECT_EQ(adapter.FindMrcaOfTaxa(none), -1);
}

TEST(SimpleTreeDataAdapter, SiteFlagsMarkWhereEachChildHasData) {
  auto list = Read("((A,B),(C,D));", TStringList{"A", "B", "C", "D"});
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeData((*list)[0], true, false);
  // Rows are taxa and columns are sites: A and D have data at site 0, B at site 2 and no taxon at
  // site 1.
  const std::vector<std::vector<int>> data{{1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}};
  for (int t = 0; t < 4; ++t) {
    adapter.Nodes[static_cast<size_t>(t)]->Sequence = "ACG";
    for (const int x : data[static_cast<size_t>(t)])
      adapter.Nodes[static_cast<size_t>(t)]->SiteFlags.push_back({x, x});
  }
  // At an internal node the pair tells whether the Des1 side and the Des2 side have data. Site 0
  // is (1, 0) above A and B, since just A has data, and (1, 1) at the root, since D adds the other
  // side.
  adapter.ComputeSiteFlags();
  const TSimpleTreeNode* ab = adapter.Nodes[0]->Ancestor;
  const TSimpleTreeNode* root = adapter.Root;
  ASSERT_EQ(ab->SiteFlags.size(), 3u);
  // The test does not rely on which child is Des1; the pair is swapped when the children are the
  // other way round.
  const bool abFirst = ab->Des1 == adapter.Nodes[0].get();
  EXPECT_EQ(abFirst ? ab->SiteFlags[0] : std::make_pair(ab->SiteFlags[0].second, ab->SiteFlags[0].first),
            std::make_pair(1, 0));
  EXPECT_EQ(ab->SiteFlags[1], std::make_pair(0, 0));
  const bool rootFirstIsAB = root->Des1 == ab;
  const auto r2 = root->SiteFlags[2];
  EXPECT_EQ(rootFirstIsAB ? r2 : std::make_pair(r2.second, r2.first), std::make_pair(1, 0));
  EXPECT_EQ(root->SiteFlags[0], std::make_pair(1, 1));
}

TEST(SimpleTreeDataAdapter, PruningNamedTaxa) {
  auto list = Read("(A:1,((B:1,C:2):3,((D:1,E:1):1,F:4):2):5);");
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeDataAndNames((*list)[0], true, false, kSix);
  // A hangs directly on the root, so its sibling becomes the new root and the 5 above that node is
  // dropped. Five taxa leave nine nodes, which are renumbered so that the root is 8.
  EXPECT_TRUE(adapter.PruneTaxa(TStringList{"A"}));
  EXPECT_EQ(adapter.NoOfOTUs, 5);
  EXPECT_EQ(adapter.Root->BLen, 0);
  EXPECT_EQ(adapter.Root->NodeIndex, 8);
  // Removing B also removes the node that joined it to C, and C takes over that branch: 2 + 3 = 5.
  EXPECT_TRUE(adapter.PruneTaxa(TStringList{"B"}));
  TSimpleTreeNode* c = adapter.FindTaxonNode("C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->BLen, 5);
  EXPECT_EQ(adapter.NoOfOTUs, 4);
  EXPECT_EQ(static_cast<int>(adapter.Nodes.size()), 7);
  // The receiving tree has to be made for the four taxa that are left, not for the original six.
  TTreeData back(4, true, false, false);
  adapter.GetTreeData(back);
  TStringList names;
  adapter.GetTaxaNames(names);
  EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"C", "D", "E", "F"}));
  TTreeList out;
  out.OTUNames = names;
  out.Add(back.Clone());
  // The root branches of C and of D, E and F are one split, so "D|E|F" has 5 + 2 = 7 and C has no
  // entry of its own.
  EXPECT_EQ(test::SplitLengths(out, 0),
            (std::map<std::string, double>{{"D", 1}, {"D|E", 1}, {"D|E|F", 7}, {"E", 1}, {"F", 4}}));

  // An empty list is a valid request and succeeds, while a name that is not in the tree raises an
  // error naming it.
  EXPECT_TRUE(adapter.PruneTaxa(TStringList{}));
  try {
    adapter.PruneTaxa(TStringList{"Z"});
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Application error: tree node not found for Z");
  }
}

TEST(SimpleTreeDataAdapter, PruningTowardsAReference) {
  struct TCase {
    const char* text;
    size_t trees;
  };
  const TCase cases[] = {
      {"((A:1,B:1):1,((C:1,D:1):1,(E:1,F:1):1):1);", 2},
      {"(((((A:1,B:1):1,C:1):1,D:1):1,E:1):1,F:1);", 5},
  };
  for (const auto& c : cases) {
    auto list = Read(c.text);
    TSimpleTreeDataAdapter adapter;
    adapter.SetTreeDataAndNames((*list)[0], true, false, kSix);
    TStringList newick;
    std::vector<std::unique_ptr<TStringList>> names;
    const auto trees = adapter.PruneTowardsReference("A", newick, names);
    ASSERT_EQ(trees.size(), c.trees) << c.text;
    ASSERT_EQ(newick.Count(), static_cast<int>(c.trees));
    ASSERT_EQ(names.size(), c.trees);
    // The last text repeats the one before it. That is why the loop below, where each tree must
    // have one taxon fewer than its predecessor, stops short of the last tree; with two trees it
    // has nothing to compare.
    EXPECT_EQ(newick[newick.Count() - 1], newick[newick.Count() - 2]);
    for (size_t k = 1; k + 1 < trees.size(); ++k)
      EXPECT_EQ(trees[k]->NoOfOTUs(), trees[k - 1]->NoOfOTUs() - 1);
    EXPECT_EQ(names.back()->IndexOf("A"), 0);
    // The last text must be complete Newick by itself: it is read again without a name list and
    // its taxon count compared with the tree returned.
    auto last = test::ReadNewick(newick[newick.Count() - 1]);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetNoOfOTUs(), trees.back()->NoOfOTUs());
  }
  auto list = Read("((A,B),(C,D),(E,F));");
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeDataAndNames((*list)[0], true, false, kSix);
  TStringList newick;
  std::vector<std::unique_ptr<TStringList>> names;
  try {
    adapter.PruneTowardsReference("Q", newick, names);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "ref seq name (Q) not found");
  }
  // A reference that is not found must leave the output list empty.
  EXPECT_EQ(newick.Count(), 0);
}

TEST(SimpleTreeDataAdapter, InconsistentTreesAreRefused) {
  TTreeData tree(4, true, false, false);
  tree.SetNode(0, 0, 1);
  tree.SetNode(1, 4, 2);
  tree.SetNode(2, 5, 2);  // taxon 2 twice, taxon 3 nowhere
  TSimpleTreeDataAdapter adapter;
  try {
    adapter.SetTreeData(tree, true, false);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    // rfind with position 0 tests whether the message starts with this text; the condition that
    // follows it is left open here.
    EXPECT_EQ(std::string(e.what()).rfind("Invalid internal tree structure. ", 0), 0u) << e.what();
  }
  TTreeData ok(4, true, false, false);
  ok.SetNode(0, 0, 1);
  ok.SetNode(1, 2, 3);
  ok.SetNode(2, 4, 5);
  // The adapter that has just refused a tree is used again, so a failed load must not keep a good
  // tree from loading.
  EXPECT_NO_THROW(adapter.SetTreeData(ok, true, false));
  TTreeData orphan(4, true, false, false);
  orphan.SetNode(0, 0, 1);
  orphan.SetNode(1, 4, 2);
  // Node 4 is a child of both 5 and 6, and taxon 3 is nowhere.
  orphan.SetNode(2, 5, 4);
  EXPECT_THROW(adapter.SetTreeData(orphan, true, false), EKestError);
  TTreeData noTaxon3(4, true, false, false);
  noTaxon3.SetNode(0, 0, 1);
  noTaxon3.SetNode(1, 4, 2);
  // Taxon 1 is placed under node 4 and again under the root. The second ancestor is what gets
  // reported, although taxon 3 is missing as well.
  noTaxon3.SetNode(2, 5, 1);
  try {
    adapter.SetTreeData(noTaxon3, true, false);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Invalid internal tree structure. Bad Condition: node with two ancestors");
  }
  TTreeData unattached(4, true, false, false);
  unattached.SetNode(0, 0, 1);
  unattached.SetNode(1, 4, 2);
  // The root, node 6, is given as its own child. No node then has two different parents, and the
  // missing taxon 3 is what gets reported.
  unattached.SetNode(2, 5, 6);
  try {
    adapter.SetTreeData(unattached, true, false);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Invalid internal tree structure. Bad Condition: No ancestor on OTU.");
  }
}

TEST(SimpleTreeDataAdapter, TimeSummariesOfInternalNodes) {
  TVaduzazeData tree(4, true, true, false, true);
  tree.SetNode(0, 0, 1);
  tree.SetNode(1, 2, 3);
  tree.SetNode(2, 4, 5);
  // These lists are indexed by node number: four zeros for the tips, then nodes 4 and 5. The root,
  // node 6, has no entry.
  tree.NodeHeights = {0, 0, 0, 0, 1.5, 2.5};
  tree.MinNodeHeights = {0, 0, 0, 0, -1, 2};
  tree.MaxNodeHeights = {0, 0, 0, 0, 2, 3};
  tree.DivTimes = {0, 0, 0, 0, 15, 25};
  tree.MinDivTimes = {0, 0, 0, 0, std::numeric_limits<double>::quiet_NaN(), 20};
  tree.MaxDivTimes = {0, 0, 0, 0, 20, 30};
  tree.SetSE(4, 0.1);
  tree.SetSE(5, 0.2);
  // Labels count internal nodes from 0, so 0 is node 4, while SetSE takes the full node number.
  tree.SetInternalNodeLbl(0, "ab");
  tree.SetInternalNodeLbl(1, "cd");
  TSimpleTreeDataAdapter adapter;
  std::vector<std::unique_ptr<TStringToTimeDataMap>> maps;
  adapter.SetTreeData(tree, true, false);
  // A plain SetTreeData attaches no time data, so asking for the maps must fail until
  // SetTimeSamplesAndNames has been called.
  try {
    adapter.GetNodeTimeDataMaps(maps);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "TNodeTimeData not initialized");
  }
  adapter.SetTimeSamplesAndNames(tree, true, TStringList{"A", "B", "C", "D"});
  adapter.GetNodeTimeDataMaps(maps);
  // There are three internal nodes but two maps: nodes 4 and 5 each get one, in that order, and
  // the root gets none.
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]->NodeLabel, "ab");
  EXPECT_EQ(maps[0]->NodeHeight, 1.5);
  // The lower bound of -1 comes out as 0, and so does the NaN lower bound of the divergence time
  // below.
  EXPECT_EQ(maps[0]->MinNodeHeight, 0);
  EXPECT_EQ(maps[0]->MaxNodeHeight, 2);
  EXPECT_EQ(maps[0]->DivTime, 15);
  EXPECT_EQ(maps[0]->MinDivTime, 0);
  EXPECT_EQ(maps[0]->MaxDivTime, 20);
  EXPECT_EQ(maps[0]->NodeHeightSE, 0.1);
  EXPECT_EQ(maps[1]->MinDivTime, 20);
  EXPECT_EQ(maps[1]->NodeHeightSE, 0.2);

  int stranger = 0;
  // A pointer to an int now stands where the time data of node 5 was. The maps must report the
  // wrong type instead of reading it as time data.
  adapter.Nodes[5]->SetData(&stranger);
  try {
    adapter.GetNodeTimeDataMaps(maps);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("expected TNodeTimeData but got ", 0), 0u);
  }
}

}  // namespace
}  // namespace kest
