/*
 * Lays out the compute commands as a grid: a small toolbar in the first column, its label beside
 * it, and for the consensus and condensed trees a cutoff row beneath. Buttons get no action or
 * icon here; whoever owns the frame sets them up through the public members.
 */
#include "treeexplorer/ui/ComputeFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

namespace kest {

namespace {
// Returns the bar and hands its button back through the reference. The button is a child of the
// bar and goes with it. A 16-pixel icon in a 20-pixel button leaves 2 pixels on each side.
QToolBar* OneButtonBar(QWidget* parent, QToolButton*& button) {
  auto* bar = new QToolBar(parent);
  bar->setMovable(false);
  bar->setIconSize(QSize(16, 16));
  button = new QToolButton(bar);
  button->setFixedSize(20, 20);
  bar->addWidget(button);
  return bar;
}
}  // namespace

TComputeFrame::TComputeFrame(QWidget* owner) : TCollapsibleFrame(owner, QStringLiteral("Compute")) {
  setObjectName(QStringLiteral("ComputeFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  OperationToolbar = OneButtonBar(p, ComputeVaduzazeBtn);
  OperationLabel = new QLabel(QStringLiteral("Compute Vaduzaze"), p);
  DedurodaToolbar = OneButtonBar(p, DedurodaBtn);
  DedurodaLabel = new QLabel(QStringLiteral("Deduroda"), p);
  ConsensusToolbar = OneButtonBar(p, ConsensusTreeBtn);
  ConsensusLabel = new QLabel(QStringLiteral("Compute Consensus Tree"), p);
  ConsensusLabel2 = new QLabel(QStringLiteral("Cutoff Value"), p);
  ConsensusTreeCutoffSpinEdit = NewSpinEdit(p, 1, 100, 50);
  CondensedToolbar = OneButtonBar(p, CondensedTreeBtn);
  CondensedLabel = new QLabel(QStringLiteral("Compute Condensed Tree"), p);
  CondensedLabel2 = new QLabel(QStringLiteral("Cutoff Value"), p);
  CondensedTreeCutoffSpinEdit = NewSpinEdit(p, 1, 100, 50);
  int row = 0;
  for (auto [bar, label] :
       {std::pair{OperationToolbar, OperationLabel}, std::pair{DedurodaToolbar, DedurodaLabel}}) {
    g->addWidget(bar, row, 0);
    // The row advances in the second call, so bar and label share a row. The loop fills rows 0 and
    // 1; the consensus tree then takes 2 and 3, the condensed tree 4 and 5.
    g->addWidget(label, row++, 1, 1, 2);
  }
  g->addWidget(ConsensusToolbar, row, 0);
  g->addWidget(ConsensusLabel, row++, 1, 1, 2);
  g->addWidget(ConsensusLabel2, row, 1);
  g->addWidget(ConsensusTreeCutoffSpinEdit, row++, 2);
  g->addWidget(CondensedToolbar, row, 0);
  g->addWidget(CondensedLabel, row++, 1, 1, 2);
  g->addWidget(CondensedLabel2, row, 1);
  g->addWidget(CondensedTreeCutoffSpinEdit, row++, 2);
  // Spare width goes to the label column, which keeps the toolbars and cutoff boxes narrow.
  g->setColumnStretch(1, 1);
  FitHeight();
}

}  // namespace kest
