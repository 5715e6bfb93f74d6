#include "tree/Calibrations.h"

#include "tree/TreeData.h"

namespace kest {

std::string TCalibrationTime::GetMrcaName() const {
  if (!MrcaName.empty()) return MrcaName;
  if (!TaxonA.empty() && !TaxonB.empty()) return TaxonA + "-" + TaxonB;
  return "";
}

void TGroupCalibrationTime::ResolveNode(const TTreeData& tree, const std::vector<std::string>& otuNames) {
  const int32_t n = tree.NoOfOTUs();
  int32_t node = -1;
  for (const std::string& name : TaxaNames) {
    int32_t taxon = -1;
    for (size_t i = 0; i < otuNames.size() && i < static_cast<size_t>(n); ++i)
      if (otuNames[i] == name) {
        taxon = static_cast<int32_t>(i);
        break;
      }
    if (taxon < 0) continue;
    if (node < 0) {
      node = taxon;
      continue;
    }
    const int32_t k = tree.FindMrca(node, taxon);
    if (k >= 0) node = n + k;
  }
  SetNodeId(node >= n ? node - n : -1);
}

int TCalibrations::Add(std::unique_ptr<TCalibrationTime> calibration) {
  FItems.push_back(std::move(calibration));
  return Count() - 1;
}

}  // namespace kest
