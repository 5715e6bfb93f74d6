/*
 * Checks that a calibration list bound to an analysis takes its taxa and trees from there, and
 * that the analysis notices a density among its calibrations.
 */
#include <gtest/gtest.h>

#include "analysis/AnalysisInfo.h"
#include "tree/Calibrations.h"
#include "tree/TreeTestUtil.h"

namespace kest {
namespace {

TEST(CalibrationsOfAnAnalysis, ReadTheAnalysisTaxaAndTrees) {
  TAnalysisInfo info;
  info.SetMyOriTreeList(test::ReadNewick("((A:1,B:1):1,(C:1,D:1):1,E:2);"));
  TCalibrations list;
  info.MyCalibrations = &list;
  info.BindCalibrations(list);
  // No names are loaded yet, so the count comes from the tree's five leaves.
  EXPECT_EQ(list.GetNumTaxa(), 5);
  ASSERT_TRUE(list.GetTreeList());
  EXPECT_EQ(list.GetTreeList()->GetOTUName(4), "E");
  info.MyOtuNames.Add("A");
  info.MyOtuNames.Add("B");
  EXPECT_EQ(list.GetNumTaxa(), 2);  // the analysis's own count, read when asked

  EXPECT_FALSE(info.UsesCalibrationDensities());
  auto c = std::make_unique<TCalibrationTime>(false);
  c->SetMinTime(3);
  list.Add(std::move(c));
  EXPECT_FALSE(info.UsesCalibrationDensities());
  EXPECT_FALSE(info.IsRidt());
  auto d = std::make_unique<TCalibrationTime>(false);
  d->SetDensity(TCalibrationDensity::CreateNormal(5, 1));
  list.Add(std::move(d));
  EXPECT_TRUE(info.UsesCalibrationDensities());
  // The list is destroyed before info, so the pointer is cleared while it still refers to
  // something.
  info.MyCalibrations = nullptr;
}

}  // namespace
}  // namespace kest
