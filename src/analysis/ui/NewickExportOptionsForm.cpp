/*
 * Lets the user pick what a Newick tree export includes; it writes no file itself. The caller
 * passes the available options to SetOptions, shows the dialog, and on mrYes reads the choice with
 * GetOptions. SetOptions enables only what the tree can supply and turns the header of a section
 * with nothing to offer silver. A disabled time button counts as not chosen, whichever of the two
 * is checked.
 */
#include "analysis/ui/NewickExportOptionsForm.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/HelpFiles.h"
#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/TitleRoom.h"

namespace kest {

namespace {

constexpr int kNewickExportHelpContext = 5502;
const QColor kHeaderColour(0x16, 0xA2, 0xB1);
const QColor kSilver(0xC0, 0xC0, 0xC0);
// Name of the dynamic property through which SetHeaderColour leaves the colour for HeaderColour to
// read.
constexpr const char* kColourProperty = "headerColour";

QCheckBox* MakeBox(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// Checked and enabled when the option applies, else unchecked and disabled.
void Offer(QCheckBox* box, bool applies) {
  // setChecked works on a disabled box as well, so a box left checked by an earlier SetOptions
  // call is cleared when its option no longer applies.
  box->setEnabled(applies);
  box->setChecked(applies);
}
}  // namespace

TNewickExportOptionsForm::TNewickExportOptionsForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("NewickExportOptionsForm"));
  setWindowTitle(QStringLiteral("Newick Export Options"));
  auto* layout = new QVBoxLayout(this);

  FGeneralOptionsHeader = MakeHeader("GeneralOptionsHeader", "Label1", QStringLiteral("General"));
  layout->addWidget(FGeneralOptionsHeader);
  auto* general = new QGridLayout;
  FNodeLabelsCheckbox = MakeBox(this, "NodeLabelsCheckbox", "&Node Labels");
  FBootstrapValuesCheckbox = MakeBox(this, "BootstrapValuesCheckbox", "Bootstrap &Values");
  FBranchLengthsCheckbox = MakeBox(this, "BranchLengthsCheckbox", "Branch &Lengths");
  FQuotedNodeLabelsCheckbox = MakeBox(this, "QuotedNodeLabelsCheckbox", "Quote Node Labels");
  FQuotedNodeLabelsCheckbox->setToolTip(
      QStringLiteral("Surround internal node labels with single quotes (default)"));
  FBootstrapStdDevCheckbox = MakeBox(this, "BootstrapStdDevCheckbox", "Bootstrap Std Dev");
  general->addWidget(FNodeLabelsCheckbox, 0, 0);
  general->addWidget(FQuotedNodeLabelsCheckbox, 0, 1);
  general->addWidget(FBootstrapValuesCheckbox, 1, 0);
  general->addWidget(FBootstrapStdDevCheckbox, 1, 1);
  general->addWidget(FBranchLengthsCheckbox, 2, 0);
  layout->addLayout(general);

  auto* timesPanel = new QWidget(this);
  timesPanel->setObjectName(QStringLiteral("TimesPanel"));
  auto* times = new QVBoxLayout(timesPanel);
  times->setContentsMargins(0, 0, 0, 0);
  // MakeHeader creates the header as a child of the dialog; adding it to the panel's layout moves
  // it under timesPanel. The gene tree header is moved the same way.
  FVaduzazeOptionsHeader = MakeHeader("VaduzazeOptionsHeader", "Label2", QStringLiteral("Quarvest"));
  times->addWidget(FVaduzazeOptionsHeader);
  auto* timeButtons = new QHBoxLayout;
  // The two time buttons exclude each other because they share timesPanel as parent.
  FRelativeTimesBtn = new QRadioButton(QStringLiteral("Relative Times"), timesPanel);
  FRelativeTimesBtn->setObjectName(QStringLiteral("RelativeTimesBtn"));
  FAbsoluteTimesBtn = new QRadioButton(QStringLiteral("Divergence Times"), timesPanel);
  FAbsoluteTimesBtn->setObjectName(QStringLiteral("AbsoluteTimesBtn"));
  timeButtons->addWidget(FRelativeTimesBtn);
  timeButtons->addWidget(FAbsoluteTimesBtn);
  timeButtons->addStretch(1);
  times->addLayout(timeButtons);
  layout->addWidget(timesPanel);

  auto* panel5 = new QWidget(this);
  panel5->setObjectName(QStringLiteral("Panel5"));
  auto* geneTree = new QVBoxLayout(panel5);
  geneTree->setContentsMargins(0, 0, 0, 0);
  FGeneTreeOptionsHeader = MakeHeader("GeneTreeOptionsHeader", "Label3", QStringLiteral("Gene Tree"));
  geneTree->addWidget(FGeneTreeOptionsHeader);
  auto* geneBoxes = new QHBoxLayout;
  FSpeciationsCheckbox = MakeBox(panel5, "SpeciationsCheckbox", "S&peciations");
  FGeneDuplicationsCheckbox = MakeBox(panel5, "GeneDuplicationsCheckbox", "&Gene Duplications");
  geneBoxes->addWidget(FSpeciationsCheckbox);
  geneBoxes->addWidget(FGeneDuplicationsCheckbox);
  geneBoxes->addStretch(1);
  geneTree->addLayout(geneBoxes);
  layout->addWidget(panel5);

  auto* panel7 = new QWidget(this);
  panel7->setObjectName(QStringLiteral("Panel7"));
  FToolBar1 = new QToolBar(panel7);
  FToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  FCancelAction = FToolBar1->addAction(QStringLiteral("&Cancel"));
  FCancelAction->setObjectName(QStringLiteral("CancelAction"));
  FCancelAction->setToolTip(QStringLiteral("Close this window without exporting the newick file"));
  SetDlgImageIndex(FCancelAction, kDlgImageCancel);
  FSaveAction = FToolBar1->addAction(QStringLiteral("&Export"));
  FSaveAction->setObjectName(QStringLiteral("SaveAction"));
  FSaveAction->setToolTip(QStringLiteral("Execute the save operation"));
  SetDlgImageIndex(FSaveAction, kDlgImageExport);
  // Works only after addAction, which creates the toolbar button that widgetForAction returns.
  FToolBar1->widgetForAction(FCancelAction)->setObjectName(QStringLiteral("ToolButton1"));
  FToolBar1->widgetForAction(FSaveAction)->setObjectName(QStringLiteral("ToolButton2"));
  KeepToolbarCentred(FToolBar1, 10);
  layout->addWidget(panel7);

  connect(FNodeLabelsCheckbox, &QCheckBox::toggled, this,
          &TNewickExportOptionsForm::NodeLabelsCheckboxChange);
  connect(FSaveAction, &QAction::triggered, this, &TNewickExportOptionsForm::SaveActionExecute);
  connect(FCancelAction, &QAction::triggered, this, &TNewickExportOptionsForm::CancelActionExecute);
  // The tree explorer's File menu page says what each choice writes.
  auto* help = new QAction(this);
  help->setObjectName(QStringLiteral("HelpAction"));
  help->setShortcut(QKeySequence(Qt::Key_F1));
  // No button or menu shows this action; adding it to the dialog is what makes the F1 shortcut
  // respond.
  addAction(help);
  connect(help, &QAction::triggered, this,
          [] { ShowHelpPage(HelpTopicForContext(kNewickExportHelpContext)); });
  KeepTitleWhole(this);
}

QWidget* TNewickExportOptionsForm::MakeHeader(const char* name, const char* labelName,
                                              const QString& caption) {
  auto* header = new QWidget(this);
  header->setObjectName(QString::fromLatin1(name));
  // Without this a child widget does not paint its own background, and the palette colour set by
  // SetHeaderColour would stay invisible.
  header->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(6, 3, 6, 3);
  auto* label = new QLabel(caption, header);
  label->setObjectName(QString::fromLatin1(labelName));
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(p);
  row->addWidget(label);
  SetHeaderColour(header, kHeaderColour);
  return header;
}

// Sets the visible colour and the recorded one together; changing the palette elsewhere would
// leave HeaderColour with an old value.
void TNewickExportOptionsForm::SetHeaderColour(QWidget* header, const QColor& colour) {
  QPalette p = header->palette();
  p.setColor(QPalette::Window, colour);
  header->setPalette(p);
  header->setProperty(kColourProperty, colour);
}

QColor TNewickExportOptionsForm::HeaderColour(const QWidget* header) {
  // Gives an invalid QColor for a widget that never went through SetHeaderColour.
  return header->property(kColourProperty).value<QColor>();
}

// Here the flags say what can be offered, while those from GetOptions say what was picked. With
// RelativeTimes and DivergenceTimes both true, both time buttons are enabled and Divergence Times
// is checked; GetOptions then returns RelativeTimes false and DivergenceTimes true. Feeding that
// result back in would therefore disable both time buttons.
void TNewickExportOptionsForm::SetOptions(const TNewickExportOptions& o) {
  Offer(FBranchLengthsCheckbox, o.WithBLen);
  Offer(FBootstrapValuesCheckbox, o.WithStats);
  Offer(FBootstrapStdDevCheckbox, o.WithStdDev);
  Offer(FNodeLabelsCheckbox, o.WithNodeLabels);
  Offer(FGeneDuplicationsCheckbox, o.WithGeneDups);
  Offer(FSpeciationsCheckbox, o.WithSpeciations);
  // Needed beside NodeLabelsCheckboxChange: in a new form the node label box is already unchecked,
  // so a false WithNodeLabels causes no toggled signal, and only this line disables the quote box.
  FQuotedNodeLabelsCheckbox->setEnabled(FNodeLabelsCheckbox->isEnabled());
  FQuotedNodeLabelsCheckbox->setChecked(o.QuoteNodeLabels);
  FRelativeTimesBtn->setEnabled(o.RelativeTimes);
  // Divergence times need both flags; with RelativeTimes alone, only the first button can be used.
  FAbsoluteTimesBtn->setEnabled(o.RelativeTimes && o.DivergenceTimes);
  SetHeaderColour(FVaduzazeOptionsHeader, o.RelativeTimes ? kHeaderColour : kSilver);
  // One button is checked even when both are disabled; GetOptions tests isEnabled so that this
  // leftover mark is not taken for a choice.
  if (o.DivergenceTimes)
    FAbsoluteTimesBtn->setChecked(true);
  else
    FRelativeTimesBtn->setChecked(true);
  // Read from the boxes after the Offer calls, so the colour matches what the user can really
  // click. Silver needs all three to be disabled.
  const bool noGeneral = !FBranchLengthsCheckbox->isEnabled() && !FBootstrapValuesCheckbox->isEnabled() &&
                         !FNodeLabelsCheckbox->isEnabled();
  SetHeaderColour(FGeneralOptionsHeader, noGeneral ? kSilver : kHeaderColour);
  const bool noGeneTree = !FGeneDuplicationsCheckbox->isEnabled() && !FSpeciationsCheckbox->isEnabled();
  SetHeaderColour(FGeneTreeOptionsHeader, noGeneTree ? kSilver : kHeaderColour);
}

// Besides returning the choice, keeps a copy in FLastOptions, which is why it is not const. The
// check boxes need no isEnabled test, as Offer leaves a disabled one unchecked; the quote box is
// reported by its mark even while disabled.
TNewickExportOptions TNewickExportOptionsForm::GetOptions() {
  TNewickExportOptions o;
  o.WithBLen = FBranchLengthsCheckbox->isChecked();
  o.WithStats = FBootstrapValuesCheckbox->isChecked();
  o.WithStdDev = FBootstrapStdDevCheckbox->isChecked();
  o.WithNodeLabels = FNodeLabelsCheckbox->isChecked();
  o.WithGeneDups = FGeneDuplicationsCheckbox->isChecked();
  o.WithSpeciations = FSpeciationsCheckbox->isChecked();
  o.RelativeTimes = FRelativeTimesBtn->isEnabled() && FRelativeTimesBtn->isChecked();
  o.DivergenceTimes = FAbsoluteTimesBtn->isEnabled() && FAbsoluteTimesBtn->isChecked();
  o.QuoteNodeLabels = FQuotedNodeLabelsCheckbox->isChecked();
  FLastOptions = o;
  return o;
}

void TNewickExportOptionsForm::NodeLabelsCheckboxChange() {
  // Only the enabled state follows; the mark stays, so switching node labels off and on again
  // brings back the user's quoting choice.
  FQuotedNodeLabelsCheckbox->setEnabled(FNodeLabelsCheckbox->isChecked());
}

void TNewickExportOptionsForm::SaveActionExecute() {
  // The result for export is mrYes, not the mrOk of the image export dialog.
  done(mrYes);
}

void TNewickExportOptionsForm::CancelActionExecute() {
  // Esc ends the dialog with 0 through QDialog::reject, so mrYes is the one result a caller can
  // rely on to tell export from leaving.
  done(mrCancel);
}

void TNewickExportOptionsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

// Repeated at every showing; the pictures go first so that centring works with the buttons as they
// will appear.
void TNewickExportOptionsForm::FormActivate() {
  ApplyDlgButtonPictures(FToolBar1);
  CentreToolbar(FToolBar1);
}

}  // namespace kest
