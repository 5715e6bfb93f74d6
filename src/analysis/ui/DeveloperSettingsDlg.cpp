/*
 * Shows the program-wide developer switches in a modeless window and applies a change as soon as
 * it is made, with no separate confirmation. Each time the window is shown, the switch values are
 * copied into the controls while a loading flag mutes the change handlers. After that, a user's
 * choice goes through its handler to a switch, to the host window, or to both. Closing reports the
 * IQ-TREE switch to the host.
 */
#include "analysis/ui/DeveloperSettingsDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/AppFlags.h"
#include "core/ui/DlgToolbar.h"

namespace kest {

namespace {

// The order matters: "False" is index 0 and "True" index 1, which the loading code and several
// handlers rely on.
const QStringList kFalseTrue = {QStringLiteral("False"), QStringLiteral("True")};

// Filling the empty list selects its first item, so a new box stands at index 0 until something
// sets it.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->addItems(items);
  return box;
}

// Looks up where "True" stands instead of assuming index 1, so it works for lists in either order.
bool ChoosesTrue(const QComboBox* box) {
  return box->currentIndex() == box->findText(QStringLiteral("True"));
}

}  // namespace

// Builds the controls without reading the switches; their values are loaded when the window is
// first shown.
TDeveloperSettingsDlg::TDeveloperSettingsDlg(IDeveloperSettingsHost& host, QWidget* owner)
    : QDialog(owner), FHost(host) {
  setObjectName(QStringLiteral("DeveloperSettingsDlg"));
  setWindowTitle(QStringLiteral("Developer Settings"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);

  auto* general = new QGroupBox(QStringLiteral("General"), this);
  general->setObjectName(QStringLiteral("GroupBox1"));
  auto* rows = new QFormLayout(general);
  FIsDeveloperComboBx = MakeCombo(general, "IsDeveloperComboBx", kFalseTrue);
  FAltDevModeComboBx = MakeCombo(general, "AltDevModeComboBx", kFalseTrue);
  FTobrelComboBx = MakeCombo(general, "TobrelComboBx", kFalseTrue);
  FDisplayLogsComboBx = MakeCombo(general, "DisplayLogsComboBx", kFalseTrue);
  FIQTreeComboBox = MakeCombo(general, "IQTreeComboBox", kFalseTrue);
  rows->addRow(QStringLiteral("Developer Mode"), FIsDeveloperComboBx);
  rows->addRow(QStringLiteral("Developer Mode 2"), FAltDevModeComboBx);
  rows->addRow(QStringLiteral("Tobrel Enabled"), FTobrelComboBx);
  rows->addRow(QStringLiteral("Display Logs"), FDisplayLogsComboBx);
  rows->addRow(QStringLiteral("IQTree Enabled"), FIQTreeComboBox);
  layout->addWidget(general);

  auto* subsampling = new QGroupBox(QStringLiteral("Phylogenomic Subsampling Upsampling"), this);
  subsampling->setObjectName(QStringLiteral("GroupBox3"));
  auto* subRows = new QFormLayout(subsampling);
  FUseMeanBclCBox = new QCheckBox(QStringLiteral("Use Mean BCL for Stopping Rules"), subsampling);
  FUseMeanBclCBox->setObjectName(QStringLiteral("UseMeanBclCBox"));
  subRows->addRow(FUseMeanBclCBox);
  // "True" first here, unlike the other lists.
  FEnableSubsamplingComboBx =
      MakeCombo(subsampling, "EnableSubsamplingComboBx", {QStringLiteral("True"), QStringLiteral("False")});
  subRows->addRow(QStringLiteral("Enable Subsampling"), FEnableSubsamplingComboBx);
  layout->addWidget(subsampling);

  FKeepOnTopChbox = new QCheckBox(QStringLiteral("Keep On Top"), this);
  FKeepOnTopChbox->setObjectName(QStringLiteral("KeepOnTopChbox"));
  layout->addWidget(FKeepOnTopChbox);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  FToolBar1 = new QToolBar(panel);
  FToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  FCloseAction = FToolBar1->addAction(QStringLiteral("&Close"));
  FCloseAction->setObjectName(QStringLiteral("CloseAction"));
  SetDlgImageIndex(FCloseAction, kDlgImageClose);
  FToolBar1->widgetForAction(FCloseAction)->setObjectName(QStringLiteral("ToolButton1"));
  KeepToolbarCentred(FToolBar1, 10);
  layout->addWidget(panel);

  // Connected after the lists are filled: adding the first items moves a box from index -1 to 0,
  // and a handler connected earlier would write that into its switch.
  const auto onIndex = [this](QComboBox* box, void (TDeveloperSettingsDlg::*handler)()) {
    connect(box, &QComboBox::currentIndexChanged, this, handler);
  };
  onIndex(FIsDeveloperComboBx, &TDeveloperSettingsDlg::IsDeveloperComboBxChange);
  onIndex(FAltDevModeComboBx, &TDeveloperSettingsDlg::AltDevModeComboBxChange);
  onIndex(FTobrelComboBx, &TDeveloperSettingsDlg::TobrelComboBxChange);
  onIndex(FDisplayLogsComboBx, &TDeveloperSettingsDlg::DisplayLogsComboBxChange);
  onIndex(FIQTreeComboBox, &TDeveloperSettingsDlg::IQTreeComboBoxChange);
  onIndex(FEnableSubsamplingComboBx, &TDeveloperSettingsDlg::EnableSubsamplingComboBxChange);
  connect(FUseMeanBclCBox, &QCheckBox::toggled, this, &TDeveloperSettingsDlg::UseMeanBclCBoxChange);
  connect(FKeepOnTopChbox, &QCheckBox::toggled, this, &TDeveloperSettingsDlg::KeepOnTopChboxChange);
  connect(FCloseAction, &QAction::triggered, this, &TDeveloperSettingsDlg::CloseActionExecute);
}

// Reloading on each show picks up switches changed elsewhere while the window was closed. The
// show() after a keep-on-top change passes through here too.
void TDeveloperSettingsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TDeveloperSettingsDlg::FormActivate() {
  // Setting an index or a check mark emits its change signal at once, and the handlers return
  // while this flag is on. Without it, loading would write switches back and call the host. The
  // old value returns when the method ends.
  const QScopedValueRollback<bool> loading(FLoading, true);
  FIsDeveloperComboBx->setCurrentIndex(IsDeveloper() ? 1 : 0);
  FAltDevModeComboBx->setCurrentIndex(IsAltDeveloper() ? 1 : 0);
  FDisplayLogsComboBx->setCurrentIndex(DisplayLogs() ? 1 : 0);
  FIQTreeComboBox->setCurrentIndex(IsIQTreeEnabled() ? 1 : 0);
  ApplyDlgButtonPictures(FToolBar1);
  CentreToolbar(FToolBar1);
  FUseMeanBclCBox->setChecked(UseMeanBcl());
  // Reversed against the lines above because this list starts with "True": enabled selects index
  // 0, disabled index 1.
  FEnableSubsamplingComboBx->setCurrentIndex(IsSubsamplingEnabled() ? 0 : 1);
}

void TDeveloperSettingsDlg::IsDeveloperComboBxChange() {
  if (FLoading) return;
  SetIsDeveloper(FIsDeveloperComboBx->currentIndex() == 1);
  // Passes on the switch as read back after the change, so the host shows the value now in force.
  FHost.ShowDeveloperItems(IsDeveloper());
}

void TDeveloperSettingsDlg::AltDevModeComboBxChange() {
  if (FLoading) return;
  SetIsAltDeveloper(FAltDevModeComboBx->currentIndex() == 1);
}

// Changes just the switch; the host's button is left for done().
void TDeveloperSettingsDlg::IQTreeComboBoxChange() {
  if (FLoading) return;
  SetIsIQTreeEnabled(FIQTreeComboBox->currentIndex() == 1);
}

void TDeveloperSettingsDlg::DisplayLogsComboBxChange() {
  if (FLoading) return;
  SetDisplayLogs(ChoosesTrue(FDisplayLogsComboBx));
}

// Has to compare by text: "True" is index 0 here, so a test for index 1 would store the opposite
// of the choice.
void TDeveloperSettingsDlg::EnableSubsamplingComboBxChange() {
  if (FLoading) return;
  SetIsSubsamplingEnabled(ChoosesTrue(FEnableSubsamplingComboBx));
}

void TDeveloperSettingsDlg::UseMeanBclCBoxChange() {
  if (FLoading) return;
  SetUseMeanBcl(FUseMeanBclCBox->isChecked());
}

// Goes straight to the host; no program-wide switch is written here.
void TDeveloperSettingsDlg::TobrelComboBxChange() {
  if (FLoading) return;
  FHost.SetTobrelActionEnabled(ChoosesTrue(FTobrelComboBx));
}

// Needs no loading check, because FormActivate never sets this box. Visibility is read first,
// since changing the flag hides the window and it must then be shown again.
void TDeveloperSettingsDlg::KeepOnTopChboxChange() {
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, FKeepOnTopChbox->isChecked());
  if (wasVisible) show();
}

// close() on a visible dialog leads through reject() to done(), so the host update there runs for
// this command as well.
void TDeveloperSettingsDlg::CloseActionExecute() {
  close();
}

void TDeveloperSettingsDlg::done(int result) {
  QDialog::done(result);
  // The IQ-TREE button follows the switch only now, however the window is closed (button, frame, Escape).
  FHost.UpdateIQTreeButton(IsIQTreeEnabled());
}

}  // namespace kest
