// Motif matching: the ambiguity table, occurrences that step over gaps and end at switched-off sites, the
// grid's cell test, and counts against an independent count of a simulated alignment.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "data/SeqMotif.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

TEST(SeqMotif, AmbiguityCodesMatchTheirBaseSetsInNucleotidesOnly) {
  const std::string letters = "-ACGTUNRYKMSWBDHVXZ";
  // A code matches the bases it stands for and the codes whose bases all lie within its own: B,
  // for C, G or T, takes K, S and Y. It does not work backwards, so a motif A does not match R. N
  // takes everything, even the gap, while X and Z match just themselves.
  const std::map<char, std::string> matches = {
      {'-', "-"},        {'A', "A"},       {'C', "C"},    {'G', "G"},        {'T', "TU"},
      {'U', "UT"},       {'N', letters},   {'R', "AGR"},  {'Y', "CTUY"},     {'K', "GKTU"},
      {'M', "ACM"},      {'S', "CGS"},     {'W', "ATUW"}, {'B', "BCGKSTUY"}, {'D', "ADGKRTUW"},
      {'H', "ACHMTUWY"}, {'V', "ACGMRSV"}, {'X', "X"},    {'Z', "Z"}};
  for (const auto& [m, set] : matches)
    for (char c : letters) {
      SCOPED_TRACE(std::string(1, m) + " vs " + c);
      const bool expected = set.find(c) != std::string::npos;
      EXPECT_EQ(MotifLetterMatches(m, c, false), expected);
      EXPECT_EQ(
          MotifLetterMatches(static_cast<char>(std::tolower(m)), static_cast<char>(std::tolower(c)), false),
          expected);
      // For proteins the table is out of play and N or R are plain residues.
      EXPECT_EQ(MotifLetterMatches(m, c, true), m == c);
    }
}

TEST(SeqMotif, OccurrencesStepOverGapsAndEndAtSwitchedOffSites) {
  // A gap inside an occurrence is skipped, but a site switched off ends it even when that site is
  // a gap, as in AC-G with flags 1101. An occurrence must also be complete: AC- runs out before
  // the G. An empty motif matches nowhere.
  const struct {
    const char* Seq;
    const char* Used;  // one flag per site, empty for all used
    const char* Motif;
    int32_t Start;
    bool Match;
  } cases[] = {
      {"ACGT", "", "ACG", 0, true},      {"AC-G", "", "ACG", 0, true},      {"A--CG", "", "ACG", 0, true},
      {"ACG", "", "ACG", 1, false},      {"AC-", "", "ACG", 0, false},      {"ACGT", "", "CGT", 1, true},
      {"AC-G", "1101", "ACG", 0, false}, {"AC-G", "1110", "ACG", 0, false}, {"acgu", "", "ACGT", 0, true},
      {"ATG", "", "RYN", 0, true},       {"GAC", "", "RYN", 0, false},      {"ACG", "", "RYN", 0, true},
      {"ACG", "", "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Seq) + " " + c.Motif + " @" + std::to_string(c.Start));
    std::vector<uint8_t> used;
    // With no flags the vector stays empty and a null pointer is passed below, meaning that every
    // site is in use.
    for (const char* u = c.Used; *u; ++u) used.push_back(*u == '1');
    const TMotifPattern p(c.Motif, false);
    EXPECT_EQ(p.MatchesAt(c.Seq, static_cast<int32_t>(std::strlen(c.Seq)),
                          used.empty() ? nullptr : used.data(), c.Start),
              c.Match);
  }
  // A start on a gap is not a second occurrence; the last possible start counts.
  EXPECT_EQ(TMotifPattern("ACG", false).CountInRow("T-AC-GACG", 9, nullptr), 2);
  // Protein letters match only themselves.
  EXPECT_EQ(TMotifPattern("RN", true).CountInRow("RNAGRN", 6, nullptr), 2);
  // As nucleotides R also takes A and G, and N takes anything, so starts 0, 2, 3 and 4 count; the
  // occurrences at 2 and 3 overlap.
  EXPECT_EQ(TMotifPattern("RN", false).CountInRow("RNAGRN", 6, nullptr), 4);
}

TEST(SeqMotif, CellsOfAnOccurrenceAreMarked) {
  // In TAC-GT the skipped gap at the fourth site stays unmarked. A gap written in the motif is
  // different: G-T needs a real gap and marks it. Ambiguity in the sequence does not help, so NNN
  // holds no ACG.
  const struct {
    const char* Seq;
    const char* Motif;
    const char* Marked;  // per site
  } cases[] = {
      {"TACGTT", "ACG", "011100"}, {"TAC-GT", "ACG", "011010"}, {"ACGACG", "ACG", "111111"},
      {"AC", "ACG", "00"},         {"TTTACG", "ACG", "000111"}, {"ACG-TT", "G-T", "001110"},
      {"GTTTTT", "G-T", "000000"}, {"NNN", "ACG", "000"},       {"CGTAAA", "YK", "110000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Seq) + " " + c.Motif);
    const TMotifPattern p(c.Motif, false);
    std::string marked;
    const auto n = static_cast<int32_t>(std::strlen(c.Seq));
    // Cells are numbered from 1 here, whereas MatchesAt counts starts from 0; cell 0 below
    // therefore lies outside the row.
    for (int32_t s = 1; s <= n; ++s) marked += p.IsMotifCell(c.Seq, n, s) ? '1' : '0';
    EXPECT_EQ(marked, c.Marked);
  }
  EXPECT_FALSE(TMotifPattern("ACG", false).IsMotifCell("ACG", 3, 0));
  // A window may be longer than the motif and is compared from its start; a shorter one fails.
  EXPECT_TRUE(TMotifPattern("acg", false).WindowMatches("acgt"));
  EXPECT_FALSE(TMotifPattern("ACG", false).WindowMatches("AC"));
}

// The fixture's rows, domains joined.
std::vector<std::string> FixtureRows() {
  std::ifstream in(test::DataPath("explorers/motifs.kst"));
  std::map<std::string, std::string> byName;
  std::vector<std::string> order;
  std::string line;
  while (std::getline(in, line)) {
    // Skips the format line, blank lines and anything that is not a named row.
    if (line.size() < 2 || line[0] != '#' || line.rfind("#kest", 0) == 0) continue;
    std::istringstream ls(line.substr(1));
    std::string name, seq;
    ls >> name >> seq;
    // The map sorts by name, so the order of first appearance is kept apart: the expected hits
    // refer to rows by index.
    if (!byName.count(name)) order.push_back(name);
    byName[name] += seq;
  }
  std::vector<std::string> rows;
  for (const auto& n : order) rows.push_back(byName[n]);
  return rows;
}

TEST(SeqMotif, CountsEqualTheIndependentCount) {
  TMotifCountInput input;
  input.Rows = FixtureRows();
  ASSERT_EQ(input.Rows.size(), 10u);
  input.Sites = static_cast<int32_t>(input.Rows[0].size());
  std::ifstream in(test::DataPath("explorers/motif_counts.txt"));
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string motif, domains;
    int64_t count = 0;
    ls >> motif >> domains >> count;
    SCOPED_TRACE(motif + " " + domains);
    input.Motif = motif;
    // Reset for each line, because an earlier one may have switched sites off.
    input.SiteUsed.assign(static_cast<std::size_t>(input.Sites), 1);
    if (domains == "part1_off")
      for (int32_t s = 0; s < 45; ++s) input.SiteUsed[static_cast<std::size_t>(s)] = 0;
    EXPECT_EQ(CountMotifs(input), count);
    // Each listed hit is an occurrence.
    const TMotifPattern p(motif, false);
    for (std::string hit; ls >> hit;) {
      // A hit reads row:start, both from 0. stoi stops at the colon, so "3:17" gives row 3 and
      // start 17.
      const int row = std::stoi(hit), start = std::stoi(hit.substr(hit.find(':') + 1));
      EXPECT_TRUE(p.MatchesAt(input.Rows[static_cast<std::size_t>(row)].data(), input.Sites,
                              input.SiteUsed.data(), start))
          << hit;
    }
    ++checked;
  }
  // Without this, a counts file that did not open would pass with nothing compared.
  EXPECT_EQ(checked, 10);
  // A stop flag that is already set makes the count return 0.
  std::atomic<bool> stop{true};
  input.Motif = "RYN";
  EXPECT_EQ(CountMotifs(input, &stop), 0);
}

}  // namespace
}  // namespace kest
