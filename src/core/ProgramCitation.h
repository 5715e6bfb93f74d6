#pragma once
// The program's own reference, formatted for pages, captions and saved files, and the citation key of the
// paper of each major version.
#include <string>

namespace kest {

// The five texts of the program's own reference: a software citation of this release, built from the
// version constants.
struct TProgramReference {
  std::string Authors;
  std::string Year;
  std::string Title;
  std::string Journal;
  std::string Pages;  // volume and pages; here the release number
};
const TProgramReference& ProgramReference();

// Styles "one-line", "html" and "ini-file", compared exactly; any other style gives three plain lines.
void FormatCitation(const std::string& style, const std::string& title, const std::string& year,
                    std::string& text, const std::string& pages, const std::string& journal,
                    const std::string& authors);
void FormatProgramCitation(const std::string& style, std::string& text);
// Empty for a major version without a paper. Every key names a page that cites this release, so captions
// of sessions and templates of older versions cite the program as it is.
void ProgramCitationKey(int majorVersion, std::string& key);

// Citation pages name the release through these words, so that no page carries a version of its own:
// $kestAuthors, $kestYear, $kestName ("Kest 12"), $kestVersion ("12.1.4") and $kestReference (the whole
// one-line reference of the program).
std::string ExpandProgramCitationWords(const std::string& text);

}  // namespace kest
