// The explorer's commands that work on the data: statistics with the explorer's output and site choices,
// export through the export options dialog, the data session, and the taxa and groups dialog.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <filesystem>

#include "core/AppFlags.h"
#include "core/DataFileFormats.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/ProgramPaths.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "data/D_InputSeqData.h"
#include "data/DomainInfo.h"
#include "data/OtuInfo.h"
#include "explorers/DistExplorerRules.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/SeqExportThreads.h"
#include "formats/ui/SeqDataExportOptionsDlg.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "shell/SeqStatsCommands.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

// Adds the commands that act on the loaded data and runs them: statistics, session saving, data
// export and the developer tools. The statistics commands take their output type from a table of
// five choices, whose checked menu items and view state flags are kept in step. An export goes
// from the options dialog to the file name dialog and then to a worker thread, which comes back
// through ExportDone to report the result. The window holds the line list and the progress window
// while that thread runs. Errors in the export and pair frequency commands end as a message to the
// user.
constexpr uint8_t kNoPreselect = 255;

// The five output choices, in the order GetStatOutputType tests them.
const struct {
  const char* Action;
  const char* Caption;
  TExportType Type;
  // Points to the view state flag that mirrors this choice, so that one loop can read or write all
  // five.
  bool TVS_SeqDataExplorer::*Flag;
} kOutputChoices[] = {
    {"ActionStatDispInXls", "Display Results in Spreadsheet (.&xlsx 2007+)", EXXlsxDisp,
     &TVS_SeqDataExplorer::StatDispInXls},
    {"ActionStatDispInXl", "Display Results in Spreadsheet (.x&ls all versions)", EXXlsDisp,
     &TVS_SeqDataExplorer::StatDispInXl},
    {"ActionStatDispInOds", "Display Results in Spreadsheet (.ods Libre/Open Office)", EXOdsDisp,
     &TVS_SeqDataExplorer::StatDispInOds},
    {"ActionStatDispInCsv", "Display Results as CS&V (comma separated values)", EXCsvDisp,
     &TVS_SeqDataExplorer::StatDispInCsv},
    {"ActionStatDispInText", "Display Results in &Text Editor", EXText, &TVS_SeqDataExplorer::StatDispInText},
};

// An unknown code gives an empty string, and PromptExportFileName then sets no name filter.
std::string ExportFilter(uint8_t code) {
  switch (code) {
    case sefNexusPaup4:
    case sefNexusPaup3:
    case sefNexus:
      return "Paup-Nexus (" + DataFilePatterns({dffNexus}, " ") + ");;All files (*)";
    case sefKest:
      return "Kest file (*.kst);;All files (*)";
    case sefFasta:
      return "Fasta file (" + DataFilePatterns({dffFasta}, " ") + ");;All files (*)";
    case sefPhylip:
      return "Phylip file (" + DataFilePatterns({dffPhylip}, " ") + ");;All files (*)";
    case sefXls:
    case sefXlsx:
      return "Excel file (*.xlsx *.xls);;All files (*)";
    case sefOds:
      return "Open/Libre Office file(*.ods);;All files (*)";
    case sefCsv:
      return "CSV file (*.csv);;All files (*)";
    case sefText:
      return "Text file (*.txt);;All files (*)";
    default:
      return {};
  }
}

}  // namespace

// The code is the index into the table, so the entries must stay in the numeric order of the
// format codes: code 3 gives ".fas". Codes past the end give an empty string, which callers take
// as "leave the name alone".
std::string SeqExportExtension(uint8_t code) {
  static const char* const kExtensions[] = {".nex",  ".nex", ".kst", ".fas", ".phy", ".xls",
                                            ".xlsx", ".ods", ".csv", ".txt", ".nex"};
  return code < std::size(kExtensions) ? kExtensions[code] : "";
}

// Expects the data menu to have its closing items already, and the two site choice actions to be
// registered, since both are looked up here and not created.
void TV_SeqDataExplorer::BuildWorkCommands(QMenu* dataMenu, QMenu* statistics, QMenu* groups) {
  // The second entry from the end is the anchor: in a menu of five it is index 3. New commands go
  // in front of it, so the last two entries stay last. With fewer than two entries value() gives
  // null, and Qt appends instead.
  QAction* quitSeparator = dataMenu->actions().value(dataMenu->actions().size() - 2);
  // The zero timer lets the menu or shortcut handler return before the modal dialog opens; with
  // the window as context, the call is dropped if the window is destroyed first.
  QAction* save = MakeAction("ActionSaveSession", "&Save Session", QKeySequence("Ctrl+S"), false,
                             [this] { QTimer::singleShot(0, this, [this] { DoSaveSession(); }); });
  QAction* exportData = MakeAction("ActionExportData", "&Export Data...", QKeySequence("Ctrl+Alt+S"), false,
                                   [this] { ActionExportDataExecute(kNoPreselect); });
  QAction* exportResults = MakeAction("ActionExportSearchResults", "E&xport Search Results", {}, false,
                                      [this] { ActionExportSearchResultsExecute(); });
  exportResults->setVisible(IsDeveloper());
  exportResults->setEnabled(false);
  // Motif hits come and go with searches and sessions: the state is taken when the menu opens.
  connect(dataMenu, &QMenu::aboutToShow, this, [this] { UpdateIdleActionStates(); });
  for (QAction* a : {save, exportData, exportResults}) dataMenu->insertAction(quitSeparator, a);
  dataMenu->insertSeparator(quitSeparator);
  for (const auto& [name, button, format] : {std::tuple{"ActionExportKest", "ExportKestBtn", sefKest},
                                             std::tuple{"ActionExportExcel", "ExportExcelBtn", sefXlsx},
                                             std::tuple{"ActionExportCsv", "ExportCsvBtn", sefCsv}}) {
    // The lambda captures this copy, because a structured binding can't be captured in C++17.
    const uint8_t f = format;
    // The shared caption is only a placeholder; the three texts are set after the loop.
    QAction* a = MakeAction(name, exportData->text(), {}, false, [this, f] { ActionExportDataExecute(f); });
    FToolbar->addAction(a);
    FToolbar->widgetForAction(a)->setObjectName(button);
  }
  Action("ActionExportKest")->setText("Export in Kest format");
  Action("ActionExportExcel")->setText("Export to Excel");
  Action("ActionExportCsv")->setText("Export to CSV");

  statistics->addAction(MakeAction("ActionNucComposition", "&Nucleotide Composition", {}, false,
                                   [this] { RunStatistics(sskNucleotideComposition); }));
  QMenu* pairs = statistics->addMenu("Nucleotide &Pair Frequencies");
  pairs->addAction(MakeAction("ActionDirectionalPairs", "&Directional (16 Pairs)...", {}, false,
                              [this] { ActionPairFrequenciesExecute(true); }));
  pairs->addAction(MakeAction("ActionUndirectionalPairs", "&Undirectional (10 pairs)...", {}, false,
                              [this] { ActionPairFrequenciesExecute(false); }));
  statistics->addAction(
      MakeAction("ActionCodonUsage", "&Codon Usage", {}, false, [this] { RunStatistics(sskCodonUsage); }));
  statistics->addAction(MakeAction("ActionAminoAcidComposition", "&Amino Acid Composition", {}, false,
                                   [this] { RunStatistics(sskAminoAcidComposition); }));
  statistics->addSeparator();
  statistics->addAction(Action("ActionAllSelectedSites"));
  statistics->addAction(Action("ActionHighlightedSites"));
  statistics->addSeparator();
  for (const auto& c : kOutputChoices) {
    const TExportType type = c.Type;
    statistics->addAction(
        MakeAction(c.Action, c.Caption, {}, true, [this, type] { SetStatOutputFormat(type); }));
  }
  // Must follow the loop, since it checks and unchecks the actions created there.
  SetStatOutputFormat(EXText);

  groups->insertAction(groups->actions().value(0),
                       MakeAction("ActionEditGroups", "Select && Edit Taxa/&Groups...", {}, false,
                                  [this] { ActionEditGroupsExecute(); }));
}

// Makes the two items behave like radio buttons: exactly one is checked, and the two view state
// flags are always opposites.
void TV_SeqDataExplorer::ActionSitesChoiceExecute(bool highlighted) {
  Action("ActionAllSelectedSites")->setChecked(!highlighted);
  Action("ActionHighlightedSites")->setChecked(highlighted);
  VS->StatsOnAllSelectedSites = !highlighted;
  VS->StatsOnHighlightedSites = highlighted;
}

// The checked menu item decides, not the view state flag. If no item is checked it throws, so
// callers need a handler.
TExportType TV_SeqDataExplorer::GetStatOutputType() const {
  for (const auto& c : kOutputChoices)
    if (Action(c.Action)->isChecked()) return c.Type;
  throw EKestError("Invalid export type");
}

void TV_SeqDataExplorer::SetStatOutputFormat(TExportType type) {
  const char* chosen = nullptr;
  // Each choice also answers to the enum value directly after its own type, so a caller may pass
  // either of the two.
  for (const auto& c : kOutputChoices)
    if (type == c.Type || type == static_cast<TExportType>(c.Type + 1)) chosen = c.Action;
  // The choice is settled before anything is changed, so an invalid type leaves the menu and the
  // flags as they were.
  if (!chosen) throw EKestError("Application Error: Invalid export type");
  for (const auto& c : kOutputChoices) {
    // Comparing the pointers is enough here, because both come from the same table.
    Action(c.Action)->setChecked(c.Action == chosen);
    VS->*c.Flag = c.Action == chosen;
  }
}

void TV_SeqDataExplorer::RunStatistics(TSeqStatsKind kind) {
  const TSeqStatsCommands& commands = SeqStatsCommands();
  // The statistics are reached through a table of functions that may be empty, so each entry is
  // tested before it is called.
  if (!commands.Composition) {
    UI().ShowMessage("The statistics commands are not available in this build.");
    return;
  }
  commands.Composition(kind);
  // The main window's command keeps the answer in the view state: show it.
  for (const auto& c : kOutputChoices) Action(c.Action)->setChecked(VS->*c.Flag);
}

// All failures, including an output type that can't be determined, end in the one message below. A
// data file base name of "abc" proposes "abc-Directional-Pair-Freqs.txt".
void TV_SeqDataExplorer::ActionPairFrequenciesExecute(bool directional) {
  try {
    std::string fileName = ActiveData().GetDataFileBaseName() +
                           (directional ? "-Directional-Pair-Freqs.txt" : "-Undirectional-Pair-Freqs.txt");
    const TExportType chosen = PromptUserWriteOutput(fileName, false, GetStatOutputType());
    // No usable answer from the prompt ends the command without a message.
    if (chosen == EXNone || chosen == EXInvalid) return;
    const TSeqStatsCommands& commands = SeqStatsCommands();
    // Thrown, where RunStatistics shows its message directly, so that the handler below words it
    // like the other failures.
    if (!commands.PairFrequencies)
      throw EKestError("the statistics commands are not available in this build");
    commands.PairFrequencies(fileName, chosen, directional);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Application Error: Unable to perform statistical analysis - ") + e.what());
  }
}

// Data sessions.

std::string SeqSessionProposal(const std::string& dataFileName) {
  // Without a data file name, the dialog gets a pattern in place of a name; otherwise
  // "data/abc.fas" proposes "abc.kdsx", without the folder.
  if (Trim(dataFileName).empty()) return "*.kdsx";
  return ChangeFileExt(ExtractFileName(dataFileName), ".kdsx");
}

// Returns true only if the session was written; cancelling the dialog and a failed save both give
// false.
bool TV_SeqDataExplorer::DoSaveSession() {
  // Static, so all explorer windows share the last folder for as long as the program runs. It
  // changes only after a name is accepted.
  static QString lastFolder;
  QFileDialog dlg(this, QStringLiteral("Please Choose a name for your Kest Data Session file"),
                  QString::fromStdString(DialogInitialDir(lastFolder.toStdString())));
  dlg.setObjectName(QStringLiteral("SaveSessionDialog"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilter(QStringLiteral("Kest Session file (*.kdsx *.kst)"));
  dlg.selectFile(QString::fromStdString(SeqSessionProposal(D->DataFileName)));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  const std::string file = DistSessionFileName(dlg.selectedFiles().first().toStdString());
  lastFolder = QString::fromStdString(ExtractFilePath(file));
  TPleaseWait wait;
  wait.SetCaption("Please Wait .... ");
  wait.SetAction("Saving Sequence Data Session File");
  wait.Show();
  const bool saved = SaveSession(file);
  wait.Hide();
  return saved;
}

// Export.

bool TV_SeqDataExplorer::PromptExportFileName(uint8_t& format, std::string& fileName) {
  // The first export opens beside the data file, not in the working folder.
  const std::string folder = ExtractFileDir(fileName);
  // The folder of the incoming name is used only if it exists; a bare name such as "sequence_data"
  // has none, so the dialog opens in the current directory.
  QFileDialog dlg(
      this, QStringLiteral("Export Data"),
      !folder.empty() && DirectoryExists(folder) ? QString::fromStdString(folder) : QDir::currentPath());
  dlg.setObjectName(QStringLiteral("ExportFileDialog"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  const std::string ext = SeqExportExtension(format);
  if (const std::string filter = ExportFilter(format); !filter.empty())
    dlg.setNameFilter(QString::fromStdString(filter));
  const std::string base = ExtractFileName(fileName);
  // The proposed name already has the extension of the format: "abc.fas" exported as CSV is
  // offered as "abc.csv".
  dlg.selectFile(QString::fromStdString(ext.empty() ? base : ChangeFileExt(base, ext)));
  // Both reference parameters are still untouched here, so a cancelled dialog leaves the caller's
  // format and name as they were.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  const std::string chosen = dlg.selectedFiles().first().toStdString();
  // The workbook filter offers both kinds: the name typed says which one is written.
  if (format == sefXls || format == sefXlsx) {
    const std::string typed = ExtractFileExt(chosen);
    // With xlsx asked for, typing "out.xls" changes the format to xls; any other extension keeps
    // the format that came in.
    if (SameText(typed, ".xlsx")) format = sefXlsx;
    if (SameText(typed, ".xls")) format = sefXls;
  }
  // Asked for again, as the format may just have changed. The extension is then forced: "out.dat"
  // for a Fasta export becomes "out.fas".
  const std::string wanted = SeqExportExtension(format);
  fileName = wanted.empty() ? chosen : ChangeFileExt(chosen, wanted);
  return true;
}

// Opens the options dialog and then the file dialog; cancelling either one ends the command before
// anything is started. The preselected code only sets the format shown at first, and the user can
// still change it.
void TV_SeqDataExplorer::ActionExportDataExecute(uint8_t preselect) {
  try {
    TSeqDataExportOptionsDlg dlg(this);
    dlg.setObjectName(QStringLiteral("SeqDataExportOptionsDlg"));
    dlg.SetIsNucData(D->IsNuc);
    // Translated data no longer shows codons, so it is offered as non-coding even if the
    // nucleotides are coding.
    dlg.SetIsCoding(D->IsNuc && D->IsCoding && !VS->IsTranslated);
    dlg.SetTitle(ActiveData().DataTitle());
    dlg.SetDescription(ActiveData().DataDescription());
    dlg.SetHasHighlightedSites(VS->CurAttrIndex > 0);
    // Other codes, kNoPreselect among them, match none of these and leave the dialog's own
    // default.
    if (preselect == sefCsv) dlg.SetFormatCsv();
    if (preselect == sefXlsx) dlg.SetFormatExcel();
    if (preselect == sefKest) dlg.SetFormatNative();
    if (dlg.exec() != QDialog::Accepted) return;
    // Excel exports are limited to 250 sites per line. The value has to be lowered before
    // GetExportOptions reads the dialog, or the larger number would reach the export.
    if (dlg.FormatCBx->currentIndex() == TSeqDataExportOptionsDlg::feExcel &&
        dlg.SitesPerLineSE->value() > 250)
      dlg.SitesPerLineSE->setValue(250);
    auto options = std::make_unique<TSeqExportOptions>(dlg.GetExportOptions());
    std::string fileName = Trim(D->DataFileName).empty() ? std::string("sequence_data") : D->DataFileName;
    uint8_t format = options->ExportFormat;
    if (!PromptExportFileName(format, fileName)) return;
    // The file dialog may have switched between xls and xlsx, so the final format is written back
    // to the options.
    options->SetExportFormat(format);
    D->RefreshSiteAttributes(false);
    // Spreadsheets are written interleaved whatever the dialog says.
    if (options->IsSpreadsheetFormat()) options->Interleaved = true;
    StartExport(std::move(options), fileName);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Error: ") + e.what());
  }
}

// Prepares the worker thread and its progress window and returns without waiting; the outcome
// arrives in ExportDone.
void TV_SeqDataExplorer::StartExport(std::unique_ptr<TSeqExportOptions> options,
                                     const std::string& fileName) {
  // Read first, because the options are moved into the thread two statements later.
  const uint8_t format = options->ExportFormat;
  // Held by the window, since the thread gets only a plain pointer to the list.
  FExportLines = std::make_unique<TStringList>();
  auto thread = std::make_unique<TExportSeqDataThread>(D, FExportLines.get(), fileName, std::move(options));
  FExportProgress = std::make_unique<TRuntimeProgress>();
  FExportProgress->AddRunStatusInfo("Status", "Exporting Sequence Data...");
  FExportProgress->SetThread(thread.get());
  FExportProgress->Show();
  TRuntimeProgress* progress = FExportProgress.get();
  // Runs as the export advances: it passes the percentage on and returns whether the user has
  // asked to stop. The progress window it uses is owned by FExportProgress and released in
  // ExportDone.
  thread->OnProgress = [progress](int percent) {
    progress->UpdatePercentProgress(percent);
    return progress->StopRequested();
  };
  // The guarded pointer turns null when the window is destroyed, and the result is then dropped.
  // Name and format are copied because this call returns long before the thread ends.
  thread->OnTerminate = [self = QPointer<TV_SeqDataExplorer>(this), fileName, format](TKESTThread& t) {
    if (self) self->ExportDone(static_cast<TExportSeqDataThread&>(t), fileName, format);
  };
  // Ownership goes to the thread here, so both callbacks have to be set beforehand.
  TKESTThread::StartFreeOnTerminate(std::move(thread));
}

void TV_SeqDataExplorer::ExportDone(TExportSeqDataThread& thread, const std::string& fileName,
                                    uint8_t format) {
  try {
    // The data object and the progress window are tidied up before any return or throw, so a
    // stopped or failed export leaves neither behind.
    D->OnProgress = nullptr;
    D->HidePleaseWait();
    if (FExportProgress) FExportProgress->Hide();
    FExportProgress.reset();
    // A stopped export wrote nothing (the file is replaced only when whole) and has nothing to report.
    if (thread.Cancelled()) return;
    // A failure is thrown so that the handler below reports it with the thread's own messages; a
    // missing file is treated the same way even when the thread reports success.
    if (!thread.Success() || !thread.Result()) throw EKestError(thread.GetMessagesText());
    if (!FileExists(fileName)) throw EKestError("Failed to generate sequence data export file");
    if (UI().MessageDlg("Data Exported Successfully",
                        "The data were written to " + fileName + "\n\nDo you want to view the result?",
                        mtInformation, {mbYes, mbNo}, mbYes) != mrYes)
      return;
    // The range test relies on the spreadsheet codes lying next to each other, as they do in the
    // extension table: xls, xlsx and ods go to the system's default program. Other codes up to
    // sefNexus open in the editor at the first line.
    if (format >= sefXls && format <= sefOds)
      OpenFileWithDefaultApp(fileName);
    else if (format <= sefNexus)
      OpenFileInEditor(fileName, 1, 1);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An application error occurred when exporting sequence data: ") + e.what());
  }
}

// Called each time the data menu is about to open. The guard covers a window that is closing or
// has no data.
void TV_SeqDataExplorer::UpdateIdleActionStates() {
  if (FClosing || !D) return;
  Action("ActionExportSearchResults")->setEnabled(D->NoOfSearchResults() > 0);
}

// Runs in the calling thread behind a wait window, unlike the data export. The format is fixed to
// text, so the chosen name ends in ".txt" whatever was typed.
void TV_SeqDataExplorer::ActionExportSearchResultsExecute() {
  try {
    std::string fileName = ActiveData().GetDataFileBaseName() + "-Search-Results.txt";
    uint8_t format = sefText;
    if (!PromptExportFileName(format, fileName)) return;
    TStringList lines;
    TPleaseWait wait;
    wait.SetCaption("Exporting Search Results...");
    wait.Show();
    D->ExportSearchResults(lines, fileName, EXText);
    lines.SaveToFile(fileName);
    wait.Hide();
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error occurred when exporting search results: ") + e.what());
  }
}

// The taxa and groups dialog that lives beside the data.

void TV_SeqDataExplorer::ActionEditGroupsExecute() {
  auto* dlg = ActiveData().ObjectAs<TTaxaGpsDlg>(adoTaxaGpsDlg);
  // No dialog stored beside the data means there is nothing to edit.
  if (!dlg) return;
  dlg->exec();
  // The dialog's result isn't looked at: the dirty mark on the taxa tells whether something
  // changed. Without it, only the grid is redrawn.
  if (D->OtuInfos->IsDirty) {
    if (D->OtuInfos->NoOfSelOtus() == 0) UI().ShowMessage("Sorry, you cannot unselect all sequences");
    ApplyDataChanges();
    RebuildGroupSizes();
    UpdateGroupTagItems();
    UpdateActionStates();
    UpdateStatusBar();
  }
  Grid()->update();
}

void TV_SeqDataExplorer::BuildDeveloperMenu() {
  QMenu* developer = menuBar()->addMenu("De&veloper");
  developer->setObjectName("DeveloperMenu");
  // The actions are created for everyone; only the menu's visibility depends on the developer
  // setting.
  developer->menuAction()->setVisible(IsDeveloper());
  developer->addAction(MakeAction("ActionExportNames", "Export Taxa Names", {}, false,
                                  [this] { ActionExportNamesExecute(); }));
  developer->addAction(
      MakeAction("DeveloperAction", "Developer Action", {}, false, [this] { DeveloperActionExecute(); }));
  developer->addAction(MakeAction("DomainInfoSummary", "Domain Info Summary", {}, false,
                                  [this] { DomainInfoSummaryExecute(); }));
}

void TV_SeqDataExplorer::ActionExportNamesExecute() {
  const std::unique_ptr<TStringList> names = D->GetTaxaNames();
  OpenStringListInEditor(names.get(), "Sequence Names");
}

// The setting replaces the default folder. The default is joined without adding a separator, so it
// relies on the documents path ending in one.
static std::string DeveloperExportFolder() {
  return SettingOr("KEST_DEVELOPER_EXPORT_FOLDER", GetDocumentsFolder() + "Kest Domains/");
}

void TV_SeqDataExplorer::DeveloperActionExecute() {
  const std::filesystem::path folder = DeveloperExportFolder();
  std::error_code error;
  // A folder that already exists is no error, and with the error code argument a failure is
  // reported here and not thrown.
  std::filesystem::create_directories(folder, error);
  if (error) {
    UI().ShowErrorMessage("Error exporting active domains: cannot create the folder " + folder.string() +
                          ": " + error.message());
    return;
  }
  TRuntimeProgress progress;
  progress.AddRunStatusInfo("Status", "Exporting active domains");
  progress.Show();
  const bool started = StartExportActiveDomainsToFasta(
      D, folder,
      [&progress](const std::string& text) {  // The texts lead with their percent ("37% generating ...").
        // atoi reads the leading digits and stops at the first other character: "37% generating"
        // gives 37, and a text without a leading number gives 0.
        return progress.StatusCheckCancel(std::atoi(text.c_str()), text);
      });
  progress.Hide();
  // A false result is reported as there being nothing to export. The progress window is hidden
  // first, so the message isn't shown together with it.
  if (!started) UI().ShowMessage("There are no genes or domains to export.");
}

void TV_SeqDataExplorer::DomainInfoSummaryExecute() {
  // Data without domain information gives an empty list, so the summary still opens, just without
  // lines.
  const TStringList lines = D->AllDomainInfo ? D->AllDomainInfo->SummaryLines() : TStringList();
  OpenStringListInEditor(&lines, "Domain Info Summary");
}

}  // namespace kest
