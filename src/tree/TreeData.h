#pragma once
// One phylogenetic tree in node-pair form: taxa are nodes 0..n-1, internal node k is node n+k with one
// descendant pair, the root is the internal node no pair names (node 2n-2 by every producer), and each
// per-branch array has 2n-2 entries indexed by the node below the branch.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

class TTreeSplit;
class TCalibrations;
class TBinaryReader;
class TBinaryWriter;

struct TNodeInfo {
  int32_t des1 = 0;
  int32_t des2 = 0;
};

class TTreeData {
 public:
  TTreeData(int32_t noOfOTUs, bool isBLen, bool isSE, bool isStats);
  virtual ~TTreeData();
  TTreeData(const TTreeData&) = delete;
  TTreeData& operator=(const TTreeData&) = delete;

  // Always a plain TTreeData, also for descendants.
  std::unique_ptr<TTreeData> Clone() const;
  // False (nothing copied) when the sizes differ. Splits are not copied.
  virtual bool Assign(const TTreeData& source);
  void AssignDataCoverage(const TTreeData& source);

  int32_t NoOfOTUs() const { return FNoOfOTUs; }
  void SetNoOfOTUs(int32_t m);
  double Freq() const { return FFreq; }
  void SetFreq(double v) { FFreq = v; }
  double Value() const { return FValue; }
  void SetValue(double v) { FValue = v; }
  double Value2() const { return FValue2; }
  void SetValue2(double v) { FValue2 = v; }
  double Value3() const { return FValue3; }
  void SetValue3(double v) { FValue3 = v; }
  double SBL() const;

  bool isBLen() const { return FIsBLen; }
  bool isSE() const { return FIsSE; }
  bool isStats() const { return FIsStats; }
  bool HasStdDev() const { return FHasStdDev; }
  bool HasMeanBcl() const { return FHasMeanBcl; }
  void SetIsBLen(bool b);
  void SetIsSE(bool b);
  void SetIsStats(bool b);
  void SetHasStdDev(bool b);
  void SetHasMeanBcl(bool b);

  // (-1, -1) outside 0..n-2.
  TNodeInfo GetNode(int32_t k) const;
  void SetNode(int32_t k, int32_t des1, int32_t des2);
  TNodeInfo& NodeArray(int32_t k) { return FNodeArray.at(static_cast<size_t>(k)); }

  double GetBLen(int32_t j) const;
  void SetBLen(int32_t j, double v);
  double GetSE(int32_t j) const;
  void SetSE(int32_t j, double v);
  double GetStats(int32_t j) const;
  void SetStats(int32_t j, double v);
  double GetStdDev(int32_t j) const;
  void SetStdDev(int32_t j, double v);
  double GetMeanBcl(int32_t j) const;
  void SetMeanBcl(int32_t j, double v);

  bool GetIsOutgroupMember(int32_t i) const { return FIsOutgroupMember.at(static_cast<size_t>(i)); }
  void SetIsOutgroupMember(int32_t i, bool b) { FIsOutgroupMember.at(static_cast<size_t>(i)) = b; }
  bool GetIsGeneDupEvent(int32_t j) const { return FIsGeneDupEvent.at(static_cast<size_t>(j)); }
  void SetIsGeneDupEvent(int32_t j, bool b) { FIsGeneDupEvent.at(static_cast<size_t>(j)) = b; }
  bool GetIsSpeciationEvent(int32_t j) const { return FIsSpeciationEvent.at(static_cast<size_t>(j)); }
  void SetIsSpeciationEvent(int32_t j, bool b) { FIsSpeciationEvent.at(static_cast<size_t>(j)) = b; }
  double GetDataCoverage(int32_t k) const { return FDataCoverage.at(static_cast<size_t>(k)); }
  void SetDataCoverage(int32_t k, double v) { FDataCoverage.at(static_cast<size_t>(k)) = v; }
  const std::string& GetInternalNodeLbl(int32_t k) const {
    return FInternalNodeLbls.at(static_cast<size_t>(k));
  }
  void SetInternalNodeLbl(int32_t k, const std::string& s) {
    FInternalNodeLbls.at(static_cast<size_t>(k)) = s;
  }
  std::vector<std::string>& GetInternalNodeLbls() { return FInternalNodeLbls; }
  const std::vector<std::string>& GetInternalNodeLbls() const { return FInternalNodeLbls; }

  // Highest node number from 2n-2 down to n that is nobody's descendant; -1 when none.
  int32_t FindRoot() const;
  bool HasInternalNodeLbls() const;
  void ClearInternalNodeLbls();
  int32_t NumOutgroupMembers() const;
  int32_t NumGeneDups() const;
  int32_t NumSpeciations() const;
  int32_t NodeCount(bool withTaxa) const { return withTaxa ? FNoOfOTUs : FNoOfOTUs - 1; }
  void ClearBLens();
  int64_t EstimateMemoryUsage() const;
  // Follows des1 links and des2 links from node v (a node number >= n, or an internal index < n) down to
  // a taxon each; true when both were reached.
  bool GetTaxaPairForNode(int32_t v, int32_t& taxonA, int32_t& taxonB) const;

  // Removes taxon t and its parent; refuses (EKestError) a tree of fewer than three taxa.
  void PruneOtu(int32_t t, bool keepOutgroup, const std::string& taxonName, std::string& warning);
  void RemoveOutgroupMembers();
  void InsertOtuAsSibling(int32_t v);
  void BuildTreeSplits();
  int32_t FindTreeSplit(const std::string& partition, int32_t start) const;
  const std::vector<std::unique_ptr<TTreeSplit>>& TreeSplits() const { return FTreeSplits; }
  // Internal index of the most recent common ancestor of nodes a and b; -1 when either is out of range or
  // they share no ancestor.
  int32_t FindMrca(int32_t a, int32_t b) const;
  bool ResolveCalibrationNodes(TCalibrations& calibrations) const;
  bool IsSameTree(const TTreeData& other) const;

  void WriteToFile(TBinaryWriter& file) const;
  // The block in the layout that ReadFromFile reads for the given session version.
  void WriteToFile(TBinaryWriter& file, int32_t version) const;
  void ReadFromFile(TBinaryReader& file, int32_t version);

 private:
  int32_t FNoOfOTUs = 2;
  double FFreq = 0;
  double FValue = 0;
  double FValue2 = 0;
  double FValue3 = 0;
  bool FIsBLen = false;
  bool FIsSE = false;
  bool FIsStats = false;
  bool FHasStdDev = false;
  bool FHasMeanBcl = false;
  std::vector<TNodeInfo> FNodeArray;
  std::vector<double> FBLenArray;
  std::vector<double> FSEArray;
  std::vector<double> FStatsArray;
  std::vector<double> FStdDevArray;
  std::vector<double> FMeanBclArray;
  std::vector<TBooleanByte> FIsGeneDupEvent;
  std::vector<TBooleanByte> FIsSpeciationEvent;
  std::vector<TBooleanByte> FIsOutgroupMember;
  std::vector<double> FDataCoverage;
  std::vector<std::string> FInternalNodeLbls;
  std::vector<std::unique_ptr<TTreeSplit>> FTreeSplits;

  size_t BranchCount() const { return static_cast<size_t>(2 * FNoOfOTUs - 2); }
  bool InBranchRange(int32_t j) const { return j >= 0 && j <= 2 * FNoOfOTUs - 3; }
  // The internal index whose pair names node v; -1 for the root or an unknown node.
  int32_t ParentIndexOf(int32_t v) const;
};

// A tree with its parsimony length and likelihood values, each checked when set.
class TMPMLTreeData : public TTreeData {
 public:
  explicit TMPMLTreeData(int32_t noOfOTUs);
  bool AssignTreeData(const TTreeData& source) { return TTreeData::Assign(source); }
  bool Assign(const TTreeData& source) override;

  Extended InitialLogLikelihood() const { return FInitialLogLikelihood; }
  Extended LogLikelihood() const { return FLogLikelihood; }
  Extended SumOfBranchLengths() const { return FSumOfBranchLengths; }
  int32_t TreeLength() const { return FTreeLength; }
  void SetInitialLogLikelihood(Extended x);
  void SetLogLikelihood(Extended x);
  void SetSumOfBranchLengths(Extended x);
  void SetTreeLength(int32_t m);

 private:
  Extended FInitialLogLikelihood = 0;
  Extended FLogLikelihood = 0;
  Extended FSumOfBranchLengths = 0;
  int32_t FTreeLength = 0;
};

// Sort order of the initial parsimony trees: |TreeLength|, then |InitialLogLikelihood|; -1, 0 or 1.
int CompareMPMLTreeData(const TMPMLTreeData& a, const TMPMLTreeData& b);

// A tree with node heights and divergence times of a RizIvoz computation.
class TVaduzazeData : public TTreeData {
 public:
  TVaduzazeData(int32_t noOfOTUs, bool isBLen, bool isSE, bool isStats, bool hasCalibrations);
  bool HasCalibrations = false;
  std::vector<Extended> NodeHeights, MinNodeHeights, MaxNodeHeights, DivTimes, MinDivTimes, MaxDivTimes;
  Extended TimeFactor = -1;
  Extended TimeValue2 = -1;
  Extended TimeValue3 = -1;
};

}  // namespace kest
