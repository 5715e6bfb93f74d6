#pragma once
// The drawing primitives every tree picture goes through, and the SVG writer. The drawing code sets the
// pen, brush and font of a TTreeDrawState and then calls a primitive; each renderer reads them at the call.
// The screen, bitmap, PDF and metafile renderers need the window toolkit: the window layer installs a
// factory that makes them.
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/TreeCanvas.h"

namespace kest {

enum TTreePenCap { pcSquare, pcRound, pcFlat };
// pmNotCopy paints the inverse of the pen colour (an inverting mark).
enum TTreePenMode { pmCopy, pmNotXor, pmNotCopy };

// What a renderer reads at each primitive; Measure gives text extents in the current font.
struct TTreeDrawState {
  TTreePen Pen;
  TTreeBrush Brush;
  TTreeFont Font;
  TTreePenCap Cap = pcSquare;
  TTreePenMode Mode = pmCopy;
  ITreeCanvas* Measure = nullptr;
  int FontHeight() const;
  int TextWidth(const std::string& text) const;
  int TextHeight() const;
};

struct TRenderPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const TRenderPoint&) const = default;
};

// One cubic segment of an arc: P[0] start, P[1] and P[2] control points, P[3] end.
struct TArcData {
  TRenderPoint P[4];
  TRenderPoint Centre;
  TArcData(TRenderPoint centre, double endAngle, double startAngle, double r);
};

// System colours resolved to RGB (0x00BBGGRR), for targets that have no system palette.
TColor ResolveTreeColor(TColor c);

class TAbstractTreeRenderer {
 public:
  explicit TAbstractTreeRenderer(TTreeDrawState* canvas) : FCanvas(canvas) {}
  virtual ~TAbstractTreeRenderer() = default;
  void SetCanvas(TTreeDrawState* canvas) { FCanvas = canvas; }
  TTreeDrawState* Canvas() const { return FCanvas; }

  // Tenths of a degree to whole degrees, reduced into -360..360, ties to even.
  virtual int AngleToDegrees(int angle) const;
  virtual void TextOut(int x, int y, const std::string& text, int angle) = 0;
  virtual void Polyline(const TRenderPoint* points, int high) = 0;
  virtual void Polygon(const TRenderPoint* points, int high) = 0;
  // The brush decides the fill on every target.
  void PolygonFill(const TRenderPoint* points, int high, bool /*filled*/) { Polygon(points, high); }
  virtual void RoundRect(const TRect& r, bool filled, int rx, int ry) = 0;
  virtual void PolyBezier(const TRenderPoint* points, int high, int numPts, bool filled, bool continuous) = 0;
  virtual void Draw(int x, int y, const TAttribImage& picture) = 0;
  virtual void Arc(int left, int top, int right, int bottom, int start16, int sweep16) = 0;
  virtual void Ellipse(const TRect& r) = 0;
  virtual void Square(int x, int y, int size, double angle, bool filled) = 0;

  // Start and end angles in degrees for a y axis pointing down.
  static void MirrorArcAngles(int start16, int sweep16, double& a, double& b);
  // a and b in radians; segments of at most 45 degrees.
  static std::vector<TArcData> SplitArc(TRenderPoint centre, double a, double b, double r);
  static std::vector<TArcData> BuildArcSegments(int left, int top, int right, int bottom, int start16,
                                                int sweep16);

 protected:
  TTreeDrawState* FCanvas;
};

class TSvgTreeRenderer : public TAbstractTreeRenderer {
 public:
  using TAbstractTreeRenderer::TAbstractTreeRenderer;
  // Raises EKestError when the file cannot be created.
  void BeginDocument(const std::string& fileName, int width, int height);
  void EndDocument();
  bool Active() const { return FActive; }

  void TextOut(int x, int y, const std::string& text, int angle) override;
  void Polyline(const TRenderPoint* points, int high) override;
  void Polygon(const TRenderPoint* points, int high) override;
  void RoundRect(const TRect& r, bool filled, int rx, int ry) override;
  void PolyBezier(const TRenderPoint* points, int high, int numPts, bool filled, bool continuous) override;
  void Draw(int, int, const TAttribImage&) override {}
  void Arc(int left, int top, int right, int bottom, int start16, int sweep16) override;
  void Ellipse(const TRect& r) override;
  void Square(int x, int y, int size, double angle, bool filled) override;

  static std::string SvgColor(TColor c);
  static std::string SvgDashArray(TFPPenStyle style);
  static std::string EscapeXml(const std::string& text);

 private:
  void Line(const std::string& text);
  std::string Points(const TRenderPoint* points, int high) const;
  std::string Fill() const;
  std::ostringstream FFile;
  std::string FFileName;
  bool FActive = false;
};

enum TTreeDrawingTarget : uint8_t { dtBitmap = 0, dtPdf = 1, dtSvg = 2, dtMetafile = 3 };

// Makes the renderer of a drawing target over a state; null for a target the factory does not serve.
using TTreeRendererFactory =
    std::function<std::unique_ptr<TAbstractTreeRenderer>(TTreeDrawingTarget, TTreeDrawState*)>;
// The window layer installs its factory; without one only the SVG renderer exists.
void SetTreeRendererFactory(TTreeRendererFactory factory);
std::unique_ptr<TAbstractTreeRenderer> MakeTreeRenderer(TTreeDrawingTarget target, TTreeDrawState* state);

class TTreeCustomControl;
// The picture files and the clipboard picture need the window toolkit; the window layer installs them.
enum TTreeImageKind { tikPNG, tikTIFF, tikBMP, tikPDF, tikEMF };
struct TTreePictureServices {
  std::function<bool(TTreeCustomControl&, const std::string&, TTreeImageKind)> Save;
  std::function<bool(TTreeCustomControl&)> CopyToClipboard;
};
void SetTreePictureServices(TTreePictureServices services);
const TTreePictureServices& TreePictureServices();

}  // namespace kest
