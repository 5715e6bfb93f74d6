#pragma once
// Calibration densities turned into bounds: every calibration draws NumSamples minimum and maximum times,
// nested calibrations are made to agree sample by sample, one anchored RizIvoz run per sample dates the
// calibrated nodes, and each density then reports the 2.5 and 97.5 percent points of its node's times.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "core/RandomNumbers.h"
#include "core/StringList.h"

namespace kest {

class TCalibrations;
class TCalibrationTime;
class TRizIvozTreeNode;
class TTreeData;

class TCalibrationDensitySampler {
 public:
  // The calibrations' nodes must be resolved on Tree; nothing is owned.
  TCalibrationDensitySampler(TCalibrations& Calibrations, const TTreeData& Tree, const TStringList& TaxaNames,
                             bool UseBLens);

  int32_t Percent = 0;
  std::string StatusText = "Computing Rizivoz Density Trees";
  int32_t NumSamples = kSamples;
  const TTreeData* Tree = nullptr;
  TCalibrations& Calibrations;
  const TStringList& TaxaNames;
  // Node arrays indexed by RizIvozNodeId and sample computers made for the rate-correlation test.
  bool UseBLens = false;
  bool IsConsistent = true;
  // Samples are dated on this many workers; the draws all come first, so the result does not depend on it.
  int32_t NumThreads = 1;
  uint64_t Seed = 1;
  // (percent, "Status", StatusText) at every hundredth sample; the answer does not stop the run.
  std::function<bool(int32_t Percent, const std::string& Key, const std::string& Text)> ProgressProc;

  // Draws and reconciles every sample; a nested conflict that cannot be settled raises.
  bool DrawSamples();
  // One anchored run per sample on Tree; the densities then take their sampled bounds.
  void ComputeDensityTrees(const TTreeData& Tree, Extended MaxRateRatio);

  static constexpr int32_t kSamples = 10000;

 private:
  // The calibration at each node (tree numbering, leaves first), null where none.
  std::vector<TCalibrationTime*> FAt;
  std::vector<int32_t> FParent;
  TRandomEngine FEngine;
  // Over the tree given at creation: the node, then its first and its second child's subtree; and the
  // reverse of the node-second-first walk (children's subtrees before the node).
  std::vector<int32_t> FPreOrder, FPostOrder;
  void SettleSample(int32_t j);
  void DateSample(int32_t i, Extended MaxRateRatio, std::vector<TCalibrationTime*>& active,
                  std::vector<std::unique_ptr<TRizIvozTreeNode>>& nodes);
};

}  // namespace kest
