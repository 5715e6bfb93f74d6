// The in-process aligner on FASTA files, for the peer comparison and timing beside clustalw.
//   bench_clustalw align IN.fa dna|prot 1|2 OUT.fa OUT.nwk [workers] [TREE.dnd]
//     (with TREE.dnd, a Newick guide tree such as clustalw's, no pair is aligned: only the profile stage
//     can differ from a peer given the same tree; KEST_CLUSTAL_STEPS=1 prints each step's score;
//     KEST_CLUSTAL_TARGET=PEER.fa, the peer's alignment of the same rows, prints each step's path beside the
//     peer's path projected onto the step's two sides, both scored under our costs: "same", "tie" (equal
//     scores), "cost" (the peer's path scores lower) or "short" (our path scores below our own split score);
//     KEST_CLUSTAL_DETAIL=1 adds both paths' match, opening and extension sums and their edit lists, 2 also
//     every gap run with its place and costs;
//     KEST_CLUSTAL_MAXDIV=N, KEST_CLUSTAL_GAPDIST=N, KEST_CLUSTAL_PWGAPOPEN=F and KEST_CLUSTAL_PWGAPEXT=F set
//     the divergent cutoff, the gap separation distance and the protein pairwise gap costs, as the peer's
//     -MAXDIV, -GAPDIST, -PWGAPOPEN and -PWGAPEXT)
//   bench_clustalw time IN.fa dna|prot [workers]   (prints the pairwise and total wall times)
//   bench_clustalw pairwise IN.fa dna|prot [workers] [OUT.nwk]   (pairwise stage and guide tree only)
//   bench_clustalw dist IN.fa dna|prot PASS   (pairwise stage only; one line "i j percent-identity" a pair)
// Pass 1 is the default settings, pass 2 the negative matrix, end gap separation, no residue-specific and
// no hydrophilic penalties with the "clustalw" DNA matrix or the "blosum" protein series; 3 to 7 below.
// A PASS ending in "u" (1u, 2u) leaves the pairwise matrix's transitions unweighted.
#include <algorithm>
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
  if (pass >= 4) s.ResidueSpecificPenalty = s.HydrophilicPenalty = false;
  // Passes 5 to 7 add to pass 4 pass 2's other two switches, to tell which one costs the agreement: 5 the
  // negative matrix, 6 end gap separation, 7 both (pass 2's profile stage after pass 1's pairwise one).
  if (pass >= 5) s.ProteinMatrix = "blosum";
  if (pass == 5 || pass == 7) s.UseNegativeMatrix = true;
  if (pass == 6 || pass == 7) s.EndGapSeparation = true;
  // As a peer run with other settings.
  if (const char* e = std::getenv("KEST_CLUSTAL_MAXDIV")) s.DivergentCutoff = std::atoi(e);
  if (const char* e = std::getenv("KEST_CLUSTAL_GAPDIST")) s.GapSeparationDistance = std::atoi(e);
  if (const char* e = std::getenv("KEST_CLUSTAL_PWGAPOPEN")) s.ProteinPairwiseGapOpen = std::atof(e);
  if (const char* e = std::getenv("KEST_CLUSTAL_PWGAPEXT")) s.ProteinPairwiseGapExtend = std::atof(e);
  return s;
}

// Score of an edit path under the recurrences' costs: a run opens with both profiles' openings where it
// starts (the moving profile's first column, the other's column before) and extends by the moving
// profile's extension per column; runs along a profile's boundary are free.
struct TPathScore {
  int64_t Match = 0, Open = 0, Ext = 0;
  int64_t Total() const { return Match - Open - Ext; }
};

// One gap run of a path: where it starts (columns before it in profiles 1 and 2), its openings and
// extensions, and whether it runs along a profile's boundary (free).
struct TGapRun {
  bool Del;
  int32_t Count, I, J, Open1, Open2;
  int64_t Ext;
  bool Free;
};

// Walks a path: Match(i, j) for each aligned column pair (1-based), Run(run) for each gap run.
template <class TMatch, class TRun>
void WalkPath(const TProfileStep& st, const std::vector<TEdit>& edits, TMatch Match, TRun Run) {
  int32_t i = 0, j = 0;
  for (const TEdit& e : edits) {
    if (e.Kind == TEdit::Match) {
      for (int32_t k = 0; k < e.Count; ++k) Match(++i, ++j);
      continue;
    }
    const bool del = e.Kind == TEdit::Del;
    TGapRun r{del, e.Count, i, j, 0, 0, 0, del ? j == 0 || j == st.L2 : i == 0 || i == st.L1};
    for (int32_t k = 1; k <= e.Count; ++k) r.Ext += del ? st.P1[i + k][kExtEntry] : st.P2[j + k][kExtEntry];
    r.Open1 = del ? st.P1[i + 1][kOpenEntry] : st.P1[i][kOpenEntry];
    r.Open2 = del ? st.P2[j][kOpenEntry] : st.P2[j + 1][kOpenEntry];
    Run(r);
    (del ? i : j) += e.Count;
  }
}

TPathScore PathScore(const TProfileStep& st, const std::vector<TEdit>& edits) {
  const TProfile &P1 = st.P1, &P2 = st.P2;
  TPathScore total;
  WalkPath(
      st, edits,
      [&](int32_t i, int32_t j) {
        int64_t s = 0;
        for (int32_t c = 0; c <= kMaxResidueCode; ++c) s += static_cast<int64_t>(P1[i][c]) * P2[j][c];
        s += static_cast<int64_t>(P1[i][kAlignerGap]) * P2[j][kAlignerGap] +
             static_cast<int64_t>(P1[i][kInputGap]) * P2[j][kInputGap];
        total.Match += s / 10;
      },
      [&](const TGapRun& r) {
        if (r.Free) return;
        total.Open += r.Open1 + r.Open2;
        total.Ext += r.Ext;
      });
  return total;
}

// Each gap run of a path with its place and its costs.
void PrintRuns(const char* who, const TProfileStep& st, const std::vector<TEdit>& edits) {
  WalkPath(
      st, edits, [](int32_t, int32_t) {},
      [&](const TGapRun& r) {
        std::fprintf(stderr, "  %s run %c%d at (%d, %d): openings %d + %d, extensions %lld%s\n", who,
                     r.Del ? 'D' : 'I', r.Count, r.I, r.J, r.Open1, r.Open2, static_cast<long long>(r.Ext),
                     r.Free ? " (free)" : "");
      });
}

void PrintEdits(const char* who, const std::vector<TEdit>& edits) {
  std::fprintf(stderr, "  %s:", who);
  for (size_t k = 0; k < edits.size();) {
    const TEdit::TKind kind = edits[k].Kind;
    int32_t count = 0;
    for (; k < edits.size() && edits[k].Kind == kind; ++k) count += edits[k].Count;
    std::fprintf(stderr, " %c%d", kind == TEdit::Match ? 'M' : kind == TEdit::Del ? 'D' : 'I', count);
  }
  std::fprintf(stderr, "\n");
}

// The peer's path for one step: its alignment's columns where either side has a residue.
std::vector<TEdit> ProjectedPath(const std::vector<std::string>& target, const TProfileStep& st) {
  std::vector<TEdit> out;
  for (size_t c = 0; !target.empty() && c < target[0].size(); ++c) {
    bool a = false, b = false;
    for (int32_t i : st.Side1) a |= target[i][c] != '-';
    for (int32_t i : st.Side2) b |= target[i][c] != '-';
    if (!a && !b) continue;
    const TEdit::TKind k = a && b ? TEdit::Match : a ? TEdit::Del : TEdit::Add;
    if (k != TEdit::Match && !out.empty() && out.back().Kind == k)
      ++out.back().Count;
    else
      out.push_back({k, 1});
  }
  return out;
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
  std::vector<std::string> target;
  if (const char* f = std::getenv("KEST_CLUSTAL_TARGET")) {
    std::vector<std::string> targetNames;
    ReadFasta(f, targetNames, target);
    if (targetNames != names) {
      std::cerr << f << " holds other rows\n";
      return 1;
    }
    run.OnProfileStep = [&target, step = 0](const TProfileStep& st) mutable {
      const std::vector<TEdit> peer = ProjectedPath(target, st);
      const bool same =
          peer.size() == st.Edits.size() &&
          std::equal(peer.begin(), peer.end(), st.Edits.begin(),
                     [](const TEdit& x, const TEdit& y) { return x.Kind == y.Kind && x.Count == y.Count; });
      const TPathScore ourParts = PathScore(st, st.Edits), peerParts = PathScore(st, peer);
      const int64_t ours = ourParts.Total(), theirs = peerParts.Total();
      const char* kind = same              ? "same"
                         : ours < st.Score ? "short"
                         : theirs == ours  ? "tie"
                         : theirs < ours   ? "cost"
                                           : "better";
      if (const char* e = std::getenv("KEST_CLUSTAL_DETAIL"); e && (*e == '1' || *e == '2')) {
        std::fprintf(stderr, "  ours: match %lld, openings %lld, extensions %lld; peer: %lld, %lld, %lld\n",
                     static_cast<long long>(ourParts.Match), static_cast<long long>(ourParts.Open),
                     static_cast<long long>(ourParts.Ext), static_cast<long long>(peerParts.Match),
                     static_cast<long long>(peerParts.Open), static_cast<long long>(peerParts.Ext));
        std::fprintf(stderr, "  sides:");
        for (int32_t i : st.Side1) std::fprintf(stderr, " %d", i + 1);
        std::fprintf(stderr, " |");
        for (int32_t i : st.Side2) std::fprintf(stderr, " %d", i + 1);
        std::fprintf(stderr, "\n");
        PrintEdits("ours", st.Edits);  // M aligned, D profile 1 against gaps, I profile 2 against gaps
        PrintEdits("peer", peer);
        if (*e == '2') {
          PrintRuns("ours", st, st.Edits);
          PrintRuns("peer", st, peer);
        }
      }
      std::fprintf(stderr, "step %d sides %zu %zu %s: split score %d, our path %lld, peer path %lld\n",
                   ++step, st.Side1.size(), st.Side2.size(), kind, st.Score, static_cast<long long>(ours),
                   static_cast<long long>(theirs));
    };
  }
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
