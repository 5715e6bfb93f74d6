/*
 * Checks how the example data files are copied from the program's resources into the user's
 * documents folder, which files are left alone, and what a failure reports. ResourceOf supplies
 * the expected bytes straight from the resources, so a copied file is compared with its source.
 * The tests that copy all use the same folder on disk and therefore delete it first with
 * RemoveExamples.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ExampleFiles.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/ProgramResources.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

namespace {

// An unknown name gives a marker text instead of an empty string, so a missing resource cannot
// match an empty file and the failure output names it.
std::string ResourceOf(const std::string& fileName) {
  const TProgramResource* r = FindProgramResource(ResourceNameOf(fileName), ResourceTypeOf(fileName));
  return r ? std::string(r->Bytes) : "<missing resource " + fileName + ">";
}

// remove_all does not fail on an absent folder, so this also works before anything has been
// copied.
void RemoveExamples() {
  fs::remove_all(GetExamplesFolder());
}

}  // namespace

TEST(ExampleFiles, EveryNamedFileIsCopiedAsItsResource) {
  RemoveExamples();
  TExampleFiles ex;
  // The counts are fixed here, so adding a file to either list means changing them too.
  EXPECT_EQ(ex.ExampleFileNames.Count(), 26);
  EXPECT_EQ(ex.BookFileNames.Count(), 41);
  EXPECT_EQ(GetExamplesFolder(), GetDocumentsFolder() + "Kest_12/Examples");
  test::RecordingUI().Clear();
  ASSERT_TRUE(ex.CopyExampleFiles());
  EXPECT_TRUE(test::RecordingUI().Log().empty());
  for (const std::string& name : ex.ExampleFileNames)
    EXPECT_EQ(ReadFileBytes(GetExamplesFolder() + "/" + name), ResourceOf(name)) << name;
  for (const std::string& name : ex.BookFileNames)
    EXPECT_EQ(ReadFileBytes(ex.GetBookFolder() + "/" + name), ResourceOf(name)) << name;
  // Module files land beside the general examples, unlike the book files, which have their own
  // folder.
  ASSERT_EQ(ex.ModuleFileNames.Count(), 4);
  for (const std::string& name : ex.ModuleFileNames)
    EXPECT_EQ(ReadFileBytes(GetExamplesFolder() + "/" + name), ResourceOf(name)) << name;
  EXPECT_TRUE(FileExists(GetTumourExamplesFolder() + "/Tumour_Read_Counts.txt"));
}

TEST(ExampleFiles, DataFilesCarryTheirFormatsMagic) {
  TExampleFiles ex;
  for (const TStringList* names : {&ex.ExampleFileNames, &ex.BookFileNames}) {
    for (const std::string& name : *names) {
      const std::string bytes = ResourceOf(name);
      // SameText ignores case, so "#KEST" passes as well; the four files checked at the end must
      // match in lower case exactly.
      if (SameText(ExtractFileExt(name), ".kst")) EXPECT_TRUE(SameText(bytes.substr(0, 5), "#kest")) << name;
      // Trim drops a final line break, so the last character left is the one that ends the tree.
      if (SameText(ExtractFileExt(name), ".nwk")) EXPECT_EQ(Trim(bytes).back(), ';') << name;
    }
  }
  EXPECT_EQ(ResourceOf("ABI01.abi").substr(0, 4), "ABIF");
  for (const char* proto : {"nuc.kst", "cnuc.kst", "prot.kst", "dist.kst"})
    EXPECT_EQ(ResourceOf(proto).substr(0, 5), "#kest") << proto;
}

TEST(ExampleFiles, UserChangesSurviveAndOnlyMissingFilesAreCopied) {
  RemoveExamples();
  TExampleFiles ex;
  ASSERT_TRUE(ex.CopyExampleFiles());
  const std::string changed = GetExamplesFolder() + "/mtCDNA.kst";
  const std::string bookFile = ex.GetBookFolder() + "/Pg024_Chap_02_Exp_01_Data.kst";
  const std::string otherBookFile = ex.GetBookFolder() + "/README.txt";
  // Two files are edited and one is deleted. The second copy must bring back the deleted one
  // without overwriting the edits.
  WriteFileBytes(changed, "#kest my own edits");
  WriteFileBytes(otherBookFile, "my notes");
  fs::remove(bookFile);
  ASSERT_TRUE(ex.CopyExampleFiles());
  EXPECT_EQ(ReadFileBytes(changed), "#kest my own edits");
  EXPECT_EQ(ReadFileBytes(otherBookFile), "my notes");
  EXPECT_EQ(ReadFileBytes(bookFile), ResourceOf("Pg024_Chap_02_Exp_01_Data.kst"));
}

TEST(ExampleFiles, MissingTextbookFolderIsCreatedAndFilled) {
  RemoveExamples();
  TExampleFiles ex;
  // The examples folder exists but its book folder does not, so the copy has to notice the missing
  // subfolder by itself.
  fs::create_directories(GetExamplesFolder());
  ASSERT_TRUE(ex.CopyExampleFiles());
  for (const std::string& name : ex.BookFileNames)
    EXPECT_TRUE(FileExists(ex.GetBookFolder() + "/" + name)) << name;
}

TEST(ExampleFiles, UnwritableDocumentsFolderGivesFalse) {
  RemoveExamples();
  const std::string blocked = GetDocumentsFolder() + "Kest_12";
  fs::remove_all(blocked);
  // A regular file now holds the name of the parent folder, so no folder can be created beneath
  // it. The copy returns false without a dialog.
  WriteFileBytes(blocked, "a file where the folder belongs");
  test::RecordingUI().Clear();
  EXPECT_FALSE(TExampleFiles().CopyExampleFiles());
  EXPECT_TRUE(test::RecordingUI().Log().empty());
  // Left in place, this file would block the copies in later tests.
  fs::remove(blocked);
}

TEST(ExampleFiles, ResourceThatCannotBeExtractedIsReportedOnce) {
  RemoveExamples();
  TExampleFiles ex;
  // Position 1 puts the bad name after ABI01.abi and ahead of Contigs.kst, so one real file is
  // copied before the failure and another would follow it.
  ex.ExampleFileNames.Insert(1, "NoSuchExample.kst");
  test::RecordingUI().Clear();
  EXPECT_FALSE(ex.CopyExampleFiles());
  const auto log = test::RecordingUI().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Text,
            "Failed to copy example files: A needed application resource is missing "
            "(Private/Examples/NoSuchExample.kst)");
  EXPECT_TRUE(FileExists(GetExamplesFolder() + "/ABI01.abi"));
  EXPECT_FALSE(FileExists(GetExamplesFolder() + "/Contigs.kst"))
      << "the files after the failure are not tried";
}

}  // namespace kest
