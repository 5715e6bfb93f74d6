// Protein distances: the closed forms, their limits, the empirical models against phangorn's dist.ml on a
// simulated data set (tests/data/protdist/make_amino_fixture.R), and the spectral tables themselves.
#include "distance/AminoDist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "DistTestSupport.h"
#include "core/AminoModelTables.h"
#include "distance/AminoModelTables.h"

namespace kest::test {
namespace {

struct TAminoRun {
  TDistPack Pack;
  TDistSeqList Seqs;
  TAminoDist Dist;
  std::unique_ptr<TDistMatrixGuard> D, V;

  TAminoRun(std::initializer_list<TDistType> codes, const std::vector<std::string>& texts, double gamma = 0) {
    Pack.Clear();
    Pack.AddType(gdAmino);
    Pack.AddType(gdPairwise);
    for (TDistType c : codes) Pack.AddType(c);
    Pack.GammaParameter = gamma;
    for (const auto& t : texts) Seqs.push_back(EncodeAminoAcids(t));
    Dist.SetDistPack(&Pack);
    Dist.SetSequences(&Seqs, static_cast<int>(Seqs[0].size()));
    D = std::make_unique<TDistMatrixGuard>(static_cast<int>(Seqs.size()), false);
    V = std::make_unique<TDistMatrixGuard>(static_cast<int>(Seqs.size()), false);
    Dist.D = D->Get();
    Dist.V = V->Get();
  }
  double Run() {
    Dist.ComputeDistances();
    return (*D)[1][0];
  }
};

// Two proteins of 1000 residues that differ at the first nd sites.
std::vector<std::string> PairWithDifferences(int nd, int length = 1000) {
  std::string a, b;
  for (int k = 0; k < length; ++k) {
    const char x = "ACDEFGHIKLMNPQRSTVWY"[k % 20];
    a += x;
    b += k < nd ? "CDEFGHIKLMNPQRSTVWYA"[k % 20] : x;
  }
  return {a, b};
}

double PairLogLikelihood(const double* lam, const double (*u)[20],
                         const std::array<std::array<int64_t, 20>, 20>& n, double t, double a) {
  double lnL = 0;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) {
      if (n[x][y] == 0) continue;
      double f = 0;
      for (int k = 0; k < 20; ++k)
        f += u[k][x] * u[k][y] * (a > 0 ? std::pow(1 - lam[k] * t / a, -a) : std::exp(lam[k] * t));
      lnL += n[x][y] * std::log(f);
    }
  return lnL;
}

TEST(AminoDistPeer, AgreesWithPhangornAndClosedForms) {
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta(DataPath("protdist/amino10.fasta").string())) texts.push_back(r.Text);
  ASSERT_EQ(texts.size(), 10u);
  const auto peer = ReadTable(DataPath("protdist/amino10_peer.txt").string());
  ASSERT_EQ(peer.size(), 45u);
  struct TCase {
    std::vector<TDistType> Codes;
    double Gamma;
    int Column;
    double Tolerance;
  };
  // The closed forms agree to rounding; the empirical models to the last digit of the peer's matrices and
  // the stopping rules of the two optimisers (largest difference seen: below 1e-5).
  const TCase cases[] = {{{gdPropDist}, 0, 2, 1e-12},
                         {{gdPoisson}, 0, 3, 1e-12},
                         {{gdPoisson, gdGamma}, 2, 4, 1e-12},
                         {{gdDayhoff}, 0, 5, 1e-4},
                         {{gdJones}, 0, 6, 1e-4}};
  for (const auto& c : cases) {
    TDistPack pack;
    pack.Clear();
    pack.AddType(gdAmino);
    pack.AddType(gdPairwise);
    for (TDistType t : c.Codes) pack.AddType(t);
    pack.GammaParameter = c.Gamma;
    TDistSeqList seqs;
    for (const auto& t : texts) seqs.push_back(EncodeAminoAcids(t));
    TAminoDist dist;
    dist.SetDistPack(&pack);
    dist.SetSequences(&seqs, static_cast<int>(seqs[0].size()));
    TDistMatrixGuard d(10, false);
    dist.D = d.Get();
    ASSERT_TRUE(dist.ComputeDistances());
    double worst = 0;
    for (const auto& row : peer) {
      const int i = std::stoi(row[0]) - 1, j = std::stoi(row[1]) - 1;
      worst = std::max(worst, std::fabs(d[i][j] - std::stod(row[c.Column])));
    }
    EXPECT_LT(worst, c.Tolerance) << "column " << c.Column;
    RecordProperty("worst_column_" + std::to_string(c.Column), std::to_string(worst));
    std::printf("column %d: largest difference %.3g\n", c.Column, worst);
  }
}

// Unknown residues, gaps and pairs from very close to very distant (tests/data/protdist/
// make_amino_gaps_fixture.R). The closest pairs start far above their estimate: the first Newton step
// overshoots to the lower bound and the search needs more than twenty passes to climb back, with and
// without gamma.
TEST(AminoDistPeer, CloseAndDistantPairsWithGapsAgreeWithPhangorn) {
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta(DataPath("protdist/amino6gaps.fasta").string())) texts.push_back(r.Text);
  ASSERT_EQ(texts.size(), 6u);
  const auto peer = ReadTable(DataPath("protdist/amino6gaps_peer.txt").string());
  ASSERT_EQ(peer.size(), 30u);
  for (TDistType m : {gdJones, gdDayhoff}) {
    TAminoRun run({m}, texts);
    run.Dist.FailOnIncalculable = false;
    ASSERT_TRUE(run.Dist.ComputeDistances());
    for (const auto& row : peer) {
      if (row[0] != (m == gdJones ? "JTT" : "Dayhoff")) continue;
      const int i = std::stoi(row[1]), j = std::stoi(row[2]);
      // Relative: the peer's tables and stopping rule part from ours in the fifth digit at most.
      EXPECT_LT(RelativeDifference((*run.D)[i][j], std::stod(row[3])), 2e-4)
          << row[0] << " " << i << "," << j;
    }
    // The gamma form of the closest pair: its estimate is where the likelihood peaks.
    const double a = 1.0;
    TAminoRun gamma({m, gdGamma}, {texts[1], texts[0]}, a);
    const double d = gamma.Run();
    ASSERT_TRUE(IsValidDistValue(d));
    const double t = d / AminoModelTimeUnit;
    const TAminoSpectrum& spectrum = m == gdDayhoff ? DayhoffSpectrum() : JttSpectrum();
    const double* lam = spectrum.Lambda;
    const auto* u = spectrum.U;
    const auto& n = gamma.Dist.PairTable;
    const double slope =
        (PairLogLikelihood(lam, u, n, t + 1e-4, a) - PairLogLikelihood(lam, u, n, t - 1e-4, a)) / 2e-4;
    EXPECT_LT(std::fabs(slope), 1e-3);
  }
}

TEST(AminoDist, PoissonLimitsAndVariance) {
  {
    TAminoRun run({gdPoisson, gdAnalyticalVar}, PairWithDifferences(980));
    EXPECT_NEAR(run.Run(), -std::log(0.02), 1e-12);
    EXPECT_NEAR((*run.V)[1][0], 0.98 / (0.02 * 1000), 1e-9);
  }
  {
    TAminoRun run({gdPoisson}, PairWithDifferences(990));
    EXPECT_NEAR(run.Run(), 4.6052, 1e-4);
  }
  for (bool gamma : {false, true}) {
    TAminoRun run(gamma ? std::initializer_list<TDistType>{gdPoisson, gdGamma}
                        : std::initializer_list<TDistType>{gdPoisson},
                  PairWithDifferences(995), 1.0);
    try {
      run.Run();
      ADD_FAILURE() << "p = 0.995 computed";
    } catch (const EDistComputationError& e) {
      EXPECT_EQ(e.ErrorCode, gamma ? DistErrAminoGamma : DistErrPoisson);
      EXPECT_STREQ(e.what(),
                   "Some pairwise distances could not be estimated. For example, between sequences 2 and 1.");
    }
    run.Dist.FailOnIncalculable = false;
    EXPECT_EQ(run.Run(), InvalidDistValue);
  }
  // The pack's gamma 0 becomes a shape of 5000: practically the uniform distance.
  TAminoRun run({gdPoisson, gdGamma, gdAnalyticalVar}, PairWithDifferences(400), 0);
  EXPECT_NEAR(run.Run(), -std::log(0.6), 1e-4);
  EXPECT_NEAR((*run.V)[1][0], 0.4 * std::pow(0.6, -2.0 / 5000 - 1) / 1000, 1e-12);
}

TEST(AminoDist, CountsProportionsAndEqualInput) {
  const std::vector<std::string> seqs = {"AAAACCCDDEFGHIKW-X", "AAAACCDDEEFGHIKL?W"};
  // Common sites: 16 (the last two columns hold a gap or an unknown residue); differing: 3.
  {
    TAminoRun run({gdNoOfDiff, gdAnalyticalVar}, seqs);
    EXPECT_DOUBLE_EQ(run.Run(), 3);
    EXPECT_DOUBLE_EQ((*run.V)[1][0], 16 * (3.0 / 16) * (13.0 / 16));
  }
  {
    TAminoRun run({gdPropDist, gdCommonSites}, seqs);
    EXPECT_DOUBLE_EQ(run.Run(), 16);
  }
  // Equal input: b from the pooled composition, h from the cross products under heterogeneous patterns.
  const auto& a = seqs[0];
  const auto& c = seqs[1];
  int nI[21] = {}, nJ[21] = {};
  for (std::size_t k = 0; k < a.size(); ++k) {
    const int x = AminoStateCode(a[k]), y = AminoStateCode(c[k]);
    if (x < 20 && y < 20) ++nI[x], ++nJ[y];
  }
  double sq = 0, cross = 0;
  for (int k = 0; k < 20; ++k) {
    sq += std::pow((nI[k] + nJ[k]) / 16.0, 2);
    cross += nI[k] * nJ[k];
  }
  const double b = 1 - sq / 4, h = 1 - cross / 256, p = 3.0 / 16;
  const struct {
    std::initializer_list<TDistType> Codes;
    double Gamma, Expected;
  } cases[] = {{{gdEqualInput}, 0, -b * std::log(1 - p / b)},
               {{gdEqualInput, gdHetero}, 0, -b * std::log(1 - p / h)},
               {{gdEqualInput, gdGamma}, 0.7, b * 0.7 * (std::pow(1 - p / b, -1 / 0.7) - 1)},
               {{gdEqualInput, gdGamma, gdHetero}, 0.7, b * 0.7 * (std::pow(1 - p / h, -1 / 0.7) - 1)}};
  for (const auto& k : cases) {
    TAminoRun run(k.Codes, seqs, k.Gamma);
    EXPECT_NEAR(run.Run(), k.Expected, 1e-12);
  }
}

TEST(AminoDist, IdenticalProteins) {
  const std::vector<std::string> seqs = {"ACDEFGHIKLMNPQRSTVWYAAC", "ACDEFGHIKLMNPQRSTVWYAAC"};
  for (TDistType m : {gdNoOfDiff, gdPropDist, gdPoisson, gdEqualInput}) {
    TAminoRun run({m}, seqs);
    EXPECT_EQ(run.Run(), 0.0);
  }
  for (TDistType m : {gdDayhoff, gdJones})
    for (double gamma : {0.0, 1.5}) {
      TAminoRun run(
          gamma > 0 ? std::initializer_list<TDistType>{m, gdGamma} : std::initializer_list<TDistType>{m},
          seqs, gamma);
      EXPECT_DOUBLE_EQ(run.Run(), 0.000001);
    }
  // Identity beyond chance: 1 − Σ (n_k/N)² with A 3 + 3, C 2 + 2 and the 18 others 1 + 1 of N = 46.
  TAminoRun run({gdTestRandom}, seqs);
  const double expected = 1 - (36.0 + 16.0 + 18 * 4.0) / (46.0 * 46.0);
  EXPECT_NEAR(run.Run(), expected, 1e-12);
}

TEST(AminoDist, SaturatedEmpiricalPairIsIncalculable) {
  // Residue pairs in the proportions of independent draws from the model's frequencies: the likelihood
  // keeps rising towards infinite time.
  for (TDistType m : {gdDayhoff, gdJones}) {
    const double(*u)[20] = (m == gdDayhoff ? DayhoffSpectrum() : JttSpectrum()).U;
    std::string a, b;
    for (int x = 0; x < 20; ++x)
      for (int y = 0; y < 20; ++y) {
        const int n = static_cast<int>(std::lround(4000 * u[0][x] * u[0][y]));
        a += std::string(n, "ARNDCQEGHILKMFPSTWYV"[x]);
        b += std::string(n, "ARNDCQEGHILKMFPSTWYV"[y]);
      }
    TAminoRun run({m}, {a, b});
    try {
      run.Run();
      ADD_FAILURE() << "saturated pair computed: " << (*run.D)[1][0];
    } catch (const EDistComputationError& e) {
      EXPECT_EQ(e.ErrorCode, DistErrPoisson);
    }
    run.Dist.FailOnIncalculable = false;
    EXPECT_EQ(run.Run(), InvalidDistValue);
    ASSERT_EQ(run.Dist.IncalculablePairs().size(), 1u);
    TAminoRun gamma({m, gdGamma}, {a, b}, 1.0);
    EXPECT_THROW(gamma.Run(), EDistComputationError);
  }
}

TEST(AminoDist, GammaEmpiricalEstimateMaximisesItsLikelihood) {
  // The continuous-gamma form: at the estimate the likelihood of f(t) = Σ U U (1 − λt/a)^(−a) is at its
  // peak, and the estimate lies above the uniform one.
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta(DataPath("protdist/amino10.fasta").string())) texts.push_back(r.Text);
  const std::vector<std::string> seqs = {texts[1], texts[0]};
  for (TDistType m : {gdDayhoff, gdJones}) {
    TAminoRun uniform({m}, seqs);
    const double d0 = uniform.Run();
    const double a = 0.8;
    TAminoRun run({m, gdGamma}, seqs, a);
    const double d = run.Run();
    EXPECT_GT(d, d0 * 1.05);
    const double t = d / AminoModelTimeUnit, h = 1e-3 * t;
    const TAminoSpectrum& spectrum = m == gdDayhoff ? DayhoffSpectrum() : JttSpectrum();
    const double* lam = spectrum.Lambda;
    const auto* u = spectrum.U;
    const auto& n = run.Dist.PairTable;
    const double mid = PairLogLikelihood(lam, u, n, t, a);
    EXPECT_GT(mid, PairLogLikelihood(lam, u, n, t - h, a));
    EXPECT_GT(mid, PairLogLikelihood(lam, u, n, t + h, a));
    const double slope =
        (PairLogLikelihood(lam, u, n, t + 1e-4, a) - PairLogLikelihood(lam, u, n, t - 1e-4, a)) / 2e-4;
    EXPECT_LT(std::fabs(slope), 1e-3);
  }
}

TEST(AminoModelTables, SpectralFormHolds) {
  struct TModel {
    const double* Lam;
    const double (*U)[20];
    const TAminoModelTable* Published;
    double FirstFreq, FirstEigen, LastEigen;
  };
  // Frequencies and extreme eigenvalues of the two models; the one-time-unit change is close to 1 %.
  const TModel models[] = {
      {DayhoffSpectrum().Lambda, DayhoffSpectrum().U, &DayhoffAminoModel, 0.087127, -0.002352, -0.022178},
      {JttSpectrum().Lambda, JttSpectrum().U, &JttAminoModel, 0.076748, -0.003117, -0.018886}};
  for (const auto& m : models) {
    EXPECT_EQ(m.Lam[0], 0.0);
    EXPECT_NEAR(m.U[0][0], m.FirstFreq, 1e-6);
    double lo = 0, hi = -1;
    for (int k = 1; k < 20; ++k) {
      lo = std::min(lo, m.Lam[k]);
      hi = std::max(hi, m.Lam[k]);
    }
    EXPECT_NEAR(hi, m.FirstEigen, 1e-6);
    EXPECT_NEAR(lo, m.LastEigen, 1e-6);
    auto f = [&](int x, int y, double t) {
      double s = 0;
      for (int k = 0; k < 20; ++k) s += m.U[k][x] * m.U[k][y] * std::exp(m.Lam[k] * t);
      return s;
    };
    double change = 1, freqSum = 0;
    for (int x = 0; x < 20; ++x) {
      freqSum += m.U[0][x];
      change -= f(x, x, 1);
      double row = 0;
      for (int y = 0; y < 20; ++y) {
        EXPECT_NEAR(f(x, y, 0), x == y ? m.U[0][x] : 0.0, 1e-12);
        row += f(x, y, 37.0);
      }
      EXPECT_NEAR(row, m.U[0][x], 1e-12);
    }
    EXPECT_NEAR(freqSum, 1.0, 1e-12);
    EXPECT_NEAR(change, 0.00993, 5e-5);
    // The rate of change at t = 0 is the published exchangeability times both frequencies, up to the common
    // time scale: the spectrum is the shared table's.
    double scale = 0;
    for (int x = 0; x < 20; ++x)
      for (int y = 0; y < x; ++y) {
        double slope = 0;
        for (int k = 0; k < 20; ++k) slope += m.U[k][x] * m.U[k][y] * m.Lam[k];
        const double s = AminoExchange(*m.Published, x, y);
        if (s == 0) {
          EXPECT_NEAR(slope, 0, 1e-15);
          continue;
        }
        const double ratio = slope / (s * m.U[0][x] * m.U[0][y]);
        if (scale == 0) scale = ratio;
        EXPECT_NEAR(ratio, scale, 1e-9 * scale) << x << "," << y;
      }
    // Chapman-Kolmogorov: f(s + t) = f(s) diag(π)⁻¹ f(t).
    for (int x = 0; x < 20; x += 7)
      for (int y = 0; y < 20; y += 3) {
        double s = 0;
        for (int z = 0; z < 20; ++z) s += f(x, z, 20) * f(z, y, 45) / m.U[0][z];
        EXPECT_NEAR(s, f(x, y, 65), 1e-12);
      }
  }
}

TEST(AminoDist, NoCommonSitesAndCompositionRoute) {
  {
    TAminoRun run({gdPoisson}, {"AC--", "--DE"});
    try {
      run.Run();
      ADD_FAILURE();
    } catch (const EDistComputationError& e) {
      EXPECT_EQ(e.ErrorCode, DistErrTooFewSites);
      EXPECT_EQ(std::string(e.what()).rfind("No common sites were found for the sequence pair (2, 1). If", 0),
                0u);
    }
  }
  // AAAA against CCCC: composition statistic ½ (16 + 16) over 4 common sites.
  TAminoRun run({gdPropDist, gdCompositionDistance}, {"AAAA", "CCCC"});
  EXPECT_DOUBLE_EQ(run.Run(), 4.0);
  TAminoDist dist;
  EXPECT_THROW(dist.DoSimultaneousAnalysis(nullptr, true), EKestError);
}

}  // namespace
}  // namespace kest::test
