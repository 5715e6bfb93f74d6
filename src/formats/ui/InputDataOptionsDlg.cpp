/*
 * Builds two modal dialogs that ask about input data and hands the answers to whoever opened them.
 * In the options dialog the selected list row decides the data type; a row change enables either
 * the symbol boxes or the matrix buttons, and OK closes the window only when the symbols that
 * matter pass validation. The getters read the live controls, so they are meaningful after an
 * accepted close. The installed prompt runs that dialog without its distance part and copies the
 * answers into the caller's choice.
 */
#include "formats/ui/InputDataOptionsDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/HelpFiles.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "formats/InputDataPrompts.h"

namespace kest {

namespace {

QPushButton* DialogButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setMinimumWidth(90);
  return b;
}

// Blanks around the symbol are ignored, and only the first remaining character counts: " ?x" gives
// '?'. An empty box gives '\0', and so does a character outside Latin-1, because toLatin1 returns
// 0 for it.
char FirstSymbol(const QLineEdit* edit) {
  const QString t = edit->text().trimmed();
  return t.isEmpty() ? '\0' : t.at(0).toLatin1();
}

}  // namespace

TInputDataOptionsDlg::TInputDataOptionsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("InputDataOptionsDlg");
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Input Data"));
  setModal(true);
  auto* main = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  main->addLayout(grid);

  auto* typeLabel = new QLabel("Data Type", this);
  DataTypeLBx = new QListWidget(this);
  DataTypeLBx->setObjectName("DataTypeLBx");
  // The order of the entries is a contract: GetDataType translates rows 0, 1 and 2 by position,
  // HideDistanceOption removes row 2, and the installed prompt selects row 1 for protein.
  DataTypeLBx->addItems({"Nucleotide Sequences", "Protein Sequences", "Pairwise Distance"});
  DataTypeLBx->setCurrentRow(0);
  DataTypeLBx->setMaximumHeight(80);
  grid->addWidget(typeLabel, 0, 0, 1, 2);
  grid->addWidget(DataTypeLBx, 1, 0, 3, 1);

  // Puts a caption and its box in column 1 of the given grid row, so rows 1 to 3 line up with the
  // type list, which spans the same three rows in column 0.
  auto addSymbol = [&](int row, const char* caption, const char* name, const char* value) {
    auto* label = new QLabel(caption, this);
    auto* edit = new QLineEdit(value, this);
    edit->setObjectName(name);
    edit->setMaxLength(4);
    edit->setMaximumWidth(50);
    auto* box = new QHBoxLayout();
    box->addWidget(label);
    box->addStretch();
    box->addWidget(edit);
    grid->addLayout(box, row, 1);
    return edit;
  };
  MissingSymEdit = addSymbol(1, "Missing Data", "MissingSymEdit", "?");
  GapSymEdit = addSymbol(2, "Alignment Gap", "GapSymEdit", "-");
  IdenticalSymEdit = addSymbol(3, "Identical Symbol", "IdenticalSymEdit", ".");

  FMatrixLabel = new QLabel("Distance Matrix", this);
  LowerLeftBtn = new QRadioButton("Lower Left Matrix", this);
  UpperRightBtn = new QRadioButton("Upper Right Matrix", this);
  LowerLeftBtn->setChecked(true);
  // Row 0 was selected before DataTypeLBxClick was connected, so the matching enabled state has to
  // be set by hand here.
  LowerLeftBtn->setEnabled(false);
  UpperRightBtn->setEnabled(false);
  grid->addWidget(FMatrixLabel, 4, 0);
  grid->addWidget(LowerLeftBtn, 5, 0);
  grid->addWidget(UpperRightBtn, 5, 1);

  ButtonPanel = new QFrame(this);
  auto* buttons = new QHBoxLayout(ButtonPanel);
  OkBtn = DialogButton("OK", ButtonPanel);
  CancelBtn = DialogButton("Cancel", ButtonPanel);
  HelpBtn = DialogButton("Help", ButtonPanel);
  OkBtn->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  buttons->addStretch();
  main->addWidget(ButtonPanel);

  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { Image2Click(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] { Image1Click(); });
  // currentRowChanged also fires for keyboard moves and for setCurrentRow, so the controls follow
  // the type however it is chosen.
  connect(DataTypeLBx, &QListWidget::currentRowChanged, this, [this] { DataTypeLBxClick(); });
  new QShortcut(QKeySequence("Ctrl+S"), this, [this] { OkBtnClick(); });
  new QShortcut(QKeySequence(Qt::Key_F1), this, [this] { Image1Click(); });
}

// takeItem gives up the list's ownership, hence the delete. The count test makes a second call
// harmless. Distance is the last row, so removing it leaves the positions of the other two types
// unchanged.
void TInputDataOptionsDlg::HideDistanceOption() {
  if (DataTypeLBx->count() > 2) delete DataTypeLBx->takeItem(2);
  FMatrixLabel->hide();
  LowerLeftBtn->hide();
  UpperRightBtn->hide();
  adjustSize();
}

// With no current row currentRow is -1, which falls to the default and yields snNoToken.
TSnTokenCode TInputDataOptionsDlg::GetDataType() const {
  switch (DataTypeLBx->currentRow()) {
    case 0:
      return snNucleotide;
    case 1:
      return snProtein;
    case 2:
      return snDistance;
    default:
      return snNoToken;
  }
}

char TInputDataOptionsDlg::GetMissingSym() const {
  return FirstSymbol(MissingSymEdit);
}

char TInputDataOptionsDlg::GetIdenticalSym() const {
  return FirstSymbol(IdenticalSymEdit);
}

char TInputDataOptionsDlg::GetGapSym() const {
  return FirstSymbol(GapSymEdit);
}

bool TInputDataOptionsDlg::IsValidSymbol(char c) {
  return IsValidInputSymbol(c);
}

// CheckInputSymbols reports a failure as a non-empty message and sets focus to the position of the
// offending box among its arguments.
bool TInputDataOptionsDlg::ValidateSymbols() {
  int focus = -1;
  const std::string message =
      CheckInputSymbols(GapSymEdit->text().toStdString(), MissingSymEdit->text().toStdString(),
                        IdenticalSymEdit->text().toStdString(), focus);
  if (message.empty()) return true;
  UI().ShowMessage(message);
  // Must keep the argument order of the call above (gap, missing, identical): focus 1 moves the
  // cursor to the missing-data box. A focus still at -1 leaves the cursor where it is.
  QLineEdit* boxes[] = {GapSymEdit, MissingSymEdit, IdenticalSymEdit};
  if (focus >= 0) boxes[focus]->setFocus();
  return false;
}

void TInputDataOptionsDlg::OkBtnClick() {
  const TSnTokenCode type = GetDataType();
  // Symbols are tested only for the two sequence types. For distances, or with no row selected,
  // the || part is true at once and the window closes without a symbol check.
  if ((type != snNucleotide && type != snProtein) || ValidateSymbols()) accept();
}

void TInputDataOptionsDlg::Image2Click() {
  reject();
}

void TInputDataOptionsDlg::Image1Click() {
  ShowHelpPageForContext(kHelpContext);
}

void TInputDataOptionsDlg::DataTypeLBxClick() {
  // Anything but distance, including no selection, enables the symbol boxes and disables the
  // matrix buttons.
  const bool distance = GetDataType() == snDistance;
  LowerLeftBtn->setEnabled(distance);
  UpperRightBtn->setEnabled(distance);
  MissingSymEdit->setEnabled(!distance);
  GapSymEdit->setEnabled(!distance);
  IdenticalSymEdit->setEnabled(!distance);
}

TProtoDataTypeDlg::TProtoDataTypeDlg(QWidget* parent, bool forWorkflow) : QDialog(parent) {
  setObjectName("ProtoDataTypeDlg");
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() +
                                        (forWorkflow ? ": Workflow Data Type" : ": Prototyper Data Type")));
  setModal(true);
  auto* main = new QVBoxLayout(this);
  auto* text =
      new QLabel(forWorkflow ? "Which kind of data will your workflows analyse? Their steps offer the "
                               "options for this kind of data."
                             : "The Kest prototyper requires that the data input file type be "
                               "specified. Please select from the options below. ",
                 this);
  text->setObjectName("PromptLabel");
  text->setWordWrap(true);
  main->addWidget(text);
  DataTypeComboBox = new QComboBox(this);
  DataTypeComboBox->setObjectName("DataTypeComboBox");
  DataTypeComboBox->addItems({"Nucleotide (Non-coding)", "Nucleotide (Coding)", "Protein (Amino Acid)",
                              "Pairwise Distances (Kest Format)", "Newick Tree w/ Branch Lengths"});
  DataTypeComboBox->setCurrentIndex(0);
  main->addWidget(DataTypeComboBox);
  auto* bar = new QHBoxLayout();
  OkBtn = DialogButton("OK", this);
  OkBtn->setDefault(true);
  bar->addStretch();
  bar->addWidget(OkBtn);
  bar->addSpacing(20);
  main->addLayout(bar);
  connect(OkBtn, &QPushButton::clicked, this, [this] { Image1Click(); });
  resize(420, sizeHint().height());
}

// The window has no Cancel button, but Escape or closing it still rejects, so a caller has to test
// the result of exec before using the combo box.
void TProtoDataTypeDlg::Image1Click() {
  accept();
}

// The callback returns false on cancel before it writes to choice, so the caller's values stay as
// they were.
void InstallInputDataOptionsPrompt() {
  SetDataTypePrompt([](TInputDataChoice& choice) {
    TInputDataOptionsDlg dlg;
    dlg.HideDistanceOption();
    // Only protein needs a preselection; every other incoming type starts on nucleotide, the row
    // the constructor selected.
    if (choice.DataType == snProtein) dlg.DataTypeLBx->setCurrentRow(1);
    if (dlg.exec() != QDialog::Accepted) return false;
    choice.DataType = dlg.GetDataType();
    choice.MissingSym = dlg.GetMissingSym();
    choice.IdenticalSym = dlg.GetIdenticalSym();
    choice.GapSym = dlg.GetGapSym();
    return true;
  });
}

}  // namespace kest
