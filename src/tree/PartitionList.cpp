/*
 * Reduces trees to their splits, sums weights and mean branch lengths over equal splits and equal
 * topologies, and builds trees back from them, either one kept topology or a greedy consensus.
 * ComputePartitions fills one work slot per inner branch, a lookup by word bytes turns the slots
 * into indices, and the sorted indices identify a topology. The work slots, the work topology and
 * the root fields are shared scratch state that the next computation overwrites. Slot order ties a
 * split to its node, so whatever needs branch lengths or nodes must run before the indices are
 * sorted.
 */
#include "tree/PartitionList.h"

#include <algorithm>
#include <cmath>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "tree/PartitionsBLensList.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// The raw bytes of the words serve as a hash key. Two splits match only when both are normalized
// on the same taxon and have equal word counts.
std::string WordKey(const TPartition& p) {
  const auto& w = p.Words();
  return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(uint32_t));
}

std::string BadTree(const std::string& why) {
  return "Invalid internal tree structure. " + why;
}

// Quicksort with the middle element as pivot, higher frequency first; equal frequencies end where this
// sort leaves them, which decides the consensus among equally frequent conflicting splits.
void QuickSortByFreq(std::vector<const TPartition*>& a, int lo, int hi) {
  int i = 0;
  do {
    i = lo;
    int j = hi;
    // The pivot is copied as a number because the swaps below may move its element.
    const double pivot = a[static_cast<size_t>((lo + hi) >> 1)]->Freq;
    do {
      while (a[static_cast<size_t>(i)]->Freq > pivot) ++i;
      while (a[static_cast<size_t>(j)]->Freq < pivot) --j;
      // Elements equal to the pivot are swapped too, so ties do not keep their order: two splits
      // of equal frequency come out in reverse.
      if (i <= j) {
        std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (lo < j) QuickSortByFreq(a, lo, j);
    // The left part is sorted by recursion and the right part by another round of the outer loop.
    lo = i;
  } while (i < hi);
}

// Two splits fit in one tree when at least one of four overlaps is empty: both marked, only a,
// only b, or neither. With 5 taxa, {0,1} and {1,2} conflict: taxon 1 is in both, 0 only in a, 2
// only in b, 3 and 4 in neither.
bool Compatible(const TPartition& a, const TPartition& b, int32_t n) {
  const auto& x = a.Words();
  const auto& y = b.Words();
  bool disjoint = true, aInB = true, bInA = true, cover = true;
  const size_t words = std::min(x.size(), y.size());
  for (size_t k = 0; k < words; ++k) {
    const int32_t r = k + 1 == words ? n % 32 : 0;
    // Only the "neither" test needs the mask, since its complement sets the unused bits of the
    // last word. When n is a multiple of 32 there are no unused bits and the whole word counts.
    const uint32_t mask = r > 0 ? (1u << r) - 1u : ~0u;
    if (x[k] & y[k]) disjoint = false;
    if (x[k] & ~y[k]) aInB = false;
    if (y[k] & ~x[k]) bInA = false;
    if (~(x[k] | y[k]) & mask) cover = false;
    // Each flag can only fall from true to false, so once all four are false later words cannot
    // change the answer.
    if (!disjoint && !aInB && !bInA && !cover) return false;
  }
  return disjoint || aInB || bInA || cover;
}

// Joins clusters of taxa two at a time, each join guided by a split with a two-cluster side; a cluster
// is represented by its lowest taxon.
class TClusterJoiner {
 public:
  // Every taxon starts as its own cluster, so the two counts of a split begin as the numbers of
  // taxa on its sides. From then on they count clusters.
  TClusterJoiner(int32_t n, std::vector<const TPartition*> splits, TTreeData& tree)
      : FN(n), FSplits(std::move(splits)), FTree(tree) {
    FId.resize(static_cast<size_t>(n));
    for (int32_t t = 0; t < n; ++t) FId[static_cast<size_t>(t)] = t;
    FPresent.assign(static_cast<size_t>(n), 1);
    FFormedBy.assign(static_cast<size_t>(n), -1);
    FOpen.assign(FSplits.size(), 1);
    FOnes.assign(FSplits.size(), 0);
    FZeros.assign(FSplits.size(), 0);
    for (size_t k = 0; k < FSplits.size(); ++k)
      for (int32_t t = 0; t < n; ++t) (FSplits[k]->IsBitSet(t) ? FOnes[k] : FZeros[k])++;
  }

  size_t Count() const { return FSplits.size(); }
  bool IsOpen(size_t k) const { return FOpen[k] != 0; }
  int32_t Ones(size_t k) const { return FOnes[k]; }
  int32_t Zeros(size_t k) const { return FZeros[k]; }

  // The side with exactly two remaining taxa ("1" first), or -1.
  int TwoSide(size_t k) const {
    if (FOnes[k] == 2) return 1;
    if (FZeros[k] == 2) return 0;
    return -1;
  }

  // Scans taxa upwards, so t1 < t2 on success. On false, t1 may already hold the single cluster
  // found.
  bool FirstTwoOnSide(size_t k, int side, int32_t& t1, int32_t& t2) const {
    t1 = t2 = -1;
    for (int32_t t = 0; t < FN; ++t) {
      if (!FPresent[static_cast<size_t>(t)] || static_cast<int>(FSplits[k]->IsBitSet(t)) != side) continue;
      if (t1 < 0) {
        t1 = t;
      } else {
        t2 = t;
        return true;
      }
    }
    return false;
  }

  // Ignores the splits and takes the two lowest representatives; t2 stays -1 when fewer than two
  // clusters remain.
  void FirstTwoRemaining(int32_t& t1, int32_t& t2) const {
    t1 = t2 = -1;
    for (int32_t t = 0; t < FN && t2 < 0; ++t)
      if (FPresent[static_cast<size_t>(t)]) (t1 < 0 ? t1 : t2) = t;
  }

  // Internal node n+s joins t1's and t2's clusters with the values of split `values` (-1: none); the
  // cluster keeps `former` as the split that formed it.
  void Join(int32_t s, int32_t t1, int32_t t2, int values, int former, bool dropConflicts) {
    // Step s writes internal node n+s, so callers must pass s = 0, 1, 2 and so on without gaps.
    const int32_t v = FN + s;
    // The node ids of both clusters are read here, before t1's entry is overwritten with the new
    // node.
    FTree.SetNode(s, FId[static_cast<size_t>(t1)], FId[static_cast<size_t>(t2)]);
    SetValues(v, values);
    FId[static_cast<size_t>(t1)] = v;
    // t2 disappears and t1 speaks for both. As callers pass t1 < t2, the representative stays the
    // lowest taxon of the cluster.
    FPresent[static_cast<size_t>(t2)] = 0;
    FFormedBy[static_cast<size_t>(t1)] = former;
    for (size_t k = 0; k < FSplits.size(); ++k) {
      if (!FOpen[k]) continue;
      // One bit per cluster is enough as long as all taxa of a cluster lie on the same side of an
      // open split. Closing the splits that separate t1 from t2 keeps that true in the consensus.
      const bool side1 = FSplits[k]->IsBitSet(t1);
      const bool side2 = FSplits[k]->IsBitSet(t2);
      // A split that separates the two clusters loses no cluster from either side, so its counts
      // stay as they are.
      if (side1 != side2) {
        if (dropConflicts) FOpen[k] = 0;
        continue;
      }
      (side2 ? FOnes[k] : FZeros[k])--;
    }
  }

  // A closed split is skipped by later searches and count updates, so its values go to one node
  // only.
  void Use(size_t k) { FOpen[k] = 0; }

  // The last three clusters: the first two form node 2n-3, which shows the support of the split that
  // formed the third; the root joins it with the third.
  void Finish(const std::vector<double>& leafBLens) {
    const int32_t n = FN;
    std::vector<int32_t> rest;
    for (int32_t t = 0; t < n; ++t)
      if (FPresent[static_cast<size_t>(t)]) rest.push_back(t);
    // The callers make n-3 joins, each removing one cluster, so n clusters must have become 3.
    if (rest.size() != 3)
      throw EKestError(BadTree("consensus joining left " + std::to_string(rest.size()) + " clusters"));
    // This is -1 when the third cluster is a single taxon or was joined without a split; its
    // support is then shown as 0.
    const int third = FFormedBy[static_cast<size_t>(rest[2])];
    FTree.SetNode(n - 3, FId[static_cast<size_t>(rest[0])], FId[static_cast<size_t>(rest[1])]);
    // The third cluster's own node carries the branch length already; the root path shows it once.
    FTree.SetStats(2 * n - 3, third >= 0 ? FSplits[static_cast<size_t>(third)]->Freq : 0.0);
    if (FTree.isBLen()) FTree.SetBLen(2 * n - 3, 0.0);
    // Entry n-2 is the root, node 2n-2, and has to be the last one to receive its descendants.
    FTree.SetNode(n - 2, 2 * n - 3, FId[static_cast<size_t>(rest[2])]);
    // Leaves carry no support. Their lengths come from the caller, which must supply one value per
    // taxon.
    for (int32_t t = 0; t < n; ++t) {
      FTree.SetStats(t, 0.0);
      if (FTree.isBLen()) FTree.SetBLen(t, leafBLens[static_cast<size_t>(t)]);
    }
  }

 private:
  int32_t FN;
  std::vector<const TPartition*> FSplits;
  TTreeData& FTree;
  std::vector<int32_t> FId;
  std::vector<char> FPresent;
  std::vector<int> FFormedBy;
  std::vector<char> FOpen;
  std::vector<int32_t> FOnes, FZeros;

  // Without a split (k = -1) the node gets support 0 and length 0, marking a join that no observed
  // split backs.
  void SetValues(int32_t v, int k) {
    const TPartition* p = k >= 0 ? FSplits[static_cast<size_t>(k)] : nullptr;
    FTree.SetStats(v, p ? p->Freq : 0.0);
    if (FTree.isBLen()) FTree.SetBLen(v, p ? p->BLen : 0.0);
  }
};

}  // namespace

// Entry k describes internal node n+k, so the array has n-1 entries and the root is the last.
TNodeArray NodeArrayOf(const TTreeData& tree) {
  TNodeArray nodes(static_cast<size_t>(tree.NoOfOTUs() - 1));
  for (int32_t k = 0; k < tree.NoOfOTUs() - 1; ++k) nodes[static_cast<size_t>(k)] = tree.GetNode(k);
  return nodes;
}

// One length for each node except the root, leaves first. A tree without lengths gives zeros
// rather than an empty vector, which AddNodesWithBLens would read as "no lengths".
std::vector<double> BranchLengthsOf(const TTreeData& tree) {
  std::vector<double> b(static_cast<size_t>(2 * tree.NoOfOTUs() - 2), 0.0);
  if (tree.isBLen())
    for (int32_t j = 0; j < 2 * tree.NoOfOTUs() - 2; ++j) b[static_cast<size_t>(j)] = tree.GetBLen(j);
  return b;
}

// Larger bytes sort first, so "110" comes before "101". An empty string sorts before any other,
// and a string that is a prefix of the other counts as equal to it.
int CompareStringsDescending(const TStringList& list, int i, int j) {
  const std::string a = Trim(list[i]);
  const std::string b = Trim(list[j]);
  if (a == b) return 0;
  if (a.empty() || b.empty()) return a.compare(b) < 0 ? -1 : 1;
  const size_t len = std::min(a.size(), b.size());
  for (size_t k = 0; k < len; ++k) {
    const auto x = static_cast<unsigned char>(a[k]);
    const auto y = static_cast<unsigned char>(b[k]);
    if (x != y) return x > y ? -1 : 1;
  }
  return 0;
}

TPartitionList::TPartitionList(int32_t noOfOTUs, int32_t maxNoOfTrees, bool rooted, bool keepBLens)
    : KeepBLens(keepBLens),
      isRooted(rooted),
      FNoOfOTUs(noOfOTUs),
      FMaxNoOfTrees(maxNoOfTrees),
      FWorkTopology(noOfOTUs) {
  // Checked before the sizes below, because a negative n-3 cast to size_t would ask for an
  // enormous vector.
  if (noOfOTUs < 3) throw EKestError("A partition list needs at least three taxa");
  // An unrooted binary tree of n taxa has n-3 inner branches: 2 slots for 5 taxa, none for 3.
  FWorkPartitions.resize(static_cast<size_t>(noOfOTUs - 3));
  for (auto& p : FWorkPartitions) p.SetNoOfBits(noOfOTUs);
  FLeafBLens.assign(static_cast<size_t>(noOfOTUs), 0.0);
  if (keepBLens) BLensList = std::make_unique<TPartitionsBLensList>(noOfOTUs);
}

TPartitionList::~TPartitionList() = default;

void TPartitionList::SetMaxNoOfTrees(int32_t m) {
  // The limit cannot fall below the number of topologies already held, so lowering it discards
  // nothing.
  FMaxNoOfTrees = std::max(m, GetNoOfTrees());
}

void TPartitionList::Clear() {
  FTopologies.clear();
  FPartitions.clear();
  // The index stores positions in FPartitions and has to be emptied with it, or lookups would
  // return positions that no longer exist.
  FPartitionIndex.clear();
}

// Ownership moves to the caller's vectors; items whose vector is null are destroyed by Clear.
// Topology indices still count from this list's first split, so they fit `partitions` only if that
// vector was empty on entry.
void TPartitionList::DetachAll(std::vector<std::unique_ptr<TPartition>>* partitions,
                               std::vector<std::unique_ptr<TTopology>>* topologies) {
  if (partitions)
    for (auto& p : FPartitions) partitions->push_back(std::move(p));
  if (topologies)
    for (auto& t : FTopologies) topologies->push_back(std::move(t));
  Clear();
}

// Returns null for an index out of range. The splits keep the frequency this tree gave them, and
// later topologies move down by one position.
std::unique_ptr<TTopology> TPartitionList::DetachTree(int32_t i) {
  if (i < 0 || i >= GetNoOfTrees()) return nullptr;
  auto t = std::move(FTopologies[static_cast<size_t>(i)]);
  FTopologies.erase(FTopologies.begin() + i);
  return t;
}

void TPartitionList::Assign(const TPartitionList& other) {
  if (this == &other) return;
  OTUNames = other.OTUNames;
  ValueName = other.ValueName;
  Value2Name = other.Value2Name;
  FreqName = other.FreqName;
  StatsName = other.StatsName;
  isRooted = other.isRooted;
  FNoOfOTUs = other.FNoOfOTUs;
  FMaxNoOfTrees = other.FMaxNoOfTrees;
  FRootSlot = other.FRootSlot;
  FRootA = other.FRootA;
  FRootB = other.FRootB;
  DistMatrix.reset();
  if (other.DistMatrix) {
    // The matrix is sized from FNoOfOTUs, which therefore has to be copied first.
    DistMatrix = std::make_unique<TDistMatrixGuard>(FNoOfOTUs, true);
    CopySquareMatrix(other.DistMatrix->Get(), DistMatrix->Get(), FNoOfOTUs);
  }
  FWorkTopology.Assign(other.FWorkTopology);
  FWorkPartitions = other.FWorkPartitions;
  FLeafBLens = other.FLeafBLens;
  // Clear empties only the splits, their index and the topologies, so the leaf lengths and work
  // state copied above survive it.
  Clear();
  // Splits are added in their old order, because the topologies copied next refer to them by
  // position.
  for (const auto& p : other.FPartitions) AddPartitionCopy(*p);
  for (const auto& t : other.FTopologies) AddTopologyCopy(*t);
}

int32_t TPartitionList::AppendPartition(std::unique_ptr<TPartition> p) {
  const auto index = static_cast<int32_t>(FPartitions.size());
  // The key is taken before the pointer is moved away. If an equal split is already indexed,
  // emplace keeps the older position.
  FPartitionIndex.emplace(WordKey(*p), index);
  FPartitions.push_back(std::move(p));
  return index;
}

// Matches only the normalized form that ComputePartitions leaves in the work slots; returns -1
// when the split is not in the list.
int32_t TPartitionList::IndexOfSame(const TPartition& p) const {
  const auto it = FPartitionIndex.find(WordKey(p));
  return it == FPartitionIndex.end() ? -1 : it->second;
}

// Needed after splits are moved or have their bits changed, since the index keeps its own copy of
// the bytes and positions. Among equal splits the lowest position wins.
void TPartitionList::RebuildIndex() {
  FPartitionIndex.clear();
  for (size_t i = 0; i < FPartitions.size(); ++i)
    FPartitionIndex.emplace(WordKey(*FPartitions[i]), static_cast<int32_t>(i));
}

// Slot i normally holds the split of node n+i. Both root children describe the same unrooted
// branch, or a leaf branch if one is a leaf, so one of them gets no slot, and node 2n-3, which
// would need slot n-3, borrows the free one through FRootSlot.
void TPartitionList::ComputePartitions(const TNodeArray& nodes) {
  const int32_t n = FNoOfOTUs;
  if (static_cast<int32_t>(nodes.size()) != n - 1)
    throw EKestError(
        BadTree("the tree has " + std::to_string(nodes.size() + 1) + " taxa, the list " + std::to_string(n)));
  // Bits are only added to a slot below, so those of the previous tree have to go first.
  for (auto& p : FWorkPartitions) p.Reset();
  const int32_t a = nodes[static_cast<size_t>(n - 2)].des1;
  const int32_t b = nodes[static_cast<size_t>(n - 2)].des2;
  auto check = [&](int32_t v) {
    if (v < 0 || v > 2 * n - 3)
      throw EKestError(BadTree("node " + std::to_string(v) + " cannot be a descendant"));
  };
  check(a);
  check(b);
  if (a == b) throw EKestError(BadTree("the root names one node twice"));
  FRootA = a;
  FRootB = b;
  // Nodes whose own split is computed, parents first; run backwards, children come first.
  std::vector<int32_t> order;
  std::vector<int32_t> stack;
  std::vector<char> seen(static_cast<size_t>(2 * n - 1), 0);
  // The root's children count as visited from the start, so a deeper node that names one of them
  // is caught as having two ancestors.
  seen[static_cast<size_t>(a)] = seen[static_cast<size_t>(b)] = 1;
  auto pushChildren = [&](int32_t v) {
    const TNodeInfo& p = nodes[static_cast<size_t>(v - n)];
    check(p.des1);
    check(p.des2);
    stack.push_back(p.des2);
    stack.push_back(p.des1);
  };
  // Walks the subtree below start with an explicit stack; `self` tells whether start's own split
  // is wanted too. A leaf has nothing to expand.
  auto expand = [&](int32_t start, bool self) {
    if (start < n) return;
    if (self) order.push_back(start);
    pushChildren(start);
    while (!stack.empty()) {
      const int32_t v = stack.back();
      stack.pop_back();
      // The visit count also stops cycles: a node reached again raises before its children are
      // pushed a second time.
      if (seen[static_cast<size_t>(v)]++)
        throw EKestError(BadTree("node " + std::to_string(v) + " has two ancestors"));
      if (v < n) continue;
      order.push_back(v);
      pushChildren(v);
    }
  };
  // A leaf at the root makes the other child's split a leaf branch, which is not stored. With 5
  // taxa and root (5, 4), node 5 is left out, FRootSlot is 0, and node 7 uses slot 0.
  if (a < n) {
    FRootSlot = b - n;
    expand(b, false);
  } else if (b < n) {
    FRootSlot = a - n;
    expand(a, false);
  } else if (a == 2 * n - 3) {
    // Node 2n-3 is itself the child left out, so FRootSlot becomes n-3, one past the last slot,
    // and no node borrows.
    FRootSlot = a - n;
    expand(b, true);
    expand(a, false);
  } else {
    FRootSlot = b - n;
    expand(a, true);
    expand(b, false);
  }
  // Each non-root node must have been reached; a detached part of the tree, or a root with two
  // leaves, ends here.
  for (int32_t v = 0; v <= 2 * n - 3; ++v)
    if (!seen[static_cast<size_t>(v)])
      throw EKestError(BadTree("node " + std::to_string(v) + " is not in the tree"));
  auto slotOf = [&](int32_t v) { return v - n == n - 3 ? FRootSlot : v - n; };
  // Running backwards means both children's slots are complete when their parent combines them.
  // Assign replaces the whole target, so the first child has to go in before the second is added.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int32_t x = *it;
    const TNodeInfo& p = nodes[static_cast<size_t>(x - n)];
    TPartition& target = FWorkPartitions[static_cast<size_t>(slotOf(x))];
    if (p.des1 < n)
      target.SetBit(p.des1, true);
    else
      target.Assign(FWorkPartitions[static_cast<size_t>(slotOf(p.des1))]);
    if (p.des2 < n)
      target.SetBit(p.des2, true);
    else
      target.OrWith(FWorkPartitions[static_cast<size_t>(slotOf(p.des2))]);
  }
  // Flipping waits until all clades are built, since a parent needs the plain taxa of its
  // children. Afterwards the last taxon is always on the 0 side: with 5 taxa, clade {3,4} changes
  // from 00011 to 11100.
  for (auto& p : FWorkPartitions) p.Normalize(n - 1);
}

double TPartitionList::SlotLength(int32_t i, const std::vector<double>& blens) const {
  const int32_t n = FNoOfOTUs;
  // Reverses the slot assignment of ComputePartitions: the borrowed slot stands for node 2n-3, any
  // other for node n+i.
  const int32_t node = (i == FRootSlot && FRootSlot < n - 3) ? 2 * n - 3 : n + i;
  double len = blens[static_cast<size_t>(node)];
  // The two branches at the root are one branch of the unrooted tree, so a split next to the root
  // gets the sum of both.
  if (node == FRootA && FRootB >= n) len += blens[static_cast<size_t>(FRootB)];
  if (node == FRootB && FRootA >= n) len += blens[static_cast<size_t>(FRootA)];
  return len;
}

// A leaf attached to the root takes the other root branch as well: lengths 0.1 and 0.3 give 0.4.
double TPartitionList::LeafLength(int32_t t, const std::vector<double>& blens) const {
  double len = blens[static_cast<size_t>(t)];
  if (t == FRootA) len += blens[static_cast<size_t>(FRootB)];
  if (t == FRootB) len += blens[static_cast<size_t>(FRootA)];
  return len;
}

// Does not stop at the first unknown split, because GetBranchFrequencies needs the index, or -1,
// of each slot. The indices are left in slot order.
bool TPartitionList::MapPartitions() {
  bool all = true;
  for (size_t i = 0; i < FWorkPartitions.size(); ++i) {
    const int32_t j = IndexOfSame(FWorkPartitions[i]);
    FWorkTopology.PartitionIndices[i] = j;
    if (j < 0) all = false;
  }
  return all;
}

// Compares whole index vectors, so the work topology must have gone through SortIndices first.
int32_t TPartitionList::FindTopology() const {
  for (size_t t = 0; t < FTopologies.size(); ++t)
    if (FTopologies[t]->PartitionIndices == FWorkTopology.PartitionIndices) return static_cast<int32_t>(t);
  return -1;
}

void TPartitionList::SortIndices() {
  // Sorting makes the order of nodes in the tree irrelevant, but it loses the link between slot
  // and index.
  std::sort(FWorkTopology.PartitionIndices.begin(), FWorkTopology.PartitionIndices.end());
}

bool TPartitionList::AddNodes(const TNodeArray& nodes, double value, double weight) {
  return AddNodesWithBLens(nodes, {}, false, value, weight, nullptr);
}

bool TPartitionList::AddNodesDistinct(const TNodeArray& nodes, double value, double weight) {
  return AddNodesWithBLens(nodes, {}, true, value, weight, nullptr);
}

// Without `distinct`, each tree adds its weight to its splits and the result tells whether a new
// topology was stored. With `distinct`, a known topology changes nothing and gives false; a new
// one gives true and counts its splits even when the topology list is full.
bool TPartitionList::AddNodesWithBLens(const TNodeArray& nodes, const std::vector<double>& blens,
                                       bool distinct, double value, double weight, const TTreeData*) {
  const int32_t n = FNoOfOTUs;
  const bool withBLens = !blens.empty();
  if (withBLens && static_cast<int32_t>(blens.size()) < 2 * n - 2)
    throw EKestError(BadTree("the tree has too few branch lengths"));
  const double w = weight;
  // Leaf means have no frequency of their own, so the total weight so far stands in for it. It has
  // to be read before this tree's weight reaches the splits.
  const double before = TPartitionList::GetTotalFrequency();
  // A malformed tree raises here, before any split or topology has been touched.
  ComputePartitions(nodes);
  const auto kept = static_cast<int32_t>(FPartitions.size());
  const bool feedBLens = withBLens && KeepBLens && BLensList;
  std::vector<char> found(FWorkPartitions.size(), 0);

  auto updateMean = [&](TPartition& p, double len) {
    // Weighted running mean; p.Freq must still be the old value. Frequency 3 with mean 0.2 and a
    // new length 0.6 of weight 1 gives (0.6 + 0.6) / 4 = 0.3. A zero weight sum would divide by
    // zero, so the mean is then left alone.
    if (w + p.Freq != 0) p.BLen = (w * len + p.Freq * p.BLen) / (w + p.Freq);
  };
  auto updateLeaves = [&]() {
    if (!withBLens) return;
    for (int32_t t = 0; t < n; ++t) {
      double& e = FLeafBLens[static_cast<size_t>(t)];
      if (before + w != 0) e = (w * LeafLength(t, blens) + before * e) / (before + w);
    }
  };
  // Entries 0 to n-1 of BLensList belong to the leaves and entry n+j to split j. New splits are
  // appended in the same slot order as in FPartitions, which keeps the two lists aligned.
  auto feedList = [&]() {
    if (!feedBLens) return;
    for (int32_t t = 0; t < n; ++t) {
      TAvgBLensList* e = BLensList->Get(t);
      e->Add(LeafLength(t, blens));
      e->NumTrees += 1;
    }
    for (size_t i = 0; i < FWorkPartitions.size(); ++i) {
      // Slot i, its length and its found flag are matched here by position, so the indices must be
      // in slot order.
      const int32_t j = FWorkTopology.PartitionIndices[i];
      const std::string& id = FPartitions[static_cast<size_t>(j)]->AsString();
      const double len = SlotLength(static_cast<int32_t>(i), blens);
      if (found[i])
        BLensList->Get(n + j)->AddValue(id, len);
      else
        BLensList->AddPartition(id, len);
    }
  };

  for (size_t i = 0; i < FWorkPartitions.size(); ++i) {
    TPartition& slot = FWorkPartitions[i];
    const int32_t j = IndexOfSame(slot);
    if (j >= 0) {
      found[i] = 1;
      FWorkTopology.PartitionIndices[i] = j;
      if (!distinct) {
        TPartition& p = *FPartitions[static_cast<size_t>(j)];
        if (withBLens) updateMean(p, SlotLength(static_cast<int32_t>(i), blens));
        p.Freq += w;
      }
    } else {
      // In distinct mode a new split waits at frequency 0 until the topology check is over; the
      // loop near the end then counts it like the others.
      slot.Freq = distinct ? 0 : w;
      slot.BLen = withBLens && !distinct ? SlotLength(static_cast<int32_t>(i), blens) : 0;
      FWorkTopology.PartitionIndices[i] = AddPartitionCopy(slot);
    }
  }
  const bool appended = static_cast<int32_t>(FPartitions.size()) > kept;
  // Keeps the slot order for the distinct path, which sorts before it has used the branch lengths.
  const std::vector<int32_t> slotIndices = FWorkTopology.PartitionIndices;

  if (!distinct) {
    updateLeaves();
    feedList();
    FWorkTopology.Freq = w;
    FWorkTopology.Value2 = 0;
    SortIndices();
    // A tree that brought in a new split cannot equal a stored topology, so the search is skipped.
    if (!appended) {
      const int32_t t = FindTopology();
      if (t >= 0) {
        FTopologies[static_cast<size_t>(t)]->Freq += w;
        return false;
      }
    }
    // When the list is full only the topology is dropped; its splits and leaf lengths have been
    // counted already.
    if (GetNoOfTrees() >= FMaxNoOfTrees) return false;
    FWorkTopology.Value = value;
    AddTopologyCopy(FWorkTopology);
    return true;
  }

  SortIndices();
  // Leaving here is free of side effects on the sums: no split was added and no frequency has been
  // raised yet.
  if (!appended && FindTopology() >= 0) return false;
  if (GetNoOfTrees() < FMaxNoOfTrees) {
    FWorkTopology.Freq = w;
    FWorkTopology.Value = value;
    FWorkTopology.Value2 = 0;
    AddTopologyCopy(FWorkTopology);
  }
  for (size_t i = 0; i < slotIndices.size(); ++i) {
    TPartition& p = *FPartitions[static_cast<size_t>(slotIndices[i])];
    if (withBLens) updateMean(p, SlotLength(static_cast<int32_t>(i), blens));
    p.Freq += w;
  }
  // Restores slot order for feedList after the sort above.
  FWorkTopology.PartitionIndices = slotIndices;
  updateLeaves();
  feedList();
  SortIndices();
  return true;
}

bool TPartitionList::AddTreeData(const TTreeData& tree, bool distinct) {
  if (tree.NoOfOTUs() != FNoOfOTUs) return false;
  const TNodeArray nodes = NodeArrayOf(tree);
  // A tree with a different number of taxa is refused with false. The tree's own frequency acts as
  // its weight, so a tree that stands for several counts that many times.
  if (tree.isBLen())
    return AddNodesWithBLens(nodes, BranchLengthsOf(tree), distinct, tree.Value(), tree.Freq(), nullptr);
  return distinct ? AddNodesDistinct(nodes, tree.Value(), tree.Freq())
                  : AddNodes(nodes, tree.Value(), tree.Freq());
}

void TPartitionList::AddTreeList(const TTreeList& list, bool distinct) {
  if (list.GetNoOfOTUs() != FNoOfOTUs) return;
  for (int i = 0; i < list.GetCount(); ++i) AddTreeData(list[i], distinct);
}

bool TPartitionList::AddTreeWithSplits(TTreeData& tree, double value) {
  // Only a list created to keep individual branch lengths may be used this way. Each tree then
  // counts with weight 1, whatever frequency it carries.
  if (!KeepBLens) throw EKestError("application error - invalid use of TPartitionList");
  if (tree.NoOfOTUs() != FNoOfOTUs) return false;
  tree.BuildTreeSplits();
  return AddNodesWithBLens(NodeArrayOf(tree), BranchLengthsOf(tree), false, value, 1.0, &tree);
}

void TPartitionList::AddPartitionList(const TPartitionList& other) {
  if (other.FNoOfOTUs != FNoOfOTUs || other.FPartitions.empty()) return;
  // Positions from here on are splits added by this merge; `map` turns the other list's split
  // positions into positions here.
  const auto kept = static_cast<int32_t>(FPartitions.size());
  std::vector<int32_t> map(other.FPartitions.size(), -1);
  for (size_t k = 0; k < other.FPartitions.size(); ++k) {
    const TPartition& p = *other.FPartitions[k];
    const int32_t j = IndexOfSame(p);
    if (j >= 0 && j < kept) {
      TPartition& q = *FPartitions[static_cast<size_t>(j)];
      // The mean is combined while q.Freq still holds the old weight; adding the frequencies first
      // would count p twice.
      if (q.Freq + p.Freq != 0) q.BLen = (q.Freq * q.BLen + p.Freq * p.BLen) / (q.Freq + p.Freq);
      q.Freq += p.Freq;
      map[k] = j;
    } else {
      map[k] = AddPartitionCopy(p);
    }
  }
  for (const auto& t : other.FTopologies) {
    FWorkTopology.Freq = t->Freq;
    FWorkTopology.Value = t->Value;
    FWorkTopology.Value2 = t->Value2;
    bool isNew = false;
    for (size_t i = 0; i < FWorkTopology.PartitionIndices.size() && i < t->PartitionIndices.size(); ++i) {
      const int32_t mapped = map[static_cast<size_t>(t->PartitionIndices[i])];
      FWorkTopology.PartitionIndices[i] = mapped;
      // A split that was new to this list rules out a match with topologies stored before the
      // merge, so no search is needed.
      if (mapped >= kept) isNew = true;
    }
    // Translated indices can lose their order: with 0 mapped to 4 and 1 to 2, the indices (0,1)
    // become (4,2) and must be stored as (2,4).
    SortIndices();
    const int32_t found = isNew ? -1 : FindTopology();
    if (found >= 0)
      FTopologies[static_cast<size_t>(found)]->Freq += t->Freq;
    else if (GetNoOfTrees() < FMaxNoOfTrees)
      AddTopologyCopy(FWorkTopology);
  }
}

double TPartitionList::GetTreeFreq(int32_t i) const {
  return i >= 0 && i < GetNoOfTrees() ? FTopologies[static_cast<size_t>(i)]->Freq : 0.0;
}
double TPartitionList::GetTreeValue(int32_t i) const {
  return i >= 0 && i < GetNoOfTrees() ? FTopologies[static_cast<size_t>(i)]->Value : 0.0;
}
double TPartitionList::GetTreeValue2(int32_t i) const {
  return i >= 0 && i < GetNoOfTrees() ? FTopologies[static_cast<size_t>(i)]->Value2 : 0.0;
}

TPartition* TPartitionList::GetPartition(int32_t i) const {
  // The list keeps ownership, so the pointer dies with Clear. Changing the bits through it would
  // leave the lookup index out of step.
  return i >= 0 && i < GetNoOfPartitions() ? FPartitions[static_cast<size_t>(i)].get() : nullptr;
}

const TTopology* TPartitionList::GetTopology(int32_t i) const {
  return i >= 0 && i < GetNoOfTrees() ? FTopologies[static_cast<size_t>(i)].get() : nullptr;
}

std::vector<std::unique_ptr<TPartition>> TPartitionList::ClonePartitions() const {
  std::vector<std::unique_ptr<TPartition>> out;
  out.reserve(FPartitions.size());
  for (const auto& p : FPartitions) out.push_back(p->Clone());
  return out;
}

double TPartitionList::GetTotalFrequency() const {
  // Three taxa have no inner branch, and the division below would be by zero.
  if (FNoOfOTUs <= 3) return 0;
  double sum = 0;
  // Each fully resolved tree adds its weight to n-3 splits, so the sum divided by n-3 is the total
  // weight. Ten trees of 5 taxa give split frequencies summing to 20, and 20 / 2 = 10.
  for (const auto& p : FPartitions) sum += p->Freq / (FNoOfOTUs - 3);
  return sum;
}

std::string TPartitionList::GetTreeName(int32_t i) const {
  return i >= 0 && i < TreeNames.Count() ? TreeNames[i] : std::string();
}

void TPartitionList::SetTreeName(int32_t i, const std::string& text) {
  if (i < 0) return;
  while (TreeNames.Count() <= i) TreeNames.Add("");
  // Missing names before position i have been filled with empty strings, so names can be set in
  // any order.
  TreeNames.SetStrings(i, text);
}

bool TPartitionList::HasBLens() const {
  for (const auto& p : FPartitions)
    if (p->BLen > 1e-15) return true;
  return false;
}

// Searches from the end and returns the last topology whose value exceeds x by more than 1e-12, or
// -1; near-equal values do not count as above.
int32_t TPartitionList::FindTreeAboveValue(double x) const {
  for (int32_t t = GetNoOfTrees() - 1; t >= 0; --t)
    if (FTopologies[static_cast<size_t>(t)]->Value - x > 1e-12) return t;
  return -1;
}

// Accepts a split written from either side. With 5 taxa, "00011" is not found as written because
// the stored form is 11100, which the complement pass then finds. Returns null for a wrong length
// or an unknown split.
TPartition* TPartitionList::FindPartition(const std::string& text) const {
  const int32_t n = FNoOfOTUs;
  if (static_cast<int32_t>(text.size()) != n) return nullptr;
  TPartition probe;
  probe.SetNoOfBits(n);
  bool plain = true;
  for (int32_t i = 0; i < n; ++i) {
    const char c = text[static_cast<size_t>(i)];
    if (c != '0' && c != '1') plain = false;
    probe.SetBit(i, c == '1');
  }
  // Text with other characters skips the direct lookup, where they would have been taken for "0".
  if (plain) {
    const int32_t j = IndexOfSame(probe);
    if (j >= 0) return FPartitions[static_cast<size_t>(j)].get();
  }
  // The complement: every "0" becomes "1", any other character "0".
  for (int32_t i = 0; i < n; ++i) probe.SetBit(i, text[static_cast<size_t>(i)] == '0');
  const int32_t j = IndexOfSame(probe);
  return j >= 0 ? FPartitions[static_cast<size_t>(j)].get() : nullptr;
}

// Fills `out` with one frequency per node from n to 2n-3, 0 for unknown splits, and returns the
// index of the matching topology or -1. The work state is overwritten, but no frequency in the
// list changes.
int32_t TPartitionList::GetBranchFrequencies(const TNodeArray& nodes, std::vector<double>* out) {
  const int32_t n = FNoOfOTUs;
  ComputePartitions(nodes);
  const bool all = MapPartitions();
  if (out) {
    out->assign(static_cast<size_t>(n - 2), 0.0);
    auto& o = *out;
    auto freqOfSlot = [&](int32_t slot) {
      const int32_t j = FWorkTopology.PartitionIndices[static_cast<size_t>(slot)];
      return j >= 0 ? FPartitions[static_cast<size_t>(j)]->Freq : 0.0;
    };
    auto record = [&](int32_t slot, int32_t node) {
      if (!KeepBLens || !BLensList) return;
      const int32_t j = FWorkTopology.PartitionIndices[static_cast<size_t>(slot)];
      if (j < 0 || n + j >= BLensList->Count()) return;
      TAvgBLensList* e = BLensList->Get(n + j);
      e->Index = node;
      e->NumTrees = FPartitions[static_cast<size_t>(j)]->Freq;
    };
    for (int32_t i = 0; i < n - 3; ++i) {
      o[static_cast<size_t>(i)] = freqOfSlot(i);
      record(i, n + i);
    }
    // Node 2n-3 reads the slot it borrowed. If it is a root child left without a slot, FRootSlot
    // is n-3, still a valid place in `out`, and the code below sets the value.
    o[static_cast<size_t>(n - 3)] = o[static_cast<size_t>(FRootSlot)];
    if (FRootA < n || FRootB < n) {
      // Opposite a leaf, this root child has only a leaf branch, which has no support value.
      o[static_cast<size_t>(FRootSlot)] = 0;
    } else {
      // With two inner root children both sides show the same split, so the child without a slot
      // copies the other's frequency. For 5 taxa and root (6, 7), node 7 gets the frequency of
      // slot 1.
      const int32_t other = (FRootA - n == FRootSlot) ? FRootB : FRootA;
      const int32_t slot = other - n == n - 3 ? FRootSlot : other - n;
      if (slot >= 0 && slot < n - 3) {
        o[static_cast<size_t>(FRootSlot)] = freqOfSlot(slot);
        record(slot, n + FRootSlot);
      } else {
        o[static_cast<size_t>(FRootSlot)] = 0;
      }
    }
  }
  if (!all) return -1;
  // Sorting comes last because the frequencies above are read in slot order.
  SortIndices();
  return FindTopology();
}

std::unique_ptr<TStringList> TPartitionList::GetPartitionStrings(const TTreeData& tree) {
  auto list = std::make_unique<TStringList>();
  ComputePartitions(NodeArrayOf(tree));
  // One line per work slot, in slot order, with "not found" for a split this list does not hold,
  // so the count is always n-3.
  for (const auto& slot : FWorkPartitions) {
    const int32_t j = IndexOfSame(slot);
    list->Add(j >= 0 ? FPartitions[static_cast<size_t>(j)]->AsString() : "not found");
  }
  return list;
}

// Rebuilds one kept topology. Support and branch lengths are the list-wide values of its splits,
// not those of a single tree. Returns null for an index out of range.
std::unique_ptr<TTreeData> TPartitionList::GetTreeData(int32_t i) const {
  if (i < 0 || i >= GetNoOfTrees()) return nullptr;
  const int32_t n = FNoOfOTUs;
  const TTopology& top = *FTopologies[static_cast<size_t>(i)];
  auto tree = std::make_unique<TTreeData>(n, true, false, true);
  tree->SetFreq(top.Freq);
  tree->SetValue(top.Value);
  tree->SetValue2(top.Value2);
  std::vector<const TPartition*> splits;
  for (const int32_t j : top.PartitionIndices) splits.push_back(FPartitions[static_cast<size_t>(j)].get());
  TClusterJoiner joiner(n, splits, *tree);
  // n-3 joins use each split once. With 5 taxa and splits 11000 and 11100, taxa 0 and 1 form node
  // 5; the second split then has two clusters on its "1" side, so node 5 and taxon 2 form node 6,
  // leaving three clusters for Finish.
  for (int32_t s = 0; s <= n - 4; ++s) {
    bool joined = false;
    for (size_t k = 0; k < joiner.Count() && !joined; ++k) {
      if (!joiner.IsOpen(k)) continue;
      const int side = joiner.TwoSide(k);
      int32_t t1 = -1, t2 = -1;
      if (side < 0 || !joiner.FirstTwoOnSide(k, side, t1, t2)) continue;
      joiner.Use(k);
      joiner.Join(s, t1, t2, static_cast<int>(k), static_cast<int>(k), false);
      joined = true;
    }
    // Compatible distinct splits always offer a side with two clusters, so finding none means the
    // stored indices do not describe a tree.
    if (!joined) throw EKestError(BadTree("the splits of a kept topology are not compatible"));
  }
  joiner.Finish(FLeafBLens);
  return tree;
}

void TPartitionList::FillTreeList(TTreeList& list) const {
  // An empty list leaves the target as it was; otherwise its former trees are replaced.
  if (FTopologies.empty()) return;
  list.DeleteAll();
  for (int32_t i = 0; i < GetNoOfTrees(); ++i) list.Add(GetTreeData(i));
}

void TPartitionList::BuildTreeFromPartitions(TTreeData& tree) {
  const int32_t n = FNoOfOTUs;
  if (tree.NoOfOTUs() != n) tree.SetNoOfOTUs(n);
  // The size is read back after the request, since the joiner would otherwise write nodes the tree
  // has no room for.
  if (tree.NoOfOTUs() != n) throw EKestError(BadTree("the consensus tree cannot hold the taxa"));
  tree.SetIsStats(true);
  std::vector<const TPartition*> order;
  for (const auto& p : FPartitions) order.push_back(p.get());
  // An empty list is skipped because the sort reads its middle element at once.
  if (!order.empty()) QuickSortByFreq(order, 0, static_cast<int>(order.size()) - 1);
  // Greedy acceptance first: a split joins the consensus only when compatible with every more frequent
  // split accepted before it, so a majority split is never lost to a rarer split that conflicts with it.
  std::vector<const TPartition*> accepted;
  for (const TPartition* p : order) {
    // A binary tree has room for n-3 inner branches, so later splits could not add anything.
    if (static_cast<int32_t>(accepted.size()) >= n - 3) break;
    bool fits = true;
    // Checking pairs is enough: splits that are compatible two by two fit together in one tree.
    for (const TPartition* q : accepted)
      if (!Compatible(*p, *q, n)) {
        fits = false;
        break;
      }
    if (fits) accepted.push_back(p);
  }
  TClusterJoiner joiner(n, accepted, tree);
  for (int32_t s = 0; s <= n - 4; ++s) {
    bool joined = false;
    int remembered = -1, rememberedSide = 0;
    // Starts above any possible cluster count, so the first open side with two or more clusters is
    // remembered.
    int32_t smallest = INT32_MAX;
    for (size_t k = 0; k < joiner.Count() && !joined; ++k) {
      if (!joiner.IsOpen(k)) continue;
      const int side = joiner.TwoSide(k);
      int32_t t1 = -1, t2 = -1;
      if (side >= 0 && joiner.FirstTwoOnSide(k, side, t1, t2)) {
        joiner.Use(k);
        joiner.Join(s, t1, t2, static_cast<int>(k), static_cast<int>(k), true);
        joined = true;
        break;
      }
      // The strict comparison keeps the first side found on a tie, and earlier splits are more
      // frequent. With open sides of 3 and 4 clusters the join goes into the side of 3, which then
      // has 2 and can be closed by its own split in the next step.
      if (joiner.Zeros(k) > 1 && joiner.Zeros(k) < smallest) {
        smallest = joiner.Zeros(k);
        remembered = static_cast<int>(k);
        rememberedSide = 0;
      }
      if (joiner.Ones(k) > 1 && joiner.Ones(k) < smallest) {
        smallest = joiner.Ones(k);
        remembered = static_cast<int>(k);
        rememberedSide = 1;
      }
    }
    if (joined) continue;
    // An unresolved part: two taxa inside the smallest open clade are joined to keep it intact; the node
    // they form was never observed, so it carries no support.
    int32_t t1 = -1, t2 = -1;
    if (remembered < 0 || !joiner.FirstTwoOnSide(static_cast<size_t>(remembered), rememberedSide, t1, t2))
      joiner.FirstTwoRemaining(t1, t2);
    // Closes open splits that separate the pair, so none is later applied to a cluster it cuts
    // through. With no accepted splits and 5 taxa, taxon 0 is joined with 1 and then with 2, both
    // without support.
    joiner.Join(s, t1, t2, -1, -1, true);
  }
  joiner.Finish(FLeafBLens);
}

void TPartitionList::SortTopologiesByFreq() {
  // The stable sort keeps topologies of equal frequency in the order they had before.
  std::stable_sort(FTopologies.begin(), FTopologies.end(),
                   [](const auto& x, const auto& y) { return x->Freq > y->Freq; });
}

TStringList TPartitionList::FrequencySummaryHeader(int32_t reps, double cutoff) const {
  TStringList h{"; Bootstrap partitions and frequencies are shown below.",
                "; Each partition is described by a string consisting of 0's and 1's",
                "; where the nth character in the partition string represents the",
                "; nth sequence in the input data. For a given partition, all sequences",
                "; represented by a 1 cluster together and all sequences represented by",
                "; a 0 cluster together.",
                "; The frequency indicates the proportion of bootstrap replicates",
                "; that give the same partition of sequences.",
                "; Any partitions whose frequency was less than the frequency",
                "; cutoff value have been excluded from these results.",
                ""};
  h.Add("No_of_Taxa=" + std::to_string(FNoOfOTUs));
  h.Add("No_of_bootstrap_reps=" + std::to_string(reps));
  // The cutoff is a fraction, so 0.5 is written as 50%.
  h.Add("Frequency_cutoff=" + Format("%.0f%%", cutoff * 100));
  return h;
}

// Fills Summary with the header and one line per split whose share of `reps` reaches the cutoff.
// With no replicates the shares are undefined, so only the header is written.
void TPartitionList::BuildPartitionFrequencyList(int32_t reps, double cutoff) {
  Summary.Clear();
  if (reps > 0)
    for (const auto& p : FPartitions) {
      // A share equal to the cutoff stays in: with 200 replicates and cutoff 0.5, a frequency of
      // 100 is listed and 90 (0.45) is not.
      if (cutoff > p->Freq / reps) continue;
      Summary.Add(p->AsString() + "\t" + Format("%.0f%%", p->Freq / reps * 100));
    }
  // Sorted before the header is put in front, which would otherwise be mixed into the lines. The
  // order follows the 0/1 pattern, not the frequency.
  Summary.CustomSort(CompareStringsDescending);
  TStringList out = FrequencySummaryHeader(reps, cutoff);
  out.Add("");
  out.AddStrings(Summary);
  Summary = out;
}

}  // namespace kest
