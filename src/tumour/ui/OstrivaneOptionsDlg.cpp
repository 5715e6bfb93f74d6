/*
 * Builds the options dialog in code, fits it to the module's input whenever it is shown, and turns
 * the control values into a TOstrivaneOptions. InstallOstrivaneOptionsDlg registers a prompt that
 * creates the dialog on its first call, hands it fresh input facts and runs it modally; showEvent
 * applies those facts before the window appears. The dialog is kept between runs, so numbers and
 * switches keep the user's last values, while outside the prototyper the input format is chosen
 * anew from the facts. ReleaseOstrivaneOptionsDlg undoes the installation.
 */
#include "tumour/ui/OstrivaneOptionsDlg.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <climits>

#include "core/AppFlags.h"
#include "core/PascalRtl.h"
#include "core/ui/DlgToolbar.h"
#include "tumour/OstrivaneOptions.h"

namespace kest {
namespace {

// Null until the prompt first runs and again after the release. The dialog has no parent widget,
// so this pointer is its sole owner.
std::unique_ptr<TOstrivaneOptionsDlg> GDialog;
std::function<TOstrivaneInputFacts()> GFacts;

// The range goes in before the value because a spin box clamps to its current range: with Qt's
// default of 0 to 99, a read coverage of 100 would become 99.
QSpinBox* IntEdit(QWidget* parent, int low, int high, int value) {
  auto* e = new QSpinBox(parent);
  e->setRange(low, high);
  e->setValue(value);
  return e;
}

// Two decimals mean that values are rounded to hundredths, so 0.01 is the smallest step above zero
// a user can enter.
QDoubleSpinBox* FloatEdit(QWidget* parent, double low, double high, double step, double value) {
  auto* e = new QDoubleSpinBox(parent);
  e->setDecimals(2);
  e->setRange(low, high);
  e->setSingleStep(step);
  e->setValue(value);
  return e;
}

// Boxes start checked, which matches the number fields that depend on them: those start enabled
// and change state only on a later toggle.
QCheckBox* Check(QWidget* parent, const char* caption) {
  auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
  c->setChecked(true);
  return c;
}

std::string Switch(const QCheckBox* c) {
  return c->isChecked() ? "On" : "Off";
}

}  // namespace

TOstrivaneOptionsDlg::TOstrivaneOptionsDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("OstrivaneOptionsDlg"));
  setWindowTitle(QStringLiteral("Ostrivane Options"));
  // With CustomizeWindowHint and just the title hint, the frame has no close button; the user
  // leaves through the toolbar or the Esc key.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* box = new QWidget(scroll);
  scroll->setWidget(box);
  outer->addWidget(scroll);
  auto* columns = new QHBoxLayout(box);
  auto* left = new QVBoxLayout();
  auto* right = new QVBoxLayout();
  columns->addLayout(left);
  columns->addLayout(right);

  auto* format = new QGroupBox(QStringLiteral("Input Data Format"), box);
  auto* formatRow = new QHBoxLayout(format);
  // Makes the three formats exclusive. The ids 0 to 2 follow CommandItems, and GetOptions relies
  // on the same order for its command names.
  auto* group = new QButtonGroup(this);
  const char* items[] = {"CNV", "SNV", "CCF"};
  for (int i = 0; i < 3; ++i) {
    CommandItems[i] = new QRadioButton(QString::fromLatin1(items[i]), format);
    group->addButton(CommandItems[i], i);
    formatRow->addWidget(CommandItems[i]);
  }
  CommandItems[0]->setChecked(true);
  left->addWidget(format);
  auto* coverage = new QFormLayout();
  ReadCoverageSpinEdit = IntEdit(box, 1, INT_MAX, 100);
  coverage->addRow(QStringLiteral("Read Coverage"), ReadCoverageSpinEdit);
  left->addLayout(coverage);
  OptionACheckBox = Check(box, "Cut Extra Mutations From Clones");
  left->addWidget(OptionACheckBox);
  // A switch with the numbers it enables.
  const auto option = [&](QCheckBox*& check, const char* caption,
                          std::initializer_list<std::pair<const char*, QSpinBox**>> numbers,
                          std::initializer_list<int> values) {
    // Check is a reference to the member pointer, so the dialog's field is filled here; the number
    // fields are filled through their pointers in the same way.
    check = Check(box, caption);
    left->addWidget(check);
    auto* form = new QFormLayout();
    form->setContentsMargins(20, 0, 0, 0);
    // Values are matched to numbers by position, so a call must give at least as many values as
    // fields. For option B, 5 goes to the cluster maximum and 3 to the SNV minimum.
    auto value = values.begin();
    for (const auto& [label, edit] : numbers) {
      *edit = IntEdit(box, 0, 100, *value++);
      form->addRow(QString::fromLatin1(label), *edit);
      // Turning the switch off greys the number but keeps it, and GetOptions still writes it next
      // to "Off".
      connect(check, &QCheckBox::toggled, *edit, &QWidget::setEnabled);
    }
    left->addLayout(form);
  };
  option(OptionBCheckBox, "Decomposed Clone is Not an Ancestral Clone",
         {{"Max No. of Clusters", &OptionBMaxClustersSpinEdit},
          {"Min No. of SNVs per Cluster", &OptionBMinSnvsSpinEdit}},
         {5, 3});
  option(OptionCCheckBox, "Decompose Clones Based on Clone Phylogeny",
         {{"No. of SNVs per Cluster", &OptionCNumSnvsSpinEdit}}, {5});
  option(OptionDCheckbox, "Make Ancestral Clone at the Middle of a Branch",
         {{"No. of SNVs per Cluster", &OptionDNumSnvsSpinEdit}}, {3});
  left->addStretch();

  auto* numbers = new QFormLayout();
  NumRepsSpinEdit = IntEdit(box, 0, 1000, 50);
  BinomialCutoffSpinEdit = FloatEdit(box, 0.01, 1, 0.01, 0.95);
  ErrorRateSpinEdit = FloatEdit(box, 0, 1, 0.01, 0.01);
  // The arrows add 0.05 to the current value, so from the start they give 0.01, 0.06, 0.11.
  FrequencyCutoffSpinEdit = FloatEdit(box, 0.01, 1, 0.05, 0.01);
  TotalReadCountCutoffSpinEdit = FloatEdit(box, 0, 100, 1, 50);
  MutantReadCountCutoffSpinEdit = FloatEdit(box, 0, 100, 1, 2);
  numbers->addRow(QStringLiteral("No. of Binomial Replicates"), NumRepsSpinEdit);
  numbers->addRow(QStringLiteral("Binomial Cutoff"), BinomialCutoffSpinEdit);
  numbers->addRow(QStringLiteral("Error Rate"), ErrorRateSpinEdit);
  numbers->addRow(QStringLiteral("Frequency Cutoff"), FrequencyCutoffSpinEdit);
  numbers->addRow(QStringLiteral("Total Read Count Cutoff"), TotalReadCountCutoffSpinEdit);
  numbers->addRow(QStringLiteral("Mutant Read Count Cutoff"), MutantReadCountCutoffSpinEdit);
  right->addLayout(numbers);
  OptionECheckBox = Check(box, "Filter Backward/Parallel Mutations");
  OptionFCheckBox = Check(box, "Add Unassigned SNVs to Clones");
  OptionGCheckBox = Check(box, "Flag Bad Data");
  OptionHCheckBox = Check(box, "Combine Similar Clones");
  for (QCheckBox* c : {OptionECheckBox, OptionFCheckBox, OptionGCheckBox, OptionHCheckBox})
    right->addWidget(c);
  right->addStretch();

  auto* panel = new QWidget(this);
  ToolBar = new QToolBar(panel);
  AddCancelOkActions(ToolBar, CancelAction, OkAction);
  SaveSettingsAction = ToolBar->addAction(QStringLiteral("&Save Settings"));
  SetDlgImageIndex(SaveSettingsAction, kDlgImageOk);
  KeepToolbarCentred(ToolBar, 10);
  outer->addWidget(panel);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(OkAction, &QAction::triggered, this, &QDialog::accept);
  connect(SaveSettingsAction, &QAction::triggered, this, &TOstrivaneOptionsDlg::SaveSettingsExecute);
  // A change of format toggles two buttons, the one left and the one entered, so this runs twice.
  // It reads the CCF button itself instead of the arguments, which gives the same end state in
  // either order.
  connect(group, &QButtonGroup::idToggled, this,
          [this](int, bool) { ReadCoverageSpinEdit->setEnabled(CommandItems[2]->isChecked()); });
  resize(720, 420);
}

TOstrivaneOptionsDlg::~TOstrivaneOptionsDlg() = default;

// Outside the prototyper the facts pick the format: a CCF table wins over copy-number data, and
// SNV is the fallback. A table with coverage 250 selects CCF and puts 250 in the coverage field.
// In the prototyper the three formats are open and the user's last choice stays.
void TOstrivaneOptionsDlg::UpdateCommandItems() {
  const bool prototype = IsPrototyperMode();
  CommandItems[0]->setEnabled(prototype || FFacts.HasCopyNumberData);
  CommandItems[1]->setEnabled(prototype || FFacts.HasCopyNumberData);
  CommandItems[2]->setEnabled(prototype || FFacts.HasCcfTable);
  if (!prototype) {
    if (FFacts.HasCcfTable) {
      CommandItems[2]->setChecked(true);
      ReadCoverageSpinEdit->setValue(FFacts.CcfReadCoverage);
    } else if (FFacts.HasCopyNumberData) {
      CommandItems[0]->setChecked(true);
    } else {
      CommandItems[1]->setChecked(true);
    }
  }
  // Needed besides the toggled handler, because checking a button that is already checked sends no
  // signal.
  ReadCoverageSpinEdit->setEnabled(CommandItems[2]->isChecked());
}

// Runs at each showing, so a mode or input that changed since the last run is picked up before the
// base class handles the event.
void TOstrivaneOptionsDlg::showEvent(QShowEvent* event) {
  ReadCoverageSpinEdit->setMaximum(INT_MAX);
  UpdateCommandItems();
  // The prototyper saves the options instead of running.
  const bool prototype = IsPrototyperMode();
  // OK and Save Settings exclude each other: one is shown and enabled, the other hidden and
  // disabled.
  OkAction->setVisible(!prototype);
  OkAction->setEnabled(!prototype);
  SaveSettingsAction->setVisible(prototype);
  SaveSettingsAction->setEnabled(prototype);
  ApplyDlgButtonPictures(ToolBar);
  // Comes after the visibility changes, since the visible buttons decide the toolbar's width.
  CentreToolbar(ToolBar);
  QDialog::showEvent(event);
}

// Reads the controls as they stand, so it works whether or not the dialog is open. The binomial
// cutoff, the error rate and the command go through setters, and an exception from one of them
// discards the half-filled object.
std::unique_ptr<TOstrivaneOptions> TOstrivaneOptionsDlg::GetOptions() const {
  auto o = std::make_unique<TOstrivaneOptions>();
  o->NumBinomialReps = NumRepsSpinEdit->value();
  o->SetBinomialCutoff(BinomialCutoffSpinEdit->value());
  o->SetErrorRate(ErrorRateSpinEdit->value());
  o->FrequencyCutoff = FrequencyCutoffSpinEdit->value();
  o->ReadCoverage = ReadCoverageSpinEdit->value();
  o->TotalReadCountCutoff = TotalReadCountCutoffSpinEdit->value();
  o->MutantReadCountCutoff = MutantReadCountCutoffSpinEdit->value();
  o->OptionA = Switch(OptionACheckBox);
  // Option B puts its numbers before the switch, while C and D put the switch first. The starting
  // values give "5,3,On", "On,5" and "On,3".
  o->OptionB = Format("%d,%d,%s", OptionBMaxClustersSpinEdit->value(), OptionBMinSnvsSpinEdit->value(),
                      Switch(OptionBCheckBox));
  o->OptionC = Format("%s,%d", Switch(OptionCCheckBox), OptionCNumSnvsSpinEdit->value());
  o->OptionD = Format("%s,%d", Switch(OptionDCheckbox), OptionDNumSnvsSpinEdit->value());
  o->OptionE = Switch(OptionECheckBox);
  o->OptionF = Switch(OptionFCheckBox);
  o->OptionG = Switch(OptionGCheckBox);
  o->OptionH = Switch(OptionHCheckBox);
  static const char* const kCommands[] = {"cnv", "snv", "ccf"};
  for (int i = 0; i < 3; ++i)
    if (CommandItems[i]->isChecked()) o->SetCommand(kCommands[i]);
  return o;
}

TPrefModalResult TOstrivaneOptionsDlg::ShowOptions() {
  return exec() == QDialog::Accepted ? pmrOk : pmrCancel;
}

// Leaving the file dialog without a choice returns to the open options dialog. After a save the
// dialog is accepted, so ShowOptions gives pmrOk as it does for OK.
void TOstrivaneOptionsDlg::SaveSettingsExecute() {
  QFileDialog save(this, QString(), QDir::currentPath());
  save.setAcceptMode(QFileDialog::AcceptSave);
  save.setFileMode(QFileDialog::AnyFile);
  save.setNameFilters({QStringLiteral("All Files (*.*)"), QStringLiteral("Ini Files (*.ini)")});
  save.selectNameFilter(QStringLiteral("Ini Files (*.ini)"));
  save.selectFile(QStringLiteral("ostrivane_options.ini"));
  if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty()) return;
  // The accept below is reached only when building and saving the options has not thrown.
  GetOptions()->SaveToFile(save.selectedFiles().first().toStdString());
  accept();
}

TOstrivaneOptionsDlg* OstrivaneOptionsDlg() {
  return GDialog.get();
}

// The facts function is called at each prompt, not here, so the dialog sees what the module holds
// at that moment. Without one the default facts apply: no data and a coverage of 100. A second
// installation replaces the function but keeps an existing dialog.
void InstallOstrivaneOptionsDlg(std::function<TOstrivaneInputFacts()> facts) {
  GFacts = std::move(facts);
  SetOstrivaneOptionsPrompt([] {
    if (!GDialog) GDialog = std::make_unique<TOstrivaneOptionsDlg>();
    GDialog->SetInputFacts(GFacts ? GFacts() : TOstrivaneInputFacts());
    return GDialog->ShowOptions();
  });
}

// The prompt goes first, because calling it later would create the dialog again. Call this while
// the QApplication still exists: GDialog is a static, and a widget must not outlive the
// application object.
void ReleaseOstrivaneOptionsDlg() {
  SetOstrivaneOptionsPrompt(nullptr);
  GDialog.reset();
  GFacts = nullptr;
}

}  // namespace kest
