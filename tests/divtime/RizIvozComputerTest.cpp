// The RizIvoz computer: worked values, ages against ape, copies and session blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "RizIvozSupport.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "divtime/RizIvozComputer.h"
#include "divtime/RizIvozExport.h"
#include "divtime/RizIvozTreeNode.h"

namespace kest {
namespace {

using test::ReadRizTree;

// The session version the tree explorer writes now.
constexpr int32_t kVersion = 1210;

// A refused value must leave the node as it was: the height stays 2.5, and the rate stays at its
// starting value of 1. The index is part of the message, so node 0 is tried as well as node 5.
TEST(RizIvozTreeNode, SettersRefuseNonNumbersAndKeepTheOldValue) {
  TRizIvozTreeNode five(5);
  five.SetHeight(2.5);
  const double zero = 0;
  try {
    five.SetHeight(zero / zero);
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "height for node 5 is not a valid value (probably division by zero)");
  }
  EXPECT_EQ(five.height(), 2.5);
  TRizIvozTreeNode first(0);
  try {
    first.SetRate(std::numeric_limits<double>::infinity());
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "rate for node 0 is not a valid number (probably division by zero)");
  }
  EXPECT_EQ(first.rate(), 1.0);
}

TEST(RizIvozTreeNode, LineageRateAndZeroBranches) {
  TRizIvozTreeNode parent(3), child(1), leaf(0);
  child.anc = &parent;
  child.des1 = &leaf;
  child.des2 = &leaf;
  parent.SetHeight(2);
  child.SetHeight(1.5);
  // A length this small counts as zero, and the lineage rate is then given as 0 without using the
  // heights.
  child.SetBlen(5e-13);
  EXPECT_TRUE(child.HasZeroBlen());
  EXPECT_EQ(child.GetLineageRate(), 0.0);
  child.SetBlen(1);
  // Branch length over the height difference to the ancestor: 1 / (2 - 1.5) = 2.
  EXPECT_DOUBLE_EQ(child.GetLineageRate(), 2.0);
  parent.SetRate(0.7);
  parent.SetBlen(1);
  // The parent has no ancestor and so no height difference to divide by; its stored rate is
  // returned instead.
  EXPECT_EQ(parent.GetLineageRate(), 0.7);
  EXPECT_TRUE(leaf.IsLeaf());
  EXPECT_FALSE(child.IsLeaf());
}

TEST(RizIvozTreeNode, RecordReadsBackBitForBit) {
  TRizIvozTreeNode a(7), c1(2), c2(3);
  a.des1 = &c1;
  a.des2 = &c2;
  a.SetBlen(0.1);
  // Values such as 1/3 and the root of 2 have no short decimal form, so the exact comparisons
  // below fail if the record loses any bits.
  a.SetVh(1.0 / 3);
  a.SetRtd1(std::sqrt(2.0));
  a.SetDataCoverage(0.875);
  a.sampleTime = 2011.25;
  a.d2 = 1e-300;
  a.size = 9;
  a.outgroupMember = a.calibrated = true;
  std::stringstream s;
  TBinaryWriter w(s);
  a.WriteToFile(w);
  c1.WriteToFile(w);
  TBinaryReader r(s);
  TRizIvozTreeNode b(0), leaf(0);
  b.ReadFromFile(r, true);
  leaf.ReadFromFile(r, true);
  EXPECT_EQ(b.blen(), 0.1);
  EXPECT_EQ(b.Vh(), 1.0 / 3);
  EXPECT_EQ(b.rtd1(), std::sqrt(2.0));
  EXPECT_EQ(b.DataCoverage(), 0.875);
  EXPECT_EQ(b.sampleTime, 2011.25);
  EXPECT_EQ(b.d2, 1e-300);
  EXPECT_EQ(b.index, 7);
  EXPECT_EQ(b.size, 9);
  EXPECT_TRUE(b.outgroupMember && b.calibrated && !b.marked);
  // The record stores the children as node numbers, not as links. A reader gets des1Id and des2Id,
  // with -1 for a leaf, and the nodes must be linked again afterwards.
  EXPECT_EQ(b.des1Id, 2);
  EXPECT_EQ(b.des2Id, 3);
  EXPECT_EQ(leaf.des1Id, -1);
  EXPECT_EQ(leaf.des2Id, -1);
  // Two records were written and two read, so leftover bytes would mean that reader and writer
  // disagree on the length of a record.
  EXPECT_EQ(r.Remaining(), 0);
  // A record holding a non-number is refused with the setter's message.
  std::string bytes = s.str();
  for (int i = 0; i < 10; ++i) bytes[20 + i] = static_cast<char>(0xFF);  // rate: a NaN
  std::stringstream damaged(bytes);
  TBinaryReader rd(damaged);
  TRizIvozTreeNode c(7);
  EXPECT_THROW(c.ReadFromFile(rd, true), EKestError);
}

struct TSisterCase {
  const char* newick;
  double height;     // of the ingroup root
  double shortLeaf;  // height of the first leaf afterwards
};

class RizIvozSisters : public ::testing::TestWithParam<TSisterCase> {};

// The height is the geometric mean of the two lengths: sqrt(0.01 * 0.04) = 0.02. When they differ
// by more than the limit of 20, the shorter one is raised first: 0.001 against 0.1 becomes 0.1 /
// 20 = 0.005, and sqrt(0.005 * 0.1) equals 0.1 / sqrt(20). Two zero lengths give 0 rather than a
// failed division.
TEST_P(RizIvozSisters, GeometricMeanCappedByTheRateRatio) {
  const auto& c = GetParam();
  auto t = ReadRizTree(c.newick);
  TRizIvozComputer rc;
  auto result = rc.ComputeRizIvozBLens(*t.Tree, 20);
  ASSERT_TRUE(result) << rc.Log.Text();
  EXPECT_NEAR(rc.Root->des1->height(), c.height, 1e-15);
  EXPECT_NEAR(rc.GetNode(t.Names.IndexOf("A"))->height(), c.shortLeaf, 1e-15);
  const TRizIvozTreeNode* out = rc.GetNode(t.Names.IndexOf("OUT"));
  EXPECT_TRUE(out->outgroupMember);
  // The outgroup ends up as the root's second child whichever side it was written on, and later
  // tests rely on des1 being the ingroup.
  EXPECT_EQ(rc.Root->des2, out);
}

INSTANTIATE_TEST_SUITE_P(Worked, RizIvozSisters,
                         ::testing::Values(TSisterCase{"((A:0.01,B:0.04):0.1,OUT:0.5);", 0.02, 0},
                                           TSisterCase{"((A:0.001,B:0.1):0.1,OUT:0.5);",
                                                       0.1 / std::sqrt(20.0), 0},
                                           TSisterCase{"((A:0,B:0):0.1,OUT:0.5);", 0, 0},
                                           // The outgroup on the root's first side: the children swap.
                                           TSisterCase{"(OUT:0.5,(A:0.01,B:0.04):0.1);", 0.02, 0}));

TEST(RizIvozComputer, OutgroupInsideTheTreeIsMovedToTheRoot) {
  // Rooted inside the ingroup; the outgroup pair sits two levels down.
  auto t =
      ReadRizTree("((A:0.1,B:0.1):0.05,((C:0.1,D:0.1):0.05,(OUT:0.3,OUT2:0.3):0.2):0.05);", {"OUT", "OUT2"});
  TRizIvozComputer rc;
  ASSERT_TRUE(rc.ComputeRizIvozBLens(*t.Tree, 20)) << rc.Log.Text();
  EXPECT_EQ(test::CladeKey(rc.Root->des2, t.Names), "OUT,OUT2");
  EXPECT_EQ(test::CladeKey(rc.Root->des1, t.Names), "A,B,C,D");
  // The size counts tips only, not the seven nodes of the clade.
  EXPECT_EQ(rc.Root->des1->size, 4);
  // Lengths follow the reversed path: (A,B) hangs under the new ingroup root with both former root
  // branches, 0.1, so its lineages are 0.2 long against 0.15 for (C,D).
  EXPECT_NEAR(rc.Root->des1->height(), std::sqrt(0.15 * 0.2), 1e-12);
}

TEST(RizIvozComputer, ExportEntryAndLoadTree) {
  auto t = ReadRizTree("(((A:0.1,B:0.2):0.1,C:0.3):0.05,OUT:0.5);");
  TRizIvozComputer rc;
  TStringList lines{"old"};
  ASSERT_TRUE(rc.ComputeRizIvozBLensAndExport(*t.Tree, lines, t.Names, nullptr, 20));
  // One heading, one row for each of the 2 * 4 - 1 = 7 nodes, and two more lines. The old entry is
  // not among them, so the export replaces the list instead of adding to it.
  EXPECT_EQ(lines.Count(), 1 + 7 + 2);
  EXPECT_EQ(lines[0].rfind("NodeLabel", 0), 0u);
  EXPECT_NO_THROW(rc.TakeExportBuilder());
  // Loading builds the nodes and leaves the heights alone.
  TRizIvozComputer loaded;
  loaded.LoadTree(*t.Tree);
  ASSERT_EQ(loaded.GetNodeCount(), 7);
  EXPECT_EQ(test::CladeKey(loaded.Root->des1, t.Names), "A,B,C");
  for (auto& node : loaded.Nodes) EXPECT_EQ(node->height(), 0.0);
  EXPECT_FALSE(loaded.IsTipDated);
}

// The cases lie on both sides of the switch at 100: up to there they match n / 10 in whole
// numbers, and above it n / 20, so 101 drops back to 5.
TEST(RizIvozComputer, BinCounts) {
  const std::pair<int, int> cases[] = {{50, 5}, {51, 5}, {100, 10}, {101, 5}, {200, 10}};
  for (auto [n, k] : cases) EXPECT_EQ(RizIvozBinCount(n), k) << n;
}

TEST(RizIvozComputer, NaNInTheComputationIsLoggedAndGivesNoTree) {
  auto t = ReadRizTree("((A:0.01,B:0.04):0.1,OUT:0.5);");
  TRizIvozComputer rc;
  // A quantile that is not a number spoils the variance-based bounds, which the node setters
  // refuse. The entry point has to turn that exception into one log line and a null tree.
  rc.CIQuantile = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(rc.ComputeRizIvozBLens(*t.Tree, 20));
  ASSERT_EQ(rc.Log.Count(), 1);
  EXPECT_EQ(rc.Log[0].rfind("Error when computing node heights: ", 0), 0u) << rc.Log[0];
  EXPECT_NE(rc.Log[0].find(" is not a valid value (probably division by zero)"), std::string::npos);
}

TEST(RizIvozComputer, OneCalibrationSetsTheFactorsAndCapsTheBounds) {
  auto t = ReadRizTree("((A:0.5,B:0.5):0.1,OUT:0.6);");
  TRizIvozComputer rc;
  ASSERT_TRUE(rc.ComputeRizIvozBLens(*t.Tree, 20));
  const int32_t k = rc.Root->des1->index;
  // One entry per node, indexed by node number; an entry left at 0 sets no bound.
  TDivTimesArray mn(5, 0.0), mx(5, 0.0);
  mn[k] = 10;
  mx[k] = 20;
  ASSERT_TRUE(rc.AnchorTimes(mn, mx));
  // The node's height is 0.5. The midpoint 15 gives the factor 15 / 0.5 = 30, while the limits 10
  // and 20 give 20 and 40.
  EXPECT_DOUBLE_EQ(rc.TimeFactor, 30);
  EXPECT_DOUBLE_EQ(rc.TimeFactorLow, 20);
  EXPECT_DOUBLE_EQ(rc.TimeFactorHigh, 40);
  EXPECT_DOUBLE_EQ(rc.GetDivTime(k), 15);
  // No variance: both bounds sit on the node.
  EXPECT_DOUBLE_EQ(rc.GetMinDivTime(k), 15);
  EXPECT_DOUBLE_EQ(rc.GetMaxDivTime(k), 15);
}

TEST(RizIvozComputer, ConstraintIntervalCapsTheBounds) {
  auto t = ReadRizTree("(((A:0.5,B:0.5):0.2,C:0.7):0.1,OUT:0.8);");
  t.Tree->SetIsSE(true);
  // Four tips make seven nodes and six branches below the root. The standard errors give the
  // heights a variance; without one the interval would have no width and there would be nothing to
  // cut.
  for (int j = 0; j < 6; ++j) t.Tree->SetSE(j, 0.3);
  TRizIvozComputer rc;
  ASSERT_TRUE(rc.ComputeRizIvozBLens(*t.Tree, 20));
  // Takes whichever child of the ingroup root is not a tip, so the test does not depend on the
  // order of the children.
  const int32_t k = rc.Root->des1->des1->IsLeaf() ? rc.Root->des1->des2->index : rc.Root->des1->des1->index;
  TDivTimesArray mn(7, 0.0), mx(7, 0.0);
  mn[k] = 10;
  mx[k] = 20;
  mx[rc.Root->des1->index] = 100;
  ASSERT_TRUE(rc.AnchorTimes(mn, mx));
  // The interval is cut to the constraint, while the one that ignores it is wider.
  EXPECT_LT(rc.GetMinDivTimeUnconstrained(k), 10);
  EXPECT_GT(rc.GetMaxDivTimeUnconstrained(k), 20);
  EXPECT_GE(rc.GetMinDivTime(k), 10 - 1e-9);
  EXPECT_LE(rc.GetMaxDivTime(k), 20 + 1e-9);
}

TEST(RizIvozComputer, ConstraintFailures) {
  auto t = ReadRizTree("(((A:0.5,B:0.5):0.2,C:0.7):0.1,OUT:0.8);");
  TRizIvozComputer rc;
  ASSERT_TRUE(rc.ComputeRizIvozBLens(*t.Tree, 20));
  const int32_t top = rc.Root->des1->index;
  const int32_t inner =
      rc.Root->des1->des1->IsLeaf() ? rc.Root->des1->des2->index : rc.Root->des1->des1->index;
  TDivTimesArray mn(7, 0.0), mx(7, 0.0);
  // A minimum alone is refused: with no maximum anywhere the times have no upper limit.
  mn[inner] = 10;
  try {
    rc.AnchorTimes(mn, mx);
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Invalid divergence time constraints");
  }
  // A maximum below a descendant's minimum fails only while constraints are checked.
  mx[top] = 5;
  EXPECT_THROW(rc.AnchorTimes(mn, mx), EKestError);
  rc.SetCheckConstraints(false);
  EXPECT_NO_THROW(rc.AnchorTimes(mn, mx));
}

TEST(RizIvozComputer, TimeScalingAndBounds) {
  auto t = ReadRizTree("((A:0.5,B:0.5):0.1,OUT:0.6);");
  TRizIvozComputer rc;
  ASSERT_TRUE(rc.ComputeRizIvozBLens(*t.Tree, 20));
  TRizIvozTreeNode* q = rc.Root->des1;
  const int32_t k = q->index;
  q->SetHeight(3);
  q->SetMinh(1);
  q->SetMaxh(4);
  // A negative factor with an offset counts back from a date, so 2020 - 2 * 3 = 2014. The bounds
  // change places: the smallest height, 1, gives the latest date 2018, and the largest, 4, gives
  // 2012.
  rc.TimeFactor = -2;
  rc.TimeOffset = 2020;
  EXPECT_DOUBLE_EQ(rc.GetDivTime(k), 2014);
  EXPECT_DOUBLE_EQ(rc.GetMaxDivTime(k), 2018);  // from minh
  EXPECT_DOUBLE_EQ(rc.GetMinDivTime(k), 2012);
  // height - h0 = 3 and z * sqrt(Vh) = 4: bounds h0 + 9 and h0 + 1.
  q->SetH0(0.5);
  q->SetHeight(3.5);
  // The variance is chosen so that 1.96 standard deviations are exactly 4. With the 3 above h0
  // this makes sqrt(9 + 16) = 5, and 5 + 4 and 5 - 4 are the expected 9 and 1, to which h0 = 0.5
  // is added.
  q->SetVh(std::pow(4 / 1.96, 2));
  rc.TimeFactor = rc.TimeFactorLow = rc.TimeFactorHigh = 1;
  rc.TimeOffset = 0;
  EXPECT_NEAR(rc.GetMaxDivTimeUnconstrained(k), 9.5, 1e-12);
  EXPECT_NEAR(rc.GetMinDivTimeUnconstrained(k), 1.5, 1e-12);
  EXPECT_EQ(rc.GetDateText(2020.5), "2020-07-01");  // day 183 of a leap year
}

TEST(RizIvozComputer, TableRowsLabelsAndNote) {
  TRizIvozComputer rc;
  rc.NoOfOtus = 5;
  // Internal nodes come first in the table. With five tips, nodes 5 to 8 take rows 0 to 3 (k - 5)
  // and tips 0 to 4 take rows 4 to 8 (k + 4).
  const std::pair<int, int> rows[] = {{5, 0}, {8, 3}, {0, 4}, {4, 8}};
  for (auto [k, r] : rows) EXPECT_EQ(rc.GetTableRowIndex(k), r) << k;
  rc.NodeLabels = TStringList{"-", "abc", ""};
  TRizIvozTreeNode out(5), in(6);
  out.marked = true;
  std::string s;
  rc.GetNodeLabel(0, out, s);
  // A lone dash stands for no label, so the outgroup mark replaces it instead of following it.
  EXPECT_EQ(s, "[*]");
  rc.GetNodeLabel(1, out, s);
  EXPECT_EQ(s, "abc [*]");
  rc.GetNodeLabel(2, in, s);
  EXPECT_EQ(s, "-");
  // The list has three labels; an index past its end is answered with the dash instead of an
  // error.
  rc.GetNodeLabel(9, in, s);
  EXPECT_EQ(s, "-");
  rc.GetOutgroupNote(s);
  EXPECT_EQ(s,
            "Note: [*] indicates members of the outgroup. The Rizivoz method does not estimate times for "
            "outgroup nodes.");
}

// Ages of seeded coalescent trees: the ingroup heights are ape's branching times, with every rate 1 and
// intervals of no width; one fixed calibration gives every node its true age. chronos's own optimiser stops
// up to 2.4e-3 (relative) away from those ages on these trees, whatever its tolerance, hence the wider bound
// against it.
TEST(RizIvozComputer, AgesMatchApe) {
  const auto lines = test::ReadLines("divtime/ape_clock.txt");
  ASSERT_FALSE(lines.empty());
  size_t i = 0;
  int trees = 0;
  // Each record is a tree line followed by its node lines. The index moves past the tree line here
  // and past the node lines in the inner loop, so the next pass must find a tree line again or the
  // assertion stops the test.
  while (i < lines.size()) {
    ASSERT_EQ(lines[i].rfind("tree ", 0), 0u);
    auto t = ReadRizTree(lines[i].substr(5));
    ++i;
    TRizIvozComputer rc;
    ASSERT_TRUE(rc.ComputeRizIvozBLens(*t.Tree, 20)) << rc.Log.Text();
    const auto clades = test::IngroupClades(rc, t.Names);
    std::map<std::string, std::pair<double, double>> ape;
    for (; i < lines.size() && lines[i].rfind("node ", 0) == 0; ++i) {
      std::istringstream in(lines[i].substr(5));
      std::string key;
      double bt, chr;
      in >> key >> bt >> chr;
      ape[key] = {bt, chr};
    }
    ASSERT_EQ(ape.size(), clades.size());
    for (const auto& [key, k] : clades) {
      // Checked before the lookups, because indexing a map with a missing key would insert zeros
      // and compare against those.
      ASSERT_TRUE(ape.count(key)) << key;
      EXPECT_NEAR(rc.GetNodeHeight(k), ape[key].first, 1e-12) << key;
      EXPECT_NEAR(rc.GetNode(k)->rate(), 1.0, 1e-12);
      EXPECT_NEAR(rc.GetMaxDivTime(k) - rc.GetMinDivTime(k), 0.0, 1e-12);
    }
    for (int32_t j = 0; j < rc.NoOfOtus; ++j)
      if (!rc.GetNode(j)->outgroupMember) EXPECT_NEAR(rc.GetNode(j)->rate(), 1.0, 1e-12);
    TDivTimesArray mn(rc.Nodes.size(), 0.0), mx(rc.Nodes.size(), 0.0);
    // Equal minimum and maximum fix the ingroup root at 100, so every age is scaled by 100 /
    // rootAge: a node at half the root's age must come out at 50.
    mn[rc.Root->des1->index] = mx[rc.Root->des1->index] = 100;
    ASSERT_TRUE(rc.AnchorTimes(mn, mx));
    const double rootAge = ape[test::CladeKey(rc.Root->des1, t.Names)].first;
    for (const auto& [key, k] : clades) {
      EXPECT_NEAR(rc.GetDivTime(k), ape[key].first * 100 / rootAge, 1e-12 * 100) << key;
      EXPECT_NEAR(rc.GetDivTime(k), ape[key].second, 3e-3 * ape[key].second) << key;
    }
    ++trees;
  }
  // Guards against a shortened data file, which would otherwise pass with fewer trees.
  EXPECT_EQ(trees, 5);
}

// Every getter of the copy or of a block read back answers like the source.
void ExpectSameAnswers(const TRizIvozComputer& a, const TRizIvozComputer& b) {
  // A failed assertion here returns from this helper only, not from the calling test. The counts
  // have to agree before the loop indexes both computers with the same number.
  ASSERT_EQ(a.GetNodeCount(), b.GetNodeCount());
  ASSERT_TRUE(b.Root);
  EXPECT_EQ(a.Root->index, b.Root->index);
  for (int32_t k = 0; k < a.GetNodeCount(); ++k) {
    EXPECT_EQ(a.GetDivTime(k), b.GetDivTime(k));
    EXPECT_EQ(a.GetMinDivTime(k), b.GetMinDivTime(k));
    EXPECT_EQ(a.GetMaxDivTime(k), b.GetMaxDivTime(k));
    EXPECT_EQ(a.GetMinDivTimeUnconstrained(k), b.GetMinDivTimeUnconstrained(k));
    EXPECT_EQ(a.GetMaxDivTimeUnconstrained(k), b.GetMaxDivTimeUnconstrained(k));
    EXPECT_EQ(a.GetNodeHeight(k), b.GetNodeHeight(k));
    EXPECT_EQ(a.GetElapsedDays(k), b.GetElapsedDays(k));
    const TRizIvozTreeNode* p = a.GetNode(k);
    const TRizIvozTreeNode* q = b.GetNode(k);
    EXPECT_EQ(p->IsLeaf(), q->IsLeaf());
    if (!p->IsLeaf()) {
      // Compared by number, since the two computers hold separate node objects and equal pointers
      // would themselves be an error.
      EXPECT_EQ(p->des1->index, q->des1->index);
      EXPECT_EQ(p->des2->index, q->des2->index);
    }
  }
  EXPECT_EQ(a.TimeFactor, b.TimeFactor);
  EXPECT_EQ(a.OrigMinTimes, b.OrigMinTimes);
  EXPECT_EQ(a.InfoText, b.InfoText);
}

class RizIvozSession : public ::testing::Test {
 protected:
  // Builds a dated six-taxon computer for each test. The steps have to keep this order: the
  // heights must exist before the ingroup root can be anchored between 50 and 60.
  void SetUp() override {
    t = ReadRizTree("((((A:0.2,B:0.3):0.1,C:0.35):0.2,(D:0.4,E:0.1):0.3):0.1,OUT:0.9);");
    ASSERT_TRUE(rc.ComputeRizIvozBLens(*t.Tree, 20));
    TDivTimesArray mn(rc.Nodes.size(), 0.0), mx(rc.Nodes.size(), 0.0);
    mn[rc.Root->des1->index] = 50;
    mx[rc.Root->des1->index] = 60;
    datedTree = rc.AnchorTimes(mn, mx);
    ASSERT_TRUE(datedTree);
    rc.InfoText = "ML tree";
    rc.UserTag = 3;
  }
  std::string Block() {
    std::stringstream s;
    TBinaryWriter w(s);
    rc.WriteToFile(w);
    return s.str();
  }
  test::TRizTree t;
  TRizIvozComputer rc;
  std::unique_ptr<TTreeData> datedTree;
};

TEST_F(RizIvozSession, CopyLinksOnlyItsOwnNodes) {
  TRizIvozComputer copy(rc);
  ExpectSameAnswers(rc, copy);
  for (auto& node : copy.Nodes) {
    // Copied nodes start with links into the source, so each link must have been redirected to the
    // copy's node of the same number. A link left behind would dangle once the source is
    // destroyed.
    for (const TRizIvozTreeNode* q : {node->anc, node->des1, node->des2})
      if (q) EXPECT_EQ(q, copy.GetNode(q->index));
  }
}

TEST_F(RizIvozSession, BlockReadAndRelinkedAnswersLikeTheSource) {
  std::stringstream s(Block());
  TBinaryReader r(s);
  TRizIvozComputer back;
  back.ReadFromFile(r, kVersion, true);
  EXPECT_EQ(r.Remaining(), 0);
  // Relinks the nodes from the tree that came with the block, since the block itself stores node
  // numbers. The comparison follows the child links and therefore needs this step first.
  back.RebuildNodes(*back.WorkTree);
  ExpectSameAnswers(rc, back);
  EXPECT_EQ(back.UserTag, 3);
}

TEST_F(RizIvozSession, DamagedBlocksFailWithTheirMessage) {
  const std::string block = Block();
  // The node count sits after the info text; find it through the layout's fixed part.
  const size_t countAt = 4 + 10 + 1 + 1 + 4 + 8 + 4 + 4 + 1 + 10 + 1 + 4 + 40 + 1 + 10 +
                         4 * (4 + 10 * rc.Nodes.size()) + 4 + 4 + rc.InfoText.size();
  // Overwrites four bytes, lowest first, as the block stores integers. The block is passed by
  // value, so every case starts from an undamaged one.
  auto patch = [](std::string b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  auto patched = [&](size_t at, int32_t v) { return patch(block, at, v); };
  // No root, no nodes and a huge taxon count: the trees that follow must not be sized by it.
  const size_t taxaAt = 4 + 10 + 1 + 1 + 4 + 8 + 4 + 4 + 1 + 10 + 1;
  const std::string hugeTaxa = patch(patch(patched(countAt, 0), 0, -1), taxaAt, 1 << 30);
  // Confirms the computed offset before anything is patched: the low byte there must be 11, the
  // node count for six taxa.
  ASSERT_EQ(static_cast<unsigned char>(block[countAt]), rc.Nodes.size());
  struct TCase {
    std::string bytes;
    const char* message;
  };
  const TCase cases[] = {
      {patched(countAt, 1 << 28), "divergence-time nodes"},
      {patched(countAt, 7), "holds 7 nodes for 6 taxa"},
      {hugeTaxa, "divergence-time tree"},
      {patched(4 + 10 + 1 + 1 + 4 + 8, 1 << 30), "sample times"},
      {block.substr(0, block.size() / 2), ""},
  };
  for (const auto& c : cases) {
    std::stringstream s(c.bytes);
    TBinaryReader r(s);
    TRizIvozComputer back;
    try {
      back.ReadFromFile(r, kVersion, true);
      ADD_FAILURE() << c.message;
    } catch (const EKestError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // A block that fails partway must leave nothing half read behind.
      EXPECT_TRUE(back.IsEmpty());
    }
  }
  // A block of six taxa does not relink onto a tree of five.
  std::stringstream s(block);
  TBinaryReader r(s);
  TRizIvozComputer back;
  back.ReadFromFile(r, kVersion, true);
  auto small = ReadRizTree("(((A:0.2,B:0.3):0.1,C:0.35):0.1,OUT:0.9);");
  EXPECT_THROW(back.RebuildNodes(*small.Tree), EKestError);
}

}  // namespace
}  // namespace kest
