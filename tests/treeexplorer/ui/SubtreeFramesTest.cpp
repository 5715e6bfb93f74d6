// The six subtree formatting frames against node attributes, their pictures of styles painted pixel by
// pixel, and the explorer's apply step on a tree box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "core/ui/DrawingStylesQt.h"
#include "support/TestSupport.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeDrawTestUtil.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treedraw/ui/TreeQtCanvas.h"
#include "treeexplorer/ui/SubtreeBracketFrame.h"
#include "treeexplorer/ui/SubtreeBranchesFrame.h"
#include "treeexplorer/ui/SubtreeCaptionFrame.h"
#include "treeexplorer/ui/SubtreeCompressFrame.h"
#include "treeexplorer/ui/SubtreeFormatting.h"
#include "treeexplorer/ui/SubtreeImageFrame.h"
#include "treeexplorer/ui/SubtreeMarkersFrame.h"
#include "treeexplorer/ui/SubtreeStylePickers.h"

namespace kest {
namespace {

// Loads node attributes into the six subtree frames, works the controls with clicks and keys, and
// saves back to see what is stored and which changes are raised. Data goes from an attribute to
// the controls and back, and in the apply test on to the focused node of a tree box. An attribute
// with unusual values and a field-by-field comparison serve the round trips, while the fixture
// records the sender of each change. The last tests need no frames: they paint single items of the
// style lists into images and check the pixels.
TAttribImage BmpOf(int w, int h, QColor c) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(c);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer writes into bytes, so the encoded BMP file can be copied out after the save. Width
  // and Height are filled in separately beside it.
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  TAttribImage a;
  a.Bytes.assign(bytes.begin(), bytes.end());
  a.Width = w;
  a.Height = h;
  return a;
}

// Every field the frames touch set away from its default: a filled diamond and a line width of 9 too.
TNodeAttrib Fixture() {
  TNodeAttrib a;
  a.ShowBracket = true;
  a.BracketStyle = brsLine;
  a.BracketPen.Color = 0x123456;
  a.BracketPen.Width = 4;
  a.ManualCompressed = true;
  a.Brush.Style = bsCross;
  a.Name = "Clade A";
  a.ShowCaption = true;
  a.CaptionFont = TTreeFont{"DejaVu Serif", 14, 0x0000FF, fsBold | fsItalic};
  // Set through the method and not through LinePen.Color, because the round-trip test expects the
  // brush to carry the same colour.
  a.SetLineColor(0x00AA00);
  // No item of the width list stands for 9, which lets the tests see what a frame does with a
  // value it cannot show.
  a.LinePen.Width = 9;
  a.LinePen.Style = psDash;
  a.BranchOption = boBranchOnly;
  a.Marker = TNodeMarker{msFilledDiamond, 0xFF0000};
  a.OverwriteMarker = true;
  a.ImagePosition = gaTop;
  a.ShowImage = true;
  // Width and height differ, so exchanging them would be noticed. The export test expects this 6
  // by 4 size again.
  a.LoadBitmap(BmpOf(6, 4, Qt::red));
  return a;
}

// Compares the fields that the frames edit. The line pen is taken apart, unlike the bracket pen,
// so that the width can be left out with widthToo false: a width without a list item is not
// written to a fresh attribute.
void ExpectSameFields(const TNodeAttrib& a, const TNodeAttrib& b, bool widthToo) {
  EXPECT_EQ(a.ShowBracket, b.ShowBracket);
  EXPECT_EQ(a.BracketStyle, b.BracketStyle);
  EXPECT_EQ(a.BracketPen, b.BracketPen);
  EXPECT_EQ(a.ManualCompressed, b.ManualCompressed);
  EXPECT_EQ(a.Brush, b.Brush);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.ShowCaption, b.ShowCaption);
  EXPECT_EQ(a.CaptionFont, b.CaptionFont);
  EXPECT_EQ(a.LinePen.Color, b.LinePen.Color);
  EXPECT_EQ(a.LinePen.Style, b.LinePen.Style);
  if (widthToo) {
    EXPECT_EQ(a.LinePen.Width, b.LinePen.Width);
  }
  EXPECT_EQ(a.BranchOption, b.BranchOption);
  EXPECT_EQ(a.Marker, b.Marker);
  EXPECT_EQ(a.OverwriteMarker, b.OverwriteMarker);
  EXPECT_EQ(a.ImagePosition, b.ImagePosition);
  EXPECT_EQ(a.ShowImage, b.ShowImage);
  EXPECT_EQ(a.Bitmap, b.Bitmap);
}

class SubtreeFrames : public ::testing::Test {
 protected:
  // Parents the six frames to the panel and has each of them report its changes to the one list,
  // so a test can check which control spoke and in what order.
  SubtreeFrames()
      : branches(&panel), bracket(&panel), caption(&panel), image(&panel), compress(&panel), markers(&panel) {
    test::RecordingUI().Clear();
    frames = {&branches, &bracket, &caption, &image, &compress, &markers};
    for (TSubtreeOptionsFrame* f : frames.InSaveOrder())
      f->SetOnChange([this](QObject* sender) { changes.push_back(sender); });
  }
  // Declared ahead of the frames, so it is built before them and destroyed after them. The frames
  // are members and not heap objects; a panel that went first would try to delete them as its
  // children.
  QWidget panel;
  TSubtreeBranchesFrame branches;
  TSubtreeBracketFrame bracket;
  TSubtreeCaptionFrame caption;
  TSubtreeImageFrame image;
  TSubtreeCompressFrame compress;
  TSubtreeMarkersFrame markers;
  TSubtreeFrames frames;
  // The sender of each change, in the order raised. Loading raises changes too, so tests clear it
  // or compare only after steps whose changes they know.
  std::vector<QObject*> changes;
};

TEST_F(SubtreeFrames, EveryFrameKeepsEveryField) {
  const TNodeAttrib fixture = Fixture();
  for (TSubtreeOptionsFrame* f : frames.InSaveOrder()) f->LoadFromNodeAttrib(fixture);
  EXPECT_EQ(markers.MarkerShapeCmbBx->count(), 11) << "every marker shape has an item";
  EXPECT_EQ(markers.MarkerShapeCmbBx->currentIndex(), msFilledDiamond);
  // Index 1 is the "  1 pt" item, selected before the load as well.
  EXPECT_EQ(branches.BranchWidthCmbBx->currentIndex(), 1) << "a width of 9 has no item: the selection stays";
  TNodeAttrib copy;
  // The target starts as a full copy, so a save that damages any compared field shows up, and the
  // width of 9 has to survive a save that has no item for it.
  copy.Assign(fixture);
  for (TSubtreeOptionsFrame* f : frames.InSaveOrder()) {
    // The mark set during a load must be gone once the load has returned, or later user changes
    // would look like part of it.
    EXPECT_FALSE(f->IsUpdating());
    f->SaveToNodeAttrib(copy);
  }
  ExpectSameFields(copy, fixture, true);
  EXPECT_EQ(copy.Brush.Color, 0x00AA00) << "the line colour is the fill colour too";
  // Into a fresh attribute every field arrives, except the width that had no item.
  TNodeAttrib fresh;
  for (TSubtreeOptionsFrame* f : frames.InSaveOrder()) f->SaveToNodeAttrib(fresh);
  ExpectSameFields(fresh, fixture, false);
  // The width keeps the default of a new attribute, as the frame had no selected value of its own
  // to give.
  EXPECT_EQ(fresh.LinePen.Width, TNodeAttrib().LinePen.Width);
  EXPECT_TRUE(test::RecordingUI().Log().empty());
}

// A font kept with a negative size (given by its cell height) draws |size| points high; the font
// dialogs of the caption frame and the subtree dialog open at that size, and accepting the dialog
// unchanged keeps the drawn size.
TEST_F(SubtreeFrames, FontDialogsOpenAtTheDrawnSizeOfNegativeSizes) {
  for (const int size : {15, -15}) {
    SCOPED_TRACE(size);
    TNodeAttrib a = Fixture();
    a.CaptionFont.Size = size;
    caption.LoadFromNodeAttrib(a);
    int opened = 0;
    // Stands in for the font dialog: it notes the size the dialog would open with and returns
    // true, as if the user had accepted without a change.
    caption.ChooseFont = [&](QFont& font) {
      opened = font.pointSize();
      return true;
    };
    QTest::mouseClick(caption.NameEditBxButton, Qt::LeftButton);
    EXPECT_EQ(opened, 15);
    // Compared in pixels, not by Size, because the frame may hold the positive size where the
    // attribute has the negative one; what counts is that both draw equally high.
    EXPECT_EQ(TreeFontPixels(caption.CaptionFont), TreeFontPixels(a.CaptionFont));
    EXPECT_EQ(caption.CaptionFont.Style, a.CaptionFont.Style);

    // The subtree dialog gets the same checks, with the attribute set and read back directly.
    TSubtreeDlg d;
    d.SetNodeAttrib(a);
    EXPECT_EQ(d.CaptionFont.pointSize(), 15);
    TNodeAttrib back;
    d.GetNodeAttrib(back);
    EXPECT_EQ(TreeFontPixels(back.CaptionFont), TreeFontPixels(a.CaptionFont));
    EXPECT_EQ(back.CaptionFont.Color, a.CaptionFont.Color);
  }
}

// Traces the coupling of the two lists: a dashed or dotted line goes with 1 pt only. Choosing such
// a style takes the width to 1 pt, and choosing another width takes the style back to solid.
TEST_F(SubtreeFrames, LineStyleAndWidthKeepEachOtherInStep) {
  TNodeAttrib a;
  a.LinePen.Width = 4;
  a.LinePen.Style = psSolid;
  branches.LoadFromNodeAttrib(a);
  EXPECT_EQ(branches.BranchWidthCmbBx->currentText(), "  4 pt");
  QTest::keyClick(branches.BranchStyleCmbBx, Qt::Key_Down);  // "Dash"
  EXPECT_EQ(branches.BranchStyleCmbBx->currentText(), "Dash");
  EXPECT_EQ(branches.BranchWidthCmbBx->currentText(), "  1 pt");
  // Two lists moved but one change was raised, with the list the user worked as its sender.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], branches.BranchStyleCmbBx);
  QTest::keyClick(branches.BranchStyleCmbBx, Qt::Key_Down);  // "Dot"
  // Three steps down from 1 pt lead to 4 pt, and on the way the dotted style gives way to solid.
  for (int i = 0; i < 3; ++i) QTest::keyClick(branches.BranchWidthCmbBx, Qt::Key_Down);
  EXPECT_EQ(branches.BranchWidthCmbBx->currentText(), "  4 pt");
  EXPECT_EQ(branches.BranchStyleCmbBx->currentText(), "Solid");
  a.LinePen.Width = 1;
  a.LinePen.Style = psDot;
  branches.LoadFromNodeAttrib(a);
  // The step up leaves 1 pt for "  Min", which counts as another width and also ends the dotted
  // style.
  QTest::keyClick(branches.BranchWidthCmbBx, Qt::Key_Up);  // "  Min"
  EXPECT_EQ(branches.BranchStyleCmbBx->currentText(), "Solid");
  // "  8 pt" stores 7 and "10 pt" 8; 7 selects "  8 pt" again.
  for (int i = 0; i < 7; ++i) QTest::keyClick(branches.BranchWidthCmbBx, Qt::Key_Down);
  EXPECT_EQ(branches.BranchWidthCmbBx->currentText(), "  8 pt");
  TNodeAttrib saved;
  branches.SaveToNodeAttrib(saved);
  EXPECT_EQ(saved.LinePen.Width, 7);
  QTest::keyClick(branches.BranchWidthCmbBx, Qt::Key_Down);
  branches.SaveToNodeAttrib(saved);
  EXPECT_EQ(saved.LinePen.Width, 8);
  // The selection stands at "10 pt" and loading a width of 9 leaves it there, so the "  8 pt"
  // found below can only come from loading 7.
  branches.LoadFromNodeAttrib(Fixture());
  a.LinePen.Width = 7;
  branches.LoadFromNodeAttrib(a);
  EXPECT_EQ(branches.BranchWidthCmbBx->currentText(), "  8 pt");
}

TEST_F(SubtreeFrames, ControlsRaiseTheChangeAndLoadingIsMarked) {
  bool updatingSeen = false;
  // The handler runs in the middle of the load and reads the flag there. After the load the flag
  // is down again, so a check at that point would prove nothing.
  bracket.SetOnChange([&](QObject*) { updatingSeen = bracket.IsUpdating(); });
  bracket.LoadFromNodeAttrib(Fixture());
  EXPECT_TRUE(updatingSeen) << "changes made by a load arrive marked";
  // The recorder goes back in place before the controls are worked, because the handler above
  // writes to a local variable and adds nothing to the list.
  bracket.SetOnChange([this](QObject* s) { changes.push_back(s); });
  QTest::mouseClick(bracket.ShowBracketCBx, Qt::LeftButton);
  QTest::mouseClick(compress.CompressSubtreeCBx, Qt::LeftButton);
  QTest::keyClick(markers.MarkerShapeCmbBx, Qt::Key_Down);
  image.ImagePositionCBx->setFocus();
  QTest::keyClick(image.ImagePositionCBx, Qt::Key_Down);
  // Comparing the whole list proves that each of the four actions raised one change, in order,
  // with the control itself as the sender.
  EXPECT_EQ(changes, (std::vector<QObject*>{bracket.ShowBracketCBx, compress.CompressSubtreeCBx,
                                            markers.MarkerShapeCmbBx, image.ImagePositionCBx}));
  // A caption reaches the owner when editing is done, not with each key.
  changes.clear();
  caption.NameEditBx->setFocus();
  QTest::keyClicks(caption.NameEditBx, "Apes");
  EXPECT_TRUE(changes.empty());
  QTest::keyClick(caption.NameEditBx, Qt::Key_Return);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], caption.NameEditBx);
  // The vertical unit and the alignment belong to the tree.
  compress.SetPixelsPerGroup(6);
  EXPECT_EQ(compress.PixelsPerGroup(), 6);
  // Setting the value from code does not leave the frame marked as updating.
  EXPECT_FALSE(compress.IsUpdating());
  caption.SetAlignVertically(true);
  EXPECT_TRUE(caption.AlignVertically());
  // A brush style without a fill item.
  TNodeAttrib odd;
  // The frame reports a style missing from its list through a message, which the recording UI
  // catches.
  odd.Brush.Style = bsImage;
  compress.LoadFromNodeAttrib(odd);
  EXPECT_EQ(test::RecordingUI().LastText(), "missing fill pattern handler");
}

TEST_F(SubtreeFrames, ImagesLoadFromBitmapAndJpegFiles) {
  const auto dir = test::MakeTempDir("images");
  // The upper-case extension checks that the file type is recognised whatever its case.
  const QString bmp = QString::fromStdString((dir / "pic.BMP").string());
  const QString jpg = QString::fromStdString((dir / "pic.jpg").string());
  const QString txt = QString::fromStdString((dir / "notes.txt").string());
  QImage picture(12, 8, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(bmp, "BMP"));
  ASSERT_TRUE(picture.save(jpg, "JPEG"));
  QFile text(txt);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture\n");
  text.close();
  // An attribute without a picture leaves nothing to clear or export, so both buttons start
  // disabled.
  image.LoadFromNodeAttrib(TNodeAttrib());
  EXPECT_FALSE(image.ImageClearBtn->isEnabled());
  EXPECT_FALSE(image.ImageExportBtn->isEnabled());
  QString chosen;
  // Stands in for the file dialog. It returns whatever chosen holds at the time of the click, and
  // an empty string means that the user cancelled.
  image.ChooseImageToOpen = [&] { return chosen; };
  for (const QString& file : {bmp, jpg}) {
    chosen = file;
    changes.clear();
    QTest::mouseClick(image.ImageLoadBtn, Qt::LeftButton);
    EXPECT_EQ(changes, std::vector<QObject*>{image.ImageLoadBtn}) << file.toStdString();
    EXPECT_TRUE(image.ImageClearBtn->isEnabled());
    TNodeAttrib saved;
    image.SaveToNodeAttrib(saved);
    EXPECT_TRUE(saved.HasImage());
    EXPECT_EQ(saved.Bitmap.Width, 12);
    EXPECT_EQ(saved.Bitmap.Height, 8);
    QImage back;
    // The stored bytes are read as BMP for both files, so a JPEG picture is converted on loading
    // and attributes hold one format.
    ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(saved.Bitmap.Bytes.data()),
                                  static_cast<int>(saved.Bitmap.Bytes.size()), "BMP"));
    EXPECT_EQ(back.size(), QSize(12, 8));
  }
  // A text file: buttons updated and the change raised before the message.
  test::RecordingUI().Clear();
  image.ImageClearBtn->click();
  EXPECT_FALSE(image.ImageExportBtn->isEnabled());
  // 99 marks that the handler has not run. The handler overwrites it with the number of messages
  // logged so far, so a 0 afterwards proves both that the change was raised and that it came
  // before the error message.
  size_t messagesAtChange = 99;
  image.SetOnChange([&](QObject*) { messagesAtChange = test::RecordingUI().Log().size(); });
  chosen = txt;
  QTest::mouseClick(image.ImageLoadBtn, Qt::LeftButton);
  EXPECT_EQ(messagesAtChange, 0u);
  EXPECT_FALSE(image.ImageClearBtn->isEnabled());
  // Only the start of the message is fixed; the rest is printed when the check fails.
  EXPECT_EQ(test::RecordingUI().LastText().rfind("Failed to load image: ", 0), 0u)
      << test::RecordingUI().LastText();
  // Saving without a picture clears the attribute's picture.
  TNodeAttrib withPicture = Fixture();
  // The attribute starts with a picture, so its absence afterwards is the work of the save.
  image.SaveToNodeAttrib(withPicture);
  EXPECT_FALSE(withPicture.HasImage());
  // A cancelled dialog changes nothing.
  chosen.clear();
  messagesAtChange = 99;
  QTest::mouseClick(image.ImageLoadBtn, Qt::LeftButton);
  // Still 99: the handler was not called, so a cancelled dialog raises no change.
  EXPECT_EQ(messagesAtChange, 99u);
  // Export writes the picture as a bitmap or a JPEG file by the extension, replacing an old file whole.
  image.LoadFromNodeAttrib(Fixture());
  for (const char* name : {"out.bmp", "out.jpeg"}) {
    const QString out = QString::fromStdString((dir / name).string());
    image.ChooseImageToSave = [&] { return out; };
    // ReplacedWhole runs the export against the given path and returns an empty string when it has
    // nothing to report, hence the comparison with "".
    EXPECT_EQ(
        test::ReplacedWhole(dir / name, [&] { QTest::mouseClick(image.ImageExportBtn, Qt::LeftButton); }), "")
        << name;
    QImage written(out);
    EXPECT_EQ(written.size(), QSize(6, 4)) << name;
  }
}

TEST_F(SubtreeFrames, ApplyNeedsAFocusedNode) {
  // The box takes a pointer to the canvas, so the canvas is declared first and outlives it.
  TFixedMetricCanvas canvas(6, 12);
  TTreeBox box(0, &canvas);
  ASSERT_TRUE(box.SetTreeList(test::ListOf(test::FiveTaxa()), false));
  // No node has the focus yet, so applying returns false and asks the user to select one.
  EXPECT_FALSE(ApplySubtreeFormatting(box, frames, false));
  EXPECT_EQ(test::RecordingUI().LastText(), "Please select a node or branch to apply subtree formatting to");
  // With a focused cluster the frames' values reach its attribute and the tree's two values.
  const int node = box.Root->des2->index;
  box.FocusOnNode(node);
  // Fills the frames from the focused node before anything is edited. Applying writes the values
  // of all the frames, so without this step the untouched controls would overwrite the node with
  // values that are not its own.
  LoadSubtreeFrames(box, frames);
  caption.NameEditBx->setText("Clade C-E");
  // The click toggles the box, so ShowCaption becomes true only because the node was loaded
  // without a caption shown.
  QTest::mouseClick(caption.ShowCaptionCBx, Qt::LeftButton);
  compress.SetPixelsPerGroup(5);
  caption.SetAlignVertically(true);
  EXPECT_TRUE(ApplySubtreeFormatting(box, frames, false));
  TNodeAttrib stored;
  ASSERT_TRUE(box.GetSubtreeAttrib(stored, node));
  EXPECT_EQ(stored.Name, "Clade C-E");
  EXPECT_TRUE(stored.ShowCaption);
  // These two values are read from the box and not from the stored attribute, as they hold for the
  // whole tree.
  EXPECT_EQ(box.PixelsPerGroupMember(), 5);
  EXPECT_TRUE(box.AlignCaption);
  // A locked side panel stores nothing.
  caption.NameEditBx->setText("other");
  // With the lock flag set the call still returns true: being locked is no failure, unlike having
  // no node. The stored name shows that nothing was written.
  EXPECT_TRUE(ApplySubtreeFormatting(box, frames, true));
  ASSERT_TRUE(box.GetSubtreeAttrib(stored, node));
  EXPECT_EQ(stored.Name, "Clade C-E");
}

// ---- The pictures of the lists ----

bool Black(const QImage& im, int x, int y) {
  // Exact match, so a grey pixel from a smoothed edge does not count as black.
  return QColor(im.pixel(x, y)) == QColor(Qt::black);
}

// The rows painted black in column x.
std::vector<int> BlackRows(const QImage& im, int x) {
  // The rows come out in ascending order, so they can be compared directly with a range counted
  // from top to bottom.
  std::vector<int> rows;
  for (int y = 0; y < im.height(); ++y)
    if (Black(im, x, y)) rows.push_back(y);
  return rows;
}

TEST(SubtreeStylePickers, EvenWidthsReachOnePixelFurtherBelowMid) {
  QWidget owner;
  TStylePicker widths(spkBranchWidth, &owner);
  const QSize size(120, 20);  // Mid = 10
  struct Case {
    int item, top, bottom;
  };
  // A bar of w pixels covers the rows from 10 - (w - 1) / 2 to 10 + w / 2 in whole-number
  // division. For w = 4 that is 9 to 12: one row above the middle and two below. Items 7 and 8 are
  // the 8 and 10 pixel bars, so from there on the item number is no longer the width.
  for (const Case& c : {Case{1, 10, 10}, Case{2, 10, 11}, Case{3, 9, 11}, Case{4, 9, 12}, Case{5, 8, 12},
                        Case{6, 8, 13}, Case{7, 7, 14}, Case{8, 6, 15}}) {
    const QImage im = widths.PaintItemImage(c.item, size);
    std::vector<int> expected;
    for (int y = c.top; y <= c.bottom; ++y) expected.push_back(y);
    // Column 8 lies inside the bar, which starts at column 4, so the list holds the bar's full
    // height and nothing else.
    EXPECT_EQ(BlackRows(im, 8), expected) << widths.itemText(c.item).toStdString();
    EXPECT_TRUE(Black(im, 4, c.top)) << "the bar starts at L + 4";
    EXPECT_FALSE(Black(im, 3, 10));
  }
  // Each width's bar ends before its own text; the line styles all end at the same x.
  const QFontMetrics fm(widths.font());
  const QImage min = widths.PaintItemImage(0, size);
  // The end is the picture's width less the item's own text and a gap of 4, so a longer text gives
  // a shorter bar. Measuring with the picker's font keeps the check independent of the fonts
  // installed.
  const int endMin = 120 - fm.horizontalAdvance("  Min") - 4;
  EXPECT_TRUE(Black(min, endMin - 1, 10));
  EXPECT_FALSE(Black(min, endMin, 10)) << "a polyline leaves its last point out";
  TStylePicker styles(spkBranchStyle, &owner);
  // Measured with "Dash" for each of the styles, here with a gap of 6, which is why the solid line
  // ends at the same place.
  const int end = 120 - QFontMetrics(styles.font()).horizontalAdvance("Dash") - 6;
  const QImage solid = styles.PaintItemImage(0, size), dash = styles.PaintItemImage(1, size);
  EXPECT_TRUE(Black(solid, end - 1, 10));
  EXPECT_FALSE(Black(solid, end, 10));
  EXPECT_TRUE(Black(dash, 4, 10));
}

// Paints each marker twice, with a shift of 0 and of 30, and expects the same pixels.
TEST(SubtreeStylePickers, MarkerPicturesKeepTheirXWhenShifted) {
  QWidget owner;
  TStylePicker shapes(spkMarkerShape, &owner);
  const QSize size(60, 20);
  // Item 0 is left out; the remaining ten of the eleven items have a shape to paint.
  for (int item = 1; item <= 10; ++item) {
    const QImage at0 = shapes.PaintItemImage(item, size, 0);
    const QImage at30 = shapes.PaintItemImage(item, size, 30);
    int painted = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 60; ++x) {
        EXPECT_EQ(at0.pixel(x, y), at30.pixel(x, y)) << "item " << item << " at " << x << "," << y;
        // Black gives a bool, which adds 1 for each black pixel. Without the count below, two
        // blank pictures would pass as equal.
        painted += Black(at0, x, y);
      }
    EXPECT_GT(painted, 4) << item;
  }
  // Open shapes are hollow, filled ones solid, at the centre cx = width of "N" + 10.
  const int cx = QFontMetrics(owner.font()).horizontalAdvance("N") + 10;
  // The middle pixel tells the pairs apart: items 3 and 9 leave it open, while items 4 and 10, the
  // filled forms of the same shapes, cover it.
  EXPECT_FALSE(Black(shapes.PaintItemImage(3, size), cx, 10));
  EXPECT_TRUE(Black(shapes.PaintItemImage(4, size), cx, 10));
  EXPECT_FALSE(Black(shapes.PaintItemImage(9, size), cx, 10));
  EXPECT_TRUE(Black(shapes.PaintItemImage(10, size), cx, 10));
  // With h = 10, half the picture's height, the square's left edge is cx - 10 + 2 = cx - 8. Row 4
  // lies below its top edge at row 2, so the pixel belongs to the left side.
  EXPECT_TRUE(Black(shapes.PaintItemImage(4, size), cx - 8, 4)) << "square from cx - h + 2, T + 2";
}

// Checks that the lines stay in the left part of the picture and that from column 60 on it remains
// white, where a text would stand.
TEST(SubtreeStylePickers, BranchLinesPaintNoText) {
  QWidget owner;
  TStylePicker lines(spkBranchOption, &owner);
  const QSize size(140, 20);
  for (int item = 0; item < 4; ++item) {
    const QImage im = lines.PaintItemImage(item, size);
    // The assertion is fatal, so a painted text stops the test at its first pixel and does not
    // report hundreds of them.
    for (int y = 0; y < 20; ++y)
      for (int x = 60; x < 140; ++x) ASSERT_EQ(QColor(im.pixel(x, y)), QColor(Qt::white)) << item << " " << x;
  }
  // Full branch: the stem in red; branch only: the children plain black.
  const QImage full = lines.PaintItemImage(0, size), only = lines.PaintItemImage(3, size);
  // Pixel (15, 10) lies on the stem, which is red for both options. The pixel at (40, 3) is on a
  // child's line, and for branch only it must be black.
  EXPECT_EQ(QColor(full.pixel(15, 10)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(only.pixel(40, 3)), QColor(Qt::black));
  EXPECT_EQ(QColor(only.pixel(15, 10)), QColor(255, 0, 0));
  // Bracket "Square": the corner at L + 7, T + 2; "None": no picture.
  TStylePicker brackets(spkBracketStyle, &owner);
  EXPECT_TRUE(Black(brackets.PaintItemImage(0, size), 7, 2));
  EXPECT_TRUE(Black(brackets.PaintItemImage(1, size), 5, 10));
  // The same pixel that item 1 paints black, so "None" is checked at a place where a bracket would
  // show.
  EXPECT_FALSE(Black(brackets.PaintItemImage(2, size), 5, 10));
}

}  // namespace
}  // namespace kest
