// The Data button's menu of the main window, clicked as a user would: genetic code, taxa and groups,
// export and the concatenation of a folder of alignments.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "app/KestMainForm.h"
#include "core/KESTThread.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/SelectGeneticCodeDlg.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "shell/ActiveData.h"
#include "shell/OpenDataFile.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

// Drives the Data button's drop-down and checks the recorded messages and the state of the active
// data afterwards. The fixture shows the form in analyze mode with no data, and tests that need
// data load them through OpenNucleotides. Answers to questions are queued, and dialog handlers set
// up, before the click that needs them. The message list leaves out the "wait" entries, so
// progress notices don't upset an exact comparison.
std::vector<std::string> Texts() {
  std::vector<std::string> out;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "wait") out.push_back(s.Text);
  return out;
}

void ClickDropDown(TKestForm& form, const char* button, const QString& caption) {
  test::ClickDropDown(form.findChild<QToolButton*>(QString::fromLatin1(button)), caption);
}

class MainFormDataMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallDataFileOpener();
    RegisterTaxaGpsDlg();
    Form.show();
    // Analyze mode is needed here, since the Data button is disabled in prototyper mode.
    Form.AnalyzeBtnClick();
  }
  void TearDown() override {
    // The form still exists at this point, as the fixture's members are destroyed only after
    // TearDown.
    ActiveData().CloseActiveData();
    RegisterDataWindowFactory(adoTaxaGpsDlg, nullptr);
    RecordingUI().Clear();
  }
  void OpenNucleotides() {
    ASSERT_TRUE(DoOpenDataFile(test::DataPath("formats/native/biopython-sequential.kst").string(), false));
    ASSERT_TRUE(ActiveData().HasActiveSequenceData());
    // Drops whatever opening the file logged, so a test sees only the messages of its own
    // commands.
    RecordingUI().Clear();
  }
  // Declared before Form, so it is constructed first and outlives the form.
  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
};

// Ticks the code of that name on its check mark, then OK or Cancel.
void ChooseCode(const QString& name, bool ok) {
  // Only sets up the handler; the caller's next menu click opens the dialog and runs it.
  test::WhenModal<TSelectGeneticCodeDlg>([name, ok](TSelectGeneticCodeDlg* dlg) {
    // value(0) gives a null pointer when no name matches, which the assertion then reports.
    QListWidgetItem* item = dlg->NamesLBx->findItems(name, Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    dlg->NamesLBx->scrollToItem(item);
    const QRect r = dlg->NamesLBx->visualItemRect(item);
    QTest::mouseClick(dlg->NamesLBx->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
    // Checked before either button, so a Cancel really discards a changed choice and not the code
    // the dialog opened with.
    ASSERT_EQ(dlg->GetCodeTableName(), name.toStdString());
    QTest::mouseClick(ok ? dlg->OkBtn : dlg->CancelBtn, Qt::LeftButton);
  });
}

TEST_F(MainFormDataMenu, GeneticCodeCancelledWritesTheStartingCodeBackAndOkStoresTheChoice) {
  // Without data the command says what it needs.
  ClickDropDown(Form, "DataBtn", "Select Genetic Code Table...");
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "Please load a sequence alignment in order to select a genetic code table"});

  OpenNucleotides();
  auto* data = ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData);
  const std::string standard = ActiveData().CodeTable();
  ASSERT_EQ(ActiveData().CodeTableName(), "Standard");
  // The dialog holds the yeast code when it is cancelled, so both the name and the table must be
  // back at Standard afterwards.
  ChooseCode("Yeast Mitochondrial", false);
  ClickDropDown(Form, "DataBtn", "Select Genetic Code Table...");
  EXPECT_EQ(ActiveData().CodeTableName(), "Standard");
  EXPECT_EQ(ActiveData().CodeTable(), standard);

  ChooseCode("Vertebrate Mitochondrial", true);
  ClickDropDown(Form, "DataBtn", "Select Genetic Code Table...");
  EXPECT_EQ(ActiveData().CodeTableName(), "Vertebrate Mitochondrial");
  EXPECT_NE(ActiveData().CodeTable(), standard);
  // The choice has to reach the sequence data object as well as the global active data.
  EXPECT_EQ(data->CodeTableName, "Vertebrate Mitochondrial");
  EXPECT_EQ(data->CodeTable, ActiveData().CodeTable());
  // The vertebrate mitochondrial code reads TGA as tryptophan and AGA as a stop (codon order TCAG).
  ASSERT_EQ(data->CodeTable.size(), 64u);
  // With T, C, A, G as 0 to 3, a codon's index is 16 * first + 4 * second + third: TGA is 0 + 12 +
  // 2 = 14.
  EXPECT_EQ(data->CodeTable[14], 'W');
  // AGA is 32 + 12 + 2 = 46.
  EXPECT_EQ(data->CodeTable[46], '*');
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MainFormDataMenu, TaxaAndGroupsAndExportNeedData) {
  ClickDropDown(Form, "DataBtn", "Select Taxa and Groups...");
  ClickDropDown(Form, "DataBtn", "Export Data...");
  // The result is not checked here; if a message is missing after the wait, the comparison below
  // fails and shows which.
  test::ProcessEventsUntil([] { return Texts().size() == 2; });
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Please load a data file to select taxa/groups.",
                                               "Nothing to export, as no data sets are active."}));

  OpenNucleotides();
  bool shown = false;
  test::WhenModal<TTaxaGpsDlg>([&shown](TTaxaGpsDlg* dlg) {
    shown = true;
    dlg->CloseFormActionExecute();
  });
  ClickDropDown(Form, "DataBtn", "Select Taxa and Groups...");
  // The flag proves that the dialog itself opened, which an empty message list alone would not.
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MainFormDataMenu, AFolderOfTwoFastaFilesBecomesTheConcatenatedActiveData) {
  const auto dir = test::MakeTempDir("concat-menu");
  // Both files name the same sequences, X and Y, so their rows can be joined by name: 10 sites
  // here and 5 in the next file.
  test::WriteFileBytes(dir / "a.fasta", ">X\nACGTACGTAC\n>Y\nTTGTACGTAC\n");
  test::WriteFileBytes(dir / "b.fas", ">X\nACGTA\n>Y\nACGTT\n");
  OpenNucleotides();
  // The open data must close first; then the folder, and the joined alignment's data-type questions.
  RecordingUI().QueueAnswer(mrYes);  // close the active data
  RecordingUI().QueueAnswer(mrYes);  // the joined sequences are nucleotides
  RecordingUI().QueueAnswer(mrNo);   // not protein-coding
  test::WhenModal<QFileDialog>([dir](QFileDialog* d) {
    d->setDirectory(QString::fromStdString(dir.string()));
    d->selectFile(QString::fromStdString(dir.string()));
    // Queued, so the folder is selected and the handler has returned before the dialog closes.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  ClickDropDown(Form, "DataBtn", "Open Multiple Files (concatenate)...");
  ASSERT_TRUE(test::ProcessEventsUntil([] { return !RecordingUI().Log().empty(); }));
  EXPECT_EQ(RecordingUI().Log()[0].Caption, "Close Active Data?");
  EXPECT_EQ(RecordingUI().Log()[0].Text, "The active data file must be closed first. Continue?");
  // Waits for the title and also for the self-freeing threads to reach zero, so that no worker is
  // still running when the data are read. On a timeout the recorded messages are printed.
  ASSERT_TRUE(test::ProcessEventsUntil(
      [] {
        return ActiveData().DataTitle() == "Concatenated alignments" &&
               TKESTThread::FreeOnTerminateCount() == 0;
      },
      10000))
      << ::testing::PrintToString(Texts());
  ASSERT_NE(D_InputSeqData(), nullptr);
  // 10 sites from the first file plus 5 from the second.
  EXPECT_EQ(D_InputSeqData()->NoOfSites, 15);
}

TEST_F(MainFormDataMenu, NoToClosingTheDataLeavesThemForTheConcatenation) {
  OpenNucleotides();
  RecordingUI().QueueAnswer(mrNo);
  ClickDropDown(Form, "DataBtn", "Open Multiple Files (concatenate)...");
  ASSERT_TRUE(test::ProcessEventsUntil([] { return !RecordingUI().Log().empty(); }));
  // One more pass of the event loop gives a wrongly queued follow-up question the chance to appear
  // before the messages are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_TRUE(ActiveData().HasActiveSequenceData());
  // The earlier data are still active under their own title, so the refusal stopped the command
  // before any joining.
  EXPECT_NE(ActiveData().DataTitle(), "Concatenated alignments");
}

}  // namespace
}  // namespace kest
