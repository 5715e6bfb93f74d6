/*
 * Shows the wizard as a column of step panels and turns the controller's state into enabled
 * buttons, ticks and captions. A button triggers an action, whose handler here calls the
 * controller; the controller moves the view on through OnStep, which sets FCurrentStep and
 * rebuilds the view, and it asks its questions through the dialogs bound in SetWizard. SetWizard
 * has to come before the first show and before a step handler runs, since the handlers use FWizard
 * unchecked. Calibration runs beside this flow: an editor and a tree explorer stay open as
 * separate windows and answer through callbacks.
 */
#include "treeexplorer/ui/VaduzazeWizardForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/AnalysisInfo.h"
#include "analysis/CommandWindows.h"
#include "analysis/ProcessPack.h"
#include "core/AppFlags.h"
#include "core/HelpFiles.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/QtText.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "shell/ActiveData.h"
#include "tree/Calibrations.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treeexplorer/VaduzazeWizard.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {

namespace {

QFrame* Panel(QWidget* parent, const char* name, int height) {
  auto* p = new QFrame(parent);
  p->setObjectName(QLatin1String(name));
  p->setFixedHeight(height);
  // A child widget does not paint its own background by default; without this the white set below
  // would not show.
  p->setAutoFillBackground(true);
  QPalette pal = p->palette();
  pal.setColor(QPalette::Window, Qt::white);
  p->setPalette(pal);
  return p;
}

QLabel* NamedLabel(QWidget* parent, const char* name, const char* text) {
  auto* l = new QLabel(QLatin1String(text), parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

QLabel* HelpImage(QWidget* parent, const char* name, const char* hint) {
  QLabel* l = NamedLabel(parent, name, "?");
  l->setToolTip(QLatin1String(hint));
  l->setStyleSheet(QStringLiteral("color: #1F9C9D; font-weight: bold;"));
  return l;
}

QToolButton* StepButton(QWidget* parent, const char* name, QAction* action) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  // The button takes its text, tooltip and enabled state from the action, so the view code
  // switches only actions and the buttons follow.
  b->setDefaultAction(action);
  b->setMinimumSize(162, 32);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

std::string ShortVersionPrefix() {
  return VersionCaptionPrefix();
}

// A modal wizard-mode tree explorer on a copy of the trees: the user clicks the outgroup's branch and
// confirms with Finished. The trees come back with the taxa the window shows on the root's side as outgroup.
bool ChooseOutgroupInTreeWindow(const TTreeList& trees, TTreeList& rerooted,
                                std::vector<std::string>& outgroup) {
  // The outgroup test below reads tree 0, so an empty list has to leave first.
  if (trees.Count() == 0) return false;
  auto copy = std::make_unique<TTreeList>();
  // The window gets its own copy: the flag change below and the rooting done by the user leave the
  // caller's trees as they were.
  copy->Assign(trees);
  for (int i = 0; i < copy->Count(); ++i) (*copy)[i].SetIsStats(false);
  const bool hadOutgroup = trees.NumOutgroupMembers(0) > 0;
  QPointer<TTreeViewForm> w = new TTreeViewForm(nullptr, true, true);
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  // A failure here comes before the close watch is installed, so no answer is read and both output
  // arguments stay untouched.
  if (!w->ShowTreeList(std::move(copy), false, "Select the outgroup")) {
    w->close();
    return false;
  }
  w->setWindowTitle(Q(FormatWindowCaption("Click on the outgroup's branch, then choose Finished")));
  if (QWidget* caption = w->findChild<QWidget*>(QStringLiteral("CaptionDock"))) caption->hide();
  w->InitForWizard();
  // Trees that already carry an outgroup are rooted on it in the window before the user starts to
  // choose.
  if (hadOutgroup) {
    w->OriTreeBox().MakeRootByOutgroup(false);
    w->OriTreeBox().BuildTree();
  }
  w->ShowRootOnBranchPrompt(0);
  bool accepted = false;
  std::vector<std::string> names;
  // The window frees itself when it closes: its answer is read on the way out.
  struct TCloseWatch : QObject {
    std::function<void()> OnClose;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Close && OnClose) OnClose();
      // Returning false passes the event on, so the window still closes after its answer was read.
      return false;
    }
  } watch;
  TTreeViewForm* form = w;
  // The names the window holds come first; the taxa on the root's side are used only when it has
  // none.
  watch.OnClose = [&] {
    accepted = form->property("ModalResult").toInt() == mrOk;
    names = form->OutgroupNames();
    if (names.empty()) form->OriTreeBox().GetRootSideTaxa(names);
  };
  w->installEventFilter(&watch);
  // The local loop makes this call wait for the answer. It ends when the window is destroyed, not
  // when it is hidden, so the window must delete itself on closing.
  QEventLoop loop;
  QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
  loop.exec();
  // Finished without a single name counts as a cancel, so a caller that gets true has at least one
  // outgroup taxon.
  if (!accepted || names.empty()) return false;
  TStringList list;
  for (const std::string& n : names) list.Add(n);
  // The launch roots them on this outgroup, once, as on the other roads: a second rooting of a rooted tree
  // moves the root along its branch and with it the relative times.
  rerooted.Assign(trees);
  // The old marks go first, or they would add up: with A and B marked before and C chosen now,
  // only C may remain.
  rerooted.ClearOutgroup();
  rerooted.MarkOutgroupOtus(list);
  outgroup = names;
  return true;
}

}  // namespace

TVaduzazeWizardForm::TVaduzazeWizardForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("VaduZazeWizardForm"));
  // The default for a window opened by command, which nobody else deletes. The tree explorer's
  // session turns it off and deletes the form itself.
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  setWindowTitle(Q(ShortVersionPrefix() + ": Vaduzaze Wizard"));
}

TVaduzazeWizardForm::~TVaduzazeWizardForm() {
  // The editor goes while FWizard still exists, since its callbacks use both. OnStep is then
  // unbound, so the controller cannot call into a form that is being destroyed.
  CloseCalibrationEditor();
  if (FWizard) FWizard->OnStep = nullptr;
}

QAction* MakeStepAction(QObject* owner, const char* name, const char* caption, const char* hint) {
  auto* a = new QAction(QLatin1String(caption), owner);
  a->setObjectName(QLatin1String(name));
  a->setToolTip(QLatin1String(hint));
  // The status tip makes the hint appear in the window's status bar while the pointer is over the
  // button.
  a->setStatusTip(QLatin1String(hint));
  return a;
}

// Builds the actions first, because each button needs its action when it is made, then the panels,
// and last the column that stacks them. Every action and widget has an object name by which it can
// be found.
void TVaduzazeWizardForm::BuildControls() {
  LoadTreeAction = MakeStepAction(this, "LoadTreeAction", " B&rowse...            ",
                                  "Load the newick tree file for the phylogeny to be timed");
  LoadSeqDataAction = MakeStepAction(this, "LoadSeqDataAction", "B&rowse...            ",
                                     "Load the sequence data file to be used");
  SpecifyOutgroupTaxaAction = MakeStepAction(this, "SpecifyOutgroupTaxaAction", "Specify &Taxa...     ",
                                             "Specify the taxa which are in the outgroup");
  SpecifyCalibrationsAction = MakeStepAction(this, "SpecifyCalibrationsAction", "Add &Constraints...",
                                             "Specify divergence time calibration points");
  AnalysisPreferencesAction = MakeStepAction(this, "AnalysisPreferencesAction", "Set &Options...       ",
                                             "Set analysis settings for the analysis");
  LaunchAnalysisAction = MakeStepAction(this, "LaunchAnalysisAction", "&Execute", "Launch the analysis");
  SkipAction = MakeStepAction(this, "SkipAction", "S&kip This Step   ", "Skip this step");
  QuitAction = MakeStepAction(this, "QuitAction", "&Quit", "Quit the Vaduzaze Wizard");
  SpecifyOutgroupTEAction =
      MakeStepAction(this, "SpecifyOutgroupTEAction", "Select &Branch...   ",
                     "Specify an outgroup by selecting a branch using the Tree Explorer window");
  ResetAction = MakeStepAction(this, "ResetAction", "Reset", "Reset this form and start over");
  HelpAction = MakeStepAction(this, "HelpAction", "&Help", "");
  connect(LoadTreeAction, &QAction::triggered, this, [this] { LoadTreeActionExecute(); });
  connect(LoadSeqDataAction, &QAction::triggered, this, [this] { LoadSeqDataActionExecute(); });
  connect(SpecifyOutgroupTaxaAction, &QAction::triggered, this,
          [this] { SpecifyOutgroupTaxaActionExecute(); });
  connect(SpecifyOutgroupTEAction, &QAction::triggered, this, [this] { SpecifyOutgroupTEActionExecute(); });
  connect(SpecifyCalibrationsAction, &QAction::triggered, this,
          [this] { SpecifyCalibrationsActionExecute(); });
  connect(AnalysisPreferencesAction, &QAction::triggered, this,
          [this] { AnalysisPreferencesActionExecute(); });
  connect(LaunchAnalysisAction, &QAction::triggered, this, [this] { LaunchAnalysisActionExecute(); });
  connect(SkipAction, &QAction::triggered, this, [this] { SkipActionExecute(); });
  connect(QuitAction, &QAction::triggered, this, [this] { QuitActionExecute(); });
  connect(ResetAction, &QAction::triggered, this, [this] { ResetActionExecute(); });
  connect(HelpAction, &QAction::triggered, this, [this] { HelpActionExecute(); });
  HelpAction->setShortcut(QKeySequence::HelpContents);
  // Added to the window itself, so that the help shortcut does not depend on which control has the
  // focus.
  addAction(HelpAction);
  // The actions ResetView turns off at each step change. Quit, Reset and Help are left out and so
  // stay usable throughout.
  FStepActions = {LoadTreeAction,
                  SpecifyOutgroupTaxaAction,
                  LoadSeqDataAction,
                  SpecifyCalibrationsAction,
                  AnalysisPreferencesAction,
                  SkipAction,
                  LaunchAnalysisAction,
                  SpecifyOutgroupTEAction};

  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  setCentralWidget(client);

  HeaderPanel = Panel(client, "HeaderPanel", 62);
  HeaderLabel = NamedLabel(HeaderPanel, "HeaderLabel", "Vaduzaze Wizard");
  QFont big = HeaderLabel->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  HeaderLabel->setFont(big);
  (new QHBoxLayout(HeaderPanel))->addWidget(HeaderLabel);

  // One row: tick box, step label, help image, then the step's buttons.
  auto row = [&](QFrame* panel, QLabel*& check, const char* checkName, QLabel*& label, const char* labelName,
                 const char* text, QLabel*& help, const char* helpName, const char* hint,
                 std::initializer_list<QToolButton*> buttons) {
    auto* v = new QVBoxLayout(panel);
    auto* top = new QHBoxLayout;
    // The tick box is a plain label and starts out empty; SetChecked puts the box character in
    // when the view is first reset.
    check = NamedLabel(panel, checkName, "");
    label = NamedLabel(panel, labelName, text);
    QFont f = label->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    label->setFont(f);
    help = HelpImage(panel, helpName, hint);
    top->addWidget(check);
    top->addWidget(label);
    top->addWidget(help);
    top->addStretch();
    v->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->addSpacing(30);
    for (QToolButton* b : buttons) bottom->addWidget(b);
    bottom->addStretch();
    v->addLayout(bottom);
  };

  LoadSeqDataPanel = Panel(client, "LoadSeqDataPanel", 85);
  LoadSeqDataBtn = StepButton(LoadSeqDataPanel, "LoadSeqDataBtn", LoadSeqDataAction);
  row(LoadSeqDataPanel, Check, "Check", LoadSeqDataLabel, "LoadSeqDataLabel", "Load Sequence Data",
      LoadDataHelpBtn, "LoadDataHelpBtn",
      "The Kest or Fasta formatted multiple sequence alignment file which was used for inferring the "
      "phylogeny "
      "to be timed.",
      {LoadSeqDataBtn});
  LoadTreePanel = Panel(client, "LoadTreePanel", 77);
  LoadTreeBtn = StepButton(LoadTreePanel, "LoadTreeBtn", LoadTreeAction);
  row(LoadTreePanel, Check1, "Check1", LoadTreeLabel, "LoadTreeLabel", "Load Tree File", LoadTreeHelpBtn,
      "LoadTreeHelpBtn",
      "The Newick formatted file that contains the phylogeny for which divergence times will be estimated.",
      {LoadTreeBtn});
  OutgroupPanel = Panel(client, "OutgroupPanel", 88);
  SpecifyOutgroupTEBtn = StepButton(OutgroupPanel, "SpecifyOutgroupTEBtn", SpecifyOutgroupTEAction);
  SpecifyOutgroupBtn = StepButton(OutgroupPanel, "SpecifyOutgroupBtn", SpecifyOutgroupTaxaAction);
  row(OutgroupPanel, Check2, "Check2", SpecifyOutgroupLabel, "SpecifyOutgroupLabel", "Specify Outgroup",
      SpecifyOutgroupHelpBtn, "SpecifyOutgroupHelpBtn",
      "The outgroup in the tree can be specified by selecting the taxa comprising the outgroup from a list "
      "or "
      "by selecting the outgroup branch in the Tree Explorer.",
      {SpecifyOutgroupTEBtn, SpecifyOutgroupBtn});
  CalibrationsPanel = Panel(client, "CalibrationsPanel", 78);
  SpecifyCalibrationsBtn = StepButton(CalibrationsPanel, "SpecifyCalibrationsBtn", SpecifyCalibrationsAction);
  SkipBtn = StepButton(CalibrationsPanel, "SkipBtn", SkipAction);
  // Replaces the 162 by 32 minimum from StepButton, so Skip can be smaller than the main button
  // beside it.
  SkipBtn->setMinimumSize(45, 18);
  row(CalibrationsPanel, Check3, "Check3", SpecifyCalibrationsLabel, "SpecifyCalibrationsLabel",
      "Calibrate Nodes", SpecifyCalibrationsHelpBtn, "SpecifyCalibrationsHelpBtn",
      "Optional divergence time calibration constraints that will be used to convert relative divergence "
      "times "
      "to absolute divergence times.",
      {SpecifyCalibrationsBtn, SkipBtn});
  AnalysisSettingsPanel = Panel(client, "AnalysisSettingsPanel", 70);
  AnalysisOptionsBtn = StepButton(AnalysisSettingsPanel, "AnalysisOptionsBtn", AnalysisPreferencesAction);
  row(AnalysisSettingsPanel, Check4, "Check4", ChooseSettingsLabel, "ChooseSettingsLabel",
      "Choose Analysis Settings", SettingsHelpBtn, "SettingsHelpBtn",
      "You can set preferences for substitution model to be used, distribution of evolutionary rates,  "
      "treatment "
      "of missing data, etc...",
      {AnalysisOptionsBtn});
  LaunchPanel = new QFrame(client);
  LaunchPanel->setObjectName(QStringLiteral("LaunchPanel"));
  LaunchBtn = StepButton(LaunchPanel, "LaunchBtn", LaunchAnalysisAction);
  auto link = [&](const char* name, QAction* action) {
    auto* b = new QToolButton(LaunchPanel);
    b->setObjectName(QLatin1String(name));
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    // The links turn the active colour under the pointer.
    b->setStyleSheet(QStringLiteral("QToolButton { color: palette(mid); } QToolButton:hover { color: %1; }")
                         .arg(QLatin1String(kActiveColor)));
    return b;
  };
  CancelLabel = link("CancelLabel", QuitAction);
  // setDefaultAction has just copied the action's caption, so the link's own text must be set
  // after it.
  CancelLabel->setText(QStringLiteral("Cancel"));
  ResetLabel = link("ResetLabel", ResetAction);
  HelpLabel = link("HelpLabel", HelpAction);
  HelpLabel->setText(QStringLiteral("Help"));
  auto* lv = new QVBoxLayout(LaunchPanel);
  auto* lh = new QHBoxLayout;
  lh->addSpacing(30);
  lh->addWidget(LaunchBtn);
  lh->addStretch();
  lv->addLayout(lh);
  auto* links = new QHBoxLayout;
  links->addStretch();
  links->addWidget(CancelLabel);
  links->addWidget(ResetLabel);
  links->addWidget(HelpLabel);
  lv->addLayout(links);
  lv->addStretch();

  for (QFrame* p : {HeaderPanel, LoadSeqDataPanel, LoadTreePanel, OutgroupPanel, CalibrationsPanel,
                    AnalysisSettingsPanel})
    column->addWidget(p);
  // The other panels have fixed heights, so the launch panel takes all spare room, including what
  // hidden panels leave free.
  column->addWidget(LaunchPanel, 1);
  FStepLabels = {LoadSeqDataLabel, LoadTreeLabel, SpecifyOutgroupLabel, SpecifyCalibrationsLabel,
                 ChooseSettingsLabel};
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  resize(418, 567 + 23);
}

// Takes ownership of the controller and dereferences it at once, so it must not be null. The
// callbacks bound here hold a plain this, which works because the controller lives inside the
// form.
void TVaduzazeWizardForm::SetWizard(std::unique_ptr<TVaduzazeWizard> wizard) {
  FWizard = std::move(wizard);
  FWizard->OnStep = [this](uint8_t step) { SetWizardStep(step); };
  InstallDialogs();
}

// ---- the controller's dialogs

void TVaduzazeWizardForm::InstallDialogs() {
  TVaduzazeWizardDialogs& d = FWizard->Dialogs;
  d.ChooseTreeFile = [this](const std::string& title, const std::string& folder, std::string& file) {
    // A ChooseTreeFile function set on the form takes the place of the file dialog; an empty name
    // from it means cancelled, as closing the dialog does.
    if (ChooseTreeFile) {
      file = ChooseTreeFile(title, folder);
      return !file.empty();
    }
    QFileDialog dlg(this, Q(title), Q(folder),
                    QStringLiteral("Newick files (*.nwk *.newick *.tre);;All files (*)"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("NWK"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    file = dlg.selectedFiles().front().toStdString();
    return true;
  };
  d.EditOutgroupTaxa = [this] {
    // The dialog is made at first use and kept, so its groups have to be filled again at each
    // opening to show the present state.
    if (!FTaxaGpsDlg) FTaxaGpsDlg = new TTaxaGpsDlg(nullptr, this);
    FTaxaGpsDlg->FillGroupsTree(true);
    FTaxaGpsDlg->SetOutgroupMode();
    return FTaxaGpsDlg->exec() == QDialog::Accepted;
  };
  d.ChooseOutgroupFromList = [this](const std::vector<std::string>& in, const std::vector<std::string>& out,
                                    std::vector<std::string>& chosen) {
    TSelectOutgroupTaxaDlg dlg(this);
    // The dialog is handed pointers to both lists. They hold for its whole life, because exec
    // returns before this function does.
    dlg.SetTaxa(&in, &out);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Written only after acceptance, so a cancel leaves the caller's choice alone.
    chosen = dlg.OutgroupTaxa;
    return true;
  };
  d.ChooseOutgroupInTreeExplorer = [](const TTreeList& trees, TTreeList& rerooted,
                                      std::vector<std::string>& outgroup) {
    return ChooseOutgroupInTreeWindow(trees, rerooted, outgroup);
  };
  d.OpenCalibrationEditor = [this](TVaduzazeWizard&, const TStringList& lines) {
    OpenCalibrationEditor(lines);
  };
}

void TVaduzazeWizardForm::OpenCalibrationEditor(const TStringList& sampleTimeLines) {
  // At most one editor and one explorer are open at a time: an older pair goes first, even when
  // the missing analysis or trees below then end the call.
  CloseCalibrationEditor();
  TVaduzazeWizard& w = *FWizard;
  TAnalysisInfo* info = w.AnalysisInfo();
  if (!info || !info->MyOriTreeList) return;
  // The explorer draws a copy, so what it does to its trees does not reach the list held by the
  // analysis.
  auto copy = std::make_unique<TTreeList>();
  copy->Assign(*info->MyOriTreeList);
  for (int i = 0; i < copy->Count(); ++i) (*copy)[i].SetIsStats(false);
  // A wizard-mode window: it goes with the step and asks nothing when it closes.
  auto* explorer = new TTreeViewForm(nullptr, true, true);
  // The explorer has no parent to free it, so this pointer is how CloseCalibrationEditor finds it
  // later.
  FTreeExplorer = explorer;
  explorer->show();
  explorer->ShowTreeList(std::move(copy), false, info->UserTreeFile);
  explorer->setWindowTitle(Q("Tree Explorer (" + info->UserTreeFile + ")"));
  auto* editor = new TCalibrationDlg(this);
  editor->setWindowFlag(Qt::Window);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  FCalibrationDlg = editor;
  // Type 1 is sample times, the same number the calibration-type question gives for its second
  // button; any other value is treated as divergence times.
  editor->SetCalibrationType(w.CalibrationType == 1 ? ctSampleTimes : ctDivergenceTimes);
  editor->SetAnalysisInfo(info);
  editor->SetTreeViewForm(explorer, &explorer->OriTreeBox());
  TNodeLabelAccessor labels;
  explorer->OriTreeBox().GetCurrentTreeAccessor(labels);
  editor->SetTreeAccessor(std::move(labels));
  // Only the calibrations-only operation has the editor save to a file. For the others the result
  // comes back through the callbacks below.
  editor->SetUsage(w.Operation == dtdoRizIvozCalibrations ? ceuSaveToFile : ceuNotifyOnClose);
  // Bound before the tip dates come in: unbound lines would reach the list without their tips.
  editor->OnFinalizeCalibration = [explorer](TCalibrationTime& c) {
    return explorer->OriTreeBox().FinalizeCalibration(c);
  };
  // Sample-time lines win over calibrations the controller already holds. With neither, the editor
  // opens without any handed in from here.
  if (sampleTimeLines.Count() > 0)
    editor->ImportCalibrations(sampleTimeLines, false);
  else if (w.Calibrations().Count() > 0)
    editor->SetCalibrations(w.Calibrations());
  // The editor's answers leave it and its tree explorer to close once the call has returned.
  auto accepted = [this, editor] {
    // The calibrations are read while the editor is still open; the deferred close comes after the
    // controller has taken them.
    FWizard->CalibrationsAccepted(editor->GetCalibrations());
    // A zero timer fires only when control is back in the event loop, so the editor is not closed
    // inside its own callback. With this as context the call is dropped if the form has gone.
    QTimer::singleShot(0, this, [this] { CloseCalibrationEditor(); });
  };
  auto cancelled = [this] {
    // Both cancel callbacks lead here. The first one clears the pointer, so a second does nothing
    // and the controller hears of one cancel; the deferred close then has just the tree explorer
    // left to deal with.
    if (!FCalibrationDlg) return;
    FCalibrationDlg = nullptr;
    FWizard->CalibrationsCancelled();
    QTimer::singleShot(0, this, [this] { CloseCalibrationEditor(); });
  };
  editor->OnCalibrationsDone = [accepted](TCalibrations&) { accepted(); };
  editor->OnEditorFinished = [accepted](TCalibrationDlg*) { accepted(); };
  editor->OnCancelCalibrations = cancelled;
  editor->OnEditorCancelled = [cancelled](TCalibrationDlg*) { cancelled(); };
  editor->show();
  // The first-time user link is attached for divergence times only, not for tip dates.
  if (w.CalibrationType != 1) editor->AttachFirstTimeUserLink();
}

TCalibrationDlg* TVaduzazeWizardForm::CalibrationEditor() const {
  // The downcast holds because OpenCalibrationEditor is where the pointer is set, and it stores a
  // TCalibrationDlg; null stays null.
  return static_cast<TCalibrationDlg*>(FCalibrationDlg.data());
}

TTreeViewForm* TVaduzazeWizardForm::CalibrationExplorer() const {
  return static_cast<TTreeViewForm*>(FTreeExplorer.data());
}

// Closes the editor and then its explorer. It runs before a new editor opens, after an answer, on
// closing and from the destructor, so it has to accept that either window, or both, may already be
// gone.
void TVaduzazeWizardForm::CloseCalibrationEditor() {
  if (TCalibrationDlg* e = CalibrationEditor()) {
    // The member is cleared before close(), so a nested call finds no editor and does not close it
    // twice.
    FCalibrationDlg = nullptr;
    // Unbound first, because this close is no answer from the user and must not reach the
    // controller as a cancel or a result.
    e->OnCancelCalibrations = nullptr;
    e->OnEditorCancelled = nullptr;
    e->OnCalibrationsDone = nullptr;
    e->OnEditorFinished = nullptr;
    // The editor lets go of the explorer's tree box before that window is closed below.
    e->SetTreeViewForm(nullptr, nullptr);
    e->close();
  }
  if (TTreeViewForm* t = CalibrationExplorer()) {
    FTreeExplorer = nullptr;
    // Makes the close free the window; without a parent or this flag it would only be hidden.
    t->setAttribute(Qt::WA_DeleteOnClose);
    t->close();
  }
}

// ---- steps and view

void TVaduzazeWizardForm::SetWizardStep(int step) {
  // These two are no steps to display. They take the same road as the Quit button, so in
  // tree-explorer mode the host is told as well.
  if (step == wsFinished || step == wsAborted) {
    QuitActionExecute();
    return;
  }
  // A command rather than a step: the panel goes, while FCurrentStep and the rest of the view stay
  // as they are.
  if (step == wsHideOutgroup) {
    OutgroupPanel->hide();
    return;
  }
  FCurrentStep = step;
  UpdateView();
}

void TVaduzazeWizardForm::SetChecked(QLabel* box, bool ticked) {
  box->setText(ticked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
}

void TVaduzazeWizardForm::SetLabelActive(QLabel* label, bool active) {
  label->setStyleSheet(
      QStringLiteral("color: %1;").arg(QLatin1String(active ? kActiveColor : kInactiveColor)));
}

// The base state with everything off. UpdateView starts from it, so each case there names only
// what its step turns on and nothing is left over from the step before.
void TVaduzazeWizardForm::ResetView() {
  for (QAction* a : FStepActions) a->setEnabled(false);
  for (QLabel* l : FStepLabels) SetLabelActive(l, false);
  for (QLabel* c : {Check, Check1, Check2, Check3, Check4}) SetChecked(c, false);
}

void TVaduzazeWizardForm::UpdateView() {
  ResetView();
  // From the calibration step on, the user may still go back and change the outgroup. The
  // exception is tree-explorer mode with an outgroup already present: there both outgroup buttons
  // stay off, for example at wsLaunch.
  const bool outgroupBack = !(FWizard && FWizard->TreeExplorerMode && FWizard->HasOutgroup());
  auto outgroupActions = [&] {
    if (!outgroupBack) return;
    SpecifyOutgroupTaxaAction->setEnabled(true);
    SpecifyOutgroupTEAction->setEnabled(true);
  };
  std::string status;
  switch (FCurrentStep) {
    case wsLoadTree:
      // The tree step counts the sequence data as done, also for the systems whose data panel is
      // hidden.
      SetChecked(Check, true);
      SetLabelActive(LoadTreeLabel, true);
      LoadTreeAction->setEnabled(true);
      status = "Ready to load a tree file";
      break;
    case wsLoadSeqData:
      SetLabelActive(LoadSeqDataLabel, true);
      LoadSeqDataAction->setEnabled(true);
      status = "Ready to load a sequence data file";
      break;
    case wsOutgroup:
      SetChecked(Check, true);
      SetChecked(Check1, true);
      SetLabelActive(SpecifyOutgroupLabel, true);
      // At the outgroup step itself both buttons are enabled without asking outgroupBack.
      SpecifyOutgroupTaxaAction->setEnabled(true);
      SpecifyOutgroupTEAction->setEnabled(true);
      status = "Ready to select the outgroup taxa";
      break;
    case wsCalibrations:
      for (QLabel* c : {Check, Check1, Check2}) SetChecked(c, true);
      SetLabelActive(SpecifyCalibrationsLabel, true);
      SpecifyCalibrationsAction->setEnabled(true);
      SkipAction->setEnabled(true);
      outgroupActions();
      status = "Ready to specify divergence time calibration constraints";
      break;
    case wsSettings:
      for (QLabel* c : {Check, Check1, Check2}) SetChecked(c, true);
      // Kinds 1 and 2 hide the calibration panel, so its tick matters for kind 0 alone.
      if (FWizard && FWizard->WizardKind == 0) SetChecked(Check3, true);
      SetLabelActive(ChooseSettingsLabel, true);
      AnalysisPreferencesAction->setEnabled(true);
      outgroupActions();
      status = "Ready to select analysis settings";
      break;
    case wsLaunch:
      for (QLabel* c : {Check, Check1, Check2, Check3, Check4}) SetChecked(c, true);
      LaunchAnalysisAction->setEnabled(true);
      outgroupActions();
      status = "Ready to launch analysis";
      break;
    // A step without a case leaves all step actions off and clears the status text.
    default:
      break;
  }
  // Panels the layout hid keep their actions off.
  if (LoadSeqDataPanel->isHidden()) LoadSeqDataAction->setEnabled(false);
  if (AnalysisSettingsPanel->isHidden()) AnalysisPreferencesAction->setEnabled(false);
  // Only system 2 hides the launch button. It has no settings or launch step to move on to, so
  // Skip goes off with it.
  if (LaunchBtn->isHidden()) {
    LaunchAnalysisAction->setEnabled(false);
    SkipAction->setEnabled(false);
  }
  statusBar()->showMessage(Q(status));
}

void TVaduzazeWizardForm::ApplySystemLayout() {
  const TVaduzazeWizard& w = *FWizard;
  // Runs once, at the first show. System 0 keeps all panels, system 1 works without sequence data,
  // and system 2 also drops settings, Skip and launch, leaving tree, outgroup and calibrations.
  switch (w.WizardSystem) {
    case 0:
      if (w.WizardKind == 1 || w.WizardKind == 2)
        ChooseSettingsLabel->setText(QStringLiteral("Choose Analysis Settings"));
      break;
    case 1:
      LoadSeqDataPanel->hide();
      if (w.WizardKind == 0 || w.WizardKind == 1) {
        ChooseSettingsLabel->setText(QStringLiteral("Set Max Rate Ratio"));
        SettingsHelpBtn->setToolTip(
            QStringLiteral("Constrains the maximum relative rate ratio among lineages"));
      }
      break;
    case 2:
      LoadSeqDataPanel->hide();
      AnalysisSettingsPanel->hide();
      SkipBtn->hide();
      LaunchBtn->hide();
      break;
    default:
      break;
  }
}

void TVaduzazeWizardForm::ApplyKindCaptions() {
  const TVaduzazeWizard& w = *FWizard;
  const std::string prefix = ShortVersionPrefix();
  const char* treeHint = "The Newick formatted file which contains the phylogeny to be tested";
  const char* dataHint =
      "The Kest or Fasta formatted sequence alignment file which was used to infer the phylogeny to be "
      "tested";
  // Kind 0 is dating, with its captions chosen by the calibration type. Kinds 1 and 2 use no
  // calibrations, so they hide that panel and set their own help page.
  switch (w.WizardKind) {
    case 0:
      if (w.CalibrationType == 1) {
        setWindowTitle(Q(prefix + ": Tip Dating"));
        HeaderLabel->setText(QStringLiteral("Tip Dating Wizard"));
        SpecifyCalibrationsLabel->setText(QStringLiteral("Add Tip Dates"));
      } else {
        setWindowTitle(Q(prefix + ": Divergence Timing"));
        HeaderLabel->setText(w.WizardSystem == 2 ? QStringLiteral("Calibration Constraints Wizard")
                                                 : QStringLiteral("Vaduzaze Wizard"));
        SpecifyCalibrationsLabel->setText(QStringLiteral("Calibrate Nodes"));
      }
      break;
    case 1:
      setWindowTitle(Q(prefix + ": Rate Correlation Test"));
      HeaderLabel->setText(QStringLiteral("Rate Correlation Test Wizard"));
      LoadDataHelpBtn->setToolTip(QLatin1String(dataHint));
      LoadTreeHelpBtn->setToolTip(QLatin1String(treeHint));
      CalibrationsPanel->hide();
      FHelpContext = 3098;
      break;
    case 2: {
      setWindowTitle(Q(prefix + ": Evolutionary Probabilities"));
      HeaderLabel->setText(QStringLiteral("EP Calculation Wizard"));
      LoadDataHelpBtn->setToolTip(QLatin1String(dataHint));
      LoadTreeHelpBtn->setToolTip(QLatin1String(treeHint));
      CalibrationsPanel->hide();
      // Tree, settings, outgroup, launch from the top.
      auto* column = static_cast<QVBoxLayout*>(centralWidget()->layout());
      column->removeWidget(AnalysisSettingsPanel);
      // The index is taken after the removal. The header is at 0, data at 1 and tree at 2, so
      // settings go in at 3 and the outgroup moves to 4. Hidden panels keep their place, so the
      // count is the same for each system.
      column->insertWidget(column->indexOf(LoadTreePanel) + 1, AnalysisSettingsPanel);
      FHelpContext = 3097;
      break;
    }
    default:
      break;
  }
}

void TVaduzazeWizardForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The set-up belongs to the first show only, so hiding and showing the window again keeps the
  // user's step. A show without a controller does not use it up.
  if (FShown || !FWizard) return;
  FShown = true;
  FStepSkipped = false;
  ResetView();
  ApplySystemLayout();
  if (FWizard->TreeExplorerMode) {
    // The host chose the first step already.
  } else if (FWizard->WizardSystem == 0) {
    // Sequence data that is already open makes the loading step needless, so the wizard starts at
    // the tree.
    FCurrentStep = ActiveData().HasActiveSequenceData() ? wsLoadTree : wsLoadSeqData;
  } else {
    FCurrentStep = wsLoadTree;
  }
  ApplyKindCaptions();
  UpdateView();
  // Reset leads back to loading data or a tree; in tree-explorer mode both trees and analysis come
  // from the host, so it is not offered.
  ResetAction->setVisible(!FWizard->TreeExplorerMode);
  ResetLabel->setVisible(!FWizard->TreeExplorerMode);
}

void TVaduzazeWizardForm::closeEvent(QCloseEvent* event) {
  WindowTray().RemoveWindowFromTray(this);
  // The editor and explorer are windows of their own and would otherwise stay open after the
  // wizard is closed.
  CloseCalibrationEditor();
  QMainWindow::closeEvent(event);
}

// ---- handlers

void TVaduzazeWizardForm::Guard(const char* prefix, const std::function<void()>& step) {
  // Handlers run inside Qt's event delivery, which exceptions must not cross. Those derived from
  // std::exception end here as a message made of the prefix and their text; other types are not
  // caught.
  try {
    step();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string(prefix) + e.what());
  }
}

void TVaduzazeWizardForm::LoadTreeActionExecute() {
  // A disabled action does not trigger from the interface, so this test matters when the method is
  // called directly. The other step handlers start the same way.
  if (!LoadTreeAction->isEnabled()) return;
  // Turned off before the controller runs, so the step cannot be started twice while a dialog is
  // open. UpdateView turns it on again when the step calls for it.
  LoadTreeAction->setEnabled(false);
  SetLabelActive(LoadTreeLabel, false);
  Guard("Oh no! An error has occurred: ", [this] { FWizard->LoadTree(); });
}

void TVaduzazeWizardForm::LoadSeqDataActionExecute() {
  if (!LoadSeqDataAction->isEnabled()) return;
  LoadSeqDataAction->setEnabled(false);
  SetLabelActive(LoadSeqDataLabel, false);
  Guard("Oh no! An error has occurred: ", [this] { FWizard->LoadSequenceData(); });
}

void TVaduzazeWizardForm::SpecifyOutgroupTaxaActionExecute() {
  if (!SpecifyOutgroupTaxaAction->isEnabled()) return;
  // Both outgroup buttons lead to the same answer, so using one switches off the other too.
  SpecifyOutgroupTaxaAction->setEnabled(false);
  SpecifyOutgroupTEAction->setEnabled(false);
  Guard("An application error has occurred: ", [this] {
    // System 0 goes through the taxa of the loaded data; the other systems hide the data panel and
    // take the outgroup from a list instead.
    if (FWizard->WizardSystem != 0)
      FWizard->SpecifyOutgroupFromList();
    else
      FWizard->SpecifyOutgroupTaxa();
  });
}

void TVaduzazeWizardForm::SpecifyOutgroupTEActionExecute() {
  if (!SpecifyOutgroupTEAction->isEnabled()) return;
  SpecifyOutgroupTaxaAction->setEnabled(false);
  SpecifyOutgroupTEAction->setEnabled(false);
  Guard("An application error has occurred: ", [this] { FWizard->SpecifyOutgroupInTreeExplorer(); });
}

void TVaduzazeWizardForm::SpecifyCalibrationsActionExecute() {
  if (!SpecifyCalibrationsAction->isEnabled()) return;
  // The calibration editor does not block this window, so the outgroup buttons go off as well: the
  // outgroup should not change from here while calibrations are being set.
  SpecifyCalibrationsAction->setEnabled(false);
  SpecifyOutgroupTaxaAction->setEnabled(false);
  SpecifyOutgroupTEAction->setEnabled(false);
  Guard("An application error has occurred: ", [this] { FWizard->SpecifyCalibrations(); });
}

void TVaduzazeWizardForm::AnalysisPreferencesActionExecute() {
  if (!AnalysisPreferencesAction->isEnabled()) return;
  // The action stays enabled during and after the call, so the settings can be opened again.
  Guard("Oh no! An error has occurred: ", [this] { FWizard->SetAnalysisPreferences(); });
}

void TVaduzazeWizardForm::LaunchAnalysisActionExecute() {
  if (!LaunchAnalysisAction->isEnabled()) return;
  Guard("Oh no! An error has occurred: ", [this] {
    // In tree-explorer mode the launch belongs to the host; the window is neither hidden nor
    // closed here.
    if (FWizard->TreeExplorerMode) {
      if (OnHostLaunch) OnHostLaunch();
      return;
    }
    WindowTray().RemoveWindowFromTray(this);
    LaunchAnalysisAction->setEnabled(false);
    hide();
    // The launch may run events that free the form, so only this guard may be asked afterwards
    // whether close() can still be called.
    QPointer<TVaduzazeWizardForm> self(this);
    FWizard->LaunchAnalysis();
    // The launched analysis owns the record now; the window has no more to do.
    if (self) close();
  });
}

void TVaduzazeWizardForm::SkipActionExecute() {
  if (!SkipAction->isEnabled()) return;
  FStepSkipped = true;
  // Without the tree explorer, skipping calibrations leads to the settings. Inside it only
  // developers see the settings step, and everyone else goes straight to launch.
  FCurrentStep = FWizard->TreeExplorerMode ? (IsDeveloper() ? wsSettings : wsLaunch) : wsSettings;
  UpdateView();
}

void TVaduzazeWizardForm::QuitActionExecute() {
  Guard("An application error has occurred: ", [this] {
    if (FWizard->TreeExplorerMode) {
      if (OnHostQuit) OnHostQuit();
    }
    close();
  });
}

void TVaduzazeWizardForm::HelpActionExecute() {
  try {
    // The page depends on the wizard's kind: ApplyKindCaptions changes the context for kinds 1 and
    // 2, and kind 0 keeps the form's initial one.
    ShowHelpPageForContext(FHelpContext);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! Failed to initialize the help browser: ") + e.what());
  }
}

void TVaduzazeWizardForm::ResetActionExecute() {
  bool keepEmpty = false;
  if (FWizard->WizardSystem == 0) {
    if (ActiveData().HasActiveSequenceData()) ActiveData().AskToCloseActiveData(false);
    // Asked again after the question, since the user may have kept the data. Data kept gives false
    // and a restart at the tree step; data closed, or none to begin with, gives true and a restart
    // at the data step. Other systems always restart at the tree.
    keepEmpty = !ActiveData().HasActiveSequenceData();
  }
  SetWizardStep(keepEmpty ? wsLoadSeqData : wsLoadTree);
  FWizard->Reset(keepEmpty);
  update();
}

// ---- the command's road

void OpenVaduzazeWizard(TCommandWindowRequest& request) {
  auto wizard = std::make_unique<TVaduzazeWizard>();
  // Operation, system, kind and calibration type have to be in place before show(), because the
  // first show fixes the layout and captions from them. The analysis record is made last, when the
  // controller also has its process pack.
  wizard->SetOperation(request.Operation);
  wizard->SetWizardSystem(static_cast<uint8_t>(request.BranchLengthMode));
  wizard->SetWizardKind(static_cast<uint8_t>(request.AnalysisFamily));
  if (request.TipDating) wizard->SetCalibrationType(1);
  wizard->SetProcessPack(std::move(request.Pack));
  if (request.InitAnalysisInfo) wizard->InitAnalysisInfo();
  // Without a parent the form is freed by its own delete-on-close flag.
  auto* form = new TVaduzazeWizardForm();
  form->SetWizard(std::move(wizard));
  QPointer<TVaduzazeWizardForm> guard(form);
  // The requester may call this long after the user has closed the window, so the form is held by
  // QPointer and a late call does nothing.
  request.FreeWindow = [guard] {
    if (guard) guard->close();
  };
  form->show();
  // The entry is taken out again in closeEvent, or at launch before the window hides.
  WindowTray().AddWindowToTray(form, false);
}

// One call opens both roads: the command window through its factory, and the tree explorer through
// the start function installed for it.
void RegisterVaduzazeWizard() {
  RegisterCommandWindowFactory(cwVaduzazeWizard, OpenVaduzazeWizard);
  InstallVaduzazeWizardInExplorer();
}

}  // namespace kest
