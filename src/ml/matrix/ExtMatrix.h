#pragma once
// Dense square matrices of the likelihood engine and the routines the substitution models build on: copy,
// inversion, and eigen decomposition of symmetric (Jacobi) and general real (balance, Hessenberg, QR)
// matrices. Every routine works on the inclusive index range lo..hi only.
#include <vector>

#include "core/KestConsts.h"

namespace kest {

// An n x n matrix of Extended, indexed [row][column] from 0; empty (nil) until sized.
class TExtMatrix {
 public:
  TExtMatrix() = default;
  explicit TExtMatrix(int n) { Resize(n); }

  void Resize(int n);
  void Clear();
  int Size() const { return FN; }
  bool IsNil() const { return FN == 0; }

  Extended* operator[](int row) { return FData.data() + static_cast<size_t>(row) * FN; }
  const Extended* operator[](int row) const { return FData.data() + static_cast<size_t>(row) * FN; }

 private:
  int FN = 0;
  std::vector<Extended> FData;
};

// An eigenvalue of a general real matrix.
struct TComplexExt {
  Extended re = 0;
  Extended im = 0;
};

// Results of the routines that can fail: 0 is success.
constexpr int kMatrixOk = 0;
constexpr const char* kEigenFailedMsg = "eigen decomposition failed";

void NewExtMatrix(TExtMatrix& M, int n);
void FreeExtMatrix(TExtMatrix& M, int n);
void CopyExtMatrix(TExtMatrix& Dest, const TExtMatrix& Src, int lo, int hi);
void SwapExt(Extended& a, Extended& b);
void SwapColumns(int c1, int c2, TExtMatrix& M, int lo, int hi);
void SwapRows(int r1, int r2, TExtMatrix& M, int lo, int hi);

// B := inverse of A over lo..hi by Gauss-Jordan elimination with complete pivoting. Returns 0, or the
// 1-based step at which the pivot fell below 1.42108e-14 (A singular to working precision; B is then no
// inverse).
int InvertMatrix(const TExtMatrix& A, int lo, int hi, TExtMatrix& B);

// Eigenvalues of the symmetric A (its diagonal and upper triangle are read and overwritten) into D, sorted
// largest first, eigenvectors into the columns of V with a non-negative first component. Tol bounds the
// remaining off-diagonal norm relative to the norm of A; MaxIter counts rotations. Returns 0, or 1 when the
// rotation limit was reached before the tolerance, or the values are not finite.
int JacobiEigen(TExtMatrix& A, int lo, int hi, int MaxIter, Extended Tol, TExtMatrix& V,
                std::vector<Extended>& D);

// Eigenvalues of the general real A (overwritten) into W in the order found, right eigenvectors into the
// columns of Z (a complex pair at j, j + 1 has its real and imaginary parts there; not normalised). Returns
// 0, or minus the index of the eigenvalue whose iteration did not converge (Z is then not back-transformed).
int EigenGeneral(TExtMatrix& A, int lo, int hi, std::vector<TComplexExt>& W, TExtMatrix& Z);

// The steps of EigenGeneral, exposed for tests of each stage.
void Balance(TExtMatrix& A, int lo, int hi, int& low, int& igh, std::vector<Extended>& Scale);
void ElmHes(TExtMatrix& A, int lo, int hi, int low, int igh, std::vector<int>& Int);
void ElTran(const TExtMatrix& A, int lo, int hi, int low, int igh, const std::vector<int>& Int,
            TExtMatrix& Z);
int Hqr2(TExtMatrix& H, int lo, int hi, int low, int igh, std::vector<TComplexExt>& W, TExtMatrix& Z);
void BalBak(TExtMatrix& Z, int lo, int hi, int low, int igh, const std::vector<Extended>& Scale, int m);

// Q = U diag(L) U^-1 for a 0-based n x n matrix with real eigenvalues, as the rate-matrix models need it.
// Raises EKestError "eigen decomposition failed" when the iteration does not converge, an eigenvalue is
// complex beyond rounding, or U is singular.
void EigenDecomposeReal(const TExtMatrix& Q, int n, std::vector<Extended>& L, TExtMatrix& U,
                        TExtMatrix& Uinv);

}  // namespace kest
