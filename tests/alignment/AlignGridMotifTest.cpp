// Motif search in the grid's rows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AlignGridTestRows.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

using VS = std::vector<std::string>;

// Rows count from 0 and sites from 1. The selection is collapsed last, so that moving the cursor
// leaves no block behind.
void Cursor(TAlignGridCore& g, int32_t row, int32_t site) {
  g.SetCol(g.SiteToCol(site));
  g.SetRow(row + g.FixedRows());
  g.CollapseSelection();
}

TEST(AlignGridMotif, LettersAndStoredMotif) {
  struct Case {
    bool dna;
    std::string motif, text;
    bool match;
  };
  // A motif letter matches when it covers the whole set of the text's letter: B (C, G, T) covers K
  // (G, T) but not A, and A does not cover N. Motif N takes a gap too, T and U are equal, and a
  // text shorter than the motif fails. For proteins X matches any residue here, while R is plain
  // arginine and no purine code.
  const Case cases[] = {
      {true, "RYN", "ACG", true},  {true, "RYN", "GTA", true},   {true, "RYN", "AAC", false},
      {true, "RYN", "acg", true},  {true, "TT", "UT", true},     {true, "B", "K", true},
      {true, "B", "A", false},     {true, "A", "N", false},      {true, "N", "-", true},
      {true, "A-", "A-", true},    {true, "ACG", "AC", false},   {false, "AXA", "ACA", true},
      {false, "AXA", "AWA", true}, {false, "AXA", "ACC", false}, {false, "R", "A", false},
  };
  for (const auto& c : cases) {
    TAlignGridCore g;
    g.SetIsDNA(c.dna);
    g.SetSearchMotif(c.motif);
    EXPECT_EQ(g.MotifMatches(c.text), c.match) << c.motif << " " << c.text;
  }
  TAlignGridCore g;
  EXPECT_FALSE(g.MotifMatches("ACG"));
  // Blanks and tabs are dropped and letters raised to upper case before the motif is stored.
  g.SetSearchMotif(" a c\tg ");
  EXPECT_EQ(g.SearchMotif, "ACG");
}

TEST(AlignGridMotif, FindCommandsSelectTheMatch) {
  struct Case {
    std::string row, motif;
    bool found;
    int32_t first, last;
  };
  // A motif without a gap steps over gaps in the row, so ACG covers sites 1 to 6 of A-C--G. A
  // motif with a gap is taken literally: A-C is found in TTA-CAC but not in TTACAC.
  const Case cases[] = {
      {"A-C--G", "ACG", true, 1, 6}, {"TTA-CAC", "A-C", true, 3, 5}, {"TTACAC", "A-C", false, 0, 0},
      {"ACA-", "AA", false, 0, 0},   {"--GGA", "GA", true, 4, 5},
  };
  for (const auto& c : cases) {
    TAlignGridCore g;
    SetUpLabelColumns(g, true);
    LoadRows(g, {"ACGT", c.row});
    // The cursor stands at site 2, yet a match at site 1 is expected, so FindMotif does not begin
    // at the cursor. Row 0 also holds ACG, but the hit must lie in the cursor's row.
    Cursor(g, 1, 2);
    g.SetSearchMotif(c.motif);
    const TGridRect before = g.SaveSelectionRect();
    EXPECT_EQ(g.FindMotif(), c.found) << c.row;
    // Data row 1 is grid row 2 behind one heading row. A failed search leaves the selection as it
    // was.
    const TGridRect expected = c.found ? TGridRect{g.SiteToCol(c.first), 2, g.SiteToCol(c.last), 2} : before;
    EXPECT_EQ(g.SaveSelectionRect(), expected) << c.row;
  }
}

TEST(AlignGridMotif, NextAndPrevious) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  // ACG occurs twice, at sites 1 to 3 and, across the gap, at sites 4 to 7.
  LoadRows(g, {"ACGAC-G"});
  Cursor(g, 0, 3);
  EXPECT_FALSE(g.FindNextMotif());  // no motif yet
  g.SetSearchMotif("acg");
  EXPECT_TRUE(g.FindMotif());
  EXPECT_EQ(g.SaveSelectionRect().Left, g.SiteToCol(1));
  EXPECT_FALSE(g.FindPreviousMotif());
  EXPECT_TRUE(g.FindNextMotif());
  EXPECT_EQ(g.SaveSelectionRect(), (TGridRect{g.SiteToCol(4), 1, g.SiteToCol(7), 1}));
  EXPECT_FALSE(g.FindNextMotif());
  EXPECT_EQ(g.SaveSelectionRect().Left, g.SiteToCol(4));
  EXPECT_TRUE(g.FindPreviousMotif());
  EXPECT_EQ(g.SaveSelectionRect().Left, g.SiteToCol(1));
  // A return of 0 means no hit, as sites start at 1. A start beyond the row's end, 99 of 7 sites,
  // searches from the end.
  EXPECT_EQ(g.FindMotifBackward(0, 0), 0);
  EXPECT_EQ(g.FindMotifBackward(0, 99), 4);
}

TEST(AlignGridMotif, HighlightedCells) {
  struct Case {
    std::string motif, row;
    std::string cells;  // one flag per site
  };
  // A gap inside a match is lit with it, the one after the match is not: ACG in A-CG-T lights
  // sites 1 to 4.
  const Case cases[] = {
      {"ACG", "A-CG-T", "111100"},
      {"CGA", "CG-A", "1111"},
      // A gap with L residues on its left is not lit, even inside the match CG-A.
      {"CGA", "ACG-A", "01101"},
      {"A-C", "A-CA-C", "111111"},
      {"A-C", "AC-A-C", "000111"},
      {"GG", "G-T-G", "00000"},
  };
  for (const auto& c : cases) {
    TAlignGridCore g;
    LoadRows(g, {c.row});
    g.SetSearchMotif(c.motif);
    std::string got;
    for (int32_t s = 1; s <= static_cast<int32_t>(c.row.size()); ++s)
      got += g.IsInMotifMatch(0, s) ? '1' : '0';
    EXPECT_EQ(got, c.cells) << c.motif << " " << c.row;
  }
}

// Every hit of the seeded alignments, from make_grid_motif_hits.py (Python regular expressions).
TEST(AlignGridMotif, HitsEqualPythonRegularExpressions) {
  std::ifstream in(DataPath("alignment/grid_motif_hits.txt"));
  ASSERT_TRUE(in) << "tests/data/alignment/grid_motif_hits.txt";
  std::string line;
  bool dna = true;
  VS rows;
  std::unique_ptr<TAlignGridCore> g;
  int checked = 0;
  // The file is read by its leading words: "dna" starts a new alignment, "row" adds a row to it,
  // and "hit" gives a motif, a row index and the expected sites.
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "dna") {
      int v = 0;
      words >> v;
      dna = v == 1;
      rows.clear();
      g.reset();
    } else if (kind == "row") {
      std::string r;
      words >> r;
      rows.push_back(r);
    } else if (kind == "hit") {
      // The grid is built at the first hit line, once the alignment's rows have been collected,
      // and reused until the next "dna" line drops it.
      if (!g) {
        g = std::make_unique<TAlignGridCore>();
        LoadRows(*g, rows, dna);
      }
      std::string motif;
      int32_t row = 0, site = 0;
      words >> motif >> row;
      std::vector<int32_t> expected;
      while (words >> site) expected.push_back(site);
      g->SetSearchMotif(motif);
      const bool exact = motif.find('-') != std::string::npos;
      std::vector<int32_t> forward, backward;
      // The search goes on one site after the start of the last hit, so overlapping hits count: AA
      // in AAA gives 1 and 2.
      for (int32_t p = 1; (p = exact ? g->FindMotifForwardExact(row, p) : g->FindMotifForward(row, p)) > 0;
           ++p)
        forward.push_back(p);
      // Walking down from the last site finds the hits in falling order; inserting at the front
      // makes the list comparable with the forward one.
      for (int32_t p = g->SeqLength(row);
           (p = exact ? g->FindMotifBackwardExact(row, p) : g->FindMotifBackward(row, p)) > 0; --p)
        backward.insert(backward.begin(), p);
      EXPECT_EQ(forward, expected) << motif << " row " << row;
      EXPECT_EQ(backward, expected) << motif << " row " << row;
      ++checked;
    }
  }
  // Guards against a file whose lines are not recognised, which would otherwise pass without a
  // single comparison.
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace kest::test
