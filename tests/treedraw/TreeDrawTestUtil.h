#pragma once
// Helpers of the tree display tests: small trees in node-pair form and controls laid out on a
// fixed-metric canvas (6 units per character, fonts 12 high).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/StringList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeCustomControl.h"

namespace kest::test {

struct TPairTree {
  std::vector<std::string> names;
  std::vector<std::pair<int, int>> pairs;  // internal node k = n + k, 0-based children
  std::vector<double> blens;               // per node below the branch; empty for none
  std::vector<double> stats;
};

inline std::unique_ptr<TTreeData> MakeTreeData(const TPairTree& t) {
  const int n = static_cast<int>(t.names.size());
  auto tree = std::make_unique<TTreeData>(n, !t.blens.empty(), false, !t.stats.empty());
  for (int k = 0; k < n - 1; ++k) tree->SetNode(k, t.pairs[k].first, t.pairs[k].second);
  for (size_t j = 0; j < t.blens.size(); ++j) tree->SetBLen(static_cast<int>(j), t.blens[j]);
  for (size_t j = 0; j < t.stats.size(); ++j) tree->SetStats(static_cast<int>(j), t.stats[j]);
  return tree;
}

// A list of copies of one tree, each of frequency 1; supports are percentages.
inline std::unique_ptr<TTreeList> ListOf(const TPairTree& t, int copies = 1) {
  auto l = std::make_unique<TTreeList>();
  TStringList names;
  for (const auto& s : t.names) names.Add(s);
  l->AssignOtuNames(names);
  for (int k = 0; k < copies; ++k) {
    auto tree = MakeTreeData(t);
    tree->SetFreq(1);
    l->Add(std::move(tree));
  }
  if (!t.stats.empty()) l->MaxStats = 100;
  return l;
}

// ((A:1,B:1)6:2,(C:3,(D:1,E:1)7:2)8:1)9 in the control's numbering.
inline TPairTree FiveTaxa() {
  return {{"A", "B", "C", "D", "E"}, {{0, 1}, {3, 4}, {2, 6}, {5, 7}}, {1, 1, 3, 1, 1, 2, 2, 1}, {}};
}

class TFixedControl {
 public:
  explicit TFixedControl(uint8_t kind = 0) : canvas(6, 12), c(kind, &canvas) {}
  // Loads, prepares and lays out as the window shows a new tree; rooted keeps the root as read.
  void Load(const TPairTree& t, bool rooted) {
    auto tree = MakeTreeData(t);
    c.LoadTreeData(*tree, t.names);
    c.isRooted = rooted;
    c.PrepareTree();
    c.BuildTree();
  }
  TFixedMetricCanvas canvas;
  TTreeCustomControl c;
};

}  // namespace kest::test

namespace kest::test {

// A caterpillar (((t1,t2),t3),...,tn): internal node k joins the previous cluster and tip k + 1.
inline TPairTree Caterpillar(int n, double blen) {
  TPairTree t;
  for (int i = 0; i < n; ++i) t.names.push_back("t" + std::to_string(i + 1));
  t.pairs.push_back({0, 1});
  for (int k = 1; k < n - 1; ++k) t.pairs.push_back({n + k - 1, k + 1});
  if (blen > 0) t.blens.assign(static_cast<size_t>(2 * n - 2), blen);
  return t;
}

}  // namespace kest::test
