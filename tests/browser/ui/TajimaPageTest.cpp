// Tajima's two tests from the main window's commands on small FASTA files: the result page opens in the
// results window, whose File > Export to CSV writes the test's table; the two composite-likelihood results
// keep their own names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "WebTestSupport.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "app/KestMainForm.h"
#include "app/browser/KestBrowserForm.h"
#include "core/KESTThread.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "shell/ui/web/BrowserPanel.h"
#include "support/MenuClicks.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tajima_page_test {

namespace fs = std::filesystem;
using test::RecordingUI;

TKestBrowserFrm* PageWindow(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<TKestBrowserFrm*>(w); b && b->windowTitle() == title) return b;
  return nullptr;
}

std::vector<std::vector<std::string>> CsvRows(const fs::path& file) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
      if (c == '"')
        quoted = !quoted;
      else if (c == ',' && !quoted) {
        cells.push_back(cell);
        cell.clear();
      } else if (c != '\r')
        cell += c;
    }
    cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The cells after the first one of the row that starts with the label.
std::vector<std::string> After(const std::vector<std::vector<std::string>>& rows, const std::string& label) {
  for (const auto& r : rows)
    if (!r.empty() && r[0] == label) return {r.begin() + 1, r.end()};
  return {};
}

TEST(TajimaPage, BothTestsExportTheirTablesFromTheResultsWindow) {
  KEST_NEEDS_BROWSER();
  test::TAnsweringQtUI ui;
  TKestForm form{QStringList{"kest"}};
  RecordingUI().Clear();
  form.SetRunMode(0);
  InstallAnalysisInfoParts();
  InstallBrowserWindows();
  InstallDataFileOpener();
  test::TScriptedOptions options;
  options.SetSettingsFilePath((fs::temp_directory_path() / "kest_tajima_page_settings.json").string());
  IAnalysisOptionsSource* previousOptions = SetSharedAnalysisOptions(&options);
  const fs::path dir = test::MakeTempDir("tajima_page");
  fs::path written;
  const TWriteOutputPrompt previousPrompt = SetWriteOutputPrompt([&](std::string& f, bool, TExportType) {
    f = written.string();
    return EXCsvSave;
  });
  // Neutrality: four sequences of 12 sites differing at sites 2 and 3; pairs differ 1, 0, 1, 1, 2, 1
  // times, so pi = 6 / 6 / 12. Relative rate: A alone differs at site 4, C alone at the last.
  const struct {
    const char* Action;
    const char* Title;
    std::string Fasta;
    std::vector<std::pair<std::string, std::string>> Choices;
    std::string Label;
    std::vector<std::string> Cells;
  } cases[] = {
      {"TajimaNeutralityTestAction",
       "Tajima Neutrality Test",
       ">a\nACGTTGCAAGCT\n>b\nAGGTTGCAAGCT\n>c\nACGTTGCAAGCT\n>d\nACCTTGCAAGCT\n",
       {},
       "4",
       {"2", "0.166667", "0.090909", "0.083333"}},
      {"TajimaRateTestAction",
       "Tajima Clock Test",
       ">x1\nACGTACGTAA\n>x\nACGTACGTAC\n>y2\nACGAACGTAA\n>z\nACGAACGTAT\n",
       {{"Taxon A", "x1"}, {"Taxon B", "y2"}, {"Outgroup", "z"}},
       "Unique differences in Sequence A",
       {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    const fs::path fasta = dir / (std::string(c.Action) + ".fas");
    std::ofstream(fasta) << c.Fasta;
    RecordingUI().QueueAnswer(mrYes);  // nucleotide
    RecordingUI().QueueAnswer(mrNo);   // not coding
    ASSERT_TRUE(DoOpenDataFile(fasta.string(), false));
    options.Choices = c.Choices;
    form.Action(c.Action)->trigger();
    TKestBrowserFrm* w = nullptr;
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return (w = PageWindow(c.Title)) != nullptr; }, 60000));
    ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000));
    ASSERT_NE(w->ResultsExporter(), nullptr);
    written = dir / (std::string(c.Action) + ".csv");
    test::ClickThrough(w->menuBar(), "File", {"Export to CSV"});
    ASSERT_TRUE(fs::exists(written)) << [] {
      std::string log;
      for (const auto& e : RecordingUI().Log()) log += e.Kind + ": " + e.Text + "\n";
      return log;
    }();
    const auto cells = After(CsvRows(written), c.Label);
    ASSERT_GE(cells.size(), c.Cells.size()) << c.Label;
    for (std::size_t k = 0; k < c.Cells.size(); ++k) {
      if (c.Cells[k].find('.') == std::string::npos)
        EXPECT_EQ(cells[k], c.Cells[k]) << k;
      else
        EXPECT_NEAR(std::stod(cells[k]), std::stod(c.Cells[k]), 1e-6) << k;
    }
    w->close();
    ActiveData().CloseActiveData();
  }
  SetWriteOutputPrompt(previousPrompt);
  SetSharedAnalysisOptions(previousOptions);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  RecordingUI().Clear();
}

// Both composite-likelihood results opened from the menus keep the names their command gives them once
// their pages have loaded, so the Windows menu tells them apart.
TEST(TajimaPage, TheTwoMclResultsKeepTheirNamesInTheWindowsMenu) {
  KEST_NEEDS_BROWSER();
  test::TAnsweringQtUI ui;
  TKestForm form{QStringList{"kest"}};
  RecordingUI().Clear();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.AnalyzeBtnClick();
  InstallAnalysisInfoParts();
  InstallBrowserWindows();
  InstallDataFileOpener();
  test::TScriptedOptions options;
  options.SetSettingsFilePath((fs::temp_directory_path() / "kest_mcl_page_settings.json").string());
  IAnalysisOptionsSource* previousOptions = SetSharedAnalysisOptions(&options);
  RecordingUI().QueueAnswer(mrYes);  // nucleotide
  RecordingUI().QueueAnswer(mrNo);   // not coding
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("distance/fixture_alignment.fasta").string(), false));
  const QString titles[] = {QStringLiteral("MCL Substitution Matrix"),
                            QStringLiteral("MCL Transition/Transversion Bias")};
  std::vector<TKestBrowserFrm*> windows;
  for (const QString& t : titles) {
    test::ClickDropDown(form.findChild<QToolButton*>(QStringLiteral("ModelsBtn")), "Compute " + t);
    TKestBrowserFrm* w = nullptr;
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return (w = PageWindow(t)) != nullptr; }, 60000))
        << t.toStdString() << [] {
             std::string log;
             for (const auto& e : RecordingUI().Log()) log += e.Kind + ": " + e.Text + "\n";
             for (QWidget* w : QApplication::topLevelWidgets())
               if (w->isVisible()) log += "window: " + w->windowTitle().toStdString() + "\n";
             return log;
           }();
    windows.push_back(w);
  }
  // The page's own title reaches the window once it has loaded: that used to rename the window "Results".
  for (TKestBrowserFrm* w : windows)
    ASSERT_TRUE(test::PumpUntil([w] {
      const TBrowserTab* tab = w->Panel()->CurrentTab();
      return tab && tab->Frame() && !tab->Frame()->GetIsLoading() && !tab->Frame()->GetTitle().empty();
    }));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(windows[i]->windowTitle().toStdString(), titles[i].toStdString());
  // The menu is filled as it drops down.
  form.WindowsMenu()->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.WindowsMenu()));
  QStringList listed;
  for (QAction* a : form.WindowsMenu()->actions()) listed << a->text();
  form.WindowsMenu()->close();
  for (const QString& t : titles) {
    EXPECT_EQ(listed.count(QStringLiteral("Results Browser (%1)").arg(t)), 1)
        << listed.join(" | ").toStdString();
  }
  EXPECT_EQ(listed.count(QStringLiteral("Results Browser (Results)")), 0) << listed.join(" | ").toStdString();
  for (TKestBrowserFrm* w : windows) w->close();
  ActiveData().CloseActiveData();
  SetSharedAnalysisOptions(previousOptions);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  RecordingUI().Clear();
}

}  // namespace tajima_page_test
}  // namespace kest
