#pragma once
// The active distance data set: a full square of pairwise distances between taxa with their taxa
// information, the explorer's displayed-taxa order, the largest distance, overall and group averages.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/DistType.h"
#include "core/DistanceMatrix.h"
#include "core/LongintList.h"
#include "core/StringList.h"
#include "data/OtuInfo.h"

namespace kest {

class TDistExportOptions;

// A missing distance; every negative distance counts as missing.
constexpr double MissingDistance = -214748364.0;

// A group-average result for a results matrix window.
class TResultsWindowSetupOptions {
 public:
  int32_t NoOfGroups = 0;
  std::unique_ptr<TStringList> GroupNames = std::make_unique<TStringList>();
  // Lower triangle: row i holds i + 1 values, [i][j] (j < i) the mean between groups i and j. Empty for
  // within-group averages.
  std::vector<std::vector<double>> BetweenMeans;
  std::string Caption;
  // Empty for between-group averages.
  std::vector<double> WithinMeans;
};

class TD_InputDistdata {
 public:
  TD_InputDistdata() = default;
  TD_InputDistdata(const TD_InputDistdata&) = delete;
  TD_InputDistdata& operator=(const TD_InputDistdata&) = delete;
  ~TD_InputDistdata();

  // Called once NoOfTaxa and OtuInfos are set. Raises for taxa whose ids or rows do not fit NoOfTaxa.
  void Initialize();
  // As Initialize, with MaxD known already (a reader found it while it filled the rows).
  void Initialize(double maxD);
  // List indexes i, j (collection order).
  double GetDistance(int32_t i, int32_t j) const {
    return OtuInfos->OtuList[static_cast<std::size_t>(i)]
        ->Distances()[OtuInfos->OtuList[static_cast<std::size_t>(j)]->Id];
  }
  void ComputeMaxD();
  // Mean over pairs of used taxa with a distance; MissingDistance when there is no such pair.
  double AverageDistance() const;
  void UpdateDispTaxaList();
  // The lower-left cell of the explorer grid; missing is set for a stored missing distance.
  double GetDisplayedDistance(int32_t row, int32_t col, bool& missing) const;
  void GetDisplayedTaxonName(int32_t row, std::string& name) const;
  void GetDisplayedGroupName(int32_t row, std::string& name) const;
  bool IsDisplayedTaxonUsed(int32_t row) const;
  void RowNumberText(int32_t row, std::string& text) const;
  // Lower triangle of the listed taxa into the caller's matrix (at least n rows).
  void CopyDistances(PDistanceMatrix matrix, const std::vector<TOtuInfo*>& taxa, int32_t n) const;
  // kind: gdWithinGroupMean, gdBetweenGroupMean or gdNetGroupMean.
  std::unique_ptr<TResultsWindowSetupOptions> ComputeGroupAverages(TDistType kind) const;
  // The used taxa (with their metadata) and their distances, in collection order.
  std::unique_ptr<TStringList> ExportDistances(const TDistExportOptions& options) const;
  // Writes a distance data session; false (shown) when nothing was saved.
  bool SaveSession(const std::string& fileName) const;

  std::unique_ptr<TLongintList> DispTaxaList;
  int32_t NoOfTaxa = -1;
  std::unique_ptr<TAllOtuInfo> OtuInfos;
  double MaxD = 0.0;

 private:
  const TOtuInfo* DisplayedTaxon(int32_t row) const;
};
using TD_InputDistData = TD_InputDistdata;

// The active distance data set (not owned; null when none). Setting it also registers its taxa as the
// current taxa when no sequence data are active.
TD_InputDistdata* D_InputDistData();
// Returns the previous one.
TD_InputDistdata* SetD_InputDistData(TD_InputDistdata* data);

}  // namespace kest
