#pragma once
// The CSS of every caption, made in code so that its font sizes follow the screen scale and the user's zoom.
#include <memory>
#include <string>
#include <vector>

namespace kest {

// One rule: kind 0 is an element selector, 1 a class (".") and 2 an id ("#").
class TStyle {
 public:
  TStyle(std::string name, int kind) : Name(std::move(name)), Kind(kind) {}
  void AddDeclaration(const std::string& text);
  std::string GetCss() const;

  std::string Name;
  int Kind;
  std::vector<std::string> Declarations;
};

class TStyleSheet {
 public:
  TStyleSheet();
  // One line per rule, in rule order.
  std::vector<std::string> GetCss() const;
  void IncreaseFontSize();
  void DecreaseFontSize();
  // At most once per sheet, and only for a factor above 1.
  void ScaleFontSizes(double factor);

  bool Scaled = false;
  int BaseFontSize = 12;
  int MaxFontSize = 200;
  std::string FontFamily = "Arial, Helvetica, sans-serif";
  int ReferenceFontSize = 12;
  int DisclaimerFontSize = 10;
  int FigureTitleFontSize = 16;
  int NoteFontSize = 14;

  const std::vector<std::unique_ptr<TStyle>>& Styles() const { return FStyles; }

 private:
  void ChangeSizes(int delta);
  void Rebuild();
  std::vector<std::unique_ptr<TStyle>> FStyles;
};

}  // namespace kest
