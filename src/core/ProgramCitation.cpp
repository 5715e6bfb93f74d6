/*
 * Builds the program's own reference and turns it into text for pages, captions and saved files.
 * One reference, made from the version constants on first use, feeds both the styled citation and
 * the $kest words that ExpandProgramCitationWords replaces. FormatCitation only does the layout,
 * so it can print any paper handed to it.
 */
#include "core/ProgramCitation.h"

#include "core/PascalRtl.h"
#include "core/VersionInfo.h"

namespace kest {

const TProgramReference& ProgramReference() {
  static const TProgramReference ref{
      "The Kest project", std::string(kBuildDate).substr(0, 4),
      ProductNameWithVersion() + ": a workbench for molecular evolution and phylogenetics",
      "Software release", "version " + MajorVersionStr() + MinorVersionSuffix()};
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
    // Each of the three lines opens with ";", the comment mark of ini files.
    text = ";   " + authors + "\n;   " + title + "\n" + Format(";   %s (%s) %s", journal, year, pages);
  } else {
    text = authors + "\n" + title + "\n" + Format("%s (%s) %s", journal, year, pages);
  }
}

void FormatProgramCitation(const std::string& style, std::string& text) {
  const TProgramReference& r = ProgramReference();
  // The arguments follow FormatCitation's parameter order, not the printed order; five of them are
  // plain strings, so a swapped pair would still compile.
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
    // Majors 8 and 9 end here too, and key loses whatever the caller had in it; 12 gives
    // "Kest12_Reference".
    default:
      key.clear();
  }
}

std::string ExpandProgramCitationWords(const std::string& text) {
  if (text.find("$kest") == std::string::npos) return text;
  const TProgramReference& r = ProgramReference();
  std::string reference;
  FormatProgramCitation("one-line", reference);
  // No word is the beginning of another, so the order is free; a longer one such as $kestYearEnd
  // would have to be replaced before $kestYear.
  std::string s = StringReplace(text, "$kestReference", reference, rfReplaceAll);
  s = StringReplace(s, "$kestAuthors", r.Authors, rfReplaceAll);
  s = StringReplace(s, "$kestYear", r.Year, rfReplaceAll);
  s = StringReplace(s, "$kestName", ProductNameWithVersion(), rfReplaceAll);
  return StringReplace(s, "$kestVersion", MajorVersionStr() + MinorVersionSuffix(), rfReplaceAll);
}

}  // namespace kest
