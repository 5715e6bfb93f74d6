/*
 * Restarts the program once with an allocator tunable added, and returns freed heap pages to the
 * system on request. The user's original tunables cross the execv inside an environment mark, and
 * finding that mark is also what keeps the second run from restarting again.
 */
#include "core/HeapPolicy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/FreshMemory.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <gnu/libc-version.h>
#include <malloc.h>
#include <unistd.h>
#endif

namespace kest {

namespace {

constexpr const char* kSetting = "glibc.malloc.hugetlb";
constexpr const char* kRestartMark = "KEST_HEAP_RESTARTED";

}  // namespace

std::string HugePageTunables(const char* current) {
  const std::string now = current ? current : "";
  if (now.find(kSetting) != std::string::npos) return "";
  // "a=1" becomes "a=1:glibc.malloc.hugetlb=1"; null or empty text gives the setting alone.
  return (now.empty() ? "" : now + ":") + kSetting + "=1";
}

void RequestHugePageHeap(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
  // The restarted process puts the user's tunables back, so that programs it runs inherit them unchanged.
  if (const char* restarted = std::getenv(kRestartMark)) {
    if (restarted[0] == '1')
      setenv("GLIBC_TUNABLES", restarted + 1, 1);
    else
      unsetenv("GLIBC_TUNABLES");
    unsetenv(kRestartMark);
    return;
  }
  if (!argv || !argv[0]) return;
  // The setting came with glibc 2.35.
  int major = 0, minor = 0;
  if (std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) != 2 || major * 100 + minor < 235) return;
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  if (!std::getline(mode, line) || line.find("[madvise]") == std::string::npos) return;
  const char* current = std::getenv("GLIBC_TUNABLES");
  const std::string tunables = HugePageTunables(current);
  if (tunables.empty()) return;
  // The leading digit tells a variable set to empty text ("1") from one not set at all ("0"), so
  // either state can be restored exactly.
  const std::string mark = current ? "1" + std::string(current) : "0";
  if (setenv(kRestartMark, mark.c_str(), 1) != 0 || setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
    return;
  // execv returns only on failure, so the lines below undo both variables for this process.
  execv("/proc/self/exe", argv);
  // Not restarted: run on as the program was started.
  if (mark[0] == '1')
    setenv("GLIBC_TUNABLES", mark.c_str() + 1, 1);
  else
    unsetenv("GLIBC_TUNABLES");
  unsetenv(kRestartMark);
#else
  (void)argv;
#endif
}

void ReturnFreedHeap() {
  ReleaseSpareBlock();
#if defined(__linux__) && defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace kest
