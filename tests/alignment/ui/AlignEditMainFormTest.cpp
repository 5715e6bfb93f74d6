// The alignment editor window reached from the main window: new alignments, opening files, the hand-off to
// the main window, the command states, scroll bars and site box, driven offscreen with real clicks and keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignEditWelcomeDlg.h"
#include "alignment/ui/AlignGrid.h"
#include "alignment/ui/TraceEditForm.h"
#include "app/KestMainForm.h"
#include "core/DataFileFormats.h"
#include "core/HelpBrowser.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/RecentlyUsedFiles.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/WebDialogFiles.h"
#include "core/ui/KestCustomMsgDlg.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "formats/DataFileOpening.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "shell/ActiveData.h"
#include "shell/GlobalPreferences.h"
#include "shell/OptionsPageOpener.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "shell/ui/ComponentState.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest::test {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace align_edit_main_form_test {

namespace fs = std::filesystem;
using VS = std::vector<std::string>;

// Seeded rows: a FASTA file of n sequences of m sites.
VS RandomRows(int n, int m, uint64_t seed, const char* alphabet = "ACGT") {
  // The generator takes the caller's seed and the letter is picked by a plain remainder, so a seed
  // gives the same rows in each run and with any standard library; a distribution object would not
  // promise that. The alphabet must hold at least one letter, because its length is the divisor.
  // Tests give different seeds to rows that they must tell apart later.
  std::mt19937_64 rng(seed);
  const std::string a(alphabet);
  VS rows(static_cast<std::size_t>(n));
  for (auto& r : rows)
    for (int j = 0; j < m; ++j) r += a[rng() % a.size()];
  return rows;
}

// Names count from one, so the row at index 5 is called "s6". The stream is closed when the
// function returns, which means the path handed back already names a complete file and the call
// can stand directly inside the one that opens it.
fs::path WriteFasta(const fs::path& file, const VS& rows) {
  std::ofstream out(file);
  for (std::size_t i = 0; i < rows.size(); ++i) out << ">s" << i + 1 << "\n" << rows[i] << "\n";
  return file;
}

// Names run k1, k2 and so on. The header declares nucleotides with "-" as the gap, so rows handed
// in may contain gaps. An existing file of the same name is overwritten, which lets a loop write
// one name again with other rows.
fs::path WriteNative(const fs::path& file, const VS& rows) {
  std::ofstream out(file);
  out << "#kest\n!Title t;\n!Format DataType=Nucleotide Missing=? Indel=- Identical=.;\n";
  for (std::size_t i = 0; i < rows.size(); ++i) out << "#k" << i + 1 << "\n" << rows[i] << "\n";
  return file;
}

// Copies the residues out in grid order, gaps and letter case as stored, so that a whole alignment
// can be compared in one expectation. A row without residues gives an empty string: a new
// alignment with its one blank row equals VS{""}, not an empty list.
VS Rows(const TAlignGridCore& g) {
  VS out;
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) out.push_back(g.SequenceAt(i)->GetSeqData());
  return out;
}

// The texts come in the order in which they were recorded. They are mostly printed when a wait or
// a count fails, since a message shown on the way usually tells why the rows never came.
std::vector<std::string> Texts() {
  std::vector<std::string> t;
  for (const auto& s : RecordingUI().Log()) t.push_back(s.Text);
  return t;
}

// Must be called before the step that opens the dialog, because that step blocks until the dialog
// is finished. The path is captured by value, as the handler runs after this function has
// returned. accept() is protected in QFileDialog and is therefore reached by name; the queued call
// lets the handler finish before the dialog closes. Open, insert, save and export dialogs are all
// answered this way.
void ChooseFile(const fs::path& file) {
  WhenModal<QFileDialog>([file](QFileDialog* d) {
    d->selectFile(QString::fromStdString(file.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
}

// The editor window is not a member: tests find it through Window() or the program's own
// functions, as the program makes it and deletes it. What outlives a test in this process, such as
// file hooks, state files, the recent-files list and the active data, is put back in TearDown, so
// a test that changes more of that kind has to undo it itself.
class AlignEditWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallDataFileOpener();
    RegisterAlignEditMainForm();
    Main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main));
    Main.AnalyzeBtnClick();
    // An editor window left by another suite's test starts no test here.
    if (TAlignEditMainForm* w = Window()) {
      // With the grid marked as unmodified the window closes without its save question. Closing
      // only schedules the deletion, and Window() would still find the object among the top-level
      // widgets, so the pending deletion is carried out at once.
      w->DnaGrid()->Modified = false;
      w->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Dir = MakeTempDir("align_edit");
    // The setter returns the hooks that were in place. Setting an empty set is thus the way to
    // read them, and the next line puts them straight back; the net effect is a copy that TearDown
    // can restore.
    Hooks = SetAlignEditFileHooks({});
    SetAlignEditFileHooks(Hooks);
  }
  void TearDown() override {
    // The done handler of the self-test holds a reference to a local variable of the test body,
    // which no longer exists here. It is replaced before anything below could lead to another
    // call.
    SetSessionTestMode(false);
    SetSessionTestDoneHandler({});
    // The real session and file code again for the next test in this process.
    SetAlignEditFileHooks(Hooks);
    if (TAlignEditMainForm* w = Window()) {
      // Several tests end with an edited grid. Clearing the flag keeps the save question from
      // appearing here, where no answer is queued for it.
      w->DnaGrid()->Modified = false;
      w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next test's window starts with the grid's own look.
    std::error_code ec;
    // The overload with an error code is used because the file may not exist, for instance when a
    // test has removed it itself; the throwing overload could turn a cleanup problem into a test
    // failure.
    fs::remove(GetPrivateFilePath(kAlignEditMainFormStateFile), ec);
    // Each test's files would fill the recent-files list, which then takes no more.
    fs::remove(GetPrivateFilePath(kAlignmentExplorerMruFile), ec);
    // Later tests of the trace editor in this process find no editor behind "Add to Alignment Explorer".
    SetAlignmentAppender({});
    // The active data belongs to the process, not to this fixture's main window. Left open, it
    // would break the next test that expects none, such as the one that aligns a FASTA file and
    // then checks that nothing was activated.
    if (ActiveData().HasActiveData()) ActiveData().CloseActiveData();
  }
  // Searches afresh on each call instead of keeping a pointer, so a window that has been deleted
  // gives null. A closed window is still found until its deferred deletion has run, which is why
  // the tests send that event before they expect null.
  static TAlignEditMainForm* Window() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TAlignEditMainForm*>(w)) return f;
    return nullptr;
  }
  // Align > Edit/Build Alignment, then the welcome choice.
  void BuildAlignment(QRadioButton* (TWelcomeForm::*choice)() const) {
    // Armed before the menu click, since the dialog is modal and the click does not return until
    // it is done. The choice is a pointer to one of the form's getters, because the form to call
    // it on exists only inside the handler.
    WhenModal<TWelcomeForm>([choice](TWelcomeForm* f) {
      QRadioButton* b = (f->*choice)();
      // The click goes near the left edge, where the round indicator is. The middle of a button
      // that is stretched wider than its label can miss the part that reacts.
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
      QTest::mouseClick(f->ToolBar1()->widgetForAction(f->OkAction()), Qt::LeftButton);
    });
    ClickDropDown(Main.findChild<QToolButton*>(QStringLiteral("AlignBtn")),
                  QStringLiteral("Edit/Build Alignment"));
    // A failed assertion leaves this helper only, not the test that called it. Callers therefore
    // check Window() themselves before they use it.
    ASSERT_TRUE(ProcessEventsUntil([] { return Window() && Window()->isVisible(); }, 5000));
  }
  // Opens a file through the welcome choice "Retrieve Sequences From a File" and waits for the rows; null
  // when they never came, so that a caller reads no row that is not there.
  TAlignEditMainForm* OpenThroughWelcome(const fs::path& file, int32_t rows) {
    // Both dialogs follow from the one menu click inside BuildAlignment, so the file dialog's
    // handler has to be waiting before that call starts.
    ChooseFile(file);
    BuildAlignment(&TWelcomeForm::OpenFileBtn);
    TAlignEditMainForm* w = Window();
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the null return tells the caller to stop.
    EXPECT_NE(w, nullptr);
    if (!w) return nullptr;
    // The loader's thread gets its turns late on a busy machine.
    const bool loaded = ProcessEventsUntil(
        [w, rows] {
          RecordingUI().ProcessQueuedCalls();
          // The row count alone would not do: the load is finished only when the loader no longer
          // runs as well. Rows and loader state are read anew in each turn, after the queued calls
          // have been run.
          return w->DnaGrid()->NoOfSeqs() == rows && !w->FastaLoadRunning();
        },
        30000);
    EXPECT_TRUE(loaded) << w->DnaGrid()->NoOfSeqs() << " rows; " << ::testing::PrintToString(Texts());
    return loaded ? w : nullptr;
  }
  // Columns and rows are the grid's own, with the fixed ones counted: row 0 is the header and row
  // 1 the first sequence. Sites are turned into columns with SiteToCol, which keeps the tests
  // right when the group column shifts them. The point is in viewport coordinates, so clicks must
  // go to the viewport.
  QPoint Cell(TAlignGrid* g, int32_t col, int32_t row) const { return g->CellRect(col, row).center(); }
  // Pending events are handled first, so that a click or key has taken effect before the command
  // states are worked out from the grid. The forced update saves the tests from waiting for the
  // window to do it by itself.
  void Settle(TAlignEditMainForm* w) {
    QApplication::processEvents();
    w->UpdateActions(true);
  }

  // The first member, so it is built before SetUp and destroyed last, after TearDown has closed
  // the editor. The argument list holds just the program name, as on a start without a file.
  TKestForm Main{QStringList{"kest"}};
  fs::path Dir;
  // The hooks that were in place before the test, for TearDown to restore.
  TAlignEditFileHooks Hooks;
};

TEST_F(AlignEditWindow, ANewDnaAlignmentFromTheAlignMenuStartsWithOneBlankRow) {
  // Answers are queued ahead of the step that asks, because the question is put and answered while
  // BuildAlignment is still running.
  RecordingUI().QueueAnswer(mrYes);  // "&DNA"
  BuildAlignment(&TWelcomeForm::NewAlignmentBtn);
  TAlignEditMainForm* w = Window();
  ASSERT_NE(w, nullptr);
  // An assertion rather than an expectation, because the checks below are about the state that
  // this one blank row stands for.
  ASSERT_EQ(w->DnaGrid()->NoOfSeqs(), 1);
  EXPECT_TRUE(w->DnaGrid()->IsDNA());
  EXPECT_EQ(w->PageControl1()->tabText(0).toStdString(), "DNA Sequences");
  EXPECT_TRUE(w->PageControl1()->isVisible());
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("Alignment Explorer"));
  ASSERT_FALSE(RecordingUI().Log().empty());
  EXPECT_EQ(RecordingUI().Log().back().Text, "Are you building a DNA or protein sequence alignment?");
  EXPECT_EQ(RecordingUI().Log().back().ButtonCaptions, (VS{"&DNA", "&Protein", "&Cancel"}));

  // A second start asks whether this is a new data set; protein this time.
  RecordingUI().QueueAnswer(mrYes);
  // Answers are used up in the order they were queued: the first Yes confirms the new data set,
  // and this No is the second button of the type question, "&Protein".
  RecordingUI().QueueAnswer(mrNo);
  ClickThrough(w->menuBar(), "Data", {"Create New"});
  EXPECT_FALSE(w->DnaGrid()->IsDNA());
  EXPECT_EQ(w->PageControl1()->tabText(0).toStdString(), "Protein Sequences");
  // In protein data the second tab has nothing to show. In DNA data it holds the translated
  // sequences.
  EXPECT_FALSE(w->PageControl1()->isTabVisible(1));

  // Cancel in the data-type question closes the window.
  RecordingUI().QueueAnswer(mrYes);
  RecordingUI().QueueAnswer(mrCancel);
  ClickThrough(w->menuBar(), "Data", {"Create New"});
  // Waiting is needed because the window goes away through the event loop and not within the click
  // itself.
  EXPECT_TRUE(ProcessEventsUntil([] { return Window() == nullptr; }, 2000));
}

TEST_F(AlignEditWindow, ASeededFastaFileFillsTheGridWhenTheLoaderEnds) {
  // Six rows of forty sites: the expectations on row 5 and on the header length below depend on
  // these two numbers.
  const VS rows = RandomRows(6, 40, 91);
  const fs::path file = WriteFasta(Dir / "seeded.fas", rows);
  TAlignEditMainForm* w = OpenThroughWelcome(file, 6);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Rows(*w->DnaGrid()), rows);
  EXPECT_EQ(w->DnaGrid()->SequenceAt(5)->SeqName, "s6");
  // Without group names only the name column stays fixed.
  EXPECT_EQ(w->DnaGrid()->FixedCols(), 1);
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("Alignment Explorer (seeded.fas)"));
  // The session name is the data file's path with its extension replaced, seeded.fas giving
  // seeded.kas in the same folder. Save Session can offer it without having been used before.
  EXPECT_EQ(w->SessionFileName(), (Dir / "seeded.kas").string());
  // The loader's site header came along: one mark per site.
  EXPECT_EQ(w->DnaGrid()->HeaderString.size(), 40u);
}

TEST_F(AlignEditWindow, FilesOpenedByKind) {
  const VS rows = RandomRows(3, 12, 7);
  // Rows is the number expected after the open; 0 stands for a refused file, for which the open
  // must return null as well.
  struct Case {
    fs::path File;
    int32_t Rows;
    std::string Message;  // the last text shown; empty for none
  };
  const fs::path kst = WriteNative(Dir / "native.kst", rows);
  const fs::path kdsx = Dir / "data.kdsx";
  // The content does not matter, since this case expects the refusal message and no rows.
  std::ofstream(kdsx) << "x";
  const fs::path phylip = Dir / "p.phylip";
  // Names in this format fill ten characters: two letters and eight blanks here. The first line
  // gives the number of sequences and of sites, so it has to change together with the rows.
  std::ofstream(phylip) << " 3 12\n"
                        << "a1        " << rows[0] << "\nb2        " << rows[1] << "\nc3        " << rows[2]
                        << "\n";
  const std::vector<Case> cases = {
      {kst, 3, ""},
      {kdsx, 0,
       "Opening .kdsx files for the Alignment Explorer is not supported. Please open it from the main form "
       "(Data->Open a File/Session)"},
      {phylip, 3, ""},
  };
  for (const Case& c : cases) {
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrNo);  // "Protein-coding nucleotide sequence data?"
    TAlignEditMainForm* w = OpenAlignmentFile(c.File.string());
    // The window must exist even after a refused file. The loop therefore looks at the grid
    // through this call, because the pointer returned by the open is null in that case.
    ASSERT_NE(GetAlignEditMainForm(false), nullptr);
    // The two sides are compared as truths: a pointer must come back exactly when rows are
    // expected, so both a silent failure and a wrong success show up.
    EXPECT_EQ(w != nullptr, c.Rows > 0) << c.File;
    TAlignEditMainForm* form = GetAlignEditMainForm(false);
    EXPECT_EQ(form->DnaGrid()->NoOfSeqs(), c.Rows) << c.File << ::testing::PrintToString(Texts());
    if (c.Rows > 0) {
      EXPECT_EQ(Rows(*form->DnaGrid()), rows) << c.File;
      EXPECT_EQ(form->windowTitle().toStdString(),
                FormatWindowCaption("Alignment Explorer (" + c.File.filename().string() + ")"));
      EXPECT_EQ(form->SessionFileName(), ChangeFileExt(c.File.string(), ".kas"));
    }
    if (!c.Message.empty()) EXPECT_EQ(RecordingUI().LastText(), c.Message);
  }
}

TEST_F(AlignEditWindow, FileOpenOfAFastaFileInTheMainWindowCanAlignIt) {
  const VS rows = RandomRows(4, 20, 3);
  const fs::path file = WriteFasta(Dir / "main.fasta", rows);
  ChooseFile(file);
  RecordingUI().QueueAnswer(21);  // "Align"
  ClickThrough(Main.menuBar(), "File", {"Open A File/Session ..."});
  ASSERT_TRUE(ProcessEventsUntil(
      [] {
        // The loader hands its results over through queued calls, so they have to be run inside
        // the wait. Without this line the rows would not arrive, however long the time limit.
        RecordingUI().ProcessQueuedCalls();
        return Window() && Window()->DnaGrid()->NoOfSeqs() == 4 && !Window()->FastaLoadRunning();
      },
      10000))
      << ::testing::PrintToString(Texts());
  EXPECT_EQ(Rows(*Window()->DnaGrid()), rows);
  EXPECT_TRUE(Window()->isVisible());
  // Choosing to align sends the file to the editor alone; the main window must not have activated
  // it for analysis on the way.
  EXPECT_FALSE(ActiveData().HasActiveData());
}

// The window is made for the file and loads it before it first shows: the name column is sized for the
// grid it shows, not for the grid's size before it had one.
TEST_F(AlignEditWindow, AFileLoadedBeforeTheWindowShowsGetsANameColumnForItsNames) {
  const VS rows = RandomRows(3, 30, 5);
  const VS names = {"Homo_sapiens_strain_A", "Mus.musculus_v2_lab", "Rattus_norvegicus_x"};
  const fs::path file = Dir / "named.fas";
  {
    // The inner block closes the stream before the dialog chooses the file, so the loader reads
    // complete rows.
    std::ofstream out(file);
    for (std::size_t i = 0; i < rows.size(); ++i) out << ">" << names[i] << "\n" << rows[i] << "\n";
  }
  ChooseFile(file);
  RecordingUI().QueueAnswer(21);  // "Align"
  ClickThrough(Main.menuBar(), "File", {"Open A File/Session ..."});
  ASSERT_TRUE(ProcessEventsUntil(
      [] {
        RecordingUI().ProcessQueuedCalls();
        // Visibility belongs to the condition here, because the column width to be checked is the
        // one the user sees once the window is up.
        return Window() && Window()->isVisible() && Window()->DnaGrid()->NoOfSeqs() == 3 &&
               !Window()->FastaLoadRunning();
      },
      10000))
      << ::testing::PrintToString(Texts());
  TAlignGrid* g = Window()->DnaGrid();
  for (int32_t i = 0; i < g->NoOfSeqs(); ++i) {
    const std::string& name = g->SequenceAt(i)->SeqName;
    // The width is compared with the text measured in the grid's own font. It must be strictly
    // greater, since a column exactly as wide as the name would leave no room for the cell's
    // margin.
    EXPECT_GT(g->ColWidths(0), g->fontMetrics().horizontalAdvance(QString::fromStdString(name))) << name;
  }
}

TEST_F(AlignEditWindow, AnOpenWhileAligningIsRefusedAndChangesNothing) {
  const VS rows = RandomRows(3, 10, 11);
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "a.kst", rows).string());
  ASSERT_NE(w, nullptr);
  // Puts the window into the state it has during an alignment without starting one, so nothing
  // depends on how long an alignment would run.
  w->SetAligningState(true);
  RecordingUI().Clear();
  // The second file has five rows and another seed. Had it been loaded after all, both the number
  // of rows and their residues would differ from the first.
  EXPECT_EQ(OpenAlignmentFile(WriteNative(Dir / "b.kst", RandomRows(5, 10, 12)).string()), nullptr);
  EXPECT_EQ(RecordingUI().LastText(),
            "A sequence alignment is currently in progress. You must cancel that alignment or wait for it to "
            "complete before opening another alignment file");
  EXPECT_EQ(Rows(*w->DnaGrid()), rows);
  EXPECT_FALSE(w->DnaGrid()->isEnabled());
  // Back to the normal state before TearDown closes the window.
  w->SetAligningState(false);
}

// Save Session from the menu, close, and the session back from the recent files: rows, names, a mark,
// the selection, the scroll position and the font come back.
TEST_F(AlignEditWindow, SavedSessionsComeBackFromTheRecentFiles) {
  const VS rows = RandomRows(3, 24, 17);
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "s.kst", rows).string());
  ASSERT_NE(w, nullptr);
  TAlignGrid& g = *w->DnaGrid();
  // The name and the group are set on the row itself and are in no file yet. When they come back
  // later, they can only have come from the session, not from the native file read first.
  g.SequenceAt(1)->SeqName = "second_row";
  g.SequenceAt(1)->GroupName = "group two";
  // The rows were changed without the window's knowledge, so the command states are refreshed
  // before a menu is used.
  w->UpdateActions(true);
  ClickThrough(w->menuBar(), "Display", {"Show Group"});
  ASSERT_TRUE(g.Columns.GetItems(1)->Visible());
  // Marks count sites from one; zero means that the row has none.
  g.SequenceAt(2)->MarkedSite = 5;
  // The first FixedCols() columns hold names and groups, so this is the tenth scrolling column.
  // Row 2 is the second sequence, because row 0 is the header.
  g.SetCol(g.FixedCols() + 9);
  g.SetRow(2);
  const TGridRect selection = g.Selection();
  // Read before the font changes, together with the selection: these are the values the restored
  // grid is held against.
  const int32_t left = g.LeftCol(), top = g.TopRow();
  QFont font = g.font();
  font.setPointSize(13);
  g.setFont(font);
  // Display switches from the menus.
  ClickThrough(w->menuBar(), "Display", {"Use Color"});
  ClickThrough(w->menuBar(), "Display", {"Background Color"});
  ClickThrough(w->menuBar(), "Alignment", {"Auto-Fill Gaps"});
  // The two assertions make sure the switches really are off. Were a menu click lost, the checks
  // after the restore would compare the defaults with themselves.
  ASSERT_FALSE(g.ShowColor);
  ASSERT_FALSE(g.ForceAlignment);
  // Saved under a name ending ".kasx", written ending ".kas".
  const fs::path session = Dir / "kept.kas";
  ChooseFile(Dir / "kept.kasx");
  ClickThrough(w->menuBar(), "Data", {"Save Session"});
  ASSERT_TRUE(fs::exists(session)) << ::testing::PrintToString(Texts());
  EXPECT_FALSE(fs::exists(Dir / "kept.kasx"));
  // Skips the save question, as no answer is queued for it; the session has just been written.
  g.Modified = false;
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The next window's own look is the grid's: what comes back, the session brings.
  fs::remove(GetPrivateFilePath(kAlignEditMainFormStateFile));

  TAlignEditMainForm* again = GetAlignEditMainForm(true);
  ASSERT_NE(again, nullptr);
  // The entry is found by the bare file name, in a list that has outlived the first window. That
  // the file was saved, not opened, is enough to enter it.
  ClickThrough(again->menuBar(), "Data", {"Open a Recently Used File", "kept.kas"});
  TAlignGrid& back = *again->DnaGrid();
  EXPECT_EQ(Rows(back), rows);
  ASSERT_EQ(back.NoOfSeqs(), 3);
  EXPECT_EQ(back.SequenceAt(1)->SeqName, "second_row");
  EXPECT_EQ(back.SequenceAt(2)->MarkedSite, 5);
  EXPECT_EQ(back.SequenceAt(1)->GroupName, "group two");
  // A row without a group stays without one. A group name spread over its neighbours would show
  // here.
  EXPECT_EQ(back.SequenceAt(0)->GroupName, "");
  EXPECT_TRUE(back.Columns.GetItems(1)->Visible()) << "the rows carry group names";
  const TGridRect got = back.Selection();
  // Written out as plain numbers, so that a mismatch prints the four edges.
  EXPECT_EQ(std::vector<int32_t>({got.Left, got.Top, got.Right, got.Bottom}),
            std::vector<int32_t>({selection.Left, selection.Top, selection.Right, selection.Bottom}));
  EXPECT_EQ(back.LeftCol(), left);
  EXPECT_EQ(back.TopRow(), top);
  EXPECT_EQ(back.font().pointSize(), 13);
  EXPECT_FALSE(back.ShowColor);
  EXPECT_FALSE(back.ShowBGColor);
  EXPECT_FALSE(back.ForceAlignment);
  EXPECT_EQ(again->windowTitle().toStdString(), FormatWindowCaption("Alignment Explorer (kept.kas)"));
}

// In the session self-test a restored session counts as one test done; a damaged one fails the test.
TEST_F(AlignEditWindow, SessionSelfTestCountsRestoredSessions) {
  const VS rows = RandomRows(3, 12, 23);
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "t.kst", rows).string());
  ASSERT_NE(w, nullptr);
  const fs::path session = Dir / "t.kas";
  ChooseFile(session);
  ClickThrough(w->menuBar(), "Data", {"Save Session"});
  ASSERT_TRUE(fs::exists(session)) << ::testing::PrintToString(Texts());
  const fs::path damaged = Dir / "damaged.kas";
  std::ofstream(damaged) << "not a session";
  int done = 0;
  // The counter is a local captured by reference. TearDown drops the handler, so it must not be
  // used after the test body has ended.
  SetSessionTestDoneHandler([&done] { ++done; });
  SetSessionTestMode(true);  // TearDown switches it off again
  // The open window is used again for the session, so w stays valid for the check on the next
  // line.
  ASSERT_NE(OpenAlignmentFile(session.string()), nullptr);
  EXPECT_EQ(Rows(*w->DnaGrid()), rows);
  EXPECT_EQ(done, 1);
  // A try block instead of EXPECT_THROW, because the message matters too: it has to name the
  // damaged file. Reaching the line after the call is the failure.
  try {
    OpenAlignmentFile(damaged.string());
    ADD_FAILURE() << "a damaged session passed the self-test";
  } catch (const EKestError& e) {
    EXPECT_EQ(std::string(e.what()), "session test failed for alignment session file: " + damaged.string());
  }
  // Still one: a session that failed must not be counted as done.
  EXPECT_EQ(done, 1);
}

TEST_F(AlignEditWindow, WithoutTheSessionCodeSavingAndRestoringSayTheyAreNotAvailable) {
  // Every function in the hooks is unset now, so saving and restoring both find nothing to call.
  // TearDown brings the real ones back.
  SetAlignEditFileHooks({});
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "s.kst", RandomRows(2, 8, 1)).string());
  ASSERT_NE(w, nullptr);
  ClickThrough(w->menuBar(), "Data", {"Save Session"});
  EXPECT_EQ(RecordingUI().LastText(), "Saving alignment sessions is not available in this build.");
  // There is no such file on disk. The expected message is nevertheless the one about the build,
  // so the absent reader is reported before the absent file.
  EXPECT_EQ(OpenAlignmentFile((Dir / "x.kas").string()), nullptr);
  EXPECT_EQ(RecordingUI().LastText(), "Restoring alignment sessions is not available in this build.");
}

TEST_F(AlignEditWindow, InsertedFilesAddTheirRowsSelected) {
  const VS first = RandomRows(2, 15, 31);
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "base.kst", first).string());
  ASSERT_NE(w, nullptr);
  w->show();
  // The seeds differ, so a row can be traced back to the file it came from.
  const VS a = RandomRows(2, 15, 32), b = RandomRows(3, 15, 33), c = RandomRows(1, 15, 34);
  const fs::path phylip = Dir / "c.phylip";
  // One sequence of fifteen sites, the name again filled up to ten characters.
  std::ofstream(phylip) << " 1 15\nzz        " << c[0] << "\n";
  // The dialog's own path for one file, then the three at once.
  ChooseFile(WriteNative(Dir / "a.kst", a));
  RecordingUI().QueueAnswer(mrNo);
  ClickThrough(w->menuBar(), "Data", {"Insert Sequence From File"});
  EXPECT_EQ(w->DnaGrid()->NoOfSeqs(), 4);
  // Two rows were there and two came in. The selection covers the new ones alone, so a command
  // used right after the insert acts on them.
  EXPECT_EQ(w->DnaGrid()->SelectedRowCount(), 2);
  RecordingUI().QueueAnswer(mrNo);
  w->InsertFiles(
      {WriteNative(Dir / "a2.kst", a).string(), WriteFasta(Dir / "b.fas", b).string(), phylip.string()});
  ASSERT_EQ(w->DnaGrid()->NoOfSeqs(), 10) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(w->DnaGrid()->AnyRowSelected());
  // Four rows before plus 2, 3 and 1 from the three files make ten, and the six new ones are
  // selected together, not just those of the last file.
  EXPECT_EQ(w->DnaGrid()->SelectedRowCount(), 6);
  VS all = Rows(*w->DnaGrid());
  // The rows are looked up without regard to their place, so the test does not fix the order of
  // insertion. That the rows of a went in twice is covered by the count above.
  for (const VS* part : {&first, &a, &b, &c})
    for (const auto& r : *part) EXPECT_NE(std::find(all.begin(), all.end(), r), all.end()) << r;
  // The alignment keeps its name.
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("Alignment Explorer (base.kst)"));

  // Protein rows into DNA data ask first; Cancel leaves the grid as it was.
  const VS kept = Rows(*w->DnaGrid());
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrCancel);
  // The alphabet leaves out A, C, G and T, and L, Q, E, P and F are no nucleotide codes, so the
  // rows can hardly be taken for DNA.
  w->InsertFiles({WriteFasta(Dir / "prot.fas", RandomRows(2, 15, 35, "LKWQEDRHPMF")).string()});
  EXPECT_EQ(Rows(*w->DnaGrid()), kept);
  EXPECT_TRUE(w->DnaGrid()->isEnabled());
  const auto shown = Texts();
  // Searched among all the texts shown, since other messages may stand before or after it.
  EXPECT_NE(
      std::find(shown.begin(), shown.end(),
                "You may be inserting protein sequences in DNA data. Are you sure you wish to continue?"),
      shown.end())
      << ::testing::PrintToString(shown);
}

TEST_F(AlignEditWindow, TraceAndTextFilesInsertedFromTheMenuBecomeRows) {
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "base.kst", RandomRows(2, 15, 36)).string());
  ASSERT_NE(w, nullptr);
  w->show();
  const fs::path trace = Dir / "run12.ab1";
  // Works on a copy in the test's own folder, so paths that the program remembers or derives from
  // the file stay away from the test data.
  fs::copy_file(test::DataPath("trace/run12.ab1"), trace);
  ChooseFile(trace);
  ClickThrough(w->menuBar(), "Data", {"Insert Sequence From File"});
  TAlignGrid& g = *w->DnaGrid();
  ASSERT_EQ(g.NoOfSeqs(), 3);
  const auto peer = test::ReadTabTable("trace/biopython.tsv");
  // The row is named "run12-read", not after the file run12.ab1, and is looked up by that name
  // because its place is not what the test is about. The assertion on the next line guards the
  // index, which is negative when the name is not found.
  const int32_t row = g.IndexOfName("run12-read");
  ASSERT_GE(row, 0);
  EXPECT_EQ(g.SequenceAt(row)->GetSeqData(), peer.at("run12.ab1.PBAS1"));
  EXPECT_EQ(g.SelectedRowCount(), 1);
  // SelectedRowCount counts rows, whereas this call wants grid coordinates: the sequence index
  // plus the fixed rows, and the first column that is not fixed.
  EXPECT_TRUE(g.IsCellSelectedAt(g.FixedCols(), row + g.FixedRows()));
  SaveScreenshot(w, "align_edit_trace_row");

  const fs::path text = Dir / "plain read.txt";
  // Blanks and line ends are dropped, wherever they stand: "ACG T" and "GG" join to ACGTGG. The
  // row takes its name from the file without the extension, and the blank in that name survives.
  std::ofstream(text) << "  ACG T \n GG\n";
  w->InsertFiles({text.string()});
  ASSERT_EQ(g.NoOfSeqs(), 4);
  EXPECT_EQ(g.SequenceAt(g.IndexOfName("plain read"))->GetSeqData(), "ACGTGG");
}

TEST_F(AlignEditWindow, ClosingAModifiedAlignmentAsksFirst) {
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "m.kst", RandomRows(3, 10, 41)).string());
  ASSERT_NE(w, nullptr);
  w->show();
  // Delete acts on the cell under the cursor, so the click has to come first; it also gives the
  // key a place to work on.
  QTest::mouseClick(w->DnaGrid()->viewport(), Qt::LeftButton, {},
                    w->DnaGrid()->CellRect(w->DnaGrid()->SiteToCol(2), 1).center());
  QTest::keyClick(w->DnaGrid(), Qt::Key_Delete);
  ASSERT_TRUE(w->DnaGrid()->Modified);
  RecordingUI().Clear();
  // The three buttons answer with mrYes for saving, mrNo for discarding and mrCancel.
  RecordingUI().QueueAnswer(mrCancel);
  ClickThrough(w->menuBar(), "Data", {"Quit"});
  ASSERT_TRUE(ProcessEventsUntil([] { return !RecordingUI().Log().empty(); }, 2000));
  EXPECT_EQ(RecordingUI().Log().back().Caption, "Save Changes?");
  EXPECT_EQ(RecordingUI().Log().back().ButtonCaptions, (VS{"Save Session...", "Discard Changes", "Cancel"}));
  // Lets a close that was wrongly under way take effect, so that the two checks below would notice
  // it.
  QApplication::processEvents();
  EXPECT_EQ(Window(), w);
  EXPECT_TRUE(w->isVisible());
  // Discarding closes it.
  RecordingUI().QueueAnswer(mrNo);
  ClickThrough(w->menuBar(), "Data", {"Quit"});
  EXPECT_TRUE(ProcessEventsUntil(
      [] {
        // The deferred deletion is sent inside the wait, because a window that is merely closed
        // still counts for Window().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Window() == nullptr;
      },
      2000));
}

// Quitting the program asks the editor's question first: Cancel keeps the program, the editor and the edit;
// a save that cannot be written says so, naming the file, and keeps them too.
TEST_F(AlignEditWindow, QuittingWithAModifiedAlignmentKeepsEverythingUnlessTheUserLetsItGo) {
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "q.kst", RandomRows(3, 10, 43)).string());
  ASSERT_NE(w, nullptr);
  w->show();
  TAlignGrid& g = *w->DnaGrid();
  const std::string before = g.SequenceAt(0)->GetSeqData();
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(g.SiteToCol(2), 1).center());
  QTest::keyClick(&g, Qt::Key_Delete);
  ASSERT_TRUE(g.Modified);
  const std::string edited = g.SequenceAt(0)->GetSeqData();
  // Deleting a site must really have changed the row. Otherwise the later comparison with the
  // edited text could not tell a kept edit from a lost one.
  ASSERT_NE(edited, before);
  // Clears the log, queues one answer and closes the main window. The second wait has a condition
  // that is never met: it runs events for its full 200 ms, so that a window which closes late,
  // against expectation, has time to do so before the checks.
  const auto quit = [this](int answer) {
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(answer);
    Main.close();
    ProcessEventsUntil([] { return !RecordingUI().Log().empty(); }, 2000);
    ProcessEventsUntil([] { return false; }, 200);
  };
  // Used after both the Cancel and the failed save. The edit itself is compared as well as the
  // windows, so a reload or an undo on the way would not pass.
  const auto kept = [&] {
    EXPECT_EQ(Window(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(Main.isVisible());
    EXPECT_TRUE(g.Modified);
    EXPECT_EQ(g.SequenceAt(0)->GetSeqData(), edited);
  };
  quit(mrCancel);
  ASSERT_FALSE(RecordingUI().Log().empty());
  EXPECT_EQ(RecordingUI().Log().front().Caption, "Save Changes?");
  kept();

  // A folder below a plain file cannot be written to, not even by root.
  const fs::path blocked = Dir / "plain" / "q session.kas";
  test::WriteFileBytes(Dir / "plain", "x");
  // The session's save dialog opens during the quit, after the answer Yes, so its file has to be
  // chosen beforehand.
  ChooseFile(blocked);
  quit(mrYes);
  const auto texts = Texts();
  // The full path must occur somewhere in one of the texts; the rest of the wording is left open.
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
    return t.find(blocked.string()) != std::string::npos;
  })) << ::testing::PrintToString(texts);
  kept();

  quit(mrNo);
  // Both have to go: the editor is deleted and the main window is no longer shown. It is a member
  // of the fixture, so it is hidden, not destroyed.
  EXPECT_TRUE(ProcessEventsUntil(
      [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Window() == nullptr && !Main.isVisible();
      },
      2000));
}

// Answers each question by its caption, whichever window asks first.
class TAnswersByCaption : public TRecordingUIServices {
 public:
  explicit TAnswersByCaption(std::map<std::string, int> answers) : FAnswersByCaption(std::move(answers)) {}
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult, int helpContext) override {
    // Called for its record alone, which fills the log the test reads; the answer it returns is
    // dropped.
    TRecordingUIServices::QuestionDlg(caption, msg, type, buttons, defaultResult, helpContext);
    const auto it = FAnswersByCaption.find(caption);
    // A caption that is not in the table is answered with Cancel, so an unexpected question keeps
    // the windows open and shows up in the log instead of letting something close.
    return it == FAnswersByCaption.end() ? mrCancel : it->second;
  }

 private:
  std::map<std::string, int> FAnswersByCaption;
};

// Quitting asks every window before it closes any: a Cancel at one question keeps the results window,
// which asks nothing, and the window let go before it, as well as the one kept. The order of the questions
// is the windows' own, so each of the two is kept by Cancel once while the other is let go.
TEST_F(AlignEditWindow, ACancelWhileQuittingKeepsEveryWindow) {
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "c.kst", RandomRows(3, 10, 44)).string());
  ASSERT_NE(w, nullptr);
  w->show();
  TAlignGrid& g = *w->DnaGrid();
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(g.SiteToCol(2), 1).center());
  QTest::keyClick(&g, Qt::Key_Delete);
  ASSERT_TRUE(g.Modified);
  // The guarded pointer turns null when the dialog is deleted, so the test can tell a window that
  // is gone from one that is hidden without touching freed memory.
  QPointer<TDisplayMatrixDlg> results = new TDisplayMatrixDlg();
  results->show();
  InstallTreePictureServices();
  QPointer<TTreeViewForm> tree = new TTreeViewForm(nullptr, false, true);
  tree->show();
  // The explorer needs a tree of its own to have something to lose; the loop below asserts that it
  // would now ask.
  ASSERT_TRUE(tree->ImportNewickFile(DataPath("tree/corpus/iqtree_ufboot.nwk").string(), false));

  bool letGoBeforeCancel = false;
  // One pair per round: the first answer is for the tree explorer, the second for the alignment
  // editor. Each window is cancelled in one round and let go in the other, so the test works in
  // whichever order the two are asked.
  for (const auto& [explorer, editor] : {std::pair{mrNo, mrCancel}, std::pair{mrCancel, mrNo}}) {
    SCOPED_TRACE(explorer == mrNo ? "explorer let go" : "editor let go");
    // Both windows must have a question left to ask. In the second round this also shows that the
    // first one neither saved nor discarded anything.
    ASSERT_TRUE(tree->WouldAskBeforeClosing());
    ASSERT_TRUE(w->WouldAskBeforeClosing());
    TAnswersByCaption answers({{"Save Session?", explorer}, {"Save Changes?", editor}});
    // The services are a local object, so the old ones must be back before the block ends. No
    // assertion may stand between here and the restoring call, because leaving early would keep a
    // pointer to a destroyed object.
    IUIServices* before = SetUIServices(&answers);
    Main.close();
    ProcessEventsUntil([&] { return !answers.Log().empty(); }, 2000);
    ProcessEventsUntil([] { return false; }, 300);
    // Carries out deletions that are due, so the checks below see a window that was wrongly closed
    // as gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetUIServices(before);
    const auto asked = answers.Log();
    ASSERT_FALSE(asked.empty());
    // A Cancel ends the questions.
    EXPECT_EQ(asked.size() == 2,
              asked.front().Caption == (explorer == mrNo ? "Save Session?" : "Save Changes?"));
    // Two questions mean that the first window had been let go before the other was cancelled,
    // which is the case that matters. If the explorer is asked first, the first round shows two
    // questions and the second round one; with the editor first it is the other way round. Hence
    // one of the rounds must set this flag.
    letGoBeforeCancel = letGoBeforeCancel || asked.size() == 2;
    EXPECT_TRUE(Main.isVisible());
    EXPECT_EQ(Window(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(g.Modified);
    ASSERT_FALSE(results.isNull());
    EXPECT_TRUE(results->isVisible());
    ASSERT_FALSE(tree.isNull());
    EXPECT_TRUE(tree->isVisible());
  }
  EXPECT_TRUE(letGoBeforeCancel);
  results->close();
  // The tree has never been saved, so it would ask again; the prompt is skipped because the test
  // is over. The editor is left to TearDown.
  tree->SkipClosePrompt();
  tree->close();
}

TEST_F(AlignEditWindow, RecentlyOpenedFilesReopenFromTheMenuOfTheNextWindow) {
  const VS rows = RandomRows(3, 9, 51);
  const fs::path kept = WriteNative(Dir / "recent.kst", rows);
  const fs::path gone = WriteNative(Dir / "gone.kst", RandomRows(2, 9, 52));
  // The file that will vanish is opened first and the other after it, so both are entered in the
  // list. One answer is queued per file for the coding question.
  for (const fs::path& f : {gone, kept}) {
    RecordingUI().QueueAnswer(mrNo);
    ASSERT_NE(OpenAlignmentFile(f.string()), nullptr);
  }
  // No flag is cleared here: a file that was opened and not edited leaves the window free to close
  // without a question.
  Window()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(Window(), nullptr);

  TAlignEditMainForm* w = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // A file that goes while its entry is shown.
  fs::remove(gone);
  RecordingUI().Clear();
  ClickThrough(w->menuBar(), "Data", {"Open a Recently Used File", "gone.kst"});
  EXPECT_EQ(RecordingUI().LastText(), "Uh oh! Cannot find the file specified: " + gone.string());
  // The failed attempt also takes the entry out of the menu, so the user does not run into the
  // same message twice.
  for (QAction* a : w->ReopenMenu()->actions()) EXPECT_NE(a->text().toStdString(), "gone.kst");
  RecordingUI().QueueAnswer(mrNo);
  ClickThrough(w->menuBar(), "Data", {"Open a Recently Used File", "recent.kst"});
  EXPECT_EQ(Rows(*w->DnaGrid()), rows);
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("Alignment Explorer (recent.kst)"));
}

TEST_F(AlignEditWindow, OpenSavedAlignmentSessionFromTheAlignMenuGoesToTheSessionReader) {
  const fs::path session = Dir / "saved.kas";
  std::ofstream(session) << "x";
  ChooseFile(session);
  ClickDropDown(Main.findChild<QToolButton*>(QStringLiteral("AlignBtn")),
                QStringLiteral("Open Saved Alignment Session..."));
  ASSERT_TRUE(ProcessEventsUntil([] { return !RecordingUI().LastText().empty(); }, 5000));
  // A file that is no session is refused by the session reader.
  EXPECT_EQ(Window()->DnaGrid()->NoOfSeqs(), 0);
  // The real reader is in place at this point, so the refusal has to be about the content and not
  // the message of a build without session code.
  EXPECT_EQ(RecordingUI().LastText().find("not available"), std::string::npos) << RecordingUI().LastText();

  // With the reader in place the session's rows arrive and the session keeps its own name.
  TAlignEditFileHooks hooks;
  // Stands in for the session reader. It ignores the file name and builds two rows itself, so the
  // unreadable content of the file plays no part; what is tested is what the window does with a
  // reader that succeeds.
  hooks.RestoreSession = [](TAlignGridCore& g, const std::string&) {
    TSequenceList list;
    for (const auto& r : RandomRows(2, 6, 61)) {
      auto s = std::make_unique<TSequence>();
      s->SeqName = "r" + r.substr(0, 2);
      s->SetSeqData(r);
      list.Add(std::move(s));
    }
    g.AssignSequences(list);
    return true;
  };
  SetAlignEditFileHooks(hooks);
  ChooseFile(session);
  ClickDropDown(Main.findChild<QToolButton*>(QStringLiteral("AlignBtn")),
                QStringLiteral("Open Saved Alignment Session..."));
  ASSERT_TRUE(ProcessEventsUntil([] { return Window() && Window()->DnaGrid()->NoOfSeqs() == 2; }, 5000));
  // A session keeps its own path, whereas a data file has one derived from it with another
  // extension.
  EXPECT_EQ(Window()->SessionFileName(), session.string());
  EXPECT_EQ(Window()->windowTitle().toStdString(), FormatWindowCaption("Alignment Explorer (saved.kas)"));
}

TEST_F(AlignEditWindow, AKeyTypedIntoAnEmptyWindowStartsTheFirstSequence) {
  TAlignEditMainForm* w = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  ASSERT_TRUE(w->DnaGrid()->IsEmpty());
  // The key goes to the window, not to the grid, as it would for a user who has not clicked
  // anywhere yet.
  QTest::keyClicks(w, "G");
  ASSERT_EQ(w->DnaGrid()->NoOfSeqs(), 1);
  EXPECT_EQ(Rows(*w->DnaGrid()), VS{"G"});
  EXPECT_TRUE(w->PageControl1()->isVisible());
}

TEST_F(AlignEditWindow, ALoadedAlignmentsNameColumnTakesAtMostTwoThirdsOfTheWindow) {
  const VS rows = RandomRows(3, 30, 17);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "short.kst", rows).string());
  ASSERT_NE(w, nullptr);
  GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  TAlignGrid* g = w->DnaGrid();
  // Taken after the window is shown, when its width is final. The division drops the fraction, and
  // the last check expects exactly this number: a window 1001 pixels wide gives 650.
  const int32_t limit = w->width() * 65 / 100;
  // Short names keep their own width.
  EXPECT_LT(g->ColWidths(0), limit);
  // A border dragged wide, then a file with a long name: the column stops at 65 % of the window.
  g->SetColWidths(0, w->width() * 9 / 10);
  const fs::path longName = Dir / "long.kst";
  {
    std::ofstream out(longName);
    out << "#kest\n!Title t;\n!Format DataType=Nucleotide Missing=? Indel=- Identical=.;\n";
    // Four hundred capital W make the name far wider than any window here, so the limit decides
    // the width and not the text.
    out << "#" << std::string(400, 'W') << "\n" << rows[0] << "\n#k2\n" << rows[1] << "\n";
  }
  // The file must arrive in the same window; otherwise the width set above and the limit would
  // belong to another one.
  ASSERT_EQ(OpenAlignmentFile(longName.string()), w) << ::testing::PrintToString(Texts());
  ASSERT_EQ(g->SequenceAt(0)->SeqName, std::string(400, 'W'));
  EXPECT_EQ(g->ColWidths(0), limit);
}

TEST_F(AlignEditWindow, TypingIntoANewAlignmentEditsTheRowAndEachStepUndoes) {
  RecordingUI().QueueAnswer(mrYes);  // "&DNA"
  BuildAlignment(&TWelcomeForm::NewAlignmentBtn);
  TAlignEditMainForm* w = Window();
  ASSERT_NE(w, nullptr);
  TAlignGrid* g = w->DnaGrid();
  ASSERT_EQ(Rows(*g), VS{""});
  // Events are run after each key, so the comparison that follows sees the finished edit.
  auto key = [&](int k, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(g, static_cast<Qt::Key>(k), m);
    QApplication::processEvents();
  };
  auto undo = [&] { key(Qt::Key_Z, Qt::ControlModifier); };
  // Typed residues extend the row, each one a step of its own.
  const VS typed = {"A", "Ac", "AcG", "AcGT", "AcGTT"};
  // Each entry is the whole row as it should stand after its last letter has been typed; "Ac"
  // types the c. Case is kept as typed.
  for (std::size_t i = 0; i < typed.size(); ++i) {
    QTest::keyClicks(g, QString(QChar(typed[i].back())));
    EXPECT_EQ(Rows(*g), VS{typed[i]}) << "after key " << i;
  }
  // One undo takes back one letter, the second T, and not the whole run of typing.
  undo();
  EXPECT_EQ(Rows(*g), VS{"AcGT"});

  // A gap at site 2, and back.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell(g, g->SiteToCol(2), 1));
  // The gap goes in at the cursor and pushes the rest to the right: AcGT with the cursor on site 2
  // becomes A-cGT.
  QTest::keyClicks(g, QStringLiteral("-"));
  EXPECT_EQ(Rows(*g), VS{"A-cGT"});
  undo();
  EXPECT_EQ(Rows(*g), VS{"AcGT"});

  // Backspace deletes the residue left of the cursor.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell(g, g->SiteToCol(3), 1));
  // With the cursor on site 3, the G, the residue at site 2 goes: AcGT becomes AGT.
  key(Qt::Key_Backspace);
  EXPECT_EQ(Rows(*g), VS{"AGT"});
  undo();
  EXPECT_EQ(Rows(*g), VS{"AcGT"});

  // A block dragged over sites 1-2 moves right into the gap after it.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell(g, g->SiteToCol(3), 1));
  // A gap at site 3 gives AcGT the form Ac-GT, so the block on sites 1 and 2 has one free place to
  // its right.
  QTest::keyClicks(g, QStringLiteral("-"));
  ASSERT_EQ(Rows(*g), VS{"Ac-GT"});
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, Cell(g, g->SiteToCol(1), 1));
  {
    const QPoint to = Cell(g, g->SiteToCol(2), 1);
    // The move is built by hand because it has to report the left button as held; that is what
    // tells a drag from a pointer passing over the grid.
    QMouseEvent move(QEvent::MouseMove, to, g->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &move);
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, to);
  }
  // The rectangle lists left, top, right and bottom in grid coordinates, so both rows are 1 for
  // the first sequence.
  EXPECT_EQ(g->Selection(), (TGridRect{g->SiteToCol(1), 1, g->SiteToCol(2), 1}));
  // The block and the gap change places: Ac-GT becomes -AcGT. Nothing after the gap moves, so the
  // row keeps its length.
  key(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(Rows(*g), VS{"-AcGT"});
  undo();
  EXPECT_EQ(Rows(*g), VS{"Ac-GT"});
  // The second undo removes the gap typed before the move, which shows that the two edits are
  // separate steps.
  undo();
  EXPECT_EQ(Rows(*g), VS{"AcGT"});

  // A click on the name selects the whole row.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell(g, 0, 1));
  EXPECT_TRUE(g->IsRowSelected(1));
  EXPECT_TRUE(g->Modified);
}

TEST_F(AlignEditWindow, TheGridsLookAndTheOpenFolderComeBackInTheNextWindow) {
  const fs::path folder = Dir / "sets";
  fs::create_directories(folder);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(folder / "look.kst", RandomRows(2, 20, 5)).string());
  ASSERT_NE(w, nullptr);
  GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  Settle(w);
  // The look found at the start is remembered and the later checks are made against its opposite,
  // so the test does not depend on what the defaults are.
  const bool color = w->DnaGrid()->ShowColor, background = w->DnaGrid()->ShowBGColor;
  ClickThrough(w->menuBar(), "Display", {"Use Color"});
  ClickThrough(w->menuBar(), "Display", {"Background Color"});
  ASSERT_EQ(w->DnaGrid()->ShowColor, !color);
  QFont chosen(QStringLiteral("DejaVu Sans Mono"), 13);
  WhenModal<QFontDialog>([chosen](QFontDialog* d) {
    d->setCurrentFont(chosen);
    d->accept();
  });
  ClickThrough(w->menuBar(), "Display", {"Font"});
  // Read back from the grid, as the system may lack the requested family and use another. The next
  // window is compared with what this one really had.
  chosen = w->DnaGrid()->font();
  ASSERT_EQ(chosen.pointSize(), 13);
  w->DnaGrid()->Modified = false;
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(Window(), nullptr);

  TAlignEditMainForm* next = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(next));
  // The look was set while the DNA grid was in front; the protein grid of the next window has to
  // take it too.
  for (TAlignGrid* g : {next->DnaGrid(), next->ProteinGrid()}) {
    SCOPED_TRACE(g->objectName().toStdString());
    EXPECT_EQ(g->ShowColor, !color);
    EXPECT_EQ(g->ShowBGColor, !background);
    EXPECT_EQ(g->font().family(), chosen.family());
    EXPECT_EQ(g->font().pointSize(), 13);
  }
  // The open dialog starts in the folder the last file came from.
  QString shownFolder;
  WhenModal<QFileDialog>([&shownFolder](QFileDialog* d) {
    shownFolder = d->directory().absolutePath();
    d->reject();
  });
  ClickThrough(next->menuBar(), "Data", {"Open", "Retrieve Sequences From File"});
  // The temporary folder may be reached through a symbolic link, and the dialog may show it
  // resolved; canonical() brings the expected path into that form.
  EXPECT_EQ(fs::path(shownFolder.toStdString()), fs::canonical(folder));

  // Without a state file a window starts with the grid's own look.
  next->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  fs::remove(GetPrivateFilePath(kAlignEditMainFormStateFile));
  // The state file was removed after the window had written it, so the look is back to the one
  // found at the start of the test.
  EXPECT_EQ(GetAlignEditMainForm(false)->DnaGrid()->ShowColor, color);
}

// The open and insert dialogs offer every extension of the formats the registry marks for them, and the
// open dialog none of the formats only an insert takes.
TEST_F(AlignEditWindow, TheFileDialogsOfferEveryRegisteredFormatOfTheirKind) {
  TAlignEditMainForm* w = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // Opens the dialog by its menu path, reads the filters and rejects it, so no file is loaded. The
  // local string is filled while the menu click is still blocked by the dialog, and is complete
  // when the click returns.
  const auto shown = [w](const QStringList& path, const char* picture) {
    QString filters;
    WhenModal<QFileDialog>([&filters, picture](QFileDialog* d) {
      filters = d->nameFilters().join("\n");
      SaveScreenshot(d, picture);
      d->reject();
    });
    ClickThrough(w->menuBar(), "Data", path);
    return filters.toStdString();
  };
  const std::string open = shown({"Open", "Retrieve Sequences From File"}, "align_edit_open_dialog");
  const std::string insert = shown({"Insert Sequence From File"}, "align_edit_insert_dialog");
  ASSERT_FALSE(open.empty());
  ASSERT_FALSE(insert.empty());
  // An extension counts as offered only if a separator or the end of the text follows it. Looking
  // for ".nex" in "*.nexus" finds "*.nex", sees the "u" after it and searches on; a plain search
  // would report a format that is not offered.
  const auto offers = [](const std::string& filters, const std::string& ext) {
    const std::string pattern = "*" + ext;
    for (std::size_t at = filters.find(pattern); at != std::string::npos;
         at = filters.find(pattern, at + 1)) {
      const char after = at + pattern.size() < filters.size() ? filters[at + pattern.size()] : ' ';
      if (after == ' ' || after == ')' || after == ';' || after == '\n') return true;
    }
    return false;
  };
  for (const TDataFileFormat format : DataFileFormats())
    for (const std::string& ext : DataFileFormatExtensions(format)) {
      SCOPED_TRACE(ext);
      // The open dialog must agree with its flag in both directions. The insert dialog takes the
      // formats of the open dialog as well as those marked for inserting alone.
      const bool inOpen = HasDataFileFormatFlag(format, fkAlignmentOpen);
      EXPECT_EQ(offers(open, ext), inOpen) << open;
      EXPECT_EQ(offers(insert, ext), inOpen || HasDataFileFormatFlag(format, fkAlignmentInsert)) << insert;
    }
}

TEST_F(AlignEditWindow, TheOpenDialogsFilterAndFileComeBackInTheNextWindow) {
  const fs::path file = WriteNative(Dir / "kept.kst", RandomRows(2, 12, 3));
  TAlignEditMainForm* w = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QString chosenFilter;
  WhenModal<QFileDialog>([file, &chosenFilter](QFileDialog* d) {
    // The third filter is chosen so that it is not the one the dialog starts with. If there were
    // fewer, value() would give an empty string, and the check after the dialog would catch that.
    chosenFilter = d->nameFilters().value(2);
    d->selectNameFilter(chosenFilter);
    d->selectFile(QString::fromStdString(file.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  ClickThrough(w->menuBar(), "Data", {"Open", "Retrieve Sequences From File"});
  ASSERT_TRUE(ProcessEventsUntil([w] { return w->DnaGrid()->NoOfSeqs() == 2; }));
  ASSERT_TRUE(chosenFilter.startsWith("Kest")) << chosenFilter.toStdString();
  w->DnaGrid()->Modified = false;
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(Window(), nullptr);

  TAlignEditMainForm* next = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(next));
  QString shownFilter, shownName;
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    shownFilter = d->selectedNameFilter();
    // Qt's own dialog gives its name field this object name. Were the field not found, the name
    // would stay empty and the comparison below would fail.
    if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) shownName = edit->text();
    d->reject();
  });
  ClickThrough(next->menuBar(), "Data", {"Open", "Retrieve Sequences From File"});
  EXPECT_EQ(shownFilter, chosenFilter);
  EXPECT_EQ(shownName, "kept.kst");
}

// Without the welcome dialog the HTML page asks; its reply runs the checked choice.
TEST_F(AlignEditWindow, TheHtmlWelcomePagesReplyRunsTheCheckedChoice) {
  // The dialog is shared by the tests in this process. Whether it was there is noted before it is
  // deleted, so that the end of the test makes it again only in that case.
  const bool sharedDialog = WelcomeForm() != nullptr;
  delete WelcomeForm();
  std::vector<TOptionsPageRequest> requests;
  int hidden = 0;
  // Both functions refer to locals of this test, so the previous opener has to be registered again
  // before the test ends. The request is kept, because its reply function is called by hand below.
  const TOptionsPageOpener previous = RegisterOptionsPageOpener(
      {[&requests](const TOptionsPageRequest& r) { requests.push_back(r); }, [&hidden] { ++hidden; }});
  ClickDropDown(Main.findChild<QToolButton*>(QStringLiteral("AlignBtn")),
                QStringLiteral("Edit/Build Alignment"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].DomProcedure, "visitdomproc-align-edit-welcome-options");
  // The page is one of those the program unpacks.
  TWebDialogFilesManager pages;
  // Unpacks the pages into the private folder, which makes it possible to read the requested one
  // and look for the choice the reply stands for.
  pages.CheckWebDialogFiles();
  EXPECT_NE(test::ReadFileBytes(GetPrivateFilePath(requests[0].File)).find("retrieve_sequence_from_file"),
            std::string::npos);

  const fs::path file = WriteNative(Dir / "welcome.kst", RandomRows(3, 10, 4));
  ChooseFile(file);
  // The reply has one text per choice, in the page's order; the third is the retrieval from a
  // file. The file dialog opens inside this call, hence the file chosen before it.
  requests[0].OnReply({"false", "false", "true"});
  EXPECT_EQ(hidden, 1);
  TAlignEditMainForm* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(ProcessEventsUntil([w] { return w->DnaGrid()->NoOfSeqs() == 3; }));

  RecordingUI().Clear();
  // No choice is checked, which the page should not send. It must end in a message and not in some
  // default choice.
  requests[0].OnReply({"false", "false", "false"});
  // Here the first text carries an error instead of a choice. It is shown as it came, and the rows
  // stay as they are, which the count below confirms.
  requests[0].OnReply({"RENDER_PROCESS_ERROR: the page failed", "", ""});
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Oh no! An error has occurred: BUG! invalid alignment command",
                         "Oh no! An error has occurred: RENDER_PROCESS_ERROR: the page failed"}));
  EXPECT_EQ(w->DnaGrid()->NoOfSeqs(), 3);
  RegisterOptionsPageOpener(previous);
  // Later tests start through the welcome dialog, so it has to be there again.
  if (sharedDialog) CreateSharedWindows();
}

// The native writer the hand-off is given here: names and residues, as the grid holds them.
bool TestNativeWriter(TAlignGridCore& g, const std::string& fileName) {
  VS rows = Rows(g);
  std::ofstream out(fileName);
  out << "#kest\n!Title " << g.DataTitle()
      << ";\n!Format DataType=Nucleotide Missing=? Indel=- Identical=.;\n";
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i)
    out << "#" << g.SequenceAt(i)->SeqName << "\n" << rows[i] << "\n";
  // The stream's state is the result: a file that could not be opened or written gives false,
  // which tells the caller that there is nothing to read.
  return static_cast<bool>(out);
}

TEST_F(AlignEditWindow, PhylogeneticAnalysisMakesTheGridTheMainWindowsData) {
  TAlignEditFileHooks hooks;
  std::string written;
  // Keeps the name of the file the hand-off writes. The test could not know it otherwise, and
  // needs it to check where the file lay and whether it was removed.
  hooks.WriteNative = [&written](TAlignGridCore& g, const std::string& f) {
    written = f;
    return TestNativeWriter(g, f);
  };
  SetAlignEditFileHooks(hooks);
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "h.kst", RandomRows(5, 30, 21)).string());
  ASSERT_NE(w, nullptr);
  w->show();
  // Asked a second time: the answer given while opening the file does not carry over to the
  // analysis.
  RecordingUI().QueueAnswer(mrNo);  // not protein-coding
  ClickThrough(w->menuBar(), "Data", {"Phylogenetic Analysis"});
  ASSERT_TRUE(ProcessEventsUntil(
      [] {
        RecordingUI().ProcessQueuedCalls();
        return ActiveData().HasActiveData();
      },
      10000))
      << ::testing::PrintToString(Texts());
  auto* data = ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData);
  ASSERT_NE(data, nullptr);
  // Five sequences of thirty sites went in. The counts show that the main window read the whole
  // file and left no sequence unselected.
  EXPECT_EQ(data->OtuInfos->NoOfSelOtus(), 5);
  EXPECT_EQ(data->NoOfSites, 30);
  // Written in the program's own temporary folder and removed once read.
  EXPECT_EQ(fs::path(written).filename(), "PhyloAnalysis.kst");
  EXPECT_NE(fs::path(written).parent_path(), fs::temp_directory_path());
  EXPECT_FALSE(fs::exists(written));
  // Titles and captions name the user's file, not the private one.
  EXPECT_EQ(ActiveData().DataFileName(), (Dir / "h.kst").string());

  // The main window keeps its data: nothing changes and the written file stays.
  RecordingUI().QueueAnswer(mrNo);  // not protein-coding
  RecordingUI().QueueAnswer(
      mrNo);  // "A file is already activated for analysis. Would you like to use another?"
  ClickThrough(w->menuBar(), "Data", {"Phylogenetic Analysis"});
  // Comparing the pointer, not the content, shows that the old data was neither replaced nor read
  // again.
  EXPECT_EQ(ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData), data);
  EXPECT_TRUE(fs::exists(written));
  // The hand-off was refused, so nobody read the file and nobody removed it; the test does so
  // itself.
  fs::remove(written);
}

// The Qt services with the program's own question window, the rest scripted.
class TOwnQuestionUI : public test::TScriptedQtUI {
 public:
  // Calls the Qt services directly, past the scripted class in between, so the real window opens
  // and its parent can be examined.
  int CustomMessageDlg(TCustomMsgRequest& request) override {
    return TQtUIServices::CustomMessageDlg(request);
  }
};

TEST_F(AlignEditWindow, TheGeneticCodeQuestionStaysWithTheAlignmentEditor) {
  TOwnQuestionUI ui;
  ASSERT_NE(KestCustomMsgDlg(), nullptr) << "the main window's shared question";
  bool notAgain = false;
  std::string value;
  // The user's setting is saved first and written back at the end. In between it is set so that
  // the question is asked even if it had been switched off before.
  GetGlobalPreference(kPrefAlignmentGeneticCode, notAgain, value);
  SetGlobalPreference(kPrefAlignmentGeneticCode, false, "false");
  const fs::path file = Dir / "coding.kst";
  // Six codons per row. The rows differ in their third codon positions but both translate to
  // MAEKLF in the standard code.
  std::ofstream(file) << "#kest\n!Title t;\n!Format DataType=Nucleotide Missing=? Indel=- Identical=.;\n"
                         "#a\nATGGCTGAAAAACTGTTC\n#b\nATGGCAGAGAAGCTTTTT\n";
  RecordingUI().QueueAnswer(mrYes);  // protein-coding
  TAlignEditMainForm* editor = OpenAlignmentFile(file.string());
  ASSERT_NE(editor, nullptr);
  editor->show();
  editor->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
  QWidget* owner = nullptr;
  bool asked = false;
  // The handler notes the parent while the dialog is open and then ends it with Yes. The flag
  // tells a question that was never asked from one without a parent.
  WhenModal<TKestCustomMsgDlg>([&](TKestCustomMsgDlg* d) {
    asked = true;
    owner = d->parentWidget();
    d->done(mrYes);
  });
  QTabBar* tabs = editor->PageControl1()->tabBar();
  // The second tab shows the translation, so clicking it is what brings up the question about the
  // genetic code.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_TRUE(asked);
  // Owned by the main window, the question would bring the main window up over the editor.
  EXPECT_EQ(owner, editor);
  // The Yes lets the switch to the protein tab go through.
  EXPECT_EQ(editor->PageControl1()->currentIndex(), 1);
  SetGlobalPreference(kPrefAlignmentGeneticCode, notAgain, value);
}

// ---- command states ----

struct StateCase {
  // Appears in failure messages and, with other characters replaced, in the test's name, so it has
  // to be unique in the table. The value "empty" has a meaning of its own: no file is opened for
  // it.
  const char* Name;
  // Reaches the state with clicks on the window's grid.
  std::function<void(TAlignEditMainForm*, TAlignGrid*)> Reach;
  // Names of actions, as the window's Action() looks them up. A case lists those its state is
  // about; the others are not checked.
  VS Enabled;
  VS Disabled;
};

// Takes over the whole fixture, so each case of the table gets a window of its own and cannot be
// influenced by the one before it.
class AlignEditStates : public AlignEditWindow, public ::testing::WithParamInterface<StateCase> {};

// A free function, because the functions in the state table run outside the fixture and cannot
// reach its member.
QPoint At(TAlignGrid* g, int32_t col, int32_t row) {
  return g->CellRect(col, row).center();
}

// Both points are in viewport coordinates. The move in the middle reports the left button as held;
// without it the grid would see a click at one place and a release at another, but no drag.
void Drag(TAlignGrid* g, QPoint from, QPoint to) {
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, to, g->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(g->viewport(), &move);
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, to);
}

const VS kEditing = {"ActionCopy",        "ActionDelSeq",  "ActionExportFASTA",  "ActionExportKest",
                     "ActionSaveSession", "ActionClose",   "ActionSelectAll",    "ActionFind",
                     "ActionMarkSite",    "ActionAnalyze", "ActionClustalAlign", "ActionUseColor"};

TEST_P(AlignEditStates, CommandsFollowTheGrid) {
  const StateCase& c = GetParam();
  RecordingUI().QueueAnswer(mrYes);  // protein-coding
  TAlignEditMainForm* w = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // The other cases start from four rows of thirty sites without gaps, answered as protein-coding
  // so that translation is on offer.
  if (std::string(c.Name) != "empty") {
    ASSERT_NE(OpenAlignmentFile(WriteNative(Dir / "st.kst", RandomRows(4, 30, 5)).string()), nullptr);
  }
  // Settled twice: first so that clicks land on a grid whose layout is done, then, after the state
  // is reached, so that the commands reflect it.
  Settle(w);
  c.Reach(w, w->DnaGrid());
  Settle(w);
  for (const auto& n : c.Enabled) {
    // A name that the window does not know is reported as such, and the null pointer is never
    // used.
    ASSERT_NE(w->Action(n), nullptr) << n;
    EXPECT_TRUE(w->Action(n)->isEnabled()) << c.Name << ": " << n;
  }
  for (const auto& n : c.Disabled) {
    ASSERT_NE(w->Action(n), nullptr) << n;
    EXPECT_FALSE(w->Action(n)->isEnabled()) << c.Name << ": " << n;
  }
}

// The cases are best read against each other. Aligning is offered for one cell and for a block of
// two rows, but not for several sites of one row or for a whole row. Reverse complement needs more
// than one cell. Deleting gaps needs a gap in the block, which the seeded rows do not have.
INSTANTIATE_TEST_SUITE_P(
    Table, AlignEditStates,
    ::testing::Values(
        StateCase{"empty",
                  [](TAlignEditMainForm*, TAlignGrid*) {},
                  {"ActionNewFile", "ActionOpenFile", "OpenAlignmentSessionItem", "ImportFromFileItem",
                   "ActionEditEnabled"},
                  {"ActionCopy", "ActionCut", "ActionDelSeq", "ActionExportFASTA", "ActionExportKest",
                   "ActionExportPaup", "ActionSaveSession", "ActionClose", "ActionFind", "ActionFindNext",
                   "ActionAnalyze", "ActionUndo", "ActionClustalAlign", "ActionTranslate",
                   "ExportAlignmentItem", "ToggleConservedItem"}},
        StateCase{"one cell",
                  [](TAlignEditMainForm*, TAlignGrid* g) {
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, At(g, g->SiteToCol(3), 2));
                  },
                  {"ActionNewFile", "ActionCopy", "ActionCut", "ActionDelete", "ActionClustalAlign",
                   "ActionMuscleAlign", "ActionTranslate", "ActionGeneticCode", "ActionClustalAlignCodons",
                   "ActionSaveSession", "ActionAnalyze"},
                  {"ActionRevComp", "ActionDelSeq", "ActionUndo", "ActionUnmarkSite", "ActionHighlightMotif",
                   "ActionDelGap"}},
        StateCase{"a block with a gap",
                  [](TAlignEditMainForm*, TAlignGrid* g) {
                    // The gap typed at site 3 of the second row lies inside the block dragged
                    // next, over sites 2 to 4 of both rows. Typing it is also what makes Undo
                    // available.
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, At(g, g->SiteToCol(3), 2));
                    QTest::keyClicks(g, QStringLiteral("-"));
                    Drag(g, At(g, g->SiteToCol(2), 1), At(g, g->SiteToCol(4), 2));
                  },
                  {"ActionDelGap", "ActionUndo", "ActionRevComp"},
                  {"ActionDelSeq"}},
        StateCase{"several sites of one row",
                  [](TAlignEditMainForm*, TAlignGrid* g) {
                    Drag(g, At(g, g->SiteToCol(2), 2), At(g, g->SiteToCol(6), 2));
                  },
                  {"ActionCopy", "ActionRevComp"},
                  {"ActionClustalAlign", "ActionMuscleAlign", "ActionDelSeq"}},
        StateCase{"a block of two rows",
                  [](TAlignEditMainForm*, TAlignGrid* g) {
                    Drag(g, At(g, g->SiteToCol(2), 1), At(g, g->SiteToCol(6), 2));
                  },
                  {"ActionClustalAlign", "ActionMuscleAlign", "ActionCopy"},
                  {"ActionDelSeq"}},
        StateCase{"a whole row by its name",
                  [](TAlignEditMainForm*, TAlignGrid* g) {
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, At(g, 0, 2));
                  },
                  {"ActionDelSeq", "ActionRevComp"},
                  {"ActionUndo", "ActionClustalAlign"}},
        StateCase{"after a deletion",
                  [](TAlignEditMainForm*, TAlignGrid* g) {
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, At(g, g->SiteToCol(3), 2));
                    QTest::keyClick(g, Qt::Key_Delete);
                  },
                  {"ActionUndo"},
                  {"ActionUnmarkSite"}},
        StateCase{"a marked site",
                  [](TAlignEditMainForm* w, TAlignGrid* g) {
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, At(g, g->SiteToCol(3), 2));
                    // Sent to the window, because Ctrl+M is a shortcut of the window and not a key
                    // of the grid.
                    QTest::keyClick(w, Qt::Key_M, Qt::ControlModifier);
                  },
                  {"ActionUnmarkSite", "ActionAlignMarkedSites"},
                  {}},
        StateCase{"editing switched off",
                  [](TAlignEditMainForm* w, TAlignGrid* g) {
                    // A cell is selected first. Cut and Delete would be available for it, as the
                    // case "one cell" shows, so finding them disabled is due to the switch.
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, At(g, g->SiteToCol(3), 2));
                    w->Action("ActionEditEnabled")->trigger();
                  },
                  {"ActionCopy", "ActionEditEnabled"},
                  {"ActionCut", "ActionDelete", "ActionAddSeq", "ActionAddFromFile", "ActionEditSeqName"}}),
    [](const ::testing::TestParamInfo<StateCase>& i) {
      // Names of parameterized tests may hold letters, digits and underscores only, so "one cell"
      // becomes "one_cell". The cast is needed because isalnum is undefined for negative values,
      // which a plain char can have.
      std::string n = i.param.Name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The grid's block commands from the window's menus: each changes the rows as its table says and one Undo
// from the Edit menu gives them back.
TEST_F(AlignEditWindow, BlockCommandsFromTheMenusAreOneUndoEach) {
  struct Case {
    const char* What;
    VS Rows;
    // Sites and 1-based rows of a drag; a row of 0 clicks the name of the first row instead.
    int32_t FromSite, FromRow, ToSite, ToRow;
    // Must be the caption exactly as the menu bar has it; the Edit menu's ends in a blank.
    const char* Menu;
    const char* Item;
    VS After;
  };
  // Reverse on sites 3 to 5 of ACGTAC turns GTA into ATG and gives ACATGC; the complement turns it
  // into CAT and gives ACCATC. The whole row ACGTN- becomes -NACGT, where N and the gap pair with
  // themselves. Deleting gap-only sites acts on the whole alignment although one cell is selected:
  // A-C- and A-G- lose sites 2 and 4.
  const Case cases[] = {
      {"upper case",
       {"acgtac", "acgtac"},
       2,
       1,
       4,
       2,
       "Edit ",
       "Modify All Bases To Upper Case",
       {"aCGTac", "aCGTac"}},
      {"reverse", {"ACGTAC", "TTTTTT"}, 3, 1, 5, 1, "Alignment", "Reverse", {"ACATGC", "TTTTTT"}},
      {"complement", {"ACGTAC", "TTTTTT"}, 3, 1, 5, 1, "Alignment", "Complement", {"ACCATC", "TTTTTT"}},
      {"reverse complement",
       {"ACGTN-", "TTTTTT"},
       0,
       0,
       0,
       0,
       "Alignment",
       "Reverse Complement",
       {"-NACGT", "TTTTTT"}},
      {"block right", {"AC-GT", "AC-GT"}, 1, 1, 2, 2, "Alignment", "Move Right", {"-ACGT", "-ACGT"}},
      {"block left", {"-ACGT", "-ACGT"}, 2, 1, 3, 2, "Alignment", "Move Left", {"AC-GT", "AC-GT"}},
      {"gap-only sites", {"A-C-", "A-G-"}, 1, 1, 1, 1, "Alignment", "Delete Gap-Only Sites", {"AC", "AG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    RecordingUI().QueueAnswer(mrNo);  // not protein-coding
    // The same file is written anew in each round and opened in the same window, replacing the
    // rows of the round before.
    TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "block.kst", c.Rows).string());
    ASSERT_NE(w, nullptr);
    GetAlignEditMainForm(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    TAlignGrid* g = w->DnaGrid();
    ASSERT_EQ(Rows(*g), c.Rows);
    // Row 0 is the header and can never be dragged over, which leaves the value free to mean a
    // click on the first row's name.
    if (c.FromRow == 0)
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, At(g, 0, 1));
    else
      Drag(g, At(g, g->SiteToCol(c.FromSite), c.FromRow), At(g, g->SiteToCol(c.ToSite), c.ToRow));
    Settle(w);
    ClickThrough(w->menuBar(), c.Menu, {c.Item});
    EXPECT_EQ(Rows(*g), c.After);
    // The command may disable the grid while it works; it must be usable again afterwards.
    EXPECT_TRUE(g->isEnabled());
    Settle(w);
    ClickThrough(w->menuBar(), "Edit ", {"Undo"});
    EXPECT_EQ(Rows(*g), c.Rows);
    // Keeps a save question out of the next round, where it would use up the answer queued for the
    // coding question.
    g->Modified = false;
  }
}

// With the group column shown a control-click marks the clicked site; Align Marked Sites lines the marks up
// in one undo step and puts the cursor on their site; Find Marked Site goes back to a row's mark.
TEST_F(AlignEditWindow, MarksLandOnTheClickedSitesWithTheGroupColumnShown) {
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "marks.kst", VS{"AC--G", "ACG--"}).string());
  ASSERT_NE(w, nullptr);
  GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  TAlignGrid* g = w->DnaGrid();
  // Read before the group column is shown, so the next check proves that the columns have moved by
  // one. The clicks below use SiteToCol after that move; a mark one site off would mean that the
  // shift was not taken into account.
  const int32_t fixed = g->FixedCols();
  ClickThrough(w->menuBar(), "Display", {"Show Group"});
  ASSERT_EQ(g->FixedCols(), fixed + 1);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, At(g, g->SiteToCol(5), 1));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, At(g, g->SiteToCol(3), 2));
  EXPECT_EQ(g->SequenceAt(0)->MarkedSite, 5);
  EXPECT_EQ(g->SequenceAt(1)->MarkedSite, 3);
  Settle(w);
  ASSERT_TRUE(w->Action("ActionAlignMarkedSites")->isEnabled());
  ClickThrough(w->menuBar(), "Alignment", {"Align Marked Sites"});
  // The marks are on site 5 of AC--G and site 3 of ACG--. The first row loses the two gaps before
  // its G and becomes ACG, which brings its mark to site 3; the second row already fits and is
  // left alone.
  EXPECT_EQ(Rows(*g), (VS{"ACG", "ACG--"}));
  EXPECT_EQ(g->SequenceAt(0)->MarkedSite, 3);
  EXPECT_EQ(g->Col(), g->SiteToCol(3));
  // The cursor elsewhere in the first row; F4 goes back to its mark.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, At(g, g->SiteToCol(1), 1));
  // The key goes to the window, and the row is the one the cursor stands in.
  QTest::keyClick(w, Qt::Key_F4);
  EXPECT_EQ(g->Col(), g->SiteToCol(3));
  Settle(w);
  ClickThrough(w->menuBar(), "Edit ", {"Undo"});
  EXPECT_EQ(Rows(*g), (VS{"AC--G", "ACG--"}));
  // The same undo restores the residues and the mark. With the mark left on 3, it would point at a
  // gap.
  EXPECT_EQ(g->SequenceAt(0)->MarkedSite, 5);
  ClickThrough(w->menuBar(), "Search", {"Unmark All Sites"});
  EXPECT_EQ(g->SequenceAt(0)->MarkedSite, 0);
  EXPECT_EQ(g->SequenceAt(1)->MarkedSite, 0);
  // No mark in the row: the find says so.
  RecordingUI().Clear();
  ClickThrough(w->menuBar(), "Search", {"Find Marked Site"});
  EXPECT_EQ(RecordingUI().LastText(), "No site has been marked.");
}

// The names of a tool bar's commands and buttons, in order.
VS BarItems(QToolBar* bar) {
  // A button placed in the bar as a widget sits behind an action without a name, so the widget's
  // name is taken instead. That is how ClustalBtn gets into the list. Commands are named by their
  // action.
  VS names;
  for (QAction* a : bar->actions()) {
    QWidget* w = bar->widgetForAction(a);
    names.push_back(a->objectName().isEmpty() && w ? w->objectName().toStdString()
                                                   : a->objectName().toStdString());
  }
  return names;
}

TEST_F(AlignEditWindow, ToolBarsHoldTheirCommandsAndTheToolbarsMenuHidesThemForTheNextWindow) {
  TAlignEditMainForm* w = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // Takes the window as an argument, because the test looks at the bars of two windows, one after
  // the other.
  auto bar = [](TAlignEditMainForm* f, const char* name) {
    return f->findChild<QToolBar*>(QString::fromLatin1(name));
  };
  EXPECT_EQ(BarItems(bar(w, "FileToolBar")),
            (VS{"ActionNewFile", "ActionOpenFile", "ActionSaveSession", "ActionTranslate", "ActionBlast",
                "ActionQuery", "ActionTraceEdit", "ClustalBtn", "ToolButton13", "ActionMarkSite",
                "ActionAlignMarkedSites"}));
  EXPECT_EQ(BarItems(bar(w, "EditToolbar")),
            (VS{"ActionUndo", "ActionCopy", "ActionCut", "ActionPaste", "ActionDelete", "ActionDelGap",
                "ActionAddSeq", "ActionAddFromFile", "ActionMoveLeft", "ActionMoveRight"}));
  EXPECT_EQ(BarItems(bar(w, "SearchToolbar")),
            (VS{"ActionFind", "ActionFindPrevious", "ActionFindNext", "ActionFindMark"}));
  // Every bar is shown whole: one that does not fit beside the others starts a new row.
  QApplication::processEvents();
  for (const char* name : {"FileToolBar", "EditToolbar", "SearchToolbar"})
    EXPECT_GE(bar(w, name)->width(), bar(w, name)->sizeHint().width()) << name;
  // Wide enough, they stand side by side from the left, one pixel apart.
  w->resize(2000, 560);
  QApplication::processEvents();
  EXPECT_EQ(bar(w, "FileToolBar")->pos(), QPoint(0, 0));
  // QRect's right() is the last pixel inside the bar, so adding one would touch it and adding two
  // leaves one pixel free. A bar 300 pixels wide at 0 has right() 299, and the next one starts at
  // 301.
  EXPECT_EQ(bar(w, "EditToolbar")->pos(), QPoint(bar(w, "FileToolBar")->geometry().right() + 2, 0));
  EXPECT_EQ(bar(w, "SearchToolbar")->x(), bar(w, "EditToolbar")->geometry().right() + 2);
  ClickThrough(w->menuBar(), "Display", {"Toolbars", "Edit Tools"});
  QApplication::processEvents();
  EXPECT_FALSE(bar(w, "EditToolbar")->isVisible());
  EXPECT_TRUE(bar(w, "SearchToolbar")->isVisible());
  // The search bar moves up to the file bar; the hidden one leaves no hole.
  EXPECT_EQ(bar(w, "SearchToolbar")->x(), bar(w, "FileToolBar")->geometry().right() + 2);
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  TAlignEditMainForm* next = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(next));
  EXPECT_FALSE(bar(next, "EditToolbar")->isVisible());
  // The check mark has to agree with the hidden bar in the new window, or the click below would
  // hide what is already hidden.
  EXPECT_FALSE(next->Action("EditToolsItem")->isChecked());
  ClickThrough(next->menuBar(), "Display", {"Toolbars", "Edit Tools"});
  EXPECT_TRUE(bar(next, "EditToolbar")->isVisible());
}

// Files dropped on the window open one after the other; a missing one ends the loop with its message.
TEST_F(AlignEditWindow, DroppedFilesOpenUntilOneFails) {
  TAlignEditMainForm* w = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  const VS rows = RandomRows(2, 12, 41);
  const fs::path first = WriteNative(Dir / "first.kst", RandomRows(3, 12, 40));
  const fs::path second = WriteNative(Dir / "second.kst", rows);
  QMimeData mime;
  // Two files that open, one that is missing, and the first again. If the loop went on after the
  // failure, the last entry would replace the two rows of the second file with the three of the
  // first.
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(first.string())),
                QUrl::fromLocalFile(QString::fromStdString(second.string())),
                QUrl::fromLocalFile(QString::fromStdString((Dir / "gone.fas").string())),
                QUrl::fromLocalFile(QString::fromStdString(first.string()))});
  // One answer for the coding question of each of the two files that get that far.
  RecordingUI().QueueAnswer(mrNo);
  RecordingUI().QueueAnswer(mrNo);
  const QPoint at = w->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  // Accepting the entering drag is what makes Qt deliver a drop at all. Here the drop is sent
  // directly, so this has to be checked separately.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
  EXPECT_EQ(Rows(*w->DnaGrid()), rows);
  EXPECT_EQ(RecordingUI().LastText(),
            "An error occurred when loading the alignment file -gone.fas- : file not found");
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("Alignment Explorer (second.kst)"));
}

// F1 opens the page of the menu that is open, else the window's page.
TEST_F(AlignEditWindow, HelpOpensThePageOfTheOpenMenu) {
  const std::vector<std::pair<const char*, const char*>> menus = {
      {"DataMenu", "Data_Menu_in_Alignment_Explorer.htm"},
      {"SearchMenu", "Search_Menu_in_Alignment_Explorer.htm"},
      {"DisplayMenu", "Display_Menu_in_Alignment_Explorer.htm"},
      {"HelpMenu", "Alignment_Explorer.htm"},
  };
  std::vector<std::string> opened;
  // Collects the pages instead of opening a browser, and keeps the previous opener so that it can
  // be put back before the results are compared.
  auto old = SetHelpBrowserOpener([&opened](const std::string& path) { opened.push_back(path); });
  TAlignEditMainForm* w = GetAlignEditMainForm(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTest::keyClick(w, Qt::Key_F1);
  for (const auto& [name, topic] : menus) {
    auto* menu = w->menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
    ASSERT_NE(menu, nullptr) << name;
    // exec() blocks until the menu closes, so the key press is scheduled first. It runs inside the
    // menu's own event loop and then closes the menu, which lets exec() return.
    QTimer::singleShot(0, [menu] {
      QTest::keyClick(menu, Qt::Key_F1);
      menu->close();
    });
    menu->exec(w->mapToGlobal(QPoint(20, 20)));
  }
  ClickThrough(w->menuBar(), "Help ", {"Contents"});
  SetHelpBrowserOpener(old);
  // Four menus, F1 in the window with no menu open, and the Contents command: six pages. The first
  // and last are the window's own page, so the menus start at index 1.
  ASSERT_EQ(opened.size(), menus.size() + 2);
  EXPECT_NE(opened[0].find("#t=Alignment_Explorer.htm"), std::string::npos) << opened[0];
  for (std::size_t i = 0; i < menus.size(); ++i)
    EXPECT_NE(opened[i + 1].find(std::string("#t=") + menus[i].second), std::string::npos) << opened[i + 1];
  EXPECT_NE(opened.back().find("#t=Alignment_Explorer.htm"), std::string::npos) << opened.back();
}

// The native export asks for the title and whether the DNA codes for proteins, and writes both.
TEST_F(AlignEditWindow, KestExportAsksTheTitleAndTheCodingQuestion) {
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "e.kst", RandomRows(3, 9, 12)).string());
  ASSERT_NE(w, nullptr);
  const fs::path out = Dir / "exported.kst";
  ChooseFile(out);
  // The title is typed into an input box and the coding question answered with a button; the two
  // are queued separately, before the menu click that asks both.
  RecordingUI().QueueInput("My title");
  RecordingUI().QueueAnswer(mrYes);
  ClickThrough(w->menuBar(), "Data", {"Export Alignment", "Kest Format"});
  ASSERT_TRUE(fs::exists(out)) << ::testing::PrintToString(Texts());
  const std::string text = ReadFileBytes(out);
  EXPECT_NE(text.find("My title"), std::string::npos) << text;
  EXPECT_NE(text.find("Coding"), std::string::npos) << text;
  EXPECT_EQ(w->ExportedDataFileName(), out.string());
  // After the export the window takes the exported file as its own: the session name and the
  // caption change from e to exported.
  EXPECT_EQ(w->SessionFileName(), (Dir / "exported.kas").string());
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("Alignment Explorer (exported.kst)"));
}

// An export is written under the name typed; only a name without an extension gets the format's own.
TEST_F(AlignEditWindow, ExportsKeepTheTypedNameAndTheCaptionShowsIt) {
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "n.kst", {"ACGNT", "ACGTT"}).string());
  ASSERT_NE(w, nullptr);
  // Typed is what goes into the dialog and Written is the file that must then exist. They differ
  // just for "plain", which gets the format's extension and becomes plain.nexus.
  const struct {
    const char* Item;
    const char* Typed;
    const char* Written;
    bool FullPathCaption;  // the NEXUS export's caption names the whole path
  } rows[] = {
      {"NEXUS/PAUP Format", "edited.nex", "edited.nex", true},
      {"NEXUS/PAUP Format", "plain", "plain.nexus", true},
      {"FASTA Format", "edited.fasta", "edited.fasta", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Typed);
    ChooseFile(Dir / r.Typed);
    ClickThrough(w->menuBar(), "Data", {"Export Alignment", r.Item});
    const fs::path written = Dir / r.Written;
    ASSERT_TRUE(fs::exists(written)) << ::testing::PrintToString(Texts());
    const std::string shown = r.FullPathCaption ? written.string() : std::string(r.Written);
    EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("Alignment Explorer (" + shown + ")"));
  }
  // The typed extension must not be swapped for the format's own one, nor a second copy written
  // under it.
  EXPECT_FALSE(fs::exists(Dir / "edited.nexus"));
  EXPECT_FALSE(fs::exists(Dir / "edited.fas"));
  // N is a residue of NEXUS data, not missing data.
  EXPECT_NE(ReadFileBytes(Dir / "edited.nex").find("ACGNT"), std::string::npos)
      << ReadFileBytes(Dir / "edited.nex");
}

TEST_F(AlignEditWindow, ChecksFollowTheGridAndTheStatusLabelsFollowEditing) {
  RecordingUI().QueueAnswer(mrYes);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "c.kst", RandomRows(3, 20, 9)).string());
  ASSERT_NE(w, nullptr);
  Settle(w);
  // The checks as they stand after loading DNA: editing allowed, the DNA entry marked and no
  // conservation level chosen.
  EXPECT_TRUE(w->Action("ActionEditEnabled")->isChecked());
  EXPECT_TRUE(w->Action("DNAMenuItem")->isChecked());
  EXPECT_FALSE(w->Action("ProteinMenuItem")->isChecked());
  EXPECT_TRUE(w->Action("ConservedNoneItem")->isChecked());
  ClickThrough(w->menuBar(), "Display", {"Toggle Conserved Sites", "at 70% Level"});
  Settle(w);
  EXPECT_TRUE(w->Action("Conserved70Item")->isChecked());
  // The levels exclude one another, so choosing one has to clear the others, the entry for none
  // included.
  EXPECT_FALSE(w->Action("Conserved100Item")->isChecked());
  EXPECT_FALSE(w->Action("ConservedNoneItem")->isChecked());
  // The menu was used while the DNA grid was in front, yet the setting reaches the protein grid as
  // well.
  EXPECT_TRUE(w->ProteinGrid()->HighlightConserved);
  ClickThrough(w->menuBar(), "Edit ", {"Allow Base Editing"});
  Settle(w);
  EXPECT_FALSE(w->Action("ActionEditEnabled")->isChecked());
  EXPECT_EQ(w->StatusBarLabel()->text().toStdString(), "Editing disabled.");
  ClickThrough(w->menuBar(), "Edit ", {"Allow Base Editing"});
  EXPECT_EQ(w->StatusBarLabel()->text().toStdString(), "Editing enabled");
  // Without a genetic code the label says so; activating the window takes the default code for both grids.
  w->show();
  // The main window is made active first, so that activating the editor further down is a real
  // change. An editor that was already active would get no such event and would not look for a
  // code.
  Main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Main));
  for (TAlignGrid* g : {w->DnaGrid(), w->ProteinGrid()}) {
    // Both the name and the table go, as for a grid for which no code was ever chosen.
    g->CodeTableName.clear();
    g->CodeTable.clear();
  }
  w->UpdateGeneticCodeLabel();
  EXPECT_EQ(w->GeneticCodeLabel()->text().toStdString(), "No genetic code selected");
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  EXPECT_EQ(w->GeneticCodeLabel()->text().toStdString(), "Selected genetic code: Standard");
  // Three positions with four bases each make 64 codons, one entry for each.
  EXPECT_EQ(w->ProteinGrid()->CodeTable.size(), 64u);
}

TEST_F(AlignEditWindow, ScrollBarsAndTheSiteBoxMoveTheGrid) {
  RecordingUI().QueueAnswer(mrNo);
  TAlignEditMainForm* w = OpenAlignmentFile(WriteNative(Dir / "wide.kst", RandomRows(3, 3000, 4)).string());
  ASSERT_NE(w, nullptr);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // The bars are set from the grid's size, which is final only now that the window is shown.
  w->SyncScrollBars(0, true);
  TAlignGrid* g = w->DnaGrid();
  // All three rows fit, the sites do not.
  EXPECT_FALSE(w->VertScrollbar()->isVisible());
  ASSERT_TRUE(w->HorizScrollbar()->isVisible());
  // The bar counts in grid columns, not in sites, so its lowest position is the first column after
  // the fixed ones.
  EXPECT_EQ(w->HorizScrollbar()->value(), g->FixedCols());
  // At the far end the last page is just filled: with 3001 columns of which 41 are visible the
  // maximum is 2960, which shows columns 2960 to 3000.
  EXPECT_EQ(w->HorizScrollbar()->maximum(), g->ColCount() - g->VisibleColCount());
  // Paging the bar moves the first visible column.
  QScrollBar* bar = w->HorizScrollbar();
  // The slider stands at the left end, so a click 30 pixels from the right edge falls into the
  // free part of the bar and pages forward.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 30, bar->height() / 2));
  EXPECT_GT(g->LeftCol(), g->FixedCols());
  EXPECT_EQ(g->LeftCol(), bar->value());
  // Typing a site number moves the cursor there, and the bar follows.
  QTest::mouseClick(w->SiteIndexNSEdit(), Qt::LeftButton);
  // Selected so that the typed digits replace the number in the box instead of being added to it.
  w->SiteIndexNSEdit()->selectAll();
  QTest::keyClicks(w->SiteIndexNSEdit(), "2500");
  EXPECT_EQ(g->CurrentSiteNumber(true), 2500);
  // Together with the next line this says that the column of site 2500 lies within the visible
  // range, without fixing where in it.
  EXPECT_LE(g->LeftCol(), g->SiteToCol(2500));
  EXPECT_GT(g->LeftCol() + g->VisibleColCount(), g->SiteToCol(2500));
  EXPECT_EQ(bar->value(), g->LeftCol());
  QTest::keyClick(w->SiteIndexNSEdit(), Qt::Key_Return);
  EXPECT_TRUE(g->hasFocus());
  // A click in the grid writes the cursor's site into the box.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(g->LeftCol() + 1, 1).center());
  Settle(w);
  EXPECT_EQ(w->SiteIndexNSEdit()->value(), g->CurrentSiteNumber(true));
  // The box goes up to the length of the alignment, 3000 sites.
  EXPECT_EQ(w->SiteIndexNSEdit()->maximum(), 3000);
  // On a row of 120 sites the cursor goes no further than its row has sites, and the box says where it is.
  g->SequenceAt(2)->SetSeqData(g->SequenceAt(2)->GetSeqData().substr(0, 120));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(g->LeftCol() + 1, 3).center());
  for (const bool withGaps : {true, false}) {
    SCOPED_TRACE(withGaps ? "with gaps" : "without gaps");
    QRadioButton* counting = withGaps ? w->findChild<QRadioButton*>(QStringLiteral("WGapRBtn"))
                                      : w->findChild<QRadioButton*>(QStringLiteral("WOGapRBtn"));
    ASSERT_NE(counting, nullptr);
    // A click near the left edge hits the indicator whatever the button's width. The choice
    // decides whether gaps count in the numbers shown and typed.
    QTest::mouseClick(counting, Qt::LeftButton, {}, QPoint(6, counting->height() / 2));
    QTest::mouseClick(w->SiteIndexNSEdit(), Qt::LeftButton);
    w->SiteIndexNSEdit()->selectAll();
    QTest::keyClicks(w->SiteIndexNSEdit(), "2500");
    EXPECT_EQ(g->Row(), 3);
    // The box acts on each digit: 2 and 25 move the cursor, while 250 lies beyond the 120 sites of
    // this row, so cursor and box stay at 25. The row has no gaps, which is why both ways of
    // counting give the same number.
    EXPECT_EQ(g->CurrentSiteNumber(withGaps), 25);
    EXPECT_EQ(w->SiteIndexNSEdit()->value(), 25);
  }
}

TEST_F(AlignEditWindow, Screenshot) {
  // Rows that share most sites, so that the header marks the conserved ones.
  VS rows(12, RandomRows(1, 200, 77)[0]);
  std::mt19937_64 rng(78);
  // About one letter in twelve is drawn anew, a gap being one of five choices, so a draw can also
  // return the old letter. A given site stays the same in all twelve rows with a chance of roughly
  // 0.44, which leaves many of the 200 sites conserved for the last check.
  for (auto& r : rows)
    for (auto& c : r)
      if (rng() % 12 == 0) c = "ACGT-"[rng() % 5];
  TAlignEditMainForm* w = OpenAlignmentFile(WriteFasta(Dir / "shot.fas", rows).string());
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(ProcessEventsUntil(
      [w] {
        // FASTA files are read by the loader in the background, so the rows are not there yet when
        // the open returns.
        RecordingUI().ProcessQueuedCalls();
        return w->DnaGrid()->NoOfSeqs() == 12 && !w->FastaLoadRunning();
      },
      10000));
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTest::mouseClick(w->DnaGrid()->viewport(), Qt::LeftButton, {},
                    w->DnaGrid()->CellRect(w->DnaGrid()->SiteToCol(5), 3).center());
  Settle(w);
  SaveScreenshot(w, "align_edit_main_form");
  EXPECT_EQ(w->SiteIndexNSEdit()->value(), 5);
  // The header marks a conserved site with an asterisk.
  EXPECT_NE(w->DnaGrid()->HeaderString.find('*'), std::string::npos);
}

}  // namespace align_edit_main_form_test
}  // namespace kest::test
