/*
 * Drives the external-tool wizard from data and tree through settings to launch, reporting each
 * outcome to the window as a step. ChooseSettings must come before an IQ-TREE launch, since it
 * fills the DataType, Options and Description that the launch reads. All steps share one analysis,
 * created on first need and handed over when a local or codon-selection job starts. A local run
 * then ends in IQTreeRunDone, which shows its results or its failure.
 */
#include "external/ui/AnalysisWizard.h"

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <thread>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/OptionCaptions.h"
#include "analysis/ProcessPack.h"
#include "analysis/ui/AnalysisPrefDlg.h"
#include "analysis/ui/OptionsGridFrame.h"
#include "core/AppFlags.h"
#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "external/AnalysisWizardFiles.h"
#include "external/CodonSelectionJob.h"
#include "external/IQTreeLink.h"
#include "external/ui/AppLinkerOptions.h"
#include "external/ui/CipresJobInfo.h"
#include "external/ui/IQTreeResultsMenu.h"
#include "external/ui/LoginDlg.h"
#include "external/ui/TreeLoaders.h"
#include "results/TreeExplorerOpeners.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {

namespace {

// Searches all widgets of the application and returns the first options dialog, or null when none
// exists, which ConfigureIQTree turns into an error.
TAnalysisPrefDlg* SharedPrefDialog() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* dlg = qobject_cast<TAnalysisPrefDlg*>(w)) return dlg;
  return nullptr;
}

// Names of the taxa in use only, so a user tree is matched against the sequences that will be
// analysed. Empty without data.
TStringList UsedTaxonNames() {
  TStringList names;
  if (const TD_InputSeqData* data = D_InputSeqData(); data && data->OtuInfos)
    for (int i = 0; i < data->OtuInfos->Count(); ++i)
      if (const TOtuInfo* otu = data->OtuInfos->GetInfo(i); otu && otu->IsUsed) names.Add(otu->Name);
  return names;
}

}  // namespace

bool SaveIQTreeOptionsFile(TAnalysisPrefDlgCore& dialog, TProcessPack* request,
                           const std::vector<std::string>& options) {
  // The request names the file and its process types; the dialog let go of it when it closed.
  dialog.SetRequest(request);
  // Declared outside the try block so that the dialog drops the request on every way out:
  // cancelled, saved or failed.
  struct TLetGo {
    TAnalysisPrefDlgCore& D;
    ~TLetGo() { D.SetRequest(nullptr); }
  } letGo{dialog};
  try {
    std::string file;
    if (!dialog.PromptAnalysisOptionsFileName(file)) return false;
    TStringList lines = dialog.GetAnalysisOptionsLines();
    // The section line must follow the dialog's own lines and precede the entries, since an ini
    // entry belongs to the last section named above it.
    lines.Add(kIQTreeOptionsSection);
    for (const std::string& entry : options) lines.Add(entry);
    WriteFileAtomically(file, lines.Text());
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when saving analysis options file: ") + e.what());
    return false;
  }
}

std::string IQTreeDocumentationUrl() {
  return SettingOr("KEST_IQTREE_DOC_URL", "http://www.iqtree.org/doc/");
}

TAnalysisWizard::TAnalysisWizard() = default;

TAnalysisWizard::~TAnalysisWizard() {
  // The analysis lets go of the request first: the request is the wizard's.
  FreeAnalysisInfo();
}

// Keeps an existing analysis, so Request and Operation are read only when a new one is built. The
// analysis gets a plain pointer to the request, which stays owned by the wizard.
void TAnalysisWizard::EnsureAnalysisInfo() {
  if (FAnalysisInfo) return;
  auto info = std::make_unique<TAnalysisInfo>(Request.get(), Operation);
  info->DataFilename = GetActiveDataFileName();
  info->MyTreePack = std::make_unique<TTreePack>();
  FAnalysisInfo = std::move(info);
}

// Does nothing harmful without an analysis. The next EnsureAnalysisInfo builds a new one from the
// current Request and Operation.
void TAnalysisWizard::FreeAnalysisInfo() {
  if (FAnalysisInfo) FAnalysisInfo->SetProcessPack(nullptr);
  FAnalysisInfo.reset();
}

// Resets the skip mark even without an analysis; otherwise a skipped tree would go on hiding one
// loaded by other means.
void TAnalysisWizard::ClearUserTree() {
  TreeSkipped = false;
  if (!FAnalysisInfo) return;
  FAnalysisInfo->UserTreeFile.clear();
  FAnalysisInfo->MyUserNewickTree.clear();
}

void TAnalysisWizard::LoadData() {
  // Active data are offered first. Declining them, or having distances without sequences, returns
  // to the data step. Codon selection passes over the tree step and goes straight to its settings.
  if (ActiveData().HasActiveSequenceData() || ActiveData().HasActiveDistanceData()) {
    if (!ActiveData().ConfirmUseActiveData()) return Step(wsLoadData);
    if (!ActiveData().HasActiveSequenceData()) {
      UI().ShowMessage("Maximum Likelihood Analysis requires sequence data.");
      return Step(wsLoadData);
    }
    EnsureAnalysisInfo();
    return Step(IsCodonSelection() ? wsSettings : wsLoadTree);
  }
  // Reported before the prompt so that the window stands on the data step while the user picks a
  // file.
  Step(wsLoadData);
  if (!ActiveData().PromptForDataFile("") || !ActiveData().HasActiveSequenceData()) return Step(wsLoadData);
  if (IsCodonSelection()) {
    EnsureAnalysisInfo();
    return Step(wsSettings);
  }
  // No analysis is made here; LoadTree and ChooseSettings each create it when it is still missing.
  Step(wsLoadTree);
}

void TAnalysisWizard::LoadTree() {
  EnsureAnalysisInfo();
  const TStringList names = UsedTaxonNames();
  TGuiTreeLoader loader(names);
  if (loader.LoadTree(*FAnalysisInfo)) {
    Embedded = false;
    // A note of the loader (the pruning) is worth showing although the tree loaded.
    if (!loader.GetErrorText().empty()) UI().ShowMessage(loader.GetErrorText());
    TreeSkipped = false;
    return Step(wsSettings);
  }
  // A failed load leaves the previous TreeSkipped and Embedded values alone and stays on the tree
  // step.
  UI().ShowMessage("Failed to load tree: " + loader.GetErrorText());
  Step(wsLoadTree);
}

// Sets both flags, as SelectServer does, because Launch takes the server route only when
// RunOnServer is true and RunLocal is false.
void TAnalysisWizard::SelectLocal() {
  RunLocal = true;
  RunOnServer = false;
  Step(wsServerChosen);
}

void TAnalysisWizard::SelectServer() {
  RunOnServer = true;
  RunLocal = false;
  Step(wsServerChosen);
}

// Moves on to launch only when the options were accepted and, outside prototype mode, the data are
// large enough; every other outcome returns to the settings step. An EAbort counts as a silent
// cancel, while other errors from the IQ-TREE settings are shown.
void TAnalysisWizard::ChooseSettings() {
  EnsureAnalysisInfo();
  if (IsCodonSelection()) {
    const bool ok = FAnalysisInfo->GetAnalysisOptions(dtdoMLCodonOmega, SequenceOptionsFacts());
    return Step(ok ? wsLaunch : wsSettings);
  }
  bool ok = false;
  try {
    ok = ConfigureIQTree();
  } catch (const EAbort&) {
    ok = false;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
    ok = false;
  }
  if (!ok) return Step(wsSettings);
  // Prototype mode has settings without data.
  if (IsPrototyperMode()) return Step(wsLaunch);
  // Checked after the dialog, so the settings are already stored when the data are refused. Three
  // sequences with one site pass; two sequences fail whatever their length.
  const TD_InputSeqData* data = D_InputSeqData();
  if (!data || data->NoOfTaxa < 3) {
    UI().ShowMessage("Sequence data must have at least three sequences to run IQ-TREE2 analysis.");
    return Step(wsSettings);
  }
  if (data->NoOfSites < 1) {
    UI().ShowMessage("Sequence data must have at least one site to run IQ-TREE2 analysis.");
    return Step(wsSettings);
  }
  Step(wsLaunch);
}

// Fills DataType, Options and Description from the shared options dialog. Returns false when the
// user cancels, and raises when the dialog or the settings frame is unavailable.
bool TAnalysisWizard::ConfigureIQTree() {
  TAnalysisPrefDlg* dlg = SharedPrefDialog();
  if (!dlg) throw EKestError("the analysis options dialog is not available");
  const bool amino = ActiveData().DataType() == snProtein;
  // The substitution type last shown in the dialog decides between data types, but it counts only
  // for coding nucleotide data; otherwise an empty text is passed on.
  const std::string remembered = dlg->Source().HasRow(SubstitutionsTypeCaption)
                                     ? dlg->Source().GetRowText(SubstitutionsTypeCaption)
                                     : std::string();
  DataType = IQTreeDataTypeFor(ActiveData().IsCodingNucleotideData() ? remembered : std::string(), amino);
  // Codon analysis needs coding data, so without them the type falls back to plain DNA.
  if (DataType == "CODON" && !ActiveData().IsCodingNucleotideData()) DataType = "DNA";
  Options.clear();
  if (!OptionsManager) OptionsManager = std::make_unique<TApplinkOptionsManager>();
  OptionsManager->IsTreeInference = IsTreeSearch;
  OptionsManager->IsModelSelection = !IsTreeSearch;
  auto frame = OptionsManager->GetIQTreeOptionsFrame(DataType, nullptr);
  if (!frame) throw EKestError("Application Error: failed to initialize IQ-TREE2 settings");
  TIQTreeSettingFacts facts;
  facts.NumSeqs = D_InputSeqData() ? D_InputSeqData()->NoOfTaxa : 0;
  // The standard library may report 0 here when the number of processors is unknown.
  facts.Processors = static_cast<int>(std::thread::hardware_concurrency());
  facts.UserTreeFile = TreeSkipped ? std::string() : FAnalysisInfo->UserTreeFile;
  facts.AlignmentFile = GetActiveDataFileName();
  AdjustIQTreeSettings(frame->Model().Settings, facts);
  frame->Refresh();
  // Kept in a member because the dialog's validator holds a plain pointer to it while the dialog
  // is open.
  ValidationLink = TIQTreeLink::CreateKeepingFiles();
  ValidationLink->IsTreeSearch = IsTreeSearch;
  ValidationLink->IsDNA = DataType == "DNA";
  ValidationLink->IsProtein = DataType == "AA";
  ValidationLink->IscDNA = DataType == "CODON";
  // From here on the frame is reached through a plain pointer, by the validator and by the code
  // that reads the settings after the dialog closes, so it must live until HideAppOptions has run.
  TOptionsGridFrame* shown = frame.release();
  dlg->ShowAppOptions(shown, QStringLiteral("IQ-TREE2 Settings"));
  TIQTreeLink* validator = ValidationLink.get();
  // The grid checks its own values first. Only then are the entries, without the empty ones, given
  // to the link, and either check can refuse with a message.
  dlg->Core().AppOptionsValidator = [shown, validator](std::string& message) {
    if (!shown->Model().ValidateSettings(message)) return false;
    std::vector<std::string> options = IQTreeOptionEntries(shown->Model().Settings);
    RemoveEmptyOptions(options);
    return validator->ValidateOptions(options, message);
  };
  // Hides the IQ-TREE options on every return or exception, after the settings below have been
  // read from the frame.
  struct THide {
    TAnalysisPrefDlg* D;
    ~THide() { D->HideAppOptions(); }
  } hide{dlg};
  // Writes back the tree actually used: after a skipped tree this clears the file name in the
  // analysis as well.
  FAnalysisInfo->UserTreeFile = facts.UserTreeFile;
  const bool accepted = FAnalysisInfo->GetAnalysisOptionsForWizard(Operation, SequenceOptionsFacts());
  // In prototype mode the analysis takes no options (false); the dialog's own result says whether to save.
  if (!accepted && !(IsPrototyperMode() && dlg->result() == QDialog::Accepted)) return false;
  Description.clear();
  // Settings that don't apply and section header rows are left out of the description.
  for (const auto& s : shown->Model().Settings)
    if (s->FIsApplicable && s->GetStringValue() != SectionHeaderValue)
      Description.push_back(s->Name() + "=" + s->GetStringValue());
  // Both rows go in at the front, so the one inserted last ends up first: Analysis, then
  // Statistical Method, then the settings.
  Description.insert(Description.begin(), "Statistical Method=Maximum Likelihood (IQ-TREE2)");
  Description.insert(Description.begin(), "Analysis=Phylogenetic Tree Inference");
  // Prototype mode writes the entries to a file and leaves Options empty, as cleared above.
  if (IsPrototyperMode())
    SaveIQTreeOptionsFile(dlg->Core(), Request.get(), IQTreeOptionEntries(shown->Model().Settings));
  else
    Options = IQTreeOptionEntries(shown->Model().Settings);
  return true;
}

void TAnalysisWizard::Launch() {
  switch (Operation) {
    case dtdoMLCodonOmega:
      try {
        EnsureAnalysisInfo();
        FAnalysisInfo->InitialUsrOperation = dtdoMLCodonOmega;
        // Gives the analysis away; a later launch has to go through EnsureAnalysisInfo again.
        SubmitCodonSelectionJob(std::move(FAnalysisInfo));
      } catch (const EAbort&) {
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(std::string("Oh no! Failed to launch HyPhy analysis: ") + e.what());
      }
      return;
    case dtdoMLIQTree:
    case dtdoMLModelTestIQTree:
      try {
        if (RunOnServer && !RunLocal)
          LaunchServerIQTree();
        else
          LaunchLocalIQTree();
      } catch (const EAbort&) {
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(std::string("Application Error. Failed to launch IQ-TREE2 analysis: ") +
                              e.what());
      }
      return;
    default:
      UI().ShowErrorMessage("Invalid method called");
  }
}

// Writes the prepared sequences as NEXUS to the link's input file. FAnalysisInfo must exist, as it
// is used unchecked; both launch paths call EnsureAnalysisInfo first. Missing data raise an error
// that Launch shows.
std::string TAnalysisWizard::WriteAlignmentInput(TIQTreeLink& link) {
  TD_InputSeqData* data = D_InputSeqData();
  if (!data) throw EKestError("Sequence data are required for this analysis.");
  std::vector<int32_t> sites;
  // Preparation fills the analysis with the sequence strings and names written below, so it must
  // run before the check and the write.
  data->PrepareDataForMLAnalysis(FAnalysisInfo.get(), sites);
  FAnalysisInfo->MySiteIndex = sites;
  if (!FAnalysisInfo->MySeqStrings) throw EKestError("no sequence data were prepared");
  data->WriteNexusFile(link.InputAlignment, FAnalysisInfo->MyOtuNames, *FAnalysisInfo->MySeqStrings,
                       DataType == "AA");
  return link.InputAlignment;
}

// Prepares the input files and the progress window, then starts the program on a thread. Errors
// are raised to Launch, which shows them.
void TAnalysisWizard::LaunchLocalIQTree() {
  std::string error;
  // Extraction is tried only when no path to the program is known yet.
  if (GetIQTreeExePath().empty() && !ExtractIQTreeFiles(error))
    throw EKestError(
        Format("Failed to extract IQ-TREE2 binaries - %s. %sPlease reinstall Kest.", error, "\n"));
  EnsureAnalysisInfo();
  auto progress = std::make_unique<TRuntimeProgress>();
  progress->SetDataTitle(GetActiveDataTitleOfMainForm());
  progress->SetDataFileName(GetActiveDataFileName());
  progress->SetExternalProcessMode(true);
  auto link = std::make_unique<TIQTreeLink>();
  link->IsTreeSearch = IsTreeSearch;
  WriteAlignmentInput(*link);
  link->AnalysisDescription = Description;
  if (DataType == "DNA") {
    link->IsDNA = true;
  } else if (DataType == "AA") {
    link->IsProtein = true;
  } else if (DataType == "CODON") {
    link->IscDNA = true;
    // A codon run also needs a partition file, built from the chosen code table and the number of
    // sites. That number is read after WriteAlignmentInput has prepared the data.
    WriteCodonPartitionFile(link->PartitionFile, OptionValue(Options, "-code-table"),
                            FAnalysisInfo->NoOfSites);
  } else {
    throw EKestError("Application Error. Invalid data type.");
  }
  RemoveEmptyOptions(Options);
  link->Options = Options;
  link->UserTreeFile = TreeSkipped ? std::string() : FAnalysisInfo->UserTreeFile;
  progress->SetAnalysisInfo(FAnalysisInfo.get());
  progress->SetStatusUpdateInterval(1000);
  progress->SetStatusUpdateTimerEnabled(true);
  if (progress->GetHeight() < 400) progress->SetHeight(400);
  if (progress->GetWidth() < 400) progress->SetWidth(400);
  // The thread's ending owns the progress window and the analysis from now on.
  auto shared = std::make_shared<std::unique_ptr<TRuntimeProgress>>(std::move(progress));
  // Shared pointers let the callback be copied, which a captured unique_ptr would prevent.
  // FAnalysisInfo is empty from here on, so a new attempt after a failed start builds a fresh
  // analysis.
  std::shared_ptr<TAnalysisInfo> info(FAnalysisInfo.release());
  // The request belongs to the wizard, which may be gone before the run ends, so the analysis must
  // not keep pointing to it.
  info->SetProcessPack(nullptr);
  TRuntimeProgress& shown = **shared;
  if (!LaunchIQTreeThread(
          std::move(link), shown,
          [shared, info](TIQTreeLinkThread& thread) {
            (*shared)->SetAnalysisInfo(nullptr);
            // Moving the window out empties the shared holder, so it is destroyed when
            // IQTreeRunDone returns, even if a copy of the callback lives on.
            IQTreeRunDone(thread, std::move(*shared));
          },
          error))
    throw EKestError(error);
}

// Cancelling the login ends the launch quietly, before an alignment is written or a job created.
void TAnalysisWizard::LaunchServerIQTree() {
  RemoveEmptyOptions(Options);
  TLoginForm login(QApplication::activeWindow());
  if (login.exec() != QDialog::Accepted) return;
  EnsureAnalysisInfo();
  // The gateway gets the same prepared NEXUS as a local run; the job reads it before it is deleted.
  TIQTreeLink link;
  WriteAlignmentInput(link);
  // The job outlives the wizard's window (the active one now): it frees itself when it ends.
  auto* job = new TCipresJobInfo(QCoreApplication::instance());
  job->UserName = login.UserName();
  job->SetPassword(login.TakePassword());
  job->SubmitJob(link.InputAlignment);
}

void IQTreeRunDone(TIQTreeLinkThread& thread, std::unique_ptr<TRuntimeProgress> progress) {
  // Takes the link from the thread; unless the host accepts it below, it is destroyed when this
  // function returns.
  std::unique_ptr<TIQTreeLink> link = thread.ReleaseLink();
  if (progress) {
    // The window lets go of the thread and hides first, so that messages and results don't appear
    // behind it.
    progress->SetThread(nullptr);
    progress->Hide();
  }
  try {
    if (!link) throw EKestError("IQ-TREE2 application linker not initialized");
    if (!thread.Success()) {
      // A run stopped by the user ends without a message.
      if (link->ExitCode.load() == kAbortExitCode || link->GetCancelled()) return;
      std::error_code ec;
      // When the program left no log, one is written from the command line and the collected
      // messages, so the user still has something to read.
      if (!std::filesystem::exists(link->LogFile, ec)) {
        TStringList log;
        for (const std::string& line : MissingIQTreeLogText(link->CommandLine, link->Messages)) log.Add(line);
        log.SaveToFile(link->LogFile);
      }
      // The log stays for the user to read; the other work files go.
      const std::string kept = link->LogFile + ".kept";
      // Moved aside because DeleteWorkFiles would take the log too: x.log becomes x.log.kept, the
      // other files are deleted, and it gets its old name back.
      std::filesystem::rename(link->LogFile, kept, ec);
      link->DeleteWorkFiles();
      // Otherwise the link's destructor would delete the restored log when the error below leaves
      // this block.
      link->CleanUpOnDestroy = false;
      if (!ec) std::filesystem::rename(kept, link->LogFile, ec);
      throw EKestError(IQTreeFailureMessage(link->ErrorKind, thread.MessagesText()));
    }
    if (link->IsTreeSearch) {
      std::filesystem::path tree(link->TreeFile);
      std::filesystem::path nwk = tree;
      // Replaces only the last extension, so x.nex.treefile becomes x.nex.nwk. If the rename
      // fails, TreeFile keeps the old name and that file is opened instead.
      nwk.replace_extension(".nwk");
      std::error_code ec;
      std::filesystem::rename(tree, nwk, ec);
      if (!ec) link->TreeFile = nwk.string();
      // The display set-up shows a failure itself and gives no window.
      TTreeViewForm* window = TTreeViewForm::Of(ShowIQTreeResults(link->TreeFile, link->ConsensusTree));
      if (!window) return;
      // Must come before the link is moved to the host, after which it can't be used here.
      AttachTreeWindow(*link, window);
      if (WizardHost().AddIqTreeResult) WizardHost().AddIqTreeResult(std::move(link));
      return;
    }
    // Copied first, since the link may be gone after the hand-over and the path is still needed to
    // check and open the report.
    const std::string report = link->ReportFile;
    if (WizardHost().AddIqTreeResult) WizardHost().AddIqTreeResult(std::move(link));
    std::error_code ec;
    if (!std::filesystem::exists(report, ec)) throw EKestError("IQ-TREE2 Error - results file not created");
    OpenFileInEditor(report, 20);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
}

}  // namespace kest
