// The time-tree wizard's window from the main window's Clocks menu on the clock-like simulation of
// tests/data/mlclock (phangorn, seeded): real clicks on its step buttons, the tree through the file dialog,
// the outgroup through the taxa dialog, a calibration in the editor, the options, Execute, and the time tree
// whose times are the RizIvoz computer's on the optimised tree.
#include "treeexplorer/ui/VaduzazeWizardForm.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisOptionsSource.h"
#include "analysis/CommandWindows.h"
#include "app/KestMainForm.h"
#include "core/KESTThread.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"
#include "data/TipDatesFinder.h"
#include "divtime/RizIvozComputer.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/tree/MLTree.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/SessionTest.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"
#include "support/TreeClades.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/VaduzazeWizard.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/VaduzazeWizardHost.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace vadu_zaze_wizard_form_test {

namespace fs = std::filesystem;
using test::RecordingUI;

// Rewrites the PHYLIP file as a native data file in a temporary directory and returns its path.
// Names and sequences are read with >>, so each must be a single run without blanks. The output
// stream closes as the function returns, so the text is fully written before the caller opens the
// file.
fs::path Clock8Native() {
  std::ifstream in(test::DataPath("mlclock/clock8.phy"));
  int n = 0, m = 0;
  in >> n >> m;
  const fs::path file = test::MakeTempDir("wizard_form") / "clock8.kst";
  std::ofstream out(file);
  // NSeqs and NSites repeat the two counts at the head of the PHYLIP file, so the header agrees
  // with the n records written below it.
  out << "#kest\n!Title clock8;\n!Format DataType=Nucleotide NSeqs=" << n << " NSites=" << m
      << " Identical=. Missing=? Indel=-;\n";
  for (int i = 0; i < n; ++i) {
    std::string name, seq;
    in >> name >> seq;
    out << "#" << name << "   " << seq << "\n";
  }
  return file;
}

// Returns the first visible top-level window of type W that is not in the earlier snapshot, or
// nullptr if there is none yet. The null result lets callers poll it until a window appears.
template <class W>
W* NewTopLevel(const QList<QWidget*>& before) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<W*>(w); t && !before.contains(w) && t->isVisible()) return t;
  return nullptr;
}

// Clade -> height above its leaves along first children, for the ingroup's clades.
std::map<std::string, double> IngroupHeights(const TTreeData& t, const TStringList& names) {
  // Leaves are numbered 0 to n-1 and internal nodes n to 2n-2, the latter stored at index v - n.
  // With n = 8 the loop starts in turn from nodes 8 to 14.
  const int32_t n = t.NoOfOTUs();
  std::map<std::string, double> heights;
  for (int32_t k = 0; k < n - 1; ++k) {
    double h = 0;
    // Adds branch lengths down the first child until a leaf number is reached. One path is enough
    // because all leaves below an ingroup node of a time tree are equally far from it, so the
    // order of the children does not matter either.
    for (int32_t v = n + k; v >= n;) {
      const int32_t d = t.GetNode(v - n).des1;
      h += t.GetBLen(d);
      v = d;
    }
    // Clades are keyed by their taxa and not by node number, since a tree read back from Newick
    // may number its nodes differently. "t02,t05" is kept, while a clade holding t03 or t06, and
    // so the root, is dropped.
    const std::string key = test::CladeKey(t, n + k, names);
    if (key.find("t06") == std::string::npos && key.find("t03") == std::string::npos) heights[key] = h;
  }
  return heights;
}

// Sends a real mouse click, so a disabled button ignores it, unlike a direct call of its slot. A
// click that opens a modal dialog returns only after that dialog closes, which is why the dialog
// handlers below are set up before the click.
void Click(QToolButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
  QCoreApplication::processEvents();
}

// Gives each test a shown main window with the wizard registered and scripted analysis options.
// Global registrations replaced in SetUp are kept and put back in TearDown, so the tests do not
// affect one another.
class VaduzazeWizardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RegisterTreeLaunchers();
    // The factory registered until now is returned and kept, so that TearDown can reinstate it.
    FPrevious = RegisterCommandWindowFactory(cwVaduzazeWizard, OpenVaduzazeWizard);
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_wizard_form_settings.json").string());
    FOptions = SetSharedAnalysisOptions(&Options);
    Form.show();
    // Taken once the main window is shown. Wizard() reports only windows absent from this list, so
    // a test that opens several wizards in a row has to renew it or close each one first.
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    SetDatingThreadRecorder(nullptr);
    RegisterCommandWindowFactory(cwVaduzazeWizard, FPrevious);
    // The shared options point at the member Options, so the earlier source must be back before
    // the fixture is destroyed.
    SetSharedAnalysisOptions(FOptions);
    // Session test mode is on only while the windows close, and is switched off again so that the
    // next test starts without it.
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    SetSessionTestMode(false);
    ActiveData().CloseActiveData();
    // Windows that delete themselves on closing do so through a posted event. Delivering those
    // events now destroys them while Form, Options and UI still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // These run counters are global. An analysis cut short by a failed assertion could leave them
    // set for the next test.
    SetMultithreadedCalcIsRunning(false);
    SetNumSingleThreadedMLAnalyses(0);
    RecordingUI().Clear();
  }
  // Returns void because the fatal assertions require it. A failure leaves this helper only, not
  // the test that called it.
  void Open(const fs::path& file) {
    ASSERT_TRUE(DoOpenDataFile(file.string(), false));
    ASSERT_TRUE(ActiveData().HasActiveSequenceData());
    // Drops the messages of the file opening, so that LastText() in later failure output comes
    // from the wizard's own steps.
    RecordingUI().Clear();
  }
  TVaduzazeWizardForm* Wizard() { return NewTopLevel<TVaduzazeWizardForm>(Before); }
  // Has to be called before the click that opens the dialog. The path is captured by value because
  // the handler runs after this function has returned.
  void ChooseTreeInDialog(const std::string& file) {
    test::WhenModal<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file));
      // Queued, so that the dialog is accepted from its own event loop after the handler has
      // returned and not from within the handler.
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
  }
  // Answers the taxa dialog met when sequence data are active. Every row is set explicitly, so a
  // row selected beforehand is cleared unless it is t06 or t03.
  void ChooseOutgroupInTaxaDialog() {
    test::WhenModal<TTaxaGpsDlg>([](TTaxaGpsDlg* d) {
      QListWidget* available = d->AvailableOutgroupTaxaLb;
      for (int row = 0; row < available->count(); ++row)
        available->item(row)->setSelected(available->item(row)->text() == "t06" ||
                                          available->item(row)->text() == "t03");
      d->AddTaxaToOutgroupBtnClick();
      d->close();
    });
  }

  // Declaration order matters: UI is built before Form and destroyed after it, so the main window
  // has the answering interface for its whole life.
  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  test::TScriptedOptions Options;
  QList<QWidget*> Before;

 private:
  TCommandWindowFactory FPrevious;
  IAnalysisOptionsSource* FOptions = nullptr;
};

// RizIvoz-ML from the menu with one minimum/maximum calibration: the steps in the window's order, then the
// calibrated time tree of the dating thread, whose node times are the computer's on the optimised tree.
TEST_F(VaduzazeWizardWindow, RizIvozByLikelihoodWithACalibrationFromTheMenu) {
  Open(Clock8Native());
  // The choices are keyed by option caption and are in place before the wizard opens, so the
  // options step can take them without a person at the dialog.
  Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                     {"Rates among Sites", "Gamma Distributed (G)"},
                     {"No of Discrete Gamma Categories", "4"},
                     {"Number of Threads", "1"}};
  Form.Action("RizivozMLMenu2")->trigger();
  TVaduzazeWizardForm* w = Wizard();
  ASSERT_NE(w, nullptr);
  // Data are active: the tree comes first; the panels run data, tree, outgroup, calibrations, settings.
  EXPECT_EQ(w->CurrentStep(), 0);
  EXPECT_TRUE(w->LoadSeqDataPanel->y() < w->LoadTreePanel->y());
  EXPECT_TRUE(w->LoadTreePanel->y() < w->OutgroupPanel->y());
  EXPECT_TRUE(w->OutgroupPanel->y() < w->CalibrationsPanel->y());
  EXPECT_TRUE(w->CalibrationsPanel->y() < w->AnalysisSettingsPanel->y());
  EXPECT_EQ(w->statusBar()->currentMessage(), "Ready to load a tree file");
  // A disabled step's button does nothing.
  Click(w->LaunchBtn);
  EXPECT_EQ(w->CurrentStep(), 0);

  // The step numbers met on this road are 0 for the tree, 2 for the outgroup, 3 for the
  // calibrations, 6 for the settings and 7 for the launch. Each click below is followed by a fatal
  // check of the step, because the next button would do nothing on a wrong one.
  ChooseTreeInDialog(test::DataPath("mlclock/clock8.unrooted.nwk").string());
  Click(w->LoadTreeBtn);
  ASSERT_EQ(w->CurrentStep(), 2) << RecordingUI().LastText();
  EXPECT_EQ(w->statusBar()->currentMessage(), "Ready to select the outgroup taxa");

  ChooseOutgroupInTaxaDialog();
  Click(w->SpecifyOutgroupBtn);
  ASSERT_EQ(w->CurrentStep(), 3) << RecordingUI().LastText();
  EXPECT_EQ(w->statusBar()->currentMessage(), "Ready to specify divergence time calibration constraints");
  test::SaveScreenshot(w, "vaduzaze_wizard_calibrations_step");

  Click(w->SpecifyCalibrationsBtn);
  TCalibrationDlg* editor = w->CalibrationEditor();
  ASSERT_NE(editor, nullptr);
  TStringList lines;
  // TaxonA and TaxonB name the node through their common ancestor, here the clade "t02,t05", whose
  // time must lie between 1 and 3. The end of the test checks the same clade and bounds.
  lines.Add("!MRCA='t02-t05' TaxonA=t02 TaxonB=t05 minTime=1 maxTime=3;");
  ASSERT_TRUE(editor->ImportCalibrations(lines, false));
  ASSERT_EQ(editor->GetCalibrationCount(), 1);
  test::SaveScreenshot(editor, "vaduzaze_wizard_calibration_editor");
  // Accepting the editor hands its list to the wizard, which then moves from step 3 to step 6.
  // Events are processed before the check so that anything posted by the closing editor has
  // arrived.
  editor->OkAction->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(w->CurrentStep(), 6) << RecordingUI().LastText();
  ASSERT_EQ(w->Wizard().Calibrations().Count(), 1);

  Click(w->AnalysisOptionsBtn);
  ASSERT_EQ(w->CurrentStep(), 7) << RecordingUI().LastText();
  EXPECT_EQ(w->statusBar()->currentMessage(), "Ready to launch analysis");

  // A fresh snapshot just before the launch, so that only a tree window opened by this analysis
  // counts as new.
  const QList<QWidget*> beforeLaunch = QApplication::topLevelWidgets();
  Click(w->LaunchBtn);
  TTreeViewForm* tree = nullptr;
  // The analysis runs in its own thread and its window appears through the event loop, so the test
  // processes events for up to 120 seconds. The lambda stores the window in tree as soon as it is
  // found.
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] { return (tree = NewTopLevel<TTreeViewForm>(beforeLaunch)) != nullptr; }, 120000))
      << RecordingUI().LastText();
  // The window can show before the worker thread has ended. Waiting until no self-freeing thread
  // is left keeps the checks and TearDown from running beside it.
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 120000));
  // A plain pointer into the session of the tree window, valid only while that window lives.
  const TAnalysisInfo* info = tree->Session().Analysis.get();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->MyCalibrations);
  // Exactly two trees are required because the optimised one is read at index 1 below.
  ASSERT_TRUE(info->MyOriTreeList && info->MyOriTreeList->Count() == 2);
  const TStringList& names = info->MyOtuNames;

  // The computer run directly on the optimised tree with the same constraints.
  const TTreeData& optimised = (*info->MyOriTreeList)[1];
  const int32_t n = optimised.NoOfOTUs();
  // The arrays are indexed by node, and a minimum above zero marks a calibrated one. A single
  // constraint with minTime=1 must therefore give exactly one positive entry, which shows that the
  // calibration reached its node.
  TArrayOfExt minTimes, maxTimes;
  info->MyCalibrations->GetMinMaxTimesArrays(minTimes, maxTimes, n, false, nullptr, true);
  int calibrated = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(minTimes.size()); ++i)
    if (minTimes[static_cast<size_t>(i)] > 0) ++calibrated;
  EXPECT_EQ(calibrated, 1);
  TRizIvozComputer direct;
  // The expected tree comes from the same optimised tree and the same bounds, so any difference
  // found below arises between the dating thread and the drawing.
  const auto expected = direct.AnchorRizIvozBLens(optimised, minTimes, 20, maxTimes);
  ASSERT_TRUE(expected);

  // What the explorer draws, read back from its Newick: every ingroup clade at the computer's time.
  ASSERT_TRUE(tree->CurrentTreeBox());
  std::string newick;
  tree->CurrentTreeBox()->GetNewickTree(false, newick);
  TTreeList drawn;
  // Importing with the analysis's own name list ties the leaves to the same taxa as in the
  // expected tree, so the clade keys can be compared.
  ASSERT_TRUE(drawn.ImportFromNewick(newick, &names)) << newick;
  const auto want = IngroupHeights(*expected, names), got = IngroupHeights(drawn[0], names);
  // Eight taxa less the two outgroup ones leave six, and a rooted binary tree of six leaves has 6
  // - 1 = 5 internal nodes. The count also keeps the loop below from passing on an empty map.
  ASSERT_EQ(want.size(), 5u);
  for (const auto& [clade, h] : want) {
    ASSERT_TRUE(got.count(clade)) << clade << " in " << newick;
    // The tolerance is relative above a height of 1 and absolute below it: a height of 2.5 allows
    // 2.5e-6 and one of 0.3 allows 1e-6. Heights pass through Newick text, so exact equality
    // cannot be expected.
    EXPECT_NEAR(got.at(clade), h, 1e-6 * std::max(1.0, h)) << clade;
  }
  // The calibrated clade's time, as the computer gives it, lies within its bounds.
  bool found = false;
  for (int32_t k = 0; k < n - 1; ++k)
    if (test::CladeKey(*expected, n + k, names) == "t02,t05") {
      found = true;
      // The small margin allows for rounding when the time sits exactly on a bound.
      EXPECT_GE(direct.GetDivTime(n + k), 1 - 1e-9);
      EXPECT_LE(direct.GetDivTime(n + k), 3 + 1e-9);
    }
  EXPECT_TRUE(found);
  // The wizard window went with the launch.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Wizard(), nullptr);
  test::SaveScreenshot(tree, "vaduzaze_wizard_dated_tree");
}

// The main window frees the wizard of an earlier divergence-time command once the tree explorer receives the
// result of another analysis.
TEST_F(VaduzazeWizardWindow, AnotherResultInTheTreeExplorerFreesAnOpenWizard) {
  Open(Clock8Native());
  Form.Action("RizivozMLMenu2")->trigger();
  // A QPointer becomes null when the form is deleted, so the last check can ask about the wizard
  // without touching freed memory.
  QPointer<TVaduzazeWizardForm> w = Wizard();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->isVisible());
  // Taken with the wizard already open, so the tree window of the neighbor-joining analysis is the
  // only thing being waited for.
  const QList<QWidget*> beforeTree = QApplication::topLevelWidgets();
  Form.Action("ConstructNJTreeAction")->trigger();
  TTreeViewForm* tree = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] { return (tree = NewTopLevel<TTreeViewForm>(beforeTree)) != nullptr; }, 60000))
      << RecordingUI().LastText();
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000));
  // Either outcome counts, since the form may already be deleted or be closed with its deletion
  // still pending.
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return !w || !w->isVisible(); }, 5000));
}

// Layouts by kind and system.
TEST_F(VaduzazeWizardWindow, LayoutsFollowTheKindAndSystem) {
  Open(Clock8Native());
  {
    // Each block closes its wizard and delivers the pending deletions before the next one opens,
    // so Wizard() can find only the window of its own block.
    Form.Action("RizivozBLensMenu2")->trigger();
    TVaduzazeWizardForm* w = Wizard();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ChooseSettingsLabel->text(), "Set Max Rate Ratio");
    // This kind dates the branch lengths of a tree file, so it has no step for sequence data even
    // though data are active here.
    EXPECT_TRUE(w->LoadSeqDataPanel->isHidden());
    EXPECT_EQ(w->CurrentStep(), 0);
    EXPECT_EQ(w->HelpContext(), 3093);
    // On the main window's tray while open, gone when it closes.
    EXPECT_NE(Form.FindTrayButton(w), nullptr);
    w->close();
    // Asked before the pending deletions are delivered below, while w still points to an existing
    // form.
    EXPECT_EQ(Form.FindTrayButton(w), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  {
    // The request is filled in by hand and passed to the same function that SetUp registers as the
    // factory, so this kind is reached without a menu action.
    TCommandWindowRequest request;
    request.Operation = dtdoEpML;
    request.AnalysisFamily = 2;
    OpenVaduzazeWizard(request);
    TVaduzazeWizardForm* w = Wizard();
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->HeaderLabel->text(), "EP Calculation Wizard");
    EXPECT_EQ(w->HelpContext(), 3097);
    EXPECT_TRUE(w->CalibrationsPanel->isHidden());
    // The settings come before the outgroup in this kind, whereas the RizIvoz wizard puts them
    // after the calibrations. A layout with one fixed order would fail here.
    EXPECT_LT(w->LoadTreePanel->y(), w->AnalysisSettingsPanel->y());
    EXPECT_LT(w->AnalysisSettingsPanel->y(), w->OutgroupPanel->y());
    EXPECT_LT(w->OutgroupPanel->y(), w->LaunchPanel->y());
    // Step 10 hides only the outgroup panel and keeps the step.
    const int step = w->CurrentStep();
    w->SetWizardStep(10);
    EXPECT_TRUE(w->OutgroupPanel->isHidden());
    EXPECT_FALSE(w->LoadTreePanel->isHidden());
    EXPECT_FALSE(w->AnalysisSettingsPanel->isHidden());
    EXPECT_EQ(w->CurrentStep(), step);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Answers the plain outgroup list met by the tests that open no sequence data. It selects the
// named taxa among the ingroup, moves them across and saves. The names are captured by value
// because the handler runs after this call has returned.
void ChooseOutgroupInList(const std::vector<QString>& names) {
  test::WhenModal<TSelectOutgroupTaxaDlg>([names](TSelectOutgroupTaxaDlg* d) {
    for (int row = 0; row < d->IngroupListBox->count(); ++row) {
      QListWidgetItem* item = d->IngroupListBox->item(row);
      item->setSelected(std::find(names.begin(), names.end(), item->text()) != names.end());
    }
    d->MoveLeftActionExecute();
    d->SaveAction->trigger();
  });
}

// A point of the explorer's view on node n's branch and on no node.
QPoint BranchPoint(TTreeViewForm& w, int n) {
  // Tries every row and every second column of the viewport and returns the first point that hits
  // branch n but no node, since a click on a node would select something else. If none exists the
  // failure is recorded and the point (0, 0) is returned, so the caller carries on.
  TTreeBox& b = *w.CurrentTreeBox();
  QWidget* vp = static_cast<QAbstractScrollArea*>(w.CurrentTreeView())->viewport();
  for (int y = 0; y < vp->height(); ++y)
    for (int x = 0; x < vp->width(); x += 2)
      if (b.GetBranchAtPoint(x, y) == n && b.GetNodeAtPoint(x, y) == 0) return {x, y};
  ADD_FAILURE() << "no point on branch " << n;
  return {};
}

// The outgroup by a branch of the wizard's tree window: a click on t06's branch, Finished, Yes.
void ChooseOutgroupByBranch(bool& shown) {
  // The flag is captured by reference and written when the window opens, so the caller's variable
  // must outlive the click. It proves that the tree window really appeared.
  test::WhenModal<TTreeViewForm>([&shown](TTreeViewForm* t) {
    shown = true;
    TTreeBox& b = *t->CurrentTreeBox();
    QWidget* vp = static_cast<QAbstractScrollArea*>(t->CurrentTreeView())->viewport();
    // The leaf's index is also the number of the branch leading to it, which is what the point
    // search compares.
    QTest::mouseClick(vp, Qt::LeftButton, {}, BranchPoint(*t, b.IndexOfOTUName("t06")));
    test::SaveScreenshot(t, "vaduzaze_wizard_outgroup_branch");
    // Queued before the click on the finish button, because that click asks its question at once
    // and needs the answer ready.
    RecordingUI().QueueAnswer(mrYes);
    auto* finish = t->findChild<QPushButton*>(QStringLiteral("RootPromptFinishButton"));
    ASSERT_NE(finish, nullptr);
    QTest::mouseClick(finish, Qt::LeftButton);
  });
}

// RizIvoz on the branch lengths of a tree file: no data step, the outgroup from the list or by a branch of
// the tree window, the calibrations skipped, the rate ratio asked; the time tree is the computer's on the
// file's tree rooted on that outgroup, with that ratio.
TEST_F(VaduzazeWizardWindow, RizIvozOnBranchLengthsAsksTheRateRatio) {
  // Both roads must reach step 3 with the outgroup given here. A single branch leads to t06 alone,
  // so on the second road t03 stays in the ingroup.
  const struct {
    const char* Road;
    bool ByBranch;
    std::vector<std::string> Outgroup;
  } roads[] = {{"from the list", false, {"t06", "t03"}}, {"by a branch", true, {"t06"}}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Road);
    RecordingUI().Clear();
    // Renewed on each pass, so that windows left open by the previous road do not count as new.
    Before = QApplication::topLevelWidgets();
    Form.Action("RizivozBLensMenu2")->trigger();
    TVaduzazeWizardForm* w = Wizard();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->CurrentStep(), 0);
    ChooseTreeInDialog(test::DataPath("mlclock/clock8.unrooted.nwk").string());
    Click(w->LoadTreeBtn);
    ASSERT_EQ(w->CurrentStep(), 2) << RecordingUI().LastText();
    bool treeShown = false;
    if (road.ByBranch) {
      ChooseOutgroupByBranch(treeShown);
      Click(w->SpecifyOutgroupTEBtn);
      EXPECT_TRUE(treeShown);
    } else {
      ChooseOutgroupInList({"t06", "t03"});
      Click(w->SpecifyOutgroupBtn);
    }
    ASSERT_EQ(w->CurrentStep(), 3) << RecordingUI().LastText();
    // Refers to the list held by the wizard's analysis, so it is read here, before the launch
    // closes the wizard.
    const TTreeList& chosen = *w->Wizard().AnalysisInfo()->MyOriTreeList;
    std::vector<std::string> outgroup;
    for (int i = 0; i < chosen.NoOfOTUs(); ++i)
      if (chosen[0].GetIsOutgroupMember(i)) outgroup.push_back(chosen.GetOTUName(i));
    // Members are collected in leaf order, so both lists are sorted to compare them as sets.
    std::sort(outgroup.begin(), outgroup.end());
    std::vector<std::string> named = road.Outgroup;
    std::sort(named.begin(), named.end());
    EXPECT_EQ(outgroup, named);
    // Skipping leaves the calibrations empty and goes straight from step 3 to step 6.
    Click(w->SkipBtn);
    ASSERT_EQ(w->CurrentStep(), 6);
    EXPECT_EQ(w->ChooseSettingsLabel->text(), "Set Max Rate Ratio");
    // The first input is refused and the question is put again, so the second one is taken. The
    // log must therefore hold two questions, and the analysis must later carry a ratio of 30.
    RecordingUI().QueueInput("4.99");
    RecordingUI().QueueInput("30");
    Click(w->AnalysisOptionsBtn);
    ASSERT_EQ(w->CurrentStep(), 7) << RecordingUI().LastText();
    int asked = 0;
    // Each comparison adds 0 or 1, so asked ends as the number of rate ratio questions.
    for (const auto& e : RecordingUI().Log())
      asked += e.Kind == "input" && e.Caption == "Maximum Relative Rate Ratio";
    EXPECT_EQ(asked, 2);
    const QList<QWidget*> beforeLaunch = QApplication::topLevelWidgets();
    Click(w->LaunchBtn);
    TTreeViewForm* tree = nullptr;
    ASSERT_TRUE(test::ProcessEventsUntil(
        [&] { return (tree = NewTopLevel<TTreeViewForm>(beforeLaunch)) != nullptr; }, 60000))
        << RecordingUI().LastText();
    ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000));
    const TAnalysisInfo* info = tree->Session().Analysis.get();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->MaxRateRatio, 30);
    ASSERT_TRUE(info->MyOriTreeList && info->MyOriTreeList->Count() > 0);
    const TStringList& names = info->MyOtuNames;
    // The expected tree is built from the file without the wizard. The outgroup has to be marked
    // before the rerooting, which places the root by those marks.
    TTreeList file;
    ASSERT_TRUE(file.ImportFromNewickFile(test::DataPath("mlclock/clock8.unrooted.nwk"), &names));
    TStringList marked;
    for (const std::string& o : road.Outgroup) marked.Add(o);
    file.MarkOutgroupOtus(marked);
    RerootOnOutgroup(file[0]);
    TRizIvozComputer direct;
    // The thread dates with the ratio asked (outside developer mode too); 30 and 20 differ here once
    // t03's long branch is in the ingroup.
    const auto expected = direct.ComputeRizIvozBLens(file[0], 30);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(tree->CurrentTreeBox());
    std::string newick;
    tree->CurrentTreeBox()->GetNewickTree(false, newick);
    TTreeList drawn;
    ASSERT_TRUE(drawn.ImportFromNewick(newick, &names)) << newick;
    // Clades of neither t06 nor t03 (the ingroup's, on both roads).
    const auto want = IngroupHeights(*expected, names), got = IngroupHeights(drawn[0], names);
    // Only a lower limit, because with t06 alone as outgroup the number of clades free of t03
    // depends on where t03 joins the ingroup.
    ASSERT_GE(want.size(), 4u);
    for (const auto& [clade, h] : want) {
      ASSERT_TRUE(got.count(clade)) << clade << " in " << newick;
      EXPECT_NEAR(got.at(clade), h, 1e-6 * std::max(1.0, h)) << clade;
    }
    // The tree window is closed and deleted before the next road starts, with session test mode on
    // just for the closing as in TearDown.
    SetSessionTestMode(true);
    tree->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Tip dating from the taxa's dates: a FASTA of the clock-like simulation whose names carry underscores, the
// tree file naming them the same; the editor receives one bound tip date per taxon and the analysis runs
// to its time tree.
TEST_F(VaduzazeWizardWindow, TipDatingFromTheTaxaDatesRunsToADatedTree) {
  std::ifstream in(test::DataPath("mlclock/clock8.phy"));
  int n = 0, m = 0;
  in >> n >> m;
  const fs::path dir = test::MakeTempDir("wizard_tip_dates");
  // Maps each name to one with its own year: the first sequence gets 2000, the fourth 2003. The
  // same map renames the leaves of the tree file, so data and tree agree.
  std::map<std::string, std::string> dated;  // simulated name -> name with a sampling year
  {
    std::ofstream fasta(dir / "clock8_dated.fas");
    for (int i = 0; i < n; ++i) {
      std::string name, seq;
      in >> name >> seq;
      dated[name] = name + "_" + std::to_string(2000 + i);
      fasta << ">" << dated[name] << "\n" << seq << "\n";
    }
  }
  std::ifstream nwk(test::DataPath("mlclock/clock8.unrooted.nwk"));
  std::string newick((std::istreambuf_iterator<char>(nwk)), std::istreambuf_iterator<char>());
  // Searching for the name with its colon finds the leaf and not some other text, and only the
  // name's own length is replaced, so the colon stays: "t02:" with the year 2001 becomes
  // "t02_2001:". Every name must occur in the tree, as replace throws when find reports no match.
  for (const auto& [from, to] : dated) newick.replace(newick.find(from + ":"), from.size(), to);
  const fs::path treeFile = dir / "clock8_dated.nwk";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // wizard loads it.
  std::ofstream(treeFile) << newick;

  Open(dir / "clock8_dated.fas");
  TAllOtuInfo& taxa = *D_InputSeqData()->OtuInfos;
  ASSERT_EQ(taxa.Count(), n);
  for (int i = 0; i < n; ++i) {
    TOtuInfo* otu = taxa[i];
    // The taxa are expected in FASTA order, so the year 2000 + i is the one in the name. The other
    // two numbers put each date strictly inside its year, which the final check relies on.
    otu->SetTipDate(TTipDate(otu->Name, 2000 + i, static_cast<uint16_t>(1 + i), 15));
  }
  Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                     {"Rates among Sites", "Uniform Rates"},
                     {"Number of Threads", "1"}};
  Form.Action("RidtMlMenu2")->trigger();
  TVaduzazeWizardForm* w = Wizard();
  ASSERT_NE(w, nullptr);
  ChooseTreeInDialog(treeFile.string());
  Click(w->LoadTreeBtn);
  ASSERT_EQ(w->CurrentStep(), 2) << RecordingUI().LastText();
  test::WhenModal<TTaxaGpsDlg>([](TTaxaGpsDlg* d) {
    QListWidget* available = d->AvailableOutgroupTaxaLb;
    for (int row = 0; row < available->count(); ++row) {
      const QString t = available->item(row)->text();
      // Matched by prefix, because the names now end in an underscore and a year.
      available->item(row)->setSelected(t.startsWith("t06") || t.startsWith("t03"));
    }
    d->AddTaxaToOutgroupBtnClick();
    d->close();
  });
  Click(w->SpecifyOutgroupBtn);
  ASSERT_EQ(w->CurrentStep(), 3) << RecordingUI().LastText();

  // Cleared so that the log holds only what opening the editor produces. Anything but a wait
  // notice there, such as a warning about a date that found no taxon, fails the test.
  RecordingUI().Clear();
  Click(w->SpecifyCalibrationsBtn);
  TCalibrationDlg* editor = w->CalibrationEditor();
  ASSERT_NE(editor, nullptr);
  for (const auto& e : RecordingUI().Log())
    if (e.Kind != "wait") ADD_FAILURE() << e.Kind << ": " << e.Text;
  // Nothing was imported, so these n entries can only come from the dates set on the taxa.
  ASSERT_EQ(editor->GetCalibrationCount(), n);
  test::SaveScreenshot(editor, "vaduzaze_wizard_tip_dates_editor");
  editor->OkAction->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(w->CurrentStep(), 6) << RecordingUI().LastText();
  const TCalibrations& chosen = w->Wizard().Calibrations();
  ASSERT_EQ(chosen.Count(), n);
  const TTreeList& tree0 = *w->Wizard().AnalysisInfo()->MyOriTreeList;
  for (int i = 0; i < n; ++i) {
    const TCalibrationTime& c = *chosen.GetCalibration(i);
    EXPECT_TRUE(c.IsValid && c.IsSelected) << c.GetNodeName();
    // A number from 0 to n - 1 is a leaf. The name check after it makes sure that the date is
    // bound to its own taxon and not just to some tip.
    ASSERT_GE(c.NodeId, 0) << c.GetNodeName();
    ASSERT_LT(c.NodeId, n) << c.GetNodeName();
    EXPECT_EQ(tree0.GetOTUName(c.NodeId), c.GetNodeName());
  }

  Click(w->AnalysisOptionsBtn);
  ASSERT_EQ(w->CurrentStep(), 7) << RecordingUI().LastText();
  const QList<QWidget*> beforeLaunch = QApplication::topLevelWidgets();
  Click(w->LaunchBtn);
  TTreeViewForm* tree = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] { return (tree = NewTopLevel<TTreeViewForm>(beforeLaunch)) != nullptr; }, 120000))
      << RecordingUI().LastText();
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 120000));
  const TAnalysisInfo* info = tree->Session().Analysis.get();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->MyCalibrations);
  ASSERT_EQ(info->MyCalibrations->Count(), n);
  // Each tip carries its own taxon's date: the year its name was given.
  for (int i = 0; i < n; ++i) {
    const TCalibrationTime& c = *info->MyCalibrations->GetCalibration(i);
    const std::string name = c.GetNodeName();
    ASSERT_GT(name.size(), 4u);
    // Drops the three characters of the simulated name and the underscore, so "t02_2001" gives
    // 2001. The size check above guarantees that something is left to convert.
    const int year = std::stoi(name.substr(4));
    EXPECT_GT(c.GetMinTime(), year) << name;
    EXPECT_LT(c.GetMinTime(), year + 1) << name;
  }
  ASSERT_TRUE(tree->CurrentTreeBox());
  EXPECT_EQ(tree->CurrentTreeBox()->NoOfOTUs(), n);
  test::SaveScreenshot(tree, "vaduzaze_wizard_tip_dated_tree");
}

// The calibrations-only wizard ends with a saved calibration file that reads back to the same list.
TEST_F(VaduzazeWizardWindow, CalibrationsOnlyEndWithASavedFile) {
  // No data file is opened first: this kind needs only a tree, an outgroup and the constraints.
  Form.Action("GenerateCalibrationsAction")->trigger();
  TVaduzazeWizardForm* w = Wizard();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->HeaderLabel->text(), "Calibration Constraints Wizard");
  EXPECT_TRUE(w->LaunchBtn->isHidden());
  ChooseTreeInDialog(test::DataPath("mlclock/clock8.unrooted.nwk").string());
  Click(w->LoadTreeBtn);
  ASSERT_EQ(w->CurrentStep(), 2) << RecordingUI().LastText();
  ChooseOutgroupInList({"t06", "t03"});
  Click(w->SpecifyOutgroupBtn);
  ASSERT_EQ(w->CurrentStep(), 3) << RecordingUI().LastText();
  Click(w->SpecifyCalibrationsBtn);
  TCalibrationDlg* editor = w->CalibrationEditor();
  ASSERT_NE(editor, nullptr);
  TStringList lines;
  lines.Add("!MRCA='t02-t05' TaxonA=t02 TaxonB=t05 minTime=1 maxTime=3;");
  lines.Add("!MRCA='t07-t04' TaxonA=t07 TaxonB=t04 minTime=5 maxTime=9;");
  ASSERT_TRUE(editor->ImportCalibrations(lines, false));
  const fs::path saved = test::MakeTempDir("wizard_calibrations") / "calibrations.txt";
  // The answer and the file dialog's handler are both arranged before OkAction, which asks the
  // question and opens the dialog before it returns.
  RecordingUI().QueueAnswer(mrYes);
  test::WhenModal<QFileDialog>([saved](QFileDialog* d) {
    d->selectFile(QString::fromStdString(saved.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  // Accepting the editor also ends the wizard, after which w may point to a deleted form. The
  // guard turns null in that case.
  QPointer<TVaduzazeWizardForm> guard(w);
  editor->OkAction->trigger();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Step 8 closes the wizard.
  EXPECT_TRUE(!guard || !guard->isVisible());
  ASSERT_TRUE(fs::exists(saved)) << RecordingUI().LastText();
  // The saved file is compared with the same lines parsed directly, so its layout may differ from
  // them. Entries are matched by index, so the order must survive the saving as well.
  TCalibrations back, want;
  ASSERT_TRUE(back.LoadFromFile(saved.string()));
  ASSERT_TRUE(want.LoadFromStrings(lines));
  ASSERT_EQ(back.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(back.GetCalibration(i)->GetMinTime(), want.GetCalibration(i)->GetMinTime());
    EXPECT_EQ(back.GetCalibration(i)->GetMaxTime(), want.GetCalibration(i)->GetMaxTime());
    EXPECT_EQ(back.GetCalibration(i)->GetTaxaText(), want.GetCalibration(i)->GetTaxaText());
  }
}

// Tree-explorer mode: a shown tree with outgroup tips starts at step 3; the calibration step asks for the
// kind of calibrations and the answer, the launch and the quit go to the host.
TEST_F(VaduzazeWizardWindow, InTheTreeExplorerTheHostCalibratesLaunchesAndQuits) {
  // Records every call in order instead of acting on it. It is declared before the session and so
  // outlives it, as the request holds only a plain pointer to it.
  struct THost : IVaduzazeWizardHost {
    std::vector<std::string> Calls;
    QWidget Window;
    void BeginCalibration(int type) override { Calls.push_back("calibrate " + std::to_string(type)); }
    void LaunchRizIvoz() override { Calls.push_back("launch"); }
    void QuitRizIvozWizard() override { Calls.push_back("quit"); }
    void GroupNamesChanged(const std::vector<std::string>&) override { Calls.push_back("groups"); }
    QWidget* HostWindow() override { return &Window; }
  } host;
  // Makes the wizard available to StartVaduzazeWizard. The last line of the test takes it out
  // again.
  RegisterVaduzazeWizard();
  TAnalysisInfo info;
  auto trees = std::make_unique<TTreeList>();
  std::ifstream in(test::DataPath("mlclock/clock8.nwk"));
  std::string newick((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(trees->ImportFromNewick(newick, nullptr));
  TStringList outgroup;
  outgroup.Add("t06");
  outgroup.Add("t03");
  trees->MarkOutgroupOtus(outgroup);
  TVaduzazeWizardRequest request;
  request.Host = &host;
  request.Info = &info;
  // The tree list moves into the request, so trees is null from here on. Host and Info are only
  // pointed to and must stay alive until the session ends.
  request.Trees = std::move(trees);
  request.Outgroup = {"t06", "t03"};
  request.FirstStep = 3;
  std::unique_ptr<IVaduzazeWizardSession> session = StartVaduzazeWizard(request);
  ASSERT_TRUE(session);
  auto* w = qobject_cast<TVaduzazeWizardForm*>(session->WizardWindow());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(session->WizardStep(), 3);
  // The outgroup is the shown tree's: no going back to it, and no Reset.
  EXPECT_FALSE(w->SpecifyOutgroupTaxaAction->isEnabled());
  EXPECT_FALSE(w->ResetLabel->isVisible());

  const struct {
    const char* Button;
    std::vector<std::string> Calls;
    int Step;
  } answers[] = {{"Cancel", {}, 3}, {"Sample Times", {"calibrate 1"}, 3}};
  for (const auto& a : answers) {
    host.Calls.clear();
    Click(w->SpecifyCalibrationsBtn);
    // The question does not block the click, so it is found afterwards as a named child of the
    // wizard and answered by a real click.
    QMessageBox* box = w->findChild<QMessageBox*>("CalibrationsTypeQuestion");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Calibrations Type");
    EXPECT_EQ(box->text(), "What kind of calibrations will be used?");
    QAbstractButton* pressed = nullptr;
    QStringList captions;
    for (QAbstractButton* b : box->buttons()) {
      captions << b->text();
      if (b->text() == QLatin1String(a.Button)) pressed = b;
    }
    EXPECT_EQ(captions, (QStringList{"Internal Node Constraints", "Sample Times", "Cancel"}));
    ASSERT_NE(pressed, nullptr);
    QTest::mouseClick(pressed, Qt::LeftButton);
    // Deletes the answered box now, so that the search by name on the next pass cannot find the
    // old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.Calls, a.Calls) << a.Button;
    // The host moves the wizard on when its editor is done; Cancel stays at the calibrations.
    EXPECT_EQ(session->WizardStep(), a.Step);
    session->SetWizardStep(3);
  }
  // The host's editor is done: the wizard asks for the rate ratio (step 6 in developer mode; skipped here).
  session->SetWizardStep(7);
  host.Calls.clear();
  Click(w->LaunchBtn);
  EXPECT_EQ(host.Calls, std::vector<std::string>{"launch"});
  // The log is not cleared after the launch, so the next check also proves that quitting adds just
  // one call after it.
  Click(w->CancelLabel);
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"launch", "quit"}));
  EXPECT_FALSE(w->isVisible());
  // The session ends while host and info still exist, and before the wizard is unregistered for
  // the tests that follow.
  session.reset();
  InstallVaduzazeWizard(nullptr);
}

}  // namespace vadu_zaze_wizard_form_test
}  // namespace kest
