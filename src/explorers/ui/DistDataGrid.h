#pragma once
// The draw grid of the distance data explorer: a fixed label column, a scrolling row of column numbers and
// the distance cells, each painted by its owner for the visible cells only. Rows move by dragging a label,
// the label column widens by dragging its right edge, Shift or Ctrl with the arrows page.
#include <QAbstractScrollArea>
#include <functional>

namespace kest {

class TDistDataGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TDistDataGrid(QWidget* parent = nullptr);

  void SetCounts(int cols, int rows);
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  void SetDefaultColWidth(int w);
  int DefaultColWidth() const { return FColWidth; }
  void SetLabelColWidth(int w);
  int LabelColWidth() const { return FLabelWidth; }
  void SetDefaultRowHeight(int h);
  int DefaultRowHeight() const { return FRowHeight; }
  int LeftCol() const { return FLeftCol; }
  int TopRow() const { return FTopRow; }
  void SetLeftCol(int col);
  void SetTopRow(int row);
  int VisibleColCount() const;
  int VisibleRowCount() const;
  int FocusCol() const { return FFocusCol; }
  int FocusRow() const { return FFocusRow; }
  // Moves the focus and scrolls it into view.
  void SetFocusCell(int col, int row);
  // Viewport rectangle of a cell; empty when it is not on screen.
  QRect CellRect(int col, int row) const;
  // The cell under a viewport point; false outside the cells.
  bool CellAt(const QPoint& p, int& col, int& row) const;
  bool RowMoving() const { return FRowMoving; }
  bool Resizing() const { return FResizing; }

  // Paints one visible cell.
  std::function<void(QPainter&, int col, int row, const QRect&, bool focused)> DrawCell;
  // A left-button release in the label column that was no drag: the offset inside the cell.
  std::function<void(int row, const QPoint& inCell)> LabelClicked;
  std::function<void(int fromRow, int toRow)> RowMoved;
  std::function<void(int col, int row, const QPoint& global)> RightClicked;
  std::function<void()> LabelColumnResized;
  std::function<void()> FocusChanged;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollBars();
  bool NearLabelEdge(int x) const;

  int FColCount = 1;
  int FRowCount = 1;
  int FColWidth = 64;
  int FLabelWidth = 120;
  int FRowHeight = 18;
  int FLeftCol = 1;
  int FTopRow = 0;
  int FFocusCol = 1;
  int FFocusRow = 1;
  bool FRowMoving = true;
  bool FResizing = false;
  int FDragRow = -1;
  int FLastMouseRow = 0;
  bool FDragged = false;
  QPoint FPressAt;
};

}  // namespace kest
