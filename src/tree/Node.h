#pragma once
// The tree display's node record: links, the branch block that moves with re-rooting, names and flags.
#include <cstdint>
#include <string>

namespace kest {

class TOtuInfo;

struct TNode {
  int32_t index = 0;  // node number counted from 1: tips 1..n, internal nodes n+1..2n-1
  TNode* anc = nullptr;
  TNode* des1 = nullptr;
  TNode* des2 = nullptr;
  int32_t size = 0;  // tips in the cluster, 1 for a tip
  int32_t depth = 0;
  double height = 0;
  // The branch block, moved as one when the root moves.
  double blen = 0;
  double se = 0;
  double stdDev = 0;
  double outDistance = 0;  // up height: the branch plus the longest path from the ancestor away from the node
  double downDistance = 0;  // down height: the branch plus the longest path down to a tip
  double statsValue = 0;    // support value as received
  int32_t stats = 0;        // integer support used against the condensing cutoff
  double meanConfidence = 0;
  int32_t firstOtu = 0;  // smallest tip number in the cluster
  std::string name;
  std::string mappedName;
  bool otu = false;
  bool compressed = false;
  bool hidden = false;
  bool outgroup = false;
  bool marked = false;     // root side
  bool inTaxaSet = false;  // working mark of the outgroup and clade searches
  bool isGeneDup = false;
  bool isSpeciation = false;
  double dataCoverage = 0;
  TOtuInfo* otuInfo = nullptr;  // not owned
  int32_t sortKey = 0;
  std::string sortText;
  double pathLength = 0;  // distance from the root (or from where a tip walk started)
  int32_t groupIndex = -1;
};

}  // namespace kest
