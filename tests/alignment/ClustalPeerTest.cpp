// The aligner beside clustalw 2.1's stored output on seeded simulated sets (tests/data/clustalw: the
// simulator, the peer script and its commands in peer/COMMANDS.txt).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "alignment/clustalw/ClustalRun.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"

namespace kest::test {
namespace {

// Names and Rows run in parallel: a header line adds an entry to both.
struct TFasta {
  std::vector<std::string> Names;
  std::vector<std::string> Rows;
};

// Residues are put in upper case, so files that differ only in case compare equal, and wrapped
// lines are joined to the latest header's row. The text must begin with a header, since residues
// go to Rows.back(). The name is the whole header after ">".
TFasta ReadFasta(const std::filesystem::path& p) {
  TFasta f;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '>') {
      f.Names.push_back(line.substr(1));
      f.Rows.emplace_back();
    } else
      for (char c : line) f.Rows.back() += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return f;
}

using TPaths = std::map<std::pair<std::string, std::string>, double>;

// Leaf-to-leaf path lengths of a Newick text with lengths on every branch.
TPaths NewickPaths(const std::string& text) {
  // Parent is an index into the node list, -1 for the root. Inner nodes have no name, which is how
  // leaves are told apart further down.
  struct TNode {
    int32_t Parent = -1;
    double Length = 0;
    std::string Name;
  };
  // Indices are kept here, not pointers, because the list grows while it is read. The open stack
  // holds the inner nodes whose ")" has not come yet, and last is the node that a following ":"
  // gives its length to: the leaf just read or the group just closed.
  std::vector<TNode> nodes;
  std::vector<int32_t> open;
  int32_t last = -1;
  for (size_t p = 0; p < text.size();) {
    const char c = text[p];
    if (c == '(') {
      nodes.push_back({open.empty() ? -1 : open.back()});
      open.push_back(static_cast<int32_t>(nodes.size()) - 1);
      ++p;
    } else if (c == ')') {
      last = open.back();
      open.pop_back();
      ++p;
    } else if (c == ':') {
      size_t used = 0;
      // The number starts after the colon, and stod reports how many characters it used, so
      // exponents such as 1e-05 are passed over whole.
      nodes[last].Length = std::stod(text.substr(p + 1), &used);
      p += 1 + used;
    } else if (c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c)))
      ++p;
    else {
      const size_t e = text.find_first_of(":,);", p);
      nodes.push_back({open.back(), 0, text.substr(p, e - p)});
      last = static_cast<int32_t>(nodes.size()) - 1;
      p = e;
    }
  }
  TPaths paths;
  // Distances from a node to itself, at 0, and to each of its ancestors up to the root.
  const auto up = [&](int32_t v) {
    std::map<int32_t, double> dist;
    double d = 0;
    for (; v >= 0; v = nodes[v].Parent) {
      dist[v] = d;
      d += nodes[v].Length;
    }
    return dist;
  };
  for (size_t a = 0; a < nodes.size(); ++a)
    for (size_t b = 0; b < nodes.size(); ++b) {
      // Skips inner nodes, and keeps each pair once, under the key with the smaller name first, so
      // both trees use the same keys.
      if (nodes[a].Name.empty() || nodes[b].Name.empty() || nodes[a].Name >= nodes[b].Name) continue;
      const auto da = up(static_cast<int32_t>(a));
      double d = 0;
      // Climbs from b to the first node that is also above a, their lowest common ancestor. In
      // ((A:1,B:2):3,C:4) the table of A holds 1 for the inner node and 4 for the root; C reaches
      // the root at 4, so A to C is 8.
      for (int32_t v = static_cast<int32_t>(b);; v = nodes[v].Parent) {
        if (da.count(v)) {
          paths[{nodes[a].Name, nodes[b].Name}] = d + da.at(v);
          break;
        }
        d += nodes[v].Length;
      }
    }
  return paths;
}

// Share of the true alignment's residue pairs that the alignment also pairs.
double SumOfPairs(const TFasta& test, const TFasta& truth) {
  // A pair is named by row and residue number, not by column, so alignments of different lengths
  // can be compared.
  const auto pairs = [](const TFasta& f) {
    std::set<std::tuple<size_t, int32_t, size_t, int32_t>> out;
    std::vector<int32_t> pos(f.Rows.size());
    // Holds the residue number in each cell, or -1 for a gap: "A-C" gives 0, -1, 1.
    std::vector<std::vector<int32_t>> at(f.Rows.size(), std::vector<int32_t>(f.Rows[0].size(), -1));
    for (size_t r = 0; r < f.Rows.size(); ++r)
      for (size_t c = 0, k = 0; c < f.Rows[r].size(); ++c)
        if (f.Rows[r][c] != '-') at[r][c] = static_cast<int32_t>(k++);
    for (size_t c = 0; c < f.Rows[0].size(); ++c)
      for (size_t a = 0; a < f.Rows.size(); ++a)
        for (size_t b = a + 1; b < f.Rows.size(); ++b)
          if (at[a][c] >= 0 && at[b][c] >= 0) out.insert({a, at[a][c], b, at[b][c]});
    return out;
  };
  const auto mine = pairs(test), ref = pairs(truth);
  size_t shared = 0;
  // Counts against the true pairs only. If the truth pairs AC with AC (two pairs) and the test has
  // AC- over A-C, just the A pair is shared and the result is 0.5.
  for (const auto& p : ref) shared += mine.count(p);
  return static_cast<double>(shared) / static_cast<double>(ref.size());
}

TClustalWSettings SettingsFor(bool dna, int32_t pass) {
  TClustalWSettings s;
  s.IsNucleotide = dna;
  // Pass 1 keeps the program's own defaults. Pass 2 turns these options around and names both
  // matrices, so the two passes take different ways through the aligner.
  if (pass == 2) {
    s.UseNegativeMatrix = true;
    s.EndGapSeparation = true;
    s.ResidueSpecificPenalty = false;
    s.HydrophilicPenalty = false;
    s.DNAMatrix = "clustalw";
    s.ProteinMatrix = "blosum";
  }
  return s;
}

// A false flag does not mean that the results must differ, only that equality is not checked. The
// quality check at the end of the test holds for each case.
struct TPeerCase {
  const char* Set;
  int32_t Pass;
  bool SameTree;       // the guide tree matches clustalw's to its printed digits
  bool SameAlignment;  // column for column
};

class ClustalPeer : public ::testing::TestWithParam<TPeerCase> {};

TEST_P(ClustalPeer, GuideTreeAndAlignmentBesideClustalw) {
  const TPeerCase& c = GetParam();
  const std::filesystem::path dir = DataPath("clustalw");
  const std::string stem = std::string(c.Set) + ".p" + std::to_string(c.Pass);
  const TFasta input = ReadFasta(dir / "sets" / (std::string(c.Set) + ".fa"));
  const TFasta truth = ReadFasta(dir / "sets" / (std::string(c.Set) + ".true.fa"));
  const TFasta peer = ReadFasta(dir / "peer" / (stem + ".fa"));
  // Rows are compared by position below, which makes sense only if both files list the sequences
  // in the same order.
  ASSERT_EQ(input.Names, peer.Names);
  // The set names begin with "dna" or "prot", so the first letter tells the kind.
  TClustalRun run(SettingsFor(c.Set[0] == 'd', c.Pass));
  // Without a yes here, a very divergent set could stop the run at the tree similarities.
  run.AskDivergent = [] { return true; };
  ASSERT_TRUE(run.SetSequences(input.Rows));
  ASSERT_EQ(run.PairwiseAlign(), 1);
  run.BuildGuideTree();
  const TPaths ours = NewickPaths(run.GuideTreeNewick(input.Names));
  const TPaths theirs = NewickPaths(ReadFileBytes(dir / "peer" / (stem + ".dnd")));
  ASSERT_EQ(ours.size(), theirs.size());
  double worst = 0;
  // With equal sizes, at() also proves that the names match: a pair absent from our tree throws.
  for (const auto& [k, v] : theirs) worst = std::max(worst, std::abs(ours.at(k) - v));
  if (c.SameTree) EXPECT_LT(worst, 1e-4);
  ASSERT_EQ(run.ProgressiveAlign(), run.Count());
  TFasta mine{input.Names, run.ResultRows()};
  if (c.SameAlignment) EXPECT_EQ(mine.Rows, peer.Rows);
  // Where the columns differ, the alignment may still be neither better nor worse than clustalw's
  // by more than 0.02 of the true pairs.
  EXPECT_NEAR(SumOfPairs(mine, truth), SumOfPairs(peer, truth), 0.02);
}

// Sets up to 12 rows; the flags record where clustalw's output is reproduced (bench/clustalw_vs_peers.sh
// lists every set).
INSTANTIATE_TEST_SUITE_P(
    Sets, ClustalPeer,
    ::testing::Values(TPeerCase{"dna02", 1, false, true}, TPeerCase{"dna03", 1, false, true},
                      TPeerCase{"dna03", 2, true, true}, TPeerCase{"dna15", 1, false, true},
                      TPeerCase{"dna15", 2, false, true}, TPeerCase{"dna20", 2, false, true},
                      TPeerCase{"prot02", 2, true, true}, TPeerCase{"prot08", 1, true, false},
                      TPeerCase{"prot25", 1, true, false}, TPeerCase{"prot27", 2, true, true},
                      TPeerCase{"prot28", 2, true, true}));

struct TPairwiseCase {
  const char* Set;
  int32_t Pass;
  bool WeightTransitions;
};

class ClustalPeerPairwise : public ::testing::TestWithParam<TPairwiseCase> {};

// clustalw prints each pair's percent identity truncated to an integer (peer/NAME.pP.scores); its DNA
// pairwise matrix has no transition weighting, so DNA runs here switch ours off to compare the rest.
TEST_P(ClustalPeerPairwise, PercentIdentitiesEqualClustalwsPrintedOnes) {
  const TPairwiseCase& c = GetParam();
  const std::filesystem::path dir = DataPath("clustalw");
  const TFasta input = ReadFasta(dir / "sets" / (std::string(c.Set) + ".fa"));
  TClustalRun run(SettingsFor(c.Set[0] == 'd', c.Pass));
  run.WeightPairwiseTransitions = c.WeightTransitions;
  ASSERT_TRUE(run.SetSequences(input.Rows));
  ASSERT_EQ(run.PairwiseAlign(), 1);
  std::ifstream scores(dir / "peer" / (std::string(c.Set) + ".p" + std::to_string(c.Pass) + ".scores"));
  int32_t i, j, printed, pairs = 0;
  while (scores >> i >> j >> printed) {
    ++pairs;
    // The score file numbers sequences from 1. D holds distances, so a distance of 0.25 is an
    // identity of 75 percent.
    const double P = 100.0 * (1.0 - run.D[i - 1][j - 1]);
    // The small addition keeps a whole percentage that floating point holds slightly too low from
    // being cut to the next lower number, such as 29 held as 28.99999999999999.
    EXPECT_EQ(static_cast<int32_t>(P + 1e-9), printed) << c.Set << " pair " << i << ":" << j << " ours " << P;
  }
  // Each pair must have been read; otherwise an absent or short score file would pass with few or
  // no comparisons.
  EXPECT_EQ(pairs, run.Count() * (run.Count() - 1) / 2);
}

// The identities of four sets as the pairwise stage gave them before it ran pairs in lanes
// (pairwise/make_identities.sh).
TEST(ClustalPairwiseStored, IdentitiesEqualTheStoredOnes) {
  const std::filesystem::path dir = DataPath("clustalw");
  std::ifstream in(dir / "pairwise" / "identities.tsv");
  ASSERT_TRUE(in);
  std::map<std::pair<std::string, int32_t>, std::vector<std::tuple<int32_t, int32_t, double>>> stored;
  std::string set;
  int32_t pass, i, j;
  double identity;
  while (in >> set >> pass >> i >> j >> identity) stored[{set, pass}].emplace_back(i, j, identity);
  // Four sets in two passes each. The count guards against a file that was only partly read.
  ASSERT_EQ(stored.size(), 8u);
  for (const auto& [key, pairs] : stored)
    for (const int32_t workers : {1, 3}) {
      // Each stored set runs with one worker and with three, so the stored values hold for both
      // ways of sharing out the pairs.
      TClustalRun run(SettingsFor(key.first[0] == 'd', key.second));
      ASSERT_TRUE(run.SetSequences(ReadFasta(dir / "sets" / (key.first + ".fa")).Rows));
      run.PairwiseWorkers = workers;
      ASSERT_EQ(run.PairwiseAlign(), 1);
      ASSERT_EQ(pairs.size(), static_cast<size_t>(run.Count() * (run.Count() - 1) / 2));
      // Stored identities are percentages with rows numbered from 1; the tolerance leaves room for
      // the digits lost in writing them as text.
      for (const auto& [a, b, p] : pairs)
        EXPECT_NEAR(100 * (1 - run.D[a - 1][b - 1]), p, 5e-7)
            << key.first << " pass " << key.second << " pair " << a << ":" << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, ClustalPeerPairwise,
                         ::testing::Values(TPairwiseCase{"dna02", 1, false}, TPairwiseCase{"dna02", 2, false},
                                           TPairwiseCase{"dna03", 1, false}, TPairwiseCase{"prot01", 1, true},
                                           TPairwiseCase{"prot02", 1, true}, TPairwiseCase{"prot03", 1, true},
                                           TPairwiseCase{"prot10", 1, true}, TPairwiseCase{"prot10", 2, true},
                                           TPairwiseCase{"prot14", 2, true},
                                           TPairwiseCase{"prot26", 2, true}));

}  // namespace
}  // namespace kest::test
