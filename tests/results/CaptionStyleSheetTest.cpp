/*
 * Checks the style sheet behind captions, both as rendered CSS text and as font size numbers. One
 * test compares the rules of a new sheet with literal strings, in order, and another covers how a
 * single style joins its declarations. The size cases each start from a new sheet, run one change
 * on it and compare five size fields. They then look up two rendered rules by position, so a
 * reordered rule list breaks them as well as the literal list.
 */
#include <gtest/gtest.h>

#include "results/CascadingStyles.h"

namespace kest {
namespace {

// The index is the position in the rule list, such as 0 for body and 6 for #disclaimer; at()
// throws when it is out of range.
std::string Rule(const TStyleSheet& s, int i) {
  return s.GetCss().at(static_cast<std::size_t>(i));
}

TEST(CaptionStyleSheet, NewSheetRendersItsThirteenRules) {
  const std::vector<std::string> expected = {
      "body {font-family: Arial, Helvetica, sans-serif;font-size: 12px;background-color: "
      "#ffffff;margin-left: "
      "10px;margin-right: 10px;}",
      "th {border-top: 2px solid black;border-bottom: 1px solid black;}",
      "td {padding: 5px;text-align: center;}",
      "table {border-collapse: collapse;width: 480px;font-family: Arial, Helvetica, sans-serif;}",
      "#content {text-align: justify;}",
      ".reference {font-size: 12px;margin: 2px 0px 2px 0px;text-indent: -1em;padding-left: 1em;}",
      "#disclaimer {font-size: 10px;margin-top: 15px;}",
      ".rowHeader {font-weight: bold;}",
      ".lastRow td {border-bottom: 2px solid black;}",
      ".figureTitle {font-weight: bold;font-family: Arial, Helvetica, sans-serif;font-size: 16px;padding: "
      "2px;text-align: left;}",
      ".note {font-size: 14px;padding: 2px;text-align: justify;}",
      ".highlighted {font-weight:bold;}",
      ".preventwrap td {white-space:nowrap;}",
  };
  EXPECT_EQ(TStyleSheet().GetCss(), expected);
}

TEST(CaptionStyleSheet, DeclarationsEndWithOneSemicolon) {
  // One declaration comes without a semicolon and one with it; both must end in exactly one.
  TStyle s("x", 1);
  s.AddDeclaration("a: 1");
  s.AddDeclaration("b: 2;");
  EXPECT_EQ(s.GetCss(), ".x {a: 1;b: 2;}");
}

// The field order matters, because SizesOf and the expected values fill this struct by position.
struct TSizes {
  int Body, Reference, Disclaimer, Title, Note;
  bool operator==(const TSizes&) const = default;
};
TSizes SizesOf(const TStyleSheet& s) {
  return {s.BaseFontSize, s.ReferenceFontSize, s.DisclaimerFontSize, s.FigureTitleFontSize, s.NoteFontSize};
}

TEST(CaptionStyleSheet, SizeChanges) {
  struct TCase {
    const char* Name;
    std::function<void(TStyleSheet&)> Change;
    TSizes Expected;
  };
  const std::vector<TCase> cases = {
      {"six decreases reach the floor",
       [](TStyleSheet& s) {
         // All sizes move together: six steps take the body from 12 to 6 and the disclaimer from
         // 10 to 4. The floor is judged on the body, so the disclaimer may lie below 6.
         for (int i = 0; i < 6; ++i) s.DecreaseFontSize();
       },
       {6, 6, 4, 10, 8}},
      {"a seventh does nothing",
       [](TStyleSheet& s) {
         for (int i = 0; i < 7; ++i) s.DecreaseFontSize();
       },
       {6, 6, 4, 10, 8}},
      {"scale 1.5, then 2 does nothing",
       [](TStyleSheet& s) {
         // Only the base is multiplied and the others shift by the same amount: 12 * 1.5 = 18 is
         // +6, so the disclaimer becomes 10 + 6 = 16, not 15. The second call is ignored because a
         // sheet scales once.
         s.ScaleFontSizes(1.5);
         s.ScaleFontSizes(2);
       },
       {18, 18, 16, 22, 20}},
      {"scale below 1 does nothing", [](TStyleSheet& s) { s.ScaleFontSizes(0.8); }, {12, 12, 10, 16, 14}},
      {"scale 1 does nothing and does not use up the scaling",
       [](TStyleSheet& s) {
         // A factor this close to 1 counts as 1, so the next call still scales: 12 * 2 = 24, a
         // shift of +12.
         s.ScaleFontSizes(1.0 + 1e-13);
         s.ScaleFontSizes(2);
       },
       {24, 24, 22, 28, 26}},
      {"increase at the ceiling does nothing",
       [](TStyleSheet& s) {
         // The base stops at 200 instead of 1200. The shift is then 188, which puts the title at
         // 16 + 188 = 204, above the ceiling of the base.
         s.ScaleFontSizes(100);
         s.IncreaseFontSize();
       },
       {200, 200, 198, 204, 202}},
      {"increase", [](TStyleSheet& s) { s.IncreaseFontSize(); }, {13, 13, 11, 17, 15}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStyleSheet s;
    c.Change(s);
    EXPECT_EQ(SizesOf(s), c.Expected);
    EXPECT_EQ(Rule(s, 0).find("font-size: " + std::to_string(c.Expected.Body) + "px;") != std::string::npos,
              true);
    EXPECT_EQ(Rule(s, 6),
              "#disclaimer {font-size: " + std::to_string(c.Expected.Disclaimer) + "px;margin-top: 15px;}");
  }
}

}  // namespace
}  // namespace kest
