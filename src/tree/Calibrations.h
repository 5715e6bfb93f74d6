#pragma once
// Calibrations of divergence times and tip dates: the records, the owning list of one kind, their command
// lines and session records, and the checks against the tree and its outgroup.
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/KestConsts.h"
#include "core/RandomNumbers.h"
#include "core/StringList.h"
#include "tree/CalibrationDensity.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;
class TTreeData;
class TTreeList;
class TCalibrationReader;
class TCalibrationsValidator;

enum TCalibrationCategory : uint8_t {
  ccNormalDist,
  ccExponentialDist,
  ccUniformDist,
  ccMinTime,
  ccMaxTime,
  ccMinMaxTime,
  ccFixedTime,
  ccFixedRate,
  ccLogNormalDist,
  ccNone
};

enum TCalibrationType : uint8_t { ctDivergenceTimes, ctSampleTimes };

enum TValidationResult { vrInvalidCalibration, vrConstraintViolation, vrMinMaxChecked };
using TValidationResults = std::bitset<3>;

// The web-service search result a calibration was made from; the external clients fill it in.
class TCalibrationOrigin {
 public:
  virtual ~TCalibrationOrigin() = default;
  virtual std::unique_ptr<TCalibrationOrigin> Clone() const = 0;
};

// The name in single quotes, or in double quotes when it holds a single quote, as command lines read
// them back; a name holding both kinds is refused.
std::string QuoteCalibrationName(const std::string& name);

constexpr int32_t kCalibrationSamples = 10000;

// One constraint on the age of a node, or the sampling time of a tip.
class TCalibrationTime {
 public:
  explicit TCalibrationTime(bool isSampleTime);
  virtual ~TCalibrationTime();
  TCalibrationTime(const TCalibrationTime&) = delete;
  TCalibrationTime& operator=(const TCalibrationTime&) = delete;

  double PriorMinTime = -1;
  double PriorMaxTime = -1;
  std::unique_ptr<TCalibrationOrigin> QuarvestMap;
  int32_t DisplayNodeId = -1;
  // Internal nodes first (0 .. n-2), then the leaves (n-1 .. 2n-2); a sample time holds the leaf index.
  int32_t NodeId = -1;
  TArrayOfExt SampledMinTimes;
  TArrayOfExt SampledMaxTimes;
  TArrayOfExt SampledTimes;
  TCalibrationCategory Category = ccNone;
  double MinTime = -1;
  double MaxTime = -1;
  std::string MrcaName;
  std::string CalibrationName;
  int32_t RizIvozNodeId = 0;
  TCalibrationType CalibrationType = ctDivergenceTimes;
  int32_t CalibrationId = -1;
  int32_t TaxonAIndex = -1;
  int32_t TaxonBIndex = -1;
  std::string TaxonA;
  std::string TaxonB;
  bool IsUnsaved = false;
  int32_t NumTaxa = 0;
  bool IsSampleTime = false;
  bool IsValid = true;
  bool IsSelected = true;
  bool BindPending = false;

  virtual void SetMrcaName(const std::string& name) { MrcaName = name; }
  virtual void SetNodeName(const std::string& name) { FNodeName = name; }
  virtual std::string GetNodeName() const { return FNodeName; }
  virtual std::string GetLabel() const;
  virtual int32_t GetTreeNodeId() const;
  virtual void SetCalibrationName(const std::string& name) { CalibrationName = name; }
  virtual std::string GetTaxaText() const;

  double GetMinTime() const;
  double GetMaxTime() const;
  // Raise with a density attached, changing nothing.
  void SetMinTime(double value);
  void SetMaxTime(double value);
  void SetDensity(std::unique_ptr<TCalibrationDensity> density);
  TCalibrationDensity* GetDensity() const { return FDensity.get(); }
  bool HasDensity() const { return FDensity != nullptr; }
  void SetCategory(TCalibrationCategory value);
  void SetCalibrationType(TCalibrationType value);
  void SetNodeId(int32_t value) { NodeId = value; }
  void SetDisplayNodeId(int32_t value) { DisplayNodeId = value; }
  void SetNodeIdFromDisplay(int32_t displayId);
  int32_t GetDisplayNodeId() const;
  // MrcaName when set, otherwise "TaxonA-TaxonB" when both taxa are set, otherwise empty.
  std::string GetMrcaName() const;
  std::string GetCalibrationName() const;
  std::string GetTimesDisplayText() const;
  std::string GetCommandText() const;
  std::string GetTaxonCommandText() const;
  std::string GetMrcaCommandText() const;
  std::string GetConstraintText() const;
  double GetSampledMinTime(int32_t index) const;
  double GetSampledMaxTime(int32_t index) const;
  // Sizes the per-sample arrays to kCalibrationSamples; a record holds none until it is sampled.
  void PrepareSamples();
  void SetSampledTime(int32_t index, double value);
  void DrawSample(int32_t index, TRandomEngine& engine);
  void UpdateDensityBoundsFromSamples();
  void Assign(const TCalibrationTime& source);
  std::unique_ptr<TCalibrationTime> Clone() const;
  bool WriteToSession(TBinaryWriter& w) const;
  // Raises on a damaged record.
  void ReadFromSession(int32_t version, TBinaryReader& r);

 protected:
  std::string FNodeName;

 private:
  std::unique_ptr<TCalibrationDensity> FDensity;
  // " MinTime=.. MaxTime=.." (or Time, MinTime, MaxTime alone) and the closing name part.
  std::string TimesCommandText() const;
  std::string NameCommandText() const;
};

// A calibration on the most recent common ancestor of a named group of taxa.
class TGroupCalibrationTime : public TCalibrationTime {
 public:
  TGroupCalibrationTime() : TCalibrationTime(false) {}
  std::vector<std::string> TaxaNames;
  std::string GetTaxaText() const override;
  // Fills TaxaNames from the double-quoted list after "Taxa=" of a command line.
  void ParseTaxaList(const std::string& line);
  void BuildTaxaLookup(const TStringList& names);
  int32_t TaxonIndex(const std::string& name) const;
  int32_t TaxaCount() const { return static_cast<int32_t>(TaxaNames.size()); }
  // NodeId := internal index of the MRCA of the group's taxa in the tree; names not among otuNames are
  // skipped.
  void ResolveNode(const TTreeData& tree, const std::vector<std::string>& otuNames);

 private:
  std::unordered_map<std::string, int32_t> FTaxaLookup;
  bool FLookupBuilt = false;
};

// A calibration of the ingroup root.
class TIngroupRootCalibration : public TCalibrationTime {
 public:
  TIngroupRootCalibration() : TCalibrationTime(false) { FNodeName = "ingroup-root"; }
  void SetMrcaName(const std::string& name) override;
  void SetNodeName(const std::string&) override { FNodeName = "ingroup-root"; }
  std::string GetLabel() const override { return "ingroup-root"; }
  // Without taxa the command names the ingroup root, so that the line reads back.
  std::string GetTaxaText() const override;
  int32_t GetTreeNodeId() const override { return NodeId; }
  void SetCalibrationName(const std::string& name) override;
};

using TCalibrationArray = std::vector<std::unique_ptr<TCalibrationTime>>;

// An ordered, owning list of calibrations of one kind.
class TCalibrations {
 public:
  TCalibrations();
  ~TCalibrations();
  TCalibrations(const TCalibrations&) = delete;
  TCalibrations& operator=(const TCalibrations&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TCalibrationTime* GetCalibration(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  // Without replacement the record is appended. With replacement a record already at its node takes
  // its values and -1 is returned.
  int Add(std::unique_ptr<TCalibrationTime> calibration, bool replaceExisting = false);
  void Delete(int index);
  void Clear();
  void Assign(const TCalibrations& source);

  // The analysis the list belongs to gives the taxon count; the higher layer installs it.
  void SetInfo(std::function<int32_t()> numTaxa, const TTreeList* treeList);
  void SetTreeList(const TTreeList& list);
  TTreeList* GetTreeList() const { return FTreeList.get(); }
  int32_t GetNumTaxa() const;
  int32_t GetNumNodes() const { return 2 * GetNumTaxa() - 1; }
  bool IsSampleTimes() const { return CalibrationType == ctSampleTimes; }
  void SetCalibrationType(TCalibrationType value) { CalibrationType = value; }
  bool GetUseRizIvozNodeIds() const { return UseRizIvozNodeIds; }
  void SetUseRizIvozNodeIds(bool on) { UseRizIvozNodeIds = on; }
  bool HasDensities() const;
  double GetLatestSamplingTime() const;

  int CountValid() const;
  int CountSelected() const;
  int CountInvalid() const;
  int CountInvalidSelected() const;
  int CountWithQuarvestMap() const;
  void GetCounts(int& selected, int& valid, int& invalid) const;
  void GetKinds(bool& hasDivergenceTimes, bool& hasSampleTimes) const;
  void RemoveInvalid();
  // The maps are handed to the caller rather than dropped from under another holder.
  std::vector<std::unique_ptr<TCalibrationOrigin>> ClearQuarvestMaps();
  std::unique_ptr<TCalibrationOrigin> ClearQuarvestMap(int index);
  TCalibrationArray GetActiveCopies() const;

  void BuildNodeLookup(int32_t slots);
  void FreeNodeLookup() { FNodeLookup.reset(); }
  bool HasCalibrationAtNode(int32_t nodeId) const;
  TCalibrationTime* GetCalibrationAtNode(int32_t nodeId) const;
  void RemoveAtNode(int32_t nodeId);

  int DisableDuplicates();
  int FindDuplicateNodes(std::string& msg);
  bool FindDuplicatesIn(std::string& msg, TCalibrations& other);
  int RemoveDuplicatesFrom(TCalibrations& other);

  TCalibrationTime* FindByDisplayNodeId(int32_t id) const;
  bool GetTimesAtDisplayNode(int32_t id, double& minTime, bool& isSelected, double& maxTime) const;
  void GetCalibratedDisplayNodeIds(bool includeUnselected, std::vector<int32_t>& ids) const;

  // Per-node arrays of 2 x numTaxa - 1 entries from the valid and selected records; a record whose node
  // falls outside them raises naming it.
  void GetMinMaxTimesArrays(TArrayOfExt& minTimes, TArrayOfExt& maxTimes, int32_t numTaxa,
                            bool useRizIvozNodeIds, TStringList* nodeLabels, bool treeNumbering) const;
  void GetMinMaxTimesArraysWithRoot(TArrayOfExt& minTimes, TArrayOfExt& maxTimes, int32_t numTaxa,
                                    bool useRizIvozNodeIds, int32_t ingroupRootIndex,
                                    bool treeNumbering) const;
  void GetSampledMinMaxTimesArrays(TArrayOfExt& minTimes, TArrayOfExt& maxTimes, int32_t numTaxa,
                                   bool useRizIvozNodeIds, int32_t sampleIndex) const;
  void GetSampleTimesArray(TArrayOfExt& times, const TStringList& names) const;
  void GetSampleTimesAndCalibrations(TArrayOfExt& times, TCalibrationArray& records,
                                     const TStringList& names) const;

  void SaveToStrings(TStringList& lines) const;
  void SaveSelectedToStrings(TStringList& lines) const;
  // False when the file does not exist; a parsing error raises and leaves the list as it was.
  bool LoadFromFile(const std::string& fileName);
  // fileName, when the lines come from a file, goes in front of a parse error's message with the line.
  bool LoadFromStrings(const TStringList& lines, const std::string& fileName = {});
  bool CheckSingleType(std::string& msg);

  bool Validate(std::string& msg, bool onlySelected, const TStringList* names);
  bool WriteToSession(TBinaryWriter& w) const;
  // Appends count records read at the session's version; a damaged section raises and leaves the list
  // as it was.
  void ReadFromSession(TBinaryReader& r, int32_t version, int32_t count);
  void DoProgress(int percent, const std::string& status) const;

  bool UseRizIvozNodeIds = false;
  bool IsValidated = false;
  TCalibrationType CalibrationType = ctDivergenceTimes;
  std::function<void(int, const std::string&)> OnProgress;
  TValidationResults ValidationFlags;

 private:
  std::unique_ptr<TCalibrationReader> FReader;
  std::unique_ptr<TCalibrationsValidator> FValidator;
  TCalibrationArray FItems;
  std::function<int32_t()> FInfoNumTaxa;
  std::unique_ptr<TTreeList> FTreeList;
  std::unique_ptr<std::vector<TCalibrationTime*>> FNodeLookup;

  const TTreeData& FirstTree() const;
  int32_t ArrayIndex(const TCalibrationTime& c, bool useRizIvozNodeIds, bool treeNumbering) const;
  bool ValidateBasics(std::string& msg, const TStringList* names);
  bool ValidateTaxa(std::string& msg, bool (TCalibrationsValidator::*check)(std::string&));
  bool ValidateCalibrationTimes(std::string& msg);
  bool ValidateSampleTimes(std::string& msg);
  bool ValidateMinMaxTimes(std::string& msg);
  bool ValidateAllIngroupSampled(std::string& msg);
  bool ValidateOutgroup(std::string& msg, bool isSampleTimes, const TStringList* names);
  bool ValidateOutgroupForDivergenceTimes(std::string& msg, const TStringList* names);
  bool ValidateOutgroupForSampleTimes(std::string& msg);
  void RejectTail(std::string& msg, bool outgroupStep);
  void DisableInvalid(const std::vector<int32_t>& ids, std::string& msg);
  TStringList TreeTaxaNames() const;
};

}  // namespace kest
