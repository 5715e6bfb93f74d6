/*
 * Gates usage reports by consent and builds the installation's identifier and machine description.
 * StartUsageReport copies the sender and the consent query under one mutex, asks for consent, then
 * passes the text on unchanged. SystemInfoToJson obtains the identifier through GetUserGuid, so
 * describing the system can create the file that stores it.
 */
#include "shell/UsageReporter.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <random>

#include "core/AnalysisCodes.h"
#include "core/AtomicFile.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "core/SystemMemory.h"
#include "core/VersionInfo.h"
#include "shell/GlobalPreferences.h"

namespace kest {

namespace {

std::mutex& SenderMutex() {
  static std::mutex m;
  return m;
}
TUsageReportSender& Sender() {
  static TUsageReportSender sender;
  return sender;
}
std::function<bool()>& ConsentQuery() {
  static std::function<bool()> query;
  return query;
}

std::string NewGuid() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
  uint64_t hi = gen(), lo = gen();
  // The low 16 bits of hi become the third group, so 0xA3C7 turns into 0x43C7; the top two bits of
  // lo are set to 10, so the fourth group starts with 8, 9, A or B.
  hi = (hi & ~0xF000ull) | 0x4000ull;                         // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
  // Padding to eight digits keeps each half 16 characters long, which the fixed substr positions
  // rely on.
  const std::string h =
      IntToHex(static_cast<int64_t>(hi >> 32), 8) + IntToHex(static_cast<int64_t>(hi & 0xFFFFFFFF), 8);
  const std::string l =
      IntToHex(static_cast<int64_t>(lo >> 32), 8) + IntToHex(static_cast<int64_t>(lo & 0xFFFFFFFF), 8);
  return "{" +
         UpperCase(h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + l.substr(0, 4) +
                   "-" + l.substr(4, 12)) +
         "}";
}

}  // namespace

TUsageReportSender SetUsageReportSender(TUsageReportSender sender) {
  std::lock_guard<std::mutex> lock(SenderMutex());
  std::swap(Sender(), sender);
  return sender;
}

std::function<bool()> SetUsageConsentQuery(std::function<bool()> query) {
  std::lock_guard<std::mutex> lock(SenderMutex());
  std::swap(ConsentQuery(), query);
  return query;
}

bool StartUsageReport(const std::string& json) {
  if (json.empty()) return false;
  TUsageReportSender sender;
  std::function<bool()> consent;
  {
    // The copies let both callbacks run without the mutex, so either may call the setters without
    // deadlock.
    std::lock_guard<std::mutex> lock(SenderMutex());
    sender = Sender();
    consent = ConsentQuery();
  }
  if (!sender || !(consent ? consent() : GetUsageDataPreference())) return false;
  sender(json);
  return true;
}

std::string GetUserGuid() {
  static std::mutex m;
  // The lock spans check and write, so two threads cannot each create an identifier.
  std::lock_guard<std::mutex> lock(m);
  try {
    const std::string dir = GetPrivateDir();
    if (dir.empty()) return "";
    const std::string path = dir + "guid.txt";
    if (FileExists(path)) {
      TStringList lines;
      lines.LoadFromFile(path);
      // An existing but empty file gives "" and is left as it is.
      return lines.Count() > 0 ? lines[0] : std::string();
    }
    const std::string guid = NewGuid();
    WriteFileAtomically(path, guid + "\n");
    return guid;
  } catch (...) {
    return "";
  }
}

std::string PlatformDisplayName() {
  return "Linux";
}

std::string SystemInfoToJson() {
  nlohmann::ordered_json info;
  info["GUID"] = GetUserGuid();
  info["User Type"] = GetUserType();
  info["Version"] = MajorVersionStr() + MinorVersionSuffix();
  info["Build"] = GetBuildString();
  info["User Interface"] = UserInterfaceName();
  info["Platform"] = PlatformDisplayName();
  info["No. of Cores"] = GetNumberOfCores();
  // Bytes become whole megabytes by integer division: 8589934592 gives 8192; zero or a negative
  // amount is reported as "n/a".
  const int64_t available = GetAvailablePhysicalMemory();
  if (available > 0)
    info["Available RAM  (MB)"] = available / 1048576;
  else
    info["Available RAM (MB)"] = "n/a";
  return info.dump();
}

}  // namespace kest
