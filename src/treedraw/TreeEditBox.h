#pragma once
// The topology editor's tree view: clusters dragged onto other branches, taxa renamed, mapped, added and
// removed, re-rooting, flips and branch lengths, each change recorded so that Undo restores the state
// before it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "treedraw/TreeCustomControl.h"

namespace kest {

class TTreeData;
class TTreeEditBox;

enum TTreeEditKind : uint8_t {
  ekInitial,
  ekTreeName,
  ekDisplayName,
  ekMoveCluster,
  ekRemoveTaxon,
  ekAddTaxon,
  ekFlipCluster,
  ekFlipAllCluster,
  ekRootOnMidPoint,
  ekRootByOutgroup,
  ekMoveRoot,
  ekBranchLength
};

// One recorded state: the state after an edit. Parts an edit did not change are shared with the state
// below it.
class TTreeEditOperation {
 public:
  using TNames = std::vector<std::string>;
  TTreeEditKind Kind = ekInitial;
  std::shared_ptr<const TTreeData> Tree;
  std::shared_ptr<const TNames> Names;
  std::shared_ptr<const TNames> DisplayNames;
  int32_t Focus = 0;
  // "<unmapped>" for every empty display name.
  void MarkUnmapped();
  // "name=" or "name=display" lines for the given names.
  std::vector<std::string> GetNameMap(const TNames& names) const;
};

class TTreeEditBox : public TTreeCustomControl {
 public:
  explicit TTreeEditBox(ITreeCanvas* canvas = nullptr);
  ~TTreeEditBox() override;

  bool EditEnabled = false;
  // Called after a tree name was changed through SetTaxonName.
  std::function<void()> OnNameChanged;

  bool SetTreeData(bool keepEmptyNames, const TTreeData& tree, bool rooted,
                   const std::vector<std::string>& displayNames, const std::vector<std::string>& names);
  bool LoadTree(const TTreeData& tree, const std::vector<std::string>& names,
                const std::vector<std::string>& displayNames);
  bool MoveCluster(int from, int to);
  void RemoveTaxon(int i);
  void AddTaxon(int i, const std::string& name);
  void Undo();
  bool CanUndo() const { return FUndo.size() > 1; }
  void ClearUndo() { FUndo.clear(); }
  const TTreeEditOperation* TopOperation() const { return FUndo.empty() ? nullptr : FUndo.back().get(); }
  int UndoDepth() const { return static_cast<int>(FUndo.size()); }

  void SetOTUName(int i, const std::string& text, bool noUndo);
  // The widest tip row: " " + display name in bold beside " " + tree name.
  int GetMaxDisplayNamesWidth();
  std::string GetDisplayName(int n) const;
  int IndexOfDisplayName(const std::string& text) const;
  std::string GetNewickTree();
  std::string GetNewickTreeDisplayNames();

  bool GetIsBranchLength() const override { return true; }
  void SetTaxonName(int n, const std::string& text) override;
  void SetBranchLength(int n, double value) override;
  void FlipCluster() override;
  void FlipAllCluster() override;
  void MakeRootOnMidPoint() override;
  void MakeRootByOutgroup(bool rearrange) override;
  void MoveRoot() override;

  // The drop target for the focused branch over the branch n: 0 where a move would change nothing or
  // break the tree (the branch itself, its ancestor's, one inside the dragged cluster, its sibling's).
  int DropTargetFor(int n) const;
  int DropTarget() const { return FDropTarget; }
  // The mouse cursor of a drag: 6 over a place that refuses the cluster, 7 over a valid drop target, 0
  // when no branch is dragged.
  int DragCursor() const { return FDragging && BranchFocused ? (FDropTarget > 0 ? 7 : 6) : 0; }
  // What the drag cursors show, in picture points: the dragged branch (its hot spot first) and the branch
  // lines of the cluster below it. False when no branch is focused.
  struct TDragImage {
    TPoint HotSpot, BranchEnd;
    std::vector<std::pair<TPoint, TPoint>> Cluster;
  };
  bool GetDragImage(TDragImage& image) const;
  void DrawFocus() override;
  bool Dragging() const { return FDragging; }
  // Mouse handling with editing on; x, y are canvas points.
  void EditMouseDown(int x, int y, bool modifierHeld);
  void EditMouseMove(int x, int y);
  void EditMouseUp(int x, int y, bool modifierHeld);

 private:
  void Push(TTreeEditKind kind, int focus, bool snapshot);
  // Records a state with other tips than the one below it and rebuilds the box from it.
  void PushAndLoad(TTreeEditKind kind, int focus, std::unique_ptr<TTreeData> tree,
                   TTreeEditOperation::TNames names, TTreeEditOperation::TNames display);
  std::unique_ptr<TTreeData> Snapshot();
  std::string NewickOf(const std::vector<std::string>& names, bool rooted);
  std::vector<std::unique_ptr<TTreeEditOperation>> FUndo;
  bool FDragging = false;
  int FDropTarget = 0;
};

}  // namespace kest
