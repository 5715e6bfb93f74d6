// The calibration density sampler on the seeded 8-taxon tree of tests/data/mlclock (simulate.R).
#include "divtime/CalibrationSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "divtime/RizIvozComputer.h"
#include "support/TestSupport.h"
#include "tree/CalibrationDensity.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

// Tree, taxon names and calibration list that the tests work on. Samplers write their draws and
// times into the records of this list, so a test reads results through the reference that Add
// returned.
struct TSetup {
  TSetup() {
    // The order sets the leaf numbers: t06 is 0, t03 is 1 and t04 is 7. Mrca starts its walks from
    // these indices.
    for (const char* t : {"t06", "t03", "t08", "t07", "t02", "t05", "t01", "t04"}) Names.Add(t);
    std::ifstream in(test::DataPath("mlclock/clock8.nwk"));
    std::string newick;
    std::getline(in, newick);
    // The fatal ASSERT macros cannot be used in a constructor, so a failed import is recorded and
    // construction goes on.
    if (!Trees.ImportFromNewick(newick, &Names)) ADD_FAILURE() << "unreadable tree";
    // The smaller root clade is the outgroup: the ingroup is dated.
    Trees.MarkOutgroupOtu("t06");
    Trees.MarkOutgroupOtu("t03");
  }
  const TTreeData& Tree() const { return Trees[0]; }
  // Tree number (leaves first) of the most recent common ancestor of two taxa.
  int32_t Mrca(const char* a, const char* b) const {
    // Eight leaves take the numbers 0 to 7 and internal node k takes 8 + k, 15 in all. The root
    // keeps -1, which ends the upward walk.
    std::vector<int32_t> parent(15, -1);
    for (int32_t k = 0; k < 7; ++k)
      for (int32_t d : {Tree().GetNode(k).des1, Tree().GetNode(k).des2})
        parent[static_cast<size_t>(d)] = 8 + k;
    // Marks the first taxon's leaf and its ancestors. The first marked node on the way up from the
    // second taxon is the common ancestor, and the root stops that walk at the latest.
    std::vector<bool> aboveA(15, false);
    for (int32_t v = Names.IndexOf(a); v >= 0; v = parent[static_cast<size_t>(v)])
      aboveA[static_cast<size_t>(v)] = true;
    int32_t v = Names.IndexOf(b);
    while (!aboveA[static_cast<size_t>(v)]) v = parent[static_cast<size_t>(v)];
    return v;
  }
  // With a density, minTime and maxTime are ignored; without one, a bound left at -1 stays unset.
  TCalibrationTime& Add(int32_t node, std::unique_ptr<TCalibrationDensity> density, double minTime = -1,
                        double maxTime = -1) {
    auto c = std::make_unique<TCalibrationTime>(false);
    c->NumTaxa = 8;
    // NodeId counts internal nodes from zero: tree number 10 is stored as 2.
    c->NodeId = node - 8;
    c->CalibrationName = "c" + std::to_string(Calibrations.Count());
    if (density)
      c->SetDensity(std::move(density));
    else {
      c->SetMinTime(minTime);
      c->SetMaxTime(maxTime);
    }
    // Taken before the move, since c is null afterwards.
    TCalibrationTime& ref = *c;
    Calibrations.Add(std::move(c));
    return ref;
  }
  TStringList Names;
  TTreeList Trees;
  TCalibrations Calibrations;
};

TEST(CalibrationSampler, ANormalDensityReportsTheSortedTimesAtTwoAndAHalfPercentEachSide) {
  TSetup s;
  TCalibrationTime& c = s.Add(s.Mrca("t08", "t04"), TCalibrationDensity::CreateNormal(100, 10));
  std::vector<std::vector<double>> times;
  // The whole run is repeated with the same seed for three worker counts, so the sampled times can
  // be compared exactly at the end.
  for (int32_t workers : {1, 4, 8}) {
    TCalibrationDensitySampler sampler(s.Calibrations, s.Tree(), s.Names, true);
    sampler.Seed = 78;
    sampler.NumThreads = workers;
    std::vector<int32_t> percents;
    sampler.ProgressProc = [&](int32_t p, const std::string& key, const std::string& text) {
      EXPECT_EQ(key, "Status");
      EXPECT_EQ(text, "Computing Rizivoz Density Trees");
      // The vector has no lock and is checked for 0 to 99 in order, so the sampler has to report
      // progress one call at a time.
      percents.push_back(p);
      return true;  // not a stop
    };
    ASSERT_TRUE(sampler.DrawSamples());
    sampler.ComputeDensityTrees(s.Tree(), 20.0);
    ASSERT_EQ(percents.size(), 100u);
    for (int32_t k = 0; k < 100; ++k) EXPECT_EQ(percents[static_cast<size_t>(k)], k);
    // Sorting works on a copy because SampledTimes has to stay in sample order: it is matched
    // index by index with the draws below and compared between runs.
    std::vector<double> sorted(c.SampledTimes.begin(), c.SampledTimes.end());
    std::sort(sorted.begin(), sorted.end());
    // Of 10000 sorted times the 250th, index 249, marks 2.5%, and the 9750th, index 9749, marks
    // 97.5%.
    EXPECT_EQ(c.GetMinTime(), sorted[249]);
    EXPECT_EQ(c.GetMaxTime(), sorted[9749]);
    // Each time is the mean of a drawn minimum and maximum: N(100, 10 / sqrt(2)).
    EXPECT_NEAR(c.GetMinTime(), 100 - 13.86, 0.6);
    // 10 / sqrt(2) is 7.07, and 1.96 times that is 13.86. The 0.6 leaves room for sampling noise.
    EXPECT_NEAR(c.GetMaxTime(), 100 + 13.86, 0.6);
    for (int32_t i = 0; i < 10000; i += 997)
      EXPECT_NEAR(c.SampledTimes[static_cast<size_t>(i)], (c.SampledMinTimes[i] + c.SampledMaxTimes[i]) / 2,
                  1e-9);
    times.push_back(c.SampledTimes);
    // The run stored its bounds in the density, where they override the quantiles; without the
    // reset the next worker count would start from a changed density.
    c.GetDensity()->ResetSampledBounds();
  }
  // Exact equality: a sample's draws may not depend on which worker makes them or on how many
  // there are.
  EXPECT_EQ(times[0], times[1]);
  EXPECT_EQ(times[0], times[2]);
}

TEST(CalibrationSampler, NestedSamplesAgreeOrTheConflictIsNamed) {
  {
    // A density below a fixed maximum under its mean: the fixed one cannot move, so the density's draws
    // are redrawn until they fit.
    TSetup s;
    TCalibrationTime& top = s.Add(s.Mrca("t08", "t04"), nullptr, 50, 95);
    TCalibrationTime& below = s.Add(s.Mrca("t02", "t04"), TCalibrationDensity::CreateNormal(100, 10));
    TCalibrationDensitySampler sampler(s.Calibrations, s.Tree(), s.Names, true);
    ASSERT_TRUE(sampler.DrawSamples());
    // The comparison is made within one sample index. A draw from N(100, 10) whose minimum lies
    // above 95 cannot stand under the fixed maximum.
    for (int32_t j = 0; j < 10000; ++j) ASSERT_LE(below.SampledMinTimes[j], top.SampledMaxTimes[j]) << j;
  }
  {
    TSetup s;
    const int32_t top = s.Mrca("t08", "t04"), below = s.Mrca("t02", "t04");
    // Both windows are fixed and the ancestor's ends at 10 while the descendant's starts at 50, so
    // no number of redraws can make them fit.
    s.Add(top, nullptr, 5, 10);
    s.Add(below, nullptr, 50, 60);
    TCalibrationDensitySampler sampler(s.Calibrations, s.Tree(), s.Names, true);
    try {
      sampler.DrawSamples();
      ADD_FAILURE() << "no error";
    } catch (const EKestError& e) {
      // The message gives tree numbers, with leaves counted first, and not the NodeId values,
      // which are 8 lower.
      EXPECT_EQ(std::string(e.what()),
                "calibration sampling failed because after 1000 attempts, the max time for ancestral node " +
                    std::to_string(top) + " is less than the min time for descendant node " +
                    std::to_string(below));
    }
    // The flag can still be read after the throw and records the conflict.
    EXPECT_FALSE(sampler.IsConsistent);
  }
}

// The records are resolved on the tree, by the dating computer and by the sampler, twice over: every step
// names the same nodes.
TEST(CalibrationSampler, ASecondSamplingOnTheSameRecordsKeepsTheirNodes) {
  TSetup s;
  struct TPair {
    const char* A;
    const char* B;
    double Min, Max;
  };
  // These records name their taxa and get no NodeId, so each node has to be found from its pair of
  // taxa.
  const std::vector<TPair> pairs = {{"t08", "t04", 90, 110}, {"t02", "t04", 20, 40}, {"t08", "t07", 30, 60}};
  for (const TPair& p : pairs) {
    auto c = std::make_unique<TCalibrationTime>(false);
    c->NumTaxa = 8;
    c->TaxonA = p.A;
    c->TaxonB = p.B;
    c->TaxonAIndex = s.Names.IndexOf(p.A);
    c->TaxonBIndex = s.Names.IndexOf(p.B);
    c->CalibrationName = std::string(p.A) + "-" + p.B;
    c->SetMinTime(p.Min);
    c->SetMaxTime(p.Max);
    s.Calibrations.Add(std::move(c));
  }
  // Checks both numberings after a step: the tree number, and NodeId, which lies 8 below it.
  const auto expectNodes = [&](const char* step) {
    for (int i = 0; i < s.Calibrations.Count(); ++i) {
      const TCalibrationTime& c = *s.Calibrations.GetCalibration(i);
      const int32_t mrca = s.Mrca(pairs[i].A, pairs[i].B);
      EXPECT_EQ(c.GetTreeNodeId(), mrca) << step << " " << c.CalibrationName;
      EXPECT_EQ(c.NodeId, mrca - 8) << step << " " << c.CalibrationName;
    }
  };
  // The second round starts from records that are already resolved. A step that applied the offset
  // of 8 to its own earlier result would show up here.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(s.Tree().ResolveCalibrationNodes(s.Calibrations));
    expectNodes("tree");
    TRizIvozComputer computer;
    ASSERT_TRUE(computer.ComputeCalibratedRizIvozWithNodeIds(s.Tree(), s.Calibrations));
    expectNodes("dating");
    for (int i = 0; i < s.Calibrations.Count(); ++i)
      EXPECT_EQ(s.Calibrations.GetCalibration(i)->RizIvozNodeId, s.Mrca(pairs[i].A, pairs[i].B));
    TCalibrationDensitySampler sampler(s.Calibrations, s.Tree(), s.Names, true);
    sampler.Seed = 5;
    // Few samples are enough, since the nodes are checked here and not the times.
    sampler.NumSamples = 20;
    ASSERT_TRUE(sampler.DrawSamples());
    expectNodes("sampling");
  }
}

// The sampler dates each sample on the node objects of the run before: every node's time and bounds are
// those of a run on new nodes, whatever the earlier window was.
TEST(CalibrationSampler, ADatingRunOnTheNodesOfAnEarlierOneEqualsAFreshRun) {
  TSetup s;
  const size_t a = static_cast<size_t>(s.Mrca("t08", "t04")), b = static_cast<size_t>(s.Mrca("t02", "t04"));
  struct TWindow {
    double AMin, AMax, BMin, BMax;
  };
  // The windows shrink, widen and return to the first. The third gives b zeros, the same as an
  // uncalibrated node, so bounds of 50 to 59 left over from the second would show.
  const TWindow windows[] = {{90, 110, 20, 40}, {60, 61, 50, 59}, {0, 200, 0, 0}, {90, 110, 20, 40}};
  TRizIvozTreeNodeArray carried;
  for (const TWindow& w : windows) {
    // Indexed by tree number, with zeros for the nodes that have no calibration.
    TArrayOfExt mins(15, 0.0), maxs(15, 0.0);
    mins[a] = w.AMin;
    maxs[a] = w.AMax;
    mins[b] = w.BMin;
    maxs[b] = w.BMax;
    TRizIvozComputer fresh, reused;
    fresh.IsDeduRoda = reused.IsDeduRoda = true;
    // Empty for the first window; from the second on, the reused computer starts with node objects
    // that still hold the earlier results.
    reused.Nodes = std::move(carried);
    ASSERT_TRUE(fresh.AnchorRizIvozBLens(s.Tree(), mins, 20.0, maxs));
    ASSERT_TRUE(reused.AnchorRizIvozBLens(s.Tree(), mins, 20.0, maxs));
    for (int32_t k = 0; k < 15; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(reused.GetDivTime(k), fresh.GetDivTime(k));
      EXPECT_EQ(reused.GetMinDivTime(k), fresh.GetMinDivTime(k));
      EXPECT_EQ(reused.GetMaxDivTime(k), fresh.GetMaxDivTime(k));
      EXPECT_EQ(reused.GetNode(k)->size, fresh.GetNode(k)->size);
    }
    // Hands the used nodes on to the next window, while the fresh computer and its nodes are
    // dropped.
    carried = std::move(reused.Nodes);
  }
}

}  // namespace
}  // namespace kest
