/*
 * Builds the ClustalW settings dialog and moves values between its controls and the component
 * being edited. SetClustalW stores the component and fills the controls; edits then live in the
 * controls until OK copies them back. SetDataKindLayout selects the DNA or the Protein page and
 * moves the one panel of shared settings onto it, so those controls exist once and keep their
 * values. The genetic-code list gets its content through callbacks each time it is opened.
 */
#include "alignment/ui/ClustalOptionForm.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "alignment/clustalw/ClustalW.h"
#include "core/HelpFiles.h"
#include "core/ui/DlgToolbar.h"

namespace kest {

namespace {

constexpr int kHelpContext = 2025;
const QColor kHeaderColour(0x16, 0xA2, 0xB1);  // $00B1A216: blue B1, green A2, red 16

// Puts a caption and its control on one line. The control is reparented to the row, so hiding the
// returned row hides both, and the row is what SetDataKindLayout looks up in the page layout.
QWidget* Row(QWidget* page, const char* caption, QWidget* control) {
  auto* row = new QWidget(page);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QString::fromLatin1(caption), row);
  label->setBuddy(control);
  h->addWidget(label, 1);
  control->setParent(row);
  h->addWidget(control);
  return row;
}

QLabel* SubHeading(QWidget* page, const char* caption) {
  auto* label = new QLabel(QString::fromLatin1(caption), page);
  QFont f = label->font();
  f.setItalic(true);
  label->setFont(f);
  return label;
}

}  // namespace

void TGeneticCodeCombo::showPopup() {
  // The callback runs before the popup opens because it replaces the items the popup is about to
  // show.
  if (OnDropDown) OnDropDown();
  QComboBox::showPopup();
}

// The page's Alignment section: the pairwise, then the multiple alignment's opening and extension penalties.
void TClustalSetupDlg::AddGapPenalties(QWidget* page, QVBoxLayout* layout, const char* header,
                                       const char* prefix, const std::array<QDoubleSpinBox**, 4>& edits) {
  layout->addWidget(Header(page, header, "Alignment"));
  const std::string p = prefix;
  // Pass 0 fills edits[0] and edits[1] with the pairwise penalties, pass 1 fills edits[2] and
  // edits[3] with the multiple ones. The caller must list its fields in that order.
  for (int multiple = 0; multiple < 2; ++multiple) {
    layout->addWidget(SubHeading(page, multiple ? "Multiple Alignment" : "Pairwise Alignment"));
    // With the prefix DNA the opening edits are named DNAPWGapOpenNEdit and DNAGapOpenNEdit.
    const std::string kind = multiple ? "" : "PW";
    // References to the dialog's own pointer fields, so the assignments below set those fields.
    // They have no initial value in the class and must not be read before this has run.
    QDoubleSpinBox*& open = *edits[2 * multiple];
    QDoubleSpinBox*& extend = *edits[2 * multiple + 1];
    open = RealEdit(page, (p + kind + "GapOpenNEdit").c_str(), 100);
    extend = RealEdit(page, (p + kind + "GapExtendNEdit").c_str(), 100);
    layout->addWidget(Row(page, "Gap Opening Penalty", open));
    layout->addWidget(Row(page, "Gap Extension Penalty", extend));
  }
}

QWidget* TClustalSetupDlg::Header(QWidget* page, const char* name, const char* caption) {
  auto* header = new QLabel(QString::fromLatin1(caption), page);
  header->setObjectName(QString::fromLatin1(name));
  header->setAutoFillBackground(true);
  header->setContentsMargins(6, 3, 6, 3);
  QFont f = header->font();
  f.setBold(true);
  header->setFont(f);
  QPalette p = header->palette();
  p.setColor(QPalette::Window, kHeaderColour);
  p.setColor(QPalette::WindowText, Qt::white);
  header->setPalette(p);
  return header;
}

QDoubleSpinBox* TClustalSetupDlg::RealEdit(QWidget* page, const char* name, double max) {
  auto* e = new QDoubleSpinBox(page);
  e->setObjectName(QString::fromLatin1(name));
  e->setDecimals(2);
  e->setRange(0, max);
  // The step follows the range: a penalty up to 100 moves by 1.0, a weight up to 1 moves by 0.05.
  e->setSingleStep(max > 1 ? 1.0 : 0.05);
  return e;
}

QSpinBox* TClustalSetupDlg::IntEdit(QWidget* page, const char* name, int max) {
  auto* e = new QSpinBox(page);
  e->setObjectName(QString::fromLatin1(name));
  e->setRange(0, max);
  return e;
}

// ON must stay at index 0 and OFF at index 1: FillFromComponent and CopyToComponent translate
// between bool and index on that basis.
QComboBox* TClustalSetupDlg::OnOff(QWidget* page, const char* name) {
  auto* c = new QComboBox(page);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems({QStringLiteral("ON"), QStringLiteral("OFF")});
  return c;
}

TClustalSetupDlg::TClustalSetupDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("ClustalSetupDlg"));
  setWindowTitle(QStringLiteral("ClustalW Parameters"));
  FHelpKeyword = HelpTopicForContext(kHelpContext);
  auto* layout = new QVBoxLayout(this);
  FPages = new QTabWidget(this);
  FPages->setObjectName(QStringLiteral("PageControl1"));
  // Only the page the layout chose is ever seen.
  FPages->tabBar()->hide();
  layout->addWidget(FPages);

  // Created without a parent; addTab further down hands the page to the tab widget, which then
  // owns it.
  FDnaPage = new QWidget;
  FDnaPage->setObjectName(QStringLiteral("DNAPage"));
  FDnaLayout = new QVBoxLayout(FDnaPage);
  AddGapPenalties(FDnaPage, FDnaLayout, "DnaAlignmentHeader", "DNA",
                  {&FDnaPWOpen, &FDnaPWExtend, &FDnaOpen, &FDnaExtend});
  FDnaLayout->addWidget(Header(FDnaPage, "DnaMatrixHeader", "Matrix"));
  FDnaMatrix = new QComboBox(FDnaPage);
  FDnaMatrix->setObjectName(QStringLiteral("DNAMatrixCBx"));
  // The item order must match the values of TDNAMatrix, because the index is cast straight to that
  // type and back.
  FDnaMatrix->addItems({QStringLiteral("IUB"), QStringLiteral("ClustalW (1.6)")});
  FDnaLayout->addWidget(Row(FDnaPage, "DNA Weight Matrix", FDnaMatrix));
  FTransitionWeight = RealEdit(FDnaPage, "TransitionWeightNEdit", 1);
  // Kept as a field because the shared panel is inserted right below this row on the DNA page.
  FTransitionRow = Row(FDnaPage, "Transition Weight", FTransitionWeight);
  FDnaLayout->addWidget(FTransitionRow);
  FDnaLayout->addStretch(1);
  FPages->addTab(FDnaPage, QStringLiteral("DNA"));

  FProteinPage = new QWidget;
  FProteinPage->setObjectName(QStringLiteral("ProteinPage"));
  FProteinLayout = new QVBoxLayout(FProteinPage);
  AddGapPenalties(FProteinPage, FProteinLayout, "ProteinAlignmentHeader", "Protein",
                  {&FProtPWOpen, &FProtPWExtend, &FProtOpen, &FProtExtend});
  FProteinLayout->addWidget(Header(FProteinPage, "ProteinMatrixHeader", "Matrix"));
  FProteinMatrix = new QComboBox(FProteinPage);
  FProteinMatrix->setObjectName(QStringLiteral("ProteinMatrixCBx"));
  // As with the DNA list, the position of an item is its TProteinMatrix value, so a new entry has
  // to agree with the enumeration.
  FProteinMatrix->addItems({QStringLiteral("BLOSUM"), QStringLiteral("PAM"), QStringLiteral("Gonnet"),
                            QStringLiteral("Identity")});
  FProteinLayout->addWidget(Row(FProteinPage, "Protein Weight Matrix", FProteinMatrix));
  FResidueSpecific = OnOff(FProteinPage, "ResidueSpecificCBx");
  FProteinLayout->addWidget(Row(FProteinPage, "Residue-specific Penalties", FResidueSpecific));
  FHydrophilic = OnOff(FProteinPage, "HidrophilicCBx");
  FProteinLayout->addWidget(Row(FProteinPage, "Hydrophilic Penalties", FHydrophilic));
  FGapSeparation = IntEdit(FProteinPage, "GapSeparationDistNEdit", 100);
  FProteinLayout->addWidget(Row(FProteinPage, "Gap Separation Distance", FGapSeparation));
  FEndGap = OnOff(FProteinPage, "EndGapSeparationCBx");
  FEndGapRow = Row(FProteinPage, "End Gap Separation", FEndGap);
  FProteinLayout->addWidget(FEndGapRow);
  FGeneticCode = new TGeneticCodeCombo(FProteinPage);
  FGeneticCode->setObjectName(QStringLiteral("GeneticCodeCombo"));
  // Opening the list calls back into the dialog, which asks the editor for the code and refills
  // the list.
  FGeneticCode->OnDropDown = [this] { GeneticCodeComboDropDown(); };
  FGeneticCodeRow = Row(FProteinPage, "Genetic Code Table", FGeneticCode);
  FGeneticCodeRow->setObjectName(QStringLiteral("GeneticCodePanel"));
  FProteinLayout->addWidget(FGeneticCodeRow);
  // Stays hidden until SetDataKindLayout is told that the data is coding.
  FGeneticCodeRow->hide();
  FProteinLayout->addStretch(1);
  FPages->addTab(FProteinPage, QStringLiteral("Protein"));

  // The panel starts on the DNA page. SetDataKindLayout later finds its current layout through its
  // parent widget, so parent and layout must always belong to the same page.
  FShared = new QWidget(FDnaPage);
  FShared->setObjectName(QStringLiteral("MatrixSettingsPanel"));
  auto* shared = new QVBoxLayout(FShared);
  shared->setContentsMargins(0, 0, 0, 0);
  FUseNegative = OnOff(FShared, "UseNegativeCBx");
  shared->addWidget(Row(FShared, "Use Negative Matrix", FUseNegative));
  FDivergentCutoff = IntEdit(FShared, "DivergentCutoffNEdit", 100);
  shared->addWidget(Row(FShared, "Delay Divergent Cutoff (%)", FDivergentCutoff));
  FKeepGaps = new QCheckBox(QStringLiteral("Keep Predefined Gaps"), FShared);
  FKeepGaps->setObjectName(QStringLiteral("KeepGapsCBx"));
  shared->addWidget(FKeepGaps);
  auto* treeRow = new QWidget(FShared);
  auto* tree = new QHBoxLayout(treeRow);
  tree->setContentsMargins(0, 0, 0, 0);
  tree->addWidget(new QLabel(QStringLiteral("Guide Tree"), treeRow));
  FGuideTree = new QLineEdit(treeRow);
  FGuideTree->setObjectName(QStringLiteral("SelectedGuideTreeEdit"));
  tree->addWidget(FGuideTree, 1);
  FGuideTreeBtn = new QToolButton(treeRow);
  FGuideTreeBtn->setObjectName(QStringLiteral("SelectGuideTreeBtn"));
  FGuideTreeBtn->setText(QStringLiteral("..."));
  tree->addWidget(FGuideTreeBtn);
  shared->addWidget(treeRow);
  // Inserted directly after the transition row rather than appended, which would place it below
  // the stretch at the end of the page.
  FDnaLayout->insertWidget(FDnaLayout->indexOf(FTransitionRow) + 1, FShared);

  const TDlgActions actions = AddHelpCancelOkToolbar(this, layout);
  FToolBar = actions.ToolBar;
  QAction* reset = FToolBar->addAction(QStringLiteral("&Reset"));
  reset->setObjectName(QStringLiteral("ResetAction"));
  reset->setToolTip(QStringLiteral("Reset this form to use the default values"));
  connect(actions.Ok, &QAction::triggered, this, &TClustalSetupDlg::OkActionExecute);
  connect(actions.Cancel, &QAction::triggered, this, &TClustalSetupDlg::CancelActionExecute);
  connect(actions.Help, &QAction::triggered, this, &TClustalSetupDlg::HelpActionExecute);
  connect(reset, &QAction::triggered, this, &TClustalSetupDlg::ResetActionExecute);
  connect(FGuideTreeBtn, &QToolButton::clicked, this, &TClustalSetupDlg::SelectGuideTreeBtnClick);
  // Default chooser, set as a replaceable function. QFileDialog returns an empty string on cancel,
  // which SelectGuideTreeBtnClick relies on.
  ChooseGuideTreeFile = [this](const QString& start) {
    return QFileDialog::getOpenFileName(
        this, QStringLiteral("Guide Tree"), start,
        QStringLiteral("Newick files (*.nwk *.tre *.tree *.dnd);;All files (*)"));
  };
}

void TClustalSetupDlg::SetClustalW(TCustomClustalW* component) {
  // Only the pointer is kept, and the dialog does not delete it, so the component must outlive its
  // use here. With null the controls keep their values, and OK and Reset change no settings.
  FComponent = component;
  FillFromComponent();
}

void TClustalSetupDlg::FillFromComponent() {
  if (!FComponent) return;
  const TCustomClustalW& c = *FComponent;
  // Has no control in this dialog: it is read here for RequestUntranslate() and CopyToComponent
  // does not write it back.
  FRequestUntranslate = c.RequestUntranslate;
  FDnaPWOpen->setValue(c.DNAPWGapOpenPenalty);
  FDnaPWExtend->setValue(c.DNAPWGapExtendPenalty);
  FDnaOpen->setValue(c.DNAGapOpenPenalty);
  FDnaExtend->setValue(c.DNAGapExtendPenalty);
  FDnaMatrix->setCurrentIndex(c.DNAMatrix);
  FTransitionWeight->setValue(c.TransitionWeight);
  FProtPWOpen->setValue(c.ProteinPWGapOpenPenalty);
  FProtPWExtend->setValue(c.ProteinPWGapExtendPenalty);
  FProtOpen->setValue(c.ProteinGapOpenPenalty);
  FProtExtend->setValue(c.ProteinGapExtendPenalty);
  FProteinMatrix->setCurrentIndex(c.ProteinMatrix);
  FResidueSpecific->setCurrentIndex(c.ResidueSpecificPenalty ? 0 : 1);
  FHydrophilic->setCurrentIndex(c.HydrophilicPenalty ? 0 : 1);
  FEndGap->setCurrentIndex(c.EndGapSeparation ? 0 : 1);
  FGapSeparation->setValue(c.GapSeparationDistance);
  FUseNegative->setCurrentIndex(c.UseNegativeMatrix ? 0 : 1);
  FDivergentCutoff->setValue(c.DivergentCutoff);
  // The check box says the opposite of the setting: ResetGaps true means unchecked.
  // CopyToComponent inverts it again.
  FKeepGaps->setChecked(!c.ResetGaps);
  FGuideTree->setText(QString::fromStdString(c.GuideTreeFile));
}

// Writes every control back without comparing it to the old value. The ranges set on the spin
// boxes are the only limits applied to the numbers.
void TClustalSetupDlg::CopyToComponent() const {
  if (!FComponent) return;
  TCustomClustalW& c = *FComponent;
  c.DNAPWGapOpenPenalty = FDnaPWOpen->value();
  c.DNAPWGapExtendPenalty = FDnaPWExtend->value();
  c.DNAGapOpenPenalty = FDnaOpen->value();
  c.DNAGapExtendPenalty = FDnaExtend->value();
  // A combo box without a selection reports -1, which is no matrix value; it becomes 0, the first
  // entry.
  c.DNAMatrix = static_cast<TDNAMatrix>(std::max(0, FDnaMatrix->currentIndex()));
  c.TransitionWeight = FTransitionWeight->value();
  c.ProteinPWGapOpenPenalty = FProtPWOpen->value();
  c.ProteinPWGapExtendPenalty = FProtPWExtend->value();
  c.ProteinGapOpenPenalty = FProtOpen->value();
  c.ProteinGapExtendPenalty = FProtExtend->value();
  c.ProteinMatrix = static_cast<TProteinMatrix>(std::max(0, FProteinMatrix->currentIndex()));
  c.ResidueSpecificPenalty = FResidueSpecific->currentIndex() == 0;
  c.HydrophilicPenalty = FHydrophilic->currentIndex() == 0;
  c.EndGapSeparation = FEndGap->currentIndex() == 0;
  c.GapSeparationDistance = FGapSeparation->value();
  c.UseNegativeMatrix = FUseNegative->currentIndex() == 0;
  c.DivergentCutoff = FDivergentCutoff->value();
  c.ResetGaps = !FKeepGaps->isChecked();
  c.GuideTreeFile = FGuideTree->text().toStdString();
}

// Can be called repeatedly, since the panel is taken from wherever it is now. For protein data the
// panel follows the genetic-code row when that is shown, and the end-gap row otherwise.
void TClustalSetupDlg::SetDataKindLayout(bool isDNA, bool isCoding) {
  FGeneticCodeRow->setVisible(isCoding);
  QVBoxLayout* target = isDNA ? FDnaLayout : FProteinLayout;
  QWidget* below = isDNA ? FTransitionRow : (isCoding ? FGeneticCodeRow : FEndGapRow);
  // Must come before setParent, because the old layout is reached through the old parent.
  FShared->parentWidget()->layout()->removeWidget(FShared);
  FShared->setParent(isDNA ? FDnaPage : FProteinPage);
  // The position is looked up after the removal, so it is right even when the panel returns to the
  // same page. If the row is at index 8, the panel goes to 9, above the stretch.
  target->insertWidget(target->indexOf(below) + 1, FShared);
  // Qt hides a widget when its parent is set, so without this call the shared settings would
  // vanish from the page.
  FShared->show();
  FPages->setCurrentWidget(isDNA ? FDnaPage : FProteinPage);
}

void TClustalSetupDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Hidden again at each showing, so that the user cannot switch to the page of the other data
  // kind.
  FPages->tabBar()->hide();
}

void TClustalSetupDlg::OkActionExecute() {
  // Copied before accept(), so whoever waits for the dialog finds the new settings in the
  // component.
  CopyToComponent();
  accept();
}

void TClustalSetupDlg::CancelActionExecute() {
  // Edits in the controls are dropped simply by not copying them to the component.
  reject();
}

void TClustalSetupDlg::HelpActionExecute() {
  ShowHelpPage(FHelpKeyword);
}

void TClustalSetupDlg::ResetActionExecute() {
  if (!FComponent) return;
  // The defaults go to the component at once: they stay even when the dialog is then cancelled.
  FComponent->SetDefaults();
  // Refilling discards unsaved edits too, so the controls and the component agree again.
  FillFromComponent();
}

void TClustalSetupDlg::SelectGuideTreeBtnClick() {
  if (!ChooseGuideTreeFile) return;
  const QString file = ChooseGuideTreeFile(FGuideTree->text());
  // An empty result means the chooser was cancelled and the old path stays. To remove a guide tree
  // the user empties the edit itself.
  if (!file.isEmpty()) FGuideTree->setText(file);
}

void TClustalSetupDlg::GeneticCodeComboDropDown() {
  // The choice has to come first, since the name read next is the one it may have changed.
  if (OnSelectGeneticCode) OnSelectGeneticCode();
  std::string name = GetGeneticCodeName ? GetGeneticCodeName() : std::string();
  if (name.empty()) {
    // Without a name the list falls back to Standard and reports that to the editor, so both hold
    // the same code. Each callback may be unset; it is then skipped.
    name = "Standard";
    if (SetGeneticCodeName) SetGeneticCodeName(name);
  }
  // The list holds only the current code: the choice is made in the callback, not among the items.
  FGeneticCode->clear();
  FGeneticCode->addItem(QString::fromStdString(name));
  FGeneticCode->setCurrentIndex(0);
}

}  // namespace kest
