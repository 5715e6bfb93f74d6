#pragma once
// The program's own reference, formatted for pages, captions and saved files, and the citation key of the
// paper of each major version.
#include <string>

namespace kest {

// The five texts of the program's own reference (placeholder wording the project may replace).
struct TProgramReference {
  std::string Authors;
  std::string Year;
  std::string Title;
  std::string Journal;
  std::string Pages;  // volume and pages
};
const TProgramReference& ProgramReference();

// Styles "one-line", "html" and "ini-file", compared exactly; any other style gives three plain lines.
void FormatCitation(const std::string& style, const std::string& title, const std::string& year,
                    std::string& text, const std::string& pages, const std::string& journal,
                    const std::string& authors);
void FormatProgramCitation(const std::string& style, std::string& text);
// Empty for a major version without a paper.
void ProgramCitationKey(int majorVersion, std::string& key);

}  // namespace kest
