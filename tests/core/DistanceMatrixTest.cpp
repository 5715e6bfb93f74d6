/*
 * Checks the allocation, copying, square-root, relabelling and sorting routines for distance
 * matrices, and a formatter for integer tables, against hand-written values or a simple reference.
 * Matrices come in two shapes, a lower triangle whose row i ends at the diagonal and a full
 * square, and the boolean given to several routines picks the shape, true meaning full. FillLower
 * gives the cells distinct values and Pair reads a triangle with its indices in either order, so
 * the swap test can work out what each cell must hold afterwards. Tests share no matrices; each
 * builds its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/DistanceMatrix.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

// Lower triangle with M[i][j] = 10 * i + j (diagonal i * 11).
void FillLower(PDistanceMatrix m, int n) {
  // At the sizes used here, up to 6, no two cells are equal, so a value that lands in the wrong
  // cell shows up.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) m[i][j] = 10 * i + j;
}

// A lower triangle has no cells right of the diagonal, so the larger index must be the row:
// Pair(m, 1, 4) reads m[4][1], which FillLower sets to 41.
double Pair(PDistanceMatrix m, int i, int j) {
  return i >= j ? m[i][j] : m[j][i];
}

}  // namespace

TEST(DistanceMatrix, NewMatricesAreZeroAndShaped) {
  PDistanceMatrix lower = NewDistMatrix(3, false);
  PDistanceMatrix full = NewDistMatrix(3, true);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j <= i; ++j) EXPECT_EQ(lower[i][j], 0.0);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(full[i][j], 0.0);
  }
  // Row i of the lower shape holds exactly i + 1 values: writing them all is clean under the sanitiser.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) lower[i][j] = 1.0;
  FreeDistMatrix(lower, 3);
  FreeDistMatrix(full, 3);
  // Freeing also resets the caller's variable, which is why the same variable can be passed again
  // below.
  EXPECT_EQ(lower, nullptr);
  FreeDistMatrix(lower, 3);  // null is ignored

  PDistanceMatrix sq = NewSquareMatrix(4);
  double* arr = NewDoubleArray(5);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(sq[i][j], 0.0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(arr[i], 0.0);
  FreeSquareMatrix(sq, 4);
  EXPECT_EQ(sq, nullptr);
  FreeDoubleArray(arr);
}

TEST(DistanceMatrix, CopyLowerLeavesTheDiagonalAndCopyFullCopiesAll) {
  TDistMatrixGuard src(4, false), dst(4, false);
  FillLower(src.Get(), 4);
  // FillLower never produces -7, so a copy that touched the diagonal would show up as 0, 11, 22 or
  // 33.
  for (int i = 0; i < 4; ++i) dst[i][i] = -7;
  CopyDistMatrix(4, dst.Get(), src.Get(), false);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dst[i][i], -7);
    for (int j = 0; j < i; ++j) EXPECT_EQ(dst[i][j], src[i][j]);
  }

  TDistMatrixGuard fsrc(3, true), fdst(3, true);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) fsrc[i][j] = i * 3 + j;
  CopyDistMatrix(3, fdst.Get(), fsrc.Get(), true);
  PDistanceMatrix sq = NewSquareMatrix(3);
  // The argument order differs between the two copies: CopyDistMatrix takes the destination before
  // the source, CopySquareMatrix the source first.
  CopySquareMatrix(fdst.Get(), sq, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(sq[i][j], i * 3 + j);
  FreeSquareMatrix(sq, 3);
}

TEST(DistanceMatrix, SqrtMatrixGivesStandardErrors) {
  TDistMatrixGuard m(3, true);
  // The off-diagonal values cover the three cases: positive ones are replaced by their root (9
  // gives 3), while zero and negative ones stay as they are (-0.25). The diagonal becomes -1
  // whatever it held.
  const double v[3][3] = {{4, 9, -1}, {16, 2, 0}, {-0.25, 25, 3}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = v[i][j];
  SqrtMatrix(m.Get(), 3, true);
  const double want[3][3] = {{-1, 3, -1}, {4, -1, 0}, {-0.25, 5, -1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(m[i][j], want[i][j]) << i << "," << j;

  // All cells start at 9, so the different results come from position alone: 3 off the diagonal,
  // -1 on it.
  TDistMatrixGuard lower(2, false);
  lower[0][0] = 9;
  lower[1][0] = 9;
  lower[1][1] = 9;
  SqrtMatrix(lower.Get(), 2, false);
  EXPECT_EQ(lower[0][0], -1);
  EXPECT_EQ(lower[1][0], 3);
  EXPECT_EQ(lower[1][1], -1);

  // A plain array has no diagonal, so entry 0 is rooted like the others; -4 is kept instead of
  // turning into NaN.
  double a[4] = {4, 0, -4, 2.25};
  SqrtArray(a, 4);
  EXPECT_EQ(a[0], 2);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(a[2], -4);
  EXPECT_EQ(a[3], 1.5);
}

TEST(DistanceMatrix, SwapTaxaRelabelsEveryPair) {
  const int n = 6;
  // Swapping a and b is a relabelling: the new distance of (i, j) is the old one of (p(i), p(j)).
  const std::pair<int, int> swaps[] = {{1, 4}, {4, 1}, {0, 5}, {2, 3}, {3, 3}, {0, 1}};
  // The pairs cover both argument orders, the first and last taxon, neighbours, and a taxon
  // swapped with itself, which must change nothing.
  for (auto [a, b] : swaps) {
    TDistMatrixGuard orig(n, false), lower(n, false), full(n, true);
    FillLower(orig.Get(), n);
    FillLower(lower.Get(), n);
    // The lower half repeats orig and the upper half mirrors it plus 0.5: full[4][1] is 41 and
    // full[1][4] is 41.5.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) full[i][j] = (i == j) ? i * 11 : Pair(orig.Get(), i, j) + (i < j ? 0.5 : 0);
    SwapTaxaLower(lower.Get(), n, a, b);
    SwapTaxaSquare(full.Get(), n, a, b);
    // With a = 1 and b = 4, cell (4, 2) must now hold the old distance of (1, 2), which is 21.
    // Cell (4, 1) maps to (1, 4), the same pair, and keeps 41.
    auto p = [&](int i) { return i == a ? b : (i == b ? a : i); };
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(lower[i][i], orig[i][i]) << "diagonal stays";
      EXPECT_EQ(full[i][i], orig[i][i]);
      for (int j = 0; j < i; ++j) {
        EXPECT_EQ(lower[i][j], Pair(orig.Get(), p(i), p(j))) << a << "<->" << b << " at " << i << "," << j;
        // Upper half carries the +0.5 mark of the original upper half, so halves do not mix.
        EXPECT_EQ(full[i][j], Pair(orig.Get(), p(i), p(j)));
        EXPECT_EQ(full[j][i], Pair(orig.Get(), p(i), p(j)) + 0.5);
      }
    }
    // Swapping again restores the matrix.
    SwapTaxaLower(lower.Get(), n, b, a);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) EXPECT_EQ(lower[i][j], orig[i][j]);
  }
}

TEST(DistanceMatrix, QuickSortExtended) {
  const std::vector<std::vector<double>> cases = {
      {}, {5}, {2, 2, 2, 2}, {3, 1, 2}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {1, -1, 1, -1, 0, 0.5, -0.5, 1e9}};
  for (const auto& c : cases) {
    std::vector<double> v = c;
    // Both bounds are inclusive, so an empty vector would give a high of -1; the call is skipped
    // for it.
    if (!v.empty()) QuickSortExtended(v, 0, static_cast<int>(v.size()) - 1);
    std::vector<double> want = c;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(v, want);
  }
  // Only the range [low, high] moves.
  std::vector<double> v = {9, 5, 4, 3, 0};
  QuickSortExtended(v, 1, 3);
  EXPECT_EQ(v, (std::vector<double>{9, 3, 4, 5, 0}));
  // Organ-pipe input, the worst case of a middle-pivot quicksort, sorts quickly.
  std::vector<double> big;
  // The values climb from 0 to 99999, then fall from 100000 to 1, so nearly every value occurs
  // twice.
  for (int i = 0; i < 200000; ++i) big.push_back(i < 100000 ? i : 200000 - i);
  QuickSortExtended(big, 0, static_cast<int>(big.size()) - 1);
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
  // NaN goes last instead of breaking the order.
  std::vector<double> withNan = {3, std::nan(""), 1, 2};
  QuickSortExtended(withNan, 0, 3);
  EXPECT_EQ(withNan[0], 1);
  EXPECT_EQ(withNan[2], 3);
  EXPECT_TRUE(std::isnan(withNan[3]));
}

TEST(DistanceMatrix, Int2DArrayToStrings) {
  // An empty table gives no lines at all, not even the title.
  EXPECT_TRUE(Int2DArrayToStrings({}, "T").empty());
  // Rows are numbered from 1, and values are right-aligned to four characters after a tab. Four is
  // a minimum width: 12345 is printed whole.
  const auto lines = Int2DArrayToStrings({{1, 22, -3}, {1000, 5, 12345}}, "Counts");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Counts");
  EXPECT_EQ(lines[1], "1\t   1\t  22\t  -3");
  EXPECT_EQ(lines[2], "2\t1000\t   5\t12345");
}

}  // namespace kest
