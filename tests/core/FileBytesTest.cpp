// Whole-file reads: a file cut by another program gives an error naming it, never a crash.
#include "core/FileBytes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/KestErrors.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Larger than a page many times over, so that a cut leaves whole pages beyond the new end.
std::string Alignment() {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += ">s" + std::to_string(i) + "\nACGTACGTACGTACGTACGTACGTACGTACGT\n";
  return text;
}

TEST(FileBytes, ReadsTheWholeFileAndRefusesAMissingOne) {
  const auto dir = test::MakeTempDir("bytes");
  const std::string text = Alignment();
  test::WriteFileBytes(dir / "a.fas", text);
  test::WriteFileBytes(dir / "empty.fas", "");
  EXPECT_EQ(TFileBytes((dir / "a.fas").string()).View(), text);
  EXPECT_TRUE(TFileBytes((dir / "empty.fas").string()).View().empty());
  // In pieces on several threads, of any size down to a byte, the same bytes.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{4093}, text.size() / 2, text.size()})
    for (const int threads : {2, 3, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, pieces of " + std::to_string(piece));
      EXPECT_EQ(TFileBytes((dir / "a.fas").string(), {}, threads, piece).View(), text);
    }
  const std::string missing = (dir / "none.fas").string();
  try {
    TFileBytes f(missing);
    ADD_FAILURE() << "a missing file was read";
  } catch (const EKestError& e) {
    EXPECT_EQ(std::string(e.what()), "Input data file not found: " + missing);
  }
}

TEST(FileBytes, AFileCutBetweenOpenAndReadIsRefusedByName) {
  const auto dir = test::MakeTempDir("bytes");
  const std::string name = (dir / "a.fas").string();
  const std::string text = Alignment();
  for (const std::size_t keep : {std::size_t{0}, std::size_t{100}, text.size() / 2, text.size() - 1})
    for (const int threads : {1, 3}) {
      SCOPED_TRACE(std::to_string(keep) + " bytes kept, " + std::to_string(threads) + " threads");
      test::WriteFileBytes(name, text);
      try {
        TFileBytes f(
            name, [&] { std::filesystem::resize_file(name, keep); }, threads, 1000);
        ADD_FAILURE() << "the cut file was read as " << f.View().size() << " bytes";
      } catch (const EKestError& e) {
        EXPECT_EQ(std::string(e.what()), kFileCutShort + name);
      }
    }
}

// A file that grows between the open and the read is read to its new end, in pieces or not.
TEST(FileBytes, AFileGrownBetweenOpenAndReadIsReadToItsEnd) {
  const auto dir = test::MakeTempDir("bytes");
  const std::string name = (dir / "a.fas").string();
  const std::string text = Alignment();
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    test::WriteFileBytes(name, text);
    const TFileBytes f(
        name, [&] { test::WriteFileBytes(name, text + text); }, threads, 1000);
    EXPECT_EQ(f.View(), text + text);
  }
}

// In a child process: a read whose file is then cut by another program keeps its bytes (a mapped file
// would end the process with SIGBUS at the first page past the new end).
TEST(FileBytes, AFileCutAfterTheReadLeavesTheBytesReadIntact) {
  const auto dir = test::MakeTempDir("bytes");
  const std::string name = (dir / "a.fas").string();
  const std::string text = Alignment();
  test::WriteFileBytes(name, text);
  const pid_t pid = fork();
  if (pid == 0) {
    TFileBytes f(name);
    std::filesystem::resize_file(name, 0);
    unsigned sum = 0;
    for (char c : f.View()) sum += static_cast<unsigned char>(c);
    unsigned want = 0;
    for (char c : text) want += static_cast<unsigned char>(c);
    _exit(sum == want && f.View().size() == text.size() ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kest
