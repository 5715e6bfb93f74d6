// Mouse hit tests on a large laid-out tree: the click tests (node, branch; the edit box also asks the branch
// test on every move of a drag) and the hover test (is an editable label within 2 pixels), each beside a
// plain scan over every node position for the same points.
// Usage: bench_tree_hittest [tips] [points] [style]; a random joining tree of the given size (seed 54), drawn
// rectangular (style 0, the default), as a radiation (1) or as a circle (2).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tree/TreeData.h"
#include "treedraw/TreeCustomControl.h"

using namespace kest;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Joins two random clusters until one is left.
std::unique_ptr<TTreeData> RandomTree(int n, std::mt19937& rng) {
  auto t = std::make_unique<TTreeData>(n, true, false, false);
  std::vector<int> open(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) open[static_cast<size_t>(i)] = i;
  std::exponential_distribution<double> len(10.0);
  for (int k = 0; k < n - 1; ++k) {
    std::uniform_int_distribution<size_t> pick(0, open.size() - 1);
    const size_t a = pick(rng);
    std::swap(open[a], open.back());
    const int x = open.back();
    open.pop_back();
    std::uniform_int_distribution<size_t> pick2(0, open.size() - 1);
    const size_t b = pick2(rng);
    const int y = open[b];
    t->SetNode(k, x, y);
    open[b] = n + k;
  }
  for (int j = 0; j < 2 * n - 2; ++j) t->SetBLen(j, len(rng));
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 50000;
  const int points = argc > 2 ? std::atoi(argv[2]) : 5000;
  const int style = argc > 3 ? std::atoi(argv[3]) : 0;
  std::mt19937 rng(54);
  auto tree = RandomTree(n, rng);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("taxon_" + std::to_string(i + 1));
  TFixedMetricCanvas canvas;
  TTreeCustomControl c(0, &canvas);
  c.NoProgress = true;
  c.LoadTreeData(*tree, names);
  c.isRooted = true;
  c.PrepareTree();
  c.SetPixelsPerOTU(16);
  if (style == 1) c.SetTreeStyle(tsRadiation);
  if (style == 2) c.SetTreeStyle(tsCircle);
  c.BuildTree();
  const int w = c.PictureWidth * 4, h = c.PictureHeight * 4;
  // Points near nodes and names as a mouse over the picture meets them, and plain random ones.
  std::vector<std::pair<int, int>> pts;
  std::uniform_int_distribution<int> node(1, c.GetNoOfNodes()), jitter(-12, 12), px(0, w), py(0, h);
  for (int k = 0; k < points; ++k) {
    if (k % 2) {
      pts.emplace_back(px(rng), py(rng));
    } else {
      const TNode* v = c.Node(node(rng));
      pts.emplace_back(v->x + c.LeftMargin + jitter(rng) + (v->otu ? 20 : 0),
                       v->y + c.TopMargin + jitter(rng));
    }
  }
  auto t0 = Clock::now();
  c.GetNodeAtPoint(0, 0);
  c.GetBranchAtPoint(0, 0);
  c.IsOverLabel(0, 0);
  auto t1 = Clock::now();
  const double build = Ms(t0, t1);

  long hits = 0;
  t0 = Clock::now();
  for (auto [x, y] : pts) hits += c.GetNodeAtPoint(x, y) > 0;
  t1 = Clock::now();
  const double nodeIndexed = Ms(t0, t1);
  long scanHits = 0;
  t0 = Clock::now();
  for (auto [x, y] : pts) scanHits += c.GetNodeAtPointByScan(x, y) > 0;
  t1 = Clock::now();
  const double nodeScan = Ms(t0, t1);
  if (hits != scanHits) {
    std::fprintf(stderr, "node hits differ: %ld vs %ld\n", hits, scanHits);
    return 1;
  }
  t0 = Clock::now();
  long branchHits = 0;
  for (auto [x, y] : pts) branchHits += c.GetBranchAtPoint(x, y) > 0;
  t1 = Clock::now();
  const double branch = Ms(t0, t1);
  long branchScanHits = 0;
  t0 = Clock::now();
  for (auto [x, y] : pts) branchScanHits += c.GetBranchAtPointByScan(x, y) > 0;
  t1 = Clock::now();
  const double branchScan = Ms(t0, t1);
  if (branchHits != branchScanHits) {
    std::fprintf(stderr, "branch hits differ: %ld vs %ld\n", branchHits, branchScanHits);
    return 1;
  }

  long near = 0;
  t0 = Clock::now();
  for (auto [x, y] : pts) near += c.IsNearLabel(x, y, 2);
  t1 = Clock::now();
  const double hover = Ms(t0, t1);
  // The least a hover costs without an index: one pass over every node position per mouse move.
  volatile long sink = 0;
  t0 = Clock::now();
  for (auto [x, y] : pts) {
    long m = 0;
    for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
      const TNode* v = c.Node(i);
      m += std::abs(v->x + c.LeftMargin - x) <= 2 && std::abs(v->y + c.TopMargin - y) <= 2;
    }
    sink = sink + m;
  }
  t1 = Clock::now();
  const double plain = Ms(t0, t1);
  const double perK = 1000.0 / points;
  std::printf("tips %d, style %d, picture %d x %d, %d points; index built in %.1f ms\n", n, style, w, h,
              points, build);
  std::printf("node click  indexed %.3f us/point, scan %.3f us/point (ratio %.4f), %ld hits\n",
              nodeIndexed * perK, nodeScan * perK, nodeIndexed / nodeScan, hits);
  std::printf("branch click indexed %.3f us/point, scan %.3f us/point (ratio %.4f), %ld hits\n",
              branch * perK, branchScan * perK, branch / branchScan, branchHits);
  std::printf(
      "hover IsNearLabel(r=2) %.3f us/point, plain scan of node positions %.3f us/point (ratio %.4f), "
      "%ld near\n",
      hover * perK, plain * perK, hover / plain, near);
  return 0;
}
