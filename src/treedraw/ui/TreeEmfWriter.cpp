#include "treedraw/ui/TreeEmfWriter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <string_view>

#include "core/AtomicFile.h"

namespace kest {

namespace {

// Stock objects are selected while a slot's own object is deleted and made again.
constexpr uint32_t kStockWhiteBrush = 0x80000000, kStockNullBrush = 0x80000005, kStockBlackPen = 0x80000007,
                   kStockSystemFont = 0x8000000D;
enum TSlot : uint32_t { kPenSlot = 1, kBrushSlot = 2, kFontSlot = 3, kHandles = 4 };
constexpr uint32_t kMapAnisotropic = 8, kTransparent = 1, kGeometricPen = 0x10000, kJoinMiter = 0x2000,
                   kBrushSolid = 0, kBrushNull = 1, kSrcCopy = 0x00CC0020;

struct TBounds {
  int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  void Add(int32_t x, int32_t y) {
    l = std::min(l, x);
    t = std::min(t, y);
    r = std::max(r, x);
    b = std::max(b, y);
  }
};

}  // namespace

struct TEmfWriter::TImpl {
  std::string FileName;
  int Width = 0, Height = 0, FrameW = 0, FrameH = 0;
  bool Open = false;
  std::vector<uint8_t> Out;
  uint32_t Records = 0;
  // What the slots hold, so that an unchanged pen, brush or font adds no records.
  std::vector<uint32_t> Pen, Brush, Font;
  QFont TextFont;
  int64_t TextColor = -1;

  void U32(uint32_t v) {
    for (int k = 0; k < 4; ++k) Out.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U16(uint16_t v) {
    Out.push_back(static_cast<uint8_t>(v));
    Out.push_back(static_cast<uint8_t>(v >> 8));
  }
  void F32(float v) {
    uint32_t u;
    static_assert(sizeof u == sizeof v);
    std::memcpy(&u, &v, sizeof u);
    U32(u);
  }
  void Rect(const TBounds& b) {
    I32(b.l);
    I32(b.t);
    I32(b.r);
    I32(b.b);
  }
  // Starts a record; the size is patched by End.
  size_t Begin(uint32_t type) {
    const size_t at = Out.size();
    U32(type);
    U32(0);
    return at;
  }
  void End(size_t at) {
    while (Out.size() % 4) Out.push_back(0);
    const uint32_t size = static_cast<uint32_t>(Out.size() - at);
    for (int k = 0; k < 4; ++k) Out[at + 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(size >> (8 * k));
    ++Records;
  }
  void Simple(uint32_t type, std::initializer_list<uint32_t> values) {
    const size_t at = Begin(type);
    for (uint32_t v : values) U32(v);
    End(at);
  }
  // The slot's old object goes (a stock object stands in meanwhile) and the new one is made and selected.
  void Replace(uint32_t slot, uint32_t stock, std::vector<uint32_t>& held, const std::vector<uint32_t>& next,
               const std::function<void()>& create) {
    if (held == next) return;
    if (!held.empty()) {
      Simple(emrSelectObject, {stock});
      Simple(emrDeleteObject, {slot});
    }
    create();
    Simple(emrSelectObject, {slot});
    held = next;
  }
  void Points(uint32_t type, const TEmfPoint* p, int n) {
    TBounds b;
    for (int i = 0; i < n; ++i) b.Add(p[i].x, p[i].y);
    const size_t at = Begin(type);
    Rect(b);
    U32(static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
      I32(p[i].x);
      I32(p[i].y);
    }
    End(at);
  }
  void Box(uint32_t type, int l, int t, int r, int b, std::initializer_list<int32_t> tail) {
    const size_t at = Begin(type);
    I32(l);
    I32(t);
    I32(r);
    I32(b);
    for (int32_t v : tail) I32(v);
    End(at);
  }
};

TEmfWriter::TEmfWriter(const std::string& fileName, int width, int height, int frameW, int frameH)
    : F(std::make_unique<TImpl>()) {
  F->FileName = fileName;
  F->Width = std::max(width, 1);
  F->Height = std::max(height, 1);
  F->FrameW = frameW;
  F->FrameH = frameH;
  // The file must be creatable now: the caller reports a name it cannot write before drawing. The probe
  // neither empties an old file nor follows it: the whole new one replaces it at the end.
  FILE* probe = std::fopen(fileName.c_str(), "ab");
  if (!probe) return;
  std::fclose(probe);
  F->Open = true;
  // The header is written in full by Close; its place is kept here.
  F->Out.assign(108, 0);
  F->Records = 1;
  F->Simple(emrSetMapMode, {kMapAnisotropic});
  F->Simple(emrSetWindowExtEx, {static_cast<uint32_t>(F->Width), static_cast<uint32_t>(F->Height)});
  F->Simple(emrSetViewportExtEx, {static_cast<uint32_t>(F->Width), static_cast<uint32_t>(F->Height)});
  F->Simple(emrSetBkMode, {kTransparent});
  F->Simple(emrSetBkColor, {0x00FFFFFF});
  // Top-left reference point, the current position not moved.
  F->Simple(emrSetTextAlign, {0});
}

TEmfWriter::~TEmfWriter() {
  Close();
}

bool TEmfWriter::Ok() const {
  return F->Open;
}

void TEmfWriter::SetPen(uint32_t color, int width, TPenStyle style, TCap cap) {
  if (!F->Open) return;
  static const uint32_t kStyles[] = {0, 1, 2, 3, 4, 5};
  static const uint32_t kCaps[] = {0x100, 0, 0x200};
  const uint32_t penStyle = kGeometricPen | kStyles[style] | kCaps[cap] | kJoinMiter;
  const uint32_t w = static_cast<uint32_t>(std::max(width, 1));
  F->Replace(kPenSlot, kStockBlackPen, F->Pen, {penStyle, w, color}, [&] {
    const size_t at = F->Begin(emrExtCreatePen);
    F->U32(kPenSlot);
    // No brush bitmap: its offsets and sizes are 0.
    for (int k = 0; k < 4; ++k) F->U32(0);
    F->U32(penStyle);
    F->U32(w);
    F->U32(kBrushSolid);
    F->U32(color);
    F->U32(0);  // hatch
    F->U32(0);  // no style entries
    F->End(at);
  });
}

void TEmfWriter::SetBrush(uint32_t color, bool solid) {
  if (!F->Open) return;
  const std::vector<uint32_t> next =
      solid ? std::vector<uint32_t>{kBrushSolid, color} : std::vector<uint32_t>{kBrushNull};
  if (F->Brush == next) return;
  // A clear brush is the stock hollow brush; the slot holds only solid brushes.
  const bool slotHeld = !F->Brush.empty() && F->Brush[0] == kBrushSolid;
  F->Simple(emrSelectObject, {solid ? kStockWhiteBrush : kStockNullBrush});
  if (slotHeld) F->Simple(emrDeleteObject, {kBrushSlot});
  F->Brush = next;
  if (!solid) return;
  const size_t at = F->Begin(emrCreateBrushIndirect);
  F->U32(kBrushSlot);
  F->U32(kBrushSolid);
  F->U32(color);
  F->U32(0);
  F->End(at);
  F->Simple(emrSelectObject, {kBrushSlot});
}

void TEmfWriter::SetFont(const std::string& family, int pixelHeight, bool bold, bool italic, int escapement,
                         uint32_t color) {
  if (!F->Open) return;
  const QString face = QString::fromStdString(family).left(31);
  std::vector<uint32_t> key = {static_cast<uint32_t>(pixelHeight), bold, italic,
                               static_cast<uint32_t>(escapement)};
  for (QChar ch : face) key.push_back(ch.unicode());
  F->Replace(kFontSlot, kStockSystemFont, F->Font, key, [&] {
    const size_t at = F->Begin(emrExtCreateFontIndirectW);
    F->U32(kFontSlot);
    F->I32(-pixelHeight);  // a negative height is the character height without the internal leading
    F->I32(0);
    F->I32(escapement);
    F->I32(escapement);
    F->I32(bold ? 700 : 400);
    const uint8_t flags[8] = {
        static_cast<uint8_t>(italic ? 1 : 0), 0, 0, 1 /* default charset */, 0, 0, 0, 0};
    F->Out.insert(F->Out.end(), flags, flags + 8);
    for (int k = 0; k < 32; ++k) F->U16(k < face.size() ? face[k].unicode() : 0);
    F->End(at);
  });
  if (F->TextColor != color) F->Simple(emrSetTextColor, {color});
  F->TextColor = color;
  F->TextFont = QFont(face);
  F->TextFont.setPixelSize(std::max(pixelHeight, 1));
  F->TextFont.setBold(bold);
  F->TextFont.setItalic(italic);
  F->TextFont.setKerning(false);
}

void TEmfWriter::Polyline(const TEmfPoint* p, int n) {
  if (F->Open && n > 0) F->Points(emrPolyline, p, n);
}
void TEmfWriter::Polygon(const TEmfPoint* p, int n) {
  if (F->Open && n > 0) F->Points(emrPolygon, p, n);
}
void TEmfWriter::PolyBezier(const TEmfPoint* p, int n) {
  if (F->Open && n >= 4) F->Points(emrPolyBezier, p, 1 + (n - 1) / 3 * 3);
}
void TEmfWriter::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (F->Open) F->Box(emrArc, l, t, r, b, {xs, ys, xe, ye});
}
void TEmfWriter::Ellipse(int l, int t, int r, int b) {
  if (F->Open) F->Box(emrEllipse, l, t, r, b, {});
}
void TEmfWriter::Rectangle(int l, int t, int r, int b) {
  if (F->Open) F->Box(emrRectangle, l, t, r, b, {});
}
void TEmfWriter::RoundRect(int l, int t, int r, int b, int rx, int ry) {
  if (F->Open) F->Box(emrRoundRect, l, t, r, b, {rx, ry});
}

void TEmfWriter::Text(int x, int y, const std::string& utf8) {
  if (!F->Open || utf8.empty()) return;
  const QString text = QString::fromStdString(utf8);
  const QFontMetricsF metrics(F->TextFont);
  // Advances rounded on the running sum, so that the run is as long as the font makes it.
  std::vector<int32_t> dx;
  double sum = 0;
  int32_t placed = 0;
  for (QChar ch : text) {
    sum += ch.isSurrogate() ? 0.0 : metrics.horizontalAdvance(ch);
    const int32_t next = static_cast<int32_t>(std::lround(sum));
    dx.push_back(next - placed);
    placed = next;
  }
  const int escapement = F->Font.size() > 3 ? static_cast<int>(F->Font[3]) : 0;
  const double a = escapement / 10.0 * std::numbers::pi / 180;
  const int h = F->TextFont.pixelSize();
  TBounds b;
  // The run's box turned about its reference point (the y axis points down).
  for (auto [u, v] : {std::pair{0, 0}, std::pair{placed, 0}, std::pair{0, h}, std::pair{placed, h}})
    b.Add(x + static_cast<int32_t>(std::lround(u * std::cos(a) + v * std::sin(a))),
          y + static_cast<int32_t>(std::lround(-u * std::sin(a) + v * std::cos(a))));
  const uint32_t n = static_cast<uint32_t>(text.size());
  const uint32_t offString = 76, offDx = offString + (2 * n + 3) / 4 * 4;
  const size_t at = F->Begin(emrExtTextOutW);
  F->Rect(b);
  F->U32(1);  // compatible graphics mode
  F->F32(0);
  F->F32(0);
  F->I32(x);
  F->I32(y);
  F->U32(n);
  F->U32(offString);
  F->U32(0);  // options: no clipping, no opaque box
  F->Rect(TBounds{0, 0, -1, -1});
  F->U32(offDx);
  for (QChar ch : text) F->U16(ch.unicode());
  while ((F->Out.size() - at) % 4) F->Out.push_back(0);
  for (int32_t d : dx) F->I32(d);
  F->End(at);
}

void TEmfWriter::Picture(int x, int y, int w, int h, const std::vector<uint8_t>& bgr) {
  if (!F->Open || w <= 0 || h <= 0 || bgr.size() < static_cast<size_t>(w) * h * 4) return;
  const uint32_t bits = static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4;
  const size_t at = F->Begin(emrStretchDIBits);
  F->Rect(TBounds{x, y, x + w - 1, y + h - 1});
  F->I32(x);
  F->I32(y);
  F->I32(0);
  F->I32(0);
  F->I32(w);
  F->I32(h);
  F->U32(80);  // the bitmap header follows the record's fixed part
  F->U32(40);
  F->U32(80 + 40);  // then the pixels
  F->U32(bits);
  F->U32(0);  // the colours are RGB values
  F->U32(kSrcCopy);
  F->I32(w);
  F->I32(h);
  // BITMAPINFOHEADER: 32 bits a pixel, not compressed, rows bottom first.
  F->U32(40);
  F->I32(w);
  F->I32(h);
  F->U16(1);
  F->U16(32);
  F->U32(0);
  F->U32(bits);
  for (int k = 0; k < 4; ++k) F->U32(0);
  for (int row = h - 1; row >= 0; --row) {
    const auto from = bgr.begin() + static_cast<std::ptrdiff_t>(row) * w * 4;
    F->Out.insert(F->Out.end(), from, from + static_cast<std::ptrdiff_t>(w) * 4);
  }
  F->End(at);
}

bool TEmfWriter::Close() {
  if (!F || !F->Open) return false;
  F->Open = false;
  TImpl& d = *F;
  // The end record: no palette; its last field repeats its size.
  const size_t eof = d.Begin(emrEof);
  d.U32(0);
  d.U32(16);
  d.U32(20);
  d.End(eof);
  // The header, in the place kept for it.
  std::vector<uint8_t> body(d.Out.begin() + 108, d.Out.end());
  d.Out.clear();
  const size_t at = d.Begin(emrHeader);
  d.Rect(TBounds{0, 0, d.Width - 1, d.Height - 1});
  d.Rect(TBounds{0, 0, d.FrameW, d.FrameH});
  d.U32(0x464D4520);  // " EMF"
  d.U32(0x00010000);
  d.U32(static_cast<uint32_t>(108 + body.size()));
  d.U32(d.Records);
  d.U16(kHandles);
  d.U16(0);
  d.U32(0);  // no description
  d.U32(0);
  d.U32(0);  // no palette
  // The reference device: the picture's own pixels at 96 to the inch.
  d.I32(d.Width);
  d.I32(d.Height);
  d.I32(static_cast<int32_t>(std::lround(d.Width * 25.4 / 96)));
  d.I32(static_cast<int32_t>(std::lround(d.Height * 25.4 / 96)));
  d.U32(0);  // no pixel format
  d.U32(0);
  d.U32(0);  // not OpenGL
  d.I32(static_cast<int32_t>(std::lround(d.Width * 25400.0 / 96)));
  d.I32(static_cast<int32_t>(std::lround(d.Height * 25400.0 / 96)));
  d.End(at);
  --d.Records;  // End counted the header, which Begin's caller already had counted
  d.Out.insert(d.Out.end(), body.begin(), body.end());
  try {
    WriteFileAtomically(d.FileName,
                        std::string_view(reinterpret_cast<const char*>(d.Out.data()), d.Out.size()));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kest
