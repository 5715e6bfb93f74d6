#pragma once
// The flat buttons of the divergence-time service's windows: filled with their colour (a darker one while
// the mouse is over them), bold centred text. What they draw can differ from their own caption, as the
// apply buttons keep drawing the last apply caption while disabled.
#include <QColor>
#include <QPushButton>
#include <QString>

namespace kest {

class TQuarvestFlatButton : public QPushButton {
 public:
  explicit TQuarvestFlatButton(const QString& text, QWidget* parent = nullptr);

  // The text drawn; the caption when empty.
  QString DrawnText;
  QColor ButtonColor{0x47, 0xA2, 0xB1};
  QColor HoverColor{0x25, 0x82, 0x8C};
  // The close button's kind: a light face with coloured text.
  bool Plain = false;
  bool Hovered() const { return FHovered; }
  // Wide enough for the bold text drawn.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  bool FHovered = false;
};

// The selection colour of the result grids.
inline QColor QuarvestSelectionColor() {
  return QColor(0xE4, 0xF4, 0xF6);
}
// The status lines' text colour.
inline QColor QuarvestStatusColor() {
  return QColor(0xC2, 0x3A, 0x00);
}

}  // namespace kest
