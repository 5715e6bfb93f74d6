#pragma once
// The link to the MUSCLE aligner: writes the rows as FASTA, builds the command line for the MUSCLE found
// (3.x flags, or -align/-output for 5.x), turns progress lines into status rows and a percent, and reads the
// log afterwards to decide whether the alignment succeeded; the thread that runs it and its launchers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "external/AppLinker.h"

namespace kest {

class TAnalysisInfo;
class TRuntimeProgress;
class TSequenceList;
class TMuscleLinkThread;

// One progress line as MUSCLE writes it; -1 where the line has no such column.
struct TMuscleProgress {
  double Percent = -1;
  int MemoryPercent = -1;
  int MemoryMB = -1;
  int Iteration = -1;
  std::string Status;
};
// The fixed columns of MUSCLE 3 ("00:00:01     12 MB(81%)  Iter   1  100.00%  K-mer dist pass 1"), else
// the form of MUSCLE 5 ("00:08 538Mb    0.13% Calc posteriors"). False when neither reads.
bool ParseMuscleProgressLine(const std::string& line, TMuscleProgress& out);
// The major version that the program reports for -version; 5 when it says nothing readable. Cached.
int MuscleMajorVersion(const std::string& exePath);
// Whether MUSCLE of that major version takes the option flag ("-gapopen"); its runs leave the others out.
bool MuscleTakesOption(int majorVersion, const std::string& flag);

class TMuscleLink : public TAppLink {
 public:
  explicit TMuscleLink(void* owner = nullptr);
  ~TMuscleLink() override;

  void SetSequences(std::unique_ptr<TSequenceList> list);
  TSequenceList* GetSequences() const { return Sequences.get(); }
  void AddMessage(const std::string& text) { Messages.push_back(text); }
  // Takes the analysis whose request says whether the link writes its input itself.
  void SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info);
  TAnalysisInfo* GetAnalysisInfo() const { return FAnalysisInfo.get(); }
  bool IsSettingsOnly() const;

  void PrepareInputFiles() override;
  void Run() override;
  const std::vector<std::string>* GetArgOptions() override { return &Options; }
  bool GetCommandLineArgs(const std::vector<std::string>* options, std::vector<std::string>& args) override;
  void ProcessOutput(const std::string& text) override;

  // The run procedure of the thread.
  void Align();
  // Sets ErrorKind from the output file and the log; waits at most waitMs for a log to appear.
  void CheckLog(int waitMs = 5000);
  std::string ErrorMessage() const { return ErrorMessageFor(ErrorKind); }
  static std::string ErrorMessageFor(int kind);
  // The aligned rows of the output file in the order of the input (named ">TX" + index when the link wrote
  // the input); raises EKestError when the file does not hold every row once.
  std::vector<std::string> ReadAlignedRows() const;

  std::string OutputFile;
  std::string LogFile;
  std::string InputFile;
  std::vector<std::string> Messages;
  TMuscleLinkThread* Thread = nullptr;
  std::string ReplacedCharacters;
  std::unique_ptr<TSequenceList> Sequences;
  std::vector<std::string> Options;
  TAnalysisInfoEvent OnAnalysisInfo;
  // Used when no analysis is attached.
  bool SettingsOnly = true;
  // 3 or 5: the command line follows it.
  int MajorVersion = 5;

 private:
  void ReplaceInvalidCharacters();
  std::unique_ptr<TAnalysisInfo> FAnalysisInfo;
};

class TMuscleLinkThread : public TAppLinkThread {
 public:
  TMuscleLinkThread();
  ~TMuscleLinkThread() override;
  void SetLink(std::unique_ptr<TMuscleLink> link) { FLink = std::move(link); }
  TMuscleLink* Link() const { return FLink.get(); }
  std::unique_ptr<TMuscleLink> ReleaseLink() { return std::move(FLink); }
  bool IsLinkCancelled() const { return FLink && FLink->GetCancelled(); }
  bool KillProcess() override;

 protected:
  void Execute() override;

 private:
  std::unique_ptr<TMuscleLink> FLink;
};

// Wires a new thread for the link to the progress window and starts it free-on-terminate; the handler runs
// on the GUI thread and is the last moment the thread and its link may be read. False with the reason.
bool LaunchMuscleThread(std::unique_ptr<TMuscleLink> link, TRuntimeProgress& progress,
                        std::function<void(TMuscleLinkThread& thread)> onTerminate, std::string& error);

// What an alignment of rows by MUSCLE ends with, handed to the caller on the GUI thread.
struct TMuscleAlignment {
  bool Success = false;
  bool Cancelled = false;
  int32_t ExitCode = -1;
  std::vector<std::string> Rows;      // aligned, in the order given
  std::vector<std::string> Messages;  // failures and warnings
  std::string ReplacedCharacters;
};
using TMuscleAlignmentDone = std::function<void(const TMuscleAlignment& result)>;

// Aligns the rows (residues only) with the MUSCLE options (flag=value entries) behind a progress window of
// its own; done runs on the GUI thread when the run has ended. False, with the reason, when nothing started.
bool AlignRowsWithMuscle(const std::vector<std::string>& rows, const std::vector<std::string>& options,
                         bool isDNA, bool isCodingDNA, TMuscleAlignmentDone done, std::string& error);

// Installs the link as the alignment editor's MUSCLE aligner: the run happens on the editor's worker, which
// shows its own progress; a stop there ends the program tree.
void InstallMuscleAligner();

}  // namespace kest
