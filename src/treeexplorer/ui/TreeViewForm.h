#pragma once
// The tree explorer: up to four tree boxes under a tab strip, shown one at a time, with the session,
// Newick and tree-list entries, the close prompt and the settings kept between runs.
#include <QMainWindow>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/KestWindowInfo.h"
#include "treedraw/TreeCanvas.h"
#include "treeexplorer/TreeExplorerRules.h"
#include "treeexplorer/TreeSessionFile.h"

class QAction;
class QDockWidget;
class QLabel;
class QStackedWidget;
class QTabBar;

namespace kest {

class ITreeExplorerWindow;
class TAnalysisInfo;
class TIQTreeLink;
class TCaptionPanel;
class TComputeParsimInfo;
class TLegendGenerator;
class TQtTreeCanvas;
class TTreeBox;
class TTreeList;
class TTreeViewFormExplorer;

class TTreeViewForm : public QMainWindow, public ITrayCaption {
  Q_OBJECT

 public:
  // A wizard window asks nothing at close; noStoredSettings keeps the settings files untouched.
  explicit TTreeViewForm(QWidget* parent = nullptr, bool wizardMode = false, bool noStoredSettings = false);
  ~TTreeViewForm() override;

  bool ImportNewickFile(const std::string& fileName, bool unroot);
  // The window owns the list from here on.
  bool ShowTreeList(std::unique_ptr<TTreeList> list, bool fullLayout, const std::string& fileName);
  bool LoadSession(const std::string& fileName);
  // False with the reason when the file could not be written.
  bool SaveSession(const std::string& fileName, std::string& error);
  // The tree and, when there is one, the consensus tree of a finished IQ-TREE 2 run.
  void ShowIQTreeResults(const std::string& treeFile, const std::string& consensusFile);
  // A new window showing the focused cluster; null when no internal node is focused.
  TTreeViewForm* DisplaySubtreeSeparately();

  void SetupTreeTabs();
  void AutoSizeTree(bool rebuild);
  void TreeTabControlChange();
  void UpdateStatusBar();

  TTreeBox* CurrentTreeBox() const { return FCurrent; }
  TTreeBox& OriTreeBox() const { return *FState.OriBox; }
  TTreeBox& BootTreeBox() const { return *FState.BootBox; }
  TTreeBox* RizivozTreeBox() const { return FState.VaduzazeBox.get(); }
  TCustomVaduzazeBox* CustomVaduzazeBox() const { return FState.LbsBox.get(); }
  const TTreeSessionContent& Session() const { return FState; }
  QTabBar* TreeTabControl() const { return FTabs; }
  QString StatusText() const;
  const std::string& SessionFileName() const { return FSessionFileName; }
  bool WizardMode() const { return FWizardMode; }
  int32_t OriTreeIndex() const { return FOriTreeIndex; }
  int32_t BootTreeIndex() const { return FBootTreeIndex; }
  QAction* Action(const char* name) const;

  // ---- Analysis results (TreeViewFormAnalysis.cpp) ----
  // What the tree display set-up drives.
  ITreeExplorerWindow& Explorer();
  // Attaches a finished analysis (the window owns it) and sets up every box from its lists.
  void SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info);
  void SetParsimInfo(std::unique_ptr<TComputeParsimInfo> info);
  TComputeParsimInfo* ParsimInfo() const { return FParsimInfo.get(); }
  // The parsimony branch-length question (remembered by preference); always yes in the session self-test.
  void PromptForMPBranchLengths();
  // Topology only off; parsimony trees get their averaged branch lengths first.
  void ShowBranchLengthsOfParsimonyTrees();
  bool IgnoreMouse() const { return FIgnoreMouse; }
  // "Tree Explorer (%.0n taxa) %s" in the main window's list of windows.
  std::string GetTrayCaption() const override;
  // Pictures of the taxa (and labelled nodes) from files named after them in the folder.
  void LoadTaxonImages(const std::string& folder);

  // ---- Caption (TreeViewFormCaption.cpp) ----
  void UpdateCaption();
  const std::string& CaptionHtml() const { return FCaptionHtml; }
  TCaptionPanel* CaptionPanel() const { return FCaptionPanel; }
  QDockWidget* CaptionDock() const { return FCaptionDock; }
  // The separate caption window of a box; null before its first use.
  QWidget* CaptionWindowOf(const TTreeBox* box) const;
  TLegendGenerator& LegendGenerator();
  int32_t VaduzazeFlags() const { return FVaduzazeFlags; }
  void SetVaduzazeFlags(int32_t flags) { FVaduzazeFlags = flags; }
  // The "IQTree" menu of a shown IQ-TREE 2 run: its items open the run's files through the link it keeps.
  void BuildIQTreeResultsMenu(std::unique_ptr<TIQTreeLink> link, const std::vector<std::string>& items,
                              int32_t treeFilesPresent);
  void IQTreeResultsMenuClick(const std::string& caption);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildActions();
  void BuildMenusAndToolbar();
  void ForgetTree();
  void TakeOver(TTreeSessionContent&& content, std::unique_ptr<TQtTreeCanvas> canvas);
  void HostBoxes();
  void ShowCurrentBox();
  void RefreshCurrentBox();
  int TabOf(TTreeTabKind kind) const;
  void SelectBox(TTreeBox* box);
  void ApplyFonts();
  // The stored font keys and the window's fonts they hold, in the order of the store.
  std::vector<std::pair<const char*, TTreeFont*>> FontKeys();
  std::vector<TTreeBox*> Boxes() const;
  void RestoreProperties();
  void SaveProperties();
  void ActionSaveSessionExecute();
  bool ExecuteSessionSaveDialog(std::string& fileName);
  void ActionCloneSessionExecute();
  void ShowSavePrompt();
  void ApplyArrangement();

  // ---- Analysis results and caption (TreeViewFormAnalysis.cpp, TreeViewFormCaption.cpp) ----
  friend class TTreeViewFormExplorer;
  void SetOriginalTreeList(std::unique_ptr<TTreeList> list, bool autoRoot);
  void RootBootstrapOnOriginalRoot();
  void BuildCaptionActions();
  void BuildCaptionMenu();
  void CaptionSaveToTextActionExecute();
  void CaptionPrintActionExecute();
  void CaptionShowInNewWindowActionExecute();
  void CaptionDockInTEActionExecute();
  void CaptionHideActionExecute();
  void CaptionZoom(bool in);
  std::string StatusLineText(bool bootstrapTab);
  class TCaptionSource;
  std::unique_ptr<TCaptionSource> FCaptionSource;
  std::unique_ptr<TLegendGenerator> FLegend;
  std::string FCaptionHtml;
  TCaptionPanel* FCaptionPanel = nullptr;
  QDockWidget* FCaptionDock = nullptr;
  std::vector<std::pair<const TTreeBox*, QWidget*>> FCaptionWindows;
  int32_t FVaduzazeFlags = 0;
  std::unique_ptr<TIQTreeLink> FIQTreeLink;
  std::unique_ptr<TTreeViewFormExplorer> FExplorer;
  std::unique_ptr<TComputeParsimInfo> FParsimInfo;
  bool FIgnoreMouse = false;

  TTreeSessionContent FState;
  std::unique_ptr<TQtTreeCanvas> FCanvas;
  TTreeBox* FCurrent = nullptr;
  std::vector<std::pair<TTreeTabKind, TTreeBox*>> FTabBoxes;
  QTabBar* FTabs = nullptr;
  QStackedWidget* FPages = nullptr;
  QLabel* FStatusLabel = nullptr;
  std::vector<std::pair<TTreeBox*, QWidget*>> FHosted;
  bool FWizardMode = false, FNoStoredSettings = false;
  bool FCloseConfirmed = false, FForceClose = false, FPromptQueued = false;
  bool FHasTree = false, FLoadedFromSession = false, FCaptionSet = false;
  int32_t FOriTreeIndex = 0, FBootTreeIndex = 0;
  std::string FSessionFileName;
  TTreeFont FOtuFont, FBLensFont, FStatsFont, FTimesFont, FScaleFont, FCharStateFont, FCaptionFont,
      FPrivateFont;
};

// Registers the tree explorer as the window of Newick files, tree lists and tree sessions.
void RegisterTreeExplorer();

}  // namespace kest
