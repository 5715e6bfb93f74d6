/*
 * Drives the text editor window through its own widgets, with typed keys, menu clicks and file
 * dialogs, and checks tabs, memo text, status bar and the files written. The tests share the one
 * form that EditorForm() returns; the fixture registers the editor with an owner window before a
 * test and discards the form afterwards. Questions and messages go to a scripted UI, so answers
 * and inputs are queued before the step that asks for them and its log is searched afterwards.
 * File and option dialogs are handled by a callback, which likewise has to be installed before the
 * action that opens the dialog.
 */
#include "explorers/ui/EditorForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <optional>

#include "app/KestMainForm.h"
#include "core/PrivateFolder.h"
#include "core/RecentlyUsedFiles.h"
#include "core/StringList.h"
#include "core/SystemMemory.h"
#include "core/ui/InnerForm.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/SynMemo.h"
#include "core/ui/TextSearchDialog.h"
#include "formats/DataFileOpening.h"
#include "formats/FormatConvertToKest.h"
#include "formats/NativeTextResidues.h"
#include "formats/ui/FormatConvertOptDlg.h"
#include "shell/ActiveData.h"
#include "shell/GlobalPreferences.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// The caption comes back as shown, including the leading asterisk carried by a text with unsaved
// changes.
std::string TabText(int index) {
  return EditorForm()->PageControl1->tabText(index).toStdString();
}

// Lines are joined by "\n", and the final newline of a file does not appear: a file holding
// "hello\nworld\n" reads here as "hello\nworld".
std::string MemoText(int index) {
  return EditorForm()->InnerFormOfPage(index)->SynMemo1->toPlainText().toStdString();
}

TSynMemo* ActiveMemo() {
  return EditorForm()->ActiveInnerForm()->SynMemo1;
}

// The caret as the status bar shows it.
std::string Caret() {
  return EditorForm()->StatusPanels[0]->text().toStdString();
}

// Searches the whole log for an exact match of text or caption. An entry from an earlier step
// matches too, so a test that repeats an action clears the log in between.
bool Shown(const std::string& kind, const std::string& text) {
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == kind && (s.Text == text || s.Caption == text)) return true;
  return false;
}

fs::path WriteLines(const fs::path& file, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  test::WriteFileBytes(file, text);
  return file;
}

// The text must match exactly, with the ampersand of the mnemonic. Gives null when nothing
// matches, so callers check the result before they use it.
QAction* FindItem(const QList<QAction*>& actions, const QString& text) {
  for (QAction* a : actions)
    if (a->text() == text) return a;
  return nullptr;
}

// Opens the menus of the path from the menu bar and clicks its last item.
void ClickMenuPath(QMainWindow& window, const QStringList& path) {
  QMenuBar* bar = window.menuBar();
  // A failed ASSERT in this helper returns from the helper only; the calling test goes on and
  // fails at its own checks.
  QAction* top = FindItem(bar->actions(), path[0]);
  ASSERT_NE(top, nullptr) << path[0].toStdString();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
  QMenu* menu = top->menu();
  // The popup has to be on screen before its items are clicked, since the click goes to the
  // position of an item inside it.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return menu->isVisible(); }));
  for (int i = 1; i < path.size(); ++i) {
    QAction* item = FindItem(menu->actions(), path[i]);
    ASSERT_NE(item, nullptr) << path[i].toStdString();
    ASSERT_TRUE(item->isEnabled()) << path[i].toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    // An item with a submenu opens it rather than running a command, so the search for the next
    // part of the path moves down into that submenu.
    if (item->menu()) {
      menu = item->menu();
      ASSERT_TRUE(test::ProcessEventsUntil([&] { return menu->isVisible(); }));
    }
  }
}

// Answers the next save dialog with the file, or cancels it when the file is empty; records what it proposed.
void AnswerSaveDialog(const fs::path& file, std::string* proposed = nullptr) {
  // The callback runs after this function has returned, so the path is captured by value. The
  // string behind the pointer is not copied and must outlive the dialog.
  test::WhenModal<QFileDialog>([file, proposed](QFileDialog* d) {
    if (proposed) *proposed = d->selectedFiles().value(0).toStdString();
    if (file.empty()) {
      d->reject();
      return;
    }
    d->selectFile(QString::fromStdString(file.string()));
    // Queued so that the dialog closes from the event loop after the callback has returned. The
    // slot is called by name because QFileDialog declares accept as protected.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
}

// Questions with the caller's buttons are answered from the script as well.
class TEditorTestUI : public test::TScriptedQtUI {
 public:
  // Handing the question to the recording UI puts it in the log and takes its result from the
  // queued answers, so no real dialog blocks the test.
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult,
                  int helpContext = 0) override {
    return RecordingUI().QuestionDlg(caption, msg, type, buttons, defaultResult, helpContext);
  }
};

// Members are built in the order of declaration and destroyed in reverse, so the scripted UI
// exists before the owner window and outlives it.
class EditorFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    RegisterTextEditor(&FOwner);
    FDir = test::MakeTempDir("editor");
  }
  void TearDown() override {
    // The form goes first, while the editor is still registered with its owner.
    Discard();
    UnregisterTextEditor();
    RecordingUI().Clear();
  }
  // Closes the editor without a question.
  static void Discard() {
    // Tests may discard the editor midway or close it themselves, and TearDown calls this again.
    // That works because EditorForm() is null once the form is gone.
    if (!EditorForm()) return;
    // With every document marked unmodified, no text is left that would need a question about
    // saving.
    for (int i = 0; i < EditorForm()->PageCount(); ++i)
      EditorForm()->InnerFormOfPage(i)->SynMemo1->document()->setModified(false);
    delete EditorForm();
  }
  // Keys go to the memo of the active tab, so a tab must be open. A '\r' in the text acts as
  // Enter: "hello\rworld" gives two lines.
  static void Type(const QString& text) { QTest::keyClicks(ActiveMemo(), text); }
  TEditorTestUI FUI;
  QMainWindow FOwner;
  fs::path FDir;
};

TEST_F(EditorFormTest, FilesAndTextsOpenInTabs) {
  const fs::path file = WriteLines(FDir / "ten.txt", 10);
  ASSERT_TRUE(OpenFileInEditor(file.string(), 1000, 3));
  TEditorForm* editor = EditorForm();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->PageCount(), 1);
  EXPECT_EQ(TabText(0), "ten.txt");
  EXPECT_FALSE(editor->ActiveInnerForm()->Modified());
  EXPECT_EQ(Caret(), "10 : 3");
  // The same file again: its tab, with the caret moved.
  ASSERT_TRUE(OpenFileInEditor(file.string(), 2, 100));
  EXPECT_EQ(editor->PageCount(), 1);
  EXPECT_EQ(Caret(), "2 : 7");
  EXPECT_FALSE(OpenFileInEditor((FDir / "missing.txt").string()));
  EXPECT_EQ(editor->PageCount(), 1);

  const TStringList lines{"first", "second"};
  // The asterisk in the caption opens the text as already modified. It is not part of the name:
  // ShortName, StringListIsOpen and CloseStringListTab work with plain "Log".
  ASSERT_TRUE(OpenStringListInEditor(&lines, "*Log"));
  EXPECT_EQ(editor->PageCount(), 2);
  EXPECT_EQ(TabText(1), "*Log");
  EXPECT_EQ(editor->ActiveInnerForm()->ShortName, "Log");
  EXPECT_TRUE(editor->ActiveInnerForm()->Modified());
  EXPECT_EQ(MemoText(1), "first\nsecond");
  EXPECT_TRUE(StringListIsOpen("Log"));
  EXPECT_FALSE(StringListIsOpen("ten"));

  // Closing the text by its caption asks about its changes.
  RecordingUI().QueueAnswer(mrNo);
  EXPECT_TRUE(CloseStringListTab("Log"));
  EXPECT_TRUE(Shown("dialog", "Save changes to 'Log'?"));
  EXPECT_FALSE(StringListIsOpen("Log"));
  EXPECT_EQ(editor->PageCount(), 1);
}

TEST_F(EditorFormTest, MainWindowOpensTextFilesAndDamagedNexusFilesAtTheFault) {
  InstallDataFileOpener();
  TKestForm form(QStringList{"kest"});
  // Makes the real main window the owner for this test. The form is a local that dies before
  // TearDown, which is why FOwner is registered again at the end.
  RegisterTextEditor(&form);
  form.show();
  form.AnalyzeBtnClick();
  auto openByMenu = [&](const fs::path& file) {
    bool chosen = false;
    test::WhenModal<QFileDialog>([file, &chosen](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
      chosen = true;
    });
    form.Action("OpenFileAction")->trigger();
    // Waits until the dialog was answered, no modal window is left and the file has a tab.
    // EditorForm() is tested before it is used because the first file opened is what creates the
    // editor.
    test::ProcessEventsUntil([&] {
      return chosen && !QApplication::activeModalWidget() && EditorForm() &&
             EditorForm()->IndexOfFile(file.string()) >= 0;
    });
  };
  const fs::path text = WriteLines(FDir / "notes.txt", 3);
  openByMenu(text);
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_EQ(EditorForm()->PageCount(), 1);
  // Opening the same file again must find its tab instead of adding a second one.
  openByMenu(text);
  EXPECT_EQ(EditorForm()->PageCount(), 1);

  // The END of the data block lacks its semicolon: the reader notices at the next block.
  const fs::path nexus = FDir / "damaged.nex";
  test::WriteFileBytes(nexus,
                       "#NEXUS\nbegin data;\n  dimensions ntax=2 nchar=4;\n  format datatype=dna;\n"
                       "  matrix\n  a ACGT\n  b ACGT\n  ;\nend\nbegin trees;\n  tree t = (a,b);\nend;\n");
  openByMenu(nexus);
  ASSERT_GE(EditorForm()->IndexOfFile(nexus.string()), 0);
  EXPECT_EQ(EditorForm()->PageCount(), 2);
  std::string error;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "error") error = s.Text;
  // The message must start with the file's path and ": ", followed by the position. The numbers
  // are parsed from behind that prefix and then compared with the caret, so message and caret have
  // to name the same place.
  int line = 0, column = 0;
  const std::string named = nexus.string() + ": ";
  ASSERT_EQ(error.rfind(named, 0), 0u) << error;
  ASSERT_EQ(std::sscanf(error.c_str() + named.size(), "Line %d, Column %d", &line, &column), 2) << error;
  // The unfinished "end" is the ninth line of the text, so the reader cannot notice the fault any
  // earlier.
  EXPECT_GE(line, 9);
  EXPECT_EQ(Caret(), std::to_string(line) + " : " + std::to_string(column));
  // Removes the tabs opened so far, so that the single untitled page expected next can only come
  // from the menu command.
  Discard();

  // The main window's own commands reach the editor.
  QMenu* fileMenu = FindItem(form.menuBar()->actions(), "&File")->menu();
  ASSERT_NE(FindItem(fileMenu->actions(), "&Edit a Text File"), nullptr);
  FindItem(fileMenu->actions(), "&Edit a Text File")->trigger();
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_EQ(EditorForm()->PageCount(), 1);
  EXPECT_EQ(TabText(0), "*Untitled");
  bool converterShown = false;
  test::WhenModal<TFormatConvertOptDlg>([&](TFormatConvertOptDlg* d) {
    converterShown = true;
    QTest::mouseClick(d->ToolButton2, Qt::LeftButton);
  });
  ASSERT_NE(FindItem(fileMenu->actions(), "&Convert File Format to Kest"), nullptr);
  FindItem(fileMenu->actions(), "&Convert File Format to Kest")->trigger();
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return converterShown; }));
  Discard();
  ActiveData().CloseActiveData();
  RegisterTextEditor(&FOwner);
}

// Fixture is the path below the test data and also the stem of the ".expected" file. InputName is
// the name the copy gets, and its extension decides the format the dialog selects: clustalw.gcg is
// copied as clustalw.msf to be taken for gm_MSF.
struct TConvertCase {
  const char* Fixture;
  const char* InputName;
  TImportFormatType Format;
};

TEST_F(EditorFormTest, ConvertByMenuWritesWhatTheConverterWrites) {
  const TConvertCase cases[] = {{"foreign/clustalw.aln", "clustalw.aln", gm_ALN},
                                {"foreign/clustalw.phylip", "clustalw.phylip", gm_PHYLIP},
                                {"foreign/clustalw.gcg", "clustalw.msf", gm_MSF},
                                {"foreign/muscle.fasta", "muscle.fasta", gm_FASTA}};
  // With false the window opens without a tab; the tests that pass true get an untitled one they
  // can type into.
  FindTextEditorWindow(false);
  for (const TConvertCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrYes);  // interleaved, when asked
    const fs::path input = FDir / c.InputName;
    fs::copy_file(test::DataPath(c.Fixture), input, fs::copy_options::overwrite_existing);
    const fs::path target = FDir / (std::string(c.InputName) + ".kst");
    int chosen = -1;
    test::WhenModal<TFormatConvertOptDlg>([&](TFormatConvertOptDlg* d) {
      d->FileNameEdit->clear();
      QTest::keyClicks(d->FileNameEdit, QString::fromStdString(input.string()));
      // Read after the name has been typed, because the selection follows the typed extension. The
      // index is compared directly with the enum, so the entries of the box must keep the order of
      // TImportFormatType.
      chosen = d->FormatCbx->currentIndex();
      // The save dialog opens as a result of the click below, so its answer must be in place
      // before it.
      AnswerSaveDialog(target);
      QTest::mouseClick(d->ToolButton3, Qt::LeftButton);
    });
    ClickMenuPath(*EditorForm(), {"&Utilities", "Convert to KEST Format"});
    ASSERT_TRUE(test::ProcessEventsUntil([] {
      return Shown("message",
                   "File conversion complete.  Please note that a data file may not be in the exact format "
                   "that KEST expects for importing. Therefore, you must check the converted results "
                   "carefully on the screen before proceeding further.");
    })) << RecordingUI().LastText();
    EXPECT_EQ(chosen, c.Format);
    // Runs the same conversion without the window. The file saved through the menu must equal its
    // output byte for byte, with a newline after each line.
    TFormatConvertToKest alone(input.string());
    alone.LoadIfEmpty();
    alone.ImportFormat = c.Format;
    // This second run may ask about interleaving too, and the answer queued above can already be
    // used up.
    RecordingUI().QueueAnswer(mrYes);
    ASSERT_NE(alone.Convert(), nullptr);
    std::string expected;
    for (const std::string& l : alone.OutputLines) expected += l + "\n";
    EXPECT_EQ(test::ReadFileBytes(target), expected);
    // Comparing the two runs would miss an error common to both, so the written file is also read
    // back and its rows checked against the stored expectation.
    TStringList written;
    written.LoadFromFile(target.string());
    EXPECT_EQ(test::NativeReaderRows(written), test::ExpectedRows(std::string(c.Fixture) + ".expected"));
    // The written file is open in the editor.
    EXPECT_GE(EditorForm()->IndexOfFile(target.string()), 0);
  }
}

TEST_F(EditorFormTest, ConvertKeepsUnsavedTextAndNamesItsRefusals) {
  const fs::path input = FDir / "clustalw.aln";
  fs::copy_file(test::DataPath("foreign/clustalw.aln"), input);
  OpenFileInEditor(input.string());
  // A save dialog comes only for a conversion that succeeded: saveAs empty cancels it; no answer, none comes.
  auto convert = [&](const std::string& typed, const std::optional<fs::path>& saveAs,
                     const std::string& expectedMessage, int overwriteAnswer = mrNone) {
    RecordingUI().Clear();
    if (overwriteAnswer != mrNone) RecordingUI().QueueAnswer(overwriteAnswer);
    // The dialog proposes the file of the active tab. Earlier conversions add tabs behind it, so
    // the input's tab is brought forward each time.
    EditorForm()->PageControl1->setCurrentIndex(0);
    bool asked = false;
    test::WhenModal<TFormatConvertOptDlg>([&](TFormatConvertOptDlg* d) {
      asked = true;
      // The active tab's file is proposed.
      EXPECT_EQ(d->GetFileName(), input.string());
      // An empty name means that the proposed one is converted as it stands.
      if (!typed.empty()) {
        d->FileNameEdit->clear();
        QTest::keyClicks(d->FileNameEdit, QString::fromStdString(typed));
      }
      // Tests whether a value is present, not whether the path is empty: fs::path() still installs
      // an answer, one that cancels, while std::nullopt installs none.
      if (saveAs) AnswerSaveDialog(*saveAs);
      QTest::mouseClick(d->ToolButton3, Qt::LeftButton);
    });
    EditorForm()->ConvertAction->trigger();
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return asked && Shown("message", expectedMessage); }))
        << typed << ": " << RecordingUI().LastText();
  };
  const std::string complete =
      "File conversion complete.  Please note that a data file may not be in the exact format that KEST "
      "expects for importing. Therefore, you must check the converted results carefully on the screen before "
      "proceeding further.";
  // A cancelled save leaves the text in a new unsaved tab.
  convert("", fs::path(), complete);
  ASSERT_EQ(EditorForm()->PageCount(), 2);
  // The proposed name keeps the stem of the input and takes the new extension; the asterisk shows
  // that nothing was saved.
  EXPECT_EQ(TabText(1), "*clustalw.kst");
  const std::string converted = MemoText(1);
  EXPECT_EQ(converted.substr(0, 6), "#Kest\n");

  // An existing target is overwritten only on Yes; on No the text stays in a tab.
  const fs::path target = FDir / "existing.kst";
  test::WriteFileBytes(target, "old\n");
  convert("", target, complete, mrNo);
  EXPECT_TRUE(Shown("dialog", "Overwrite File?"));
  EXPECT_EQ(test::ReadFileBytes(target), "old\n");
  EXPECT_EQ(EditorForm()->PageCount(), 3);
  convert("", target, complete, mrYes);
  // The memo text lacks the newline that ends the last line in the file, so it is added for the
  // comparison.
  EXPECT_EQ(test::ReadFileBytes(target), converted + "\n");
  EXPECT_GE(EditorForm()->IndexOfFile(target.string()), 0);

  // This file does not exist either, yet the message is about its type: the extension is judged
  // before the file is looked for. The next case has a known extension and so gets as far as the
  // missing file.
  convert((FDir / "x.zzz").string(), std::nullopt, "Unknown input file type to import.");
  const std::string missing = (FDir / "missing.aln").string();
  convert(missing, std::nullopt, "File [" + missing + "] doesn't exist!");
}

TEST_F(EditorFormTest, SequenceUtilitiesReplaceExactlyTheSelection) {
  struct TCase {
    QStringList Menu;
    QString Selected;
    QString Result;
  };
  const QString format = QStringLiteral("&Format Selected Sequence");
  // The reverse complement treats a line break as one more character of the selection: "AACG\nT"
  // reversed is "T\nGCAA", and its complement is "A\nCGTT", so the break moves from behind the
  // fourth letter to behind the first. When spaces are inserted the last group may be short, as in
  // "ACG TAC G".
  const TCase cases[] = {
      {{"&Utilities", format, "&Merge Multiple Lines"}, "AC\nGT", "ACGT"},
      {{"&Utilities", format, "&Remove Spaces/Digits"}, "10 acgt acgt 20", "acgtacgt"},
      {{"&Utilities", format, "Insert Spaces Every &3"}, "ACGTACG", "ACG TAC G"},
      {{"&Utilities", format, "Insert Spaces Every &10"}, "ACGTACGTACGT", "ACGTACGTAC GT"},
      {{"&Utilities", "&Reverse Complement"}, "AACG\nT", "A\nCGTT"},
  };
  FindTextEditorWindow(true);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Selected.toStdString());
    TSynMemo* memo = ActiveMemo();
    memo->clear();
    // The text is typed between "x[" and "]y", which must come out unchanged. Line breaks are
    // typed as Enter.
    Type("x[" + c.Selected.split('\n').join(QChar('\r')) + "]y");
    // From the start of the text two steps right pass "x[". Then one Shift+Right for each
    // character extends the selection, with a line break counting as one step.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Right);
    QTest::keyClick(memo, Qt::Key_Right);
    for (int i = 0; i < c.Selected.size(); ++i) QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
    ClickMenuPath(*EditorForm(), c.Menu);
    EXPECT_EQ(memo->toPlainText(), "x[" + c.Result + "]y");
  }
  // Without a selection the utilities are off.
  ActiveMemo()->moveCursor(QTextCursor::End);
  EXPECT_FALSE(EditorForm()->ReverseCompItem->isEnabled());
  EXPECT_FALSE(EditorForm()->FormatSelectedSequenceMenu->isEnabled());
}

TEST_F(EditorFormTest, ClosingAsksOnceForSeveralChangedTextsAndAbortKeepsThem) {
  LoadPreferencesFromPrivateFolder();
  // With this preference off, closing with two changed texts brings one question for the whole
  // window, and Abort leaves both tabs in place.
  SetGlobalPreference(kPrefCloseTextEditor, false, "false");
  const TStringList a{"alpha"}, b{"beta"};
  OpenStringListInEditor(&a, "*A");
  OpenStringListInEditor(&b, "*B");
  RecordingUI().QueueAnswer(mrAbort);
  EXPECT_FALSE(EditorForm()->close());
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_TRUE(Shown("custom", "Closing Editor"));
  EXPECT_EQ(EditorForm()->PageCount(), 2);
  EXPECT_EQ(MemoText(0), "alpha");
  EXPECT_EQ(MemoText(1), "beta");
  // The commands still follow the memo after the refused close.
  EXPECT_FALSE(EditorForm()->Closing);
  ActiveMemo()->selectAll();
  EXPECT_TRUE(EditorForm()->CutAction->isEnabled());

  // With the preference set only the texts' own questions come.
  RecordingUI().Clear();
  SetGlobalPreference(kPrefCloseTextEditor, true, "true");
  // One answer for each of the two changed texts.
  RecordingUI().QueueAnswer(mrNo);
  RecordingUI().QueueAnswer(mrNo);
  EXPECT_TRUE(EditorForm()->close());
  EXPECT_FALSE(Shown("custom", "Closing Editor"));
  EXPECT_TRUE(Shown("dialog", "Save changes to 'B'?"));
  EXPECT_TRUE(Shown("dialog", "Save changes to 'A'?"));
  ClosePreferences();
}

TEST_F(EditorFormTest, OneChangedTabIsAskedForEvenWhenAnotherIsActive) {
  const TStringList a{"alpha"};
  OpenStringListInEditor(&a, "*A");
  OpenFileInEditor(WriteLines(FDir / "plain.txt", 2).string());
  // The changed text is in the tab that is not active. Cancelling its question must keep the whole
  // window open, including the unchanged file.
  RecordingUI().QueueAnswer(mrCancel);
  EXPECT_FALSE(EditorForm()->close());
  EXPECT_TRUE(Shown("dialog", "Save changes to 'A'?"));
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_EQ(EditorForm()->PageCount(), 2);
}

TEST_F(EditorFormTest, SaveOfUntitledProposesATextFileAndReadsBack) {
  FindTextEditorWindow(true);
  Type("hello\rworld");
  const fs::path target = FDir / "saved.txt";
  std::string proposed;
  AnswerSaveDialog(target, &proposed);
  EditorForm()->SaveAction->trigger();
  EXPECT_EQ(fs::path(proposed).filename(), "Untitled.txt");
  EXPECT_EQ(test::ReadFileBytes(target), "hello\nworld\n");
  EXPECT_EQ(TabText(0), "saved.txt");
  EXPECT_FALSE(EditorForm()->ActiveInnerForm()->Modified());
  // Without this the file would still have its tab, and opening it would only show the memo again
  // instead of reading the disk.
  Discard();
  OpenFileInEditor(target.string());
  EXPECT_EQ(MemoText(0), "hello\nworld");
}

TEST_F(EditorFormTest, TheScreenshotSubmenusStayHiddenAndDisabledWithTheirThreeCommands) {
  FindTextEditorWindow(true);
  TEditorForm* e = EditorForm();
  QClipboard* clipboard = QApplication::clipboard();
  // A marker: triggering the hidden commands below must leave the clipboard as it is.
  clipboard->setText("kept");
  for (QMenu* submenu : {e->ScreenshotMenu, e->PopupScreenshotMenu}) {
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->title(), "Copy &Screenshot To Clipboard");
    EXPECT_FALSE(submenu->menuAction()->isVisible());
    EXPECT_FALSE(submenu->isEnabled());
    EXPECT_EQ(submenu->actions(),
              (QList<QAction*>{e->CopyBMPToClipAction, e->CopyWMFToClipAction, e->CopyEMFToClipAction}));
    EXPECT_EQ(submenu->property("helpContext").toInt(), 5026);
  }
  EXPECT_EQ(e->PopupScreenshotMenu->parent(), e->PopupMenu1);
  const std::vector<std::pair<QAction*, const char*>> items = {
      {e->CopyBMPToClipAction, "Bitmap Format"},
      {e->CopyWMFToClipAction, "Windows Metafile Format"},
      {e->CopyEMFToClipAction, "Enhanced Metafile Format"}};
  for (const auto& [a, caption] : items) {
    EXPECT_EQ(a->text(), caption);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->property("helpContext").toInt(), 5026);
    a->trigger();
  }
  EXPECT_EQ(clipboard->text(), "kept");
}

TEST_F(EditorFormTest, SavingOverAnExistingFileAsksTheProgramsOverwriteQuestion) {
  FindTextEditorWindow(true);
  Type("text");
  const fs::path existing = WriteLines(FDir / "existing.txt", 2);
  const std::string before = test::ReadFileBytes(existing);
  const fs::path fresh = FDir / "fresh.txt";
  QString title;
  test::WhenModal<QFileDialog>([&title, existing, fresh](QFileDialog* d) {
    title = d->windowTitle();
    // The refused overwrite brings up a second save dialog. Its answer is installed only when the
    // first dialog has finished, so that it meets the second one.
    QObject::connect(d, &QDialog::finished, [fresh] { AnswerSaveDialog(fresh); });
    d->selectFile(QString::fromStdString(existing.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  RecordingUI().QueueAnswer(mrNo);
  ClickMenuPath(*EditorForm(), {"&File", "&Save"});
  EXPECT_EQ(title, "Please specify a file to save to");
  EXPECT_TRUE(Shown("dialog", "The specified file already exists. Shall we overwrite it?"));
  // The refused file must keep its bytes, and the text goes to the second choice alone.
  EXPECT_EQ(test::ReadFileBytes(existing), before);
  EXPECT_EQ(test::ReadFileBytes(fresh), "text\n");
  EXPECT_EQ(TabText(0), "fresh.txt");
}

TEST_F(EditorFormTest, RecentFilesSurviveARestartAndAMissingOneLeaves) {
  const fs::path file = WriteLines(FDir / "recent.txt", 2);
  OpenFileInEditor(file.string());
  // Deleting the form and opening a new one stands for a restart, so the entry found below has to
  // come from what was stored.
  Discard();
  FindTextEditorWindow(false);
  QAction* item = FindItem(EditorForm()->ReopenMenu->actions(), QString::fromStdString(file.string()));
  ASSERT_NE(item, nullptr);
  // Removed only after the entry was found, so that choosing it meets a file that has gone.
  fs::remove(file);
  ClickMenuPath(*EditorForm(), {"&File", "Reopen", QString::fromStdString(file.string())});
  EXPECT_TRUE(Shown("message", "Uh oh! Cannot find the file specified: " + file.string()));
  // The condition is never true; the call just lets pending events run until its limit before the
  // menu is examined again.
  test::ProcessEventsUntil([] { return false; }, 20);
  EXPECT_EQ(FindItem(EditorForm()->ReopenMenu->actions(), QString::fromStdString(file.string())), nullptr);
  EXPECT_EQ(EditorForm()->PageCount(), 0);
  Discard();
  // Nothing keeps the gone file for the next start.
  const std::string store = GetPrivateFilePath(kEditorMruFile);
  TStringList stored;
  // The store need not exist. The list then stays empty and the name is not found, which is the
  // result wanted.
  if (fs::exists(store)) stored.LoadFromFile(store);
  EXPECT_EQ(stored.IndexOf(file.string()), -1);
}

TEST_F(EditorFormTest, AFileTooLargeForMemoryIsRefusedBeforeReading) {
  // A hundred lines make 792 bytes: 9 of 7, 90 of 8 and one of 9. That is less than the 1000
  // reported as available, so the refusal shows that the editor wants more memory than the bare
  // size of the file.
  const fs::path file = WriteLines(FDir / "big.txt", 100);
  SetAvailablePhysicalMemoryQuery([] { return int64_t{1000}; });
  OpenFileInEditor(file.string());
  // An empty function withdraws the substitute, which would otherwise still be in force for later
  // tests.
  SetAvailablePhysicalMemoryQuery({});
  EXPECT_TRUE(
      Shown("error", "The file you are trying to open is too large for KESTs text editor to handle."));
  EXPECT_EQ(EditorForm()->PageCount(), 0);
}

TEST_F(EditorFormTest, TheOwnerStaysWhileAChangedTextIsKept) {
  FOwner.show();
  const TStringList lines{"keep me"};
  OpenStringListInEditor(&lines, "*Log");
  RecordingUI().QueueAnswer(mrCancel);
  // Closing the owner puts the question about the editor's text, and Cancel there must stop the
  // owner from closing as well.
  EXPECT_FALSE(FOwner.close());
  EXPECT_TRUE(Shown("dialog", "Save changes to 'Log'?"));
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_EQ(MemoText(0), "keep me");
  RecordingUI().QueueAnswer(mrNo);
  EXPECT_TRUE(FOwner.close());
}

TEST_F(EditorFormTest, GoToLineFindAndTheStatusBar) {
  OpenFileInEditor(WriteLines(FDir / "lines.txt", 9).string());
  EXPECT_EQ(Caret(), "1 : 1");
  EXPECT_EQ(EditorForm()->StatusPanels[1]->text(), "");
  EXPECT_EQ(EditorForm()->StatusPanels[2]->text(), "Insert");
  // Blanks around the number are accepted.
  RecordingUI().QueueInput(" 7 ");
  EditorForm()->GoToLineAction->trigger();
  EXPECT_TRUE(Shown("input", "Go To Line"));
  EXPECT_EQ(Caret(), "7 : 1");
  // The file has nine lines, so 99 goes to the last one.
  RecordingUI().QueueInput("99");
  EditorForm()->GoToLineAction->trigger();
  EXPECT_EQ(Caret(), "9 : 1");
  RecordingUI().QueueInput("seven");
  EditorForm()->GoToLineAction->trigger();
  EXPECT_EQ(RecordingUI().LastText(), "\"seven\" is an invalid integer");
  QTest::keyClick(ActiveMemo(), Qt::Key_End);
  Type("x");
  EXPECT_EQ(Caret(), "9 : 8");
  EXPECT_EQ(EditorForm()->StatusPanels[1]->text(), "modified");
  EXPECT_EQ(TabText(0), "*lines.txt");
  QTest::keyClick(ActiveMemo(), Qt::Key_Insert);
  EXPECT_EQ(EditorForm()->StatusPanels[2]->text(), "Overwrite");

  // Find starts from the word at the caret.
  QTest::keyClick(ActiveMemo(), Qt::Key_Home);
  EditorForm()->FindAction->trigger();
  auto* dialog = EditorForm()->findChild<TTextSearchDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->SearchText(), "line");
  dialog->close();
}

TEST_F(EditorFormTest, Screenshot) {
  OpenFileInEditor(test::DataPath("foreign/clustalw.aln").string(), 12, 5);
  const TStringList log{"Run log", "  step 1: read", "  step 2: converted"};
  OpenStringListInEditor(&log, "*Log");
  // Opening the log made its tab the active one; the caret and the typed blank belong to the first
  // tab.
  EditorForm()->PageControl1->setCurrentIndex(0);
  EXPECT_EQ(Caret(), "12 : 5");
  // The change stays in the memo. It is never saved, so the test data file keeps its content.
  Type(" ");
  EXPECT_EQ(TabText(0), "*clustalw.aln");
  EXPECT_EQ(EditorForm()->StatusPanels[1]->text(), "modified");
  test::SaveScreenshot(EditorForm(), "text_editor");
}

}  // namespace
}  // namespace kest
