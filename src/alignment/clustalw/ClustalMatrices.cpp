/*
 * Turns residue letters into codes and stored lower triangles into the 32 x 32 working matrix the
 * aligner indexes by code. StoredMatrix picks a triangle, ResidueTables says which code each of
 * its rows stands for, and ScoreMatrix combines the two at an integer scale. WeightTransitions has
 * to run after ScoreMatrix, which clears the matrix and fills in the A-A score it reads. The
 * identity and DNA triangles are computed once and then kept.
 */
#include "alignment/clustalw/ClustalMatrices.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace kest {

namespace {

#include "alignment/clustalw/ClustalMatrixTables.inc"

// Laid out row by row like the stored tables: 23 letters give 23 x 24 / 2 = 276 values.
std::vector<int32_t> MakeIdentity() {
  std::vector<int32_t> t;
  for (size_t i = 0; i < kProteinMatrixOrder.size(); ++i)
    for (size_t j = 0; j <= i; ++j) t.push_back(i == j ? 10 : 0);
  return t;
}

// IUPAC bases of a DNA letter as a bit set (A 1, C 2, G 4, T 8); U reads as T, N and X as any base.
int32_t IupacBases(char c) {
  switch (c) {
    case 'A':
      return 1;
    case 'C':
      return 2;
    case 'G':
      return 4;
    case 'T':
    case 'U':
      return 8;
    case 'B':
      return 2 | 4 | 8;
    case 'D':
      return 1 | 4 | 8;
    case 'H':
      return 1 | 2 | 8;
    case 'V':
      return 1 | 2 | 4;
    case 'K':
      return 4 | 8;
    case 'M':
      return 1 | 2;
    case 'R':
      return 1 | 4;
    case 'S':
      return 2 | 4;
    case 'W':
      return 1 | 8;
    case 'Y':
      return 2 | 8;
    default:
      return 15;  // N, X
  }
}

std::vector<int32_t> MakeDNA(bool iub) {
  std::vector<int32_t> t;
  for (size_t i = 0; i < kDNAMatrixOrder.size(); ++i)
    for (size_t j = 0; j <= i; ++j) {
      const char a = kDNAMatrixOrder[i], b = kDNAMatrixOrder[j];
      // Letters that share a base count as a match: R (A or G) against A scores 10, R against Y (C
      // or T) scores -9, and T against U scores 10.
      if (iub)
        t.push_back((IupacBases(a) & IupacBases(b)) ? 10 : -9);
      else {
        // Here only identical plain bases score, so T against U and N against N both give 0.
        const bool base = a == 'A' || a == 'C' || a == 'G' || a == 'T' || a == 'U';
        t.push_back(a == b && base ? 10 : 0);
      }
    }
  return t;
}

TResidueXref MakeXref(std::string_view order) {
  TResidueXref x;
  // Positions past the end of the order stay -1, which ScoreMatrix skips.
  x.fill(-1);
  for (size_t k = 0; k < order.size(); ++k) x[k] = ResidueCode(order[k]);
  return x;
}

}  // namespace

int32_t ResidueCode(char c) {
  if (c == '-') return kInputGap;
  // The cast matters because toupper is undefined for negative char values. A gives 0 and Z 23; J
  // and O are not in the alphabet and give -1.
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto p = kClustalAlphabet.find(u);
  return p == std::string_view::npos || u == '-' ? -1 : static_cast<int32_t>(p);
}

TResidueTables ResidueTables() {
  return {MakeXref(kProteinMatrixOrder), MakeXref(kDNAMatrixOrder)};
}

TStoredMatrix StoredMatrix(TStoredMatrixId id) {
  // Static, because the returned TStoredMatrix only points into these vectors and must stay valid
  // after the call.
  static const std::vector<int32_t> identity = MakeIdentity();
  static const std::vector<int32_t> iub = MakeDNA(true);
  static const std::vector<int32_t> clustalDNA = MakeDNA(false);
  switch (id) {
    case smBlosum30:
      return {kBlosum30, false};
    case smBlosum40:
      return {kBlosum40, false};
    case smBlosum45:
      return {kBlosum45, false};
    case smBlosum62:
      return {kBlosum62, false};
    case smBlosum80:
      return {kBlosum80, false};
    case smPam20:
      return {kPam20, false};
    case smPam60:
      return {kPam60, false};
    case smPam120:
      return {kPam120, false};
    case smPam350:
      return {kPam350, false};
    // Only the 250 member of the Gonnet series is published in a form Debian ships; the others stand in
    // with it.
    case smGonnet80:
    case smGonnet120:
    case smGonnet160:
    case smGonnet250:
    case smGonnet350:
      return {kGonnet250, false};
    case smIdentity:
      return {identity.data(), false};
    case smIUB:
      return {iub.data(), true};
    case smClustalDNA:
      return {clustalDNA.data(), true};
  }
  return {};
}

int32_t ScoreMatrix(const TStoredMatrix& stored, const TResidueXref& xref, int32_t scale, bool keepNegative,
                    TScoreMatrix& S, int32_t& averageMismatch) {
  for (auto& row : S) row.fill(0);
  if (!stored.Values) return -1;
  const int32_t letters =
      static_cast<int32_t>(stored.DNA ? kDNAMatrixOrder.size() : kProteinMatrixOrder.size());
  int32_t m = 0, pos = 0;
  for (int32_t i = 0; i < letters; ++i)
    for (int32_t j = 0; j <= i; ++j, ++pos) {
      const int32_t ci = xref[i], cj = xref[j];
      // The loop header still advances pos for a skipped letter, so the triangle and the letter
      // pair stay in step.
      if (ci < 0 || cj < 0) continue;
      S[ci][cj] = S[cj][ci] = stored.Values[pos] * scale;
      if (i == j) ++m;
    }
  --m;
  int64_t sum = 0;
  for (int32_t i = 0; i <= kMaxResidueCode; ++i)
    for (int32_t j = 0; j < i; ++j) sum += S[i][j];
  // For the 23 protein letters m is 22 here and the divisor 231. The average is taken before any
  // shift, and its sign is turned so that a negative mean mismatch gives a positive number.
  const int64_t divisor = (static_cast<int64_t>(m) * m - m) / 2;
  averageMismatch = divisor > 0 ? static_cast<int32_t>(-(sum / divisor)) : 0;
  if (!keepNegative) {
    int32_t least = 0;
    for (int32_t i = 0; i <= kMaxResidueCode; ++i)
      for (int32_t j = 1; j <= i; ++j) least = std::min(least, S[i][j]);
    if (least < 0)
      for (int32_t i = 0; i < letters; ++i)
        for (int32_t j = 0; j <= i; ++j) {
          const int32_t ci = xref[i], cj = xref[j];
          if (ci < 0 || cj < 0) continue;
          S[ci][cj] -= least;
          // A diagonal entry is a single cell, so it must be shifted only once.
          if (ci != cj) S[cj][ci] -= least;
        }
  }
  // Set after the shift so that gap cells keep fixed scores: 0 against a residue, 1 against
  // another gap of either kind.
  for (int32_t c = 0; c < kAlignerGap; ++c)
    S[c][kAlignerGap] = S[kAlignerGap][c] = S[c][kInputGap] = S[kInputGap][c] = 0;
  S[kAlignerGap][kAlignerGap] = S[kInputGap][kInputGap] = S[kAlignerGap][kInputGap] =
      S[kInputGap][kAlignerGap] = 1;
  return m + 2;
}

void WeightTransitions(TScoreMatrix& S, double transitionWeight) {
  const int32_t A = ResidueCode('A'), C = ResidueCode('C'), G = ResidueCode('G'), T = ResidueCode('T'),
                U = ResidueCode('U');
  // With A-A at 1000, a weight of 0.5 makes every transition 500. T against U is left alone.
  const int32_t v = static_cast<int32_t>(transitionWeight * S[A][A]);
  S[A][G] = S[G][A] = S[C][T] = S[T][C] = S[C][U] = S[U][C] = v;
}

}  // namespace kest
