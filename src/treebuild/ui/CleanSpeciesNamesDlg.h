#pragma once
// The choice of filters that remove tokens from species names; shown beside the species map dialog, which
// runs the filters when the user applies them.
#include <QDialog>
#include <functional>

#include "treebuild/StringCleaner.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kest {

class TCleanSpNamesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCleanSpNamesDlg(QWidget* parent = nullptr);
  ~TCleanSpNamesDlg() override;

  QLabel* aLbl = nullptr;
  QCheckBox* StripNumericTokensCheckbox = nullptr;
  QCheckBox* StripNonAlphaNumericCheckBox = nullptr;
  QCheckBox* StripTextCheckBox = nullptr;
  QLineEdit* StripByTextEdit = nullptr;
  QCheckBox* StripByRegexCheckBox = nullptr;
  QLineEdit* StripByRegexEdit = nullptr;
  QCheckBox* MaxTokensCheckbox = nullptr;
  QLineEdit* MaxTokensEdit = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Button1 = nullptr;  // Apply
  QPushButton* Button3 = nullptr;  // Revert
  QPushButton* Button2 = nullptr;  // Done

  std::function<void(TCleanSpNamesDlg&)> OnApply, OnRevert, OnDone;

  TCleanSpNamesChoices Choices() const;
  std::string GetStripText() const;
  std::string GetStripRegex() const;
  int GetMaxTokens() const;
  // Shows the first problem, selects the offending box and focuses it; false then.
  bool Validate();

  void ApplyActionExecute();
  void RevertActionExecute();
  void DoneActionExecute();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadSettings();
  void SaveSettings() const;
};

}  // namespace kest
