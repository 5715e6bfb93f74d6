/*
 * Tests the genetic code editor from two sides: the functions that map codons and amino acids to
 * list positions, and the dialog with its 64 lists, driven by simulated keys and clicks. A code
 * table goes in as 64 letters, is shown as list entries and is read back from them. The recording
 * interface collects the messages shown, so it is emptied before each dialog test.
 */
#include "data/ui/DefineNewGeneticCodeDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/GeneticCodeTables.h"
#include "core/ui/QtTestUI.h"
#include "data/GeneticCodeGrid.h"
#include "support/ModalDriver.h"

namespace kest {
namespace {

class DefineNewGeneticCodeDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { test::RecordingUI().Clear(); }
  test::TScriptedQtUI Ui;
};

TEST(GeneticCodeGrid, ListNumbersLettersAndEntries) {
  // The first row holds UUU, UCU, UAU, UGU; the next row starts with UUC.
  EXPECT_EQ(CodonListNumber(0), 1);
  // Codons are coded with the third base changing fastest, while the lists run second base first,
  // then third. Code 4 (UCU) is therefore list 2, and code 1 (UUC) opens the next row as list 5.
  EXPECT_EQ(CodonListNumber(4), 2);
  EXPECT_EQ(CodonListNumber(8), 3);
  EXPECT_EQ(CodonListNumber(12), 4);
  EXPECT_EQ(CodonListNumber(1), 5);
  EXPECT_EQ(CodonListNumber(63), 64);
  // List numbers start at 1, so slot 0 stays unused; 64 marked slots prove that no two codons
  // share a list.
  std::vector<bool> seen(65, false);
  for (int c = 0; c < 64; ++c) seen[static_cast<std::size_t>(CodonListNumber(c))] = true;
  EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), 64);
  const std::string letters = "*ARNDCQEGHILKMFPSTWYV";
  for (int i = 0; i < kAminoItemCount; ++i) {
    EXPECT_EQ(AminoLetterOfItemIndex(i), letters[static_cast<std::size_t>(i)]);
    EXPECT_EQ(AminoItemIndexOfLetter(letters[static_cast<std::size_t>(i)]), i);
  }
  // Letters without an entry, lower case included, fall back to entry 0, the stop.
  for (char other : {'X', 'B', 'a', '?'}) EXPECT_EQ(AminoItemIndexOfLetter(other), 0) << other;
  for (int out : {-1, 21, 99}) EXPECT_EQ(AminoLetterOfItemIndex(out), '*');
  EXPECT_STREQ(AminoItemCaptions()[13], "Met");
}

TEST_F(DefineNewGeneticCodeDlgTest, ListsFollowTheGridAndTheTable) {
  TDefineNewGeneticCodeDlg dlg;
  const char* codons[] = {"UUU", "UCU", "UAU", "UGU", "UUC"};
  const int codes[] = {0, 4, 8, 12, 1};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(dlg.findChild<QComboBox*>(QString("ComboBox%1").arg(i + 1)),
              dlg.Combos[static_cast<std::size_t>(codes[i])])
        << codons[i];
  ASSERT_EQ(dlg.Combos[0]->count(), 21);

  std::string table = StandardCodeTable();
  // X has no entry of its own, so the list shows the stop and the table read back holds '*' in its
  // place.
  table[5] = 'X';
  dlg.SetCodeTable(table);
  dlg.show();
  EXPECT_EQ(dlg.Combos[5]->currentText(), "***");
  EXPECT_EQ(dlg.Combos[0]->currentText(), "Phe");
  std::string expected = StandardCodeTable();
  expected[5] = '*';
  EXPECT_EQ(dlg.GetCodeTable(), expected);
  dlg.hide();

  // 63 letters are ignored: the lists keep what they showed.
  dlg.SetCodeTable(std::string(63, 'W'));
  dlg.show();
  EXPECT_EQ(dlg.GetCodeTable(), expected);
  test::Screenshot(dlg, "code_table_editor.png");
}

TEST_F(DefineNewGeneticCodeDlgTest, OkCleansTheNameOrStaysOpen) {
  struct TCase {
    const char* Typed;
    const char* Shown;
    bool Accepted;
  };
  // The cases cover dropped punctuation and outer blanks, a name with nothing left, and a long
  // name that ends up at 40 characters.
  const TCase cases[] = {{"  my code #2 ", "my code 2", true},
                         {"#!?.", "", false},
                         {"A very long name of a code table that goes on and on",
                          "A very long name of a code table that go", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    test::RecordingUI().Clear();
    TDefineNewGeneticCodeDlg dlg;
    dlg.show();
    dlg.NewTableNameEdit->clear();
    QTest::keyClicks(dlg.NewTableNameEdit, c.Typed);
    // Acceptance can then come only from the click that follows.
    dlg.setResult(QDialog::Rejected);
    QTest::mouseClick(dlg.ToolButton3, Qt::LeftButton);
    EXPECT_EQ(dlg.NewTableNameEdit->text().toStdString(), c.Shown);
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.Accepted);
    EXPECT_EQ(dlg.isVisible(), !c.Accepted);
    if (!c.Accepted)
      EXPECT_EQ(test::RecordingUI().LastText(), "Invalid Codon Table Name.  Try again!");
    else
      EXPECT_TRUE(test::RecordingUI().Log().empty());
  }
}

TEST_F(DefineNewGeneticCodeDlgTest, EscapeInAListRestoresItsEntry) {
  TDefineNewGeneticCodeDlg dlg;
  dlg.SetCodeTable(StandardCodeTable());
  dlg.show();
  // Keyboard focus needs an active window, and the list has to hold the focus before keys are sent
  // to it.
  QApplication::setActiveWindow(&dlg);
  QComboBox* box = dlg.Combos[0];
  box->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(box->currentText(), "Phe");
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(box, Qt::Key_Down);
  // Phe is entry 14, so two steps down pass Pro and reach Ser, entry 16.
  EXPECT_EQ(box->currentText(), "Ser");
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(box->currentText(), "Phe");
  EXPECT_TRUE(dlg.isVisible());
  QTest::keyClick(box, Qt::Key_Up);
  // Return confirms the entry in the list without closing the dialog; one step up from the
  // restored Phe is Met, entry 13.
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(box->currentText(), "Met");
  EXPECT_TRUE(dlg.isVisible());
}

}  // namespace
}  // namespace kest
