// The dating threads on given branch lengths, run as a launcher runs them, on the seeded clock-like tree
// of tests/data/mlclock (simulate.R) with its smaller root clade as the outgroup.
#include "divtime/RizIvozBLenThreads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "core/PascalRtl.h"
#include "divtime/CalibrationSampler.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizivozComputer.h"
#include "support/TestSupport.h"
#include "tree/CalibrationDensity.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

std::unique_ptr<TAnalysisInfo> ClockTreeAnalysis(TStringList& names) {
  for (const char* t : {"t06", "t03", "t08", "t07", "t02", "t05", "t01", "t04"}) names.Add(t);
  std::ifstream in(test::DataPath("mlclock/clock8.nwk"));
  std::string newick;
  std::getline(in, newick);
  auto info = std::make_unique<TAnalysisInfo>();
  auto trees = std::make_unique<TTreeList>();
  if (!trees->ImportFromNewick(newick, &names)) ADD_FAILURE() << "unreadable tree";
  trees->MarkOutgroupOtu("t06");
  trees->MarkOutgroupOtu("t03");
  info->SetMyOriTreeList(std::move(trees));
  info->MyOtuNames.Assign(names);
  info->NoOfSeqs = 8;
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  return info;
}

std::vector<std::string> Lines(const TStringList& l) {
  return {l.begin(), l.end()};
}

std::string Calculated(const TAnalysisInfo& info, const std::string& name) {
  for (const std::string& line : info.AnalysisSummary->CalculatedValues())
    if (line.rfind(name, 0) == 0 && line.find("= ") != std::string::npos)
      return line.substr(line.find("= ") + 2);
  return "";
}

TEST(RizIvozBLenThread, RelativeTimesAreTheComputersOnTheGivenTree) {
  TStringList names;
  TRizIvozBLenThread thread;
  thread.Info = ClockTreeAnalysis(names);
  const auto given = (*thread.Info->MyOriTreeList)[0].Clone();
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(thread.ExceptionName, "none");
  EXPECT_EQ(thread.ExceptionMessage, "none");
  EXPECT_FALSE(thread.IsCancelled());
  EXPECT_EQ(thread.ProgressPercent, 100);
  const TAnalysisInfo& info = *thread.Info;
  TRizivozComputer peer;
  peer.IsDeduRoda = true;
  TStringList lines, labels;
  ASSERT_TRUE(peer.ComputeRizIvozBLensAndExport(*given, lines, names, &labels, 20.0));
  ASSERT_TRUE(info.MyNodeTimesLines);
  EXPECT_EQ(Lines(*info.MyNodeTimesLines), Lines(lines));
  ASSERT_EQ(info.MyOriTreeList->Count(), 2);
  EXPECT_TRUE((*info.MyOriTreeList)[1].IsSameTree(*given));
  ASSERT_TRUE(info.NexusExport);
  EXPECT_GT(info.NexusExport->Count(), 0);
  const auto test = peer.ComputeDeduRodaOnResult(20.0);
  ASSERT_TRUE(test);
  EXPECT_EQ(Calculated(info, "DeduRoda Score"), Format("%.3e", test->CorrScore));
  EXPECT_EQ(info.AnalysisSummary->NumTaxa, 8);
}

TEST(RizIvozBLenThread, ADensityIsSampledBeforeTheCalibratedRun) {
  TStringList names;
  TRizIvozBLenThread thread;
  thread.Info = ClockTreeAnalysis(names);
  const TTreeData& tree = (*thread.Info->MyOriTreeList)[0];
  std::vector<int32_t> parent(15, -1);
  for (int32_t k = 0; k < 7; ++k)
    for (int32_t d : {tree.GetNode(k).des1, tree.GetNode(k).des2}) parent[static_cast<size_t>(d)] = 8 + k;
  TCalibrations calibrations;
  auto c = std::make_unique<TCalibrationTime>(false);
  c->NumTaxa = 8;
  c->NodeId = parent[static_cast<size_t>(names.IndexOf("t08"))] - 8;
  c->CalibrationName = "ingroup";
  c->TaxonAIndex = names.IndexOf("t08");
  c->TaxonBIndex = names.IndexOf("t04");
  c->SetDensity(TCalibrationDensity::CreateNormal(100, 10));
  TCalibrationTime& cal = *c;
  calibrations.Add(std::move(c));
  thread.Info->MyCalibrations = &calibrations;
  const auto given = tree.Clone();
  thread.Start();
  thread.WaitFor();
  ASSERT_EQ(thread.ExceptionName, "none") << thread.ExceptionMessage;
  ASSERT_TRUE(thread.Sampler);
  EXPECT_NEAR(cal.GetMinTime(), 100 - 13.86, 0.6);
  TRizivozComputer peer;
  peer.IsDeduRoda = true;
  TStringList lines;
  ASSERT_TRUE(peer.ComputeCalibratedRizIvozBLens(*given, lines, names, calibrations, 20.0));
  EXPECT_EQ(Lines(*thread.Info->MyNodeTimesLines), Lines(lines));
}

TEST(DeduRodaBlenThread, ScoresTheGivenTreeAndKeepsAFailuresCause) {
  TStringList names;
  auto info = ClockTreeAnalysis(names);
  const auto given = (*info->MyOriTreeList)[0].Clone();
  {
    TDeduRodaBlenThread thread;
    thread.SetAnalysisInfo(info.get());
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.ExceptionName, "");
    ASSERT_TRUE(thread.DeduRodaResult);
    TRizivozComputer peer;
    const auto expected = peer.ComputeDeduRoda(*given, true, 20.0);
    ASSERT_TRUE(expected);
    EXPECT_EQ(thread.DeduRodaResult->CorrScore, expected->CorrScore);
    EXPECT_EQ(Calculated(*info, "DeduRoda Score"), Format("%.3e", expected->CorrScore));
    EXPECT_EQ(Calculated(*info, "DeduRoda P-value"), expected->GetPValueString());
    EXPECT_EQ(thread.ProgressPercent, 100);
  }
  info->MyOriTreeList->DeleteAll();
  TDeduRodaBlenThread thread;
  thread.SetAnalysisInfo(info.get());
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(thread.ExceptionName, "EKestError");
  EXPECT_EQ(thread.ExceptionMessage, "required tree for the divergence time analysis is missing");
}

}  // namespace
}  // namespace kest
