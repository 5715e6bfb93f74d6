// The composite-likelihood substitution pattern and transition/transversion bias from the main window's
// menu: the options, the estimate behind the progress window and the page the browser opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/DistPack.h"
#include "analysis/ProcessPack.h"
#include "app/KestMainForm.h"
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

// Collects the message texts from the shared recording log. Entries of kind "custom" and "wait"
// are left out, so a wait notice does not count as a message when a test checks how many there
// were or what they said.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
  return texts;
}

// Only questions are rerouted here, to the recording UI, because that is where Open() queues its
// answers. Everything else keeps the behaviour of the scripted Qt UI.
class TAnsweringUI : public test::TScriptedQtUI {
 public:
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult,
                  int helpContext = 0) override {
    return RecordingUI().QuestionDlg(caption, msg, type, buttons, defaultResult, helpContext);
  }
};

class MclCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_mcl_command_settings.json").string());
    // Options is a member of this fixture, so the earlier source is remembered and put back in
    // TearDown. Otherwise the shared pointer would outlive the object it points to.
    FPrevious = SetSharedAnalysisOptions(&Options);
    // Browser pages are captured as title and HTML instead of being opened. The lambda holds this,
    // so the earlier factory has to be back in place before the fixture dies.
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
    // Qt runs deleteLater() requests from the event loop. Sending them here destroys such objects
    // now, before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordingUI().Clear();
  }
  // Answers are queued in the order the questions come: nucleotide or not, then, for nucleotides
  // only, coding or not. The log is cleared last, so that Texts() afterwards holds only what the
  // command under test reported.
  void Open(const std::string& path, bool nucleotide) {
    RecordingUI().QueueAnswer(nucleotide ? mrYes : mrNo);
    if (nucleotide) RecordingUI().QueueAnswer(mrNo);  // not coding
    ASSERT_TRUE(DoOpenDataFile(path, false));
    ASSERT_TRUE(ActiveData().HasActiveSequenceData());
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

// The 4 x 4 cells of the page's table, row by row ("-" on the diagonal kept as text).
std::vector<std::vector<std::string>> TableCells(const std::string& html) {
  std::vector<std::vector<std::string>> rows;
  // The row header cell is matched outside the capture, so it is not counted among the four
  // values. The lazy group stops at the first closing row tag, and since a dot does not match a
  // line break, each row must stand on one line of the HTML.
  const std::regex row(R"(<td class="rowHeader">[ATCG]</td>(.*?)</tr>)");
  const std::regex cell(R"(<td[^>]*>([^<]*)</td>)");
  for (auto r = std::sregex_iterator(html.begin(), html.end(), row); r != std::sregex_iterator(); ++r) {
    // A named string is needed because the cell iterators point into it for the whole inner loop.
    const std::string inner = (*r)[1];
    std::vector<std::string> cells;
    for (auto c = std::sregex_iterator(inner.begin(), inner.end(), cell); c != std::sregex_iterator(); ++c)
      cells.push_back((*c)[1]);
    rows.push_back(cells);
  }
  return rows;
}

// Rounds halves away from zero at the given decimal: 2.34567 with 3 decimals becomes 2345.67, then
// 2346, then 2.346.
double Round(double v, int decimals) {
  const double f = std::pow(10.0, decimals);
  return std::round(v * f) / f;
}

// Recomputes the estimate directly with the engine and checks each number on the page against it,
// once per command. The file is opened and closed within each round, so the second command does
// not run on data left by the first.
TEST_F(MclCommand, BothCommandsShowTheEstimatorsRatesAndFrequencies) {
  const std::string fasta = test::DataPath("distance/fixture_alignment.fasta").string();
  TDistSeqList seqs;
  for (const auto& r : test::ReadFasta(fasta)) seqs.push_back(EncodeNucleotides(r.Text));
  struct TCase {
    const char* Action;
    const char* Title;
    bool StatesR;
  };
  for (const TCase& c : {TCase{"MCLMatrixAction", "MCL Substitution Matrix", false},
                         TCase{"MCLBiasAction", "MCL Transition/Transversion Bias", true}}) {
    SCOPED_TRACE(c.Action);
    Pages.clear();
    Open(fasta, true);
    Form.Action(c.Action)->trigger();
    // The page arrives through the event loop, so the test pumps events for up to 20 seconds. On a
    // timeout the recorded messages are printed.
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return !Pages.empty(); }, 20000))
        << ::testing::PrintToString(Texts());
    const std::string& html = Pages[0].second;
    EXPECT_NE(html.find(std::string("<h1>") + c.Title + "</h1>"), std::string::npos) << html;
    QTextBrowser view;
    view.resize(640, 420);
    view.setHtml(QString::fromStdString(html));
    view.show();
    test::Screenshot(view, std::string("mcl_menu_") + c.Action + ".png");

    // The estimator alone on the same sequences with the pack the options gave.
    const TDistPack pack = Options.DistPack();
    TDistMatrixGuard d(static_cast<int>(seqs.size()), false);
    TNucDist engine;
    engine.SetDistPack(&pack);
    engine.SetSequences(&seqs, static_cast<int>(seqs[0].size()));
    engine.FailOnIncalculable = false;
    engine.D = d.Get();
    ASSERT_TRUE(engine.ComputeSimultaneousDistances());
    const double k1 = engine.K1, k2 = engine.K2;
    ASSERT_GT(k1, 0.0);
    // A ratio of 1 would make A<->G changes equal to transversions, and a page that ignored k1
    // would still pass.
    ASSERT_NE(k1, 1.0);
    // The order A, T, C, G is shared by this array, the rate matrix and the rows and columns of
    // the page's table.
    const double f[4] = {engine.FreqA, engine.FreqT, engine.FreqC, engine.FreqG};
    // The trailing space closes the number, so a page showing more digits than the three decimals
    // does not match.
    EXPECT_NE(html.find("k<sub>1</sub> = " + FloatToStr(Round(k1, 3)) + " "), std::string::npos) << html;
    EXPECT_NE(html.find("k<sub>2</sub> = " + FloatToStr(Round(k2, 3)) + " "), std::string::npos) << html;
    char freqs[160];
    // Each frequency is rounded as a fraction before it becomes a percentage: 0.28456 gives 0.2846
    // and prints as 28.46%.
    std::snprintf(freqs, sizeof freqs, "A = %.2f%%, T/U = %.2f%%, C = %.2f%% and G = %.2f%%",
                  Round(f[0], 4) * 100, Round(f[1], 4) * 100, Round(f[2], 4) * 100, Round(f[3], 4) * 100);
    EXPECT_NE(html.find(freqs), std::string::npos) << freqs << "\n" << html;

    // Rates A<->G = k1, T<->C = k2, transversions 1, each times the column base's frequency.
    const double rate[4][4] = {{0, 1, 1, k1}, {1, 0, k2, 1}, {1, k2, 0, 1}, {k1, 1, 1, 0}};
    // Dividing by this sum makes the twelve off-diagonal cells add up to 100. With all frequencies
    // 0.25 and k1 = k2 = 4 the sum is 6, so a transition cell is 4 * 0.25 / 6 * 100 = 16.67 and a
    // transversion cell 4.17.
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
        EXPECT_NEAR(std::stod(cells[i][j]), Round(rate[i][j] * f[j] / qsum * 100, 2), 1e-9) << i << j;
      }
    }
    // Only the bias page states R.
    const double r = (f[2] * k2 * f[1] + f[3] * k1 * f[0]) / ((f[3] + f[0]) * (f[2] + f[1]));
    EXPECT_EQ(html.find("R = " + FloatToStr(Round(r, 3)) + ",") != std::string::npos, c.StatesR) << html;
    ActiveData().CloseActiveData();
  }
}

// Amino acid data must end in exactly one message and no page.
TEST_F(MclCommand, ProteinDataEndsWithoutAPage) {
  const fs::path p = fs::temp_directory_path() / "kest_mcl_protein.fas";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before Open() reads it.
  std::ofstream(p) << ">a\nMKVLAAGIVLLW\n>b\nMKVLSAGIVLLW\n>c\nMRVLAAGLVLIW\n";
  Open(p.string(), false);
  TProcessPack request;
  // True is expected even though the calculation fails, because the failure is reported later as a
  // message.
  EXPECT_TRUE(ProcessMCLCommand(dtdoMCLComputePattern, request));
  ASSERT_TRUE(test::ProcessEventsUntil([] { return !Texts().empty(); }, 20000));
  // Leaves time for a second message or a late page to turn up, which the checks below would then
  // catch.
  QTest::qWait(50);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[0], "MCL calculation failed - MCL computation not available for amino acid data");
  EXPECT_TRUE(Pages.empty());
}

}  // namespace
}  // namespace kest
