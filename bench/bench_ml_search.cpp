// The maximum-likelihood tree search on a PHYLIP alignment, for bench/ml_search_vs_iqtree.sh:
//   --search=ALN.phy:MODEL:LEVEL:THREADS:OUT.nwk  searches from the analyzer's own start tree (the better of
//       neighbour joining and parsimony) and writes the tree; prints its wall time and log likelihood;
//   --fit=ALN.phy:TREE.nwk:MODEL:THREADS  fits branch lengths and model parameters on the given tree;
//   --multistart=ALN.phy:MPTREES:LEVEL:THREADS:OUT.nwk  the search from the neighbour-joining tree and up to
//       MPTREES parsimony trees (GTR+G4), keeping the best;
//   --from=ALN.phy:TREE.nwk:MODEL:LEVEL:THREADS:OUT.nwk  the search from the given tree;
//   --records=ALN.phy:TREE.nwk:MODEL:LEVEL  one round's improving records from the given tree (centre, pruned
//       subtree and target as taxon lists, gain), without applying them.
// MODEL is GTR+G4 or LG+G4.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MLBenchIO.h"
#include "analysis/AnalysisInfo.h"
#include "core/StringList.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GTRModel.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/threads/MLTreeSearchThread.h"
#include "ml/tree/MLTree.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace {

using namespace kest;

using bench::ReadPhylip;

// Only the exact name LG+G4 selects the amino-acid model; every other string falls through to GTR,
// without a message.
std::unique_ptr<TGammaRateVariationModel> Model(const std::string& name) {
  if (name == "LG+G4") return std::make_unique<TLGModel>(false, 0, false, 4);
  return std::make_unique<TGTRModel>(false, 0, 4);
}

void WriteTree(const TMLTreeAnalyzer& analyzer, const TStringList& names, const std::string& file);

// Gives the first tree of a Newick file, or null when the import fails. The result is a clone
// because the list holding the parsed tree is destroyed on return.
std::unique_ptr<TTreeData> ReadTree(const std::string& file, const TStringList& names) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  TTreeList list;
  if (!list.ImportFromNewick(text.str(), &names)) return nullptr;
  return list[0].Clone();
}

// The analyzer of alignment a[0], start tree a[1], model a[2] and search level a[3]; null when the tree
// does not read.
std::unique_ptr<TMLTreeAnalyzer> Analyzer(const std::vector<std::string>& a, TStringList& names,
                                          int threads) {
  TStringList seqs;
  // This has to fill names before ReadTree hands them to the Newick import. The caller owns the
  // list and needs it again to print or write taxa.
  ReadPhylip(a[0], names, seqs);
  auto tree = ReadTree(a[1], names);
  if (!tree) return nullptr;
  auto analyzer =
      std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(seqs), std::move(tree), Model(a[2]));
  analyzer->SearchLevel = std::stoi(a[3]);
  analyzer->SetNoOfThreads(threads);
  return analyzer;
}

// Threads are a[4] and the output file a[5], after the four fields Analyzer reads. The clock
// starts once the analyzer exists, so reading the files is not timed.
int From(const std::vector<std::string>& a) {
  TStringList names;
  auto made = Analyzer(a, names, std::stoi(a[4]));
  if (!made) return 2;
  TMLTreeAnalyzer& analyzer = *made;
  const auto start = std::chrono::steady_clock::now();
  analyzer.SearchMLTree(false, false, nullptr);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("from: %.3f s, lnL %.4f\n", secs, static_cast<double>(analyzer.GetLogLikelihood()));
  WriteTree(analyzer, names, a[5]);
  return 0;
}

// Recurses to the leaves and joins their names with commas, Des1 side first: a node over (A,B) and
// C gives A,B,C. An interior node must have both descendants.
std::string Taxa(const TMLTreeNode* v, const TStringList& names) {
  if (v->IsOTU()) return names[v->Index];
  return Taxa(v->Des1, names) + "," + Taxa(v->Des2, names);
}

// Steps through one search round by hand on the calling thread; the thread object is never
// started, it only holds the round's state and the records found.
int Records(const std::vector<std::string>& a) {
  TStringList names;
  auto made = Analyzer(a, names, 1);
  if (!made) return 2;
  TMLTreeAnalyzer& analyzer = *made;
  analyzer.PrepareInitialTree(false);
  TMLTreeSearchThread thread(&analyzer);
  thread.Initialize();
  TMLTree& t = *analyzer.MLTree;
  t.Precision = 8;
  t.MaxIter = 5;
  thread.Tolerance = t.Delta;
  thread.MaxRounds = 2 * t.MaxIter;
  thread.PrepareRound();
  // assign keeps the vector's present length, so it must already be sized for the tree's nodes, or
  // the two writes below would fall outside it. Earlier marks are cleared, leaving just the root
  // and its first descendant taken.
  thread.NodeTaken.assign(thread.NodeTaken.size(), false);
  thread.NodeTaken[static_cast<size_t>(t.Root->Index)] = true;
  thread.NodeTaken[static_cast<size_t>(t.Root->Des1->Index)] = true;
  // The qualified name calls this class's own Search without virtual dispatch, even if the
  // thread's type overrides it.
  thread.TMLTreeSearchOnNodeThread::Search();
  std::printf("lnL %.4f, root: (%s) | (%s), candidates %lld\n", static_cast<double>(t.LogLikelihood),
              Taxa(t.Root->Des1, names).c_str(), Taxa(t.Root->Des2, names).c_str(),
              static_cast<long long>(thread.CandidatesEvaluated));
  // NodeIndex entries are positions in t.Node. Entry 2 is the moved subtree and entry 3 the
  // centre; the target is the entry at Count - 1 for kind 1 and at Count otherwise. With Count 5
  // that is entry 4 or 5, and the depth is (5 - 1) / 2 = 2.
  for (const auto& r : thread.SwapList) {
    auto node = [&](int32_t k) {
      return t.Node[static_cast<size_t>(r->NodeIndex[static_cast<size_t>(k)])].get();
    };
    std::printf("gain %.4f kind %d depth %d: move (%s) next to (%s); centre (%s)\n",
                static_cast<double>(r->Gain), r->Kind, (r->Count - 1) / 2, Taxa(node(2), names).c_str(),
                Taxa(node(r->Kind == 1 ? r->Count - 1 : r->Count), names).c_str(),
                Taxa(node(3), names).c_str());
  }
  return 0;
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
  // A search has no tree field, so its model sits at a[1]; a fit has the tree there and the model
  // at a[2]. The thread count is a[3] in both.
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
  if (search) WriteTree(analyzer, names, a[4]);
  return 0;
}

// The tree is filled before it moves into the list, since t is null afterwards. The temporary
// stream closes the file at the end of its statement.
void WriteTree(const TMLTreeAnalyzer& analyzer, const TStringList& names, const std::string& file) {
  TTreeList out;
  auto t = std::make_unique<TTreeData>(analyzer.NoOfSeqs(), true, false, false);
  analyzer.GetTreeData(*t);
  out.Add(std::move(t));
  out.OTUNames.Assign(names);
  std::string text;
  out.OutputNewickTree(0, true, false, 0.0, text);
  std::ofstream(file) << text << "\n";
}

// The thread is built with a null analyzer and takes its job from info; the resulting analyzer
// comes back in info.MyMLAnalyzer. info and seqs are declared before the thread, so they outlive
// it.
int MultiStart(const std::vector<std::string>& a) {
  TStringList names, seqs;
  ReadPhylip(a[0], names, seqs);
  TAnalysisInfo info;
  info.MyDistPack = std::make_unique<TDistPack>();
  for (TDistType c : {gdOneNuc, gdREV, gdGamma}) info.MyDistPack->AddType(c);
  info.MyDistPack->NoOfGammaCats = 4;
  info.MyTreePack = std::make_unique<TTreePack>();
  // Level 5 alone picks the extensive type; a level of 1 or 3, say, gives the fast one.
  info.MyTreePack->AddType(std::stoi(a[2]) == 5 ? ttSPRExtensive : ttSPRFast);
  info.MySeqStrings = &seqs;
  info.MyOtuNames.Assign(names);
  info.NoOfSeqs = seqs.Count();
  info.NoOfSites = static_cast<int32_t>(seqs[0].size());
  info.NumberOfThreads = std::stoi(a[3]);
  info.MLSearchFilter = -1;
  info.MLInitialTreeOption = 6;
  info.NumStartingMpTrees = std::stoi(a[1]);
  const auto start = std::chrono::steady_clock::now();
  TMLTreeSearchThread thread(nullptr);
  // Settings go in before Start, and results are read only after WaitFor, once the search has
  // finished.
  thread.MLAnalysisInfo = &info;
  thread.ComputeDataCoverage = false;
  thread.Start();
  thread.WaitFor();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!thread.Success() || !info.MyMLAnalyzer) {
    std::fprintf(stderr, "%s\n", thread.GetMessagesText().c_str());
    return 2;
  }
  std::printf("multistart: %.3f s, lnL %.4f, %d trees searched\n", secs,
              static_cast<double>(info.MyMLAnalyzer->GetLogLikelihood()), thread.TreesSearched);
  WriteTree(*info.MyMLAnalyzer, names, a[4]);
  return 0;
}

}  // namespace

// The first recognised option decides the run, and its result is the exit status; later arguments
// are not looked at. Each number is the length of its prefix, used both to compare and to step
// past it, so --fit= needs 6 in both places.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--search=", 9) == 0) return Run(bench::SplitArgs(argv[i] + 9), true);
    if (std::strncmp(argv[i], "--fit=", 6) == 0) return Run(bench::SplitArgs(argv[i] + 6), false);
    if (std::strncmp(argv[i], "--multistart=", 13) == 0) return MultiStart(bench::SplitArgs(argv[i] + 13));
    if (std::strncmp(argv[i], "--from=", 7) == 0) return From(bench::SplitArgs(argv[i] + 7));
    if (std::strncmp(argv[i], "--records=", 10) == 0) return Records(bench::SplitArgs(argv[i] + 10));
  }
  std::fprintf(
      stderr, "usage: bench_ml_search --search=ALN:MODEL:LEVEL:THREADS:OUT | --fit=ALN:TREE:MODEL:THREADS\n");
  return 1;
}
