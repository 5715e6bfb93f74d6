#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The id of a process that has ended and been reaped.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST(AtomicFile, KilledSavesLeaveNothingBehindTheNextSave) {
  const fs::path dir = test::MakeTempDir("atomic");
  const fs::path target = dir / "data.kst";
  const std::string dead = ".data.kst.part-" + std::to_string(EndedProcess()) + "-AbC123";
  const std::string alive = ".data.kst.part-" + std::to_string(getppid()) + "-XyZ789";
  const std::string other = ".other.kst.part-" + std::to_string(EndedProcess()) + "-QqQqQq";
  for (const std::string& name : {dead, dead + "-content.xml", alive, other})
    std::ofstream(dir / name) << "half";
  ASSERT_EQ(StaleSaveTemporaries(target).size(), 2u);

  WriteFileAtomically(target.string(), "whole");
  EXPECT_EQ(ReadAll(target), "whole");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{alive, other, "data.kst"}))
      << "a running writer's temporary and other files' temporaries stay";

  SaveReplacing(target, [](const fs::path& tmp) {
    std::ofstream(tmp) << "again";
    std::ofstream(tmp.string() + "-content.xml") << "sidecar";
  });
  EXPECT_EQ(ReadAll(target), "again");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{alive, other, "data.kst"}))
      << "the writer's sidecar goes too";
}

TEST(AtomicFile, FailedSavesKeepTheOldFileAndNoTemporary) {
  const fs::path dir = test::MakeTempDir("atomic");
  const fs::path target = dir / "out.xlsx";
  WriteFileAtomically(target.string(), "old");
  EXPECT_THROW(SaveReplacing(target,
                             [](const fs::path& tmp) {
                               std::ofstream(tmp) << "half";
                               std::ofstream(tmp.string() + "-content.xml") << "half";
                               throw EKestError("disk full");
                             }),
               EKestError);
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"out.xlsx"});
  EXPECT_THROW(WriteFileAtomically((dir / "missing" / "x.txt").string(), "x"), EKestError);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileAtomically(target.string(), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "a replaced file keeps its permissions";
}

}  // namespace
}  // namespace kest
