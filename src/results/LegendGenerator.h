#pragma once
// The caption engine: loads an HTML template from the private folder, fills its tags from the published
// properties of registered objects and from named flags, keeps or drops conditional sections, numbers the
// citations in order of first use and gives HTML or plain text. Its messages name it the "Caption Builder".
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "results/CascadingStyles.h"

namespace kest {

class IPropertySource;

// One parsed tag. Positions are 1-based indices into the template text.
struct TCaptionTag {
  std::string ClassName = "TLegendGenerator";
  std::string PropertyName;
  std::string Value;
  std::string RawValue;
  std::string TagText;
  bool IsConditional = false;
  int StartPos = 0;
  int EndPos = 0;
  int EndifStart = 0;
  int EndifEnd = 0;
  std::string Keyword;
  bool IsTrue = false;
  std::string Operator;
  std::string CompareValue;
  TCaptionTag* Parent = nullptr;
  TCaptionTag* NextBranch = nullptr;
  bool HasFunction = false;
  std::string FunctionName;
  int Line = 0;
};

class TLegendGenerator {
 public:
  TLegendGenerator() = default;
  TLegendGenerator(const TLegendGenerator&) = delete;
  TLegendGenerator& operator=(const TLegendGenerator&) = delete;

  // Loads, parses, reads the constants and the style; false (after a message) at the first step that fails.
  bool GenerateLegendFromTemplate(const std::string& templateName);
  // Binds the object's published properties to the tags of its class; nothing for nullptr.
  void AssignData(const IPropertySource* obj);
  // A flag whose value is markup (sentences of the caption builders).
  void SetFlag(const std::string& name, const std::string& value);
  // A flag whose value is text from data (taxon or file names): it is HTML-escaped where it is shown.
  void SetDataFlag(const std::string& name, const std::string& text);
  bool HasFlag(const std::string& name) const;
  void ResetDataConditions(const IPropertySource* obj);
  std::string GenerateLegendAndReferences();
  // The caption as plain text, one trimmed line per line, its tables left out.
  void LoadToViewer(TStringList* lines);
  void TransferHtmlToViewer(TStringList* lines) { LoadToViewer(lines); }
  void Clear();
  void ClearReferences() { FReferences.Clear(); }

  TStyleSheet StyleSheet;
  const std::vector<std::unique_ptr<TCaptionTag>>& Tags() const { return FTags; }
  const TStringList& References() const { return FReferences; }
  const TStringList& Constants() const { return FConstants; }
  const std::string& TemplateFileName() const { return FTemplateFileName; }
  std::string TemplateText() const;

 private:
  bool LoadTemplate(const std::string& templateName);
  bool ParseTemplate();
  bool LoadTemplateConstants();
  bool LoadStyle();
  void ResolveBranches();
  std::string CitationNumber(const std::string& key);
  void ApplyTagFunction(TCaptionTag& tag);
  std::string ResolvePostProcessCitations(std::string text);
  void ClearTags() { FTags.clear(); }
  void SetFlagValue(const std::string& name, const std::string& value, bool isMarkup);

  TStringList FConstants;
  std::vector<std::unique_ptr<TCaptionTag>> FTags;
  TStringList FReferences;
  std::vector<std::string> FTemplate;
  std::string FTemplateFileName;
};

}  // namespace kest
