// A large tree saved as a PNG picture, as the tree explorer's image export does: the drawing into an image,
// then the whole save (drawing, encoding, writing). Beside it, the encoder alone as the export used it before
// (colour with alpha, zlib's default level) on the same picture.
//   ui_bench_tree_png <newick file> [pixels per tip]     (default 6: the explorer's picture at 24 per tip)
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tree/TreeList.h"
#include "treedraw/TreeCustomControl.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreeQtCanvas.h"

using namespace kest;

namespace {
double Ms(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
qint64 EncodedSize(const QImage& img) {
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes.size();
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_bench_tree_png <newick file> [pixels per tip]\n");
    return 2;
  }
  InstallTreePictureServices();
  TTreeList list;
  if (!list.ImportFromNewickFile(argv[1], nullptr)) return 1;
  std::vector<std::string> names;
  for (int i = 0; i < list.NoOfOTUs(); ++i) names.push_back(list.GetOTUName(i));
  TQtTreeCanvas canvas;
  TTreeCustomControl c(0, &canvas);
  c.NoProgress = true;
  c.LoadTreeData(list[0], names);
  c.PrepareTree();
  c.SetPixelsPerOTU(argc > 2 ? std::atoi(argv[2]) : 6);
  c.BuildTree();
  QImage img;
  const double draw = Ms([&] { img = DrawTreeImage(c); });
  // The encoder as the export used it before: 32-bit colour with alpha, zlib's default level.
  const QImage argb = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  img = QImage();
  qint64 before = 0;
  const double encodeBefore = Ms([&] { before = EncodedSize(argb); });
  QTemporaryDir dir;
  const std::string file = dir.filePath("t.png").toStdString();
  const double save = Ms([&] { c.SaveAsPNG(file); });
  std::printf(
      "%s\t%d tips\t%dx%d\tdraw %.0f ms\tformer encoder alone %.0f ms (%lld bytes)\twhole save %.0f ms "
      "(%lld bytes)\n",
      argv[1], list.NoOfOTUs(), argb.width(), argb.height(), draw, encodeBefore,
      static_cast<long long>(before), save, static_cast<long long>(std::filesystem::file_size(file)));
  return 0;
}
