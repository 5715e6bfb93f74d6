// The tumour-clone module window from the main window's Ostrivane command: read counts in three layouts,
// cancer-cell fractions with a read coverage, copy numbers, the grids and their magnitude bars.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <sstream>

#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>
#include "analysis/AnalysisPrefDlgCore.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/ExampleFiles.h"
#include "core/KESTThread.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "data/OtuInfo.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "tumour/data/TumourData.h"
#include "tumour/ui/AlleleFreqViewer.h"
#include "tumour/ui/GridColumnSizing.h"
#include "tumour/ui/OstrivaneGridRenderers.h"
#include "tumour/ui/OstrivaneLauncher.h"
#include "tumour/ui/OstrivaneMainForm.h"
#include "tumour/ui/OstrivaneOptionsDlg.h"

namespace kest {
namespace {

using test::RecordingUI;

std::string Messages() {
  std::string text;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait" && s.Kind != "input") text += s.Kind + ": " + s.Text + "\n";
  return text;
}

std::string Cell(QTableView* grid, int row, int col) {
  return grid->model()->index(row, col).data().toString().toStdString();
}

// The file's blank-separated rows.
std::vector<std::vector<std::string>> ReadTable(const std::string& relative) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(test::ReadFileBytes(test::DataPath(relative)));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string f; fields >> f;) row.push_back(f);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

class OstrivaneWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    RegisterOstrivaneModule(&Form);
  }
  void TearDown() override {
    // A result window the module still owns closes with it, without its save-session question.
    SetSessionTestMode(true);
    FreeOstrivaneModule();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    SetSessionTestMode(false);
    ActiveData().CloseActiveData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordingUI().Clear();
  }
  // Diagnose button menu > Detect Clones > Ostrivane, clicked.
  void ClickOstrivane() {
    auto* button = Form.findChild<QToolButton*>("DiagnoseBtn");
    ASSERT_NE(button, nullptr);
    QMenu* clones = nullptr;
    for (QAction* a : button->menu()->actions())
      if (a->text().remove('&') == "Detect Clones") clones = a->menu();
    ASSERT_NE(clones, nullptr);
    QAction* item = nullptr;
    for (QAction* a : clones->actions())
      if (a->text().remove('&') == "Ostrivane") item = a;
    ASSERT_NE(item, nullptr);
    clones->popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clones));
    QTest::mouseClick(clones, Qt::LeftButton, {}, clones->actionGeometry(item).center());
  }
  TOstrivaneMainForm* OpenModule() {
    ClickOstrivane();
    TOstrivaneMainForm* form = OstrivaneMainForm();
    if (form) EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return form;
  }
  // File > the item, with the file chosen in the open dialog.
  void OpenThroughMenu(TOstrivaneMainForm* form, const char* item, const std::string& file) {
    test::WhenModal<QFileDialog>([file](QFileDialog* d) {
      const std::filesystem::path path(file);
      d->setDirectory(QString::fromStdString(path.parent_path().string()));
      d->selectFile(QString::fromStdString(path.filename().string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    test::ClickThrough(form->menuBar(), "File", {item});
    QCoreApplication::processEvents();
  }
  void ClickNode(TOstrivaneMainForm* form, QTreeWidgetItem* node) {
    ASSERT_FALSE(node->isHidden());
    const QRect r = form->TreeView->visualItemRect(node);
    ASSERT_TRUE(r.isValid());
    QTest::mouseClick(form->TreeView->viewport(), Qt::LeftButton, {}, r.center());
  }
  std::string Status(TOstrivaneMainForm* form) { return form->StatusText->text().toStdString(); }

  TKestForm Form{QStringList{"kest"}};
};

TEST(OstrivaneGridRenderer, BarGeometryForAHundredPixelCell) {
  const TCellRect cell{10, 20, 110, 40};
  struct Case {
    double v;
    std::optional<TCellRect> bar;
  };
  const Case cases[] = {{0.5, TCellRect{13, 24, 57, 36}},
                        {0.05, TCellRect{13, 24, 15, 36}},
                        {0.01, std::nullopt},
                        {0.0, std::nullopt},
                        {1.0, TCellRect{13, 24, 107, 36}},
                        // 10.5 pixels rounds to 10: the narrow rule.
                        {0.105, TCellRect{13, 24, 20, 36}}};
  for (const Case& c : cases) EXPECT_EQ(MagnitudeBarRect(c.v, cell), c.bar) << c.v;
}

TEST_F(OstrivaneWindow, CommandOpensTheWindowAndASecondAsksBeforeReplacingIt) {
  TOstrivaneMainForm* first = OpenModule();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle().toStdString(), "Ostrivane");
  EXPECT_TRUE(first->TumorProfilesNode->isHidden());
  EXPECT_TRUE(first->ClonesNode->isHidden());
  EXPECT_FALSE(first->MainPageControl->isVisible());
  EXPECT_FALSE(first->DeveloperMenu->menuAction()->isVisible());
  QPointer<TOstrivaneMainForm> kept(first);
  RecordingUI().QueueAnswer(mrNo);
  ClickOstrivane();
  EXPECT_EQ(OstrivaneMainForm(), first);
  EXPECT_EQ(Messages(),
            "dialog: Ostrivane analysis is already running. Clear current analysis and restart Ostrivane?\n");
  RecordingUI().QueueAnswer(mrYes);
  ClickOstrivane();
  EXPECT_TRUE(kept.isNull());
  ASSERT_NE(OstrivaneMainForm(), nullptr);
  EXPECT_TRUE(OstrivaneMainForm()->isVisible());
}

TEST_F(OstrivaneWindow, ReadCountsShowAsCountsAndFrequenciesWithBars) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  form->resize(900, 560);
  OpenThroughMenu(form, "Open Read Counts File...", test::DataPath("tumour/small-reads.txt").string());
  ASSERT_EQ(Messages(), "");
  EXPECT_EQ(Status(form), "Columns: 7, Rows: 11, ShowCounts: True");
  EXPECT_TRUE(form->MainPageControl->isVisible());
  EXPECT_FALSE(form->TumorProfilesNode->isHidden());
  EXPECT_FALSE(form->ClonesNode->isHidden());
  EXPECT_TRUE(form->ReadCoverageNode->isHidden());
  EXPECT_EQ(form->ReadCountsFileNode->child(0)->text(0).toStdString(), "small-reads.txt");
  EXPECT_EQ(form->TreeView->currentItem(), form->ReadCountsNode);
  QTableView* grid = form->ReadCountsGrid;
  EXPECT_EQ(Cell(grid, 0, 0), "");
  EXPECT_EQ(Cell(grid, 0, 1), "S1:ref");
  EXPECT_EQ(Cell(grid, 0, 2), "S1:alt");
  EXPECT_EQ(Cell(grid, 0, 6), "S3:alt");
  EXPECT_EQ(Cell(grid, 10, 0), "10");
  // Every count as in the file, padded to four characters.
  const auto table = ReadTable("tumour/small-reads.txt");
  ASSERT_EQ(table.size(), 11u);
  int sevens = 0;
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 6; ++c) {
      std::string expected = table[r][c - 1];
      expected.insert(0, 4 - expected.size(), ' ');
      EXPECT_EQ(Cell(grid, r, c), expected) << r << "," << c;
      if (table[r][c - 1] == "7") ++sevens;
    }
  EXPECT_GT(sevens, 0);
  EXPECT_EQ(Cell(grid, 4, 2), "   7");

  ClickNode(form, form->SnvFrequenciesNode);
  EXPECT_EQ(Status(form), "Columns: 4, Rows: 11, ShowCounts: False");
  EXPECT_EQ(Cell(grid, 0, 1), "S1");
  EXPECT_EQ(Cell(grid, 1, 1), "0.00%");   // 12 ref, 0 alt
  EXPECT_EQ(Cell(grid, 1, 2), "66.67%");  // 5 ref, 10 alt

  // Bars: the frame's bottom edge (below the text) in a cell with a frequency, none in the cell without.
  const auto frameAt = [&](int row, int col) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QImage image = grid->viewport()->grab().toImage();
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    const QColor c = image.pixelColor(r.left() + 10, r.bottom() - 4);
    return c == QColor(128, 160, 238);
  };
  EXPECT_FALSE(frameAt(1, 2));
  QTest::mouseClick(form->DisplayBarsButton, Qt::LeftButton);
  EXPECT_TRUE(form->DisplayBarsButton->isChecked());
  EXPECT_TRUE(frameAt(1, 2));
  EXPECT_FALSE(frameAt(1, 1));
  test::SaveScreenshot(form, "ostrivane_frequencies_bars");
  ClickNode(form, form->ReadCountsNode);
  EXPECT_EQ(Status(form), "Columns: 7, Rows: 11, ShowCounts: True");
  // Counts mode: bars in the alt columns only.
  EXPECT_TRUE(frameAt(1, 4));
  EXPECT_FALSE(frameAt(1, 3));
  test::SaveScreenshot(form, "ostrivane_read_counts_bars");
  QTest::mouseClick(form->DisplayBarsButton, Qt::LeftButton);
  EXPECT_FALSE(form->DisplayBarsButton->isChecked());
  EXPECT_FALSE(frameAt(1, 4));
}

// The three layouts, told from the first line, give the same grid; an ECM header is read as fractions.
TEST_F(OstrivaneWindow, LayoutsAreToldFromTheFirstLine) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  std::vector<std::string> first;
  for (const char* file :
       {"tumour/pure-reads.txt", "tumour/pure-reads-annotated.txt", "tumour/pure-reads-snvid.txt"}) {
    RecordingUI().Clear();
    OpenThroughMenu(form, "Open Read Counts File...", test::DataPath(file).string());
    EXPECT_EQ(Messages(), "") << file;
    EXPECT_EQ(Status(form), "Columns: 11, Rows: 25, ShowCounts: True") << file;
    std::vector<std::string> cells;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 11; ++c) cells.push_back(Cell(form->ReadCountsGrid, r, c));
    if (first.empty())
      first = cells;
    else
      EXPECT_EQ(cells, first) << file;
  }
  const auto dir = test::MakeTempDir("ostrivane_layouts");
  // Any letter case; "position" still names the annotated layout, whose reader then refuses the header.
  test::WriteFileBytes(dir / "upper.txt", "CHR\tPOSI\tWILD\tMUT\tA:REF\tA:ALT\nchr1\t5\tC\tT\t3\t4\n");
  RecordingUI().Clear();
  OpenThroughMenu(form, "Open Read Counts File...", (dir / "upper.txt").string());
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(Status(form), "Columns: 3, Rows: 2, ShowCounts: True");
  test::WriteFileBytes(dir / "position.txt", "chr\tposition\twild\tmut\tA:ref\tA:alt\nchr1\t5\tC\tT\t3\t4\n");
  RecordingUI().Clear();
  OpenThroughMenu(form, "Open Read Counts File...", (dir / "position.txt").string());
  EXPECT_EQ(Messages().rfind("message: Failed to parse data file: ", 0), 0u) << Messages();
  EXPECT_NE(Messages().find("position"), std::string::npos) << Messages();
  EXPECT_EQ(form->Profiles, nullptr);
  EXPECT_EQ(form->ReadCountsFileNode->child(0)->text(0).toStdString(), "empty");

  // An empty file fails after the profiles have gone.
  OpenThroughMenu(form, "Open Read Counts File...", test::DataPath("tumour/small-reads.txt").string());
  ASSERT_NE(form->Profiles, nullptr);
  test::WriteFileBytes(dir / "empty.txt", "");
  RecordingUI().Clear();
  OpenThroughMenu(form, "Open Read Counts File...", (dir / "empty.txt").string());
  EXPECT_EQ(Messages(), "error: empty read counts file\n");
  EXPECT_EQ(form->Profiles, nullptr);
  EXPECT_EQ(form->ReadCountsGrid->model()->rowCount(), 0);
}

TEST_F(OstrivaneWindow, FractionsAskForACoverageAndKeepTheEcmTable) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  RecordingUI().QueueInput("0");
  RecordingUI().QueueInput("abc");
  RecordingUI().QueueInput("100");
  OpenThroughMenu(form, "Open Read Counts File...", test::DataPath("tumour/mix-ecm.txt").string());
  const std::string refused = "message: Read coverage must be a numeric value between 1 and 2147483647\n";
  EXPECT_EQ(Messages(), refused + refused);
  int asked = 0;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "input") {
      EXPECT_EQ(s.Caption, "CCF Read Coverage");
      EXPECT_EQ(s.Text, "Please provide the read coverage value for this CCF file");
      ++asked;
    }
  EXPECT_EQ(asked, 3);
  ASSERT_NE(form->Profiles, nullptr);
  EXPECT_EQ(form->Profiles->Count(), 3);
  EXPECT_EQ(form->CcfReadCoverage, 100);
  EXPECT_FALSE(form->ReadCoverageNode->isHidden());
  EXPECT_EQ(form->ReadCoverageNode->child(0)->text(0).toStdString(), "100");
  EXPECT_EQ(form->TreeView->currentItem(), form->ReadCoverageNode);
  EXPECT_EQ(Status(form), "Columns: 7, Rows: 25, ShowCounts: True");
  EXPECT_EQ(Cell(form->ReadCountsGrid, 0, 1), "ECM1:ref");
  // 0.7075 of 100 reads mutant in the first row.
  const TReadCount& rc = form->Profiles->GetProfile(0).GetReadCount(0);
  EXPECT_EQ(rc.Coverage(), 100);
  EXPECT_TRUE(form->HasCcfData());
  EXPECT_EQ(form->CcfTextEditor->toPlainText().left(15).toStdString(), "ECM1\tECM2\tECPT\n");
  const TOstrivaneInputFacts facts = OstrivaneModuleFacts();
  EXPECT_TRUE(facts.HasCcfTable);
  EXPECT_EQ(facts.CcfReadCoverage, 100);

  // Cancelled coverage: no read counts, but the ECM table loads and nothing fails.
  RecordingUI().Clear();
  RecordingUI().QueueInput("", false);
  OpenThroughMenu(form, "Open Read Counts File...", test::DataPath("tumour/mix-ecm.txt").string());
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(form->Profiles, nullptr);
  EXPECT_TRUE(form->HasCcfData());

  // Fractions without an ECM header: the read counts stay, the ECM failure is reported.
  RecordingUI().Clear();
  RecordingUI().QueueInput("50");
  OpenThroughMenu(form, "Open Read Counts File...", test::DataPath("tumour/mix-ccf.txt").string());
  EXPECT_EQ(Messages().rfind("message: Failed to parse data file: Error when parsing ccf file: ", 0), 0u)
      << Messages();
  ASSERT_NE(form->Profiles, nullptr);
  EXPECT_EQ(form->Profiles->Count(), 4);
  EXPECT_FALSE(form->HasCcfData());
}

TEST_F(OstrivaneWindow, CopyNumbersShowAsReadAndOutliveReadCounts) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  OpenThroughMenu(form, "Open CNV File...", test::DataPath("tumour/mix-cnv.txt").string());
  ASSERT_EQ(Messages(), "");
  ASSERT_TRUE(form->HasCnvData());
  QTableView* grid = form->CnvDrawGrid;
  EXPECT_EQ(grid->model()->columnCount(), 5);
  EXPECT_EQ(grid->model()->rowCount(), 25);
  const auto table = ReadTable("tumour/mix-cnv.txt");
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(Cell(grid, 0, c), table[0][c - 1]);
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(Cell(grid, r, c), table[r][c - 1]) << r << "," << c;
  }
  EXPECT_EQ(form->DataPageControl->currentWidget(), form->CnvTab);
  EXPECT_EQ(form->CnvFileNode->child(0)->text(0).toStdString(), "mix-cnv.txt");
  // Bars are never drawn in the copy-number grid.
  form->CnvRenderer->ShowMagnitudeBars = true;
  OpenThroughMenu(form, "Open Read Counts File...", test::DataPath("tumour/small-reads.txt").string());
  EXPECT_TRUE(form->HasCnvData());
  EXPECT_TRUE(OstrivaneModuleFacts().HasCopyNumberData);
}

// Infer Clones: the save question's Cancel dispatches nothing; the samples' alignment becomes the active
// data.
TEST_F(OstrivaneWindow, InferClonesAsksToSaveResultsFirst) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  OpenThroughMenu(form, "Open Read Counts File...", test::DataPath("tumour/pure-reads.txt").string());
  ASSERT_EQ(Messages(), "");
  form->CloneFrequencies = std::make_unique<TTumorCloneFrequenciesList>();
  RecordingUI().QueueAnswer(mrCancel);
  ClickNode(form, form->InferClonesNode);
  EXPECT_EQ(
      Messages(),
      "dialog: Do you want to save current results before continuing? Otherwise the active results will be "
      "lost\nmessage: Error in dev button click: Ostrivane analysis returned failure code\n");
  EXPECT_NE(form->CloneFrequencies, nullptr);
  // The five samples and Normal, as SNV sequences.
  EXPECT_EQ(ActiveData().GetDataFileBaseName(), "ostrivane");

  // "No" to the save question goes on without saving.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrNo);
  OpenThroughMenu(form, "Open CNV File...", test::DataPath("tumour/mix-cnv.txt").string());
  EXPECT_TRUE(form->HasCnvData());
  form->ClearAll();
  form->UpdateTreeNodes();
  EXPECT_TRUE(form->ClonesNode->isHidden());
  EXPECT_TRUE(form->HasCnvData());
}

// The right border of a cell's column, in viewport coordinates, at the cell's height.
QPoint ColumnBorder(QTableView* grid, int col, int row) {
  const QRect r = grid->visualRect(grid->model()->index(row, col));
  return {r.left() + r.width() - 1, r.center().y()};
}

void DragBorder(QTableView* grid, const QPoint& from, int dx) {
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(grid->viewport(), from + QPoint(dx / 2, 0));
  QTest::mouseMove(grid->viewport(), from + QPoint(dx, 0));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, from + QPoint(dx, 0));
  QCoreApplication::processEvents();
}

// The module's grids: a column border in the header row is dragged; elsewhere the mouse selects.
TEST_F(OstrivaneWindow, HeaderRowBordersAreDraggedToSizeColumns) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  OpenThroughMenu(form, "Open Read Counts File...", test::DataPath("tumour/small-reads.txt").string());
  ASSERT_EQ(Messages(), "");
  QTableView* grid = form->ReadCountsGrid;
  const int before = grid->columnWidth(1);
  const int second = grid->columnWidth(2);
  DragBorder(grid, ColumnBorder(grid, 1, 0), 30);
  EXPECT_EQ(grid->columnWidth(1), before + 30);
  EXPECT_EQ(grid->columnWidth(2), second);
  // Far to the left: the column keeps a few pixels.
  DragBorder(grid, ColumnBorder(grid, 1, 0), -400);
  EXPECT_EQ(grid->columnWidth(1), TGridColumnSizer::kMinWidth);
  DragBorder(grid, ColumnBorder(grid, 1, 0), before - TGridColumnSizer::kMinWidth);
  EXPECT_EQ(grid->columnWidth(1), before);
  // The same border in a data row selects cells and sizes nothing.
  DragBorder(grid, ColumnBorder(grid, 2, 3), 30);
  EXPECT_EQ(grid->columnWidth(2), second);
  EXPECT_FALSE(grid->selectionModel()->selectedIndexes().isEmpty());
  // Fitting by a double click is the allele-frequency viewer's; here the width stays.
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, ColumnBorder(grid, 1, 0));
  EXPECT_EQ(grid->columnWidth(1), before);
  // The copy-number grid sizes the same way.
  OpenThroughMenu(form, "Open CNV File...", test::DataPath("tumour/mix-cnv.txt").string());
  ASSERT_TRUE(form->CnvDrawGrid->isVisible());
  const int cnv = form->CnvDrawGrid->columnWidth(1);
  DragBorder(form->CnvDrawGrid, ColumnBorder(form->CnvDrawGrid, 1, 0), 25);
  EXPECT_EQ(form->CnvDrawGrid->columnWidth(1), cnv + 25);
}

// ---- The allele-frequency viewer, from the module window's File menu ----

std::string ExamplePath(const std::string& name) {
  return (test::DataPath("").parent_path().parent_path().parent_path() / "resources" / "Private" /
          "Examples" / "Ferravel" / name)
      .string();
}

TAlleleFreqDispForm* ViewerOf(TOstrivaneMainForm* form) {
  TAlleleFreqDispForm* viewer = form->AlleleFreqViewer;
  if (viewer) EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer));
  QCoreApplication::processEvents();
  return viewer;
}

// A click on the button of a dialog's bar.
void ClickBar(QToolBar* bar, QAction* action) {
  QWidget* button = bar->widgetForAction(action);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

// The bar at a dialog's foot shows the dialog-button pictures and sits centred in its panel, also after
// the window is widened; with a minimum width it is the bar's width + 20.
void ExpectCentredPictureBar(QWidget* dialog, QToolBar* bar, bool minimumWidth) {
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
  for (QAction* a : bar->actions()) EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
  if (minimumWidth) EXPECT_EQ(dialog->minimumWidth(), bar->width() + 20);
  for (int extra : {0, 160}) {
    if (extra) dialog->resize(dialog->width() + extra, dialog->height());
    QCoreApplication::processEvents();
    const int panel = bar->parentWidget()->width();
    EXPECT_GT(panel, bar->width());
    EXPECT_LE(std::abs(bar->x() - (panel - bar->width()) / 2), 1) << extra;
  }
}

// Left click on a population's check box.
void ClickCheckBox(TAlleleFreqDispForm* viewer, int row) {
  QTest::mouseClick(viewer->DataGrid->viewport(), Qt::LeftButton, {}, viewer->CheckBoxRect(row).center());
  QCoreApplication::processEvents();
}

QImage GridPicture(TAlleleFreqDispForm* viewer) {
  viewer->DataGrid->clearSelection();
  viewer->DataGrid->setCurrentIndex({});
  viewer->DataGrid->viewport()->repaint();
  return viewer->DataGrid->viewport()->grab().toImage();
}

QRect CellRect(TAlleleFreqDispForm* viewer, int row, int col) {
  return viewer->DataGrid->visualRect(viewer->DataGrid->model()->index(row, col));
}

TEST_F(OstrivaneWindow, AlleleFrequenciesOpenInTheViewerAndChoosePopulations) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  // The example's frequencies of Pop 3 at Locus_1 are rounded to a sum of 1.001: the reader asks.
  RecordingUI().QueueAnswer(mrYes);
  OpenThroughMenu(form, "Open Allele Frequencies File...", ExamplePath("Pg273_Chap_13_Exp_01_Data.dat"));
  ASSERT_EQ(Messages(),
            "dialog: Allele frequencies for Locus Locus_1 for population Pop 3 do not sum to 1. The sum is "
            "1.001. Is "
            "it OK to proceed further?\n");
  RecordingUI().Clear();
  TAlleleFreqDispForm* viewer = ViewerOf(form);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->windowTitle().toStdString(), "Allele Frequencies (Pg273_Chap_13_Exp_01_Data.dat)");
  EXPECT_EQ(viewer->FileNamePanel->text().toStdString(), "Pg273_Chap_13_Exp_01_Data.dat");
  QTableView* grid = viewer->DataGrid;
  QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(grid->model()->columnCount(), 11);  // 4 + 2 + 2 + 2 alleles
  EXPECT_EQ(grid->model()->rowCount(), 7);
  EXPECT_EQ(Cell(grid, 0, 0), "Locus->  ");
  EXPECT_EQ(Cell(grid, 1, 0), "Allele->  ");
  EXPECT_EQ(Cell(grid, 0, 5), "Locus_2");
  EXPECT_EQ(Cell(grid, 1, 4), "A4");
  EXPECT_EQ(Cell(grid, 2, 0), "Pop 1");
  EXPECT_EQ(Cell(grid, 2, 1), "0.443");
  EXPECT_EQ(Cell(grid, 6, 10), "0.259");
  EXPECT_TRUE(viewer->AmongPopAction->isEnabled());
  EXPECT_TRUE(viewer->MultiLocusAction->isEnabled());
  EXPECT_FALSE(viewer->ShowObservedGenotypeFreqAction->isEnabled());
  test::SaveScreenshot(viewer, "allele_freq_viewer");

  // Check boxes: four unselected by clicks; the last one refused.
  for (int row = 2; row <= 5; ++row) ClickCheckBox(viewer, row);
  EXPECT_EQ(viewer->Data.SelectedCount(), 1);
  EXPECT_EQ(Messages(), "");
  ClickCheckBox(viewer, 6);
  EXPECT_EQ(Messages(), "message: Sorry, you cannot unselect all sequences\n");
  EXPECT_TRUE(form->Populations[4]->IsUsed);
  // A click beside the box is no click on it.
  const QRect name = CellRect(viewer, 2, 0);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(name.right() - 2, name.center().y()));
  EXPECT_FALSE(form->Populations[0]->IsUsed);
  ClickCheckBox(viewer, 2);
  EXPECT_TRUE(form->Populations[0]->IsUsed);
  test::ClickThrough(viewer->menuBar(), "Data", {"Show Only Selected Populations"});
  EXPECT_EQ(grid->model()->rowCount(), 4);
  EXPECT_EQ(Cell(grid, 3, 0), "Pop 5");
  ClickCheckBox(viewer, 3);  // Pop 5 leaves the shown rows
  EXPECT_EQ(grid->model()->rowCount(), 3);
  test::ClickThrough(viewer->menuBar(), "Data", {"Show Only Selected Populations"});
  EXPECT_EQ(grid->model()->rowCount(), 7);

  // A file without its format statement is refused.
  RecordingUI().Clear();
  const auto bare = test::MakeTempDir() / "bare.dat";
  test::WriteFileBytes(bare, "#KEST\n#Title t\n#Command LocusName=L NAlleles=2;\nA B\n#P NChr=2 1 1\n");
  RecordingUI().QueueAnswer(mrNo);  // do not save the results of the first file
  OpenThroughMenu(form, "Open Allele Frequencies File...", bare.string());
  EXPECT_NE(Messages().find("message: Failed to parse data file: missing format specifier"),
            std::string::npos)
      << Messages();
}

// Grid texts: decimal points line up, zero is grey, a missing value is a red "?"; p-value colours.
TEST_F(OstrivaneWindow, AlleleFrequencyCellsAndPValueColours) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  OpenThroughMenu(form, "Open Allele Frequencies File...",
                  test::DataPath("tumour/allele/freq4.dat").string());
  ASSERT_EQ(Messages(), "");
  TAlleleFreqDispForm* viewer = ViewerOf(form);
  ASSERT_NE(viewer, nullptr);
  QTableView* grid = viewer->DataGrid;
  EXPECT_EQ(Cell(grid, 2, 1), "0.500");
  EXPECT_EQ(Cell(grid, 3, 1), "0.125");
  EXPECT_EQ(Cell(grid, 3, 3), "?");
  // The first ink of "0.500" and "0.125" starts at the same x, one digit width in, not centred.
  const QImage pic = GridPicture(viewer);
  const auto firstInk = [&](int row, int col, QColor* colour = nullptr) {
    const QRect r = CellRect(viewer, row, col).adjusted(1, 1, -1, -1);
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y) {
        const QColor c = pic.pixelColor(x, y);
        if (c.lightness() < 200 || c.saturation() > 100) {
          if (colour) *colour = c;
          return x - CellRect(viewer, row, col).left();
        }
      }
    return -1;
  };
  const int a = firstInk(2, 1);
  EXPECT_GT(a, 0);
  EXPECT_EQ(a, firstInk(3, 1));
  EXPECT_LE(std::abs(a - (viewer->DigitWidth + 1)), 2);
  QColor red;
  EXPECT_GT(firstInk(3, 3, &red), 0);
  EXPECT_GT(red.red(), red.green() + 80);
  // Locus3's 0 for Pop 1 is grey, not black.
  QColor zero;
  EXPECT_GT(firstInk(2, 6, &zero), 0);
  EXPECT_GT(zero.lightness(), 60);

  // P-values: texts given with the data; the tool bar button switches.
  auto& freqs = (*viewer->Data.FreqTable)[0];
  freqs[0]->AlleleNames = {"0.97", "0.95"};
  freqs[1]->AlleleNames = {"NA", "0.5"};
  freqs[2]->AlleleNames = {"na", "1"};
  auto* bar = viewer->findChild<QToolBar*>("DisplayToolBar");
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar->widgetForAction(viewer->PValuesAction), Qt::LeftButton);
  EXPECT_TRUE(viewer->PValuesAction->isChecked());
  EXPECT_FALSE(viewer->FrequenciesAction->isChecked());
  EXPECT_EQ(Cell(grid, 2, 1), "0.97");
  const QImage p = GridPicture(viewer);
  const auto fill = [&](int row, int col) {
    return p.pixelColor(CellRect(viewer, row, col).topLeft() + QPoint(2, 2));
  };
  EXPECT_EQ(fill(2, 1), QColor(0, 255, 0));
  EXPECT_EQ(fill(2, 2), QColor(Qt::white));
  EXPECT_EQ(fill(4, 2), QColor(0, 255, 0));
  // "NA" in any case: its darkest ink is the grey text colour, where "0.5" has black ink.
  const auto darkest = [&](int row, int col) {
    QColor d(Qt::white);
    const QRect r = CellRect(viewer, row, col).adjusted(1, 1, -1, -1);
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (p.pixelColor(x, y).lightness() < d.lightness()) d = p.pixelColor(x, y);
    return d;
  };
  const QColor grey = viewer->palette().color(QPalette::Disabled, QPalette::Text).toRgb();
  for (int row : {3, 4}) EXPECT_LE(std::abs(darkest(row, 1).lightness() - grey.lightness()), 12) << row;
  EXPECT_LT(darkest(3, 2).lightness(), grey.lightness() - 60);
  test::SaveScreenshot(viewer, "allele_freq_pvalues");
  QTest::mouseClick(bar->widgetForAction(viewer->FrequenciesAction), Qt::LeftButton);
  EXPECT_EQ(Cell(grid, 2, 1), "0.500");
  EXPECT_FALSE(viewer->PValuesAction->isChecked());
}

TEST_F(OstrivaneWindow, AlleleFrequencyAnalysesShowSaveAndCopyTheirReports) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  OpenThroughMenu(form, "Open Allele Frequencies File...",
                  test::DataPath("tumour/allele/freq4.dat").string());
  TAlleleFreqDispForm* viewer = ViewerOf(form);
  ASSERT_NE(viewer, nullptr);

  // Cancel: nothing written, no window.
  bool resultsShown = false;
  test::WhenModal<TMultiLocusMultiPopDlg>(
      [](TMultiLocusMultiPopDlg* d) { ClickBar(d->ToolBar, d->CancelAction); });
  test::ClickThrough(viewer->menuBar(), "Analysis", {"Analyze Multiple Loci in a Subdivided Population"});
  EXPECT_EQ(viewer->findChildren<TAlleleFreqResultsForm*>().size(), 0);

  const auto folder = test::MakeTempDir();
  const auto saved = folder / "multi.txt";
  test::WriteFileBytes(saved, "old");
  std::string shown, clipboard;
  test::WhenModal<TMultiLocusMultiPopDlg>([&](TMultiLocusMultiPopDlg* d) {
    QTest::mouseClick(d->Box("WritePopNamesChkBx"), Qt::LeftButton);  // off
    ExpectCentredPictureBar(d, d->ToolBar, false);
    test::SaveScreenshot(d, "allele_freq_multilocus_dialog");
    test::WhenModal<TAlleleFreqResultsForm>([&](TAlleleFreqResultsForm* r) {
      resultsShown = true;
      ExpectCentredPictureBar(r, r->ButtonBar, true);
      test::SaveScreenshot(r, "allele_freq_results");
      shown = r->windowTitle().toStdString() + "\n" + r->Text();
      // Save over an existing file: No keeps it, Yes writes.
      for (int answer : {mrNo, mrYes}) {
        RecordingUI().QueueAnswer(answer);
        test::WhenModal<QFileDialog>([&](QFileDialog* f) {
          f->selectFile(QString::fromStdString(saved.string()));
          QMetaObject::invokeMethod(f, "accept", Qt::QueuedConnection);
        });
        r->SaveAction->trigger();
        if (answer == mrNo) EXPECT_EQ(test::ReadFileBytes(saved), "old");
      }
      r->CopyAction->trigger();
      clipboard = QApplication::clipboard()->text().toStdString();
      ClickBar(r->ButtonBar, r->CloseAction);
    });
    ClickBar(d->ToolBar, d->OkAction);
  });
  test::ClickThrough(viewer->menuBar(), "Analysis", {"Analyze Multiple Loci in a Subdivided Population"});
  ASSERT_TRUE(resultsShown);
  const std::string report =
      "No. of Loci: 3 out of 4\nLoci used\n1.  L1\n2.  L2\n3.  Locus3\n4.  L4\nNo. of Pops: 3 out of "
      "3\n\nResults\n"
      " Hs  : 0.34034\n Ht  : 0.37956\n Dst : 0.03922\n Gst : 0.10332\n Dm  : 0.05882";
  EXPECT_EQ(shown, "Multilocus Multipopulation Analysis\n" + report);
  EXPECT_EQ(test::ReadFileBytes(saved), report + "\n");
  EXPECT_EQ(clipboard, report);
  EXPECT_NE(Messages().find("dialog: Overwrite the existing file?"), std::string::npos) << Messages();

  // The choice is remembered by the next dialog.
  bool remembered = true;
  test::WhenModal<TMultiLocusMultiPopDlg>([&](TMultiLocusMultiPopDlg* d) {
    remembered = d->Box("WritePopNamesChkBx")->isChecked();
    QTest::mouseClick(d->Box("WritePopNamesChkBx"), Qt::LeftButton);  // back on for later tests
    ClickBar(d->ToolBar, d->OkAction);
    test::WhenModal<TAlleleFreqResultsForm>([](TAlleleFreqResultsForm* r) { r->close(); });
  });
  test::ClickThrough(viewer->menuBar(), "Analysis", {"Analyze Multiple Loci in a Subdivided Population"});
  EXPECT_FALSE(remembered);

  // Within populations on allele data: the genotype-only boxes are disabled; the mean box sets the allele
  // box.
  test::WhenModal<TOneLocusOnePopDlg>([&](TOneLocusOnePopDlg* d) {
    ExpectCentredPictureBar(d, d->ToolBar, true);
    EXPECT_FALSE(d->Box("ObsHChkBx")->isEnabled());
    EXPECT_FALSE(d->Box("HWTestChkBx")->isEnabled());
    EXPECT_TRUE(d->Box("MeanAlleleFreqChkBx")->isEnabled());
    QTest::mouseClick(d->Box("MeanAlleleFreqChkBx"), Qt::LeftButton);
    EXPECT_TRUE(d->Box("AlleleFreqChkBx")->isChecked());
    test::WhenModal<TAlleleFreqResultsForm>([&](TAlleleFreqResultsForm* r) {
      shown = r->windowTitle().toStdString() + "\n" + r->Text();
      r->close();
    });
    ClickBar(d->ToolBar, d->OkAction);
  });
  test::ClickThrough(viewer->menuBar(), "Analysis", {"Analyze Individual Loci Within Populations"});
  EXPECT_EQ(
      shown.substr(0, shown.find('\n', 70)),
      "Analysis for one locus in one population\nLocus: L1 NAlleles = 2\nPop   he      A1      A2      ");
  EXPECT_NE(shown.find(" Avg         0.292 0.708"), std::string::npos) << shown;

  // Among populations: the accepted options give their report under its own title.
  shown.clear();
  test::WhenModal<TOneLocusMultiPopDlg>([&](TOneLocusMultiPopDlg* d) {
    test::WhenModal<TAlleleFreqResultsForm>([&](TAlleleFreqResultsForm* r) {
      shown = r->windowTitle().toStdString() + "\n" + r->Text();
      r->close();
    });
    ClickBar(d->ToolBar, d->OkAction);
  });
  test::ClickThrough(viewer->menuBar(), "Analysis", {"Analyze Individual Loci in a Subdivided populations"});
  EXPECT_EQ(shown.substr(0, shown.find('\n')), "One Locus in Multiple Populations Analysis");
  EXPECT_NE(shown.find("L1"), std::string::npos) << shown;

  // An empty report copies nothing.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  TAlleleFreqResultsForm empty(viewer);
  empty.SetText("  \n ");
  empty.CopyAction->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");

  // With a single population selected the among-population analysis refuses.
  RecordingUI().Clear();
  ClickCheckBox(viewer, 2);
  ClickCheckBox(viewer, 3);
  test::ClickThrough(viewer->menuBar(), "Analysis", {"Analyze Individual Loci in a Subdivided populations"});
  EXPECT_EQ(Messages(), "message: At least 2 or more populations needed.\n");
}

TEST_F(OstrivaneWindow, OnePopulationDisablesTheAmongPopulationAnalyses) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  const auto one = test::MakeTempDir() / "one.dat";
  test::WriteFileBytes(
      one,
      "#KEST\n#Title t\n#Format DataType=AlleleFreq;\n#Command LocusName=L1 NAlleles=2;\nA B\n"
      "#P NChr=4 0.5 0.5\n#Command LocusName=L2 NAlleles=2;\nA B\n#P NChr=4 0.25 0.75\n");
  OpenThroughMenu(form, "Open Allele Frequencies File...", one.string());
  ASSERT_EQ(Messages(), "");
  TAlleleFreqDispForm* viewer = ViewerOf(form);
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(viewer->AmongPopAction->isEnabled());
  EXPECT_FALSE(viewer->MultiLocusAction->isEnabled());
  EXPECT_FALSE(viewer->ShowOnlySelectedAction->isEnabled());
  EXPECT_TRUE(viewer->WithinPopAction->isEnabled());
}

// The viewer's fixed row: a border is dragged, and a double click fits the column to its widest cell.
TEST_F(OstrivaneWindow, ViewerColumnsAreDraggedAndFittedByADoubleClick) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  OpenThroughMenu(form, "Open Allele Frequencies File...",
                  test::DataPath("tumour/allele/freq4.dat").string());
  ASSERT_EQ(Messages(), "");
  TAlleleFreqDispForm* viewer = ViewerOf(form);
  ASSERT_NE(viewer, nullptr);
  QTableView* grid = viewer->DataGrid;
  const QFontMetrics fm(grid->font());
  // The widest text, with the check box before the names of the population column.
  const auto widest = [&](int col) {
    int w = 0;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      w = std::max(w, fm.horizontalAdvance(QString::fromStdString(Cell(grid, r, col))) +
                          (col == 0 && r >= 2 ? 1 + 11 + 2 : 2));
    return w;
  };
  for (int col : {1, 0}) {
    SCOPED_TRACE(col);
    DragBorder(grid, ColumnBorder(grid, col, 0), 12 - grid->columnWidth(col));
    ASSERT_EQ(grid->columnWidth(col), 12);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, ColumnBorder(grid, col, 0));
    QCoreApplication::processEvents();
    const int fitted = grid->columnWidth(col);
    // Every text fits, and the column is not much wider.
    const int needed = widest(col);
    EXPECT_GE(fitted, needed);
    EXPECT_LE(fitted, needed + 10);
  }
  // Nothing above ticked a box.
  for (TOtuInfo* pop : viewer->Data.Pops) EXPECT_TRUE(pop->IsUsed) << pop->Name;
}

// Developer > Debug reads a clone-frequency file: the tumours become the viewer's populations and the
// clones the alleles of one locus; "Clonal Composition" shows it again and the frequencies are saved.
TEST_F(OstrivaneWindow, CloneFrequenciesOpenInTheViewerAndAreSaved) {
  struct TDeveloper {
    TDeveloper() { SetIsDeveloper(true); }
    ~TDeveloper() { SetIsDeveloper(false); }
  } developer;
  const auto dir = test::MakeTempDir("ostrivane_clone_freqs");
  const auto data = dir / "tumours.txt";
  test::WriteFileBytes(data, test::ReadFileBytes(test::DataPath("tumour/mix-reads.txt")));
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->DeveloperMenu->menuAction()->isVisible());
  OpenThroughMenu(form, "Open Read Counts File...", data.string());
  ASSERT_EQ(Messages(), "");
  EXPECT_TRUE(form->ClonalCompositionNode->isHidden());

  // A file without the clone header: the parser's message.
  test::WhenModal<QFileDialog>([](QFileDialog* d) {
    d->selectFile(QString::fromStdString(test::DataPath("tumour/small-reads.txt").string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  test::ClickThrough(form->menuBar(), "Developer", {"Debug"});
  QCoreApplication::processEvents();
  EXPECT_EQ(Messages().rfind("message: debug code error: ", 0), 0u) << Messages();
  EXPECT_NE(Messages().find("Tumor"), std::string::npos) << Messages();
  EXPECT_EQ(form->AlleleFreqViewer, nullptr);
  RecordingUI().Clear();

  const std::string freqs = test::DataPath("tumour/mix-frequencies.txt").string();
  test::WhenModal<QFileDialog>([freqs](QFileDialog* d) {
    d->selectFile(QString::fromStdString(freqs));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  test::ClickThrough(form->menuBar(), "Developer", {"Debug"});
  QCoreApplication::processEvents();
  ASSERT_EQ(Messages(), "");
  TAlleleFreqDispForm* viewer = ViewerOf(form);
  ASSERT_NE(viewer, nullptr);
  const auto table = ReadTable("tumour/mix-frequencies.txt");
  const int tumours = static_cast<int>(table.size()) - 1, clones = static_cast<int>(table[0].size()) - 1;
  ASSERT_GE(tumours, 2);
  EXPECT_EQ(form->PopulationCount, tumours);
  EXPECT_EQ(form->LocusCount, clones);
  QTableView* grid = viewer->DataGrid;
  ASSERT_EQ(grid->model()->rowCount(), tumours + 2);
  ASSERT_EQ(grid->model()->columnCount(), clones + 1);
  for (int j = 1; j <= clones; ++j) EXPECT_EQ(Cell(grid, 1, j), table[0][j]);
  for (int i = 1; i <= tumours; ++i) {
    EXPECT_EQ(Cell(grid, i + 1, 0), table[i][0]);
    for (int j = 1; j <= clones; ++j) {
      char expected[32];
      std::snprintf(expected, sizeof expected, "%.3f", std::stod(table[i][j]));
      EXPECT_EQ(Cell(grid, i + 1, j), expected) << i << "," << j;
    }
  }
  EXPECT_EQ(viewer->FileName, data.string());
  // Short tumour names: the right-aligned headings still start inside the first column.
  for (int row : {0, 1})
    EXPECT_GE(grid->columnWidth(0),
              grid->fontMetrics().horizontalAdvance(QString::fromStdString(Cell(grid, row, 0))) + 2);
  // Several tumours: the among-population analysis is offered; one locus: the multi-locus one is not.
  EXPECT_TRUE(viewer->AmongPopAction->isEnabled());
  EXPECT_FALSE(viewer->MultiLocusAction->isEnabled());
  test::SaveScreenshot(viewer, "clone_frequencies_viewer");

  ASSERT_FALSE(form->ClonalCompositionNode->isHidden());
  viewer->hide();
  ClickNode(form, form->ClonalCompositionNode);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(form->AlleleFreqViewer, viewer);

  // Opening another file offers to save: the frequencies go beside the chosen name.
  RecordingUI().QueueAnswer(mrYes);
  test::WhenModal<QFileDialog>([&](QFileDialog* save) {
    save->selectFile(QString::fromStdString((dir / "tumours-results.txt").string()));
    QMetaObject::invokeMethod(save, "accept", Qt::DirectConnection);
    test::WhenModal<QFileDialog>(
        [](QFileDialog* open) { QMetaObject::invokeMethod(open, "reject", Qt::QueuedConnection); });
  });
  test::ClickThrough(form->menuBar(), "File", {"Open CNV File..."});
  QCoreApplication::processEvents();
  const auto written = dir / "tumours-results-frequencies.txt";
  ASSERT_TRUE(std::filesystem::exists(written)) << Messages();
  std::vector<std::vector<std::string>> back;
  {
    std::istringstream in(test::ReadFileBytes(written));
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::vector<std::string> row;
      for (std::string f; fields >> f;) row.push_back(f);
      if (!row.empty()) back.push_back(row);
    }
  }
  ASSERT_EQ(back.size(), table.size());
  EXPECT_EQ(back[0][0], "TumorName");
  for (size_t i = 0; i < table.size(); ++i)
    for (size_t j = i == 0 ? 1 : 0; j < table[i].size(); ++j)
      EXPECT_EQ(back[i][j], table[i][j]) << i << "," << j;
}

// ---- Infer Clones through the dispatcher ----

TEST(OstrivaneLauncher, LastLogLinesAreTheNewestFirst) {
  EXPECT_EQ(LastLogLines(TStringList{"a", "b", "c"}, 5), "c\r\nb\r\na\r\n");
  EXPECT_EQ(LastLogLines(TStringList{"1", "2", "3", "4", "5", "6", "7", "8"}, 5),
            "8\r\n7\r\n6\r\n5\r\n4\r\n");
  EXPECT_EQ(LastLogLines(TStringList{}, 5), "");
}

class OstrivaneRun : public OstrivaneWindow {
 protected:
  void SetUp() override {
    OstrivaneWindow::SetUp();
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RegisterTreeLaunchers();
    RegisterSeqDataExplorer();
    InstallOstrivaneOptionsDlg(OstrivaneModuleFacts);
    Options.SetSettingsFilePath((test::MakeTempDir("ostrivane_run") / "settings.json").string());
    FPrevious = SetSharedAnalysisOptions(&Options);
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000);
    SetIsPrototyperMode(false);
    SetSharedAnalysisOptions(FPrevious);
    OstrivaneWindow::TearDown();
    ReleaseOstrivaneOptionsDlg();
  }
  // OK in the module options dialog when it shows; counts the times.
  void AcceptModuleOptions() {
    test::WhenModal<TOstrivaneOptionsDlg>([this](TOstrivaneOptionsDlg* d) {
      ++ModuleDialogs;
      // A menu that started the command may still hold the pointer under a window system.
      while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
      if (!IsPrototyperMode()) {
        QTest::mouseClick(d->ToolBar->widgetForAction(d->OkAction), Qt::LeftButton);
        return;
      }
      // The prototyper saves the options file in place of OK.
      test::WhenModal<QFileDialog>([](QFileDialog* save) {
        save->selectFile(
            QString::fromStdString((test::MakeTempDir("ostrivane_proto") / "clones.ini").string()));
        QMetaObject::invokeMethod(save, "accept", Qt::QueuedConnection);
      });
      QTest::mouseClick(d->ToolBar->widgetForAction(d->SaveSettingsAction), Qt::LeftButton);
    });
  }
  TTreeViewForm* NewExplorer() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !Before.contains(w) && t->isVisible()) return t;
    return nullptr;
  }
  void InferClones(TOstrivaneMainForm* form, const std::string& file) {
    OpenThroughMenu(form, "Open Read Counts File...", file);
    ASSERT_EQ(Messages(), "");
    AcceptModuleOptions();
    ClickNode(form, form->InferClonesNode);
  }

  // Counts the progress windows still shown when a message that ends a run comes.
  struct TProgressWatchingUI : test::TAnsweringQtUI {
    int ProgressUnderMessages = 0;
    void Watch() {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TRuntimeProgressDlg*>(w) && w->isVisible()) ++ProgressUnderMessages;
    }
    void ShowMessage(const std::string& msg) override {
      Watch();
      TAnsweringQtUI::ShowMessage(msg);
    }
    void ShowErrorMessage(const std::string& msg) override {
      Watch();
      TAnsweringQtUI::ShowErrorMessage(msg);
    }
    int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                   const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext = 0) override {
      Watch();
      return TAnsweringQtUI::MessageDlg(caption, msg, type, buttons, defaultButton, helpContext);
    }
  };
  TProgressWatchingUI UI;  // worker threads reach the GUI thread through Qt
  test::TScriptedOptions Options;
  QList<QWidget*> Before;
  int ModuleDialogs = 0;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
};

// The run ends at the clone-frequency stage with its failure text; the candidate clones stay the data, and
// the sequence explorer that Infer Clones opened after the dispatch shows them.
TEST_F(OstrivaneRun, InferClonesEndsAtTheCloneFrequenciesWithTheCandidateClonesAsData) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  InferClones(form, test::DataPath("tumour/pure-reads.txt").string());
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Messages().empty(); }, 120000));
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 20000));
  EXPECT_EQ(
      Messages(),
      "dialog: The Ostrivane analysis returned failure: need to replace this with TCloneFrequecyComputer "
      "version\r\n\n");
  EXPECT_EQ(ModuleDialogs, 1);
  EXPECT_EQ(UI.ProgressUnderMessages, 0) << "the failure is shown over the run's progress window";
  EXPECT_EQ(NewExplorer(), nullptr);
  EXPECT_EQ(ActiveData().GetDataFileBaseName(), "candidate_clones");
  RecordingUI().Clear();

  // The sequence explorer shows the candidate clones: a result, saved as "-clones.fas" when the next file
  // is opened.
  ASSERT_NE(SeqDataExplorer(), nullptr);
  ASSERT_TRUE(SeqDataExplorer()->isVisible());
  EXPECT_TRUE(form->HasResults());
  const auto dir = test::MakeTempDir("ostrivane_clones");
  RecordingUI().QueueAnswer(mrYes);
  test::WhenModal<QFileDialog>([&](QFileDialog* save) {
    // Typed over the proposed name, as a user does.
    auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(name, nullptr);
    if (name) name->setText(QString::fromStdString((dir / "run-results.txt").string()));
    QMetaObject::invokeMethod(save, "accept", Qt::DirectConnection);
    test::WhenModal<QFileDialog>(
        [](QFileDialog* open) { QMetaObject::invokeMethod(open, "reject", Qt::QueuedConnection); });
  });
  test::ClickThrough(form->menuBar(), "File", {"Open CNV File..."});
  QCoreApplication::processEvents();
  const auto fasta = dir / "run-results-clones.fas";
  ASSERT_TRUE(std::filesystem::exists(fasta)) << Messages();
  const std::string text = test::ReadFileBytes(fasta);
  EXPECT_EQ(text.rfind(">", 0), 0u) << text;
  for (const char* clone : {"Clone2", "Clone3"})
    EXPECT_NE(text.find(std::string(">") + clone), std::string::npos) << text;
  EXPECT_EQ(text.find(">S1"), std::string::npos) << text;
}

// The launcher's refusal of the data, with its help context: nothing starts.
class OstrivaneRefusal : public OstrivaneRun {
 protected:
  void Expect(const char* text, const std::string& message, int helpContext) {
    const auto file = test::MakeTempDir("ostrivane_checks") / "reads.txt";
    test::WriteFileBytes(file, text);
    TOstrivaneMainForm* form = OpenModule();
    ASSERT_NE(form, nullptr);
    InferClones(form, file.string());
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Messages().empty(); }, 20000));
    EXPECT_EQ(Messages(), "dialog: " + message + "\n");
    EXPECT_EQ(RecordingUI().Log().back().HelpContext, helpContext);
    EXPECT_EQ(UI.ProgressUnderMessages, 0) << "the refusal is shown over the run's progress window";
    EXPECT_EQ(NewExplorer(), nullptr);
    EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), 0);
  }
};

// Two samples with the normal sequence: three sequences.
TEST_F(OstrivaneRefusal, TwoSamplesAreTooFew) {
  Expect("S1:ref\tS1:alt\tS2:ref\tS2:alt\n5\t9\t8\t0\n7\t0\t4\t6\n3\t8\t2\t9\n",
         "At least four samples are needed for the Ostrivane analysis", 4513);
}

// Bulk samples that all carry every SNV (tests/data/tumour/mix-reads.txt, T1 to T4) are one SNV pattern.
TEST_F(OstrivaneRefusal, SamplesOfOnePatternAreCountedOnce) {
  Expect(
      test::ReadFileBytes(test::DataPath("tumour/mix-reads.txt")).c_str(),
      "The 4 samples show only 1 distinct SNV pattern(s) besides the normal sequence (samples with the same "
      "pattern count once); at least 3 are needed for the Ostrivane analysis",
      4513);
}

// Every mutation in one sample only: nothing informative.
TEST_F(OstrivaneRefusal, NoInformativeSite) {
  Expect(
      "S1:ref\tS1:alt\tS2:ref\tS2:alt\tS3:ref\tS3:"
      "alt\n5\t9\t8\t0\t9\t0\n7\t0\t4\t6\t8\t0\n6\t0\t9\t0\t2\t9\n",
      "There are no parsimony informative sites", 4511);
}

TEST_F(OstrivaneRun, BootstrapIsRefusedAndStartsNoThread) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  Options.Choices = {{"Test of Phylogeny", "Bootstrap method"}};
  InferClones(form, test::DataPath("tumour/pure-reads.txt").string());
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Messages().empty(); }, 20000));
  EXPECT_EQ(Messages(), "message: Bootstrap is not implemented for Ostrivane\n");
  EXPECT_EQ(UI.ProgressUnderMessages, 0) << "the refusal is shown over the run's progress window";
  EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), 0);
  // With no run, a window could come only from what the refusal queued.
  QCoreApplication::processEvents();
  EXPECT_EQ(NewExplorer(), nullptr);
}

// The module options, then the parsimony options; with neither a window nor a run.
TEST_F(OstrivaneRun, PrototypeModeShowsBothDialogsAndRunsNothing) {
  SetIsPrototyperMode(true);
  struct TCounting : test::TScriptedOptions {
    int Shown = 0;
    TPrefModalResult ShowModalOptions() override {
      ++Shown;
      return test::TScriptedOptions::ShowModalOptions();
    }
  } counting;
  counting.SetSettingsFilePath((test::MakeTempDir("ostrivane_proto") / "settings.json").string());
  IAnalysisOptionsSource* previous = SetSharedAnalysisOptions(&counting);
  AcceptModuleOptions();
  ClickOstrivane();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ModuleDialogs == 1 && counting.Shown == 1; }, 10000));
  QCoreApplication::processEvents();
  SetSharedAnalysisOptions(previous);
  EXPECT_EQ(ModuleDialogs, 1);
  EXPECT_EQ(counting.Shown, 1);
  EXPECT_EQ(OstrivaneMainForm(), nullptr);
  EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), 0);
  EXPECT_EQ(NewExplorer(), nullptr);
  EXPECT_EQ(Messages(), "");
}

// Tumor Tree on samples whose SNV patterns are the same: every sample is a tip of the tree.
TEST_F(OstrivaneRun, TumorTreeKeepsSamplesOfTheSamePattern) {
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  OpenThroughMenu(form, "Open Read Counts File...", test::DataPath("tumour/mix-reads.txt").string());
  ASSERT_EQ(Messages(), "");
  ClickNode(form, form->TumorTreeNode);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return form->TumorTreeWindow || !Messages().empty(); }, 60000));
  ASSERT_NE(form->TumorTreeWindow, nullptr) << Messages();
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 20000));
  auto* tree = qobject_cast<TTreeViewForm*>(form->TumorTreeWindow.data());
  ASSERT_NE(tree, nullptr);
  std::string shown;
  tree->CurrentTreeBox()->GetNewickTree(false, shown);
  TTreeList back;
  ASSERT_TRUE(back.ImportFromNewick(shown, nullptr)) << shown;
  std::vector<std::string> names;
  for (int i = 0; i < back.NoOfOTUs(); ++i) names.push_back(back.GetOTUName(i));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Normal", "T1", "T2", "T3", "T4"})) << shown;
}

// Tumor Tree: the neighbour-joining explorer is the module's window, raised by a second click, saved beside
// the results and closed when the results are cleared.
TEST_F(OstrivaneRun, TumorTreeIsKeptRaisedAgainSavedAndCleared) {
  const auto dir = test::MakeTempDir("ostrivane_tumor_tree");
  const auto data = dir / "tumours.txt";
  test::WriteFileBytes(data, test::ReadFileBytes(test::DataPath("tumour/pure-reads.txt")));
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  OpenThroughMenu(form, "Open Read Counts File...", data.string());
  ASSERT_EQ(Messages(), "");
  ClickNode(form, form->TumorTreeNode);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return form->TumorTreeWindow || !Messages().empty(); }, 60000));
  ASSERT_NE(form->TumorTreeWindow, nullptr) << Messages();
  QPointer<TTreeViewForm> tree = qobject_cast<TTreeViewForm*>(form->TumorTreeWindow.data());
  ASSERT_NE(tree, nullptr);
  // The module window owns it, as a window of its own, with its caption panel hidden.
  EXPECT_EQ(tree->parentWidget(), form);
  EXPECT_TRUE(tree->isWindow());
  EXPECT_TRUE(tree->isVisible());
  EXPECT_FALSE(tree->CaptionDock()->isVisible());
  test::SaveScreenshot(tree, "ostrivane_tumor_tree");
  EXPECT_EQ(ActiveData().GetDataFileBaseName(), "tumours");
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 20000));
  std::string shown;
  tree->CurrentTreeBox()->GetNewickTree(false, shown);
  tree->hide();
  const int explorers = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<TTreeViewForm*>(w) != nullptr;
    return n;
  }();
  ClickNode(form, form->TumorTreeNode);
  EXPECT_TRUE(tree->isVisible());
  EXPECT_EQ(form->TumorTreeWindow.data(), tree.data());
  int after = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) after += qobject_cast<TTreeViewForm*>(w) != nullptr;
  EXPECT_EQ(after, explorers);

  // Opening a file offers to save: Yes, the proposed name, the tree written beside it; the open cancelled.
  // Data > Explore Active Data: the sequence explorer shows the samples' alignment, which the save writes.
  test::ClickDropDown(Form.findChild<QToolButton*>("DataBtn"), "Explore Active Data");
  ASSERT_NE(SeqDataExplorer(), nullptr);
  ASSERT_TRUE(SeqDataExplorer()->isVisible());
  std::string proposed;
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);
  test::WhenModal<QFileDialog>([&](QFileDialog* save) {
    proposed = std::filesystem::path(save->selectedFiles().value(0).toStdString()).filename().string();
    save->selectFile(QString::fromStdString((dir / "tumours-results.txt").string()));
    QMetaObject::invokeMethod(save, "accept",
                              Qt::DirectConnection);  // hidden at once: next comes the open dialog
    test::WhenModal<QFileDialog>(
        [](QFileDialog* open) { QMetaObject::invokeMethod(open, "reject", Qt::QueuedConnection); });
  });
  test::ClickThrough(form->menuBar(), "File", {"Open CNV File..."});
  QCoreApplication::processEvents();
  EXPECT_EQ(proposed, "tumours-results.txt");
  const auto nwk = dir / "tumours-results-tumor-tree.nwk";
  ASSERT_TRUE(std::filesystem::exists(nwk)) << Messages();
  TTreeList back;
  ASSERT_TRUE(back.ImportFromNewick(test::ReadFileBytes(nwk), nullptr)) << back.LastNewickError;
  ASSERT_EQ(back.Count(), 1);
  std::vector<std::string> names;
  for (int i = 0; i < back.NoOfOTUs(); ++i) names.push_back(back.GetOTUName(i));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Normal", "S1", "S2", "S3", "S4", "S5"}));
  // The alignment the explorer shows, as FASTA: every sample and the normal sequence, one SNV a site.
  const auto fasta = dir / "tumours-results-clones.fas";
  ASSERT_TRUE(std::filesystem::exists(fasta));
  {
    const std::string text = test::ReadFileBytes(fasta);
    EXPECT_EQ(text.rfind(">", 0), 0u) << "[" << text.substr(0, 300) << "]";
    std::vector<std::string> taxa;
    std::string sites;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind(">", 0) == 0) {
        taxa.push_back(line.substr(1, line.find(' ') - 1));
      } else if (taxa.size() == 1) {
        sites += line;
      }
    }
    std::sort(taxa.begin(), taxa.end());
    EXPECT_EQ(taxa, (std::vector<std::string>{"Normal", "S1", "S2", "S3", "S4", "S5"})) << text;
    EXPECT_EQ(sites.size(), ReadTable("tumour/pure-reads.txt").size() - 1) << text;
  }

  // A new read-count file, not saved: the results go, the tree window with them, and the tree window
  // does not ask again what the question about the results has answered.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrNo);
  RecordingUI().QueueAnswer(mrNo);  // a second question would be the tree window's
  OpenThroughMenu(form, "Open Read Counts File...", data.string());
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Messages().find("Exiting Tree Explorer"), std::string::npos) << Messages();
  EXPECT_EQ(form->TumorTreeWindow, nullptr);
  EXPECT_TRUE(!tree || !tree->isVisible());
  EXPECT_FALSE(SeqDataExplorer()->isVisible());
  EXPECT_FALSE(form->HasResults());
}

// The examples the program carries, opened from the module window where its open dialog starts: the read
// counts and copy numbers of six simulated regions; the tumour tree is rooted on the normal genome, and Infer
// Clones runs on them to its clone-frequency stage.
TEST_F(OstrivaneRun, ExamplesOpenFromTheModuleAndItsAnalysesRunOnThem) {
  ASSERT_TRUE(TExampleFiles().CopyExampleFiles());
  TOstrivaneMainForm* form = OpenModule();
  ASSERT_NE(form, nullptr);
  const auto openFromNode = [&](QTreeWidgetItem* node, const char* file) {
    std::string folder;
    test::WhenModal<QFileDialog>([&folder, file](QFileDialog* d) {
      folder = d->directory().absolutePath().toStdString();
      // The name box is what accept reads: it gets the choice with no event before the accept.
      d->selectFile(QString::fromLatin1(file));
      if (auto* box = d->findChild<QLineEdit*>("fileNameEdit")) box->setText(QString::fromLatin1(file));
      QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    ClickNode(form, node);
    QCoreApplication::processEvents();
    return folder;
  };
  const std::string examples = std::filesystem::canonical(GetTumourExamplesFolder()).string();
  EXPECT_EQ(openFromNode(form->ReadCountsFileNode, "Tumour_Read_Counts.txt"), examples);
  ASSERT_EQ(Messages(), "");
  EXPECT_EQ(Status(form), "Columns: 13, Rows: 49, ShowCounts: True");
  EXPECT_EQ(form->ReadCountsFileNode->child(0)->text(0).toStdString(), "Tumour_Read_Counts.txt");
  EXPECT_EQ(openFromNode(form->CnvFileNode, "Tumour_Copy_Numbers.txt"), examples);
  ASSERT_EQ(Messages(), "");
  ASSERT_TRUE(form->HasCnvData());
  EXPECT_EQ(form->CnvDrawGrid->model()->rowCount(), 49);
  EXPECT_EQ(form->CnvDrawGrid->model()->columnCount(), 7);

  ClickNode(form, form->TumorTreeNode);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return form->TumorTreeWindow || !Messages().empty(); }, 60000));
  ASSERT_NE(form->TumorTreeWindow, nullptr) << Messages();
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 20000));
  auto* tree = qobject_cast<TTreeViewForm*>(form->TumorTreeWindow.data());
  ASSERT_NE(tree, nullptr);
  // The drawn root's two sides: the normal genome alone, and the tumour's regions.
  TTreeBox* box = tree->CurrentTreeBox();
  std::string shown;
  box->GetNewickTree(false, shown);
  ASSERT_NE(box->Root, nullptr);
  ASSERT_NE(box->Root->des1, nullptr);
  const TNode* normal =
      box->Root->des1->otu && box->Root->des1->name == "Normal" ? box->Root->des1 : box->Root->des2;
  ASSERT_NE(normal, nullptr) << shown;
  EXPECT_TRUE(normal->otu && normal->name == "Normal") << shown;
  EXPECT_FALSE(box->isRooted) << "a neighbour-joining tree stays unrooted, drawn from its outgroup";

  // Infer Clones: the results (the tumour tree) are not saved.
  RecordingUI().QueueAnswer(mrNo);
  AcceptModuleOptions();
  SetSessionTestMode(true);
  ClickNode(form, form->InferClonesNode);
  SetSessionTestMode(false);
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] { return Messages().find("returned failure") != std::string::npos; }, 120000))
      << Messages();
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 20000));
  EXPECT_NE(Messages().find("dialog: The Ostrivane analysis returned failure: need to replace this with "
                            "TCloneFrequecyComputer version"),
            std::string::npos)
      << Messages();
  EXPECT_EQ(ModuleDialogs, 1);
  EXPECT_EQ(ActiveData().GetDataFileBaseName(), "candidate_clones");
  ASSERT_NE(SeqDataExplorer(), nullptr);
  EXPECT_TRUE(SeqDataExplorer()->isVisible());
}

}  // namespace
}  // namespace kest
