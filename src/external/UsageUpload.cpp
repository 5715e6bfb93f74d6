#include "external/UsageUpload.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/SafeText.h"
#include "core/StringList.h"
#include "core/VersionInfo.h"
#include "external/HttpClient.h"
#include "external/ReleaseInfo.h"
#include "shell/UsageReporter.h"

namespace kest {

namespace {

constexpr const char* kOptedIn = "optedIn.txt";
constexpr const char* kOptedOut = "optedOut.txt";
constexpr const char* kPrefsSaved = "prefsSaved.txt";

std::string ReleaseKindText() {
  switch (kBuildReleaseChannel) {
    case 0:
      return "Alpha";
    case 1:
      return "Beta";
  }
  return "Stable";
}

// The uploads still running.
struct TBackground {
  std::mutex Lock;
  std::condition_variable Ended;
  int Running = 0;
};

TBackground& Background() {
  // Never freed: an upload may still end while the process exits.
  static auto* background = new TBackground;
  return *background;
}

template <typename F>
void RunInBackground(F work) {
  TBackground& b = Background();
  {
    std::lock_guard<std::mutex> lock(b.Lock);
    ++b.Running;
  }
  auto ended = [&b] {
    {
      std::lock_guard<std::mutex> lock(b.Lock);
      --b.Running;
    }
    b.Ended.notify_all();
  };
  try {
    std::thread([work = std::move(work), ended] {
      try {
        work();
      } catch (...) {
      }
      ended();
    }).detach();
  } catch (...) {
    ended();
  }
}

}  // namespace

void WaitForBackgroundUploads() {
  TBackground& b = Background();
  std::unique_lock<std::mutex> lock(b.Lock);
  b.Ended.wait(lock, [&b] { return b.Running == 0; });
}

bool PostJsonReport(const std::string& path, const std::string& json) {
  THttpRequest request;
  request.Method = "POST";
  request.Url = ReleaseServerUrl() + path;
  request.Headers = {"Content-Type: application/json"};
  request.Body = json;
  request.TimeoutSeconds = 20;
  request.MaxReplyBytes = 64 * 1024;
  return HttpRequest(request).Ok;
}

void InstallUsageUploads() {
  if (TUsageReportSender previous = SetUsageReportSender({})) {
    SetUsageReportSender(std::move(previous));
    return;
  }
  SetUsageReportSender([](const std::string& json) {
    RunInBackground([json] { PostJsonReport(kUsageStatisticsPath, json); });
  });
}

bool ReportOptInOrOutNow(TDataCollectAnswer answer) {
  const std::string dir = GetPrivateDir();
  if (dir.empty()) return false;
  TStringList lines;
  bool optIn;
  if (FileExists(dir + kOptedOut)) {
    optIn = false;
  } else if (FileExists(dir + kOptedIn)) {
    optIn = true;
  } else if (answer == dcaAllowed) {
    lines.Add("ok to collect anonymous usage data");
    lines.SaveToFile(dir + kOptedIn);
    optIn = true;
  } else if (answer == dcaDisallowed) {
    lines.Add("not ok to collect anonymous usage data");
    lines.SaveToFile(dir + kOptedOut);
    optIn = false;
  } else {
    return false;  // the question is still open
  }
  if (!optIn) return false;

  THttpRequest request;
  request.Url = ReleaseServerUrl() + kDataCollectPrefsPath + "?pref=optin" +
                "&version=" + UrlEncode(GetBuildString()) + "&major=" + UrlEncode(MajorVersionStr()) +
                "&minor=" + UrlEncode(MinorVersionSuffix()) + "&guid=" + UrlEncode(GetUserGuid()) +
                "&rt=" + UrlEncode(ReleaseKindText()) + "&os=" + UrlEncode(PlatformName());
  request.TimeoutSeconds = 20;
  request.MaxReplyBytes = 64 * 1024;
  if (!HttpRequest(request).Ok) return false;
  lines.Add("user preference uploaded to server");
  lines.SaveToFile(dir + kPrefsSaved);
  return true;
}

void ReportOptInOrOut() {
  const std::string dir = GetPrivateDir();
  if (dir.empty() || FileExists(dir + kPrefsSaved)) return;
  // Reports started close together (the consent window's, the main window's) run one after the other, so
  // the later one finds the first one's "prefsSaved.txt" and sends nothing twice. The answer is read when
  // the report's turn comes: one saved meanwhile is the one that counts.
  RunInBackground([dir] {
    static std::mutex running;
    std::lock_guard<std::mutex> lock(running);
    if (!FileExists(dir + kPrefsSaved)) ReportOptInOrOutNow(RecordedDataCollectAnswer());
  });
}

void ReportDemographics(const std::string& json) {
  if (RecordedDataCollectAnswer() != dcaAllowed) return;
  RunInBackground([json] {
    // Asked again at the moment of sending: a "No" saved since stops it.
    if (RecordedDataCollectAnswer() == dcaAllowed) PostJsonReport(kDemographicsPath, json);
  });
}

}  // namespace kest
