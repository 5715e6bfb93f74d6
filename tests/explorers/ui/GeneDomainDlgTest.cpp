// Genes, domains and site labels as a user meets them: the explorer's site popup and menus, the genes and
// domains dialog with its grid, search and Site Labels page, and what of it reaches sessions and analyses.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/KestMainForm.h"
#include "core/ui/InnerForm.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/SynMemo.h"
#include "data/D_InputSeqData.h"
#include "data/ui/EditSiteLabelsFrame.h"
#include "explorers/ui/EditorForm.h"
#include "explorers/ui/GeneDomainDlg.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "formats/SeqExportThreads.h"
#include "formats/ui/GenesDomainsPropertiesEditor.h"
#include "formats/ui/SelectGeneticCodeDlg.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/ExplorerTestHost.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"

namespace kest {
namespace {

using test::RecordingUI;

std::string Fixture(const char* name) {
  return test::ExplorerFixture(name);
}

// Only messages and errors are kept, so questions and input prompts that reach the same log do not
// show up here. The tests compare the whole list, order included, and therefore clear the log just
// before the step they look at.
std::vector<std::string> Messages() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "message" || s.Kind == "error") texts.push_back(s.Text);
  return texts;
}

// Types into a box of the properties editor as a user would.
void Retype(QLineEdit* box, const std::string& text) {
  // Selecting all and deleting first matters because keyClicks inserts at the cursor: typing 39
  // into a box still holding 60 would otherwise join the two numbers. Key events are used instead
  // of setText so that the box reacts as it does to typing.
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, QString::fromStdString(text));
}

// The next properties editor gets the range (1-based, empty = as loaded) and OK.
void WhenEditor(const std::string& from, const std::string& to, bool ok = true) {
  // This only arms a handler for an editor that opens later, so it has to be called before the
  // click or action that opens one. The arguments are captured by value because the handler runs
  // after this function has returned.
  test::WhenModal<TGenesDomainsPropertiesEditor>([from, to, ok](TGenesDomainsPropertiesEditor* ed) {
    // Genes and domains have separate pages in the editor, and only the boxes of the page for the
    // record being edited are filled.
    const auto& page = ed->IsGene() ? ed->GenePage : ed->DomainPage;
    if (!from.empty()) Retype(page.FromSiteEdit, from);
    if (!to.empty()) Retype(page.ToSiteEdit, to);
    (ok ? ed->OkAction : ed->CancelAction)->trigger();
  });
}

// Two ways of counting meet in these tests. Sites typed into the editor, shown in the dialog or
// passed to SitePopup start at 1, while FromSite, ToSite and the index given to GetDomainMark or
// GetLabel start at 0. A range typed as 4 to 39 is therefore stored as 3 to 38. An ASSERT that
// fails inside a void helper leaves only that helper, and the calling test goes on.
class GeneDomainDlgTest : public test::ExplorerTestHost {
 protected:
  GeneDomainDlgTest() : ExplorerTestHost(true) {}
  TV_SeqDataExplorer* OpenThroughMenu(const std::string& file) {
    return ExplorerTestHost::OpenThroughMenu(file, QSize(1000, 420));
  }
  // The coding data of a FASTA file with its one domain of all sites deleted: all 60 sites independent.
  TV_SeqDataExplorer* OpenFasta() {
    // The answers are consumed in this order by the questions asked while the FASTA file is
    // opened, so they must be queued before the open, and their order matters.
    for (int a : {22, static_cast<int>(mrYes), static_cast<int>(mrNo)}) RecordingUI().QueueAnswer(a);
    TV_SeqDataExplorer* e = OpenThroughMenu(Fixture("two_genes.fasta"));
    if (!e) return nullptr;
    // The file arrives with a single domain named Data whose last site is 59, counted from 0,
    // which makes 60 sites. It has to go first, since a site that already lies in a domain is not
    // independent.
    const TDomainInfo* all = e->Data()->GetDomainMark(0);
    EXPECT_TRUE(all && all->Name == "Data" && all->ToSite == 59);
    // Deleting asks for confirmation, so the Yes has to be waiting before the popup item is
    // clicked.
    RecordingUI().QueueAnswer(mrYes);
    SitePopup(e, 1, "ActionDeleteDomain");
    EXPECT_EQ(e->Data()->NoOfDomains(), 0);
    // The questions of the opening and the deletion are dropped from the log, so a test that reads
    // it next sees only its own entries.
    RecordingUI().Clear();
    return e;
  }
  // In this data geneA with exon1 covers sites 0 to 29 and geneB with exon2 covers 30 to 59, so no
  // site is independent.
  TV_SeqDataExplorer* OpenTwoGenes() { return ExplorerTestHost::OpenTwoGenes(QSize(1000, 420)); }
  // Gene-1 over sites 4 to 39 with Domain-1 over 4 to 21, added from the site popup.
  TV_SeqDataExplorer* OpenFastaWithGene() {
    TV_SeqDataExplorer* e = OpenFasta();
    if (!e) return nullptr;
    // The gene must be added before the domain: site 5 then lies inside the gene, and a domain
    // added there becomes the gene's child. The gene takes 36 of the 60 sites and leaves 24
    // independent.
    WhenEditor("4", "39");
    SitePopup(e, 5, "ActionAddGene");
    WhenEditor("4", "21");
    SitePopup(e, 5, "ActionAddDomain");
    return e;
  }
  // Right-click on the site's column (1-based) and a click on the popup item.
  static void SitePopup(TV_SeqDataExplorer* e, int site, const char* item) {
    // LeadCount columns stand before the first site, so site 5 is in column LeadCount + 4.
    const int col = e->LeadCount() + site - 1;
    // The grid is moved to the site before its rectangle is asked for; a column outside the view
    // would have no area to click, which the check below catches.
    e->GoToSite(site);
    const QRect r = e->GridCellRect(col, 1);
    ASSERT_FALSE(r.isEmpty()) << site;
    QTest::mouseClick(e->Grid(), Qt::RightButton, {}, r.center());
    auto* menu = e->findChild<QMenu*>("AddEditGeneDomains");
    ASSERT_NE(menu, nullptr);
    // The popup may appear only after further events are handled, and the geometry of its items is
    // needed for the click, so the helper waits until it is visible.
    ASSERT_TRUE(test::ProcessEventsUntil([menu] { return menu->isVisible(); }));
    QAction* a = e->Action(item);
    // The item has to be enabled, so this helper cannot be used to test a refusal. The click below
    // runs the command at once, including any editor or question it opens, which is why callers
    // arm WhenEditor or queue answers first.
    ASSERT_TRUE(a->isEnabled()) << item;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
  }
  // The index is a row of the dialog's grid: the model's records come first and the Independents
  // line follows them at row Model.Count(). Without x the click lands in the middle of the cell.
  // With x it lands that many pixels from the left edge, so 6 hits the check image and 40 lands
  // beside it.
  static void ClickGridCell(TGeneDomainDlg* dlg, int index, int col, int x = -1) {
    QTableView* grid = dlg->GenesDomainsDrawGrid;
    const QRect r = grid->visualRect(grid->model()->index(index, col));
    // An empty rectangle means that the cell does not exist or is hidden, and the click would go
    // astray.
    ASSERT_FALSE(r.isEmpty()) << index << "," << col;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      x < 0 ? r.center() : QPoint(r.left() + x, r.center().y()));
  }
  static QString CellText(TGeneDomainDlg* dlg, int index, int col) {
    return dlg->GenesDomainsDrawGrid->model()->index(index, col).data().toString();
  }
  // Runs the explorer's genes/domains command with the dialog driven by act (which must close it).
  static void InDialog(TV_SeqDataExplorer* e, std::function<void(TGeneDomainDlg*)> act) {
    // Capturing ran by reference works because triggering the command returns only once the dialog
    // has closed. The flag catches the case where no dialog opened and the checks in act never
    // ran.
    bool ran = false;
    test::WhenModal<TGeneDomainDlg>([&ran, act](TGeneDomainDlg* d) {
      ran = true;
      act(d);
      // An act that returns with the dialog still open, also after a failed ASSERT inside it, has
      // it closed here with OK. Without this the modal loop would keep the test waiting.
      if (d->isVisible()) d->OkAction->trigger();
    });
    e->Action("ActionEditGenesDomains")->trigger();
    EXPECT_TRUE(ran);
  }
};

TEST_F(GeneDomainDlgTest, GenesAndDomainsFromTheSitePopup) {
  TV_SeqDataExplorer* e = OpenFasta();
  ASSERT_NE(e, nullptr);
  TD_InputSeqData* d = e->Data();
  e->Action("ActionDispBirdsEyeView")->trigger();
  ASSERT_TRUE(e->Strip()->isVisible());

  // Typed 1 to 30 becomes 0 to 29, so the mark at 29 is the gene, the mark at 30 is null and 30 of
  // the 60 sites stay independent.
  WhenEditor("1", "30");
  SitePopup(e, 5, "ActionAddGene");
  TGeneDomainDlg* dlg = GeneDomainDlg();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(dlg->Model.Count(), 1);
  // The marks in the data are compared with this pointer, not with a copy's contents: the dialog's
  // model and the data must refer to the same record. The pointer is not read again once the gene
  // has been deleted below.
  TDomainInfo* gene = dlg->Model.Rows[0];
  EXPECT_EQ(gene->GeneName, "Gene-1");
  EXPECT_EQ(d->DomainMarks->GetDomainMark(0), gene);
  EXPECT_EQ(d->DomainMarks->GetDomainMark(29), gene);
  EXPECT_EQ(d->DomainMarks->GetDomainMark(30), nullptr);
  EXPECT_EQ(dlg->Model.NoOfIndependentSites, 30);
  EXPECT_EQ(CellText(dlg, 0, 0), "Gene-1");
  // The Independents line comes after the last record, so with one gene it is row 1. Column 4
  // holds the number of sites.
  EXPECT_EQ(CellText(dlg, 1, 0), "Independents");
  EXPECT_EQ(CellText(dlg, 1, 4), "30");
  // The strip holds the gene's run and the run of independent sites; the site's status names the gene.
  e->GoToSite(3);
  EXPECT_NE(e->StatusPanelText(3).indexOf("Gene-1"), -1) << e->StatusPanelText(3).toStdString();

  // The blue line sits at the gene's first site only.
  e->GoToSite(1);
  const QImage shot = e->Grid()->grab().toImage();
  const QRect first = e->GridCellRect(e->LeadCount(), 0);
  const QRect second = e->GridCellRect(e->LeadCount() + 1, 0);
  // The sample height is two rows below the bottom of the grid's first row, so the line is looked
  // for further down the column and not in that first row.
  const int y = first.bottom() + e->RowHeight() * 2;
  const auto blueAt = [y](const QImage& image, int x) {
    // Two neighbouring pixels are tried, which allows the line to be off by one pixel.
    return image.pixelColor(x, y) == QColor(0, 0, 255) || image.pixelColor(x + 1, y) == QColor(0, 0, 255);
  };
  EXPECT_TRUE(blueAt(shot, first.left() + 1));
  EXPECT_FALSE(blueAt(shot, second.left() + 1));
  // The command toggles the boundary lines, so it is triggered a second time after the check to
  // bring them back for the later screenshot.
  e->Action("ActionShowDomainBoundaries")->trigger();
  EXPECT_FALSE(blueAt(e->Grid()->grab().toImage(), first.left() + 1));
  e->Action("ActionShowDomainBoundaries")->trigger();

  // A gene's site takes no second gene.
  RecordingUI().Clear();
  e->GoToSite(12);
  // The popup is opened by hand because SitePopup insists on an enabled item. The menu is then
  // hidden and the handler called directly, which gets past the disabled action and reaches the
  // handler's own refusal.
  QTest::mouseClick(e->Grid(), Qt::RightButton, {}, e->GridCellRect(e->LeadCount() + 11, 2).center());
  EXPECT_FALSE(e->Action("ActionAddGene")->isEnabled());
  e->findChild<QMenu*>("AddEditGeneDomains")->hide();
  e->ActionAddGeneExecute();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"cannot add a gene to a gene"}));

  // A domain at a site inside the gene is its child; widening the domain widens the gene.
  WhenEditor("10", "12");
  // The popup is opened at site 11, inside the gene's 1 to 30, so the new domain is listed
  // directly below its gene, at row 1.
  SitePopup(e, 11, "ActionAddDomain");
  ASSERT_EQ(gene->Children.size(), 1u);
  TDomainInfo* domain = gene->Children[0];
  EXPECT_EQ(domain->Name, "Domain-1");
  EXPECT_EQ(domain->GeneName, "Gene-1");
  EXPECT_EQ(dlg->Model.IndexOf(domain), 1);
  EXPECT_EQ(CellText(dlg, 1, 1), "Domain-1");
  // An empty start leaves the 10 as loaded; the end 40 is stored as 39.
  WhenEditor("", "40");
  SitePopup(e, 11, "ActionEditDomain");
  EXPECT_EQ(domain->ToSite, 39);
  // The gene becomes the span of its domains.
  EXPECT_EQ(gene->FromSite, 9);
  EXPECT_EQ(gene->ToSite, 39);
  // With the gene now at 9 to 39, sites 0 to 8 lie before it and 40 to 59 after it: 9 + 20 = 29.
  EXPECT_EQ(dlg->Model.NoOfIndependentSites, 9 + 20);
  test::SaveScreenshot(e, "genes_domains_explorer");

  // Deleting the gene takes its domain and frees every site.
  RecordingUI().QueueAnswer(mrYes);
  SitePopup(e, 11, "ActionDeleteGene");
  EXPECT_EQ(dlg->Model.Count(), 0);
  EXPECT_EQ(dlg->Model.NoOfIndependentSites, 60);
  EXPECT_EQ(d->NoOfDomains(), 0);
  EXPECT_EQ(d->DomainMarks->GetDomainMark(11), nullptr);
  ASSERT_FALSE(RecordingUI().Log().empty());
  // The question is logged with its text although it was answered from the queue, so the last log
  // entry shows what the user would have been asked.
  EXPECT_EQ(RecordingUI().Log().back().Text, "Are you sure you want to delete the gene named Gene-1");
}

TEST_F(GeneDomainDlgTest, TheDialogsRefusalsSearchAndChecks) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  InDialog(e, [](TGeneDomainDlg* dlg) {
    EXPECT_EQ(dlg->windowTitle().toStdString().find(": Genes/Domain Organization") != std::string::npos,
              true);
    // The tester watches the grid's model for as long as this handler runs and aborts on any
    // inconsistent index or signal, so the clicks and edits below also test the model itself.
    QAbstractItemModelTester tester(dlg->GenesDomainsDrawGrid->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(dlg->Model.Count(), 4);  // geneA, exon1, geneB, exon2
    EXPECT_EQ(dlg->CountLabel->text(), "4 genes/domains");
    // Row 4 is the Independents line, with 0 sites because the two genes cover everything. That is
    // what makes both Add commands below refuse.
    EXPECT_EQ(CellText(dlg, 4, 4), "0");
    RecordingUI().Clear();
    QTest::mouseClick(dlg->AddGeneBtn, Qt::LeftButton);
    dlg->AddDomainAction->trigger();
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Cannot add a new gene because there are no independent sites",
                                        "Cannot add a new domain because there are no independent sites"}));
    // Add Domain To Gene opens the editor all the same (cancelled here: nothing is added).
    ClickGridCell(dlg, 2, 3);
    EXPECT_TRUE(dlg->AddDomainToGeneAction->isEnabled());
    bool opened = false;
    test::WhenModal<TGenesDomainsPropertiesEditor>([&opened](TGenesDomainsPropertiesEditor* ed) {
      opened = true;
      EXPECT_FALSE(ed->IsGene());
      EXPECT_EQ(ed->DomainPage.NameEdit->text(), "Domain-1");
      ed->CancelAction->trigger();
    });
    dlg->AddDomainToGeneAction->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(dlg->Model.Count(), 4);
    ClickGridCell(dlg, 1, 3);
    EXPECT_FALSE(dlg->AddDomainToGeneAction->isEnabled());

    // Find Previous without a search goes to the last match.
    QTest::keyClicks(dlg->SearchEdit, "EXON");
    QTest::mouseClick(dlg->findChild<QToolButton*>("FindPreviousBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg->SelectedIndex(), 3);
    EXPECT_EQ(dlg->SearchResultLabel->text(), "match 2 of 2");
    EXPECT_TRUE(dlg->IsMatch(1));
    EXPECT_FALSE(dlg->IsMatch(0));
    QTest::mouseClick(dlg->findChild<QToolButton*>("FindPreviousBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg->SelectedIndex(), 1);
    EXPECT_EQ(dlg->SearchResultLabel->text(), "match 1 of 2");
    // Changing the query empties the result text at once, as the old count no longer applies. Only
    // Return searches again, now for EXONz, which matches nothing.
    QTest::keyClick(dlg->SearchEdit, Qt::Key_Z);
    EXPECT_EQ(dlg->SearchResultLabel->text(), "");
    QTest::keyClick(dlg->SearchEdit, Qt::Key_Return);
    EXPECT_EQ(dlg->SearchResultLabel->text(), "No matches found");
    dlg->SearchEdit->clear();
    dlg->FindFirstAction->trigger();
    EXPECT_EQ(dlg->SearchResultLabel->text(), "No search query provided");

    // A gene's image switches its domain; its only domain off shows the gene unchecked.
    ClickGridCell(dlg, 2, 0, 6);
    EXPECT_FALSE(dlg->Model.Rows[3]->IsUsed);
    ClickGridCell(dlg, 2, 0, 6);
    EXPECT_TRUE(dlg->Model.Rows[3]->IsUsed);
    ClickGridCell(dlg, 1, 1, 6);
    EXPECT_FALSE(dlg->Model.Rows[1]->IsUsed);
    // The gene's check state is worked out from its domains, so with exon1 off geneA shows as
    // unchecked although its own image was not clicked.
    EXPECT_EQ(DomainUseState(*dlg->Model.Rows[0]), csUnchecked);
    // A click beside the image changes nothing.
    ClickGridCell(dlg, 3, 1, 40);
    EXPECT_TRUE(dlg->Model.Rows[3]->IsUsed);
    // Nothing used: closing is refused and the dialog stays.
    ClickGridCell(dlg, 0, 0, 6);
    ClickGridCell(dlg, 2, 0, 6);
    ClickGridCell(dlg, 4, 0, 6);
    RecordingUI().Clear();
    dlg->OkAction->trigger();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Cannot unselect all data. Please resolve this issue"}));
    // Switching geneB and the independent sites on again is enough for OK to be accepted; geneA
    // stays off.
    ClickGridCell(dlg, 2, 0, 6);
    ClickGridCell(dlg, 4, 0, 6);
    dlg->OkAction->trigger();
    EXPECT_FALSE(dlg->isVisible());
  });
  // geneA and its exon are off: the explorer shows their sites as unused.
  EXPECT_FALSE(e->Data()->IsDisplaySiteUsed(0));
  EXPECT_TRUE(e->Data()->IsDisplaySiteUsed(30));
}

TEST_F(GeneDomainDlgTest, ChoicesAndLabelsSurviveADataSession) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  InDialog(e, [](TGeneDomainDlg* dlg) {
    ClickGridCell(dlg, 3, 1, 6);  // exon2 off
    // The handler for the properties editor has to be armed before the click on the edit button in
    // column 7, because that click opens the editor while the genes dialog is still up.
    test::WhenModal<TGenesDomainsPropertiesEditor>([](TGenesDomainsPropertiesEditor* ed) {
      ed->DomainPage.CodonStartComboBox->setCurrentIndex(1);
      ed->OkAction->trigger();
    });
    ClickGridCell(dlg, 1, 7);  // exon1's edit button
  });
  e->Action("ActionAddSiteLabelList")->trigger();
  TEditSiteLabelsFrame* frame = e->SiteLabelsFrame();
  ASSERT_TRUE(frame->isVisible());
  QTest::keyClicks(frame->LabelEdit, "x");
  QTest::keyClicks(frame->SitesMemo, "2,4,59");
  QTest::mouseClick(frame->ApplyBtn, Qt::LeftButton);
  const std::filesystem::path file = test::MakeTempDir("genesdomains") / "domains.kdsx";
  ASSERT_TRUE(e->SaveSession(file.string()));
  // The data is closed so that what follows comes from the session file and not from memory. The
  // explorer and the dialog are fetched anew afterwards, and the old pointer e is not used again.
  ActiveData().CloseActiveData();

  TV_SeqDataExplorer* r = OpenThroughMenu(file.string());
  ASSERT_NE(r, nullptr);
  TGeneDomainDlg* dlg = GeneDomainDlg();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(dlg->Model.Count(), 4);
  // The expected ranges count from 0. exon1 must come back used with codon start 1, exon2 unused
  // with codon start 0, so a default value cannot pass for a restored one in both rows.
  struct {
    const char* Gene;
    const char* Name;
    bool Used;
    int CodonStart;
    int From, To;
  } rows[] = {{"geneA", "exon1", true, 1, 0, 29}, {"geneB", "exon2", false, 0, 30, 59}};
  for (int g = 0; g < 2; ++g) {
    // The model lists each gene directly before its one domain, so gene g is at row 2g and its
    // domain at 2g + 1.
    const TDomainInfo* gene = dlg->Model.Rows[static_cast<std::size_t>(2 * g)];
    const TDomainInfo* dom = dlg->Model.Rows[static_cast<std::size_t>(2 * g + 1)];
    EXPECT_TRUE(gene->IsGene);
    EXPECT_EQ(gene->GeneName, rows[g].Gene);
    EXPECT_EQ(dom->Name, rows[g].Name);
    EXPECT_EQ(dom->ParentGene, gene);
    EXPECT_EQ(dom->IsUsed, rows[g].Used);
    EXPECT_TRUE(dom->IsCoding);
    EXPECT_EQ(dom->CodonStart, rows[g].CodonStart);
    EXPECT_EQ(dom->FromSite, rows[g].From);
    EXPECT_EQ(dom->ToSite, rows[g].To);
  }
  std::string labels;
  // A space stands for an unlabelled site. Adding 1 gives the numbers as they were typed, so the
  // label at index 58 reads 59x.
  for (int s = 0; s < 60; ++s)
    if (r->Data()->DomainMarks->GetLabel(s) != ' ')
      labels += std::to_string(s + 1) + r->Data()->DomainMarks->GetLabel(s);
  EXPECT_EQ(labels, "2x4x59x");
}

TEST_F(GeneDomainDlgTest, LabelsBySiteNumberAndByAttribute) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  TD_InputSeqData* d = e->Data();
  e->Action("ActionAddSiteLabelList")->trigger();
  TEditSiteLabelsFrame* frame = e->SiteLabelsFrame();
  QTest::keyClicks(frame->LabelEdit, "k");
  // One good entry among two bad ones: 3 is still applied and labels index 2, while x and 900 are
  // reported together in a single message.
  QTest::keyClicks(frame->SitesMemo, "3,x,900");
  RecordingUI().Clear();
  QTest::mouseClick(frame->ApplyBtn, Qt::LeftButton);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"updating site labels failed (\r\nx is not a valid integer\r\n900 is "
                                      "not a valid site number). Please check the label carefully"}));
  EXPECT_EQ(d->DomainMarks->GetLabel(2), 'k');
  EXPECT_EQ(d->DomainMarks->LabelledCount, 1);
  // With the highlight box the labelled sites become the highlight.
  frame->SitesMemo->setPlainText("7");
  frame->HighlighLabelledSitesCBox->setChecked(true);
  QTest::mouseClick(frame->ApplyBtn, Qt::LeftButton);
  EXPECT_TRUE(e->Action("ActionHighlightLabelledSites")->isChecked());
  // Over the used sites, every site of this fixture.
  EXPECT_EQ(e->StatusPanelText(1).toStdString(), "Labelled: 2/" + std::to_string(d->NoOfSites));
  // Unlabelled sites off: they draw as unused.
  e->Action("ActionToggleUnlabeledSites")->trigger();
  EXPECT_FALSE(d->IsDisplaySiteUsed(0));
  EXPECT_TRUE(d->IsDisplaySiteUsed(6));
  e->Action("ActionToggleUnlabeledSites")->trigger();
  EXPECT_TRUE(d->IsDisplaySiteUsed(0));
  e->Action("ActionClearSiteLabels")->trigger();
  EXPECT_FALSE(d->HasSiteLabels());

  // Auto-label conserved: "c" exactly on the sites the conserved highlight counts.
  QTest::mouseClick(e->findChild<QToolButton*>("ConservedBtn"), Qt::LeftButton);
  std::vector<int> highlighted;
  for (int s = 0; s < 60; ++s)
    if (e->View()->SiteIsHighlighted(*d, s)) highlighted.push_back(s);
  ASSERT_FALSE(highlighted.empty());
  QTest::mouseClick(e->findChild<QToolButton*>("ConservedBtn"), Qt::LeftButton);
  const auto autoLabel = [&] {
    // The handler is armed before the command is triggered, as the command opens the dialog
    // modally. It opens on the Site Labels page with the hint visible, unlike when the user turns
    // to that page alone.
    test::WhenModal<TGeneDomainDlg>([](TGeneDomainDlg* dlg) {
      EXPECT_EQ(dlg->Pages->currentIndex(), 1);
      EXPECT_TRUE(dlg->SiteLabelsHint->isVisible());
      test::ChooseWithKeys(dlg->AutoHighlightComboBox, "Conserved Sites (c)");
      QTest::mouseClick(dlg->AutoLabelBtn, Qt::LeftButton);
      dlg->OkAction->trigger();
    });
    e->Action("ActionAutoLabelSites")->trigger();
  };
  autoLabel();
  std::vector<int> labelled;
  for (int s = 0; s < 60; ++s)
    if (d->DomainMarks->GetLabel(s) == 'c') labelled.push_back(s);
  // Both lists were filled in ascending order over the same 60 sites, so they can be compared
  // directly. The count below also rules out sites carrying some other label.
  EXPECT_EQ(labelled, highlighted);
  EXPECT_EQ(static_cast<int>(labelled.size()), d->DomainMarks->LabelledCount);

  // Translated: all three positions of each conserved codon.
  e->Action("ActionClearSiteLabels")->trigger();
  e->ActionTranslateExecute();
  ASSERT_TRUE(e->View()->IsTranslated);
  QTest::mouseClick(e->findChild<QToolButton*>("ConservedBtn"), Qt::LeftButton);
  std::vector<int> codonSites;
  // In the translated view the index passed to SiteIsHighlighted is a codon, not a nucleotide. The
  // three lists give the sites of the first, second and third position of codon k, and each
  // highlighted codon adds all three.
  for (int k = 0; k < d->NoOfCodons(); ++k)
    if (e->View()->SiteIsHighlighted(*d, k))
      for (TLongintList* list : {d->CodonSites1.get(), d->CodonSites2.get(), d->CodonSites3.get()})
        codonSites.push_back(list->GetValue(k));
  // The sites were collected codon by codon, while the labelled list runs by site, so they are
  // sorted before the comparison.
  std::sort(codonSites.begin(), codonSites.end());
  ASSERT_FALSE(codonSites.empty());
  QTest::mouseClick(e->findChild<QToolButton*>("ConservedBtn"), Qt::LeftButton);
  autoLabel();
  labelled.clear();
  for (int s = 0; s < 60; ++s)
    if (d->DomainMarks->GetLabel(s) == 'c') labelled.push_back(s);
  EXPECT_EQ(labelled, codonSites);
  // Labels by number need the nucleotides back.
  RecordingUI().Clear();
  // The No declines to untranslate, so the command stops and the view must still be translated.
  RecordingUI().QueueAnswer(mrNo);
  e->Action("ActionAddSiteLabelList")->trigger();
  ASSERT_FALSE(RecordingUI().Log().empty());
  EXPECT_EQ(RecordingUI().Log().back().Text,
            "Site labels are not supported for translated data. Untranslate the data and continue?");
  EXPECT_TRUE(e->View()->IsTranslated);
}

TEST_F(GeneDomainDlgTest, SiteLabelsPageTypingAndNames) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  TD_InputSeqData* d = e->Data();
  InDialog(e, [d](TGeneDomainDlg* dlg) {
    // Selecting the domain's row decides where the page opens: exon2 starts at index 30, which the
    // page shows as Site 31.
    ClickGridCell(dlg, 3, 3);  // exon2: the page opens at its first site
    dlg->Pages->setCurrentIndex(1);
    EXPECT_EQ(dlg->CurrentSite(), 30);
    EXPECT_EQ(dlg->SiteNumEdit->text(), "Site 31");
    EXPECT_EQ(dlg->GeneDomainNameSText->text(), "geneB(exon2)");
    // The slider counts from 0 as well, so the value 4 shows Site 5, which lies in exon1.
    dlg->GenomeTrackBar->setValue(4);
    EXPECT_EQ(dlg->SiteNumEdit->text(), "Site 5");
    EXPECT_EQ(dlg->GeneDomainNameSText->text(), "geneA(exon1)");
    auto* labels = dlg->findChild<QWidget*>("SiteLabelGrid");
    ASSERT_NE(labels, nullptr);
    // The grid of labels takes the keys itself, so it is given the focus first. Each label is in
    // the data as soon as it is typed, without waiting for OK.
    labels->setFocus();
    QTest::keyClick(labels, Qt::Key_A);
    EXPECT_EQ(d->DomainMarks->GetLabel(4), 'a');
    // A character that is not allowed leaves the label a in place, whereas the underscore is
    // accepted and clears it to a space.
    QTest::keyClick(labels, '#');
    EXPECT_EQ(d->DomainMarks->GetLabel(4), 'a');
    QTest::keyClick(labels, '_');
    EXPECT_EQ(d->DomainMarks->GetLabel(4), ' ');
    QTest::keyClick(labels, Qt::Key_7);
    QTest::keyClick(labels, Qt::Key_Delete);
    EXPECT_FALSE(d->HasSiteLabels());
    // The right arrow moves from index 4 to index 5, and the plus sign is among the allowed
    // labels.
    QTest::keyClick(labels, Qt::Key_Right);
    QTest::keyClick(labels, '+');
    EXPECT_EQ(d->DomainMarks->GetLabel(5), '+');
    dlg->resize(900, 360);
    test::SaveScreenshot(dlg, "genes_domains_site_labels");
    EXPECT_FALSE(dlg->SiteLabelsHint->isVisible());
  });
}

TEST_F(GeneDomainDlgTest, ScreenshotOfAGeneWithTwoDomains) {
  TV_SeqDataExplorer* e = OpenFastaWithGene();
  ASSERT_NE(e, nullptr);
  // Site 26 lies inside the gene's 4 to 39, so this becomes the gene's second child, over 25 to
  // 39. Sites 22 to 24 stay in the gene but in neither domain.
  WhenEditor("25", "39");
  SitePopup(e, 26, "ActionAddDomain");
  InDialog(e, [](TGeneDomainDlg* dlg) {
    ASSERT_EQ(dlg->Model.Count(), 3);
    // Only the second domain is switched off, which gives the gene the third state, between
    // checked and unchecked.
    ClickGridCell(dlg, 2, 1, 6);
    EXPECT_EQ(DomainUseState(*dlg->Model.Rows[0]), csPartlyChecked);
    EXPECT_EQ(CellText(dlg, 3, 0), "Independents");
    // The gene spans 36 sites and 60 - 36 = 24. The three sites between the domains are not
    // independent; counting them would give 27. Domain-1 has 21 - 4 + 1 = 18 sites.
    EXPECT_EQ(CellText(dlg, 3, 4), "24");
    EXPECT_EQ(CellText(dlg, 1, 2), "4");
    EXPECT_EQ(CellText(dlg, 1, 3), "21");
    EXPECT_EQ(CellText(dlg, 1, 4), "18");
    dlg->resize(820, 300);
    test::SaveScreenshot(dlg, "genes_domains_dialog");
  });
  // The command toggles the strip, so triggering it while the strip is already shown would hide
  // it.
  if (!e->Strip()->isVisible()) e->Action("ActionDispBirdsEyeView")->trigger();
  test::SaveScreenshot(e, "genes_domains_explorer_strip");
  EXPECT_TRUE(e->Strip()->isVisible());
}

TEST_F(GeneDomainDlgTest, SitesOfTheLastIdentityGroupingGetLabelsOrTheirOwnDomains) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  TD_InputSeqData* d = e->Data();
  // The sites are put in directly, counted from 0, in place of running the grouping that would
  // leave them there.
  d->AlleleFreqSites = {2, 10, 41};
  // The label is asked until it is one valid character.
  RecordingUI().QueueInput("ab");
  RecordingUI().QueueInput("#");
  RecordingUI().QueueInput("q");
  e->ActionLabelSitesUsedForGroupIdentityComparisonExecute();
  std::string labels;
  // Here the sites are written as they are stored, from 0, without the 1 that the session test
  // adds.
  for (int s = 0; s < 60; ++s)
    if (d->DomainMarks->GetLabel(s) != ' ') labels += std::to_string(s) + d->DomainMarks->GetLabel(s);
  EXPECT_EQ(labels, "2q10q41q");
  // Every site is in a domain: only after the question are the genes and domains replaced.
  RecordingUI().Clear();
  // After a No nothing may change, so the count is checked before the same command is run again
  // with a Yes.
  RecordingUI().QueueAnswer(mrNo);
  e->ActionAddDomainsForGroupIdentityComparisonSitesExecute();
  EXPECT_EQ(d->NoOfDomains(), 4);  // the two domains and the genes the dialog made of their names
  ASSERT_FALSE(RecordingUI().Log().empty());
  EXPECT_EQ(RecordingUI().Log().back().Caption, "Overwrite Existing Domain?");
  RecordingUI().QueueAnswer(mrYes);
  e->ActionAddDomainsForGroupIdentityComparisonSitesExecute();
  TGeneDomainDlg* dlg = GeneDomainDlg();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(dlg->Model.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const TDomainInfo* r = dlg->Model.Rows[static_cast<std::size_t>(i)];
    EXPECT_EQ(r->Name, "Domain-" + std::to_string(i + 1));
    EXPECT_EQ(r->FromSite, d->AlleleFreqSites[static_cast<std::size_t>(i)]);
    EXPECT_EQ(r->NoOfSites(), 1);
    EXPECT_EQ(d->DomainMarks->GetDomainMark(r->FromSite), r);
  }
  EXPECT_EQ(d->NoOfDomains(), 3);
  // Three domains of one site each leave 60 - 3 = 57 independent sites. Site 0, which was in
  // exon1, has no mark any more.
  EXPECT_EQ(dlg->Model.NoOfIndependentSites, 57);
  EXPECT_EQ(d->DomainMarks->GetDomainMark(0), nullptr);
}

TEST_F(GeneDomainDlgTest, TheMainWindowsMenuOpensTheDialog) {
  Form->AnalyzeBtnClick();
  ActiveData().CloseActiveData();
  RecordingUI().Clear();
  Form->Action("SelectGeneDomainAction")->trigger();
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Please load a sequence alignment to select genes/domains."}));
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  bool shown = false;
  test::WhenModal<TGeneDomainDlg>([&shown](TGeneDomainDlg* dlg) {
    // The count is taken before the click, so it shows that the dialog was already filled from the
    // loaded data when the menu opened it.
    shown = dlg->Model.Count() == 4;
    ClickGridCell(dlg, 1, 1, 6);
    dlg->OkAction->trigger();
  });
  Form->Action("SelectGeneDomainAction")->trigger();
  EXPECT_TRUE(shown);
  // The explorer was brought up to date: exon1's sites are out.
  EXPECT_FALSE(e->Data()->IsDisplaySiteUsed(3));
}

// A domain made coding gives non-coding data their codons, read with the code the code dialog starts with;
// the last coding domain made non-coding takes the translated view and the codon commands away again.
TEST_F(GeneDomainDlgTest, DataGainingOrLosingAllCodingSitesSetUpOrLeaveTheCodons) {
  // The same answers as in OpenFasta are used, but the domain over all 60 sites is kept here: it
  // is the record whose coding flag is switched.
  for (int a : {22, static_cast<int>(mrYes), static_cast<int>(mrNo)}) RecordingUI().QueueAnswer(a);
  TV_SeqDataExplorer* e = OpenThroughMenu(Fixture("two_genes.fasta"));
  ASSERT_NE(e, nullptr);
  TD_InputSeqData* d = e->Data();
  ASSERT_FALSE(d->IsCoding);
  ASSERT_FALSE(e->Action("ActionTranslate")->isEnabled());
  // The box is clicked, not set, so the same handler turns coding on the first time and off the
  // second. It must be armed before each SitePopup call.
  const auto flipCoding = [] {
    test::WhenModal<TGenesDomainsPropertiesEditor>([](TGenesDomainsPropertiesEditor* ed) {
      ed->DomainPage.IsCodingCheckBox->click();
      ed->OkAction->trigger();
    });
  };
  // The expected name is read from a code dialog that is built but not shown, so the test does not
  // depend on which code is listed first.
  const std::string firstCode = [] {
    TSelectGeneticCodeDlg codes;
    return codes.GetCodeTableName();
  }();
  ASSERT_FALSE(firstCode.empty());

  flipCoding();
  SitePopup(e, 1, "ActionEditDomain");
  ASSERT_TRUE(d->GetDomainMark(0)->IsCoding);
  EXPECT_TRUE(d->IsCoding);
  EXPECT_TRUE(ActiveData().IsCodingNucleotideData());
  EXPECT_EQ(d->CodeTableName, firstCode);
  // A code table has one entry for each of the 4 x 4 x 4 = 64 codons, and 60 sites read in threes
  // give 20 codons.
  EXPECT_EQ(d->CodeTable.size(), 64u);
  EXPECT_EQ(d->NoOfCodons(), 20);
  for (const char* a : {"ActionTranslate", "ActionSelectCodeTable", "ActionHighlight0FoldDegenSites"})
    EXPECT_TRUE(e->Action(a)->isEnabled()) << a;
  e->Action("ActionTranslate")->trigger();
  ASSERT_TRUE(e->View()->IsTranslated);
  EXPECT_EQ(e->DisplayedSites(), 20);
  // The lead columns are taken off, so what is left is one column for each codon. After coding is
  // switched off again the same sum must give 60.
  EXPECT_EQ(e->Metrics().ColCount - e->LeadCount(), 20);

  flipCoding();
  SitePopup(e, 1, "ActionEditDomain");
  ASSERT_FALSE(d->GetDomainMark(0)->IsCoding);
  EXPECT_FALSE(d->IsCoding);
  EXPECT_FALSE(e->View()->IsTranslated);
  EXPECT_FALSE(e->Action("ActionTranslate")->isChecked());
  EXPECT_FALSE(ActiveData().IsCodingNucleotideData());
  EXPECT_EQ(e->DisplayedSites(), 60);
  EXPECT_EQ(e->Metrics().ColCount - e->LeadCount(), 60);
  for (const char* a : {"ActionTranslate", "ActionSelectCodeTable", "ActionHighlight0FoldDegenSites"})
    EXPECT_FALSE(e->Action(a)->isEnabled()) << a;
  // The nucleotide highlights count the 60 sites again.
  QTest::mouseClick(e->findChild<QToolButton*>("ConservedBtn"), Qt::LeftButton);
  // The part after the slash is the total the highlight is counted over; it would be 20 if the
  // codon view had left its count behind.
  EXPECT_NE(e->StatusPanelText(1).toStdString().find("/60"), std::string::npos)
      << e->StatusPanelText(1).toStdString();
}

// In developer mode the Developer menu lists the data's genes and domains, one line each, and the taxa
// names, in the text editor; otherwise the menu is not shown.
TEST_F(GeneDomainDlgTest, TheDeveloperMenuSummarisesGenesAndDomainsInTheEditor) {
  TV_SeqDataExplorer* plain = OpenTwoGenes();
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->findChild<QMenu*>("DeveloperMenu")->menuAction()->isVisible());
  ActiveData().CloseActiveData();

  TV_SeqDataExplorer* e = OpenTwoGenesAsDeveloper(QSize(1000, 420));
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->findChild<QMenu*>("DeveloperMenu")->menuAction()->isVisible());
  // Reads the lines of the editor page in front, leaving out empty ones. It returns a value, so it
  // can use only EXPECT and not ASSERT; when there is no editor it returns no lines, and the
  // callers' size checks then stop the test.
  const auto opened = [](const std::string& caption) {
    EXPECT_NE(EditorForm(), nullptr);
    if (!EditorForm()) return std::vector<std::string>{};
    const int page = EditorForm()->PageControl1->currentIndex();
    EXPECT_NE(EditorForm()->PageControl1->tabText(page).toStdString().find(caption), std::string::npos);
    std::vector<std::string> lines;
    std::istringstream in(EditorForm()->InnerFormOfPage(page)->SynMemo1->toPlainText().toStdString());
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  };
  TD_InputSeqData* d = e->Data();
  test::ClickThrough(e->menuBar(), "Developer", {"Domain Info Summary"});
  std::vector<std::string> lines = opened("Domain Info Summary");
  ASSERT_EQ(static_cast<int>(lines.size()), d->NoOfDomains());
  for (int i = 0; i < d->NoOfDomains(); ++i) {
    const TDomainInfo* r = d->AllDomainInfo->GetItem(i);
    // Calling rfind with position 0 can match only at the start of the line, so this is a test of
    // the prefix. Line i must describe record i of AllDomainInfo.
    EXPECT_EQ(lines[i].rfind(r->IsGene ? "Gene:" : "Domain:", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(r->Name), std::string::npos) << lines[i];
  }
  // A gene deleted from the site popup leaves the summary with its domain; the other gene, made when the
  // genes and domains were loaded, joins it.
  const std::string gone = d->GetDomainMark(0)->Name;
  RecordingUI().QueueAnswer(mrYes);
  SitePopup(e, 1, "ActionDeleteGene");
  ASSERT_EQ(d->GetDomainMark(0), nullptr);
  test::ClickThrough(e->menuBar(), "Developer", {"Domain Info Summary"});
  lines = opened("Domain Info Summary");
  ASSERT_EQ(static_cast<int>(lines.size()), d->NoOfDomains());
  // Four records less geneA and exon1 leave two. The domain exon2 comes before its gene geneB in
  // the list.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Domain:  exon2 ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Gene:    geneB ", 0), 0u) << lines[1];
  // The spaces on both sides make this a search for the whole name, so a longer name that merely
  // contains it does not count.
  for (const std::string& line : lines) EXPECT_EQ(line.find(" " + gone + " "), std::string::npos) << line;

  test::ClickThrough(e->menuBar(), "Developer", {"Export Taxa Names"});
  lines = opened("Sequence Names");
  ASSERT_EQ(static_cast<int>(lines.size()), d->NoOfTaxa);
  for (int i = 0; i < d->NoOfTaxa; ++i) EXPECT_EQ(lines[i], d->OtuInfos->GetInfo(i)->Name);
}

// "Developer Action" writes each used gene and domain as FASTA into the folder the setting names: every
// taxon once, with the record's sites; an unused record gets no file.
TEST_F(GeneDomainDlgTest, DeveloperActionWritesEachUsedGeneAndDomainAsFasta) {
  // The test does not create the folder itself, so the files can be there only if the export makes
  // it.
  const std::filesystem::path folder = test::MakeTempDir("developeraction") / "out";
  // The setting is in place before the explorer is opened and is removed right after the command,
  // so it does not reach the tests that follow in the same process.
  qputenv("KEST_DEVELOPER_EXPORT_FOLDER", QByteArray::fromStdString(folder.string()));
  TV_SeqDataExplorer* e = OpenTwoGenesAsDeveloper(QSize(1000, 420));
  ASSERT_NE(e, nullptr);
  TD_InputSeqData* d = e->Data();
  TDomainInfo* unused = d->AllDomainInfo->GetItem(1);
  // The flag is set on the record itself, without the dialog, before the export reads it.
  unused->IsUsed = false;
  test::ClickThrough(e->menuBar(), "Developer", {"Developer Action"});
  qunsetenv("KEST_DEVELOPER_EXPORT_FOLDER");
  for (int i = 0; i < d->NoOfDomains(); ++i) {
    const TDomainInfo* r = d->AllDomainInfo->GetItem(i);
    const std::filesystem::path file = folder / (TExportActiveDomainsToFastaThread::FileNameFor(*r) + ".fas");
    // One check covers both cases: a used record must have its file, and the unused one must have
    // none.
    ASSERT_EQ(std::filesystem::exists(file), r->IsUsed) << file;
    if (!r->IsUsed) continue;
    std::ifstream in(file);
    std::vector<std::string> names;
    std::vector<size_t> lengths;
    for (std::string line; std::getline(in, line);) {
      // Files with CRLF line ends leave a carriage return after getline, which would make the
      // names differ and add one to every line's length.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind(">", 0) == 0) {
        names.push_back(line.substr(1));
        lengths.push_back(0);
      } else if (!lengths.empty()) {
        // A sequence may be spread over several lines, so their lengths are added up under the
        // latest name; for example, 20 and 10 make a record of 30 sites. Text before the first
        // name is left out.
        lengths.back() += line.size();
      }
    }
    ASSERT_EQ(static_cast<int>(names.size()), d->NoOfTaxa) << file;
    for (int t = 0; t < d->NoOfTaxa; ++t) {
      EXPECT_EQ(names[t], d->OtuInfos->GetInfo(t)->Name);
      EXPECT_EQ(static_cast<int>(lengths[t]), r->NoOfSites()) << file << " " << names[t];
    }
  }
}

// Every column is as wide as its widest text with its images; a gene renamed longer widens its column, and
// the last column takes the rest of the grid.
TEST_F(GeneDomainDlgTest, ColumnsFitTheirWidestTextsAndImages) {
  TV_SeqDataExplorer* e = OpenFastaWithGene();
  ASSERT_NE(e, nullptr);
  const auto fits = [](TGeneDomainDlg* dlg) {
    QTableView* grid = dlg->GenesDomainsDrawGrid;
    const QFontMetrics fm(grid->font());
    int total = 0;
    // The columns and rows are taken from the grid's model, so the Independents line is measured
    // together with the records.
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
      total += grid->columnWidth(c);
      const QString header = grid->model()->headerData(c, Qt::Horizontal).toString();
      EXPECT_GE(grid->columnWidth(c), fm.horizontalAdvance(header)) << c;
      for (int r = 0; r < grid->model()->rowCount(); ++r) {
        // Names and the Independents caption follow a check image.
        const int image = (c <= 1 && !CellText(dlg, r, c).isEmpty()) ? 16 : 0;
        EXPECT_GE(grid->columnWidth(c), fm.horizontalAdvance(CellText(dlg, r, c)) + image) << r << "," << c;
      }
    }
    // The widths together must fill at least the visible width, which holds only if the last
    // column is stretched over what the texts leave free.
    EXPECT_GE(total, grid->viewport()->width());
  };
  InDialog(e, [&](TGeneDomainDlg* dlg) {
    ASSERT_EQ(dlg->Model.Count(), 2);
    fits(dlg);
    const int before = dlg->GenesDomainsDrawGrid->columnWidth(0);
    const std::string longName = "a_gene_with_a_name_much_longer_than_independents";
    // The new name is taken from an input prompt, so it has to be queued before the click on the
    // gene's edit cell in column 7.
    RecordingUI().QueueInput(longName);
    const QRect edit = dlg->GenesDomainsDrawGrid->visualRect(dlg->GenesDomainsDrawGrid->model()->index(0, 7));
    ASSERT_FALSE(edit.isEmpty());
    QTest::mouseClick(dlg->GenesDomainsDrawGrid->viewport(), Qt::LeftButton, {},
                      QPoint(edit.left() + edit.width() / 2, edit.top() + 6));
    ASSERT_EQ(dlg->Model.Rows[0]->GeneName, longName);
    // Column 0 already had room for the caption Independents, so the new name has to be longer
    // than that for the column to grow.
    EXPECT_GT(dlg->GenesDomainsDrawGrid->columnWidth(0), before);
    fits(dlg);
  });
}

}  // namespace
}  // namespace kest
