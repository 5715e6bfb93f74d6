#pragma once
// The tree display's fonts, pens and brushes in Qt terms, and a measuring canvas on QFontMetricsF. One
// drawing unit is one pixel: a font of Size points is Size * 96 / 72 pixels high.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <optional>

#include "treedraw/TreeCanvas.h"
#include "treedraw/TreeRenderer.h"

namespace kest {

QColor TreeQColor(TColor c);
QFont TreeQFont(const TTreeFont& f);
int TreeFontPixels(const TTreeFont& f);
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

class TQtTreeCanvas : public ITreeCanvas {
 public:
  void SetFont(const TTreeFont& font) override { FFont = font; }
  const TTreeFont& Font() const override { return FFont; }
  int TextWidth(const std::string& text) override;
  int FontHeight(const TTreeFont& font) override { return TreeFontPixels(font); }

 private:
  TTreeFont FFont;
  TQtFontCache FCache;
};

}  // namespace kest
