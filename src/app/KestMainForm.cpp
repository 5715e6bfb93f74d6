/*
 * Builds the main window and runs the shell around the active data: actions, menus, toolbars and
 * panels, the hooks through which lower layers reach the window, and the buttons for other open
 * windows. The constructor runs FormCreate, whose order matters because menus and toolbars look
 * actions up by name. The command line waits for the first show. Quitting is a chain of close
 * attempts: FormCloseQuery refuses, posts one question, and the answer sets a flag and calls close
 * again. FormDestroy takes hooks back before the members go.
 */
#include "app/KestMainForm.h"
#include "core/ui/ActionLookup.h"
#include "core/ui/QtText.h"
#include "external/WizardHost.h"
#include "results/ProcessTestCmds.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <clocale>
#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "analysis/CommandThreads.h"
#include "analysis/CommandWindows.h"
#include "app/HelpBrowserForm.h"
#include "app/ImageForm.h"
#include "app/SingleInstance.h"
#include "core/AnalysisCodes.h"
#include "core/AppFlags.h"
#include "core/CustomIniFile.h"
#include "core/DataFileFormats.h"
#include "core/ErrorReporting.h"
#include "core/ExampleFiles.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/RecentlyUsedFiles.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/WebDialogFiles.h"
#include "core/ui/AboutBox.h"
#include "core/ui/ButtonPictures.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/KestCustomMsgDlg.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "explorers/ui/EditorForm.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "external/UsageUpload.h"
#include "formats/ui/SelectGeneticCodeDlg.h"
#include "results/TreeExplorerOpeners.h"
#include "results/ui/CaptionWindow.h"
#include "results/ui/DistResultWindow.h"
#include "shell/CommandLine.h"
#include "shell/GlobalLocks.h"
#include "shell/GlobalPreferences.h"
#include "shell/MainFormFacts.h"
#include "shell/OpenDataFile.h"
#include "shell/SeqStatsCommands.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "shell/ui/BrowserWindows.h"
#include "shell/ui/WindowsMenu.h"
#include "treeexplorer/ui/FrameUtils.h"

namespace kest {

namespace {

// Qt lists no buttons of windows in a tool bar's overflow menu, and disables the overflow button that would
// open an empty menu: the button stays enabled, and its menu gets one entry for each button out of sight,
// which does what a click on the button does.
class TOverflowKeeper : public QObject {
 public:
  using QObject::QObject;
  // Qt sends EnabledChange after the state has changed, so isEnabled already tells the new state.
  // Enabling the button sends the event once more, but then the test fails and the recursion ends.
  // Returning false lets the button handle the event as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange)
      if (auto* more = qobject_cast<QToolButton*>(watched); more && !more->isEnabled())
        more->setEnabled(true);
    return false;
  }
};

void ListHiddenButtonsInOverflowMenu(QToolBar* bar) {
  // The button is found by the object name Qt itself gives it. If there is no such button, or it
  // has no menu, the function leaves the toolbar as it is.
  auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
  QMenu* menu = more ? more->menu() : nullptr;
  if (!menu) return;
  more->installEventFilter(new TOverflowKeeper(more));
  more->setEnabled(true);
  // The entries are made at each opening, because which buttons fit depends on the width the
  // toolbar has at that moment.
  QObject::connect(menu, &QMenu::aboutToShow, bar, [bar, menu] {
    // This deletes the plain entries of the last opening. The action of a button's own menu
    // belongs to that menu, so it survives and can be added again.
    menu->clear();
    for (QAction* place : bar->actions()) {
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(place));
      // A button counts as out of room when it is invisible while its place is visible. A place
      // hidden on purpose, such as the close-data one when no data is open, is therefore not
      // offered here.
      if (!button || button->isVisible() || !place->isVisible()) continue;
      if (button->menu()) {
        // A button with a menu is shown as a submenu rather than clicked. The menu has no caption
        // of its own, so it takes the button's text.
        menu->addMenu(button->menu())->setText(button->text());
        continue;
      }
      // The window behind a button can go while this menu is open, and the button goes with it;
      // the guarded pointer turns the click into nothing then.
      QPointer<QToolButton> target(button);
      QObject::connect(menu->addAction(button->icon(), button->text()), &QAction::triggered, bar, [target] {
        if (target) target->click();
      });
    }
  });
}

// Set at the start of the constructor and cleared by the destructor if it still names that window.
TKestForm* FKestForm = nullptr;

constexpr const char* kSessionIniFile = "Private/Ini/KestSessionFile.ini";
constexpr const char* kNotAvailable = "Not available in this build";

// Exceptions that IsQuietStop recognises are dropped without a message. The prefix and the text
// are joined with nothing between them, so callers end the prefix with a space.
void ShowFailure(const std::string& prefix, const std::exception& e) {
  if (!IsQuietStop(e)) UI().ShowErrorMessage(prefix + e.what());
}

// An entry of a menu: an action's name, or a separator, or a submenu of its own entries.
struct TMenuEntry {
  // FillMenu tests Submenu first, then Action, and takes an entry with neither as a separator. The
  // names are kept as bare pointers, so they have to outlive the entry, as string literals do.
  const char* Action = nullptr;
  const char* Submenu = nullptr;
  // Read only when Submenu is set; nesting may go as deep as needed, since FillMenu calls itself
  // for these.
  std::vector<TMenuEntry> Entries;
};
TMenuEntry Sep() {
  return {};
}
TMenuEntry Act(const char* name) {
  return {name, nullptr, {}};
}
TMenuEntry Sub(const char* caption, std::vector<TMenuEntry> entries) {
  return {nullptr, caption, std::move(entries)};
}

// The analysis commands with their captions and images; an action whose analysis is not built stays disabled.
struct TCommandRow {
  // Serves as the object name of the action, as the name used in the menu lists, and as the key
  // given to DataCommand, ToolCommand and AnalysisCommand. Changing it here alone breaks those
  // look-ups.
  const char* Name;
  const char* Caption;
  int Image;
};
// BuildActions makes one action from each row, whether or not a menu lists it. The position in the
// table has no meaning; the menus take their order from the lists further down.
const TCommandRow kAnalysisCommands[] = {
    {"FindBestDNAAction", "Find Best DNA/Protein Models (ML)...", diModels},
    {"DisparityIndexAction", "Disparity Index Test of Pattern Heterogeneity", diModels},
    {"SubstitutionMatrixAction", "Estimate Substitution Matrix (ML)...", diModels},
    {"TransitionBiasAction", "Estimate Transition/Transversion Bias (ML)...", diModels},
    {"MCLMatrixAction", "Compute MCL Substitution Matrix", diModels},
    {"MCLBiasAction", "Compute MCL Transition/Transversion Bias", diModels},
    {"PatternDisparityAction", "Compute Pattern Disparity Index", diModels},
    {"CompositionDistanceAction", "Compute Composition Distances", diModels},
    {"NucleotideCompAction", "Compute Nucleotide Composition", diModels},
    {"AminoAcidCompAction", "Compute Amino Acid Composition", diModels},
    {"CodonUsageAction", "Compute Codon Usage Bias", diModels},
    {"PairwiseDistanceAction", "Compute Pairwise Distances...", diDistance},
    {"OverallMeanDistanceAction", "Compute Overall Mean Distance...", diDistance},
    {"WithinMeanDistanceAction", "Compute Within Group Mean Distance", diDistance},
    {"BetweenMeanAction", "Compute Between Group Mean Distance...", diDistance},
    {"NetMeanAction", "Compute Net Between Group Mean Distances", diDistance},
    {"MeanDiversityWithinAction", "Compute Mean Diversity Within Subpopulations", diDiversity},
    {"MeanDiversityEntireAction", "Compute Mean Diversity in Entire Population", diDiversity},
    {"MeanDiversityInterPopAction", "Compute Mean Interpopulation Diversity", diDiversity},
    {"CoefficientOfDifferentiationAction", "Compute Coefficient of Differentiation", diDiversity},
    {"ConstructMLTreeAction", "Construct/Test Maximum Likelihood Tree...", diPhylogeny},
    {"ConstructNJTreeAction", "Construct/Test Neighbor-Joining Tree...", diPhylogeny},
    {"ConstructMETreeAction", "Construct/Test Minimum-Evolution Tree...", diPhylogeny},
    {"ConstructUPGMATreeAction", "Construct/Test UPGMA Tree...", diPhylogeny},
    {"ConstructMPTreeAction", "Construct/Test Maximum Parsimony Tree(s)", diPhylogeny},
    {"OpenTreeSessionAction", "Open Tree Session", diOpen},
    {"AnalyzeTreeMLAction", "Analyze User Tree by Maximum Likelihood", diUserTree},
    {"AnalyzeTreeMPAction", "Analyze User Tree by Parsimony", diUserTree},
    {"AnalyzeTreeLSAction", "Analyze User Tree by Least Squares", diUserTree},
    {"GeneDupsAction", "&Find Gene Duplications", diUserTree},
    {"SiteCoverageAction", "Compute Site Coverage", diUserTree},
    {"EditTreeAction", "Edit/Draw Tree (Manually)", diUserTree},
    {"DisplayNewickTreeAction", "Display Newick Trees", diUserTree},
    {"AncestralSeqsMLAction", "Infer Ancestral Sequences (ML)...", diAncestors},
    {"AncestralSeqsMPAction", "Infer Ancestral Sequences (Parsimony)", diAncestors},
    {"PredictLivingSequenceAction", "&Predict Living Sequence", diAncestors},
    {"EvolutionaryProbsAction", "&EP (Evolutionary Probability)", diAncestors},
    {"CodonZTestAction", "Codon-based Z-test of Selection", diSelection},
    {"CodonFisherTestAction", "Codon-based Fisher's Exact Test of Selection", diSelection},
    {"TajimaNeutralityTestAction", "Tajima's Test of Neutrality", diSelection},
    {"GammaParameterMLAction", "Estimate Gamma Parameter for Site Rates (ML)...", diRates},
    {"PositionByPositionRatesMLAction", "Estimate Position-by-Position Rates (ML)...", diRates},
    {"GenerateCalibrationsAction", "Define Calibration Constraints", diClocks},
    {"MolecularClockTestAction", "Test Molecular Clock ML", diClocks},
    {"TajimaRateTestAction", "&Tajima's Relative Rate Test", diClocks},
    {"DeduRodaMLAction", "DeduRoda - ML", diClocks},
    {"DeduRodaBlensAction", "DeduRoda - Branch Lengths", diClocks},
    {"DiagnoseMutationAction", "Diagnose Mutation(s)", diDiagnose},
    {"ZeziAction", "ZEZI", diDiagnose},
    {"TobrelAction", "Evolutionary Sparse Learning (ESL)", diDiagnose},
    {"VelmoraAction", "Velmora", diDiagnose},
    {"OstrivaneAction", "Ostrivane", diDiagnose},
    {"LoadBulkSequenceDataAction", "Bulk Sequencing", diDiagnose},
    {"LoadSingleCellSequenceAction", "Single Cell Sequencing", diDiagnose},
    {"InferClonePhylogenyAction", "Clones/Cells", diDiagnose},
    {"InferTumorPhylogenyAction", "Tumors", diDiagnose},
    {"ReconstructMigrationsAction", "Reconstruct Migrations", diDiagnose},
    {"EstimateMutationalSignaturesAction", "Mutational Signatures", diDiagnose},
    {"EstimateTumorDiversityAction", "Tumor Diversity", diDiagnose},
    {"SLACAction", "Codon-by-Codon Selection (Datamonkey)", diSelection},
    {"IQTREEModelSelAction", "Model Selection", diModels},
    {"IQTREETreeInfAction", "Tree Inference", diPhylogeny},
    {"AlignDnaMuscleAction", "MUSCLE DNA Alignment", diAlign},
    {"AlignCodonsMuscleAction", "MUSCLE Codon Alignment", diAlign},
    {"AlignProteinMuscleAction", "MUSCLE Protein Alignment", diAlign},
    {"AlignDnaClustalAction", "Clustal DNA Alignment", diAlign},
    {"AlignCodonsClustalAction", "Clustal Codon Alignment", diAlign},
    {"AlignProteinClustalAction", "Clustal Protein Alignment", diAlign},
    {"BuildAlignmentAction", "Edit/&Build Alignment", diAlign},
    {"EditSequencerAction", "Edit/&View Sequencer Files (Trace)...", diAlign},
    {"OpenAlignmentAction", "&Open Saved Alignment Session...", diAlign},
    {"QueryDatabankAction", "&Query Databanks", diAlign},
    {"BLASTAction", "Do &BLAST Search", diAlign},
    {"ShowWebBrowserAction", "Show &Web Browser", diLinks},
    {"ConcatenateFilesAction", "Open Multiple Files (&concatenate)...", diData},
    {"ExploreDataAction", "Explore Active Data", diExplore},
    {"ExportDataAction", "Export Data...", diSave},
    {"SaveDataAction", "Save Data Session to File...", diSave},
    {"SelectGeneticCodeAction", "Select Genetic Code Table...", diData},
    {"SelectGeneDomainAction", "Select Genes and Domains...", diData},
    {"SelectTaxaGroupAction", "Select Taxa and Groups...", diData},
    {"WorkflowToolsAction", "Open Workflow Tools...", diData},
    {"DataPrinterSetupAction", "&Printer Setup...", diPreferences},
    {"CitationAction", "Cite Kest", diCitation},
    {"UpdatesAction", "Check for Updates", diUpdates},
};

// The analysis menus of the menu bar and the drop-downs of the toolbar buttons of the same name; where a
// drop-down differs from its menu, the second list is the drop-down's.
// The drop-down has the amino-acid composition before the nucleotide one.
std::vector<TMenuEntry> Models(bool dropDown) {
  const char* first = dropDown ? "AminoAcidCompAction" : "NucleotideCompAction";
  const char* second = dropDown ? "NucleotideCompAction" : "AminoAcidCompAction";
  return {Act("FindBestDNAAction"),
          Act("DisparityIndexAction"),
          Sep(),
          Act("SubstitutionMatrixAction"),
          Act("TransitionBiasAction"),
          Sep(),
          Act("MCLMatrixAction"),
          Act("MCLBiasAction"),
          Sep(),
          Act("PatternDisparityAction"),
          Act("CompositionDistanceAction"),
          Sep(),
          Act(first),
          Act(second),
          Act("CodonUsageAction")};
}
// These lists are built during static initialisation, before there is a QApplication. That works
// because they hold names alone; FillMenu makes the menus and separators from them later.
const std::vector<TMenuEntry> kModels = Models(false);
const std::vector<TMenuEntry> kModelsPopup = Models(true);
const std::vector<TMenuEntry> kDistance = {
    Act("PairwiseDistanceAction"),   Act("OverallMeanDistanceAction"), Sep(),
    Act("WithinMeanDistanceAction"), Act("BetweenMeanAction"),         Act("NetMeanAction")};
const std::vector<TMenuEntry> kDiversity = {
    Act("MeanDiversityWithinAction"), Act("MeanDiversityEntireAction"), Act("MeanDiversityInterPopAction"),
    Act("CoefficientOfDifferentiationAction")};
const std::vector<TMenuEntry> kPhylogeny = {Act("ConstructMLTreeAction"),
                                            Act("ConstructNJTreeAction"),
                                            Act("ConstructMETreeAction"),
                                            Sep(),
                                            Act("ConstructUPGMATreeAction"),
                                            Act("ConstructMPTreeAction"),
                                            Sep(),
                                            Act("OpenTreeSessionAction")};
const std::vector<TMenuEntry> kUserTree = {Act("AnalyzeTreeMLAction"), Act("AnalyzeTreeMPAction"),
                                           Act("AnalyzeTreeLSAction"), Act("GeneDupsAction"),
                                           Act("SiteCoverageAction"),  Sep(),
                                           Act("EditTreeAction"),      Act("DisplayNewickTreeAction")};
const std::vector<TMenuEntry> kUserTreePopup = {Act("AnalyzeTreeMLAction"),
                                                Act("AnalyzeTreeLSAction"),
                                                Act("AnalyzeTreeMPAction"),
                                                Sep(),
                                                Act("GeneDupsAction"),
                                                Act("SiteCoverageAction"),
                                                Sep(),
                                                Act("EditTreeAction"),
                                                Act("DisplayNewickTreeAction"),
                                                Sep(),
                                                Act("OpenTreeSessionAction")};
const std::vector<TMenuEntry> kAncestors = {Act("AncestralSeqsMLAction"), Act("AncestralSeqsMPAction")};
const std::vector<TMenuEntry> kAncestorsPopup = {Act("AncestralSeqsMLAction"), Act("AncestralSeqsMPAction"),
                                                 Sep(), Act("PredictLivingSequenceAction"),
                                                 Act("EvolutionaryProbsAction")};
const std::vector<TMenuEntry> kSelection = {Act("CodonZTestAction"),
                                            Act("CodonFisherTestAction"),
                                            Sep(),
                                            Act("TajimaNeutralityTestAction"),
                                            Sep(),
                                            Act("EvolutionaryProbsAction")};
const std::vector<TMenuEntry> kSelectionPopup = {Act("SLACAction"),
                                                 Act("CodonZTestAction"),
                                                 Act("CodonFisherTestAction"),
                                                 Sep(),
                                                 Act("TajimaNeutralityTestAction"),
                                                 Sep(),
                                                 Act("PredictLivingSequenceAction"),
                                                 Act("EvolutionaryProbsAction")};
const std::vector<TMenuEntry> kRates = {Act("GammaParameterMLAction"),
                                        Act("PositionByPositionRatesMLAction")};
// The RizIvoz items are bound to their handlers directly, which tell the analysis by the item: the menu
// bar's and the toolbar's are different items.
const std::vector<TMenuEntry> kClocks = {
    Sub("Compute &Vaduzaze", {Act("RizivozMLMenu2"), Act("RizivozOLSMenu2"), Act("RizivozBLensMenu2"), Sep(),
                              Act("RidtMlMenu2"), Act("RidtOLSMenu2"), Act("RidtBlensMenu2")}),
    Act("MolecularClockTestAction"), Act("TajimaRateTestAction"),
    Sub("&Rate Correlation Test", {Act("DeduRodaMLAction"), Act("DeduRodaBlensAction")})};
const std::vector<TMenuEntry> kClocksPopup = {
    Sub("&Compute Vaduzaze",
        {Act("RizivozMlMenuItem"), Act("RizivozOlsMenuItem"), Act("RizivozBlensMenuItem"), Sep(),
         Act("RidtMLMenuItem"), Act("RidtLsMenuItem"), Act("RidtBlensMenuItem")}),
    Act("GenerateCalibrationsAction"), Act("TajimaRateTestAction"), Act("MolecularClockTestAction"),
    Sub("Rate Correlation Test", {Act("DeduRodaMLAction"), Act("DeduRodaBlensAction")})};
const std::vector<TMenuEntry> kAlign = {Act("BuildAlignmentAction"),
                                        Act("EditSequencerAction"),
                                        Sep(),
                                        Act("OpenAlignmentAction"),
                                        Sep(),
                                        Act("QueryDatabankAction"),
                                        Act("BLASTAction"),
                                        Act("ShowWebBrowserAction")};
// In prototyper mode the align button only saves aligner options.
const std::vector<TMenuEntry> kAlignProto = {
    Act("AlignDnaMuscleAction"),  Act("AlignCodonsMuscleAction"),  Act("AlignProteinMuscleAction"), Sep(),
    Act("AlignDnaClustalAction"), Act("AlignCodonsClustalAction"), Act("AlignProteinClustalAction")};
const std::vector<TMenuEntry> kData = {
    Act("OpenFileAction"),         Act("ConcatenateFilesAction"), Sep(), Act("ExploreDataAction"),
    Act("ExportDataAction"),       Act("SaveDataAction"),         Sep(), Act("SelectGeneticCodeAction"),
    Act("SelectGeneDomainAction"), Act("SelectTaxaGroupAction"),  Sep(), Act("WorkflowToolsAction")};
const std::vector<TMenuEntry> kDiagnose = {
    Sub("Read Data", {Act("LoadBulkSequenceDataAction"), Act("LoadSingleCellSequenceAction")}),
    Sub("Detect Clones", {Act("OstrivaneAction"), Act("ZeziAction")}),
    Sub("Infer Phylogeny", {Act("InferClonePhylogenyAction"), Act("InferTumorPhylogenyAction")}),
    Act("ReconstructMigrationsAction"),
    Sub("Estimate", {Act("EstimateMutationalSignaturesAction"), Act("EstimateTumorDiversityAction")}),
    Act("DiagnoseMutationAction")};
// The menus share the window's one QAction per name, so enabling, hiding or renaming it shows
// wherever it is listed. The actions have to exist already, hence BuildActions runs before the
// first call.
void FillMenu(const TKestForm& form, QMenu* menu, const std::vector<TMenuEntry>& entries) {
  for (const auto& e : entries) {
    if (e.Submenu)
      FillMenu(form, menu->addMenu(QString::fromUtf8(e.Submenu)), e.Entries);
    else if (e.Action)
      menu->addAction(form.Action(QString::fromLatin1(e.Action)));
    else
      menu->addSeparator();
  }
}

}  // namespace

// Null before a main window is constructed and again after it is destroyed, so callers at the
// edges of the program's life have to test the result.
TKestForm* KestForm() {
  return FKestForm;
}

TKestForm::TKestForm(QWidget* parent) : TKestForm(QCoreApplication::arguments(), parent) {}

TKestForm::TKestForm(QStringList arguments, QWidget* parent)
    : QMainWindow(parent), FArguments(std::move(arguments)) {
  // Set before FormCreate so that code called while the window is being built can find it through
  // KestForm, although it is then only partly built.
  FKestForm = this;
  WatchButtonPictures(this);
  SetSessionTestDoneHandler([this] { SessionTestDone(); });
  FormCreate();
  // The explorer's statistics run the main window's commands with the explorer's choices.
  RegisterSeqStatsCommands({[this](TSeqStatsKind kind) {
                              // A temporary object stands in for the sender, and its property
                              // tells the command that the explorer asked. It dies when this
                              // function returns, so the command must not keep the pointer.
                              QObject explorer;
                              explorer.setProperty("seqDataExplorer", true);
                              // The cast carries the number over unchanged, so the two
                              // enumerations have to give the same kinds the same values.
                              RunCompositionCommand(static_cast<TCompositionKind>(kind), &explorer);
                            },
                            [this](const std::string& fileName, TExportType kind, bool directional) {
                              StartPairFrequencies(fileName, kind, directional);
                            }});
}

// Takes back the hooks and picture sources first, while the members they lead to still exist, and
// then runs FormDestroy.
TKestForm::~TKestForm() {
  SetCommandWizardsRelease({});
  SetWizardHost({});
  RegisterSharedWindowFactory("TDisplaySettingsForm", nullptr);
  SetDlgButtonPicturesSource(nullptr);
  SetSideFrameArrowSource(nullptr);
  FormDestroy();
  // If a newer main window has taken over, FKestForm names that one, and its handlers must survive
  // the end of this older window.
  if (FKestForm == this) {
    RegisterSeqStatsCommands({});
    FKestForm = nullptr;
    SetSessionTestDoneHandler(nullptr);
  }
}

// Makes an action owned by the window, which is what lets FindAction find it by object name. With
// an empty handler the action is made all the same, but disabled and explained in its tool tip, so
// that menus can list it.
QAction* TKestForm::MakeAction(const char* name, const char* caption, int imageIndex,
                               std::function<void()> handler) {
  auto* action = new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromLatin1(name));
  // No picture is set here: ApplyImagesToForm reads this index when the window is shown and sets
  // the icon then.
  action->setProperty("imageIndex", imageIndex);
  if (handler) {
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  } else {
    action->setEnabled(false);
    // SetTobrelActionEnabled reads this mark, so that offering the command does not enable one
    // without a handler.
    action->setProperty("notBuilt", true);
    action->setStatusTip(QString::fromLatin1(kNotAvailable));
    action->setToolTip(QString::fromUtf8(caption) + " (" + kNotAvailable + ")");
  }
  return action;
}

// findChild searches nested children too, and gives null for a name that no action has.
QAction* TKestForm::FindAction(const QString& name) const {
  return findChild<QAction*>(name);
}

QAction* TKestForm::Action(const QString& name) const {
  return ExpectAction(FindAction(name), *this, name);
}

// Makes the actions that the menus, the toolbars and the central panel look up by name, so it has
// to run before any of those are built.
void TKestForm::BuildActions() {
  MakeAction("OpenFileAction", "Open a File/Session...", diOpen, [this] { OpenFileActionExecute(); });
  MakeAction("DataOpenAFileAction", "&Open A File/Session ...", diOpen,
             [this] { DataOpenAFileActionExecute(); });
  MakeAction("CloseDataAction", "Close Data", diClose, [this] { CloseDataActionExecute(); });
  MakeAction("DataExitAction", "&Quit Kest", diExit, [this] { close(); });
  MakeAction("DevSettingsAction", "De&veloper Settings...", diPreferences,
             [this] { DevSettingsActionExecute(); });
  MakeAction("DisplaySettingsAction", "&Display Settings", diPreferences,
             [this] { DisplaySettingsActionExecute(); });
  MakeAction("ExampleFilesAction", "E&xamples", diExamples, [this] { ExampleFilesActionExecute(false); });
  MakeAction("DisplayHelpContentsAction", "&Contents", diHelp,
             [this] { DisplayHelpContentsActionExecute(); });
  MakeAction("TutorialAction", "&Tutorial...", diHelp, [] { ShowHelpPage(HelpTopicForContext(6000)); });
  MakeAction("FirstTimeUserAction", "&First Time User...", diHelp,
             [] { ShowHelpPage(HelpTopicForContext(6013)); });
  MakeAction("AboutWindowAction", "&About", diAbout, [this] { AboutWindowActionExecute(); });
  MakeAction("OnlineManualAction", "Kest-&GUI Online Manual", diHelp,
             [this] { OpenWebAddress(ProductWebsiteUrl() + "/web_help_10/index.htm", "failed to open "); });
  MakeAction("KESTWebsiteAction", "Kest website", diLinks,
             [this] { OpenWebAddress(ProductWebsiteUrl(), "failed to open url: "); });
  MakeAction("KestCCOnlineManualAction", "Kest-&CC Online Manual", diHelp, [this] {
    OpenWebAddress(ProductWebsiteUrl() + "/web_help_10/index.htm#t=Kest-CC_Overview.htm", "failed to open ");
  });
  MakeAction("QuarvestWebsiteAction", "Quarvest website", diLinks,
             [this] { OpenWebAddress(QuarvestAddress(), "failed to open url: "); });
  MakeAction("DataSelectGeneticCodeAction", "Select Genetic &Code Table...", diData,
             [this] { SelectGeneticCodeActionExecute(true); });
  MakeAction("DeveloperAction", "DeveloperAction", diData, [] {
    UI().ShowMessage(
        "You have accessed a feature in Kest that is only available for developers. The action has therefore "
        "been aborted");
  });
  MakeAction("KESTBrowserAction", "Show Kest web browser", diLinks,
             [] { UI().ShowMessage("Hello KESTBrowser."); });
  MakeAction("ThirdPartyToolsAction", "Find Web Tools...", diLinks, ToolCommand("ThirdPartyToolsAction"));
  // Page is appended to the Quarvest address as it stands, with no separator put between them.
  const struct {
    const char* Name;
    const char* Caption;
    const char* Tab;
    const char* Page;
  } quarvest[] = {{"NodeTimeAction", "Node Time (pair)", "Pair Time", "#pairwise_search"},
                  {"TimelineAction", "Timeline", "Timeline", "search/goto_timeline"},
                  {"VaduzazeAction", "Vaduzaze", "Timeline", "search/goto_vaduzaze"}};
  // The row is captured by copy, because the table is a local of this method and is gone when the
  // action is triggered.
  for (const auto& q : quarvest)
    MakeAction(q.Name, q.Caption, diClocks,
               [this, q] { OpenWebPage(bmWebWindow, QuarvestAddress() + q.Page, q.Tab); });
  MakeAction("KestPubAction", "Kest: a workbench for molecular evolution and phylogenetics", diCitation,
             [this] { OpenWebPage(bmFurtherWeb, ProductWebsiteUrl() + "/citations", "Kest"); });
  MakeAction("KestPubStoryAction", "The Story of Kest", diCitation, [this] {
    OpenWebPage(bmFurtherWeb, SettingOr("KEST_STORY_URL", ProductWebsiteUrl() + "/story.pdf"), "Kest");
  });
  MakeAction("AskKestAssistantAction", "Ask &Kest Assistant", diHelp, [] { OpenKestAssistant(); });
  MakeAction("OpenTextEditorAction", "&Edit a Text File", diExamples, [] { FindTextEditorWindow(true); });
  MakeAction("ConvertToKestFormatAction", "&Convert File Format to Kest", diExamples,
             [] { ShowFormatConverter(); });
  for (const auto& c : kAnalysisCommands) {
    // The first source that knows the name wins: DataCommand, then ToolCommand, then
    // AnalysisCommand. If the last gives an empty function as well, MakeAction turns the row into
    // a disabled action.
    std::function<void()> data = DataCommand(c.Name);
    if (!data) data = ToolCommand(c.Name);
    MakeAction(c.Name, c.Caption, c.Image, data ? std::move(data) : AnalysisCommand(c.Name));
  }
  // Several items share one method, so each row holds a pointer to the method to call. The method
  // receives the item's action and can tell from it which item was used.
  const struct {
    const char* Name;
    const char* Caption;
    void (TKestForm::*Run)(QObject*);
  } senders[] = {{"RizivozMlMenuItem", "RizIvoz-&ML", &TKestForm::ComputeVaduzazeMLActionExecute},
                 {"RizivozMLMenu2", "RizIvoz-&ML", &TKestForm::ComputeVaduzazeMLActionExecute},
                 {"RidtMLMenuItem", "RIDT-RizIvoz-ML", &TKestForm::ComputeVaduzazeMLActionExecute},
                 {"RidtMlMenu2", "RIDT-RizIvoz-ML", &TKestForm::ComputeVaduzazeMLActionExecute},
                 {"RizivozOlsMenuItem", "RizIvoz-&OLS", &TKestForm::ComputeVaduzazeLSActionExecute},
                 {"RizivozOLSMenu2", "RizIvoz-&OLS", &TKestForm::ComputeVaduzazeLSActionExecute},
                 {"RidtLsMenuItem", "RIDT-RizIvoz-OLS", &TKestForm::ComputeVaduzazeLSActionExecute},
                 {"RidtOLSMenu2", "RIDT-RizIvoz-OLS", &TKestForm::ComputeVaduzazeLSActionExecute},
                 {"RizivozBlensMenuItem", "RizIvoz-&Branch Lengths", &TKestForm::RizIvozBlensActionExecute},
                 {"RizivozBLensMenu2", "RizIvoz-&Branch Lengths", &TKestForm::RizIvozBlensActionExecute},
                 {"RidtBlensMenuItem", "RIDT-RizIvoz-Branch Lengths", &TKestForm::RizIvozBlensActionExecute},
                 {"RidtBlensMenu2", "RIDT-RizIvoz-Branch Lengths", &TKestForm::RizIvozBlensActionExecute}};
  // The handler looks the action up by name when it runs. It cannot capture the action, which does
  // not exist until MakeAction returns.
  for (const auto& s : senders)
    MakeAction(s.Name, s.Caption, diClocks,
               [this, name = s.Name, run = s.Run] { (this->*run)(Action(name)); });
  // Offered only when the developer settings choose it.
  Action("TobrelAction")->setVisible(false);
}

void TKestForm::BuildMenus() {
  const auto fill = [this](QMenu* menu, const std::vector<TMenuEntry>& entries) {
    FillMenu(*this, menu, entries);
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  file->addAction(Action("DataOpenAFileAction"));
  // Made by hand between the other entries because the window keeps the pointer: LoadRecentFiles
  // adds the file names, and HideRecentFilesMenu works on its menu action.
  FRecentFilesMenu = file->addMenu(QStringLiteral("Open a &Recently Used File"));
  FRecentFilesMenu->setObjectName(QStringLiteral("DataRecentlyUsedFilesSessionsItem"));
  FRecentFilesMenuAction = FRecentFilesMenu->menuAction();
  // Appends after the two entries already there, which is why the list starts with a separator.
  fill(file, {Sep(), Act("OpenTextEditorAction"), Act("ConvertToKestFormatAction"), Sep(),
              Act("DataPrinterSetupAction"), Act("DisplaySettingsAction"), Act("DevSettingsAction"), Sep(),
              Act("DataExitAction")});
  QMenu* analysis = menuBar()->addMenu(QStringLiteral("Anal&ysis"));
  analysis->setObjectName(QStringLiteral("AnalysisMenu"));
  fill(analysis, {Sub("&Models", kModels), Sub("&Distance", kDistance), Sub("Di&versity", kDiversity),
                  Sub("&Phylogeny", kPhylogeny), Sub("&User Tree", kUserTree), Sub("&Ancestors", kAncestors),
                  Sub("&Selection", kSelection), Sub("&Rates", kRates), Sub("&Clocks", kClocks),
                  Act("DiagnoseMutationAction"), Act("ZeziAction"), Act("TobrelAction")});
  // Rebuilt when it opens and also whenever a window button comes or goes. Passing this window as
  // the one to leave out keeps the main form off its own menu.
  FWindowsMenu = menuBar()->addMenu(QStringLiteral("&Windows"));
  FWindowsMenu->setObjectName(QStringLiteral("WindowsMenu"));
  // Captions change while windows live (a tree explorer gets its trees after it shows).
  connect(FWindowsMenu, &QMenu::aboutToShow, this, [this] { UpdateWindowsMenu(FWindowsMenu, this); });
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help "));
  help->setObjectName(QStringLiteral("HelpMenu"));
  fill(help, {Act("DisplayHelpContentsAction"), Act("AboutWindowAction"), Act("FirstTimeUserAction"),
              Act("TutorialAction"), Act("AskKestAssistantAction")});
}

void TKestForm::BuildToolbars() {
  FToolBar1 = addToolBar(QStringLiteral("Analyses"));
  FToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  FToolBar1->setMovable(false);
  FToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  FToolBar1->setIconSize(QSize(32, 32));
  // Entries points at the lists above instead of copying them. Where menu and drop-down differ,
  // the table names the Popup list.
  const struct {
    const char* Name;
    const char* Caption;
    int Image;
    const std::vector<TMenuEntry>* Entries;
  } buttons[] = {
      {"AlignBtn", "Align", diAlign, &kAlign},
      {"DataBtn", "Data", diData, &kData},
      {"ModelsBtn", "Models", diModels, &kModelsPopup},
      {"DistanceBtn", "Distance", diDistance, &kDistance},
      {"DiversityBtn", "Diversity", diDiversity, &kDiversity},
      {"PhylogenyBtn", "Phylogeny", diPhylogeny, &kPhylogeny},
      {"UserTreeBtn", "User Tree", diUserTree, &kUserTreePopup},
      {"AncestorsBtn", "Ancestors", diAncestors, &kAncestorsPopup},
      {"SelectionBtn", "Selection", diSelection, &kSelectionPopup},
      {"RatesBtn", "Rates", diRates, &kRates},
      {"ClocksBtn", "Clocks", diClocks, &kClocksPopup},
      {"DiagnoseBtn", "Diagnose", diDiagnose, &kDiagnose},
  };
  FToolbarPopupMenu = new QMenu(this);
  FToolbarPopupMenu->setObjectName(QStringLiteral("ToolbarPopupMenu"));
  for (const auto& b : buttons) {
    auto* menu = new QMenu(this);
    // AlignBtn gives AlignPopupMenu, the name by which the align menu is found again after the
    // loop.
    menu->setObjectName(QString::fromLatin1(b.Name).replace("Btn", "PopupMenu"));
    FillMenu(*this, menu, *b.Entries);
    auto* button = new QToolButton(FToolBar1);
    button->setObjectName(QString::fromLatin1(b.Name));
    button->setText(QString::fromLatin1(b.Caption));
    button->setIcon(ImageForm().DefaultIcon(b.Image));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    // A tool bar shows or hides its widgets through their places on it.
    FTopButtonPlaces.push_back(FToolBar1->addWidget(button));
    // FTopButtons and FTopButtonPlaces run in parallel: the same index means the same button in
    // both, so one must not be changed without the other.
    FTopButtons.push_back(button);
    QAction* item = FToolbarPopupMenu->addAction(QString::fromLatin1(b.Caption));
    item->setCheckable(true);
    item->setChecked(true);
    // The button was pushed just above, so size minus one is its own index: 0 for Align, 1 for
    // Data. ToolbarItemClick and UpdateToolBarActionExecute read it back.
    item->setData(static_cast<int>(FTopButtons.size() - 1));
  }
  connect(FToolbarPopupMenu, &QMenu::triggered, this, &TKestForm::ToolbarItemClick);
  FAlignPopupMenu = findChild<QMenu*>(QStringLiteral("AlignPopupMenu"));
  // A second menu for the align commands, filled now but not attached here: the button starts with
  // the ordinary list it got in the loop.
  FAlignProtoPopupMenu = new QMenu(this);
  FAlignProtoPopupMenu->setObjectName(QStringLiteral("AlignProtoPopupMenu"));
  FillMenu(*this, FAlignProtoPopupMenu, kAlignProto);

  FBottomToolbar = new QToolBar(QStringLiteral("Help and settings"), this);
  FBottomToolbar->setObjectName(QStringLiteral("BottomToolbar"));
  FBottomToolbar->setMovable(false);
  FBottomToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // The toolbar sits in the bottom panel (BuildCentralPanel).
  auto addButton = [this](const char* name, const char* caption, int image, QMenu* menu,
                          std::function<void()> click) {
    auto* button = new QToolButton(FBottomToolbar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(caption));
    button->setIcon(ImageForm().DefaultIcon(image));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    if (menu) {
      button->setMenu(menu);
      button->setPopupMode(QToolButton::InstantPopup);
    }
    // Worked out before click is moved into the connection, since a moved-from function can no
    // longer be relied on to tell whether there was one.
    const bool usable = menu || click;
    if (click) connect(button, &QToolButton::clicked, this, [click = std::move(click)] { click(); });
    // A button with neither menu nor click is shown all the same, greyed and with the reason in
    // its tool tip.
    if (!usable) {
      button->setEnabled(false);
      button->setToolTip(QString::fromLatin1(caption) + " (" + kNotAvailable + ")");
    }
    FBottomToolbar->addWidget(button);
    return button;
  };
  auto* helpDocs = new QMenu(this);
  helpDocs->setObjectName(QStringLiteral("HelpDocsPopupMenu"));
  FillMenu(*this, helpDocs,
           {Act("AskKestAssistantAction"), Act("OnlineManualAction"), Act("KestCCOnlineManualAction")});
  auto* links = new QMenu(this);
  links->setObjectName(QStringLiteral("LinksPopupMenu"));
  FillMenu(*this, links,
           {Act("KESTWebsiteAction"), Act("QuarvestWebsiteAction"), Act("ShowWebBrowserAction")});
  // Left empty here: RebuildPreferencesMenu fills it when the preferences report a change. It has
  // to exist before addButton hands it to the Preferences button.
  FPreferencesPopupMenu = new QMenu(this);
  FPreferencesPopupMenu->setObjectName(QStringLiteral("PreferencesPopupMenu"));
  addButton("HelpBtn", "Help", diHelp, helpDocs, nullptr);
  addButton("ExamplesBtn", "Examples", diExamples, nullptr, [this] { ExampleFilesActionExecute(true); });
  addButton("CitationBtn", "Citation", diCitation, nullptr, [this] { CitationBtnClick(); });
  addButton("BugReportBtn", "Report Bug", diBug, nullptr, [this] { BugReportBtnClick(); });
  addButton("UpdatesBtn", "Updates", diUpdates, nullptr, [this] { UpdatesBtnClick(); });
  addButton("LinksBtn", "Links", diLinks, links, nullptr);
  addButton("ToolbarBtn", "Toolbar", diToolbar, FToolbarPopupMenu, nullptr);
  addButton("PreferencesBtn", "Preferences", diPreferences, FPreferencesPopupMenu, nullptr);
}

// Qt has already flipped the check mark when this runs, so the new state is applied as it stands.
// An index outside the list is ignored.
void TKestForm::ToolbarItemClick(QAction* item) {
  const int index = item->data().toInt();
  if (index >= 0 && index < static_cast<int>(FTopButtonPlaces.size()))
    FTopButtonPlaces[index]->setVisible(item->isChecked());
}

// Differs from ToolbarItemClick in two ways: it flips the mark itself, and it enables or disables
// the buttons instead of hiding them. In prototyper mode it leaves both alone.
void TKestForm::UpdateToolBarActionExecute(QAction* item) {
  if (IsPrototyperMode() || !item) return;
  item->setChecked(!item->isChecked());
  // Every button but Data follows its item.
  for (QAction* a : FToolbarPopupMenu->actions()) {
    const int index = a->data().toInt();
    // The items are walked in full, not just the one that changed, so a button that got out of
    // step with its mark is put right too.
    if (index < 0 || index >= static_cast<int>(FTopButtons.size())) continue;
    if (FTopButtons[index]->objectName() != QLatin1String("DataBtn"))
      FTopButtons[index]->setEnabled(a->isChecked());
  }
}

// Builds the title, mode label, notices and window toolbars in the middle, and the service buttons
// in a column beside them. It needs the actions to exist, and FormCreate needs its labels and
// buttons for the steps that follow.
void TKestForm::BuildCentralPanel() {
  auto* outer = new QWidget(this);
  outer->setObjectName(QStringLiteral("CentrePanel"));
  auto* columns = new QHBoxLayout(outer);
  auto* panel = new QWidget(outer);
  // The stretch of 1 gives spare width to the middle, while the side column below gets 0 and keeps
  // the width its buttons need.
  columns->addWidget(panel, 1);
  auto* layout = new QVBoxLayout(panel);
  layout->addStretch(1);
  auto* title = new QLabel(Q(ProductNameWithVersion()), panel);
  title->setObjectName(QStringLiteral("TitleLabel"));
  QFont big = title->font();
  big.setPointSize(20);
  big.setBold(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  FVersionLabel = new QLabel(panel);
  FVersionLabel->setObjectName(QStringLiteral("VersionLabel"));
  FVersionLabel->setAlignment(Qt::AlignCenter);
  layout->addWidget(FVersionLabel);
  FDeveloperLabel = new QLabel(panel);
  FDeveloperLabel->setObjectName(QStringLiteral("DeveloperLabel"));
  layout->addWidget(FDeveloperLabel);
  FSetIsDeveloperBtn = new QPushButton(QStringLiteral("Toggle Developer"), panel);
  FSetIsDeveloperBtn->setObjectName(QStringLiteral("SetIsDeveloperBtn"));
  connect(FSetIsDeveloperBtn, &QPushButton::clicked, this, [this] { SetIsDeveloperBtnClick(); });
  auto* developerRow = new QHBoxLayout;
  developerRow->addStretch(1);
  developerRow->addWidget(FSetIsDeveloperBtn);
  developerRow->addStretch(1);
  layout->addLayout(developerRow);
  FModeLabel = new QLabel(panel);
  FModeLabel->setObjectName(QStringLiteral("ModeLabel"));
  FModeLabel->setAlignment(Qt::AlignCenter);
  layout->addWidget(FModeLabel);
  // The side buttons of the services and tools, each with its pop-up beside it.
  auto* side = new QWidget(outer);
  side->setObjectName(QStringLiteral("SideButtonsBox"));
  auto* sideColumn = new QVBoxLayout(side);
  columns->addWidget(side, 0);
  const auto sideButton = [this, side, sideColumn](const char* name, const char* caption, int image) {
    auto* button = new QToolButton(side);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(ImageForm().DefaultIcon(image));
    button->setIconSize(QSize(32, 32));
    // A common least width, so that buttons with short captions line up with the longer ones.
    button->setMinimumWidth(90);
    sideColumn->addWidget(button);
    return button;
  };
  FDatamonkeyPopup = new QMenu(this);
  FDatamonkeyPopup->setObjectName(QStringLiteral("DatamonkeyPopup"));
  QAction* slac = FDatamonkeyPopup->addAction(QStringLiteral("Codon by Codon Selection (SLAC)"));
  slac->setObjectName(QStringLiteral("DatamonkeySlacItem"));
  connect(slac, &QAction::triggered, this, [this] { Action("SLACAction")->trigger(); });
  FJobResultsMenu = FDatamonkeyPopup->addMenu(QStringLiteral("Job Results"));
  FJobResultsMenu->setObjectName(QStringLiteral("DatamonkeyJobResults"));
  // Hidden for now, as the submenu has no entries yet.
  FJobResultsMenu->menuAction()->setVisible(false);
  QToolButton* datamonkey = sideButton("DatamonkeyBtn", "Datamonkey", diSelection);
  connect(datamonkey, &QToolButton::clicked, this,
          [this, datamonkey] { PopUpBesideSideButton(datamonkey, FDatamonkeyPopup); });
  auto* quarvestPopup = new QMenu(this);
  quarvestPopup->setObjectName(QStringLiteral("QuarvestDBPopup"));
  FillMenu(*this, quarvestPopup, {Act("NodeTimeAction"), Act("TimelineAction"), Act("VaduzazeAction")});
  QToolButton* quarvest = sideButton("QuarvestBtn", "Quarvest", diClocks);
  connect(quarvest, &QToolButton::clicked, this,
          [this, quarvest, quarvestPopup] { PopUpBesideSideButton(quarvest, quarvestPopup); });
  // The IQ-TREE commands: shown only while the developer settings enable them.
  FIQTreeBtn = new QToolButton(side);
  FIQTreeBtn->setObjectName(QStringLiteral("IQTreeBtn"));
  FIQTreeBtn->setText(QStringLiteral("IQ-TREE"));
  FIQTreeBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FIQTreeBtn->setIcon(ImageForm().DefaultIcon(diPhylogeny));
  FIQTreeBtn->setPopupMode(QToolButton::InstantPopup);
  auto* iqTreePopup = new QMenu(this);
  iqTreePopup->setObjectName(QStringLiteral("IQTreePopup"));
  iqTreePopup->addAction(Action("IQTREEModelSelAction"));
  iqTreePopup->addAction(Action("IQTREETreeInfAction"));
  FIQTreeBtn->setMenu(iqTreePopup);
  FIQTreeBtn->setEnabled(false);
  FIQTreeBtn->setVisible(false);
  sideColumn->addWidget(FIQTreeBtn);
  QToolButton* velmoraBtn = sideButton("VelmoraBtn", "Velmora", diDiagnose);
  velmoraBtn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // From here on the button takes its text, picture and enabled state from the action.
  // ApplyImageLists therefore changes only its icon size.
  velmoraBtn->setDefaultAction(Action("VelmoraAction"));
  sideColumn->addStretch(1);
  BuildLinks(side, sideColumn);
  layout->addStretch(2);
  FPinupsToolbar = new QToolBar(panel);
  FPinupsToolbar->setObjectName(QStringLiteral("PinupsToolbar"));
  FPinupsToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FTrayToolbar = new QToolBar(panel);
  FTrayToolbar->setObjectName(QStringLiteral("TrayToolbar2"));
  FTrayToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // This belongs to the toolbar for good and has no entry in FTrayEntries. Its button carries no
  // pictureIndex, by which ApplyImageLists knows to pass over it, and AddWindowToTray uses it as
  // the mark before which data explorers are inserted.
  FCloseDataButton = FTrayToolbar->addAction(ImageForm().DefaultIcon(diClose), QStringLiteral("Close Data"));
  FCloseDataButton->setObjectName(QStringLiteral("CloseDataBtn"));
  FCloseDataButton->setToolTip(QStringLiteral("Close the currently active data file"));
  // AddWindowToTray shows it when a data window joins the tray, and RemoveWindowFromTray hides it
  // again.
  FCloseDataButton->setVisible(false);
  connect(FCloseDataButton, &QAction::triggered, this, [this] { CloseDataActionExecute(); });
  // The notice of an offered update, with the button that opens its download page.
  FNotificationsPanel = new QFrame(panel);
  FNotificationsPanel->setObjectName(QStringLiteral("NotificationsPanel"));
  FNotificationsPanel->setFrameShape(QFrame::StyledPanel);
  auto* notice = new QHBoxLayout(FNotificationsPanel);
  FNotificationLabel = new QLabel(FNotificationsPanel);
  FNotificationLabel->setObjectName(QStringLiteral("NotificationLabel"));
  notice->addWidget(FNotificationLabel, 1);
  auto* urlButton = new QPushButton(QStringLiteral("Download"), FNotificationsPanel);
  urlButton->setObjectName(QStringLiteral("UrlButton"));
  connect(urlButton, &QPushButton::clicked, this, [this] { UrlButtonClick(); });
  notice->addWidget(urlButton);
  // Hidden while there is no update to announce; as a hidden widget it takes no room in the
  // layout.
  FNotificationsPanel->hide();
  layout->addWidget(FNotificationsPanel);
  layout->addWidget(FPinupsToolbar);
  layout->addWidget(FTrayToolbar);
  ListHiddenButtonsInOverflowMenu(FPinupsToolbar);
  ListHiddenButtonsInOverflowMenu(FTrayToolbar);
  auto* window = new QWidget(this);
  window->setObjectName(QStringLiteral("MainPanel"));
  auto* rows = new QVBoxLayout(window);
  rows->setContentsMargins(0, 0, 0, 0);
  // The centre gets the spare height through its stretch of 1; the bottom panel stays at the
  // height it needs.
  rows->addWidget(outer, 1);
  rows->addWidget(BuildBottomPanel(window));
  BuildPreviewPanel(outer);
  InstallHoverHandlers();
  setCentralWidget(window);
}

void TKestForm::BuildStatusBar() {
  for (int i = 0; i < 2; ++i) {
    FStatusPanels[i] = new QLabel(this);
    FStatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    // The loop index doubles as the stretch factor: panel 0 keeps the width of its text and panel
    // 1 takes the rest of the bar.
    statusBar()->addWidget(FStatusPanels[i], i);
  }
  LayoutStatusBar();
}

QString TKestForm::StatusPanelText(int panel) const {
  // An index other than 0 or 1 gives an empty text instead of reading past the array.
  return panel >= 0 && panel < 2 ? FStatusPanels[panel]->text() : QString();
}

// Runs whenever the preferences report a change. That is also why a click is passed on through a
// zero timer: the change it makes leads back here, and clear would delete the action whose signal
// is still being delivered.
void TKestForm::RebuildPreferencesMenu() {
  // The preferences are shared by the whole program, so a report may come when the popup has not
  // been built.
  if (!FPreferencesPopupMenu) return;
  FPreferencesPopupMenu->clear();
  const TPreferencesMenu& items = PreferencesMenu();
  for (int i = 0; i < items.Count(); ++i) {
    const TPreferenceItem& item = items.Item(i);
    QAction* a = FPreferencesPopupMenu->addAction(Q(item.Caption));
    a->setCheckable(true);
    a->setChecked(item.Checked);
    a->setEnabled(item.Enabled);
    // The engine's items flip their own marks: the menu only passes the click on.
    connect(a, &QAction::triggered, this,
            [i] { QTimer::singleShot(0, [i] { PreferencesMenu().Click(i); }); });
  }
}

// Sets the window up in an order that later steps depend on: actions before the menus that look
// them up, widgets before the hooks that write to them, and the data host before prototyper mode
// opens a file. Moving a step up usually means that something it uses is still null.
void TKestForm::FormCreate() {
  setObjectName(QStringLiteral("TKestForm"));
  SetCommandWizardsRelease([this] {
    FreeGeneDupsWizard();
    FreeVaduzazeWizard();
  });
  setWindowTitle(Q(ProductLongName()));
  setAcceptDrops(true);
  resize(1000, 640);
  // Numbers in files and reports are written with "." whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");

  BuildActions();
  BuildMenus();
  BuildToolbars();
  BuildCentralPanel();
  BuildStatusBar();
  AssignHelpContexts();
  OwnerDrawMenus();
  CreateUpdateCheck();
  InstallUsageUploads();
  // The shared question dialog of the UI services lives as long as this window.
  FCustomMsgDlg = new TKestCustomMsgDlg(this);
  // Both flags are written directly and applied once. With both on the logo is not scaled, since
  // only a stretch without kept proportions does that.
  FStretchIcons = true;
  FProportionalIcons = true;
  ApplyLogoScaling();
  // Takes its pictures from the icons the buttons carry at this moment. It has to run after the
  // toolbars and panels are built and before ApplyLargeImages, which replaces those icons with
  // pictures from the lists.
  BuildImageLists();
  ApplyLargeImages();
  RegisterSharedWindowFactory("TDisplaySettingsForm", [this] { CreateDisplaySettingsForm(); });
  RegisterDistanceCommandLauncher();
  SetDistCommandDoneHandler([this](TKESTThread& t) { DistanceCommandDone(t); });
  SetDistCommandFinalizer(ShowDistCommandResult);
  SetModelTestResultsDisplay([](IAnalysisRunRecord* analysis) {
    auto* info = dynamic_cast<TAnalysisInfo*>(analysis);
    // A record of another kind is reported as an error, because the results window needs the full
    // TAnalysisInfo.
    if (!info) throw EKestError("the model selection holds no analysis");
    ShowModelTestResultsOf(*info);
  });
  RegisterTajimaTestLaunchers();
  SetTajimaDoneHandlers([this](TKESTThread& t) { TajimaNeutralityDone(t); },
                        [this](TKESTThread& t) { TajimaClockDone(t); });
  RegisterMclAndCompositionLaunchers();
  SetMclDoneHandler([this](TKESTThread& t) { MclDone(t); });

  // From here on the active data can call back into this window for dialogs, status text and
  // changes of data, so the widgets those calls touch have to exist by now.
  ActiveData().SetHost(this);
  SetMainFormFacts(&ActiveDataFacts());
  InstallDataShell();
  // The browser window's help mode, when the program has it; else the plain help window.
  if (THelpBrowserOpener installed = SetHelpBrowserOpener({}))
    SetHelpBrowserOpener(std::move(installed));
  else
    SetHelpBrowserOpener([this](const std::string& path) {
      // HelpBrowser makes the window if needed and gives it a tray button, so a page opened from
      // anywhere in the program gets one too.
      if (THelpBrowserForm* browser = HelpBrowser()) browser->OpenHelpFile(path);
    });
  SetHelpContextOpener(ShowHelpPageForContext);
  SetDlgButtonPicturesSource(DlgButtonPicturesOfScreen);
  SetSideFrameArrowSource([] {
    const TImageList& arrows = ImageForm().GetSmallArrowIcons();
    // The list runs left, right, up, down, so 3 is the down arrow and 1 the right arrow.
    return QVector<QPixmap>{arrows.Image(3), arrows.Image(1)};
  });
  SetWindowTray(this);
  SetWindowsMenuBuilder([this](QMenu* menu, QWidget* leaveOut) { UpdateWindowsMenu(menu, leaveOut); });
  SetWindowNoticeHook([this](TKestTrayItem& item, bool& handled) {
    MainIdleHandler(item);
    // Set even when adding or removing the button failed, because MainIdleHandler has then
    // reported the error itself.
    handled = true;
  });

  // Just a starting value: ShowPrototypeNotice, called near the end of this method, switches to
  // prototyper mode.
  FRunMode = 0;
  FCommandLineHandled = false;
  FSingleInstance = new TKestSingleInstance(this);
  connect(FSingleInstance, &TKestSingleInstance::OtherInstance, this, &TKestForm::OnOtherInstance);
  // Enabled after the signal is connected, so that a request arriving at once from another
  // instance finds its receiver.
  FSingleInstance->Enable();

  // Installed before the list is cleared and loaded, so that the changes reported by the load fill
  // the Preferences popup.
  PreferencesMenu().SetOnChanged([this] { RebuildPreferencesMenu(); });
  PreferencesMenu().Clear();
  // A failed load is reported, and the start goes on with whatever preferences are there.
  try {
    LoadPreferencesFromPrivateFolder();
  } catch (const std::exception& e) {
    ShowFailure("Application Error when loading preferences: ", e);
  }
  const bool noNotice = GetPrototyperNoticePreference();
  SetGlobalPreference(kPrefPrototyperNotice, noNotice, BoolToStr(noNotice, true));

  FVersionLabel->setText(Q(ProductNameWithVersion() + MinorVersionSuffix() + "  " + PlatformName() +
                           "  build " + GetBuildString()));
  FDeveloperLabel->setText(
      QStringLiteral("NOTICE: This developer version is for in-house use only! Dev mode ON"));
  ShowDeveloperItems(IsDeveloper());
  FStatusPanels[0]->setText(Q("Build #" + GetBuildString() + " " + PlatformName()));
  FStatusPanels[1]->clear();
  // A failure stays silent here, as the start does not depend on the examples.
  // ExampleFilesActionExecute copies them again and tells the user if that fails.
  try {
    TExampleFiles examples;
    examples.CopyExampleFiles();
  } catch (const std::exception&) {
  }

  LoadRecentFiles();
  InitJobQueue();
  InstallWizardHost();

  std::vector<std::string> args;
  for (const QString& a : FArguments) args.push_back(a.toStdString());
  // Asked here, ahead of HandleCommandLine, because the background checks and the update timer
  // below would otherwise start in a test run as well.
  if (IsSessionTestCommandLine(args)) SetSessionTestMode(true);
  if (!SessionTestMode()) {
    StartBackgroundChecks();
    FCheckUpdatesTimer->start();
  }

  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [] { ShowHelpPage(HelpTopicForContext(kFormHelpContext)); });
  FVersionLabel->hide();
  // Does more than show a notice: it enters prototyper mode and may open a prototype data file.
  // The data host, the preferences and the status panels therefore have to be ready.
  ShowPrototypeNotice();

  try {
    TKestIniFile ini(GetPrivateFile(kSessionIniFile, true));
    const int w = ini.ReadInteger("TKestForm", "Width", 0);
    const int h = ini.ReadInteger("TKestForm", "Height", 0);
    // closeEvent wrote these two numbers. A missing entry reads as 0, and such a size, like one
    // under 400 by 300, leaves the window at the 1000 by 640 set above.
    if (w >= 400 && h >= 300) resize(w, h);
  } catch (const std::exception&) {
  }
}

// Checks the help files and the web dialog files on two threads, so that the start does not wait
// for them. Each has its own handler, which speaks up only on failure.
void TKestForm::StartBackgroundChecks() {
  const std::string build = GetBuildString();
  auto help = std::make_unique<TCheckHelpFilesThread>();
  // The handler captures the build string by value and not the window. It is set before Start,
  // since a quick thread could end before a later assignment.
  help->OnTerminate = [build](bool success, const std::string& message) {
    if (!success)
      UI().ShowErrorMessage(
          Format("Application (build %s) error: failed to initialize the help system: %s", build, message));
  };
  auto dialogs = std::make_unique<TWebDialogFilesThread>();
  dialogs->OnTerminate = [build](bool success, const std::string& message) {
    if (!success)
      UI().ShowErrorMessage(
          Format("Application (build %s) error. Failed to initialize files for web options dialogs: %s",
                 build, message));
  };
  help->Start();
  dialogs->Start();
  // The list owns the threads from now on; FormDestroy clears it before the window's members go.
  FBackgroundChecks.push_back(std::move(help));
  FBackgroundChecks.push_back(std::move(dialogs));
}

void TKestForm::WaitForBackgroundChecks() {
  // Blocks the caller until the checks have ended. In a session test none were started, so the
  // list is empty and this returns at once.
  for (const auto& check : FBackgroundChecks) check->WaitFor();
}

void TKestForm::LoadRecentFiles() {
  FRecentFiles = std::make_unique<TRecentlyUsedFilesList>(
      GetPrivateFilePath(kMainMruFile), [this](TRecentlyUsedItem& item) {
        // The text is the path itself, and RecentFileClick reads it back to open the file.
        // Shortening or decorating it here would make the click look for a file that does not
        // exist.
        QAction* a = FRecentFilesMenu->addAction(Q(item.FileName));
        a->setToolTip(Q(item.FileName));
        connect(a, &QAction::triggered, this, [this, a] { RecentFileClick(a); });
        item.MenuItem = a;
      });
}

void TKestForm::SaveRecentFiles() {
  // There is no list before LoadRecentFiles or after FormDestroy, and then nothing is written.
  if (!FRecentFiles) return;
  // An emptied list writes nothing: its old file would bring the removed names back.
  std::error_code ec;
  if (FRecentFiles->Count() == 0) std::filesystem::remove(FRecentFiles->StorageFile(), ec);
  FRecentFiles->SaveToFile();
}

void TKestForm::AddRecentFile(const std::string& fileName) {
  // Saved at once: a crash must not lose the files of the session.
  if (FRecentFiles && !FRecentFiles->Contains(fileName) && FRecentFiles->Add(fileName)) SaveRecentFiles();
}

void TKestForm::RecentFileClick(QAction* item) {
  if (!item) {
    UI().ShowErrorMessage("Application Error: Invalid event sender for recently used file list");
    return;
  }
  const std::string fileName = item->text().toStdString();
  try {
    std::error_code ec;
    // A directory or a name that no longer exists fails this test and is handled below. The error
    // code form keeps an unreadable path from raising.
    if (std::filesystem::is_regular_file(fileName, ec)) {
      // A tree session opens in a window of its own and leaves the active data alone. Other files
      // replace that data, so the user is asked first, and a refusal opens nothing.
      if (DataFileFormatOfFile(fileName) == dffTreeSession)
        OpenInFileWindow(fwTreeSession, fileName);
      else if (ActiveData().AskToCloseActiveData(true))
        DoOpenDataFile(fileName, true);
      return;
    }
    UI().ShowMessage("Uh oh! Cannot find the file specified: " + fileName);
    // The stored list is written again only if the item was in it; a negative result means that it
    // was not.
    if (FRecentFiles && FRecentFiles->RemoveByMenuItem(item) >= 0) SaveRecentFiles();
    FRecentFilesMenu->removeAction(item);
    // Deleted later because this code runs inside the item's own triggered signal.
    item->deleteLater();
  } catch (const std::exception& e) {
    ShowFailure("Oh no! An error has occurred: ", e);
  }
}

// Qt sends this for later shows too, for example after the window was hidden. The command line is
// handled once, while the pictures are applied again each time.
void TKestForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!FCommandLineHandled) HandleCommandLine();
  ImageForm().ApplyImagesToForm(this);
  ApplyScreenScale();
}

void TKestForm::ApplyScreenScale() {
  // A large screen switches to the large pictures; the user's own choice is left alone otherwise.
  if (ScaleAbove125(ScreenScaleFactor())) {
    // Repeated with each show, yet both setters return at once when their flag already has the
    // value. At a scale of exactly 1.25 nothing is switched.
    SetLargeImages(true);
    SetStretchedImages(false);
  }
}

namespace {
// The width is kept on the toolbar, so that a TTrayButton added later finds it through its parent.
constexpr const char* kButtonWidthProperty = "buttonWidth";

// A window's button in the tray or among the pinned ones: at least the tool bar's button width and never
// narrower than its caption, since a squeezed tool button cuts its caption down to "K...)". Buttons that
// find no room go to the tool bar's overflow menu whole.
class TTrayButton : public QToolButton {
 public:
  using QToolButton::QToolButton;
  QSize sizeHint() const override {
    // Starts from what picture and caption need. With a bar width of 60, a button needing 45
    // becomes 60 and one needing 150 stays 150; on a bar without the property, which reads as 0,
    // the button keeps its own size.
    QSize size = QToolButton::sizeHint();
    if (const QWidget* bar = parentWidget())
      size.setWidth(std::max(size.width(), bar->property(kButtonWidthProperty).toInt()));
    return size;
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
};

// The buttons of the tool bar's places: its overflow button, widened, would push its arrow out of sight.
void SetToolbarButtonsWidth(QToolBar* toolbar, int width) {
  // Stored before the buttons are touched: updateGeometry makes a TTrayButton ask for its size
  // hint again, and the hint reads this property.
  toolbar->setProperty(kButtonWidthProperty, width);
  for (QAction* place : toolbar->actions()) {
    // widgetForAction gives the widget on a place; separators and widgets of other types drop out
    // through the cast.
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(place));
    if (!button) continue;
    if (dynamic_cast<TTrayButton*>(button))
      button->updateGeometry();
    else
      button->setMinimumWidth(width);
  }
}
}  // namespace

int TKestForm::ToolbarButtonWidth(const QToolBar* toolbar) {
  // A toolbar on which no width was set gives 0, the same as no toolbar.
  return toolbar ? toolbar->property(kButtonWidthProperty).toInt() : 0;
}

namespace {
// The buttons of a tool bar in their order on it.
std::vector<QToolButton*> ToolbarButtons(QToolBar* toolbar) {
  // BuildImageLists and ApplyImageLists both use this order, and for the bottom toolbar the
  // position of a button is the index of its picture.
  std::vector<QToolButton*> buttons;
  for (QAction* place : toolbar->actions())
    if (auto* b = qobject_cast<QToolButton*>(toolbar->widgetForAction(place))) buttons.push_back(b);
  return buttons;
}

// The order fixes the pictures: button k uses images 2k and 2k + 1 of the side list, normal and
// hovered. BuildImageLists hands the icons over in the same order.
constexpr const char* kSideButtons[] = {"QuarvestBtn", "DatamonkeyBtn", "IQTreeBtn", "VelmoraBtn"};
}  // namespace

// Collects the pictures the buttons carry now and builds lists of the needed sizes from them.
// Positions in the three vectors are the indexes that ApplyImageLists uses later.
void TKestForm::BuildImageLists() {
  std::vector<QIcon> top, bottom, side;
  for (QToolButton* b : FTopButtons) top.push_back(b->icon());
  for (QToolButton* b : ToolbarButtons(FBottomToolbar)) bottom.push_back(b->icon());
  for (const char* name : kSideButtons) {
    auto* b = findChild<QToolButton*>(QString::fromLatin1(name));
    // A missing button still takes a slot. Otherwise the pictures after it would move up, and
    // VelmoraBtn would find its own at 2 instead of 3.
    side.push_back(b ? b->icon() : QIcon());
  }
  FImages.Build(top, bottom, side, FAnalyzeBtn->property("sourcePicture").value<QIcon>(),
                FPrototypeBtn->property("sourcePicture").value<QIcon>());
}

// Gives the buttons their normal, hovered and idle pictures from the lists of the chosen size. It
// has to run again after a change of size or scaling and after BuildImageLists.
void TKestForm::ApplyImageLists() {
  const bool large = FUseLargeIconSize;
  const auto list = [this](const char* name) -> const TImageList& {
    return FImages.List(QString::fromLatin1(name));
  };
  const auto apply = [](QToolBar* toolbar, const std::vector<QToolButton*>& buttons, const TImageList& normal,
                        const TImageList& hover, bool byPicture) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      // Pinned and tray buttons carry the index of their shared picture.
      const int index = byPicture ? buttons[i]->property("pictureIndex").toInt() : static_cast<int>(i);
      buttons[i]->setIcon(TMainFormImages::ButtonIcon(normal, hover, index));
      buttons[i]->setIconSize(normal.Size());
    }
    toolbar->setIconSize(normal.Size());
  };
  apply(FToolBar1, FTopButtons, list(large ? "TopToolbarLarge" : "TopToolbarImages"),
        list(large ? "TopToolbarHoverLarge" : "TopToolbarHoverImages"), false);
  apply(FBottomToolbar, ToolbarButtons(FBottomToolbar),
        list(large ? "BottomToolbarLargeImages" : "BottomToolbarDefaultImages"),
        list(large ? "BottomToolbarLargeHoverImages" : "BottomToolbarHoverImages"), false);
  const TImageList& pinups = list(large ? "PinupImages2" : "PinupImages");
  // The same list serves as normal and hovered, so these buttons look the same under the mouse.
  apply(FPinupsToolbar, ToolbarButtons(FPinupsToolbar), pinups, pinups, true);
  const TImageList& tray = list(large ? "TrayIconHot2" : "TrayIconHot");
  std::vector<QToolButton*> trayButtons;
  for (QToolButton* b : ToolbarButtons(FTrayToolbar))
    if (b->property("pictureIndex").isValid()) trayButtons.push_back(b);
  apply(FTrayToolbar, trayButtons, tray, tray, true);
  // The side buttons and the run-mode buttons take their pictures, hovered ones and sizes from the lists of
  // the chosen size.
  const TImageList& third = list(large ? "ThirdPartyIcons2" : "ThirdPartyIcons");
  const TImageList& modes = list(large ? "RunModeImages2" : "RunModeImages");
  for (auto& p : FHoverPictures) {
    if (!p.Button) continue;
    // Becomes the position in kSideButtons, or stays -1 for a button that is not one of them.
    int side = -1;
    for (int k = 0; k < static_cast<int>(std::size(kSideButtons)); ++k)
      if (p.Button->objectName() == QLatin1String(kSideButtons[k])) side = k;
    // Cleared first, so that a button which leaves the loop early is not marked as drawn from the
    // lists.
    p.FromLists = false;
    // A button that shows its action takes the action's picture back on every change of the action.
    if (side >= 0 && qobject_cast<QToolButton*>(p.Button) &&
        static_cast<QToolButton*>(p.Button.data())->defaultAction()) {
      p.Button->setIconSize(third.Size());
      continue;
    }
    p.FromLists = side >= 0 || p.Button == FAnalyzeBtn || p.Button == FPrototypeBtn;
    if (side >= 0) {
      // DatamonkeyBtn is at position 1, so it takes image 2 and, when hovered, image 3.
      p.Normal = QIcon(third.Image(2 * side));
      p.Hover = QIcon(third.Image(2 * side + 1));
      p.Button->setIconSize(third.Size());
    } else if (p.Button == FAnalyzeBtn || p.Button == FPrototypeBtn) {
      const bool analyze = p.Button == FAnalyzeBtn;
      p.Normal = QIcon(modes.Image(analyze ? rmAnalyze : rmPrototype));
      p.Hover = QIcon(modes.Image(analyze ? rmAnalyzeHover : rmPrototypeHover));
      p.Idle = QIcon(modes.Image(analyze ? rmAnalyzeIdle : rmPrototypeIdle));
      p.Button->setIconSize(modes.Size());
    } else {
      continue;
    }
    // The run-mode button that does not match the current mode is drawn idle: Prototype while
    // analysing, Analyze while prototyping. A button without an idle picture shows its normal one.
    const bool idle = !p.Idle.isNull() && (p.Button == FPrototypeBtn) != IsPrototyperMode();
    p.Button->setIcon(idle ? p.Idle : p.Normal);
  }
}

void TKestForm::ApplyLogoScaling() {
  auto* logo = findChild<QLabel*>(QStringLiteral("KestLogoImg"));
  if (!logo) return;
  // Stretching that keeps the proportions is the picture at its own shape: only a free stretch scales.
  logo->setScaledContents(FStretchIcons && !FProportionalIcons);
  update();
}

// An unchanged flag returns at once, so callers may set it freely without causing a redraw.
void TKestForm::SetLargeImages(bool flag) {
  if (flag == FUseLargeIconSize) return;
  FUseLargeIconSize = flag;
  ApplyLargeImages();
}

// Separate from SetLargeImages so that FormCreate can apply the starting value, which the setter
// would skip as unchanged.
void TKestForm::ApplyLargeImages() {
  const bool flag = FUseLargeIconSize;
  // Set first, because the toolbar icon size and the disabled pictures chosen in ImageForm follow
  // this flag.
  ImageForm().UseLargeIconSize = flag;
  SetToolbarButtonsWidth(FToolBar1, 72);
  SetToolbarButtonsWidth(FBottomToolbar, 72);
  // The two window toolbars double their button width with large pictures, while the two with
  // fixed buttons stay at 72.
  SetToolbarButtonsWidth(FPinupsToolbar, flag ? 120 : 60);
  SetToolbarButtonsWidth(FTrayToolbar, flag ? 94 : 47);
  ImageForm().ApplyImagesToToolbar(FTrayToolbar);
  // Comes after ApplyImagesToToolbar, which has set an icon size on the tray toolbar that the size
  // of the lists replaces here.
  ApplyImageLists();
  update();
}

void TKestForm::SetScaledImages(bool flag) {
  if (flag == FScaledIcons) return;
  FScaledIcons = flag;
  // The lists themselves change, so the buttons have to take their pictures again in the next
  // step.
  FImages.SetScaled(flag, ScreenScaleFactor());
  ApplyImageLists();
  update();
}

void TKestForm::SetStretchedImages(bool flag) {
  if (flag == FStretchIcons) return;
  FStretchIcons = flag;
  ApplyLogoScaling();
}

void TKestForm::SetProportionalImages(bool flag) {
  if (flag == FProportionalIcons) return;
  FProportionalIcons = flag;
  ApplyLogoScaling();
}

// Covers the top, bottom and pin-up toolbars; the tray toolbar keeps the width it has.
void TKestForm::SetToolbarButtonWidth(int width) {
  if (width == FButtonWidth) return;
  FButtonWidth = width;
  SetToolbarButtonsWidth(FToolBar1, width);
  SetToolbarButtonsWidth(FBottomToolbar, width);
  SetToolbarButtonsWidth(FPinupsToolbar, width);
}

void TKestForm::CreateDisplaySettingsForm() {
  // The form is made once and owned by this window, so asking for it again keeps the one already
  // there.
  if (!FDisplaySettingsForm) FDisplaySettingsForm = new TDisplaySettingsForm(*this, this);
}

void TKestForm::DisplaySettingsActionExecute() {
  // The form is not made here but by CreateDisplaySettingsForm, through the factory registered in
  // FormCreate.
  if (!FDisplaySettingsForm) {
    UI().ShowMessage("The display settings are not available in this build.");
    return;
  }
  FDisplaySettingsForm->show();
  FDisplaySettingsForm->raise();
  FDisplaySettingsForm->activateWindow();
}

void TKestForm::DevSettingsActionExecute() {
  // Made on first use and kept, so later openings show the same dialog with what it held.
  if (!FDevSettingsDlg) FDevSettingsDlg = new TDeveloperSettingsDlg(*this, this);
  FDevSettingsDlg->show();
  FDevSettingsDlg->raise();
  FDevSettingsDlg->activateWindow();
}

void TKestForm::SetIsDeveloperBtnClick() {
  SetIsDeveloper(!IsDeveloper());
  FDeveloperLabel->setText(
      QStringLiteral("NOTICE: This developer version is for in-house use only! Dev mode ") +
      (IsDeveloper() ? "ON" : "OFF"));
}

void TKestForm::ShowDeveloperItems(bool on) {
  ShowDeveloperNotice();
  FSetIsDeveloperBtn->setVisible(on);
  update();
}

void TKestForm::SetTobrelActionEnabled(bool on) {
  QAction* tobrel = Action("TobrelAction");
  tobrel->setVisible(on);
  // A command whose run is not in this build stays greyed even when offered.
  tobrel->setEnabled(on && !tobrel->property("notBuilt").toBool());
}

void TKestForm::UpdateIQTreeButton(bool on) {
  FIQTreeBtn->setEnabled(on);
  FIQTreeBtn->setVisible(on);
}

bool TKestForm::event(QEvent* event) {
  // Activation is caught here and then still passed to the base class, which does its own work on
  // it.
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QMainWindow::event(event);
}

// Runs at each activation of the window, so the menu and the bottom panel are brought up to date
// then. The questions below come only while GetConsentAsked says that consent has not been asked
// for.
void TKestForm::FormActivate() {
  UpdateWindowsMenu(FWindowsMenu, this);
  LayoutBottomPanel();
  if (GetConsentAsked()) return;
  GetUserType();
  CheckDataCollectionConsent();
  // Session tests run through the questions above but do not report the choice.
  if (!SessionTestMode()) ReportOptInOrOut();
}

void TKestForm::HandleCommandLine() {
  // Set before anything else, since a message box or an opened file can lead to another show event
  // while this is still running.
  FCommandLineHandled = true;
  std::vector<std::string> args;
  for (const QString& a : FArguments) args.push_back(a.toStdString());
  const TCommandLineRequest request = ParseCommandLine(args);
  try {
    switch (request.Kind) {
      case clNone:
        return;
      case clVersionInfo:
        if (!WriteVersionInfo(request.FileName)) {
          UI().ShowErrorMessage("Failed to write version info to file");
          // Halt just schedules the end of the event loop, so the code after it still runs. The
          // return below is what keeps the method from going further.
          Halt(1);
        } else {
          Halt(0);
        }
        return;
      case clNewSessionTests:
        if (IsPrototyperMode()) SetRunMode(0);
        RunNewSessionTests();
        return;
      case clOpenFile: {
        if (request.OldSessionTest) {
          SetSessionTestMode(true);
          SetOldSessionTestMode(true);
        }
        // Naming a file to open is the choice to analyse it, as if Analyze had been clicked.
        if (IsPrototyperMode()) AnalyzeBtnClick();
        // Taken before the file opens, so that BringOpenedWindowToFront can tell a new window from
        // those that were there already.
        const QWidgetList before = QApplication::topLevelWidgets();
        const bool opened = ActiveData().OpenFileByExtension(request.FileName);
        // A tree file opens its window without opening data (false): its window comes to the front too.
        if (!SessionTestMode()) BringOpenedWindowToFront(before, 40);
        if (SessionTestMode()) {
          // The outcome of the opening is in this log line; the exit code is 0 whether or not the
          // file opened. An exception leads to the handler below, which logs its text and ends
          // with 500.
          AppendSessionTestLog(OldSessionTestLine(SessionTestTimeStamp(), request.FileName, opened));
          Halt(0);
        }
        return;
      }
    }
  } catch (const std::exception& e) {
    if (SessionTestMode()) {
      AppendSessionTestLog(SessionTestFailureLine(SessionTestTimeStamp(), request.FileName, e.what()));
      Halt(500);
    } else {
      UI().ShowErrorMessage(std::string("An error occurred when processing command line parameters: ") +
                            e.what());
    }
  }
}

// Looks once without delay and then up to 40 times more at 50 ms, about two seconds in all. The
// start value 40 is also what marks the first look, so callers have to pass exactly that number.
void TKestForm::BringOpenedWindowToFront(const QWidgetList& before, int triesLeft) {
  // The main window is still being shown when the file opens, and would cover the window it opened; some
  // windows appear only once queued calls have run.
  QTimer::singleShot(triesLeft == 40 ? 0 : 50, this, [this, before, triesLeft] {
    // If several new windows qualify, the last one in Qt's list is taken. Menus and tool tips are
    // top-level widgets too and are left out.
    QWidget* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != this && w->isVisible() && w->isWindow() && !before.contains(w) && !w->inherits("QMenu") &&
          w->windowType() != Qt::ToolTip)
        opened = w;
    // A window manager stacks a window it maps over the others: the main window must be up first.
    const bool mainShown = windowHandle() && windowHandle()->isExposed();
    // Being visible is not enough: a window is exposed once the window system really shows it.
    // When the tries run out, the method gives up without a message.
    if (!opened || !mainShown || !opened->windowHandle() || !opened->windowHandle()->isExposed()) {
      if (triesLeft > 0) BringOpenedWindowToFront(before, triesLeft - 1);
      return;
    }
    opened->raise();
    opened->activateWindow();
  });
}

// Checks what the tests need before it opens anything, so that a missing part ends with a clear
// message. The exceptions are caught in HandleCommandLine, which logs them and ends the program.
void TKestForm::RunNewSessionTests() {
  SetSessionTestMode(true);
  SetOldSessionTestMode(false);
  FNewSessionTestsRun = true;
  // Taken before the work, so the line written at the end carries the time at which the test
  // began.
  const std::string start = SessionTestTimeStamp();
  const std::string input = GetExamplesFolder() + "/Drosophila_Adh.kst";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(input, ec))
    throw EKestError("session test failed - input data file not found");
  // Each test round-trips a session through a window that other parts of the program build.
  for (TFileWindowKind needed : {fwAlignmentEditor, fwTreeSession})
    if (!HasFileWindowFactory(needed))
      throw EKestError("session test failed - the " + FileWindowName(needed) +
                       " is not available in this build");
  if (!HasDataFileOpener())
    throw EKestError("session test failed - data files cannot be opened in this build");
  {
    std::lock_guard<std::mutex> lock(SessionTestLock());
    // Set before the file opens, because the tests this starts report through SessionTestDone,
    // which counts down from this number. The braces release the lock before the opening, in which
    // the tests may need it.
    FPendingSessionTests = 3;
  }
  if (!ActiveData().OpenFileByExtension(input)) throw EKestError("session test failed for " + input);
  AppendSessionTestLog(start + " Successful test for new session files");
}

// Three reports take the count from 3 to 0, and the last one ends the program. Old-style tests are
// ended by HandleCommandLine and do not use the count.
void TKestForm::SessionTestDone() {
  if (OldSessionTestMode()) return;
  std::lock_guard<std::mutex> lock(SessionTestLock());
  if (--FPendingSessionTests == 0) {
    AppendSessionTestLog("all session tests completed");
    Halt(0);
  }
}

void TKestForm::Halt(int exitCode) {
  // Runs once the event loop runs, so that a halt during the first show ends the loop it is about to enter.
  QTimer::singleShot(0, qApp, [exitCode] { QCoreApplication::exit(exitCode); });
}

void TKestForm::OnOtherInstance(const QStringList& parameters) {
  // The window comes forward even if no file was handed over, so starting the program a second
  // time leads to the one already running.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (parameters.isEmpty()) return;
  // Just the first parameter is used. It comes from another process, so IsHandOverFile decides
  // whether the name is opened at all.
  const std::string fileName = parameters.first().toStdString();
  if (!IsHandOverFile(fileName)) {
    UI().ShowMessage("Kest was asked to open \"" + fileName + "\", which is not a file it can open.");
    return;
  }
  try {
    ActiveData().OpenFileByExtension(fileName);
  } catch (const std::exception& e) {
    ShowFailure("Oh no! An error has occurred: ", e);
  }
}

// Switches to prototyper mode with nucleotide data, choice 0, and then shows the notice about it.
// FormCreate relies on the switch, not just on the notice.
void TKestForm::ShowPrototypeNotice() {
  FRunMode = 1;
  SwitchToPrototyperMode();
  ApplyPrototyperDataType(0);
  UpdatePrototyperButtons();
  ShowRunModeButtons();
  // True means that the user does not want the notice. The mode has been switched above either
  // way.
  if (GetPrototyperNoticePreference()) return;
  // Built on first use and kept afterwards; later calls just place and show it again.
  if (!FPrototypeNotice) {
    FPrototypeNotice = new QFrame(this);
    FPrototypeNotice->setObjectName(QStringLiteral("PrototypeNotice"));
    auto* frame = static_cast<QFrame*>(FPrototypeNotice);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(frame);
    auto* text =
        new QLabel(QStringLiteral("Running in Prototype mode\nClick the \"Analyze\" button to unlock\nall "
                                  "Kest GUI features"),
                   frame);
    layout->addWidget(text);
    auto* closeButton = new QToolButton(frame);
    closeButton->setText(QStringLiteral("x"));
    closeButton->setObjectName(QStringLiteral("PrototypeNoticeClose"));
    layout->addWidget(closeButton, 0, Qt::AlignTop);
    connect(closeButton, &QToolButton::clicked, this, [this] { PopupNotifierClosed(); });
    FPrototypeNoticeTimer = new QTimer(this);
    FPrototypeNoticeTimer->setInterval(15000);
    connect(FPrototypeNoticeTimer, &QTimer::timeout, this, [this] { FPrototypeNoticeTimer->stop(); });
  }
  // The notice gets its size first, because PlacePrototypeNotice centres it by its width.
  FPrototypeNotice->adjustSize();
  PlacePrototypeNotice();
  FPrototypeNotice->show();
  FPrototypeNotice->raise();
  FPrototypeNoticeTimer->start();
}

void TKestForm::HidePrototypeNotice() {
  // Both pointers are null if the notice was never built, for instance because the preference
  // suppressed it.
  if (FPrototypeNoticeTimer) FPrototypeNoticeTimer->stop();
  if (FPrototypeNotice) FPrototypeNotice->hide();
}

void TKestForm::PopupNotifierClosed() {
  HidePrototypeNotice();
  const bool again = AskYesNo("", "Would you like to see the Prototyper mode notification again?");
  // The preference means the opposite of the question: yes, show it again, is stored as False, and
  // no as True.
  SetGlobalPreference(kPrefPrototyperNotice, !again, again ? "False" : "True");
  try {
    SaveSettingsToIni();
  } catch (const std::exception& e) {
    ShowFailure("Error when saving preferences: ", e);
  }
}

void TKestForm::HideRecentFilesMenu(bool hide) {
  if (FRecentFilesMenuAction) FRecentFilesMenuAction->setVisible(!hide);
}

// Reads the mode afresh, so it has to be called after the mode has changed, as ShowPrototypeNotice
// does.
void TKestForm::ShowRunModeButtons() {
  const bool prototyper = IsPrototyperMode();
  FPrototypeBtn->setChecked(prototyper);
  FAnalyzeBtn->setChecked(!prototyper);
  ShowHoverPicture(FPrototypeBtn, false);
  ShowHoverPicture(FAnalyzeBtn, false);
  FModeLabel->setText(prototyper ? QStringLiteral("Prototype mode: analyses save their options for Kest-CC")
                                 : QStringLiteral("Analyze mode"));
}

void TKestForm::ApplyPrototyperDataType(int choice) {
  // Choice is the index into these rows. The first two share one data kind and differ in the
  // coding flag; the tree row has no file, so nothing is opened for it.
  const struct {
    const char* File;
    TSnTokenCode Kind;
    const char* Text;
  } rows[] = {
      {"Private/prototyper/nuc.kst", snNucleotide, "Nucleotide (Non-coding) data specified"},
      {"Private/prototyper/cnuc.kst", snNucleotide, "Nucleotide (coding) data specified"},
      {"Private/prototyper/prot.kst", snProtein, "Protein (amino acid) data specified"},
      {"Private/prototyper/dist.kst", snDistance, "Distance matrix (Kest format) specified"},
      {nullptr, snTree, "Newick Tree (with branch lengths) specified"},
  };
  // Any other number changes neither data nor kind and just brings the actions up to date.
  if (choice < 0 || choice > 4) {
    UpdateActionsForDataKind();
    return;
  }
  const auto& row = rows[choice];
  if (row.File && HasDataFileOpener()) {
    try {
      ActiveData().OpenDataFileWithPrompt(GetPrivateFile(row.File, true), ".kst", 2);
    } catch (const std::exception& e) {
      ShowFailure("Oh no! An error has occurred: ", e);
    }
  }
  // Set after the opening, and also when that failed or was left out, so the actions follow the
  // choice in each case.
  ActiveData().SetDataType(row.Kind);
  // Only the two nucleotide choices touch the flag; the others leave it as it was.
  if (choice == 0) FPrototyperCodingData = false;
  if (choice == 1) FPrototyperCodingData = true;
  FStatusPanels[1]->setText(QString::fromLatin1(row.Text));
  UpdateActionsForDataKind();
}

void TKestForm::AnalyzeBtnClick() {
  // Leaving prototyper mode closes its data, which may be the prototype file opened by
  // ApplyPrototyperDataType. The test has to come before SetRunMode, which changes its answer; in
  // analyze mode the open data stays.
  if (IsPrototyperMode()) {
    HidePrototypeNotice();
    ActiveData().CloseActiveData();
  }
  SetRunMode(0);
}

void TKestForm::PrototypeBtnClick() {
  SetRunMode(1);
}

void TKestForm::SayOpenIsLocked() {
  UI().ShowMessage("Cannot open files in PROTOTYPE mode. Click the ANALYZE button to unlock this feature");
}

void TKestForm::OpenFileActionExecute() {
  if (IsPrototyperMode()) {
    SayOpenIsLocked();
    return;
  }
  // Posted so that the click which caused it is finished before the file dialog starts its own
  // event loop.
  PostCall([this] {
    // The posted call runs after this method has returned, so it needs its own handler: nothing
    // here could catch the exception any more.
    try {
      const QString file = QFileDialog::getOpenFileName(
          this, QStringLiteral("Open a File"), QString(),
          QStringLiteral("All Files (*);;Kest Files (*.kst *.kdsx *.ktsx *.kasx)"));
      if (file.isEmpty()) return;
      ActiveData().OpenDataFileWithPrompt(file.toStdString(), LowerCase(ExtractFileExt(file.toStdString())),
                                          2);
    } catch (const std::exception& e) {
      ShowFailure("An application error occurred when opening the data file: ", e);
    }
  });
}

void TKestForm::DataOpenAFileActionExecute() {
  if (IsPrototyperMode()) {
    SayOpenIsLocked();
    return;
  }
  try {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open a File"), QString(),
                                                      QStringLiteral("All Files (*);;Kest Files (*.kst)"));
    if (file.isEmpty()) return;
    // The extension goes along in lower case, so Genes.KST is opened as .kst.
    ActiveData().OpenDataFileWithPrompt(file.toStdString(), LowerCase(ExtractFileExt(file.toStdString())), 2);
  } catch (const std::exception& e) {
    ShowFailure("On no! An error occurred when opening a file: ", e);
  }
}

void TKestForm::CloseDataActionExecute() {
  try {
    ActiveData().CloseDataCommand();
  } catch (const std::exception& e) {
    ShowFailure("An application error has occurred: ", e);
  }
}

void TKestForm::ExampleFilesActionExecute(bool fromButton) {
  try {
    // The menu's call is refused in prototyper mode, while the one from the toolbar button goes
    // on.
    if (!fromButton && IsPrototyperMode()) {
      UI().ShowMessage(
          "Cannot open example files in PROTOTYPE mode. Click the ANALYZE button to unlock this feature");
      return;
    }
    TExampleFiles examples;
    // A failed copy is told to the user but does not stop here, as files copied earlier may be
    // enough. Only a missing folder ends the command.
    if (!examples.CopyExampleFiles())
      UI().ShowMessage(
          "Some or all example files may be missing. Please make sure that you have permission to copy files "
          "to the "
          "Documents directory");
    const std::string folder = GetExamplesFolder();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      UI().ShowMessage("Oh no! The example files directory (" + folder +
                       ") does not exist. Please ensure that you have permission to write to this directory");
      return;
    }
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open a File"), Q(folder),
                                                      QStringLiteral("All Files (*);;Kest Files (*.kst)"));
    if (file.isEmpty()) return;
    ActiveData().OpenDataFileWithPrompt(file.toStdString(), LowerCase(ExtractFileExt(file.toStdString())), 2);
  } catch (const std::exception& e) {
    ShowFailure(fromButton ? "Oh no! An error has occurred: " : "On no! An error has occurred: ", e);
  }
}

void TKestForm::DisplayHelpContentsActionExecute() {
  try {
    const std::string index = GetPrivateFilePath(kHelpIndexFile);
    std::error_code ec;
    // Tested up front, so that missing help files lead to a message with the web address instead
    // of an empty browser.
    if (!std::filesystem::is_regular_file(index, ec)) {
      UI().ShowMessage(
          "Oh no! The help files are missing on your system. To view the Kest help, please go to " +
          ProductWebsiteUrl());
      return;
    }
    OpenHelpBrowser(index);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("An error occurred when opening the help files: ") + e.what() +
                          ". Please go to " + ProductWebsiteUrl() + " to view the help documentation");
  }
}

void TKestForm::AboutWindowActionExecute() {
  ShowAboutBox(this, [this] { DevSettingsActionExecute(); });
}

void TKestForm::OpenWebAddress(const std::string& address, const std::string& failure) {
  if (!QDesktopServices::openUrl(QUrl(Q(address)))) UI().ShowErrorMessage(failure + address);
}

// The window deletes itself when it is closed, so callers should use the result at once and not
// keep it.
THelpBrowserForm* TKestForm::HelpBrowser() {
  if (!FHelpBrowser) {
    FHelpBrowser = new THelpBrowserForm(this);
    FHelpBrowser->setAttribute(Qt::WA_DeleteOnClose);
  }
  // Called each time: for a window that has a button already this just renews its text. The false
  // keeps the close-data button as it is, since help is not data.
  AddWindowToTray(FHelpBrowser, false);
  return FHelpBrowser;
}

namespace {

// Browser windows tell their mode by a property.
bool IsBrowserWindow(const QWidget* window) {
  return window->property(kBrowserModeProperty).isValid();
}

}  // namespace

QString TKestForm::WindowClassName(const QWidget* window) {
  // kest::THelpBrowserForm becomes THelpBrowserForm. Qt knows the names of classes with Q_OBJECT
  // only; one without it reports its nearest base that has it.
  QString name = QString::fromLatin1(window->metaObject()->className());
  const int colons = name.lastIndexOf("::");
  return colons >= 0 ? name.mid(colons + 2) : name;
}

// Decides which toolbar gets the button of a window: the tray for windows in this list, the
// pin-ups for the rest.
bool TKestForm::IsTrayWindow(const QWidget* window) {
  static const QStringList trayClasses = {"TV_SeqDataExplorer",  "TTreeInputForm",      "TCalibrationDlg",
                                          "TAnalysisWizardForm", "TVaduzazeWizardForm", "TKestInfoForm",
                                          "TRuntimeProgressDlg", "TV_DistDataExplorer", "THelpBrowserForm"};
  if (!window) return false;
  const QString cls = WindowClassName(window);
  // Browser windows are told apart by their mode, not their class: the help mode belongs to the
  // tray and the others to the pin-ups.
  if (IsBrowserWindow(window)) return window->property(kBrowserModeProperty).toInt() == bmHelp;
  return trayClasses.contains(cls);
}

// Works out the number and caption for a window's button, and returns false if it should get none.
// The cases are tried from the special to the general: the sequence explorer, browser modes, the
// table of classes, and last the window's own caption.
bool TKestForm::GetWindowTrayInfo(const QWidget* window, int& imageIndex, QString& text) {
  if (!window) return false;
  const QString cls = WindowClassName(window);
  const auto* caption = dynamic_cast<const ITrayCaption*>(window);
  const QString title = window->windowTitle();
  // Fills both results and answers whether there is a caption to show. Text made of blanks counts
  // as none, so an untitled window gets no button yet.
  const auto described = [&](int image, const QString& t) {
    imageIndex = image;
    text = t;
    return !text.trimmed().isEmpty();
  };
  if (cls == "TV_SeqDataExplorer") {
    const TD_InputSeqData* data = D_InputSeqData();
    if (!data) return described(0, title);
    // Held as double because the n format is one for floating-point numbers; the .0 drops the
    // decimals.
    const double taxa = data->NoOfTaxa, sites = data->NoOfSites;
    return described(0,
                     Q(FDataTooLargeShown
                           ? Format("Sequence Data Explorer is disabled because the active data is too large "
                                    "to display (%.0n sequences with %.0n sites)",
                                    taxa, sites)
                           : Format("Sequence Data Explorer (%.0n sequences with %.0n sites)", taxa, sites)));
  }
  if (IsBrowserWindow(window)) {
    switch (window->property(kBrowserModeProperty).toInt()) {
      case bmResults:
        return described(1, QStringLiteral("Results Browser (%1)").arg(title));
      case bmWebWindow:
      case bmFurtherWeb:
        return described(4, title);
      case bmCaption:
        return described(2, QStringLiteral("Caption: %1").arg(title));
      case bmHelp:
        return described(9, QStringLiteral("Help Browser"));
      default:
        return false;
    }
  }
  const struct {
    const char* Class;
    int Image;
    const char* Text;  // null: the window's own caption
  } rows[] = {{"TMutationExplorerForm", 9, nullptr},
              {"TTreeViewForm", 7, nullptr},
              {"TAlignEditMainForm", 5, nullptr},
              {"TEditorForm", 0, nullptr},
              {"TDisplayMatrixDlg", 3, nullptr},
              {"TTraceEditForm", 6, nullptr},
              {"TV_DistDataExplorer", 2, nullptr},
              {"TTreeInputForm", 3, nullptr},
              {"TCalibrationDlg", 5, "Calibration Times Editor"},
              {"TVaduzazeWizardForm", 6, "Quarvest Wizard"},
              {"TAnalysisWizardForm", 6, "Analysis Wizard"},
              {"TKestInfoForm", 7,
               "Sequence Data Explorer is disabled because the active data is too large to display"},
              {"TRuntimeProgressDlg", 8, "Progress"},
              {"THelpBrowserForm", 9, "Help Browser"}};
  // A fixed text in the table wins over the window's own tray caption, and that wins over its
  // title. TCalibrationDlg thus appears as Calibration Times Editor whatever its title says.
  for (const auto& row : rows)
    if (cls == QLatin1String(row.Class))
      return described(row.Image, row.Text  ? QString::fromLatin1(row.Text)
                                  : caption ? Q(caption->GetTrayCaption())
                                            : title);
  // Windows of this build beyond the table keep a pinned button by their own caption or title.
  if (caption || !title.trimmed().isEmpty())
    return described(10, caption ? Q(caption->GetTrayCaption()) : title);
  // Reached by a window of an unknown class that has no tray caption and a blank title.
  UI().ShowErrorMessage("Kest has encountered an error, we could not locate the proper icon for the form: " +
                        cls.toStdString());
  return false;
}

// Null when the window has no button yet, which is how AddWindowToTray tells a new window from a
// known one.
QToolButton* TKestForm::FindTrayButton(QWidget* window) const {
  for (const auto& entry : FTrayEntries)
    if (entry.Window == window) return entry.Button;
  return nullptr;
}

// Gives a window its button, its entry in FTrayEntries and its line in the Windows menu. Calling
// it again for the same window just renews the button's text and number, so callers need not check
// first.
void TKestForm::AddWindowToTray(QWidget* window, bool activate) {
  if (!window || window == this) return;
  int image = -1;
  QString text;
  if (QToolButton* existing = FindTrayButton(window)) {
    if (GetWindowTrayInfo(window, image, text)) {
      existing->setText(text);
      existing->setProperty("imageIndex", image);
    }
    return;
  }
  // Without a caption there is no button; a later call can still add one once the window has its
  // title.
  if (!GetWindowTrayInfo(window, image, text)) return;
  const QString cls = WindowClassName(window);
  const bool tray = IsTrayWindow(window);
  const bool progress = cls == "TRuntimeProgressDlg";
  const bool dataExplorer = cls == "TV_SeqDataExplorer" || cls == "TV_DistDataExplorer";
  QToolBar* bar = tray ? FTrayToolbar : FPinupsToolbar;
  auto* button = new TTrayButton(bar);
  button->setObjectName(QStringLiteral("TrayButton"));
  button->setText(text);
  button->setToolTip(text.trimmed());
  button->setProperty("imageIndex", image);
  // This indexes DefaultIcons and is what ApplyImageLists uses. The imageIndex property holds the
  // number from GetWindowTrayInfo, which belongs to another numbering.
  const int picture = progress ? diClocks : tray ? diData : diExplore;
  button->setProperty("pictureIndex", picture);
  button->setIcon(ImageForm().DefaultIcon(picture));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The data explorer's button sits just before the close-data button; every other goes to the far end.
  if (dataExplorer)
    bar->insertWidget(FCloseDataButton, button);
  else
    bar->addWidget(button);
  // Its hint and the preview come from TrayButtonShowHint.
  button->installEventFilter(this);
  // Guarded, so that a click on a button whose window has just gone arrives as null and is
  // reported instead of touching a dead window.
  QPointer<QWidget> target(window);
  connect(button, &QToolButton::clicked, this,
          [this, button, target] { RestoreWindowFromSender(button, target); });
  // The button goes with its window.
  connect(window, &QObject::destroyed, this, [this, button] {
    // Matched by button and not by window, because the guarded window pointers are already null
    // when destroyed is sent.
    for (std::size_t i = 0; i < FTrayEntries.size(); ++i)
      if (FTrayEntries[i].Button == button) ForgetTrayEntry(i);
    UpdateWindowsMenu(FWindowsMenu, this);
  });
  // A result window closed (hidden, not destroyed) leaves the list too; the data's windows keep theirs.
  if (!tray) window->installEventFilter(this);
  FTrayEntries.push_back({target, button, tray, progress});
  // FormCloseQuery asks before quitting while this count is above 0; ForgetTrayEntry takes the
  // window out again.
  if (progress) ++RunningProgressCount;
  // Data windows show the close button. A progress window does not, and neither does a call with
  // activate false, such as the one for help.
  if (tray && activate && !progress) FCloseDataButton->setVisible(true);
  UpdateWindowsMenu(FWindowsMenu, this);
}

void TKestForm::ForgetTrayEntry(std::size_t index) {
  // Copied before erase, because a reference into the vector would then name another entry or
  // none. An index out of range raises through at.
  TTrayEntry entry = FTrayEntries.at(index);
  FTrayEntries.erase(FTrayEntries.begin() + static_cast<std::ptrdiff_t>(index));
  if (entry.Progress && RunningProgressCount > 0) --RunningProgressCount;
  // Deleted later, as this can run while the button is still handling its own click. The caller
  // rebuilds the Windows menu.
  if (entry.Button) entry.Button->deleteLater();
}

void TKestForm::RemoveWindowFromTray(QWidget* window) {
  if (!window) return;
  for (std::size_t i = 0; i < FTrayEntries.size(); ++i) {
    if (FTrayEntries[i].Window != window) continue;
    const QString cls = WindowClassName(window);
    // With a data window gone, its close-data button goes too.
    if (cls == "TV_SeqDataExplorer" || cls == "TV_DistDataExplorer" || cls == "TKestInfoForm")
      FCloseDataButton->setVisible(false);
    ForgetTrayEntry(i);
    // A window has one entry at most, and the indexes have shifted after the removal, so the
    // search ends here.
    break;
  }
  // Done even if the window had no entry, since the preview might show the one that is leaving.
  HidePreview();
  UpdateWindowsMenu(FWindowsMenu, this);
}

// Fills a menu with one line per window that has a button. It serves the main window's menu and
// those of other windows, which name themselves as leaveOut.
void TKestForm::UpdateWindowsMenu(QMenu* menu, QWidget* leaveOut) {
  if (!menu) return;
  menu->clear();
  if (leaveOut != this) {
    QAction* main = menu->addAction(QStringLiteral("&Main Form"));
    main->setStatusTip(QStringLiteral("Display the Kest main form"));
    connect(main, &QAction::triggered, this, [this] { RestoreWindowClick(this); });
  }
  // Two passes over the same entries put the pinned windows before those of the tray.
  for (bool tray : {false, true}) {
    for (auto& entry : FTrayEntries) {
      if (entry.Tray != tray || !entry.Window || !entry.Button || entry.Window == leaveOut) continue;
      int image = -1;
      QString text;
      // Captions may have changed since the button was made, so it is renewed along with the menu.
      // If there is none now, the old text stays.
      if (GetWindowTrayInfo(entry.Window, image, text)) entry.Button->setText(text);
      // Long captions are cut to 60 characters in the menu; the button keeps its full text.
      QAction* item = menu->addAction(entry.Button->text().left(60));
      QPointer<QWidget> target = entry.Window;
      connect(item, &QAction::triggered, this,
              [this, item, target] { RestoreWindowFromSender(item, target); });
    }
  }
}

// Checks the request before passing it to RestoreWindowClick. The sender serves to name the kind
// of caller in the error text, and a window that has been destroyed arrives here as null.
void TKestForm::RestoreWindowFromSender(QObject* sender, QWidget* window) {
  try {
    const bool button = qobject_cast<QToolButton*>(sender) != nullptr;
    const bool item = qobject_cast<QAction*>(sender) != nullptr;
    const bool image = sender && sender == FPreviewImage;
    if (!button && !item && !image)
      throw EKestError("Expecting a TToolButton to call this restore procedure!  Sender was a " +
                       std::string(sender ? sender->metaObject()->className() : "nil"));
    if (!window)
      throw EKestError(button ? "Expecting the owner of this button to NOT be nil."
                       : item ? "Expecting the owner of this menu item to NOT be nil."
                              : "Expecting the owner of this image to NOT be nil.");
    RestoreWindowClick(window);
  } catch (const std::exception& e) {
    // The precise reason is kept for inspection, while the user sees a general message.
    FLastRestoreFailure = e.what();
    UI().ShowErrorMessage("Kest has encountered an error in retrieving the window you requested.");
  }
}

// Adds a button that opens a menu instead of a window. It gets no entry in FTrayEntries, so it
// does not appear in the Windows menu, and RemovePinnedButton finds it by its menu.
QToolButton* TKestForm::AddPinnedButton(QMenu* menu, int imageIndex, const QString& text) {
  auto* button = new TTrayButton(FPinupsToolbar);
  button->setObjectName(QStringLiteral("PinnedButton"));
  button->setText(text);
  button->setProperty("imageIndex", imageIndex);
  // Here both properties take the same number, so the caller has to pass an index of DefaultIcons.
  button->setProperty("pictureIndex", imageIndex);
  button->setIcon(ImageForm().DefaultIcon(imageIndex));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setMenu(menu);
  AssignMenuDrawHandlers(menu);
  FPinupsToolbar->addWidget(button);
  return button;
}

void TKestForm::RemovePinnedButton(QMenu* menu) {
  const QList<QAction*> places = FPinupsToolbar->actions();
  // Searched from the end, so the newest button goes first if two share a menu. The list is a
  // copy, which the removal below does not disturb.
  for (auto it = places.rbegin(); it != places.rend(); ++it) {
    auto* button = qobject_cast<QToolButton*>(FPinupsToolbar->widgetForAction(*it));
    if (!button || button->menu() != menu) continue;
    // The menu may still be running the click that removes it.
    FPinupsToolbar->removeAction(*it);
    // Taking the place off the bar removes the button from sight at once, but the button itself
    // still has to be deleted.
    button->deleteLater();
    return;
  }
}

void TKestForm::RestoreWindowClick(QWidget* window) {
  try {
    if (!window) throw EKestError("Expecting the owner of this button to NOT be nil.");
    HidePreview();
    // This one is run as a modal dialog, so the method returns only after the user has closed it.
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && WindowClassName(window) == "TKestInfoForm") {
      dialog->exec();
      return;
    }
    // show alone leaves a minimised window minimised, so it is restored first.
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
  } catch (const std::exception&) {
    UI().ShowErrorMessage("Kest has encountered an error in retrieving the window you requested.");
  }
}

void TKestForm::MainIdleHandler(TKestTrayItem& item) {
  // Runs from the window notice hook, so a failure is reported here and does not travel into the
  // code that announced the window.
  try {
    if (item.Opened)
      AddWindowToTray(item.Window, true);
    else
      RemoveWindowFromTray(item.Window);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error in the OnIdle function: ") + e.what());
  }
}

// Decides whether a close may go on. Where an answer is needed it posts the question and returns
// false; the answer sets a flag and calls close, and this method runs from the top again and
// passes that step. With a calculation running, open data and a window with changes it may thus
// refuse four times before it returns true.
bool TKestForm::FormCloseQuery() {
  // Prototyper mode has no work to lose, so the settings are saved and the window closes without a
  // question.
  if (IsPrototyperMode()) {
    HidePrototypeNotice();
    try {
      SaveSettingsToIni();
    } catch (const std::exception& e) {
      ShowFailure("Error when saving preferences: ", e);
    }
    return true;
  }
  if (RunningProgressCount >= 1 && !FCloseWithCalculationsConfirmed) {
    // Posted, so that the close event has returned before the question opens its own event loop.
    PostCall([this] { AskCloseWithCalculations(); });
    return false;
  }
  if (ActiveData().HasActiveData()) {
    bool dontAsk = false;
    std::string value = "False";
    const bool known = GetGlobalPreference(kPrefDontAskToExit, dontAsk, value);
    // The user's stored wish not to be asked skips just this question; those about windows and
    // unsaved data still follow.
    if (known && dontAsk) {
      SetGlobalPreference(kPrefDontAskToExit, dontAsk, value);
    } else if (!FExitConfirmed) {
      PostCall([this, dontAsk] { AskExitQuestion(dontAsk); });
      return false;
    }
  }
  // Every window's question is answered before any window closes, so that a Cancel loses nothing.
  if (!FWindowsAnswered && AnyWindowWouldAsk()) {
    PostCall([this] { AskWindowsBeforeQuitting(); });
    return false;
  }
  // The windows close once the data session's question, the last, is answered too.
  if ((!ActiveData().HasActiveData() || FDataSessionHandled) && !CloseOtherWindows()) return false;
  try {
    // Saved once the other windows have closed; an error is shown but does not keep the program
    // open.
    SaveSettingsToIni();
  } catch (const std::exception& e) {
    ShowFailure("Application Error when saving preferences: ", e);
  }
  if (ActiveData().HasActiveData()) {
    // Tells CheckSaveDataSession that the question belongs to quitting, so that it calls close
    // when it is done.
    FClosing = true;
    if (!FDataSessionHandled) {
      // The save question is asked, and answered, before the data close; without one, closing goes on.
      PostCall([this] { CheckSaveDataSession(); });
      return false;
    }
    ActiveData().CloseActiveData();
  }
  return true;
}

namespace {
// The windows the quitting closes: every visible top-level window but the main window and its owners.
std::vector<QPointer<QWidget>> OtherWindows(const QWidget* main) {
  // Guarded pointers, because answering the question of one window may delete another that is
  // still in the list.
  std::vector<QPointer<QWidget>> others;
  const auto windows = QApplication::topLevelWidgets();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (*it != main && (*it)->isVisible() && !(*it)->isAncestorOf(main)) others.emplace_back(*it);
  return others;
}

ICloseQuestion* AskingWindow(QWidget* w) {
  auto* q = dynamic_cast<ICloseQuestion*>(w);
  // One that is already asking, closed by the user, answers its own question.
  return q && !CloseQuestionPending(w) && q->WouldAskBeforeClosing() ? q : nullptr;
}
}  // namespace

// Looks without asking: AskWindowsBeforeQuitting puts the questions once this method has returned
// true.
bool TKestForm::AnyWindowWouldAsk() const {
  const auto others = OtherWindows(this);
  return std::any_of(others.begin(), others.end(),
                     [](const QPointer<QWidget>& w) { return AskingWindow(w); });
}

void TKestForm::AskWindowsBeforeQuitting() {
  // Drops the answers of an earlier attempt, so each round starts with no window released.
  KeepWindowsAfterAll();
  for (const QPointer<QWidget>& w : OtherWindows(this)) {
    // Asked afresh for each window: it may have been destroyed, or its question settled, while an
    // earlier one was open.
    ICloseQuestion* q = w ? AskingWindow(w) : nullptr;
    if (!q) continue;
    // One refusal stops the round. The windows that had agreed are told that they stay, and the
    // exit question will be asked again next time.
    if (!q->AskBeforeClosing()) {
      KeepWindowsAfterAll();
      FExitConfirmed = false;
      return;
    }
    // Remembered so that KeepWindowsAfterAll can take the answer back if a later question ends the
    // quitting.
    FWindowsLetGo.push_back(w);
  }
  // The flag lets the next FormCloseQuery pass the step that posted this call.
  FWindowsAnswered = true;
  close();
}

// Undoes the windows' answers when quitting is given up. It is called from each of the cancel
// routes, and with no answers noted it just clears the flag.
void TKestForm::KeepWindowsAfterAll() {
  for (const QPointer<QWidget>& w : FWindowsLetGo)
    if (auto* q = dynamic_cast<ICloseQuestion*>(w.data())) q->KeepAfterAll();
  FWindowsLetGo.clear();
  FWindowsAnswered = false;
}

// Closes the other visible windows and returns true if they are gone. Otherwise the flags of this
// attempt are reset, so that the next one starts over.
bool TKestForm::CloseOtherWindows() {
  std::vector<QPointer<QWidget>> kept;
  try {
    const auto windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      // Guarded because close may delete the window, which the test after it has to notice.
      QPointer<QWidget> w = *it;
      if (w == this || !w->isVisible() || w->isAncestorOf(this)) continue;
      w->close();
      // A running analysis's progress window goes with its run, which the quitting stops.
      if (w && w->isVisible() && !qobject_cast<TRuntimeProgressDlg*>(w.data())) kept.push_back(w);
    }
  } catch (const std::exception&) {
  }
  if (kept.empty()) return true;
  // A window stayed open, so the answers given by the others no longer count.
  KeepWindowsAfterAll();
  FDataSessionHandled = false;
  FClosing = false;
  const bool asking = std::any_of(kept.begin(), kept.end(),
                                  [](const QPointer<QWidget>& w) { return CloseQuestionPending(w); });
  FExitConfirmed = false;
  // If a window stayed because its own question is still open, its answer is awaited. If it simply
  // refused, quitting ends here.
  if (asking) {
    FWindowsAsked = std::move(kept);
    QTimer::singleShot(0, this, &TKestForm::WaitForCloseQuestions);
  }
  return false;
}

// Carries on with quitting after windows that were closed have asked their own questions. It calls
// itself every 50 ms while one of them is still asking.
void TKestForm::WaitForCloseQuestions() {
  if (FWindowsAsked.empty()) return;
  const auto open = [](const QPointer<QWidget>& w) { return w && w->isVisible(); };
  // Polled: the questions run their own loops, and a window asks only once the one before it was answered.
  if (std::any_of(FWindowsAsked.begin(), FWindowsAsked.end(),
                  [&](const QPointer<QWidget>& w) { return open(w) && CloseQuestionPending(w); })) {
    QTimer::singleShot(50, this, &TKestForm::WaitForCloseQuestions);
    return;
  }
  // Closed and deleted windows both count as gone; a single one left visible means that the user
  // chose to stay.
  const bool allGone = std::none_of(FWindowsAsked.begin(), FWindowsAsked.end(), open);
  FWindowsAsked.clear();
  // A window kept by its Cancel keeps the program too, with everything in it.
  if (allGone) {
    // The user had agreed to quit before the wait began, so the exit question is not put a second
    // time.
    FExitConfirmed = true;
    close();
  }
}

void TKestForm::CheckSaveDataSession() {
  // A Cancel here ends the quitting: the released windows stay, and the flags go back so that a
  // later close asks again.
  if (!ActiveData().AskToSaveDataSession()) {
    KeepWindowsAfterAll();
    FExitConfirmed = false;
    FDataSessionHandled = false;
    FClosing = false;
    return;
  }
  ActiveData().CloseActiveData();
  // Set after the data has closed, because ActiveDataClosing resets this flag. The close below
  // then finds the step done.
  FDataSessionHandled = true;
  if (FClosing) close();
}

void TKestForm::AskExitQuestion(bool dontAsk) {
  TCustomMsgRequest question;
  question.Caption = "Closing Kest";
  question.Message = kCloseQuestion;
  question.CheckBoxCaption = "Do not ask me when closing Kest again.";
  question.Checked = dontAsk;
  question.OptionSwitch = true;
  question.CloseQuestion = true;
  if (UI().CustomMessageDlg(question) == mrYes) {
    SetGlobalPreference(kPrefDontAskToExit, question.Checked, "True");
    FExitConfirmed = true;
    close();
  } else {
    SetGlobalPreference(kPrefDontAskToExit, question.Checked, "False");
    FExitConfirmed = false;
    // The other windows may have been released in an earlier step, so a No gives them back as
    // well.
    KeepWindowsAfterAll();
  }
}

void TKestForm::AskCloseWithCalculations() {
  FCloseWithCalculationsConfirmed = true;
  if (AskYesNo("Confirm cancel calculation",
               "At least one calculation is currently running in Kest. Are you sure you want to close Kest?"))
    close();
  else
    KeepWindowsAfterAll();
}

void TKestForm::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open; a posted question may close it later.
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  try {
    TKestIniFile ini(GetPrivateFile(kSessionIniFile, true));
    // Written only when the close goes through, and read back by FormCreate at the next start. A
    // failure to write must not keep the window from closing.
    ini.WriteInteger("TKestForm", "Width", width());
    ini.WriteInteger("TKestForm", "Height", height());
  } catch (const std::exception&) {
  }
  event->accept();
}

// Takes back what FormCreate installed, while the members are still alive. Global hooks go first
// to null or empty, then the links from windows that outlive the members.
void TKestForm::FormDestroy() {
  FClosing = true;
  SetDistCommandDoneHandler(nullptr);
  {
    // The lock guards the recovery file against other users of it. With the error code form, a
    // file that is not there is no failure.
    std::lock_guard<std::mutex> lock(RecoveryFileLock());
    std::error_code ec;
    std::filesystem::remove(GetPrivateFilePath("Private/TreeEditor/recoveryFile.nwk"), ec);
  }
  // Cleared before the preferences close, so that their changes do not rebuild a menu of a window
  // that is going.
  PreferencesMenu().SetOnChanged({});
  ClosePreferences();
  FBackgroundChecks.clear();
  FRecentFiles.reset();
  FJobQueue.reset();
  DeleteTempSpreadsheetFiles();
  // Only this window's own registration is taken back. The facts below and the window tray are
  // tested in the same way, so another owner's entry stays.
  if (ActiveData().Host() == this) ActiveData().SetHost(nullptr);
  RemoveDataShell();
  if (&MainFormFacts() == &ActiveDataFacts()) SetMainFormFacts(nullptr);
  SetHelpBrowserOpener({});
  SetHelpContextOpener({});
  SetWindowNoticeHook({});
  SetWindowsMenuBuilder({});
  if (&WindowTray() == this) SetWindowTray(nullptr);
  // Windows still open are freed after this object's members: their notices must not reach it.
  for (auto& entry : FTrayEntries)
    if (entry.Window) disconnect(entry.Window, nullptr, this, nullptr);
  if (FHelpBrowser) disconnect(FHelpBrowser, nullptr, this, nullptr);
  // Emptied after the links are cut; the buttons themselves are children of the window and are
  // freed with it.
  FTrayEntries.clear();
  // The result menus are freed after this object's members: their going must not reach it.
  for (auto& entry : FIqTreeResults)
    if (entry.Menu) disconnect(entry.Menu, nullptr, this, nullptr);
  FIqTreeResults.clear();
}

void TKestForm::dragEnterEvent(QDragEnterEvent* event) {
  // Any dragged address is accepted at this point; whether it is a local file is looked at when it
  // is dropped.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TKestForm::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  FormDropFiles(files);
}

void TKestForm::FormDropFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  // When several files are dropped, the first is opened and the others are ignored. A folder or a
  // missing file is passed over without a message.
  const std::string fileName = files.first().toStdString();
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return;
    // A FASTA file needs the user's choice of how to open it. The question is posted so that the
    // drop is finished first, and the name is captured by copy because this method has returned by
    // then.
    if (DataFileFormatOfFile(fileName) == dffFasta)
      PostCall([fileName] { ActiveData().AskFastaOpenMode(fileName); });
    else
      ActiveData().OpenDataFileWithPrompt(fileName, ExtractFileExt(fileName), 2);
  } catch (const std::exception& e) {
    ShowFailure("An application error has occurred: ", e);
  }
}

void TKestForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  LayoutStatusBar();
  LayoutBottomPanel();
  // After the layouts have placed the mode label for the new size.
  if (FPrototypeNotice && !FPrototypeNotice->isHidden())
    QTimer::singleShot(0, this, [this] { PlacePrototypeNotice(); });
}

void TKestForm::PlacePrototypeNotice() {
  // In the empty middle under the mode label: at the corner it hid the Analyze button it points to.
  const QPoint label = FModeLabel->mapTo(this, QPoint(0, FModeLabel->height()));
  // Centred, and 16 pixels below the label: in a window 1000 wide a notice of 300 starts at 350. A
  // window narrower than the notice puts it at 0 instead of off the left edge.
  FPrototypeNotice->move(std::max(0, (width() - FPrototypeNotice->width()) / 2), label.y() + 16);
}

// Runs a file dialog for the data layer. The request is changed only if the user accepts, so after
// a false it still holds what the caller put in.
bool TKestForm::ExecuteOpenDataDialog(TOpenDataDialogRequest& request) {
  QStringList filters;
  const QStringList parts = Q(request.Filter).split('|');
  // The filter comes as caption and pattern pairs: Kest|*.kst;*.kdsx becomes Kest (*.kst *.kdsx).
  // A last caption without a pattern is left out.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << parts[i] + " (" + patterns.simplified() + ")";
  }
  QFileDialog dialog(this, Q(request.Title), Q(request.InitialDir));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  // FilterIndex counts from 1, so 2 selects the second filter. With 0 or a number past the end the
  // dialog keeps its own first choice.
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  dialog.setDefaultSuffix(Q(request.DefaultExt));
  if (!request.FileName.empty()) dialog.selectFile(Q(request.FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  request.FileName = dialog.selectedFiles().first().toStdString();
  return true;
}

void TKestForm::PostCall(std::function<void()> call) {
  // Runs the call when control is back in the event loop. Naming this window as context drops the
  // call if the window is destroyed first.
  QTimer::singleShot(0, this, std::move(call));
}

void TKestForm::ProcessPendingMessages() {
  // Carries out deletions requested by deleteLater and nothing else, so no click or repaint slips
  // in between.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TKestForm::SelectGeneticCode() {
  return SelectActiveDataGeneticCode(this);
}

void TKestForm::ShowInStatusBar(const std::string& text) {
  FStatusPanels[1]->setText(Q(text));
}

void TKestForm::ActiveDataClosing() {
  // The answer about saving holds for the data that is closing. If it stayed set, the next data
  // would pass FormCloseQuery without its save question.
  FDataSessionHandled = false;
}

void TKestForm::ActiveDataChanged() {
  UpdateActionsForDataKind();
  // The sequence data explorer does not announce itself: its button joins the tray once the opening that
  // makes it has returned.
  PostCall([this] {
    // Tested when the posted call runs and not before, since the data may have been closed again
    // in the meantime.
    if (!IsPrototyperMode() && ActiveData().HasActiveSequenceData())
      if (QWidget* explorer = SeqDataExplorer()) AddWindowToTray(explorer, true);
  });
}

}  // namespace kest
