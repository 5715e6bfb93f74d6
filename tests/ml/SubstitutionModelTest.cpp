#include "ml/models/SubstitutionModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/KestErrors.h"
#include "ml/MLTestModels.h"
#include "ml/models/GTRModel.h"
#include "ml/tree/MLTree.h"

namespace kest {
namespace {

using test::TJCTestModel;

// Sequences from site columns: column s holds the characters of every sequence at site s + 1.
TStringList FromColumns(const std::vector<std::string>& columns) {
  TStringList seqs;
  if (columns.empty()) return seqs;
  for (size_t i = 0; i < columns[0].size(); ++i) {
    std::string seq;
    for (const auto& col : columns) seq += col[i];
    seqs.Add(seq);
  }
  return seqs;
}

struct TSummary {
  int32_t Used = 0, Unchanged = 0;
  Extended RateSum = 0, RateSqSum = 0;
};

TSummary Summarize(TSubstitutionModel& m, const TStringList& seqs, TPairCounts* pairs = nullptr) {
  TSummary s;
  m.SummarizeSeqs(seqs, pairs, s.Used, s.Unchanged, s.RateSum, s.RateSqSum);
  return s;
}

TEST(SubstitutionModel, CreateAndRates) {
  for (int rates : {0, -3}) {
    TJCTestModel m(false, 0, rates);
    EXPECT_EQ(m.NoOfRates, 1);
    ASSERT_EQ(m.Rate.size(), 1u);
    EXPECT_EQ(m.Rate[0], 1.0);
  }
  TJCTestModel m(true, 0, 4);
  EXPECT_EQ(m.Delta, 1e-5);
  EXPECT_EQ(m.MaxIter, 20);
  EXPECT_TRUE(m.UseInvar);
  EXPECT_EQ(m.Invar, 0.0);
  EXPECT_FALSE(m.ParamsReady);
  EXPECT_EQ(m.GetRate(3), 1.0);
  EXPECT_EQ(m.GetRate(-1), 0.0);
  EXPECT_EQ(m.GetRate(4), 0.0);
}

// One site per case; a single site keeps itself under the coverage cut-off.
TEST(SubstitutionModel, SiteCodes) {
  struct Case {
    std::string column;
    int32_t code;
    int32_t invarSites, gapSites, commonSites;
  };
  const std::vector<Case> cases = {
      {"AA-A", 0, 1, 0, 1},  {"AGAA", -1, 0, 0, 1}, {"----", -2, 0, 1, 1}, {"?N?N", -3, 0, 0, 0},
      {"-N-N", -3, 0, 0, 0}, {"N-N-", -2, 0, 1, 0}, {"uUtT", 1, 1, 0, 1},  {"A?AA", 0, 1, 0, 0},
      {"RRAA", 0, 1, 0, 0},  {"RYAA", -1, 0, 0, 0},  // Y rules A out
  };
  for (const auto& c : cases) {
    TJCTestModel m(false, 0, 1);
    Summarize(m, FromColumns({c.column}));
    ASSERT_EQ(m.NoOfSites, 1);
    EXPECT_EQ(m.SiteStates[1], c.code) << c.column;
    EXPECT_EQ(m.NoOfInvarSites, c.invarSites) << c.column;
    EXPECT_EQ(m.NoOfGapSites, c.gapSites) << c.column;
    EXPECT_EQ(m.NoOfCommonSites, c.commonSites) << c.column;
  }
  TJCTestModel amino(false, 0, 1);
  amino.SeqDataType = 1;
  Summarize(amino, FromColumns({"WWW", "wXw", "BZJ", "AR-"}));
  EXPECT_EQ(amino.NoOfStates, 20);
  EXPECT_EQ(amino.SiteStates[1], 17);
  EXPECT_EQ(amino.SiteStates[2], 17);
  EXPECT_EQ(amino.SiteStates[3], -3);
  EXPECT_EQ(amino.SiteStates[4], -1);

  // The invariant class takes the frequencies of the states that every character of a site allows.
  TJCTestModel sets(false, 0, 1);
  Summarize(sets, FromColumns({"AA-A", "RYAA", "RRRN", "----", "KK-T", "wXw"}));
  sets.Freq = {0.1, 0.2, 0.3, 0.4};  // A, T, C, G
  const Extended expected[] = {0.1, 0, 0.1 + 0.4, 1, 0.2, 0.1 + 0.2};
  for (int s = 1; s <= 6; ++s) EXPECT_DOUBLE_EQ(sets.InvarSiteFreq(s), expected[s - 1]) << s;
}

TEST(SubstitutionModel, SitesBelowTheCoverageCutOffGetTheirOwnCodes) {
  // Ten sequences; the last site is covered by two of them only and falls below the cut-off.
  std::vector<std::string> cols(20, "ACGTACGTAC");
  cols.push_back("AA--------");
  TJCTestModel m(false, 0, 1);
  // An earlier summary of other data leaves its codes behind.
  Summarize(m, FromColumns(std::vector<std::string>(21, "GGGGGGGGGG")));
  ASSERT_EQ(m.SiteStates[21], 3);
  Summarize(m, FromColumns(cols));
  EXPECT_EQ(m.SiteCoverage, 10);
  EXPECT_EQ(m.SiteStates[1], -1);
  EXPECT_EQ(m.SiteStates[21], 0) << "the skipped site is constant A";
  EXPECT_EQ(m.NoOfInvarSites, 0) << "but it is not counted";
  EXPECT_EQ(m.NoOfCountedStates, 200);
}

TEST(SubstitutionModel, TheInvariantShareTakesEveryConstantSiteAsThePatternsWeighIt) {
  // Ten sequences; the last four sites fall below the cut-off, three of them constant.
  const TStringList seqs =
      FromColumns({"CCCCCCCCCC", "ACGTACGTAC", "GGGGGGGGGG", "ACGTACGTAC", "TTTTTTTTTT", "ACGTACGTAC",
                   "AA--------", "AG--------", "T-T-------", "A---------"});
  struct Case {
    std::vector<int32_t> weights;
    Extended share;
  };
  const std::vector<Case> cases = {
      {{}, 6.0 / 10},
      {{0, 2, 1, 0, 1, 1, 1, 3, 5, 0, 1}, (2.0 + 1 + 3 + 1) / 15},
  };
  for (const Case& c : cases) {
    TJCTestModel m(true, 0, 1);
    m.SetBootTable(c.weights.empty() ? nullptr : &c.weights);
    Summarize(m, seqs);
    ASSERT_EQ(m.SiteCoverage, 10);
    EXPECT_EQ(m.NoOfInvarSites, 3) << "covered constant sites, weighted";
    EXPECT_DOUBLE_EQ(m.InvarClassShare(), c.share);
  }
  // Without a counted constant site the likelihood has no invariant class at all.
  TJCTestModel none(true, 0, 1);
  Summarize(none, FromColumns({"ACGTACGTAC", "ACGTACGTAC", "AA--------"}));
  EXPECT_EQ(none.SiteStates[3], 0);
  EXPECT_EQ(none.InvarClassShare(), 0.0);
}

TEST(SubstitutionModel, WeightsCountIntoEveryTotal) {
  const TStringList seqs = FromColumns({"AAAA", "ACGT", "CCCC"});
  const std::vector<int32_t> weights = {0, 3, 0, 2};
  TJCTestModel m(false, 0, 1);
  m.SetBootTable(&weights);
  Summarize(m, seqs);
  EXPECT_EQ(m.NoOfInvarSites, 3 + 2);
  EXPECT_EQ(m.NoOfCountedStates, 3 * 4 + 2 * 4);
  EXPECT_EQ(m.NoOfCommonSites, 3 + 2);
  EXPECT_NEAR(m.Freq[0], 12.0 / 20, 1e-15);  // A
  EXPECT_NEAR(m.Freq[2], 8.0 / 20, 1e-15);   // C
  EXPECT_EQ(m.SiteStates[2], -1) << "a weight-0 site still gets its code";

  // Gap sites are summarised only when most sites are uncovered (cut-off 0); they count once.
  const std::vector<int32_t> gapWeights = {0, 3, 1, 1, 3};
  m.SetBootTable(&gapWeights);
  Summarize(m, FromColumns({"----", "----", "----", "AAAA"}));
  EXPECT_EQ(m.SiteCoverage, 0);
  EXPECT_EQ(m.NoOfGapSites, 3);
  EXPECT_EQ(m.NoOfInvarSites, 3);
  EXPECT_EQ(m.NoOfCountedStates, 12);

  const std::vector<int32_t> shortTable = {0, 1};
  m.SetBootTable(&shortTable);
  EXPECT_THROW(Summarize(m, seqs), EKestError);
}

TEST(SubstitutionModel, ComparisonsAlongTheChain) {
  TJCTestModel m(false, 0, 1);
  // Positions 0 and 2 only: 0 with 2 and 2 with 0, two comparisons, not a used site.
  TSummary s = Summarize(m, FromColumns({"A?A"}));
  EXPECT_EQ(s.Used, 0);
  s = Summarize(m, FromColumns({"AAA"}));
  EXPECT_EQ(s.Used, 1);
  EXPECT_EQ(s.Unchanged, 1);
  EXPECT_EQ(s.RateSum, 0.0);

  // Four different states: four changes in four comparisons; b is held at 3/4, so r = ln 4.
  TPairCounts pairs;
  AllocPairCounts(pairs, 4, 4);
  s = Summarize(m, FromColumns({"ATCG"}), &pairs);
  EXPECT_EQ(s.Used, 1);
  EXPECT_EQ(s.Unchanged, 0);
  EXPECT_NEAR(s.RateSum, 4 * std::log(4.0), 1e-14);
  EXPECT_NEAR(s.RateSqSum, 16 * std::log(4.0) * std::log(4.0), 1e-13);
  EXPECT_EQ(pairs.At(0, 0, 1), 1);  // A then T
  EXPECT_EQ(pairs.At(1, 1, 2), 1);  // T then C
  EXPECT_EQ(pairs.At(2, 2, 3), 1);  // C then G
  EXPECT_EQ(pairs.At(3, 3, 0), 1);  // G back to A
  int total = 0;
  for (int32_t v : pairs.Data) total += v;
  EXPECT_EQ(total, 4);
  FreePairCounts(pairs, 4, 4);
  EXPECT_TRUE(pairs.Data.empty());
}

TEST(SubstitutionModel, SimilarityChain) {
  TJCTestModel m(false, 0, 1);
  TStringList seqs = {"AAAAAA", "CCCCCC", "AAAAAC", "CCCCCA", "AAAA??"};
  std::vector<int> order;
  m.OrderSeqsBySimilarity(seqs, order);
  // 0, then 4 (no difference over the sites both have), then 2, then 1 (5 differences, against 6 for 3).
  EXPECT_EQ(order, (std::vector<int>{0, 4, 2, 1, 3}));
}

TEST(SubstitutionModel, CoverageCutOff) {
  struct Case {
    int full, half;
    int32_t expected;
  };
  for (const Case c : {Case{50, 50, 10}, Case{60, 40, 10}, Case{40, 60, 5}}) {
    std::vector<std::string> cols(static_cast<size_t>(c.full), "AAAAAAAAAA");
    for (int i = 0; i < c.half; ++i) cols.push_back("AAAAA-----");
    TJCTestModel m(false, 0, 1);
    const TStringList seqs = FromColumns(cols);
    EXPECT_EQ(m.ComputeSiteCoverage(seqs), c.expected) << c.full << "/" << c.half;
    m.SiteCoverage = c.expected;
    EXPECT_EQ(m.GetNoOfCoveredSites(seqs), c.expected == 10 ? c.full : 100);
    const double avg = c.expected == 10 ? 1.0 : (c.full * 10.0 + c.half * 5.0) / 100 / 10;
    EXPECT_NEAR(m.GetAverageCoverage(seqs), avg, 1e-15);
  }
  TJCTestModel m(false, 0, 1);
  m.SiteCoverage = 1;
  EXPECT_EQ(m.GetAverageCoverage(FromColumns({"--", "--"})), 0.0);
}

TEST(SubstitutionModel, PDistances) {
  TJCTestModel m(false, 0, 1);
  std::vector<std::string> cols(12, "AAC");
  cols[0] = "AGC";
  const TStringList seqs = FromColumns(cols);
  TDistMatrixGuard d(3, true);
  EXPECT_TRUE(m.ComputePDistMatrix(seqs, d.Get()));
  EXPECT_NEAR(d[1][0], 1.0 / 12, 1e-15);
  EXPECT_EQ(d[0][1], d[1][0]);
  EXPECT_EQ(d[2][0], 1.0);

  TStringList identical = {"ACGTACGTAC", "ACGTACGTAC"};
  TDistMatrixGuard e(2, true);
  EXPECT_TRUE(m.ComputePDistMatrix(identical, e.Get()));
  EXPECT_EQ(e[1][0], 0.0);

  // No site where both have a letter.
  TStringList disjoint = {"ACGT----", "----ACGT"};
  TDistMatrixGuard f(2, true);
  EXPECT_FALSE(m.ComputePDistMatrix(disjoint, f.Get()));
  EXPECT_EQ(f[1][0], -1.0);
}

// Count copies of one random ACGT sequence of Sites sites, about one site in OneIn of each replaced by one of
// Letters.
TStringList RandomCopies(std::mt19937& rng, int Count, size_t Sites, uint32_t OneIn,
                         const std::string& Letters) {
  std::string base(Sites, 'A');
  for (char& c : base) c = "ACGT"[rng() % 4];
  TStringList seqs;
  for (int i = 0; i < Count; ++i) {
    std::string s = base;
    for (char& c : s)
      if (rng() % OneIn == 0) c = Letters[rng() % Letters.size()];
    seqs.Add(s);
  }
  return seqs;
}

// Everything the summary, the similarity chain and the p-distances give, for comparing runs to the bit.
struct TSummaryRun {
  TSummary Summary;
  TPairCounts Pairs;
  std::vector<Extended> Freq;
  std::vector<int32_t> SiteStates, Coverage;
  int32_t Invar = 0, Gaps = 0;
  std::vector<int> Order;
  bool Enough = false;
  std::vector<double> D;
};

TSummaryRun SummarizeOnThreads(const TStringList& seqs, const std::vector<int32_t>* weights,
                               int32_t threads) {
  TJCTestModel m(false, 0, 1);
  m.NoOfThreads = threads;
  m.SetBootTable(weights);
  TSummaryRun r;
  const int n = seqs.Count();
  AllocPairCounts(r.Pairs, n, 4);
  r.Summary = Summarize(m, seqs, &r.Pairs);
  r.Freq = m.Freq;
  r.SiteStates = m.SiteStates;
  r.Coverage = m.Coverage;
  r.Invar = m.NoOfInvarSites;
  r.Gaps = m.NoOfGapSites;
  m.OrderSeqsBySimilarity(seqs, r.Order);
  TDistMatrixGuard d(n, true);
  r.Enough = m.ComputePDistMatrix(seqs, d.Get());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) r.D.push_back(d[i][j]);
  return r;
}

TEST(SubstitutionModel, SummaryAndDistancesAreTheSameOnAnyThreadCount) {
  // 13 sequences (an odd number of pairs for the pieces), gaps, unknowns and ambiguity codes, with and
  // without site weights.
  std::mt19937 rng(34);
  const TStringList seqs = RandomCopies(rng, 13, 157, 4, "ACGTACGTACGTACGT-?RN");
  std::vector<int32_t> weights(158, 0);
  for (size_t k = 1; k < weights.size(); ++k) weights[k] = static_cast<int32_t>(rng() % 3);
  for (const std::vector<int32_t>* w : std::vector<const std::vector<int32_t>*>{nullptr, &weights}) {
    const TSummaryRun one = SummarizeOnThreads(seqs, w, 1);
    for (int32_t threads : {2, 3, 8, 40}) {
      SCOPED_TRACE(std::to_string(threads) + (w ? " threads, weighted" : " threads"));
      const TSummaryRun many = SummarizeOnThreads(seqs, w, threads);
      EXPECT_EQ(many.Summary.Used, one.Summary.Used);
      EXPECT_EQ(many.Summary.Unchanged, one.Summary.Unchanged);
      EXPECT_EQ(many.Summary.RateSum, one.Summary.RateSum);
      EXPECT_EQ(many.Summary.RateSqSum, one.Summary.RateSqSum);
      EXPECT_EQ(many.Pairs.Data, one.Pairs.Data);
      EXPECT_EQ(many.Freq, one.Freq);
      EXPECT_EQ(many.SiteStates, one.SiteStates);
      EXPECT_EQ(many.Coverage, one.Coverage);
      EXPECT_EQ(many.Invar, one.Invar);
      EXPECT_EQ(many.Gaps, one.Gaps);
      EXPECT_EQ(many.Order, one.Order);
      EXPECT_EQ(many.Enough, one.Enough);
      EXPECT_EQ(many.D, one.D);
    }
  }
}

TEST(SubstitutionModel, GTRStartKeepsItsThreadsAndItsValues) {
  // The GTR start goes through a TN93 estimate that it copies from: the copy must keep the model's threads.
  std::mt19937 rng(7);
  const TStringList seqs = RandomCopies(rng, 9, 300, 5, "ACGT");
  TGTRModel one(false, 0, 4), four(false, 0, 4);
  four.NoOfThreads = 4;
  one.InitParamsFromSeqs(seqs);
  four.InitParamsFromSeqs(seqs);
  EXPECT_EQ(four.NoOfThreads, 4);
  EXPECT_EQ(four.Gamma, one.Gamma);
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(four.SubstRate[k], one.SubstRate[k]) << k;
  EXPECT_EQ(four.Freq, one.Freq);
}

TEST(SubstitutionModel, DegenerateDataGiveNoNaN) {
  // Nothing but gaps: no state counted, no used site.
  TJCTestModel gaps(true, 0, 4);
  gaps.InitParamsFromSeqs(FromColumns({"---", "---"}));
  for (Extended f : gaps.Freq) EXPECT_EQ(f, 0.25);
  EXPECT_EQ(gaps.Invar, 0.0);
  EXPECT_EQ(gaps.Gamma, 200.0);

  // Every site constant: no variable site to weigh the invariant class against.
  TJCTestModel constant(true, 0, 4);
  constant.InitParamsFromSeqs(FromColumns({"AAAA", "CCCC", "GGGG", "TTTT"}));
  EXPECT_EQ(constant.Invar, 0.0);
  EXPECT_EQ(constant.Gamma, 200.0);
  for (Extended r : constant.Rate) EXPECT_TRUE(std::isfinite(r));
  EXPECT_TRUE(constant.ParamsReady);

  // A single sequence.
  TJCTestModel single(true, 0, 4);
  single.InitParamsFromSeqs(TStringList{"ACGTTGCA"});
  EXPECT_TRUE(std::isfinite(single.Gamma));
  EXPECT_TRUE(std::isfinite(single.Invar));
}

TEST(SubstitutionModel, CancelStopsTheSummary) {
  TJCTestModel m(false, 0, 1);
  m.SetCancelled(true);
  try {
    Summarize(m, FromColumns({"AA", "CC"}));
    FAIL() << "no abort";
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), "Operation aborted");
  }
}

TEST(SubstitutionModel, ProgressOfTheSummary) {
  TJCTestModel m(false, 0, 1);
  std::vector<std::pair<int32_t, std::string>> seen;
  m.OnProgress = [&](int32_t p, const std::string& s) { seen.emplace_back(p, s); };
  Summarize(m, FromColumns({"AAA", "CCC"}));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), (std::pair<int32_t, std::string>{1, "Setting site coverage"}));
  EXPECT_EQ(seen.back(), (std::pair<int32_t, std::string>{0, "Setting model parameters"}));
}

TEST(SubstitutionModel, NodeMatricesScaleByRateAndInvariantClass) {
  TJCTestModel m(true, 0, 2);
  m.Rate = {0.5, 1.5};
  m.Invar = 0.2;
  TMLTreeNode node(0, true, 2, 0, 2, 4, 0);
  m.ComputeNodeProbOfChange(node, 0.3);
  TExtMatrix p(4);
  for (int c = 0; c < 2; ++c) {
    m.ComputeProbOfChange(p, 0.3 * m.Rate[c] / 0.8);
    EXPECT_DOUBLE_EQ(node.Prob[c][0][1], p[0][1]);
  }
  m.Invar = 1.0;
  m.ComputeNodeProbOfChange(node, 0.3);
  EXPECT_TRUE(std::isfinite(node.Prob[0][0][0]));
}

TEST(MLTree, StoredLogLikelihoodMustNotBePositive) {
  TJCTestModel m(false, 0, 1);
  test::TScriptedTree tree(m);
  tree.SetLogLikelihood(-12.5);
  EXPECT_EQ(tree.LogLikelihood, -12.5);
  try {
    tree.SetLogLikelihood(1.5);
    FAIL() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "log likelihood cannot be a positive value but got 1.50E+000");
  }
  EXPECT_EQ(tree.LogLikelihood, -12.5);
}

}  // namespace
}  // namespace kest
