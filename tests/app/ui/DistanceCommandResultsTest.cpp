// The distance command's K2P results from File > Open and the Analysis menu, read off the matrix window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "analysis/AnalysisOptionsSource.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "app/KestMainForm.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "distance/DistTestSupport.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/D_DisplayMatrix.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "shell/ActiveData.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

using test::ClickThrough;
using test::TScriptedOptions;

// The seeded fixture written in the native format, groups in braces after the names.
fs::path WriteNativeFixture() {
  // The records must be non-empty and of equal length, because the header takes NSites from the
  // first one alone.
  const auto records = test::ReadFasta(test::DataPath("distance/fixture_alignment.fasta").string());
  // A folder of its own keeps the file dialog from listing the whole temporary folder.
  const fs::path dir = fs::temp_directory_path() / "kest_dist_results";
  // Succeeds when the folder is already there, so both tests can write the fixture again over the
  // old one.
  fs::create_directories(dir);
  const fs::path p = dir / "fixture.kst";
  std::ofstream out(p);
  out << "#kest\n!Title Fixture;\n!Format DataType=Nucleotide NSeqs=" << records.size()
      << " NSites=" << records[0].Text.size() << " Missing=? Indel=-;\n";
  // A record Taxon01 of group G1 becomes "#Taxon01_{G1} " and its sequence, which the result
  // window later labels "1. Taxon01 {G1}".
  for (const auto& r : records) out << "#" << r.Name << "_{" << r.Group << "} " << r.Text << "\n";
  // The stream closes as the function returns, so the text is on disk before the caller opens the
  // file.
  return p;
}

// ape's K80 distances and variances with pairwise deletion (tests/data/distance/make_fixture.R).
struct TApe {
  std::vector<std::vector<double>> D, V;
};
// Fills n by n tables with NaN first, so a pair that the file lacks or gives as NA stays
// recognisable. The indices in the file count from 0 and must stay below n, since the writes are
// not range-checked.
TApe ApeK80(int n) {
  TApe a;
  a.D.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), NAN));
  a.V = a.D;
  for (const auto& row : test::ReadTable(test::DataPath("distance/dist_dna.txt").string()))
    if (row[0] == "K80" && row[1] == "none" && row[2] == "pairwise" && row[5] != "NA") {
      // Columns 3 and 4 hold the pair, 5 the distance and 6 the variance. The variance is kept as
      // it is, and the tests take its square root to get a standard error.
      a.D[std::stoul(row[3])][std::stoul(row[4])] = std::stod(row[5]);
      a.V[std::stoul(row[3])][std::stoul(row[4])] = std::stod(row[6]);
    }
  return a;
}

// Gives the first visible matrix window, or null when there is none yet, which lets the tests poll
// it while the analysis runs.
TDisplayMatrixDlg* ResultWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TDisplayMatrixDlg*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// Row and column count from 0 like the indices of TApe, so Cell(w, 3, 1) belongs to ape.D[3][1].
// TD_DisplayMatrix::GetValue counts from 1 instead.
QString Cell(TDisplayMatrixDlg* w, int r, int c) {
  return w->Grid()->model()->index(r, c).data().toString();
}

// Clicks the button the tool bar made for the action, so a missing button shows up too. The
// assertion leaves this helper but not the test that called it.
void ClickTool(TDisplayMatrixDlg* w, QAction* a) {
  QWidget* b = w->ToolBar->widgetForAction(a);
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
}

class DistanceCommandResults : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    InstallDataFileOpener();
    // The program installs these at start; the analysis record needs them to take its options.
    InstallAnalysisInfoParts();
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_dist_results_settings.json").string());
    // The former source is kept because Options dies with the fixture, and TearDown has to put the
    // shared pointer back before that.
    FPrevious = SetSharedAnalysisOptions(&Options);
  }
  void TearDown() override {
    SetSharedAnalysisOptions(FPrevious);
    ActiveData().CloseActiveData();
    // Form is a member and is destroyed with the fixture, so it is left out here.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    // Windows that delete themselves on closing do so through a posted event. Sending it here
    // removes them before the next test searches the top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::RecordingUI().Clear();
  }

  // Declared before Form, so the user interface services exist while the form is built and until
  // it is gone.
  test::TScriptedQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  TScriptedOptions Options;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
};

TEST_F(DistanceCommandResults, K2PWithAnalyticalVarianceShowsApesValuesAndStandardErrors) {
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  Form.AnalyzeBtnClick();  // the file commands wait for the analysis mode
  const fs::path file = WriteNativeFixture();
  // The handler is set up before the menu click, because that click opens the dialog it answers.
  // The accept is queued so that it runs after the handler has returned to the dialog's event
  // loop.
  test::WhenModal<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(QString::fromStdString(file.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  ClickThrough(Form.menuBar(), "File", {"Open A File/Session ..."});
  ASSERT_TRUE(test::ProcessEventsUntil([] { return ActiveData().HasActiveSequenceData(); }, 10000))
      << ::testing::PrintToString(test::RecordingUI().Log().size());

  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"Variance Estimation Method", "Analytical method"},
                     {"Gaps/Missing Data", "Pairwise deletion"}};
  ClickThrough(Form.menuBar(), "Analysis", {"Distance", "Compute Pairwise Distances..."});
  ASSERT_TRUE(test::ProcessEventsUntil([] { return ResultWindow() != nullptr; }, 20000));
  TDisplayMatrixDlg* w = ResultWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

  // Must equal the number of sequences in the fixture, since it sizes the reference tables and
  // sets the expected pair count.
  const int n = 12;
  const TApe ape = ApeK80(n);
  const TD_DisplayMatrix& m = *w->Matrix();
  ASSERT_EQ(m.NoOfRows, n);
  int compared = 0;
  // Visits each pair once with j < i. GetValue(i + 1, j + 1) reads the distance below the
  // diagonal, and the swapped indices read the standard error of the same pair above it.
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      if (std::isnan(ape.D[i][j])) continue;
      bool invalid = false, isSE = false;
      EXPECT_NEAR(m.GetValue(i + 1, j + 1, invalid, isSE), ape.D[i][j], 1e-9) << i << " " << j;
      EXPECT_FALSE(isSE);
      EXPECT_NEAR(m.GetValue(j + 1, i + 1, invalid, isSE), std::sqrt(ape.V[i][j]), 1e-9) << i << " " << j;
      EXPECT_TRUE(isSE);
      ++compared;
    }
  // 12 * 11 / 2 = 66 pairs, so this fails if even one was skipped as NaN.
  EXPECT_EQ(compared, n * (n - 1) / 2);

  // Names carry their groups.
  if (!w->ShowGpNamesItem->isChecked()) ClickThrough(w->menuBar(), "Display", {"Show Group Names"});
  ASSERT_TRUE(w->ShowGpNamesItem->isChecked());
  EXPECT_EQ(w->GetRowLabel(1, true), "1. Taxon01 {G1}");
  EXPECT_EQ(w->GetRowLabel(12, true), "12. Taxon12 {G3}");
  test::SaveScreenshot(w, "distance_command_k2p_se");

  // Swapping the triangles moves the distance above the diagonal and the S.E. below it.
  const int p = w->DisplayPrecision();
  // The expected text is built with the window's own precision, and the cell text ends in a blank.
  EXPECT_EQ(Cell(w, 3, 1), QString::number(ape.D[3][1], 'f', p) + " ");
  EXPECT_EQ(Cell(w, 1, 3), QString::number(std::sqrt(ape.V[3][1]), 'f', p) + " ");
  ClickTool(w, w->UpperRightAction);
  EXPECT_EQ(Cell(w, 1, 3), QString::number(ape.D[3][1], 'f', p) + " ");
  EXPECT_EQ(Cell(w, 3, 1), QString::number(std::sqrt(ape.V[3][1]), 'f', p) + " ");

  // Precision stops at 0 and 10 decimals.
  for (int k = 0; k < 15 && w->DecPrecisionAction->isEnabled(); ++k) ClickTool(w, w->DecPrecisionAction);
  // The loop stops when the button is disabled, and its limit of 15 clicks keeps a button that
  // stays enabled from looping for ever.
  EXPECT_EQ(w->DisplayPrecision(), 0);
  EXPECT_FALSE(w->DecPrecisionAction->isEnabled());
  EXPECT_EQ(Cell(w, 1, 3), QString::number(ape.D[3][1], 'f', 0) + " ");
  for (int k = 0; k < 15 && w->IncPrecisionAction->isEnabled(); ++k) ClickTool(w, w->IncPrecisionAction);
  EXPECT_EQ(w->DisplayPrecision(), 10);
  EXPECT_FALSE(w->IncPrecisionAction->isEnabled());
  // The value has passed through 0 decimals by now, so ten correct digits show that the precision
  // changes the text and not the stored number.
  EXPECT_EQ(Cell(w, 1, 3), QString::number(ape.D[3][1], 'f', 10) + " ");
  EXPECT_EQ(Cell(w, 3, 1), QString::number(std::sqrt(ape.V[3][1]), 'f', 10) + " ");
}

// Many result windows: each keeps its whole caption on its button beside the others, or waits whole in the
// tool bar's overflow menu (a squeezed button read "K...)").
TEST_F(DistanceCommandResults, ResultWindowButtonsKeepTheirWholeCaptions) {
  // A fixed width makes the row overflow: the checks below need room for at least three buttons
  // but not for seven.
  Form.resize(1280, 760);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  Form.AnalyzeBtnClick();
  const fs::path file = WriteNativeFixture();
  test::WhenModal<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(QString::fromStdString(file.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  ClickThrough(Form.menuBar(), "File", {"Open A File/Session ..."});
  ASSERT_TRUE(test::ProcessEventsUntil([] { return ActiveData().HasActiveSequenceData(); }, 10000));
  const auto windows = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TDisplayMatrixDlg*>(w) && w->isVisible()) ++n;
    return n;
  };
  // Earlier windows stay open, so each run must raise the count by exactly one before the next
  // starts.
  for (int run = 1; run <= 7; ++run) {
    ClickThrough(Form.menuBar(), "Analysis", {"Distance", "Compute Pairwise Distances..."});
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return windows() == run; }, 20000)) << run;
  }
  Form.activateWindow();
  QToolBar* bar = Form.PinupsToolbar();
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return bar->findChildren<QToolButton*>("TrayButton").size() == 7; }));
  // Lets the pending layout events run, because the widths and positions are measured next.
  QApplication::processEvents();
  int shown = 0;
  for (QToolButton* b : bar->findChildren<QToolButton*>("TrayButton")) {
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_EQ(b->text(), "Matrix Display (12 taxa)");
    // A button that did not fit is hidden and has no useful geometry, so just its caption is
    // checked.
    if (!b->isVisible()) continue;
    ++shown;
    EXPECT_GE(b->width(), b->sizeHint().width());
    EXPECT_LE(b->geometry().right(), bar->contentsRect().right());
  }
  EXPECT_GE(shown, 3) << "as many as the row holds";
  EXPECT_LT(shown, 7) << "the row cannot hold seven";
  // This is the object name Qt gives to the extension button of a QToolBar.
  auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
  ASSERT_NE(more, nullptr);
  // The way to the others, in sight, lists them by their captions and brings each back.
  EXPECT_TRUE(more->isVisible());
  EXPECT_LE(more->geometry().right(), bar->contentsRect().right());
  // Looks up the widget at the button's centre, which would be another one if something covered
  // it.
  EXPECT_EQ(Form.childAt(more->mapTo(&Form, more->rect().center())), more);
  ASSERT_NE(more->menu(), nullptr);
  EXPECT_TRUE(more->isEnabled());
  // A click opens the menu: it is read while it shows.
  QList<QAction*> listed;
  // Started before the click, which may not return until the menu closes. The callback reads the
  // entries at 200 ms and closes the menu.
  QTimer::singleShot(200, [&] {
    for (QAction* a : more->menu()->actions())
      if (a->text() == "Matrix Display (12 taxa)") listed << a;
    more->menu()->close();
  });
  QTest::mouseClick(more, Qt::LeftButton);
  // Outlasts the 200 ms timer in case the click returned at once, so the list is filled before it
  // is counted.
  QTest::qWait(300);
  // With three buttons in the row, for instance, the menu must list the other four.
  ASSERT_EQ(listed.size(), 7 - shown);
  QWidget* unseen = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TDisplayMatrixDlg*>(w) && w->isVisible() && !Form.FindTrayButton(w)->isVisible())
      unseen = w;
  ASSERT_NE(unseen, nullptr);
  unseen->showMinimized();
  // The captions are all alike, so the entry of the minimized window cannot be told apart and each
  // one is triggered.
  for (QAction* a : listed) a->trigger();
  EXPECT_FALSE(unseen->isMinimized());
  test::SaveScreenshot(&Form, "main_window_many_results");
}

}  // namespace
}  // namespace kest
