#include "external/UsageUpload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/PrivateFolder.h"
#include "core/VersionInfo.h"
#include "shell/UsageReporter.h"
#include "support/HttpsStandIn.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

class UsageUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    // A marker left by an earlier test would decide the next one, since a stored opt-out outlasts
    // a later opt-in.
    for (const char* f : {"optedIn.txt", "optedOut.txt", "prefsSaved.txt"})
      std::filesystem::remove(GetPrivateDir() + f);
    server.Serve("current_release/updateDataCollectPrefs.php", "ok");
    server.Serve("current_release/uploadUsageStatistics2024.php", "ok");
  }
  // An upload that outlived its test would still be in the network library while the process ends.
  void TearDown() override { WaitForBackgroundUploads(); }
  std::string Marker(const char* name) const {
    const std::string path = GetPrivateDir() + name;
    return std::filesystem::exists(path) ? test::ReadFileBytes(path) : "<none>";
  }
  test::THttpsStandIn& server = test::THttpsStandIn::Shared();
};

TEST_F(UsageUpload, ReportsArePostedByteForByteOnlyWithConsent) {
  // A two-byte UTF-8 character and a CRLF inside the report would expose re-encoding or line-break
  // conversion on the way.
  const std::string json = std::string("{\"Analysis\":\"caf\xC3\xA9\",\r\n\"n\":1}");
  EXPECT_TRUE(PostJsonReport(kUsageStatisticsPath, json));

  // Swapping in an empty sender hands back the current one, which has to be saved before
  // InstallUsageUploads sets its own.
  auto previousSender = SetUsageReportSender({});
  InstallUsageUploads();
  auto previousConsent = SetUsageConsentQuery([] { return false; });
  EXPECT_FALSE(StartUsageReport("{\"refused\":1}"));
  SetUsageConsentQuery([] { return true; });
  EXPECT_TRUE(StartUsageReport("{\"sent\":1}"));
  // The accepted report is sent in the background, so this polls for up to 300 times 10 ms, about
  // 3 seconds, before consent and sender are put back.
  for (int i = 0; i < 300 && server.Requests().size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  SetUsageConsentQuery(previousConsent);
  SetUsageReportSender(previousSender);

  const auto requests = server.Requests();
  // Two, not three: the report refused for lack of consent never reached the server.
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    EXPECT_EQ(r["method"], "POST");
    EXPECT_EQ(r["path"], "/current_release/uploadUsageStatistics2024.php");
    EXPECT_EQ(r["content_type"], "application/json");
  }
  EXPECT_EQ(test::THttpsStandIn::Body(requests[0]), json);
  EXPECT_EQ(test::THttpsStandIn::Body(requests[1]), "{\"sent\":1}");
}

TEST_F(UsageUpload, OptInIsReportedOnceWithAnEncodedQuery) {
  EXPECT_TRUE(ReportOptInOrOutNow(dcaAllowed));
  EXPECT_EQ(Marker("optedIn.txt"), "ok to collect anonymous usage data\n");
  EXPECT_EQ(Marker("prefsSaved.txt"),
            "ok to collect anonymous usage data\nuser preference uploaded to server\n");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string guid = GetUserGuid();
  ASSERT_EQ(guid.front(), '{');
  // The GUID is 36 characters between braces, and the braces must arrive percent-encoded.
  const std::string encodedGuid = "%7B" + guid.substr(1, 36) + "%7D";
  EXPECT_EQ(requests[0]["path"],
            "/current_release/updateDataCollectPrefs.php?pref=optin&version=" + GetBuildString() +
                "&major=12&minor=.1.4&guid=" + encodedGuid + "&rt=Stable&os=linux");

  // Once saved, the background report starts nothing.
  ReportOptInOrOut();
  // Gives a wrongly started background upload time to show up in the log.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(UsageUpload, OpenQuestionOptOutAndNoServer) {
  EXPECT_FALSE(ReportOptInOrOutNow(dcaNone));
  EXPECT_EQ(Marker("optedIn.txt"), "<none>");
  EXPECT_EQ(Marker("optedOut.txt"), "<none>");

  // An opt-out is stored locally but not uploaded, hence the false result and the empty request
  // log.
  EXPECT_FALSE(ReportOptInOrOutNow(dcaDisallowed));
  EXPECT_EQ(Marker("optedOut.txt"), "not ok to collect anonymous usage data\n");
  // The decision stays with its marker, even when the answer changes later.
  EXPECT_FALSE(ReportOptInOrOutNow(dcaAllowed));
  EXPECT_EQ(Marker("optedIn.txt"), "<none>");
  EXPECT_TRUE(server.Requests().empty());
  std::filesystem::remove(GetPrivateDir() + "optedOut.txt");

  // The opt-in marker is written although the upload fails; the absence of prefsSaved.txt is what
  // makes the next call try again.
  test::THttpsStandIn::Unreachable();
  EXPECT_FALSE(ReportOptInOrOutNow(dcaAllowed));
  EXPECT_EQ(Marker("optedIn.txt"), "ok to collect anonymous usage data\n");
  EXPECT_EQ(Marker("prefsSaved.txt"), "<none>");
  // The next start reports it.
  server.Reset();
  server.Serve("current_release/updateDataCollectPrefs.php", "ok");
  EXPECT_TRUE(ReportOptInOrOutNow(dcaAllowed));
  EXPECT_EQ(server.Requests().size(), 1u);
  // One line here, against two in the opt-in test, because the opt-in marker already existed when
  // this upload succeeded.
  EXPECT_EQ(Marker("prefsSaved.txt"), "user preference uploaded to server\n");
}

}  // namespace
}  // namespace kest
