/*
 * Draws the tree's shapes through QPainter, for images and PDF, or as metafile records. Each draw
 * call reads pen, brush and font afresh from the shared drawing state, so a caller changes that
 * state first and then draws. The PDF and metafile renderers need BeginDocument before any shape;
 * without an open document the draw calls do nothing. Ending the document reports whether the
 * output was completed.
 */
#include "treedraw/ui/TreeQtRenderers.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/KestErrors.h"
#include "treedraw/TreeCustomControl.h"
#include "treedraw/ui/TreeQtCanvas.h"

namespace kest {

namespace {
// high is the last index, not the count: 3 copies four points.
std::vector<QPoint> ToQ(const TRenderPoint* p, int high) {
  std::vector<QPoint> q;
  q.reserve(static_cast<size_t>(high + 1));
  for (int i = 0; i <= high; ++i) q.emplace_back(p[i].x, p[i].y);
  return q;
}
}  // namespace

// Loads pen and brush from the drawing state before each shape; false means there is no painter
// and the caller must not draw.
bool TQPainterTreeRenderer::Apply(bool withBrush) {
  if (!FPainter) return false;
  FPainter->setPen(TreeQPen(*FCanvas));
  FPainter->setBrush(withBrush ? TreeQBrush(*FCanvas) : QBrush(Qt::NoBrush));
  // The raster operations work on bits of an image, so other paint devices keep their composition
  // mode.
  const bool raster = FPainter->device() && FPainter->device()->devType() == QInternal::Image;
  if (raster)
    FPainter->setCompositionMode(FCanvas->Mode == pmNotXor    ? QPainter::RasterOp_NotSourceXorDestination
                                 : FCanvas->Mode == pmNotCopy ? QPainter::RasterOp_NotSource
                                                              : QPainter::CompositionMode_SourceOver);
  return true;
}

void TQPainterTreeRenderer::TextOut(int x, int y, const std::string& text, int angle) {
  if (!FPainter) return;
  FPainter->setFont(FFonts.Font(FCanvas->Font));
  FPainter->setPen(TreeQColor(FCanvas->Font.Color));
  // y is the top of the text while Qt draws from the baseline, so the ascent is added.
  const double ascent = FFonts.Metrics(FCanvas->Font).ascent();
  if (angle == 0) {
    FPainter->drawText(QPointF(x, y + ascent), QString::fromStdString(text));
    return;
  }
  FPainter->save();
  FPainter->translate(x, y);
  // The angle is in tenths of a degree, counter-clockwise, and Qt turns clockwise: 900 becomes -90
  // and the text runs upwards. Moving the origin to x, y first makes that point the pivot.
  FPainter->rotate(-angle / 10.0);
  FPainter->drawText(QPointF(0, ascent), QString::fromStdString(text));
  FPainter->restore();
}

void TQPainterTreeRenderer::Polyline(const TRenderPoint* p, int high) {
  if (high < 1 || !Apply(false)) return;
  const auto q = ToQ(p, high);
  FPainter->drawPolyline(q.data(), static_cast<int>(q.size()));
}

void TQPainterTreeRenderer::Polygon(const TRenderPoint* p, int high) {
  if (high < 1 || !Apply(true)) return;
  // Has to follow Apply, which has just set the empty brush for bsClear.
  if (FClearPolygonIsWhite && FCanvas->Brush.Style == bsClear) FPainter->setBrush(Qt::white);
  const auto q = ToQ(p, high);
  FPainter->drawPolygon(q.data(), static_cast<int>(q.size()));
}

void TQPainterTreeRenderer::RoundRect(const TRect& r, bool filled, int rx, int ry) {
  // This changes the shared drawing state, and the style stays set for later shapes.
  FCanvas->Brush.Style = filled ? bsSolid : bsClear;
  if (!Apply(true)) return;
  // rx and ry are whole corner diameters and Qt wants radii: 10 becomes 5.
  FPainter->drawRoundedRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), rx / 2.0, ry / 2.0);
}

void TQPainterTreeRenderer::PolyBezier(const TRenderPoint* p, int, int numPts, bool filled, bool continuous) {
  if (numPts < 4 || !Apply(filled)) return;
  QPainterPath path;
  // A continuous run shares end points, so 7 points make two curves, starting from points 0 and 3.
  // Separate curves take four points each, so two need 8. Points left over that fill no curve are
  // dropped.
  if (continuous) {
    path.moveTo(p[0].x, p[0].y);
    for (int i = 1; i + 2 < numPts; i += 3)
      path.cubicTo(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
  } else {
    for (int i = 0; i + 3 < numPts; i += 4) {
      path.moveTo(p[i].x, p[i].y);
      path.cubicTo(p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y, p[i + 3].x, p[i + 3].y);
    }
  }
  FPainter->drawPath(path);
}

void TQPainterTreeRenderer::Draw(int x, int y, const TAttribImage& picture) {
  if (!FDrawsPictures || !FPainter || picture.Empty()) return;
  QImage img;
  if (img.loadFromData(picture.Bytes.data(), static_cast<int>(picture.Bytes.size())))
    FPainter->drawImage(QPoint(x, y), img);
}

void TQPainterTreeRenderer::Arc(int l, int t, int r, int b, int start16, int sweep16) {
  if (!Apply(false)) return;
  // Both angles are in sixteenths of a degree, as Qt takes them: 1440 is a quarter turn.
  FPainter->drawArc(QRect(l, t, r - l, b - t), start16, sweep16);
}

void TQPainterTreeRenderer::Ellipse(const TRect& r) {
  if (!Apply(true)) return;
  FPainter->drawEllipse(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
}

void TQPainterTreeRenderer::Square(int x, int y, int size, double, bool) {
  if (!Apply(true)) return;
  FPainter->drawRect(QRect(x, y, size, size));
}

void DrawWithPainter(TTreeCustomControl& c, QPainter& painter, const QImage* backing,
                     const std::function<void()>& draw) {
  // The target is chosen before the renderer is fetched, since the cast below needs the bitmap
  // renderer. The target is not set back afterwards.
  c.SetDrawingTarget(dtBitmap);
  auto* r = dynamic_cast<TQPainterTreeRenderer*>(&c.Renderer());
  if (!r) throw EKestError("the screen renderer draws on no painter");
  QPainter* old = r->Painter();
  r->SetPainter(&painter);
  if (backing)
    c.PixelDrawnAt = [backing](int x, int y, int, int) {
      // Any colour but white counts as drawn; the mask leaves out the alpha byte, so opaque white
      // 0xFFFFFFFF reads as empty. Places outside the image count as empty too.
      return backing->valid(x, y) && (backing->pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    };
  // The painter and the backing image belong to the caller, so neither may stay referenced after
  // this call, even when draw throws. The earlier painter comes back, but PixelDrawnAt is cleared
  // whatever it held before.
  auto restore = [&] {
    r->SetPainter(old);
    c.PixelDrawnAt = nullptr;
  };
  try {
    draw();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// ---- PDF ----

TPdfTreeRenderer::TPdfTreeRenderer(TTreeDrawState* canvas) : TQPainterTreeRenderer(canvas) {
  FClearPolygonIsWhite = true;
  FDrawsPictures = false;
}

TPdfTreeRenderer::~TPdfTreeRenderer() {
  FreeDocument();
}

void TPdfTreeRenderer::BeginDocument(const std::string& fileName, int width, int height,
                                     const std::string& title, const std::string& creator) {
  // Ends a document still open, so its file is finished before the next is started.
  FreeDocument();
  FWriter = std::make_unique<QPdfWriter>(QString::fromStdString(fileName));
  FWriter->setTitle(QString::fromStdString(title));
  FWriter->setCreator(QString::fromStdString(creator));
  // At 72 dots per inch a drawing unit is one point, so a picture of 800 by 600 gets a page of 800
  // by 600 points. Without margins its origin is the page corner.
  FWriter->setResolution(72);
  FWriter->setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
  FWriter->setPageMargins(QMarginsF(0, 0, 0, 0));
  FOwnPainter = std::make_unique<QPainter>();
  if (!FOwnPainter->begin(FWriter.get())) {
    // The painter goes before the writer it refers to. With both gone, the renderer is back in its
    // state without a document.
    FOwnPainter.reset();
    FWriter.reset();
    throw EKestError("Cannot create file \"" + fileName + "\"");
  }
  FFileName = fileName;
  SetPainter(FOwnPainter.get());
}

bool TPdfTreeRenderer::FreeDocument() {
  // The base class lets go of the painter first, then painting ends, then painter and writer are
  // destroyed in that order. The result is false when no document was open.
  SetPainter(nullptr);
  bool ok = false;
  if (FOwnPainter) ok = FOwnPainter->end();
  FOwnPainter.reset();
  FWriter.reset();
  return ok;
}

// ---- Metafile ----

void TEmfTreeRenderer::BeginDocument(const std::string& fileName, int width, int height) {
  // 96 drawing units to the inch, in 0.01 mm.
  FWriter = std::make_unique<TEmfWriter>(fileName, width, height,
                                         static_cast<int>(std::lround(width * 2540.0 / 96)),
                                         static_cast<int>(std::lround(height * 2540.0 / 96)));
  if (!FWriter->Ok()) {
    // A dropped writer turns later draw calls into no-ops, as they test FWriter first.
    FWriter.reset();
    throw EKestError("Cannot create file \"" + fileName + "\"");
  }
}

bool TEmfTreeRenderer::EndDocument() {
  if (!FWriter) return false;
  const bool ok = FWriter->Close();
  FWriter.reset();
  return ok;
}

void TEmfTreeRenderer::ApplyPen() {
  // Indexed by the number of the pen style, so the entries must stay in the order of that
  // enumeration and cover its values.
  static const TEmfWriter::TPenStyle kStyles[] = {
      TEmfWriter::epSolid,      TEmfWriter::epDash,  TEmfWriter::epDot,   TEmfWriter::epDashDot,
      TEmfWriter::epDashDotDot, TEmfWriter::epSolid, TEmfWriter::epSolid, TEmfWriter::epNull};
  const TEmfWriter::TCap cap = FCanvas->Cap == pcRound  ? TEmfWriter::ecRound
                               : FCanvas->Cap == pcFlat ? TEmfWriter::ecFlat
                                                        : TEmfWriter::ecSquare;
  FWriter->SetPen(ResolveTreeColor(FCanvas->Pen.Color), FCanvas->Pen.Width, kStyles[FCanvas->Pen.Style], cap);
}

void TEmfTreeRenderer::ApplyBrush() {
  // Only filled or empty is passed on: a hatched style comes out as a full fill.
  FWriter->SetBrush(ResolveTreeColor(FCanvas->Brush.Color), FCanvas->Brush.Style != bsClear);
}

namespace {
// n is a count here, so callers holding a last index pass high + 1.
std::vector<TEmfPoint> ToEmf(const TRenderPoint* p, int n) {
  std::vector<TEmfPoint> q(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) q[static_cast<size_t>(i)] = {p[i].x, p[i].y};
  return q;
}
}  // namespace

void TEmfTreeRenderer::TextOut(int x, int y, const std::string& text, int angle) {
  if (!FWriter) return;
  const TTreeFont& f = FCanvas->Font;
  // The angle goes on in tenths of a degree and y stays the top of the text: no ascent is added
  // here.
  FWriter->SetFont(f.Name, TreeFontPixels(f), f.Style & fsBold, f.Style & fsItalic, angle,
                   ResolveTreeColor(f.Color));
  FWriter->Text(x, y, text);
}

void TEmfTreeRenderer::Polyline(const TRenderPoint* p, int high) {
  if (!FWriter || high < 1) return;
  ApplyPen();
  const auto q = ToEmf(p, high + 1);
  FWriter->Polyline(q.data(), high + 1);
}

void TEmfTreeRenderer::Polygon(const TRenderPoint* p, int high) {
  if (!FWriter || high < 1) return;
  ApplyPen();
  ApplyBrush();
  const auto q = ToEmf(p, high + 1);
  FWriter->Polygon(q.data(), high + 1);
}

void TEmfTreeRenderer::RoundRect(const TRect& r, bool filled, int rx, int ry) {
  if (!FWriter) return;
  FCanvas->Brush.Style = filled ? bsSolid : bsClear;
  ApplyPen();
  ApplyBrush();
  // The writer takes the whole corner diameters, so they are not halved as for Qt.
  FWriter->RoundRect(r.Left, r.Top, r.Right, r.Bottom, rx, ry);
}

void TEmfTreeRenderer::PolyBezier(const TRenderPoint* p, int, int numPts, bool, bool continuous) {
  if (!FWriter || numPts < 4) return;
  ApplyPen();
  if (continuous) {
    // Cuts the run to one start point plus three per curve: 9 points give 1 + 8 / 3 * 3 = 7, in
    // whole-number division.
    const int n = 1 + (numPts - 1) / 3 * 3;
    const auto q = ToEmf(p, n);
    FWriter->PolyBezier(q.data(), n);
  } else {
    for (int i = 0; i + 3 < numPts; i += 4) {
      const auto q = ToEmf(p + i, 4);
      FWriter->PolyBezier(q.data(), 4);
    }
  }
}

void TEmfTreeRenderer::Draw(int x, int y, const TAttribImage& picture) {
  if (!FWriter || picture.Empty()) return;
  QImage img;
  if (!img.loadFromData(picture.Bytes.data(), static_cast<int>(picture.Bytes.size()))) return;
  // The record copies pixels: transparent parts are laid on white first, as the screen shows them.
  QImage flat(img.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    // The block ends the painter before the pixels of flat are read.
    QPainter p(&flat);
    p.drawImage(0, 0, img);
  }
  // Four bytes a pixel, rows from the top without padding. In a picture 3 pixels wide, row 2
  // starts at byte 2 * 3 * 4 = 24.
  std::vector<uint8_t> bgr(static_cast<size_t>(flat.width()) * flat.height() * 4);
  for (int row = 0; row < flat.height(); ++row) {
    // Reading the row as QRgb relies on the 32-bit format chosen for flat.
    const auto* line = reinterpret_cast<const QRgb*>(flat.constScanLine(row));
    uint8_t* to = bgr.data() + static_cast<size_t>(row) * flat.width() * 4;
    for (int col = 0; col < flat.width(); ++col) {
      // The order is blue, green, red, zero: pure red is stored as 0, 0, 255, 0.
      to[4 * col] = static_cast<uint8_t>(qBlue(line[col]));
      to[4 * col + 1] = static_cast<uint8_t>(qGreen(line[col]));
      to[4 * col + 2] = static_cast<uint8_t>(qRed(line[col]));
      to[4 * col + 3] = 0;
    }
  }
  FWriter->Picture(x, y, flat.width(), flat.height(), bgr);
}

void TEmfTreeRenderer::Arc(int l, int t, int r, int b, int start16, int sweep16) {
  if (!FWriter) return;
  ApplyPen();
  // The writer wants points that give the directions of start and end, not angles. They are set at
  // the longer side's full length from the centre, outside the curve, which keeps rounding to
  // whole pixels from bending the direction much. For a box 0, 0, 100, 100 with start 0 and sweep
  // 1440, they are (150, 50) and (50, -50).
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rad = std::max(r - l, b - t);
  const double a0 = start16 / 16.0 * std::numbers::pi / 180,
               a1 = (start16 + sweep16) / 16.0 * std::numbers::pi / 180;
  auto px = [&](double a) { return static_cast<int>(std::lround(cx + rad * std::cos(a))); };
  // The sine is subtracted because y grows downwards while angles run counter-clockwise.
  auto py = [&](double a) { return static_cast<int>(std::lround(cy - rad * std::sin(a))); };
  // The metafile's arc runs counter-clockwise from start to end; a negative sweep swaps them.
  if (sweep16 >= 0)
    FWriter->Arc(l, t, r, b, px(a0), py(a0), px(a1), py(a1));
  else
    FWriter->Arc(l, t, r, b, px(a1), py(a1), px(a0), py(a0));
}

void TEmfTreeRenderer::Ellipse(const TRect& r) {
  if (!FWriter) return;
  ApplyPen();
  ApplyBrush();
  FWriter->Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

void TEmfTreeRenderer::Square(int x, int y, int size, double, bool) {
  if (!FWriter) return;
  ApplyPen();
  ApplyBrush();
  // The writer takes the right and bottom edges, where Qt took a width and height.
  FWriter->Rectangle(x, y, x + size, y + size);
}

}  // namespace kest
