/*
 * Drives the dialog that takes a user from sequence data through a tree and settings to the launch
 * of an external analysis, either codon selection or IQ-TREE2. The form owns a TAnalysisWizard,
 * which does the work behind the buttons and reports step changes through OnStep; these land in
 * SetStep, which stores the step in FStep and has RefreshView set labels, buttons and status text
 * from it. The load, skip-tree, settings and launch handlers run inside Guarded, which blocks a
 * second click and handles exceptions. The first showing picks the opening step from the wizard's
 * operation and the active data, so the wizard has to be configured before the form is shown, as
 * RegisterAnalysisWizard does.
 */
#include "external/ui/AnalysisWizardForm.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "analysis/CommandWindows.h"
#include "analysis/ProcessPack.h"
#include "core/AppFlags.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/ProgramResources.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/SharedIcons.h"
#include "external/ui/AnalysisWizard.h"
#include "shell/ActiveData.h"

namespace kest {

namespace {

// The lowest byte is red and the third is blue, the reverse of the #rrggbb text that name() gives:
// ActiveColorBGR 0x9D9C1F splits into r 0x1F, g 0x9C, b 0x9D and comes out as "#1f9c9d".
QString ColorOf(uint32_t bgr) {
  const int r = static_cast<int>(bgr & 0xFF), g = static_cast<int>((bgr >> 8) & 0xFF),
            b = static_cast<int>((bgr >> 16) & 0xFF);
  return QColor(r, g, b).name();
}

// A null or empty hint leaves the button without a tooltip; the parent owns the button.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  if (hint && *hint) b->setToolTip(QString::fromUtf8(hint));
  return b;
}

QPixmap RenderSvg(const char* name, int size) {
  return RenderResourceImage(QString::fromLatin1(name), QSize(size, size));
}

// Dynamic property holding the last hover state given to a button. ShowImage and eventFilter write
// it and ShownState reads it, so all three must use this one name.
constexpr const char* kHoverProperty = "wizardHover";

// The launch row's text buttons turn to the active colour, underlined, under the mouse.
QString LabelStyle(bool lit, uint32_t activeBGR) {
  // The grey of a disabled button is part of both variants, so enabling or disabling a button
  // needs no new style sheet; only a hover change does.
  return QStringLiteral("QPushButton { color: %1; border: none; %2} QPushButton:disabled { color: #c4c4c4; }")
      .arg(lit ? ColorOf(activeBGR) : QStringLiteral("#505050"),
           lit ? QStringLiteral("text-decoration: underline; ") : QString());
}

}  // namespace

TWizardImageList MakeWizardImages(bool large) {
  // Rows follow TWizardImageKind and columns TWizardImageState, because Image() indexes the result
  // by those enum values. A new kind or state has to be added in the same position here.
  static const char* const names[3][3] = {{"wizard_step", "wizard_step_hover", "wizard_step_disabled"},
                                          {"wizard_skip", "wizard_skip_hover", "wizard_skip_disabled"},
                                          {"wizard_help", "wizard_help_hover", "wizard_help_disabled"}};
  TWizardImageList list;
  list.Size = large ? 40 : 32;
  for (size_t k = 0; k < 3; ++k)
    for (size_t s = 0; s < 3; ++s) list.Images[k][s] = RenderSvg(names[k][s], list.Size);
  return list;
}

// At 120 dpi against a design of 96 the ratio is 1.25 and the large set is chosen; at 96 it is 1
// and the small one stays. A design value of zero or less answers false before the division.
bool UseLargeWizardImages(double pixelsPerInch, double designPixelsPerInch) {
  if (designPixelsPerInch <= 0) return false;
  const double ratio = pixelsPerInch / designPixelsPerInch;
  // The tolerance keeps a quotient that rounding has put a hair under 1.25 on the large side.
  return ratio > 1.25 || std::fabs(ratio - 1.25) <= 1e-12;
}

// Builds the widgets and connections only. Step, target texts and enabled states wait for
// FormShow, when the wizard's settings are final. The wizard must not be null, as it is used at
// once.
TAnalysisWizardForm::TAnalysisWizardForm(std::unique_ptr<TAnalysisWizard> wizard, QWidget* parent)
    : QDialog(parent), FWizard(std::move(wizard)) {
  setObjectName(QStringLiteral("AnalysisWizardForm"));
  // The callback holds a bare this, which is why the destructor clears it.
  FWizard->OnStep = [this](int step) { SetStep(step); };
  auto* column = new QVBoxLayout(this);
  FHeader = new QLabel(this);
  FHeader->setObjectName(QStringLiteral("HeaderLabel"));
  QFont big = FHeader->font();
  big.setPointSize(big.pointSize() + 5);
  big.setBold(true);
  FHeader->setFont(big);
  column->addWidget(FHeader);

  // Without a primary screen 96 dpi is assumed, which gives the ratio 1 and so the small images.
  const bool large = UseLargeWizardImages(
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInch() : 96.0);
  // Has to come before the first MakeImageButton, which takes its icon size and pixmaps from
  // FImages.
  FImages = MakeWizardImages(large);
  const char* names[4] = {"LoadSeqDataPanel", "LoadTreePanel", "AnalysisSettingsPanel", "LaunchPanel"};
  const char* captions[4] = {"LOAD SEQUENCE DATA", "LOAD TREE FILE", "CHOOSE DATA SETTINGS", "LAUNCH"};
  QGridLayout* grids[4];
  // The loop index is the panel number that SetPanelActive and StepLabel use, so the order of both
  // name arrays matters. Each caption fills row 0 across three columns; the buttons added below
  // start in row 1.
  for (int i = 0; i < 4; ++i) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(names[i]));
    auto* grid = new QGridLayout(panel);
    auto* label = new QLabel(QString::fromLatin1(captions[i]), panel);
    label->setObjectName(QString::fromLatin1(names[i]) + QStringLiteral("Label"));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + (large ? 4 : 2));
    label->setFont(f);
    grid->addWidget(label, 0, 0, 1, 3);
    FLabels[static_cast<size_t>(i)] = label;
    FPanels[static_cast<size_t>(i)] = panel;
    grids[i] = grid;
    column->addWidget(panel);
  }
  FLoadSeqDataBtn = MakeImageButton(FPanels[0], "LoadSeqDataBtn", "B&rowse...            ",
                                    "Load the sequence data file to be used", wiStep);
  // The empty caption makes this an icon-only button, and the empty hint leaves it without a
  // tooltip of its own; its click handler shows the load button's instead.
  FLoadDataHelpBtn = MakeImageButton(FPanels[0], "LoadDataHelpBtn", "", "", wiHelp);
  grids[0]->addWidget(FLoadSeqDataBtn, 1, 0);
  grids[0]->addWidget(FLoadDataHelpBtn, 1, 2);
  FLoadTreeBtn = MakeImageButton(FPanels[1], "LoadTreeBtn", " B&rowse...            ",
                                 "Load the newick tree file for the phylogeny to be timed", wiStep);
  FSkipTreeBtn = MakeImageButton(FPanels[1], "SkipTreeBtn", "S&kip This Step   ", "Skip this step", wiSkip);
  grids[1]->addWidget(FLoadTreeBtn, 1, 0);
  grids[1]->addWidget(FSkipTreeBtn, 1, 1);
  FAnalysisOptionsBtn = MakeImageButton(FPanels[2], "AnalysisOptionsBtn", "Set &Options...       ",
                                        "Set analysis settings for the analysis", wiStep);
  grids[2]->addWidget(FAnalysisOptionsBtn, 1, 0);
  FLaunchBtn = MakeImageButton(FPanels[3], "LaunchBtn", "&Execute", "Launch the analysis", wiStep);
  FServerBtn = MakeButton(FPanels[3], "ServerIQTreeLabel", "SERVER", "");
  FCancelBtn = MakeButton(FPanels[3], "CancelLabel", "CANCEL", "Quit the Vaduzaze Wizard");
  FResetBtn = MakeButton(FPanels[3], "ResetLabel", "RESET", "Reset this form and start over");
  FHelpBtn = MakeButton(FPanels[3], "HelpLabel", "HELP", "");
  grids[3]->addWidget(FLaunchBtn, 1, 0);
  grids[3]->addWidget(FServerBtn, 1, 1);
  auto* row = new QHBoxLayout();
  for (QPushButton* b : {FCancelBtn, FResetBtn, FHelpBtn}) row->addWidget(b);
  // These text buttons get their hover effect from the event filter, which swaps their style
  // sheet; the image buttons install the same filter in MakeImageButton.
  for (QPushButton* b : {FServerBtn, FCancelBtn, FResetBtn, FHelpBtn}) {
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->installEventFilter(this);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setStyleSheet(LabelStyle(false, ActiveColorBGR));
  }
  grids[3]->addLayout(row, 2, 0, 1, 3);
  FStatus = new QStatusBar(this);
  FStatus->setObjectName(QStringLiteral("StatusBar1"));
  FStatus->setSizeGripEnabled(false);
  column->addWidget(FStatus);

  // QPushButton::clicked is the signal inherited from QAbstractButton, so the same pointer serves
  // the tool buttons as well.
  connect(FLoadSeqDataBtn, &QPushButton::clicked, this, &TAnalysisWizardForm::LoadSeqDataActionExecute);
  connect(FLoadTreeBtn, &QPushButton::clicked, this, &TAnalysisWizardForm::LoadTreeActionExecute);
  connect(FSkipTreeBtn, &QPushButton::clicked, this, &TAnalysisWizardForm::SkipTreeActionExecute);
  connect(FAnalysisOptionsBtn, &QPushButton::clicked, this,
          &TAnalysisWizardForm::AnalysisPreferencesActionExecute);
  connect(FLaunchBtn, &QPushButton::clicked, this, &TAnalysisWizardForm::LaunchAnalysisActionExecute);
  connect(FServerBtn, &QPushButton::clicked, this, &TAnalysisWizardForm::ServerIQTreeActionExecute);
  connect(FCancelBtn, &QPushButton::clicked, this, &TAnalysisWizardForm::QuitActionExecute);
  connect(FResetBtn, &QPushButton::clicked, this, &TAnalysisWizardForm::ResetActionExecute);
  connect(FHelpBtn, &QPushButton::clicked, this, &TAnalysisWizardForm::HelpActionExecute);
  // The tooltip is read at the time of the click, so it shows the text SetTargetTexts chose for
  // the current target and not the one given at construction.
  connect(FLoadDataHelpBtn, &QPushButton::clicked, this,
          [this] { QToolTip::showText(QCursor::pos(), FLoadSeqDataBtn->toolTip(), FLoadDataHelpBtn); });
  resize(460, 520);
}

// FWizard is destroyed only after this body has run, when the form is already being torn down;
// clearing the callback first keeps a late step report from calling into it.
TAnalysisWizardForm::~TAnalysisWizardForm() {
  FWizard->OnStep = nullptr;
}

// The caption must not be null, as its first character decides between text beside the icon and an
// icon alone; the hint may be null.
QToolButton* TAnalysisWizardForm::MakeImageButton(QWidget* parent, const char* name, const char* caption,
                                                  const char* hint, TWizardImageKind kind) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8(caption));
  if (hint && *hint) b->setToolTip(QString::fromUtf8(hint));
  // Has to be set before ShowImage below, which reads the kind back from this property to find the
  // pixmaps.
  b->setProperty("wizardImage", static_cast<int>(kind));
  b->setIconSize(QSize(FImages.Size, FImages.Size));
  b->setToolButtonStyle(*caption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  b->installEventFilter(this);
  ShowImage(b, false);
  return b;
}

// The icon carries two pictures: the normal or hover one, and the disabled one. Qt picks the
// latter by itself when the button is disabled, so RefreshView can toggle buttons without coming
// here.
void TAnalysisWizardForm::ShowImage(QToolButton* button, bool hover) {
  const auto kind = static_cast<TWizardImageKind>(button->property("wizardImage").toInt());
  QIcon icon(FImages.Image(kind, hover ? wisHover : wisNormal));
  icon.addPixmap(FImages.Image(kind, wisDisabled), QIcon::Disabled);
  button->setIcon(icon);
  button->setProperty(kHoverProperty, hover);
}

// Disabled wins over hover: a button that is switched off under the mouse reports wisDisabled even
// though its hover property is still true.
TWizardImageState TAnalysisWizardForm::ShownState(const QAbstractButton* button) const {
  if (!button->isEnabled()) return wisDisabled;
  return button->property(kHoverProperty).toBool() ? wisHover : wisNormal;
}

// QToolButton and QPushButton are separate subclasses of QAbstractButton, so at most one cast
// succeeds: the first gets a new icon, the second a new style sheet. The event is passed on to
// QDialog in either case, so the buttons still react to it themselves.
bool TAnalysisWizardForm::eventFilter(QObject* watched, QEvent* event) {
  const bool enter = event->type() == QEvent::Enter, leave = event->type() == QEvent::Leave;
  if (enter || leave) {
    if (auto* tool = qobject_cast<QToolButton*>(watched)) {
      ShowImage(tool, enter);
    } else if (auto* label = qobject_cast<QPushButton*>(watched)) {
      // A disabled text button is not lit on entry, while leaving clears the highlight whatever
      // its state.
      const bool lit = enter && label->isEnabled();
      label->setProperty(kHoverProperty, lit);
      label->setStyleSheet(LabelStyle(lit, ActiveColorBGR));
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TAnalysisWizardForm::LeaveTray() {
  WindowTray().RemoveWindowFromTray(this);
}

void TAnalysisWizardForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first showing sets up the form. Hiding it and showing it again keeps the step the
  // user had reached.
  if (!FShown) {
    FShown = true;
    FormShow();
  }
}

// With PresetData the step stays as it is, so a step given through SetStep before showing
// survives. Otherwise active sequence data skips the load step: codon selection then opens at the
// settings, IQ-TREE2 at the tree. The help context chosen here is the one HelpActionExecute uses
// later.
void TAnalysisWizardForm::FormShow() {
  FHelpContext = FWizard->IsCodonSelection() ? 2588 : 3051;
  if (!FWizard->PresetData) {
    if (ActiveData().HasActiveSequenceData())
      FStep = FWizard->IsCodonSelection() ? wsSettings : wsLoadTree;
    else
      FStep = wsLoadData;
  }
  SetTargetTexts();
  RefreshView();
}

void TAnalysisWizardForm::SetTargetTexts() {
  if (FWizard->IsCodonSelection()) {
    setWindowTitle(
        QString::fromStdString(VersionCaptionPrefix() + ": Codon-by-Codon Selection (Datamonkey)"));
    FHeader->setText(QStringLiteral("Codon-by-Codon Selection (Datamonkey)"));
    FLoadSeqDataBtn->setToolTip(QStringLiteral(
        "The Kest or Fasta formatted sequence alignment file to infer dN and dS substitution rates"));
    FAnalysisOptionsBtn->setToolTip(
        QStringLiteral("You can set preferences for substitution model to be used, distribution of "
                       "evolutionary rates,  treatment of missing data, etc..."));
  } else {
    setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": IQ-TREE2"));
    FHeader->setText(QStringLiteral("Kest -> IQ-TREE2"));
    FLoadSeqDataBtn->setToolTip(
        QStringLiteral("The Kest or Fasta formatted sequence alignment file to use for IQ-TREE2 analysis"));
    FLoadTreeBtn->setToolTip(QStringLiteral("(Optional) Tree file containing starting tree for tree search"));
    FAnalysisOptionsBtn->setToolTip(
        QStringLiteral("Options for setting format (AA/DNA) of alignment and subsetting data"));
  }
  FHeader->adjustSize();
}

// Changes the caption's colour only; which buttons can be clicked is decided in RefreshView.
void TAnalysisWizardForm::SetPanelActive(int panel, bool active) {
  FLabels[static_cast<size_t>(panel)]->setStyleSheet(
      QStringLiteral("color: %1;").arg(ColorOf(active ? ActiveColorBGR : InactiveColorBGR)));
}

// Turns everything off first and then enables what FStep calls for, so no button of an earlier
// step can stay active. Cancel, Reset and Help are not touched and work in each step. A step
// without a case leaves the step controls disabled and the status text as it was.
void TAnalysisWizardForm::RefreshView() {
  for (QToolButton* b : {FLoadSeqDataBtn, FLoadTreeBtn, FSkipTreeBtn, FAnalysisOptionsBtn, FLaunchBtn})
    b->setEnabled(false);
  FServerBtn->setEnabled(false);
  for (int i = 0; i < 4; ++i) SetPanelActive(i, false);
  switch (FStep) {
    case wsLoadTree:
      SetPanelActive(1, true);
      FLoadTreeBtn->setEnabled(true);
      FSkipTreeBtn->setEnabled(!FWizard->IsCodonSelection());
      FStatus->showMessage(QStringLiteral("Ready to load a tree file"));
      break;
    case wsLoadData:
      SetPanelActive(0, true);
      FLoadSeqDataBtn->setEnabled(true);
      FStatus->showMessage(QStringLiteral("Ready to load a sequence data file"));
      break;
    case wsSettings:
      // Codon selection cannot go on with data that is not protein-coding, so the data and the
      // analysis info are dropped and the form returns to loading. The nested RefreshView call
      // ends there, since FStep is now wsLoadData and this case is not entered again.
      if (FWizard->IsCodonSelection() && !ActiveData().IsCodingNucleotideData()) {
        UI().ShowMessage("Codon selection analysis requires protein-coding sequence data");
        ActiveData().CloseActiveData();
        FWizard->FreeAnalysisInfo();
        FStep = wsLoadData;
        return RefreshView();
      }
      SetPanelActive(2, true);
      FAnalysisOptionsBtn->setEnabled(true);
      FStatus->showMessage(QStringLiteral("Ready to select analysis settings"));
      break;
    // Choosing the server does not leave the launch panel: both steps look the same, and
    // RunOnServer only changes the status text. Codon selection has no server button to press.
    case wsServerChosen:
    case wsLaunch:
      SetPanelActive(3, true);
      FLaunchBtn->setEnabled(true);
      FServerBtn->setEnabled(!FWizard->IsCodonSelection());
      FStatus->showMessage(FWizard->RunOnServer ? QStringLiteral("Ready to launch on the CIPRES server")
                                                : QStringLiteral("Ready to launch the analysis"));
      break;
    default:
      break;
  }
}

// wsQuit is a request and not a place to be: it closes the form and is never stored in FStep.
void TAnalysisWizardForm::SetStep(int step) {
  if (step == wsQuit) return QuitActionExecute();
  FStep = step;
  RefreshView();
}

// The button is disabled while the action runs, so a click arriving through a nested event loop,
// such as that of a file dialog, cannot start it twice. EAbort means the user gave up and stays
// silent; other exceptions are shown. Both then restore the buttons of the current step. After a
// normal return the button stays disabled until RefreshView enables it again, usually through
// SetStep.
void TAnalysisWizardForm::Guarded(QAbstractButton* button, const std::function<void()>& action) {
  if (!button->isEnabled()) return;
  button->setEnabled(false);
  try {
    action();
  } catch (const EAbort&) {
    RefreshView();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
    RefreshView();
  }
}

void TAnalysisWizardForm::LoadSeqDataActionExecute() {
  Guarded(FLoadSeqDataBtn, [this] { FWizard->LoadData(); });
}

void TAnalysisWizardForm::LoadTreeActionExecute() {
  Guarded(FLoadTreeBtn, [this] { FWizard->LoadTree(); });
}

// An embedded wizard goes straight to the launch unless prototyper mode is on; otherwise the
// settings come next.
void TAnalysisWizardForm::SkipTreeActionExecute() {
  Guarded(FSkipTreeBtn, [this] {
    FWizard->TreeSkipped = true;
    SetStep(FWizard->Embedded && !IsPrototyperMode() ? wsLaunch : wsSettings);
  });
}

// Unlike SkipTreeActionExecute, this also sends IQ-TREE2 to the launch in every mode. The settings
// follow only for codon selection that is either not embedded or in prototyper mode.
void TAnalysisWizardForm::SkipActionExecute() {
  FWizard->TreeSkipped = true;
  SetStep((FWizard->Embedded && !IsPrototyperMode()) || !FWizard->IsCodonSelection() ? wsLaunch : wsSettings);
}

void TAnalysisWizardForm::AnalysisPreferencesActionExecute() {
  Guarded(FAnalysisOptionsBtn, [this] { FWizard->ChooseSettings(); });
}

void TAnalysisWizardForm::LocalIQTreeActionExecute() {
  FWizard->SelectLocal();
}

// The method is public and can be called without a click, so the button's state is tested here to
// refuse it outside the launch step.
void TAnalysisWizardForm::ServerIQTreeActionExecute() {
  if (!FServerBtn->isEnabled()) return;
  FWizard->SelectServer();
}

void TAnalysisWizardForm::LaunchAnalysisActionExecute() {
  Guarded(FLaunchBtn, [this] {
    // An embedded wizard leaves the launch to its owner; the form stays open and its result is
    // untouched.
    if (FWizard->Embedded) {
      if (OnEmbeddedLaunch) OnEmbeddedLaunch();
      return;
    }
    LeaveTray();
    // Hiding the dialog makes the loop of exec() end once control is back there. The result is
    // therefore set before Launch() and not only by accept(), which an exception from Launch()
    // would skip.
    hide();
    setResult(QDialog::Accepted);
    FWizard->Launch();
    accept();
  });
}

// Reached from the Cancel button and from SetStep(wsQuit). When embedded, the owner's handler runs
// first and must leave the form alive, because close() follows it.
void TAnalysisWizardForm::QuitActionExecute() {
  if (FWizard->Embedded) {
    if (OnEmbeddedQuit) OnEmbeddedQuit();
    close();
    return;
  }
  LeaveTray();
  reject();
}

// The user may refuse to close the data, so the step is chosen from what is still active
// afterwards. Remaining sequence data takes codon selection to the settings; other remaining data
// leads to the tree step with the user tree cleared; with none left, the analysis info is freed
// and loading starts over. Preset data is not offered for closing.
void TAnalysisWizardForm::ResetActionExecute() {
  if (!FWizard->PresetData && ActiveData().HasActiveData()) ActiveData().AskToCloseActiveData(false);
  if (ActiveData().HasActiveSequenceData() && FWizard->IsCodonSelection()) return SetStep(wsSettings);
  if (ActiveData().HasActiveData()) {
    FWizard->ClearUserTree();
    return SetStep(wsLoadTree);
  }
  FWizard->FreeAnalysisInfo();
  SetStep(wsLoadData);
}

// For IQ-TREE2 the host opens the web page, and nothing happens when it has no handler for that.
// Codon selection uses the help context set by FormShow.
void TAnalysisWizardForm::HelpActionExecute() {
  if (!FWizard->IsCodonSelection()) {
    if (WizardHost().OpenWebPage)
      WizardHost().OpenWebPage(IQTreeDocumentationUrl(), "IQ-TREE2 Documentation");
    return;
  }
  ShowHelpPage(HelpTopicForContext(FHelpContext));
}

// The wizard is filled in before the form takes it over, since the form's texts and first step
// depend on the operation. The request's Pack is moved out, so the caller must not rely on it
// afterwards.
void RegisterAnalysisWizard() {
  RegisterCommandWindowFactory(cwAnalysisWizard, [](TCommandWindowRequest& request) {
    auto wizard = std::make_unique<TAnalysisWizard>();
    wizard->SetExternalApp(static_cast<uint8_t>(request.Target));
    wizard->SetOperation(request.Operation);
    wizard->IsTreeSearch = !request.ModelSelection;
    wizard->Request = std::move(request.Pack);
    if (request.InitAnalysisInfo) wizard->EnsureAnalysisInfo();
    TAnalysisWizardForm form(std::move(wizard), QApplication::activeWindow());
    const bool prototype = IsPrototyperMode();
    // A prototype tree inference never shows the window, so it gets no tray entry either.
    if (!(prototype && request.TreeInference)) WindowTray().AddWindowToTray(&form, request.DataSizeCaption);
    // The form exists here although it is not shown: its constructor has set OnStep, so a step
    // reported by ChooseSettings() still has a receiver.
    if (prototype && request.Target == 1) {
      // Prototype IQ-TREE commands only save their settings.
      form.Wizard().ChooseSettings();
      return;
    }
    // Blocks until the dialog ends; the form and the wizard it owns are destroyed when the lambda
    // returns.
    form.exec();
  });
}

}  // namespace kest
