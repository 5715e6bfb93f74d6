/*
 * Checks the HKY family against results reached another way: the closed-form transition matrix
 * against an eigen decomposition, its gamma average against a numerical integral, the pair
 * likelihood against sums written out in the test. The rest covers frequencies counted from
 * sequences, the summary record and the stored block with its kappa trailer. States run A, T, C, G
 * in matrices, in Freq and in the arguments of SetFreqs, so a change from A to G is entry 0, 3 and
 * one from T to C entry 1, 2.
 */
#include "ml/models/HKYModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "core/BinaryStream.h"
#include "ml/MLTestModels.h"
#include "ml/models/ModelInfo.h"
#include "ml/tree/MLTree.h"

namespace kest {
namespace {

// A = 0, T = 1, C = 2, G = 3.
struct THky : THKYModel {
  THky(Extended kappa, Extended a, Extended t, Extended c, Extended g) : THKYModel(false, 0, 1) {
    Kappa = kappa;
    SetFreqs(a, t, c, g);
  }
};

// The transition matrix by eigen decomposition of the HKY rate matrix (mean rate 1), independent of the
// closed form.
TExtMatrix HkyByEigen(Extended kappa, const Extended pi[4], Extended d) {
  TExtMatrix Q(4);
  auto purine = [](int i) { return i == 0 || i == 3; };
  Extended mean = 0;
  for (int i = 0; i < 4; ++i) {
    Extended row = 0;
    for (int j = 0; j < 4; ++j)
      if (i != j) {
        // Off the diagonal the rate is the target frequency, times kappa when both bases are
        // purines or both pyrimidines. The diagonal makes each row sum to 0.
        Q[i][j] = (purine(i) == purine(j) ? kappa : 1.0) * pi[j];
        row += Q[i][j];
      }
    Q[i][i] = -row;
    // row is the total rate of leaving i; weighted by pi it gives the mean rate. Dividing by that
    // makes d count expected changes per site, the scale the closed form uses.
    mean += pi[i] * row;
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) Q[i][j] /= mean;
  std::vector<Extended> L;
  TExtMatrix U, Ui;
  EigenDecomposeReal(Q, 4, L, U, Ui);
  TExtMatrix P(4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      Extended s = 0;
      for (int k = 0; k < 4; ++k) s += U[i][k] * std::exp(L[static_cast<size_t>(k)] * d) * Ui[k][j];
      P[i][j] = s;
    }
  return P;
}

TEST(HKYModel, ClosedFormMatchesTheRateMatrix) {
  // All four frequencies differ, so a mix-up of two bases in the closed form cannot go unnoticed.
  const Extended pi[4] = {0.31, 0.28, 0.19, 0.22};
  THky m(3.2, pi[0], pi[1], pi[2], pi[3]);
  TExtMatrix P(4);
  for (Extended d : {0.0, 1e-6, 0.05, 0.4, 2.5}) {
    m.ComputeProbOfChange(P, d);
    const TExtMatrix E = HkyByEigen(3.2, pi, d);
    for (int i = 0; i < 4; ++i) {
      Extended row = 0;
      for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(P[i][j], E[i][j], 1e-12) << "d=" << d << " i=" << i << " j=" << j;
        row += P[i][j];
      }
      EXPECT_NEAR(row, 1.0, 1e-15) << "the diagonal takes the remainder";
    }
  }
  m.ComputeProbOfChange(P, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(P[i][j], i == j ? 1.0 : 0.0);
}

TEST(HKYModel, EqualFrequenciesAndKappaOneGiveJukesCantor) {
  // A new model starts with kappa 1 and four frequencies of 0.25, for which HKY reduces to the
  // single exponential exp(-4d / 3).
  THKYModel m(false, 0, 1);
  TExtMatrix P(4);
  const Extended d = 0.37;
  m.ComputeProbOfChange(P, d);
  const Extended e = std::exp(-4.0 * d / 3.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(P[i][j], i == j ? 0.25 + 0.75 * e : 0.25 - 0.25 * e, 1e-15);
}

TEST(HKYModel, GammaAveragedProbabilitiesAreTheExpectationOverRates) {
  THky m(2.0, 0.1, 0.2, 0.3, 0.4);
  m.Gamma = 0.5;
  TExtMatrix G(4), P(4);
  const Extended d = 0.3;
  m.ComputeProbOfChangeWithGamma(G, d);
  TExtMatrix avg(4);
  // gamma(1/2) with mean 1 is Z^2 for a standard normal Z: E[P(d Z^2)] by a normal quadrature.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) avg[i][j] = 0;
  // Midpoint rule over z from 0 to 9. The negative half can be left out because z enters only as a
  // square, and dividing by wsum supplies the constant of the density.
  const int n = 20000;
  const Extended zmax = 9.0, h = zmax / n;
  Extended wsum = 0;
  for (int k = 0; k < n; ++k) {
    const Extended z = (k + 0.5) * h;
    const Extended w = std::exp(-z * z / 2) * h;
    m.ComputeProbOfChange(P, d * z * z);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) avg[i][j] += w * P[i][j];
    wsum += w;
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(G[i][j], avg[i][j] / wsum, 1e-6);
}

TEST(HKYModel, NodeMatricesAtATrialKappa) {
  THKYModel m(true, 0, 3);
  m.SetFreqs(0.31, 0.28, 0.19, 0.22);
  m.Kappa = 1.5;
  m.Rate = {0.0, 0.8, 2.2};
  m.Invar = 0.25;
  TMLTreeNode node(0, true, 2, 0, 3, 4, 0);
  m.ComputeNodeProbOfChangeAtKappa(node, 0.2, 4.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(node.Prob[0][i][j], i == j ? 1.0 : 0.0) << "a rate below 1e-12";
  THky at4(4.0, 0.31, 0.28, 0.19, 0.22);
  TExtMatrix P(4);
  for (int c = 1; c < 3; ++c) {
    // The invariant quarter of the sites does not change, so the rest has to change faster:
    // category 1 gets the length 0.2 * 0.8 / 0.75 = 0.2133. at4 has no invariant class and takes
    // the scaled length as it is.
    at4.ComputeProbOfChange(P, 0.2 * m.Rate[static_cast<size_t>(c)] / 0.75);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(node.Prob[static_cast<size_t>(c)][i][j], P[i][j]);
  }
  EXPECT_EQ(m.Kappa, 1.5) << "the model's own kappa stays";
}

TEST(HKYModel, PairLogLikelihoodPoolsChangeClasses) {
  THky m(2.5, 0.3, 0.2, 0.2, 0.3);
  TExtMatrix F(4), P(4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) F[i][j] = 0;
  EXPECT_EQ(m.PairLogLikelihood(F, false, 0.1), 0.0) << "no counts";
  // Counts are given on one side of the matrix only. Classes are pooled, so F[0][3] is scored with
  // A to G and G to A together. The sums are 70 identities, 8 transitions and 2 transversions.
  F[0][0] = 40;  // A-A
  F[2][2] = 30;  // C-C
  F[0][3] = 5;   // A-G, transition
  F[1][2] = 3;   // T-C, transition
  F[0][1] = 2;   // A-T, transversion
  const Extended d = 0.15;
  m.ComputeProbOfChange(P, d);
  const Extended f[4] = {0.3, 0.2, 0.2, 0.3};
  const Extended ts = f[0] * P[0][3] + f[3] * P[3][0] + f[1] * P[1][2] + f[2] * P[2][1];
  Extended tv = 0, id = 0;
  for (int i = 0; i < 4; ++i) {
    id += f[i] * P[i][i];
    for (int j = 0; j < 4; ++j)
      if ((i == 0 || i == 3) != (j == 0 || j == 3)) tv += f[i] * P[i][j];
  }
  EXPECT_NEAR(m.PairLogLikelihood(F, false, d), 70 * std::log(id) + 8 * std::log(ts) + 2 * std::log(tv),
              1e-10);

  // With a fifth of the sites invariant, the others evolve over d / 0.8 = 0.1875, which keeps the
  // mean over all sites at d.
  m.Invar = 0.2;
  m.ComputeProbOfChange(P, d / 0.8);
  Extended ts2 = f[0] * P[0][3] + f[3] * P[3][0] + f[1] * P[1][2] + f[2] * P[2][1], tv2 = 0, id2 = 0;
  for (int i = 0; i < 4; ++i) {
    id2 += f[i] * P[i][i];
    for (int j = 0; j < 4; ++j)
      if ((i == 0 || i == 3) != (j == 0 || j == 3)) tv2 += f[i] * P[i][j];
  }
  EXPECT_NEAR(m.PairLogLikelihood(F, false, d),
              70 * std::log(0.8 * id2 + 0.2) + 8 * std::log(0.8 * ts2) + 2 * std::log(0.8 * tv2), 1e-10)
      << "the invariant class adds to the identities only";

  m.Invar = 0;
  m.Gamma = 0.001;
  EXPECT_EQ(m.PairLogLikelihood(F, true, d), m.PairLogLikelihood(F, false, d))
      << "a shape of 0.001 is no gamma";
  // Counter-check: a usable shape has to change the result, or the equality above would also hold
  // for a model that ignores the gamma flag.
  m.Gamma = 0.5;
  EXPECT_NE(m.PairLogLikelihood(F, true, d), m.PairLogLikelihood(F, false, d));
}

TEST(HKYModel, JukesCantorPairLikelihoodHasTwoClasses) {
  TJCModel m(false, 0, 1);
  TExtMatrix F(4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) F[i][j] = i == j ? 20 : 1;
  // Under JC all changes are equally likely, so the 12 off-diagonal counts share one probability,
  // 0.75 - 0.75 * e, instead of being split into transitions and transversions.
  const Extended d = 0.2, e = std::exp(-4.0 * d / 3.0);
  EXPECT_NEAR(m.PairLogLikelihood(F, false, d),
              80 * std::log(0.25 + 0.75 * e) + 12 * std::log(0.75 - 0.75 * e), 1e-10);
}

TEST(HKYModel, FrequenciesFromSequences) {
  THKYModel m(false, 0, 1);
  // Lower case counts like upper case and U as T, while '-', N, R and '?' add nothing.
  TStringList seqs{"aCgU-N", "ACGTRA", "TTGG?A"};
  m.SetFreqsFromSeqs(seqs);
  // A: 4, C: 2, G: 4, T (T, U): 4 of 14 counted bases.
  EXPECT_NEAR(m.FreqA, 4.0 / 14, 1e-15);
  EXPECT_NEAR(m.FreqC, 2.0 / 14, 1e-15);
  EXPECT_NEAR(m.FreqG, 4.0 / 14, 1e-15);
  EXPECT_NEAR(m.FreqT, 4.0 / 14, 1e-15);
  EXPECT_NEAR(m.FreqR, 8.0 / 14, 1e-15);
  EXPECT_EQ(m.Freq, (std::vector<Extended>{m.FreqA, m.FreqT, m.FreqC, m.FreqG}));

  const std::vector<int32_t> weights{0, 0, 3, 1, 1, 1, 0};
  m.SetBootTable(&weights);
  m.SetFreqsFromSeqs(seqs);
  // Sites 1 and 6 skipped; site 2 (C, C, T) three times; sites 3..5 once: C 6, T 5, G 4.
  EXPECT_NEAR(m.FreqC, 6.0 / 15, 1e-15);
  EXPECT_NEAR(m.FreqT, 5.0 / 15, 1e-15);
  // A occurs in sites 1 and 6 only, whose weights are 0; its frequency becomes exactly 0, with no
  // floor applied.
  EXPECT_EQ(m.FreqA, 0.0);

  TStringList empty{"--N", "?-N"};
  m.SetBootTable(nullptr);
  m.SetFreqsFromSeqs(empty);
  EXPECT_EQ(m.FreqA, 0.25) << "no counted base leaves equal frequencies";
}

TEST(HKYModel, SummaryRecordsOfTheFamily) {
  struct Row {
    std::unique_ptr<THKYModel> model;
    const char* name;
    const char* fullName;
    int params;
  };
  // The parameter count holds kappa and the free frequencies: 1 + 3 for HKY, 1 + 1 for T92, 1 for
  // K2, none for JC. Rate variation is not counted, as the +G rows show.
  Row rows[] = {
      {std::make_unique<THKYModel>(false, 0, 1), "HKY", "Hasegawa-Kishino-Yano (1985) model", 4},
      {std::make_unique<THKYModel>(false, 0.5, 4), "HKY+G", "Hasegawa-Kishino-Yano (1985) model (+G)", 4},
      {std::make_unique<TT3Model>(true, 0.5, 4), "T92+G+I", "Tamura (1992) model (+G+I)", 2},
      {std::make_unique<TK2Model>(true, 0, 1), "K2+I", "Kimura (1980) 2-parameter model (+I)", 1},
      {std::make_unique<TJCModel>(false, 0, 1), "JC", "Jukes-Cantor (1969) model", 0},
  };
  for (Row& r : rows) {
    TModelInfo info;
    // Set on JC as well, so all rows share one expected ratio: kappa * (A * G + T * C) / (R * Y) =
    // 4 * 0.125 / 0.25 = 2.
    r.model->Kappa = 4.0;
    r.model->GetInfo(&info);
    EXPECT_EQ(info.ModelName, r.name);
    EXPECT_EQ(info.FullName, r.fullName);
    EXPECT_EQ(info.NoOfParams, r.params) << r.name;
    EXPECT_EQ(info.DataType, "DNA");
    EXPECT_DOUBLE_EQ(info.SVR, 2.0) << "kappa / 2 under equal frequencies";
    EXPECT_DOUBLE_EQ(info.Matrix[0][3], 4.0 * 0.25) << "A to G is a transition";
    EXPECT_DOUBLE_EQ(info.Matrix[0][1], 0.25) << "A to T is a transversion";
    EXPECT_EQ(info.Matrix[1][1], 0.0);
  }
  EXPECT_EQ(rows[3].model->GetName(), "K2");
  EXPECT_EQ(rows[2].model->GetFullName(), "T92 + G + I");
  TJCModel jc(false, 0, 1);
  TModelInfo info;
  jc.GetInfo(&info);
  EXPECT_DOUBLE_EQ(info.SVR, 0.5);
  jc.GetInfo(nullptr);
}

TEST(HKYModel, StreamRoundTripAndAssign) {
  THKYModel m(true, 0.7, 4);
  m.SetFreqs(0.31, 0.28, 0.19, 0.22);
  m.Kappa = 3.123456789012345;
  std::stringstream block;
  m.WriteToFile(block);
  const std::string bytes = block.str();

  // A K2 model reads a block written by HKY and takes over its unequal frequencies; reading does
  // not force them back to 0.25.
  TK2Model back(false, 0, 1);
  std::istringstream in(bytes);
  ASSERT_TRUE(back.ReadFromFile(in, true));
  EXPECT_EQ(back.Kappa, m.Kappa);
  EXPECT_EQ(back.FreqA, 0.31);
  EXPECT_EQ(back.FreqG, 0.22);
  EXPECT_DOUBLE_EQ(back.FreqY, 0.28 + 0.19);
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());

  // Three bytes short cuts into kappa at the very end, so the base block is complete and the
  // trailer alone must make the call fail.
  std::istringstream cut(bytes.substr(0, bytes.size() - 3));
  THKYModel damaged(false, 0, 1);
  EXPECT_FALSE(damaged.ReadFromFile(cut, true));

  // The 8-byte form of the whole block, written by hand: base block version 2, then the trailer.
  std::ostringstream b8;
  TBinaryWriter w(b8);
  w.WriteInt32(2);
  w.WriteDouble(1e-5);
  w.WriteInt32(20);
  w.WriteByte(0);
  w.WriteInt32(1);
  w.WriteDouble(1.0);
  w.WriteInt32(4);
  for (double f : {0.4, 0.1, 0.2, 0.3}) w.WriteDouble(f);
  w.WriteBool(false);
  w.WriteDouble(0);
  w.WriteBool(false);
  w.WriteDouble(0);
  w.WriteInt32(0);
  w.WriteInt64(0);
  w.WriteInt64(0);
  w.WriteInt32(1);
  w.WriteDouble(2.5);
  std::istringstream in8(b8.str());
  THKYModel from8(false, 0, 1);
  ASSERT_TRUE(from8.ReadFromFile(in8, false));
  EXPECT_EQ(from8.Kappa, 2.5);
  EXPECT_EQ(from8.FreqA, 0.4);
  EXPECT_EQ(from8.FreqG, 0.3);
  EXPECT_EQ(in8.peek(), std::char_traits<char>::eof()) << "8 bytes for kappa";

  TJCModel copy(false, 0, 1);
  copy.Assign(m);
  EXPECT_EQ(copy.Kappa, m.Kappa);
  EXPECT_EQ(copy.FreqC, 0.19);
  test::TJCTestModel other(false, 0, 1);
  other.Freq = {0.1, 0.2, 0.3, 0.4};
  THKYModel fromOther(false, 0, 1);
  fromOther.Kappa = 5;
  fromOther.Assign(other);
  EXPECT_EQ(fromOther.Kappa, 5.0) << "only the base fields come from another kind of model";
  EXPECT_EQ(fromOther.FreqA, 0.25);
  EXPECT_EQ(fromOther.Freq[3], 0.4);
}

}  // namespace
}  // namespace kest
