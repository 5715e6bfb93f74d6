// Distances, variances and group means against the figures ape's dist.dna gave on the same data
// (tests/data/distance/make_fixture.R).
#include <gtest/gtest.h>

#include <map>

#include "DistTestSupport.h"

namespace kest::test {
namespace {

// Texts and Groups run in parallel: Groups[s] is the group of sequence Texts[s], as a dense id
// from 0 to NoOfGroups - 1 in the order the labels first appear.
struct TAlignment {
  std::vector<std::string> Texts;
  std::vector<int32_t> Groups;
  int NoOfGroups = 0;
};

TAlignment LoadAlignment(bool completeDeletion) {
  TAlignment a;
  std::map<std::string, int> groupIds;
  for (const auto& r : ReadFasta(DataPath("distance/fixture_alignment.fasta").string())) {
    a.Texts.push_back(r.Text);
    // The size is read before the insertion, so the first label gets 0, the next new one 1, and so
    // on. For a label already in the map emplace changes nothing and returns the old entry, so its
    // sequences share one id.
    auto it = groupIds.emplace(r.Group, static_cast<int>(groupIds.size())).first;
    a.Groups.push_back(it->second);
  }
  a.NoOfGroups = static_cast<int>(groupIds.size());
  if (completeDeletion) {
    // What the data subset does for complete deletion: drop every column with a gap or N in any sequence.
    std::vector<std::string> kept(a.Texts.size());
    // The first sequence sets the number of columns; t[k] below relies on all the others being at
    // least as long.
    for (std::size_t k = 0; k < a.Texts[0].size(); ++k) {
      bool known = true;
      for (const auto& t : a.Texts) known = known && NucleotideStateCode(t[k]) != NucStateN;
      if (known)
        for (std::size_t s = 0; s < a.Texts.size(); ++s) kept[s] += a.Texts[s][k];
    }
    a.Texts = kept;
  }
  return a;
}

// Translates the model name of the fixture tables into option codes. TS and TV are the difference
// count restricted to one component, hence two codes. An unknown name fails the test and yields no
// code.
std::vector<TDistType> CodesOfApeModel(const std::string& model) {
  if (model == "raw") return {gdPropDist};
  if (model == "N") return {gdNoOfDiff};
  if (model == "TS") return {gdNoOfDiff, gdNucTsOnly};
  if (model == "TV") return {gdNoOfDiff, gdNucTvOnly};
  if (model == "JC69") return {gdJukesCantor};
  if (model == "K80") return {gdKimura2para};
  if (model == "T92") return {gdTamura};
  if (model == "TN93") return {gdTamuraNei};
  ADD_FAILURE() << model;
  return {};
}

TEST(NucDistPeer, MatricesAndVariancesAgreeWithApe) {
  // One run covers all rows that share model, gamma and deletion mode, so these three form the map
  // key, compared lexicographically through std::tie.
  struct TKey {
    std::string Model, Gamma, Deletion;
    bool operator<(const TKey& o) const {
      return std::tie(Model, Gamma, Deletion) < std::tie(o.Model, o.Gamma, o.Deletion);
    }
  };
  std::map<TKey, std::vector<std::vector<std::string>>> runs;
  // Columns 0 to 2 are the key, 3 and 4 the pair's indices, 5 the distance and 6 the variance;
  // either value may be NA.
  for (auto& row : ReadTable(DataPath("distance/dist_dna.txt").string()))
    runs[{row[0], row[1], row[2]}].push_back(row);
  ASSERT_EQ(runs.size(), 16u);
  const TAlignment pairwise = LoadAlignment(false), complete = LoadAlignment(true);
  ASSERT_GT(complete.Texts[0].size(), 20u);
  int compared = 0;
  for (const auto& [key, rows] : runs) {
    SCOPED_TRACE(key.Model + " " + key.Gamma + " " + key.Deletion);
    const bool gamma = key.Gamma != "none";
    std::vector<TDistType> codes = CodesOfApeModel(key.Model);
    codes.push_back(gdPairwise);
    codes.push_back(gdAnalyticalVar);
    if (gamma) codes.push_back(gdGamma);
    TNucRun run({}, key.Deletion == "pairwise" ? pairwise.Texts : complete.Texts,
                gamma ? std::stod(key.Gamma) : 0);
    for (TDistType c : codes) run.Pack.AddType(c);
    // The pack goes to the computer only after the loop above has added the model's codes.
    run.Dist.SetDistPack(&run.Pack);
    run.Dist.FailOnIncalculable = false;
    ASSERT_TRUE(run.Run());
    // ape's variances of raw, N, TS and TV and its gamma variance of JC69 follow other definitions.
    const bool compareVariance = key.Model == "K80" || (key.Model == "JC69" && !gamma);
    for (const auto& row : rows) {
      const int i = std::stoi(row[3]), j = std::stoi(row[4]);
      // A pair that either side could not compute is skipped before it is counted, so the total at
      // the end still exposes it.
      if (row[5] == "NA" || !IsValidDistValue(run.D->Get()[i][j])) continue;
      EXPECT_LE(RelativeDifference(run.D->Get()[i][j], std::stod(row[5])), 1e-9) << i << "," << j;
      if (compareVariance && row[6] != "NA")
        EXPECT_LE(RelativeDifference(run.V->Get()[i][j], std::stod(row[6])), 1e-9)
            << "variance " << i << "," << j;
      ++compared;
    }
  }
  // Twelve sequences make 12 * 11 / 2 = 66 pairs, so 16 runs must compare 1056 rows. A single
  // skipped pair breaks this equality, which keeps the test from passing on missing values.
  EXPECT_EQ(compared, 16 * 66);
}

// ape takes T92 and TN93 base frequencies from the whole alignment: on two sequences without gaps those are
// the pair's own.
TEST(NucDistPeer, TwoSequenceModelsAgreeWithApe) {
  const auto rows = ReadTable(DataPath("distance/two_sequence_models.txt").string());
  ASSERT_EQ(rows.size(), 24u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0] + " " + row[1] + " " + row[2]);
    const bool gamma = row[2] != "none";
    // Columns 5 and 6 hold the two sequences themselves, so each row is a run of its own with the
    // single pair (1,0). Column 2 is the gamma parameter or "none", columns 3 and 4 the expected
    // distance and variance.
    TNucRun run({gdPairwise, gdAnalyticalVar}, {row[5], row[6]}, gamma ? std::stod(row[2]) : 0);
    for (TDistType c : CodesOfApeModel(row[1])) run.Pack.AddType(c);
    if (gamma) run.Pack.AddType(gdGamma);
    run.Dist.SetDistPack(&run.Pack);
    ASSERT_TRUE(run.Run());
    EXPECT_LE(RelativeDifference(run.D->Get()[1][0], std::stod(row[3])), 1e-9);
    EXPECT_LE(RelativeDifference(run.V->Get()[1][0], std::stod(row[4])), 1e-9);
  }
}

// Tajima-Nei against EMBOSS distmat (tests/data/distance/make_tajima_nei_fixture.sh), which prints four
// decimals: pairs that lack G, or G and C, keep the whole b of their bases, as pairs of all four do.
TEST(NucDistPeer, TajimaNeiOfPairsLackingABaseAgreesWithDistmat) {
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta(DataPath("distance/tajima_nei_alignment.fasta").string()))
    texts.push_back(r.Text);
  const auto rows = ReadTable(DataPath("distance/tajima_nei_distmat.txt").string());
  ASSERT_EQ(rows.size(), 8u);
  TNucRun run({gdTajimaNei, gdPairwise}, texts);
  run.Dist.FailOnIncalculable = false;
  ASSERT_TRUE(run.Run());
  for (const auto& row : rows) {
    const int i = std::stoi(row[0]), j = std::stoi(row[1]);
    // A figure rounded to four decimals is off by up to 5e-5: a printed 0.1234 can stand for
    // 0.12335 to 0.12345. The tolerance adds a little for floating-point error.
    EXPECT_NEAR(run.D->Get()[i][j], std::stod(row[2]), 5.1e-5) << i << "," << j;
  }
}

// Every group statistic of the K80 matrix against the same statistic recomputed in R from ape's matrix.
TEST(NucDistPeer, GroupMeansAgreeWithR) {
  const TAlignment aln = LoadAlignment(false);
  // Maps the statistic names in column 0 of the table to option codes. The lookup uses at(), so an
  // unknown name throws instead of adding an entry.
  std::map<std::string, TDistType> kinds = {{"overall", gdOverallMean},
                                            {"within", gdWithinGroupMean},
                                            {"between", gdBetweenGroupMean},
                                            {"net", gdNetGroupMean},
                                            {"diversity_within", gdAvgDiversityWithinSubPops},
                                            {"diversity_entire", gdAvgDiversityForEntirePop},
                                            {"inter_population", gdInterPopDiversity},
                                            {"proportion_inter", gdPropOfInterPopDiversity}};
  const auto rows = ReadTable(DataPath("distance/group_means.txt").string());
  ASSERT_EQ(rows.size(), 16u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0] + " " + row[1] + " " + row[2]);
    TNucRun run({gdKimura2para, kinds.at(row[0])}, aln.Texts);
    run.Dist.NoOfGps = aln.NoOfGroups;
    run.Dist.GpId = aln.Groups;
    const int ng = aln.NoOfGroups;
    // The targets start at -1 rather than 0, so a statistic that the run leaves unwritten cannot
    // pass for a mean of zero.
    double avg = -1;
    std::vector<double> within(ng, -1);
    TDistMatrixGuard between(ng, false);
    // All three targets are supplied whatever the statistic, because the kind changes from row to
    // row; the line that reads the result picks the one that applies.
    run.Dist.AvgD = &avg;
    run.Dist.WithinGpD = within.data();
    run.Dist.GpD = between.Get();
    ASSERT_TRUE(run.Run());
    const int g = std::stoi(row[1]), h = std::stoi(row[2]);
    // Negative indices in the table say which target to read: g below 0 means the overall value, h
    // below 0 the value of group g, otherwise the pair of groups. A row with g = 1 and h = -1 is
    // thus checked against within[1].
    const double got = g < 0 ? avg : (h < 0 ? within[g] : between[g][h]);
    EXPECT_LE(RelativeDifference(got, std::stod(row[3])), 1e-9);
  }
}

}  // namespace
}  // namespace kest::test
