/*
 * Checks how the program's start arguments are read and acted on: the kind of request, the version
 * report file, which files and paths a second start hands to the running program, and where the
 * socket and the session test log live. The tests work on real files in temporary or per-user
 * folders, since links, pipes and permission bits matter here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/VersionInfo.h"
#include "shell/CommandLine.h"
#include "shell/SessionTest.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, Requests) {
  // The position of session_test decides. As the first argument it asks for the new tests, right
  // after a file name for the old one; one place further on it is ignored and the file simply
  // opens.
  const struct {
    std::vector<std::string> Args;
    TCommandLineKind Kind;
    std::string File;
    bool OldTest;
    bool SessionTestDetected;
  } rows[] = {
      {{"kest"}, clNone, "", false, false},
      {{"kest", "get_version_info", "v.txt"}, clVersionInfo, "v.txt", false, false},
      {{"kest", "get_version_info"}, clVersionInfo, "", false, false},
      {{"kest", "session_test"}, clNewSessionTests, "", false, true},
      {{"kest", "session_test", "x"}, clNewSessionTests, "", false, true},
      {{"kest", "a.kst"}, clOpenFile, "a.kst", false, false},
      {{"kest", "a.kst", "session_test"}, clOpenFile, "a.kst", true, true},
      {{"kest", "a.kst", "other", "session_test"}, clOpenFile, "a.kst", false, false},
  };
  for (const auto& r : rows) {
    const auto request = ParseCommandLine(r.Args);
    EXPECT_EQ(request.Kind, r.Kind) << r.Args.size();
    EXPECT_EQ(request.FileName, r.File);
    EXPECT_EQ(request.OldSessionTest, r.OldTest);
    EXPECT_EQ(IsSessionTestCommandLine(r.Args), r.SessionTestDetected);
  }
}

TEST(CommandLine, VersionInfoFile) {
  const auto dir = test::MakeTempDir("version");
  EXPECT_TRUE(WriteVersionInfo((dir / "v.txt").string()));
  EXPECT_EQ(test::ReadFileBytes(dir / "v.txt"), VersionReport());
  // Failure to write, here for an empty name and for a folder that does not exist, is reported by
  // the result.
  EXPECT_FALSE(WriteVersionInfo(""));
  EXPECT_FALSE(WriteVersionInfo((dir / "no/such/folder/v.txt").string()));
  const fs::path old = dir / "old.txt";
  EXPECT_EQ(test::ReplacedWhole(old, [&] { EXPECT_TRUE(WriteVersionInfo(old.string())); }), "");
  EXPECT_EQ(test::ReadFileBytes(old), VersionReport());
}

TEST(CommandLine, OnlyExistingRegularFilesAreHandedOver) {
  const auto dir = test::MakeTempDir("handover");
  test::WriteFileBytes(dir / "data.kst", "#kest\n");
  // Links are followed: one that leads to a regular file is accepted, a dangling one is refused.
  fs::create_symlink(dir / "data.kst", dir / "link.kst");
  fs::create_symlink(dir / "missing.kst", dir / "dangling.kst");
  // A pipe carries an ordinary file name, but opening it for reading can block until a writer
  // appears, so the name alone must not decide.
  ASSERT_EQ(::mkfifo((dir / "fifo.kst").c_str(), 0600), 0);
  EXPECT_TRUE(IsHandOverFile((dir / "data.kst").string()));
  EXPECT_TRUE(IsHandOverFile((dir / "link.kst").string()));
  EXPECT_FALSE(IsHandOverFile((dir / "dangling.kst").string()));
  EXPECT_FALSE(IsHandOverFile((dir / "fifo.kst").string()));
  EXPECT_FALSE(IsHandOverFile(dir.string()));
  EXPECT_FALSE(IsHandOverFile("/dev/null"));
  EXPECT_FALSE(IsHandOverFile(""));
  EXPECT_FALSE(IsHandOverFile((dir / "missing.kst").string()));
  // A name beyond the system's length limit must give false and not an exception.
  EXPECT_FALSE(IsHandOverFile(std::string(5000, 'a')));
}

// A second start's relative path names a file of the folder it was started in, not of the running program's.
TEST(CommandLine, HandedOverPathsAreAbsoluteAgainstTheCallersFolder) {
  EXPECT_EQ(HandOverArguments({"data/file.kst", "/abs/x.kst", "-v", ""}, "/home/u/work"),
            (std::vector<std::string>{"/home/u/work/data/file.kst", "/abs/x.kst", "-v", ""}));
}

TEST(CommandLine, SocketIsPerUserAndPrivate) {
  const std::string path = SingleInstanceSocketPath();
  ASSERT_FALSE(path.empty());
  EXPECT_NE(path.find("Kest12-" + std::to_string(::getuid()) + "-"), std::string::npos);
  EXPECT_LT(path.size(), 100u);  // a local socket address holds at most 107 bytes
  struct stat st {};
  ASSERT_EQ(::stat(fs::path(path).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::getuid());
  // The mask 077 keeps the bits of group and others: mode 0700 gives 0 and passes, while 0750
  // would leave 050 and fail.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(SessionTestLog, LinesGoToThePrivateFolder) {
  // Lines are appended to the log, so those of an earlier run would spoil the exact comparison
  // below.
  fs::remove(SessionTestLogPath());
  ASSERT_TRUE(AppendSessionTestLog(OldSessionTestLine("2026/01/02 - 03:04:05", "/d/a.kdsx", true)));
  ASSERT_TRUE(AppendSessionTestLog(OldSessionTestLine("2026/01/02 - 03:04:06", "/d/b.kdsx", false)));
  ASSERT_TRUE(AppendSessionTestLog(SessionTestFailureLine("t", "/d/c.kst", "bad")));
  EXPECT_EQ(test::ReadFileBytes(SessionTestLogPath()),
            "2026/01/02 - 03:04:05 : Successful test for old session file: /d/a.kdsx\n"
            "2026/01/02 - 03:04:06 : FAILED test for old session file: /d/b.kdsx\n"
            "t : FAILED session test for file /d/c.kst: bad\n");
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(SessionTestLogPath().rfind(home, 0), 0u);
  const std::string stamp = SessionTestTimeStamp();
  // The date has 10 characters, the separator 3 and the time 8, together 21. The assertion also
  // protects the substr calls that follow, which throw when they start past the end.
  ASSERT_EQ(stamp.size(), 21u);
  EXPECT_EQ(stamp.substr(4, 1) + stamp.substr(7, 1) + stamp.substr(10, 3), "// - ");
}

}  // namespace
}  // namespace kest
