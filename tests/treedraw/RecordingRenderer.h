/*
 * Each drawing override turns its arguments into one record through Add, which copies the canvas
 * state at that moment, so pen, brush, font and mode have to be set before the primitive is drawn.
 * Tests then read the records in drawing order, or pick them by kind or by text.
 */
#pragma once
// A renderer that keeps every primitive with the pen, brush and font in force at the call.
#include <string>
#include <vector>

#include "treedraw/TreeRenderer.h"

namespace kest::test {

struct TRecordedCall {
  std::string kind;  // "text", "polyline", "polygon", "bezier", "arc", "ellipse", "draw"
  std::vector<TRenderPoint> points;
  std::string text;
  int angle = 0;
  TTreePen pen;
  TTreeBrush brush;
  TTreeFont font;
  TTreePenMode mode = pmCopy;
  TRect rect{};
};

class TRecordingRenderer : public TAbstractTreeRenderer {
 public:
  using TAbstractTreeRenderer::TAbstractTreeRenderer;
  std::vector<TRecordedCall> calls;

  std::vector<TRecordedCall> Of(const std::string& kind) const {
    std::vector<TRecordedCall> out;
    for (const auto& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  // The pointer leads into calls, so recording anything more may leave it dangling; null means no
  // such text was drawn.
  const TRecordedCall* Text(const std::string& text) const {
    for (const auto& c : calls)
      if (c.kind == "text" && c.text == text) return &c;
    return nullptr;
  }

  void TextOut(int x, int y, const std::string& text, int angle) override {
    Add("text", {{x, y}}).text = text;
    calls.back().angle = angle;
  }
  // high is the last index, not a count: high = 3 copies the four points p[0] to p[3].
  void Polyline(const TRenderPoint* p, int high) override { Add("polyline", {p, p + high + 1}); }
  void Polygon(const TRenderPoint* p, int high) override { Add("polygon", {p, p + high + 1}); }
  void RoundRect(const TRect& r, bool, int, int) override { Add("roundrect", {}).rect = r; }
  void PolyBezier(const TRenderPoint* p, int, int numPts, bool, bool) override {
    Add("bezier", {p, p + numPts});
  }
  void Draw(int x, int y, const TAttribImage&) override { Add("draw", {{x, y}}); }
  void Arc(int l, int t, int r, int b, int start16, int sweep16) override {
    // The two angles are kept as a single point, start in x and sweep in y, with the bounds in
    // rect.
    Add("arc", {{start16, sweep16}}).rect = {l, t, r, b};
  }
  void Ellipse(const TRect& r) override { Add("ellipse", {}).rect = r; }
  void Square(int x, int y, int, double, bool) override { Add("square", {{x, y}}); }

 private:
  TRecordedCall& Add(const std::string& kind, std::vector<TRenderPoint> pts) {
    TRecordedCall c;
    c.kind = kind;
    c.points = std::move(pts);
    c.pen = FCanvas->Pen;
    c.brush = FCanvas->Brush;
    c.font = FCanvas->Font;
    c.mode = FCanvas->Mode;
    calls.push_back(std::move(c));
    return calls.back();
  }
};

}  // namespace kest::test
