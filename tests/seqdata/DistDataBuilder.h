#pragma once
// Builds small active distance data sets the way the distance-file loader fills them.
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PascalRtl.h"
#include "data/D_InputDistData.h"
#include "data/VS_DistDataExplorer.h"

namespace kest::test {

struct TDistTaxonSpec {
  TDistTaxonSpec(std::string name = "", std::string group = "", bool used = true)
      : Name(std::move(name)), Group(std::move(group)), Used(used) {}
  std::string Name;
  std::string Group;
  bool Used;
};

// rows: the full square; a negative value is stored as missing.
inline std::unique_ptr<TD_InputDistdata> BuildDistData(const std::vector<TDistTaxonSpec>& taxa,
                                                       const std::vector<std::vector<double>>& rows) {
  auto d = std::make_unique<TD_InputDistdata>();
  d->NoOfTaxa = static_cast<int32_t>(taxa.size());
  d->OtuInfos = std::make_unique<TAllOtuInfo>();
  d->OtuInfos->SetNoOfOtus(d->NoOfTaxa);
  for (int32_t i = 0; i < d->NoOfTaxa; ++i) {
    const auto k = static_cast<std::size_t>(i);
    auto o = std::make_unique<TOtuInfo>();
    o->Id = i;
    o->Name = taxa[k].Name;
    o->GeoInfo->Group = taxa[k].Group;
    o->IsUsed = taxa[k].Used;
    std::vector<double> row = rows[k];
    for (double& v : row)
      if (v < 0) v = MissingDistance;
    o->SetDistanceRow(std::move(row));
    d->OtuInfos->SetInfo(i, std::move(o));
  }
  d->Initialize();
  d->OtuInfos->IsDirty = false;
  return d;
}

// The data of make_group_means.R: a count, "name group used" lines ("-" for no group), then the square
// with "?" for a missing distance.
inline std::unique_ptr<TD_InputDistdata> LoadGroupMeansInput(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  in >> n;
  std::vector<TDistTaxonSpec> taxa(static_cast<std::size_t>(n));
  for (auto& t : taxa) {
    int used = 0;
    in >> t.Name >> t.Group >> used;
    if (t.Group == "-") t.Group.clear();
    t.Used = used == 1;
  }
  std::vector<std::vector<double>> rows(static_cast<std::size_t>(n),
                                        std::vector<double>(static_cast<std::size_t>(n)));
  for (auto& row : rows)
    for (double& v : row) {
      std::string cell;
      in >> cell;
      v = cell == "?" ? -1.0 : StrToFloat(cell);
    }
  return BuildDistData(taxa, rows);
}

// Installs a distance explorer view state for the test's lifetime.
class TScopedDistExplorerState {
 public:
  TScopedDistExplorerState() : FPrevious(SetVS_DistDataExplorer(&State)) {}
  ~TScopedDistExplorerState() { SetVS_DistDataExplorer(FPrevious); }
  TScopedDistExplorerState(const TScopedDistExplorerState&) = delete;
  TScopedDistExplorerState& operator=(const TScopedDistExplorerState&) = delete;
  TVS_DistDataExplorer State;

 private:
  TVS_DistDataExplorer* FPrevious;
};

}  // namespace kest::test
