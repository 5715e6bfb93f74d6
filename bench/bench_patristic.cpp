// Patristic distances of every pair of tips of a large tree (the tree explorer's "Export Pairwise
// Distances"), beside the former way in the same run: the matrix of most recent common ancestors, then each
// pair's two climbs to its ancestor. Prints both times and the largest difference between them.
//   bench_patristic <newick file> [rooted 0|1]     (bench/bigdata/make_big_data.py writes a 20,000-tip tree)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeList.h"

using namespace kest;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_patristic <newick file> [rooted 0|1]\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  TTreeList list;
  if (!list.ImportFromNewick(text.str(), nullptr)) return 1;
  const bool rooted = argc > 2 && std::atoi(argv[2]) != 0;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a) {
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
  };

  TSimpleTreeDataAdapter now;
  auto t0 = Clock::now();
  const auto d = now.GetPatristicDistances(list[0], rooted, false);
  const double tNow = ms(t0);

  TSimpleTreeDataAdapter former;
  t0 = Clock::now();
  former.SetTreeData(list[0], rooted, true);
  T2DArrayOfInteger m;
  former.GetMrcaMatrix(m);
  const int n = former.NoOfOTUs;
  double largest = 0;
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      const double old =
          former.PathLengthToMrca(m[static_cast<size_t>(i)][static_cast<size_t>(j)], i, false, j);
      largest = std::max(largest, std::fabs(old - (*d)[i][j]));
    }
  const double tFormer = ms(t0);
  std::printf(
      "%s\t%d tips\tnow %.0f ms\tformer (ancestor matrix and climbs) %.0f ms\tlargest difference %.3g\n",
      argv[1], n, tNow, tFormer, largest);
  return 0;
}
