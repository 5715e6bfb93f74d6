/*
 * Builds the eigenvalue tables from which a model's pair probabilities at a given time come as a
 * sum of exponentials. MakeSpectrum normalizes the frequencies, scales the exchange rates, forms a
 * symmetric matrix similar to the rate matrix and has SymmetricEigen diagonalize it. It then sorts
 * the eigenpairs and weights the vectors by the square roots of the frequencies. Each accessor
 * does this work on its first call and afterwards returns the same table.
 */
#include "distance/AminoModelTables.h"

#include <algorithm>
#include <cmath>

#include "core/AminoModelTables.h"

namespace kest {

namespace {

constexpr int N = 20;

// Cyclic Jacobi rotations of a symmetric matrix: a ends diagonal (the eigenvalues), the columns of v hold
// the eigenvectors.
void SymmetricEigen(double a[N][N], double v[N][N]) {
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) v[i][j] = i == j ? 1 : 0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0, diag = 0;
    for (int i = 0; i < N; ++i) {
      diag += a[i][i] * a[i][i];
      for (int j = i + 1; j < N; ++j) off += a[i][j] * a[i][j];
    }
    // Both sums are of squares, so the test is relative to the matrix's own size; the sweep limit
    // ends the loop even if it is not met.
    if (off <= 1e-34 * diag) return;
    for (int p = 0; p < N; ++p)
      for (int q = p + 1; q < N; ++q) {
        if (a[p][q] == 0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        // The smaller root for the tangent keeps the rotation within 45 degrees. Diagonals 2 and 2
        // with off-diagonal 1 give theta 0, t 1 and the eigenvalues 1 and 3.
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < N; ++k) {
          const double kp = a[k][p], kq = a[k][q];
          a[k][p] = c * kp - s * kq;
          a[k][q] = s * kp + c * kq;
        }
        for (int k = 0; k < N; ++k) {
          const double pk = a[p][k], qk = a[q][k];
          a[p][k] = c * pk - s * qk;
          a[q][k] = s * pk + c * qk;
        }
        for (int k = 0; k < N; ++k) {
          const double kp = v[k][p], kq = v[k][q];
          v[k][p] = c * kp - s * kq;
          v[k][q] = s * kp + c * kq;
        }
      }
  }
}

// Q[x][y] = S[x][y] pi[y] at a mean rate of 0.01; B = Pi^(1/2) Q Pi^(-1/2) is symmetric, B = V diag(lambda)
// V^T, and U[i][x] = sqrt(pi[x]) V[x][i].
TAminoSpectrum MakeSpectrum(const TAminoModelTable& table) {
  double pi[N], sum = 0;
  for (int x = 0; x < N; ++x) sum += table.Freq[x];
  for (int x = 0; x < N; ++x) pi[x] = table.Freq[x] / sum;
  double rate = 0;
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < N; ++y)
      if (x != y) rate += pi[x] * AminoExchange(table, x, y) * pi[y];
  const double scale = 0.01 / rate;
  double b[N][N], v[N][N];
  for (int x = 0; x < N; ++x) {
    double row = 0;
    for (int y = 0; y < N; ++y)
      if (y != x) {
        b[x][y] = scale * AminoExchange(table, x, y) * std::sqrt(pi[x] * pi[y]);
        row += scale * AminoExchange(table, x, y) * pi[y];
      }
    // Each row of Q sums to zero, and the similarity transform leaves the diagonal as it is.
    b[x][x] = -row;
  }
  SymmetricEigen(b, v);
  int order[N];
  for (int i = 0; i < N; ++i) order[i] = i;
  // Descending order puts the zero eigenvalue first, since the others are negative; the exact
  // values set for index 0 below rely on this.
  std::sort(order, order + N, [&](int i, int j) { return b[i][i] > b[j][j]; });
  TAminoSpectrum s{};
  for (int i = 0; i < N; ++i) {
    s.Lambda[i] = b[order[i]][order[i]];
    for (int x = 0; x < N; ++x) s.U[i][x] = std::sqrt(pi[x]) * v[x][order[i]];
  }
  // The stationary vector exactly.
  s.Lambda[0] = 0;
  // An eigenvector's sign is arbitrary, so the computed row could be the negated frequencies.
  for (int x = 0; x < N; ++x) s.U[0][x] = pi[x];
  return s;
}

}  // namespace

// The local static is initialized once even when several threads call first, and the reference
// stays valid until the program ends.
const TAminoSpectrum& DayhoffSpectrum() {
  static const TAminoSpectrum s = MakeSpectrum(DayhoffAminoModel);
  return s;
}

const TAminoSpectrum& JttSpectrum() {
  static const TAminoSpectrum s = MakeSpectrum(JttAminoModel);
  return s;
}

}  // namespace kest
