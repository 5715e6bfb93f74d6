/*
 * Finds gene duplications in a gene tree and the root positions that need the fewest. The
 * constructor checks and links the trees and turns species names into small ids. Leaf and Combine
 * then give each subtree a value, children first: its set of species ids or, with a species tree,
 * the lowest species node covering it, plus the duplications so far. MarkRooted runs them over one
 * rooted tree and writes the event flags. CountAllRootings scores the possible root branches in
 * two passes, and BestRootings has RootedOnBranch build and mark the winners.
 */
#include "treebuild/GeneDupSearch.h"

#include <algorithm>
#include <unordered_map>

#include "core/KestErrors.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

// Folds ASCII letters only, whatever the locale; other bytes of a name must match exactly.
std::string LowerAZ(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Nodes in an order where every child comes before its parent.
std::vector<int32_t> PostOrder(int32_t root, const std::vector<int32_t>& des1,
                               const std::vector<int32_t>& des2) {
  // The stack yields parents before children, and reversing that gives the wanted order. Keeping
  // it explicit lets deep, ladder-like trees through without deep recursion.
  std::vector<int32_t> order;
  order.reserve(des1.size());
  std::vector<int32_t> stack{root};
  while (!stack.empty()) {
    const int32_t v = stack.back();
    stack.pop_back();
    order.push_back(v);
    if (des1[static_cast<size_t>(v)] >= 0) {
      stack.push_back(des1[static_cast<size_t>(v)]);
      stack.push_back(des2[static_cast<size_t>(v)]);
    }
  }
  return {order.rbegin(), order.rend()};
}

}  // namespace

// Leaves are nodes 0 to n-1 and pair k describes node n+k, so 4 leaves make 7 nodes with pairs 0
// to 2 as nodes 4 to 6. In the arrays -1 means no child or no parent. Returns the root and throws
// unless the pairs form one rooted binary tree.
int32_t LinkTreeNodes(const TTreeData& tree, std::vector<int32_t>& des1, std::vector<int32_t>& des2,
                      std::vector<int32_t>& parent) {
  const int32_t n = tree.NoOfOTUs();
  const auto m = static_cast<size_t>(2 * n - 1);
  des1.assign(m, -1);
  des2.assign(m, -1);
  parent.assign(m, -1);
  const EKestError bad("Invalid internal tree structure. ");
  for (int32_t k = 0; k + 1 < n; ++k) {
    const TNodeInfo pair = tree.GetNode(k);
    const int32_t v = n + k;
    for (const int32_t d : {pair.des1, pair.des2}) {
      // Refusing a second parent also guarantees that the PostOrder call below ends: starting from
      // a parentless root, it can reach no node twice.
      if (d < 0 || d >= static_cast<int32_t>(m) || d == v || parent[static_cast<size_t>(d)] >= 0) throw bad;
      parent[static_cast<size_t>(d)] = v;
    }
    if (pair.des1 == pair.des2) throw bad;
    des1[static_cast<size_t>(v)] = pair.des1;
    des2[static_cast<size_t>(v)] = pair.des2;
  }
  int32_t root = -1;
  for (size_t v = 0; v < m; ++v)
    if (parent[v] < 0) {
      if (root >= 0) throw bad;
      root = static_cast<int32_t>(v);
    }
  if (root < n && n > 1) throw bad;
  // One root and n-1 pairs can still hide a cycle that leaves nodes unreachable.
  if (static_cast<int32_t>(PostOrder(root, des1, des2).size()) != static_cast<int32_t>(m)) throw bad;
  return root;
}

// Bits borrows FWords words from a buffer the caller keeps alive; Map is a species-tree node.
// Which of the two is used depends on whether there is a species tree.
struct TGeneDupSearch::TValue {
  uint64_t* Bits = nullptr;
  int32_t Map = -1;
  int32_t Dups = 0;
};

TGeneDupSearch::TGeneDupSearch(const TTreeData& geneTree, const std::vector<std::string>& leafSpecies,
                               const TTreeData* speciesTree,
                               const std::vector<std::string>* speciesLeafNames) {
  FN = geneTree.NoOfOTUs();
  FRoot = LinkTreeNodes(geneTree, FDes1, FDes2, FParent);
  if (static_cast<int32_t>(leafSpecies.size()) < FN)
    throw EKestError("Every taxon of the gene tree needs a species name");
  std::unordered_map<std::string, int32_t> ids;
  std::vector<std::string> names;
  FLeafSpecies.resize(static_cast<size_t>(FN));
  for (int32_t i = 0; i < FN; ++i) {
    const std::string name = LowerAZ(leafSpecies[static_cast<size_t>(i)]);
    if (name.empty()) throw EKestError("Every taxon of the gene tree needs a species name");
    // Ids are dense and follow first appearance; a repeated name gets its earlier id.
    auto [it, added] = ids.emplace(name, static_cast<int32_t>(names.size()));
    if (added) names.push_back(name);
    FLeafSpecies[static_cast<size_t>(i)] = it->second;
  }
  // Rounds up to whole words: 64 species need one, 65 need two.
  FWords = static_cast<int32_t>((names.size() + 63) / 64);
  if (!speciesTree) return;
  if (!speciesLeafNames || static_cast<int32_t>(speciesLeafNames->size()) < speciesTree->NoOfOTUs())
    throw EKestError("The species tree has no species names");
  std::vector<int32_t> d1, d2;
  int32_t spRoot = -1;
  try {
    spRoot = LinkTreeNodes(*speciesTree, d1, d2, FSpeciesParent);
  } catch (const EKestError&) {
    throw EKestError("The species tree is not one linked tree");
  }
  FSpeciesDepth.assign(FSpeciesParent.size(), 0);
  const std::vector<int32_t> order = PostOrder(spRoot, d1, d2);
  // Reversed postorder meets a parent before its children, so the depth read here is already
  // final.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (*it != spRoot)
      FSpeciesDepth[static_cast<size_t>(*it)] =
          FSpeciesDepth[static_cast<size_t>(FSpeciesParent[static_cast<size_t>(*it)])] + 1;
  FSpeciesLeafOf.assign(names.size(), -1);
  // Counting down lets a lower leaf index overwrite a higher one with the same name. Species
  // absent from the gene tree are ignored.
  for (int32_t j = speciesTree->NoOfOTUs() - 1; j >= 0; --j) {
    const auto it = ids.find(LowerAZ((*speciesLeafNames)[static_cast<size_t>(j)]));
    if (it != ids.end()) FSpeciesLeafOf[static_cast<size_t>(it->second)] = j;  // the first match wins
  }
  for (size_t s = 0; s < names.size(); ++s)
    if (FSpeciesLeafOf[s] < 0)
      throw EKestError("A species from the gene tree is not found in the species tree: " + names[s]);
  // Species sets are not used with a species tree; zero words leave the bit buffers of later
  // passes empty.
  FWords = 0;
}

TGeneDupSearch::~TGeneDupSearch() = default;

// Lifts the deeper node. On a tie a moves first and b follows in the next round, so they cannot
// climb past their lowest common ancestor.
int32_t TGeneDupSearch::Lca(int32_t a, int32_t b) const {
  while (a != b) {
    if (FSpeciesDepth[static_cast<size_t>(a)] >= FSpeciesDepth[static_cast<size_t>(b)])
      a = FSpeciesParent[static_cast<size_t>(a)];
    else
      b = FSpeciesParent[static_cast<size_t>(b)];
  }
  return a;
}

void TGeneDupSearch::Leaf(int32_t leaf, TValue& v) const {
  const int32_t s = FLeafSpecies[static_cast<size_t>(leaf)];
  v.Dups = 0;
  if (UsesSpeciesTree()) {
    v.Map = FSpeciesLeafOf[static_cast<size_t>(s)];
    return;
  }
  for (int32_t w = 0; w < FWords; ++w) v.Bits[w] = 0;
  // Species 70, for example, is bit 6 of word 1.
  v.Bits[s / 64] = uint64_t{1} << (s % 64);
}

// The result concerns this node alone, while into.Dups adds up the whole subtree. Sets {A,B} and
// {B,C} share B and make a duplication; {A} and {C} do not. With species tree ((A,B),C), a side
// mapped to A and one mapped to (A,B) meet at (A,B), already one side's own node: a duplication.
bool TGeneDupSearch::Combine(const TValue& a, const TValue& b, TValue& into) const {
  bool dup = false;
  if (UsesSpeciesTree()) {
    into.Map = Lca(a.Map, b.Map);
    dup = into.Map == a.Map || into.Map == b.Map;
  } else {
    for (int32_t w = 0; w < FWords; ++w) {
      dup = dup || (a.Bits[w] & b.Bits[w]) != 0;
      into.Bits[w] = a.Bits[w] | b.Bits[w];
    }
  }
  into.Dups = a.Dups + b.Dups + (dup ? 1 : 0);
  return dup;
}

int32_t TGeneDupSearch::MarkRooted(TTreeData& tree) const {
  std::vector<int32_t> d1, d2, parent;
  const int32_t root = LinkTreeNodes(tree, d1, d2, parent);
  // Leaf looks species up by leaf index, so the tree must number its taxa as the gene tree does.
  if (tree.NoOfOTUs() != FN) throw EKestError("Invalid internal tree structure. ");
  const size_t m = d1.size();
  std::vector<uint64_t> bits(m * static_cast<size_t>(FWords));
  std::vector<TValue> values(m);
  for (size_t v = 0; v < m; ++v) values[v].Bits = bits.data() + v * static_cast<size_t>(FWords);
  for (const int32_t v : PostOrder(root, d1, d2)) {
    const auto i = static_cast<size_t>(v);
    if (v < FN) {
      Leaf(v, values[i]);
      tree.SetIsGeneDupEvent(v, false);
      tree.SetIsSpeciationEvent(v, false);
      continue;
    }
    const bool dup =
        Combine(values[static_cast<size_t>(d1[i])], values[static_cast<size_t>(d2[i])], values[i]);
    tree.SetIsGeneDupEvent(v, dup);
    // Without a species tree, a node whose sides share no species gets neither flag.
    tree.SetIsSpeciationEvent(v, !dup && UsesSpeciesTree());
  }
  return values[static_cast<size_t>(root)].Dups;
}

// Entry x is the number of duplications with the root on the branch above x, or -1 where none is
// counted. Reusing subtree values keeps the Combine calls linear in the tree size instead of one
// traversal per rooting.
std::vector<int32_t> TGeneDupSearch::CountAllRootings() const {
  const size_t m = FDes1.size();
  std::vector<int32_t> counts(m, -1);
  if (FN < 2) return counts;
  // down[x]: the subtree below x; up[x]: the rest of the tree seen from x, rooted at x's neighbour above
  // (for the root's children, the other child).
  const auto words = static_cast<size_t>(FWords);
  std::vector<uint64_t> bits(2 * m * words);
  std::vector<TValue> down(m), up(m);
  for (size_t v = 0; v < m; ++v) {
    down[v].Bits = bits.data() + v * words;
    up[v].Bits = bits.data() + (m + v) * words;
  }
  const std::vector<int32_t> order = PostOrder(FRoot, FDes1, FDes2);
  for (const int32_t v : order) {
    const auto i = static_cast<size_t>(v);
    if (v < FN)
      Leaf(v, down[i]);
    else if (v != FRoot)
      Combine(down[static_cast<size_t>(FDes1[i])], down[static_cast<size_t>(FDes2[i])], down[i]);
  }
  const auto c1 = static_cast<size_t>(FDes1[static_cast<size_t>(FRoot)]);
  const auto c2 = static_cast<size_t>(FDes2[static_cast<size_t>(FRoot)]);
  // Plain assignment would copy the Bits pointer and leave two values sharing storage.
  auto copy = [words](const TValue& from, TValue& to) {
    to.Map = from.Map;
    to.Dups = from.Dups;
    for (size_t w = 0; w < words; ++w) to.Bits[w] = from.Bits[w];
  };
  copy(down[c2], up[c1]);
  copy(down[c1], up[c2]);
  // Parents first: up[p] must be complete before the children of p use it.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto p = static_cast<size_t>(*it);
    if (*it < FN || *it == FRoot) continue;
    for (const int32_t child : {FDes1[p], FDes2[p]}) {
      const int32_t sibling = child == FDes1[p] ? FDes2[p] : FDes1[p];
      // Seen from a child, the tree beyond p consists of the sibling's subtree and whatever lies
      // above p.
      Combine(down[static_cast<size_t>(sibling)], up[p], up[static_cast<size_t>(child)]);
    }
  }
  std::vector<uint64_t> scratch(words);
  TValue rooted;
  rooted.Bits = scratch.data();
  for (size_t x = 0; x < m; ++x) {
    // The root's two children sit on one unrooted branch, counted under c1 only: 4 leaves give 7
    // nodes but 5 rootings.
    if (static_cast<int32_t>(x) == FRoot || x == c2) continue;
    Combine(down[x], up[x], rooted);
    counts[x] = rooted.Dups;
  }
  return counts;
}

// Leaves keep their numbers; internal nodes are renumbered from FN as they are finished. Passing
// c2 picks the same branch as c1 with the sides swapped.
std::unique_ptr<TTreeData> TGeneDupSearch::RootedOnBranch(int32_t x) const {
  const auto m = static_cast<int32_t>(FDes1.size());
  if (x < 0 || x >= m || x == FRoot) throw EKestError("Invalid internal tree structure. ");
  const int32_t c1 = FDes1[static_cast<size_t>(FRoot)];
  const int32_t c2 = FDes2[static_cast<size_t>(FRoot)];
  // The unrooted tree: the root's two children joined by one branch.
  auto above = [&](int32_t v) {
    if (v == c1) return c2;
    if (v == c2) return c1;
    return FParent[static_cast<size_t>(v)];
  };
  auto tree = std::make_unique<TTreeData>(FN, false, false, false);
  int32_t next = FN;
  // Iterative postorder from the new root: (node, the neighbour it was reached from, next neighbour slot).
  struct TFrame {
    int32_t Node, From, Slot, Kids[2], NKids;
  };
  std::vector<TFrame> stack;
  auto push = [&](int32_t v, int32_t from) {
    TFrame f{v, from, 0, {-1, -1}, 0};
    stack.push_back(f);
  };
  int32_t sides[2] = {-1, -1};
  for (int side = 0; side < 2; ++side) {
    push(side == 0 ? x : above(x), side == 0 ? above(x) : x);
    while (!stack.empty()) {
      // Pushing or popping invalidates this reference, so values are copied out first and the
      // frame is fetched anew each round.
      TFrame& f = stack.back();
      if (f.Node < FN) {
        const int32_t done = f.Node;
        stack.pop_back();
        if (!stack.empty())
          stack.back().Kids[stack.back().NKids++] = done;
        else
          sides[side] = done;
        continue;
      }
      // Skipping the neighbour it came from leaves two of the three, which become the kids. The
      // old root never appears, because above() steps across it.
      const int32_t nbrs[3] = {FDes1[static_cast<size_t>(f.Node)], FDes2[static_cast<size_t>(f.Node)],
                               above(f.Node)};
      while (f.Slot < 3 && nbrs[f.Slot] == f.From) ++f.Slot;
      if (f.Slot < 3) {
        const int32_t nb = nbrs[f.Slot++];
        push(nb, f.Node);
        continue;
      }
      const int32_t own = next++;
      tree->SetNode(own - FN, f.Kids[0], f.Kids[1]);
      stack.pop_back();
      if (!stack.empty())
        stack.back().Kids[stack.back().NKids++] = own;
      else
        sides[side] = own;
    }
  }
  // The last number goes to the new root: with 4 leaves, 4 and 5 are taken and the root is 6.
  tree->SetNode(next - FN, sides[0], sides[1]);
  MarkRooted(*tree);
  return tree;
}

std::vector<std::unique_ptr<TTreeData>> TGeneDupSearch::BestRootings(
    int32_t& fewest, const std::function<bool(int32_t percent)>& stop) const {
  const std::vector<int32_t> counts = CountAllRootings();
  fewest = -1;
  for (const int32_t c : counts)
    if (c >= 0 && (fewest < 0 || c < fewest)) fewest = c;
  const auto best = static_cast<int32_t>(std::count(counts.begin(), counts.end(), fewest));
  std::vector<std::unique_ptr<TTreeData>> result;
  for (size_t x = 0; x < counts.size(); ++x) {
    if (counts[x] != fewest || fewest < 0) continue;
    // Percent of rootings built before this one: 0, 33, 66 for three. Stopping drops the finished
    // trees, but fewest stays set.
    if (stop && stop(static_cast<int32_t>(result.size() * 100 / static_cast<size_t>(best)))) return {};
    result.push_back(RootedOnBranch(static_cast<int32_t>(x)));
  }
  return result;
}

}  // namespace kest
