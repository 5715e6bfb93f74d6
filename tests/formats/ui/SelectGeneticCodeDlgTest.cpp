/*
 * Checks the genetic code window by clicking and typing in it, along with the text and workbook
 * reports. The fixture replaces the string list editor with a function that only stores the
 * caption and lines, so a view can be checked without another window. The names list carries two
 * separate states: the ticked row is the chosen table, while the current row is the one that Edit
 * and Delete work on. CodesLBx holds the codes in the same row order. The name editor is modal, so
 * its keystrokes are queued before the click that opens it.
 */
#include "formats/ui/SelectGeneticCodeDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/ExcelWrite.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/ui/QtTestUI.h"
#include "data/ui/DefineNewGeneticCodeDlg.h"
#include "formats/GeneticCodeReports.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"

namespace kest {
namespace {

class SelectGeneticCodeDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    // The function captures this, so it must not stay registered after the fixture is gone;
    // TearDown puts the former one back.
    FPreviousEditor =
        RegisterStringListEditorFactory([this](const TStringList& lines, const std::string& caption, bool) {
          EditorCaption = caption;
          EditorLines = lines;
          return true;
        });
  }
  void TearDown() override {
    RegisterStringListEditorFactory(FPreviousEditor);
    // Prompts set by the tests may capture their local variables, so none may be left for a later
    // test.
    SetWriteOutputPrompt(nullptr);
  }
  // Ten pixels from the left edge falls on the check box, so a click there ticks the row.
  static QPoint CheckPoint(QListWidget* list, int row) {
    const QRect r = list->visualItemRect(list->item(row));
    return QPoint(r.left() + 10, r.center().y());
  }
  // The centre of the row lies off the check box, so a click there makes the row current and
  // leaves the ticks alone.
  static QPoint TextPoint(QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
  }
  static int Ticks(const TSelectGeneticCodeDlg& dlg) {
    int n = 0;
    for (int i = 0; i < dlg.Count(); ++i) n += dlg.NamesLBx->item(i)->checkState() == Qt::Checked;
    return n;
  }
  // Without an exact match value(0) is a null item, and the row is then -1.
  static int RowOf(const TSelectGeneticCodeDlg& dlg, const QString& name) {
    return dlg.NamesLBx->row(dlg.NamesLBx->findItems(name, Qt::MatchExactly).value(0));
  }
  // Types a name into the editor when it shows and presses its OK button.
  static void TypeAndOk(const std::string& name) {
    // This only arms the driver, so it must be called before the click that opens the editor. The
    // name is captured by value because the callback runs after this function has returned.
    test::WhenModal<TDefineNewGeneticCodeDlg>([name](TDefineNewGeneticCodeDlg* editor) {
      // Without this the keys would be added to any name already in the box.
      editor->NewTableNameEdit->clear();
      QTest::keyClicks(editor->NewTableNameEdit, QString::fromStdString(name));
      QTest::mouseClick(editor->ToolButton3, Qt::LeftButton);
    });
  }

  test::TScriptedQtUI Ui;
  std::string EditorCaption;
  TStringList EditorLines;

 private:
  TStringListEditorFactory FPreviousEditor;
};

TEST(GeneticCodeReports, FindCodeTableNameIgnoresCaseBlanksAndUnderscores) {
  const std::vector<std::string> names = {"Standard", "Vertebrate Mitochondrial", "Vertebrate_Mitochondrial"};
  // Entries 1 and 2 are equal once case, blanks and underscores are ignored, and the first match
  // wins. With entry 1 left out, as in the next check, the underscore spelling is found instead.
  EXPECT_EQ(FindCodeTableName(names, "vertebrate mitochondrial"), 1);
  EXPECT_EQ(FindCodeTableName({names[0], names[2]}, "vertebrate mitochondrial"), 1);
  EXPECT_EQ(FindCodeTableName(names, "  STANDARD "), 0);
  EXPECT_EQ(FindCodeTableName(names, "Yeast"), -1);
}

TEST_F(SelectGeneticCodeDlgTest, NamesTickOneTableAtATime) {
  TSelectGeneticCodeDlg dlg;
  dlg.show();
  ASSERT_EQ(dlg.Count(), CodeTableCount());
  EXPECT_EQ(Ticks(dlg), 1);
  EXPECT_EQ(dlg.GetCodeTableName(), "Standard");
  // Any case is accepted, but the getter returns the spelling in the list.
  dlg.SetCodeTableName("vertebrate mitochondrial");
  EXPECT_EQ(dlg.GetCodeTableName(), "Vertebrate Mitochondrial");
  // One letter for each of the 64 codons, with * for a stop. CCWW at letters 13 to 16 and ** at 47
  // and 48 set this table apart from the standard one.
  EXPECT_EQ(dlg.GetCodeTable(), "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG");
  try {
    dlg.SetCodeTableName("No such code");
    // Reached only if nothing was thrown; the handler then checks that the message repeats the
    // name as it was given.
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Code Table : No such code was not found.");
  }
  const int yeast = RowOf(dlg, "Yeast Mitochondrial");
  QTest::mouseClick(dlg.NamesLBx->viewport(), Qt::LeftButton, {}, CheckPoint(dlg.NamesLBx, yeast));
  EXPECT_EQ(Ticks(dlg), 1);
  EXPECT_EQ(dlg.GetCodeTableName(), "Yeast Mitochondrial");
  // Clicking the tick of the current table keeps it the one current table.
  QTest::mouseClick(dlg.NamesLBx->viewport(), Qt::LeftButton, {}, CheckPoint(dlg.NamesLBx, yeast));
  EXPECT_EQ(Ticks(dlg), 1);
  EXPECT_EQ(dlg.GetCodeTableName(), "Yeast Mitochondrial");
}

TEST_F(SelectGeneticCodeDlgTest, AddCleansTheNameAndRefusesDuplicates) {
  TSelectGeneticCodeDlg dlg;
  dlg.show();
  const int before = dlg.Count();
  // The outer blanks and the # are dropped and the inner blanks stay, which gives "my code 2".
  TypeAndOk("  my code #2 ");
  QTest::mouseClick(dlg.AddSBtn, Qt::LeftButton);
  ASSERT_EQ(dlg.Count(), before + 1);
  EXPECT_EQ(dlg.NamesLBx->item(before)->text(), "my code 2");
  EXPECT_EQ(dlg.NamesLBx->currentRow(), before);
  // A new table starts as a copy of the standard code.
  EXPECT_EQ(dlg.CodesLBx->item(before)->text().toStdString(), StandardCodeTable());

  // A taken name (in other case) is refused and the editor opens again; Cancel there adds nothing.
  test::WhenModal<TDefineNewGeneticCodeDlg>([](TDefineNewGeneticCodeDlg* editor) {
    // The second driver is armed before OK is pressed, because the editor reopens without control
    // coming back to the test.
    test::WhenModal<TDefineNewGeneticCodeDlg>(
        [](TDefineNewGeneticCodeDlg* again) { QTest::mouseClick(again->ToolButton2, Qt::LeftButton); });
    editor->NewTableNameEdit->clear();
    QTest::keyClicks(editor->NewTableNameEdit, "STANDARD");
    QTest::mouseClick(editor->ToolButton3, Qt::LeftButton);
  });
  QTest::mouseClick(dlg.AddSBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.Count(), before + 1);
  bool shown = false;
  // Searches the whole log, so the check does not depend on this message being the last one.
  for (const auto& s : test::RecordingUI().Log())
    shown = shown || s.Text == "Error: Duplicate name - STANDARD . Try again!";
  EXPECT_TRUE(shown);
}

TEST_F(SelectGeneticCodeDlgTest, EditAcceptsItsOwnNameInOtherCaseAndDeleteGuardsTheCurrentTable) {
  TSelectGeneticCodeDlg dlg;
  dlg.show();
  const int yeast = RowOf(dlg, "Yeast Mitochondrial");
  QTest::mouseClick(dlg.NamesLBx->viewport(), Qt::LeftButton, {}, TextPoint(dlg.NamesLBx, yeast));
  // The new name equals the old one when case is ignored, so the duplicate check must leave out
  // the row being edited.
  TypeAndOk("YEAST mitochondrial");
  QTest::mouseClick(dlg.EditSBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.NamesLBx->item(yeast)->text(), "YEAST mitochondrial");

  // The ticked table (Standard) cannot go; another can, and Standard stays current.
  QTest::mouseClick(dlg.NamesLBx->viewport(), Qt::LeftButton, {}, TextPoint(dlg.NamesLBx, 0));
  QTest::mouseClick(dlg.DeleteSBtn, Qt::LeftButton);
  EXPECT_EQ(test::RecordingUI().LastText(), "Select another code table before deleting this one.");
  const int n = dlg.Count();
  QTest::mouseClick(dlg.NamesLBx->viewport(), Qt::LeftButton, {}, TextPoint(dlg.NamesLBx, 2));
  QTest::mouseClick(dlg.DeleteSBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.Count(), n - 1);
  EXPECT_EQ(dlg.GetCodeTableName(), "Standard");
  // Both lists must shrink together, or the names would stand beside the wrong codes.
  EXPECT_EQ(dlg.CodesLBx->count(), n - 1);

  // Down to one table, it cannot be deleted.
  while (dlg.Count() > 1) {
    // Deletes from the end, so the ticked table in row 0 is left until last. A refused deletion
    // would keep the count unchanged and the loop would not end.
    dlg.NamesLBx->setCurrentRow(dlg.Count() - 1);
    dlg.DeleteSBtnClick();
  }
  // The one row left is also the ticked one, yet the message expected is about deleting all
  // tables.
  dlg.DeleteSBtnClick();
  EXPECT_EQ(test::RecordingUI().LastText(), "Sorry, you cannot delete all code tables.");
  EXPECT_EQ(dlg.Count(), 1);
}

TEST_F(SelectGeneticCodeDlgTest, ViewShowsTheStandardCodeGrid) {
  TSelectGeneticCodeDlg dlg;
  dlg.show();
  QTest::mouseClick(dlg.ViewSBtn, Qt::LeftButton);
  EXPECT_EQ(EditorCaption, "Code Table: Standard");
  // The title, a separator above, between and below the four blocks, and 16 codon rows.
  ASSERT_EQ(EditorLines.Count(), 22);
  TStringList golden;
  golden.LoadFromFile(test::DataPath("formats/genetic_codes/standard_code_table.txt").string());
  EXPECT_EQ(EditorLines.Text(), golden.Text());
  for (int i = 1; i < 22; ++i) EXPECT_EQ(EditorLines[i].size(), i % 5 == 1 ? 46u : 47u) << EditorLines[i];

  // A cancelled prompt shows nothing.
  EditorCaption.clear();
  SetWriteOutputPrompt([](std::string&, bool, TExportType) { return EXNone; });
  QTest::mouseClick(dlg.ViewSBtn, Qt::LeftButton);
  // The caption was cleared before the click, so if it is still empty the editor was not called.
  EXPECT_TRUE(EditorCaption.empty());
}

// Text rows "UUU (F)  1.000 ... " against the cells of the saved workbook that openpyxl read (the fixture
// made by make_statistics_readback.sh from the workbook this test writes with KEST_CODE_FIXTURE_DIR set).
TEST_F(SelectGeneticCodeDlgTest, StatisticsWorkbookHoldsTheTextTable) {
  const auto dir = test::MakeTempDir("stats");
  const std::string file = (dir / "syn.xlsx").string();
  // The name is passed by reference, so the prompt sets the path through it, while the return
  // value selects saving as a workbook.
  SetWriteOutputPrompt([&](std::string& name, bool, TExportType) {
    name = file;
    return EXXlsxSave;
  });
  TSelectGeneticCodeDlg dlg;
  dlg.show();
  QTest::mouseClick(dlg.ComputeSBtn, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(file));
  if (const char* out = std::getenv("KEST_CODE_FIXTURE_DIR"))
    std::filesystem::copy_file(file, std::filesystem::path(out) / "standard_syn_sites.xlsx",
                               std::filesystem::copy_options::overwrite_existing);

  TStringList lines;
  // The same statistics as text. The cells below come from the stored JSON, so a change to the
  // workbook's layout or numbers means making that fixture again.
  WriteSynSiteStatisticsText("Standard", StandardCodeTable(), lines);
  std::ifstream in(test::DataPath("formats/genetic_codes/standard_syn_sites.openpyxl.json"));
  const auto sheets = nlohmann::json::parse(in);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]["name"], "Syn Nonsyn sites");
  std::map<std::pair<int, int>, nlohmann::json> cell;
  for (const auto& c : sheets[0]["cells"]) cell[{c["r"].get<int>(), c["c"].get<int>()}] = c["v"];
  // Rows and columns count from 0. An absent cell gives a JSON null, which fails an equality
  // check, while get on it throws.
  const auto at = [&](int r, int c) { return cell[std::make_pair(r, c)]; };
  EXPECT_EQ(at(0, 0), lines[0]);
  EXPECT_EQ(sheets[0]["merges"], nlohmann::json::parse("[[2,0,2,5],[3,0,3,5],[5,1,5,2],[5,3,5,5]]"));
  // Text: title, method, seven heading lines, 64 codon rows.
  int codons = 0;
  for (int i = 9; i < 9 + 64; ++i) {
    std::istringstream row(lines[i]);
    std::string codon, letter;
    double s = 0, n = 0;
    int r1 = 0, r2 = 0, r3 = 0;
    row >> codon >> letter >> s >> n >> r1 >> r2 >> r3;
    const int sheetRow = 7 + (i - 9);
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(at(sheetRow, 0), codon + " " + letter);
    // The text shows three decimals, so it may differ from the full value by half of the last one,
    // 0.0005.
    EXPECT_NEAR(at(sheetRow, 1).get<double>(), s, 5e-4);
    EXPECT_NEAR(at(sheetRow, 2).get<double>(), n, 5e-4);
    EXPECT_EQ(at(sheetRow, 3).get<int>(), r1);
    EXPECT_EQ(at(sheetRow, 4).get<int>(), r2);
    EXPECT_EQ(at(sheetRow, 5).get<int>(), r3);
    ++codons;
  }
  EXPECT_EQ(codons, 64);
}

}  // namespace
}  // namespace kest
