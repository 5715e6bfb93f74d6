// The tree information frame: its six tabs filled, drawn, copied and suspended.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "treeexplorer/ui/TreeInfoFrame.h"

namespace kest {
namespace {

// Reads the displayed text from the model, with the row first and then the column. Row 0 holds the
// headings, so data start at row 1.
std::string Cell(const QTableView* grid, int row, int col) {
  return grid->model()->index(row, col).data().toString().toStdString();
}

class TreeInfoFrameTest : public ::testing::Test {
 protected:
  TreeInfoFrameTest() : frame(nullptr) {
    // The lists have to exist before a setter is called. The suspension test shows that after
    // FreeLists() a setter stores nothing and LinesOf() returns null.
    frame.CreateLists();
    frame.resize(500, 400);
  }
  TTreeInfoFrame frame;
};

TEST_F(TreeInfoFrameTest, TreeAndBranchRows) {
  EXPECT_EQ(frame.PageControl->currentWidget(), frame.AnalysisSummaryTab);
  const std::vector<std::string> names{"Tree length", "Taxa", "Sites", "Max", "e", "f"};
  const std::vector<std::string> values{"1.25", "12", "300", "0.4", "5", "6"};
  // The last argument is the index of the last pair to use, and 0 means no information. The lines
  // are then empty, yet the grid keeps two rows: the headings and a blank one.
  frame.SetTreeInfo(names, values, 0);
  EXPECT_EQ(frame.RowCount(frame.TreeInfoGrid), 2);
  EXPECT_TRUE(frame.LinesOf(frame.TreeInfoGrid)->empty());
  frame.SetTreeInfo(names, values, 3);
  // Index 3 takes the pairs 0 to 3, so four lines plus the heading row make five rows; "e" and "f"
  // are ignored.
  EXPECT_EQ(frame.RowCount(frame.TreeInfoGrid), 5);
  EXPECT_EQ(frame.LinesOf(frame.TreeInfoGrid)->size(), 4u);
  EXPECT_EQ(Cell(frame.TreeInfoGrid, 1, 0), "Tree length");
  EXPECT_EQ(Cell(frame.TreeInfoGrid, 4, 1), "0.4");
  std::vector<std::string> taxa;
  for (int i = 1; i <= 12; ++i) taxa.push_back("taxon " + std::to_string(i));
  frame.SetBranchInfo(names, values, 5, taxa);
  // The rows add up as 1 heading, 6 pairs for indexes 0 to 5, 1 line with the taxon count and 12
  // taxa, which makes 20. The count therefore stands in row 7 and the taxa in rows 8 to 19.
  EXPECT_EQ(frame.RowCount(frame.BranchInfoGrid), 20);
  EXPECT_EQ(Cell(frame.BranchInfoGrid, 7, 0), "12 taxa in clade:");
  EXPECT_EQ(Cell(frame.BranchInfoGrid, 8, 0), "TIP_NAME");
  EXPECT_EQ(Cell(frame.BranchInfoGrid, 8, 1), "taxon 1");
  EXPECT_EQ(Cell(frame.BranchInfoGrid, 19, 1), "taxon 12");
  frame.SetBranchInfo(names, values, 2, {});
  // A shorter second call replaces the first completely: one heading and three pairs, with no
  // taxon rows left over.
  EXPECT_EQ(frame.RowCount(frame.BranchInfoGrid), 4);
}

TEST_F(TreeInfoFrameTest, TheBranchMessage) {
  frame.HideInfoMessage();
  frame.show();
  frame.PageControl->setCurrentWidget(frame.BranchInfoTab);
  EXPECT_FALSE(frame.Panel1->isHidden());
  EXPECT_EQ(frame.MessageLabel->text(), "Select a branch in the Tree Explorer to see info.");
  // The tab is changed by a real click, and tab 1 is the tree information. The message has to
  // vanish with the branch tab, as it concerns that tab alone.
  QTest::mouseClick(frame.PageControl->tabBar(), Qt::LeftButton, {},
                    frame.PageControl->tabBar()->tabRect(1).center());
  EXPECT_EQ(frame.PageControl->currentWidget(), frame.TreeInfoTab);
  EXPECT_TRUE(frame.Panel1->isHidden());
  frame.SetBranchInfo({"Length", "SE"}, {"0.1", "0.01"}, 1, {});
  frame.PageControl->setCurrentWidget(frame.BranchInfoTab);
  EXPECT_TRUE(frame.Panel1->isHidden()) << "a filled branch tab shows no message";
}

TEST_F(TreeInfoFrameTest, TextsAndColours) {
  frame.SetGeneralInfo(
      {"Model=Tamura:::EQUALS:::Nei model", "P=p gte 0.05", "Data Summary", " A=1", "a=1", "B=2"});
  EXPECT_EQ(frame.PageControl->currentWidget(), frame.GeneralInfoTab);
  const QTableView* g = frame.GeneralInfoGrid;
  EXPECT_EQ(frame.RowCount(g), 6);
  // Of the six entries five remain: " A=1" loses its leading space, and "a=1" is dropped as a
  // repeat of it in another case. With the heading row that gives the six rows above.
  EXPECT_EQ(*frame.LinesOf(g), (std::vector<std::string>{"Model=Tamura:::EQUALS:::Nei model", "P=p gte 0.05",
                                                         "Data Summary", "A=1", "B=2"}));
  // The stored line keeps its marker and only the displayed cell is rewritten: ":::EQUALS:::"
  // appears as a hyphen, and "gte" in the next row as ">=".
  EXPECT_EQ(Cell(g, 1, 1), "Tamura-Nei model");
  EXPECT_EQ(Cell(g, 2, 1), "p >= 0.05");
  // CellStyle takes the column before the row, the reverse of Cell. Here it is column 0 of row 3,
  // "Data Summary", which has no equals sign and is styled as a centred heading.
  const TInfoCellStyle heading = frame.CellStyle(g, 0, 3, false);
  EXPECT_EQ(heading.Font, QColor(31, 157, 156));
  EXPECT_TRUE(heading.Centred);
  const TInfoCellStyle header = frame.CellStyle(g, 1, 0, false);
  EXPECT_EQ(header.Font, QColor(31, 157, 156));
  EXPECT_EQ(header.Background, QColor(231, 231, 231));
  EXPECT_TRUE(header.Bold);
  const TInfoCellStyle name = frame.CellStyle(g, 0, 1, false);
  EXPECT_EQ(name.Font, QColor(Qt::black));
  EXPECT_FALSE(name.Centred);
  EXPECT_EQ(name.Background, QColor(248, 248, 247));
  EXPECT_FALSE(frame.CellStyle(g, 1, 1, false).Bold);
  // The last argument marks the cell as selected, which turns its text white.
  EXPECT_EQ(frame.CellStyle(g, 1, 1, true).Font, QColor(Qt::white));
  // Drawn: the header row's background and the name column's.
  frame.show();
  QApplication::processEvents();
  const QImage shot = frame.GeneralInfoGrid->viewport()->grab().toImage();
  const QRect headerCell = frame.GeneralInfoGrid->visualRect(g->model()->index(0, 1));
  const QRect nameCell = frame.GeneralInfoGrid->visualRect(g->model()->index(1, 0));
  // The samples are taken two pixels inside a right-hand corner, to hit the plain background and
  // neither the text nor the cell's border.
  EXPECT_EQ(QColor(shot.pixel(headerCell.right() - 2, headerCell.top() + 2)), QColor(231, 231, 231));
  EXPECT_EQ(QColor(shot.pixel(nameCell.right() - 2, nameCell.bottom() - 2)), QColor(248, 248, 247));
  EXPECT_GT(frame.GeneralInfoGrid->columnWidth(0), QFontMetrics(frame.font()).horizontalAdvance("Model"));
}

TEST_F(TreeInfoFrameTest, CopyTwoSelectedRows) {
  frame.SetTreeInfo({"Tree length", "Taxa"}, {"1.25", "12"}, 1);
  frame.PageControl->setCurrentWidget(frame.TreeInfoTab);
  frame.show();
  QApplication::processEvents();
  QTableView* grid = frame.TreeInfoGrid;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(1, 0)).center());
  // Shift extends the selection from row 1 to row 2. Columns are joined by a tab and rows by CR
  // LF, with no line end after the last row.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    grid->visualRect(grid->model()->index(2, 1)).center());
  EXPECT_EQ(frame.GetSelectedText(), "Tree length\t1.25\r\nTaxa\t12");
  // Emptied first, so that text left from an earlier copy cannot satisfy the check.
  QApplication::clipboard()->clear();
  frame.CopyActionExecute();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Tree length\t1.25\r\nTaxa\t12");
  // The header row cannot be selected; select-all takes every data row.
  grid->clearSelection();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(0, 0)).center());
  EXPECT_EQ(frame.GetSelectedText(), "");
  frame.SelectAllAction->trigger();
  EXPECT_EQ(frame.GetSelectedText(), "Tree length\t1.25\r\nTaxa\t12");
  EXPECT_EQ(frame.SelectedText(), frame.GetSelectedText());
}

TEST_F(TreeInfoFrameTest, StatesDropTrailingEmptyPairsAndSuspendedChangesNothing) {
  frame.SetCharStateInfo({"Site 1", "", "Site 3", "", ""}, {"A", "", "C", "", ""}, 4);
  // Pairs 3 and 4 are empty and trail the list, so they are dropped. The empty pair at index 1 has
  // a filled one after it and is kept as "=", so that the order is preserved.
  EXPECT_EQ(*frame.LinesOf(frame.AncestralStatesGrid),
            (std::vector<std::string>{"Site 1=A", "=", "Site 3=C"}));
  EXPECT_EQ(frame.RowCount(frame.AncestralStatesGrid), 4);
  frame.SetRateInfo({"", ""}, {"", ""}, 1);
  // When every pair is empty all are dropped, and only the heading row remains.
  EXPECT_EQ(frame.RowCount(frame.AncestralRatesGrid), 1);
  frame.Paused = true;
  // While paused, the setters return without storing anything and the frame does not collapse.
  // Callers have to send their data again after the pause.
  frame.SetTreeInfo({"x", "y"}, {"1", "2"}, 1);
  frame.SetGeneralInfo({"G=1"});
  EXPECT_TRUE(frame.LinesOf(frame.TreeInfoGrid)->empty());
  EXPECT_TRUE(frame.LinesOf(frame.GeneralInfoGrid)->empty());
  const int h = frame.height();
  frame.ToggleCollapsed();
  EXPECT_EQ(frame.height(), h);
  frame.Paused = false;
  frame.SetSummaryTabVisible(false);
  EXPECT_FALSE(frame.PageControl->isTabVisible(frame.PageControl->indexOf(frame.AnalysisSummaryTab)));
  frame.FreeLists();
  frame.SetTreeInfo({"x", "y"}, {"1", "2"}, 1);
  EXPECT_EQ(frame.LinesOf(frame.TreeInfoGrid), nullptr);
}

TEST(TreeInfoFrameHosted, TheInformationWindowHostsTheFrame) {
  TTreeInfoForm window;
  auto* frame = new TTreeInfoFrame(nullptr);
  frame->CreateLists();
  frame->Paused = true;  // as the explorer keeps it until the window shows
  frame->Panel1->hide();
  // The window becomes the frame's parent, so Qt deletes the frame together with the window and
  // the test must not delete it.
  window.SetInfoFrame(frame);
  frame->SetFrameAlign(alClient);
  EXPECT_EQ(frame->parentWidget(), &window);
  window.resize(500, 400);
  window.show();
  QApplication::processEvents();
  // Showing the window lifts the pause. The information is set only after this, because a paused
  // frame would have ignored it.
  EXPECT_FALSE(frame->Paused);
  frame->SetTreeInfo({"Tree length", "Taxa"}, {"1.25", "12"}, 1);
  frame->PageControl->setCurrentWidget(frame->TreeInfoTab);
  frame->SelectAllAction->trigger();
  QApplication::clipboard()->clear();
  window.CopyItemClick();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Tree length\t1.25\r\nTaxa\t12");
  EXPECT_GT(frame->height(), 200) << "the frame fills the window";
  window.close();
  // Closing pauses the frame again, so a hidden information window does no work.
  EXPECT_TRUE(frame->Paused);
}

}  // namespace
}  // namespace kest
