#pragma once
// The background check for a newer build of this platform and release channel. Execute runs on a worker
// thread and touches only this object's fields and the ignore settings; the caller reads the findings after.
#include <memory>
#include <string>

#include "external/ReleaseInfo.h"

namespace kest {

constexpr const char* kIgnoreUpdatesIniFile = "Private/Ini/ignore_updates.ini";

// The release endpoint: ReleaseServerUrl() + "current_release/".
std::string ReleaseEndpointUrl();

class TUpdateThread {
 public:
  TUpdateThread() = default;

  void Execute();
  std::string GetVersionString() const;
  // Records NewBuildCode under "builds_to_ignore"; false when the settings cannot be written.
  bool IgnoreThisBuild();

  std::unique_ptr<TKestReleases> Releases;
  int NewBuildCode = -1;
  std::string DownloadUrl;
  bool NewVersionAvailable = false;
  bool ReleaseListValid = false;
  int NewMajor = -1;
  int NewMinor = -1;
  int NewRelease = -1;
  std::string ReleaseMessage;
  std::string NewReleaseType;
  std::string ResponseText;
  bool IgnoreUpdate = false;
  // Why the release list could not be fetched (no network, refused, an HTTP error); empty otherwise.
  std::string FetchError;

 private:
  bool ParseResponse();
};

}  // namespace kest
