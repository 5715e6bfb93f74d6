/*
 * Reads memory figures in kB from the Linux /proc files and returns them as bytes. The two process
 * figures share one reader that differs by key. Available memory goes through a replaceable query,
 * held in a function-local static and guarded by one mutex.
 */
#include "core/SystemMemory.h"

#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace kest {

namespace {
std::mutex& QueryLock() {
  static std::mutex m;
  return m;
}
std::function<int64_t()>& Query() {
  static std::function<int64_t()> q;
  return q;
}

int64_t SystemAvailableMemory() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream fields(line.substr(13));
    int64_t kb = -1;
    // A line without a readable number does not end the search; the loop runs on and then falls
    // back to the page count.
    if (fields >> kb && kb >= 0) return kb * 1024;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  if (pages < 0 || size <= 0) return -1;
  return static_cast<int64_t>(pages) * size;
}

int64_t ProcessStatusBytes(const char* key) {
  std::ifstream in("/proc/self/status");
  const std::string prefix = std::string(key) + ":";
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream fields(line.substr(prefix.size()));
    int64_t kb = -1;
    if (fields >> kb && kb >= 0) return kb * 1024;
  }
  return -1;
}
}  // namespace

int64_t PeakProcessMemoryBytes() {
  return ProcessStatusBytes("VmHWM");
}

int64_t CurrentProcessMemoryBytes() {
  return ProcessStatusBytes("VmRSS");
}

int64_t GetAvailablePhysicalMemory() {
  std::function<int64_t()> q;
  {
    // The query is copied under the lock but called after its release, so it may itself call the
    // setter without deadlock.
    std::lock_guard<std::mutex> g(QueryLock());
    q = Query();
  }
  return q ? q() : SystemAvailableMemory();
}

void SetAvailablePhysicalMemoryQuery(std::function<int64_t()> q) {
  std::lock_guard<std::mutex> g(QueryLock());
  Query() = std::move(q);
}

}  // namespace kest
