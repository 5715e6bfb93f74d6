// Preparation and layout of large trees by the tree display engine, per style, on a fixed-metric canvas.
// Usage: bench_treedraw <newick file> [style ...]; styles: rectangular curved straight circle radiation,
// each optionally followed by ":topology". Prints the best of five runs per style in milliseconds: the whole
// (records, preparation and layout), then each step alone: the records (LoadTreeData), the preparation
// (PrepareTree, which lays the tree out once) and the layout in that style (BuildTree). It starts with the
// program's heap (huge pages where the system gives them on request); --small-pages leaves it as it is.
// --again also lays the tree out a second time on the same control and prints the best of those (the
// rebuild a changed option or style waits for). --box takes the tree explorer's road instead: a tree box
// fills its records from the tree list (SetTreeList, which prepares the tree), then lays it out in the style;
// the records and preparation are then timed as one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeCustomControl.h"

using namespace kest;

int main(int argc, char** argv) {
  bench::StartWithProgramHeap(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_treedraw <newick file> [style[:topology] ...]\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  TTreeList list;
  if (!list.ImportFromNewick(text.str(), nullptr)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::string> names;
  for (int i = 0; i < list.NoOfOTUs(); ++i) names.push_back(list.GetOTUName(i));
  std::vector<std::string> styles;
  bool again = false, box = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--again")
      again = true;
    else if (a == "--box")
      box = true;
    else if (a != "--small-pages")
      styles.push_back(a);
  }
  if (styles.empty()) styles = {"rectangular", "curved", "straight", "circle", "radiation"};
  for (const std::string& spec : styles) {
    const std::string style = spec.substr(0, spec.find(':'));
    const bool topology = spec.find(":topology") != std::string::npos;
    double best = 1e300, bestLayout = 1e300, bestRecords = 1e300, bestPrepare = 1e300, bestAgain = 1e300;
    for (int run = 0; run < 5; ++run) {
      TFixedMetricCanvas canvas;
      std::unique_ptr<TTreeCustomControl> control =
          box ? std::make_unique<TTreeBox>(0, &canvas) : std::make_unique<TTreeCustomControl>(0, &canvas);
      TTreeCustomControl& c = *control;
      c.NoProgress = true;
      auto own = std::make_unique<TTreeList>();
      if (box && !own->ImportFromNewick(text.str(), nullptr)) return 1;
      const auto t0 = std::chrono::steady_clock::now();
      if (box) {
        if (!static_cast<TTreeBox&>(c).SetTreeList(std::move(own), false)) return 1;
      } else {
        c.LoadTreeData(list[0], names);
      }
      const auto tr = std::chrono::steady_clock::now();
      if (!box) c.PrepareTree();
      const auto tp = std::chrono::steady_clock::now();
      c.SetShowTopologyOnly(topology);
      if (style == "curved") c.BranchStyle = bsCurved;
      if (style == "straight") c.BranchStyle = bsStraight;
      if (style == "circle") c.SetTreeStyle(tsCircle);
      if (style == "radiation") c.SetTreeStyle(tsRadiation);
      const auto tl = std::chrono::steady_clock::now();
      c.BuildTree();
      const auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
      bestLayout = std::min(bestLayout, std::chrono::duration<double, std::milli>(t1 - tl).count());
      bestRecords = std::min(bestRecords, std::chrono::duration<double, std::milli>(tr - t0).count());
      bestPrepare = std::min(bestPrepare, std::chrono::duration<double, std::milli>(tp - tr).count());
      if (c.ExtentWidth <= 0) return 1;
      if (!again) continue;
      const auto t2 = std::chrono::steady_clock::now();
      c.BuildTree();
      bestAgain =
          std::min(bestAgain,
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t2).count());
    }
    if (box)
      std::printf("%s\t%d tips\t%s\tbox\t%.1f ms\trecords and preparation %.1f ms\tlayout %.1f ms", argv[1],
                  list.NoOfOTUs(), spec.c_str(), best, bestRecords, bestLayout);
    else
      std::printf("%s\t%d tips\t%s\t%.1f ms\trecords %.1f ms\tpreparation %.1f ms\tlayout %.1f ms", argv[1],
                  list.NoOfOTUs(), spec.c_str(), best, bestRecords, bestPrepare, bestLayout);
    if (again) std::printf("\tagain %.1f ms", bestAgain);
    std::printf("\n");
  }
  return 0;
}
