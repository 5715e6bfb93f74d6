/*
 * Lays out, scrolls and hit-tests a grid whose column 0 is a fixed label column, while columns 1
 * and up scroll sideways. The scroll bars hold the position: the setters write to them, and
 * scrollContentsBy and UpdateScrollBars copy their values back into FLeftCol and FTopRow, which
 * painting and hit testing read. Cell contents, clicks and row moves go to the owner through
 * callbacks, so the grid changes no data itself. A left press near the label edge starts a width
 * change, a press on a label a possible row drag, and the release decides which callback runs.
 */
#include "explorers/ui/DistDataGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace kest {

TDistDataGrid::TDistDataGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("DataGrid"));
  horizontalScrollBar()->setObjectName(QStringLiteral("GridHorizScrollbar"));
  verticalScrollBar()->setObjectName(QStringLiteral("GridVertScrollbar"));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Counts never fall below 1, so the clamps below have a valid range even without data. Data
// columns start at 1: with 11 columns the focus is held in 1 to 10, and with 1 column it stays at
// 1, for which CellRect gives an empty rectangle.
void TDistDataGrid::SetCounts(int cols, int rows) {
  FColCount = std::max(cols, 1);
  FRowCount = std::max(rows, 1);
  FFocusCol = std::clamp(FFocusCol, 1, std::max(FColCount - 1, 1));
  FFocusRow = std::clamp(FFocusRow, 0, FRowCount - 1);
  FLeftCol = std::clamp(FLeftCol, 1, std::max(FColCount - 1, 1));
  FTopRow = std::clamp(FTopRow, 0, FRowCount - 1);
  UpdateScrollBars();
  viewport()->update();
}

void TDistDataGrid::SetDefaultColWidth(int w) {
  FColWidth = std::max(w, 4);
  UpdateScrollBars();
  viewport()->update();
}

void TDistDataGrid::SetLabelColWidth(int w) {
  FLabelWidth = std::max(w, 16);
  UpdateScrollBars();
  viewport()->update();
}

void TDistDataGrid::SetDefaultRowHeight(int h) {
  FRowHeight = std::max(h, 4);
  UpdateScrollBars();
  viewport()->update();
}

// Column 1 is scroll value 0, hence the minus one, which the readers of the scroll bar add back.
// The scroll range can stop the value earlier, so FLeftCol may end up smaller than col.
void TDistDataGrid::SetLeftCol(int col) {
  horizontalScrollBar()->setValue(std::clamp(col, 1, std::max(FColCount - 1, 1)) - 1);
}

void TDistDataGrid::SetTopRow(int row) {
  verticalScrollBar()->setValue(std::clamp(row, 0, FRowCount - 1));
}

// Counts whole columns only, and at least one even when the label fills the viewport. A viewport
// of 500 pixels with a label of 120 and columns of 64 gives 380 / 64 = 5.
int TDistDataGrid::VisibleColCount() const {
  return std::max(1, (viewport()->width() - FLabelWidth) / FColWidth);
}

int TDistDataGrid::VisibleRowCount() const {
  return std::max(1, viewport()->height() / FRowHeight);
}

// Has to run after each change of counts, cell sizes or viewport size, since all of them enter the
// ranges. With 11 columns and 5 in view the horizontal range is 0 to 5, so the last left column is
// 6 and columns 6 to 10 fill the view. setRange may pull a value back, which is why both positions
// are read again at the end.
void TDistDataGrid::UpdateScrollBars() {
  const int cols = VisibleColCount(), rows = VisibleRowCount();
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, std::max(0, FColCount - 1 - cols));
  h->setPageStep(std::max(1, cols));
  h->setSingleStep(1);
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, std::max(0, FRowCount - rows));
  v->setPageStep(std::max(1, rows));
  v->setSingleStep(1);
  FLeftCol = h->value() + 1;
  FTopRow = v->value();
}

void TDistDataGrid::scrollContentsBy(int, int) {
  FLeftCol = horizontalScrollBar()->value() + 1;
  FTopRow = verticalScrollBar()->value();
  viewport()->update();
}

void TDistDataGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
}

// Column 0 ignores the sideways scroll. With FLeftCol 3, a label of 120 and columns of 64, column
// 5 starts at 120 + 2 * 64 = 248. A cell cut by the right or bottom edge still gets its full size.
QRect TDistDataGrid::CellRect(int col, int row) const {
  if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount || row < FTopRow) return {};
  if (col > 0 && col < FLeftCol) return {};
  const int x = col == 0 ? 0 : FLabelWidth + (col - FLeftCol) * FColWidth;
  const int y = (row - FTopRow) * FRowHeight;
  if (x > viewport()->width() || y > viewport()->height()) return {};
  return {x, y, col == 0 ? FLabelWidth : FColWidth, FRowHeight};
}

bool TDistDataGrid::CellAt(const QPoint& p, int& col, int& row) const {
  if (p.x() < 0 || p.y() < 0) return false;
  row = FTopRow + p.y() / FRowHeight;
  col = p.x() < FLabelWidth ? 0 : FLeftCol + (p.x() - FLabelWidth) / FColWidth;
  return row < FRowCount && col < FColCount;
}

void TDistDataGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  if (!DrawCell) return;
  const int w = viewport()->width(), h = viewport()->height();
  const QColor line = palette().color(QPalette::Mid);
  for (int row = FTopRow, y = 0; row < FRowCount && y < h; ++row, y += FRowHeight) {
    for (int col = FLeftCol, x = FLabelWidth; col < FColCount && x < w; ++col, x += FColWidth) {
      const QRect r(x, y, FColWidth, FRowHeight);
      DrawCell(p, col, row, r, hasFocus() && col == FFocusCol && row == FFocusRow);
      p.setPen(line);
      p.drawLine(r.topRight(), r.bottomRight());
      p.drawLine(r.bottomLeft(), r.bottomRight());
    }
    const QRect label(0, y, FLabelWidth, FRowHeight);
    DrawCell(p, 0, row, label, false);
    p.setPen(line);
    p.drawLine(label.topRight(), label.bottomRight());
    p.drawLine(label.bottomLeft(), label.bottomRight());
  }
}

bool TDistDataGrid::NearLabelEdge(int x) const {
  return std::abs(x - FLabelWidth) <= 5;
}

void TDistDataGrid::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  setFocus();
  int col = 0, row = 0;
  if (e->button() == Qt::RightButton) {
    if (CellAt(at, col, row) && RightClicked) RightClicked(col, row, e->globalPosition().toPoint());
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  if (NearLabelEdge(at.x())) {
    FResizing = true;
    return;
  }
  if (!CellAt(at, col, row)) return;
  FPressAt = at;
  FDragged = false;
  if (col == 0) {
    // Only remembered here: mouseReleaseEvent tells a click from a drag by FDragged.
    FDragRow = row;
    FLastMouseRow = row;
  } else {
    SetFocusCell(col, row);
  }
}

void TDistDataGrid::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (FResizing) {
    if (at.x() > 15) SetLabelColWidth(at.x());
    return;
  }
  const bool edge = NearLabelEdge(at.x());
  FRowMoving = !edge;
  viewport()->setCursor(edge ? Qt::SplitHCursor : Qt::ArrowCursor);
  if (FDragRow < 0 || !(e->buttons() & Qt::LeftButton)) return;
  if ((at - FPressAt).manhattanLength() > 3) FDragged = true;
  // A dragged row that comes within 5 rows of either end of the page scrolls the page by two rows.
  const int row = FTopRow + static_cast<int>(std::floor(static_cast<double>(at.y()) / FRowHeight));
  // A scroll needs a change of row, but scrolling itself shifts the row under the pointer, so
  // small movements keep it going. With FTopRow 20 and the pointer moving up to row 22, the top
  // becomes 18; the next move at the same height gives row 20, below 22, and scrolls again.
  if (FRowMoving && row != FLastMouseRow) {
    const int page = std::max(1, VisibleRowCount() - 1);
    if (row < FLastMouseRow && row <= FTopRow + 5)
      SetTopRow(std::max(0, FTopRow - 2));
    else if (row > FLastMouseRow && row >= FTopRow + page - 5)
      SetTopRow(FTopRow + 2);
  }
  FLastMouseRow = row;
}

void TDistDataGrid::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (FResizing) {
    FResizing = false;
    if (LabelColumnResized) LabelColumnResized();
    return;
  }
  // Cleared before the returns below, so a release outside the cells leaves no drag open.
  const int from = FDragRow;
  FDragRow = -1;
  if (e->button() != Qt::LeftButton || from < 0) return;
  int col = 0, row = 0;
  if (!CellAt(at, col, row)) return;
  if (FDragged) {
    if (RowMoved) RowMoved(from, row);
  } else if (col == 0 && row == from && LabelClicked) {
    const QRect r = CellRect(0, row);
    LabelClicked(row, at - r.topLeft());
  }
}

// Scrolls just far enough to show the cell: with 10 rows in view from row 0, focusing row 12 sets
// the top to 12 - 10 + 1 = 3. FocusChanged runs even when the cell stays the same.
void TDistDataGrid::SetFocusCell(int col, int row) {
  FFocusCol = std::clamp(col, 1, std::max(FColCount - 1, 1));
  FFocusRow = std::clamp(row, 0, FRowCount - 1);
  if (FFocusCol < FLeftCol)
    SetLeftCol(FFocusCol);
  else if (FFocusCol >= FLeftCol + VisibleColCount())
    SetLeftCol(FFocusCol - VisibleColCount() + 1);
  if (FFocusRow < FTopRow)
    SetTopRow(FFocusRow);
  else if (FFocusRow >= FTopRow + VisibleRowCount())
    SetTopRow(FFocusRow - VisibleRowCount() + 1);
  viewport()->update();
  if (FocusChanged) FocusChanged();
}

// Paging scrolls first and then moves the focus by one less than a page, so one step of context
// remains. With 20 rows in view from row 40 and the focus on 45, paging down gives top 60 and
// focus 64; a focus on the top row goes to the new top row. SetFocusCell clamps whatever leaves
// the grid.
void TDistDataGrid::keyPressEvent(QKeyEvent* e) {
  const bool page = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  const int lc = std::max(1, VisibleColCount()), lr = std::max(1, VisibleRowCount());
  int col = FFocusCol, row = FFocusRow;
  switch (e->key()) {
    case Qt::Key_Left:
      if (page) {
        SetLeftCol(FLeftCol - lc);
        col -= lc - 1;
      } else {
        --col;
      }
      break;
    case Qt::Key_Right:
      if (page) {
        const int oldLeft = FLeftCol;
        SetLeftCol(FLeftCol + lc);
        col = col > oldLeft ? col + lc - 1 : FLeftCol;
      } else {
        ++col;
      }
      break;
    case Qt::Key_Up:
      if (page) {
        const int oldTop = FTopRow;
        SetTopRow(FTopRow - lr);
        row = row == oldTop ? FTopRow : row - lr + 1;
      } else {
        --row;
      }
      break;
    case Qt::Key_Down:
      if (page) {
        const int oldTop = FTopRow;
        SetTopRow(FTopRow + lr);
        row = row == oldTop ? FTopRow : row + lr - 1;
      } else {
        ++row;
      }
      break;
    default:
      QAbstractScrollArea::keyPressEvent(e);
      return;
  }
  SetFocusCell(col, row);
}

}  // namespace kest
