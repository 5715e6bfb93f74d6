// The sequence data explorer as a user meets it: opened from the main window on real files, driven with
// clicks and keys on its toolbar, grid and strip, and brought back from a data session.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "app/KestMainForm.h"
#include "core/DataFileFormats.h"
#include "core/ExportType.h"
#include "core/KESTThread.h"
#include "core/KestConsts.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"
#include "data/SeqExportOptions.h"
#include "data/ui/SequenceIdentityOptionsDlg.h"
#include "explorers/ui/EditorForm.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/SeqDataExportOptionsDlg.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "results/WorkbookReadback.h"
#include "results/ui/WriteOutputDlg.h"
#include "seqdata/SeqDataBuilder.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/ExplorerTestHost.h"
#include "support/ModalDriver.h"
#include "support/ScopedSetting.h"
#include "support/Screenshot.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace seq_data_explorer_test {

using test::RecordingUI;

std::string Fixture(const char* name) {
  // The path comes back as a std::string, so callers can pass it to OpenThroughMenu, compare its
  // file name or open it as a stream without a conversion.
  return test::ExplorerFixture(name);
}

// The conserved sites (1-based) that the fixture's script counted (tests/data/explorers).
std::vector<int> CountedSites(const std::string& key) {
  // A file that cannot be opened makes the first getline fail, so the result is the same empty
  // list as for an unknown key. A caller that loops over the sites must check for an empty list
  // first, or its loop would test nothing.
  std::ifstream in(Fixture("two_genes_counts.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string k;
    ls >> k;
    // The whole first word must match, so asking for "conserved_all" does not pick up the line of
    // "conserved_without_first".
    if (k != key) continue;
    std::vector<int> sites;
    // Extraction stops at the end of the line or at the first word that is not a number, and the
    // sites keep the order of the file. The tests compare them with visits in that same order.
    for (int s; ls >> s;) sites.push_back(s);
    return sites;
  }
  return {};
}

std::vector<std::string> Texts(const char* kind) {
  std::vector<std::string> texts;
  // The log grows over a whole test, so the texts of earlier steps are returned too. A test that
  // wants only the answers to one action calls RecordingUI().Clear() before that action.
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == kind) texts.push_back(s.Text);
  return texts;
}

// A main window with the explorer registered, as the program starts.
class SeqDataExplorerTest : public test::ExplorerTestHost {
 protected:
  static void Click(TV_SeqDataExplorer* e, const char* button) {
    auto* b = e->findChild<QToolButton*>(button);
    // ASSERT_NE leaves only this helper, not the test that called it. The failure is recorded, but
    // the calling test goes on with its next line. The macro also needs a void return type, which
    // is why the helper returns nothing.
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // A key as the user types it into the grid of the active explorer (shortcuts reach the active window).
  static void Key(TV_SeqDataExplorer* e, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    // Without an active window the grid would still get the key event, but a key bound as a
    // shortcut of an action would not reach that action.
    QApplication::setActiveWindow(e);
    QTest::keyClick(e->Grid(), key, mods);
  }
  static void ClickCell(TV_SeqDataExplorer* e, int col, int row, QPoint at = {-1, -1},
                        Qt::KeyboardModifiers mods = {}) {
    // Columns come before rows here, and row 0 is the header, so the taxon with index 2 is clicked
    // as row 3. Only a negative x in the offset selects the centre of the cell. An offset of 4
    // from the left edge hits the check box of a name cell, while 40 or 60 lands on the name
    // beside it.
    const QRect r = e->GridCellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(e->Grid(), Qt::LeftButton, mods, at.x() < 0 ? r.center() : r.topLeft() + at);
  }
};

TEST_F(SeqDataExplorerTest, OpeningFilesShowsTheExplorerWithARowPerTaxonAndAColumnPerSite) {
  // Each entry holds the file, the expected numbers of taxa and sites, and the answers to the
  // questions asked while that file opens, in the order in which they are asked.
  struct {
    std::string File;
    int Taxa, Sites;
    std::vector<int> Answers;
  } files[] = {{test::DataPath("formats/native/example.kst").string(), 3, 12, {mrYes}},
               {Fixture("two_genes.fasta"), 12, 60, {22, mrYes, mrNo}}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.File);
    // The answers have to be queued before the file is opened, because the questions come up
    // inside that call and take their answers from the queue.
    for (int a : f.Answers) RecordingUI().QueueAnswer(a);
    TV_SeqDataExplorer* e = OpenThroughMenu(f.File);
    ASSERT_NE(e, nullptr);
    const std::string name = std::filesystem::path(f.File).filename().string();
    EXPECT_NE(e->windowTitle().toStdString().find(": Sequence Data Explorer ("), std::string::npos);
    EXPECT_NE(e->windowTitle().toStdString().find(name + ")"), std::string::npos);
    // The row count includes the header row, so 12 taxa give 13 rows. In the same way the column
    // count includes the lead columns before the first site, which LeadCount() gives.
    EXPECT_EQ(e->Metrics().RowCount - 1, f.Taxa);
    EXPECT_EQ(e->Metrics().ColCount - e->LeadCount(), f.Sites);
    EXPECT_EQ(e->StatusPanelText(1), "Highlighted: None");
    // Data > Explore Active Data shows the hidden window again.
    e->close();
    // Closing the window only hides it, so the pointer stays usable for the checks below. It is
    // CloseActiveData() that ends the explorer, after which the pointer must not be used and the
    // next file opens a new one.
    EXPECT_FALSE(e->isVisible());
    Form->Action("ExploreDataAction")->trigger();
    EXPECT_TRUE(e->isVisible());
    ActiveData().CloseActiveData();
    EXPECT_EQ(SeqDataExplorer(), nullptr);
  }
}

TEST_F(SeqDataExplorerTest, ConservedSitesAreCountedAndVisitedInOrder) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  const std::vector<int> expected = CountedSites("conserved_all");
  // An empty list would let the loop below pass without a single key press, and front() further
  // down needs at least one element.
  ASSERT_FALSE(expected.empty());
  Click(e, "ConservedBtn");
  EXPECT_EQ(e->StatusPanelText(1).toStdString(), "Conserved: " + std::to_string(expected.size()) + "/60");
  std::vector<int> visited;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    Key(e, Qt::Key_G, Qt::ControlModifier);
    // The current column counts from the left edge of the grid, so the lead columns are taken off
    // and 1 is added to get a site number. With one lead column, column 5 is site 5: 5 - 1 + 1.
    visited.push_back(e->Metrics().Col - e->LeadCount() + 1);
    EXPECT_EQ(e->SiteNumSpinEdit()->value(), visited.back());
  }
  EXPECT_EQ(visited, expected);
  // The log is emptied so that exactly one entry, the question about starting again, can be
  // expected. The Yes queued next makes the search wrap round, so the same key press ends on the
  // first conserved site.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);
  Key(e, Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(RecordingUI().Log()[0].Text,
            "No more highlighted sites found in this direction. Resume search from the beginning?");
  EXPECT_EQ(e->Metrics().Col - e->LeadCount() + 1, expected.front());

  // Unselecting the first taxon recounts: the script's count without it.
  ClickCell(e, 0, 1, {4, e->RowHeight() / 2});
  const std::vector<int> without = CountedSites("conserved_without_first");
  EXPECT_EQ(e->StatusPanelText(1).toStdString(), "Conserved: " + std::to_string(without.size()) + "/60");
  EXPECT_EQ(e->StatusPanelText(2), "11 taxa, 2 groups selected");
}

TEST_F(SeqDataExplorerTest, HighlightKindsExcludeEachOtherAndLabelledSitesStay) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  TVS_SeqDataExplorer* v = e->View();
  // The flag is set straight on the view state before the first click. It is tested again after
  // the seven kinds were chosen in turn, which shows that their mutual exclusion does not reach
  // it.
  v->HighlightLabelledSites = true;
  // Each row ties a tool button to the menu action, the flag in the view and the status text of
  // the same highlight kind. Button and action must stay in step whichever of them was used.
  const struct {
    const char* Button;
    const char* Action;
    TSeqHighlightSender Kind;
    const char* Status;
  } kinds[] = {{"ConservedBtn", "ActionHighlightConserved", hsConserved, "Conserved: "},
               {"VariableBtn", "ActionHighlightVariableSites", hsVariable, "Variable: "},
               {"ParsimInfoBtn", "ActionHighlightParsimInfoSites", hsParsimInfo, "Parsim-info: "},
               {"SingletonBtn", "ActionHighlightSingletonSites", hsSingleton, "Singleton: "},
               {"ZeroFoldBtn", "ActionHighlight0FoldDegenSites", hsZeroFold, "Zero-fold: "},
               {"TwoFoldBtn", "ActionHighlight2FoldDegenSites", hsTwoFold, "Two-fold: "},
               {"FourFoldBtn", "ActionHighlight4FoldDegenSites", hsFourFold, "Four-fold: "}};
  // The kind chosen before is not switched off between rounds, so each click also has to clear its
  // predecessor. The inner loop then checks all seven flags and actions, 49 pairs over the whole
  // run, and exactly the seven pairs of a kind with itself may be on.
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Button);
    Click(e, k.Button);
    EXPECT_EQ(v->CurAttrIndex, k.Kind);
    EXPECT_TRUE(e->StatusPanelText(1).startsWith(k.Status));
    for (const auto& other : kinds) {
      EXPECT_EQ(v->HighlightFlag(other.Kind), other.Kind == k.Kind) << other.Button;
      EXPECT_EQ(e->Action(other.Action)->isChecked(), other.Kind == k.Kind) << other.Button;
    }
  }
  EXPECT_TRUE(v->HighlightLabelledSites);
  // This relies on the four-fold kind being the last row of the table, so that it is still the
  // active one here. If the table is reordered, this button must change with it, or the click
  // would switch a kind on.
  Click(e, "FourFoldBtn");  // the same kind again turns it off
  EXPECT_EQ(v->CurAttrIndex, 0);
  EXPECT_EQ(e->StatusPanelText(1), "Highlighted: None");
  // With no highlight there is no next highlighted site to go to, so the command is disabled along
  // with the cleared status text.
  EXPECT_FALSE(e->Action("ActionNextHighlight")->isEnabled());
}

TEST_F(SeqDataExplorerTest, TranslatingKeepsTheCodonAndBackRestoresTheNucleotideColumn) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  const int lead = e->LeadCount();
  e->SiteNumSpinEdit()->setValue(14);  // the second position of codon 5
  // Columns count from zero after the lead, so site 14 stands at lead + 13. The same step is used
  // throughout: column = lead + site - 1.
  ASSERT_EQ(e->Metrics().Col, lead + 13);
  Key(e, Qt::Key_T);
  EXPECT_TRUE(e->View()->IsTranslated);
  // Index 13 divided by 3 gives 4, so the current column becomes the fifth codon at lead + 4. The
  // 60 nucleotide columns shrink to 20, and the first status panel lists the three sites of the
  // codon, 13 to 15.
  EXPECT_EQ(e->Metrics().Col, lead + 4);
  EXPECT_EQ(e->Metrics().ColCount - lead, 20);
  EXPECT_EQ(e->StatusPanelText(0), "13,14,15 [5/20]");
  EXPECT_EQ(e->StatusPanelText(3), "exon1 (geneA)");
  Key(e, Qt::Key_Right);  // moving in the translated view does not change the way back
  Click(e, "TranslateBtn");
  EXPECT_FALSE(e->View()->IsTranslated);
  // The way back leads to site 14, the second position of codon 5, although the current codon was
  // 6 after the Right key. Going back by the current codon would have given one of the sites 16 to
  // 18.
  EXPECT_EQ(e->Metrics().Col, lead + 13);
  EXPECT_EQ(e->Metrics().ColCount - lead, 60);
}

// Stop on the export's progress window ends the export before it writes: no file, no question about
// viewing it, no error; the same export at once after writes the whole file.
TEST_F(SeqDataExplorerTest, AStoppedExportWritesNothingAndTheNextOneRunsWhole) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  const std::filesystem::path file = test::MakeTempDir("seqexportstop") / "two_genes.fas";
  // StartExport takes the options by unique_ptr, so one object cannot serve both exports. The
  // lambda builds a new, equal one for each call.
  auto fasta = [] {
    auto o = std::make_unique<TSeqExportOptions>();
    o->SetExportFormat(sefFasta);
    o->ShowPleaseWait = false;
    return o;
  };
  RecordingUI().Clear();
  // The worker waits on its first progress report until events run here, so the stop comes first.
  e->StartExport(fasta(), file.string());
  TRuntimeProgressDlg* progress = nullptr;
  // The progress window is a top-level widget of its own, so it is looked up among all of them.
  // Hidden ones are passed over, since only the window on screen can be clicked.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<TRuntimeProgressDlg*>(w); p && p->isVisible()) progress = p;
  ASSERT_NE(progress, nullptr);
  // The click on Stop brings up the question about aborting, and that takes its answer from the
  // queue, so the Yes must be there before the click.
  RecordingUI().QueueAnswer(mrYes);
  QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
  // The count of self-deleting threads falls to zero when the export's worker has ended. Only then
  // does a missing file prove anything, because a running worker could still write it. The wait
  // gives up after 20 seconds and fails the test.
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 20000));
  EXPECT_FALSE(std::filesystem::exists(file));
  std::vector<std::string> shown;
  // The entries of kinds "custom" and "wait" are left out, so the comparison is about questions
  // and messages alone. After a stop exactly one may remain, the question about aborting.
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") shown.push_back(s.Text);
  EXPECT_EQ(shown, std::vector<std::string>{"Do you want to abort the process?"});

  RecordingUI().Clear();
  // The answer must be waiting before the export ends, because the question about viewing comes up
  // while the events are processed below.
  RecordingUI().QueueAnswer(mrNo);  // not viewed
  e->StartExport(fasta(), file.string());
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 20000));
  EXPECT_EQ(Texts("dialog"), std::vector<std::string>{"The data were written to " + file.string() +
                                                      "\n\nDo you want to view the result?"});
  std::ifstream in(file);
  int names = 0;
  // Each comparison adds 0 or 1, so the sum is the number of header lines. The empty test comes
  // first, because line[0] of an empty line is not a letter of the file.
  for (std::string line; std::getline(in, line);) names += !line.empty() && line[0] == '>';
  // One header line per displayed taxon shows that the file is whole, and that the stopped export
  // left nothing behind that shortens this one.
  EXPECT_EQ(names, D_InputSeqData()->DispTaxaList->Count());
}

// The name an export of sequences proposes is one the program opens as the format it wrote.
TEST(SeqDataExportNames, EachIsOfTheKindItWrites) {
  // The three Nexus variants share one file kind, so the way from code to extension to kind is not
  // reversible. The test asks only that the kind found from the extension is the one the code
  // writes.
  const struct {
    TSeqExportFormat Code;
    TDataFileFormat Kind;
  } rows[] = {{sefNexusPaup4, dffNexus}, {sefNexusPaup3, dffNexus}, {sefNexus, dffNexus},
              {sefKest, dffKest},        {sefFasta, dffFasta},      {sefPhylip, dffPhylip}};
  for (const auto& r : rows)
    EXPECT_EQ(DataFileFormatOfFile("x" + SeqExportExtension(r.Code)), r.Kind) << SeqExportExtension(r.Code);
}

TEST_F(SeqDataExplorerTest, CheckBoxesSelectAllAndHeaderSorting) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  TD_InputSeqData* d = e->Data();
  // Four pixels from the left edge and half way down the row lies inside the check box. The same
  // offset works in the header, where the box stands for the whole selection.
  const QPoint box(4, e->RowHeight() / 2);
  // The select-all box with every taxon used leaves only the first displayed taxon; again selects all.
  ClickCell(e, 0, 0, box);
  // The box does not empty the selection, because at least one taxon has to stay in use. Starting
  // from 12 used taxa it keeps the first displayed one, and from this partial selection the click
  // further down brings back 12.
  EXPECT_EQ(d->OtuInfos->NoOfSelOtus(), 1);
  EXPECT_TRUE(d->IsTaxonUsed(0));
  EXPECT_EQ(e->StatusPanelText(2), "1 taxon, 1 group selected");
  // The first taxon is now the only one in use, so clicking its own box would leave none. The
  // click is refused with a message and the taxon keeps its mark.
  RecordingUI().Clear();
  ClickCell(e, 0, 1, box);
  EXPECT_EQ(Texts("message"), std::vector<std::string>{"Sorry, you cannot unselect all sequences"});
  EXPECT_TRUE(d->IsTaxonUsed(0));
  ClickCell(e, 0, 0, box);
  EXPECT_EQ(d->OtuInfos->NoOfSelOtus(), 12);
  ClickCell(e, 0, 3, box);
  EXPECT_FALSE(d->IsTaxonUsed(2));
  ClickCell(e, 0, 3, box);
  EXPECT_TRUE(d->IsTaxonUsed(2));

  // Header clicks on the names column: ascending, descending, ascending.
  TCol* names = e->Columns().GetItems(0);
  // Both names are read before any sorting. They can serve as the expected top rows because the
  // fixture lists its taxa in name order: the first is the smallest name, the last the largest.
  const std::string first = d->GetTaxonName(0), last = d->GetTaxonName(11);
  std::vector<int> states;
  std::vector<std::string> tops;
  for (int i = 0; i < 3; ++i) {
    // An x of 40 in the header lies to the right of the check box, so the click sorts the column
    // and leaves the selection alone.
    ClickCell(e, 0, 0, {40, e->RowHeight() / 2});
    states.push_back(names->SortState);
    tops.push_back(d->GetTaxonName(0));
  }
  // State 1 is ascending and 2 is descending. The third click returns to 1 and not to an unsorted
  // state, which the top row in the next line confirms.
  EXPECT_EQ(states, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(tops, (std::vector<std::string>{first, last, first}));
  // Rows: plain click, then shift-click above the first selected row.
  ClickCell(e, 0, 5, {60, e->RowHeight() / 2});
  // The shift-click lies above the row clicked first, so the range grows upwards. The view stores
  // it in ascending order, 2 to 5, and not in the order of the clicks. Both ends are grid rows, in
  // which the first taxon is row 1.
  ClickCell(e, 0, 2, {60, e->RowHeight() / 2}, Qt::ShiftModifier);
  EXPECT_EQ(e->View()->FirstSelectedRow, 2);
  EXPECT_EQ(e->View()->LastSelectedRow, 5);
}

TEST_F(SeqDataExplorerTest, PagingKeysScrollBarsAndTheStrip) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  // The window is made narrow so that the 60 sites cannot all fit, which the test of VisibleCols
  // below confirms. Events must run first, since the new size reaches the grid and its metrics
  // through them.
  e->resize(500, 400);
  QCoreApplication::processEvents();
  // This is a reference to the explorer's own metrics, so each later use of m shows the state
  // after the last key or click without asking again.
  const TSeqGridMetrics& m = e->Metrics();
  ASSERT_LT(m.VisibleCols, 60);
  EXPECT_TRUE(e->HorizScrollbar()->isVisible());
  // Ten steps are more than are needed to reach the end, so the extra ones also show that the
  // current column stops at the last column and the view at its furthest left column.
  for (int i = 0; i < 10; ++i) Key(e, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(m.Col, m.ColCount - 1);
  EXPECT_EQ(m.LeftCol, MaxLeftCol(m));
  // The scroll bar counts from 1, while LeftCol counts grid columns after the fixed ones. The
  // leftmost position is therefore value 1 with LeftCol equal to FixedCols, as the next two lines
  // check from the other side.
  EXPECT_EQ(e->HorizScrollbar()->value(), m.LeftCol - m.FixedCols + 1);
  e->HorizScrollbar()->setValue(1);
  EXPECT_EQ(m.LeftCol, m.FixedCols);
  // The strip shows the two genes; a click in its middle brings the middle sites into view.
  ASSERT_TRUE(e->Strip()->isVisible());
  QTest::mouseClick(e->Strip(), Qt::LeftButton, {}, QPoint(e->Strip()->width() / 2, 5));
  // The expected column comes from the same x and width as the click, passed with the current
  // column counts. The test therefore stays valid when the strip gets another width from the
  // layout.
  const TStripJump j = JumpFromSummaryStrip(e->Strip()->width() / 2, e->Strip()->width(), m.ColCount,
                                            m.VisibleCols, e->LeadCount());
  EXPECT_EQ(m.Col, j.Col);
  EXPECT_TRUE(IsColVisible(m, m.Col));
  EXPECT_EQ(e->StatusPanelText(3).toStdString().find("exon"), 0u);
  // The site number stands in the status bar just before the first panel, which reads "/" and the count.
  auto* site = e->statusBar()->findChild<QSpinBox*>("SiteNumSpinEdit");
  ASSERT_NE(site, nullptr);
  EXPECT_TRUE(site->isVisible());
  EXPECT_EQ(site->value(), m.Col - e->LeadCount() + 1);
  EXPECT_EQ(e->StatusPanelText(0), "/60");
  // The panel's label is found by its text, as the test knows no object name for it. This needs
  // the text "/60" checked just above.
  const QLabel* first = nullptr;
  for (const QLabel* l : e->statusBar()->findChildren<QLabel*>())
    if (l->text() == e->StatusPanelText(0)) first = l;
  ASSERT_NE(first, nullptr);
  EXPECT_LE(site->geometry().right(), first->geometry().left());
}

TEST_F(SeqDataExplorerTest, PleaseWaitOnlyAboveAMillionCells) {
  // With 1000 sites each, 1000 taxa make exactly 1,000,000 cells and must not bring up the wait
  // notice. 1001 taxa make 1,001,000 and must bring it up once.
  for (int taxa : {1000, 1001}) {
    std::vector<test::TTaxonSpec> specs;
    // Each sequence is a single base repeated 1000 times, with the base taken from the taxon
    // number modulo 4. Only the size of the data matters here, not their content.
    for (int t = 0; t < taxa; ++t)
      specs.push_back({"t" + std::to_string(t), std::string(1000, "ACGT"[t % 4]), ""});
    auto d = test::BuildSeqData(specs, true, false, {});
    TVS_SeqDataExplorer view;
    // The view state is reached through a global pointer, which is set to the local object while
    // the explorer lives. The old pointer is kept, as later tests work with it.
    TVS_SeqDataExplorer* previous = SetVS_SeqDataExplorer(&view);
    d->UpdateDispTaxaList();
    RecordingUI().Clear();
    {
      // The inner block ends the explorer before the global pointer is put back and before the
      // view and the data go out of scope. The explorer was given plain pointers to both.
      TV_SeqDataExplorer e(d.get(), &view);
      e.Initialize();
    }
    // The pointer must be put back inside the loop, since the local view ends with each round and
    // the global would otherwise point to a dead object.
    SetVS_SeqDataExplorer(previous);
    EXPECT_EQ(Texts("wait").size(), taxa > 1000 ? 1u : 0u) << taxa;
  }
}

TEST_F(SeqDataExplorerTest, ADataSessionBringsTheViewBack) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  // The lead count is copied now, because this explorer is gone by the time the reopened one is
  // compared with it.
  const int lead = e->LeadCount();
  Key(e, Qt::Key_I, Qt::ControlModifier);  // identical symbol off
  ASSERT_FALSE(e->View()->UseIdenticalSymbol);
  e->View()->GridFont.Name = "DejaVu Sans Mono";
  e->View()->GridFont.Size = 13;
  e->SiteNumSpinEdit()->setValue(44);
  Key(e, Qt::Key_T);
  Click(e, "VariableBtn");
  // The status text is kept as a copy and later compared with the text in the reopened explorer.
  // It is taken after translating, so it counts the sites of the translated view.
  const QString variable = e->StatusPanelText(1);
  ASSERT_TRUE(variable.startsWith("Variable: "));
  // The statistics' last site choice: only the sites without the highlight.
  e->View()->StatsOnUnhighlightedSites = true;
  const int col = e->Metrics().Col;
  // Ctrl+S proposes the data file's name as a session; an extension other than exactly .kdsx gets one.
  const std::filesystem::path dir = test::MakeTempDir("seqexplorer");
  // The test for the extension respects case. "b" gets the extension added, "b.KDSX" counts as a
  // name without it and becomes "b.KDSX.kdsx", and "view.kdsx" is kept as typed.
  const struct {
    const char* Typed;
    const char* Saved;
  } names[] = {{"b", "b.kdsx"}, {"b.KDSX", "b.KDSX.kdsx"}, {"view.kdsx", "view.kdsx"}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.Typed);
    QString proposed;
    // The handler has to be in place before the key is pressed, since the save dialog opens during
    // that key press and waits there for its answer.
    test::WhenModal<QFileDialog>([&](QFileDialog* d) {
      if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) proposed = edit->text();
      d->selectFile(QString::fromStdString((dir / n.Typed).string()));
      // The accept is queued, so it runs only after this handler has returned to the dialog's
      // event loop, when the selected file name is in place.
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    Key(e, Qt::Key_S, Qt::ControlModifier);
    test::ProcessEventsUntil([&] { return std::filesystem::exists(dir / n.Saved); }, 5000);
    // The proposal comes from the name of the data file, so it is the same in all three rounds,
    // whatever name was typed the time before.
    EXPECT_EQ(proposed, "two_genes.kdsx");
    EXPECT_TRUE(std::filesystem::exists(dir / n.Saved));
  }
  EXPECT_EQ(SeqSessionProposal(""), "*.kdsx");
  const std::filesystem::path file = dir / "view.kdsx";
  // The data and the explorer are closed first, so that each value checked below must come out of
  // the session file and not from a window still in memory.
  ActiveData().CloseActiveData();
  ASSERT_EQ(SeqDataExplorer(), nullptr);

  TV_SeqDataExplorer* r = OpenThroughMenu(file.string());
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->View()->IsTranslated);
  EXPECT_TRUE(r->Action("ActionTranslate")->isChecked());
  EXPECT_FALSE(r->View()->UseIdenticalSymbol);
  EXPECT_FALSE(r->Action("ActionUseIdenticalSymbol")->isChecked());
  EXPECT_EQ(r->View()->GridFont.Name, "DejaVu Sans Mono");
  EXPECT_EQ(r->View()->GridFont.Size, 13);
  // The column is compared with the one before saving, and the next line with a number worked out
  // by hand: site 44 has index 43, and 43 / 3 gives 14.
  EXPECT_EQ(r->Metrics().Col, col);
  EXPECT_EQ(r->Metrics().Col - lead, 14);  // codon 15 holds site 44
  EXPECT_TRUE(r->View()->HighlightVariable);
  EXPECT_TRUE(r->Action("ActionHighlightVariableSites")->isChecked());
  EXPECT_EQ(r->StatusPanelText(1), variable);
  EXPECT_TRUE(r->View()->StatsOnUnhighlightedSites);
  EXPECT_FALSE(r->View()->StatsOnHighlightedSites);
}

TEST_F(SeqDataExplorerTest, ScreenshotOfCodingDataWithConservedSites) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  // The identical symbol is switched over twice, which ends in the state it began with.
  Key(e, Qt::Key_I, Qt::ControlModifier);
  Key(e, Qt::Key_I, Qt::ControlModifier);
  e->Action("ActionDispGroupNames")->trigger();
  Click(e, "ConservedBtn");
  e->resize(1000, 420);
  QCoreApplication::processEvents();
  EXPECT_TRUE(e->Strip()->isVisible());
  // The group names add a second lead column beside the names, so the count must be above 1.
  EXPECT_GT(e->LeadCount(), 1);
  test::SaveScreenshot(e, "seq_data_explorer");
}

// Taxon names in row order.
std::vector<std::string> RowNames(TV_SeqDataExplorer* e) {
  std::vector<std::string> names;
  // The loop runs over the displayed taxa, not over the loaded ones. A taxon hidden by "Show Only
  // Selected Sequences" is missing from the result, and the order is that of the last sort or
  // drag.
  for (int32_t r = 0; r < e->Data()->DispTaxaList->Count(); ++r) names.push_back(e->Data()->GetTaxonName(r));
  return names;
}

std::vector<std::string> TaxonNames(std::initializer_list<int> numbers) {
  std::vector<std::string> names;
  // The number is padded to two digits as in the fixture, so 3 becomes "Taxon03" and 12 stays
  // "Taxon12". The padding also makes the order of the names the order of the numbers.
  for (int n : numbers) names.push_back(Format("Taxon%.2d", n));
  return names;
}

std::string UsedTaxa(TV_SeqDataExplorer* e) {
  std::string s;
  // One digit per taxon, in the order of OtuInfos and not in row order, so sorting the rows does
  // not change what a position means. "111000000111" says that taxa 1 to 3 and 10 to 12 are in
  // use.
  for (int32_t i = 0; i < e->Data()->OtuInfos->Count(); ++i)
    s += e->Data()->OtuInfos->GetInfo(i)->IsUsed ? '1' : '0';
  return s;
}

const TOtuInfo* Taxon(TV_SeqDataExplorer* e, const std::string& name) {
  return e->Data()->OtuInfos->FindByName(name);
}

// Triggers the item reached through the captions, from the menu bar or from a popup.
void ChooseItem(QList<QAction*> items, std::initializer_list<const char*> path) {
  QAction* hit = nullptr;
  // Each caption is looked up among the actions of the level reached so far, and a hit with a
  // submenu replaces the list by that submenu. Captions must match exactly, with the ampersand of
  // the mnemonic, and the path must hold at least one. The list is taken by value because it is
  // overwritten on the way down.
  for (const char* caption : path) {
    hit = nullptr;
    for (QAction* a : items)
      if (a->text() == caption) {
        hit = a;
        break;
      }
    ASSERT_NE(hit, nullptr) << caption;
    if (hit->menu()) items = hit->menu()->actions();
  }
  // Triggering a disabled action does nothing and reports nothing, so without this check a test
  // would fail later and in a place that does not show the cause.
  ASSERT_TRUE(hit->isEnabled()) << hit->text().toStdString();
  hit->trigger();
}

void Menu(TV_SeqDataExplorer* e, std::initializer_list<const char*> path) {
  ChooseItem(e->menuBar()->actions(), path);
}

// Opens a grid popup with a right click on the cell and returns the menu shown.
QMenu* RightClick(TV_SeqDataExplorer* e, int col, int row, const char* menuName) {
  const QRect r = e->GridCellRect(col, row);
  // This function returns a value, so only the EXPECT macros can be used. The test goes on after a
  // failure here, and callers that need the menu check the pointer themselves.
  EXPECT_FALSE(r.isEmpty());
  QTest::mouseClick(e->Grid(), Qt::RightButton, {}, r.center());
  // The popup is found by its object name and is still open on return. Callers trigger its actions
  // directly, which does not close it.
  auto* menu = e->findChild<QMenu*>(menuName);
  EXPECT_TRUE(menu && menu->isVisible()) << menuName;
  return menu;
}

// Names the group of the typed row range through Groups > Add/Edit Group Name, with no rows selected.
void NameRange(TV_SeqDataExplorer* e, const std::string& range, const std::string& group) {
  // With rows selected the command names the group of those rows and asks only for the name.
  // Clearing the selection makes it ask for the range first, so that the two inputs queued next,
  // range and then name, meet the right prompts.
  e->View()->FirstSelectedRow = e->View()->LastSelectedRow = -1;
  RecordingUI().QueueInput(range);
  RecordingUI().QueueInput(group);
  Menu(e, {"&Groups", "Add/Edit Group Name"});
}

TEST_F(SeqDataExplorerTest, SortOrdersFromTheMenusAndTheNamesPopup) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  // Taxa 10 to 12 have no group in the fixture. Naming them "alpha" gives every taxon a group, and
  // the expected orders below put alpha before G1 and G2, so group names are compared without
  // regard to case.
  NameRange(e, "10-12", "alpha");
  ASSERT_EQ(Taxon(e, "Taxon11")->GetGpName(), "alpha");
  // Because 5 and 12 have no common factor, i * 5 modulo 12 takes each place from 0 to 11 once: 0,
  // 5, 10, 3, 8 and so on. Taxon02, with i = 1, gets place 5.
  for (int i = 0; i < 12; ++i) e->View()->SetTaxaGpsDlgOrder(i, (i * 5) % 12);  // a permutation

  // Differences to the first shown sequence, counted here from the FASTA copy of the data.
  std::vector<std::pair<std::string, std::string>> fasta;
  {
    std::ifstream in(Fixture("two_genes.fasta"));
    // A line with ">" starts a new record under the name after the sign, and the lines that follow
    // are joined to its sequence. Lines before the first header are dropped.
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] == '>')
        fasta.emplace_back(line.substr(1), "");
      else if (!fasta.empty())
        fasta.back().second += line;
  }
  const auto byDifferences = [&](const std::string& reference) {
    std::string ref;
    for (const auto& [n, seq] : fasta)
      if (n == reference) ref = seq;
    std::vector<std::pair<int, std::string>> counted;
    for (const auto& [n, seq] : fasta) {
      int d = 0;
      // The index runs over the sequence and is used for the reference too, so both must have the
      // same length, which aligned data have. A gap against a base counts as a difference here
      // like any other unequal pair.
      for (std::size_t i = 0; i < seq.size(); ++i) d += seq[i] != ref[i];
      counted.emplace_back(d, n);
    }
    // Pairs sort by count first and by name second, so taxa with the same number of differences
    // are expected in name order. The reference itself has 0 differences.
    std::sort(counted.begin(), counted.end());
    std::vector<std::string> names;
    for (const auto& c : counted) names.push_back(c.second);
    return names;
  };
  std::vector<std::string> organizer(12);
  // This inverts the places given to SetTaxaGpsDlgOrder above: the taxon with index i is written
  // to the place it was given, so organizer[5] is "Taxon02".
  for (int i = 0; i < 12; ++i) organizer[static_cast<std::size_t>((i * 5) % 12)] = Format("Taxon%.2d", i + 1);

  // The steps build on each other: each one starts from the order its predecessor left. A step
  // cannot be moved, removed or added without working out the expected orders after it again.
  const struct {
    const char* Step;
    std::function<void()> Run;
    std::function<std::vector<std::string>()> Expected;
  } steps[] = {
      {"name descending",
       [&] {
         ChooseItem(RightClick(e, 0, 3, "NamesColumnPopupMenu")->actions(),
                    {"Sort Sequences", "Sequence Name (Desc)"});
       },
       [] {
         return TaxonNames({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
       }},
      {"differences to Taxon12",
       [&] {
         // The sort before this one brought Taxon12 to the top, so it is the first sequence to
         // which the differences are counted. That is why the expectation names Taxon12 and not
         // the first taxon of the file.
         ChooseItem(RightClick(e, 0, 1, "NamesColumnPopupMenu")->actions(),
                    {"Sort Sequences", "No. of Differences to First Sequence"});
       },
       [&] { return byDifferences("Taxon12"); }},
      {"by sequence names",
       [&] {
         Menu(e, {"D&isplay", "S&ort Sequences", "By Sequence Names"});
       },
       [] {
         return TaxonNames({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
       }},
      {"by group names",
       [&] {
         Menu(e, {"D&isplay", "S&ort Sequences", "By Group Names"});
       },
       [] {
         // Inside a group the taxa keep the order they had, here the ascending one from the step
         // before: alpha with 10 to 12, G1 with 1 to 5, G2 with 6 to 9.
         return TaxonNames({10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9});
       }},
      {"name descending again",
       [&] {
         // The rows are put in descending order again so that the next step has something to do
         // inside the groups. A sort by group alone would now leave 12, 11, 10 at the top.
         ChooseItem(RightClick(e, 0, 1, "NamesColumnPopupMenu")->actions(),
                    {"Sort Sequences", "Sequence Name (Desc)"});
       },
       [] {
         return TaxonNames({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
       }},
      {"by group and sequence names",
       [&] {
         Menu(e, {"D&isplay", "S&ort Sequences", "By Group and Sequence Names"});
       },
       [] {
         // The names rise inside each group although they were falling before, which sets this
         // sort apart from the one by group names only.
         return TaxonNames({10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9});
       }},
      {"as the organizer",
       [&] {
         // The item inside the sort submenu restores the places set for the organizer at the start
         // of the test. The item with the same caption directly under Display, used in the next
         // step, goes back to the order of the file.
         Menu(e, {"D&isplay", "S&ort Sequences", "&Restore Input Order"});
       },
       [&] { return organizer; }},
      {"input order",
       [&] {
         Menu(e, {"D&isplay", "&Restore Input Order"});
       },
       [] {
         return TaxonNames({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
       }},
      {"last row to the top",
       [&] { ChooseItem(RightClick(e, 0, 12, "NamesColumnPopupMenu")->actions(), {"Move to Top"}); },
       [] {
         // Row 12 goes to the top and the others move down by one without changing their order
         // among themselves. The last step undoes this by sending the same taxon back to the
         // bottom.
         return TaxonNames({12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
       }},
      {"first row to the bottom",
       [&] { ChooseItem(RightClick(e, 0, 1, "NamesColumnPopupMenu")->actions(), {"Move to Bottom"}); },
       [] {
         return TaxonNames({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
       }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Step);
    s.Run();
    EXPECT_EQ(RowNames(e), s.Expected());
  }
  // The sort submenu checks the item that sorted last.
  QMenu* sort = e->findChild<QMenu*>("SortSequencesMenu");
  ASSERT_NE(sort, nullptr);
  // The last choice made inside this submenu was its "&Restore Input Order". The steps after it
  // used the Display menu and the popup. Exactly one of the four items is checked.
  std::vector<bool> checks;
  for (QAction* a : sort->actions()) checks.push_back(a->isChecked());
  EXPECT_EQ(checks, (std::vector<bool>{false, false, false, true}));
}

TEST_F(SeqDataExplorerTest, TypedRangesNameGroupsAndMarkTheOutgroup) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  // The refused inputs cover row 0 alone and in a range, a range that runs backwards, a text that
  // is no number, a space before the dash, and an end beyond the 12 rows.
  for (const char* bad : {"0-3", "7-2", "x", "3 -5", "2-13", "0"}) {
    SCOPED_TRACE(bad);
    RecordingUI().Clear();
    e->View()->FirstSelectedRow = e->View()->LastSelectedRow = -1;
    RecordingUI().QueueInput(bad);
    Menu(e, {"&Groups", "Add/Edit Group Name"});
    const auto log = RecordingUI().Log();
    // Two entries mean that the range was asked for and refused, and that no prompt for a group
    // name followed. The queue holds only the range, so a second prompt would find no input.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Caption, "Taxa in new group");
    EXPECT_EQ(log[1].Kind, "dialog");
    EXPECT_EQ(log[1].Text,
              "Invalid row or range.  \r\n\r\nFor a single row, type the row number (listed next to the taxa "
              "name).\r\nFor a range, type the first row, a dash (-), then the end row.");
  }
  // None of the refused ranges changed a group: Taxon03 lies inside what "0-3" and "2-13" would
  // have covered and is still in G1.
  EXPECT_EQ(Taxon(e, "Taxon03")->GetGpName(), "G1");

  // Spaces before either number are accepted, unlike a space before the dash. The ampersand in the
  // name is stored as typed and is not taken for a menu mnemonic. Taxon06, one row past the range,
  // keeps its group.
  NameRange(e, " 3- 5", "R&D");
  for (const char* n : {"Taxon03", "Taxon04", "Taxon05"}) EXPECT_EQ(Taxon(e, n)->GetGpName(), "R&D") << n;
  EXPECT_EQ(Taxon(e, "Taxon06")->GetGpName(), "G2");

  // The group name "OutGroup" also marks its taxa as outgroup. Giving the row another name further
  // down takes the mark away again.
  NameRange(e, "2", "OutGroup");
  EXPECT_TRUE(Taxon(e, "Taxon02")->IsOutgroup);
  // Row 2 stays selected: the prompt names the selection and suggests the group shown there.
  RecordingUI().Clear();
  RecordingUI().QueueInput("G1");
  Menu(e, {"&Groups", "Add/Edit Group Name"});
  EXPECT_EQ(RecordingUI().Log().at(0).Text, "Group Name (for selected taxa)");
  EXPECT_FALSE(Taxon(e, "Taxon02")->IsOutgroup);
  EXPECT_EQ(Taxon(e, "Taxon02")->GetGpName(), "G1");

  RecordingUI().Clear();
  // The second argument false stands for a cancelled prompt. The command then reports that nothing
  // was added and does not treat the empty text as a name.
  RecordingUI().QueueInput("", false);
  Menu(e, {"&Groups", "Add/Edit Group Name"});
  EXPECT_EQ(RecordingUI().LastText(), "Group has not been added.");
}

TEST_F(SeqDataExplorerTest, SelectingTaxaByGroup) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  // The rows are still in file order, so the typed row numbers are the taxon numbers. The groups
  // are made with sizes that give one clear winner and a tie of three for the second place.
  NameRange(e, "1-3", "Big");
  NameRange(e, "4-5", "Bee");
  NameRange(e, "6-7", "Cee");
  // Sizes: Big 3, Bee 2, Cee 2, G2 2 (Taxon08-09); Taxon10-12 ungrouped.
  RecordingUI().Clear();
  // "-1" and "x" are refused and asked again, which makes three prompts in all. The accepted 3 is
  // the smallest size that stays: Big with three taxa is kept, and Bee, Cee and G2 with two each
  // are unselected.
  for (const char* answer : {"-1", "x", "3"}) RecordingUI().QueueInput(answer);
  Menu(e, {"&Groups", "Unselect Small Groups"});
  EXPECT_EQ(Texts("input").size(), 3u);
  EXPECT_EQ(UsedTaxa(e), "111000000111");
  Menu(e, {"&Groups", "Unselect Un-grouped Sequences"});
  // Size has no effect on taxa without a group, so 10 to 12 survived the step before and are
  // removed only by this command.
  EXPECT_EQ(UsedTaxa(e), "111000000000");
  EXPECT_EQ(e->StatusPanelText(2), "3 taxa, 1 group selected");

  // Three groups of two compete for the second place: the latest name, G2, wins.
  RecordingUI().Clear();
  for (const char* answer : {"0", "2"}) RecordingUI().QueueInput(answer);
  Menu(e, {"&Groups", "Select n Largest Groups"});
  EXPECT_EQ(Texts("input").size(), 2u);
  // Big holds taxa 1 to 3 and G2 holds 8 and 9. G2 was unselected before this command and is
  // selected again, so the choice is made among all groups and not only among those in use.
  EXPECT_EQ(UsedTaxa(e), "111000011000");
  EXPECT_EQ(e->StatusPanelText(2), "5 taxa, 2 groups selected");
  // A cancelled prompt leaves the selection as it is, which the unchanged digits below show.
  RecordingUI().QueueInput("", false);
  Menu(e, {"&Groups", "Select n Largest Groups"});
  EXPECT_EQ(UsedTaxa(e), "111000011000");
}

TEST_F(SeqDataExplorerTest, FirstOfGroupAndEarliestDated) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  // "red" and "Red" differ only in case. The largest-group command below counts them as two
  // groups, while the first-of-group command treats them as one, and the fixture keeps Taxon05 as
  // the only one left in G1.
  NameRange(e, "1-2", "red");
  NameRange(e, "3-4", "Red");
  RecordingUI().QueueInput("1");
  Menu(e, {"&Groups", "Select n Largest Groups"});
  EXPECT_EQ(UsedTaxa(e), "000001111000");  // G2's four beat red's and Red's two each
  Menu(e, {"D&isplay", "&Show Only Selected Sequences"});
  // With only the selected taxa shown, row 1 is Taxon06 and no longer Taxon01. The next line shows
  // all rows again.
  ClickCell(e, 0, 1, {4, e->RowHeight() / 2});  // keep one of G2 out
  Menu(e, {"D&isplay", "&Show Only Selected Sequences"});
  e->View()->FirstSelectedRow = e->View()->LastSelectedRow = -1;
  // Select all again through the header's check box.
  QTest::mousePress(e->Grid(), Qt::LeftButton, {}, e->GridCellRect(0, 0).topLeft() + QPoint(4, 4));
  QTest::mouseRelease(e->Grid(), Qt::LeftButton, {}, e->GridCellRect(0, 0).topLeft() + QPoint(4, 4));
  ASSERT_EQ(UsedTaxa(e), "111111111111");
  ClickCell(e, 0, 7, {4, e->RowHeight() / 2});  // Taxon07 off
  Menu(e, {"&Groups", "Unselect All But First of Group"});
  // Taxon01 stays for red and Red together, Taxon05 for G1 and Taxon06 for G2. Taxa 10 to 12 have
  // no group and are left as they were.
  EXPECT_EQ(UsedTaxa(e), "100011000111");  // red and Red are one group

  // No name holds a date: every group with a selected taxon loses it, the ungrouped stay.
  RecordingUI().Clear();
  RecordingUI().QueueInput("yyyymmdd");
  Menu(e, {"&Groups", "Select Earliest in Each Group"});
  // The search runs in a thread of its own. The first wait ends when the thread has finished, the
  // second gives its result time to reach the selection through the event loop, and the check
  // after them reports the final state.
  test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 10000);
  test::ProcessEventsUntil([e] { return UsedTaxa(e) == "000000000111"; }, 2000);
  EXPECT_EQ(UsedTaxa(e), "000000000111");
  EXPECT_EQ(Texts("input").size(), 1u);
}

TEST_F(SeqDataExplorerTest, GroupPopupNamesTheTaxaShownInTheSelectedRows) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  // Taxa 1 and 2 are unselected and then hidden, so row 1 shows Taxon03. Row numbers and taxon
  // numbers now differ by two, and a command that mixed them up would change the wrong taxa.
  ClickCell(e, 0, 1, {4, e->RowHeight() / 2});
  ClickCell(e, 0, 2, {4, e->RowHeight() / 2});
  Menu(e, {"D&isplay", "&Show Only Selected Sequences"});
  Menu(e, {"D&isplay", "Show &Group Names"});
  ASSERT_EQ(RowNames(e).front(), "Taxon03");
  ClickCell(e, 0, 1);
  ClickCell(e, 0, 2, {-1, -1}, Qt::ShiftModifier);
  // Column 1 is the group column that was just switched on. Its popup lists the existing groups,
  // with the one shown in the selected rows checked, then a separator and the entry for a new
  // name.
  QMenu* popup = RightClick(e, 1, 1, "EditGroup");
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> captions;
  std::string checked;
  for (QAction* a : popup->actions()) {
    captions.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    if (a->isChecked()) checked = a->text().toStdString();
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"G1", "G2", "-", "Add/Edit Group Name"}));
  EXPECT_EQ(checked, "G1");
  ChooseItem(popup->actions(), {"G2"});
  // The item was triggered directly and not clicked, so the popup has to be closed by hand before
  // the next menu is used.
  popup->close();
  for (const char* n : {"Taxon03", "Taxon04"}) EXPECT_EQ(Taxon(e, n)->GetGpName(), "G2") << n;
  for (const char* n : {"Taxon01", "Taxon02", "Taxon05"}) EXPECT_EQ(Taxon(e, n)->GetGpName(), "G1") << n;
  // G2 had taxa 6 to 9 and now has 3 and 4 as well, which makes 6. The hidden taxa 1 and 2 kept
  // G1, as the loop above shows.
  EXPECT_EQ(e->GroupSizes()->at("G2")->Count, 6);

  // Sorting keeps showing exactly the selected taxa.
  Menu(e, {"D&isplay", "S&ort Sequences", "By Sequence Names"});
  ChooseItem(RightClick(e, 0, 1, "NamesColumnPopupMenu")->actions(),
             {"Sort Sequences", "Sequence Name (Desc)"});
  // Ten names and not twelve: sorting must not bring the two unselected taxa back into view.
  EXPECT_EQ(RowNames(e), TaxonNames({12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
}

TEST_F(SeqDataExplorerTest, GroupTagsRegroupBySpeciesAndBack) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  QMenu* tags = e->findChild<QMenu*>("SetGroupTagMenu");
  ASSERT_NE(tags, nullptr);
  // The entries of this menu stand for Group, Species and Population at the places 0, 1 and 2. An
  // entry can be chosen only once a taxon has a value of that kind.
  EXPECT_FALSE(tags->actions().at(1)->isEnabled());  // no species yet
  // The click and the shift-click select rows 2 to 4, which are taxa 2 to 4 in file order. The
  // selection stays in place for the species and for the population after it.
  ClickCell(e, 0, 2);
  ClickCell(e, 0, 4, {-1, -1}, Qt::ShiftModifier);
  RecordingUI().QueueInput("sp1");
  Menu(e, {"&Groups", "Add New Species"});
  ASSERT_TRUE(tags->actions().at(1)->isEnabled());
  RecordingUI().QueueInput("popA");
  Menu(e, {"&Groups", "Add New Population"});
  EXPECT_EQ(Taxon(e, "Taxon04")->GetPopulation(), "popA");
  EXPECT_EQ(Taxon(e, "Taxon05")->GetPopulation(), "");
  EXPECT_TRUE(tags->actions().at(2)->isEnabled());
  RecordingUI().Clear();
  RecordingUI().QueueInput("", false);
  Menu(e, {"&Groups", "Add New Population"});
  EXPECT_EQ(RecordingUI().LastText(), "Population has not been added.");
  Menu(e, {"&Groups", "Set Group Tag", "Species"});
  EXPECT_EQ(e->GetGroupTagIndex(), 1);
  auto* button = e->findChild<QToolButton*>("SetGroupTagButton");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->menu()->actions().at(1)->isChecked());
  EXPECT_FALSE(button->menu()->actions().at(0)->isChecked());
  std::vector<std::string> groups;
  // GetGpName() gives the value of the chosen tag, so with Species active it returns the species,
  // and an empty text for taxa 1 and 5 that have none. The group names are not lost: they return
  // with the tag at the end of the test.
  for (const auto& n : TaxonNames({1, 2, 3, 4, 5})) groups.push_back(Taxon(e, n)->GetGpName());
  EXPECT_EQ(groups, (std::vector<std::string>{"", "sp1", "sp1", "sp1", ""}));
  // The group sizes are counted anew for the tag, and sp1 is the only species there is. Taxa
  // without a species do not form an entry.
  EXPECT_EQ(e->GroupSizes()->size(), 1u);
  ChooseItem(button->menu()->actions(), {"Group"});
  EXPECT_EQ(e->GetGroupTagIndex(), 0);
  EXPECT_EQ(Taxon(e, "Taxon02")->GetGpName(), "G1");
  EXPECT_EQ(Taxon(e, "Taxon07")->GetGpName(), "G2");
}

TEST_F(SeqDataExplorerTest, SearchPanelFindsNamesAndGroups) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  Key(e, Qt::Key_F, Qt::ControlModifier);
  QToolBar* panel = e->SearchPanel();
  ASSERT_TRUE(panel->isVisible());
  // While the panel is open, the single-letter shortcuts are taken away, or typing a T in a query
  // would translate the data. They come back when the panel closes.
  EXPECT_TRUE(e->Action("ActionTranslate")->shortcut().isEmpty());
  auto* type = panel->findChild<QComboBox*>("SearchTypeCombo");
  auto* box = panel->findChild<QComboBox*>("SearchBox");
  auto* search = panel->findChild<QPushButton*>("SearchBtn");
  QWidget* next = panel->findChild<QWidget*>("FindNextBtn");
  QWidget* prev = panel->findChild<QWidget*>("FindPrevBtn");
  ASSERT_TRUE(type && box && search && next && prev);
  // The text is typed key by key and not set, so the box reacts as it does for a user. Kind 0
  // searches the names and kind 1 the groups.
  const auto typeQuery = [&](int kind, const char* text) {
    type->setCurrentIndex(kind);
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
  };
  // Each search starts from the row where the last step ended, so the order of the steps and their
  // expected rows belong together. "taxon1" finds rows 10, 11 and 12, which shows that names match
  // from their beginning and without regard to case.
  const struct {
    const char* Step;
    std::function<void()> Run;
    int Row;            // current row afterwards
    std::string Shown;  // last text shown, empty for none
    std::vector<int> Answers;
  } steps[] = {
      {"begins with",
       [&] {
         typeQuery(0, "taxon1");
         QTest::mouseClick(search, Qt::LeftButton);
       },
       10, ""},
      {"next", [&] { QTest::mouseClick(next, Qt::LeftButton); }, 11, ""},
      {"next again", [&] { QTest::mouseClick(next, Qt::LeftButton); }, 12, ""},
      {"no more", [&] { QTest::mouseClick(next, Qt::LeftButton); }, 12,
       "No more instances of the query name were found."},
      {"previous", [&] { QTest::mouseClick(prev, Qt::LeftButton); }, 11, ""},
      {"group from the top again",
       [&] {
         // The search goes on from row 11, and the last G2 taxon is in row 9. It therefore finds
         // nothing below, asks to start from the top, and after the Yes stops at row 6, the first
         // of G2.
         typeQuery(1, "G2");
         QTest::mouseClick(search, Qt::LeftButton);
       },
       6,
       "Query name not found. Do you want to go to the top and search again?",
       {mrYes}},
      {"next group", [&] { QTest::mouseClick(next, Qt::LeftButton); }, 7, ""},
      {"anywhere in the group",
       [&] {
         // The query "1" is not the beginning of "G1" but occurs in it, so groups match anywhere
         // in the name. Going down from row 7 meets only G2 and taxa without a group, and the
         // search continues from the top to row 1.
         typeQuery(1, "1");
         QTest::mouseClick(search, Qt::LeftButton);
       },
       1,
       "Query name not found. Do you want to go to the top and search again?",
       {mrYes}},
      {"previous group at the top", [&] { QTest::mouseClick(prev, Qt::LeftButton); }, 1,
       "No more instances of the group name were found."},
      {"not found",
       [&] {
         typeQuery(0, "zzz");
         QTest::mouseClick(search, Qt::LeftButton);
       },
       1, "Query name not found."},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Step);
    RecordingUI().Clear();
    for (int a : s.Answers) RecordingUI().QueueAnswer(a);
    s.Run();
    QCoreApplication::processEvents();  // the panel lays its buttons out
    EXPECT_EQ(e->Metrics().Row, s.Row);
    const auto log = RecordingUI().Log();
    // Only the first message or dialog of a step is kept. Other kinds of entries in the log, such
    // as wait notices, do not count as something the user was told.
    std::string shown;
    for (const auto& l : log)
      if (l.Kind == "message" || l.Kind == "dialog") shown = shown.empty() ? l.Text : shown;
    EXPECT_EQ(shown, s.Shown);
    // An empty expected text means a plain hit. Only then are the selected row, the found name and
    // the exchange of the Search button for the next and previous buttons checked. The row is
    // counted from 1 and the taxon from 0.
    if (s.Shown.empty()) {
      EXPECT_EQ(e->View()->FirstSelectedRow, s.Row);
      EXPECT_EQ(e->FoundTaxonName(), e->Data()->GetTaxonName(s.Row - 1));
      EXPECT_FALSE(search->isVisible());
      EXPECT_TRUE(next->isVisible());
    }
  }
  Menu(e, {"D&isplay", "Show &Group Names"});
  test::SaveScreenshot(e, "seq_explorer_search_group");
  // A new query brings the Search button back; closing the panel gives the keys back.
  QTest::keyClicks(box->lineEdit(), "x");
  QCoreApplication::processEvents();
  EXPECT_TRUE(search->isVisible());
  EXPECT_FALSE(next->isVisible());
  QTest::mouseClick(panel->findChild<QWidget*>("CloseSearchBtn"), Qt::LeftButton);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(e->Action("ActionTranslate")->shortcut(), QKeySequence("T"));
  EXPECT_EQ(e->Action("ActionHighlightConserved")->shortcut(), QKeySequence("C"));
}

// The independent count of tests/data/explorers/make_motif_fixture.py: the count and the (row, start) hits.
struct TMotifHits {
  // The -1 says that no line of the fixture matched, so a misspelt motif or domain key differs
  // from a motif that was counted and occurs 0 times.
  int64_t Count = -1;
  std::vector<std::pair<int, int>> Hits;
};
TMotifHits FixtureHits(const std::string& motif, const std::string& domains) {
  std::ifstream in(Fixture("motif_counts.txt"));
  TMotifHits h;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string m, d;
    ls >> m >> d;
    if (m != motif || d != domains) continue;
    ls >> h.Count;
    // A hit is written as row:start. The first stoi stops at the colon, and the second reads what
    // follows it, so "2:11" becomes the pair (2, 11). Both numbers count from 0, like the
    // positions the tests compare them with.
    for (std::string hit; ls >> hit;)
      h.Hits.emplace_back(std::stoi(hit), std::stoi(hit.substr(hit.find(':') + 1)));
  }
  return h;
}

// The grid's colour in the middle of a cell's left edge (the letter sits in the middle).
QColor CellColour(TV_SeqDataExplorer* e, int col, int row) {
  const QRect r = e->GridCellRect(col, row);
  EXPECT_FALSE(r.isEmpty()) << col << "," << row;
  // The grid is drawn anew for each call, so the colour shows the state at that moment. The
  // sampled point lies 2 pixels in and 3 down from the cell's top left corner, where the letter
  // does not cover the background.
  const QImage image = e->Grid()->grab().toImage();
  return image.pixelColor(r.left() + 2, r.top() + 3);
}

// The search type the user chose comes back in the explorer of the next data.
TEST_F(SeqDataExplorerTest, TheSearchTypeIsKeptForTheNextExplorer) {
  const auto chooseType = [](TV_SeqDataExplorer* e, int steps) {
    auto* type = e->SearchPanel()->findChild<QComboBox*>("SearchTypeCombo");
    // The type is chosen with keys, as a user would do it: Home goes to the first entry and each
    // Down moves one further, so 0 steps means Name and 1 means Group.
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Home);
    for (int i = 0; i < steps; ++i) QTest::keyClick(type, Qt::Key_Down);
    return type->currentText();
  };
  // Closing the data ends the old explorer, so what the new one shows must have been kept outside
  // the window. The lambda returns a pointer and so can use only EXPECT. The test asserts the
  // result after each call.
  const auto reopen = [this] {
    ActiveData().CloseActiveData();
    EXPECT_EQ(SeqDataExplorer(), nullptr);
    TV_SeqDataExplorer* e = OpenTwoGenes();
    EXPECT_NE(e, nullptr);
    return e;
  };
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  Key(e, Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(chooseType(e, 1), "Group");
  e = reopen();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->SearchPanel()->findChild<QComboBox*>("SearchTypeCombo")->currentText(), "Group");
  // Back to the first type, closing the window before the data.
  Key(e, Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(chooseType(e, 0), "Name");
  // This round closes the window before the data, while the first one closed the data with the
  // window open. The chosen type has to be kept either way.
  e->close();
  e = reopen();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->SearchPanel()->findChild<QComboBox*>("SearchTypeCombo")->currentText(), "Name");
}

TEST_F(SeqDataExplorerTest, MotifStepsCountAndMarks) {
  TV_SeqDataExplorer* e = OpenThroughMenu(Fixture("motifs.kst"));
  ASSERT_NE(e, nullptr);
  Key(e, Qt::Key_F, Qt::ControlModifier);
  QToolBar* panel = e->SearchPanel();
  auto* type = panel->findChild<QComboBox*>("SearchTypeCombo");
  auto* box = panel->findChild<QComboBox*>("SearchBox");
  auto* search = panel->findChild<QPushButton*>("SearchBtn");
  QWidget* next = panel->findChild<QWidget*>("FindNextBtn");
  QWidget* prev = panel->findChild<QWidget*>("FindPrevBtn");
  ASSERT_TRUE(panel->isVisible() && type && box && search && next && prev);
  // For these data the panel opens with the motif search chosen, so the test does not pick a type
  // before typing.
  EXPECT_EQ(type->currentText(), "Motif");
  const auto searchFor = [&](const std::string& motif) {
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), QString::fromStdString(motif));
    QTest::mouseClick(search, Qt::LeftButton);
  };
  const auto current = [e] {
    // Row and column are turned into indices from 0 without the header and the lead columns, which
    // is how the fixture writes its hits.
    return std::make_pair(e->Metrics().Row - 1, e->Metrics().Col - e->LeadCount());
  };
  const auto waitForCount = [e] {
    // The count runs in the background while the label shows the waiting text. A change of the
    // label is the sign that it has ended. After 10 seconds the wait gives up and returns whatever
    // the label shows.
    test::ProcessEventsUntil([e] { return e->MotifCountLabel()->text() != "Counting motifs..."; }, 10000);
    return e->MotifCountLabel()->text().toStdString();
  };

  // First, then every next occurrence in the independent count's order, then the end.
  const TMotifHits acg = FixtureHits("ACG", "all");
  ASSERT_EQ(acg.Count, 9);
  searchFor("acg");
  EXPECT_EQ(e->View()->MotifText, "ACG");
  // The search itself already moved to the first hit, so the loop starts at 1 and presses Next
  // once less than there are hits.
  std::vector<std::pair<int, int>> visited{current()};
  RecordingUI().Clear();
  for (std::size_t i = 1; i < acg.Hits.size(); ++i) {
    QTest::mouseClick(next, Qt::LeftButton);
    visited.push_back(current());
  }
  EXPECT_EQ(visited, acg.Hits);
  EXPECT_TRUE(Texts("message").empty());
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(Texts("message"), std::vector<std::string>{"There are no more matches to the motif."});
  // A Next after the last hit gives a message and leaves the current cell where it was.
  EXPECT_EQ(current(), acg.Hits.back());
  // Back again through the menu's command.
  std::vector<std::pair<int, int>> back{current()};
  for (std::size_t i = 1; i < acg.Hits.size(); ++i) {
    Menu(e, {"&Search", "Find Previous Mo&tif"});
    back.push_back(current());
  }
  // The way back ends at the first hit, so the visited cells are reversed before they are compared
  // with the same list. Each hit must be met once in both directions.
  const std::vector<std::pair<int, int>> forward(back.rbegin(), back.rend());
  EXPECT_EQ(forward, acg.Hits);
  RecordingUI().Clear();
  QTest::mouseClick(prev, Qt::LeftButton);
  EXPECT_EQ(Texts("dialog"),
            std::vector<std::string>{"There are no more matches to the motif before this location."});
  EXPECT_EQ(waitForCount(), "Motif 'ACG' found 9 times");
  EXPECT_EQ(e->StatusPanelText(1), "Motif 'ACG' found 9 times");
  EXPECT_EQ(box->itemText(0), "ACG");

  // The occurrence across a gap is marked, the gap and a cell beside the occurrence are not.
  const int lead = e->LeadCount();
  const QColor green(0, 255, 0);
  Key(e, Qt::Key_Home, Qt::ControlModifier);
  // SetCurrentCell takes the row first, while CellColour and GridCellRect take the column first.
  // The current cell is put in row 1 so that its own colour does not cover the cells of row 3 that
  // are sampled next.
  e->SetCurrentCell(1, lead);
  EXPECT_EQ(CellColour(e, lead + 11, 3), green);              // Seq03: C of A C - G at sites 11..14
  EXPECT_EQ(CellColour(e, lead + 13, 3), green);              // its G
  EXPECT_EQ(CellColour(e, lead + 12, 3), QColor(Qt::white));  // the gap
  // Column lead + 11 is site 12, the C. The gap is site 13 at lead + 12, the G is site 14 at lead
  // + 13, and lead + 14 lies just past the occurrence.
  EXPECT_EQ(CellColour(e, lead + 14, 3), QColor(Qt::white));
  // The command works as a switch: it takes the green marks away and, when chosen again, brings
  // them back without a new search.
  Menu(e, {"&Search", "&Hide Motif Search Results"});
  EXPECT_EQ(CellColour(e, lead + 11, 3), QColor(Qt::white));
  Menu(e, {"&Search", "&Hide Motif Search Results"});
  EXPECT_EQ(CellColour(e, lead + 11, 3), green);

  // Ambiguity codes, with the first domain switched off, and with the order changed and a taxon
  // unselected while the count runs: the count follows what is shown when it ends.
  for (int32_t i = 0; i < e->Data()->AllDomainInfo->NoOfDomains(); ++i)
    if (TDomainInfo* d = e->Data()->AllDomainInfo->GetItem(i); d->Name == "part1") d->IsUsed = false;
  const TMotifHits ryn = FixtureHits("RYN", "part1_off");
  searchFor("RYN");
  EXPECT_EQ(waitForCount(), Format("Motif 'RYN' found %d times", ryn.Count));
  // The same motif is searched again to start a new count. The sort and the click follow at once,
  // without waiting, so that they fall into the time in which the count runs.
  searchFor("ryn");
  e->Action("ActionSortByNameDesc")->trigger();
  // After the descending sort Seq01 stands in the last row, whose number is the count of displayed
  // taxa. The click at x = 4 takes it out of use.
  ClickCell(e, 0, e->Data()->DispTaxaList->Count(), {4, e->RowHeight() / 2});  // Seq01, now last
  ASSERT_FALSE(Taxon(e, "Seq01")->IsUsed);
  int64_t withoutFirst = 0;
  // The fixture's rows are in file order, where Seq01 is row 0. Its hits are left out of the sum,
  // however the rows are sorted on screen.
  for (const auto& [row, start] : ryn.Hits) withoutFirst += row != 0 ? 1 : 0;
  EXPECT_EQ(waitForCount(), Format("Motif 'RYN' found %d times", withoutFirst));

  // A motif as long as the alignment is searched; one site longer is refused.
  RecordingUI().Clear();
  // The alignment has 90 sites, so 91 letters are refused before any search. With 90 the search
  // does run and finds nothing, and the different message shows which of the two happened.
  searchFor(std::string(91, 'N'));
  EXPECT_EQ(Texts("message"),
            std::vector<std::string>{
                "Length of search motif cannot be greater than the number of positions in the data."});
  RecordingUI().Clear();
  searchFor(std::string(90, 'N'));
  EXPECT_EQ(Texts("message"),
            std::vector<std::string>{"There are no more matches to the motif."});  // gaps in every row
}

TEST_F(SeqDataExplorerTest, MotifCountTexts) {
  TV_SeqDataExplorer* e = OpenThroughMenu(Fixture("motifs.kst"));
  ASSERT_NE(e, nullptr);
  // A motif of up to 10 letters is quoted in the text, one of 11 is left out. The short form
  // writes 2500 plainly and the long form writes 2,500. One hit gives "time", none gives "Motif
  // not found", and an empty motif clears the label whatever the count.
  const struct {
    const char* Motif;
    int64_t Count;
    const char* Label;
  } cases[] = {
      {"ACG", 1, "Motif 'ACG' found 1 time"},
      {"ACG", 3, "Motif 'ACG' found 3 times"},
      {"ACGTACGTAC", 2500, "Motif 'ACGTACGTAC' found 2500 times"},
      {"ACGTACGTACG", 2500, "Motif found 2,500 times"},
      {"ACGTACGTACG", 1, "Motif found 1 time"},
      {"ACG", 0, "Motif not found"},
      {"", 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    e->ShowMotifCount(c.Motif, c.Count);
    EXPECT_EQ(e->MotifCountLabel()->text().toStdString(), c.Label);
    // The status panel gets the text only for a count above 0. "Motif not found" is shown beside
    // the search box alone.
    EXPECT_EQ(e->StatusPanelText(1).toStdString(), c.Count > 0 ? c.Label : "");
  }
}

TEST_F(SeqDataExplorerTest, ScreenshotOfAMotifFound) {
  TV_SeqDataExplorer* e = OpenThroughMenu(Fixture("motifs.kst"));
  ASSERT_NE(e, nullptr);
  Menu(e, {"&Search", "Find &Motif"});
  auto* box = e->SearchPanel()->findChild<QComboBox*>("SearchBox");
  QTest::keyClicks(box->lineEdit(), "GAT");
  QTest::mouseClick(e->SearchPanel()->findChild<QPushButton*>("SearchBtn"), Qt::LeftButton);
  // The wait looks for the beginning of the finished text, as the waiting text "Counting
  // motifs..." starts with another word.
  test::ProcessEventsUntil([e] { return e->MotifCountLabel()->text().startsWith("Motif '"); }, 10000);
  EXPECT_EQ(e->MotifCountLabel()->text(), "Motif 'GAT' found 13 times");
  e->resize(1100, 380);
  QCoreApplication::processEvents();
  test::SaveScreenshot(e, "seq_explorer_motif");
}

// The checked output choice of the Statistics menu.
std::vector<std::string> CheckedOutputs(TV_SeqDataExplorer* e) {
  // A list is returned and not a single name, so that a comparison with one entry also fails when
  // two outputs are checked or none is.
  std::vector<std::string> checked;
  for (const char* a : {"ActionStatDispInXls", "ActionStatDispInXl", "ActionStatDispInOds",
                        "ActionStatDispInCsv", "ActionStatDispInText"})
    if (e->Action(a)->isChecked()) checked.push_back(a);
  return checked;
}

TEST_F(SeqDataExplorerTest, StatisticsFromTheExplorerWriteTheChosenOutput) {
  RecordingUI().QueueAnswer(mrYes);  // keep the coding region
  TV_SeqDataExplorer* e = OpenThroughMenu(Fixture("composition_cds.kst"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(CheckedOutputs(e), std::vector<std::string>{"ActionStatDispInText"});
  // Choosing the same output twice must leave it checked. An action that simply switched over
  // would be off after the second round.
  for (int i = 0; i < 2; ++i) Menu(e, {"S&tatistics", "Display Results in Spreadsheet (.&xlsx 2007+)"});
  EXPECT_EQ(CheckedOutputs(e), std::vector<std::string>{"ActionStatDispInXls"});
  EXPECT_EQ(e->GetStatOutputType(), EXXlsxDisp);
  // An export type for saving and one for displaying lead to the same menu item. The action names
  // are close to each other: ActionStatDispInXls stands for the .xlsx kind and ActionStatDispInXl
  // for the .xls kind.
  const struct {
    TExportType Type;
    const char* Checked;
  } formats[] = {{EXTextSave, "ActionStatDispInText"},
                 {EXCsvDisp, "ActionStatDispInCsv"},
                 {EXXlsSave, "ActionStatDispInXl"},
                 {EXOdsDisp, "ActionStatDispInOds"},
                 {EXXlsxSave, "ActionStatDispInXls"}};
  for (const auto& f : formats) {
    e->SetStatOutputFormat(f.Type);
    EXPECT_EQ(CheckedOutputs(e), std::vector<std::string>{f.Checked});
  }
  // A type that no item of the menu stands for is an error and does not leave the old choice
  // checked in silence.
  EXPECT_THROW(e->SetStatOutputFormat(EXFasta), EKestError);

  // Nucleotide composition: the explorer offers its choice, and the answer stays checked afterwards.
  const std::filesystem::path dir = test::MakeTempDir("seqstats");
  TExportType offered = EXNone, answer = EXCsvSave;
  std::string proposed;
  // The prompt replaces the output dialog. It notes what was offered, writes the target path into
  // f and returns the current value of answer, so the test steers a later run by changing that
  // variable. It refers to local variables and must be removed before the test ends.
  const TWriteOutputPrompt previous = SetWriteOutputPrompt([&](std::string& f, bool, TExportType preferred) {
    offered = preferred;
    proposed = f;
    f = (dir / "composition").string() + (answer == EXCsvSave ? ".csv" : ".txt");
    return answer;
  });
  Menu(e, {"S&tatistics", "&Nucleotide Composition"});
  EXPECT_EQ(offered, EXXlsxDisp);
  EXPECT_EQ(proposed, "composition_cds_nucleotide-composition");
  EXPECT_EQ(CheckedOutputs(e), std::vector<std::string>{"ActionStatDispInCsv"});
  EXPECT_TRUE(e->View()->StatDispInCsv);
  // The report is written by a worker thread, so the test waits for it to end before it asks for
  // the next one.
  test::ProcessEventsUntil([&] { return TKESTThread::FreeOnTerminateCount() == 0; }, 10000);
  // The values, from the text report.
  answer = EXTextSave;
  Menu(e, {"S&tatistics", "&Nucleotide Composition"});
  // The answer was the saving kind of CSV, and the next prompt offers the displaying kind. The
  // menu item is remembered, not the exact answer.
  EXPECT_EQ(offered, EXCsvDisp);
  EXPECT_EQ(CheckedOutputs(e), std::vector<std::string>{"ActionStatDispInText"});
  test::ProcessEventsUntil([&] { return TKESTThread::FreeOnTerminateCount() == 0; }, 10000);
  std::ifstream in(dir / "composition.txt");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::vector<std::string> words;
    for (std::string w; ls >> w;) words.push_back(w);
    // The native reader reads "Taxon_1" as "Taxon 1".
    if (words.size() > 1 && words[0] == "Taxon") rows.push_back(words);
  }
  // Six taxa appear in two blocks, so rows 0 to 5 belong to the coding domain and 6 to 11 to the
  // other sites. Because the name is split into two words, word 1 is the number of the taxon and
  // the values start at word 2.
  ASSERT_EQ(rows.size(), 12u);  // the coding domain's rows, then the other sites'
  std::map<std::string, std::vector<double>> ape;
  std::ifstream apeIn(test::DataPath("reports/base_freq_expected.txt"));
  for (std::string line; std::getline(apeIn, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string taxon, part;
    ls >> taxon >> part;
    // The peer values are filed under name and part, for example "Taxon_1/pos2". The underscore
    // stays here, while the report shows a blank in its place.
    auto& v = ape[taxon + "/" + part];
    for (double x; ls >> x;) v.push_back(x);
  }
  const auto check = [](const std::vector<std::string>& row, std::size_t from,
                        const std::vector<double>& peer, const std::string& what) {
    // The four percentages are read from the given word on. The report rounds to one decimal, so a
    // value may be off by 0.05, and the 1e-9 allows for the floating-point error of the
    // subtraction.
    ASSERT_GE(row.size(), from + 4) << what;
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_NEAR(StrToFloat(row[from + k]), peer[k], 0.05 + 1e-9) << what << k;
  };
  for (int t = 0; t < 6; ++t) {
    const std::string name = "Taxon_" + std::to_string(t + 1);
    const auto& cds = rows[static_cast<std::size_t>(t)];
    EXPECT_EQ(cds[1], std::to_string(t + 1));
    // Each part takes five words, four percentages and the number of bases, so the parts start at
    // the words 2, 7, 12 and 17.
    check(cds, 2, ape[name + "/whole"], name + " whole");
    check(cds, 7, ape[name + "/pos1"], name + " pos1");
    check(cds, 12, ape[name + "/pos2"], name + " pos2");
    check(cds, 17, ape[name + "/pos3"], name + " pos3");
    check(rows[static_cast<std::size_t>(t + 6)], 2, ape[name + "/free"], name + " free");
  }

  // Cancelling the pair-frequency question computes nothing.
  SetWriteOutputPrompt([&](std::string& f, bool, TExportType preferred) {
    offered = preferred;
    proposed = f;
    return EXNone;
  });
  RecordingUI().Clear();
  Menu(e, {"S&tatistics", "Nucleotide &Pair Frequencies", "&Directional (16 Pairs)..."});
  EXPECT_EQ(offered, EXText);  // the last answer
  EXPECT_EQ(proposed, "composition_cds-Directional-Pair-Freqs.txt");
  EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), 0);
  EXPECT_TRUE(RecordingUI().Log().empty());
  // The old prompt is put back because the current one refers to variables of this test.
  SetWriteOutputPrompt(previous);
}

// The numbers after the name on the report line of a taxon (a whole line per taxon).
std::map<std::string, std::vector<double>> ReportRows(const std::string& text,
                                                      const std::vector<std::string>& names) {
  std::map<std::string, std::vector<double>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    // A taxon counts only at its first appearance, so when a report has several tables with the
    // same names the later ones are ignored.
    if (std::find(names.begin(), names.end(), first) == names.end() || rows.count(first)) continue;
    // Reading stops at the first word that is not a number. A line with the name alone adds no
    // entry at all, and the callers notice it as a missing taxon.
    for (double x; words >> x;) rows[first].push_back(x);
  }
  return rows;
}

// Codon name -> average count in the first codon table of a codon usage report.
std::map<std::string, double> CodonAverages(const std::string& text) {
  std::map<std::string, double> averages;
  // The pattern takes three RNA letters, a one-letter amino acid or a star in brackets, and the
  // number up to the next bracket. From "UUU(F) 0.3(" it reads UUU and 0.3. The first value found
  // for a codon is kept, so later tables do not replace it.
  const std::regex cell(R"(([UCAG]{3})\([A-Z*]\) *([0-9.]+)\()");
  for (auto m = std::sregex_iterator(text.begin(), text.end(), cell); m != std::sregex_iterator(); ++m)
    if (!averages.count((*m)[1])) averages[(*m)[1]] = std::stod((*m)[2]);
  return averages;
}

std::string LineStarting(const std::string& text, const std::string& lead) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(lead, 0) == 0) return line;
  return "";
}

// Three coding sequences of four codons whose conserved sites are 1-5, 7 and 8 (the last codon has none):
// every count below is made by hand from these rows.
TEST_F(SeqDataExplorerTest, StatisticsCountOnlyTheChosenSites) {
  const std::filesystem::path dir = test::MakeTempDir("seqsitechoice");
  const std::filesystem::path file = dir / "site_choice.kst";
  // The stream is a temporary, which closes and writes out the file at the end of this statement.
  // The file is therefore complete when it is opened below.
  std::ofstream(file) << "#kest\n!Title Site choice;\n"
                         "!Format DataType=Nucleotide NSeqs=3 NSites=12 Identical=. Missing=? Indel=-;\n"
                         "!Domain=cds Gene=g1 Property=Coding CodonStart=1;\n"
                         "#T1 ATGAAACCCTTT\n#T2 ATGAAGCCAGGG\n#T3 ATGAAACCGCAC\n";
  InstallWriteOutputDlg();
  // The real output dialog is installed for this test. Its release sits in a destructor so that it
  // also happens when an ASSERT leaves the test early.
  struct TRelease {
    ~TRelease() { ReleaseWriteOutputDlg(); }
  } release;
  RecordingUI().QueueAnswer(mrYes);
  TV_SeqDataExplorer* e = OpenThroughMenu(file.string());
  ASSERT_NE(e, nullptr);
  Click(e, "ConservedBtn");
  ASSERT_EQ(e->StatusPanelText(1).toStdString(), "Conserved: 7/12");
  const std::vector<std::string> taxa = {"T1", "T2", "T3"};
  int run = 0;
  // Runs the statistic from the explorer's menu, answering the output dialog with a text file and, when
  // the dialog offers it, the site entry; the report's text.
  const auto report = [&](const char* statistic, int siteEntry, bool* offered) {
    // Each run writes to a name of its own. The wait below looks for the file's existence, and a
    // file left by an earlier run would end it too soon.
    const std::string name = "report" + std::to_string(++run) + ".txt";
    test::WhenModal<TWriteOutputDlg>([&](TWriteOutputDlg* d) {
      *offered = d->SitesPanel->isVisible();
      test::ClickMark(d->SaveToDiskRadioBtn);
      test::ChooseWithKeys(d->SelectOutputCBx, QStringLiteral("TXT: Text File"));
      d->selDirectory->setText(QString::fromStdString(dir.string()));
      d->selFilename->setText(QString::fromStdString(name));
      if (*offered) test::ChooseWithKeys(d->chosenSitesCBx, siteEntry);
      QTest::mouseClick(d->OkBtn, Qt::LeftButton);
    });
    Menu(e, {"S&tatistics", statistic});
    // Both conditions are needed: the file appears when writing begins, and the end of the thread
    // says that it is complete.
    test::ProcessEventsUntil(
        [&] { return TKESTThread::FreeOnTerminateCount() == 0 && std::filesystem::exists(dir / name); },
        10000);
    std::ifstream in(dir / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  using TRows = std::map<std::string, std::vector<double>>;
  // T, C, A, G percentages and the bases counted, over the whole domain.
  const TRows nucHighlighted = {{"T1", {14.3, 28.6, 42.9, 14.3, 7}},
                                {"T2", {14.3, 28.6, 42.9, 14.3, 7}},
                                {"T3", {14.3, 28.6, 42.9, 14.3, 7}}};
  // The other sites are 6, 9, 10, 11 and 12. In T1 they read A, C, T, T, T, so T is 60 percent and
  // C and A are 20 each. In T2 they read G, A, G, G, G, and in T3 A, G, C, A, C.
  const TRows nucOthers = {{"T1", {60, 20, 20, 0, 5}}, {"T2", {0, 0, 20, 80, 5}}, {"T3", {0, 40, 40, 20, 5}}};
  const TRows nucAll = {{"T1", {33.3, 25, 33.3, 8.3, 12}},
                        {"T2", {8.3, 16.7, 33.3, 41.7, 12}},
                        {"T3", {8.3, 33.3, 41.7, 16.7, 12}}};
  // Averages over the three taxa of AUG, AAA, UUU and CAC.
  const std::vector<double> codonsHighlighted = {1.0, 0.7, 0.0, 0.0}, codonsOthers = {0.0, 0.0, 0.3, 0.3},
                            codonsAll = {1.0, 0.7, 0.3, 0.3};
  // When the explorer is set to highlighted sites only, the dialog must not ask about sites again.
  // With all selected sites it offers the choice, where entry 0 takes all of them and entry 2 the
  // ones without the highlight.
  const struct {
    const char* Name;
    const char* SitesItem;  // the explorer's site choice before the run
    int DialogEntry;        // the dialog's site entry when it offers one
    bool Offered;
    bool Codons;
    const TRows* Nuc;
    const std::vector<double>* CodonValues;
    std::string UsedLine;
  } cases[] = {
      {"highlighted only, nucleotides", "Use Only &Highlighted Sites", 0, false, false, &nucHighlighted,
       nullptr, "Sites Used: Conserved: 7/12"},
      {"highlighted only, codons", "Use Only &Highlighted Sites", 0, false, true, nullptr, &codonsHighlighted,
       "Codons Used: Conserved: 7/12"},
      {"unhighlighted, nucleotides", "&Use All Selected Sites", 2, true, false, &nucOthers, nullptr,
       "Sites Used: Not highlighted (Conserved: 7/12)"},
      {"unhighlighted, codons", "&Use All Selected Sites", 2, true, true, nullptr, &codonsOthers,
       "Codons Used: Not highlighted (Conserved: 7/12)"},
      {"all, codons", "&Use All Selected Sites", 0, true, true, nullptr, &codonsAll,
       "Codons Used: All selected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Menu(e, {"S&tatistics", c.SitesItem});
    bool offered = false;
    const std::string text =
        report(c.Codons ? "&Codon Usage" : "&Nucleotide Composition", c.DialogEntry, &offered);
    EXPECT_EQ(offered, c.Offered);
    // The report states which sites it used, and the highlight's name and count are part of that
    // line even when the sites outside the highlight were taken.
    EXPECT_EQ(LineStarting(text, c.Codons ? "Codons Used:" : "Sites Used:"), c.UsedLine) << text;
    if (c.Nuc) {
      const TRows rows = ReportRows(text, taxa);
      for (const auto& [taxon, expected] : *c.Nuc) {
        ASSERT_TRUE(rows.count(taxon)) << taxon << "\n" << text;
        ASSERT_GE(rows.at(taxon).size(), 5u) << taxon;
        for (std::size_t k = 0; k < 5; ++k)
          EXPECT_DOUBLE_EQ(rows.at(taxon)[k], expected[k]) << taxon << " " << k;
      }
    } else {
      const auto averages = CodonAverages(text);
      const char* codons[] = {"AUG", "AAA", "UUU", "CAC"};
      for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(averages.count(codons[k])) << codons[k] << "\n" << text;
        EXPECT_DOUBLE_EQ(averages.at(codons[k]), (*c.CodonValues)[k]) << codons[k];
      }
    }
  }

  // Clearing the highlight leaves "Use All Selected Sites" checked, and the dialog agrees: it offers the
  // site choice again.
  Menu(e, {"S&tatistics", "Use Only &Highlighted Sites"});
  Click(e, "ConservedBtn");
  EXPECT_TRUE(e->Action("ActionAllSelectedSites")->isChecked());
  EXPECT_TRUE(e->View()->StatsOnAllSelectedSites);
  bool offered = false;
  std::string text = report("&Nucleotide Composition", 0, &offered);
  EXPECT_TRUE(offered);
  TRows whole = ReportRows(text, taxa);
  // A row goes on with the values of the codon positions. Only the first five numbers, the whole
  // domain, are compared.
  for (auto& [taxon, row] : whole) row.resize(std::min<std::size_t>(row.size(), 5));
  EXPECT_EQ(whole, nucAll) << text;

  // Amino acids of the translated rows: M K P, then F, G or H; the first three sites are conserved.
  Key(e, Qt::Key_T);
  // The codons AAA and AAG both give K, and CCC, CCA and CCG all give P. Translated, the first
  // three of the four sites are therefore the same in all rows, although the third bases differ.
  ASSERT_TRUE(e->View()->IsTranslated);
  Click(e, "ConservedBtn");
  ASSERT_EQ(e->StatusPanelText(1).toStdString(), "Conserved: 3/4");
  // Percentages of F, G, H, K, M and P (alphabetical places 4, 5, 6, 8, 10, 12) and the total.
  const auto amino = [](const std::vector<double>& row) {
    // A row too short to hold 20 percentages and the total gives an empty list. The comparison
    // then fails and prints the report, and nothing is read past the end of the row.
    return row.size() < 21 ? std::vector<double>{}
                           : std::vector<double>{row[4], row[5], row[6], row[8], row[10], row[12], row[20]};
  };
  // The site entries mean the same as for nucleotides. With the highlighted sites T1 and T2 agree,
  // one third each of K, M and P. The remaining site is F in T1 and G in T2, so each has 100
  // percent of one amino acid and a total of 1.
  const struct {
    const char* Name;
    const char* SitesItem;
    int DialogEntry;
    std::vector<double> T1, T2;
  } aminoCases[] = {
      {"highlighted only",
       "Use Only &Highlighted Sites",
       0,
       {0, 0, 0, 33.33, 33.33, 33.33, 3},
       {0, 0, 0, 33.33, 33.33, 33.33, 3}},
      {"unhighlighted", "&Use All Selected Sites", 2, {100, 0, 0, 0, 0, 0, 1}, {0, 100, 0, 0, 0, 0, 1}},
      {"all", "&Use All Selected Sites", 0, {25, 0, 0, 25, 25, 25, 4}, {0, 25, 0, 25, 25, 25, 4}},
  };
  for (const auto& c : aminoCases) {
    SCOPED_TRACE(std::string("amino acids, ") + c.Name);
    Menu(e, {"S&tatistics", c.SitesItem});
    text = report("&Amino Acid Composition", c.DialogEntry, &offered);
    const TRows rows = ReportRows(text, taxa);
    ASSERT_EQ(rows.size(), 3u) << text;
    EXPECT_EQ(amino(rows.at("T1")), c.T1) << text;
    EXPECT_EQ(amino(rows.at("T2")), c.T2) << text;
  }
}

// Exports through the clicked export dialog and save dialog; the written files equal the stored ones that
// Biopython's AlignIO read back to the data (tests/data/explorers/exports/check_exports.py).
TEST_F(SeqDataExplorerTest, ExportsThroughTheOptionsDialog) {
  RecordingUI().QueueAnswer(mrYes);
  TV_SeqDataExplorer* e = OpenThroughMenu(Fixture("two_genes.kst"));
  ASSERT_NE(e, nullptr);
  Key(e, Qt::Key_I, Qt::ControlModifier);  // whole sequences, without the identical symbol
  const std::filesystem::path dir = test::MakeTempDir("seqexport");
  // Drives the export dialog and the save dialog that opens from it. A sitesPerLine of 0 leaves
  // the dialog's own value alone. The result holds the file name that was proposed and the sites
  // per line that the dialog actually kept.
  const auto exportAs = [&](int entry, const std::string& name, int sitesPerLine, bool onlyHighlighted) {
    QString proposed;
    int shownSitesPerLine = -1;
    test::WhenModal<TSeqDataExportOptionsDlg>([&](TSeqDataExportOptionsDlg* d) {
      d->FormatCBx->setCurrentIndex(entry);
      if (sitesPerLine > 0) d->SitesPerLineSE->setValue(sitesPerLine);
      if (onlyHighlighted) d->ExportSitesCBx->setCurrentIndex(1);
      // The handler for the save dialog is set inside the first one, before OK is triggered,
      // because the save dialog opens while that call is still running.
      test::WhenModal<QFileDialog>([&](QFileDialog* f) {
        if (auto* edit = f->findChild<QLineEdit*>("fileNameEdit")) proposed = edit->text();
        f->selectFile(QString::fromStdString((dir / name).string()));
        QMetaObject::invokeMethod(f, "accept", Qt::QueuedConnection);
      });
      d->OkAction->trigger();
      // The value is read back from the control, so a limit shows up in the result: 500 asked for
      // a workbook comes back as 250.
      shownSitesPerLine = d->SitesPerLineSE->value();
    });
    RecordingUI().QueueAnswer(mrNo);  // do not view the result
    Key(e, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    test::ProcessEventsUntil(
        [&] { return TKESTThread::FreeOnTerminateCount() == 0 && std::filesystem::exists(dir / name); },
        10000);
    QCoreApplication::processEvents();
    return std::make_pair(proposed.toStdString(), shownSitesPerLine);
  };
  const auto read = [](const std::filesystem::path& p) {
    // Binary mode keeps line endings as they are, so the comparison with the stored files is byte
    // for byte.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const struct {
    int Entry;
    const char* File;
    const char* Proposed;
  } kinds[] = {{TSeqDataExportOptionsDlg::feNexusPaup4, "two_genes.nex", "two_genes.nex"},
               {TSeqDataExportOptionsDlg::fePhylip, "two_genes.phy", "two_genes.phy"},
               {TSeqDataExportOptionsDlg::feFasta, "two_genes.fas", "two_genes.fas"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.File);
    EXPECT_EQ(exportAs(k.Entry, k.File, 0, false).first, k.Proposed);
    // KEST_SEQ_EXPLORER_EXPORT_DIR keeps the files for check_exports.py.
    if (const char* keep = std::getenv("KEST_SEQ_EXPLORER_EXPORT_DIR"))
      test::WriteFileBytes(std::filesystem::path(keep) / k.File, test::ReadFileBytes(dir / k.File));
    EXPECT_EQ(read(dir / k.File), read(test::DataPath(std::string("explorers/exports/") + k.File)));
  }
  // Only the highlighted (conserved) columns.
  Click(e, "ConservedBtn");
  // The last argument picks the second entry of the site list, which exports the highlighted
  // columns alone. The click after it turns the highlight off again for the exports that follow.
  exportAs(TSeqDataExportOptionsDlg::feFasta, "conserved.fas", 0, true);
  EXPECT_EQ(read(dir / "conserved.fas"), read(test::DataPath("explorers/exports/conserved.fas")));
  Click(e, "ConservedBtn");
  // A workbook keeps at most 250 sites per line; "Excel Workbook" writes the .xls kind.
  EXPECT_EQ(exportAs(TSeqDataExportOptionsDlg::feExcel, "two_genes.xls", 500, false),
            std::make_pair(std::string("two_genes.xls"), 250));
  EXPECT_GT(std::filesystem::file_size(dir / "two_genes.xls"), 0u);
  // The workbook filter offers both kinds: a name typed with ".xlsx" writes that kind, with the same cells
  // (read back by openpyxl and xlrd).
  EXPECT_EQ(exportAs(TSeqDataExportOptionsDlg::feExcel, "two_genes.xlsx", 500, false).first, "two_genes.xls");
  // The name typed decides the kind of workbook, while the proposal stayed with .xls.
  ASSERT_TRUE(std::filesystem::exists(dir / "two_genes.xlsx"));
  const auto xlsx = test::ReadBack("xlsx", dir / "two_genes.xlsx");
  const auto xls = test::ReadBack("xls", dir / "two_genes.xls");
  ASSERT_TRUE(xlsx.is_array() && xls.is_array());
  ASSERT_FALSE(xlsx.empty());
  EXPECT_EQ(xlsx[0]["name"], "Sequence Data");
  const auto cellValues = [](const nlohmann::json& sheet) {
    std::vector<std::string> v;
    // Only the values of the cells are compared, as JSON text, in the order in which they are read
    // back. The check for more than 60 cells keeps two empty sheets from passing as equal.
    for (const auto& c : sheet["cells"]) v.push_back(c["v"].dump());
    return v;
  };
  EXPECT_GT(cellValues(xlsx[0]).size(), 60u);
  EXPECT_EQ(cellValues(xlsx[0]), cellValues(xls[0]));

  // Data from no file propose "sequence_data".
  e->Data()->DataFileName.clear();
  EXPECT_EQ(exportAs(TSeqDataExportOptionsDlg::feFasta, "unnamed.fas", 0, false).first, "sequence_data.fas");
}

TEST_F(SeqDataExplorerTest, EditTaxaGroupsAppliesTheDialogsChoices) {
  // The dialog's factory is registered before the data are opened, and the dialog is present as
  // soon as they are, as the check below shows.
  RegisterTaxaGpsDlg();
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  ASSERT_NE(ActiveData().ObjectAs<TTaxaGpsDlg>(adoTaxaGpsDlg), nullptr);
  // The dialog's toggle on Taxon01's node, then close.
  test::WhenModal<TTaxaGpsDlg>([e](TTaxaGpsDlg* d) {
    d->ToggleNode(d->NodeOfTaxon(e->Data()->OtuInfos->FindByName("Taxon01")));
    d->accept();
  });
  Menu(e, {"&Groups", "Select && Edit Taxa/&Groups..."});
  EXPECT_FALSE(Taxon(e, "Taxon01")->IsUsed);
  EXPECT_EQ(e->StatusPanelText(2), "11 taxa, 2 groups selected");
  ActiveData().CloseActiveData();
  // The factory is removed after the data are closed, so that tests that run later open their data
  // without this dialog.
  RegisterDataWindowFactory(adoTaxaGpsDlg, nullptr);
}

// The system browser in tests: records the addresses it is asked to open.
class TRecordingBrowser : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> Opened;
 public slots:
  // The handler is looked up by the name "Open" given to setUrlHandler. It must therefore stay a
  // slot of that name taking a QUrl, or the call would not find it.
  void Open(const QUrl& url) { Opened.push_back(url); }
};

TEST_F(SeqDataExplorerTest, CoveragePromptAndTheAssistant) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  // Asked again until the answer is a whole percent from 1 to 100; 100 % keeps the 52 gap-free sites.
  RecordingUI().Clear();
  // 0 and 101 lie outside the range and "abc" is no number, so each of them brings the prompt up
  // again. The fourth answer is accepted, which makes four prompts.
  for (const char* answer : {"0", "101", "abc", "100"}) RecordingUI().QueueInput(answer);
  Menu(e, {"&Highlight", "Cove&rage..."});
  EXPECT_EQ(Texts("input").size(), 4u);
  // The caption of the action changes with the chosen percentage. The next use of the menu in this
  // test has to look for the new caption.
  EXPECT_EQ(e->Action("ActionCoverage")->text(), "Coverage (100%)");
  EXPECT_EQ(e->View()->CoveragePercent, 100);
  EXPECT_EQ(e->StatusPanelText(1), "Coverage (100%): 52/60");
  EXPECT_TRUE(e->findChild<QToolButton*>("SpecialButton")->isChecked());
  // Cancelling keeps the special kind and the counts shown.
  RecordingUI().QueueInput("", false);
  Menu(e, {"&Highlight", "Coverage (100%)"});
  EXPECT_EQ(e->View()->CoveragePercent, 100);
  EXPECT_EQ(e->StatusPanelText(1), "Coverage (100%): 52/60");

  TRecordingBrowser browser;
  test::TScopedSetting address("KestAssistant/Address", "https://assistant.example.org/chat");
  // URL handlers apply to the whole program. They are set for both schemes just before the command
  // and taken away right after it, since they point to an object that ends with this test.
  for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(scheme, &browser, "Open");
  Menu(e, {"&Help", "Ask &Kest Assistant"});
  for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
  ASSERT_EQ(browser.Opened.size(), 1u);
  EXPECT_EQ(browser.Opened[0].toString().toStdString(), "https://assistant.example.org/chat");
}

// The mouse resting over a point with no button held, as the window system reports it (QTest only moves
// the cursor then, which the offscreen platform does not report).
void Hover(QWidget* w, QPoint at) {
  // No button is given, neither as the cause of the event nor as held. The grid therefore sees a
  // resting mouse and not a drag.
  QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(w, &move);
}

// The names column's border: the split cursor near it, a drag sizes the column, below the check box it asks
// to hide the column; a name dragged by the mouse takes its taxon (and its motif hits) to the row it lands
// on.
TEST_F(SeqDataExplorerTest, TheNamesBorderResizesOrHidesAndRowsDragTheirTaxa) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  QWidget* grid = e->Grid();
  const int y = e->GridCellRect(0, 1).center().y();
  // QRect::right() is the last column of pixels inside the cell, so 1 is added to get the border.
  // The names column starts at the grid's left edge, which makes the border equal to its width.
  const int border = e->GridCellRect(0, 1).right() + 1;
  const int wide = e->ColumnWidth(0);
  ASSERT_EQ(border, wide);
  Hover(grid, QPoint(border - 20, y));
  EXPECT_NE(grid->cursor().shape(), Qt::SplitHCursor);
  // Three pixels beyond the border still count as on it, while 20 pixels before it do not.
  Hover(grid, QPoint(border + 3, y));
  EXPECT_EQ(grid->cursor().shape(), Qt::SplitHCursor);
  QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(border + 3, y));
  QTest::mouseMove(grid, QPoint(border - 40, y));
  QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(border - 40, y));
  // The new border is where the mouse was released. The press was 3 pixels beside the old border,
  // but the width shrinks by 40 and not by 43.
  EXPECT_EQ(e->ColumnWidth(0), wide - 40);
  EXPECT_FALSE(e->View()->ColResizing);
  // The width the user chose outlives the column's re-measuring.
  e->Action("ActionDispGroupNames")->trigger();
  e->Action("ActionDispGroupNames")->trigger();
  EXPECT_EQ(e->ColumnWidth(0), wide - 40);
  // The names cut off show whole in the row hint.
  Hover(grid, QPoint(30, e->GridCellRect(0, 3).center().y()));
  EXPECT_EQ(e->HintText(), QString("3. ") + QString::fromStdString(e->Data()->GetTaxonName(2)));

  // No comes first, because after a Yes the column is gone and could not be dragged again. With No
  // the width goes back to the one before the drag and is not left at 8.
  for (int answer : {static_cast<int>(mrNo), static_cast<int>(mrYes)}) {
    SCOPED_TRACE(answer);
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(answer);
    const int at = e->ColumnWidth(0);
    Hover(grid, QPoint(at, y));
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(at, y));
    QTest::mouseMove(grid, QPoint(8, y));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(8, y));
    ASSERT_EQ(RecordingUI().Log().size(), 1u);
    EXPECT_EQ(RecordingUI().Log()[0].Text, "Hide column Sequence Names?");
    EXPECT_EQ(e->View()->DispTaxaNames, answer == mrNo);
    EXPECT_EQ(e->Action("ActionDispTaxaNames")->isChecked(), answer == mrNo);
    if (answer == mrNo) EXPECT_EQ(e->ColumnWidth(0), wide - 40);
  }
  EXPECT_EQ(e->LeadCount(), 0);  // the group column is not shown either
  e->Action("ActionDispTaxaNames")->trigger();
  ASSERT_EQ(e->LeadCount(), 1);

  // Row 5's taxon dragged by its name onto row 2; the taxa of rows 2 to 4 move down one row.
  std::vector<std::string> before;
  for (int r = 0; r < 6; ++r) before.push_back(e->Data()->GetTaxonName(r));
  // The hit belongs to the taxon with index 4, which is in row 5. StartSite counts from 0, so 3
  // and 6 cover the three columns with index 3 to 5, which the hint below calls sites 4-6.
  auto hit = std::make_unique<TSearchResult>();
  hit->TaxonIndex = 4;
  hit->StartSite = 3;
  hit->EndSite = 6;
  hit->Motif = "TGG";
  hit->SearchedMotif = "TGG";
  hit->CoveredText = "TGG";
  e->Data()->AddSearchResult(std::move(hit));
  const QPoint from = e->GridCellRect(0, 5).center(), to = e->GridCellRect(0, 2).center();
  QTest::mousePress(grid, Qt::LeftButton, {}, from);
  QTest::mouseMove(grid, to);
  QTest::mouseRelease(grid, Qt::LeftButton, {}, to);
  // The taxon from row 5 lands in row 2, those of rows 2 to 4 each move down one, and row 6 is not
  // touched.
  const std::vector<std::string> expected{before[0], before[4], before[1], before[2], before[3], before[5]};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(e->Data()->GetTaxonName(r), expected[r]) << r;
  EXPECT_EQ(e->View()->FirstSelectedRow, 2);
  EXPECT_EQ(e->View()->LastSelectedRow, 2);
  EXPECT_TRUE(e->Changes().ViewChanged);
  // SearchResultAt takes a row index from 0 and a site index. The hit has left index 4 and is
  // found at index 1, so it follows its taxon and not its old row.
  EXPECT_EQ(e->SearchResultAt(4, 4), nullptr);
  ASSERT_NE(e->SearchResultAt(1, 4), nullptr);

  // The hit's row hint waits for its timer, then shows beside the mouse; another row takes it away.
  const QPoint onHit = e->GridCellRect(e->LeadCount() + 4, 2).center();
  Hover(grid, onHit);
  EXPECT_EQ(e->HintText(), "Motif 'TGG' at sites 4-6: TGG");
  EXPECT_TRUE(e->HintTimer()->isActive());
  EXPECT_EQ(e->HintTimer()->interval(), 1500);
  // The timer's handler is called directly, so the test does not wait the 1.5 seconds checked
  // above.
  e->HintTimerTimer();
  ASSERT_NE(e->HintWindow(), nullptr);
  EXPECT_TRUE(e->HintWindow()->isVisible());
  EXPECT_EQ(e->HintWindow()->text(), "Motif 'TGG' at sites 4-6: TGG");
  EXPECT_EQ(e->HintWindow()->geometry().topLeft(), grid->mapToGlobal(onHit) + QPoint(10, 10));
  EXPECT_FALSE(e->HintTimer()->isActive());
  test::SaveScreenshot(e->HintWindow(), "seq_explorer_row_hint");
  Hover(grid, e->GridCellRect(e->LeadCount() + 4, 3).center());
  EXPECT_TRUE(e->HintText().isEmpty());
  EXPECT_FALSE(e->HintWindow()->isVisible());

  // A press on a check box never drags: the box flips, the order stays.
  const QPoint box = e->GridCellRect(0, 4).topLeft() + QPoint(4, e->RowHeight() / 2);
  QTest::mousePress(grid, Qt::LeftButton, {}, box);
  QTest::mouseMove(grid, to);
  QTest::mouseRelease(grid, Qt::LeftButton, {}, to);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(e->Data()->GetTaxonName(r), expected[r]) << r;
  // Row 4 is looked up through DispTaxaList, since after the drag a row index is no longer the
  // index in OtuInfos.
  EXPECT_FALSE(e->Data()->OtuInfos->GetInfo(e->Data()->DispTaxaList->GetValue(3))->IsUsed);
  test::SaveScreenshot(e, "seq_explorer_resized_names");
}

// The hint of a codon cell names the amino acid the translated view shows for that codon.
TEST_F(SeqDataExplorerTest, CodonCellsHintTheirAminoAcid) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  const int lead = e->LeadCount();
  const QString first = e->CellHint(lead, 2);
  ASSERT_EQ(first.size(), 7) << first.toStdString();  // "D (ASP)"
  // The first three site columns form one codon, so they share one hint. The names column has none
  // for this taxon as long as its name is shown whole.
  EXPECT_EQ(e->CellHint(lead + 1, 2), first);
  EXPECT_EQ(e->CellHint(lead + 2, 2), first);
  EXPECT_TRUE(e->CellHint(0, 2).isEmpty());
  // A name that is the first word of a FASTA title hints the whole title.
  e->Data()->OtuInfos->GetInfo(e->Data()->DispTaxaList->GetValue(1))->Title =
      e->Data()->GetTaxonName(1) + " from a longer title";
  EXPECT_EQ(e->CellHint(0, 2).toStdString(), e->Data()->GetTaxonName(1) + " from a longer title");
  // The reference row only with the identical symbol.
  const bool identical = e->View()->UseIdenticalSymbol;
  EXPECT_EQ(e->CellHint(lead, 0).isEmpty(), !identical);
  e->ActionUseIdenticalSymbolExecute();
  EXPECT_EQ(e->CellHint(lead, 0).isEmpty(), identical);
  e->ActionTranslateExecute();
  ASSERT_TRUE(e->View()->IsTranslated);
  // The hint taken from the nucleotide view begins with the letter that the translated sequence
  // has at its first position. Row 2 is the taxon with index 1.
  EXPECT_EQ(first.at(0), QChar(e->Data()->GetSequence(1)[0]));
  EXPECT_TRUE(e->CellHint(lead, 2).isEmpty());
}

// The Data menu offers the export of motif hits exactly while the data hold some.
TEST_F(SeqDataExplorerTest, TheDataMenuOffersSearchResultsOnlyWhileThereAreSome) {
  TV_SeqDataExplorer* e = OpenTwoGenesAsDeveloper();
  ASSERT_NE(e, nullptr);
  QMenu* data = nullptr;
  for (QAction* a : e->menuBar()->actions())
    if (a->text() == "&Data") data = a->menu();
  ASSERT_NE(data, nullptr);
  QAction* item = e->Action("ActionExportSearchResults");
  ASSERT_TRUE(item->isVisible());
  // The hits go straight into the data, without a command of the explorer. The item's state must
  // therefore be right at the moment the menu opens, and it is read only once the popup is on
  // screen.
  for (bool hits : {false, true}) {
    if (hits) e->Data()->AddSearchResult(std::make_unique<TSearchResult>());
    data->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(data));
    EXPECT_EQ(item->isEnabled(), hits);
    data->close();
  }
}

// Developer mode: the identity grouping's options refuse a crossed range; the grouping names groups of
// sequences identical at the compared sites, shows the group column and offers its report.
TEST_F(SeqDataExplorerTest, GroupingByIdentityNamesGroupsOfIdenticalSequences) {
  TV_SeqDataExplorer* e = OpenTwoGenesAsDeveloper();
  ASSERT_NE(e, nullptr);
  TD_InputSeqData* d = e->Data();
  ASSERT_FALSE(e->View()->DispGroupNames);
  // The handler's checks are collected in a flag that starts as false, so the test also fails when
  // the dialog does not open at all.
  bool crossedRefused = false;
  test::WhenModal<TSequenceIdentityOptionsDlg>([&crossedRefused](TSequenceIdentityOptionsDlg* dlg) {
    dlg->MinCutoffEdit->setValue(10);
    dlg->MaxCutoffEdit->setValue(5);
    dlg->OkAction->trigger();
    crossedRefused = dlg->isVisible() && dlg->ErrorMsg->isVisible() &&
                     dlg->ErrorMsg->text() == "Min cutoff value cannot be greater than the max cutoff value";
    // Correcting the upper value must remove the error at once, before OK is pressed again. Only
    // the second OK closes the dialog and starts the grouping.
    dlg->MaxCutoffEdit->setValue(20);
    crossedRefused = crossedRefused && !dlg->ErrorMsg->isVisible();
    dlg->OkAction->trigger();
  });
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);
  Menu(e, {"&Groups", "Group Sequences By Identity"});
  // The grouping runs in the background and ends with the question about its report, so the
  // appearance of that dialog is the sign that the results are ready.
  ASSERT_TRUE(test::ProcessEventsUntil([] { return !Texts("dialog").empty(); }, 10000));
  EXPECT_TRUE(crossedRefused);
  // A minor allele in 2 of the 12 sequences: sites 11, 28, 30 and 60 by a count of the fixture's columns.
  EXPECT_EQ(d->AlleleFreqSites, (std::vector<int32_t>{10, 27, 29, 59}));
  const std::vector<std::string> asked = Texts("dialog");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0],
            "Open a text file report of sites with minor alleles used to group identical sequences?");
  EXPECT_TRUE(e->View()->DispGroupNames);
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_NE(EditorForm()
                ->PageControl1->tabText(EditorForm()->PageControl1->currentIndex())
                .toStdString()
                .find("Allele Frequencies"),
            std::string::npos);
  for (const char* a :
       {"ActionLabelSitesUsedForGroupIdentityComparison", "ActionAddDomainsForGroupIdentityComparisonSites"})
    EXPECT_TRUE(e->Action(a)->isEnabled()) << a;
  // Same group exactly when the sequences agree at every compared site.
  const auto atSites = [d](const TOtuInfo& o) {
    // The bases at the compared sites are joined into one text, so two sequences agree at all of
    // these sites exactly when their texts are equal.
    std::string s;
    for (int32_t site : d->AlleleFreqSites) s += o.Sequence()[site];
    return s;
  };
  int grouped = 0;
  for (int a = 0; a < d->NoOfTaxa; ++a) {
    const TOtuInfo& x = *d->OtuInfos->GetInfo(a);
    grouped += x.GetGpName().empty() ? 0 : 1;
    for (int b = a + 1; b < d->NoOfTaxa; ++b) {
      const TOtuInfo& y = *d->OtuInfos->GetInfo(b);
      // A taxon without a group is left out of the pairs, because two empty names would look like
      // a common group.
      if (x.GetGpName().empty() || y.GetGpName().empty()) continue;
      EXPECT_EQ(x.GetGpName() == y.GetGpName(), atSites(x) == atSites(y)) << x.Name << " " << y.Name;
    }
  }
  // Without this check the loop above would also pass when no taxon had been given a group.
  EXPECT_GT(grouped, 1);
}

TEST_F(SeqDataExplorerTest, ClosingDataThatWasOnlyLookedAtAsksNothing) {
  RecordingUI().QueueAnswer(mrYes);
  TV_SeqDataExplorer* e = OpenThroughMenu(test::DataPath("formats/native/example.kst").string());
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->Changes().ViewChanged);
  EXPECT_FALSE(e->Changes().SubsetChanged);
  e->close();
  // The questions asked while the file was opened are cleared away, so that the loop below looks
  // only at what closing the data brings up.
  RecordingUI().Clear();
  EXPECT_TRUE(ActiveData().AskToCloseActiveData(true));
  // Only the question about saving the session is ruled out. Other entries in the log may appear
  // and do not fail the test.
  for (const auto& s : RecordingUI().Log()) EXPECT_NE(s.Caption, "Save Data Session?") << s.Text;
}

}  // namespace seq_data_explorer_test
}  // namespace kest

#include "SeqDataExplorerTest.moc"
