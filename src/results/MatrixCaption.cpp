/*
 * Gives a results matrix its caption in one of two ways: filled from a template by the legend
 * engine, or, as the fallback, just a title with summary lines. A template caption keeps the
 * title, fixed flags and data sources it was built with and hands them to the engine again before
 * each output. An exporter therefore resets the conditions, sets its own flags and then asks for
 * the text, in that order. The matrix reaches the template through a small property adapter.
 */
#include "results/MatrixCaption.h"

#include <map>

#include "core/PropertySource.h"
#include "core/SafeText.h"
#include "core/StringList.h"
#include "results/D_DisplayMatrix.h"
#include "results/LegendGenerator.h"

namespace kest {

namespace {

// Needs no template and owns copies of its title and summary, so it does not depend on the life of
// its sources.
class TLeastMatrixCaption : public IMatrixCaption {
 public:
  TLeastMatrixCaption(std::string title, std::vector<std::string> summary)
      : FTitle(std::move(title)), FSummary(std::move(summary)) {}

  void ResetDataConditions() override { FFlags.clear(); }
  void SetFlag(const std::string& name, const std::string& value) override { FFlags[name] = value; }

  // Title and lines are escaped because they are plain text going into markup: a "<" in a name
  // must show as a character, not open a tag.
  std::string GenerateLegendAndReferences() override {
    std::string html = "<html><body><h3>" + HtmlEscape(FTitle) + "</h3>";
    for (const std::string& line : FSummary) html += "<p>" + HtmlEscape(line) + "</p>";
    return html + "</body></html>";
  }

  std::vector<std::string> PlainTextLines() override {
    std::vector<std::string> lines;
    // An empty title gives no line here, whereas the HTML keeps its heading element.
    if (!FTitle.empty()) lines.push_back(FTitle);
    lines.insert(lines.end(), FSummary.begin(), FSummary.end());
    return lines;
  }

 private:
  std::string FTitle;
  std::vector<std::string> FSummary;
  std::map<std::string, std::string> FFlags;
};

// What templates read of the matrix itself.
class TMatrixProperties : public IPropertySource {
 public:
  explicit TMatrixProperties(const TD_DisplayMatrix* m) : FMatrix(m) {}
  std::string PropertyClassName() const override { return "TD_DisplayMatrix"; }
  std::vector<std::string> PropertyNames() const override {
    return {"isDataLowerLeft", "HasInvalidData", "NoStdErr"};
  }
  // A new property needs an entry both in PropertyNames and in this chain. An unknown name returns
  // false and leaves value untouched.
  bool GetProperty(std::string_view name, TPropertyValue& value) const override {
    if (SamePropertyName(name, "isDataLowerLeft"))
      value = BooleanProperty(FMatrix->isDataLowerLeft);
    else if (SamePropertyName(name, "HasInvalidData"))
      value = BooleanProperty(FMatrix->HasInvalidData());
    else if (SamePropertyName(name, "NoStdErr"))
      value = BooleanProperty(FMatrix->NoStdErr);
    else
      return false;
    return true;
  }

 private:
  const TD_DisplayMatrix* FMatrix;
};

// Names the engine's own flags, so that their conditions can be reset between exports.
class TFlagClass : public IPropertySource {
 public:
  std::string PropertyClassName() const override { return "TLegendGenerator"; }
  std::vector<std::string> PropertyNames() const override { return {}; }
  bool GetProperty(std::string_view, TPropertyValue&) const override { return false; }
};

class TTemplateMatrixCaption : public IMatrixCaption {
 public:
  TTemplateMatrixCaption(std::string title, const IPropertySource* info, const TD_DisplayMatrix* matrix,
                         TCaptionFlags fixed)
      : FTitle(std::move(title)), FFixed(std::move(fixed)), FInfo(info), FMatrix(matrix) {}
  bool Load(const std::string& templateName) { return FGenerator.GenerateLegendFromTemplate(templateName); }

  // Conditions are reset source by source: the engine's own flags under the class name that
  // TFlagClass reports, then the matrix, then the analysis record if there is one.
  void ResetDataConditions() override {
    const TFlagClass flags;
    FGenerator.ResetDataConditions(&flags);
    FGenerator.ResetDataConditions(&FMatrix);
    if (FInfo) FGenerator.ResetDataConditions(FInfo);
  }
  void SetFlag(const std::string& name, const std::string& value) override {
    // Window captions carry file and taxon names: text, not markup.
    FGenerator.SetDataFlag(name, value);
  }
  std::string GenerateLegendAndReferences() override {
    Assign();
    return FGenerator.GenerateLegendAndReferences();
  }
  std::vector<std::string> PlainTextLines() override {
    Assign();
    TStringList lines;
    FGenerator.LoadToViewer(&lines);
    return {lines.begin(), lines.end()};
  }

 private:
  // Runs before both kinds of output, so the title and fixed flags are set again after a reset.
  // They follow the caller's flags, and the fixed flags follow the title, so for a shared name the
  // fixed value is set last.
  void Assign() {
    FGenerator.SetDataFlag("Title", FTitle);
    for (const auto& [name, value] : FFixed) FGenerator.SetDataFlag(name, value);
    FGenerator.AssignData(&FMatrix);
    if (FInfo) FGenerator.AssignData(FInfo);
  }

  std::string FTitle;
  TCaptionFlags FFixed;
  const IPropertySource* FInfo;
  // Held by value, so the address handed to the engine stays valid as long as this object lives.
  TMatrixProperties FMatrix;
  TLegendGenerator FGenerator;
};

}  // namespace

std::unique_ptr<IMatrixCaption> TemplateMatrixCaption(const std::string& templateName,
                                                      const std::string& title, const IPropertySource* info,
                                                      const TD_DisplayMatrix* matrix,
                                                      TCaptionFlags fixedFlags) {
  auto caption = std::make_unique<TTemplateMatrixCaption>(title, info, matrix, std::move(fixedFlags));
  // The fallback shows the title alone; the record, the matrix and the fixed flags play no part in
  // it.
  if (!caption->Load(templateName)) return LeastMatrixCaption(title, nullptr);
  return caption;
}

std::unique_ptr<IMatrixCaption> LeastMatrixCaption(const std::string& title, const TStringList* summary) {
  std::vector<std::string> lines;
  if (summary)
    for (int i = 0; i < summary->Count(); ++i) lines.push_back((*summary)[i]);
  return std::make_unique<TLeastMatrixCaption>(title, std::move(lines));
}

}  // namespace kest
