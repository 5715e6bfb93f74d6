/*
 * Runs an external program as a child process, from option strings to exit code. TAppLink::Run
 * looks each option up in the XML config, splits the results into parameters, starts the child and
 * passes its output on chunk by chunk until it ends or a cancel comes. Run blocks its thread, so
 * other threads reach the child through FProcess, whose pointer FProcessLock guards. After
 * ConnectLink, TAppLinkThread queues the link's reports to its own handlers but answers the cancel
 * check directly.
 */
#include "external/AppLinker.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "external/AppOptionsWindow.h"
#include "external/ChildProcess.h"

namespace kest {

namespace {

TAppOptionsFactory& OptionsFactory() {
  static TAppOptionsFactory factory;
  return factory;
}

std::string TrimBlanks(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

void SetAppOptionsFactory(TAppOptionsFactory factory) {
  OptionsFactory() = std::move(factory);
}

std::unique_ptr<IAppOptionsWindow> CreateAppOptionsWindow(void* owner) {
  return OptionsFactory() ? OptionsFactory()(owner) : nullptr;
}

TAppLink::TAppLink(void* owner) : Owner(owner) {
  try {
    std::error_code ec;
    TempDir = std::filesystem::temp_directory_path(ec).string();
    OnFinished = [](TAppLink&) {};
    OptionsWindow = CreateAppOptionsWindow(owner);
    if (OptionsWindow) OptionsWindow->SetHelpContext(App_HC);
  } catch (const std::exception& e) {
    AddLog(std::string(e.what()) + "Aborting Application Linker operation!");
    OptionsWindow.reset();
    throw;
  }
}

TAppLink::~TAppLink() = default;

// A repeated text is dropped, so a message appears once, at the place where it first came.
void TAppLink::AddLog(const std::string& text) {
  if (std::find(Log.begin(), Log.end(), text) == Log.end()) Log.push_back(text);
}

void TAppLink::SetUseUpdateTimer(bool) {
  throw EKestError(
      "UseUpdateTimer is deprecated. Instances of TAppLink should be run in a separate thread so updates "
      "must be done with calls to Synchronize");
}

int TAppLink::ChildPid() const {
  std::lock_guard<std::mutex> lock(FProcessLock);
  return FProcess ? FProcess->Pid() : -1;
}

// "-m=GTR" becomes "-m" and "GTR", and "-x=a=b" splits at the first "=" into "-x" and "a=b".
// "/data/a=b.fas=" stays one parameter, "/data/a=b.fas".
void TAppLink::AppendParameters(const std::string& entry, std::vector<std::string>& params) {
  const size_t eq = entry.find('=');
  if (eq == std::string::npos) {
    params.push_back(entry);
    return;
  }
  // A blank after the last "=" marks a bare parameter; the part before it may hold "=" of its own (a path).
  const size_t last = entry.rfind('=');
  if (TrimBlanks(entry.substr(last + 1)).empty()) {
    params.push_back(entry.substr(0, last));
    return;
  }
  params.push_back(entry.substr(0, eq));
  params.push_back(entry.substr(eq + 1));
}

// Joins without quoting, so a parameter with blanks looks like two here. The child is started from
// FParams itself, not from this text.
std::string TAppLink::BuildCommandLine() const {
  std::string joined;
  for (size_t i = 0; i < FParams.size(); ++i) joined += (i ? " " : "") + FParams[i];
  return ExePath + " " + joined;
}

void TAppLink::Run() {
  std::vector<std::string> buffer;
  const std::string exeName = std::filesystem::path(ExePath).filename().string();
  try {
    // The exception is caught below, so a second call logs the message and calls OnFinished
    // without starting anything.
    if (FRan) throw EKestError("a link runs its program once");
    FRan = true;
    std::vector<std::string> args;
    if (!GetCommandLineArgs(GetArgOptions(), args))
      throw EKestError("unable to generate command-line arguments");
    FParams.clear();
    for (const std::string& a : args) AppendParameters(a, FParams);
    CommandLine = BuildCommandLine();
    {
      // The lock covers only the change of the pointer. Start, Read and Wait run without it, so
      // ChildPid and KillProcess can get in while this thread waits for output.
      std::lock_guard<std::mutex> lock(FProcessLock);
      FProcess = std::make_unique<TChildProcess>();
    }
    // Only the child changes folder: the program's own current folder is shared by every thread.
    FProcess->Start(ExePath, FParams, ChildWorkingDir());
    // Large reads: each read of a pipe costs a switch between the two processes.
    std::vector<char> chunkBuffer(65536);
    char* chunk = chunkBuffer.data();
    for (;;) {
      const size_t n = FProcess->Read(chunk, chunkBuffer.size());
      if (n == 0) break;
      // Kept as the chunks read: one growing block would copy and fault in its pages again at each growth.
      buffer.emplace_back(chunk, n);
      BytesRead += n;
      ReceiveOutput(buffer.back());
      if (FCancelled.load()) break;
    }
    // The loop may have stopped with the child still alive, and Wait would then block until it
    // ended by itself.
    if (FCancelled.load()) FProcess->KillTree();
    const TChildExit end = FProcess->Wait();
    // A signal alone counts as a cancel only when a stop sent it. Any other becomes 128 plus its
    // number, as shells report it: signal 9 gives 137.
    if (FCancelled.load() || (end.Signalled && FProcess->KilledByStop())) {
      FCancelled = true;
      ExitCode = kAbortExitCode;
    } else if (end.Signalled) {
      ErrorKind = akExitStatus;
      ExitCode = 128 + end.Code;
      const char* what = strsignal(end.Code);
      throw EKestError(exeName + " ended by signal " + std::to_string(end.Code) + " (" + (what ? what : "") +
                       ")");
    } else {
      ExitCode = end.Code;
    }
    const int32_t code = ExitCode.load();
    if (code == 0 || code == kAbortExitCode) {
      if (OnFinished) OnFinished(*this);
    } else {
      ErrorKind = ExitMeansOutOfMemory(code) ? akOutOfMemory : akExitStatus;
      throw EKestError(exeName + " finished with exit code " + std::to_string(code));
    }
  } catch (const std::exception& e) {
    AddLog(e.what());
    if (OnFinished) OnFinished(*this);
  }
  // Released under the lock so that another thread finds either a whole process or none, and after
  // OnFinished, whose handler can still ask for ChildPid.
  std::lock_guard<std::mutex> lock(FProcessLock);
  FProcess.reset();
  FParams.clear();
}

std::string TAppLink::ChildWorkingDir() const {
  return std::filesystem::path(ExePath).parent_path().string();
}

bool TAppLink::ExitMeansOutOfMemory(int32_t exitCode) const {
  return exitCode == 2 || LastOutput.find("OUT OF MEMORY") != std::string::npos;
}

void TAppLink::ReceiveOutput(const std::string& text) {
  // Set before the branch because ExitMeansOutOfMemory searches this text after the exit; it holds
  // the latest chunk only.
  LastOutput = text;
  if (OnCheckCancel && OnCheckCancel(LastOutput)) {
    FCancelled = true;
    Abort();
  } else {
    ProcessOutput(text);
  }
}

void TAppLink::Abort() {
  {
    std::lock_guard<std::mutex> lock(FProcessLock);
    if (FProcess) FProcess->KillTree();
  }
  ExitCode = kAbortExitCode;
}

bool TAppLink::KillProcess() {
  std::lock_guard<std::mutex> lock(FProcessLock);
  if (!FProcess || !FProcess->Running()) return false;
  // Marked before the kill, because Run can wake as soon as the output closes and must then find
  // the cancel.
  FCancelled = true;
  FProcess->KillTree();
  ExitCode = kAbortExitCode;
  return true;
}

bool TAppLink::GetCommandLineArgs(const std::vector<std::string>* options, std::vector<std::string>& args) {
  try {
    std::error_code ec;
    if (ConfigFile.empty() || !std::filesystem::exists(ConfigFile, ec))
      throw EKestError("Missing config file for applinker: " + ConfigFile);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(ConfigFile.c_str());
    if (!parsed) throw EKestError(ConfigFile + ": " + parsed.description());
    args.clear();
    if (!options || options->empty()) return false;
    for (const std::string& entry : *options) {
      const size_t eq = entry.find('=');
      const std::string name = eq == std::string::npos ? entry : entry.substr(0, eq);
      const std::string value = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
      const std::string arg = FindArgument(doc.document_element(), name, value);
      // An option the config does not know is left out without a message.
      if (!arg.empty()) args.push_back(arg);
    }
    return true;
  } catch (const std::exception& e) {
    AddLog(e.what());
    return false;
  }
}

// Searches depth first for a non-empty command. An "integer" or "double" element with cmd "-b" and
// value "1000" gives "-b=1000", which AppendParameters later splits; other elements give cmd
// alone. A named element without cmd does not end the search, which goes on in its children.
std::string TAppLink::FindArgument(const pugi::xml_node& node, const std::string& optionName,
                                   const std::string& optionValue) {
  if (!node) return {};
  bool named = false;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    if (SameText(TrimBlanks(a.name()), "name") && TrimBlanks(a.value()) == optionName) named = true;
  if (named) {
    if (pugi::xml_attribute cmd = node.attribute("cmd")) {
      const std::string kind = node.name();
      if (SameText(kind, "integer") || SameText(kind, "double"))
        return std::string(cmd.value()) + "=" + optionValue;
      return cmd.value();
    }
  }
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    std::string found = FindArgument(child, optionName, optionValue);
    if (!found.empty()) return found;
  }
  return {};
}

TAppLinkThread::TAppLinkThread() = default;

TAppLinkThread::~TAppLinkThread() = default;

// The handler and the text are captured by value, so the queued call needs neither the caller's
// string nor the present OnOutput. The other Update methods do the same.
void TAppLinkThread::UpdateOutput(const std::string& text) {
  if (OnOutput) Queue([f = OnOutput, text] { f(text); });
}

void TAppLinkThread::UpdateStatusInfo(const std::string& name, const std::string& value) {
  if (OnStatusInfo) Queue([f = OnStatusInfo, name, value] { f(name, value); });
}

void TAppLinkThread::UpdatePercent(int percent) {
  if (OnPercent) Queue([f = OnPercent, percent] { f(percent); });
}

void TAppLinkThread::UpdateAnalysisInfo(const std::vector<std::string>& lines) {
  if (OnAnalysisInfo) Queue([f = OnAnalysisInfo, lines] { f(lines, false); });
}

bool TAppLinkThread::CheckCancel(const std::string& text) {
  // A call that arrives while another is being answered returns false at once instead of asking
  // again.
  if (FInCheckCancel.exchange(true)) return false;
  // The progress object answers from any thread, so the worker never waits for the GUI here.
  const bool answer = OnOutputCheckCancel ? OnOutputCheckCancel(text) : false;
  if (answer) FCancelledFlag = true;
  FInCheckCancel = false;
  // The flag stays set, so after one cancel the calls that get here return true whatever the
  // handler answers.
  return FCancelledFlag.load();
}

bool TAppLinkThread::KillProcess() {
  TAppLink* link = FProcessLink.load();
  if (!link) return false;
  // Set even if the link has no running child, so the next CheckCancel still cancels.
  FCancelledFlag = true;
  return link->KillProcess();
}

void TAppLinkThread::RequestStop() {
  // Killing the child first ends its output and so frees a worker blocked in Read.
  KillProcess();
  TKESTThread::RequestStop();
}

// The lambdas hold this, so the thread object has to outlive the link's use of them.
void TAppLinkThread::ConnectLink(TAppLink& link) {
  link.OnStatusInfo = [this](const std::string& n, const std::string& v) { UpdateStatusInfo(n, v); };
  link.OnCheckCancel = [this](const std::string& t) { return CheckCancel(t); };
  link.OnOutputLine = [this](const std::string& t) { UpdateOutput(t); };
  link.OnPercent = [this](int p) { UpdatePercent(p); };
}

}  // namespace kest
