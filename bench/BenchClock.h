#pragma once
// Wall time of one call and the process's peak resident memory, for the benchmark programs.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace kest::bench {

inline double Seconds(const std::function<void()>& f) {
  const auto t = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// VmHWM in kB; -1 where /proc has none.
inline long PeakKB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace kest::bench
