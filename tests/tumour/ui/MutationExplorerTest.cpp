// The mutation explorer reached from the main window's Diagnose menu, driven with clicks and typing against
// the loopback Vorel stand-in: the gene search, the species alignments, the detail window and the dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "analysis/AnalysisLaunchers.h"
#include "analysis/ProcessPack.h"
#include "app/KestMainForm.h"
#include "app/MutationDiagnosisHost.h"
#include "core/PrivateFolder.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "data/VS_SeqDataExplorer.h"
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
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;
using test::TVorelStandIn;

std::string Fixture(const std::string& name) {
  return test::ReadFileBytes(test::DataPath("vorel/" + name));
}

// Entries of the kind "wait" are left out, so a test can compare the whole list with the messages
// it expects, and an empty list means that the user was told nothing.
std::vector<std::string> Texts() {
  std::vector<std::string> out;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "wait") out.push_back(s.Text);
  return out;
}

// A line that ParseRowValues refuses is skipped without a sign, so a caller that relies on
// positions must check the number of records first.
std::vector<std::unique_ptr<TMutationDiagnosis>> FixtureRecords() {
  std::vector<std::unique_ptr<TMutationDiagnosis>> out;
  std::ifstream in(test::DataPath("vorel/predictions.txt"));
  for (std::string line; std::getline(in, line);) {
    TVorelRow values;
    if (ParseRowValues(SplitVorelCommaText(line), values))
      out.push_back(std::make_unique<TMutationDiagnosis>(values));
  }
  return out;
}

// Adds one for each path that holds the part, however often the part occurs in it.
int CountPaths(const std::vector<std::string>& paths, const std::string& part) {
  int n = 0;
  for (const auto& p : paths) n += p.find(part) != std::string::npos;
  return n;
}

class MutationExplorer : public ::testing::Test {
 protected:
  static void SetEnvironment() {
    setenv("KEST_VOREL_POLL_MS", "20", 1);
    // The limit must stay below the 3.0 seconds by which the first test delays its slow reply, or
    // that search would succeed instead of timing out.
    setenv("KEST_VOREL_TIMEOUT_MS", "1500", 1);
  }
  // Before any of the suite's forms starts its threads (see TVorelStandIn::BeforeForms).
  static void SetUpTestSuite() {
    SetEnvironment();
    TVorelStandIn::BeforeForms();
  }
  void SetUp() override {
    SetEnvironment();
    // Shared also empties the replies and the request log that the previous test left.
    Server = &TVorelStandIn::Shared();
    RecordingUI().Clear();
    InstallDataFileOpener();
    RegisterSeqDataExplorer();
    // The host is made from Form, so the form has to outlive the explorer that is opened through
    // it.
    RegisterMutationExplorer(MutationDiagnosisHost(Form));
    Form.show();
    Form.AnalyzeBtnClick();
  }
  void TearDown() override {
    // Done while Form still exists, because the form is destroyed only after TearDown. Where no
    // explorer is open the pointer is null and the delete does nothing.
    delete MutationExplorerForm();
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }

  // The main window's Diagnose menu, then Wizard in "Select Run Mode".
  TMutationExplorerForm* OpenWizard() {
    bool shown = false;
    // The dialog blocks the menu click until it is closed, so its handler has to be in place
    // before the click. For the same reason the reference to shown stays valid: the click returns
    // only after the handler has run.
    test::WhenModal<TMdWelcomeForm>([&shown](TMdWelcomeForm* w) {
      shown = w->windowTitle() == QStringLiteral("Select Run Mode");
      QTest::mouseClick(w->ButtonOf(w->WizardAction), Qt::LeftButton);
    });
    test::ClickDropDown(Form.findChild<QToolButton*>(QStringLiteral("DiagnoseBtn")),
                        QStringLiteral("Diagnose Mutation(s)"));
    EXPECT_TRUE(shown);
    return MutationExplorerForm();
  }

  // Types the term into the search field and presses Enter; waits until the search has ended.
  void Search(TMutationExplorerForm* explorer, const QString& term) {
    // Cleared first, so that Texts() afterwards holds the messages of this search alone.
    RecordingUI().Clear();
    explorer->Edit1->clear();
    QTest::keyClicks(explorer->Edit1, term);
    QTest::keyClick(explorer->Edit1, Qt::Key_Return);
    // The button is disabled while a search runs. A term that is refused at once leaves it
    // enabled, and the wait ends immediately; the 8 seconds leave ample room for the search's own
    // limit of 1.5.
    EXPECT_TRUE(test::ProcessEventsUntil([explorer] { return explorer->SearchBtn->isEnabled(); }, 8000));
  }

  void ClickLink(TMutationExplorerForm* explorer, int row) {
    QTableWidget* grid = explorer->GeneSearchDrawGrid;
    // Column 3 holds the link. The item's rectangle is in viewport coordinates, so the click has
    // to go to the viewport and not to the table itself.
    const QRect r = grid->visualItemRect(grid->item(row, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
  }

  // Declared before Form, so it is in place when the form is made and is still there when the form
  // is destroyed.
  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  TVorelStandIn* Server = nullptr;
};

TEST_F(MutationExplorer, TheWizardSearchesGenesAsTypedAndTellsEveryEnding) {
  // Replies are found by the exact query the program sends, so the gene names stand here in upper
  // case although the test types them in lower case.
  Server->SearchReply("geneorfunc=BRCA1", Fixture("brca1.xml"));
  Server->SearchReply("geneorfunc=MARS1", Fixture("nmid_only.xml"));
  Server->SearchReply("rsid=123", Fixture("error.xml"));
  Server->SearchStatus("geneorfunc=DOWN", 500);
  Server->SearchReply("geneorfunc=SLOW", Fixture("brca1.xml"));
  Server->SearchDelay("geneorfunc=SLOW", 3.0);

  TMutationExplorerForm* explorer = OpenWizard();
  ASSERT_NE(explorer, nullptr);
  EXPECT_TRUE(explorer->isVisible());
  EXPECT_EQ(explorer->PageControl->currentWidget(), explorer->GeneSearchPage);
  // The focus may arrive only with later events, hence a wait instead of a direct check.
  EXPECT_TRUE(test::ProcessEventsUntil([explorer] { return explorer->Edit1->hasFocus(); }, 2000));

  Search(explorer, "brca1");
  EXPECT_EQ(Server->Paths(), std::vector<std::string>{"/Kest-MD/searchForSeq.php?geneorfunc=BRCA1"});
  QTableWidget* grid = explorer->GeneSearchDrawGrid;
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(explorer->StatusPanelText(1), QStringLiteral("Displaying 2 result(s)  "));
  EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("BRCA1"));
  EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("NP_000537"));
  EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("Diagnose Variant"));
  EXPECT_EQ(grid->item(1, 3)->foreground().color(), QColor(0, 0, 255));
  EXPECT_TRUE(grid->item(1, 3)->font().underline());
  EXPECT_TRUE(Texts().empty());
  test::SaveScreenshot(explorer, "mutation_explorer_genes");

  // "rs123" is sent as an rsid without its letters, while "MARS1" contains RS1 but does not begin
  // with it and stays a gene name. "a" is refused before anything is sent. The other cases cover
  // an empty result, a server error and a reply that comes too late.
  const struct {
    QString Term;
    std::string Sent;  // empty: nothing is sent
    std::string Message;
  } cases[] = {
      {"rs123", "/Kest-MD/searchForSeq.php?rsid=123", "No results were found for the given query"},
      {"MARS1", "/Kest-MD/searchForSeq.php?geneorfunc=MARS1", ""},
      {"a", "", "Search term must have at least 4 characters"},
      {"down", "/Kest-MD/searchForSeq.php?geneorfunc=DOWN",
       "Oops! An error occurred when querying the server: HTTP status 500"},
      {"slow", "/Kest-MD/searchForSeq.php?geneorfunc=SLOW",
       "Gene search timed Out: the server has not responded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Term.toStdString());
    // The server's log grows over the whole loop; the count taken here cuts out the requests of
    // this one search.
    const size_t before = Server->Paths().size();
    Search(explorer, c.Term);
    const auto paths = Server->Paths();
    EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<long>(before), paths.end()),
              c.Sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Sent});
    EXPECT_EQ(Texts(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
  }
  // The late reply of the timed-out search never fills the grid.
  RecordingUI().Clear();
  // The condition never holds, so events are processed for the full 2 seconds. The search gave up
  // after 1.5 and the reply comes after 3.0, which falls inside this wait (1.5 + 2 = 3.5).
  test::ProcessEventsUntil([] { return false; }, 2000);
  EXPECT_TRUE(explorer->GeneEntries.empty());
  // The first row still exists after the failed search, with empty text.
  EXPECT_EQ(grid->item(0, 0)->text(), QString());
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MutationExplorer, DiagnoseVariantOpensTheSpeciesAlignmentAndRefusesNamesThatLeaveTheFolder) {
  Server->SearchReply("geneorfunc=BRCA1", Fixture("brca1.xml"));
  Server->SearchReply("geneorfunc=EVIL", Fixture("dotdot.xml"));
  Server->Alignment("NM_007294", Fixture("NM_007294.kst"));
  TMutationExplorerForm* explorer = OpenWizard();
  ASSERT_NE(explorer, nullptr);
  Search(explorer, "BRCA1");
  RecordingUI().Clear();
  ClickLink(explorer, 0);
  // The explorer and its data are looked at only once the alignment is active, so a slow download
  // does not fail the checks below.
  ASSERT_TRUE(test::ProcessEventsUntil([] { return ActiveData().HasActiveSequenceData(); }, 5000));
  TV_SeqDataExplorer* sde = SeqDataExplorer();
  ASSERT_NE(sde, nullptr);
  EXPECT_TRUE(sde->isVisible());
  EXPECT_EQ(sde->windowTitle(), QStringLiteral("Sequence Data Explorer: NP_009225/NM_007294"));
  // A gene search names no mutation, so the alignment opens at its first site; from the detail
  // window it opens at the site of the prediction.
  EXPECT_EQ(sde->View()->CurrentSite, 1);
  EXPECT_EQ(D_InputSeqData()->NoOfTaxa, 12);
  EXPECT_TRUE(Texts().empty());
  EXPECT_TRUE(explorer->Action("ShowSDEAction")->isEnabled());
  for (const auto& e : fs::recursive_directory_iterator(GetTempDirectory()))
    EXPECT_NE(e.path().extension(), ".kst") << e.path();  // the download is removed once read
  test::SaveScreenshot(sde, "mutation_alignment");

  // A reply naming "../x" downloads nothing; the open alignment stays as it was, unasked.
  const TD_InputSeqData* before = D_InputSeqData();
  // Reset empties the request log too, so the count of alignment paths below covers only this
  // part, and the reply has to be served again.
  Server->Reset();
  Server->SearchReply("geneorfunc=EVIL", Fixture("dotdot.xml"));
  Search(explorer, "evil");
  RecordingUI().Clear();
  ClickLink(explorer, 0);
  // Two messages are expected in this order: the reason from the download, then the failed
  // activation that follows from it. They are read right after the click, so the refusal must be
  // complete when the click returns.
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{
                "Oh no! An error occurred when downloading the alignment file: The server named no valid "
                "transcript accession: \"../x\"",
                "An error occurred when activating the specified alignment: Alignment download failed. "
                "nmid=../x"}));
  // The name is refused before a request is made, not by the server.
  EXPECT_EQ(CountPaths(Server->Paths(), "46SpeciesAlignments"), 0);
  EXPECT_EQ(D_InputSeqData(), before);

  // A download that fails at the server leaves the data open and unchanged too.
  Server->Reset();
  Server->SearchReply("geneorfunc=BRCA1", Fixture("brca1.xml"));
  Search(explorer, "BRCA1");
  RecordingUI().Clear();
  ClickLink(explorer, 1);  // NM_000546 is not served
  // Only the number of messages and the second text are fixed here; the first one tells the reason
  // of the failed download.
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[1],
            "An error occurred when activating the specified alignment: Alignment download failed. "
            "nmid=NM_000546");
  EXPECT_EQ(D_InputSeqData(), before);
  // The title must still name the alignment that is open, not the one that was asked for.
  EXPECT_EQ(sde->windowTitle(), QStringLiteral("Sequence Data Explorer: NP_009225/NM_007294"));
}

TEST_F(MutationExplorer, TheDetailWindowShowsAPredictionAndFetchesItsAlignmentOnce) {
  const auto records = FixtureRecords();
  // The test uses the records by position, and a skipped line would move them.
  ASSERT_EQ(records.size(), 3u);
  TMutationExplorerForm* explorer = EnsureMutationExplorerForm();
  explorer->ShowDetailViewActionExecute();
  TMutationDetailViewForm* detail = MutationDetailViewForm();
  ASSERT_NE(detail, nullptr);
  EXPECT_TRUE(detail->isVisible());
  ASSERT_EQ(detail->RowLabels().size(), 32u);
  QTableWidget* grid = detail->DetailsDrawGrid;
  EXPECT_EQ(grid->item(9, 1)->text(), QStringLiteral(" Ezid P-value"));

  // Without a mutation the labels stay and the values are blank.
  detail->SetMutation(nullptr);
  EXPECT_EQ(grid->item(31, 1)->text(), QStringLiteral("  Mutant Nucleotide"));
  EXPECT_EQ(grid->item(1, 2)->text(), QString());

  detail->SetMutation(records[0].get());
  // GetValueText counts rows from one and the grid from zero: row 10 here is grid row 9, and row
  // 1, a section heading without a value, is grid row 0.
  const struct {
    int Row;
    std::string Value;
  } first[] = {{2, "rs80357064"},
               {10, "1.230E-004"},
               {12, "Probably Damaging"},
               {16, "0.50"},
               {20, "-2.00"},
               {27, "512"},
               {30, "512"},
               {1, ""}};
  for (const auto& c : first) EXPECT_EQ(detail->GetValueText(c.Row), c.Value) << c.Row;
  // The cell shows the text of GetValueText(10) with two spaces added behind it.
  EXPECT_EQ(grid->item(9, 2)->text(), QStringLiteral("1.230E-004  "));
  EXPECT_EQ(grid->item(0, 2)->text(), QString());  // a section row has no value
  detail->SetMutation(records[1].get());
  // A value the prediction does not have reads "NA", which keeps it apart from the blank of a
  // section row.
  for (int row : {10, 16, 17, 18}) EXPECT_EQ(detail->GetValueText(row), "NA") << row;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(9, 1)).center());
  // Column 0 marks the row that was clicked.
  EXPECT_EQ(grid->item(9, 0)->text(), QStringLiteral(">"));
  test::SaveScreenshot(detail, "mutation_detail");

  // Explore Alignment twice: one lookup and one download; the explorer opens at the prediction's site.
  Server->SearchReply("nmid=NM_007294", Fixture("nmid_only.xml"));
  Server->Alignment("NM_007294", Fixture("NM_007294.kst"));
  RecordingUI().Clear();
  QToolButton* align =
      qobject_cast<QToolButton*>(detail->ToolBar1->widgetForAction(detail->GetAlignmentAction));
  ASSERT_NE(align, nullptr);
  QTest::mouseClick(align, Qt::LeftButton);
  // There is no wait here: lookup, download and opening are all finished when the click returns.
  ASSERT_TRUE(ActiveData().HasActiveSequenceData());
  EXPECT_EQ(SeqDataExplorer()->windowTitle(), QStringLiteral("Sequence Data Explorer: NP_009225/NM_007294"));
  EXPECT_EQ(SeqDataExplorer()->View()->CurrentSite, 61);
  QTest::mouseClick(align, Qt::LeftButton);
  // The second click adds no request, because the alignment already fetched for this mutation is
  // used again.
  EXPECT_EQ(Server->Paths(), (std::vector<std::string>{"/Kest-MD/searchForSeq.php?nmid=NM_007294",
                                                       "/Kest-MD/46SpeciesAlignments/NM_007294.kst"}));
  EXPECT_TRUE(Texts().empty());
  EXPECT_FALSE(detail->AlignmentStale);

  // The ancestors item runs the main window's ML inference on the fetched alignment, for the mutation road.
  std::vector<std::pair<TDistTreeDlgOption, bool>> launches;
  int taxa = 0;
  const TAnalysisLaunchProc saved =
      RegisterAnalysisLauncher(lkML, [&](TDistTreeDlgOption op, TProcessPack& pack) {
        launches.emplace_back(op, pack.ContainsProcessType(ppVorelAncestInfer));
        // Read at the moment of the launch, which shows that the alignment was already loaded when
        // the inference was asked for.
        taxa = D_InputSeqData() ? D_InputSeqData()->NoOfTaxa : 0;
      });
  detail->SetMutation(records[0].get());
  Server->Reset();
  // Reset removed the replies together with the log, so both are served again before the menu
  // click.
  Server->SearchReply("nmid=NM_007294", Fixture("nmid_only.xml"));
  Server->Alignment("NM_007294", Fixture("NM_007294.kst"));
  RecordingUI().QueueAnswer(mrYes);  // the data gate: "Would you like to use another?"
  test::ClickDropDown(detail->AncestorsButton, QStringLiteral("Infer Ancestral Seqs (ML)"));
  RegisterAnalysisLauncher(lkML, saved);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].first, dtdoMLInferAncSeqVorel);
  EXPECT_TRUE(launches[0].second);
  EXPECT_EQ(taxa, 12);
  EXPECT_TRUE(detail->AncMLAction->isEnabled());

  // A lookup without a reply says so; the alignment counts as fetched.
  detail->SetMutation(records[2].get());
  RecordingUI().Clear();
  QTest::mouseClick(align, Qt::LeftButton);
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "Oh no! Failed to download the alignment file. Are you connected to the internet?"});
  // Nothing was downloaded, yet the flag is cleared: it records that the fetch was tried, not that
  // it succeeded.
  EXPECT_FALSE(detail->AlignmentStale);
}

TEST_F(MutationExplorer, WelcomeFileCancelledKeepsTheExplorerHiddenAndFindKeepsItsText) {
  bool fileDialog = false;
  test::WhenModal<TMdWelcomeForm>([&fileDialog](TMdWelcomeForm* w) {
    // The handler for the file dialog is set inside the first one, before the File button is
    // clicked, because that click in turn blocks until the file dialog is closed.
    test::WhenModal<QFileDialog>([&fileDialog](QFileDialog* d) {
      fileDialog = true;
      d->reject();
    });
    QTest::mouseClick(w->ButtonOf(w->FileAction), Qt::LeftButton);
  });
  test::ClickDropDown(Form.findChild<QToolButton*>(QStringLiteral("DiagnoseBtn")),
                      QStringLiteral("Diagnose Mutation(s)"));
  EXPECT_TRUE(fileDialog);
  TMutationExplorerForm* explorer = MutationExplorerForm();
  ASSERT_NE(explorer, nullptr);
  // Cancelling leaves the explorer created but hidden, so its pages can still be checked without a
  // window on the screen.
  EXPECT_FALSE(explorer->isVisible());
  EXPECT_FALSE(explorer->PageControl->isTabVisible(explorer->PageControl->indexOf(explorer->GeneSearchPage)));
  EXPECT_EQ(explorer->PageControl->currentWidget(), explorer->PredictionDataPage);
  EXPECT_EQ(explorer->GetTrayCaption(), "Mutation Explorer - 0 prediction(s)");

  // Search for a Gene brings the gene tab back.
  explorer->Action("GeneSearchAction")->trigger();
  EXPECT_TRUE(explorer->PageControl->isTabVisible(explorer->PageControl->indexOf(explorer->GeneSearchPage)));
  // Find belongs to the predictions page: it is disabled while the gene page is in front and
  // enabled when the page changes, even with no predictions loaded.
  EXPECT_FALSE(explorer->Action("FindAction")->isEnabled());
  explorer->PageControl->setCurrentWidget(explorer->PredictionDataPage);
  EXPECT_TRUE(explorer->Action("FindAction")->isEnabled());

  // The find dialog lives with the explorer: reopened, it shows the last text selected.
  explorer->show();
  // exec blocks until the dialog closes, so the handler that types and clicks must be set before
  // it.
  test::WhenModal<TVorelSearchDlg>([](TVorelSearchDlg* d) {
    QTest::keyClicks(d->Edit1, "benign");
    QTest::mouseClick(d->OkButton, Qt::LeftButton);
  });
  EXPECT_EQ(explorer->FindDialog->exec(), QDialog::Accepted);
  QString selected;
  test::WhenModal<TVorelSearchDlg>([&selected](TVorelSearchDlg* d) {
    // The old text is selected as a whole, so typing a new term replaces it.
    selected = d->Edit1->selectedText();
    QTest::mouseClick(d->CancelButton, Qt::LeftButton);
  });
  EXPECT_EQ(explorer->FindDialog->exec(), QDialog::Rejected);
  EXPECT_EQ(selected, QStringLiteral("benign"));
}

// The explorer and its detail window each come back at the size the user left them.
TEST_F(MutationExplorer, TheWindowKeepsTheUsersSizeForTheNextRun) {
  TMutationExplorerForm* explorer = OpenWizard();
  ASSERT_NE(explorer, nullptr);
  // The resize waits until the window is really on the screen, since showing it could still change
  // a size set earlier.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer));
  explorer->resize(730, 480);
  test::ClickThrough(explorer->menuBar(), "View", {"Show Details View"});
  TMutationDetailViewForm* detail = MutationDetailViewForm();
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(detail));
  detail->resize(333, 517);
  // Lets the pending resize events reach the windows before Quit closes them.
  QCoreApplication::processEvents();
  test::ClickThrough(explorer->menuBar(), "File", {"Quit"});
  ASSERT_TRUE(test::ProcessEventsUntil([explorer] { return !explorer->isVisible(); }));
  // Quit only hides the explorer. With the object deleted, the next one is built from nothing, so
  // the size it shows must come from what was stored and not from a window that lived on.
  delete explorer;

  TMutationExplorerForm* next = OpenWizard();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->size(), QSize(730, 480));
  test::ClickThrough(next->menuBar(), "View", {"Show Details View"});
  ASSERT_NE(MutationDetailViewForm(), nullptr);
  EXPECT_EQ(MutationDetailViewForm()->size(), QSize(333, 517));
}

}  // namespace
}  // namespace kest
