// Position-by-position rates of a likelihood fit, checked against IQ-TREE 2's empirical Bayes site rates.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "results/TreeDisplaySetup.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Cells are split at each comma with no regard for quotes, so a quoted heading that contains a
// comma comes out as two cells. An empty cell in the middle is kept as an empty string, which lets
// columns be addressed by fixed index, while nothing is added for one after a trailing comma.
std::vector<std::vector<std::string>> CsvRows(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
    rows.push_back(cells);
  }
  return rows;
}

TEST(SiteRates, RelativeRatesAndCategoriesAgreeWithThePeer) {
  const TGammaCategoryRatesSource saved = SetGammaCategoryRatesSource(ExactGammaCategoryRates);
  const std::string file = (test::MakeTempDir("site_rates") / "rates.csv").string();
  // The prompt's answer replaces the dialog: the lambda puts the temporary path into name and
  // picks CSV, so ShowSiteRates writes to a known place without asking.
  const auto previous = SetWriteOutputPrompt([&](std::string& name, bool, TExportType) {
    name = file;
    return EXCsvSave;
  });
  ShowSiteRates(test::MLUserTreeInfo(600, 4));
  // Both hooks go back before the first ASSERT, since a failed ASSERT returns from the test at
  // once and would leave them installed. The prompt also refers to the local file name.
  SetWriteOutputPrompt(previous);
  SetGammaCategoryRatesSource(saved);

  const auto rows = CsvRows(file);
  // Four heading rows come first (title, category heading, category numbers, column names), so
  // site s, counted from 0, is at rows[4 + s].
  ASSERT_EQ(rows.size(), 4u + 600u);
  EXPECT_EQ(rows[0][0], "Position-by-Position Rates");
  EXPECT_EQ(rows[1][2], "Gamma Categories") << "after the site and relative-rate columns";
  EXPECT_EQ(rows[2][2], "#1");
  EXPECT_EQ(rows[2][5], "#4");
  ASSERT_GE(rows[3].size(), 6u);
  EXPECT_EQ(rows[3][0], "Site No.");
  EXPECT_EQ(rows[3][1], "Rel. Rate") << "no absolute rates and no invariant column";

  std::ifstream peer(test::DataPath("results/site_rates/sim12.rate"));
  std::string line;
  // Three lines are read and dropped before the columns of numbers start.
  std::getline(peer, line);
  std::getline(peer, line);
  std::getline(peer, line);
  std::vector<double> peerRate;
  std::vector<int> peerCat;
  // The string line is reused for the rate, which is taken as text and converted by stod. The loop
  // ends at the first field that does not parse, so the count of 600 below also catches a damaged
  // file.
  for (int site, cat; peer >> site >> line >> cat;) {
    peerRate.push_back(std::stod(line));
    peerCat.push_back(cat);
  }
  ASSERT_EQ(peerRate.size(), 600u);
  double peerMean = 0, mean = 0;
  for (double r : peerRate) peerMean += r / 600;
  int sameCategory = 0;
  for (size_t s = 0; s < 600; ++s) {
    const auto& r = rows[4 + s];
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(std::stoi(r[0]), static_cast<int>(s) + 1);
    const double rel = std::stod(r[1]);
    mean += rel / 600;
    // The peer's rates are divided by their own mean because the exported ones average 1. The
    // tolerance grows with the rate: 0.033 at 0.1, 0.06 at 1.
    EXPECT_NEAR(rel, peerRate[s] / peerMean, 0.03 + 0.03 * rel) << "site " << s + 1;
    double sum = 0;
    int best = 0;
    for (int k = 0; k < 4; ++k) {
      sum += std::stod(r[2 + k]);
      // The strict comparison keeps the first of equal categories. Posteriors 0.1, 0.6, 0.2, 0.1
      // give best = 1, which matches the peer's category 2, as the peer counts from 1.
      if (std::stod(r[2 + k]) > std::stod(r[2 + best])) best = k;
    }
    EXPECT_NEAR(sum, 1, 1e-6);
    sameCategory += best + 1 == peerCat[s];
  }
  EXPECT_NEAR(mean, 1, 1e-9) << "relative rates average 1";
  EXPECT_GE(sameCategory, 590) << "the most probable category is the peer's at nearly every site";
}

// Above 32,760 sites the XLS kinds are withdrawn for the question only.
TEST(SiteRates, LargeDataAreNotOfferedAsXls) {
  std::set<TExportType> withdrawn;
  // The set mirrors the offers as they stand at each moment; the prompt below copies it while the
  // question is open.
  const auto previousOffer = SetWriteOutputOffer([&](TExportType kind, bool offered) {
    if (offered)
      withdrawn.erase(kind);
    else
      withdrawn.insert(kind);
  });
  std::set<TExportType> atPrompt;
  const auto previous = SetWriteOutputPrompt([&](std::string&, bool, TExportType) {
    atPrompt = withdrawn;
    return EXNone;
  });
  // 32,760 and 32,761 are the two sides of the limit.
  struct Case {
    int32_t sites;
    std::set<TExportType> withdrawn;
  } cases[] = {{40, {}}, {32760, {}}, {32761, {EXXlsDisp, EXXlsSave}}, {40000, {EXXlsDisp, EXXlsSave}}};
  for (const Case& c : cases) {
    // Just the site count is overwritten, so a case of 40,000 sites needs no fit of that size.
    // ShowSiteRates takes the info over, hence a new one for each case.
    auto info = test::MLUserTreeInfo(40);
    info->NoOfSites = c.sites;
    ShowSiteRates(std::move(info));
    EXPECT_EQ(atPrompt, c.withdrawn) << c.sites;
    EXPECT_TRUE(withdrawn.empty()) << "offered again after the question, " << c.sites;
  }
  SetWriteOutputPrompt(previous);
  SetWriteOutputOffer(previousOffer);
}

TEST(SiteRates, ACancelledChoiceWritesNothingAndAZeroMeanIsRefused) {
  const auto previous = SetWriteOutputPrompt([](std::string&, bool, TExportType) { return EXNone; });
  EXPECT_NO_THROW(ShowSiteRates(test::MLUserTreeInfo(40)));
  SetWriteOutputPrompt(previous);

  TSiteRatesTable zero;
  // With both category rates 0 each site's rate is 0, and so is the mean that the relative rates
  // are divided by.
  zero.CategoryRates = {0.0, 0.0};
  zero.Posteriors = {{0.5, 0.5, 0}, {0.5, 0.5, 0}};
  zero.AnalyzerSites = 2;
  try {
    SiteRatesWorkbook(zero);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "division by zero in ExportSiteRateExecute");
  }
  TSiteRatesTable t;
  t.CategoryRates = {0.5, 1.5};
  t.HasInvar = true;
  t.PInv = 0.2;
  t.Absolute = true;
  t.TreeLength = 2;
  t.ElapsedTime = 10;
  // The last entry of each row is the invariant share, shown in the Invar column; the ones before
  // it belong to the category rates in order.
  t.Posteriors = {{0.25, 0.75, 0.1}, {1, 0, 0.3}};
  t.AnalyzerSites = 2;
  auto w = SiteRatesWorkbook(t);
  const auto csv = w->GetCsvList();
  ASSERT_EQ(csv->Count(), 6);
  EXPECT_EQ((*csv)[3], "Site No.,\"Abs. Rate (x 1,000)\",Rel. Rate,Invar,0.5,1.5");
  // R = (0.5 x 0.25 + 1.5 x 0.75) / 0.8 = 1.5625 and 0.625; S = 2.1875, mean 1.09375, E = 4, T = 10.
  EXPECT_NEAR(t.Sum, 2.1875, 1e-12);
  const auto row = [&](int i) {
    std::vector<std::string> cells;
    std::stringstream s((*csv)[i]);
    for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
    return cells;
  };
  // Rate over sum, times E = 4 (tree length 2 x 2 sites), over T = 10, times 1,000: about 285.714.
  EXPECT_NEAR(std::stod(row(4)[1]), 1.5625 / 2.1875 * 4 / 10 * 1000, 1e-6);
  EXPECT_NEAR(std::stod(row(4)[2]), 1.5625 / 1.09375, 1e-9);
  EXPECT_EQ(row(4)[3], "0.1");
}

}  // namespace
}  // namespace kest
