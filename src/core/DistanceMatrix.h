#pragma once
// Pairwise-distance matrices as raw row tables, and the small array routines that go with them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

// A table of row pointers; lower triangle (row i holds i + 1 values) or full square (n values per row).
// The matrix does not know its size: every routine is told n.
using PDistanceMatrix = double**;

// New matrices are zero-filled, so no unwritten cell is ever read as garbage.
PDistanceMatrix NewDistMatrix(int n, bool full);
// Frees the rows that are set, then the table, and sets the variable to null; null is ignored.
void FreeDistMatrix(PDistanceMatrix& m, int n);
// Copies the full square when full is set, else only the strict lower triangle (the diagonal stays).
void CopyDistMatrix(int n, PDistanceMatrix target, PDistanceMatrix source, bool full);

PDistanceMatrix NewSquareMatrix(int n);
void CopySquareMatrix(PDistanceMatrix source, PDistanceMatrix target, int n);
void FreeSquareMatrix(PDistanceMatrix& m, int n);
double* NewDoubleArray(int n);
void FreeDoubleArray(double*& a);

// Variances to standard errors: the diagonal becomes -1, positive values their square roots.
void SqrtMatrix(PDistanceMatrix m, int n, bool full);
void SqrtArray(double* a, int n);

// Exchanges taxa a and b; the pair's own value and the diagonal stay in place.
void SwapTaxaLower(PDistanceMatrix m, int n, int a, int b);
void SwapTaxaSquare(PDistanceMatrix m, int n, int a, int b);

// Sorts values[low..high] (inclusive) ascending.
void QuickSortExtended(TArrayOfExt& values, int low, int high);

// The title, then per row its 1-based number and the values, each "%4d" and tab-separated.
std::vector<std::string> Int2DArrayToStrings(const T2DArrayOfInteger& a, const std::string& title);

// Owns a distance matrix for one scope.
class TDistMatrixGuard {
 public:
  TDistMatrixGuard(int n, bool full) : FMatrix(NewDistMatrix(n, full)), FN(n) {}
  ~TDistMatrixGuard() { FreeDistMatrix(FMatrix, FN); }
  TDistMatrixGuard(const TDistMatrixGuard&) = delete;
  TDistMatrixGuard& operator=(const TDistMatrixGuard&) = delete;
  PDistanceMatrix Get() const { return FMatrix; }
  double* operator[](int i) const { return FMatrix[i]; }

 private:
  PDistanceMatrix FMatrix;
  int FN;
};

}  // namespace kest
