#pragma once
// An enhanced-metafile file of our own making: the header, the drawing records a tree picture needs (pens,
// brushes, fonts, lines, polygons, Bezier curves, arcs, ellipses, rectangles, wide text) and device-
// independent bitmaps for node pictures, written once the drawing is done.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kest {

struct TEmfPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class TEmfWriter {
 public:
  enum TPenStyle { epSolid, epDash, epDot, epDashDot, epDashDotDot, epNull };
  enum TCap { ecSquare, ecRound, ecFlat };
  // Record types, as the file stores them.
  enum TRecordType : uint32_t {
    emrHeader = 1,
    emrPolyBezier = 2,
    emrPolygon = 3,
    emrPolyline = 4,
    emrEof = 14,
    emrSetWindowExtEx = 9,
    emrSetViewportExtEx = 11,
    emrSetMapMode = 17,
    emrSetBkMode = 18,
    emrSetTextAlign = 22,
    emrSetTextColor = 24,
    emrSetBkColor = 25,
    emrSelectObject = 37,
    emrCreateBrushIndirect = 39,
    emrDeleteObject = 40,
    emrEllipse = 42,
    emrRectangle = 43,
    emrRoundRect = 44,
    emrArc = 45,
    emrStretchDIBits = 81,
    emrExtCreateFontIndirectW = 82,
    emrExtTextOutW = 84,
    emrExtCreatePen = 95,
  };
  // One drawing unit is one metafile unit; frame100thMm is the picture's size in 0.01 mm.
  TEmfWriter(const std::string& fileName, int width, int height, int frameWidth100thMm,
             int frameHeight100thMm);
  ~TEmfWriter();
  TEmfWriter(const TEmfWriter&) = delete;
  TEmfWriter& operator=(const TEmfWriter&) = delete;
  bool Ok() const;
  // Colours are 0x00BBGGRR.
  void SetPen(uint32_t color, int width, TPenStyle style, TCap cap);
  void SetBrush(uint32_t color, bool solid);
  void SetFont(const std::string& family, int pixelHeight, bool bold, bool italic, int escapementTenths,
               uint32_t color);
  void Polyline(const TEmfPoint* p, int count);
  void Polygon(const TEmfPoint* p, int count);
  void PolyBezier(const TEmfPoint* p, int count);
  void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
  void Ellipse(int left, int top, int right, int bottom);
  void Rectangle(int left, int top, int right, int bottom);
  void RoundRect(int left, int top, int right, int bottom, int rx, int ry);
  // Text with its top-left corner at x, y; each UTF-16 unit's advance comes from the font's metrics.
  void Text(int x, int y, const std::string& utf8);
  // A picture in its own size with its top-left corner at x, y: rows top first, 4 bytes B, G, R, 0 a pixel.
  void Picture(int x, int y, int width, int height, const std::vector<uint8_t>& bgrTopDown);
  // Writes the file; false when it could not be written.
  bool Close();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};

}  // namespace kest
