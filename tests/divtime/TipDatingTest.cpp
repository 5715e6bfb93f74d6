// Tip-dated RizIvoz times on strict-clock trees: node dates, the root-to-tip regression against R lm, and
// the clock rate and root date against TreeTime.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "RizIvozSupport.h"
#include "divtime/RizIvozComputer.h"

namespace kest {
namespace {

// One simulated tree with its dates as decimal years. NodeDates is keyed by clade, in the form
// that CladeKey writes.
struct TDatedTree {
  std::string Newick;
  std::map<std::string, double> TipDates;
  std::map<std::string, double> NodeDates;
};

std::vector<TDatedTree> ReadDatedTrees() {
  std::vector<TDatedTree> trees;
  for (const auto& line : test::ReadLines("divtime/tipdated.txt")) {
    std::istringstream in(line);
    std::string word, key;
    double v;
    in >> word;
    // A "tree" line opens a new record, and the "tip" and "node" lines after it go to that record,
    // so a tree has to come first in the file. substr(5) cuts off "tree " and keeps the rest of
    // the line whole.
    if (word == "tree") {
      trees.push_back({line.substr(5), {}, {}});
    } else if (word == "tip" && in >> key >> v) {
      trees.back().TipDates[key] = v;
    } else if (word == "node" && in >> key >> v) {
      trees.back().NodeDates[key] = v;
    }
  }
  return trees;
}

std::vector<std::vector<std::string>> ReadWords(const std::string& file) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& line : test::ReadLines(file)) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // Blank lines are dropped so that row k of a peer's output belongs to tree k.
    if (!words.empty()) rows.push_back(words);
  }
  return rows;
}

TEST(RizIvozTipDating, DatesRegressionAndClockMatchThePeers) {
  const auto trees = ReadDatedTrees();
  const auto lm = ReadWords("divtime/lm_tipdated.txt");
  const auto treetime = ReadWords("divtime/treetime_tipdated.txt");
  ASSERT_EQ(trees.size(), 3u);
  ASSERT_EQ(lm.size(), 3u);
  ASSERT_EQ(treetime.size(), 3u);
  for (size_t k = 0; k < trees.size(); ++k) {
    const TDatedTree& d = trees[k];
    auto t = test::ReadRizTree(d.Newick);
    // A taxon without a date in the file keeps the time 0.
    TArrayOfExt times(static_cast<size_t>(t.Names.Count()), 0.0);
    for (int i = 0; i < t.Names.Count(); ++i)
      if (d.TipDates.count(t.Names[i])) times[static_cast<size_t>(i)] = d.TipDates.at(t.Names[i]);
    TRizIvozComputer rc;
    ASSERT_TRUE(rc.ComputeRizIvozTree(*t.Tree, times, 20, &t.Names)) << rc.Log.Text();
    EXPECT_TRUE(rc.IsTipDated);
    EXPECT_LT(rc.TimeFactor, 0);
    const auto clades = test::IngroupClades(rc, t.Names);
    // With equal sizes, and at() throwing on an unknown clade, each dated node of the file is
    // compared.
    ASSERT_EQ(clades.size(), d.NodeDates.size());
    for (const auto& [key, node] : clades) EXPECT_NEAR(rc.GetDivTime(node), d.NodeDates.at(key), 1e-9) << key;
    // Word 0 of the row is not used; intercept and slope follow it. A tip's rtd0 must lie on that
    // regression line at the tip's own date.
    const double intercept = std::stod(lm[k][1]), slope = std::stod(lm[k][2]);
    for (int i = 0; i < t.Names.Count(); ++i)
      if (d.TipDates.count(t.Names[i]))
        EXPECT_NEAR(rc.GetNode(i)->rtd0(), intercept + slope * d.TipDates.at(t.Names[i]), 1e-12);
    // To the precision TreeTime prints: four digits of the rate, two decimals of the date.
    EXPECT_NEAR(1 / std::fabs(rc.TimeFactor), std::stod(treetime[k][1]), 0.5e-6);
    // Root->des1 is the ingroup's root, the node that IngroupClades climbs to.
    EXPECT_NEAR(rc.GetDivTime(rc.Root->des1->index), std::stod(treetime[k][2]), 0.005);
  }
}

TEST(RizIvozTipDating, EqualSamplingTimesKeepContemporaneousTips) {
  // From the ingroup root, A lies at 0.1 + 0.1 = 0.2, B at 0.2 + 0.1 = 0.3 and C at 0.3. The 0.05
  // branch lies above that root and does not enter the mean.
  auto t = test::ReadRizTree("(((A:0.1,B:0.2):0.1,C:0.3):0.05,OUT:0.5);");
  // Equal dates leave no spread to fit a slope to, so the tips stay at height 0 and TimeFactor at
  // 0.
  TArrayOfExt times{2010, 2010, 2010, 0};
  TRizIvozComputer rc;
  ASSERT_TRUE(rc.ComputeRizIvozTree(*t.Tree, times, 20, &t.Names));
  // The mean distance from the ingroup root (the root's branches sit on the outgroup side).
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rc.GetNode(i)->rtd0(), (0.2 + 0.3 + 0.3) / 3, 1e-12);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rc.GetNode(i)->height(), 0.0);
  EXPECT_EQ(rc.TimeFactor, 0.0);
}

}  // namespace
}  // namespace kest
