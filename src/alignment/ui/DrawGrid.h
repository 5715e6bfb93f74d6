#pragma once
// A draw grid over a scroll area: fixed columns at the left and fixed rows at the top stay put, the other
// cells scroll by whole columns and rows (LeftCol, TopRow), only the visible cells are painted, and the
// mouse and arrow keys move the current cell and the selection rectangle (range selection by dragging or
// with Shift). Whole rows are selected and dragged to another place from the fixed columns.
#include <QAbstractScrollArea>

#include "alignment/DrawGridState.h"

namespace kest {

class TKestDrawGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TKestDrawGrid(QWidget* parent = nullptr);

  // Viewport rectangle of a cell; empty when it is not shown.
  QRect CellRect(int32_t col, int32_t row) const;
  // The cell under a viewport point; false outside every cell.
  bool CellAt(const QPoint& p, int32_t& col, int32_t& row) const;
  // Scroll-bar ranges and positions from the state, then a repaint.
  void Refresh();
  // Scrolls so that the current cell is shown.
  void ScrollCurrentIntoView();

 protected:
  // The state the grid shows; the derived class owns it and sets it once.
  void SetGridState(TDrawGridState* state) { FState = state; }
  TDrawGridState& GridState() const { return *FState; }

  virtual void DrawCell(QPainter& p, int32_t col, int32_t row, const QRect& r) = 0;
  // Runs once before the visible cells are painted.
  virtual void BeforePaint() {}
  // A whole row dragged from grid row from to grid row to.
  virtual void RowDragged(int32_t /*from*/, int32_t /*to*/) {}
  virtual void CellDoubleClicked(int32_t /*col*/, int32_t /*row*/) {}
  // The current cell or the selection changed by mouse or keys.
  virtual void SelectionMoved() {}
  // Where a mouse or Shift selection started.
  virtual void AnchorSet(int32_t /*col*/, int32_t /*row*/) {}

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  int32_t FixedWidth() const;
  int32_t FixedHeight() const;
  void ExtendSelectionTo(int32_t col, int32_t row);
  void DragRowOver(int32_t row);

  TDrawGridState* FState = nullptr;
  int32_t FAnchorCol = 1;
  int32_t FAnchorRow = 1;
  bool FSelecting = false;
  int32_t FDragRow = -1;
  // The row the dragged row was last over.
  int32_t FDragOverRow = -1;
  bool FSyncingBars = false;
};

}  // namespace kest
