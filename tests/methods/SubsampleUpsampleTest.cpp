// Subsamples of sites, their up-sampled weights and the compression to distinct patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "core/PascalRtl.h"
#include "methods/SubsampleUpsample.h"
#include "ml/MLTreeTestData.h"
#include "ml/models/HKYModel.h"
#include "ml/tree/MLTree.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Reads the two counts of the header, then one name and one unbroken sequence per taxon. Names are
// collected when the caller passes a list for them.
TSeqList ReadPhylipRows(const std::string& file, TSeqList* names = nullptr) {
  std::ifstream in(test::DataPath(file));
  int n = 0, m = 0;
  in >> n >> m;
  TSeqList rows;
  for (int i = 0; i < n; ++i) {
    std::string name, seq;
    in >> name >> seq;
    if (names) names->push_back(name);
    rows.push_back(seq);
  }
  return rows;
}

// Builds each column by taking character j of the rows in turn; the size of the set is the number
// of distinct site patterns. At least one row is required.
std::set<std::string> DistinctColumns(const TSeqList& rows) {
  std::set<std::string> cols;
  for (size_t j = 0; j < rows[0].size(); ++j) {
    std::string c;
    for (const auto& r : rows) c += r[j];
    cols.insert(c);
  }
  return cols;
}

// Weights are counted from 1, so slot 0 is skipped. The 64-bit start value makes the whole sum
// 64-bit.
int64_t Sum(const TSiteWeights& w) {
  return std::accumulate(w.begin() + 1, w.end(), int64_t{0});
}

TEST(SubsampleUpsample, WeightsAlwaysAddUpToTheFullAlignment) {
  const TSeqList rows = ReadPhylipRows("subsample/aln1.phy");
  const int32_t patterns = static_cast<int32_t>(DistinctColumns(rows).size());
  const int32_t n = static_cast<int32_t>(rows[0].size());
  for (uint64_t seed : {1u, 2u, 3u})
    for (double fraction : {0.05, 0.2, 0.6, 1.0})
      for (bool keep : {false, true}) {
        // A fresh engine per case makes the result depend on the seed and settings alone, not on
        // the cases run before.
        TRandomEngine random(seed);
        TSubsampleUpSample s(2, random);
        s.Subsample(rows, patterns, fraction);
        // Sampling goes on until both the site target and the pattern target are met, so either
        // count may end above its own target.
        ASSERT_GE(s.NumSampledSites(), std::nearbyint(n * fraction));
        ASSERT_GE(s.NumSitePatterns, std::nearbyint(patterns * fraction));
        TSiteWeights w;
        TSeqList out;
        s.Upsample(n, w, out, keep);
        // The extra element is the unused slot 0.
        ASSERT_EQ(static_cast<int32_t>(w.size()), s.NumSampledSites() + 1);
        EXPECT_EQ(Sum(w), n) << seed << " " << fraction;
        ASSERT_EQ(out.size(), rows.size());
        EXPECT_EQ(static_cast<int32_t>(out[0].size()), s.NumSampledSites());
        // Every sampled column is a column of the alignment.
        const std::set<std::string> all = DistinctColumns(rows), sampled = DistinctColumns(out);
        // std::includes needs sorted ranges, which the sets provide.
        EXPECT_TRUE(std::includes(all.begin(), all.end(), sampled.begin(), sampled.end()));
        EXPECT_EQ(static_cast<int32_t>(sampled.size()), s.NumSitePatterns);
        // When sites need not be kept, the draw may leave a sampled site with weight 0, so this
        // bound holds for the keep mode alone.
        if (keep)
          for (size_t i = 1; i < w.size(); ++i) ASSERT_GE(w[i], 1);
      }
  // Keep-every-site with as many sites as the total gives every site weight 1.
  TRandomEngine random(9);
  TSubsampleUpSample s(0, random);
  s.Subsample(rows, patterns, 0.3);
  TSiteWeights w;
  TSeqList out;
  // Keeping every site first spends 1 on each; with the total equal to the number of sites nothing
  // is left to distribute.
  s.Upsample(s.NumSampledSites(), w, out, true);
  for (size_t i = 1; i < w.size(); ++i) ASSERT_EQ(w[i], 1);
  // More sampled sites than the total cannot keep every site.
  EXPECT_THROW(
      {
        try {
          // The total is one short of the number of sites, so giving each site at least 1 is
          // impossible.
          s.Upsample(s.NumSampledSites() - 1, w, out, true);
        } catch (const std::exception& e) {
          EXPECT_EQ(std::string(e.what()).rfind("invalid boot table frequencies - total freq should be", 0),
                    0u);
          // The message has been checked here, but the exception must go on for EXPECT_THROW to
          // see it.
          throw;
        }
      },
      std::exception);
}

TEST(SubsampleUpsample, ASeedRepeatsTheDrawAndTheFractionsEdgesHold) {
  const TSeqList rows = ReadPhylipRows("subsample/aln0.phy");
  const int32_t patterns = static_cast<int32_t>(DistinctColumns(rows).size());
  auto draw = [&](uint64_t seed) {
    TRandomEngine random(seed);
    TBootstrapSubsampleUpsample s(1, random);
    s.Subsample(rows, patterns, 0.4);
    // The table is drawn over the sampled sites, so Subsample has to come first. Both draws use
    // the one engine, and the returned pair therefore covers the whole random sequence.
    s.GenerateBootTable(200);
    return std::make_pair(s.GetSubsampledSeqs(), s.BootTable());
  };
  EXPECT_EQ(draw(5), draw(5));
  EXPECT_NE(draw(5), draw(6));

  // Fraction 1 takes every site once.
  TRandomEngine random(7);
  TSubsampleUpSample all(0, random);
  all.Subsample(rows, patterns, 1.0);
  EXPECT_EQ(all.NumSampledSites(), 200);
  EXPECT_EQ(all.NumSitePatterns, patterns);
  TSiteWeights w;
  TSeqList out;
  all.Upsample(200, w, out, true);
  // Multisets ignore order but keep repeats, so a column that was dropped or drawn twice would
  // show up.
  std::multiset<std::string> a, b;
  for (size_t j = 0; j < 200; ++j) {
    std::string x, y;
    for (size_t s = 0; s < rows.size(); ++s) x += rows[s][j], y += out[s][j];
    a.insert(x);
    b.insert(y);
  }
  EXPECT_EQ(a, b) << "a permutation of the sites";
  // A fraction small enough that the minimum size is 0: sites only until the pattern target (round(54 x
  // 0.002) = 0 patterns, so nothing at all; 0.02 wants 1 pattern, which the first site gives).
  TSubsampleUpSample tiny(0, random);
  tiny.Subsample(rows, patterns, 0.02);
  EXPECT_EQ(tiny.NumSampledSites(), 4);  // round(200 x 0.02)
  TSubsampleUpSample none(0, random);
  // The site target is round(200 x 0.002) = 0 as well, so neither target asks for a site.
  none.Subsample(rows, patterns, 0.002);
  EXPECT_EQ(none.NumSampledSites(), 0);
  EXPECT_THROW(none.Upsample(200, w, out, false), std::exception) << "no sites: no weights";
  TSubsampleUpSample past(0, random);
  try {
    // One pattern more than the alignment holds can never be reached, so sampling runs out of
    // columns and must report it.
    past.Subsample(rows, patterns + 1, 1.0);
    ADD_FAILURE() << "a pattern target beyond the alignment";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "brute force subsampling range error - sampling past the end of the alignment");
  }
}

TEST(SubsampleUpsample, LogLinesNameTheSubsample) {
  const TSeqList rows = ReadPhylipRows("subsample/aln0.phy");
  std::map<int, std::vector<std::string>> logs;
  std::map<int, std::string> uses;
  // The id shapes the log: subsample 1 also reports the minimum size, 2 leaves that line out, and
  // 0 is named without a number.
  for (int id : {0, 1, 2}) {
    TRandomEngine random(3);
    TSubsampleUpSample s(id, random);
    s.OnStatusUpdate = [&logs, id](const std::string& line) { logs[id].push_back(line); };
    s.Subsample(rows, 54, 0.5);
    // The pattern count depends on the draw, so the expected text is built from the object after
    // sampling.
    uses[id] =
        Format(" uses %.0n patterns and %.0n sites", double(s.NumSitePatterns), double(s.NumSampledSites()));
    TSiteWeights w;
    TSeqList out;
    s.Upsample(200, w, out, false);
  }
  EXPECT_EQ(logs[1],
            (std::vector<std::string>{"Set min subsample size to 100 (50.00%)", "Subsample-1" + uses[1],
                                      "upsampling 100 site patterns for a total frequency of 200"}));
  EXPECT_EQ(logs[2], (std::vector<std::string>{"Subsample-2" + uses[2],
                                               "upsampling 100 site patterns for a total frequency of 200"}));
  EXPECT_EQ(logs[0][0], "Subsample" + uses[0]);
}

// 10,000 draws of 100 over 20 sites: each site's weight is binomial (mean 5, variance 4.75) and the pooled
// counts pass a chi-square test of equal shares.
TEST(SubsampleUpsample, BootTablesAreMultinomial) {
  const TSeqList rows = ReadPhylipRows("subsample/aln2.phy");
  TRandomEngine random(11);
  TBootstrapSubsampleUpsample s(0, random);
  s.Subsample(rows, 500, 0.04);
  const int m = s.NumSampledSites();
  ASSERT_EQ(m, 20);
  const int T = 100, draws = 10000;
  // One extra element keeps the indices equal to those of the table, whose slot 0 is unused.
  std::vector<double> sum(m + 1, 0), sumSq(m + 1, 0);
  for (int d = 0; d < draws; ++d) {
    s.GenerateBootTable(T);
    // Each call replaces the previous table; if counts were carried over, the second sum would be
    // 200.
    ASSERT_EQ(Sum(s.BootTable()), T);
    for (int i = 1; i <= m; ++i) {
      sum[i] += s.BootTable()[i];
      sumSq[i] += double(s.BootTable()[i]) * s.BootTable()[i];
    }
  }
  const double p = 1.0 / m, mean = T * p, var = T * p * (1 - p);
  double chi = 0;
  for (int i = 1; i <= m; ++i) {
    // The variance comes from the running sums as (sum of squares - N x mean squared) / (N - 1),
    // so the 10,000 tables need not be stored.
    const double mu = sum[i] / draws, v = (sumSq[i] - draws * mu * mu) / (draws - 1);
    // The limits are five standard errors: about 0.11 for the mean here and about 0.34 for the
    // variance below.
    EXPECT_NEAR(mu, mean, 5 * std::sqrt(var / draws)) << i;
    EXPECT_NEAR(v, var, 5 * var * std::sqrt(2.0 / draws)) << i;
    // The expected count per site is 10,000 x 5 = 50,000.
    chi += (sum[i] - draws * mean) * (sum[i] - draws * mean) / (draws * mean);
  }
  // The fixed total takes one degree of freedom from the 20 sites.
  EXPECT_LT(chi, 43.82) << "chi-square, 19 degrees of freedom, 0.001 level";
}

TEST(SubsampleUpsample, CompressionKeepsEveryColumnWeighedAndTheLikelihood) {
  std::map<std::string, int> peer;
  std::ifstream in(test::DataPath("subsample/patterns.txt"));
  // Reads pairs of alignment name and pattern count until no further name is found.
  for (std::string name; in >> name;) in >> peer[name];
  ASSERT_EQ(peer.size(), 3u);
  for (const auto& [name, count] : peer) {
    const TSeqList rows = ReadPhylipRows("subsample/" + name + ".phy");
    TRandomEngine random(1);
    TSubsampleUpSample s(0, random);
    TSiteWeights w;
    const TSeqList packed = s.CompressToSitePatterns(rows, w);
    EXPECT_EQ(s.NumSitePatterns, count) << name;
    EXPECT_EQ(static_cast<int>(packed[0].size()), count) << name;
    EXPECT_EQ(Sum(w), static_cast<int64_t>(rows[0].size()));
    // The comparison starts at 2 because slot 1 holds the first pattern.
    for (size_t j = 2; j < w.size(); ++j) ASSERT_LE(w[j], w[j - 1]) << "most frequent first";
  }
  TRandomEngine random(1);
  TSubsampleUpSample s(0, random);
  TSiteWeights w;
  // Four equal columns collapse into one pattern of weight 4, with 0 left in the unused slot.
  const TSeqList same = s.CompressToSitePatterns({"AAAA", "CCCC", "GGGG"}, w);
  EXPECT_EQ(same, (TSeqList{"A", "C", "G"}));
  EXPECT_EQ(w, (TSiteWeights{0, 4}));

  // The likelihood of the patterns with their weights is the alignment's.
  TMLSeqData data = test::ReadMLPhylip("sim12.phy");
  TSeqList rows;
  for (int i = 0; i < data.NoOfSeqs(); ++i) rows.push_back(data.Seqs[i]);
  const TSeqList packed = s.CompressToSitePatterns(rows, w);
  // Without a real reduction the likelihood comparison below would prove nothing.
  ASSERT_LT(packed[0].size(), rows[0].size());
  auto td = test::TreeFromNewick(test::ReadNewick("sim12.nwk"), data.Names);
  // Builds a new model and tree per call with the same fixed parameters, so the two results differ
  // solely through the sequences and weights. A null weight pointer makes each site count once.
  auto lnL = [&](const TSeqList& seqs, const TSiteWeights* weights) {
    TStringList list;
    for (const auto& r : seqs) list.Add(r);
    THKYModel m(false, 0.5, 4);
    m.Kappa = 3;
    m.SetFreqs(0.3, 0.2, 0.2, 0.3);
    m.SetBootTable(weights);
    m.ParamsReady = true;
    TMLTree tree(list, *td, m, false);
    tree.Initialize(false, true);
    return tree.LogLikelihood;
  };
  // The terms are added in another order and grouping, hence a small tolerance instead of
  // equality.
  EXPECT_NEAR(lnL(packed, &w), lnL(rows, nullptr), 1e-9);
}

TEST(SubsampleUpsample, MinimumCoverageAndTheCoverageReport) {
  std::string name = "kept";
  int32_t index = -1, coverage = -1;
  const TSeqList names{"a", "b", "c"};
  // Coverage 3 is below the limit 4; b and c tie, and the first one is reported.
  EXPECT_TRUE(FindMinimumCoverage(names, {5, 3, 3}, name, 4, index, coverage));
  EXPECT_EQ(name, "b");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(coverage, 3);
  name = "kept";
  // The limit is strict: 3 is not below 3, so nothing is found and the name stays as it was.
  EXPECT_FALSE(FindMinimumCoverage(names, {5, 3, 3}, name, 3, index, coverage));
  EXPECT_EQ(name, "kept");

  TSeqList twelve;
  std::vector<int32_t> cov;
  for (int i = 0; i < 12; ++i) {
    // The longest name, twelve characters, sets the width to which the others are right-aligned in
    // the report.
    twelve.push_back(i == 4 ? "longest_name" : "s" + std::to_string(i));
    cov.push_back(100 + i);
  }
  const std::vector<std::string> lines = SitePatternCoverageReport(twelve, cov, "Coverage", 150);
  // Five heading lines and twelve rows, one per sequence.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "Coverage");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "A total of 150 unique site patterns were found in the multiple sequence alignment");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "Seq # 1           s0: 100/150 =  66.67%");
  EXPECT_EQ(lines[9], "Seq # 5 longest_name: 104/150 =  69.33%");
  EXPECT_EQ(lines[16], "Seq #12          s11: 111/150 =  74.00%");
  // An empty title drops both its line and the blank line after it: 17 - 2 = 15.
  EXPECT_EQ(SitePatternCoverageReport(twelve, cov, "", 150).size(), 15u);
}

}  // namespace
}  // namespace kest
