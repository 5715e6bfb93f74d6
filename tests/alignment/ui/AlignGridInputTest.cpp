// The alignment grid's key, mouse and sort rules, driven by real keys and clicks offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <functional>

#include "alignment/ui/AlignGrid.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

using VS = std::vector<std::string>;

// Drives a real TAlignGrid, shown offscreen at a fixed size, through Qt key and mouse events and
// then reads back its rows, selection and scroll position. Each test gets a fresh grid from SetUp
// and fills it with Load. Grid column 0 holds the names and grid row 0 the header. Sites count
// from 1 and go through Site() to become columns, while SequenceAt counts from 0, so grid row r
// shows SequenceAt(r - 1).
class AlignGridInput : public ::testing::Test {
 public:
  void SetUp() override {
    RecordingUI().Clear();
    Grid = std::make_unique<TAlignGrid>();
    Grid->Columns.Add("Species/Abbrv");
    // The fixed column count is read from Columns, so the name column has to be added first.
    Grid->SetFixedCols(Grid->Columns.VisibleCount());
    Grid->SetHeaderLock(std::make_shared<std::mutex>());
    Grid->resize(400, 220);
    Grid->show();
    // Clicks aim at cell rectangles and several tests read how many rows and columns are visible,
    // so the window must be up first. A failed ASSERT in SetUp makes gtest skip the test body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Grid.get()));
  }
  // Replaces the grid's contents with one sequence per entry of rows. Where names runs short the
  // name becomes "seq" plus the 1-based position, so Load({"AC", "GT"}) gives seq1 and seq2. It
  // can be called repeatedly on one grid, as KeyRules does.
  void Load(const VS& rows, const VS& names = {}) {
    TSequenceList list;
    list.IsDNA = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto s = std::make_unique<TSequence>();
      s->SeqName = i < names.size() ? names[i] : "seq" + std::to_string(i + 1);
      s->SetSeqData(rows[i]);
      list.Add(std::move(s));
    }
    Grid->AssignSequences(list);
    // The header is waited for and pending events are run here, so that a test's first click meets
    // a settled grid.
    Grid->WaitForHeader();
    QApplication::processEvents();
  }
  QPoint Center(int32_t col, int32_t row) const { return Grid->CellRect(col, row).center(); }
  QWidget* View() const { return Grid->viewport(); }
  // Takes grid coordinates, not sites: column 0 hits a name and row 0 the header. The cell has to
  // be scrolled into view, because the click lands on its pixel position.
  void Click(int32_t col, int32_t row, Qt::KeyboardModifiers m = {}) {
    QTest::mouseClick(View(), Qt::LeftButton, m, Center(col, row));
  }
  // Sends a move with the left button held. For a move event Qt expects NoButton as the button
  // that changed and LeftButton in the set of buttons that are down. sendEvent returns only after
  // the grid has handled it, so state can be checked at once. The press and the release are left
  // to the caller.
  void DragTo(const QPoint& p) {
    QMouseEvent move(QEvent::MouseMove, p, View()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(View(), &move);
  }
  VS Rows() const {
    VS out;
    for (int32_t i = 0; i < Grid->NoOfSeqs(); ++i) out.push_back(Grid->SequenceAt(i)->GetSeqData());
    return out;
  }
  int32_t Site(int32_t s) const { return Grid->SiteToCol(s); }
  std::unique_ptr<TAlignGrid> Grid;
};

// One row of the KeyRules table: starting sequences, the two permission flags, a selection, one
// keystroke and the expected result. When Text is set it is typed and Key and Mods are ignored,
// which is why those cases carry 0 and {}.
struct TKeyCase {
  const char* Name;
  VS Before;
  bool Edit, Align;
  // Clicks that set up the selection, on the grid under test.
  std::function<void(AlignGridInput&)> Select;
  int Key;
  Qt::KeyboardModifiers Mods;
  const char* Text;  // a typed character instead of Key
  VS After;
  // The cursor's site afterwards; 0 when it does not matter.
  int32_t CursorSite;
};

TEST_F(AlignGridInput, KeyRules) {
  // These helpers return closures that run later, inside the case loop. The inner lambdas capture
  // by copy because the helper's parameters are gone by then.
  auto cell = [](int32_t site, int32_t row) {
    return [=](AlignGridInput& t) { t.Click(t.Site(site), row); };
  };
  // Clicks one corner and Shift-clicks the opposite one. block(2, 1, 4, 2) selects sites 2 to 4 in
  // rows 1 and 2.
  auto block = [](int32_t s1, int32_t r1, int32_t s2, int32_t r2) {
    return [=](AlignGridInput& t) {
      t.Click(t.Site(s1), r1);
      t.Click(t.Site(s2), r2, Qt::ShiftModifier);
    };
  };
  // A click on the name in column 0 selects the whole row.
  auto row = [](int32_t r) { return [=](AlignGridInput& t) { t.Click(0, r); }; };
  const VS two{"AC-GT", "AC-GT"};
  // A block moves only if all its rows have a gap to move into: in "AC-GT" over "ACTGT" the T at
  // site 3 holds both rows back. Backspace removes the site before the cursor, so from site 3
  // "ACGT" becomes "AGT" with the cursor on 2. A typed letter overwrites and steps right, and one
  // past the end it appends. A dash or blank inserts a gap before the cursor and needs
  // AlignEnabled, even with EditEnabled on.
  const std::vector<TKeyCase> cases = {
      {"Alt+Right with room",
       two,
       true,
       true,
       block(2, 1, 2, 2),
       Qt::Key_Right,
       Qt::AltModifier,
       nullptr,
       {"A-CGT", "A-CGT"},
       3},
      {"Alt+Right without room",
       {"AC-GT", "ACTGT"},
       true,
       true,
       block(2, 1, 2, 2),
       Qt::Key_Right,
       Qt::AltModifier,
       nullptr,
       {"AC-GT", "ACTGT"},
       2},
      {"Alt+Left with room",
       {"-ACGT", "-ACGT"},
       true,
       true,
       block(2, 1, 3, 2),
       Qt::Key_Left,
       Qt::AltModifier,
       nullptr,
       {"AC-GT", "AC-GT"},
       0},
      {"Alt+Left at the first site",
       {"ACGT-", "ACGT-"},
       true,
       true,
       block(1, 1, 2, 2),
       Qt::Key_Left,
       Qt::AltModifier,
       nullptr,
       {"ACGT-", "ACGT-"},
       0},
      {"Alt+Left with AlignEnabled off",
       {"-ACGT", "-ACGT"},
       true,
       false,
       block(2, 1, 3, 2),
       Qt::Key_Left,
       Qt::AltModifier,
       nullptr,
       {"-ACGT", "-ACGT"},
       0},
      {"Alt+Up on row 1",
       {"AAAA", "CCCC"},
       true,
       true,
       row(1),
       Qt::Key_Up,
       Qt::AltModifier,
       nullptr,
       {"AAAA", "CCCC"},
       0},
      {"Alt+Up on row 2",
       {"AAAA", "CCCC"},
       true,
       true,
       row(2),
       Qt::Key_Up,
       Qt::AltModifier,
       nullptr,
       {"CCCC", "AAAA"},
       0},
      {"Backspace with EditEnabled",
       {"ACGT", "ACGT"},
       true,
       true,
       cell(3, 1),
       Qt::Key_Backspace,
       {},
       nullptr,
       {"AGT", "ACGT"},
       2},
      {"Backspace on a gap with AlignEnabled",
       {"A-GT", "ACGT"},
       false,
       true,
       cell(3, 1),
       Qt::Key_Backspace,
       {},
       nullptr,
       {"AGT", "ACGT"},
       2},
      {"Backspace on a residue with AlignEnabled",
       {"ACGT", "ACGT"},
       false,
       true,
       cell(3, 1),
       Qt::Key_Backspace,
       {},
       nullptr,
       {"ACGT", "ACGT"},
       3},
      {"Backspace at the first site",
       {"ACGT", "ACGT"},
       true,
       true,
       cell(1, 1),
       Qt::Key_Backspace,
       {},
       nullptr,
       {"ACGT", "ACGT"},
       1},
      {"Delete on whole rows with EditEnabled",
       {"AAAA", "CCCC", "GGGG"},
       true,
       true,
       row(2),
       Qt::Key_Delete,
       {},
       nullptr,
       {"AAAA", "GGGG"},
       0},
      {"Delete on whole rows without EditEnabled",
       {"AAAA", "CCCC", "GGGG"},
       false,
       true,
       row(2),
       Qt::Key_Delete,
       {},
       nullptr,
       {"AAAA", "CCCC", "GGGG"},
       0},
      {"Delete on a block without EditEnabled drops its gaps",
       {"A-C-GT", "AC--GT"},
       false,
       true,
       block(2, 1, 4, 2),
       Qt::Key_Delete,
       {},
       nullptr,
       {"ACGT", "ACGT"},
       0},
      {"Ctrl+Delete drops the gaps in the block",
       {"A-C-GT", "A--CGT"},
       true,
       true,
       block(2, 1, 4, 2),
       Qt::Key_Delete,
       Qt::ControlModifier,
       nullptr,
       {"ACGT", "ACGT"},
       0},
      {"- with AlignEnabled", {"ACGT", "ACGT"}, true, true, cell(2, 2), 0, {}, "-", {"ACGT", "A-CGT"}, 3},
      {"- without AlignEnabled", {"ACGT", "ACGT"}, true, false, cell(2, 2), 0, {}, "-", {"ACGT", "ACGT"}, 2},
      {"blank with AlignEnabled", {"ACGT", "ACGT"}, true, true, cell(1, 1), 0, {}, " ", {"-ACGT", "ACGT"}, 2},
      {"blank without AlignEnabled",
       {"ACGT", "ACGT"},
       false,
       false,
       cell(1, 1),
       0,
       {},
       " ",
       {"ACGT", "ACGT"},
       1},
      {"a typed as a", {"CCCC", "CCCCCCCC"}, true, true, cell(2, 1), 0, {}, "a", {"CaCC", "CCCCCCCC"}, 3},
      {"a at the last residue stops one past it",
       {"CCCC", "CCCCCCCC"},
       true,
       true,
       cell(4, 1),
       0,
       {},
       "a",
       {"CCCa", "CCCCCCCC"},
       5},
      {"a one past the last residue appends",
       {"CCCC", "CCCCCCCC"},
       true,
       true,
       cell(5, 1),
       0,
       {},
       "g",
       {"CCCCg", "CCCCCCCC"},
       6},
      {"upper case typed as upper case",
       {"CCCC", "CCCC"},
       true,
       true,
       cell(1, 2),
       0,
       {},
       "G",
       {"CCCC", "GCCC"},
       2},
      {"a letter without EditEnabled",
       {"CCCC", "CCCC"},
       false,
       true,
       cell(2, 1),
       0,
       {},
       "a",
       {"CCCC", "CCCC"},
       2},
      {"a letter outside the nucleotide set",
       {"CCCC", "CCCC"},
       true,
       true,
       cell(2, 1),
       0,
       {},
       "x",
       {"CCCC", "CCCC"},
       2},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case reloads the same grid and sets both flags again, so no case depends on the one
    // before it.
    Load(c.Before);
    Grid->EditEnabled = c.Edit;
    Grid->AlignEnabled = c.Align;
    c.Select(*this);
    if (c.Text)
      QTest::keyClicks(Grid.get(), QString::fromLatin1(c.Text));
    else
      QTest::keyClick(Grid.get(), static_cast<Qt::Key>(c.Key), c.Mods);
    EXPECT_EQ(Rows(), c.After);
    // Sites start at 1, which leaves 0 free to mean that the cursor is not checked.
    if (c.CursorSite) EXPECT_EQ(Grid->Col(), Site(c.CursorSite));
    // Every edit is one undo step.
    if (Rows() != c.Before) {
      // Some cases change the rows with EditEnabled off, such as Backspace on a gap, so it is
      // switched on before the undo. A single Ctrl+Z must bring back all rows, also when the key
      // changed two of them. Cases that changed nothing are left out, as they have no step to take
      // back.
      Grid->EditEnabled = true;
      QTest::keyClick(Grid.get(), Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(Rows(), c.Before);
    }
  }
}

TEST_F(AlignGridInput, MovedBlocksAndRowsStaySelected) {
  // The C at site 2 has two gaps to its right in rows 1 and 2, so it can move to site 3 and then 4
  // before it meets the G. Row 3 has no gaps but lies outside the block and does not hold it back.
  Load({"AC--GT", "AC--GT", "ACGTAA"});
  Click(Site(2), 1);
  Click(Site(2), 2, Qt::ShiftModifier);
  QTest::keyClick(Grid.get(), Qt::Key_Right, Qt::AltModifier);
  QTest::keyClick(Grid.get(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(Rows(), (VS{"A--CGT", "A--CGT", "ACGTAA"}));
  // The selection travels with the residues. That is what lets repeated key presses go on moving
  // the same block.
  EXPECT_EQ(Grid->Selection(), (TGridRect{Site(4), 1, Site(4), 2}));
  // No room left: the third move does nothing.
  QTest::keyClick(Grid.get(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(Rows()[0], "A--CGT");

  Click(0, 3);
  QTest::keyClick(Grid.get(), Qt::Key_Up, Qt::AltModifier);
  // Row 3 has changed places with row 2. Rows() counts from 0, so grid row 2 is index 1.
  EXPECT_EQ(Rows()[1], "ACGTAA");
  EXPECT_TRUE(Grid->IsRowSelected(2));
  QTest::keyClick(Grid.get(), Qt::Key_Escape);
  EXPECT_FALSE(Grid->AnyRowSelected());
  // Escape also leaves the selection a single column wide.
  EXPECT_EQ(Grid->Selection().Left, Grid->Selection().Right);
}

TEST_F(AlignGridInput, CtrlArrowsPageWholeColumnsAndRows) {
  Load(VS(40, std::string(300, 'A')));
  const int32_t page = Grid->VisibleColCount();
  // Keeps a page well below the 300 sites, so the first page step cannot already run into the last
  // site.
  ASSERT_LT(page, 100);
  QTest::mouseClick(View(), Qt::LeftButton, {}, Center(Site(1), 0));
  // A header click selects the column from the header row down to the last row.
  ASSERT_EQ(Grid->Selection(), (TGridRect{Site(1), 0, Site(1), Grid->RowCount() - 1}));
  QTest::keyClick(Grid.get(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Grid->Selection().Left, Site(1 + page));
  EXPECT_EQ(Grid->Selection().Right, Site(1 + page));
  // Together these two checks say that the target column lies within the visible range, without
  // fixing where in the view it ends up.
  EXPECT_LE(Grid->LeftCol(), Site(1 + page));
  EXPECT_GT(Grid->LeftCol() + Grid->VisibleColCount(), Site(1 + page));
  QTest::keyClick(Grid.get(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(Grid->Selection().Left, Site(1));
  // Column 0 is fixed, so scrolled fully left means that LeftCol equals the number of fixed
  // columns, not 0.
  EXPECT_EQ(Grid->LeftCol(), Grid->FixedCols());
  // Not before the first site, not beyond the last.
  QTest::keyClick(Grid.get(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(Grid->Selection().Left, Site(1));
  // Enough presses to overshoot whatever the page size: with a page of 30 it is 15 presses, or 450
  // sites. The selection must stop at site 300.
  for (int i = 0; i < 400 / page + 2; ++i) QTest::keyClick(Grid.get(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Grid->Selection().Left, Site(300));
  // Plain arrows move the band by one column.
  QTest::keyClick(Grid.get(), Qt::Key_Left);
  EXPECT_EQ(Grid->Selection(), (TGridRect{Site(299), 0, Site(299), Grid->RowCount() - 1}));

  // The same paging for a whole selected row: Ctrl+Down moves the selection by the number of
  // visible rows, from row 1 to row 1 + rows, and Ctrl+Up takes it back.
  const int32_t rows = Grid->VisibleRowCount();
  Click(0, 1);
  QTest::keyClick(Grid.get(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_TRUE(Grid->IsRowSelected(1 + rows));
  EXPECT_FALSE(Grid->IsRowSelected(1));
  EXPECT_GT(Grid->TopRow() + Grid->VisibleRowCount(), 1 + rows);
  QTest::keyClick(Grid.get(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_TRUE(Grid->IsRowSelected(1));
  EXPECT_EQ(Rows(), VS(40, std::string(300, 'A')));
}

TEST_F(AlignGridInput, ClicksOnNamesAndHeader) {
  Load({"AAAAAA", "CCCCCC", "GGGGGG", "TTTTTT"});
  // Shift on a name stretches a row selection from its anchor.
  Click(0, 1);
  Click(0, 3, Qt::ShiftModifier);
  EXPECT_TRUE(Grid->AnyRowSelected());
  EXPECT_EQ(Grid->Selection().Top, 1);
  EXPECT_EQ(Grid->Selection().Bottom, 3);
  // Without whole rows selected it picks the clicked row alone.
  Click(Site(2), 2);
  Click(0, 4, Qt::ShiftModifier);
  EXPECT_EQ(Grid->Selection().Top, 4);
  EXPECT_EQ(Grid->Selection().Bottom, 4);
  EXPECT_TRUE(Grid->IsRowSelected(4));

  // A drag along the header extends the columns; over the names it leaves them.
  QTest::mousePress(View(), Qt::LeftButton, {}, Center(Site(2), 0));
  DragTo(Center(Site(5), 0));
  const TGridRect cols{Site(2), 0, Site(5), Grid->RowCount() - 1};
  EXPECT_EQ(Grid->Selection(), cols);
  DragTo(Center(0, 2));
  EXPECT_EQ(Grid->Selection(), cols);
  // The button is released at the end of each drag, so the next press starts a new one.
  QTest::mouseRelease(View(), Qt::LeftButton, {}, Center(0, 2));
  // Shift on the header stretches the band from its anchor.
  Click(Site(3), 0, Qt::ShiftModifier);
  // The anchor is still site 2, where the drag began, so the band shrinks from sites 2 to 5 down
  // to 2 to 3.
  EXPECT_EQ(Grid->Selection(), (TGridRect{Site(2), 0, Site(3), Grid->RowCount() - 1}));

  // A drag over the data that reaches the names keeps the block.
  QTest::mousePress(View(), Qt::LeftButton, {}, Center(Site(2), 1));
  DragTo(Center(Site(4), 2));
  const TGridRect blockSel{Site(2), 1, Site(4), 2};
  EXPECT_EQ(Grid->Selection(), blockSel);
  DragTo(Center(0, 3));
  EXPECT_EQ(Grid->Selection(), blockSel);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, Center(0, 3));

  // A double-click edits a name only with EditEnabled.
  Grid->EditEnabled = false;
  QTest::mouseDClick(View(), Qt::LeftButton, {}, Center(0, 2));
  EXPECT_FALSE(Grid->NameEditing());
  Grid->EditEnabled = true;
  QTest::mouseDClick(View(), Qt::LeftButton, {}, Center(0, 2));
  // Has to be fatal, since the next lines use the name editor.
  ASSERT_TRUE(Grid->NameEditing());
  Grid->NameEditor()->setText("renamed");
  QTest::keyClick(Grid->NameEditor(), Qt::Key_Return);
  // Return commits the new text. The name in grid row 2 belongs to SequenceAt(1).
  EXPECT_EQ(Grid->SequenceAt(1)->SeqName, "renamed");
}

TEST_F(AlignGridInput, DraggedRowScrollsTheViewNearItsEdges) {
  VS rows;
  for (int i = 0; i < 40; ++i) rows.push_back("ACGT");
  Load(rows);
  const int32_t shown = Grid->VisibleRowCount();
  // Leaves rows between the top and bottom scroll zones, so that a drag to row 2 stays clear of
  // the bottom one.
  ASSERT_GT(shown, 6);
  // The highest top row that still fills the view. With 41 rows including the header and 10 shown
  // it is 31, which puts rows 31 to 40 on screen.
  const int32_t lastTop = Grid->RowCount() - shown;
  ASSERT_EQ(Grid->TopRow(), 1);
  QTest::mousePress(View(), Qt::LeftButton, {}, Center(0, 1));
  // Away from the edges the view stays.
  DragTo(Center(0, 2));
  EXPECT_EQ(Grid->TopRow(), 1);
  // Each row entered near the bottom scrolls down two, never past the last row.
  DragTo(Center(0, shown));
  EXPECT_EQ(Grid->TopRow(), 3);
  // The target is worked out anew from TopRow on each pass, so after a scroll the pointer enters a
  // different row even though it stays at the bottom of the view. Thirty steps of two rows are
  // more than 40 sequences need.
  for (int step = 0; step < 30; ++step) DragTo(Center(0, Grid->TopRow() + shown - 1));
  EXPECT_EQ(Grid->TopRow(), lastTop);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, Center(0, Grid->RowCount() - 1));
  // The drop puts the dragged sequence last and moves the others up by one, so seq2 is now first.
  EXPECT_EQ(Grid->SequenceAt(Grid->NoOfSeqs() - 1)->SeqName, "seq1");
  EXPECT_EQ(Grid->SequenceAt(0)->SeqName, "seq2");

  // Back up: near the top it scrolls up two at a time, never above the first row.
  // (The moved row is selected, and a press on a selected name only collapses the selection.)
  QTest::mousePress(View(), Qt::LeftButton, {}, Center(0, Grid->RowCount() - 2));
  // The row just below the top one already counts as near the edge, so a single move scrolls up by
  // two.
  DragTo(Center(0, Grid->TopRow() + 1));
  EXPECT_EQ(Grid->TopRow(), lastTop - 2);
  for (int step = 0; step < 30; ++step) DragTo(Center(0, Grid->TopRow()));
  EXPECT_EQ(Grid->TopRow(), 1);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, Center(0, 1));
  EXPECT_EQ(Grid->SequenceAt(0)->SeqName, "seq40");
  // Moving the pointer with no button held scrolls nothing.
  const int32_t before = Grid->TopRow();
  // Unlike DragTo, this reports no button as down. The pointer goes to the bottom of the view,
  // where a drag would have scrolled.
  QTest::mouseMove(View(), Center(0, shown));
  EXPECT_EQ(Grid->TopRow(), before);
}

TEST_F(AlignGridInput, SortByNameBothWays) {
  // Each sequence has its own letter, so the checks on Rows() show that the data moves along with
  // its name.
  Load({"AAAA", "CCCC", "GGGG", "TTTT"}, {"delta", "alpha", "charlie", "bravo"});
  auto names = [&] {
    VS out;
    for (int32_t i = 0; i < Grid->NoOfSeqs(); ++i) out.push_back(Grid->SequenceAt(i)->SeqName);
    return out;
  };
  // 1 sorts ascending and 2 descending, and the name column keeps the same number as its
  // SortState.
  Grid->SortByName(1);
  EXPECT_EQ(names(), (VS{"alpha", "bravo", "charlie", "delta"}));
  EXPECT_EQ(Rows(), (VS{"CCCC", "TTTT", "GGGG", "AAAA"}));
  EXPECT_EQ(Grid->Columns.GetItems(0)->SortState, 1);
  Grid->SortByName(2);
  EXPECT_EQ(names(), (VS{"delta", "charlie", "bravo", "alpha"}));
  EXPECT_EQ(Rows(), (VS{"AAAA", "GGGG", "TTTT", "CCCC"}));
  EXPECT_EQ(Grid->Columns.GetItems(0)->SortState, 2);
  EXPECT_EQ(Grid->DataTypeText(), "dna");
  EXPECT_EQ(Grid->ColumnIndexToCol(1), 1);
}

// Every press on a cell is told to the cell action first, whatever the grid then does with it.
TEST_F(AlignGridInput, PressesOnCellsAreToldToTheCellAction) {
  Load({"ACGT", "ACGA"});
  std::vector<std::pair<int32_t, int32_t>> told;
  Grid->OnCellAction = [&told](int32_t col, int32_t row) { told.emplace_back(col, row); };
  Click(Site(3), 2);
  Click(0, 1);
  Click(Site(2), 0);
  Click(Site(4), 1, Qt::ControlModifier);
  QTest::mouseClick(View(), Qt::RightButton, {}, Center(Site(1), 2));
  // The order matters as well as the content. Names, header cells, Ctrl-clicks and the right
  // button are all reported, with grid coordinates and not sites.
  EXPECT_EQ(told, (std::vector<std::pair<int32_t, int32_t>>{
                      {Site(3), 2}, {0, 1}, {Site(2), 0}, {Site(4), 1}, {Site(1), 2}}));
  // Below the last row there is no cell.
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(Center(Site(1), 2).x(), View()->height() - 2));
  EXPECT_EQ(told.size(), 5u);
  // The callback holds a reference to told, which goes away when the test body returns, while Grid
  // lives on until the fixture is destroyed.
  Grid->OnCellAction = nullptr;
}

TEST_F(AlignGridInput, CtrlClickMarksAndUnmarksTheResidue) {
  Load({"AC-GT", "ACCGT"});
  // The cases build on each other, since the grid is loaded only once. MarkedSite is 0 when a row
  // has no mark. A row holds one mark at a time: in row 2 a click on site 5 replaces the mark on
  // site 4, and a second click on a marked site clears it.
  struct TCase {
    const char* Name;
    int32_t Site, Row;
    int32_t Marked1, Marked2;  // MarkedSite of both rows afterwards
  };
  const std::vector<TCase> cases = {
      {"a residue", 2, 1, 2, 0},     {"a gap leaves it", 3, 1, 2, 0}, {"the same again", 2, 1, 0, 0},
      {"the other row", 4, 2, 0, 4}, {"another site", 5, 2, 0, 5},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    Click(Site(k.Site), k.Row, Qt::ControlModifier);
    EXPECT_EQ(Grid->SequenceAt(0)->MarkedSite, k.Marked1);
    EXPECT_EQ(Grid->SequenceAt(1)->MarkedSite, k.Marked2);
  }
  // A Ctrl-click on a name selects its row and marks nothing.
  Click(0, 1, Qt::ControlModifier);
  EXPECT_EQ(Grid->SequenceAt(0)->MarkedSite, 0);
  // Each mark is one undo step.
  QTest::keyClick(Grid.get(), Qt::Key_Z, Qt::ControlModifier);
  // The undo takes row 2 from site 5 back to 4, the last change of a mark. The Ctrl-click on the
  // name in between has therefore added no undo step of its own.
  EXPECT_EQ(Grid->SequenceAt(1)->MarkedSite, 4);
  EXPECT_EQ(Rows(), (VS{"AC-GT", "ACCGT"}));
}

}  // namespace
}  // namespace kest::test
