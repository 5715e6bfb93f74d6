// Tajima's two tests from the main window's menu on real FASTA files: the options, the site checks before
// any thread, the thread behind the progress window and the result page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "analysis/AnalysisPrefDlgCore.h"
#include "app/KestMainForm.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
  return texts;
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

class TajimaCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_tajima_command_settings.json").string());
    FPrevious = SetSharedAnalysisOptions(&Options);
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordingUI().Clear();
  }
  void Open(const std::string& fasta) {
    const fs::path p = fs::temp_directory_path() / "kest_tajima_command.fas";
    std::ofstream(p) << fasta;
    RecordingUI().QueueAnswer(mrYes);  // nucleotide
    RecordingUI().QueueAnswer(mrNo);   // not coding
    ASSERT_TRUE(DoOpenDataFile(p.string(), false));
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

// Four sequences with a gap in the first column of the third one, so that complete deletion keeps one
// site fewer than the columns.
std::string Alignment(int columns) {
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
      EXPECT_NE(Pages[0].second.find("<td>4</td><td>2</td><td>0.200000</td>"), std::string::npos)
          << Pages[0].second;
      EXPECT_NE(Pages[0].second.find("a total of 10 positions"), std::string::npos);
    } else {
      QTest::qWait(50);
      const auto texts = Texts();
      ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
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
  const std::string four = ">x1\nACGTACGTAA\n>x\nACGTACGTAC\n>y2\nACGAACGTAA\n>z\nACGAACGTAT\n";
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
      QTest::qWait(50);
      const auto texts = Texts();
      ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
      EXPECT_EQ(texts[0].rfind(c.Lead, 0), 0u) << texts[0];
      EXPECT_TRUE(Pages.empty());
    }
    ActiveData().CloseActiveData();
  }
}

}  // namespace
}  // namespace kest
