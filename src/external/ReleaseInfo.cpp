/*
 * Reads the update server's JSON list into version records and picks the newest for a platform. A
 * default TKestVersionInfo describes the running build, and CanUpdateTo compares it with a listed
 * release by channel and platform. TKestReleases parses in its constructor, so IsValid and
 * Messages tell the outcome at once, and the pointers it hands out stay owned by it.
 */
#include "external/ReleaseInfo.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/PascalRtl.h"
#include "core/VersionInfo.h"

namespace kest {

std::string ReleaseChannelName(int channel) {
  switch (channel) {
    case 0:
      return "alpha";
    case 1:
      return "beta";
    case 2:
      return "stable";
    case 3:
      return "developer";
  }
  return "unknown";
}

// Runs in the constructor, so a new record is never blank: until SetValues is called it describes
// this build. The message is cleared because it comes from the server alone.
void TKestVersionInfo::InitFromBuild() {
  FMajor = kMajorVersion;
  FMinor = kMinorVersion;
  FRelease = kReleaseVersion;
  FCpuArch = kArchitectureWord;
  FBuildCode = BuildNumberFromDate();
  FAppName = ProductNameWithVersion();
  FOperatingSystem = PlatformName();
  FReleaseType = ReleaseChannelName(kBuildReleaseChannel);
  FMessage.clear();
}

// Overwrites every field, so nothing of the running build is left in a listed release. Note the
// order of the last arguments: buildCode comes before release, and as both are int a swap would
// compile.
void TKestVersionInfo::SetValues(int major, int minor, const std::string& message,
                                 const std::string& releaseType, const std::string& cpu,
                                 const std::string& os, const std::string& appName, int buildCode,
                                 int release) {
  FMajor = major;
  FMinor = minor;
  FMessage = message;
  FReleaseType = releaseType;
  FCpuArch = cpu;
  FOperatingSystem = os;
  FAppName = appName;
  FBuildCode = buildCode;
  FRelease = release;
}

// Gives the name for display and for WriteToFile. MatchesPlatform and CanUpdateTo compare the
// short form, such as "mac", and not this one.
std::string TKestVersionInfo::OperatingSystemName() const {
  if (FOperatingSystem == "windows") return "MS Windows";
  if (FOperatingSystem == "mac") return "macOS";
  if (FOperatingSystem == "linux") return "Linux";
  return "Unknown";
}

// Both texts must be equal to the letter, so the caller passes the short system name and the CPU
// word, as in "linux" and "x86_64".
bool TKestVersionInfo::MatchesPlatform(const std::string& os, const std::string& cpu,
                                       const std::string& /*channel*/) const {
  return FOperatingSystem == os && FCpuArch == cpu;
}

// A build may move to its own channel or a more settled one: stable takes stable alone, beta
// refuses alpha and developer, alpha refuses developer, and any other channel takes all. Build
// codes are not compared here, so true does not mean that the candidate is newer.
bool TKestVersionInfo::CanUpdateTo(const TKestVersionInfo& candidate) const {
  const std::string& t = candidate.ReleaseType();
  bool channelOk;
  if (FReleaseType == "stable")
    channelOk = t == "stable";
  else if (FReleaseType == "beta")
    channelOk = t != "alpha" && t != "developer";
  else if (FReleaseType == "alpha")
    channelOk = t != "developer";
  else
    channelOk = true;
  return channelOk && candidate.OperatingSystem() == FOperatingSystem && candidate.CpuArch() == FCpuArch;
}

bool TKestVersionInfo::WriteToFile(const std::string& path) const {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) return false;
  {
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << FMajor << "\n"
        << FMinor << "\n"
        << FRelease << "\n"
        << FBuildCode << "\n"
        << FReleaseType << "\n"
        << OperatingSystemName() << "\n"
        << FCpuArch << "\n";
  }
  return std::filesystem::exists(full, ec);
}

TKestReleases::TKestReleases(std::string replyText) : FReplyText(std::move(replyText)) {
  // Parsing is done in the body, when the reply text and the lists it fills have all been
  // constructed.
  FIsValid = ParseReleases();
}

// An exception ends the parse and its text goes to FMessages. Entries read before the bad one stay
// in FReleases, so Count can be above zero while IsValid is false. An empty array is invalid too,
// but leaves no message.
bool TKestReleases::ParseReleases() {
  using nlohmann::json;
  try {
    const json doc = json::parse(FReplyText, nullptr, true);
    if (!doc.is_array()) throw std::runtime_error("failed to parse JSON web response");
    // Returns a reference into the entry once the key is known to exist with the right type;
    // reading a missing key of a const json is undefined.
    auto need = [](const json& e, const char* key, bool number) -> const json& {
      if (!e.is_object() || !e.contains(key) || (number ? !e[key].is_number() : !e[key].is_string()))
        throw std::runtime_error(std::string("expected \"") + key + "\" value not found");
      return e[key];
    };
    // The server's numbers are whole and small; one outside int would convert to no int at all.
    auto asInt = [&need](const json& e, const char* key) -> int {
      const json& v = need(e, key, true);
      constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
      bool ok = false;
      int out = 0;
      // The parser stores a whole number without a sign as unsigned and one with a minus sign as
      // signed, so each kind is compared in its own type. Reading a large unsigned value as
      // int64_t could wrap it into range.
      if (v.is_number_unsigned()) {
        ok = v.get<uint64_t>() <= static_cast<uint64_t>(hi);
        if (ok) out = static_cast<int>(v.get<uint64_t>());
      } else if (v.is_number_integer()) {
        const auto i = v.get<int64_t>();
        ok = i >= lo && i <= hi;
        if (ok) out = static_cast<int>(i);
      } else {
        const double d = v.get<double>();
        // The cast drops the fraction, so the bounds lie one beyond int: 2147483647.5 still fits
        // as 2147483647, while 2147483648.0 is refused. Casting a double outside that range would
        // be undefined.
        ok = d > lo - 1.0 && d < hi + 1.0;
        if (ok) out = static_cast<int>(d);
      }
      if (!ok) throw std::runtime_error(std::string("\"") + key + "\" value out of range: " + v.dump());
      return out;
    };
    for (const json& e : doc) {
      const int major = asInt(e, "major");
      const int minor = asInt(e, "minor");
      const int release = asInt(e, "release");
      const int buildCode = asInt(e, "build_code");
      const std::string os = need(e, "operating_system", false).get<std::string>();
      const std::string cpuText = need(e, "cpu_arch", false).get<std::string>();
      const int bits = StrToInt(cpuText);
      // The server sends the width as text: "64" becomes "x86_64" and "32" becomes "i386", the
      // form MatchesPlatform is given. Another number gives "?" and does not spoil the rest of the
      // list.
      const std::string cpu = bits == 64 ? "x86_64" : bits == 32 ? "i386" : "?";
      const std::string appName = need(e, "app_name", false).get<std::string>();
      const std::string type = need(e, "release_type", false).get<std::string>();
      const std::string message = need(e, "message", false).get<std::string>();
      auto info = std::make_unique<TKestVersionInfo>();
      info->SetValues(major, minor, message, type, cpu, os, appName, buildCode, release);
      // The record is added only after all its fields were read, so the list holds no half-filled
      // entry.
      FReleases.push_back(std::move(info));
    }
    return !FReleases.empty();
  } catch (const std::exception& e) {
    FMessages.emplace_back(e.what());
    return false;
  }
}

std::vector<const TKestVersionInfo*> TKestReleases::FilterReleases(const std::string& os,
                                                                   const std::string& cpu,
                                                                   const std::string& channel) const {
  std::vector<const TKestVersionInfo*> out;
  for (const auto& r : FReleases)
    if (r->MatchesPlatform(os, cpu, channel)) out.push_back(r.get());
  return out;
}

const TKestVersionInfo* TKestReleases::LatestRelease(const std::vector<const TKestVersionInfo*>& list) {
  const TKestVersionInfo* best = nullptr;
  // The strict comparison keeps the earlier of two equal codes: 5, 9, 9 gives the second entry.
  for (const TKestVersionInfo* r : list)
    if (!best || r->BuildCode() > best->BuildCode()) best = r;
  return best;
}

// Null when no listed release fits the platform, so the result has to be tested before use. The
// pointer is good while this object lives.
const TKestVersionInfo* TKestReleases::GetLatestRelease(const std::string& os, const std::string& cpu,
                                                        const std::string& channel) const {
  return LatestRelease(FilterReleases(os, cpu, channel));
}

}  // namespace kest
