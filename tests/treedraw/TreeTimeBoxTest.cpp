/*
 * Builds small time trees by hand and checks what a tree box draws, reports and stores for them.
 * One helper makes the tree list to be displayed and the other a finished dating, which the box
 * receives at construction; the tree list is set afterwards where a test needs it. Without a
 * dating the hooks answer -1 or empty text. Node numbers start at 1 in the box and at 0 in the
 * tree data and the dating, so the same node appears as 6 in one and 5 in the other. The last test
 * marks calibrated nodes on a plain tree box.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "tree/Calibrations.h"
#include "tree/TreeList.h"
#include "treedraw/TreeDrawTestUtil.h"
#include "treedraw/VaduzazeBox.h"

// The time-tree box on the five-taxon tree, and the calibrated nodes a tree box marks.
namespace kest {
namespace {

// The tip is counted from 0 as in the tree data, and the default of -1 marks no outgroup.
std::unique_ptr<TTreeList> FiveTaxaList(int outgroupTip = -1) {
  auto l = std::make_unique<TTreeList>();
  l->AssignOtuNames(TStringList{"A", "B", "C", "D", "E"});
  auto t = test::MakeTreeData(test::FiveTaxa());
  t->SetFreq(1);
  if (outgroupTip >= 0) t->SetIsOutgroupMember(outgroupTip, true);
  l->Add(std::move(t));
  return l;
}

// The five-taxon shape made clock-like, ((A,B),(C,(D,E))) with (C,(D,E)) as the outgroup and (A,B) at
// ingroupRootTime, dated from two subsamples of three copies: the times are the tree's heights.
std::unique_ptr<TLittleBootstrapsVaduzaze> DatedTree(double ingroupRootTime) {
  test::TPairTree shape = test::FiveTaxa();
  const double s = ingroupRootTime;
  // Every tip ends 3s from the root: A by s + 2s, C by 2s + s, D by s + s + s. That equality is
  // what lets the expected times be read straight off the heights, with (A,B) at s.
  shape.blens = {s, s, 2 * s, s, s, 2 * s, s, s};
  auto tree = test::MakeTreeData(shape);
  for (int t : {2, 3, 4}) tree->SetIsOutgroupMember(t, true);
  std::vector<std::unique_ptr<TTreeList>> lists;
  for (int k = 0; k < 2; ++k) {
    auto l = std::make_unique<TTreeList>();
    l->AssignOtuNames(TStringList{"A", "B", "C", "D", "E"});
    // All copies are identical, so resampling brings no spread into the times.
    for (int r = 0; r < 3; ++r) l->Add(tree->Clone());
    lists.push_back(std::move(l));
  }
  auto t = std::make_unique<TLittleBootstrapsVaduzaze>(std::move(lists), TStringList{"A", "B", "C", "D", "E"},
                                                       *tree);
  // Done before handing the dating over, since the boxes read its times from construction on.
  t->ComputeTimes(nullptr);
  return t;
}

TEST(DatedTreeBox, TimeTickRules) {
  // v is the root time divided by 5, and the tick is the 1, 2, 5 or 10 step chosen for it. The
  // last two rows repeat the choice at smaller powers of ten: 2.5 / 5 = 0.5 and 0.25 / 5 = 0.05,
  // with text that gains decimals as the tick shrinks.
  struct TCase {
    double ingroupRoot, tick;
    const char* text;
  } cases[] = {
      {0, 0, ""},      // nothing to scale
      {5, 1, "1"},     // v = 1
      {23, 5, "5"},    // v = 4.6
      {10, 2, "2"},    // v = 2
      {9, 2, "2"},     // v = 1.8 rounds to 2
      {40, 10, "10"},  // v = 8 rounds above 7
      {2.5, 0.5, "0.50"}, {0.25, 0.05, "0.050"},
  };
  for (const TCase& c : cases) {
    TFixedMetricCanvas canvas(6, 12);
    // A root time of 0 stands for having no dating at all: the box gets null and must show a tick
    // of 0 with empty text.
    TCustomVaduzazeBox box(c.ingroupRoot > 0 ? DatedTree(c.ingroupRoot) : nullptr, 4, &canvas);
    EXPECT_NEAR(box.TimeTick, c.tick, 1e-12) << c.ingroupRoot;
    EXPECT_EQ(box.TimeText, c.text) << c.ingroupRoot;
  }
}

TEST(DatedTreeBox, HooksWithAndWithoutADating) {
  TFixedMetricCanvas canvas(6, 12);
  TCustomVaduzazeBox empty(nullptr, 4, &canvas);
  EXPECT_TRUE(empty.GetIsTimes() && empty.ShowDivergenceTimes && empty.ShowTimeScale);
  EXPECT_FALSE(empty.ShowScale || empty.ShowHeightErrBar || empty.ShowStats() || empty.ShowRoot);
  EXPECT_EQ(empty.NodeTimeFunc(7), -1);
  EXPECT_EQ(empty.LowerBound(7), -1);
  // Started at 0 and not at -1, so the checks prove that the call wrote both values.
  double above = 0, below = 0;
  empty.HeightRangeFunc(7, above, below);
  EXPECT_EQ(above, -1);
  EXPECT_EQ(below, -1);
  // Old text must be cleared, not left in place, when there is no dating to write.
  std::string text = "x";
  empty.GetVaduzazeNewick(text);
  EXPECT_EQ(text, "");

  TCustomVaduzazeBox box(DatedTree(40), 4, &canvas);
  // Box node 6 is the ingroup (A,B), at 40.
  EXPECT_NEAR(box.NodeTimeFunc(6), 40, 1e-9);
  EXPECT_NEAR(box.Dating()->RootTime(), 40, 1e-9);
  EXPECT_LE(box.LowerBound(6), box.NodeTimeFunc(6));
  EXPECT_GE(box.UpperBound(6), box.NodeTimeFunc(6));
  box.HeightRangeFunc(6, above, below);
  double dataAbove = -1, dataBelow = -1;
  // The dating counts from 0, so its node 5 is node 6 of the box.
  box.Dating()->GetErrorBars(5, dataAbove, dataBelow);
  EXPECT_EQ(above, dataAbove) << "the error bar reads the relative-time bounds";
  EXPECT_EQ(below, dataBelow);
  box.GetVaduzazeNewick(text);
  EXPECT_EQ(text, box.Dating()->GetNewick(false));
  EXPECT_EQ(text.back(), ';');
  // Just the ingroup is written. C, D and E are the outgroup and don't appear, and both branches
  // equal the root time of 40.
  EXPECT_EQ(text, "(A:40.0000000,B:40.0000000);");
}

TEST(DatedTreeBox, OutgroupTipAtTheFarRight) {
  struct TCase {
    int outgroup;
    bool moved;
  } cases[] = {{0, true}, {-1, false}};
  for (const TCase& c : cases) {
    TFixedMetricCanvas canvas(6, 12);
    TCustomVaduzazeBox box(DatedTree(40), 4, &canvas);
    ASSERT_TRUE(box.SetTreeList(FiveTaxaList(c.outgroup), false));
    box.SetShowTopologyOnly(false);
    box.BuildTree();
    // Taken after BuildTree, which settles XScale. A lies 3 from the root and the farthest tips 4,
    // so its usual place falls short of this x.
    const int far = static_cast<int>(Round(box.XScale * box.MaxDistance));
    TFixedMetricCanvas plainCanvas(6, 12);
    // A plain box with the same tree gives the position to compare with, so the test doesn't
    // depend on worked-out pixels.
    TTreeBox plain(4, &plainCanvas);
    ASSERT_TRUE(plain.SetTreeList(FiveTaxaList(c.outgroup), false));
    plain.BuildTree();
    const int tip = box.IndexOfOTUName("A");
    const int inherited = plain.Node(plain.IndexOfOTUName("A"))->x;
    if (c.moved) {
      EXPECT_NE(inherited, far) << "A is not the farthest tip";
      EXPECT_EQ(box.Node(tip)->x, far);
    } else {
      EXPECT_EQ(box.Node(tip)->x, inherited) << "inherited layout kept";
    }
  }
}

TEST(DatedTreeBox, SessionSectionCarriesTheDating) {
  TFixedMetricCanvas canvas(6, 12);
  TCustomVaduzazeBox box(DatedTree(40), 4, &canvas);
  ASSERT_TRUE(box.SetTreeList(FiveTaxaList(2), false));
  std::ostringstream out;
  TBinaryWriter w(out);
  box.WriteToFile(w);
  std::istringstream in(out.str());
  TBinaryReader r(in);
  // Starts without a dating, so whatever it has afterwards came from the stream.
  TCustomVaduzazeBox read(nullptr, 4, &canvas);
  ASSERT_TRUE(read.ReadVaduzazeBox(r, TTreeBox::kWrittenSessionVersion, true));
  ASSERT_NE(read.Dating(), nullptr);
  for (int k = 1; k <= 9; ++k) EXPECT_DOUBLE_EQ(read.NodeTimeFunc(k), box.NodeTimeFunc(k)) << k;
  EXPECT_TRUE(read.Node(read.IndexOfOTUName("C"))->outgroup);
  TCustomVaduzazeBox none(nullptr, 4, &canvas);
  ASSERT_TRUE(none.SetTreeList(FiveTaxaList(), false));
  std::ostringstream sink;
  TBinaryWriter ws(sink);
  // The section can't be written without a dating, even when a tree is loaded, and the call
  // throws.
  EXPECT_THROW(none.WriteToFile(ws), EKestError);
}

TEST(TreeBoxCalibrations, CalibratedNodesByKind) {
  TFixedMetricCanvas canvas(6, 12);
  TTreeBox box(0, &canvas);
  ASSERT_TRUE(box.SetTreeList(FiveTaxaList(), false));
  TCalibrations list;
  // The flag is what later decides whether the calibration gets an entry when disabled ones are
  // left out.
  auto pair = [](const std::string& a, const std::string& b, bool on) {
    auto c = std::make_unique<TCalibrationTime>(false);
    c->TaxonA = a;
    c->TaxonB = b;
    c->IsSelected = on;
    return c;
  };
  list.Add(pair("d", "E", true));       // names found whatever their case
  list.Add(pair("A", "nobody", true));  // no such tip
  list.Add(pair("A", "C", false));      // disabled
  auto sample = std::make_unique<TCalibrationTime>(true);
  sample->TaxonA = "C";
  list.Add(std::move(sample));
  auto fixed = std::make_unique<TCalibrationTime>(false);
  fixed->DisplayNodeId = 7;
  list.Add(std::move(fixed));
  std::vector<std::string> de;
  int deNode = 0;
  // Looks for the node that holds exactly D and E instead of assuming its number, which depends on
  // how the loaded tree was rooted.
  for (int k = 1; k <= box.GetNoOfNodes(); ++k) {
    std::vector<std::string> names;
    box.AddTipNames(k, names);
    if (names.size() == 2 && names[0] == "D") deNode = k;
  }
  box.SetCalibrations(list, false);
  // The disabled calibration leaves no entry, while the one with an unknown tip keeps its place as
  // -1. The sample time points at its tip, C, and the last one has no taxa and keeps the node id
  // it came with.
  EXPECT_EQ(box.CalibratedNodes, (std::vector<int32_t>{deNode, -1, 3, 7}));
  EXPECT_EQ(list.GetCalibration(0)->DisplayNodeId, deNode) << "moved to the node found";
  // With true the disabled calibration is counted too and returns to its place at index 2. A and C
  // meet only at the root, so that is its node.
  box.SetCalibrations(list, true);
  EXPECT_EQ(box.CalibratedNodes.size(), 5u);
  EXPECT_EQ(box.CalibratedNodes[2], box.Root->index);
}

}  // namespace
}  // namespace kest
