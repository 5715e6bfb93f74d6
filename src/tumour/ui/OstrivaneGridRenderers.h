#pragma once
// Owner-drawn tumour data grids: a table model that only knows its size, a delegate that hands every cell to
// a renderer, and the renderers of read counts / SNV frequencies, copy numbers and clone frequencies. Row 0
// and column 0 are painted as headers by the renderers themselves; the views show no header sections.
#include <QColor>
#include <QStyledItemDelegate>
#include <optional>
#include <string>

#include "tumour/ui/RendererGridModel.h"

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

class TRendererGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A table view set up as the module's draw grids: no header sections (row 0 is drawn as the header, its
// column borders are dragged to size the columns), grid lines, range selection, the platform's monospace
// font.
QTableView* NewRendererGrid(TRendererGridModel* model, QWidget* parent);

}  // namespace kest
