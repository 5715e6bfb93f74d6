// The main window's handlers of finished analysis threads, and the launchers of the background work that
// the main window starts itself (Newick loading, composition statistics).
#include <cxxabi.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "analysis/AnalysisInfo.h"
#include "analysis/CommandThreads.h"
#include "analysis/CommandWindows.h"
#include "analysis/ProcessPack.h"
#include "analysis/SiteCoverage.h"
#include "analysis/WorkflowOwner.h"
#include "app/ImageForm.h"
#include "app/KestMainForm.h"
#include "core/AnalysisCodes.h"
#include "core/AnalysisRunRecord.h"
#include "core/AppFlags.h"
#include "core/DateTime.h"
#include "core/ErrorReporting.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "data/CompositionStatsThreads.h"
#include "data/D_InputSeqData.h"
#include "external/ui/IQTreeResultsMenu.h"
#include "methods/EslLinkerThread.h"
#include "methods/ModelSelectionThreads.h"
#include "results/MatrixExport.h"
#include "results/ProcessDiagnoseCmds.h"
#include "results/TajimaTestThreads.h"
#include "shell/MultithreadedCalc.h"
#include "shell/WindowFactories.h"
#include "tree/LoadNewickTreeThread.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// The thread's class as it is spelled in the source.
std::string ClassName(const TKESTThread& thread) {
  // typeid on a reference to a polymorphic object looks at the object itself, so the text names
  // the derived thread class and not TKESTThread.
  const char* mangled = typeid(thread).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // When demangling fails, the mangled name stands in, so the caller still gets some text. On
  // success "kest::TMclCommandThread" loses its six leading characters below and comes out as
  // "TMclCommandThread".
  std::string name = status == 0 && plain ? plain : mangled;
  // __cxa_demangle hands back memory from malloc, which has to go through free and not delete. The
  // text was copied into name above, and free accepts the null of a failed call.
  std::free(plain);
  if (name.rfind("kest::", 0) == 0) name.erase(0, 6);
  return name;
}

// The thread as the class its handler reads; a thread of another class is refused with the text and its
// class instead of being read as this one.
template <class T>
T& Expect(TKESTThread& thread, const std::string& text) {
  // The pointer form of dynamic_cast yields null on a mismatch, so the error can carry the
  // caller's text and the real class; the reference form would throw std::bad_cast without them.
  auto* t = dynamic_cast<T*>(&thread);
  if (!t) throw EKestError(text + ClassName(thread));
  return *t;
}

// Shared end of the handlers' catch blocks. An exception that IsQuietStop recognises shows
// nothing, so a deliberate stop does not look like an error.
void ShowError(const std::string& prefix, const std::exception& e) {
  if (!IsQuietStop(e)) UI().ShowErrorMessage(prefix + e.what());
}

// False after showing how a run that did not succeed ended: the cancellation text or the failure prefix
// with the thread's messages.
bool Succeeded(const TKESTThread& t, const std::string& cancelled, const std::string& failedPrefix) {
  // Cancellation is tested before success, so a cancelled run gets its own text even if it also
  // counts as unsuccessful. A caller returns at once on false, because the user has already been
  // told.
  if (t.Cancelled())
    UI().ShowMessage(cancelled);
  else if (!t.Success())
    UI().ShowErrorMessage(failedPrefix + t.GetMessagesText());
  else
    return true;
  return false;
}

// After each model-selection handler: the running maximum-likelihood work is one fewer.
void EndMLAnalysis() {
  // A multithreaded run is tracked by a flag and single-threaded runs by a count, so one call
  // undoes one or the other. Calling it twice for one run would take another run off the count.
  if (MultithreadedCalcIsRunning())
    SetMultithreadedCalcIsRunning(false);
  else
    SetNumSingleThreadedMLAnalyses(NumSingleThreadedMLAnalyses() - 1);
}

// Yes is the default button. Any answer other than mrYes counts as a refusal, and the caller then
// shows nothing.
bool AskPartial(const std::string& caption, const std::string& question) {
  return UI().MessageDlg(caption, question, mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes;
}

using TMakeCompositionThread = std::function<std::unique_ptr<TCompositionStatsThread>(
    TD_InputSeqData&, std::unique_ptr<TRuntimeProgress>)>;

// Common launcher of the four composition statistics. The make callback builds the concrete
// thread, while the progress window, the usage report and the wiring to CompositionDone are the
// same for all of them. It throws when no sequence data are active, so a caller that wants a
// message must catch.
void StartComposition(TKestForm& form, const char* status, const char* usage, int dataType,
                      const std::vector<std::string>& usageLines, const TMakeCompositionThread& make) {
  TD_InputSeqData* data = D_InputSeqData();
  // Checked before the progress window is made and the usage reported, so a refused launch leaves
  // no trace of either.
  if (!data) throw EKestError("no sequence data are active");
  auto progress = std::make_unique<TRuntimeProgress>();
  progress->AddRunStatusInfo("Status", status);
  progress->CollapseDetails();
  ReportSimpleAnalysisUsage(usage, dataType, usageLines);
  // The thread takes ownership of the progress object in the next step, so a plain pointer is kept
  // to connect and show it afterwards.
  TRuntimeProgress* shown = progress.get();
  std::unique_ptr<TCompositionStatsThread> thread = make(*data, std::move(progress));
  // The handler and the progress link are set before the start. Once the thread runs it may end at
  // any moment, and a handler set later could miss that end.
  thread->OnTerminate = [&form](TKESTThread& t) { form.CompositionDone(t); };
  shown->SetThread(thread.get());
  shown->Show();
  // Ownership passes to the run here. Neither thread nor shown may be used after this call, since
  // the thread frees itself, and the progress object it holds, when it ends.
  TKESTThread::StartFreeOnTerminate(std::move(thread));
}

}  // namespace

// The lambda may capture by reference because StartComposition calls it before returning, while
// outputFile and kind still exist. The same holds for the other three launchers.
void TKestForm::StartNucleotideComposition(const std::string& outputFile, TExportType kind) {
  StartComposition(*this, "Computing nucleotide composition", "nucleotide composition", 2, {},
                   [&](TD_InputSeqData& d, std::unique_ptr<TRuntimeProgress> p) {
                     return std::make_unique<TNucStatsCompositionThread>(d, std::move(p), kind, outputFile);
                   });
}

void TKestForm::StartAminoAcidComposition(const std::string& outputFile, TExportType kind) {
  StartComposition(*this, "Computing amino acid composition", "amino acid composition", 3, {},
                   [&](TD_InputSeqData& d, std::unique_ptr<TRuntimeProgress> p) {
                     return std::make_unique<TAminoAcidStatsCompositionThread>(d, std::move(p), kind,
                                                                               outputFile);
                   });
}

void TKestForm::StartCodonUsage(const std::string& outputFile, TExportType kind) {
  StartComposition(*this, "Computing codon usage", "codon usage", 24, {},
                   [&](TD_InputSeqData& d, std::unique_ptr<TRuntimeProgress> p) {
                     return std::make_unique<TCodonUsageStatsThread>(d, std::move(p), kind, outputFile);
                   });
}

// Unlike the other composition launchers, this one shows a launch failure itself instead of
// passing the exception to its caller. The direction setting goes into the usage report as well as
// to the thread, for example as "isDirectional=True".
void TKestForm::StartPairFrequencies(const std::string& outputFile, TExportType kind, bool directional) {
  try {
    StartComposition(*this, "Computing nucleotide pair frequencies", "nucleotide pair freqs", 2,
                     {std::string("isDirectional=") + (directional ? "True" : "False")},
                     [&](TD_InputSeqData& d, std::unique_ptr<TRuntimeProgress> p) {
                       return std::make_unique<TStatPairFreqsThread>(d, std::move(p), kind, outputFile,
                                                                     directional);
                     });
  } catch (const std::exception& e) {
    ShowError("Failed to launch nucleotide pair frequencies thread: ", e);
  }
}

void TKestForm::LoadNewickTree(const std::string& fileName, const std::string& textToShow) {
  // A missing file is reported here, before any thread is made, so NewickTreeLoaded is not
  // involved and FNewickNotice keeps its value.
  if (!FileExists(fileName)) {
    UI().ShowMessage("Oh no! The specified newick file does not exist");
    return;
  }
  // The text has to wait in a member because the load ends later, in NewickTreeLoaded. An empty
  // text means that no notice follows the tree. The member holds one text, that of the latest load
  // started.
  FNewickNotice = textToShow;
  auto thread = std::make_unique<TLoadNewickTreeThread>(fileName, std::make_shared<TTreeList>());
  thread->OnTerminate = [this](TKESTThread& t) { NewickTreeLoaded(t); };
  TKESTThread::StartFreeOnTerminate(std::move(thread));
}

// Takes over when the loading thread ends. On success the tree window opens first, then come the
// parser's warnings, then the caller's notice, so that the messages appear with the tree already
// open.
void TKestForm::NewickTreeLoaded(TKESTThread& thread) {
  try {
    auto& t =
        Expect<TLoadNewickTreeThread>(thread, "Application Error: expected TLoadNewickTreeThread but got ");
    if (!t.Success()) {
      std::string text = "Data input error: failed to load the newick tree.\r\n";
      // At most the first two messages are shown: with five messages, those at 0 and 1 are added
      // and the rest left out. Trim then removes the line break left at the end.
      for (std::size_t i = 0; i < t.Messages().size() && i < 2; ++i) text += t.Messages()[i] + "\r\n";
      UI().ShowErrorMessage(Trim(text));
      return;
    }
    // Holding a share of its own keeps the list alive for the warnings check below, whatever the
    // window does with the share it was given.
    const std::shared_ptr<TTreeList> trees = t.TreeList();
    OpenTreeListInWindow(trees, t.FileName());
    if (trees->HasNewickWarnings())
      UI().ShowWarning(
          Format("The Newick parser generated the following warnings: %s%s%s Please check the tree "
                 "carefully.",
                 "\r\n", trees->GetNewickWarnings(), "\r\n"));
    if (!FNewickNotice.empty()) UI().ShowMessage(FNewickNotice);
  } catch (const std::exception& e) {
    ShowError("", e);
  }
  FNewickNotice.clear();
}

// The outer catch covers a thread of the wrong class, whose text already says what was expected.
// The inner one adds "Application Error: " to failures in reporting or showing a result that was
// computed successfully.
void TKestForm::MclDone(TKESTThread& thread) {
  try {
    auto& t = Expect<TMclCommandThread>(thread, "Expected TMclCommandThread but got ");
    if (!Succeeded(t, "MCL computation was cancelled by user", "MCL calculation failed - ")) return;
    try {
      ReportAnalysisUsage(t.AnalysisInfo());
      const std::unique_ptr<TStringList> lines = t.GetResultLines();
      std::string html;
      // The line break goes before each line except the first, so lines "a" and "b" become "a\nb"
      // with no break at the end.
      for (int i = 0; i < lines->Count(); ++i) html += (i ? "\n" : "") + (*lines)[i];
      OpenHtmlInBrowser(html, t.Title.empty() ? "MCL" : t.Title);
    } catch (const std::exception& e) {
      ShowError("Application Error: ", e);
    }
  } catch (const std::exception& e) {
    ShowError("", e);
  }
}

// The same three outcomes are told to two audiences: a workflow gets its reason through
// ReportOwnerFailure, and a run started by the user gets a message window. An exception is shown
// in a window in both cases.
void TKestForm::DistanceCommandDone(TKESTThread& thread) {
  try {
    auto& t = Expect<TDistCommandThread>(thread, "APPLICATION ERROR: expected TDistCommandThread but got ");
    // A workflow's calculation that brings no result ends the workflow with the reason; the display hands
    // the analysis over, so the element is noted before it.
    TAnalysisInfo* analysis = t.Info();
    // An owner callback marks the run as part of a workflow. The owner can still be null when the
    // analysis has no process pack, so forWorkflow and not owner decides which way a failure is
    // reported.
    const bool forWorkflow = analysis && analysis->OwnerCallback;
    TWorkflowElement* owner =
        forWorkflow && analysis->MyProcessPack() ? analysis->MyProcessPack()->Owner : nullptr;
    if (t.Cancelled()) {
      if (forWorkflow) {
        ReportOwnerFailure(owner, "the distance calculation was stopped");
        return;
      }
      UI().ShowMessage("Distance calculation was aborted");
      return;
    }
    if (!t.Success()) {
      // For a user's run a negative ErrorCode is presented as an application error. Zero and above
      // are shown with the number, so a code of 5 reads "error ID = 5" followed by the messages.
      if (forWorkflow)
        ReportOwnerFailure(owner, Trim("the distance calculation failed: " + t.GetMessagesText()));
      else if (t.ErrorCode < 0)
        UI().ShowErrorMessage("APPLICATION ERROR: TDistCommandThread reported failure. " +
                              t.GetMessagesText());
      else
        UI().ShowErrorMessage(
            Format("Distance calculation failed with error ID = %d (%s)", t.ErrorCode, t.GetMessagesText()));
      return;
    }
    ReportAnalysisUsage(t.AnalysisInfo());
    std::string messages;
    // True means the result was handed on and nothing is left to do. On false, messages holds the
    // reason, which goes to the workflow or the user below.
    if (TDistCommandFinalize(t, messages)) return;
    if (forWorkflow)
      ReportOwnerFailure(owner, "failed to finalize distance calculation display. " + messages);
    else
      UI().ShowErrorMessage("APPLICATION ERROR: failed to finalize distance calculation display. " +
                            messages);
  } catch (const std::exception& e) {
    ShowError("", e);
  }
}

// A wrong class is reported here directly instead of through Expect, because this handler has no
// try block to catch what Expect throws. A successful search ends without any message.
void TKestForm::DistTreeSearchDone(TKESTThread& thread) {
  auto* t = dynamic_cast<TDistTreeSearchThread*>(&thread);
  if (!t) {
    ShowErrorReport(ClassName(thread), "APPLICATION ERROR - invalid dist tree search thread class");
    return;
  }
  if (!t->Success()) UI().ShowErrorMessage("Distance calculation failed - " + t->GetMessagesText());
}

// Common end of the three model-selection runs. The kind selects the expected class, the wording
// and whether a log opens. Every path through the try block, errors included, leads to
// EndMLAnalysis at the bottom.
void TKestForm::RunModelTestHandler(TKESTThread& thread, TModelTestKind kind) {
  // Indexed by kind in the catch block, so the order of entries must follow the values of
  // TModelTestKind. A new kind needs an entry here and a case in the switch.
  static const char* const kErrorPrefixes[] = {
      "Error preparing model selection results: ", "Error preparing model selection results: ",
      "Error preparing DorirOzodu results: "};
  try {
    // The switch must set this for each kind, since the code after it uses t without a null check.
    // A class mismatch throws out of the switch and does not get that far.
    TModelTestThread* t = nullptr;
    switch (kind) {
      case mtkLikelihood:
        t = &Expect<TModelTestThread>(thread, "Application Error: expected TModelTestThread but got ");
        break;
      case mtkAdaptive:
        t = &Expect<TAdaptiveModelTestThread>(
            thread, "Application Error: expected TAdaptiveModelTestThread but got ");
        break;
      case mtkDorirOzodu:
        t = &Expect<TDorirOzoduThread>(thread, "Application Error: expected TDorirOzoduThread but got ");
        break;
    }
    // Used for completed runs. The partial results of a cancelled run go straight to
    // ShowModelTestResults, without the log and coverage windows.
    const auto showResults = [&] {
      // The adaptive test's log is for developers; no run opens an empty one.
      if (kind != mtkLikelihood && (kind == mtkDorirOzodu || IsDeveloper()) && t->Log.Count() > 0)
        OpenStringListInEditor(&t->Log, "Model Test Log");
      // As the little-bootstrap runs show theirs: what set the subsample size.
      if (auto* dorir = dynamic_cast<TDorirOzoduThread*>(t);
          dorir && DisplayLogs() && !dorir->CoverageReport.empty()) {
        TStringList coverage;
        for (const std::string& line : dorir->CoverageReport) coverage.Add(line);
        OpenStringListInEditor(&coverage, "DorirOzodu Site Pattern Coverage");
      }
      ShowModelTestResults(t->AnalysisInfo());
    };
    if (t->Cancelled()) {
      // Without partial results there is nothing to offer, so the user is just told of the
      // cancellation. Otherwise the user is asked first, and for the two model tests the question
      // gives the number of models analysed.
      if (!t->HasPartialResults()) {
        UI().ShowMessage(kind == mtkDorirOzodu ? "DorirOzodu analysis cancelled"
                                               : "Model selection analysis cancelled");
      } else if (kind == mtkDorirOzodu
                     ? AskPartial(
                           "Display Partial Results?",
                           "DorirOzodu analysis was aborted before completion. Do you want to view the "
                           "current results?")
                     : AskPartial("Display Partial Result?",
                                  Format("The model selection analysis was aborted but %d models have been "
                                         "analyzed. Do you want to view the partial result?",
                                         t->ModelsAnalysed))) {
        ShowModelTestResults(t->AnalysisInfo());
      }
    } else {
      // Thrown rather than shown here, so that the catch block adds the prefix that belongs to
      // this kind of run.
      if (!t->Success()) throw EKestError(t->GetMessagesText());
      // The statistic is added before showResults, because the display receives the analysis
      // there. The analysis may be null, hence the check.
      if (kind == mtkAdaptive && t->AnalysisInfo())
        t->AnalysisInfo()->AddRunStatistic("No. of Models Evaluated", std::to_string(t->ModelsAnalysed));
      showResults();
    }
  } catch (const std::exception& e) {
    ShowError(kErrorPrefixes[kind], e);
  }
  // Placed after the catch block so that failed and cancelled runs are counted off too. A return
  // added inside the try block would skip it and leave the run recorded as still active.
  EndMLAnalysis();
}

void TKestForm::ModelSelectionDone(TKESTThread& thread) {
  RunModelTestHandler(thread, mtkLikelihood);
}
void TKestForm::AdaptiveModelTestDone(TKESTThread& thread) {
  RunModelTestHandler(thread, mtkAdaptive);
}
void TKestForm::DorirOzoduDone(TKESTThread& thread) {
  RunModelTestHandler(thread, mtkDorirOzodu);
}

// Common end of the threads started by StartComposition. The pointer is declared outside the try
// block so that the last step can reach the thread's data after an error as well.
void TKestForm::CompositionDone(TKESTThread& thread) {
  TCompositionStatsThread* t = nullptr;
  try {
    t = &Expect<TCompositionStatsThread>(thread, "Application Error: expected a composition thread but got ");
    if (t->Cancelled()) {
      UI().ShowMessage("Composition stats cancelled");
    } else if (!t->Success()) {
      UI().ShowErrorMessage("Application Error: " + t->GetMessagesText());
    } else {
      const int kind = t->ExportKind();
      // Hidden before the output step, so the progress window does not stay in front of the editor
      // or the application that opens the file.
      if (t->Progress()) t->Progress()->Hide();
      if (kind == EXText) {
        OpenStringListInEditor(&t->Lines, t->StatisticsName());
      } else if (kind == EXTextSave) {
        t->Lines.SaveToFile(t->OutputFile());
      } else if (ExportTypeToSpreadsheetFormat(kind) <= oftCsv) {
        // The two text kinds were handled above, so a spreadsheet is required from here on. A kind
        // whose format lies above oftCsv matches no branch, and nothing is written for it.
        if (!t->Sheet) throw EKestError("the statistics gave no spreadsheet");
        const auto format = static_cast<TOutputFileType>(ExportTypeToSpreadsheetFormat(kind));
        // The file is opened if the save succeeded and the kind asks for display. The name comes
        // from the sheet, which knows what it saved, and not from OutputFile.
        if (t->Sheet->SaveFile(t->OutputFile(), format) && IsDisplayExportType(kind))
          OpenFileWithDefaultApp(t->Sheet->SavedFileName());
      }
    }
  } catch (const std::exception& e) {
    ShowError("Application Error: ", e);
  }
  // Runs after success, cancellation and failure alike, so the wait notice does not stay up. It is
  // skipped when the thread had the wrong class, as there is then no data object to reach.
  if (t) t->Data().HidePleaseWait();
}

void TKestForm::SiteCoverageDone(TKESTThread& thread) {
  try {
    auto& t = Expect<TSiteCoverageThread>(thread, "expected TSiteCoverageThread but got ");
    if (!Succeeded(t, "Site coverage computation was cancelled", "site coverage compuation failed: ")) return;
    // A run can report success and still carry no tree. This check turns that into a message
    // before the run is recorded or the trees are used.
    if (!t.Trees) throw EKestError("the site coverage gave no tree");
    // The display takes the analysis: the run is recorded first.
    ReportAnalysisUsage(t.AnalysisInfo());
    // When the coverage display returns false, the trees still reach the user in an ordinary tree
    // window under the run's caption.
    if (!ShowSiteCoverageResult(t)) OpenTreeListInWindow(t.Trees, t.Caption);
  } catch (const std::exception& e) {
    ShowError("", e);
  }
}

// Common end of ESL and Velmora runs. Cancellation and failure are thrown, so both pass through
// the one catch block that frees the analysis and the progress window. A successful result moves
// into FVelmoraResults and gets a menu button.
void TKestForm::RunEslHandler(TKESTThread& thread, bool velmora) {
  const std::string name = velmora ? "Velmora" : "ESL";
  TEslLinkerThread* t = nullptr;
  try {
    t = &Expect<TEslLinkerThread>(thread, "Application Error: expected TEslLinkerThread but got ");
    // Thrown to reach the clean-up below, where a quiet stop is shown as a cancelled calculation
    // and not as an error. Success is tested after this, so a stopped run is not reported as
    // failed.
    if (t->ExitCode == kEslUserCancelled || (velmora && t->Cancelled())) throw EAbort("user cancelled");
    if (!t->Success()) {
      if (t->Messages().empty())
        throw EKestError(name +
                         " analysis failed with an unknown error. Please review the log file for more "
                         "information");
      throw EKestError(t->GetMessagesText());
    }
    if (!t->Result) throw EKestError("the " + name + " run gave no result");
    // The analysis and the progress window are let go before the result is announced. Code added
    // below this point must not read either of them from the thread.
    t->FreeInfo();
    t->Progress.reset();
    // Taken before the move: t->Result is empty afterwards, but the object lives on in
    // FVelmoraResults, so this pointer stays good for opening the model grid below.
    TEslResult* result = t->Result.get();
    AddVelmoraResult(std::move(t->Result));
    t->Summary.AnalysisName = name;
    // The data type is replaced before the usage report reads it, so a Velmora run whose input
    // kind is not "FASTA_FILES" is reported with snNoToken.
    if (velmora && t->InputKind != "FASTA_FILES") t->Summary.DataType = snNoToken;
    ReportSimpleAnalysisUsage(name, t->Summary.DataType);
    t->DeleteWorkingDir();
    update();
    if (!velmora) {
      UI().ShowMessage(
          "The ESL analysis completed successfully. You can select individual results files to view by "
          "clicking on the \"VL\" icon on the main form.");
      return;
    }
    // The caption has to match one of the result's items exactly, since OpenItem finds the item by
    // its text. The message after it says "right-most" once there are two or more results, as the
    // new button is then one of several.
    result->OpenItem("Model Grid (Gene Contribution Weights - Graphical)");
    UI().ShowMessage(
        std::string("Displayed is the Velmora Model-grid. You can select individual results files "
                    "to view by clicking on the ") +
        (FVelmoraResults.size() > 1 ? "right-most " : "") + "\"Vlm\" icon on the main form.");
  } catch (const std::exception& e) {
    // The run has ended: its analysis and progress window go (its clock with it) before the message is
    // shown.
    if (t) {
      // t is null when Expect refused the thread; there is then nothing of the run to free.
      t->FreeInfo();
      t->Progress.reset();
    }
    if (IsQuietStop(e)) {
      UI().ShowMessage(name + " calculation has been cancelled");
    } else if (!t || (!t->Success() && t->Messages().empty())) {
      UI().ShowErrorMessage(e.what());  // nothing more to show than the text
    } else {
      // The log opens before the message, so the details are already there when the user reads the
      // error. An empty log is not opened.
      if (t->Log.Count() > 0) OpenStringListInEditor(&t->Log, name + ".log");
      UI().ShowErrorMessage((velmora ? "Exception in Velmora thread done procedure: " : "") +
                            std::string(e.what()));
    }
  }
}

void TKestForm::EslDone(TKESTThread& thread) {
  RunEslHandler(thread, false);
}
void TKestForm::VelmoraDone(TKESTThread& thread) {
  RunEslHandler(thread, true);
}

// Common end of the two Tajima tests; clock selects the texts and the window size. A cancelled run
// just hides its progress, without a message.
void TKestForm::RunTajimaHandler(TKESTThread& thread, bool clock) {
  TTajimaTestThread* t = nullptr;
  // Works at any stage, including after a class mismatch, when t is still null. Each way out of
  // the handler calls it.
  const auto hideProgress = [&] {
    if (t && t->Progress) t->Progress->Hide();
  };
  try {
    t = &Expect<TTajimaTestThread>(thread, "Application Error: expected a Tajima test thread but got ");
    if (t->Cancelled()) {
      hideProgress();
      return;
    }
    if (!t->Success()) {
      hideProgress();
      UI().ShowErrorMessage(
          (clock ? "Oh no! Tajima test failed: " : "Oh no! Tajima neutrality test failed: ") +
          t->GetMessagesText());
      return;
    }
    // The progress window stays up with a new status while the page is built, and is hidden once
    // the results and the summary are done.
    if (t->Progress) t->Progress->UpdateRunStatusInfo("Status", "Preparing result display");
    TBrowserResultsPage page;
    page.Html = t->GetCaptionHtml();
    page.Title = clock ? "Tajima Clock Test" : "Tajima Neutrality Test";
    // The sizes are design values that the image form scales: 700 by 510 for the clock test and
    // 800 by 400 for the neutrality test.
    page.Width = ImageForm().ScaleToForm(clock ? 700 : 800);
    page.Height = ImageForm().ScaleToForm(clock ? 510 : 400);
    page.Exporter = t->GetExport();
    OpenResultsInBrowser(page);
    // The summary is completed before ReportAnalysisUsage below, so the report can include what
    // the test adds. An analysis without a summary is passed over.
    if (t->Info() && t->Info()->AnalysisSummary) t->AddToSummary(*t->Info()->AnalysisSummary);
    hideProgress();
    ReportAnalysisUsage(t->AnalysisInfo());
  } catch (const std::exception& e) {
    hideProgress();
    ShowError("", e);
  }
}

void TKestForm::TajimaNeutralityDone(TKESTThread& thread) {
  RunTajimaHandler(thread, false);
}
void TKestForm::TajimaClockDone(TKESTThread& thread) {
  RunTajimaHandler(thread, true);
}

// Shows one step of a concatenation and returns whether the user asked to stop: true tells the
// caller to end the work. Without a progress window nothing is shown and the answer is false, so
// the work goes on.
bool TKestForm::ConcatenationProgress(int percent, const std::string& status) {
  if (!FConcatenationProgress) return false;
  FConcatenationProgress->SetPercentDone(percent);
  FConcatenationProgress->UpdateRunStatusInfo("Status", status);
  FConcatenationProgress->Refresh();
  return FConcatenationProgress->StopRequested();
}

void TKestForm::FreeGeneDupsWizard() {
  // Taken out first: freeing the wizard closes it, which forgets it again.
  if (std::function<void()> free = std::exchange(FGeneDupsWizard, nullptr)) free();
}

void TKestForm::FreeVaduzazeWizard() {
  // The member is emptied before the call, as in FreeGeneDupsWizard, so a nested call finds
  // nothing left to free. An empty function is false in the condition and is not called.
  if (std::function<void()> free = std::exchange(FVaduzazeWizard, nullptr)) free();
}

// Registers a finished run under a menu and a pinned button. The entry owns the link, and the life
// of the menu decides when the entry goes: its destruction leads to IqTreeResultsMenuGone.
void TKestForm::AddIqTreeResult(std::unique_ptr<TIQTreeLink> result) {
  if (!result) return;
  // The counter just goes up, so an id still names the same run after others are cleared. With
  // runs 0, 1 and 2, clearing 1 leaves 0 and 2, and no tags need changing.
  const int id = FNextIqTreeId++;
  // The reference remains good after result is moved into the list, because the move hands over
  // the pointer and leaves the object where it is.
  TIQTreeLink& link = *result;
  QMenu* menu = TIQTreeResultsMenuBuilder::BuildMenu(
      link, this, [this](QAction* a) { IqTreeResultsMenuClick(a); }, id);
  const std::string text = link.ResultsPrefix() + (link.IsTreeSearch ? "(Tree Search) " : "(Model Test) ") +
                           FormatDateTime("yyyy-mm-dd hh:nn:ss", link.StartTime);
  QToolButton* button = AddPinnedButton(menu, 8, QString::fromStdString(text));
  button->setObjectName(QStringLiteral("IQTreeResultButton"));
  FIqTreeResults.push_back({id, std::move(result), menu, button});
  // Clearing takes the menu away, at once or when the run's tree window has closed.
  connect(menu, &QObject::destroyed, this, [this, id] { IqTreeResultsMenuGone(id); });
}

// Runs while the menu is being destroyed, so it works by id and does not touch the entry's Menu
// pointer. An unknown id is ignored.
void TKestForm::IqTreeResultsMenuGone(int id) {
  auto it = std::find_if(FIqTreeResults.begin(), FIqTreeResults.end(),
                         [id](const TIqTreeEntry& e) { return e.Id == id; });
  if (it == FIqTreeResults.end()) return;
  if (QToolButton* button = it->Button) {
    // A widget in a toolbar is held by an action of its own, which has to be removed as well.
    // actions() returns a copy of the list, so removing inside the loop does not disturb the
    // iteration.
    for (QAction* place : FPinupsToolbar->actions())
      if (FPinupsToolbar->widgetForAction(place) == button) FPinupsToolbar->removeAction(place);
    button->deleteLater();
  }
  // Erasing the entry destroys the link it owns. This comes last because the iterator, and the
  // button read through it, are not valid afterwards.
  FIqTreeResults.erase(it);
}

// The clicked action carries the run's id as its data. An action without data, or one whose run is
// no longer listed, is ignored without a message.
void TKestForm::IqTreeResultsMenuClick(QAction* item) {
  try {
    if (!item || !item->data().isValid()) return;
    const int id = item->data().toInt();
    auto it = std::find_if(FIqTreeResults.begin(), FIqTreeResults.end(),
                           [id](const TIqTreeEntry& e) { return e.Id == id; });
    if (it == FIqTreeResults.end()) return;
    // The link outlives this call even when it clears: it goes with its menu, after the click.
    if (!it->Link->ProcessResultsMenuClick(item->text().toStdString()))
      UI().ShowErrorMessage("Application Error: IQ-TREE2 result not found");
  } catch (const std::exception& e) {
    ShowError("", e);
  }
}

// Adds a menu and a pinned button for one result and takes ownership of it. RunEslHandler uses it
// for ESL and Velmora runs alike. A null result is ignored.
void TKestForm::AddVelmoraResult(std::unique_ptr<TEslResult> result) {
  if (!result) return;
  // Here the tag is the position in FVelmoraResults, not a lasting id. It equals the current size
  // because the entry is appended at the end of this method.
  const int index = static_cast<int>(FVelmoraResults.size());
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("VelmoraResultsMenu"));
  std::vector<std::string> captions = result->ItemCaptions();
  captions.push_back("Clear Results");
  menu->setToolTipsVisible(true);
  for (const auto& caption : captions) {
    QAction* item = menu->addAction(QString::fromStdString(caption));
    const QString hint = QString::fromStdString(result->ItemHint(caption));
    item->setToolTip(hint);
    item->setStatusTip(hint);
    item->setData(index);
    // The click handler reads caption and index from the action at the time of the click. The
    // index must not be captured here, because VelmoraResultsMenuClick changes the tags when an
    // earlier result is cleared.
    connect(item, &QAction::triggered, this, [this, item] { VelmoraResultsMenuClick(item); });
  }
  AddPinnedButton(menu, 10, QString::fromStdString("Velmora: " + result->Name()))
      ->setObjectName(QStringLiteral("VelmoraResultButton"));
  FVelmoraResults.push_back({std::move(result), menu});
}

void TKestForm::VelmoraResultsMenuClick(QAction* item) {
  try {
    // A null item becomes -1 and falls out at the range check, so FVelmoraResults is not indexed
    // with a bad value.
    const int index = item ? item->data().toInt() : -1;
    if (index < 0 || index >= static_cast<int>(FVelmoraResults.size())) return;
    const std::string caption = item->text().toStdString();
    // The caption is the key in both directions: it must equal the text that AddVelmoraResult
    // appended to the result's own captions, and any other text is passed to OpenItem.
    if (caption != "Clear Results") {
      if (!FVelmoraResults[index].Result->OpenItem(caption))
        UI().ShowErrorMessage("Application Error: Velmora result not found");
      return;
    }
    // The user may keep the results (a cancelled or failed save): the set then stays.
    if (!FVelmoraResults[index].Result->ClearResults()) return;
    // The menu is still running this click: it and its button go once the click has returned.
    TVelmoraEntry& entry = FVelmoraResults[index];
    // Button and menu are dealt with before the erase, since entry refers into the vector and is
    // invalid after it.
    RemovePinnedButton(entry.Menu);
    entry.Menu->deleteLater();
    // The erase destroys the result and shifts the rest. With results 0, 1 and 2, clearing 1 puts
    // the old 2 at place 1, and the loop below retags its actions from 2 to 1.
    FVelmoraResults.erase(FVelmoraResults.begin() + index);
    // The later results moved down one place, and their tags with them.
    for (std::size_t i = index; i < FVelmoraResults.size(); ++i)
      for (QAction* a : FVelmoraResults[i].Menu->actions()) a->setData(static_cast<int>(i));
  } catch (const std::exception& e) {
    ShowError("", e);
  }
}

}  // namespace kest
