#pragma once
// The link to IQ-TREE 2: work files named after a free prefix, the command line built from the settings'
// options, the report read after the run, and the run's files offered by caption (trees, reports, save,
// clear) for as long as the main window keeps its results.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/PropertySource.h"
#include "external/AppLinker.h"

namespace kest {

class TIQTreeLink;
class TRuntimeProgress;

// IQ-TREE 2: setting KEST_IQTREE_PATH, else "iqtree2" on PATH; empty when neither finds it.
std::string GetIQTreeExePath();
// The lookup that stands in for unpacking the program: false with an error naming both places.
bool ExtractIQTreeFiles(std::string& error);

// What the results menu reaches in the windows; the program installs it.
class IIQTreeResultsHost {
 public:
  virtual ~IIQTreeResultsHost() = default;
  // Brings the run's tree window to the front on its ML-tree or consensus page.
  virtual void ShowTreePage(TIQTreeLink& link, bool consensus) = 0;
  virtual void OpenInTextEditor(const std::string& fileName) = 0;
  virtual void CloseTextEditorPages(const std::vector<std::string>& fileNames) = 0;
  // A folder chooser starting in folder; false when cancelled.
  virtual bool ChooseFolder(std::string& folder) = 0;
  // Takes the run's results menu out of the main window.
  virtual void RemoveResultsMenu(TIQTreeLink& link) = 0;
  // Closes the run's tree window (its closing then clears the results).
  virtual void CloseTreeWindow(TIQTreeLink& link) = 0;
  // The link is going: nothing may refer to it any more.
  virtual void LinkDestroyed(TIQTreeLink& link) = 0;
};
void SetIQTreeResultsHost(IIQTreeResultsHost* host);
IIQTreeResultsHost* IQTreeResultsHost();

struct TResultsMenuItem {
  std::string Caption;
  std::string Hint;  // the file it opens
  bool Enabled = true;
};

class TIQTreeLink : public TAppLink, public IPropertySource {
 public:
  explicit TIQTreeLink(void* owner = nullptr);
  // The link that only validates options: its work files are not deleted.
  static std::unique_ptr<TIQTreeLink> CreateKeepingFiles(void* owner = nullptr);
  ~TIQTreeLink() override;

  // False with the argument errors when the options do not make a command line.
  bool ValidateOptions(const std::vector<std::string>& options, std::string& error);
  void PrepareInputFiles() override {}
  const std::vector<std::string>* GetArgOptions() override { return &Options; }
  bool GetCommandLineArgs(const std::vector<std::string>* options, std::vector<std::string>& args) override;
  void ReceiveOutput(const std::string& text) override;
  bool ExitMeansOutOfMemory(int32_t exitCode) const override;
  void ProcessOutput(const std::string& text) override;
  // The run procedure of the thread.
  void Launch();

  // Performs the action of a results-menu item; false for any other caption.
  virtual bool ProcessResultsMenuClick(const std::string& caption);
  std::vector<TResultsMenuItem> ResultsMenuItems() const;
  std::string ResultsMenuHeader() const;
  // Forgets the tree window and closes what shows the run's files.
  void ClearResults();
  // Saves the existing result files under their fixed names into a chosen folder; false when abandoned.
  bool SaveResultFiles();
  // The same into a given folder (asks only about overwriting).
  bool SaveResultFilesTo(const std::string& folder);
  void AttachTreeWindow(void* window) { TreeWindow = window; }
  int32_t TreeFileCount() const;
  // Every work file extension the run may leave.
  static const std::vector<std::string>& WorkFileExtensions();
  void DeleteWorkFiles() const;

  std::string LogLikelihoodStr() const;
  std::string ConsensusLogLikelihoodStr() const;
  std::string AnalysisTypeStr() const;
  int32_t NumBootReps() const;
  std::string BootstrapTestCitation() const;
  std::string ModelTestCitation() const;
  std::string IQTreeCitation() const { return "Minh_et_al_2020"; }
  const std::string& ResultsPrefix() const { return FResultsPrefix; }

  // IPropertySource
  std::string PropertyClassName() const override { return "TIQTreeLink"; }
  std::vector<std::string> PropertyNames() const override;
  bool GetProperty(std::string_view name, TPropertyValue& value) const override;

  bool NoModelTest = false;
  bool CleanUpOnDestroy = true;
  bool ResultsUnsaved = true;
  bool IsTreeSearch = true;
  std::vector<std::string> SplitList;
  std::vector<std::string> ReportLines;
  std::vector<std::string> OutputLines;
  void* TreeWindow = nullptr;
  TAnalysisInfoEvent OnAnalysisInfo;
  std::vector<std::string> AnalysisDescription;
  bool HasResultsMenu = false;
  std::string InputAlignment;
  std::string PartitionFile;
  std::string TreeFile;
  std::string ReportFile;
  std::string DistanceFile;
  std::string LogFile;
  std::string ConsensusTree;
  std::string SplitsFile;
  std::string UserTreeFile;
  std::string LikelihoodMap;
  std::vector<std::string> Options;
  std::vector<std::string> Messages;
  std::string Suffix;

 private:
  struct TKeep {};
  TIQTreeLink(void* owner, TKeep);
  void Init();
  bool BuildArgs(const std::vector<std::string>* options, std::vector<std::string>& args,
                 bool rejectDuplicates);
  std::string ReportValue(const std::string& key) const;
  std::string FResultsPrefix;
};

class TIQTreeLinkThread : public TAppLinkThread {
 public:
  TIQTreeLinkThread();
  ~TIQTreeLinkThread() override;
  void SetLink(std::unique_ptr<TIQTreeLink> link) { FLink = std::move(link); }
  TIQTreeLink* Link() const { return FLink.get(); }
  // The termination handler takes the link over: it lives on as the owner of the result files.
  std::unique_ptr<TIQTreeLink> ReleaseLink() { return std::move(FLink); }
  std::string MessagesText() const;

 protected:
  void Execute() override;

 private:
  std::unique_ptr<TIQTreeLink> FLink;
};

// Wires a new thread for the link to the progress window and starts it free-on-terminate; false with the
// reason when nothing started.
bool LaunchIQTreeThread(std::unique_ptr<TIQTreeLink> link, TRuntimeProgress& progress,
                        std::function<void(TIQTreeLinkThread& thread)> onTerminate, std::string& error);

}  // namespace kest
