// Layout plus full drawing of large trees into a QImage, and SVG and PDF export, per style; beside it a plain
// QPainter loop that draws the same lines and texts (recorded from the painter) into an image of the same
// size. Usage: ui_bench_tree_pictures <newick file> <pixels per tip> [style ...]; styles: rectangular
// circle radiation. Prints the best of three runs per step in milliseconds, and the picture's size.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tree/TreeList.h"
#include "treedraw/TreeCustomControl.h"
#include "treedraw/TreeRenderer.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreeQtCanvas.h"

using namespace kest;

namespace {

// Keeps the lines and texts the painter asks for, to replay them with bare QPainter calls.
class TLineRecorder : public TAbstractTreeRenderer {
 public:
  using TAbstractTreeRenderer::TAbstractTreeRenderer;
  std::vector<QLine> lines;
  std::vector<std::pair<QPoint, QString>> texts;
  void TextOut(int x, int y, const std::string& t, int) override {
    texts.push_back({{x, y}, QString::fromStdString(t)});
  }
  void Polyline(const TRenderPoint* p, int high) override {
    for (int i = 1; i <= high; ++i) lines.emplace_back(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y);
  }
  void Polygon(const TRenderPoint* p, int high) override { Polyline(p, high); }
  void RoundRect(const TRect&, bool, int, int) override {}
  void PolyBezier(const TRenderPoint* p, int, int n, bool, bool) override { Polyline(p, n - 1); }
  void Draw(int, int, const TAttribImage&) override {}
  void Arc(int l, int t, int r, int b, int, int) override { lines.emplace_back(l, t, r, b); }
  void Ellipse(const TRect&) override {}
  void Square(int, int, int, double, bool) override {}
};

double Best(int runs, const std::function<void()>& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: ui_bench_tree_pictures <newick file> <pixels per tip> [style ...]\n");
    return 2;
  }
  InstallTreePictureServices();
  TTreeList list;
  if (!list.ImportFromNewickFile(argv[1], nullptr)) return 1;
  std::vector<std::string> names;
  for (int i = 0; i < list.NoOfOTUs(); ++i) names.push_back(list.GetOTUName(i));
  const int pixelsPerTip = std::atoi(argv[2]);
  std::vector<std::string> styles(argv + 3, argv + argc);
  if (styles.empty()) styles = {"rectangular", "circle", "radiation"};
  QTemporaryDir dir;
  for (const std::string& style : styles) {
    TQtTreeCanvas canvas;
    TTreeCustomControl c(0, &canvas);
    c.NoProgress = true;
    auto layout = [&] {
      c.LoadTreeData(list[0], names);
      c.PrepareTree();
      c.SetPixelsPerOTU(pixelsPerTip);
      if (style == "circle") c.SetTreeStyle(tsCircle);
      if (style == "radiation") c.SetTreeStyle(tsRadiation);
      c.BuildTree();
    };
    const double tLayout = Best(3, layout);
    int w = 0, h = 0;
    const double tImage = Best(3, [&] {
      layout();
      const QImage img = DrawTreeImage(c);
      w = img.width();
      h = img.height();
    });
    const std::string svg = dir.filePath("t.svg").toStdString(), pdf = dir.filePath("t.pdf").toStdString();
    const double tSvg = Best(3, [&] { c.SaveAsSVG(svg); });
    const double tPdf = Best(3, [&] { c.SaveAsPDF(pdf); });
    // The same lines and texts with bare QPainter calls.
    auto rec = std::make_unique<TLineRecorder>(&c.DrawState());
    TLineRecorder& r = *rec;
    c.SetRenderer(dtBitmap, std::move(rec));
    c.SetWholePicture(true);
    c.DrawTree();
    const double tPlain = Best(3, [&] {
      QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::white);
      QPainter p(&img);
      p.setPen(QPen(Qt::black, 1));
      QFont f("Arial");
      f.setPixelSize(16);
      p.setFont(f);
      for (const QLine& l : r.lines) p.drawLine(l);
      for (const auto& [at, s] : r.texts) p.drawText(at.x(), at.y() + 13, s);
    });
    std::printf(
        "%s\t%d tips\t%s\t%dx%d\tlayout %.0f ms\tlayout+image %.0f ms\tsvg %.0f ms\tpdf %.0f ms\tplain "
        "QPainter %.0f ms "
        "(%zu lines, %zu texts)\n",
        argv[1], list.NoOfOTUs(), style.c_str(), w, h, tLayout, tImage, tSvg, tPdf, tPlain, r.lines.size(),
        r.texts.size());
  }
  return 0;
}
