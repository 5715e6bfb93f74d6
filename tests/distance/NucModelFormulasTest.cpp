/*
 * Checks the closed-form nucleotide distances against values worked out independently from a 4 x 4
 * table of pair counts. BaseTable supplies the counts and InputOf derives the totals that the
 * formulas take beside the table, so the two must come from the same counts. The Move functions
 * shift a few sites between cells, from which the variance test forms numerical derivatives and
 * then the expected variance. The determinant is tested by itself first, then used to recompute
 * the LogDet distance from its definition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "DistTestSupport.h"
#include "distance/NucModelFormulas.h"

namespace kest::test {
namespace {

constexpr int A = NucStateA, T = NucStateT, C = NucStateC, G = NucStateG;

// A pair table of a million sites with unequal base frequencies (rows: the first sequence).
TNucPairTable BaseTable() {
  TNucPairTable t;
  // Cells not assigned below, such as those of the N state, have to be zero; the ones that are
  // assigned add up to exactly 1000000.
  t.Clear();
  t.t[A][A] = 250000;
  t.t[T][T] = 220000;
  t.t[C][C] = 180000;
  t.t[G][G] = 200000;
  t.t[A][G] = 22000, t.t[G][A] = 18000;
  t.t[T][C] = 26000, t.t[C][T] = 24000;
  t.t[A][T] = 8000, t.t[T][A] = 7000;
  t.t[A][C] = 6000, t.t[C][A] = 6000;
  t.t[G][T] = 9000, t.t[T][G] = 9000;
  t.t[G][C] = 7000, t.t[C][G] = 8000;
  return t;
}

TNucFormulaInput InputOf(const TNucPairTable& t, double gamma, TDistType comp) {
  TNucFormulaInput in;
  // Only the four known bases are summed, so pairs with N enter neither total. For BaseTable this
  // gives L = 1000000 and Nd = 150000.
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) {
      in.L += t.t[x][y];
      if (x != y) in.Nd += t.t[x][y];
    }
  in.GammaPara = gamma;
  // gamma must not be 0 here; the LogDet tests pass 1.
  in.InvGammaPara = 1 / gamma;
  in.Component = comp;
  in.WantVariance = true;
  return in;
}

// Moves of two sites that raise one proportion by 2/L and keep every base frequency of the pair.
void MovePurineTransitions(TNucPairTable& t, int k) {
  // Each row and each column touched loses k in one cell and gains k in another, so the marginal
  // sums stay as they were. A negative k makes the opposite move.
  t.t[A][A] -= k, t.t[A][G] += k, t.t[G][G] -= k, t.t[G][A] += k;
}
void MovePyrimidineTransitions(TNucPairTable& t, int k) {
  t.t[T][T] -= k, t.t[T][C] += k, t.t[C][C] -= k, t.t[C][T] += k;
}
void MoveTransversions(TNucPairTable& t, int k) {
  // Moving sites between A and T alone is enough, since the models tested see transversions only
  // through their total once the base frequencies are fixed.
  t.t[A][A] -= k, t.t[A][T] += k, t.t[T][T] -= k, t.t[T][A] += k;
}

using TFormula = std::function<TNucFormulaResult(const TNucPairTable&, const TNucFormulaInput&)>;

// The analytical variances are delta-method variances: they must match the derivatives of the distance
// taken numerically, with the base frequencies held as the formulas hold them.
TEST(NucModelFormulas, AnalyticalVariancesAreDeltaMethodVariances) {
  struct TCase {
    const char* Name;
    TFormula F;
    bool SplitTransitions;  // the model tells purine from pyrimidine transitions
  };
  // Folding happens inside the wrapper, at every call, so the moves can work on the unfolded
  // table, where both directions of a change have their own cell.
  const auto folded = [](TNucFormulaResult (*f)(const TNucPairTable&, const TNucFormulaInput&)) {
    return TFormula(
        [f](const TNucPairTable& t, const TNucFormulaInput& in) { return f(FoldPairTable(t), in); });
  };
  const TCase cases[] = {
      {"K2P", folded(Kimura2ParaDist), false}, {"K2P gamma", folded(Kimura2ParaGammaDist), false},
      {"T92", folded(TamuraDist), false},      {"T92 gamma", folded(TamuraGammaDist), false},
      {"TN93", folded(TamuraNeiDist), true},   {"TN93 gamma", folded(TamuraNeiGammaDist), true},
  };
  for (const TCase& c : cases)
    for (TDistType comp : {gdAll, gdNucTsOnly, gdNucTvOnly, gdNucRatioTsTv}) {
      SCOPED_TRACE(std::string(c.Name) + " component " + std::to_string(comp));
      const TNucPairTable t0 = BaseTable();
      const TNucFormulaInput in = InputOf(t0, 0.7, comp);
      const TNucFormulaResult r = c.F(t0, in);
      ASSERT_FALSE(r.Failed()) << r.ErrorMsg;
      // One move changes two sites, so the proportion shifts by h = 2/L, here 2e-6.
      const double L = in.L, h = 2.0 / L;
      // Central difference: one move up and one down from the same starting table, divided by the
      // full distance 2h between them. The same input serves both calls because a move leaves L
      // unchanged.
      auto derivative = [&](void (*move)(TNucPairTable&, int)) {
        TNucPairTable up = t0, down = t0;
        move(up, 1);
        move(down, -1);
        return (c.F(up, in).Distance - c.F(down, in).Distance) / (2 * h);
      };
      // With BaseTable, P1 = 0.04, P2 = 0.05 and Q = 0.06.
      const double P1 = (t0.t[A][G] + t0.t[G][A]) / L, P2 = (t0.t[T][C] + t0.t[C][T]) / L;
      const double Q = (t0.t[A][T] + t0.t[T][A] + t0.t[A][C] + t0.t[C][A] + t0.t[G][T] + t0.t[T][G] +
                        t0.t[G][C] + t0.t[C][G]) /
                       L;
      const double dq = derivative(MoveTransversions);
      double expected;
      if (c.SplitTransitions) {
        const double d1 = derivative(MovePurineTransitions), d2 = derivative(MovePyrimidineTransitions);
        // For multinomial proportions the variance is P(1 - P)/L and the covariance -PiPj/L, so
        // the delta method reduces to the sum of d * d * P, less the square of the sum of d * P,
        // over L.
        const double m = d1 * P1 + d2 * P2 + dq * Q;
        expected = (d1 * d1 * P1 + d2 * d2 * P2 + dq * dq * Q - m * m) / L;
      } else {
        // These models depend on P1 + P2 only, so the derivative along purine transitions holds
        // for all transitions.
        const double dp = derivative(MovePurineTransitions), P = P1 + P2;
        const double m = dp * P + dq * Q;
        expected = (dp * dp * P + dq * dq * Q - m * m) / L;
      }
      EXPECT_LE(RelativeDifference(r.Variance, expected), 1e-6) << r.Variance << " vs " << expected;
    }
}

TEST(NucModelFormulas, DeterminantByScaledPivoting) {
  // Along the first row the expansion is -2 * (-21) + 1 * (-5) = 42 - 5 = 37.
  const double m[4][4] = {{0, 2, 1, 0}, {1, 0, 0, 3}, {0, 1, 4, 1}, {2, 0, 1, 1}};
  // Cofactor expansion gives 37; the zero pivot at the top forces row exchanges.
  EXPECT_NEAR(Determinant4(m), 37.0, 1e-12);
  // Scaled pivoting divides by the largest element of a row, which is 0 for the second row; the
  // result must still be exactly 0, not NaN.
  const double zeroRow[4][4] = {{1, 2, 3, 4}, {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 0, 1, 1}};
  EXPECT_EQ(Determinant4(zeroRow), 0.0);
}

// LogDet by its definition on one table: the diagonal-only table of equal bases gives 0.
TEST(NucModelFormulas, LogDetDistance) {
  TNucPairTable t;
  t.Clear();
  for (int b : {A, T, C, G}) t.t[b][b] = 25;
  TNucFormulaInput in = InputOf(t, 1, gdAll);
  EXPECT_NEAR(LogDetDist(t, in).Distance, 0.0, 1e-12);

  const TNucPairTable u = BaseTable();
  in = InputOf(u, 1, gdAll);
  double F[4][4], x[4] = {}, y[4] = {};
  const int order[4] = {A, T, C, G};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      F[r][c] = u.t[order[r]][order[c]] / in.L;
      x[r] += F[r][c];
      y[c] += F[r][c];
    }
  double det2 = 1, sumPi2 = 0;
  for (int k = 0; k < 4; ++k) {
    det2 *= x[k] * y[k];
    // The mean frequency of a base over the two sequences is (x + y) / 2, and its square is (x +
    // y)^2 / 4.
    sumPi2 += (x[k] + y[k]) * (x[k] + y[k]) / 4;
  }
  const double expected = (1 - sumPi2) / 3 * (-std::log(Determinant4(F)) + 0.5 * std::log(det2));
  EXPECT_NEAR(LogDetDist(u, in).Distance, expected, 1e-12);
  // Shows that the comparison above is made on a distance well away from zero.
  EXPECT_GT(expected, 0.1);

  TNucPairTable sat;
  sat.Clear();
  for (int b : {A, T, C, G})
    for (int c : {A, T, C, G}) sat.t[b][c] = 10;  // no information left: det F = 0
  const TNucFormulaResult r = LogDetDist(sat, InputOf(sat, 1, gdAll));
  EXPECT_EQ(r.ErrorCode, DistErrLogDet);
  EXPECT_EQ(r.ErrorMsg, "LogDet distance could not be computed");
}

}  // namespace
}  // namespace kest::test
