#pragma once
// The sparse-learning run of one clade: work folders in the private folder, the input of one of three
// sources, Tobrel (found by setting or on PATH) run as a child process in the module folder, and its result
// files, which the run offers afterwards as a results set (menu, model grid, score tables, save, clear).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "external/AppLinker.h"
#include "methods/EslLinkerThread.h"
#include "methods/SparseLearningInput.h"
#include "methods/SparseLearningResults.h"

namespace kest {

class TD_InputSeqData;
class TEslLinker;

// Tobrel: setting KEST_TOBREL_PATH, else "Tobrel" or "tobrel" on PATH; empty when neither finds it.
std::string GetTobrelExePath();
// Why GetTobrelExePath found nothing, naming the setting KEST_TOBREL_PATH.
std::string TobrelNotFoundMessage();
// Private/Velmora, the module folder every run works in (no trailing separator).
std::string VelmoraModuleDir();

// What a results set reaches in the windows; the program installs it.
class IVelmoraResultsHost {
 public:
  virtual ~IVelmoraResultsHost() = default;
  // A folder chooser starting in folder; false when cancelled.
  virtual bool ChooseFolder(std::string& folder) = 0;
  // A new window with the caption page and the picture under it; onClosed runs when it closes.
  virtual void* ShowModelGrid(const std::string& html, const std::string& image, const std::string& title,
                              const std::string& documentTitle, std::function<void()> onClosed) = 0;
  virtual void BringToFront(void* window) = 0;
  virtual void CloseWindow(void* window) = 0;
  // The link goes while its window stays: the window's close no longer reaches it.
  virtual void DetachWindow(void* window) = 0;
  virtual bool EditorHasTab(const std::string& caption) = 0;
  virtual void CloseEditorTab(const std::string& caption) = 0;
  virtual void CloseEditorWhenUnmodified() = 0;
};
void SetVelmoraResultsHost(IVelmoraResultsHost* host);
IVelmoraResultsHost* VelmoraResultsHost();

// The caption page of the model grid.
std::string GenerateVelmoraCaption(const TEslLinker& link);

class TEslLinker : public TAppLink, public TEslResult {
 public:
  TEslLinker();
  ~TEslLinker() override;

  void PrepareInputFiles() override {}
  void Run() override;
  bool GetCommandLineArgs(const std::vector<std::string>* options, std::vector<std::string>& args) override;
  // Chunks may split lines: complete lines go to the log and the output relay, the rest waits.
  void ProcessOutput(const std::string& text) override;
  std::string ChildWorkingDir() const override { return EslRootDir; }

  std::string Name() const override { return CladeName; }
  std::vector<std::string> ItemCaptions() const override;
  std::string ItemHint(const std::string& caption) const override;
  bool OpenItem(const std::string& caption) override { return HandleResultsMenuClick(caption); }
  bool ClearResults() override;

  std::string GetErrorText() const;
  bool InitExecutionEnvironment();
  bool ExtractBinaries();
  void RunAnalysis();
  bool CopyTreeAndCladeList();
  bool WriteNewickFile();
  bool WriteCladeListFile();
  void RemoveTempFiles();
  bool DeleteInputDir();
  bool CollectResultsFiles();
  const TAppLinkerResultsFile* FindResultsFile(const std::string& caption) const;
  const std::string& GetModelGridImage() const { return ModelGridImage; }
  bool HandleResultsMenuClick(const std::string& caption);
  void ShowModelGrid(const std::string& fileName, const std::string& title);
  bool SaveResults();
  // The work of SaveResults once the folder is chosen; raises on failure.
  bool SaveResultsTo(const std::string& folder);
  // The answer (mrYes without a question, else the user's) and the suffix of the numbered names.
  int CheckExistingResults(const std::string& folder, std::string& suffix);
  std::string NumberedResultName(const std::string& fileName, const std::string& suffix) const;
  TVelmoraCaptionFacts CaptionFacts() const;
  void AddEslLog(const std::string& line);

  int32_t CladeSize = 0;
  std::string ModelGridImage;
  TStringList ExtraArguments;
  std::string DataSourceKind;
  int32_t NumAlignments = 0;
  int32_t NumColumns = 0;
  int32_t NumRows = 0;
  int32_t NumTaxa = 0;
  std::shared_ptr<IPrepareEslInputData> InputPreparer;
  int32_t SegmentSize = 0;
  std::string CladeName;
  std::string NewickString;
  TDateTime RunStart = 0;
  TDateTime RunEnd = 0;
  bool RunSucceeded = false;
  // The failure of InitExecutionEnvironment, as the user is told it.
  std::string SetupError;
  TStringList EslLog;
  std::string InputDir;
  std::string AlignmentsName = kEslAlignmentsName;
  std::string EslRootDir;
  std::string CladeListFile;
  std::string TreeFile;
  std::vector<TAppLinkerResultsFile> ResultsFiles;
  bool ResultsNotSaved = false;
  std::string AlignmentListFile;
  std::string OutputDir;
  void* ImageWindow = nullptr;
  std::atomic<TKESTThread*> LinkThread{nullptr};

 private:
  // Deletes a run folder only when it lies inside the module folder.
  bool DeleteRunFolder(const std::string& folder);
  std::string FPartialLine;
  mutable std::recursive_mutex FLogLock;
};

// The worker thread of one run. The main window reads it as a TEslLinkerThread when it ends and takes the
// link over as a results set; a link left behind goes with the thread.
class TVelmoraLinkerThread : public TEslLinkerThread {
 public:
  static std::unique_ptr<TVelmoraLinkerThread> CreateForFastaFiles(const std::string& kind,
                                                                   const std::string& fastaDir);
  static std::unique_ptr<TVelmoraLinkerThread> CreateForSegments(const std::string& kind, int32_t segmentSize,
                                                                 TD_InputSeqData* seqData);
  static std::unique_ptr<TVelmoraLinkerThread> CreateForDomains(const std::string& kind,
                                                                TD_InputSeqData* seqData);
  ~TVelmoraLinkerThread() override;

  TEslLinker* Link() const { return FLink; }
  void SetExtraArguments(const std::vector<std::string>& args);
  void SetCladeName(const std::string& name);
  void SetOnOutput(std::function<void(const std::string&)> event);
  TStringList GetLog() const;
  void DeleteWorkingDir() override;
  void RequestStop() override;

  int32_t CladeSize = 0;
  // The active data, read in place: closing them stops the run first (it uses the active data).
  TD_InputSeqData* SeqData = nullptr;
  std::string EslDir;
  std::string FastaDir;
  std::string DataSourceKind;
  std::string NewickString;
  int32_t SegmentSize = 0;

  std::function<void(const std::string& name, const std::string& value)> OnStatusInfo;
  std::function<void(int percent)> OnPercent;
  std::function<void(const std::string& text)> OnOutput;
  std::function<bool(const std::string& text)> OnOutputCheckCancel;

 protected:
  void Execute() override;

 private:
  explicit TVelmoraLinkerThread(const std::string& kind);
  void CreateInputPreparer();
  bool RunLinker();
  void UpdateOutput(const std::string& text);
  bool CheckCancel(const std::string& text);
  TEslLinker* FLink = nullptr;  // owned through Result
};

}  // namespace kest
