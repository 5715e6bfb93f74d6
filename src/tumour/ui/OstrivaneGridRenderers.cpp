/*
 * Paints the tumour data grids cell by cell. Draw stores the painter, grid, position and rectangle
 * in protected fields that the helpers read, so the painting helpers work only while Draw runs.
 * The background comes first, then borders, then the bar if bars are on, and the text last so that
 * it stays on top. Subclasses supply text and bar values by mapping columns to samples or clones
 * and rows to records; both start at 1 because index 0 is the header.
 */
#include "tumour/ui/OstrivaneGridRenderers.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPalette>
#include <QTableView>
#include <cmath>
#include <cstdio>

#include "tumour/data/TumourData.h"

namespace kest {

namespace {

// Halves go to the even neighbour.
int RoundEven(double x) {
  return static_cast<int>(std::nearbyint(x));
}

std::string Format(const char* format, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

// Right-aligns a count in four places: 37 gets two leading spaces, 12345 stays as it is. The size
// test guards the subtraction, which is unsigned and would wrap for longer strings.
std::string PadCount(int32_t count) {
  std::string s = std::to_string(count);
  if (s.size() < 4) s.insert(0, 4 - s.size(), ' ');
  return s;
}

}  // namespace

// The value is rounded to a whole percent, then scaled to the cell width. In a cell 80 pixels
// wide, 0.25 gives p = 25 and w = 20, so the bar runs from Left + 3 to Left + 17. The negated test
// also turns NaN away before the conversion to int.
std::optional<TCellRect> MagnitudeBarRect(double value, const TCellRect& cell) {
  if (!(value > 0.01)) return std::nullopt;
  const int p = RoundEven(value * 100.0);
  const int w = RoundEven(static_cast<double>(p) * (cell.Right - cell.Left) / 100.0);
  TCellRect bar;
  bar.Top = cell.Top + 4;
  bar.Bottom = cell.Bottom - 4;
  bar.Left = cell.Left + 3;
  // A short bar gives up its right margin, or nothing would be left of it: w = 5 still yields 2
  // pixels. At w = 3 or less the width is not positive and DrawMagnitudeBar skips the bar.
  bar.Right = w <= 10 ? cell.Left + w : cell.Left + w - 3;
  return bar;
}

// Runs for every cell and needs FGrid set first. A changed palette takes effect at the next paint,
// and a colour assigned elsewhere lasts only until the next Draw.
void TAbstractGridRenderer::ResetColors() {
  const QPalette pal = FGrid ? FGrid->palette() : QApplication::palette();
  CellColor = pal.color(QPalette::Base);
  DataFontColor = pal.color(QPalette::Text);
  CellBorderColor = QColor(0xC0, 0xC0, 0xC0);
  HeaderColor = pal.color(QPalette::Button);
  HeaderFontColor = pal.color(QPalette::ButtonText);
  BarFrameColor = QColor(128, 160, 238);
  BarStartColor = QColor(170, 195, 247);
  BarEndColor = QColor(223, 233, 254);
  SelectedCellColor = pal.color(QPalette::Highlight);
  SelectionBorderColor = QColor(0xC0, 0xC0, 0xC0);
  SelectionRowCellColor = pal.color(QPalette::Base);
}

void TAbstractGridRenderer::Draw(QPainter& painter, const QTableView* grid, int col, int row,
                                 const TCellRect& rect, bool selected) {
  FPainter = &painter;
  FGrid = grid;
  FCol = col;
  FRow = row;
  FRect = rect;
  FSelected = selected;
  ResetColors();
  painter.save();
  // This pen is meant for DrawCellText, which sets none itself. The border and bar helpers
  // therefore save and restore the painter around their own pens.
  painter.setPen(IsHeader() ? HeaderFontColor : DataFontColor);
  DrawBackground();
  DrawBorders();
  if (ShowMagnitudeBars) DrawMagnitude();
  DrawCellText();
  painter.restore();
  FPainter = nullptr;
}

void TAbstractGridRenderer::DrawBackground() {
  const QRect r(FRect.Left, FRect.Top, FRect.Right - FRect.Left, FRect.Bottom - FRect.Top);
  if (IsHeader()) {
    // Start and end colours are both the grid's fixed colour: a plain fill.
    FPainter->fillRect(r, HeaderColor);
    return;
  }
  QColor brush = CellColor;
  if (FGrid && FGrid->selectionModel()) {
    // Held in a local because range below refers into it. Rows outside the first range keep
    // CellColor.
    const QItemSelection sel = FGrid->selectionModel()->selection();
    if (!sel.isEmpty()) {
      const QItemSelectionRange& range = sel.first();
      if (range.top() >= 0 && range.top() <= FRow && FRow <= range.bottom())
        brush = FSelected ? SelectedCellColor : SelectionRowCellColor;
    }
  }
  FPainter->fillRect(r, brush);
}

void TAbstractGridRenderer::DrawBorders() {
  if (FSelected)
    DrawSelectionBorders();
  else
    DrawCellBorders();
}

void TAbstractGridRenderer::DrawCellBorders() {
  FPainter->save();
  FPainter->setPen(CellBorderColor);
  // Right and Bottom lie outside the cell, so the last pixel inside is one less.
  FPainter->drawLine(FRect.Right - 1, FRect.Top, FRect.Right - 1, FRect.Bottom);
  FPainter->drawLine(FRect.Left, FRect.Bottom - 1, FRect.Right, FRect.Bottom - 1);
  FPainter->restore();
}

// Outlines the first selected range as a whole: a cell draws just the sides that lie on the
// range's edge, and one in the middle draws none.
void TAbstractGridRenderer::DrawSelectionBorders() {
  if (!FGrid || !FGrid->selectionModel() || FGrid->selectionModel()->selection().isEmpty()) return;
  const QItemSelectionRange range = FGrid->selectionModel()->selection().first();
  FPainter->save();
  FPainter->setPen(SelectionBorderColor);
  if (FCol == range.left()) FPainter->drawLine(FRect.Left, FRect.Top, FRect.Left, FRect.Bottom);
  if (FCol == range.right()) FPainter->drawLine(FRect.Right - 1, FRect.Top, FRect.Right - 1, FRect.Bottom);
  if (FRow == range.top() && FRow != 1) FPainter->drawLine(FRect.Left, FRect.Top, FRect.Right, FRect.Top);
  if (FRow == range.bottom()) FPainter->drawLine(FRect.Left, FRect.Bottom - 1, FRect.Right, FRect.Bottom - 1);
  FPainter->restore();
}

void TAbstractGridRenderer::DrawMagnitudeBar(const TCellRect& bar) {
  const QRect r(bar.Left, bar.Top, bar.Right - bar.Left, bar.Bottom - bar.Top);
  if (r.width() <= 0 || r.height() <= 0) return;
  QLinearGradient gradient(r.topLeft(), r.bottomLeft());
  gradient.setColorAt(0, BarStartColor);
  gradient.setColorAt(1, BarEndColor);
  FPainter->fillRect(r, gradient);
  FPainter->save();
  FPainter->setPen(BarFrameColor);
  FPainter->setBrush(Qt::NoBrush);
  // A one-pixel pen makes drawRect cover one pixel more each way, so the frame is shrunk to stay
  // on the fill.
  FPainter->drawRect(r.adjusted(0, 0, -1, -1));
  FPainter->restore();
}

void TAbstractGridRenderer::DrawValueBar(double value) {
  if (const auto bar = MagnitudeBarRect(value, FRect)) DrawMagnitudeBar(*bar);
}

void TAbstractGridRenderer::DrawCellText() {
  const std::string text = GetCellText(FCol, FRow);
  if (text.empty()) return;
  const QFontMetrics fm(FPainter->font());
  // The text's top sits 4 pixels below the cell's.
  FPainter->drawText(FRect.Left + 2, FRect.Top + 4 + fm.ascent(), QString::fromStdString(text));
}

// With counts shown a sample takes two columns: 3 and 4 both give k = 1, the odd one for RefCount
// and the even one for AltCount. Without counts, column 3 gives k = 2. Positions past the data
// yield empty text.
std::string TReadCountsDrawGridRenderer::GetCellText(int col, int row) const {
  if (row == 0 && col == 0) return {};
  if (col == 0) return std::to_string(row);
  if (!Profiles) return {};
  const int k = ShowCounts ? (col - 1) / 2 : col - 1;
  if (k < 0 || k >= Profiles->Count()) return {};
  const TTumorSampleProfile& profile = Profiles->GetProfile(k);
  if (row == 0) {
    if (!ShowCounts) return profile.Name;
    return profile.Name + (col % 2 == 1 ? ":ref" : ":alt");
  }
  if (row - 1 >= profile.Count()) return {};
  const TReadCount& rc = profile.GetReadCount(row - 1);
  if (!ShowCounts) return Format("%.2f%%", rc.Vaf() * 100.0);
  return PadCount(col % 2 == 1 ? rc.RefCount : rc.AltCount);
}

// Must use the same column mapping as GetCellText. In count mode just the AltCount columns carry a
// bar, so a sample's frequency is drawn once per row.
std::optional<double> TReadCountsDrawGridRenderer::BarValue(int col, int row) const {
  if (row < 1 || col < 1 || !Profiles) return std::nullopt;
  if (ShowCounts && col % 2 != 0) return std::nullopt;
  const int k = ShowCounts ? (col - 1) / 2 : col - 1;
  if (k >= Profiles->Count() || row - 1 >= Profiles->GetProfile(k).Count()) return std::nullopt;
  return Profiles->GetProfile(k).GetVaf(row - 1);
}

void TReadCountsDrawGridRenderer::DrawMagnitude() {
  if (const auto v = BarValue(FCol, FRow)) DrawValueBar(*v);
}

std::string TCnvDrawGridRenderer::GetCellText(int col, int row) const {
  if (row == 0 && col == 0) return {};
  if (col == 0) return std::to_string(row);
  if (!CnvProfiles) return {};
  const TCnvProfile* profile = CnvProfiles->GetProfile(col - 1);
  if (!profile) return {};
  if (row == 0) return profile->Name;
  const TCnvData* data = profile->GetData(row - 1);
  return data ? data->Value : std::string();
}

std::string TCloneFreqsGridRenderer::GetCellText(int col, int row) const {
  if (row == 0 && col == 0) return {};
  if (!CloneFrequencies) return {};
  if (col == 0) return CloneFrequencies->GetTumorName(row - 1);
  if (row == 0) return CloneFrequencies->GetCloneName(col - 1);
  return Format("%.2f", CloneFrequencies->GetFrequency(row - 1, col - 1));
}

void TCloneFreqsGridRenderer::DrawMagnitude() {
  if (FRow < 1 || FCol < 1 || !CloneFrequencies) return;
  DrawValueBar(CloneFrequencies->GetFrequency(FRow - 1, FCol - 1));
}

}  // namespace kest
