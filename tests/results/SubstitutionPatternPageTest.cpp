// The substitution-pattern and clock-test pages of models fitted by the likelihood engine.
#include <gtest/gtest.h>

#include <regex>

#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/TreeDisplaySetup.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// The texts of the data cells, row by row, with their style ("B", "I" or "").
std::vector<std::vector<std::pair<std::string, std::string>>> Cells(const std::string& html) {
  // Two passes: the first expression cuts out the rows that begin with a rowHeader cell, which
  // leaves out the line of column names, and the second takes the centred cells of each row.
  // Markup that differs from these patterns gives missing rows or cells, which the size checks of
  // the callers report.
  std::vector<std::vector<std::pair<std::string, std::string>>> rows;
  // The lazy group stops at the first closing row tag. As the dot does not match a line break, a
  // row has to stand on one line of the page.
  const std::regex row("<TR(?: class=\"lastRow\")?><TD class=\"rowHeader\">[^<]*</TD>(.*?)</TR>");
  const std::regex cell("<TD align=\"center\" nowrap = \"nowrap\">(?:<([BI])>)?([^<]*)(?:</[BI]>)?</TD>");
  for (auto r = std::sregex_iterator(html.begin(), html.end(), row); r != std::sregex_iterator(); ++r) {
    // A regex iterator points into the text it searches, so the row's body needs a named string
    // that lives through the inner loop.
    const std::string body = (*r)[1];
    rows.emplace_back();
    for (auto c = std::sregex_iterator(body.begin(), body.end(), cell); c != std::sregex_iterator(); ++c)
      rows.back().emplace_back((*c)[2], (*c)[1]);
  }
  return rows;
}

TEST(SubstitutionPatternPage, NucleotideTransitionsBoldAndAminoAcidsPlain) {
  std::string shown, title;
  int width = 0;
  // The factory takes the place of a browser window and stores what it is given in locals by
  // reference, so the previous one is put back as soon as the page has been shown.
  const auto previous =
      RegisterBrowserWindowFactory([&](const std::string& html, const std::string& t, int w, int) {
        shown = html;
        title = t;
        width = w;
        return true;
      });
  auto info = test::MLUserTreeInfo(60);
  info->InitialUsrOperation = dtdoMLComputePattern;
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttML);
  info->MyTreePack->AddType(ttPattern);
  // The model is copied out now, because ShowSubstitutionPattern takes the info and its analyzer
  // over.
  TModelInfo fitted;
  info->MyMLAnalyzer->GetModelInfo(fitted);
  ShowSubstitutionPattern(std::move(info));
  RegisterBrowserWindowFactory(previous);
  EXPECT_EQ(title, "Pattern Results");
  EXPECT_EQ(width, 600);
  EXPECT_NE(shown.find("<TH>&nbsp;</TH><TH>A</TH><TH>T/U</TH><TH>C</TH><TH>G</TH></TR>"), std::string::npos);
  const auto rows = Cells(shown);
  ASSERT_EQ(rows.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(rows[i].size(), 4u);
    for (int j = 0; j < 4; ++j) {
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
      const auto& [text, style] = rows[i][j];
      if (i == j) {
        EXPECT_EQ(text, "-");
        continue;
      }
      // With the bases in the order A, T/U, C, G, the transitions are A-G (0 + 3) and T-C (1 + 2).
      // The other pairs off the diagonal add up to 1, 2, 4 or 5 and are transversions.
      EXPECT_EQ(style, i + j == 3 ? "B" : "I");
      // The page shows percentages with two decimals, so half a unit of the last one is allowed.
      EXPECT_NEAR(std::stod(text), fitted.Matrix[i][j] * 100, 0.005);
    }
  }
  // HKY: every transition rate exceeds the transversions into the same base when kappa > 1.
  EXPECT_GT(fitted.Matrix[0][3], fitted.Matrix[0][1]);

  TModelInfo protein;
  protein.DataType = "Protein";
  // Each row holds one value, so a row's cells tell its index: row 19 has 0.0025 x 20 = 0.05,
  // shown as 5.00.
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) protein.Matrix[i][j] = 0.0025 * (i + 1);
  const std::string table = SubstitutionMatrixTable(protein);
  const auto amino = Cells(table);
  ASSERT_EQ(amino.size(), 20u);
  for (const auto& r : amino) EXPECT_EQ(r.size(), 20u);
  // Transitions and transversions do not apply to amino acids, so neither style may occur.
  EXPECT_EQ(table.find("<B>"), std::string::npos);
  EXPECT_EQ(table.find("<I>"), std::string::npos);
  EXPECT_EQ(amino[19][0].first, "5.00");
  EXPECT_NE(table.find("<TH>W</TH><TH>Y</TH><TH>V</TH></TR>"), std::string::npos);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST(ClockTestPage, TheTestsValuesReachThePage) {
  std::string shown, title;
  const auto previous =
      RegisterBrowserWindowFactory([&](const std::string& html, const std::string& t, int, int) {
        shown = html;
        title = t;
        return true;
      });
  auto info = test::MLUserTreeInfo(60);
  TMLTreeAnalyzer& a = *info->MyMLAnalyzer;
  // The page needs two fits in the list; both are copies of the same model, and the second one's
  // parameter count is used below.
  for (int i = 0; i < 2; ++i) {
    auto m = std::make_unique<TModelInfo>();
    a.GetModelInfo(*m);
    a.ModelInfoList.Add(std::move(m));
  }
  const int params = a.ModelInfoList[1].NoOfParams;
  // The likelihoods are handed over as text. The page must show their difference, -1000.500 +
  // 1003.250 = 2.750.
  info->LogLikelihoodWithClock = "-1003.250";
  info->LogLikelihoodWithoutClock = "-1000.500";
  info->FullModelName = "HKY <fitted>";
  info->InitialUsrOperation = dtdoMLClockTest;
  TTreeDisplaySetup setup;
  {
    // The fits are texts with a point, read the same under a locale with a decimal comma.
    test::TGermanNumbers german;
    // The info is given away here, so params was read before. The locale object covers just this
    // block and does not affect the checks.
    setup.DisplayClockTest(std::move(info));
  }
  RegisterBrowserWindowFactory(previous);
  EXPECT_TRUE(setup.Finalized);
  EXPECT_EQ(title, "Molecular Clock Test");
  EXPECT_NE(shown.find("2.750"), std::string::npos) << shown;
  EXPECT_NE(shown.find(std::to_string(params - 12 + 2)), std::string::npos);
  EXPECT_NE(shown.find("HKY &lt;fitted&gt;"), std::string::npos) << "text from the analysis is escaped";
}

}  // namespace
}  // namespace kest
