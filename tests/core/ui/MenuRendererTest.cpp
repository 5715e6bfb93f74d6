// Menu items painted by the renderer into pictures, and the style that hands Qt's menus to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include "core/ui/DrawMenuItems.h"

namespace kest {
namespace {

// Written out here instead of being asked of the renderer, so a changed colour there shows up as a
// failure.
const QColor kGreen(0x3D, 0x9A, 0x3C), kDarkGreen(0x10, 0x66, 0x4D), kRed(0xC7, 0x41, 0x36),
    kLight(0xF0, 0xF0, 0xF0), kSilver(0xC0, 0xC0, 0xC0);

QColor GrayText() {
  // Read on each call, because a constant at this level would be set up before the application and
  // its palette exist.
  return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}

// Compares channel by channel, for pixels where a gradient or the smoothing of letters keeps a
// colour from being exact.
bool Near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

int CountColor(const QImage& image, QColor c, QRect area = {}) {
  // No area given means the whole picture. A QRect's bottom() and right() are its last row and
  // column, hence the <= in the loops.
  if (area.isNull()) area = image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (QColor(image.pixel(x, y)) == c) ++n;
  return n;
}

struct TPainted {
  QImage Image;
  TMenuRenderer Renderer;
};

// One item drawn by the main-menu version into a 200 x 24 picture (or the pop-up version).
QImage Paint(const TMenuItemInfo& item, TOwnerDrawState state, bool popup = false, QSize size = {200, 24}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Without smoothing, letters are drawn in the pure text colour, which CountColor needs since it
  // counts exact matches only.
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  // A new renderer for each picture, so nothing can carry over from one item to the next.
  TMenuRenderer renderer;
  QPixmap itemImage(16, 16);
  const QPixmap check = MenuCheckMark(12);
  if (popup)
    renderer.DrawMenuItem(item, painter, image.rect(), state, check);
  else
    renderer.DrawMainMenuItem(item, painter, image.rect(), state, check, itemImage);
  return image;
}

TMenuItemInfo Item(const char* caption, bool inMenuBar = false) {
  TMenuItemInfo item;
  item.Caption = QString::fromLatin1(caption);
  item.InMenuBar = inMenuBar;
  return item;
}

TEST(MenuRenderer, SplitsCaptionsAtTheFirstAmpersand) {
  const struct {
    const char* Caption;
    QStringList Pieces;
    int AccelIndex;
  } cases[] = {
      {"File", {"File"}, -1},
      {"&File", {"F", "ile"}, 0},
      {"F&ile", {"F", "i", "le"}, 1},
      {"File&", {"File&"}, -1},
      {"a&&b", {"a&b"}, -1},
      {"", {""}, -1},
      // A doubled "&" is one drawn "&"; the single one after it is the accelerator.
      {"Select && Edit Taxa/&Groups...", {"Select & Edit Taxa/", "G", "roups..."}, 1},
      {"&&&xy", {"&", "x", "y"}, 1},
  };
  // One renderer takes all captions in turn, so each split must replace the pieces and index of
  // the one before: "File&" has to return to -1 after "F&ile" gave 1. AccelIndex is the position
  // in Pieces of the marked letter. "&File" puts it at 0, as no empty piece is kept in front, and
  // in "&&&xy" the first two signs become a piece of their own, which moves "x" to 1.
  TMenuRenderer r;
  for (const auto& c : cases) {
    r.SplitCaption(QString::fromLatin1(c.Caption));
    EXPECT_EQ(r.Pieces, c.Pieces) << c.Caption;
    EXPECT_EQ(r.AccelIndex, c.AccelIndex) << c.Caption;
  }
}

TEST(MenuRenderer, ColoursByState) {
  const QColor face = QApplication::palette().color(QPalette::Button);
  const struct {
    TOwnerDrawState State;
    bool InMenuBar;
    // The rows with two flags settle which wins: selected beats disabled, but disabled beats hot.
    // Selected is green only in the menu bar; elsewhere it takes the button colour with red text.
    QColor Background, Text;
  } cases[] = {
      {odSelected, true, kGreen, Qt::white},
      {odFocused, false, face, kRed},
      {odSelected | odDisabled, false, face, kRed},
      {odGrayed, true, kLight, GrayText()},
      {odDisabled | odHotLight, false, kLight, GrayText()},
      {odHotLight, false, kGreen, Qt::white},
      {0, true, kLight, QColor(0x33, 0x33, 0x33)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TMenuRenderer::BackgroundColor(c.State, c.InMenuBar), c.Background) << c.State;
    EXPECT_EQ(TMenuRenderer::TextColor(c.State, c.InMenuBar), c.Text) << c.State;
  }
}

TEST(MenuRenderer, HotAndMenuBarSelectedItemsRunGreenInAGreyFrame) {
  for (const auto& [item, state] :
       {std::pair{Item("Hot"), odHotLight}, std::pair{Item("&File", true), odSelected}}) {
    // Column 170 lies to the right of both short captions, so the pixels there show only ground
    // and frame.
    const QImage image = Paint(item, state);
    // Rows 1 and 22 are the first and last inside the frame, where the gradient is near its end
    // colours but need not hit them exactly.
    EXPECT_TRUE(Near(image.pixel(170, 1), kGreen, 8)) << QColor(image.pixel(170, 1)).name().toStdString();
    EXPECT_TRUE(Near(image.pixel(170, 22), kDarkGreen, 8))
        << QColor(image.pixel(170, 22)).name().toStdString();
    // One point on each side, on the outermost pixels of the 200 x 24 picture.
    for (QPoint edge : {QPoint(0, 12), QPoint(199, 12), QPoint(170, 0), QPoint(170, 23)})
      EXPECT_EQ(QColor(image.pixel(edge)), GrayText()) << edge.x() << "," << edge.y();
    // The green ground covers the white that the picture starts with, so the white pixels left are
    // those of the caption.
    int white = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 200; ++x) white += Near(image.pixel(x, y), Qt::white, 40);
    EXPECT_GT(white, 10) << "white caption";
  }
  // The pop-up version fills the same colour without gradient or frame.
  const QImage popup = Paint(Item("Hot"), odHotLight, true);
  // The top and bottom rows must be the exact colour, which rules out both a gradient and a frame.
  EXPECT_EQ(QColor(popup.pixel(170, 0)), kGreen);
  EXPECT_EQ(QColor(popup.pixel(170, 23)), kGreen);
}

TEST(MenuRenderer, SelectedDisabledAndSeparatorItems) {
  const QImage selected = Paint(Item("Selected"), odSelected);
  EXPECT_EQ(QColor(selected.pixel(170, 12)), QApplication::palette().color(QPalette::Button));
  // Text colours are counted instead of looked up at a point, since where the strokes fall depends
  // on the font.
  EXPECT_GT(CountColor(selected, kRed), 10) << "#C74136 text";
  const QImage disabled = Paint(Item("Disabled"), odDisabled);
  EXPECT_EQ(QColor(disabled.pixel(170, 12)), kLight);
  EXPECT_GT(CountColor(disabled, GrayText()), 10);
  const QImage separator = Paint(Item("-"), 0, false, {200, 8});
  // The line lies at half the height of 8, in row 4. The second count, over the whole picture,
  // shows that no other row has any of it.
  EXPECT_EQ(CountColor(separator, kSilver, QRect(0, 4, 200, 1)), 200);
  EXPECT_EQ(CountColor(separator, kSilver), 200);
  const QImage popupSeparator = Paint(Item("-"), 0, true, {200, 8});
  // With right taken as 200, columns 2 to 198, both included, make 197.
  EXPECT_EQ(CountColor(popupSeparator, kSilver, QRect(0, 4, 200, 1)), 197) << "from left + 2 to right - 2";
}

bool Dark(QRgb p) {
  // Normal text, 0x33 in each channel, has a grey value of 51 and counts as dark; the light ground
  // at 240 and the separator's silver at 192 do not.
  return qGray(p) < 140;
}

// The columns of the dark pixels in rows that have none in the plain picture: the underline.
std::pair<int, int> UnderlineColumns(const QImage& plain, const QImage& drawn) {
  int first = -1, last = -1;
  for (int y = 0; y < plain.height(); ++y) {
    // A row with dark pixels in the plain picture belongs to the letters and is skipped, so both
    // pictures need the same letters in the same place. Without any row left that has dark pixels,
    // the result stays {-1, -1}.
    bool plainRowDark = false;
    for (int x = 0; x < plain.width(); ++x) plainRowDark = plainRowDark || Dark(plain.pixel(x, y));
    if (plainRowDark) continue;
    for (int x = 0; x < drawn.width(); ++x)
      if (Dark(drawn.pixel(x, y))) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
  }
  return {first, last};
}

TEST(MenuRenderer, TheAcceleratorLetterIsUnderlined) {
  TMenuRenderer r;
  const QFontMetrics m(r.Font());
  const int x0 = 16 + 12;  // image width + 12
  const int a = m.horizontalAdvance(QStringLiteral("a")), ab = a + m.horizontalAdvance(QStringLiteral("b"));
  // odNoAccel leaves out only the underline, which makes this the reference for the letters.
  const QImage plain = Paint(Item("a&bc"), odNoAccel);
  // Compared with itself, the picture must yield nothing; this tests the helper before its answers
  // are relied on.
  EXPECT_EQ(UnderlineColumns(plain, plain).first, -1);
  const auto [from, to] = UnderlineColumns(plain, Paint(Item("a&bc"), 0));
  ASSERT_GE(from, 0) << "something is underlined";
  // The "b" spans x0 + a to x0 + ab. One pixel of slack is allowed at either end, and the line may
  // be up to 3 pixels shorter than the letter is wide.
  EXPECT_GE(from, x0 + a - 1);
  EXPECT_LE(to, x0 + ab + 1);
  EXPECT_GE(to - from, ab - a - 3);
  // The same reference serves, since "&abc" draws the same letters; only the underline moves to
  // the "a".
  const auto [from1, to1] = UnderlineColumns(plain, Paint(Item("&abc"), 0));
  EXPECT_GE(from1, x0 - 1);
  EXPECT_LE(to1, x0 + a + 1);
  // "&" last: drawn as it is, nothing underlined.
  const QImage last = Paint(Item("ab&"), 0);
  EXPECT_EQ(UnderlineColumns(plain, last).first, -1);
  // Looks for the end of the drawn text: it must lie beyond "ab", where only the ampersand can be.
  int rightmost = 0;
  for (int y = 0; y < last.height(); ++y)
    for (int x = 0; x < last.width(); ++x)
      if (Dark(last.pixel(x, y))) rightmost = std::max(rightmost, x);
  EXPECT_GT(rightmost, x0 + ab + 2) << "the ampersand is drawn after ab";
}

TEST(MenuRenderer, PopUpItemsUnderlineTheirAcceleratorInsteadOfDrawingIt) {
  TMenuRenderer r;
  const QFontMetrics m(r.Font());
  const int a = m.horizontalAdvance(QStringLiteral("a")), ab = a + m.horizontalAdvance(QStringLiteral("b"));
  const QImage plain = Paint(Item("abc"), 0, true);
  const auto [from, to] = UnderlineColumns(plain, Paint(Item("a&bc"), 0, true));
  ASSERT_GE(from, 0) << "the accelerator is underlined";
  // Pop-up captions start at 18, not at the 28 of the main-menu version.
  EXPECT_GE(from, 18 + a - 1);
  EXPECT_LE(to, 18 + ab + 1);
  // Whole pictures are compared, so a leftover "&" or a shift of a single pixel would show.
  EXPECT_EQ(Paint(Item("a&bc"), odNoAccel, true), Paint(Item("abc"), odNoAccel, true)) << "no \"&\" is drawn";
}

// The items' rows of a menu in a bold font end in ground colour: the captions are not cut off.
TEST(MenuRenderer, CaptionsOfABoldMenuFitTheirItems) {
  for (const bool popup : {false, true}) {
    // Declared before the menu, so that it outlives it: setStyle doesn't take ownership of a
    // style.
    TMenuRendererStyle style;
    QMenu menu;
    QFont bold = menu.font();
    bold.setBold(true);
    menu.setFont(bold);
    // This property makes the style draw the menu in its pop-up version; both versions are tested.
    menu.setProperty("kestPopupMenu", popup);
    menu.setStyle(&style);
    menu.addAction(QStringLiteral("Construct/Test Maximum Parsimony Tree(s)"));
    menu.addAction(QStringLiteral("Open Multiple Files (&concatenate)..."));
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    // Goes through the rows of each item and finds its last dark column, which is where the
    // caption ends.
    for (QAction* action : menu.actions()) {
      const QRect rect = menu.actionGeometry(action);
      int rightmost = -1;
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
          if (Dark(image.pixel(x, y))) rightmost = std::max(rightmost, x);
      // The last four columns must stay free of dark pixels; a caption cut off at the edge would
      // reach into them.
      EXPECT_LT(rightmost, rect.right() - 3) << action->text().toStdString() << (popup ? " pop-up" : " main");
      const TCaptionLayout layout = style.CaptionLayoutOf(&menu, action, rect);
      // Room.right() is the last column inside the room, so the caption may end one past it.
      EXPECT_LE(layout.Right(), layout.Room.right() + 1) << action->text().toStdString();
      // An accelerator mark must have been taken out by the split, not measured or drawn as a
      // letter.
      EXPECT_FALSE(layout.Pieces.join(QString()).contains('&')) << action->text().toStdString();
    }
  }
}

// The program makes every menu bold through the application's font for menus, not through each menu's
// own: a menu made after start-up draws its accelerated captions whole, as wide as without the "&".
TEST(MenuRenderer, CaptionsOfMenusBoldByTheApplicationsMenuFontKeepTheirWidth) {
  const QFont before = QApplication::font("QMenu");
  QFont bold = before;
  bold.setBold(true);
  // This font holds for the whole application and has to be put back at the end. The checks in
  // between are EXPECT, which don't leave the test on failure, so the restoring line is still
  // reached.
  QApplication::setFont(bold, "QMenu");
  for (const bool popup : {false, true}) {
    TMenuRendererStyle style;
    QMenu menu;
    menu.setProperty("kestPopupMenu", popup);
    menu.setStyle(&style);
    // Both items have the same letters, but this one is split at the "V". If its pieces were
    // placed by the widths of another font than the bold one drawn, its right end would move away
    // from the plain one's.
    QAction* accel = menu.addAction(QStringLiteral("Display Results as CS&V (comma separated values)"));
    QAction* plain = menu.addAction(QStringLiteral("Display Results as CSV (comma separated values)"));
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    const auto rightmost = [&](QAction* action) {
      const QRect rect = menu.actionGeometry(action);
      int right = -1;
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
          if (Dark(image.pixel(x, y))) right = std::max(right, x);
      EXPECT_LT(right, rect.right() - 3) << (popup ? "pop-up" : "main") << ": the caption is cut off";
      return right;
    };
    // Two pixels are allowed for rounding, as the split caption is the sum of separately measured
    // pieces.
    EXPECT_NEAR(rightmost(accel), rightmost(plain), 2) << (popup ? "pop-up" : "main");
  }
  QApplication::setFont(before, "QMenu");
}

// An item that opens a submenu shows an arrow in the room kept for it at its right end; others leave it
// empty.
TEST(MenuRenderer, SubmenuItemsShowTheirArrow) {
  for (const bool popup : {false, true}) {
    TMenuRendererStyle style;
    QMenu menu;
    menu.setProperty("kestPopupMenu", popup);
    menu.setStyle(&style);
    // addMenu doesn't take ownership, and being declared after the menu, the submenu is destroyed
    // first.
    QMenu sub(QStringLiteral("Export Alignment"));
    sub.addAction(QStringLiteral("FASTA Format"));
    QAction* opens = menu.addMenu(&sub);
    // One letter shorter than the submenu's title, so that the two captions end at nearly the same
    // place and the arrow is what sets the right ends apart.
    QAction* plain = menu.addAction(QStringLiteral("Export Alignmen"));
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    const auto darkAtRightEnd = [&](QAction* action) {
      const QRect rect = menu.actionGeometry(action);
      int dark = 0;
      // Counts the dark pixels in the last 17 columns of the item.
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.right() - 16; x <= rect.right(); ++x) dark += Dark(image.pixel(x, y));
      return dark;
    };
    EXPECT_GT(darkAtRightEnd(opens), 3) << (popup ? "pop-up" : "main");
    EXPECT_EQ(darkAtRightEnd(plain), 0) << (popup ? "pop-up" : "main");
  }
}

TEST(MenuRenderer, MeasuresItems) {
  TMenuRenderer r;
  QPixmap image(16, 16);
  int w = 0, h = 0, ww = 0, wh = 0;
  // A caption of two blanks is measured as if it were "WW", so both calls must agree.
  r.MeasureMenuItem(Item("  "), w, h, image);
  r.MeasureMenuItem(Item("WW"), ww, wh, image);
  EXPECT_EQ(w, ww);
  EXPECT_EQ(h, wh);
  const QFontMetrics m(r.Font());
  // The text plus 8 pixels, plus the width of the 16-pixel image.
  EXPECT_EQ(ww, m.horizontalAdvance(QStringLiteral("WW")) + 8 + 16);
  EXPECT_EQ(wh, m.height() + 4);
  r.MeasureMenuItem(Item("WW", true), w, h, image);
  EXPECT_EQ(w, ww - 16) << "menu-bar items reserve no image";
  TMenuItemInfo sub = Item("WW");
  // A submenu's arrow reserves another 16 pixels of width.
  sub.HasSubItems = true;
  r.MeasureMenuItem(sub, w, h, image);
  EXPECT_EQ(w, ww + 16);
  r.MeasureMenuItem(Item("-"), w, h, image);
  // A separator has a fixed height, whatever the font.
  EXPECT_EQ(h, 8);
}

TEST(MenuRenderer, ACheckedItemShowsTheCheckNotItsImage) {
  QPixmap red(16, 16);
  red.fill(Qt::red);
  TMenuItemInfo item = Item("Item");
  item.Image = QIcon(red);
  const QImage withImage = Paint(item, 0);
  // All 256 pixels are found, so the image is drawn at its own size with nothing over it.
  EXPECT_EQ(CountColor(withImage, Qt::red), 16 * 16);
  // The image stays set on the item; the check mark must take its place, not be drawn on top.
  item.Checked = true;
  const QImage checked = Paint(item, 0);
  EXPECT_EQ(CountColor(checked, Qt::red), 0);
  int dark = 0;
  // The check mark made by Paint is 12 pixels wide, so it fills columns 4 to 15.
  for (int y = 0; y < 24; ++y)
    for (int x = 4; x < 16; ++x)
      if (qGray(checked.pixel(x, y)) < 120) ++dark;
  EXPECT_GT(dark, 6) << "the check mark at left + 4";
  item.Visible = false;
  // The picture keeps its white filling everywhere, so not even the item's ground is painted.
  EXPECT_EQ(CountColor(Paint(item, 0), Qt::white), 200 * 24) << "a hidden item draws nothing";
}

TEST(MenuRenderer, DrawsTheChosenFrameEdges) {
  QImage image(12, 12, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(Qt::black);
  // The rectangle covers columns 2 to 9, and the flags ask for the left and right edges only. The
  // right edge must fall on 9, inside the rectangle, and leave column 10 white.
  TMenuRenderer::DrawFrameEdges(p, QRect(2, 2, 8, 8), true, false, true, false);
  // Painting is finished before the pixels are read.
  p.end();
  EXPECT_EQ(QColor(image.pixel(2, 5)), Qt::black);
  EXPECT_EQ(QColor(image.pixel(9, 5)), Qt::black) << "right edge at right - 1";
  EXPECT_EQ(QColor(image.pixel(5, 2)), Qt::white) << "no top edge";
  EXPECT_EQ(QColor(image.pixel(10, 5)), Qt::white);
}

TEST(MenuRenderer, TheStyleDrawsQtMenus) {
  TMenuRendererStyle style;
  QMenu menu;
  menu.setStyle(&style);
  menu.addAction(QStringLiteral("&Open"));
  menu.addSeparator();
  menu.addAction(QStringLiteral("Close"))->setEnabled(false);
  menu.adjustSize();
  const QImage image = menu.grab().toImage();
  // The exact ground and separator colours of the renderer in a grabbed menu show that Qt's own
  // drawing was replaced.
  EXPECT_GT(CountColor(image, kLight), 100);
  EXPECT_GT(CountColor(image, kSilver), 20) << "the separator";
  EXPECT_GT(CountColor(image, GrayText()), 0) << "the disabled item";
  int w = 0, h = 0;
  style.Renderer().MeasureMenuItem(Item("&Open"), w, h, QPixmap(16, 16));
  // The layout has to use the renderer's measure as well: a row of another height than the one
  // measured would not match what is drawn in it.
  EXPECT_EQ(menu.actionGeometry(menu.actions()[0]).height(), h);
}

}  // namespace
}  // namespace kest
