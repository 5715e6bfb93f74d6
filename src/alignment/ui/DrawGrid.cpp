/*
 * Turns mouse, key and scroll-bar input into changes of a TDrawGridState and paints the viewport
 * from that state. Presses, selection drags and keys write the current cell and the selection
 * rectangle into it and then call SelectionMoved; Refresh copies the scroll position from the
 * state to the bars, and scrollContentsBy copies it back when the user moves a bar. Painting,
 * CellRect and CellAt share one layout: the fixed columns, then the columns from LeftCol on, with
 * rows of one height. GridState dereferences FState, so the event handlers test that pointer
 * before they touch the state.
 */
#include "alignment/ui/DrawGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace kest {

TKestDrawGrid::TKestDrawGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events come only while a button is held, which is all that selecting
  // and row dragging need.
  viewport()->setMouseTracking(false);
  // paintEvent fills the whole viewport itself, so a background fill by Qt would be wasted.
  viewport()->setAutoFillBackground(false);
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
}

int32_t TKestDrawGrid::FixedWidth() const {
  int32_t w = 0;
  for (int32_t c = 0; c < GridState().FixedCols(); ++c) w += GridState().ColWidths(c);
  return w;
}

int32_t TKestDrawGrid::FixedHeight() const {
  return GridState().FixedRows() * GridState().DefaultRowHeight;
}

QRect TKestDrawGrid::CellRect(int32_t col, int32_t row) const {
  const TDrawGridState& s = GridState();
  if (col < 0 || row < 0 || col >= s.ColCount() || row >= s.RowCount()) return {};
  int32_t x = 0;
  if (col < s.FixedCols()) {
    for (int32_t c = 0; c < col; ++c) x += s.ColWidths(c);
  } else {
    // Columns before LeftCol are scrolled out behind the fixed ones and have no rectangle. With
    // one fixed column 40 wide, LeftCol 3 and other columns 60 wide, column 4 starts at 40 + 60 =
    // 100.
    if (col < s.LeftCol()) return {};
    x = FixedWidth();
    for (int32_t c = s.LeftCol(); c < col; ++c) {
      x += s.ColWidths(c);
      if (x > viewport()->width()) return {};
    }
  }
  int32_t y = 0;
  if (row < s.FixedRows()) {
    y = row * s.DefaultRowHeight;
  } else {
    if (row < s.TopRow()) return {};
    y = FixedHeight() + (row - s.TopRow()) * s.DefaultRowHeight;
  }
  const QRect r(x, y, s.ColWidths(col), s.DefaultRowHeight);
  // A cell that is only partly in view keeps its full rectangle; only one wholly outside becomes
  // empty.
  return r.intersects(viewport()->rect()) ? r : QRect();
}

bool TKestDrawGrid::CellAt(const QPoint& p, int32_t& col, int32_t& row) const {
  const TDrawGridState& s = GridState();
  if (p.x() < 0 || p.y() < 0) return false;
  // Here col doubles as the "found" flag: it stays -1 until a column contains p.x(), and the
  // second loop runs only while it is negative. When the result is false, col and row hold nothing
  // usable.
  col = -1;
  int32_t x = 0;
  for (int32_t c = 0; c < s.FixedCols(); ++c) {
    if (p.x() < x + s.ColWidths(c)) {
      col = c;
      break;
    }
    x += s.ColWidths(c);
  }
  for (int32_t c = s.LeftCol(); col < 0 && c < s.ColCount(); ++c) {
    if (p.x() < x + s.ColWidths(c)) col = c;
    x += s.ColWidths(c);
  }
  if (col < 0) return false;
  if (p.y() < FixedHeight()) {
    row = p.y() / std::max(1, s.DefaultRowHeight);
  } else {
    // With rows 20 high, one fixed row and TopRow 8, y = 65 gives 8 + (65 - 20) / 20 = row 10. The
    // std::max keeps a row height of 0 from dividing by zero.
    row = s.TopRow() + (p.y() - FixedHeight()) / std::max(1, s.DefaultRowHeight);
    if (row >= s.RowCount()) return false;
  }
  return true;
}

void TKestDrawGrid::Refresh() {
  if (!FState) return;
  TDrawGridState& s = GridState();
  // A top row chosen while the view had another height (or none yet) would hide rows that now fit.
  if (s.TopRow() > s.MaxTopRow()) s.SetTopRow(s.MaxTopRow());
  // setRange and setValue can call scrollContentsBy at once. The flag makes it return, so
  // half-updated bars are not written back into the state.
  FSyncingBars = true;
  QScrollBar* h = horizontalScrollBar();
  // The bar value is LeftCol itself, so the range starts at the first scrolling column. With 1
  // fixed column, 20 columns and 6 visible it runs from 1 to 14.
  h->setRange(s.FixedCols(), std::max(s.FixedCols(), s.ColCount() - std::max(1, s.VisibleColCount())));
  h->setPageStep(std::max(1, s.VisibleColCount()));
  h->setValue(s.LeftCol());
  QScrollBar* v = verticalScrollBar();
  v->setRange(s.FixedRows(), s.MaxTopRow());
  v->setPageStep(std::max(1, s.VisibleRowCount()));
  v->setValue(s.TopRow());
  FSyncingBars = false;
  viewport()->update();
}

void TKestDrawGrid::ScrollCurrentIntoView() {
  TDrawGridState& s = GridState();
  // Counting at least one visible column lets a very narrow view still scroll. With Col 12,
  // LeftCol 4 and 6 visible, 12 >= 10, so LeftCol becomes 12 - 6 + 1 = 7 and columns 7 to 12 show.
  const int32_t vc = std::max(1, s.VisibleColCount());
  if (s.Col() >= s.FixedCols()) {
    if (s.Col() < s.LeftCol())
      s.SetLeftCol(s.Col());
    else if (s.Col() >= s.LeftCol() + vc)
      s.SetLeftCol(s.Col() - vc + 1);
  }
  const int32_t vr = std::max(1, s.VisibleRowCount());
  if (s.Row() >= s.FixedRows()) {
    if (s.Row() < s.TopRow())
      s.SetTopRow(s.Row());
    else if (s.Row() >= s.TopRow() + vr)
      s.SetTopRow(s.Row() - vr + 1);
  }
}

void TKestDrawGrid::paintEvent(QPaintEvent*) {
  if (!FState) return;
  BeforePaint();
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), palette().base());
  const TDrawGridState& s = GridState();
  const int32_t w = viewport()->width();
  const int32_t h = viewport()->height();
  // Paints one row at height y: the fixed columns, then the scrolled ones until x passes the right
  // edge.
  auto paintRow = [&](int32_t row, int32_t y) {
    int32_t x = 0;
    for (int32_t c = 0; c < s.FixedCols(); ++c) {
      DrawCell(p, c, row, QRect(x, y, s.ColWidths(c), s.DefaultRowHeight));
      x += s.ColWidths(c);
    }
    for (int32_t c = s.LeftCol(); c < s.ColCount() && x < w; ++c) {
      DrawCell(p, c, row, QRect(x, y, s.ColWidths(c), s.DefaultRowHeight));
      x += s.ColWidths(c);
    }
  };
  for (int32_t r = 0; r < s.FixedRows(); ++r) paintRow(r, r * s.DefaultRowHeight);
  int32_t y = FixedHeight();
  for (int32_t r = s.TopRow(); r < s.RowCount() && y < h; ++r, y += s.DefaultRowHeight) paintRow(r, y);
}

void TKestDrawGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  Refresh();
}

void TKestDrawGrid::scrollContentsBy(int, int) {
  if (FSyncingBars || !FState) return;
  GridState().SetLeftCol(horizontalScrollBar()->value());
  GridState().SetTopRow(verticalScrollBar()->value());
  viewport()->update();
}

void TKestDrawGrid::ExtendSelectionTo(int32_t col, int32_t row) {
  TDrawGridState& s = GridState();
  // The anchor may lie on either side of the new cell, so each pair is sorted into left, top,
  // right, bottom. Anchor (5, 8) and cell (3, 10) give columns 3 to 5 and rows 8 to 10.
  s.SetSelection({std::min(FAnchorCol, col), std::min(FAnchorRow, row), std::max(FAnchorCol, col),
                  std::max(FAnchorRow, row)});
}

void TKestDrawGrid::mousePressEvent(QMouseEvent* e) {
  if (!FState || e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  setFocus();
  int32_t col = 0, row = 0;
  if (!CellAt(e->position().toPoint(), col, row)) return;
  TDrawGridState& s = GridState();
  if (col < s.FixedCols() && row >= s.FixedRows()) {
    // A label cell picks the whole row, which may then be dragged elsewhere.
    s.SetRow(row);
    // Keeps the current column, but moves it out of the fixed columns if it was there.
    s.SetCol(std::max(s.Col(), s.FixedCols()));
    s.SetSelection({s.FixedCols(), row, s.ColCount() - 1, row});
    FAnchorCol = s.FixedCols();
    FAnchorRow = row;
    AnchorSet(FAnchorCol, FAnchorRow);
    FDragRow = row;
    FDragOverRow = row;
  } else if (row < s.FixedRows() && col >= s.FixedCols()) {
    s.SetSelection({col, 0, col, s.RowCount() - 1});
    FAnchorCol = col;
    FAnchorRow = 0;
    AnchorSet(col, 0);
  } else if (col >= s.FixedCols()) {
    // Shift leaves the current cell and the anchor where they are and only stretches the
    // rectangle.
    if (e->modifiers() & Qt::ShiftModifier) {
      ExtendSelectionTo(col, row);
    } else {
      s.SetCol(col);
      s.SetRow(row);
      s.SetSelection({col, row, col, row});
      FAnchorCol = col;
      FAnchorRow = row;
      AnchorSet(col, row);
    }
    FSelecting = true;
  }
  SelectionMoved();
  Refresh();
}

void TKestDrawGrid::mouseMoveEvent(QMouseEvent* e) {
  if (!FState) return;
  int32_t col = 0, row = 0;
  if (FDragRow >= 0 && (e->buttons() & Qt::LeftButton)) {
    // Only a change of row counts, so moving sideways within a row does not scroll.
    if (CellAt(e->position().toPoint(), col, row) && row >= GridState().FixedRows() && row != FDragOverRow)
      DragRowOver(row);
    return;
  }
  if (!FSelecting) return;
  if (!CellAt(e->position().toPoint(), col, row)) return;
  TDrawGridState& s = GridState();
  // Over a fixed row or column the selection stops at the first scrolling cell.
  ExtendSelectionTo(std::max(col, s.FixedCols()), std::max(row, s.FixedRows()));
  SelectionMoved();
  viewport()->update();
}

// A dragged row nearing an edge of the view scrolls it two rows that way, so rows can travel further than
// one screen.
void TKestDrawGrid::DragRowOver(int32_t row) {
  TDrawGridState& s = GridState();
  // The direction comes from the row last passed. With top 20 and 15 rows shown, moving down onto
  // row 30 (>= 20 + 15 - 5) makes the top 22. The pointer is then over row 32, so the next move
  // event scrolls again.
  const bool up = row < FDragOverRow;
  FDragOverRow = row;
  const int32_t top = s.TopRow();
  const int32_t shown = std::max(1, s.VisibleRowCount());
  if (up && row < top + 5)
    s.SetTopRow(std::max(s.FixedRows(), top - 2));
  else if (!up && row >= top + shown - 5)
    s.SetTopRow(std::max(s.FixedRows(), std::min(top + 2, s.RowCount() - shown)));
  else
    return;
  Refresh();
}

void TKestDrawGrid::mouseReleaseEvent(QMouseEvent* e) {
  FSelecting = false;
  FDragOverRow = -1;
  if (!FState || FDragRow < 0) return;
  const int32_t from = FDragRow;
  // Reset before RowDragged runs, so the drag is already over whatever that override does.
  FDragRow = -1;
  int32_t col = 0, row = 0;
  if (CellAt(e->position().toPoint(), col, row) && row >= GridState().FixedRows() && row != from)
    RowDragged(from, row);
  Refresh();
}

void TKestDrawGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  int32_t col = 0, row = 0;
  if (FState && CellAt(e->position().toPoint(), col, row)) CellDoubleClicked(col, row);
}

void TKestDrawGrid::keyPressEvent(QKeyEvent* e) {
  if (!FState) return;
  TDrawGridState& s = GridState();
  int32_t col = s.Col(), row = s.Row();
  const int32_t page = std::max(1, s.VisibleRowCount());
  switch (e->key()) {
    case Qt::Key_Left:
      --col;
      break;
    case Qt::Key_Right:
      ++col;
      break;
    case Qt::Key_Up:
      --row;
      break;
    case Qt::Key_Down:
      ++row;
      break;
    case Qt::Key_PageUp:
      row -= page;
      break;
    case Qt::Key_PageDown:
      row += page;
      break;
    case Qt::Key_Home:
      col = s.FixedCols();
      break;
    case Qt::Key_End:
      col = s.ColCount() - 1;
      break;
    default:
      return QAbstractScrollArea::keyPressEvent(e);
  }
  const bool extend = e->modifiers() & Qt::ShiftModifier;
  if (!extend) {
    // The anchor is clamped here because col and row may have stepped over an edge, for example to
    // -1 or past the last row.
    FAnchorCol = std::clamp(col, s.FixedCols(), s.ColCount() - 1);
    FAnchorRow = std::clamp(row, s.FixedRows(), s.RowCount() - 1);
  }
  s.SetCol(col);
  s.SetRow(row);
  if (extend)
    ExtendSelectionTo(s.Col(), s.Row());
  else
    s.SetSelection({s.Col(), s.Row(), s.Col(), s.Row()});
  // The cell is read back from the state, so the selection and anchor follow what SetCol and
  // SetRow accepted.
  if (!extend) AnchorSet(s.Col(), s.Row());
  ScrollCurrentIntoView();
  SelectionMoved();
  Refresh();
}

}  // namespace kest
