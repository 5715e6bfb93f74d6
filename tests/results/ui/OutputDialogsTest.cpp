// The export options dialog, the shared output-format question and the save-file prompts, by clicks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/ExcelWrite.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/IniPropStorage.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/TitleRoom.h"
#include "formats/GeneticCodeReports.h"
#include "results/MatrixExport.h"
#include "results/ui/OutputMatrixDlg.h"
#include "results/ui/SaveFilePrompts.h"
#include "results/ui/WriteOutputDlg.h"
#include "shell/RememberedFolder.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Shown compares whole strings, so this copy has to match the dialog's warning to the letter,
// including the carriage return and line feed between the two sentences.
const char* const kRowLimit =
    "Kest has a limit of 1,048,576 rows for worksheets and because your data exceeds this limit, it will be "
    "truncated.\r\nAlternatively, you may export this in CSV format so the data will not be truncated.";

// Looks through the whole log for an exact match, not only at the last entry. Once a message has
// been logged the answer stays true until Clear, so a check that something was not shown has to
// come before the step that shows it.
bool Shown(const std::string& text) {
  for (const auto& s : test::RecordingUI().Log())
    if (s.Text == text) return true;
  return false;
}

// The recording log outlives a single test, so SetUp empties it. The scripted UI is a member
// because it must stand in from before SetUp until after TearDown, which is the lifetime gtest
// gives a fixture object.
class OutputDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::RecordingUI().Clear(); }
  test::TScriptedQtUI FUI;
};

TEST_F(OutputDialogsTest, ExportOptionsFollowTheFormatAndWarnOfTheRowLimit) {
  {
    TOutputMatrixDlg dlg;
    // The sizes are chosen to fall on both sides of the limit. Laid out as a matrix, 2,000 rows
    // are far below 1,048,576. Laid out as one column, even the 1,999,000 pairs of a triangle are
    // too many, so the warning is expected only once "Column" is chosen.
    dlg.NoOfRows = 2000;
    dlg.NoOfColumns = 2000;
    dlg.Prepare();
    test::ChooseWithKeys(dlg.OutputFormatComboBox, "XLSX: MS Excel workbook (2007+)");
    EXPECT_FALSE(Shown(kRowLimit));
    test::ChooseWithKeys(dlg.TypeCombo, "Column");
    EXPECT_TRUE(Shown(kRowLimit));
    // Choosing this format overrides the "Column" picked just before: the type goes back to
    // "Matrix" and is locked, and the options must agree with what the boxes show.
    test::ChooseWithKeys(dlg.OutputFormatComboBox, "Kest format");
    EXPECT_EQ(dlg.TypeCombo->currentText(), "Matrix");
    EXPECT_FALSE(dlg.TypeCombo->isEnabled());
    auto o = dlg.GetExportOptions();
    EXPECT_EQ(o->ExportFormat, defKest);
    EXPECT_FALSE(o->AsColumn);
    // A block as wide as the matrix, so that the columns are not split.
    EXPECT_EQ(o->ColumnsPerBlock, 2000);
    test::ChooseWithKeys(dlg.OutputFormatComboBox, "Unformatted text");
    // An empty file name is the expected answer for plain text, while CSV gets a generated one.
    // Only a part of that name and its extension are pinned, so the rest of it may vary.
    EXPECT_TRUE(dlg.GetExportOptions()->FileName.empty());
    test::ChooseWithKeys(dlg.OutputFormatComboBox, "CSV: Comma-Separated-Values");
    const std::string csv = dlg.GetExportOptions()->FileName;
    EXPECT_NE(fs::path(csv).filename().string().find("Kest-result"), std::string::npos);
    EXPECT_EQ(fs::path(csv).extension(), ".csv");
  }
  {
    // A single column leaves no layout to choose, so the type is fixed to "Column" and the side
    // and format boxes are off as well. The flags are set before Prepare, and the checks below
    // read the state it leaves.
    TOutputMatrixDlg dlg;
    dlg.AllowKestFormat = false;
    dlg.NoOfColumns = 1;
    dlg.SetHasStdErr(true);
    dlg.Prepare();
    EXPECT_EQ(dlg.OutputFormatComboBox->count(), 5);
    EXPECT_EQ(dlg.TypeCombo->currentText(), "Column");
    EXPECT_FALSE(dlg.TypeCombo->isEnabled());
    EXPECT_FALSE(dlg.MatrixSideComboBx->isEnabled());
    EXPECT_FALSE(dlg.MatrixFormatComboBx->isEnabled());
    // SetHasStdErr alone is enough to have the button checked, and the options follow the button
    // without a click.
    EXPECT_TRUE(dlg.StdErrBtn->isChecked());
    EXPECT_TRUE(dlg.GetExportOptions()->UseStdErr);
  }
}

// Gives each test a folder of its own as the remembered one and a newly installed dialog. Both are
// shared state outside the fixture, so TearDown releases the dialog and empties the remembered
// folder, or the next test would start from this one's choices.
class WriteOutputTest : public OutputDialogsTest {
 protected:
  void SetUp() override {
    OutputDialogsTest::SetUp();
    Dir = test::MakeTempDir("out");
    SetRememberedFolder(Dir.string());
    InstallWriteOutputDlg();
  }
  void TearDown() override {
    ReleaseWriteOutputDlg();
    SetRememberedFolder("");
  }
  // Sends a mouse event to the button instead of calling its slot, so a disabled button does not
  // react, just as for a user.
  static void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  fs::path Dir;
};

TEST_F(WriteOutputTest, DisplayAndSaveKinds) {
  std::string name = "ignored";
  // The handler has to be set before the prompt is called, because that call blocks in the modal
  // dialog until the handler closes it. The other tests here keep the same order.
  test::WhenModal<TWriteOutputDlg>([](TWriteOutputDlg* d) {
    test::ClickMark(d->DisplayOnlyBtn);
    test::ChooseWithKeys(d->SelectOutputCBx, "CSV: Comma-Separated-Values");
    // With display only, no name is typed in this dialog. The place comes from the save question
    // instead, whose answer is queued below.
    EXPECT_FALSE(d->selFilename->isEnabled());
    Click(d->OkBtn);
  });
  test::RecordingUI().QueueSaveFile((Dir / "shown").string());
  // The result joins the format with the chosen button: CSV with display gives EXCsvDisp. The old
  // name is replaced by the picked path, and ".csv" is added because "shown" has no extension.
  EXPECT_EQ(PromptUserWriteOutput(name, true, EXNone), EXCsvDisp);
  EXPECT_EQ(name, (Dir / "shown.csv").string());

  const std::string folder = Dir.string();  // no trailing separator
  test::WhenModal<TWriteOutputDlg>([folder](TWriteOutputDlg* d) {
    test::ClickMark(d->SaveToDiskRadioBtn);
    test::ChooseWithKeys(d->SelectOutputCBx, "XLSX: MS Excel workbook (2007+)");
    d->selDirectory->setText(QString::fromStdString(folder));
    d->selFilename->setText("matrix.xlsx");
    Click(d->OkBtn);
  });
  EXPECT_EQ(PromptUserWriteOutput(name, true, EXNone), EXXlsxSave);
  // The prompt puts the separator between folder and file name itself.
  EXPECT_EQ(name, folder + "/matrix.xlsx");

  // Cancelling leaves the name as it was.
  test::WhenModal<TWriteOutputDlg>([](TWriteOutputDlg* d) { Click(d->CancelBtn); });
  EXPECT_EQ(PromptUserWriteOutput(name, true, EXNone), EXNone);
  EXPECT_EQ(name, folder + "/matrix.xlsx");
}

TEST_F(WriteOutputTest, TheWholeTitleFits) {
  const QString program = QGuiApplication::applicationDisplayName();
  // Qt can add the display name to a window's title, which makes the title longer than the
  // dialog's own text. The name belongs to the whole application, so the old one is put back once
  // the dialog has closed.
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Kest12"));
  std::string name = "tree.txt";
  int width = 0, room = 0;
  test::WhenModal<TWriteOutputDlg>([&](TWriteOutputDlg* d) {
    // Both widths are taken while the dialog is open, since they depend on the shown window. They
    // are compared after the prompt returns.
    width = d->width();
    room = TitleRoom(d);
    Click(d->CancelBtn);
  });
  PromptUserWriteOutput(name, true, EXNone);
  QGuiApplication::setApplicationDisplayName(program);
  // Without this check a room of 0 would let the width comparison below pass for any dialog.
  EXPECT_GT(room, 0);
  EXPECT_GE(width, room);
}

TEST_F(WriteOutputTest, HelpOpensTheResultsFormatTopic) {
  std::vector<std::string> opened;
  // The opener is replaced by one that only notes the address, so no browser starts. The old
  // opener is put back before the checks, because the lambda refers to the local vector.
  THelpBrowserOpener old = SetHelpBrowserOpener([&](const std::string& path) { opened.push_back(path); });
  std::string name = "ignored";
  test::WhenModal<TWriteOutputDlg>([](TWriteOutputDlg* d) {
    // Help leaves the dialog open, so Cancel has to follow in the same handler or the prompt would
    // not return.
    Click(d->HelpBtn);
    Click(d->CancelBtn);
  });
  PromptUserWriteOutput(name, true, EXNone);
  SetHelpBrowserOpener(old);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], HelpPageAddress("Display_Results_in_XL_CSV_Text.htm"));
}

// Results that another program opens: each exporter asks where to save, proposing the remembered folder
// and its own name, writes there every digit, opens that file, writes nothing when the question is
// cancelled, and reports a file it cannot write.
TEST_F(WriteOutputTest, ResultsThatAreOpenedGoWhereTheUserSays) {
  // One third has no finite decimal form, so a value cut to a few digits, such as 0.3333, reads
  // back as a different double. The exact comparison further down therefore fails if digits are
  // lost.
  const double third = 1.0 / 3;
  // Arms the answer for one format question. Only the code table case calls it, as the other case
  // passes EXCsvDisp directly and no such dialog opens.
  const auto displayCsv = [] {
    test::WhenModal<TWriteOutputDlg>([](TWriteOutputDlg* d) {
      test::ClickMark(d->DisplayOnlyBtn);
      test::ChooseWithKeys(d->SelectOutputCBx, "CSV: Comma-Separated-Values");
      Click(d->OkBtn);
    });
  };
  // Proposed is the file name the save question must suggest inside the remembered folder, and Run
  // performs one complete export.
  struct Case {
    const char* What;
    const char* Proposed;
    std::function<void()> Run;
  };
  const std::vector<Case> cases = {
      {"code table report", "Code Table.csv",
       [&] {
         displayCsv();
         std::string name = "Code Table";
         const TExportType kind = PromptUserWriteOutput(name, true, EXText);
         // In the cancelled round the prompt gives EXNone, and returning here is what keeps the
         // report from being written.
         if (kind == EXNone) return;
         TExcelWrite sheet("Code Table");
         sheet.SetIsSpreadsheet(true);
         sheet.Add(third);
         sheet.WriteLine();
         DeliverReport(kind, name, TStringList{}, sheet, "Code Table");
       }},
      {"test result table", "tajima_neutrality_test.csv",
       [&] {
         TTajimaNeutralityTestExport e;
         e.Writer->Add(third);
         e.Writer->WriteLine();
         // The name is left empty, so the file name proposed in the save question has to come from
         // the exporter itself.
         std::string name;
         e.DoExport(EXCsvDisp, name);
       }},
  };
  std::vector<std::string> opened;
  // Takes the place of starting another program: it notes the file and reports success. It holds a
  // reference to the local vector, so it is removed at the end of the test.
  SetOpenFileWithDefaultAppHook([&opened](const std::string& f, std::string&) {
    opened.push_back(f);
    return true;
  });
  // An exporter may report a failure in the log or throw. Turning the exception into a logged
  // error lets the last round check both kinds in the same way.
  const auto run = [](const Case& c) {
    try {
      c.Run();
    } catch (const std::exception& e) {
      test::RecordingUI().ShowErrorMessage(e.what());  // as the windows around these exporters do
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A new folder for each case, so the check for an empty folder cannot be upset by a file the
    // previous case wrote.
    const fs::path dir = test::MakeTempDir("opened");
    SetRememberedFolder(dir.string());
    opened.clear();
    test::RecordingUI().Clear();

    // An empty answer stands for a cancelled save question.
    test::RecordingUI().QueueSaveFile("");
    run(c);
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(opened.empty());

    // Drops the entries of the cancelled round, so that log[0] below is the question of this
    // round.
    test::RecordingUI().Clear();
    test::RecordingUI().QueueSaveFile((dir / "picked").string());
    run(c);
    const auto log = test::RecordingUI().Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].Kind, "save");
    EXPECT_EQ(log[0].Text, (dir / c.Proposed).string());
    // The answer "picked" has no extension. The exporter adds ".csv", and the file it opens must
    // be the one it wrote.
    const fs::path file = dir / "picked.csv";
    EXPECT_EQ(opened, std::vector<std::string>{file.string()});
    std::ifstream in(file);
    std::string cell;
    std::getline(in, cell);
    EXPECT_EQ(std::stod(cell), third) << cell;

    opened.clear();
    test::RecordingUI().Clear();
    // The parent folder does not exist, so the file cannot be created. Nothing may be opened then,
    // and an error has to be logged.
    test::RecordingUI().QueueSaveFile((dir / "no such folder" / "t").string());
    run(c);
    EXPECT_TRUE(opened.empty());
    const auto failed = test::RecordingUI().Log();
    // The whole log is searched because the save question is recorded there too.
    EXPECT_TRUE(std::any_of(failed.begin(), failed.end(), [](const auto& s) { return s.Kind == "error"; }));
  }
  SetOpenFileWithDefaultAppHook(nullptr);
}

TEST_F(WriteOutputTest, TheSitesChoiceIsPreselectedAndTheAnswerKept) {
  std::string name = "composition";
  // The choice is stored outside the dialog as an index into its list, and it has to be set before
  // the prompt for the dialog to start from it.
  SetWriteOutputSiteChoice(2);
  // Stays at -1 if the handler never runs, so the comparison with 2 fails instead of passing by
  // accident.
  int shown = -1;
  test::WhenModal<TWriteOutputDlg>([&](TWriteOutputDlg* d) {
    shown = d->chosenSitesCBx->currentIndex();
    test::ClickMark(d->DisplayOnlyBtn);
    test::ChooseWithKeys(d->chosenSitesCBx, "Use only highlighted sites");
    Click(d->OkBtn);
  });
  // The second argument is false here because the sites panel is needed; the shared window test
  // below finds it hidden when true is passed.
  PromptUserWriteOutput(name, false, EXText);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(WriteOutputSiteChoice(), 1);
  // A cancelled question keeps the choice it was given.
  test::WhenModal<TWriteOutputDlg>([](TWriteOutputDlg* d) {
    test::ChooseWithKeys(d->chosenSitesCBx, "Use all sites");
    Click(d->CancelBtn);
  });
  EXPECT_EQ(PromptUserWriteOutput(name, false, EXText), EXNone);
  EXPECT_EQ(WriteOutputSiteChoice(), 1);
  // The stored choice outlives this test, so it is set back to 0.
  SetWriteOutputSiteChoice(0);
}

TEST_F(WriteOutputTest, NamesAreCheckedAndExistingFilesNeedAYes) {
  TWriteOutputDlg* dlg = WriteOutputDlg();
  // The format has to be in the list before the prompt opens, since the handler picks it by its
  // text.
  dlg->AddFormatOption(EXFasta);
  std::string name = "seqs";
  const std::string folder = Dir.string() + "/";
  // Puts a file in the way, so that accepting "seqs.fas" later raises the overwrite question.
  test::WriteFileBytes(Dir / "seqs.fas", ">a\nA\n");
  test::WhenModal<TWriteOutputDlg>([folder](TWriteOutputDlg* d) {
    test::ClickMark(d->SaveToDiskRadioBtn);
    test::ChooseWithKeys(d->SelectOutputCBx, "FASTA format");
    // The suggestion is built from the name passed in and the chosen format: "seqs" becomes
    // "seqs.fas", in the remembered folder with a trailing separator.
    EXPECT_EQ(d->selFilename->text(), "seqs.fas");
    EXPECT_EQ(d->selDirectory->text().toStdString(), folder);
    // Two names that must be refused, one with only two letters before the extension and one with
    // a colon, followed by one that must pass.
    d->selFilename->setText("ab.fas");
    EXPECT_FALSE(d->FileNameShownValid());
    d->selFilename->setText("a:bc.fas");
    EXPECT_FALSE(d->FileNameShownValid());
    d->selFilename->setText("seqs.fas");
    EXPECT_TRUE(d->FileNameShownValid());
    d->selDirectory->setText(QString::fromStdString(folder + "missing"));
    EXPECT_FALSE(d->DirectoryShownValid());
    Click(d->OkBtn);
    // A refused OK keeps the dialog open, so the same handler can correct the folder and try
    // again.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(test::RecordingUI().Log().back().Text,
              "Please provide a valid directory for writing the results");
    d->selDirectory->setText(QString::fromStdString(folder));
    // The answer is queued before the click because the question is asked and answered while the
    // click is handled. No returns to the dialog; only the Yes queued further down lets it close.
    test::RecordingUI().QueueAnswer(mrNo);
    Click(d->OkBtn);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(test::RecordingUI().Log().back().Text,
              "A file by this name already exists.\r\nWould you like to overwrite it?");
    test::RecordingUI().QueueAnswer(mrYes);
    Click(d->OkBtn);
  });
  EXPECT_EQ(PromptUserWriteOutput(name, false, EXNone), EXFastaSave);
  EXPECT_EQ(name, folder + "seqs.fas");

  // Removing the last entry's pair moves the selection up.
  dlg->RemoveFormatOption(EXFasta);
  // FASTA was removed first, so the text pair is now at the end and one of its entries is selected
  // when it goes. The selection must land on CSV and not be left empty.
  dlg->SelectOutputFormat(EXTextSave);
  dlg->RemoveFormatOption(EXText);
  EXPECT_EQ(dlg->SelectedFormatText(), "CSV: Comma-Separated-Values");
}

TEST_F(WriteOutputTest, ThePickerFillsFolderAndName) {
  std::string name;
  const fs::path target = Dir / "picked.csv";
  test::WhenModal<TWriteOutputDlg>([target](TWriteOutputDlg* d) {
    test::ClickMark(d->SaveToDiskRadioBtn);
    test::ChooseWithKeys(d->SelectOutputCBx, "CSV: Comma-Separated-Values");
    // The file picker opens on top of the first dialog, so its handler is set inside the outer
    // one, before the click that opens it.
    test::WhenModal<QFileDialog>([target](QFileDialog* f) {
      // This is the object name of the name field in Qt's own file dialog. A native system dialog
      // would not have the field, and the check below would then end the handler.
      auto* edit = f->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(target.string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    Click(d->FilePickBtn);
    // The picker returns a full path, which is split between the two fields. Joining them again on
    // OK must give the same path, as checked after the prompt.
    EXPECT_EQ(d->selFilename->text(), "picked.csv");
    Click(d->OkBtn);
  });
  EXPECT_EQ(PromptUserWriteOutput(name, true, EXCsvSave), EXCsvSave);
  EXPECT_EQ(fs::path(name), target);
}

TEST_F(WriteOutputTest, TheSaveChoiceAndThePickersPlaceComeBackInTheNextRun) {
  // This is not the remembered folder set in SetUp, so a picker that later opens here must have
  // taken the place from the stored choice.
  const fs::path picked = test::MakeTempDir("picked");
  const fs::path target = picked / "kept.csv";
  std::string name;
  test::WhenModal<TWriteOutputDlg>([target](TWriteOutputDlg* d) {
    test::ClickMark(d->SaveToDiskRadioBtn);
    test::ChooseWithKeys(d->SelectOutputCBx, "CSV: Comma-Separated-Values");
    test::WhenModal<QFileDialog>([target](QFileDialog* f) {
      auto* edit = f->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(target.string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    Click(d->FilePickBtn);
    Click(d->OkBtn);
  });
  // The second half relies on a choice that was accepted and stored, so the test stops here if
  // that failed.
  ASSERT_EQ(PromptUserWriteOutput(name, true, EXCsvSave), EXCsvSave);

  // A new dialog, as in the next run of the program: the stored choice, and the picker opens where the
  // last file was picked, proposing its name.
  ReleaseWriteOutputDlg();
  InstallWriteOutputDlg();
  const std::string ini = test::ReadFileBytes(GetPrivateFilePath(kSessionIniFile));
  EXPECT_NE(ini.find("[TWriteOutputDlg]"), std::string::npos);
  QString shownFolder, shownName;
  bool diskChecked = false;
  test::WhenModal<TWriteOutputDlg>([&](TWriteOutputDlg* d) {
    diskChecked = d->SaveToDiskRadioBtn->isChecked();
    // Both fields are emptied so that the picker cannot take its folder and file name from them.
    d->selFilename->clear();
    d->selDirectory->clear();
    test::WhenModal<QFileDialog>([&](QFileDialog* f) {
      shownFolder = f->directory().absolutePath();
      shownName = f->findChild<QLineEdit*>("fileNameEdit")->text();
      f->reject();
    });
    Click(d->FilePickBtn);
    Click(d->CancelBtn);
  });
  PromptUserWriteOutput(name, true, EXCsvSave);
  EXPECT_TRUE(diskChecked);
  EXPECT_EQ(fs::path(shownFolder.toStdString()), picked);
  EXPECT_EQ(shownName, "kept.csv");
}

// Uses the plain fixture because WriteOutputTest would install the dialog by itself. Here it has
// to come from the registered factory, and the prompt must find it through WriteOutputDlg.
TEST_F(OutputDialogsTest, TheDialogIsTheSharedWindowBehindThePrompt) {
  RegisterWriteOutputDlg();
  const std::vector<std::string> created = CreateSharedWindows();
  EXPECT_NE(std::find(created.begin(), created.end(), "TWriteOutputDlg"), created.end());
  ASSERT_NE(WriteOutputDlg(), nullptr);
  std::string name;
  test::WhenModal<TWriteOutputDlg>([](TWriteOutputDlg* d) {
    EXPECT_FALSE(d->SitesPanel->isVisible());
    QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
  });
  EXPECT_EQ(PromptUserWriteOutput(name, true, EXNone), EXNone);
  // Undoes both registrations, so that later tests find neither the window nor its factory.
  ReleaseWriteOutputDlg();
  RegisterSharedWindowFactory("TWriteOutputDlg", nullptr);
}

// Answers the save dialogs to come in turn: types each name and confirms, or cancels for an empty name.
void AnswerSaveDialogs(std::vector<std::string> names, QStringList* filters = nullptr,
                       QString* selected = nullptr) {
  // Ends the recursion: with no names left, no further dialog is expected.
  if (names.empty()) return;
  test::WhenModal<QFileDialog>([names, filters, selected](QFileDialog* f) {
    EXPECT_EQ(f->windowTitle(), "Please specify a file to save to");
    if (filters) *filters = f->nameFilters();
    if (selected) *selected = f->selectedNameFilter();
    // The next dialog opens within the same prompt call, before the test body gets control back,
    // so its handler is set while this one is still open. The filters are not passed on; they are
    // read from the first dialog only.
    AnswerSaveDialogs(std::vector<std::string>(names.begin() + 1, names.end()));
    if (names[0].empty()) {
      f->reject();
      return;
    }
    auto* edit = f->findChild<QLineEdit*>("fileNameEdit");
    edit->setText(QString::fromStdString(names[0]));
    QTest::keyClick(edit, Qt::Key_Return);
  });
}

TEST_F(OutputDialogsTest, SavePromptsConfirmOverwriting) {
  const fs::path dir = test::MakeTempDir("save");
  SetRememberedFolder(dir.string());
  const fs::path old = dir / "old.txt";
  test::WriteFileBytes(old, "x");
  std::string name = "preset";
  AnswerSaveDialogs({""});
  AskForSaveFileName(nullptr, name);
  // Cancelling clears the name here, unlike the output-format question, which leaves it alone.
  EXPECT_EQ(name, "");

  // An existing file, No, then a new file.
  const TStringList filters{"Text files = *.txt ", "All files=*"};
  QStringList shownFilters;
  QString selected;
  const std::string second = (dir / "new.txt").string();
  AnswerSaveDialogs({old.string(), second}, &shownFilters, &selected);
  // No asks for another file, which takes the second queued name. That file does not exist, so a
  // single answer is enough.
  test::RecordingUI().QueueAnswer(mrNo);
  AskForSaveFileName(&filters, name);
  EXPECT_EQ(name, second);
  EXPECT_EQ(shownFilters, (QStringList{"Text files (*.txt)", "All files (*)"}));
  EXPECT_EQ(selected, "Text files (*.txt)");
  EXPECT_EQ(test::RecordingUI().Log().back().Text, "That file exists. Shall we overwrite it?");

  // With a default: Cancel at the question gives up; Yes keeps the name.
  AnswerSaveDialogs({old.string()});
  // Cancel at the overwrite question ends the whole prompt with an empty name, and no second file
  // dialog follows.
  test::RecordingUI().QueueAnswer(mrCancel);
  AskForSaveFileNameWithDefault(old.string(), nullptr, name);
  EXPECT_EQ(name, "");
  EXPECT_EQ(test::RecordingUI().Log().back().Text,
            "The specified file already exists. Shall we overwrite it?");
  AnswerSaveDialogs({old.string()});
  test::RecordingUI().QueueAnswer(mrYes);
  AskForSaveFileNameWithDefault(old.string(), nullptr, name);
  EXPECT_EQ(name, old.string());
  SetRememberedFolder("");
}

}  // namespace
}  // namespace kest
