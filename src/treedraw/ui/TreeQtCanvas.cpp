/*
 * Turns the tree's colours, fonts, pens and brushes into Qt objects and measures label widths in
 * whole pixels. The font functions share one size rule, so text is drawn at the height it was
 * measured for. Measuring goes through two stores: the font cache holds the one Qt font last asked
 * for with its metrics, and the canvas keeps finished widths per font, so a repeated text costs
 * only a lookup.
 */
#include "treedraw/ui/TreeQtCanvas.h"

#include <algorithm>
#include <cmath>

#include "core/ui/DrawingStylesQt.h"

namespace kest {

QColor TreeQColor(TColor c) {
  return ToQColor(ResolveTreeColor(c));
}

// The sign of Size is dropped and the result is at least 1: 9 and -9 both give 9 * 96 / 72 = 12
// pixels, and 0 gives 1.
int TreeFontPixels(const TTreeFont& f) {
  return std::max(1, static_cast<int>(std::lround(std::abs(f.Size) * 96.0 / 72.0)));
}

QFont TreeQFont(const TTreeFont& f) {
  return ToQFont(TFontRecord{f.Name, TreeFontPixels(f), f.Style});
}

QFont TreeDialogFont(const TTreeFont& f) {
  QFont q(QString::fromStdString(f.Name));
  q.setPointSize(std::max(1, std::abs(f.Size)));
  q.setBold(f.Style & fsBold);
  q.setItalic(f.Style & fsItalic);
  q.setUnderline(f.Style & fsUnderline);
  q.setStrikeOut(f.Style & fsStrikeOut);
  return q;
}

TTreeFont TreeFontFromDialog(const QFont& q, const TTreeFont& like) {
  TTreeFont f = like;
  f.Name = q.family().toStdString();
  // QFont reports -1 for the unit it was not set in, so a font set in pixels is converted back: 16
  // pixels become 12 points.
  if (q.pointSize() > 0)
    f.Size = q.pointSize();
  else if (q.pixelSize() > 0)
    f.Size = std::max(1, qRound(q.pixelSize() * 72.0 / 96.0));
  f.Style = (q.bold() ? fsBold : 0) | (q.italic() ? fsItalic : 0) | (q.underline() ? fsUnderline : 0) |
            (q.strikeOut() ? fsStrikeOut : 0);
  return f;
}

QPen TreeQPen(const TTreeDrawState& s) {
  if (s.Pen.Style == psClear) return QPen(Qt::NoPen);
  QPen p(TreeQColor(s.Pen.Color));
  // Qt takes width 0 as a cosmetic pen that ignores scaling, so 0 is raised to 1.
  p.setWidth(std::max(1, s.Pen.Width));
  switch (s.Pen.Style) {
    case psDash:
      p.setStyle(Qt::DashLine);
      break;
    case psDot:
      p.setStyle(Qt::DotLine);
      break;
    case psDashDot:
      p.setStyle(Qt::DashDotLine);
      break;
    case psDashDotDot:
      p.setStyle(Qt::DashDotDotLine);
      break;
    default:
      p.setStyle(Qt::SolidLine);
  }
  p.setCapStyle(s.Cap == pcRound ? Qt::RoundCap : s.Cap == pcFlat ? Qt::FlatCap : Qt::SquareCap);
  p.setJoinStyle(Qt::MiterJoin);
  return p;
}

QBrush TreeQBrush(const TTreeDrawState& s) {
  const QColor c = TreeQColor(s.Brush.Color);
  switch (s.Brush.Style) {
    case bsClear:
      return QBrush(Qt::NoBrush);
    case bsHorizontal:
      return QBrush(c, Qt::HorPattern);
    case bsVertical:
      return QBrush(c, Qt::VerPattern);
    case bsFDiagonal:
      return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal:
      return QBrush(c, Qt::BDiagPattern);
    case bsCross:
      return QBrush(c, Qt::CrossPattern);
    case bsDiagCross:
      return QBrush(c, Qt::DiagCrossPattern);
    default:
      return QBrush(c);
  }
}

// The returned reference shows the font of the latest call: asking for another font overwrites it
// in place and destroys the old metrics.
const QFont& TQtFontCache::Font(const TTreeFont& f) {
  if (!FFont || !(f == FKey)) {
    FKey = f;
    FFont = TreeQFont(f);
    FMetrics.emplace(*FFont);
  }
  return *FFont;
}

const QFontMetricsF& TQtFontCache::Metrics(const TTreeFont& f) {
  // Called for its effect: it rebuilds FMetrics when f differs from the cached font.
  Font(f);
  return *FMetrics;
}

int TQtTreeCanvas::TextWidth(const std::string& text) {
  // A few fonts at a time, each with a bounded number of texts, so that a long session does not grow.
  constexpr size_t kFonts = 8, kTexts = 1 << 20;
  // The slot used last is tried first. The range test comes before the access because the list
  // starts empty.
  if (FLastWidths >= FWidths.size() || !(FWidths[FLastWidths].Font == FFont)) {
    FLastWidths = 0;
    while (FLastWidths < FWidths.size() && !(FWidths[FLastWidths].Font == FFont)) ++FLastWidths;
    if (FLastWidths == FWidths.size()) {
      // The slot that was added first goes, however recently it was used.
      if (FWidths.size() == kFonts) FWidths.erase(FWidths.begin());
      FWidths.push_back({FFont, {}});
      FLastWidths = FWidths.size() - 1;
    }
  }
  auto& widths = FWidths[FLastWidths].Widths;
  if (const auto it = widths.find(text); it != widths.end()) return it->second;
  // Rounded up so that a label is not reserved less than it needs: 41.2 gives 42.
  const int width =
      static_cast<int>(std::ceil(FCache.Metrics(FFont).horizontalAdvance(QString::fromStdString(text))));
  if (widths.size() >= kTexts) widths.clear();
  widths.emplace(text, width);
  return width;
}

}  // namespace kest
