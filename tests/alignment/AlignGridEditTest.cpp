// The alignment grid's model, editing with undo, row operations, clipboard and names.
#include <gtest/gtest.h>

#include "AlignGridTestRows.h"
#include "core/PleaseWait.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

using VS = std::vector<std::string>;

// Clears the recorded UI log before a test, so that Dialogs returns just the messages the test
// itself caused, in the order they appeared.
class AlignGridEdit : public ::testing::Test {
 protected:
  void SetUp() override { RecordingUI().Clear(); }
  std::vector<std::string> Dialogs() const {
    std::vector<std::string> out;
    for (const auto& s : RecordingUI().Log())
      if (s.Kind == "dialog") out.push_back(s.Text);
    return out;
  }
  // The grid cell of 0-based row i, 1-based site s.
  void Cursor(TAlignGridCore& g, int32_t row, int32_t site) {
    // Data rows start below the fixed rows and sites to the right of the label columns, so both
    // indexes are converted. The collapse at the end drops any block left from before, which the
    // next edit would otherwise act on.
    g.SetCol(g.SiteToCol(site));
    g.SetRow(row + g.FixedRows());
    g.CollapseSelection();
  }
};

TEST_F(AlignGridEdit, EmptyGridAssignAndListTransfer) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  g.UpdateColCount();
  g.UpdateRowCount();
  // With no sequences the grid still has one row and one column beyond the fixed ones.
  EXPECT_EQ(g.RowCount(), g.FixedRows() + 1);
  EXPECT_EQ(g.ColCount(), g.FixedCols() + 1);

  TSequenceList none;
  g.AssignSequences(none);
  EXPECT_TRUE(g.IsEmpty());

  LoadRows(g, {"AC--", "ACGT-"}, true, {"a", "a"});
  EXPECT_EQ(RowNames(g), (VS{"a", "a(2)"}));
  // The longest row has five sites, its trailing gap included, and one spare column follows the
  // last site.
  EXPECT_EQ(g.ColCount(), g.FixedCols() + 5 + 1);

  TSequenceList out;
  g.GetSequenceList(out);
  // Trailing gaps are dropped on the way out, so rows of unequal length result, until
  // ForceAlignment keeps them.
  EXPECT_EQ(out.GetItems(0)->GetSeqData(), "AC");
  EXPECT_EQ(out.GetItems(1)->GetSeqData(), "ACGT");
  g.ForceAlignment = true;
  g.GetSequenceList(out);
  EXPECT_EQ(out.GetItems(0)->GetSeqData(), "AC--");

  g.SetIsDNA(false);
  // Coding needs nucleotide data: the request is ignored while the grid is not DNA.
  g.SetIsCoding(true);
  EXPECT_FALSE(g.IsCoding());
}

TEST_F(AlignGridEdit, SelectionArithmetic) {
  TAlignGridCore g;
  SetUpLabelColumns(g, true);
  LoadRows(g, {"A-CG", "ACGT"});
  // One label column selected alone still counts one site.
  g.SetSelection({0, 1, 0, 1});
  EXPECT_EQ(g.SelectedSiteCount(), 1);
  // Columns 1 to 4 are selected; column 1 holds labels, which leaves three sites.
  g.SetSelection({1, 1, 4, 2});
  EXPECT_EQ(g.LabelColumnsInSelection(), 1);
  EXPECT_EQ(g.SelectedSiteCount(), 3);
  EXPECT_FALSE(g.IsBlockSelected());
  g.SelectRow(1);
  EXPECT_TRUE(g.AnyRowSelected());

  Cursor(g, 0, 1);
  // Site 3 is counted without gaps here. In A-CG the third residue is the G, which stands at site
  // 4 of the alignment, so the cursor goes there and the two numberings differ by the one gap.
  g.GoToSite(3, false);
  EXPECT_EQ(g.Col(), g.SiteToCol(4));
  EXPECT_EQ(g.CurrentSiteNumber(false), 3);
  EXPECT_EQ(g.CurrentSiteNumber(true), 4);
}

TEST_F(AlignGridEdit, InsertGapAtCursorIsOneRecordAndUndoRestoresTheView) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"ACGTACGT", "ACGTACGT"});
  Cursor(g, 1, 3);
  // Scrolled away from the start, so that the undo has a view position to restore besides the
  // cursor.
  g.SetLeftCol(2);
  const TGridRect sel = g.Selection();
  g.InsertGap();
  ASSERT_EQ(g.UndoList.Count(), 1);
  EXPECT_EQ(g.UndoList.Last()->Kind, ukResiduesInserted);
  EXPECT_EQ(RowTexts(g)[1], "AC-GTACGT");
  // The cursor moves on with the residue it stood on, from site 3 to site 4.
  EXPECT_EQ(g.Col(), g.SiteToCol(4));
  EXPECT_TRUE(g.Modified);
  g.Undo();
  EXPECT_EQ(RowTexts(g)[1], "ACGTACGT");
  EXPECT_EQ(g.Col(), g.SiteToCol(3));
  // Row index 1 plus the one fixed row.
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.LeftCol(), 2);
  EXPECT_EQ(g.Selection(), sel);
  EXPECT_FALSE(g.Modified);
}

TEST_F(AlignGridEdit, UndoOfAnEmptyListClearsModified) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"ACGT"});
  g.Modified = true;
  g.Undo();
  EXPECT_EQ(RowTexts(g), (VS{"ACGT"}));
  // Nothing is left to take back, so the data count as unmodified even though the flag was set by
  // hand.
  EXPECT_FALSE(g.Modified);
}

// Deleting a block stores the removed text in one record or in several, depending on whether all
// selected rows reach the block's first site. Either way a single undo must bring back the rows
// and leave the list empty.
TEST_F(AlignGridEdit, BlockDeletionRecords) {
  struct Case {
    VS rows;
    int32_t records;
    VS after;
  };
  const Case cases[] = {
      // Every row reaches site 2: one record with one line per row.
      {{"ACGTA", "TTGCA", "GGGGG"}, 1, {"AA", "TA", "GG"}},
      // The middle row stops before site 2: one record per row that reaches it, one step.
      {{"ACGTA", "T", "GGGGG"}, 2, {"AA", "T", "GG"}},
  };
  for (const auto& c : cases) {
    TAlignGridCore g;
    SetUpLabelColumns(g);
    LoadRows(g, c.rows);
    g.SetCol(g.SiteToCol(2));
    g.SetRow(1);
    // Sites 2 to 4 of all three rows: ACGTA loses CGT and keeps AA.
    g.SetSelection({g.SiteToCol(2), 1, g.SiteToCol(4), 3});
    g.DeleteSelection();
    EXPECT_EQ(RowTexts(g), c.after);
    ASSERT_EQ(g.UndoList.Count(), c.records);
    if (c.records == 1) EXPECT_EQ(g.UndoList.Last()->Texts, (VS{"CGT", "TGC", "GGG"}));
    // The first record starts the step and the later ones are marked as belonging to it, which is
    // how one undo takes them all back.
    for (int32_t i = 0; i < g.UndoList.Count(); ++i) EXPECT_EQ(g.UndoList.Items(i)->Grouped, i > 0);
    g.Undo();
    EXPECT_EQ(RowTexts(g), c.rows);
    EXPECT_TRUE(g.UndoList.Empty());
  }
}

TEST_F(AlignGridEdit, PasteOfUnevenLinesPadsAndExtendsInOneStep) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  const VS rows = {"AAAAAAAAAAAA", "CCCCC", "GGGGGGGGGGGG"};
  LoadRows(g, rows);
  // In the first row nine residues stay before the cursor, TT padded to TT-- goes in at site 10,
  // and the remaining three residues move to the right, 16 sites in all.
  Cursor(g, 0, 10);
  g.PasteBlock({"TT", "TTTT", "TTT"});
  // Lines of rows at least 10 long are padded to 4; the short row is first extended to site 9.
  EXPECT_EQ(RowTexts(g), (VS{"AAAAAAAAATT--AAA", "CCCCC----TTTT", "GGGGGGGGGTTT-GGG"}));
  g.Undo();
  EXPECT_EQ(RowTexts(g), rows);
  EXPECT_TRUE(g.UndoList.Empty());
}

TEST_F(AlignGridEdit, MarksFollowTheirResidue) {
  struct Case {
    int32_t site, count, markAfter;
  };
  // The mark is on site 7. Deleting sites 2 to 4 in front of it moves it to 4, deleting a range
  // that covers it (6 to 7, or 7 alone) clears it to 0, and deleting behind it leaves it at 7.
  const Case cases[] = {{2, 3, 4}, {6, 2, 0}, {7, 1, 0}, {8, 2, 7}};
  for (const auto& c : cases) {
    TAlignGridCore g;
    SetUpLabelColumns(g);
    LoadRows(g, {"ACGTACGTAC"});
    g.SetMarkedSite(0, 7);
    g.DeleteResidues(0, c.site, c.count);
    EXPECT_EQ(g.SequenceAt(0)->MarkedSite, c.markAfter) << c.site;
    g.Undo();
    // The cleared mark comes back with its residue.
    EXPECT_EQ(g.SequenceAt(0)->MarkedSite, 7) << c.site;
  }
}

// Records the please-wait windows the grid opens.
class TWaitRecordingUI : public TRecordingUIServices {
 public:
  // Logs just the calls the test compares: the show, the caption and the cancel button setting.
  // The remaining methods are stubs the interface demands.
  struct TView : IPleaseWaitView {
    explicit TView(std::vector<std::string>& log) : Log(log) {}
    void Show() override { Log.push_back("show"); }
    void Hide() override {}
    void Close() override {}
    void SetVisible(bool) override {}
    bool Visible() const override { return true; }
    void SetCaption(const std::string& t) override { Log.push_back("caption " + t); }
    void SetAction(const std::string&) override {}
    void SetBarPosition(int) override {}
    void SetShowCancel(bool on) override { Log.push_back(on ? "cancel" : "no cancel"); }
    bool CancelButtonShown() const override { return false; }
    bool CancelPressed() const override { return false; }
    void SetMarquee() override {}
    void SetTimerEnabled(bool) override {}
    void SetPosition(TPosition) override {}
    void ProcessMessages() override {}
    // A reference to the list of the owning UI object, so the entries can still be read after the
    // window is gone. The UI object must outlive its views.
    std::vector<std::string>& Log;
  };
  std::unique_ptr<IPleaseWaitView> CreatePleaseWaitView() override { return std::make_unique<TView>(Log); }
  std::vector<std::string> Log;
};

// Checks both sides of the limit: undo with 50 records in the list opens no window, with 51 it
// does.
TEST_F(AlignGridEdit, PleaseWaitOnlyAboveFiftyRecords) {
  for (int records : {50, 51}) {
    TWaitRecordingUI ui;
    IUIServices* previous = SetUIServices(&ui);
    {
      // The inner block destroys the grid while the recording services are still installed; they
      // are taken out afterwards, before ui itself goes out of scope.
      TAlignGridCore g;
      SetUpLabelColumns(g);
      LoadRows(g, {"ACGT"});
      // Separate calls leave separate records, so one undo lowers the count by one.
      for (int i = 0; i < records; ++i) g.InsertResidues(0, 1, "-");
      g.Undo();
      EXPECT_EQ(g.UndoList.Count(), records - 1);
    }
    SetUIServices(previous);
    if (records == 50)
      EXPECT_TRUE(ui.Log.empty());
    else
      EXPECT_EQ(ui.Log, (VS{"no cancel", "caption Undoing last operation", "show"}));
  }
}

TEST_F(AlignGridEdit, DeletedRowsComeBackInOneStep) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"AAAA", "CCCC", "GGGG", "TTTT", "ACAC", "GTGT"});
  // Distinct values in all fields show whether a row comes back with its own data and not just its
  // name and residues. The marks run from 1 to 4 and then start again, because the rows have four
  // sites.
  for (int32_t i = 0; i < 6; ++i) {
    TSequence* s = g.SequenceAt(i);
    s->Description = "info" + std::to_string(i);
    s->SeqId = "label" + std::to_string(i);
    s->GroupName = "g" + std::to_string(i);
    s->MarkedSite = i % 4 + 1;
  }
  Cursor(g, 2, 2);
  // Grid rows 2 to 4 over the full width of sites are s2, s3 and s4. Selected like this they are
  // removed as rows instead of being emptied.
  g.SetSelection({g.FixedCols(), 2, g.ColCount() - 1, 4});
  g.DeleteSelection();
  EXPECT_EQ(RowNames(g), (VS{"s1", "s5", "s6"}));
  g.Undo();
  EXPECT_TRUE(g.UndoList.Empty());
  EXPECT_EQ(RowNames(g), (VS{"s1", "s2", "s3", "s4", "s5", "s6"}));
  for (int32_t i = 0; i < 6; ++i) {
    const TSequence* s = g.SequenceAt(i);
    EXPECT_EQ(s->Description, "info" + std::to_string(i));
    EXPECT_EQ(s->SeqId, "label" + std::to_string(i));
    EXPECT_EQ(s->GroupName, "g" + std::to_string(i));
    EXPECT_EQ(s->MarkedSite, i % 4 + 1);
  }
  EXPECT_EQ(RowTexts(g)[3], "TTTT");
}

TEST_F(AlignGridEdit, DeletedGapsOfSeveralRowsComeBackInOneUndo) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  const VS rows{"AC--GT-A", "A-CGT", "ACGTACGT", "--A-C---"};
  LoadRows(g, rows);
  // The mark sits on the last residue of AC--GT-A, which moves to site 5 when the three gaps go,
  // so undo has to move the mark back as well.
  g.SetMarkedSite(0, 8);
  Cursor(g, 0, 2);
  g.SetSelection({g.FixedCols(), 1, g.ColCount() - 1, 4});
  const TGridRect sel = g.Selection();
  const int32_t cols = g.ColCount();
  g.DeleteGaps();
  EXPECT_EQ(RowTexts(g), (VS{"ACGTA", "ACGT", "ACGTACGT", "AC"}));
  // The third row has no gaps and keeps its eight sites, so the width of the grid does not change.
  EXPECT_EQ(g.ColCount(), cols);
  g.Undo();
  EXPECT_TRUE(g.UndoList.Empty());
  EXPECT_EQ(RowTexts(g), rows);
  EXPECT_EQ(g.SequenceAt(0)->MarkedSite, 8);
  EXPECT_EQ(g.ColCount(), cols);
  EXPECT_EQ(g.Selection(), sel);
  EXPECT_EQ(g.Col(), g.SiteToCol(2));
  EXPECT_FALSE(g.Modified);
}

TEST_F(AlignGridEdit, InsertedListGoesBeforeTheCurrentRowAndLeavesInOneUndo) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"A", "C", "G", "T", "AA", "CC"});
  // Row index 4 is s5, so the three new rows land between s4 and s5.
  Cursor(g, 4, 1);
  TSequenceOwners list;
  list.push_back(MakeSeq("x", "TTT"));
  list.push_back(MakeSeq("y", "GGG"));
  list.push_back(MakeSeq("z", "CCC"));
  g.InsertSequences(list);
  EXPECT_EQ(RowNames(g), (VS{"s1", "s2", "s3", "s4", "x", "y", "z", "s5", "s6"}));
  // The grid has taken over the sequences, which leaves empty pointers in the caller's list.
  EXPECT_EQ(list[0], nullptr);
  g.Undo();
  EXPECT_EQ(RowNames(g), (VS{"s1", "s2", "s3", "s4", "s5", "s6"}));
}

TEST_F(AlignGridEdit, BlankRowTakesTheNextFreeNumber) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"A", "C", "G"}, true, {"a", "Sequence 4", "b"});
  Cursor(g, 0, 1);
  g.AddBlankSequence();
  // Number 4 is taken, so the new row becomes 5; the free numbers 1 to 3 are not picked. Unlike an
  // inserted list, the blank row goes below the current one.
  EXPECT_EQ(RowNames(g), (VS{"a", "Sequence 5", "Sequence 4", "b"}));
  TAlignGridCore empty;
  SetUpLabelColumns(empty);
  empty.AddBlankSequence();
  EXPECT_EQ(RowNames(empty), (VS{"Sequence 1"}));
}

TEST_F(AlignGridEdit, FastaTextFromTheClipboard) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"ACGT"});
  TSequenceOwners list;
  // Text before the first header is skipped, the name ends at the first space and the rest becomes
  // the description. Blanks and empty lines inside the residues disappear, so AC GT and TT join to
  // ACGTTT. The record without residues is left out, hence two sequences and not three.
  g.ParseFastaLines({"junk", ">ab_c  two words", "AC GT", "", "TT", ">empty", ">n2", "GG"}, list, true);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->SeqName, "ab_c");
  EXPECT_EQ(list[0]->Description, "two words");
  EXPECT_EQ(list[0]->GetSeqData(), "ACGTTT");
  EXPECT_EQ(list[1]->SeqName, "n2");

  struct Case {
    std::string text;
    int answer;
    std::string question;
    std::size_t rowsAfter;
  };
  // The grid starts with one row. Ignore adds both records and gives three rows; Cancel adds
  // neither, even though the second record of the last case is valid. The kind of question follows
  // from the first offending letter: E belongs to protein data, J to no accepted data.
  const Case cases[] = {
      {">p\nACEG\n>q\nJJ\n", mrIgnore, "You may insert protein data in DNA data. Continue?", 3},
      {">p\nACJG\n>q\nEE\n", mrIgnore, "Invalid character 'J' found. Continue?", 3},
      {">p\nACJG\n>q\nAC\n", mrCancel, "Invalid character 'J' found. Continue?", 1},
  };
  for (const auto& c : cases) {
    TAlignGridCore h;
    SetUpLabelColumns(h);
    LoadRows(h, {"ACGT"});
    // Dialogs returns the whole log, so it is emptied for each case, and the answer is queued
    // before the paste that asks for it.
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(c.answer);
    h.Host().SetClipboardText(c.text);
    h.PasteFromClipboard();
    // One question: after Ignore no later record is examined.
    EXPECT_EQ(Dialogs(), (VS{c.question}));
    EXPECT_EQ(h.NoOfSeqs(), static_cast<int32_t>(c.rowsAfter));
  }
}

TEST_F(AlignGridEdit, RowTransferText) {
  TAlignGridCore src;
  SetUpLabelColumns(src);
  LoadRows(src, {"ACGT", "AC-T", "GGGG"});
  src.SequenceAt(0)->Description = "note";
  src.SelectRow(0);
  src.SetSelection({src.FixedCols(), 1, src.ColCount() - 1, 2});
  src.CopyToClipboard();
  const std::string text = src.Host().ClipboardText();
  // A row takes five lines: the name after #, the description, a line that is empty here, the data
  // kind and the residues. Gaps travel with the residues.
  EXPECT_EQ(text, "#s1\nnote\n\n1\nACGT\n#s2\n\n\n1\nAC-T\n");

  TAlignGridCore empty;
  SetUpLabelColumns(empty);
  empty.Host().SetClipboardText(text);
  EXPECT_TRUE(empty.CanPaste());
  empty.PasteFromClipboard();
  EXPECT_EQ(RowNames(empty), (VS{"s1", "s2"}));
  EXPECT_EQ(RowTexts(empty), (VS{"ACGT", "AC-T"}));
  EXPECT_EQ(empty.SequenceAt(0)->Description, "note");

  // Eleven lines: two rows, the eleventh line ignored.
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"TTTT"});
  // Ten lines make two complete rows, which with the existing one gives three.
  g.Host().SetClipboardText(text + "#extra\n");
  g.PasteFromClipboard();
  EXPECT_EQ(g.NoOfSeqs(), 3);

  // Protein rows into a nucleotide grid: one question; Cancel inserts nothing.
  TAlignGridCore n;
  SetUpLabelColumns(n);
  LoadRows(n, {"TTTT"});
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrCancel);
  // The fourth line of each row is 0 here, where the nucleotide rows copied above have 1.
  n.Host().SetClipboardText("#p\n\n\n0\nMKV\n#q\n\n\n0\nLLV\n");
  n.PasteFromClipboard();
  EXPECT_EQ(Dialogs(), (VS{"You are inserting protein data in DNA data. Continue?"}));
  EXPECT_EQ(n.NoOfSeqs(), 1);
}

TEST_F(AlignGridEdit, PastedBlockTextIsCheckedOncePerLine) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"ACGT", "ACGT", "ACGT"});
  // Two answers for two questions: AJJ asks once despite its two bad letters, AC does not ask, and
  // ZZ asks once.
  RecordingUI().QueueAnswer(mrIgnore);
  RecordingUI().QueueAnswer(mrIgnore);
  Cursor(g, 0, 2);
  g.Host().SetClipboardText("AJJ\nAC\nZZ\n");
  g.PasteFromClipboard();
  EXPECT_EQ(Dialogs(), (VS{"Invalid character found. Continue?", "Invalid character found. Continue?"}));
  // Lines are padded to the longest, three sites, before they go in at site 2, so AC becomes AC-
  // and the rows stay aligned.
  EXPECT_EQ(RowTexts(g), (VS{"AAJJCGT", "AAC-CGT", "AZZ-CGT"}));
}

TEST_F(AlignGridEdit, RowMovesAndTheirUndo) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"A", "C", "G", "T"});
  // The saved DNA is kept by row position, so it has to move along with the rows and back again on
  // undo.
  g.SavedDNA = {"a", "c", "g", "t"};
  g.SelectRow(0);
  g.SetSelection({g.FixedCols(), 1, g.ColCount() - 1, 2});
  g.MoveSelectedRowsDown();
  g.MoveSelectedRowsDown();
  EXPECT_EQ(RowNames(g), (VS{"s3", "s4", "s1", "s2"}));
  EXPECT_EQ(g.SavedDNA, (std::vector<std::optional<std::string>>{"g", "t", "a", "c"}));
  // Two moves were two steps, so two undos are needed.
  g.Undo();
  g.Undo();
  EXPECT_EQ(RowNames(g), (VS{"s1", "s2", "s3", "s4"}));
  EXPECT_EQ(g.SavedDNA, (std::vector<std::optional<std::string>>{"a", "c", "g", "t"}));

  g.RowsLocked = true;
  g.SetSelection({1, 1, 3, 3});
  // With the rows locked the move is refused, yet the selection still shrinks to the cursor cell.
  g.RowMoved(false, 1, 3);
  EXPECT_EQ(RowNames(g), (VS{"s1", "s2", "s3", "s4"}));
  EXPECT_EQ(g.Selection(), (TGridRect{g.Col(), g.Row(), g.Col(), g.Row()}));
}

TEST_F(AlignGridEdit, ConservedCountsAreRebuiltOnlyAfterRowsChanged) {
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"ACGT", "ACGA"});
  g.HighlightConserved = true;
  g.Invalidate();
  EXPECT_EQ(g.SiteCounts.Sites(), 4);
  EXPECT_TRUE(g.IsConservedResidue('A', 0));
  // A repaint without a change of rows keeps the counts it has.
  g.SequenceAt(0)->SetSeqData("TCGTTT");
  g.Invalidate();
  EXPECT_EQ(g.SiteCounts.Sites(), 4);
  Cursor(g, 1, 1);
  g.InsertGap();
  g.Invalidate();
  // The gap in the second row was a real edit, so the counts now also take in the six sites set
  // directly in the first row. Site 0 holds T against a gap and is not conserved.
  EXPECT_EQ(g.SiteCounts.Sites(), 6);
  EXPECT_FALSE(g.IsConservedResidue('T', 0));
}

TEST_F(AlignGridEdit, NameRepair) {
  struct Case {
    std::string name;
    std::string repaired;
  };
  // Forbidden characters and a leading underscore are dropped, while an underscore further in
  // stays. An empty name gets the next number after Sequence 1, and abc becomes abc(3) because abc
  // and abc(2) are in the grid. Overlong names are cut to 1021 characters plus three dots, 1024 in
  // all.
  const Case cases[] = {
      {"x#y", "xy"},
      {"", "Sequence 2"},
      {"abc", "abc(3)"},
      {"_ab", "ab"},
      {"a_b", "a_b"},
      {std::string(1030, 'q'), std::string(1021, 'q') + "..."},
      {"O'Brien's strain", "O'Brien's strain"},
      {"Ñandú común", "Ñandú común"},
  };
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"A", "C", "G"}, true, {"abc", "abc", "Sequence 1"});
  EXPECT_EQ(RowNames(g), (VS{"abc", "abc(2)", "Sequence 1"}));
  for (const auto& c : cases) {
    // The sequence is never added to the grid, so all cases are compared with the same three
    // names.
    TSequence s;
    s.SeqName = c.name;
    g.MakeNameValid(s);
    EXPECT_EQ(s.SeqName, c.repaired) << c.name.substr(0, 10);
  }
  // Positions count from 1; for an overlong name the result is the first position past the limit
  // of 1024.
  EXPECT_EQ(g.InvalidNameCharPos(std::string(1030, 'q')), 1025);
  EXPECT_EQ(g.InvalidNameCharPos("ab#"), 3);
}

TEST_F(AlignGridEdit, FinishedNameEdits) {
  struct Case {
    std::string text;
    bool closes;
    std::string nameAfter;
    std::string error;
    int32_t records;
  };
  // Trailing blanks are removed before the checks, so "s2 " collides with the second row while "s1
  // " is no change and leaves no record. A rejected text keeps the editor open with one message
  // and the old name. Empty text closes it quietly, also with the old name.
  const Case cases[] = {
      {"s1  ", true, "s1", "", 0},
      {"s2 ", false, "s1", "The sequence name already exists. An unique name is required.", 0},
      {"_ab", false, "s1", "'_' is forbidden for the first character in the Kest format.", 0},
      {"a#b", false, "s1", "A forbidden character '#' is found.", 0},
      {"a_b", true, "a_b", "", 1},
      {"", true, "s1", "", 0},
  };
  for (const auto& c : cases) {
    TAlignGridCore g;
    SetUpLabelColumns(g);
    LoadRows(g, {"A", "C"});
    RecordingUI().Clear();
    int32_t pos = 0;
    EXPECT_EQ(g.FinishNameEditText(0, c.text, pos), c.closes) << c.text;
    EXPECT_EQ(g.SequenceAt(0)->SeqName, c.nameAfter) << c.text;
    EXPECT_EQ(g.UndoList.Count(), c.records) << c.text;
    EXPECT_EQ(Dialogs(), c.error.empty() ? VS{} : VS{c.error}) << c.text;
  }
  TAlignGridCore g;
  SetUpLabelColumns(g);
  LoadRows(g, {"A"});
  g.SequenceAt(0)->GroupName = "g";
  int32_t pos = 0;
  // Unlike a name, a group may be emptied: the empty text is stored, and undo brings the old group
  // back.
  EXPECT_TRUE(g.FinishGroupEditText(0, "", pos));
  EXPECT_EQ(g.SequenceAt(0)->GroupName, "");
  g.Undo();
  EXPECT_EQ(g.SequenceAt(0)->GroupName, "g");
}

}  // namespace
}  // namespace kest::test
