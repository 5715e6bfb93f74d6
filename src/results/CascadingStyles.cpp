/*
 * Holds the caption style rules and turns them into CSS text. The rules are built from the font
 * sizes at the time of Rebuild, so each size change made by the methods here ends with a rebuild,
 * and a size set directly from outside shows only after the next one.
 */
#include "results/CascadingStyles.h"

#include <cmath>

#include "core/PascalRtl.h"

namespace kest {

void TStyle::AddDeclaration(const std::string& text) {
  // The closing semicolon is ensured here because GetCss joins declarations with nothing between
  // them.
  Declarations.push_back(!text.empty() && text.back() == ';' ? text : text + ";");
}

std::string TStyle::GetCss() const {
  static const char* const prefixes[] = {"", ".", "#"};
  // Kind 1 with the name "note" gives ".note {"; a kind outside 0 to 2 gets no prefix.
  std::string css = (Kind >= 0 && Kind <= 2 ? prefixes[Kind] : "") + Name + " {";
  for (const std::string& d : Declarations) css += d;
  return css + "}";
}

TStyleSheet::TStyleSheet() {
  Rebuild();
}

std::vector<std::string> TStyleSheet::GetCss() const {
  std::vector<std::string> lines;
  lines.reserve(FStyles.size());
  for (const auto& s : FStyles) lines.push_back(s->GetCss());
  return lines;
}

// Moves all sizes by the same step, which keeps their differences, not their ratios. The caller
// must rebuild.
void TStyleSheet::ChangeSizes(int delta) {
  BaseFontSize += delta;
  ReferenceFontSize += delta;
  NoteFontSize += delta;
  FigureTitleFontSize += delta;
  DisclaimerFontSize += delta;
}

void TStyleSheet::IncreaseFontSize() {
  // Only the base size is held to the limit; with the default sizes the figure title can reach 204
  // when the base is at 200.
  if (BaseFontSize == MaxFontSize) return;
  ChangeSizes(1);
  Rebuild();
}

void TStyleSheet::DecreaseFontSize() {
  if (BaseFontSize == 6) return;
  ChangeSizes(-1);
  Rebuild();
}

void TStyleSheet::ScaleFontSizes(double factor) {
  // A rejected factor leaves Scaled unset, so a later call can still scale.
  if (factor <= 1.0 || std::fabs(factor - 1.0) < 1e-12 || Scaled) return;
  Scaled = true;
  // Factor 1.5 takes a base of 12 to 18 in six steps, and the figure title from 16 to 22.
  const int target = static_cast<int>(std::min<int64_t>(Round(BaseFontSize * factor), MaxFontSize));
  while (BaseFontSize < target) ChangeSizes(1);
  Rebuild();
}

void TStyleSheet::Rebuild() {
  // Destroys the old rules, so pointers obtained through Styles() before this are no longer valid.
  FStyles.clear();
  auto add = [this](const char* name, int kind, std::initializer_list<std::string> declarations) {
    auto style = std::make_unique<TStyle>(name, kind);
    for (const std::string& d : declarations) style->AddDeclaration(d);
    FStyles.push_back(std::move(style));
  };
  auto size = [](int px) { return "font-size: " + std::to_string(px) + "px;"; };
  const std::string family = "font-family: " + FontFamily + ";";
  add("body", 0,
      {family, size(BaseFontSize), "background-color: #ffffff;", "margin-left: 10px;",
       "margin-right: 10px;"});
  add("th", 0, {"border-top: 2px solid black;", "border-bottom: 1px solid black;"});
  add("td", 0, {"padding: 5px;", "text-align: center;"});
  add("table", 0, {"border-collapse: collapse;", "width: 480px;", family});
  add("content", 2, {"text-align: justify;"});
  add("reference", 1,
      {size(ReferenceFontSize), "margin: 2px 0px 2px 0px;", "text-indent: -1em;", "padding-left: 1em;"});
  add("disclaimer", 2, {size(DisclaimerFontSize), "margin-top: 15px;"});
  add("rowHeader", 1, {"font-weight: bold;"});
  // The dot lands on the first word only, giving ".lastRow td", which selects the cells inside an
  // element of that class.
  add("lastRow td", 1, {"border-bottom: 2px solid black;"});
  add("figureTitle", 1,
      {"font-weight: bold;", family, size(FigureTitleFontSize), "padding: 2px;", "text-align: left;"});
  add("note", 1, {size(NoteFontSize), "padding: 2px;", "text-align: justify;"});
  add("highlighted", 1, {"font-weight:bold;"});
  add("preventwrap td", 1, {"white-space:nowrap;"});
}

}  // namespace kest
