// The rate-correlation pages and the exporters of the pattern and clock pages, as the results window gets
// them: page, size, exporter and summary, on a test computed by the dating engine and models fitted by the
// likelihood engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "analysis/AnalysisSummary.h"
#include "core/PascalRtl.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizIvozComputer.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/MatrixExport.h"
#include "results/TreeDisplaySetup.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// Keeps the last page the results window was given.
struct TPageRecorder {
  TBrowserResultsPage Page;
  int Pages = 0;
  // The factory that was registered before, kept so that the destructor can put it back.
  TBrowserResultsFactory Previous;
  TPageRecorder() {
    // The callback captures this, so the recorder has to stay at its address while it is
    // registered. The tests give each page its own block, so that one recorder is gone before the
    // next one registers and the count starts again at 0.
    Previous = RegisterBrowserResultsFactory([this](TBrowserResultsPage& p) {
      ++Pages;
      Page.Html = p.Html;
      Page.Title = p.Title;
      Page.Width = p.Width;
      Page.Height = p.Height;
      // Exporter and summary are moved out of the page, so they stay usable after the opener has
      // returned.
      Page.Exporter = std::move(p.Exporter);
      Page.Summary = std::move(p.Summary);
      return true;
    });
  }
  // Without this the registered callback would point to a destroyed recorder.
  ~TPageRecorder() { RegisterBrowserResultsFactory(Previous); }
  bool Has(const std::string& text) const { return Page.Html.find(text) != std::string::npos; }
  // The exporter's table as comma-separated text.
  std::string Csv() const {
    // The exporter writes a real file, which is then read back whole. Page.Exporter is
    // dereferenced unchecked, so callers first assert that it is there.
    const fs::path file = test::MakeTempDir("result_pages") / "page.csv";
    std::string name = file.string();
    Page.Exporter->DoExport(EXCsvSave, name);
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The test on the clock-like simulation's tree, as the branch-length thread computes it.
std::unique_ptr<TCorrelationTest> ClockTreeTest() {
  // Just the first line of the file is read, so the tree has to stand on it.
  std::ifstream in(test::DataPath("mlclock/clock8.nwk"));
  std::string newick;
  std::getline(in, newick);
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewick(newick, nullptr));
  TRizIvozComputer c;
  c.IsDeduRoda = true;
  return c.ComputeDeduRoda(list[0], true, 20);
}

TEST(DeduRodaPages, BranchLengthAndLikelihoodPagesCarryTheTestAndTheModel) {
  const auto test = ClockTreeTest();
  ASSERT_TRUE(test);
  // Formatted once, because both pages are given copies of this test and must show the same score
  // text.
  const std::string score = Format("%8.4f", static_cast<double>(test->CorrScore));
  {
    TPageRecorder r;
    auto info = test::MLUserTreeInfo(60);
    // Without an analyzer the page has no fitted model to describe, which is why the likelihood
    // and gamma wording must be absent below.
    info->MyMLAnalyzer.reset();
    info->InitialUsrOperation = dtdoDeduRodaBlens;
    // The opener takes ownership of what it is given. A copy goes in, since the original still
    // supplies the expected texts here and the input of the next block.
    ShowDeduRodaBLens(std::move(info), std::make_unique<TCorrelationTest>(*test));
    ASSERT_EQ(r.Pages, 1) << ::testing::PrintToString(RecordingUI().Log().size());
    EXPECT_EQ(r.Page.Width, 750);
    EXPECT_EQ(r.Page.Height, 350);
    EXPECT_TRUE(r.Has(test->GetConclusionText())) << r.Page.Html;
    EXPECT_TRUE(r.Has(score)) << r.Page.Html;
    EXPECT_TRUE(r.Has(FloatToStrF(static_cast<double>(test->RhoAncestor), ffFixed, 12, 3)));
    EXPECT_TRUE(r.Has("taken from the branch lengths of the given tree"));
    EXPECT_FALSE(r.Has("Maximum Likelihood"));
    EXPECT_FALSE(r.Has("Gamma")) << r.Page.Html;
    EXPECT_TRUE(r.Has("DeduRoda test of correlated evolutionary rates")) << "the citation is listed";
    ASSERT_TRUE(r.Page.Summary);
    EXPECT_GT(r.Page.Summary->Count(), 0);
  }
  // HKY+G4: the gamma sentence with the fitted shape and rates; no invariant sites, so no such sentence.
  {
    TPageRecorder r;
    auto info = test::MLUserTreeInfo(60, 4);
    info->InitialUsrOperation = dtdoDeduRodaML;
    info->MyDistPack = std::make_unique<TDistPack>(test::MakePack({gdGamma}));
    // The fitted values are read before info is moved into the opener, because the analyzer goes
    // with it.
    TModelInfo fitted;
    info->MyMLAnalyzer->GetModelInfo(fitted);
    const double logL = static_cast<double>(info->MyMLAnalyzer->GetLogLikelihood());
    ShowDeduRodaML(std::move(info), std::make_unique<TCorrelationTest>(*test));
    ASSERT_EQ(r.Pages, 1);
    EXPECT_TRUE(r.Has(score));
    // The "n" format groups thousands, so -1234.5 is looked for as "-1,234.50".
    EXPECT_TRUE(r.Has("log likelihood " + Format("%.2n", logL) + ")")) << r.Page.Html;
    EXPECT_TRUE(r.Has("with 4 categories (shape parameter = " + Format("%12.4f", fitted.Gamma)))
        << r.Page.Html;
    // The category rates are listed with two decimals and separated by a comma and a space; the
    // first two are enough to fix order and format.
    EXPECT_TRUE(r.Has(FloatToStrF(fitted.Rate[0], ffFixed, 12, 2) + ", " +
                      FloatToStrF(fitted.Rate[1], ffFixed, 12, 2)));
    EXPECT_FALSE(r.Has("evolutionarily invariable")) << r.Page.Html;
    ASSERT_TRUE(r.Page.Summary);
    std::string summary;
    // The summary lines are joined so that the model name is found whichever line carries it.
    for (const auto& s : *r.Page.Summary) summary += s + "\n";
    EXPECT_NE(summary.find(fitted.FullName), std::string::npos) << summary;
  }
  // A run that gave no test says so and opens nothing.
  {
    TPageRecorder r;
    // Clearing first makes sure that the last message in the log comes from this call.
    RecordingUI().Clear();
    ShowDeduRodaBLens(test::MLUserTreeInfo(60), nullptr);
    EXPECT_EQ(r.Pages, 0);
    ASSERT_FALSE(RecordingUI().Log().empty());
    EXPECT_EQ(RecordingUI().Log().back().Text,
              "Oh no! An error has occurred: the rate correlation test gave no result");
  }
}

// A test whose parent-child correlation is undefined shows "NaN" for its score, and the explorer's own
// run leaves the analysis with the caller.
TEST(DeduRodaPages, AnUndefinedScoreAndTheExplorersRun) {
  TDeduRodaDataList empty;
  TCorrelationTest test(empty, empty, empty, empty);
  test.CorrScore = std::numeric_limits<double>::quiet_NaN();
  test.PValueBand = pvbUnknown;
  // The score and the P-value band are set by hand, as the empty lists give nothing to compute
  // them from.
  test.ForgetLists();
  TPageRecorder r;
  auto info = test::MLUserTreeInfo(60);
  {
    // The setup gets the analysis by reference and ends with this block. The page and
    // info->MyMLAnalyzer are checked afterwards, so neither may depend on the setup still being
    // alive.
    TTreeDisplaySetup setup;
    setup.DisplayDeduRoda(*info, test);
    EXPECT_TRUE(setup.Finalized);
  }
  ASSERT_EQ(r.Pages, 1);
  EXPECT_TRUE(r.Has("is NaN;")) << r.Page.Html;
  EXPECT_TRUE(r.Has("The rate correlation test did not return a valid result."));
  EXPECT_TRUE(r.Has("Maximum Likelihood")) << "the explorer's analysis has a fitted model";
  EXPECT_TRUE(info->MyMLAnalyzer) << "the analysis stays the explorer's";
}

TEST(ResultPageExports, PatternAndClockPagesComeWithTheirTables) {
  {
    TPageRecorder r;
    auto info = test::MLUserTreeInfo(60);
    info->InitialUsrOperation = dtdoMLComputePattern;
    info->MyTreePack = std::make_unique<TTreePack>();
    info->MyTreePack->AddType(ttML);
    info->MyTreePack->AddType(ttPattern);
    // Taken while info is still owned here; the expected percentage in the exported table is built
    // from it after the move.
    TModelInfo fitted;
    info->MyMLAnalyzer->GetModelInfo(fitted);
    ShowSubstitutionPattern(std::move(info));
    ASSERT_EQ(r.Pages, 1);
    EXPECT_EQ(r.Page.Title, "Pattern Results");
    ASSERT_TRUE(dynamic_cast<TPatternTestMatrixExport*>(r.Page.Exporter.get()));
    ASSERT_TRUE(r.Page.Summary);
    const std::string csv = r.Csv();
    // The A-to-G rate in percent, as the table shows it.
    EXPECT_NE(csv.find(FloatToStrF(fitted.Matrix[0][3] * 100, ffFixed, 12, 2)), std::string::npos) << csv;
  }
  {
    TPageRecorder r;
    auto info = test::MLUserTreeInfo(60);
    TMLTreeAnalyzer& a = *info->MyMLAnalyzer;
    // Both entries are filled from the same fit, so the models themselves do not tell the two rows
    // apart. The log likelihoods looked for below come from the two strings set next.
    for (int i = 0; i < 2; ++i) {
      auto m = std::make_unique<TModelInfo>();
      a.GetModelInfo(*m);
      a.ModelInfoList.Add(std::move(m));
    }
    info->LogLikelihoodWithClock = "-1003.250";
    info->LogLikelihoodWithoutClock = "-1000.500";
    info->InitialUsrOperation = dtdoMLClockTest;
    ShowClockTest(std::move(info));
    ASSERT_EQ(r.Pages, 1);
    EXPECT_EQ(r.Page.Title, "Molecular Clock Test");
    ASSERT_TRUE(dynamic_cast<TClockTestExport*>(r.Page.Exporter.get()));
    ASSERT_TRUE(r.Page.Summary);
    const std::string csv = r.Csv();
    // The trailing zero is left out of the search text, so both "-1003.25" and "-1003.250" match.
    EXPECT_NE(csv.find("-1003.25"), std::string::npos) << csv;
    EXPECT_NE(csv.find("-1000.5"), std::string::npos) << csv;
  }
}

}  // namespace
}  // namespace kest
