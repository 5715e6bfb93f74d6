#pragma once
// What both option grids share: colours given as the form files give them, blue-green-red ($9C9D1F is RGB
// 1F9D9C), the indentation mark, the file-name editor and the loading of the spin editors.
#include <QColor>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>
#include <cstdint>

#include "analysis/AnalysisSettings.h"
#include "core/ui/DrawingStylesQt.h"

namespace kest {

// The indentation mark: a small arrow at the right end of the cell, pointing at the value.
inline void DrawIndentArrow(QPainter& p, const QRect& cell, int size) {
  const int inset = size / 4;
  const QRect box(cell.right() - inset - size, cell.center().y() - size / 2, size, size);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ToQColor(0x9C9D1F));
  const QPointF tip(box.right() - size * 0.15, box.center().y());
  p.drawPolygon(QPolygonF({QPointF(box.left() + size * 0.45, box.top() + size * 0.2), tip,
                           QPointF(box.left() + size * 0.45, box.bottom() - size * 0.2)}));
  p.drawRect(QRectF(box.left() + size * 0.15, box.center().y() - size * 0.08, size * 0.32, size * 0.16));
  p.restore();
}

// A file name with a button for the file dialog.
class TFileNameEdit : public QWidget {
 public:
  TFileNameEdit(QWidget* parent, const QString& editName) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Edit = new QLineEdit(this);
    Edit->setObjectName(editName);
    Button = new QToolButton(this);
    Button->setText(QStringLiteral("..."));
    layout->addWidget(Edit, 1);
    layout->addWidget(Button);
    setFocusProxy(Edit);
  }
  QLineEdit* Edit;
  QToolButton* Button;
};

inline void LoadSpinEditor(QSpinBox& e, const TIntegerAnalysisSetting& s) {
  e.setRange(s.FMin, s.FMax);
  e.setSingleStep(s.FIncrement);
  e.setValue(s.FValue);
}

inline void LoadSpinEditor(QDoubleSpinBox& e, const TFloatAnalysisSetting& s) {
  e.setDecimals(s.FPrecision);
  e.setRange(s.FMin, s.FMax);
  e.setSingleStep(s.FIncrement);
  e.setValue(s.FValue);
}

}  // namespace kest
