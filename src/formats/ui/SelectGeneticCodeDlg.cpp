/*
 * Lets the user pick one genetic code from an editable list and passes its name and table text on.
 * Names and tables sit in two parallel lists that share row numbers, and a hidden spin box holds
 * the ticked row, which is what the getters return. The ticked row is the choice, while the
 * highlighted row is what Add, Edit, Delete and the reports work on. FUpdating mutes the tick
 * handler while code changes the list. At least one table must exist, which the constructor checks
 * and Delete preserves.
 */
#include "formats/ui/SelectGeneticCodeDlg.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/ExcelWrite.h"
#include "core/GeneticCodeTables.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "data/D_InputSeqData.h"
#include "data/ui/DefineNewGeneticCodeDlg.h"
#include "formats/GeneticCodeReports.h"
#include "formats/InputDataPrompts.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"

namespace kest {

TSelectGeneticCodeDlg::TSelectGeneticCodeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SelectGeneticCodeDlg");
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Select Genetic Code"));
  setModal(true);
  auto* main = new QVBoxLayout(this);
  auto* body = new QHBoxLayout();
  main->addLayout(body);
  NamesLBx = new QListWidget(this);
  NamesLBx->setObjectName("NamesLBx");
  body->addWidget(NamesLBx, 1);
  CodesLBx = new QListWidget(this);
  CodesLBx->setObjectName("CodesLBx");
  CodesLBx->hide();
  CodeSelSEdit = new QSpinBox(this);
  CodeSelSEdit->setObjectName("CodeSelSEdit");
  // setValue clamps to this range, so it has to stay above any possible row number; the upper
  // bound is 1048576.
  CodeSelSEdit->setRange(0, 1 << 20);
  CodeSelSEdit->hide();

  auto* side = new QVBoxLayout();
  body->addLayout(side);
  auto button = [&](QBoxLayout* into, const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default otherwise, and Enter would then press one of
    // them, such as Add.
    b->setAutoDefault(false);
    into->addWidget(b);
    return b;
  };
  AddSBtn = button(side, "AddSBtn", "&Add");
  DeleteSBtn = button(side, "DeleteSBtn", "&Delete");
  EditSBtn = button(side, "EditSBtn", "&Edit");
  ViewSBtn = button(side, "ViewSBtn", "&View");
  ComputeSBtn = button(side, "ComputeSBtn", "&Statistics");
  side->addStretch();

  auto* bar = new QHBoxLayout();
  bar->addStretch();
  HelpBtn = button(bar, "HelpBtn", "Help");
  CancelBtn = button(bar, "CancelBtn", "Cancel");
  OkBtn = button(bar, "OkBtn", "OK");
  bar->addStretch();
  main->addLayout(bar);

  connect(AddSBtn, &QPushButton::clicked, this, [this] { AddSBtnClick(); });
  connect(DeleteSBtn, &QPushButton::clicked, this, [this] { DeleteSBtnClick(); });
  connect(EditSBtn, &QPushButton::clicked, this, [this] { EditSBtnClick(); });
  connect(ViewSBtn, &QPushButton::clicked, this, [this] { ViewSBtnClick(); });
  connect(ComputeSBtn, &QPushButton::clicked, this, [this] { ComputeSBtnClick(); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
  auto shortcut = [&](const char* name, const QKeySequence& key, std::function<void()> run) {
    auto* a = new QAction(name, this);
    a->setObjectName(name);
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    // A shortcut works only when its action belongs to a widget; being a child object of the
    // dialog is not enough.
    addAction(a);
  };
  shortcut("OkAction", QKeySequence("Ctrl+S"), [this] { OkBtnClick(); });
  shortcut("HelpAction", QKeySequence(Qt::Key_F1), [this] { HelpBtnClick(); });
  // itemChanged fires for changes of text and flags as well as ticks. Without the FUpdating test
  // each of those would be taken for a click and move the tick.
  connect(NamesLBx, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!FUpdating) NamesLBxClickCheck(NamesLBx->row(item));
  });

  // Parented to the dialog, which deletes it; the same editor object serves every Add and Edit.
  FEditor = new TDefineNewGeneticCodeDlg(this);
  const int n = CodeTableCount();
  FUpdating = true;
  for (int i = 0; i < n; ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(CodeTableNameAt(i)), NamesLBx);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    CodesLBx->addItem(QString::fromStdString(CodeTableAt(i)));
  }
  FUpdating = false;
  // Later code indexes the lists without testing for an empty one, so the window refuses to exist
  // without tables.
  if (n == 0) throw EKestError("Code Tables files missing");
  SelectCode(0);
  const QFontMetrics fm(NamesLBx->font());
  // Tall enough to show all rows, up to 700 pixels: a font height of 16 with 20 tables gives 350,
  // while 50 tables would need 830 and get 700.
  NamesLBx->setMinimumHeight(std::min(fm.height() * n + 30, 700));
  NamesLBx->setMinimumWidth(fm.horizontalAdvance("Alternative Flatworm Mitochondrial") + 40);
}

TSelectGeneticCodeDlg::~TSelectGeneticCodeDlg() = default;

int TSelectGeneticCodeDlg::Count() const {
  return NamesLBx->count();
}

// The one place that moves the tick: spin box, check marks and highlight change together. An index
// outside the list changes nothing. FUpdating ends as false whatever it was before, so don't call
// this inside another muted section.
void TSelectGeneticCodeDlg::SelectCode(int index) {
  if (index < 0 || index >= Count()) return;
  FUpdating = true;
  CodeSelSEdit->setValue(index);
  for (int i = 0; i < Count(); ++i)
    NamesLBx->item(i)->setCheckState(i == index ? Qt::Checked : Qt::Unchecked);
  NamesLBx->setCurrentRow(index);
  FUpdating = false;
}

void TSelectGeneticCodeDlg::NamesLBxClickCheck(int row) {
  // A tick moves: the clicked table becomes the one current table, also when its tick was cleared.
  NamesLBx->setCurrentRow(row);
  SelectCode(row);
}

// The names are collected in row order, so the index found is also the row. When nothing matches,
// the exception leaves the earlier tick in place.
void TSelectGeneticCodeDlg::SetCodeTableName(const std::string& name) {
  std::vector<std::string> names;
  for (int i = 0; i < Count(); ++i) names.push_back(NamesLBx->item(i)->text().toStdString());
  const int index = FindCodeTableName(names, name);
  if (index < 0) throw EKestError("Code Table : " + name + " was not found.");
  SelectCode(index);
}

// Reads the ticked row, not the highlighted one, so highlighting another table without ticking it
// does not change the answer.
std::string TSelectGeneticCodeDlg::GetCodeTableName() const {
  return NamesLBx->item(CodeSelSEdit->value())->text().toStdString();
}

std::string TSelectGeneticCodeDlg::GetCodeTable() const {
  return CodesLBx->item(CodeSelSEdit->value())->text().toStdString();
}

// A row can be current without being selected, so both are tested. The fallback always finds a row
// because the list is never empty.
int TSelectGeneticCodeDlg::HighlightedRow() {
  if (NamesLBx->currentRow() < 0 || !NamesLBx->currentItem()->isSelected())
    NamesLBx->setCurrentRow(CodeSelSEdit->value());
  return NamesLBx->currentRow();
}

// except leaves out the row being edited, so a table may keep its own name; -1 matches no row and
// compares against all of them.
int TSelectGeneticCodeDlg::IndexOfName(const std::string& name, int except) const {
  for (int i = 0; i < Count(); ++i)
    if (i != except && SameText(NamesLBx->item(i)->text().toStdString(), name)) return i;
  return -1;
}

// The start values are set once, before the loop, so a duplicate name reopens the editor without
// loading them again. outName may already hold a refused name when this returns false; callers
// must use the outputs only on true.
bool TSelectGeneticCodeDlg::RunEditor(const std::string& name, const std::string& table, int editedRow,
                                      std::string& outName, std::string& outTable) {
  FEditor->SetCodeTableName(name);
  FEditor->SetNameReadOnly(false);
  FEditor->SetCodeTable(table);
  while (FEditor->exec() == QDialog::Accepted) {
    outName = FEditor->GetCodeTableName();
    if (IndexOfName(outName, editedRow) < 0) {
      outTable = FEditor->GetCodeTable();
      return true;
    }
    UI().MessageDlg("Error", "Error: Duplicate name - " + outName + " . Try again!", mtError, {mbOK}, mbOK);
  }
  return false;
}

// The highlighted table serves as the template for the new one. The new row is appended to both
// lists, which keeps their numbering equal, and is highlighted but not ticked.
void TSelectGeneticCodeDlg::AddSBtnClick() {
  const int row = HighlightedRow();
  std::string name, table;
  if (!RunEditor("Enter Genetic Code Name", CodesLBx->item(row)->text().toStdString(), -1, name, table))
    return;
  FUpdating = true;
  auto* item = new QListWidgetItem(QString::fromStdString(name), NamesLBx);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  CodesLBx->addItem(QString::fromStdString(table));
  FUpdating = false;
  NamesLBx->setCurrentRow(Count() - 1);
}

void TSelectGeneticCodeDlg::EditSBtnClick() {
  const int row = HighlightedRow();
  std::string name, table;
  if (!RunEditor(NamesLBx->item(row)->text().toStdString(), CodesLBx->item(row)->text().toStdString(), row,
                 name, table))
    return;
  // Without the mute, setText would raise itemChanged and tick the edited row.
  FUpdating = true;
  NamesLBx->item(row)->setText(QString::fromStdString(name));
  CodesLBx->item(row)->setText(QString::fromStdString(table));
  FUpdating = false;
  NamesLBx->setCurrentRow(row);
}

void TSelectGeneticCodeDlg::DeleteSBtnClick() {
  if (Count() <= 1) {
    UI().ShowMessage("Sorry, you cannot delete all code tables.");
    return;
  }
  const int row = HighlightedRow();
  // When nothing is highlighted, HighlightedRow falls back to the ticked row, so Delete is refused
  // rather than removing an unexpected table.
  if (row == CodeSelSEdit->value()) {
    UI().ShowMessage("Select another code table before deleting this one.");
    return;
  }
  FUpdating = true;
  // Both lists must lose the same row, or every later name would be paired with the wrong table.
  // takeItem hands over ownership, so the items are deleted here.
  delete NamesLBx->takeItem(row);
  delete CodesLBx->takeItem(row);
  FUpdating = false;
  // Rows below the deleted one move up, so the ticked position is found again: with row 5 ticked,
  // deleting row 2 makes it 4. The tick itself travels with its item.
  for (int i = 0; i < Count(); ++i)
    if (NamesLBx->item(i)->checkState() == Qt::Checked) CodeSelSEdit->setValue(i);
}

// Asks for the output first, so a cancelled prompt builds nothing. Both the text and the sheet are
// then filled, and DeliverReport receives them together with the chosen kind.
void TSelectGeneticCodeDlg::WriteReport(bool statistics) {
  std::string fileName = statistics ? "Syn Nonsyn sites" : "Code Table";
  const TExportType kind = PromptUserWriteOutput(fileName, true, EXText);
  if (kind == EXNone || kind == EXInvalid) return;
  const int row = HighlightedRow();
  const std::string name = NamesLBx->item(row)->text().toStdString();
  const std::string table = CodesLBx->item(row)->text().toStdString();
  TStringList lines;
  TExcelWrite sheet(statistics ? "Syn Nonsyn sites" : CodeTableSheetName(name));
  if (statistics) {
    WriteSynSiteStatisticsText(name, table, lines);
    WriteSynSiteStatisticsSheet(name, table, sheet);
  } else {
    WriteCodeTableText(name, table, lines);
    WriteCodeTableSheet(name, table, sheet);
  }
  DeliverReport(kind, fileName, lines, sheet, statistics ? "Syn/Nonsyn sites" : "Code Table: " + name);
}

void TSelectGeneticCodeDlg::WriteCodeTable() {
  WriteReport(false);
}

void TSelectGeneticCodeDlg::WriteSynSiteStatistics() {
  WriteReport(true);
}

// Errors are shown here because an exception must not pass through Qt's signal delivery and event
// loop.
void TSelectGeneticCodeDlg::ViewSBtnClick() {
  try {
    WriteCodeTable();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
}

void TSelectGeneticCodeDlg::ComputeSBtnClick() {
  try {
    WriteSynSiteStatistics();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
}

void TSelectGeneticCodeDlg::OkBtnClick() {
  accept();
}

void TSelectGeneticCodeDlg::CancelBtnClick() {
  reject();
}

void TSelectGeneticCodeDlg::HelpBtnClick() {
  ShowHelpPage(HelpTopicForContext(kHelpContext));
}

void InstallGeneticCodePrompt() {
  SetGeneticCodePrompt([](TGeneticCodeChoice& choice) {
    TSelectGeneticCodeDlg dlg;
    try {
      // A blank proposal skips the lookup and keeps the first table, which the constructor ticked.
      if (!Trim(choice.Name).empty()) dlg.SetCodeTableName(choice.Name);
    } catch (const EKestError&) {
      // An unknown proposal leaves the first table ticked.
    }
    if (dlg.exec() != QDialog::Accepted) return false;
    choice.Name = dlg.GetCodeTableName();
    choice.Table = dlg.GetCodeTable();
    return true;
  });
}

// On cancel nothing is written. On OK the name and the table text are both passed on, because a
// table added or edited in this window can differ from what its name stood for before.
bool SelectActiveDataGeneticCode(QWidget* parent) {
  TSelectGeneticCodeDlg dlg(parent);
  TActiveData& active = ActiveData();
  try {
    dlg.SetCodeTableName(active.CodeTableName());
  } catch (const EKestError&) {
    // A code the list does not hold (deleted from the file since) leaves the first table ticked.
  }
  if (dlg.exec() != QDialog::Accepted) return false;
  active.SetCodeTableName(dlg.GetCodeTableName());
  active.SetCodeTable(dlg.GetCodeTable());
  // Loaded sequence data keep their own name and table, so they are updated along with the
  // active-data record; without such data this step is skipped.
  if (auto* data = active.ObjectAs<TD_InputSeqData>(adoSeqData)) {
    data->CodeTableName = dlg.GetCodeTableName();
    data->SetCodeTable(dlg.GetCodeTable());
  }
  return true;
}

}  // namespace kest
