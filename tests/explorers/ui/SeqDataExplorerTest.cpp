// The sequence data explorer as a user meets it: opened from the main window on real files, driven with
// clicks and keys on its toolbar, grid and strip, and brought back from a data session.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "app/KestMainForm.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "seqdata/SeqDataBuilder.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"

namespace kest {
namespace {

using test::RecordingUI;

std::string Fixture(const char* name) {
  return test::DataPath(std::string("explorers/") + name).string();
}

// The conserved sites (1-based) that the fixture's script counted (tests/data/explorers).
std::vector<int> CountedSites(const std::string& key) {
  std::ifstream in(Fixture("two_genes_counts.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string k;
    ls >> k;
    if (k != key) continue;
    std::vector<int> sites;
    for (int s; ls >> s;) sites.push_back(s);
    return sites;
  }
  return {};
}

std::vector<std::string> Texts(const char* kind) {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == kind) texts.push_back(s.Text);
  return texts;
}

// Please-wait windows are recorded too.
class TExplorerUI : public test::TScriptedQtUI {
 public:
  void PleaseWaitBegin(const std::string& msg) override { RecordingUI().PleaseWaitBegin(msg); }
  void PleaseWaitEnd() override { RecordingUI().PleaseWaitEnd(); }
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult,
                  int helpContext = 0) override {
    return RecordingUI().QuestionDlg(caption, msg, type, buttons, defaultResult, helpContext);
  }
};

// A main window with the explorer registered, as the program starts.
class SeqDataExplorerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallDataFileOpener();
    RegisterSeqDataExplorer();
    Form = std::make_unique<TKestForm>(QStringList{"kest"});
    Form->show();
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    RegisterDataWindowFactory(adoSeqDataExplorer, nullptr);
    Form.reset();
  }
  // File > Open with the file chosen in the dialog.
  TV_SeqDataExplorer* OpenThroughMenu(const std::string& file) {
    test::WhenModal<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    Form->AnalyzeBtnClick();
    Form->Action("OpenFileAction")->trigger();
    test::ProcessEventsUntil([] { return SeqDataExplorer() != nullptr && SeqDataExplorer()->isVisible(); },
                             10000);
    TV_SeqDataExplorer* e = SeqDataExplorer();
    if (e) {
      // Shortcuts reach the active window only.
      e->activateWindow();
      QApplication::setActiveWindow(e);
      e->Grid()->setFocus();
    }
    return e;
  }
  TV_SeqDataExplorer* OpenTwoGenes() {
    RecordingUI().QueueAnswer(mrYes);  // keep the coding regions with the standard code
    return OpenThroughMenu(Fixture("two_genes.kst"));
  }
  static void Click(TV_SeqDataExplorer* e, const char* button) {
    auto* b = e->findChild<QToolButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // A key as the user types it into the grid of the active explorer (shortcuts reach the active window).
  static void Key(TV_SeqDataExplorer* e, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QApplication::setActiveWindow(e);
    QTest::keyClick(e->Grid(), key, mods);
  }
  static void ClickCell(TV_SeqDataExplorer* e, int col, int row, QPoint at = {-1, -1},
                        Qt::KeyboardModifiers mods = {}) {
    const QRect r = e->GridCellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(e->Grid(), Qt::LeftButton, mods, at.x() < 0 ? r.center() : r.topLeft() + at);
  }
  TExplorerUI UI;
  std::unique_ptr<TKestForm> Form;
};

TEST_F(SeqDataExplorerTest, OpeningFilesShowsTheExplorerWithARowPerTaxonAndAColumnPerSite) {
  struct {
    std::string File;
    int Taxa, Sites;
    std::vector<int> Answers;
  } files[] = {{test::DataPath("formats/native/example.kst").string(), 3, 12, {mrYes}},
               {Fixture("two_genes.fasta"), 12, 60, {22, mrYes, mrNo}}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.File);
    for (int a : f.Answers) RecordingUI().QueueAnswer(a);
    TV_SeqDataExplorer* e = OpenThroughMenu(f.File);
    ASSERT_NE(e, nullptr);
    const std::string name = std::filesystem::path(f.File).filename().string();
    EXPECT_NE(e->windowTitle().toStdString().find(": Sequence Data Explorer ("), std::string::npos);
    EXPECT_NE(e->windowTitle().toStdString().find(name + ")"), std::string::npos);
    EXPECT_EQ(e->Metrics().RowCount - 1, f.Taxa);
    EXPECT_EQ(e->Metrics().ColCount - e->LeadCount(), f.Sites);
    EXPECT_EQ(e->StatusPanelText(1), "Highlighted: None");
    // Data > Explore Active Data shows the hidden window again.
    e->close();
    EXPECT_FALSE(e->isVisible());
    Form->Action("ExploreDataAction")->trigger();
    EXPECT_TRUE(e->isVisible());
    ActiveData().CloseActiveData();
    EXPECT_EQ(SeqDataExplorer(), nullptr);
  }
}

TEST_F(SeqDataExplorerTest, ConservedSitesAreCountedAndVisitedInOrder) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  const std::vector<int> expected = CountedSites("conserved_all");
  ASSERT_FALSE(expected.empty());
  Click(e, "ConservedBtn");
  EXPECT_EQ(e->StatusPanelText(1).toStdString(), "Conserved: " + std::to_string(expected.size()) + "/60");
  std::vector<int> visited;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    Key(e, Qt::Key_G, Qt::ControlModifier);
    visited.push_back(e->Metrics().Col - e->LeadCount() + 1);
    EXPECT_EQ(e->SiteNumSpinEdit()->value(), visited.back());
  }
  EXPECT_EQ(visited, expected);
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);
  Key(e, Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(RecordingUI().Log()[0].Text,
            "No more highlighted sites found in this direction. Resume search from the beginning?");
  EXPECT_EQ(e->Metrics().Col - e->LeadCount() + 1, expected.front());

  // Unselecting the first taxon recounts: the script's count without it.
  ClickCell(e, 0, 1, {4, e->RowHeight() / 2});
  const std::vector<int> without = CountedSites("conserved_without_first");
  EXPECT_EQ(e->StatusPanelText(1).toStdString(), "Conserved: " + std::to_string(without.size()) + "/60");
  EXPECT_EQ(e->StatusPanelText(2), "11 taxa, 2 groups selected");
}

TEST_F(SeqDataExplorerTest, HighlightKindsExcludeEachOtherAndLabelledSitesStay) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  TVS_SeqDataExplorer* v = e->View();
  v->HighlightLabelledSites = true;
  const struct {
    const char* Button;
    const char* Action;
    TSeqHighlightSender Kind;
    const char* Status;
  } kinds[] = {{"ConservedBtn", "ActionHighlightConserved", hsConserved, "Conserved: "},
               {"VariableBtn", "ActionHighlightVariableSites", hsVariable, "Variable: "},
               {"ParsimInfoBtn", "ActionHighlightParsimInfoSites", hsParsimInfo, "Parsim-info: "},
               {"SingletonBtn", "ActionHighlightSingletonSites", hsSingleton, "Singleton: "},
               {"ZeroFoldBtn", "ActionHighlight0FoldDegenSites", hsZeroFold, "Zero-fold: "},
               {"TwoFoldBtn", "ActionHighlight2FoldDegenSites", hsTwoFold, "Two-fold: "},
               {"FourFoldBtn", "ActionHighlight4FoldDegenSites", hsFourFold, "Four-fold: "}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Button);
    Click(e, k.Button);
    EXPECT_EQ(v->CurAttrIndex, k.Kind);
    EXPECT_TRUE(e->StatusPanelText(1).startsWith(k.Status));
    for (const auto& other : kinds) {
      EXPECT_EQ(v->HighlightFlag(other.Kind), other.Kind == k.Kind) << other.Button;
      EXPECT_EQ(e->Action(other.Action)->isChecked(), other.Kind == k.Kind) << other.Button;
    }
  }
  EXPECT_TRUE(v->HighlightLabelledSites);
  Click(e, "FourFoldBtn");  // the same kind again turns it off
  EXPECT_EQ(v->CurAttrIndex, 0);
  EXPECT_EQ(e->StatusPanelText(1), "Highlighted: None");
  EXPECT_FALSE(e->Action("ActionNextHighlight")->isEnabled());
}

TEST_F(SeqDataExplorerTest, TranslatingKeepsTheCodonAndBackRestoresTheNucleotideColumn) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  const int lead = e->LeadCount();
  e->SiteNumSpinEdit()->setValue(14);  // the second position of codon 5
  ASSERT_EQ(e->Metrics().Col, lead + 13);
  Key(e, Qt::Key_T);
  EXPECT_TRUE(e->View()->IsTranslated);
  EXPECT_EQ(e->Metrics().Col, lead + 4);
  EXPECT_EQ(e->Metrics().ColCount - lead, 20);
  EXPECT_EQ(e->StatusPanelText(0), "13,14,15 [5/20]");
  EXPECT_EQ(e->StatusPanelText(3), "exon1 (geneA)");
  Key(e, Qt::Key_Right);  // moving in the translated view does not change the way back
  Click(e, "TranslateBtn");
  EXPECT_FALSE(e->View()->IsTranslated);
  EXPECT_EQ(e->Metrics().Col, lead + 13);
  EXPECT_EQ(e->Metrics().ColCount - lead, 60);
}

TEST_F(SeqDataExplorerTest, CheckBoxesSelectAllAndHeaderSorting) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  TD_InputSeqData* d = e->Data();
  const QPoint box(4, e->RowHeight() / 2);
  // The select-all box with every taxon used leaves only the first displayed taxon; again selects all.
  ClickCell(e, 0, 0, box);
  EXPECT_EQ(d->OtuInfos->NoOfSelOtus(), 1);
  EXPECT_TRUE(d->IsTaxonUsed(0));
  EXPECT_EQ(e->StatusPanelText(2), "1 taxon, 1 group selected");
  RecordingUI().Clear();
  ClickCell(e, 0, 1, box);
  EXPECT_EQ(Texts("message"), std::vector<std::string>{"Sorry, you cannot unselect all sequences"});
  EXPECT_TRUE(d->IsTaxonUsed(0));
  ClickCell(e, 0, 0, box);
  EXPECT_EQ(d->OtuInfos->NoOfSelOtus(), 12);
  ClickCell(e, 0, 3, box);
  EXPECT_FALSE(d->IsTaxonUsed(2));
  ClickCell(e, 0, 3, box);
  EXPECT_TRUE(d->IsTaxonUsed(2));

  // Header clicks on the names column: ascending, descending, ascending.
  TCol* names = e->Columns().GetItems(0);
  const std::string first = d->GetTaxonName(0), last = d->GetTaxonName(11);
  std::vector<int> states;
  std::vector<std::string> tops;
  for (int i = 0; i < 3; ++i) {
    ClickCell(e, 0, 0, {40, e->RowHeight() / 2});
    states.push_back(names->SortState);
    tops.push_back(d->GetTaxonName(0));
  }
  EXPECT_EQ(states, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(tops, (std::vector<std::string>{first, last, first}));
  // Rows: plain click, then shift-click above the first selected row.
  ClickCell(e, 0, 5, {60, e->RowHeight() / 2});
  ClickCell(e, 0, 2, {60, e->RowHeight() / 2}, Qt::ShiftModifier);
  EXPECT_EQ(e->View()->FirstSelectedRow, 2);
  EXPECT_EQ(e->View()->LastSelectedRow, 5);
}

TEST_F(SeqDataExplorerTest, PagingKeysScrollBarsAndTheStrip) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  e->resize(500, 400);
  QCoreApplication::processEvents();
  const TSeqGridMetrics& m = e->Metrics();
  ASSERT_LT(m.VisibleCols, 60);
  EXPECT_TRUE(e->HorizScrollbar()->isVisible());
  for (int i = 0; i < 10; ++i) Key(e, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(m.Col, m.ColCount - 1);
  EXPECT_EQ(m.LeftCol, MaxLeftCol(m));
  EXPECT_EQ(e->HorizScrollbar()->value(), m.LeftCol - m.FixedCols + 1);
  e->HorizScrollbar()->setValue(1);
  EXPECT_EQ(m.LeftCol, m.FixedCols);
  // The strip shows the two genes; a click in its middle brings the middle sites into view.
  ASSERT_TRUE(e->Strip()->isVisible());
  QTest::mouseClick(e->Strip(), Qt::LeftButton, {}, QPoint(e->Strip()->width() / 2, 5));
  const TStripJump j = JumpFromSummaryStrip(e->Strip()->width() / 2, e->Strip()->width(), m.ColCount,
                                            m.VisibleCols, e->LeadCount());
  EXPECT_EQ(m.Col, j.Col);
  EXPECT_TRUE(IsColVisible(m, m.Col));
  EXPECT_EQ(e->StatusPanelText(3).toStdString().find("exon"), 0u);
}

TEST_F(SeqDataExplorerTest, PleaseWaitOnlyAboveAMillionCells) {
  for (int taxa : {1000, 1001}) {
    std::vector<test::TTaxonSpec> specs;
    for (int t = 0; t < taxa; ++t)
      specs.push_back({"t" + std::to_string(t), std::string(1000, "ACGT"[t % 4]), ""});
    auto d = test::BuildSeqData(specs, true, false, {});
    TVS_SeqDataExplorer view;
    TVS_SeqDataExplorer* previous = SetVS_SeqDataExplorer(&view);
    d->UpdateDispTaxaList();
    RecordingUI().Clear();
    {
      TV_SeqDataExplorer e(d.get(), &view);
      e.Initialize();
    }
    SetVS_SeqDataExplorer(previous);
    EXPECT_EQ(Texts("wait").size(), taxa > 1000 ? 1u : 0u) << taxa;
  }
}

TEST_F(SeqDataExplorerTest, ADataSessionBringsTheViewBack) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  const int lead = e->LeadCount();
  Key(e, Qt::Key_I, Qt::ControlModifier);  // identical symbol off
  ASSERT_FALSE(e->View()->UseIdenticalSymbol);
  e->View()->GridFont.Name = "DejaVu Sans Mono";
  e->View()->GridFont.Size = 13;
  e->SiteNumSpinEdit()->setValue(44);
  Key(e, Qt::Key_T);
  Click(e, "VariableBtn");
  const QString variable = e->StatusPanelText(1);
  ASSERT_TRUE(variable.startsWith("Variable: "));
  const int col = e->Metrics().Col;
  const std::filesystem::path file = test::MakeTempDir("seqexplorer") / "view.kdsx";
  ASSERT_TRUE(ActiveData().Hooks.SaveSession(true, file.string()));
  ActiveData().CloseActiveData();
  ASSERT_EQ(SeqDataExplorer(), nullptr);

  TV_SeqDataExplorer* r = OpenThroughMenu(file.string());
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->View()->IsTranslated);
  EXPECT_TRUE(r->Action("ActionTranslate")->isChecked());
  EXPECT_FALSE(r->View()->UseIdenticalSymbol);
  EXPECT_FALSE(r->Action("ActionUseIdenticalSymbol")->isChecked());
  EXPECT_EQ(r->View()->GridFont.Name, "DejaVu Sans Mono");
  EXPECT_EQ(r->View()->GridFont.Size, 13);
  EXPECT_EQ(r->Metrics().Col, col);
  EXPECT_EQ(r->Metrics().Col - lead, 14);  // codon 15 holds site 44
  EXPECT_TRUE(r->View()->HighlightVariable);
  EXPECT_TRUE(r->Action("ActionHighlightVariableSites")->isChecked());
  EXPECT_EQ(r->StatusPanelText(1), variable);
}

TEST_F(SeqDataExplorerTest, ScreenshotOfCodingDataWithConservedSites) {
  TV_SeqDataExplorer* e = OpenTwoGenes();
  ASSERT_NE(e, nullptr);
  Key(e, Qt::Key_I, Qt::ControlModifier);
  Key(e, Qt::Key_I, Qt::ControlModifier);
  e->Action("ActionDispGroupNames")->trigger();
  Click(e, "ConservedBtn");
  e->resize(1000, 420);
  QCoreApplication::processEvents();
  EXPECT_TRUE(e->Strip()->isVisible());
  EXPECT_GT(e->LeadCount(), 1);
  test::SaveScreenshot(e, "seq_data_explorer");
}

}  // namespace
}  // namespace kest
