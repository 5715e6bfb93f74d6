// Tree pictures saved as PNG, TIFF, BMP, PDF, SVG and EMF and read back: pixels, page sizes, elements and
// metafile records at the coordinates the layout computed.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/TreeCustomControl.h"
#include "treedraw/TreeRenderer.h"
#include "treedraw/ui/TreeEmfWriter.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treedraw/ui/TreeQtCanvas.h"
#include "treedraw/ui/TreeQtRenderers.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tree_picture_files_test {

// A tree as plain tables. Tips are numbered from 0 to n-1, and pair k joins two earlier nodes into
// node n+k, so the last pair makes the root. blens and stats are indexed by the same numbers and
// stop before the root, which has no branch.
struct TSmallTree {
  std::vector<std::string> names;
  std::vector<std::pair<int, int>> pairs;
  std::vector<double> blens, stats;
};

// ((A:0.2,B:0.3)100:0.1,((C:0.25,D:0.15)87:0.2,(E:0.3,F:0.1)64:0.15)92:0.1) in node-pair form.
TSmallTree SixTaxa() {
  // With six tips the pairs make nodes 6 to 10: {0,1} is 6, {2,3} is 7, {4,5} is 8, {7,8} is 9 and
  // {6,9} is the root, 10. The ten lengths and supports therefore belong to nodes 0 to 9, with
  // zero support for the tips.
  return {{"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"},
          {{0, 1}, {2, 3}, {4, 5}, {7, 8}, {6, 9}},
          {0.2, 0.3, 0.25, 0.15, 0.3, 0.1, 0.1, 0.2, 0.15, 0.1},
          {0, 0, 0, 0, 0, 0, 100, 87, 64, 92}};
}

class TPictureControl {
  // Declared before the control, which keeps working with its address: members are built in
  // declaration order and destroyed in reverse, so the canvas outlives the control.
  TQtTreeCanvas canvas;

 public:
  TTreeCustomControl c{0, &canvas};
  // Fills a TTreeData from the tables, hands it to the control and computes the layout. The tree
  // is marked as rooted before PrepareTree and BuildTree run, and node positions can be read once
  // BuildTree has returned.
  void Load(const TSmallTree& t) {
    const int n = static_cast<int>(t.names.size());
    TTreeData tree(n, true, false, true);
    for (int k = 0; k < n - 1; ++k) tree.SetNode(k, t.pairs[k].first, t.pairs[k].second);
    for (size_t j = 0; j < t.blens.size(); ++j) tree.SetBLen(static_cast<int>(j), t.blens[j]);
    // Driven by the table's own size, so a tree given without supports sets none.
    for (size_t j = 0; j < t.stats.size(); ++j) tree.SetStats(static_cast<int>(j), t.stats[j]);
    c.LoadTreeData(tree, t.names);
    c.isRooted = true;
    c.PrepareTree();
    c.BuildTree();
  }
  // Picture coordinates of a node.
  int X(const TNode* v) const { return v->x + c.LeftMargin; }
  // Node positions do not include the margins. Pixel probes and expected coordinates go through X
  // and Y; reading v->x or v->y directly would miss the drawing by the margin.
  int Y(const TNode* v) const { return v->y + c.TopMargin; }
};

class TreePictureFiles : public ::testing::Test {
 protected:
  // A failed ASSERT here is fatal for the set-up, and googletest then skips the test body, so no
  // test writes into an invalid folder.
  void SetUp() override {
    InstallTreePictureServices();
    ASSERT_TRUE(dir.isValid());
    tree.Load(SixTaxa());
  }
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  // A copy for looking at by eye when KEST_SCREENSHOT_DIR names a folder.
  static void Keep(const std::string& file) {
    const char* env = std::getenv("KEST_SCREENSHOT_DIR");
    if (!env || !*env) return;
    const QString to =
        QDir(QString::fromLocal8Bit(env)).filePath(QFileInfo(QString::fromStdString(file)).fileName());
    // QFile::copy refuses to overwrite, so the copy left by an earlier run is removed first.
    QFile::remove(to);
    QFile::copy(QString::fromStdString(file), to);
  }
  static std::string Run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    // A program that crashed is reported as -1, which keeps it apart from a normal exit with code
    // 0.
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Standard error is appended to standard output, so callers can search the result for
    // complaints as well as for answers.
    return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
  }
  static bool Dark(QRgb p) { return qGray(p) < 128; }
  // The mask drops the alpha byte, so a pixel counts as white by its colour alone.
  static bool White(QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF; }

  // Probes a picture of the six-taxon tree drawn at `offset` from the picture's origin.
  void ProbeTree(const QImage& img, int offset, const char* what) {
    // Checks a raster against the layout in three passes: dark pixels in the middle of both parts
    // of a branch, white between neighbouring tips, and ink where the names belong. Coordinates
    // are used unscaled, so the picture must have one pixel per layout unit.
    TTreeCustomControl& c = tree.c;
    for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
      const TNode* v = c.Node(i);
      // The root has no ancestor and so no branch to probe.
      if (!v->anc) continue;
      const TNode* a = v->anc;
      // The horizontal part and the vertical connector of the branch into v.
      const int hx = (tree.X(a) + tree.X(v)) / 2, vy = (tree.Y(a) + tree.Y(v)) / 2;
      EXPECT_TRUE(Dark(img.pixel(hx + offset, tree.Y(v) + offset))) << what << " horizontal to node " << i;
      EXPECT_TRUE(Dark(img.pixel(tree.X(a) + offset, vy + offset))) << what << " vertical to node " << i;
    }
    // Between two neighbouring tips, just left of their ends, nothing is drawn.
    for (int i = 1; i < c.NoOfOTUs(); ++i) {
      std::vector<const TNode*> tips;
      for (int k = 1; k <= c.NoOfOTUs(); ++k) tips.push_back(c.Node(k));
      // Tip numbers do not have to follow the order on the page, so the tips are sorted by height
      // before neighbours are paired.
      std::sort(tips.begin(), tips.end(), [](auto p, auto q) { return p->y < q->y; });
      const TNode* t = tips[static_cast<size_t>(i - 1)];
      const TNode* u = tips[static_cast<size_t>(i)];
      // Measured from the tip that ends further left, so the probe stays clear of both names. With
      // ends at 120 and 100 it falls on 97.
      const int x = std::min(tree.X(t), tree.X(u)) - 3, y = (tree.Y(t) + tree.Y(u)) / 2 + 9;
      EXPECT_TRUE(White(img.pixel(x + offset, y + offset)))
          << what << " between " << t->name << " and " << u->name;
    }
    // Each name's box holds dark pixels.
    for (int k = 1; k <= c.NoOfOTUs(); ++k) {
      const TNode* t = c.Node(k);
      const TTreeFont& f = c.SubtreeAttribList().Items(0)->Font;
      // TextWidth measures with the font set last, so the font has to be set before the box is
      // computed.
      c.MeasureCanvas().SetFont(f);
      const int w = c.MeasureCanvas().TextWidth(" " + t->name), h = c.MeasureCanvas().FontHeight(f);
      // The box starts two line widths right of the tip and is centred on its height. The text
      // measured above includes the leading space that is drawn before a name.
      const int x0 = tree.X(t) + 2 * c.GetLineWidth(t), y0 = tree.Y(t) - (h + 1) / 2;
      int dark = 0;
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) dark += Dark(img.pixel(x + offset, y + offset));
      // A low threshold instead of an exact count, because the number of dark pixels depends on
      // the installed font and its smoothing.
      EXPECT_GT(dark, 10) << what << " name " << t->name;
    }
  }

  // Deletes itself and its contents after the test; Keep copies out the pictures that are to stay.
  QTemporaryDir dir;
  TPictureControl tree;
};

// The canvas keeps the widths it measured per font: each is the width measured afresh, whatever font
// measured the same text before and however many fonts came between.
TEST(TreeQtCanvas, KeptWidthsAreFreshWidths) {
  TQtTreeCanvas canvas;
  std::vector<TTreeFont> fonts;
  for (int size : {8, 24, 12, 10, 14, 16, 18, 20, 22, 9, 11}) {
    TTreeFont f;
    f.Size = size;
    fonts.push_back(f);
  }
  fonts[2].Style = fsBold;
  const std::string texts[] = {"Alpha", "W", "", "Alpha beta gamma", "iii"};
  // In the second round each width is asked for again after ten other fonts have been measured in
  // between, so an answer kept under the wrong font, or lost and badly replaced, would show.
  for (int round = 0; round < 2; ++round)
    for (const TTreeFont& f : fonts)
      for (const std::string& t : texts) {
        canvas.SetFont(f);
        // The reference comes straight from Qt's metrics. The canvas answers in whole pixels
        // rounded up, so an advance of 27.2 is expected as 28.
        const double fresh = QFontMetricsF(TreeQFont(f)).horizontalAdvance(QString::fromStdString(t));
        EXPECT_EQ(canvas.TextWidth(t), static_cast<int>(std::ceil(fresh))) << f.Size << " " << t;
      }
}

TEST_F(TreePictureFiles, PngPixelsAtTheLayout) {
  const std::string png = Path("six.png");
  ASSERT_TRUE(tree.c.SaveAsPNG(png));
  // Saving switches the control's drawing state for a while. Afterwards it must be back on the
  // bitmap target with whole-picture mode off, or the next painting of the window would run in the
  // wrong mode.
  EXPECT_EQ(tree.c.DrawingTarget(), dtBitmap);
  EXPECT_FALSE(tree.c.WholePicture());
  Keep(png);
  QImage img(QString::fromStdString(png));
  ASSERT_FALSE(img.isNull());
  // PictureWidth and PictureHeight count in units of four pixels, while node coordinates are in
  // single pixels. That is why the size is multiplied here and the probes are not.
  EXPECT_EQ(img.width(), tree.c.PictureWidth * 4);
  EXPECT_EQ(img.height(), tree.c.PictureHeight * 4);
  ProbeTree(img, 0, "png");
}

TEST_F(TreePictureFiles, TiffAndBmpReadBack) {
  const std::string png = Path("ref.png");
  ASSERT_TRUE(tree.c.SaveAsPNG(png));
  // QImage's comparison also looks at the pixel format, and the file formats may load into
  // different ones, so both sides are converted to RGB32 before they are compared.
  const QImage ref = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  for (auto [name, save] : {std::pair<const char*, bool (TTreeCustomControl::*)(const std::string&)>{
                                "six.tif", &TTreeCustomControl::SaveAsTIFF},
                            {"six.bmp", &TTreeCustomControl::SaveAsBMP}}) {
    const std::string path = Path(name);
    ASSERT_TRUE((tree.c.*save)(path)) << name;
    QImageReader reader(QString::fromStdString(path));
    // Checks the kind of file by what the reader recognises, so bytes of another format under this
    // name would fail.
    EXPECT_EQ(reader.format(), std::string(name).ends_with(".tif") ? QByteArray("tiff") : QByteArray("bmp"));
    const QImage img = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull()) << name << ": " << reader.errorString().toStdString();
    EXPECT_EQ(img, ref) << name;
  }
}

// A raster picture is encoded while the window thread goes on handling its events (a large tree's picture
// takes seconds), and the file holds the drawn pixels, opaque.
TEST_F(TreePictureFiles, RasterSaveKeepsWindowsServedAndHoldsTheDrawing) {
  // Drawn directly, without a file in between, as the reference for the three file kinds and the
  // clipboard.
  const QImage drawn = DrawTreeImage(tree.c).convertToFormat(QImage::Format_RGB32);
  for (auto [name, save] : {std::pair<const char*, bool (TTreeCustomControl::*)(const std::string&)>{
                                "served.png", &TTreeCustomControl::SaveAsPNG},
                            {"served.tif", &TTreeCustomControl::SaveAsTIFF},
                            {"served.bmp", &TTreeCustomControl::SaveAsBMP}}) {
    bool served = false;
    // A zero timer fires when events are next processed. Nothing between here and the check does
    // that except the save itself, so served becomes true just when the save lets events through.
    QTimer::singleShot(0, [&served] { served = true; });
    ASSERT_TRUE((tree.c.*save)(Path(name))) << name;
    EXPECT_TRUE(served) << name;
    // Lets a timer that has not fired yet do so now. EXPECT does not end the iteration, and a
    // timer left pending would later write to a served that has gone out of scope.
    QCoreApplication::processEvents();
    const QImage img(QString::fromStdString(Path(name)));
    ASSERT_FALSE(img.isNull()) << name;
    EXPECT_FALSE(img.hasAlphaChannel()) << name;
    EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), drawn) << name;
  }
  bool served = false;
  QTimer::singleShot(0, [&served] { served = true; });
  ASSERT_TRUE(tree.c.CopyToClipboard());
  EXPECT_TRUE(served) << "clipboard";
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  // The clipboard carries encoded PNG bytes under image/png; they are decoded here so that the
  // comparison is between pixels.
  EXPECT_EQ(QImage::fromData(mime->data("image/png"), "PNG").convertToFormat(QImage::Format_RGB32), drawn);
}

TEST_F(TreePictureFiles, PdfPageAndPixels) {
  const std::string pdf = Path("six.pdf");
  ASSERT_TRUE(tree.c.SaveAsPDF(pdf));
  EXPECT_EQ(tree.c.DrawingTarget(), dtBitmap);
  int rc = 0;
  const std::string info = Run("pdfinfo", {QString::fromStdString(pdf)}, &rc);
  ASSERT_EQ(rc, 0) << info;
  auto field = [&](const std::string& key) {
    const auto at = info.find(key + ":");
    if (at == std::string::npos) return std::string("<none>");
    const auto from = info.find_first_not_of(' ', at + key.size() + 1);
    return info.substr(from, info.find('\n', from) - from);
  };
  std::ostringstream size;
  // The page is the picture plus 20 points in both directions. The probe further down uses offset
  // 0, so the extra space lies to the right and below.
  size << tree.c.PictureWidth * 4 + 20 << " x " << tree.c.PictureHeight * 4 + 20 << " pts";
  EXPECT_EQ(field("Page size"), size.str());
  EXPECT_EQ(field("Author"), "Kest");
  EXPECT_EQ(field("Producer"), "Kest");
  EXPECT_EQ(field("Title"), "test_treedraw_ui");
  EXPECT_EQ(field("Creator"), "test_treedraw_ui");
  // A damaged cross-reference table makes poppler report a syntax error and rebuild it.
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  const std::string stem = Path("page");
  // At 72 dots per inch one PDF point becomes one pixel, so layout coordinates apply unchanged.
  // With -singlefile no page number is added, and the output is exactly the stem plus .png.
  Run("pdftoppm",
      {"-r", "72", "-png", "-singlefile", QString::fromStdString(pdf), QString::fromStdString(stem)}, &rc);
  ASSERT_EQ(rc, 0);
  Keep(stem + ".png");
  const QImage page(QString::fromStdString(stem + ".png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.width(), tree.c.PictureWidth * 4 + 20);
  ProbeTree(page, 0, "pdf");
}

// A picture saved over an old one replaces it whole: a save cut short leaves the old picture.
TEST_F(TreePictureFiles, EveryKindReplacesTheOldFileWhole) {
  using TSave = bool (TTreeCustomControl::*)(const std::string&);
  // The names contain spaces and one of them a non-ASCII letter, so the replacing is also tried
  // with paths that need correct quoting and encoding.
  const std::vector<std::pair<const char*, TSave>> kinds = {
      {"old pic.png", &TTreeCustomControl::SaveAsPNG}, {"old pic.tif", &TTreeCustomControl::SaveAsTIFF},
      {"old pic.bmp", &TTreeCustomControl::SaveAsBMP}, {"old pïc.pdf", &TTreeCustomControl::SaveAsPDF},
      {"old pic.svg", &TTreeCustomControl::SaveAsSVG}, {"old pic.emf", &TTreeCustomControl::SaveAsEMF}};
  for (const auto& [name, save] : kinds) {
    const std::string path = Path(name);
    // The init-capture gives the lambda its own copy of the member pointer, since not every
    // compiler lets a lambda capture a structured binding directly.
    EXPECT_EQ(test::ReplacedWhole(path, [&, save = save] { EXPECT_TRUE((tree.c.*save)(path)) << path; }), "")
        << name;
  }
  EXPECT_FALSE(QImage(QString::fromStdString(Path("old pic.png"))).isNull());
}

TEST_F(TreePictureFiles, PdfErrorIsShownAndFalse) {
  test::RecordingUI().Clear();
  EXPECT_FALSE(tree.c.SaveAsPDF("/nonexistent-folder/six.pdf"));
  const auto log = test::RecordingUI().Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().Text.rfind("Oh no! An error occurred when generating the PDF file: ", 0), 0u)
      << log.back().Text;
  // The drawing target must be reset on the failing path too, otherwise a failed export would
  // leave the control drawing for PDF.
  EXPECT_EQ(tree.c.DrawingTarget(), dtBitmap);
}

TEST_F(TreePictureFiles, SvgElementsAtTheLayout) {
  const std::string svg = Path("six.svg");
  ASSERT_TRUE(tree.c.SaveAsSVG(svg));
  TTreeCustomControl& c = tree.c;
  // Expected elements, from the layout: the L of every branch, the root line, names and supports.
  std::ostringstream js;
  js << "{\"polylines\": [";
  bool first = true;
  const int w = c.BranchPen.Width;
  for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
    const TNode* v = c.Node(i);
    if (!v->anc) continue;
    // The branch into the second child starts one pen width below the ancestor's height. With the
    // ancestor at 100 and a pen of width 1, the first child's line starts at 100 and the second's
    // at 101.
    const int y1 = tree.Y(v->anc) + (v == v->anc->des2 ? w : 0);
    js << (first ? "" : ",") << "[[" << tree.X(v->anc) << "," << y1 << "],[" << tree.X(v->anc) << ","
       << tree.Y(v) << "],[" << tree.X(v) << "," << tree.Y(v) << "]]";
    first = false;
  }
  // The root line is a short stub of 25 pixels that ends at the left margin, level with the root.
  js << "], \"lines\": [[" << c.LeftMargin - 25 << "," << tree.Y(c.Root) << "," << c.LeftMargin << ","
     << tree.Y(c.Root) << "]], \"texts\": [";
  const int fh = TreeFontPixels(c.SubtreeAttribList().Items(0)->Font);
  first = true;
  for (int k = 1; k <= c.NoOfOTUs(); ++k) {
    const TNode* t = c.Node(k);
    const int x = tree.X(t) + 2 * c.GetLineWidth(t), y = tree.Y(t) - static_cast<int>(std::lround(fh / 2.0));
    // SVG places text by its baseline, so the expected position is the box corner moved a quarter
    // of the font height right and a full height down. For a height of 16 the corner (100, 50)
    // becomes (104, 66).
    js << (first ? "" : ",") << "[" << x + fh / 4 << "," << y + fh << ",\" " << t->name << "\"]";
    first = false;
  }
  // Supports: left of the node, above it when it lies above its ancestor.
  const int sh = TreeFontPixels(c.StatsFont);
  // Starts behind the tips and stops before the last node, the root, which has no ancestor to
  // compare with. For six taxa these are nodes 7 to 10.
  for (int i = c.NoOfOTUs() + 1; i < c.GetNoOfNodes(); ++i) {
    const TNode* v = c.Node(i);
    c.MeasureCanvas().SetFont(c.StatsFont);
    const std::string text = std::to_string(v->stats);
    const int tw = c.MeasureCanvas().TextWidth(text);
    // The child branch on the node's outer side: the first child's first child, or the second
    // child's second. Its width decides how far the support text keeps away from the node.
    const TNode* side = v == v->anc->des1 ? v->des1 : v->des2;
    // The text ends left of the node by the branch width plus the offset. With the node at 200, a
    // text 20 wide, a branch of 1 and an offset of 2, it starts at 177.
    const int x = tree.X(v) - tw - (c.GetBranchWidth(side) + c.StatsOffset.x);
    const int vv = c.GetLineWidth(v) + c.StatsOffset.y;
    // Heights grow downwards. A node lower than its ancestor has its text below the line;
    // otherwise the text goes above, which also takes off the text's own height.
    const int y = v->y > v->anc->y ? tree.Y(v) + vv : tree.Y(v) - sh - vv;
    js << ",[" << x + sh / 4 << "," << y + sh << ",\"" << text << "\"]";
  }
  // The scale bar's text, centred under the bar.
  const int x0 = 160, L = static_cast<int>(std::lround(c.XScale * c.ScaleTick));
  const int scaleFh = TreeFontPixels(c.ScaleFont);
  c.MeasureCanvas().SetFont(c.ScaleFont);
  const int stw = c.MeasureCanvas().TextWidth(c.ScaleText);
  const int sy = c.LowestTipY + 2 * TreeFontPixels(c.OTUFont) + 24 + 19;
  // Adding both ends of the bar and subtracting the text width gives twice the left edge. For a
  // bar 60 long and a text 20 wide it is (320 + 60 - 20) / 2 = 180, so the text spans 180 to 200
  // around the bar's middle, 190.
  js << ",[" << (2 * x0 + L - stw) / 2 + scaleFh / 4 << "," << sy + scaleFh << ",\"" << c.ScaleText << "\"]";
  js << "]}";
  const std::string expected = Path("expected.json");
  std::ofstream(expected) << js.str();
  int rc = 0;
  // With -I and -S Python ignores its environment variables, the user's packages and the site
  // module, so the script behaves alike on differently configured machines. A mismatch is reported
  // through the exit code, and the output explains it.
  const std::string out =
      Run("python3",
          {"-I", "-S", QString::fromStdString(test::DataPath("treedraw/check_tree_svg.py").string()),
           QString::fromStdString(svg), QString::fromStdString(expected)},
          &rc);
  EXPECT_EQ(rc, 0) << out;
}

TEST_F(TreePictureFiles, EmfRecordsHoldBranchesAndNames) {
  const std::string emf = Path("six.emf");
  ASSERT_TRUE(tree.c.SaveAsEMF(emf));
  EXPECT_EQ(tree.c.DrawingTarget(), dtBitmap);
  int rc = 0;
  const std::string out =
      Run("python3",
          {"-I", "-S", QString::fromStdString(test::DataPath("treedraw/walk_emf.py").string()),
           QString::fromStdString(emf)},
          &rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("\"signature\": true"), std::string::npos) << out;
  // One three-point polyline per branch.
  const int branches = tree.c.GetNoOfNodes() - 1;
  int three = 0;
  for (size_t p = out.find("\"polylines\": [") + 14; out[p] != ']'; ++p)
    if (out.compare(p, 1, "3") == 0 && (out[p + 1] == ',' || out[p + 1] == ']')) ++three;
  // Six tips give eleven nodes, and the root has no branch, so ten polylines of three points are
  // expected.
  EXPECT_EQ(three, branches) << out;
  // The search text begins with the quote and a space because names are drawn with a leading
  // space.
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
    EXPECT_NE(out.find(std::string("\" ") + name + "\""), std::string::npos) << name << " in " << out;
}

// A small reader of the metafile records the writer makes: every record's type and bytes, as laid down.
struct TEmfRead {
  // Stays empty when the records follow one another without a gap up to the end of the file.
  std::string error;
  std::vector<uint8_t> bytes;
  // at is the record's byte offset in the file and size includes its eight leading bytes, so field
  // offsets are added to at.
  struct TRecord {
    uint32_t type = 0;
    size_t at = 0, size = 0;
  };
  std::vector<TRecord> records;
  uint32_t U32(size_t at) const {
    // Bytes are stored lowest first. The top byte is cast to unsigned before its shift, since as a
    // promoted int a value of 128 or more would be shifted into the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
  // The pointers refer into records, so they stay good as long as this object lives and its list
  // is not changed.
  std::vector<const TRecord*> Of(uint32_t type) const {
    std::vector<const TRecord*> out;
    for (const TRecord& r : records)
      if (r.type == type) out.push_back(&r);
    return out;
  }
  // The UTF-16 text of a wide text record, as UTF-8.
  std::string Text(const TRecord& r) const {
    // The character count and the text's offset, which counts from the start of the record and not
    // of the file.
    const uint32_t n = U32(r.at + 44), off = U32(r.at + 48);
    QString t;
    for (uint32_t k = 0; k < n; ++k) t += QChar(U16(r.at + off + 2 * k));
    return t.toStdString();
  }
};

// Loads the whole file, then walks from record to record by the sizes they state. A file that
// cannot be opened gives no bytes, no records and no error, so callers have to check the record
// count as well.
TEmfRead ReadEmf(const std::string& file) {
  TEmfRead e;
  std::ifstream in(file, std::ios::binary);
  e.bytes.assign(std::istreambuf_iterator<char>(in), {});
  size_t at = 0;
  while (at + 8 <= e.bytes.size()) {
    const uint32_t type = e.U32(at), size = e.U32(at + 4);
    // A size below 8 cannot cover the type and size fields, and 0 would keep the loop on the same
    // spot for ever. Sizes must also be multiples of four and stay inside the file, which keeps
    // later reads within bytes.
    if (size < 8 || size % 4 || at + size > e.bytes.size()) {
      e.error = "record " + std::to_string(e.records.size()) + " has size " + std::to_string(size);
      return e;
    }
    e.records.push_back({type, at, size});
    at += size;
    if (type == TEmfWriter::emrEof) break;
  }
  // The walk stops at the end record, so anything behind it, or a remainder too short for a
  // record, is noticed here.
  if (at != e.bytes.size()) e.error = "bytes after the end record";
  return e;
}

// The header, the record sizes and the object handles hold; every line and text of the picture is the
// one the SVG writer was handed in the same drawing, and the node picture is a bitmap record where the
// PNG shows it.
TEST_F(TreePictureFiles, MetafileRecordsReadBackAsTheDrawingMadeThem) {
  // A small red picture is encoded to PNG in memory, because the node attribute takes encoded
  // bytes together with the size.
  QImage red(6, 4, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  red.save(&buf, "PNG");
  auto a = std::make_unique<TNodeAttrib>();
  // Tips are nodes 1 to 6 here, so 7 is an interior node.
  a->NodeIndex = 7;
  a->ShowImage = true;
  a->LoadBitmap(TAttribImage{std::vector<uint8_t>(png.begin(), png.end()), 6, 4});
  TTreeCustomControl& c = tree.c;
  // The list takes over ownership and a is empty from here on. The attribute is applied and the
  // layout rebuilt before the first save, so the three files come from the same layout and can be
  // compared by coordinates.
  c.SubtreeAttribList().Add(std::move(a));
  c.ApplyNodeAttributes();
  c.BuildTree();
  const std::string emf = Path("read.emf"), svg = Path("read.svg"), pic = Path("read.png");
  ASSERT_TRUE(c.SaveAsEMF(emf));
  ASSERT_TRUE(c.SaveAsSVG(svg));
  ASSERT_TRUE(c.SaveAsPNG(pic));
  Keep(emf);
  const TEmfRead e = ReadEmf(emf);
  ASSERT_EQ(e.error, "");
  // An unreadable or empty file passes the error check above with no records, and front() and
  // back() below need at least one.
  ASSERT_GE(e.records.size(), 3u);

  // Header.
  const int W = c.PictureWidth * 4, H = c.PictureHeight * 4;
  ASSERT_EQ(e.records.front().type, TEmfWriter::emrHeader);
  EXPECT_EQ(e.records.front().size, 108u);
  // Read as a little-endian number, the bytes of " EMF" at offset 40 give this value.
  EXPECT_EQ(e.U32(40), 0x464D4520u);
  EXPECT_EQ(e.U32(44), 0x10000u);
  // The header states the file's length and the number of records, both known only after the last
  // record is written; they are compared with what was actually read.
  EXPECT_EQ(e.U32(48), e.bytes.size());
  EXPECT_EQ(e.U32(52), e.records.size());
  const uint16_t handles = e.U16(56);
  // The bounds are inclusive, so a picture 400 wide has 399 as its right edge.
  EXPECT_EQ((std::vector<int32_t>{e.I32(8), e.I32(12), e.I32(16), e.I32(20)}),
            (std::vector<int32_t>{0, 0, W - 1, H - 1}));
  // The frame is given in hundredths of a millimetre: 2540 to the inch at 96 pixels per inch, so
  // 960 pixels make 25400.
  EXPECT_EQ(e.I32(32), static_cast<int32_t>(std::lround(W * 2540.0 / 96)));
  EXPECT_EQ(e.records.back().type, TEmfWriter::emrEof);
  EXPECT_EQ(e.records.back().size, 20u);

  // Objects: made in a slot below the handle count, selected only while they exist, deleted once.
  std::set<uint32_t> live;
  for (const auto& r : e.records) {
    // Object records carry their slot number right behind the type and size. Records too short to
    // have one yield 0.
    const uint32_t first = r.size >= 12 ? e.U32(r.at + 8) : 0;
    if (r.type == TEmfWriter::emrExtCreatePen || r.type == TEmfWriter::emrCreateBrushIndirect ||
        r.type == TEmfWriter::emrExtCreateFontIndirectW) {
      // Slot 0 stands for the metafile itself, so created objects are numbered from 1.
      EXPECT_GT(first, 0u);
      EXPECT_LT(first, handles);
      EXPECT_TRUE(live.insert(first).second) << "slot " << first << " made twice";
    } else if (r.type == TEmfWriter::emrSelectObject) {
      // A set high bit selects a stock object, which is not created in the file. Other numbers
      // must belong to an object that is live at this point.
      EXPECT_TRUE((first & 0x80000000u) || live.count(first)) << "selects " << first;
    } else if (r.type == TEmfWriter::emrDeleteObject) {
      EXPECT_EQ(live.erase(first), 1u) << "deletes " << first;
    }
  }

  // Lines and texts against the SVG of the same drawing (its first polyline is the white background; its
  // texts stand a quarter of the font height right of and one font height below the corner).
  std::ifstream in(svg);
  const std::string doc((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::vector<TEmfPoint>> svgLines;
  const std::regex line(R"re(<line x1="(-?\d+)" y1="(-?\d+)" x2="(-?\d+)" y2="(-?\d+)")re"),
      poly(R"re(<polyline points="([^"]*)" fill="none")re"), point(R"re((-?\d+),(-?\d+))re"),
      text(R"re(<text x="(-?\d+)" y="(-?\d+)" fill="[^"]*" font-size="(\d+)"[^>]*>([^<]*)</text>)re");
  std::vector<std::tuple<std::string, int, int>> svgTexts;
  // Takes the text from the tag's start to the end of its line, in document order. The order
  // matters, as the lists are later compared position by position with the metafile's records.
  const std::regex element(R"re(<(line|polyline|text)[^\n]*)re");
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), element); it != std::sregex_iterator(); ++it) {
    const std::string el = it->str();
    std::smatch m;
    if (std::regex_search(el, m, line)) {
      svgLines.push_back({{std::stoi(m[1]), std::stoi(m[2])}, {std::stoi(m[3]), std::stoi(m[4])}});
    } else if (std::regex_search(el, m, poly)) {
      std::vector<TEmfPoint> pts;
      const std::string list = m[1];
      for (auto p = std::sregex_iterator(list.begin(), list.end(), point); p != std::sregex_iterator(); ++p)
        pts.push_back({std::stoi((*p)[1]), std::stoi((*p)[2])});
      svgLines.push_back(pts);
    } else if (std::regex_search(el, m, text)) {
      const int fh = std::stoi(m[3]);
      // Takes back the shift to the baseline to recover the corner that the metafile stores. The
      // integer division must match the one used for writing: a height of 18 shifts by 4, not 4.5.
      svgTexts.emplace_back(m[4], std::stoi(m[1]) - fh / 4, std::stoi(m[2]) - fh);
    }
  }
  std::vector<std::vector<TEmfPoint>> emfLines;
  for (const auto* r : e.Of(TEmfWriter::emrPolyline)) {
    std::vector<TEmfPoint> pts;
    for (uint32_t k = 0; k < e.U32(r->at + 24); ++k)
      pts.push_back({e.I32(r->at + 28 + 8 * k), e.I32(r->at + 32 + 8 * k)});
    // The points begin at byte 28 with eight bytes apiece, so a branch of three points makes a
    // record of 52 bytes.
    EXPECT_EQ(r->size, 28 + 8 * pts.size());
    emfLines.push_back(pts);
  }
  auto same = [](const std::vector<std::vector<TEmfPoint>>& x, const std::vector<std::vector<TEmfPoint>>& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
      if (x[i].size() != y[i].size()) return false;
      for (size_t k = 0; k < x[i].size(); ++k)
        if (x[i][k].x != y[i][k].x || x[i][k].y != y[i][k].y) return false;
    }
    return true;
  };
  // Without this lower bound two empty lists would count as equal and the comparison would prove
  // nothing.
  EXPECT_GE(emfLines.size(), static_cast<size_t>(c.GetNoOfNodes() - 1));
  EXPECT_TRUE(same(emfLines, svgLines))
      << emfLines.size() << " metafile lines, " << svgLines.size() << " SVG";
  std::vector<std::tuple<std::string, int, int>> emfTexts;
  for (const auto* r : e.Of(TEmfWriter::emrExtTextOutW)) {
    const std::string t = e.Text(*r);
    emfTexts.emplace_back(t, e.I32(r->at + 36), e.I32(r->at + 40));
    // One advance for each character, together as wide as the run.
    const uint32_t n = e.U32(r->at + 44), offDx = e.U32(r->at + 72);
    // The advances are the last part of the record, four bytes per character, so the record has to
    // end right behind them.
    EXPECT_EQ(r->size, offDx + 4 * n) << t;
    int32_t run = 0;
    for (uint32_t k = 0; k < n; ++k) run += e.I32(r->at + offDx + 4 * k);
    EXPECT_GT(run, 0) << t;
  }
  EXPECT_EQ(emfTexts, svgTexts);
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
    EXPECT_TRUE(std::any_of(emfTexts.begin(), emfTexts.end(), [&](const auto& t) {
      // Looks for the name inside the text, which also holds the leading space.
      return std::get<0>(t).find(name) != std::string::npos;
    })) << name;

  // The node picture: one bitmap record of the picture's size, its pixels red, where the PNG has them.
  const auto pictures = e.Of(TEmfWriter::emrStretchDIBits);
  ASSERT_EQ(pictures.size(), 1u);
  const TEmfRead::TRecord& p = *pictures[0];
  // The position comes from the metafile record and is used again for the PNG, so both files must
  // show the picture in the same place.
  const int x = e.I32(p.at + 24), y = e.I32(p.at + 28);
  EXPECT_EQ(e.I32(p.at + 72), 6);
  EXPECT_EQ(e.I32(p.at + 76), 4);
  // Offsets of the bitmap header and of the pixels within the record, and the number of pixel
  // bytes.
  const uint32_t offBmi = e.U32(p.at + 48), offBits = e.U32(p.at + 56), cbBits = e.U32(p.at + 60);
  EXPECT_EQ(e.I32(p.at + offBmi + 4), 6);
  EXPECT_EQ(e.I32(p.at + offBmi + 8), 4);
  EXPECT_EQ(e.U16(p.at + offBmi + 14), 32);
  // Six by four pixels at 32 bits are 96 bytes, with no padding between rows.
  EXPECT_EQ(cbBits, 6u * 4 * 4);
  EXPECT_EQ(p.size, offBits + cbBits);
  // A pixel lies as blue, green, red and a spare byte. Read as a little-endian number, red is
  // 0xFF0000 once the spare byte is masked off.
  for (uint32_t k = 0; k < cbBits; k += 4)
    ASSERT_EQ(e.U32(p.at + offBits + k) & 0xFFFFFF, 0xFF0000u) << "pixel " << k / 4 << " is red (B G R)";
  const QImage shown(QString::fromStdString(pic));
  ASSERT_FALSE(shown.isNull());
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 6; ++dx)
      EXPECT_EQ(shown.pixel(x + dx, y + dy) & 0xFFFFFF, 0xFF0000u) << "PNG at " << x + dx << "," << y + dy;
}

}  // namespace tree_picture_files_test
}  // namespace kest

namespace kest {
namespace tree_picture_files_test {

// 40 tips joined at random (fixed seed), lengths 0.02 .. 0.22.
TSmallTree FortyTaxa() {
  TSmallTree t;
  // The fixed seed and the generator written out here give the same tree on every run and
  // platform, so the node numbers used by the test stay meaningful.
  uint32_t seed = 20261216;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped before the
    // remainder is taken.
    return seed >> 8;
  };
  // Nodes that have no parent yet. Joining two of them removes one and puts the new node in the
  // other's place, so the list shrinks by one per step until the root is left.
  std::vector<int> open;
  for (int i = 0; i < 40; ++i) {
    t.names.push_back("Taxon_" + std::to_string(i + 1));
    open.push_back(i);
  }
  int id = 40;
  while (open.size() > 1) {
    const size_t a = next() % open.size();
    const int x = open[a];
    open.erase(open.begin() + static_cast<long>(a));
    // Drawn after the first node has been erased, so a node cannot be joined with itself.
    const size_t b = next() % open.size();
    const int y = open[b];
    open[b] = id++;
    t.pairs.push_back({x, y});
  }
  // Forty tips make nodes 0 to 78, and 78 is the root, so 78 branches need a length. The remainder
  // runs from 0 to 999, giving 0.02 to 0.2198.
  for (int j = 0; j < 78; ++j) t.blens.push_back(0.02 + (next() % 1000) / 5000.0);
  // Tips get 0 and interior nodes a support between 40 and 100.
  for (int j = 0; j < 78; ++j) t.stats.push_back(j < 40 ? 0 : 40 + next() % 61);
  return t;
}

TEST(TreePictureStyles, FiveStylesOfAFormattedTree) {
  InstallTreePictureServices();
  struct TStyle {
    const char* name;
    TTreeStyle tree;
    TBranchStyle branch;
  } const styles[] = {{"rectangular", tsTraditional, bsRectangular},
                      {"curved", tsTraditional, bsCurved},
                      {"straight", tsTraditional, bsStraight},
                      {"radiation", tsRadiation, bsRectangular},
                      {"circle", tsCircle, bsRectangular}};
  const char* env = std::getenv("KEST_SCREENSHOT_DIR");
  QTemporaryDir tmp;
  // The pictures go to the folder named by the environment variable if there is one, otherwise to
  // the temporary folder that disappears with the test.
  const QString dir = env && *env ? QString::fromLocal8Bit(env) : tmp.path();
  for (const auto& st : styles) {
    // A new control for each style, so attributes, markers and layout of the style before do not
    // carry over.
    TPictureControl p;
    p.Load(FortyTaxa());
    TTreeCustomControl& c = p.c;
    c.SetTreeStyle(st.tree);
    c.BranchStyle = st.branch;
    // A compressed cluster, a captioned subtree with a bracket and markers on a few tips.
    auto compressed = std::make_unique<TNodeAttrib>();
    compressed->NodeIndex = 45;
    compressed->Name = "Compressed clade";
    compressed->ManualCompressed = true;
    compressed->SetLineColor(0x0000C0);
    auto captioned = std::make_unique<TNodeAttrib>();
    captioned->NodeIndex = 60;
    captioned->Name = "Captioned clade";
    captioned->ShowCaption = true;
    captioned->ShowBracket = true;
    captioned->BranchOption = boFullBranch;
    // TColor holds blue in the high byte and red in the low one, so this is a blue that appears in
    // the picture as RGB (0, 0, 192). The pixel checks below look for exactly that colour.
    captioned->SetLineColor(0xC00000);
    captioned->LinePen.Width = 2;
    c.SubtreeAttribList().Add(std::move(compressed));
    c.SubtreeAttribList().Add(std::move(captioned));
    for (int tip : {1, 7, 13, 22})
      c.SetTaxonMarker(tip, {tip % 2 ? msFilledCircle : msOpenSquare, static_cast<TColor>(0x00A000 + tip)});
    // The attributes must be applied before the layout is made again, since compressing a cluster
    // changes which tips are shown and where.
    c.ApplyNodeAttributes();
    c.Relayout();
    ASSERT_TRUE(c.Node(45)->compressed) << st.name;
    const QString file = QDir(dir).filePath(QStringLiteral("tree40_%1.png").arg(QLatin1String(st.name)));
    ASSERT_TRUE(c.SaveAsPNG(file.toStdString())) << st.name;
    const QImage img(file);
    ASSERT_FALSE(img.isNull());
    // Every shown tip's branch reaches its position.
    int tips = 0;
    for (int i = 1; i <= c.NoOfOTUs(); ++i) {
      const TNode* v = c.Node(i);
      if (v->hidden) continue;
      ++tips;
      // Counts pixels darker than the background in a 7 by 7 square around the tip, so a line that
      // ends a little short of the node or is smoothed still counts.
      int dark = 0;
      // The circle style stops the radial segment a line width short of the node.
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) dark += qGray(img.pixel(p.X(v) + dx, p.Y(v) + dy)) < 200;
      EXPECT_GT(dark, 0) << st.name << " tip " << v->name;
    }
    EXPECT_LT(tips, 40) << "the compressed cluster hides its tips";
    // The captioned subtree's branches are in its colour.
    const TNode* head = c.Node(60);
    if (st.tree == tsTraditional && st.branch == bsRectangular) {
      EXPECT_EQ(img.pixelColor((p.X(head->anc) + p.X(head)) / 2, p.Y(head)), QColor(0, 0, 0xC0)) << st.name;
    }
    // In this format a row can be read as an array of QRgb, which the cast below relies on.
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    int coloured = 0;
    for (int y = 0; y < rgb.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
      for (int x = 0; x < rgb.width(); ++x) coloured += (line[x] & 0xFFFFFF) == 0x0000C0;
    }
    // Applies to all five styles, whereas the exact probe above needs the right-angled branches of
    // the rectangular one.
    EXPECT_GT(coloured, 40) << st.name;
  }
}

}  // namespace tree_picture_files_test
}  // namespace kest

namespace kest {
namespace tree_picture_files_test {

TEST(TreePictureWidget, ScrolledViewAndFocusOverlay) {
  InstallTreePictureServices();
  TPictureControl p;
  p.Load(SixTaxa());
  TTreePictureWidget w(p.c);
  w.resize(420, 220);
  w.show();
  QCoreApplication::processEvents();
  // Scrolled down so that the lowest tip lies 100 below the view's top.
  const TNode* tip = nullptr;
  // Heights grow downwards, so the lowest tip is the one with the greatest y.
  for (int i = 1; i <= p.c.NoOfOTUs(); ++i)
    if (!tip || p.c.Node(i)->y > tip->y) tip = p.c.Node(i);
  const int scroll = p.Y(tip) - 100;
  w.verticalScrollBar()->setValue(scroll);
  // A scroll bar limits values to its range. If the position had been cut back, the tip would not
  // be at height 100 and the probes below would look in the wrong place.
  ASSERT_EQ(w.verticalScrollBar()->value(), scroll);
  QImage shot = w.viewport()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // The probes reach eight pixels right of the tip, which has to lie inside the grabbed image.
  ASSERT_LT(p.X(tip) + 8, shot.width());
  const int hx = (p.X(tip->anc) + p.X(tip)) / 2;
  EXPECT_LT(qGray(shot.pixel(hx, 100)), 128);
  EXPECT_EQ(shot.pixel(hx, 100 - 10) & 0xFFFFFF, 0xFFFFFFu);
  // The focus mark is painted over the picture, in lime, around the node.
  p.c.FocusOnNode(tip->index);
  // OnInvalidate may be unset, and calling an empty function object would throw.
  if (p.c.OnInvalidate) p.c.OnInvalidate();
  shot = w.viewport()->grab().toImage();
  // Counts pure lime pixels in a 17 by 17 square centred on the tip, which is still at height 100
  // in the view.
  int lime = 0;
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -8; dx <= 8; ++dx) lime += (shot.pixel(p.X(tip) + dx, 100 + dy) & 0xFFFFFF) == 0x00FF00;
  EXPECT_GT(lime, 20);
  test::SaveScreenshot(&w, "tree_picture_widget");
  // Exports draw no focus mark.
  const QImage whole = DrawTreeImage(p.c);
  int limeInExport = 0;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x) limeInExport += (whole.pixel(x, y) & 0xFFFFFF) == 0x00FF00;
  EXPECT_EQ(limeInExport, 0);
}

}  // namespace tree_picture_files_test
}  // namespace kest

namespace kest {
namespace tree_picture_files_test {

// A black square, a clear-brushed polygon over its middle and a red node picture, on the raster canvas and
// on a PDF page.
void DrawRendererCases(TAbstractTreeRenderer& r, TTreeDrawState& s) {
  s.Brush = {0x000000, bsSolid};
  const TRenderPoint square[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  r.Polygon(square, 3);
  // The second shape is where the targets differ: with a clear brush the raster canvas leaves the
  // black underneath, while the PDF page is filled white.
  s.Brush.Style = bsClear;
  s.Pen = {0x000000, 1, psSolid};
  const TRenderPoint inner[4] = {{20, 20}, {40, 20}, {40, 40}, {20, 40}};
  r.Polygon(inner, 3);
  QImage red(6, 6, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  red.save(&buf, "PNG");
  // The picture is passed as encoded PNG bytes along with its width and height.
  TAttribImage picture{{bytes.begin(), bytes.end()}, 6, 6};
  r.Draw(60, 10, picture);
}

TEST(TreeRenderers, ClearBrushesAndPicturesByTarget) {
  TTreeDrawState s;
  TQtTreeCanvas canvas;
  s.Measure = &canvas;
  QImage img(80, 60, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    // The inner scope ends the painter before the pixels are read. The renderer is declared after
    // the painter it uses and is therefore destroyed before it.
    QPainter p(&img);
    TBitmapTreeRenderer r(&s);
    r.SetPainter(&p);
    DrawRendererCases(r, s);
  }
  EXPECT_EQ(img.pixel(30, 30) & 0xFFFFFF, 0x000000u) << "not filled on the raster canvas";
  EXPECT_EQ(img.pixel(62, 12) & 0xFFFFFF, 0xFF0000u) << "pictures are drawn on the raster canvas";
  QTemporaryDir dir;
  const std::string pdf = dir.filePath("cases.pdf").toStdString();
  {
    TPdfTreeRenderer r(&s);
    r.BeginDocument(pdf, 80, 60, "t", "t");
    DrawRendererCases(r, s);
    // Finishes the document, so it has to succeed before another program reads the file.
    ASSERT_TRUE(r.FreeDocument());
  }
  QProcess pp;
  pp.start("pdftoppm",
           {"-r", "72", "-png", "-singlefile", QString::fromStdString(pdf), dir.filePath("cases")});
  pp.waitForFinished(30000);
  const QImage page(dir.filePath("cases.png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu) << "filled white in PDF";
  // Black outside the inner square shows that the page was really drawn on; the two white checks
  // alone would also pass on an empty page.
  EXPECT_EQ(page.pixel(15, 15) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(page.pixel(62, 12) & 0xFFFFFF, 0xFFFFFFu) << "no pictures in PDF";
}

}  // namespace tree_picture_files_test
}  // namespace kest

namespace kest {
namespace tree_picture_files_test {

// A caterpillar of n tips with unit lengths.
TSmallTree Caterpillar(int n) {
  TSmallTree t;
  for (int i = 0; i < n; ++i) t.names.push_back("c" + std::to_string(i + 1));
  t.pairs.push_back({0, 1});
  // Each further pair joins the node made last with the next tip. For n = 4 the pairs are (0,1),
  // (4,2) and (5,3), which make nodes 4, 5 and 6.
  for (int k = 1; k < n - 1; ++k) t.pairs.push_back({n + k - 1, k + 1});
  // A tree of n tips has 2n-2 branches. stats stays empty, so Load sets no supports.
  t.blens.assign(static_cast<size_t>(2 * n - 2), 1.0);
  return t;
}

TEST(TreePictureWhole, MetafileAndClipboardHoldEveryLabelOfALargeTree) {
  InstallTreePictureServices();
  TPictureControl p;
  p.Load(Caterpillar(600));
  // At 16 pixels per tip the 600 tips take about 9600 pixels in height, while the visible part set
  // below is 200 high, so most names lie far outside the view.
  p.c.SetPixelsPerOTU(16);
  p.c.Relayout();
  // The window shows only the top corner.
  p.c.SetVisibleRect({0, 0, 300, 200});
  QTemporaryDir dir;
  const std::string emf = dir.filePath("large.emf").toStdString();
  ASSERT_TRUE(p.c.SaveAsEMF(emf));
  QProcess walk;
  walk.start("python3", {"-I", "-S", QString::fromStdString(test::DataPath("treedraw/walk_emf.py").string()),
                         QString::fromStdString(emf)});
  walk.waitForFinished(60000);
  const std::string out = walk.readAllStandardOutput().toStdString();
  int names = 0;
  // Names are drawn with a leading space and begin with c here, so a quote, a space and a c mark
  // one name in the script's output.
  for (size_t at = out.find("\" c"); at != std::string::npos; at = out.find("\" c", at + 1)) ++names;
  EXPECT_EQ(names, 600) << "every name, not only those near the view";
  EXPECT_FALSE(p.c.WholePicture());

  ASSERT_TRUE(p.c.CopyToClipboard());
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  const QByteArray bytes = mime->data("image/x-emf");
  // Makes sure that the four signature bytes at offset 40 are there to be compared.
  ASSERT_GT(bytes.size(), 44);
  EXPECT_EQ(bytes.mid(40, 4), QByteArray(" EMF"));
  // The same clipboard entry also offers a raster image, which must span the whole picture and not
  // just the visible corner.
  const QImage img = qvariant_cast<QImage>(mime->imageData());
  EXPECT_EQ(img.width(), p.c.PictureWidth * 4);
  EXPECT_EQ(p.c.DrawingTarget(), dtBitmap);
}

}  // namespace tree_picture_files_test
}  // namespace kest
