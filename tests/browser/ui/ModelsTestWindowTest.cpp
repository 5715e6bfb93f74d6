// Models > Find Best DNA/Protein Models with the filtered approach on the 12-taxon likelihood fixture: the
// progress rows, the "Models Test" window with its models by ascending BIC, its export to XLSX read back with
// openpyxl, the run log, and a stop during the variants that offers the base models.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "WebTestSupport.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "app/KestMainForm.h"
#include "app/browser/KestBrowserForm.h"
#include "core/AppFlags.h"
#include "core/KESTThread.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "explorers/ui/EditorForm.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessLbsCmds.h"
#include "results/ProcessMLTreeCmds.h"
#include "results/ProcessTreeCmds.h"
#include "results/WorkbookReadback.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/OpenDataFile.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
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

std::string GridValue(const QTableWidget* grid, const std::string& name) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0) && grid->item(r, 0)->text().toStdString() == name && grid->item(r, 1))
      return grid->item(r, 1)->text().toStdString();
  return "";
}

// The 12-taxon likelihood fixture (tests/data/ml/make_fixture.py) as FASTA.
fs::path LikelihoodFasta() {
  const fs::path file = test::MakeTempDir("models_test") / "sim12.fas";
  std::ifstream in(test::DataPath("ml/sim12.phy"));
  std::ofstream out(file);
  std::string line;
  std::getline(in, line);
  for (std::string name, seq; in >> name >> seq;) out << ">" << name << "\n" << seq << "\n";
  return file;
}

// The scripted options with the subsample size user-defined, as a user picks it beside the size row.
class TUserDefinedSubsampleOptions : public test::TScriptedOptions {
 public:
  double Percent = 0;
  TPrefModalResult ShowModalOptions() override {
    FormActivate();
    for (const auto& [row, value] : Choices) {
      TAnalysisSetting* s = Layout().FindRow(row);
      if (!s) {
        ADD_FAILURE() << "no row " << row;
        continue;
      }
      EXPECT_TRUE(s->SetStringValue(value)) << row << " = " << value;
      Layout().OnOptionValueChanged(row);
    }
    if (Percent > 0) {
      Layout().PercentSites.Value = Percent;
      Layout().OnSubsampleChoiceChanged(rpPercentSites, 1);
    }
    const bool ok = OkBtnClick();
    FormClose();
    return ok ? pmrOk : pmrCancel;
  }
};

class ModelsTestWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    KEST_NEEDS_BROWSER();
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    RegisterTreeLaunchers();
    RegisterTextEditor(&Form);
    InstallBrowserWindows();
    SetModelTestDoneHandler([this](TKESTThread& t) { Form.ModelSelectionDone(t); });
    SetAdaptiveModelTestDoneHandler([this](TKESTThread& t) { Form.AdaptiveModelTestDone(t); });
    SetDorirOzoduDoneHandler([this](TKESTThread& t) { Form.DorirOzoduDone(t); });
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_models_test_settings.json").string());
    FPrevious = SetSharedAnalysisOptions(&Options);
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    SetModelTestDoneHandler(nullptr);
    SetAdaptiveModelTestDoneHandler(nullptr);
    SetDorirOzoduDoneHandler(nullptr);
    SetIsSubsamplingEnabled(false);
    SetDisplayLogs(false);
    SetFixedBootstrapSeed(std::nullopt);
    SetSharedAnalysisOptions(FPrevious);
    std::vector<QPointer<TKestBrowserFrm>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<TKestBrowserFrm*>(w)) windows.emplace_back(b);
    for (auto& b : windows) delete b.data();
    UnregisterTextEditor();
    ActiveData().CloseActiveData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMultithreadedCalcIsRunning(false);
    RecordingUI().Clear();
  }
  void OpenFixture() {
    RecordingUI().QueueAnswer(mrYes);  // nucleotide
    RecordingUI().QueueAnswer(mrNo);   // not coding
    ASSERT_TRUE(DoOpenDataFile(LikelihoodFasta().string(), false));
    RecordingUI().Clear();
  }
  TRuntimeProgressDlg* Progress() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TRuntimeProgressDlg*>(w); p && p->isVisible()) return p;
    return nullptr;
  }
  TKestBrowserFrm* ModelsWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<TKestBrowserFrm*>(w); b && b->windowTitle() == "Models Test") return b;
    return nullptr;
  }
  // The first cell (model name) and BIC of every data row of the page's table.
  static std::vector<std::pair<std::string, double>> PageRows(TKestBrowserFrm* w) {
    const QString text = test::RunInPage(
        w->CurrentPage(),
        "Array.from(document.querySelectorAll('table tr')).slice(1).map(function(r){"
        "return r.cells[0].innerText.trim() + '\\t' + r.cells[2].innerText.trim();}).join('\\n')");
    std::vector<std::pair<std::string, double>> rows;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
      const QStringList parts = line.split('\t');
      if (parts.size() == 2) rows.emplace_back(parts[0].toStdString(), parts[1].toDouble());
    }
    return rows;
  }
  static QString PageText(TKestBrowserFrm* w) {
    return test::RunInPage(w->CurrentPage(), "document.body ? document.body.innerText : ''");
  }
  bool WaitForThreads() {
    return test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 120000);
  }

  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  TUserDefinedSubsampleOptions Options;
  QList<QWidget*> Before;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
};

TEST_F(ModelsTestWindow, FilteredTestFromTheMenuOpensTheRankedModelsAndExportsThemAsAWorkbook) {
  OpenFixture();
  Options.Choices = {{"Approach", "Filtered (fast)"}, {"Number of Threads", "2"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Models", "Find Best DNA/Protein Models (ML)..."});
  std::set<std::string> seen;
  TKestBrowserFrm* w = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        if (TRuntimeProgressDlg* p = Progress())
          for (const char* row : {"Current best model", "Candidate Models", "Thread-1", "Thread-2"})
            if (const std::string v = GridValue(p->RunStatusStrGrid(), row); !v.empty() && v != "TBD")
              seen.insert(row);
        return (w = ModelsWindow()) != nullptr;
      },
      120000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  // The child fits report per worker thread in the same window.
  EXPECT_EQ(seen.size(), 4u) << ::testing::PrintToString(seen);
  EXPECT_TRUE(StringListIsOpen("Model Test Log"));
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return PageText(w).contains("ML calculations were omitted"); },
                                       test::kWebWaitMs));
  const auto rows = PageRows(w);
  ASSERT_GT(rows.size(), 6u);
  ASSERT_LT(rows.size(), 24u);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].second, rows[i].second) << rows[i].first;
  EXPECT_TRUE(PageText(w).contains(QString("omitted for %1 substitution models").arg(24 - rows.size())));
  test::SaveScreenshot(w, "models_test_window");

  // File > Export to Excel, as XLSX to a chosen file.
  const fs::path file = test::MakeTempDir("models_export") / "models.xlsx";
  const TWriteOutputPrompt previous = SetWriteOutputPrompt([&](std::string& f, bool, TExportType) {
    f = file.string();
    return EXXlsxSave;
  });
  test::ClickThrough(w->menuBar(), "File", {"Export to Excel"});
  SetWriteOutputPrompt(previous);
  ASSERT_TRUE(fs::exists(file)) << ::testing::PrintToString(Texts());
  const auto book = test::ReadBack("xlsx", file);
  ASSERT_TRUE(book.is_array());
  ASSERT_EQ(book.size(), rows.size() + 2);
  EXPECT_EQ(book[0]["name"], "Info");
  EXPECT_EQ(book[1]["name"], "Caption");
  std::map<int, std::map<int, nlohmann::json>> info;
  for (const auto& cell : book[0]["cells"]) info[cell["r"]][cell["c"]] = cell["v"];
  EXPECT_EQ(info[0].size(), 24u);
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(rows[k].first);
    EXPECT_EQ(book[k + 2]["name"], rows[k].first);
    EXPECT_EQ(info[static_cast<int>(k) + 1][0], rows[k].first);
    EXPECT_NEAR(info[static_cast<int>(k) + 1][2].get<double>(), rows[k].second, 1e-3);
    if (rows[k].first.find("+G") == std::string::npos) {
      EXPECT_EQ(info[static_cast<int>(k) + 1][6], "n/a");
    }
  }
}

// A stop once the variants are being fitted: the child fitting them stops, and the partial-result question
// offers the six base models; Yes shows them.
TEST_F(ModelsTestWindow, StopDuringTheVariantsOffersTheBaseModels) {
  OpenFixture();
  Options.Choices = {{"Approach", "Filtered (fast)"}, {"Number of Threads", "1"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Models", "Find Best DNA/Protein Models (ML)..."});
  TRuntimeProgressDlg* p = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        p = Progress();
        return p && !GridValue(p->RunStatusStrGrid(), "Candidate Models").empty();
      },
      120000))
      << ::testing::PrintToString(Texts());
  RecordingUI().QueueAnswer(mrYes);  // abort?
  RecordingUI().QueueAnswer(mrYes);  // view the partial result
  QTest::mouseClick(p->StopButton(), Qt::LeftButton);
  TKestBrowserFrm* w = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return (w = ModelsWindow()) != nullptr; }, 120000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  const std::vector<std::string> texts = Texts();
  EXPECT_NE(
      std::find(texts.begin(), texts.end(),
                "The model selection analysis was aborted but 6 models have been analyzed. Do you want to "
                "view the partial result?"),
      texts.end())
      << ::testing::PrintToString(texts);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return PageRows(w).size() == 6; }, test::kWebWaitMs));
  for (const auto& [name, bic] : PageRows(w)) EXPECT_EQ(name.find('+'), std::string::npos) << name;
}

// Approach "DorirOzodu (fast)": the sample grows over the iterations (its progress rows change), the
// ranked models open with the subsampling sentences and the run log.
TEST_F(ModelsTestWindow, DorirOzoduFromTheMenuGrowsItsSubsampleAndOpensTheRankedModels) {
  SetIsSubsamplingEnabled(true);
  SetDisplayLogs(true);
  SetFixedBootstrapSeed(3);
  OpenFixture();
  Options.Choices = {{"Approach", "DorirOzodu (fast)"}, {"Number of Threads", "2"}};
  Options.Percent = 20;
  test::ClickThrough(Form.menuBar(), "Analysis", {"Models", "Find Best DNA/Protein Models (ML)..."});
  std::map<std::string, std::set<std::string>> seen;
  TKestBrowserFrm* w = nullptr;
  bool shot = false;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        if (TRuntimeProgressDlg* p = Progress()) {
          for (const char* row :
               {"Current best model", "No. of Site Patterns Sampled", "Subsample size (%)", "Thread-1"})
            if (const std::string v = GridValue(p->RunStatusStrGrid(), row); !v.empty()) seen[row].insert(v);
          if (!shot && seen.count("Thread-1")) shot = (test::SaveScreenshot(p, "dorir_ozodu_progress"), true);
        }
        return (w = ModelsWindow()) != nullptr;
      },
      180000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  EXPECT_GE(seen["No. of Site Patterns Sampled"].size(), 2u) << ::testing::PrintToString(seen);
  EXPECT_GE(seen["Subsample size (%)"].size(), 2u) << ::testing::PrintToString(seen);
  EXPECT_GE(seen["Current best model"].size(), 2u) << ::testing::PrintToString(seen);
  EXPECT_FALSE(seen["Thread-1"].empty()) << ::testing::PrintToString(seen);
  EXPECT_TRUE(StringListIsOpen("Model Test Log"));
  // The run log travels in the analysis to the results display.
  EXPECT_TRUE(StringListIsOpen("DorirOzodu Run Log"));
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return PageText(w).contains("used by DorirOzodu"); }, test::kWebWaitMs))
      << PageText(w).toStdString();
  const auto rows = PageRows(w);
  ASSERT_GE(rows.size(), 6u);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].second, rows[i].second) << rows[i].first;
  // The caption under the table, as a user scrolls to it.
  test::RunInPage(w->CurrentPage(), "window.scrollTo(0, document.body.scrollHeight); 1");
  QTest::qWait(800);
  test::SaveScreenshot(w, "dorir_ozodu_results");
}

// A stop once the second sample is drawn: the question names the partial results, and Yes shows the base
// models of the iteration that completed.
TEST_F(ModelsTestWindow, DorirOzoduStoppedInTheSecondIterationOffersTheFirstIterationsModels) {
  SetIsSubsamplingEnabled(true);
  SetFixedBootstrapSeed(3);
  OpenFixture();
  Options.Choices = {{"Approach", "DorirOzodu (fast)"}, {"Number of Threads", "1"}};
  Options.Percent = 10;
  test::ClickThrough(Form.menuBar(), "Analysis", {"Models", "Find Best DNA/Protein Models (ML)..."});
  TRuntimeProgressDlg* p = nullptr;
  std::string first;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        p = Progress();
        if (!p) return false;
        const std::string v = GridValue(p->RunStatusStrGrid(), "No. of Site Patterns Sampled");
        if (first.empty()) first = v;
        return !v.empty() && v != first;
      },
      120000))
      << ::testing::PrintToString(Texts());
  RecordingUI().QueueAnswer(mrYes);  // abort?
  RecordingUI().QueueAnswer(mrYes);  // view the current results
  QTest::mouseClick(p->StopButton(), Qt::LeftButton);
  TKestBrowserFrm* w = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return (w = ModelsWindow()) != nullptr; }, 120000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  const std::vector<std::string> texts = Texts();
  EXPECT_NE(
      std::find(
          texts.begin(), texts.end(),
          "DorirOzodu analysis was aborted before completion. Do you want to view the current results?"),
      texts.end())
      << ::testing::PrintToString(texts);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return PageRows(w).size() == 6; }, test::kWebWaitMs));
  for (const auto& [name, bic] : PageRows(w)) EXPECT_EQ(name.find('+'), std::string::npos) << name;
}

// With subsampling on, the approach list offers "Filtered (medium)": the same filtered test and window.
TEST_F(ModelsTestWindow, FilteredMediumWithSubsamplingOnOpensTheFilteredModels) {
  SetIsSubsamplingEnabled(true);
  OpenFixture();
  Options.Choices = {{"Approach", "Filtered (medium)"}, {"Number of Threads", "2"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Models", "Find Best DNA/Protein Models (ML)..."});
  TKestBrowserFrm* w = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return (w = ModelsWindow()) != nullptr; }, 120000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  EXPECT_TRUE(StringListIsOpen("Model Test Log"));
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return PageText(w).contains("ML calculations were omitted"); },
                                       test::kWebWaitMs));
  const auto rows = PageRows(w);
  EXPECT_GT(rows.size(), 6u);
  EXPECT_LT(rows.size(), 24u);
  EXPECT_TRUE(PageText(w).contains(QString("omitted for %1 substitution models").arg(24 - rows.size())));
  EXPECT_FALSE(PageText(w).contains("DorirOzodu"));
}

}  // namespace
}  // namespace kest
