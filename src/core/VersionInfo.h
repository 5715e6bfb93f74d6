#pragma once
// The program's version, build number, platform words and the texts that name the product.
#include <string>

namespace kest {

constexpr int kMajorVersion = 12;
constexpr int kMinorVersion = 1;
constexpr int kReleaseVersion = 4;
// The build date, yyyy/mm/dd.
constexpr const char* kBuildDate = "2026/10/22";
constexpr const char* kArchitectureWord = "x86_64";
constexpr const char* kPlatformWord = "linux";
constexpr const char* kUserInterfaceWord = "Graphical";

int BuildNumberFromDate();
std::string GetBuildString();
std::string ProductNameWithVersion();
std::string MajorVersionStr();
std::string MinorVersionSuffix();
std::string VersionStrMinorRelease();  // the same text as MinorVersionSuffix
std::string VersionCaptionPrefix();
std::string VersionReport();  // three lines, each ended by CR LF
std::string PerBuildFolderName();
std::string PlatformName();
std::string UserInterfaceName();
std::string ProductWebsiteUrl();
std::string ProductLongName();
// A build setting that the environment variable `env` overrides when set and not empty (test installations).
std::string SettingOr(const char* env, const std::string& fallback);

// kind 0: alignment sessions, 1: data sessions, 2: tree sessions and captions.
int MajorVersionFromFileVersion(int kind, int code);
std::string MajorVersionName(int kind, int code);

}  // namespace kest
