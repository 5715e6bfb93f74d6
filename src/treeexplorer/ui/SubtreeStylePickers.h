#pragma once
// The owner-drawn lists of the subtree formatting frames: each item is a small picture of a bracket style,
// fill pattern, branch lines, line style, line width or marker shape, drawn by fixed pixel rules.
#include <QComboBox>
#include <QStyledItemDelegate>

namespace kest {

enum TStylePickerKind {
  spkBracketStyle,
  spkFillStyle,
  spkBranchOption,
  spkBranchStyle,
  spkBranchWidth,
  spkMarkerShape
};

// Paints item index into r on a painter whose brush holds the background; frameFont measures the marker
// pictures' centre ("N"), the painter's font the other texts.
void PaintStylePickerItem(TStylePickerKind kind, QPainter& p, const QRect& r, int index, const QString& text,
                          const QFont& frameFont);

class TStylePickerDelegate : public QStyledItemDelegate {
 public:
  TStylePickerDelegate(TStylePickerKind kind, QObject* parent) : QStyledItemDelegate(parent), FKind(kind) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  TStylePickerKind FKind;
};

// A read-only list with items 20 pixels high, filled with its kind's items.
class TStylePicker : public QComboBox {
  Q_OBJECT
 public:
  TStylePicker(TStylePickerKind kind, QWidget* parent);
  TStylePickerKind Kind() const { return FKind; }
  // The picture of item index as the list paints it, on a white background.
  QImage PaintItemImage(int index, QSize size, int left = 0) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TStylePickerKind FKind;
};

}  // namespace kest
