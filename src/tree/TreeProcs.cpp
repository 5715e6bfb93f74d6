/*
 * Works on binary trees linked by parent and child pointers: it measures clades, finds the clade
 * to root on, moves the root and orders children for display. Nearly everything starts from a
 * pre-order list: read backwards it gives children before parents, for sums going up, and read
 * forwards parents before children, for values going down. Results stay in the node records, so
 * calls depend on one another: the outgroup search and the size sorts need the sizes from
 * ComputeNodeSizes, and MoveRoot needs the distances from SetChildHeights. MoveRoot relinks nodes
 * without renewing size, firstOtu or depth, which have to be computed again before they are used.
 */
#include "tree/TreeProcs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace kest {

namespace {

// Pre-order (node, first child's clade, second child's clade) without recursion, so that deep trees do
// not exhaust the stack.
template <class N, class Stop>
std::vector<N*> PreOrder(N* start, Stop stop) {
  std::vector<N*> out;
  if (!start) return out;
  std::vector<N*> stack{start};
  while (!stack.empty()) {
    N* v = stack.back();
    stack.pop_back();
    out.push_back(v);
    // A node where stop holds is listed itself, but nothing below it is visited.
    if (stop(v)) continue;
    // The second child goes on the stack first so that the first child's clade comes off, and is
    // listed, before it.
    if (v->des2) stack.push_back(v->des2);
    if (v->des1) stack.push_back(v->des1);
  }
  return out;
}

std::vector<TNode*> PreOrder(TNode* start) {
  return ClusterPreOrder(start);
}

// A node with just one child is not internal here, so callers may read both children without a
// null check.
bool IsInternal(const TNode* v) {
  return v && !v->otu && v->des1 && v->des2;
}

// Copies of the branch block, the fields that travel together when the root moves.
struct TBranchBlock {
  // These values describe the branch above a node, not the node itself, so they must follow the
  // branch when a reversal gives it to another node.
  double blen, se, stdDev, outDistance, downDistance, statsValue;
  int32_t stats;
  double meanConfidence;
};

// The initializers are positional and must keep the order of the fields in TBranchBlock.
TBranchBlock GetBlock(const TNode* v) {
  return {v->blen,         v->se,         v->stdDev, v->outDistance,
          v->downDistance, v->statsValue, v->stats,  v->meanConfidence};
}

void SetBlock(TNode* v, const TBranchBlock& b) {
  v->blen = b.blen;
  v->se = b.se;
  v->stdDev = b.stdDev;
  v->outDistance = b.outDistance;
  v->downDistance = b.downDistance;
  v->statsValue = b.statsValue;
  v->stats = b.stats;
  v->meanConfidence = b.meanConfidence;
}

// Finds the smallest side of any branch that holds all marked tips. That side may be a clade, or
// everything outside a clade without marks. With 10 tips, an unmarked clade of 7 leaves 3 outside,
// which beats a clade of 5 holding all the marks. Ties go to the node met first in pre-order.
template <class N, class IsTip, class Marked>
N* FindMarkedCladeOf(N* root, int numberOfNodes, IsTip isTip, Marked marked, int (*indexOf)(const N*),
                     N* (*des1)(N*), N* (*des2)(N*), N* (*anc)(N*)) {
  if (!root || numberOfNodes <= 0) return nullptr;
  const size_t slots = static_cast<size_t>(numberOfNodes) + 2;
  std::vector<int> tips(slots, 0), markedTips(slots, 0);
  std::vector<N*> order;
  {
    std::vector<N*> stack{root};
    while (!stack.empty()) {
      N* v = stack.back();
      stack.pop_back();
      order.push_back(v);
      if (isTip(v)) continue;
      if (des2(v)) stack.push_back(des2(v));
      if (des1(v)) stack.push_back(des1(v));
    }
  }
  // An index outside the arrays is sent to the last slot, which keeps the access within bounds.
  auto slot = [&](N* v) {
    const int i = indexOf(v);
    return i >= 0 && static_cast<size_t>(i) < slots ? static_cast<size_t>(i) : slots - 1;
  };
  // Going backwards, both children's counts are ready when their parent adds them up.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    N* v = *it;
    const size_t s = slot(v);
    if (isTip(v)) {
      tips[s] = 1;
      markedTips[s] = marked(v) ? 1 : 0;
    } else {
      tips[s] = (des1(v) ? tips[slot(des1(v))] : 0) + (des2(v) ? tips[slot(des2(v))] : 0);
      markedTips[s] = (des1(v) ? markedTips[slot(des1(v))] : 0) + (des2(v) ? markedTips[slot(des2(v))] : 0);
    }
  }
  const int allTips = tips[slot(root)];
  const int allMarked = markedTips[slot(root)];
  // No marked tip gives null, and a tree with every tip marked gives the root; the search below
  // therefore has tips of both kinds.
  if (allMarked == 0) return nullptr;
  if (allMarked == allTips) return root;
  int best = INT_MAX;
  N* result = nullptr;
  bool complement = false;
  for (N* v : order) {
    if (v == root) continue;
    const size_t s = slot(v);
    if (markedTips[s] == allMarked && tips[s] != allTips) {
      if (tips[s] < best) {
        result = v;
        complement = false;
        best = tips[s];
      }
    } else if (markedTips[s] == 0) {
      if (allTips - tips[s] < best) {
        result = v;
        complement = true;
        best = allTips - tips[s];
      }
    }
  }
  // The outside of a clade has no node of its own, so in that case the sibling across the parent
  // stands for it.
  if (!result || !complement) return result;
  N* a = anc(result);
  if (!a) return nullptr;
  return des1(a) == result ? des2(a) : des1(a);
}

// The path from node up to the child of root on its side, node first; empty when node is not below root (or
// the walk up does not end).
template <class N, class Anc>
std::vector<N*> PathBelowRoot(N* root, N* node, Anc anc) {
  std::vector<N*> path{node};
  while (anc(path.back()) && anc(path.back()) != root) {
    path.push_back(anc(path.back()));
    // A ring in the ancestor links would never reach root. After a million steps the walk gives
    // up, and both rerooting functions then leave the tree untouched.
    if (path.size() > 1000000) return {};
  }
  if (anc(path.back()) != root) return {};
  return path;
}

}  // namespace

std::vector<TNode*> ClusterPreOrder(TNode* node) {
  return PreOrder(node, [](TNode* v) { return v->otu; });
}

// Swaps the caller's pointers, not the records; does nothing if either is null.
void SwapNodes(TNode*& a, TNode*& b) {
  if (a && b) std::swap(a, b);
}

TNode* GetSiblingNode(const TNode* node) {
  if (!node || !node->anc) return nullptr;
  return node->anc->des1 == node ? node->anc->des2 : node->anc->des1;
}

// Tips must already carry their own size and firstOtu, as only internal nodes are written.
void ComputeNodeSizes(TNode* node) {
  if (!IsInternal(node)) return;
  ComputeNodeSizes(PreOrder(node, [](TNode* v) { return !IsInternal(v); }));
}

// The list must hold parents before their children, as PreOrder gives it, because it is read from
// the back.
void ComputeNodeSizes(const std::vector<TNode*>& order) {
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TNode* v = *it;
    if (!IsInternal(v)) continue;
    v->size = v->des1->size + v->des2->size;
    v->firstOtu = std::min(v->des1->firstOtu, v->des2->firstOtu);
  }
}

void SetChildHeights(TNode* root) {
  if (!IsInternal(root)) return;
  SetChildHeights(PreOrder(root, [](TNode* v) { return !IsInternal(v); }));
}

// Both distances include the node's own branch: downDistance runs to the farthest tip below,
// outDistance to the farthest tip the other way. Take a root with tip A (length 2) and X (length
// 1) over tips B (3) and C (5): X has downDistance 1 + 5 = 6 and outDistance 1 + 2 = 3, and B has
// outDistance 3 + max(3, 5) = 8. The root's own distances are not set.
void SetChildHeights(const std::vector<TNode*>& order) {
  if (order.empty() || !IsInternal(order.front())) return;
  TNode* root = order.front();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TNode* v = *it;
    if (v == root) continue;
    v->downDistance =
        IsInternal(v) ? v->blen + std::max(v->des1->downDistance, v->des2->downDistance) : v->blen;
  }
  root->des1->outDistance = root->des1->blen + root->des2->downDistance;
  root->des2->outDistance = root->des2->blen + root->des1->downDistance;
  // Runs forwards because a node needs its parent's finished outDistance; the root's children were
  // set above, having no branch beyond the root.
  for (TNode* q : order) {
    if (q == root || q->anc == root) continue;
    const TNode* sib = GetSiblingNode(q);
    const double sibDown = sib ? sib->downDistance : 0;
    q->outDistance = q->blen + (q->anc->outDistance > sibDown ? q->anc->outDistance : sibDown);
  }
}

void ComputeCondensedDepths(TNode* root, int cutoff) {
  if (!IsInternal(root)) return;
  ComputeCondensedDepths(PreOrder(root, [&](TNode* v) { return v->otu || v->compressed || !IsInternal(v); }),
                         cutoff);
}

// Counts levels from the tips up, where a branch below the cutoff adds no level. With cutoff 50, a
// pair of tips with stats 80 has depth 1 and lifts its parent to 2; with stats 30 it adds nothing
// to the parent. Compressed nodes count as tips.
void ComputeCondensedDepths(const std::vector<TNode*>& order, int cutoff) {
  if (order.empty() || !IsInternal(order.front())) return;
  TNode* root = order.front();
  auto stopsDepth = [](const TNode* v) { return v->otu || v->compressed; };
  auto step = [&](const TNode* c) { return c->depth + ((stopsDepth(c) || c->stats >= cutoff) ? 1 : 0); };
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TNode* v = *it;
    if (stopsDepth(v) || !IsInternal(v)) {
      v->depth = 0;
      continue;
    }
    v->depth = std::max(step(v->des1), step(v->des2));
  }
  // With a tip or compressed node beside it, the root takes its depth from the deeper child alone,
  // so the level that the tip would add is not counted.
  const bool rootHasTip = stopsDepth(root->des1) || stopsDepth(root->des2);
  if (rootHasTip) {
    const TNode* c = root->des1->depth > root->des2->depth ? root->des1 : root->des2;
    root->depth = c->depth + (c->stats >= cutoff ? 1 : 0);
  }
  // Weak nodes are drawn level with their parent. Parents come first, so a chain of weak nodes all
  // takes the depth of the nearest node above that keeps its own. A weak child of the root keeps
  // its depth when the root has a tip child.
  for (TNode* v : order) {
    if (v == root || stopsDepth(v) || !IsInternal(v)) continue;
    if ((v->anc != root || !rootHasTip) && v->stats < cutoff) v->depth = v->anc->depth;
  }
}

// Chooses the node to root on from the inTaxaSet marks of the tips, and overwrites that flag on
// internal nodes. Without marks it returns the root; null means no suitable clade was found, for
// example when all tips are marked.
TNode* FindOutgroupRootNode(TNode* root) {
  if (!root) return nullptr;
  if (!IsInternal(root)) return root;
  std::vector<TNode*> order = PreOrder(root, [](TNode* v) { return !IsInternal(v); });
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (IsInternal(*it)) (*it)->inTaxaSet = (*it)->des1->inTaxaSet || (*it)->des2->inTaxaSet;
  if (!root->inTaxaSet) return root;
  // Clear the marks above the smallest clade that holds every marked tip.
  for (TNode* p = root; IsInternal(p) && (p->des1->inTaxaSet != p->des2->inTaxaSet);) {
    p->inTaxaSet = false;
    p = p->des1->inTaxaSet ? p->des1 : p->des2;
  }
  // The largest clade of the wanted kind reached from start through nodes of the other kind.
  auto largest = [](TNode* start, bool wantMarked, int minSize) -> TNode* {
    TNode* best = nullptr;
    std::vector<TNode*> stack{start};
    while (!stack.empty()) {
      TNode* v = stack.back();
      stack.pop_back();
      // A node of the wanted kind ends the descent, since only the topmost one on each path is a
      // candidate.
      if (v != start && v->inTaxaSet == wantMarked) {
        if (v->size > minSize && (!best || v->size > best->size)) best = v;
        continue;
      }
      if (IsInternal(v)) {
        stack.push_back(v->des2);
        stack.push_back(v->des1);
      }
    }
    return best;
  };
  // The marks lie on both sides of the root, so the largest unmarked clade is taken instead:
  // rooting there brings the marked tips together as far as one branch can.
  if (root->inTaxaSet) return largest(root, false, 0);
  TNode* c = largest(root, true, 0);
  if (!c) return nullptr;
  // A marked clade of up to half the tips is used as it is. A larger one is searched for an
  // unmarked clade bigger than everything outside it: with 7 of 10 tips in c, that clade needs
  // more than 3.
  if (c->size <= root->size / 2) return c;
  return largest(c, false, root->size - c->size);
}

// Reads the marks on tips only and changes no node, unlike FindOutgroupRootNode.
TNode* FindMarkedClade(TNode* root, int numberOfNodes) {
  return FindMarkedCladeOf<TNode>(
      root, numberOfNodes, [](TNode* v) { return v->otu || !v->des1 || !v->des2; },
      [](TNode* v) { return v->inTaxaSet; }, [](const TNode* v) { return v->index; },
      [](TNode* v) { return v->des1; }, [](TNode* v) { return v->des2; }, [](TNode* v) { return v->anc; });
}

TSimpleTreeNode* FindMarkedSimpleClade(TSimpleTreeNode* root, int numberOfNodes) {
  return FindMarkedCladeOf<TSimpleTreeNode>(
      root, numberOfNodes, [](TSimpleTreeNode* v) { return v->IsOTU || !v->Des1 || !v->Des2; },
      [](TSimpleTreeNode* v) { return v->SavedOutgroup; },
      [](const TSimpleTreeNode* v) { return v->NodeIndex; }, [](TSimpleTreeNode* v) { return v->Des1; },
      [](TSimpleTreeNode* v) { return v->Des2; }, [](TSimpleTreeNode* v) { return v->Ancestor; });
}

// Puts the root on the branch above node, reusing the root record so that pointers to it stay
// valid. For a child of the root only the root's position on its branch changes, and keep prevents
// even that; midpoint and keep have no effect on deeper nodes.
void MoveRoot(TNode* root, TNode* node, bool midpoint, bool keep) {
  if (!root || !node || root == node || !IsInternal(root)) return;
  if (node->anc == root) {
    if (keep) return;
    TNode* used = node;
    TNode* sib = GetSiblingNode(node);
    if (!sib) return;
    // The midpoint can only lie on the side with the longer way down.
    if (midpoint && node->downDistance < sib->downDistance) std::swap(used, sib);
    const double b = used->blen, u = used->outDistance, d = used->downDistance;
    double moved = 0;
    if (midpoint) {
      // The middle of the longest path is not on this branch, so the root stays.
      if (b < std::fabs(d - u)) return;
      // u and d both contain b, so u + d - b is the whole path and h its half. With b = 4, u = 5
      // and d = 6, h is 3.5: 2.5 goes to the sibling, 1.5 stays, and both sides end 3.5 deep.
      const double h = (u + d - b) * 0.5;
      moved = d - h;
      used->blen = u - h;
    } else {
      moved = b / 10;
      used->blen = b - moved;
    }
    // What one branch loses the other gains, so both outDistance values remain right without an
    // update.
    sib->blen += moved;
    sib->downDistance += moved;
    used->downDistance -= moved;
    return;
  }
  const std::vector<TNode*> path = PathBelowRoot(root, node, [](TNode* v) { return v->anc; });
  if (path.empty()) return;
  const size_t k = path.size() - 1;
  const bool nodeInFirst = root->des1 == path[k];
  TNode* q = nodeInFirst ? root->des2 : root->des1;

  std::vector<TBranchBlock> blocks(path.size());
  for (size_t i = 0; i <= k; ++i) blocks[i] = GetBlock(path[i]);
  // Once the root leaves, its two branches become one: lengths add up and the better support is
  // kept. The outDistance of q already spans both branches and needs no change.
  TBranchBlock merged = GetBlock(q);
  const TBranchBlock& rootSide = blocks[k];
  merged.blen = rootSide.blen + merged.blen;
  merged.se = rootSide.se + merged.se;
  merged.statsValue = std::max(rootSide.statsValue, merged.statsValue);
  merged.stats = std::max(rootSide.stats, merged.stats);
  merged.meanConfidence = std::max(rootSide.meanConfidence, merged.meanConfidence);
  merged.downDistance = GetBlock(q).downDistance + rootSide.blen;

  std::vector<TNode*> siblings(path.size(), nullptr);
  for (size_t i = 1; i <= k; ++i) siblings[i] = path[i]->des1 == path[i - 1] ? path[i]->des2 : path[i]->des1;

  // Reverse the path: every node on it becomes the child of its former child.
  for (size_t i = 1; i <= k; ++i) {
    TNode* p = path[i];
    // The former parent becomes a child; the last node on the path gets q, the root's other side,
    // in place of the root.
    TNode* down = i < k ? path[i + 1] : q;
    if (nodeInFirst) {
      p->des1 = siblings[i];
      p->des2 = down;
    } else {
      p->des1 = down;
      p->des2 = siblings[i];
    }
    down->anc = p;
    siblings[i]->anc = p;
  }
  // Each path node now hangs from its former child, so it takes that child's branch block, with up
  // and down exchanged. The copies in blocks are needed because SetBlock overwrites the records
  // along the way. path[1] is left for the split below.
  for (size_t i = 2; i <= k; ++i) {
    TBranchBlock b = blocks[i - 1];
    std::swap(b.outDistance, b.downDistance);
    SetBlock(path[i], b);
  }
  SetBlock(q, merged);

  TNode* former = path[1];
  if (nodeInFirst) {
    root->des1 = node;
    root->des2 = former;
  } else {
    root->des1 = former;
    root->des2 = node;
  }
  node->anc = root;
  former->anc = root;

  // Split the cut branch: at the middle of the longest path through it when it reaches, else in proportion.
  const double b = blocks[0].blen, u = blocks[0].outDistance, d = blocks[0].downDistance;
  double toNode, toFormer;
  if (b >= std::fabs(d - u)) {
    const double h = (u + d - b) * 0.5;
    toFormer = d - h;
    toNode = u - h;
  } else if (d + u > 0) {
    // The side with the longer way on gets the shorter piece: b = 2, u = 3, d = 9 gives the former
    // parent 1.5 and node 0.5.
    toFormer = d * b / (d + u);
    toNode = u * b / (d + u);
  } else {
    toFormer = toNode = b / 2;
  }
  // Both halves of the cut branch carry its support values, since they describe the same split.
  TBranchBlock formerBlock = blocks[0];
  formerBlock.blen = toFormer;
  formerBlock.downDistance = toFormer + (u - b);
  formerBlock.outDistance = d;
  SetBlock(former, formerBlock);
  node->blen = toNode;
  node->downDistance = toNode + (d - b);
  node->outDistance = u;
}

void SortChildrenBySize(TNode* node) {
  for (TNode* v : PreOrder(node)) {
    if (!IsInternal(v)) continue;
    // First children, and a start node without a parent, put the larger clade first; second
    // children put it last. Parents are handled before children, so this test sees the final
    // position. Equal sizes go by the lower firstOtu.
    const bool largerFirst = !v->anc || v->anc->des1 == v;
    TNode*& a = v->des1;
    TNode*& b = v->des2;
    bool swap;
    if (a->size == b->size)
      swap = b->firstOtu < a->firstOtu;
    else
      swap = largerFirst ? b->size > a->size : b->size < a->size;
    if (swap) std::swap(a, b);
  }
}

void SortChildrenByMinOTU(TNode* node) {
  for (TNode* v : PreOrder(node))
    if (IsInternal(v) && v->des2->firstOtu < v->des1->firstOtu) std::swap(v->des1, v->des2);
}

namespace {

// A cluster's key is merged from its children's, and the children swap where the first's key is the
// greater; the keys are kept beside the walk, not in the records.
template <class TKey, class TTipKey, class TMerge>
void SortByTipKeys(TNode* root, const TTipKey& tipKey, TMerge merge) {
  // The order is taken before any swap, and swapping children does not change a clade's key, so
  // the keys stay valid throughout.
  const std::vector<TNode*> order = PreOrder(root);
  std::unordered_map<const TNode*, TKey> keys;
  keys.reserve(order.size());
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const TNode* v = *it;
    keys.emplace(v, IsInternal(v) ? merge(keys.at(v->des1), keys.at(v->des2)) : tipKey(*v));
  }
  for (TNode* v : order)
    if (IsInternal(v) && keys.at(v->des1) > keys.at(v->des2)) std::swap(v->des1, v->des2);
}

// A clade sorts by its smallest text, so one with "Ant" and "Yak" precedes "Bee". Without a key
// function the node's name is used.
void SortByText(TNode* root, const TTipTextKey& key) {
  SortByTipKeys<std::string>(
      root, [&](const TNode& v) { return key ? key(v) : v.name; },
      [](const std::string& a, const std::string& b) { return std::min(a, b); });
}

}  // namespace

void SortByNameKey(TNode* root, const TTipTextKey& key) {
  SortByText(root, key);
}
void SortBySecondNameKey(TNode* root, const TTipTextKey& key) {
  SortByText(root, key);
}

// Here a clade sorts by its largest number: one with 1 and 9 comes after a tip with 5. Without a
// key function all keys are 0 and the order stays.
void SortByIntegerKey(TNode* root, const TTipIntegerKey& key) {
  SortByTipKeys<int32_t>(
      root, [&](const TNode& v) { return key ? key(v) : 0; },
      [](int32_t a, int32_t b) { return std::max(a, b); });
}

void MarkRootSides(TNode* first, TNode* second) {
  for (TNode* v : PreOrder(first)) v->marked = true;
  for (TNode* v : PreOrder(second)) v->marked = false;
}

// Tips for which dateOf gives no date are skipped; if none has one, the result is false and both
// strings are left as they were.
bool GetTipDateRange(TNode* root, std::string& earliest, std::string& latest, const TTipDateOf& dateOf) {
  bool any = false;
  TDateTime lo = 0, hi = 0;
  for (TNode* v : PreOrder(root)) {
    TDateTime d;
    if (!v->otu || !dateOf || !dateOf(*v, d)) continue;
    if (!any || d < lo) lo = d;
    if (!any || d > hi) hi = d;
    any = true;
  }
  if (any) {
    earliest = DateToStr(lo);
    latest = DateToStr(hi);
  }
  return any;
}

void CollectTipsWithRootDistance(TNode* root, std::vector<TNode*>& list) {
  list.clear();
  for (TNode* v : PreOrder(root)) {
    // The parent's pathLength is already set in pre-order. The start node counts as 0 even inside
    // a larger tree.
    v->pathLength = v == root || !v->anc ? 0 : v->anc->pathLength + v->blen;
    if (v->otu) list.push_back(v);
  }
}

// Reverses the path as MoveRoot does, but moves links only and no branch values. A node already
// below the root needs no change.
void ReRootSimpleTree(TSimpleTreeNode* root, TSimpleTreeNode* node) {
  if (!root || !node || node == root || node->Ancestor == root || !node->Ancestor) return;
  const std::vector<TSimpleTreeNode*> path =
      PathBelowRoot(root, node, [](TSimpleTreeNode* v) { return v->Ancestor; });
  if (path.empty()) return;
  const size_t k = path.size() - 1;
  const bool sideFirst = root->Des1 == path[k];
  TSimpleTreeNode* q = sideFirst ? root->Des2 : root->Des1;
  for (size_t i = 1; i <= k; ++i) {
    TSimpleTreeNode* p = path[i];
    TSimpleTreeNode* sib = p->Des1 == path[i - 1] ? p->Des2 : p->Des1;
    TSimpleTreeNode* down = i < k ? path[i + 1] : q;
    if (sideFirst) {
      p->Des1 = sib;
      p->Des2 = down;
    } else {
      p->Des1 = down;
      p->Des2 = sib;
    }
    down->Ancestor = p;
  }
  TSimpleTreeNode* former = path[1];
  root->Des1 = sideFirst ? node : former;
  root->Des2 = sideFirst ? former : node;
  node->Ancestor = root;
  former->Ancestor = root;
}

}  // namespace kest
