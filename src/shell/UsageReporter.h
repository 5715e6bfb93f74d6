#pragma once
// The hand-over of anonymous usage reports: a report reaches the installed sender (the program's upload
// thread) only when the user's recorded answer allows data collection.
#include <functional>
#include <string>

namespace kest {

using TUsageReportSender = std::function<void(const std::string& json)>;
// Each setter returns the previous one; an empty consent query restores the user's preference.
TUsageReportSender SetUsageReportSender(TUsageReportSender sender);
std::function<bool()> SetUsageConsentQuery(std::function<bool()> query);
// True when the text was handed to a sender.
bool StartUsageReport(const std::string& json);

// The installation and machine as a JSON object: "GUID", "User Type", "Version", "Build", "User Interface",
// "Platform", "No. of Cores", and "Available RAM  (MB)" (a number) or "Available RAM (MB)" ("n/a").
std::string SystemInfoToJson();
// A random identifier ("{8-4-4-4-12}", upper-case) made once per installation and kept as the first line of
// "guid.txt" in the private folder; that line as stored when the file exists; "" on any failure.
std::string GetUserGuid();
inline std::string InstallationGuid() {
  return GetUserGuid();
}
// The operating system's name in reports.
std::string PlatformDisplayName();

}  // namespace kest
