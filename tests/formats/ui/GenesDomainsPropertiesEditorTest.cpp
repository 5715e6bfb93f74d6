/*
 * Runs the editor for gene and domain records, and the site picker it opens, through clicks and
 * key presses on a fixed 30-site alignment. The editor tests load a record, change a page, close
 * it with OK or Cancel and check the record, the working copy and the messages in the shared
 * recording UI. Sites are stored from 0 but shown and typed from 1, so expected numbers differ by
 * one between the two sides. Records are addressed by index: 0 D1, 1 D2, 2 X, 3 the gene G1.
 */
#include "formats/ui/GenesDomainsPropertiesEditor.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include "data/D_InputSeqData.h"
#include "data/DomainInfo.h"
#include "formats/GenesDomainsRules.h"
#include "formats/ui/SitePickForm.h"
#include "formats/ui/SitePickModel.h"
#include "seqdata/SeqDataBuilder.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using Editor = TGenesDomainsPropertiesEditor;

// 30 sites: gene G1 over 0-14 holds domains D1 (0-5) and D2 (6-9) and marks 10-14 itself; the independent
// domain X covers 20-24; 15-19 and 25-29 are free.
std::unique_ptr<TD_InputSeqData> GeneData(bool nuc) {
  const std::string seq = nuc ? "ATGAAACCCGGGTTTAAACCCGGGTTTAAA" : "MKPGFKPGFKMKPGFKPGFKMKPGFKPGFK";
  auto d = test::BuildSeqData({{"t1", seq, "grp", true}, {"t2", seq, "", true}, {"t3", seq, "", true}}, nuc,
                              nuc, {{"D1", "G1", 0, 5, true, 1}, {"D2", "G1", 6, 9}, {"X", "", 20, 24}});
  auto gene = std::make_unique<TDomainInfo>();
  gene->GeneName = "G1";
  gene->IsGene = true;
  gene->IsCoding = true;
  gene->FromSite = 0;
  gene->ToSite = 14;
  // Taken before the move: the record stays at its address when ownership goes to the list, so the
  // pointer still serves the links and marks below.
  TDomainInfo* g = gene.get();
  // Added after the three built records, which gives the gene index 3.
  d->AllDomainInfo->Add(std::move(gene));
  // The link is set on both sides: the picker test expects a domain to accept its gene's own sites
  // and a gene those of its domains.
  for (int i = 0; i < 2; ++i) {
    d->AllDomainInfo->GetItem(i)->ParentGene = g;
    g->Children.push_back(d->AllDomainInfo->GetItem(i));
  }
  for (int s = 10; s <= 14; ++s) d->DomainMarks->SetDomainMark(s, g);
  return d;
}

class GenesDomainsEditorTest : public ::testing::Test {
 protected:
  // The recording UI outlives a single test, so texts of an earlier one must not satisfy LastText
  // here.
  void SetUp() override { test::RecordingUI().Clear(); }
  TDomainInfo* Record(int index) const { return Data->AllDomainInfo->GetItem(index); }
  static void Type(QLineEdit* edit, const std::string& text) {
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(text));
  }
  static void Trigger(QToolBar* bar, QAction* action) {
    QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
  }
  // Clicks the "..." button and, once the picker shows, runs the step inside it.
  static void Pick(QPushButton* dots, std::function<void(TSitePickForm*)> step) {
    // Registered before the click, because the click returns only after the picker has closed. The
    // step therefore has to close the picker itself.
    test::WhenModal<TSitePickForm>(std::move(step));
    QTest::mouseClick(dots, Qt::LeftButton);
  }
  static void GoToSite(TSitePickForm* picker, int siteNumber) {
    picker->SiteNumSE->setFocus();
    // Selecting the old number lets the typed digits replace it.
    picker->SiteNumSE->selectAll();
    QTest::keyClicks(picker->SiteNumSE, QString::number(siteNumber));
  }
  std::unique_ptr<TD_InputSeqData> Data = GeneData(true);
};

// The picker's grid: a row per taxon, a column per site, the taxon's character in each cell.
TEST_F(GenesDomainsEditorTest, SitePickModelShowsTaxaBySites) {
  TSitePickModel model(Data.get(), nullptr);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), 30);
  // Row 1 is t2 and column 1 its second site, the T of ATG; column 6 holds the first C of CCC. The
  // column header counts from 1, so column 29 reads 30.
  EXPECT_EQ(model.index(1, 1).data().toString(), "T");
  EXPECT_EQ(model.index(2, 6).data().toString(), "C");
  EXPECT_EQ(model.headerData(29, Qt::Horizontal, Qt::DisplayRole).toInt(), 30);
  EXPECT_EQ(model.headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), "t3");
}

TEST_F(GenesDomainsEditorTest, LoadShowsTheRecordsPageAndOkWritesItBack) {
  Editor ed(Data.get());
  ed.LoadDomainInfo(Record(0));
  ed.show();
  EXPECT_TRUE(ed.DomainPage.Box->isVisible());
  EXPECT_FALSE(ed.GenePage.Box->isVisible());
  EXPECT_EQ(ed.DomainPage.NameEdit->text(), "D1");
  EXPECT_EQ(ed.DomainPage.FromSiteEdit->text(), "1");
  EXPECT_EQ(ed.DomainPage.ToSiteEdit->text(), "6");
  // CodonStart is 1 here and counts from 0, hence the second site.
  EXPECT_EQ(ed.DomainPage.CodonStartComboBox->currentText(), "2nd Site");
  Type(ed.DomainPage.NameEdit, "renamed");
  Type(ed.DomainPage.ToSiteEdit, "5");
  // The point lies near the left edge, on the box itself; the default is the middle of the widget,
  // which may miss it.
  QTest::mouseClick(ed.DomainPage.IsCodingCheckBox, Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_FALSE(ed.DomainPage.CodonStartComboBox->isEnabled());
  Trigger(ed.ToolBar1, ed.CancelAction);
  EXPECT_EQ(ed.result(), QDialog::Rejected);
  EXPECT_EQ(Record(0)->Name, "D1");

  ed.LoadDomainInfo(Record(3));
  ed.show();
  EXPECT_TRUE(ed.GenePage.Box->isVisible());
  EXPECT_EQ(ed.GenePage.NameEdit->text(), "G1");
  // Blanks around the gene name are kept, while those around the number are dropped and 2 is
  // stored as 1.
  Type(ed.GenePage.NameEdit, " G one ");
  Type(ed.GenePage.FromSiteEdit, " 2 ");
  QTest::mouseClick(ed.GenePage.IsUsedCheckBox, Qt::LeftButton, {}, QPoint(6, 6));
  Trigger(ed.ToolBar1, ed.OkAction);
  ASSERT_EQ(ed.result(), QDialog::Accepted);
  ed.SaveDomainInfo(Record(3));
  EXPECT_EQ(Record(3)->GeneName, " G one ");
  EXPECT_EQ(Record(3)->FromSite, 1);
  EXPECT_EQ(Record(3)->ToSite, 14);
  EXPECT_FALSE(Record(3)->IsUsed);
}

TEST_F(GenesDomainsEditorTest, OkRefusesAnInvalidPageWithItsMessageAndFocus) {
  struct TCase {
    bool Gene;
    const char* Name;
    const char* From;
    const char* To;
    const char* Message;
    TDomainField Focus;
  };
  // The pages check in different order: with a blank name and start 0, the gene page reports the
  // site and the domain page the name. A name of blanks counts as missing. Equal start and end
  // pass, since a range includes both ends, and OK does not hold the end against the 30 sites of
  // the data.
  const TCase cases[] = {
      {true, "G", "x", "5", "A valid integer is required for the gene start site", dfFromSite},
      {true, "G", "1", " ", "A valid integer is required for the gene end site", dfToSite},
      {true, "", "0", "5", "Invalid gene start site", dfFromSite},
      {true, "G", "6", "5", "Invalid gene start site", dfFromSite},
      {true, "   ", "1", "5", "Gene name is required", dfName},
      {false, "D", "1.5", "5", "A valid integer is required for the domain start site", dfFromSite},
      {false, "D", "1", "b", "A valid integer is required for the domain end site", dfToSite},
      {false, " ", "0", "5", "Domain name is required", dfName},
      {false, "D", "0", "5", "Invalid domain start site", dfFromSite},
      {false, "D", "4", "3", "Invalid domain start site", dfFromSite},
      {true, "G", " 3 ", "3", "", dfNone},
      {false, "D", "1", "99999999", "", dfNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Gene ? "gene " : "domain ") + c.Name + "|" + c.From + "|" + c.To);
    test::RecordingUI().Clear();
    Editor ed(Data.get());
    ed.LoadDomainInfo(Record(c.Gene ? 3 : 2));
    ed.show();
    QApplication::setActiveWindow(&ed);
    const Editor::TPage& page = c.Gene ? ed.GenePage : ed.DomainPage;
    Type(page.NameEdit, c.Name);
    Type(page.FromSiteEdit, c.From);
    Type(page.ToSiteEdit, c.To);
    // Focus starts on the check box, so finding it in an edit afterwards shows that the refusal
    // moved it. Ctrl+S is the key for OK.
    page.IsUsedCheckBox->setFocus();
    QTest::keyClick(page.IsUsedCheckBox, Qt::Key_S, Qt::ControlModifier);
    // An empty message marks a case that must be accepted silently, so dfNone does not reach the
    // focus check.
    if (!*c.Message) {
      EXPECT_EQ(ed.result(), QDialog::Accepted);
      EXPECT_TRUE(test::RecordingUI().Log().empty());
      continue;
    }
    EXPECT_TRUE(ed.isVisible());
    EXPECT_EQ(test::RecordingUI().LastText(), c.Message);
    QWidget* focus = c.Focus == dfFromSite ? page.FromSiteEdit
                     : c.Focus == dfToSite ? page.ToSiteEdit
                                           : page.NameEdit;
    EXPECT_EQ(ed.focusWidget(), focus);
  }
}

TEST_F(GenesDomainsEditorTest, AminoAcidDataKeepTheCodingValues) {
  auto protein = GeneData(false);
  Editor ed(protein.get());
  TDomainInfo* d1 = protein->AllDomainInfo->GetItem(0);
  ed.LoadDomainInfo(d1);
  ed.show();
  EXPECT_FALSE(ed.DomainPage.IsCodingCheckBox->isEnabled());
  EXPECT_FALSE(ed.DomainPage.CodonStartComboBox->isEnabled());
  EXPECT_FALSE(ed.DomainPage.CodonStartLabel->isEnabled());
  // Disabled widgets can still be changed from code. Both now differ from the record, so the
  // checks after saving show that their values are not taken over for amino acid data.
  ed.DomainPage.IsCodingCheckBox->setChecked(false);
  ed.DomainPage.CodonStartComboBox->setCurrentIndex(0);
  Trigger(ed.ToolBar1, ed.OkAction);
  ASSERT_EQ(ed.result(), QDialog::Accepted);
  ed.SaveDomainInfo(d1);
  EXPECT_TRUE(d1->IsCoding);
  EXPECT_EQ(d1->CodonStart, 1);
}

// Each case picks one site for one record; a refused site leaves the picker open with the message.
TEST_F(GenesDomainsEditorTest, PickerRefusesOverlapsAndAcceptsTheParentGenesSites) {
  struct TCase {
    int Record;  // 0 D1, 1 D2, 2 X, 3 G1
    bool Start;
    int SiteNumber;  // 1-based, as typed
    const char* Refusal;
  };
  // A pick is refused on two grounds: the site belongs to a foreign record, or it is free but a
  // foreign record lies between the ends, as for D1 ending at 18. The picker does not compare
  // start with end: D1 may start at 12 though it ends at 6, and the order is checked by the
  // editor's OK.
  const TCase cases[] = {
      {0, true, 12, ""},                            // G1's own site: D1's parent gene
      {0, true, 8, kSiteOfAnotherDomainMessage},    // D2, a sister domain
      {0, true, 22, kSiteOfAnotherDomainMessage},   // X, another gene's record
      {0, false, 18, kNoncontinuousDomainMessage},  // 1..18 crosses D2 and G1
      {2, true, 17, ""},                            // 17..25 runs into X itself only
      {2, false, 28, ""},
      {1, true, 3, kSiteOfAnotherDomainMessage},  // D1
      {3, false, 18, ""},                         // G1's domains count as its own
      {3, false, 23, kSiteOfAnotherDomainMessage},
      {2, true, 14, kSiteOfAnotherDomainMessage},  // G1 is not X's parent
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Record) + (c.Start ? " start " : " end ") + std::to_string(c.SiteNumber));
    test::RecordingUI().Clear();
    Editor ed(Data.get());
    TDomainInfo* r = Record(c.Record);
    const int32_t from = r->FromSite, to = r->ToSite;
    ed.LoadDomainInfo(r);
    ed.show();
    const Editor::TPage& page = r->IsGene ? ed.GenePage : ed.DomainPage;
    const QString before = (c.Start ? page.FromSiteEdit : page.ToSiteEdit)->text();
    bool stayedOpen = false;
    std::string caption;
    Pick(c.Start ? page.FromSiteBtn : page.ToSiteBtn, [&](TSitePickForm* picker) {
      caption = picker->windowTitle().toStdString();
      GoToSite(picker, c.SiteNumber);
      Trigger(picker->ToolBar1, picker->OkAction);
      stayedOpen = picker->isVisible();
      // A refused pick leaves the modal picker open; without Cancel the click in Pick would not
      // return.
      if (stayedOpen) Trigger(picker->ToolBar1, picker->CancelAction);
    });
    const std::string name = r->IsGene ? r->GeneName : r->Name;
    EXPECT_EQ(caption, (c.Start ? "Start site for " : "End site for ") + name);
    EXPECT_EQ(stayedOpen, *c.Refusal != '\0');
    EXPECT_EQ(test::RecordingUI().LastText(), c.Refusal);
    const QLineEdit* box = c.Start ? page.FromSiteEdit : page.ToSiteEdit;
    EXPECT_EQ(box->text(), *c.Refusal ? before : QString::number(c.SiteNumber));
    if (!*c.Refusal)
      EXPECT_EQ(c.Start ? ed.WorkingCopy().FromSite : ed.WorkingCopy().ToSite, c.SiteNumber - 1);
    // The record itself changes only through SaveDomainInfo.
    EXPECT_EQ(r->FromSite, from);
    EXPECT_EQ(r->ToSite, to);
  }
}

TEST_F(GenesDomainsEditorTest, PickerShowsTheFocusedTaxonAndRecordAndLeavesASiteUndefined) {
  Editor ed(Data.get());
  ed.LoadDomainInfo(Record(0));
  ed.show();
  test::SaveScreenshot(&ed, "genes_domains_editor");
  Type(ed.DomainPage.FromSiteEdit, "");
  // No step is registered, since without a start site the editor answers with a message instead of
  // opening the picker.
  QTest::mouseClick(ed.DomainPage.ToSiteBtn, Qt::LeftButton);
  EXPECT_EQ(test::RecordingUI().LastText(), "Please identify a domain start site first");

  // The value -2 stands apart from -1, which means an undefined site, so a step that did not run
  // would show.
  int pickedInGrid = -2;
  QString seqName, record, freeRecord;
  Pick(ed.DomainPage.FromSiteBtn, [&](TSitePickForm* picker) {
    QTableView* grid = picker->SeqGrid;
    const QModelIndex cell = grid->model()->index(0, 7);
    // The cell has to be in view before visualRect gives a point that a click on the viewport can
    // hit.
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    pickedInGrid = picker->SiteNumSE->value();
    seqName = picker->SeqNamePanel->text();
    record = picker->GeneDomainPanel->text();
    GoToSite(picker, 17);
    freeRecord = picker->GeneDomainPanel->text();
    test::SaveScreenshot(picker, "site_picker");
    // The mend: OK with the box ticked closes the picker and leaves the site undefined.
    QTest::mouseClick(picker->UndefinedChkBx, Qt::LeftButton, {},
                      QPoint(6, picker->UndefinedChkBx->height() / 2));
    // Site 17 was chosen before; the ticked box takes precedence over it.
    EXPECT_EQ(picker->GetSite(), -1);
    Trigger(picker->ToolBar1, picker->OkAction);
  });
  // Column 7 is site 8 and lies in D2, which covers 6 to 9 counted from 0. Site 17 lies in the
  // free stretch between G1 and X.
  EXPECT_EQ(pickedInGrid, 8);
  EXPECT_EQ(seqName, "t1 {grp}");
  EXPECT_EQ(record, "D2 (G1)");
  EXPECT_EQ(freeRecord, "Independent");
  EXPECT_FALSE(ed.SitePicker()->isVisible());
  EXPECT_EQ(ed.DomainPage.FromSiteEdit->text(), "");
  EXPECT_EQ(ed.WorkingCopy().FromSite, -1);
}

}  // namespace
}  // namespace kest
