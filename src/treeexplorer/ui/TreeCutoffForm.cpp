/*
 * Builds a modal-style form with two percentage spin edits above a help, cancel and OK toolbar. OK
 * and Cancel only close the dialog with the matching result, so the caller tests that result and
 * then reads the spin edits itself. Help opens its page and leaves the dialog open.
 */
#include "treeexplorer/ui/TreeCutoffForm.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/HelpFiles.h"
#include "core/VersionInfo.h"
#include "core/ui/DlgToolbar.h"

namespace kest {

TTreeCutoffForm::TTreeCutoffForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TreeCutoffForm"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Tree Cutoff Options"));
  resize(383, 140);
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout();
  CondensedSEdit = new QSpinBox(this);
  ConsensusSEdit = new QSpinBox(this);
  // Both percentages accept 0 to 100 and start at 50, so a caller that wants other starting values
  // sets them before showing the dialog.
  for (QSpinBox* s : {CondensedSEdit, ConsensusSEdit}) {
    s->setRange(0, 100);
    s->setValue(50);
  }
  g->addWidget(new QLabel(QStringLiteral("Cut-off Value for Condensed Tree"), this), 0, 0);
  g->addWidget(CondensedSEdit, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("%"), this), 0, 2);
  g->addWidget(new QLabel(QStringLiteral("Cut-off Value for Consensus Tree"), this), 1, 0);
  g->addWidget(ConsensusSEdit, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("%"), this), 1, 2);
  v->addLayout(g);
  const TDlgActions actions = AddHelpCancelOkToolbar(this, v);
  ToolBar1 = actions.ToolBar;
  // The panel is not returned by the toolbar helper but reached as the toolbar's parent widget, so
  // the toolbar must stay a direct child of it.
  ButtonsPanel = ToolBar1->parentWidget();
  ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
  ButtonsPanel->setFixedHeight(50);
  HelpAction = actions.Help;
  HelpAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
  CancelAction = actions.Cancel;
  OkAction = actions.Ok;
  connect(OkAction, &QAction::triggered, this, &QDialog::accept);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(HelpAction, &QAction::triggered, this, &TTreeCutoffForm::HelpActionExecute);
}

void TTreeCutoffForm::HelpActionExecute() {
  ShowHelpPageForContext(kHelpContext);
}

}  // namespace kest
