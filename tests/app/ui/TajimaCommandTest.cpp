// Tajima's two tests and the composite-likelihood pattern and bias from the main window's menu on real
// FASTA files: the options, the site checks before any thread, the thread behind the progress window and
// the result page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/CommandThreads.h"
#include "analysis/DistPack.h"
#include "analysis/ProcessPack.h"
#include "app/KestMainForm.h"
#include "core/KESTThread.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "distance/DistTestSupport.h"
#include "distance/NucDist.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessTestCmds.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// The texts of the recorded messages in order, without the "custom" and "wait" entries, so that a
// test can count what the command itself reported.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
  return texts;
}

// A message is shown and no run is left: all that the command says has been said.
bool Ended() {
  // Both conditions are needed: the thread count is also zero before a run starts, and a message
  // alone could be followed by another from a thread still working. The wait gives up after 20
  // seconds.
  return QTest::qWaitFor([] { return !Texts().empty() && TKESTThread::FreeOnTerminateCount() == 0; }, 20000);
}

// The data-type questions of opening a file go to the recording services' queued answers.
class TAnsweringUI : public test::TScriptedQtUI {
 public:
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult,
                  int helpContext = 0) override {
    return RecordingUI().QuestionDlg(caption, msg, type, buttons, defaultResult, helpContext);
  }
};

// Runs the commands on a real main form, with the options scripted and the result pages caught in
// Pages instead of being shown. Options, the browser factory and the active data are registered
// globally, so TearDown undoes them while the members still exist. UI is declared before Form and
// therefore outlives it.
class TajimaCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_tajima_command_settings.json").string());
    FPrevious = SetSharedAnalysisOptions(&Options);
    // The factory captures this fixture, so it must be replaced before the fixture goes. Returning
    // true reports the page as taken.
    FPreviousBrowser =
        RegisterBrowserWindowFactory([this](const std::string& html, const std::string& title, int, int) {
          Pages.push_back({title, html});
          return true;
        });
  }
  void TearDown() override {
    SetSharedAnalysisOptions(FPrevious);
    RegisterBrowserWindowFactory(FPreviousBrowser);
    ActiveData().CloseActiveData();
    // Objects waiting in deleteLater are destroyed here, while the form and the options they may
    // refer to are still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordingUI().Clear();
  }
  void Open(const std::string& fasta) {
    const fs::path p = fs::temp_directory_path() / "kest_tajima_command.fas";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // OpenFile reads it.
    std::ofstream(p) << fasta;
    OpenFile(p.string(), true);
  }
  void OpenFile(const std::string& path, bool nucleotide) {
    // Answers are used in the order queued: first whether the data are nucleotides, then, for
    // nucleotides only, whether they are coding.
    RecordingUI().QueueAnswer(nucleotide ? mrYes : mrNo);
    if (nucleotide) RecordingUI().QueueAnswer(mrNo);  // not coding
    ASSERT_TRUE(DoOpenDataFile(path, false));
    ASSERT_TRUE(ActiveData().HasActiveSequenceData());
    // The messages of opening the file are dropped, so the log afterwards belongs to the command
    // under test.
    RecordingUI().Clear();
  }

  TAnsweringUI UI;
  TKestForm Form{QStringList{"kest"}};
  test::TScriptedOptions Options;
  std::vector<std::pair<std::string, std::string>> Pages;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
  TBrowserWindowFactory FPreviousBrowser;
};

// Four sequences with a gap in the first column of the third one, so that complete deletion keeps one
// site fewer than the columns.
std::string Alignment(int columns) {
  // The base has 16 letters and the first three are edited, so columns must lie between 3 and 16.
  // With 11 columns, b differs at the second site and d at the third, and the gap in c removes the
  // first: 10 common sites, 2 of them variable.
  const std::string base = "ACGTTGCAAGCTTACG";
  std::string a = base.substr(0, columns), b = a, c = a, d = a;
  b[1] = b[1] == 'A' ? 'G' : 'A';
  c[0] = '-';
  d[2] = d[2] == 'C' ? 'T' : 'C';
  return ">a\n" + a + "\n>b\n" + b + "\n>c\n" + c + "\n>d\n" + d + "\n";
}

TEST_F(TajimaCommand, NeutralityNeedsTenCommonSites) {
  struct TCase {
    const char* Name;
    int Columns;
    bool Starts;
  };
  // One column is lost to the gap, so 11 columns give exactly the 10 sites needed and 10 columns
  // give 9, one too few.
  for (const TCase& c : std::vector<TCase>{{"exactly 10", 11, true}, {"9", 10, false}}) {
    SCOPED_TRACE(c.Name);
    Pages.clear();
    Open(Alignment(c.Columns));
    Options.Choices = {{"Gaps/Missing Data", "Complete deletion"}};
    Form.Action("TajimaNeutralityTestAction")->trigger();
    if (c.Starts) {
      ASSERT_TRUE(test::ProcessEventsUntil([this] { return !Pages.empty(); }, 20000))
          << ::testing::PrintToString(Texts());
      EXPECT_EQ(Pages[0].first, "Tajima Neutrality Test");
      // The cells are 4 sequences, 2 variable sites and their share of the common sites, 2 / 10 =
      // 0.2.
      EXPECT_NE(Pages[0].second.find("<td>4</td><td>2</td><td>0.200000</td>"), std::string::npos)
          << Pages[0].second;
      EXPECT_NE(Pages[0].second.find("a total of 10 positions"), std::string::npos);
    } else {
      ASSERT_TRUE(Ended());
      const auto texts = Texts();
      ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
      // Searching backwards from position 0 can match only at the start, so this is a prefix test;
      // the rest of the message is left open.
      EXPECT_EQ(texts[0].rfind("Less than 10 common sites found! \r\n If you", 0), 0u) << texts[0];
      EXPECT_TRUE(Pages.empty());
    }
    ActiveData().CloseActiveData();
  }
}

TEST_F(TajimaCommand, RelativeRateTakesTheChosenTaxaAndChecksTheirSites) {
  struct TCase {
    const char* Name;
    std::string Fasta;
    std::vector<std::pair<std::string, std::string>> Choices;
    std::string Lead;  // empty: the page opens
    std::string Pair = "sequences A (x1) and B (y2)";
  };
  // With x1, y2 and z chosen, the fourth site reads T, A, A and the last A, A, T, so A and C have
  // one unique difference each and B none. The unchosen x begins like x1 but ends in C; taking it
  // for x1 would make the last site C, A, T and change the counts.
  const std::string four = ">x1\nACGTACGTAA\n>x\nACGTACGTAC\n>y2\nACGAACGTAA\n>z\nACGAACGTAT\n";
  // The comma case makes sure that a name is not split at its comma. In the case without common
  // sites, the first column has its gap in c, the second in a and the third in b, so complete
  // deletion leaves nothing.
  const std::vector<TCase> cases = {
      {"taxa chosen out of order", four, {{"Taxon A", "x1"}, {"Taxon B", "y2"}, {"Outgroup", "z"}}, ""},
      {"names holding commas",
       ">x,1\nACGTACGTAA\n>x\nACGTACGTAC\n>y,2\nACGAACGTAA\n>z\nACGAACGTAT\n",
       {{"Taxon A", "x,1"}, {"Taxon B", "y,2"}, {"Outgroup", "z"}},
       "",
       "sequences A (x,1) and B (y,2)"},
      {"no common site",
       ">a\nA-G\n>b\nAC-\n>c\n-CG\n>d\nACG\n",
       {{"Gaps/Missing Data", "Complete deletion"}, {"Taxon A", "a"}, {"Taxon B", "b"}, {"Outgroup", "c"}},
       "No common sites were found. \r\n If you"},
      {"same taxon twice",
       four,
       {{"Taxon A", "x"}, {"Taxon B", "x"}, {"Outgroup", "z"}},
       "Kest Encountered a problem in the Tajima Clock Test Details: The three selected taxa (A, B, and "
       "Outgroup) are not unique."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Pages.clear();
    Open(c.Fasta);
    Options.Choices = c.Choices;
    Form.Action("TajimaRateTestAction")->trigger();
    if (c.Lead.empty()) {
      ASSERT_TRUE(test::ProcessEventsUntil([this] { return !Pages.empty(); }, 20000))
          << ::testing::PrintToString(Texts());
      EXPECT_EQ(Pages[0].first, "Tajima Clock Test");
      const std::string& html = Pages[0].second;
      EXPECT_NE(html.find(c.Pair), std::string::npos) << html;
      EXPECT_NE(html.find("sequence C (z)"), std::string::npos);
      // A alone differs at the fourth site, C alone at the last
      EXPECT_NE(html.find("<td>Unique differences in Sequence A</td><td>1</td>"), std::string::npos);
      EXPECT_NE(html.find("<td>Unique differences in Sequence B</td><td>0</td>"), std::string::npos);
      EXPECT_NE(html.find("<td>Unique differences in Sequence C</td><td>1</td>"), std::string::npos);
    } else {
      ASSERT_TRUE(Ended());
      const auto texts = Texts();
      ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
      EXPECT_EQ(texts[0].rfind(c.Lead, 0), 0u) << texts[0];
      // The checks must stop the command before a result: one message and no page.
      EXPECT_TRUE(Pages.empty());
    }
    ActiveData().CloseActiveData();
  }
}

// The 4 x 4 cells of the page's table, row by row ("-" on the diagonal kept as text).
std::vector<std::vector<std::string>> TableCells(const std::string& html) {
  std::vector<std::vector<std::string>> rows;
  // The dot does not match a line break, so a table row has to stand on one line of the page. Rows
  // are recognised by a header cell holding a single base.
  const std::regex row(R"(<td class="rowHeader">[ATCG]</td>(.*?)</tr>)");
  const std::regex cell(R"(<td[^>]*>([^<]*)</td>)");
  for (auto r = std::sregex_iterator(html.begin(), html.end(), row); r != std::sregex_iterator(); ++r) {
    // The inner iterator points into this string, so it needs a named copy that lives as long as
    // the loop over the cells.
    const std::string inner = (*r)[1];
    std::vector<std::string> cells;
    for (auto c = std::sregex_iterator(inner.begin(), inner.end(), cell); c != std::sregex_iterator(); ++c)
      cells.push_back((*c)[1]);
    rows.push_back(cells);
  }
  return rows;
}

// Halves go away from zero: Round(2.3456, 3) scales to 2345.6, rounds to 2346 and gives 2.346.
double Round(double v, int decimals) {
  const double f = std::pow(10.0, decimals);
  return std::round(v * f) / f;
}

TEST_F(TajimaCommand, MclBothCommandsShowTheEstimatorsRatesAndFrequencies) {
  const std::string fasta = test::DataPath("distance/fixture_alignment.fasta").string();
  TDistSeqList seqs;
  for (const auto& r : test::ReadFasta(fasta)) seqs.push_back(EncodeNucleotides(r.Text));
  struct TCase {
    const char* Action;
    const char* Title;
    bool StatesR;
  };
  // The run is a distance command: what the handler gets carries the operation and the pairwise matrix.
  TDistTreeDlgOption operation = dtdoPairwiseDist;
  int rows = 0;
  std::vector<double> matrix;
  // This handler takes its copies first and then passes the thread on to the form, whose page the
  // test waits for. The starting value of operation is neither of the two expected below, so a
  // handler that never ran would be noticed.
  SetMclDoneHandler([&](TKESTThread& t) {
    if (auto* d = dynamic_cast<TDistCommandThread*>(&t)) {
      operation = d->Operation;
      rows = d->ResultRows;
      // Only the lower triangle is copied, row by row: (1,0), (2,0), (2,1) and so on. A null
      // matrix ends the loop at once and leaves the vector empty, which the size check below
      // reports.
      for (int i = 1; d->D && i < rows; ++i)
        for (int j = 0; j < i; ++j) matrix.push_back(d->D[i][j]);
    }
    Form.MclDone(t);
  });
  struct TRestore {
    TKestForm& F;
    ~TRestore() {
      SetMclDoneHandler([this](TKESTThread& t) { F.MclDone(t); });
    }
  } restore{Form};
  for (const TCase& c : {TCase{"MCLMatrixAction", "MCL Substitution Matrix", false},
                         TCase{"MCLBiasAction", "MCL Transition/Transversion Bias", true}}) {
    SCOPED_TRACE(c.Action);
    Pages.clear();
    // The handler appends, so without this the second command's distances would follow the first
    // one's.
    matrix.clear();
    OpenFile(fasta, true);
    Form.Action(c.Action)->trigger();
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return !Pages.empty(); }, 20000))
        << ::testing::PrintToString(Texts());
    EXPECT_EQ(operation,
              std::string(c.Action) == "MCLMatrixAction" ? dtdoMCLComputePattern : dtdoMCLTsTvBias);
    const std::string& html = Pages[0].second;
    EXPECT_NE(html.find(std::string("<h1>") + c.Title + "</h1>"), std::string::npos) << html;
    QTextBrowser view;
    view.resize(640, 420);
    view.setHtml(QString::fromStdString(html));
    view.show();
    test::Screenshot(view, std::string("mcl_menu_") + c.Action + ".png");

    // The estimator alone on the same sequences with the pack the options gave.
    const TDistPack pack = Options.DistPack();
    // The guard provides the matrix that the engine fills, so it has to stay alive until the
    // comparisons are done.
    TDistMatrixGuard d(static_cast<int>(seqs.size()), false);
    TNucDist engine;
    // The engine is given pointers to the pack and the sequences, so both must outlive the
    // calculation. K1, K2 and the frequencies are read only after it has succeeded.
    engine.SetDistPack(&pack);
    engine.SetSequences(&seqs, static_cast<int>(seqs[0].size()));
    engine.FailOnIncalculable = false;
    engine.D = d.Get();
    ASSERT_TRUE(engine.ComputeSimultaneousDistances());
    ASSERT_EQ(rows, static_cast<int>(seqs.size()));
    // n sequences have n(n-1)/2 pairs; 4 sequences, for example, give 6.
    ASSERT_EQ(matrix.size(), seqs.size() * (seqs.size() - 1) / 2);
    // k moves through the pairs in the order in which the handler stored them, so the flat vector
    // lines up with the square matrix.
    for (std::size_t i = 1, k = 0; i < seqs.size(); ++i)
      for (std::size_t j = 0; j < i; ++j, ++k) EXPECT_NEAR(matrix[k], d.Get()[i][j], 1e-12) << i << "," << j;
    const double k1 = engine.K1, k2 = engine.K2;
    ASSERT_GT(k1, 0.0);
    // At k1 = 1 the A-G transitions would have the same rate as transversions, and the table could
    // not show whether k1 was applied.
    ASSERT_NE(k1, 1.0);
    // The order A, T, C, G is shared by the rate table and the page's rows and columns; changing
    // it in one place would compare the wrong cells.
    const double f[4] = {engine.FreqA, engine.FreqT, engine.FreqC, engine.FreqG};
    // The blank after the number keeps a shortened value from matching, as 2.34 would otherwise
    // match within 2.346.
    EXPECT_NE(html.find("k<sub>1</sub> = " + FloatToStr(Round(k1, 3)) + " "), std::string::npos) << html;
    EXPECT_NE(html.find("k<sub>2</sub> = " + FloatToStr(Round(k2, 3)) + " "), std::string::npos) << html;
    char freqs[160];
    // The frequency is rounded before it becomes a percentage: 0.25678 gives 0.2568 and is printed
    // as 25.68%.
    std::snprintf(freqs, sizeof freqs, "A = %.2f%%, T/U = %.2f%%, C = %.2f%% and G = %.2f%%",
                  Round(f[0], 4) * 100, Round(f[1], 4) * 100, Round(f[2], 4) * 100, Round(f[3], 4) * 100);
    EXPECT_NE(html.find(freqs), std::string::npos) << freqs << "\n" << html;

    // Rates A<->G = k1, T<->C = k2, transversions 1, each times the column base's frequency.
    const double rate[4][4] = {{0, 1, 1, k1}, {1, 0, k2, 1}, {1, k2, 0, 1}, {k1, 1, 1, 0}};
    // Dividing by this sum makes the twelve cells off the diagonal add up to 100 before rounding.
    // With equal frequencies and k1 = k2 = 2 the sum is 4, so a transition cell is 2 * 0.25 / 4 *
    // 100 = 12.5 and a transversion cell 6.25.
    double qsum = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) qsum += rate[i][j] * f[j];
    const auto cells = TableCells(html);
    ASSERT_EQ(cells.size(), 4u) << html;
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(cells[i].size(), 4u);
      for (int j = 0; j < 4; ++j) {
        if (i == j) {
          EXPECT_EQ(cells[i][j], "-");
          continue;
        }
        // The expected value is rounded to two decimals like the page's, so the small tolerance
        // has to cover floating-point error only.
        EXPECT_NEAR(std::stod(cells[i][j]), Round(rate[i][j] * f[j] / qsum * 100, 2), 1e-9) << i << j;
      }
    }
    // Only the bias page states R.
    const double r = (f[2] * k2 * f[1] + f[3] * k1 * f[0]) / ((f[3] + f[0]) * (f[2] + f[1]));
    // R weighs the transitions by their base frequencies against the transversions: equal
    // frequencies with k1 = k2 = 2 give 0.25 / 0.25 = 1. Comparing the search result with StatesR
    // also requires that the matrix page leaves R out.
    EXPECT_EQ(html.find("R = " + FloatToStr(Round(r, 3)) + ",") != std::string::npos, c.StatesR) << html;
    ActiveData().CloseActiveData();
  }
}

TEST_F(TajimaCommand, MclProteinDataEndsWithoutAPage) {
  const fs::path p = fs::temp_directory_path() / "kest_mcl_protein.fas";
  std::ofstream(p) << ">a\nMKVLAAGIVLLW\n>b\nMKVLSAGIVLLW\n>c\nMRVLAAGLVLIW\n";
  // Passing false answers No to the nucleotide question and queues no answer about coding.
  OpenFile(p.string(), false);
  TProcessPack request;
  // The command is called directly here, not through the menu. It returns true although the
  // calculation fails; the failure arrives as a message, so the test waits for that.
  EXPECT_TRUE(ProcessMCLCommand(dtdoMCLComputePattern, request));
  ASSERT_TRUE(Ended());
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[0], "MCL calculation failed - MCL computation not available for amino acid data");
  EXPECT_TRUE(Pages.empty());
}

}  // namespace
}  // namespace kest
