/*
 * Lets the user edit a code table through 64 combo boxes, one for each codon. A table passed to
 * SetCodeTable waits in FCodeTable until the dialog is shown, when FormShow copies it into the
 * boxes. GetCodeTable reads the boxes and not FCodeTable, so it returns the user's choices, and a
 * newly set table is visible there after the next show. OK cleans and checks the name before
 * accepting, and the event filter gives Escape and Enter a meaning local to each box.
 */
#include "data/ui/DefineNewGeneticCodeDlg.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/GeneticCodeTables.h"
#include "core/HelpFiles.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/ui/DialogButtonBar.h"
#include "data/GeneticCodeGrid.h"

namespace kest {

namespace {

// The order fixes the codon code as well as the headings, so changing it would shift every box to
// another codon.
constexpr const char* kBases[] = {"U", "C", "A", "G"};

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignCenter);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Raised);
  return l;
}

}  // namespace

TDefineNewGeneticCodeDlg::TDefineNewGeneticCodeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("DefineNewGeneticCodeDlg");
  setWindowTitle("Code Table Editor");
  setModal(true);
  auto* main = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout();
  nameRow->addWidget(new QLabel("Name", this));
  NewTableNameEdit = new QLineEdit("New Code Table", this);
  NewTableNameEdit->setObjectName("NewTableNameEdit");
  nameRow->addWidget(NewTableNameEdit, 1);
  main->addLayout(nameRow);

  auto* grid = new QGridLayout();
  grid->setSpacing(2);
  grid->addWidget(Heading("2nd Position", this), 0, 2, 1, 4);
  grid->addWidget(Heading("1st Position", this), 0, 0, 2, 1);
  grid->addWidget(Heading("3rd Position", this), 0, 6, 2, 1);
  for (int second = 0; second < 4; ++second) grid->addWidget(Heading(kBases[second], this), 1, 2 + second);
  QStringList items;
  for (const char* c : AminoItemCaptions()) items << c;
  for (int first = 0; first < 4; ++first) {
    grid->addWidget(Heading(kBases[first], this), 2 + 4 * first, 0, 4, 1);
    for (int third = 0; third < 4; ++third) {
      const int row = 2 + 4 * first + third;
      grid->addWidget(Heading(kBases[third], this), row, 6);
      for (int second = 0; second < 4; ++second) {
        // For A, U, G the indexes are 2, 0 and 3: codon 16 * 2 + 4 * 0 + 3 = 35, placed in row 2 +
        // 4 * 2 + 3 = 13 and column 2.
        const int codon = 16 * first + 4 * second + third;
        auto* box = new QComboBox(this);
        // The object name takes its number from CodonListNumber, while the array slot is the codon
        // code itself; lookups by name and by index must not be mixed.
        box->setObjectName(QString("ComboBox%1").arg(CodonListNumber(codon)));
        box->addItems(items);
        // The dialog has to see the keys before the box does, or Escape and Enter would go on to
        // QDialog.
        box->installEventFilter(this);
        Combos[static_cast<std::size_t>(codon)] = box;
        grid->addWidget(box, row, 2 + second);
      }
    }
  }
  main->addLayout(grid);

  const TDialogButtons buttons = AddDialogButtonBar(this, main);
  ToolButton1 = buttons.Help;
  ToolButton2 = buttons.Cancel;
  ToolButton3 = buttons.Ok;
  connect(ToolButton1, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
  connect(ToolButton2, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(ToolButton3, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  auto* ok = new QAction("OkAction", this);
  ok->setObjectName("OkAction");
  ok->setShortcut(QKeySequence("Ctrl+S"));
  connect(ok, &QAction::triggered, this, [this] { OkBtnClick(); });
  addAction(ok);
  auto* help = new QAction("HelpAction", this);
  help->setShortcut(QKeySequence(Qt::Key_F1));
  connect(help, &QAction::triggered, this, [this] { HelpBtnClick(); });
  addAction(help);
}

// A table that is too short leaves the earlier one in place.
void TDefineNewGeneticCodeDlg::SetCodeTable(const std::string& table) {
  if (table.size() >= 64) FCodeTable = table;
}

// The standard table serves as a string of sufficient length; its first 64 letters are all
// overwritten from the boxes.
std::string TDefineNewGeneticCodeDlg::GetCodeTable() const {
  std::string table = StandardCodeTable();
  for (std::size_t c = 0; c < 64; ++c) table[c] = AminoLetterOfItemIndex(Combos[c]->currentIndex());
  return table;
}

void TDefineNewGeneticCodeDlg::SetCodeTableName(const std::string& name) {
  NewTableNameEdit->setText(QString::fromStdString(name));
}

std::string TDefineNewGeneticCodeDlg::GetCodeTableName() const {
  return NewTableNameEdit->text().toStdString();
}

void TDefineNewGeneticCodeDlg::SetNameReadOnly(bool readOnly) {
  NewTableNameEdit->setReadOnly(readOnly);
}

// The boxes are filled before the base class handles the event. As this happens at each show,
// showing the dialog again replaces earlier choices with the stored table.
void TDefineNewGeneticCodeDlg::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TDefineNewGeneticCodeDlg::FormShow() {
  // Without a stored table the boxes keep their current items, and the indexing below stays in
  // range.
  if (FCodeTable.size() < 64) return;
  for (std::size_t c = 0; c < 64; ++c) {
    const char letter = FCodeTable[c];
    // A character outside A to Z selects the first item.
    Combos[c]->setCurrentIndex(letter >= 'A' && letter <= 'Z' ? AminoItemIndexOfLetter(letter) : 0);
  }
}

// The cleaned name goes back into the field before the test, so the user sees what was left of it.
// A name that is empty after cleaning is refused and the dialog stays open.
void TDefineNewGeneticCodeDlg::OkBtnClick() {
  std::string name = NewTableNameEdit->text().toStdString();
  CleanCodeName(name, 40);
  NewTableNameEdit->setText(QString::fromStdString(name));
  if (name.empty()) {
    UI().MessageDlg("Error", "Invalid Codon Table Name.  Try again!", mtError, {mbOK}, mbOK);
    return;
  }
  accept();
}

void TDefineNewGeneticCodeDlg::CancelBtnClick() {
  reject();
}

void TDefineNewGeneticCodeDlg::HelpBtnClick() {
  ShowHelpPage(HelpTopicForContext(kHelpContext));
}

bool TDefineNewGeneticCodeDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QComboBox*>(watched);
  // One saved index is enough for all the boxes, since one widget at a time has the keyboard
  // focus.
  if (box && event->type() == QEvent::FocusIn) FSavedItemIndex = box->currentIndex();
  if (box && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      box->setCurrentIndex(FSavedItemIndex);
      // Returning true stops the key here; QDialog would otherwise close as cancelled on Escape.
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      box->setCurrentIndex(box->currentIndex());
      // Enter keeps the chosen item and is consumed, so that it does not press the dialog's
      // default button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kest
