// The main window's command availability by data kind and run mode, the help contexts of its commands,
// the painting of its menus, and its data, help and web commands.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <filesystem>

#include "app/HelpBrowserForm.h"
#include "app/ImageForm.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/DrawMenuItems.h"
#include "data/D_InputSeqData.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "external/ui/AppLinkerOptions.h"
#include "formats/ConcatenatedAlignment.h"
#include "formats/ui/InputDataOptionsDlg.h"
#include "formats/ui/SelectGeneticCodeDlg.h"
#include "shell/ActiveData.h"
#include "shell/ActiveDataShell.h"
#include "shell/WindowFactories.h"
#include "shell/ui/BrowserWindows.h"

namespace kest {

namespace {

// Dynamic property that carries a help number on the form, on actions and on menus. An object that
// never got one reads back as 0, and the F1 handling takes 0 to mean "no page of its own".
constexpr const char* kHelpContextProperty = "helpContext";

// Exceptions that IsQuietStop recognises are dropped without a message; any other is shown as the
// prefix followed by its text, so a prefix has to end in its own separator, such as ": ".
void ShowFailure(const std::string& prefix, const std::exception& e) {
  if (!IsQuietStop(e)) UI().ShowErrorMessage(prefix + e.what());
}

// Callers append paths that begin with a slash, so a KEST_NCBI_URL setting should not end in one,
// or the joined address would hold two in a row.
std::string NcbiAddress() {
  return SettingOr("KEST_NCBI_URL", "https://www.ncbi.nlm.nih.gov");
}

// Greyed items highlight too, so that F1 on a command not open for the data still opens its page.
class TMainMenuStyle : public TMenuRendererStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // The F1 code in eventFilter asks a menu for its active action. Without this answer a greyed
    // item may never become the active one, and F1 would then open the menu's page instead of the
    // item's.
    if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return TMenuRendererStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

std::string TKestForm::NcbiQueryAddress() {
  return NcbiAddress() + "/nucleotide/";
}

// The address stops right after the QUERY parameter, and BLASTActionExecute opens it as it stands,
// so the search page starts without a sequence.
std::string TKestForm::NcbiBlastAddress() {
  return NcbiAddress() + "/blast/Blast.cgi?PROGRAM=blastn&PAGE_TYPE=BlastSearch&QUERY=";
}

std::string TKestForm::NcbiHomeAddress() {
  return NcbiAddress() + "/";
}

std::string TKestForm::QuarvestAddress() {
  return SettingOr("KEST_QUARVEST_URL", "https://quarvest.example.org/");
}

// Finds the code behind a command by its action name, trying in turn the form's own methods, the
// tool windows, the genetic code dialog and the aligner option savers. An unknown name gives an
// empty function, which a caller must test for, since calling it would throw. Closures that
// capture the form are valid only while the form lives.
std::function<void()> TKestForm::ToolCommand(const std::string& name) {
  const struct {
    const char* Name;
    void (TKestForm::*Run)();
  } commands[] = {{"QueryDatabankAction", &TKestForm::QueryDatabankActionExecute},
                  {"BLASTAction", &TKestForm::BLASTActionExecute},
                  {"ShowWebBrowserAction", &TKestForm::ShowBrowserActionExecute},
                  {"CitationAction", &TKestForm::CitationBtnClick},
                  {"WorkflowToolsAction", &TKestForm::OpenWorkflowTools},
                  {"ConcatenateFilesAction", &TKestForm::PostConcatenateFiles}};
  // The member pointer is copied into the closure because the table is a local array that is gone
  // once this function returns.
  for (const auto& c : commands)
    if (name == c.Name) return [this, run = c.Run] { (this->*run)(); };
  // Windows of other parts of the program; the posted ones open after the menu has closed.
  const struct {
    const char* Name;
    TToolWindowKind Kind;
    bool Posted;
    const char* Prefix;
  } windows[] = {
      {"BuildAlignmentAction", twBuildAlignment, true,
       "Application error when activating the Alignment Explorer: "},
      {"OpenAlignmentAction", twAlignmentSession, true,
       "An application error occurred when activating the Alignment Explorer: "},
      {"EditSequencerAction", twTraceEditor, true, "An error has occurred: "},
      {"ThirdPartyToolsAction", twWebTools, false, "On no! An error has occurred: "},
      {"DataPrinterSetupAction", twPrinterSetup, false, "An error occurred when setting up a printer: "}};
  for (const auto& w : windows) {
    if (name != w.Name) continue;
    return [this, w] {
      // The row is captured by value, since a posted call runs after both this closure and the
      // table's function have returned. The try block sits inside for the same reason: an
      // exception thrown in a posted call could no longer reach a handler around the PostCall
      // line.
      const auto open = [w] {
        try {
          OpenToolWindow(w.Kind);
        } catch (const std::exception& e) {
          ShowFailure(w.Prefix, e);
        }
      };
      if (w.Posted)
        PostCall(open);
      else
        open();
    };
  }
  // The false says the request does not come from the data menu, so with no data loaded the user
  // gets a message instead of silence.
  if (name == "SelectGeneticCodeAction") return [this] { SelectGeneticCodeActionExecute(false); };
  // The prototype-mode align commands save the aligner's options as an analysis-options file.
  const struct {
    const char* Name;
    bool Muscle;
    TSnTokenCode Kind;
  } aligners[] = {
      {"AlignDnaMuscleAction", true, snNucleotide},  {"AlignCodonsMuscleAction", true, snCoding},
      {"AlignProteinMuscleAction", true, snProtein}, {"AlignDnaClustalAction", false, snNucleotide},
      {"AlignCodonsClustalAction", false, snCoding}, {"AlignProteinClustalAction", false, snProtein}};
  for (const auto& a : aligners) {
    if (name != a.Name) continue;
    // Nothing of the form is captured, and the options manager lives only for the one save. As an
    // example, AlignCodonsClustalAction has Muscle false and Kind snCoding, so it ends in
    // SaveClustalOptionsToKao(snCoding).
    return [a] {
      TApplinkOptionsManager manager;
      if (a.Muscle)
        manager.SaveMuscleOptionsToKao(a.Kind);
      else
        manager.SaveClustalOptionsToKao(a.Kind);
    };
  }
  return nullptr;
}

// Queued like the posted windows in ToolCommand, because DoConcatenateFiles goes straight into
// modal questions and a folder dialog.
void TKestForm::PostConcatenateFiles() {
  PostCall([this] { DoConcatenateFiles(); });
}

void TKestForm::BugReportBtnClick() {
  try {
    const std::string address = ProductWebsiteUrl() + "/bugs";
    // openUrl reports failure by returning false. Turning that into an exception lets it share the
    // one message below with anything thrown earlier; the address in the exception is not shown.
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(address)))) throw EKestError(address);
  } catch (const std::exception&) {
    UI().ShowErrorMessage("Oh no! An error occurred so that the requested operation could not be completed");
  }
}

// The action is used without a null test, so the name has to be one that Action can find. Enabling
// commands through here rather than by setEnabled keeps the notBuilt rule in force.
void TKestForm::SetCommandEnabled(const char* name, bool on) {
  QAction* a = Action(QString::fromLatin1(name));
  // A command whose run is not in this build stays greyed whatever the data.
  a->setEnabled(on && !a->property("notBuilt").toBool());
}

// Works out the state of every listed command afresh from the data kind, the mode, the coding flag
// and the too-large flag. It keeps no memory of earlier states, so it has to run again after one
// of those inputs changes, as SetRunMode does at its end.
void TKestForm::UpdateActionsForDataKind() {
  const int k = ActiveData().DataType();
  const bool proto = IsPrototyperMode();
  // For protein data this is true while notProtDistTree is false, so PairwiseDistanceAction is on
  // and TransitionBiasAction off. For distance or tree data both are false. A kind outside these
  // three, snNoToken included, passes both tests.
  const bool notDistTree = k != snDistance && k != snTree;
  const bool notProtDistTree = notDistTree && k != snProtein;
  // The codon tests depend on this flag only in prototyper mode, while the codon align commands
  // need it in either mode. With nucleotide data in prototyper mode and the flag false, the DNA
  // align commands are on but the codon tests and codon align commands are off.
  const bool coding = FPrototyperCodingData;
  const struct {
    std::vector<const char*> Names;
    bool On;
  } rows[] = {
      {{"CloseDataAction", "OpenTreeSessionAction", "EditTreeAction", "DisplayNewickTreeAction",
        "GeneDupsAction", "DiagnoseMutationAction"},
       !proto},
      // File > Open stays live in prototyper mode to say what unlocks it.
      {{"DataOpenAFileAction"}, true},
      // The statistics also stay off while the data are too large to show.
      {{"AminoAcidCompAction", "NucleotideCompAction", "CodonUsageAction"},
       !proto && !FDataTooLargeToDisplay},
      {{"AlignDnaMuscleAction", "AlignDnaClustalAction"}, k == snNucleotide},
      {{"AlignProteinMuscleAction", "AlignProteinClustalAction"}, k == snProtein},
      {{"AlignCodonsMuscleAction", "AlignCodonsClustalAction"}, coding && notProtDistTree},
      {{"FindBestDNAAction", "SubstitutionMatrixAction", "DisparityIndexAction", "CompositionDistanceAction",
        "PatternDisparityAction", "TajimaRateTestAction", "DeduRodaMLAction", "MolecularClockTestAction",
        "RizivozMlMenuItem", "RizivozMLMenu2", "RidtMLMenuItem", "RidtMlMenu2"},
       notDistTree},
      {{"TransitionBiasAction", "MCLMatrixAction", "MCLBiasAction"}, notProtDistTree},
      {{"PairwiseDistanceAction", "MeanDiversityWithinAction", "MeanDiversityEntireAction",
        "MeanDiversityInterPopAction", "CoefficientOfDifferentiationAction", "ConstructMLTreeAction",
        "ConstructMPTreeAction", "AnalyzeTreeMLAction", "AnalyzeTreeMPAction", "AncestralSeqsMLAction",
        "AncestralSeqsMPAction", "GammaParameterMLAction", "PositionByPositionRatesMLAction"},
       notDistTree},
      // The group means also take a distance matrix, so distance data keep them.
      {{"OverallMeanDistanceAction", "WithinMeanDistanceAction", "BetweenMeanAction", "NetMeanAction",
        "ConstructNJTreeAction", "ConstructMETreeAction", "ConstructUPGMATreeAction", "AnalyzeTreeLSAction",
        "RizivozOlsMenuItem", "RizivozOLSMenu2", "RidtLsMenuItem", "RidtOLSMenu2"},
       k != snTree},
      {{"CodonZTestAction", "CodonFisherTestAction"}, (!proto || coding) && notProtDistTree},
      {{"TajimaNeutralityTestAction"}, k != snTree && !(proto && k == snDistance)},
      {{"DeduRodaBlensAction"}, k == snTree},
      {{"RizivozBlensMenuItem", "RizivozBLensMenu2", "RidtBlensMenuItem", "RidtBlensMenu2"},
       k == snTree || !proto},
      {{"PredictLivingSequenceAction"}, IsDeveloper() && notDistTree},
      {{"ThirdPartyToolsAction"}, IsDeveloper()},
      {{"IQTREETreeInfAction", "IQTREEModelSelAction"}, IsIQTreeEnabled()},
  };
  for (const auto& row : rows)
    for (const char* name : row.Names) SetCommandEnabled(name, row.On);
  // This command disappears altogether for users who are not developers, whereas
  // ThirdPartyToolsAction is only greyed by its row above.
  Action("PredictLivingSequenceAction")->setVisible(IsDeveloper());
}

// A button that cannot be found under its name is skipped, so this also works with a tool bar that
// lacks some of them.
void TKestForm::UpdatePrototyperButtons() {
  const bool proto = IsPrototyperMode();
  for (const char* name : {"DataBtn", "ExamplesBtn", "DiagnoseBtn"})
    if (auto* button = findChild<QToolButton*>(QString::fromLatin1(name))) button->setEnabled(!proto);
}

// The data sets say through the shell whether the active data are too large for the statistics; the main
// window of the moment keeps its flag from that, on the window thread. One shell for the process, over the
// one installed before it, so that no shell ever forwards to a window's freed member.
namespace {
// Passes each call on to the shell below it and adds work of its own only in
// SetCompositionStatsRunning. Install has to come before any other use, as it supplies the shell
// that the calls go to.
class TMainFormDataShell : public IActiveDataShell {
 public:
  std::string GetActiveDataFileName() const override { return Previous().GetActiveDataFileName(); }
  std::string GetActiveDataTitle() const override { return Previous().GetActiveDataTitle(); }
  std::string GetActiveDataDescription() const override { return Previous().GetActiveDataDescription(); }
  void SetCompositionStatsRunning(bool running) override {
    Previous().SetCompositionStatsRunning(running);
    // Using the application object as context runs the lambda on the main thread: at once when
    // already there, otherwise queued. The form is looked up inside the lambda, when it runs, so a
    // window that went away in the meantime is simply not updated.
    QMetaObject::invokeMethod(qApp, [running] {
      if (TKestForm* form = KestForm()) form->SetDataTooLargeToDisplay(running);
    });
  }
  bool CompositionStatsRunning() const override { return Previous().CompositionStatsRunning(); }
  void Install() {
    // A second Install must do nothing. Without this test FPrevious would come to point at this
    // very shell, and each forwarded call would recurse without end.
    if (&ActiveDataShell() == this) return;
    FPrevious = &ActiveDataShell();
    SetActiveDataShell(this);
  }
  void Remove() {
    // Steps aside only while this shell is the active one. If another shell was installed on top
    // later, putting FPrevious back would throw that one out as well.
    if (&ActiveDataShell() == this) SetActiveDataShell(FPrevious);
  }

 private:
  // Null until Install has run. Remove leaves the pointer in place, so a caller that still holds
  // this shell goes on reaching the earlier one.
  IActiveDataShell& Previous() const { return *FPrevious; }
  IActiveDataShell* FPrevious = nullptr;
};

TMainFormDataShell& MainFormDataShell() {
  static TMainFormDataShell shell;
  return shell;
}
}  // namespace

void TKestForm::InstallDataShell() {
  MainFormDataShell().Install();
}

void TKestForm::RemoveDataShell() {
  MainFormDataShell().Remove();
}

// The flag is stored as well as applied, so the next UpdateActionsForDataKind gives the same
// result. The condition repeats that method's row for the three statistics commands, and the two
// have to be changed together.
void TKestForm::SetDataTooLargeToDisplay(bool flag) {
  FDataTooLargeToDisplay = flag;
  FDataTooLargeShown = flag;
  for (const char* name : {"NucleotideCompAction", "AminoAcidCompAction", "CodonUsageAction"})
    SetCommandEnabled(name, !flag && !IsPrototyperMode());
}

// Undoes SwitchToPrototyperMode: mode flag, question before closing, recent files and the Align
// button's menu. Neither method refreshes the commands; SetRunMode does that after calling them.
void TKestForm::SwitchToAnalyzeMode() {
  SetIsPrototyperMode(false);
  SetAsksWindowsBeforeClosing(this, true);
  HideRecentFilesMenu(false);
  if (auto* align = findChild<QToolButton*>(QStringLiteral("AlignBtn"))) align->setMenu(FAlignPopupMenu);
}

void TKestForm::SwitchToPrototyperMode() {
  HideRecentFilesMenu(true);
  SetIsPrototyperMode(true);
  // Closing in this mode asks no window: a window that keeps work asks on its own.
  SetAsksWindowsBeforeClosing(this, false);
  if (auto* align = findChild<QToolButton*>(QStringLiteral("AlignBtn"))) align->setMenu(FAlignProtoPopupMenu);
}

// Moves between analyze mode (0), prototyper mode (1) and the workflow designer (2). Modes 1 and 2
// both turn prototyper mode on and need a data kind; when none is chosen the form falls back to
// mode 0. Apart from the early return, each path ends by refreshing the run mode buttons, the
// commands and the tool buttons.
void TKestForm::SetRunMode(int mode) {
  if (FRunMode == 0 && mode == 1 && ActiveData().HasActiveData()) {
    const int answer =
        UI().MessageDlg("",
                        "Switching to prototyper mode will require that the active data file be "
                        "closed. Close the current active data file?",
                        mtConfirmation, {mbYes, mbCancel}, mbYes);
    // Either a refusal or a close that did not go through stops the switch. FRunMode has not been
    // touched yet, so the form remains in mode 0 with its data.
    if (answer != mrYes || !ActiveData().CloseDataCommand()) {
      ShowRunModeButtons();
      return;
    }
  }
  // A mode above 2 is not stored and matches neither branch below, so such a call only refreshes
  // the buttons and commands.
  if (mode <= 2) FRunMode = mode;
  if (mode == 0) {
    // Has to be tested before SwitchToAnalyzeMode, which clears the prototyper flag. Data are
    // closed only when leaving prototyper mode; choosing mode 0 while already in it keeps the
    // loaded data.
    if (IsPrototyperMode() && ActiveData().HasActiveData()) ActiveData().CloseActiveData();
    SwitchToAnalyzeMode();
  } else if (mode == 1 || mode == 2) {
    // The designer keeps its graph for the whole run, and the graph's steps were set up for the kind of data
    // first chosen: opening it again asks nothing.
    int choice = mode == 2 ? FWorkflowDataChoice : -1;
    if (choice < 0) {
      TProtoDataTypeDlg prompt(this, mode == 2);
      // Cancelling leaves the choice negative, which the test below treats as no choice. Index 0
      // is a valid answer, hence the comparison with >= 0 there.
      if (prompt.exec() == QDialog::Accepted) choice = prompt.DataTypeComboBox->currentIndex();
    }
    if (choice >= 0) {
      if (mode == 2) FWorkflowDataChoice = choice;
      if (ActiveData().DataType() == snTree) ActiveData().SetDataType(snNoToken);
      SwitchToPrototyperMode();
      ApplyPrototyperDataType(choice);
    } else {
      // Only the designer explains what is missing; cancelling the prompt in mode 1 goes back to
      // analyze mode without a word.
      if (mode == 2)
        UI().ShowMessage(
            "Please click the \"Prototype\" button and select an input data type to work with. Otherwise, "
            "the "
            "DurIdiza system will not work optimally");
      // Back in analyze mode, the next switch asks about the data again.
      FRunMode = 0;
      SwitchToAnalyzeMode();
    }
  }
  ShowRunModeButtons();
  // Comes after the branches because it reads the mode, data kind and coding flag that they may
  // have changed.
  UpdateActionsForDataKind();
  UpdatePrototyperButtons();
}

void TKestForm::OpenWorkflowTools() {
  // When the designer's mode is already on, SetRunMode is skipped and the data kind is left as it
  // is.
  if (FRunMode != 2) SetRunMode(2);
  // The workflow window reads the data kind and coding flag it is given from the main window.
  if (IsPrototyperMode()) OpenToolWindow(twWorkflowTools);
}

// Gives the form, the listed commands and the data menu their help numbers, then hooks the menus
// so that eventFilter sees their key presses. The actions and menus must exist by now: a menu
// created later gets no filter from here, and F1 in it would not reach this code.
void TKestForm::AssignHelpContexts() {
  setProperty(kHelpContextProperty, kFormHelpContext);
  const struct {
    int Context;
    std::vector<const char*> Names;
  } rows[] = {
      {3003, {"ExportDataAction"}},
      {3004, {"CloseDataAction"}},
      {3006, {"ConvertToKestFormatAction"}},
      {3007, {"DataPrinterSetupAction"}},
      {3008, {"DataExitAction"}},
      {3010, {"ExploreDataAction"}},
      {3011, {"SelectTaxaGroupAction"}},
      {3013, {"SelectGeneDomainAction"}},
      {3014, {"SelectGeneticCodeAction"}},
      {3021, {"PairwiseDistanceAction"}},
      {3022, {"OverallMeanDistanceAction"}},
      {3023, {"WithinMeanDistanceAction"}},
      {3024, {"BetweenMeanAction"}},
      {3025, {"NetMeanAction"}},
      {3026,
       {"MeanDiversityWithinAction", "MeanDiversityEntireAction", "MeanDiversityInterPopAction",
        "CoefficientOfDifferentiationAction"}},
      {3027, {"PatternDisparityAction", "CompositionDistanceAction", "DisparityIndexAction"}},
      {3030, {"ConstructUPGMATreeAction"}},
      {3031, {"ConstructNJTreeAction"}},
      {3032, {"ConstructMETreeAction"}},
      {3033, {"ConstructMPTreeAction"}},
      {3034, {"OpenTreeSessionAction"}},
      {3038, {"TajimaRateTestAction"}},
      {3040, {"TajimaNeutralityTestAction"}},
      {3041, {"CodonFisherTestAction"}},
      {3042, {"CodonZTestAction"}},
      {3044, {"BuildAlignmentAction"}},
      {3045, {"OpenAlignmentAction"}},
      {3046, {"QueryDatabankAction"}},
      {3047, {"BLASTAction"}},
      {3048, {"KESTBrowserAction", "ShowWebBrowserAction"}},
      {3049, {"EditSequencerAction"}},
      {3059, {"MolecularClockTestAction"}},
      {3060, {"MCLMatrixAction"}},
      {3061, {"MCLBiasAction"}},
      {3062, {"AnalyzeTreeLSAction"}},
      {3065, {"OpenFileAction", "DataOpenAFileAction"}},
      {3066, {"SaveDataAction"}},
      {3067, {"ConstructMLTreeAction"}},
      {3068, {"AncestralSeqsMLAction"}},
      {3069, {"AncestralSeqsMPAction"}},
      {3070, {"FindBestDNAAction"}},
      {3071, {"SubstitutionMatrixAction"}},
      {3072, {"TransitionBiasAction"}},
      {3073, {"GammaParameterMLAction"}},
      {3074, {"AnalyzeTreeMLAction"}},
      {3075, {"AnalyzeTreeMPAction"}},
      {3076, {"PositionByPositionRatesMLAction"}},
      {3526, {"NucleotideCompAction"}},
      {3528, {"CodonUsageAction"}},
      {3529, {"AminoAcidCompAction"}},
      {5000, {"OpenTextEditorAction"}},
  };
  // Several commands may share one page; the four diversity commands, for instance, all carry
  // 3026. The number sits on the action itself, so it holds in whichever menu the action appears.
  for (const auto& row : rows)
    for (const char* name : row.Names)
      Action(QString::fromLatin1(name))->setProperty(kHelpContextProperty, row.Context);
  // Serves as the fallback for this menu: F1 on an item without a number, or with no item
  // highlighted, opens 3009.
  if (auto* data = findChild<QMenu*>(QStringLiteral("DataPopupMenu")))
    data->setProperty(kHelpContextProperty, 3009);
  // F1 on a highlighted menu item opens its command's page, else the menu's.
  for (QMenu* menu : findChildren<QMenu*>()) menu->installEventFilter(this);
}

// Gives 0 both for a null action, as when no menu item is highlighted, and for an action without a
// number.
int TKestForm::HelpContextOf(const QAction* action) {
  return action ? action->property(kHelpContextProperty).toInt() : 0;
}

// Sees the events of the objects it was installed on. Returning true swallows an event, which
// happens for those PanelEvent takes and for F1 in a menu. The close handling only watches: the
// event still travels on to the window.
bool TKestForm::eventFilter(QObject* watched, QEvent* event) {
  if (PanelEvent(watched, event)) return true;
  if (event->type() == QEvent::Close && watched == FSlacWindow) OnSlacWindowClosed();
  if (event->type() == QEvent::Close && watched->isWidgetType()) {
    // Whether the close goes through is known once the window has answered it.
    QPointer<QWidget> window(static_cast<QWidget*>(watched));
    // A zero delay runs the check on a later turn of the event loop. A window that refused to
    // close is still visible then and keeps its tray button; one that is hidden loses it. With the
    // form as context, the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, [this, window] {
      if (window && !window->isVisible() && FindTrayButton(window)) RemoveWindowFromTray(window);
    });
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      // The search goes from the item to the menu to the form. An item numbered 3004 opens that
      // page in any menu; an unnumbered item in the data menu gives 3009; in a menu without a
      // number it gives kFormHelpContext.
      int context = HelpContextOf(menu->activeAction());
      if (context == 0) context = menu->property(kHelpContextProperty).toInt();
      if (context == 0) context = kFormHelpContext;
      ShowHelpPage(HelpTopicForContext(context));
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Does nothing for a null menu or while there is no main form. The child search is recursive, so
// submenus nested at any depth are included.
void TKestForm::AssignMenuDrawHandlers(QMenu* menu) {
  if (!menu || !KestForm()) return;
  OwnerDrawPopupMenu(menu);
  for (QMenu* sub : menu->findChildren<QMenu*>()) OwnerDrawPopupMenu(sub);
}

void TKestForm::OwnerDrawMenus() {
  FMenuStyle = new TMainMenuStyle();
  // QWidget::setStyle does not take ownership of a style, so the form is made its parent and keeps
  // it alive for the menus that use it.
  FMenuStyle->setParent(this);
  // Every other window's menus draw through this one renderer.
  SetSharedMenuStyle(FMenuStyle);
  menuBar()->setStyle(FMenuStyle);
  // The menu bar's own menus draw as the main menu; the drop-downs of the buttons as pop-up menus.
  for (QAction* top : menuBar()->actions()) {
    if (QMenu* menu = top->menu()) {
      menu->setStyle(FMenuStyle);
      // A style set on a widget is not passed on to its child widgets, so every submenu has to be
      // given it separately.
      for (QMenu* sub : menu->findChildren<QMenu*>()) sub->setStyle(FMenuStyle);
    }
  }
  // Menus of the menu bar can be direct children of the form too. Those already carry FMenuStyle
  // from the loop above and are left out here, which is why that loop has to run first.
  for (QMenu* menu : findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
    if (menu->style() != FMenuStyle) AssignMenuDrawHandlers(menu);
}

// Lets the user pick a code table and stores it both in the active data and in the sequence data
// object, which holds its own copy. With no data loaded, a call from the data menu returns
// silently.
void TKestForm::SelectGeneticCodeActionExecute(bool fromDataMenu) {
  try {
    if (!ActiveData().HasActiveData()) {
      if (!fromDataMenu)
        UI().ShowMessage("Please load a sequence alignment in order to select a genetic code table");
      return;
    }
    TSelectGeneticCodeDlg dlg(this);
    const std::string start =
        ActiveData().CodeTableName().empty() ? "Standard" : ActiveData().CodeTableName();
    dlg.SetCodeTableName(start);
    // A cancelled dialog may hold a half-made selection. Setting it back to the starting name lets
    // the lines below run unchanged and store the table the dialog opened with, which is Standard
    // if none was named before.
    if (dlg.exec() != QDialog::Accepted) dlg.SetCodeTableName(start);
    ActiveData().SetCodeTableName(dlg.GetCodeTableName());
    ActiveData().SetCodeTable(dlg.GetCodeTable());
    // Name and table are kept twice and must agree, so both are written here too. Data without
    // such an object, for which the pointer is null, need only the settings above.
    if (auto* data = ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData)) {
      data->CodeTableName = dlg.GetCodeTableName();
      data->SetCodeTable(dlg.GetCodeTable());
      // An open explorer has to be told, or it would go on showing data worked out with the former
      // table.
      if (ActiveData().HasActiveSequenceData() && SeqDataExplorer()) SeqDataExplorer()->ApplyDataChanges();
    }
  } catch (const std::exception& e) {
    ShowFailure(fromDataMenu ? "Oh no! An error has occurred: "
                             : "Oh no! An error occurred when selecting a genetic code: ",
                e);
  }
}

void TKestForm::DoConcatenateFiles() {
  try {
    if (ActiveData().HasActiveData()) {
      if (!AskYesNo("Close Active Data?", "The active data file must be closed first. Continue?")) return;
      CloseDataActionExecute();
      // Closing can be called off on the way, so the data are checked again, and the concatenation
      // is given up if they are still there.
      if (ActiveData().HasActiveData()) return;
    }
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select a Directory Containing Files To Concatenate"),
        QString::fromStdString(std::filesystem::current_path().string()));
    // An empty path means the folder dialog was cancelled; nothing has been started yet, so no
    // message is needed.
    if (folder.isEmpty()) return;
    // A member owns the progress object so that it outlives this call. Starting another
    // concatenation destroys the previous one, and the raw pointer has to be renewed with it.
    FConcatenationProgressOwned = std::make_unique<TRuntimeProgress>();
    FConcatenationProgress = FConcatenationProgressOwned.get();
    LaunchAlignmentConcatenation(folder.toStdString(), FConcatenationProgress);
  } catch (const std::exception& e) {
    // Tested ahead of the general case so that a cancelled run gets its own message instead of
    // being handled as an error.
    if (dynamic_cast<const EAbort*>(&e))
      UI().ShowMessage("Alignment concatenation cancelled");
    else
      ShowFailure("An application error has occurred: ", e);
  }
}

// Asks whether to save the data session, then closes the data. The third and fourth texts label
// Yes and No; a fifth labels Cancel and selects the form of the question that can be called off.
// Any other count is reported and changes nothing.
void TKestForm::CheckSaveDataSession(const std::vector<std::string>& texts) {
  if (texts.size() != 4 && texts.size() != 5) {
    UI().ShowMessage(Format("expected 4 or 5 parameters in \"CheckSaveDataSession\" but got %d",
                            static_cast<int>(texts.size())));
    return;
  }
  if (texts.size() == 4) {
    const int answer =
        UI().QuestionDlg(texts[0], texts[1], mtCustom, {{mrYes, texts[2]}, {mrNo, texts[3]}}, mrYes);
    if (answer == mrYes) ActiveData().SaveDataSession(false);
    // Set before close() is called, so the flag already stands when the form's closing runs.
    FDataSessionHandled = true;
    ActiveData().CloseActiveData();
    if (FClosing) close();
    return;
  }
  const int answer = UI().QuestionDlg(texts[0], texts[1], mtCustom,
                                      {{mrYes, texts[2]}, {mrNo, texts[3]}, {mrCancel, texts[4]}}, mrYes);
  // Whatever is neither Yes nor No counts as Cancel. All three closing flags are cleared, so the
  // exit is called off, and the data stay open and unsaved.
  if (answer != mrYes && answer != mrNo) {
    FExitConfirmed = false;
    FDataSessionHandled = false;
    FClosing = false;
    return;
  }
  if (answer == mrYes) ActiveData().SaveDataSession(true);
  ActiveData().CloseActiveData();
  FStatusPanels[1]->clear();
  FDataSessionHandled = true;
  // During an exit the flag stays set while the form closes. Otherwise only the data were closed,
  // and it is cleared so that it does not carry over to the next session.
  if (FClosing)
    close();
  else
    FDataSessionHandled = false;
}

// Fills one request for the three web commands below. Exceptions are left to those callers, since
// each has its own wording for a failure.
QWidget* TKestForm::OpenWebPage(int mode, const std::string& url, const std::string& tab, bool browsing,
                                const std::string& title) {
  TBrowserWindowRequest request;
  request.Mode = mode;
  request.Owner = this;
  request.Url = url;
  request.TabCaption = tab;
  request.Browsing = browsing;
  request.Title = title;
  return OpenBrowserWindow(request, url);
}

void TKestForm::QueryDatabankActionExecute() {
  try {
    OpenWebPage(bmWebWindow, NcbiQueryAddress(), "NCBI", false);
  } catch (const std::exception& e) {
    ShowFailure("An application error occurred when displaying the web browser: ", e);
  }
}

void TKestForm::BLASTActionExecute() {
  try {
    OpenWebPage(bmWebWindow, NcbiBlastAddress(), "BLAST", false);
  } catch (const std::exception& e) {
    ShowFailure("Oh no! An error occurred when displaying the web browser: ", e);
  }
}

void TKestForm::ShowBrowserActionExecute() {
  try {
    // Unlike the two commands above, this one passes true for browsing, as it opens the site's
    // home page rather than one particular service.
    OpenWebPage(bmWebWindow, NcbiHomeAddress(), "NCBI", true);
  } catch (const std::exception& e) {
    ShowFailure("Oh no! An error occurred when launching the internal web browser: ", e);
  }
}

void TKestForm::CitationBtnClick() {
  try {
    TStringList page;
    BuildCitationHtml(page);
    TBrowserWindowRequest request;
    request.Mode = bmCitation;
    request.Owner = this;
    // The page is built in memory and handed over as text, so the request carries no address.
    request.Html = page.Text();
    request.Title = "Citation";
    request.Width = 750;
    request.Height = 375;
    // With no opener installed, the request still goes out but its null result is not treated as
    // an error. Once there is an opener, a null window means the page failed to open and is
    // reported below.
    if (!HasBrowserWindowOpener()) {
      OpenBrowserWindow(request, "the citation page");
      return;
    }
    if (!OpenBrowserWindow(request, "the citation page"))
      throw EKestError("Failed to create chromium browser");
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
}

void TKestForm::ApplyScreenScaleForDpi(double pixelsPerInch) {
  // Densities of 96 or less count as scale 1, so 72 gives 1.0 and not 0.75, while 144 gives 1.5.
  const double scale = pixelsPerInch > 96.0 ? pixelsPerInch / 96.0 : 1.0;
  // There is no branch back: a later call with a lower density leaves the large images in place.
  if (ScaleAbove125(scale)) {
    SetLargeImages(true);
    SetStretchedImages(false);
  }
}

}  // namespace kest
