#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "shell/GlobalLocks.h"
#include "support/TestSupport.h"
#include "treeexplorer/NewickFileThreads.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

fs::path Folder(const char* name) {
  const fs::path d = fs::temp_directory_path() / ("kest_newick_" + std::to_string(::getpid())) / name;
  fs::create_directories(d);
  return d;
}

TEST(NewickFileThreads, WritesToOneFileKeepTheirOrderAndTheLastWins) {
  const fs::path file = Folder("order") / "t.nwk";
  // Held while the requests come in, so that they all wait together and the newest supersedes the others.
  {
    std::lock_guard<std::mutex> hold(RecoveryFileLock());
    for (int k = 0; k < 50; ++k) ExportNewickInBackground("(A,B,C" + std::to_string(k) + ");", file.string());
  }
  WaitForNewickExports();
  EXPECT_EQ(test::ReadFileBytes(file), "(A,B,C49);") << "no line break is added";
  // Many large texts one after another: the file always holds one of them whole.
  const std::string a(200000, 'a'), b(300000, 'b');
  for (int k = 0; k < 20; ++k) {
    ExportNewickInBackground(k % 2 ? a : b, file.string());
    const std::string now = test::ReadFileBytes(file);
    EXPECT_TRUE(now == a || now == b || now == "(A,B,C49);") << now.size();
  }
  WaitForNewickExports();
  EXPECT_EQ(test::ReadFileBytes(file), a);
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(e.path().filename(), "t.nwk") << "no temporary left";
}

TEST(NewickFileThreads, DeletionDropsPendingWritesAndToleratesMissingFiles) {
  const fs::path file = Folder("delete") / "r.nwk";
  std::ofstream(file) << "(old);";
  {
    // The write waits for the lock; the deletion drops it first, so that it cannot run after the deletion.
    std::unique_lock<std::mutex> hold(RecoveryFileLock());
    ExportNewickInBackground("(A,B);", file.string());
    std::thread deleter([&] { DeleteNewickFile(file.string()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(file)) << "the deletion waits for the lock";
    hold.unlock();
    deleter.join();
  }
  WaitForNewickExports();
  EXPECT_FALSE(fs::exists(file)) << "the dropped write never ran";
  EXPECT_NO_THROW(DeleteNewickFile((Folder("delete") / "none.nwk").string()));
  // An unwritable place ends silently, and the lock is free at once afterwards.
  ExportNewickInBackground("(A,B);", "/proc/kest_cannot_write/t.nwk");
  WaitForNewickExports();
  std::unique_lock<std::mutex> lock(RecoveryFileLock(), std::try_to_lock);
  EXPECT_TRUE(lock.owns_lock());
}

}  // namespace
}  // namespace kest
