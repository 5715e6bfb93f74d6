/*
 * Runs the external Tobrel program on prepared alignments and looks after its results: the log,
 * the files, the model grid window, saving and clearing. TVelmoraLinkerThread creates the
 * TEslLinker, sets up its folders and input, and calls RunAnalysis, which writes the input files,
 * starts the program and collects what it wrote. The linker belongs to the thread's Result until
 * somebody takes it over; FLink is a plain pointer to the same object. Program output arrives in
 * pieces, is cut into lines under a lock, and is queued to the handlers by the thread.
 */
#include "external/TobrelLinker.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/UIServices.h"
#include "results/LegendGenerator.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// A single pointer shared by all linkers, which do not own it. It is null until
// SetVelmoraResultsHost is called, so users test it first.
IVelmoraResultsHost*& Host() {
  static IVelmoraResultsHost* host = nullptr;
  return host;
}

// Guards the recursive delete in DeleteRunFolder. Both paths are resolved first, so ".." and
// symbolic links cannot make an outside folder look like an inside one; a path that cannot be
// resolved comes back empty and gives false, as does the outer folder itself.
bool IsInside(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(inner, ec);
  const fs::path b = fs::weakly_canonical(outer, ec);
  if (a.empty() || b.empty() || a == b) return false;
  auto ai = a.begin();
  // Compares whole path components and not text, so "/data/runs2" is not taken to be inside
  // "/data/runs".
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai)
    if (ai == a.end() || *ai != *bi) return false;
  return true;
}

}  // namespace

std::string GetTobrelExePath() {
  return FindToolExecutable("KEST_TOBREL_PATH", {"Tobrel", "tobrel"});
}

std::string TobrelNotFoundMessage() {
  const char* setting = std::getenv("KEST_TOBREL_PATH");
  // A variable that is set but empty is reported like one that is not set.
  if (setting && *setting)
    return Format(
        "The Tobrel program was not found: the setting KEST_TOBREL_PATH names \"%s\", which is not an "
        "executable program. Set KEST_TOBREL_PATH to the path of the Tobrel program.",
        setting);
  return "The Tobrel program was not found: the setting KEST_TOBREL_PATH is not set and no \"Tobrel\" or "
         "\"tobrel\" is on the PATH. Set KEST_TOBREL_PATH to the path of the Tobrel program.";
}

std::string VelmoraModuleDir() {
  return ExcludeTrailingPathDelimiter(GetPrivateFilePath("Private/Velmora/"));
}

void SetVelmoraResultsHost(IVelmoraResultsHost* host) {
  Host() = host;
}

IVelmoraResultsHost* VelmoraResultsHost() {
  return Host();
}

// Reads the facts from the linker at the moment of the call, so it belongs after a run, when the
// taxon and alignment counts are known.
std::string GenerateVelmoraCaption(const TEslLinker& link) {
  TLegendGenerator g;
  for (int i = 0; i < 3; ++i) g.StyleSheet.IncreaseFontSize();
  g.GenerateLegendFromTemplate("Velmora.htm");
  g.SetFlag("velmoraCaption", TVelmoraCaption(link.CaptionFacts()).BuildText());
  g.SetFlag("cladeSize", Format("%.0n", static_cast<double>(link.CladeSize)));
  return g.GenerateLegendAndReferences();
}

TEslLinker::TEslLinker() {
  LinkName = "TEslLinker";
}

// The image window was given a callback that captures this linker, so the host has to let go of
// the window before the linker is gone. The output folder is deleted with the linker, which means
// that unsaved results go too; the input folder is left to DeleteInputDir.
TEslLinker::~TEslLinker() {
  if (ImageWindow && Host()) Host()->DetachWindow(ImageWindow);
  ImageWindow = nullptr;
  OnCheckCancel = nullptr;
  OnOutputLine = nullptr;
  OnStatusInfo = nullptr;
  OnPercent = nullptr;
  InputPreparer.reset();
  DeleteRunFolder(OutputDir);
}

// Deletes nothing unless the folder lies strictly below EslRootDir, so an empty or wrong path
// cannot take other data with it. A folder that no longer exists counts as deleted.
bool TEslLinker::DeleteRunFolder(const std::string& folder) {
  if (folder.empty() || EslRootDir.empty() || !IsInside(folder, EslRootDir)) return false;
  std::error_code ec;
  fs::remove_all(folder, ec);
  return !ec;
}

void TEslLinker::AddEslLog(const std::string& line) {
  // The mutex is recursive because ProcessOutput and Run call OnOutputLine while they hold it, and
  // a handler may log a line of its own on the same thread.
  std::lock_guard<std::recursive_mutex> lock(FLogLock);
  EslLog.Add(line);
}

std::string TEslLinker::GetErrorText() const {
  switch (ErrorKind) {
    case 0:
      return "no error";
    case 1:
      return "ESL binary did not produce any output!";
    case 2:
      return "ESL not able to write results files.";
    case 3:
      return "ESL did not complete.";
    case 4:
      return "Computer reported lack of enough memory (RAM).";
    case 6:
      return "ESL log missing.";
    case 8:
      return "ESL has encountered a Fatal Exception.";
    default:
      return "unknown error code";
  }
}

// Output that ends without a line break is still waiting in FPartialLine when the program stops;
// it is passed on here, or the last line would be lost.
void TEslLinker::Run() {
  TAppLink::Run();
  std::lock_guard<std::recursive_mutex> lock(FLogLock);
  if (!FPartialLine.empty()) {
    EslLog.Add(FPartialLine);
    if (OnOutputLine) OnOutputLine(FPartialLine);
    FPartialLine.clear();
  }
}

// The pieces do not end where lines end, so the rest after the last line break is kept for the
// next call: "ab\r\ncd" followed by "ef\n" gives the lines "ab" and "cdef".
void TEslLinker::ProcessOutput(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(FLogLock);
  FPartialLine += text;
  size_t start = 0;
  for (;;) {
    const size_t end = FPartialLine.find('\n', start);
    if (end == std::string::npos) break;
    std::string line = FPartialLine.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EslLog.Add(line);
    if (OnOutputLine) OnOutputLine(line);
    start = end + 1;
  }
  // Finished lines are cut off once, after the loop, instead of moving the remaining text for each
  // line.
  FPartialLine.erase(0, start);
}

// Needs EslRootDir to be set. Failures do not leave as exceptions: the text goes to the log and to
// SetupError, from which the thread makes the user's message.
bool TEslLinker::InitExecutionEnvironment() {
  try {
    if (!DirectoryExists(EslRootDir))
      throw EKestError(Format(
          "failed to initialize execution environment because the ESL root directory (%s) does not exist",
          EslRootDir));
    if (access(EslRootDir.c_str(), W_OK) != 0)
      AddEslLog("ESL rot directory appears to NOT be writeable. Will try to continue anyway.");
    // Each run gets folders under names not yet in use, so the files of an earlier run are neither
    // mixed in nor overwritten.
    InputDir = NextAvailableFileName((fs::path(EslRootDir) / "esl_input").string());
    if (!ForceDirectories(InputDir)) throw EKestError("failed to create the ESL input data directory");
    OutputDir = NextAvailableFileName((fs::path(EslRootDir) / "esl_output").string());
    if (!ForceDirectories(OutputDir)) throw EKestError("failed to create the ESL output directory");
    if (!ExtractBinaries()) throw EKestError("failed to extract the ESL binary files");
    return true;
  } catch (const std::exception& e) {
    AddEslLog(e.what());
    SetupError = e.what();
    RunSucceeded = false;
    return false;
  }
}

// Only looks the program up and stores its path in ExePath. A failed lookup raises the detailed
// message, which InitExecutionEnvironment keeps as SetupError.
bool TEslLinker::ExtractBinaries() {
  AddEslLog("Checking execution environment...");
  // The program is never unpacked into, nor run from, a folder the user can write: it is looked up.
  ExePath = GetTobrelExePath();
  if (ExePath.empty()) throw EKestError(TobrelNotFoundMessage());
  return FileExists(ExePath);
}

bool TEslLinker::WriteNewickFile() {
  TreeFile = (fs::path(InputDir) / "kest_newick.nwk").string();
  try {
    std::ofstream out(TreeFile, std::ios::binary | std::ios::trunc);
    out << NewickString << "\n";
    // Closing before the test matters: buffered text is written out at the close, so a full disk
    // may show only then.
    out.close();
    if (!out) throw EKestError("unable to write " + TreeFile);
  } catch (const std::exception& e) {
    AddEslLog(std::string("Error when writing newick string to file: ") + e.what());
    return false;
  }
  return FileExists(TreeFile);
}

// A write error is just logged. The result depends on whether the file exists, and
// CopyTreeAndCladeList stops the run when it does not.
bool TEslLinker::WriteCladeListFile() {
  CladeListFile = (fs::path(ExcludeTrailingPathDelimiter(InputDir)) / "clade_list.txt").string();
  try {
    std::ofstream out(CladeListFile, std::ios::binary | std::ios::trunc);
    out << CladeName << "\n";
    out.close();
    if (!out) throw EKestError("unable to write " + CladeListFile);
  } catch (const std::exception& e) {
    AddEslLog(
        std::string("Error writing --clade_list file. Will continue with the analysis anyway as this file is "
                    "normally not essential. Error was: ") +
        e.what());
  }
  return FileExists(CladeListFile);
}

// Without a tree no Newick file is written, but the clade list is needed in any case. For the
// alignment list only the path is set here; the file itself is not written by this method.
bool TEslLinker::CopyTreeAndCladeList() {
  if (!NewickString.empty() && !WriteNewickFile()) throw EKestError("failed to copy tree to temp directory");
  if (!WriteCladeListFile()) throw EKestError("failed to copy clade list");
  AlignmentListFile = (fs::path(InputDir) / (AlignmentsName + ".txt")).string();
  return true;
}

bool TEslLinker::GetCommandLineArgs(const std::vector<std::string>*, std::vector<std::string>& args) {
  args.clear();
  for (int i = 0; i < ExtraArguments.Count(); ++i) args.push_back(ExtraArguments[i]);
  // The tree goes in front of the extra arguments and the other options behind them, with the
  // alignment list last.
  args.insert(args.begin(), "--tree=" + TreeFile);
  // Passes the last component alone, "esl_output" for a folder ending in "/esl_output", and not
  // the full path.
  args.push_back("--output=" + fs::path(ExcludeTrailingPathDelimiter(OutputDir)).filename().string());
  args.push_back("--clade_list=" + CladeListFile);
  args.push_back(AlignmentListFile + "= ");
  return true;
}

// Catches its own exceptions, so callers learn of a failure from ErrorKind and RunSucceeded. A
// nonzero exit code gives akExitStatus; an exception, including one for missing results, gives
// akFatalError. RunEnd is set in all these cases.
void TEslLinker::RunAnalysis() {
  RunStart = Now();
  try {
    // The preparer has to run before its counts are read and before the program starts, as it
    // supplies the input.
    if (!InputPreparer || !InputPreparer->PrepareInputData())
      throw EKestError("failed to prepare input data");
    NumTaxa = InputPreparer->GetNumTaxa();
    if (!CopyTreeAndCladeList()) throw EKestError("failed to copy input data");
    NumAlignments = InputPreparer->GetNumAlignments();
    Run();
    RunSucceeded = ExitCode.load() == 0;
    {
      std::lock_guard<std::recursive_mutex> lock(FLogLock);
      if (EslLog.Count() > 0) EslLog.SaveToFile((fs::path(OutputDir) / "Velmora.log").string());
    }
    if (!RunSucceeded) {
      ErrorKind = akExitStatus;
      AddEslLog(Format("ESL process finished with abnormal exit code %d", ExitCode.load()));
      AddEslLog("ESL process was launched with the following command line:");
      AddEslLog("\t" + CommandLine);
      // After an abnormal exit the partial files for this clade are removed, while the rest of the
      // output folder, the log among it, is left in place.
      RemoveTempFiles();
    } else if (!CollectResultsFiles()) {
      throw EKestError("failed to retrieve results files");
    }
  } catch (const std::exception& e) {
    ErrorKind = akFatalError;
    RunSucceeded = false;
    AddEslLog(std::string("Error when executing the Kest ESL linker: ") + e.what());
  }
  RunEnd = Now();
}

void TEslLinker::RemoveTempFiles() {
  try {
    // The paths are gathered first and deleted afterwards, because it is unspecified whether a
    // directory iterator notices entries removed while it is running.
    std::vector<fs::path> doomed;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(OutputDir, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec) && IsEslCladeTempFile(it->path().string(), CladeName))
        doomed.push_back(it->path());
    // This form of remove throws on failure, so the first file that cannot be deleted ends the
    // loop and is logged.
    for (const fs::path& p : doomed) fs::remove(p);
  } catch (const std::exception& e) {
    AddEslLog(std::string("error when removing temp files: ") + e.what());
  }
}

// False when there was nothing to delete as well as when the deletion failed; only the failure is
// logged.
bool TEslLinker::DeleteInputDir() {
  if (InputDir.empty() || !DirectoryExists(InputDir)) return false;
  if (!DeleteRunFolder(InputDir)) {
    AddEslLog("Failed to remove temp files: unable to delete " + InputDir);
    return false;
  }
  return true;
}

// Lists the files for the clade and remembers the image that ShowModelGrid will show. True means
// there is at least one result besides the log, and ResultsNotSaved is then set so that
// ClearResults asks before discarding.
bool TEslLinker::CollectResultsFiles() {
  if (!DirectoryExists(OutputDir)) {
    AddEslLog(Format("Results directory (%s) not found", OutputDir));
    return false;
  }
  ResultsFiles = ListEslResultsFiles(OutputDir, CladeName);
  // The run log is written before the collection: alone it is no result of the program.
  const bool any = std::any_of(ResultsFiles.begin(), ResultsFiles.end(),
                               [](const TAppLinkerResultsFile& f) { return f.Kind != 6; });
  if (!any) ResultsFiles.clear();
  for (const TAppLinkerResultsFile& f : ResultsFiles)
    if (f.Kind == 1) ModelGridImage = f.FileName;
  if (!ResultsFiles.empty()) ResultsNotSaved = true;
  return !ResultsFiles.empty();
}

// The pointer refers into ResultsFiles, so it must not be kept once that list changes.
const TAppLinkerResultsFile* TEslLinker::FindResultsFile(const std::string& caption) const {
  for (const TAppLinkerResultsFile& f : ResultsFiles)
    if (f.Caption == caption) return &f;
  return nullptr;
}

std::vector<std::string> TEslLinker::ItemCaptions() const {
  std::vector<std::string> captions;
  for (const TAppLinkerResultsFile& f : ResultsFiles) captions.push_back(f.Caption);
  captions.push_back(kEslSaveResultsCaption);
  return captions;
}

std::string TEslLinker::ItemHint(const std::string& caption) const {
  if (caption == kEslClearResultsCaption) return kEslClearResultsHint;
  const TAppLinkerResultsFile* f = FindResultsFile(caption);
  return f ? f->Hint : std::string();
}

// The two commands are tested before the file captions. False means that the caption is unknown or
// its file is gone. The extension chooses the viewer and is compared with case; a file of another
// kind opens nothing but still counts as handled.
bool TEslLinker::HandleResultsMenuClick(const std::string& caption) {
  if (caption == kEslClearResultsCaption) {
    ClearResults();
    return true;
  }
  if (caption == kEslSaveResultsCaption) {
    SaveResults();
    return true;
  }
  const TAppLinkerResultsFile* f = FindResultsFile(caption);
  if (!f || !FileExists(f->FileName)) return false;
  const std::string ext = fs::path(f->FileName).extension().string();
  if (ext == ".txt" || ext == ".log") {
    TStringList lines;
    lines.LoadFromFile(f->FileName);
    OpenStringListInEditor(&lines, f->DisplayName(), false);
  } else if (ext == ".png") {
    ShowModelGrid(f->FileName, Format("Gene Contribution Weights for %s", CladeName));
  }
  return true;
}

void TEslLinker::ShowModelGrid(const std::string&, const std::string& title) {
  try {
    IVelmoraResultsHost* host = Host();
    if (!host) throw EKestError("no window can show the model grid");
    // One image window per linker: a second request raises the open one instead of building the
    // caption and window again.
    if (ImageWindow) {
      host->BringToFront(ImageWindow);
      return;
    }
    const std::string html = GenerateVelmoraCaption(*this);
    ImageWindow =
        host->ShowModelGrid(html, ModelGridImage, title,
                            Format("Velmora analysis of %.0n groups", static_cast<double>(NumAlignments)),
                            [this] { ImageWindow = nullptr; });
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when displaying PNG image: ") + e.what());
  }
}

std::string TEslLinker::NumberedResultName(const std::string& fileName, const std::string& suffix) const {
  return EslNumberedName(fileName, suffix);
}

// Returns the user's choice and fills suffix. Without a clash it gives mrYes and asks nothing.
// Otherwise a free number, say 2, makes the suffix "-2"; mrYes then replaces the old files, mrNo
// saves under the numbered names, and mrCancel saves nothing.
int TEslLinker::CheckExistingResults(const std::string& folder, std::string& suffix) {
  std::vector<std::string> names;
  for (const TAppLinkerResultsFile& f : ResultsFiles)
    if (FileExists(f.FileName)) names.push_back(EslSavedFileName(fs::path(f.FileName).filename().string()));
  const int n = FindUnusedFileNumber(folder, names);
  if (n < 0) {
    suffix.clear();
    return mrYes;
  }
  suffix = Format("-%d", n);
  return UI().MessageDlg("Overwrite Existing File(s)?",
                         "One or more of the files already exist in the target directory. Overwrite file(s)?",
                         mtWarning, {mbYes, mbNo, mbCancel}, mbNo);
}

bool TEslLinker::SaveResultsTo(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec) && (!fs::create_directories(folder, ec) || ec))
    throw EKestError("Application Error: unable to create target directory for saving Velmora results files");
  std::string suffix;
  const int answer = CheckExistingResults(folder, suffix);
  if (answer == mrCancel) return false;
  for (const TAppLinkerResultsFile& f : ResultsFiles) {
    if (!FileExists(f.FileName)) continue;
    std::string target =
        (fs::path(folder) / EslSavedFileName(fs::path(f.FileName).filename().string())).string();
    if (answer == mrNo) target = NumberedResultName(target, suffix);
    // An old file of that name is replaced whole, never overwritten in place.
    SaveReplacing(target, [&](const fs::path& temp) {
      fs::copy_file(f.FileName, temp, fs::copy_options::overwrite_existing);
    });
  }
  // Reached only when no copy raised an error, so after a failed save ClearResults will still ask.
  ResultsNotSaved = false;
  return true;
}

bool TEslLinker::SaveResults() {
  try {
    std::error_code ec;
    std::string folder = fs::current_path(ec).string();
    IVelmoraResultsHost* host = Host();
    // Without a host there is no way to ask for a folder, so nothing is saved. The current
    // directory is the starting value of the choice.
    if (!host || !host->ChooseFolder(folder)) return false;
    return SaveResultsTo(folder);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Error when saving Velmora results files: ") + e.what());
    return false;
  }
}

// False means that the user cancelled or that saving did not go through, and then nothing has been
// removed. Past that point the files, their editor tabs and the image window go, followed by the
// whole output folder.
bool TEslLinker::ClearResults() {
  if (ResultsNotSaved) {
    const int answer = UI().QuestionDlg(
        "Save Velmora Results Files?",
        "Velmora analysis results have not been saved. Save results files to store information for the "
        "future?",
        mtConfirmation,
        {{mrYes, "Save Velmora results files?"}, {mrNo, "Discard Results"}, {mrCancel, "Cancel"}}, mrCancel);
    if (answer == mrYes) {
      if (!SaveResults()) return false;
    } else if (answer == mrNo) {
      ResultsNotSaved = false;
    } else {
      return false;
    }
  }
  IVelmoraResultsHost* host = Host();
  for (const TAppLinkerResultsFile& f : ResultsFiles) {
    if (!FileExists(f.FileName)) continue;
    const std::string ext = fs::path(f.FileName).extension().string();
    std::error_code ec;
    if (ext == ".txt" || ext == ".log") {
      // The tab is found by DisplayName, the same text HandleResultsMenuClick opened it with, so
      // the two have to stay alike.
      if (host && host->EditorHasTab(f.DisplayName())) host->CloseEditorTab(f.DisplayName());
      fs::remove(f.FileName, ec);
    } else if (ext == ".png") {
      if (ImageWindow && host) {
        void* w = ImageWindow;
        // Cleared before the window is closed, as the close may run the callback that writes this
        // same field; the local copy keeps the pointer for the call.
        ImageWindow = nullptr;
        host->CloseWindow(w);
      }
      fs::remove(f.FileName, ec);
    }
  }
  if (host) host->CloseEditorWhenUnmodified();
  DeleteRunFolder(OutputDir);
  return true;
}

TVelmoraCaptionFacts TEslLinker::CaptionFacts() const {
  TVelmoraCaptionFacts f;
  f.CladeSize = CladeSize;
  f.NumRows = NumRows;
  f.NumColumns = NumColumns;
  f.NumTaxa = NumTaxa;
  f.NumAlignments = NumAlignments;
  f.DataSourceKind = DataSourceKind;
  return f;
}

// ---- the thread

TVelmoraLinkerThread::TVelmoraLinkerThread(const std::string& kind) {
  CladeSize = 0;
  DataSourceKind = kind;
  InputKind = kind;
  auto link = std::make_unique<TEslLinker>();
  // FLink is taken before the move, and Result then owns the linker. The pointer itself stays
  // valid, since moving a unique_ptr does not move the object.
  FLink = link.get();
  FLink->DataSourceKind = kind;
  Result = std::move(link);
}

std::unique_ptr<TVelmoraLinkerThread> TVelmoraLinkerThread::CreateForFastaFiles(const std::string& kind,
                                                                                const std::string& fastaDir) {
  // The kind later selects the preparer in CreateInputPreparer, so a kind that does not fit the
  // data given here is refused at once.
  if (kind != kEslFastaFiles)
    throw EKestError(Format("constructor reserved for %s but got %s", kEslFastaFiles, kind));
  std::unique_ptr<TVelmoraLinkerThread> t(new TVelmoraLinkerThread(kind));
  t->FastaDir = fastaDir;
  return t;
}

std::unique_ptr<TVelmoraLinkerThread> TVelmoraLinkerThread::CreateForSegments(const std::string& kind,
                                                                              int32_t segmentSize,
                                                                              TD_InputSeqData* seqData) {
  if (kind != kEslSegments)
    throw EKestError(Format("constructor is reserved for %s but got %s", kEslSegments, kind));
  std::unique_ptr<TVelmoraLinkerThread> t(new TVelmoraLinkerThread(kind));
  t->SegmentSize = segmentSize;
  t->SeqData = seqData;
  // This kind reads the sequence data that is loaded in the program, unlike the FASTA kind, which
  // reads a folder. SeqData is kept as a plain pointer and used once the thread runs, so it has to
  // outlive the run.
  t->SetUsesActiveData(true);
  t->FLink->SegmentSize = segmentSize;
  return t;
}

std::unique_ptr<TVelmoraLinkerThread> TVelmoraLinkerThread::CreateForDomains(const std::string& kind,
                                                                             TD_InputSeqData* seqData) {
  if (kind != kEslDomains)
    throw EKestError(Format("constructor reserved for %s but got %s", kEslDomains, kind));
  std::unique_ptr<TVelmoraLinkerThread> t(new TVelmoraLinkerThread(kind));
  t->SeqData = seqData;
  t->SetUsesActiveData(true);
  return t;
}

TVelmoraLinkerThread::~TVelmoraLinkerThread() {
  // Waits first, because Execute uses the linker and the members that are about to be destroyed.
  WaitFor();
  // A link nobody took over goes with the thread, and its input folder with it.
  if (Result && FLink) FLink->DeleteInputDir();
}

void TVelmoraLinkerThread::SetExtraArguments(const std::vector<std::string>& args) {
  FLink->ExtraArguments.Clear();
  for (const std::string& a : args) FLink->ExtraArguments.Add(a);
}

void TVelmoraLinkerThread::SetCladeName(const std::string& name) {
  FLink->CladeName = name;
}

// The linker's lines go through UpdateOutput, which reads OnOutput at each call, so a handler set
// later takes effect for the lines that follow.
void TVelmoraLinkerThread::SetOnOutput(std::function<void(const std::string&)> event) {
  OnOutput = std::move(event);
  if (FLink) FLink->OnOutputLine = [this](const std::string& t) { UpdateOutput(t); };
}

TStringList TVelmoraLinkerThread::GetLog() const {
  TStringList log;
  if (FLink)
    for (int i = 0; i < FLink->EslLog.Count(); ++i) log.Add(FLink->EslLog[i]);
  return log;
}

void TVelmoraLinkerThread::DeleteWorkingDir() {
  if (FLink) FLink->DeleteInputDir();
}

void TVelmoraLinkerThread::RequestStop() {
  if (FLink) {
    // A stop before the program started ends it at its first output.
    FLink->SetCancelled(true);
    FLink->KillProcess();
  }
  TEslLinkerThread::RequestStop();
}

void TVelmoraLinkerThread::UpdateOutput(const std::string& text) {
  // The handler and the text are copied into the queued call, which may run after this method has
  // returned and the line is gone.
  if (OnOutput) Queue([f = OnOutput, text] { f(text); });
}

// Asked directly and not queued, since the linker needs the answer at once. Either the handler or
// an earlier stop by the user is enough.
bool TVelmoraLinkerThread::CheckCancel(const std::string& text) {
  return (OnOutputCheckCancel && OnOutputCheckCancel(text)) || StoppedByUser();
}

// Runs after InitExecutionEnvironment, because the target paths are built from InputDir, which is
// chosen there. A kind that matches none of the three leaves the preparer null, and RunAnalysis
// then fails with "failed to prepare input data".
void TVelmoraLinkerThread::CreateInputPreparer() {
  const std::string alignments = (fs::path(FLink->InputDir) / FLink->AlignmentsName).string();
  std::shared_ptr<TAbstractPrepareEslInputData> p;
  if (DataSourceKind == kEslFastaFiles)
    p = std::make_shared<TCopyFastaFiles>(FastaDir, FLink->InputDir);
  else if (DataSourceKind == kEslDomains)
    p = std::make_shared<TDomainsToFastaFiles>(SeqData, alignments);
  else if (DataSourceKind == kEslSegments)
    p = std::make_shared<TSegmentsToFastaFiles>(SeqData, alignments, SegmentSize);
  if (p) p->SetStatusCallback([this](const std::string& t) { UpdateOutput(t); });
  FLink->InputPreparer = p;
}

// The order is fixed: the module folder must exist before it becomes EslRootDir, the run folders
// are made below that root, and the preparer needs the input folder among them.
void TVelmoraLinkerThread::Execute() {
  if (!FLink) {
    SetSuccess(false);
    AddMessage("ESL application linker not initialized");
    return;
  }
  // Copies the exit code and log into the thread on every path that has a linker, so that they can
  // be read after a failed setup too.
  const auto finish = [this] {
    ExitCode = FLink->ExitCode.load();
    Log = GetLog();
  };
  EslDir = VelmoraModuleDir();
  FLink->CladeSize = CladeSize;
  if (!DirectoryExists(EslDir) && !ForceDirectories(EslDir)) {
    SetSuccess(false);
    AddMessage("failed to initialize the Velmora directory");
    finish();
    return;
  }
  FLink->EslRootDir = ExcludeTrailingPathDelimiter(EslDir);
  if (!FLink->InitExecutionEnvironment()) {
    SetSuccess(false);
    // The cause is what the user can act on.
    AddMessage(FLink->SetupError.empty() ? "ESL execution directory was not initialized properly"
                                         : FLink->SetupError);
    finish();
    return;
  }
  CreateInputPreparer();
  SetSuccess(RunLinker());
  finish();
}

// Joins the linker's events to the thread's handlers and runs the analysis. The handlers are
// tested at each call and copied into the queued closure, so they may be left unset.
bool TVelmoraLinkerThread::RunLinker() {
  try {
    FLink->NewickString = NewickString;
    FLink->OnOutputLine = [this](const std::string& t) { UpdateOutput(t); };
    FLink->OnCheckCancel = [this](const std::string& t) { return CheckCancel(t); };
    FLink->OnStatusInfo = [this](const std::string& n, const std::string& v) {
      if (OnStatusInfo) Queue([f = OnStatusInfo, n, v] { f(n, v); });
    };
    FLink->OnPercent = [this](int p) {
      if (OnPercent) Queue([f = OnPercent, p] { f(p); });
    };
    FLink->LinkThread = this;
    FLink->RunAnalysis();
    // Reset after the run and in the catch block as well, since the linker can outlive the thread
    // once Result is taken over.
    FLink->LinkThread = nullptr;
    // RunAnalysis does not raise for a failed analysis, so ErrorKind has to be checked here, or a
    // failure would be reported as success.
    if (FLink->ErrorKind != akNone) {
      AddMessage("ESL failed with error: " + FLink->GetErrorText());
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    FLink->LinkThread = nullptr;
    AddMessage(std::string("Failed to run ESL: ") + e.what());
    SetSuccess(false);
    return false;
  }
}

}  // namespace kest
