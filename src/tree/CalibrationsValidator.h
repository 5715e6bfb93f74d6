#pragma once
// The checks a calibration list runs against its tree before a time-tree analysis uses it. Each check
// answers true when everything passed, adds its lines to the message, flags in Results and the ids of the
// records it rejects in InvalidIds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/KestConsts.h"
#include "core/StringList.h"
#include "tree/Calibrations.h"

namespace kest {

class TRuntimeProgress;
class TSimpleTreeDataAdapter;
class TSimpleTreeNode;

class TCalibrationsValidator {
 public:
  TCalibrationsValidator();
  ~TCalibrationsValidator();

  TDateTime LastProgressTime = 0;
  int32_t NumNodes = -1;
  int32_t NumInternal = -1;
  int32_t NumTaxa = 0;
  // Borrowed; for the future-sample-time check one per tip, null where a tip has none.
  std::vector<TCalibrationTime*> CalibrationArray;
  // The tree node each record of CalibrationArray sits on, where the caller knows it better than the
  // record's own tree node id.
  std::vector<int32_t> RecordNodes;
  std::vector<TSimpleTreeNode*> Nodes;
  TSimpleTreeNode* Root = nullptr;
  TValidationResults Results;
  TArrayOfExt MinTimes;
  TArrayOfExt MaxTimes;
  std::vector<int32_t> InvalidIds;
  TRuntimeProgress* Progress = nullptr;

  // Each load starts a fresh list of rejected ids.
  void SetTreeData(const TTreeData& tree, const std::vector<TCalibrationTime*>& records);
  void SetTreeDataAndNames(const TTreeData& tree, const std::vector<TCalibrationTime*>& records,
                           const TStringList* names);

  bool CheckBasics(std::string& msg);
  bool CheckTaxaPairs(std::string& msg);
  bool CheckSampleTimeTaxa(std::string& msg);
  bool CheckAllIngroupSampled(std::string& msg);
  bool CheckSampleTimesNotInFuture(std::string& msg);
  bool CheckOutgroupConstraints(std::string& msg);
  bool CheckMinMaxTimes(std::string& msg);

  int32_t FindTaxon(const std::string& name) const;
  bool IsRoot(int32_t index) const;
  bool IsInOutgroupCluster(int32_t index) const;
  void AddResult(TValidationResult flag) { Results.set(flag); }
  void UpdateProgress(int32_t index);

 private:
  std::unique_ptr<TSimpleTreeDataAdapter> FAdapter;
  std::vector<std::string> FTipNames;
  std::vector<double> FTipSampleTimes;
  int32_t FVisited = 0;
  void Reject(TCalibrationTime& c, std::string& msg);
  void Propagate(TSimpleTreeNode* node);
  int32_t RecordNode(size_t k) const;
};

}  // namespace kest
