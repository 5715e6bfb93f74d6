// The guide tree's rooted node form, and what the progressive stage reads from it: weights, similarities
// along the tree and the groups to align.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "alignment/clustalw/ClustalRun.h"
#include "tree/TreeData.h"

namespace kest {

// Leaves take slots 0 to n - 1 and entry i of FTree takes slot n + i. Leaf counts are taken last
// because rerooting changes the parents, and SequenceWeights divides by them. A root exists only
// from two rows up.
void TClustalRun::GuideTreeNodes() {
  const int32_t n = FN;
  Nodes.assign(2 * n, {});
  for (int32_t i = 0; i < n; ++i) Nodes[i].Leaf = true;
  const bool blen = FTree->isBLen();
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeInfo d = FTree->GetNode(i);
    TGuideNode& node = Nodes[n + i];
    node.Left = d.des1;
    node.Right = d.des2;
    for (int32_t c : {d.des1, d.des2}) {
      Nodes[c].Parent = n + i;
      Nodes[c].BranchLength = blen ? FTree->GetBLen(c) : 0.0;
    }
  }
  Nodes.resize(2 * n - 1);
  Root = -1;
  for (int32_t v = 0; v < 2 * n - 1; ++v)
    if (Nodes[v].Parent < 0 && !Nodes[v].Leaf) Root = v;
  DistanceTree = true;
  if (n > 2) RootGuideTree();
  for (auto& node : Nodes) node.LeafCount = 0;
  // Each leaf counts itself and every node above it, so a leaf ends at 1 and the root at n. A slot
  // emptied by rerooting lies on no such path and stays at 0.
  for (int32_t leaf = 0; leaf < n; ++leaf)
    for (int32_t v = leaf; v >= 0; v = Nodes[v].Parent) ++Nodes[v].LeafCount;
}

std::vector<int32_t> TClustalRun::LeavesBelow(int32_t node) const {
  std::vector<int32_t> out;
  std::vector<int32_t> stack{node};
  while (!stack.empty()) {
    const int32_t v = stack.back();
    stack.pop_back();
    if (v < 0) continue;
    if (Nodes[v].Leaf) {
      out.push_back(v);
      continue;
    }
    stack.push_back(Nodes[v].Right);
    stack.push_back(Nodes[v].Left);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The ancestor's own branch is left out. If ancestor is not above leaf, the climb passes the root
// and returns the whole distance to it.
double TClustalRun::PathLength(int32_t leaf, int32_t ancestor) const {
  double len = 0;
  for (int32_t v = leaf; v != ancestor && v >= 0; v = Nodes[v].Parent) len += Nodes[v].BranchLength;
  return len;
}

// Tries a root on the branch above each node p, comparing the mean distance from p to the leaves
// outside it (L) and below it (R). A root x above p balances when R + x = L - x, so x is half the
// difference. Of the balanced places the one with the smallest depth wins, the lower index on a
// tie.
void TClustalRun::RootGuideTree() {
  const int32_t n = FN;
  const int32_t count = static_cast<int32_t>(Nodes.size());
  std::vector<bool> below(n);
  int32_t chosen = -1;
  double chosenDiff = 0, chosenDepth = 0;
  for (int32_t p = 0; p < count; ++p) {
    std::fill(below.begin(), below.end(), false);
    double sumL = 0, sumR = 0, depth = 0;
    int32_t nL = 0, nR = 0;
    if (p == Root) {
      for (int32_t leaf : LeavesBelow(Nodes[Root].Left)) below[leaf] = true;
      for (int32_t leaf = 0; leaf < n; ++leaf) {
        const double d = PathLength(leaf, Root);
        depth = std::max(depth, d);
        if (below[leaf])
          sumL += d, ++nL;
        else
          sumR += d, ++nR;
      }
    } else {
      for (int32_t leaf : LeavesBelow(p)) below[leaf] = true;
      // Ancestors of p with the length from p up to each. Neighbour-joining guide trees can have negative
      // branches, so the length itself cannot mark a node as an ancestor.
      std::vector<double> upFromP(count, 0.0);
      std::vector<bool> aboveP(count, false);
      double acc = 0;
      for (int32_t v = p; v >= 0; v = Nodes[v].Parent) {
        upFromP[v] = acc;
        aboveP[v] = true;
        acc += Nodes[v].BranchLength;
      }
      for (int32_t leaf = 0; leaf < n; ++leaf) {
        if (below[leaf]) {
          const double d = PathLength(leaf, p);
          sumR += d, ++nR;
          depth = std::max(depth, d);
          continue;
        }
        double d = 0;
        int32_t v = leaf;
        // Ends at the root at the latest, since the root is above every p. The distance to p is
        // this climb plus the stored length between p and the meeting node.
        while (!aboveP[v]) {
          d += Nodes[v].BranchLength;
          v = Nodes[v].Parent;
        }
        depth = std::max(depth, d);
        sumL += d + upFromP[v], ++nL;
      }
    }
    const double diff = (nL ? sumL / nL : 0.0) - (nR ? sumR / nR : 0.0);
    // Half of diff has to fall on the branch above p: means of 0.5 and 0.3 put the root 0.1 above
    // p, so that branch must be longer than 0.1.
    const bool candidate = diff == 0 || (diff > 0 && diff < 2 * Nodes[p].BranchLength);
    if (!candidate) continue;
    if (chosen < 0 || depth < chosenDepth) {
      chosen = p;
      chosenDiff = diff;
      chosenDepth = depth;
    }
  }
  // Without a balanced place the root goes to the middle of the edge joining the old root's two
  // children. Lengths 0.1 left and 0.3 right give a diff of 0.4, and both children end 0.2 below
  // the new root.
  if (chosen < 0 || chosen == Root) {
    chosen = Nodes[Root].Right;
    chosenDiff = Nodes[Nodes[Root].Left].BranchLength + Nodes[Nodes[Root].Right].BranchLength;
  }
  // Insert the new root on the branch above the chosen node.
  const int32_t newRoot = count;
  Nodes.push_back({});
  const int32_t q = Nodes[chosen].Parent;
  const double old = Nodes[chosen].BranchLength;
  const double lower = std::clamp(chosenDiff / 2, 0.0, old);
  // The rest of the tree is the new root's left side, the chosen node its right: clustalw's step order
  // and group sides follow this orientation (dna15 aligns as clustalw does only this way round).
  Nodes[newRoot].Left = q;
  Nodes[newRoot].Right = chosen;
  Nodes[chosen].Parent = newRoot;
  Nodes[chosen].BranchLength = lower;
  // Reverse the path from q up to the old root.
  int32_t child = newRoot, v = q;
  double moved = old - lower;
  while (v >= 0) {
    const int32_t up = Nodes[v].Parent;
    // Read before it is overwritten: on the reversed path each edge belongs to its former upper
    // node, so the length is handed on to the next step.
    const double upLen = Nodes[v].BranchLength;
    // In the first step v still names the chosen node as its child, although newRoot now lies
    // between them; later steps look for the node handled just before.
    int32_t& slot = Nodes[v].Left == (child == newRoot ? chosen : child) ? Nodes[v].Left : Nodes[v].Right;
    slot = up;  // the old parent becomes a child (none at the old root)
    Nodes[v].Parent = child;
    Nodes[v].BranchLength = moved;
    moved = upLen;
    child = v;
    v = up;
  }
  // The old root is left with one child: splice it out.
  const int32_t oldRoot = child;
  const int32_t keep = Nodes[oldRoot].Left >= 0 ? Nodes[oldRoot].Left : Nodes[oldRoot].Right;
  const int32_t above = Nodes[oldRoot].Parent;
  Nodes[keep].Parent = above;
  Nodes[keep].BranchLength += Nodes[oldRoot].BranchLength;
  TGuideNode& a = Nodes[above];
  (a.Left == oldRoot ? a.Left : a.Right) = keep;
  // The slot is emptied, not erased, so the other indices stay valid. Parent -2 keeps it apart
  // from the root's -1 in TreeSimilarities.
  Nodes[oldRoot] = {};
  Nodes[oldRoot].Parent = -2;  // removed
  Nodes[newRoot].BranchLength = 0;
  Nodes[newRoot].Parent = -1;
  Root = newRoot;
}

void TClustalRun::SequenceWeights() {
  const int32_t n = FN;
  Weights.assign(n, 0);
  if (n < 2 || !DistanceTree) {
    std::fill(Weights.begin(), Weights.end(), std::max(1, 100 / std::max(1, n)));
    return;
  }
  std::vector<int64_t> raw(n, 0);
  int64_t total = 0;
  for (int32_t k = 0; k < n; ++k) {
    double s = 0;
    // A branch is shared equally by the leaves below it, so close relatives split their common
    // history and weigh less than a lone row.
    for (int32_t v = k; v >= 0 && v != Root; v = Nodes[v].Parent)
      s += Nodes[v].BranchLength / Nodes[v].LeafCount;
    raw[k] = static_cast<int64_t>(100 * s);
    total += raw[k];
  }
  if (total == 0) {
    std::fill(raw.begin(), raw.end(), 1);
    total = n;
  }
  // Scaled to percent with a floor of 1: raw values 30, 10 and 10 become 60, 20 and 20. Truncation
  // and the floor mean the sum need not be 100.
  for (int32_t k = 0; k < n; ++k)
    Weights[k] = std::max<int32_t>(1, static_cast<int32_t>(raw[k] * 100 / total));
}

// Replaces the pairwise distances in D with percent similarities along the tree. D is already
// overwritten when a refused divergence question returns false.
bool TClustalRun::TreeSimilarities() {
  const int32_t n = FN;
  if (n < 2) return false;
  std::vector<int32_t> depthOf(Nodes.size(), -1);
  const auto depth = [&](int32_t v) {
    int32_t d = 0;
    for (int32_t u = v; Nodes[u].Parent >= 0; u = Nodes[u].Parent) ++d;
    return d;
  };
  for (int32_t v = 0; v < static_cast<int32_t>(Nodes.size()); ++v)
    if (Nodes[v].Parent != -2) depthOf[v] = depth(v);
  bool divergent = false;
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      int32_t a = i, b = j;
      double len = 0;
      // The deeper node climbs, a on a tie, so neither side can pass the common ancestor where
      // they meet.
      while (a != b) {
        if (depthOf[a] >= depthOf[b]) {
          len += Nodes[a].BranchLength;
          a = Nodes[a].Parent;
        } else {
          len += Nodes[b].BranchLength;
          b = Nodes[b].Parent;
        }
      }
      if (len < 0.01) len = 0.01;
      if (len > 1.0) {
        if (len > 1.1) divergent = true;
        len = 1.0;
      }
      // A path of 0.25 gives 75; the limits above keep the result between 0 and 99.
      D[i][j] = D[j][i] = 100.0 - 100.0 * len;
    }
  for (int32_t i = 0; i < n; ++i) D[i][i] = 0;
  if (divergent && !(AskDivergent && AskDivergent())) return false;
  return true;
}

// Children are walked before their parent, so each step joins groups that earlier steps have
// finished. With leaves 0 and 1 paired on the left and leaf 2 on the right, the groups are 0 1 2 0
// and then 0 1 1 2; entry 0 is unused and a 0 elsewhere marks a row outside the step.
void TClustalRun::TreeGroups() {
  const int32_t n = FN;
  Groups.clear();
  std::function<void(int32_t)> walk = [&](int32_t v) {
    const TGuideNode& node = Nodes[v];
    if (!Nodes[node.Left].Leaf) walk(node.Left);
    if (!Nodes[node.Right].Leaf) walk(node.Right);
    std::vector<int32_t> g(n + 1, 0);
    for (int32_t leaf : LeavesBelow(node.Left)) g[leaf + 1] = 1;
    for (int32_t leaf : LeavesBelow(node.Right)) g[leaf + 1] = 2;
    Groups.push_back(std::move(g));
  };
  walk(Root);
}

// Written from FTree, not from the rerooted Nodes, so it shows the tree as it was before
// rerooting. Node 2n - 2 is taken as the root and gets no length; too few names make at() throw.
std::string TClustalRun::GuideTreeNewick(const std::vector<std::string>& names) const {
  const TTreeData& t = *FTree;
  const int32_t n = t.NoOfOTUs();
  std::function<std::string(int32_t)> text = [&](int32_t v) -> std::string {
    std::string s =
        v < n ? names.at(v) : "(" + text(t.GetNode(v - n).des1) + "," + text(t.GetNode(v - n).des2) + ")";
    if (v == 2 * n - 2) return s;
    char buf[32];
    std::snprintf(buf, sizeof buf, ":%.5f", t.isBLen() ? t.GetBLen(v) : 0.0);
    return s + buf;
  };
  return text(2 * n - 2) + ";";
}

}  // namespace kest
