/*
 * Keeps one set of pairwise taxon distances and answers questions about it: largest and mean
 * distance, group means, explorer grid cells and a formatted export. A cell is reached by two
 * different numbers, the row by a taxon's place in OtuList and the column by its Id. Grid methods
 * first turn a screen row into a list place through DispTaxaList. Initialize has to run once the
 * taxa are filled in, because the averaging methods index rows without testing them again. A
 * pointer held here names the active set, and its taxa are registered together with it.
 */
#include "data/D_InputDistData.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/VersionInfo.h"
#include "data/DistExportOptions.h"
#include "data/VS_DistDataExplorer.h"

namespace kest {

namespace {

// Borrowed, not owned. The destructor clears it when the set it names goes away, so it does not
// dangle.
TD_InputDistdata* gActiveDistData = nullptr;

constexpr int kHelpContextGroups = 4512;
constexpr int kHelpContextTaxa = 4513;

}  // namespace

// Unregisters only the active set; destroying some other set leaves the registration alone. The
// body runs before the members are destroyed, so the taxa still exist while their registration is
// withdrawn.
TD_InputDistdata::~TD_InputDistdata() {
  if (gActiveDistData == this) SetD_InputDistData(nullptr);
}

// The checks in the other overload come first, because ComputeMaxD dereferences the taxa records
// without testing them. The 0.0 is just a start value.
void TD_InputDistdata::Initialize() {
  Initialize(0.0);
  ComputeMaxD();
}

void TD_InputDistdata::Initialize(double maxD) {
  // NoOfTaxa starts at -1, so a set whose size was not filled in fails here. Zero taxa with an
  // empty list pass.
  if (!OtuInfos || NoOfTaxa < 0 || OtuInfos->Count() != NoOfTaxa)
    throw EKestError("Application Error: the distance data set was given no taxa to match its size");
  for (const auto& o : OtuInfos->OtuList)
    if (!o || !o->Distances() || o->Id < 0 || o->Id >= NoOfTaxa)
      throw EKestError("Application Error: a taxon of the distance data has no row of distances");
  DispTaxaList = std::make_unique<TLongintList>();
  UpdateDispTaxaList();
  MaxD = maxD;
}

// Scans the lower triangle over used and unused taxa alike. Missing distances are negative and
// cannot raise a maximum that starts at 0, so a set with nothing but missing or zero distances
// ends with MaxD 0.
void TD_InputDistdata::ComputeMaxD() {
  MaxD = 0.0;
  // The column of each taxon once, not through its record at every cell.
  std::vector<int32_t> ids(static_cast<std::size_t>(std::max(0, NoOfTaxa)));
  for (int32_t j = 0; j < NoOfTaxa; ++j)
    ids[static_cast<std::size_t>(j)] = OtuInfos->OtuList[static_cast<std::size_t>(j)]->Id;
  for (int32_t i = 1; i < NoOfTaxa; ++i) {
    const double* row = OtuInfos->OtuList[static_cast<std::size_t>(i)]->Distances();
    for (int32_t j = 0; j < i; ++j) {
      const double d = row[ids[static_cast<std::size_t>(j)]];
      if (d >= 0.0 && d > MaxD) MaxD = d;
    }
  }
}

// Sums the distances as fractions of MaxD and scales the mean back, which keeps the sum small even
// for huge values. With MaxD 4 and distances 2 and 4 the sum is 0.5 + 1 = 1.5, the scaled mean
// 0.75 and the result 3.
double TD_InputDistdata::AverageDistance() const {
  double sum = 0.0;
  int64_t count = 0;
  const bool scale = MaxD > 0.0;
  for (int32_t i = 1; i < NoOfTaxa; ++i) {
    if (!OtuInfos->OtuList[static_cast<std::size_t>(i)]->IsUsed) continue;
    for (int32_t j = 0; j < i; ++j) {
      if (!OtuInfos->OtuList[static_cast<std::size_t>(j)]->IsUsed) continue;
      const double d = GetDistance(i, j);
      if (d < 0.0) continue;
      sum += scale ? d / MaxD : d;
      ++count;
    }
  }
  if (count == 0) return MissingDistance;
  const double mean = sum / static_cast<double>(count);
  return scale ? mean * MaxD : mean;
}

// Without the explorer's selected-only filter the list is the identity 0 to NoOfTaxa - 1; an unset
// NoOfTaxa of -1 leaves it empty. With the filter, FillDisplayList supplies the rows and their
// number goes back to the explorer.
void TD_InputDistdata::UpdateDispTaxaList() {
  if (!DispTaxaList) DispTaxaList = std::make_unique<TLongintList>();
  TVS_DistDataExplorer* vs = VS_DistDataExplorer();
  if (vs && vs->ShowOnlySelected && OtuInfos) {
    vs->NoOfSelTaxa = OtuInfos->FillDisplayList(DispTaxaList.get());
    return;
  }
  DispTaxaList->Clear();
  for (int32_t i = 0; i < NoOfTaxa; ++i) DispTaxaList->Add(i);
}

const TOtuInfo* TD_InputDistdata::DisplayedTaxon(int32_t row) const {
  if (!DispTaxaList || !OtuInfos || row < 0 || row >= DispTaxaList->Count()) return nullptr;
  const int32_t index = DispTaxaList->GetValue(row);
  if (index < 0 || index >= OtuInfos->Count()) return nullptr;
  return OtuInfos->OtuList[static_cast<std::size_t>(index)].get();
}

// Tells an empty cell from a missing distance: a cell on or above the diagonal or outside the list
// returns MissingDistance with missing left false. With displayed taxa 0, 2, 5, 7, row 3 and
// column 1 read GetDistance(7, 2).
double TD_InputDistdata::GetDisplayedDistance(int32_t row, int32_t col, bool& missing) const {
  missing = false;
  if (!DispTaxaList || row >= DispTaxaList->Count() || col >= DispTaxaList->Count() || col >= row || col < 0)
    return MissingDistance;
  const int32_t i = DispTaxaList->GetValue(row);
  const int32_t j = DispTaxaList->GetValue(col);
  if (i < 0 || j < 0 || i >= NoOfTaxa || j >= NoOfTaxa) return MissingDistance;
  const double d = GetDistance(i, j);
  missing = d <= MissingDistance;
  return d;
}

void TD_InputDistdata::GetDisplayedTaxonName(int32_t row, std::string& name) const {
  const TOtuInfo* o = DisplayedTaxon(row);
  name = o ? o->Name : std::string();
}

void TD_InputDistdata::GetDisplayedGroupName(int32_t row, std::string& name) const {
  const TOtuInfo* o = DisplayedTaxon(row);
  name = o ? o->GetGpName() : std::string();
}

bool TD_InputDistdata::IsDisplayedTaxonUsed(int32_t row) const {
  const TOtuInfo* o = DisplayedTaxon(row);
  return o && o->IsUsed;
}

// Rows count from 0 and the text from 1; widening first keeps the addition from overflowing at the
// largest int32_t.
void TD_InputDistdata::RowNumberText(int32_t row, std::string& text) const {
  text = IntToStr(static_cast<int64_t>(row) + 1);
}

// Writes only cells below the diagonal; the rest keeps what the caller had there. Matrix indexes
// follow the order of taxa, while the source column is still the taxon's Id. An n of 0 or 1 writes
// nothing.
void TD_InputDistdata::CopyDistances(PDistanceMatrix matrix, const std::vector<TOtuInfo*>& taxa,
                                     int32_t n) const {
  if (!matrix) RaiseErrorMessage(kHelpContextNoPage, "Caller function did not send enough memory.");
  if (n > static_cast<int32_t>(taxa.size()))
    throw EKestError("Application Error: fewer taxa listed than distances asked for");
  for (int32_t i = 1; i < n; ++i) {
    const TOtuInfo* a = taxa[static_cast<std::size_t>(i)];
    for (int32_t j = 0; j < i; ++j) matrix[i][j] = a->Distances()[taxa[static_cast<std::size_t>(j)]->Id];
  }
}

// Walks the lower triangle once, adds the distances between grouped taxa to within-group or
// between-group sums, then divides by the pair counts. The net mean is the between mean less half
// the sum of the two within means: between 7 with within 2 and 4 gives 7 - 3 = 4.
std::unique_ptr<TResultsWindowSetupOptions> TD_InputDistdata::ComputeGroupAverages(TDistType kind) const {
  if (kind != gdWithinGroupMean && kind != gdBetweenGroupMean && kind != gdNetGroupMean)
    throw EKestError("Application Error: unknown kind of group average");
  std::vector<TOtuInfo*> taxa;
  if (OtuInfos) OtuInfos->GetSelOtus(taxa, true);
  const auto n = static_cast<int32_t>(taxa.size());
  const int32_t g = CountGroups(taxa);
  if (kind == gdWithinGroupMean && g < 1)
    RaiseErrorMessage(kHelpContextGroups, "At least one group must be defined and selected.");
  if (kind != gdWithinGroupMean && g < 2)
    RaiseErrorMessage(kHelpContextGroups, "At least two groups must be defined and selected.");
  if (n < 2) RaiseErrorMessage(kHelpContextTaxa, "At least two taxa need to be selected.");

  std::vector<int32_t> groupOf;
  AssignGroupIndices(taxa, groupOf);
  // The pair loop runs in collection order: a taxon outside the selection is not found here and
  // its pairs are skipped.
  std::unordered_map<const TOtuInfo*, int32_t> groupOfTaxon;
  auto result = std::make_unique<TResultsWindowSetupOptions>();
  result->NoOfGroups = g;
  std::vector<std::string> names(static_cast<std::size_t>(g));
  for (std::size_t k = 0; k < taxa.size(); ++k) {
    groupOfTaxon[taxa[k]] = groupOf[k];
    const int32_t group = groupOf[k];
    if (group >= 0 && group < g && names[static_cast<std::size_t>(group)].empty())
      names[static_cast<std::size_t>(group)] = taxa[k]->GetGpName();
  }
  for (const std::string& name : names) result->GroupNames->Add(name);

  const bool wantWithin = kind == gdWithinGroupMean || kind == gdNetGroupMean;
  const bool wantBetween = kind == gdBetweenGroupMean || kind == gdNetGroupMean;
  const auto gs = static_cast<std::size_t>(g);
  std::vector<double> withinSum(gs, 0.0);
  std::vector<int64_t> withinCount(gs, 0);
  std::vector<std::vector<double>> betweenSum(gs);
  std::vector<std::vector<int64_t>> betweenCount(gs);
  for (std::size_t i = 0; i < gs; ++i) {
    betweenSum[i].assign(i + 1, 0.0);
    betweenCount[i].assign(i + 1, 0);
  }
  for (int32_t i = 1; i < NoOfTaxa; ++i) {
    const auto ai = groupOfTaxon.find(OtuInfos->OtuList[static_cast<std::size_t>(i)].get());
    if (ai == groupOfTaxon.end() || ai->second < 0) continue;
    for (int32_t j = 0; j < i; ++j) {
      const auto bj = groupOfTaxon.find(OtuInfos->OtuList[static_cast<std::size_t>(j)].get());
      if (bj == groupOfTaxon.end() || bj->second < 0) continue;
      const double d = GetDistance(i, j);
      if (d < 0.0) continue;
      const auto a = static_cast<std::size_t>(ai->second);
      const auto b = static_cast<std::size_t>(bj->second);
      if (a != b && wantBetween) {
        // Larger index first keeps the cell in the lower triangle: pairs of groups 0, 2 and 2, 0
        // both land in [2][0].
        betweenSum[std::max(a, b)][std::min(a, b)] += d;
        ++betweenCount[std::max(a, b)][std::min(a, b)];
      } else if (a == b && wantWithin) {
        withinSum[a] += d;
        ++withinCount[a];
      }
    }
  }
  if (wantWithin) {
    // A group without a measurable pair, such as one with a single taxon, keeps MissingDistance
    // instead of dividing by zero.
    result->WithinMeans.assign(gs, MissingDistance);
    for (std::size_t a = 0; a < gs; ++a)
      if (withinCount[a] > 0) result->WithinMeans[a] = withinSum[a] / static_cast<double>(withinCount[a]);
  }
  if (wantBetween) {
    result->BetweenMeans.resize(gs);
    for (std::size_t a = 0; a < gs; ++a) {
      result->BetweenMeans[a].assign(a + 1, MissingDistance);
      for (std::size_t b = 0; b < a; ++b)
        if (betweenCount[a][b] > 0)
          result->BetweenMeans[a][b] = betweenSum[a][b] / static_cast<double>(betweenCount[a][b]);
    }
  }
  if (kind == gdNetGroupMean) {
    // A group of identical taxa has a within-group mean of 0 and is as valid as any other; only a missing
    // within-group mean leaves the net mean undefined.
    for (std::size_t a = 0; a < gs; ++a)
      for (std::size_t b = 0; b < a; ++b) {
        double& cell = result->BetweenMeans[a][b];
        const double wa = result->WithinMeans[a];
        const double wb = result->WithinMeans[b];
        if (cell >= 0.0 && wa >= 0.0 && wb >= 0.0)
          cell -= (wa + wb) * 0.5;
        else
          cell = MissingDistance;
      }
  }
  const char* what = kind == gdWithinGroupMean    ? ": Avg. distance within groups"
                     : kind == gdBetweenGroupMean ? ": Avg. distance between groups"
                                                  : ": Avg. net distance between groups";
  result->Caption = VersionCaptionPrefix() + what;
  return result;
}

std::unique_ptr<TStringList> TD_InputDistdata::ExportDistances(const TDistExportOptions& options) const {
  std::vector<TOtuInfo*> used;
  if (OtuInfos) OtuInfos->GetSelOtus(used, false);
  std::vector<std::string> names;
  names.reserve(used.size());
  for (const TOtuInfo* o : used)
    names.push_back(o->GeoInfo->HasInfoToWrite() ? o->Name + o->GeoInfo->ToCommandString() : o->Name);
  const auto n = static_cast<int>(used.size());
  TDistMatrixGuard matrix(std::max(n, 1), false);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j)
      matrix[i][j] = used[static_cast<std::size_t>(i)]->Distances()[used[static_cast<std::size_t>(j)]->Id];
  return FormatDistanceExport(options, matrix.Get(), &names);
}

TD_InputDistdata* D_InputDistData() {
  return gActiveDistData;
}

// The taxa pointer is taken at this moment, so a set whose OtuInfos is replaced later has to be
// registered again.
TD_InputDistdata* SetD_InputDistData(TD_InputDistdata* data) {
  TD_InputDistdata* previous = gActiveDistData;
  gActiveDistData = data;
  SetActiveDistDataOtuInfo(data ? data->OtuInfos.get() : nullptr);
  return previous;
}

}  // namespace kest
