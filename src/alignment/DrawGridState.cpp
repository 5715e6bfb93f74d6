/*
 * Holds the cursor, the first visible cell and the selection within the grid's limits. Setters for
 * counts and positions store their value and then run ClampView, which corrects all of these
 * together, so shrinking the grid also pulls in the cursor and the view. Counts include the fixed
 * columns and rows, and at least one cell beyond the fixed ones is kept in each direction.
 */
#include "alignment/DrawGridState.h"

#include <algorithm>

namespace kest {

void TDrawGridState::ClampView() {
  FCol = std::clamp(FCol, FFixedCols, std::max(FFixedCols, FColCount - 1));
  FRow = std::clamp(FRow, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  FLeftCol = std::clamp(FLeftCol, FFixedCols, std::max(FFixedCols, FColCount - 1));
  FTopRow = std::clamp(FTopRow, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  // The far edges come first because the near edges are limited by them. With 4 columns a
  // selection from 5 to 9 becomes 3 to 3.
  FSelection.Right = std::min(FSelection.Right, FColCount - 1);
  FSelection.Bottom = std::min(FSelection.Bottom, FRowCount - 1);
  FSelection.Left = std::min(FSelection.Left, FSelection.Right);
  FSelection.Top = std::min(FSelection.Top, FSelection.Bottom);
}

void TDrawGridState::SetFixedCols(int32_t n) {
  FFixedCols = std::max(0, n);
  if (FColCount <= FFixedCols) FColCount = FFixedCols + 1;
  ClampView();
}

void TDrawGridState::SetFixedRows(int32_t n) {
  FFixedRows = std::max(0, n);
  if (FRowCount <= FFixedRows) FRowCount = FFixedRows + 1;
  ClampView();
}

void TDrawGridState::SetColCount(int32_t n) {
  FColCount = std::max(n, FFixedCols + 1);
  ClampView();
}

void TDrawGridState::SetRowCount(int32_t n) {
  FRowCount = std::max(n, FFixedRows + 1);
  ClampView();
}

void TDrawGridState::SetCol(int32_t c) {
  FCol = c;
  ClampView();
}

void TDrawGridState::SetRow(int32_t r) {
  FRow = r;
  ClampView();
}

void TDrawGridState::SetLeftCol(int32_t c) {
  FLeftCol = c;
  ClampView();
}

void TDrawGridState::SetTopRow(int32_t r) {
  FTopRow = r;
  ClampView();
}

void TDrawGridState::SetSelection(const TGridRect& r) {
  FSelection = r;
  ClampView();
}

int32_t TDrawGridState::ColWidths(int32_t c) const {
  if (c >= 0 && c < static_cast<int32_t>(FColWidths.size()) && FColWidths[static_cast<std::size_t>(c)] >= 0)
    return FColWidths[static_cast<std::size_t>(c)];
  return DefaultColWidth;
}

void TDrawGridState::SetColWidths(int32_t c, int32_t w) {
  if (c < 0) return;
  // Columns skipped by the growth get -1, which ColWidths reads as "use the default width".
  if (c >= static_cast<int32_t>(FColWidths.size())) FColWidths.resize(static_cast<std::size_t>(c) + 1, -1);
  FColWidths[static_cast<std::size_t>(c)] = w;
}

int32_t TDrawGridState::VisibleColCount() const {
  int32_t w = ViewWidth();
  for (int32_t c = 0; c < FFixedCols; ++c) w -= ColWidths(c);
  // Counts whole columns of the default width, whatever widths were set for them. At 800 pixels
  // with one fixed column of 64, 736 / 64 gives 11.
  const int32_t n = std::max(1, w / std::max(1, DefaultColWidth));
  return std::max(0, std::min(n, FColCount - FLeftCol));
}

int32_t TDrawGridState::MaxTopRow() const {
  const int32_t fit =
      std::max(1, (ViewHeight() - FFixedRows * DefaultRowHeight) / std::max(1, DefaultRowHeight));
  // With a height of 400 and one fixed row of 24, 376 / 24 fits 15 rows, so 100 rows give 85 and
  // the view ends with row 99.
  return std::max(FFixedRows, FRowCount - fit);
}

int32_t TDrawGridState::VisibleRowCount() const {
  const int32_t h = ViewHeight() - FFixedRows * DefaultRowHeight;
  const int32_t n = std::max(1, h / std::max(1, DefaultRowHeight));
  return std::max(0, std::min(n, FRowCount - FTopRow));
}

}  // namespace kest
