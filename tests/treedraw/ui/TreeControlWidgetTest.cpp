// The tree scroll box driven by real clicks and keys in a small host: focus by the mouse and the keys,
// find, in-place editing, printing to PDF, the clipboard and dragging clusters in the edit box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/PascalRtl.h"
#include "core/ui/FindDlg.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "treedraw/TreeDrawTestUtil.h"
#include "treedraw/TreeEditBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treedraw/ui/TreeQtCanvas.h"

namespace kest {
namespace {

using test::RecordingUI;

// ((Homo sapiens:1,Pan homo:1):2,(Gorilla:3,(Mus:1,Rattus:1):2):1) with nodes 6 7 8 and the root 9.
test::TPairTree Primates() {
  // Node numbers of tips are one above their place in this list, so Node(3) is Gorilla.
  test::TPairTree t = test::FiveTaxa();
  t.names = {"Homo sapiens", "Pan homo", "Gorilla", "Mus", "Rattus"};
  return t;
}

test::TPairTree Caterpillar(int n) {
  return test::Caterpillar(n, 1.0);
}

// Owns a canvas, an edit box drawing on it and a shown widget over that box, and turns node
// numbers into viewport points for simulated input. The tests change the box directly, so a change
// of layout needs BuildTree and then Refresh before new points or scroll positions are read.
class THost {
 public:
  explicit THost(const test::TPairTree& t = Primates(), bool showLengths = false) {
    InstallTreePictureServices();
    auto tree = test::MakeTreeData(t);
    EXPECT_TRUE(box.SetTreeData(true, *tree, true, std::vector<std::string>(t.names.size()), t.names));
    // The two settings are opposites here: a host shows either the bare topology or the branch
    // lengths with their labels.
    box.SetShowTopologyOnly(!showLengths);
    box.SetShowBLen(showLengths);
    box.BuildTree();
    widget = std::make_unique<TTreePictureWidget>(box);
    widget->resize(700, 500);
    widget->show();
    widget->Refresh();
    // Lets the pending show and resize events run, so that later clicks meet the final viewport.
    QCoreApplication::processEvents();
  }
  // Node coordinates exclude the margins, and the viewport shows the picture shifted by the scroll
  // position. Adding the one and subtracting the other also works when centring makes the scroll
  // position negative.
  QPoint At(int n) const {
    const TNode* v = box.Node(n);
    return {v->x + box.LeftMargin - widget->ScrollBox().X(), v->y + box.TopMargin - widget->ScrollBox().Y()};
  }
  // Takes the horizontal run at the node's own height, half way to its ancestor. The node must
  // have an ancestor, so this cannot be used for the root.
  QPoint BranchMiddle(int n) const {
    const TNode* v = box.Node(n);
    return QPoint((v->x + v->anc->x) / 2 + box.LeftMargin, v->y + box.TopMargin) -
           QPoint(widget->ScrollBox().X(), widget->ScrollBox().Y());
  }
  QPoint NameAt(int n) const { return At(n) + QPoint(box.Node(n)->nameWidth / 2, 0); }
  void Click(QPoint p) { QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, p); }
  // As the window system sends it: a click, then the double click.
  void DoubleClick(QPoint p) {
    Click(p);
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, p);
  }
  void Key(Qt::Key k) { QTest::keyClick(widget.get(), k); }
  // The order of these members matters: box keeps a pointer to canvas and widget refers to box,
  // and members are destroyed in reverse, so the widget goes first.
  TQtTreeCanvas canvas;
  TTreeEditBox box{&canvas};
  std::unique_ptr<TTreePictureWidget> widget;
};

TEST(TreeControlWidget, ClicksFocusNodesBranchesAndNames) {
  THost h;
  TTreeEditBox& c = h.box;
  // A node is hit within half the pen width plus 7 pixels. The first click is one pixel inside
  // that radius, the second one pixel outside it.
  const int r = c.BranchPen.Width / 2 + 7;
  h.Click(h.At(6) + QPoint(r - 1, 0));
  EXPECT_TRUE(c.NodeFocused);
  EXPECT_EQ(c.FocusIndex, 6);
  h.Click(h.At(6) + QPoint(0, r + 1));
  // The second click may land on something else, so the check rules out node 6 alone.
  EXPECT_FALSE(c.NodeFocused && c.FocusIndex == 6);
  h.Click(h.BranchMiddle(3));
  EXPECT_TRUE(c.BranchFocused);
  EXPECT_EQ(c.FocusIndex, 3);
  // A tip is focused through its branch or its name, never as a node.
  h.Click(h.At(1) - QPoint(3, 0));
  EXPECT_TRUE(c.BranchFocused);
  EXPECT_EQ(c.FocusIndex, 1);
  h.Click(h.NameAt(2));
  EXPECT_EQ(c.FocusedNameIndex, 2);
  // Written as an implication: if a tip is focused, its name must be too.
  EXPECT_FALSE(c.IsOTUFocused() && !c.IsNameFocused());
  h.Click(QPoint(0, 0));
  EXPECT_EQ(c.FocusIndex, 0);
  EXPECT_FALSE(c.NodeFocused || c.BranchFocused);
}

TEST(TreeControlWidget, KeysMoveTheFocus) {
  THost h;
  TTreeEditBox& c = h.box;
  // Focus alternates between nodes and branches. From a node, Up and Down pick the upper or lower
  // child's branch and Left picks the node's own branch. From a branch, Right goes to its node and
  // Left to the ancestor. Thus Left, Left, Left from branch 7 gives node 8, branch 8, node 9.
  struct TStep {
    Qt::Key key;
    int focus;
    bool node;
  } const steps[] = {
      {Qt::Key_Home, 9, true}, {Qt::Key_Down, 8, false}, {Qt::Key_Right, 8, true}, {Qt::Key_Up, 3, false},
      {Qt::Key_Left, 8, true}, {Qt::Key_Down, 7, false}, {Qt::Key_Left, 8, true},  {Qt::Key_Left, 8, false},
      {Qt::Key_Left, 9, true}, {Qt::Key_Up, 6, false},
  };
  h.Click(h.At(9) + QPoint(1, 0));
  ASSERT_EQ(c.FocusIndex, 9);
  for (const TStep& s : steps) {
    h.Key(s.key);
    EXPECT_EQ(c.FocusIndex, s.focus) << s.key;
    EXPECT_EQ(c.NodeFocused, s.node) << s.key;
    EXPECT_EQ(c.BranchFocused, !s.node) << s.key;
  }
  // With nothing focused the arrows scroll the box, and so does dragging empty picture.
  c.ClearFocus();
  // The view must be smaller than the picture, or there would be nothing to scroll.
  h.widget->resize(200, 120);
  h.widget->Refresh();
  h.Key(Qt::Key_Down);
  // One arrow key is one line step of 9.
  EXPECT_EQ(h.widget->ScrollBox().Y(), 9);
  h.widget->AllowMouseDrag = true;
  // The picture follows the mouse: moving up from 60 to 30 adds 30 to the 9 already scrolled,
  // giving 39.
  QTest::mousePress(h.widget->viewport(), Qt::LeftButton, {}, QPoint(5, 60));
  QTest::mouseMove(h.widget->viewport(), QPoint(5, 40));
  QTest::mouseRelease(h.widget->viewport(), Qt::LeftButton, {}, QPoint(5, 30));
  EXPECT_EQ(h.widget->ScrollBox().Y(), 39);
}

TEST(TreeControlWidget, FindDialogOverTheTree) {
  THost h;
  TFindDlg dlg;
  dlg.Tree = &h.box;
  dlg.show();
  // Drops messages left by earlier tests, so that LastText below can only come from this search.
  RecordingUI().Clear();
  QTest::keyClicks(dlg.TaxaNameEdit, "homo");
  // The match ignores case, but "Pan homo" does not start with the term, so one tip remains.
  dlg.StartsWithTermBtn->click();
  QTest::keyClick(dlg.TaxaNameEdit, Qt::Key_Return);
  EXPECT_EQ(dlg.ResultsInfoLabel->text(), "1 match found");
  EXPECT_EQ(h.box.FocusIndex, 1);
  // Matching anywhere in the name brings in tip 2 as well. Return on an unchanged term moves to
  // the next match; after the last one it reports and leaves the focus where it was.
  dlg.ContainsTermBtn->click();
  dlg.TaxaNameEdit->clear();
  QTest::keyClicks(dlg.TaxaNameEdit, "homo");
  QTest::keyClick(dlg.TaxaNameEdit, Qt::Key_Return);
  EXPECT_EQ(dlg.ResultsInfoLabel->text(), "Focused on #1 of 2 matches found");
  QTest::keyClick(dlg.TaxaNameEdit, Qt::Key_Return);
  EXPECT_EQ(dlg.ResultsInfoLabel->text(), "Focused on #2 of 2 matches found");
  EXPECT_EQ(h.box.FocusIndex, 2);
  QTest::keyClick(dlg.TaxaNameEdit, Qt::Key_Return);
  EXPECT_EQ(RecordingUI().LastText(), "No more matches found for \"homo\" among tip labels");
  EXPECT_EQ(h.box.FocusIndex, 2);
  EXPECT_EQ(h.box.FindMrcaOfNames("Mus", "Gorilla"), 8);
}

TEST(TreeControlWidget, NamesEditedInPlace) {
  THost h;
  TTreeEditBox& c = h.box;
  h.DoubleClick(h.NameAt(3));
  // The same editor is reused for each name, so this pointer stays good for the whole test.
  QLineEdit* e = h.widget->Editor();
  ASSERT_TRUE(e->isVisible());
  EXPECT_EQ(e->text(), "Gorilla");
  // The text opens fully selected, so typing replaces it without clearing it first.
  EXPECT_EQ(e->selectedText(), "Gorilla");
  EXPECT_EQ(e->maxLength(), 200);
  QTest::keyClicks(e, "Kong");
  test::SaveScreenshot(h.widget.get(), "tree_name_editor");
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_FALSE(e->isVisible());
  EXPECT_EQ(c.Node(3)->name, "Kong");
  // The colon is part of the search, so the new name must be followed by its branch length in the
  // Newick text.
  EXPECT_NE(c.GetNewickTree().find("Kong:"), std::string::npos) << c.GetNewickTree();

  // Ctrl+Z puts the old text back and keeps editing; Esc restores and commits the unchanged name.
  h.DoubleClick(h.NameAt(3));
  ASSERT_TRUE(e->isVisible());
  QTest::keyClicks(e, "Zed");
  QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(e->text(), "Kong");
  EXPECT_EQ(e->selectedText(), "Kong");
  QTest::keyClicks(e, "Other");
  QTest::keyClick(e, Qt::Key_Escape);
  EXPECT_FALSE(e->isVisible());
  EXPECT_EQ(c.Node(3)->name, "Kong");
  EXPECT_EQ(c.FocusIndex, 0);

  // The rename command opens the editor on a tip's name without a click.
  h.widget->EditNodeName(5);
  ASSERT_TRUE(e->isVisible());
  EXPECT_EQ(e->text(), "Rattus");
  QTest::keyClick(e, Qt::Key_Escape);
  EXPECT_EQ(c.Node(5)->name, "Rattus");

  // A long name widens the editor up to the view's right edge.
  h.DoubleClick(h.NameAt(3));
  QTest::keyClicks(e, QString(150, 'w'));
  // QRect::right() is the last pixel inside, left + width - 1, hence the added one. The 150
  // letters are meant to need more room than the view has.
  EXPECT_EQ(e->geometry().right() + 1, h.widget->viewport()->width());

  // Copy takes the editor's selection as text.
  e->selectAll();
  // While the editor is open, copying yields its selected text; with no editor open the same call
  // copies the picture.
  ASSERT_TRUE(h.widget->CopyToClipboard());
  EXPECT_EQ(QApplication::clipboard()->text(), QString(150, 'w'));
  QTest::keyClick(e, Qt::Key_Escape);
}

TEST(TreeControlWidget, BranchLengthsEditedInPlace) {
  THost h(Primates(), true);
  TTreeEditBox& c = h.box;
  // Must be set before the double click, which is expected to open the editor on a length label.
  c.EditValuesAllowed = true;
  // The label's rectangle is used as viewport coordinates without a correction, which holds while
  // the view is not scrolled.
  const TRect r = c.BranchLengthLabelRect(3);
  const QPoint inside((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  h.DoubleClick(inside);
  QLineEdit* e = h.widget->Editor();
  ASSERT_TRUE(e->isVisible());
  EXPECT_EQ(e->text().toStdString(), FloatToStrF(3, ffFixed, 15, c.BLenDecimals));
  // Text that is not a number closes the edit with the old length kept, here 3.
  e->setText("abc");
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(c.Node(3)->blen, 3);
  h.DoubleClick(inside);
  ASSERT_TRUE(e->isVisible());
  e->setText("0.5");
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(c.Node(3)->blen, 0.5);
  // The distance used for drawing must follow the edited length, or the picture and the Newick
  // text would disagree.
  EXPECT_DOUBLE_EQ(c.Node(3)->downDistance, 0.5);
  EXPECT_NE(c.GetNewickTree().find("Gorilla:0.5"), std::string::npos) << c.GetNewickTree();
}

// Asks the pdfinfo tool for the page count. When the tool cannot run, or prints no "Pages:" line,
// the result is -1, which fails the comparison instead of passing for an empty document.
int PdfPages(const QString& file) {
  QProcess p;
  p.start("pdfinfo", {file});
  p.waitForFinished(30000);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  for (const QString& line : out.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

TEST(TreeControlWidget, PrintsToPdfOnOnePageOrMany) {
  QTemporaryDir dir;
  THost small;
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // Printing at the widget's own resolution makes one printer pixel equal one screen pixel, so
  // picture sizes compare directly with page sizes.
  printer.setResolution(small.widget->logicalDpiX());
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  printer.setOutputFileName(dir.filePath("small.pdf"));
  ASSERT_TRUE(small.widget->PrintTree(printer));
  EXPECT_EQ(PdfPages(dir.filePath("small.pdf")), 1);
  // A small page keeps the large pictures small.
  printer.setPageSize(QPageSize(QSizeF(3, 4), QPageSize::Inch));

  // Pages of the printable area less the 125-pixel overlap; a picture 2.5 columns wide and 4 rows tall.
  QPainter probe(&printer);
  // The device size can be read once a painter is active, and the painter must end before the
  // printer is used again. The probe writes under the file name still set, so it comes after
  // small.pdf has been counted.
  const int pw = probe.device()->width(), ph = probe.device()->height();
  probe.end();
  THost large(Caterpillar(20), true);
  // The picture is the tree plus margins and names: take their room off the wanted size.
  large.box.SetPixelsPerOTU(10);
  large.box.SetTreeWidth(100);
  large.box.BuildTree();
  // PictureWidth and PictureHeight are in units of four pixels. Subtracting the known tree width
  // of 100 and 20 rows of 10 leaves the space taken by margins and names.
  const int roomW = large.box.PictureWidth * 4 - 100, roomH = large.box.PictureHeight * 4 - 20 * 10;
  large.box.SetTreeWidth(5 * (pw - 125) / 2 - roomW);
  // Integer division by 20 can drop up to 19 pixels and the four-pixel units a few more. The extra
  // 40 keeps the height from falling just short of four steps.
  large.box.SetPixelsPerOTU((4 * (ph - 125) + 40 - roomH) / 20);
  large.box.BuildTree();
  const int w = large.box.PictureWidth * 4, hgt = large.box.PictureHeight * 4;
  const int cx = w / (pw - 125), cy = hgt / (ph - 125);
  // Checks that the sizing worked before pages are counted; with 2 and 4 the document must have 3
  // * 5 = 15 pages.
  ASSERT_EQ(cx, 2) << w << " wide on pages of " << pw;
  ASSERT_EQ(cy, 4) << hgt << " tall on pages of " << ph;
  printer.setOutputFileName(dir.filePath("large.pdf"));
  ASSERT_TRUE(large.widget->PrintTree(printer));
  // Results are kept for viewing when the variable names a directory; otherwise they vanish with
  // the temporary one.
  if (const char* keep = std::getenv("KEST_SCREENSHOT_DIR"))
    QFile::copy(dir.filePath("large.pdf"), QDir(keep).filePath("tree_pages.pdf"));
  EXPECT_EQ(PdfPages(dir.filePath("large.pdf")), (cx + 1) * (cy + 1));
  printer.setOutputFileName(dir.filePath("one.pdf"));
  ASSERT_TRUE(large.widget->PrintTreeOnOnePage(printer));
  EXPECT_EQ(PdfPages(dir.filePath("one.pdf")), 1);
  // Printing must not leave the box in its whole-picture state, since the widget goes on drawing
  // from the same box.
  EXPECT_FALSE(large.box.WholePicture());
}

// Bounding box of the pixels darker than near-white.
QRect InkBox(const QImage& img) {
  // Starts as a null rectangle, which united() ignores, so the first dark pixel sets the box. A
  // blank image gives an empty result, which callers must check before using its edges.
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 200) box = box.united(QRect(x, y, 1, 1));
  return box;
}

// Renders one page with pdftoppm, which adds ".png" to the stem. Rendering at the printer's
// resolution makes image pixels match printer pixels. If the tool fails, the image is null and its
// width is 0.
QImage PdfPageImage(const QString& pdf, int dpi) {
  QProcess p;
  const QString stem = pdf + "-page";
  p.start("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", pdf, stem});
  p.waitForFinished(60000);
  return QImage(stem + ".png");
}

TEST(TreeControlWidget, OnePagePrintIsCentredAtScaleOneOrShrunkAndLeavesTheTopLeft) {
  QTemporaryDir dir;
  THost h(Caterpillar(12), true);
  h.box.SetPixelsPerOTU(20);
  h.box.BuildTree();
  // A view smaller than the picture, so that it can be scrolled away from the top-left corner.
  h.widget->resize(200, 150);
  const int dpi = h.widget->logicalDpiX();
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(dpi);
  printer.setPageSize(QPageSize(QSizeF(12, 10), QPageSize::Inch));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  printer.setOutputFileName(dir.filePath("probe.pdf"));
  QPainter probe(&printer);
  const int pw = probe.device()->width(), ph = probe.device()->height();
  probe.end();
  struct TCase {
    const char* name;
    // A nonzero value is just a flag; the width itself is worked out from the page size inside the
    // loop.
    int treeWidth;  // 0: as it is
    bool half;
  };
  auto scaleOf = [](bool half) { return half ? 0.5 : 1.0; };
  // A picture that leaves more than 300 pixels free, and one twice as wide as the page less 300.
  for (const TCase& c : {TCase{"fits", 0, false}, TCase{"twice", 1, true}}) {
    SCOPED_TRACE(c.name);
    if (c.treeWidth) {
      const int room = h.box.PictureWidth * 4 - h.box.TreeWidth();
      // Makes the whole picture, margins and names included, exactly twice the usable width. With
      // a page 1152 wide that is 2 * 852 = 1704, so the scale must be exactly one half.
      h.box.SetTreeWidth(2 * (pw - 300) - room);
      h.box.BuildTree();
    }
    h.widget->Refresh();
    const QImage picture = DrawTreeImage(h.box);
    const int w = picture.width(), ht = picture.height();
    ASSERT_EQ(c.half, w > pw - 300);
    // The height has to fit at that scale, so that the width alone decides how far the picture
    // shrinks.
    ASSERT_LE(ht * scaleOf(c.half), ph - 300);
    if (c.half) ASSERT_EQ(w, 2 * (pw - 300));
    const TPrintRect r = OnePagePlacement(w, ht, pw, ph);
    const double scale = c.half ? 0.5 : 1.0;
    EXPECT_NEAR(r.Width, w * scale, 1);
    EXPECT_EQ(r.Left, (pw - r.Width) / 2);
    EXPECT_EQ(r.Top, (ph - r.Height) / 2);
    // Starts away from the corner: if printing used the current scroll position, the ink would be
    // shifted by 40 and 30. One-page printing moves the view to the corner and leaves it there.
    h.widget->ScrollTo(40, 30);
    ASSERT_EQ(h.widget->ScrollBox().X(), 40);
    ASSERT_EQ(h.widget->ScrollBox().Y(), 30);
    const QString file = dir.filePath(QString::fromLatin1(c.name) + ".pdf");
    printer.setOutputFileName(file);
    ASSERT_TRUE(h.widget->PrintTreeOnOnePage(printer));
    EXPECT_EQ(h.widget->ScrollBox().X(), 0);
    EXPECT_EQ(h.widget->ScrollBox().Y(), 0);
    // The ink of the printed page is the picture's own ink moved to the placement and scaled.
    const QImage page = PdfPageImage(file, dpi);
    if (const char* keep = std::getenv("KEST_SCREENSHOT_DIR"))
      page.save(QDir(keep).filePath(QString::fromLatin1("one_page_%1.png").arg(c.name)));
    // Page and placement must be in the same pixels before ink positions can be compared.
    ASSERT_EQ(page.width(), pw);
    const QRect inkPic = InkBox(picture), inkPage = InkBox(page);
    ASSERT_FALSE(inkPic.isEmpty());
    // The shrink is the same in both directions, so the horizontal ratio also serves for top and
    // bottom. The tolerance of 3 allows for rounding and for smoothed edges in the rendered page.
    const double sx = static_cast<double>(r.Width) / w;
    EXPECT_NEAR(inkPage.left(), r.Left + inkPic.left() * sx, 3);
    EXPECT_NEAR(inkPage.right(), r.Left + inkPic.right() * sx, 3);
    EXPECT_NEAR(inkPage.top(), r.Top + inkPic.top() * sx, 3);
    EXPECT_NEAR(inkPage.bottom(), r.Top + inkPic.bottom() * sx, 3);
  }
  // The pages keep the scroll position.
  h.widget->ScrollTo(40, 0);
  // The position is read back because a request can be clamped; it has to be above zero, or
  // keeping it would prove nothing.
  const int x = h.widget->ScrollBox().X();
  ASSERT_GT(x, 0);
  printer.setOutputFileName(dir.filePath("pages.pdf"));
  ASSERT_TRUE(h.widget->PrintTree(printer));
  EXPECT_EQ(h.widget->ScrollBox().X(), x);
}

TEST(TreeControlWidget, CentredPlacementShowsASmallPictureInTheMiddle) {
  THost h;
  // The viewport is narrower than the widget by the frame and any scroll bar. Adding that
  // difference gives a viewport of exactly 1000, which the sums below rely on.
  h.widget->resize(1000 + (h.widget->width() - h.widget->viewport()->width()), 500);
  h.box.SetTreeWidth(100);
  h.box.BuildTree();
  h.widget->Refresh();
  ASSERT_EQ(h.widget->viewport()->width(), 1000);
  const int pictureWidth = h.box.PictureWidth * 4;
  ASSERT_LT(pictureWidth, 1000);
  QCoreApplication::processEvents();
  h.widget->viewport()->repaint();
  // The ink starts some way into the picture, so this offset is measured at the left-top placement
  // and serves as the base for the centred one.
  const int leftTopInk = InkBox(h.widget->BackingImage()).left();
  EXPECT_EQ(h.widget->ScrollBox().X(), 0);
  h.widget->ScrollBox().BoxPlacement = bpCenter;
  // Changing the placement field moves nothing by itself; Refresh applies it.
  h.widget->Refresh();
  // A position left of the picture is negative: a picture 400 wide would give -300, and its ink
  // would appear 300 further right.
  EXPECT_EQ(h.widget->ScrollBox().X(), -((1000 - pictureWidth) / 2));
  h.widget->viewport()->repaint();
  EXPECT_EQ(InkBox(h.widget->BackingImage()).left(), leftTopInk + (1000 - pictureWidth) / 2);
  // Clicks still find the nodes where they are drawn.
  h.Click(h.At(6));
  // The click point came from At, which subtracts the negative scroll position, so it moved right
  // together with the drawing.
  EXPECT_EQ(h.box.FocusIndex, 6);
  EXPECT_TRUE(h.box.NodeFocused);
  if (const char* keep = std::getenv("KEST_SCREENSHOT_DIR"))
    h.widget->grab().save(QDir(keep).filePath("tree_centred.png"));
}

TEST(TreeControlWidget, PictureOnTheClipboardAsPngAndSvg) {
  THost h;
  // No editor is open here, so the picture itself goes to the clipboard, in two formats in the
  // same MIME data.
  ASSERT_TRUE(h.widget->CopyToClipboard());
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  QImage png;
  ASSERT_TRUE(png.loadFromData(mime->data("image/png"), "PNG"));
  // The PNG holds the full picture at four pixels per unit, whatever part of it the widget shows.
  EXPECT_EQ(png.width(), h.box.PictureWidth * 4);
  const QByteArray svg = mime->data("image/svg+xml");
  EXPECT_TRUE(svg.contains("<svg"));
  // Names stay as text in the SVG, so they can be searched there.
  EXPECT_TRUE(svg.contains("Gorilla"));
}

TEST(TreeControlWidget, TallCanvasScrollsThroughScaledBars) {
  THost h(Caterpillar(400), true);
  // 400 tips of 160 pixels make at least 64000 pixels, more than twice the bar's limit of 30000,
  // so the scale falls below one half.
  h.box.SetPixelsPerOTU(160);
  h.box.BuildTree();
  h.widget->Refresh();
  const int v = h.box.PictureHeight * 4;
  ASSERT_GT(v, 60000);
  TVirtualScrollBox& s = h.widget->ScrollBox();
  EXPECT_FLOAT_EQ(s.Scale(), 30000.0f / v);
  QScrollBar* bar = h.widget->verticalScrollBar();
  // Qt's maximum is the last value the bar can take and leaves out the page, so the two together
  // make the full range.
  EXPECT_EQ(bar->maximum() + bar->pageStep(), 30000);
  bar->setValue(10000);
  // The bar's value is divided by the scale: for a height of 64000, 10000 stands for about 21333.
  // The tree box must hold the same position, because it draws from its own copy.
  EXPECT_NEAR(s.Y(), 10000 / s.Scale(), 1);
  EXPECT_EQ(h.box.ScrollPos().y, s.Y());
}

// Pixels of one colour in a cursor's picture.
int CursorPixels(const QCursor& c, QRgb rgb) {
  // A cursor of a standard shape has no pixmap, so the count is then 0. Nearly transparent pixels
  // are skipped and alpha is masked out before colours are compared.
  const QImage img = c.pixmap().toImage();
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > 200 && (img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n;
  return n;
}

TEST(TreeControlWidget, EditBoxDragsClustersByTheMouse) {
  THost h;
  TTreeEditBox& b = h.box;
  b.EditEnabled = true;
  // Both points are taken before the press, while the layout is still the one shown; the drop
  // rearranges the tree.
  const QPoint from = h.BranchMiddle(8), to = h.BranchMiddle(1);
  QTest::mousePress(h.widget->viewport(), Qt::LeftButton, {}, from);
  ASSERT_TRUE(b.BranchFocused);
  EXPECT_EQ(b.FocusIndex, 8);
  // Two units along its own branch: no drag yet; six: the refused-place cursor.
  QTest::mouseMove(h.widget->viewport(), from + QPoint(2, 0));
  // Zero means that no drag cursor is shown; 6 is the refused cursor and 7 the accepted one.
  EXPECT_EQ(h.widget->DragCursorShown(), 0);
  QTest::mouseMove(h.widget->viewport(), from + QPoint(6, 0));
  EXPECT_EQ(h.widget->DragCursorShown(), 6);
  // A copy, since the viewport's cursor is replaced as the mouse moves on and both pictures are
  // compared below.
  const QCursor refused = h.widget->viewport()->cursor();
  EXPECT_GT(CursorPixels(refused, qRgb(255, 0, 0)), 0);
  // The marks tell the two states apart: red when the place is refused, cyan when the drop is
  // possible, never both.
  EXPECT_EQ(CursorPixels(refused, qRgb(0, 255, 255)), 0);
  // Node 8's cluster (Gorilla, Mus, Rattus) drawn in grey below the branch; the hot spot at its left end.
  EXPECT_GT(CursorPixels(refused, qRgb(0x80, 0x80, 0x80)), 0);
  EXPECT_LT(refused.hotSpot().x(), 4);
  QTest::mouseMove(h.widget->viewport(), to);
  EXPECT_EQ(h.widget->DragCursorShown(), 7);
  EXPECT_GT(CursorPixels(h.widget->viewport()->cursor(), qRgb(0, 255, 255)), 0);
  if (const char* keep = std::getenv("KEST_SCREENSHOT_DIR")) {
    refused.pixmap().save(QDir(keep).filePath("drag_cursor_6.png"));
    h.widget->viewport()->cursor().pixmap().save(QDir(keep).filePath("drag_cursor_7.png"));
  }
  EXPECT_EQ(CursorPixels(h.widget->viewport()->cursor(), qRgb(255, 0, 0)), 0);
  QTest::mouseRelease(h.widget->viewport(), Qt::LeftButton, {}, to);
  EXPECT_EQ(h.widget->DragCursorShown(), 0);
  // The drop must be recorded as one operation, so that the single Undo below restores node 6 as
  // the ancestor of the first pair.
  EXPECT_EQ(b.TopOperation()->Kind, ekMoveCluster);
  // Gorilla's cluster now sits beside Homo sapiens.
  EXPECT_EQ(b.FindMrcaOfNames("Homo sapiens", "Gorilla"),
            b.Node(b.FindTaxonIndex("Homo sapiens"))->anc->index);
  b.Undo();
  EXPECT_EQ(b.FindMrcaOfNames("Homo sapiens", "Pan homo"), 6);
}

// Pixels of one colour within a rectangle; the colour 0 counts every dark pixel.
int CountRgb(const QImage& img, QRgb rgb, QRect within) {
  int n = 0;
  for (int y = std::max(0, within.top()); y <= std::min(img.height() - 1, within.bottom()); ++y)
    for (int x = std::max(0, within.left()); x <= std::min(img.width() - 1, within.right()); ++x) {
      const QRgb px = img.pixel(x, y);
      if ((rgb & 0xFFFFFF) == 0 ? qGray(px) < 100 : (px & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n;
    }
  return n;
}

TEST(TreeControlWidget, EditBoxDrawsRectangularBranchesAndItsOwnFocusMark) {
  THost h;
  TTreeEditBox& b = h.box;
  // Slanted branches asked for: the editor still draws the elbow of Gorilla's branch.
  b.BranchStyle = bsStraight;
  b.BuildTree();
  h.widget->Refresh();
  h.widget->viewport()->repaint();
  const TNode* g = b.Node(3);
  const QPoint tip = h.At(3), anc = h.At(g->anc->index);
  const QImage plain = h.widget->BackingImage();
  // A strip three rows high at the tip's height, over the half of the branch nearest the ancestor.
  // A slanted line would still be far from that height there, so dark pixels in nearly each column
  // show a horizontal branch.
  const QRect elbow(anc.x() + 2, tip.y() - 1, (tip.x() - anc.x()) / 2, 3);
  EXPECT_GT(CountRgb(plain, qRgb(0, 0, 0), elbow), elbow.width() - 2);
  const QRect whole(0, 0, plain.width(), plain.height());
  // The same branch is focused in both modes. Viewing marks it in lime; editing must use no lime
  // at all, so the whole image is searched.
  for (const bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "editing" : "viewing");
    b.EditEnabled = editing;
    // Each round starts without focus, so that the mark seen was drawn for the current mode.
    b.ClearFocus();
    b.FocusOnBranch(3);
    h.widget->viewport()->repaint();
    const QImage img = h.widget->BackingImage();
    if (const char* keep = std::getenv("KEST_SCREENSHOT_DIR"))
      img.save(QDir(keep).filePath(editing ? "edit_focus_on.png" : "edit_focus_off.png"));
    const int lime = CountRgb(img, qRgb(0, 255, 0), whole);
    if (editing) {
      EXPECT_EQ(lime, 0);
      // The dashed wide line: black on the rows above and below the branch, broken by gaps.
      const QRect above(elbow.left(), tip.y() - 1, elbow.width(), 1);
      // More than 3 dark pixels show that the line is wider than the plain branch, and fewer than
      // the full width show its gaps.
      const int dark = CountRgb(img, qRgb(0, 0, 0), above);
      EXPECT_GT(dark, 3);
      EXPECT_LT(dark, above.width());
    } else {
      EXPECT_GT(lime, 0);
    }
  }
  if (const char* keep = std::getenv("KEST_SCREENSHOT_DIR"))
    h.widget->grab().save(QDir(keep).filePath("tree_edit_focus.png"));
}

TEST(TreeControlWidget, EditBoxDragRefusesItsOwnSide) {
  THost h;
  TTreeEditBox& b = h.box;
  b.EditEnabled = true;
  const QPoint from = h.BranchMiddle(1), to = h.BranchMiddle(4);
  QTest::mousePress(h.widget->viewport(), Qt::LeftButton, {}, from);
  ASSERT_TRUE(b.BranchFocused);
  // Pan homo's branch is the sibling's: the refused cursor stays.
  QTest::mouseMove(h.widget->viewport(), h.BranchMiddle(2));
  // Dropping a tip on its sibling's branch would pair the same two again, so there is nothing to
  // move.
  EXPECT_EQ(h.widget->DragCursorShown(), 6);
  QTest::mouseMove(h.widget->viewport(), to);
  // The same drag continues: a refused place does not end it, and the cursor changes once a usable
  // branch is reached.
  EXPECT_EQ(h.widget->DragCursorShown(), 7);
  QTest::mouseRelease(h.widget->viewport(), Qt::LeftButton, {}, to);
  EXPECT_EQ(b.TopOperation()->Kind, ekMoveCluster);
  // Homo sapiens now sits beside Mus.
  EXPECT_EQ(b.FindMrcaOfNames("Homo sapiens", "Mus"), b.Node(b.FindTaxonIndex("Mus"))->anc->index);
  // One Undo must bring back the first pair under node 6, with the old numbering.
  b.Undo();
  EXPECT_EQ(b.FindMrcaOfNames("Homo sapiens", "Pan homo"), 6);
}

}  // namespace
}  // namespace kest
