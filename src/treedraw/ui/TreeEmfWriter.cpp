#include "treedraw/ui/TreeEmfWriter.h"

#include <cstdio>
#include <vector>

#include <libEMF/emf.h>

namespace kest {

struct TEmfWriter::TImpl {
  FILE* file = nullptr;
  HDC dc = 0;
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  std::vector<POINT> pts;
  const POINT* Convert(const TEmfPoint* p, int n) {
    pts.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pts[static_cast<size_t>(i)] = {p[i].x, p[i].y};
    return pts.data();
  }
  template <class H>
  void Replace(H& slot, H next) {
    SelectObject(dc, next);
    if (slot) DeleteObject(slot);
    slot = next;
  }
};

TEmfWriter::TEmfWriter(const std::string& fileName, int width, int height, int frameW, int frameH)
    : F(std::make_unique<TImpl>()) {
  F->file = std::fopen(fileName.c_str(), "wb");
  if (!F->file) return;
  RECT frame{0, 0, frameW, frameH};
  F->dc = CreateEnhMetaFileWithFILEA(0, F->file, &frame, nullptr);
  if (!F->dc) return;
  SetMapMode(F->dc, MM_ANISOTROPIC);
  SetWindowExtEx(F->dc, width, height, nullptr);
  SetViewportExtEx(F->dc, width, height, nullptr);
  SetBkMode(F->dc, TRANSPARENT);
  SetBkColor(F->dc, RGB(255, 255, 255));
  SetTextAlign(F->dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
}

TEmfWriter::~TEmfWriter() {
  Close();
}

bool TEmfWriter::Ok() const {
  return F->dc != 0;
}

void TEmfWriter::SetPen(uint32_t color, int width, TPenStyle style, TCap cap) {
  if (!F->dc) return;
  static const int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
  static const int kCaps[] = {PS_ENDCAP_SQUARE, PS_ENDCAP_ROUND, PS_ENDCAP_FLAT};
  LOGBRUSH lb{BS_SOLID, color, 0};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | kStyles[style] | kCaps[cap] | PS_JOIN_MITER, width < 1 ? 1 : width,
                          &lb, 0, nullptr);
  F->Replace(F->pen, pen);
}

void TEmfWriter::SetBrush(uint32_t color, bool solid) {
  if (!F->dc) return;
  HBRUSH b = solid ? CreateSolidBrush(color) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  SelectObject(F->dc, b);
  if (F->brush) DeleteObject(F->brush);
  F->brush = solid ? b : HBRUSH(0);
}

void TEmfWriter::SetFont(const std::string& family, int pixelHeight, bool bold, bool italic, int escapement,
                         uint32_t color) {
  if (!F->dc) return;
  LOGFONTA lf{};
  lf.lfHeight = -pixelHeight;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", family.c_str());
  F->Replace(F->font, CreateFontIndirectA(&lf));
  SetTextColor(F->dc, color);
}

void TEmfWriter::Polyline(const TEmfPoint* p, int n) {
  if (F->dc && n > 0) ::Polyline(F->dc, F->Convert(p, n), n);
}
void TEmfWriter::Polygon(const TEmfPoint* p, int n) {
  if (F->dc && n > 0) ::Polygon(F->dc, F->Convert(p, n), n);
}
void TEmfWriter::PolyBezier(const TEmfPoint* p, int n) {
  if (F->dc && n >= 4) ::PolyBezier(F->dc, F->Convert(p, n), static_cast<DWORD>(n));
}
void TEmfWriter::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (F->dc) ::Arc(F->dc, l, t, r, b, xs, ys, xe, ye);
}
void TEmfWriter::Ellipse(int l, int t, int r, int b) {
  if (F->dc) ::Ellipse(F->dc, l, t, r, b);
}
void TEmfWriter::Rectangle(int l, int t, int r, int b) {
  if (F->dc) ::Rectangle(F->dc, l, t, r, b);
}
// libEMF has no rounded rectangle record; no tree drawing asks for one.
void TEmfWriter::RoundRect(int l, int t, int r, int b, int, int) {
  Rectangle(l, t, r, b);
}

void TEmfWriter::Text(int x, int y, const std::string& utf8) {
  if (!F->dc || utf8.empty()) return;
  // UTF-8 to UTF-16 code units, as the metafile's wide text records hold them.
  std::vector<WCHAR> w;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += static_cast<size_t>(len);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      w.push_back(static_cast<WCHAR>(0xD800 + (cp >> 10)));
      w.push_back(static_cast<WCHAR>(0xDC00 + (cp & 0x3FF)));
    } else {
      w.push_back(static_cast<WCHAR>(cp));
    }
  }
  ExtTextOutW(F->dc, x, y, 0, nullptr, w.data(), static_cast<UINT>(w.size()), nullptr);
}

bool TEmfWriter::Close() {
  if (!F || !F->file) return false;
  bool ok = false;
  if (F->dc) {
    HENHMETAFILE mf = CloseEnhMetaFileWithFILE(F->dc);
    ok = mf != 0;
    if (mf) DeleteEnhMetaFile(mf);
    F->dc = 0;
    F->pen = 0;
    F->brush = 0;
    F->font = 0;
  }
  ok = std::fclose(F->file) == 0 && ok;
  F->file = nullptr;
  return ok;
}

}  // namespace kest
