/*
 * Paints a push button entirely by itself, with the mouse state kept by the enter and leave events
 * choosing the colours. sizeHint and paintEvent pick the same text and bold font, so a change to
 * one needs the same change in the other.
 */
#include "external/ui/QuarvestFlatButton.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace kest {

TQuarvestFlatButton::TQuarvestFlatButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFlat(true);
  setMinimumHeight(28);
  setCursor(Qt::PointingHandCursor);
}

QSize TQuarvestFlatButton::sizeHint() const {
  QFont f = font();
  f.setBold(true);
  const QFontMetrics fm(f);
  const QString t = DrawnText.isEmpty() ? text() : DrawnText;
  // Leaves 12 pixels on each side: text 100 wide gives 124, and a font height of 20 gives max(28,
  // 30) = 30.
  return QSize(fm.horizontalAdvance(t) + 24, std::max(28, fm.height() + 10));
}

void TQuarvestFlatButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  if (Plain) {
    p.fillRect(rect(), QColor(0xDD, 0xDD, 0xDD));
    p.setPen(FHovered ? HoverColor : palette().color(QPalette::Disabled, QPalette::WindowText));
  } else {
    // A disabled button keeps ButtonColor under the mouse.
    p.fillRect(rect(), FHovered && isEnabled() ? HoverColor : ButtonColor);
    p.setPen(isEnabled() ? QColor(Qt::white) : palette().color(QPalette::Disabled, QPalette::WindowText));
  }
  p.drawText(rect(), Qt::AlignCenter, DrawnText.isEmpty() ? text() : DrawnText);
}

void TQuarvestFlatButton::enterEvent(QEnterEvent* e) {
  FHovered = true;
  update();
  QPushButton::enterEvent(e);
}

void TQuarvestFlatButton::leaveEvent(QEvent* e) {
  FHovered = false;
  update();
  QPushButton::leaveEvent(e);
}

}  // namespace kest
