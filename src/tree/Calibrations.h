#pragma once
// Calibrations of divergence times and tip dates, as the tree list binds them to tree nodes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kest {

class TTreeData;

// One constraint on the age of a node, or the sampling time of a tip.
class TCalibrationTime {
 public:
  explicit TCalibrationTime(bool isSampleTime) : IsSampleTime(isSampleTime) {}
  virtual ~TCalibrationTime() = default;

  int32_t NodeId = -1;  // internal index of the constrained node; a sample time holds the leaf index
  int32_t TaxonAIndex = -1;
  int32_t TaxonBIndex = -1;
  std::string TaxonA;
  std::string TaxonB;
  std::string MrcaName;
  std::string CalibrationName;
  bool IsSampleTime = false;
  bool IsValid = true;
  bool IsSelected = true;
  bool BindPending = false;

  void SetNodeId(int32_t value) { NodeId = value; }
  virtual void SetNodeName(const std::string& name) { FNodeName = name; }
  virtual std::string GetNodeName() const { return FNodeName; }
  virtual void SetMrcaName(const std::string& name) { MrcaName = name; }
  // MrcaName when set, otherwise "TaxonA-TaxonB" when both taxa are set, otherwise empty.
  virtual std::string GetMrcaName() const;

 protected:
  std::string FNodeName;
};

// A calibration on the most recent common ancestor of a named group of taxa.
class TGroupCalibrationTime : public TCalibrationTime {
 public:
  TGroupCalibrationTime() : TCalibrationTime(false) {}
  std::vector<std::string> TaxaNames;
  // NodeId := internal index of the MRCA of the group's taxa in the tree; names not among otuNames are
  // skipped.
  void ResolveNode(const TTreeData& tree, const std::vector<std::string>& otuNames);
};

// A calibration of the ingroup root.
class TIngroupRootCalibration : public TCalibrationTime {
 public:
  TIngroupRootCalibration() : TCalibrationTime(false) { FNodeName = "ingroup-root"; }
  void SetNodeName(const std::string&) override { FNodeName = "ingroup-root"; }
};

// An ordered, owning list of calibrations.
class TCalibrations {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TCalibrationTime* GetCalibration(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  int Add(std::unique_ptr<TCalibrationTime> calibration);

 private:
  std::vector<std::unique_ptr<TCalibrationTime>> FItems;
};

}  // namespace kest
