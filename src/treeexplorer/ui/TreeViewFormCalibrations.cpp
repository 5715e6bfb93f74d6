// The explorer's side of the calibration editor: the add-calibration command, the editor docked beside
// the original tree, and the calibrations it hands back.
#include <QAction>
#include <QDockWidget>
#include <QTimer>
#include <algorithm>

#include "core/KestErrors.h"
#include "core/UIServices.h"
#include "tree/Calibrations.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {

// Builds the editor and its dock on the first call and returns the same editor afterwards. The
// dock starts hidden; ShowCalibrationEditor reveals it. The callbacks set here capture this
// window, so they must not run after it is gone.
TCalibrationDlg& TTreeViewForm::CalibrationDlg() {
  if (FCalibrationDlg) return *FCalibrationDlg;
  FCalibrationDock = new QDockWidget(QStringLiteral("Calibrations"), this);
  FCalibrationDock->setObjectName(QStringLiteral("CalibrationDock"));
  FCalibrationDock->setFeatures(QDockWidget::DockWidgetMovable);
  FCalibrationDlg = new TCalibrationDlg(FCalibrationDock);
  FCalibrationDlg->setWindowFlags(Qt::Widget);
  FCalibrationDock->setWidget(FCalibrationDlg);
  addDockWidget(Qt::RightDockWidgetArea, FCalibrationDock);
  FCalibrationDock->hide();
  TCalibrationDlg& e = *FCalibrationDlg;
  e.SetUsage(ceuNotifyOnClose);
  e.OnFinalizeCalibration = [this](TCalibrationTime& c) { return OriTreeBox().FinalizeCalibration(c); };
  // Shared end of an editing session, whether accepted or cancelled: the dock goes and the
  // original tree's box leaves editing mode.
  auto leave = [this] {
    FCalibrationDock->hide();
    OriTreeBox().CalibrationEditing = false;
    UndockCalibrationEditor();
  };
  e.OnCalibrationsDone = [this, leave](TCalibrations& list) {
    // When the routing call takes the list, this window's own calibrations and dock stay as they
    // are.
    if (RoutesCalibrationsDone(list)) return;
    if (!FCalibrations) FCalibrations = std::make_unique<TCalibrations>();
    FCalibrations->Assign(list);
    TTreeBox& b = OriTreeBox();
    // The box keeps this raw pointer inside TimeRangeFunc, so the list must live as long as that
    // function can be called. Assign refills the existing object, which keeps an earlier pointer
    // valid across repeated edits.
    TCalibrations* kept = FCalibrations.get();
    b.TimeRangeFunc = [kept](int node, double& lo, double& hi, bool& enabled) {
      lo = hi = -1;
      kept->GetTimesAtDisplayNode(node, lo, enabled, hi);
    };
    leave();
    b.ShowCalibratedNodeMarker = true;
    b.SetCalibrations(*FCalibrations, false);
    RepaintCurrentBox();
  };
  e.OnCancelCalibrations = [this, leave] {
    if (RoutesCalibrationsCancel()) return;
    // Once one cancel path has hidden the dock, a second cancel stops here instead of undocking
    // again.
    if (!FCalibrationDock->isVisible()) return;
    leave();
    RepaintCurrentBox();
  };
  e.OnEditorCancelled = [this, leave](TCalibrationDlg*) {
    if (RoutesCalibrationsCancel()) return;
    if (!FCalibrationDock->isVisible()) return;
    leave();
    RepaintCurrentBox();
  };
  return e;
}

void TTreeViewForm::BindCalibrationEditor() {
  if (!FCalibrationDlg) return;
  TNodeLabelAccessor labels;
  OriTreeBox().GetCurrentTreeAccessor(labels);
  FCalibrationDlg->SetTreeAccessor(std::move(labels));
}

void TTreeViewForm::ShowCalibrationEditor() {
  TCalibrationDlg& e = CalibrationDlg();
  if (!FEditorDocked) DockCalibrationEditor();
  e.SetTreeViewForm(this, &OriTreeBox());
  BindCalibrationEditor();
  FCalibrationDock->show();
  e.show();
  // Two fifths of the window, but at least 460 pixels: a width of 1000 gives 460, a width of 1500
  // gives 600.
  resizeDocks({FCalibrationDock}, {std::max(460, width() * 2 / 5)}, Qt::Horizontal);
  // The tree fits what the editor leaves of the window once the layout has settled.
  QTimer::singleShot(0, this, [this] { AutoSizeTree(true); });
}

void TTreeViewForm::ActionAddCalibrationExecute(QObject* sender) {
  TTreeBox& b = OriTreeBox();
  if (b.NoOfOTUs() == 0) return;
  TCalibrationDlg& e = CalibrationDlg();
  const bool tips = e.CalibrationType() == ctSampleTimes;
  // Tips are numbered from 1 to NoOfOTUs, internal nodes above that: with 10 tips, index 11 is the
  // first accepted.
  if (!tips && !(b.NodeFocused && b.FocusIndex > b.NoOfOTUs())) {
    UI().ShowMessage("Please select an internal node in the tree for adding calibration time constraints");
    return;
  }
  if (tips) {
    // A focused branch leading to a tip counts as choosing that tip, so focus moves to the node
    // before the leaf test.
    if (b.BranchFocused && b.FocusIndex >= 1 && b.FocusIndex <= b.NoOfOTUs()) b.FocusOnNode(b.FocusIndex);
    if (!b.IsOTUFocused()) {
      UI().ShowMessage("Please select a leaf node in the tree for adding sample times");
      return;
    }
    if (b.FocusedNodeIsOutgroup()) {
      UI().ShowMessage("Calibrations cannot be applied to outroup nodes");
      return;
    }
  }
  if (!FCalibrationDock->isVisible()) {
    ShowCalibrationEditor();
    // The kept list is loaded only into an empty editor, so entries already there are not
    // replaced.
    if (FCalibrations && e.GetCalibrationCount() == 0) e.SetCalibrations(*FCalibrations);
  }
  b.ShowCalibratedNodeMarker = true;
  const int node = b.FocusIndex;
  if (tips)
    e.AddTipCalibration(sender, node, b.Node(node)->name);
  else
    e.AddNodeCalibration(sender, node);
  RepaintCurrentBox();
}

}  // namespace kest
