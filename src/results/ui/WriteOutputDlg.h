#pragma once
// The shared output-format question: format, show or save, file name and folder, and for sequence data the
// sites to use. One instance serves the whole program through PromptUserWriteOutput.
#include <QDialog>
#include <string>

#include "core/ExportType.h"
#include "core/IniPropStorage.h"

class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kest {

class TWriteOutputDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TWriteOutputDlg(QWidget* parent = nullptr);
  static constexpr const char* kHelpTopic = "Display_Results_in_XL_CSV_Text.htm";
  static constexpr int kHelpContext = 3558;
  ~TWriteOutputDlg() override;

  TExportType GetExportType() const;
  void SelectOutputFormat(TExportType kind);
  void AddFormatOption(TExportType kind);
  void RemoveFormatOption(TExportType kind);
  int IndexOfFormat(TExportType kind) const { return FChoice.IndexOfFormat(kind); }
  void RefreshFormatList();
  std::string GetFullFileName() const;
  bool IsAllSitesChosen() const { return ChosenSites == 0; }
  bool IsHighlightedSitesChosen() const { return ChosenSites == 1; }
  bool IsUnhighlightedSitesChosen() const { return ChosenSites == 2; }
  const std::string& SelectedFormatText() const { return FChoice.SelectedFormatText(); }

  // Asks on this dialog: the kind chosen, the file name in and out (EXNone when cancelled).
  TExportType Prompt(std::string& fileName, bool hideSites, TExportType preferred);

  int ChosenSites = 0;
  bool HideSitesChoice = false;

  QComboBox* SelectOutputCBx = nullptr;
  QRadioButton* SaveToDiskRadioBtn = nullptr;
  QRadioButton* DisplayOnlyBtn = nullptr;
  QFrame* FilenamePanel = nullptr;
  QLineEdit* selFilename = nullptr;
  QLineEdit* selDirectory = nullptr;
  QLabel* outputFilenameLbl = nullptr;
  QLabel* directoryLbl = nullptr;
  QPushButton* FilePickBtn = nullptr;
  QFrame* SitesPanel = nullptr;
  QComboBox* chosenSitesCBx = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  // The save dialog of FilePickBtn while it is open (for tests).
  QFileDialog* SaveDlg = nullptr;

  // Red text or the warning colour mean invalid.
  bool FileNameShownValid() const;
  bool DirectoryShownValid() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

 private:
  void SelectOutputCBxChange();
  void EnableDisableFilenameOptions();
  void UpdateFileExtension();
  void ValidateFileNameFields();
  void FilePickBtnClick();
  void OKBtnClick();
  void FillCombo();
  void SaveSettings();

  // The save choice, the place shown and the file dialog's place, kept between runs.
  TIniPropStorage FStoredProperties{"TWriteOutputDlg"};
  std::string FSaveDlgInitialDir;
  std::string FSaveDlgFileName;
  TOutputFormatChoice FChoice;
  bool FFilling = false;
};

// The shared dialog; null before InstallWriteOutputDlg.
TWriteOutputDlg* WriteOutputDlg();
// Creates the shared dialog (once) and installs it as the program's output-format question.
void InstallWriteOutputDlg();
// Registers the dialog as the shared window "TWriteOutputDlg".
void RegisterWriteOutputDlg();
// Removes the shared dialog and the prompt (tests).
void ReleaseWriteOutputDlg();

}  // namespace kest
