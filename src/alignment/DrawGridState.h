#pragma once
// The coordinates of a draw grid without its window: fixed columns and rows, the current cell, the first
// visible cell, the selection rectangle and the column widths. Every setter keeps them inside the grid.
#include <cstdint>
#include <vector>

#include "alignment/AlignGridUndo.h"

namespace kest {

class TDrawGridState {
 public:
  virtual ~TDrawGridState() = default;
  // The size of the area that shows cells, in pixels.
  virtual int32_t ViewWidth() const { return 800; }
  virtual int32_t ViewHeight() const { return 400; }

  int32_t FixedCols() const { return FFixedCols; }
  int32_t FixedRows() const { return FFixedRows; }
  void SetFixedCols(int32_t n);
  void SetFixedRows(int32_t n);
  int32_t ColCount() const { return FColCount; }
  int32_t RowCount() const { return FRowCount; }
  void SetColCount(int32_t n);
  void SetRowCount(int32_t n);
  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }
  void SetCol(int32_t c);
  void SetRow(int32_t r);
  int32_t LeftCol() const { return FLeftCol; }
  int32_t TopRow() const { return FTopRow; }
  void SetLeftCol(int32_t c);
  void SetTopRow(int32_t r);
  const TGridRect& Selection() const { return FSelection; }
  void SetSelection(const TGridRect& r);
  int32_t VisibleColCount() const;
  int32_t VisibleRowCount() const;
  // The last top row that still fills the view: with every row in sight, the first.
  int32_t MaxTopRow() const;
  int32_t ColWidths(int32_t c) const;
  void SetColWidths(int32_t c, int32_t w);
  int32_t DefaultColWidth = 64;
  int32_t DefaultRowHeight = 24;
  bool RangeSelect = true;

 protected:
  void ClampView();

  int32_t FFixedCols = 1;
  int32_t FFixedRows = 1;
  int32_t FColCount = 2;
  int32_t FRowCount = 2;
  int32_t FCol = 1;
  int32_t FRow = 1;
  int32_t FLeftCol = 1;
  int32_t FTopRow = 1;
  TGridRect FSelection{1, 1, 1, 1};
  std::vector<int32_t> FColWidths;
};

}  // namespace kest
