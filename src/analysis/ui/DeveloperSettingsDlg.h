#pragma once
// The developer settings: the program-wide developer switches of this run, and the main-window items that
// follow them.
#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QToolBar;

namespace kest {

// What the window changes on the main window.
class IDeveloperSettingsHost {
 public:
  virtual ~IDeveloperSettingsHost() = default;
  // The developer label and the developer toggle are shown exactly when on; the window repaints.
  virtual void ShowDeveloperItems(bool on) = 0;
  // The sparse-learning command: enabled and shown, or disabled and hidden.
  virtual void SetTobrelActionEnabled(bool on) = 0;
  // The IQ-TREE button: enabled and shown exactly when on.
  virtual void UpdateIQTreeButton(bool on) = 0;
};

class TDeveloperSettingsDlg : public QDialog {
  Q_OBJECT
 public:
  // host: not owned (the owner window, which outlives the dialog).
  TDeveloperSettingsDlg(IDeveloperSettingsHost& host, QWidget* owner);

  void IsDeveloperComboBxChange();
  void AltDevModeComboBxChange();
  void IQTreeComboBoxChange();
  void DisplayLogsComboBxChange();
  void EnableSubsamplingComboBxChange();
  void UseMeanBclCBoxChange();
  void TobrelComboBxChange();
  void KeepOnTopChboxChange();
  void CloseActionExecute();

  QComboBox* IsDeveloperComboBx() const { return FIsDeveloperComboBx; }
  QComboBox* AltDevModeComboBx() const { return FAltDevModeComboBx; }
  QComboBox* TobrelComboBx() const { return FTobrelComboBx; }
  QComboBox* DisplayLogsComboBx() const { return FDisplayLogsComboBx; }
  QComboBox* IQTreeComboBox() const { return FIQTreeComboBox; }
  QComboBox* EnableSubsamplingComboBx() const { return FEnableSubsamplingComboBx; }
  QCheckBox* UseMeanBclCBox() const { return FUseMeanBclCBox; }
  QCheckBox* KeepOnTopChbox() const { return FKeepOnTopChbox; }
  QAction* CloseAction() const { return FCloseAction; }
  QToolBar* ToolBar1() const { return FToolBar1; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FormActivate();

  IDeveloperSettingsHost& FHost;
  bool FLoading = false;
  QComboBox* FIsDeveloperComboBx = nullptr;
  QComboBox* FAltDevModeComboBx = nullptr;
  QComboBox* FTobrelComboBx = nullptr;
  QComboBox* FDisplayLogsComboBx = nullptr;
  QComboBox* FIQTreeComboBox = nullptr;
  QComboBox* FEnableSubsamplingComboBx = nullptr;
  QCheckBox* FUseMeanBclCBox = nullptr;
  QCheckBox* FKeepOnTopChbox = nullptr;
  QToolBar* FToolBar1 = nullptr;
  QAction* FCloseAction = nullptr;
};

}  // namespace kest
