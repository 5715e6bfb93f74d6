// The topology editor's box: cluster moves against DendroPy's prune-and-regraft of the same tree
// (tests/data/treeedit/make_fixture.py), refused drops, and Undo after every kind of edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "TreeDrawTestUtil.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "treedraw/TreeEditBox.h"

namespace kest {
namespace {

// Holds one box on a laid-out tree. The canvas is declared first because the box is built with its
// address, and members are constructed in declaration order.
struct TEditFixture {
  TFixedMetricCanvas canvas{6, 12};
  TTreeEditBox box{&canvas};
  explicit TEditFixture(const test::TPairTree& t = test::FiveTaxa()) {
    auto tree = test::MakeTreeData(t);
    // The second display name is left empty so that NamesAndSmallTrees can see how the box marks
    // it. This load also makes the first undo record, so UndoDepth() starts at 1.
    EXPECT_TRUE(box.SetTreeData(false, *tree, true, {"a", "", "c", "d", "e"}, t.names));
    box.BuildTree();
  }
  // Finds a node by the tips below it, because node numbers may change with an edit. The argument
  // must be sorted and comma-joined as Tips() writes it, such as "C,D,E". Nodes count from 1, so 0
  // means no match.
  int NodeOf(const std::string& taxa) const {
    for (int i = 1; i <= box.GetNoOfNodes(); ++i)
      if (Tips(i) == taxa) return i;
    return 0;
  }
  std::string Tips(int i) const {
    std::vector<std::string> names;
    box.AddTipNames(i, names);
    std::sort(names.begin(), names.end());
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ",") + n;
    return s;
  }
  // Lists the tip sets of the internal nodes, root included. Both levels are sorted, so the order
  // of children doesn't matter. FiveTaxa gives "A,B A,B,C,D,E C,D,E D,E".
  std::string Clusters() const {
    std::vector<std::string> all;
    for (int i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i) all.push_back(Tips(i));
    std::sort(all.begin(), all.end());
    std::string s;
    for (const std::string& c : all) s += (s.empty() ? "" : " ") + c;
    return s;
  }
};

// Reads lines of the form move, tab, expected clusters; the move is "from>to" and the clusters are
// in the form of Clusters(). Blank lines and those starting with # are skipped.
std::map<std::string, std::string> PeerMoves() {
  std::map<std::string, std::string> moves;
  std::ifstream in(test::DataPath("treeedit/moves.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    moves[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return moves;
}

TEST(TreeEditBox, DraggedClustersLandAsThePeerPutsThem) {
  const auto moves = PeerMoves();
  // A file that can't be opened gives an empty map, and the loop below would then pass without
  // checking anything.
  ASSERT_EQ(moves.size(), 4u);
  for (const auto& [move, want] : moves) {
    SCOPED_TRACE(move);
    TEditFixture f;
    const size_t gt = move.find('>');
    const int from = f.NodeOf(move.substr(0, gt)), to = f.NodeOf(move.substr(gt + 1));
    ASSERT_GT(from, 0);
    ASSERT_GT(to, 0);
    // By the mouse: focus the dragged branch at its middle, drag to the target's, let go.
    TTreeEditBox& b = f.box;
    b.EditEnabled = true;
    // Node coordinates exclude the margins while mouse positions include them, so they are added
    // here. The node must have an ancestor, so this can't be used for the root.
    auto mid = [&](int n) {
      const TNode* v = b.Node(n);
      return std::pair{(v->x + v->anc->x) / 2 + b.LeftMargin, v->y + b.TopMargin};
    };
    const auto [fx, fy] = mid(from);
    const auto [tx, ty] = mid(to);
    b.EditMouseDown(fx, fy, false);
    ASSERT_TRUE(b.BranchFocused);
    ASSERT_EQ(b.FocusIndex, from);
    b.EditMouseMove(tx, ty);
    // The target is read while the button is still down; the cluster moves only on release.
    EXPECT_EQ(b.DropTarget(), to);
    b.EditMouseUp(tx, ty, false);
    EXPECT_EQ(f.Clusters(), want);
    EXPECT_EQ(b.TopOperation()->Kind, ekMoveCluster);
    EXPECT_EQ(b.Root->index, b.GetNoOfNodes());
    EXPECT_FALSE(b.GetNewickTree().empty());
  }
}

TEST(TreeEditBox, RefusedDropTargets) {
  TEditFixture f;
  TTreeEditBox& b = f.box;
  const int d = f.NodeOf("D");
  // DropTargetFor judges a target against the focused branch, so the focus has to be set before
  // asking. It answers 0 for a refusal.
  b.FocusOnBranch(d);
  EXPECT_EQ(b.DropTargetFor(f.NodeOf("D,E")), 0);  // its ancestor
  EXPECT_EQ(b.DropTargetFor(f.NodeOf("E")), 0);    // its sibling
  EXPECT_EQ(b.DropTargetFor(d), 0);                // itself
  b.FocusOnBranch(f.NodeOf("C,D,E"));
  EXPECT_EQ(b.DropTargetFor(f.NodeOf("D")), 0);  // inside the dragged cluster
  // An allowed target, so that a box refusing everything would fail here.
  EXPECT_GT(b.DropTargetFor(f.NodeOf("A")), 0);
  EXPECT_FALSE(b.MoveCluster(d, d));
  // Only the record from loading remains: a refused move must not add one.
  EXPECT_EQ(b.UndoDepth(), 1);
}

TEST(TreeEditBox, UndoRestoresTheStateBeforeEveryKind) {
  struct TCase {
    TTreeEditKind kind;
    std::function<void(TEditFixture&)> edit;
  };
  // Each edit must add exactly one record, so preparatory calls such as focusing or marking an
  // outgroup member must add none. Nodes are looked up inside the lambdas because the fixture is
  // created later, anew for each case.
  const TCase cases[] = {
      {ekTreeName, [](TEditFixture& f) { f.box.SetTaxonName(2, "Beta"); }},
      {ekDisplayName, [](TEditFixture& f) { f.box.SetOTUName(3, "gamma", false); }},
      {ekMoveCluster, [](TEditFixture& f) { f.box.MoveCluster(f.NodeOf("A"), f.NodeOf("D")); }},
      {ekRemoveTaxon, [](TEditFixture& f) { f.box.RemoveTaxon(3); }},
      {ekAddTaxon, [](TEditFixture& f) { f.box.AddTaxon(f.NodeOf("D"), "F"); }},
      {ekFlipCluster,
       [](TEditFixture& f) {
         f.box.FocusOnNode(f.NodeOf("C,D,E"));
         f.box.FlipCluster();
       }},
      {ekFlipAllCluster,
       [](TEditFixture& f) {
         f.box.FocusOnNode(f.box.Root->index);
         f.box.FlipAllCluster();
       }},
      {ekRootOnMidPoint, [](TEditFixture& f) { f.box.MakeRootOnMidPoint(); }},
      {ekRootByOutgroup,
       [](TEditFixture& f) {
         f.box.SetOutgroupMember(3, true);
         f.box.MakeRootByOutgroup(false);
       }},
      {ekMoveRoot,
       [](TEditFixture& f) {
         f.box.EditEnabled = true;
         f.box.FocusOnNode(f.NodeOf("D"));
         f.box.MoveRoot();
       }},
      {ekBranchLength, [](TEditFixture& f) { f.box.SetBranchLength(f.NodeOf("C"), 0.25); }},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.kind));
    // C's long branch holds the midpoint, so that midpoint rooting moves the root.
    test::TPairTree t = test::FiveTaxa();
    // Index 2 is tip C. The longest path, C to A, is now 10 + 1 + 2 + 1 = 14, so its midpoint lies
    // 7 from C, within C's branch. With the usual length of 3 it would fall on a branch at the
    // root.
    t.blens[2] = 10;
    TEditFixture f(t);
    const std::string before = f.box.GetNewickTree(), beforeShown = f.box.GetNewickTreeDisplayNames();
    const int tips = f.box.NoOfOTUs();
    k.edit(f);
    ASSERT_EQ(f.box.UndoDepth(), 2);
    EXPECT_EQ(f.box.TopOperation()->Kind, k.kind);
    // The two strings are joined because a rename may change just one of them.
    EXPECT_NE(f.box.GetNewickTree() + f.box.GetNewickTreeDisplayNames(), before + beforeShown);
    EXPECT_TRUE(f.box.CanUndo());
    f.box.Undo();
    EXPECT_EQ(f.box.GetNewickTree(), before);
    EXPECT_EQ(f.box.GetNewickTreeDisplayNames(), beforeShown);
    EXPECT_EQ(f.box.NoOfOTUs(), tips);
    EXPECT_FALSE(f.box.CanUndo());
    f.box.Undo();  // the first state stays
    EXPECT_EQ(f.box.GetNewickTree(), before);
  }
}

// The focus an edit leaves is a place on the tree as laid out after it: the root's move reads it.
TEST(TreeEditBox, FocusAfterAnEditIsOnTheLaidOutTree) {
  TEditFixture f;
  TTreeEditBox& b = f.box;
  b.AddTaxon(f.NodeOf("D"), "F");
  ASSERT_TRUE(b.NodeFocused);
  const TNode* v = b.Node(b.FocusIndex);
  // Without this, a focus point and a node both left at the origin would satisfy the next check.
  ASSERT_GT(v->x, 0);
  EXPECT_EQ(b.FocusPoint, (TTreePoint{v->x, v->y}));
  b.Undo();
  ASSERT_TRUE(b.BranchFocused);
  const TNode* w = b.Node(b.FocusIndex);
  // A branch focus is halfway between the node and its ancestor in both x and y, unlike the drag
  // test's point, which keeps the node's own y.
  EXPECT_EQ(b.FocusPoint, (TTreePoint{(w->anc->x + w->x) / 2, (w->anc->y + w->y) / 2}));
  EXPECT_GT(b.FocusPoint.x, 0);
}

TEST(TreeEditBox, NamesAndSmallTrees) {
  TEditFixture f;
  TTreeEditBox& b = f.box;
  EXPECT_EQ(b.GetDisplayName(2), "<unmapped>") << "empty display names are marked at the start";
  // The recorded list counts from 0, so taxon 2 is at position 1.
  EXPECT_EQ(b.TopOperation()->DisplayNames->at(1), "<unmapped>");
  b.SetTaxonName(1, "B1");
  b.SetTaxonName(1, "A");  // back to the first name: recorded, not ignored
  EXPECT_EQ(b.Node(1)->name, "A");
  EXPECT_EQ(b.UndoDepth(), 3);
  b.SetTaxonName(1, "A");  // no change: nothing recorded
  EXPECT_EQ(b.UndoDepth(), 3);
  b.Undo();
  EXPECT_EQ(b.Node(1)->name, "B1");
  EXPECT_EQ(b.IndexOfDisplayName("C"), 3);
  // Undoing the second rename left taxon 1 named B1 with display name "a", hence "a=B1". An
  // unknown display name keeps its entry with nothing after the equals sign.
  EXPECT_EQ(b.TopOperation()->GetNameMap({"a", "zz"}), (std::vector<std::string>{"a=B1", "zz="}));

  test::TPairTree two{{"P", "Q"}, {{0, 1}}, {1, 2}, {}};
  auto tree = test::MakeTreeData(two);
  TTreeEditBox small(&f.canvas);
  ASSERT_TRUE(small.SetTreeData(true, *tree, true, {"", ""}, two.names));
  const std::string before = small.GetNewickTree();
  // Removing a tip from a two-tip tree is refused: the tree stays as it was and no record is
  // added.
  small.RemoveTaxon(1);
  EXPECT_EQ(small.NoOfOTUs(), 2);
  EXPECT_EQ(small.GetNewickTree(), before);
  EXPECT_EQ(small.UndoDepth(), 1);
  TTreeData empty(0, false, false, false);
  EXPECT_FALSE(small.SetTreeData(true, empty, true, {}, {}));
}

TEST(TreeEditBox, TipEditsAndUndoKeepTheRootedFlagAndQuietNameChanges) {
  for (const bool rooted : {true, false}) {
    TEditFixture f;
    TTreeEditBox& b = f.box;
    // Set after loading made its record, so the second Undo returns to a state recorded before
    // this assignment and must still leave the flag alone.
    b.isRooted = rooted;
    b.AddTaxon(1, "n");
    EXPECT_EQ(b.isRooted, rooted);
    b.RemoveTaxon(2);
    EXPECT_EQ(b.isRooted, rooted);
    b.Undo();
    b.Undo();
    EXPECT_EQ(b.isRooted, rooted);
  }
  // A display name set without a record of its own stays through later edits and their undoing.
  TEditFixture f;
  TTreeEditBox& b = f.box;
  b.SetOTUName(2, "beta", true);
  EXPECT_EQ(b.UndoDepth(), 1);
  b.AddTaxon(1, "n");
  EXPECT_EQ(b.GetDisplayName(2), "beta");
  // This returns to the record made at loading, which predates "beta", yet the quiet name has to
  // survive.
  b.Undo();
  EXPECT_EQ(b.GetDisplayName(2), "beta");
}

// A new display name widens the control to the tree, the scroll bar and the widest tip row (the display
// name in bold beside the tree name); a quiet change leaves the width alone.
TEST(TreeEditBox, RenamingATipWidensTheControlToTheWidestNameRow) {
  TFixedMetricCanvas canvas{6, 12, 1};
  TTreeEditBox box{&canvas};
  const test::TPairTree t = test::FiveTaxa();
  auto tree = test::MakeTreeData(t);
  ASSERT_TRUE(box.SetTreeData(false, *tree, true, {"a", "b", "c", "d", "e"}, t.names));
  box.BuildTree();
  const std::string tip3 = box.GetOTUName(3);
  box.SetOTUName(3, "a-much-longer-name", false);
  // " " + 18 letters in bold (7 px) beside " " + the tree name (6 px).
  const int row = 7 * 19 + 6 * static_cast<int>(1 + tip3.size());
  EXPECT_EQ(box.GetMaxDisplayNamesWidth(), row);
  EXPECT_EQ(box.ControlWidth, box.TreeWidth() + 17 + row);
  // This name has 27 letters, so a recomputed row would be 7 * 28 + 12 = 208 and the check below
  // would notice it.
  box.SetOTUName(3, "an-even-longer-display-name", true);
  EXPECT_EQ(box.ControlWidth, box.TreeWidth() + 17 + row) << "a quiet change keeps the width";
}

}  // namespace
}  // namespace kest
