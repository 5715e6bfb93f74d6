/*
 * Works the sequence export options window with keys and clicks and checks the options record read
 * from it, down to the bytes of one PHYLIP file. Accepted choices are kept in the session ini
 * file, so the fixture deletes that file before each test to start from the defaults. Facts about
 * the data, such as coding or highlighted sites, are set before the window is shown; the widgets
 * are changed next, and GetExportOptions then turns their state into flags. The format matters
 * most to the order of steps, since choosing one can change the interleave box, the site limit and
 * the site number list.
 */
#include "formats/ui/SeqDataExportOptionsDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "core/IniPropStorage.h"
#include "core/PrivateFolder.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "seqdata/SeqDataBuilder.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using Dlg = TSeqDataExportOptionsDlg;

class SeqDataExportOptionsDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    ForgetStoredChoices();
  }
  // Removing a file that does not exist is no error, so this also works when nothing has been
  // stored yet.
  static void ForgetStoredChoices() { std::filesystem::remove(GetPrivateFilePath(kSessionIniFile)); }
  static void Click(Dlg& dlg, QAction* action) {
    // Clicks the action's real button on the bar instead of triggering the action, so the button
    // must be there and enabled.
    QTest::mouseClick(dlg.ToolBar1->widgetForAction(action), Qt::LeftButton);
  }
  static void Toggle(QCheckBox* box) {
    // Aims at the box near the left edge. The middle of a stretched check box can lie beyond its
    // label, where a click does nothing.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  static void TypeSitesPerLine(Dlg& dlg, const char* text) {
    dlg.SitesPerLineSE->setFocus();
    // Selecting everything makes the typed digits replace the old number. Tab then leaves the
    // field, which makes the spin box settle the text into its value.
    dlg.SitesPerLineSE->selectAll();
    QTest::keyClicks(dlg.SitesPerLineSE, text);
    QTest::keyClick(dlg.SitesPerLineSE, Qt::Key_Tab);
  }
  // Types the start of the entry into the closed list (a blank would open it), then steps down, so that no
  // entry on the way is chosen.
  static void ChooseByTyping(QComboBox* box, const char* start, int down = 0) {
    box->setFocus();
    QTest::keyClicks(box, start);
    for (int i = 0; i < down; ++i) QTest::keyClick(box, Qt::Key_Down);
  }
  // Arrow keys, one step each.
  static void Step(QComboBox* box, int steps) {
    box->setFocus();
    // A positive count goes down and a negative one up; only one of the two loops runs. Unlike
    // typing, this chooses each entry on the way, with whatever the window does in response.
    for (; steps > 0; --steps) QTest::keyClick(box, Qt::Key_Down);
    for (; steps < 0; ++steps) QTest::keyClick(box, Qt::Key_Up);
  }
  static void Activate(QWidget& w) {
    w.show();
    // Shortcuts such as Ctrl+S work only in the active window, and the activation needs the event
    // loop to take effect.
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
  // Counts only entries of the kind "message", so a test can compare the number before and after a
  // step to show that it was silent.
  static int Messages() {
    int n = 0;
    for (const auto& s : test::RecordingUI().Log()) n += s.Kind == "message";
    return n;
  }
};

TEST_F(SeqDataExportOptionsDlgTest, FormatsSetTheInterleaveBoxAndTheSitesPerLineLimit) {
  // Typed and Down lead ChooseByTyping to the entry: two names start with Nexus, so PAUP 3.0 needs
  // one step down. SitesAfter300 is what remains of 300 typed sites under the format's limit.
  struct TCase {
    const char* Format;
    const char* Typed;
    int Down;
    bool Interleaved, InterleaveEnabled;
    int SitesAfter300;
    uint8_t Code;
  };
  const TCase cases[] = {
      {"Excel Workbook", "Excel", 0, true, false, 250, sefXls},
      {"Fasta", "Fasta", 0, false, false, 300, sefFasta},
      {"PHYLIP 3.0", "PHYLIP", 0, false, true, 300, sefPhylip},
      {"Kest", "Kest", 0, false, true, 300, sefKest},
      {"Nexus (PAUP 4.0)", "Nexus", 0, false, true, 300, sefNexusPaup4},
      {"Nexus (PAUP 3.0/MacClade)", "Nexus", 1, false, true, 300, sefNexusPaup3},
      {"CSV (Excel Importable)", "CSV", 0, false, true, 300, sefCsv},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Format);
    // OK in the pass before stored its choices; without this the next window would start from that
    // format.
    ForgetStoredChoices();
    Dlg dlg;
    dlg.show();
    // Typed before the format is chosen, so that Excel's maximum of 250 has to cut an existing
    // 300, while the other formats keep it.
    TypeSitesPerLine(dlg, "300");
    ASSERT_EQ(dlg.GetSitesPerLine(), 300);
    ChooseByTyping(dlg.FormatCBx, c.Typed, c.Down);
    ASSERT_EQ(dlg.FormatCBx->currentText(), c.Format);
    EXPECT_EQ(dlg.InterleavedChkBx->isChecked(), c.Interleaved);
    EXPECT_EQ(dlg.InterleavedChkBx->isEnabled(), c.InterleaveEnabled);
    EXPECT_EQ(dlg.SitesPerLineSE->maximum(), c.Code == sefXls ? 250 : 50000000);
    Click(dlg, dlg.OkAction);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const TSeqExportOptions o = dlg.GetExportOptions();
    EXPECT_EQ(o.ExportFormat, c.Code);
    EXPECT_EQ(o.SitesPerLine, c.SitesAfter300);
    EXPECT_EQ(o.Interleaved, c.Interleaved);
    EXPECT_EQ(o.IsXls, c.Code == sefXls);
    EXPECT_EQ(o.IsKest, c.Code == sefKest);
  }
}

TEST_F(SeqDataExportOptionsDlgTest, SiteNumbersOnTopNeedInterleavedOutput) {
  Dlg dlg;
  dlg.show();
  // One step down lands on "For each site", which is refused while the output is not interleaved:
  // a message appears and the list moves to "At the end of line".
  Step(dlg.SiteNumCBx, 1);
  EXPECT_EQ(test::RecordingUI().LastText(),
            "You need to select interleaved output if you want to write the site numbers on top.");
  EXPECT_EQ(dlg.SiteNumCBx->currentText(), "At the end of line");
  Toggle(dlg.InterleavedChkBx);
  ASSERT_TRUE(dlg.InterleavedChkBx->isChecked());
  // Remembers the count, since the later switch to FASTA must change the list without adding a
  // message.
  const int shown = Messages();
  Step(dlg.SiteNumCBx, -1);
  EXPECT_EQ(dlg.SiteNumCBx->currentText(), "For each site");
  EXPECT_TRUE(dlg.GetExportOptions().SiteNumbersOnTop);
  // Clearing the box (here through FASTA) moves the numbers to the line ends without a word.
  ChooseByTyping(dlg.FormatCBx, "Fasta");
  EXPECT_EQ(dlg.SiteNumCBx->currentText(), "At the end of line");
  EXPECT_EQ(Messages(), shown);
  const TSeqExportOptions o = dlg.GetExportOptions();
  EXPECT_TRUE(o.SiteNumbersAtLineEnd);
  EXPECT_FALSE(o.SiteNumbersOnTop);
}

TEST_F(SeqDataExportOptionsDlgTest, ChoicesBecomeTheOptions) {
  // The first six fields are input: two list choices, two facts about the data and two box clicks.
  // The other seven are the expected options. "All sites" has two forms: without highlighted sites
  // both include flags are set, as in the first row, and with them neither is, as in the second.
  struct TCase {
    const char* Missing;
    const char* Sites;
    bool Highlights, Coding;
    bool Untick3rd, TickKeepFull;
    bool ExMissing, ExGaps, InclHigh, InclUnhigh, Ex3rd, KeepFull, CodonBlocks;
  };
  const TCase cases[] = {
      {"Include sites with missing/ambiguous data and gaps", "All sites", false, false, false, false, false,
       false, true, true, false, false, false},
      {"Exclude sites with missing/ambiguous data and gaps", "All sites", true, true, false, true, true, true,
       false, false, false, true, true},
      {"Exclude sites with missing/ambiguous data only", "Only highlighted sites", true, true, false, false,
       true, false, true, false, false, false, false},
      {"Exclude sites with alignment gaps only", "Only unhighlighted sites", true, true, true, false, false,
       true, false, true, true, false, false},
      // Without highlighted sites every site goes, whatever the list says; codon boxes are for coding data.
      {"Exclude sites with alignment gaps only", "Only highlighted sites", false, false, true, true, false,
       true, true, true, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Missing) + " / " + c.Sites);
    Dlg dlg;
    dlg.SetIsNucData(true);
    dlg.SetIsCoding(c.Coding);
    dlg.SetHasHighlightedSites(c.Highlights);
    dlg.show();
    EXPECT_EQ(dlg.Pos3rdChkBx->isEnabled(), c.Coding);
    test::ChooseWithKeys(dlg.MissingAndGapDataCBx, c.Missing);
    test::ChooseWithKeys(dlg.ExportSitesCBx, c.Sites);
    // In the last row the data are not coding, so this click falls on a disabled box and
    // Exclude3rdPos stays false.
    if (c.Untick3rd) Toggle(dlg.Pos3rdChkBx);
    if (c.TickKeepFull) Toggle(dlg.KeepFullCodonsCbox);
    const TSeqExportOptions o = dlg.GetExportOptions();
    EXPECT_EQ(o.ExcludeMissing, c.ExMissing);
    EXPECT_EQ(o.ExcludeGaps, c.ExGaps);
    EXPECT_EQ(o.IncludeHighlighted, c.InclHigh);
    EXPECT_EQ(o.IncludeUnhighlighted, c.InclUnhigh);
    EXPECT_EQ(o.Exclude3rdPos, c.Ex3rd);
    // No row touches the first two positions or the noncoding sites, so these flags must stay
    // clear throughout.
    EXPECT_FALSE(o.Exclude1stPos || o.Exclude2ndPos || o.ExcludeNoncoding);
    EXPECT_EQ(o.KeepFullCodons, c.KeepFull);
    EXPECT_EQ(o.CodonBlocks, c.CodonBlocks);
    EXPECT_EQ(o.IsCoding, c.Coding);
  }
  Dlg fasta;
  fasta.SetIsCoding(true);
  fasta.SetFormatExcel();
  fasta.show();
  // Coding data in Excel format gets codon blocks without any click; the change to FASTA below
  // must take them away.
  EXPECT_TRUE(fasta.GetExportOptions().CodonBlocks);
  ChooseByTyping(fasta.FormatCBx, "Fasta");
  EXPECT_FALSE(fasta.GetExportOptions().CodonBlocks);
}

TEST_F(SeqDataExportOptionsDlgTest, TitleAndDescriptionAreTrimmed) {
  Dlg dlg;
  dlg.SetTitle("  my data \t");
  dlg.SetDescription(" first\r\nsecond  ");
  EXPECT_EQ(dlg.TitleEdit->text(), "my data");
  // The carriage return and the line feed each become one blank, hence two between the words; the
  // blanks at both ends are dropped.
  EXPECT_EQ(dlg.DescriptionEdit->toPlainText(), "first  second");
  dlg.show();
  dlg.DescriptionEdit->clear();
  QTest::keyClicks(dlg.DescriptionEdit, "one line  ");
  QTest::keyClick(dlg.DescriptionEdit, Qt::Key_Return);
  QTest::keyClicks(dlg.DescriptionEdit, "   ");
  QTest::keyClick(dlg.DescriptionEdit, Qt::Key_Return);
  QTest::keyClicks(dlg.DescriptionEdit, "  third ");
  const TSeqExportOptions o = dlg.GetExportOptions();
  EXPECT_EQ(o.Title, "my data");
  // Trailing blanks go from each line and the middle line, blanks only, adds nothing. One blank
  // joins the other two lines, and the two that begin the third line stay, which makes three.
  EXPECT_EQ(o.Description, "one line   third");
  // The editor keeps its line breaks and the empty line; only the trailing blanks are gone.
  EXPECT_EQ(dlg.DescriptionEdit->toPlainText(), "one line\n\n  third");
}

TEST_F(SeqDataExportOptionsDlgTest, ChoicesAreKeptForTheNextExportAndKeysCloseTheWindow) {
  {
    // The inner block destroys this window before the next one is built, so the choices can reach
    // the second only through the ini file.
    Dlg dlg;
    dlg.SetIsCoding(true);
    dlg.show();
    // Excel comes first because it ticks the interleave box; without that, "For each site" would
    // be refused two lines below.
    ChooseByTyping(dlg.FormatCBx, "Excel");
    ChooseByTyping(dlg.SiteNumCBx, "For");
    test::ChooseWithKeys(dlg.MissingAndGapDataCBx, 2);
    test::ChooseWithKeys(dlg.ExportSitesCBx, 1);
    Toggle(dlg.Pos2ndChkBx);
    TypeSitesPerLine(dlg, "120");
    Activate(dlg);
    // Ctrl+S stands for OK, here sent while the title field has the focus.
    QTest::keyClick(dlg.TitleEdit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  Dlg next;
  next.show();
  EXPECT_EQ(next.FormatCBx->currentText(), "Excel Workbook");
  EXPECT_TRUE(next.InterleavedChkBx->isChecked());
  EXPECT_EQ(next.SiteNumCBx->currentText(), "For each site");
  EXPECT_EQ(next.MissingAndGapDataCBx->currentIndex(), 2);
  EXPECT_EQ(next.ExportSitesCBx->currentIndex(), 1);
  // The second window was not told that its data are coding, yet the stored state of the position
  // boxes is restored.
  EXPECT_FALSE(next.Pos2ndChkBx->isChecked());
  EXPECT_TRUE(next.Pos1stChkBx->isChecked());
  EXPECT_EQ(next.GetSitesPerLine(), 120);
  Activate(next);
  QTest::keyClick(next.TitleEdit, Qt::Key_Escape);
  EXPECT_EQ(next.result(), QDialog::Rejected);
  EXPECT_FALSE(next.isVisible());
}

TEST_F(SeqDataExportOptionsDlgTest, TheButtonBarTakesTheDialogPicturesWhenShown) {
  QPixmap picture(20, 10);
  picture.fill(Qt::red);
  // The source is shared by the dialogs, so the former one is kept and put back at the end of the
  // test.
  const TDlgButtonPicturesSource previous = SetDlgButtonPicturesSource([picture] {
    return TDlgButtonPictures{{picture, picture, picture}, {}};
  });
  Dlg dlg;
  // The icons are fetched when the window is shown, not when it is built; the bar then takes its
  // icon size from the 20 by 10 picture.
  EXPECT_TRUE(dlg.OkAction->icon().isNull());
  dlg.show();
  EXPECT_FALSE(dlg.OkAction->icon().isNull());
  EXPECT_FALSE(dlg.HelpAction->icon().isNull());
  EXPECT_EQ(dlg.ToolBar1->iconSize(), QSize(20, 10));
  SetDlgButtonPicturesSource(previous);
}

// Five taxa over 150 sites with a gap in about one site of twelve, drawn with a fixed seed.
std::vector<test::TTaxonSpec> GappedTaxa() {
  // The stored fixture files depend on this exact sequence of draws. A gap uses one draw and a
  // letter two, so changing the seed, the lengths or the order of the draws means making the files
  // again.
  std::mt19937_64 rng(3601);
  std::vector<test::TTaxonSpec> taxa;
  for (int t = 0; t < 5; ++t) {
    std::string seq;
    for (int s = 0; s < 150; ++s) seq += rng() % 12 == 0 ? '-' : "ACGT"[rng() % 4];
    taxa.push_back({"taxon" + std::to_string(t + 1), seq, "", true});
  }
  return taxa;
}

// The export that the clicks choose matches phylip60.phy, which make_readback.sh read with Biopython's
// AlignIO into phylip60.biopython.txt; what Biopython read is the alignment without its gap columns. Set
// KEST_EXPORT_DIALOG_FIXTURE_DIR to write the export afresh.
TEST_F(SeqDataExportOptionsDlgTest, ClickedPhylipExportReadByBiopythonIsTheAlignmentWithoutGapSites) {
  test::TScopedSeqExplorerState vs;
  const auto taxa = GappedTaxa();
  auto data = test::BuildSeqData(taxa, true, false);
  Dlg dlg;
  dlg.SetIsNucData(true);
  dlg.SetTitle("gapped");
  dlg.show();
  ChooseByTyping(dlg.FormatCBx, "PHYLIP");
  TypeSitesPerLine(dlg, "60");
  // PHYLIP leaves the interleave box clear but enabled, so one click turns it on.
  Toggle(dlg.InterleavedChkBx);
  test::ChooseWithKeys(dlg.MissingAndGapDataCBx, "Exclude sites with alignment gaps only");
  test::SaveScreenshot(&dlg, "seq_export_options");
  Click(dlg, dlg.OkAction);
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  const TSeqExportOptions options = dlg.GetExportOptions();
  const auto file = test::MakeTempDir() / "phylip60.phy";
  ASSERT_TRUE(data->WriteExportToFile(options, file.string(), nullptr, nullptr));
  const std::string bytes = test::ReadFileBytes(file);
  // With the variable set the file is written and not compared. The Biopython text is checked
  // either way, so it must be made again from the new file.
  if (const char* out = std::getenv("KEST_EXPORT_DIALOG_FIXTURE_DIR"))
    test::WriteFileBytes(std::filesystem::path(out) / "phylip60.phy", bytes);
  else
    EXPECT_EQ(bytes, test::ReadFileBytes(test::DataPath("formats/export_dialog/phylip60.phy")));

  std::map<std::string, std::string> expected;
  for (const auto& t : taxa) expected[t.Name] = "";
  // Goes site by site, because a gap in one taxon removes the site from all: a column A, -, C, G,
  // T adds nothing to any of the five. The sequences must be equally long.
  for (std::size_t s = 0; s < taxa[0].Seq.size(); ++s) {
    bool gap = false;
    for (const auto& t : taxa) gap = gap || t.Seq[s] == '-';
    if (!gap)
      for (const auto& t : taxa) expected[t.Name] += t.Seq[s];
  }
  // More than 60 sites must remain, or the file would have no second interleaved block. A site has
  // no gap in about (11/12)^5 = 0.65 of cases, so about 97 of the 150 are expected.
  ASSERT_GT(expected["taxon1"].size(), 60u);
  std::ifstream in(test::DataPath("formats/export_dialog/phylip60.biopython.txt"));
  std::map<std::string, std::string> read;
  std::string name, seq;
  while (in >> name >> seq) read[name] = seq;
  // Maps are compared, so names and residues must agree while the order of the taxa does not
  // matter.
  EXPECT_EQ(read, expected);
}

// Residues are written as they are unless the box of the dialog itself asks for the identical symbol;
// FASTA never takes it.
TEST_F(SeqDataExportOptionsDlgTest, TheIdenticalSymbolIsWrittenOnlyWhenTheBoxIsTicked) {
  Dlg dlg;
  dlg.show();
  EXPECT_FALSE(dlg.IdenticalSymbolChkBx->isChecked());
  EXPECT_FALSE(dlg.GetExportOptions().UseIdenticalSymbol);
  ChooseByTyping(dlg.FormatCBx, "PHYLIP");
  Toggle(dlg.IdenticalSymbolChkBx);
  EXPECT_TRUE(dlg.GetExportOptions().UseIdenticalSymbol);
  // The box was ticked under PHYLIP; FASTA must disable it and also clear the flag in the options.
  test::ChooseWithKeys(dlg.FormatCBx, "Fasta");
  EXPECT_FALSE(dlg.IdenticalSymbolChkBx->isEnabled());
  EXPECT_FALSE(dlg.GetExportOptions().UseIdenticalSymbol);
}

}  // namespace
}  // namespace kest
