#pragma once
// Drawing styles, fonts and colours as the text that option pages, sessions and settings files carry, and a
// few geometry routines. Fonts are plain records and colours 32-bit 0x00BBGGRR values, so that engine code
// stays free of the window toolkit.
#include <cstdint>
#include <string>

#include "core/KestConsts.h"

namespace kest {

enum TNodeMarkerShape {
  msNone,
  msOpenCircle,
  msFilledCircle,
  msOpenSquare,
  msFilledSquare,
  msOpenUpTriangle,
  msFilledUpTriangle,
  msOpenDownTriangle,
  msFilledDownTriangle,
  msOpenDiamond,
  msFilledDiamond
};
enum TBranchOption { boFullBranch, boHalfBranch, boNoBranch, boBranchOnly };
enum TBracketStyle { brsSquare, brsLine, brsNone };
enum TGraphicAlign { gaLeft, gaRight, gaTop, gaBottom };
enum TFPPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psinsideFrame, psPattern, psClear };
enum TFPBrushStyle {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross,
  bsImage,
  bsPattern
};

// Font-style bits as files store them.
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;

struct TFontRecord {
  std::string Name;
  int Size = 10;
  TFontStyles Style = 0;
  bool operator==(const TFontRecord&) const = default;
};

TNodeMarkerShape StringToMarkerShape(const std::string& text);
std::string MarkerShapeToString(int shape);
// Raises EKestError "invalid branch option string" for an unknown text.
TBranchOption StringToBranchOption(const std::string& text);
std::string BranchOptionToString(int option);
TBracketStyle StringToBracketStyle(const std::string& text);
std::string BracketStyleToString(int style);
TGraphicAlign StringToGraphicAlign(const std::string& text);
std::string GraphicAlignToString(int align);
TFPPenStyle StringToPenStyle(const std::string& text);
std::string PenStyleToString(int style);
TFPBrushStyle StringToBrushStyle(const std::string& text);
std::string BrushStyleToString(int style);

TFPPenStyle IntToPenStyle(int value);
TFPBrushStyle IntToBrushStyle(int value);
TFontStyles IntToFontStyles(int value);

std::string FontToCss(const TFontRecord& font);
// False, with the font unchanged, when the text is malformed; a family that is not installed keeps the
// font's name but the other keys still apply.
bool CssToFont(TFontRecord& font, const std::string& css);
// The first installed family of a CSS family list, spelled as installed; empty when none is.
std::string FirstInstalledFontFamily(const std::string& families);

std::string ColorToHtmlHex(TColor color);
std::string ColorToCssRgb(TColor color);
// Trims text to its leading hexadecimal-looking run (after a "#") and reports its length; three or six
// hexadecimal digits give a colour, anything else the default.
TColor HtmlHexToColor(std::string& text, int& length, TColor defaultColor);
std::string MarkerShapeHtmlEntity(int shape);
std::string MarkerShapeLink(int shape, TColor color);

bool IsPointInRect(TPoint p, const TRect& r, bool inclusive);
int RectWidth(const TRect& r);
int RectHeight(const TRect& r);
double PointDistance(TPoint a, TPoint b);

}  // namespace kest
