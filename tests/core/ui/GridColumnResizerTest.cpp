/*
 * Checks that a grid's columns are made wide enough for one text each, and that the last column
 * then takes up or gives back the remaining width. Most tests swap the font measurement for fixed
 * widths and use a grid of known usable width, so the expected numbers can be worked out by hand.
 * The last test measures in the grid's real font instead. FitLastColumn is tried after
 * AutoSizeColumns, whose widths it starts from.
 */
#include "core/ui/GridColumnResizer.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>

namespace kest {

namespace {

// Texts measure their length in tens of pixels, except "five", which measures 5.
class TFixedWidthResizer : public TGridColumnResizer {
 public:
  int TextWidth(const std::string& text) const override {
    // With the usual rule "five" would be 40; at 5 it needs 5 + 16 = 21 pixels, which falls under
    // the smallest column width of 24.
    return text == "five" ? 5 : static_cast<int>(text.size()) * 10;
  }
};

// A grid whose columns can use exactly `width` pixels.
std::unique_ptr<QTableWidget> MakeGrid(int columns, int width) {
  auto grid = std::make_unique<QTableWidget>(3, columns);
  // A frame, a row header or a vertical scroll bar would each take pixels from the viewport, and
  // the sums in the tests count on all of `width`.
  grid->setFrameShape(QFrame::NoFrame);
  grid->verticalHeader()->hide();
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->resize(width, 200);
  // Qt delivers the resize of a hidden widget only when it is shown.
  grid->show();
  return grid;
}

std::vector<int> Widths(const QTableWidget& grid) {
  std::vector<int> w;
  for (int i = 0; i < grid.columnCount(); ++i) w.push_back(grid.columnWidth(i));
  return w;
}

}  // namespace

TEST(GridColumnResizer, ColumnsFitTheirTextsAndTheLastTakesTheRest) {
  auto grid = MakeGrid(3, 600);
  ASSERT_EQ(grid->viewport()->width(), 600);
  TFixedWidthResizer resizer;
  // Texts of 5, 170 and 250 pixels with 8 on each side: 24 (not 21), 186, and 266 + the 124 pixels left.
  resizer.AutoSizeColumns(grid.get(), {"five", std::string(17, 'x'), std::string(25, 'y')});
  // ColumnWidths keeps the widths before stretching: 24 + 186 + 266 = 476, and the 124 left of 600
  // go only to the grid's last column, giving 390.
  EXPECT_EQ(resizer.ColumnWidths, (std::vector<int>{24, 186, 266}));
  EXPECT_EQ(Widths(*grid), (std::vector<int>{24, 186, 390}));
  EXPECT_EQ(resizer.TotalWidth(), 0);  // the grid is held only during the call
}

TEST(GridColumnResizer, ColumnsNeedingFourHundredOfSixHundredPixelsGiveTheLastTwoHundredMore) {
  auto grid = MakeGrid(2, 600);
  TFixedWidthResizer resizer;
  resizer.TextMargin = 0;
  resizer.AutoSizeColumns(grid.get(), {std::string(20, 'a'), std::string(20, 'b')});  // 200 each
  EXPECT_EQ(Widths(*grid), (std::vector<int>{200, 200 + 200}));
  // Texts wider than the grid: nothing to stretch.
  resizer.AutoSizeColumns(grid.get(), {std::string(40, 'a'), std::string(40, 'b')});
  // 800 pixels are needed and 600 are there; the shortage must not be taken off the last column.
  EXPECT_EQ(Widths(*grid), (std::vector<int>{400, 400}));
}

TEST(GridColumnResizer, FittingTheLastColumnNarrowsOnlyItAndNeverBelowItsText) {
  auto grid = MakeGrid(3, 600);
  TFixedWidthResizer resizer;
  resizer.AutoSizeColumns(grid.get(), {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc"});  // 116 each
  ASSERT_EQ(Widths(*grid), (std::vector<int>{116, 116, 368}));
  // The first two columns hold 232, so a target of 500 leaves 268.
  resizer.FitLastColumn(grid.get(), "cccccccccc", 500);
  EXPECT_EQ(Widths(*grid), (std::vector<int>{116, 116, 268}));
  // 200 - 232 is negative, so the text's bare 100 pixels is the floor, without the margins that
  // made it 116 before.
  resizer.FitLastColumn(grid.get(), "cccccccccc", 200);
  EXPECT_EQ(Widths(*grid), (std::vector<int>{116, 116, 100}));
  // The boundary: 332 - 232 is exactly the 100 of the text.
  resizer.FitLastColumn(grid.get(), "cccccccccc", 332);
  EXPECT_EQ(Widths(*grid), (std::vector<int>{116, 116, 100}));
  // A wider target grows it back to fill the grid.
  resizer.FitLastColumn(grid.get(), "cccccccccc", 700);
  // 700 - 232 would be 468, but the grid's 600 pixels cap it at 368.
  EXPECT_EQ(Widths(*grid), (std::vector<int>{116, 116, 368}));
}

TEST(GridColumnResizer, AGridWithoutColumnsIsLeftAlone) {
  auto grid = MakeGrid(0, 300);
  // More texts than columns, and further down a null grid, must pass without effect.
  TGridColumnResizer resizer;
  resizer.AutoSizeColumns(grid.get(), {"a", "b"});
  EXPECT_TRUE(resizer.ColumnWidths.empty());
  resizer.StretchLastColumn(grid.get());
  resizer.FitLastColumn(grid.get(), "a", 100);
  resizer.StretchLastColumn(nullptr);
  EXPECT_EQ(grid->columnCount(), 0);
  EXPECT_EQ(resizer.TotalWidth(), 0);
}

TEST(GridColumnResizer, TextsAreMeasuredInTheGridsFont) {
  auto grid = MakeGrid(2, 400);
  TGridColumnResizer resizer;
  const QFontMetrics fm(grid->font());
  resizer.AutoSizeColumns(grid.get(), {"Operation Run Time", ""});
  EXPECT_EQ(grid->columnWidth(0), std::max(24, fm.horizontalAdvance("Operation Run Time") + 16));
  // An empty text needs only its margins, 16, and is raised to 24. The grid's own column 1 is
  // stretched, so the stored width is checked instead.
  EXPECT_EQ(resizer.ColumnWidths[1], 24);
}

}  // namespace kest
