/*
 * Puts together the texts that name the product, its version and its build, and maps format codes
 * of files to major versions. The build number comes from the build date and goes into the build
 * string, which in turn names the per-build folder. A new date or the developer flag thus leads to
 * another folder. The website and the long name can be replaced through environment variables.
 */
#include "core/VersionInfo.h"

#include <cstdlib>
#include <string>

#include "core/AppFlags.h"

namespace kest {

std::string SettingOr(const char* env, const std::string& fallback) {
  const char* v = std::getenv(env);
  return (v && *v) ? std::string(v) : fallback;
}

int BuildNumberFromDate() {
  const std::string d = kBuildDate;
  // "2026/10/22" with major version 12 gives "12" "26" "10" "22", so 12261022. The pieces are cut
  // at fixed places, so month and day must keep two digits.
  const std::string digits = std::to_string(kMajorVersion) + d.substr(2, 2) + d.substr(5, 2) + d.substr(8, 2);
  return std::stoi(digits);
}

std::string GetBuildString() {
  std::string s = std::to_string(BuildNumberFromDate()) + "-" + kArchitectureWord;
  if (IsDeveloper()) s += "-DEVELOPER";
  return s;
}

std::string ProductNameWithVersion() {
  return "Kest " + std::to_string(kMajorVersion);
}
std::string MajorVersionStr() {
  return std::to_string(kMajorVersion);
}
std::string MinorVersionSuffix() {
  return "." + std::to_string(kMinorVersion) + "." + std::to_string(kReleaseVersion);
}
std::string VersionStrMinorRelease() {
  return MinorVersionSuffix();
}
std::string VersionCaptionPrefix() {
  return "K" + std::to_string(kMajorVersion);
}

std::string VersionReport() {
  return "Kest version " + MajorVersionStr() + MinorVersionSuffix() + "\r\n" + "For 64-bit Linux\r\n" +
         "Build " + std::to_string(BuildNumberFromDate()) + "\r\n";
}

std::string PerBuildFolderName() {
  // Such as "Kest12_12261022-x86_64/"; the slash at the end lets a file name follow directly.
  return "Kest" + MajorVersionStr() + "_" + GetBuildString() + "/";
}
std::string PlatformName() {
  return kPlatformWord;
}
std::string UserInterfaceName() {
  return kUserInterfaceWord;
}
std::string ProductWebsiteUrl() {
  return SettingOr("KEST_WEBSITE_URL", "https://kest.example.org");
}
std::string ProductLongName() {
  return SettingOr("KEST_PRODUCT_LONG_NAME", "Kest: a workbench for molecular evolution and phylogenetics");
}

int MajorVersionFromFileVersion(int kind, int code) {
  // A code means something only together with its kind: 1 is version 5 for kind 1 but unknown for
  // kind 0. Kinds 0 and 1 know single codes, so a new format code needs its own case here.
  switch (kind) {
    case 0:
      switch (code) {
        case 110:
          return 4;
        case 111:
          return 5;
        case 112:
          return 6;
        case 1011:
          return 11;
        case 1200:
          return 12;
      }
      return -1;
    case 1:
      switch (code) {
        case 1:
          return 5;
        case 2:
          return 6;
        case 1013:
          return 11;
        case 1200:
          return 12;
      }
      return -1;
    case 2:
      // Kind 2 goes by ranges: 1001 is still version 10 and 1002 already 11. Codes between the
      // ranges, such as 800 to 999, give -1.
      if (code >= 500 && code <= 550) return 4;
      if (code >= 551 && code <= 600) return 5;
      if (code >= 601 && code <= 699) return 6;
      if (code >= 700 && code <= 799) return 7;
      if (code >= 1000 && code <= 1001) return 10;
      if (code >= 1002 && code <= 1199) return 11;
      if (code >= 1200 && code <= 1299) return 12;
      return -1;
  }
  return -1;
}

std::string MajorVersionName(int kind, int code) {
  const int v = MajorVersionFromFileVersion(kind, code);
  if (v == -1) return "Unknown";
  if (v == 10) return "Kest 10";
  return "Kest " + std::to_string(v);
}

}  // namespace kest
