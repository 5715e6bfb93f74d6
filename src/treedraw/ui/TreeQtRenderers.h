#pragma once
// The renderers that need Qt: the screen and bitmap renderer on a QPainter, the PDF renderer on QPdfWriter
// and the metafile renderer on our own metafile writer.
#include <QPainter>
#include <functional>
#include <memory>

#include "treedraw/TreeRenderer.h"
#include "treedraw/ui/TreeEmfWriter.h"
#include "treedraw/ui/TreeQtCanvas.h"

class QImage;
class QPdfWriter;

namespace kest {

// Draws on whatever QPainter it is given (a widget, a QImage, a PDF page).
class TQPainterTreeRenderer : public TAbstractTreeRenderer {
 public:
  using TAbstractTreeRenderer::TAbstractTreeRenderer;
  void SetPainter(QPainter* painter) { FPainter = painter; }
  QPainter* Painter() const { return FPainter; }

  void TextOut(int x, int y, const std::string& text, int angle) override;
  void Polyline(const TRenderPoint* points, int high) override;
  void Polygon(const TRenderPoint* points, int high) override;
  void RoundRect(const TRect& r, bool filled, int rx, int ry) override;
  void PolyBezier(const TRenderPoint* points, int high, int numPts, bool filled, bool continuous) override;
  void Draw(int x, int y, const TAttribImage& picture) override;
  void Arc(int left, int top, int right, int bottom, int start16, int sweep16) override;
  void Ellipse(const TRect& r) override;
  void Square(int x, int y, int size, double angle, bool filled) override;

 protected:
  // Applies the state's pen, brush and mode; false when there is nothing to draw on.
  bool Apply(bool withBrush);
  // Vector pages fill a clear-brushed polygon white, as the SVG writer does.
  bool FClearPolygonIsWhite = false;
  bool FDrawsPictures = true;
  QPainter* FPainter = nullptr;
  TQtFontCache FFonts;
};

class TBitmapTreeRenderer : public TQPainterTreeRenderer {
 public:
  using TQPainterTreeRenderer::TQPainterTreeRenderer;
};

class TTreeCustomControl;
// Runs draw with the control's screen renderer drawing on painter; the time-label overlap test reads backing
// when it is given. The renderer's painter and the overlap test are restored however draw ends.
void DrawWithPainter(TTreeCustomControl& c, QPainter& painter, const QImage* backing,
                     const std::function<void()>& draw);

class TPdfTreeRenderer : public TQPainterTreeRenderer {
 public:
  explicit TPdfTreeRenderer(TTreeDrawState* canvas);
  ~TPdfTreeRenderer() override;
  // A one-page document of width x height points written to fileName when FreeDocument is called after
  // the drawing; raises EKestError when the file cannot be opened.
  void BeginDocument(const std::string& fileName, int width, int height, const std::string& title,
                     const std::string& creator);
  // Ends the page and closes the file; false when nothing was written.
  bool FreeDocument();

 private:
  std::unique_ptr<QPdfWriter> FWriter;
  std::unique_ptr<QPainter> FOwnPainter;
  std::string FFileName;
};

class TEmfTreeRenderer : public TAbstractTreeRenderer {
 public:
  using TAbstractTreeRenderer::TAbstractTreeRenderer;
  void BeginDocument(const std::string& fileName, int width, int height);
  bool EndDocument();
  bool Active() const { return FWriter != nullptr; }

  void TextOut(int x, int y, const std::string& text, int angle) override;
  void Polyline(const TRenderPoint* points, int high) override;
  void Polygon(const TRenderPoint* points, int high) override;
  void RoundRect(const TRect& r, bool filled, int rx, int ry) override;
  void PolyBezier(const TRenderPoint* points, int high, int numPts, bool filled, bool continuous) override;
  void Draw(int x, int y, const TAttribImage& picture) override;
  void Arc(int left, int top, int right, int bottom, int start16, int sweep16) override;
  void Ellipse(const TRect& r) override;
  void Square(int x, int y, int size, double angle, bool filled) override;

 private:
  void ApplyPen();
  void ApplyBrush();
  std::unique_ptr<TEmfWriter> FWriter;
};

}  // namespace kest
