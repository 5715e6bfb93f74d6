// Profiles of a set of aligned rows: position-specific gap penalties, the weighted score profile and the
// frequency profile.
#include <algorithm>
#include <string_view>

#include "alignment/clustalw/ClustalRun.h"

namespace kest {

namespace {

// A residue is hydrophilic when its letter is in this string; runs of such letters make gaps
// cheaper to open.
constexpr std::string_view kHydrophilic = "GPSNDQEKR";
constexpr std::string_view kPropensityLetters = "ACDEFGHKILMNPQRSTVYW";
// Parallel to kPropensityLetters, so both must keep the same order and length: D stands at
// position 2 and picks 104.
constexpr int32_t kPropensity[] = {87, 87,  104, 69, 80,  139, 100, 104, 68,  79,
                                   71, 137, 126, 93, 128, 124, 111, 75,  100, 77};

int32_t Propensity(int32_t code) {
  if (code < 0 || code > kMaxResidueCode) return -1;
  const auto p = kPropensityLetters.find(kClustalAlphabet[code]);
  return p == std::string_view::npos ? -1 : kPropensity[p];
}

bool Hydrophilic(int32_t code) {
  return code >= 0 && code <= kMaxResidueCode &&
         kHydrophilic.find(kClustalAlphabet[code]) != std::string_view::npos;
}

}  // namespace

// The assign further down wipes the whole profile, so this must run before ScoreProfile or
// CountProfile fills in the code entries. The set needs at least one row, as the row count is a
// divisor.
std::vector<int32_t> ProfileGapPenalties(const TProfileSet& set, int32_t G, int32_t X,
                                         const TClustalWSettings& settings, TProfile& profile) {
  const int32_t L = set.Length;
  const int32_t k = static_cast<int32_t>(set.Rows.size());
  std::vector<int32_t> gaps(L, 0);
  for (const TCodeRow& r : set.Rows) {
    int32_t first = 1, last = L;
    // Unless end gaps are to count, leading and trailing gaps are trimmed, so --AC- adds nothing.
    // A row of gaps alone leaves first at L + 1 and the count loop empty.
    if (!settings.EndGapSeparation) {
      while (first <= L && r[first] > kMaxResidueCode) ++first;
      while (last >= first && r[last] > kMaxResidueCode) --last;
    }
    for (int32_t p = first; p <= last; ++p)
      if (r[p] > kMaxResidueCode) ++gaps[p - 1];
  }
  const bool protein = !settings.IsNucleotide;
  std::vector<int32_t> prop(L, 0), hydro(L, 0);
  if (protein && settings.ResidueSpecificPenalty)
    for (int32_t c = 0; c < L; ++c) {
      int32_t sum = 0;
      for (const TCodeRow& r : set.Rows) {
        const int32_t v = Propensity(r[c + 1]);
        if (v >= 0) sum += 180 - v;
      }
      prop[c] = sum / k;
    }
  if (protein && settings.HydrophilicPenalty) {
    for (const TCodeRow& r : set.Rows)
      for (int32_t c = 0; c < L;) {
        if (!Hydrophilic(r[c + 1])) {
          ++c;
          continue;
        }
        int32_t e = c;
        while (e < L && Hydrophilic(r[e + 1])) ++e;
        // Runs shorter than four columns are ignored. A longer one adds 100, so that the integer
        // division by k still leaves at least 1 while one row in a hundred has such a run.
        if (e - c >= 4)
          for (int32_t x = c; x < e; ++x) hydro[x] += 100;
        c = e;
      }
    for (int32_t c = 0; c < L; ++c) hydro[c] = hydro[c] / k;
  }
  // mark holds the gap count of a gapped column, -t for a column t away from a gap block, and 0
  // elsewhere. With d = 4 and a lone gap in column 10, columns 9, 8, 7 and 11, 12, 13 get -1, -2,
  // -3. For d <= 0 no mark is negative, so d never becomes a divisor.
  const int32_t d = settings.GapSeparationDistance;
  std::vector<int32_t> mark(L, 0);
  if (!protein || d <= 0)
    mark = gaps;
  else
    for (int32_t c = 0; c < L; ++c) {
      if (gaps[c] == 0) continue;
      if (c > 0 && gaps[c - 1] > 0) continue;  // inside a block already handled
      for (int32_t t = 1; t < d && c - t >= 0; ++t)
        if (gaps[c - t] == 0) mark[c - t] = -t;
      int32_t e = c;
      while (e < L && gaps[e] > 0) {
        mark[e] = gaps[e];
        ++e;
      }
      for (int32_t t = 1; t < d && e - 1 + t < L && gaps[e - 1 + t] == 0; ++t) mark[e - 1 + t] = -t;
    }
  profile.assign(L + 2, {});
  for (int32_t c = 0; c < L; ++c) {
    int32_t open, ext;
    if (mark[c] > 0) {
      open = static_cast<int32_t>(static_cast<double>(G) * (k - gaps[c]) / k);
      ext = static_cast<int32_t>(X * 0.5);
    } else if (!protein) {
      open = G;
      ext = X;
    } else {
      double factor = 1.0;
      if (settings.HydrophilicPenalty && hydro[c] >= 1)
        factor = 0.5;
      else if (settings.ResidueSpecificPenalty)
        factor = prop[c] / 100.0;
      open = static_cast<int32_t>(G * factor);
      ext = X;
    }
    // With d = 4 the factor is 3.5 right beside a gap and 2.5 three columns away, which
    // discourages new gaps close to old ones.
    if (mark[c] < 0) open = static_cast<int32_t>(open * (2 + 2.0 * (d + mark[c]) / d));
    profile[c + 1][kOpenEntry] = std::max(open, 1);
    profile[c + 1][kExtEntry] = std::max(ext, 1);
  }
  // TProfileGlobal::Align reads these zeros as its boundary flags. Row L is the last real column,
  // so the penalties the loop gave it are replaced here, after the loop.
  profile[0][kOpenEntry] = profile[0][kExtEntry] = 0;
  profile[L][kOpenEntry] = profile[L][kExtEntry] = 0;
  return gaps;
}

namespace {

// The residue codes and the two gap codes. The open and ext entries are left out because they must
// survive the scoring.
constexpr int32_t kProfileCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                     13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 30, 31};

int64_t TotalWeight(const TProfileSet& set) {
  int64_t W = 0;
  for (int32_t w : set.Weights) W += w;
  return W;
}

// Weighted count of each code in column c (0-based).
std::array<int64_t, 32> ColumnCounts(const TProfileSet& set, int32_t c) {
  std::array<int64_t, 32> f{};
  for (size_t i = 0; i < set.Rows.size(); ++i) f[set.Rows[i][c + 1] & 31] += set.Weights[i];
  return f;
}

}  // namespace

// Entry r becomes the weighted mean score of r against the column's codes, scaled by the share of
// rows without a counted gap: one gap in four rows multiplies by 0.75.
void ScoreProfile(TProfile& profile, const TProfileSet& set, const std::vector<int32_t>& gaps,
                  const TScoreMatrix& S) {
  const int32_t L = set.Length;
  const int32_t k = static_cast<int32_t>(set.Rows.size());
  const int64_t W = TotalWeight(set);
  for (int32_t c = 0; c < L; ++c) {
    auto& entry = profile[c + 1];
    if (gaps[c] == k) {
      for (int32_t r = 0; r <= kMaxResidueCode; ++r) entry[r] = S[r][kAlignerGap];
      entry[kAlignerGap] = S[kAlignerGap][kAlignerGap];
      entry[kInputGap] = S[kInputGap][kAlignerGap];
      continue;
    }
    const std::array<int64_t, 32> f = ColumnCounts(set, c);
    const double s = static_cast<double>(k - gaps[c]) / k;
    for (int32_t r : kProfileCodes) {
      int64_t sum = 0;
      for (int32_t x : kProfileCodes) sum += f[x] * S[r][x];
      entry[r] = W == 0 ? 0 : static_cast<int32_t>(static_cast<double>(sum) / W * s);
    }
  }
}

// The tenths are truncated: weight 60 out of 90 gives 6 and the other 30 gives 3, so a column may
// sum to less than 10.
void CountProfile(TProfile& profile, const TProfileSet& set) {
  const int64_t W = TotalWeight(set);
  for (int32_t c = 0; c < set.Length; ++c) {
    auto& entry = profile[c + 1];
    const std::array<int64_t, 32> f = ColumnCounts(set, c);
    for (int32_t r : kProfileCodes) entry[r] = W == 0 ? 0 : static_cast<int32_t>(10.0 * f[r] / W);
  }
}

}  // namespace kest
