/*
 * Turns an array-based tree record into linked nodes, works on the links, and writes the result
 * back into a record. Loading through SetTreeData comes first; measuring, outgroup marking,
 * pruning and labelling then share the same Nodes array, which owns the nodes while Root,
 * ReferenceNode and the links between nodes only point into it. Tips occupy indices 0 to n-1,
 * internal nodes follow and the root is expected last, with NodeIndex equal to the position;
 * pruning restores this order because GetTreeData and the index-based methods count on it. Most
 * walks go through PostOrder, which gives children before parents.
 */
#include "tree/SimpleTreeDataAdapter.h"

#include <algorithm>
#include <cmath>

#include "core/KestErrors.h"
#include "core/LongintList.h"
#include "core/PascalRtl.h"
#include "tree/NodeTimeData.h"
#include "tree/TreeList.h"
#include "tree/TreeProcs.h"

namespace kest {

namespace {

// Lengths from -1e-12 up to zero do not count as negative, so rounding residue such as -1e-13 does
// not make a path undefined.
constexpr double kNegative = -1e-12;
constexpr double kUltrametricTolerance = 1e-4;

std::string BadTree(const std::string& why) {
  return "Invalid internal tree structure. " + why;
}

TSimpleTreeNode* SiblingOf(const TSimpleTreeNode* node) {
  const TSimpleTreeNode* p = node->Ancestor;
  if (!p) return nullptr;
  return p->Des1 == node ? p->Des2 : p->Des1;
}

// Changes the parent's link only; the caller sets the new child's Ancestor. Nothing happens when
// oldChild is not a child of parent.
void ReplaceChild(TSimpleTreeNode* parent, const TSimpleTreeNode* oldChild, TSimpleTreeNode* newChild) {
  if (parent->Des1 == oldChild)
    parent->Des1 = newChild;
  else if (parent->Des2 == oldChild)
    parent->Des2 = newChild;
}

// Cuts a node that is to survive loose from its parent, so that a following RemoveSubtree on the
// parent does not collect it too.
void ClearChild(TSimpleTreeNode* parent, const TSimpleTreeNode* child) {
  ReplaceChild(parent, child, nullptr);
}

// Every node below (and with) node, parents first.
std::vector<TSimpleTreeNode*> Subtree(TSimpleTreeNode* node, size_t limit) {
  std::vector<TSimpleTreeNode*> out, stack{node};
  while (!stack.empty()) {
    TSimpleTreeNode* v = stack.back();
    stack.pop_back();
    out.push_back(v);
    // The callers pass the total number of nodes as limit, so going past it means that some node
    // was reached twice. Without this stop a cycle would loop forever.
    if (out.size() > limit) throw EKestError(BadTree("the node links form a cycle"));
    // Des2 is pushed first so that the Des1 side is popped, and listed, first.
    if (v->Des2) stack.push_back(v->Des2);
    if (v->Des1) stack.push_back(v->Des1);
  }
  return out;
}

}  // namespace

TSimpleTreeDataAdapter::TSimpleTreeDataAdapter() = default;
TSimpleTreeDataAdapter::~TSimpleTreeDataAdapter() = default;

// A rooted binary tree of n tips has n-1 internal nodes, so 5 taxa give 9 nodes. This sets the
// counts only; AllocateNodes makes the nodes.
void TSimpleTreeDataAdapter::SetNoOfOTUs(int32_t n) {
  if (n == NoOfOTUs) return;
  NoOfOTUs = n;
  NoOfNodes = 2 * n - 1;
}

// Root, ReferenceNode and RemovedNodes point into Nodes and must be reset together with it.
void TSimpleTreeDataAdapter::FreeNodes() {
  Nodes.clear();
  Root = nullptr;
  ReferenceNode = nullptr;
  RemovedNodes.clear();
}

void TSimpleTreeDataAdapter::AllocateNodes() {
  FreeNodes();
  for (int32_t i = 0; i < NoOfNodes; ++i) {
    auto node = std::make_unique<TSimpleTreeNode>();
    node->NodeIndex = i;
    Nodes.push_back(std::move(node));
  }
}

std::vector<TSimpleTreeNode*> TSimpleTreeDataAdapter::PostOrder() const {
  std::vector<TSimpleTreeNode*> out;
  if (!Root) return out;
  // The parents-first list read backwards gives every child before its parent, with the root at
  // the end.
  out = Subtree(Root, Nodes.size());
  std::reverse(out.begin(), out.end());
  return out;
}

// Rebuilds all nodes from the record and drops what was loaded before, time data included. A
// record whose links do not form one binary tree raises EKestError, and the adapter then keeps the
// partly built nodes.
void TSimpleTreeDataAdapter::SetTreeData(const TTreeData& tree, bool isRooted, bool allowNegative) {
  FTimeData.clear();
  HasStats = false;
  HasStdDev = false;
  SetNoOfOTUs(tree.NoOfOTUs());
  AllocateNodes();
  const int32_t n = NoOfOTUs;
  // An undefined length is read as 0, and so is a negative one unless the caller allows negatives.
  auto length = [&](int32_t node) {
    const double b = tree.GetBLen(node);
    if (std::isnan(b) || (!allowNegative && b < 0)) return 0.0;
    return b;
  };
  for (int32_t i = 0; i <= n - 2; ++i) {
    TSimpleTreeNode* v = Nodes[static_cast<size_t>(n + i)].get();
    const TNodeInfo pair = tree.GetNode(i);
    if (pair.des1 < 0 || pair.des1 > 2 * n - 2 || pair.des2 < 0 || pair.des2 > 2 * n - 2)
      throw EKestError(BadTree("Bad Condition: descendant out of range on internal node"));
    v->InternalLabel = tree.GetInternalNodeLbl(i);
    v->DataCoverage = tree.GetDataCoverage(i);
    v->Des1 = Nodes[static_cast<size_t>(pair.des1)].get();
    v->Des2 = Nodes[static_cast<size_t>(pair.des2)].get();
    if (v->Des1 == v->Des2) throw EKestError(BadTree("Bad Condition: one node named twice as descendant"));
    for (TSimpleTreeNode* c : {v->Des1, v->Des2}) {
      // The nodes were newly allocated, so an ancestor already set means that an earlier pair has
      // claimed this descendant.
      if (c->Ancestor) throw EKestError(BadTree("Bad Condition: node with two ancestors"));
      c->Ancestor = v;
      c->BLen = length(c->NodeIndex);
      if (tree.isSE()) c->SE = tree.GetSE(c->NodeIndex);
    }
    // Built from the depths of the two descendants, so it counts on the record listing an internal
    // node after its descendants.
    v->Depth = 1 + std::max(v->Des1->Depth, v->Des2->Depth);
  }
  for (int32_t t = 0; t < n; ++t) {
    TSimpleTreeNode* node = Nodes[static_cast<size_t>(t)].get();
    node->IsOutgroup = tree.GetIsOutgroupMember(t);
    node->IsOTU = true;
    node->OTUNumber = t + 1;
  }
  if (tree.isStats()) {
    HasStats = true;
    // Branch values exist for indices 0 to 2n-3 only; index 2n-2, the root, has no branch.
    for (int32_t v = 0; v <= 2 * n - 3; ++v) Nodes[static_cast<size_t>(v)]->Stats = tree.GetStats(v);
  }
  if (tree.HasStdDev()) {
    HasStdDev = true;
    for (int32_t v = 0; v <= 2 * n - 3; ++v) Nodes[static_cast<size_t>(v)]->StdDev = tree.GetStdDev(v);
  }
  if (tree.HasMeanBcl())
    for (int32_t v = n; v <= 2 * n - 3; ++v) Nodes[static_cast<size_t>(v)]->MeanBcl = tree.GetMeanBcl(v);
  Root = nullptr;
  // Takes the highest-numbered node without an ancestor. Should there be another one, ValidateTree
  // rejects the tree below.
  for (int32_t v = 2 * n - 2; v >= 0 && !Root; --v)
    if (!Nodes[static_cast<size_t>(v)]->Ancestor) Root = Nodes[static_cast<size_t>(v)].get();
  TreeValue = tree.Value();
  // An unrooted tree has one branch where the root sits, so both root branches are merged onto
  // Des2: lengths 0.1 and 0.3 become 0 and 0.4. Distances between tips stay the same, but
  // distances from the root change.
  if (!isRooted && Root && Root->Des1 && Root->Des2) {
    Root->Des2->BLen += Root->Des1->BLen;
    Root->Des1->BLen = 0;
    if (tree.isSE()) {
      Root->Des2->SE += Root->Des1->SE;
      Root->Des1->SE = 0;
    }
  }
  ComputeCladeSizes();
  ValidateTree();
}

// Relies on children coming first, so both sizes below a node are final when it adds them. Needed
// again after each pruning.
void TSimpleTreeDataAdapter::ComputeCladeSizes() {
  for (TSimpleTreeNode* v : PostOrder()) {
    if (v->IsOTU)
      v->Size = 1;
    else
      v->Size = (v->Des1 ? v->Des1->Size : 0) + (v->Des2 ? v->Des2->Size : 0);
  }
}

// Checks the links of each node by its role, then the connection as a whole. The last test is
// needed because a ring of internal nodes detached from the root can pass every single-node test;
// it shows up only as fewer nodes reached from the root than allocated.
void TSimpleTreeDataAdapter::ValidateTree() const {
  for (const auto& node : Nodes) {
    const TSimpleTreeNode* v = node.get();
    if (v->IsOTU) {
      if (!v->Ancestor) throw EKestError(BadTree("Bad Condition: No ancestor on OTU."));
      if (v->Des1 || v->Des2) throw EKestError(BadTree("Bad Condition: Descendant exists on OTU."));
    } else if (v == Root) {
      if (v->Ancestor) throw EKestError(BadTree("Bad Condition: Ancestor exists on root node."));
      if (!v->Des1 || !v->Des2) throw EKestError(BadTree("Bad Condition: No descendant on root node."));
    } else if (!v->Ancestor || !v->Des1 || !v->Des2) {
      throw EKestError(BadTree("Bad Condition: No descendant or ancestor on internal node"));
    }
  }
  // Every node must hang below the root exactly once.
  if (!Nodes.empty() && PostOrder().size() != Nodes.size())
    throw EKestError(BadTree("Bad Condition: nodes not connected to the root"));
}

// Names go by node index: the first n to the tips, further ones to internal nodes. Surplus names
// are ignored, and nodes beyond the end of the list keep an empty or default name.
void TSimpleTreeDataAdapter::SetTreeDataAndNames(const TTreeData& tree, bool isRooted, bool allowNegative,
                                                 const TStringList& names) {
  SetTreeData(tree, isRooted, allowNegative);
  for (int i = 0; i < names.Count() && i < static_cast<int>(Nodes.size()); ++i)
    Nodes[static_cast<size_t>(i)]->SequenceName = names[i];
}

// Label i goes to internal node n+i and replaces the one read from the record. Negative lengths
// are loaded as 0.
void TSimpleTreeDataAdapter::SetTreeDataAndInternalLabels(const TTreeData& tree, bool isRooted,
                                                          const TStringList& labels) {
  SetTreeData(tree, isRooted, false);
  for (int i = 0; i < labels.Count() && NoOfOTUs + i < static_cast<int>(Nodes.size()); ++i)
    Nodes[static_cast<size_t>(NoOfOTUs + i)]->InternalLabel = labels[i];
}

// Loads the tree, then gives each internal node except the root a time data object with one sample
// per quantity. FTimeData owns these objects and the nodes only point to them, so they live until
// the next SetTreeData.
void TSimpleTreeDataAdapter::SetTimeSamplesAndNames(const TVaduzazeData& tree, bool isRooted,
                                                    const TStringList& names) {
  SetTreeDataAndNames(tree, isRooted, false, names);
  const int32_t n = NoOfOTUs;
  // A missing array entry reads as 0, so arrays shorter than the node count are accepted.
  auto at = [](const std::vector<Extended>& a, int32_t k) {
    return k >= 0 && k < static_cast<int32_t>(a.size()) ? a[static_cast<size_t>(k)] : 0.0;
  };
  // Applied to the lower bounds only: an undefined or negative one becomes 0, while upper bounds
  // are stored as they come.
  auto atLeastZero = [](Extended x) { return std::isnan(x) || x < 0 ? 0.0 : x; };
  for (int32_t k = n; k <= 2 * n - 3; ++k) {
    auto data = std::make_unique<TNodeTimeData>(std::to_string(n));
    data->RizIvozs.Add(at(tree.NodeHeights, k));
    data->StdErrs.Add(tree.GetSE(k));
    data->RizIvozLowers.Add(atLeastZero(at(tree.MinNodeHeights, k)));
    data->RizIvozUppers.Add(at(tree.MaxNodeHeights, k));
    if (tree.HasCalibrations) {
      data->DivTimes.Add(at(tree.DivTimes, k));
      data->DivTimeLowers.Add(atLeastZero(at(tree.MinDivTimes, k)));
      data->DivTimeUppers.Add(at(tree.MaxDivTimes, k));
    }
    // The raw pointer stays valid after the move below, since moving a unique_ptr leaves the
    // object where it is.
    Nodes[static_cast<size_t>(k)]->SetData(data.get());
    FTimeData.push_back(std::move(data));
  }
}

// The reverse of SetTreeData for a record of the same number of taxa. Lengths and standard errors
// are written only when the record has room for them; Stats, StdDev and MeanBcl are not written
// back. Needs the tips-first, root-last order, as node v becomes pair v-n.
void TSimpleTreeDataAdapter::GetTreeData(TTreeData& tree) const {
  const int32_t n = NoOfOTUs;
  if (tree.NoOfOTUs() != n)
    throw EKestError(Format("the tree record holds %d taxa, the adapter %d", tree.NoOfOTUs(), n));
  for (int32_t v = n; v <= 2 * n - 2; ++v) {
    const TSimpleTreeNode* node = Nodes[static_cast<size_t>(v)].get();
    const int32_t i = v - n;
    tree.SetInternalNodeLbl(i, node->InternalLabel);
    tree.SetNode(i, node->Des1->NodeIndex, node->Des2->NodeIndex);
    tree.SetDataCoverage(i, node->DataCoverage);
    // Values are written through the parent, so the root's own length never reaches the record.
    for (const TSimpleTreeNode* c : {node->Des1, node->Des2}) {
      if (tree.isBLen()) tree.SetBLen(c->NodeIndex, c->BLen);
      if (tree.isSE()) tree.SetSE(c->NodeIndex, c->SE);
    }
  }
  tree.SetValue(TreeValue);
  for (int32_t t = 0; t < n; ++t) tree.SetIsOutgroupMember(t, Nodes[static_cast<size_t>(t)]->IsOutgroup);
}

std::vector<TSimpleTreeNode*> TSimpleTreeDataAdapter::GetSimpleTreeNodes() const {
  std::vector<TSimpleTreeNode*> out;
  for (const auto& node : Nodes) out.push_back(node.get());
  return out;
}

void TSimpleTreeDataAdapter::GetTaxaNames(TStringList& list) const {
  list.Clear();
  for (int32_t t = 0; t < NoOfOTUs; ++t) list.Add(Nodes[static_cast<size_t>(t)]->SequenceName);
}

// Looks at tips only and returns the first match when names repeat, or null when there is none.
TSimpleTreeNode* TSimpleTreeDataAdapter::FindTaxonNode(const std::string& name) const {
  for (int32_t t = 0; t < NoOfOTUs && t < static_cast<int32_t>(Nodes.size()); ++t)
    if (Nodes[static_cast<size_t>(t)]->SequenceName == name) return Nodes[static_cast<size_t>(t)].get();
  return nullptr;
}

// Adds the branches from the node up to the root; the root's own length is left out because the
// walk stops at the node without an ancestor. The step limit ends the walk on a cyclic chain.
Extended TSimpleTreeDataAdapter::RootDistance(const TSimpleTreeNode* node) const {
  Extended sum = 0;
  size_t steps = 0;
  for (const TSimpleTreeNode* v = node; v && v->Ancestor; v = v->Ancestor) {
    sum += v->BLen;
    if (++steps > Nodes.size()) break;
  }
  return sum;
}

double TSimpleTreeDataAdapter::GetTreeHeight() const {
  // Measured from the first tip alone, so it speaks for the whole tree only when all tips are
  // equally far from the root.
  return Nodes.empty() ? 0.0 : static_cast<double>(RootDistance(Nodes[0].get()));
}

double TSimpleTreeDataAdapter::SumOfBranchLengths() const {
  double sum = 0;
  for (const auto& node : Nodes) sum += node->BLen;
  return sum;
}

bool TSimpleTreeDataAdapter::HasNegativeBranchLengths() const {
  for (const auto& node : Nodes)
    if (node.get() != Root && node->BLen < kNegative) return true;
  return false;
}

bool TSimpleTreeDataAdapter::IsUltrametric() const {
  // Tips farther from the root than the others fail as well as nearer ones: the spread of the ingroup's
  // root distances decides (all tips when every tip is in the outgroup).
  bool any = false;
  Extended lo = 0, hi = 0;
  // The first pass skips outgroup tips; the second, over all tips, runs only when the first found
  // none. Root distances of 0.30000 and 0.30005 pass with a spread of 0.00005, while 0.3000 and
  // 0.3002 fail.
  for (int pass = 0; pass < 2 && !any; ++pass)
    for (int32_t t = 0; t < NoOfOTUs; ++t) {
      const TSimpleTreeNode* tip = Nodes[static_cast<size_t>(t)].get();
      if (pass == 0 && tip->IsOutgroup) continue;
      const Extended d = RootDistance(tip);
      lo = any ? std::min(lo, d) : d;
      hi = any ? std::max(hi, d) : d;
      any = true;
    }
  return !any || hi - lo <= kUltrametricTolerance;
}

void TSimpleTreeDataAdapter::SaveOutgroupFlags() {
  for (int32_t t = 0; t < NoOfOTUs; ++t)
    Nodes[static_cast<size_t>(t)]->SavedOutgroup = Nodes[static_cast<size_t>(t)]->IsOutgroup;
}

void TSimpleTreeDataAdapter::MarkSubtreeAsOutgroup(TSimpleTreeNode* node) {
  if (!node) return;
  for (TSimpleTreeNode* v : Subtree(node, Nodes.size())) v->IsOutgroup = true;
}

// Keeps the present flags in SavedOutgroup before any are changed. With no clade found, the flags
// stay as they were.
void TSimpleTreeDataAdapter::MarkOutgroupClade() {
  SaveOutgroupFlags();
  if (TSimpleTreeNode* c = FindMarkedSimpleClade(Root, NoOfNodes)) MarkSubtreeAsOutgroup(c);
}

void TSimpleTreeDataAdapter::MarkSmallerRootCladeAsOutgroup() {
  if (!Root || !Root->Des1 || !Root->Des2) return;
  auto taxaBelow = [&](TSimpleTreeNode* node) {
    std::vector<TSimpleTreeNode*> tips;
    for (TSimpleTreeNode* v : Subtree(node, Nodes.size()))
      if (v->IsOTU) tips.push_back(v);
    return tips;
  };
  const auto a = taxaBelow(Root->Des1);
  const auto b = taxaBelow(Root->Des2);
  // On a tie the Des2 side is marked, so 3 against 3 taxa flags the tips below Des2. Only tips are
  // flagged, and flags set earlier remain.
  for (TSimpleTreeNode* tip : a.size() < b.size() ? a : b) tip->IsOutgroup = true;
}

// Writes the whole tree back, not just the flags: negative or undefined lengths in a record with
// lengths come back as 0.
void TSimpleTreeDataAdapter::SetDefaultOutgroup(TTreeData& tree) {
  SetTreeData(tree, true, false);
  MarkSmallerRootCladeAsOutgroup();
  GetTreeData(tree);
}

// Builds each node's taxon set as the union of its children's, which are complete by then because
// children come first. List entry i is the label of internal node n+i, read after
// SetClusterStrings has run on every node.
void TSimpleTreeDataAdapter::GetClusterStrings(TStringList& list) {
  const int32_t n = NoOfOTUs;
  for (TSimpleTreeNode* v : PostOrder()) {
    v->Members.assign(static_cast<size_t>(n), false);
    if (v->IsOTU) {
      v->Members[static_cast<size_t>(v->NodeIndex)] = true;
    } else {
      for (const TSimpleTreeNode* c : {v->Des1, v->Des2})
        for (int32_t t = 0; t < n; ++t)
          if (c->Members[static_cast<size_t>(t)]) v->Members[static_cast<size_t>(t)] = true;
    }
  }
  for (const auto& node : Nodes) node->SetClusterStrings();
  list.Clear();
  for (int32_t v = n; v < static_cast<int32_t>(Nodes.size()); ++v)
    list.Add(Nodes[static_cast<size_t>(v)]->InternalLabel);
}

// Needs the tips' SiteFlags and the first tip's Sequence filled in beforehand. For each site an
// internal node notes whether its Des1 side and its Des2 side have data: children with {0,1} and
// {0,0} give {1,0}. Sites beyond the end of a child's flags count as having none.
void TSimpleTreeDataAdapter::ComputeSiteFlags() {
  if (Nodes.empty()) return;
  const size_t m = Nodes[0]->Sequence.size();
  auto hasData = [&](const TSimpleTreeNode* c, size_t s) {
    return s < c->SiteFlags.size() && (c->SiteFlags[s].first == 1 || c->SiteFlags[s].second == 1);
  };
  for (TSimpleTreeNode* v : PostOrder()) {
    if (v->IsOTU) continue;
    v->SiteFlags.assign(m, {0, 0});
    for (size_t s = 0; s < m; ++s)
      v->SiteFlags[s] = {hasData(v->Des1, s) ? 1 : 0, hasData(v->Des2, s) ? 1 : 0};
  }
}

// Two tips first come together at their most recent common ancestor, one on each side, so every
// pair is written once, in both directions. The diagonal stays -1.
void TSimpleTreeDataAdapter::GetMrcaMatrix(T2DArrayOfInteger& m) const {
  const int32_t n = NoOfOTUs;
  m.assign(static_cast<size_t>(n), TIntArray(static_cast<size_t>(n), -1));
  std::vector<std::vector<int32_t>> tips(Nodes.size());
  for (TSimpleTreeNode* v : PostOrder()) {
    auto& own = tips[static_cast<size_t>(v->NodeIndex)];
    if (v->IsOTU) {
      own.push_back(v->NodeIndex);
      continue;
    }
    const auto& left = tips[static_cast<size_t>(v->Des1->NodeIndex)];
    const auto& right = tips[static_cast<size_t>(v->Des2->NodeIndex)];
    for (const int32_t x : left)
      for (const int32_t y : right)
        m[static_cast<size_t>(x)][static_cast<size_t>(y)] =
            m[static_cast<size_t>(y)][static_cast<size_t>(x)] = v->NodeIndex;
    own = left;
    own.insert(own.end(), right.begin(), right.end());
  }
}

// The node mrca must lie above tip i, and above j unless oneSided is set, when j is ignored. Any
// clearly negative branch on the way makes the whole result kUndefinedDistance.
double TSimpleTreeDataAdapter::PathLengthToMrca(int32_t mrca, int32_t i, bool oneSided, int32_t j) const {
  bool negative = false;
  auto climb = [&](int32_t t) {
    const TSimpleTreeNode* v = Nodes[static_cast<size_t>(t)].get();
    double s = v->BLen;
    if (v->BLen < kNegative) negative = true;
    size_t steps = 0;
    // Stops below the common ancestor, whose own branch is not on the path, and at the latest
    // below the root.
    for (const TSimpleTreeNode* p = v->Ancestor; p && p->NodeIndex != mrca && p->Ancestor; p = p->Ancestor) {
      s += p->BLen;
      if (p->BLen < kNegative) negative = true;
      if (++steps > Nodes.size()) break;
    }
    return s;
  };
  double s = climb(i);
  if (!oneSided) s += climb(j);
  return negative ? kUndefinedDistance : s;
}

std::unique_ptr<TDistMatrixGuard> TSimpleTreeDataAdapter::GetPatristicDistances(const TTreeData& tree,
                                                                                bool isRooted,
                                                                                bool oneSided) {
  // Negative lengths are let in here so that the paths they lie on can be reported as undefined
  // instead of being shortened to 0. The adapter's previous tree is replaced.
  SetTreeData(tree, isRooted, true);
  const int32_t n = NoOfOTUs;
  auto d = std::make_unique<TDistMatrixGuard>(n, false);
  // Each node's path length from the root and the negative branches on that path, so that a pair's path
  // through its most recent common ancestor costs two subtractions instead of two climbs to it.
  const std::vector<TSimpleTreeNode*> post = PostOrder();
  std::vector<double> depth(Nodes.size(), 0);
  std::vector<int32_t> negatives(Nodes.size(), 0);
  // Walks parents first, because each sum extends that of the ancestor.
  for (auto it = post.rbegin(); it != post.rend(); ++it) {
    const TSimpleTreeNode* v = *it;
    const TSimpleTreeNode* a = v->Ancestor;
    if (!a) continue;
    const auto k = static_cast<size_t>(v->NodeIndex), up = static_cast<size_t>(a->NodeIndex);
    depth[k] = depth[up] + v->BLen;
    negatives[k] = negatives[up] + (v->BLen < kNegative ? 1 : 0);
  }
  // Every pair of tips meets at one node: the pairs of its two sides.
  std::vector<std::vector<int32_t>> tips(Nodes.size());
  for (TSimpleTreeNode* v : post) {
    auto& own = tips[static_cast<size_t>(v->NodeIndex)];
    if (v->IsOTU) {
      own.push_back(v->NodeIndex);
      continue;
    }
    auto& left = tips[static_cast<size_t>(v->Des1->NodeIndex)];
    auto& right = tips[static_cast<size_t>(v->Des2->NodeIndex)];
    const auto mrca = static_cast<size_t>(v->NodeIndex);
    for (const int32_t x : left)
      for (const int32_t y : right) {
        const auto i = static_cast<size_t>(std::max(x, y)), j = static_cast<size_t>(std::min(x, y));
        // The counts grow down the tree, so a higher count at the tip than at the common ancestor
        // means a negative branch between them.
        const bool negative = negatives[i] > negatives[mrca] || (!oneSided && negatives[j] > negatives[mrca]);
        // With depths 0.5 and 0.4 for the tips and 0.2 for their ancestor the distance is 0.3 +
        // 0.2 = 0.5, or 0.3 when one-sided. One-sided measures from the tip with the larger index.
        // Only the entries with i > j are written.
        const double s = depth[i] - depth[mrca] + (oneSided ? 0.0 : depth[j] - depth[mrca]);
        (*d)[static_cast<int>(i)][j] = negative ? kUndefinedDistance : s;
      }
    // Each tip list is needed once more, by the parent alone, so it is moved up or freed rather
    // than copied.
    own = std::move(left);
    own.insert(own.end(), right.begin(), right.end());
    std::vector<int32_t>().swap(right);
  }
  return d;
}

// Counts the listed node indices below each node. Children come first, so the first node that
// holds them all is the lowest one; for a single taxon it is the tip itself. An empty list, or one
// with an index not in the tree, gives -1.
int32_t TSimpleTreeDataAdapter::FindMrcaOfTaxa(TLongintList& taxa) const {
  if (taxa.Count() == 0) return -1;
  std::vector<int32_t> count(Nodes.size(), 0);
  for (TSimpleTreeNode* v : PostOrder()) {
    int32_t c = taxa.HasValue(v->NodeIndex) ? 1 : 0;
    if (v->Des1) c += count[static_cast<size_t>(v->Des1->NodeIndex)];
    if (v->Des2) c += count[static_cast<size_t>(v->Des2->NodeIndex)];
    count[static_cast<size_t>(v->NodeIndex)] = c;
    if (c == taxa.Count()) return v->NodeIndex;
  }
  return -1;
}

// Destroys node and everything below it, then closes the gaps in the numbering. Whatever is to
// survive must be unlinked from the subtree beforehand. The remaining nodes keep their relative
// order, so tips stay in front; removing one tip and its parent takes 5 taxa and 9 nodes to 4 and
// 7.
void TSimpleTreeDataAdapter::RemoveSubtree(TSimpleTreeNode* node) {
  for (TSimpleTreeNode* v : Subtree(node, Nodes.size())) RemovedNodes.push_back(v);
  // The tips are counted now because the nodes are freed when Nodes is replaced below.
  int32_t removedTaxa = 0;
  for (const TSimpleTreeNode* v : RemovedNodes)
    if (v->IsOTU) ++removedTaxa;
  TSimpleTreeNodeArray kept;
  for (auto& v : Nodes)
    if (std::find(RemovedNodes.begin(), RemovedNodes.end(), v.get()) == RemovedNodes.end())
      kept.push_back(std::move(v));
  Nodes = std::move(kept);
  for (size_t i = 0; i < Nodes.size(); ++i) Nodes[i]->NodeIndex = static_cast<int32_t>(i);
  NoOfOTUs -= removedTaxa;
  NoOfNodes = 2 * NoOfOTUs - 1;
  RemovedNodes.clear();
}

// Removes the old root with its other side and lets sibling take its place. The length of
// sibling's branch is dropped, since a root has none.
void TSimpleTreeDataAdapter::MakeSiblingRoot(TSimpleTreeNode* sibling) {
  TSimpleTreeNode* r = sibling->Ancestor;
  if (!r) return;
  ClearChild(r, sibling);
  sibling->Ancestor = nullptr;
  sibling->BLen = 0;
  Root = sibling;
  RemoveSubtree(r);
  // Every reader of the record form expects the root last.
  const auto it = std::find_if(Nodes.begin(), Nodes.end(), [&](const auto& v) { return v.get() == Root; });
  if (it != Nodes.end() && it + 1 != Nodes.end()) {
    // Moves the new root to the end and shifts the nodes behind it down by one, then renumbers to
    // match.
    std::rotate(it, it + 1, Nodes.end());
    for (size_t i = 0; i < Nodes.size(); ++i) Nodes[i]->NodeIndex = static_cast<int32_t>(i);
  }
}

// Removes the named tips one by one and joins the branches left over. Returns false if some tip
// had to stay, as happens once only two taxa are left. An unknown name throws, with the names
// before it already removed and the clade sizes not yet recomputed.
bool TSimpleTreeDataAdapter::PruneTaxa(const TStringList& names) {
  bool result = true;
  for (const std::string& name : names) {
    TSimpleTreeNode* t = FindTaxonNode(name);
    if (!t) throw EKestError("Application error: tree node not found for " + name);
    TSimpleTreeNode* p = t->Ancestor;
    if (NoOfOTUs <= 2) {
      result = false;
    } else if (p && p == Root) {
      MakeSiblingRoot(SiblingOf(t));
    } else if (p && p->Ancestor) {
      // The parent would be left with one child, so the sibling takes its place below the
      // grandparent and inherits its branch: 0.2 below a parent branch of 0.1 becomes 0.3. The
      // sibling is unlinked before the parent is removed, or it would be destroyed as well.
      TSimpleTreeNode* g = p->Ancestor;
      TSimpleTreeNode* s = SiblingOf(t);
      s->Ancestor = g;
      ReplaceChild(g, p, s);
      ClearChild(p, s);
      s->BLen += p->BLen;
      RemoveSubtree(p);
    } else {
      result = false;
    }
  }
  ComputeCladeSizes();
  return result;
}

// False once the reference's grandparent is the root or does not exist, so pruning stops before it
// removes a clade directly below the root's child that holds the reference.
bool TSimpleTreeDataAdapter::ReferenceCanMoveUp() const {
  if (!ReferenceNode || !ReferenceNode->Ancestor) return false;
  const TSimpleTreeNode* g = ReferenceNode->Ancestor->Ancestor;
  return g && g != Root;
}

// Takes away the whole clade beside the reference, possibly many taxa at once, and moves the
// reference up one level with both branch lengths added.
bool TSimpleTreeDataAdapter::RemoveReferenceSibling() {
  TSimpleTreeNode* p = ReferenceNode ? ReferenceNode->Ancestor : nullptr;
  TSimpleTreeNode* g = p ? p->Ancestor : nullptr;
  if (!p || !g) return false;
  ReferenceNode->Ancestor = g;
  ReplaceChild(g, p, ReferenceNode);
  ClearChild(p, ReferenceNode);
  ReferenceNode->BLen += p->BLen;
  RemoveSubtree(p);
  ComputeCladeSizes();
  return true;
}

// Prunes the adapter's own tree step by step and records its states on the way. The returned trees
// run in step with the texts and name lists appended by the same calls, so each tree is read with
// the names of its own, shrinking taxon set.
std::vector<std::unique_ptr<TTreeData>> TSimpleTreeDataAdapter::PruneTowardsReference(
    const std::string& referenceName, TStringList& newickTexts,
    std::vector<std::unique_ptr<TStringList>>& nameLists) {
  ReferenceNode = FindTaxonNode(referenceName);
  if (!ReferenceNode) throw EKestError(Format("ref seq name (%s) not found", referenceName));
  std::vector<std::unique_ptr<TTreeData>> trees;
  TTreeList writer;
  auto snapshot = [&]() {
    auto tree = std::make_unique<TTreeData>(NoOfOTUs, true, false, false);
    GetTreeData(*tree);
    auto names = std::make_unique<TStringList>();
    GetTaxaNames(*names);
    std::string text;
    writer.TreeDataToNewick(tree, *names, text);
    newickTexts.Add(text);
    trees.push_back(std::move(tree));
    nameLists.push_back(std::move(names));
  };
  snapshot();
  while (ReferenceCanMoveUp()) {
    RemoveReferenceSibling();
    snapshot();
  }
  snapshot();
  return trees;
}

// Needs SetTimeSamplesAndNames first, as every internal node except the root must carry time data;
// a node without it throws.
void TSimpleTreeDataAdapter::GetNodeTimeDataMaps(
    std::vector<std::unique_ptr<TStringToTimeDataMap>>& out) const {
  const int32_t n = NoOfOTUs;
  out.clear();
  for (int32_t i = 0; i <= n - 3; ++i) {
    const TSimpleTreeNode* v = Nodes[static_cast<size_t>(n + i)].get();
    if (!v->Data) throw EKestError("TNodeTimeData not initialized");
    const TNodeTimeData* d = nullptr;
    // The node's pointer is matched against the objects owned here, which both finds the object as
    // a TNodeTimeData and rejects data attached from elsewhere.
    for (const auto& own : FTimeData)
      if (own.get() == v->Data) d = own.get();
    if (!d) throw EKestError(Format("expected TNodeTimeData but got %s", "an object of another kind"));
    out.push_back(std::make_unique<TStringToTimeDataMap>(
        v->InternalLabel, d->MeanRizIvoz(), d->MeanDivTime(), d->MeanDivTimeLower(), d->MeanDivTimeUpper(),
        d->MeanRizIvozLower(), d->MeanRizIvozUpper(), d->MeanStdErr()));
  }
}

namespace {

// Returns a list with at least one tree or throws, so callers may take entry 0 unchecked. Errors
// raised while parsing are passed on as EKestError with their message.
std::unique_ptr<TTreeList> ImportUserTree(const std::string& text, const TStringList* names) {
  auto list = std::make_unique<TTreeList>();
  bool ok = false;
  try {
    ok = ImportNewickAsking(*list, text, names, false);
  } catch (const std::exception& e) {
    throw EKestError(std::string("failed to import user tree: ") + e.what());
  }
  if (!ok || list->GetCount() == 0) throw EKestError("failed to import user tree");
  return list;
}

}  // namespace

void GetTreeInternalNodeLabels(TStringList& list, const TTreeData& tree, const TStringList& names) {
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeDataAndNames(tree, false, false, names);
  list.Clear();
  adapter.GetClusterStrings(list);
}

// The names have no influence on the height. Negative lengths count as 0.
double GetTreeDataHeight(const TTreeData& tree, const TStringList* names) {
  TSimpleTreeDataAdapter adapter;
  if (names)
    adapter.SetTreeDataAndNames(tree, true, false, *names);
  else
    adapter.SetTreeData(tree, true, false);
  return adapter.GetTreeHeight();
}

double GetNewickTreeHeight(const std::string& text, const TStringList* names) {
  const auto list = ImportUserTree(text, names);
  // Only the first tree of the text is measured.
  return GetTreeDataHeight((*list)[0], names);
}

bool IsTreeDataUltrametric(const TTreeData& tree, const TStringList* names, bool isRooted) {
  // Without lengths all tips would be at distance 0 and pass, so such a tree is turned down first.
  if (!tree.isBLen()) return false;
  TSimpleTreeDataAdapter adapter;
  if (names)
    adapter.SetTreeDataAndNames(tree, isRooted, false, *names);
  else
    adapter.SetTreeData(tree, isRooted, false);
  return adapter.IsUltrametric();
}

bool IsNewickTreeUltrametric(const std::string& text, const TStringList* names) {
  const auto list = ImportUserTree(text, names);
  // Whether the tree is rooted comes from the imported text, not from the caller.
  return IsTreeDataUltrametric((*list)[0], names, list->isRooted);
}

}  // namespace kest
