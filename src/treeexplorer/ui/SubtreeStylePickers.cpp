/*
 * Draws the items of the style combo boxes as small pictures instead of plain text. The popup
 * delegate, the closed combo box and PaintItemImage all prepare a painter and call
 * PaintStylePickerItem, so an item looks alike in each place. The constructor fills in the items
 * for a kind, and their count and order must match the index cases in the painting code, because
 * the formatting frames store the item numbers.
 */
#include "treeexplorer/ui/SubtreeStylePickers.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <vector>

namespace kest {

namespace {

// Marks the lines that a branch option covers; the other lines are drawn in black.
const QColor kRed(255, 0, 0);

// Segments between consecutive points; the last point itself is not painted.
void Polyline(QPainter& p, const std::vector<QPoint>& pts) {
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    QPoint a = pts[i], b = pts[i + 1];
    // Only the last segment is shortened, since the end of an earlier one is the start of the
    // next.
    if (i + 2 == pts.size()) {
      const QPoint d = b - a;
      // Steps back one pixel towards the start: a line from (10,5) to (20,5) now ends at (19,5).
      b -= QPoint(d.x() > 0 ? 1 : d.x() < 0 ? -1 : 0, d.y() > 0 ? 1 : d.y() < 0 ? -1 : 0);
      // A segment one pixel long, such as (10,5) to (11,5), shrinks to nothing, so its single
      // pixel is painted as a point.
      if ((b - a).manhattanLength() == 0 && d.manhattanLength() == 1) {
        p.drawPoint(a);
        continue;
      }
    }
    p.drawLine(a, b);
  }
}

// Closes the outline and fills it with the painter's current brush, so callers set the brush
// first.
void Polygon(QPainter& p, const std::vector<QPoint>& pts) {
  p.drawPolygon(QPolygon(QList<QPoint>(pts.begin(), pts.end())));
}

// A box with right and bottom edges outside the shape.
QRect Box(int l, int t, int r, int b) {
  // A one-pixel outline covers one pixel more than the QRect's width and height. Box(2, 2, 10, 10)
  // gives a size of 7 by 7 and paints columns 2 to 9.
  return QRect(l, t, r - l - 1, b - t - 1);
}

void Text(QPainter& p, int x, int y, const QString& text) {
  // Only the top left corner matters; the huge size keeps the text from being cut off or wrapped.
  p.drawText(QRect(x, y, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, text);
}

Qt::BrushStyle FillBrush(int item) {
  switch (item) {
    case 0:
      return Qt::SolidPattern;
    case 1:
      return Qt::NoBrush;
    case 2:
      return Qt::BDiagPattern;
    case 3:
      return Qt::FDiagPattern;
    case 4:
      return Qt::CrossPattern;
    case 5:
      return Qt::DiagCrossPattern;
    case 6:
      return Qt::HorPattern;
    default:
      return Qt::VerPattern;
  }
}

}  // namespace

// The caller passes the background as the painter's brush and the text colour as its pen. Both are
// used or saved before the drawing changes them, and they are not restored on return.
void PaintStylePickerItem(TStylePickerKind kind, QPainter& p, const QRect& r, int index, const QString& text,
                          const QFont& frameFont) {
  // R and B lie one past the last pixel. A cell at y 0 with height 20 has B = 20 and Mid = 10.
  const int L = r.x(), T = r.y(), R = r.x() + r.width(), B = r.y() + r.height();
  const int Mid = (T + B) / 2;
  const QPen textPen = p.pen();
  p.fillRect(r, p.brush());
  const QPen black(Qt::black, 1);
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (kind) {
    case spkBracketStyle:
      p.setPen(black);
      // The lower stroke stops at L + 3 because the last point is not painted, so it lines up with
      // the upper one.
      if (index == 0) Polyline(p, {{L + 3, T + 2}, {L + 7, T + 2}, {L + 7, B - 1}, {L + 2, B - 1}});
      if (index == 1) Polyline(p, {{L + 5, T + 2}, {L + 5, B - 1}});
      p.setBrush(Qt::NoBrush);
      p.setPen(textPen);
      Text(p, L + 12, T + 1, text);
      break;
    case spkFillStyle:
      p.setPen(black);
      p.setBrush(QBrush(Qt::black, FillBrush(index)));
      Polygon(p, {{L + 2, T + 2}, {R - 2, T + 2}, {R - 2, B - 2}, {L + 2, B - 2}});
      p.setBrush(Qt::NoBrush);
      p.setPen(textPen);
      Text(p, L + 90, T + 2, text);
      break;
    case spkBranchOption: {
      // Red lines three pixels wide show what the option covers. Item 0 has them everywhere, item
      // 1 on all but the lower left upright, item 2 on the right-hand fork only and item 3 on the
      // left horizontal only.
      const QPen styled(kRed, 3);
      p.setPen(index == 3 ? black : styled);
      Polyline(p, {{L + 55, T + 3}, {L + 30, T + 3}, {L + 30, B - 3}, {L + 55, B - 3}});
      if (index == 0 || index == 2) {
        p.setPen(index == 0 ? styled : black);
        Polyline(p, {{L + 5, B - 3}, {L + 5, Mid}, {L + 30, Mid}});
      } else {
        p.setPen(styled);
        Polyline(p, {{L + 5, Mid}, {L + 30, Mid}});
        p.setPen(black);
        Polyline(p, {{L + 5, B - 3}, {L + 5, Mid - 2}});
      }
      break;
    }
    case spkBranchStyle: {
      // The width of "Dash" is used for all three items, so their sample lines end at the same
      // place.
      const int W = p.fontMetrics().horizontalAdvance(QStringLiteral("Dash"));
      QPen pen = black;
      pen.setStyle(index == 1 ? Qt::DashLine : index == 2 ? Qt::DotLine : Qt::SolidLine);
      p.setPen(pen);
      if (index == 0)
        Polyline(p, {{L + 4, Mid}, {R - W - 6, Mid}});
      else
        Polygon(p, {{L + 4, Mid}, {R - W - 6, Mid}});
      p.setPen(textPen);
      Text(p, R - W - 2, T + 2, text);
      break;
    }
    case spkBranchWidth: {
      p.setPen(black);
      p.setBrush(QBrush(Qt::black, Qt::SolidPattern));
      const int W = p.fontMetrics().horizontalAdvance(text);
      const int x0 = L + 4, x1 = R - W - 4;
      // First and last row of the bar relative to Mid, both painted. Item 7, "8 pt", runs from -3
      // to 4, which is 8 rows. Items 0 and 1 are drawn as a plain line and do not use the tables.
      static const int kTop[] = {0, 0, 0, -1, -1, -2, -2, -3, -4};
      static const int kBottom[] = {0, 0, 1, 1, 2, 2, 3, 4, 5};
      if (index <= 1)
        Polyline(p, {{x0, Mid}, {x1, Mid}});
      else if (index <= 8)
        Polygon(p, {{x0, Mid + kTop[index]},
                    {x1, Mid + kTop[index]},
                    {x1, Mid + kBottom[index]},
                    {x0, Mid + kBottom[index]}});
      p.setBrush(Qt::NoBrush);
      p.setPen(textPen);
      Text(p, R - W - 2, T + 2, text);
      break;
    }
    case spkMarkerShape: {
      const int h = (B - T) / 2;
      const int cx = QFontMetrics(frameFont).horizontalAdvance(QStringLiteral("N")) + h;
      p.setPen(black);
      // Shapes come in pairs, the odd item hollow and the even one filled: 1 is an open circle, 2
      // a solid one. Item 0 has no shape, only its text.
      if (index > 0) p.setBrush(QBrush(Qt::black, index % 2 == 1 ? Qt::NoBrush : Qt::SolidPattern));
      switch (index) {
        case 1:
        case 2:
          p.drawEllipse(Box(cx - h + 2, T + 2, cx + h - 1, B - 1));
          break;
        case 3:
        case 4:
          p.drawRect(Box(cx - h + 2, T + 2, cx + h - 2, B - 2));
          break;
        case 5:
        case 6:
          Polygon(p, {{cx, T + 3}, {cx - h + 3, B - 2}, {cx + h - 3, B - 2}});
          break;
        case 7:
        case 8:
          Polygon(p, {{cx - h + 3, T + 3}, {cx + h - 3, T + 3}, {cx, B - 2}});
          break;
        case 9:
        case 10:
          Polygon(p, {{cx, T + 2}, {cx - h + 2, T + h}, {cx, B - 2}, {cx + h - 2, T + h}});
          break;
        default:
          break;
      }
      p.setBrush(Qt::NoBrush);
      p.setPen(textPen);
      Text(p, L + 2, T, text);
      break;
    }
  }
}

void TStylePickerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // PaintStylePickerItem leaves its own pen, brush and render hint behind, so the painter the view
  // shares between items is saved and restored here.
  painter->save();
  const bool selected = option.state & QStyle::State_Selected;
  painter->setBrush(option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(option.font);
  // Without a view, or a parent of it, the item's own font is used for the measurement.
  const QWidget* owner = option.widget ? option.widget->parentWidget() : nullptr;
  PaintStylePickerItem(FKind, *painter, option.rect, index.row(), index.data().toString(),
                       owner ? owner->font() : option.font);
  painter->restore();
}

QSize TStylePickerDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 20);
}

TStylePicker::TStylePicker(TStylePickerKind kind, QWidget* parent) : QComboBox(parent), FKind(kind) {
  setEditable(false);
  // The picker is the delegate's parent and so deletes it.
  setItemDelegate(new TStylePickerDelegate(kind, this));
  switch (kind) {
    case spkBracketStyle:
      addItems({"Square", "Line", "None"});
      break;
    case spkFillStyle:
      // Blank texts still create rows; the eight patterns are painted from the row number by
      // FillBrush.
      for (int i = 0; i < 8; ++i) addItem(QString());
      break;
    case spkBranchOption:
      addItems({"Full Branch", "Half Branch", "No Branch", "BranchOnly"});
      break;
    case spkBranchStyle:
      addItems({"Solid", "Dash", "Dot"});
      break;
    case spkBranchWidth:
      addItems({"  Min", "  1 pt", "  2 pt", "  3 pt", "  4 pt", "  5 pt", "  6 pt", "  8 pt", "10 pt"});
      break;
    case spkMarkerShape:
      addItem(QStringLiteral("none"));
      for (int i = 1; i <= 10; ++i) addItem(QString());
      break;
  }
  setMinimumHeight(24);
}

// Paints one item without showing the widget. The cell starts at x = left, so a size of 100 by 20
// with left 4 gives an image 104 wide whose first 4 columns stay white.
QImage TStylePicker::PaintItemImage(int index, QSize size, int left) const {
  QImage image(size.width() + left, size.height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font());
  p.setBrush(Qt::white);
  p.setPen(Qt::black);
  PaintStylePickerItem(FKind, p, QRect(QPoint(left, 0), size), index, itemText(index),
                       parentWidget() ? parentWidget()->font() : font());
  return image;
}

void TStylePicker::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // With text and icon removed, the style draws just the combo box itself, and the item picture is
  // painted into the edit field afterwards.
  opt.currentText.clear();
  opt.currentIcon = QIcon();
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  // Without a selection the field stays empty, but the frame has already been drawn.
  if (currentIndex() < 0) return;
  p.setBrush(palette().brush(QPalette::Base));
  p.setPen(palette().color(QPalette::Text));
  PaintStylePickerItem(FKind, p, r, currentIndex(), currentText(),
                       parentWidget() ? parentWidget()->font() : font());
}

}  // namespace kest
