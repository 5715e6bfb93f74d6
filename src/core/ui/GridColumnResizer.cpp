/*
 * The calls that take a grid place it in Grid through a THold, and the virtual steps then measure
 * and size whatever grid is held. AutoSizeColumns needs ComputeWidths before ApplyWidths, as
 * ColumnWidths carries the result from one to the other. ApplyWidths ends by stretching the last
 * column.
 */
#include "core/ui/GridColumnResizer.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace kest {

// The old pair is saved before it is replaced, so holds nest: when StretchLastColumn, called from
// ApplyWidths, returns, AutoSizeColumns still has its grid and texts.
TGridColumnResizer::THold::THold(TGridColumnResizer& r, QTableView* grid,
                                 const std::vector<std::string>* texts)
    : FR(r), FGrid(r.Grid), FTexts(r.Texts) {
  FR.Grid = grid;
  FR.Texts = texts;
}

TGridColumnResizer::THold::~THold() {
  FR.Grid = FGrid;
  FR.Texts = FTexts;
}

int TGridColumnResizer::ColumnCount() const {
  return Grid && Grid->model() ? Grid->model()->columnCount() : 0;
}

int TGridColumnResizer::TextWidth(const std::string& text) const {
  if (!Grid) return 0;
  return QFontMetrics(Grid->font()).horizontalAdvance(QString::fromStdString(text));
}

// A text 40 pixels wide gives 40 + 2 * 8 = 56; a column without a text gives 16 and so gets the
// minimum, 24.
void TGridColumnResizer::ComputeWidths() {
  const int n = ColumnCount();
  ColumnWidths.assign(static_cast<size_t>(n), MinColumnWidth);
  for (int i = 0; i < n; ++i) {
    const std::string text = Texts && i < static_cast<int>(Texts->size()) ? (*Texts)[i] : std::string();
    ColumnWidths[i] = std::max(MinColumnWidth, TextWidth(text) + 2 * TextMargin);
  }
}

void TGridColumnResizer::ApplyWidths() {
  if (!Grid) return;
  // ColumnWidths may differ in length from the model's columns; those without a computed width are
  // left alone.
  const int n = std::min(ColumnCount(), static_cast<int>(ColumnWidths.size()));
  // The style's smallest section would widen the narrowest columns.
  QHeaderView* header = Grid->horizontalHeader();
  if (header->minimumSectionSize() > MinColumnWidth) header->setMinimumSectionSize(MinColumnWidth);
  for (int i = 0; i < n; ++i) Grid->setColumnWidth(i, ColumnWidths[i]);
  StretchLastColumn(Grid);
}

// Adds the widths the grid really has, not ColumnWidths. Without a grid the count is 0 and Grid is
// not touched.
int TGridColumnResizer::TotalWidth() const {
  int total = 0;
  for (int i = 0; i < ColumnCount(); ++i) total += Grid->columnWidth(i);
  return total;
}

void TGridColumnResizer::AutoSizeColumns(QTableView* grid, const std::vector<std::string>& texts) {
  THold hold(*this, grid, &texts);
  ColumnWidths.assign(static_cast<size_t>(ColumnCount()), MinColumnWidth);
  ComputeWidths();
  ApplyWidths();
}

void TGridColumnResizer::StretchLastColumn(QTableView* grid) {
  if (!grid) return;
  THold hold(*this, grid, Texts);
  const int n = ColumnCount();
  if (n == 0) return;
  // The width the columns can use: the grid without its frame and scroll bar.
  const int available = grid->viewport()->width();
  const int total = TotalWidth();
  // With 500 pixels available and 420 taken, a last column of 60 becomes 140. Columns that already
  // overflow stay as they are.
  if (available > total) grid->setColumnWidth(n - 1, grid->columnWidth(n - 1) + available - total);
  grid->viewport()->update();
}

void TGridColumnResizer::FitLastColumn(QTableView* grid, const std::string& lastColumnText, int targetWidth) {
  if (!grid) return;
  THold hold(*this, grid, Texts);
  const int n = ColumnCount();
  if (n == 0) return;
  const int total = TotalWidth();
  if (total < targetWidth) {
    StretchLastColumn(grid);
  } else if (total > targetWidth) {
    const int last = grid->columnWidth(n - 1);
    // At a total of 520 and a target of 500, a last column of 60 shrinks to 40, or to 45 if its
    // text needs 45.
    grid->setColumnWidth(n - 1, std::max(last - (total - targetWidth), TextWidth(lastColumnText)));
  }
}

}  // namespace kest
