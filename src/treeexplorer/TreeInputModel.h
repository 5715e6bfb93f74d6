#pragma once
// The tree editor's state beside its tree view: the map between the active data's taxon names and the
// tips of a user tree (kept as the data's lines, the tips' lines and the list rows, always in step), the
// editing commands with their undo side effects, the recovery file, sessions and random trees. The window
// shows this state and asks the questions; everything it decides is here.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "treeexplorer/TreeInputSession.h"

namespace kest {

class TTreeData;
class TTreeEditBox;

constexpr const char* kUnmappedName = "<unmapped>";
constexpr const char* kUserAddedName = "<user added>";

// Letters and digits kept, everything else "_".
std::string NormaliseTaxonName(const std::string& name);
// The text of an undo record's kind ("Move Node", "Add Taxon" ...); empty for none.
std::string EditOperationHintText(int kind);
// "Private/TreeEditor/recoveryFile.nwk" in the private folder.
std::string RecoveryFilePath();

class TTreeInputModel {
 public:
  explicit TTreeInputModel(TTreeEditBox& box) : Box(box) {}
  TTreeEditBox& Box;

  bool IsTopologyEditor = false;
  std::vector<TNamePair> ActiveNames;    // active name = tree name ("" unmapped), data order
  std::vector<TNamePair> TreeNames;      // tree name = display name, tip order
  std::vector<TNamePair> Rows;           // the list's rows: active name, tree name
  std::vector<TNamePair> HiddenEntries;  // rows the unmapped-only filter took out
  std::vector<std::string> NamesToDrop;
  bool OnlyUnmapped = false;
  std::string TreeTitle, ActiveDataFile;
  bool IsModified = false, FileIsRooted = false, TaxaRemoved = false;
  int NewNodeCount = 1, UserAddedCount = 0;
  // Called with a step's text and percentage during long loops.
  std::function<void(const std::string&, int)> OnProgress;

  void SetActiveDataNames(const std::vector<std::string>& names);
  std::vector<std::string> ActiveNameList() const;
  // Raises "<file> does not exist." for a missing file; false when the text is no Newick tree.
  bool OpenNewickFile(const std::string& fileName);
  bool LoadNewickText(const std::string& text);
  void LoadTree(const TTreeData& tree, const std::vector<std::string>& names, bool rooted);

  // Automatic mapping, user-tree mode only. Raises "Empty list of active data names" and, where a second
  // data name would land on a tip already taken, "Duplicate names found: <name>" (mappings before it stay).
  void MapTaxaNames();
  void MarkUnmappedTaxa();
  void ResetNameMap();
  void RefreshNameMapList();
  bool AllActiveNamesMapped() const;
  void PruneUnmappedTaxa();
  std::string GetMappedNewick();
  void GetMappedTreeData(TTreeData& tree);
  void CollectNamesToDrop();
  bool HasNamesToDrop() const { return !NamesToDrop.empty(); }
  void AssignTreeName(const std::string& activeName, const std::string& treeName);
  void UnmapTreeName(const std::string& treeName);
  void RestoreNameMapAfterUndo();
  // True when hidden rows came back.
  bool ApplyUnmappedFilter();
  void RefreshNameMapFilter();
  // Tip index (1-based) of a tree name compared exactly; 0 when none.
  int TipOfTreeName(const std::string& treeName) const;
  int RowOf(const std::string& caption) const;

  // Accepting the mapping: an empty text accepts; a refusal is shown; a question asks Yes/No.
  enum TAcceptStep { asAccept, asRefuse, asAsk };
  TAcceptStep CheckAccept(std::string& text) const;

  // The check list of tree names below a row: tip tree names (without "<user added>") and their states
  // (0 unchecked, 1 the row's own, 2 another row's).
  std::vector<std::string> MatchListItems() const;
  std::vector<int> MatchListStates(const std::vector<std::string>& items, int row) const;

  // Editing commands; each true when the tree changed.
  bool CanAddOTU() const;
  bool CanRemoveOTU() const;
  bool AddOTU();
  bool RemoveOTU();
  bool Root();
  bool Flip();
  bool Undo();
  // A data name dropped on a tip's name or a branch; a refusal's text, empty when done.
  std::string DropActiveName(const std::string& activeName, int tip, int node);
  void SaveRecoveryFile();

  // Sessions and recent trees.
  TTreeInputSession FillSession() const;
  void RestoreSession(const TTreeInputSession& session, const std::string& title);
  // Records the finished tree; the entry's name. With done every name maps to itself.
  std::string AddRecentEntry(TRecentTrees& recent, bool done);

  // A random tree over the names (at least 2 tips).
  void GenerateRandomTree(std::vector<std::string> names, std::mt19937& random);

 private:
  // After an edit: the picture rebuilt, marks, the modified flag and the recovery file.
  void Changed();
  // Tips still without a display name get "<unmapped>".
  void MarkRemainingUnmapped();
  void Progress(const std::string& text, int percent) const {
    if (OnProgress) OnProgress(text, percent);
  }
};

}  // namespace kest
