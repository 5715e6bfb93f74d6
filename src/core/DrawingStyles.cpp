/*
 * Translates drawing styles, fonts and colours to and from the text used for names, CSS and HTML,
 * and adds a few rectangle and point helpers. The enum conversions share one scheme: IndexOfName
 * finds a text's position in a name table and NameOf reads the table by ordinal, each caller
 * choosing its own fallback. CssToFont reads the declarations that FontToCss writes, and resolves
 * families through FirstInstalledFontFamily, which asks the UI services for the installed fonts.
 */
#include "core/DrawingStyles.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/StringUtils.h"
#include "core/UIServices.h"

namespace kest {

namespace {

// A position in this table is cast straight to the enum, so the names must keep the order of the
// enumerators. The same holds for the name tables below.
constexpr std::array<const char*, 11> kMarkerShapeNames = {
    "msNone",           "msOpenCircle",       "msFilledCircle",     "msOpenSquare",         "msFilledSquare",
    "msOpenUpTriangle", "msFilledUpTriangle", "msOpenDownTriangle", "msFilledDownTriangle", "msOpenDiamond",
    "msFilledDiamond"};
constexpr std::array<const char*, 4> kBranchOptionNames = {"boFullBranch", "boHalfBranch", "boNoBranch",
                                                           "boBranchOnly"};
constexpr std::array<const char*, 3> kBracketStyleNames = {"brsSquare", "brsLine", "brsNone"};
constexpr std::array<const char*, 4> kGraphicAlignNames = {"gaLeft", "gaRight", "gaTop", "gaBottom"};
constexpr std::array<const char*, 8> kPenStyleNames = {
    "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psinsideFrame", "psPattern", "psClear"};
// The brush styles that have a text form; bsImage and bsPattern have none.
constexpr std::array<const char*, 8> kBrushStyleNames = {"bsSolid",    "bsClear",     "bsHorizontal",
                                                         "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                                         "bsCross",    "bsDiagCross"};
// Indexed by the same ordinals as kMarkerShapeNames, so a new shape needs an entry in both.
constexpr std::array<const char*, 11> kMarkerShapeEntities = {"&emsp;", "&#9675", "&#9679", "&#9633",
                                                              "&#9632", "&#9651", "&#9650", "&#9661",
                                                              "&#9660", "&#9671", "&#9670"};

template <std::size_t N>
int IndexOfName(const std::array<const char*, N>& names, const std::string& text) {
  for (std::size_t i = 0; i < N; ++i)
    if (SameText(text, names[i])) return static_cast<int>(i);
  return -1;
}

// Takes a plain int because callers may hold a number that is no enumerator; such a value gets the
// text in other instead of reading outside the table.
template <std::size_t N>
const char* NameOf(const std::array<const char*, N>& names, int value, const char* other) {
  return value >= 0 && value < static_cast<int>(N) ? names[value] : other;
}

bool IsIdentChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHexDigit accepts. Setting bit 0x20 turns a capital into its small
// letter, so 'F' and 'f' both give 5 + 10 = 15.
int HexValue(char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

std::string WithoutChar(std::string s, char c) {
  std::erase(s, c);
  return s;
}

}  // namespace

TNodeMarkerShape StringToMarkerShape(const std::string& text) {
  const int i = IndexOfName(kMarkerShapeNames, text);
  return i < 0 ? msNone : static_cast<TNodeMarkerShape>(i);
}

std::string MarkerShapeToString(int shape) {
  // The fallback is not a name in the table, yet StringToMarkerShape still turns it into msNone,
  // as it does with other unknown text.
  return NameOf(kMarkerShapeNames, shape, "None");
}

TBranchOption StringToBranchOption(const std::string& text) {
  const int i = IndexOfName(kBranchOptionNames, text);
  // Unlike the other text conversions here, an unknown name raises instead of falling back to a
  // default.
  if (i < 0) throw EKestError("invalid branch option string");
  return static_cast<TBranchOption>(i);
}

std::string BranchOptionToString(int option) {
  return NameOf(kBranchOptionNames, option, "boFullBranch");
}

TBracketStyle StringToBracketStyle(const std::string& text) {
  const int i = IndexOfName(kBracketStyleNames, text);
  return i < 0 ? brsNone : static_cast<TBracketStyle>(i);
}

std::string BracketStyleToString(int style) {
  return NameOf(kBracketStyleNames, style, "brsNone");
}

TGraphicAlign StringToGraphicAlign(const std::string& text) {
  const int i = IndexOfName(kGraphicAlignNames, text);
  return i < 0 ? gaLeft : static_cast<TGraphicAlign>(i);
}

std::string GraphicAlignToString(int align) {
  return NameOf(kGraphicAlignNames, align, "");
}

TFPPenStyle StringToPenStyle(const std::string& text) {
  const int i = IndexOfName(kPenStyleNames, text);
  return i < 0 ? psSolid : static_cast<TFPPenStyle>(i);
}

std::string PenStyleToString(int style) {
  return NameOf(kPenStyleNames, style, "");
}

TFPBrushStyle StringToBrushStyle(const std::string& text) {
  const int i = IndexOfName(kBrushStyleNames, text);
  return i < 0 ? bsClear : static_cast<TFPBrushStyle>(i);
}

std::string BrushStyleToString(int style) {
  // Styles beyond the table are written as bsClear, so one that IntToBrushStyle accepts but that
  // has no name does not survive a round trip through text.
  return NameOf(kBrushStyleNames, style, "bsClear");
}

TFPPenStyle IntToPenStyle(int value) {
  return value >= psSolid && value <= psClear ? static_cast<TFPPenStyle>(value) : psSolid;
}

TFPBrushStyle IntToBrushStyle(int value) {
  return value >= bsSolid && value <= bsPattern ? static_cast<TFPBrushStyle>(value) : bsClear;
}

TFontStyles IntToFontStyles(int value) {
  // Masks off bits that stand for none of the four styles.
  return value & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
}

std::string FontToCss(const TFontRecord& font) {
  std::string css = Format("font-family: %s; font-size: %dpx;", "'" + font.Name + "'", font.Size);
  // Both decorations have to share one declaration, since in CSS a second text-decoration would
  // replace the first.
  const bool underline = font.Style & fsUnderline, strikeOut = font.Style & fsStrikeOut;
  if (underline && strikeOut)
    css += " text-decoration: underline line-through;";
  else if (underline)
    css += " text-decoration: underline;";
  else if (strikeOut)
    css += " text-decoration: line-through;";
  if (font.Style & fsBold) css += " font-weight: bold;";
  if (font.Style & fsItalic) css += "font-style: italic;";
  return css;
}

bool CssToFont(TFontRecord& font, const std::string& css) {
  try {
    // Parsing works on a copy, so the caller's font keeps its old values whenever the result is
    // false.
    TFontRecord copy = font;
    // Styles start cleared: bold, italic and the decorations are set only if the text names them,
    // whereas name and size carry over when absent.
    copy.Style = 0;
    TStringList pieces;
    SplitOnDelimiter(css, ';', pieces, false);
    for (int i = 0; i < pieces.Count(); ++i) {
      const TStringList parts = SplitOnChar(WithoutChar(pieces[i], ';'), ':', false);
      // A declaration must split into exactly a key and a value; one that does not rejects the
      // whole text. Unknown keys with a value are ignored.
      if (parts.Count() != 2) return false;
      const std::string key = Trim(parts[0]), value = Trim(parts[1]);
      if (SameText(key, "font-family")) {
        const std::string family = FirstInstalledFontFamily(value);
        // If none of the listed families is installed, the previous name is kept and parsing goes
        // on.
        if (!family.empty()) copy.Name = family;
      } else if (SameText(key, "font-size")) {
        // Drops the last two characters as the unit, so "12px" gives 12. The length test keeps the
        // subtraction from wrapping on shorter values.
        copy.Size = StrToInt(value.substr(0, value.size() < 2 ? 0 : value.size() - 2));
      } else if (SameText(key, "text-decoration")) {
        if (value.find("underline") != std::string::npos) copy.Style |= fsUnderline;
        if (value.find("line-through") != std::string::npos) copy.Style |= fsStrikeOut;
      } else if (SameText(key, "font-style")) {
        if (value.find("italic") != std::string::npos) copy.Style |= fsItalic;
      } else if (SameText(key, "font-weight")) {
        if (value.find("bold") != std::string::npos) copy.Style |= fsBold;
      }
    }
    font = copy;
    return true;
  } catch (const std::exception&) {
    // An exception on the way, such as from a size that is not a number, becomes a plain false.
    return false;
  }
}

// The order of the requested list decides, not that of the installed fonts. Quotes and surrounding
// blanks are removed before comparing, and the result is the installed font's own spelling.
std::string FirstInstalledFontFamily(const std::string& families) {
  const std::vector<std::string> installed = UI().InstalledFontFamilies();
  const TStringList names = SplitOnChar(families, ',', true);
  for (int i = 0; i < names.Count(); ++i) {
    const std::string name = Trim(WithoutChar(WithoutChar(names[i], '\''), '"'));
    for (const std::string& family : installed)
      if (SameText(family, name)) return family;
  }
  return "";
}

std::string ColorToHtmlHex(TColor color) {
  // clDefault stands for no particular colour, so it has no components to print.
  if (color == clDefault) return "";
  return "#" + IntToHex(Red(color), 2) + IntToHex(Green(color), 2) + IntToHex(Blue(color), 2);
}

std::string ColorToCssRgb(TColor color) {
  if (color == clDefault) return "";
  // The closing semicolon is part of the result, which MarkerShapeLink relies on to end its style
  // declaration.
  return Format("rgb(%d, %d, %d);", Red(color), Green(color), Blue(color));
}

// Also rewrites text to the bare digits and reports their count, even when defaultColor is
// returned. "#fa0;" becomes "fa0" with length 3 and gives the components 255, 170 and 0.
TColor HtmlHexToColor(std::string& text, int& length, TColor defaultColor) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  std::size_t run = 0;
  while (run < text.size() && IsIdentChar(text[run])) ++run;
  // Cuts at the first character that is not a letter, digit or underscore. Letters beyond f stay
  // in, so they count toward the length and are then refused by the digit check.
  text.resize(run);
  length = static_cast<int>(run);
  if (length != 3 && length != 6) return defaultColor;
  for (char c : text)
    if (!IsHexDigit(c)) return defaultColor;
  const auto component = [&](int i) {
    // In the short form a digit stands for itself doubled, and multiplying by 17 does that: a is
    // 10 and gives 170, the same as aa.
    return length == 6 ? HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]) : HexValue(text[i]) * 17;
  };
  return RGBToColor(component(0), component(1), component(2));
}

std::string MarkerShapeHtmlEntity(int shape) {
  return NameOf(kMarkerShapeEntities, shape, "&emsp;");
}

std::string MarkerShapeLink(int shape, TColor color) {
  // No marker means no link, only a space that keeps the width.
  if (shape == msNone) return "&emsp;";
  const char dq = '"';
  return Format("<a href=%s#%s style=%scolor: %s%s>%s</a>", dq, dq, dq, ColorToCssRgb(color), dq,
                MarkerShapeHtmlEntity(shape));
}

// The inclusive form counts all four edges as inside and the other form none, so a rectangle of
// zero width then contains no point. Edges must be in order: with Left greater than Right neither
// form matches.
bool IsPointInRect(TPoint p, const TRect& r, bool inclusive) {
  if (inclusive) return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
  return p.X > r.Left && p.X < r.Right && p.Y > r.Top && p.Y < r.Bottom;
}

int RectWidth(const TRect& r) {
  // The absolute value gives a usable width for a rectangle whose edges are swapped, which
  // IsPointInRect does not allow for.
  return std::abs(r.Right - r.Left);
}

int RectHeight(const TRect& r) {
  return std::abs(r.Bottom - r.Top);
}

double PointDistance(TPoint a, TPoint b) {
  // hypot avoids overflow in the squares; offsets of 3 and 4 give 5.
  return std::hypot(static_cast<double>(a.X - b.X), static_cast<double>(a.Y - b.Y));
}

}  // namespace kest
