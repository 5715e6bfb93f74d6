/*
 * Inverts square matrices and finds their eigenvalues and eigenvectors, working on an inclusive
 * index range lo..hi. JacobiEigen handles symmetric input by plane rotations. General real input
 * goes through EigenGeneral, which runs Balance, ElmHes, ElTran, Hqr2 and BalBak in that order;
 * the steps hand on their results in the overwritten matrix, the range low..igh and the scale and
 * index vectors, so none can be moved. EigenDecomposeReal works on a copy, accepts only real
 * eigenvalues and inverts the vector matrix with InvertMatrix. The numerical routines report
 * failure by a status value, which EigenDecomposeReal turns into an EKestError.
 */
#include "ml/matrix/ExtMatrix.h"

#include <algorithm>
#include <cmath>

#include "core/KestErrors.h"

namespace kest {

// A negative n counts as 0. The old contents are lost even if the size stays the same, because
// assign overwrites each entry with zero.
void TExtMatrix::Resize(int n) {
  FN = n > 0 ? n : 0;
  FData.assign(static_cast<size_t>(FN) * FN, 0.0);
}

void TExtMatrix::Clear() {
  FN = 0;
  FData.clear();
  // clear alone keeps the capacity; this asks the vector to give the memory back.
  FData.shrink_to_fit();
}

void NewExtMatrix(TExtMatrix& M, int n) {
  M.Resize(n);
}

void FreeExtMatrix(TExtMatrix& M, int /*n*/) {
  if (!M.IsNil()) M.Clear();
}

// Dest must already reach index hi; entries outside the block lo..hi keep their values.
void CopyExtMatrix(TExtMatrix& Dest, const TExtMatrix& Src, int lo, int hi) {
  for (int i = lo; i <= hi; ++i)
    for (int j = lo; j <= hi; ++j) Dest[i][j] = Src[i][j];
}

void SwapExt(Extended& a, Extended& b) {
  std::swap(a, b);
}

void SwapColumns(int c1, int c2, TExtMatrix& M, int lo, int hi) {
  for (int r = lo; r <= hi; ++r) std::swap(M[r][c1], M[r][c2]);
}

void SwapRows(int r1, int r2, TExtMatrix& M, int lo, int hi) {
  for (int c = lo; c <= hi; ++c) std::swap(M[r1][c], M[r2][c]);
}

// Gauss-Jordan elimination in place, with the pivot searched in the whole remaining block. On
// failure it returns the 1-based step that found no pivot, and B is left partly eliminated. For
// [[0, 2], [4, 0]] the first pivot is 4, so the rows are exchanged; elimination gives diag(0.25,
// 0.5), and exchanging the columns back gives the inverse [[0, 0.25], [0.5, 0]].
int InvertMatrix(const TExtMatrix& A, int lo, int hi, TExtMatrix& B) {
  constexpr Extended kTinyPivot = 1.42108e-14;
  const size_t count = static_cast<size_t>(hi + 1);
  std::vector<int> prow(count, 0), pcol(count, 0);
  std::vector<Extended> factor(count, 0.0);
  CopyExtMatrix(B, A, lo, hi);

  int status = kMatrixOk;
  int last = lo - 1;
  for (int i = lo; i <= hi; ++i) {
    int pr = i, pc = i;
    Extended best = std::fabs(B[i][i]);
    for (int r = i; r <= hi; ++r)
      for (int c = i; c <= hi; ++c)
        if (std::fabs(B[r][c]) > best) {
          best = std::fabs(B[r][c]);
          pr = r;
          pc = c;
        }
    // Written so that a NaN pivot stops the elimination too.
    if (!(best >= kTinyPivot)) {
      status = i - lo + 1;
      break;
    }
    prow[i] = pr;
    pcol[i] = pc;
    if (pr != i) SwapRows(pr, i, B, lo, hi);
    if (pc != i) SwapColumns(pc, i, B, lo, hi);
    last = i;

    const Extended pivot = B[i][i];
    // Column i is saved in factor and replaced by the unit column. The same row operations then
    // turn that column into a part of the inverse, so no second matrix is needed.
    for (int j = lo; j <= hi; ++j) {
      factor[j] = (j == i) ? 0.0 : B[j][i];
      B[j][i] = (j == i) ? 1.0 : 0.0;
    }
    for (int c = lo; c <= hi; ++c) B[i][c] /= pivot;
    for (int j = lo; j <= hi; ++j) {
      if (j == i || factor[j] == 0.0) continue;
      for (int c = lo; c <= hi; ++c) B[j][c] -= factor[j] * B[i][c];
    }
  }

  // A row exchange in the input is a column exchange in the inverse and the reverse, so pcol moves
  // rows and prow moves columns. They are undone last to first, starting from the last step that
  // had a pivot.
  for (int j = last; j >= lo; --j)
    if (pcol[j] != j) SwapRows(pcol[j], j, B, lo, hi);
  for (int j = last; j >= lo; --j)
    if (prow[j] != j) SwapColumns(prow[j], j, B, lo, hi);
  return status;
}

namespace {

// Square root of a * a + b * b with the larger magnitude factored out, so the squares cannot
// overflow on their own. For 3 and 4 the ratio is 0.75 and the result 4 * 1.25 = 5. The early
// return avoids 0 / 0.
Extended Pythag(Extended a, Extended b) {
  const Extended p = std::max(std::fabs(a), std::fabs(b));
  const Extended q = std::min(std::fabs(a), std::fabs(b));
  if (p == 0.0) return 0.0;
  const Extended r = q / p;
  return p * std::sqrt(1.0 + r * r);
}

Extended SignOf(Extended x) {
  return x >= 0.0 ? 1.0 : -1.0;
}

// The magnitude of b with the sign of a, where any zero a counts as positive.
Extended SignTransfer(Extended a, Extended b) {
  return a >= 0.0 ? std::fabs(b) : -std::fabs(b);
}

// Divides ar + i ai by br + i bi, scaled by s to keep the squares in range. The inputs are taken
// by value, so cr and ci may be the cells they came from, as in Hqr2.
void ComplexDiv(Extended ar, Extended ai, Extended br, Extended bi, Extended& cr, Extended& ci) {
  const Extended s = std::fabs(br) + std::fabs(bi);
  const Extended ars = ar / s, ais = ai / s, brs = br / s, bis = bi / s;
  const Extended d = brs * brs + bis * bis;
  cr = (ars * brs + ais * bis) / d;
  ci = (ais * brs - ars * bis) / d;
}

}  // namespace

// Diagonalises a symmetric matrix by zeroing the largest off-diagonal entry again and again. Only
// the diagonal and upper triangle of A are read, and they are overwritten. The columns of V belong
// to D, which is sorted from largest to smallest. D and V are filled even when the result is 1,
// for too many rotations or a value that is not finite.
int JacobiEigen(TExtMatrix& A, int lo, int hi, int MaxIter, Extended Tol, TExtMatrix& V,
                std::vector<Extended>& D) {
  if (static_cast<int>(D.size()) < hi + 1) D.resize(static_cast<size_t>(hi + 1));
  for (int i = lo; i <= hi; ++i)
    for (int j = lo; j <= hi; ++j) V[i][j] = (i == j) ? 1.0 : 0.0;

  // The squared norm of the whole matrix, with each upper entry counted twice. Rotations preserve
  // it, so it is computed once.
  Extended total = 0.0;
  for (int i = lo; i <= hi; ++i) {
    total += A[i][i] * A[i][i];
    for (int j = i + 1; j <= hi; ++j) total += 2.0 * A[i][j] * A[i][j];
  }

  bool converged = false;
  int rotations = 0;
  for (;;) {
    // p stays -1 if no off-diagonal magnitude exceeds 0. The test below then stops before
    // dividing, which a zero matrix needs because its total is 0.
    int p = -1, q = -1;
    Extended biggest = 0.0, off = 0.0;
    for (int i = lo; i <= hi; ++i)
      for (int j = i + 1; j <= hi; ++j) {
        off += A[i][j] * A[i][j];
        if (std::fabs(A[i][j]) > biggest) {
          biggest = std::fabs(A[i][j]);
          p = i;
          q = j;
        }
      }
    // The tolerance bounds the off-diagonal norm relative to the matrix norm; bounding its square instead
    // would leave eigenvectors accurate to only about the square root of the tolerance.
    if (p < 0 || std::sqrt(2.0 * off / total) < Tol) {
      converged = true;
      break;
    }
    // MaxIter limits single rotations, not sweeps over the matrix.
    if (rotations >= MaxIter) break;

    Extended c, s;
    const Extended d = A[p][p] - A[q][q];
    if (d == 0.0) {
      c = 0.70710678118654752440;
      s = c * SignOf(A[p][q]);
    } else {
      // Takes the smaller rotation angle, with c at least about 0.707. With diagonal 4 and 1 and
      // off-diagonal 2, d = 3, t = 4 and r = 5, so c * c = 0.8 and s * s = 0.2; the diagonal
      // becomes 5 and 0.
      const Extended t = 2.0 * A[p][q] * SignOf(d);
      const Extended r = Pythag(std::fabs(d), t);
      c = std::sqrt(0.5 * (1.0 + std::fabs(d) / r));
      s = 0.5 * t / (r * c);
    }

    for (int k = lo; k <= hi; ++k) {
      const Extended vp = V[k][p], vq = V[k][q];
      V[k][p] = c * vp + s * vq;
      V[k][q] = c * vq - s * vp;
    }
    // Only the upper triangle is kept up to date, so the partner entries of p and q lie in
    // different places for k before p, between p and q, and after q. The three loops pick the
    // stored cell in each case.
    for (int k = lo; k < p; ++k) {
      const Extended ap = A[k][p], aq = A[k][q];
      A[k][p] = c * ap + s * aq;
      A[k][q] = c * aq - s * ap;
    }
    for (int k = p + 1; k < q; ++k) {
      const Extended ap = A[p][k], aq = A[k][q];
      A[p][k] = c * ap + s * aq;
      A[k][q] = c * aq - s * ap;
    }
    for (int k = q + 1; k <= hi; ++k) {
      const Extended ap = A[p][k], aq = A[q][k];
      A[p][k] = c * ap + s * aq;
      A[q][k] = c * aq - s * ap;
    }

    const Extended apq = A[p][q], app = A[p][p], aqq = A[q][q];
    const Extended x = 2.0 * c * s * apq;
    A[p][p] = c * c * app + s * s * aqq + x;
    A[q][q] = s * s * app + c * c * aqq - x;
    // Set to exactly zero, as computing it would leave a rounding residue.
    A[p][q] = 0.0;
    ++rotations;
  }

  for (int i = lo; i <= hi; ++i) D[i] = A[i][i];
  for (int i = lo; i < hi; ++i) {
    int k = i;
    for (int j = i + 1; j <= hi; ++j)
      if (D[j] > D[k]) k = j;
    if (k != i) {
      SwapExt(D[i], D[k]);
      SwapColumns(i, k, V, lo, hi);
    }
  }
  // An eigenvector's sign is arbitrary; this makes its first entry non-negative. A column that
  // starts with 0 is left as it is.
  for (int j = lo; j <= hi; ++j)
    if (V[lo][j] < 0.0)
      for (int k = lo; k <= hi; ++k) V[k][j] = -V[k][j];

  bool finite = true;
  for (int i = lo; i <= hi && finite; ++i) {
    if (!std::isfinite(D[i])) finite = false;
    for (int j = lo; j <= hi; ++j)
      if (!std::isfinite(V[i][j])) finite = false;
  }
  return (converged && finite) ? kMatrixOk : 1;
}

// Permutes isolated eigenvalues to the ends of the matrix, then scales the block low..igh so that
// its row and column norms come closer. Outside that block Scale[i] records the index exchanged
// with i, which BalBak needs to restore the order. Factors are powers of two, so scaling adds no
// rounding error while values stay in range.
void Balance(TExtMatrix& A, int lo, int hi, int& low, int& igh, std::vector<Extended>& Scale) {
  constexpr Extended radix = 2.0;
  constexpr Extended b2 = radix * radix;
  if (static_cast<int>(Scale.size()) < hi + 1) Scale.resize(static_cast<size_t>(hi + 1));
  int k = lo, l = hi;

  // Records the exchange of row and column j with m and applies it to the unisolated part.
  auto exchange = [&](int j, int m) {
    Scale[m] = j;
    if (j == m) return;
    // The cells left out are zero in both columns or both rows: isolated rows past l have zeros
    // left of the diagonal, and isolated columns before k have zeros below it.
    for (int i = lo; i <= l; ++i) std::swap(A[i][j], A[i][m]);
    for (int i = k; i <= hi; ++i) std::swap(A[j][i], A[m][i]);
  };

  // Rows that isolate an eigenvalue go down to l.
  bool again = true;
  while (again) {
    again = false;
    for (int j = l; j >= lo; --j) {
      bool isolated = true;
      for (int i = lo; i <= l; ++i)
        if (i != j && A[j][i] != 0.0) {
          isolated = false;
          break;
        }
      if (!isolated) continue;
      exchange(j, l);
      if (l == lo) {
        low = k;
        igh = l;
        return;
      }
      // Dropping a row and column can isolate another row, so the scan starts again on the smaller
      // block.
      --l;
      again = true;
      break;
    }
  }
  // Columns that isolate an eigenvalue go left to k.
  again = true;
  while (again) {
    again = false;
    for (int j = k; j <= l; ++j) {
      bool isolated = true;
      for (int i = k; i <= l; ++i)
        if (i != j && A[i][j] != 0.0) {
          isolated = false;
          break;
        }
      if (!isolated) continue;
      exchange(j, k);
      ++k;
      again = true;
      break;
    }
  }

  for (int i = k; i <= l; ++i) Scale[i] = 1.0;
  bool noconv = true;
  while (noconv) {
    noconv = false;
    for (int i = k; i <= l; ++i) {
      Extended c = 0.0, r = 0.0;
      for (int j = k; j <= l; ++j) {
        if (j == i) continue;
        c += std::fabs(A[j][i]);
        r += std::fabs(A[i][j]);
      }
      // A zero norm would keep one of the loops below running without end.
      if (c == 0.0 || r == 0.0) continue;
      Extended g = r / radix;
      Extended f = 1.0;
      const Extended s = c + r;
      // c carries the square of f, so (c + r) / f below is the norm sum after scaling. For c = 1
      // and r = 64, f reaches 8 and c reaches 64; the sum drops from 65 to 16.
      while (c < g) {
        f *= radix;
        c *= b2;
      }
      g = r * radix;
      while (c >= g) {
        f /= radix;
        c /= b2;
      }
      // A change must save more than 5 percent, otherwise small gains would keep the passes going.
      if ((c + r) / f >= 0.95 * s) continue;
      g = 1.0 / f;
      Scale[i] *= f;
      noconv = true;
      // Row and column get inverse factors, also outside the active block, so that the eigenvalues
      // stay the same.
      for (int j = k; j <= hi; ++j) A[i][j] *= g;
      for (int j = lo; j <= l; ++j) A[j][i] *= f;
    }
  }
  low = k;
  igh = l;
}

// Reduces the block to upper Hessenberg form by elimination. The multipliers stay in the cells
// they clear and Int keeps the pivot rows; ElTran rebuilds the transformation from both.
void ElmHes(TExtMatrix& A, int lo, int hi, int low, int igh, std::vector<int>& Int) {
  if (static_cast<int>(Int.size()) < hi + 1) Int.resize(static_cast<size_t>(hi + 1));
  for (int m = low + 1; m <= igh - 1; ++m) {
    const int mm1 = m - 1;
    Extended x = 0.0;
    int i = m;
    // Taking the largest entry as pivot keeps the multipliers at most 1 in magnitude.
    for (int j = m; j <= igh; ++j)
      if (std::fabs(A[j][mm1]) > std::fabs(x)) {
        x = A[j][mm1];
        i = j;
      }
    Int[m] = i;
    if (i != m) {
      for (int j = mm1; j <= hi; ++j) std::swap(A[i][j], A[m][j]);
      for (int j = lo; j <= igh; ++j) std::swap(A[j][i], A[j][m]);
    }
    if (x == 0.0) continue;
    for (int r = m + 1; r <= igh; ++r) {
      Extended y = A[r][mm1];
      if (y == 0.0) continue;
      y /= x;
      A[r][mm1] = y;
      // Subtracting from row r and adding to column m are inverse operations on the two sides of
      // A, so the eigenvalues do not change.
      for (int j = m; j <= hi; ++j) A[r][j] -= y * A[m][j];
      for (int j = lo; j <= igh; ++j) A[j][m] += y * A[j][r];
    }
  }
}

// Starts from the identity and applies the steps of ElmHes from last to first. The multipliers of
// step mp lie one column to the left, in column mp - 1 of A.
void ElTran(const TExtMatrix& A, int lo, int hi, int low, int igh, const std::vector<int>& Int,
            TExtMatrix& Z) {
  for (int i = lo; i <= hi; ++i)
    for (int j = lo; j <= hi; ++j) Z[i][j] = (i == j) ? 1.0 : 0.0;
  for (int mp = igh - 1; mp >= low + 1; --mp) {
    for (int i = mp + 1; i <= igh; ++i) Z[i][mp] = A[i][mp - 1];
    const int i = Int[mp];
    if (i == mp) continue;
    for (int j = mp; j <= igh; ++j) {
      Z[mp][j] = Z[i][j];
      Z[i][j] = 0.0;
    }
    Z[i][mp] = 1.0;
  }
}

// Finds the eigenvalues by double-shift QR steps and then the vectors. Z must come in holding the
// transformation from ElTran and goes out holding the vectors; H is destroyed. A complex pair
// takes two neighbouring columns, one for the real and one for the imaginary part. If the
// iterations run out, the result is -en for the root being sought, and no vectors are formed.
int Hqr2(TExtMatrix& H, int lo, int hi, int low, int igh, std::vector<TComplexExt>& W, TExtMatrix& Z) {
  if (static_cast<int>(W.size()) < hi + 1) W.resize(static_cast<size_t>(hi + 1));
  Extended norm = 0.0;
  int k = lo;
  for (int i = lo; i <= hi; ++i) {
    // k trails i by one, so the sum starts at the subdiagonal. The cells further left still hold
    // multipliers from ElmHes and must not count.
    for (int j = k; j <= hi; ++j) norm += std::fabs(H[i][j]);
    k = i;
    if (i >= low && i <= igh) continue;
    W[i].re = H[i][i];
    W[i].im = 0.0;
  }

  int en = igh;
  // Sum of the exceptional shifts taken off the diagonal; it is added back when a root is found.
  Extended t = 0.0;
  // One budget shared by the roots, while its counts the iterations for the current one.
  int itn = 30 * (hi - lo + 1);
  Extended p = 0, q = 0, r = 0, s = 0, w = 0, x = 0, y = 0, zz = 0;

  while (en >= low) {
    int its = 0;
    int na = en - 1;
    int enm2 = na - 1;
    for (;;) {
      int l = en;
      for (; l > low; --l) {
        s = std::fabs(H[l - 1][l - 1]) + std::fabs(H[l][l]);
        if (s == 0.0) s = norm;
        const Extended tst1 = s;
        const Extended tst2 = tst1 + std::fabs(H[l][l - 1]);
        // The subdiagonal entry is negligible when adding it does not change the sum of its
        // neighbours. The test relies on rounding, so the addition must not be simplified away.
        if (tst2 == tst1) break;
      }
      x = H[en][en];
      if (l == en) {
        // One root found.
        H[en][en] = x + t;
        W[en].re = H[en][en];
        W[en].im = 0.0;
        en = na;
        break;
      }
      y = H[na][na];
      w = H[en][na] * H[na][en];
      if (l == na) {
        // Two roots found.
        p = (y - x) / 2.0;
        q = p * p + w;
        zz = std::sqrt(std::fabs(q));
        H[en][en] = x + t;
        x = H[en][en];
        H[na][na] = y + t;
        if (q >= 0.0) {
          // Adding with the sign of p avoids cancellation, and the other root follows from a
          // division. For the block [[2, 1], [1, 2]], p = 0, w = 1 and zz = 1, giving the roots 3
          // and 1.
          zz = p + SignTransfer(p, zz);
          W[na].re = x + zz;
          W[en].re = W[na].re;
          if (zz != 0.0) W[en].re = x - w / zz;
          W[na].im = 0.0;
          W[en].im = 0.0;
          x = H[en][na];
          s = std::fabs(x) + std::fabs(zz);
          p = x / s;
          q = zz / s;
          r = std::sqrt(p * p + q * q);
          p /= r;
          q /= r;
          // Rotates the pair into triangular form. The ranges reach past the active block because
          // the vectors need the whole triangular matrix, and Z takes the same rotation.
          for (int j = na; j <= hi; ++j) {
            zz = H[na][j];
            H[na][j] = q * zz + p * H[en][j];
            H[en][j] = q * H[en][j] - p * zz;
          }
          for (int i = lo; i <= en; ++i) {
            zz = H[i][na];
            H[i][na] = q * zz + p * H[i][en];
            H[i][en] = q * H[i][en] - p * zz;
          }
          for (int i = low; i <= igh; ++i) {
            zz = Z[i][na];
            Z[i][na] = q * zz + p * Z[i][en];
            Z[i][en] = q * Z[i][en] - p * zz;
          }
        } else {
          W[na].re = x + p;
          W[en].re = x + p;
          // The positive imaginary part comes first; back substitution recognises the second of a
          // pair by its negative sign.
          W[na].im = zz;
          W[en].im = -zz;
        }
        en = enm2;
        break;
      }
      if (itn == 0) return -en;
      // After 10 and again after 20 steps without a root, other shift values are used to break a
      // stalled iteration.
      if (its == 10 || its == 20) {
        // Exceptional shift.
        t += x;
        for (int i = low; i <= en; ++i) H[i][i] -= x;
        s = std::fabs(H[en][na]) + std::fabs(H[na][enm2]);
        x = 0.75 * s;
        y = x;
        w = -0.4375 * s * s;
      }
      ++its;
      --itn;

      // Two consecutive small sub-diagonal elements.
      int m = enm2;
      for (; m >= l; --m) {
        zz = H[m][m];
        r = x - zz;
        s = y - zz;
        // p, q and r are the start of the first column of the double-shifted matrix, scaled to
        // avoid overflow. The search moves up until the entries above m are small enough to begin
        // the step there.
        p = (r * s - w) / H[m + 1][m] + H[m][m + 1];
        q = H[m + 1][m + 1] - zz - r - s;
        r = H[m + 2][m + 1];
        s = std::fabs(p) + std::fabs(q) + std::fabs(r);
        p /= s;
        q /= s;
        r /= s;
        if (m == l) break;
        const Extended tst1 =
            std::fabs(p) * (std::fabs(H[m - 1][m - 1]) + std::fabs(zz) + std::fabs(H[m + 1][m + 1]));
        const Extended tst2 = tst1 + std::fabs(H[m][m - 1]) * (std::fabs(q) + std::fabs(r));
        if (tst2 == tst1) break;
      }
      // Clears old values from the cells where the step creates and reads its temporary entries.
      for (int i = m + 2; i <= en; ++i) {
        H[i][i - 2] = 0.0;
        if (i != m + 2) H[i][i - 3] = 0.0;
      }

      // Double QR step on rows l..en and columns m..en.
      for (int kk = m; kk <= na; ++kk) {
        // The last reflection spans two rows and columns instead of three.
        const bool notlas = kk != na;
        if (kk != m) {
          p = H[kk][kk - 1];
          q = H[kk + 1][kk - 1];
          r = notlas ? H[kk + 2][kk - 1] : 0.0;
          x = std::fabs(p) + std::fabs(q) + std::fabs(r);
          if (x == 0.0) continue;
          p /= x;
          q /= x;
          r /= x;
        }
        s = SignTransfer(p, std::sqrt(p * p + q * q + r * r));
        if (kk != m)
          H[kk][kk - 1] = -s * x;
        else if (l != m)
          H[kk][kk - 1] = -H[kk][kk - 1];
        p += s;
        x = p / s;
        y = q / s;
        zz = r / s;
        q /= p;
        r /= p;
        // Below row kk + 3 these columns are zero, so the column update can end there.
        const int jmax = std::min(en, kk + 3);
        if (!notlas) {
          for (int j = kk; j <= hi; ++j) {
            p = H[kk][j] + q * H[kk + 1][j];
            H[kk][j] -= p * x;
            H[kk + 1][j] -= p * y;
          }
          for (int i = lo; i <= jmax; ++i) {
            p = x * H[i][kk] + y * H[i][kk + 1];
            H[i][kk] -= p;
            H[i][kk + 1] -= p * q;
          }
          for (int i = low; i <= igh; ++i) {
            p = x * Z[i][kk] + y * Z[i][kk + 1];
            Z[i][kk] -= p;
            Z[i][kk + 1] -= p * q;
          }
        } else {
          for (int j = kk; j <= hi; ++j) {
            p = H[kk][j] + q * H[kk + 1][j] + r * H[kk + 2][j];
            H[kk][j] -= p * x;
            H[kk + 1][j] -= p * y;
            H[kk + 2][j] -= p * zz;
          }
          for (int i = lo; i <= jmax; ++i) {
            p = x * H[i][kk] + y * H[i][kk + 1] + zz * H[i][kk + 2];
            H[i][kk] -= p;
            H[i][kk + 1] -= p * q;
            H[i][kk + 2] -= p * r;
          }
          for (int i = low; i <= igh; ++i) {
            p = x * Z[i][kk] + y * Z[i][kk + 1] + zz * Z[i][kk + 2];
            Z[i][kk] -= p;
            Z[i][kk + 1] -= p * q;
            Z[i][kk + 2] -= p * r;
          }
        }
      }
    }
  }

  // Back substitution for the vectors of the upper triangular form.
  if (norm == 0.0) return kMatrixOk;
  // Each solution overwrites its own column of H. Going from the last column to the first leaves
  // the columns to the left, which later solutions need, unchanged.
  for (en = hi; en >= lo; --en) {
    p = W[en].re;
    q = W[en].im;
    int na = en - 1;
    if (q == 0.0) {
      int m = en;
      H[en][en] = 1.0;
      for (int i = en - 1; i >= lo; --i) {
        w = H[i][i] - p;
        r = 0.0;
        for (int j = m; j <= en; ++j) r += H[i][j] * H[j][en];
        // This is the lower row of a complex pair. Its values are kept and solved together with
        // the row above, and m stays put so that the sum there leaves this row out.
        if (W[i].im < 0.0) {
          zz = w;
          s = r;
          continue;
        }
        m = i;
        if (W[i].im == 0.0) {
          t = w;
          if (t == 0.0) {
            // A repeated eigenvalue gives a zero divisor. It is replaced by a value so small that
            // adding it to the norm changes nothing, which keeps the quotient defined.
            const Extended tst1 = norm;
            t = tst1;
            Extended tst2;
            do {
              t = 0.01 * t;
              tst2 = norm + t;
            } while (tst2 > tst1);
          }
          H[i][en] = -r / t;
        } else {
          x = H[i][i + 1];
          y = H[i + 1][i];
          q = (W[i].re - p) * (W[i].re - p) + W[i].im * W[i].im;
          t = (x * s - zz * r) / q;
          H[i][en] = t;
          // Divides by the larger of the two coefficients to limit rounding error.
          if (std::fabs(x) > std::fabs(zz))
            H[i + 1][en] = (-r - w * t) / x;
          else
            H[i + 1][en] = (-s - y * t) / zz;
        }
        t = std::fabs(H[i][en]);
        if (t == 0.0) continue;
        const Extended tst1 = t;
        // Detects growth: once t is so large that adding 1 / t is lost in rounding, the column is
        // divided by t. For t = 1000 the sum is 1000.001, and nothing is scaled.
        const Extended tst2 = tst1 + 1.0 / tst1;
        if (tst2 > tst1) continue;
        for (int j = i; j <= en; ++j) H[j][en] /= t;
      }
    } else if (q < 0.0) {
      // Both columns of the pair are solved here, at its second member. When en reaches the first
      // member q is positive, so neither branch runs.
      int m = na;
      // Last component chosen imaginary so that the eigenvector matrix is triangular.
      if (std::fabs(H[en][na]) > std::fabs(H[na][en])) {
        H[na][na] = q / H[en][na];
        H[na][en] = -(H[en][en] - p) / H[en][na];
      } else {
        ComplexDiv(0.0, -H[na][en], H[na][na] - p, q, H[na][na], H[na][en]);
      }
      H[en][na] = 0.0;
      H[en][en] = 1.0;
      for (int i = na - 1; i >= lo; --i) {
        w = H[i][i] - p;
        Extended ra = 0.0, sa = 0.0;
        for (int j = m; j <= en; ++j) {
          ra += H[i][j] * H[j][na];
          sa += H[i][j] * H[j][en];
        }
        if (W[i].im < 0.0) {
          zz = w;
          r = ra;
          s = sa;
          continue;
        }
        m = i;
        if (W[i].im == 0.0) {
          ComplexDiv(-ra, -sa, w, q, H[i][na], H[i][en]);
        } else {
          x = H[i][i + 1];
          y = H[i + 1][i];
          Extended vr = (W[i].re - p) * (W[i].re - p) + W[i].im * W[i].im - q * q;
          const Extended vi = (W[i].re - p) * 2.0 * q;
          if (vr == 0.0 && vi == 0.0) {
            const Extended tst1 =
                norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) + std::fabs(zz));
            vr = tst1;
            Extended tst2;
            do {
              vr = 0.01 * vr;
              tst2 = tst1 + vr;
            } while (tst2 > tst1);
          }
          ComplexDiv(x * r - zz * ra + q * sa, x * s - zz * sa - q * ra, vr, vi, H[i][na], H[i][en]);
          if (std::fabs(x) > std::fabs(zz) + std::fabs(q)) {
            H[i + 1][na] = (-ra - w * H[i][na] + q * H[i][en]) / x;
            H[i + 1][en] = (-sa - w * H[i][en] - q * H[i][na]) / x;
          } else {
            ComplexDiv(-r - y * H[i][na], -s - y * H[i][en], zz, q, H[i + 1][na], H[i + 1][en]);
          }
        }
        t = std::max(std::fabs(H[i][na]), std::fabs(H[i][en]));
        if (t == 0.0) continue;
        const Extended tst1 = t;
        const Extended tst2 = tst1 + 1.0 / tst1;
        if (tst2 > tst1) continue;
        for (int j = i; j <= en; ++j) {
          H[j][na] /= t;
          H[j][en] /= t;
        }
      }
    }
  }

  // Vectors of isolated roots.
  for (int i = lo; i <= hi; ++i) {
    // Z is still the identity in these rows, so the product with H is the row of H itself.
    if (i >= low && i <= igh) continue;
    for (int j = i; j <= hi; ++j) Z[i][j] = H[i][j];
  }
  // Back to the vectors of the full matrix.
  for (int j = hi; j >= low; --j) {
    // Columns are replaced from right to left, so the ones still needed are unchanged. Z has zeros
    // past igh in these rows, which caps the sum.
    const int m = std::min(j, igh);
    for (int i = low; i <= igh; ++i) {
      zz = 0.0;
      for (int kk = low; kk <= m; ++kk) zz += Z[i][kk] * H[kk][j];
      Z[i][j] = zz;
    }
  }
  return kMatrixOk;
}

void BalBak(TExtMatrix& Z, int lo, int hi, int low, int igh, const std::vector<Extended>& Scale, int m) {
  if (m < lo) return;
  for (int i = low; i <= igh; ++i) {
    const Extended s = Scale[i];
    for (int j = lo; j <= m; ++j) Z[i][j] *= s;
  }
  auto unswap = [&](int i) {
    // The index was stored as a floating-point number, so it is rounded back.
    const int k = static_cast<int>(std::lround(Scale[i]));
    if (k == i) return;
    for (int j = lo; j <= m; ++j) std::swap(Z[i][j], Z[k][j]);
  };
  // Undoes the exchanges in reverse order: Balance moved the columns last, from lo upwards, and
  // the rows before them, from hi downwards.
  for (int i = low - 1; i >= lo; --i) unswap(i);
  for (int i = igh + 1; i <= hi; ++i) unswap(i);
}

// A is destroyed. If Hqr2 fails its status is passed on, and Z does not hold eigenvectors.
int EigenGeneral(TExtMatrix& A, int lo, int hi, std::vector<TComplexExt>& W, TExtMatrix& Z) {
  std::vector<Extended> scale(static_cast<size_t>(hi + 1), 0.0);
  std::vector<int> ints(static_cast<size_t>(hi + 1), 0);
  int low = -1, igh = -1;
  Balance(A, lo, hi, low, igh, scale);
  ElmHes(A, lo, hi, low, igh, ints);
  ElTran(A, lo, hi, low, igh, ints, Z);
  const int status = Hqr2(A, lo, hi, low, igh, W, Z);
  if (status == kMatrixOk) BalBak(Z, lo, hi, low, igh, scale, hi);
  return status;
}

// Splits Q into U * diag(L) * Uinv and leaves Q unchanged, provided the outputs are other
// matrices. L keeps the order in which the roots come out, unsorted. The outputs may already be
// changed when an error is thrown.
void EigenDecomposeReal(const TExtMatrix& Q, int n, std::vector<Extended>& L, TExtMatrix& U,
                        TExtMatrix& Uinv) {
  TExtMatrix work(n);
  CopyExtMatrix(work, Q, 0, n - 1);
  if (U.Size() != n) U.Resize(n);
  if (Uinv.Size() != n) Uinv.Resize(n);
  std::vector<TComplexExt> w(static_cast<size_t>(n));
  if (EigenGeneral(work, 0, n - 1, w, U) != kMatrixOk) throw EKestError(kEigenFailedMsg);

  Extended scale = 0.0;
  for (const auto& e : w) scale = std::max(scale, std::fabs(e.re));
  L.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The allowed imaginary part grows with the largest root but is never below 1e-10: a largest
    // root of 200 allows 2e-8, one of 0.5 allows 1e-10.
    if (!std::isfinite(w[i].re) || std::fabs(w[i].im) > 1e-10 * std::max(scale, 1.0))
      throw EKestError(kEigenFailedMsg);
    L[i] = w[i].re;
  }
  // Unit columns make the inversion's absolute pivot limit a relative one.
  for (int j = 0; j < n; ++j) {
    Extended big = 0.0;
    for (int i = 0; i < n; ++i) big = std::max(big, std::fabs(U[i][j]));
    if (!(big > 0.0) || !std::isfinite(big)) throw EKestError(kEigenFailedMsg);
    // A scaled eigenvector is still one, and Uinv is computed afterwards, so the product still
    // gives Q.
    for (int i = 0; i < n; ++i) U[i][j] /= big;
  }
  // Also fails when the vectors are nearly dependent, as for a matrix without a full set of
  // eigenvectors.
  if (InvertMatrix(U, 0, n - 1, Uinv) != kMatrixOk) throw EKestError(kEigenFailedMsg);
}

}  // namespace kest
