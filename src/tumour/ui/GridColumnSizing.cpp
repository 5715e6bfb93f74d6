/*
 * Makes the top row of a table view work as a strip of resize handles by filtering the mouse
 * events of its viewport. Hovering and presses are tested against the column borders in row 0. A
 * press records the column, the pointer's x and the width; moves resize from that record and a
 * release clears it. FColumn is the drag state, with -1 for none. The view is also the QObject
 * parent, so it destroys the sizer with itself.
 */
#include "tumour/ui/GridColumnSizing.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <algorithm>
#include <cstdlib>

namespace kest {

TGridColumnSizer::TGridColumnSizer(QTableView* grid, bool autoSizeOnDoubleClick, TContentWidth contentWidth)
    : QObject(grid), FGrid(grid), FAutoSize(autoSizeOnDoubleClick), FContentWidth(std::move(contentWidth)) {
  if (!FContentWidth)
    FContentWidth = [this](int col, int row) {
      const QString text = FGrid->model()->index(row, col).data().toString();
      return FGrid->fontMetrics().horizontalAdvance(text) + 8;
    };
  QHeaderView* header = FGrid->horizontalHeader();
  // The header raises resizeSection to its own minimum, so a larger one would stop a drag before
  // kMinWidth.
  if (header->minimumSectionSize() > kMinWidth) header->setMinimumSectionSize(kMinWidth);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change on
  // hover.
  FGrid->viewport()->setMouseTracking(true);
  FGrid->viewport()->installEventFilter(this);
}

int TGridColumnSizer::BorderAt(const QPoint& p) const {
  if (!FGrid->model() || FGrid->model()->rowCount() == 0) return -1;
  const int top = FGrid->rowViewportPosition(0);
  // A negative top means the row is partly or wholly scrolled away; its borders then cannot be
  // grabbed.
  if (top < 0 || p.y() < top || p.y() >= top + FGrid->rowHeight(0)) return -1;
  for (int c = 0; c < FGrid->model()->columnCount(); ++c) {
    if (FGrid->isColumnHidden(c)) continue;
    const int right = FGrid->columnViewportPosition(c) + FGrid->columnWidth(c);
    // A border at x = 100 is hit from 97 to 103.
    if (std::abs(p.x() - right) <= kGrip) return c;
  }
  return -1;
}

int TGridColumnSizer::FittingWidth(int col) const {
  int width = kMinWidth;
  for (int r = 0; r < FGrid->model()->rowCount(); ++r) width = std::max(width, FContentWidth(col, r));
  return width;
}

bool TGridColumnSizer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FGrid->viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* m = static_cast<QMouseEvent*>(event);
      const QPoint p = m->position().toPoint();
      if (FColumn >= 0) {
        // Pressed at x = 100 on a 60 pixel column, a move to 130 gives 90; a move to 40 gives 0,
        // raised to 8.
        FGrid->horizontalHeader()->resizeSection(FColumn, std::max(kMinWidth, FStartWidth + p.x() - FStartX));
        return true;
      }
      if (BorderAt(p) >= 0)
        FGrid->viewport()->setCursor(Qt::SplitHCursor);
      else
        FGrid->viewport()->unsetCursor();
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* m = static_cast<QMouseEvent*>(event);
      const int c = m->button() == Qt::LeftButton ? BorderAt(m->position().toPoint()) : -1;
      if (c < 0) return false;
      // Qt delivers the first click's press and release before the double click, so the drag it
      // began is already over.
      if (event->type() == QEvent::MouseButtonDblClick && FAutoSize) {
        FColumn = -1;
        FGrid->horizontalHeader()->resizeSection(c, FittingWidth(c));
        return true;
      }
      FColumn = c;
      FStartX = m->position().toPoint().x();
      FStartWidth = FGrid->columnWidth(c);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (FColumn < 0) return false;
      FColumn = -1;
      FGrid->viewport()->update();
      return true;
    default:
      return false;
  }
}

}  // namespace kest
