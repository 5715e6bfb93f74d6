/*
 * Checks a list of recently used names kept in a text file: loading, adding, finding, removing and
 * writing back. Each test works in a fresh folder from Files and compares either the list or the
 * bytes of the storage file. The constructor already loads, so a storage file has to be written
 * before the list is built. The destructor saves, which is why two tests hold the list in an inner
 * block and read the file after it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/RecentlyUsedFiles.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

namespace {

// A folder with the named files present, and the storage file path inside it.
struct Files {
  fs::path Dir = test::MakeTempDir("mru");
  // Loading drops names with no file on disk, so a name that should survive it has to be made here
  // first.
  std::string Make(const std::string& name) {
    WriteFileBytes(Dir / name, "x");
    return (Dir / name).string();
  }
  std::string Storage() const { return (Dir / "Mru.txt").string(); }
};

}  // namespace

TEST(RecentlyUsedFiles, KeepsTheFirstTwentyExistingFilesInStorageOrder) {
  Files f;
  std::string storage;
  std::vector<std::string> present;
  for (int i = 0; i < 25; ++i) {
    std::string name = "data" + std::to_string(i) + ".kst";
    if (i == 3) {
      // The missing file takes up no place: item 3 is still data3.kst, and the twenty kept are
      // data0 to data19.
      storage += (f.Dir / "vanished.kst").string() + "\r\n";  // no longer exists
    }
    present.push_back(f.Make(name));
    storage += present.back() + "\r\n";
  }
  WriteFileBytes(f.Storage(), storage);
  int created = 0;
  // The callback runs once for each item kept, so it counts 20 although the file holds 26 lines.
  TRecentlyUsedFilesList list(f.Storage(), [&](TRecentlyUsedItem& item) {
    item.MenuItem = &item;
    ++created;
  });
  ASSERT_EQ(list.Count(), 20);
  EXPECT_EQ(created, 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.GetItem(i)->FileName, present[i]);
  EXPECT_EQ(list.GetItem(0)->DisplayName, "data0.kst");
  EXPECT_EQ(list.GetItem(20), nullptr);
  EXPECT_EQ(list.GetItem(-1), nullptr);

  // A full list does not take a new name, and hands back no item for it.
  EXPECT_EQ(list.Add(present[22]), nullptr);
  EXPECT_EQ(list.Count(), 20);
  EXPECT_FALSE(list.Contains(present[22]));
  EXPECT_TRUE(list.SaveToFile());
  std::string expected;
  for (int i = 0; i < 20; ++i) expected += present[i] + "\r\n";
  // Saving rewrites the whole file from the list, so the vanished name and data20 to data24 are
  // gone from it.
  EXPECT_EQ(ReadFileBytes(f.Storage()), expected);
}

TEST(RecentlyUsedFiles, AddFindsNamesDifferingOnlyInTheCaseOfAsciiLetters) {
  Files f;
  TRecentlyUsedFilesList list(f.Storage());
  TRecentlyUsedItem* a = list.Add("/data/Alpha.kst");
  TRecentlyUsedItem* b = list.Add("/data/beta.kst");
  // The first item's pointer still holds after a second Add, and the stored spelling is matched
  // whatever the ASCII case.
  EXPECT_EQ(list.Add("/DATA/ALPHA.KST"), a) << "found again, no reordering";
  EXPECT_EQ(list.IndexOf("/data/BETA.kst"), 1);
  EXPECT_NE(list.Add("/data/\xC3\x89t\xC3\xA9.kst"), nullptr);
  EXPECT_NE(list.Add("/data/\xC3\xA9t\xC3\xA9.kst"), nullptr) << "letters outside A-Z are not folded";
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(b->DisplayName, "beta.kst");
  // A drive prefix without a slash is cut from the display name as well.
  EXPECT_EQ(TRecentlyUsedItem("C:x.kst").DisplayName, "x.kst");
}

TEST(RecentlyUsedFiles, ListEmptiedByRemovalsLeavesTheStorageFileAlone) {
  Files f;
  const std::string one = f.Make("one.kst");
  WriteFileBytes(f.Storage(), one + "\r\n");
  {
    int menu = 0;
    TRecentlyUsedFilesList list(f.Storage(), [&](TRecentlyUsedItem& item) { item.MenuItem = &menu; });
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.RemoveByMenuItem(nullptr), -1);
    // An address that no item carries gives -1; a match gives the position the item had.
    EXPECT_EQ(list.RemoveByMenuItem(&f), -1);
    EXPECT_EQ(list.RemoveByMenuItem(&menu), 0);
    EXPECT_EQ(list.Count(), 0);
    // An empty list is not written, neither here nor by the destructor, so the old line stays.
    EXPECT_FALSE(list.SaveToFile());
  }
  EXPECT_EQ(ReadFileBytes(f.Storage()), one + "\r\n");
}

TEST(RecentlyUsedFiles, DestructionSavesAndMissingStorageGivesAnEmptyList) {
  Files f;
  const std::string one = f.Make("one.kst");
  {
    TRecentlyUsedFilesList list(f.Storage());
    EXPECT_FALSE(list.LoadFromFile());
    list.Add(one);
  }
  EXPECT_EQ(ReadFileBytes(f.Storage()), one + "\r\n");
}

TEST(RecentlyUsedFiles, JobQueueKeepsIdentifiersThatAreNoFiles) {
  Files f;
  // Both line endings are accepted, the blank line is skipped and the last name needs no line end.
  WriteFileBytes(f.Storage(), "NGBW-JOB-1\r\nNGBW-JOB-2\n\nNGBW-JOB-3");
  TJobQueueList jobs(f.Storage());
  ASSERT_EQ(jobs.Count(), 3);
  EXPECT_EQ(jobs.GetItem(1)->FileName, "NGBW-JOB-2");
  // A second load replaces the items instead of doubling them to 6.
  EXPECT_TRUE(jobs.LoadFromFile());
  EXPECT_EQ(jobs.Count(), 3);
}

}  // namespace kest
