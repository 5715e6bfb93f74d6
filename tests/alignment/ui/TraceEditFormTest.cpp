/*
 * Drives the trace editor window through its menus, keys, sliders and dialogs, and checks the
 * control, the saved files and the recorded messages. The helpers at the top copy the trace
 * fixtures into a temporary folder and arm handlers that answer the next modal dialog, so a
 * handler or a queued answer has to be in place before the action that opens the dialog is
 * triggered. The fixture registers the editor before each test and destroys its windows
 * afterwards. Services that tests replace, such as the help browser opener or the alignment
 * appender, are shared by the program, so the tests hand the former ones back. Font, line width
 * and scales also pass from one window to the next, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <map>

#include "alignment/trace/TraceData.h"
#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignGrid.h"
#include "alignment/ui/TraceEdit.h"
#include "alignment/ui/TraceEditForm.h"
#include "app/ImageForm.h"
#include "app/KestMainForm.h"
#include "core/ExampleFiles.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/SharedIcons.h"
#include "explorers/ui/EditorForm.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "shell/WindowFactories.h"
#include "shell/ui/BrowserWindows.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// The fixtures copied into a folder of their own, so saved files stay there.
fs::path TraceFolder() {
  const fs::path dir = test::MakeTempDir("traces");
  for (const char* f : {"run12.ab1", "smpl3.ab1", "ploc_long.ab1", "nofwo.ab1"})
    fs::copy_file(test::DataPath(std::string("trace/") + f), dir / f);
  fs::create_directory(dir / "other");
  // A second run12.ab1 gives two files with the same window caption but different paths.
  fs::copy_file(test::DataPath("trace/run12.ab1"), dir / "other" / "run12.ab1");
  return dir;
}

// Answers the next file dialog with these files; the flag turns true once it has.
std::shared_ptr<bool> ChooseFiles(const std::vector<fs::path>& files) {
  // Shared because the handler runs after this function has returned. The handler holds its own
  // reference, so callers may ignore the returned flag.
  auto answered = std::make_shared<bool>(false);
  test::WhenModal<QFileDialog>([files, answered](QFileDialog* d) {
    *answered = true;
    // Several files are entered as bare quoted names, such as "smpl3.ab1" "run12.ab1", which the
    // dialog looks up in its current folder. All of them must therefore lie in the first one's
    // folder. A single file is entered with its full path.
    if (files.size() > 1) d->setDirectory(QString::fromStdString(files.front().parent_path().string()));
    QString names;
    for (const fs::path& f : files)
      names += files.size() == 1 ? QString::fromStdString(f.string())
                                 : "\"" + QString::fromStdString(f.filename().string()) + "\" ";
    // The dialog fills its folder in the background and may put its own proposal in the name box. The
    // name box is what accept reads, so it gets the choice itself, with no event between it and the
    // accept: nothing needs to wait for the folder.
    d->selectFile(names.trimmed());
    if (auto* box = d->findChild<QLineEdit*>("fileNameEdit")) box->setText(names.trimmed());
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
  });
  return answered;
}

void CancelFileDialog() {
  // The rejection is queued, so it runs from the dialog's own event loop once the handler has
  // returned.
  test::WhenModal<QFileDialog>(
      [](QFileDialog* d) { QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection); });
}

void CloseAllTraceWindows() {
  for (TTraceEditForm* w : TraceEditWindows()) {
    // Data is taken away first and the window is deleted, not closed. Deleting a widget sends no
    // close event, so edits left by a test raise no question during the cleanup.
    w->TraceEdit->SetData(nullptr);
    delete w;
  }
}

// Clearing the recorder first keeps messages of an earlier test out of LastText and Log. The
// helpers below look only at windows that hold data.
struct TraceEditFormTest : ::testing::Test {
  void SetUp() override {
    test::RecordingUI().Clear();
    RegisterTraceEditor();
  }
  void TearDown() override { CloseAllTraceWindows(); }
  // Finds a window by its caption, which carries the bare file name. With two files of the same
  // name the first window in the list is returned, and null when none matches.
  static TTraceEditForm* Showing(const std::string& bareName) {
    for (TTraceEditForm* w : TraceEditWindows())
      if (w->windowTitle().toStdString() == TraceWindowCaption(bareName) && w->TraceEdit->Data()) return w;
    return nullptr;
  }
  // Adds each comparison as 0 or 1. A window that exists but has no trace yet is not counted,
  // which is why tests compare this number with the size of the window list.
  static int Loaded() {
    int n = 0;
    for (TTraceEditForm* w : TraceEditWindows()) n += w->TraceEdit->Data() != nullptr;
    return n;
  }
};

TEST_F(TraceEditFormTest, OpenedFromTheMainWindowOneWindowPerFile) {
  const fs::path dir = TraceFolder();
  TKestForm form(QStringList{"kest"});
  form.show();
  // Armed before the trigger, since the dialog is answered as soon as it appears.
  const auto first = ChooseFiles({dir / "smpl3.ab1", dir / "ploc_long.ab1", dir / "run12.ab1"});
  form.Action("EditSequencerAction")->trigger();  // the main window posts the call
  // Nothing has opened when trigger returns, so events are run until the dialog has been answered
  // and all three traces are in.
  test::ProcessEventsUntil([&] { return *first && Loaded() == 3; });
  ASSERT_EQ(Loaded(), 3);
  TTraceEditForm* run12 = Showing("run12.ab1");
  ASSERT_NE(run12, nullptr);
  EXPECT_TRUE(run12->isVisible());
  EXPECT_NE(Showing("smpl3.ab1"), nullptr);
  EXPECT_NE(Showing("ploc_long.ab1"), nullptr);
  EXPECT_EQ(run12->GetNoOfBases(), 120);

  // The same file again brings its window forward and opens nothing.
  const auto answered = ChooseFiles({dir / "run12.ab1"});
  form.Action("EditSequencerAction")->trigger();
  // Three windows are already open before the dialog appears, so the count alone would be met at
  // once. The flag makes the wait cover the dialog, and the count then waits for the extra window
  // to go.
  test::ProcessEventsUntil([&] { return *answered && TraceEditWindows().size() == 3; });
  ASSERT_TRUE(*answered);
  EXPECT_EQ(Loaded(), 3);
  EXPECT_EQ(TraceEditWindows().size(), 3u);  // the window made for the file is gone
  // A file of the same name in another folder is another file.
  EXPECT_TRUE(OpenInFileWindow(fwTraceEditor, (dir / "other" / "run12.ab1").string()));
  EXPECT_EQ(Loaded(), 4);
  // False means that no new window was opened, because this exact path is already showing.
  EXPECT_FALSE(OpenInFileWindow(fwTraceEditor, (dir / "run12.ab1").string()));
  EXPECT_EQ(Loaded(), 4);

  // A file without a base order is refused with the message, and no window is left.
  EXPECT_FALSE(OpenInFileWindow(fwTraceEditor, (dir / "nofwo.ab1").string()));
  EXPECT_EQ(test::RecordingUI().LastText(), "Invalid file format. 'nofwo.ab1' file could not be opened.");
  // Still four: the refused file left no window with data.
  EXPECT_EQ(Loaded(), 4);
}

QStringList MainWindowEntries(TKestForm& form) {
  // A new menu for each call, so the texts show the window list as it stands now and not entries
  // from an earlier call.
  QMenu menu;
  form.UpdateWindowsMenu(&menu, &form);
  QStringList texts;
  for (QAction* a : menu.actions()) texts << a->text();
  return texts;
}

TEST_F(TraceEditFormTest, WindowListEntryCascadingAndHelpKey) {
  const fs::path dir = TraceFolder();
  TKestForm form(QStringList{"kest"});
  form.show();
  ASSERT_TRUE(OpenInFileWindow(fwTraceEditor, (dir / "run12.ab1").string()));
  TTraceEditForm* w = Showing("run12.ab1");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(MainWindowEntries(form).contains("Trace Editor (120 bases)"))
      << MainWindowEntries(form).join('|').toStdString();
  // A window made empty first counts its bases once its file is in.
  ASSERT_TRUE(OpenInFileWindow(fwTraceEditor, (dir / "smpl3.ab1").string()));
  EXPECT_TRUE(MainWindowEntries(form).contains("Trace Editor (40 bases)"));
  test::SaveScreenshot(&form, "main_window_trace_entries");
  // The window's own Windows menu lists the main window and the other trace window, rebuilt when activated.
  w->activateWindow();
  // The menu is rebuilt on activation, so reading it before the window is active could give the
  // old entries.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QStringList own;
  for (QAction* a : w->findChild<QMenu*>(QStringLiteral("WindowsMenu"))->actions()) own << a->text();
  EXPECT_TRUE(own.contains("&Main Form")) << own.join('|').toStdString();
  EXPECT_TRUE(own.contains("Trace Editor (40 bases)")) << own.join('|').toStdString();
  // The window does not list itself: run12.ab1 with its 120 bases is the window whose menu is
  // read.
  EXPECT_FALSE(own.contains("Trace Editor (120 bases)")) << own.join('|').toStdString();
  Showing("smpl3.ab1")->close();
  // Closing leaves the deletion of the window pending. Sending the deferred deletes here carries
  // it out before the list is read again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(MainWindowEntries(form).contains("Trace Editor (40 bases)"));
  EXPECT_TRUE(MainWindowEntries(form).contains("Trace Editor (120 bases)"));

  const QRect screen = w->screen()->geometry();
  struct Case {
    QPoint From, To;
  };
  // Each case gives the position before showing and the one expected after. Normally the window
  // moves 20 right and 20 down. On a screen 1920 wide, a start at x = 1720 still moves to 1740,
  // but 1721 goes to the top left corner. The last case starts one pixel too low for the whole
  // frame to fit and goes to the corner as well.
  const Case cases[] = {
      {{100, 100}, {120, 120}},
      {{screen.width() - 200, 0}, {screen.width() - 180, 20}},
      {{screen.width() - 199, 0}, screen.topLeft()},
      {{0, screen.height() - w->frameGeometry().height() + 1}, screen.topLeft()},
  };
  for (const Case& c : cases) {
    // The window is placed anew when it is shown, so it has to be hidden before each move.
    w->hide();
    w->move(c.From);
    w->show();
    EXPECT_EQ(w->pos(), c.To) << c.From.x() << "," << c.From.y();
  }

  std::vector<std::string> opened;
  // Records the addresses and opens no browser. The former opener is kept and put back after the
  // failing one below has been tried.
  auto old = SetHelpBrowserOpener([&](const std::string& path) { opened.push_back(path); });
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(w->TraceEdit, Qt::Key_F1);
  EXPECT_EQ(opened, std::vector<std::string>{HelpPageAddress(HelpTopicForContext(2026))});
  // F1 inside an open menu of the window opens the same page.
  auto* search = w->findChild<QAction*>(QStringLiteral("FindAction"))->associatedObjects().value(0);
  auto* searchMenu = qobject_cast<QMenu*>(search);
  ASSERT_NE(searchMenu, nullptr);
  searchMenu->popup(w->mapToGlobal(QPoint(60, 20)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(searchMenu));
  QTest::keyClick(searchMenu, Qt::Key_F1);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened.back(), HelpPageAddress(HelpTopicForContext(2026)));
  EXPECT_FALSE(searchMenu->isVisible());
  // An opener that throws stands for a browser that cannot start. The key press must turn the
  // exception into a message that ends with its text.
  SetHelpBrowserOpener([](const std::string&) { throw EKestError("no browser"); });
  test::RecordingUI().Clear();
  QTest::keyClick(w->TraceEdit, Qt::Key_F1);
  SetHelpBrowserOpener(old);
  EXPECT_EQ(test::RecordingUI().LastText(), "Oh no! Failed to initialize the help browser: no browser");
}

TEST_F(TraceEditFormTest, EditSaveExportAndClose) {
  const fs::path dir = TraceFolder();
  TTraceEditForm* w = OpenTraceFile((dir / "run12.ab1").string());
  ASSERT_NE(w, nullptr);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  TTraceEdit* edit = w->TraceEdit;
  // A reference to the control's live data, so the later checks see each edit, while the line
  // below copies the bases as they were for the comparison after Undo.
  TTraceData& d = *edit->Data();
  const std::vector<char> bases = d.Bases;
  // One and a half font heights down, so a height of 16 gives 24. A click there has to land on the
  // called letters.
  const int letterY = edit->FontHeight() * 3 / 2;
  // BaseX counts from the start of the trace, so the scroll offset is subtracted to get a position
  // in the visible part.
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {},
                    QPoint(edit->BaseX(10) - edit->GetScrollX(), letterY));
  ASSERT_EQ(edit->SelStart(), 10);
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(d.NoOfBases, 119);
  // Brings the enabled states up to date after the key press. A disabled action ignores trigger,
  // so Undo is checked to be enabled first.
  w->UpdateActions();
  ASSERT_TRUE(w->Action("UndoAction")->isEnabled());
  w->Action("UndoAction")->trigger();
  EXPECT_EQ(d.Bases, bases);
  EXPECT_FALSE(w->Action("UndoAction")->isEnabled());

  // Masks from the menu; a failed Find says so.
  edit->SetSelStart(4);
  w->Action("MaskUpstreamAction")->trigger();
  edit->SetSelStart(110);
  w->Action("MaskDownstreamAction")->trigger();
  EXPECT_EQ(d.LeftClip, 5);
  EXPECT_EQ(d.RightClip, 111);
  test::RecordingUI().QueueInput("NNNNNNNNNNNN");
  w->Action("FindAction")->trigger();
  EXPECT_EQ(test::RecordingUI().LastText(), "The query sequence was not found.");
  // The twelve bases at positions 60 to 71, taken from the data itself, so the search must succeed
  // and leave exactly them selected.
  const std::string probe(bases.begin() + 60, bases.begin() + 72);
  test::RecordingUI().QueueInput(probe);
  w->Action("FindAction")->trigger();
  EXPECT_EQ(edit->GetSelectedText(), probe);
  EXPECT_TRUE(w->Action("FindNextAction")->isEnabled());

  // An edit, then Save File as run12_edited.scf.
  edit->SetSelStart(20);
  edit->SetSelLength(1);
  // Types a capital N over the one selected base, at position 20. The same position is read back
  // from the saved file below.
  QTest::keyClick(edit, Qt::Key_N, Qt::ShiftModifier);
  ASSERT_TRUE(edit->Modified());
  fs::create_directory(dir / "out");  // an empty folder: nothing in the dialog's list to select instead
  const fs::path saved = dir / "out" / "run12_edited.scf";
  ChooseFiles({saved});
  w->Action("SaveFileAction")->trigger();
  EXPECT_EQ(w->windowTitle().toStdString(), "TraceEditor (run12_edited.scf)");
  EXPECT_FALSE(edit->Modified());
  // Loaded into a separate object, so the comparison covers what was written to disk and not the
  // editor's memory. The sample name has become the file's name without its extension.
  TTraceData back;
  ASSERT_TRUE(back.LoadFromFile(saved.string()));
  EXPECT_EQ(back.SampleName, "run12_edited");
  EXPECT_EQ(back.Bases, d.Bases);
  EXPECT_EQ(back.Bases[20], 'N');
  EXPECT_EQ(back.PeakPos, d.PeakPos);
  EXPECT_EQ(back.Traces, d.Traces);
  EXPECT_EQ(back.LeftClip, 5);
  EXPECT_EQ(back.RightClip, 111);

  // The FASTA export holds the unmasked bases.
  const fs::path fasta = dir / "out" / "run12_edited.fas";
  ChooseFiles({fasta});
  w->Action("ExportFastaAction")->trigger();
  EXPECT_EQ(test::ReadFileBytes(fasta), ">run12_edited\n" + d.GetSequence() + "\n");
  // Biopython read the same export (tests/data/trace/make_traces.py --fasta).
  const auto bio = test::ReadTabTable("trace/biopython_fasta.tsv");
  EXPECT_EQ(bio.at("id"), "run12_edited");
  EXPECT_EQ(bio.at("sequence"), d.GetSequence());
  if (const char* keep = std::getenv("KEST_TRACE_EXPORT"))
    fs::copy_file(fasta, keep, fs::copy_options::overwrite_existing);

  // Closing with edits: Yes and a cancelled save keep the window; No closes it.
  QTest::keyClick(edit, Qt::Key_Delete);
  ASSERT_TRUE(edit->Modified());
  // Yes answers the question about saving, and the file dialog that follows is cancelled. Both
  // replies have to be waiting before close is called, because close returns only after they are
  // used.
  test::RecordingUI().QueueAnswer(mrYes);
  CancelFileDialog();
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(w->isVisible());
  test::RecordingUI().QueueAnswer(mrNo);
  // Becomes null when the window is destroyed, which tells a real deletion from a window that is
  // merely hidden.
  QPointer<TTraceEditForm> guard(w);
  EXPECT_TRUE(w->close());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());

  // The next window proposes its own sample name in the folders the last one saved and exported to.
  TTraceEditForm* next = OpenTraceFile((dir / "smpl3.ab1").string());
  ASSERT_NE(next, nullptr);
  next->show();
  for (const char* action : {"SaveFileAction", "ExportFastaAction"}) {
    QString proposed;
    // Reads the proposed path, then rejects the dialog, so nothing is written. Trigger does not
    // return before the dialog has ended, so the captured local is still alive.
    test::WhenModal<QFileDialog>([&proposed](QFileDialog* dlg) {
      proposed = dlg->selectedFiles().value(0);
      QMetaObject::invokeMethod(dlg, "reject", Qt::QueuedConnection);
    });
    next->Action(action)->trigger();
    // The sample in smpl3.ab1 is named r03, so the proposals are r03.scf and r03.fas, both in the
    // folder used by the window before.
    EXPECT_EQ(
        fs::path(proposed.toStdString()),
        dir / "out" / (std::string("r03") + (std::string(action) == "SaveFileAction" ? ".scf" : ".fas")));
  }
}

TEST_F(TraceEditFormTest, FindInFileAndTheCopiedImage) {
  const fs::path dir = TraceFolder();
  TTraceEditForm* w = OpenTraceFile((dir / "run12.ab1").string());
  ASSERT_NE(w, nullptr);
  w->show();
  TTraceEdit* edit = w->TraceEdit;
  // Selects twelve bases from position 60. The other folder holds a copy of the same file, so the
  // stretch must be found there at 60 again.
  edit->SetSelStart(60);
  edit->SetSelLength(12);
  const std::string probe = edit->GetSelectedText();
  ASSERT_EQ(probe.size(), 12u);
  w->UpdateActions();
  ASSERT_TRUE(w->Action("FindInFileAction")->isEnabled());
  // The chosen file opens in a new window, whose Find box offers the stretch.
  ChooseFiles({dir / "other" / "run12.ab1"});
  // Answers the Find box that comes up once the chosen file is open.
  test::RecordingUI().QueueInput(probe);
  w->Action("FindInFileAction")->trigger();
  TTraceEditForm* found = nullptr;
  for (TTraceEditForm* t : TraceEditWindows())
    if (t != w && t->TraceEdit->Data()) found = t;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->TraceEdit->Data()->FileName, (dir / "other" / "run12.ab1").string());
  EXPECT_EQ(found->SearchText, probe);
  EXPECT_EQ(found->TraceEdit->GetSelectedText(), probe);
  EXPECT_EQ(found->TraceEdit->SelStart(), 60);

  // The copied image is the view as drawn, without the selection.
  edit->SetScrollX(200);
  w->Action("CopyImageAction")->trigger();
  // Both images are brought to one pixel format, so that comparing them compares what is seen and
  // not how it is stored.
  const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(copied.size(), edit->viewport()->size());
  QImage drawn(copied.size(), QImage::Format_RGB32);
  // A new QImage has undefined contents, so the background is filled before the trace is drawn
  // over it.
  drawn.fill(Qt::white);
  {
    QPainter p(&drawn);
    edit->DrawTo(p, edit->GetScrollX(), 0, 0, edit->GetScrollX() + edit->viewport()->width());
  }
  EXPECT_EQ(copied, drawn);
  // The control still has its selection, so a picture of the screen must differ from the copied
  // one. Without this the equality above would not show that the selection was left out.
  EXPECT_NE(copied, edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(TraceEditFormTest, ZoomBlastAlignmentAndKeptLook) {
  const fs::path dir = TraceFolder();
  TTraceEditForm* w = OpenTraceFile((dir / "run12.ab1").string());
  ASSERT_NE(w, nullptr);
  w->show();
  TTraceEdit* edit = w->TraceEdit;
  EXPECT_EQ(w->HorzTrackBar->value(), 4);
  edit->SetScrollX(300);
  const int half = edit->viewport()->width() / 2;
  // The point of the trace in the middle of the view. With a view 800 wide scrolled to 300 it is
  // 700. Going from 4 to 8 on the slider doubles the scale, so 1400 should now be in the middle,
  // give or take one scroll step.
  const int centre = edit->GetScrollX() + half;
  w->HorzTrackBar->setValue(8);
  EXPECT_DOUBLE_EQ(edit->HorzScale(), 2.0);
  EXPECT_NEAR(edit->GetScrollX() + half, 2 * centre, edit->ScrollStep());
  w->VertTrackBar->setValue(1);
  EXPECT_DOUBLE_EQ(edit->VertScale(), 5.0);

  // BLAST: the unmasked sequence, URL-encoded, to the browser window.
  std::string asked;
  // Keeps the requested address and returns no window, so nothing goes out to the network.
  auto old = SetBrowserWindowOpener([&](const TBrowserWindowRequest& r) -> QWidget* {
    asked = r.Url;
    return nullptr;
  });
  w->Action("BlastAction")->trigger();
  SetBrowserWindowOpener(old);
  EXPECT_NE(asked.find("/blast/Blast.cgi?PROGRAM=blastn"), std::string::npos);
  EXPECT_NE(asked.find("QUERY=" + edit->Data()->GetSequence()), std::string::npos);

  // Add to Alignment Explorer: not there yet says so; an editor that declines adds nothing.
  w->Action("AddToAlignmentAction")->trigger();
  EXPECT_EQ(test::RecordingUI().LastText(),
            "The alignment editor is not available in this build, so run12-read cannot be added.");
  std::vector<TTraceSequence> rows;
  bool accept = false;
  // Captures accept by reference, so the same appender declines the first sequence and takes the
  // next after the flag is switched.
  auto oldAppender = SetAlignmentAppender([&](const TTraceSequence& s) {
    if (accept) rows.push_back(s);
    return accept;
  });
  test::RecordingUI().Clear();
  w->Action("AddToAlignmentAction")->trigger();
  EXPECT_TRUE(rows.empty());
  // Declining is silent: neither an error nor the success message appears.
  EXPECT_TRUE(test::RecordingUI().Log().empty());
  accept = true;
  // Masking upstream at position 2 covers bases 0, 1 and 2, so 117 of the 120 remain in the added
  // row.
  edit->SetSelStart(2);
  w->Action("MaskUpstreamAction")->trigger();
  w->Action("AddToAlignmentAction")->trigger();
  SetAlignmentAppender(oldAppender);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "run12-read");
  EXPECT_EQ(rows[0].Residues, edit->Data()->GetSequence());
  EXPECT_EQ(rows[0].Residues.size(), 117u);
  EXPECT_EQ(test::RecordingUI().LastText(), "Sequence data added to AlnExplorer successfully.");

  // Font and line width come back in the next window.
  w->Action("LineWidth3Action")->trigger();
  QFont f = edit->font();
  f.setPointSize(14);
  edit->setFont(f);
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TTraceEditForm* next = OpenTraceFile((dir / "smpl3.ab1").string());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->TraceEdit->LineWidth(), 3);
  EXPECT_EQ(next->TraceEdit->font().pointSize(), 14);
  EXPECT_TRUE(next->Action("LineWidth3Action")->isChecked());
  EXPECT_DOUBLE_EQ(next->TraceEdit->VertScale(), 5.0);
  // The kept look outlives this test, so plain values are set before the last close. Otherwise the
  // next test would begin with a line width of 3 and a scale of 5.
  next->TraceEdit->SetLineWidth(1);
  next->TraceEdit->SetHorzScale(1.0);
  next->TraceEdit->SetVertScale(1.0);
  next->TraceEdit->setFont(QFont(QStringLiteral("Arial"), 10));
  next->close();
}

// Display > Font: the dialog starts from the control's font; OK hands the typed size to the letters, Cancel
// keeps them.
TEST_F(TraceEditFormTest, FontDialogStartsFromTheControlsFontAndOkChangesTheLetters) {
  const fs::path dir = TraceFolder();
  TTraceEditForm* w = OpenTraceFile((dir / "run12.ab1").string());
  ASSERT_NE(w, nullptr);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  TTraceEdit* edit = w->TraceEdit;
  const QFont start = edit->font();
  const int startHeight = edit->FontHeight();
  // Taken before the dialog, so the check at the end can show that the letters were really redrawn
  // and not just that the font property changed.
  const QImage before = edit->viewport()->grab().toImage();
  struct Case {
    const char* Size;
    QDialogButtonBox::StandardButton Button;
    int Expected;
  };
  // The order matters. OK with 18 changes the font, and Cancel with 8 must then leave that 18, not
  // the size the test began with.
  for (const Case& c : {Case{"18", QDialogButtonBox::Ok, 18}, Case{"8", QDialogButtonBox::Cancel, 18}}) {
    QFont offered;
    // The case is captured by value and the offered font by reference, so the size the dialog
    // started from can be checked after it has closed.
    test::WhenModal<QFontDialog>([&offered, c](QFontDialog* d) {
      offered = d->currentFont();
      // The size box is the line edit that shows the offered size.
      for (QLineEdit* e : d->findChildren<QLineEdit*>())
        if (e->text() == QString::number(offered.pointSize()) && e->isVisible()) {
          // Selecting the old number makes the typed one replace it. Without this, 18 would be
          // added to the digits already there.
          e->selectAll();
          QTest::keyClicks(e, QString::fromLatin1(c.Size));
          break;
        }
      QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(c.Button), Qt::LeftButton);
    });
    w->Action("FontAction")->trigger();
    // The first dialog offers the original size, the second the 18 accepted before it.
    EXPECT_EQ(offered.pointSize(), c.Button == QDialogButtonBox::Ok ? start.pointSize() : 18) << c.Size;
    EXPECT_EQ(edit->font().pointSize(), c.Expected) << c.Size;
  }
  EXPECT_GT(edit->FontHeight(), startHeight);
  QApplication::processEvents();
  EXPECT_NE(edit->viewport()->grab().toImage(), before);
  // Puts the font back before closing, so it is not carried into the next window.
  edit->setFont(start);
  w->close();
}

// Add to Alignment Explorer with the real editor: the unmasked bases become a new nucleotide row that knows
// its file; a protein alignment asks first, and Cancel adds nothing.
TEST_F(TraceEditFormTest, AddToAlignmentExplorerAppendsTheUnmaskedRowToTheEditor) {
  // Empties the appender and keeps the former one, so the row can arrive only through what the
  // next line registers. It is put back once the editor is gone.
  const TAlignmentAppender none = SetAlignmentAppender({});
  RegisterAlignEditMainForm();
  const fs::path dir = TraceFolder();
  TTraceEditForm* w = OpenTraceFile((dir / "run12.ab1").string());
  ASSERT_NE(w, nullptr);
  w->show();
  w->TraceEdit->SetSelStart(2);
  w->Action("MaskUpstreamAction")->trigger();
  // Read after masking and before adding, as the row must equal the sequence at the moment of the
  // command.
  const std::string unmasked = w->TraceEdit->Data()->GetSequence();
  w->Action("AddToAlignmentAction")->trigger();
  TAlignEditMainForm* editor = GetAlignEditMainForm(false);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  TAlignGrid* grid = editor->DnaGrid();
  ASSERT_EQ(grid->NoOfSeqs(), 1);
  EXPECT_TRUE(grid->IsDNA());
  EXPECT_EQ(grid->SequenceAt(0)->SeqName, "run12-read");
  EXPECT_EQ(grid->SequenceAt(0)->GetSeqData(), unmasked);
  EXPECT_EQ(grid->SequenceAt(0)->SourceFile, (dir / "run12.ab1").string());
  EXPECT_EQ(test::RecordingUI().LastText(), "Sequence data added to AlnExplorer successfully.");

  // A protein alignment: Cancel adds nothing, Ignore adds the row.
  grid->Clear();
  auto protein = std::make_unique<TSequence>();
  protein->SeqName = "p1";
  protein->SetSeqData("MKLVW");
  // Turns the emptied grid into a protein alignment with one row, the state in which adding DNA
  // has to ask first.
  grid->SetIsDNA(false);
  grid->AppendSequence(std::move(protein));
  // Both answers work on the same grid. Cancel leaves the single protein row, then Ignore adds the
  // trace, giving two.
  for (const auto& [answer, rows] : {std::pair{mrCancel, 1}, std::pair{mrIgnore, 2}}) {
    test::RecordingUI().Clear();
    test::RecordingUI().QueueAnswer(answer);
    w->Action("AddToAlignmentAction")->trigger();
    ASSERT_FALSE(test::RecordingUI().Log().empty());
    // The question is the first entry in the log. After Ignore the success message follows it,
    // which is why the last text is checked after the loop.
    EXPECT_EQ(test::RecordingUI().Log().front().Text, "You are inserting DNA data in protein data.");
    EXPECT_EQ(grid->NoOfSeqs(), rows);
  }
  EXPECT_EQ(test::RecordingUI().LastText(), "Sequence data added to AlnExplorer successfully.");
  // Drops the mark left by the added row, so the editor is closed with no change pending.
  grid->Modified = false;
  editor->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetAlignmentAppender(none);
}

TEST_F(TraceEditFormTest, PrintedToPdfAndPictured) {
  const fs::path dir = TraceFolder();
  TTraceEditForm* w = OpenTraceFile((dir / "run12.ab1").string());
  ASSERT_NE(w, nullptr);
  w->resize(900, 360);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  TTraceEdit* edit = w->TraceEdit;
  // Masks at both ends and a short selection, so the picture shows each of these states.
  edit->SetSelStart(3);
  w->Action("MaskUpstreamAction")->trigger();
  edit->SetSelStart(100);
  w->Action("MaskDownstreamAction")->trigger();
  edit->SetSelStart(14);
  edit->SetSelLength(4);
  test::Screenshot(*w, "trace_editor.png");

  const char* keep = std::getenv("KEST_SCREENSHOT_DIR");
  // The PDF goes beside the kept screenshots when that folder is set, and otherwise into the
  // test's temporary folder.
  const fs::path pdf = (keep ? fs::path(keep) : dir) / "trace_print.pdf";
  // The output is set on the window's own printer before the dialog opens, so accepting the dialog
  // prints to this file and needs no real printer.
  w->Printer.setOutputFormat(QPrinter::PdfFormat);
  w->Printer.setOutputFileName(QString::fromStdString(pdf.string()));
  test::WhenModal<QPrintDialog>(
      [](QPrintDialog* d) { QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection); });
  w->Action("PrintAction")->trigger();
  ASSERT_TRUE(fs::exists(pdf));
  const std::string bytes = test::ReadFileBytes(pdf);
  // The signature at the start of a PDF file. The size check below adds that more than a bare,
  // empty document was written.
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_GT(bytes.size(), 2000u);
}

// The toolbar takes the pictures the program installs, by the shared lists' indices; commands without one
// keep their caption.
TEST_F(TraceEditFormTest, ToolbarTakesTheProgramsPictures) {
  // Starts from no icon source, then installs the program's own before the window is made. The
  // former source is set again at the end.
  const TSharedIconSource old = SetSharedIconSource({});
  InstallSharedIcons();
  const fs::path dir = TraceFolder();
  TTraceEditForm* w = OpenTraceFile((dir / "run12.ab1").string());
  ASSERT_NE(w, nullptr);
  // QIcon has no comparison, so icons are rendered at 18 by 18 and compared as images.
  const auto picture = [](const QIcon& icon) { return icon.pixmap(QSize(18, 18)).toImage(); };
  for (const auto& [name, image] : {std::pair{"OpenFileAction", diOpen}, std::pair{"SaveFileAction", diSave},
                                    std::pair{"AddToAlignmentAction", diAlign},
                                    std::pair{"BlastAction", diLinks}, std::pair{"ExitAction", diExit}}) {
    QAction* a = w->Action(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    ASSERT_FALSE(a->icon().isNull()) << name;
    EXPECT_EQ(picture(a->icon()), picture(ImageForm().DefaultIcon(image))) << name;
  }
  // Guards the loop above: if every index gave the same picture, each comparison there would still
  // hold.
  EXPECT_NE(picture(w->Action("OpenFileAction")->icon()), picture(w->Action("SaveFileAction")->icon()));
  EXPECT_TRUE(w->Action("UndoAction")->icon().isNull());
  auto* bar = w->findChild<QToolBar*>(QStringLiteral("ToolBar"));
  ASSERT_NE(bar, nullptr);
  // widgetForAction gives null for an action that is not on the bar, so this also checks that the
  // command has a button.
  auto* open = qobject_cast<QToolButton*>(bar->widgetForAction(w->Action("OpenFileAction")));
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->icon().isNull());
  w->resize(900, 360);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  test::Screenshot(*w, "trace_editor_toolbar.png");
  SetSharedIconSource(old);
}

// The menu bar and every menu under it are painted by the program's menu renderer.
TEST_F(TraceEditFormTest, MenusArePaintedInTheProgramsColours) {
  const fs::path dir = TraceFolder();
  TTraceEditForm* w = OpenTraceFile((dir / "run12.ab1").string());
  ASSERT_NE(w, nullptr);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QMenuBar* bar = w->menuBar();
  ASSERT_NE(dynamic_cast<TMenuRendererStyle*>(bar->style()), nullptr);
  // The search goes through all levels, so submenus such as Copy and Line Width are counted too.
  const QList<QMenu*> menus = bar->findChildren<QMenu*>();
  ASSERT_GE(menus.size(), 8);  // Data, Edit, Copy, Search, Display, Line Width, Windows, Help
  for (QMenu* m : menus) EXPECT_EQ(m->style(), bar->style()) << m->title().toStdString();
  const QImage strip = bar->grab().toImage();
  // A point three pixels from the right end at half height, beyond the last caption, so it shows
  // the bar's background.
  EXPECT_EQ(strip.pixelColor(strip.width() - 3, strip.height() / 2), QColor(0xF0, 0xF0, 0xF0));
  QMenu* width = w->findChild<QMenu*>(QStringLiteral("LineWidthMenu"));
  ASSERT_NE(width, nullptr);
  width->popup(w->mapToGlobal(QPoint(40, 40)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(width));
  // Each caption is whole: no letter reaches the menu's right edge.
  const QImage shown = width->grab().toImage();
  // Counts dark pixels, with a grey value under 128, in the last four columns. A caption cut off
  // at the edge would leave some there.
  int ink = 0;
  for (int x = shown.width() - 4; x < shown.width(); ++x)
    for (int y = 0; y < shown.height(); ++y) ink += qGray(shown.pixel(x, y)) < 128;
  EXPECT_EQ(ink, 0);
  test::Screenshot(*width, "trace_editor_line_width_menu.png");
  width->hide();
}

// The SCF example the program carries (scripts/content/make_tumour_examples.py), from the example folder into
// the editor: every called base stands on the peak of its own curve, the masked ends as written.
TEST_F(TraceEditFormTest, TheScfExampleOpensFromTheMainWindow) {
  TKestForm form(QStringList{"kest"});
  form.show();
  // Copied before the dialog is armed, because the file has to exist in the examples folder when
  // it is chosen.
  ASSERT_TRUE(TExampleFiles().CopyExampleFiles());
  const fs::path scf = fs::path(GetExamplesFolder()) / "SCF01.scf";
  ASSERT_TRUE(fs::exists(scf));
  const auto answered = ChooseFiles({scf});
  form.Action("EditSequencerAction")->trigger();
  test::ProcessEventsUntil([&] { return *answered && Loaded() == 1; });
  TTraceEditForm* window = Showing("SCF01.scf");
  ASSERT_NE(window, nullptr) << test::RecordingUI().LastText();
  const TTraceData* trace = window->TraceEdit->Data();
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->NoOfBases, 260);
  EXPECT_EQ(trace->LeftClip, 12);
  EXPECT_EQ(trace->RightClip, 241);
  int onOwnPeak = 0;
  for (int i = 0; i < trace->NoOfBases; ++i) {
    // For a letter other than A, C, G or T, find returns npos, which becomes -1 as an int and
    // stops the test at the next line.
    const int channel = std::string("ACGT").find(trace->Bases[i]);
    ASSERT_GE(channel, 0) << i;
    const int at = trace->PeakPos[i];
    bool highest = true;
    // The called channel must be strictly higher than the other three at the peak position, so a
    // tie counts as a miss.
    for (int c = 0; c < 4; ++c)
      if (c != channel && trace->Traces[c][at] >= trace->Traces[channel][at]) highest = false;
    onOwnPeak += highest;
  }
  EXPECT_EQ(onOwnPeak, trace->NoOfBases);
}

// Answers the questions by their captions; a question not listed is cancelled.
class TAnswersByCaption : public test::TRecordingUIServices {
 public:
  explicit TAnswersByCaption(std::map<std::string, int> answers) : FAnswers(std::move(answers)) {}
  int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext) override {
    // The base class is called for its log entry and its answer is dropped. The length of that log
    // is how the quit test counts the questions.
    TRecordingUIServices::MessageDlg(caption, msg, type, buttons, defaultButton, helpContext);
    const auto it = FAnswers.find(caption);
    return it == FAnswers.end() ? mrCancel : it->second;
  }

 private:
  std::map<std::string, int> FAnswers;
};

// Quitting asks the trace editor and the text editor before any window closes: a Cancel at either keeps
// every window with its changes, a results window that asks nothing too; No at both lets everything go.
TEST_F(TraceEditFormTest, QuittingAsksBothEditorsBeforeAnyWindowCloses) {
  const fs::path dir = TraceFolder();
  TKestForm main(QStringList{"kest"});
  RegisterTextEditor(&main);
  main.show();
  main.AnalyzeBtnClick();
  // Held through QPointer, like the text and results windows below, because quitting may delete
  // them and a plain pointer could not show that.
  QPointer<TTraceEditForm> trace = OpenTraceFile((dir / "run12.ab1").string());
  ASSERT_FALSE(trace.isNull());
  trace->show();
  trace->TraceEdit->SetSelStart(20);
  trace->TraceEdit->SetSelLength(1);
  QTest::keyClick(trace->TraceEdit, Qt::Key_N, Qt::ShiftModifier);
  ASSERT_TRUE(trace->TraceEdit->Modified());
  const TStringList lines{"keep me"};
  ASSERT_TRUE(OpenStringListInEditor(&lines, "*Log"));
  QPointer<TEditorForm> text = EditorForm();
  ASSERT_FALSE(text.isNull());
  QPointer<TDisplayMatrixDlg> results = new TDisplayMatrixDlg();
  results->show();

  // Quits with the given answers and returns how many messages were logged. The answering object
  // is a local, so the former services must be set again before the lambda ends.
  const auto quit = [&](int textAnswer, int traceAnswer) {
    // The trace editor's question has no caption.
    TAnswersByCaption answers({{"Confirm", textAnswer}, {"", traceAnswer}});
    IUIServices* before = SetUIServices(&answers);
    main.close();
    test::ProcessEventsUntil([&] { return !answers.Log().empty(); }, 2000);
    // The condition is never true, so this just runs events for a fixed time after the first
    // question, leaving room for a second one and for the windows to close.
    test::ProcessEventsUntil([] { return false; }, 300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetUIServices(before);
    return answers.Log().size();
  };
  // Each pair lets one editor go and cancels at the other, so the result is checked whichever
  // editor is asked first.
  for (const auto& [textAnswer, traceAnswer] : {std::pair{mrNo, mrCancel}, std::pair{mrCancel, mrNo}}) {
    SCOPED_TRACE(textAnswer == mrNo ? "text let go" : "trace let go");
    // One question can be enough: a Cancel at the first may end the quit before the second is
    // asked.
    EXPECT_GE(quit(textAnswer, traceAnswer), 1u);
    EXPECT_TRUE(main.isVisible());
    ASSERT_FALSE(text.isNull());
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->CountModifiedTabs(), 1);
    ASSERT_FALSE(trace.isNull());
    EXPECT_TRUE(trace->isVisible());
    EXPECT_TRUE(trace->TraceEdit->Modified());
    ASSERT_FALSE(results.isNull());
    EXPECT_TRUE(results->isVisible());
  }
  // With No at both, nothing cuts the round short, so exactly two questions are logged.
  EXPECT_EQ(quit(mrNo, mrNo), 2u);
  EXPECT_FALSE(main.isVisible());
  // Closed windows may be deleted or only hidden, and both count as gone.
  EXPECT_TRUE(text.isNull() || !text->isVisible());
  EXPECT_TRUE(trace.isNull() || !trace->isVisible());
  EXPECT_TRUE(results.isNull() || !results->isVisible());
  // The text editor was registered with the main window, a local of this test, so it is
  // unregistered while that window still exists.
  UnregisterTextEditor();
}

}  // namespace
}  // namespace kest
