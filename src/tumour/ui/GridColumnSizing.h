#pragma once
// Column sizing for table views whose headers are drawn as their first row: a border in that row is dragged
// to size the column left of it, and a double click on it fits the column to its widest cell.
#include <QObject>
#include <QPoint>
#include <functional>

class QTableView;
class QEvent;

namespace kest {

class TGridColumnSizer : public QObject {
  Q_OBJECT
 public:
  // Width that a cell's content needs; by default its display text in the grid's font plus a margin.
  using TContentWidth = std::function<int(int col, int row)>;
  TGridColumnSizer(QTableView* grid, bool autoSizeOnDoubleClick, TContentWidth contentWidth = {});
  // The column whose right border is under the point (viewport coordinates) in the top row; -1 elsewhere.
  int BorderAt(const QPoint& p) const;
  // The width that fits every cell of the column.
  int FittingWidth(int col) const;
  bool IsDragging() const { return FColumn >= 0; }

  static constexpr int kGrip = 3;  // pixels either side of a border that grab it
  static constexpr int kMinWidth = 8;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableView* FGrid;
  bool FAutoSize;
  TContentWidth FContentWidth;
  int FColumn = -1;
  int FStartX = 0;
  int FStartWidth = 0;
};

}  // namespace kest
