// The pair loop, its policies, bootstrap variances and group statistics of the distance base.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "DistTestSupport.h"
#include "core/RandomNumbers.h"
#include "core/RuntimeProgress.h"

namespace kest::test {
namespace {

// Sequences evolved from one random root: each taxon changes a share of sites, transitions twice as often.
std::vector<std::string> SimulatedTexts(int taxa, int sites, unsigned seed, double maxChange = 0.3) {
  std::mt19937 rng(seed);
  // The two strings are parallel: the base at index b has its transition partner at transition[b].
  // In this order the purines A and G sit at 0 and 3, which the test on b below depends on.
  const char bases[] = "ATCG";
  const char transition[] = "GCTA";  // A<->G, T<->C
  std::string root(sites, 'A');
  for (auto& c : root) c = bases[rng() % 4];
  std::vector<std::string> out;
  for (int t = 0; t < taxa; ++t) {
    std::string s = root;
    // Divergence grows with the index and the last taxon reaches maxChange: 4 taxa with 0.4 get
    // shares of 0.1, 0.2, 0.3 and 0.4.
    const double share = maxChange * (t + 1) / taxa;
    for (auto& c : s) {
      if (std::uniform_real_distribution<double>(0, 1)(rng) >= share) continue;
      const int b = static_cast<int>(std::strchr(bases, c) - bases);
      const bool purine = b == 0 || b == 3;
      const char* transversions = purine ? "TC" : "AG";
      // Two draws in three give the transition, the third gives one of the two transversions with
      // equal chance. A selected site never keeps its base, so the share is the expected
      // difference from the root.
      c = rng() % 3 < 2 ? transition[b] : transversions[rng() % 2];
    }
    out.push_back(s);
  }
  return out;
}

// Compares the lower triangle bit by bit, i entries in row i, which is stricter than comparing
// values: 0.0 and -0.0 count as different. Row 0 has no entries and is skipped.
bool SameMatrix(double** a, double** b, int n) {
  for (int i = 1; i < n; ++i)
    if (std::memcmp(a[i], b[i], sizeof(double) * i) != 0) return false;
  return true;
}

TEST(SeqDistBase, ValidationMessages) {
  struct TRow {
    const char* Name;
    // Breaks one precondition of an otherwise valid run, just before it starts, so that the error
    // can be traced to that change.
    std::function<void(TNucRun&)> Spoil;
    int Code;
    const char* Message;
  };
  const TRow rows[] = {
      {"one sequence", [](TNucRun& r) { r.Dist.NoOfSeqs = 1; }, DistErrInternal,
       "Invalid basic information in distance computation."},
      {"no sites", [](TNucRun& r) { r.Dist.NoOfSites = 0; }, DistErrInternal,
       "Invalid basic information in distance computation."},
      {"sequence shorter than the sites", [](TNucRun& r) { r.Seqs[1].pop_back(); }, DistErrInternal,
       "Invalid basic information in distance computation."},
      {"site weights longer than the sites",
       [](TNucRun& r) {
         // Nine weights for sequences of eight sites.
         r.Dist.FreqTable.assign(9, 1);
         r.Dist.FreqTableLength = 9;
       },
       DistErrInternal, "Invalid bootstrap resample/site frequency information in distance computation."},
      {"no target", [](TNucRun& r) { r.Dist.D = nullptr; }, DistErrInternal,
       "Distance computer doesn't have (was not provided with) enough memory."},
      {"no variance target",
       [](TNucRun& r) {
         // Set on the computer directly, so a variance is requested while no matrix is there to
         // receive it.
         r.Dist.VarType = gdAnalyticalVar;
         r.Dist.V = nullptr;
       },
       DistErrInternal, "Distance computer doesn't have (was not provided with) enough memory."},
      {"groups without ids", [](TNucRun& r) { r.Dist.NoOfGps = 2; }, DistErrInternal,
       "Group/cluster designation missing for sequences"},
      {"empty group",
       [](TNucRun& r) {
         // Three groups are announced but only ids 0 and 1 occur, which leaves group 2 empty.
         r.Dist.NoOfGps = 3;
         r.Dist.GpId = {0, 0, 1, 1};
       },
       DistErrInternal, "At least one group/cluster contains 0 sequences."},
      {"within without multi-sequence groups",
       [](TNucRun& r) {
         // Four groups of one sequence each: every group is filled, yet none has a pair to
         // average.
         r.Dist.ComputationType = gdWithinGroupMean;
         r.Dist.NoOfGps = 4;
         r.Dist.GpId = {0, 1, 2, 3};
       },
       DistErrTooFewGroups, "No multi-sequence groups found."},
      {"net with one multi-sequence group",
       [](TNucRun& r) {
         // Only group 0 has two members. A net mean subtracts within-group means, so one such
         // group is not enough.
         r.Dist.ComputationType = gdNetGroupMean;
         r.Dist.NoOfGps = 3;
         r.Dist.GpId = {0, 0, 1, 2};
       },
       DistErrTooFewGroups, "At least two groups with two or more sequences needed."},
      {"diversity with one population",
       [](TNucRun& r) {
         // The groups have three members and one, so just one of them counts as a population with
         // diversity.
         r.Dist.ComputationType = gdInterPopDiversity;
         r.Dist.NoOfGps = 2;
         r.Dist.GpId = {0, 0, 0, 1};
       },
       DistErrTooFewGroups, "At least two populations with two or more sequences needed."},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TNucRun run({gdPairwise, gdPropDist}, {"ACGTACGT", "ACGTACGA", "ACGTACCA", "TCGTACCA"});
    double avg = 0;
    std::vector<double> within(4);
    TDistMatrixGuard between(4, false);
    // The group targets are provided for every row, so that the rows on group statistics fail on
    // their groups and not on missing memory.
    run.Dist.AvgD = &avg;
    run.Dist.WithinGpD = within.data();
    run.Dist.GpD = between.Get();
    row.Spoil(run);
    try {
      run.Run();
      ADD_FAILURE() << "no error";
    } catch (const EDistComputationError& e) {
      EXPECT_EQ(e.ErrorCode, row.Code);
      EXPECT_EQ(std::string(e.what()), row.Message);
      // The code has to be readable from the computer as well as from the exception.
      EXPECT_EQ(run.Dist.LastErrorCode, row.Code);
    }
  }
}

TEST(SeqDistBase, OptionsFromThePack) {
  TNucRun run({gdPairwise, gdKimura2para, gdGamma, gdBootstrapVar, gdNucTsOnly}, {"AC", "AG"});
  run.Pack.BootReps = 321;
  run.Dist.SetDistPack(&run.Pack);
  // gdGamma is requested without passing a gamma value to the run; the parameter then reads 5000
  // and its inverse 1/5000 = 0.0002.
  EXPECT_EQ(run.Dist.GammaPara, 5000.0);
  EXPECT_DOUBLE_EQ(run.Dist.InvGammaPara, 0.0002);
  EXPECT_EQ(run.Dist.BootReps, 321);
  EXPECT_EQ(run.Dist.DistModel, gdKimura2para);
  EXPECT_EQ(run.Dist.DistComponent, gdNucTsOnly);
  EXPECT_EQ(run.Dist.ComputationType, gdPairwise);
  EXPECT_EQ(run.Dist.VarType, gdBootstrapVar);
  EXPECT_FALSE(run.Dist.IsHetero);
  // The list holds pairs of derivative and proportion followed by the number of sites, so two
  // values cannot form a valid list.
  EXPECT_THROW(run.Dist.DeltaVariance({1.0, 2.0}), EDistComputationError);
  // The derivatives are 2 and 4, the proportions 0.5 and 0.25, and L is 2. The squares give 4 *
  // 0.5 = 2 and 16 * 0.25 = 4, the mean term is (1 + 1)^2 = 4, hence (2 + 4 - 4) / 2 = 1.
  EXPECT_DOUBLE_EQ(run.Dist.DeltaVariance({2.0, 0.5, 4.0, 0.25, 2.0}), (2.0 + 4.0 - 4.0) / 2.0);
}

// Incalculable pairs: with the policy off they carry the marker in both matrices and are listed with their
// model's code; with it on the first one in loop order stops the run.
TEST(SeqDistBase, IncalculablePairPolicy) {
  // Jukes-Cantor needs p below 0.75. Against a, near has p = 0.1 and far 0.8; far and near share
  // their first 10 sites as C and their last 20 as A, which leaves p = 0.7.
  const std::string a(100, 'A');
  const std::string far = std::string(80, 'C') + std::string(20, 'A');
  const std::string near = std::string(10, 'C') + std::string(90, 'A');
  TNucRun run({gdPairwise, gdJukesCantor, gdAnalyticalVar}, {a, near, far, far});
  run.Dist.FailOnIncalculable = false;
  ASSERT_TRUE(run.Run());
  EXPECT_GT(run.D->Get()[1][0], 0.0);
  EXPECT_EQ(run.D->Get()[2][0], InvalidDistValue);
  EXPECT_EQ(run.V->Get()[2][0], InvalidDistValue);
  EXPECT_EQ(run.D->Get()[3][2], 0.0);
  EXPECT_GT(run.D->Get()[2][1], 0.0);          // p = 0.7
  ASSERT_EQ(run.Dist.IncalculableCount(), 2);  // (2,0) and (3,0): p = 0.8
  EXPECT_EQ(run.Dist.IncalculablePairs()[0].I, 2);
  EXPECT_EQ(run.Dist.IncalculablePairs()[1].I, 3);
  EXPECT_EQ(run.Dist.IncalculablePairs()[0].ErrorCode, DistErrJukesCantor);
  // When the run goes on past failures, these fields name the last failing pair in loop order;
  // when it stops, they name the first, as checked below.
  EXPECT_EQ(run.Dist.FailedPairI, 3);
  EXPECT_EQ(run.Dist.FailedPairJ, 0);

  run.Dist.FailOnIncalculable = true;
  EXPECT_THROW(run.Run(), EDistComputationError);
  EXPECT_EQ(run.Dist.FailedPairI, 2);
  EXPECT_EQ(run.Dist.FailedPairJ, 0);
  EXPECT_EQ(run.Dist.LastErrorCode, DistErrJukesCantor);
}

TEST(SeqDistBase, CancelEndsTheRunAsCancelled) {
  const auto texts = SimulatedTexts(6, 50, 3);
  TNucRun run({gdPairwise, gdPropDist}, texts);
  int calls = 0;
  // The third poll asks for the stop, early enough that the last row is not reached and reads 0. A
  // cancel makes Run return false; it does not throw.
  run.Dist.CheckCancel = [&] { return ++calls >= 3; };
  EXPECT_FALSE(run.Run());
  EXPECT_TRUE(run.Dist.Cancelled());
  EXPECT_EQ(run.Dist.LastErrorCode, DistErrUserStopped);
  EXPECT_EQ(run.Dist.LastErrorMsg, "User stopped the computation");
  for (int j = 0; j < 5; ++j) EXPECT_EQ(run.D->Get()[5][j], 0.0);

  TNucRun boot({gdPairwise, gdPropDist, gdBootstrapVar}, texts);
  // Cancels at the first poll. The bootstrap and the group mean must report it in the same way as
  // the plain pair loop.
  boot.Dist.CheckCancel = [] { return true; };
  EXPECT_FALSE(boot.Run());
  EXPECT_TRUE(boot.Dist.Cancelled());

  TNucRun mean({gdOverallMean, gdPropDist}, texts);
  double avg = -1;
  mean.Dist.AvgD = &avg;
  mean.Dist.CheckCancel = [] { return true; };
  EXPECT_FALSE(mean.Run());
  EXPECT_TRUE(mean.Dist.Cancelled());
}

TEST(SeqDistBase, ProgressStopRaisesTheAbort) {
  TNucRun run({gdPairwise, gdPropDist}, {"ACGT", "ACGA"});
  std::vector<int> percents;
  // Returning true asks for a stop, which surfaces as EAbort, unlike a cancel through CheckCancel.
  // The callback is not called again after that, so the list holds just the opening 0 percent.
  run.Dist.OnProgress = [&](int percent, const std::string&) {
    percents.push_back(percent);
    return true;
  };
  EXPECT_THROW(run.Run(), EAbort);
  EXPECT_EQ(percents, std::vector<int>{0});
  EXPECT_TRUE(run.Dist.Aborted);
}

// Without a progress callback the run's status goes to its progress object.
TEST(SeqDistBase, StatusGoesToTheRuntimeProgress) {
  TRuntimeProgress progress;
  TNucRun run({gdPairwise, gdPropDist}, {"ACGT", "ACGA"});
  run.Dist.SetRuntimeProgress(&progress);
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(progress.RunStatus().Values("Status"), "Computing distances");
}

// The bootstrap variance of a pair comes from its valid replicates only: mean and unbiased variance over the
// replicates the model could compute, none below 25 of them. The replicates are redrawn here with the same
// generator and seed.
TEST(SeqDistBase, BootstrapVarianceOfValidReplicatesOnly) {
  // The three counts cover the cases: at 60 every replicate can be computed, at 72 enough of them
  // can, and at 76 too few can and the pair's own distance fails as well.
  for (int differing : {60, 72, 76}) {
    SCOPED_TRACE(differing);
    const std::string a(100, 'A');
    const std::string b = std::string(differing, 'C') + std::string(100 - differing, 'A');
    TNucRun run({gdPairwise, gdJukesCantor, gdBootstrapVar}, {a, b});
    run.Pack.BootReps = 60;
    run.Pack.RandSeed = 11;
    run.Dist.SetDistPack(&run.Pack);
    run.Dist.FailOnIncalculable = false;
    ASSERT_TRUE(run.Run());

    TRandomEngine engine(11);
    TArrayOfInteger weights(100);
    std::vector<double> valid;
    for (int r = 0; r < 60; ++r) {
      BootstrapResampleFreqs(weights, 100, engine);
      int nd = 0;
      // The first sites, as many as differing, are the ones where a and b differ, so their weights
      // add up to the number of differences in the replicate.
      for (int k = 0; k < differing; ++k) nd += weights[k];
      const double p = nd / 100.0;
      // p is a whole number of hundredths, so p <= 0.74 is the same condition as p < 0.75 without
      // comparing at the limit itself, where the logarithm would be of 0.
      if (p <= 0.74) valid.push_back(-0.75 * std::log(1 - p / 0.75));
    }
    double mean = 0, ss = 0;
    // With no valid replicate neither loop runs, so nothing is divided by zero; the size check
    // further down then expects the marker.
    for (double x : valid) mean += x / valid.size();
    for (double x : valid) ss += (x - mean) * (x - mean);
    const double p = differing / 100.0;
    // The distance comes from the unresampled sites and does not depend on how many replicates
    // were valid.
    if (p <= 0.74)
      EXPECT_NEAR(run.D->Get()[1][0], -0.75 * std::log(1 - p / 0.75), 1e-12);
    else
      EXPECT_EQ(run.D->Get()[1][0], InvalidDistValue);
    if (valid.size() >= 25)
      EXPECT_LE(RelativeDifference(run.V->Get()[1][0], ss / (valid.size() - 1)), 1e-10) << valid.size();
    else
      EXPECT_EQ(run.V->Get()[1][0], InvalidDistValue) << valid.size();
    if (differing == 60) EXPECT_EQ(valid.size(), 60u);
    if (differing == 72) EXPECT_TRUE(valid.size() >= 25 && valid.size() < 60) << valid.size();
    if (differing == 76) EXPECT_LT(valid.size(), 25u);
  }
}

TEST(SeqDistBase, BootstrapVarianceNearAnalyticalKimuraVariance) {
  const auto texts = SimulatedTexts(4, 1500, 5, 0.4);
  TNucRun analytical({gdPairwise, gdKimura2para, gdAnalyticalVar}, texts);
  ASSERT_TRUE(analytical.Run());
  TNucRun boot({gdPairwise, gdKimura2para, gdBootstrapVar}, texts);
  // A variance estimated from 1000 replicates has a relative error of about sqrt(2/999), or 4.5
  // percent, which the tolerance of 10 percent has to cover.
  boot.Pack.BootReps = 1000;
  boot.Dist.SetDistPack(&boot.Pack);
  ASSERT_TRUE(boot.Run());
  for (int i = 1; i < 4; ++i)
    for (int j = 0; j < i; ++j) {
      // Exact equality: requesting a bootstrap must not alter the distances.
      EXPECT_EQ(boot.D->Get()[i][j], analytical.D->Get()[i][j]);
      EXPECT_LE(RelativeDifference(boot.V->Get()[i][j], analytical.V->Get()[i][j]), 0.10)
          << i << "," << j << " " << boot.V->Get()[i][j] << " " << analytical.V->Get()[i][j];
    }
}

TEST(SeqDistBase, SameResultsOnOneTwoAndFourThreads) {
  auto texts = SimulatedTexts(20, 800, 9, 0.9);
  texts[7] = std::string(800, 'N');  // incalculable pairs too
  struct TConfig {
    std::vector<TDistType> Codes;
    int Reps;
  };
  // The configurations cover a calculation without random numbers, the bootstrap and the Monte
  // Carlo test. For the last two, equal bits require that the draws of a pair do not depend on the
  // thread that handles it.
  for (const TConfig& config :
       {TConfig{{gdKimura2para, gdGamma, gdAnalyticalVar}, 0}, TConfig{{gdTamuraNei, gdBootstrapVar}, 25},
        TConfig{{gdNoOfDiff, gdDisparityIndexTest, gdMonteCarloTest}, 10}}) {
    std::vector<std::unique_ptr<TNucRun>> runs;
    for (int threads : {1, 2, 4}) {
      // The list type is spelled out because make_unique cannot deduce a braced list.
      auto run = std::make_unique<TNucRun>(std::initializer_list<TDistType>{gdPairwise}, texts, 0.6);
      for (TDistType c : config.Codes) run->Pack.AddType(c);
      if (config.Reps) run->Pack.BootReps = config.Reps;
      run->Dist.SetDistPack(&run->Pack);
      run->Dist.FailOnIncalculable = false;
      run->Dist.NumThreads = threads;
      ASSERT_TRUE(run->Run());
      runs.push_back(std::move(run));
    }
    // Makes sure the comparison of failure lists below is not made on empty ones.
    EXPECT_GT(runs[0]->Dist.IncalculableCount(), 0);
    for (int k = 1; k < 3; ++k) {
      EXPECT_TRUE(SameMatrix(runs[0]->D->Get(), runs[k]->D->Get(), 20));
      EXPECT_TRUE(SameMatrix(runs[0]->V->Get(), runs[k]->V->Get(), 20));
      EXPECT_EQ(runs[0]->Dist.IncalculableCount(), runs[k]->Dist.IncalculableCount());
      EXPECT_EQ(runs[0]->Dist.FailedPairI, runs[k]->Dist.FailedPairI);
      EXPECT_EQ(runs[0]->Dist.FailedPairJ, runs[k]->Dist.FailedPairJ);
    }
  }
  // With the policy on, every thread count stops at the same first failing pair.
  for (int threads : {1, 4}) {
    TNucRun run({gdPairwise, gdPropDist}, texts);
    run.Dist.NumThreads = threads;
    EXPECT_THROW(run.Run(), EDistComputationError);
    // Sequence 7 has no known base, so the first pair in loop order that cannot be computed is
    // (7,0). With four threads another may be met sooner, such as (8,7), but the one reported must
    // be the same.
    EXPECT_EQ(run.Dist.FailedPairI, 7);
    EXPECT_EQ(run.Dist.FailedPairJ, 0);
  }
}

// Group statistics on p-distances of hand-made sequences (10 sites).
TEST(SeqDistBase, GroupStatistics) {
  const std::vector<std::string> texts = {"AAAAAAAAAA", "AAAAAAAAAC", "AAAAAAAACC",  // group 0
                                          "CCCCCCCCCC", "CCCCCCCCCC",                // group 1: identical
                                          "GGGGGGGGGG", "TTTTTTTTTT"};  // groups 2 and 3: one each
  // Builds a run without starting it; the caller still has to set the target that belongs to the
  // statistic.
  auto run = [&](TDistType kind, std::vector<int32_t> groups, int ng) {
    auto r = std::make_unique<TNucRun>(std::initializer_list<TDistType>{gdPropDist, kind}, texts);
    r->Dist.NoOfGps = ng;
    r->Dist.GpId = groups;
    return r;
  };
  const std::vector<int32_t> groups = {0, 0, 0, 1, 1, 2, 3};
  std::vector<double> within(4);
  auto w = run(gdWithinGroupMean, groups, 4);
  w->Dist.WithinGpD = within.data();
  ASSERT_TRUE(w->Run());
  EXPECT_NEAR(within[0], (0.1 + 0.2 + 0.1) / 3, 1e-15);
  EXPECT_EQ(within[1], 0.0);
  // A group of one has no pairs and gets the marker, whereas the 0 of group 1 is a real mean of
  // identical sequences.
  EXPECT_EQ(within[2], InvalidDistValue);

  TDistMatrixGuard net(4, false), between(4, false);
  auto n = run(gdNetGroupMean, groups, 4);
  n->Dist.GpD = net.Get();
  ASSERT_TRUE(n->Run());
  auto b = run(gdBetweenGroupMean, groups, 4);
  b->Dist.GpD = between.Get();
  ASSERT_TRUE(b->Run());
  // Neither group has a within-group mean, so there is nothing to subtract.
  EXPECT_EQ(net[3][2], between[3][2]);  // two one-sequence groups
  EXPECT_EQ(between[3][2], 1.0);
  // Group 0 lies 1.0, 0.9 and 0.8 from the C sequences, mean 0.9. Its within mean is 0.4 / 3 and
  // that of group 1 is 0, so the net value is 0.9 - 0.0667 = 0.8333.
  EXPECT_NEAR(net[1][0], between[1][0] - 0.5 * within[0] - 0.5 * within[1], 1e-15);
  // The missing within mean of group 2 counts as nothing; the marker must not enter the
  // subtraction.
  EXPECT_NEAR(net[2][0], between[2][0] - 0.5 * within[0], 1e-15);

  std::vector<double> diversity(4);
  auto d = run(gdAvgDiversityWithinSubPops, groups, 4);
  d->Dist.WithinGpD = diversity.data();
  ASSERT_TRUE(d->Run());
  // The factor is n / (n - 1) with n = 3, which turns 0.1333 into 0.2.
  EXPECT_NEAR(diversity[0], within[0] * 3 / 2, 1e-15);
  EXPECT_EQ(diversity[1], 0.0);  // identical sequences: one distinct sequence
  // Unlike the within-group mean, the diversity of a single sequence is 0 and not the marker.
  EXPECT_EQ(diversity[2], 0.0);

  TDistMatrixGuard single(1, false);
  auto one = run(gdBetweenGroupMean, std::vector<int32_t>(7, 0), 1);
  // A single group has no partner to compare with; the run must still succeed.
  one->Dist.GpD = single.Get();
  EXPECT_TRUE(one->Run());

  // All sequences identical: no diversity, so no share of it between populations.
  TNucRun same({gdPropDist, gdPropOfInterPopDiversity}, {"ACGT", "ACGT", "ACGT", "ACGT"});
  same.Dist.NoOfGps = 2;
  same.Dist.GpId = {0, 0, 1, 1};
  // Starts at -1 so that the expected 0 can only come from the run.
  double prop = -1;
  same.Dist.AvgD = &prop;
  ASSERT_TRUE(same.Run());
  EXPECT_EQ(prop, 0.0);
}

// A cross pair that cannot be computed is left out of the between-group mean.
TEST(SeqDistBase, InvalidPairLeftOutOfTheMean) {
  const std::string a(100, 'A');
  TNucRun run({gdJukesCantor, gdBetweenGroupMean},
              {a, std::string(5, 'C') + std::string(95, 'A'), std::string(10, 'C') + std::string(90, 'A'),
               std::string(80, 'C') + std::string(20, 'A')});
  run.Dist.NoOfGps = 2;
  // The ids alternate, so members of a group are not neighbours. The pairs (2,0) and (3,1) lie
  // within groups and do not enter the mean.
  run.Dist.GpId = {0, 1, 0, 1};
  run.Dist.FailOnIncalculable = false;
  TDistMatrixGuard between(2, false);
  run.Dist.GpD = between.Get();
  ASSERT_TRUE(run.Run());
  // The valid pairs give about 0.0517 twice and 2.0310 once, so the mean is near 0.7115. The
  // divisor is 3, the number of valid pairs, and not 4.
  auto jc = [](double p) { return -0.75 * std::log(1 - p / 0.75); };
  // Cross pairs (1,0) p 0.05, (2,1) p 0.05, (3,2) p 0.7; (3,0) p 0.8 is incalculable.
  EXPECT_NEAR(between[1][0], (jc(0.05) + jc(0.05) + jc(0.7)) / 3, 1e-12);
}

}  // namespace
}  // namespace kest::test
