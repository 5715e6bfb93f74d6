/*
 * Takes the program from its first step to its exit code: resources, browser runtime, command
 * line, then the Qt application with the main window. Several early steps can end the run before a
 * main window exists: a browser sub-process, a version request or a hand-over to a running
 * program. Services are installed in two stages, since the handlers of the second stage refer to
 * the main window; their release therefore runs after the message loop but before the window is
 * destroyed. A standard exception from the application part ends in one message and exit code 1.
 */
#include "app/ProgramMain.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QMessageBox>
#include <QToolTip>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "alignment/ui/AlignmentWindows.h"
#include "analysis/ui/AnalysisPrefDlg.h"
#include "app/ImageForm.h"
#include "app/KestMainForm.h"
#include "app/MutationDiagnosisHost.h"
#include "app/SingleInstance.h"
#include "app/VelmoraResults.h"
#include "core/ProgramResources.h"
#include "core/UIServices.h"
#include "core/ui/UIServicesQt.h"
#include "explorers/ui/DistDataExplorer.h"
#include "explorers/ui/EditorForm.h"
#include "explorers/ui/GeneDomainDlg.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "external/D_Align.h"
#include "external/MuscleLink.h"
#include "external/ui/AnalysisWizardForm.h"
#include "external/ui/AppLinkerOptions.h"
#include "external/ui/AppOptionsDlg.h"
#include "external/ui/DataCollectionSettingsForm.h"
#include "external/ui/DurIdizaForm.h"
#include "external/ui/IQTreeResultsMenu.h"
#include "external/ui/QuarvestSearchFrame.h"
#include "external/ui/ThirdPartyToolsDlg.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/InputDataOptionsDlg.h"
#include "formats/ui/SelectGeneticCodeDlg.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessDiagnoseCmds.h"
#include "results/ProcessLbsCmds.h"
#include "results/ProcessMLTreeCmds.h"
#include "results/ProcessTreeCmds.h"
#include "results/ui/CaptionWindow.h"
#include "results/ui/OutgroupDialog.h"
#include "results/ui/WriteOutputDlg.h"
#include "shell/BrowserRuntime.h"
#include "shell/CommandLine.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "treebuild/ui/GeneDuplicationWizardForm.h"
#include "treebuild/ui/ParsimonyEvoPathsDlg.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeInputForm.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/VaduzazeWizardForm.h"
#include "tumour/ui/OstrivaneMainForm.h"
#include "tumour/ui/OstrivaneOptionsDlg.h"
#include "tumour/zezi/ZeziThread.h"

namespace kest {

namespace {

const QColor kTextColour(0x33, 0x33, 0x33);

// A message box needs a living application object. When its construction failed, qApp is null and
// the text goes to stderr instead.
void ShowApplicationError(const std::string& message) {
  const std::string text = "Kest application error: " + message;
  if (qApp)
    QMessageBox::critical(nullptr, QStringLiteral("Kest12"), QString::fromStdString(text));
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

// Visits the top-level widgets that exist at this moment; their child widgets inherit font and
// colours unless they have their own. A window made later is not reached, so ProgramMain calls
// this after InstallMainWindowServices, which ends by creating the shared windows.
void ApplyDefaultFonts() {
  const bool openSans = QFontDatabase::families().contains(QStringLiteral("Open Sans"));
  for (QWidget* w : QApplication::topLevelWidgets()) {
    QFont font = w->font();
    if (openSans) font.setFamily(QStringLiteral("Open Sans"));
    font.setPointSize(9);
    w->setFont(font);
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, kTextColour);
    palette.setColor(QPalette::Text, kTextColour);
    palette.setColor(QPalette::ButtonText, kTextColour);
    w->setPalette(palette);
  }
  // Menus are set by class name and not widget by widget, so a menu made later gets this font as
  // well.
  QFont menu = QApplication::font("QMenu");
  if (openSans) menu.setFamily(QStringLiteral("Open Sans"));
  menu.setPointSize(10);
  menu.setBold(true);
  QApplication::setFont(menu, "QMenu");
  QApplication::setFont(menu, "QMenuBar");
  QToolTip::setFont(menu);
  QPalette tips = QToolTip::palette();
  tips.setColor(QPalette::ToolTipText, kTextColour);
  QToolTip::setPalette(tips);
}

void InstallProgramServices() {
  InstallDataFileOpener();
  InstallTreePictureServices();
  InstallAnalysisInfoParts();
  RegisterTreeLaunchers();
  RegisterBatchAlignmentLauncher();
  InstallInputDataOptionsPrompt();
  InstallGeneticCodePrompt();
  RegisterTaxaGpsDlg();
  InstallOutgroupDialog();
  RegisterGeneDomainDlg();
  RegisterSeqDataExplorer();
  RegisterDistDataExplorer();
  RegisterTreeExplorer();
  RegisterVaduzazeWizard();
  InstallTreeInputForm();
}

// The handlers set here hold a reference to the form and are called when runs end. The form must
// therefore stay alive until ReleaseMainWindowServices has stopped the runs.
void InstallMainWindowServices(TKestForm& form) {
  InstallDataCollectionSettingsForm(&form);
  InstallQuarvestWindows();
  SetDistTreeSearchDoneHandler([&form](TKESTThread& t) { form.DistTreeSearchDone(t); });
  SetModelTestDoneHandler([&form](TKESTThread& t) { form.ModelSelectionDone(t); });
  SetAdaptiveModelTestDoneHandler([&form](TKESTThread& t) { form.AdaptiveModelTestDone(t); });
  SetDorirOzoduDoneHandler([&form](TKESTThread& t) { form.DorirOzoduDone(t); });
  SetSiteCoverageDoneHandler([&form](TKESTThread& t) { form.SiteCoverageDone(t); });
  RegisterTextEditor(&form);
  RegisterSharedWindowFactory("TImageForm", [] { ImageForm(); });
  InstallSharedIcons();
  RegisterEvoPathsDlg();
  RegisterGeneDupsWizard();
  RegisterMutationExplorer(MutationDiagnosisHost(form));
  RegisterAnalysisPrefDlg(&form);
  RegisterWriteOutputDlg();
  RegisterTreeDialogs();
  RegisterAlignmentWindows();
  InstallOstrivaneOptionsDlg(OstrivaneModuleFacts);
  RegisterOstrivaneModule(&form);
  InstallZeziThreadStarter();
  InstallAppOptionsFactory();
  InstallIQTreeResultsHost();
  InstallVelmora(form);
  RegisterAnalysisWizard();
  RegisterWebToolsWindow();
  InstallMuscleAligner();
  InstallMuscleOptionsAsker();
  InstallResultWindowStandIns();
  RegisterWorkflowTools(&form, [&form] { form.SetRunMode(0); });
  // Stays last: the shared windows come after the registrations above, the TImageForm factory
  // among them.
  CreateSharedWindows();
}

void ReleaseMainWindowServices() {
  // The termination handlers refer to the main window: every run ends while it still exists.
  TKESTThread::StopRunning();
  ReleaseVelmora();
  ReleaseWriteOutputDlg();
  ReleaseTreeDialogs();
  FreeOstrivaneModule();
  ReleaseOstrivaneOptionsDlg();
}

void ReleaseGlobalObjects() {
  ShutdownBrowserRuntime();
}

int ProgramMain(int argc, char* argv[]) {
  RegisterEmbeddedResources();
  // The browser's own sub-processes run this executable too: they end here.
  if (!StartBrowserRuntime(argc > 0 ? argv[0] : "")) return 0;
  // Copied before QApplication exists, because its constructor removes the options it recognises
  // from argv. The self-test check further down still needs the full list.
  std::vector<std::string> args(argv, argv + argc);
  const TCommandLineRequest request = ParseCommandLine(args);
  // The version request needs no window and no display.
  if (request.Kind == clVersionInfo) {
    // The exit code tells the caller whether the file was written: 0 when it was, 1 when not.
    const bool written = WriteVersionInfo(request.FileName);
    if (!written) std::fprintf(stderr, "Failed to write version info to file\n");
    ReleaseGlobalObjects();
    return written ? 0 : 1;
  }
  int exitCode = 0;
  // Both objects live outside the try block. The catch part needs the application for its message
  // box, and the services must last until SetUIServices(nullptr) below.
  std::unique_ptr<QApplication> app;
  TQtUIServices services;
  try {
    app = std::make_unique<QApplication>(argc, argv);
    if (BrowserRuntimeReady()) {
      QApplication::setApplicationName(QStringLiteral("Kest12"));
      QApplication::setApplicationDisplayName(QStringLiteral("Kest12"));
      QStringList arguments = QApplication::arguments();
      // A second start of the same user hands its arguments to the running program and ends; a self-test
      // runs on its own.
      std::vector<std::string> given;
      // mid(1) leaves out the program's own name, which the receiving side does not expect.
      for (const QString& a : arguments.mid(1)) given.push_back(a.toStdString());
      QStringList handed;
      for (const std::string& a : HandOverArguments(given, QDir::currentPath().toStdString()))
        handed << QString::fromStdString(a);
      if (!IsSessionTestCommandLine(args) && TKestSingleInstance::HandOverToRunningInstance(handed)) {
        ReleaseGlobalObjects();
        return 0;
      }
      SetUIServices(&services);
      InstallProgramServices();
      TKestForm form(arguments);
      InstallMainWindowServices(form);
      ApplyDefaultFonts();
      form.show();
      if (!SessionTestMode()) StartVelmoraExampleFiles();
      exitCode = QApplication::exec();
      // Runs while the form is still in scope; its destructor follows at the end of this block,
      // and the application object goes later still.
      ReleaseMainWindowServices();
    }
  } catch (const std::exception& e) {
    ShowApplicationError(e.what());
    exitCode = 1;
  }
  // The services object is local to this function, so the registered pointer is cleared before the
  // object goes.
  SetUIServices(nullptr);
  ReleaseGlobalObjects();
  return exitCode;
}

}  // namespace kest
