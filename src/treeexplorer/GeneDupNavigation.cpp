/*
 * Moves the focus by walking the nodes in index order and testing one flag on each. FindEventNode
 * picks a start beside the focused node, scans to the end of the range, and on a miss scans once
 * more from the far end. A hit takes the focus, and only then is its ordinal counted, because the
 * count reads the focus back from the tree.
 */
#include "treeexplorer/GeneDupNavigation.h"

#include <algorithm>

namespace kest {

namespace {

bool IsKind(const TTreeCustomControl& tree, int i, TTreeEventKind kind) {
  const TNode* n = tree.Node(i);
  return kind == tekGeneDup ? n->isGeneDup : n->isSpeciation;
}

// The first node of the kind from start towards the end of the scan; 0 when none.
int Scan(const TTreeCustomControl& tree, TTreeEventKind kind, bool forward, int start) {
  const int first = tree.NoOfOTUs() + 1, last = tree.GetNoOfNodes();
  if (forward) {
    for (int i = std::max(start, 1); i <= last; ++i)
      if (IsKind(tree, i, kind)) return i;
  } else {
    for (int i = std::min(start, last); i >= first; --i)
      if (IsKind(tree, i, kind)) return i;
  }
  return 0;
}

}  // namespace

int FocusedEventOrdinal(const TTreeCustomControl& tree, TTreeEventKind kind) {
  if (!tree.NodeFocused || tree.FocusIndex <= tree.NoOfOTUs()) return 0;
  int count = 0;
  for (int i = tree.NoOfOTUs() + 1; i <= tree.FocusIndex && i <= tree.GetNoOfNodes(); ++i)
    if (IsKind(tree, i, kind)) ++count;
  return count;
}

TFoundEvent FindEventNode(TTreeCustomControl& tree, TTreeEventKind kind, bool forward) {
  TFoundEvent result;
  const int nodes = tree.GetNoOfNodes();
  if (nodes < 1) return result;
  const int first = tree.NoOfOTUs() + 1;
  const int focused = tree.NodeFocused || tree.BranchFocused ? tree.FocusIndex : 0;
  // With 5 tips and 9 nodes, going backward from node 9 starts at 8, and a miss restarts at 9. A
  // focused tip leaves the backward scan nothing to visit, so the restart does the work.
  int start;
  if (focused > 0 && focused < nodes)
    start = forward ? focused + 1 : focused - 1;
  else
    start = forward ? first : (focused == nodes ? nodes - 1 : nodes);
  tree.ClearFocus();
  int found = Scan(tree, kind, forward, start);
  const int end = forward ? first : nodes;
  // The second scan covers the focused node again, so a lone event node is found from itself.
  if (found == 0 && start != end) {
    tree.ClearFocus();
    found = Scan(tree, kind, forward, end);
  }
  if (found == 0) {
    if (tree.OnInvalidate) tree.OnInvalidate();
    return result;
  }
  tree.FocusOnNode(found);
  if (tree.OnInvalidate) tree.OnInvalidate();
  result.Found = true;
  result.Index = found;
  result.Ordinal = FocusedEventOrdinal(tree, kind);
  return result;
}

}  // namespace kest
