/*
 * Fetches the release list, picks the candidate for the running build and leaves the findings in
 * the object's fields. Two ignore settings frame the check: the one for all updates stops it
 * before any network access, the one for a single build is looked up once parsing has set
 * NewBuildCode.
 */
#include "external/UpdateCheck.h"

#include "core/CustomIniFile.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/VersionInfo.h"
#include "external/HttpClient.h"

namespace kest {

namespace {

std::unique_ptr<TKestIniFile> OpenIgnoreSettings() {
  return std::make_unique<TKestIniFile>(GetPrivateFile(kIgnoreUpdatesIniFile, true));
}

}  // namespace

std::string ReleaseEndpointUrl() {
  return ReleaseServerUrl() + "current_release/";
}

void TUpdateThread::Execute() {
  try {
    IgnoreUpdate = OpenIgnoreSettings()->ReadBool("settings", "ignore_all_updates", false);
  } catch (...) {
    // Settings that cannot be read count as "not ignored", so the check goes on.
    IgnoreUpdate = false;
  }
  if (IgnoreUpdate) return;

  THttpRequest request;
  request.Url = ReleaseEndpointUrl();
  request.TimeoutSeconds = 20;
  request.MaxReplyBytes = 1024 * 1024;
  const THttpReply reply = HttpRequest(request);
  if (!reply.Ok) {
    FetchError =
        reply.Error.empty() ? "HTTP status " + IntToStr(static_cast<int>(reply.Status)) : reply.Error;
    return;
  }
  // A blank reply leaves FetchError empty and ReleaseListValid false.
  if (Trim(reply.Body).empty()) return;

  ResponseText = reply.Body;
  ReleaseListValid = ParseResponse();
  try {
    // Replaces the global answer, which is false here; without an accepted candidate the key is
    // "-1".
    IgnoreUpdate = OpenIgnoreSettings()->ReadBool("builds_to_ignore", IntToStr(NewBuildCode), false);
  } catch (...) {
    IgnoreUpdate = false;
  }
}

// True means the list has entries, not that an update exists; NewVersionAvailable tells that.
bool TUpdateThread::ParseResponse() {
  Releases = std::make_unique<TKestReleases>(ResponseText);
  if (!Releases->IsValid() || Releases->Count() == 0) return false;
  const TKestVersionInfo self;  // the running build
  const TKestVersionInfo* candidate =
      Releases->GetLatestRelease(self.OperatingSystem(), self.CpuArch(), self.ReleaseType());
  if (candidate && self.CanUpdateTo(*candidate)) {
    NewVersionAvailable = candidate->BuildCode() > self.BuildCode();
    NewMajor = candidate->Major();
    NewMinor = candidate->Minor();
    NewRelease = candidate->Release();
    NewBuildCode = candidate->BuildCode();
    NewReleaseType = candidate->ReleaseType();
    ReleaseMessage = candidate->Message();
    DownloadUrl = ProductWebsiteUrl();
  }
  return Releases->Count() > 0;
}

// Gives "-1.-1.-1" until ParseResponse accepts a candidate.
std::string TUpdateThread::GetVersionString() const {
  return IntToStr(NewMajor) + "." + IntToStr(NewMinor) + "." + IntToStr(NewRelease);
}

bool TUpdateThread::IgnoreThisBuild() {
  // Set before the write, so this object ignores the build even when saving fails.
  IgnoreUpdate = true;
  try {
    auto ini = OpenIgnoreSettings();
    ini->WriteString("builds_to_ignore", IntToStr(NewBuildCode), "1");
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace kest
