/*
 * Hands file texts to one worker thread, started by the first request. A request stores its text
 * in FPending and its name in FOrder under FMutex; the worker takes the name, then the
 * recovery-file lock, then the text, and writes it. Code that waits or deletes must not hold the
 * recovery-file lock, which the worker needs to finish and DeleteNewickFile takes itself.
 */
#include "treeexplorer/NewickFileThreads.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "core/AtomicFile.h"
#include "shell/GlobalLocks.h"

namespace kest {

namespace {

class TNewickExporter {
 public:
  // The worker returns only once FOrder is empty, so the join also finishes the writes still
  // queued.
  ~TNewickExporter() {
    {
      std::unique_lock<std::mutex> lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    if (FWorker.joinable()) FWorker.join();
  }

  void Export(const std::string& text, const std::string& file) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      if (!FPending.count(file)) FOrder.push_back(file);
      FPending[file] = text;
      if (!FWorker.joinable()) FWorker = std::thread([this] { Run(); });
    }
    FWake.notify_all();
  }

  void Drop(const std::string& file) {
    std::lock_guard<std::mutex> lock(FMutex);
    // The name stays in FOrder; unless a newer text has come by then, the worker finds none for it
    // and skips the write.
    FPending.erase(file);
  }

  void Wait() {
    std::unique_lock<std::mutex> lock(FMutex);
    FIdle.wait(lock, [this] { return FOrder.empty() && !FBusy; });
  }

 private:
  void Run() {
    for (;;) {
      std::string file;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [this] { return FStop || !FOrder.empty(); });
        if (FOrder.empty()) return;
        file = FOrder.front();
        FOrder.pop_front();
        // Set under the same lock as the pop, so that Wait cannot see an empty queue while a write
        // is still ahead.
        FBusy = true;
      }
      {
        // Taken before the text, so that a deletion asked meanwhile runs after this write.
        std::lock_guard<std::mutex> fileLock(RecoveryFileLock());
        std::string text;
        bool found = false;
        {
          std::lock_guard<std::mutex> lock(FMutex);
          if (auto it = FPending.find(file); it != FPending.end()) {
            text = std::move(it->second);
            FPending.erase(it);
            found = true;
          }
        }
        // An exception leaving the thread function would end the program.
        if (found) try {
            WriteFileAtomically(file, text);
          } catch (...) {
          }
      }
      {
        std::lock_guard<std::mutex> lock(FMutex);
        FBusy = false;
      }
      FIdle.notify_all();
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake, FIdle;
  std::deque<std::string> FOrder;
  std::map<std::string, std::string> FPending;
  bool FBusy = false, FStop = false;
  std::thread FWorker;
};

TNewickExporter& Exporter() {
  // The lock first, so that it outlives the exporter's last writes at exit.
  RecoveryFileLock();
  static TNewickExporter exporter;
  return exporter;
}

}  // namespace

void ExportNewickInBackground(const std::string& newick, const std::string& fileName) {
  Exporter().Export(newick, fileName);
}

void DeleteNewickFile(const std::string& fileName) {
  // Drop gives FMutex back before the file lock is taken. The worker takes FMutex while holding
  // the file lock, so nesting them the other way round here could deadlock.
  Exporter().Drop(fileName);
  std::lock_guard<std::mutex> lock(RecoveryFileLock());
  std::error_code ec;
  std::filesystem::remove(fileName, ec);
}

void WaitForNewickExports() {
  Exporter().Wait();
}

}  // namespace kest
