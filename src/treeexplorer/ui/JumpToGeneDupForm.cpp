/*
 * Shows how many gene duplications and speciations a tree has and lets the user move from one to
 * the next. The tree behind TreeBox holds the focus, and the labels and status line are read back
 * from it. The four actions all run through Step, which looks up an event, writes its ordinal,
 * refreshes the status and finally hands the node index to OnJump. TreeBox must be set before the
 * dialog is shown, because showEvent fills the counts from it; while it is null, filling and
 * stepping do nothing.
 */
#include "treeexplorer/ui/JumpToGeneDupForm.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"
#include "treeexplorer/GeneDupNavigation.h"

namespace kest {

namespace {

// Adding the action to the owner makes its shortcut work across the dialog, even for an action
// that no button shows. An empty shortcut or hint skips its setter; without a hint Qt derives the
// tooltip from the caption.
QAction* NewAction(QWidget* owner, const char* caption, const char* shortcut, const char* hint) {
  auto* a = new QAction(QString::fromLatin1(caption), owner);
  if (*shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  if (*hint) a->setToolTip(QString::fromLatin1(hint));
  owner->addAction(a);
  return a;
}

// Hands the two value labels back through the reference parameters, so the caller's fields are set
// by this call. The actions must already exist: the buttons take text, tooltip and enabled state
// from them, so disabling an action also greys its button.
QGroupBox* EventGroup(QWidget* owner, const char* title, QLabel*& count, QLabel*& current, QAction* prev,
                      QAction* next) {
  auto* box = new QGroupBox(QString::fromLatin1(title), owner);
  auto* g = new QGridLayout(box);
  count = new QLabel(QStringLiteral("0"), box);
  current = new QLabel(QStringLiteral("-"), box);
  count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  current->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  g->addWidget(new QLabel(QStringLiteral("Count:"), box), 0, 0);
  g->addWidget(count, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Current Index:"), box), 1, 0);
  g->addWidget(current, 1, 1);
  auto* p = new QToolButton(box);
  p->setDefaultAction(prev);
  auto* n = new QToolButton(box);
  n->setDefaultAction(next);
  n->setLayoutDirection(Qt::RightToLeft);
  g->addWidget(p, 2, 0);
  g->addWidget(n, 2, 1);
  return box;
}

}  // namespace

TJumpToGeneDupForm::TJumpToGeneDupForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("JumpToGeneDupForm"));
  setWindowTitle(QStringLiteral("Gene Duplication \\ Speciation Events"));
  resize(220, 295);
  setModal(false);
  NextGeneDupAction = NewAction(this, "Next", "F3", "Jump to the next gene duplication event");
  PrevGeneDupAction = NewAction(this, "Previous", "Shift+F3", "Jump to the previous gene duplication event");
  NextSpeciationAction = NewAction(this, "Next", "F5", "Jump to the next speciation event");
  PrevSpeciationAction = NewAction(this, "Previous", "Shift+F5", "Jump to the previous speciation event");
  QuitAction = NewAction(this, "Done", "", "Close this dialog");
  CloseAction = NewAction(this, "Close", "Ctrl+S", "");
  SetDlgImageIndex(CloseAction, kDlgImageClose);
  auto* v = new QVBoxLayout(this);
  v->addWidget(EventGroup(this, "Gene Duplications", GeneDupCountLbl, GeneDupCurrentLbl, PrevGeneDupAction,
                          NextGeneDupAction));
  v->addWidget(EventGroup(this, "Speciations", SpeciationsCountLbl, SpeciationsCurrentLbl,
                          PrevSpeciationAction, NextSpeciationAction));
  // The toolbar is a child of a plain widget with no layout, which leaves its position free for
  // FormResize to set.
  auto* bar = new QWidget(this);
  bar->setFixedHeight(40);
  ToolBar1 = new QToolBar(bar);
  ToolBar1->addAction(CloseAction);
  v->addWidget(bar);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  v->addWidget(StatusBar1);
  connect(NextGeneDupAction, &QAction::triggered, this, &TJumpToGeneDupForm::NextGeneDupActionExecute);
  connect(PrevGeneDupAction, &QAction::triggered, this, &TJumpToGeneDupForm::PrevGeneDupActionExecute);
  connect(NextSpeciationAction, &QAction::triggered, this, &TJumpToGeneDupForm::NextSpeciationActionExecute);
  connect(PrevSpeciationAction, &QAction::triggered, this, &TJumpToGeneDupForm::PrevSpeciationActionExecute);
  // Both actions hide the dialog and do not destroy it, so it can be shown again with its labels
  // and actions in place.
  connect(QuitAction, &QAction::triggered, this, &QWidget::hide);
  connect(CloseAction, &QAction::triggered, this, &QWidget::hide);
}

// Runs at each showing. With no speciations the count reads "-" and both speciation actions are
// disabled, which covers their buttons and the F5 shortcuts too. UpdateStatus comes last because
// it replaces the current ordinal with "-" when the focused node is not an event of that kind.
void TJumpToGeneDupForm::FormShow() {
  if (!TreeBox) return;
  GeneDupCountLbl->setText(QString::number(TreeBox->GetNumGeneDups()));
  GeneDupCurrentLbl->setText(QString::number(FocusedEventOrdinal(*TreeBox, tekGeneDup)));
  if (TreeBox->GetNumSpeciations() < 1) {
    SpeciationsCountLbl->setText(QStringLiteral("-"));
    NextSpeciationAction->setEnabled(false);
    PrevSpeciationAction->setEnabled(false);
  } else {
    SpeciationsCountLbl->setText(QString::number(TreeBox->GetNumSpeciations()));
  }
  UpdateStatus();
}

// The pictures can change the toolbar's size, so it is measured and placed again after they are
// applied.
void TJumpToGeneDupForm::FormActivate() {
  ApplyDlgButtonPictures(ToolBar1);
  FormResize();
}

void TJumpToGeneDupForm::FormResize() {
  QWidget* container = ToolBar1->parentWidget();
  ToolBar1->adjustSize();
  // Centring applies only while the bar is narrower than its container; a wider bar stays where it
  // is.
  if (ToolBar1->width() < container->width()) CentreToolbar(ToolBar1);
}

// Shared by the four actions: geneDup picks the kind of event and forward the direction. If
// nothing is found, the message is shown and the labels, status and stored position stay as they
// were.
void TJumpToGeneDupForm::Step(bool geneDup, bool forward, QLabel* indexLabel, const char* notFound) {
  if (!TreeBox) return;
  const TFoundEvent found = FindEventNode(*TreeBox, geneDup ? tekGeneDup : tekSpeciation, forward);
  if (!found.Found) {
    UI().ShowMessage(notFound);
    return;
  }
  FLastOrdinal = found.Ordinal;
  FLastIndex = found.Index;
  indexLabel->setText(QString::number(found.Ordinal));
  // Must follow the label text: for an event kind that is not focused it puts "-" back. After a
  // step to a node that is only a speciation, the speciation label keeps its ordinal and the
  // duplication label turns to "-".
  UpdateStatus();
  if (OnJump) OnJump(found.Index);
}

void TJumpToGeneDupForm::NextGeneDupActionExecute() {
  Step(true, true, GeneDupCurrentLbl, "Oops! No gene duplications found in the tree");
}

void TJumpToGeneDupForm::PrevGeneDupActionExecute() {
  Step(true, false, GeneDupCurrentLbl, "Oops! No gene duplication events found in the tree");
}

void TJumpToGeneDupForm::NextSpeciationActionExecute() {
  Step(false, true, SpeciationsCurrentLbl, "Oops! No speciation events found in the tree");
}

void TJumpToGeneDupForm::PrevSpeciationActionExecute() {
  Step(false, false, SpeciationsCurrentLbl, "Oops! No speciation events found in the tree");
}

// The two tests are independent. A node that is both kinds keeps both ordinals, and the speciation
// message replaces the duplication one; with neither, the message is cleared.
void TJumpToGeneDupForm::UpdateStatus() {
  if (!TreeBox) return;
  const bool dup = TreeBox->IsGeneDupFocused(), speciation = TreeBox->IsSpeciationFocused();
  if (dup)
    StatusBar1->showMessage(QStringLiteral("Focused on gene duplication event"));
  else
    GeneDupCurrentLbl->setText(QStringLiteral("-"));
  if (speciation)
    StatusBar1->showMessage(QStringLiteral("Focused on speciation event"));
  else
    SpeciationsCurrentLbl->setText(QStringLiteral("-"));
  if (!dup && !speciation) StatusBar1->clearMessage();
}

void TJumpToGeneDupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Puts the dialog's centre on the parent's. For a parent at (100, 100) of 800 by 600 the centre
  // is (499, 399); a 220 by 295 dialog has its own centre at (109, 147), so it moves to (390,
  // 252).
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
  FormShow();
}

void TJumpToGeneDupForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

bool TJumpToGeneDupForm::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(event);
}

}  // namespace kest
