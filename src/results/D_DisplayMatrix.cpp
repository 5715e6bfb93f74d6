/*
 * Keeps a results table in input order and shows it through RowOrder, which maps display positions
 * to input indices, so sorting and moving rows leave the stored values alone. Callers set
 * ComputeType and the counts first, then names and values, then call Initialize, which derives the
 * dimensions, the starting order and the extreme values. GetValue turns a display cell into a
 * stored one, and ValueCell builds on it so that sorting, means and the list of invalid pairs read
 * the value half whichever side it is on. Export copies rows in display order into temporary
 * matrices for a matrix or column writer, and LastExportFailed tells how that ended.
 */
#include "results/D_DisplayMatrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/ErrorReporting.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/TextRoutines.h"
#include "data/DistExportOptions.h"

namespace kest {

bool ComparePairwiseDist(const TPairwiseDist& a, const TPairwiseDist& b) {
  // Distances within 1e-12 of each other count as equal and are ordered by name, ignoring case, so
  // rounding noise does not decide the order: 0.1 and 0.1 + 1e-13 go by name, 0.1 and 0.2 by
  // distance.
  if (std::fabs(a.Distance - b.Distance) <= 1e-12) return CompareText(a.Name, b.Name) < 0;
  return a.Distance < b.Distance;
}

TD_DisplayMatrix::TD_DisplayMatrix() = default;

TD_DisplayMatrix::~TD_DisplayMatrix() {
  FreeStorage();
}

// Both matrices are freed by the row count in FStorageRows, so that field has to match their
// allocation whenever this runs.
void TD_DisplayMatrix::FreeStorage() {
  FreeDistMatrix(DistMatrix, FStorageRows);
  FreeDistMatrix(StdErrMatrix, FStorageRows);
}

bool TD_DisplayMatrix::IsSquare() const {
  return ComputeType == gdPairwise || ComputeType == gdBetweenGroupMean || ComputeType == gdNetGroupMean;
}

// Acts on pairwise tables alone, so ComputeType has to be set beforehand. Such a table has one
// group name per taxon, empty for a taxon in no group, which is why both lists grow together.
void TD_DisplayMatrix::SetNoOfTaxa(int32_t n) {
  if (ComputeType != gdPairwise) return;
  NoOfTaxa = n;
  for (int32_t i = 0; i < n; ++i) {
    FTaxonNames.Add("");
    GroupNames.Add("");
  }
}

void TD_DisplayMatrix::SetTaxonName(int32_t i, const std::string& name) {
  if (i < 0 || i >= FTaxonNames.Count())
    RaiseErrorMessage(
        kHelpContextNoPage,
        "Error, Attempting to access an index above the number of elements in FTaxonNames, set the "
        "size first.");
  FTaxonNames[i] = name;
}

// For a pairwise table just the count is stored, because its GroupNames run by taxon and come from
// SetNoOfTaxa. In the other kinds the list has one entry per group.
void TD_DisplayMatrix::SetNoOfGps(int32_t n) {
  NoOfGps = n;
  if (ComputeType != gdPairwise)
    for (int32_t i = 0; i < n; ++i) GroupNames.Add("");
}

void TD_DisplayMatrix::SetName(int32_t i, const std::string& name) {
  GroupNames[i] = name;
}

void TD_DisplayMatrix::SetDistMatrix(PDistanceMatrix values, PDistanceMatrix stdErr) {
  // The old pair goes first, while FStorageRows still holds its size. StorageRows() then reads
  // ComputeType and NoOfTaxa or NoOfGps, so these must already be final. Passing in a matrix that
  // is already held would leave a freed pointer here.
  FreeStorage();
  FStorageRows = StorageRows();
  DistMatrix = values;
  StdErrMatrix = stdErr;
}

// Run this once the values, the second values and IsTestResult are in place, because the column
// count, NoStdErr and the extremes are derived from them. It also puts the rows back into input
// order, dropping any earlier sort.
void TD_DisplayMatrix::Initialize() {
  if (IsSquare()) {
    FStorageRows = StorageRows();
    NoOfRows = FStorageRows;
    NoOfCols = NoOfRows;
    NoStdErr = StdErrMatrix == nullptr;
    // Group means can fall below zero: a net mean is the between mean less half the sum of the two
    // within means, for example 0.10 - (0.15 + 0.09) / 2 = -0.02.
    if (ComputeType != gdPairwise) AllowNegative = true;
  } else if (ComputeType == gdOverallMean || ComputeType == gdWithinGroupMean ||
             ComputeType == gdAvgDiversityWithinSubPops) {
    NoOfRows = NoOfGps;
    NoStdErr = StdErrValues.empty();
    NoOfCols = NoStdErr ? 1 : 2;
  } else {
    RaiseErrorMessage(kHelpContextNoPage,
                      "Unable to determine the amount of rows and columns that should be shown");
  }
  RowOrder.resize(static_cast<std::size_t>(NoOfRows));
  std::iota(RowOrder.begin(), RowOrder.end(), 0);
  if (IsTestResult) AllowNegative = true;
  MaxAbsValue = 0.0;
  // The minimum starts high so that smaller values replace it. It stays at this number when no
  // pair is valid, and also for the column kinds, which update the maximum alone.
  MinAbsValue = 2147483647.0;
  const auto count = [this](double v, bool both) {
    // A negative value in a table that does not allow them is left out of both extremes, just as
    // an invalid one is: of -3 and 2, only 2 counts.
    if (v < 0.0 && !AllowNegative) return;
    if (IsInvalidDist(v)) return;
    MaxAbsValue = std::max(MaxAbsValue, std::fabs(v));
    if (both) MinAbsValue = std::min(MinAbsValue, std::fabs(v));
  };
  if (IsSquare()) {
    if (DistMatrix)
      for (int32_t i = 1; i < NoOfRows; ++i)
        for (int32_t j = 0; j < i; ++j) count(DistMatrix[i][j], true);
  } else {
    for (double v : Values) count(v, false);
  }
  isDataLowerLeft = true;
}

// In a square table the side of the diagonal decides which matrix is read. In the column kinds, 1
// and 3 are value columns, and 2 and 4 belong to the second value. Where there is no source, such
// as a null matrix or an index past the end of the vector, the result is InvalidDistValue.
double TD_DisplayMatrix::GetValue(int32_t row, int32_t col, bool& isInvalid, bool& isSE) const {
  isInvalid = false;
  isSE = false;
  if (IsSquare()) {
    // The diagonal returns the invalid value but leaves isInvalid false, so a caller can tell a
    // cell that has no pair from a pair whose distance is missing.
    if (row == col) return InvalidDistValue;
    isSE = isDataLowerLeft ? col > row : col < row;
    const int32_t a = RowOrder[static_cast<std::size_t>(row - 1)];
    const int32_t b = RowOrder[static_cast<std::size_t>(col - 1)];
    PDistanceMatrix m = isSE ? StdErrMatrix : DistMatrix;
    // Just the lower triangle is stored, while sorting can put a later input row above an earlier
    // one, so the larger input index must come first. With RowOrder {2, 0, 1}, row 2 and column 1
    // give a = 0 and b = 2, which reads m[2][0].
    const double v = m ? m[std::max(a, b)][std::min(a, b)] : InvalidDistValue;
    isInvalid = IsInvalidDist(v);
    return v;
  }
  const auto input = static_cast<std::size_t>(RowOrder[static_cast<std::size_t>(row - 1)]);
  double v = InvalidDistValue;
  if (col == 1 || col == 3) {
    if (input < Values.size()) v = Values[input];
  } else if (col == 2 || col == 4) {
    isSE = true;
    if (input < StdErrValues.size()) v = StdErrValues[input];
  } else {
    return InvalidDistValue;
  }
  isInvalid = IsInvalidDist(v);
  return v;
}

// Expects i > j, both 1-based. The two are swapped when the values are shown upper right, so the
// same call reaches the value and not the second one: (3, 1) reads row 3, column 1 in one layout
// and row 1, column 3 in the other.
double TD_DisplayMatrix::ValueCell(int32_t i, int32_t j) const {
  bool invalid = false;
  bool se = false;
  const double v = isDataLowerLeft ? GetValue(i, j, invalid, se) : GetValue(j, i, invalid, se);
  return invalid ? InvalidDistValue : v;
}

// k is a 0-based display position, unlike the 1-based row of GetValue; GetGroupName counts the
// same way.
std::string TD_DisplayMatrix::GetRowName(int32_t k) const {
  const int32_t i = RowOrder[static_cast<std::size_t>(k)];
  return ComputeType == gdPairwise ? FTaxonNames[i] : GroupNames[i];
}

std::string TD_DisplayMatrix::GetGroupName(int32_t k) const {
  if (ComputeType != gdPairwise) return "";
  return GroupNames[RowOrder[static_cast<std::size_t>(k)]];
}

std::string TD_DisplayMatrix::GetColumnName(int32_t c) const {
  if (IsSquare()) return IntToStr(c + 1);
  if (c == 0) return ValueCaption;
  if (c == 1) return StdErrCaption;
  return "";
}

// Reads the stored values in input order, since the display order cannot change the answer. Second
// values are not looked at, and a square table without a matrix has nothing invalid.
bool TD_DisplayMatrix::HasInvalidData() const {
  if (IsSquare()) {
    if (!DistMatrix) return false;
    for (int32_t i = 1; i < StorageRows(); ++i)
      for (int32_t j = 0; j < i; ++j)
        if (IsInvalidDist(DistMatrix[i][j])) return true;
    return false;
  }
  return std::any_of(Values.begin(), Values.end(), IsInvalidDist);
}

// One taxon with a group name is enough. The group kinds answer false because their GroupNames
// label the rows themselves.
bool TD_DisplayMatrix::HasGroups() const {
  if (ComputeType != gdPairwise) return false;
  for (int i = 0; i < GroupNames.Count(); ++i)
    if (!GroupNames[i].empty()) return true;
  return false;
}

void TD_DisplayMatrix::MoveRow(int32_t from, int32_t to) {
  const int32_t n = static_cast<int32_t>(RowOrder.size());
  if (from == to || from < 1 || to < 1 || from > n || to > n) return;
  const int32_t moved = RowOrder[static_cast<std::size_t>(from - 1)];
  // The row is erased before it is inserted, so "to" is its final position and needs no correction
  // for a downward move: {0, 1, 2, 3} with from 1 and to 3 becomes {1, 2, 3} and then {1, 2, 0,
  // 3}.
  RowOrder.erase(RowOrder.begin() + (from - 1));
  RowOrder.insert(RowOrder.begin() + (to - 1), moved);
}

// The result is 0-based, or -1 when the index is not there; add 1 before passing it to MoveRow.
int32_t TD_DisplayMatrix::RowOrderIndexOf(int32_t inputIndex) const {
  const auto it = std::find(RowOrder.begin(), RowOrder.end(), inputIndex);
  return it == RowOrder.end() ? -1 : static_cast<int32_t>(it - RowOrder.begin());
}

void TD_DisplayMatrix::SortRows(TMatrixSort how, const std::vector<std::string>& rowLabels) {
  if (how == msInputOrder) {
    std::iota(RowOrder.begin(), RowOrder.end(), 0);
    return;
  }
  if (ComputeType == gdOverallMean) return;
  const auto caseLess = [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; };
  // Group kinds sort by name for every choice other than input order, starting from input order
  // and not from the present one.
  if (ComputeType != gdPairwise) {
    std::vector<int32_t> order(RowOrder.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return caseLess(GroupNames[a], GroupNames[b]); });
    // After the sort, equal names are neighbours, so comparing each with the one before finds any
    // duplicate. Case is ignored, so "A" and "a" clash, and this is reported before RowOrder is
    // assigned.
    for (std::size_t k = 1; k < order.size(); ++k)
      if (CompareText(GroupNames[order[k]], GroupNames[order[k - 1]]) == 0)
        RaiseErrorMessageQuietly("String list does not allow duplicates");
    RowOrder = order;
    return;
  }
  std::vector<int32_t> order = RowOrder;
  if (how == msByDistToFirst) {
    std::vector<TPairwiseDist> rows(RowOrder.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      TPairwiseDist& d = rows[r];
      d.Index = RowOrder[r];
      d.FocalIndex = RowOrder[0];
      // rowLabels goes by display position but FTaxonNames by input index, so the fallback has to
      // use d.Index and not r.
      d.Name = r < rowLabels.size() ? rowLabels[r] : FTaxonNames[d.Index];
      // The first row has no cell against itself, so its distance is set to 0. Another taxon at
      // distance 0 can still come before it if its name sorts earlier.
      d.Distance = r == 0 ? 0.0 : ValueCell(static_cast<int32_t>(r) + 1, 1);
    }
    std::stable_sort(rows.begin(), rows.end(), ComparePairwiseDist);
    for (std::size_t r = 0; r < rows.size(); ++r) order[r] = rows[r].Index;
  } else if (how == msByName) {
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return caseLess(FTaxonNames[a], FTaxonNames[b]); });
  } else {
    // The sort is stable on the present order, so taxa of one group keep the sequence they had.
    // Sorting by name first and by group next gives names in order within each group.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return caseLess(GroupNames[a], GroupNames[b]); });
  }
  RowOrder = order;
}

double TD_DisplayMatrix::OverallMean() const {
  double sum = 0.0;
  int64_t count = 0;
  for (int32_t i = 2; i <= NoOfRows; ++i)
    for (int32_t j = 1; j < i; ++j) {
      const double v = ValueCell(i, j);
      if (IsInvalidDist(v)) continue;
      sum += v;
      ++count;
    }
  // Scaled by the largest value as the sums of large matrices are; no pair gives no mean, not 0/0.
  if (count == 0) return InvalidDistValue;
  // MaxAbsValue comes from Initialize and is 0 when every counted value is 0; the scaled form
  // below would then divide by zero.
  if (MaxAbsValue == 0.0) return sum / static_cast<double>(count);
  return (sum / MaxAbsValue / static_cast<double>(count)) * MaxAbsValue;
}

// Pairs are collected with their group numbers and then averaged. Taxa without a group are left
// out, and so is a grouped taxon with no grouped partner, since it forms no pair. Names already in
// groupList keep their numbers. The caller takes over the matrix in between and has to free it
// with max(nGps, 1) rows.
void TD_DisplayMatrix::ComputeGroupAverages(TDistType kind, std::vector<std::string>& groupList,
                                            std::vector<double>& within, PDistanceMatrix& between) const {
  const bool wantBetween = kind == gdBetweenGroupMean || kind == gdNetGroupMean;
  const bool wantWithin = kind == gdWithinGroupMean || kind == gdNetGroupMean;
  const auto groupIndex = [&groupList](const std::string& name) {
    // Names are compared exactly, so "a" and "A" are two groups here, although SortRows ignores
    // case.
    for (std::size_t g = 0; g < groupList.size(); ++g)
      if (groupList[g] == name) return static_cast<int32_t>(g);
    groupList.push_back(name);
    return static_cast<int32_t>(groupList.size() - 1);
  };
  // First pass numbers the groups in the order met, so the tables can be sized.
  struct TPair {
    int32_t G1, G2;
    double V;
  };
  std::vector<TPair> pairs;
  for (int32_t i = 1; i < NoOfRows; ++i)
    for (int32_t j = 0; j < i; ++j) {
      const std::string gj = GetGroupName(j);
      const std::string gi = GetGroupName(i);
      if (gi.empty() || gj.empty()) continue;
      // The group of the earlier row is looked up first, so that the numbers follow the display
      // order: in the first pair, row 0 gets its number before row 1.
      const int32_t g2 = groupIndex(gj);
      const int32_t g1 = groupIndex(gi);
      pairs.push_back({g1, g2, ValueCell(i + 1, j + 1)});
    }
  const auto nGps = static_cast<int32_t>(groupList.size());
  std::vector<double> withinSum(static_cast<std::size_t>(nGps), 0.0);
  std::vector<int64_t> withinCount(static_cast<std::size_t>(nGps), 0);
  std::vector<std::vector<double>> sum(static_cast<std::size_t>(nGps), std::vector<double>(nGps, 0.0));
  std::vector<std::vector<int64_t>> count(static_cast<std::size_t>(nGps), std::vector<int64_t>(nGps, 0));
  for (const TPair& p : pairs) {
    // Invalid pairs are dropped after the numbering, so a group whose distances are all missing
    // still has an entry, with an invalid mean.
    if (IsInvalidDist(p.V)) continue;
    if (p.G1 != p.G2) {
      const int32_t a = std::max(p.G1, p.G2);
      const int32_t b = std::min(p.G1, p.G2);
      sum[a][b] += p.V;
      ++count[a][b];
    } else {
      withinSum[p.G1] += p.V;
      ++withinCount[p.G1];
    }
  }
  within.assign(static_cast<std::size_t>(wantWithin ? nGps : 0), InvalidDistValue);
  // A group of one taxon has no pair within it and keeps the invalid value, which then makes its
  // net means invalid too.
  std::vector<double> w(static_cast<std::size_t>(nGps), InvalidDistValue);
  for (int32_t g = 0; g < nGps; ++g)
    if (withinCount[g] > 0) w[g] = withinSum[g] / static_cast<double>(withinCount[g]);
  if (wantWithin) within = w;
  between = nullptr;
  if (!wantBetween) return;
  // At least one row is asked for, so an empty group list does not lead to an allocation of zero
  // rows.
  between = NewDistMatrix(std::max(nGps, 1), false);
  for (int32_t a = 1; a < nGps; ++a)
    for (int32_t b = 0; b < a; ++b) {
      // With a between mean of 0.50 and within means of 0.20 and 0.10, the net value is 0.50 -
      // 0.15 = 0.35.
      double v = count[a][b] > 0 ? sum[a][b] / static_cast<double>(count[a][b]) : InvalidDistValue;
      // A within mean of 0 is a real mean; only a missing one makes the net value unknown.
      if (kind == gdNetGroupMean && !IsInvalidDist(v))
        v = IsInvalidDist(w[a]) || IsInvalidDist(w[b]) ? InvalidDistValue : v - (w[a] + w[b]) * 0.5;
      between[a][b] = v;
    }
}

// Lists the pairs in batches. The caller passes startRow 0 at first and calls again while more is
// true, keeping the same counts, which add up over the batches. Column kinds list nothing.
void TD_DisplayMatrix::ListInvalidPairs(bool& more, int32_t& startRow, TStringList& list,
                                        std::vector<int32_t>& counts) const {
  TStringList batch;
  std::vector<int32_t> batchCounts(static_cast<std::size_t>(NoOfRows), 0);
  if (counts.size() < batchCounts.size()) counts.resize(batchCounts.size(), 0);
  more = false;
  if (IsSquare()) {
    for (int32_t i = startRow; i < NoOfRows; ++i) {
      for (int32_t j = 0; j < i; ++j) {
        if (!IsInvalidDist(ValueCell(i + 1, j + 1))) continue;
        batch.Add(IntToStr(i + 1) + "," + IntToStr(j + 1));
        // A pair is counted for both of its rows, so the counts add up to twice the number of
        // pairs.
        ++batchCounts[i];
        ++batchCounts[j];
      }
      // The check stands after a whole row, so a batch can pass 100 entries but does not split a
      // row, and startRow alone is enough to resume. On the last batch startRow is not advanced,
      // so more is the flag to loop on.
      if (batch.Count() > 99 && i + 1 < NoOfRows) {
        startRow = i + 1;
        more = true;
        break;
      }
    }
  }
  list.AddStrings(batch);
  for (std::size_t k = 0; k < batchCounts.size(); ++k) counts[k] += batchCounts[k];
}

// counts goes by display position, so the rows must not be reordered between ListInvalidPairs and
// this call. The growing index puts the summary above the lines already in the list while keeping
// it in row order.
void TD_DisplayMatrix::AddInvalidCountsSummary(const std::vector<int32_t>& counts, TStringList& list) const {
  int at = 0;
  for (std::size_t r = 0; r < counts.size(); ++r)
    if (counts[r] > 0)
      list.Insert(at++, IntToStr(counts[r]) + " invalid distances for [" +
                            IntToStr(static_cast<int64_t>(r) + 1) + "] " +
                            GetRowName(static_cast<int32_t>(r)));
}

std::unique_ptr<TStringList> TD_DisplayMatrix::Export(TDistExportOptions& options) {
  // A row limit of 0 or less means all rows, and one above the table's size is cut to NoOfRows.
  const int32_t rows = std::min<int32_t>(options.NoOfRows > 0 ? options.NoOfRows : NoOfRows, NoOfRows);
  std::vector<std::string> labels;
  labels.reserve(static_cast<std::size_t>(rows));
  for (int32_t k = 0; k < rows; ++k) {
    if (ComputeType == gdOverallMean) {
      // The empty label is still needed, because ExportColumnData takes its row count from the
      // number of names.
      labels.emplace_back();
    } else if (ComputeType == gdPairwise) {
      const std::string group = GetGroupName(k);
      // A taxon Human in group Apes is labelled Human_{Apes}; without a group the name stands
      // alone.
      labels.push_back(GetRowName(k) + (group.empty() ? "" : "_{" + group + "}"));
    } else {
      labels.push_back(GetRowName(k));
    }
  }
  const bool second = options.StdErrAvailable && !NoStdErr;
  // Both guards stay in scope until the writer returns, so the raw pointers handed over remain
  // valid for that call.
  TDistMatrixGuard values(std::max(rows, 1), false);
  TDistMatrixGuard stdErr(std::max(rows, 1), false);
  bool invalid = false;
  bool se = false;
  if (IsSquare()) {
    const bool lowerLeft = isDataLowerLeft;
    for (int32_t p = 1; p < rows; ++p)
      for (int32_t q = 0; q < p; ++q) {
        // The copies are lower triangles whichever half shows the values, and the second value
        // comes from the mirrored cell. For p = 2 and q = 0 with values lower left, the two cells
        // are (3, 1) and (1, 3).
        values[p][q] = lowerLeft ? GetValue(p + 1, q + 1, invalid, se) : GetValue(q + 1, p + 1, invalid, se);
        if (second)
          stdErr[p][q] =
              lowerLeft ? GetValue(q + 1, p + 1, invalid, se) : GetValue(p + 1, q + 1, invalid, se);
      }
  } else {
    // Per-group values cannot be laid out as a square, so the caller's own options are switched to
    // the column form, which also picks the writer below.
    options.OneColumn = true;
    for (int32_t p = 0; p < rows; ++p) {
      values[p][0] = GetValue(p + 1, 1, invalid, se);
      if (second) stdErr[p][0] = GetValue(p + 1, 2, invalid, se);
    }
  }
  if (LegendGenerator) {
    // The conditions have to be reset and set again before either writer asks for PlainTextLines.
    LegendGenerator->ResetDataConditions();
    const auto flag = [this](const char* name, bool on) {
      LegendGenerator->SetFlag(name, on ? "True" : "False");
    };
    flag("ExportingData", true);
    flag("ExportDataUsingStdErr", options.UseStdErr);
    flag("ExportDataLowerLeft", options.IsLowerLeft);
    flag("ExportDataAsColumn", options.AsColumn);
    flag("ExportDataOppositeSides", options.MatrixFormatIndex == 0);
  }
  // A null pointer tells the writers that there is no second value to print.
  PDistanceMatrix errors = second ? stdErr.Get() : nullptr;
  if (options.OneColumn) return ExportColumnData(options, values.Get(), errors, labels);
  return ExportMatrixData(options, values.Get(), errors, labels);
}

std::unique_ptr<TStringList> TD_DisplayMatrix::ExportMatrixData(const TDistExportOptions& options,
                                                                PDistanceMatrix values,
                                                                PDistanceMatrix stdErr,
                                                                const std::vector<std::string>& names) {
  if (!values) return std::make_unique<TStringList>();
  TDistExportExtras extras;
  extras.StdErr = stdErr;
  extras.Description = &Description;
  if (LegendGenerator && options.ExportFormat != defKest)
    extras.CaptionLines = LegendGenerator->PlainTextLines();
  // The copy lets the table's title stand in for an empty one without changing the caller's
  // options.
  TDistExportOptions o = options;
  if (o.Title.empty()) o.Title = Title;
  auto lines = FormatDistanceExport(o, values, &names, &extras);
  LastExportFailed = extras.Failed;
  return lines;
}

std::unique_ptr<TStringList> TD_DisplayMatrix::ExportColumnData(const TDistExportOptions& options,
                                                                PDistanceMatrix values,
                                                                PDistanceMatrix stdErr,
                                                                const std::vector<std::string>& names) {
  auto result = std::make_unique<TStringList>();
  LastExportFailed = false;
  TPleaseWait wait;
  wait.SetAction("Exporting Columular Data");
  wait.SetPercentDone(0);
  wait.Show();
  const auto n = static_cast<int32_t>(names.size());
  // Widths, decimals and output all use this one test, so a hidden value such as -1250 is printed
  // as n/c and does not widen the column either.
  const auto missing = [&options](double v) {
    return IsInvalidDist(v) || (v < 0.0 && !options.ShowNegative);
  };
  double maxData = 0.0;
  double maxSE = 0.0;
  for (int32_t r = 0; r < n; ++r) {
    if (!missing(values[r][0])) maxData = std::max(maxData, std::fabs(values[r][0]));
    if (stdErr && !missing(stdErr[r][0])) maxSE = std::max(maxSE, std::fabs(stdErr[r][0]));
  }
  int32_t digits = 1;
  // Counts the digits before the point: 250 gives trunc(2.39) + 1 = 3. For 0.03 the logarithm is
  // negative, so the maximum holds it at 0 and one digit remains.
  if (maxData > 0.0) digits = std::max<int32_t>(0, static_cast<int32_t>(std::trunc(std::log10(maxData)))) + 1;
  if (stdErr && maxSE > 0.0) {
    int32_t whole = static_cast<int32_t>(std::trunc(std::log10(maxSE)));
    if (whole < 0) whole = 1;
    digits = std::max(digits, whole + 1);
  }
  // Makes room for a minus sign.
  if (options.ShowNegative) ++digits;
  int32_t decimals = options.Precision;
  // Full precision takes the decimals from the value that needs the most, so that all rows still
  // share one width.
  if (options.IsFullPrecision()) {
    decimals = 0;
    for (int32_t r = 0; r < n; ++r) {
      if (!missing(values[r][0])) decimals = std::max(decimals, RoundTripDecimals(values[r][0]));
      if (stdErr && !missing(stdErr[r][0])) decimals = std::max(decimals, RoundTripDecimals(stdErr[r][0]));
    }
  }
  // The extra place is the decimal point: 3 digits and 5 decimals need 9 characters, as in
  // 250.12500.
  const int32_t cell = decimals > 0 ? digits + decimals + 1 : digits;
  int32_t nameWidth = 0;
  for (const std::string& name : names) nameWidth = std::max(nameWidth, static_cast<int32_t>(name.size()));
  ++nameWidth;
  const auto text = [&](double v) {
    return missing(v) ? PadStrRight("n/c", cell) + " " : FloatToStrWidth(v, cell, decimals);
  };
  std::unique_ptr<TExcelWrite> sheet;
  if (options.IsSpreadsheet()) {
    sheet = std::make_unique<TExcelWrite>("Tab1");
    sheet->SetIsSpreadsheet(true);
    sheet->SetCsvFullPrecision(options.IsFullPrecision());
  }
  TStringList lines;
  try {
    if (sheet) {
      sheet->Add(options.ValueColumnHeader);
      if (stdErr) sheet->Add(options.StdErrColumnHeader);
      // The heading row has no cell for the names, so it is written with "B", where the value
      // rows, which begin with a name, use "A".
      sheet->WriteLine(0, "B");
    } else {
      lines.Add("");
      std::string head = Spaces(nameWidth) + " " + PadStrRight(options.ValueColumnHeader, cell);
      if (stdErr) head += " " + options.StdErrColumnHeader;
      lines.Add(head);
    }
    const std::string mask = options.IsFullPrecision() ? std::string() : NumberFormatMask(options.Precision);
    const auto cellOf = [&](double v) {
      if (missing(v))
        sheet->Add("n/c", 0x0000FF, 0xC0C0C0);
      else
        sheet->Add(options.IsFullPrecision() ? v : RoundToDecimals(v, options.Precision));
    };
    for (int32_t r = 0; r < n; ++r) {
      const double v = values[r][0];
      if (sheet) {
        sheet->Add(names[static_cast<std::size_t>(r)]);
        cellOf(v);
        if (stdErr) cellOf(stdErr[r][0]);
        sheet->WriteLine(0, "A", mask);
      } else {
        std::string line = PadStrRight(names[static_cast<std::size_t>(r)], nameWidth) + " " + text(v);
        if (stdErr) {
          // text() ends a missing value with a blank of its own, so another is added only after a
          // number.
          if (line.empty() || line.back() != ' ') line += " ";
          line += text(stdErr[r][0]);
        }
        lines.Add(line);
      }
      wait.SetPercentDone(static_cast<int>(20 + static_cast<int64_t>(r) * 100 / std::max(n, 1)));
    }
    std::vector<std::string> caption;
    if (LegendGenerator && options.ExportFormat != defKest) caption = LegendGenerator->PlainTextLines();
    if (!caption.empty()) {
      TStringList captionLines;
      captionLines.AddStrings(caption);
      if (sheet)
        sheet->AddStringsSheet(captionLines, "Caption");
      else
        lines.AddStrings(captionLines);
    }
    if (sheet && options.FileName.empty() && options.ExportFormat == defCsv) {
      // No file asked for: the caller takes the CSV lines (an empty name would write ".csv" where the
      // program happens to run).
      result->AddStrings(*sheet->GetCsvList());
    } else if (sheet) {
      // The export codes are the file types' own.
      if (!sheet->SaveFile(options.FileName, static_cast<TOutputFileType>(options.ExportFormat))) {
        LastExportFailed = true;
        ShowErrorMessage(sheet->LastError(), -1);
      }
    } else {
      result->AddStrings(lines);
    }
  } catch (const std::exception& e) {
    // A failed text export still returns the lines gathered so far, while a failed sheet adds none
    // here. A quiet stop sets the flag as well but shows no message.
    LastExportFailed = true;
    if (!sheet) result->AddStrings(lines);
    if (!IsQuietStop(e)) ShowErrorMessage(e.what(), -1);
  }
  // When a sheet goes to a file the list is empty whether or not the save worked, so callers must
  // look at LastExportFailed and not at the line count.
  return result;
}

}  // namespace kest
