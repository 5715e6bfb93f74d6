/*
 * Checks how one distance is computed for each pair of neighbouring sequences in a list, which
 * sites of a pair are compared, and how such distances extend a reference matrix. Two small
 * helpers build the sequences and the analysis settings. The expected numbers are small enough to
 * be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "data/D_Sequences.h"
#include "ml/analyzer/MLTreeAnalyzer.h"

namespace kest {
namespace {

std::unique_ptr<TSequence> Seq(const std::string& text) {
  auto s = std::make_unique<TSequence>();
  s->SetSeqData(text);
  return s;
}

TAnalysisInfo NucInfo(TDistType model, TDataSubsetOptions flags) {
  TAnalysisInfo info;
  info.MyDistPack = std::make_unique<TDistPack>();
  info.MyDistPack->Clear();
  info.MyDistPack->AddType(gdOneNuc);
  info.MyDistPack->AddType(gdPairwise);
  info.MyDistPack->AddType(model);
  info.MySubsetOpt = flags;
  return info;
}

TEST(TargetDistances, PairsAreComparedOnTheSitesTheyShare) {
  TSequenceList pairs;
  // 8 shared nucleotide sites, 2 of them different; the gap and the N leave their sites out.
  pairs.Add(Seq("ACGTACGTAC"));
  pairs.Add(Seq("ACGA-CGTNA"));
  // Identical.
  pairs.Add(Seq("AAAACCCC"));
  pairs.Add(Seq("AAAACCCC"));
  // The odd last sequence has no partner.
  pairs.Add(Seq("GGGG"));
  TAnalysisInfo info = NucInfo(gdPropDist, dsoUseNuc | dsoPairwiseDeletion);
  std::vector<double> d;
  ComputeTargetDistances(pairs, info, d);
  // Partners are neighbours in the list, 0 with 1 and 2 with 3, so five sequences give two
  // distances.
  ASSERT_EQ(d.size(), 2u);
  EXPECT_DOUBLE_EQ(d[0], 2.0 / 8.0);
  EXPECT_DOUBLE_EQ(d[1], 0.0);

  TAnalysisInfo jc = NucInfo(gdJukesCantor, dsoUseNuc | dsoPairwiseDeletion);
  ComputeTargetDistances(pairs, jc, d);
  // The same vector is filled anew: with 2 of 8 sites different the distance is -0.75 ln(2/3),
  // about 0.304.
  EXPECT_NEAR(d[0], -0.75 * std::log(1 - 4.0 / 3.0 * 0.25), 1e-12);
}

TEST(TargetDistances, DeletionFlagsKeepOnlySitesWithTwoNucleotides) {
  // Starting from -1 shows that the call itself wrote the 0.
  int32_t sites = -1;
  auto none = MakeSeqPairBits(*Seq("A-C?"), *Seq("-T?G"), 8, sites);
  EXPECT_EQ(sites, 0);
  EXPECT_TRUE(none[0].empty() && none[1].empty());
  MakeSeqPairBits(*Seq("AuC-"), *Seq("aTcG"), 16, sites);
  // Lower case counts and u is accepted as a nucleotide; only the gap drops its site.
  EXPECT_EQ(sites, 3);
  MakeSeqPairBits(*Seq("A-C?"), *Seq("-T?G"), 0, sites);
  EXPECT_EQ(sites, 4) << "without the flags every site is kept";
}

TEST(TargetDistances, TargetBecomesRowAndColumnZero) {
  TDistMatrixGuard d(3, true);
  const double ref[3][3] = {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d[i][j] = ref[i][j];
  // A reference distance at [i][j] moves to [i+1][j+1]: the 3 at [1][2] is expected at [2][3].
  const auto m = AddTargetToDistMatrix(d.Get(), {0.5, 0.6, 0.7});
  const double want[4][4] = {{0, 0.5, 0.6, 0.7}, {0.5, 0, 1, 2}, {0.6, 1, 0, 3}, {0.7, 2, 3, 0}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ((*m)[i][j], want[i][j]) << i << "," << j;
  EXPECT_EQ(d[1][2], 3) << "the references' matrix is unchanged";
}

}  // namespace
}  // namespace kest
