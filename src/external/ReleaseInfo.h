#pragma once
// Releases as the update server lists them, and the rule of which release channel may update to which.
#include <memory>
#include <string>
#include <vector>

namespace kest {

// The release channel of this build: 0 alpha, 1 beta, 2 stable, 3 developer.
constexpr int kBuildReleaseChannel = 2;
// "alpha", "beta", "stable", "developer"; any other value "unknown".
std::string ReleaseChannelName(int channel);

class TKestVersionInfo {
 public:
  TKestVersionInfo() { InitFromBuild(); }
  // The running build.
  void InitFromBuild();
  void SetValues(int major, int minor, const std::string& message, const std::string& releaseType,
                 const std::string& cpu, const std::string& os, const std::string& appName, int buildCode,
                 int release);

  const std::string& AppName() const { return FAppName; }
  int BuildCode() const { return FBuildCode; }
  const std::string& CpuArch() const { return FCpuArch; }
  int Major() const { return FMajor; }
  int Minor() const { return FMinor; }
  const std::string& OperatingSystem() const { return FOperatingSystem; }
  int Release() const { return FRelease; }
  const std::string& ReleaseType() const { return FReleaseType; }
  const std::string& Message() const { return FMessage; }

  std::string OperatingSystemName() const;
  bool MatchesPlatform(const std::string& os, const std::string& cpu, const std::string& channel) const;
  // Self is the running build: the candidate's channel suits self's and its platform equals self's.
  bool CanUpdateTo(const TKestVersionInfo& candidate) const;
  // Major, minor, release, build code, type, OS name and CPU, a line each; true when the file exists after.
  bool WriteToFile(const std::string& path) const;

 private:
  std::string FAppName;
  int FBuildCode = 0;
  std::string FCpuArch;
  int FMajor = 0;
  int FMinor = 0;
  std::string FOperatingSystem;
  int FRelease = 0;
  std::string FReleaseType;
  std::string FMessage;
};

class TKestReleases {
 public:
  explicit TKestReleases(std::string replyText);

  bool IsValid() const { return FIsValid; }
  const std::vector<std::string>& Messages() const { return FMessages; }
  int Count() const { return static_cast<int>(FReleases.size()); }
  const TKestVersionInfo& operator[](int i) const { return *FReleases[i]; }
  const std::string& ReplyText() const { return FReplyText; }

  // Not owning; in list order.
  std::vector<const TKestVersionInfo*> FilterReleases(const std::string& os, const std::string& cpu,
                                                      const std::string& channel) const;
  // The first with the highest build code; null for an empty list.
  static const TKestVersionInfo* LatestRelease(const std::vector<const TKestVersionInfo*>& list);
  const TKestVersionInfo* GetLatestRelease(const std::string& os, const std::string& cpu,
                                           const std::string& channel) const;

 private:
  bool ParseReleases();

  bool FIsValid = false;
  std::vector<std::string> FMessages;
  std::vector<std::unique_ptr<TKestVersionInfo>> FReleases;
  std::string FReplyText;
};

}  // namespace kest
