// The maximum-likelihood tree search on a PHYLIP alignment, for bench/ml_search_vs_iqtree.sh:
//   --search=ALN.phy:MODEL:LEVEL:THREADS:OUT.nwk  searches from the analyzer's own start tree (the better of
//       neighbour joining and parsimony) and writes the tree; prints its wall time and log likelihood;
//   --fit=ALN.phy:TREE.nwk:MODEL:THREADS  fits branch lengths and model parameters on the given tree.
// MODEL is GTR+G4 or LG+G4.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GTRModel.h"
#include "ml/models/ProteinMatrixModel.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace {

using namespace kest;

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string p;
  while (std::getline(in, p, ':')) parts.push_back(p);
  return parts;
}

void ReadPhylip(const std::string& file, TStringList& names, TStringList& seqs) {
  std::ifstream in(file);
  int n = 0, m = 0;
  in >> n >> m;
  for (int i = 0; i < n; ++i) {
    std::string name, seq;
    in >> name >> seq;
    names.Add(name);
    seqs.Add(seq);
  }
}

std::unique_ptr<TGammaRateVariationModel> Model(const std::string& name) {
  if (name == "LG+G4") return std::make_unique<TLGModel>(false, 0, false, 4);
  return std::make_unique<TGTRModel>(false, 0, 4);
}

int Run(const std::vector<std::string>& a, bool search) {
  TStringList names, seqs;
  ReadPhylip(a[0], names, seqs);
  std::unique_ptr<TTreeData> tree;
  if (!search) {
    std::ifstream in(a[1]);
    std::stringstream text;
    text << in.rdbuf();
    TTreeList list;
    if (!list.ImportFromNewick(text.str(), &names)) return 2;
    tree = list[0].Clone();
  }
  const std::string model = a[search ? 1 : 2];
  TMLTreeAnalyzer analyzer(std::make_unique<TStringList>(seqs), std::move(tree), Model(model));
  analyzer.SetNoOfThreads(std::stoi(a[search ? 3 : 3]));
  const auto start = std::chrono::steady_clock::now();
  if (search) {
    analyzer.SearchLevel = std::stoi(a[2]);
    analyzer.SearchMLTree(true, false, nullptr);
  } else {
    analyzer.Initialize();
    analyzer.Optimize();
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %.3f s, lnL %.4f\n", search ? "search" : "fit", secs,
              static_cast<double>(analyzer.GetLogLikelihood()));
  if (search) {
    TTreeList out;
    auto t = std::make_unique<TTreeData>(analyzer.NoOfSeqs(), true, false, false);
    analyzer.GetTreeData(*t);
    out.Add(std::move(t));
    out.OTUNames.Assign(names);
    std::string text;
    out.OutputNewickTree(0, true, false, 0.0, text);
    std::ofstream(a[4]) << text << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--search=", 9) == 0) return Run(Split(argv[i] + 9), true);
    if (std::strncmp(argv[i], "--fit=", 6) == 0) return Run(Split(argv[i] + 6), false);
  }
  std::fprintf(
      stderr, "usage: bench_ml_search --search=ALN:MODEL:LEVEL:THREADS:OUT | --fit=ALN:TREE:MODEL:THREADS\n");
  return 1;
}
