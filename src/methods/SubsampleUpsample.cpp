/*
 * Draws random sites from an alignment, gives them integer weights that restore a wanted total,
 * and reduces an alignment to its distinct columns. Subsample and CompressToSitePatterns both
 * leave their columns in FSampled, and SampledRows turns those back into sequences, so each call
 * replaces the result of the one before. Upsample and GenerateBootTable work on whatever FSampled
 * holds and therefore need one of the two to have run first. All randomness comes from the shared
 * generator, so the order of calls affects the draws. The coverage functions at the end are
 * independent of this state.
 */
#include "methods/SubsampleUpsample.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

// Nearest whole number, halves to even.
int64_t RoundEven(double x) {
  // Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int64_t>(std::nearbyint(x));
}

// Reads each row at site0 without a length check, so the rows must be aligned, that is, as long as
// the first.
std::string Column(const TSeqList& seqs, size_t site0) {
  std::string col(seqs.size(), '\0');
  for (size_t s = 0; s < seqs.size(); ++s) col[s] = seqs[s][site0];
  return col;
}

int32_t Digits(int64_t n) {
  return static_cast<int32_t>(std::to_string(n).size());
}

}  // namespace

// The generator is held by reference and must outlive this object.
TSubsampleUpSample::TSubsampleUpSample(int32_t subsampleId, TRandomEngine& random)
    : FSubsampleId(subsampleId), FRandom(random) {}

void TSubsampleUpSample::Log(const std::string& line) const {
  if (OnStatusUpdate) OnStatusUpdate(line);
}

// Shuffles the site numbers and takes them from the front, so no site is drawn twice. With 1000
// sites, 200 patterns and a fraction of 0.1 it takes 100 sites, then goes on only while fewer than
// 20 distinct patterns have been seen.
void TSubsampleUpSample::Subsample(const TSeqList& seqs, int32_t patternCount, double fraction) {
  const int32_t n = seqs.empty() ? 0 : static_cast<int32_t>(seqs[0].size());
  const int64_t minSize = RoundEven(n * fraction);
  NumSeqs = static_cast<int32_t>(seqs.size());
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  // Fisher-Yates shuffle from the back: position k - 1 swaps with one of the positions 0 to k - 1,
  // itself included, which makes every order equally likely under uniform draws.
  for (int32_t k = n; k >= 2; --k)
    std::swap(order[static_cast<size_t>(k - 1)], order[RandomIntBelow(FRandom, static_cast<uint64_t>(k))]);
  if (FSubsampleId == 1)
    Log(Format("Set min subsample size to %.0n (%.2f%%)", static_cast<double>(minSize), fraction * 100));
  const int64_t patternTarget = RoundEven(static_cast<double>(patternCount) * fraction);
  FSampled.clear();
  NumSitePatterns = 0;
  std::unordered_set<std::string> seen;
  for (int64_t taken = 0; taken < minSize || NumSitePatterns < patternTarget; ++taken) {
    // Reached when the targets ask for more than the alignment has, for example a patternCount
    // above its real number of distinct patterns; it stops the read past the end of order.
    if (taken >= n)
      throw EKestError("brute force subsampling range error - sampling past the end of the alignment");
    const int32_t site = order[static_cast<size_t>(taken)];
    // Index is 0-based although site is 1-based. Each site gets its own record with count 1, even
    // when its pattern was already drawn.
    TSitePatternFrequency record{Column(seqs, static_cast<size_t>(site - 1)), site - 1, 1};
    // The set stores a copy of the pattern, so the record can still be moved from afterwards.
    if (seen.insert(record.Pattern).second) ++NumSitePatterns;
    FSampled.push_back(std::move(record));
  }
  const double patterns = NumSitePatterns, sites = NumSampledSites();
  if (FSubsampleId >= 1)
    Log(Format("Subsample-%d uses %.0n patterns and %.0n sites", FSubsampleId, patterns, sites));
  else
    Log(Format("Subsample uses %.0n patterns and %.0n sites", patterns, sites));
}

// Transposes the columns into rows. NumSeqs must belong to the same alignment as FSampled, which
// is why both are set together.
TSeqList TSubsampleUpSample::SampledRows() const {
  TSeqList rows(static_cast<size_t>(NumSeqs), std::string(FSampled.size(), '\0'));
  for (size_t j = 0; j < FSampled.size(); ++j)
    for (size_t s = 0; s < rows.size(); ++s) rows[s][j] = FSampled[j].Pattern[s];
  return rows;
}

// With n = 3 and total = 10, keepEverySite starts from 1, 1, 1 and makes 7 draws; otherwise the
// cells start at 0 and 10 draws are made.
std::vector<int32_t> TSubsampleUpSample::DrawFrequencies(int32_t n, int32_t total, bool keepEverySite) {
  // Without sites there is nothing to weigh: say so instead of a sum that cannot be reached.
  if (n < 1) throw EKestError("the subsample holds no sites, so no site weights can be drawn");
  std::vector<int32_t> cells(static_cast<size_t>(n), keepEverySite ? 1 : 0);
  // With more cells than the total nothing is drawn, and the sum check below raises. The exception
  // is a total of 0 without keepEverySite, which returns all zeros.
  if (n <= total) {
    const int32_t draws = keepEverySite ? total - n : total;
    for (int32_t i = 0; i < draws; ++i) ++cells[RandomIntBelow(FRandom, static_cast<uint64_t>(n))];
  }
  const int64_t sum = std::accumulate(cells.begin(), cells.end(), int64_t{0});
  if (sum != total)
    throw EKestError(Format("invalid boot table frequencies - total freq should be %d but boot table has %d",
                            total, static_cast<int32_t>(sum)));
  return cells;
}

// Column j of seqs belongs to weights[j + 1]. If the draw raises, seqs already holds the sampled
// rows and the weights are all zero.
void TSubsampleUpSample::Upsample(int32_t totalFreq, TSiteWeights& weights, TSeqList& seqs,
                                  bool keepEverySite) {
  const int32_t m = NumSampledSites();
  weights.assign(static_cast<size_t>(m) + 1, 0);
  Log(Format("upsampling %.0n site patterns for a total frequency of %.0n", static_cast<double>(m),
             static_cast<double>(totalFreq)));
  seqs = SampledRows();
  const std::vector<int32_t> cells = DrawFrequencies(m, totalFreq, keepEverySite);
  std::copy(cells.begin(), cells.end(), weights.begin() + 1);
}

TSeqList TSubsampleUpSample::CompressToSitePatterns(const TSeqList& seqs, TSiteWeights& weights) {
  // Always counted afresh: patterns kept from another alignment would weigh the wrong columns.
  const size_t n = seqs.empty() ? 0 : seqs[0].size();
  NumSeqs = static_cast<int32_t>(seqs.size());
  FDistinct.clear();
  std::unordered_map<std::string, size_t> where;
  where.reserve(n);
  for (size_t j = 0; j < n; ++j) {
    std::string col = Column(seqs, j);
    // Maps a column to its place in FDistinct; a new one gets the current size, which is where it
    // is appended next. The key is a copy, so col may be moved. Columns A, B, A, C, B, A give the
    // counts 3, 2 and 1.
    const auto [it, added] = where.try_emplace(col, FDistinct.size());
    if (added)
      FDistinct.push_back({std::move(col), static_cast<int32_t>(FDistinct.size()), 1});
    else
      ++FDistinct[it->second].Count;
  }
  // Stability keeps equally frequent patterns in order of first appearance. The places stored in
  // the map no longer hold after this, while Index still tells the place before sorting.
  std::stable_sort(
      FDistinct.begin(), FDistinct.end(),
      [](const TSitePatternFrequency& a, const TSitePatternFrequency& b) { return a.Count > b.Count; });
  // Makes SampledRows and NumSampledSites describe the patterns; an earlier subsample is lost.
  FSampled = FDistinct;
  NumSitePatterns = static_cast<int32_t>(FDistinct.size());
  weights.assign(FDistinct.size() + 1, 0);
  for (size_t j = 0; j < FDistinct.size(); ++j) weights[j + 1] = FDistinct[j].Count;
  return SampledRows();
}

// Resets the boot table to zeros of the new size, so weights drawn for earlier sites cannot be
// paired with these.
void TBootstrapSubsampleUpsample::Subsample(const TSeqList& seqs, int32_t patternCount, double fraction) {
  TSubsampleUpSample::Subsample(seqs, patternCount, fraction);
  FBootTable.assign(static_cast<size_t>(NumSampledSites()) + 1, 0);
  FDistinct.clear();
}

// Sites may get weight 0. The draw comes before the assignment, so when it raises, the previous
// table stays intact.
void TBootstrapSubsampleUpsample::GenerateBootTable(int32_t totalFreq) {
  const std::vector<int32_t> cells = DrawFrequencies(NumSampledSites(), totalFreq, false);
  FBootTable.assign(cells.size() + 1, 0);
  std::copy(cells.begin(), cells.end(), FBootTable.begin() + 1);
}

// Coverages 40, 12, 12 with limit 20 give index 1 (0-based) and coverage 12. On false the output
// arguments are left untouched.
bool FindMinimumCoverage(const TSeqList& names, const std::vector<int32_t>& coverages, std::string& name,
                         int64_t limit, int32_t& index, int32_t& coverage) {
  if (coverages.empty()) return false;
  const auto smallest = std::min_element(coverages.begin(), coverages.end());
  if (*smallest >= limit) return false;
  index = static_cast<int32_t>(smallest - coverages.begin());
  // A coverage without a matching name still counts and is reported with an empty one.
  name = static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)] : std::string();
  coverage = *smallest;
  return true;
}

std::vector<std::string> SitePatternCoverageReport(const TSeqList& names,
                                                   const std::vector<int32_t>& coverages,
                                                   const std::string& header, int64_t patternCount) {
  std::vector<std::string> lines;
  if (!header.empty()) {
    lines.push_back(header);
    lines.emplace_back();
  }
  lines.push_back(Format("A total of %d unique site patterns were found in the multiple sequence alignment",
                         static_cast<int32_t>(patternCount)));
  lines.emplace_back(
      "Below are site pattern coverages (number of site patterns for which each sequence has a valid base) "
      "for "
      "sequences in the input data");
  lines.emplace_back();
  size_t longest = 0;
  for (const std::string& n : names) longest = std::max(longest, n.size());
  // Column widths are built into the format: 12 names of at most 8 characters and 350 patterns
  // give "Seq #%2d %8s: %3d/%d = %6.2f%%".
  const std::string format = "Seq #%" + std::to_string(Digits(static_cast<int64_t>(names.size()))) + "d %" +
                             std::to_string(longest) + "s: %" + std::to_string(Digits(patternCount)) +
                             "d/%d = %6.2f%%";
  for (size_t i = 0; i < names.size() && i < coverages.size(); ++i) {
    // Without patterns the share is reported as 0 instead of dividing by zero.
    const double percent = patternCount > 0 ? coverages[i] * 100.0 / static_cast<double>(patternCount) : 0.0;
    lines.push_back(Format(format, static_cast<int32_t>(i + 1), names[i], coverages[i],
                           static_cast<int32_t>(patternCount), percent));
  }
  return lines;
}

}  // namespace kest
