// The results matrix window on the engine's K2P distances of the 12-taxon fixture (values and variances
// checked against ape's, stored in tests/data/distance), driven by clicks and keys.
#include "results/ui/DisplayMatrixDlg.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/ExcelWrite.h"
#include "core/ui/QtTestUI.h"
#include "distance/DistTestSupport.h"
#include "formats/LexDist.h"
#include "results/ui/DistResultWindow.h"
#include "results/ui/OutputMatrixDlg.h"
#include "shell/RememberedFolder.h"
#include "shell/WindowFactories.h"
#include "shell/ui/WindowsMenu.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Both tables are 12 x 12 and indexed from 0 by input order. Only cells named by a row of the data
// file are filled, and the tests read them with the larger index first, so D[5][2] is the pair
// Taxon06-Taxon03. V holds variances, not standard errors, which is why the tests take its square
// root before comparing.
struct TApe {
  std::vector<std::vector<double>> D, V;
};

// ape's K80 distances and variances with pairwise deletion.
TApe ApeK80() {
  // Every cell starts at zero, and a row that is filtered out or absent from the file leaves its
  // cell that way. A wrong filter string would therefore show up as distances of 0 in the
  // comparisons, not as an error here.
  TApe a;
  a.D.assign(12, std::vector<double>(12, 0.0));
  a.V = a.D;
  for (const auto& row : test::ReadTable(test::DataPath("distance/dist_dna.txt").string()))
    if (row[0] == "K80" && row[1] == "none" && row[2] == "pairwise") {
      a.D[std::stoi(row[3])][std::stoi(row[4])] = std::stod(row[5]);
      a.V[std::stoi(row[3])][std::stoi(row[4])] = std::stod(row[6]);
    }
  return a;
}

// What the editor and the desktop were asked to open.
struct TOpened {
  // Each entry pairs the caption of an editor window with the lines it was given, in the order the
  // windows were asked for. Tests that open several texts index this list by that order.
  std::vector<std::pair<std::string, std::vector<std::string>>> Editor;
  std::vector<std::string> Files;
};

// Replaces the two ways out of the window, the text editor and the desktop's file opener, with
// recorders, so a test can read what would have been shown. The hooks are process-wide and capture
// the fixture, so TearDown has to take them back before the fixture is destroyed.
class DisplayMatrixDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    // Registering hands back the factory that was installed before, and it is kept so that
    // TearDown can put it back. The recorder returns true, which the window sees as an editor that
    // opened.
    FPreviousEditor =
        RegisterStringListEditorFactory([this](const TStringList& l, const std::string& c, bool) {
          Opened.Editor.push_back({c, std::vector<std::string>(l.begin(), l.end())});
          return true;
        });
    SetOpenFileWithDefaultAppHook([this](const std::string& f, std::string&) {
      Opened.Files.push_back(f);
      return true;
    });
  }
  void TearDown() override {
    RegisterStringListEditorFactory(FPreviousEditor);
    SetOpenFileWithDefaultAppHook(nullptr);
    // Windows are closed here, and the pending deferred deletions are then delivered by hand
    // because no event loop runs between tests. Without that, a window could live on into the next
    // test and be found by its scans of the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The engine's K2P run with analytical variances on the fixture, handed to a window.
  TDisplayMatrixDlg* OpenFixture(bool withInvalidPair = false) {
    // Names and groups are collected in the same loop as the sequences, so index k means the same
    // taxon in the texts, the labels and the matrix.
    std::vector<std::string> texts;
    TPairwiseDistInfo info;
    for (const auto& r : test::ReadFasta(test::DataPath("distance/fixture_alignment.fasta").string())) {
      texts.push_back(r.Text);
      info.TaxonNames.push_back(r.Name);
      info.GroupNames.push_back(r.Group);
    }
    test::TNucRun run({gdKimura2para, gdPairwise, gdAnalyticalVar}, texts);
    // With withInvalidPair the distance of Taxon06 and Taxon03 (indexes 5 and 2) is overwritten
    // after the run, so exactly one pair is missing while its variance and the other distances
    // stay as computed. The tests that look for "?" or "n/c" rely on that pair.
    run.Dist.FailOnIncalculable = false;
    EXPECT_TRUE(run.Run());
    if (withInvalidPair) run.D->Get()[5][2] = InvalidDistValue;
    info.Title = "fixture";
    info.MethodText = "Kimura 2-parameter model";
    info.Description = TStringList{"Model: Kimura 2-parameter[fsBold]", "Variance: Analytical"};
    info.AnalysisSummary = std::make_unique<TStringList>(TStringList{"No. of Taxa: 12", "No. of Sites: 600"});
    TDisplayMatrixDlg* w = ShowPairwiseDistanceResult(run.D->Get(), run.V->Get(), std::move(info));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w;
  }

  // Takes model indexes, which count from 0, whereas GetValue on the matrix counts from 1: Cell(w,
  // 3, 1) and GetValue(4, 2) are the same pair. Numbers come back with a trailing space, so the
  // expected texts append one.
  static QString Cell(TDisplayMatrixDlg* w, int r, int c) {
    return w->Grid()->model()->index(r, c).data().toString();
  }
  // An ASSERT in a helper leaves the helper alone, not the test that called it. After a missing
  // button the test is marked failed but still goes on to its next line.
  static void ClickButton(TDisplayMatrixDlg* w, QAction* a) {
    QWidget* b = w->ToolBar->widgetForAction(a);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Opens the menu and clicks the item, as a user would.
  static void ClickMenu(QMenu* menu, QAction* item) {
    // popup() returns at once, unlike exec(), so the test can go on to click. The wait is needed
    // because the click is aimed at the item's geometry in a menu that is really on screen.
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  }
  static QMenu* TopMenu(TDisplayMatrixDlg* w, const QString& title) {
    for (QAction* a : w->menuBar()->actions())
      if (a->text() == title) return a->menu();
    return nullptr;
  }
  // The text must match exactly, ampersand included, as in "&Sort Taxa". No match gives null, and
  // callers that go straight on to menu() depend on the item being there.
  static QAction* Item(QMenu* m, const QString& text) {
    for (QAction* a : m->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
  // Gives the names in the order the rows are shown, so comparing it before and after a sort or
  // move tells where a taxon went. GetRowName counts from 0.
  std::vector<std::string> RowNames(TDisplayMatrixDlg* w) {
    std::vector<std::string> out;
    for (int k = 0; k < w->Matrix()->NoOfRows; ++k) out.push_back(w->Matrix()->GetRowName(k));
    return out;
  }

  TOpened Opened;

 private:
  TStringListEditorFactory FPreviousEditor;
  // Constructed with the fixture and destroyed after TearDown, so the scripted answers are in
  // place during both SetUp and the closing of the windows.
  test::TScriptedQtUI FUI;
};

TEST_F(DisplayMatrixDlgTest, ShowsApesValuesAndStandardErrorsAndSwapsTriangles) {
  TDisplayMatrixDlg* w = OpenFixture();
  // Every toolbar button shows a picture of its own.
  std::set<QByteArray> pictures;
  for (QToolButton* b : w->ToolBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
    if (!b->defaultAction() || !b->isVisible()) continue;
    EXPECT_FALSE(b->icon().isNull()) << b->defaultAction()->toolTip().toStdString();
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Pixels are compared instead of icon objects: two actions that share a picture give equal
    // bytes and collapse into one entry of the set. Converting to one format first makes the bytes
    // comparable. The check asks for at least ten different pictures.
    const QImage image = b->icon().pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32);
    pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())));
  }
  EXPECT_GE(pictures.size(), 10u);
  // Checks the model's signals and indexes whenever it changes and aborts on a violation. It stays
  // alive to the end of the test, so the triangle swaps and precision changes below are covered
  // too.
  QAbstractItemModelTester tester(w->Grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const TApe ape = ApeK80();
  const int p = w->DisplayPrecision();
  bool invalid = false, se = false;
  for (int i = 1; i < 12; ++i)
    for (int j = 0; j < i; ++j) {
      // Values lie below the diagonal and standard errors above it. For i = 3, j = 1 the distance
      // is GetValue(4, 2) and its standard error GetValue(2, 4), the square root of ape's
      // variance. The tolerance grows with the distance, so it is absolute for small values and
      // relative for large ones.
      EXPECT_NEAR(w->Matrix()->GetValue(i + 1, j + 1, invalid, se), ape.D[i][j], 1e-9 * (1 + ape.D[i][j]));
      EXPECT_NEAR(w->Matrix()->GetValue(j + 1, i + 1, invalid, se), std::sqrt(ape.V[i][j]), 1e-9);
      EXPECT_EQ(Cell(w, i, j), QString::number(ape.D[i][j], 'f', p) + " ");
      EXPECT_EQ(Cell(w, j, i), QString::number(std::sqrt(ape.V[i][j]), 'f', p) + " ");
    }
  EXPECT_EQ(Cell(w, 3, 3), QString());
  // Model cell (3, 1) is reported as [4,2], since the status bar counts from 1. The "d" in the
  // first field says the focused cell holds a distance, and it must still say so after the swap
  // below.
  w->Grid()->setCurrentIndex(w->Grid()->model()->index(3, 1));
  EXPECT_EQ(w->StatusText(0), "d");
  EXPECT_EQ(w->StatusText(1), "[4,2] (Taxon04-Taxon02) / Kimura 2-parameter model");

  ClickButton(w, w->UpperRightAction);
  EXPECT_FALSE(w->Matrix()->isDataLowerLeft);
  EXPECT_EQ(Cell(w, 1, 3), QString::number(ape.D[3][1], 'f', p) + " ");
  EXPECT_EQ(Cell(w, 3, 1), QString::number(std::sqrt(ape.V[3][1]), 'f', p) + " ");
  // The same pair stays focused.
  EXPECT_EQ(w->Grid()->currentIndex().row(), 1);
  EXPECT_EQ(w->StatusText(0), "d");
  ClickButton(w, w->LowerLeftAction);
  EXPECT_EQ(Cell(w, 3, 1), QString::number(ape.D[3][1], 'f', p) + " ");

  // The loops run until the button greys out; the bound of 15 exceeds the 10 steps between the two
  // limits, so a button that never greys out fails the check instead of hanging the test.
  for (int k = 0; k < 15 && w->DecPrecisionAction->isEnabled(); ++k) ClickButton(w, w->DecPrecisionAction);
  EXPECT_EQ(w->DisplayPrecision(), 0);
  EXPECT_EQ(Cell(w, 3, 1), QString::number(std::nearbyint(ape.D[3][1])) + " ");
  for (int k = 0; k < 15 && w->IncPrecisionAction->isEnabled(); ++k) ClickButton(w, w->IncPrecisionAction);
  EXPECT_EQ(w->DisplayPrecision(), 10);
  EXPECT_FALSE(w->IncPrecisionAction->isEnabled());
  EXPECT_TRUE(w->DecPrecisionAction->isEnabled());
}

TEST_F(DisplayMatrixDlgTest, SortsMovesAndSearchesKeepTheFoundRow) {
  TDisplayMatrixDlg* w = OpenFixture(true);
  QAbstractItemModelTester tester(w->Grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QMenu* display = TopMenu(w, "&Display");
  QMenu* sort = Item(display, "&Sort Taxa")->menu();
  // Taxon06 has no distance to Taxon03: sorting by distance to Taxon01 leaves it unchanged, so move
  // Taxon03 to the top first.
  w->SetPopupCell(3, 0);
  ClickMenu(w->NamesPopup, w->ActionMoveToTop);
  EXPECT_EQ(RowNames(w)[0], "Taxon03");
  ClickMenu(sort, w->ActionSortByDistToFocalOtu);
  EXPECT_EQ(RowNames(w)[0], "Taxon06");
  EXPECT_EQ(RowNames(w)[1], "Taxon03");
  bool invalid = false, se = false;
  // Taxon03 now sits in row 2, so column 2 from row 3 down lies in the lower triangle and holds
  // distances to it, which must not decrease. Row 1 is left out: it is Taxon06, whose distance is
  // missing and which the sort puts ahead of the focal taxon. The first comparison is with the
  // diagonal cell.
  for (int r = 3; r <= 12; ++r)
    EXPECT_LE(w->Matrix()->GetValue(r - 1, 2, invalid, se), w->Matrix()->GetValue(r, 2, invalid, se) + 1e-12);

  // Ctrl+F shows the bar; Enter finds; F3 on the last row asks to wrap.
  QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(w->SearchBar->isVisible());
  // The query matches inside a name: "xon1" is part of Taxon10 and Taxon11 but not of Taxon01,
  // where a 0 follows "xon".
  QTest::keyClicks(w->SearchEdit, "xon1");
  QTest::keyClick(w->SearchEdit, Qt::Key_Return);
  ASSERT_GE(w->SearchHitRow(), 0);
  EXPECT_EQ(RowNames(w)[w->SearchHitRow()], "Taxon10");
  // RowOrder maps a shown row to its input index. The hit is remembered by that index because its
  // shown row changes with each sort, and the checks below ask that the highlighted row still
  // leads to the same taxon. Back in input order, Taxon10 is at row 9 again.
  const int hitInput = w->Matrix()->RowOrder[w->SearchHitRow()];
  ClickMenu(sort, Item(sort, "By &Name"));
  EXPECT_EQ(RowNames(w)[0], "Taxon01");
  EXPECT_EQ(w->Matrix()->RowOrder[w->SearchHitRow()], hitInput);
  ClickMenu(sort, Item(sort, "By &Group Name"));
  EXPECT_EQ(w->Matrix()->RowOrder[w->SearchHitRow()], hitInput);
  EXPECT_EQ(w->Matrix()->GetGroupName(0), "G1");
  EXPECT_EQ(w->Matrix()->GetGroupName(11), "G3");
  ClickMenu(sort, Item(sort, "&Restore Input Order"));
  EXPECT_EQ(w->SearchHitRow(), 9);

  // F3 searches on from the row after the current one. From row 11, the last, there is nothing
  // left, so the question comes first; the queued Yes restarts at the top, where Taxon10 in row 9
  // is the first match for "xon1".
  w->Grid()->setFocus();
  w->Grid()->setCurrentIndex(w->Grid()->model()->index(11, 0));
  test::RecordingUI().QueueAnswer(mrYes);
  QTest::keyClick(w->Grid(), Qt::Key_F3);
  EXPECT_EQ(test::RecordingUI().Log().back().Text,
            "Already at the last row. Do you want to search from the beginning?");
  EXPECT_EQ(w->SearchHitRow(), 9);
  // From Taxon11 forward nothing matches "xon10": the wrap finds Taxon10; refusing it says not found.
  w->SearchEdit->setText("xon10");
  w->Grid()->setCurrentIndex(w->Grid()->model()->index(9, 0));
  test::RecordingUI().QueueAnswer(mrNo);
  QTest::keyClick(w->Grid(), Qt::Key_F3);
  const auto log = test::RecordingUI().Log();
  // Refusing leaves two entries in the log, the question and then the plain message, so the
  // question is the last but one. Find First starts at the top and has nowhere to wrap to, so
  // below it gives its message without a question.
  EXPECT_EQ(log[log.size() - 2].Text,
            "Query \"xon10\" not found. Do you want to go to the top and search again?");
  EXPECT_EQ(log.back().Text, "Query \"xon10\" not found.");
  w->SearchEdit->setText("nothing");
  QTest::mouseClick(w->SearchBar->findChild<QPushButton*>("Find First"), Qt::LeftButton);
  EXPECT_EQ(test::RecordingUI().Log().back().Text, "Query \"nothing\" not found");
}

TEST_F(DisplayMatrixDlgTest, GroupAveragesOpenWindowsWithRsValues) {
  TDisplayMatrixDlg* w = OpenFixture();
  std::map<std::string, double> r;
  // The key is the first three columns joined with no separator, where -1 stands in an unused
  // group column: "within", "0", "-1" becomes "within0-1", and "net", "1", "0" becomes "net10".
  // The group numbers count from 0.
  for (const auto& row : test::ReadTable(test::DataPath("distance/group_means.txt").string()))
    r[row[0] + row[1] + row[2]] = std::stod(row[3]);
  QMenu* avg = w->AverageMenu;
  ClickMenu(avg, w->AvgAllItem);
  EXPECT_EQ(test::RecordingUI().Log().back().Text,
            "The overall average is " +
                QString::number(r["overall-1-1"], 'f', w->DisplayPrecision()).toStdString());
  // Clicks the item and returns the group window it opened. The active window may still be the
  // pairwise one, depending on the window system, so the visible top-level windows are searched as
  // well and pairwise ones are passed over.
  const auto opened = [&](QAction* item) {
    ClickMenu(avg, item);
    auto* a = qobject_cast<TDisplayMatrixDlg*>(QApplication::activeWindow());
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TDisplayMatrixDlg*>(top);
          d && d != w && d->isVisible() && d->Matrix()->ComputeType != gdPairwise)
        if (!a || a == w || a->Matrix()->ComputeType == gdPairwise || d->windowTitle() != a->windowTitle())
          a = d;
    return a;
  };
  TDisplayMatrixDlg* within = opened(w->WithinGpsItem);
  ASSERT_NE(within, nullptr);
  ASSERT_EQ(within->Matrix()->ComputeType, gdWithinGroupMean);
  EXPECT_TRUE(within->windowTitle().endsWith(": Avg. within groups"));
  // A matrix of group means offers no further averaging, so the menu is hidden in such a window.
  EXPECT_FALSE(within->AverageMenu->menuAction()->isVisible());
  bool invalid = false, se = false;
  for (int g = 0; g < 3; ++g)
    EXPECT_NEAR(within->Matrix()->GetValue(g + 1, 1, invalid, se), r["within" + std::to_string(g) + "-1"],
                1e-9);
  // The search in the helper considers visible windows, so this one has to be gone before the next
  // is opened; otherwise it could be returned again in place of the net means.
  within->close();
  TDisplayMatrixDlg* net = opened(w->NetGpsItem);
  ASSERT_NE(net, nullptr);
  ASSERT_EQ(net->Matrix()->ComputeType, gdNetGroupMean);
  for (int a = 1; a < 3; ++a)
    for (int b = 0; b < a; ++b)
      EXPECT_NEAR(net->Matrix()->GetValue(a + 1, b + 1, invalid, se),
                  r["net" + std::to_string(a) + std::to_string(b)], 1e-9);
}

// Sixteen taxa with no valid distance give 16 * 15 / 2 = 120 pairs. Fourteen taxa give 91 and
// fifteen give 105, the first total past a hundred, which is the number in the question. The list
// has one extra line per taxon covered: 120 + 16 when more is accepted, 105 + 15 when refused.
TEST_F(DisplayMatrixDlgTest, InvalidPairsBeyondAHundredAskForMore) {
  const int n = 16;
  TPairwiseDistInfo info;
  TDistMatrixGuard d(n, false);
  for (int i = 0; i < n; ++i) {
    info.TaxonNames.push_back("t" + std::to_string(i + 1));
    for (int j = 0; j < i; ++j) d[i][j] = InvalidDistValue;
  }
  // Null stands for the variances, so this window holds distances without standard errors.
  TDisplayMatrixDlg* w = ShowPairwiseDistanceResult(d.Get(), nullptr, std::move(info));
  QMenu* file = TopMenu(w, "&File");
  test::RecordingUI().QueueAnswer(mrYes);
  ClickMenu(file, w->ShowInvalidPairsItem);
  EXPECT_EQ(test::RecordingUI().Log().back().Text, "Already found 105 pairs. Would you like to see more?");
  ASSERT_EQ(Opened.Editor.size(), 1u);
  EXPECT_EQ(Opened.Editor[0].first, "List of Invalid Distances");
  EXPECT_EQ(Opened.Editor[0].second.size(), 120u + 16u);
  EXPECT_EQ(Opened.Editor[0].second[0], "15 invalid distances for [1] t1");
  // Refusing more shows the first batch only.
  test::RecordingUI().QueueAnswer(mrNo);
  ClickMenu(file, w->ShowInvalidPairsItem);
  EXPECT_EQ(Opened.Editor[1].second.size(), 105u + 15u);
}

TEST_F(DisplayMatrixDlgTest, TextsAboutTheAnalysis) {
  TDisplayMatrixDlg* w = OpenFixture();
  QMenu* file = TopMenu(w, "&File");
  ClickMenu(file, w->ShowTitleItem);
  EXPECT_EQ(test::RecordingUI().Log().back().Text, "Title: fixture");
  ClickMenu(file, w->ShowDescriptionItem);
  ASSERT_EQ(Opened.Editor.size(), 1u);
  EXPECT_EQ(Opened.Editor[0].first, "Analysis options");
  // The markup "[fsBold]" that OpenFixture put at the end of the first line must not reach the
  // editor as text.
  EXPECT_EQ(Opened.Editor[0].second,
            (std::vector<std::string>{"Model: Kimura 2-parameter", "Variance: Analytical"}));
  ClickMenu(file, w->ShowAnalysisSummaryAction);
  EXPECT_EQ(Opened.Editor[1].first, "Analysis Summary");
  ClickButton(w, w->ShowCaptionAction);
  QMainWindow* shown = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "CaptionWindow" && top->isVisible()) shown = qobject_cast<QMainWindow*>(top);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->size(), QSize(800, 400));
  // The distance template, filled from the matrix: values below the diagonal, S.E. above, one numbered
  // reference for the program's citation.
  const QString text = shown->findChild<QTextBrowser*>()->toPlainText();
  EXPECT_TRUE(text.contains("fixture")) << text.toStdString();
  EXPECT_TRUE(text.contains("between sequences is shown below the diagonal")) << text.toStdString();
  EXPECT_TRUE(text.contains("Standard error estimates are shown above the diagonal")) << text.toStdString();
  EXPECT_TRUE(text.contains("conducted in Kest 12 [1].")) << text.toStdString();
  EXPECT_TRUE(text.contains("1. The Kest project (")) << text.toStdString();
  // Text of this form would appear if a name were filled into the template's sentence as an empty
  // string.
  EXPECT_FALSE(text.contains("using the .")) << text.toStdString();
  test::SaveScreenshot(shown, "matrix_caption");
}

std::string Python() {
  return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Runs the reading script and parses what it prints as JSON. Error output is folded into the same
// stream so that a failing script's message can be shown in the test log. Failures return a null
// value, for which empty() is true, and the caller has to check that before using the cells.
nlohmann::json ReadBack(const std::string& kind, const std::string& file) {
  const std::string cmd =
      Python() + " '" + test::DataPath("results/readback.py").string() + "' " + kind + " '" + file + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) {
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and the
    // function returns by itself. The output is cut to 2000 characters to keep the log readable.
    ADD_FAILURE() << out.substr(0, 2000);
    return {};
  }
  return nlohmann::json::parse(out);
}

// Runs the export of the button with the dialog's controls set by set, then OK; a spreadsheet goes to a file
// named matrix in a new folder.
void ExportWith(TDisplayMatrixDlg* w, QAction* button, const std::function<void(TOutputMatrixDlg*)>& set) {
  // The handler and the file answer are set up before the click, because the click does not return
  // until the modal dialog has closed. Registered afterwards, they would come too late to press OK
  // or name the file.
  test::WhenModal<TOutputMatrixDlg>([set](TOutputMatrixDlg* dlg) {
    set(dlg);
    QTest::mouseClick(dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  test::RecordingUI().QueueSaveFile((test::MakeTempDir("export") / "matrix").string());
  QWidget* b = w->ToolBar->widgetForAction(button);
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
}

TEST_F(DisplayMatrixDlgTest, CsvExportThroughTheDialog) {
  TDisplayMatrixDlg* w = OpenFixture(true);
  const TApe ape = ApeK80();
  ExportWith(w, w->ExportToCsvAction, [](TOutputMatrixDlg* dlg) {
    ASSERT_EQ(dlg->OutputFormatComboBox->currentText(), "CSV: Comma-Separated-Values");
    test::ClickMark(dlg->DistancesBtn);
    dlg->PrecisionSE->setValue(6);
  });
  ASSERT_EQ(Opened.Files.size(), 1u);
  std::ifstream in(Opened.Files[0]);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[0].substr(0, 16), ",Taxon01_{G1},Ta");
  EXPECT_EQ(lines[4].substr(0, 13), "Taxon04_{G1},");
  std::stringstream row(lines[4]);
  std::vector<std::string> cells;
  for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
  ASSERT_GE(cells.size(), 4u);
  // Six decimals were asked for, so the written value may differ by half a unit in the last place,
  // 5e-7. The pair marked missing is written as "?".
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(std::stod(cells[1 + j]), ape.D[3][j], 5e-7);
  EXPECT_NE(lines[6].find(",?"), std::string::npos);  // Taxon06 - Taxon03
}

// No application opens spreadsheets: the export asks where to save, writes every value as the window holds
// it, and says in the window's status bar where the file is, with no error box (an application to show the
// file is a help, not part of the save). The file is proposed beside the data file, named after it.
TEST_F(DisplayMatrixDlgTest, CsvExportWithoutAnOpenerAsksWhereAndWritesFullPrecision) {
  // The window would propose the folder an earlier export kept, not the remembered one set here.
  TIniPropStorage stored{"TDisplayMatrixDlg"};
  stored.WriteString("SaveDialog.InitialDir", "");
  TDisplayMatrixDlg* w = OpenFixture();
  const fs::path dir = test::MakeTempDir("no_opener");
  SetRememberedFolder(dir.string() + "/");
  std::vector<std::string> asked;
  // Takes the place of the recorder from SetUp. It captures a local by reference, which holds
  // because TearDown removes the hook before it closes the window.
  SetOpenFileWithDefaultAppHook([&asked](const std::string& f, std::string& error) {
    asked.push_back(f);
    error = "no application is installed that opens text/csv files";
    return false;
  });
  const auto exportCsv = [w](const std::string& chosen) {
    test::WhenModal<TOutputMatrixDlg>([](TOutputMatrixDlg* dlg) {
      EXPECT_TRUE(dlg->FullPrecisionBox->isChecked());
      test::ClickMark(dlg->DistancesBtn);
      QTest::mouseClick(dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    test::RecordingUI().QueueSaveFile(chosen);
    QTest::mouseClick(w->ToolBar->widgetForAction(w->ExportToCsvAction), Qt::LeftButton);
  };

  // Cancelled: nothing is written and nothing opened. With the data file known the question starts beside
  // it, under its name.
  const fs::path dataDir = test::MakeTempDir("matrix_data");
  // The data file's folder and base name make the proposal: crabs.fas gives crabs.csv beside it.
  // Once the name is cleared, the remembered folder and the title are used, which gives
  // fixture.csv in dir. An empty answer to the save question counts as cancelling.
  w->Matrix()->DataFileName = (dataDir / "crabs.fas").string();
  test::RecordingUI().Clear();
  exportCsv("");
  ASSERT_FALSE(test::RecordingUI().Log().empty());
  EXPECT_EQ(test::RecordingUI().Log().front().Text, (dataDir / "crabs.csv").string());
  w->Matrix()->DataFileName.clear();
  exportCsv("");
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_TRUE(asked.empty());

  const fs::path file = dir / "k2p.csv";
  test::RecordingUI().Clear();
  test::RecordingUI().QueueAnswer(mrYes);  // open the folder
  exportCsv(file.string());
  const auto log = test::RecordingUI().Log();
  const auto shown = [&log](const std::string& kind, const std::string& start) {
    return std::count_if(log.begin(), log.end(),
                         [&](const auto& s) { return s.Kind == kind && s.Text.rfind(start, 0) == 0; });
  };
  EXPECT_EQ(shown("save", (dir / "fixture.csv").string()), 1);
  EXPECT_EQ(asked, (std::vector<std::string>{file.string()}));
  // The queued Yes would have answered a question about opening the folder. A log with a single
  // entry shows that neither such a question nor an error box appeared.
  EXPECT_EQ(log.size(), 1u) << "the save question alone: " << log.back().Text;
  EXPECT_EQ(w->statusBar()->currentMessage().toStdString(),
            "Saved as " + file.string() + " (no application opened it)");

  std::ifstream in(file);
  std::vector<std::vector<std::string>> rows;
  for (std::string l; std::getline(in, l);) {
    std::vector<std::string> cells;
    std::stringstream row(l);
    for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
    rows.push_back(cells);
  }
  ASSERT_GE(rows.size(), 13u);
  const TD_DisplayMatrix& m = *w->Matrix();
  int compared = 0;
  for (int i = 1; i < 12; ++i)
    for (int j = 0; j < i; ++j) {
      ASSERT_GT(rows[i + 1].size(), static_cast<size_t>(j + 1));
      // Equality is exact on purpose: the text must carry enough digits to read back as the very
      // same double. The offsets of 1 skip the header line and the name column.
      EXPECT_EQ(std::stod(rows[i + 1][j + 1]), m.DistMatrix[i][j]) << rows[i + 1][j + 1];
      ++compared;
    }
  // 12 * 11 / 2 = 66 pairs, which confirms that the whole triangle was compared.
  EXPECT_EQ(compared, 66);
  // The remembered folder outlives the window, so it is cleared for the tests that follow.
  SetRememberedFolder("");
}

// XLSX, XLS and ODS with the standard errors on the other side, read back by openpyxl, xlrd and odfpy.
class MatrixWorkbookTest : public DisplayMatrixDlgTest,
                           public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(MatrixWorkbookTest, ReadsBack) {
  const auto [entry, kind] = GetParam();
  TDisplayMatrixDlg* w = OpenFixture(true);
  const TApe ape = ApeK80();
  // The init-capture is needed because C++17 does not let a lambda capture a structured binding by
  // its name alone.
  ExportWith(w, w->ExportExcelAction, [entry = entry](TOutputMatrixDlg* dlg) {
    test::ChooseWithKeys(dlg->OutputFormatComboBox, entry);
    test::ChooseWithKeys(dlg->TypeCombo, 0);
    test::ClickMark(dlg->StdErrBtn);
    test::ChooseWithKeys(dlg->MatrixFormatComboBx, 0);
    dlg->PrecisionSE->setValue(5);
  });
  ASSERT_EQ(Opened.Files.size(), 1u);
  EXPECT_EQ(fs::path(Opened.Files[0]).extension().string(), std::string(".") + kind);
  const nlohmann::json book = ReadBack(kind, Opened.Files[0]);
  ASSERT_FALSE(book.empty());
  EXPECT_EQ(book[0]["name"], "MatrixOutput");
  // The script lists cells one by one, so they are put in a map by row and column, both from 0.
  // Looking up an absent cell gives a null value, which fails the text comparisons.
  std::map<std::pair<int, int>, nlohmann::json> cells;
  for (const auto& c : book[0]["cells"]) cells[{c["r"].get<int>(), c["c"].get<int>()}] = c;
  EXPECT_EQ(cells[std::make_pair(0, 1)]["v"], "Taxon01_{G1}");
  EXPECT_EQ(cells[std::make_pair(4, 0)]["v"], "Taxon04_{G1}");
  // Row 4 is Taxon04: values to the left, its standard errors to the right in blue.
  EXPECT_NEAR(cells[std::make_pair(4, 1)]["v"].get<double>(), ape.D[3][0], 6e-6);
  // Row 4, column 6 lies right of the diagonal: the standard error of Taxon04 and Taxon06. ape's
  // table is read with the larger index first, hence V[5][3]. With five decimals the rounding
  // error is at most 5e-6, just inside the tolerance.
  EXPECT_NEAR(cells[std::make_pair(4, 6)]["v"].get<double>(), std::sqrt(ape.V[5][3]), 6e-6);
  EXPECT_EQ(cells[std::make_pair(4, 6)]["font"], "0000ff");
  EXPECT_EQ(cells[std::make_pair(6, 3)]["v"], "?");
  bool caption = false;
  for (const auto& sheet : book)
    if (sheet["name"] == "Caption") caption = true;
  EXPECT_TRUE(caption);
}

INSTANTIATE_TEST_SUITE_P(Formats, MatrixWorkbookTest,
                         ::testing::Values(std::pair<int, const char*>{0, "xlsx"},
                                           std::pair<int, const char*>{1, "xls"},
                                           std::pair<int, const char*>{2, "ods"}));

// A round trip: the text handed to the editor is parsed by the program's own distance reader and
// must give back names, groups and distances. Ten decimals keep the values well within 1e-9. The
// missing pair is left out of that comparison and must come back as missing.
TEST_F(DisplayMatrixDlgTest, NativeExportReadsBackThroughTheDistanceReader) {
  TDisplayMatrixDlg* w = OpenFixture(true);
  const TApe ape = ApeK80();
  ExportWith(w, w->ExportToKestAction, [](TOutputMatrixDlg* dlg) {
    EXPECT_FALSE(dlg->TypeCombo->isEnabled());
    dlg->PrecisionSE->setValue(10);
  });
  ASSERT_FALSE(Opened.Editor.empty());
  EXPECT_EQ(Opened.Editor.back().first, "Distance Data");
  TStringList lines;
  lines.AddStrings(Opened.Editor.back().second);
  TLexDist reader;
  reader.OpenLines(lines);
  reader.ReadHeader();
  ASSERT_TRUE(reader.Read());
  ASSERT_EQ(reader.NoOfTaxa, 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(reader.TaxonNames()[i], w->Matrix()->GetTaxonNameAt(i));
    EXPECT_EQ(reader.GetGroupName(i), w->Matrix()->GetGroupNameAt(i));
  }
  for (int i = 1; i < 12; ++i)
    for (int j = 0; j < i; ++j)
      if (!(i == 5 && j == 2)) EXPECT_NEAR(reader.GetDistance(i, j), ape.D[i][j], 1e-9);
  EXPECT_TRUE(IsInvalidDist(reader.GetDistance(5, 2)));
}

TEST_F(DisplayMatrixDlgTest, TheNamesColumnBorderResizesIt) {
  TDisplayMatrixDlg* w = OpenFixture();
  QHeaderView* names = w->Grid()->verticalHeader();
  QWidget* area = names->viewport();
  const int before = names->width();
  const int y = names->sectionViewportPosition(2) + 3;
  // Two pixels inside the right edge is close enough to grab the border, and the split cursor
  // shows it.
  QTest::mouseMove(area, QPoint(before - 2, y));
  EXPECT_EQ(area->cursor().shape(), Qt::SplitHCursor);
  QTest::mousePress(area, Qt::LeftButton, {}, QPoint(before - 2, y));
  // The move is built by hand so that it carries the left button as held down. The border follows
  // the pointer itself: pressed at before - 2 and released at before + 40, the width ends at
  // before + 40, not 42 pixels wider.
  QMouseEvent drag(QEvent::MouseMove, QPointF(before + 40, y), area->mapToGlobal(QPointF(before + 40, y)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &drag);
  QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(before + 40, y));
  EXPECT_EQ(names->width(), before + 40);
  EXPECT_EQ(w->ViewState()->NamesColumnWidth, before + 40);
  // Rows still move by dragging away from the border.
  QTest::mouseMove(area, QPoint(10, y));
  EXPECT_EQ(area->cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(names->sectionsMovable());
}

// Workflow observers hear of the closing once, however often they registered.
TEST_F(DisplayMatrixDlgTest, TheChosenGridFontComesBackInTheNextWindow) {
  TDisplayMatrixDlg* w = OpenFixture();
  QFont chosen = w->Grid()->font();
  // Size and weight are both changed so that the font cannot be mistaken for the default one in
  // the second window.
  chosen.setPointSize(chosen.pointSize() + 7);
  chosen.setBold(true);
  test::WhenModal<QFontDialog>([chosen](QFontDialog* d) {
    d->setCurrentFont(chosen);
    d->accept();
  });
  ClickMenu(TopMenu(w, "&Display"), w->FontItem);
  const QFont applied = w->Grid()->font();
  ASSERT_EQ(applied.pointSize(), chosen.pointSize());
  w->close();
  // The first window is deleted before the second opens, so the font has to come from what was
  // stored and not from a window still alive.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  TDisplayMatrixDlg* next = OpenFixture();
  EXPECT_EQ(next->Grid()->font().pointSize(), applied.pointSize());
  EXPECT_EQ(next->Grid()->font().family(), applied.family());
  EXPECT_EQ(next->Grid()->font().bold(), applied.bold());
  // The rows are measured in the stored font.
  EXPECT_GE(next->Grid()->verticalHeader()->defaultSectionSize(),
            QFontMetrics(next->Grid()->font()).height() + 4);
}

TEST_F(DisplayMatrixDlgTest, ObserversHearTheClose) {
  struct TObserver : IFormObserver {
    int Calls = 0;
    QWidget* Form = nullptr;
    void FormClosed(QWidget* form) override {
      ++Calls;
      Form = form;
    }
  } observer;
  TDisplayMatrixDlg* w = OpenFixture();
  // Registering the same observer twice must still give one call. The observer is a local, so the
  // window has to close inside the test, while it still exists.
  w->AddFormObserver(&observer);
  w->AddFormObserver(&observer);
  ClickMenu(TopMenu(w, "&File"), w->QuitItem);
  EXPECT_EQ(observer.Calls, 1);
  EXPECT_EQ(observer.Form, w);
}

// The Windows menu shows and lists the open windows the main window knows, less the results window itself.
TEST_F(DisplayMatrixDlgTest, TheWindowsMenuListsTheOtherOpenWindows) {
  // Stands in for the main window's list and is put back before the final check. Untitled
  // top-level widgets, such as an open menu, are skipped. The results window is passed as
  // leaveOut; it is visible and would otherwise be listed.
  const TWindowsMenuBuilder previous = SetWindowsMenuBuilder([](QMenu* menu, QWidget* leaveOut) {
    menu->addAction(QStringLiteral("&Main Form"));
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != leaveOut && top->isVisible() && !top->windowTitle().isEmpty())
        menu->addAction(top->windowTitle());
  });
  QWidget other;
  other.setWindowTitle(QStringLiteral("Tree Explorer (3 taxa)"));
  other.show();
  TDisplayMatrixDlg* w = OpenFixture();
  QMenu* windows = TopMenu(w, "&Windows");
  ASSERT_NE(windows, nullptr);
  EXPECT_TRUE(windows->menuAction()->isVisible());
  windows->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(windows));
  QStringList items;
  for (QAction* a : windows->actions()) items << a->text();
  windows->close();
  SetWindowsMenuBuilder(previous);
  EXPECT_EQ(items, (QStringList{"&Main Form", "Tree Explorer (3 taxa)"}));
}

TEST_F(DisplayMatrixDlgTest, PictureOfTheFoundRowAndAMissingPair) {
  TDisplayMatrixDlg* w = OpenFixture(true);
  w->resize(900, 420);
  ClickMenu(TopMenu(w, "&Display"), w->ShowGpNamesItem);
  EXPECT_EQ(w->GetRowLabel(1, true), "1. Taxon01 {G1}");
  for (int k = 0; k < 6; ++k) ClickButton(w, w->DecPrecisionAction);
  QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(w->SearchEdit, "Taxon05");
  QTest::keyClick(w->SearchEdit, Qt::Key_Return);
  // The missing pair reads "n/c" in the window, while the exports write "?" for it.
  w->Grid()->setCurrentIndex(w->Grid()->model()->index(5, 2));
  EXPECT_EQ(w->StatusText(1), "[6,3] (Taxon06-Taxon03) / Kimura 2-parameter model");
  EXPECT_EQ(Cell(w, 5, 2), "n/c");
  const QImage shot = w->grab().toImage();
  // The found row's name cell is aqua.
  const QRect name = w->Grid()->verticalHeader()->geometry();
  const int y = w->Grid()->rowViewportPosition(4) + w->Grid()->rowHeight(4) / 2;
  // The sample lies 4 pixels in from the right edge of the names column at mid-height of row 4,
  // Taxon05, because a pixel on the label's letters would give the text colour. The header and the
  // grid's viewport share their vertical position, so y serves for both.
  const QPoint at = w->Grid()->verticalHeader()->mapTo(w, QPoint(name.width() - 4, y));
  EXPECT_EQ(shot.pixelColor(at), QColor(0, 255, 255));
  test::SaveScreenshot(w, "matrix_window");
}

}  // namespace
}  // namespace kest
