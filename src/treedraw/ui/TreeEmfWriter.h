#pragma once
// An enhanced-metafile file written through libEMF. The library's Windows names stay inside the .cpp.
#include <cstdint>
#include <memory>
#include <string>

namespace kest {

struct TEmfPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class TEmfWriter {
 public:
  enum TPenStyle { epSolid, epDash, epDot, epDashDot, epDashDotDot, epNull };
  enum TCap { ecSquare, ecRound, ecFlat };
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
  void Text(int x, int y, const std::string& utf8);
  // Writes the file; false when it could not be written.
  bool Close();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};

}  // namespace kest
