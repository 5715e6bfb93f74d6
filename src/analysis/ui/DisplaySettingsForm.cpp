/*
 * Builds a modeless dialog that edits the toolbar picture settings of an IDisplaySettingsHost and
 * hands over each change at once, so there is no apply or cancel step. Values travel from the host
 * to the controls in LoadFromHost, which the constructor runs once and showEvent repeats at each
 * showing. They travel back through one handler per control, which calls one host setter. Loading
 * blocks the controls' signals, so reading the host does not write to it. FUpdating keeps the two
 * radio handlers from running inside one another.
 */
#include "analysis/ui/DisplaySettingsForm.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/VersionInfo.h"

namespace kest {

TDisplaySettingsForm::TDisplaySettingsForm(IDisplaySettingsHost& host, QWidget* owner)
    : QDialog(owner), FHost(host) {
  setObjectName(QStringLiteral("DisplaySettingsForm"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Display Settings"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Main Form"), this);
  group->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(QStringLiteral("Toolbar Buttons"), group), 0, 0);
  // Both radio buttons have the group box as parent, and that alone makes them exclude each other;
  // under different parents both could be checked.
  FDefaultImagesBtn = new QRadioButton(QStringLiteral("Default Size"), group);
  FDefaultImagesBtn->setObjectName(QStringLiteral("DefaultImagesBtn"));
  FLargeImagesBtn = new QRadioButton(QStringLiteral("Large Size"), group);
  FLargeImagesBtn->setObjectName(QStringLiteral("LargeImagesBtn"));
  grid->addWidget(FDefaultImagesBtn, 1, 0);
  grid->addWidget(FLargeImagesBtn, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Other Images"), group), 2, 0);
  FScaledIconsCbox = new QCheckBox(QStringLiteral("Scaled"), group);
  FScaledIconsCbox->setObjectName(QStringLiteral("ScaledIconsCbox"));
  FScaledIconsCbox->setToolTip(
      QStringLiteral("Scale the size of icons according to the current system resolution"));
  FStretchedIconsCbox = new QCheckBox(QStringLiteral("Stretch To Full Size"), group);
  FStretchedIconsCbox->setObjectName(QStringLiteral("StretchedIconsCbox"));
  FStretchedIconsCbox->setToolTip(QStringLiteral("Stretch icons to the maximum size"));
  FProportionalCbox = new QCheckBox(QStringLiteral("Keep Proportional"), group);
  FProportionalCbox->setObjectName(QStringLiteral("ProportionalCbox"));
  grid->addWidget(FScaledIconsCbox, 3, 0);
  grid->addWidget(FStretchedIconsCbox, 3, 1);
  grid->addWidget(FProportionalCbox, 4, 0);
  grid->addWidget(new QLabel(QStringLiteral("Button Width"), group), 5, 0);
  FSpinEdit1 = new QSpinBox(group);
  FSpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  // setValue clamps to this range: a host width of 300 would show as 256, and because loading is
  // silent the host would keep 300 until the user edits the box.
  FSpinEdit1->setRange(16, 256);
  grid->addWidget(FSpinEdit1, 5, 1);
  layout->addWidget(group);

  FCloseAction = new QAction(QStringLiteral("&Close"), this);
  FCloseAction->setObjectName(QStringLiteral("CloseAction"));
  FCloseAction->setToolTip(QStringLiteral("Close this window"));
  // Caption and tooltip are copied once; a later change to the action's text does not reach the
  // button.
  FButton1 = new QPushButton(FCloseAction->text(), this);
  FButton1->setObjectName(QStringLiteral("Button1"));
  FButton1->setToolTip(FCloseAction->toolTip());
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(FButton1);
  layout->addLayout(row);

  // The first fill comes before the connects, so no handler exists yet that could answer it.
  LoadFromHost();
  connect(FLargeImagesBtn, &QRadioButton::toggled, this, &TDisplaySettingsForm::LargeImagesBtnChange);
  connect(FDefaultImagesBtn, &QRadioButton::toggled, this, &TDisplaySettingsForm::DefaultImagesBtnChange);
  connect(FScaledIconsCbox, &QCheckBox::toggled, this, &TDisplaySettingsForm::ScaledIconsCboxChange);
  connect(FStretchedIconsCbox, &QCheckBox::toggled, this, &TDisplaySettingsForm::StretchedIconsCboxChange);
  connect(FProportionalCbox, &QCheckBox::toggled, this, &TDisplaySettingsForm::ProportionalCboxChange);
  connect(FSpinEdit1, &QSpinBox::valueChanged, this, &TDisplaySettingsForm::SpinEdit1Change);
  // The click goes through the action, so button and action share one path, and disabling the
  // action also makes the button do nothing.
  connect(FButton1, &QPushButton::clicked, FCloseAction, &QAction::trigger);
  connect(FCloseAction, &QAction::triggered, this, &TDisplaySettingsForm::CloseActionExecute);
}

void TDisplaySettingsForm::showEvent(QShowEvent* event) {
  // The main window may have changed its display on its own (a large screen) since the last showing.
  {
    // A second guard beside the signal blockers: while it is set, Update drops any radio change.
    // The rollback restores the earlier value even when a host getter throws.
    const QScopedValueRollback<bool> updating(FUpdating, true);
    LoadFromHost();
  }
  // Called after loading, so the controls already hold the host's present values when the dialog
  // is painted.
  QDialog::showEvent(event);
}

void TDisplaySettingsForm::LoadFromHost() {
  // Without the blockers, each control that changes here would call its host setter with the value
  // just read. Only signals are silenced: checking one radio button still unchecks the other.
  const QSignalBlocker b1(FLargeImagesBtn), b2(FDefaultImagesBtn), b3(FScaledIconsCbox),
      b4(FStretchedIconsCbox), b5(FProportionalCbox), b6(FSpinEdit1);
  (FHost.UseLargeIconSize() ? FLargeImagesBtn : FDefaultImagesBtn)->setChecked(true);
  FScaledIconsCbox->setChecked(FHost.ScaledIcons());
  FStretchedIconsCbox->setChecked(FHost.StretchIcons());
  FProportionalCbox->setChecked(FHost.ProportionalIcons());
  FSpinEdit1->setValue(FHost.ButtonWidth());
}

// The body can stay in this source file because the two radio handlers below are its only users.
template <typename F>
void TDisplaySettingsForm::Update(F&& setter) {
  // A nested call is dropped, not queued: if a host setter leads back to a radio button, the outer
  // call has already delivered the choice.
  if (FUpdating) return;
  const QScopedValueRollback<bool> updating(FUpdating, true);
  setter();
}

// Only the button that became checked answers: the other one's unchecking comes as a change of its own,
// before or after, and would run the setter a second time.
void TDisplaySettingsForm::LargeImagesBtnChange() {
  if (FLargeImagesBtn->isChecked()) Update([this] { FHost.SetLargeImages(true); });
}

void TDisplaySettingsForm::DefaultImagesBtnChange() {
  if (FDefaultImagesBtn->isChecked()) Update([this] { FHost.SetLargeImages(false); });
}

void TDisplaySettingsForm::ScaledIconsCboxChange() {
  // Needs no Update guard, since a check box has no partner that changes with it and LoadFromHost
  // silences it.
  FHost.SetScaledImages(FScaledIconsCbox->isChecked());
}

void TDisplaySettingsForm::StretchedIconsCboxChange() {
  FHost.SetStretchedImages(FStretchedIconsCbox->isChecked());
}

void TDisplaySettingsForm::ProportionalCboxChange() {
  FHost.SetProportionalImages(FProportionalCbox->isChecked());
}

void TDisplaySettingsForm::SpinEdit1Change() {
  // Runs for each accepted value, also while typing: entering 200 sends 20 and then 200, as 2 is
  // below the minimum of 16.
  FHost.SetToolbarButtonWidth(FSpinEdit1->value());
}

void TDisplaySettingsForm::CloseActionExecute() {
  // Closing only hides the dialog, as no delete-on-close attribute is set here; the next showing
  // reloads it through showEvent.
  close();
}

}  // namespace kest
