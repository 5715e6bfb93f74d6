/*
 * Checks the stages of the aligner one at a time: expanded score matrices, pairwise distances,
 * progress ticks, profiles, guide tree and progressive alignment. A TClustalRun carries the state
 * between stages, so tests set the sequences first, then run the pairwise stage or hand in a tree,
 * and only then ask for nodes, weights, similarities or groups. Expected values are worked by hand
 * where that is possible. Otherwise a second, simpler calculation stands beside the aligner: a
 * counting model for the ticks and full dynamic programming for the profile alignment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "alignment/ClustalTestRows.h"
#include "alignment/clustalw/ClustalMatrices.h"
#include "alignment/clustalw/ClustalRun.h"
#include "tree/TreeData.h"

namespace kest {
namespace {
using test::Caterpillar;
using test::RandomRows;

// Picks the DNA or protein residue table by the matrix's own flag, so a caller cannot mix the two.
// A result of 0 from ScoreMatrix counts as a failure, and average is filled in by the call.
TScoreMatrix Expand(TStoredMatrixId id, int32_t scale, bool keepNegative, int32_t& average) {
  const TResidueTables x = ResidueTables();
  const TStoredMatrix m = StoredMatrix(id);
  TScoreMatrix S;
  EXPECT_GT(ScoreMatrix(m, m.DNA ? x.DNA : x.Protein, scale, keepNegative, S, average), 0);
  return S;
}

int32_t Code(char c) {
  return ResidueCode(c);
}

TEST(ClustalMatrices, ExpandedMatricesKeepTheirPublishedFacts) {
  struct Case {
    TStoredMatrixId Id;
    int32_t Scale;
    int32_t Average;
  };
  const Case cases[] = {{smBlosum30, 100, 113}, {smPam350, 100, 142}, {smGonnet250, 10, 82},
                        {smIdentity, 100, 0},   {smIUB, 100, -626},   {smBlosum62, 100, 0},
                        {smClustalDNA, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    int32_t average = 0;
    const TScoreMatrix S = Expand(c.Id, c.Scale, true, average);
    // The averages of these two matrices are not checked; the 0 in their table rows is only a
    // filler.
    if (c.Id != smBlosum62 && c.Id != smClustalDNA) EXPECT_EQ(average, c.Average);
    // A residue against either kind of gap scores 0, while gap against gap, below, scores 1.
    for (int32_t r = 0; r < 30; ++r) {
      EXPECT_EQ(S[r][kAlignerGap], 0);
      EXPECT_EQ(S[kInputGap][r], 0);
    }
    EXPECT_EQ(S[kAlignerGap][kAlignerGap], 1);
    EXPECT_EQ(S[kAlignerGap][kInputGap], 1);
    EXPECT_EQ(S[kInputGap][kInputGap], 1);
    // Codes 24 to 29 belong to no residue and must stay 0 across the full width. ColumnScore
    // further down leaves them out for that reason.
    for (int32_t r = 24; r < 30; ++r)
      for (int32_t c2 = 0; c2 < 32; ++c2) EXPECT_EQ(S[r][c2], 0);
  }
  int32_t average;
  EXPECT_EQ(Expand(smBlosum62, 100, true, average)[Code('A')][Code('A')], 800);
  const TScoreMatrix gonnet = Expand(smGonnet250, 10, true, average);
  // The ambiguity letters B, Z and X score 0 against each letter in this matrix.
  for (char c : std::string("ABCDEFGHIKLMNPQRSTVWXYZ")) {
    EXPECT_EQ(gonnet[Code('B')][Code(c)], 0);
    EXPECT_EQ(gonnet[Code('Z')][Code(c)], 0);
    EXPECT_EQ(gonnet[Code('X')][Code(c)], 0);
  }
  EXPECT_EQ(gonnet[Code('W')][Code('W')], 1420);  // 14.2 x 10 at scale 10
  // IUB: letters sharing a base score 10, others -9.
  const TScoreMatrix iub = Expand(smIUB, 100, true, average);
  EXPECT_EQ(iub[Code('A')][Code('R')], 1000);
  EXPECT_EQ(iub[Code('A')][Code('Y')], -900);
  EXPECT_EQ(iub[Code('U')][Code('T')], 1000);
  EXPECT_EQ(iub[Code('N')][Code('C')], 1000);
}

// Without negatives, the whole matrix is raised by its lowest score: here that is -700, so +700
// brings the least to exactly 0. The average is the same either way.
TEST(ClustalMatrices, RemovedNegativesRaiseEveryScoreAndTransitionsAreWeighted) {
  int32_t kept, shifted;
  const TScoreMatrix raw = Expand(smBlosum30, 100, true, kept);
  const TScoreMatrix S = Expand(smBlosum30, 100, false, shifted);
  EXPECT_EQ(kept, shifted);
  const std::string order(kProteinMatrixOrder);
  int32_t least = 0;
  for (char a : order)
    for (char b : order) {
      EXPECT_EQ(S[Code(a)][Code(b)], raw[Code(a)][Code(b)] + 700) << a << b;
      least = std::min(least, S[Code(a)][Code(b)]);
    }
  EXPECT_EQ(least, 0);
  TScoreMatrix iub = Expand(smIUB, 100, true, kept);
  // Transitions get the weight times the full match score: A against G falls from 1000 to 500. A
  // against T is a transversion and keeps its -900.
  WeightTransitions(iub, 0.5);
  // Both directions are listed, since the matrix has to stay symmetric, and U must be treated as T
  // is.
  for (auto [a, b] : {std::pair{'A', 'G'}, {'G', 'A'}, {'C', 'T'}, {'T', 'C'}, {'C', 'U'}, {'U', 'C'}})
    EXPECT_EQ(iub[Code(a)][Code(b)], 500);
  EXPECT_EQ(iub[Code('A')][Code('T')], -900);
}

// Relies on the default settings being those for nucleotides; Protein() changes that one flag and
// nothing else.
TClustalWSettings Dna() {
  return {};
}

TClustalWSettings Protein() {
  TClustalWSettings s;
  s.IsNucleotide = false;
  return s;
}

TEST(ClustalPairwise, GapCostsFollowTheMatrix) {
  TClustalWSettings s = Dna();
  s.DNAMatrix = "clustalw";
  TClustalRun dna(s);
  ASSERT_TRUE(dna.SetSequences({"ACGT", "ACGT"}));
  // The costs below depend on the matrix and its average, which PreparePairwise sets up, so it has
  // to come before them.
  ASSERT_TRUE(dna.PreparePairwise());
  EXPECT_EQ(dna.PairwiseOpen(4), 2000);
  EXPECT_EQ(dna.PairwiseExtend(), 500);
  TClustalRun prot(Protein());
  ASSERT_TRUE(prot.SetSequences({"MKWV", "MKWV"}));
  ASSERT_TRUE(prot.PreparePairwise());
  EXPECT_EQ(prot.PairwiseExtend(), 1);
  // The same 82 that the matrix test expects for Gonnet 250 at scale 10. With ln 100 = 4.605 the
  // opening cost below is 14.605 x 164 = 2395.2, cut to 2395.
  EXPECT_EQ(prot.PairwiseAverage(), 82);
  // trunc((ln 100 + 10) x 2 x 82)
  EXPECT_EQ(prot.PairwiseOpen(100), 2395);
}

TEST(ClustalPairwise, DistancesOfTheEdgeCases) {
  struct Case {
    const char* A;
    const char* B;
    double Distance;
  };
  const Case cases[] = {
      {"ACGTTGCAACGT", "ACGTTGCAACGT", 0.0},      // identical
      {"AAAAAAAA", "CCCCCCCC", 1.0},              // nothing in common
      {"", "ACGT", 1.0},                          // empty row
      {"GATTACA", "CCCCCCGATTACACCCCCCCC", 0.0},  // contained in the longer
      {"ACGTACGTAC", "ACGTACGTAG", 0.1},          // 9 identities in the best region, divided by the full 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + "/" + c.B);
    TClustalRun run(Dna());
    // The pair under test is rows 0 and 1; the distances of the third row are not looked at.
    ASSERT_TRUE(run.SetSequences({c.A, c.B, "ACGT"}));
    ASSERT_EQ(run.PairwiseAlign(), 1);
    // Compared in both directions, as the stage has to fill both halves of D.
    EXPECT_DOUBLE_EQ(run.D[0][1], c.Distance);
    EXPECT_DOUBLE_EQ(run.D[1][0], c.Distance);
  }
}

TEST(ClustalPairwise, PairsRunInLanesGiveTheOnePairDistances) {
  // Rows of uneven lengths (one empty, some with gaps), more than two blocks of lanes and a part block.
  for (const bool dna : {true, false}) {
    // 21 rows make 210 pairs.
    auto rows = RandomRows(21, 150, dna ? "ACGT" : "ACDEFGHIKLMNPQRSTVWY", dna ? 3 : 4);
    // Every fourth row is cut to (k + 1) / 23 of its length: row 4 keeps 5/23 and row 20 keeps
    // 21/23. Pairs of unequal size then share a block, so lanes finish at different times.
    for (size_t k = 0; k < rows.size(); k += 4) rows[k].resize(rows[k].size() * (k + 1) / 23);
    // Needs at least 20 letters in row 6, which the loop above has not shortened because 6 is not
    // a multiple of 4.
    rows[6].insert(20, "---");
    rows[13].clear();
    TClustalRun run(dna ? Dna() : Protein());
    ASSERT_TRUE(run.SetSequences(rows));
    ASSERT_EQ(run.PairwiseAlign(), 1);
    // The same pair is worked out again on its own, and the results must be equal to the last bit,
    // not just near.
    for (int32_t i = 0; i < run.Count(); ++i)
      for (int32_t j = i + 1; j < run.Count(); ++j)
        EXPECT_EQ(run.D[i][j], run.PairDistance(run.Rows[i], run.Lengths[i], run.Rows[j], run.Lengths[j], {}))
            << dna << " pair " << i << ":" << j;
  }
}

TEST(ClustalPairwise, SeveralWorkersGiveTheSerialDistancesAndTicks) {
  const auto rows = RandomRows(9, 120, "ACDEFGHIKLMNPQRSTVWY", 7);
  std::vector<std::vector<double>> D[2];
  int32_t ticks[2];
  for (int32_t w : {1, 4}) {
    TClustalRun run(Protein());
    ASSERT_TRUE(run.SetSequences(rows));
    // Atomic, because with several workers the tick may be called from more than one thread at
    // once.
    std::atomic<int32_t> count{0};
    run.PairwiseTick = [&] { ++count; };
    run.Steps = 2;
    run.TickDepth = 1;
    run.PairwiseWorkers = w;
    ASSERT_EQ(run.PairwiseAlign(), 1);
    // Index 0 takes the serial run and index 1 the run with four workers.
    D[w > 1] = run.D;
    ticks[w > 1] = count;
  }
  EXPECT_EQ(D[0], D[1]);
  EXPECT_EQ(ticks[0], ticks[1]);
  // 9 rows make 36 pairs, and two passes of 2 ticks give 4 for each pair.
  EXPECT_GT(ticks[0], 36 * 4);  // both passes tick Steps times per pair, plus the recursion
}

// Tick counts as the progress rules state them, for n equal rows of length L (every split halves both
// sides; no gaps arise).
struct TTickModel {
  // Ticks come at each full stride of rows / steps: 1680 rows in 80 steps tick at every 21st row,
  // 80 times. With a stride of 1 there can be more ticks than steps, so 101 rows give 101; fewer
  // rows than steps still give the full number of steps.
  static int32_t PairPass(int32_t rows, int32_t steps) {
    return rows < steps ? steps : rows / std::max(1, rows / steps);
  }
  // Counts the recursive calls that reach depth at. The depth is tested before the size, so a call
  // with nothing left to split still counts if it is at that depth. A length of 8 gives 4 calls at
  // depth 2.
  static int32_t Calls(int32_t M, int32_t depth, int32_t at) {
    if (depth == at) return 1;
    if (M < 2) return 0;
    return Calls(M / 2, depth + 1, at) + Calls(M - M / 2, depth + 1, at);
  }
  // For n = 2 and L = 1680 there is 1 pair, with 80 steps and depth 6: 2 x 80 + 64 = 224, the
  // maximum listed in the progress test. From 10 rows on there is one step for each pass and one
  // tick for the top call.
  static int32_t Pairwise(int32_t n, int32_t L) {
    const int32_t pairs = n * (n - 1) / 2;
    const int32_t steps = n < 10 ? std::max(1, 80 / pairs) : 1;
    const int32_t depth = n < 10 ? FloorLog2(steps) : 0;
    return pairs * (2 * PairPass(L, steps) + Calls(L, 0, depth));
  }
  // Row ticks occur only at the two upper depths, four times as dense at the top. With 15 steps,
  // 840 rows at depth 0 tick every 14 rows, so 60 times, and 420 rows at depth 1 tick every 28, so
  // 15 times.
  static int32_t Rows(int32_t half, int32_t depth, int32_t steps) {
    if (depth > 1) return 0;
    return half / std::max(1, depth == 0 ? half / (4 * steps) : half / steps);
  }
  // One tick for the call if its depth is listed, then the row ticks of both halves, then both
  // smaller problems. A length below 2 ends the recursion after the tick for the call itself.
  static int32_t Profile(int32_t M, int32_t depth, int32_t steps, const std::vector<int32_t>& depths) {
    int32_t t = std::count(depths.begin(), depths.end(), depth) > 0;
    if (M < 2) return t;
    return t + Rows(M / 2, depth, steps) + Rows(M - M / 2, depth, steps) +
           Profile(M / 2, depth + 1, steps, depths) + Profile(M - M / 2, depth + 1, steps, depths);
  }
  // For n = 2 and L = 1680 the one merge has 15 steps. Depth 0 gives 2 x 60 row ticks and depth 1
  // gives 4 x 15, together 180; the calls at depths 2 to 5 add 4 + 8 + 16 + 32 = 60. That makes
  // 240. More rows mean more merges, so fewer steps and depths are used for each.
  static int32_t Multiple(int32_t n, int32_t L) {
    const int32_t steps = n - 1 > 15 ? 1 : 15 / (n - 1);
    std::vector<int32_t> depths{2};
    if (n == 2) depths = {2, 3, 4, 5};
    if (n == 3) depths = {2, 3, 4};
    if (n == 4) depths = {2, 4};
    if (n == 5 || n == 6) depths = {2, 3};
    if (n == 7 || n == 8) depths = {3};
    return (n - 1) * Profile(L, 0, steps, depths);
  }
};

TEST(ClustalProgress, BothStagesTickAsTheRulesCountAndFillTheBarsExactlyOnEvenLengths) {
  struct Case {
    int32_t N, L;
    int32_t PairwiseMax, MultipleMax;  // -1: the length does not divide evenly, the count may differ
  };
  const Case cases[] = {
      {2, 1680, 224, 240}, {5, 120, 240, 192}, {12, 60, 198, 176}, {3, 840, 204, 224},
      {2, 101, -1, -1},    {3, 50, -1, -1},    {4, 77, -1, -1},    {7, 90, -1, -1},
      {9, 45, -1, -1},     {12, 33, -1, -1},   {18, 40, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << c.N << " L " << c.L);
    std::string row;
    // Any mixed sequence will do, but all rows must be this same one: the model assumes that no
    // gaps come up.
    for (int32_t i = 0; i < c.L; ++i) row += "ACGT"[(i * 7 + i / 3) % 4];
    TClustalRun run(Dna());
    ASSERT_TRUE(run.SetSequences(std::vector<std::string>(c.N, row)));
    int32_t pairwiseMax = 0, multipleMax = 0;
    // Sets the steps and depths that the stages below tick by, so it has to run before them.
    run.PlanProgress(pairwiseMax, multipleMax);
    int32_t pairwise = 0, multiple = 0;
    run.PairwiseTick = [&] { ++pairwise; };
    run.MultipleTick = [&] { ++multiple; };
    ASSERT_EQ(run.PairwiseAlign(), 1);
    run.BuildGuideTree();
    ASSERT_EQ(run.ProgressiveAlign(), c.N);
    EXPECT_EQ(pairwise, TTickModel::Pairwise(c.N, c.L));
    EXPECT_EQ(multiple, TTickModel::Multiple(c.N, c.L));
    // Uneven lengths have been compared with the model by now; only even ones must also fill the
    // bars exactly.
    if (c.PairwiseMax < 0) continue;
    EXPECT_EQ(pairwiseMax, c.PairwiseMax);
    EXPECT_EQ(multipleMax, c.MultipleMax);
    EXPECT_EQ(pairwise, pairwiseMax);
    EXPECT_EQ(multiple, multipleMax);
  }
}

// Run with KEST_CHECKED_INDEXING (or without NDEBUG) the whole aligner suite indexes through the check.
TEST(ClustalRows, PositionsOutsideARowOrProfileStopTheCheckedBuild) {
  if (!kCheckedIndexing) GTEST_SKIP() << "positions are checked only in the checked build";
  TCodeRow row{0, 4, 7, kRowEnd};
  EXPECT_EQ(row[3], kRowEnd);
  EXPECT_THROW(static_cast<void>(row[4]), std::out_of_range);
  // -1 turns into the largest size_t, so a position before the row is caught by the same upper
  // bound.
  EXPECT_THROW(static_cast<void>(row[static_cast<size_t>(-1)]), std::out_of_range);
  // Three rows allow the indices 0 to 2.
  TProfile profile(3);
  EXPECT_NO_THROW(profile[2][kOpenEntry] = 1);
  EXPECT_THROW(static_cast<void>(profile[3]), std::out_of_range);
}

// A profile set of the rows (letters and "-"), each weighted 1.
TProfileSet Set(const std::vector<std::string>& rows) {
  TProfileSet s;
  for (const std::string& r : rows) {
    // Position 0 is a filler, so that columns count from 1 as in the profiles, and an end mark
    // follows the last one.
    TCodeRow c{0};
    for (char ch : r) c.push_back(static_cast<uint8_t>(ch == '-' ? kAlignerGap : ResidueCode(ch)));
    c.push_back(kProfileRowEnd);
    s.Rows.push_back(c);
    s.Weights.push_back(1);
    // Taken from the last row, so the rows must have equal lengths.
    s.Length = static_cast<int32_t>(r.size());
  }
  return s;
}

// Gives the opening costs of the real columns only: entry 0 and the last entry of the profile are
// boundaries and are left out. Three columns thus come from a profile of five entries.
std::vector<int32_t> Openings(const std::vector<std::string>& rows, const TClustalWSettings& settings,
                              int32_t G = 1000, int32_t X = 20) {
  TProfile p;
  ProfileGapPenalties(Set(rows), G, X, settings, p);
  std::vector<int32_t> open;
  for (size_t c = 1; c + 1 < p.size(); ++c) open.push_back(p[c][kOpenEntry]);
  return open;
}

// Each setting is switched on by itself over a plain base. In a gap column the cost falls with the
// share of rows without a gap: one of two rows leaves 500 of 1000. The last column costs 0 in each
// case, because a gap behind it is an end gap.
TEST(ClustalProfiles, PositionSpecificGapOpenings) {
  TClustalWSettings plain = Protein();
  plain.ResidueSpecificPenalty = false;
  plain.HydrophilicPenalty = false;
  // A gap block at columns 5 and 6: the three columns on each side are raised, the fourth is not.
  EXPECT_EQ(
      Openings({"AAAAAAAAAAAAAA", "AAAAA--AAAAAAA"}, plain),
      (std::vector<int32_t>{1000, 1000, 2500, 3000, 3500, 500, 500, 3500, 3000, 2500, 1000, 1000, 1000, 0}));
  TClustalWSettings hydro = plain;
  hydro.HydrophilicPenalty = true;
  // Four hydrophilic residues in a row, N D Q E, halve the cost in their columns. The next case
  // has only three, N D Q, and stays at 1000.
  EXPECT_EQ(Openings({"AANDQEAAAA", "AAAAAAAAAA"}, hydro),
            (std::vector<int32_t>{1000, 1000, 500, 500, 500, 500, 1000, 1000, 1000, 0}));
  EXPECT_EQ(Openings({"AANDQAAAAA", "AAAAAAAAAA"}, hydro),
            (std::vector<int32_t>{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 0}));
  TClustalWSettings residue = plain;
  residue.ResidueSpecificPenalty = true;
  // The cost follows the residue in the column: 0.93 of 1000 for A, 0.41 for G and 1.12 for I.
  EXPECT_EQ(Openings({"AGIAA", "AGIAA"}, residue), (std::vector<int32_t>{930, 410, 1120, 930, 0}));
  // Every row has a gap in column 2: opening trunc(G x 0) raised to 1, half the extension.
  TProfile p;
  const std::vector<int32_t> gaps = ProfileGapPenalties(Set({"AA-AA", "AA-AA"}), 1000, 20, plain, p);
  // The returned counts start at 0 while the profile starts at 1, so gaps[2] belongs to p[3].
  EXPECT_EQ(gaps, (std::vector<int32_t>{0, 0, 2, 0, 0}));
  EXPECT_EQ(p[3][kOpenEntry], 1);
  EXPECT_EQ(p[3][kExtEntry], 10);
  EXPECT_EQ(p[0][kOpenEntry], 0);
  EXPECT_EQ(p[5][kExtEntry], 0);
}

TEST(ClustalProfiles, DnaColumnsTakeTheCoefficientsOrTheirGapReduction) {
  TProfile p;
  const std::vector<int32_t> gaps =
      ProfileGapPenalties(Set({"ACGTACGT", "AC-TACGT", "AC--ACGT"}), 1500, 666, Dna(), p);
  EXPECT_EQ(gaps, (std::vector<int32_t>{0, 0, 2, 1, 0, 0, 0, 0}));
  // 1500 times the share of rows without a gap: two gaps in three rows leave 500, one gap leaves
  // 1000. A column with any gap also has its extension halved, 666 to 333.
  const int32_t open[] = {1500, 1500, 500, 1000, 1500, 1500, 1500};
  // Stops before the eighth column, whose costs are those of the boundary.
  for (int32_t c = 0; c < 7; ++c) {
    EXPECT_EQ(p[c + 1][kOpenEntry], open[c]) << c;
    EXPECT_EQ(p[c + 1][kExtEntry], gaps[c] > 0 ? 333 : 666) << c;
  }
  // End gaps are not counted unless they are separated.
  TClustalWSettings separate = Dna();
  EXPECT_EQ(ProfileGapPenalties(Set({"--GTAC", "ACGTAC"}), 1500, 666, separate, p),
            (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
  separate.EndGapSeparation = true;
  EXPECT_EQ(ProfileGapPenalties(Set({"--GTAC", "ACGTAC"}), 1500, 666, separate, p),
            (std::vector<int32_t>{1, 1, 0, 0, 0, 0}));
}

// The gap penalties are worked out first, as their counts go into the scores. CountProfile then
// refills the residue entries of the same profile, so the score checks must stand before it.
TEST(ClustalProfiles, ScoreAndFrequencyProfilesWeighTheRows) {
  int32_t average;
  const TScoreMatrix S = Expand(smIdentity, 100, true, average);
  TProfileSet set = Set({"ACA", "AGA", "A-A"});
  set.Weights = {2, 1, 1};
  TProfile p;
  const std::vector<int32_t> gaps = ProfileGapPenalties(set, 100, 10, Protein(), p);
  ScoreProfile(p, set, gaps, S);
  EXPECT_EQ(p[1][Code('A')], 1000);
  // Column 2: C weighs 2 of 4, one row of three has a gap: trunc(2 x 1000 / 4 x 2/3).
  EXPECT_EQ(p[2][Code('C')], 333);
  // G weighs 1 of 4: 1000 / 4 x 2/3 = 166.7, cut to 166.
  EXPECT_EQ(p[2][Code('G')], 166);
  EXPECT_EQ(p[2][Code('W')], 0);
  CountProfile(p, set);
  // Frequencies are in tenths: C has 2 of 4 in weight, which gives 5, and the gap has 1 of 4,
  // which gives 2.5 and is cut to 2.
  EXPECT_EQ(p[2][Code('C')], 5);
  EXPECT_EQ(p[2][kAlignerGap], 2);
}

TEST(ClustalGuideTree, UserTreeWithoutLengthsGivesEvenWeightsAndSimilarities99) {
  TClustalRun run(Dna());
  ASSERT_TRUE(run.SetSequences({"ACGT", "ACGA", "ACTT", "AGGT", "CCGT", "ACGG", "TCGT"}));
  ASSERT_TRUE(run.SetGuideTree(*Caterpillar(7, 0)));
  run.GuideTreeNodes();
  run.SequenceWeights();
  // 100 shared among seven rows is 14.3 each, kept as 14.
  EXPECT_EQ(run.Weights, std::vector<int32_t>(7, 14));
  ASSERT_TRUE(run.TreeSimilarities());
  for (int32_t i = 0; i < 7; ++i)
    for (int32_t j = 0; j < 7; ++j) EXPECT_DOUBLE_EQ(run.D[i][j], i == j ? 0.0 : 99.0);
  run.TreeGroups();
  // One group for each merge, so one fewer than the rows.
  EXPECT_EQ(run.Groups.size(), 6u);
  // A tree whose leaf count differs from the number of rows is refused.
  EXPECT_FALSE(run.SetGuideTree(*Caterpillar(6, 0.1)));
}

TEST(ClustalGuideTree, LongPathsAreClippedAndOnlyVeryLongOnesAsk) {
  // Both lengths end in similarity 0, but only the longer path brings up the question.
  for (auto [branch, asks] : {std::pair{0.75, true}, {0.525, false}}) {
    for (bool answer : {false, true}) {
      TClustalRun run(Dna());
      ASSERT_TRUE(run.SetSequences({"ACGT", "ACGA"}));
      ASSERT_TRUE(run.SetGuideTree(*Caterpillar(2, branch)));
      int32_t asked = 0;
      run.AskDivergent = [&] {
        ++asked;
        return answer;
      };
      run.GuideTreeNodes();
      // The result is false only if the question was asked and answered with no. D is filled in
      // even then, as the last check shows.
      EXPECT_EQ(run.TreeSimilarities(), answer || !asks);
      EXPECT_EQ(asked, asks ? 1 : 0);
      EXPECT_DOUBLE_EQ(run.D[0][1], 0.0);  // 100 - 100 x 1.0
    }
  }
}

TEST(ClustalGuideTree, TwoSequencesMakeOneNodeWithEqualBranchesAndOneGroup) {
  TClustalRun run(Dna());
  ASSERT_TRUE(run.SetSequences({"ACGTACGTAA", "ACGTTCGTAA"}));
  ASSERT_EQ(run.PairwiseAlign(), 1);
  run.BuildGuideTree();
  const TTreeData& t = *run.GuideTree();
  // Children 0 and 1 are the sequences themselves; with a single pair, each branch gets half of
  // the distance.
  EXPECT_EQ(t.GetNode(0).des1, 0);
  EXPECT_EQ(t.GetNode(0).des2, 1);
  EXPECT_DOUBLE_EQ(t.GetBLen(0), run.D[0][1] / 2);
  EXPECT_DOUBLE_EQ(t.GetBLen(1), run.D[0][1] / 2);
  run.GuideTreeNodes();
  run.TreeGroups();
  ASSERT_EQ(run.Groups.size(), 1u);
  EXPECT_EQ(run.Groups[0], (std::vector<int32_t>{0, 1, 2}));
}

TEST(ClustalGuideTree, RootingBalancesTheLeafDepthsAndWeightsFavourLoners) {
  // ((0:0.1,1:0.1):0.05,(2:0.1,3:0.5):0.05): the midpoint lies on the branch of taxon 3.
  TTreeData t(4, true, false, false);
  // Ids 0 to 3 are the taxa and inner node k has the id 4 + k, so the last call joins the two
  // pairs. The branch lengths below follow the same ids.
  t.SetNode(0, 0, 1);
  t.SetNode(1, 2, 3);
  t.SetNode(2, 4, 5);
  const double len[] = {0.1, 0.1, 0.1, 0.5, 0.05, 0.05};
  for (int32_t b = 0; b < 6; ++b) t.SetBLen(b, len[b]);
  TClustalRun run(Dna());
  ASSERT_TRUE(run.SetSequences({"ACGT", "ACGA", "ACTT", "AGGT"}));
  ASSERT_TRUE(run.SetGuideTree(t));
  run.GuideTreeNodes();
  const TGuideNode& root = run.Nodes[run.Root];
  // The root may have taxon 3 on either side; which one does not matter.
  EXPECT_TRUE(root.Left == 3 || root.Right == 3);
  EXPECT_EQ(root.LeafCount, 4);
  // The mean leaf depths balance: taxon 3 sits 1/3 below the root, the others 1/3 on average.
  EXPECT_NEAR(run.Nodes[3].BranchLength, 1.0 / 3, 1e-12);
  run.SequenceWeights();
  // Taxon 3 shares no branch below the root with the others and so counts for more; 0 and 1 sit
  // alike in the tree and must weigh the same.
  EXPECT_GT(run.Weights[3], run.Weights[0]);
  EXPECT_EQ(run.Weights[0], run.Weights[1]);
  int32_t sum = 0;
  for (int32_t w : run.Weights) sum += w;
  // The weights are whole numbers. Cutting four of them loses less than 4 from 100 in total.
  EXPECT_LE(sum, 100);
  EXPECT_GE(sum, 96);
}

TEST(ClustalGuideTree, RootingWalksPastANegativeBranch) {
  // ((0:0.1,1:0.1):-0.05,(2:0.1,3:0.5):0.05), as neighbour joining can give: the mean distance of 0, 1 and 2
  // to taxon 3 is 0.6, so the root sits 0.3 above it.
  TTreeData t(4, true, false, false);
  t.SetNode(0, 0, 1);
  t.SetNode(1, 2, 3);
  t.SetNode(2, 4, 5);
  const double len[] = {0.1, 0.1, 0.1, 0.5, -0.05, 0.05};
  for (int32_t b = 0; b < 6; ++b) t.SetBLen(b, len[b]);
  TClustalRun run(Dna());
  ASSERT_TRUE(run.SetSequences({"ACGT", "ACGA", "ACTT", "AGGT"}));
  ASSERT_TRUE(run.SetGuideTree(t));
  run.GuideTreeNodes();
  // With the negative branch, taxa 0 and 1 are 0.1 - 0.05 + 0.05 + 0.5 = 0.6 from taxon 3, and
  // taxon 2 is 0.1 + 0.5 = 0.6. The root still has to land on taxon 3's branch.
  const TGuideNode& root = run.Nodes[run.Root];
  EXPECT_TRUE(root.Left == 3 || root.Right == 3);
  EXPECT_EQ(root.LeafCount, 4);
  EXPECT_NEAR(run.Nodes[3].BranchLength, 0.3, 1e-12);
}

TEST(ClustalProgressive, AlignsAlongTheTreeOrDivergentSequencesLast) {
  const auto rows = RandomRows(6, 60, "ACGT", 3);
  std::vector<std::string> results[3];
  int32_t k = 0;
  // The order matters for the final check, which compares the first cutoff with the third. The run
  // at 100 is checked only for its residues and lengths.
  for (int32_t cutoff : {30, 100, 0}) {
    TClustalWSettings s = Dna();
    s.DivergentCutoff = cutoff;
    TClustalRun run(s);
    ASSERT_TRUE(run.SetSequences(rows));
    ASSERT_EQ(run.PairwiseAlign(), 1);
    run.BuildGuideTree();
    ASSERT_EQ(run.ProgressiveAlign(), 6);
    results[k] = run.ResultRows();
    for (int32_t i = 0; i < 6; ++i) {
      // Taking the gaps out must give back the input row, so that no residue is lost, changed or
      // moved to another row. All rows of a result must also have one length.
      std::string residues;
      for (char c : results[k][i])
        if (c != '-') residues += c;
      EXPECT_EQ(residues, rows[i]);
      EXPECT_EQ(results[k][i].size(), results[k][0].size());
    }
    ++k;
  }
  EXPECT_EQ(results[0], results[2]);  // similar rows: the cutoff holds nothing back
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// Column i of profile 1 against column j of profile 2.
int64_t ColumnScore(const TProfile& P1, const TProfile& P2, int32_t i, int32_t j) {
  // Codes 24 to 29 are left out because they hold no residue. Products are summed in 64 bits, and
  // the division by 10 undoes the tenths in which CountProfile keeps its frequencies: a score of
  // 1000 with a frequency of 10 gives 1000.
  int64_t s = 0;
  for (int32_t c :
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 30, 31})
    s += static_cast<int64_t>(P1[i][c]) * P2[j][c];
  return s / 10;
}

// Score of an edit path under the profile costs: runs open at their first column with the sum of both
// profiles' openings and extend by the moving profile's extension; runs at a profile's end are free.
int64_t PathScore(const TProfile& P1, const TProfile& P2, int32_t L1, int32_t L2,
                  const std::vector<TEdit>& edits) {
  int64_t total = 0;
  // The number of columns used up so far in each profile. Columns start at 1, so a match moves
  // both on before it scores, and the first one scores (1, 1).
  int32_t i = 0, j = 0;
  const auto score = [&](int32_t a, int32_t b) { return ColumnScore(P1, P2, a, b); };
  for (const TEdit& e : edits) {
    if (e.Kind == TEdit::Match) {
      for (int32_t k = 0; k < e.Count; ++k) ++i, ++j, total += score(i, j);
    } else if (e.Kind == TEdit::Del) {
      // Columns of profile 1 against a gap. The run is free when it lies before the first or after
      // the last column of profile 2. Otherwise it pays one opening and an extension for each
      // column, the first included.
      if (j != 0 && j != L2) {
        total -= P1[i + 1][kOpenEntry] + P2[j][kOpenEntry];
        for (int32_t k = 1; k <= e.Count; ++k) total -= P1[i + k][kExtEntry];
      }
      i += e.Count;
    } else {
      // The mirror case, columns of profile 2 against a gap: its own extensions count, and the
      // opening is read at the first column moved.
      if (i != 0 && i != L1) {
        total -= P1[i][kOpenEntry] + P2[j + 1][kOpenEntry];
        for (int32_t k = 1; k <= e.Count; ++k) total -= P2[j + k][kExtEntry];
      }
      j += e.Count;
    }
  }
  // A path that stops short in either profile is no full alignment, whatever its score.
  EXPECT_EQ(i, L1);
  EXPECT_EQ(j, L2);
  return total;
}

// The best score under the same costs by full dynamic programming (cell-dependent affine gaps).
int64_t BestScore(const TProfile& P1, const TProfile& P2, int32_t L1, int32_t L2) {
  // Marks cells that no path reaches. A quarter of the lowest value leaves room for taking costs
  // off without an overflow.
  const int64_t none = INT64_MIN / 4;
  // H is the best score of a cell, V the best that ends with a column of profile 1 against a gap,
  // and W the same for profile 2.
  std::vector<std::vector<int64_t>> H(L1 + 1, std::vector<int64_t>(L2 + 1, none)), V = H, W = H;
  const auto openV = [&](int32_t a, int32_t b) {
    return b == 0 || b == L2 ? 0 : P1[a][kOpenEntry] + P2[b][kOpenEntry];
  };
  const auto extV = [&](int32_t a, int32_t b) { return b == 0 || b == L2 ? 0 : P1[a][kExtEntry]; };
  const auto openH = [&](int32_t a, int32_t b) {
    return a == 0 || a == L1 ? 0 : P1[a][kOpenEntry] + P2[b][kOpenEntry];
  };
  const auto extH = [&](int32_t a, int32_t b) { return a == 0 || a == L1 ? 0 : P2[b][kExtEntry]; };
  const auto score = [&](int32_t a, int32_t b) { return ColumnScore(P1, P2, a, b); };
  H[0][0] = 0;
  for (int32_t a = 0; a <= L1; ++a)
    for (int32_t b = 0; b <= L2; ++b) {
      // Opening is charged when coming from H, extension on each step, so a run of one column pays
      // both, as it does in PathScore. The two functions must keep the same rules, or the
      // comparison below means nothing.
      if (a > 0) V[a][b] = std::max(V[a - 1][b], H[a - 1][b] - openV(a, b)) - extV(a, b);
      if (b > 0) W[a][b] = std::max(W[a][b - 1], H[a][b - 1] - openH(a, b)) - extH(a, b);
      if (a > 0 && b > 0) H[a][b] = std::max(H[a][b], H[a - 1][b - 1] + score(a, b));
      // Has to come last in the cell, because it takes in V and W; the cells to the right and
      // below then build on the finished H.
      H[a][b] = std::max({H[a][b], V[a][b], W[a][b]});
    }
  return H[L1][L2];
}

// Columns A B C against A B - B C: the second column may take either B of profile 2, leaving the run of
// columns 3-4 or 2-3 against gaps. Both runs open alike; the one-column step costs a run of profile-2
// columns by profile 1's extension where the run ends, so the cheaper extensions of profile 2's columns 2-3
// do not draw the column to the later B: the first choice, the earlier B, stands.
TEST(ClustalProfiles, AOneColumnStepCostsARunByTheOtherProfilesExtension) {
  TProfile p1(5), p2(7);
  // Profile 1 scores its own letter with 100 and profile 2 holds it at full frequency, 10, so a
  // fitting pair scores 100 x 10 / 10 = 100. A code of -1 below leaves the column without any
  // letter.
  const int32_t codes1[] = {0, 1, 2};
  for (int32_t i = 1; i <= 3; ++i) {
    p1[i][codes1[i - 1]] = 100;
    p1[i][kOpenEntry] = 10;
    p1[i][kExtEntry] = 5;
  }
  p1[3][kOpenEntry] = p1[3][kExtEntry] = 0;  // row L is a boundary
  const int32_t codes2[] = {0, 1, -1, 1, 2};
  const int32_t ext2[] = {1, 1, 1, 50, 0};
  for (int32_t j = 1; j <= 5; ++j) {
    if (codes2[j - 1] >= 0) p2[j][codes2[j - 1]] = 10;
    p2[j][kOpenEntry] = j < 5 ? 10 : 0;
    p2[j][kExtEntry] = ext2[j - 1];
  }
  int32_t score = 0;
  const auto edits = AlignProfiles(p1, p2, 3, 5, score);
  // Spells the edits out as one letter for each column, so paths compare equal however the runs
  // were cut into edits.
  std::string path;
  for (const TEdit& e : edits)
    path += std::string(e.Count, e.Kind == TEdit::Match ? 'M' : e.Kind == TEdit::Add ? 'A' : 'D');
  // B pairs with column 2, columns 3 and 4 stand against gaps, and C pairs with column 5. Taking
  // the later B would give MAAMM.
  EXPECT_EQ(path, "MMAAM");
}

// Columns A X against A Y Y, X scoring far below any pairing: the last column of profile 1 goes against a gap
// before profile 2's trailing columns, even where the one-column step would find it cheaper after them.
TEST(ClustalProfiles, AOneColumnStepPutsItsColumnAgainstAGapBeforeTheOtherColumns) {
  TProfile p1(4), p2(5);
  p1[1][0] = 100;
  p1[1][kOpenEntry] = p1[1][kExtEntry] = 1;
  // X scores -1000 against any of the letters used, so pairing it costs more than any of the gaps
  // here.
  for (int32_t c = 0; c < 3; ++c) p1[2][c] = -1000;
  p2[1][0] = 10;
  p2[1][kOpenEntry] = 10;
  p2[1][kExtEntry] = 20;
  p2[2][1] = p2[3][1] = 10;
  p2[2][kOpenEntry] = 1;
  p2[2][kExtEntry] = 20;
  int32_t score = 0;
  std::string path;
  for (const TEdit& e : AlignProfiles(p1, p2, 2, 3, score))
    path += std::string(e.Count, e.Kind == TEdit::Match ? 'M' : e.Kind == TEdit::Add ? 'A' : 'D');
  // A pairs with A, X goes against a gap, then both Y columns do; the other order would read MAAD.
  EXPECT_EQ(path, "MDAA");
}

// Compares scores and not paths, since several paths may share the best score. The random rows are
// fixed by their seeds, so a failing case can be run again.
TEST(ClustalProfiles, LinearSpaceProfileAlignmentFindsTheBestPath) {
  int32_t average;
  const TScoreMatrix S = Expand(smGonnet250, 10, false, average);
  TClustalWSettings s = Protein();
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const auto a = RandomRows(3, 25 + static_cast<int32_t>(seed), "ACDEFGHIKLMNPQRSTVWY", seed);
    const auto b = RandomRows(2, 18 + static_cast<int32_t>(seed % 5), "ACDEFGHIKLMNPQRSTVWY", seed + 100);
    // Rows of one set padded to one length, with a few inner gaps.
    const auto pad = [](std::vector<std::string> rows) {
      size_t L = 0;
      for (auto& r : rows) L = std::max(L, r.size());
      for (auto& r : rows) {
        r.resize(L, '-');
        // The same column is set in each row, so a set gets one column made only of gaps, where
        // the opening cost drops to its least value.
        if (L > 8) r[L / 3] = '-';
      }
      return rows;
    };
    const TProfileSet s1 = Set(pad(a)), s2 = Set(pad(b));
    TProfile p1, p2;
    // The inner call fills the costs into p1 and returns the gap counts before ScoreProfile
    // starts. For p2 the costs likewise come before the frequencies.
    ScoreProfile(p1, s1, ProfileGapPenalties(s1, 300, 20, s, p1), S);
    ProfileGapPenalties(s2, 300, 20, s, p2);
    CountProfile(p2, s2);
    int32_t score = 0;
    const auto edits = AlignProfiles(p1, p2, s1.Length, s2.Length, score);
    EXPECT_EQ(PathScore(p1, p2, s1.Length, s2.Length, edits), BestScore(p1, p2, s1.Length, s2.Length));
  }
}

}  // namespace
}  // namespace kest
