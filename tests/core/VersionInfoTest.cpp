/*
 * Fixes the version texts, the name of the folder kept per build, and the mapping from file
 * version codes to major versions. The expected texts contain the current version and build
 * number, so they change with each release.
 */
#include <gtest/gtest.h>

#include "core/AppFlags.h"
#include "core/VersionInfo.h"

namespace kest {

TEST(VersionInfo, BuildNumberAndTexts) {
  EXPECT_EQ(BuildNumberFromDate(), 12261022);
  EXPECT_EQ(GetBuildString(), "12261022-x86_64");
  EXPECT_EQ(ProductNameWithVersion(), "Kest 12");
  EXPECT_EQ(MinorVersionSuffix(), ".1.4");
  EXPECT_EQ(VersionCaptionPrefix(), "K12");
  EXPECT_EQ(VersionReport(), "Kest version 12.1.4\r\nFor 64-bit Linux\r\nBuild 12261022\r\n");
  EXPECT_EQ(PerBuildFolderName(), "Kest12_12261022-x86_64/");
}

TEST(VersionInfo, DeveloperModeMarksTheBuild) {
  SetIsDeveloper(true);
  EXPECT_EQ(GetBuildString(), "12261022-x86_64-DEVELOPER");
  EXPECT_EQ(PerBuildFolderName(), "Kest12_12261022-x86_64-DEVELOPER/");
  // The flag is global, so it is reset for the tests that follow. A failed EXPECT does not leave
  // the function, so this line is still reached.
  SetIsDeveloper(false);
}

TEST(VersionInfo, MajorVersionOfFileCodes) {
  // The first number selects a numbering scheme: 1013 under kind 1 means version 11, while 1000
  // under kind 2 means 10. Codes between known ranges, like 850, and those past the end, like
  // 1300, give -1 and "Unknown".
  struct Case {
    int kind, code, major;
    const char* name;
  } cases[] = {
      {2, 603, 6, "Kest 6"},    {2, 1000, 10, "Kest 10"}, {2, 850, -1, "Unknown"}, {0, 1200, 12, "Kest 12"},
      {0, 1201, -1, "Unknown"}, {1, 1013, 11, "Kest 11"}, {2, 500, 4, "Kest 4"},   {2, 1299, 12, "Kest 12"},
      {2, 1300, -1, "Unknown"}, {3, 1200, -1, "Unknown"}, {1, 3, -1, "Unknown"},   {2, 551, 5, "Kest 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MajorVersionFromFileVersion(c.kind, c.code), c.major) << c.kind << "/" << c.code;
    EXPECT_EQ(MajorVersionName(c.kind, c.code), c.name) << c.kind << "/" << c.code;
  }
}

}  // namespace kest
