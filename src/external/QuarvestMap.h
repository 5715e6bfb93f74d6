#pragma once
// The records that carry the divergence-time service's answers through the program: the taxon a tip's name
// was mapped to, a published study, and the map of one internal node from which a calibration is made.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tree/Calibrations.h"

namespace kest {

class TQuarvestTaxonData {
 public:
  bool Chosen = false;
  std::string Synonym;
  bool InFirstLineage = false;
  int32_t NcbiId = 0;
  int32_t OtuIndex = 0;
  std::string OtuName;
  std::string Species;
  std::string Rank = "unknown";
  std::string ScientificName;

  void Assign(const TQuarvestTaxonData& other) { *this = other; }
  std::string IdText() const { return std::to_string(NcbiId); }
  std::string DisplayName() const { return Synonym.empty() ? OtuName : Synonym; }
  std::string BracketedName() const { return "<" + ScientificName + ">"; }
  void SetOtuName(const std::string& name) { OtuName = name; }
};

class TQuarvestStudyData {
 public:
  double AgeEstimate = 0;
  std::string FirstAuthor;
  int32_t TreeCount = 0;
  std::string Title;
  int32_t PubYear = -1;

  void Assign(const TQuarvestStudyData& other) { *this = other; }
};

// Calibration kinds a map can be turned into.
enum TQuarvestCalibrationType : uint8_t {
  qcUniform = 2,
  qcMinTime = 3,
  qcMaxTime = 4,
  qcFixedTime = 6,
  qcNone = 9
};

class TQuarvestMap : public TCalibrationOrigin {
 public:
  explicit TQuarvestMap(int32_t nodeId) : NodeId(nodeId) {}
  TQuarvestMap(const TQuarvestMap&) = delete;
  TQuarvestMap& operator=(const TQuarvestMap&) = delete;

  uint8_t CalibrationType = qcNone;
  double CiHigh = -1;
  double Age = 0;
  double CiLow = -1;
  int32_t NodeId;
  int32_t MrcaId = -1;

  // Taxon records are the tips' and the analysis's; the map holds them by reference.
  void ClearLists();
  int TaxaCount() const { return static_cast<int>(FTaxa.size()); }
  const TQuarvestTaxonData* GetTaxon(int index) const;
  void AddTaxon(const TQuarvestTaxonData* record) { FTaxa.push_back(record); }
  // Removes the first record with the same taxon index.
  void RemoveTaxon(const TQuarvestTaxonData& record);
  int StudyCount() const { return static_cast<int>(FStudies.size()); }
  const TQuarvestStudyData* GetStudy(int index) const;
  void AddStudy(std::unique_ptr<TQuarvestStudyData> study) { FStudies.push_back(std::move(study)); }
  bool HasTaxaInBothLineages() const;
  int DistinctTaxonCount() const;
  // Copies of the other map's taxon and study records, which this map then owns.
  void Assign(const TQuarvestMap& other);
  std::unique_ptr<TCalibrationOrigin> Clone() const override;
  // The first of the two named tips whose name holds a single quote, ";" or "=", which would change the
  // command read back; empty when both are safe.
  std::string UnsafeTipName() const;
  // The calibration command of the node; empty while no kind is chosen or a tip name is unsafe.
  std::string CalibrationText() const;

 private:
  std::vector<const TQuarvestTaxonData*> FTaxa;
  std::vector<std::unique_ptr<TQuarvestTaxonData>> FOwnedTaxa;
  std::vector<std::unique_ptr<TQuarvestStudyData>> FStudies;
};

}  // namespace kest
