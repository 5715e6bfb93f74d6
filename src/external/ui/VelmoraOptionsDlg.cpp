/*
 * Collects the settings of a Velmora run, checks them and starts the run on a thread of its own.
 * One window at a time is the current one, held in Current(); ShowEslOptions reuses it, while
 * ShowVelmoraOptions replaces it with one filled from a request. The setters adapt ranges and
 * choices to the tree and data, and LaunchActionExecute validates before LaunchVelmora hands the
 * values to the thread and its progress window. Control values are kept in QSettings between
 * windows. The Build functions turn the controls into argument or parameter lines without changing
 * them.
 */
#include "external/ui/VelmoraOptionsDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "analysis/ProcessPack.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/QtText.h"
#include "data/D_InputSeqData.h"
#include "data/DomainInfo.h"
#include "external/TobrelLinker.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "treeexplorer/VelmoraLaunch.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// The QPointer becomes null by itself when the window is destroyed, so a caller sees either a live
// window or null. It does not own the window.
QPointer<TEslOptionsDlg>& Current() {
  static QPointer<TEslOptionsDlg> current;
  return current;
}

TVelmoraHelpOpener& HelpOpener() {
  static TVelmoraHelpOpener opener;
  return opener;
}

// Range and decimals are set before the value, because a spin box clamps and rounds what it is
// given to the limits in force at that moment. The gene display cutoff, for example, needs its 8
// decimals before a small value can be held.
QDoubleSpinBox* DoubleSpin(QWidget* parent, const char* name, double value, double lo, double hi, double step,
                           int decimals) {
  auto* s = new QDoubleSpinBox(parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setSingleStep(step);
  s->setDecimals(decimals);
  s->setValue(value);
  return s;
}

TD_InputSeqData* ActiveSeqData() {
  return ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData);
}

// Drops the directory, so "/home/u/pen.txt" gives "pen.txt". The parameter lines name files
// without their paths.
std::string FileNamePart(const QLineEdit* edit) {
  return fs::path(edit->text().toStdString()).filename().string();
}

}  // namespace

TEslOptionsDlg* EslOptionsDlg() {
  return Current().data();
}

// After the swap the parameter holds the previous opener, which is returned so that a caller can
// put it back later.
TVelmoraHelpOpener SetVelmoraHelpOpener(TVelmoraHelpOpener opener) {
  std::swap(HelpOpener(), opener);
  return opener;
}

TEslOptionsDlg::TEslOptionsDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("EslOptionsDlg"));
  setWindowTitle(Q(VersionCaptionPrefix() + ": Velmora Settings"));
  // Closing deletes the window, so outside code should reach it through EslOptionsDlg() and not
  // keep a raw pointer across a close.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl);
  BuildVelmoraTab();
  BuildTreeBasedTab();
  // The tab is hidden, not left out: its controls exist, and LoadSettings, SaveSettings and the
  // parameter builders read or write them.
  PageControl->setTabVisible(PageControl->indexOf(TreeBasedTab), false);

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const auto action = [this](const char* name, const char* text, void (TEslOptionsDlg::*slot)()) {
    auto* a = new QAction(QString::fromUtf8(text), this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  ResetDefaultsAction =
      action("ResetDefaultsAction", "&Reset Defaults", &TEslOptionsDlg::ResetDefaultsActionExecute);
  HelpAction = action("HelpAction", "&Help", &TEslOptionsDlg::HelpActionExecute);
  CloseAction = action("CloseAction", "&Close", &TEslOptionsDlg::CloseActionExecute);
  LaunchAction = action("LaunchAction", "&Launch", &TEslOptionsDlg::LaunchActionExecute);
  DevAction = action("DevAction", "Devleloper Action", &TEslOptionsDlg::DevActionExecute);
  DevAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
  // Added to the dialog but not to the toolbar, so the shortcut works without a button being
  // shown.
  addAction(DevAction);
  for (QAction* a : {ResetDefaultsAction, HelpAction, CloseAction, LaunchAction}) ToolBar->addAction(a);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  bar->addWidget(ToolBar);
  bar->addStretch();
  layout->addLayout(bar);
  // Comes last because it writes to controls on both tabs, and both must have been built. Stored
  // values then replace the defaults given while building.
  LoadSettings();
}

// Tested against this because ShowVelmoraOptions may already have made a newer window current, and
// that entry must survive the end of the old one.
TEslOptionsDlg::~TEslOptionsDlg() {
  if (Current() == this) Current() = nullptr;
}

// Builds the visible page. The three data source buttons share one parent, so Qt keeps them
// mutually exclusive, and later code can switch the source by checking just one of them. The two
// character type boxes are independent and may both be on.
void TEslOptionsDlg::BuildVelmoraTab() {
  VelmoraTab = new QWidget(PageControl);
  VelmoraTab->setObjectName(QStringLiteral("VelmoraTab"));
  PageControl->addTab(VelmoraTab, QStringLiteral("Velmora"));
  auto* v = new QVBoxLayout(VelmoraTab);
  TreeInfoLabel = new QLabel(VelmoraTab);
  TreeInfoLabel->setObjectName(QStringLiteral("TreeInfoLabel"));
  TreeInfoLabel->hide();
  v->addWidget(TreeInfoLabel);

  auto* source = new QGroupBox(QStringLiteral("Data Source"), VelmoraTab);
  auto* g = new QGridLayout(source);
  UseFilesInDirectoryBtn = new QRadioButton(QStringLiteral("Use FASTA Files From Directory"), source);
  UseFilesInDirectoryBtn->setObjectName(QStringLiteral("UseFilesInDirectoryBtn"));
  UseFilesInDirectoryBtn->setChecked(true);
  g->addWidget(UseFilesInDirectoryBtn, 0, 0, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Directory:"), source), 1, 0);
  VelmoraFastaDirectoryEdit = new QLineEdit(source);
  VelmoraFastaDirectoryEdit->setObjectName(QStringLiteral("VelmoraFastaDirectoryEdit"));
  VelmoraFastaDirectoryEdit->setToolTip(
      QStringLiteral("Directory containing FASTA formatted gene alignment files"));
  VelmoraFastaDirectoryEdit->setMinimumWidth(320);
  g->addWidget(VelmoraFastaDirectoryEdit, 1, 1);
  auto* browse = new QToolButton(source);
  browse->setObjectName(QStringLiteral("VelmoraFastaDirectoryButton"));
  browse->setText(QStringLiteral("..."));
  g->addWidget(browse, 1, 2);
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Directory:"),
                                                          VelmoraFastaDirectoryEdit->text());
    if (!dir.isEmpty()) VelmoraFastaDirectoryEdit->setText(dir);
  });
  // Any change of the text selects the directory source, including a change made by the browse
  // button. Code that fills the edit without meaning a choice has to block its signals, as
  // LoadSettings does.
  connect(VelmoraFastaDirectoryEdit, &QLineEdit::textChanged, this,
          [this] { UseFilesInDirectoryBtn->setChecked(true); });
  UseGenesDomainsBtn = new QRadioButton(QStringLiteral("Use Defined Genes/Domains of Active Data"), source);
  UseGenesDomainsBtn->setObjectName(QStringLiteral("UseGenesDomainsBtn"));
  // Only data with more than one gene/domain offers them (SetHasDomains).
  UseGenesDomainsBtn->setEnabled(false);
  g->addWidget(UseGenesDomainsBtn, 2, 0, 1, 3);
  // The signal also comes when the button is switched off; only switching it on adjusts the number
  // of groups.
  connect(UseGenesDomainsBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) UseGenesDomainsBtnChange();
  });
  PartitionActiveDataBtn = new QRadioButton(QStringLiteral("Partition Active Data"), source);
  PartitionActiveDataBtn->setObjectName(QStringLiteral("PartitionActiveDataBtn"));
  g->addWidget(PartitionActiveDataBtn, 3, 0, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("No. of Sites Per Partition"), source), 4, 0);
  NumSitesPerPartitionSpinEdit = new QSpinBox(source);
  NumSitesPerPartitionSpinEdit->setObjectName(QStringLiteral("NumSitesPerPartitionSpinEdit"));
  NumSitesPerPartitionSpinEdit->setRange(1, 100000000);
  NumSitesPerPartitionSpinEdit->setValue(500);
  g->addWidget(NumSitesPerPartitionSpinEdit, 4, 1);
  // Changing the number selects the partition source. SetNumSites blocks this signal, since its
  // adjustments are not a choice of the user.
  connect(NumSitesPerPartitionSpinEdit, &QSpinBox::valueChanged, this,
          [this] { PartitionActiveDataBtn->setChecked(true); });
  // The group limit is recomputed when editing ends and not at each digit: on the way to 500, a
  // passing value of 5 would otherwise set a limit meant for segments of 5 sites.
  connect(NumSitesPerPartitionSpinEdit, &QSpinBox::editingFinished, this,
          &TEslOptionsDlg::NumSitesPerPartitionSpinEditEditingDone);
  v->addWidget(source);

  auto* types = new QGroupBox(QStringLiteral("Character Types to Encode"), VelmoraTab);
  auto* th = new QHBoxLayout(types);
  VelmoraDnaCheckBox = new QCheckBox(QStringLiteral("Nucleotide"), types);
  VelmoraDnaCheckBox->setObjectName(QStringLiteral("VelmoraDnaCheckBox"));
  VelmoraProteinCheckBox = new QCheckBox(QStringLiteral("Protein"), types);
  VelmoraProteinCheckBox->setObjectName(QStringLiteral("VelmoraProteinCheckBox"));
  th->addWidget(VelmoraDnaCheckBox);
  th->addWidget(VelmoraProteinCheckBox);
  v->addWidget(types);

  auto* grid = new QGroupBox(QStringLiteral("Grid Output Format"), VelmoraTab);
  auto* gg = new QGridLayout(grid);
  gg->addWidget(new QLabel(QStringLiteral("No. of Species/Taxa (rows)"), grid), 0, 0);
  VelmoraNumTaxaSpinEdit = new QSpinBox(grid);
  VelmoraNumTaxaSpinEdit->setObjectName(QStringLiteral("VelmoraNumTaxaSpinEdit"));
  VelmoraNumTaxaSpinEdit->setRange(1, 1000000);
  VelmoraNumTaxaSpinEdit->setValue(1);
  gg->addWidget(VelmoraNumTaxaSpinEdit, 0, 1);
  gg->addWidget(new QLabel(QStringLiteral("No. of Groups (columns)"), grid), 1, 0);
  VelmoraNumGroupsSpinEdit = new QSpinBox(grid);
  VelmoraNumGroupsSpinEdit->setObjectName(QStringLiteral("VelmoraNumGroupsSpinEdit"));
  VelmoraNumGroupsSpinEdit->setRange(1, 1000000);
  VelmoraNumGroupsSpinEdit->setValue(10);
  gg->addWidget(VelmoraNumGroupsSpinEdit, 1, 1);
  v->addWidget(grid);
  v->addStretch();
}

// Builds the hidden page row by row. The lambdas capture the row counter by reference, so the
// order of the calls is the order on the page, and a new control can be put between two others
// without renumbering.
void TEslOptionsDlg::BuildTreeBasedTab() {
  TreeBasedTab = new QWidget(PageControl);
  TreeBasedTab->setObjectName(QStringLiteral("TreeBasedTab"));
  PageControl->addTab(TreeBasedTab, QStringLiteral("&Tree-based"));
  auto* g = new QGridLayout(TreeBasedTab);
  int row = 0;
  const auto add = [&](const char* label, QWidget* w) {
    g->addWidget(new QLabel(QString::fromUtf8(label), TreeBasedTab), row, 0);
    g->addWidget(w, row++, 1);
  };
  FixedSparsityParamsCheckbox = new QRadioButton(QStringLiteral("Fixed Sparsity Parameters"), TreeBasedTab);
  FixedSparsityParamsCheckbox->setObjectName(QStringLiteral("FixedSparsityParamsCheckbox"));
  FixedSparsityParamsCheckbox->setChecked(true);
  IntervalSparsityParamsCheckbox =
      new QRadioButton(QStringLiteral("Interval Sparsity Parameters"), TreeBasedTab);
  IntervalSparsityParamsCheckbox->setObjectName(QStringLiteral("IntervalSparsityParamsCheckbox"));
  // Both buttons share a row: only the second call advances the counter.
  g->addWidget(FixedSparsityParamsCheckbox, row, 0);
  g->addWidget(IntervalSparsityParamsCheckbox, row++, 1);
  LambdaSpinEdit = DoubleSpin(TreeBasedTab, "LambdaSpinEdit", 0.1, 0.1, 1, 0.1, 2);
  LambdaSpinEdit->setToolTip(QStringLiteral("Feature sparsity parameter"));
  add("Lambda1", LambdaSpinEdit);
  Lambda2SpinEdit = DoubleSpin(TreeBasedTab, "Lambda2SpinEdit", 0.1, 0.1, 1, 0.1, 2);
  Lambda2SpinEdit->setToolTip(QStringLiteral("Group sparsity parameter"));
  add("Lambda2", Lambda2SpinEdit);
  // For each lambda, minimum and maximum may be 0 to 1, but the step starts at 0.01, so a step of
  // zero cannot be entered.
  LambdaMinSpinEdit = DoubleSpin(TreeBasedTab, "LambdaMinSpinEdit", 0.1, 0, 1, 0.05, 2);
  LambdaMaxSpinEdit = DoubleSpin(TreeBasedTab, "LambdaMaxSpinEdit", 1, 0, 1, 0.05, 2);
  LambdaStepSpinEdit = DoubleSpin(TreeBasedTab, "LambdaStepSpinEdit", 0.05, 0.01, 1, 0.05, 2);
  Lambda2MinSpinEdit = DoubleSpin(TreeBasedTab, "Lambda2MinSpinEdit", 0.1, 0, 1, 0.05, 2);
  Lambda2MaxSpinEdit = DoubleSpin(TreeBasedTab, "Lambda2MaxSpinEdit", 1, 0, 1, 0.05, 2);
  Lambda2StepSpinEdit = DoubleSpin(TreeBasedTab, "Lambda2StepSpinEdit", 0.05, 0.01, 1, 0.05, 2);
  add("Lambda1 minimum", LambdaMinSpinEdit);
  add("Lambda1 maximum", LambdaMaxSpinEdit);
  add("Lambda1 step", LambdaStepSpinEdit);
  add("Lambda2 minimum", Lambda2MinSpinEdit);
  add("Lambda2 maximum", Lambda2MaxSpinEdit);
  add("Lambda2 step", Lambda2StepSpinEdit);
  MethodCBox = new QComboBox(TreeBasedTab);
  MethodCBox->setObjectName(QStringLiteral("MethodCBox"));
  MethodCBox->addItems({QStringLiteral("logistic"), QStringLiteral("leastr")});
  add("Method (SGLasso type)", MethodCBox);
  SampleBalanceChBox = new QCheckBox(QStringLiteral("SLEP Sample Balance"), TreeBasedTab);
  SampleBalanceChBox->setObjectName(QStringLiteral("SampleBalanceChBox"));
  g->addWidget(SampleBalanceChBox, row++, 1);
  SmartSamplingCheckbox = new QCheckBox(QStringLiteral("Smart Sampling"), TreeBasedTab);
  SmartSamplingCheckbox->setObjectName(QStringLiteral("SmartSamplingCheckbox"));
  SmartSamplingCheckbox->setChecked(true);
  SmartSamplingSpinEdit = new QSpinBox(TreeBasedTab);
  SmartSamplingSpinEdit->setObjectName(QStringLiteral("SmartSamplingSpinEdit"));
  SmartSamplingSpinEdit->setRange(1, 1000);
  SmartSamplingSpinEdit->setValue(1);
  g->addWidget(SmartSamplingCheckbox, row, 0);
  g->addWidget(SmartSamplingSpinEdit, row++, 1);
  GeneDisplayLimitSpinEdit = new QSpinBox(TreeBasedTab);
  GeneDisplayLimitSpinEdit->setObjectName(QStringLiteral("GeneDisplayLimitSpinEdit"));
  GeneDisplayLimitSpinEdit->setRange(0, 1000000);
  GeneDisplayLimitSpinEdit->setValue(100);
  add("Gene Display Limit", GeneDisplayLimitSpinEdit);
  GeneDisplayCutoffFloatSpinEdit =
      DoubleSpin(TreeBasedTab, "GeneDisplayCutoffFloatSpinEdit", 0, 0, 1000, 0.1, 8);
  add("Gene Display Cutoff", GeneDisplayCutoffFloatSpinEdit);
  const auto file = [&](const char* name, const char* label) {
    auto* e = new QLineEdit(TreeBasedTab);
    e->setObjectName(name);
    add(label, e);
    return e;
  };
  const auto count = [&](const char* name, const char* label, int low, int high, int value) {
    auto* spin = new QSpinBox(TreeBasedTab);
    spin->setObjectName(name);
    spin->setRange(low, high);
    spin->setValue(value);
    add(label, spin);
    return spin;
  };
  CrossValidationSpinEdit = count("CrossValidationSpinEdit", "Cross-Validation Folds", 2, 100, 5);
  MinCladeSizeSpinEdit = count("MinCladeSizeSpinEdit", "Min Clade Size", 1, 1000000, 1);
  MaxCladeSizeSpinEdit = count("MaxCladeSizeSpinEdit", "Max Clade Size", 1, 1000000, 1000000);
  GenePenaltiesFilenameEdit = file("GenePenaltiesFilenameEdit", "Gene Penalties File");
  SlepOptionsFilenameEdit = file("SlepOptionsFilenameEdit", "SLEP Options File");
  NodeListFileEdit = file("NodeListFileEdit", "Node List File");
  TreeFileEdit = file("TreeFileEdit", "Newick Tree File");
  ResponseFileEdit = file("ResponseFileEdit", "Response File");
  // Sample balance can be chosen with the logistic method only. The connection is made after the
  // items were added, so filling the list does not trigger it; logistic is the first item and the
  // box starts enabled, which already agrees.
  connect(MethodCBox, &QComboBox::currentTextChanged, this,
          [this](const QString& m) { SampleBalanceChBox->setEnabled(m == QStringLiteral("logistic")); });
  connect(SmartSamplingCheckbox, &QCheckBox::toggled, SmartSamplingSpinEdit, &QSpinBox::setEnabled);
  // Listening to one button of the pair is enough, because checking the other unchecks this one
  // and so toggles it.
  connect(FixedSparsityParamsCheckbox, &QRadioButton::toggled, this,
          &TEslOptionsDlg::FixedSparsityParamsCheckboxChange);
  // The button was checked before the connection existed, so the first enabled states have to be
  // set by a direct call.
  FixedSparsityParamsCheckboxChange();
}

// Makes either the two fixed lambdas or the six interval boxes editable, never both groups. The
// values of the disabled group are kept, so switching back and forth loses nothing. Updating turns
// a nested call into a no-op.
void TEslOptionsDlg::FixedSparsityParamsCheckboxChange() {
  if (Updating) return;
  Updating = true;
  const bool fixed = FixedSparsityParamsCheckbox->isChecked();
  LambdaSpinEdit->setEnabled(fixed);
  Lambda2SpinEdit->setEnabled(fixed);
  for (QDoubleSpinBox* s : {LambdaMinSpinEdit, LambdaMaxSpinEdit, LambdaStepSpinEdit, Lambda2MinSpinEdit,
                            Lambda2MaxSpinEdit, Lambda2StepSpinEdit})
    s->setEnabled(!fixed);
  Updating = false;
}

// The size is fitted at each show, after the base class has handled the event, because the setters
// may have shown or hidden controls since construction.
void TEslOptionsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  adjustSize();
}

// A close event stores the settings whichever way the user decided, so closing without a launch
// keeps the edits as well. The entry in Current() is cleared here because the deletion that
// follows may come later, and until then the closed window would still be found.
void TEslOptionsDlg::closeEvent(QCloseEvent* event) {
  SaveSettings();
  if (Current() == this) Current() = nullptr;
  QDialog::closeEvent(event);
}

// Restores what SaveSettings wrote; keys and defaults in the two must stay in step. Spin boxes
// clamp stored numbers to their ranges, so an out-of-range entry ends at the nearest limit. The
// data source, the partition size and the file names are not stored and start from the values
// given while building.
void TEslOptionsDlg::LoadSettings() {
  QSettings s;
  s.beginGroup(QStringLiteral("VelmoraOptions"));
  // Without the block, restoring the directory would check the directory button through the
  // textChanged handler.
  VelmoraFastaDirectoryEdit->blockSignals(true);
  VelmoraFastaDirectoryEdit->setText(s.value(QStringLiteral("FastaDirectory")).toString());
  VelmoraFastaDirectoryEdit->blockSignals(false);
  VelmoraDnaCheckBox->setChecked(s.value(QStringLiteral("Nucleotide"), false).toBool());
  VelmoraProteinCheckBox->setChecked(s.value(QStringLiteral("Protein"), false).toBool());
  VelmoraNumTaxaSpinEdit->setValue(s.value(QStringLiteral("Rows"), 1).toInt());
  VelmoraNumGroupsSpinEdit->setValue(s.value(QStringLiteral("Columns"), 10).toInt());
  LambdaSpinEdit->setValue(s.value(QStringLiteral("Lambda1"), 0.1).toDouble());
  Lambda2SpinEdit->setValue(s.value(QStringLiteral("Lambda2"), 0.1).toDouble());
  // The list is not editable, so a stored name that matches no item leaves the selection as it
  // was.
  MethodCBox->setCurrentText(s.value(QStringLiteral("Method"), QStringLiteral("logistic")).toString());
  GeneDisplayLimitSpinEdit->setValue(s.value(QStringLiteral("GeneDisplayLimit"), 100).toInt());
  GeneDisplayCutoffFloatSpinEdit->setValue(s.value(QStringLiteral("GeneDisplayCutoff"), 0.0).toDouble());
  // The object name serves as the key and the current value as the default, so a box without an
  // entry keeps its built-in value. Renaming such a control therefore abandons its stored setting.
  const auto real = [&s](QDoubleSpinBox* box) {
    box->setValue(s.value(box->objectName(), box->value()).toDouble());
  };
  for (QDoubleSpinBox* box : {LambdaMinSpinEdit, LambdaMaxSpinEdit, LambdaStepSpinEdit, Lambda2MinSpinEdit,
                              Lambda2MaxSpinEdit, Lambda2StepSpinEdit})
    real(box);
  for (QSpinBox* box :
       {SmartSamplingSpinEdit, CrossValidationSpinEdit, MinCladeSizeSpinEdit, MaxCladeSizeSpinEdit})
    box->setValue(s.value(box->objectName(), box->value()).toInt());
  // Only a stored true needs action, since the fixed button is checked by default. Checking this
  // one unchecks the other, which swaps the enabled groups.
  if (s.value(QStringLiteral("IntervalSparsity"), false).toBool())
    IntervalSparsityParamsCheckbox->setChecked(true);
  SmartSamplingCheckbox->setChecked(s.value(QStringLiteral("SmartSampling"), true).toBool());
  s.endGroup();
}

// Writes the same group and keys that LoadSettings reads. It runs at each close event and again
// just before a launch.
void TEslOptionsDlg::SaveSettings() const {
  QSettings s;
  s.beginGroup(QStringLiteral("VelmoraOptions"));
  s.setValue(QStringLiteral("FastaDirectory"), VelmoraFastaDirectoryEdit->text());
  s.setValue(QStringLiteral("Nucleotide"), VelmoraDnaCheckBox->isChecked());
  s.setValue(QStringLiteral("Protein"), VelmoraProteinCheckBox->isChecked());
  s.setValue(QStringLiteral("Rows"), VelmoraNumTaxaSpinEdit->value());
  s.setValue(QStringLiteral("Columns"), VelmoraNumGroupsSpinEdit->value());
  s.setValue(QStringLiteral("Lambda1"), LambdaSpinEdit->value());
  s.setValue(QStringLiteral("Lambda2"), Lambda2SpinEdit->value());
  s.setValue(QStringLiteral("Method"), MethodCBox->currentText());
  s.setValue(QStringLiteral("GeneDisplayLimit"), GeneDisplayLimitSpinEdit->value());
  s.setValue(QStringLiteral("GeneDisplayCutoff"), GeneDisplayCutoffFloatSpinEdit->value());
  for (const QDoubleSpinBox* box : {LambdaMinSpinEdit, LambdaMaxSpinEdit, LambdaStepSpinEdit,
                                    Lambda2MinSpinEdit, Lambda2MaxSpinEdit, Lambda2StepSpinEdit})
    s.setValue(box->objectName(), box->value());
  for (const QSpinBox* box :
       {SmartSamplingSpinEdit, CrossValidationSpinEdit, MinCladeSizeSpinEdit, MaxCladeSizeSpinEdit})
    s.setValue(box->objectName(), box->value());
  s.setValue(QStringLiteral("IntervalSparsity"), IntervalSparsityParamsCheckbox->isChecked());
  s.setValue(QStringLiteral("SmartSampling"), SmartSamplingCheckbox->isChecked());
  s.endGroup();
}

// Switching the mode on brings the Velmora page to the front; switching it off only records the
// flag.
void TEslOptionsDlg::SetVelmoraMode(bool on) {
  if (on == VelmoraMode) return;
  VelmoraMode = on;
  if (on) PageControl->setCurrentWidget(VelmoraTab);
}

// An embedded tree and the file edits exclude each other: with a tree, the tree and response edits
// are hidden and the label gives the number of taxa. Text of blanks only is trimmed to nothing and
// counts as no tree, so the edits come back.
void TEslOptionsDlg::SetNewickString(const std::string& text, int numTaxa) {
  NewickString = Trim(text);
  const bool hasTree = !NewickString.empty();
  TreeFileEdit->setEnabled(!hasTree);
  TreeFileEdit->setVisible(!hasTree);
  ResponseFileEdit->setEnabled(!hasTree);
  ResponseFileEdit->setVisible(!hasTree);
  TreeInfoLabel->setText(Q(Format("Using a phylogeny with %d taxa", numTaxa)));
  TreeInfoLabel->setVisible(hasTree);
}

// Limits the grid rows to the tips of the clade and preselects all of them, replacing the stored
// row count. A clade of 12 tips gives a maximum and a value of 12, which the user may lower.
void TEslOptionsDlg::SetTargetCladeSize(int n) {
  if (n == TargetCladeSize) return;
  TargetCladeSize = n;
  // A clade of no tips leaves no valid row count; Launch then says so.
  VelmoraNumTaxaSpinEdit->setMaximum(n);
  // Must follow the new maximum. Going from 5 tips to 12, the value would otherwise be clamped to
  // 5.
  VelmoraNumTaxaSpinEdit->setValue(n);
}

// Gaining domains also selects them as the data source, and that runs UseGenesDomainsBtnChange
// through the toggled signal. A call that changes nothing returns early and so leaves the user's
// choice of source alone.
void TEslOptionsDlg::SetHasDomains(bool on) {
  if (on == HasDomains) return;
  HasDomains = on;
  if (on) {
    UseGenesDomainsBtn->setEnabled(true);
    UseGenesDomainsBtn->setChecked(true);
  } else {
    // The choice moves to the partition source before the button is disabled, so that no disabled
    // button stays selected.
    if (UseGenesDomainsBtn->isChecked()) PartitionActiveDataBtn->setChecked(true);
    UseGenesDomainsBtn->setEnabled(false);
  }
}

// Fits the partition size to the length of the data. With 300 sites, a size of 500 becomes 100 and
// the maximum 299; with 1000 sites, 500 stays and the maximum is 999. Very short data cannot push
// the size below 1, because the box clamps 2 / 3 = 0 up to its minimum.
void TEslOptionsDlg::SetNumSites(int n) {
  NumSites = n;
  const bool selected = PartitionActiveDataBtn->isChecked();
  // Keeps the valueChanged handler from selecting the partition source while the number is only
  // being adapted.
  QSignalBlocker block(NumSitesPerPartitionSpinEdit);
  if (n < NumSitesPerPartitionSpinEdit->value()) NumSitesPerPartitionSpinEdit->setValue(n / 3);
  NumSitesPerPartitionSpinEdit->setMaximum(std::max(1, n - 1));
  PartitionActiveDataBtn->setChecked(selected);
}

// The comparison is exact and case-sensitive. Any other text, such as the "unknown" passed when
// there is no sequence data, clears both boxes, and the user must then pick a type before
// launching.
void TEslOptionsDlg::SetDataType(const std::string& text) {
  VelmoraDnaCheckBox->setChecked(text == "DNA");
  VelmoraProteinCheckBox->setChecked(text == "Protein");
}

// Without active data only the directory source remains, and it is selected before the other two
// are disabled. SetHasDomains has to come first, since the domain button is enabled only if both
// conditions hold.
void TEslOptionsDlg::SetHasActiveData(bool on) {
  if (!on) UseFilesInDirectoryBtn->setChecked(true);
  UseGenesDomainsBtn->setEnabled(on && HasDomains);
  PartitionActiveDataBtn->setEnabled(on);
  NumSitesPerPartitionSpinEdit->setEnabled(on);
}

// Stores "/data/genes/" as "/data/genes". The edit is not touched; LaunchVelmora passes its text
// through here and gives the stored form to the thread.
void TEslOptionsDlg::SetFastaDir(const std::string& dir) {
  FastaDir = ExcludeTrailingPathDelimiter(dir);
}

// Limits the groups to the number of segments, which is the number of sites divided by the size
// and rounded up. For 1000 sites, a size of 500 gives 2, while 300 gives 3 and a remainder, hence
// 4.
void TEslOptionsDlg::NumSitesPerPartitionSpinEditEditingDone() {
  const int v = NumSitesPerPartitionSpinEdit->value();
  if (v <= 0) return;
  int segments = NumSites / v;
  if (static_cast<double>(NumSites) / v - segments > 1e-12) ++segments;
  // Zero segments means that no site count has been set yet; the group limit then stays as it is.
  if (segments < 1) return;
  // Lowers a value that is too large but never raises a smaller one. The maximum itself moves both
  // ways, so choosing shorter segments later allows more groups again.
  if (VelmoraNumGroupsSpinEdit->value() > segments) VelmoraNumGroupsSpinEdit->setValue(segments);
  VelmoraNumGroupsSpinEdit->setMaximum(segments);
}

// Lowers the groups to the number of domains, so 10 groups with 6 domains become 6. Only the value
// changes, not the maximum. Without sequence data or domain information, or with a single domain,
// nothing happens.
void TEslOptionsDlg::UseGenesDomainsBtnChange() {
  const TD_InputSeqData* data = ActiveSeqData();
  if (!data || !data->AllDomainInfo) return;
  const int n = data->NoOfDomains();
  if (n > 1 && VelmoraNumGroupsSpinEdit->value() > n) VelmoraNumGroupsSpinEdit->setValue(n);
}

// Both types together are sent as "molecular", not as two options. Having neither is an error here
// too, although LaunchActionExecute asks first, so a direct caller cannot obtain an argument list
// without a type.
std::vector<std::string> TEslOptionsDlg::BuildVelmoraArguments() const {
  std::vector<std::string> args{"--Velmora= "};
  const bool dna = VelmoraDnaCheckBox->isChecked();
  const bool protein = VelmoraProteinCheckBox->isChecked();
  if (dna && protein)
    args.push_back("--data_type=molecular");
  else if (dna)
    args.push_back("--data_type=nucleotide");
  else if (protein)
    args.push_back("--data_type=protein");
  else
    throw EKestError("At least one character type for encoding must be selected");
  // Rows come before columns: 12 taxa and 10 groups give "--m_grid=12,10".
  args.push_back(
      Format("--m_grid=%d,%d", VelmoraNumTaxaSpinEdit->value(), VelmoraNumGroupsSpinEdit->value()));
  return args;
}

// The tree is named by a fixed file name and not by the edit's text. The node list is optional,
// and its line appears only if the file exists at this moment.
std::vector<std::string> TEslOptionsDlg::BuildTreeParams() const {
  std::vector<std::string> lines{"tree\tkest_newick.nwk"};
  if (FileExists(NodeListFileEdit->text().toStdString()))
    lines.push_back("nodelist\t" + FileNamePart(NodeListFileEdit));
  return lines;
}

// Unlike the node list, this line does not depend on the file being present.
std::vector<std::string> TEslOptionsDlg::BuildResponseParams() const {
  return {"response\t" + FileNamePart(ResponseFileEdit)};
}

// Lines shared by the tree-based and response-based lists. Optional files are named only if they
// exist, and without their directories.
std::vector<std::string> TEslOptionsDlg::BuildCommonParams() const {
  std::vector<std::string> lines;
  if (FixedSparsityParamsCheckbox->isChecked()) {
    // Two decimals match the precision of the boxes, so the text holds exactly what the user sees.
    lines.push_back(Format("lambda1\t%.2f", LambdaSpinEdit->value()));
    lines.push_back(Format("lambda2\t%.2f", Lambda2SpinEdit->value()));
  } else {
    // The order is minimum, maximum, step. The default lambda1 interval is written as
    // 0.10000000,1.00000000,0.05000000. Lambda1 goes to grid_z and lambda2 to grid_y.
    lines.push_back(Format("grid_z %.8f,%.8f,%.8f", LambdaMinSpinEdit->value(), LambdaMaxSpinEdit->value(),
                           LambdaStepSpinEdit->value()));
    lines.push_back(Format("grid_y %.8f,%.8f,%.8f", Lambda2MinSpinEdit->value(), Lambda2MaxSpinEdit->value(),
                           Lambda2StepSpinEdit->value()));
  }
  lines.push_back("aln_list\talignment_files.txt");
  if (FileExists(GenePenaltiesFilenameEdit->text().toStdString()))
    lines.push_back("gene_penalties\t" + FileNamePart(GenePenaltiesFilenameEdit));
  if (FileExists(SlepOptionsFilenameEdit->text().toStdString()))
    lines.push_back("slep_opts\t" + FileNamePart(SlepOptionsFilenameEdit));
  lines.push_back("method\t" + LowerCase(MethodCBox->currentText().toStdString()));
  if (SmartSamplingCheckbox->isChecked())
    lines.push_back(Format("smart_sampling\t%d", SmartSamplingSpinEdit->value()));
  lines.push_back(Format("gene_display_limit\t%d", GeneDisplayLimitSpinEdit->value()));
  // A cutoff of zero is left out. The box has 8 decimals, so its smallest nonzero value,
  // 0.00000001, is still well above this tolerance.
  if (GeneDisplayCutoffFloatSpinEdit->value() > 1e-12)
    lines.push_back(Format("gene_display_cutoff\t%.8f", GeneDisplayCutoffFloatSpinEdit->value()));
  return lines;
}

// Describes the run as "name=value" rows, which LaunchVelmora gives to both the thread's summary
// and the progress window. The partition size appears only when that source is selected.
std::vector<std::string> TEslOptionsDlg::RunSettings() const {
  std::vector<std::string> rows;
  if (UseGenesDomainsBtn->isChecked()) {
    rows.push_back("Data Segmented By=genes_and_domains");
  } else if (PartitionActiveDataBtn->isChecked()) {
    rows.push_back("Data Segmented By=fixed size");
    rows.push_back(Format("No. of Sites Per Partition=%d", NumSitesPerPartitionSpinEdit->value()));
  } else {
    rows.push_back("Data Segmented By=fasta_files");
  }
  rows.push_back(std::string("Encode Nucleotide Chars=") +
                 (VelmoraDnaCheckBox->isChecked() ? "True" : "False"));
  rows.push_back(std::string("Encode Protein Chars=") +
                 (VelmoraProteinCheckBox->isChecked() ? "True" : "False"));
  rows.push_back(Format("No. of Rows=%d", VelmoraNumTaxaSpinEdit->value()));
  rows.push_back(Format("No. of Columns=%d", VelmoraNumGroupsSpinEdit->value()));
  rows.push_back(Format("Target Clade Size=%d", TargetCladeSize));
  rows.push_back(Format("No. of Taxa in Tree=%d", NumTaxaInTree));
  return rows;
}

// Checks the input before any thread exists. Each failed check shows its message and returns with
// the window open, so the user can correct the entry. Exceptions from LaunchVelmora are shown the
// same way and do not leave the event handler.
void TEslOptionsDlg::LaunchActionExecute() {
  if (UseFilesInDirectoryBtn->isChecked() &&
      !DirectoryExists(VelmoraFastaDirectoryEdit->text().toStdString())) {
    UI().ShowMessage("The specified FASTA directory was not found");
    return;
  }
  if (!VelmoraDnaCheckBox->isChecked() && !VelmoraProteinCheckBox->isChecked()) {
    UI().ShowMessage("At least one character type for encoding must be selected");
    return;
  }
  if (VelmoraNumGroupsSpinEdit->value() <= 0) {
    UI().ShowMessage("\"No. of Groups (columns)\" must be a value greater than zero");
    return;
  }
  // The row count can be zero although the box was built with a minimum of 1: a target clade of 0
  // tips sets the maximum to 0, and Qt lowers the minimum with it.
  if (VelmoraNumTaxaSpinEdit->value() <= 0) {
    UI().ShowMessage("\"No. of Species/Taxa (rows)\" must be a value greater than zero");
    return;
  }
  try {
    LaunchVelmora();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
}

// Prepares the thread completely, then starts it, and closes the window only after a successful
// start. Until then the local pointer owns the thread, so an exception on the way frees it and
// leaves the settings window open.
void TEslOptionsDlg::LaunchVelmora() {
  std::unique_ptr<TVelmoraLinkerThread> t;
  if (UseFilesInDirectoryBtn->isChecked()) {
    const std::string dir = VelmoraFastaDirectoryEdit->text().toStdString();
    bool any = false;
    std::error_code ec;
    // Looks through the subdirectories too and stops at the first regular file, whatever its
    // extension. The error code overloads make an unreadable entry end the search instead of
    // throwing from the iterator.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end && !any; it.increment(ec))
      any = it->is_regular_file(ec);
    SetFastaDir(dir);
    if (!any) throw EKestError("no alignment files were found");
  }
  // The source decides which factory builds the thread. The buttons are exclusive, so at most one
  // branch applies, and the last one catches a state in which none is checked.
  if (UseGenesDomainsBtn->isChecked())
    t = TVelmoraLinkerThread::CreateForDomains(kEslDomains, ActiveSeqData());
  else if (PartitionActiveDataBtn->isChecked())
    t = TVelmoraLinkerThread::CreateForSegments(kEslSegments, NumSitesPerPartitionSpinEdit->value(),
                                                ActiveSeqData());
  else if (UseFilesInDirectoryBtn->isChecked())
    t = TVelmoraLinkerThread::CreateForFastaFiles(kEslFastaFiles, FastaDir);
  else
    throw EKestError("missing Velmora data source option handler");
  t->CladeSize = CladeSize;
  t->Link()->NumRows = VelmoraNumTaxaSpinEdit->value();
  t->Link()->NumColumns = VelmoraNumGroupsSpinEdit->value();
  t->SetExtraArguments(BuildVelmoraArguments());
  t->NewickString = NewickString;
  t->SetCladeName(TargetNodeName);
  // A copy is captured rather than this, because the window is closed and deleted while the thread
  // is still running.
  TDoneEvent done = OnVelmoraDone;
  t->OnTerminate = [done](TKESTThread& th) {
    if (done) done(th);
  };
  t->Progress = std::make_unique<TRuntimeProgress>();
  // The thread holds the progress object. This plain pointer is for the setup below and for the
  // callbacks, which belong to the same thread object.
  TRuntimeProgress* p = t->Progress.get();
  auto info = std::make_unique<TAnalysisInfo>();
  auto pack = std::make_unique<TProcessPack>();
  pack->AddProcessType(ppVelmora);
  info->SetProcessPack(pack.release());  // the info frees an attached request
  info->SetRuntimeProgress(p);
  // Ownership of the info passes to the thread here, so whatever it needs has to be attached
  // before this line.
  t->AdoptInfo(std::move(info));
  p->SetExternalProcessMode(true);
  t->OnPercent = [p](int percent) { p->SetPercentDone(percent); };
  t->OnStatusInfo = [p](const std::string& n, const std::string& v) { p->UpdateRunStatusInfo(n, v); };
  t->SetOnOutput([p](const std::string& text) { p->AddCommandLineOutput(text); });
  // Each check for cancelling passes on the percentage already reached, so asking does not move
  // the progress.
  t->OnOutputCheckCancel = [p](const std::string&) { return p->ProgressCheckCancel(p->Percent()); };
  const std::vector<std::string> rows = RunSettings();
  for (const std::string& r : rows) t->Summary.AddAnalysisSetting(r);
  p->AddAnalysisOptions(rows);
  p->SetRunningActivity("Executing Velmora...");
  p->SetStatusUpdateTimerEnabled(true);
  p->SetStatusUpdateInterval(250);
  p->SetKeepOnTop(true);
  p->Show();
  p->ShowCommandLinePage();
  if (p->GetHeight() < 400) p->SetHeight(400);
  if (p->GetWidth() < 600) p->SetWidth(600);
  // Must come before the thread is moved into StartFreeOnTerminate, after which t is empty. The
  // window is connected before the start so that it knows its thread from the first output on.
  p->SetThread(t.get());
  SaveSettings();
  // From here on the thread is no longer owned by this function. A refused start becomes an
  // exception, which LaunchActionExecute shows while the settings window stays open.
  if (!TKESTThread::StartFreeOnTerminate(std::move(t)))
    throw EKestError("unable to start the Velmora thread");
  // Released before closing, so that a request arriving from now on gets a new window and not the
  // one that is going away.
  if (Current() == this) Current() = nullptr;
  close();
}

// Resets controls of the tree-based page. The directory, character types and grid size on the
// Velmora page keep their values, and nothing is stored until the window closes or a run starts.
void TEslOptionsDlg::ResetDefaultsActionExecute() {
  FixedSparsityParamsCheckbox->setChecked(true);
  LambdaSpinEdit->setValue(0.1);
  Lambda2SpinEdit->setValue(0.1);
  LambdaMinSpinEdit->setValue(0.1);
  LambdaMaxSpinEdit->setValue(1);
  LambdaStepSpinEdit->setValue(0.05);
  Lambda2MinSpinEdit->setValue(0.1);
  Lambda2MaxSpinEdit->setValue(1);
  Lambda2StepSpinEdit->setValue(0.05);
  MethodCBox->setCurrentIndex(0);
  SmartSamplingCheckbox->setChecked(false);
  SampleBalanceChBox->setChecked(false);
  SampleBalanceChBox->setEnabled(false);
  GeneDisplayLimitSpinEdit->setValue(100);
  GeneDisplayCutoffFloatSpinEdit->setValue(0);
  for (QLineEdit* e : {GenePenaltiesFilenameEdit, SlepOptionsFilenameEdit, NodeListFileEdit}) e->clear();
  CrossValidationSpinEdit->setValue(5);
  MinCladeSizeSpinEdit->setValue(1);
  // Uses the box's own maximum, meaning no upper limit, so the number needs no second copy here.
  MaxCladeSizeSpinEdit->setValue(MaxCladeSizeSpinEdit->maximum());
}

// Needs both a configured address and an installed opener; if either is missing, the user gets a
// message and nothing is opened.
void TEslOptionsDlg::HelpActionExecute() {
  QSettings s;
  const std::string url = s.value(QStringLiteral("VelmoraOptions/HelpUrl")).toString().toStdString();
  if (url.empty() || !HelpOpener()) {
    UI().ShowMessage(
        "No address of the sparse-learning documentation is set (setting VelmoraOptions/HelpUrl).");
    return;
  }
  HelpOpener()(url, "ESL");
}

void TEslOptionsDlg::CloseActionExecute() {
  if (Current() == this) Current() = nullptr;
  close();
}

// Shows the parameter lines the current controls would give, in two editors and without starting a
// run. The common lines are built once and appended to both lists, after the lines specific to
// each.
void TEslOptionsDlg::DevActionExecute() {
  TStringList tree;
  for (const std::string& l : BuildTreeParams()) tree.Add(l);
  TStringList response;
  for (const std::string& l : BuildResponseParams()) response.Add(l);
  for (const std::string& l : BuildCommonParams()) {
    tree.Add(l);
    response.Add(l);
  }
  OpenStringListInEditor(&tree, "Tree-based params");
  OpenStringListInEditor(&response, "Response-based params");
}

// Brings the current window to the front or makes one. An open window keeps its settings, its tree
// and the completion handler it was created with; done is used only for a new one.
TEslOptionsDlg* ShowEslOptions(TEslOptionsDlg::TDoneEvent done, QWidget* owner) {
  TEslOptionsDlg* dlg = Current().data();
  if (!dlg) {
    dlg = new TEslOptionsDlg(owner);
    Current() = dlg;
    dlg->OnVelmoraDone = std::move(done);
    // Starts without a tree, which hides the phylogeny label and offers the tree and response
    // edits.
    dlg->SetNewickString("", 0);
  }
  dlg->show();
  dlg->raise();
  dlg->activateWindow();
  return dlg;
}

// Always builds a fresh window, because the limits set for an earlier clade or data set must not
// carry over to this request.
TEslOptionsDlg* ShowVelmoraOptions(const TVelmoraRequest& request, TEslOptionsDlg::TDoneEvent done,
                                   QWidget* owner) {
  // The old window is closed before the new one is constructed: its close event saves the
  // settings, and the constructor then loads them, so the user's last values carry over.
  if (TEslOptionsDlg* old = Current().data()) {
    Current() = nullptr;
    old->close();
  }
  auto* dlg = new TEslOptionsDlg(owner);
  Current() = dlg;
  dlg->OnVelmoraDone = std::move(done);
  dlg->SetVelmoraMode(true);
  dlg->CladeSize = request.CladeTips;
  // Follows the constructor's loading of settings, so the clade size wins over the stored row
  // count.
  dlg->SetTargetCladeSize(request.CladeTips);
  dlg->NumTaxaInTree = request.TreeTaxa;
  dlg->SetNewickString(request.Newick, request.TreeTaxa);
  dlg->TargetNodeName = request.TargetLabel;
  // Placed before SetHasActiveData, which reads the flag to enable the domain button. If the
  // request has no sequence data, that call then moves the selection to the directory source.
  dlg->SetHasDomains(request.MultiGene);
  if (request.HasSequenceData) {
    dlg->SetHasActiveData(true);
    // The length of the data must be known before the user edits the partition size, since the
    // group limit is computed from it.
    dlg->SetNumSites(request.Sites);
    dlg->SetDataType(request.DataType);
  } else {
    dlg->SetHasActiveData(false);
    dlg->SetDataType("unknown");
  }
  dlg->show();
  dlg->raise();
  return dlg;
}

}  // namespace kest
