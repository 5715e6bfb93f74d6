#include "external/UpdateCheck.h"

#include <gtest/gtest.h>

#include "core/CustomIniFile.h"
#include "core/PrivateFolder.h"
#include "core/VersionInfo.h"
#include "support/HttpsStandIn.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

std::string Entry(int build, const std::string& type, const std::string& os = "linux",
                  const std::string& cpu = "64") {
  return R"({"major":12,"minor":3,"release":5,"build_code":)" + std::to_string(build) +
         R"(,"operating_system":")" + os + R"(","cpu_arch":")" + cpu +
         R"(","app_name":"Kest 12","release_type":")" + type + R"(","message":"What is new"})";
}

class UpdateCheck : public ::testing::Test {
 protected:
  // Without this, a build or an "ignore all" setting stored by one test would still silence the
  // checks of the next.
  void SetUp() override { std::filesystem::remove(GetPrivateFilePath(kIgnoreUpdatesIniFile)); }
  // Execute is called directly instead of starting a thread, so the result fields are final when
  // the object is returned.
  TUpdateThread Check(const std::string& reply) {
    server.Serve("current_release/index", reply);
    TUpdateThread t;
    t.Execute();
    return t;
  }
  const int self = BuildNumberFromDate();
  test::THttpsStandIn& server = test::THttpsStandIn::Shared();
};

TEST_F(UpdateCheck, OffersTheNewestStableReleaseOfThisPlatform) {
  // The builds at +9 and +8 are for mac and for 32-bit linux, so the newest that fits is +2, which
  // also beats the +1 listed first.
  TUpdateThread t = Check("[" + Entry(self + 1, "stable") + "," + Entry(self + 9, "stable", "mac") + "," +
                          Entry(self + 8, "stable", "linux", "32") + "," + Entry(self + 2, "stable") + "]");
  EXPECT_TRUE(t.ReleaseListValid);
  EXPECT_TRUE(t.NewVersionAvailable);
  EXPECT_FALSE(t.IgnoreUpdate);
  EXPECT_EQ(t.NewBuildCode, self + 2);
  EXPECT_EQ(t.GetVersionString(), "12.3.5");
  EXPECT_EQ(t.NewReleaseType, "stable");
  EXPECT_EQ(t.ReleaseMessage, "What is new");
  EXPECT_EQ(t.DownloadUrl, ProductWebsiteUrl());
  EXPECT_EQ(t.ResponseText.substr(0, 1), "[");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], "/current_release/");
}

TEST_F(UpdateCheck, NothingOfferedForOtherChannelsOldBuildsOrBadReplies) {
  const struct {
    std::string reply;
    // Tells whether the reply parsed as a release list; a list can be valid and still offer
    // nothing.
    bool valid;
  } cases[] = {
      // The newest for the platform is a beta: nothing, not even the older stable one.
      {"[" + Entry(self + 1, "stable") + "," + Entry(self + 5, "beta") + "]", true},
      {"[" + Entry(self + 5, "stable", "windows") + "]", true},
      {"[" + Entry(self, "stable") + "]", true},
      {R"({"build_code":1})", false},
      {R"([{"major":12,"minor":3,"release":5}])", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    TUpdateThread t = Check(c.reply);
    EXPECT_EQ(t.ReleaseListValid, c.valid) << c.reply;
    EXPECT_FALSE(t.NewVersionAvailable) << c.reply;
  }
  // The same build as this one is found but not new.
  TUpdateThread same = Check("[" + Entry(self, "stable") + "]");
  EXPECT_EQ(same.NewBuildCode, self);
}

TEST_F(UpdateCheck, IgnoredBuildsAndIgnoreAll) {
  TUpdateThread first = Check("[" + Entry(self + 3, "stable") + "]");
  ASSERT_TRUE(first.NewVersionAvailable);
  ASSERT_TRUE(first.IgnoreThisBuild());
  TKestIniFile ini(GetPrivateFilePath(kIgnoreUpdatesIniFile));
  // Each ignored build is a key of its own under builds_to_ignore, so ignoring +3 does not silence
  // +4.
  EXPECT_EQ(ini.ReadString("builds_to_ignore", std::to_string(self + 3), ""), "1");

  EXPECT_TRUE(Check("[" + Entry(self + 3, "stable") + "]").IgnoreUpdate);
  EXPECT_FALSE(Check("[" + Entry(self + 4, "stable") + "]").IgnoreUpdate);

  ini.WriteString("settings", "ignore_all_updates", "1");
  const size_t before = server.Requests().size();
  // With all updates ignored the check ends before any request: the request count stays the same,
  // and the list counts as invalid because none was fetched.
  TUpdateThread none = Check("[" + Entry(self + 4, "stable") + "]");
  EXPECT_TRUE(none.IgnoreUpdate);
  EXPECT_FALSE(none.ReleaseListValid);
  EXPECT_EQ(server.Requests().size(), before);
}

TEST_F(UpdateCheck, FailuresAreSilent) {
  // A redirect that leaves HTTPS for plain http must yield no text and no exception.
  server.Redirect("current_release/index", "http://127.0.0.1:9/current_release/");
  TUpdateThread redirected;
  redirected.Execute();
  EXPECT_FALSE(redirected.ReleaseListValid);
  EXPECT_TRUE(redirected.ResponseText.empty());
  test::THttpsStandIn::Unreachable();
  TUpdateThread stopped;
  stopped.Execute();
  EXPECT_FALSE(stopped.ReleaseListValid);
  EXPECT_FALSE(stopped.NewVersionAvailable);
  // -1 means that no build was found; the reason is left in FetchError instead of being thrown.
  EXPECT_EQ(stopped.NewBuildCode, -1);
  EXPECT_FALSE(stopped.FetchError.empty());
}

}  // namespace
}  // namespace kest
