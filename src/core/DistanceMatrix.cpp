/*
 * Allocates, releases, copies and rearranges matrices held as a table of separately allocated
 * rows. Storage comes from calloc through AllocRow and AllocTable and goes back through free, so
 * it must not be mixed with new and delete. The caller has to pass the same n to the release as to
 * the allocation, and a full flag that matches the layout. When memory runs out, NewDistMatrix
 * raises EKestError, while the square and array allocators raise std::bad_alloc.
 */
#include "core/DistanceMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "core/KestErrors.h"
#include "core/UIServices.h"

namespace kest {

namespace {

double* AllocRow(std::size_t count) {
  // calloc may return null for a zero count, which callers would take for a lack of memory, so at
  // least one element is requested.
  return static_cast<double*>(std::calloc(count == 0 ? 1 : count, sizeof(double)));
}

PDistanceMatrix AllocTable(int n) {
  return static_cast<PDistanceMatrix>(std::calloc(n <= 0 ? 1 : static_cast<std::size_t>(n), sizeof(double*)));
}

void FreeRows(PDistanceMatrix& m, int n) {
  if (m == nullptr) return;
  for (int i = 0; i < n; ++i) std::free(m[i]);
  std::free(m);
  m = nullptr;
}

}  // namespace

PDistanceMatrix NewDistMatrix(int n, bool full) {
  PDistanceMatrix m = AllocTable(n);
  if (m == nullptr) throw EKestError("Out of memory allocating a distance matrix");
  for (int i = 0; i < n; ++i) {
    m[i] = AllocRow(full ? static_cast<std::size_t>(n) : static_cast<std::size_t>(i) + 1);
    if (m[i] == nullptr) {
      // Only rows 0 to i - 1 exist at this point; they and the table are released before the
      // exception leaves.
      FreeRows(m, i);
      throw EKestError("Out of memory allocating a distance matrix");
    }
  }
  return m;
}

void FreeDistMatrix(PDistanceMatrix& m, int n) {
  FreeRows(m, n);
}

void CopyDistMatrix(int n, PDistanceMatrix target, PDistanceMatrix source, bool full) {
  for (int i = 0; i < n; ++i) {
    const int cols = full ? n : i;
    for (int j = 0; j < cols; ++j) target[i][j] = source[i][j];
  }
}

PDistanceMatrix NewSquareMatrix(int n) {
  PDistanceMatrix m = AllocTable(n);
  if (m == nullptr) throw std::bad_alloc();
  for (int i = 0; i < n; ++i) {
    m[i] = AllocRow(static_cast<std::size_t>(n));
    if (m[i] == nullptr) {
      FreeRows(m, i);
      throw std::bad_alloc();
    }
  }
  return m;
}

void CopySquareMatrix(PDistanceMatrix source, PDistanceMatrix target, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) target[i][j] = source[i][j];
}

void FreeSquareMatrix(PDistanceMatrix& m, int n) {
  FreeRows(m, n);
}

double* NewDoubleArray(int n) {
  double* a = AllocRow(n <= 0 ? 1 : static_cast<std::size_t>(n));
  if (a == nullptr) throw std::bad_alloc();
  return a;
}

void FreeDoubleArray(double*& a) {
  // The caller's pointer is cleared, so a repeated call frees null, which does nothing.
  std::free(a);
  a = nullptr;
}

void SqrtMatrix(PDistanceMatrix m, int n, bool full) {
  for (int i = 0; i < n; ++i) {
    m[i][i] = -1.0;
    for (int j = 0; j < i; ++j) {
      // Zero and negative entries stay as they are, so sqrt is never given a negative number.
      if (m[i][j] > 0) m[i][j] = std::sqrt(m[i][j]);
      // The flag is tested first because a lower-triangle row ends at its diagonal and m[j][i]
      // would lie past it.
      if (full && m[j][i] > 0) m[j][i] = std::sqrt(m[j][i]);
    }
  }
}

void SqrtArray(double* a, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] > 0) a[i] = std::sqrt(a[i]);
}

// The value of a pair sits at the row of its larger index, so the partners of lo and hi fall into
// three ranges. With n = 5, a = 1, b = 3 the swaps are [3][0] with [1][0], [3][2] with [2][1], and
// [4][3] with [4][1]; [3][1] is not touched.
void SwapTaxaLower(PDistanceMatrix m, int n, int a, int b) {
  if (a == b) return;
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  for (int c = 0; c < lo; ++c) std::swap(m[hi][c], m[lo][c]);
  for (int k = lo + 1; k < hi; ++k) std::swap(m[hi][k], m[k][lo]);
  for (int r = hi + 1; r < n; ++r) std::swap(m[r][hi], m[r][lo]);
}

// Repeats each lower-triangle swap on the mirrored cells, so a symmetric matrix stays symmetric.
// It needs full rows.
void SwapTaxaSquare(PDistanceMatrix m, int n, int a, int b) {
  if (a == b) return;
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  for (int c = 0; c < lo; ++c) {
    std::swap(m[hi][c], m[lo][c]);
    std::swap(m[c][hi], m[c][lo]);
  }
  for (int k = lo + 1; k < hi; ++k) {
    std::swap(m[hi][k], m[k][lo]);
    std::swap(m[k][hi], m[lo][k]);
  }
  for (int r = hi + 1; r < n; ++r) {
    std::swap(m[r][hi], m[r][lo]);
    std::swap(m[hi][r], m[lo][r]);
  }
}

void QuickSortExtended(TArrayOfExt& values, int low, int high) {
  if (low >= high) return;
  // Ascending order is unique up to equal values, so an introsort gives the same array as a plain quicksort
  // without its quadratic worst case (organ-pipe input). NaN goes last, which keeps the order well defined.
  std::sort(values.begin() + low, values.begin() + high + 1,
            [](Extended a, Extended b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
}

std::vector<std::string> Int2DArrayToStrings(const T2DArrayOfInteger& a, const std::string& title) {
  std::vector<std::string> lines;
  // An empty array yields no lines at all, not even the title.
  if (a.empty()) return lines;
  try {
    lines.push_back(title);
    char buf[32];
    for (std::size_t r = 0; r < a.size(); ++r) {
      std::snprintf(buf, sizeof buf, "%4d\t", static_cast<int>(r + 1));
      std::string line = buf;
      for (int32_t v : a[r]) {
        std::snprintf(buf, sizeof buf, "%4d\t", v);
        line += buf;
      }
      // Trims the padding before the row number and the tab after the last value; tabs between
      // values remain.
      const auto first = line.find_first_not_of(" \t");
      const auto last = line.find_last_not_of(" \t");
      lines.push_back(first == std::string::npos ? std::string() : line.substr(first, last - first + 1));
    }
  } catch (const std::exception& e) {
    // A failure is shown to the user instead of passed on, and the lines finished so far are
    // returned.
    UI().ShowErrorMessage(std::string("Failed to export 2D array of double: ") + e.what());
  }
  return lines;
}

}  // namespace kest
