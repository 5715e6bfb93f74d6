#pragma once
// The tree display that owns its trees: a tree list or bootstrap partitions, shown one tree at a time or
// as their consensus (tree 0). Trees are completed and rooted lazily on first display; leaving a tree
// writes the node records back, so each tree is shown again as the user left it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeCustomControl.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;
class TCalibrations;
class TCalibrationTime;
class TOtuInfo;

// What a gene-duplication search found at one node (node order, counted from 0).
struct TGeneDupMark {
  bool IsGeneDup = false;
  bool IsSpeciation = false;
  bool IsRoot = false;
  bool HasAncestor = true;
};
// The internal-node label getter of one tree (internal nodes counted from 0; empty outside the tree).
using TNodeLabelAccessor = std::function<std::string(int32_t)>;

using TBranchInfoFunc = std::function<double(TTreeData&)>;
// Fills the character-state text of every node (node order) for one site of the tree.
using TAncStateProc = std::function<void(std::vector<TRareText*>&, int32_t, TTreeData&)>;
using TAncProbFunc = std::function<double(int32_t, int32_t, TTreeData&, TStringList&)>;

class TTreeBox : public TTreeCustomControl {
 public:
  static constexpr int32_t kSectionVersion = 16;
  // The session version whose layout the box and its tree records write by default.
  static constexpr int32_t kWrittenSessionVersion = 1210;

  explicit TTreeBox(uint8_t kind = 0, ITreeCanvas* canvas = nullptr);
  ~TTreeBox() override;

  void InitDefaultValues();

  // Filling. SetTreeList leaves an empty list with the caller and returns false; otherwise the box owns
  // the list from here on, also when building the display fails (false, box empty).
  bool SetTreeList(std::unique_ptr<TTreeList>&& list, bool autoRoot);
  void SetTreeListRooted(bool rooted);
  void SetPartitionList(std::unique_ptr<TPartitionList> list);
  TPartitionList* GetPartitionList() const { return FPartitionList.get(); }
  void AssignPartitionList(TPartitionList& target) const;
  bool HasPartitions() const { return FPartitionList && FPartitionList->GetNoOfPartitions() > 0; }
  bool ImportFromNewickString(const std::string& text, const TStringList* names = nullptr);
  bool ImportFromNewickStandard(const std::string& fileName, bool unrooted);
  // The legacy one-tree text file (code line, taxa, one line per internal node); false when it is
  // missing, and the box empty when it is damaged.
  bool ImportFromKest(const std::string& fileName);
  void GetSubtree(TTreeBox& target);
  std::unique_ptr<TTreeList> GetSubtreeTreeList();

  // The view.
  int32_t NoOfTrees() const { return FNoOfTrees; }
  int32_t TreeIndex() const { return FTreeIndex; }
  void SetTreeIndex(int32_t index);
  int32_t ConsensusValue() const { return FConsensusValue; }
  void SetConsensusValue(int32_t v);
  int32_t GetCondenseValue() const { return FTreeIndex == 0 ? FParkedCondenseValue : CondenseValue; }
  void SetCondenseValue(int32_t v);
  bool isConsensus() const { return FConsensusTree != nullptr; }
  const std::string& SourceText() const { return FSource; }
  // The distance matrix that came with the partitions (none for tree lists).
  const TDistMatrixGuard* DistMatrix() const { return FDistMatrix.get(); }

  // Queries.
  std::string FreqName;
  int32_t FreqDecimals = 0;
  int32_t ValueDecimals = 0, Value2Decimals = 0;
  std::string StatsName() const { return FTreeIndex == 0 ? "Consensus value" : FStatsName; }
  double GetMaxStats() const;
  double TotalFrequency() const;
  bool isFreq() const;
  bool GetIsValue() const;
  bool GetIsValue2() const;
  bool GetIsBranchLength() const override;
  bool GetIsSE() const override;
  bool GetIsStats() const override;
  bool GetIsTimes() const override { return FIsTimes; }
  void SetIsTimes(bool v) { FIsTimes = v; }
  bool HasNonZeroBranchLength() const;
  bool HasSpeciesNames() const { return FTreeList && FTreeList->HasSpeciesNames(); }

  // Callbacks; assigning them affects only trees not completed yet.
  TBranchInfoFunc BLenFunc, SEFunc, StatsFunc, ValueFunc, Value2Func;
  TAncProbFunc AncProbFunc;
  const TAncStateProc& AncStateProc() const { return FAncStateProc; }
  void SetAncStateProc(TAncStateProc proc);
  bool isAncState() const { return static_cast<bool>(FAncStateProc); }
  int32_t SiteIndex() const { return FSiteIndex; }
  void SetSiteIndex(int32_t v);
  int32_t MaxSiteIndex() const { return FMaxSiteIndex; }
  void SetMaxSiteIndex(int32_t v);
  std::string GetAncState(const TAncStateProc& proc, int index, int site);
  double AncStateProb(char state, int index);
  bool GetShowCharState() const override;

  double GetSBL(int n);
  double GetTreeValue(int n);
  double GetTreeValue2(int n);
  double GetTreeFreq(int n);
  void SetTreeValue(int n, double x);
  void SetTreeValue2(int n, double x);
  bool IsTreeDataReady(int n) const;
  // The displayed tree: the list's own object for a tree of the collection, a new tree for the consensus.
  TTreeData* GetCurrentTree(std::unique_ptr<TTreeData>& consensusCopy);
  TTreeList* TreeList() const { return FTreeList.get(); }
  void CopyTreeListTo(TTreeList& list) const;
  TStringList GetOTUNames() const;
  void AssignOTUNames(TStringList& list) const { list = GetOTUNames(); }
  void GetOutgroupTaxa(TStringList& list) const;
  void SetOTUName(int index, const std::string& name);
  int RenameTaxa(const TStringList& pairs);
  bool HasInternalNodeLbls() const;
  void GetInternalNodeLbls(TStringList& list) const;
  const TStringList* GetTreeListInfo() const { return FTreeList ? &FTreeList->Information : nullptr; }
  TStringList CopyTreeListInfo() const { return FTreeList ? FTreeList->Information : TStringList(); }
  // Bound to the displayed tree of the collection; empty for the consensus tree.
  void GetCurrentTreeAccessor(TNodeLabelAccessor& accessor) const;
  // The node-label twin of FindTaxonName: the shown tree's internal labels, with the same options and result.
  int FindInternalNodeLabel(const std::string& query, bool anywhere, int& focused, bool newSearch,
                            bool highlightAll) {
    return FindNodeLabel(query, anywhere, focused, newSearch, highlightAll);
  }
  bool FirstTreeHasMeanBcl() const;
  bool CurrentTreeHasStdDev() const;
  // Pairs of taxon name and species name; raises for a name that is no taxon.
  bool SetSpeciesNames(const TStringList& pairs);
  void SetDataCoverage(const TTreeData& tree);
  // One record per taxon in taxon order, not owned.
  void SetOtuInfos(const std::vector<TOtuInfo*>* infos);
  // Marks every internal node, roots the tree where the search put its root and sorts it balanced.
  void ApplyGeneDuplications(const std::vector<TGeneDupMark>& marks);

  // Node numbers of the calibrations taken (disabled ones only when asked): a tip's sampling time gives
  // its taxon's number (0 when absent), a pair of taxa their common ancestor (-1 when a name matches no
  // tip), anything else its display node.
  void SetCalibrations(TCalibrations& calibrations, bool includeDisabled);
  // Binds a new or edited calibration to this tree: a node calibration through the tree list, a
  // sampling time to the tip of its name (disabled when there is none). Always true.
  bool FinalizeCalibration(TCalibrationTime& calibration);

  // Caption texts from the tree list's information lines.
  std::string CodonPositionsInfo() const { return InfoAfterColon("Codon Positions"); }
  std::string LabelledSitesInfo() const { return InfoAfterColon("Labelled sites"); }
  std::string TreeCI() const { return InfoValue("CI ="); }
  std::string TreeRI() const { return InfoValue("RI ="); }
  std::string TreeRCI() const { return InfoValue("RCI ="); }
  std::string TreeCI_infosites() const { return InfoValue("iCI ="); }
  std::string TreeRI_infosites() const { return InfoValue("iRI ="); }
  std::string TreeRCI_infosites() const { return InfoValue("iRCI ="); }
  std::string SiteIndexForCaption() const;

  // Subtree attributes of the displayed tree (node indices from 1; 0 or the root means the base attribute).
  int32_t GetSubtreeAttribIndex(int index, bool& isGroup) const;
  bool GetSubtreeAttrib(TNodeAttrib& attrib, int index) const;
  bool NodeIsAttributeHolder(int index) const;
  void SetSubtreeAttrib(const TNodeAttrib& attrib, int index);
  void ClearSubtreeAttrib(int index, bool recursive);
  void ClearAllSubtreeAttrib();
  void OverwriteAttribDownstream(int index);
  void ResetBaseNodeAttribFonts();

  // Groups, shared by every tree of the box.
  void SetGroupInfo(const TStringList& pairs);
  TStringList GetGroupInfo() const;
  TStringList GetGroupNames() const;
  void GetGroupAttrib(TNodeAttrib& attrib, const std::string& name) const;
  void SetGroupAttrib(const TNodeAttrib& attrib, const std::string& name);
  void SetTaxonGroup(const std::string& taxon, const std::string& group);
  void SetClusterGroup(const std::string& group, int index);
  int GetNoOfGroups() const { return GroupAttribList().Count(); }
  void SetTaxonMarkerOfSubtree(int index, const TNodeMarker& marker);
  void SetTaxonMarkerOfGroup(const std::string& name, const TNodeMarker& marker);
  // Makes the cluster below node index the outgroup and colours outgroup and ingroup.
  void HighlightOutgroup(TColor colour, int index);
  void SetShowOTUMarker(bool v) override;

  // Automatic compression of the displayed tree.
  void AutoCompressGroups();
  void AutoCompressClusters(int64_t maxSize);
  void AutoCompressSimilarSeqs(double threshold);
  void ClearAutoCompression(bool rebuild);
  // Clears automatic compression and, for a colour other than 0, compresses the cluster of the node drawn
  // in that colour; rebuilds the tree.
  void ApplyAutoCompression(TColor colour, int nodeIndex);
  bool GroupsAreAutoCompressed() const { return AutoFlag(FAutoGroups); }
  bool ClustersAreAutoCompressed() const { return AutoFlag(FAutoClusters); }
  bool SimilarSeqsAreAutoCompressed() const { return AutoFlag(FAutoSimilar); }
  void MoveRootTo(TNode* node, bool midpoint) override;
  // A root placed by the user (a hand move, rooting on chosen taxa, or a command that calls MarkRootChosen)
  // makes the Newick exports of that tree rooted where it is drawn; the roots the box places on a tree's
  // first display do not.
  void MoveRoot() override;
  void MakeRootByTaxa(const TStringList& names, bool rearrange) override;
  void MarkRootChosen();
  bool IsRootChosen() const;
  bool EveryRootChosen() const;

  // Export.
  void GetNewickTree(bool quoteLabels, std::string& text);
  void GetNewickTree(const TNewickExportOptions& options, std::string& text);
  void GetBootstrapNewickString(const TNewickExportOptions& options, std::string& text);
  void GetRootedNewickTreeNoBCL(std::string& text);
  void GetSubtreeNewick(bool quoteLabels, std::string& text);
  TStringList GetAllNewickTrees(const TNewickExportOptions& options);
  bool ExportCurrentTreeToNewickFile(const std::string& fileName);
  bool ExportAllTreesToNewickFile(const std::string& fileName);
  // The native text format. Unlike the form these files came from, the node records are written back
  // first, so re-rooting and flips made since are in the file.
  void ExportCurrentTreeToFile(const std::string& fileName);
  void ExportAllTreesToFile(const std::string& fileName);
  std::string NativeTreeText(bool allTrees);

  // The box's section of tree session files. Writing refuses a text the reader would refuse before it
  // writes anything; reading checks the whole section first and leaves the box as it was when it is
  // damaged ("corrupt session file").
  virtual void WriteToFile(TBinaryWriter& out, int32_t sessionVersion = kWrittenSessionVersion);
  virtual bool ReadFromFile(TBinaryReader& in, int32_t sessionVersion);

  // Overrides of the control.
  void SaveDisplaySettings(nlohmann::ordered_json& object) const override;
  void LoadDisplaySettings(const nlohmann::ordered_json& object) override;
  void InitTree() override;
  void ClearTree() override;
  void PrepareTree() override;
  TSupportRule SupportRule() const override;
  // The root's two branches show one support.
  void JoinRootSupports() override;
  void SetShowTopologyOnly(bool on) override;
  void GetTreeData(TTreeData& tree, bool inTimeUnits = false) override;
  void AssignTreeAttrib(const TTreeCustomControl& source) override;
  void SetFirstTreeNodeLabel(int node, const std::string& label) { StoreInternalNodeLabel(node, label); }
  // Writes the node records back into the displayed tree.
  void StoreTreeData() { StoreTreeData(FTreeIndex); }

 protected:
  void StoreInternalNodeLabel(int node, const std::string& label) override;
  TTreeData* TreeAt(int n) const;
  bool CompleteTreeData(int n);
  void BuildConsensusTree();
  // names: a new list, whose tip names, species and outgroup go into the fresh records in the same visit.
  void LoadTreeIndex(int n, const TTreeList* names = nullptr);
  void PrepareNewList(const TTreeList* names);
  void StoreTreeData(int n);
  // Puts the per-tree subtree and automatic-compression attributes of tree n into the control's lists.
  void EnterTreeAttribs(int n);
  void LeaveTreeAttribs(int n);
  double CutOffOf(bool condensed) const;
  double TreesCutOff(bool condensed) const;
  bool AutoFlag(const std::vector<uint8_t>& flags) const {
    return FTreeIndex >= 0 && FTreeIndex < static_cast<int>(flags.size()) &&
           flags[static_cast<size_t>(FTreeIndex)];
  }
  bool HoldsOwnAttrib(const TNode* v) const {
    return v->attribIndex >= 0 && (!v->anc || v->attribIndex != v->anc->attribIndex);
  }
  void RemoveSubtreeAttrib(int k);
  void CompressNodeAutomatically(TNode* v);
  void FinishAutoCompression(std::vector<uint8_t>* flags);
  void FillNewickOptions(TNewickExportOptions& o, bool quoteLabels) const;
  std::unique_ptr<TTreeList> ConsensusTreeList(bool withBLen) const;
  std::string InfoAfterColon(const std::string& key) const;
  std::string InfoValue(const std::string& key) const;

  std::unique_ptr<TTreeList> FTreeList;
  std::unique_ptr<TPartitionList> FPartitionList;
  std::unique_ptr<TTreeData> FConsensusTree;
  std::string FSource;
  std::string FStatsName;
  int32_t FNoOfTrees = 0;
  int32_t FTreeIndex = 0;
  int32_t FConsensusValue = 50;
  int32_t FParkedCondenseValue = 50;
  bool FParkedCondensed = false, FParkedTopologyOnly = false, FParkedRooted = false;
  bool FConsensusHasValue = false, FConsensusHasValue2 = false;
  bool FIsTimes = false;
  int32_t FSiteIndex = 0, FMaxSiteIndex = 0;
  TAncStateProc FAncStateProc;
  std::vector<uint8_t> FDataReady, FLayoutDone, FRootChosen;
  // Per tree index; the displayed tree's entries live in the control's lists while it is shown.
  std::vector<std::unique_ptr<TNodeAttribList>> FTreeAttribs;
  std::vector<std::unique_ptr<TNodeAttribList>> FAutoAttribs;
  std::vector<uint8_t> FAutoGroups, FAutoClusters, FAutoSimilar;
  int32_t FShownAttribTree = -1;
  // Pointers to the records' character states, gathered on the first use after the records are made.
  std::vector<TRareText*> FStatePointers;
  std::vector<TRareText*>& StatePointers();
  std::unique_ptr<TDistMatrixGuard> FDistMatrix;
  int32_t FSectionVersionRead = kSectionVersion, FSectionVersionWritten = kSectionVersion;

 private:
  void RecomputeStates();
  void RootOnFirstDisplay(int n);
  void RebuildAfterLoad(int n);
};

}  // namespace kest
