#pragma once
// The grid's font and text colour as an alignment session stores them, and back.
#include "alignment/AlignGridSession.h"

class QWidget;

namespace kest {

class TAlignGrid;

// Colour as 0x00BBGGRR.
TGridFont GridFontOf(const QWidget& grid);
void ApplyGridFont(TAlignGrid& grid, const TGridFont& font);

}  // namespace kest
