// Draws the raster pictures the program hands out as files (command pictures, cursors, file-kind icons)
// from their SVG sources. Run by scripts/render_pictures.sh; the results are kept in resources/Private.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

namespace {

QImage Draw(const QString& svgFile, int side) {
  QSvgRenderer renderer(svgFile);
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return image;
}

void Put16(QByteArray& b, quint16 v) {
  const quint16 le = qToLittleEndian(v);
  b.append(reinterpret_cast<const char*>(&le), 2);
}
void Put32(QByteArray& b, quint32 v) {
  const quint32 le = qToLittleEndian(v);
  b.append(reinterpret_cast<const char*>(&le), 4);
}

// One 32-bit image in the icon file layout; a cursor stores its hot spot where an icon stores planes and
// depth.
QByteArray IconFile(const QImage& image, bool cursor, int hotX, int hotY) {
  const int w = image.width(), h = image.height();
  QByteArray dib;
  Put32(dib, 40);
  Put32(dib, w);
  Put32(dib, 2 * h);
  Put16(dib, 1);
  Put16(dib, 32);
  Put32(dib, 0);
  Put32(dib, 0);
  Put32(dib, 0);
  Put32(dib, 0);
  Put32(dib, 0);
  Put32(dib, 0);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const QRgb p = image.pixel(x, y);
      dib.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p))).append(char(qAlpha(p)));
    }
  const int maskRow = ((w + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    QByteArray row(maskRow, '\0');
    for (int x = 0; x < w; ++x)
      if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    dib.append(row);
  }
  QByteArray out;
  Put16(out, 0);
  Put16(out, cursor ? 2 : 1);
  Put16(out, 1);
  out.append(char(w)).append(char(h)).append('\0').append('\0');
  Put16(out, cursor ? hotX : 1);
  Put16(out, cursor ? hotY : 32);
  Put32(out, dib.size());
  Put32(out, 6 + 16);
  return out + dib;
}

bool Write(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return false;
  return f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: kest_render_pictures <svg folder> <resources/Private>\n");
    return 2;
  }
  const QDir src(QString::fromLocal8Bit(argv[1]));
  const QDir dst(QString::fromLocal8Bit(argv[2]));
  for (const char* sub : {"Pictures", "Cursors", "Icons"}) dst.mkpath(QString::fromLatin1(sub));
  int failures = 0;
  for (const QString& f : src.entryList({"*.svg"}, QDir::Files, QDir::Name)) {
    const QString path = src.filePath(f);
    QString base = f.chopped(4);
    bool ok = true;
    if (base.startsWith("cmd_")) {
      ok = Draw(path, 32).save(dst.filePath("Pictures/" + base.mid(4) + ".png"), "PNG");
    } else if (base.startsWith("cur_")) {
      // Hot spot at the picture's centre: the tools act on the node under the middle of the cursor.
      ok = Write(dst.filePath("Cursors/" + base.mid(4) + ".cur"), IconFile(Draw(path, 32), true, 16, 16));
    } else if (base.startsWith("file_")) {
      const QString kind = base.mid(5);
      if (kind == "kst" || kind == "kts" || kind == "kas")
        ok = Write(dst.filePath("Icons/" + kind + ".ico"), IconFile(Draw(path, 32), false, 0, 0));
    }
    if (!ok) {
      std::fprintf(stderr, "could not write the picture of %s\n", qPrintable(f));
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
