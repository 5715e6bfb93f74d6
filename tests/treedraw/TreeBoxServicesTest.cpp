// What the explorer asks of and hands to the tree box besides its trees: species, data coverage, taxon
// records, information lines, gene duplications, calibrations, the outgroup highlight, the legacy tree
// file, and the control's node queries and small services.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "data/GeographicalInfo.h"
#include "data/OtuInfo.h"
#include "support/TestSupport.h"
#include "tree/Calibrations.h"
#include "tree/SimpleTreeNode.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeDrawTestUtil.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tree_box_services_test {

using test::ListOf;
using test::TPairTree;

// Made without an argument the box has no tree, as the file import needs; with a count it holds
// that many copies of the same tree.
struct TBox {
  TBox() : canvas(6, 12), box(0, &canvas) {}
  // The five-taxon tree kept rooted as read, laid out: ((A,B)6,(C,(D,E)7)8)9.
  explicit TBox(int copies) : TBox() {
    EXPECT_TRUE(box.SetTreeList(ListOf(test::FiveTaxa(), copies), false));
    box.BuildTree();
  }
  TFixedMetricCanvas canvas;
  TTreeBox box;
};

// Both lists are sorted, so the order in which the tips are named does not matter, and a single
// name finds the tip itself. The result is 0 when no node has exactly these tips. That records no
// failure, so a misspelt name goes on as index 0 into the calls that use it.
int NodeOf(TTreeBox& b, std::vector<std::string> tips) {
  std::sort(tips.begin(), tips.end());
  for (int k = 1; k <= b.GetNoOfNodes(); ++k) {
    std::vector<std::string> names;
    b.AddTipNames(k, names);
    std::sort(names.begin(), names.end());
    if (names == tips) return k;
  }
  return 0;
}

TEST(TreeBoxServices, InternalNodeLabelsAreSearchedLikeTaxa) {
  TBox b(1);
  b.box.Node(NodeOf(b.box, {"A", "B"}))->name = "clade one";
  b.box.Node(NodeOf(b.box, {"D", "E"}))->name = "Clade two";
  b.box.Node(NodeOf(b.box, {"C", "D", "E"}))->name = "big";
  // Clears earlier messages, so that the text checked below comes from the searches in this test.
  test::RecordingUI().Clear();
  int at = 0;
  // The result is the number of matching labels, 2 for "clade one" and "Clade two", not a node
  // number; the node found gets the focus. The fourth argument starts a new search when true and
  // goes on from at when false, and -1 tells that no further label matches.
  EXPECT_EQ(b.box.FindInternalNodeLabel("clade", false, at, true, true), 2);
  EXPECT_EQ(b.box.FocusIndex, NodeOf(b.box, {"A", "B"}));
  EXPECT_EQ(b.box.FindInternalNodeLabel("clade", false, at, false, true), 2);
  EXPECT_EQ(b.box.FocusIndex, NodeOf(b.box, {"D", "E"}));
  EXPECT_EQ(b.box.FindInternalNodeLabel("clade", false, at, false, true), -1);
  EXPECT_EQ(test::RecordingUI().LastText(), "No more matches found for \"clade\" among node labels");
  EXPECT_EQ(b.box.FindInternalNodeLabel("IG", true, at, true, true), 1) << "anywhere, any case";
  EXPECT_EQ(b.box.FocusIndex, NodeOf(b.box, {"C", "D", "E"}));
}

TEST(TreeBoxServices, SpeciesCoverageTaxonRecordsAndInformation) {
  TBox b(2);
  EXPECT_FALSE(b.box.HasSpeciesNames());
  TStringList species;
  // Pairs are matched by taxon name, so C may come before A and taxa without a pair keep an empty
  // species.
  species.Add("C=Pan troglodytes");
  species.Add("A=Homo sapiens");
  EXPECT_TRUE(b.box.SetSpeciesNames(species));
  EXPECT_TRUE(b.box.HasSpeciesNames());
  const int a = b.box.IndexOfOTUName("A"), c = b.box.IndexOfOTUName("C"), d = b.box.IndexOfOTUName("D");
  // Nodes count from 1 and the list's taxa from 0, hence a - 1.
  EXPECT_EQ(b.box.Node(a)->speciesName, b.box.TreeList()->GetSpeciesName(a - 1));
  EXPECT_FALSE(b.box.Node(a)->speciesName.empty());
  EXPECT_NE(b.box.Node(a)->speciesName, b.box.Node(c)->speciesName);
  EXPECT_EQ(b.box.Node(d)->speciesName, "");
  TStringList unknown;
  unknown.Add("Z=Nobody");
  EXPECT_THROW(b.box.SetSpeciesNames(unknown), EKestError);

  // Data coverage goes into the displayed tree and its records, not into the other tree.
  TTreeData coverage(5, false, false, false);
  // Five tips leave four internal nodes, 0 to 3 in the record and 6 to 9 in the box: the 0.2 at
  // index 1 belongs to node 7.
  for (int k = 0; k < 4; ++k) coverage.SetDataCoverage(k, 0.1 * (k + 1));
  b.box.SetDataCoverage(coverage);
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(b.box.Node(6 + k)->dataCoverage, 0.1 * (k + 1));
    EXPECT_DOUBLE_EQ((*b.box.TreeList())[0].GetDataCoverage(k), 0.1 * (k + 1));
    EXPECT_DOUBLE_EQ((*b.box.TreeList())[1].GetDataCoverage(k), 0);
  }

  // Taxon records in taxon order; an empty or missing list changes nothing.
  TOtuInfo infos[5];
  std::vector<TOtuInfo*> list;
  for (TOtuInfo& i : infos) list.push_back(&i);
  const std::vector<TOtuInfo*> none;
  b.box.SetOtuInfos(&none);
  b.box.SetOtuInfos(nullptr);
  EXPECT_EQ(b.box.Node(1)->otuInfo, nullptr);
  b.box.SetOtuInfos(&list);
  // The nodes point at these very records and hold no copies. The dates filled in further down
  // therefore reach the box without another call.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(b.box.Node(i)->otuInfo, &infos[i - 1]);

  // The sampling dates of a cluster's tips; a tip without a complete date does not count.
  const struct {
    int year, month, day;
  } dates[] = {{2003, 5, 17}, {1999, 12, 1}, {2010, 1, 9}, {2001, 0, 0}, {2004, 2, 29}};
  for (int i = 0; i < 5; ++i) {
    TGeographicalInfo g;
    g.Year = static_cast<int16_t>(dates[i].year);
    g.Month = static_cast<uint8_t>(dates[i].month);
    g.Day = static_cast<uint8_t>(dates[i].day);
    infos[i].AssignGeographicalInfo(g);
  }
  std::string first, last;
  EXPECT_FALSE(b.box.GetFocusedNodeDates(first, last)) << "nothing focused";
  // C has 2010-01-09, E has 2004-02-29, and D drops out because its month and day are 0. The
  // earlier date of B does not count, since B is outside the cluster.
  b.box.FocusOnNode(NodeOf(b.box, {"C", "D", "E"}));
  ASSERT_TRUE(b.box.GetFocusedNodeDates(first, last));
  EXPECT_EQ(first, "2004-02-29");
  EXPECT_EQ(last, "2010-01-09");
  b.box.FocusOnBranch(NodeOf(b.box, {"D"}));
  EXPECT_FALSE(b.box.GetFocusedNodeDates(first, last)) << "D has no day";

  // Information lines: the list's own, and a copy that does not follow later changes.
  b.box.TreeList()->AddInformation("Method", "Neighbor-joining");
  const TStringList copy = b.box.CopyTreeListInfo();
  b.box.TreeList()->AddInformation("Model", "p-distance");
  ASSERT_NE(b.box.GetTreeListInfo(), nullptr);
  EXPECT_EQ(b.box.GetTreeListInfo()->Count(), 2);
  EXPECT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.Values("Method"), "Neighbor-joining");
  TStringList names;
  names.Add("stale");
  // The old content is replaced, not added to: "stale" is gone afterwards.
  b.box.AssignOTUNames(names);
  EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  // A box without a list answers the first call with null and the second with an empty list, so
  // just the pointer needs a check before use.
  TTreeBox empty;
  EXPECT_EQ(empty.GetTreeListInfo(), nullptr);
  EXPECT_EQ(empty.CopyTreeListInfo().Count(), 0);
}

// A new list's records take its first tree's tip names (also as input names), species, outgroup and
// internal labels; the second tree's labels wait until it is shown.
TEST(TreeBoxServices, ANewListsRecordsTakeItsNamesSpeciesOutgroupAndLabels) {
  auto list = ListOf(test::FiveTaxa(), 2);
  TStringList species;
  // On the list itself the species go in by position, without the taxon=species form that the
  // box's own call takes.
  for (const char* s : {"sa", "sb", "sc", "sd", "se"}) species.Add(s);
  list->SetSpeciesNames(species);
  (*list)[0].SetIsOutgroupMember(2, true);
  (*list)[0].SetInternalNodeLbl(1, "DE");
  (*list)[1].SetInternalNodeLbl(0, "AB");
  TFixedMetricCanvas canvas(6, 12);
  TTreeBox box(0, &canvas);
  // The list is given away here, so the species, the outgroup member and the labels all had to be
  // set on it earlier.
  ASSERT_TRUE(box.SetTreeList(std::move(list), false));
  const char* names[] = {"A", "B", "C", "D", "E"};
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(box.Node(i)->name, names[i - 1]);
    EXPECT_EQ(box.InputName(i), names[i - 1]);
    EXPECT_EQ(box.Node(i)->speciesName.str(), std::string("s") + static_cast<char>('a' + i - 1));
    // Outgroup member 2 in the record counts from 0, which makes it node 3, taxon C.
    EXPECT_EQ(box.Node(i)->outgroup, i == 3);
  }
  // Labels count the internal nodes from 0, after the five tips: label 1 belongs to node 5 + 1 + 1
  // = 7. Node 6 stays empty because its label was set on the second tree.
  EXPECT_EQ(box.Node(7)->name, "DE");
  EXPECT_EQ(box.Node(6)->name, "");
}

// The box's supports: in percent of a positive total, else as received; a negative one shown as none
// unless kept; the root's two branches (nodes 6 and 8) show the larger of theirs.
TEST(TreeBoxServices, SupportsShownAsTheBoxRuleSays) {
  // max is the total, v6 to v8 are the supports received for nodes 6 to 8, s68 is what both root
  // branches must show and s7 what node 7 must show. An expected -1 stands for none.
  const struct {
    double max;
    bool negativeKept;
    double v6, v7, v8;
    int s68, s7;
  } cases[] = {{100, false, 72.5, -3, 10, 73, -1}, {200, false, 150, 50, 10, 75, 25},
               {0, false, 72.6, 40, 10, 73, 40},   {-50, false, 30, 10, 60, 60, 10},
               {0, true, -30, -3, -40, -30, -3},   {100, false, -30, 5, -40, -1, 5}};
  // Of a total of 200, 150 becomes 75 and 10 becomes 5, so both root branches show 75, and 50
  // becomes 25. Fractions are rounded, 72.5 to 73. With a total of 0 or -50 the values stay as
  // they are: 30 and 60 show 60. When negatives are kept, -30 is the larger of -30 and -40;
  // otherwise both give -1.
  for (const auto& k : cases) {
    TPairTree t = test::FiveTaxa();
    // The five zeros fill the places of the tips, so the sixth value belongs to node 6.
    t.stats = {0, 0, 0, 0, 0, k.v6, k.v7, k.v8};
    auto list = ListOf(t);
    list->MaxStats = k.max;
    TFixedMetricCanvas canvas(6, 12);
    TTreeBox box(0, &canvas);
    // The total and this switch are both in place before the list goes in, so the supports are
    // worked out under them.
    box.AllowNegativeStats = k.negativeKept;
    ASSERT_TRUE(box.SetTreeList(std::move(list), false));
    SCOPED_TRACE(k.v6);
    EXPECT_EQ(box.Node(6)->stats, k.s68);
    EXPECT_EQ(box.Node(8)->stats, k.s68);
    EXPECT_EQ(box.Node(7)->stats, k.s7);
  }
}

TEST(TreeBoxServices, AccessorAndPerTreeFlagsFollowTheDisplayedTree) {
  TBox b(3);
  (*b.box.TreeList())[1].SetInternalNodeLbl(1, "clade DE");
  (*b.box.TreeList())[1].SetHasStdDev(true);
  (*b.box.TreeList())[0].SetHasMeanBcl(true);
  TNodeLabelAccessor label;
  b.box.GetCurrentTreeAccessor(label);
  ASSERT_TRUE(label);
  EXPECT_EQ(label(1), "");
  EXPECT_FALSE(b.box.CurrentTreeHasStdDev());
  EXPECT_TRUE(b.box.FirstTreeHasMeanBcl());
  // Tree indices count from 1 and list positions from 0, so index 2 shows position 1, the tree
  // that was given the label and the standard deviation. Index 0 is the consensus tree.
  b.box.SetTreeIndex(2);
  // The accessor is fetched again after each change of tree and is used for the tree displayed at
  // that time.
  b.box.GetCurrentTreeAccessor(label);
  EXPECT_EQ(label(1), "clade DE");
  EXPECT_EQ(label(4), "") << "beyond the internal nodes";
  EXPECT_EQ(label(-1), "");
  EXPECT_TRUE(b.box.CurrentTreeHasStdDev());
  ASSERT_TRUE(b.box.isConsensus());
  b.box.SetTreeIndex(0);
  b.box.GetCurrentTreeAccessor(label);
  EXPECT_FALSE(label) << "the consensus tree is not in the list";
  EXPECT_FALSE(b.box.CurrentTreeHasStdDev());
  TTreeBox empty;
  EXPECT_FALSE(empty.FirstTreeHasMeanBcl());
}

TEST(TreeBoxServices, GeneDuplicationsMarkRootAndSort) {
  TBox b(1);
  b.box.IsGeneDups = true;
  // One mark for each of the nine nodes, tips included, stored at the node's number minus 1.
  std::vector<TGeneDupMark> marks(9);
  const int de = NodeOf(b.box, {"D", "E"}), cde = NodeOf(b.box, {"C", "D", "E"});
  marks[static_cast<size_t>(de - 1)].IsGeneDup = true;
  marks[static_cast<size_t>(cde - 1)].IsSpeciation = true;
  marks[static_cast<size_t>(de - 1)].IsRoot = true;  // the search rooted the tree above D and E
  // One call does it all: it marks the nodes and the tree's record, roots the tree on the branch
  // above the node with IsRoot, and sorts it.
  b.box.ApplyGeneDuplications(marks);
  EXPECT_TRUE(b.box.Node(de)->isGeneDup);
  EXPECT_TRUE(b.box.Node(cde)->isSpeciation);
  EXPECT_EQ(b.box.GetNumGeneDups(), 1);
  EXPECT_EQ(b.box.GetNumSpeciations(), 1);
  // Events are indexed over all nodes, so node 7 is at 6. Internal labels, by contrast, count from
  // the first internal node.
  EXPECT_TRUE((*b.box.TreeList())[0].GetIsGeneDupEvent(de - 1));
  EXPECT_TRUE((*b.box.TreeList())[0].GetIsSpeciationEvent(cde - 1));
  EXPECT_TRUE(b.box.isRooted);
  // Rooted on the branch above D and E, and sorted balanced: the larger cluster first at the root.
  std::vector<std::string> first, second;
  // The new root joins ((A,B),C) to (D,E), three tips against two. The names are sorted before
  // comparing, so the check depends on which side comes first and not on the order within a side.
  b.box.AddTipNames(b.box.Root->des1->index, first);
  b.box.AddTipNames(b.box.Root->des2->index, second);
  std::sort(first.begin(), first.end());
  std::sort(second.begin(), second.end());
  EXPECT_EQ(first, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(second, (std::vector<std::string>{"D", "E"}));
  EXPECT_TRUE(b.box.Node(de)->isGeneDup) << "the marks stay with their records";
  // Too few records change nothing.
  b.box.ApplyGeneDuplications(std::vector<TGeneDupMark>(3));
  EXPECT_TRUE(b.box.Node(de)->isGeneDup);
}

TEST(TreeBoxServices, FinalizeCalibrationBindsToThisTree) {
  TBox b(1);
  const int c = b.box.IndexOfOTUName("C");
  // A tip calibration is bound by name in any case, so "c" finds C, or by the display node when
  // the name is empty. An unknown name, or neither of the two, leaves it invalid.
  struct {
    const char* nodeName;
    int displayNode;
    bool valid;
    int tip;
  } cases[] = {{"c", -1, true, c}, {"", c, true, c}, {"Z", -1, false, 0}, {"", -1, false, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.nodeName) + " " + std::to_string(k.displayNode));
    TCalibrationTime t(true);
    t.SetNodeName(k.nodeName);
    t.DisplayNodeId = k.displayNode;
    // True comes back for invalid calibrations too, so callers have to read IsValid to learn
    // whether a tip was found.
    EXPECT_TRUE(b.box.FinalizeCalibration(t));
    EXPECT_EQ(t.IsValid, k.valid);
    EXPECT_EQ(t.IsSelected, k.valid);
    EXPECT_EQ(t.TaxonA, t.GetNodeName());
    EXPECT_EQ(t.TaxonB, t.GetNodeName());
    if (k.valid) {
      EXPECT_EQ(t.DisplayNodeId, k.tip);
      // The display number counts from 1 and NodeId from 0: C is 3 on screen and 2 here.
      EXPECT_EQ(t.NodeId, k.tip - 1);
    }
  }
  // Calibration lines read "D_2001" as "D 2001": a tip named with underscores is still found.
  const int d = b.box.IndexOfOTUName("D");
  b.box.Node(d)->name = "D_2001";
  TCalibrationTime cleaned(true);
  cleaned.SetNodeName("D 2001");
  EXPECT_TRUE(b.box.FinalizeCalibration(cleaned));
  EXPECT_TRUE(cleaned.IsValid);
  EXPECT_EQ(cleaned.NodeId, d - 1);
  EXPECT_EQ(cleaned.GetNodeName(), "D_2001") << "bound under the tree's spelling";
  EXPECT_EQ(cleaned.TaxonA, "D_2001");
  // Puts the name back, because the node calibration below looks for D by name.
  b.box.Node(d)->name = "D";
  // A node calibration is bound through the tree list to the common ancestor of its two taxa.
  TCalibrationTime node(false);
  node.TaxonA = "D";
  node.TaxonB = "E";
  node.MinTime = 5;
  EXPECT_TRUE(b.box.FinalizeCalibration(node));
  // For a node calibration NodeId counts internal nodes, so node 7 is 1 and not 6 as the rule for
  // tips would give. The taxon indices 3 and 4 count from 0.
  EXPECT_EQ(node.NodeId, 1) << "internal node 1 joins D and E";
  EXPECT_EQ(node.TaxonAIndex, 3);
  EXPECT_EQ(node.TaxonBIndex, 4);
}

TEST(TreeBoxServices, OutgroupHighlightColoursBothSidesAndReplacesItself) {
  TBox b(1);
  TStringList groups;
  groups.Add("A=outgroup");
  groups.Add("B=outgroup");
  groups.Add("C=apes");
  b.box.SetGroupInfo(groups);
  const int ab = NodeOf(b.box, {"A", "B"});
  const TColor red = 0x0000FF;
  b.box.HighlightOutgroup(red, ab);
  for (int i = 1; i <= 5; ++i) {
    // The flags are compared for every tip, so C, which has a group of its own, must come out as
    // not belonging to the outgroup.
    const bool out = i == b.box.IndexOfOTUName("A") || i == b.box.IndexOfOTUName("B");
    EXPECT_EQ(b.box.Node(i)->outgroup, out) << i;
    EXPECT_EQ(b.box.Node(i)->inTaxaSet, out) << i;
  }
  EXPECT_TRUE(b.box.Node(ab)->outgroup);
  TNodeAttrib outgroup;
  b.box.GetGroupAttrib(outgroup, "outgroup");
  EXPECT_EQ(outgroup.LineColor(), red);
  EXPECT_EQ(outgroup.Brush.Color, red);
  EXPECT_EQ(outgroup.BracketPen.Color, red);
  EXPECT_EQ(outgroup.Font.Color, red);
  EXPECT_TRUE(outgroup.ManualCompressed);
  EXPECT_EQ(outgroup.NodeIndex, ab) << "the outgroup is the root's first cluster";
  const TNodeAttrib& base = *b.box.SubtreeAttribList().Items(0);
  // The base takes the highlight colour as well but does not overwrite what lies below it, and the
  // root's first child has its own entry with colour 0 and no bracket.
  EXPECT_EQ(base.LineColor(), red);
  EXPECT_FALSE(base.OverwriteDownstream);
  TNodeAttrib child;
  EXPECT_TRUE(b.box.GetSubtreeAttrib(child, b.box.Root->des1->index));
  EXPECT_EQ(child.BranchOption, boNoBranch);
  EXPECT_EQ(child.BracketStyle, brsNone);
  EXPECT_EQ(child.LineColor(), 0);
  // This mark tells entries made by the highlight from those a user has set, in the subtree list
  // and the group list alike.
  EXPECT_TRUE(b.box.SubtreeAttribList().Items(b.box.Root->des1->attribIndex)->IsAutoHighlight);
  EXPECT_TRUE(b.box.GroupAttribList().Items(0)->IsAutoHighlight);

  // Again with another colour: the earlier highlight is replaced, not stacked.
  const int count = b.box.SubtreeAttribList().Count();
  b.box.HighlightOutgroup(0x00FF00, ab);
  EXPECT_EQ(b.box.SubtreeAttribList().Count(), count);
  // Entry 0 has to carry the new colour: an equal count alone would also fit a second call that
  // did nothing.
  EXPECT_EQ(b.box.SubtreeAttribList().Items(0)->LineColor(), 0x00FF00);
  // A user's own attribute on the ingroup side is cleared; the outgroup side is the highlight's.
  TNodeAttrib mine;
  mine.Name = "mine";
  const int de = NodeOf(b.box, {"D", "E"});
  b.box.SetSubtreeAttrib(mine, de);
  ASSERT_TRUE(b.box.NodeIsAttributeHolder(de));
  b.box.HighlightOutgroup(red, ab);
  EXPECT_FALSE(b.box.NodeIsAttributeHolder(de));
}

TEST(TreeBoxServices, LegacyTreeFile) {
  const std::filesystem::path dir = test::MakeTempDir("legacy");
  // Returns the path as text, so that writing a file and importing it fit in one expression.
  auto write = [&](const std::string& name, const std::string& text) {
    test::WriteFileBytes(dir / name, text);
    return (dir / name).string();
  };
  TBox b;
  EXPECT_FALSE(b.box.ImportFromKest((dir / "missing.txt").string()));
  // Neighbor joining with branch lengths and bootstrap values: ((1:1.5,2:2.5)4:0.5,3:3)5.
  const std::string nj = write("nj.txt",
                               "NBB\n 3 \n1  Homo  sapiens \n2 Pan\n3 Gorilla\n"
                               "4 1 2 1.5 2.5 0 0 extra\n5 4 3 0.5 3 88 0\n");
  ASSERT_TRUE(b.box.ImportFromKest(nj));
  EXPECT_EQ(b.box.SourceText(), "KEST");
  EXPECT_EQ(b.box.NoOfOTUs(), 3);
  // The trailing blank of the line is cut off, but the double blank inside the name is kept.
  EXPECT_EQ(b.box.GetOTUName(1), "Homo  sapiens");
  EXPECT_EQ(b.box.InputName(1), "Homo  sapiens");
  EXPECT_EQ(b.box.TreeList()->OTUNames[2], "Gorilla");
  EXPECT_TRUE(b.box.GetIsStats());
  EXPECT_EQ(b.box.StatsName(), "%BP Value");
  EXPECT_DOUBLE_EQ(b.box.GetMaxStats(), 100);
  EXPECT_FALSE(b.box.isSE);
  EXPECT_FALSE(b.box.KeepRoot);
  EXPECT_FALSE(b.box.GetIsValue());
  EXPECT_TRUE(b.box.GetIsBranchLength());
  // The sum of all branches, four in a tree of three taxa: 7.5.
  EXPECT_DOUBLE_EQ(b.box.GetSBL(1), 1.5 + 2.5 + 0.5 + 3);
  // 88 stands on the line of node 5 and belongs to its first child, node 4, which is index 3
  // counted from 0.
  EXPECT_DOUBLE_EQ((*b.box.TreeList())[0].GetStats(3), 88);
  EXPECT_EQ(b.box.TreeList()->Information.Values("Method"), "Neighbor Joining");

  // U alone announces neither lengths nor supports, so each node line ends after the two children.
  // Four taxa need the three nodes 5 to 7.
  const std::string upgma = write("upgma.txt", "U\n4\n1 a\n2 b\n3 c\n4 d\n5 1 2\n6 3 4\n7 5 6\n");
  ASSERT_TRUE(b.box.ImportFromKest(upgma));
  EXPECT_TRUE(b.box.isRooted);
  EXPECT_FALSE(b.box.GetIsStats());
  EXPECT_FALSE(b.box.GetIsBranchLength());
  EXPECT_EQ(b.box.TreeList()->Information.Values("Method"), "UPGMA");

  // Damaged files empty the box.
  for (const char* text : {"X\n3\n1 a\n2 b\n3 c\n4 1 2\n5 4 3\n", "P\n3\n1 a\n2 b\n3 c\n4 1 2\n",
                           "P\n3\n1 a\n2 b\n3 c\n4 1 9\n5 4 3\n", "P\n3\n1 a\n2 b\n3 c\n4 1 2\n5 4 4\n",
                           "P\n3\n1 a\n2 b\n3 c\n4 1 2\n5 1 3\n", "PB\n3\n1 a\n2 b\n3 c\n4 1 2 0.1\n5 4 3\n",
                           "P\n-4\n", "P\nmany\n"}) {
    // In turn: an unknown first letter, a missing last node, a child number beyond the tree, one
    // child named twice on a line, a taxon joined a second time while node 4 is left over, one
    // length where two are due, a negative count and a count that is no number.
    SCOPED_TRACE(text);
    // A good file goes in first. The empty box after the failed import is then the work of that
    // import and not just the state from before.
    ASSERT_TRUE(b.box.ImportFromKest(upgma));
    EXPECT_FALSE(b.box.ImportFromKest(write("bad.txt", text)));
    EXPECT_EQ(b.box.NoOfOTUs(), 0);
    EXPECT_EQ(b.box.NoOfTrees(), 0);
  }
}

// A map record as the divergence-time service keeps it, for the time-map hand-over.
struct TMapRecord {
  // Written by GetTimeMapData, whereas OtuIndex is read when attaching, to find the record's tip.
  bool InFirstLineage = false;
  int OtuIndex = 0;
};

TEST(TreeControlServices, NamesFocusCalibratedNodesScalesAndMapRecords) {
  TBox b(1);
  b.box.SetOTUName(3, "Gorilla gorilla");
  // The longest name has 15 characters; one more is added and each is 6 wide on this canvas, which
  // makes 96.
  EXPECT_EQ(b.box.GetMaxOTUNameWidth(), 6 * 16);
  EXPECT_EQ(b.box.GetFocusedTaxonName(), "");
  b.box.FocusOnNode(3);
  EXPECT_EQ(b.box.GetFocusedTaxonName(), "Gorilla gorilla");
  b.box.FocusOnBranch(2);
  // The focus on a tip's branch gives the tip's name, just as the focus on the tip does.
  EXPECT_EQ(b.box.GetFocusedTaxonName(), b.box.GetOTUName(2));
  b.box.FocusOnNode(7);
  EXPECT_EQ(b.box.GetFocusedTaxonName(), "") << "an internal node";

  EXPECT_FALSE(b.box.IsFocusedNodeCalibrated());
  b.box.SetCalibratedNodes({3, 7});
  // Node 7 still has the focus from above, so the answer changes with the list of calibrated nodes
  // alone.
  EXPECT_TRUE(b.box.IsFocusedNodeCalibrated());
  b.box.FocusOnNode(6);
  EXPECT_FALSE(b.box.IsFocusedNodeCalibrated());
  b.box.ClearFocus();
  EXPECT_FALSE(b.box.IsFocusedNodeCalibrated());
  // The marker must be on at this point, or its being off after the clearing would prove nothing.
  ASSERT_TRUE(b.box.ShowCalibratedNodeMarker);
  b.box.ClearCalibratedNodes();
  EXPECT_TRUE(b.box.CalibratedNodes.empty());
  EXPECT_FALSE(b.box.ShowCalibratedNodeMarker);

  // Node times and their bounds through the window's getters.
  EXPECT_EQ(b.box.GetFocusedNodeLowerCI(), 0);
  b.box.LowerTimeFunc = [](int n) { return n - 0.5; };
  b.box.UpperTimeFunc = [](int n) { return n + 0.5; };
  EXPECT_EQ(b.box.GetFocusedNodeLowerCI(), 0) << "nothing focused";
  b.box.FocusOnNode(8);
  EXPECT_DOUBLE_EQ(b.box.GetFocusedNodeLowerCI(), 7.5);
  EXPECT_DOUBLE_EQ(b.box.GetFocusedNodeUpperCI(), 8.5);
  // Day 200 of 2021 and day 300 of 2020 as decimal years.
  b.box.LatestSampleTime = 2021 + 200.0 / 365;
  b.box.NodeTimeFunc = [](int) { return 2020 + 300.0 / 366; };
  // The difference is taken between calendar dates, with each fraction measured against its own
  // year's length. From day 300 of 2020, a leap year, 66 days remain, and 200 more follow in 2021:
  // 266.
  EXPECT_EQ(b.box.GetFocusedNodeDaysElapsed(),
            static_cast<int64_t>((EncodeDate(2021, 1, 1) + 199) - (EncodeDate(2020, 1, 1) + 299)));
  b.box.NodeTimeFunc = [](int) { return 2021 + 100.0 / 365; };
  // Within one year it is plain subtraction, day 200 less day 100.
  EXPECT_EQ(b.box.GetFocusedNodeDaysElapsed(), 100);
  b.box.ClearFocus();

  // Ten times the canvas's 12 plus 16 gives 136 while no height is set; the 40 assigned next takes
  // its place.
  EXPECT_EQ(b.box.GetScaleBarHeight(), 10 * 12 + 16);
  b.box.ScaleBarHeight = 40;
  EXPECT_EQ(b.box.GetScaleBarHeight(), 40);
  b.box.SetScrollPos(30, 50);
  b.box.UpdateScrollRange();
  // The scroll position of 30, 50 is given up and returns to the origin when the range is worked
  // out again.
  EXPECT_EQ(b.box.ScrollPos(), (TTreePoint{0, 0}));
  EXPECT_EQ(b.box.ScrollRange, (TTreePoint{4 * b.box.PictureWidth, 4 * b.box.PictureHeight}));
  EXPECT_GT(b.box.PictureWidth, 0);

  // Map records: attached by their taxon index, read back per side of an internal node.
  TMapRecord records[5];
  for (int i = 0; i < 5; ++i) records[i].OtuIndex = i;
  // Record 1 is left out and a null is added: taxon 2 must end up without a record, and the null
  // has to be passed over. Node 2 is given its record beforehand, so that the clearing can be
  // seen.
  std::vector<TMapRecord*> list{&records[0], &records[2], &records[3], &records[4], nullptr};
  b.box.SetTimeMapData(2, &records[1]);
  b.box.AttachTimeMapData(list);
  EXPECT_EQ(b.box.Node(2)->timeMapData, nullptr) << "attaching clears the others";
  b.box.FocusOnNode(4);
  EXPECT_TRUE(b.box.FocusedTipHasTimeMapData());
  b.box.FocusOnNode(2);
  EXPECT_FALSE(b.box.FocusedTipHasTimeMapData());
  // Tip 3 was renamed at the start of this test, so "C" would no longer find the cluster.
  const int cde = NodeOf(b.box, {"Gorilla gorilla", "D", "E"});
  std::vector<TMapRecord*> got;
  // False beforehand, so the true expected below comes from GetTimeMapData. It marks the records
  // on the first child's side, here C's alone, and unmarks those of D and E on the other side.
  records[2].InFirstLineage = false;
  b.box.GetTimeMapData(cde, got);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], &records[2]);
  EXPECT_TRUE(got[0]->InFirstLineage);
  EXPECT_FALSE(got[1]->InFirstLineage);
  EXPECT_FALSE(got[2]->InFirstLineage);
  // Caught by hand rather than with EXPECT_THROW, because the message is checked too.
  try {
    b.box.GetTimeMapData(1, got);
    ADD_FAILURE() << "a tip has no map";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "cannot get data for quarvest map from a tip node");
  }
  // The failed call leaves the vector with the three records from the earlier one.
  EXPECT_EQ(got.size(), 3u);
  // The numbers just outside both ends of the valid range for nine nodes.
  for (int bad : {0, 10}) {
    try {
      b.box.SetTimeMapData(bad, &records[0]);
      ADD_FAILURE() << bad;
    } catch (const EKestError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Bad TTreeCustomControl index = " + std::to_string(bad) + ". Must be 1 to 9");
    }
  }
}

TEST(TreeControlServices, SimpleTreeCopiesLinksSpeciesAndNames) {
  TBox b(1);
  TStringList species;
  species.Add("A=homo");
  b.box.SetSpeciesNames(species);
  b.box.Node(7)->name = "DE";
  // One slot gets a node and the other stays null. The call has to keep the first object, fill the
  // second slot and grow the vector to nine.
  std::vector<std::unique_ptr<TSimpleTreeNode>> nodes(2);
  auto kept = std::make_unique<TSimpleTreeNode>();
  // The plain pointer is taken before the unique_ptr is moved away, so that the object can be
  // recognised afterwards.
  TSimpleTreeNode* reused = kept.get();
  nodes[0] = std::move(kept);
  b.box.BuildSimpleTree(nodes);
  ASSERT_EQ(nodes.size(), 9u);
  EXPECT_EQ(nodes[0].get(), reused);
  for (int i = 1; i <= 9; ++i) {
    SCOPED_TRACE(i);
    const TNode* v = b.box.Node(i);
    const TSimpleTreeNode* s = nodes[static_cast<size_t>(i - 1)].get();
    EXPECT_EQ(s->IsOTU, v->otu);
    EXPECT_EQ(s->SequenceName, v->name);
    // Links in the simple tree lead to other simple nodes, never back into the box, so each one is
    // checked through the box node's number minus 1. The root's ancestor is null.
    EXPECT_EQ(s->Ancestor, v->anc ? nodes[static_cast<size_t>(v->anc->index - 1)].get() : nullptr);
    if (!v->otu) {
      EXPECT_EQ(s->Des1, nodes[static_cast<size_t>(v->des1->index - 1)].get());
      EXPECT_EQ(s->Des2, nodes[static_cast<size_t>(v->des2->index - 1)].get());
    }
    if (i > 1) EXPECT_EQ(s->NodeIndex, i - 1);
  }
  // Name holds the species and SequenceName the label in the tree. A taxon without a species gets
  // an empty Name instead of its label.
  EXPECT_EQ(nodes[0]->Name, "homo");
  EXPECT_EQ(nodes[1]->Name, "");
}

}  // namespace tree_box_services_test
}  // namespace kest
