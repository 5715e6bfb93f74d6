#include "alignment/ui/AlignGridFont.h"

#include <QColor>
#include <QFont>
#include <QPalette>

#include "alignment/ui/AlignGrid.h"

namespace kest {

TGridFont GridFontOf(const QWidget& grid) {
  const QFont& f = grid.font();
  const QColor c = grid.palette().color(QPalette::Text);
  TGridFont out;
  out.Name = f.family().toStdString();
  out.Size = f.pointSize() > 0 ? f.pointSize() : 8;
  out.Color = c.red() | (c.green() << 8) | (c.blue() << 16);
  out.Style = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
  return out;
}

void ApplyGridFont(TAlignGrid& grid, const TGridFont& font) {
  // A size from a damaged session must not make cells the size of the screen.
  QFont f(QString::fromStdString(font.Name), font.Size > 0 && font.Size <= 200 ? font.Size : 8);
  f.setBold(font.Style & 1);
  f.setItalic(font.Style & 2);
  f.setUnderline(font.Style & 4);
  f.setStrikeOut(font.Style & 8);
  grid.setFont(f);
  QPalette p = grid.palette();
  p.setColor(QPalette::Text, QColor(font.Color & 0xFF, (font.Color >> 8) & 0xFF, (font.Color >> 16) & 0xFF));
  grid.setPalette(p);
  // Cell sizes follow the font.
  grid.AdjustCellSize();
  grid.Refresh();
}

}  // namespace kest
