/*
 * Fits ordinary least-squares branch lengths to a fixed binary tree from, for each node, the total
 * distance between the leaves below it and those outside. Leaves are numbered 0 to n-1 and
 * internal nodes n to 2n-2. Control runs from BuildNodes through RehangOnTaxon, FillSiblings,
 * FillLeafLists and FillSums to AllBranchLengths, and each step relies on the links, lists or sums
 * left by those before it. Nodes whose leaf sets change later must be marked stale and refreshed
 * before lengths are read again. ComputeOLSBLens runs the whole chain and maps the lengths back to
 * the caller's rooting.
 */
#include "treebuild/OLSBranchLengths.h"

#include <algorithm>
#include <array>

#include "core/KestErrors.h"
#include "tree/TreeData.h"

namespace kest {

void TOLSTree::BuildNodes(const TTreeData& tree) {
  FN = tree.NoOfOTUs();
  const int32_t total = 2 * FN - 1;
  Nodes.assign(static_cast<size_t>(total), TOLSNode{});
  for (int32_t i = 0; i < total; ++i) {
    TOLSNode& v = (*this)[i];
    v.Index = i;
    v.IsLeaf = i < FN;
    if (v.IsLeaf) v.Leaves.push_back(i);
  }
  for (int32_t k = 0; k < FN - 1; ++k) {
    const TNodeInfo pair = tree.GetNode(k);
    if (pair.des1 < 0 || pair.des1 >= total || pair.des2 < 0 || pair.des2 >= total || pair.des1 == pair.des2)
      throw EKestError("Application Error: invalid node pair in the tree for branch-length fitting");
    TOLSNode& v = (*this)[FN + k];
    v.Des1 = pair.des1;
    v.Des2 = pair.des2;
    (*this)[pair.des1].Parent = FN + k;
    (*this)[pair.des2].Parent = FN + k;
  }
  FRoot = -1;
  for (int32_t i = FN; i < total && FRoot < 0; ++i)
    if ((*this)[i].Parent < 0) FRoot = i;
  if (FRoot < 0) throw EKestError("Application Error: the tree for branch-length fitting has no root");
}

void TOLSTree::RehangOnTaxon(int32_t taxon) {
  TOLSNode& root = (*this)[FRoot];
  const int32_t w = (*this)[taxon].Parent;
  // The taxon already hangs on the root, so putting it in the first slot is enough; BranchLengthOf
  // reads the root's first child as that taxon.
  if (w == FRoot) {
    if (root.Des1 != taxon) std::swap(root.Des1, root.Des2);
    return;
  }
  // The unrooted tree without the root node: its two children joined directly. Neighbour lists keep the
  // children first, so nodes off the path to the taxon keep their child order.
  const int32_t total = 2 * FN - 1;
  std::vector<std::array<int32_t, 3>> nbr(static_cast<size_t>(total), {-1, -1, -1});
  std::vector<int32_t> count(static_cast<size_t>(total), 0);
  auto link = [&](int32_t a, int32_t b) { nbr[static_cast<size_t>(a)][static_cast<size_t>(count[a]++)] = b; };
  for (int32_t v = 0; v < total; ++v) {
    if (v == FRoot) continue;
    const TOLSNode& node = (*this)[v];
    if (!node.IsLeaf) {
      link(v, node.Des1);
      link(v, node.Des2);
    }
    if (node.Parent == FRoot)
      link(v, root.Des1 == v ? root.Des2 : root.Des1);
    else
      link(v, node.Parent);
  }
  // The neighbour lists are complete by now, so the old links can be overwritten. The walk enters
  // w from the taxon, and each internal node takes as children the two neighbours it was not
  // reached from, which reverses the links along the former path to the root.
  root.Des1 = taxon;
  root.Des2 = w;
  (*this)[taxon].Parent = FRoot;
  (*this)[w].Parent = FRoot;
  std::vector<std::pair<int32_t, int32_t>> stack{{w, taxon}};
  while (!stack.empty()) {
    const auto [v, from] = stack.back();
    stack.pop_back();
    TOLSNode& node = (*this)[v];
    if (node.IsLeaf) continue;
    int32_t children[2];
    int32_t c = 0;
    for (int32_t k = 0; k < count[v]; ++k) {
      const int32_t u = nbr[static_cast<size_t>(v)][static_cast<size_t>(k)];
      if (u != from && c < 2) children[c++] = u;
    }
    node.Des1 = children[0];
    node.Des2 = children[1];
    for (int32_t u : children) {
      (*this)[u].Parent = v;
      stack.emplace_back(u, v);
    }
  }
}

void TOLSTree::FillSiblings() {
  for (auto& v : Nodes) v.Sibling = -1;
  for (auto& v : Nodes) {
    if (v.IsLeaf) continue;
    (*this)[v.Des1].Sibling = v.Des2;
    (*this)[v.Des2].Sibling = v.Des1;
  }
}

void TOLSTree::FillLeafLists() {
  for (auto& v : Nodes)
    if (!v.IsLeaf) v.Stale = true;
  // Children before parents without recursion: a node is finished once both children are.
  std::vector<int32_t> stack{FRoot};
  while (!stack.empty()) {
    const int32_t x = stack.back();
    TOLSNode& v = (*this)[x];
    if (v.IsLeaf || !v.Stale) {
      stack.pop_back();
      continue;
    }
    const bool d1 = (*this)[v.Des1].IsLeaf || !(*this)[v.Des1].Stale;
    const bool d2 = (*this)[v.Des2].IsLeaf || !(*this)[v.Des2].Stale;
    if (d1 && d2) {
      MergeLeaves(x);
      v.Stale = false;
      stack.pop_back();
      continue;
    }
    if (!d1) stack.push_back(v.Des1);
    if (!d2) stack.push_back(v.Des2);
  }
}

void TOLSTree::MergeLeaves(int32_t x) {
  TOLSNode& v = (*this)[x];
  // Both inputs are ascending and share no leaf, so a linear merge keeps the result ascending;
  // SumBetween relies on that when it takes front() as the smallest leaf.
  const auto& l1 = (*this)[v.Des1].Leaves;
  const auto& l2 = (*this)[v.Des2].Leaves;
  v.Leaves.resize(l1.size() + l2.size());
  std::merge(l1.begin(), l1.end(), l2.begin(), l2.end(), v.Leaves.begin());
}

// Summed in one order fixed by the two leaf sets, so that a configuration reached twice gives the same
// bits and rounding never counts as an improvement.
double TOLSTree::SumBetween(PDistanceMatrix D, int32_t a, int32_t b) const {
  const auto* la = &(*this)[a].Leaves;
  const auto* lb = &(*this)[b].Leaves;
  if (lb->front() < la->front()) std::swap(la, lb);
  double s = 0;
  for (int32_t i : *la) {
    const double* row = D[i];
    for (int32_t j : *lb) s += row[j];
  }
  return s;
}

void TOLSTree::FillSums(PDistanceMatrix D) {
  // A leaf's sum is its whole matrix row, so the diagonal must be 0 here.
  for (int32_t i = 0; i < FN; ++i) {
    double s = 0;
    for (int32_t j = 0; j < FN; ++j) s += D[i][j];
    (*this)[i].SumAcross = s;
  }
  // Leaf lists are complete: a node's list is longer than each child's, so ordering by list length puts
  // children first.
  std::vector<int32_t> order;
  for (int32_t x = FN; x < 2 * FN - 1; ++x)
    if (x != FRoot) order.push_back(x);
  std::vector<std::vector<int32_t>> bySize(static_cast<size_t>(FN + 1));
  for (int32_t x : order) bySize[static_cast<size_t>(LeafCount(x))].push_back(x);
  for (const auto& group : bySize)
    for (int32_t x : group) {
      TOLSNode& v = (*this)[x];
      // A pair split between the two children crosses both child branches but not this one, so its
      // distance is taken off twice. With d01 = 5, d02 = 6 and d12 = 7, node (0,1) gets 11 + 12 -
      // 10 = 13, which is d02 + d12.
      v.SumAcross = (*this)[v.Des1].SumAcross + (*this)[v.Des2].SumAcross - 2 * SumBetween(D, v.Des1, v.Des2);
    }
}

// Marks this node alone: whoever changes a leaf set must also mark the ancestors it affects,
// because RefillNode returns at the first node that is not stale. Leaves are never marked, which
// also ends that recursion.
void TOLSTree::MarkStale(int32_t x) {
  TOLSNode& v = (*this)[x];
  if (v.IsLeaf) return;
  v.Stale = true;
}

void TOLSTree::RefillNode(PDistanceMatrix D, int32_t x) {
  TOLSNode& v = (*this)[x];
  if (!v.Stale) return;
  RefillNode(D, v.Des1);
  RefillNode(D, v.Des2);
  MergeLeaves(x);
  v.SumAcross =
      x == FRoot ? 0
                 : (*this)[v.Des1].SumAcross + (*this)[v.Des2].SumAcross - 2 * SumBetween(D, v.Des1, v.Des2);
  v.Stale = false;
}

void TOLSTree::RefreshStale(PDistanceMatrix D) {
  for (int32_t x = FN; x < 2 * FN - 1; ++x)
    if ((*this)[x].Stale) RefillNode(D, x);
}

void TOLSTree::RefreshStale(PDistanceMatrix D, const std::vector<int32_t>& nodes) {
  for (int32_t x : nodes)
    if ((*this)[x].Stale) RefillNode(D, x);
}

double TOLSTree::BranchLengthOf(int32_t x) const {
  const TOLSNode& v = (*this)[x];
  if (x == FRoot || v.Parent < 0) return 0;
  const double n = FN;
  const TOLSNode& y = (*this)[v.Parent];
  if (v.IsLeaf) {
    if (v.Parent == FRoot) return 0;
    const TOLSNode& s = (*this)[v.Sibling];
    // c counts the leaves under the sibling, b those outside the parent. For three taxa hung on
    // taxon 2 with d01 = 5, d02 = 6 and d12 = 7, leaf 0 has b = c = 1 and gets (3 * 11 - 13 - 12)
    // / 4 = 2.
    const double c = LeafCount(v.Sibling);
    const double b = n - c - 1;
    return ((b + 1 + c) * v.SumAcross - (b + 1 - c) * y.SumAcross - (c + 1 - b) * s.SumAcross) / (4 * b * c);
  }
  if (v.Parent == FRoot) {
    // The root's first child is the taxon the tree hangs on, and its row sum is the sum across
    // this same branch; b and c split the remaining leaves.
    const TOLSNode& u = (*this)[y.Des1];
    const double b = LeafCount(v.Des1);
    const double c = LeafCount(v.Des2);
    // The two children's terms are added first so that their order does not change the bits.
    return ((b + 1 + c) * u.SumAcross -
            ((b + 1 - c) * (*this)[v.Des1].SumAcross + (c + 1 - b) * (*this)[v.Des2].SumAcross)) /
           (4 * b * c);
  }
  // The branch separates four groups: the leaves of the two children (m1, m2), of the sibling (m3)
  // and everything outside the parent (m4). m4 is at least 1 because the taxon the tree hangs on
  // lies there, so the divisions are defined.
  const double m1 = LeafCount(v.Des1);
  const double m2 = LeafCount(v.Des2);
  const double m3 = LeafCount(v.Sibling);
  const double m4 = n - m1 - m2 - m3;
  const double sx = v.SumAcross;
  const double s1 = (*this)[v.Des1].SumAcross;
  const double s2 = (*this)[v.Des2].SumAcross;
  const double ss = (*this)[v.Sibling].SumAcross;
  const double sy = y.SumAcross;
  return ((n / m1 + n / m2 + n / m3 + n / m4 - 4) * sx +
          ((2 * m2 - n) * s1 + (2 * m1 - n) * s2) * (m1 + m2) / (m1 * m2) +
          ((2 * m4 - n) * ss + (2 * m3 - n) * sy) * (m3 + m4) / (m3 * m4)) /
         (4 * (m1 + m2) * (m3 + m4));
}

double TOLSTree::AllBranchLengths() {
  double sum = 0;
  for (auto& v : Nodes) {
    v.BLen = BranchLengthOf(v.Index);
    sum += v.BLen;
  }
  return sum;
}

void TOLSTree::ReplaceChild(int32_t parent, int32_t from, int32_t to) {
  TOLSNode& p = (*this)[parent];
  if (p.Des1 == from)
    p.Des1 = to;
  else
    p.Des2 = to;
}

// x must not hang directly on the root, since q's own parent has to receive the sibling. x keeps
// its old Parent and Sibling, and q keeps x in its child slot, until InsertSubtree rewrites them.
// No node is marked stale here.
void TOLSTree::DetachSubtree(int32_t x) {
  const int32_t q = (*this)[x].Parent;
  const int32_t g = (*this)[q].Parent;
  const int32_t s = (*this)[x].Sibling;
  const int32_t qs = (*this)[q].Sibling;
  ReplaceChild(g, q, s);
  (*this)[s].Parent = g;
  (*this)[s].Sibling = qs;
  if (qs >= 0) (*this)[qs].Sibling = s;
  TOLSNode& qn = (*this)[q];
  if (qn.Des1 == s)
    qn.Des1 = -1;
  else
    qn.Des2 = -1;
  qn.Parent = -1;
  qn.Sibling = -1;
}

void TOLSTree::InsertSubtree(int32_t q, int32_t x, int32_t r) {
  const int32_t p = (*this)[r].Parent;
  const int32_t rs = (*this)[r].Sibling;
  ReplaceChild(p, r, q);
  TOLSNode& qn = (*this)[q];
  qn.Parent = p;
  qn.Sibling = rs;
  if (rs >= 0) (*this)[rs].Sibling = q;
  qn.Des1 = x;
  qn.Des2 = r;
  (*this)[x].Parent = q;
  (*this)[r].Parent = q;
  (*this)[x].Sibling = r;
  (*this)[r].Sibling = x;
}

void TOLSTree::WriteTree(TTreeData& tree, double value) const {
  if (!tree.isBLen()) tree.SetIsBLen(true);
  for (int32_t k = 0; k < FN - 1; ++k) {
    const TOLSNode& v = (*this)[FN + k];
    tree.SetNode(k, v.Des1, v.Des2);
  }
  for (int32_t i = 0; i <= 2 * FN - 3; ++i) tree.SetBLen(i, (*this)[i].BLen);
  tree.SetFreq(1.0);
  tree.SetValue(value);
}

Extended ComputeOLSBLens(TTreeData& tree, PDistanceMatrix D) {
  const int32_t n = tree.NoOfOTUs();
  if (n < 3) throw EKestError("Application Error: least-squares branch lengths need at least three taxa");
  if (!tree.isBLen()) tree.SetIsBLen(true);
  TOLSTree ols;
  ols.BuildNodes(tree);
  for (int32_t i = 0; i < n; ++i) D[i][i] = 0;
  const int32_t root = ols.Root();
  const int32_t last = n - 1;
  // map[i] names the node of the re-hung tree that holds the length of node i's branch. It follows
  // the old parent links, so it is built before RehangOnTaxon: on the path from the last taxon to
  // the root the direction flips, and each branch ends up at the former parent. For ((0,1),(2,3))
  // with internal nodes 4, 5 and 6, branch 3 reads node 5, branch 5 maps to the root and gets 0,
  // and node 4 carries the whole middle edge.
  std::vector<int32_t> map(static_cast<size_t>(2 * n - 1));
  for (int32_t i = 0; i < 2 * n - 1; ++i) map[static_cast<size_t>(i)] = i;
  if (ols[last].Parent != root)
    for (int32_t v = last; v != root; v = ols[v].Parent) map[static_cast<size_t>(v)] = ols[v].Parent;
  ols.RehangOnTaxon(last);
  ols.FillSiblings();
  ols.FillLeafLists();
  ols.FillSums(D);
  const Extended length = ols.AllBranchLengths();
  for (int32_t i = 0; i <= 2 * n - 3; ++i) {
    const int32_t to = map[static_cast<size_t>(i)];
    tree.SetBLen(i, to == root ? 0.0 : ols[to].BLen);
  }
  return length;
}

}  // namespace kest
