/*
 * Converts the font records and colours to Qt's types and back, with font sizes in pixels and
 * clDefault paired with the invalid QColor.
 */
#include "core/ui/DrawingStylesQt.h"

#include <QGuiApplication>
#include <QScreen>

namespace kest {

namespace {
constexpr double kDesignPixelsPerInch = 96.0;
}

QFont ToQFont(const TFontRecord& font) {
  QFont f(QString::fromStdString(font.Name));
  // A size of 0 or less keeps Qt's default, as setPixelSize accepts only positive values.
  if (font.Size > 0) f.setPixelSize(font.Size);
  f.setBold(font.Style & fsBold);
  f.setItalic(font.Style & fsItalic);
  f.setUnderline(font.Style & fsUnderline);
  f.setStrikeOut(font.Style & fsStrikeOut);
  return f;
}

TFontRecord ToFontRecord(const QFont& font) {
  TFontRecord r;
  r.Name = font.family().toStdString();
  // A font set in points reports a pixelSize() of -1, so its points are converted at the design's
  // 96 per inch: 9 points give 9 * 96 / 72 = 12.
  r.Size = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * kDesignPixelsPerInch / 72.0);
  r.Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
            (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0);
  return r;
}

QColor ToQColor(TColor color) {
  if (color == clDefault) return {};
  return QColor(Red(color), Green(color), Blue(color));
}

TColor ToColor(const QColor& color) {
  if (!color.isValid()) return clDefault;
  return RGBToColor(color.red(), color.green(), color.blue());
}

double ScreenScaleFactor() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1.0;
  const double ratio = screen->logicalDotsPerInch() / kDesignPixelsPerInch;
  return ratio > 1.0 ? ratio : 1.0;
}

}  // namespace kest
