#pragma once
// The splits of a Newick text's tree taken as unrooted: for each internal branch the side without the
// first name, as the tree editor lays it out.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tree/TreeList.h"
#include "treedraw/TreeEditBox.h"

namespace kest::test {

inline std::set<std::set<std::string>> NewickSplits(const std::string& newick) {
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewick(newick, nullptr)) << newick;
  if (list.Count() == 0) return {};
  std::vector<std::string> names;
  for (int i = 0; i < list.OTUNames.Count(); ++i) names.push_back(list.OTUNames[i]);
  TTreeEditBox box;
  box.LoadTreeData(list[0], names);
  box.PrepareTree();
  const std::set<std::string> all(names.begin(), names.end());
  std::set<std::set<std::string>> splits;
  for (int i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i) {
    std::vector<std::string> tips;
    box.AddTipNames(i, tips);
    std::set<std::string> side(tips.begin(), tips.end());
    if (side.count(*all.begin())) {
      std::set<std::string> other;
      for (const std::string& n : all)
        if (!side.count(n)) other.insert(n);
      side = other;
    }
    if (side.size() >= 2 && side.size() + 2 <= all.size()) splits.insert(side);
  }
  return splits;
}

}  // namespace kest::test
