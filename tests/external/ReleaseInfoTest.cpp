/*
 * Feeds release-list replies, built as JSON text, to TKestReleases and checks which entries it
 * keeps, which message it reports and which release it picks for a platform. Parsing happens in
 * the constructor, so each case is one object whose validity, messages and count are read
 * afterwards. The later tests turn to TKestVersionInfo: one pits a running build against
 * candidates by channel, processor and system, and another checks the values and the version file
 * of the build that runs the tests.
 */
#include "external/ReleaseInfo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/VersionInfo.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Derives the release number from the last digit of the build, so build 12270101 gives release 1.
// The architecture goes out as a JSON string, not a number. The arguments are pasted in unescaped,
// so a quote or backslash in one would break the reply.
std::string Release(int build, const std::string& type, const std::string& os = "linux",
                    const std::string& cpu = "64", const std::string& message = "notes") {
  return R"({"major":12,"minor":2,"release":)" + std::to_string(build % 10) + R"(,"build_code":)" +
         std::to_string(build) + R"(,"operating_system":")" + os + R"(","cpu_arch":")" + cpu +
         R"(","app_name":"Kest 12","release_type":")" + type + R"(","message":")" + message + R"("})";
}

// An architecture is a number in text form: 64 becomes x86_64, 32 becomes i386, and another
// integer such as 16 becomes a question mark without making the list invalid.
TEST(ReleaseInfo, ParsesEveryFieldAndConvertsTheArchitecture) {
  TKestReleases r("[" + Release(12270101, "stable") + "," + Release(5, "beta", "mac", "32") + "," +
                  Release(6, "alpha", "windows", "16") + "]");
  ASSERT_TRUE(r.IsValid());
  ASSERT_EQ(r.Count(), 3);
  EXPECT_EQ(r[0].Major(), 12);
  EXPECT_EQ(r[0].Minor(), 2);
  EXPECT_EQ(r[0].Release(), 1);
  EXPECT_EQ(r[0].BuildCode(), 12270101);
  EXPECT_EQ(r[0].OperatingSystem(), "linux");
  EXPECT_EQ(r[0].OperatingSystemName(), "Linux");
  EXPECT_EQ(r[0].AppName(), "Kest 12");
  EXPECT_EQ(r[0].ReleaseType(), "stable");
  EXPECT_EQ(r[0].Message(), "notes");
  EXPECT_EQ(r[0].CpuArch(), "x86_64");
  EXPECT_EQ(r[1].CpuArch(), "i386");
  EXPECT_EQ(r[1].OperatingSystemName(), "macOS");
  EXPECT_EQ(r[2].CpuArch(), "?");
  EXPECT_EQ(r[2].OperatingSystemName(), "MS Windows");
}

// Parsing stops at the first bad entry but keeps those before it: in the second case two complete
// entries precede one without a message, so the count is 2 although the list is invalid.
TEST(ReleaseInfo, BadRepliesAreInvalidWithTheirMessage) {
  const struct {
    std::string reply, message;
    int kept;
  } cases[] = {
      {R"({"major":12})", "failed to parse JSON web response", 0},
      {"[" + Release(1, "stable") + "," + Release(2, "stable") + R"(,{"major":1,"minor":1,"release":1,
        "build_code":3,"operating_system":"linux","cpu_arch":"64","app_name":"a","release_type":"stable"}])",
       "expected \"message\" value not found", 2},
      {R"([{"major":"12"}])", "expected \"major\" value not found", 0},
      {R"([{"major":12,"minor":1,"release":1,"operating_system":"linux"}])",
       "expected \"build_code\" value not found", 0},
      {"[5]", "expected \"major\" value not found", 0},
      {"[" + Release(1, "stable", "linux", "sixty") + "]", "\"sixty\" is an invalid integer", 0},
  };
  for (const auto& c : cases) {
    TKestReleases r(c.reply);
    EXPECT_FALSE(r.IsValid()) << c.reply;
    ASSERT_EQ(r.Messages().size(), 1u) << c.reply;
    EXPECT_EQ(r.Messages()[0], c.message);
    EXPECT_EQ(r.Count(), c.kept);
  }
  // Broken JSON and an empty list are both invalid, yet the empty list leaves no message, so
  // callers cannot count on a message for an invalid list.
  EXPECT_FALSE(TKestReleases("[").IsValid());
  EXPECT_FALSE(TKestReleases("[]").IsValid());
  EXPECT_TRUE(TKestReleases("[]").Messages().empty());
}

// A number no int holds is refused by name; a fraction is dropped.
TEST(ReleaseInfo, NumbersOutsideIntAreRefused) {
  // The numbers are inserted as raw JSON tokens, so the parser sees forms such as 1e300 or
  // 2147483648.0 exactly as the table writes them.
  const auto reply = [](const std::string& major, const std::string& build) {
    return R"([{"major":)" + major + R"(,"minor":2,"release":1,"build_code":)" + build +
           R"(,"operating_system":"linux","cpu_arch":"64","app_name":"a","release_type":"stable","message":"m"}])";
  };
  const struct {
    std::string major, build, message;
  } refused[] = {
      {"1e300", "5", "\"major\" value out of range: 1e+300"},
      {"-1e300", "5", "\"major\" value out of range: -1e+300"},
      {"2147483648.0", "5", "\"major\" value out of range: 2147483648.0"},
      {"12", "4294967296", "\"build_code\" value out of range: 4294967296"},
      {"12", "18446744073709551615", "\"build_code\" value out of range: 18446744073709551615"},
      {"12", "-9223372036854775808", "\"build_code\" value out of range: -9223372036854775808"},
  };
  for (const auto& c : refused) {
    TKestReleases r(reply(c.major, c.build));
    EXPECT_FALSE(r.IsValid()) << c.major << " " << c.build;
    ASSERT_EQ(r.Messages().size(), 1u) << c.major << " " << c.build;
    EXPECT_EQ(r.Messages()[0], c.message);
  }
  // 12.9 is cut to 12, not rounded to 13, and -2147483648, the lowest 32-bit int, still passes.
  TKestReleases kept(reply("12.9", "-2147483648"));
  ASSERT_TRUE(kept.IsValid());
  EXPECT_EQ(kept[0].Major(), 12);
  // Written as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(kept[0].BuildCode(), -2147483647 - 1);
}

TEST(ReleaseInfo, LatestIsTheFirstHighestBuildForThePlatform) {
  // Builds 9 and 8 are higher than 7 but belong to mac and to 32-bit linux, so they drop out
  // before the builds are compared.
  TKestReleases r("[" + Release(7, "stable", "linux", "64", "first") + "," + Release(9, "stable", "mac") +
                  "," + Release(7, "beta", "linux", "64", "second") + "," + Release(3, "stable") + "," +
                  Release(8, "stable", "linux", "32") + "]");
  const TKestVersionInfo* latest = r.GetLatestRelease("linux", "x86_64", "stable");
  ASSERT_NE(latest, nullptr);
  EXPECT_EQ(latest->BuildCode(), 7);
  EXPECT_EQ(latest->Message(), "first");
  // An empty release type matches every channel, which leaves builds 7, 7 and 3 for 64-bit linux.
  EXPECT_EQ(r.FilterReleases("linux", "x86_64", "").size(), 3u);
  EXPECT_EQ(r.GetLatestRelease("windows", "x86_64", "stable"), nullptr);
  // An empty list gives a null pointer, the same answer as a platform without releases.
  EXPECT_EQ(TKestReleases::LatestRelease({}), nullptr);
}

TEST(ReleaseInfo, ChannelRule) {
  const struct {
    const char* self;
    // Position t stands for types[t] and a dash means refused: with "-bs-" a beta build takes beta
    // and stable but neither alpha nor developer. An unknown channel, as in the last row, accepts
    // all four.
    const char* accepted;  // of alpha, beta, stable, developer
  } cases[] = {
      {"stable", "--s-"}, {"beta", "-bs-"}, {"alpha", "abs-"}, {"developer", "absd"}, {"odd", "absd"}};
  const char* types[] = {"alpha", "beta", "stable", "developer"};
  for (const auto& c : cases) {
    TKestVersionInfo self;
    self.SetValues(12, 1, "", c.self, "x86_64", "linux", "Kest 12", 100, 4);
    for (int t = 0; t < 4; ++t) {
      TKestVersionInfo candidate;
      // The candidate has the higher numbers, 12.2 and 200 against 12.1 and 100, so the channel
      // alone decides the outcome.
      candidate.SetValues(12, 2, "", types[t], "x86_64", "linux", "Kest 12", 200, 0);
      EXPECT_EQ(self.CanUpdateTo(candidate), c.accepted[t] != '-') << c.self << " to " << types[t];
    }
    // Here the channel equals the running one and the numbers are higher too, so the refusal has
    // to come from the other processor or system.
    TKestVersionInfo otherCpu, otherOs;
    otherCpu.SetValues(12, 2, "", c.self, "i386", "linux", "", 200, 0);
    otherOs.SetValues(12, 2, "", c.self, "x86_64", "mac", "", 200, 0);
    EXPECT_FALSE(self.CanUpdateTo(otherCpu));
    EXPECT_FALSE(self.CanUpdateTo(otherOs));
  }
}

TEST(ReleaseInfo, RunningBuildAndItsVersionFile) {
  const TKestVersionInfo self;
  EXPECT_EQ(self.BuildCode(), BuildNumberFromDate());
  EXPECT_EQ(self.ReleaseType(), "stable");
  EXPECT_EQ(self.OperatingSystem(), "linux");
  EXPECT_EQ(self.CpuArch(), "x86_64");
  const auto dir = test::MakeTempDir("ver");
  const auto path = dir / "version.txt";
  ASSERT_TRUE(self.WriteToFile(path.string()));
  // The file has one value per line and ends with a line break. It holds the display name "Linux",
  // whereas OperatingSystem() returns "linux".
  EXPECT_EQ(test::ReadFileBytes(path),
            "12\n1\n4\n" + std::to_string(BuildNumberFromDate()) + "\nstable\nLinux\nx86_64\n");
  // A missing folder is not created; the write reports false.
  EXPECT_FALSE(self.WriteToFile((dir / "missing" / "v.txt").string()));
  EXPECT_EQ(ReleaseChannelName(7), "unknown");
}

}  // namespace
}  // namespace kest
