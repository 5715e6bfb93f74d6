/*
 * Offers a spin edit for the number of the tree to show, and hides itself when there is only one.
 */
#include "treeexplorer/ui/MultiTreesFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <climits>

#include "core/PascalRtl.h"

namespace kest {

TMultiTreesFrame::TMultiTreesFrame(QWidget* owner) : TCollapsibleFrame(owner, QStringLiteral("Select Tree")) {
  setObjectName(QStringLiteral("MultiTreesFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  TreeNumSEdit = NewSpinEdit(p, 1, INT_MAX, 1);
  NumTreesLabel = new QLabel(QStringLiteral("out of 100"), p);
  AddFormRow(g, QStringLiteral("Showing Tree #"), TreeNumSEdit);
  AddFormRow(g, {}, NumTreesLabel);
  FitHeight();
}

// Signals are blocked, so nothing connected to the spin edit hears of the reset to 1. A count of 5
// gives the range 1 to 5 and a visible frame. A count of 0 still keeps a maximum of 1, since a
// lower one would pull the minimum down too.
void TMultiTreesFrame::SetNumTrees(int count) {
  const QSignalBlocker block(TreeNumSEdit);
  TreeNumSEdit->setMaximum(std::max(count, 1));
  TreeNumSEdit->setValue(1);
  NumTreesLabel->setText(QString::fromStdString(Format("out of %d trees", count)));
  setVisible(count > 1);
}

}  // namespace kest
