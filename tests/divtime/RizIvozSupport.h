#pragma once
// Trees for the RizIvoz tests: read from Newick with named outgroup taxa, and the clade of a working node as
// its sorted taxon names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "divtime/RizIvozComputer.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest::test {

struct TRizTree {
  std::unique_ptr<TTreeData> Tree;
  TStringList Names;
};

inline TRizTree ReadRizTree(const std::string& newick, const std::set<std::string>& outgroup = {"OUT"}) {
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewick(newick, nullptr)) << list.LastNewickError;
  TRizTree t;
  t.Tree = list[0].Clone();
  for (int i = 0; i < list.GetNoOfOTUs(); ++i) {
    t.Names.Add(list.GetOTUName(i));
    t.Tree->SetIsOutgroupMember(i, outgroup.count(list.GetOTUName(i)) > 0);
  }
  return t;
}

// Sorted taxon names below a node, comma-joined.
inline std::string CladeKey(const TRizIvozTreeNode* node, const TStringList& names) {
  std::vector<std::string> tips;
  std::vector<const TRizIvozTreeNode*> stack{node};
  while (!stack.empty()) {
    const TRizIvozTreeNode* q = stack.back();
    stack.pop_back();
    if (q->IsLeaf()) {
      tips.push_back(names[q->index]);
    } else {
      stack.push_back(q->des1);
      stack.push_back(q->des2);
    }
  }
  std::sort(tips.begin(), tips.end());
  std::string key;
  for (const auto& s : tips) key += (key.empty() ? "" : ",") + s;
  return key;
}

// Clade key to node index over the ingroup's internal nodes.
inline std::map<std::string, int32_t> IngroupClades(const TRizIvozComputer& c, const TStringList& names) {
  std::map<std::string, int32_t> out;
  for (int32_t k = c.NoOfOtus; k < c.GetNodeCount(); ++k) {
    const TRizIvozTreeNode* q = c.GetNode(k);
    const TRizIvozTreeNode* p = q;
    while (p->anc && p != c.Root->des1) p = p->anc;
    if (p == c.Root->des1) out[CladeKey(q, names)] = k;
  }
  return out;
}

inline std::vector<std::string> ReadLines(const std::string& relative) {
  std::ifstream in(DataPath(relative));
  EXPECT_TRUE(in.good()) << relative;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace kest::test
