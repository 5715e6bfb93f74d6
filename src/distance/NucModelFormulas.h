#pragma once
// Closed-form nucleotide distances of one pair from its table of state pairs: p-distance and counts,
// Jukes-Cantor, Tajima-Nei, Kimura 2-parameter, Tamura 3-parameter, Tamura-Nei (uniform, gamma,
// heterogeneous patterns), LogDet, the two-state distances and the random-identity statistic.
#include <string>

#include "analysis/DistType.h"
#include "distance/NucPairCounts.h"

namespace kest {

// What a formula reads besides the table.
struct TNucFormulaInput {
  double L = 0;   // compared sites (both sequences hold a base)
  double Nd = 0;  // differing compared sites
  double GammaPara = 1;
  double InvGammaPara = 1;
  // gdNone or gdAll: d; gdNucTsOnly: s; gdNucTvOnly: v; gdNucRatioTsTv: R = s/v.
  TDistType Component = gdNone;
  bool WantVariance = false;
};

// A distance, its variance (InvalidDistValue when the formula has none), or the failure's code and text.
struct TNucFormulaResult {
  double Distance;
  double Variance;
  int ErrorCode = 0;
  std::string ErrorMsg;
  TNucFormulaResult();
  bool Failed() const { return ErrorCode != 0; }
};

// [Σ w x² − (Σ w x)²] / N over pairs (x, w) followed by N; NaN for a list that is not of that shape.
double DeltaVarianceOf(const double* values, int count);

// Off-diagonal cells of the four bases summed over both orders (the uniform and gamma formulas read it).
TNucPairTable FoldPairTable(const TNucPairTable& t);

// Ordered or folded tables as the dispatch of the nucleotide computer hands them.
TNucFormulaResult PDistance(const TNucPairTable& folded, const TNucFormulaInput& in);
TNucFormulaResult NoOfDiffDistance(const TNucPairTable& folded, const TNucFormulaInput& in);
TNucFormulaResult JukesCantorDist(const TNucFormulaInput& in);
TNucFormulaResult JukesCantorGammaDist(const TNucFormulaInput& in);

TNucFormulaResult TajimaNeiDist(const TNucPairTable& folded, const TNucFormulaInput& in);
TNucFormulaResult TajimaNeiGammaDist(const TNucPairTable& folded, const TNucFormulaInput& in);
TNucFormulaResult TajimaNeiHeteroDist(const TNucPairTable& ordered, const TNucFormulaInput& in);
TNucFormulaResult TajimaNeiHeteroGammaDist(const TNucPairTable& ordered, const TNucFormulaInput& in);

TNucFormulaResult Kimura2ParaDist(const TNucPairTable& folded, const TNucFormulaInput& in);
TNucFormulaResult Kimura2ParaGammaDist(const TNucPairTable& folded, const TNucFormulaInput& in);

TNucFormulaResult TamuraDist(const TNucPairTable& folded, const TNucFormulaInput& in);
TNucFormulaResult TamuraGammaDist(const TNucPairTable& folded, const TNucFormulaInput& in);
TNucFormulaResult TamuraHeteroDist(const TNucPairTable& ordered, const TNucFormulaInput& in);
TNucFormulaResult TamuraHeteroGammaDist(const TNucPairTable& ordered, const TNucFormulaInput& in);

TNucFormulaResult TamuraNeiDist(const TNucPairTable& folded, const TNucFormulaInput& in);
TNucFormulaResult TamuraNeiGammaDist(const TNucPairTable& folded, const TNucFormulaInput& in);
TNucFormulaResult TamuraNeiHeteroDist(const TNucPairTable& ordered, const TNucFormulaInput& in);
TNucFormulaResult TamuraNeiHeteroGammaDist(const TNucPairTable& ordered, const TNucFormulaInput& in);

TNucFormulaResult LogDetDist(const TNucPairTable& ordered, const TNucFormulaInput& in);
// gdEmbryoWhole, gdEmbryoExpression or gdEmbryoWtd.
TNucFormulaResult EmbryoDist(const TNucPairTable& ordered, const TNucFormulaInput& in, TDistType model);
// baseCounts: occurrences of A, T, C and G in the two sequences at the scanned sites.
TNucFormulaResult RandomIdentityDist(const int64_t baseCounts[4], const TNucFormulaInput& in);

// Determinant of a 4 x 4 matrix by LU decomposition with implicit scaled partial pivoting.
double Determinant4(const double m[4][4]);

}  // namespace kest
