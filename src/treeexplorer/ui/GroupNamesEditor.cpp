/*
 * Runs a dialog that takes a group name, typed or copied from a list by double-click. The caller
 * fills it through SetGroupNames and SetTaxonAndGroup, and reads GetGroupName after it closes; the
 * text is returned as it stands, even when empty. The toolbar sits in no layout, so the event
 * handlers centre it by hand.
 */
#include "treeexplorer/ui/GroupNamesEditor.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/PascalRtl.h"
#include "core/VersionInfo.h"
#include "core/ui/DlgToolbar.h"

namespace kest {

TGroupNamesEditor::TGroupNamesEditor(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("GroupNamesEditor"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Group Names Editor"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);
  resize(257, 372);
  auto* v = new QVBoxLayout(this);
  GroupEditLabel = new QLabel(QStringLiteral("Group Name"), this);
  GroupEdit = new QLineEdit(this);
  GroupEditLabel->setBuddy(GroupEdit);
  NamesListBox = new QListWidget(this);
  v->addWidget(GroupEditLabel);
  v->addWidget(GroupEdit);
  v->addWidget(NamesListBox, 1);
  auto* panel = new QWidget(this);
  ToolBar1 = new QToolBar(panel);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  // Has to precede the uses of SaveAction and CancelAction below, as it supplies both.
  AddCancelOkActions(ToolBar1, CancelAction, SaveAction, "&Save");
  SaveAction->setToolTip(QStringLiteral("Save changes and close this window"));
  // The panel has no layout to size it, so the height is reserved here: a toolbar hint of 30 gives
  // at least 40.
  panel->setMinimumHeight(ToolBar1->sizeHint().height() + 10);
  v->addWidget(panel);
  connect(SaveAction, &QAction::triggered, this, &QDialog::accept);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(NamesListBox, &QListWidget::itemDoubleClicked, this, [this] { NamesListBoxDblClick(); });
}

void TGroupNamesEditor::SetGroupNames(const std::vector<std::string>& names) {
  NamesListBox->clear();
  for (const std::string& n : names) NamesListBox->addItem(QString::fromStdString(n));
}

void TGroupNamesEditor::SetTaxonAndGroup(const std::string& taxon, const std::string& group) {
  GroupEditLabel->setText(QString::fromStdString(Format("Group Name for %s", taxon)));
  GroupEdit->setText(QString::fromStdString(group));
  // With the old name selected, typing replaces it at once.
  GroupEdit->selectAll();
}

std::string TGroupNamesEditor::GetGroupName() const {
  return GroupEdit->text().toStdString();
}

void TGroupNamesEditor::NamesListBoxDblClick() {
  // The current item can be null or deselected, and then the edit keeps its text.
  if (QListWidgetItem* item = NamesListBox->currentItem(); item && item->isSelected())
    GroupEdit->setText(item->text());
}

bool TGroupNamesEditor::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    ApplyDlgButtonPictures(ToolBar1);
    // Resized after the pictures are applied, since the minimum width and the centring both use
    // the toolbar's width.
    ToolBar1->adjustSize();
    setMinimumWidth(ToolBar1->width() + 20);
    CentreToolbar(ToolBar1);
  }
  return QDialog::event(event);
}

void TGroupNamesEditor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  CentreToolbar(ToolBar1);
}

void TGroupNamesEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // rect() is in local coordinates, so its centre is half the dialog's size: at 257 wide it is
  // 128, and a parent window centred on x = 500 puts the left edge at 372.
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  CentreToolbar(ToolBar1);
}

}  // namespace kest
