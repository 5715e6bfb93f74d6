// The Tamura-Nei and general time-reversible models: their probabilities against each other and the closed
// forms, start values, tree optimisation, copies, summary records and the model block.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ml/MLTreeTestData.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/TN93Model.h"
#include "ml/tree/MLTree.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace nucleotide_rate_models_test {

// The file is read on first use and then shared by the tests. It is const, so a test that needs
// other sequences has to make a copy.
const TMLSeqData& Sim12() {
  static const TMLSeqData data = test::ReadMLPhylip("sim12.phy");
  return data;
}

void ExpectSameMatrix(const TExtMatrix& P, const TExtMatrix& Q, double tol, const std::string& what) {
  for (int i = 0; i < P.Size(); ++i)
    for (int j = 0; j < P.Size(); ++j) EXPECT_NEAR(P[i][j], Q[i][j], tol) << what << " " << i << " " << j;
}

TEST(NucleotideRateModels, TN93AndGTRAgreeWithTheClosedForms) {
  // Equal frequencies and ratios: Jukes-Cantor.
  TTN93Model tn(false, 0, 1);
  TGTRModel gtr(false, 0, 1);
  // With equal frequencies and rates the total is the chance that two random bases differ: 1 - 4 *
  // (1/4)^2 = 0.75.
  EXPECT_DOUBLE_EQ(gtr.TotalRate, 0.75);
  TExtMatrix P(4), Q(4);
  for (Extended d : {0.0, 0.2, 1.5}) {
    tn.ComputeProbOfChange(P, d);
    gtr.ComputeProbOfChange(Q, d);
    // The Jukes-Cantor decay term. At distance 0 it is 1 and the matrix is the identity; at 1.5 it
    // is about 0.135, which gives 0.351 on the diagonal and 0.216 elsewhere.
    const Extended e = std::exp(-4 * d / 3);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(P[i][j], i == j ? 0.25 + 0.75 * e : 0.25 - 0.25 * e, 1e-14);
        EXPECT_NEAR(Q[i][j], P[i][j], 1e-13);
      }
  }
  // So long a branch forgets its starting base, and each entry settles at the equilibrium
  // frequency.
  gtr.ComputeProbOfChange(Q, 200);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(Q[i][j], 0.25, 1e-12);

  // Unequal frequencies and two ratios: GTR with the TN93 rates gives TN93, by either decomposition, with and
  // without gamma; one ratio gives HKY.
  tn.SetFreqs(0.32, 0.18, 0.21, 0.29);
  // Two different ratios, so mixing up the two kinds of transition would show in the matrices.
  tn.Kappa1 = 5.2;
  tn.Kappa2 = 2.4;
  for (bool symmetric : {true, false}) {
    gtr.SetFreqs(0.32, 0.18, 0.21, 0.29);
    gtr.UseSymmetric = symmetric;
    gtr.SubstRate = {5.2, 2.4, 1, 1, 1, 1};
    // The first two rates play the part of Kappa1 and Kappa2, and the four others are held at 1.
    // Under this choice the general model reduces to Tamura-Nei.
    gtr.SetRates(5.2, 2.4, 1, 1, 1, 1);
    gtr.Gamma = tn.Gamma = 0.7;
    for (Extended d : {0.05, 0.4, 3.0}) {
      tn.ComputeProbOfChange(P, d);
      gtr.ComputeProbOfChange(Q, d);
      ExpectSameMatrix(P, Q, 1e-12, symmetric ? "symmetric" : "general");
      tn.ComputeProbOfChangeWithGamma(P, d);
      gtr.ComputeProbOfChangeWithGamma(Q, d);
      ExpectSameMatrix(P, Q, 1e-12, "gamma");
    }
  }
  THKYModel hky(false, 0, 1);
  hky.SetFreqs(0.32, 0.18, 0.21, 0.29);
  // With equal ratios the Tamura-Nei model no longer tells the two kinds of transition apart,
  // which is exactly HKY.
  hky.Kappa = tn.Kappa1 = tn.Kappa2 = 3.1;
  hky.ComputeProbOfChange(P, 0.37);
  tn.ComputeProbOfChange(Q, 0.37);
  ExpectSameMatrix(P, Q, 1e-14, "HKY");
}

TEST(NucleotideRateModels, GTRStartsFromTheTamuraNeiRatios) {
  TTN93Model tn(false, 0, 4);
  TGTRModel gtr(false, 0, 4);
  tn.InitParamsFromSeqs(Sim12().Seqs);
  gtr.InitParamsFromSeqs(Sim12().Seqs);
  ASSERT_TRUE(gtr.ParamsReady);
  EXPECT_TRUE(gtr.UseSymmetric);
  EXPECT_EQ(gtr.Gamma, tn.Gamma);
  EXPECT_DOUBLE_EQ(gtr.FreqG, tn.FreqG);
  // The largest of (Kappa1, Kappa2, 1, 1, 1, 1) is held at 1.
  const Extended top = std::max({tn.Kappa1, tn.Kappa2, Extended(1)});
  // FixedRate counts from 1, and 3 stands for the case where neither ratio exceeds 1. With ratios
  // 3 and 2 the top is 3, rate 1 is fixed, and the six rates become 1, 0.667 and four times 0.333.
  const int fixed = top == tn.Kappa1 ? 1 : top == tn.Kappa2 ? 2 : 3;
  EXPECT_EQ(gtr.FixedRate, fixed);
  EXPECT_DOUBLE_EQ(gtr.SubstRate[0], tn.Kappa1 / top);
  EXPECT_DOUBLE_EQ(gtr.SubstRate[1], tn.Kappa2 / top);
  for (int k = 2; k < 6; ++k) EXPECT_DOUBLE_EQ(gtr.SubstRate[static_cast<size_t>(k)], 1 / top);
  EXPECT_GT(tn.Kappa1, 1.5);  // simulated with kappa 3.2
  EXPECT_GT(tn.Kappa2, 1.5);
}

TEST(NucleotideRateModels, DataWithoutGuanine) {
  // Turning each G into A gives a base frequency of zero while the alignment keeps its length and
  // names.
  TStringList seqs;
  for (int i = 0; i < Sim12().Seqs.Count(); ++i) {
    std::string s = Sim12().Seqs[i];
    for (char& c : s)
      if (c == 'G') c = 'A';
    seqs.Add(s);
  }
  TTN93Model tn(false, 0, 1);
  tn.InitParamsFromSeqs(seqs);
  // Without G there are no A-G changes to estimate this ratio from, so it keeps the neutral value.
  EXPECT_EQ(tn.Kappa1, 1.0);
  TGTRModel gtr(false, 0, 1);
  gtr.InitParamsFromSeqs(seqs);
  // The symmetric form divides by square roots of the frequencies, which a zero rules out, so the
  // general decomposition has to take over.
  EXPECT_FALSE(gtr.UseSymmetric);
  TExtMatrix P(4);
  gtr.ComputeProbOfChange(P, 0.3);
  for (int i = 0; i < 4; ++i) {
    Extended row = 0;
    for (int j = 0; j < 4; ++j) row += P[i][j];
    // Exact on purpose: each row has to add up to 1 without any rounding error left over.
    EXPECT_EQ(row, 1.0);
  }

  // On the tree Kappa1 stays at 1 while Kappa2 moves.
  TMLSeqData data = Sim12();
  data.Seqs = seqs;
  auto td = test::TreeFromNewick(test::ReadNewick("sim12.nwk"), data.Names);
  TMLTree tree(data.Seqs, *td, tn, false);
  tree.Initialize(true, true);
  // Saved after Initialize, so the check below sees only what the optimisation itself changed.
  const Extended k2 = tn.Kappa2;
  tn.OptimizeParameters(tree, nullptr);
  EXPECT_EQ(tn.Kappa1, 1.0);
  EXPECT_NE(tn.Kappa2, k2);
}

TEST(NucleotideRateModels, TreeOptimisationRaisesTheLikelihood) {
  TTN93Model tn(false, 0, 1);
  TGTRModel gtr(false, 0, 1);
  for (TGammaRateVariationModel* m : std::vector<TGammaRateVariationModel*>{&tn, &gtr}) {
    auto td = test::TreeFromNewick(test::ReadNewick("sim12.nwk"), Sim12().Names);
    TMLTree tree(Sim12().Seqs, *td, *m, false);
    tree.Initialize(true, true);
    const Extended before = tree.LogLikelihood;
    // Starts at -1, so the check for 100 also fails if the progress message never arrives.
    int last = -1;
    m->OptimizeParameters(tree, [&](int32_t p, const std::string& s) {
      if (s == "Optimizing parameters") last = p;
    });
    EXPECT_GT(tree.LogLikelihood, before) << m->GetName();
    EXPECT_EQ(last, 100);
    // Recomputes the probabilities from the current parameters. The likelihood kept by the tree
    // must agree, or it would belong to parameters tried on the way and not to the final ones.
    tree.ComputeAllProb();
    EXPECT_NEAR(tree.ComputeLogLikelihood(), tree.LogLikelihood, 1e-6) << m->GetName();
  }
  // The fixed rate stays 1.
  EXPECT_EQ(gtr.SubstRate[static_cast<size_t>(gtr.FixedRate - 1)], 1.0);
}

TEST(NucleotideRateModels, CopiesRecordsAndTheModelBlock) {
  TTN93Model tn(true, 0, 4);
  tn.InitParamsFromSeqs(Sim12().Seqs);
  TGTRModel gtr(true, 0, 4);
  gtr.InitParamsFromSeqs(Sim12().Seqs);

  // A GTR model ignores another class; TN93 takes only the base of one.
  THKYModel hky(false, 0, 1);
  TGTRModel untouched(true, 0, 4);
  untouched.InitParamsFromSeqs(Sim12().Seqs);
  // Kept for comparison: assigning a model of another class must leave both the rates and the
  // invariant proportion as they were.
  const auto rates = untouched.SubstRate;
  const Extended invar = untouched.Invar;
  untouched.Assign(hky);
  EXPECT_EQ(untouched.SubstRate, rates);
  EXPECT_EQ(untouched.Invar, invar);
  TTN93Model base(false, 0, 1);
  // A value no default would give, so it shows that assigning an HKY model leaves the ratios
  // alone.
  base.Kappa1 = 7;
  base.Assign(hky);
  EXPECT_EQ(base.Kappa1, 7.0);
  EXPECT_EQ(base.NoOfRates, 1);

  TModelInfo info;
  TTN93Model plainTN(false, 0, 1);
  plainTN.GetInfo(&info);
  EXPECT_EQ(info.ModelName, "TN93");
  // With equal rates and frequencies, 4 of the 12 possible changes are transitions and 8 are
  // transversions, so the ratio is 4/8.
  EXPECT_DOUBLE_EQ(info.SVR, 0.5);
  TGTRModel plainGTR(false, 0, 1);
  plainGTR.GetInfo(&info);
  EXPECT_EQ(info.FullName, "General Time Reversible model");
  EXPECT_DOUBLE_EQ(info.SVR, 0.5);
  gtr.GetInfo(&info);
  EXPECT_EQ(info.ModelName, "GTR+G+I");
  EXPECT_EQ(info.NoOfParams, 8);

  for (TGammaRateVariationModel* m : std::vector<TGammaRateVariationModel*>{&tn, &gtr}) {
    std::stringstream block;
    m->WriteToFile(block);
    std::unique_ptr<TGammaRateVariationModel> read;
    // The reader starts as a plain model with one rate and no invariant sites, so the settings
    // that make the matrices agree must come from the block.
    if (m == &tn)
      read = std::make_unique<TTN93Model>(false, 0, 1);
    else
      read = std::make_unique<TGTRModel>(false, 0, 1);
    block.seekg(0);
    ASSERT_TRUE(read->ReadFromFile(block, true)) << m->GetName();
    TExtMatrix P(4), Q(4);
    m->ComputeProbOfChange(P, 0.21);
    read->ComputeProbOfChange(Q, 0.21);
    ExpectSameMatrix(P, Q, 1e-15, m->GetName());
    // A cut block reads as a failure.
    const std::string bytes = block.str();
    // A block cut short is reported by a false result, not by an exception as with the summary
    // record.
    std::stringstream cut(bytes.substr(0, bytes.size() - 3));
    EXPECT_FALSE(read->ReadFromFile(cut, true)) << m->GetName();
  }
  TGTRModel back(false, 0, 1);
  std::stringstream block;
  gtr.WriteToFile(block);
  block.seekg(0);
  ASSERT_TRUE(back.ReadFromFile(block, true));
  // Compared field by field as well, because equal probabilities alone would not show a different
  // scaling of the rates or another fixed one.
  EXPECT_EQ(back.SubstRate, gtr.SubstRate);
  EXPECT_EQ(back.FixedRate, gtr.FixedRate);
}

}  // namespace nucleotide_rate_models_test
}  // namespace kest
