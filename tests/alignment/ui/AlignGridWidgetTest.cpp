// The alignment grid control driven by real clicks and keys, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include "alignment/ui/AlignGrid.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

using VS = std::vector<std::string>;

// Counts the cells painted.
class TCountingGrid : public TAlignGrid {
 public:
  // The count only grows; a test sets it to 0 just before the paint it wants to measure.
  int Painted = 0;

 protected:
  // The cell is still painted by the base class, so the grid looks and behaves as usual while
  // being counted.
  void DrawCell(QPainter& p, int32_t col, int32_t row, const QRect& r) override {
    ++Painted;
    TAlignGrid::DrawCell(p, col, row, r);
  }
};

// The fixture's grid has two fixed columns, names in column 0 and groups in column 1, with the
// sites after them. Row 0 is the header, so grid row r shows SequenceAt(r - 1).
class AlignGridWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Grid = std::make_unique<TCountingGrid>();
    Grid->Columns.Add("Species/Abbrv");
    Grid->Columns.Add("Group Name");
    Grid->SetFixedCols(Grid->Columns.VisibleCount());
    Grid->SetHeaderLock(std::make_shared<std::mutex>());
    Grid->resize(640, 300);
    Grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Grid.get()));
  }
  void Load(const VS& rows, const VS& names = {}) {
    TSequenceList list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto s = std::make_unique<TSequence>();
      // Rows beyond the given names are called seq1, seq2 and so on by their position.
      s->SeqName = i < names.size() ? names[i] : "seq" + std::to_string(i + 1);
      s->GroupName = i % 2 ? "odd" : "even";
      s->SetSeqData(rows[i]);
      list.Add(std::move(s));
    }
    Grid->AssignSequences(list);
    Grid->WaitForHeader();
    QApplication::processEvents();
  }
  QPoint Center(int32_t col, int32_t row) const { return Grid->CellRect(col, row).center(); }
  // Mouse events have to go to the viewport, which is the widget that receives them in a scroll
  // area; the tests send keys to the grid itself.
  QWidget* View() const { return Grid->viewport(); }
  VS Rows() const {
    VS out;
    for (int32_t i = 0; i < Grid->NoOfSeqs(); ++i) out.push_back(Grid->SequenceAt(i)->GetSeqData());
    return out;
  }
  std::unique_ptr<TCountingGrid> Grid;
};

TEST_F(AlignGridWidget, ClicksKeysAndUndo) {
  Load({"ACGTACGTAC", "ACGAACGTAC", "TCGTACGTAA"});
  // The cell of row 2 (0-based 1), site 3.
  QTest::mouseClick(View(), Qt::LeftButton, {}, Center(Grid->SiteToCol(3), 2));
  EXPECT_EQ(Grid->Col(), Grid->SiteToCol(3));
  EXPECT_EQ(Grid->Row(), 2);
  QTest::keyClick(Grid.get(), Qt::Key_Space);
  // Space puts a gap in front of site 3 and the cursor moves on with the G it stood on. Right then
  // takes it past the G, so Delete removes one of the two As behind it.
  EXPECT_EQ(Rows()[1], "AC-GAACGTAC");
  QTest::keyClick(Grid.get(), Qt::Key_Right);
  QTest::keyClick(Grid.get(), Qt::Key_Delete);
  EXPECT_EQ(Rows()[1], "AC-GACGTAC");
  // The first undo brings back the deleted A, the second takes out the gap. After both, the grid
  // counts as unmodified and the cursor is back at site 3.
  QTest::keyClick(Grid.get(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(Grid.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Rows()[1], "ACGAACGTAC");
  EXPECT_FALSE(Grid->Modified);
  EXPECT_EQ(Grid->Col(), Grid->SiteToCol(3));

  // Dragging selects a block; Delete removes it from every row in one step.
  QTest::mousePress(View(), Qt::LeftButton, {}, Center(Grid->SiteToCol(2), 1));
  // The move is built by hand so that it reports the left button as held down; without a held
  // button it would be no drag. The button that caused the event is none, as fits a move.
  QMouseEvent move(QEvent::MouseMove, Center(Grid->SiteToCol(4), 3),
                   View()->mapToGlobal(Center(Grid->SiteToCol(4), 3)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(View(), &move);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, Center(Grid->SiteToCol(4), 3));
  EXPECT_EQ(Grid->Selection(), (TGridRect{Grid->SiteToCol(2), 1, Grid->SiteToCol(4), 3}));
  QTest::keyClick(Grid.get(), Qt::Key_Delete);
  // Sites 2 to 4 go from each row: ACGTACGTAC keeps its A and the ACGTAC after site 4.
  EXPECT_EQ(Rows(), (VS{"AACGTAC", "AACGTAC", "TACGTAA"}));
  Grid->WaitForHeader();
  QApplication::processEvents();
  SaveScreenshot(Grid.get(), "align_grid_block_deleted");
  QTest::keyClick(Grid.get(), Qt::Key_Z, Qt::ControlModifier);
  // One undo is enough for the whole block; the last row stands for all three.
  EXPECT_EQ(Rows()[2], "TCGTACGTAA");
}

TEST_F(AlignGridWidget, PaintsOnlyTheVisibleCellsAndScrolls) {
  VS rows(60, std::string(4000, 'A'));
  // Each row gets its C at a different site, so no two rows are alike.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i][i] = 'C';
  Load(rows);
  // Showing and loading have painted cells already, so the count starts over. repaint() then
  // paints at once instead of waiting for the event loop.
  Grid->Painted = 0;
  Grid->viewport()->repaint();
  // The limit allows two partly visible columns and rows besides the fixed columns and the header
  // row, a tiny part of the 240,000 cells loaded.
  const int visible = (Grid->VisibleColCount() + 2 + Grid->FixedCols()) * (Grid->VisibleRowCount() + 2 + 1);
  EXPECT_GT(Grid->Painted, 0);
  EXPECT_LE(Grid->Painted, visible);
  // The scroll bar counts in columns, so its value is the leftmost scrolling column.
  Grid->horizontalScrollBar()->setValue(500);
  EXPECT_EQ(Grid->LeftCol(), 500);
  // The cursor keys bring the current cell back into view.
  QTest::mouseClick(View(), Qt::LeftButton, {}, Center(510, 5));
  EXPECT_EQ(Grid->Col(), 510);
  QTest::keyClick(Grid.get(), Qt::Key_Home);
  EXPECT_EQ(Grid->LeftCol(), Grid->FixedCols());
  QTest::keyClick(Grid.get(), Qt::Key_PageDown);
  EXPECT_GT(Grid->TopRow(), 1);
}

TEST_F(AlignGridWidget, NameEditorRenamesAndRefuses) {
  Load({"ACGT", "ACGA", "ACGG"}, {"alpha", "beta", "gamma"});
  QTest::mouseDClick(View(), Qt::LeftButton, {}, Center(0, 2));
  ASSERT_TRUE(Grid->NameEditing());
  EXPECT_EQ(Grid->NameEditor()->text(), "beta");
  EXPECT_EQ(Grid->NameEditor()->geometry().topLeft(), Grid->CellRect(0, 2).topLeft());
  SaveScreenshot(Grid.get(), "align_grid_name_editor");
  Grid->NameEditor()->selectAll();
  // The forbidden character keeps the editor open with just that character selected, so that
  // typing replaces it.
  QTest::keyClicks(Grid->NameEditor(), "b#eta");
  QTest::keyClick(Grid->NameEditor(), Qt::Key_Return);
  EXPECT_TRUE(Grid->NameEditing());
  EXPECT_EQ(Grid->NameEditor()->selectedText(), "#");
  EXPECT_EQ(RecordingUI().LastText(), "A forbidden character '#' is found.");
  Grid->NameEditor()->selectAll();
  // The blank at the end is dropped when the name is stored.
  QTest::keyClicks(Grid->NameEditor(), "delta ");
  QTest::keyClick(Grid->NameEditor(), Qt::Key_Return);
  EXPECT_FALSE(Grid->NameEditing());
  EXPECT_EQ(Grid->SequenceAt(1)->SeqName, "delta");
  QTest::keyClick(Grid.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Grid->SequenceAt(1)->SeqName, "beta");

  // The group column: an empty group is stored.
  QTest::mouseDClick(View(), Qt::LeftButton, {}, Center(1, 1));
  ASSERT_TRUE(Grid->NameEditing());
  Grid->NameEditor()->clear();
  QTest::keyClick(Grid->NameEditor(), Qt::Key_Return);
  EXPECT_EQ(Grid->SequenceAt(0)->GroupName, "");
}

TEST_F(AlignGridWidget, RowsDragAndTravelThroughTheClipboard) {
  Load({"AAAA", "CCCC", "GGGG", "TTTT"});
  // Row 1 is pressed on its name and released on row 3, which moves it to third place with the
  // rows between shifting up.
  QTest::mousePress(View(), Qt::LeftButton, {}, Center(0, 1));
  QTest::mouseRelease(View(), Qt::LeftButton, {}, Center(0, 3));
  EXPECT_EQ(Rows(), (VS{"CCCC", "GGGG", "AAAA", "TTTT"}));
  QTest::keyClick(Grid.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Rows(), (VS{"AAAA", "CCCC", "GGGG", "TTTT"}));

  // Two whole rows copied, then pasted into an empty grid.
  QTest::mouseClick(View(), Qt::LeftButton, {}, Center(0, 2));
  // The shifted click on the last column of row 3 stretches the selection over the full width of
  // rows 2 and 3.
  QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Center(Grid->ColCount() - 1, 3));
  ASSERT_TRUE(Grid->AnyRowSelected());
  QTest::keyClick(Grid.get(), Qt::Key_C, Qt::ControlModifier);
  // Five lines a row, each ended by a line break.
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.endsWith('\n'));
  EXPECT_EQ(copied.count('\n'), 10);
  // The target has one fixed column instead of two, yet names and residues both arrive.
  TAlignGrid other;
  other.Columns.Add("Species/Abbrv");
  other.SetFixedCols(1);
  other.resize(400, 200);
  other.show();
  QTest::keyClick(&other, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(other.NoOfSeqs(), 2);
  EXPECT_EQ(other.SequenceAt(0)->SeqName, "seq2");
  EXPECT_EQ(other.SequenceAt(1)->GetSeqData(), "GGGG");
}

}  // namespace
}  // namespace kest::test
