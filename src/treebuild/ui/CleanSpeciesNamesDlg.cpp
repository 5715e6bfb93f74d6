/*
 * Lets the user pick filters that drop tokens from species names, and hands the choice to its
 * owner through callbacks. The dialog changes no names itself: Apply validates the choices and
 * calls OnApply, while Revert and Done only notify. The constructor builds the widgets and then
 * restores the saved settings into them; Done and closing the window save them again.
 */
#include "treebuild/ui/CleanSpeciesNamesDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/IniPropStorage.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"

namespace kest {

// Each widget has the dialog as its parent or joins a layout installed on it, so Qt frees them all
// with the dialog and the member pointers own nothing.
TCleanSpNamesDlg::TCleanSpNamesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TCleanSpNamesDlg");
  setWindowTitle("Clean Species Names");
  auto* layout = new QVBoxLayout(this);
  aLbl = new QLabel("Remove Tokens in Species Names That:", this);
  layout->addWidget(aLbl);
  auto* grid = new QGridLayout();
  StripNumericTokensCheckbox = new QCheckBox("Contain &Numbers", this);
  StripNonAlphaNumericCheckBox = new QCheckBox("Contain Non-&Alphanumeric Characters", this);
  StripNonAlphaNumericCheckBox->setToolTip("Remove tokens with any characters that are not alpha-numeric");
  StripTextCheckBox = new QCheckBox("Contain the &Text", this);
  StripByTextEdit = new QLineEdit(this);
  StripByRegexCheckBox = new QCheckBox("Match the Rege&x", this);
  StripByRegexEdit = new QLineEdit(this);
  MaxTokensCheckbox = new QCheckBox("Are Past the First", this);
  MaxTokensEdit = new QLineEdit("2", this);
  MaxTokensEdit->setMaximumWidth(50);
  Label2 = new QLabel("Tokens", this);
  grid->addWidget(StripNumericTokensCheckbox, 0, 0, 1, 2);
  grid->addWidget(StripNonAlphaNumericCheckBox, 1, 0, 1, 2);
  grid->addWidget(StripTextCheckBox, 2, 0);
  grid->addWidget(StripByTextEdit, 2, 1);
  grid->addWidget(StripByRegexCheckBox, 3, 0);
  grid->addWidget(StripByRegexEdit, 3, 1);
  auto* maxRow = new QHBoxLayout();
  maxRow->addWidget(MaxTokensEdit);
  maxRow->addWidget(Label2);
  maxRow->addStretch();
  grid->addWidget(MaxTokensCheckbox, 4, 0);
  grid->addLayout(maxRow, 4, 1);
  layout->addLayout(grid);
  Label1 = new QLabel(
      "Notes:\n    * tokens are delimited by whitespace\n    * regex filter uses PCRE (Perl Compatible "
      "Regular "
      "Expressions)\n    * text filter is case-sensitive",
      this);
  layout->addWidget(Label1);
  auto* buttons = new QHBoxLayout();
  Button1 = new QPushButton("&Apply", this);
  Button1->setToolTip("Apply the selected filters");
  Button3 = new QPushButton("&Revert", this);
  Button3->setToolTip("Revert all changes");
  Button2 = new QPushButton("&Done", this);
  Button2->setToolTip("Close this dialog and do nothing");
  buttons->addStretch();
  // This list sets the order on screen: Apply, Revert, Done. Auto-default is off because a QDialog
  // would otherwise let Enter in a text box press one of these buttons.
  for (QPushButton* b : {Button1, Button3, Button2}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, [this] { ApplyActionExecute(); });
  connect(Button3, &QPushButton::clicked, this, [this] { RevertActionExecute(); });
  connect(Button2, &QPushButton::clicked, this, [this] { DoneActionExecute(); });
  // Must come after the widgets exist, since it writes into them directly.
  LoadSettings();
}

TCleanSpNamesDlg::~TCleanSpNamesDlg() = default;

// Trimmed here, whereas Choices passes the text exactly as typed.
std::string TCleanSpNamesDlg::GetStripText() const {
  return Trim(StripByTextEdit->text().toStdString());
}

std::string TCleanSpNamesDlg::GetStripRegex() const {
  return Trim(StripByRegexEdit->text().toStdString());
}

// " 3 " gives 3; text that is not an integer gives 0, so 0 can mean either a typed zero or
// unreadable input.
int TCleanSpNamesDlg::GetMaxTokens() const {
  int32_t n = 0;
  return TryStrToInt(Trim(MaxTokensEdit->text().toStdString()), n) ? n : 0;
}

TCleanSpNamesChoices TCleanSpNamesDlg::Choices() const {
  TCleanSpNamesChoices c;
  c.MaxTokens = MaxTokensCheckbox->isChecked();
  // Kept as text so that validation sees what was typed, not the 0 that GetMaxTokens makes of
  // unreadable input.
  c.MaxTokensText = MaxTokensEdit->text().toStdString();
  c.StripNumeric = StripNumericTokensCheckbox->isChecked();
  c.StripNonAlphaNumeric = StripNonAlphaNumericCheckBox->isChecked();
  c.StripText = StripTextCheckBox->isChecked();
  c.Text = StripByTextEdit->text().toStdString();
  c.StripRegex = StripByRegexCheckBox->isChecked();
  c.Regex = StripByRegexEdit->text().toStdString();
  return c;
}

bool TCleanSpNamesDlg::Validate() {
  std::string message;
  const TCleanChoiceProblem problem = ValidateCleanChoices(Choices(), message);
  if (problem == ccpNone) return true;
  UI().ShowMessage(message);
  // Any problem other than text or regex lands on the token count box, so a new kind of problem
  // needs its own branch here.
  QLineEdit* box = problem == ccpText    ? StripByTextEdit
                   : problem == ccpRegex ? StripByRegexEdit
                                         : MaxTokensEdit;
  box->selectAll();
  box->setFocus();
  return false;
}

void TCleanSpNamesDlg::ApplyActionExecute() {
  // An invalid choice never reaches OnApply, and an unset callback is simply skipped.
  if (Validate() && OnApply) OnApply(*this);
}

void TCleanSpNamesDlg::RevertActionExecute() {
  if (OnRevert) OnRevert(*this);
}

// Does not close the dialog; that is left to OnDone. If the handler calls close(), closeEvent
// saves and calls OnDone a second time, so the handler must tolerate being called twice.
void TCleanSpNamesDlg::DoneActionExecute() {
  SaveSettings();
  if (OnDone) OnDone(*this);
}

void TCleanSpNamesDlg::closeEvent(QCloseEvent* event) {
  SaveSettings();
  if (OnDone) OnDone(*this);
  event->accept();
}

void TCleanSpNamesDlg::LoadSettings() {
  const TIniPropStorage ini("TCleanSpNamesDlg");
  const int w = ini.ReadInteger("Width", 0), h = ini.ReadInteger("Height", 0);
  // The missing-value default of 0 fails this test and leaves the size to the layout. Both sides
  // must pass: a stored 640 x 100 is ignored as a whole.
  if (w >= 200 && h >= 150) resize(w, h);
  StripNumericTokensCheckbox->setChecked(ini.ReadBool("StripNumericTokensCheckbox", false));
  StripNonAlphaNumericCheckBox->setChecked(ini.ReadBool("StripNonAlphaNumericCheckBox", false));
  StripTextCheckBox->setChecked(ini.ReadBool("StripTextCheckBox", false));
  StripByRegexCheckBox->setChecked(ini.ReadBool("StripByRegexCheckBox", false));
  MaxTokensCheckbox->setChecked(ini.ReadBool("MaxTokensCheckbox", false));
  StripByTextEdit->setText(QString::fromStdString(ini.ReadString("StripByTextEdit", "")));
  StripByRegexEdit->setText(QString::fromStdString(ini.ReadString("StripByRegexEdit", "")));
  // The default matches the text the constructor puts in the box, so a first run shows 2 either
  // way.
  MaxTokensEdit->setText(QString::fromStdString(ini.ReadString("MaxTokensEdit", "2")));
}

// The section and key names must stay the same as in LoadSettings, or a setting silently falls
// back to its default on the next opening.
void TCleanSpNamesDlg::SaveSettings() const {
  TIniPropStorage ini("TCleanSpNamesDlg");
  // Groups the writes into one update; EndUpdate has to follow on every path out of this method.
  ini.BeginUpdate();
  ini.WriteInteger("Width", width());
  ini.WriteInteger("Height", height());
  ini.WriteBool("StripNumericTokensCheckbox", StripNumericTokensCheckbox->isChecked());
  ini.WriteBool("StripNonAlphaNumericCheckBox", StripNonAlphaNumericCheckBox->isChecked());
  ini.WriteBool("StripTextCheckBox", StripTextCheckBox->isChecked());
  ini.WriteBool("StripByRegexCheckBox", StripByRegexCheckBox->isChecked());
  ini.WriteBool("MaxTokensCheckbox", MaxTokensCheckbox->isChecked());
  ini.WriteString("StripByTextEdit", StripByTextEdit->text().toStdString());
  ini.WriteString("StripByRegexEdit", StripByRegexEdit->text().toStdString());
  ini.WriteString("MaxTokensEdit", MaxTokensEdit->text().toStdString());
  ini.EndUpdate();
}

}  // namespace kest
