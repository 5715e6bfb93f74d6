// Calibrated entry points: calibrations placed on the ingroup by their taxa or as the ingroup root, the
// anchored times inside their constraints, and the table they write.
#include <gtest/gtest.h>

#include "RizIvozSupport.h"
#include "core/KestErrors.h"
#include "divtime/RizIvozComputer.h"
#include "tree/Calibrations.h"

namespace kest {
namespace {

class RizIvozCalibrated : public ::testing::Test {
 protected:
  void SetUp() override {
    t = test::ReadRizTree("((((A:0.2,B:0.3):0.1,C:0.35):0.2,(D:0.4,E:0.1):0.3):0.1,OUT:0.9);");
    auto ab = std::make_unique<TCalibrationTime>(false);
    ab->TaxonAIndex = t.Names.IndexOf("A");
    ab->TaxonBIndex = t.Names.IndexOf("B");
    ab->MinTime = 10;
    ab->MaxTime = 20;
    ab->SetNodeName("ab");
    pair = ab.get();
    cals.Add(std::move(ab));
    auto root = std::make_unique<TIngroupRootCalibration>();
    root->MinTime = 50;
    root->MaxTime = 60;
    cals.Add(std::move(root));
  }
  test::TRizTree t;
  TCalibrations cals;
  TCalibrationTime* pair = nullptr;
};

TEST_F(RizIvozCalibrated, TimesStayInsideTheirConstraints) {
  TRizIvozComputer rc;
  TStringList lines;
  auto tree = rc.ComputeCalibratedRizIvozBLens(*t.Tree, lines, t.Names, cals, 20);
  ASSERT_TRUE(tree) << rc.Log.Text();
  const TRizIvozTreeNode* ab = rc.GetNode(pair->RizIvozNodeId);
  ASSERT_TRUE(ab);
  EXPECT_EQ(test::CladeKey(ab, t.Names), "A,B");
  // The calibration numbers the node internal nodes first; the computer by the tree's number.
  EXPECT_EQ(pair->NodeId, pair->RizIvozNodeId - t.Tree->NoOfOTUs());
  EXPECT_GE(rc.GetDivTime(ab->index), 10);
  EXPECT_LE(rc.GetDivTime(ab->index), 20);
  const int32_t in = rc.Root->des1->index;
  EXPECT_GE(rc.GetDivTime(in), 50);
  EXPECT_LE(rc.GetDivTime(in), 60);
  EXPECT_EQ(cals.GetCalibration(1)->NodeId, in);
  bool labelled = false;
  for (int i = 0; i < lines.Count(); ++i) labelled |= lines[i].rfind("ab", 0) == 0;
  EXPECT_TRUE(labelled) << lines.Text();
  EXPECT_EQ(rc.OrigMinTimes[static_cast<size_t>(ab->index)], 10);
}

TEST_F(RizIvozCalibrated, UnplacedCalibrationIsRefused) {
  pair->TaxonBIndex = t.Names.IndexOf("OUT");  // no common ancestor inside the ingroup
  TRizIvozComputer rc;
  try {
    rc.ComputeCalibratedRizIvozWithNodeIds(*t.Tree, cals);
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "bad node id(-1) for calibration");
  }
  pair->IsSelected = false;
  auto tree = rc.ComputeCalibratedRizIvozWithNodeIds(*t.Tree, cals);
  ASSERT_TRUE(tree);
  EXPECT_NEAR(rc.GetDivTime(rc.Root->des1->index), 55, 1e-9);
}

}  // namespace
}  // namespace kest
