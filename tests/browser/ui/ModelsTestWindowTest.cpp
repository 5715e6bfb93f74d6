// Models > Find Best DNA/Protein Models with the filtered approach on the 12-taxon likelihood fixture: the
// progress rows, the "Models Test" window with its models by ascending BIC, its export to XLSX read back with
// openpyxl, the run log, and stops that offer the models fitted so far.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "WebTestSupport.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "app/KestMainForm.h"
#include "app/browser/KestBrowserForm.h"
#include "core/AppFlags.h"
#include "core/KESTThread.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "explorers/ui/EditorForm.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "ml/MLTreeTestData.h"
#include "ml/ModelTestThread.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfoList.h"
#include "results/ProcessLbsCmds.h"
#include "results/ProcessMLTreeCmds.h"
#include "results/ProcessTreeCmds.h"
#include "results/WorkbookReadback.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/OpenDataFile.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/ModelFinderTable.h"
#include "support/NewickSplits.h"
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

// A sequential PHYLIP fixture of tests/data as FASTA.
fs::path FastaOf(const std::string& phylip, const std::string& name) {
  const fs::path file = test::MakeTempDir("models_test") / name;
  std::ifstream in(test::DataPath(phylip));
  std::ofstream out(file);
  std::string line;
  std::getline(in, line);
  for (std::string name, seq; in >> name >> seq;) out << ">" << name << "\n" << seq << "\n";
  return file;
}

// The 12-taxon likelihood fixture (tests/data/ml/make_fixture.py).
fs::path LikelihoodFasta() {
  return FastaOf("ml/sim12.phy", "sim12.fas");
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
  // The adaptive test opens its log in developer mode only.
  EXPECT_FALSE(StringListIsOpen("Model Test Log"));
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

// The full test from the menu without a tree fits every model on the neighbour-joining tree of p-distances:
// the caption says so, and File > "Export Test Tree (Newick)" saves that tree, whose topology is ape's nj()
// of dist.dna(model = "raw") on the same alignment (tests/data/modeltest/make_sim12_nj.R).
TEST_F(ModelsTestWindow, FullTestNamesItsNeighborJoiningTreeAndExportsIt) {
  OpenFixture();
  Options.Choices = {{"Number of Threads", "4"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Models", "Find Best DNA/Protein Models (ML)..."});
  TKestBrowserFrm* w = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return (w = ModelsWindow()) != nullptr; }, 120000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return PageText(w).contains("Neighbor-Joining method"); },
                                       test::kWebWaitMs))
      << PageText(w).toStdString();
  EXPECT_TRUE(PageText(w).contains("to a matrix of pairwise p-distances."));
  EXPECT_FALSE(PageText(w).contains("POST_PROCESS")) << "every citation resolved";
  EXPECT_TRUE(PageText(w).contains("The tree of 12 taxa on which all models were fitted can be exported"));
  const fs::path file = test::MakeTempDir("models_test_tree") / "tree.nwk";
  std::string asked, proposed;
  w->SaveFileChooser = [&](const std::string& caption, const std::string&, const std::string& name) {
    asked = caption;
    proposed = name;
    return file.string();
  };
  test::ClickThrough(w->menuBar(), "File", {"Export Test Tree (Newick)"});
  EXPECT_EQ(asked, "Export Test Tree (Newick)");
  EXPECT_EQ(proposed, "model_test_tree.nwk");
  ASSERT_TRUE(fs::exists(file)) << ::testing::PrintToString(Texts());
  const auto ours = test::NewickSplits(test::ReadFileBytes(file));
  EXPECT_EQ(ours.size(), 9u);
  EXPECT_EQ(ours, test::NewickSplits(test::ReadFileBytes(test::DataPath("modeltest/sim12_nj_p.nwk"))));
}

// The protein fixture (20 x 400 aa, WAG+G; tests/data/modeltest/simulate.R) with its true tree as the user
// tree: the window's records are the engine's full-test records of those models, its best model is the full
// test's and ModelFinder's, and the fits without gamma (where the category counts do not differ) have
// ModelFinder's log likelihoods. The workbook has the 27 protein columns and the rates on the model sheets.
TEST_F(ModelsTestWindow, FilteredProteinTestMatchesTheEnginesFullTestAndModelFinder) {
  RecordingUI().QueueAnswer(mrNo);  // protein
  ASSERT_TRUE(DoOpenDataFile(FastaOf("modeltest/prot20.phy", "prot20.fas").string(), false));
  RecordingUI().Clear();
  const std::string tree = test::DataPath("modeltest/prot20.nwk").string();
  Options.Choices = {{"Approach", "Filtered (fast)"},
                     {"Tree to Use", "Use tree from file"},
                     {"User Tree File", tree},
                     {"Number of Threads", "4"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Models", "Find Best DNA/Protein Models (ML)..."});
  std::map<std::string, std::set<std::string>> seen;
  TKestBrowserFrm* w = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        if (TRuntimeProgressDlg* p = Progress())
          for (const char* row : {"Current best model", "Candidate Models"})
            if (const std::string v = GridValue(p->RunStatusStrGrid(), row); !v.empty() && v != "TBD")
              seen[row].insert(v);
        return (w = ModelsWindow()) != nullptr;
      },
      300000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  EXPECT_EQ(seen.size(), 2u) << ::testing::PrintToString(seen);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return PageText(w).contains("ML calculations were omitted"); },
                                       test::kWebWaitMs));
  const auto rows = PageRows(w);
  ASSERT_GT(rows.size(), 8u);
  ASSERT_LT(rows.size(), 64u);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].second, rows[i].second) << rows[i].first;
  EXPECT_TRUE(PageText(w).contains(QString("omitted for %1 substitution models").arg(64 - rows.size())));
  test::SaveScreenshot(w, "models_test_protein");

  const fs::path file = test::MakeTempDir("models_export") / "protein.xlsx";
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
  std::map<int, std::map<int, nlohmann::json>> info;
  for (const auto& cell : book[0]["cells"]) info[cell["r"]][cell["c"]] = cell["v"];
  // Model, #Param, BIC, AICc, lnL, Invariant, Gamma and 20 frequencies; no rates.
  EXPECT_EQ(info[0].size(), 27u);
  EXPECT_EQ(info[0][4], "lnL");
  for (size_t k = 0; k < rows.size(); ++k) {
    std::map<int, std::map<int, nlohmann::json>> sheet;
    for (const auto& cell : book[k + 2]["cells"]) sheet[cell["r"]][cell["c"]] = cell["v"];
    EXPECT_EQ(book[k + 2]["name"], rows[k].first);
    EXPECT_EQ(sheet.size(), 21u) << rows[k].first;
    EXPECT_EQ(sheet[0].size(), 21u) << rows[k].first;
  }

  // The engine's full test of all 64 candidates on the same sequences and tree.
  TMLSeqData data = test::ReadMLPhylip("../modeltest/prot20.phy");
  TStringList& strings = data.Seqs;
  TAnalysisInfo full;
  full.MyDistPack = std::make_unique<TDistPack>();
  full.MyDistPack->AddType(gdAmino);
  full.MyDistPack->AddType(gdWAG);
  full.MyTreePack = std::make_unique<TTreePack>();
  full.MyTreePack->AddType(ttModelTest);
  full.MyTreePack->AddType(ttUserTree);
  full.MyUserNewickTree = test::ReadNewick("../modeltest/prot20.nwk");
  full.MySeqStrings = &strings;
  full.MyOtuNames.Assign(data.Names);
  full.NoOfSeqs = strings.Count();
  full.NoOfSites = static_cast<int32_t>(strings[0].size());
  full.NumberOfThreads = 4;
  full.MLSearchFilter = -1;
  TModelTestThread thread(nullptr, 4);
  thread.MLAnalysisInfo = &full;
  ASSERT_TRUE(thread.Start());
  thread.WaitFor();
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  const TModelInfoList& all = full.MyMLAnalyzer->ModelInfoList;
  ASSERT_EQ(all.Count(), 64);
  std::map<std::string, const TModelInfo*> byName;
  const TModelInfo* bestFull = &all[0];
  for (int i = 0; i < all.Count(); ++i) {
    byName[all[i].ModelName] = &all[i];
    if (all[i].BIC < bestFull->BIC) bestFull = &all[i];
  }
  const auto peer = test::ModelFinderTable("modelfinder_prot.tsv");
  std::string peerBest;
  for (const auto& [name, row] : peer)
    if (peerBest.empty() || row.BIC < peer.at(peerBest).BIC) peerBest = name;
  int withoutGamma = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    const std::string& name = rows[k].first;
    SCOPED_TRACE(name);
    const auto& row = info[static_cast<int>(k) + 1];
    ASSERT_EQ(row.at(0), name);
    ASSERT_TRUE(byName.count(name));
    EXPECT_NEAR(row.at(4).get<double>(), byName.at(name)->LnL, 1e-6);
    EXPECT_NEAR(row.at(2).get<double>(), byName.at(name)->BIC, 1e-6);
    EXPECT_EQ(row.at(1).get<int>(), byName.at(name)->NoOfParams);
    if (name.find("+G") == std::string::npos) {
      EXPECT_EQ(row.at(6), "n/a");
      ++withoutGamma;
      EXPECT_NEAR(row.at(4).get<double>(), peer.at(test::ModelFinderName(name)).LnL, 0.05);
    }
    if (name.find("+I") == std::string::npos) {
      EXPECT_EQ(row.at(5), "n/a");
    }
  }
  EXPECT_GE(withoutGamma, 8);
  EXPECT_EQ(rows[0].first, bestFull->ModelName);
  EXPECT_EQ(test::ModelFinderName(rows[0].first), peerBest);
  // Each best the progress window showed on the way is one of the models listed; the candidates row names
  // families that were kept.
  std::set<std::string> fullNames;
  for (const auto& [name, bic] : rows) fullNames.insert(byName.at(name)->FullName);
  for (const std::string& v : seen["Current best model"]) EXPECT_TRUE(fullNames.count(v)) << v;
  for (const std::string& v : seen["Candidate Models"]) EXPECT_NE(v.find("WAG"), std::string::npos) << v;
}

// The partial-result question as the handler words it, with its model count; -1 when it was not asked.
int PartialResultCount(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) {
    int n = -1;
    if (std::sscanf(t.c_str(), "The model selection analysis was aborted but %d models have been analyzed.",
                    &n) == 1 &&
        t == Format(
                 "The model selection analysis was aborted but %d models have been analyzed. Do you want to "
                 "view the partial result?",
                 n))
      return n;
  }
  return -1;
}

// A stop while the fourth base model (T92) is fitted: the models fitted before the stop took effect are the
// partial result, the question names their count and Yes shows those. On a loaded machine T92 (a fit of a
// fraction of a second) may end between the row that names it and the click, so the count is 3 or more.
TEST_F(ModelsTestWindow, StopAfterThreeModelsOffersThoseThree) {
  OpenFixture();
  Options.Choices = {{"Approach", "Filtered (fast)"}, {"Number of Threads", "1"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Models", "Find Best DNA/Protein Models (ML)..."});
  TRuntimeProgressDlg* p = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        p = Progress();
        return p && GridValue(p->RunStatusStrGrid(), "Thread-1") == "T92";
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
  const int fitted = PartialResultCount(Texts());
  ASSERT_GE(fitted, 3) << ::testing::PrintToString(Texts());
  ASSERT_LT(fitted, 6) << ::testing::PrintToString(Texts());
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return static_cast<int>(PageRows(w).size()) == fitted; },
                                       test::kWebWaitMs))
      << PageText(w).toStdString();
  // The base models in the order they are fitted: the first `fitted` of them.
  const std::vector<std::string> order = {"GTR", "TN93", "HKY", "T92", "K2"};
  std::set<std::string> names;
  for (const auto& [name, bic] : PageRows(w)) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>(order.begin(), order.begin() + fitted)));
}

// A stop once the variants are being fitted: the child fitting them stops, and the partial-result question
// names the base models and the variants fitted before the stop; Yes shows that many.
TEST_F(ModelsTestWindow, StopDuringTheVariantsOffersTheModelsFittedSoFar) {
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
  const int named = PartialResultCount(Texts());
  EXPECT_GE(named, 6) << ::testing::PrintToString(Texts());
  EXPECT_LT(named, 24);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return static_cast<int>(PageRows(w).size()) == named; },
                                       test::kWebWaitMs))
      << PageText(w).toStdString();
  int base = 0;
  for (const auto& [name, bic] : PageRows(w)) base += name.find('+') == std::string::npos ? 1 : 0;
  EXPECT_EQ(base, 6);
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
  if (std::getenv("KEST_SCREENSHOT_DIR")) QTest::qWait(800);  // the page paints on its own time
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
  // The adaptive test opens its log in developer mode only.
  EXPECT_FALSE(StringListIsOpen("Model Test Log"));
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
