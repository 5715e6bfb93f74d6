/*
 * Exports the picture of a tree control to image, PDF and EMF files and to the clipboard. Raster
 * kinds are drawn into a QImage, encoded in memory and then written in one atomic step; for PDF
 * and EMF the control's own renderer writes the document. Both ways draw at four times the picture
 * size inside a TExportScope, which switches the control to the export's target and back to the
 * screen afterwards. The installer at the end registers the renderer factory and the save and copy
 * functions with the engine.
 */
#include "treedraw/ui/TreePictureFiles.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/UIServices.h"
#include "treedraw/TreeCustomControl.h"
#include "treedraw/ui/TreeQtRenderers.h"

namespace kest {

// A smaller format trades colour for memory: 1000 by 1000 pixels take about 4 MB by default, 3 MB
// with code 6, 2 MB with code 5 and 1 MB, in grey only, with code 3.
QImage::Format TreeImageFormat(int code) {
  switch (code) {
    case 6:
      return QImage::Format_RGB888;
    case 5:
      return QImage::Format_RGB16;
    case 3:
      return QImage::Format_Grayscale8;
    default:
      // Opaque: every picture is drawn on white, and an encoder then has a quarter less to compress.
      return QImage::Format_RGB32;
  }
}

namespace {

// Restores the screen target and the whole-picture switch however an export ends.
class TExportScope {
 public:
  // The target must be set before an export asks for c.Renderer(): the PDF and EMF functions cast
  // the result by reference to that target's class, and a mismatch throws.
  TExportScope(TTreeCustomControl& c, int target) : c(c) {
    c.SetDrawingTarget(target);
    c.SetWholePicture(true);
    c.SetScrollPos(0, 0);
  }
  // The scroll position stays at 0, 0 here. The invalidation makes the widget repaint, and its
  // Render copies the real position back into the control.
  ~TExportScope() {
    c.SetWholePicture(false);
    c.SetDrawingTarget(dtBitmap);
    c.PixelDrawnAt = nullptr;
    if (c.OnInvalidate) c.OnInvalidate();
  }

 private:
  TTreeCustomControl& c;
};

std::string ApplicationTitle() {
  QString t = QCoreApplication::applicationName();
  if (t.isEmpty()) t = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  return t.toStdString();
}

// Replaces len bytes at `at` in a PDF, moving the cross-reference offsets behind them.
bool PatchPdf(QByteArray& pdf, int at, int len, const QByteArray& text) {
  const int xref = pdf.lastIndexOf("\nxref\n");
  const int start = pdf.lastIndexOf("startxref\n");
  if (at < 0 || xref < at || start < xref) return false;
  // Everything behind the replaced bytes moves by delta, the table included, so later searches
  // start from xref + delta. The xref index is that of the newline before the keyword, hence the
  // extra 1 in the offsets.
  const int delta = static_cast<int>(text.size()) - len;
  pdf.replace(at, len, text);
  // Entries are "oooooooooo ggggg n" lines between the subsection header and the trailer.
  int p = pdf.indexOf('\n', pdf.indexOf('\n', xref + delta + 1) + 1) + 1;
  const int end = pdf.indexOf("trailer", p);
  // An entry has 10 digits, a blank, 5 digits, a blank and its letter at index 17. A failed
  // newline search makes p 0, which ends the loop.
  while (p > 0 && p + 18 <= end) {
    if (pdf.at(p + 17) == 'n') {
      const long long off = pdf.mid(p, 10).toLongLong();
      // The object holding the patched bytes starts before them and keeps its offset. With 20
      // bytes replaced by 32, delta is 12 and 0000000500 becomes 0000000512; ten digits again, so
      // p and end stay valid.
      if (off > at) pdf.replace(p, 10, QByteArray::number(off + delta).rightJustified(10, '0'));
    }
    p = pdf.indexOf('\n', p) + 1;
  }
  // Searched again because the patch has moved it; 10 is the length of the keyword with its
  // newline.
  const int s = pdf.lastIndexOf("startxref\n") + 10;
  const int e = pdf.indexOf('\n', s);
  pdf.replace(s, e - s, QByteArray::number(xref + 1 + delta));
  return true;
}

// Qt's writer names itself the producer and has no author field: the document information gets both.
void SetPdfAuthorAndProducer(const std::string& fileName, const QByteArray& name) {
  // Runs on a finished document. Where the producer entry or the table is not found, the file
  // stays as Qt wrote it. The name goes in unescaped, so it must not hold a backslash or an
  // unbalanced parenthesis.
  QFile f(QString::fromStdString(fileName));
  if (!f.open(QIODevice::ReadOnly)) return;
  QByteArray pdf = f.readAll();
  f.close();
  const int producer = pdf.indexOf("/Producer (");
  if (producer < 0) return;
  const int close = pdf.indexOf(')', producer);
  if (!PatchPdf(pdf, producer, close + 1 - producer, "/Producer (" + name + ")\n/Author (" + name + ")"))
    return;
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(pdf);
}

}  // namespace

QImage DrawTreeImage(TTreeCustomControl& c) {
  // Widened before the size check, so that a huge picture is refused there instead of overflowing
  // an int.
  const int64_t w = int64_t{c.PictureWidth} * 4, h = int64_t{c.PictureHeight} * 4;
  // The callback tries a real 32-bit allocation and frees it at once. A picture of 3000 by 2000 is
  // tried as 12000 by 8000 pixels, 384 MB. The code that comes back picks the format.
  const int code = TTreeCustomControl::CheckImageSize(w, h, [](int64_t ww, int64_t hh) {
    if (ww > INT32_MAX || hh > INT32_MAX) return false;
    return !QImage(static_cast<int>(ww), static_cast<int>(hh), QImage::Format_ARGB32_Premultiplied).isNull();
  });
  QImage img(static_cast<int>(w), static_cast<int>(h), TreeImageFormat(code));
  if (img.isNull()) throw EKestError("The memory required to draw the image exceeds the 2GB image limit");
  img.fill(Qt::white);
  TExportScope scope(c, dtBitmap);
  QPainter painter(&img);
  DrawWithPainter(c, painter, &img, [&c] { c.DrawTree(); });
  painter.end();
  return img;
}

namespace {

// The encoded picture, or nothing when the encoder failed.
std::optional<QByteArray> Encode(const QImage& img, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // zlib's level 2: a tree picture comes out a few per cent larger than at the default level, in half the
  // time.
  if (std::strcmp(format, "PNG") == 0) writer.setQuality(70);
  // Fails, for example, when Qt finds no plugin for the format, as can happen with TIFF.
  if (!writer.write(img)) return std::nullopt;
  return bytes;
}

// A large tree's picture takes seconds to compress: that runs on a helper thread while the window thread
// keeps painting its windows (the please-wait window among them), clicks and keys held back.
std::optional<QByteArray> EncodeWhileWindowsPaint(const QImage& img, const char* format) {
  // Only the application's own thread has windows to keep painting; other callers encode directly.
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return Encode(img, format);
  // Holding img by reference is sound because this function does not return before the job has
  // ended.
  auto job = std::async(std::launch::async, [&img, format] { return Encode(img, format); });
  do QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
  while (job.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
  return job.get();
}

}  // namespace

bool SaveTreeRaster(TTreeCustomControl& c, const std::string& fileName, TTreeImageKind kind) {
  const char* format = kind == tikTIFF ? "TIFF" : kind == tikBMP ? "BMP" : "PNG";
  // DrawTreeImage has returned before encoding starts, so its scope is closed and the repaints
  // during the wait find the control on its screen target again.
  const std::optional<QByteArray> encoded = EncodeWhileWindowsPaint(DrawTreeImage(c), format);
  if (!encoded) throw EKestError("Cannot write file \"" + fileName + "\"");
  const QByteArray& bytes = *encoded;
  try {
    WriteFileAtomically(fileName, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  } catch (const std::exception&) {
    throw EKestError("Cannot write file \"" + fileName + "\"");
  }
  return std::filesystem::exists(fileName);
}

bool SaveTreePdf(TTreeCustomControl& c, const std::string& fileName) {
  TExportScope scope(c, dtPdf);
  try {
    auto& r = dynamic_cast<TPdfTreeRenderer&>(c.Renderer());
    const std::string title = ApplicationTitle();
    // Drawn into a new file that replaces the old one only once it is whole.
    SaveReplacing(fileName, [&](const std::filesystem::path& temp) {
      r.BeginDocument(temp.string(), c.PictureWidth * 4 + 20, c.PictureHeight * 4 + 20, title, title);
      try {
        c.DrawTree();
      } catch (...) {
        // Ends the open document before the error goes on to SaveReplacing and the message below.
        r.FreeDocument();
        throw;
      }
      // FreeDocument has to come first: the size counts only once the document is ended.
      if (!r.FreeDocument() || std::filesystem::file_size(temp) == 0)
        throw EKestError("Cannot write file \"" + fileName + "\"");
      SetPdfAuthorAndProducer(temp.string(), "Kest");
    });
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error occurred when generating the PDF file: ") + e.what());
    return false;
  }
}

// Unlike the PDF function, this one lets errors reach the caller as exceptions.
bool SaveTreeEmf(TTreeCustomControl& c, const std::string& fileName) {
  TExportScope scope(c, dtMetafile);
  auto& r = dynamic_cast<TEmfTreeRenderer&>(c.Renderer());
  r.BeginDocument(fileName, c.PictureWidth * 4, c.PictureHeight * 4);
  try {
    c.DrawTree();
  } catch (...) {
    r.EndDocument();
    throw;
  }
  if (!r.EndDocument()) throw EKestError("Cannot write file \"" + fileName + "\"");
  return std::filesystem::exists(fileName);
}

bool CopyTreeToClipboard(TTreeCustomControl& c) {
  QTemporaryDir dir;
  if (!dir.isValid()) return false;
  const std::string emf = dir.filePath("tree.emf").toStdString();
  // The metafile is required; the PNG and SVG forms are left out when they fail. All are read into
  // memory, as the temporary directory goes when the function returns.
  if (!SaveTreeEmf(c, emf)) return false;
  QFile f(QString::fromStdString(emf));
  if (!f.open(QIODevice::ReadOnly)) return false;
  auto* mime = new QMimeData;
  mime->setData("image/x-emf", f.readAll());
  const QImage image = DrawTreeImage(c);
  if (const auto png = EncodeWhileWindowsPaint(image, "PNG")) mime->setData("image/png", *png);
  const std::string svg = dir.filePath("tree.svg").toStdString();
  if (c.SaveAsSVG(svg)) {
    QFile s(QString::fromStdString(svg));
    if (s.open(QIODevice::ReadOnly)) mime->setData("image/svg+xml", s.readAll());
  }
  mime->setImageData(image);
  // The clipboard takes ownership of the data object.
  QGuiApplication::clipboard()->setMimeData(mime);
  return true;
}

void InstallTreePictureServices() {
  SetTreeRendererFactory(
      [](TTreeDrawingTarget t, TTreeDrawState* s) -> std::unique_ptr<TAbstractTreeRenderer> {
        switch (t) {
          case dtBitmap:
            return std::make_unique<TBitmapTreeRenderer>(s);
          case dtPdf:
            return std::make_unique<TPdfTreeRenderer>(s);
          case dtMetafile:
            return std::make_unique<TEmfTreeRenderer>(s);
          default:
            return nullptr;
        }
      });
  TTreePictureServices services;
  services.Save = [](TTreeCustomControl& c, const std::string& f, TTreeImageKind k) {
    // PDF and EMF must be picked out first, since SaveTreeRaster writes PNG for a kind it does not
    // know.
    if (k == tikPDF) return SaveTreePdf(c, f);
    if (k == tikEMF) return SaveTreeEmf(c, f);
    return SaveTreeRaster(c, f, k);
  };
  services.CopyToClipboard = CopyTreeToClipboard;
  SetTreePictureServices(std::move(services));
}

}  // namespace kest
