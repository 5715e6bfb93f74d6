#pragma once
// Walks over a cluster of node records without recursion, so that deep trees are safe.
#include <algorithm>
#include <vector>

#include "tree/Node.h"

namespace kest {

// Node before its first child's cluster and then its second child's (pre-order), or the reverse of the
// mirrored walk, which puts each cluster first child first before its node (post-order); stop(v) keeps the
// walk out of v's cluster.
template <class Stop>
std::vector<TNode*> WalkNodes(TNode* start, Stop stop, bool post) {
  std::vector<TNode*> out;
  if (!start) return out;
  std::vector<TNode*> stack{start};
  while (!stack.empty()) {
    TNode* v = stack.back();
    stack.pop_back();
    out.push_back(v);
    if (v->otu || !v->des1 || !v->des2 || stop(v)) continue;
    stack.push_back(post ? v->des1 : v->des2);
    stack.push_back(post ? v->des2 : v->des1);
  }
  if (post) std::reverse(out.begin(), out.end());
  return out;
}

inline std::vector<TNode*> NodesPreOrder(TNode* start) {
  return WalkNodes(
      start, [](TNode*) { return false; }, false);
}
inline std::vector<TNode*> NodesPostOrder(TNode* start) {
  return WalkNodes(
      start, [](TNode*) { return false; }, true);
}

}  // namespace kest
