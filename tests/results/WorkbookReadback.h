#pragma once
// Saved workbooks read back by independent readers (openpyxl, xlrd, odfpy) through
// tests/data/results/readback.py, as JSON.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace kest::test {

inline std::string Python() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline nlohmann::json ReadBack(const std::string& kind, const std::filesystem::path& file,
                               const std::string& extra = "") {
  const std::string cmd = Python() + " '" + DataPath("results/readback.py").string() + "' " + kind + " '" +
                          file.string() + "' " + extra + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return nlohmann::json();
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (rc != 0) {
    ADD_FAILURE() << "the reader failed (install the packages of scripts/deps.txt): " << out.substr(0, 2000);
    return nlohmann::json();
  }
  return nlohmann::json::parse(out);
}

// Several files of one kind with one start of the reader; one entry per file.
inline nlohmann::json ReadBackMany(const std::string& kind, const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& f : files) list += " '" + f + "'";
  return ReadBack("many", kind, list);
}

}  // namespace kest::test
