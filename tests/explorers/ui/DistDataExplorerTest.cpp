// The distance data explorer opened from the main window on real files: the grid, selection clicks,
// search, row moves, averages into the results window, exports read back and data sessions.
#include "explorers/ui/DistDataExplorer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/KestMainForm.h"
#include "core/ExcelWrite.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/IniPropStorage.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/VersionInfo.h"
#include "core/ui/InnerForm.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/SynMemo.h"
#include "data/D_InputDistData.h"
#include "data/DistExportOptions.h"
#include "explorers/DistExplorerRules.h"
#include "explorers/ui/DistDataGrid.h"
#include "explorers/ui/EditorForm.h"
#include "formats/DataActivation.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "results/ui/OutputMatrixDlg.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"
#include "support/ScopedSetting.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::RecordingUI;

// An empty Group marks a taxon without a group; its label is then written without the _{...} part.
struct TTaxon {
  std::string Name, Group;
};

// A native lower-left distance file; a negative value is written as missing.
fs::path WriteDistanceFile(const fs::path& file, const std::vector<TTaxon>& taxa,
                           const std::vector<std::vector<double>>& rows) {
  // Only the entries below the diagonal of rows are read, so the diagonal and the upper half may
  // hold anything; rows needs at least as many rows as there are taxa.
  std::ostringstream out;
  out << "#kest\n!Title Explorer test;\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=" << taxa.size()
      << ";\n";
  for (const TTaxon& t : taxa) out << "#" << t.Name << (t.Group.empty() ? "" : "_{" + t.Group + "}") << "\n";
  // The first taxon has no line of its own in a lower-left matrix, so line i carries i values.
  // Three taxa with distances 0.5, 1.5 and 2.5 give "0.500000" and then "1.500000 2.500000".
  for (std::size_t i = 1; i < taxa.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (j) out << " ";
      // Written values are rounded to six decimals, which is why tests that need exact numbers
      // read them back from the loaded data and not from the source table.
      if (rows[i][j] < 0)
        out << "?";
      else
        out << Format("%.6f", rows[i][j]);
    }
    out << "\n";
  }
  test::WriteFileBytes(file, out.str());
  return file;
}

// The taxa and distances of make_group_means.R (tests/data/distdata); t8 is to be unchecked.
fs::path GroupMeansFile(const fs::path& dir, bool oneGroup = false) {
  // The input holds a taxon count n, then a name, a group and a used flag for each taxon, then n
  // by n distance cells, separated by white space.
  std::ifstream in(test::DataPath("distdata/groupmeans_input.txt"));
  int n = 0;
  in >> n;
  std::vector<TTaxon> taxa(static_cast<std::size_t>(n));
  for (TTaxon& t : taxa) {
    // The flag is read just to step over its column. It does not reach the written file, so a test
    // that needs t8 off has to click its check.
    int used = 0;
    in >> t.Name >> t.Group >> used;
    // "-" stands for no group in the input. With oneGroup the next line puts even these taxa into
    // group A, so the order of the two lines matters.
    if (t.Group == "-") t.Group.clear();
    if (oneGroup) t.Group = "A";
  }
  std::vector<std::vector<double>> rows(static_cast<std::size_t>(n), std::vector<double>(n));
  for (auto& row : rows)
    for (double& v : row) {
      // Each cell is read as text first: extracting "?" straight into a double would put the
      // stream into its failed state and leave the remaining cells unread.
      std::string cell;
      in >> cell;
      v = cell == "?" ? -1.0 : StrToFloat(cell);
    }
  // The two variants get different file names, so a test can open both from the same folder
  // without overwriting the first.
  return WriteDistanceFile(dir / (oneGroup ? "onegroup.kst" : "groupmeans.kst"), taxa, rows);
}

// Keys are the kind followed by the group indices without a separator: a line "between 2 1 0.5" is
// stored under "between21". This stays unambiguous while group indices have one digit. Lookups in
// the pair tests use the larger index first.
std::map<std::string, double> ExpectedMeans() {
  std::map<std::string, double> expected;
  std::ifstream in(test::DataPath("distdata/groupmeans_expected.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string kind, a, b, v;
    ls >> kind >> a;
    if (kind == "group") continue;
    // An overall line has no group index, so the second field, already read into a, is the value
    // itself.
    if (kind == "overall") {
      expected[kind] = StrToFloat(a);
      continue;
    }
    // A within line names one group and a pair line names two; reading b for a within line would
    // swallow its value.
    if (kind != "within") ls >> b;
    ls >> v;
    // NA becomes the exact MissingDistance constant, so the averages test can recognise it with a
    // plain comparison.
    expected[kind + a + b] = v == "NA" ? MissingDistance : StrToFloat(v);
  }
  return expected;
}

// Returns the first visible results window, or null when none is visible. The order among several
// is not fixed, so tests close one result before they ask for the next.
TDisplayMatrixDlg* ResultWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TDisplayMatrixDlg*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// Pixels close to a colour (text is smoothed) inside a grid cell as the grid paints it.
int PixelsOf(TDistDataGrid* grid, int col, int row, const QColor& colour) {
  // The grab renders the viewport afresh, so the count reflects the grid's present state without
  // waiting for a paint event.
  const QImage image = grid->viewport()->grab().toImage();
  const QRect r = grid->CellRect(col, row);
  int count = 0;
  // The outermost pixels of the cell are left out, which keeps grid lines from counting. A pixel
  // counts when its three channel differences add up to less than 90: (230, 30, 20) is 75 away
  // from pure red and counts, (200, 30, 30) is 115 away and does not.
  for (int y = r.top() + 1; y < r.bottom(); ++y)
    for (int x = r.left() + 1; x < r.right(); ++x)
      if (const QColor c = image.pixelColor(x, y); std::abs(c.red() - colour.red()) +
                                                       std::abs(c.green() - colour.green()) +
                                                       std::abs(c.blue() - colour.blue()) <
                                                   90)
        ++count;
  return count;
}

// Names come in display order, so a sort or a row move shows up here. A distance data set must be
// open, because the data pointer is used without a check.
std::vector<std::string> DisplayedNames() {
  std::vector<std::string> names;
  const TD_InputDistdata* d = D_InputDistData();
  for (int i = 0; i < d->DispTaxaList->Count(); ++i) {
    std::string name;
    d->GetDisplayedTaxonName(i, name);
    names.push_back(name);
  }
  return names;
}

// Stands in for the system's browser: keeps the addresses handed to it.
class TUrlRecorder : public QObject {
  Q_OBJECT

 public:
  // QDesktopServices calls the handler by its slot name, so Record has to remain a slot under
  // exactly this name, and the class needs Q_OBJECT.
  TUrlRecorder() {
    for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(scheme, this, "Record");
  }
  ~TUrlRecorder() override {
    // The handlers are registered for the whole process, so they are taken back with the object
    // and a later test does not inherit them.
    for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  std::vector<std::string> Urls;

 public slots:
  void Record(const QUrl& url) { Urls.push_back(url.toString().toStdString()); }
};

// Texts keep their "&" accelerator marks. Separators are dropped, so an index into this list
// matches an index into menu->actions() only as far as no separator comes before it.
std::vector<std::string> MenuTexts(QMenu* menu) {
  std::vector<std::string> texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts.push_back(a->text().toStdString());
  return texts;
}

// The text must match exactly, with its "&" mark. The result is null when no item has it.
QAction* MenuItem(QMenu* menu, const std::string& text) {
  for (QAction* a : menu->actions())
    if (a->text().toStdString() == text) return a;
  return nullptr;
}

// Opens the menu as a click on its title would, so that it rebuilds itself (as it shows, within the
// popup call), and closes it again.
void PopUpAndClose(QMenu* menu) {
  // Unlike exec(), popup() returns at once, so the menu can be hidden on the next line without a
  // nested event loop.
  menu->popup(QPoint(10, 10));
  menu->hide();
}

// Blank lines at the end are dropped and those in between are kept, so two texts that differ just
// in trailing line ends compare as equal.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Each test gets its own main window, temporary folder and set of registrations. Open() gives the
// explorer; ClickCheck() and AcceptExport() act on it or on its dialog. The registrations and
// hooks outlast the fixture object unless TearDown undoes them.
class DistDataExplorerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallDataFileOpener();
    RegisterTaxaGpsDlg();
    RegisterDistDataExplorer();
    RegisterTextEditor(&Form);
    // The hook notes the path and reports success, so no outside application is started. It
    // captures this fixture and therefore must be cleared before the fixture goes.
    SetOpenFileWithDefaultAppHook([this](const std::string& f, std::string&) {
      Opened.push_back(f);
      return true;
    });
    Form.show();
    Form.AnalyzeBtnClick();
    Dir = test::MakeTempDir("distexplorer");
  }
  // The data are closed while the explorer opener and the editor are still registered; the
  // registrations go afterwards, and the editor's goes last, once the leftover windows are hidden
  // and the posted deletions have run.
  void TearDown() override {
    SetOpenFileWithDefaultAppHook(nullptr);
    SetHelpBrowserOpener({});
    ActiveData().CloseActiveData();
    RegisterDistExplorerOpener(nullptr);
    RegisterDataWindowFactory(adoTaxaGpsDlg, nullptr);
    // Hidden, not closed: closing the editor would ask about its unsaved tabs.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->hide();
    // Objects given to deleteLater() wait for an event loop, and none runs between tests.
    // Delivering these events here keeps windows of this test from showing up among the top-level
    // widgets of the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UnregisterTextEditor();
    RecordingUI().Clear();
    // Stored window properties go with the test that made them.
    std::error_code ec;
    // The error code overload does not throw, so a test that stored no properties ends normally as
    // well.
    fs::remove(GetPrivateFilePath(kSessionIniFile), ec);
  }
  // The open-file command of the main window with the file chosen in its dialog.
  TV_DistDataExplorer* Open(const fs::path& file) {
    // The dialog handler has to be armed before the command is triggered, since a modal dialog
    // holds the trigger until it ends. Accepting is queued so that it runs from the dialog's own
    // event loop, after the file name has been set.
    test::WhenModal<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    Form.Action("OpenFileAction")->trigger();
    // The explorer may appear only after further events, so this waits up to ten seconds for it.
    // On a timeout the function returns whatever explorer is active, possibly null, which is why
    // callers assert on the result.
    test::ProcessEventsUntil([] { return ActiveDistDataExplorer() && ActiveDistDataExplorer()->isVisible(); },
                             10000);
    TV_DistDataExplorer* e = ActiveDistDataExplorer();
    if (e) QTest::qWaitForWindowExposed(e);
    return e;
  }
  // The row is a grid row, where row 0 is the heading: row 8 is the taxon at display index 7.
  // Eight pixels in from the left is the middle of a 16-pixel check.
  void ClickCheck(TV_DistDataExplorer* e, int row) {
    const QRect r = e->Grid()->CellRect(0, row);
    QTest::mouseClick(e->Grid()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
  }
  // The export dialog's OK, keeping the options it hands to the command.
  void AcceptExport(std::unique_ptr<TDistExportOptions>& options) {
    // This must be called before the command that opens the dialog, and the caller's pointer must
    // live until then. The pointer stays null if the dialog never comes up, so a later check for
    // null also proves that the dialog was shown.
    test::WhenModal<TOutputMatrixDlg>([&options](TOutputMatrixDlg* dlg) {
      options = dlg->GetExportOptions();
      QTest::mouseClick(dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
  }

  // UI is declared before Form so that it is built first and destroyed last; the main window never
  // exists without it.
  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  std::vector<std::string> Opened;
  fs::path Dir;
};

TEST_F(DistDataExplorerTest, OpeningAFileShowsTheLowerLeftMatrixAtFourDecimals) {
  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->windowTitle().toStdString(),
            VersionCaptionPrefix() + ": Distance Data Explorer (groupmeans.kst)");
  // Ten taxa plus the heading row and the label column give eleven each way.
  EXPECT_EQ(e->Grid()->RowCount(), 11);
  EXPECT_EQ(e->Grid()->ColCount(), 11);
  EXPECT_EQ(VS_DistDataExplorer()->Precision, 4);
  EXPECT_TRUE(e->ShowGpNamesItem->isChecked());
  EXPECT_EQ(e->RowLabel(2), "2. t2 {a}");
  EXPECT_EQ(e->GetTrayCaption(), "Distance Data Explorer (10)");
  // t4 has no distance to t1: red n/c in cell (1, 4); the others are black text, the upper right blank.
  EXPECT_GT(PixelsOf(e->Grid(), 1, 4, QColor(255, 0, 0)), 3);
  // Cell (1, 3) is the control for the red test above: it holds an ordinary distance, so red found
  // there would mean that the colour count itself is off.
  EXPECT_EQ(PixelsOf(e->Grid(), 1, 3, QColor(255, 0, 0)), 0);
  EXPECT_GT(PixelsOf(e->Grid(), 1, 3, QColor(0, 0, 0)), 3);
  EXPECT_EQ(PixelsOf(e->Grid(), 3, 1, QColor(0, 0, 0)), 0);
  bool missing = false;
  // Data indices start at 0 and leave out the headings: displayed taxa 2 and 0 are grid cell (1,
  // 3). The cell text ends in a blank, which the expected format repeats.
  const double d = D_InputDistData()->GetDisplayedDistance(2, 0, missing);
  EXPECT_EQ(DistCellText(d, missing, 4), Format("%.4f ", d));
  // The column holds the widest text with one more decimal.
  const QFontMetrics m = e->Grid()->fontMetrics();
  EXPECT_GE(e->Grid()->DefaultColWidth(), m.horizontalAdvance(QStringLiteral(" 0.00000 ")) + 6);
  // Explore Active Data brings the hidden window back.
  e->close();
  // Closing merely hides the window while the data stay open, so the pointer remains valid and the
  // command below shows the same object again.
  EXPECT_FALSE(e->isVisible());
  Form.Action("ExploreDataAction")->trigger();
  EXPECT_TRUE(e->isVisible());
}

TEST_F(DistDataExplorerTest, AveragesOfTheSelectedTaxaMatchR) {
  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  // The expected means leave t8 out, so it has to be unchecked before any average is taken.
  ClickCheck(e, 8);  // t8 off
  ASSERT_FALSE(D_InputDistData()->IsDisplayedTaxonUsed(7));
  EXPECT_TRUE(e->SelectionChanged);
  const auto expected = ExpectedMeans();

  RecordingUI().Clear();
  e->OverallItem->trigger();
  EXPECT_EQ(RecordingUI().LastText(), OverallAverageText(expected.at("overall"), 4));

  e->WithinGpsItem->trigger();
  TDisplayMatrixDlg* w = ResultWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), VersionCaptionPrefix() + ": Avg. distance within groups");
  ASSERT_EQ(w->Matrix()->NoOfGps, 4);
  // Group index a in the results window matches index a in the R output, which holds as long as
  // both number the groups alike.
  for (int a = 0; a < 4; ++a)
    EXPECT_NEAR(w->Matrix()->Values[a], expected.at("within" + std::to_string(a)), 1e-12) << a;
  // ResultWindow() returns the first visible window, so this one must be closed before the
  // between-group result is looked up.
  w->close();

  for (const auto& [item, kind] :
       {std::pair{e->BetweenGpsItem, std::string("between")}, {e->NetGpsItem, "net"}}) {
    item->trigger();
    w = ResultWindow();
    ASSERT_NE(w, nullptr);
    // Four groups give six pairs, read below the diagonal with a greater than b, just as the
    // expected keys are built: "between10", "between20", "between21" and so on.
    for (int a = 1; a < 4; ++a)
      for (int b = 0; b < a; ++b) {
        const double want = expected.at(kind + std::to_string(a) + std::to_string(b));
        const double got = w->Matrix()->DistMatrix[a][b];
        // A pair without any usable distance has no mean to compare. The code under test needs to
        // mark it as invalid, not to return a particular number.
        if (want == MissingDistance)
          EXPECT_FALSE(IsValidDistValue(got)) << kind << a << b;
        else
          EXPECT_NEAR(got, want, 1e-12) << kind << a << b;
      }
    w->close();
  }

  // The first data set has to go before the second file is opened, since the explorer belongs to
  // the active data.
  ActiveData().CloseActiveData();
  e = Open(GroupMeansFile(Dir, true));
  ASSERT_NE(e, nullptr);
  for (QAction* item : {e->BetweenGpsItem, e->NetGpsItem}) {
    RecordingUI().Clear();
    item->trigger();
    EXPECT_EQ(RecordingUI().LastText(), "At least two groups must be defined and selected.");
    // The refusal is a message and no window, so an empty result window would fail here.
    EXPECT_EQ(ResultWindow(), nullptr);
  }
  // A within-group mean needs no second group, so this command still works with a single one.
  e->WithinGpsItem->trigger();
  ASSERT_NE(ResultWindow(), nullptr);
  EXPECT_EQ(ResultWindow()->Matrix()->NoOfGps, 1);
}

TEST_F(DistDataExplorerTest, ExportsOpenTheDataSetsOwnTextAndTheWorkbookFollowsTheDisplayOrder) {
  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  ClickCheck(e, 8);  // t8 is left out of every export
  const std::pair<QToolButton*, uint8_t> presets[] = {
      {e->ExportCSVTBtn, defCsv}, {e->ExportTextTBtn, defText}, {e->ExportKestTBtn, defKest}};
  for (const auto& [button, format] : presets) {
    std::unique_ptr<TDistExportOptions> options;
    AcceptExport(options);
    // The editor does not exist before the first export, which counts as no pages. The page count
    // then has to grow by exactly one per export.
    const int pages = EditorForm() ? EditorForm()->PageCount() : 0;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(options, nullptr) << button->objectName().toStdString();
    EXPECT_EQ(options->ExportFormat, format);
    EXPECT_EQ(options->Precision, kFullPrecision);  // the shown 4 decimals stay offered
    ASSERT_NE(EditorForm(), nullptr);
    ASSERT_EQ(EditorForm()->PageCount(), pages + 1);
    const int page = EditorForm()->PageControl1->currentIndex();
    EXPECT_NE(EditorForm()->PageControl1->tabText(page).toStdString().find("Distance Data"),
              std::string::npos);
    options->Title = "Explorer test";  // the data's own title, which the explorer passes on
    // The expected text is produced by the data set itself from the very options the dialog handed
    // over, so the test checks that the explorer passes them on unchanged and does not repeat the
    // format rules.
    const auto want = D_InputDistData()->ExportDistances(*options);
    std::vector<std::string> lines;
    // The lines are copied and stripped of blank ones at the end, the same way Split() treats the
    // editor's text.
    for (int i = 0; i < want->Count(); ++i) lines.push_back((*want)[i]);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Nine taxa are still checked, so any of the formats needs at least nine lines.
    ASSERT_GE(lines.size(), 9u);
    if (format == defKest) EXPECT_EQ(lines[1], "!Title: Explorer test;");
    EXPECT_EQ(Split(EditorForm()->InnerFormOfPage(page)->SynMemo1->toPlainText().toStdString()), lines)
        << button->objectName().toStdString();
  }

  // Sorted by name: t1 t10 t2 ... t9, without t8.
  e->ByNameItem->trigger();
  EXPECT_TRUE(e->DisplayChanged);
  std::unique_ptr<TDistExportOptions> options;
  // The workbook goes where the user says, not into the private folder that goes with the program.
  AcceptExport(options);
  // The answer to the save question must be queued before the click. The name is given without an
  // extension, and the program is expected to add .xlsx.
  RecordingUI().QueueSaveFile((Dir / "sorted").string());
  QTest::mouseClick(e->ExportXLTBtn, Qt::LeftButton);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->ExportFormat, defXlsx);
  // Comparing with a list of one entry also shows that the three text exports before went to the
  // editor and not to an outside application.
  ASSERT_EQ(Opened, std::vector<std::string>{(Dir / "sorted.xlsx").string()});
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // Error output is joined to the normal output, so that a failing script leaves its message in
  // the text shown by the assertion on its exit code.
  const std::string cmd =
      python + " '" + test::DataPath("results/readback.py").string() + "' xlsx '" + Opened[0] + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[65536];
  // The pipe is read to its end before pclose(), so the script cannot block on a full pipe while
  // this side waits for it to finish.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ASSERT_EQ(pclose(p), 0) << out;
  // One pair a row: first taxon, second taxon, distance; names carry their group as metadata.
  const json book = json::parse(out);
  // The reader delivers loose cells with row and column numbers. Nested ordered maps bring them
  // back into row order, on which the order of names below depends.
  std::map<int, std::map<int, json>> cells;
  for (const auto& c : book[0]["cells"]) cells[c["r"].get<int>()][c["c"].get<int>()] = c["v"];
  std::vector<std::string> names;
  // "t2_{a}" becomes "t2". Without "_{" the search gives npos and substr returns the whole name,
  // which covers taxa without a group.
  const auto bare = [](const std::string& v) { return v.substr(0, v.find("_{")); };
  const TAllOtuInfo& taxa = *D_InputDistData()->OtuInfos;
  int pairs = 0;
  for (auto& [r, row] : cells) {
    if (r == 0) continue;
    const std::string a = bare(row[0].get<std::string>()), b = bare(row[1].get<std::string>());
    // Names are collected at their first appearance, so the list ends up in the order in which the
    // workbook introduces the taxa and reveals whether it followed the sorted display.
    for (const std::string& name : {a, b})
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    // Distances are indexed by the taxon's Id and not by its place on screen, so the lookup stays
    // right after the sort by name.
    const double d = taxa.FindByName(a)->Distances()[taxa.FindByName(b)->Id];
    if (d < 0)
      EXPECT_EQ(row[2], "n/c") << a << " " << b;
    else
      EXPECT_DOUBLE_EQ(row[2].get<double>(), d) << a << " " << b;
    ++pairs;
  }
  // Nine taxa give 36 pairs; a duplicate or a leftover pair with t8 would change the count.
  EXPECT_EQ(pairs, 9 * 8 / 2);
  EXPECT_EQ(names, (std::vector<std::string>{"t1", "t10", "t2", "t3", "t4", "t5", "t6", "t7", "t9"}));
}

TEST_F(DistDataExplorerTest, SearchMarksTheFoundTaxonAndARowMoveKeepsIt) {
  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  e->FindFirstAction->trigger();  // an empty box: the bar shows, nothing is said
  EXPECT_TRUE(e->SearchPanel->isVisible());
  EXPECT_TRUE(RecordingUI().Log().empty());
  // The query matches the number in front of a label such as "2. t2 {a}". FoundRow counts taxa
  // from 0 and the grid counts rows from 1 below its heading, so the hit is FoundRow 2 and focus
  // row 3.
  QTest::keyClicks(e->SearchEdit, "3.");
  QTest::keyClick(e->SearchEdit, Qt::Key_Return);
  ASSERT_EQ(e->FoundRow, 2);
  EXPECT_EQ(e->Grid()->FocusRow(), 3);
  const QColor aqua(0, 255, 255);
  // A find colours the row label, the column heading and the distances of the found taxon. The
  // count of zero one row up shows that the colour stays within that row.
  EXPECT_GT(PixelsOf(e->Grid(), 0, 3, aqua), 20);
  EXPECT_GT(PixelsOf(e->Grid(), 3, 0, aqua), 20);
  EXPECT_GT(PixelsOf(e->Grid(), 1, 3, aqua), 20);  // its row of distances
  EXPECT_EQ(PixelsOf(e->Grid(), 1, 2, aqua), 0);

  // Drag the label of row 3 to row 1.
  QWidget* vp = e->Grid()->viewport();
  const QPoint from = e->Grid()->CellRect(0, 3).center(), to = e->Grid()->CellRect(0, 1).center();
  QTest::mousePress(vp, Qt::LeftButton, {}, from);
  // The move event is built by hand because it has to report the left button as held down, for
  // which QTest::mouseMove has no parameter.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), vp->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(vp, &move);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
  EXPECT_EQ(DisplayedNames()[0], "t3");
  // The mark belongs to the taxon and not to the position: t3 moves from index 2 to index 0, and
  // FoundRow follows it.
  EXPECT_EQ(e->FoundRow, 0);
  EXPECT_TRUE(e->DisplayChanged);
  EXPECT_GT(PixelsOf(e->Grid(), 0, 1, aqua), 20);

  // Find Next from the found row wraps after asking; "No" keeps the search where it is.
  RecordingUI().Clear();
  // The question about wrapping is modal, so its answer has to be in the queue before Find Next
  // runs.
  RecordingUI().QueueAnswer(mrNo);
  e->FindNextAction->trigger();
  ASSERT_FALSE(RecordingUI().Log().empty());
  EXPECT_EQ(RecordingUI().Log()[0].Text,
            "Query \"3.\" not found. Do you want to go to the top and search again?");
  // After a declined wrap there is no found taxon any more, which is shown by -1.
  EXPECT_EQ(e->FoundRow, -1);

  // Braces find only grouped taxa while group names show.
  e->SearchEdit->setText("{");
  e->FindFirstAction->trigger();
  EXPECT_EQ(e->FoundRow, 0);  // t3 {A}
  // Switching group names off removes the braces from the labels, so the same query that found t3
  // now finds nothing. Find First already starts at the top, hence a plain message without the
  // offer to wrap.
  e->ShowGpNamesItem->trigger();
  RecordingUI().Clear();
  e->FindFirstAction->trigger();
  EXPECT_EQ(e->FoundRow, -1);
  EXPECT_EQ(RecordingUI().LastText(), "Query \"{\" not found.");
}

TEST_F(DistDataExplorerTest, PrecisionButtonsStopAtTheirLimitsAndZeroRoundsHalvesToEven) {
  const std::vector<TTaxon> taxa = {{"a", ""}, {"b", ""}, {"c", ""}};
  TV_DistDataExplorer* e =
      Open(WriteDistanceFile(Dir / "halves.kst", taxa, {{0, 0.5, 1.5}, {0.5, 0, 2.5}, {1.5, 2.5, 0}}));
  ASSERT_NE(e, nullptr);
  // Precision starts at 4, so six clicks reach 10 and the other six land on a disabled button.
  for (int i = 0; i < 12; ++i) QTest::mouseClick(e->IncPrecisionSBtn, Qt::LeftButton);
  EXPECT_EQ(VS_DistDataExplorer()->Precision, 10);
  EXPECT_FALSE(e->IncPrecisionSBtn->isEnabled());
  // The method is called directly here, past the disabled button, so the lower limit has to hold
  // in ChangePrecision itself: ten calls lead from 10 to 0 and the last two change nothing.
  for (int i = 0; i < 12; ++i) e->ChangePrecision(false);
  EXPECT_EQ(VS_DistDataExplorer()->Precision, 0);
  EXPECT_FALSE(e->DecPrecisionSBtn->isEnabled());
  EXPECT_TRUE(e->DisplayChanged);
  bool missing = false;
  // With halves rounded to even, 0.5 shows as "0 " and 1.5 as "2 ". Rounding halves up would give
  // "1 " for the first.
  EXPECT_EQ(DistCellText(D_InputDistData()->GetDisplayedDistance(1, 0, missing), missing, 0), "0 ");
  EXPECT_EQ(DistCellText(D_InputDistData()->GetDisplayedDistance(2, 0, missing), missing, 0), "2 ");
  // Two of three taxa left: neither may go.
  ClickCheck(e, 3);
  // With c unchecked, a and b are the minimum of two. The click on a that follows must leave its
  // check as it was and explain why.
  ASSERT_FALSE(D_InputDistData()->IsDisplayedTaxonUsed(2));
  RecordingUI().Clear();
  ClickCheck(e, 1);
  EXPECT_TRUE(D_InputDistData()->IsDisplayedTaxonUsed(0));
  EXPECT_EQ(RecordingUI().LastText(), "Sorry, at least two taxa must be selected at all times.");
}

TEST_F(DistDataExplorerTest, ASavedSessionReopensWithItsGroupNamesSelectionDisplayAndPrecision) {
  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  ClickCheck(e, 8);
  e->ShowSelTaxaItem->trigger();
  // Nine checked taxa plus the heading row remain once unchecked taxa are hidden.
  EXPECT_EQ(e->Grid()->RowCount(), 10);
  QTest::mouseClick(e->IncPrecisionSBtn, Qt::LeftButton);
  QTest::mouseClick(e->IncPrecisionSBtn, Qt::LeftButton);
  // The upper-case ending does not count as the session extension, so the program appends its own
  // and the file is called saved.KDSX.kdsx.
  const fs::path chosen = Dir / "saved.KDSX";
  test::WhenModal<QFileDialog>([chosen](QFileDialog* d) {
    d->selectFile(QString::fromStdString(chosen.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  e->SaveSessionItem->trigger();
  const fs::path saved = Dir / "saved.KDSX.kdsx";
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return fs::exists(saved); }));

  // The changed selection makes closing the data offer a session.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrNo);
  // True means that closing may go on. Declining to save is such an answer, so the result is true
  // although no session was written.
  EXPECT_TRUE(ActiveData().AskToSaveDataSession());
  ASSERT_FALSE(RecordingUI().Log().empty());
  EXPECT_NE(RecordingUI().Log()[0].Text.find("Your data subset selection can be preserved"),
            std::string::npos);
  ActiveData().CloseActiveData();
  // The explorer goes away with its data, so the old pointer must not be used until Open()
  // supplies a new one.
  EXPECT_EQ(ActiveDistDataExplorer(), nullptr);

  e = Open(saved);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->windowTitle().toStdString(),
            VersionCaptionPrefix() + ": Distance Data Explorer (saved.KDSX.kdsx)");
  EXPECT_TRUE(e->ShowGpNamesItem->isChecked());
  EXPECT_TRUE(e->ShowSelTaxaItem->isChecked());
  // The default of 4 was raised by two clicks before saving.
  EXPECT_EQ(VS_DistDataExplorer()->Precision, 6);
  EXPECT_EQ(e->Grid()->RowCount(), 10);
  EXPECT_EQ(e->RowLabel(2), "2. t2 {a}");
  // Restoring the stored selection and view must not itself count as a change by the user;
  // otherwise a session just opened would ask to be saved again.
  EXPECT_FALSE(e->SelectionChanged);
  EXPECT_FALSE(e->DisplayChanged);
  // A session's own data close without a question while nothing changed.
  RecordingUI().Clear();
  EXPECT_TRUE(ActiveData().AskToSaveDataSession());
  EXPECT_TRUE(RecordingUI().Log().empty());
}

TEST_F(DistDataExplorerTest, TheWindowsMenuListsTheOtherOpenWindowsAndBringsThemBack) {
  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  e->WithinGpsItem->trigger();
  TDisplayMatrixDlg* results = ResultWindow();
  ASSERT_NE(results, nullptr);
  // Hidden, not closed: a hidden window still belongs in the list, and bringing it back is what
  // the menu item is tested for.
  results->hide();
  Form.hide();

  // The menu fills itself as it shows, so it has to be opened before its items are read, and
  // opened again after windows come or go.
  PopUpAndClose(e->WindowsMenu);
  const std::vector<std::string> items = MenuTexts(e->WindowsMenu);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "&Main Form");
  EXPECT_EQ(items[1].find("Distance Data Explorer"), std::string::npos) << "the explorer leaves itself out";
  // The main window lists the explorer by its taxa count.
  PopUpAndClose(Form.WindowsMenu());
  EXPECT_NE(MenuItem(Form.WindowsMenu(), "Distance Data Explorer (10)"), nullptr);

  e->WindowsMenu->actions()[1]->trigger();
  EXPECT_TRUE(results->isVisible());
  MenuItem(e->WindowsMenu, "&Main Form")->trigger();
  EXPECT_TRUE(Form.isVisible());

  // A closed results window leaves the list at the next opening.
  results->close();
  // Closing may leave the deletion of the window posted for later. Delivering it now makes sure
  // that the menu is rebuilt from windows that still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  PopUpAndClose(e->WindowsMenu);
  EXPECT_EQ(MenuTexts(e->WindowsMenu), std::vector<std::string>{"&Main Form"});
}

TEST_F(DistDataExplorerTest, F1OpensThePageOfTheHighlightedItemOrOfTheWindow) {
  std::vector<std::string> pages;
  // The opener refers to this test's local list and is replaced by an empty one in TearDown.
  SetHelpBrowserOpener([&pages](const std::string& page) { pages.push_back(page); });
  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  // The expected address is built with the program's own lookup, so the test fixes which context
  // applies and stays independent of the addresses.
  const auto page = [](int context) { return HelpPageAddress(HelpTopicForContext(context)); };

  e->Grid()->setFocus();
  QTest::keyClick(e->Grid(), Qt::Key_F1);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], page(3538));

  // An item's own context, then its menu's; items of a menu without one take the window's.
  const struct {
    QAction* Item;
    int Context;
  } cases[] = {{e->WithinGpsItem, 3541},      {e->ExportItem, 3539}, {e->SaveSessionItem, 3539},
               {e->EditTaxaGroupsItem, 3012}, {e->ByNameItem, 3540}, {e->ShowGpNamesItem, 3540},
               {e->FindNextAction, 3538}};
  for (const auto& c : cases) {
    EXPECT_EQ(e->HelpContextOf(c.Item), c.Context) << c.Item->text().toStdString();
    QMenu* menu = nullptr;
    // An action can sit in a toolbar as well as in a menu, so its associated objects are filtered
    // for the menu that has to be opened.
    for (QObject* o : c.Item->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(20, 20));
    // Highlighting the item makes it the one that F1 asks about; no mouse movement is needed.
    menu->setActiveAction(c.Item);
    pages.clear();
    QTest::keyClick(menu, Qt::Key_F1);
    menu->hide();
    // Exactly one page proves that the key was not handled twice, once by the menu and once more
    // by the window behind it.
    ASSERT_EQ(pages.size(), 1u) << c.Item->text().toStdString();
    EXPECT_EQ(pages[0], page(c.Context)) << c.Item->text().toStdString();
  }
  pages.clear();
  e->HelpContentsItem->trigger();
  EXPECT_EQ(pages, std::vector<std::string>{page(3538)});
}

TEST_F(DistDataExplorerTest, AskKestAssistantHandsTheAssistantsPageToTheBrowser) {
  TUrlRecorder browser;
  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  // Unset (the default), the command opens nothing.
  e->AskAssistantItem->trigger();
  EXPECT_TRUE(browser.Urls.empty());
  // The setting lasts for the scope of this object, so later tests find the command unset again.
  test::TScopedSetting address("KestAssistant/Address", "https://assistant.example.org/chat");
  e->AskAssistantItem->trigger();
  Form.Action("AskKestAssistantAction")->trigger();
  // The address appears twice because the explorer's item and the main window's action both lead
  // to it.
  EXPECT_EQ(browser.Urls, (std::vector<std::string>{"https://assistant.example.org/chat",
                                                    "https://assistant.example.org/chat"}));
}

TEST_F(DistDataExplorerTest, FontAndSessionFolderComeBackInTheNextExplorer) {
  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  QFont chosen = e->Grid()->font();
  // Five points more and bold make the font differ from the one an explorer starts with, so
  // finding it again later cannot be a coincidence.
  chosen.setPointSize(chosen.pointSize() + 5);
  chosen.setBold(true);
  test::WhenModal<QFontDialog>([chosen](QFontDialog* d) {
    d->setCurrentFont(chosen);
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  e->ChangeFontItem->trigger();
  // The font is read back from the grid and serves as the reference below, since the dialog may
  // return it with details that differ from the requested one.
  const QFont applied = e->Grid()->font();
  ASSERT_EQ(applied.pointSize(), chosen.pointSize());
  EXPECT_TRUE(e->DisplayChanged);

  const fs::path folder = Dir / "sessions";
  fs::create_directories(folder);
  test::WhenModal<QFileDialog>([folder](QFileDialog* d) {
    d->selectFile(QString::fromStdString((folder / "kept.kdsx").string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  EXPECT_TRUE(e->SaveSession());
  // The answer is ready in case closing asks about the view change made by the font.
  RecordingUI().QueueAnswer(mrNo);
  ActiveData().CloseActiveData();

  // A distance file, not the session: the font comes from the stored properties alone.
  e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Grid()->font().toString(), applied.toString());
  EXPECT_EQ(VS_DistDataExplorer()->GridFont.Size, chosen.pointSize());
  QString shownFolder;
  test::WhenModal<QFileDialog>([&shownFolder](QFileDialog* d) {
    // The folder has to be read while the dialog is open. Rejecting it leaves the data unsaved,
    // and SaveSession() reports that as false.
    shownFolder = d->directory().absolutePath();
    QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
  });
  EXPECT_FALSE(e->SaveSession());
  // The temporary folder can be reached through a symbolic link, so the expected side is resolved
  // first. canonical() needs an existing path, which is why the folder was created above.
  EXPECT_EQ(fs::path(shownFolder.toStdString()), fs::canonical(folder));
}

TEST_F(DistDataExplorerTest, ChecksGrowOnAScreenOfOneAndAHalfTimesTheDesignResolution) {
  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->CheckImageSize(), 16);
  // These sizes at the design resolution are kept to compare with the growth and, at the end, with
  // the way back.
  const int narrow = e->Grid()->LabelColWidth(), low = e->Grid()->DefaultRowHeight();
  // 24 pixels in lies past a 16-pixel check, on the label: no toggle.
  const auto clickAt = [e](int row, int x) {
    const QRect r = e->Grid()->CellRect(0, row);
    QTest::mouseClick(e->Grid()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + x, r.center().y()));
  };
  clickAt(5, 24);
  EXPECT_TRUE(D_InputDistData()->IsDisplayedTaxonUsed(4));

  e->ChooseCheckImages(1.5 * kDesignPixelsPerInch);
  // At 1.5 times the design resolution the check goes straight from 16 to 32 pixels and not to 24.
  EXPECT_EQ(e->CheckImageSize(), 32);
  // The label column grows by just the extra width of the image, 32 - 16 = 16, so the room for the
  // names stays the same.
  EXPECT_EQ(e->Grid()->LabelColWidth(), narrow + 16);
  EXPECT_GE(e->Grid()->DefaultRowHeight(), 34);
  // The sizing that follows a change of precision keeps the rows high enough for the images.
  QTest::mouseClick(e->IncPrecisionSBtn, Qt::LeftButton);
  EXPECT_GE(e->Grid()->DefaultRowHeight(), 34);
  // The same 24 pixels that lay on the label before are now inside the 32-pixel check, so this
  // click does toggle the taxon.
  clickAt(5, 24);
  EXPECT_FALSE(D_InputDistData()->IsDisplayedTaxonUsed(4));
  e->ChooseCheckImages(kDesignPixelsPerInch);
  EXPECT_EQ(e->CheckImageSize(), 16);
  EXPECT_EQ(e->Grid()->LabelColWidth(), narrow);
  EXPECT_EQ(e->Grid()->DefaultRowHeight(), low);
}

TEST_F(DistDataExplorerTest, TheMainWindowsExportAndTaxaCommandsActOnTheExplorer) {
  RecordingUI().Clear();
  Form.Action("ExportDataAction")->trigger();
  // The message may come only after further events have run, so the test waits up to two seconds
  // for something to be logged.
  test::ProcessEventsUntil([] { return !RecordingUI().Log().empty(); }, 2000);
  EXPECT_EQ(RecordingUI().LastText(), "Nothing to export, as no data sets are active.");
  Form.Action("SelectTaxaGroupAction")->trigger();
  EXPECT_EQ(RecordingUI().LastText(), "Please load a data file to select taxa/groups.");

  TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
  ASSERT_NE(e, nullptr);
  // The window is hidden on purpose: the export command of the main window is expected to bring it
  // back, which is checked after the dialog.
  e->close();
  // No preset: the dialog shows its own first choice; CSV is chosen in it.
  std::string shown, fresh;
  std::unique_ptr<TDistExportOptions> options;
  test::WhenModal<TOutputMatrixDlg>([&](TOutputMatrixDlg* dlg) {
    shown = dlg->OutputFormatComboBox->currentText().toStdString();
    // A second dialog without a preset supplies the format that a fresh one offers. Comparing with
    // it avoids naming that format here.
    TOutputMatrixDlg own;
    own.Prepare();
    fresh = own.OutputFormatComboBox->currentText().toStdString();
    dlg->SelectCsvFormat();
    // The options are taken after CSV has been chosen and before OK ends the dialog. They also
    // serve as the signal that the wait below looks for.
    options = dlg->GetExportOptions();
    QTest::mouseClick(dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  const int pages = EditorForm() ? EditorForm()->PageCount() : 0;
  Form.Action("ExportDataAction")->trigger();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return options != nullptr; }, 5000));
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(shown, fresh);
  EXPECT_EQ(options->ExportFormat, defCsv);
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_EQ(EditorForm()->PageCount(), pages + 1);

  // Unchecking t2 in the taxa dialog reaches the explorer's grid.
  test::WhenModal<TTaxaGpsDlg>([](TTaxaGpsDlg* dlg) {
    QTreeWidgetItem* t2 = nullptr;
    // Taxa can sit beneath group nodes, so the search has to descend into the tree.
    for (QTreeWidgetItem* item :
         dlg->GroupTreeView->findItems(QStringLiteral("t2"), Qt::MatchExactly | Qt::MatchRecursive))
      t2 = item;
    ASSERT_NE(t2, nullptr);
    // The item's rectangle is empty or out of reach while it is collapsed or scrolled away, so it
    // is brought into view before the click position is worked out.
    dlg->GroupTreeView->scrollToItem(t2);
    const QRect r = dlg->GroupTreeView->visualItemRect(t2);
    QTest::mouseClick(dlg->GroupTreeView->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() + 8, r.center().y()));
    // Closing is put off to the next turn of the event loop, so that the handling of the click is
    // over before the dialog ends.
    QTimer::singleShot(0, dlg, [dlg] { dlg->CloseFormActionExecute(); });
  });
  Form.Action("SelectTaxaGroupAction")->trigger();
  EXPECT_FALSE(D_InputDistData()->OtuInfos->FindByName("t2")->IsUsed);
  // By the time the command returns, the change made in the dialog has been taken over and the
  // dirty flag is down again.
  EXPECT_FALSE(D_InputDistData()->OtuInfos->IsDirty);
  EXPECT_TRUE(e->SelectionChanged);
  EXPECT_EQ(VS_DistDataExplorer()->NoOfSelTaxa, 9);

  // Save Data Session goes through the explorer's own save dialog.
  const fs::path chosen = Dir / "from_main.kdsx";
  test::WhenModal<QFileDialog>([chosen](QFileDialog* d) {
    d->selectFile(QString::fromStdString(chosen.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  Form.Action("SaveDataAction")->trigger();
  EXPECT_TRUE(fs::exists(chosen));
}

// Each view change alone makes closing the data offer a session; sorting by distance to the first taxon
// and an untouched window do not.
TEST_F(DistDataExplorerTest, ViewChangesAloneOfferASessionWhenTheDataClose) {
  // Offers is both the expected DisplayChanged flag and whether closing asks; the loop checks the
  // two separately so that a failure shows which side broke.
  const struct {
    const char* Name;
    std::function<void(TV_DistDataExplorer*)> Change;
    bool Offers;
  } cases[] = {
      {"nothing", [](TV_DistDataExplorer*) {}, false},
      {"sort by name", [](TV_DistDataExplorer* e) { e->ByNameItem->trigger(); }, true},
      {"sort by group", [](TV_DistDataExplorer* e) { e->SortByGroupAction->trigger(); }, true},
      {"sort by distance", [](TV_DistDataExplorer* e) { e->SortByDistAction->trigger(); }, false},
      {"group names", [](TV_DistDataExplorer* e) { e->ShowGpNamesItem->trigger(); }, true},
      {"only selected", [](TV_DistDataExplorer* e) { e->ShowSelTaxaItem->trigger(); }, true},
      {"precision", [](TV_DistDataExplorer* e) { QTest::mouseClick(e->DecPrecisionSBtn, Qt::LeftButton); },
       true},
      {"row move", [](TV_DistDataExplorer* e) { e->MoveRow(3, 1); }, true},
  };
  for (const auto& c : cases) {
    // The file is opened anew for each case, so a change from the previous case cannot raise the
    // flag for the next.
    TV_DistDataExplorer* e = Open(GroupMeansFile(Dir));
    ASSERT_NE(e, nullptr) << c.Name;
    c.Change(e);
    // None of the changes touches a check, so a question asked on closing can come from the view
    // alone.
    EXPECT_FALSE(e->SelectionChanged) << c.Name;
    EXPECT_EQ(e->DisplayChanged, c.Offers) << c.Name;
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrNo);
    EXPECT_TRUE(ActiveData().AskToSaveDataSession()) << c.Name;
    EXPECT_EQ(!RecordingUI().Log().empty(), c.Offers) << c.Name;
    ActiveData().CloseActiveData();
  }
}

// Shift or Ctrl with an arrow pages by the visible count L; the focus keeps its place on the page.
TEST_F(DistDataExplorerTest, ShiftedArrowsPageAndTheLabelEdgeDragsWider) {
  std::vector<TTaxon> taxa;
  for (int i = 0; i < 40; ++i) taxa.push_back({"t" + std::to_string(i + 1), ""});
  // Equal distances will do, as this test is about scrolling; the diagonal values are not written
  // to the file.
  std::vector<std::vector<double>> rows(40, std::vector<double>(40, 0.25));
  TV_DistDataExplorer* e = Open(WriteDistanceFile(Dir / "forty.kst", taxa, rows));
  ASSERT_NE(e, nullptr);
  // The window is made small so that forty taxa fit neither way and the grid has something to
  // scroll.
  e->resize(520, 360);
  // The scroll bars come and go in posted events, and with them the grid's visible counts.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5000);
  TDistDataGrid* g = e->Grid();
  // The visible counts depend on the font and the scroll bars, so the expected positions below are
  // expressed through them and not as fixed numbers.
  const int lc = g->VisibleColCount(), lr = g->VisibleRowCount();
  ASSERT_GE(lc, 2);
  ASSERT_GE(lr, 2);
  // Columns start at 1 beside the label column and rows at 0. With five visible columns,
  // Shift+Right from left column 1 and focus 3 gives left column 6 and focus 7; with the focus on
  // column 1 it gives 6 and 6. Shift+Left from 6 and 7 returns to 1 and 3. At the first column the
  // page stays and the focus goes to column 1.
  const struct {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifier Modifier;
    int Left, Top, Col, Row;  // before
    int WantLeft, WantTop, WantCol, WantRow;
  } cases[] = {
      {"right, focus past the left column", Qt::Key_Right, Qt::ShiftModifier, 1, 0, 3, 5, 1 + lc, 0, 2 + lc,
       5},
      {"right, focus on the left column", Qt::Key_Right, Qt::ControlModifier, 1, 0, 1, 5, 1 + lc, 0, 1 + lc,
       5},
      {"left", Qt::Key_Left, Qt::ShiftModifier, 1 + lc, 0, 2 + lc, 5, 1, 0, 3, 5},
      {"left at the first column", Qt::Key_Left, Qt::ShiftModifier, 1, 0, 2, 5, 1, 0, 1, 5},
      {"down, focus on the top row", Qt::Key_Down, Qt::ShiftModifier, 1, 0, 2, 0, 1, lr, 2, lr},
      {"down, focus below the top row", Qt::Key_Down, Qt::ControlModifier, 1, 0, 2, 1, 1, lr, 2, lr},
      {"up", Qt::Key_Up, Qt::ShiftModifier, 1, lr, 2, lr + 1, 1, 0, 2, 2},
      {"up, focus on the top row", Qt::Key_Up, Qt::ShiftModifier, 1, lr, 2, lr, 1, 0, 2, 0},
  };
  for (const auto& c : cases) {
    // The focus is set before the scroll positions, so that any scrolling it brings along cannot
    // spoil the starting page; the two assertions confirm the start.
    g->SetFocusCell(c.Col, c.Row);
    g->SetLeftCol(c.Left);
    g->SetTopRow(c.Top);
    ASSERT_EQ(g->LeftCol(), c.Left) << c.Name;
    ASSERT_EQ(g->TopRow(), c.Top) << c.Name;
    QTest::keyClick(g, c.Key, c.Modifier);
    EXPECT_EQ(g->LeftCol(), c.WantLeft) << c.Name;
    EXPECT_EQ(g->TopRow(), c.WantTop) << c.Name;
    EXPECT_EQ(g->FocusCol(), c.WantCol) << c.Name;
    EXPECT_EQ(g->FocusRow(), c.WantRow) << c.Name;
  }
  // Paging moves the focus and the page but does not count as a change worth saving.
  EXPECT_FALSE(e->DisplayChanged);

  // The label column's right edge follows the mouse; the end of the drag is a view change.
  QWidget* vp = g->viewport();
  const int before = g->LabelColWidth();
  // The press lands two pixels inside the edge, yet the width is expected to grow by 40 and not by
  // 42: the edge takes the position of the mouse, not the distance travelled.
  const QPoint edge(before - 2, g->CellRect(0, 3).center().y()), wider(before + 40, edge.y());
  QTest::mousePress(vp, Qt::LeftButton, {}, edge);
  QMouseEvent move(QEvent::MouseMove, QPointF(wider), vp->mapToGlobal(QPointF(wider)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &move);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, wider);
  EXPECT_EQ(g->LabelColWidth(), before + 40);
  EXPECT_TRUE(e->DisplayChanged);

  // A dragged label that nears either end of the page scrolls it by two rows.
  ASSERT_GE(lr, 7);
  // Starting at row 10 leaves room to scroll in both directions.
  g->SetTopRow(10);
  const int h = g->DefaultRowHeight();
  // A height of k * h + h / 2 is the middle of the k-th row on the page, counted from 0. With row
  // 10 on top, k = 4 is grid row 14. The x of 20 lies beyond the 16-pixel check, so the press
  // takes hold of the label.
  const auto dragTo = [vp](int y) {
    QMouseEvent ev(QEvent::MouseMove, QPointF(20, y), vp->mapToGlobal(QPointF(20, y)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &ev);
  };
  QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(20, 4 * h + h / 2));  // grid row 14
  dragTo(4 * h + h / 2 + 2);                                             // the same row: nothing scrolls
  EXPECT_EQ(g->TopRow(), 10);
  // Direction counts as well as position: the mouse has to have moved to another row towards the
  // edge, and then the top goes from 10 to 8.
  dragTo(3 * h + h / 2);  // row 13, upwards near the top
  EXPECT_EQ(g->TopRow(), 8);
  dragTo((lr - 1) * h + h / 2);  // the last row of the page, downwards
  EXPECT_EQ(g->TopRow(), 10);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(20, (lr - 1) * h + h / 2));
}

// A 12-taxon matrix with groups, a found taxon and a missing value, for looking at.
TEST_F(DistDataExplorerTest, Screenshot) {
  // The fixed seed makes the picture repeatable from run to run with the same library.
  std::mt19937 random(12);
  std::uniform_real_distribution<double> value(0.02, 1.8);
  std::vector<TTaxon> taxa;
  const char* groups[] = {"Apes",    "Apes",    "Apes",    "Monkeys", "Monkeys", "",
                          "Rodents", "Rodents", "Rodents", "Bats",    "Bats",    ""};
  for (int i = 0; i < 12; ++i) taxa.push_back({"Taxon_" + std::to_string(i + 1), groups[i]});
  std::vector<std::vector<double>> rows(12, std::vector<double>(12, 0.0));
  for (int i = 1; i < 12; ++i)
    for (int j = 0; j < i; ++j) rows[i][j] = rows[j][i] = value(random);
  // Both halves are set to keep the table symmetric. Taxa 6 and 2, counted from 0, meet in grid
  // cell (3, 7), the one checked for red text below.
  rows[6][2] = rows[2][6] = -1;
  TV_DistDataExplorer* e = Open(WriteDistanceFile(Dir / "twelve.kst", taxa, rows));
  ASSERT_NE(e, nullptr);
  e->resize(1100, 420);
  e->SearchEdit->setText("taxon 5");  // the reader turns underscores into blanks
  e->FindFirstAction->trigger();
  ASSERT_EQ(e->FoundRow, 4);
  // The window was just resized and searched, so the red text is waited for before the picture is
  // taken; the count is printed if it never appears.
  EXPECT_TRUE(QTest::qWaitFor([&] { return PixelsOf(e->Grid(), 3, 7, QColor(255, 0, 0)) > 3; }, 5000))
      << PixelsOf(e->Grid(), 3, 7, QColor(255, 0, 0));
  test::Screenshot(*e, "dist_data_explorer.png");
  e->ChooseCheckImages(2 * kDesignPixelsPerInch);
  ASSERT_EQ(e->CheckImageSize(), 32);
  test::Screenshot(*e, "dist_data_explorer_large_checks.png");
  // A results window gives the Windows menu a second entry to show. The explorer is activated
  // again afterwards, because the new window may have taken its place in front.
  e->WithinGpsItem->trigger();
  e->activateWindow();
  e->WindowsMenu->popup(e->mapToGlobal(QPoint(200, 30)));
  // The extra wait is spent only when pictures are really wanted, so an ordinary test run is not
  // slowed down.
  if (std::getenv("KEST_SCREENSHOT_DIR")) QTest::qWait(20);  // the menu paints on its own time
  test::Screenshot(*e->WindowsMenu, "dist_data_explorer_windows_menu.png");
  e->WindowsMenu->hide();
}

}  // namespace
}  // namespace kest

#include "DistDataExplorerTest.moc"
