/*
 * Turns drawing primitives into SVG text and picks the renderer for a drawing target.
 * BeginDocument starts an in-memory buffer, the primitives append elements to it through Line, and
 * EndDocument writes the whole text to disk; outside that pair the primitives write nothing. Pen,
 * brush and font are read at each call, so they must be set before it. An arc goes from box and
 * angles to short circular pieces and then to cubic curves, which PolyBezier emits.
 */
#include "treedraw/TreeRenderer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"

namespace kest {

int TTreeDrawState::FontHeight() const {
  return Measure ? std::abs(Measure->FontHeight(Font)) : std::abs(Font.Size);
}

int TTreeDrawState::TextWidth(const std::string& text) const {
  if (!Measure) return 0;
  Measure->SetFont(Font);
  return Measure->TextWidth(text);
}

// The canvas interface measures heights by font; a run of text is as high as its font.
int TTreeDrawState::TextHeight() const {
  return FontHeight();
}

TColor ResolveTreeColor(TColor c) {
  if (c == clGrayText) return 0x808080;
  if (c == clDefault) return 0;
  return c & 0xFFFFFF;
}

// The end angle comes before the start angle. The control points are worked out as if the middle
// of the arc lay on the x axis, where they are (u, v) and (u, -v), and are then turned by m.
TArcData::TArcData(TRenderPoint centre, double e, double s, double r) : Centre(centre) {
  const double h = (e - s) / 2;
  const double m = s + h;
  const double k = 0.5522847498 * std::tan(h);
  auto at = [&](double dx, double dy) {
    return TRenderPoint{centre.x + static_cast<int32_t>(Round(dx)),
                        centre.y + static_cast<int32_t>(Round(dy))};
  };
  P[0] = at(r * std::cos(s), r * std::sin(s));
  const double u = r * std::cos(h) + k * r * std::sin(h);
  const double v = k * r * std::cos(h) - r * std::sin(h);
  P[1] = at(u * std::cos(m) - v * std::sin(m), u * std::sin(m) + v * std::cos(m));
  P[2] = at(u * std::cos(m) + v * std::sin(m), u * std::sin(m) - v * std::cos(m));
  P[3] = at(r * std::cos(e), r * std::sin(e));
}

// A full turn is kept: 3600 gives 360, while 3650 loses one turn and gives 5. A tie such as 25
// gives 2.
int TAbstractTreeRenderer::AngleToDegrees(int angle) const {
  if (angle == 0) return 0;
  double a = angle;
  if (a > 0)
    while (a > 3600) a -= 3600;
  else
    while (a < -3600) a += 3600;
  return static_cast<int>(Round(a / 10));
}

// Input is in sixteenths of a degree. The flip of the y axis negates the angles, and b is never
// below a, whichever way the sweep ran. Start 1440 and sweep 720, that is 90 and 45 degrees, give
// a = 360 - 90 - 45 = 225 and b = 270.
void TAbstractTreeRenderer::MirrorArcAngles(int start16, int sweep16, double& a, double& b) {
  const double s = start16 / 16.0;
  const double t = sweep16 / 16.0;
  if (s >= 0 && t >= 0)
    a = 360 - s - std::fabs(t);
  else if (s >= 0)
    a = 360 - s;
  else if (t >= 0)
    a = 360 - std::fabs(t) + std::fabs(s);
  else
    a = std::fabs(s);
  b = a + std::fabs(t);
}

// Walks from a towards b in either direction and returns nothing when they are equal. A sweep of
// 100 degrees yields pieces of 45, 45 and 10.
std::vector<TArcData> TAbstractTreeRenderer::SplitArc(TRenderPoint centre, double a, double b, double r) {
  std::vector<TArcData> result;
  const double dir = a < b ? 1 : -1;
  double remaining = std::fabs(b - a);
  double start = a;
  while (remaining > 0.00001) {
    const double span = std::min(remaining, std::numbers::pi / 4);
    const double end = start + dir * span;
    result.emplace_back(centre, end, start, r);
    remaining -= span;
    // The next piece starts from the very same double, so both round the joint to the same pixel
    // and leave no gap.
    start = end;
  }
  return result;
}

std::vector<TArcData> TAbstractTreeRenderer::BuildArcSegments(int left, int top, int right, int bottom,
                                                              int start16, int sweep16) {
  const int w = right - left, h = bottom - top;
  const TRenderPoint centre{left + static_cast<int32_t>(Round(w / 2.0)),
                            top + static_cast<int32_t>(Round(h / 2.0))};
  // One radius serves both axes, the mean of half the width and half the height: a box of 100 by
  // 60 gives a circle of radius 40.
  const double r = (w / 2.0 + h / 2.0) / 2;
  double a, b;
  MirrorArcAngles(start16, sweep16, a, b);
  const double toRad = std::numbers::pi / 180;
  return SplitArc(centre, a * toRad, b * toRad, r);
}

// The SVG writer.

void TSvgTreeRenderer::BeginDocument(const std::string& fileName, int width, int height) {
  // The old file stays until the whole new one replaces it; a folder that is not there fails at once.
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  // With an error_code the folder test answers false on trouble instead of throwing its own
  // exception type, so callers see EKestError.
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
    throw EKestError("Cannot create file \"" + fileName + "\"");
  FFile.str({});
  // Emptying the text does not reset a stream's error flags; left set, they would make the first
  // Line of a new document throw.
  FFile.clear();
  FFileName = fileName;
  FActive = true;
  const auto slash = fileName.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const std::string w = std::to_string(width), h = std::to_string(height);
  Line(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "version=\"1.1\" "
      "width=\"" +
      w + "\" height=\"" + h + "\" name=\"" + EscapeXml(base) + "\" y=\"0\" viewBox=\"0 0 " + w + " " + h +
      "\">");
  Line("<polyline points=\"" + w + "," + h + " 0," + h + " 0,0 " + w + ",0 " + w + "," + h +
       "\" fill=\"white\" />");
}

void TSvgTreeRenderer::EndDocument() {
  if (!FActive) return;
  // Cleared before the write, so after a failure a second call returns at once instead of writing
  // again.
  FActive = false;
  FFile << "</svg>\n";
  const std::string text = FFile.str();
  FFile.str({});
  try {
    WriteFileAtomically(FFileName, text);
  } catch (const std::exception&) {
    throw EKestError("Cannot write file \"" + FFileName + "\"");
  }
}

void TSvgTreeRenderer::Line(const std::string& text) {
  FFile << text << '\n';
  if (!FFile) throw EKestError("Cannot write file \"" + FFileName + "\"");
}

std::string TSvgTreeRenderer::SvgColor(TColor c) {
  if (c == clDefault) return "";
  c = ResolveTreeColor(c);
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", Red(c), Green(c), Blue(c));
  return buf;
}

std::string TSvgTreeRenderer::SvgDashArray(TFPPenStyle style) {
  switch (style) {
    case psDash:
      return "stroke-dasharray=\"4\"";
    case psDot:
      return "stroke-dasharray=\"2\"";
    case psDashDot:
      return "stroke-dasharray=\"4 2\"";
    case psDashDotDot:
      return "stroke-dasharray=\"4 2 2\"";
    default:
      return "";
  }
}

std::string TSvgTreeRenderer::EscapeXml(const std::string& text) {
  return XmlEscape(text);
}

// The argument high is the index of the last point, not a count: 3 writes four points.
std::string TSvgTreeRenderer::Points(const TRenderPoint* p, int high) const {
  std::string s;
  for (int i = 0; i <= high; ++i) {
    if (i) s += ' ';
    s += std::to_string(p[i].x) + "," + std::to_string(p[i].y);
  }
  return s;
}

// A clear brush paints white, so the shape still hides what lies under it.
std::string TSvgTreeRenderer::Fill() const {
  return FCanvas->Brush.Style == bsClear ? "white" : SvgColor(FCanvas->Brush.Color);
}

void TSvgTreeRenderer::TextOut(int x, int y, const std::string& text, int angle) {
  if (!FActive) return;
  const int fh = FCanvas->FontHeight();
  // SVG places text by its baseline, so level text moves down by the font height and right by a
  // quarter of it: height 12 shifts it by 12 and 3. Turned text keeps the given point, which is
  // also its pivot.
  if (angle == 0) {
    x += fh / 4;
    y += fh;
  }
  const std::string xs = std::to_string(x), ys = std::to_string(y);
  std::string line = "<text x=\"" + xs + "\" y=\"" + ys + "\" ";
  // SVG turns clockwise for positive angles, so 900 tenths, a quarter turn counterclockwise,
  // become a rotation of 270.
  if (angle != 0)
    line +=
        "transform=\"rotate(" + std::to_string(360 - AngleToDegrees(angle)) + " " + xs + "," + ys + ")\" ";
  line += "fill=\"" + SvgColor(FCanvas->Font.Color) + "\" font-size=\"" + std::to_string(fh) +
          "\" font-family=\"" + EscapeXml(FCanvas->Font.Name) + "\" >" + EscapeXml(text) + "</text>";
  Line(line);
}

void TSvgTreeRenderer::Polyline(const TRenderPoint* p, int high) {
  if (!FActive || high < 0) return;
  std::string dash = SvgDashArray(FCanvas->Pen.Style);
  if (!dash.empty()) dash += ' ';
  const std::string tail = dash + "stroke=\"" + SvgColor(FCanvas->Pen.Color) + "\" stroke-width=\"" +
                           std::to_string(FCanvas->Pen.Width) + "\" stroke-linecap=\"square\"/>";
  // Longer runs need a fill of none, because SVG would otherwise fill the shape in black.
  if (high == 1)
    Line("<line x1=\"" + std::to_string(p[0].x) + "\" y1=\"" + std::to_string(p[0].y) + "\" x2=\"" +
         std::to_string(p[1].x) + "\" y2=\"" + std::to_string(p[1].y) + "\" " + tail);
  else
    Line("<polyline points=\"" + Points(p, high) + "\" fill=\"none\" " + tail);
}

void TSvgTreeRenderer::Polygon(const TRenderPoint* p, int high) {
  if (!FActive || high < 0) return;
  Line("<polygon points=\"" + Points(p, high) + "\" fill=\"" + Fill() + "\" stroke=\"" +
       SvgColor(FCanvas->Pen.Color) + "\" stroke-width=\"" + std::to_string(FCanvas->Pen.Width) +
       "\" stroke-linecap=\"square\"/>");
}

// An unfilled box is painted white, where PolyBezier and Square write none; the brush style is not
// consulted.
void TSvgTreeRenderer::RoundRect(const TRect& r, bool filled, int rx, int ry) {
  if (!FActive) return;
  Line("<rect x=\"" + std::to_string(r.Left) + "\" y=\"" + std::to_string(r.Top) + "\" rx=\"" +
       std::to_string(rx) + "\" ry=\"" + std::to_string(ry) + "\" width=\"" +
       std::to_string(r.Right - r.Left) + "\" height=\"" + std::to_string(r.Bottom - r.Top) + "\" fill=\"" +
       (filled ? SvgColor(FCanvas->Brush.Color) : "white") + "\" stroke=\"" + SvgColor(FCanvas->Pen.Color) +
       "\" stroke-width=\"" + std::to_string(FCanvas->Pen.Width) + "\" stroke-linecap=\"square\"/>");
}

// Continuous curves share end points, so 7 points give two curves, starting at 0 and 3; separate
// curves take four points each. Points that do not complete a curve are dropped. Each curve is a
// path of its own, so a fill covers that curve's area only.
void TSvgTreeRenderer::PolyBezier(const TRenderPoint* p, int /*high*/, int numPts, bool filled,
                                  bool continuous) {
  if (!FActive || numPts < 4) return;
  const std::string head = "<path fill=\"" + (filled ? SvgColor(FCanvas->Brush.Color) : std::string("none")) +
                           "\" stroke=\"" + SvgColor(FCanvas->Pen.Color) + "\" stroke-width=\"" +
                           std::to_string(FCanvas->Pen.Width) + "\" d=\"";
  const int step = continuous ? 3 : 4;
  auto pt = [&](int i) { return std::to_string(p[i].x) + "," + std::to_string(p[i].y); };
  for (int i = 0; i + 3 < numPts; i += step)
    Line(head + "M" + pt(i) + " C" + pt(i + 1) + " " + pt(i + 2) + " " + pt(i + 3) + "\" />");
}

void TSvgTreeRenderer::Arc(int left, int top, int right, int bottom, int start16, int sweep16) {
  for (const TArcData& seg : BuildArcSegments(left, top, right, bottom, start16, sweep16))
    PolyBezier(seg.P, 3, 4, false, false);
}

void TSvgTreeRenderer::Ellipse(const TRect& r) {
  if (!FActive) return;
  const int rx = static_cast<int>(Round((r.Right - r.Left) / 2.0));
  const int ry = static_cast<int>(Round((r.Bottom - r.Top) / 2.0));
  Line("<ellipse cx=\"" + std::to_string(r.Left + rx) + "\" cy=\"" + std::to_string(r.Top + ry) + "\" rx=\"" +
       std::to_string(rx) + "\" ry=\"" + std::to_string(ry) + "\" fill=\"" + Fill() + "\" stroke=\"" +
       SvgColor(FCanvas->Pen.Color) + "\" />");
}

// The point is the top-left corner and size is half the side; the angle has no effect.
void TSvgTreeRenderer::Square(int x, int y, int size, double /*angle*/, bool filled) {
  if (!FActive) return;
  Line("<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
       std::to_string(2 * size) + "\" height=\"" + std::to_string(2 * size) + "\" fill=\"" +
       (filled ? SvgColor(FCanvas->Brush.Color) : std::string("none")) + "\" stroke=\"" +
       SvgColor(FCanvas->Pen.Color) + "\" />");
}

namespace {
TTreeRendererFactory& Factory() {
  static TTreeRendererFactory f;
  return f;
}
TTreePictureServices& Services() {
  static TTreePictureServices s;
  return s;
}
}  // namespace

void SetTreeRendererFactory(TTreeRendererFactory factory) {
  Factory() = std::move(factory);
}

// The installed factory is asked first and can replace the SVG writer too; a null from it falls
// through to the built-in choice. The SVG writer keeps the bare state pointer, so the state must
// outlive it.
std::unique_ptr<TAbstractTreeRenderer> MakeTreeRenderer(TTreeDrawingTarget target, TTreeDrawState* state) {
  if (Factory())
    if (auto r = Factory()(target, state)) return r;
  if (target == dtSvg) return std::make_unique<TSvgTreeRenderer>(state);
  return nullptr;
}

void SetTreePictureServices(TTreePictureServices services) {
  Services() = std::move(services);
}

// Refers to the shared object, so a later SetTreePictureServices shows through it.
const TTreePictureServices& TreePictureServices() {
  return Services();
}

}  // namespace kest
