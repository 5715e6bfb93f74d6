#include "results/MatrixCaption.h"

#include <map>

#include "core/SafeText.h"
#include "core/StringList.h"

namespace kest {

namespace {

class TLeastMatrixCaption : public IMatrixCaption {
 public:
  TLeastMatrixCaption(std::string title, std::vector<std::string> summary)
      : FTitle(std::move(title)), FSummary(std::move(summary)) {}

  void ResetDataConditions() override { FFlags.clear(); }
  void SetFlag(const std::string& name, const std::string& value) override { FFlags[name] = value; }

  std::string GenerateLegendAndReferences() override {
    std::string html = "<html><body><h3>" + HtmlEscape(FTitle) + "</h3>";
    for (const std::string& line : FSummary) html += "<p>" + HtmlEscape(line) + "</p>";
    return html + "</body></html>";
  }

  std::vector<std::string> PlainTextLines() override {
    std::vector<std::string> lines;
    if (!FTitle.empty()) lines.push_back(FTitle);
    lines.insert(lines.end(), FSummary.begin(), FSummary.end());
    return lines;
  }

 private:
  std::string FTitle;
  std::vector<std::string> FSummary;
  std::map<std::string, std::string> FFlags;
};

}  // namespace

std::unique_ptr<IMatrixCaption> LeastMatrixCaption(const std::string& title, const TStringList* summary) {
  std::vector<std::string> lines;
  if (summary)
    for (int i = 0; i < summary->Count(); ++i) lines.push_back((*summary)[i]);
  return std::make_unique<TLeastMatrixCaption>(title, std::move(lines));
}

}  // namespace kest
