// The in-process aligner on FASTA files, for the peer comparison and timing beside clustalw.
//   bench_clustalw align IN.fa dna|prot 1|2 OUT.fa OUT.nwk [workers] [TREE.dnd]
//     (with TREE.dnd, a Newick guide tree such as clustalw's, no pair is aligned: only the profile stage
//     can differ from a peer given the same tree; KEST_CLUSTAL_STEPS=1 prints each step's score)
//   bench_clustalw time IN.fa dna|prot [workers]   (prints the pairwise and total wall times)
//   bench_clustalw pairwise IN.fa dna|prot [workers] [OUT.nwk]   (pairwise stage and guide tree only)
//   bench_clustalw dist IN.fa dna|prot PASS   (pairwise stage only; one line "i j percent-identity" a pair)
// Pass 1 is the default settings, pass 2 the negative matrix, end gap separation, no residue-specific and
// no hydrophilic penalties with the "clustalw" DNA matrix or the "blosum" protein series; 3 and 4 below.
// A PASS ending in "u" (1u, 2u) leaves the pairwise matrix's transitions unweighted.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "alignment/clustalw/ClustalRun.h"
#include "core/StringList.h"
#include "tree/TreeList.h"

using namespace kest;

namespace {

void ReadFasta(const std::string& path, std::vector<std::string>& names, std::vector<std::string>& rows) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>') {
      names.push_back(line.substr(1));
      rows.emplace_back();
    } else if (!rows.empty())
      rows.back() += line;
  }
}

TClustalWSettings SettingsFor(const std::string& kind, int pass) {
  TClustalWSettings s;
  s.IsNucleotide = kind == "dna";
  if (pass == 2) {
    s.UseNegativeMatrix = true;
    s.EndGapSeparation = true;
    s.ResidueSpecificPenalty = false;
    s.HydrophilicPenalty = false;
    s.DNAMatrix = "clustalw";
    s.ProteinMatrix = "blosum";
  }
  // Passes 3 and 4 take pass 1 with the "blosum" series, pass 4 also without the residue-specific and
  // hydrophilic penalties: they part the matrix series from the penalties where pass 1 differs.
  if (pass == 3 || pass == 4) s.ProteinMatrix = "blosum";
  if (pass == 4) s.ResidueSpecificPenalty = s.HydrophilicPenalty = false;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: see the head of bench_clustalw.cpp\n";
    return 2;
  }
  const std::string mode = argv[1];
  std::vector<std::string> names, rows;
  ReadFasta(argv[2], names, rows);
  const int pass = (mode == "align" || mode == "dist") && argc > 4 ? std::stoi(argv[4]) : 1;
  TClustalRun run(SettingsFor(argv[3], pass));
  run.WeightPairwiseTransitions = !(argc > 4 && std::string(argv[4]).back() == 'u');
  const int workerArg = mode == "align" ? 7 : mode == "dist" ? 5 : 4;
  run.PairwiseWorkers = argc > workerArg ? std::stoi(argv[workerArg]) : 1;
  run.AskDivergent = [] { return true; };  // clustalw goes on without asking
  if (!run.SetSequences(rows)) return 1;
  std::string userTree;
  if (mode == "align" && argc > 8) {
    std::ifstream in(argv[8]);
    userTree.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    TTreeList trees;
    TStringList list;
    for (const std::string& n : names) list.Add(n);
    if (!trees.ImportFromNewick(userTree, &list) || trees.Count() == 0 || !run.SetGuideTree(trees[0])) {
      std::cerr << "the guide tree " << argv[8] << " does not fit the rows\n";
      return 1;
    }
  }
  const auto t0 = std::chrono::steady_clock::now();
  if (!run.HasGuideTree() && run.PairwiseAlign() != 1) return 1;
  const auto t1 = std::chrono::steady_clock::now();
  if (mode == "dist") {
    for (int i = 0; i < run.Count(); ++i)
      for (int j = i + 1; j < run.Count(); ++j)
        std::printf("%d %d %.6f\n", i + 1, j + 1, 100 * (1 - run.D[i][j]));
    return 0;
  }
  if (!run.HasGuideTree()) run.BuildGuideTree();
  const std::string nj = run.GuideTreeNewick(names);
  if (mode == "pairwise") {
    // The peer's pairwise stage also ends with its guide tree written.
    if (argc > 5) std::ofstream(argv[5]) << nj << '\n';
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("pairwise %.3f s, with guide tree %.3f s\n", std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t0).count());
    return 0;
  }
  if (run.ProgressiveAlign() != run.Count()) return 1;
  if (const char* e = std::getenv("KEST_CLUSTAL_STEPS"); e && *e == '1')
    for (size_t k = 0; k < run.StepScores.size(); ++k)
      std::fprintf(stderr, "Group %zu: Score:%d\n", k + 1, run.StepScores[k]);
  const auto t2 = std::chrono::steady_clock::now();
  if (mode == "time") {
    std::printf("pairwise %.3f s total %.3f s\n", std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t0).count());
    return 0;
  }
  std::ofstream out(argv[5]);
  const auto aligned = run.ResultRows();
  for (size_t i = 0; i < names.size(); ++i) out << '>' << names[i] << '\n' << aligned[i] << '\n';
  std::ofstream(argv[6]) << nj << '\n';
  return 0;
}
