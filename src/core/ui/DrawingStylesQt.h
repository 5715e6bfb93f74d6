#pragma once
// The window side of the drawing-style records: plain fonts and colours as Qt's, and the screen's scale.
#include <QColor>
#include <QFont>

#include "core/DrawingStyles.h"

namespace kest {

QFont ToQFont(const TFontRecord& font);
TFontRecord ToFontRecord(const QFont& font);
QColor ToQColor(TColor color);
TColor ToColor(const QColor& color);

// The screen's pixels per inch over the design's 96, when larger; else 1.
double ScreenScaleFactor();

}  // namespace kest
