/*
 * Runs the MUSCLE program on a set of sequences and turns its output back into rows. A run goes
 * through Align, which clears the old result, prepares the input and options, and hands over to
 * Run; progress chunks then come back through ProcessOutput, and CheckLog judges the files left
 * behind. Input records are named "TX" plus their index, and ReadAlignedRows uses those names to
 * restore the order. Two callers drive this: AlignRowsWithMuscle uses a thread and a progress
 * window, while RunMuscleForEditor blocks its caller and polls a cancel flag. Version differences
 * are handled when the command line is built and when progress is parsed.
 */
#include "external/MuscleLink.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "alignment/MuscleAlignSeam.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/ProcessPack.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/D_Sequences.h"
#include "external/AppOptionsWindow.h"
#include "external/ChildProcess.h"

namespace kest {

namespace {

// Either line-end character closes a line, so "a\r\nb" gives "a", "" and "b", and callers must
// tolerate blank entries. The result holds at least one entry, even for empty text.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

// On failure out keeps its former value, so a field that can't be read stays at the caller's
// default.
bool ReadInt(const std::string& s, int& out) {
  int32_t v = 0;
  if (!TryStrToInt(Trim(s), v)) return false;
  out = v;
  return true;
}

bool ReadReal(const std::string& s, double& out) {
  Extended v = 0;
  if (!TryStrToFloat(Trim(s), v)) return false;
  out = v;
  return true;
}

bool ParseVersion3Line(const std::string& line, TMuscleProgress& out) {
  // The memory percent is followed by ")", as in "(81%)", so searching for "% " passes over it and
  // lands on the completion percent, while the plain '%' search finds the memory one.
  const size_t pct = line.find("% ");
  const size_t open = line.find('(');
  const size_t firstPct = line.find('%');
  const size_t blank = line.find(' ');
  const size_t mb = line.find("MB");
  // These checks keep the substr calls below in range: six characters must stand before the
  // completion percent, and 32 are needed for the iteration column. A line that fails is simply
  // not of this form and is left for the next parser.
  if (pct == std::string::npos || pct < 6 || open == std::string::npos || firstPct == std::string::npos ||
      firstPct < open || blank == std::string::npos || mb == std::string::npos || mb <= blank ||
      line.size() < 32)
    return false;
  const size_t mbBlank = line.rfind(' ', mb);
  TMuscleProgress p;
  // The number is taken as the six characters before the sign, so "100.00%" reads as 100 and "
  // 50.00%" as 50; the padding is trimmed by ReadReal.
  if (!ReadReal(line.substr(pct - 6, 6), p.Percent)) return false;
  if (!ReadInt(line.substr(open + 1, firstPct - open - 1), p.MemoryPercent)) return false;
  // The megabyte figure lies between the first blank of the line, after the clock, and the last
  // blank before "MB".
  if (mbBlank == std::string::npos || mbBlank < blank ||
      !ReadInt(line.substr(blank, mbBlank - blank), p.MemoryMB))
    return false;
  // Iteration and status are found by fixed offset, counted from the start of the trimmed line,
  // not by searching for a label.
  if (!ReadInt(line.substr(28, 4), p.Iteration)) return false;
  p.Status = line.size() > 42 ? line.substr(42) : std::string();
  out = p;
  return true;
}

bool ParseVersion5Line(const std::string& line, TMuscleProgress& out) {
  // The groups are memory, its unit, percent and status. "00:08 538Mb    0.13% Calc posteriors"
  // gives 538, M, 0.13 and "Calc posteriors"; the clock may also have an hours part.
  static const std::regex re(R"(^\d+:\d+(?::\d+)?\s+([0-9.]+)([KMG])b\s+([0-9.]+)%\s*(.*)$)");
  std::smatch m;
  if (!std::regex_match(line, m, re)) return false;
  TMuscleProgress p;
  double memory = 0;
  if (!ReadReal(m[1].str(), memory) || !ReadReal(m[3].str(), p.Percent)) return false;
  const char unit = m[2].str()[0];
  // Everything is brought to whole megabytes and truncated: 1.5Gb becomes 1536 and 512Kb becomes
  // 0. MemoryPercent and Iteration stay at -1, which makes ProcessOutput leave out those rows.
  p.MemoryMB = static_cast<int>(unit == 'G' ? memory * 1024 : unit == 'K' ? memory / 1024 : memory);
  p.Status = Trim(m[4].str());
  out = p;
  return true;
}

// Stands in for the window and data of a run started without a caller's analysis.
struct TMuscleRunContext {
  // The completion handler destroys the window through this pointer while it still holds the
  // context itself.
  std::unique_ptr<TRuntimeProgress> Progress;
};

}  // namespace

bool ParseMuscleProgressLine(const std::string& line, TMuscleProgress& out) {
  const std::string t = Trim(line);
  // Trimming comes first because the version 3 parser counts columns from the start of the line.
  // Since both parsers assign out as their last step, it is unchanged when neither matches.
  return ParseVersion3Line(t, out) || ParseVersion5Line(t, out);
}

int MuscleMajorVersion(const std::string& exePath) {
  static std::mutex lock;
  static std::map<std::string, int> known;
  // The lock is held while the program runs, so a second caller waits for the first answer instead
  // of starting another probe.
  std::lock_guard<std::mutex> guard(lock);
  auto it = known.find(exePath);
  if (it != known.end()) return it->second;
  int version = 5;
  try {
    TChildProcess p;
    p.Start(exePath, {"-version"}, "");
    std::string text;
    char buf[512];
    // Reading ends at end of output or once about 4 KB are collected, which bounds the memory used
    // if the path leads to a talkative program.
    for (size_t n; (n = p.Read(buf, sizeof buf)) > 0 && text.size() < 4096;) text.append(buf, n);
    p.Wait();
    // Takes the digits before the first dot, with or without a "v": "MUSCLE v3.8" gives 3 and
    // "muscle 5.1" gives 5.
    static const std::regex re(R"(muscle\s+v?(\d+)\.)", std::regex::icase);
    std::smatch m;
    if (std::regex_search(text, m, re)) version = std::stoi(m[1].str());
  } catch (const std::exception&) {
    // A program that does not start is reported by the run itself.
  }
  // The fallback of 5 is cached as well, so a path whose probe failed is not probed again while
  // this process lives.
  known[exePath] = version;
  return version;
}

bool MuscleTakesOption(int majorVersion, const std::string& flag) {
  if (majorVersion < 5) return true;
  static const std::vector<std::string> known = {"-threads",     "-perm",      "-perturb", "-consiters",
                                                 "-refineiters", "-amino",     "-nt",      "-stratified",
                                                 "-diversified", "-replicates"};
  // The comparison is exact, so flag must carry its dash and no "=value" part; GetCommandLineArgs
  // cuts the entry before asking.
  return std::find(known.begin(), known.end(), flag) != known.end();
}

TMuscleLink::TMuscleLink(void* owner) : TAppLink(owner) {
  Sequences = std::make_unique<TSequenceList>();
  ExePath = GetMuscleExePath();
  LinkName = "TMuscleLink";
  App_HC = 2027;
  if (OptionsWindow) OptionsWindow->SetHelpContext(App_HC);
  OutputFile = MuscleResultFileName();
  InputFile = MuscleInputFileName();
  LogFile = MuscleLogFileName();
  ForceDirectories(std::filesystem::path(OutputFile).parent_path().string());
  // Without a program path there is nothing to ask, and the default from the class declaration
  // stands.
  if (!ExePath.empty()) MajorVersion = MuscleMajorVersion(ExePath);
}

TMuscleLink::~TMuscleLink() = default;

void TMuscleLink::SetSequences(std::unique_ptr<TSequenceList> list) {
  // A null list is replaced by an empty one, so the loops over Sequences need no null check.
  Sequences = list ? std::move(list) : std::make_unique<TSequenceList>();
}

void TMuscleLink::SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info) {
  FAnalysisInfo = std::move(info);
}

// An attached analysis with a process pack decides; the SettingsOnly field counts only when there
// is none.
bool TMuscleLink::IsSettingsOnly() const {
  if (FAnalysisInfo && FAnalysisInfo->MyProcessPack())
    return FAnalysisInfo->MyProcessPack()->IsSettingsOnly();
  return SettingsOnly;
}

void TMuscleLink::Run() {
  // Set before the run so that Stop can reach the program as soon as it exists.
  if (Thread) Thread->SetProcessLink(this);
  TAppLink::Run();
  if (Thread) Thread->SetProcessLink(nullptr);
}

void TMuscleLink::Align() {
  StartTime = Now();
  std::error_code ec;
  // A result from an earlier run must go, or CheckLog would take its presence as proof that this
  // run produced output. The error code overload lets a missing file pass without an exception.
  std::filesystem::remove(OutputFile, ec);
  PrepareInputFiles();
  std::vector<std::string> info{"Analysis=MUSCLE Multiple Sequence Alignment[fsBold]", "Parameters=[fsBold]"};
  // The list is built after PrepareInputFiles so that the entries added there are shown too. Only
  // a leading dash is dropped: "-gapopen=-2.9" is shown as "gapopen=-2.9".
  for (const std::string& o : Options) info.push_back(o.size() > 1 && o[0] == '-' ? o.substr(1) : o);
  if (OnAnalysisInfo) OnAnalysisInfo(info, false);
  if (OnStatusInfo) OnStatusInfo("Status", "Initializing MUSCLE (may take a while)");
  Run();
}

// Swaps each character outside the alphabet for N or X and records it once per occurrence. Gaps
// stay, lengths don't change, and valid lowercase letters keep their case: the protein row "MK*b-"
// becomes "MKXX-" with "*b" recorded.
void TMuscleLink::ReplaceInvalidCharacters() {
  static const std::string nucleotides = "ABCDGHKMRSTUVWY";
  static const std::string aminoAcids = "ACDEFGHIKLMNPQRSTVWY";
  const std::string& valid = IsDNA ? nucleotides : aminoAcids;
  const char replacement = IsDNA ? 'N' : 'X';
  for (int32_t i = 0; i < Sequences->Count(); ++i) {
    TSequence* s = Sequences->GetItems(i);
    std::string data = s->GetSeqData();
    for (char& c : data) {
      if (c == '-') continue;
      const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (valid.find(up) == std::string::npos) {
        ReplacedCharacters += c;
        c = replacement;
      }
    }
    // A translated sequence gets the change in its translation, leaving the nucleotides in SeqData
    // untouched.
    if (s->IsTranslated)
      s->TranslatedSeq = data;
    else
      s->SeqData = data;
  }
}

// Appends to Options, so calling it twice for one run would repeat the entries. When the run is
// not settings-only, it adds just the data type and writes no input, so InputFile must already be
// in place.
void TMuscleLink::PrepareInputFiles() {
  const bool protein = !IsDNA || IscDNA;
  if (!IsSettingsOnly()) {
    Options.push_back(std::string("-seqtype=") + (protein ? "Protein" : "DNA"));
    return;
  }
  auto hasStop = [this] {
    for (int32_t i = 0; i < Sequences->Count(); ++i)
      if (Sequences->GetItems(i)->GetSeqData().find('*') != std::string::npos) return true;
    return false;
  };
  // The stop codon search has to come before ReplaceInvalidCharacters, which turns '*' into X and
  // would hide it. Stops give a warning and don't end the run.
  if (IscDNA) {
    Sequences->Translate();
    if (hasStop())
      AddMessage(
          "Stop Codon(s) are found in the translated sequences. Is the correct genetic code selected?");
  } else if (IsProtein && hasStop()) {
    AddMessage("Stop Codon(s) are found in the sequences. Is the correct genetic code selected.");
  }
  if (Sequences->Count() < 2)
    throw EKestError(
        "Error: No sequences were found for muscle alignment.  Please check your input data file.");
  ReplaceInvalidCharacters();
  std::string fasta;
  // Records are named by index instead of by the sequence's own name, which frees ReadAlignedRows
  // from odd or duplicate names.
  for (int32_t i = 0; i < Sequences->Count(); ++i)
    fasta += ">TX" + std::to_string(i) + "\n" + Sequences->GetItems(i)->GetSeqData() + "\n";
  ForceDirectories(std::filesystem::path(InputFile).parent_path().string());
  std::ofstream out(InputFile, std::ios::binary | std::ios::trunc);
  out << fasta;
  // A failed open also surfaces here, because flushing a stream that is already in a failed state
  // reports failure too.
  if (!out.flush()) throw EKestError("unable to write the MUSCLE input file " + InputFile);
  // The process id keeps running instances of the program from sharing a log. The removal below
  // stops CheckLog from judging this run by an older log with the same name.
  LogFile = GetPrivateFilePath("Private/temp/MuscleRunLog_" + std::to_string(getpid()) + ".txt");
  ForceDirectories(std::filesystem::path(LogFile).parent_path().string());
  std::error_code ec;
  std::filesystem::remove(LogFile, ec);
  Options.push_back("-log=" + LogFile);
  if (protein) Options.push_back("-seqtype=protein");
}

// Version 3 receives the options as they are, followed by the file entries. For version 5 each
// entry is translated, passed through or dropped: "-seqtype=Protein" becomes "-amino=",
// "-perm=abc" stays, and "-gapopen=-2.9" is left out with a message.
bool TMuscleLink::GetCommandLineArgs(const std::vector<std::string>* options,
                                     std::vector<std::string>& args) {
  args.clear();
  if (MajorVersion < 5) {
    if (options) args = *options;
    args.push_back("-in=" + InputFile);
    args.push_back("-out=" + OutputFile);
    args.push_back("-log=" + LogFile);
    return true;
  }
  // MUSCLE 5 knows few of the older flags: the data type becomes -amino/-nt, files are added once below,
  // and flags it would reject are left out with a note, as the program refuses the whole run otherwise.
  if (options)
    for (const std::string& entry : *options) {
      const size_t eq = entry.find('=');
      const std::string flag = entry.substr(0, eq);
      const std::string value =
          eq == std::string::npos ? std::string() : LowerCase(Trim(entry.substr(eq + 1)));
      // The file entries are skipped because they are added after the loop, two of them under new
      // names.
      if (flag == "-in" || flag == "-out" || flag == "-log") continue;
      if (flag == "-seqtype") {
        if (value == "protein") args.push_back("-amino=");
        if (value == "dna" || value == "rna") args.push_back("-nt=");
      } else if (MuscleTakesOption(MajorVersion, flag)) {
        args.push_back(entry);
      } else {
        AddMessage("MUSCLE " + std::to_string(MajorVersion) + " has no option " + flag +
                   "; it was left out.");
      }
    }
  args.push_back("-align=" + InputFile);
  args.push_back("-output=" + OutputFile);
  args.push_back("-log=" + LogFile);
  return true;
}

// Walks the chunk from its end and reports the newest line that parses, then stops; older progress
// in the same chunk is already outdated. A tail that doesn't parse is passed over in favour of the
// line before it.
void TMuscleLink::ProcessOutput(const std::string& text) {
  std::vector<std::string> lines = SplitLines(Trim(text));
  while (!lines.empty()) {
    const std::string line = lines.back();
    lines.pop_back();
    TMuscleProgress p;
    if (!ParseMuscleProgressLine(line, p)) continue;
    if (OnOutputLine) OnOutputLine(Trim(line));
    if (OnPercent) OnPercent(static_cast<int>(p.Percent));
    if (OnStatusInfo) {
      // The column holds the share in use, so 81 is reported as 19% left. The -1 of a line without
      // this column never triggers the warning.
      if (p.MemoryPercent > 80)
        OnStatusInfo("Warning", "Memory low, only " + std::to_string(100 - p.MemoryPercent) + "% left");
      OnStatusInfo("Memory Used (MB)", std::to_string(p.MemoryMB));
      if (!p.Status.empty()) OnStatusInfo("Status", p.Status);
      if (p.Iteration >= 0) OnStatusInfo("Iteration:", std::to_string(p.Iteration));
    }
    return;
  }
}

void TMuscleLink::CheckLog(int waitMs) {
  namespace fs = std::filesystem;
  std::error_code ec;
  ErrorKind = akNone;
  const bool haveOutput = fs::exists(OutputFile, ec);
  if (!haveOutput) ErrorKind = akNoOutputFile;
  std::string text;
  // The throw on timeout is caught just below, so a missing log ends as akNoLog and no exception
  // for it reaches the caller.
  try {
    // A run that ended normally with its output needs no log to be judged.
    if (!fs::exists(LogFile, ec) && haveOutput && ExitCode.load() == 0) return;
    const auto start = std::chrono::steady_clock::now();
    while (!fs::exists(LogFile, ec)) {
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(waitMs))
        throw EKestError("Muscle did not produce a log file");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(LogFile, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  } catch (const std::exception&) {
    ErrorKind = akNoLog;
    return;
  }
  std::vector<std::string> lines = SplitLines(text);
  // MUSCLE 5 writes its time and memory figures after the "Finished" line.
  while (!lines.empty() && (Trim(lines.back()).empty() || lines.back().rfind("Elapsed time", 0) == 0 ||
                            lines.back().rfind("Max memory", 0) == 0))
    lines.pop_back();
  if (lines.empty()) {
    ErrorKind = akNoLog;
    return;
  }
  const std::string& last = lines.back();
  // The order sets the priority, since each later match overwrites the earlier kind: a log that
  // breaks off and also mentions memory exhaustion is reported as the memory error. With none of
  // these, an earlier akNoOutputFile remains.
  if (last.rfind("Finished", 0) != 0) ErrorKind = akLogNotEnded;
  if (last.rfind("Alignment not completed", 0) == 0) ErrorKind = akNotCompleted;
  if (text.find("Fatal error") != std::string::npos) ErrorKind = akFatalError;
  if (text.find("*** OUT OF MEMORY ***") != std::string::npos) ErrorKind = akOutOfMemory;
  if (text.find("*** Max MEMORY SPECIFIED EXCEEDED***") != std::string::npos) ErrorKind = akMemoryLimit;
}

// Several kinds share a text, so the message alone doesn't identify the kind.
std::string TMuscleLink::ErrorMessageFor(int kind) {
  switch (kind) {
    case 0:
      return "no error";
    case 1:
      return "The MUSCLE application did not produce any output.";
    case 2:
    case 7:
    case 9:
      return "MUSCLE alignment failed with an unknown error.";
    case 3:
      return "The MUSCLE log file did not end properly, suggesting an unhandled exception.";
    case 4:
    case 5:
      return "MUSCLE alignment failed with an \"OUT OF MEMORY\" error.";
    case 6:
      return "No MUSCLE alignment log file was found which indicates that MUSCLE crashed.";
    case 8:
      return "The MUSCLE application reported a \"Fatal Exception\".";
    default:
      return "MUSCLE produced an unknown error code";
  }
}

// Records may come in any order, as the index in the name picks the row: ">TX2" fills rows[2] even
// if it comes first. Unknown, out-of-range, repeated or absent names raise an error, so a returned
// list has an entry for each input.
std::vector<std::string> TMuscleLink::ReadAlignedRows() const {
  std::ifstream in(OutputFile, std::ios::binary);
  if (!in) throw EKestError("unable to read the MUSCLE result file " + OutputFile);
  const int32_t count = Sequences->Count();
  std::vector<std::string> rows(count);
  std::vector<bool> seen(count, false);
  std::string line;
  int32_t current = -1;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '>') {
      const std::string name = Trim(line.substr(1));
      int32_t index = -1;
      if (name.rfind("TX", 0) != 0 || !TryStrToInt(name.substr(2), index) || index < 0 || index >= count ||
          seen[index])
        throw EKestError("unexpected sequence " + name + " in the MUSCLE result file");
      seen[index] = true;
      current = index;
    } else if (current >= 0) {
      // Wrapped sequence lines are joined; text before the first header is ignored.
      rows[current] += Trim(line);
    }
  }
  if (std::find(seen.begin(), seen.end(), false) != seen.end())
    throw EKestError("the MUSCLE result file lacks sequences");
  return rows;
}

TMuscleLinkThread::TMuscleLinkThread() = default;

TMuscleLinkThread::~TMuscleLinkThread() = default;

bool TMuscleLinkThread::KillProcess() {
  const bool killed = TAppLinkThread::KillProcess();
  // The mark is set whatever the kill returned, so a stop requested when nothing could be killed
  // still counts as a cancellation.
  if (FLink) FLink->SetCancelled(true);
  return killed;
}

void TMuscleLinkThread::Execute() {
  if (!FLink) {
    SetSuccess(false);
    AddMessage("MUSCLE application linker not initialized");
    return;
  }
  try {
    ConnectLink(*FLink);
    // Set after ConnectLink so that this handler is the one in force during Align.
    FLink->OnAnalysisInfo = [this](const std::vector<std::string>& lines, bool) {
      UpdateAnalysisInfo(lines);
    };
    // Align reaches Run, which reads this pointer to register the link with the thread. It is
    // cleared on both the normal and the exception path.
    FLink->Thread = this;
    FLink->Align();
    FLink->Thread = nullptr;
    if (FLink->ErrorKind != akNone) {
      SetSuccess(false);
      AddMessage(FLink->ErrorMessage());
    } else {
      SetSuccess(true);
    }
  } catch (const std::exception& e) {
    FLink->Thread = nullptr;
    SetSuccess(false);
    AddMessage(std::string("Failed to run MUSCLE: ") + e.what());
  }
}

// Takes over the link even when it fails, so a caller must not expect it back. The window is only
// borrowed: the handlers keep a plain pointer to it, and it must outlive the thread.
bool LaunchMuscleThread(std::unique_ptr<TMuscleLink> link, TRuntimeProgress& progress,
                        std::function<void(TMuscleLinkThread& thread)> onTerminate, std::string& error) {
  try {
    std::error_code ec;
    if (!link || link->ExePath.empty() || !std::filesystem::exists(link->ExePath, ec))
      throw EKestError(
          "Kest installation appears to be corrupted; critical MUSCLE files are missing. Please reinstall "
          "Kest.");
    auto thread = std::make_unique<TMuscleLinkThread>();
    // Ownership moves into StartFreeOnTerminate later, so this pointer serves the wiring done
    // before the start.
    TMuscleLinkThread* t = thread.get();
    t->OnTerminate = [onTerminate](TKESTThread& th) {
      if (onTerminate) onTerminate(static_cast<TMuscleLinkThread&>(th));
    };
    t->SetLink(std::move(link));
    progress.SetRunningActivity("Executing MUSCLE sequence alignment...");
    progress.SetExternalProcessMode(true);
    TRuntimeProgress* p = &progress;
    t->OnPercent = [p](int percent) { p->SetPercentDone(percent); };
    t->OnStatusInfo = [p](const std::string& n, const std::string& v) { p->UpdateRunStatusInfo(n, v); };
    t->OnOutput = [p](const std::string& text) { p->AddCommandLineOutput(text); };
    // The progress lines reach the page through OnOutput; the chunk itself only asks whether to stop.
    t->OnOutputCheckCancel = [p](const std::string&) { return p->ProgressCheckCancel(p->Percent()); };
    t->OnAnalysisInfo = [p](const std::vector<std::string>& lines, bool) { p->AddAnalysisOptions(lines); };
    progress.SetStatusUpdateTimerEnabled(true);
    progress.SetStatusUpdateInterval(1000);
    progress.SetKeepOnTop(true);
    progress.SetThread(t);
    progress.Show();
    // Showing the window brings its first page forward: the program's output page comes after.
    progress.ShowCommandLinePage();
    if (!TKESTThread::StartFreeOnTerminate(std::move(thread)))
      throw EKestError("unable to start the MUSCLE thread");
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool AlignRowsWithMuscle(const std::vector<std::string>& rows, const std::vector<std::string>& options,
                         bool isDNA, bool isCodingDNA, TMuscleAlignmentDone done, std::string& error) {
  auto link = std::make_unique<TMuscleLink>();
  auto list = std::make_unique<TSequenceList>();
  for (size_t i = 0; i < rows.size(); ++i) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = "TX" + std::to_string(i);
    s->SeqData = rows[i];
    list->Add(std::move(s));
  }
  link->SetSequences(std::move(list));
  link->Options = options;
  link->SettingsOnly = true;
  link->IsDNA = isDNA;
  link->IscDNA = isCodingDNA;
  link->IsProtein = !isDNA && !isCodingDNA;
  // The completion handler captures this shared context, which keeps the window alive after this
  // function has returned and the run goes on.
  auto context = std::make_shared<TMuscleRunContext>();
  context->Progress = std::make_unique<TRuntimeProgress>();
  context->Progress->SetDialogCaption("MUSCLE");
  TRuntimeProgress& progress = *context->Progress;
  return LaunchMuscleThread(
      std::move(link), progress,
      [context, done](TMuscleLinkThread& thread) {
        // The window must let go of the thread here, since the thread is freed once it has
        // terminated.
        context->Progress->SetThread(nullptr);
        context->Progress->Hide();
        TMuscleAlignment result;
        TMuscleLink* l = thread.Link();
        result.Cancelled = l->GetCancelled();
        result.ExitCode = l->ExitCode.load();
        result.Messages = l->Messages;
        // Everything is copied out, as the link goes away with the thread. Messages are ordered as
        // link, thread, then process log.
        for (const std::string& m : thread.Messages()) result.Messages.push_back(m);
        for (const std::string& m : l->Log) result.Messages.push_back(m);
        result.ReplacedCharacters = l->ReplacedCharacters;
        // Success needs four things in turn: no cancellation, a thread that succeeded, a log
        // without error, and a result file holding each row once. Otherwise Rows stays empty.
        if (!result.Cancelled && thread.Success()) {
          l->CheckLog();
          if (l->ErrorKind != akNone) {
            result.Messages.push_back(l->ErrorMessage());
          } else {
            try {
              result.Rows = l->ReadAlignedRows();
              result.Success = true;
            } catch (const std::exception& e) {
              result.Messages.push_back(e.what());
            }
          }
        }
        // The window is destroyed before done is called, so the caller's handler runs without it
        // on screen.
        context->Progress.reset();
        if (done) done(result);
      },
      error);
}

namespace {

// The ">TX<i>" records of the editor's input, in order.
std::unique_ptr<TSequenceList> ReadInputRecords(const std::string& fasta) {
  auto list = std::make_unique<TSequenceList>();
  std::istringstream in(fasta);
  std::string line;
  TSequence* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '>') {
      auto s = std::make_unique<TSequence>();
      s->SeqName = line.substr(1);
      // The list owns the record from the next line on; the pointer stays valid because moving a
      // unique_ptr doesn't move the object.
      current = s.get();
      list->Add(std::move(s));
    } else if (current) {
      current->SeqData += line;
    }
  }
  return list;
}

TMuscleAlignResult RunMuscleForEditor(const TMuscleAlignRequest& request, const std::atomic<bool>& cancel) {
  TMuscleAlignResult result;
  TMuscleLink link;
  if (link.ExePath.empty()) {
    result.Message = "Unable to find the MUSCLE program (" + std::string(MuscleExeName) + ").";
    return result;
  }
  link.SetSequences(ReadInputRecords(request.InputFasta));
  link.Options = request.Options;
  link.SettingsOnly = true;
  // Codons arrive already translated: the aligner sees protein.
  link.IsDNA = request.IsDNA && !request.Translated;
  link.IsProtein = !link.IsDNA;
  if (request.OnAnalysisInfo)
    link.OnAnalysisInfo = [&request](const std::vector<std::string>& lines, bool) {
      request.OnAnalysisInfo(lines);
    };
  if (request.OnStatus) link.OnStatusInfo = request.OnStatus;
  if (request.OnPercent) link.OnPercent = request.OnPercent;
  std::atomic<bool> done{false};
  // MUSCLE can be silent for a long while, so the stop is watched apart from its output.
  std::thread watcher([&] {
    while (!done.load()) {
      if (cancel.load()) {
        link.KillProcess();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  try {
    link.Align();
  } catch (const std::exception& e) {
    // The exception has to be held here: leaving the function with the watcher unjoined would
    // terminate the whole process.
    link.AddLog(e.what());
  }
  done = true;
  watcher.join();
  // The flag is read again after the join, so a stop that arrived between the watcher's last look
  // and the end of the run is honoured too.
  if (link.GetCancelled() || cancel.load()) {
    // A stopped run leaves nothing behind: its input, its half-written output and its log go.
    for (const std::string& file : {link.InputFile, link.OutputFile, link.LogFile}) {
      std::error_code ec;
      if (!file.empty()) std::filesystem::remove(file, ec);
    }
    result.Cancelled = true;
    return result;
  }
  // A negative exit code together with log entries is treated as a run that failed outright, and
  // the entries, joined by newlines, become the message.
  if (link.ExitCode.load() < 0 && !link.Log.empty()) {
    for (const std::string& l : link.Log) result.Message += (result.Message.empty() ? "" : "\n") + l;
    return result;
  }
  // Succeeded means that the run got this far, not that the alignment is good; the caller must
  // look at ExitStatus, which carries the kind found by CheckLog. A missing result file gives an
  // empty ResultFasta.
  result.Succeeded = true;
  link.CheckLog();
  result.ExitStatus = link.ErrorKind;
  std::ifstream out(link.OutputFile, std::ios::binary);
  std::ostringstream text;
  text << out.rdbuf();
  result.ResultFasta = text.str();
  return result;
}

}  // namespace

void InstallMuscleAligner() {
  SetMuscleAligner(RunMuscleForEditor);
}

}  // namespace kest
