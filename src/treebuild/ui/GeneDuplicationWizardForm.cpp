/*
 * Shows the gene duplication analysis as a window of steps, of which one is active at a time, and
 * leaves the real work to TGeneDuplicationsWizard. FStep is the state: SetStep changes it and
 * UpdateView then enables that step's action, label colour and Skip button and turns the others
 * off. Step handlers run through RunStep, which reports errors and keeps the step when the work
 * fails. Steps are visited in the order 0, 2, 1, 3, 4, 5, and some are passed over depending on
 * which trees are used and rooted. RegisterGeneDupsWizard supplies the file and clipboard services
 * and the factory that opens the window.
 */
#include "treebuild/ui/GeneDuplicationWizardForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/AnalysisInfo.h"
#include "analysis/CommandWindows.h"
#include "analysis/ProcessPack.h"
#include "core/KestErrors.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/HelpKey.h"
#include "core/ui/QtText.h"
#include "treebuild/GeneDuplicationWizard.h"
#include "treebuild/ui/SpeciesMapDlg.h"

namespace kest {

namespace {

// "Name|*.a;*.b|Other|*" as Qt's filter list.
QString QtFilter(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList filters;
  // "Name|*.a;*.b|Other|*" becomes "Name (*.a *.b);;Other (*)". Parts are taken in pairs, so a
  // last name without a pattern is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  return filters.join(";;");
}

void SetColour(QLabel* label, QRgb colour) {
  // Pads to six hex digits, so 0xff becomes "#0000ff". Six is only a minimum: a colour with alpha
  // bits set would give more digits.
  label->setStyleSheet(QStringLiteral("color: #%1").arg(colour, 6, 16, QChar('0')));
}

// Indexed by the Hint field of the step table below, so the order here must match those numbers
// and not the order on screen.
const char* const kStepHints[] = {
    "The gene tree is the phylogeny for which duplication/ speciation events will be analyzed. The tree file "
    "should "
    "be in the newick format.",
    "With a trusted species tree, gene tree nodes are mapped onto the species tree and all duplication and "
    "speciation events are inferred. Without one, only duplications where the same species exists in both "
    "descendant lineages of a node are inferred.",
    "For this analysis, the species name of each taxon in the gene tree must be known. You can enter the "
    "names "
    "manually or load a text file that gives each mapping in the form 'taxon=species'.",
    "The analysis requires a rooted gene tree. If the root is unknown, all possible rootings will be "
    "analyzed and "
    "the one(s) producing the fewest number of duplication events will be retained.",
    "If a trusted species tree is used, then the analysis requires that the root of the tree is known. "};

}  // namespace

TGDWizardForm::TGDWizardForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("TGDWizardForm");
  setWindowTitle(Q(VersionCaptionPrefix() + ": Gene Duplications"));
  FWizard = std::make_unique<TGeneDuplicationsWizard>();
  FWizard->ProcessPack = std::make_unique<TProcessPack>(std::initializer_list<TProcessType>{ppInferGeneDups});
  // The wizard calls back here when it needs the mapping. Cancelling returns false and leaves
  // lines untouched. The lambda uses this window as parent, which holds because the window owns
  // the wizard.
  FWizard->SpeciesMapDialog = [this](const std::vector<std::string>& taxa, std::vector<std::string>& lines) {
    TSpeciesMapDlg dlg(this);
    dlg.SetTaxaNames(taxa);
    if (dlg.exec() != QDialog::Accepted) return false;
    lines = dlg.GetMap();
    return true;
  };

  auto action = [this](const char* text, const char* hint) {
    auto* a = new QAction(text, this);
    a->setToolTip(hint);
    return a;
  };
  LoadGeneTreeAction = action("Load &Gene Tree...      ", "Load a gene tree file");
  LoadSpeciesTreeAction = action("Load &Species Tree...  ", "Load a species tree file");
  MapSpeciesAction = action("&Map species names...", "Display the species map dialog");
  InferGeneDupsAction = action("&Launch Analysis", "Launch the gene duplication inferrence calculation");
  RootGeneTreeAction = action("Set Ge&ne Tree Root...", "Root the gene tree using the Tree Viewer");
  RootSpeciesTreeAction = action("Set S&pecies Tree Root...", "Set the root for the species tree");
  CancelAction = action("&Cancel", "Quit the gene duplication wizard");
  HelpAction = action("&Help", "");

  auto* layout = new QVBoxLayout(this);
  HeaderPanel = new QFrame(this);
  auto* header = new QHBoxLayout(HeaderPanel);
  HeaderLabel = new QLabel("Gene Duplication Wizard", HeaderPanel);
  QFont big = HeaderLabel->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  HeaderLabel->setFont(big);
  SetColour(HeaderLabel, kActiveColour);
  header->addWidget(HeaderLabel);
  layout->addWidget(HeaderPanel);

  // One row of the window. Step is the number that FStep and the member arrays use, while the
  // position in the table decides where the row appears.
  struct TStepSpec {
    int Step;
    const char* Caption;
    QAction* Action;
    bool Skippable;
    int Hint;  // index into kStepHints, -1 none
  };
  // Listed in screen order: mapping (step 2) stands above loading the species tree (step 1), just
  // as the handlers move from 0 to 2 and then to 1.
  const TStepSpec specs[] = {{0, "Load Gene Tree File", LoadGeneTreeAction, false, 0},
                             {2, "Map Genes to Species", MapSpeciesAction, false, 2},
                             {1, "Load Species Tree (optional)", LoadSpeciesTreeAction, true, 1},
                             {3, "Root the Gene Tree (optional)", RootGeneTreeAction, true, 3},
                             {4, "Root the Species Tree", RootSpeciesTreeAction, true, 4},
                             {5, "", InferGeneDupsAction, false, -1}};
  QLabel* hints[5] = {};
  for (const TStepSpec& spec : specs) {
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    auto* button = new QToolButton(panel);
    // The button takes its text, tooltip and enabled state from the action, so enabling or
    // disabling the action is enough elsewhere.
    button->setDefaultAction(spec.Action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(170);
    // The launch row has an empty caption and gets a stretch in place of a label, so its FLabels
    // entry is not set here; users of that array test for null.
    if (*spec.Caption) {
      auto* label = new QLabel(spec.Caption, panel);
      QFont f = label->font();
      f.setPointSize(f.pointSize() + 2);
      label->setFont(f);
      row->addWidget(label, 1);
      FLabels[static_cast<size_t>(spec.Step)] = label;
    } else {
      row->addStretch(1);
    }
    row->addWidget(button);
    if (spec.Skippable) {
      auto* skip = new QToolButton(panel);
      skip->setText("Skip");
      row->addWidget(skip);
      // Only rows marked skippable fill their entry, which is why FSkips is also tested for null
      // before use.
      FSkips[static_cast<size_t>(spec.Step)] = skip;
    }
    if (spec.Hint >= 0) {
      auto* hint = new QLabel("?", panel);
      hint->setToolTip(kStepHints[spec.Hint]);
      row->addWidget(hint);
      hints[spec.Hint] = hint;
    }
    FPanels[static_cast<size_t>(spec.Step)] = panel;
    FActions[static_cast<size_t>(spec.Step)] = spec.Action;
    layout->addWidget(panel);
    switch (spec.Step) {
      case 0:
        LoadGeneTreeBtn = button;
        break;
      case 1:
        LoadSpeciesTreeBtn = button;
        break;
      case 2:
        MapSpeciesNamesBtn = button;
        break;
      case 3:
        RootGeneTreeBtn = button;
        break;
      case 4:
        RootSpeciesTreeBtn = button;
        break;
      default:
        LaunchAnalysisBtn = button;
        break;
    }
  }
  // The named members are second pointers to the widgets held in the arrays, indexed by step
  // number.
  LoadGeneTreePanel = FPanels[0];
  LoadSpeciesTreePanel = FPanels[1];
  MapSpeciesNamesPanel = FPanels[2];
  RootGeneTreePanel = FPanels[3];
  RootSpeciesTreePanel = FPanels[4];
  LaunchAnalysisPanel = FPanels[5];
  LoadGeneTreeLabel = FLabels[0];
  LoadSpeciesTreeLabel = FLabels[1];
  MapSpeciesNamesLabel = FLabels[2];
  RootGeneTreeLabel = FLabels[3];
  RootSpeciesTreeLabel = FLabels[4];
  SkipSpTreeBtn = FSkips[1];
  SkipRootGeneTreeBtn = FSkips[3];
  SkipRootSpTreeBtn = FSkips[4];
  // These names count rows from the top, while hints follows the step table's indices: the second
  // row is the mapping, so Step2Img takes hint 2 and Step3Img takes hint 1.
  Step1Img = hints[0];
  Step3Img = hints[1];
  Step2Img = hints[2];
  Step4Img = hints[3];
  Step5Img = hints[4];
  // The panel's layout is the QHBoxLayout made in the loop above, so the cast finds it. Both links
  // go in at position 0, Help first, which leaves Cancel leftmost.
  auto* links = qobject_cast<QHBoxLayout*>(LaunchAnalysisPanel->layout());
  CancelLabel = new QLabel("<a href=\"cancel\">Cancel</a>", LaunchAnalysisPanel);
  HelpLabel = new QLabel("<a href=\"help\">Help</a>", LaunchAnalysisPanel);
  links->insertWidget(0, HelpLabel);
  links->insertWidget(0, CancelLabel);
  // The links trigger the actions instead of calling the handlers, so link and action share one
  // path.
  connect(CancelLabel, &QLabel::linkActivated, this, [this] { CancelAction->trigger(); });
  connect(HelpLabel, &QLabel::linkActivated, this, [this] { HelpAction->trigger(); });

  connect(LoadGeneTreeAction, &QAction::triggered, this, [this] { LoadGeneTreeActionExecute(); });
  connect(MapSpeciesAction, &QAction::triggered, this, [this] { MapSpeciesActionExecute(); });
  connect(LoadSpeciesTreeAction, &QAction::triggered, this, [this] { LoadSpeciesTreeActionExecute(); });
  connect(RootGeneTreeAction, &QAction::triggered, this, [this] { RootGeneTreeActionExecute(); });
  connect(RootSpeciesTreeAction, &QAction::triggered, this, [this] { RootSpeciesTreeActionExecute(); });
  connect(InferGeneDupsAction, &QAction::triggered, this, [this] { InferGeneDupsActionExecute(); });
  connect(CancelAction, &QAction::triggered, this, [this] { CancelActionExecute(); });
  connect(HelpAction, &QAction::triggered, this, [this] { ShowWindowHelp(this); });
  InstallHelpKey(this, 3094);
  connect(SkipSpTreeBtn, &QToolButton::clicked, this, [this] { SkipSpTreeBtnClick(); });
  connect(SkipRootGeneTreeBtn, &QToolButton::clicked, this, [this] { SkipRootGeneTreeBtnClick(); });
  connect(SkipRootSpTreeBtn, &QToolButton::clicked, this, [this] { SkipRootSpTreeBtnClick(); });
  resize(620, 520);
  FStep = 0;
  // Has to wait until the loop has filled FActions, because ResetView uses its entries without a
  // null test.
  UpdateView();
}

// Defined here, where TGeneDuplicationsWizard is a complete type, as the unique_ptr needs in order
// to delete it.
TGDWizardForm::~TGDWizardForm() = default;

// Ownership of the analysis info passes through to the wizard. The step on screen does not change.
void TGDWizardForm::InitFromTreeExplorer(std::unique_ptr<TAnalysisInfo> info,
                                         std::function<void(const TTreeData& tree)> onResult) {
  FWizard->SetFromTreeExplorer(std::move(info), std::move(onResult));
}

void TGDWizardForm::SetStep(int step) {
  FStep = step;
  UpdateView();
}

void TGDWizardForm::ResetView() {
  for (QLabel* label : FLabels)
    if (label) SetColour(label, kInactiveColour);
  for (QAction* a : FActions) a->setEnabled(false);
  for (QToolButton* skip : FSkips)
    if (skip) skip->hide();
  update();
}

void TGDWizardForm::UpdateView() {
  ResetView();
  // A negative step turns into a huge unsigned value and fails the range check, so any step
  // outside the array leaves the whole window inactive.
  const auto i = static_cast<size_t>(FStep);
  if (i < FActions.size()) {
    if (FLabels[i]) SetColour(FLabels[i], kActiveColour);
    FActions[i]->setEnabled(true);
    if (FSkips[i]) FSkips[i]->show();
  }
  update();
}

// Common frame of the steps that load, map or root. The action is disabled while work runs, so a
// second trigger, or a Skip button that tests the same action, does nothing in the meantime. A
// standard exception is shown to the user and the step stays where it was.
void TGDWizardForm::RunStep(QAction* action, const std::function<void()>& work) {
  if (!action->isEnabled()) return;
  const int before = FStep;
  action->setEnabled(false);
  try {
    work();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
  // An unchanged step means the work failed or was cancelled, so the user may try again. After a
  // move, UpdateView has already set the actions, and enabling this one would leave two steps
  // active.
  if (FStep == before) action->setEnabled(true);
}

// The condition covers the whole "or": launch (5) follows when no species tree is used or when it
// is already rooted, otherwise its root must be set first (4).
int TGDWizardForm::StepAfterGeneRoot() const {
  return !FWizard->GetUsedSpeciesTree() || FWizard->SpeciesTreeRooted ? 5 : 4;
}

void TGDWizardForm::LoadGeneTreeActionExecute() {
  RunStep(LoadGeneTreeAction, [this] {
    if (FWizard->LoadGeneTree()) SetStep(2);
  });
}

void TGDWizardForm::MapSpeciesActionExecute() {
  RunStep(MapSpeciesAction, [this] {
    if (FWizard->MapSpeciesNames()) SetStep(1);
  });
}

void TGDWizardForm::LoadSpeciesTreeActionExecute() {
  RunStep(LoadSpeciesTreeAction, [this] {
    if (!FWizard->LoadSpeciesTree()) return;
    // An unrooted gene tree goes to step 3 first. With a rooted gene tree and an unrooted species
    // tree the result is 4; with both rooted it is 5.
    SetStep(!FWizard->GeneTreeRooted ? 3 : StepAfterGeneRoot());
  });
}

void TGDWizardForm::RootGeneTreeActionExecute() {
  RunStep(RootGeneTreeAction, [this] {
    // The argument picks the tree: true for the gene tree, false for the species tree.
    if (FWizard->RootTree(true)) SetStep(StepAfterGeneRoot());
  });
}

void TGDWizardForm::RootSpeciesTreeActionExecute() {
  RunStep(RootSpeciesTreeAction, [this] {
    if (FWizard->RootTree(false)) SetStep(5);
  });
}

// Does not use RunStep, because success ends the window instead of moving to another step. The
// window is hidden during Launch and shown again if that throws, with the action still enabled for
// another try.
void TGDWizardForm::InferGeneDupsActionExecute() {
  if (!InferGeneDupsAction->isEnabled()) return;
  hide();
  try {
    FWizard->Launch();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
    show();
    return;
  }
  // The search owns everything the wizard gathered: the window has nothing left to offer.
  close();
}

void TGDWizardForm::CancelActionExecute() {
  // Called before close, which schedules deletion of a window created with WA_DeleteOnClose.
  if (OnCancelWizard) OnCancelWizard();
  close();
}

void TGDWizardForm::SkipSpTreeBtnClick() {
  if (!LoadSpeciesTreeAction->isEnabled()) return;
  FWizard->SetUsedSpeciesTree(false);
  // Without a species tree there is nothing to root in step 4, so the way leads to gene tree
  // rooting or straight to launch.
  SetStep(FWizard->GeneTreeRooted ? 5 : 3);
}

void TGDWizardForm::SkipRootGeneTreeBtnClick() {
  if (!RootGeneTreeAction->isEnabled()) return;
  // Records that the root is unknown before moving on; the next step then depends only on the
  // species tree.
  FWizard->SetGeneTreeRooted(false);
  SetStep(StepAfterGeneRoot());
}

void TGDWizardForm::SkipRootSpTreeBtnClick() {
  if (!RootSpeciesTreeAction->isEnabled()) return;
  // A species tree takes part only with its root known: without it every rooting of the search would fail.
  UI().ShowMessage("The species tree is not rooted. Please set the root of the species tree to use it.");
}

// Each service is set only when it is still empty, so one installed earlier stays in force and a
// repeated call does not replace it.
void RegisterGeneDupsWizard() {
  TGeneDupsDialogServices& dialogs = GeneDupsDialogs();
  if (!dialogs.OpenFile)
    dialogs.OpenFile = [](const std::string& title, const std::string& filter, const std::string& ext,
                          const std::string& folder) {
      QFileDialog dialog(QApplication::activeWindow(), Q(title), Q(folder), QtFilter(filter));
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setDefaultSuffix(Q(ext));
      // An empty string tells the caller that nothing was chosen.
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
      return dialog.selectedFiles().first().toStdString();
    };
  if (!dialogs.SaveFile)
    dialogs.SaveFile = [](const std::string& title, const std::string& folder) {
      // The picker does not ask before an existing file is chosen, so any such question is up to
      // the caller. Cancelling gives an empty string here too.
      return QFileDialog::getSaveFileName(QApplication::activeWindow(), Q(title), Q(folder), QString(),
                                          nullptr, QFileDialog::DontConfirmOverwrite)
          .toStdString();
    };
  if (!dialogs.GetClipboard)
    dialogs.GetClipboard = [] { return QApplication::clipboard()->text().toStdString(); };
  if (!dialogs.SetClipboard)
    dialogs.SetClipboard = [](const std::string& text) { QApplication::clipboard()->setText(Q(text)); };
  RegisterCommandWindowFactory(cwGeneDupsWizard, [](TCommandWindowRequest& request) {
    auto* form = new TGDWizardForm();
    // The form has no parent, so this attribute is what frees it once the user closes it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Tied to destruction and not to the close event, so it also fires when FreeWindow deletes the
    // form.
    if (request.WindowClosed) QObject::connect(form, &QObject::destroyed, request.WindowClosed);
    // The guarded pointer becomes null once the form is gone, so calling FreeWindow after the user
    // has closed the window deletes nothing.
    QPointer<TGDWizardForm> guard(form);
    request.FreeWindow = [guard] { delete guard.data(); };
    form->SetStep(0);
    form->show();
  });
}

}  // namespace kest
