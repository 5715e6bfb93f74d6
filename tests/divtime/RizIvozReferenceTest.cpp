// Seeded rate-varying trees (log-normal rates, zero-length branches, sisters more than 20-fold apart, two
// calibrations no single factor fits) against the independent computation in
// tests/data/divtime/rizivoz_reference.py.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "RizIvozSupport.h"
#include "divtime/RizIvozComputer.h"

namespace kest {
namespace {

// Parses expected node values from a tagged text file and checks the computer against them in two
// stages, first relative and then anchored to calibrations. Nodes are matched by name, not by
// index: a clade key for internal nodes and the leaf name for leaves. One computer serves both
// stages of a tree, so the relative values must be checked before AnchorTimes runs.
struct TReferenceTree {
  std::string Newick;
  std::vector<std::pair<std::string, std::array<double, 2>>> Calibrations;
  // Five values per node, in the order height, rate, Vh, minh, maxh, which ExpectNodes repeats.
  std::map<std::string, std::array<double, 5>> Relative, Anchored;
  std::array<double, 3> Factors{};
};

std::vector<TReferenceTree> ReadReference() {
  std::vector<TReferenceTree> trees;
  for (const auto& line : test::ReadLines("divtime/rate_varying.txt")) {
    std::istringstream in(line);
    std::string tag, key;
    in >> tag;
    if (tag == "tree") {
      // Drops the five characters of "tree " and keeps the rest of the line as Newick. Later lines
      // belong to this tree until the next such tag, so the data must start with one.
      trees.push_back({line.substr(5), {}, {}, {}, {}});
      continue;
    }
    TReferenceTree& t = trees.back();
    // Handled before key is read, because its three numbers follow the tag directly.
    if (tag == "ancfactor") {
      in >> t.Factors[0] >> t.Factors[1] >> t.Factors[2];
      continue;
    }
    in >> key;
    if (tag == "cal") {
      std::array<double, 2> v{};
      in >> v[0] >> v[1];
      t.Calibrations.emplace_back(key, v);
      continue;
    }
    // Any tag not handled above lands here; all but "rel" go to Anchored.
    std::array<double, 5> v{};
    for (double& x : v) in >> x;
    (tag == "rel" ? t.Relative : t.Anchored)[key] = v;
  }
  return trees;
}

void ExpectNodes(const TRizIvozComputer& rc, const test::TRizTree& t,
                 const std::map<std::string, std::array<double, 5>>& expected, const std::string& run) {
  auto clades = test::IngroupClades(rc, t.Names);
  for (int32_t i = 0; i < rc.NoOfOtus; ++i)
    if (!rc.GetNode(i)->outgroupMember) clades[t.Names[i]] = i;
  // Equal sizes plus each key being found means that both sets of nodes are the same.
  ASSERT_EQ(clades.size(), expected.size());
  for (const auto& [key, k] : clades) {
    ASSERT_TRUE(expected.count(key)) << key;
    const auto& e = expected.at(key);
    const TRizIvozTreeNode* q = rc.GetNode(k);
    const double got[5] = {q->height(), q->rate(), q->Vh(), q->minh(), q->maxh()};
    const char* what[5] = {"height", "rate", "Vh", "minh", "maxh"};
    // The tolerance is relative above 1 and absolute below: 5e-8 for an expected 50, 1e-9 for
    // 0.01.
    for (int j = 0; j < 5; ++j)
      EXPECT_NEAR(got[j], e[j], 1e-9 * std::max(1.0, std::fabs(e[j]))) << run << " " << what[j] << " " << key;
  }
}

TEST(RizIvozReference, RateVaryingTreesMatchTheIndependentComputation) {
  const auto trees = ReadReference();
  ASSERT_EQ(trees.size(), 50u);
  for (const auto& ref : trees) {
    auto t = test::ReadRizTree(ref.Newick);
    TRizIvozComputer rc;
    ASSERT_TRUE(rc.ComputeRizIvozBLens(*t.Tree, 20)) << rc.Log.Text();
    ExpectNodes(rc, t, ref.Relative, "relative");
    const auto clades = test::IngroupClades(rc, t.Names);
    // Nodes without a calibration keep 0 in both arrays.
    TDivTimesArray mn(rc.Nodes.size(), 0.0), mx(rc.Nodes.size(), 0.0);
    for (const auto& [key, v] : ref.Calibrations) {
      ASSERT_TRUE(clades.count(key)) << key << " in " << ref.Newick;
      mn[clades.at(key)] = v[0];
      mx[clades.at(key)] = v[1];
    }
    ASSERT_TRUE(rc.AnchorTimes(mn, mx));
    ExpectNodes(rc, t, ref.Anchored, "anchored");
    EXPECT_NEAR(rc.TimeFactor, ref.Factors[0], 1e-9 * ref.Factors[0]);
    EXPECT_NEAR(rc.TimeFactorLow, ref.Factors[1], 1e-9 * ref.Factors[1]);
    EXPECT_NEAR(rc.TimeFactorHigh, ref.Factors[2], 1e-9 * ref.Factors[2]);
    // Also catches a failed assertion inside ExpectNodes, which leaves that function but not this
    // test. The loop ends at the first bad tree, with its Newick in the output.
    if (HasFailure()) {
      ADD_FAILURE() << ref.Newick;
      return;
    }
  }
}

}  // namespace
}  // namespace kest
