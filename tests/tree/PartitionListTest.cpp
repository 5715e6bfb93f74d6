/*
 * Small Newick trees over six or four named taxa go into a TPartitionList, and the checks read
 * back its split counts, kept topologies, branch support, consensus trees, branch lengths and text
 * summary. Tree() parses a text, Nodes() reduces it to the node pairs that AddTreeNodes takes, and
 * AddTimes() enters one tree repeatedly to build up a frequency. Freqs(), CladeNodes() and
 * UnrootedSplits() turn results into maps and sets keyed by text, so expectations need not rely on
 * storage order or internal node numbers. The tests share nothing but the two constant name lists;
 * within a test the order of the added trees matters, because topologies are checked by index.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/KestErrors.h"
#include "tree/PartitionList.h"
#include "tree/PartitionsBLensList.h"
#include "tree/TreeList.h"
#include "tree/TreeTestUtil.h"

namespace kest {
namespace {

// The order gives the taxon numbers, and character t of a split string stands for name t. With six
// taxa "110000" is A and B against the other four.
const TStringList kSix{"A", "B", "C", "D", "E", "F"};
const TStringList kFour{"A", "B", "C", "D"};

// The tree is extracted from the list, so the caller owns it after the local list is gone.
std::unique_ptr<TTreeData> Tree(const std::string& text, const TStringList& names = kSix) {
  auto list = test::ReadNewick(text, &names);
  EXPECT_TRUE(list) << text;
  return list->ExtractTree(0);
}

// The temporary tree lives until the end of the full expression, long enough for NodeArrayOf to
// read it.
TNodeArray Nodes(const std::string& text, const TStringList& names = kSix) {
  return NodeArrayOf(*Tree(text, names));
}

// Split string to frequency of every kept split.
std::map<std::string, double> Freqs(const TPartitionList& list) {
  // Keyed by text, the result compares equal whatever order the splits were stored in.
  std::map<std::string, double> out;
  for (int32_t i = 0; i < list.GetNoOfPartitions(); ++i)
    out[list.GetPartition(i)->AsString()] = list.GetPartition(i)->Freq;
  return out;
}

// All copies go in with value 0, which matters to tests that later search topologies by value.
void AddTimes(TPartitionList& list, const std::string& text, int times, const TStringList& names = kSix) {
  const TNodeArray nodes = Nodes(text, names);
  for (int k = 0; k < times; ++k) list.AddTreeNodes(nodes, 0);
}

// The taxa below each internal node other than the root, as "A|B" keys, with the node's number.
std::map<std::string, int32_t> CladeNodes(const TTreeData& tree, const TStringList& names = kSix) {
  // test::Clades works on a tree list, so a clone goes into a temporary one and the caller's tree
  // stays as it is.
  TTreeList list;
  list.OTUNames = names;
  list.Add(tree.Clone());
  const auto clades = test::Clades(list, 0);
  std::map<std::string, int32_t> out;
  const int n = tree.NoOfOTUs();
  // Internal nodes start at n and the root is 2n-2, so the loop ends one short of it: 6 to 9 for
  // six taxa, with root 10. Tests subtract 6 from these numbers to index the support vector.
  for (int v = n; v <= 2 * n - 3; ++v) {
    std::string key;
    for (const auto& s : clades[static_cast<size_t>(v)]) key += (key.empty() ? "" : "|") + s;
    out[key] = v;
  }
  return out;
}

// The internal splits of a tree, each as the side without the last taxon (the stored strings' "1" side).
std::set<std::string> UnrootedSplits(const TTreeData& tree, const TStringList& names = kSix) {
  TTreeList list;
  list.OTUNames = names;
  list.Add(tree.Clone());
  const int n = tree.NoOfOTUs();
  std::set<std::string> out;
  for (const auto& [k, v] : test::SplitLengths(list, 0, true)) {
    const auto bars = std::count(k.begin(), k.end(), '|');
    // A key with b bars names b+1 taxa. No bar is a single taxon, and n-2 bars or more is the
    // complement of one, so both are terminal branches. With six taxa, sides of two to four names
    // remain.
    if (bars == 0 || bars >= n - 2) continue;
    std::set<std::string> side;
    // The bars added around key and name make whole names match, so one name cannot be found
    // inside a longer one.
    for (int t = 0; t < n; ++t)
      if (("|" + k + "|").find("|" + names[t] + "|") != std::string::npos) side.insert(names[t]);
    // Both sides describe the same split, so the one holding the last taxon is swapped for its
    // complement: "C|D|E|F" becomes "A|B". The set then merges two root children that show one
    // branch.
    if (side.count(names[n - 1])) {
      std::set<std::string> other;
      for (int t = 0; t < n; ++t)
        if (!side.count(names[t])) other.insert(names[t]);
      side = other;
    }
    std::string key;
    for (const auto& x : side) key += (key.empty() ? "" : "|") + x;
    out.insert(key);
  }
  return out;
}

// The return value tells whether the topology was new, not whether the tree was counted: the
// second call returns false, yet the frequency rises to 2. The value stays at the 5 of the first
// tree. E|F appears as "111100", because the stored side is the one without F. Indices past the
// end give 0 or null.
TEST(PartitionList, WeightedModeCountsEveryTree) {
  TPartitionList list(6, 10, false);
  const TNodeArray t = Nodes("((A,B),((C,D),(E,F)));");
  EXPECT_TRUE(list.AddTreeNodes(t, 5));
  EXPECT_FALSE(list.AddTreeNodes(t, 6));
  ASSERT_EQ(list.GetNoOfTrees(), 1);
  EXPECT_EQ(list.GetTreeFreq(0), 2);
  EXPECT_EQ(list.GetTreeValue(0), 5);
  EXPECT_EQ(Freqs(list), (std::map<std::string, double>{{"110000", 2}, {"001100", 2}, {"111100", 2}}));
  EXPECT_DOUBLE_EQ(list.GetTotalFrequency(), 2);
  EXPECT_EQ(list.GetTreeFreq(1), 0);
  EXPECT_EQ(list.GetPartition(3), nullptr);
}

// The second tree is the first with its branches swapped, so it is refused and its weight of 3 is
// not added again. The third shares just the E|F split, which gets 3 + 1 = 4.
TEST(PartitionList, DistinctModeCountsEachTopologyOnce) {
  TPartitionList list(6, 10, false);
  EXPECT_TRUE(list.AddNodesDistinct(Nodes("((A,B),((C,D),(E,F)));"), 1, 3));
  EXPECT_FALSE(list.AddNodesDistinct(Nodes("((F,E),((B,A),(D,C)));"), 1, 3));
  EXPECT_TRUE(list.AddNodesDistinct(Nodes("((A,C),((B,D),(E,F)));"), 2, 1));
  EXPECT_EQ(list.GetNoOfTrees(), 2);
  EXPECT_EQ(list.GetTreeFreq(0), 3);
  EXPECT_EQ(Freqs(list), (std::map<std::string, double>{
                             {"110000", 3}, {"001100", 3}, {"111100", 4}, {"101000", 1}, {"010100", 1}}));
}

// All four texts are rootings of one unrooted tree with the splits A|B, C|D and E|F. Topologies
// are matched by splits and not by root, so one topology of frequency 4 remains.
TEST(PartitionList, TwoRootingsOfOneUnrootedTreeAreOneTopology) {
  TPartitionList list(6, 10, false);
  EXPECT_TRUE(list.AddTreeNodes(Nodes("((A,B),((C,D),(E,F)));"), 0));
  EXPECT_FALSE(list.AddTreeNodes(Nodes("(((A,B),(C,D)),(E,F));"), 0));
  EXPECT_FALSE(list.AddTreeNodes(Nodes("(A,(B,((C,D),(E,F))));"), 0));
  EXPECT_FALSE(list.AddTreeNodes(Nodes("(C,(D,((A,B),(E,F))));"), 0));
  EXPECT_EQ(list.GetNoOfTrees(), 1);
  EXPECT_EQ(list.GetNoOfPartitions(), 3);
  EXPECT_EQ(list.GetTreeFreq(0), 4);
}

// With a capacity of 0 even a first tree returns false, as no topology is kept, but its splits are
// still counted.
TEST(PartitionList, NoRoomForTopologiesStillCountsSplits) {
  TPartitionList list(6, 0, false);
  EXPECT_FALSE(list.AddTreeNodes(Nodes("((A,B),((C,D),(E,F)));"), 0));
  EXPECT_FALSE(list.AddTreeNodes(Nodes("((A,B),((C,D),(E,F)));"), 0));
  EXPECT_EQ(list.GetNoOfTrees(), 0);
  EXPECT_EQ(list.GetPartition(0)->Freq, 2);
  EXPECT_EQ(list.GetTreeData(0), nullptr);

  TPartitionList capped(6, 5, false);
  capped.AddTreeNodes(Nodes("((A,B),((C,D),(E,F)));"), 0);
  capped.AddTreeNodes(Nodes("((A,C),((B,D),(E,F)));"), 0);
  // The limit cannot drop below the number of topologies already held, so asking for 1 with two
  // kept gives 2.
  capped.SetMaxNoOfTrees(1);
  EXPECT_EQ(capped.MaxNoOfTrees(), 2);
}

// Four trees are counted: A|B is in all of them, C|D and E|F in three.
TEST(PartitionList, BranchSupportOfATree) {
  TPartitionList list(6, 10, false);
  AddTimes(list, "((A,B),((C,D),(E,F)));", 3);
  AddTimes(list, "((A,B),((C,E),(D,F)));", 1);

  // Both root children show the one unrooted branch they form.
  auto kept = Tree("((A,B),((C,D),(E,F)));");
  std::vector<double> out;
  // The result is the index of the matching topology, here 0, or -1 when the tree was not kept.
  // The vector has one entry per internal node below the root, at node number minus 6.
  EXPECT_EQ(list.GetBranchFrequencies(NodeArrayOf(*kept), &out), 0);
  ASSERT_EQ(out.size(), 4u);
  const auto nodes = CladeNodes(*kept);
  EXPECT_EQ(out[nodes.at("A|B") - 6], 4);
  EXPECT_EQ(out[nodes.at("C|D|E|F") - 6], 4);
  EXPECT_EQ(out[nodes.at("C|D") - 6], 3);
  EXPECT_EQ(out[nodes.at("E|F") - 6], 3);

  // A root child beside a taxon carries the taxon's branch: no support.
  auto beside = Tree("(A,(B,((C,D),(E,F))));");
  // The same unrooted tree with its root on A's branch still matches topology 0. Node B|C|D|E|F is
  // merely the other side of A, hence 0, while C|D|E|F carries the 4 of A|B.
  EXPECT_EQ(list.GetBranchFrequencies(NodeArrayOf(*beside), &out), 0);
  const auto bnodes = CladeNodes(*beside);
  EXPECT_EQ(out[bnodes.at("B|C|D|E|F") - 6], 0);
  EXPECT_EQ(out[bnodes.at("C|D|E|F") - 6], 4);
  EXPECT_EQ(out[bnodes.at("C|D") - 6], 3);

  auto unseen = Tree("((A,C),((B,D),(E,F)));");
  // A tree that was not kept still gets support for the splits it shares with the list: E|F has 3
  // and A|C has 0. The vector may also be null when just the index is wanted.
  EXPECT_EQ(list.GetBranchFrequencies(NodeArrayOf(*unseen), &out), -1);
  const auto unodes = CladeNodes(*unseen);
  EXPECT_EQ(out[unodes.at("A|C") - 6], 0);
  EXPECT_EQ(out[unodes.at("E|F") - 6], 3);
  EXPECT_EQ(list.GetBranchFrequencies(NodeArrayOf(*unseen), nullptr), -1);

  // One string comes back for each of the three internal splits. A|C and B|D were not seen and
  // read "not found"; E|F is found as "111100".
  auto strings = list.GetPartitionStrings(*unseen);
  EXPECT_EQ(strings->Count(), 3);
  EXPECT_EQ(strings->IndexOf("not found") >= 0, true);
  EXPECT_GE(strings->IndexOf("111100"), 0);
}

// A tree of four taxa has one internal split, so the 30 and 70 trees give "1010" 30/100 and "1100"
// 70/100. At a cutoff of 0.5 just the second is listed.
TEST(PartitionList, FrequencySummaryOfTheWorkedExample) {
  TPartitionList list(4, 10, false);
  AddTimes(list, "((A,C),(B,D));", 30, kFour);
  AddTimes(list, "((A,B),(C,D));", 70, kFour);
  list.BuildPartitionFrequencyList(100, 0.5);
  const std::vector<std::string> expected{
      "; Bootstrap partitions and frequencies are shown below.",
      "; Each partition is described by a string consisting of 0's and 1's",
      "; where the nth character in the partition string represents the",
      "; nth sequence in the input data. For a given partition, all sequences",
      "; represented by a 1 cluster together and all sequences represented by",
      "; a 0 cluster together.",
      "; The frequency indicates the proportion of bootstrap replicates",
      "; that give the same partition of sequences.",
      "; Any partitions whose frequency was less than the frequency",
      "; cutoff value have been excluded from these results.",
      "",
      "No_of_Taxa=4",
      "No_of_bootstrap_reps=100",
      "Frequency_cutoff=50%",
      "",
      "1100\t70%"};
  EXPECT_EQ(list.Summary.ToVector(), expected);

  // A cutoff of 0 lets both splits in, so the summary is one line longer. Rebuilding replaces the
  // former lines instead of appending to them.
  list.BuildPartitionFrequencyList(100, 0);
  const auto all = list.GetSummaryCopy()->ToVector();
  ASSERT_EQ(all.size(), expected.size() + 1);
  EXPECT_EQ(all[13], "Frequency_cutoff=0%");
  EXPECT_EQ(all[15], "1100\t70%");
  EXPECT_EQ(all[16], "1010\t30%");
}

// The arguments after the list are line indices, and a negative result puts the first one ahead. "
// 1100 " comes before "1010" because the blanks around it do not count.
TEST(PartitionList, DescendingComparisonOfSummaryLines) {
  const TStringList lines{"1010", " 1100 ", "", "10", "1010"};
  EXPECT_LT(CompareStringsDescending(lines, 1, 0), 0);
  EXPECT_GT(CompareStringsDescending(lines, 0, 1), 0);
  EXPECT_EQ(CompareStringsDescending(lines, 0, 4), 0);
  // "1010" and "10" compare equal, as they agree over the shorter length. The empty line is not
  // covered by that rule: it sorts ahead of "1010".
  EXPECT_EQ(CompareStringsDescending(lines, 0, 3), 0);
  EXPECT_LT(CompareStringsDescending(lines, 2, 0), 0);
}

TEST(PartitionList, FindsSplitsByTextAlsoAfterLaterTrees) {
  TPartitionList list(6, 10, false);
  AddTimes(list, "((A,B),((C,D),(E,F)));", 1);
  ASSERT_NE(list.FindPartition("110000"), nullptr);
  // Either side of a split finds the same object, since "001111" is the complement of "110000". A
  // text of the wrong length finds nothing.
  EXPECT_EQ(list.FindPartition("001111"), list.FindPartition("110000"));
  EXPECT_EQ(list.FindPartition("101000"), nullptr);
  EXPECT_EQ(list.FindPartition("11000"), nullptr);
  // The lookup index follows every split added after the first lookup.
  AddTimes(list, "((A,C),((B,D),(E,F)));", 1);
  ASSERT_NE(list.FindPartition("101000"), nullptr);
  EXPECT_EQ(list.FindPartition("010111")->AsString(), "101000");
  EXPECT_EQ(list.FindPartition("101000")->Freq, 1);
}

// The three trees differ in their splits, and each takes its frequency and value from the tree
// data itself. Rebuilding one must give back exactly the splits its topology refers to.
TEST(PartitionList, TreesOfKeptTopologiesHaveTheirSplits) {
  TPartitionList list(6, 10, false);
  for (const char* text : {"((A,B),((C,D),(E,F)));", "(A,(C,(B,(D,(E,F)))));", "((A,(B,(C,(D,(E,F))))));"}) {
    auto tree = Tree(text);
    tree->SetFreq(2);
    tree->SetValue(7);
    list.AddTreeData(*tree, false);
  }
  for (int32_t i = 0; i < list.GetNoOfTrees(); ++i) {
    auto rebuilt = list.GetTreeData(i);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->FindRoot(), 10);
    EXPECT_EQ(rebuilt->Freq(), list.GetTreeFreq(i));
    EXPECT_EQ(rebuilt->Value(), 7);
    std::set<std::string> want;
    // The indices point into the list's shared splits. Their "1" side lacks the last taxon, the
    // same side UnrootedSplits returns, so the two sets compare directly.
    for (const int32_t j : list.GetTopology(i)->PartitionIndices) {
      std::string key;
      const std::string& s = list.GetPartition(j)->AsString();
      for (int t = 0; t < 6; ++t)
        if (s[static_cast<size_t>(t)] == '1') key += (key.empty() ? "" : "|") + kSix[t];
      want.insert(key);
    }
    EXPECT_EQ(UnrootedSplits(*rebuilt), want) << i;
    for (int t = 0; t < 6; ++t) EXPECT_EQ(rebuilt->GetStats(t), 0);
  }
  TTreeList trees;
  trees.OTUNames = kSix;
  list.FillTreeList(trees);
  EXPECT_EQ(trees.GetCount(), 3);
}

TEST(PartitionList, SplitLengthsAreUnrootedBranchLengths) {
  TPartitionList list(6, 10, false);
  // The same unrooted tree rooted in three places: A|B|C|D against E|F is 4 long, A|B 7, C|D 3.
  for (const char* text :
       {"((A:1,B:1):2,((C:1,D:1):3,(E:1,F:1):4):5);", "(((A:1,B:1):7,(C:1,D:1):3):1,(E:1,F:1):3);",
        "(E:0.5,(F:1,((A:1,B:1):7,(C:1,D:1):3):4):0.5);"}) {
    // The root cuts one branch into two parts that must be summed: A|B is 2 + 5 = 7 in the first
    // text, E|F is 1 + 3 = 4 in the second, and E's own branch is 0.5 + 0.5 = 1 in the third.
    auto tree = Tree(text);
    tree->SetFreq(1);
    list.AddTreeData(*tree, false);
  }
  EXPECT_EQ(list.GetNoOfTrees(), 1);
  EXPECT_DOUBLE_EQ(list.FindPartition("110000")->BLen, 7);
  EXPECT_DOUBLE_EQ(list.FindPartition("001100")->BLen, 3);
  EXPECT_DOUBLE_EQ(list.FindPartition("111100")->BLen, 4);
  EXPECT_TRUE(list.HasBLens());
  for (int t = 0; t < 6; ++t) EXPECT_DOUBLE_EQ(list.LeafBLens()[static_cast<size_t>(t)], 1.0) << t;

  // The rebuilt tree gives each split its length once along the root path.
  auto rebuilt = list.GetTreeData(0);
  TTreeList back;
  back.OTUNames = kSix;
  back.Add(std::move(rebuilt));
  // The keys name the side without A, so A's own length of 1 stands under "B|C|D|E|F". The nine
  // entries are the 2 * 6 - 3 branches of the unrooted tree.
  EXPECT_EQ(test::SplitLengths(back, 0), (std::map<std::string, double>{{"B|C|D|E|F", 1},
                                                                        {"C|D|E|F", 7},
                                                                        {"B", 1},
                                                                        {"C", 1},
                                                                        {"C|D", 3},
                                                                        {"D", 1},
                                                                        {"E", 1},
                                                                        {"E|F", 4},
                                                                        {"F", 1}}));
}

// Terminal lengths are averages weighted by tree frequency. A is 0.1 after the first tree; a
// second tree of frequency 3 with 0.3 makes it (0.1 + 0.9) / 4 = 0.25.
TEST(PartitionList, FirstTreeWithLengthsSetsTheTerminalLengths) {
  TPartitionList list(6, 10, false);
  auto tree = Tree("(((A:0.1,B:0.2):0.3,(C:0.4,D:0.5):0.6):0.7,(E:0.8,F:0.9):1.0);");
  tree->SetFreq(1);
  list.AddTreeData(*tree, false);
  const std::vector<double> want{0.1, 0.2, 0.4, 0.5, 0.8, 0.9};
  for (size_t t = 0; t < 6; ++t) EXPECT_DOUBLE_EQ(list.LeafBLens()[t], want[t]);
  auto second = Tree("(((A:0.3,B:0.2):0.3,(C:0.4,D:0.5):0.6):0.7,(E:0.8,F:0.9):1.0);");
  second->SetFreq(3);
  list.AddTreeData(*second, false);
  EXPECT_DOUBLE_EQ(list.LeafBLens()[0], (0.1 + 3 * 0.3) / 4);
}

// A|B and A|C share A while neither contains the other, so one tree cannot hold both. A|B wins by
// 3 to 1, and its count is written to the node as support.
TEST(PartitionList, GreedyConsensusKeepsTheMoreFrequentOfConflictingSplits) {
  TPartitionList four(4, 10, false);
  AddTimes(four, "((A,C),(B,D));", 1, kFour);
  AddTimes(four, "((A,B),(C,D));", 3, kFour);
  TTreeData tree(4, false, false, true);
  four.BuildTreeFromPartitions(tree);
  EXPECT_EQ(UnrootedSplits(tree, kFour), (std::set<std::string>{"A|B"}));
  EXPECT_EQ(tree.GetStats(CladeNodes(tree, kFour).at("A|B")), 3);
}

TEST(PartitionList, GreedyConsensusNeverLosesAMajoritySplit) {
  // A|B|C against D|E|F is in 60 of 100 trees, but no refinement of it is frequent, while C|D (40 trees)
  // offers two taxa at once: taken first, it would push the majority split out.
  TPartitionList list(6, 100, false);
  AddTimes(list, "((A,(B,C)),(D,(E,F)));", 20);
  AddTimes(list, "(((A,B),C),((D,E),F));", 20);
  AddTimes(list, "(((A,C),B),((D,F),E));", 20);
  AddTimes(list, "((C,D),((A,E),(B,F)));", 40);
  TTreeData tree(6, false, false, true);
  // C|D has 40 trees and conflicts with A|B|C, which holds C but not D. The splits inside A|B|C,
  // such as B|C, have 20 each, so a choice by the frequency of pairs alone would take C|D first.
  list.BuildTreeFromPartitions(tree);
  const auto splits = UnrootedSplits(tree);
  EXPECT_TRUE(splits.count("A|B|C")) << ::testing::PrintToString(splits);
  EXPECT_FALSE(splits.count("C|D"));
  EXPECT_EQ(splits.size(), 3u);
  const auto nodes = CladeNodes(tree);
  // Depending on the root, the split shows up as the node above A, B and C or the one above D, E
  // and F.
  const int32_t abc = nodes.count("A|B|C") ? nodes.at("A|B|C") : nodes.at("D|E|F");
  EXPECT_EQ(tree.GetStats(abc), 60);
  EXPECT_EQ(tree.FindRoot(), 10);
}

// C|D is in 33 + 14 + 36 + 4 = 87 trees and A|B in 10 + 31 + 29 = 70. The next, A|C|D with 69,
// conflicts with A|B. The third internal branch thus has no counted split behind it and must show
// 0.
TEST(PartitionList, UnresolvedConsensusNodesCarryNoSupport) {
  // Greedy acceptance stops at C|D and A|B: every other split conflicts with one of them, so one join is
  // arbitrary.
  TPartitionList list(6, 100, false);
  AddTimes(list, "(((E,((C,D),A)),F),B);", 33);
  AddTimes(list, "(((F,B),(E,A)),(D,C));", 14);
  AddTimes(list, "(((C,D),A),((E,B),F));", 36);
  AddTimes(list, "((F,A),((B,E),(D,C)));", 4);
  AddTimes(list, "(((B,A),((F,D),E)),C);", 10);
  AddTimes(list, "((E,D),(((B,A),C),F));", 31);
  AddTimes(list, "((F,C),((B,A),(D,E)));", 29);
  TTreeData tree(6, false, false, true);
  list.BuildTreeFromPartitions(tree);
  const auto splits = UnrootedSplits(tree);
  EXPECT_TRUE(splits.count("A|B") && splits.count("C|D")) << ::testing::PrintToString(splits);
  for (const auto& [clade, v] : CladeNodes(tree)) {
    // The values 70 and 87 serve here to exempt the nodes on either side of the two accepted
    // splits from the zero check. A|B and C|D themselves are compared after the loop.
    const double want = clade == "A|B" || clade == "C|D|E|F"   ? 70
                        : clade == "C|D" || clade == "A|B|E|F" ? 87
                                                               : 0;
    if (want == 0) EXPECT_EQ(tree.GetStats(v), 0) << clade;
  }
  const auto nodes = CladeNodes(tree);
  EXPECT_EQ(tree.GetStats(nodes.at("A|B")), 70);
  EXPECT_EQ(tree.GetStats(nodes.at("C|D")), 87);
}

// The fourth entry repeats the first topology in the other list, so merging has to add 3 + 2 = 5
// to the existing one and append just the third. That also gives the order in which the full list
// met them.
TEST(PartitionList, MergedListsCountAsOne) {
  const std::vector<std::pair<const char*, int>> trees{{"((A,B),((C,D),(E,F)));", 3},
                                                       {"((A,C),((B,D),(E,F)));", 2},
                                                       {"(A,(B,(C,(D,(E,F)))));", 1},
                                                       {"((A,B),((C,D),(E,F)));", 2}};
  TPartitionList all(6, 10, false), first(6, 10, false), second(6, 10, false);
  for (size_t i = 0; i < trees.size(); ++i) {
    AddTimes(all, trees[i].first, trees[i].second);
    AddTimes(i < 2 ? first : second, trees[i].first, trees[i].second);
  }
  first.AddPartitionList(second);
  EXPECT_EQ(Freqs(first), Freqs(all));
  ASSERT_EQ(first.GetNoOfTrees(), all.GetNoOfTrees());
  for (int32_t i = 0; i < all.GetNoOfTrees(); ++i) EXPECT_EQ(first.GetTreeFreq(i), all.GetTreeFreq(i)) << i;

  TPartitionList copy(6, 10, false);
  copy.Assign(first);
  EXPECT_EQ(Freqs(copy), Freqs(all));
  EXPECT_EQ(copy.GetNoOfTrees(), all.GetNoOfTrees());
  // Lookup by text has to work on the copy as well as on the list it was assigned from.
  EXPECT_NE(copy.FindPartition("110000"), nullptr);
}

TEST(PartitionList, KeepsBranchLengthSamplesPerSplit) {
  TPartitionList plain(6, 10, false);
  auto tree = Tree("((A:1,B:1):2,((C:1,D:1):3,(E:1,F:1):4):5);");
  // A list made without the fourth constructor argument keeps no samples and rejects this call.
  // The inner handler checks the message, then rethrows so that EXPECT_THROW still sees the
  // exception.
  EXPECT_THROW(
      try { plain.AddTreeWithSplits(*tree, 0); } catch (const EKestError& e) {
        EXPECT_STREQ(e.what(), "application error - invalid use of TPartitionList");
        throw;
      },
      EKestError);

  TPartitionList list(6, 10, false, true);
  list.AddTreeWithSplits(*tree, 0);
  list.AddTreeWithSplits(*Tree("(((A:2,B:1):7,(C:1,D:1):3):1,(E:1,F:1):3);"), 0);
  list.AddTreeWithSplits(*Tree("((A:1,C:1):1,((B:1,D:1):1,(E:1,F:1):1):1);"), 0);
  ASSERT_NE(list.BLensList, nullptr);
  // Samples are held per branch, the six taxa first and then split j at 6 + j. Taxon A is in all
  // three trees with lengths 1, 2 and 1, so its value 1 is the second tree's 2.
  EXPECT_EQ(list.BLensList->Count(), 6 + list.GetNoOfPartitions());
  EXPECT_EQ(list.BLensList->Get(0)->NumTrees, 3);
  EXPECT_EQ(list.BLensList->Get(0)->Count(), 3);
  EXPECT_EQ(list.BLensList->Get(0)->GetValue(1), 2);
  for (int32_t j = 0; j < list.GetNoOfPartitions(); ++j)
    EXPECT_EQ(list.BLensList->Get(6 + j)->PartitionId, list.GetPartition(j)->AsString());
  const auto map = list.BLensList->ToHashMap();
  // The third tree lacks A|B, which leaves two samples: 2 + 5 across the root of the first tree,
  // and 7 in the second. E|F is in all three.
  EXPECT_EQ(map->at("110000")->Count(), 2);
  EXPECT_EQ(map->at("110000")->GetValue(0), 7);
  EXPECT_EQ(map->at("110000")->GetValue(1), 7);
  EXPECT_EQ(map->at("111100")->Count(), 3);

  std::vector<double> out;
  list.GetBranchFrequencies(NodeArrayOf(*tree), &out);
  EXPECT_EQ(map->at("001100")->NumTrees, 2);
  EXPECT_GE(map->at("001100")->Index, 6);
}

TEST(PartitionList, RefusesInconsistentTrees) {
  TPartitionList list(4, 10, false);
  // Four taxa need three pairs, the pair at index i holding the children of node 4 + i, with node
  // 6 as the root.
  const std::vector<TNodeArray> bad{
      {{0, 1}, {2, 9}, {4, 5}},  // a descendant beyond the tree
      {{0, 1}, {1, 3}, {4, 5}},  // a taxon twice, another missing
      {{0, 1}, {2, 3}},          // too few pairs
  };
  for (const auto& nodes : bad) {
    try {
      list.AddTreeNodes(nodes, 0);
      ADD_FAILURE() << "accepted";
    } catch (const EKestError& e) {
      // rfind with position 0 matches at the start alone, so this tests the message's prefix and
      // leaves its ending open.
      EXPECT_EQ(std::string(e.what()).rfind("Invalid internal tree structure. ", 0), 0u) << e.what();
    }
  }
  // Refused trees leave no splits behind. A tree with another number of taxa is turned down by a
  // false result instead of an exception, and a list for two taxa cannot be made.
  EXPECT_EQ(list.GetNoOfPartitions(), 0);
  TTreeData other(5, false, false, false);
  EXPECT_FALSE(list.AddTreeData(other, false));
  EXPECT_THROW(TPartitionList(2, 1, false), EKestError);
}

TEST(PartitionList, NamesValuesAndTopologyOrder) {
  TPartitionList list(6, 10, false);
  list.AddTreeNodes(Nodes("((A,B),((C,D),(E,F)));"), 1.0);
  AddTimes(list, "((A,C),((B,D),(E,F)));", 3);
  list.AddTreeNodes(Nodes("(A,(B,(C,(D,(E,F)))));"), 5.0);
  EXPECT_EQ(list.GetStatsName(), "Frequency");
  list.StatsName = "Support";
  EXPECT_EQ(list.GetStatsName(), "Support");
  list.SetTreeName(2, "third");
  EXPECT_EQ(list.GetTreeName(2), "third");
  EXPECT_EQ(list.GetTreeName(0), "");
  EXPECT_EQ(list.GetTreeName(7), "");
  // The topologies have the values 1, 0 and 5. The search returns the one with the highest value
  // above the bound, not the first: -1 gives index 2 although topology 0 would also pass. A lead
  // of 1e-13 is too small to count.
  EXPECT_EQ(list.FindTreeAboveValue(1.0), 2);
  EXPECT_EQ(list.FindTreeAboveValue(5.0 - 1e-13), -1);
  EXPECT_EQ(list.FindTreeAboveValue(-1), 2);
  list.SortTopologiesByFreq();
  EXPECT_EQ(list.GetTreeFreq(0), 3);
  // Detaching moves the topology to the caller but leaves the split counts alone, so "101000"
  // still has its 3.
  auto detached = list.DetachTree(0);
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(detached->Freq, 3);
  EXPECT_EQ(list.GetNoOfTrees(), 2);
  EXPECT_EQ(list.FindPartition("101000")->Freq, 3);
  std::vector<std::unique_ptr<TPartition>> parts;
  std::vector<std::unique_ptr<TTopology>> tops;
  list.DetachAll(&parts, &tops);
  // The three trees have nine splits, of which A|B occurs twice and E|F three times, leaving six.
  // DetachAll hands these over and empties the text lookup too.
  EXPECT_EQ(parts.size(), 6u);
  EXPECT_EQ(tops.size(), 2u);
  EXPECT_EQ(list.GetNoOfPartitions(), 0);
  EXPECT_EQ(list.FindPartition("101000"), nullptr);
}

}  // namespace
}  // namespace kest
