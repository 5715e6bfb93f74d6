#pragma once
// The RizIvoz computer: relative node heights and lineage rates of a rooted tree with branch lengths,
// their variances and confidence bounds, times anchored to calibrations or tip dates, the node-time
// tables and time-tree texts, its copy and session block, and the lineage-rate pairs of the rate-
// correlation test.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "core/StringList.h"
#include "divtime/RizIvozTreeNode.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;
class TCalibrations;
class TCorrelationTest;
class TDeduRodaDataList;
class TExcelWrite;
class TRizIvozExportBuilder;
class TTreeData;

using TDivTimesArray = TArrayOfExt;

// Bins of the tip-dating regression over dates for a tree of n taxa.
int32_t RizIvozBinCount(int32_t n);

class TRizIvozComputer {
 public:
  TRizIvozComputer();
  ~TRizIvozComputer();
  // A deep copy (Assign).
  TRizIvozComputer(const TRizIvozComputer& source);
  TRizIvozComputer& operator=(const TRizIvozComputer&) = delete;

  bool RerootOnOutgroup = true;
  TStringList NodeLabels;
  bool IsDeduRoda = false;
  bool NoDataCoverage = false;
  Extended LatestSampleTime = 0;
  bool CheckConstraints = true;
  std::unique_ptr<TTreeData> WorkTree;
  int32_t NoOfOtus = 0;
  TRizIvozTreeNodeArray Nodes;
  TRizIvozTreeNode* Root = nullptr;
  int32_t UserTag = 0;
  std::string InfoText;
  double EvolutionaryRate = 1.0;
  Extended TimeFactor = 0;
  Extended TimeFactorLow = 0;
  Extended TimeFactorHigh = 0;
  Extended TimeOffset = 0;
  TDivTimesArray MinTimes, MaxTimes;
  TDivTimesArray OrigMinTimes, OrigMaxTimes;
  TArrayOfExt SampleTimes;
  bool AuxFlag = false;
  bool IsTipDated = false;
  Extended MaxRateRatio = 20.0;
  TArrayOfExt PreAnchorHeights;
  TStringList Log;
  std::unique_ptr<TRizIvozExportBuilder> ExportBuilder;
  std::unique_ptr<TTreeData> DeduRodaTree;
  const TStringList* OtuNames = nullptr;
  bool IsSE = false;
  Extended CIQuantile = 1.96;
  std::function<void(int)> ProgressProc;

  void Assign(const TRizIvozComputer& source);
  bool IsEmpty() const { return Nodes.empty(); }
  int32_t GetNodeCount() const { return static_cast<int32_t>(Nodes.size()); }
  TRizIvozTreeNode* GetNode(int32_t i) const;

  // Relative time trees; nil on failure, with the message in Log.
  std::unique_ptr<TTreeData> ComputeRizIvozBLens(const TTreeData& tree, Extended maxRateRatio);
  std::unique_ptr<TTreeData> ComputeRizIvozBLensForCalibrations(const TTreeData& tree,
                                                                TCalibrations& calibrations,
                                                                Extended maxRateRatio);
  std::unique_ptr<TTreeData> ComputeRizIvozTree(const TTreeData& tree, const TArrayOfExt& sampleTimes,
                                                Extended maxRateRatio, const TStringList* taxonNames);
  std::unique_ptr<TTreeData> ComputeRizIvozBLensAndExport(const TTreeData& tree, TStringList& resultLines,
                                                          const TStringList& taxonNames,
                                                          const TStringList* internalLabels,
                                                          Extended maxRateRatio);

  // Calibrated times; constraint failures raise.
  std::unique_ptr<TTreeData> ComputeCalibratedRizIvozBLens(const TTreeData& tree, TStringList& resultLines,
                                                           const TStringList& taxonNames,
                                                           TCalibrations& calibrations,
                                                           Extended maxRateRatio);
  std::unique_ptr<TTreeData> ComputeCalibratedRizIvozLS(const TTreeData& tree, TStringList& resultLines,
                                                        const TStringList& taxonNames,
                                                        const TStringList* labels,
                                                        TCalibrations& calibrations, Extended maxRateRatio);
  std::unique_ptr<TTreeData> ComputeCalibratedRizIvozWithNodeIds(const TTreeData& tree,
                                                                 TCalibrations& calibrations);
  std::unique_ptr<TTreeData> AnchorRizIvozBLens(const TTreeData& tree, const TDivTimesArray& minTimes,
                                                Extended maxRateRatio, const TDivTimesArray& maxTimes);
  std::unique_ptr<TTreeData> AnchorTimes(const TDivTimesArray& minTimes, const TDivTimesArray& maxTimes);

  void SetEvolutionaryRate(double v) { EvolutionaryRate = v; }
  void SetTimeOffset(Extended v) { TimeOffset = v; }
  void SetCheckConstraints(bool v) { CheckConstraints = v; }
  void SetNodeLabels(const TStringList& labels) { NodeLabels = labels; }
  bool HasEvolutionaryRate() const;

  void BuildNodes(const TTreeData& tree);
  void RootOnOutgroup();
  void MarkOutgroup();
  std::unique_ptr<TTreeData> ComputeNodeHeights();
  void UpdateSizes();

  // Time getters for node i of Nodes.
  Extended GetDivTime(int32_t i) const;
  Extended GetMaxDivTime(int32_t i) const;
  Extended GetMinDivTime(int32_t i) const;
  Extended GetMaxDivTimeUnconstrained(int32_t i) const;
  Extended GetMinDivTimeUnconstrained(int32_t i) const;
  Extended GetNodeHeight(int32_t i) const { return Nodes.at(static_cast<size_t>(i))->height(); }
  Extended GetNodeMaxHeight(int32_t i) const { return Nodes.at(static_cast<size_t>(i))->maxh(); }
  Extended GetNodeMinHeight(int32_t i) const { return Nodes.at(static_cast<size_t>(i))->minh(); }
  TArrayOfExt GetHeightsArray() const;
  int64_t GetElapsedDays(int32_t i) const;
  std::string GetDateText(Extended time) const;

  // Copy, session block, export hand-over.
  void WriteToFile(TBinaryWriter& w) const;
  // Counts and lengths are checked against the bytes left; a damaged block raises EKestError.
  void ReadFromFile(TBinaryReader& r, int32_t sessionVersion, bool tenByteFloats);
  void LoadTree(const TTreeData& tree);
  // The tree must have NoOfOtus taxa and 2n - 1 nodes must be loaded (or none); otherwise raises.
  void RebuildNodes(const TTreeData& tree);
  void InitExportBuilderRelative(const TStringList& names, const TStringList* labels);
  void InitExportBuilderWithConstraints(const TStringList& names, const TStringList* labels,
                                        const TDivTimesArray& minTimes, const TDivTimesArray& maxTimes);
  void InitExportBuilderWithSampleTimes(const TStringList& names, const TStringList* labels,
                                        const TArrayOfExt& sampleTimes);
  void SetUpExportBuilder(const TStringList& names, const TStringList* labels);
  std::unique_ptr<TRizIvozExportBuilder> TakeExportBuilder();
  void SetExportBuilder(std::unique_ptr<TRizIvozExportBuilder> builder);
  void GetNodeLabel(int32_t labelNumber, const TRizIvozTreeNode& node, std::string& text) const;
  void GetOutgroupNote(std::string& text) const;
  int32_t GetTableRowIndex(int32_t nodeIndex) const;

  // The rate-correlation test.
  std::unique_ptr<TCorrelationTest> ComputeDeduRoda(const TTreeData& tree, bool runRelativeTimes,
                                                    Extended maxRateRatio);
  std::unique_ptr<TCorrelationTest> ComputeDeduRodaOnResult(Extended maxRateRatio);
  // The four pair lists: sisters, parent-child, grandparent, great-grandparent.
  void CollectDeduRodaPairs(TDeduRodaDataList& sisters, TDeduRodaDataList& ancestors,
                            TDeduRodaDataList& grandchildren, TDeduRodaDataList& greatGrandchildren);

  // Node-time tables and time-tree texts.
  void GenerateRelativeNodeTimesTable(TStringList& lines, const TStringList& names,
                                      const TStringList* internalLabels);
  void GenerateCalibratedNodeTimesTable(TStringList& lines, const TStringList& names,
                                        const TStringList* internalLabels, const TDivTimesArray& minTimes,
                                        const TDivTimesArray& maxTimes);
  void GenerateNodeTimesTable(TStringList& lines, const TStringList& names, const TStringList* internalLabels,
                              const TArrayOfExt& sampleTimes);
  void GenerateNewick(const TStringList& names, bool useTimes, std::string& text) const;
  std::unique_ptr<TStringList> GenerateNexusExport(const TStringList& names, bool withTimes, bool exportRates,
                                                   bool exportDataCoverage) const;

  // Spreadsheets for the tree explorer's export commands; the caller owns the workbook.
  std::unique_ptr<TExcelWrite> GenerateCalibratedTimesSpreadsheet(const TStringList& names,
                                                                  const TStringList* labels,
                                                                  const TDivTimesArray& minTimes,
                                                                  const TDivTimesArray& maxTimes,
                                                                  const TStringList* caption);
  std::unique_ptr<TExcelWrite> GenerateDivTimesSpreadsheet(const TStringList& names,
                                                           const TStringList* labels,
                                                           const TStringList* caption);
  std::unique_ptr<TExcelWrite> GenerateElapsedTimesSpreadsheet(const TStringList& names,
                                                               const TStringList* labels,
                                                               const TStringList* caption);

 private:
  TRizIvozTreeNode* N(int32_t i) const { return Nodes[static_cast<size_t>(i)].get(); }
  Extended Scale(Extended v) const;
  void HeightBounds(const TRizIvozTreeNode& node, Extended& upper, Extended& lower) const;
  void ResetForRun(const TTreeData& tree, Extended maxRateRatio);
  void LinkNodes(const TTreeData& tree);
  void MergeRootBranches();
  void RootAbove(TRizIvozTreeNode* f);
  void ComputeHeight(TRizIvozTreeNode* p);
  void Stretch(TRizIvozTreeNode* q, Extended x);
  void RatePass(TRizIvozTreeNode* q);
  void TipDatedStartHeights();
  void ComputeVariances();
  void LineageVariances(TRizIvozTreeNode* p);
  void AncestorShares(TRizIvozTreeNode* q);
  void ShrinkBelow(TRizIvozTreeNode* q, Extended hp);
  void ShallowNodeCorrection();
  void BoundsUnconstrained();
  void BoundsConstrained();
  void PropagateBounds();
  bool ResolveCalibrationNodes(TCalibrations& calibrations);
  void CheckTimeConstraints();
  bool ChooseTimeFactors(Extended& lo, Extended& hi) const;
  void RepairHeights();
  void ConstrainedHeight(TRizIvozTreeNode* p);
  void ConstrainedStretch(TRizIvozTreeNode* q, Extended x);
  std::unique_ptr<TTreeData> TreeFromNodes(bool timed) const;
  std::unique_ptr<TTreeData> RunRelative(const TTreeData& tree, Extended maxRateRatio,
                                         TCalibrations* calibrations);
  // Internal nodes of the ingroup subtree, children before parents.
  std::vector<TRizIvozTreeNode*> IngroupPostOrder() const;
  std::vector<TRizIvozTreeNode*> SubtreePreOrder(TRizIvozTreeNode* top) const;
  // Label and id cells that start a table row of an internal node.
  std::string InternalRowStart(int32_t labelRow, const TRizIvozTreeNode& node, int width) const;
  // The leaf rows, then the internal rows, of a node-times table: leafCells and internalCells give what
  // follows a row's label and id, labelRow the label of an internal node, and the coverage column ends each
  // row where the table has one. finish trims an internal row as its table's header is trimmed.
  void AddNodeRows(TStringList& lines, const TStringList& names, int width, bool coverage, bool finish,
                   const std::function<int32_t(const TRizIvozTreeNode&)>& labelRow,
                   const std::function<std::string(const TRizIvozTreeNode&, int32_t)>& leafCells,
                   const std::function<std::string(const TRizIvozTreeNode&, int32_t)>& internalCells) const;
  void AddOutgroupNote(TStringList& lines) const;
};

}  // namespace kest
