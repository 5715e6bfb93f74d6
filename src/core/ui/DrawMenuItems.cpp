/*
 * Draws the program's menus itself, through a proxy style that passes everything else on to its
 * base style. The style turns each Qt option into a plain item record and state flags, and a
 * renderer measures and draws them in one of two looks: main menu or pop-up. A property on each
 * QMenu selects the look. One shared style serves all menus and must be installed before any of
 * the OwnerDraw functions, which do nothing without it. The style also shares one renderer and one
 * scratch pixmap among all its drawing calls.
 */
#include "core/ui/DrawMenuItems.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionMenuItem>

#include "core/PascalRtl.h"

namespace kest {

namespace {

const QColor kGreen(0x3D, 0x9A, 0x3C);
const QColor kDarkGreen(0x10, 0x66, 0x4D);
const QColor kRed(0xC7, 0x41, 0x36);
const QColor kLightGrey(0xF0, 0xF0, 0xF0);
const QColor kDarkText(0x33, 0x33, 0x33);
const QColor kSilver(0xC0, 0xC0, 0xC0);

QColor GrayText() {
  // Read from the palette at each call, so a palette changed while the program runs takes effect.
  return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}

QColor ButtonFace() {
  return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

int HalfRounded(int value) {
  return static_cast<int>(Round(value / 2.0));
}

// The caption as shown: a doubled "&" is one literal "&", the first single "&" marks the accelerator, whose
// place in the shown text goes to accel (-1 when none).
QString ShownCaption(const QString& caption, int* accel = nullptr) {
  QString shown;
  int at = -1;
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) {
      shown += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
      shown += QLatin1Char('&');
      // Steps over the second "&" of the pair. "Save && E&xit" is shown as "Save & Exit", with the
      // accelerator at place 8.
      ++i;
    } else if (at < 0 && i + 1 < caption.size()) {
      // The mark itself isn't copied, so the current length is the place its letter will take on
      // the next turn.
      at = static_cast<int>(shown.size());
    } else {
      // A later single "&", or one at the very end, has no letter to mark and stays as text:
      // "&A&B" is shown as "A&B".
      shown += caption[i];
    }
  }
  if (accel) *accel = at;
  return shown;
}

}  // namespace

// Cuts the caption into pieces so that just the accelerator's letter can be drawn underlined;
// AccelIndex is that piece's index, or -1. "E&xit" gives "E", "x", "it" with index 1, and "&File"
// gives "F", "ile" with index 0.
void TMenuRenderer::SplitCaption(const QString& caption) {
  Pieces.clear();
  // A doubled "&" is drawn as one "&" (as the platform's menus draw it); the first single one marks the
  // accelerator.
  int p = -1;
  const QString shown = ShownCaption(caption, &p);
  if (p < 0) {
    Pieces << shown;
    AccelIndex = -1;
  } else if (p == 0) {
    Pieces << shown.left(1) << shown.mid(1);
    AccelIndex = 0;
  } else {
    Pieces << shown.left(p) << shown.mid(p, 1) << shown.mid(p + 1);
    AccelIndex = 1;
  }
}

void TMenuRenderer::DrawFrameEdges(QPainter& canvas, const QRect& rect, bool left, bool top, bool right,
                                   bool bottom) {
  // Here r and b lie one past the last pixel, unlike QRect::right() and bottom(), hence the "- 1"
  // in the lines below. A rectangle at 0 with width 10 has its right edge drawn at x = 9.
  const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width(), b = rect.top() + rect.height();
  if (left) canvas.drawLine(l, t, l, b - 1);
  if (top) canvas.drawLine(l, t, r - 1, t);
  if (right) canvas.drawLine(r - 1, t, r - 1, b - 1);
  if (bottom) canvas.drawLine(l, b - 1, r - 1, b - 1);
}

// The order of the tests ranks the states: selected beats disabled, and disabled beats hovered.
// TextColor tests in the same order, and the two must stay in step so that white text falls only
// on green.
QColor TMenuRenderer::BackgroundColor(TOwnerDrawState state, bool inMenuBar) {
  if (state & (odSelected | odFocused)) return inMenuBar ? kGreen : ButtonFace();
  if (state & (odGrayed | odDisabled)) return kLightGrey;
  if (state & odHotLight) return kGreen;
  return kLightGrey;
}

QColor TMenuRenderer::TextColor(TOwnerDrawState state, bool inMenuBar) {
  if (state & (odSelected | odFocused)) return inMenuBar ? QColor(Qt::white) : kRed;
  if (state & (odGrayed | odDisabled)) return GrayText();
  if (state & odHotLight) return Qt::white;
  return kDarkText;
}

QFont TMenuRenderer::Font() const {
  // A menu's font from the application's font for menus has an empty resolve mask and is still the menu's.
  QFont f = Base;
  // Measuring and drawing both take their font from here, so the widths agree. Base has to be set
  // to the menu's font beforehand.
  f.setPointSize(FontSize);
  return f;
}

void TMenuRenderer::DrawMainMenuItem(const TMenuItemInfo& item, QPainter& canvas, const QRect& rect,
                                     TOwnerDrawState state, const QPixmap& checkMark, QPixmap& itemImage) {
  if (!item.Visible) return;
  const QString caption = item.Caption.trimmed();
  // The image width is passed on because the text of a drop-down item starts to the right of the
  // picture column.
  const TCaptionLayout layout = LayoutCaption(item, rect, state, false, itemImage.width());
  Pieces = layout.Pieces;
  AccelIndex = layout.AccelIndex;
  canvas.save();
  canvas.setClipRect(rect);
  QFont font = Font();
  canvas.setFont(font);
  const int x = layout.Left;
  const QColor background = BackgroundColor(state, item.InMenuBar);
  // Green stands for the highlighted look and is painted as a framed gradient; the other
  // backgrounds are filled flat.
  if (background == kGreen) {
    QLinearGradient gradient(rect.topLeft(), QPointF(rect.left(), rect.top() + rect.height()));
    gradient.setColorAt(0, kGreen);
    gradient.setColorAt(1, kDarkGreen);
    canvas.fillRect(rect, gradient);
    canvas.setPen(GrayText());
    DrawFrameEdges(canvas, rect, true, true, true, true);
  } else {
    canvas.fillRect(rect, background);
  }
  if (caption == QLatin1String("-")) {
    canvas.setPen(QPen(kSilver, 1));
    const int y = rect.top() + HalfRounded(rect.height());
    canvas.drawLine(rect.left(), y, rect.left() + rect.width() - 1, y);
  } else {
    canvas.setPen(TextColor(state, item.InMenuBar));
    const QRect textRect(rect.left(), rect.top() + 2, rect.width(), rect.height() - 2);
    int at = x;
    for (int i = 0; i < Pieces.size(); ++i) {
      // The font is set again for each piece, as the underline belongs to the accelerator's piece
      // alone.
      font.setUnderline(i == AccelIndex);
      canvas.setFont(font);
      canvas.drawText(QRect(at, textRect.top(), rect.left() + rect.width() - at, textRect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, Pieces[i]);
      // The next piece starts where this one ends, so the pieces read as one unbroken caption.
      at += QFontMetrics(font).horizontalAdvance(Pieces[i]);
    }
    if (!item.Shortcut.isEmpty()) {
      font.setUnderline(false);
      canvas.setFont(font);
      canvas.drawText(textRect.adjusted(0, 0, -itemImage.width(), 0), Qt::AlignRight | Qt::AlignVCenter,
                      item.Shortcut);
    }
  }
  // The check mark and the picture share the same place at the left, so a checked item shows its
  // mark and not its picture.
  if (item.Checked) {
    canvas.drawPixmap(rect.left() + 4, rect.top() + (rect.height() - checkMark.height()) / 2, checkMark);
  } else if (!item.Image.isNull() && !itemImage.isNull()) {
    // The pixmap is reused for every item; without clearing it, the previous item's picture would
    // show through.
    itemImage.fill(Qt::transparent);
    {
      // The inner scope ends this painter before the pixmap is drawn onto the canvas.
      QPainter p(&itemImage);
      item.Image.paint(&p, itemImage.rect(), Qt::AlignCenter,
                       state & (odGrayed | odDisabled) ? QIcon::Disabled : QIcon::Normal);
    }
    canvas.drawPixmap(rect.left() + 4, rect.top() + (rect.height() - itemImage.height()) / 2, itemImage);
  }
  canvas.restore();
}

void TMenuRenderer::DrawMenuItem(const TMenuItemInfo& item, QPainter& canvas, const QRect& rect,
                                 TOwnerDrawState state, const QPixmap& checkMark) {
  if (!item.Visible) return;
  canvas.save();
  canvas.setClipRect(rect);
  canvas.setFont(Font());
  canvas.fillRect(rect, BackgroundColor(state, item.InMenuBar));
  if (item.Checked)
    canvas.drawPixmap(rect.left() + 2, rect.top() + HalfRounded(rect.height() - checkMark.height()),
                      checkMark);
  QString caption = item.Caption.trimmed();
  // An item without a caption of its own takes its action's, as LayoutCaption does for pop-ups.
  if (caption.isEmpty()) caption = item.ActionCaption;
  if (caption == QLatin1String("-")) {
    canvas.setPen(QPen(kSilver, 1));
    const int y = rect.top() + HalfRounded(rect.height());
    canvas.drawLine(rect.left() + 2, y, rect.left() + rect.width() - 2, y);
  } else {
    // Pop-up text starts 18 from the left, clear of the check mark: a mark 12 wide drawn at 2 ends
    // at 14.
    const TCaptionLayout layout = LayoutCaption(item, rect, state, true, 0);
    canvas.setPen(TextColor(state, item.InMenuBar));
    QFont font = Font();
    // Drawing at a point takes the baseline, not the top of the text, so the ascent is added: a
    // top of 40 and an ascent of 12 give 54.
    const int y = rect.top() + 2 + QFontMetrics(font).ascent();
    int at = layout.Left;
    for (int i = 0; i < layout.Pieces.size(); ++i) {
      font.setUnderline(i == layout.AccelIndex);
      canvas.setFont(font);
      canvas.drawText(QPoint(at, y), layout.Pieces[i]);
      at += QFontMetrics(font).horizontalAdvance(layout.Pieces[i]);
    }
  }
  canvas.restore();
}

void TMenuRenderer::MeasureMenuItem(const TMenuItemInfo& item, int& width, int& height,
                                    const QPixmap& itemImage) const {
  const QFontMetrics metrics(Font());
  // A blank caption is measured as "WW", so the item still gets a usable width.
  const QString text = item.Caption.trimmed().isEmpty() ? QStringLiteral("WW") : item.Caption;
  width = metrics.horizontalAdvance(text) + 8;
  // Beside the caption there is room for the picture, for a submenu's arrow and for the shortcut.
  // In a drop-down menu, a caption of 60, a shortcut of 40 and a picture of 16 make 60 + 8 + 16 +
  // 40 + 16 = 140.
  if (!item.InMenuBar) width += itemImage.width();
  if (item.HasSubItems) width += itemImage.width();
  if (!item.Shortcut.isEmpty()) width += metrics.horizontalAdvance(item.Shortcut) + 16;
  // A separator needs only 8 pixels, whatever the font.
  height = item.Caption == QLatin1String("-") ? 8 : metrics.height() + 4;
}

// Works out the pieces of a caption and where they start, without painting. Both drawing methods
// and CaptionLayoutOf use it, so what is reported matches what is drawn.
TCaptionLayout TMenuRenderer::LayoutCaption(const TMenuItemInfo& item, const QRect& rect,
                                            TOwnerDrawState state, bool popup, int imageWidth) const {
  TCaptionLayout layout;
  const QFontMetrics metrics(Font());
  layout.Room = rect;
  QString caption = item.Caption.trimmed();
  // A pop-up item without a caption of its own shows its action's.
  if (popup && caption.isEmpty()) caption = item.ActionCaption;
  // The accelerator is underlined in pop-up menus too: a "&" drawn as it is reads as part of the text.
  if (state & odNoAccel) {
    layout.Pieces << ShownCaption(caption);
  } else {
    // SplitCaption writes its result into the renderer's own members, which this const method
    // can't change, so a temporary renderer does the split.
    TMenuRenderer split;
    split.SplitCaption(caption);
    layout.Pieces = split.Pieces;
    layout.AccelIndex = split.AccelIndex;
  }
  for (const QString& piece : layout.Pieces) layout.Width += metrics.horizontalAdvance(piece);
  // There are three starting places: 18 in for a pop-up, centred in the menu bar, and past the
  // picture column in a drop-down. With a picture width of 16 the drop-down text starts at 28.
  layout.Left =
      popup ? rect.left() + 18
      : item.InMenuBar
          ? rect.left() + HalfRounded(rect.width() - metrics.horizontalAdvance(ShownCaption(caption)))
          : rect.left() + imageWidth + 12;
  if (!item.Shortcut.isEmpty())
    layout.Room.setRight(rect.right() - imageWidth - metrics.horizontalAdvance(item.Shortcut));
  return layout;
}

QPixmap MenuCheckMark(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The pen grows with the mark but is never thinner than 2: size 12 gives 2 and size 24 gives 4.
  // The points of the path are fractions of the size for the same reason.
  p.setPen(QPen(QColor(0x33, 0x33, 0x33), qMax(2, size / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath path;
  path.moveTo(size * 0.18, size * 0.55);
  path.lineTo(size * 0.42, size * 0.78);
  path.lineTo(size * 0.84, size * 0.24);
  p.drawPath(path);
  return pixmap;
}

// QProxyStyle takes ownership of the base style. The pixmaps need a running QApplication, so the
// style can't be made before it.
TMenuRendererStyle::TMenuRendererStyle(QStyle* base)
    : QProxyStyle(base), FItemImage(16, 16), FCheckMark(MenuCheckMark(12)) {}

namespace {

TMenuItemInfo ItemInfo(const QStyleOptionMenuItem& o, bool inMenuBar) {
  TMenuItemInfo item;
  // The text may carry its shortcut after a tab, as in "Save\tCtrl+S". Without a tab the index is
  // -1, and left(-1) returns the whole text.
  const int tab = o.text.indexOf(QLatin1Char('\t'));
  // The "-" is how the renderer recognises a separator, both when measuring and when drawing.
  item.Caption = o.menuItemType == QStyleOptionMenuItem::Separator ? QStringLiteral("-") : o.text.left(tab);
  if (tab >= 0) item.Shortcut = o.text.mid(tab + 1);
  item.InMenuBar = inMenuBar;
  item.Checked = o.checkType != QStyleOptionMenuItem::NotCheckable && o.checked;
  item.HasSubItems = o.menuItemType == QStyleOptionMenuItem::SubMenu;
  item.Image = o.icon;
  return item;
}

TOwnerDrawState StateOf(const QStyleOption& o, bool inMenuBar) {
  TOwnerDrawState s = 0;
  if (!(o.state & QStyle::State_Enabled)) s |= odDisabled;
  // In the menu bar, an open menu is sunken and counts as selected, while mere highlighting is the
  // weaker hot state. Drop-down items know only selected.
  if (inMenuBar) {
    if (o.state & QStyle::State_Sunken) s |= odSelected;
    if (o.state & QStyle::State_Selected) s |= odHotLight;
  } else if (o.state & QStyle::State_Selected) {
    s |= odSelected;
  }
  return s;
}

bool IsPopupMenu(const QWidget* widget) {
  // DrawMenuWithShared sets this property; a menu without it, or no widget at all, gets the
  // main-menu look.
  return widget && widget->property("kestPopupMenu").toBool();
}

}  // namespace

TCaptionLayout TMenuRendererStyle::CaptionLayoutOf(const QMenu* menu, const QAction* action,
                                                   const QRect& rect) const {
  TMenuItemInfo item;
  item.Caption = action->text();
  item.Shortcut = action->shortcut().toString(QKeySequence::NativeText);
  item.HasSubItems = action->menu() != nullptr;
  item.Checked = action->isCheckable() && action->isChecked();
  item.Image = action->icon();
  TOwnerDrawState state = action->isEnabled() ? 0 : odDisabled;
  QStyleOptionMenuItem option;
  option.initFrom(menu);
  if (!styleHint(SH_UnderlineShortcut, &option, menu)) state |= odNoAccel;
  // What a painter on the menu draws in: the font set resolved against the menu's.
  TMenuRenderer renderer = FRenderer;
  renderer.Base = menu->font();
  return renderer.LayoutCaption(item, rect, state, IsPopupMenu(menu), FItemImage.width());
}

void TMenuRendererStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
  const auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (o && (element == CE_MenuItem || element == CE_MenuBarItem)) {
    const bool inMenuBar = element == CE_MenuBarItem;
    TMenuItemInfo item = ItemInfo(*o, inMenuBar);
    TOwnerDrawState state = StateOf(*o, inMenuBar);
    // Drawn and measured in the menu's font: a painter would resolve a font set apart from it against the
    // menu's (bold), wider than the measure.
    FRenderer.Base = widget ? widget->font() : painter->font();
    // Without the hint to underline shortcuts, the caption is laid out as one piece with its marks
    // removed.
    if (!styleHint(SH_UnderlineShortcut, option, widget)) state |= odNoAccel;
    if (!inMenuBar && IsPopupMenu(widget))
      FRenderer.DrawMenuItem(item, *painter, o->rect, state, FCheckMark);
    else
      FRenderer.DrawMainMenuItem(item, *painter, o->rect, state, FCheckMark, FItemImage);
    // The measure keeps room for a submenu's arrow at the right end; the style's own arrow goes there.
    if (!inMenuBar && item.HasSubItems) {
      QStyleOption arrow = *o;
      // A 9 by 9 square near the right end, centred in height: a row 21 high puts it 6 below the
      // top.
      arrow.rect = QRect(o->rect.right() - 14, o->rect.top() + (o->rect.height() - 9) / 2, 9, 9);
      // Both palette roles are set, so the arrow takes the text's colour whichever of them the
      // base style draws with.
      arrow.palette.setColor(QPalette::ButtonText, TMenuRenderer::TextColor(state, false));
      arrow.palette.setColor(QPalette::WindowText, TMenuRenderer::TextColor(state, false));
      QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    return;
  }
  if (element == CE_MenuBarEmptyArea || element == CE_MenuEmptyArea) {
    // The same grey as an idle item's background, so the space around the items blends in with
    // them.
    painter->fillRect(option->rect, kLightGrey);
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

QSize TMenuRendererStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                           const QWidget* widget) const {
  const auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (o && (type == CT_MenuItem || type == CT_MenuBarItem)) {
    int w = 0, h = 0;
    // Must be the same font source as in drawControl, or captions would be drawn wider or narrower
    // than measured.
    FRenderer.Base = widget ? widget->font() : QFont();
    FRenderer.MeasureMenuItem(ItemInfo(*o, type == CT_MenuBarItem), w, h, FItemImage);
    // A menu's frame and margins come on top of the item's measure: room for them, so captions are whole.
    if (type == CT_MenuItem) w += 24;
    return {w, h};
  }
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

namespace {

// The guarded pointer turns null when the style is destroyed, so later calls find no style instead
// of a dangling one.
QPointer<TMenuRendererStyle>& SharedStyleSlot() {
  static QPointer<TMenuRendererStyle> style;
  return style;
}

// Puts a menu and its submenus on the shared style. It may be called repeatedly: the look is
// updated each time, but the signal is connected only once.
void DrawMenuWithShared(QMenu* menu, bool popup) {
  TMenuRendererStyle* style = SharedMenuStyle();
  if (!menu || !style) return;
  menu->setProperty("kestPopupMenu", popup);
  // Setting a style makes the widget polish itself again, so it is skipped when the style is
  // already in place.
  if (menu->style() != style) menu->setStyle(style);
  if (menu->property("kestSharedMenuStyle").toBool()) return;
  // Set before the submenus are visited, so a menu reached a second time stops at the test above.
  menu->setProperty("kestSharedMenuStyle", true);
  // Submenus made after this (recent files, the windows list) take the style when their parent opens.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, popup] {
    for (QAction* a : menu->actions())
      if (a->menu()) DrawMenuWithShared(a->menu(), popup);
  });
  for (QAction* a : menu->actions())
    if (a->menu()) DrawMenuWithShared(a->menu(), popup);
}

}  // namespace

void SetSharedMenuStyle(TMenuRendererStyle* style) {
  // Only a guarded reference is kept; whoever made the style still owns it. Widgets don't take
  // ownership of a style either, so it has to outlive the menus that use it.
  SharedStyleSlot() = style;
}

TMenuRendererStyle* SharedMenuStyle() {
  return SharedStyleSlot().data();
}

void OwnerDrawMainMenu(QMenuBar* bar) {
  TMenuRendererStyle* style = SharedMenuStyle();
  if (!bar || !style) return;
  bar->setStyle(style);
  // Entries of the bar without a menu are plain actions, and the bar's own style draws them.
  for (QAction* top : bar->actions())
    if (top->menu()) DrawMenuWithShared(top->menu(), false);
}

void OwnerDrawPopupMenu(QMenu* menu) {
  DrawMenuWithShared(menu, true);
}

void OwnerDrawWindowMenus(QMainWindow* window) {
  if (!window || !SharedMenuStyle()) return;
  // QMainWindow makes an empty menu bar when it has none, so this isn't null.
  QMenuBar* bar = window->menuBar();
  // The bar goes first: its menus get marked with the main-menu look, and the loop below then
  // takes only the unmarked ones as pop-ups. In the other order, the bar's menus would first be
  // set up as pop-ups.
  OwnerDrawMainMenu(bar);
  for (QMenu* menu : window->findChildren<QMenu*>())
    if (!menu->property("kestSharedMenuStyle").toBool()) OwnerDrawPopupMenu(menu);
}

}  // namespace kest
