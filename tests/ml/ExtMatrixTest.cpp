/*
 * Checks dense matrix routines on rate matrices and small special cases: inversion, a Jacobi
 * solver for symmetric input, a general eigen solver, and the real decomposition Q = U diag(l)
 * U^-1. Inputs come from literal rows or fixed-seed generators; results are copied into Eigen and
 * held against its own answers, closed formulas or a rebuilt product. Index bounds passed to the
 * routines are inclusive, so a whole n by n matrix is 0 to n - 1. Failures show in two ways: the
 * solvers and the inversion return something other than kMatrixOk, while EigenDecomposeReal throws
 * EKestError.
 */
#include "ml/matrix/ExtMatrix.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <random>
#include <unsupported/Eigen/MatrixFunctions>

#include "core/KestErrors.h"

namespace kest {
namespace {

// The row count sets both dimensions, so the input must be square: a shorter row would be read
// past its end.
TExtMatrix FromRows(const std::vector<std::vector<double>>& rows) {
  TExtMatrix m(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows.size(); ++j) m[i][j] = rows[i][j];
  return m;
}

Eigen::MatrixXd ToEigen(const TExtMatrix& m) {
  Eigen::MatrixXd e(m.Size(), m.Size());
  for (int i = 0; i < m.Size(); ++i)
    for (int j = 0; j < m.Size(); ++j) e(i, j) = m[i][j];
  return e;
}

// Largest gap over the entries, so one bound covers the whole matrix. Both arguments need the
// same, non-empty shape.
double MaxAbsDiff(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b) {
  return (a - b).cwiseAbs().maxCoeff();
}

// A random reversible rate matrix: symmetric exchangeabilities times frequencies, rows summing to 0, scaled
// to one expected substitution per unit time.
TExtMatrix RandomReversibleRates(int n, std::mt19937_64& rng, std::vector<double>* freqOut = nullptr) {
  // The lower bound of 0.05 keeps every frequency and off-diagonal rate above zero. All states are
  // then connected, which is why the eigenvalue test can expect exactly one zero eigenvalue.
  std::uniform_real_distribution<double> u(0.05, 1.0);
  std::vector<double> freq(n);
  double sum = 0;
  for (auto& f : freq) sum += (f = u(rng));
  for (auto& f : freq) f /= sum;
  std::vector<std::vector<double>> s(n, std::vector<double>(n, 0.0));
  // Each pair is drawn once and mirrored, so freq[i] * q[i][j] equals freq[j] * q[j][i]. That
  // balance makes the matrix reversible and its eigenvalues real.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) s[i][j] = s[j][i] = u(rng) * 3;
  TExtMatrix q(n);
  double mu = 0;
  for (int i = 0; i < n; ++i) {
    double row = 0;
    for (int j = 0; j < n; ++j)
      if (i != j) row += (q[i][j] = s[i][j] * freq[j]);
    q[i][i] = -row;
    // mu is the mean rate of leaving a state, weighted by frequency. With two states, frequencies
    // 0.25 and 0.75 and exchangeability 2, the rows leave at 1.5 and 0.5, so mu is 0.75; dividing
    // gives 2 and 2/3, whose weighted mean is 1.
    mu += freq[i] * row;
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) q[i][j] /= mu;
  if (freqOut) *freqOut = freq;
  return q;
}

TEST(ExtMatrix, CreateCopyAndFree) {
  TExtMatrix m;
  NewExtMatrix(m, 3);
  ASSERT_EQ(m.Size(), 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], 0.0);
  m[1][2] = 7;
  TExtMatrix c(3);
  CopyExtMatrix(c, m, 1, 2);
  EXPECT_EQ(c[1][2], 7.0);
  // The single 7 is followed through both exchanges: swapping rows 1 and 2 takes it from [1][2] to
  // [2][2], then swapping columns 2 and 0 takes it to [2][0].
  SwapRows(1, 2, c, 0, 2);
  EXPECT_EQ(c[2][2], 7.0);
  SwapColumns(2, 0, c, 0, 2);
  EXPECT_EQ(c[2][0], 7.0);
  FreeExtMatrix(m, 3);
  EXPECT_TRUE(m.IsNil());
  // Freeing a matrix that is already nil must be harmless and leave it nil.
  FreeExtMatrix(m, 3);
  EXPECT_TRUE(m.IsNil());
}

TEST(ExtMatrix, InvertIdentityPermutationAndRandom) {
  TExtMatrix id = FromRows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  TExtMatrix b(3);
  ASSERT_EQ(InvertMatrix(id, 0, 2, b), kMatrixOk);
  EXPECT_EQ(MaxAbsDiff(ToEigen(b), Eigen::MatrixXd::Identity(3, 3)), 0.0);

  // The pivots force row and column exchanges; undoing them must give the transpose.
  TExtMatrix perm = FromRows({{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}});
  TExtMatrix pinv(4);
  ASSERT_EQ(InvertMatrix(perm, 0, 3, pinv), kMatrixOk);
  // A permutation matrix holds only zeros and ones, so its inverse is expected without any
  // rounding error.
  EXPECT_EQ(MaxAbsDiff(ToEigen(pinv), ToEigen(perm).transpose()), 0.0);

  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {4, 20}) {
    TExtMatrix a(n), inv(n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a[i][j] = u(rng);
    const TExtMatrix keep = a;
    ASSERT_EQ(InvertMatrix(a, 0, n - 1, inv), kMatrixOk);
    EXPECT_EQ(MaxAbsDiff(ToEigen(a), ToEigen(keep)), 0.0) << "A must stay unchanged";
    // The product with A tests the inverse by definition. The comparison with Eigen's inverse
    // below has a looser bound, since rounding differences between two algorithms grow with the
    // conditioning of A.
    EXPECT_LT(MaxAbsDiff(ToEigen(a) * ToEigen(inv), Eigen::MatrixXd::Identity(n, n)), 1e-12) << n;
    EXPECT_LT(MaxAbsDiff(ToEigen(inv), ToEigen(a).inverse()), 1e-10) << n;
  }
}

TEST(ExtMatrix, InvertReportsSingularMatrix) {
  TExtMatrix zeroRow = FromRows({{1, 2, 3}, {0, 0, 0}, {4, 5, 6}});
  TExtMatrix b(3);
  EXPECT_EQ(InvertMatrix(zeroRow, 0, 2, b), 3);  // two pivots found, the third is zero
  TExtMatrix rankOne = FromRows({{1, 2}, {2, 4}});
  TExtMatrix c(2);
  // The second row is twice the first, so after one elimination step the remainder is exactly 0,
  // for example 4 - 2 * 2 / 1, and no second pivot exists.
  EXPECT_NE(InvertMatrix(rankOne, 0, 1, c), kMatrixOk);
}

TEST(ExtMatrix, JacobiSmallCases) {
  struct Case {
    std::vector<std::vector<double>> a;
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;  // expected V, columns are eigenvectors
  };
  const double h = std::sqrt(0.5);
  // The cases fix the output convention: values descend and the columns of V follow them. For the
  // diagonal 1, 3, 2 the order becomes 3, 2, 1, so the first column is the unit vector of index 1.
  // The second case has equal eigenvalues and must keep the identity basis.
  const std::vector<Case> cases = {
      {{{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}, {3, 2, 1}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
      {{{2, 0}, {0, 2}}, {2, 2}, {{1, 0}, {0, 1}}},
      {{{2, 1}, {1, 2}}, {3, 1}, {{h, h}, {h, -h}}},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.a.size());
    TExtMatrix a = FromRows(c.a), v(n);
    std::vector<Extended> d;
    ASSERT_EQ(JacobiEigen(a, 0, n - 1, 100, 1e-13, v, d), kMatrixOk);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(d[i], c.values[i], 1e-14);
      for (int j = 0; j < n; ++j) EXPECT_NEAR(v[i][j], c.vectors[i][j], 1e-14) << i << "," << j;
    }
  }
}

TEST(ExtMatrix, JacobiMatchesEigenOnRandomSymmetric) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {4, 20}) {
    Eigen::MatrixXd s(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = i; j < n; ++j) s(i, j) = s(j, i) = u(rng);
    TExtMatrix a(n), v(n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a[i][j] = s(i, j);
    std::vector<Extended> d;
    ASSERT_EQ(JacobiEigen(a, 0, n - 1, n == 4 ? 100 : 2000, 1e-13, v, d), kMatrixOk) << n;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> peer(s);
    Eigen::VectorXd expected = peer.eigenvalues().reverse();  // peer ascends, ours descends
    for (int i = 0; i < n; ++i) EXPECT_NEAR(d[i], expected(i), 1e-12);
    Eigen::MatrixXd ve = ToEigen(v);
    // Rebuilding V D V^T tests values and vectors together, and using the transpose as the inverse
    // also demands orthonormal columns. It avoids a direct comparison of vectors, whose signs may
    // differ between solvers.
    Eigen::MatrixXd rebuilt = ve * Eigen::Map<Eigen::VectorXd>(d.data(), n).asDiagonal() * ve.transpose();
    EXPECT_LT(MaxAbsDiff(rebuilt, s), n == 4 ? 1e-12 : 1e-10);
    // An eigenvector's sign is arbitrary; the convention is a first component that is not
    // negative.
    for (int j = 0; j < n; ++j) EXPECT_GE(v[0][j], 0.0);
  }
}

TEST(ExtMatrix, JacobiReportsRotationLimit) {
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> u(-1, 1);
  const int n = 20;
  TExtMatrix a(n), v(n);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) a[i][j] = u(rng);
  std::vector<Extended> d;
  // A 20 by 20 symmetric matrix has 190 off-diagonal pairs, so three rotations cannot bring them
  // all under the tolerance.
  EXPECT_NE(JacobiEigen(a, 0, n - 1, 3, 1e-13, v, d), kMatrixOk);
}

TEST(ExtMatrix, EigenGeneralOfReversibleRatesMatchesPeer) {
  std::mt19937_64 rng(2024);
  for (int n : {4, 20}) {
    for (int rep = 0; rep < 3; ++rep) {
      const TExtMatrix q = RandomReversibleRates(n, rng);
      // The solver gets a copy, because q is needed unchanged for the peer and the decomposition
      // below.
      TExtMatrix work = q, z(n);
      std::vector<TComplexExt> w;
      ASSERT_EQ(EigenGeneral(work, 0, n - 1, w, z), kMatrixOk);
      std::vector<double> ours;
      int zeros = 0;
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(w[i].im, 0.0);
        ours.push_back(w[i].re);
        if (std::fabs(w[i].re) < 1e-12)
          ++zeros;
        else
          EXPECT_LT(w[i].re, 0.0);
      }
      // Rows summing to 0 make the constant vector an eigenvector with eigenvalue 0; the others
      // must be negative, so that the transition probabilities settle as time grows.
      EXPECT_EQ(zeros, 1);

      Eigen::EigenSolver<Eigen::MatrixXd> peer(ToEigen(q));
      std::vector<double> theirs;
      for (int i = 0; i < n; ++i) theirs.push_back(peer.eigenvalues()(i).real());
      // The two solvers need not list eigenvalues in the same order, so both lists are sorted
      // first.
      std::sort(ours.begin(), ours.end());
      std::sort(theirs.begin(), theirs.end());
      for (int i = 0; i < n; ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-11);

      std::vector<Extended> l;
      TExtMatrix u, uinv;
      EigenDecomposeReal(q, n, l, u, uinv);
      const Eigen::MatrixXd ue = ToEigen(u), uie = ToEigen(uinv);
      const Eigen::MatrixXd rebuilt = ue * Eigen::Map<Eigen::VectorXd>(l.data(), n).asDiagonal() * uie;
      EXPECT_LT(MaxAbsDiff(rebuilt, ToEigen(q)), n == 4 ? 1e-12 : 1e-10) << n;

      for (double t : {0.01, 0.3, 2.0}) {
        Eigen::VectorXd e(n);
        for (int i = 0; i < n; ++i) e(i) = std::exp(l[i] * t);
        // P(t) = U exp(l t) U^-1 is how a decomposition yields transition probabilities; Eigen's
        // matrix exponential reaches the same P without eigenvectors.
        const Eigen::MatrixXd p = ue * e.asDiagonal() * uie;
        const Eigen::MatrixXd pPeer = (ToEigen(q) * t).exp();
        EXPECT_LT(MaxAbsDiff(p, pPeer), n == 4 ? 1e-12 : 1e-10) << n << " t=" << t;
        for (int i = 0; i < n; ++i) EXPECT_NEAR(p.row(i).sum(), 1.0, 1e-12);
      }
    }
  }
}

TEST(ExtMatrix, TransitionMatricesOfClosedFormModels) {
  // Jukes-Cantor and Kimura 2-parameter in the state order A, T, C, G (purines 0 and 3).
  const double kappa = 4.0;
  TExtMatrix jc(4), k2p(4);
  // Each state has one transition at rate kappa * beta and two transversions at beta. With kappa
  // 4, beta is 1/6 and the row leaves at 4/6 + 1/6 + 1/6 = 1.
  const double beta = 1.0 / (kappa + 2.0);  // one substitution per unit time
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i == j) continue;
      jc[i][j] = 1.0 / 3.0;
      // In this state order the index sum is 3 just for the pairs A-G (0 + 3) and T-C (1 + 2).
      const bool transition = (i + j == 3);
      k2p[i][j] = (transition ? kappa : 1.0) * beta;
    }
  for (int i = 0; i < 4; ++i) {
    jc[i][i] = -1.0;
    k2p[i][i] = -(kappa + 2.0) * beta;
  }
  for (double t : {0.05, 0.5, 3.0}) {
    std::vector<Extended> l;
    TExtMatrix u, uinv;
    EigenDecomposeReal(jc, 4, l, u, uinv);
    Eigen::Vector4d e;
    for (int i = 0; i < 4; ++i) e(i) = std::exp(l[i] * t);
    Eigen::MatrixXd p = ToEigen(u) * e.asDiagonal() * ToEigen(uinv);
    // At t = 0.5 the exponential is about 0.5134, giving 0.6351 for the same state and 0.1216 for
    // each other one; 0.6351 + 3 * 0.1216 is 1 up to rounding.
    const double same = 0.25 + 0.75 * std::exp(-4.0 * t / 3.0),
                 other = 0.25 - 0.25 * std::exp(-4.0 * t / 3.0);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(p(i, j), i == j ? same : other, 1e-14);

    // The same l, u and uinv are passed again, so this call must replace the Jukes-Cantor results
    // completely.
    EigenDecomposeReal(k2p, 4, l, u, uinv);
    for (int i = 0; i < 4; ++i) e(i) = std::exp(l[i] * t);
    p = ToEigen(u) * e.asDiagonal() * ToEigen(uinv);
    const double a = kappa * beta, b = beta;
    const double pSame = 0.25 + 0.25 * std::exp(-4 * b * t) + 0.5 * std::exp(-2 * (a + b) * t);
    const double pTs = 0.25 + 0.25 * std::exp(-4 * b * t) - 0.5 * std::exp(-2 * (a + b) * t);
    const double pTv = 0.25 - 0.25 * std::exp(-4 * b * t);
    EXPECT_NEAR(p(0, 0), pSame, 1e-14);
    EXPECT_NEAR(p(0, 3), pTs, 1e-14);  // A -> G
    EXPECT_NEAR(p(1, 2), pTs, 1e-14);  // T -> C
    EXPECT_NEAR(p(0, 1), pTv, 1e-14);
    EXPECT_NEAR(p(3, 2), pTv, 1e-14);
  }
}

TEST(ExtMatrix, EigenGeneralSpecialShapes) {
  // Triangular: every eigenvalue is isolated by the balancing and read from the diagonal.
  TExtMatrix tri = FromRows({{1, 2, 3}, {0, 4, 5}, {0, 0, 6}});
  TExtMatrix z(3);
  std::vector<TComplexExt> w;
  ASSERT_EQ(EigenGeneral(tri, 0, 2, w, z), kMatrixOk);
  std::vector<double> re;
  for (const auto& x : w) {
    EXPECT_EQ(x.im, 0.0);
    re.push_back(x.re);
  }
  std::sort(re.begin(), re.end());
  // Exact equality is intended, since values read from the diagonal undergo no arithmetic.
  EXPECT_EQ(re, (std::vector<double>{1, 4, 6}));

  // Rotation: the pair +-i, eigenvector real and imaginary parts in consecutive columns.
  TExtMatrix rot = FromRows({{0, -1}, {1, 0}});
  TExtMatrix zr(2);
  ASSERT_EQ(EigenGeneral(rot, 0, 1, w, zr), kMatrixOk);
  EXPECT_NEAR(w[0].re, 0.0, 1e-15);
  EXPECT_NEAR(std::fabs(w[0].im), 1.0, 1e-15);
  EXPECT_NEAR(w[1].im, -w[0].im, 1e-15);
  const int j = w[0].im > 0 ? 0 : 1;
  // A v = lambda v with v = Z[:, j] + i Z[:, j + 1] and lambda = i * im.
  const double lim = w[j].im;
  const Eigen::MatrixXd a = ToEigen(FromRows({{0, -1}, {1, 0}}));
  Eigen::Vector2d vr(zr[0][j], zr[1][j]), vi(zr[0][j + 1], zr[1][j + 1]);
  // Zero vectors would satisfy both residual checks below, so they are ruled out first.
  EXPECT_GT(vr.norm() + vi.norm(), 0.1);
  // Splitting A(vr + i vi) = i lim (vr + i vi) into parts gives A vr = -lim vi and A vi = lim vr,
  // one check for each.
  EXPECT_LT((a * vr + lim * vi).norm(), 1e-14);
  EXPECT_LT((a * vi - lim * vr).norm(), 1e-14);
}

TEST(ExtMatrix, FailedDecompositionsAreReported) {
  // A defective matrix has no basis of eigenvectors: the inversion of U must fail.
  TExtMatrix jordan = FromRows({{-1, 1, 0, 0}, {0, -1, 0, 0}, {0.5, 0, -2, 1.5}, {0, 0, 0, 0}});
  std::vector<Extended> l;
  TExtMatrix u, uinv;
  try {
    // The eigenvalues are -1 twice, -2 and 0, all real, so complex roots cannot be the cause of
    // this failure; the double -1 has only one eigenvector.
    EigenDecomposeReal(jordan, 4, l, u, uinv);
    FAIL() << "no failure reported";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "eigen decomposition failed");
  }

  // A non-number never converges: the iteration budget runs out.
  TExtMatrix bad = FromRows({{1, 2, 0}, {3, std::nan(""), 1}, {0, 1, 2}});
  TExtMatrix z(3);
  std::vector<TComplexExt> w;
  // Running out of iterations is reported as a negative code; the call below passes the same
  // matrix to EigenDecomposeReal, which must turn the failure into an exception.
  EXPECT_LT(EigenGeneral(bad, 0, 2, w, z), 0);
  EXPECT_THROW(EigenDecomposeReal(FromRows({{1, 2, 0}, {3, std::nan(""), 1}, {0, 1, 2}}), 3, l, u, uinv),
               EKestError);

  // Complex eigenvalues are not a rate matrix's.
  EXPECT_THROW(EigenDecomposeReal(FromRows({{0, -1}, {1, 0}}), 2, l, u, uinv), EKestError);
}

}  // namespace
}  // namespace kest
