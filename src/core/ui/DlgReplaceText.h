#pragma once
// The search dialog that replaces: the first match of the text, or every match with "Replace All".
#include "core/ui/TextSearchDialog.h"

namespace kest {

class TTextReplaceDialog : public TTextSearchDialog {
  Q_OBJECT
 public:
  explicit TTextReplaceDialog(QWidget* parent = nullptr);

  std::string ReplaceText() const;
  void SetReplaceText(const std::string& text);
  std::string ReplaceTextHistory() const;
  void SetReplaceTextHistory(const std::string& history);
  bool ReplaceAll() const;
  void SetReplaceAll(bool on);

  TSynSearchOptions GetSearchOptions() const override;
  void StoreSettings() override;
  void LoadSettings() override;

  QLabel* Label2;
  QComboBox* cbReplaceText;
  QCheckBox* cbReplaceAll;

 protected:
  void btnOKClick() override;
};

TTextReplaceDialog* ShowTextReplaceDialog(QPlainTextEdit* memo, QWidget* parent);

}  // namespace kest
