// Collapsing lineages, naming and clearing node labels, the tip-name search box and the marker button of the
// explorer's side toolbar.
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <initializer_list>
#include <limits>

#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/FindDlg.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/TreeSessionFile.h"
#include "treeexplorer/ui/CollapseNodesFrame.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/NodeStatsFrame.h"
#include "treeexplorer/ui/TaxaNamesFrame.h"
#include "treeexplorer/ui/TreeExplorerHost.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {

namespace {

// The first value whose bound the tree's taxa do not exceed; 250 beyond the last bound.
struct TTaxaBound {
  int MaxTaxa;
  int Value;
};

// The bounds are inclusive and must be listed in ascending order, because the first match wins.
// With the cluster sizes below, 10 taxa give 2, 11 give 10, and 4001 pass every bound and give
// 250.
int ValueForTaxa(int taxa, std::initializer_list<TTaxaBound> bounds) {
  for (const TTaxaBound& b : bounds)
    if (taxa <= b.MaxTaxa) return b.Value;
  return 250;
}

int ClusterSizeFor(int taxa) {
  return ValueForTaxa(taxa, {{10, 2}, {100, 10}, {500, 20}, {1000, 50}, {2000, 100}, {4000, 200}});
}

// Finer than the sizes for small trees: 60 taxa start at a size of 10 but move in steps of 5.
int ClusterStepFor(int taxa) {
  return ValueForTaxa(
      taxa, {{20, 1}, {50, 2}, {75, 5}, {100, 10}, {500, 20}, {1000, 50}, {2000, 100}, {4000, 200}});
}

// Runs a handler on a control's change; a raised failure goes to the error handler.
template <typename Sender, typename... Args>
void Route(Sender* control, void (Sender::*signal)(Args...), TTreeViewFormSideToolbar* bar,
           void (TTreeViewFormSideToolbar::*handler)(QObject*)) {
  // The bar is the context object, so Qt drops the connection when the bar is destroyed. The
  // signal's own arguments are not used; the handler receives the control and reads its value from
  // there.
  QObject::connect(control, signal, bar, [bar, control, handler] {
    try {
      (bar->*handler)(control);
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(e.what());
    }
  });
}

}  // namespace

// The frame is loaded before its controls are connected, so the starting values set off none of
// the handlers below. Calling this twice on the same frames would connect them twice.
void TTreeViewFormSideToolbar::WireCollapseLabelsAndSearch() {
  TCollapseNodesFrame* c = CollapseNodesFrame;
  LoadCollapseNodesFrame();
  // Both boxes go straight to ApplyCollapseNodes. CollapseNodesNotify returns when collapsing is
  // unticked, so through it the compression would never be cleared.
  for (QCheckBox* b : {c->CollapseNodesChbx, c->ShowClusterSizeCheckbox})
    connect(b, &QCheckBox::toggled, this, [this] {
      try {
        ApplyCollapseNodes();
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
  for (QRadioButton* r : {c->CollapseGroupsBtn, c->CollapseSizeBtn, c->CollapseByDiffBtn})
    connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
      // The button being unchecked reports too; only the newly chosen one applies.
      if (!on) return;
      try {
        CollapseNodesNotify(r);
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
  Route(c->ClusterSizeSpinEdit, &QSpinBox::valueChanged, this,
        &TTreeViewFormSideToolbar::CollapseNodesNotify);
  Route(c->CollapseBranchesCutoffSpinEdit, &QDoubleSpinBox::valueChanged, this,
        &TTreeViewFormSideToolbar::CollapseNodesNotify);
  // The type is named because clicked belongs to QAbstractButton while the control is a derived
  // button; deduction from both would conflict.
  Route<QAbstractButton>(NodeStatsFrame->AutoNameNodesBtn, &QAbstractButton::clicked, this,
                         &TTreeViewFormSideToolbar::AutoNameNodesNotify);
  Route<QAbstractButton>(NodeStatsFrame->ClearNodeLabelsBtn, &QAbstractButton::clicked, this,
                         &TTreeViewFormSideToolbar::ClearNodeLabelsNotify);
  Route<QAbstractButton>(TaxaNamesFrame->EditMarkersBtn, &QAbstractButton::clicked, this,
                         &TTreeViewFormSideToolbar::EditMarkersNotify);
  CommonlyUsedToolsFrame->SearchResultsLabel->clear();
  CommonlyUsedToolsFrame->OnFindNext = [this](QObject* sender) {
    try {
      SearchTipNamesNotify(sender);
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(e.what());
    }
  };
}

void TTreeViewFormSideToolbar::LoadCollapseNodesFrame() {
  TCollapseNodesFrame* c = CollapseNodesFrame;
  // Keeps handlers that test the lock from acting on these values if the controls are already
  // connected.
  const TSideToolbarGuard hold(FLock);
  const double smallest = Box().GetMinPositiveBranchLength();
  QDoubleSpinBox* cut = c->CollapseBranchesCutoffSpinEdit;
  // Must come before setValue, because the spin box rounds to its decimals and a tiny branch
  // length would become 0. A magnitude of -3 gives 6 decimals; 1 or more gives the minimum of 2.
  cut->setDecimals(std::max(2, 3 - DecimalMagnitude(smallest)));
  cut->setRange(0, std::numeric_limits<double>::max());
  cut->setValue(smallest);
  cut->setSingleStep(static_cast<double>(SpinIncrementForValue(smallest)));
  const int taxa = Box().NoOfOTUs();
  QSpinBox* size = c->ClusterSizeSpinEdit;
  // Also set before the value: 3000 taxa give a size of 200, which Qt's default maximum of 99
  // would cut down. The lower limit is kept as it is.
  size->setRange(size->minimum(), std::numeric_limits<int>::max());
  size->setValue(ClusterSizeFor(taxa));
  size->setSingleStep(ClusterStepFor(taxa));
}

// Applies the state of the whole frame, whichever control changed. Unticking clears the automatic
// compression, and otherwise the chosen mode decides which value is read. With no mode chosen, the
// tree is only repainted.
void TTreeViewFormSideToolbar::ApplyCollapseNodes() {
  if (IsSideToolbarLocked()) return;
  TCollapseNodesFrame* c = CollapseNodesFrame;
  TTreeBox& box = Box();
  if (!c->CollapseNodesChbx->isChecked()) {
    box.ClearAutoCompression(true);
    Repaint();
    return;
  }
  box.ShowCompressedClusterSize = c->ShowClusterSizeCheckbox->isChecked();
  if (c->CollapseGroupsBtn->isChecked())
    box.AutoCompressGroups();
  else if (c->CollapseByDiffBtn->isChecked())
    box.AutoCompressSimilarSeqs(c->CollapseBranchesCutoffSpinEdit->value());
  else if (c->CollapseSizeBtn->isChecked())
    box.AutoCompressClusters(c->ClusterSizeSpinEdit->value());
  Repaint();
}

void TTreeViewFormSideToolbar::CollapseNodesNotify(QObject* sender) {
  TCollapseNodesFrame* c = CollapseNodesFrame;
  if (!c->CollapseNodesChbx->isChecked()) return;
  // Each spin box counts only in its own mode. Changing the cluster size while collapsing by group
  // does nothing now, and the new size is read once that mode is chosen.
  if (sender == c->ClusterSizeSpinEdit && !c->CollapseSizeBtn->isChecked()) return;
  if (sender == c->CollapseBranchesCutoffSpinEdit && !c->CollapseByDiffBtn->isChecked()) return;
  ApplyCollapseNodes();
}

// Shared by naming and clearing; the member pointer selects the operation run on the box. The lock
// is held while the check box is set, so ShowInternalNodeNames is assigned directly instead of
// through that box's handler. The inner block releases the lock before the repaint.
void TTreeViewFormSideToolbar::ChangeNodeLabels(QObject* sender, void (TTreeCustomControl::*change)(),
                                                bool shown) {
  AsButton(sender);
  {
    const TSideToolbarGuard hold(FLock);
    (Box().*change)();
    NodeStatsFrame->DisplayNodeLabelsChBox->setEnabled(true);
    NodeStatsFrame->DisplayNodeLabelsChBox->setChecked(shown);
    Box().ShowInternalNodeNames = shown;
  }
  Repaint();
}

void TTreeViewFormSideToolbar::AutoNameNodesNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  ChangeNodeLabels(sender, &TTreeCustomControl::NumberInternalNodes, true);
}

void TTreeViewFormSideToolbar::ClearNodeLabelsNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  ChangeNodeLabels(sender, &TTreeCustomControl::ClearInternalNodeLabels, false);
  // The tables are refreshed only while the info action is checked.
  if (FForm.Action("ActionInfo")->isChecked()) RefreshInfoTables();
}

void TTreeViewFormSideToolbar::SearchTipNamesNotify(QObject*) {
  TCommonlyUsedToolsFrame* q = CommonlyUsedToolsFrame;
  const std::string query = q->SearchTipNamesEdit->text().toStdString();
  // CompareText ignores case, so "homo" after "Homo" goes on from the last match instead of
  // starting a new search.
  const bool isNew = CompareText(query, q->LastSearchText) != 0;
  q->LastSearchText = query;
  int focused = q->LastFocusedMatch;
  const int count = Box().FindTaxonName(query, true, focused, isNew, true);
  q->SetSearchResults(count, focused);
  // Keeps the find dialog's text the same as the search box, if that dialog has been made.
  if (TFindDlg* find = FForm.FindDlg()) find->TaxaNameEdit->setText(q->SearchTipNamesEdit->text());
}

void TTreeViewFormSideToolbar::EditMarkersNotify(QObject* sender) {
  AsButton(sender);
  FForm.FormatLabelsItemClick();
}

}  // namespace kest
