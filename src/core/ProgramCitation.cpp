#include "core/ProgramCitation.h"

#include "core/PascalRtl.h"

namespace kest {

const TProgramReference& ProgramReference() {
  static const TProgramReference ref{"The Kest developers", "2026",
                                     "Kest: a workbench for molecular evolution and phylogenetics",
                                     "Kest Project Reports", "12:1-10"};
  return ref;
}

void FormatCitation(const std::string& style, const std::string& title, const std::string& year,
                    std::string& text, const std::string& pages, const std::string& journal,
                    const std::string& authors) {
  if (style == "one-line") {
    text = Format("%s (%s). %s. %s %s", authors, year, title, journal, pages);
  } else if (style == "html") {
    text = Format("<blockquote>%s (%s) %s. ", authors, year, title) +
           Format("<i>%s</i> <b></b>%s.</blockquote></li></p>", journal, pages);
  } else if (style == "ini-file") {
    text = ";   " + authors + "\n;   " + title + "\n" + Format(";   %s (%s) %s", journal, year, pages);
  } else {
    text = authors + "\n" + title + "\n" + Format("%s (%s) %s", journal, year, pages);
  }
}

void FormatProgramCitation(const std::string& style, std::string& text) {
  const TProgramReference& r = ProgramReference();
  FormatCitation(style, r.Title, r.Year, text, r.Pages, r.Journal, r.Authors);
}

void ProgramCitationKey(int majorVersion, std::string& key) {
  switch (majorVersion) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
      key = "Kest" + std::to_string(majorVersion) + "_Reference";
      break;
    default:
      key.clear();
  }
}

}  // namespace kest
