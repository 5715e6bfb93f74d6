#pragma once
// The taxa below a node of a tree record, sorted and comma-joined: a key for a clade that does not
// depend on the node numbering.
#include <algorithm>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "tree/TreeData.h"

namespace kest::test {

inline std::string CladeKey(const kest::TTreeData& tree, int32_t node, const kest::TStringList& names) {
  const int32_t n = tree.NoOfOTUs();
  std::vector<std::string> below;
  std::vector<int32_t> stack{node};
  while (!stack.empty()) {
    const int32_t x = stack.back();
    stack.pop_back();
    if (x < n) {
      below.push_back(names[x]);
    } else {
      stack.push_back(tree.GetNode(x - n).des1);
      stack.push_back(tree.GetNode(x - n).des2);
    }
  }
  std::sort(below.begin(), below.end());
  std::string key;
  for (const std::string& s : below) key += (key.empty() ? "" : ",") + s;
  return key;
}

}  // namespace kest::test
