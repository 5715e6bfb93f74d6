/*
 * Searches for a tree of small total branch length by moving subtrees around the inner branches of
 * a node array and refitting the lengths nearby. Compute fits the start tree and repeats four
 * kinds of swap until no node yields a gain; if more than one tree is wanted, a second pass
 * collects near-best trees. The swaps around one node only describe their moves, and
 * TryRearrangement carries them out. Between swaps the node array holds the shape and lengths of
 * the first tree in TreeList, so BestLength plus a local difference gives a whole tree's length.
 */
#include "treebuild/METreeComputer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/KestErrors.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

const char* const kMEStatus = "Searching ME Tree";
// A gain must reach this size to count. Otherwise rounding noise between equally long trees could
// reopen finished nodes and keep the search loop turning.
constexpr double kImprovement = 1e-14;

}  // namespace

TMETreeComputer::TMETreeComputer(TTreeList* treeList, PDistanceMatrix distMat)
    : TCustomTreeComputer(treeList && treeList->Count() > 0 ? treeList->GetItems(0) : nullptr, distMat),
      TreeList(treeList) {}

double TMETreeComputer::BestLength() const {
  return TreeList->GetItems(0)->Value();
}

bool TMETreeComputer::Cancelled(int percent) {
  if (ReportProgress(kMEStatus, percent)) FStopped = true;
  return FStopped;
}

// Leaves are numbered 0 to n-1, inner nodes n to 2n-3 and the root 2n-2, which the loops in
// Compute rely on. The rehanging comes before siblings, leaf lists and sums are filled, since
// these describe the rooted shape.
void TMETreeComputer::InitTree() {
  const int32_t n = Tree->NoOfOTUs();
  FNodes.BuildNodes(*Tree);
  if (FNodes.Root() != 2 * n - 2) throw EKestError("Application Error: the tree's root is not its last node");
  for (auto& v : FNodes.Nodes) v.Done = false;
  FNodes.RehangOnTaxon(n - 1);
  FNodes.FillSiblings();
  FNodes.FillLeafLists();
  FNodes.FillSums(DistMat);
  FInLocal.assign(FNodes.Nodes.size(), 0);
  FNewLen.assign(FNodes.Nodes.size(), 0.0);
}

// Leaves a single tree in the list, because the others were accepted against the former best
// length. The first tree is overwritten in place, so the list must not be empty.
void TMETreeComputer::StoreBestTree(double length) {
  while (TreeList->Count() > 1) TreeList->DeleteTree(TreeList->Count() - 1);
  FNodes.WriteTree(*TreeList->GetItems(0), length);
  Tree = TreeList->GetItems(0);
}

// Keeps a tree within Tolerance of the best; a full list takes it only if it beats the last tree,
// which then drops out. Into lengths 5, 6, 8 a 7 goes at index 2, while a 4 goes at index 1 if the
// first tree is held in front and at 0 otherwise.
void TMETreeComputer::KeepTree(double length) {
  const int32_t n = FNodes.NoOfOTUs();
  // While searching, the first tree is the current one and stays in front.
  const int first = FKeepFirst ? 1 : 0;
  if (TreeList->Count() > 0 && length > (1 + Tolerance) * BestLength()) return;
  if (TreeList->Count() >= MaxNoOfTrees) {
    if (TreeList->Count() <= first || TreeList->GetItems(TreeList->Count() - 1)->Value() <= length) return;
    TreeList->DeleteTree(TreeList->Count() - 1);
  }
  auto tree = std::make_unique<TTreeData>(n, true, false, false);
  FNodes.WriteTree(*tree, length);
  int index = TreeList->Count();
  while (index > first && TreeList->GetItems(index - 1)->Value() > length) --index;
  if (index == TreeList->Count())
    TreeList->Add(std::move(tree));
  else
    TreeList->Insert(index, std::move(tree));
  Tree = TreeList->GetItems(0);
}

// Each subtree takes its parent node along. Detaching runs backwards, so that Insert can run
// forwards and a later target may be a node placed by an earlier move. The parent is read just
// before its own step because earlier steps change it: for sisters e1, e2 under c2 under p, e2
// takes c2, then e1 takes p.
std::vector<int32_t> TMETreeComputer::Detach(const std::vector<int32_t>& moved) {
  std::vector<int32_t> carried(moved.size());
  for (size_t k = moved.size(); k-- > 0;) {
    carried[k] = FNodes[moved[k]].Parent;
    FNodes.DetachSubtree(moved[k]);
  }
  return carried;
}

void TMETreeComputer::Insert(const std::vector<int32_t>& moved, const std::vector<int32_t>& carried,
                             const std::vector<int32_t>& targets) {
  for (size_t k = 0; k < moved.size(); ++k) FNodes.InsertSubtree(carried[k], moved[k], targets[k]);
}

void TMETreeComputer::Undo(const std::vector<int32_t>& moved) {
  for (size_t k = moved.size(); k-- > 0;) FNodes.DetachSubtree(moved[k]);
}

// Resets only the flags of listed nodes, so the cost follows the size of the local set and not of
// the tree.
void TMETreeComputer::ClearLocal() {
  for (int32_t v : FLocal) FInLocal[static_cast<size_t>(v)] = 0;
  FLocal.clear();
}

// Climbs from each start node to just below top, whose own leaf set does not change, and
// recomputes the sums on the way. FLocal is added to, not cleared, and refreshed gathers the
// recomputed nodes for the caller's next walk.
void TMETreeComputer::RefreshAround(const std::vector<int32_t>& walkFrom, const std::vector<int32_t>& touched,
                                    int32_t top, std::vector<int32_t>& refreshed) {
  std::vector<int32_t> stale;
  for (int32_t x : walkFrom)
    for (int32_t v = x; v >= 0 && v != top; v = FNodes[v].Parent) {
      // Skipping a leaf or a node already marked does not end the climb; the nodes above it are
      // still visited.
      if (FNodes[v].IsLeaf || FNodes[v].Stale) continue;
      FNodes.MarkStale(v);
      stale.push_back(v);
    }
  FNodes.RefreshStale(DistMat, stale);
  // Lengths that read a refreshed sum or whose neighbours changed: the touched and refreshed nodes with
  // their parents, siblings and children.
  auto add = [&](int32_t v) {
    if (v < 0 || FInLocal[static_cast<size_t>(v)]) return;
    FInLocal[static_cast<size_t>(v)] = 1;
    FLocal.push_back(v);
  };
  auto addAround = [&](int32_t v) {
    if (v < 0) return;
    const TOLSNode& node = FNodes[v];
    add(v);
    add(node.Parent);
    add(node.Sibling);
    add(node.Des1);
    add(node.Des2);
  };
  for (int32_t v : stale) addAround(v);
  for (int32_t v : touched) addAround(v);
  addAround(top);
  for (int32_t v : stale)
    if (std::find(refreshed.begin(), refreshed.end(), v) == refreshed.end()) refreshed.push_back(v);
}

// Compares stored with refitted lengths over the local set only. Lengths outside it are equal in
// both trees, so the difference holds for the whole tree. The sums must be refreshed first; BLen
// stays as it is until CommitLocal.
void TMETreeComputer::LocalSums(double& oldSum, double& newSum) {
  oldSum = 0;
  newSum = 0;
  for (int32_t v : FLocal) {
    oldSum += FNodes[v].BLen;
    FNewLen[static_cast<size_t>(v)] = FNodes.BranchLengthOf(v);
    newSum += FNewLen[static_cast<size_t>(v)];
  }
}

void TMETreeComputer::CommitLocal() {
  for (int32_t v : FLocal) FNodes[v].BLen = FNewLen[static_cast<size_t>(v)];
}

// The new lengths are put in just long enough to write the tree out, then the best tree's lengths
// return. With a best length of 10 and local sums 3.0 and 3.2, the candidate is kept at 10.2.
void TMETreeComputer::KeepLocalCandidate(double oldSum, double newSum) {
  std::vector<double> saved;
  saved.reserve(FLocal.size());
  for (int32_t v : FLocal) saved.push_back(FNodes[v].BLen);
  CommitLocal();
  KeepTree(BestLength() - oldSum + newSum);
  for (size_t k = 0; k < FLocal.size(); ++k) FNodes[FLocal[k]].BLen = saved[k];
}

// Tries each alternative from the same detached state and ends with the best one, or the original,
// back in place. A gain is committed at once, so later alternatives must beat it. This happens in
// the second pass too, where it also empties the list of kept trees.
bool TMETreeComputer::TryRearrangement(const TRearrangement& re, bool improveOnly, int32_t deltaNode) {
  // The local set grows over the alternatives: a length changed by the best alternative so far must be
  // compared again with every later one.
  ClearLocal();
  const std::vector<int32_t> carried = Detach(re.Moved);
  // Sums refreshed for one alternative are wrong for the next: they are refreshed again every time.
  std::vector<int32_t> refreshed;
  auto refresh = [&](const std::vector<int32_t>& targets) {
    std::vector<int32_t> walk = carried;
    walk.insert(walk.end(), refreshed.begin(), refreshed.end());
    std::vector<int32_t> touched = carried;
    touched.insert(touched.end(), re.Moved.begin(), re.Moved.end());
    touched.insert(touched.end(), targets.begin(), targets.end());
    RefreshAround(walk, touched, re.Top, refreshed);
  };
  int chosen = -1;
  bool improved = false;
  for (size_t a = 0; a < re.Alternatives.size(); ++a) {
    const auto& targets = re.Alternatives[a];
    Insert(re.Moved, carried, targets);
    refresh(targets);
    double oldSum, newSum;
    LocalSums(oldSum, newSum);
    if (oldSum - newSum >= kImprovement) {
      const double length = BestLength() - oldSum + newSum;
      CommitLocal();
      StoreBestTree(length);
      chosen = static_cast<int>(a);
      improved = true;
      ++FImprovements;
      // Nodes whose surroundings changed must be searched again, even if they were finished
      // before.
      for (int32_t v : FLocal)
        if (v != re.Top) FNodes[v].Done = false;
    } else {
      // Only SwapAcrossBranch passes a node here; its two length changes later let SwapBranchPair
      // predict the effect of a double swap.
      if (deltaNode >= 0 && a < 2) FNodes[deltaNode].Delta[a] = newSum - oldSum;
      if (!improveOnly) {
        KeepLocalCandidate(oldSum, newSum);
      }
    }
    Undo(re.Moved);
  }
  // The lengths already belong to this shape, but the sums still describe the last alternative and
  // need one more refresh.
  const auto& targets = chosen < 0 ? re.Original : re.Alternatives[static_cast<size_t>(chosen)];
  Insert(re.Moved, carried, targets);
  refresh(targets);
  return improved;
}

// Turns ((c1,c2),s) into ((c1,s),c2) or (c1,(c2,s)). Here and in the other swaps p must be an
// inner node, as its children are used as targets.
bool TMETreeComputer::SwapAcrossBranch(int32_t p, bool improveOnly) {
  const TOLSNode& node = FNodes[p];
  const int32_t y = node.Parent;
  if (y < 0 || y == FNodes.Root()) return false;
  const int32_t g = FNodes[y].Parent;
  TRearrangement re;
  re.Moved = {node.Sibling};
  re.Original = {p};
  re.Alternatives = {{node.Des1}, {node.Des2}};
  re.Top = g;
  return TryRearrangement(re, improveOnly, p);
}

// Rearranges the five subtrees c1, c2, s, t and the rest of the tree. Placing s and then t gives 3
// x 5 = 15 shapes; the five left out are the original and the four that SwapAcrossBranch reaches
// from p and from y.
bool TMETreeComputer::SwapTwoBranches(int32_t p, bool improveOnly) {
  const TOLSNode& node = FNodes[p];
  const int32_t y = node.Parent;
  if (y < 0 || y == FNodes.Root()) return false;
  const int32_t g = FNodes[y].Parent;
  if (g == FNodes.Root()) return false;
  const int32_t h = FNodes[g].Parent;
  const int32_t s = node.Sibling, t = FNodes[y].Sibling;
  const int32_t c1 = node.Des1, c2 = node.Des2;
  TRearrangement re;
  re.Moved = {s, t};
  re.Original = {p, y};
  re.Alternatives = {{c1, c1}, {c1, c2}, {c1, s}, {c1, y}, {c2, c1},
                     {c2, c2}, {c2, s},  {c2, y}, {p, c1}, {p, c2}};
  re.Top = h;
  return TryRearrangement(re, improveOnly, -1);
}

// Covers the same ten kinds of shape as SwapTwoBranches, but for the two branches below p instead
// of p and its parent.
bool TMETreeComputer::SwapGrandchildren(int32_t p, bool improveOnly) {
  const TOLSNode& node = FNodes[p];
  const int32_t c1 = node.Des1, c2 = node.Des2;
  if (node.Parent < 0 || FNodes[c1].IsLeaf || FNodes[c2].IsLeaf) return false;
  const int32_t d1 = FNodes[c1].Des1, d2 = FNodes[c1].Des2;
  const int32_t e1 = FNodes[c2].Des1, e2 = FNodes[c2].Des2;
  TRearrangement re;
  re.Moved = {e1, e2};
  re.Original = {c1, e1};
  re.Alternatives = {{d1, d1}, {d1, d2}, {d1, c1}, {d1, p},  {d2, d1},
                     {d2, d2}, {d2, c1}, {d2, p},  {c1, d1}, {c1, d2}};
  re.Top = node.Parent;
  return TryRearrangement(re, improveOnly, -1);
}

// Makes two interchanges at once on branches with one branch between them: first those of p and g,
// then those of p and its parent's sibling t.
bool TMETreeComputer::SwapOverThreeBranches(int32_t p, bool improveOnly) {
  auto neighbourhood = [&](int32_t& y, int32_t& g, int32_t& h) {
    y = FNodes[p].Parent;
    if (y < 0 || y == FNodes.Root()) return false;
    g = FNodes[y].Parent;
    if (g == FNodes.Root()) return false;
    h = FNodes[g].Parent;
    return true;
  };
  int32_t y, g, h;
  if (!neighbourhood(y, g, h)) return false;
  bool improved = false;
  if (h != FNodes.Root()) {
    const TOLSNode& node = FNodes[p];
    const int32_t s = node.Sibling, t = FNodes[y].Sibling, u = FNodes[g].Sibling;
    TRearrangement re;
    re.Moved = {s, u};
    re.Original = {p, g};
    re.Alternatives = {{node.Des1, p}, {node.Des1, t}, {node.Des2, p}, {node.Des2, t}};
    re.Top = FNodes[h].Parent;
    improved = TryRearrangement(re, improveOnly, -1);
    // A gain above may have changed the shape, so the relatives of p are looked up again.
    if (!neighbourhood(y, g, h)) return improved;
  }
  const int32_t t = FNodes[y].Sibling;
  if (FNodes[t].IsLeaf) return improved;
  const TOLSNode& node = FNodes[p];
  const int32_t s = node.Sibling, t1 = FNodes[t].Des1, t2 = FNodes[t].Des2;
  TRearrangement re;
  re.Moved = {p, s};
  re.Original = {t, p};
  re.Alternatives = {{t1, node.Des1}, {t1, node.Des2}, {t2, node.Des1}, {t2, node.Des2}};
  re.Top = h;
  // The call stands on the left so that an earlier gain does not skip it.
  return TryRearrangement(re, improveOnly, -1) || improved;
}

// Tries the four double interchanges at two inner branches and restores the shape after each.
// Close relatives are turned away, since their interchanges would disturb each other.
void TMETreeComputer::SwapBranchPair(int32_t p, int32_t q) {
  const int32_t root = FNodes.Root();
  auto parentOf = [&](int32_t v) { return v < 0 ? -1 : FNodes[v].Parent; };
  const int32_t yp = parentOf(p), gp = parentOf(yp);
  const int32_t yq = parentOf(q), gq = parentOf(yq);
  if (yp == root || gp < 0 || yq == root || gq < 0) return;
  const int32_t up = FNodes[yp].Sibling, uq = FNodes[yq].Sibling;
  if (q == FNodes[p].Sibling || q == yp || q == gp || q == up) return;
  if (p == yq || p == gq || p == uq) return;
  const int32_t sp = FNodes[p].Sibling;
  const int32_t sq = FNodes[q].Sibling;
  double gap = TreeList->GetItems(TreeList->Count() - 1)->Value() - BestLength();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      // Adds up the two single changes to skip hopeless pairs: with best 10.0 and last kept 10.5,
      // changes of 0.2 and 0.4 predict 10.6, so no tree is built.
      if (gap - (FNodes[p].Delta[i] + FNodes[q].Delta[j]) < kImprovement) continue;
      ClearLocal();
      const int32_t cp = i == 0 ? FNodes[p].Des1 : FNodes[p].Des2;
      const int32_t cq = j == 0 ? FNodes[q].Des1 : FNodes[q].Des2;
      FNodes.DetachSubtree(sp);
      FNodes.InsertSubtree(yp, sp, cp);
      FNodes.DetachSubtree(sq);
      FNodes.InsertSubtree(yq, sq, cq);
      std::vector<int32_t> refreshedP, refreshedQ;
      RefreshAround({yp}, {yp, sp, cp}, gp, refreshedP);
      RefreshAround({yq}, {yq, sq, cq}, gq, refreshedQ);
      double oldSum, newSum;
      LocalSums(oldSum, newSum);
      KeepLocalCandidate(oldSum, newSum);
      gap = TreeList->GetItems(TreeList->Count() - 1)->Value() - BestLength();
      // Undone in reverse order of the moves, then the sums are refreshed again, so the next pair
      // starts from the best tree.
      FNodes.DetachSubtree(sq);
      FNodes.InsertSubtree(yq, sq, q);
      FNodes.DetachSubtree(sp);
      FNodes.InsertSubtree(yp, sp, p);
      refreshedQ.push_back(yq);
      refreshedP.push_back(yp);
      const std::vector<int32_t> walkQ = refreshedQ, walkP = refreshedP;
      RefreshAround(walkQ, {yq, sq, q}, gq, refreshedQ);
      RefreshAround(walkP, {yp, sp, p}, gp, refreshedP);
    }
}

// FCompleted turns true only on a full run; a cancelled or failed one leaves it false.
void TMETreeComputer::Compute() {
  FStopped = false;
  FImprovements = 0;
  FKeepFirst = true;
  FCompleted = false;
  try {
    if (!Tree) throw EKestError("Application Error: no tree to search");
    if (!Tree->isBLen()) Tree->SetIsBLen(true);
    const int32_t n = Tree->NoOfOTUs();
    if (MakeInitialNJTree) {
      TNJTreeComputer nj(Tree, DistMat);
      nj.Kernel = Kernel;
      nj.Compute();
    }
    if (n < 3) {
      while (TreeList->Count() > 1) TreeList->DeleteTree(TreeList->Count() - 1);
      Tree->SetFreq(1.0);
      Tree->SetValue(Tree->SBL());
      FCompleted = true;
      return;
    }
    InitTree();
    StoreBestTree(FNodes.AllBranchLengths());
    // Nodes n to 2n-3: with five taxa these are 5, 6 and 7, so three.
    const int32_t internal = n - 2;
    const bool secondPass = MaxNoOfTrees > 1;
    while (true) {
      for (int32_t x = n; x <= 2 * n - 3; ++x) {
        if (FNodes[x].Done) continue;
        // Each call stands left of the || so that all four swaps run even after a gain.
        bool improved = SwapOverThreeBranches(x, true);
        improved = SwapGrandchildren(x, true) || improved;
        improved = SwapTwoBranches(x, true) || improved;
        improved = SwapAcrossBranch(x, true) || improved;
        if (!improved) FNodes[x].Done = true;
      }
      int32_t done = 0;
      for (int32_t x = n; x <= 2 * n - 3; ++x)
        if (FNodes[x].Done) ++done;
      const double share = 100.0 * done / internal;
      // With half the nodes done, a single pass reports 75. The figure can fall, as a gain reopens
      // nodes.
      const int percent =
          secondPass ? static_cast<int>(share / 3 + 100.0 / 3) : static_cast<int>(share * 0.5 + 50);
      if (Cancelled(percent)) return;
      if (done == internal) break;
    }
    if (secondPass) {
      for (int32_t i = n; i <= 2 * n - 3; ++i) {
        SwapAcrossBranch(i, false);
        SwapTwoBranches(i, false);
        SwapGrandchildren(i, false);
        SwapOverThreeBranches(i, false);
        // Pairs only with lower nodes, whose Delta values were filled in earlier rounds; those of
        // i come from SwapAcrossBranch just above.
        for (int32_t j = n; j < i; ++j) SwapBranchPair(i, j);
        const int percent = 66 + static_cast<int>(34.0 * (i - n + 1) / internal);
        if (Cancelled(std::min(percent, 99))) return;
      }
      if (Cancelled(100)) return;
    }
    FCompleted = true;
  } catch (const std::exception&) {
    throw EKestError("ME tree making failed.");
  }
}

// Refits the lengths on the given shape without searching, and drops all trees but the first.
void TMETreeComputer::ComputeOLSBranchLengths() {
  if (!Tree) throw EKestError("Application Error: no tree to fit");
  InitTree();
  StoreBestTree(FNodes.AllBranchLengths());
}

// Puts the last taxon on each branch of the tree formed by the others and lists the results by
// length. The tree hangs on taxon n-2 because the last one has to move.
void TMETreeComputer::SearchLastOTUPosition() {
  if (!Tree) throw EKestError("Application Error: no tree to place the taxon on");
  const int32_t n = Tree->NoOfOTUs();
  if (n < 3) throw EKestError("Application Error: placing a taxon needs a tree of at least three taxa");
  Tolerance = 1000.0;
  // The other n-1 taxa form a tree of 2(n-1)-3 branches, so each placement has room: five for n =
  // 5.
  MaxNoOfTrees = 2 * n - 5;
  FKeepFirst = false;
  FNodes.BuildNodes(*Tree);
  for (auto& v : FNodes.Nodes) v.Done = false;
  FNodes.RehangOnTaxon(n - 2);
  FNodes.FillSiblings();
  TreeList->DeleteAll();
  // The list's trees are gone, so the old pointer must not be used; KeepTree sets it again. The
  // shape lives on in FNodes.
  Tree = nullptr;
  const int32_t last = n - 1;
  const int32_t carried = FNodes[last].Parent;
  for (int32_t k = 0; k <= 2 * n - 2; ++k) {
    // Four of the 2n-1 nodes are no targets, which leaves the 2n-5 placements. The carried parent
    // stays the same node throughout, as it moves with the taxon.
    if (k == last || k == n - 2 || k == carried || k == FNodes.Root()) continue;
    ReportProgress("", 0);
    FNodes.DetachSubtree(last);
    FNodes.InsertSubtree(carried, last, k);
    for (auto& v : FNodes.Nodes) v.Done = false;
    FNodes.FillSiblings();
    FNodes.FillLeafLists();
    FNodes.FillSums(DistMat);
    KeepTree(FNodes.AllBranchLengths());
  }
  ReportProgress("", 0);
  FKeepFirst = true;
}

}  // namespace kest
