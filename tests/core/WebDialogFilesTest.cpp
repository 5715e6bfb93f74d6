/*
 * Checks when the web dialog pages are unpacked from their archive into the private folder and
 * which message a failure leaves. What is on disk carries over from step to step: pages, sentinel
 * file and stamp decide what the next check does. Each test therefore starts by removing the pages
 * folder, and the steps inside a test must keep their order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/WebDialogFiles.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;

namespace {
std::string Fixture(const std::string& name) {
  return test::DataPath("core/archives/" + name).string();
}
std::string PagesFolder() {
  return GetPrivateFilePath(kWebDialogsFolder);
}
std::string GetSentinelPath() {
  return GetPrivateFilePath(kWebDialogsSentinelFile);
}
}  // namespace

TEST(WebDialogFiles, MissingPagesAreWrittenAgainAndEditedOnesOnlyForAnotherArchive) {
  fs::remove_all(PagesFolder());
  const fs::path tree = fs::path(PagesFolder()) / "tree_options_tree.html";
  TWebDialogFilesManager m;
  m.ArchiveFile = Fixture("dialogs_small.zip");
  ASSERT_TRUE(m.CheckWebDialogFiles()) << m.LastError;
  EXPECT_TRUE(fs::exists(tree));

  // The same archive: a missing page comes back, a page the user changed stays as it is.
  const std::string sentinel = test::ReadFileBytes(GetSentinelPath());
  fs::remove(tree);
  test::WriteFileBytes(GetSentinelPath(), "edited");
  ASSERT_TRUE(m.CheckWebDialogFiles()) << m.LastError;
  EXPECT_TRUE(fs::exists(tree));
  EXPECT_EQ(test::ReadFileBytes(GetSentinelPath()), "edited");

  // Another archive renews every page it holds.
  test::WriteFileBytes(GetPrivateFilePath(kWebDialogsStampFile), "older");
  // The zip itself has not changed; the altered stamp alone makes it count as another archive.
  ASSERT_TRUE(m.CheckWebDialogFiles()) << m.LastError;
  EXPECT_EQ(test::ReadFileBytes(GetSentinelPath()), sentinel);

  // Without an archive the pages already there do.
  m.ArchiveFile = Fixture("no_such_archive.zip");
  // This succeeds because the previous step left a full set of pages behind.
  EXPECT_TRUE(m.CheckWebDialogFiles());
}

TEST(WebDialogFiles, FailuresNameTheArchiveOrTheSentinel) {
  // With pages still present, a missing archive would not be an error.
  fs::remove_all(PagesFolder());
  TWebDialogFilesThread missing;
  missing.Manager().ArchiveFile = Fixture("no_such_archive.zip");
  // Execute is called directly, and its outcome is read from Success and Message right afterwards.
  missing.Execute();
  EXPECT_FALSE(missing.Success);
  EXPECT_EQ(missing.Message,
            "An error occurred when extracting the Kest web dialog files: missing web dialogs files "
            "archive: " +
                Fixture("no_such_archive.zip"));

  TWebDialogFilesThread noSentinel;
  noSentinel.Manager().ArchiveFile = Fixture("dialogs_without_sentinel.zip");
  noSentinel.Execute();
  EXPECT_FALSE(noSentinel.Success);
  EXPECT_EQ(noSentinel.Message,
            "An error occurred when extracting the Kest web dialog files: failed to extract web "
            "dialog files archive: " +
                GetPrivateFilePath(kWebDialogsSentinelFile));
  // The missing sentinel is noticed after unpacking, so the other pages are already on disk when
  // the failure is reported.
  EXPECT_TRUE(fs::exists(fs::path(PagesFolder()) / "tree_options_tree.html")) << "unpacked completely";

  TWebDialogFilesThread hostile;
  // The case before left pages behind, which could hide a failed extraction.
  fs::remove_all(PagesFolder());
  hostile.Manager().ArchiveFile = Fixture("hostile_dotdot.zip");
  hostile.Execute();
  EXPECT_FALSE(hostile.Success);
  // No file may appear outside the pages folder, here two parent steps above it.
  EXPECT_FALSE(fs::exists(fs::path(PagesFolder()).parent_path().parent_path() / "escaped.htm"));
}

}  // namespace kest
