#pragma once
// Menus painted in the program's colours: a green band for the selected or hot item of the menu bar, a
// light grey ground otherwise, centred captions in the menu bar, underlined accelerator letters, check
// marks and item images. Qt draws menus through the style, so TMenuRendererStyle routes the menu items
// of the menu bar and of menus through one TMenuRenderer.
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QStringList>

class QAction;
class QMenu;
class QMainWindow;
class QMenuBar;
class QPainter;

namespace kest {

// The owner-draw states an item is drawn in.
enum TOwnerDrawStateType {
  odSelected = 1,
  odGrayed = 2,
  odDisabled = 4,
  odChecked = 8,
  odFocused = 16,
  odHotLight = 32,
  odNoAccel = 64
};
using TOwnerDrawState = int;

// What the renderer needs of a menu item.
struct TMenuItemInfo {
  QString Caption;
  QString ActionCaption;  // used by pop-up items whose own caption is empty
  bool InMenuBar = false;
  bool Visible = true;
  bool Checked = false;
  bool HasSubItems = false;
  QIcon Image;  // none when null
  QString Shortcut;
};

// Where an item's caption is drawn: its pieces one after another from Left (the accelerator's piece
// underlined), inside Room, the part of the item that the caption may take.
struct TCaptionLayout {
  QStringList Pieces;
  int AccelIndex = -1;
  int Left = 0;
  int Width = 0;
  QRect Room;
  int Right() const { return Left + Width; }
};

class TMenuRenderer {
 public:
  QStringList Pieces;
  int FontSize = 10;
  int AccelIndex = -1;
  // The font that items are drawn in, at FontSize: the menu's own.
  QFont Base;

  void SplitCaption(const QString& caption);
  // Edges with the painter's pen; the rectangle's right and bottom are outside it.
  static void DrawFrameEdges(QPainter& canvas, const QRect& rect, bool left, bool top, bool right,
                             bool bottom);
  void DrawMainMenuItem(const TMenuItemInfo& item, QPainter& canvas, const QRect& rect, TOwnerDrawState state,
                        const QPixmap& checkMark, QPixmap& itemImage);
  void DrawMenuItem(const TMenuItemInfo& item, QPainter& canvas, const QRect& rect, TOwnerDrawState state,
                    const QPixmap& checkMark);
  void MeasureMenuItem(const TMenuItemInfo& item, int& width, int& height, const QPixmap& itemImage) const;
  // The caption's place in an item's rectangle, as the main-menu or the pop-up drawing puts it.
  TCaptionLayout LayoutCaption(const TMenuItemInfo& item, const QRect& rect, TOwnerDrawState state,
                               bool popup, int imageWidth) const;

  // Background and text of an item in a state (first rule that applies).
  static QColor BackgroundColor(TOwnerDrawState state, bool inMenuBar);
  static QColor TextColor(TOwnerDrawState state, bool inMenuBar);
  QFont Font() const;
};

// Menus whose "kestPopupMenu" property is true are drawn as pop-up menus, every other menu and the menu
// bar as the main menu.
class TMenuRendererStyle : public QProxyStyle {
 public:
  explicit TMenuRendererStyle(QStyle* base = nullptr);
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  TMenuRenderer& Renderer() const { return FRenderer; }
  // Where the menu's item of the action draws its caption.
  TCaptionLayout CaptionLayoutOf(const QMenu* menu, const QAction* action, const QRect& rect) const;
  const QPixmap& CheckMark() const { return FCheckMark; }

 private:
  mutable TMenuRenderer FRenderer;
  mutable QPixmap FItemImage;
  QPixmap FCheckMark;
};

// The check-mark picture of a size.
QPixmap MenuCheckMark(int size);

// The main window's renderer, shared by the menus of every window: the main window installs it (null
// removes it); until then the functions below leave menus to the platform's drawing.
void SetSharedMenuStyle(TMenuRendererStyle* style);
TMenuRendererStyle* SharedMenuStyle();
// A window's menu bar drawn as the main window's main menu, with every menu under it, also those added
// or rebuilt later (each menu passes the style on to its submenus as it opens).
void OwnerDrawMainMenu(QMenuBar* bar);
// A pop-up menu and its submenus drawn as the main window's pop-up menus.
void OwnerDrawPopupMenu(QMenu* menu);
// Both for a window: its main menu, and every other menu it holds as a pop-up menu.
void OwnerDrawWindowMenus(QMainWindow* window);

}  // namespace kest
