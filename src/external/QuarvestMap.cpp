/*
 * Keeps the taxa, studies and ages tied to one tree node and turns them into a calibration
 * command. FTaxa is the list that the methods read; its pointers refer to records held elsewhere,
 * or, after Assign, to copies in FOwnedTaxa. CalibrationText names the first and last taxon of
 * that list, so the order in which taxa are added matters.
 */
#include "external/QuarvestMap.h"

#include <set>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

void TQuarvestMap::ClearLists() {
  FTaxa.clear();
  FOwnedTaxa.clear();
  FStudies.clear();
}

const TQuarvestTaxonData* TQuarvestMap::GetTaxon(int index) const {
  return index >= 0 && index < TaxaCount() ? FTaxa[static_cast<size_t>(index)] : nullptr;
}

// Compares OtuIndex, not the address, so a copy of the record finds it too. A copy owned by this
// map stays in FOwnedTaxa until ClearLists.
void TQuarvestMap::RemoveTaxon(const TQuarvestTaxonData& record) {
  for (auto it = FTaxa.begin(); it != FTaxa.end(); ++it)
    if ((*it)->OtuIndex == record.OtuIndex) {
      FTaxa.erase(it);
      return;
    }
}

const TQuarvestStudyData* TQuarvestMap::GetStudy(int index) const {
  return index >= 0 && index < StudyCount() ? FStudies[static_cast<size_t>(index)].get() : nullptr;
}

// An empty list, or one with all its taxa on one side, gives false.
bool TQuarvestMap::HasTaxaInBothLineages() const {
  bool first = false, second = false;
  for (const TQuarvestTaxonData* t : FTaxa) (t->InFirstLineage ? first : second) = true;
  return first && second;
}

// Tips mapped to the same NCBI identifier count once: 9606, 9606 and 9598 give 2.
int TQuarvestMap::DistinctTaxonCount() const {
  std::set<std::string> ids;
  for (const TQuarvestTaxonData* t : FTaxa) ids.insert(t->IdText());
  return static_cast<int>(ids.size());
}

void TQuarvestMap::Assign(const TQuarvestMap& other) {
  // ClearLists below would empty the source as well if both were the same map.
  if (&other == this) throw EKestError("assigning quarvest map to itself");
  CalibrationType = other.CalibrationType;
  CiHigh = other.CiHigh;
  Age = other.Age;
  CiLow = other.CiLow;
  NodeId = other.NodeId;
  MrcaId = other.MrcaId;
  ClearLists();
  for (const TQuarvestTaxonData* t : other.FTaxa) {
    FOwnedTaxa.push_back(std::make_unique<TQuarvestTaxonData>(*t));
    // The pointer goes to the record on the heap, so it stays good when FOwnedTaxa grows.
    FTaxa.push_back(FOwnedTaxa.back().get());
  }
  for (const auto& s : other.FStudies) FStudies.push_back(std::make_unique<TQuarvestStudyData>(*s));
}

std::unique_ptr<TCalibrationOrigin> TQuarvestMap::Clone() const {
  auto copy = std::make_unique<TQuarvestMap>(NodeId);
  copy->Assign(*this);
  return copy;
}

std::string TQuarvestMap::UnsafeTipName() const {
  for (const TQuarvestTaxonData* t : {GetTaxon(0), GetTaxon(TaxaCount() - 1)})
    if (t && t->OtuName.find_first_of("';=") != std::string::npos) return t->OtuName;
  return "";
}

std::string TQuarvestMap::CalibrationText() const {
  if (FTaxa.empty() || !UnsafeTipName().empty()) return "";
  const auto underscored = [](const std::string& s) { return StringReplace(s, " ", "_", rfReplaceAll); };
  // Spaces become underscores, so "Homo sapiens" is written Homo_sapiens; with a single taxon both
  // names are the same.
  const std::string a = underscored(FTaxa.front()->OtuName), b = underscored(FTaxa.back()->OtuName);
  const std::string head = "!MRCA='" + a + "-" + b + "-split'" + " TaxonA=" + a + " TaxonB=" + b;
  switch (CalibrationType) {
    case qcUniform:
      return head + Format(" Distribution=uniform minTime=%.8f maxTime=%.8f", CiLow, CiHigh);
    case qcMinTime:
      return head + Format(" minTime=%.8f", Age);
    case qcMaxTime:
      return head + Format(" maxTime=%.8f", Age);
    case qcFixedTime:
      return head + Format(" Time=%.8f", Age);
    default:
      return "";
  }
}

}  // namespace kest
