#pragma once
// Modeless search dialog over a memo: finds the next match and tells which of how many it is. The values of
// the last dialog are remembered for the next one; the option boxes and the size outlive the run.
#include <QDialog>
#include <QPointer>
#include <string>

#include "core/IniPropStorage.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QVBoxLayout;

namespace kest {

enum TSynSearchOption {
  ssoMatchCase = 1,
  ssoWholeWord = 2,
  ssoBackwards = 4,
  ssoEntireScope = 8,
  ssoSelectedOnly = 16,
  ssoReplace = 32,
  ssoReplaceAll = 64
};
using TSynSearchOptions = int;

// Searches the memo the way the editor's search command does: from the caret (or the start of the scope
// with ssoEntireScope), within the selection with ssoSelectedOnly; a match becomes the selection. With
// ssoReplace the match is replaced, with ssoReplaceAll every match after it too. Returns the matches
// found (searching) or replaced.
int MemoSearchReplace(QPlainTextEdit& memo, const QString& search, const QString& replace,
                      TSynSearchOptions options);

// The values one dialog leaves for the next, for the program's run. The option boxes start from the
// stored form state.
struct TTextSearchSettings {
  bool SearchBackwards = false;
  bool SearchCaseSensitive = false;
  bool SearchFromStart = false;
  bool SearchSelectedOnly = false;
  bool SearchWholeWords = false;
  std::string SearchText;
  std::string SearchTextHistory;
  std::string ReplaceText;
  std::string ReplaceTextHistory;
  bool ReplaceAll = false;
};
TTextSearchSettings& TextSearchSettings();

class TTextSearchDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TTextSearchDialog(QWidget* parent = nullptr);

  bool SearchBackwards() const;
  void SetSearchBackwards(bool on);
  bool SearchCaseSensitive() const;
  void SetSearchCaseSensitive(bool on);
  bool SearchWholeWords() const;
  void SetSearchWholeWords(bool on);
  bool SearchFromStart() const;
  void SetSearchFromStart(bool on);
  bool SearchSelectedOnly() const;
  void SetSearchSelectedOnly(bool on);
  std::string SearchText() const;
  void SetSearchText(const std::string& text);
  std::string SearchTextHistory() const;
  void SetSearchTextHistory(const std::string& history);

  virtual TSynSearchOptions GetSearchOptions() const;
  virtual void StoreSettings();
  // Fills the dialog from the remembered values.
  virtual void LoadSettings();

  QPointer<QPlainTextEdit> Memo;

  QLabel* Label1;
  QComboBox* cbSearchText;
  QGroupBox* gbSearchOptions;
  QCheckBox* cbSearchCaseSensitive;
  QCheckBox* cbSearchWholeWords;
  QCheckBox* cbSearchFromStart;
  QCheckBox* cbSearchSelectedOnly;
  QGroupBox* rgSearchDirection;
  QRadioButton* rbForward;
  QRadioButton* rbBackward;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QStatusBar* CountStatusBar;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape closes (and so stores and frees) the dialog instead of only hiding it.
  void reject() override;
  virtual void btnOKClick();
  void btnCancelClick();
  static void UpdateHistory(QComboBox* box);
  // A box's items as one text, a line each joined by CR LF, and back.
  static std::string HistoryText(const QComboBox* box);
  static void SetHistoryText(QComboBox* box, const std::string& history);
  QFormLayout* FTextRows;
  QVBoxLayout* FExtraRows;
  TIniPropStorage IniPropStorage1{"TTextSearchDialog"};
};

// Creates the dialog over the memo, filled from the remembered values, and shows it modeless; it frees
// itself when closed.
TTextSearchDialog* ShowTextSearchDialog(QPlainTextEdit* memo, QWidget* parent);

}  // namespace kest
