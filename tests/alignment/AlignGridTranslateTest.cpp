// Translation of the grid's coding rows and back, and the removal of gap-only sites.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "AlignGridTestRows.h"
#include "core/GeneticCodeTables.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

using VS = std::vector<std::string>;

TEST(AlignGridTranslate, CasesThereAndBack) {
  struct Case {
    std::string dna;
    std::string protein;
    std::function<void(TAlignGridCore&)> edit;  // on the protein view
    std::string back;
  };
  const Case cases[] = {
      {"ATGAAA--", "MK", nullptr, "ATGAAA--"},
      {"ATG---AAA", "M-K", [](TAlignGridCore& g) { g.InsertResidues(0, 1, "-"); }, "---ATG---AAA"},
      // The gap codon of the kept row is dropped with the gap.
      {"ATG---AAA", "M-K", [](TAlignGridCore& g) { g.DeleteResidues(0, 2, 1); }, "ATGAAA"},
      {"A-GNNC---", "??-", nullptr, "A-GNNC---"},
      {"ATGAAACCCG", "MKP", nullptr, "ATGAAACCCG"},
      {"atgaaAugA", "MK*", nullptr, "atgaaAugA"},
      {"", "", nullptr, ""},
  };
  for (const auto& c : cases) {
    TAlignGridCore g;
    SetUpLabelColumns(g);
    LoadRows(g, {c.dna, "ATG"});
    g.InsertResidues(1, 1, "---");
    g.TranslateToProtein();
    EXPECT_EQ(RowTexts(g)[0], c.protein) << c.dna;
    EXPECT_TRUE(g.Translated);
    EXPECT_FALSE(g.IsDNA());
    EXPECT_EQ(g.SavedDNA, (std::vector<std::optional<std::string>>{c.dna, "---ATG"}));
    // The nucleotide edit before cannot be undone on amino acids.
    EXPECT_FALSE(g.CanUndo());
    EXPECT_EQ(g.ColCount(), g.FixedCols() + g.MaxSeqLength() + 1);
    if (c.edit) c.edit(g);
    g.UntranslateToDNA();
    EXPECT_EQ(RowTexts(g), (VS{c.back, "---ATG"})) << c.dna;
    EXPECT_FALSE(g.Translated);
    EXPECT_TRUE(g.IsDNA());
    EXPECT_TRUE(g.SavedDNA.empty());
  }
}

TEST(AlignGridTranslate, MarksGoWithTheirCodon) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"ATGAAACCC", "ATGAAACC", "ATG"});
  g.SetMarkedSite(0, 5);
  g.SetMarkedSite(1, 7);
  g.SetMarkedSite(2, 3);
  g.TranslateToProtein();
  EXPECT_EQ(g.SequenceAt(0)->MarkedSite, 2);
  // The incomplete codon is not shown: its mark goes.
  EXPECT_EQ(g.SequenceAt(1)->MarkedSite, 0);
  EXPECT_EQ(g.SequenceAt(2)->MarkedSite, 1);
  g.InsertResidues(0, 1, "-");
  g.UntranslateToDNA();
  EXPECT_EQ(RowTexts(g)[0], "---ATGAAACCC");
  EXPECT_EQ(g.SequenceAt(0)->MarkedSite, 7);
  EXPECT_EQ(g.SequenceAt(2)->MarkedSite, 1);
}

TEST(AlignGridTranslate, RowsDeletedOrAddedWhileTranslatedKeepTheirDNA) {
  struct Case {
    const char* name;
    std::function<void(TAlignGridCore&)> edit;  // on the protein view MK / FP / GK
    VS back;
  };
  const auto deleteRows = [](TAlignGridCore& g, int32_t first, int32_t last) {
    g.SetSelection({g.FixedCols(), first + 1, g.ColCount() - 1, last + 1});
    g.DeleteSelectedSequences();
  };
  const auto pasteAt = [](TAlignGridCore& g, int32_t row, const std::string& fasta) {
    g.SetCol(g.FixedCols());
    g.SetRow(row + 1);
    g.CollapseSelection();
    g.Host().SetClipboardText(fasta);
    g.InsertFastaFromClipboard();
  };
  const Case cases[] = {
      {"first deleted", [&](TAlignGridCore& g) { deleteRows(g, 0, 0); }, {"TTTCCC", "GGGAAA"}},
      {"two deleted", [&](TAlignGridCore& g) { deleteRows(g, 0, 1); }, {"GGGAAA"}},
      {"deleted and undone",
       [&](TAlignGridCore& g) {
         deleteRows(g, 1, 2);
         g.Undo();
       },
       {"ATGAAA", "TTTCCC", "GGGAAA"}},
      // An added row has no DNA and keeps its text.
      {"pasted first",
       [&](TAlignGridCore& g) { pasteAt(g, 0, ">n\nMW\n"); },
       {"MW", "ATGAAA", "TTTCCC", "GGGAAA"}},
      {"pasted and undone",
       [&](TAlignGridCore& g) {
         pasteAt(g, 1, ">n\nMW\n>o\nWW\n");
         g.Undo();
       },
       {"ATGAAA", "TTTCCC", "GGGAAA"}},
      {"pasted, then a row above deleted",
       [&](TAlignGridCore& g) {
         pasteAt(g, 2, ">n\nMW\n");
         deleteRows(g, 0, 0);
       },
       {"TTTCCC", "MW", "GGGAAA"}},
      {"blank row added after the first",
       [&](TAlignGridCore& g) {
         g.SetRow(1);
         g.AddBlankSequence();
       },
       {"ATGAAA", "", "TTTCCC", "GGGAAA"}},
  };
  for (const auto& c : cases) {
    TAlignGridCore g;
    SetUpLabelColumns(g);
    LoadRows(g, {"ATGAAA", "TTTCCC", "GGGAAA"});
    g.TranslateToProtein();
    c.edit(g);
    g.UntranslateToDNA();
    EXPECT_EQ(RowTexts(g), c.back) << c.name;
  }
}

TEST(AlignGridTranslate, EachDirectionOnlyFromItsState) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"MKV"}, false);
  g.TranslateToProtein();
  EXPECT_EQ(RowTexts(g), (VS{"MKV"}));
  EXPECT_FALSE(g.Translated);
  g.UntranslateToDNA();
  EXPECT_EQ(RowTexts(g), (VS{"MKV"}));
  EXPECT_FALSE(g.IsDNA());
  EXPECT_EQ(g.TranslateCodon('t', 'G', 'a'), '*');
  EXPECT_EQ(g.TranslateCodon('-', '-', '-'), '-');
  EXPECT_EQ(g.TranslateCodon('A', '-', 'G'), '?');
}

// Row, protein by NCBI code, from make_grid_translations.py.
std::map<int, std::vector<std::pair<std::string, std::string>>> ReadTranslations() {
  std::ifstream in(DataPath("alignment/grid_translations.txt"));
  std::map<int, std::vector<std::pair<std::string, std::string>>> out;
  int code = 0;
  std::string row, protein;
  while (in >> code >> row >> protein) out[code].push_back({row, protein});
  return out;
}

TEST(AlignGridTranslate, EqualsBiopythonForCodes1And2And11) {
  const auto fixture = ReadTranslations();
  ASSERT_EQ(fixture.size(), 3u) << "tests/data/alignment/grid_translations.txt";
  // NCBI code -> place among the built-in codes.
  const std::map<int, int> index = {{1, 0}, {2, 1}, {11, 14}};
  for (const auto& [code, rows] : fixture) {
    TAlignGridCore g;
    SetUpLabelColumns(g);
    g.CodeTable = BuiltInCodeTableAt(index.at(code));
    VS dna;
    for (const auto& r : rows) dna.push_back(r.first);
    LoadRows(g, dna);
    g.TranslateToProtein();
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(RowTexts(g)[i], rows[i].second) << code << " " << i;
    g.UntranslateToDNA();
    EXPECT_EQ(RowTexts(g), dna) << code;
  }
}

TEST(AlignGridGapOnly, Cases) {
  struct Case {
    VS rows;
    VS after;
  };
  const Case cases[] = {
      {{"A-C", "A-G"}, {"AC", "AG"}},
      {{"A--", "AC"}, {"A-", "AC"}},
      {{"-A--C-", "-G-", "---T--"}, {"A-C", "G", "-T-"}},
      {{"--", "---"}, {"", ""}},
  };
  for (const auto& c : cases) {
    TAlignGridCore g;
    SetUpLabelColumns(g);
    LoadRows(g, c.rows);
    g.RemoveGapOnlySites();
    EXPECT_EQ(RowTexts(g), c.after) << c.rows[0];
    EXPECT_EQ(g.ColCount(), g.FixedCols() + g.MaxSeqLength() + 1);
    g.Undo();
    EXPECT_EQ(RowTexts(g), c.rows) << c.rows[0];
    EXPECT_FALSE(g.CanUndo()) << c.rows[0];
  }
}

TEST(AlignGridGapOnly, NothingToRemoveAndMarks) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  g.RemoveGapOnlySites();
  EXPECT_TRUE(g.IsEmpty());
  LoadRows(g, {"A-CG", "AC-T"});
  g.RemoveGapOnlySites();
  EXPECT_EQ(RowTexts(g), (VS{"A-CG", "AC-T"}));
  EXPECT_FALSE(g.CanUndo());

  LoadRows(g, {"A--CG", "A--GT"});
  g.SetMarkedSite(0, 5);
  g.SetMarkedSite(1, 1);
  // An earlier step stays its own step.
  g.InsertResidues(1, 6, "-");
  g.RemoveGapOnlySites();
  EXPECT_EQ(RowTexts(g), (VS{"ACG", "AGT"}));
  EXPECT_EQ(g.SequenceAt(0)->MarkedSite, 3);
  EXPECT_EQ(g.SequenceAt(1)->MarkedSite, 1);
  g.Undo();
  EXPECT_EQ(RowTexts(g), (VS{"A--CG", "A--GT-"}));
  EXPECT_EQ(g.SequenceAt(0)->MarkedSite, 5);
  EXPECT_EQ(g.UndoList.Count(), 1);
}

}  // namespace
}  // namespace kest::test
