#pragma once
// Argument and alignment reading shared by the likelihood bench programs.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace kest::bench {

// "a:b:c" -> {"a", "b", "c"}.
inline std::vector<std::string> SplitArgs(const std::string& s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string p;
  while (std::getline(in, p, ':')) parts.push_back(p);
  return parts;
}

// A sequential PHYLIP file of one-word names and unbroken sequences.
inline void ReadPhylip(const std::string& file, TStringList& names, TStringList& seqs) {
  std::ifstream in(file);
  int n = 0, m = 0;
  in >> n >> m;
  for (int i = 0; i < n; ++i) {
    std::string name, seq;
    in >> name >> seq;
    names.Add(name);
    seqs.Add(seq);
  }
}

}  // namespace kest::bench
