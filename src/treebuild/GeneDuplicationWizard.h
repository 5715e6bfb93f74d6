#pragma once
// What a gene-duplication analysis gathers while the wizard window leads the user through its steps: the
// gene tree, the species of its taxa, an optional species tree, the roots, and the launch of the search;
// and the completion of the search, which brings the result to the screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace kest {

class TAnalysisInfo;
class TGeneDuplicationThread;
class TProcessPack;
class TTreeData;
class TTreeList;

// File dialogs and the clipboard of the wizard and its dialogs; the windows install the Qt ones, tests
// script them. An empty file name is a cancel.
struct TGeneDupsDialogServices {
  std::function<std::string(const std::string& title, const std::string& filter,
                            const std::string& defaultExt, const std::string& initialDir)>
      OpenFile;
  std::function<std::string(const std::string& title, const std::string& initialDir)> SaveFile;
  std::function<std::string()> GetClipboard;
  std::function<void(const std::string& text)> SetClipboard;
};
TGeneDupsDialogServices SetGeneDupsDialogServices(TGeneDupsDialogServices services);
TGeneDupsDialogServices& GeneDupsDialogs();

// A rooting window: shows the tree (with its taxa's species) and hands back the tree on the root the user
// chose, with that root's 1-based display node number. Installed by the tree explorer.
struct TGeneDupsRootingRequest {
  const TTreeList* Trees = nullptr;
  bool IsGeneTree = true;
  std::unique_ptr<TTreeData> Rooted;
  int32_t ChosenRootNodeNo = -1;
};
using TGeneDupsRootingWindow = std::function<bool(TGeneDupsRootingRequest& request)>;
TGeneDupsRootingWindow RegisterGeneDupsRootingWindow(TGeneDupsRootingWindow window);
// A new tree explorer window on the analysis, whose tree list holds the flagged result trees.
using TGeneDupsTreeWindow = std::function<void(std::unique_ptr<TAnalysisInfo> info)>;
TGeneDupsTreeWindow RegisterGeneDupsTreeWindow(TGeneDupsTreeWindow window);
// Without a window: "The tree explorer is not available in this build, so ..." and false / the result is
// dropped.
bool OpenGeneDupsRootingWindow(TGeneDupsRootingRequest& request);
void ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo> info);

class TGeneDuplicationsWizard {
 public:
  TGeneDuplicationsWizard();
  ~TGeneDuplicationsWizard();
  TGeneDuplicationsWizard(const TGeneDuplicationsWizard&) = delete;
  TGeneDuplicationsWizard& operator=(const TGeneDuplicationsWizard&) = delete;

  TStringList SpeciesMap;  // "taxon=species", species cleaned
  std::string SpeciesTreeFileName;
  std::unique_ptr<TTreeList> SpeciesTreeList;
  std::unique_ptr<TTreeList> GeneTreeList;
  bool GeneTreeRooted = false;
  bool SpeciesTreeRooted = false;
  int32_t GeneRootNodeNo = -1;
  bool GeneTreeFromFile = false;
  std::unique_ptr<TAnalysisInfo> AnalysisInfo;
  std::unique_ptr<TProcessPack> ProcessPack;
  // The species map dialog, modal: gets the taxa, answers OK with the map lines.
  std::function<bool(const std::vector<std::string>& taxa, std::vector<std::string>& mapLines)>
      SpeciesMapDialog;
  // The source tree explorer's result handler for a search on its own rooted tree; null from the main window.
  std::function<void(const TTreeData& tree)> TreeExplorerResult;
  // The source tree explorer's receiver of the "taxon=species" map the user gave; null from the main window.
  std::function<void(const TStringList& map)> TreeExplorerSpeciesMap;

  // Each raises its failure message; false when the user cancelled.
  bool LoadGeneTree();
  bool MapSpeciesNames();
  bool LoadSpeciesTree();
  bool RootTree(bool isGeneTree);

  void SetGeneTreeRooted(bool value);
  void SetSpeciesTreeRooted(bool value);
  void SetUsedSpeciesTree(bool value);
  bool GetUsedSpeciesTree() const;
  void SetGeneRootNodeNo(int32_t value);
  // Started from a tree explorer window: a copy of its analysis, whose tree list holds the shown tree, and
  // the window's handler of a search on its own rooted tree. Species the tree already has make the map;
  // without them the map dialog is shown, and its cancel is reported.
  void SetFromTreeExplorer(std::unique_ptr<TAnalysisInfo> info,
                           std::function<void(const TTreeData& tree)> onResult);
  // Raises "A species from the gene tree is not found in the species tree: " with the species; false when
  // the gene tree has no species yet.
  bool ValidateSpeciesTree() const;

  // Starts the search on a worker thread; the wizard keeps nothing of the analysis afterwards.
  void Launch();
  // The thread Launch would start, not started (for a caller that runs it itself).
  std::unique_ptr<TGeneDuplicationThread> PrepareThread();
  // The thread's completion handler (GUI thread).
  static void OnThreadDone(TGeneDuplicationThread& thread);

 private:
  void TakeAnalysis(std::unique_ptr<TAnalysisInfo> info);
  void AddSummaryLines();
};

}  // namespace kest
