// Block transforms and site marks of the grid, each one undo step.
#include <gtest/gtest.h>

#include <functional>

#include "AlignGridTestRows.h"
#include "core/PleaseWait.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

using VS = std::vector<std::string>;

// Selects sites a..b of rows r1..r2 (0-based) with the cursor at the top left.
void Block(TAlignGridCore& g, int32_t a, int32_t r1, int32_t b, int32_t r2) {
  // Sites count from 1 and rows from 0, so a site goes through SiteToCol while a row is shifted by
  // the fixed header rows. Both corners belong to the block: sites 3 to 5 of ACGTAC are GTA.
  g.SetCol(g.SiteToCol(a));
  g.SetRow(r1 + g.FixedRows());
  g.SetSelection({g.SiteToCol(a), r1 + g.FixedRows(), g.SiteToCol(b), r2 + g.FixedRows()});
}

using TCommand = std::function<void(TAlignGridCore&)>;

// One block command on a small grid. Both rows and after leave out the extra row that RunCase
// appends; a case where they are equal expects the command to be refused or to find nothing to
// change.
struct TCase {
  const char* name;
  VS rows;
  TCommand select;
  TCommand command;
  VS after;
};

// Runs the command after an earlier step on an extra last row; one undo must restore the rows and leave that
// step.
void RunCase(const TCase& c) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  VS rows = c.rows;
  rows.push_back("TTTT");
  LoadRows(g, rows);
  // The extra row was pushed last, so the size of the case's own rows is its 0-based index.
  const int32_t extra = static_cast<int32_t>(c.rows.size());
  // This puts one record in the undo list before the command runs. It lies outside the case's
  // block, so its text shows whether a later undo went too far.
  g.InsertResidues(extra, 1, "-");
  // From here on rows is the state that undoing the command must give back, with the earlier
  // insertion still in place.
  rows.back() = "-TTTT";
  VS after = c.after;
  after.push_back("-TTTT");
  c.select(g);
  c.command(g);
  EXPECT_EQ(RowTexts(g), after) << c.name;
  // A count above 1 means that the command left a record. Without one, Undo would take back the
  // insertion on the extra row instead, so that branch only compares the expected texts.
  if (g.UndoList.Count() > 1) {
    g.Undo();
    // If a record of the command had joined the earlier step, this undo would also turn -TTTT back
    // into TTTT and the comparison would fail.
    EXPECT_EQ(RowTexts(g), rows) << c.name << " undo";
    EXPECT_EQ(g.UndoList.Count(), 1) << c.name << " undo";
  } else {
    EXPECT_EQ(c.rows, c.after) << c.name << " changed rows without a record";
  }
}

TEST(AlignGridTransforms, ReversalsAndCase) {
  // In the first case sites 3 to 5 of ACGTAC, GTA, become ATG; in the second the same sites become
  // CAT without changing their order. Gaps and N stay themselves under the complement, so ACGTN-
  // turns into -NACGT. The row gT gives AC, so the complement of a small g comes out as a capital.
  const TCase cases[] = {
      {"reverse",
       {"ACGTAC", "TT"},
       [](TAlignGridCore& g) { Block(g, 3, 0, 5, 1); },
       [](TAlignGridCore& g) { g.ReverseSelection(); },
       {"ACATGC", "TT"}},
      {"complement",
       {"ACGTAC"},
       [](TAlignGridCore& g) { Block(g, 3, 0, 5, 0); },
       [](TAlignGridCore& g) { g.ComplementSelection(); },
       {"ACCATC"}},
      {"reverse complement",
       {"ACGTN-", "AAC"},
       [](TAlignGridCore& g) { g.SelectRow(0); },
       [](TAlignGridCore& g) { g.ReverseComplementSelection(); },
       {"-NACGT", "AAC"}},
      {"reverse complement of two rows",
       {"AAC", "gT"},
       [](TAlignGridCore& g) {
         // Grid row 0 is the header, so grid rows 1 and 2 are the two rows of the case over their
         // full width. The extra row in grid row 3 stays outside.
         g.SetSelection({g.FixedCols(), 1, g.ColCount() - 1, 2});
       },
       [](TAlignGridCore& g) { g.ReverseComplementSelection(); },
       {"GTT", "AC"}},
      // The first row ends before the block: no record for it may join the earlier step.
      {"reverse past a short row",
       {"AC", "ACGTAC"},
       [](TAlignGridCore& g) { Block(g, 3, 0, 5, 1); },
       [](TAlignGridCore& g) { g.ReverseSelection(); },
       {"AC", "ACATGC"}},
      {"upper case over short rows",
       {"acgt", "a", "ac"},
       [](TAlignGridCore& g) { Block(g, 2, 0, 4, 2); },
       [](TAlignGridCore& g) { g.CapitalizeSelection(); },
       {"aCGT", "a", "aC"}},
  };
  for (const auto& c : cases) RunCase(c);

  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"acgt"});
  // The mark sits inside the block that is capitalized next, so the undo has to give back the text
  // without losing the mark.
  g.SetMarkedSite(0, 3);
  Block(g, 2, 0, 3, 0);
  g.CapitalizeSelection();
  g.Undo();
  EXPECT_EQ(g.SequenceAt(0)->MarkedSite, 3);
  // At the cursor alone: in place, without a record; beyond the row nothing happens.
  Block(g, 2, 0, 2, 0);
  g.CapitalizeSelection();
  EXPECT_EQ(RowTexts(g), (VS{"aCgt"}));
  // The first capitalizing was undone above, so the list is empty and a record from the
  // single-cell change would show here.
  EXPECT_FALSE(g.CanUndo());
  // Site 5 is one past the end of the four-residue row; the command must leave the cursor there.
  Block(g, 5, 0, 5, 0);
  g.CapitalizeSelection();
  EXPECT_EQ(g.Col(), g.SiteToCol(5));
}

// The rows are loaded as protein. ACDE would change visibly if reversed, and EditFlag shows that
// the refusal does not count as an edit either.
TEST(AlignGridTransforms, ReversalsOnlyOnNucleotides) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"ACDE"}, false);
  Block(g, 1, 0, 3, 0);
  g.ReverseSelection();
  EXPECT_EQ(RowTexts(g), (VS{"ACDE"}));
  EXPECT_FALSE(g.EditFlag);
}

TEST(AlignGridTransforms, BlockSlides) {
  const TCommand right = [](TAlignGridCore& g) { g.MoveBlockRight(); };
  const TCommand left = [](TAlignGridCore& g) { g.MoveBlockLeft(); };
  // Moving right, a row gives up the gap just after the block and gets one in front of it: AC-G
  // becomes -ACG. A row with a residue there grows instead, as GTA becomes -GTA, and this is
  // settled row by row. Moving left takes the gap before the block and puts one behind it only if
  // residues or gaps follow, so -AC becomes AC. One residue in that place refuses the move for the
  // whole block.
  const TCase cases[] = {
      {"right past gaps keeps lengths",
       {"AC-G", "GT-T"},
       [](TAlignGridCore& g) { Block(g, 1, 0, 2, 1); },
       right,
       {"-ACG", "-GTT"}},
      {"right, one row without a gap grows",
       {"AC-", "GTA"},
       [](TAlignGridCore& g) { Block(g, 1, 0, 2, 1); },
       right,
       {"-AC", "-GTA"}},
      {"right with a row ending before the block",
       {"A", "CCGT"},
       [](TAlignGridCore& g) { Block(g, 2, 0, 3, 1); },
       right,
       {"A", "C-CGT"}},
      {"right with no row reaching the block",
       {"A", "C"},
       [](TAlignGridCore& g) { Block(g, 3, 0, 4, 1); },
       right,
       {"A", "C"}},
      {"left past gaps",
       {"-AC-", "-GTA"},
       [](TAlignGridCore& g) { Block(g, 2, 0, 3, 1); },
       left,
       {"AC--", "GT-A"}},
      {"left, rows ending with the block",
       {"-AC", "-GT"},
       [](TAlignGridCore& g) { Block(g, 2, 0, 3, 1); },
       left,
       {"AC", "GT"}},
      {"left refused by a residue",
       {"-AC", "GGT"},
       [](TAlignGridCore& g) { Block(g, 2, 0, 3, 1); },
       left,
       {"-AC", "GGT"}},
      {"left refused at site 1",
       {"AC", "GT"},
       [](TAlignGridCore& g) { Block(g, 1, 0, 2, 1); },
       left,
       {"AC", "GT"}},
      {"left refused by an empty row",
       {"-AC", ""},
       [](TAlignGridCore& g) { Block(g, 2, 0, 3, 1); },
       left,
       {"-AC", ""}},
      // The residues right of the block stay in place.
      {"left with a row ending inside the block",
       {"-ACGT", "-AC"},
       [](TAlignGridCore& g) { Block(g, 2, 0, 4, 1); },
       left,
       {"ACG-T", "AC"}},
      // A row that ends before the gap loses nothing and gets nothing back.
      {"left with a row ending before the gap",
       {"A", "--ACG"},
       [](TAlignGridCore& g) { Block(g, 3, 0, 5, 1); },
       left,
       {"A", "-ACG"}},
  };
  for (const auto& c : cases) RunCase(c);
}

TEST(AlignGridTransforms, SlideMovesTheSelection) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"AC--", "GT--"});
  Block(g, 1, 0, 2, 1);
  g.MoveBlockRight();
  g.MoveBlockRight();
  EXPECT_EQ(RowTexts(g), (VS{"--AC", "--GT"}));
  // Two moves carry the block from sites 1 and 2 to sites 3 and 4, and the selection goes with it.
  EXPECT_EQ(g.SaveSelectionRect(), (TGridRect{g.SiteToCol(3), 1, g.SiteToCol(4), 2}));
  // The cursor ends on the leading edge of the block: the right edge after a move to the right,
  // the left edge after a move to the left.
  EXPECT_EQ(g.Col(), g.SiteToCol(4));
  g.MoveBlockLeft();
  EXPECT_EQ(g.SaveSelectionRect(), (TGridRect{g.SiteToCol(2), 1, g.SiteToCol(3), 2}));
  EXPECT_EQ(g.Col(), g.SiteToCol(2));
  // The two undos take back the move to the left and the second move to the right, which leaves
  // the state after the first move with its selection.
  g.Undo();
  g.Undo();
  EXPECT_EQ(RowTexts(g), (VS{"-AC-", "-GT-"}));
  EXPECT_EQ(g.SaveSelectionRect(), (TGridRect{g.SiteToCol(2), 1, g.SiteToCol(3), 2}));
}

TEST(AlignGridMarks, ToggleUnmarkAndGoTo) {
  // A visible group column makes one more fixed column, so every site shifts by one grid column.
  // The second pass catches code that takes a column number for a site.
  for (bool groupColumn : {false, true}) {
    TAlignGridCore g;
    SetUpLabelColumns(g, groupColumn);
    LoadRows(g, {"AC-G", "ACGT", "A"});
    EXPECT_FALSE(g.HasMarkedSites());
    g.SetSelection({g.SiteToCol(3), 1, g.SiteToCol(3), 3});
    g.ToggleMarkedSite();
    // The gap cell and the short row are not marked; the mark is on the clicked site.
    EXPECT_EQ(g.SequenceAt(0)->MarkedSite, 0);
    EXPECT_EQ(g.SequenceAt(1)->MarkedSite, 3);
    EXPECT_EQ(g.SequenceAt(2)->MarkedSite, 0);
    EXPECT_TRUE(g.HasMarkedSites());
    // Toggling the site that already carries the mark clears it, and 0 stands for no mark.
    g.SetSelection({g.SiteToCol(3), 2, g.SiteToCol(3), 2});
    g.ToggleMarkedSite();
    EXPECT_EQ(g.SequenceAt(1)->MarkedSite, 0);
    g.Undo();
    EXPECT_EQ(g.SequenceAt(1)->MarkedSite, 3);

    g.SetMarkedSite(0, 4);
    g.SetRow(1);
    g.SetCol(g.FixedCols());
    EXPECT_TRUE(g.GoToMarkedSite());
    EXPECT_EQ(g.Col(), g.SiteToCol(4));
    // Grid row 3 is the third sequence, which has no mark, so there is nowhere to go.
    g.SetRow(3);
    EXPECT_FALSE(g.GoToMarkedSite());

    // Two rows carry marks at this point. A single undo must restore both and bring the count back
    // to this value, so clearing them has to be one step.
    const int32_t before = g.UndoList.Count();
    g.UnmarkAllSites();
    EXPECT_FALSE(g.HasMarkedSites());
    g.Undo();
    EXPECT_EQ(g.SequenceAt(0)->MarkedSite, 4);
    EXPECT_EQ(g.SequenceAt(1)->MarkedSite, 3);
    EXPECT_EQ(g.UndoList.Count(), before);
  }
}

TEST(AlignGridMarks, AlignMarkedSites) {
  struct Case {
    VS rows;
    std::vector<int32_t> marks;
    VS after;
    int32_t target;
  };
  // Without the two gaps before its marked G, AC--G has the mark at site 3, where ACG has it too,
  // so the target is 3. In the second case ACCG needs four sites, so AG and -G are padded with
  // gaps until their G stands at site 4. A single marked row has nothing to align with, and target
  // 0 stands for no change.
  const Case cases[] = {
      {{"AC--G", "ACG"}, {5, 3}, {"ACG", "ACG"}, 3},
      {{"AG", "ACCG", "-G"}, {2, 4, 2}, {"A--G", "ACCG", "---G"}, 4},
      {{"AG", "ACCG"}, {2, 0}, {"AG", "ACCG"}, 0},
  };
  for (bool groupColumn : {false, true})
    for (const auto& c : cases) {
      TAlignGridCore g;
      SetUpLabelColumns(g, groupColumn);
      LoadRows(g, c.rows);
      for (std::size_t i = 0; i < c.marks.size(); ++i) g.SetMarkedSite(static_cast<int32_t>(i), c.marks[i]);
      g.AlignMarkedSites();
      EXPECT_EQ(RowTexts(g), c.after) << c.rows[0];
      if (c.target == 0) {
        EXPECT_FALSE(g.CanUndo());
        continue;
      }
      // Rows without a mark are skipped here, but after the undo every row is compared, since the
      // old marks must return together with the text.
      for (std::size_t i = 0; i < c.marks.size(); ++i)
        if (c.marks[i] > 0) EXPECT_EQ(g.SequenceAt(static_cast<int32_t>(i))->MarkedSite, c.target);
      EXPECT_EQ(g.Col(), g.SiteToCol(c.target)) << groupColumn;
      g.Undo();
      EXPECT_EQ(RowTexts(g), c.rows);
      EXPECT_FALSE(g.CanUndo());
      for (std::size_t i = 0; i < c.marks.size(); ++i)
        EXPECT_EQ(g.SequenceAt(static_cast<int32_t>(i))->MarkedSite, c.marks[i]);
    }
}

}  // namespace
}  // namespace kest::test

namespace kest::test {
namespace {

// Records what the please-wait windows show.
class TWaitLog : public TRecordingUIServices {
 public:
  // Only captions, action texts and the cancel setting are logged, in the order of the calls.
  // CancelPressed stays false, so no command is asked to stop. The view holds a reference to the
  // log, whose owner must outlive it.
  struct TView : IPleaseWaitView {
    explicit TView(VS& log) : Log(log) {}
    void Show() override {}
    void Hide() override {}
    void Close() override {}
    void SetVisible(bool) override {}
    bool Visible() const override { return true; }
    void SetCaption(const std::string& t) override { Log.push_back(t); }
    void SetAction(const std::string& t) override { Log.push_back("action " + t); }
    void SetBarPosition(int) override {}
    void SetShowCancel(bool on) override { Log.push_back(on ? "cancel" : "no cancel"); }
    bool CancelButtonShown() const override { return false; }
    bool CancelPressed() const override { return false; }
    void SetMarquee() override {}
    void SetTimerEnabled(bool) override {}
    void SetPosition(TPosition) override {}
    void ProcessMessages() override {}
    VS& Log;
  };
  std::unique_ptr<IPleaseWaitView> CreatePleaseWaitView() override { return std::make_unique<TView>(Log); }
  VS Log;
};

TEST(AlignGridTransforms, PleaseWaitTexts) {
  struct Case {
    TCommand command;
    VS log;
  };
  // The order of the entries counts as well as their text. For two selected rows the progress of
  // the capitalizing runs from 0/1 to 1/1.
  const Case cases[] = {
      {[](TAlignGridCore& g) { g.TranslateToProtein(); },
       {"no cancel", "action Please Wait", "Translating DNA sequences"}},
      {[](TAlignGridCore& g) { g.ReverseComplementSelection(); },
       {"no cancel", "action Please Wait", "Reverse complimenting selection"}},
      {[](TAlignGridCore& g) { g.CapitalizeSelection(); },
       {"no cancel", "Capitalizing...", "Capitalizing 0/1", "Capitalizing 1/1"}},
  };
  for (const auto& c : cases) {
    TWaitLog ui;
    IUIServices* previous = SetUIServices(&ui);
    {
      // The inner block destroys the grid while the logging services are still installed; the
      // previous ones are put back before ui goes out of scope.
      TAlignGridCore g;
      SetUpLabelColumns(g);
      LoadRows(g, {"acgt", "ac"});
      g.SetSelection({g.FixedCols(), 1, g.ColCount() - 1, 2});
      c.command(g);
    }
    SetUIServices(previous);
    EXPECT_EQ(ui.Log, c.log);
  }
}

// The reversals let pending messages through, so the grid takes no input while they run; a reversal
// refused for protein rows leaves the grid as it was.
TEST(AlignGridTransforms, ReversalsDisableTheGridWhileTheyRun) {
  // Only the enabling calls are recorded; the other host calls keep the behaviour of the
  // interface.
  struct THost : IAlignGridHost {
    std::vector<bool> Enabled;
    void GridSetEnabled(bool on) override { Enabled.push_back(on); }
  };
  for (const bool dna : {true, false}) {
    // Declared before the grid, so that it is destroyed after it.
    THost host;
    TAlignGridCore g;
    g.SetHost(&host);
    SetUpLabelColumns(g);
    LoadRows(g, {"ACGTAC", "ACGTAC"}, dna);
    Block(g, 3, 0, 5, 1);
    g.ReverseSelection();
    // Nucleotide rows give exactly one disabling followed by one enabling. For protein rows the
    // refusal has to come before the grid is disabled, so no call is expected.
    EXPECT_EQ(host.Enabled, (dna ? std::vector<bool>{false, true} : std::vector<bool>{})) << dna;
    EXPECT_EQ(RowTexts(g), (dna ? VS{"ACATGC", "ACATGC"} : VS{"ACGTAC", "ACGTAC"}));
    g.SetHost(nullptr);
  }
}

}  // namespace
}  // namespace kest::test
