/*
 * Extends the text search dialog with a replacement text and a "Replace All" box, and runs the
 * replacement on the memo. The base class supplies the search field, the layouts and the OK
 * button, which is relabelled here. Settings go through the shared TextSearchSettings record: they
 * are loaded before the dialog is shown, and StoreSettings writes them back.
 */
#include "core/ui/DlgReplaceText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UIServices.h"

namespace kest {

namespace {
constexpr char kDq = '"';
}

TTextReplaceDialog::TTextReplaceDialog(QWidget* parent) : TTextSearchDialog(parent) {
  setObjectName(QStringLiteral("TextReplaceDialog"));
  setWindowTitle(QStringLiteral("Replace Text"));
  Label2 = new QLabel(QStringLiteral("&Replace with:"), this);
  cbReplaceText = new QComboBox(this);
  cbReplaceText->setObjectName(QStringLiteral("cbReplaceText"));
  cbReplaceText->setEditable(true);
  // Enter must not add items by itself; the list is the history, which btnOKClick updates.
  cbReplaceText->setInsertPolicy(QComboBox::NoInsert);
  Label2->setBuddy(cbReplaceText);
  FTextRows->addRow(Label2, cbReplaceText);
  cbReplaceAll = new QCheckBox(QStringLiteral("Replace All"), this);
  cbReplaceAll->setObjectName(QStringLiteral("cbReplaceAll"));
  FExtraRows->addWidget(cbReplaceAll);
  btnOK->setText(QStringLiteral("Replace"));
}

std::string TTextReplaceDialog::ReplaceText() const {
  return cbReplaceText->currentText().toStdString();
}
void TTextReplaceDialog::SetReplaceText(const std::string& text) {
  cbReplaceText->setEditText(QString::fromStdString(text));
}
std::string TTextReplaceDialog::ReplaceTextHistory() const {
  return HistoryText(cbReplaceText);
}
void TTextReplaceDialog::SetReplaceTextHistory(const std::string& history) {
  SetHistoryText(cbReplaceText, history);
}
bool TTextReplaceDialog::ReplaceAll() const {
  return cbReplaceAll->isChecked();
}
void TTextReplaceDialog::SetReplaceAll(bool on) {
  cbReplaceAll->setChecked(on);
}

TSynSearchOptions TTextReplaceDialog::GetSearchOptions() const {
  // The base options are kept and extended, so the choices made in the search part still apply to
  // a replacement.
  TSynSearchOptions o = TTextSearchDialog::GetSearchOptions() | ssoReplace | ssoEntireScope;
  if (cbReplaceAll->isChecked()) o |= ssoReplaceAll;
  return o;
}

void TTextReplaceDialog::StoreSettings() {
  // The base class stores its part first, then the replacement fields are added to the same
  // record.
  TTextSearchDialog::StoreSettings();
  TTextSearchSettings& s = TextSearchSettings();
  s.ReplaceText = ReplaceText();
  s.ReplaceTextHistory = ReplaceTextHistory();
  s.ReplaceAll = ReplaceAll();
}

void TTextReplaceDialog::LoadSettings() {
  TTextSearchDialog::LoadSettings();
  const TTextSearchSettings& s = TextSearchSettings();
  // The history goes in before the text, because filling an empty combo box changes its edit text.
  SetReplaceTextHistory(s.ReplaceTextHistory);
  SetReplaceText(s.ReplaceText);
  SetReplaceAll(s.ReplaceAll);
}

void TTextReplaceDialog::btnOKClick() {
  // Without a memo nothing happens, and the histories stay as they were.
  if (!Memo) return;
  const std::string search = SearchText(), replacement = ReplaceText();
  const int n = MemoSearchReplace(*Memo, QString::fromStdString(search), QString::fromStdString(replacement),
                                  GetSearchOptions());
  const std::string quoted = kDq + search + kDq + " replaced with " + kDq + replacement + kDq;
  // The std::string is needed here: a bare literal plus a char would be pointer arithmetic, not
  // joined text. With three matches of "a" and the replacement "b", the last branch shows: 3
  // instances of "a" replaced with "b".
  if (n == 0)
    UI().ShowMessage(std::string("Search term ") + kDq + search + kDq + " not found");
  else if (n == 1)
    CountStatusBar->showMessage(QString::fromStdString("1 instance of " + quoted));
  else
    CountStatusBar->showMessage(QString::fromStdString(std::to_string(n) + " instances of " + quoted));
  // Both histories are updated even when nothing was found.
  UpdateHistory(cbSearchText);
  UpdateHistory(cbReplaceText);
}

TTextReplaceDialog* ShowTextReplaceDialog(QPlainTextEdit* memo, QWidget* parent) {
  // The parent owns the dialog; with a null parent the caller has to delete it. The call returns
  // at once, with the dialog still open.
  auto* dialog = new TTextReplaceDialog(parent);
  dialog->Memo = memo;
  dialog->LoadSettings();
  dialog->show();
  return dialog;
}

}  // namespace kest
