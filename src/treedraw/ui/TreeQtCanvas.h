#pragma once
// The tree display's fonts, pens and brushes in Qt terms, and a measuring canvas on QFontMetricsF. One
// drawing unit is one pixel: a font of Size points is Size * 96 / 72 pixels high.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "treedraw/TreeCanvas.h"
#include "treedraw/TreeRenderer.h"

namespace kest {

QColor TreeQColor(TColor c);
QFont TreeQFont(const TTreeFont& f);
int TreeFontPixels(const TTreeFont& f);
// The font a font dialog opens on, in points. A negative size (a font given by its cell height, as the
// settings files of old keep it) is drawn |Size| points high, and the dialog shows the same.
QFont TreeDialogFont(const TTreeFont& f);
// The dialog's choice: its name, style and size; colour, and the size when the choice has none, from like.
TTreeFont TreeFontFromDialog(const QFont& q, const TTreeFont& like);
QPen TreeQPen(const TTreeDrawState& s);
QBrush TreeQBrush(const TTreeDrawState& s);

// A Qt font of a tree font with its metrics, rebuilt only when the tree font changes.
class TQtFontCache {
 public:
  const QFont& Font(const TTreeFont& f);
  const QFontMetricsF& Metrics(const TTreeFont& f);

 private:
  TTreeFont FKey;
  std::optional<QFont> FFont;
  std::optional<QFontMetricsF> FMetrics;
};

// Text widths are kept per font: a tree's labels are measured when it is prepared and again for every
// layout's picture size, and measuring is the dearest part of either.
class TQtTreeCanvas : public ITreeCanvas {
 public:
  void SetFont(const TTreeFont& font) override { FFont = font; }
  const TTreeFont& Font() const override { return FFont; }
  int TextWidth(const std::string& text) override;
  int FontHeight(const TTreeFont& font) override { return TreeFontPixels(font); }

 private:
  struct TWidths {
    TTreeFont Font;
    std::unordered_map<std::string, int> Widths;
  };
  TTreeFont FFont;
  TQtFontCache FCache;
  std::vector<TWidths> FWidths;
  size_t FLastWidths = 0;
};

}  // namespace kest
