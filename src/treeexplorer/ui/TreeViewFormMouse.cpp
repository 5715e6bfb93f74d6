// What a press, a release and a drag on the shown tree mean for the explorer, drag-to-resize, the taxon
// search highlight and jumps to a node, and the feedback while a large tree is drawn.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>

#include "core/UIServices.h"
#include "treedraw/RebuildTreeProgress.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/ExplorerViewRules.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormAncestors.h"

namespace kest {

namespace {

// Hands a view's mouse events to the window, which says whether it takes each over.
class TTreeBoxMouse : public QObject {
 public:
  // The predicate is kept by value, so whatever it captures must live as long as this filter
  // object.
  TTreeBoxMouse(std::function<bool(QEvent*)> take, QObject* parent)
      : QObject(parent), FTake(std::move(take)) {}

 protected:
  // Returning true stops the event before the viewport sees it; returning false lets the view
  // handle it as usual. A double click is an event type of its own and goes past the callback.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
      return QObject::eventFilter(watched, event);
    return FTake(event);
  }

 private:
  std::function<bool(QEvent*)> FTake;
};

}  // namespace

// The window acts on what the box hit, and in resize mode it takes the mouse over (the box neither
// focuses nor scrolls while the tree is resized).
bool TTreeViewForm::TreeMouseEvent(QEvent* event) {
  // While the window ignores the mouse, the event still reaches the box, since false means not
  // taken over.
  if (FIgnoreMouse) return false;
  const QEvent::Type t = event->type();
  // The cast holds because the filter passes on nothing but presses, releases and moves.
  auto* m = static_cast<QMouseEvent*>(event);
  const QPoint p = m->position().toPoint();
  // Read before the event is handled, because a release that ends the drag also leaves resize
  // mode. Read afterwards, the mode would already be off and the box would get a release whose
  // press it never saw.
  const bool resize = IsResizeMode();
  if (t == QEvent::MouseButtonPress) {
    TreeMouseDown(m->button(), p);
    return resize;
  }
  if (t == QEvent::MouseMove) {
    if (FDragging) {
      TreeDragOver(p, m->buttons() & Qt::LeftButton);
      return true;
    }
    // The armed tool keeps its cursor; the box would show its label cursors.
    return FToolCursor != 0 && m->buttons() == Qt::NoButton;
  }
  TreeMouseUp(m->button(), p);
  return resize;
}

void TTreeViewForm::InstallBoxHandlers(TTreeBox& box, QWidget* view) {
  // The view must be a TTreePictureWidget; the cast does not check it.
  auto* w = static_cast<TTreePictureWidget*>(view);
  // The filter sits on the viewport, so positions arrive in viewport coordinates. Its parent is
  // the view, which deletes it along with itself.
  w->viewport()->installEventFilter(new TTreeBoxMouse([this](QEvent* e) { return TreeMouseEvent(e); }, w));
  // A new view shows the armed tool's cursor too.
  if (FToolAction) ArmTool(FToolAction, FToolCursor);
  TTreeBox* b = &box;
  box.Subscribe(this, [this, b](TTreeCustomControl&, TBoxChange what) {
    // Iterates over a copy, so an observer that adds or removes itself while being told does not
    // upset the loop.
    for (ITreeBoxObserver* o : std::vector<ITreeBoxObserver*>(FBoxObservers)) o->BoxChanged(*b, what);
  });
  box.OnBuildStart = [this, b] { BeginLargeTreeDraw(*b); };
  box.OnBuildDone = [this] { EndLargeTreeDraw(); };
  box.OnProgress = [this, b](int percent) { DrawProgress(*b, percent); };
  box.OnDrawingState = [this, b](int stage) { DrawStatus(*b, stage); };
  // The bar is made with the first box and shared by those that follow.
  if (!FDrawProgress) {
    FDrawProgress = new QProgressBar(this);
    FDrawProgress->setObjectName(QStringLiteral("ProgressBar"));
    FDrawProgress->setRange(0, 100);
    FDrawProgress->setValue(0);
    FDrawProgress->setMaximumWidth(160);
    statusBar()->addPermanentWidget(FDrawProgress);
    // Shown only while a tree large enough to report its drawing is drawn.
    FDrawProgress->hide();
  }
}

// ---- Press, release and click ----

void TTreeViewForm::TreeMouseDown(Qt::MouseButton button, QPoint p) {
  try {
    TTreeBox* b = FCurrent;
    if (!b || b->NoOfOTUs() == 0) return;
    // The press point and the four sizes are the base of the whole drag. TreeDragOver computes
    // from them on each move instead of adding to the current size.
    FPressPoint = p;
    FLastDragPoint = p;
    FSavedPixelsPerOTU = b->PixelsPerOTU();
    FSavedTreeWidth = b->TreeWidth();
    FSavedTreeHeight = b->GetTreeHeight();
    FSavedRadius = b->Radius;
    if (button == Qt::RightButton) {
      // The popup menu acts on what lies under the press.
      if (!b->FocusOnNodeAtPoint(p.x(), p.y()) && !b->FocusOnBranchAtPoint(p.x(), p.y()))
        b->NameHitTest(p.x(), p.y());
      RepaintCurrentBox();
    }
    // The FDragging check keeps a second left press from restarting the drag and its rebuild
    // count.
    if (IsResizeMode() && button == Qt::LeftButton && !FDragging) {
      FDragging = true;
      FDragRebuilds = 0;
    }
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred in the mouse down procedure: ") + e.what());
  }
}

void TTreeViewForm::TreeMouseUp(Qt::MouseButton button, QPoint p) {
  try {
    // In resize mode a release can only end the drag; it opens no popup menu and applies no tool.
    if (IsResizeMode()) {
      if (FDragging) TreeEndDrag();
      return;
    }
    if (button == Qt::RightButton) {
      if (!FCurrent) return;
      // The popup items are set for the focus left by the press, just before the menu is shown.
      Action("ActionEditTaxonName")->setEnabled(FCurrent->IsNameFocused());
      Action("ActionTimesFont")->setEnabled(FCurrent == RizIvozTreeBox());
      FAncestors->PrepareCharStatePopup(*FTreePopupMenu);
      if (QWidget* view = CurrentTreeView()) FTreePopupMenu->popup(view->mapToGlobal(p));
      return;
    }
    ApplyClick();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred in the mouse up procedure: ") + e.what());
  }
}

void TTreeViewForm::ApplyClick() {
  TTreeBox* b = FCurrent;
  // The filter calls this before the view gets the release, so the focus tested here is the one
  // the press left behind. Index 0 or below means there is nothing to act on.
  if (!b || FIgnoreMouse || !((b->NodeFocused || b->BranchFocused) && b->FocusIndex > 0)) return;
  // ActionPoint is the plain selecting tool, so a click with it triggers nothing further.
  if (FToolAction && FToolAction != Action("ActionPoint")) FToolAction->trigger();
}

// ---- Resize mode and the drag ----

bool TTreeViewForm::IsResizeMode() const {
  // The mode is kept in the action's data, 151 for on and 152 for off, and not in FResizing, which
  // the drag also sets and clears.
  return Action("ActionResize")->data().toInt() == 151;
}

void TTreeViewForm::BeginResizeMode() {
  FResizing = true;
  if (FCurrent) FCurrent->BeginResizeMode();
  Action("ActionPoint")->setChecked(false);
  Action("ActionResize")->setData(151);
}

void TTreeViewForm::EndResizeMode() {
  try {
    FResizing = false;
    // The mode is switched off before the rebuild, so an exception further down does not leave the
    // window in resize mode.
    Action("ActionResize")->setData(152);
    ArmTool(Action("ActionPoint"), 0);
    if (TTreeBox* b = FCurrent) {
      b->EndResizeMode();
      b->ApplyNodeAttributes();
      b->BuildTree();
      b->AutoSize = true;
      // The scroll range is updated last, after the tree has been built at its new size.
      b->UpdateScrollRange();
    }
    RepaintCurrentBox();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error occurred after resizing: ") + e.what());
  }
}

void TTreeViewForm::TreeDragOver(QPoint p, bool primaryDown) {
  try {
    FResizing = true;
    TTreeBox* b = FCurrent;
    if (!b || !IsResizeMode()) return;
    // The distance is taken from the last point acted on, not from the press. Small moves inside
    // the zone leave that point where it is, so a slow drag still adds up and gets through.
    if (InDragDeadZone({FLastDragPoint.x(), FLastDragPoint.y()}, {p.x(), p.y()})) return;
    // Offsets count from the press. With a saved width of 400 and a press at x 100, a move to 130
    // gives 430 and a further move to 150 gives 450, not 480.
    const int dx = p.x() - FPressPoint.x(), dy = p.y() - FPressPoint.y();
    const bool rebuild = !DragRebuildsAtEnd(b->NoOfOTUs());
    FLastDragPoint = p;
    // In the traditional style a vertical move changes the taxon spacing and a horizontal one the
    // width. In the radiation style both add to one size, so dx 30 and dy -10 widen the tree by
    // 20. The remaining styles change the radius.
    if (b->TreeStyle() == tsTraditional) {
      if (primaryDown) {
        b->SetPixelsPerOTU(DragPixelsPerTaxon(b->PixelsPerOTU(), FSavedPixelsPerOTU, dy));
        b->SetTreeWidth(FSavedTreeWidth + dx);
      }
    } else if (b->TreeStyle() == tsRadiation) {
      b->SetTreeWidth(FSavedTreeWidth + dx + dy);
    } else {
      b->Radius = DragCircleRadius(b->Radius, FSavedRadius, dx, dy);
    }
    // Trees for which DragRebuildsAtEnd holds only take the new sizes here; TreeEndDrag builds
    // them once.
    if (rebuild) {
      b->BuildTree();
      ++FDragRebuilds;
    }
    RepaintCurrentBox();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error during the drag operation") + e.what());
  }
}

void TTreeViewForm::TreeEndDrag() {
  try {
    // Cleared before the final build, because DrawProgress and DrawStatus stay silent while
    // FDragging is set.
    FDragging = false;
    FResizing = false;
    if (TTreeBox* b = FCurrent; b && DragRebuildsAtEnd(b->NoOfOTUs())) {
      b->BuildTree();
      ++FDragRebuilds;
    }
    if (IsResizeMode()) EndResizeMode();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred when dragging over the tree: ") + e.what());
  }
}

// ---- Search and jumps ----

void TTreeViewForm::SearchTaxon(const std::string& name, bool highlight) {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  b->ScrollToTaxon(name);
  if (highlight) {
    // The old highlight is found through FLastSearchedTaxon, so it must be cleared before that
    // name is replaced. If the new name is not found, the old highlight is gone and the stored
    // name stays.
    if (name != FLastSearchedTaxon) ClearSearchHighlight();
    const int n = b->FindTaxonIndex(name);
    if (n > 0) {
      b->HighlightNode(n, true, 0xFF0000);
      FLastSearchedTaxon = name;
      b->FocusOnName(n);
    }
  }
  RepaintCurrentBox();
}

// True means there was a searched name and a current tree, even if that tree does not hold the
// taxon. The index is looked up by name again because the current tree may have changed since the
// search.
bool TTreeViewForm::ClearSearchHighlight() {
  if (FLastSearchedTaxon.empty() || !FCurrent) return false;
  const int n = FCurrent->FindTaxonIndex(FLastSearchedTaxon);
  // White clears it.
  if (n > 0) FCurrent->HighlightNode(n, false, 0xFFFFFF);
  return true;
}

void TTreeViewForm::GoToNode(int index, bool highlight) {
  TTreeBox* b = FCurrent;
  // Node indexes run from 1 to GetNoOfNodes, both included; anything else is ignored.
  if (index == -1 || !b || index < 1 || index > b->GetNoOfNodes()) return;
  auto* view = static_cast<TTreePictureWidget*>(CurrentTreeView());
  const TRect r = b->GetNamePosition(index);
  if (view) view->ScrollTo(r.Left, r.Top);
  if (highlight) {
    ClearSearchHighlight();
    b->HighlightNode(index, true, 0xFF0000);
    b->FocusOnNode(index);
  }
  RefreshCurrentBox();
}

void TTreeViewForm::ScrollToNode(int index) {
  TTreeBox* b = FCurrent;
  auto* view = static_cast<TTreePictureWidget*>(CurrentTreeView());
  if (!b || !view || index < 1 || index > b->GetNoOfNodes()) return;
  // When the viewport is more than four times the picture in both directions, the node is focused
  // instead of scrolled to. A picture 200 high needs a viewport of at least 801, and the width
  // must pass the same test.
  if (view->viewport()->height() > b->PictureHeight * 4 && view->viewport()->width() > b->PictureWidth * 4) {
    b->FocusOnNode(index);
  } else {
    const TRect r = b->GetNamePosition(index);
    view->ScrollTo(r.Left / 2, r.Top / 2);
  }
  RepaintCurrentBox();
}

// ---- Drawing feedback ----

void TTreeViewForm::BeginLargeTreeDraw(TTreeBox&) {
  FDrawingFlag = true;
  if (FCurrent && DrawingSuspendsActions(FCurrent->NoOfOTUs())) FActionsSuspended = true;
}

void TTreeViewForm::EndLargeTreeDraw() {
  FDrawingFlag = false;
  // Runs after each build that reports its end, whatever the tree's size, and enables all
  // top-level menus.
  for (QAction* a : menuBar()->actions()) a->setEnabled(true);
  if (FDrawProgress) {
    FDrawProgress->setValue(0);
    FDrawProgress->hide();
  }
}

void TTreeViewForm::DrawProgress(TTreeBox& box, int percent) {
  if (!DrawingShowsProgress(box.NoOfOTUs()) || FDragging || !FDrawProgress) return;
  FDrawProgress->show();
  // A percentage above 100 is shown as 100, since the bar would not accept a value outside its
  // range.
  FDrawProgress->setValue(std::min(percent, 100));
  // Paints at once instead of queueing an update for the event loop.
  FDrawProgress->repaint();
}

void TTreeViewForm::DrawStatus(TTreeBox& box, int stage) {
  if (!DrawingShowsProgress(box.NoOfOTUs()) || FDragging) return;
  statusBar()->showMessage(
      QString::fromStdString(TRebuildTreeProgress::StageText(static_cast<uint8_t>(stage))));
  // Stage 0 also empties the bar, so the next drawing starts from zero.
  if (stage == 0 && FDrawProgress) FDrawProgress->setValue(0);
}

}  // namespace kest
