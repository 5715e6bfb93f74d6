#pragma once
// What both option grids draw alike. Their colours are given as the form files give them, blue-green-red
// ($9C9D1F is RGB 1F9D9C).
#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <cstdint>

namespace kest {

inline QColor ColorFromBgr(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// The indentation mark: a small arrow at the right end of the cell, pointing at the value.
inline void DrawIndentArrow(QPainter& p, const QRect& cell, int size) {
  const int inset = size / 4;
  const QRect box(cell.right() - inset - size, cell.center().y() - size / 2, size, size);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ColorFromBgr(0x9C9D1F));
  const QPointF tip(box.right() - size * 0.15, box.center().y());
  p.drawPolygon(QPolygonF({QPointF(box.left() + size * 0.45, box.top() + size * 0.2), tip,
                           QPointF(box.left() + size * 0.45, box.bottom() - size * 0.2)}));
  p.drawRect(QRectF(box.left() + size * 0.15, box.center().y() - size * 0.08, size * 0.32, size * 0.16));
  p.restore();
}

}  // namespace kest
