#pragma once
// Dates a fixed tree from the replicates of a little-bootstrap run: every replicate tree of every
// subsample becomes a RizIvoz time tree, the times of each clade of the reference tree are pooled per
// subsample, and the pooled summaries (mean times and intervals) become the reference tree's times; a
// non-ultrametric result is smoothed by one more RizIvoz pass.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/KestConsts.h"
#include "core/StringList.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;
class TCalibrations;
class TMultiSampleNodeTimeData;
class TSimpleTreeDataAdapter;
class TSimpleTreeNode;
class TTreeData;
class TTreeList;

class TLittleBootstrapsVaduzaze {
 public:
  // One list of replicate trees per subsample; the reference tree is copied.
  TLittleBootstrapsVaduzaze(std::vector<std::unique_ptr<TTreeList>> replicateTrees, const TStringList& names,
                            const TTreeData& reference);
  // Reads the block WriteToFile writes; a damaged block raises EKestError.
  TLittleBootstrapsVaduzaze(TBinaryReader& in, const TStringList& names, int32_t noOfOTUs, bool tenByteReals,
                            int32_t sessionVersion);
  ~TLittleBootstrapsVaduzaze();

  // True on success; failures raise.
  bool ComputeTimes(TCalibrations* calibrations);
  void ComputeReplicateTimes(TCalibrations* calibrations);
  // Not owned.
  void SetCalibrations(TCalibrations* calibrations) { FCalibrations = calibrations; }
  bool HasCalibrations() const;

  std::unique_ptr<TStringList> GetNodeTimesTable();
  void GetNewick(bool useDivTimes, std::string& text) const;
  std::string GetNewick(bool useDivTimes) const;
  void GetCaptionNotes(std::string& text) const;
  void GetSkipLog(std::string& text) const;

  // Node i counted from 0: divergence times whenever a calibration list is set, else relative times.
  double NodeTime(int32_t i) const;
  double LowerTime(int32_t i) const;
  double UpperTime(int32_t i) const;
  // The time of the root's child that is not the outgroup.
  double RootTime() const;
  // Relative-time distances of the bounds from the mean (also with calibrations).
  void GetErrorBars(int32_t i, double& above, double& below) const;
  int32_t NumTaxa() const;
  void GetTreeData(TTreeData& tree) const;
  bool WriteToFile(TBinaryWriter& out) const;

  std::vector<std::unique_ptr<TTreeList>> ReplicateTrees;
  std::vector<std::unique_ptr<TTreeList>> ReplicateVaduzazes;
  std::unique_ptr<TTreeList> SkippedTrees;
  TStringList OtuNames;
  TStringList NodeKeys;
  TStringList SkipLog;
  bool IsSmoothed = false;
  // The pooled time of every node (by index) before any smoothing; 0 for taxa, the outgroup and the root.
  std::vector<Extended> PooledTimes;
  bool HeightsSet = false;
  std::string NameFormat;
  TStringList DeveloperDivTimes, DeveloperUpperDivTimes;

 private:
  using TTimeGetter = Extended (TMultiSampleNodeTimeData::*)();
  // A node's summary: divergence times whenever calibrations are set, else relative times; the height for
  // a node without summaries (taxa, the root).
  double TimeValue(int32_t i, TTimeGetter divTime, TTimeGetter rizivoz) const;
  TMultiSampleNodeTimeData* DataOf(int32_t i) const;
  const TSimpleTreeNode* NodeAt(int32_t i) const;
  void SetUpNodeTimeData();
  void SetBranchLengthsFromHeights();
  bool AncestorYoungerThanDescendant() const;
  bool IngroupIsUltrametric() const;
  bool SmoothTimes();
  void WriteNewick(const TSimpleTreeNode* node, bool useDivTimes, std::string& out) const;
  double TimeOf(const TSimpleTreeNode* node, bool useDivTimes) const;

  std::unique_ptr<TTreeData> FReference;
  TCalibrations* FCalibrations = nullptr;
  std::vector<std::unique_ptr<TMultiSampleNodeTimeData>> FNodeTimeData;
  std::unordered_map<std::string, TMultiSampleNodeTimeData*> FDataByKey;
  std::unique_ptr<TSimpleTreeDataAdapter> FAdapter;
  std::unordered_map<std::string, TSimpleTreeNode*> FNodeByKey;
  bool FFromSession = false;
};

}  // namespace kest
