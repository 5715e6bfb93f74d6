/*
 * Plays a user with synthetic keys and clicks while a local server gives prepared replies, then
 * compares labels, grids, request paths, calibration commands and an exported workbook with exact
 * text. One fixture goes the whole way from the main form through a tree window to the calibration
 * editor; the other builds the time-search window alone around a map of two taxa and records what
 * it would import. Both keep one server per suite and reset it for each test. A reply must be
 * served before the search that asks for it, a modal handler set up before the click that opens
 * its dialog, and a search awaited before its results are read.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/KestMainForm.h"
#include "core/PrivateFolder.h"
#include "core/ui/QtTestUI.h"
#include "divtime/ui/CalibrationParamsDlg.h"
#include "external/ui/QuarvestFlatButton.h"
#include "external/ui/QuarvestSearchDlg.h"
#include "external/ui/QuarvestSearchFrame.h"
#include "formats/DataFileOpening.h"
#include "results/ui/WriteOutputDlg.h"
#include "shell/ActiveData.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/HttpsStandIn.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/Calibrations.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/TreeViewForm.h"

// The divergence-time service's windows as a user meets them: a tree opened from the main window, the
// calibration editor's Quarvest commands, the name search and the time search against the loopback
// stand-in, and the studies workbook read back.
namespace kest {
namespace {

namespace fs = std::filesystem;

// Tips end level: 6.4 + 2.1 and 5.0 + 3.5 both give 8.5. Pan and Gorilla are sisters, so their
// common ancestor is an inner node and not the root. The underscores are read as blanks, which is
// why the tests look tips up as "Pan troglodytes".
constexpr const char* kTree =
    "((Pan_troglodytes:6.4,Gorilla_gorilla:6.4):2.1,(Homo_sapiens:5.0,Mus_musculus:5.0):3.5);";
// The bounds are the confidence interval of the three-study reply, 7.5 to 9.3, written with eight
// decimals. The tip names have their blanks turned back into underscores.
constexpr const char* kExampleLine =
    "!MRCA='Pan_troglodytes-Gorilla_gorilla-split' TaxonA=Pan_troglodytes TaxonB=Gorilla_gorilla "
    "Distribution=uniform minTime=7.50000000 maxTime=9.30000000";

std::string Fixture(const char* name) {
  return test::ReadFileBytes(test::DataPath(std::string("external/quarvest/") + name));
}

// Replaces the text by keystrokes because setText does not emit textEdited, so handlers of user
// edits would not run.
void Type(QLineEdit* e, const QString& text) {
  e->setFocus();
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

// visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
// grid itself. The row must be scrolled into view.
void ClickRow(QTableWidget* grid, int row) {
  const QRect r = grid->visualRect(grid->model()->index(row, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// Both ends of a range are included: a selection of row 1 alone has top and bottom 1 and gives
// {1}. No selection gives an empty list.
std::vector<int> SelectedRows(QTableWidget* grid) {
  std::vector<int> rows;
  for (const auto& range : grid->selectedRanges())
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) rows.push_back(r);
  return rows;
}

template <class W>
W* Shown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<W*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// Runs a script on one file and returns what it printed. Error output goes to the same file, so a
// failed run shows its traceback in the test message.
std::string Python(const std::string& script, const fs::path& file) {
  const fs::path py = test::MakeTempDir("py") / "read.py";
  // The stream is a temporary that closes at the end of this statement, so the script is fully
  // written before the interpreter starts.
  std::ofstream(py) << script;
  const fs::path out = py.parent_path() / "out.txt";
  const std::string cmd =
      "/usr/bin/python3 " + py.string() + " " + file.string() + " > " + out.string() + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << test::ReadFileBytes(out);
  return test::ReadFileBytes(out);
}

// The workbook's sheets and rows as text: "sheet:" lines, then one line of cells joined by "|" per row.
std::string WorkbookText(const fs::path& file) {
  // Empty cells are printed as empty text, not dropped, so a column keeps its place between the
  // bars.
  return Python(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "for ws in wb.worksheets:\n"
      "    print(ws.title + ':')\n"
      "    for row in ws.iter_rows(values_only=True):\n"
      "        print('|'.join('' if v is None else str(v) for v in row))\n",
      file);
}

class QuarvestWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    std::error_code ec;
    // Settings saved by earlier runs would change what the windows show at first. The error code
    // keeps a missing folder from throwing.
    fs::remove_all(GetPrivateFilePath("Private/Ini/"), ec);
    setenv("KEST_QUARVEST_API_BASE", (server.Url + "api").c_str(), 1);
    // The key is the encoded path, with %20 for a blank, in the form the client sends it.
    server.Serve("api/names/Homo%20sapiens%20x", Fixture("names_three.json"));
    for (const char* id : {"9606", "9598", "9593"})
      server.Serve(std::string("api/taxon/") + id, Fixture((std::string("taxon_") + id + ".json").c_str()));
    server.Serve(kMrcaPath, Fixture("mrca_three_studies.json"));
    InstallTreePictureServices();
    RegisterTreeExplorer();
    InstallDataFileOpener();
    InstallQuarvestWindows();
    // Built last, after the server address, the file opener and the window factories are in place,
    // so that a tree opened from the form finds them.
    Form = std::make_unique<TKestForm>(QStringList{"kest"});
    Form->show();
  }
  // Takes things down from the outside in: tree windows, then the active data, then the main form.
  // Test mode is switched on just around each close, so the next test starts in the normal mode.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    // Windows that asked for deletion with deleteLater are destroyed here, before the data and the
    // form go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ActiveData().CloseActiveData();
    Form.reset();
    SetQuarvestWindowsMaker({});
    unsetenv("KEST_QUARVEST_API_BASE");
  }
  TTreeViewForm& OpenTree() {
    const fs::path file = test::MakeTempDir("quarvest") / "apes.nwk";
    std::ofstream(file) << kTree << "\n";
    // Has to be set up before the action is triggered. The accept call is queued, so the dialog
    // closes after this handler has returned and the file name is in place.
    test::WhenModal<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    Form->AnalyzeBtnClick();
    Form->Action("OpenFileAction")->trigger();
    TTreeViewForm* w = nullptr;
    test::ProcessEventsUntil(
        [&] {
          w = Shown<TTreeViewForm>();
          return w != nullptr;
        },
        10000);
    if (!w) {
      ADD_FAILURE() << "no tree explorer; last shown: " << test::RecordingUI().LastText();
      // The function returns a reference, so with no window there is nothing to hand back and the
      // program ends here.
      std::abort();
    }
    w->resize(1200, 760);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    w->TreeActionListUpdate();
    return *w;
  }
  // Finds a node by asking the tree box about viewport pixels, row by row from the top, until one
  // answers with n. The click then goes through the widget's own mouse handling, and the focus is
  // checked afterwards. A failure leaves this helper but not the calling test.
  static void ClickNode(TTreeViewForm& w, int n) {
    TTreeBox& b = *w.CurrentTreeBox();
    QWidget* vp = static_cast<TTreePictureWidget*>(w.CurrentTreeView())->viewport();
    for (int y = 0; y < vp->height(); ++y)
      for (int x = 0; x < vp->width(); ++x)
        if (b.GetNodeAtPoint(x, y) == n) {
          QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(x, y));
          ASSERT_TRUE(b.NodeFocused && b.FocusIndex == n) << "focus on " << n;
          return;
        }
    FAIL() << "no point on node " << n;
  }
  // The explorer's Compute > Calibrate the Selected Node, its parameters dialog cancelled: the empty editor.
  TCalibrationDlg& OpenEditor(TTreeViewForm& w) {
    ClickNode(w, Mrca(w));
    // The actions are refreshed after the focus has moved and before the menu is used, so the
    // command is judged by the node now selected.
    w.TreeActionListUpdate();
    test::WhenModal<TCalibrationParamsDlg>([](TCalibrationParamsDlg* d) {
      // An action has no place on the screen, so the click goes to the tool bar button that stands
      // for it.
      QTest::mouseClick(d->ToolBar1->widgetForAction(d->CancelAction), Qt::LeftButton);
    });
    test::ClickThrough(w.menuBar(), "Compute", {"Calibrate the Selected Node"});
    return w.CalibrationDlg();
  }
  static int Mrca(TTreeViewForm& w) {
    return w.OriTreeBox().FindMrcaOfNames("Pan troglodytes", "Gorilla gorilla");
  }
  // Tip nodes count from 1 and the name list from 0, so the name at index 2 is node 3. NameMapping
  // takes the index from 0, hence the "- 1" where callers pass a tip to it.
  static int Tip(TTreeViewForm& w, const char* name) {
    return w.OriTreeBox().GetOTUNames().IndexOf(name) + 1;
  }
  // Returns empty text before the first request, since back() on an empty list is undefined.
  // Recorded paths begin with a slash, unlike the keys given to Serve.
  std::string LastPath() const {
    const auto requests = server.Requests();
    return requests.empty() ? std::string() : requests.back()["path"].get<std::string>();
  }
  static void Wait(TQuarvestSearchDlg* d) {
    EXPECT_TRUE(test::ProcessEventsUntil([d] { return !d->Searching(); }, 20000));
  }
  // The editor's Set/Edit NCBI Id on a tip, the number typed, the answer applied.
  void MapById(TTreeViewForm& w, TCalibrationDlg& e, const char* tip, const char* id) {
    w.OriTreeBox().FocusOnNode(Tip(w, tip));
    // Queued first, because the number is asked for while the command runs.
    test::RecordingUI().QueueInput(id);
    e.EditNcbiIdItem->trigger();
    TQuarvestSearchDlg* d = Shown<TQuarvestSearchDlg>();
    // A failed assertion returns from this helper alone and the test goes on, so callers check the
    // mapping themselves.
    ASSERT_NE(d, nullptr);
    Wait(d);
    ASSERT_TRUE(d->ApplyResultButton->isEnabled()) << d->NameSearchFeedbackLabel->text().toStdString();
    QTest::mouseClick(d->ApplyResultButton, Qt::LeftButton);
  }

  static constexpr const char* kMrcaPath = "api/mrca/id/9598+9593/json";
  test::TAnsweringQtUI UI;
  // A stand-in of the suite's own: the external-run tests of this program count its child processes.
  static void SetUpTestSuite() { Server = std::make_unique<test::THttpsStandIn>(); }
  static void TearDownTestSuite() { Server.reset(); }
  static inline std::unique_ptr<test::THttpsStandIn> Server;
  // The comma expression resets the shared server while the fixture object is being built, ahead
  // of SetUp, and then binds the reference. SetUpTestSuite has run by then, so the pointer is set.
  test::THttpsStandIn& server = (Server->Reset(), *Server);
  std::unique_ptr<TKestForm> Form;
};

TEST_F(QuarvestWindows, TheNameSearchMapsATipByNameOrId) {
  TTreeViewForm& w = OpenTree();
  TCalibrationDlg& e = OpenEditor(w);
  const int homo = Tip(w, "Homo sapiens");
  // The focused tip decides which target the search dialog opens with.
  w.OriTreeBox().FocusOnNode(homo);
  e.QuarvestNameSearchItem->trigger();
  TQuarvestSearchDlg* d = Shown<TQuarvestSearchDlg>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->TaxaNamesComboBox->currentText(), "Homo sapiens");
  EXPECT_EQ(d->NameSearchFeedbackLabel->text(), "Select a \"Target Sequence\" and \"Search\" by name or ID");

  // Three taxa for a name typed with underscores: the cleaned name in one encoded segment, no row chosen.
  Type(d->NameSearchEdit, QStringLiteral("Homo__sapiens_x"));
  QTest::mouseClick(d->SearchButton, Qt::LeftButton);
  Wait(d);
  // The double underscore and the single one each became one blank: "Homo__sapiens_x" was sent as
  // "Homo sapiens x", with each blank encoded as %20.
  EXPECT_EQ(LastPath(), "/api/names/Homo%20sapiens%20x");
  EXPECT_EQ(
      d->NameSearchFeedbackLabel->text(),
      "The search for \"Homo sapiens x\" returned 3 results. Please select the preferred result to apply.");
  ASSERT_EQ(d->NameSearchDrawGrid->rowCount(), 3);
  EXPECT_EQ(d->NameSearchDrawGrid->item(1, 2)->text(), "subspecies");
  EXPECT_EQ(d->NameSearchDrawGrid->item(2, 3)->text(), "741158");
  EXPECT_TRUE(SelectedRows(d->NameSearchDrawGrid).empty());
  test::SaveScreenshot(d, "quarvest_name_search");
  // Empties the record, so that the text read below can come only from the click on Apply.
  test::RecordingUI().Clear();
  QTest::mouseClick(d->ApplyResultButton, Qt::LeftButton);
  EXPECT_EQ(test::RecordingUI().LastText(), "Please select a taxon name search result to apply.");
  EXPECT_EQ(e.NameMapping(homo - 1), nullptr);

  ClickRow(d->NameSearchDrawGrid, 1);
  // The caption keeps the text as it was typed, underscores included, while the edit box moves on
  // to the tip's own name.
  EXPECT_EQ(d->ApplyResultButton->text(), "Apply \"Homo sapiens neanderthalensis\" to \"Homo__sapiens_x\"");
  EXPECT_EQ(d->NameSearchEdit->text(), "Homo sapiens") << "no synonym: the tip's name";
  QTest::mouseClick(d->ApplyResultButton, Qt::LeftButton);
  ASSERT_NE(e.NameMapping(homo - 1), nullptr);
  EXPECT_EQ(e.NameMapping(homo - 1)->NcbiId, 63221);
  // The mapping reaches the tree node as well as the editor, with the scientific name in angle
  // brackets.
  EXPECT_EQ(w.OriTreeBox().Node(homo)->mappedName, "<Homo sapiens neanderthalensis>");
  EXPECT_FALSE(d->isVisible()) << "applying hides the dialog";

  // Another target and back: the applied result is selected again.
  e.QuarvestNameSearchItem->trigger();
  // Applying has hidden the dialog without destroying it, so the pointer taken earlier still
  // serves.
  ASSERT_TRUE(d->isVisible());
  test::ChooseWithKeys(d->TaxaNamesComboBox, QStringLiteral("Mus musculus"));
  // A new target starts with an empty grid and its own name as the search text; the earlier
  // results come back when their target is chosen again.
  EXPECT_EQ(d->NameSearchDrawGrid->rowCount(), 0);
  EXPECT_EQ(d->NameSearchEdit->text(), "Mus musculus");
  test::ChooseWithKeys(d->TaxaNamesComboBox, QStringLiteral("Homo sapiens"));
  EXPECT_EQ(SelectedRows(d->NameSearchDrawGrid), std::vector<int>{1});
  EXPECT_EQ(d->NameSearchEdit->text(), "Homo sapiens");

  // Digits run an identifier search, with blanks around them too; a digit and a letter a name search.
  const struct {
    const char* Typed;
    const char* Path;
    const char* Status;
  } searches[] = {
      {"9606", "/api/taxon/9606", "The search for \"9606\" returned 1 result."},
      {" 9606 ", "/api/taxon/9606", "The search for \"9606\" returned 1 result."},
      {"9606x", "/api/names/9606x",
       "The search for \"9606x\" failed with the following message: HTTP status 404"},
  };
  // The blanks around " 9606 " are gone from both the path and the status text. Nothing is served
  // for "9606x", so the third case also shows how an HTTP error is reported.
  for (const auto& s : searches) {
    Type(d->NameSearchEdit, QString::fromLatin1(s.Typed));
    QTest::keyClick(d->NameSearchEdit, Qt::Key_Return);
    Wait(d);
    EXPECT_EQ(LastPath(), s.Path) << s.Typed;
    EXPECT_EQ(d->NameSearchFeedbackLabel->text().toStdString(), s.Status) << s.Typed;
  }
  Type(d->NameSearchEdit, QStringLiteral("9606"));
  QTest::mouseClick(d->SearchButton, Qt::LeftButton);
  Wait(d);
  // A single result is selected without a click, unlike the three results above.
  EXPECT_EQ(SelectedRows(d->NameSearchDrawGrid), std::vector<int>{0});
  EXPECT_EQ(d->NameSearchEdit->text(), "human") << "the synonym";
  // After an identifier search the caption names the tip and not the digits typed.
  EXPECT_EQ(d->ApplyResultButton->text(), "Apply \"Homo sapiens\" to \"Homo sapiens\"");
  // Blanks alone count as no term. The answer is there when the click returns, so no wait follows.
  Type(d->NameSearchEdit, QStringLiteral("  "));
  QTest::mouseClick(d->SearchButton, Qt::LeftButton);
  EXPECT_EQ(d->NameSearchFeedbackLabel->text(), "Please specify a search term.");
}

TEST_F(QuarvestWindows, AFetchedTimeBecomesTheCalibrationAndItsStudiesAWorkbook) {
  TTreeViewForm& w = OpenTree();
  TCalibrationDlg& e = OpenEditor(w);
  // Both tips need an identifier, because the time search builds its path from the pair.
  MapById(w, e, "Pan troglodytes", "9598");
  MapById(w, e, "Gorilla gorilla", "9593");
  ASSERT_NE(e.NameMapping(Tip(w, "Gorilla gorilla") - 1), nullptr);
  EXPECT_EQ(e.NameMapping(Tip(w, "Gorilla gorilla") - 1)->ScientificName, "Gorilla gorilla");

  // MapById moved the focus to the tips, so the ancestor must be selected again. The command then
  // starts the search by itself, with no click on Search.
  ClickNode(w, Mrca(w));
  e.QuarvestTimeSearchItem->trigger();
  auto* dlg = Shown<TQuarvestCalibrationDlg>();
  ASSERT_NE(dlg, nullptr);
  TQuarvestSearchFrame& f = *dlg->Frame;
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return !f.Searching(); }, 20000));
  EXPECT_EQ(LastPath(), std::string("/") + kMrcaPath);
  EXPECT_EQ(f.TimeSearchFeedbackLabel->text(), "The following time estimate was found:");
  EXPECT_EQ(f.MedianTimeEdit->text(), "8.2");
  EXPECT_EQ(f.ConfidenceIntervalEdit->text(), "7.5 - 9.3");
  // The reply has both bounds, so the uniform kind is preselected; a reply without an interval
  // selects the minimum time instead.
  EXPECT_TRUE(f.UniformDistRadioBtn->isChecked());
  EXPECT_EQ(f.CalibrateNodeBtn->text(), "Calibrate Target Node (Uniform Distribution)");
  EXPECT_EQ(f.StudiesBtn->text(), "Details for 3 studies");
  ASSERT_EQ(f.MrcaSearchDrawGrid->rowCount(), 2);
  EXPECT_EQ(f.MrcaSearchDrawGrid->item(1, 1)->text(), "western gorilla");
  test::SaveScreenshot(dlg, "quarvest_time_search");

  // The studies: only the workbook kinds are offered.
  const fs::path dir = test::MakeTempDir("studies");
  QStringList offered;
  // Runs inside the click on the studies button below, which returns after the dialog has closed.
  // The list of offered kinds is therefore complete when it is checked.
  test::WhenModal<TWriteOutputDlg>([&](TWriteOutputDlg* d) {
    for (int i = 0; i < d->SelectOutputCBx->count(); ++i) offered << d->SelectOutputCBx->itemText(i);
    test::ClickMark(d->SaveToDiskRadioBtn);
    test::ChooseWithKeys(d->SelectOutputCBx, QString::fromStdString(ExportTypeEntryText(EXXlsxSave)));
    d->selDirectory->setText(QString::fromStdString(dir.string()));
    EXPECT_EQ(d->selFilename->text(), "quarvest-studies.xlsx");
    QTest::mouseClick(d->OkBtn, Qt::LeftButton);
  });
  QTest::mouseClick(f.StudiesBtn, Qt::LeftButton);
  EXPECT_EQ(offered.size(), 3) << offered.join(" | ").toStdString();
  // Together with the count of 3, finding these three proves that no other kind was offered.
  for (TExportType k : {EXXlsxSave, EXXlsSave, EXOdsSave})
    EXPECT_TRUE(offered.contains(QString::fromStdString(ExportTypeEntryText(k))));
  const fs::path book = dir / "quarvest-studies.xlsx";
  ASSERT_TRUE(fs::exists(book));
  // 207598 is the identifier of the common ancestor, while the Taxa sheet lists the two that were
  // searched for. Its last column holds the tip names of the tree.
  EXPECT_EQ(WorkbookText(book),
            "Studies:\n"
            "Age Estimate|No. of Trees|Year|First Author|Title\n"
            "8.6|3|2011|Ostrander|Great ape splits from nuclear loci\n"
            "8.1|12|2018|Harrowgate|Hominine divergence under relaxed clocks\n"
            "9|4|2020|Lindqvist|Mitogenomes and the ape radiation\n"
            "Summary:\n"
            "NCBI ID|207598\n"
            "Median Time|8.2\n"
            "CI low|7.5\n"
            "CI high|9.3\n"
            "Taxa:\n"
            "NCBI ID|Scientific Name|Taxonomic Rank|Synonym|OTU Name\n"
            "9598|Pan troglodytes|species|chimpanzee|Pan troglodytes\n"
            "9593|Gorilla gorilla|species|western gorilla|Gorilla gorilla\n");

  QTest::mouseClick(f.CalibrateNodeBtn, Qt::LeftButton);
  ASSERT_EQ(e.GetCalibrationCount(), 1) << test::RecordingUI().LastText();
  const TCalibrationTime& c = *e.GetCalibrations().GetCalibration(0);
  EXPECT_EQ(c.GetTimesDisplayText(), "[7.5 - 9.3]");
  EXPECT_EQ(c.GetDisplayNodeId(), Mrca(w));
  // The calibration holds its map through a more general type. The cast gives null for another
  // kind of map, so it is checked before the text is read.
  auto* kept = dynamic_cast<TQuarvestMap*>(c.QuarvestMap.get());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->CalibrationText(), kExampleLine);
  EXPECT_FALSE(dlg->isVisible()) << "applying hides the window";
}

// The frame in its window alone, one stand-in reply after another.
class QuarvestFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    setenv("KEST_QUARVEST_API_BASE", (server.Url + "api").c_str(), 1);
    pan.OtuName = "Pan troglodytes";
    pan.NcbiId = 9598;
    gorilla.OtuName = "Gorilla gorilla";
    gorilla.NcbiId = 9593;
    // The two taxa stand on opposite sides of the node, which makes them the A and B of the
    // command.
    gorilla.InFirstLineage = false;
    pan.InFirstLineage = true;
    map.AddTaxon(&pan);
    map.AddTaxon(&gorilla);
    dlg.InitForNodes(10);
    // Records the import in place of a calibration editor. The count shows that one click imports
    // once and that refused attempts import nothing.
    dlg.OnImport = [this](const TQuarvestMap& m) {
      ++Imports;
      Imported = m.CalibrationText();
      ImportedKind = m.CalibrationType;
    };
    dlg.AddMap(map);
    dlg.show();
  }
  void TearDown() override {
    unsetenv("KEST_QUARVEST_API_BASE");
    unsetenv("KEST_QUARVEST_TIMEOUT");
  }
  // A click that starts no search leaves Searching false and ends the wait at once, so callers
  // judge by the status text or the fields.
  void Search() {
    QTest::mouseClick(F().SearchButton, Qt::LeftButton);
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return !F().Searching(); }, 20000));
  }
  TQuarvestSearchFrame& F() { return *dlg.Frame; }
  std::string Status() { return F().TimeSearchFeedbackLabel->text().toStdString(); }

  const std::string path = "api/mrca/id/9598+9593/json";
  test::TAnsweringQtUI UI;
  // A stand-in of the suite's own: the external-run tests of this program count its child processes.
  static void SetUpTestSuite() { Server = std::make_unique<test::THttpsStandIn>(); }
  static void TearDownTestSuite() { Server.reset(); }
  static inline std::unique_ptr<test::THttpsStandIn> Server;
  test::THttpsStandIn& server = (Server->Reset(), *Server);
  TQuarvestTaxonData pan, gorilla;
  // Belongs to node 7, which lies within the 10 nodes the window is set up for.
  TQuarvestMap map{7};
  TQuarvestCalibrationDlg dlg;
  int Imports = 0;
  std::string Imported;
  int ImportedKind = -1;
};

TEST_F(QuarvestFrame, FailuresShowInTheStatusLine) {
  // The address ends in a slash, so this takes the port and the slash together: "8443/" from an
  // address ending in ":8443/". That is why "api/plain" is appended below without one.
  const std::string port = server.Url.substr(server.Url.rfind(':') + 1);
  // Prefix marks messages compared by their beginning alone, because the rest is worded by the
  // network library.
  const struct {
    const char* Reply;
    int Status;
    const char* Expected;
    bool Prefix;
  } cases[] = {
      {R"({"precomputed_ci_high": 9.3, "precomputed_age": 8.2, "taxon_id": 1})", 200, "Error parsing low CI",
       false},
      {R"({"error": {"message": "taxa not found"}})", 200, "Error parsing age response: taxa not found",
       false},
      {"oops", 500, "HTTP status 500", false},
      {"{\"precomputed_ci_low\": ", 200, "the reply is not valid JSON", false},
      {"slow", 200, "Operation timed out", true},
      {"redirect", 200, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reply);
    // Delays, status codes and redirects of the previous case must not carry over.
    server.Reset();
    server.Serve(path, c.Reply);
    if (c.Status != 200) server.Status(path, c.Status);
    // The valid reply replaces the word "slow" as the body, so the delay alone can cause the
    // failure: the answer takes 3 seconds and the client waits 1.
    if (std::string(c.Reply) == "slow") {
      server.Serve(path, Fixture("mrca_three_studies.json"));
      server.Delay(path, 3);
      setenv("KEST_QUARVEST_TIMEOUT", "1", 1);
    }
    // The target of the redirect holds a valid reply, so a client that followed it from https to
    // http would show a time and fail the checks below.
    if (std::string(c.Reply) == "redirect") {
      server.Serve("api/plain", Fixture("mrca_three_studies.json"));
      server.Redirect(path, "http://127.0.0.1:" + port + "api/plain");
    }
    Search();
    unsetenv("KEST_QUARVEST_TIMEOUT");
    const std::string head = "The time search failed with the following message: ";
    // Stops the test on a mismatch, because taking the rest of a status shorter than the head
    // would throw.
    ASSERT_EQ(Status().substr(0, head.size()), head);
    if (c.Prefix)
      EXPECT_EQ(Status().substr(head.size(), std::string(c.Expected).size()), c.Expected) << Status();
    else
      EXPECT_EQ(Status().substr(head.size()), c.Expected);
    // The redirect case expects an empty prefix, which matches anything, so this check is what
    // demands a message there.
    EXPECT_GT(Status().size(), head.size());
    EXPECT_EQ(F().MedianTimeEdit->text(), "N/A");
    EXPECT_EQ(F().ConfidenceIntervalEdit->text(), "N/A");
    EXPECT_EQ(F().StudiesBtn->text(), "no studies found");
    EXPECT_FALSE(F().StudiesBtn->isEnabled());
    EXPECT_FALSE(F().CalibrateNodeBtn->isEnabled());
  }
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_EQ(server.Requests().back()["path"], "/" + path) << "the http address is never asked";
}

TEST_F(QuarvestFrame, TheKindChosenIsTheCommandMade) {
  // No interval: the minimum time is preselected.
  server.Serve(path, Fixture("mrca_no_ci.json"));
  Search();
  EXPECT_EQ(F().MedianTimeEdit->text(), "6.4");
  // A missing interval is shown as zeros, while a failed search shows "N/A".
  EXPECT_EQ(F().ConfidenceIntervalEdit->text(), "0.0 - 0.0");
  EXPECT_TRUE(F().MinTimeRadioBtn->isChecked());
  EXPECT_FALSE(F().UniformDistRadioBtn->isChecked());
  EXPECT_EQ(F().CalibrateNodeBtn->text(), "Calibrate Target Node (Min Time Only)");
  EXPECT_EQ(F().StudiesBtn->text(), "no studies found");

  // A study of one; fixed time chosen by a click.
  server.Serve(path, R"({"precomputed_ci_low": 7.5, "precomputed_ci_high": 9.3, "precomputed_age": 8.2,
    "taxon_id": 207598, "study_data": [{"first_author": "Ostrander", "title": "Splits", "pub_year": 2011,
    "tree_count": 3, "age_estimate": "8.6"}]})");
  Search();
  EXPECT_TRUE(F().UniformDistRadioBtn->isChecked());
  EXPECT_EQ(F().StudiesBtn->text(), "Details for 1 study");
  test::ClickMark(F().FixedTimeRadioBtn);
  EXPECT_TRUE(F().FixedTimeRadioBtn->isChecked());
  EXPECT_FALSE(F().UniformDistRadioBtn->isChecked());
  EXPECT_EQ(F().CalibrateNodeBtn->text(), "Calibrate Target Node (Fixed Time)");
  // Going to the maximum and back shows that the marks exclude each other and that the last click
  // decides the command.
  test::ClickMark(F().MaxTimeRadioBtn);
  EXPECT_FALSE(F().FixedTimeRadioBtn->isChecked());
  test::ClickMark(F().FixedTimeRadioBtn);
  QTest::mouseClick(F().CalibrateNodeBtn, Qt::LeftButton);
  ASSERT_EQ(Imports, 1);
  // 6 is the kind that goes with fixed time. Its command has one Time, the median 8.2, and no
  // bounds.
  EXPECT_EQ(ImportedKind, 6);
  EXPECT_EQ(Imported,
            "!MRCA='Pan_troglodytes-Gorilla_gorilla-split' TaxonA=Pan_troglodytes TaxonB=Gorilla_gorilla "
            "Time=8.20000000");
  EXPECT_FALSE(dlg.isVisible());

  // A stored map of the maximum kind shows as such.
  TQuarvestMap stored(5);
  stored.AddTaxon(&pan);
  stored.AddTaxon(&gorilla);
  stored.Age = 3.1;
  stored.CalibrationType = qcMaxTime;
  // Adding a map also brings it into view, so the checks that follow see node 5 and no longer node
  // 7.
  dlg.AddMap(stored);
  EXPECT_TRUE(F().MaxTimeRadioBtn->isChecked());
  EXPECT_EQ(F().CalibrateNodeBtn->text(), "Calibrate Target Node (Max Time Only)");
  EXPECT_EQ(F().MedianTimeEdit->text(), "3.1");
  ASSERT_TRUE(dlg.HasMapForNode(7));
  dlg.ShowNode(7);
  EXPECT_TRUE(F().FixedTimeRadioBtn->isChecked()) << "node 7 keeps its applied kind";

  // A node never searched has no time to apply.
  TQuarvestMap fresh(8);
  fresh.AddTaxon(&pan);
  fresh.AddTaxon(&gorilla);
  dlg.AddMap(fresh);
  test::RecordingUI().Clear();
  // Calling the handler directly reaches its own check for a missing time, whatever the state of
  // the button.
  F().ApplyCalibrationActionExecute();
  EXPECT_EQ(test::RecordingUI().LastText(),
            "No time data to apply. Hint: right-click a node and select \"Fetch Time from Quarvest\"");
  dlg.ShowNoData();
  EXPECT_EQ(Status(), "No data available for the selected node.");
  EXPECT_FALSE(F().SearchButton->isEnabled());
  // Still the one import made for node 7: the refused attempt added none.
  EXPECT_EQ(Imports, 1);
}

// The grid's right-click menu applies the estimate as the button does; without one its item is off.
TEST_F(QuarvestFrame, TheGridsMenuAppliesTheEstimate) {
  QWidget* grid = F().MrcaSearchDrawGrid->viewport();
  const auto rightClick = [&] {
    const QPoint at(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
    // Sent straight to the viewport, so the menu does not depend on the window system turning a
    // right click into a menu request.
    QApplication::sendEvent(grid, &event);
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return F().PopupMenu1->isVisible(); }, 5000));
  };
  rightClick();
  EXPECT_FALSE(F().MenuItem1->isEnabled());
  // Hidden again, or the next wait for a visible menu would be met by this one.
  F().PopupMenu1->hide();

  server.Serve(path, Fixture("mrca_three_studies.json"));
  Search();
  rightClick();
  QMenu* menu = F().PopupMenu1;
  ASSERT_EQ(F().MenuItem1->text(), "Apply Selected Name");
  ASSERT_TRUE(F().MenuItem1->isEnabled());
  // A menu item is no widget, so the click goes to the middle of its rectangle within the menu.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(F().MenuItem1).center());
  ASSERT_EQ(Imports, 1);
  // 2 is the kind preselected for a reply with both bounds, as no mark was clicked here.
  EXPECT_EQ(ImportedKind, 2);
  EXPECT_EQ(Imported.rfind("!MRCA='Pan_troglodytes-Gorilla_gorilla-split'", 0), 0u) << Imported;
}

// The command puts the joined tip names between single quotes, so a quote inside a name would end
// it early. The search itself succeeds; the refusal comes when the calibration is to be made.
TEST_F(QuarvestFrame, ATipNameThatWouldChangeTheCommandIsNamedAndNothingIsMade) {
  pan.OtuName = "Pan 'troglodytes'";
  // SetUp added the map under the old name, so it is added again after the renaming.
  dlg.AddMap(map);
  server.Serve(path, Fixture("mrca_three_studies.json"));
  Search();
  QTest::mouseClick(F().CalibrateNodeBtn, Qt::LeftButton);
  EXPECT_EQ(Imports, 0);
  EXPECT_EQ(
      Status(),
      "No calibration can be made: the tip name \"Pan 'troglodytes'\" holds a single quote, \";\" or \"=\". "
      "Please rename the tip first.");
}

TEST_F(QuarvestFrame, AMapWithoutStudiesExportsTheHeaderAlone) {
  const fs::path dir = test::MakeTempDir("nostudies");
  TQuarvestMap empty(3);
  empty.AddTaxon(&pan);
  empty.MrcaId = 9598;
  empty.Age = 1.5;
  test::WhenModal<TWriteOutputDlg>([&](TWriteOutputDlg* d) {
    test::ClickMark(d->SaveToDiskRadioBtn);
    test::ChooseWithKeys(d->SelectOutputCBx, QString::fromStdString(ExportTypeEntryText(EXXlsxSave)));
    d->selDirectory->setText(QString::fromStdString(dir.string()));
    QTest::mouseClick(d->OkBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(ExportQuarvestStudies(empty, &dlg));
  const std::string text = WorkbookText(dir / "quarvest-studies.xlsx");
  // Cuts the text before the summary, leaving the studies sheet. If the summary were missing, the
  // whole text would be compared and the check would fail.
  EXPECT_EQ(text.substr(0, text.find("Summary:")),
            "Studies:\nAge Estimate|No. of Trees|Year|First Author|Title\n");
  test::WhenModal<TWriteOutputDlg>(
      [](TWriteOutputDlg* d) { QTest::mouseClick(d->CancelBtn, Qt::LeftButton); });
  // The result tells a saved file from a cancelled dialog.
  EXPECT_FALSE(ExportQuarvestStudies(empty, &dlg)) << "cancelled";
}

TEST_F(QuarvestFrame, ASearchEndingAfterItsWindowIsGoneTouchesNothing) {
  server.Serve("api/names/Homo", Fixture("names_three.json"));
  // Half a second keeps both searches unanswered while their windows are destroyed.
  server.Delay("api/names/Homo", 0.5);
  server.Serve(path, Fixture("mrca_three_studies.json"));
  server.Delay(path, 0.5);
  auto names = std::make_unique<TQuarvestSearchDlg>();
  TStringList targets;
  targets.Add("Homo");
  names->SetTargets(targets, 0);
  names->show();
  QTest::mouseClick(names->SearchButton, Qt::LeftButton);
  // Proves that the search is under way; otherwise destroying the window would test nothing.
  EXPECT_TRUE(names->Searching());
  auto times = std::make_unique<TQuarvestCalibrationDlg>();
  times->InitForNodes(10);
  times->AddMap(map);
  times->show();
  QTest::mouseClick(times->Frame->SearchButton, Qt::LeftButton);
  EXPECT_TRUE(times->Frame->Searching());
  names.reset();
  times.reset();
  // The count covers the whole program, so zero also requires that earlier tests left no thread
  // behind. Events are pumped meanwhile, which lets the late results arrive after the windows are
  // gone.
  EXPECT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 10000));
  // Both requests reached the server, so neither search was dropped before it started.
  EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
}  // namespace kest
