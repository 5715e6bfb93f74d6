/*
 * Checks how free file names are found, how FASTA names are recognised, and where work files,
 * folders and external tools are looked for. The naming tests build up a temporary folder step by
 * step, and each expectation depends on the files made before it. The tool test changes PATH for
 * the whole process and puts it back at its end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;
using test::WriteFileBytes;

TEST(ProgramPaths, NextAvailableFileNameCountsFilesAndFolders) {
  const fs::path dir = test::MakeTempDir("names");
  const std::string tree = (dir / "tree.nwk").string();
  EXPECT_EQ(NextAvailableFileName(tree), tree);
  WriteFileBytes(dir / "tree.nwk", "x");
  WriteFileBytes(dir / "tree-0.nwk", "x");
  // tree.nwk and tree-0.nwk are taken, so counting from 0 the first free name is tree-1.nwk.
  EXPECT_EQ(NextAvailableFileName(tree), (dir / "tree-1.nwk").string());
  fs::create_directories(dir / "tree-1.nwk");
  EXPECT_EQ(NextAvailableFileName(tree), (dir / "tree-2.nwk").string());
}

TEST(ProgramPaths, NextAvailableFileSuffixCountsFilesOnly) {
  const fs::path dir = test::MakeTempDir("suffix");
  const std::string tree = (dir / "tree.nwk").string();
  EXPECT_EQ(NextAvailableFileSuffix(tree), "");
  WriteFileBytes(dir / "tree.nwk", "x");
  // The result is only the text to insert before the extension, without a hyphen: 0 stands for
  // tree0.nwk.
  EXPECT_EQ(NextAvailableFileSuffix(tree), "0");
  WriteFileBytes(dir / "tree0.nwk", "x");
  fs::create_directories(dir / "tree1.nwk");
  EXPECT_EQ(NextAvailableFileSuffix(tree), "1") << "a folder of that name does not count";
}

TEST(ProgramPaths, FreeNamesNeedAnExistingFolder) {
  const std::string message =
      "Invalid file path provided to NextAvailableFileName().  Filename provided was: ";
  // The first name has no folder part at all and the second lies in a folder that was never made;
  // both must be refused.
  for (const std::string& name :
       {std::string("tree.nwk"), (test::MakeTempDir("x") / "no/tree.nwk").string()}) {
    // Both functions have the same signature, so one loop can call them through pointers, and both
    // raise the same message.
    for (auto f : {&NextAvailableFileName, &NextAvailableFileSuffix}) {
      try {
        f(name);
        ADD_FAILURE() << "expected an error for " << name;
      } catch (const EKestError& e) {
        EXPECT_EQ(e.what(), message + name);
      }
    }
  }
}

TEST(ProgramPaths, FindUnusedFileNumber) {
  const fs::path dir = test::MakeTempDir("unused");
  const std::vector<std::string> names = {"result.treefile", "result.log"};
  // -1 means that no number is needed because the names are free as they stand.
  EXPECT_EQ(FindUnusedFileNumber(dir.string(), {}), -1);
  EXPECT_EQ(FindUnusedFileNumber(dir.string(), names), -1);
  WriteFileBytes(dir / "result.log", "x");
  // One number has to serve the whole set, so a single taken name is enough to require it.
  EXPECT_EQ(FindUnusedFileNumber(dir.string(), names), 0);
  WriteFileBytes(dir / "result-0.treefile", "x");
  WriteFileBytes(dir / "result-1.log", "x");
  // 0 is blocked by the treefile and 1 by the log, so 2 is the first number free for both names.
  EXPECT_EQ(FindUnusedFileNumber(dir.string(), names), 2);
}

// Once every number up to the limit is taken, the search says so instead of handing back a used name.
TEST(ProgramPaths, FindUnusedFileNumberReportsExhaustion) {
  const fs::path dir = test::MakeTempDir("full");
  WriteFileBytes(dir / "r.log", "x");
  // The loop includes 1001, so r.log and all numbers from 0 to 1001 are taken.
  for (int i = 0; i <= 1001; ++i) WriteFileBytes(dir / ("r-" + std::to_string(i) + ".log"), "");
  EXPECT_THROW(FindUnusedFileNumber(dir.string(), {"r.log"}), EKestError);
  // Freeing the highest number shows that the limit itself may still be handed out.
  fs::remove(dir / "r-1001.log");
  EXPECT_EQ(FindUnusedFileNumber(dir.string(), {"r.log"}), 1001);
}

TEST(ProgramPaths, FastaNames) {
  // Case is ignored and the whole extension counts: x.fast fails although it begins like x.fasta.
  struct Case {
    const char* name;
    bool fasta;
  } cases[] = {{"genes.fasta", true}, {"x.fa", true},         {"a.fas", true},
               {"GENES.FAS", true},   {"noextension", false}, {"x.kst", false},
               {"x.f", false},        {"x.fast", false},      {"x.Fsta", true}};
  for (const auto& c : cases) EXPECT_EQ(IsFastaFileName(c.name), c.fasta) << c.name;
}

TEST(ProgramPaths, ToolWorkFilesLieInTheProgramFolderAndCarryTheProcessId) {
  // The id in the MUSCLE file names keeps two running processes from writing to the same files.
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(MuscleInputFileName(),
            ProgramConfigFolder() + "Private/MUSCLE/SelectedDataFromKest" + pid + ".fas");
  EXPECT_EQ(MuscleResultFileName(),
            ProgramConfigFolder() + "Private/MUSCLE/MuscleResultForSelectedData" + pid + ".fas");
  EXPECT_EQ(MuscleLogFileName(), ProgramConfigFolder() + "Private/MUSCLE/MuscleRunLog" + pid + ".log");
  EXPECT_EQ(IQTreeResultBasePath(), ProgramConfigFolder() + "Private/IQTREE/IQTree-2-result");
  EXPECT_EQ(GetExePrivateFolder(), ProgramConfigFolder() + "Private/");
  EXPECT_TRUE(fs::is_directory(GetExePrivateFolder()));
  EXPECT_EQ(GetDocumentsFolder(), std::string(std::getenv("HOME")) + "/Documents/");
  EXPECT_EQ(DialogInitialDir("/some/where"), "/some/where");
}

TEST(ProgramPaths, ToolsAreFoundByTheirSettingOrOnPath) {
  const fs::path bin = test::MakeTempDir("bin");
  WriteFileBytes(bin / "muscle", "#!/bin/sh\n");
  fs::permissions(bin / "muscle", fs::perms::owner_all);
  WriteFileBytes(bin / "notexec", "");
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The new folder goes in front, so this muscle is found before one installed on the machine.
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  unsetenv("KEST_MUSCLE_PATH");
  EXPECT_EQ(GetMuscleExePath(), (bin / "muscle").string());
  EXPECT_EQ(FindToolExecutable("KEST_NO_SUCH_SETTING", {"notexec"}), "");
  // muscle is still on PATH here, so finding nothing shows that a set variable rules out the PATH
  // search.
  setenv("KEST_MUSCLE_PATH", (bin / "notexec").c_str(), 1);
  EXPECT_EQ(GetMuscleExePath(), "") << "a setting that names no executable finds nothing";
  unsetenv("KEST_MUSCLE_PATH");
  // A failed EXPECT does not leave the test, so this restoring line is still reached.
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace kest
