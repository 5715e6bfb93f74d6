#pragma once
// The common base of the links to external command-line programs: arguments from an options list, one hidden
// run whose output is handed on as it arrives, exit status and log turned into a failure code; and the base
// of the worker threads that run a link and relay its output, status rows, percent and stop checks.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/KESTThread.h"

namespace pugi {
class xml_node;
}

namespace kest {

class TChildProcess;
class IAppOptionsWindow;

// Failure codes of a run, shared by all links.
enum : uint8_t {
  akNone = 0,
  akNoOutputFile = 1,
  akNotCompleted = 2,
  akLogNotEnded = 3,
  akOutOfMemory = 4,
  akMemoryLimit = 5,
  akNoLog = 6,
  akExitStatus = 7,
  akFatalError = 8,
};

// The exit code of a run ended by a stop.
constexpr int32_t kAbortExitCode = 999;

class TAppLink {
 public:
  using TCheckCancelEvent = std::function<bool(const std::string& text)>;
  using TOutputLineEvent = std::function<void(const std::string& line)>;
  using TStatusInfoEvent = std::function<void(const std::string& name, const std::string& value)>;
  using TPercentEvent = std::function<void(int percent)>;
  using TAnalysisInfoEvent = std::function<void(const std::vector<std::string>& lines, bool refresh)>;

  // owner: the window that owns the options window (may be null).
  explicit TAppLink(void* owner = nullptr);
  virtual ~TAppLink();
  TAppLink(const TAppLink&) = delete;
  TAppLink& operator=(const TAppLink&) = delete;

  virtual void PrepareInputFiles() = 0;
  // The child-process protocol; never raises: failures end in the Log.
  virtual void Run();
  virtual std::string GetVersionText() { return {}; }
  // Fills args with entries of a flag, "=" and a value; the base reads the XML option configuration.
  virtual bool GetCommandLineArgs(const std::vector<std::string>* options, std::vector<std::string>& args);
  virtual const std::vector<std::string>* GetArgOptions() { return nullptr; }
  virtual void ReceiveOutput(const std::string& text);
  virtual void ProcessOutput(const std::string& text) = 0;
  // Whether a failed exit status counts as out of memory: status 2, or "OUT OF MEMORY" in the last chunk.
  virtual bool ExitMeansOutOfMemory(int32_t exitCode) const;
  // The folder the program runs in; the base takes the executable's folder.
  virtual std::string ChildWorkingDir() const;

  // Ends the running program (and what it started) with the abort code.
  void Abort();
  // The stop of the thread that runs this link: ends the program tree and marks the run cancelled. False
  // when no program is running.
  bool KillProcess();
  std::string BuildCommandLine() const;
  // The command of the configuration element named optionName, with "=" and the value for "integer" and
  // "double" elements; empty when none matches.
  static std::string FindArgument(const pugi::xml_node& node, const std::string& optionName,
                                  const std::string& optionValue);
  // Splits one argument entry at its first "=" into the flag and the value; an entry whose text after its
  // last "=" is blank is one bare parameter of what stands before that "=".
  static void AppendParameters(const std::string& entry, std::vector<std::string>& params);

  void SetUseUpdateTimer(bool on);
  void SetIsDNA(bool on) { IsDNA = on; }
  bool GetCancelled() const { return FCancelled.load(); }
  void SetCancelled(bool on) { FCancelled = on; }
  // The child's id while it runs, else -1.
  int ChildPid() const;
  void AddLog(const std::string& text);

  TDateTime StartTime = 0;
  std::string CommandLine;
  std::string ExePath;
  int32_t App_HC = 3051;
  void* Owner = nullptr;
  bool IsDNA = false;
  bool IscDNA = false;
  bool IsProtein = false;
  std::string LastOutput;
  TCheckCancelEvent OnCheckCancel;
  TOutputLineEvent OnOutputLine;
  TStatusInfoEvent OnStatusInfo;
  TPercentEvent OnPercent;
  std::string LinkName = "TAppLink";
  uint8_t ErrorKind = akNone;
  std::function<void(TAppLink&)> OnFinished;
  std::atomic<int32_t> ExitCode{-1};
  std::unique_ptr<IAppOptionsWindow> OptionsWindow;
  std::string ConfigFile;
  std::string TempDir;
  std::vector<std::string> Log;
  // Bytes read during the last run (the buffer itself lives only while Run executes).
  uint64_t BytesRead = 0;

 protected:
  std::atomic<bool> FCancelled{false};
  std::vector<std::string> FParams;

 private:
  mutable std::mutex FProcessLock;
  std::unique_ptr<TChildProcess> FProcess;
  bool FRan = false;
};

// A worker thread that runs a link; its relays reach the progress window without making the worker wait.
class TAppLinkThread : public TKESTThread {
 public:
  TAppLinkThread();
  ~TAppLinkThread() override;

  std::function<void(const std::string& name, const std::string& value)> OnStatusInfo;
  std::function<void(int percent)> OnPercent;
  std::function<void(const std::string& text)> OnOutput;
  std::function<bool(const std::string& text)> OnOutputCheckCancel;
  std::function<void(const std::vector<std::string>& lines, bool refresh)> OnAnalysisInfo;

  virtual void UpdateOutput(const std::string& text);
  virtual void UpdateStatusInfo(const std::string& name, const std::string& value);
  virtual void UpdatePercent(int percent);
  virtual void UpdateAnalysisInfo(const std::vector<std::string>& lines);
  virtual bool CheckCancel(const std::string& text);
  virtual bool KillProcess();
  // Stop ends the link's program before the thread is asked to end.
  void RequestStop() override;
  bool IsCancelled() const { return FCancelledFlag.load(); }
  // The link whose program Stop ends; set while it runs.
  void SetProcessLink(TAppLink* link) { FProcessLink = link; }
  // Wires the link's events to this thread's relays.
  void ConnectLink(TAppLink& link);

 protected:
  std::atomic<bool> FInCheckCancel{false};
  std::atomic<bool> FCancelledFlag{false};
  std::atomic<TAppLink*> FProcessLink{nullptr};
};

}  // namespace kest
