#pragma once
// The usage-data consent window: whether anonymous usage data may be collected and which demographic
// statements apply. Shown on the first start, where the only way out is Save, and from the preferences menu,
// where Cancel leaves the recorded answer as it was.
#include <QDialog>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QToolBar;

namespace kest {

class TDataCollectionSettingsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDataCollectionSettingsForm(QWidget* parent = nullptr);

  void SetCollectionAllowed(bool allowed);
  void SetCancelAllowed(bool allowed);
  void SaveActionExecute();
  std::string GetUserType() const;
  bool HasDemographicsChoice() const;
  // "guid", then the sixteen keys in table order.
  std::string DemographicsToJson() const;
  bool SaveDemographics();
  void LoadDemographics();
  bool LoadDemographicsFromJson(const std::string& text);
  void UpdateOptInFiles(bool allowed);

  QGroupBox* AllowCollectionRadioGrp = nullptr;
  QRadioButton* YesRadio = nullptr;
  QRadioButton* NoRadio = nullptr;
  QGroupBox* DemographicsGroup = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction* SaveAction = nullptr;
  QAction* CancelAction = nullptr;
  // The sixteen boxes in the order of the JSON keys.
  std::vector<QCheckBox*> Boxes;
  QCheckBox* Box(const std::string& key) const;

  std::string LastError;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void FormActivate();
  bool Updating = false;
  bool FSaved = false;
  bool FCancelAllowed = false;
};

// The JSON keys of the boxes, in order.
const std::vector<std::string>& DemographicsKeys();
// Installs the window as the program's consent question, centred on the main window; a scripted self-test
// run is never asked.
void InstallDataCollectionSettingsForm(QWidget* mainWindow);

}  // namespace kest
