/*
 * Edits a tree in place and keeps a stack of states, where each record holds the state after an
 * edit and the bottom one is the tree as first loaded. Most edits change the live nodes first and
 * then push a snapshot; adding or removing a tip instead changes a snapshot, pushes it and reloads
 * the box from it. Undo drops the top record and reloads the one below. Node numbers start at 1
 * with the tips first, while the name lists start at 0, hence the many i - 1. The mouse handlers
 * turn a drag into MoveCluster through the focused branch and the drop target.
 */
#include "treedraw/TreeEditBox.h"

#include <algorithm>

#include "core/PascalRtl.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "tree/TreeProcs.h"

namespace kest {

namespace {

const char* const kUnmapped = "<unmapped>";

// Climbs from v to the root and reports whether top is met on the way. A node counts as inside its
// own cluster.
bool InCluster(const TNode* v, const TNode* top) {
  for (; v; v = v->anc)
    if (v == top) return true;
  return false;
}

}  // namespace

// Fills a copy and then swaps it in, because other records may share the old list and must not
// change with this one.
void TTreeEditOperation::MarkUnmapped() {
  auto names = std::make_shared<TNames>(*DisplayNames);
  for (std::string& s : *names)
    if (s.empty()) s = kUnmapped;
  DisplayNames = names;
}

// Looks each name up among the display names and pairs it with the tree name at the same index.
// With display name "A" and tree name "t1" both at index 0, "A" gives "A=t1"; a name not found
// gives "A=". Of duplicate display names the first one wins. Names must be at least as long as
// DisplayNames.
std::vector<std::string> TTreeEditOperation::GetNameMap(const TNames& names) const {
  std::vector<std::string> lines;
  for (const std::string& name : names) {
    const auto it = std::find(DisplayNames->begin(), DisplayNames->end(), name);
    if (it == DisplayNames->end()) {
      lines.push_back(name + "=");
      continue;
    }
    const size_t k = static_cast<size_t>(it - DisplayNames->begin());
    const std::string& tree = (*Names)[k];
    lines.push_back(tree != kUnmapped ? (*DisplayNames)[k] + "=" + tree : (*DisplayNames)[k] + "=");
  }
  return lines;
}

TTreeEditBox::TTreeEditBox(ITreeCanvas* canvas) : TTreeCustomControl(0, canvas) {
  // Every state is shown as it was drawn: no re-rooting on load.
  KeepRoot = true;
  RectangularBranchesOnly = true;
}

TTreeEditBox::~TTreeEditBox() = default;

// Copies the live nodes into a new tree owned by the caller, so later edits of the box do not
// reach a recorded state.
std::unique_ptr<TTreeData> TTreeEditBox::Snapshot() {
  auto t = std::make_unique<TTreeData>(NoOfOTUs(), true, false, false);
  GetTreeData(*t);
  return t;
}

// Call it after the edit, since a snapshot takes the box as it is now. The new record starts by
// sharing all three parts of the record below, and a snapshot then replaces the tree alone. Edits
// that touch nothing but names pass false and swap in their own list afterwards.
void TTreeEditBox::Push(TTreeEditKind kind, int focus, bool snapshot) {
  auto op = std::make_unique<TTreeEditOperation>();
  const TTreeEditOperation* below = TopOperation();
  op->Kind = kind;
  op->Focus = focus;
  if (below) {
    op->Tree = below->Tree;
    op->Names = below->Names;
    op->DisplayNames = below->DisplayNames;
  }
  if (snapshot) op->Tree = Snapshot();
  FUndo.push_back(std::move(op));
}

bool TTreeEditBox::SetTreeData(bool keepEmptyNames, const TTreeData& tree, bool rooted,
                               const std::vector<std::string>& displayNames,
                               const std::vector<std::string>& names) {
  if (tree.NoOfOTUs() == 0) return false;
  isRooted = rooted;
  SetShowTopologyOnly(true);
  auto op = std::make_unique<TTreeEditOperation>();
  // The branch length flag is set on a clone, which leaves the caller's tree unchanged.
  auto copy = tree.Clone();
  copy->SetIsBLen(true);
  op->Tree = std::move(copy);
  op->Names = std::make_shared<TTreeEditOperation::TNames>(names);
  op->DisplayNames = std::make_shared<TTreeEditOperation::TNames>(displayNames);
  if (!keepEmptyNames) op->MarkUnmapped();
  isRooted = false;
  // The box shows the names as recorded, so that undoing back to the first state changes none of them.
  if (!LoadTree(*op->Tree, *op->Names, *op->DisplayNames)) return false;
  // The old history gives way only once the new tree has loaded. This record becomes the bottom
  // one, which Undo never pops.
  ClearUndo();
  FUndo.push_back(std::move(op));
  return true;
}

// Rebuilds the nodes from a recorded state but does not touch the undo stack. Any exception on the
// way clears the tree and gives false.
bool TTreeEditBox::LoadTree(const TTreeData& tree, const std::vector<std::string>& names,
                            const std::vector<std::string>& displayNames) {
  if (OnHideEditor) OnHideEditor();
  // Reloading clears the records; a state undone, added or removed keeps the tree rooted as it was.
  const bool rooted = isRooted;
  try {
    LoadTreeData(tree, names);
    isRooted = rooted;
    // A display name list shorter than the number of tips leaves the remaining tips with an empty
    // name.
    for (int i = 1; i <= NoOfOTUs(); ++i)
      Node(i)->mappedName = static_cast<size_t>(i - 1) < displayNames.size()
                                ? displayNames[static_cast<size_t>(i - 1)]
                                : std::string();
    for (int i = NoOfOTUs() + 1; i <= GetNoOfNodes(); ++i) Node(i)->name.clear();
    PrepareTree();
    return true;
  } catch (...) {
    ClearTreeIfAny();
    return false;
  }
}

// Cuts the cluster at from and hangs it on the branch above to. The old parent a is reused as the
// new joint, so the number of nodes stays the same: the sibling s moves up into a's place, then a
// is put between q and q's parent. Refused moves return false before anything is changed or
// recorded.
bool TTreeEditBox::MoveCluster(int from, int to) {
  if (from == to || from < 1 || to < 1 || from > GetNoOfNodes() || to > GetNoOfNodes()) return false;
  TNode* p = Node(from);
  TNode* q = Node(to);
  TNode* a = p->anc;
  // The root has no branch to cut or to drop on, a target inside the moved cluster would close a
  // loop, and dropping on the own parent is refused as well.
  if (!a || !q->anc || InCluster(q, p) || q == a) return false;
  // These are read before any relinking, because the length cases further down need the distances
  // of the old layout.
  const double dp = p->downDistance - p->blen, dq = q->downDistance - q->blen;
  const double P = p->downDistance;
  TNode* s = a->des1 == p ? a->des2 : a->des1;
  if (s == q) return false;
  // s loses the joint above it, so it takes over that length: with 3 on s and 2 on a, s gets 5.
  if (isRooted) s->blen += a->blen;
  (a->des1 == s ? a->des1 : a->des2) = q;
  // s takes a's place.
  if (a == Root) {
    Root = s;
    s->anc = nullptr;
  } else {
    TNode* g = a->anc;
    (g->des1 == a ? g->des1 : g->des2) = s;
    s->anc = g;
  }
  // a takes q's place.
  TNode* qa = q->anc;
  (qa->des1 == q ? qa->des1 : qa->des2) = a;
  a->anc = qa;
  q->anc = a;
  if (isRooted) {
    // Divides q's old length between a and q by where P lies. Between the two ends of q's branch
    // the parts add up to the old length: with q->blen 5, dq 5, q->downDistance 10 and P 7, q
    // keeps 2 and a gets 3. At or below dq, a takes the whole length; from q->downDistance on, a
    // gets 0 and q keeps its own.
    if (P <= dq) {
      p->blen += dq - P;
      a->blen = q->blen;
      q->blen = 0;
    } else if (q->downDistance > P) {
      a->blen = q->blen - (P - dq);
      q->blen = P - dq;
    } else {
      a->blen = 0;
      if (dp <= dq)
        p->blen = q->blen - (dq - dp);
      else if (q->otu && dp <= q->downDistance)
        p->blen = q->blen - dp;
    }
    SetChildHeights(Root);
  }
  // Records want the root last; a detached root is linked back by PrepareTree's move.
  PrepareTree();
  Push(ekMoveCluster, FocusIndex, true);
  return true;
}

void TTreeEditBox::PushAndLoad(TTreeEditKind kind, int focus, std::unique_ptr<TTreeData> tree,
                               TTreeEditOperation::TNames names, TTreeEditOperation::TNames display) {
  auto op = std::make_unique<TTreeEditOperation>();
  op->Kind = kind;
  op->Focus = focus;
  op->Tree = std::move(tree);
  op->Names = std::make_shared<TTreeEditOperation::TNames>(std::move(names));
  op->DisplayNames = std::make_shared<TTreeEditOperation::TNames>(std::move(display));
  // The reference stays valid after the move, since moving the unique_ptr hands over ownership and
  // leaves the record where it is.
  const TTreeEditOperation& pushed = *op;
  FUndo.push_back(std::move(op));
  LoadTree(*pushed.Tree, *pushed.Names, *pushed.DisplayNames);
}

void TTreeEditBox::RemoveTaxon(int i) {
  // At least two tips must remain, so nothing can be removed from a tree of two.
  if (NoOfOTUs() <= 2 || i < 1 || i > NoOfOTUs()) return;
  const TTreeEditOperation* top = TopOperation();
  if (!top) return;
  auto tree = Snapshot();
  std::string warning;
  // The tree and both name lists must lose the same entry. Removing tip 3 prunes index 2 and
  // erases index 2 from each list.
  tree->PruneOtu(i - 1, true, "", warning);
  TTreeEditOperation::TNames names = *top->Names, display = *top->DisplayNames;
  names.erase(names.begin() + (i - 1));
  display.erase(display.begin() + (i - 1));
  PushAndLoad(ekRemoveTaxon, FocusIndex, std::move(tree), std::move(names), std::move(display));
  BuildTree();
}

// i may be a tip or an inner node; the new tip becomes its sibling. Its names are appended at the
// end of both lists because the new tip takes the last tip number.
void TTreeEditBox::AddTaxon(int i, const std::string& name) {
  if (i < 1 || i > GetNoOfNodes()) return;
  const TTreeEditOperation* top = TopOperation();
  if (!top) return;
  auto tree = Snapshot();
  tree->InsertOtuAsSibling(i - 1);
  TTreeEditOperation::TNames names = *top->Names, display = *top->DisplayNames;
  names.push_back(name);
  display.push_back("");
  PushAndLoad(ekAddTaxon, i, std::move(tree), std::move(names), std::move(display));
  // The focus point is a laid-out place. The new tip is the second child of its new parent.
  BuildTree();
  const TNode* tip = Node(NoOfOTUs());
  if (tip->anc) FocusOnNode(tip->anc->des2->index);
}

// The focus comes from the record being dropped, the tree and names from the one below it. With
// three records, the third supplies the branch to focus and the second is loaded. The bottom
// record always remains.
void TTreeEditBox::Undo() {
  if (FUndo.size() <= 1) return;
  const int focus = FUndo.back()->Focus;
  FUndo.pop_back();
  const TTreeEditOperation& t = *FUndo.back();
  LoadTree(*t.Tree, *t.Names, *t.DisplayNames);
  BuildTree();
  if (focus > 0) FocusOnBranch(focus);
}

void TTreeEditBox::SetOTUName(int i, const std::string& text, bool noUndo) {
  if (i < 1 || i > NoOfOTUs() || text == Node(i)->mappedName) return;
  // Without a record of its own the change still goes into the current state, so that later edits and
  // undoing them keep it.
  if (!noUndo) Push(ekDisplayName, i, false);
  if (!FUndo.empty() && FUndo.back()->DisplayNames) {
    auto& shared = FUndo.back()->DisplayNames;
    // A list no other state shares is changed in place (mapping a whole tree names every tip).
    if (shared.use_count() > 1) shared = std::make_shared<TTreeEditOperation::TNames>(*shared);
    // Casting away const is allowed here because the lists are created as non-const vectors and
    // merely held through pointers to const. The use count test above has made sure that no other
    // record sees the change.
    auto& names = const_cast<TTreeEditOperation::TNames&>(*shared);
    if (static_cast<size_t>(i) <= names.size()) names[static_cast<size_t>(i - 1)] = text;
  }
  Node(i)->mappedName = text;
  // The picture widens with the longest display name (the vertical bar's 17 pixels included).
  if (!noUndo) ControlWidth = TreeWidth() + 17 + GetMaxDisplayNamesWidth();
}

// Adds both widths per tip before taking the maximum, since the two names share a row. The bold
// style is set on a copy of the font. Without tips the result is 0.
int TTreeEditBox::GetMaxDisplayNamesWidth() {
  TTreeFont bold = OTUFont;
  bold.Style |= fsBold;
  int widest = 0;
  for (int i = 1; i <= NoOfOTUs(); ++i)
    widest = std::max(widest,
                      TextWidth(bold, " " + Node(i)->mappedName) + TextWidth(OTUFont, " " + GetOTUName(i)));
  return widest;
}

// 0 stands for the focused node. An index outside the tree gives an empty string.
std::string TTreeEditBox::GetDisplayName(int n) const {
  if (n == 0) n = FocusIndex;
  return n >= 1 && n <= GetNoOfNodes() ? Node(n)->mappedName.str() : std::string();
}

// Gives the 1-based number of the first matching tip, or -1 when there is none.
int TTreeEditBox::IndexOfDisplayName(const std::string& text) const {
  for (int i = 1; i <= NoOfOTUs(); ++i)
    if (AnsiCompareText(Node(i)->mappedName.str(), text) == 0) return i;
  return -1;
}

void TTreeEditBox::SetTaxonName(int n, const std::string& text) {
  // Compared with the tip's current name, so that renaming back to the first name takes.
  if (n < 1 || n > NoOfOTUs() || text == Node(n)->name) return;
  Push(ekTreeName, n, false);
  // The pushed record still shares its list with the one below, so the new name goes into a copy.
  // Writing to the shared list would rename the tip in the earlier state too, and Undo could not
  // bring the old name back.
  auto names = std::make_shared<TTreeEditOperation::TNames>(*FUndo.back()->Names);
  (*names)[static_cast<size_t>(n - 1)] = text;
  FUndo.back()->Names = names;
  TTreeCustomControl::SetTaxonName(n, text);
  if (InputName(n).empty()) SetInputName(n, text);
  if (OnNameChanged) OnNameChanged();
}

// As in the flip and root overrides below, the base class makes the change first and the record
// follows. Pushed the other way round, the snapshot would hold the tree before the edit.
void TTreeEditBox::SetBranchLength(int n, double value) {
  TTreeCustomControl::SetBranchLength(n, value);
  Push(ekBranchLength, FocusIndex, true);
}

void TTreeEditBox::FlipCluster() {
  TTreeCustomControl::FlipCluster();
  Push(ekFlipCluster, FocusIndex, true);
}

void TTreeEditBox::FlipAllCluster() {
  TTreeCustomControl::FlipAllCluster();
  Push(ekFlipAllCluster, FocusIndex, true);
}

void TTreeEditBox::MakeRootOnMidPoint() {
  TTreeCustomControl::MakeRootOnMidPoint();
  Push(ekRootOnMidPoint, FocusIndex, true);
}

void TTreeEditBox::MakeRootByOutgroup(bool rearrange) {
  TTreeCustomControl::MakeRootByOutgroup(rearrange);
  Push(ekRootByOutgroup, FocusIndex, true);
}

void TTreeEditBox::MoveRoot() {
  if (!EditEnabled) {
    TTreeCustomControl::MoveRoot();
    Push(ekMoveRoot, FocusIndex, true);
    return;
  }
  // With editing on, a focused node other than the root is required; otherwise nothing happens and
  // nothing is recorded.
  if (!NodeFocused || FocusIndex < 1 || Node(FocusIndex) == Root) return;
  TNode* v = Node(FocusIndex);
  if (v->anc != Root) MoveRootTo(v, false);
  // Puts the chosen node second under the root, whichever side it was on.
  if (Root->des1 == v) std::swap(Root->des1, Root->des2);
  PrepareTree();
  Push(ekMoveRoot, FocusIndex, true);
  BuildTree();
}

// Wraps a snapshot in a temporary one-tree list to use its Newick writer. The names must come in
// tip order, the first for tip 1.
std::string TTreeEditBox::NewickOf(const std::vector<std::string>& names, bool rooted) {
  TTreeList list;
  list.Add(Snapshot());
  list.isRooted = rooted;
  for (const std::string& s : names) list.OTUNames.Add(s);
  std::string text;
  list.OutputNewickTree(0, true, false, 0, text);
  return text;
}

std::string TTreeEditBox::GetNewickTree() {
  std::vector<std::string> names;
  for (int i = 1; i <= NoOfOTUs(); ++i) names.push_back(Node(i)->name);
  return NewickOf(names, isRooted);
}

std::string TTreeEditBox::GetNewickTreeDisplayNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= NoOfOTUs(); ++i) names.push_back(Node(i)->mappedName);
  return NewickOf(names, false);
}

// Returns n itself when the drop is allowed and 0 otherwise, so the result serves as both flag and
// node number. MoveCluster repeats these tests for callers that do not come through the mouse.
int TTreeEditBox::DropTargetFor(int n) const {
  if (!BranchFocused || FocusIndex < 1 || n < 1 || n > GetNoOfNodes()) return 0;
  const TNode* f = Node(FocusIndex);
  const TNode* q = Node(n);
  if (q == f || q == f->anc || InCluster(q, f) || !q->anc) return 0;
  if (f->anc && q->anc == f->anc) return 0;
  return n;
}

void TTreeEditBox::DrawFocus() {
  if (EditEnabled)
    DrawEditFocus();
  else
    TTreeCustomControl::DrawFocus();
}

// Node positions are shifted by the margins into picture points. The walk uses its own stack
// instead of recursion and gives two lines per node, one along the parent's x and one out to the
// node. With no margins, a parent at (10,20) and a child at (30,12) give (10,20)-(10,12) and
// (10,12)-(30,12).
bool TTreeEditBox::GetDragImage(TDragImage& image) const {
  if (!BranchFocused || FocusIndex < 1 || FocusIndex > GetNoOfNodes()) return false;
  const TNode* v = Node(FocusIndex);
  if (!v->anc) return false;
  auto at = [this](int x, int y) { return TPoint{x + LeftMargin, y + TopMargin}; };
  image.HotSpot = at(v->anc->x, v->y);
  image.BranchEnd = at(v->x, v->y);
  image.Cluster.clear();
  std::vector<const TNode*> open;
  if (!v->otu && v->des1) open = {v->des1, v->des2};
  while (!open.empty()) {
    const TNode* w = open.back();
    open.pop_back();
    // A hidden node is dropped with everything below it, whereas a compressed one still gets its
    // own two lines but its children are not visited.
    if (w->hidden) continue;
    image.Cluster.push_back({at(w->anc->x, w->anc->y), at(w->anc->x, w->y)});
    image.Cluster.push_back({at(w->anc->x, w->y), at(w->x, w->y)});
    if (!w->otu && !w->compressed && w->des1) {
      open.push_back(w->des1);
      open.push_back(w->des2);
    }
  }
  return true;
}

void TTreeEditBox::EditMouseDown(int x, int y, bool modifierHeld) {
  if (TreeStyle() != tsTraditional) return;
  if (modifierHeld && BranchFocused) FDropTarget = DropTargetFor(GetBranchAtPoint(x, y));
  // A waiting target turns the press into a drop. Focus and target are cleared afterwards, so the
  // next press selects again instead of repeating the move.
  if (BranchFocused && FDropTarget > 0) {
    MoveCluster(FocusIndex, FDropTarget);
    ClearFocus();
    FDropTarget = 0;
    BuildTree();
    return;
  }
  // Nodes are tried before branches and branches before names, so the first hit wins where they
  // overlap.
  if (!FocusOnNodeAtPoint(x, y) && !FocusOnBranchAtPoint(x, y)) NameHitTest(x, y);
  FDragging = FocusIndex > 0;
  if (OnInvalidate) OnInvalidate();
}

void TTreeEditBox::EditMouseMove(int x, int y) {
  // Recomputed on each move of a drag, so leaving a valid branch sets the target back to 0 and a
  // release there moves nothing.
  if (BranchFocused && FDragging) FDropTarget = DropTargetFor(GetBranchAtPoint(x, y));
}

void TTreeEditBox::EditMouseUp(int x, int y, bool modifierHeld) {
  if (!FDragging) return;
  // The drag ends before the drop is passed to EditMouseDown, which carries out the move with the
  // target left by the last mouse move, or looks it up again when the modifier is held.
  FDragging = false;
  if (OnInvalidate) OnInvalidate();
  if (AllowClickLabels && BranchFocused && FDropTarget > 0) EditMouseDown(x, y, modifierHeld);
}

}  // namespace kest
