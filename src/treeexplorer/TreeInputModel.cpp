/*
 * Keeps the name map of a user tree in step with the tree box while the tree is loaded, mapped,
 * edited, undone and stored. Loading fills the box and TreeNames, MapTaxaNames then pairs data
 * names with tips, and the editing commands change the box first and finish in Changed. The same
 * pairing is held in ActiveNames, in Rows plus HiddenEntries, and as the display names of the
 * tips, so a method that changes one has to change the others. Tip indices are 1-based and shift
 * when tips are removed, which is why the pairs refer to tree names and not to indices.
 */
#include "treeexplorer/TreeInputModel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeEditBox.h"
#include "treeexplorer/NewickFileThreads.h"
#include "treeexplorer/RandomTree.h"

namespace kest {

namespace {

// Tips of unmapped names are drawn in red; the highlight of a selected row is blue.
constexpr TColor kUnmappedColour = 0x0000FF;

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string NormaliseTaxonName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '_';
  return out;
}

std::string EditOperationHintText(int kind) {
  switch (kind) {
    case ekTreeName:
    case ekDisplayName:
      return "Rename Taxon";
    case ekMoveCluster:
      return "Move Node";
    case ekRemoveTaxon:
      return "Delete Taxon";
    case ekAddTaxon:
      return "Add Taxon";
    case ekFlipCluster:
    case ekFlipAllCluster:
      return "Flip Subtree";
    case ekRootOnMidPoint:
      return "Root On Midpoint";
    case ekRootByOutgroup:
      return "Root By Outgroup";
    case ekMoveRoot:
      return "Root On Branch";
    case ekBranchLength:
      return "Edit Branch Length";
    default:
      return "";
  }
}

std::string RecoveryFilePath() {
  return GetPrivateFilePath("Private/TreeEditor/recoveryFile.nwk");
}

void TTreeInputModel::SetActiveDataNames(const std::vector<std::string>& names) {
  ActiveNames.clear();
  for (const std::string& s : names) {
    ActiveNames.push_back({s, ""});
    Rows.push_back({s, ""});
  }
}

std::vector<std::string> TTreeInputModel::ActiveNameList() const {
  std::vector<std::string> names;
  for (const TNamePair& p : ActiveNames) names.push_back(p.Name);
  return names;
}

// A missing file raises an error, while a file whose text cannot be read as a tree only returns
// false.
bool TTreeInputModel::OpenNewickFile(const std::string& fileName) {
  if (!std::filesystem::exists(fileName)) throw EKestError(fileName + " does not exist.");
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const bool read = LoadNewickText(text.str());
  TreeTitle = fileName;
  return read;
}

bool TTreeInputModel::LoadNewickText(const std::string& text) {
  TTreeList list;
  try {
    // The list is local, so text that fails to import leaves the box and the name map as they
    // were.
    if (!ImportNewickAsking(list, text, nullptr) || list.Count() == 0) return false;
  } catch (const std::exception&) {
    return false;
  }
  FileIsRooted = list.isRooted;
  std::vector<std::string> names;
  for (int i = 0; i < list.OTUNames.Count(); ++i) names.push_back(list.OTUNames[i]);
  RefreshNameMapFilter();
  // Only the first tree of the text is loaded, even when it holds several.
  LoadTree(list[0], names, FileIsRooted);
  IsModified = false;
  return true;
}

void TTreeInputModel::LoadTree(const TTreeData& tree, const std::vector<std::string>& names, bool rooted) {
  Box.SetTreeData(IsTopologyEditor, tree, rooted, std::vector<std::string>(names.size()), names);
  Box.isRooted = rooted;
  // Branch lengths are shown only in the topology editor, and only when the tree has them.
  Box.SetShowBLen(tree.isBLen() && IsTopologyEditor);
  Box.BLenDecimals = 2;
  Box.SetShowTopologyOnly(true);
  // Editing is about topology: support values stay in the Newick text, not on the picture.
  Box.SetShowStats(false);
  TreeNames.clear();
  for (const std::string& s : names) TreeNames.push_back({s, ""});
}

// Both sides are normalised and lowercased before they are compared, so the data name "Homo
// sapiens" finds the tip "homo_sapiens". A match writes the tip's original name into ActiveNames
// and Rows and makes the data name the tip's display name. Data names without a match keep an
// empty value.
void TTreeInputModel::MapTaxaNames() {
  if (IsTopologyEditor) return;
  if (ActiveNames.empty()) throw EKestError("Empty list of active data names");
  const int tips = Box.NoOfOTUs();
  // First tip of each normalised name, letter case ignored.
  std::unordered_map<std::string, int> tipOf;
  // emplace keeps the first tip of a key. If tips 2 and 5 both normalise to "a_b", only tip 2 can
  // be matched and tip 5 ends up unmapped.
  for (int i = 1; i <= tips; ++i) tipOf.emplace(LowerCase(NormaliseTaxonName(Box.Node(i)->name)), i);
  std::vector<bool> taken(static_cast<size_t>(tips) + 1, false);
  Progress("Mapping taxa names", 1);
  for (size_t k = 0; k < ActiveNames.size(); ++k) {
    Progress("Mapping taxa names", static_cast<int>(100 * (k + 1) / ActiveNames.size()));
    TNamePair& line = ActiveNames[k];
    const auto hit = tipOf.find(LowerCase(NormaliseTaxonName(line.Name)));
    if (hit == tipOf.end()) continue;
    const int tip = hit->second;
    // A second data name on one tip would leave a taxon of the data out of the analysis's tree.
    if (taken[static_cast<size_t>(tip)]) {
      // The remaining tips are marked before the error leaves, so the mappings made so far and
      // TreeNames still describe the box.
      MarkRemainingUnmapped();
      throw EKestError("Duplicate names found: " + line.Name);
    }
    taken[static_cast<size_t>(tip)] = true;
    line.Value = Box.Node(tip)->name;
    if (const int r = RowOf(line.Name); r >= 0) Rows[static_cast<size_t>(r)].Value = line.Value;
    Box.SetOTUName(tip, line.Name, true);
  }
  MarkRemainingUnmapped();
}

// An empty mappedName means that no data name has reached the tip. This has to run after the
// matching, as it fills the empty names that tell such tips apart.
void TTreeInputModel::MarkRemainingUnmapped() {
  Progress("Locating unmatched taxa", 1);
  for (int i = 1; i <= Box.NoOfOTUs(); ++i)
    if (Box.Node(i)->mappedName.empty()) Box.SetOTUName(i, kUnmappedName, true);
  RefreshNameMapList();
}

void TTreeInputModel::MarkUnmappedTaxa() {
  for (int i = 1; i <= Box.NoOfOTUs(); ++i) {
    TNode* v = Box.Node(i);
    if (v->mappedName == kUnmappedName)
      Box.HighlightNode(i, true, kUnmappedColour);
    else if (v->highlighted && v->highlightColor == kUnmappedColour)
      v->highlighted = false;
  }
}

// Clears the tree and the values but keeps the active names themselves, including those of hidden
// rows, so a new tree can be mapped to the same data.
void TTreeInputModel::ResetNameMap() {
  Box.ClearTreeIfAny();
  for (TNamePair& r : Rows) r.Value.clear();
  for (TNamePair& a : ActiveNames) a.Value.clear();
  for (TNamePair& h : HiddenEntries) h.Value.clear();
  TreeNames.clear();
}

void TTreeInputModel::RefreshNameMapList() {
  TreeNames.clear();
  for (int i = 1; i <= Box.NoOfOTUs(); ++i) TreeNames.push_back({Box.Node(i)->name, Box.Node(i)->mappedName});
}

bool TTreeInputModel::AllActiveNamesMapped() const {
  return std::all_of(ActiveNames.begin(), ActiveNames.end(),
                     [](const TNamePair& p) { return !p.Value.empty(); });
}

void TTreeInputModel::PruneUnmappedTaxa() {
  RefreshNameMapList();
  // Read from the box as tips go: indices shift after each removal.
  for (int i = 1; Box.NoOfOTUs() > 2 && i <= Box.NoOfOTUs();) {
    const std::string& shown = Box.Node(i)->mappedName;
    if (!shown.empty() && shown != kUnmappedName) {
      ++i;
      continue;
    }
    Box.RemoveTaxon(i);
    TaxaRemoved = true;
  }
  TreeNames.clear();
}

// This prunes the box itself, not a copy, so the unmapped tips are gone from the edited tree
// afterwards.
std::string TTreeInputModel::GetMappedNewick() {
  RefreshNameMapList();
  PruneUnmappedTaxa();
  return Box.GetNewickTreeDisplayNames();
}

void TTreeInputModel::GetMappedTreeData(TTreeData& tree) {
  PruneUnmappedTaxa();
  // The size is read after pruning, since the number of tips may have dropped.
  tree.SetNoOfOTUs(Box.NoOfOTUs());
  Box.GetTreeData(tree);
}

void TTreeInputModel::CollectNamesToDrop() {
  NamesToDrop.clear();
  for (const TNamePair& p : ActiveNames)
    if (p.Value.empty()) NamesToDrop.push_back(p.Name);
}

int TTreeInputModel::TipOfTreeName(const std::string& treeName) const {
  for (int i = 1; i <= Box.NoOfOTUs(); ++i)
    if (Box.Node(i)->name == treeName) return i;
  return 0;
}

// Searches the listed rows only; a name whose row the filter has hidden gives -1.
int TTreeInputModel::RowOf(const std::string& caption) const {
  for (size_t i = 0; i < Rows.size(); ++i)
    if (Rows[i].Name == caption) return static_cast<int>(i);
  return -1;
}

// Moves a tree name to a data name and releases both from their former partners. With A on t1,
// assigning t1 to B empties A's value, sets B's to t1 and changes the display name of t1 to B.
// Nothing happens if the row is not listed or the tree name is unknown.
void TTreeInputModel::AssignTreeName(const std::string& activeName, const std::string& treeName) {
  const int row = RowOf(activeName);
  const int tip = TipOfTreeName(treeName);
  if (row < 0 || tip == 0) return;
  // Each pass renames the tip it found to "<unmapped>", so the search moves on until no tip shows
  // this data name.
  for (int i = Box.IndexOfDisplayName(activeName); i > 0; i = Box.IndexOfDisplayName(activeName))
    UnmapTreeName(Box.Node(i)->name);
  if (treeName != kUserAddedName)
    for (TNamePair& r : Rows)
      if (r.Value == treeName) r.Value.clear();
  Box.SetOTUName(tip, activeName, false);
  // The row is looked up again because UnmapTreeName refreshes the filter, which may move rows and
  // make the earlier index stale.
  Rows[static_cast<size_t>(RowOf(activeName))].Value = treeName;
  // The former owner is cleared before the new pair is written; in the other order this loop could
  // wipe the value just assigned.
  for (TNamePair& a : ActiveNames)
    if (a.Value == treeName) {
      a.Value.clear();
      break;
    }
  for (TNamePair& a : ActiveNames)
    if (a.Name == activeName) {
      a.Value = treeName;
      break;
    }
  MarkUnmappedTaxa();
  RefreshNameMapFilter();
}

void TTreeInputModel::UnmapTreeName(const std::string& treeName) {
  if (const int tip = TipOfTreeName(treeName); tip > 0) {
    Box.SetOTUName(tip, kUnmappedName, false);
    for (TNamePair& r : Rows)
      if (r.Value == treeName) {
        r.Value.clear();
        break;
      }
    for (TNamePair& a : ActiveNames)
      if (a.Value == treeName) a.Value.clear();
    // A mapped row may be hidden by the filter. Its value is cleared here as well, so that the
    // refresh below can list it again as unmapped.
    for (TNamePair& h : HiddenEntries)
      if (h.Value == treeName) {
        h.Value.clear();
        break;
      }
  }
  RefreshNameMapFilter();
}

void TTreeInputModel::RestoreNameMapAfterUndo() {
  const TTreeEditOperation* top = Box.TopOperation();
  if (!top) return;
  // The lines are matched to ActiveNames by position, so the data order must not change between an
  // edit and its undo.
  const std::vector<std::string> lines = top->GetNameMap(ActiveNameList());
  for (size_t i = 0; i < ActiveNames.size() && i < lines.size(); ++i)
    ActiveNames[i].Value = NamePairOf(lines[i]).Value;
  // Rows is rebuilt from all active names, hidden ones included. HiddenEntries must therefore be
  // emptied, or the refresh would add those rows a second time.
  Rows = ActiveNames;
  HiddenEntries.clear();
  RefreshNameMapFilter();
}

// Returns all hidden rows to the end of the list, then takes the mapped ones out again if the
// filter is on. The result tells whether rows were hidden before the call, not whether some are
// hidden now.
bool TTreeInputModel::ApplyUnmappedFilter() {
  const bool hadHidden = !HiddenEntries.empty();
  Rows.insert(Rows.end(), HiddenEntries.begin(), HiddenEntries.end());
  HiddenEntries.clear();
  if (OnlyUnmapped) {
    for (size_t k = 0; k < ActiveNames.size(); ++k) {
      Progress("Updating View...", static_cast<int>(100 * (k + 1) / ActiveNames.size()));
      const int r = RowOf(ActiveNames[k].Name);
      if (r < 0 || Rows[static_cast<size_t>(r)].Value.empty()) continue;
      HiddenEntries.push_back(Rows[static_cast<size_t>(r)]);
      Rows.erase(Rows.begin() + r);
    }
  }
  return hadHidden;
}

void TTreeInputModel::RefreshNameMapFilter() {
  // Rows lose their order only when hidden ones are appended. With B hidden, A, C becomes A, C, B
  // and the sort below restores A, B, C; without hidden rows the order still holds.
  if (!ApplyUnmappedFilter()) return;
  std::unordered_map<std::string, size_t> order;
  for (size_t i = 0; i < ActiveNames.size(); ++i) order.emplace(ActiveNames[i].Name, i);
  std::stable_sort(Rows.begin(), Rows.end(),
                   [&](const TNamePair& a, const TNamePair& b) { return order[a.Name] < order[b.Name]; });
}

// Of five data names, one mapped is refused, four mapped ask the singular question and five mapped
// are accepted. The topology editor and an empty data list need no mapping at all.
TTreeInputModel::TAcceptStep TTreeInputModel::CheckAccept(std::string& text) const {
  text.clear();
  if (IsTopologyEditor || ActiveNames.empty()) return asAccept;
  const auto mapped = std::count_if(ActiveNames.begin(), ActiveNames.end(),
                                    [](const TNamePair& p) { return !p.Value.empty(); });
  const auto unmapped = static_cast<std::ptrdiff_t>(ActiveNames.size()) - mapped;
  if (mapped < 2) {
    text = "At least 2 names must be resolved in the tree to continue";
    return asRefuse;
  }
  if (unmapped == 0) return asAccept;
  text = unmapped == 1 ? "1 name in the active data is not included in the tree. Continue without using "
                         "sequence data for that name?"
                       : std::to_string(unmapped) +
                             " names in the active data are not included in the tree. Continue without using "
                             "sequence data for those names?";
  return asAsk;
}

std::vector<std::string> TTreeInputModel::MatchListItems() const {
  std::vector<std::string> items;
  for (int i = 1; i <= Box.NoOfOTUs(); ++i)
    if (Box.Node(i)->name != kUserAddedName) items.push_back(Box.Node(i)->name);
  return items;
}

// For items t1, t2 and the rows A=t2 and B unmapped, row 1 (B) gives 0, 2: t1 is free and t2
// belongs to another row.
std::vector<int> TTreeInputModel::MatchListStates(const std::vector<std::string>& items, int row) const {
  std::vector<int> states(items.size(), 0);
  for (size_t r = 0; r < Rows.size(); ++r) {
    if (Rows[r].Value.empty()) continue;
    const auto it = std::find(items.begin(), items.end(), Rows[r].Value);
    if (it != items.end())
      states[static_cast<size_t>(it - items.begin())] = static_cast<int>(r) == row ? 1 : 2;
  }
  return states;
}

bool TTreeInputModel::CanAddOTU() const {
  if (Box.NoOfOTUs() == 0) return false;
  // In user-tree mode a tip can be added only while more rows are listed than the tree has tips,
  // and only at a focused place.
  return IsTopologyEditor || (static_cast<int>(Rows.size()) > Box.NoOfOTUs() && Box.FocusIndex > 0);
}

bool TTreeInputModel::CanRemoveOTU() const {
  return (Box.IsNameFocused() || Box.IsTipBranchFocused()) && Box.NoOfOTUs() > 2;
}

void TTreeInputModel::Changed() {
  Box.BuildTree();
  MarkUnmappedTaxa();
  IsModified = true;
  SaveRecoveryFile();
}

bool TTreeInputModel::AddOTU() {
  if (Box.NoOfOTUs() == 0) return false;
  const int at = Box.FocusIndex > 0 ? Box.FocusIndex : 1;
  Box.AddTaxon(at, "New Node " + std::to_string(NewNodeCount));
  // This relies on the box giving a new tip the highest tip index.
  if (!IsTopologyEditor) Box.SetOTUName(Box.NoOfOTUs(), kUnmappedName, false);
  // The counter is not set back by Undo, so a later tip does not reuse the number.
  ++NewNodeCount;
  Changed();
  return true;
}

bool TTreeInputModel::RemoveOTU() {
  if (!CanRemoveOTU()) return false;
  const int tip = Box.IsNameFocused() ? Box.FocusedNameIndex : Box.FocusIndex;
  // The pairs are released while the tip still exists, because UnmapTreeName finds it by its name.
  if (!IsTopologyEditor) UnmapTreeName(Box.Node(tip)->name);
  Box.RemoveTaxon(tip);
  Changed();
  return true;
}

bool TTreeInputModel::Root() {
  if (Box.FocusIndex <= 0) return false;
  // The box roots on the focused node: a focused branch stands for the node below it.
  if (Box.BranchFocused) Box.FocusOnNode(Box.FocusIndex);
  // Undo depth shows whether MoveRoot did anything: if no record was added, the root did not move
  // and the tree is not marked as modified.
  const int depth = Box.UndoDepth();
  Box.MoveRoot();
  if (Box.UndoDepth() == depth) return false;
  Changed();
  return true;
}

bool TTreeInputModel::Flip() {
  if (Box.BranchFocused && Box.FocusIndex > 0) Box.FocusOnNode(Box.FocusIndex);
  // Tips have the indices 1 to NoOfOTUs, so only an internal node passes and has a subtree to
  // flip.
  if (!Box.NodeFocused || Box.FocusIndex <= Box.NoOfOTUs()) return false;
  Box.FlipAllCluster();
  Changed();
  return true;
}

bool TTreeInputModel::Undo() {
  if (!Box.CanUndo()) return false;
  Box.Undo();
  MarkUnmappedTaxa();
  Box.BuildTree();
  // The map is read from the record on top of the undo stack, so this has to follow Box.Undo.
  if (!IsTopologyEditor) RestoreNameMapAfterUndo();
  SaveRecoveryFile();
  return true;
}

// A tip takes precedence over a node: on a tip the name is mapped, on a branch a new tip is added
// for it. An unlisted name or no target returns an empty text and changes nothing.
std::string TTreeInputModel::DropActiveName(const std::string& activeName, int tip, int node) {
  const int row = RowOf(activeName);
  if (row < 0) return "";
  if (tip > 0) {
    if (StartsWith(Box.Node(tip)->name, kUserAddedName))
      return "Sorry, OTUs added by the user can not be remapped.";
    AssignTreeName(activeName, Box.Node(tip)->name);
    IsModified = true;
    return "";
  }
  if (node <= 0) return "";
  if (!Rows[static_cast<size_t>(row)].Value.empty())
    return "Sorry, you may not add this OTU since it already has an association.";
  // The number keeps added tips apart, since AssignTreeName looks for the tip by its exact name.
  // The tip must be in the box before that call.
  const std::string name = std::string(kUserAddedName) + "-" + std::to_string(UserAddedCount);
  Box.AddTaxon(node, name);
  Box.BuildTree();
  AssignTreeName(activeName, name);
  ++UserAddedCount;
  IsModified = true;
  return "";
}

void TTreeInputModel::SaveRecoveryFile() {
  if (!IsTopologyEditor || Box.NoOfOTUs() == 0) return;
  // The Newick text is built from the box here, before the background export begins.
  ExportNewickInBackground(Box.GetNewickTree(), RecoveryFilePath());
}

TTreeInputSession TTreeInputModel::FillSession() const {
  TTreeInputSession s;
  // "()" stands for an empty box. RestoreSession loads only text longer than two characters and so
  // skips it.
  s.Newick = Box.GetNoOfNodes() < 1 ? "()" : Box.GetNewickTree();
  s.NameMap = ActiveNames;
  return s;
}

void TTreeInputModel::RestoreSession(const TTreeInputSession& session, const std::string& title) {
  ResetNameMap();
  if (session.Newick.size() > 2 && LoadNewickText(session.Newick)) {
    MapTaxaNames();
    TreeTitle = title;
    MarkUnmappedTaxa();
  }
}

std::string TTreeInputModel::AddRecentEntry(TRecentTrees& recent, bool done) {
  // TreeTitle is passed by reference and may come back without its "(edited)" mark or "::" number.
  const std::string name = NewRecentTreeName(recent, TreeTitle, IsModified);
  TTreeInputSession s = FillSession();
  if (done) {
    std::vector<std::string> names;
    for (const TNamePair& p : s.NameMap) names.push_back(p.Name);
    s.SetNameMap(names);
  }
  recent.Set(name, s.SaveToString());
  return name;
}

void TTreeInputModel::GenerateRandomTree(std::vector<std::string> names, std::mt19937& random) {
  // One tip makes no tree: the second is numbered as the prompt's extra tips are.
  while (names.size() < 2) names.push_back("Taxon " + std::to_string(names.size() + 1));
  const auto tree = RandomTopology(static_cast<int32_t>(names.size()), random);
  ResetNameMap();
  LoadTree(*tree, names, false);
  MapTaxaNames();
  MarkUnmappedTaxa();
  IsModified = false;
}

}  // namespace kest
