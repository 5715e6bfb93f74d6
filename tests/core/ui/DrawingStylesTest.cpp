// Text forms of fonts, colours and drawing styles; fonts are looked up among the families Qt knows.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <functional>

#include "core/DrawingStyles.h"
#include "core/KestErrors.h"
#include "core/ui/DrawingStylesQt.h"
#include "core/ui/QtTestUI.h"

namespace kest {
namespace {

// One row of the table. Actual is a function rather than a finished string, so each conversion
// runs inside the loop, where a mismatch is reported with the row's name.
struct TTextFormCase {
  const char* Name;
  std::function<std::string()> Actual;
  std::string Expected;
};

// Puts a font into one comparable line. The style is a sum of bits: bold 1, italic 2, underline 4,
// strike-out 8, so "Old Family|12|4" is underlined.
std::string FontText(const TFontRecord& f) {
  return f.Name + "|" + std::to_string(f.Size) + "|" + std::to_string(f.Style);
}

// Works on its own copy of the font, so the caller's record can serve several rows. The result
// shows the success flag together with the font, which reveals whether a failed reading changed
// anything.
std::string CssReadBack(TFontRecord font, const std::string& css) {
  const bool ok = CssToFont(font, css);
  return (ok ? "true " : "false ") + FontText(font);
}

// Shows the three results of one call: the colour, the text after the call, which loses its "#"
// and any trailing part, and the number of digits found. An unusable text falls back to clDefault,
// which has no hex form, so the line then begins with a blank.
std::string HexToColor(std::string text) {
  // Starts at a value that no digit count can have, so a length left unset would show.
  int length = -1;
  const TColor c = HtmlHexToColor(text, length, clDefault);
  return ColorToHtmlHex(c) + " " + text + " " + std::to_string(length);
}

TEST(DrawingStyles, TextFormsOfTheCases) {
  // Has to exist before any family is looked up, and it stays alive until the loop over the table
  // has finished.
  test::TScriptedQtUI ui;
  // Without this family the rows that read it back would fail for a reason unrelated to the
  // conversions.
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
      << "fonts-dejavu-core is in the set-up list";
  const TFontRecord arial{"Arial", 9, fsBold | fsItalic};
  const TFontRecord dejaVu{"DejaVu Sans", 9, fsBold | fsItalic};
  // Its family, size and underline differ from what the CSS texts set, so each part that is taken
  // over or kept can be recognised.
  const TFontRecord plain{"Old Family", 12, fsUnderline};
  // Rows that read CSS start from the plain font. A text naming a size or weight but no decoration
  // clears the underline, so style 4 becomes 0 or 1. A faulty piece rejects the whole text:
  // "font-size: 9px; bold" leaves the size at 12. Three hex digits are doubled one by one, F0A
  // giving FF00AA, and five digits give no colour. Names are read in any letter case and written
  // in one fixed spelling.
  const TTextFormCase cases[] = {
      {"bold italic 9 px", [&] { return FontToCss(arial); },
       "font-family: 'Arial'; font-size: 9px; font-weight: bold;font-style: italic;"},
      {"read back with DejaVu Sans", [&] { return CssReadBack(plain, FontToCss(dejaVu)); },
       "true DejaVu Sans|9|3"},
      {"installed family in other letter case, quoted list",
       [&] { return CssReadBack(plain, "font-family: \"No Such\", 'dejavu sans'; font-size: 11px"); },
       "true DejaVu Sans|11|0"},
      {"uninstalled family keeps the name, applies the rest",
       [&] {
         // The unknown family leaves "Old Family" in place, yet the call succeeds and the size and
         // weight are applied.
         return CssReadBack(plain, "font-family: 'No Such Family'; font-size: 14px; font-weight: bold;");
       },
       "true Old Family|14|1"},
      {"underline and strike-out",
       [&] {
         // Both decorations share one entry, because in CSS a second text-decoration would replace
         // the first.
         return FontToCss({"DejaVu Sans", 8, fsUnderline | fsStrikeOut});
       },
       "font-family: 'DejaVu Sans'; font-size: 8px; text-decoration: underline line-through;"},
      {"decorations read back",
       [&] { return CssReadBack(plain, "text-decoration: underline line-through;"); },
       "true Old Family|12|12"},
      {"piece without a colon", [&] { return CssReadBack(plain, "font-size: 9px; bold"); },
       "false Old Family|12|4"},
      {"size that is no number", [&] { return CssReadBack(plain, "font-size: big;"); },
       "false Old Family|12|4"},
      {"#F0A", [] { return HexToColor("#F0A"); }, "#FF00AA F0A 3"},
      {"six digits, trailing text cut", [] { return HexToColor("#12ab9F;color"); }, "#12AB9F 12ab9F 6"},
      {"five hex digits", [] { return HexToColor("#F0A12"); }, " F0A12 5"},
      {"three letters not hex", [] { return HexToColor("#xyz"); }, " xyz 3"},
      {"default colour as hex", [] { return ColorToHtmlHex(clDefault); }, ""},
      {"rgb text", [] { return ColorToCssRgb(RGBToColor(255, 0, 170)); }, "rgb(255, 0, 170);"},
      {"MSFILLEDCIRCLE", [] { return MarkerShapeToString(StringToMarkerShape("MSFILLEDCIRCLE")); },
       "msFilledCircle"},
      {"unknown marker text", [] { return MarkerShapeToString(StringToMarkerShape("star")); }, "msNone"},
      {"marker out of range", [] { return MarkerShapeToString(42); }, "None"},
      {"IntToBrushStyle(12)", [] { return BrushStyleToString(IntToBrushStyle(12)); }, "bsClear"},
      {"IntToBrushStyle(6)", [] { return BrushStyleToString(IntToBrushStyle(6)); }, "bsCross"},
      {"bsPattern has no text", [] { return BrushStyleToString(IntToBrushStyle(9)); }, "bsClear"},
      {"IntToPenStyle(12)", [] { return PenStyleToString(IntToPenStyle(12)); }, "psSolid"},
      {"IntToPenStyle(5)", [] { return PenStyleToString(IntToPenStyle(5)); }, "psinsideFrame"},
      {"pen text", [] { return PenStyleToString(StringToPenStyle("PSDASHDOT")); }, "psDashDot"},
      {"pen out of range", [] { return PenStyleToString(8); }, ""},
      {"brush text", [] { return BrushStyleToString(StringToBrushStyle("bsdiagcross")); }, "bsDiagCross"},
      {"unknown brush", [] { return BrushStyleToString(StringToBrushStyle("bsImage")); }, "bsClear"},
      {"font styles of the low bits", [] { return std::to_string(IntToFontStyles(0x1F)); }, "15"},
      {"bracket", [] { return BracketStyleToString(StringToBracketStyle("BRSLINE")); }, "brsLine"},
      {"unknown bracket", [] { return BracketStyleToString(StringToBracketStyle("x")); }, "brsNone"},
      {"align", [] { return GraphicAlignToString(StringToGraphicAlign("gaBottom")); }, "gaBottom"},
      {"align out of range", [] { return GraphicAlignToString(-1); }, ""},
      {"branch option", [] { return BranchOptionToString(StringToBranchOption("boHALFBRANCH")); },
       "boHalfBranch"},
      {"branch option out of range", [] { return BranchOptionToString(9); }, "boFullBranch"},
      {"MarkerShapeLink", [] { return MarkerShapeLink(msFilledCircle, RGBToColor(255, 0, 0)); },
       "<a href=\"#\" style=\"color: rgb(255, 0, 0);\">&#9679</a>"},
      {"MarkerShapeLink of none", [] { return MarkerShapeLink(msNone, RGBToColor(255, 0, 0)); }, "&emsp;"},
      {"entity out of range", [] { return MarkerShapeHtmlEntity(11); }, "&emsp;"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Actual(), c.Expected) << c.Name;
  try {
    // Unknown marker, brush and bracket texts fall back to a default, but an unknown branch option
    // raises an error.
    StringToBranchOption("boHalf");
    ADD_FAILURE() << "an unknown branch option raises";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "invalid branch option string");
  }
}

TEST(DrawingStyles, FamiliesComeFromTheInstalledServices) {
  // The recording services know no fonts: nothing is installed.
  EXPECT_EQ(FirstInstalledFontFamily("'DejaVu Sans'"), "");
  // From here to the end of the test the Qt services answer instead of the recording ones.
  test::TScriptedQtUI ui;
  // The list is searched in order and the family comes back in its installed spelling, not in that
  // of the request.
  EXPECT_EQ(FirstInstalledFontFamily("Nope, \"DEJAVU SANS\", Arial"), "DejaVu Sans");
}

TEST(DrawingStyles, GeometryAndQtRecords) {
  // The fields are left, top, right and bottom. The point (10, 40) lies on the left and bottom
  // edges, so it counts just when the last argument includes the border.
  const TRect r{10, 20, 30, 40};
  EXPECT_TRUE(IsPointInRect({10, 40}, r, true));
  EXPECT_FALSE(IsPointInRect({10, 40}, r, false));
  EXPECT_TRUE(IsPointInRect({11, 39}, r, false));
  // Left is greater than right here, and the width still comes out positive.
  EXPECT_EQ(RectWidth({30, 0, 10, 5}), 20);
  EXPECT_EQ(RectHeight(r), 20);
  EXPECT_DOUBLE_EQ(PointDistance({0, 0}, {3, 4}), 5.0);
  const TFontRecord f{"DejaVu Sans", 9, fsBold | fsStrikeOut};
  // A round trip through the Qt type must lose neither name, size nor style.
  EXPECT_EQ(ToFontRecord(ToQFont(f)), f);
  EXPECT_EQ(ToColor(ToQColor(RGBToColor(1, 2, 3))), RGBToColor(1, 2, 3));
  // The default colour has no RGB value of its own, so it maps to an invalid QColor.
  EXPECT_FALSE(ToQColor(clDefault).isValid());
  // The factor depends on the screen in use, so just its lower bound can be checked.
  EXPECT_GE(ScreenScaleFactor(), 1.0);
}

}  // namespace
}  // namespace kest
