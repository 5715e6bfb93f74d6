// Query files submitted from the mutation explorer against the loopback Vorel stand-in: the cache files,
// the uploads, the predictions table with its decimals and find, copy and the CSV and spreadsheet exports.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/KestMainForm.h"
#include "app/MutationDiagnosisHost.h"
#include "core/PrivateFolder.h"
#include "core/ui/MultiStageProgressForm.h"
#include "core/ui/QtTestUI.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tumour/VorelStandIn.h"
#include "tumour/ui/MutationDetailViewForm.h"
#include "tumour/ui/MutationDialogs.h"
#include "tumour/ui/MutationExplorerForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace mutation_predictions_test {

namespace fs = std::filesystem;
using test::RecordingUI;
using test::TVorelStandIn;

// Gives the logged texts in order, leaving out the "wait" entries. Tests compare the whole vector,
// so an unexpected extra message fails them just as a missing one does.
std::vector<std::string> Texts() {
  std::vector<std::string> out;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "wait") out.push_back(s.Text);
  return out;
}

// One reply row per query line; scores of 0.4567 and a missing p-value.
std::string RowTemplate(const std::string& rsid = "rs{n}") {
  // A row has 44 comma-separated fields, and those not set below stay "NA". The words in braces
  // are filled in for each query line: {n} counts from 0, so the third line, NP_254 at position 3,
  // comes back as rs2.
  std::vector<std::string> c(44, "NA");
  c[0] = "chr1";
  c[1] = "{n}";
  c[4] = rsid;
  c[6] = "NM_000261";
  c[10] = "{np}";
  c[11] = "{pos}";
  c[12] = "{aa}";
  c[13] = "P";
  c[20] = "Neutral";
  // 0.4567 makes the decimals visible: it reads 0.46 at two decimals, 0 at none and 0.4567000000
  // at ten.
  c[21] = c[24] = c[27] = c[39] = "0.4567";
  c[40] = "2.5";
  c[23] = "Benign";
  c[26] = "Tolerated";
  c[41] = "Neutral";
  c[42] = "benign";
  c[43] = "\"likely tolerated\"";
  std::string out;
  for (size_t i = 0; i < c.size(); ++i) out += (i ? "," : "") + c[i];
  return out;
}

// Line i holds the peptide NP_(252 + i), the position i + 1 and the residue K, so three lines run
// from NP_252 at 1 to NP_254 at 3. The line with index lowerAt gets a lower-case prefix; the
// default of -1 matches no line.
fs::path QueryFile(const std::string& name, int lines, int lowerAt = -1) {
  std::ostringstream text;
  for (int i = 0; i < lines; ++i)
    text << (i == lowerAt ? "np_" : "NP_") << 252 + i << "   " << i + 1 << "   K\n";
  // The name matters to the callers: cache files are looked for by the file's stem and an
  // underscore, such as "variants_" for variants.txt.
  const fs::path p = test::MakeTempDir("query") / name;
  test::WriteFileBytes(p, text.str());
  return p;
}

class MutationPredictions : public ::testing::Test {
 protected:
  // Runs before the suite and again before each test, because one test shortens the timeout. The
  // last argument of 1 makes setenv replace a value that is already there.
  static void SetEnvironment() {
    setenv("KEST_VOREL_POLL_MS", "20", 1);
    setenv("KEST_VOREL_TIMEOUT_MS", "5000", 1);
  }
  // Before any of the suite's forms starts its threads (see TVorelStandIn::BeforeForms).
  static void SetUpTestSuite() {
    SetEnvironment();
    TVorelStandIn::BeforeForms();
  }
  void SetUp() override {
    SetEnvironment();
    Server = &TVorelStandIn::Shared();
    RecordingUI().Clear();
    InstallDataFileOpener();
    RegisterSeqDataExplorer();
    TMutationExplorerHost host = MutationDiagnosisHost(Form);
    // Both prompts are answered with Chosen as it stands when they are called, so a test must set
    // it before it triggers the command. One string serves the query file and the save file in
    // turn.
    host.ChooseQueryFile = [this] { return Chosen; };
    host.ChooseSaveFile = [this](const std::string&, const std::string&) { return Chosen; };
    RegisterMutationExplorer(host);
    Form.show();
    Form.AnalyzeBtnClick();
  }
  void TearDown() override {
    // The explorer goes first, while Form, UI and Chosen still exist: the fixture's members are
    // destroyed only after TearDown, and the host's functions point into this fixture. Deleting a
    // null pointer does nothing if no explorer was made.
    delete MutationExplorerForm();
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }

  // Select Run Mode > File with the chosen query file; waits until the query has ended.
  TMutationExplorerForm* SubmitFile(const fs::path& file) {
    Chosen = file.string();
    // The handler for the welcome dialog has to be in place before the menu click, because the
    // click does not return while the modal dialog is open.
    test::WhenModal<TMdWelcomeForm>(
        [](TMdWelcomeForm* w) { QTest::mouseClick(w->ButtonOf(w->FileAction), Qt::LeftButton); });
    test::ClickDropDown(Form.findChild<QToolButton*>(QStringLiteral("DiagnoseBtn")),
                        QStringLiteral("Diagnose Mutation(s)"));
    TMutationExplorerForm* explorer = MutationExplorerForm();
    // EXPECT and not ASSERT, since an ASSERT returns without a value and cannot stand in a
    // function that returns a pointer. The && keeps a null explorer from reaching WaitForEnd.
    EXPECT_TRUE(explorer && WaitForEnd(explorer));
    return explorer;
  }
  // Handles events until QueryRunning drops, for at most 20 seconds, which leaves room for the
  // server timeout of 5 seconds. With no query running the condition holds at once, so call it
  // after the command that starts one.
  static bool WaitForEnd(TMutationExplorerForm* explorer) {
    return test::ProcessEventsUntil([explorer] { return !explorer->QueryRunning; }, 20000);
  }
  // The message window's text, closed with Esc.
  static void ReadMessageWindow(std::string& text) {
    test::WhenModal<TVorelMessageDlg>([&text](TVorelMessageDlg* d) {
      text = d->Memo1->toPlainText().toStdString();
      QTest::keyClick(d, Qt::Key_Escape);
    });
  }

  // Members are built in this order and destroyed in reverse, so UI is there before Form and
  // outlives it.
  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  TVorelStandIn* Server = nullptr;
  std::string Chosen;
};

TEST_F(MutationPredictions, AQueryFileIsCachedUploadedAndShownRowByRow) {
  Server->Serve("Kest-MD/uploader.php.rows", RowTemplate());
  // The line with index 3 is written as np_255 and must arrive in upper case, both in the upload
  // and in the table.
  const fs::path file = QueryFile("variants.txt", 2500, 3);
  std::vector<int> overall;
  // The form is made before the submission so that the model tester and the progress connection
  // see the whole query. The assertion on SubmitFile's result then shows that the menu command
  // used this same form.
  TMutationExplorerForm* explorer = EnsureMutationExplorerForm();
  QAbstractItemModelTester tester(explorer->PredictionsDrawGrid->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  QObject::connect(explorer->ProgressWindow->OverallProgressBar(), &QProgressBar::valueChanged,
                   [&overall](int v) {
                     if (overall.empty() || overall.back() != v) overall.push_back(v);
                   });
  ASSERT_EQ(SubmitFile(file), explorer);

  const auto requests = Server->Requests();
  ASSERT_EQ(requests.size(), 3u);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // The expected bodies are the file's lines in upper case. The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    for (char& c : l) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    lines.push_back(l + "\n");
  }
  size_t at = 0;
  for (size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(requests[r]["method"], "POST");
    EXPECT_EQ(requests[r]["content_type"], "application/x-www-form-urlencoded");
    std::string expected;
    for (size_t i = 0; i < (r < 2 ? 1000u : 500u); ++i) expected += lines[at++];
    EXPECT_EQ(TVorelStandIn::Body(requests[r]), expected) << r;
  }
  while (!overall.empty() && overall.back() == 0) overall.pop_back();  // the idle window's reset
  ASSERT_GE(overall.size(), 3u);
  // Only the last three distinct values are fixed; whatever the bar showed while the file was
  // being cached is left open.
  EXPECT_EQ(std::vector<int>(overall.end() - 3, overall.end()), (std::vector<int>{50, 75, 100}));
  ASSERT_EQ(explorer->Predictions.size(), 2500u);
  EXPECT_EQ(explorer->Predictions[3]->PeptideId, "NP_255");
  // SelectionTop counts rows from 1 while the vector counts from 0: 1 here stands for
  // Predictions[0], and 3 further down for Predictions[2].
  EXPECT_EQ(explorer->SelectionTop(), 1);
  ASSERT_NE(MutationDetailViewForm(), nullptr);
  EXPECT_EQ(MutationDetailViewForm()->Mutation(), explorer->Predictions[0].get());
  EXPECT_TRUE(MutationDetailViewForm()->isVisible());
  EXPECT_TRUE(explorer->isVisible());
  EXPECT_EQ(explorer->StatusPanelText(0), QStringLiteral("  Request completed"));
  // No cache file may be left once the query has ended. Calling rfind with position 0 tests the
  // start of the name only.
  for (const auto& e : fs::directory_iterator(GetTempDirectory()))
    EXPECT_EQ(e.path().filename().string().rfind("variants_", 0), std::string::npos) << e.path();
  EXPECT_TRUE(Texts().empty());

  // Rows 3 to 5 selected: three tab-separated lines, no trailing break.
  QTableView* grid = explorer->PredictionsDrawGrid;
  // The click and the shift-click cover model rows 2 to 4 but only columns 2 to 5. The copied
  // lines still have 18 fields, so copying takes whole rows whatever columns are selected.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(2, 2)).center());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    grid->visualRect(grid->model()->index(4, 5)).center());
  EXPECT_EQ(explorer->SelectionTop(), 3);
  EXPECT_EQ(MutationDetailViewForm()->Mutation(), explorer->Predictions[2].get());
  explorer->Action("CopyAction")->trigger();
  // A break after the last line would show up here as a fourth, empty part.
  const QStringList copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
  ASSERT_EQ(copied.size(), 3);
  EXPECT_TRUE(copied[0].startsWith(QStringLiteral("rs2\tNP_254\tNM_000261\t3\t")));
  EXPECT_EQ(copied[0].split('\t').size(), 18);
  EXPECT_FALSE(QApplication::clipboard()->text().endsWith('\n'));
  test::SaveScreenshot(explorer, "mutation_predictions");
  test::SaveScreenshot(MutationDetailViewForm(), "mutation_predictions_detail");

  // Clear Table, then a second query appends to the empty table and selects its first row.
  explorer->Action("ClearTableAction")->trigger();
  EXPECT_TRUE(explorer->Predictions.empty());
  // The reply template is served again after the reset, because the second query needs it as well.
  Server->Reset();
  Server->Serve("Kest-MD/uploader.php.rows", RowTemplate());
  Chosen = QueryFile("again.txt", 3).string();
  explorer->Action("ImportQueryDataFileAction")->trigger();
  ASSERT_TRUE(WaitForEnd(explorer));
  EXPECT_EQ(explorer->Predictions.size(), 3u);
  EXPECT_EQ(explorer->SelectionTop(), 1);
  EXPECT_TRUE(MutationDetailViewForm()->isVisible());
}

TEST_F(MutationPredictions, BadQueryFilesAreReportedAndNothingIsSent) {
  // Each line breaks one rule: a lower-case residue, a sign before the position, a missing
  // residue, and a fourth field.
  const struct { std::string Line; } bad[] = {{"NP_1 76 k"}, {"NP_1 +76 K"}, {"NP_1 76"}, {"NP_1 76 K X"}};
  TMutationExplorerForm* explorer = EnsureMutationExplorerForm();
  for (const auto& c : bad) {
    SCOPED_TRACE(c.Line);
    const fs::path f = test::MakeTempDir("query") / "bad.txt";
    test::WriteFileBytes(f, "NP_000252 76 K\n" + c.Line + "\n");
    Chosen = f.string();
    std::string text;
    ReadMessageWindow(text);
    explorer->Action("ImportQueryDataFileAction")->trigger();
    EXPECT_EQ(text,
              "\nOh no! A failure occurred when validating the mutation data input file:\nInvalid data at "
              "line: 2\n \n" +
                  c.Line);
  }
  EXPECT_TRUE(Server->Requests().empty());

  // The sequence explorer's road has no pre-check: 60 bad lines come back after the chunk of the 50th.
  std::ostringstream text;
  // Indexes 0 to 29 and 1100 to 1129 are bad, 30 in each run. The 50th bad line is therefore index
  // 1119, in the second chunk of 1000, and the last ten must not be listed.
  for (int i = 0; i < 1500; ++i)
    text << "NP_1 " << i + 1 << (i < 30 || (i >= 1100 && i < 1130) ? " x" : " K") << "\n";
  const fs::path sixty = test::MakeTempDir("query") / "sixty.txt";
  test::WriteFileBytes(sixty, text.str());
  std::string report;
  ReadMessageWindow(report);
  // Called directly, because the import command would stop at the first bad line with the other
  // report.
  explorer->ProcessQueryFile(sixty.string());
  ASSERT_TRUE(WaitForEnd(explorer));
  EXPECT_NE(
      report.find("Validation of the input file failed.\nThe following lines are not formatted correctly "
                  "(only first 50 shown)\nLine: 1           Value: NP_1 1 x"),
      std::string::npos);
  int listed = 0;
  // The search starts again one character further on, so the same match is not counted twice. It
  // is case-sensitive, and the "lines" of the heading does not count.
  for (size_t p = report.find("Line: "); p != std::string::npos; p = report.find("Line: ", p + 1)) ++listed;
  EXPECT_EQ(listed, 50);
  EXPECT_TRUE(Server->Requests().empty());

  // An empty file gives one empty cache file, posted with an empty body.
  Server->Serve("Kest-MD/uploader.php.rows", RowTemplate());
  Chosen = (test::MakeTempDir("query") / "empty.txt").string();
  test::WriteFileBytes(Chosen, "");
  explorer->Action("ImportQueryDataFileAction")->trigger();
  ASSERT_TRUE(WaitForEnd(explorer));
  // An empty file is not refused: the query runs to its end and makes exactly one request.
  ASSERT_EQ(Server->Requests().size(), 1u);
  EXPECT_EQ(TVorelStandIn::Body(Server->Requests()[0]), "");
}

TEST_F(MutationPredictions, CancellingWhileCachingDeletesTheCacheFiles) {
  TMutationExplorerForm* explorer = EnsureMutationExplorerForm();
  // 5000 lines make five chunks, so caching is still going on when the Cancel button is clicked
  // just after the command returns.
  Chosen = QueryFile("big.txt", 5000).string();
  explorer->Action("ImportQueryDataFileAction")->trigger();
  ASSERT_TRUE(explorer->ProgressWindow->isVisible());
  QTest::mouseClick(explorer->ProgressWindow->CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitForEnd(explorer));
  EXPECT_EQ(explorer->StatusPanelText(0), QStringLiteral("  Cleaned up cached data"));
  for (const auto& e : fs::directory_iterator(GetTempDirectory()))
    EXPECT_EQ(e.path().filename().string().rfind("big_", 0), std::string::npos) << e.path();
  EXPECT_TRUE(Server->Requests().empty());
}

TEST_F(MutationPredictions, RepliesThatAreNoPredictionsEndTheQueryWithTheirMessage) {
  // Two seconds is less than the 3.5 second delay of the last case, which therefore times out. The
  // next test's SetUp puts the longer timeout back.
  setenv("KEST_VOREL_TIMEOUT_MS", "2000", 1);
  // The cases are an error text, a first line that starts with "Chr1" instead of "chr1" and is
  // shown as it came, an HTTP failure whose status counts although the body starts like a
  // prediction, and a reply that comes too late.
  const struct {
    std::string Reply;
    int Status;
    double Delay;
    std::string Message;
  } cases[] = {
      {"error: \"no such peptide\"\n", 200, 0,
       "Oops! The Kest-MD server returned an error message instead of results: NO SUCH PEPTIDE\""},
      {"Chr1,2,3\n", 200, 0, "Chr1,2,3"},
      {"chr1\n", 500, 0, "Oops! An error occurred when querying the server: HTTP status 500"},
      {"chr1\n", 200, 3.5, "Predictions retrieval timed out. The server has not responded"},
  };
  TMutationExplorerForm* explorer = EnsureMutationExplorerForm();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    // Starting each case afresh keeps the status 500 of the third case from also deciding the
    // fourth.
    Server->Reset();
    Server->Serve("Kest-MD/uploader.php", c.Reply);
    if (c.Status != 200) Server->Serve("Kest-MD/uploader.php.status", std::to_string(c.Status));
    if (c.Delay > 0) Server->Serve("Kest-MD/uploader.php.delay", std::to_string(c.Delay));
    RecordingUI().Clear();
    Chosen = QueryFile("one.txt", 2).string();
    explorer->Action("ImportQueryDataFileAction")->trigger();
    ASSERT_TRUE(WaitForEnd(explorer));
    // Comparing with a vector of one element also requires that the failure is reported once only.
    EXPECT_EQ(Texts(), std::vector<std::string>{c.Message});
    EXPECT_TRUE(explorer->Predictions.empty());
    EXPECT_FALSE(explorer->ProgressWindow->isVisible());
    EXPECT_TRUE(explorer->Action("ImportQueryDataFileAction")->isEnabled());
  }
  // The condition is never true, so events are handled for the full two seconds. The reply is due
  // about 1.5 seconds after the timeout and so falls within this wait.
  test::ProcessEventsUntil([] { return false; }, 2000);  // the late reply of the silent server is dropped
  EXPECT_TRUE(explorer->Predictions.empty());
}

TEST_F(MutationPredictions, TheTableFormatsFindsAndExports) {
  // With "{n}" alone the rsID is a plain number, 0 in the first row, which the spreadsheet check
  // below expects as a number cell.
  Server->Serve("Kest-MD/uploader.php.rows", RowTemplate("{n}"));
  TMutationExplorerForm* explorer = SubmitFile(QueryFile("five.txt", 5));
  ASSERT_EQ(explorer->Predictions.size(), 5u);
  // This refers to the record held by the table, so it must not be used after the table is cleared
  // near the end of the test.
  const TMutationDiagnosis& first = *explorer->Predictions[0];
  QAbstractItemModel* model = explorer->PredictionsDrawGrid->model();
  const auto cell = [model](int row, int col) {
    return model->data(model->index(row, col)).toString().toStdString();
  };
  // Some columns carry two trailing blanks in their text and others none, and the comparison is
  // exact. Both scores follow the two decimals: 0.4567 gives "0.46  " and 2.5 gives "2.50".
  const struct {
    int Col;
    std::string Header;
    std::string Text;
  } columns[] = {{1, "rsID", "0  "},        {2, "Peptide ID", "NP_252"},
                 {4, "AA Pos", "1"},        {9, "Ezid P-value", "NA"},
                 {14, "Ezid", "0.46  "},    {17, "Grantham Distance", "0.46  "},
                 {18, "Blosum 62", "2.50"}, {13, "SIFT Balanced", "Tolerated  "}};
  for (const auto& c : columns) {
    EXPECT_EQ(model->headerData(c.Col, Qt::Horizontal).toString().toStdString(), c.Header);
    EXPECT_EQ(cell(0, c.Col), c.Text) << c.Col;
  }
  EXPECT_EQ(cell(0, 0), ">");
  // A copy is changed so that the table's own record stays as it was received. A missing position
  // is shown as its bare number, a missing impact as "NA".
  TMutationDiagnosis missing = first;
  missing.AAPosition = MissingValue;
  missing.SiftImpact = MissingValue;
  EXPECT_EQ(explorer->GetCellText(missing, 4), "-99999999");
  EXPECT_EQ(explorer->GetCellText(missing, 16), "NA");

  // The table starts with two decimals, so two steps reach none; 0.4567 is then "0" and the
  // command is disabled.
  for (int i = 0; i < 2; ++i) explorer->Action("DecreasePrecisionAction")->trigger();
  EXPECT_EQ(explorer->GetCellText(first, 14), "0");
  EXPECT_FALSE(explorer->Action("DecreasePrecisionAction")->isEnabled());
  // Twelve steps are asked for but the precision stops at 10, where the command is disabled;
  // triggering a disabled action has no effect.
  for (int i = 0; i < 12; ++i) explorer->Action("IncreasePrecisionAction")->trigger();
  EXPECT_EQ(explorer->Precision, 10);
  EXPECT_FALSE(explorer->Action("IncreasePrecisionAction")->isEnabled());
  EXPECT_EQ(MutationDetailViewForm()->GetValueText(16), "0.4567000000");

  // Find: "2.50" shows only in column 18; the records' search reads the score as "2.5".
  const auto find = [explorer](const QString& term) {
    RecordingUI().Clear();
    test::WhenModal<TVorelSearchDlg>([term](TVorelSearchDlg* d) {
      d->Edit1->selectAll();
      QTest::keyClicks(d->Edit1, term);
      QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    explorer->Action("FindAction")->trigger();
  };
  find(QStringLiteral("2.50"));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The search term \"2.50\" was not found"});
  // The search ignores case: np_256 is the peptide of the fifth row, 252 + 4.
  find(QStringLiteral("np_256"));
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(explorer->SelectionTop(), 5);
  RecordingUI().Clear();
  // The only match is the current row. The search does not wrap round to find it again, and the
  // selection stays where it is.
  explorer->Action("FindNextAction")->trigger();
  EXPECT_EQ(Texts(), std::vector<std::string>{"The search term \"np_256\" was not found"});
  EXPECT_EQ(explorer->SelectionTop(), 5);

  // CSV and spreadsheet read back; ".xlsx" is written as ".xls".
  explorer->Action("DecreasePrecisionAction")->trigger();
  while (explorer->Precision > 2) explorer->Action("DecreasePrecisionAction")->trigger();
  const fs::path dir = test::MakeTempDir("export");
  // The chosen name ends in .txt, but the export is read back from table.csv: the extension is
  // replaced.
  Chosen = (dir / "table.txt").string();
  explorer->Action("ExportCsvAction")->trigger();
  std::ifstream csv(dir / "table.csv");
  std::vector<std::string> rows;
  for (std::string l; std::getline(csv, l);) rows.push_back(l);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].rfind("rsID,Peptide ID,mRNA ID,AA Pos,", 0), 0u);
  EXPECT_NE(rows[1].find("NP_252"), std::string::npos);

  // The export takes the detail window off the top once, and remembers that it was there.
  QAction* onTop = explorer->Action("ToggleDetailsOnTopAction");
  // Switched on first, so that the export has something to take away. The second export finds it
  // off, and the remembered state becomes false.
  onTop->trigger();
  ASSERT_TRUE(onTop->isChecked());
  Chosen = (dir / "table.xlsx").string();
  explorer->Action("ExportExcelAction")->trigger();
  ASSERT_TRUE(fs::exists(dir / "table.xls"));
  EXPECT_TRUE(explorer->KeepOnTopBeforeExport);
  EXPECT_FALSE(onTop->isChecked());
  EXPECT_FALSE(MutationDetailViewForm()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  explorer->Action("ExportExcelAction")->trigger();
  EXPECT_FALSE(explorer->KeepOnTopBeforeExport);
  EXPECT_FALSE(onTop->isChecked());
  const fs::path script = dir / "read.py";
  // Prints the sheet's name, then for each of the 18 columns of the first data row its number from
  // 1, its cell type and its value. In xlrd type 1 is text and type 2 a number.
  test::WriteFileBytes(script,
                       "import sys, xlrd\n"
                       "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                       "print(s.name)\n"
                       "for c in range(18):\n"
                       "    v = s.cell(1, c)\n"
                       "    print(c + 1, v.ctype, repr(v.value))\n");
  const std::string out = (dir / "out.txt").string();
  ASSERT_EQ(
      std::system(
          ("/usr/bin/python3 " + script.string() + " " + (dir / "table.xls").string() + " > " + out).c_str()),
      0);
  const std::string read = test::ReadFileBytes(out);
  EXPECT_NE(read.find("Kest_MD Data"), std::string::npos);
  // Columns 14 and 16 must be numbers already rounded to 0.46, while 15, 17 and 18 must be text,
  // so "15 1 '0.46'" and "14 2 0.46" are different results.
  for (const char* line : {"14 2 0.46", "16 2 0.46", "15 1 '0.46'", "17 1 '0.46'", "18 1 '2.50'",
                           "2 1 'NP_252'", "1 2 0.0", "4 2 1.0"})
    EXPECT_NE(read.find(line), std::string::npos) << line << "\n" << read;

  // An empty table exports no spreadsheet, and a CSV of its header alone.
  explorer->Action("ClearTableAction")->trigger();
  // Clearing the table leaves the chosen number of decimals alone.
  EXPECT_EQ(explorer->Precision, 2);
  RecordingUI().Clear();
  explorer->Action("ExportExcelAction")->trigger();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Oops! There is no data yet to export"});
  Chosen = (dir / "empty.csv").string();
  explorer->PageControl->setCurrentWidget(explorer->PredictionDataPage);
  explorer->Action("ExportCsvAction")->trigger();
  std::ifstream empty(dir / "empty.csv");
  std::vector<std::string> header;
  for (std::string l; std::getline(empty, l);) header.push_back(l);
  EXPECT_EQ(header.size(), 1u);
}

TEST_F(MutationPredictions, TheCsvExportAsksThroughTheProgramsSavePrompt) {
  // Registers the host again with only the query prompt replaced, so that the save name comes from
  // the program's own dialog and not from Chosen as in the other tests.
  TMutationExplorerHost host = MutationDiagnosisHost(Form);
  host.ChooseQueryFile = [this] { return Chosen; };
  RegisterMutationExplorer(host);
  Server->Serve("Kest-MD/uploader.php.rows", RowTemplate("{n}"));
  TMutationExplorerForm* explorer = SubmitFile(QueryFile("two.txt", 2));
  ASSERT_EQ(explorer->Predictions.size(), 2u);
  const fs::path dir = test::MakeTempDir("prompt");
  const fs::path existing = dir / "old.csv";
  test::WriteFileBytes(existing, "x");
  QString title;
  QStringList filters;
  // An existing file: No to the overwrite question, then a new name in a second dialog.
  test::WhenModal<QFileDialog>([&, existing, dir](QFileDialog* d) {
    title = d->windowTitle();
    filters = d->nameFilters();
    // The second dialog's handler is set up only once the first has finished; set up earlier, it
    // could catch the first dialog, which is still open.
    QObject::connect(d, &QDialog::finished, [dir] {
      test::WhenModal<QFileDialog>([dir](QFileDialog* again) {
        again->selectFile(QString::fromStdString((dir / "new.txt").string()));
        QMetaObject::invokeMethod(again, "accept", Qt::QueuedConnection);
      });
    });
    d->selectFile(QString::fromStdString(existing.string()));
    // The accept is queued so that it runs after this handler has returned.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  RecordingUI().Clear();
  // Queued ahead because the overwrite question comes up while the menu click below is still being
  // handled.
  RecordingUI().QueueAnswer(mrNo);
  explorer->show();
  test::ClickThrough(explorer->menuBar(), "File", {"Export Table to a CSV File"});
  EXPECT_EQ(title, "Please specify a file to save to");
  EXPECT_EQ(filters, (QStringList{"CSV files (*.csv) (*csv)", "All files (*.*) (*.*)"}));
  EXPECT_EQ(Texts(), std::vector<std::string>{"That file exists. Shall we overwrite it?"});
  // The old content proves that No wrote nothing, and the name new.txt given afterwards ends up as
  // new.csv.
  EXPECT_EQ(test::ReadFileBytes(existing), "x");
  EXPECT_TRUE(fs::exists(dir / "new.csv"));
}

TEST_F(MutationPredictions, TheSequenceExplorerSendsTheChosenSitesSubstitutions) {
  Server->Alignment("NM_007294", test::ReadFileBytes(test::DataPath("vorel/NM_007294.kst")));
  Server->Serve("Kest-MD/uploader.php.rows", RowTemplate());
  TMutationExplorerForm* explorer = EnsureMutationExplorerForm();
  ASSERT_TRUE(MutationDetailViewForm()->OpenGeneAlignment("NM_007294", "NP_009225"));
  TV_SeqDataExplorer* sde = SeqDataExplorer();
  ASSERT_NE(sde, nullptr);
  // Site 30 of the alignment is sent as amino-acid position 10, as the body below shows; the two
  // numbers must not be mixed up.
  sde->GoToSite(30);
  QAction* command = sde->findChild<QAction*>(QStringLiteral("MutationSiteQueryAction"));
  ASSERT_NE(command, nullptr);
  // Two letters give two query lines, one for each substitution, in the order typed and in upper
  // case.
  RecordingUI().QueueInput("rk");
  command->trigger();
  ASSERT_TRUE(WaitForEnd(explorer));
  ASSERT_EQ(Server->Requests().size(), 2u);  // the alignment, then the query
  EXPECT_EQ(TVorelStandIn::Body(Server->Requests()[1]), "NP_009225 10 R\nNP_009225 10 K\n");
  ASSERT_EQ(explorer->Predictions.size(), 2u);
  EXPECT_EQ(explorer->Predictions[1]->PeptideId, "NP_009225");
  EXPECT_EQ(explorer->Predictions[1]->AAPosition, 10);
  EXPECT_TRUE(explorer->isVisible());
}

}  // namespace mutation_predictions_test
}  // namespace kest
