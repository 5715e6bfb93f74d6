#pragma once
// The renderers of the owner-drawn tumour data grids (tumour/ui/RendererGridModel.h): read counts / SNV
// frequencies, copy numbers and clone frequencies. Row 0 and column 0 are painted as headers by the
// renderers themselves; the views show no header sections.
#include <QColor>
#include <optional>
#include <string>

class QPainter;
class QTableView;

namespace kest {

class TCnvProfileList;
class TTumorCloneFrequenciesList;
class TTumorSampleProfileList;

// Edges as the drawing code uses them: right and bottom lie just outside the cell.
struct TCellRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TCellRect&) const = default;
};

// The magnitude bar of a value in a cell; none unless the value exceeds 0.01.
std::optional<TCellRect> MagnitudeBarRect(double value, const TCellRect& cell);

class TAbstractGridRenderer {
 public:
  virtual ~TAbstractGridRenderer() = default;
  bool ShowMagnitudeBars = false;
  // Paints one cell: background, borders, the bar when bars are shown, the text.
  void Draw(QPainter& painter, const QTableView* grid, int col, int row, const TCellRect& rect,
            bool selected);
  virtual std::string GetCellText(int col, int row) const = 0;

 protected:
  virtual void DrawMagnitude() = 0;
  void DrawMagnitudeBar(const TCellRect& bar);
  void DrawValueBar(double value);
  void DrawBackground();
  void DrawBorders();
  void DrawSelectionBorders();
  void DrawCellBorders();
  void DrawCellText();
  void ResetColors();
  bool IsHeader() const { return FRow == 0 || FCol == 0; }

  QPainter* FPainter = nullptr;
  const QTableView* FGrid = nullptr;
  int FCol = 0;
  int FRow = 0;
  TCellRect FRect;
  bool FSelected = false;
  QColor CellColor, DataFontColor, CellBorderColor, HeaderColor, HeaderFontColor, BarFrameColor,
      BarStartColor, BarEndColor, SelectedCellColor, SelectionBorderColor, SelectionRowCellColor;
};

class TReadCountsDrawGridRenderer : public TAbstractGridRenderer {
 public:
  bool ShowCounts = true;
  const TTumorSampleProfileList* Profiles = nullptr;
  void SetShowCounts(bool value) { ShowCounts = value; }
  std::string GetCellText(int col, int row) const override;
  // The variant allele frequency a cell's bar shows; none for cells without a bar.
  std::optional<double> BarValue(int col, int row) const;

 protected:
  void DrawMagnitude() override;
};

class TCnvDrawGridRenderer : public TReadCountsDrawGridRenderer {
 public:
  const TCnvProfileList* CnvProfiles = nullptr;
  std::string GetCellText(int col, int row) const override;

 protected:
  void DrawMagnitude() override {}
};

class TCloneFreqsGridRenderer : public TAbstractGridRenderer {
 public:
  const TTumorCloneFrequenciesList* CloneFrequencies = nullptr;
  std::string GetCellText(int col, int row) const override;

 protected:
  void DrawMagnitude() override;
};

}  // namespace kest
