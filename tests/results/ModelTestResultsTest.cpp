// The products of a model selection: the caption's model table and the workbook, read back with openpyxl.
#include <gtest/gtest.h>

#include <regex>

#include "analysis/DistPack.h"
#include "analysis/ProcessPack.h"
#include "core/AppFlags.h"
#include "core/ExportType.h"
#include "external/Workflow.h"
#include "external/WorkflowElements.h"
#include "ml/models/ModelInfoList.h"
#include "results/ModelTestResults.h"
#include "results/TreeDisplaySetup.h"
#include "results/TreeResultInfos.h"
#include "results/WorkbookReadback.h"
#include "shell/WindowFactories.h"
#include "support/FakeMainFormFacts.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// A record with recognisable values: frequencies 0.1.., rates i + j / 100, invariant and gamma stored even
// where the name has no +I or +G.
TModelInfo Record(const std::string& name, double bic, bool dna) {
  TModelInfo m;
  m.ModelName = name;
  m.FullName = name + " (long)";
  m.DataType = dna ? "DNA" : "Protein";
  // The count depends on the name's length alone, 32 for JC and 37 for GTR+G+I, so a test can
  // recompute it from the name whatever BIC it passes.
  m.NoOfParams = 30 + static_cast<int>(name.size());
  // The other two scores follow from this one: a BIC of 900 gives an AICc of 889.5 and a log
  // likelihood of -450.
  m.BIC = bic;
  m.AICc = bic - 10.5;
  m.LnL = -bic / 2;
  m.PropOfInvar = 0.256;
  m.Gamma = 1.234;
  m.SVR = 2.345;
  // Frequencies come out equal, 0.25 for the four bases and 0.05 for the twenty amino acids.
  const int n = dna ? 4 : 20;
  for (int i = 0; i < n; ++i) {
    m.Freq[static_cast<size_t>(i)] = 1.0 / n;
    // Row and column can be read back from a rate, which exposes a transposed matrix: [1][0] is
    // 1.00049 and [0][1] is 0.01049. The trailing 0.00049 disappears at three decimals, so rounded
    // output shows 1.000 and 0.010 and differs from unrounded output.
    for (int j = 0; j < n; ++j)
      m.Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)] = i == j ? 0 : i + j / 100.0 + 0.00049;
  }
  return m;
}

// An analysis whose analyzer holds the records in the given order.
std::unique_ptr<TAnalysisInfo> InfoWith(const std::vector<TModelInfo>& records, bool dna) {
  auto info = test::MLUserTreeInfo(40);
  info->MyDistPack = std::make_unique<TDistPack>();
  // Only protein data gets a type in the new pack; for DNA the pack stays as constructed.
  if (!dna) info->MyDistPack->AddType(gdAmino);
  TModelInfoList& list = info->MyMLAnalyzer->ModelInfoList;
  // Cleared first so that the list holds exactly the given records. Each one is copied into an
  // object handed to the list, which leaves the caller's vector usable.
  list.Clear();
  for (const TModelInfo& r : records) list.Add(std::make_unique<TModelInfo>(r));
  return info;
}

// Returns the first capture group of each match, or the whole match when the pattern has no group.
// Element 0 of a match is always the whole text, hence the test for a size above 1.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto m = std::sregex_iterator(text.begin(), text.end(), re); m != std::sregex_iterator(); ++m)
    found.push_back(m->size() > 1 ? (*m)[1].str() : (*m)[0].str());
  return found;
}

// The search resumes one character after each hit, so overlapping occurrences count too. It is
// case-sensitive, and the table tests depend on that to tell the two spellings of a cell tag
// apart.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ModelTestResults, TableColumnsRowsAndNotApplicableCellsByDataKind) {
  struct TCase {
    bool Dna;
    int Headers;
    std::vector<std::string> Names;
  };
  // Both kinds start with seven common columns. DNA adds R, four frequencies and 12 rates, 24 in
  // all; protein has no R but 20 frequencies and 20 * 19 = 380 rates, 407 in all.
  const std::vector<TCase> cases = {
      {true, 7 + 1 + 4 + 12, {"GTR+G+I", "JC", "HKY+G", "T92+I"}},
      {false, 7 + 20 + 380, {"JTT+G+F", "WAG", "LG+I"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dna ? "DNA" : "protein");
    // BIC descends with the list order, so the products must reverse it.
    std::vector<TModelInfo> records;
    // The scores are 900, 890, 880 and so on, which makes the last name the best model and the
    // first name the worst.
    for (size_t k = 0; k < c.Names.size(); ++k) records.push_back(Record(c.Names[k], 900.0 - 10 * k, c.Dna));
    auto info = InfoWith(records, c.Dna);
    TModelTestResults results(info.get());
    const std::string table = results.MatrixTable();
    const std::string header = table.substr(0, table.find("</TR>"));
    EXPECT_EQ(Count(header, "<TH>"), c.Headers);
    EXPECT_NE(header.find(c.Dna ? "<TH><i>r</i>(AT) </TH>" : "<TH><i>r</i>(VY) </TH>"), std::string::npos);
    // A data row opens with a TD cell, so the header row, made of TH cells, is not collected.
    const auto rows = Matches(table, "<TR(?: class=\"lastRow\")?><TD>([^<]*)</TD>");
    std::vector<std::string> expected(c.Names.rbegin(), c.Names.rend());
    EXPECT_EQ(rows, expected);
    // The first name has the highest BIC and must therefore carry the class of the last row, and
    // no other row may have it.
    EXPECT_EQ(Count(table, "<TR class=\"lastRow\"><TD>" + c.Names.front() + "</TD>"), 1);
    EXPECT_EQ(Count(table, "lastRow"), 1);
    // Every data row has as many cells as the header has columns.
    for (const std::string& row : Matches(table, "(<TR(?: class=\"lastRow\")?><TD>.*?</TR>)")) {
      if (row.find("<TH>") != std::string::npos) continue;
      // The table uses both spellings of the cell tag, with the rates in lower case, so the two
      // counts have to be added.
      EXPECT_EQ(Count(row, "<TD>") + Count(row, "<td>"), c.Headers) << row.substr(0, 60);
    }
    // "n/a" exactly where the name lacks +I or +G, whatever the record stored.
    for (const std::string& name : c.Names) {
      const std::string row =
          Matches(table, "(<TR(?: class=\"lastRow\")?><TD>" +
                             std::regex_replace(name, std::regex("\\+"), "\\+") + "</TD>.*?</TR>)")
              .at(0);
      const bool invar = name.find("+I") != std::string::npos, gamma = name.find("+G") != std::string::npos;
      EXPECT_EQ(Count(row, "<TD>n/a </TD>"), (invar ? 0 : 1) + (gamma ? 0 : 1)) << name;
      if (invar) {
        // The stored 0.256 is shown with two decimals, as is the gamma value below, 1.234 as 1.23.
        EXPECT_NE(row.find("<TD>0.26 </TD>"), std::string::npos) << name;
      }
      if (gamma) {
        EXPECT_NE(row.find("<TD>1.23 </TD>"), std::string::npos) << name;
      }
      EXPECT_NE(row.find("<TD>" + std::to_string(Record(name, 0, c.Dna).NoOfParams) + " </TD>"),
                std::string::npos);
      // The rate from the second state to the first, 3 decimals.
      EXPECT_NE(row.find("<td>1.000 </td>"), std::string::npos) << name;
    }
    if (c.Dna) {
      // The stored 2.345 shown with two decimals. Only the DNA table has this column.
      EXPECT_NE(table.find("<TD> 2.35 </TD>"), std::string::npos);
    }
  }
}

TEST(ModelTestResults, OneModelIsTheLastRowAndAnEmptyListGivesTheHeaderOnly) {
  auto one = InfoWith({Record("K2", 50, true)}, true);
  const std::string table = TModelTestResults(one.get()).MatrixTable();
  EXPECT_NE(table.find("<TR class=\"lastRow\"><TD>K2</TD>"), std::string::npos);
  // The closing bracket matters: a row with a class attribute does not match, so the single data
  // row is not counted.
  EXPECT_EQ(Count(table, "<TR>"), 1);  // the header row only

  auto none = InfoWith({}, true);
  TModelTestResults empty(none.get());
  const std::string header = empty.MatrixTable();
  // Without the closing bracket this matches rows with and without a class, so one hit proves that
  // there is no data row of either form.
  EXPECT_EQ(Count(header, "<TR"), 1);
  EXPECT_TRUE(header.ends_with("</TR></TABLE>"));
  ASSERT_TRUE(empty.GetExport());
  // The Info and Caption sheets exist even when there is no model to add a sheet for.
  EXPECT_EQ(empty.GetExport()->Writer->SheetCount(), 2);
}

TEST(ModelTestResults, CaptionCarriesTheTableCountsAndOmissionSentence) {
  // HKY has the higher BIC of the two, so it is the one expected in the last row even though it
  // comes first in the list.
  auto info = InfoWith({Record("HKY", 800, true), Record("HKY+G", 700, true)}, true);
  info->NoOfSites = 40;
  info->ModelSelectionCaption =
      "To enhance computational efficiency, ML calculations were omitted for 22 "
      "substitution models deemed likely suboptimal based on BIC and AICc values of "
      "base models";
  TModelTestResults results(info.get());
  ASSERT_TRUE(results.GetCaptionGenerator());
  const std::string html = results.GetCaptionGenerator()->GenerateLegendAndReferences();
  EXPECT_NE(html.find("<TR class=\"lastRow\"><TD>HKY</TD>"), std::string::npos);
  // An unrooted binary tree of 12 sequences has 2 * 12 - 3 = 21 branches.
  EXPECT_NE(html.find("including 21 branch lengths"), std::string::npos);
  EXPECT_NE(html.find("with 5 rate categories"), std::string::npos);
  EXPECT_NE(html.find("omitted for 22 substitution models"), std::string::npos);
  EXPECT_NE(html.find("The ML analyses were conducted using a"), std::string::npos);
  // A template call that was not expanded would show up in the page as its own literal text.
  EXPECT_EQ(html.find("{TLegendGenerator"), std::string::npos);
  // The text lines leave the table out.
  const TStringList& lines = *results.GetCaptionLines();
  ASSERT_GT(lines.Count(), 0);
  // HKY+G serves as the probe because it is a model name that the caption has only from the table.
  EXPECT_EQ(lines.Text().find("HKY+G"), std::string::npos);
  EXPECT_NE(lines.Text().find("omitted for 22 substitution models"), std::string::npos);
}

// The data-subset sentences close the caption whole: the coding data with their codon positions and the
// final site count, each said once.
TEST(ModelTestResults, CaptionEndsWithTheDataSubsetSentences) {
  // Not used by name again, but it has to stay alive until the caption has been generated, as it
  // supplies the data kind behind the words "coding nucleotide".
  test::TFakeMainFormFacts facts(test::fdCodingNucleotide);
  auto info = InfoWith({Record("HKY", 800, true)}, true);
  info->NoOfSites = 40;
  // The four flags together produce the list "1st, 2nd, 3rd, and non-coding positions" expected
  // below.
  info->MySubsetOpt = dsoFirstPos | dsoSecondPos | dsoThirdPos | dsoNonCoding;
  TModelTestResults results(info.get());
  const std::string html = results.GetCaptionGenerator()->GenerateLegendAndReferences();
  // The expected text runs across the joint between two sentences, so their order and the blank
  // between them are checked along with the wording.
  EXPECT_NE(
      html.find("The analytical procedure encompassed 12 coding nucleotide sequences using 1st, 2nd, 3rd, "
                "and non-coding positions with 40 positions in the final dataset. Evolutionary analyses "
                "were conducted in"),
      std::string::npos)
      << html;
  // Finding the text once would not reveal a second copy, so the repeated sentences are counted.
  EXPECT_EQ(Count(html, "positions in the final dataset"), 1);
  EXPECT_EQ(Count(html, "Evolutionary analyses were conducted in"), 1);
}

// The subsampling sentences appear once, in the data-subset sentences of a subsampling run and after the
// table's description for an adaptive model test.
TEST(ModelTestResults, CaptionSaysHowSitesWereSubsampledOnce) {
  for (TDistTreeDlgOption op : {dtdoMLDorirOzodu, dtdoMLModelTest}) {
    SCOPED_TRACE(static_cast<int>(op));
    auto info = InfoWith({Record("HKY", 800, true)}, true);
    // Only the operation differs between the two rounds; the sites and the subsampling text are
    // the same, so any difference in the caption comes from the operation.
    info->InitialUsrOperation = op;
    info->NoOfSites = 400;
    info->NumSitesPerSubSample = 120;
    info->DorirOzoduCaption =
        " from which 120/300 distinct site patterns (40.00%) were selected randomly for the subsample used "
        "by "
        "DorirOzodu. The determination of optimal numbers of site patterns and subsamples were adaptively "
        "determined.";
    TModelTestResults results(info.get());
    const std::string html = results.GetCaptionGenerator()->GenerateLegendAndReferences();
    // Zero would mean that the sentence was lost for this operation, and two that both places in
    // the caption wrote it.
    EXPECT_EQ(Count(html, "were selected randomly for the subsample"), 1) << html;
    EXPECT_EQ(Count(html, "The determination of optimal numbers"), 1) << html;
  }
}

// The workbook read back with openpyxl: "Info", "Caption" and one sheet per model in ascending BIC.
TEST(ModelTestResults, WorkbookReadsBackWithInfoCaptionAndOneSheetPerModel) {
  const auto dir = test::MakeTempDir("model_test");
  struct TCase {
    bool Dna;
    size_t Columns;
    std::vector<std::string> Names;
  };
  // DNA has the same 24 columns as the page's table. Protein stops at 7 + 20 = 27, because the
  // Info sheet leaves out its 380 rates; they are found on the model sheets.
  const std::vector<TCase> cases = {{true, 24, {"GTR+G+I", "JC", "HKY+G"}}, {false, 27, {"JTT+G+F", "WAG"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dna ? "DNA" : "protein");
    std::vector<TModelInfo> records;
    for (size_t k = 0; k < c.Names.size(); ++k) records.push_back(Record(c.Names[k], 900.0 - 10 * k, c.Dna));
    auto info = InfoWith(records, c.Dna);
    TModelTestResults results(info.get());
    // Ownership of the exporter moves here, so results has none to give afterwards.
    std::unique_ptr<TModelTestMatrixExport> exporter = std::move(results.GetExport());
    ASSERT_TRUE(exporter);
    std::string file = (dir / (c.Dna ? "dna.xlsx" : "protein.xlsx")).string();
    exporter->SaveFile(EXXlsxSave, file);
    const auto book = test::ReadBack("xlsx", file);
    // The array check comes first because everything below indexes into the sheets.
    ASSERT_TRUE(book.is_array());
    std::vector<std::string> sheets;
    for (const auto& s : book) sheets.push_back(s["name"]);
    std::vector<std::string> expected = {"Info", "Caption"};
    for (auto n = c.Names.rbegin(); n != c.Names.rend(); ++n) expected.push_back(*n);
    ASSERT_EQ(sheets, expected);
    // The Info sheet as rows of values.
    std::map<int, std::map<int, nlohmann::json>> cells;
    std::map<int, std::map<int, nlohmann::json>> fills;
    for (const auto& cell : book[0]["cells"]) {
      // Rows and columns count from zero, with the header in row 0.
      cells[cell["r"]][cell["c"]] = cell["v"];
      fills[cell["r"]][cell["c"]] = cell["fill"];
    }
    // Checked before the lookups, because indexing a map with a missing key inserts it, and a lost
    // row would then seem to exist.
    ASSERT_EQ(cells.size(), c.Names.size() + 1);
    EXPECT_EQ(cells[0].size(), c.Columns);
    EXPECT_EQ(cells[0][0], "Model");
    EXPECT_EQ(cells[0][7], c.Dna ? "R" : "Freq A");
    EXPECT_EQ(cells[0][static_cast<int>(c.Columns) - 1], c.Dna ? "G=>C" : "Freq V");
    EXPECT_TRUE(book[0]["cells"][0]["bold"]);
    for (size_t k = 0; k < c.Names.size(); ++k) {
      const int r = static_cast<int>(k) + 1;
      const std::string name = c.Names[c.Names.size() - 1 - k];
      SCOPED_TRACE(name);
      EXPECT_EQ(cells[r][0], name);
      EXPECT_EQ(cells[r].size(), c.Columns);
      EXPECT_NEAR(cells[r][2].get<double>(), 900.0 - 10 * (c.Names.size() - 1 - k), 1e-9);
      const bool invar = name.find("+I") != std::string::npos, gamma = name.find("+G") != std::string::npos;
      if (invar) {
        // The workbook keeps the full value as a number, where the page shows 0.26.
        EXPECT_NEAR(cells[r][5].get<double>(), 0.256, 1e-12);
      } else {
        EXPECT_EQ(cells[r][5], "n/a");
      }
      if (gamma) {
        EXPECT_NEAR(cells[r][6].get<double>(), 1.234, 1e-12);
      } else {
        EXPECT_EQ(cells[r][6], "n/a");
      }
      // Rows alternate light grey (the first) and white; every cell of a row shares its fill.
      for (const auto& [col, f] : fills[r]) {
        // White may come back either as an explicit colour or as no fill at all.
        if (r % 2 == 1)
          EXPECT_EQ(f, "d2d2d2") << col;
        else
          EXPECT_TRUE(f.is_null() || f == "ffffff") << col << " " << f;
      }
      // After the seven common columns DNA has R in column 7 and the frequencies in 8 to 11, so
      // column 12 is the first rate. Unlike the proportions above, rates on this sheet are
      // rounded.
      if (c.Dna) {
        EXPECT_NEAR(cells[r][12].get<double>(), 0.010, 1e-12);  // A=>T 0.01049 rounded to 3 decimals
      }
    }
    // A model sheet: the full matrix, unrounded.
    const auto& model = book[2];
    std::map<int, std::map<int, nlohmann::json>> m;
    for (const auto& cell : model["cells"]) m[cell["r"]][cell["c"]] = cell["v"];
    const size_t n = c.Dna ? 4 : 20;
    ASSERT_EQ(m.size(), n + 1);
    EXPECT_EQ(m[0][0], "From\\To");
    EXPECT_EQ(m[0][1], "A");
    // The diagonal is written as a dash, although the record stores zero there.
    EXPECT_EQ(m[1][1], "-");
    // The header row and the label column shift the matrix by one, so this cell is Matrix[1][0],
    // from the second state to the first.
    EXPECT_NEAR(m[2][1].get<double>(), 1.00049, 1e-12);
    EXPECT_EQ(m[static_cast<int>(n)][0], c.Dna ? "G" : "V");
    // The caption sheet holds the caption's lines.
    ASSERT_FALSE(book[1]["cells"].empty());
  }
}

// A workflow's settings-only request with a file kind gets the workbook in that file and no window; the
// window's request gets the page with its exporter and summary.
TEST(ModelTestResults, DisplayWritesTheFileForASettingsOnlyRequestAndOpensThePageOtherwise) {
  std::vector<std::string> titles;
  bool exporter = false, summary = false;
  // The factory stands in for the real window: it notes what the page carries and reports success
  // without opening anything. It refers to locals of this test, so the previous factory must be
  // back in place before they go.
  const auto previous = RegisterBrowserResultsFactory([&](TBrowserResultsPage& page) {
    titles.push_back(page.Title);
    exporter = page.Exporter != nullptr;
    summary = page.Summary != nullptr;
    return true;
  });
  const auto file = test::MakeTempDir("model_display") / "models.xlsx";
  auto info = InfoWith({Record("HKY", 800, true), Record("JC", 900, true)}, true);
  TProcessPack request;
  request.SetSettingsOnly(true);
  info->SetProcessPack(&request);
  // A process-wide setting, so it is switched back right after the file request; otherwise it
  // would reach the second request and later tests.
  SetIsPrototyperMode(true);
  {
    TTreeDisplaySetup s;
    s.DisplayModelTest(*info, EXXlsxSave, file.string());
  }
  SetIsPrototyperMode(false);
  EXPECT_TRUE(titles.empty());
  const auto book = test::ReadBack("xlsx", file);
  ASSERT_TRUE(book.is_array());
  // Info, Caption and one sheet for each of the two models. HKY comes first among the models
  // because 800 is below 900.
  ASSERT_EQ(book.size(), 4u);
  EXPECT_EQ(book[2]["name"], "HKY");
  {
    TTreeDisplaySetup s;
    // The request is still a settings-only one, but this time there is no file kind and prototyper
    // mode is off, so the page opens.
    s.DisplayModelTest(*info, EXNone, "");
  }
  // The info holds a plain pointer to the request, which is declared later and so destroyed first.
  // Clearing it keeps the info from pointing at a dead object.
  info->SetProcessPack(nullptr);
  RegisterBrowserResultsFactory(previous);
  EXPECT_EQ(titles, std::vector<std::string>{"Models Test"});
  EXPECT_TRUE(exporter);
  EXPECT_TRUE(summary);
}

// The least that makes the base class concrete: it ignores results and claims success. What the
// test reads, ResultForms, comes from the base class.
class TRecordingElement : public TWorkflowElement {
 public:
  TRecordingElement() : TWorkflowElement("Model Selection (ML)") {}
  void SetResult(TWorkflowResult) override {}
  bool Execute() override { return true; }
  std::string ClassName() const override { return "TRecordingElement"; }
};

// The "Models Test" window joins the result windows of the workflow element whose settings-only request
// opened it; a request of the menus, or one without an element, leaves it to nobody.
TEST(ModelTestResults, WindowOfAWorkflowRequestIsRegisteredWithItsElement) {
  // Has to run before the first display, since the routing is what connects an opened window to
  // its element.
  InstallWorkflowResultRouting();
  // Only the address matters; it serves as a handle that no other window can share.
  int window = 0;
  const auto previous = RegisterBrowserResultsFactory([&](TBrowserResultsPage& page) {
    page.Form = &window;
    return true;
  });
  struct TCase {
    const char* Name;
    bool SettingsOnly, HasOwner, Registered;
  } cases[] = {{"workflow element's request", true, true, true},
               {"menu request naming an element", false, true, false},
               {"settings-only request without an element", true, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new element for each case, so a window registered by an earlier case cannot satisfy a
    // later one.
    TRecordingElement element;
    auto info = InfoWith({Record("HKY", 800, true), Record("JC", 900, true)}, true);
    TProcessPack request;
    request.SetSettingsOnly(c.SettingsOnly);
    if (c.HasOwner) request.Owner = &element;
    info->SetProcessPack(&request);
    {
      TTreeDisplaySetup s;
      s.DisplayModelTest(*info, EXNone, "");
    }
    info->SetProcessPack(nullptr);
    // Comparing whole lists also catches a window that was registered twice.
    EXPECT_EQ(element.ResultForms(),
              c.Registered ? std::vector<TResultForm>{&window} : std::vector<TResultForm>{});
  }
  // The replaced factory refers to the local window variable and must not outlive this test.
  RegisterBrowserResultsFactory(previous);
}

}  // namespace
}  // namespace kest
