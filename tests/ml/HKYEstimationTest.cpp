// Start values and tree optimisation of the HKY family.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ml/MLTreeTestData.h"
#include "ml/models/HKYModel.h"
#include "ml/models/TN93Model.h"
#include "ml/tree/MLTree.h"

namespace kest {
namespace {

// Reads the file once, at the first call, and hands out the same object from then on, so trees may
// refer to its sequences for the whole run.
const TMLSeqData& Sim12() {
  static const TMLSeqData data = test::ReadMLPhylip("sim12.phy");
  return data;
}

// Builds the tree on the caller's model, not on a copy: tests change a parameter of the model and
// then have the tree recompute. The model must therefore outlive the tree, which holds because
// each test declares it first. After Initialize the model has its start values and the tree a
// stored likelihood.
std::unique_ptr<TMLTree> Sim12Tree(TGammaRateVariationModel& model) {
  auto td = test::TreeFromNewick(test::ReadNewick("sim12.nwk"), Sim12().Names);
  auto tree = std::make_unique<TMLTree>(Sim12().Seqs, *td, model, false);
  tree->Initialize(true, true);
  return tree;
}

TEST(HKYEstimation, SequencesWithoutDifferenceStartKappaAtOne) {
  // Identical rows hold neither transitions nor transversions, so no pair yields an estimate and
  // kappa keeps the neutral 1 instead of a 0 / 0.
  TStringList seqs;
  for (int i = 0; i < 4; ++i) seqs.Add("ACGTTGCAACGGTACCATGA");
  THKYModel hky(false, 0, 1);
  TK2Model k2(false, 0, 1);
  TT3Model t92(false, 0, 1);
  for (THKYModel* m : std::vector<THKYModel*>{&hky, &k2, &t92}) {
    m->InitParamsFromSeqs(seqs);
    EXPECT_EQ(m->Kappa, 1.0) << m->GetName();
    EXPECT_TRUE(m->ParamsReady);
  }
}

TEST(HKYEstimation, FrequenciesOfEachMemberOfTheFamily) {
  THKYModel hky(false, 0, 1);
  TT3Model t92(false, 0, 1);
  TK2Model k2(false, 0, 1);
  TJCModel jc(false, 0, 1);
  for (THKYModel* m : std::vector<THKYModel*>{&hky, &t92, &k2, &jc}) m->InitParamsFromSeqs(Sim12().Seqs);
  // HKY: counted; T92: from the counted G+C content.
  const Extended gc = hky.FreqG + hky.FreqC;
  EXPECT_NEAR(hky.FreqA + hky.FreqT + gc, 1.0, 1e-12);
  // T92 has one free frequency parameter: with gc = 0.4, G and C would get 0.2 each and A and T
  // 0.3 each. A + G is then 0.5 for any gc.
  EXPECT_DOUBLE_EQ(t92.FreqG, gc / 2);
  EXPECT_DOUBLE_EQ(t92.FreqC, gc / 2);
  EXPECT_DOUBLE_EQ(t92.FreqA, (1 - gc) / 2);
  EXPECT_DOUBLE_EQ(t92.FreqR, 0.5);
  for (THKYModel* m : std::vector<THKYModel*>{&k2, &jc})
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m->Freq[static_cast<size_t>(i)], 0.25);
  EXPECT_EQ(jc.Kappa, 1.0);
  // The data were simulated with kappa 3.2: the pairwise start values see it.
  for (THKYModel* m : std::vector<THKYModel*>{&hky, &t92, &k2}) {
    EXPECT_GT(m->Kappa, 2.0) << m->GetName();
    EXPECT_LT(m->Kappa, 4.5) << m->GetName();
  }
}

TEST(HKYEstimation, FrequenciesCountEachCharacterByItsSiteWeight) {
  TStringList seqs;
  seqs.Add("ACT");
  seqs.Add("AGT");
  seqs.Add("U");
  // Site 1 counts twice, site 2 once and site 3 not at all; the short third row ends after site 1.
  const std::vector<int32_t> weights = {0, 2, 1, 0};
  THKYModel hky(false, 0, 1);
  hky.SetBootTable(&weights);
  hky.SetFreqsFromSeqs(seqs);
  EXPECT_DOUBLE_EQ(hky.FreqA, 4.0 / 8);
  EXPECT_DOUBLE_EQ(hky.FreqT, 2.0 / 8);
  EXPECT_DOUBLE_EQ(hky.FreqC, 1.0 / 8);
  EXPECT_DOUBLE_EQ(hky.FreqG, 1.0 / 8);
}

TEST(HKYEstimation, T92WithoutGCSkipsEveryPair) {
  TStringList seqs;
  seqs.Add("AATTATATTAATATAT");
  seqs.Add("AATTTTATAAATATAT");
  seqs.Add("ATTTATATTAAAATAT");
  // The rows do differ, but the T92 formula divides by 2 * gc * (1 - gc), which is 0 here. Each
  // pair is left out and kappa stays 1.
  TT3Model t92(false, 0, 1);
  t92.InitParamsFromSeqs(seqs);
  EXPECT_EQ(t92.Kappa, 1.0);
  EXPECT_EQ(t92.FreqG, 0.0);
  EXPECT_EQ(t92.FreqC, 0.0);
  EXPECT_EQ(t92.FreqA, 0.5);
  EXPECT_EQ(t92.FreqT, 0.5);
}

TEST(HKYEstimation, TreeOptimisationRaisesTheLikelihoodAndReportsItsPhases) {
  TT3Model t92(false, 0, 4);
  auto tree = Sim12Tree(t92);
  const Extended before = tree->LogLikelihood;
  std::vector<std::pair<int32_t, std::string>> reports;
  t92.OptimizeParameters(*tree, [&](int32_t p, const std::string& s) { reports.emplace_back(p, s); });
  EXPECT_GT(tree->LogLikelihood, before);
  // The tie of the frequencies to the G+C content holds.
  EXPECT_EQ(t92.FreqG, t92.FreqC);
  EXPECT_EQ(t92.FreqA, t92.FreqT);
  // The stored likelihood belongs to the final parameters.
  tree->ComputeAllProb();
  EXPECT_NEAR(tree->ComputeLogLikelihood(), tree->LogLikelihood, 1e-9 * std::fabs(before));
  // Counts the leading reports of the first phase. The last of them must say 100 and the rate
  // phase must follow; the two ASSERTs keep the indices last - 1 and last inside the list.
  size_t last = 0;
  while (last < reports.size() && reports[last].second == "Optimizing parameters") ++last;
  ASSERT_GT(last, 0u);
  EXPECT_EQ(reports[last - 1], std::make_pair(100, std::string("Optimizing parameters")));
  ASSERT_LT(last, reports.size());
  EXPECT_EQ(reports[last].second, "Optimizing rate parameters");
}

// Far from its optimum a rate's Newton step exceeds three standard errors; it is taken all the same (within
// the halving and doubling bounds), so the fit gets there from any start.
TEST(HKYEstimation, TransitionRatesReachTheirOptimumFromAFarStart) {
  for (const Extended start : {1.0, 5.0}) {
    SCOPED_TRACE(start);
    THKYModel hky(false, 0, 4), near(false, 0, 4);
    auto tree = Sim12Tree(hky);
    auto reference = Sim12Tree(near);
    // Setting the field alone leaves the tree with matrices and a stored likelihood for the old
    // kappa. Both are renewed before optimising, as gains are measured against the stored value.
    hky.Kappa = start;
    tree->ComputeAllProb();
    tree->SetLogLikelihood(tree->ComputeLogLikelihood());
    hky.OptimizeParameters(*tree, nullptr);
    near.OptimizeParameters(*reference, nullptr);
    EXPECT_NEAR(hky.Kappa, near.Kappa, 0.02 * near.Kappa);
    EXPECT_NEAR(tree->LogLikelihood, reference->LogLikelihood, 0.01);
  }
  TTN93Model tn(false, 0, 4), tnNear(false, 0, 4);
  auto tree = Sim12Tree(tn);
  auto reference = Sim12Tree(tnNear);
  tn.Kappa1 = tn.Kappa2 = 1.0;
  tree->ComputeAllProb();
  tree->SetLogLikelihood(tree->ComputeLogLikelihood());
  tn.OptimizeParameters(*tree, nullptr);
  tnNear.OptimizeParameters(*reference, nullptr);
  EXPECT_NEAR(tn.Kappa1, tnNear.Kappa1, 0.02 * tnNear.Kappa1);
  EXPECT_NEAR(tn.Kappa2, tnNear.Kappa2, 0.02 * tnNear.Kappa2);
}

TEST(HKYEstimation, JukesCantorOptimisesOnlyRateVariation) {
  TJCModel jc(true, 0, 4);
  auto tree = Sim12Tree(jc);
  const Extended gamma0 = jc.Gamma, before = tree->LogLikelihood;
  std::string lastStatus;
  jc.OptimizeParameters(*tree, [&](int32_t, const std::string& s) { lastStatus = s; });
  EXPECT_EQ(jc.Kappa, 1.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(jc.Freq[static_cast<size_t>(i)], 0.25);
  // Shows that the shape was really optimised; the likelihood check below would also pass if
  // nothing had moved.
  EXPECT_NE(jc.Gamma, gamma0);
  EXPECT_GE(tree->LogLikelihood, before);
  EXPECT_EQ(lastStatus, "Optimizing JC parameters");
}

}  // namespace
}  // namespace kest
