/*
 * Checks the citation text built for each style name and which major versions have a citation key.
 * Both functions write into a string passed by the caller.
 */
#include "core/ProgramCitation.h"

#include <gtest/gtest.h>

#include "core/VersionInfo.h"

namespace kest {
namespace {

TEST(ProgramCitation, FormatsByExactStyleName) {
  // Style names are case-sensitive: Html is not html and gets the plain three-line form.
  const struct {
    const char* Style;
    const char* Expected;
  } cases[] = {
      {"one-line", "Authors A. (2001). A title. Journal J 3:1-9"},
      {"html", "<blockquote>Authors A. (2001) A title. <i>Journal J</i> <b></b>3:1-9.</blockquote></li></p>"},
      {"Html", "Authors A.\nA title\nJournal J (2001) 3:1-9"},
      {"ini-file", ";   Authors A.\n;   A title\n;   Journal J (2001) 3:1-9"},
  };
  for (const auto& c : cases) {
    // The old text must vanish, which shows that the result replaces the string and is not
    // appended.
    std::string text = "old";
    FormatCitation(c.Style, "A title", "2001", text, "3:1-9", "Journal J", "Authors A.");
    EXPECT_EQ(text, c.Expected) << c.Style;
  }
}

TEST(ProgramCitation, KeysOfMajorVersions) {
  const struct {
    int Number;  // the version number an analysis records; 0 asks for the major version itself
    int Major;
    bool HasKey;
  } cases[] = {{0, 8, false},    {0, 9, false},    {0, 13, false},
               {1210, 12, true}, {1001, 10, true}, {560, 5, true}};
  for (const auto& c : cases) {
    // A recorded 1210 has to give major version 12 and 560 has to give 5.
    const int major = c.Number ? MajorVersionFromFileVersion(2, c.Number) : c.Major;
    EXPECT_EQ(major, c.Major) << c.Number;
    std::string key = "old";
    ProgramCitationKey(major, key);
    EXPECT_EQ(key.empty(), !c.HasKey) << c.Major;
  }
  std::string k12, k10;
  ProgramCitationKey(12, k12);
  ProgramCitationKey(10, k10);
  EXPECT_NE(k12, k10);
}

}  // namespace
}  // namespace kest
