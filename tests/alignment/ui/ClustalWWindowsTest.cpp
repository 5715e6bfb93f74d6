// The "ClustalW Parameters" dialog and the "ClustalW Progress" window, driven by clicks and keys.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "alignment/clustalw/ClustalW.h"
#include "alignment/ui/AlnProgress.h"
#include "alignment/ui/ClustalOptionForm.h"
#include "core/ProgressReceiver.h"
#include "core/ui/DlgToolbar.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeInputForm.h"

namespace kest::test {
namespace {

using json = nlohmann::ordered_json;

// Two components can be compared with a single ==. The guide tree file is added separately so that
// the comparison covers it in any case. Ordered JSON also compares the order of the keys, which is
// the same because both sides are written by this function.
json SettingsOf(const TCustomClustalW& c) {
  json o = json::object();
  c.WriteSettingsJson(o);
  o["GuideTreeFile"] = c.GuideTreeFile;
  return o;
}

// Clicks the button that the toolbar shows for the action instead of triggering the action, so the
// button itself is tested too. A missing action is recorded as a failure.
void ClickAction(QToolBar* bar, const char* name) {
  for (QAction* a : bar->actions())
    if (a->objectName() == QLatin1String(name)) {
      QWidget* button = bar->widgetForAction(a);
      ASSERT_NE(button, nullptr) << name;
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  ADD_FAILURE() << "no action " << name;
}

// Finds a control by type and object name. A function that returns a value cannot use ASSERT, so a
// missing control is recorded as a failure and null is returned; callers that go on with the
// pointer rely on the name being right.
template <class T>
T* Child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Select-all makes the typed text replace the old value. The Tab moves the focus away, as a user
// would, so that the spin box takes over the text.
void TypeValue(QAbstractSpinBox* box, const QString& text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

// Picks an item of a closed list by the arrow keys, as a user going through it does.
void PickItem(QComboBox* box, int index) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
  // A list with fewer items than expected would stop early, and the test would go on with the
  // wrong choice.
  ASSERT_EQ(box->currentIndex(), index) << box->objectName().toStdString();
}

class ClustalSetupDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordingUI().Clear(); }
};

TEST_F(ClustalSetupDlgTest, FilledFromTheComponentEditedAndOkCopiesEveryValueBack) {
  TClustalW c;
  c.DNAPWGapOpenPenalty = 11.5;
  c.ProteinMatrix = pam;
  c.ResidueSpecificPenalty = false;
  c.ResetGaps = false;
  c.DivergentCutoff = 41;
  c.GuideTreeFile = "/data/guide.nwk";
  TClustalSetupDlg dlg;
  dlg.SetClustalW(&c);
  // Filled: every control shows the component's value.
  EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(&dlg, "DNAPWGapOpenNEdit")->value(), 11.5);
  EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(&dlg, "DNAGapExtendNEdit")->value(), 6.66);
  EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(&dlg, "ProteinPWGapExtendNEdit")->value(), 0.1);
  EXPECT_EQ(Child<QComboBox>(&dlg, "ProteinMatrixCBx")->currentText(), "PAM");
  EXPECT_EQ(Child<QComboBox>(&dlg, "ResidueSpecificCBx")->currentText(), "OFF");
  EXPECT_EQ(Child<QComboBox>(&dlg, "HidrophilicCBx")->currentText(), "ON");
  EXPECT_EQ(Child<QComboBox>(&dlg, "DNAMatrixCBx")->currentText(), "IUB");
  // The box says the opposite of the field: ResetGaps is false, so the gaps are kept and the box
  // is checked.
  EXPECT_TRUE(Child<QCheckBox>(&dlg, "KeepGapsCBx")->isChecked());
  EXPECT_EQ(Child<QSpinBox>(&dlg, "DivergentCutoffNEdit")->value(), 41);
  EXPECT_EQ(Child<QLineEdit>(&dlg, "SelectedGuideTreeEdit")->text(), "/data/guide.nwk");

  // The DNA layout is used although protein values are typed below as well; the keys are sent
  // straight to the named control.
  dlg.SetDataKindLayout(true);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  // The member pointer lets one table drive both the typing and the later check of the component.
  struct Real {
    const char* Name;
    const char* Typed;
    double TCustomClustalW::*Field;
    double Value;
  };
  const Real reals[] = {
      {"DNAPWGapOpenNEdit", "20.5", &TCustomClustalW::DNAPWGapOpenPenalty, 20.5},
      {"DNAPWGapExtendNEdit", "3.25", &TCustomClustalW::DNAPWGapExtendPenalty, 3.25},
      {"DNAGapOpenNEdit", "12", &TCustomClustalW::DNAGapOpenPenalty, 12},
      {"DNAGapExtendNEdit", "4.5", &TCustomClustalW::DNAGapExtendPenalty, 4.5},
      {"TransitionWeightNEdit", "0.75", &TCustomClustalW::TransitionWeight, 0.75},
      {"ProteinPWGapOpenNEdit", "9", &TCustomClustalW::ProteinPWGapOpenPenalty, 9},
      {"ProteinPWGapExtendNEdit", "0.35", &TCustomClustalW::ProteinPWGapExtendPenalty, 0.35},
      {"ProteinGapOpenNEdit", "8.5", &TCustomClustalW::ProteinGapOpenPenalty, 8.5},
      {"ProteinGapExtendNEdit", "0.45", &TCustomClustalW::ProteinGapExtendPenalty, 0.45},
  };
  for (const Real& r : reals) TypeValue(Child<QDoubleSpinBox>(&dlg, r.Name), QString::fromLatin1(r.Typed));
  TypeValue(Child<QSpinBox>(&dlg, "GapSeparationDistNEdit"), "6");
  TypeValue(Child<QSpinBox>(&dlg, "DivergentCutoffNEdit"), "35");
  // The positions match the values checked after OK: DNA entry 1 is clustalw and protein entry 3
  // is identity. In the ON/OFF lists entry 0 is ON and entry 1 is OFF.
  PickItem(Child<QComboBox>(&dlg, "DNAMatrixCBx"), 1);
  PickItem(Child<QComboBox>(&dlg, "ProteinMatrixCBx"), 3);
  PickItem(Child<QComboBox>(&dlg, "ResidueSpecificCBx"), 0);
  PickItem(Child<QComboBox>(&dlg, "HidrophilicCBx"), 1);
  PickItem(Child<QComboBox>(&dlg, "EndGapSeparationCBx"), 0);
  PickItem(Child<QComboBox>(&dlg, "UseNegativeCBx"), 0);
  // The box was checked, so this click clears it and ResetGaps has to come back true.
  QTest::mouseClick(Child<QCheckBox>(&dlg, "KeepGapsCBx"), Qt::LeftButton);
  // This takes the place of the file dialog. It is handed the current path as the starting point,
  // and the path it returns becomes the new guide tree.
  dlg.ChooseGuideTreeFile = [](const QString& start) {
    EXPECT_EQ(start, "/data/guide.nwk");
    return QStringLiteral("/data/other.nwk");
  };
  QTest::mouseClick(Child<QToolButton>(&dlg, "SelectGuideTreeBtn"), Qt::LeftButton);
  // Nothing reaches the component before OK.
  EXPECT_DOUBLE_EQ(c.DNAPWGapOpenPenalty, 11.5);
  ClickAction(dlg.ToolBar(), "OkAction");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  for (const Real& r : reals) EXPECT_DOUBLE_EQ(c.*r.Field, r.Value) << r.Name;
  EXPECT_EQ(c.GapSeparationDistance, 6);
  EXPECT_EQ(c.DivergentCutoff, 35);
  EXPECT_EQ(c.DNAMatrix, clustalw);
  EXPECT_EQ(c.ProteinMatrix, identity);
  EXPECT_TRUE(c.ResidueSpecificPenalty);
  EXPECT_FALSE(c.HydrophilicPenalty);
  EXPECT_TRUE(c.EndGapSeparation);
  EXPECT_TRUE(c.UseNegativeMatrix);
  EXPECT_TRUE(c.ResetGaps);
  EXPECT_EQ(c.GuideTreeFile, "/data/other.nwk");
}

TEST_F(ClustalSetupDlgTest, ResetThenCancelKeepsTheDefaults) {
  TClustalW c;
  c.DNAMatrix = clustalw;
  c.GapSeparationDistance = 9;
  c.ResetGaps = false;
  c.RequestUntranslate = true;
  // A fresh component supplies the defaults, so the test needs no copy of their values.
  const json defaults = SettingsOf(TClustalW());
  TClustalSetupDlg dlg;
  dlg.SetClustalW(&c);
  dlg.SetDataKindLayout(false);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  TypeValue(Child<QSpinBox>(&dlg, "GapSeparationDistNEdit"), "12");
  // Reset overwrites the 12 just typed, which was never confirmed, with the default 4. The request
  // to untranslate is no alignment setting and survives.
  ClickAction(dlg.ToolBar(), "ResetAction");
  EXPECT_EQ(Child<QSpinBox>(&dlg, "GapSeparationDistNEdit")->value(), 4);
  EXPECT_EQ(Child<QComboBox>(&dlg, "DNAMatrixCBx")->currentIndex(), 0);
  EXPECT_FALSE(Child<QCheckBox>(&dlg, "KeepGapsCBx")->isChecked());
  EXPECT_TRUE(dlg.RequestUntranslate());
  TypeValue(Child<QSpinBox>(&dlg, "GapSeparationDistNEdit"), "13");
  ClickAction(dlg.ToolBar(), "CancelAction");
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  // Unlike typed values, Reset reaches the component at once: it began with 9 and a changed matrix
  // and now equals the defaults even though the dialog was cancelled. The 13 typed after Reset is
  // dropped.
  EXPECT_EQ(SettingsOf(c), defaults);
}

TEST_F(ClustalSetupDlgTest, TheSharedPanelSitsOnThePageOfTheDataKind) {
  TClustalW c;
  TClustalSetupDlg dlg;
  dlg.SetClustalW(&c);
  struct Case {
    bool IsDNA, IsCoding;
    const char* Page;
    const char* Below;  // the control the panel sits under
  };
  // Coding matters only for protein layouts: the last case sets both flags and expects the same
  // page as plain DNA. Going back and forth between the pages also shows that the one panel can
  // move repeatedly.
  for (const Case& k : {Case{true, false, "DNAPage", "TransitionWeightNEdit"},
                        Case{false, true, "ProteinPage", "GeneticCodeCombo"},
                        Case{false, false, "ProteinPage", "EndGapSeparationCBx"},
                        Case{true, true, "DNAPage", "TransitionWeightNEdit"}}) {
    SCOPED_TRACE(std::string(k.Page) + (k.IsCoding ? " coding" : ""));
    dlg.SetDataKindLayout(k.IsDNA, k.IsCoding);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The layout has to settle before positions are compared.
    QApplication::processEvents();
    QWidget* panel = dlg.MatrixSettingsPanel();
    EXPECT_EQ(panel->parentWidget()->objectName(), k.Page);
    EXPECT_EQ(dlg.Pages()->currentWidget()->objectName(), k.Page);
    EXPECT_TRUE(panel->isVisible());
    // The user gets no tabs to switch pages with, as the data kind decides the page.
    EXPECT_FALSE(dlg.Pages()->tabBar()->isVisible());
    QWidget* below = Child<QWidget>(&dlg, k.Below);
    // The panel and the control above it may have different parents, so both positions are mapped
    // to the dialog before their heights are compared.
    const int belowBottom = below->mapTo(&dlg, QPoint(0, below->height())).y();
    EXPECT_GE(panel->mapTo(&dlg, QPoint(0, 0)).y(), belowBottom);
    EXPECT_EQ(Child<QWidget>(&dlg, "GeneticCodeCombo")->isVisible(), k.IsCoding && !k.IsDNA);
    dlg.hide();
  }
  for (const char* header :
       {"DnaAlignmentHeader", "DnaMatrixHeader", "ProteinAlignmentHeader", "ProteinMatrixHeader"})
    EXPECT_EQ(Child<QWidget>(&dlg, header)->palette().color(QPalette::Window), QColor(0x16, 0xA2, 0xB1))
        << header;
}

TEST_F(ClustalSetupDlgTest, OpensWideEnoughForEveryButtonOfItsToolbar) {
  // Button pictures as wide as the program's, which make the toolbar wider than the pages.
  QPixmap picture(120, 36);
  picture.fill(Qt::darkCyan);
  // The setter returns the source it replaces, which is kept so that it can be put back.
  const TDlgButtonPicturesSource old = SetDlgButtonPicturesSource([picture] {
    return TDlgButtonPictures{QVector<QPixmap>(5, picture), {}};
  });
  TClustalW c;
  TClustalSetupDlg dlg;
  dlg.SetClustalW(&c);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QApplication::processEvents();
  // The pictures are shared by all such dialogs, so the old source returns before the checks
  // below; one that ends the test early then leaves nothing behind for later tests.
  SetDlgButtonPicturesSource(old);
  auto* toolbar = Child<QToolBar>(&dlg, "ToolBar1");
  ASSERT_NE(toolbar, nullptr);
  for (const char* name : {"HelpAction", "CancelAction", "OkAction", "ResetAction"}) {
    SCOPED_TRACE(name);
    QWidget* button = toolbar->widgetForAction(Child<QAction>(&dlg, name));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // The button's own position is relative to the toolbar, so it is mapped to the dialog before
    // testing that it fits inside completely.
    const QRect r(button->mapTo(&dlg, QPoint(0, 0)), button->size());
    EXPECT_TRUE(dlg.rect().contains(r)) << r.x() << "+" << r.width() << " in " << dlg.width();
    auto* tool = qobject_cast<QToolButton*>(button);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(!tool->icon().isNull() || tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
        << "a button with neither picture nor caption";
  }
}

TEST_F(ClustalSetupDlgTest, OpeningTheGeneticCodeListAsksTheEditorAndShowsItsOneCode) {
  TClustalW c;
  TClustalSetupDlg dlg;
  dlg.SetClustalW(&c);
  dlg.SetDataKindLayout(false, true);
  // The three callbacks stand in for the alignment editor: one counts the requests to choose a
  // code, the other two read and write this name.
  std::string editorName;
  int asked = 0;
  dlg.OnSelectGeneticCode = [&] { ++asked; };
  dlg.GetGeneticCodeName = [&] { return editorName; };
  dlg.SetGeneticCodeName = [&](const std::string& n) { editorName = n; };
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  auto* combo = Child<QComboBox>(&dlg, "GeneticCodeCombo");
  // An empty name stands for no code chosen yet: the list then shows "Standard" and also writes
  // that name back to the editor. A chosen name is shown unchanged.
  for (const std::string& chosen : {std::string(), std::string("Vertebrate Mitochondrial")}) {
    editorName = chosen;
    QTest::mouseClick(combo, Qt::LeftButton);
    // The click opens the list, which has to be closed again before the next round clicks it.
    combo->hidePopup();
    const std::string shown = chosen.empty() ? "Standard" : chosen;
    EXPECT_EQ(editorName, shown);
    // The list is refilled, not added to; otherwise the second round would find two entries.
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText().toStdString(), shown);
  }
  EXPECT_EQ(asked, 2);
}

// ---- Progress window ----

class TReports : public IProgressReceiver {
 public:
  // Every value is kept in order, so a test can check that the progress never falls back and ends
  // at 100.
  void SetProgress(int32_t percent) override { Values.push_back(percent); }
  std::vector<int32_t> Values;
};

// Runs the Qt events and the calls queued for the user interface until done() holds. Both are
// needed here, as the alignment works on its own thread while this one has to serve the windows.
// Returns false when the time is up, so callers have to check the result.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents();
    UI().ProcessQueuedCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One more round after done() holds handles what was queued just before the end, such as the
  // hiding of a window.
  QApplication::processEvents();
  UI().ProcessQueuedCalls();
  return true;
}

// Makes n related sequences of equal length by copying one random root and redrawing about one
// letter in ten. A redrawn letter is the same again one time in four, so roughly 7.5 percent
// really differ from the root. Equal seeds give equal rows: the generator's output is fixed by the
// standard, and plain remainders are used instead of library distributions, whose results may
// vary.
std::vector<std::string> Rows(int n, int len, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string root;
  for (int i = 0; i < len; ++i) root += "ACGT"[rng() % 4];
  std::vector<std::string> rows;
  for (int k = 0; k < n; ++k) {
    std::string r = root;
    for (char& ch : r)
      if (rng() % 10 == 0) ch = "ACGT"[rng() % 4];
    rows.push_back(r);
  }
  return rows;
}

class ClustalWProgressDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallClustalWWindows();
    // The topology editor draws its tree as the program does.
    InstallTreePictureServices();
  }
  void TearDown() override {
    // Both hooks outlive the test, so they are cleared to keep later tests from opening these
    // windows.
    SetClustalWProgressFactory(nullptr);
    SetGuideTreeMatcher(nullptr);
  }
};

TEST_F(ClustalWProgressDlgTest, CancelRightAfterTheStartEndsFailedWithBarsAndTimeStopped) {
  TClustalW c;
  c.PairwiseWorkers = 1;
  // Fourteen rows make 14 * 13 / 2 = 91 pairs, all on one worker, so that the pairwise stage is
  // still running when Cancel is clicked.
  c.SetSequences(Rows(14, 900, 5));
  int ended = 0;
  c.OnTerminate = [&](TClustalWThread&) { ++ended; };
  // The window can be had before the run starts, hidden and with its timer at rest.
  auto* dlg = dynamic_cast<TClustalWProgressDlg*>(c.ProgressDlg());
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->windowTitle(), "ClustalW Progress");
  EXPECT_EQ(dlg->TimeLabel()->text(), "Alignment by ClustalW (00:00:00)");
  EXPECT_FALSE(dlg->Timer1()->isActive());
  c.Align();
  // The wait also ends when the run does, so a window that never appeared fails at the next line
  // and not after the full time limit.
  ASSERT_TRUE(PumpUntil([&] { return dlg->isVisible() || !c.Running(); }));
  ASSERT_TRUE(dlg->isVisible());
  EXPECT_TRUE(dlg->Timer1()->isActive());
  EXPECT_EQ(dlg->PairwiseProgressBar()->maximum(), c.Thread()->PairwiseMax());
  ClickAction(dlg->findChild<QToolBar*>("ToolBar1"), "CancelAction");
  // The clock stops with the click itself, before the thread has ended.
  EXPECT_FALSE(dlg->Timer1()->isActive());
  ASSERT_TRUE(PumpUntil([&] { return !c.Running(); }));
  // A cancelled run still reports its end, exactly once.
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(c.Succeeded);
  EXPECT_TRUE(c.Thread()->Failed());
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(dlg->Closed());
  const int pairwise = dlg->PairwiseProgressBar()->value();
  const QString time = dlg->TimeLabel()->text();
  EXPECT_LT(pairwise, dlg->PairwiseProgressBar()->maximum());
  // A tick that comes after the window has closed must not change the time shown; the caption was
  // read just before this call.
  dlg->Timer1Timer();
  // With none of the window's timers running, nothing moves the bars or the clock later.
  for (const QTimer* t : dlg->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
    EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg->PairwiseProgressBar()->value(), pairwise);
  EXPECT_EQ(dlg->MultipleProgressBar()->value(), 0);
  EXPECT_EQ(dlg->TimeLabel()->text(), time);
}

TEST_F(ClustalWProgressDlgTest, AFinishedRunFillsTheBarsAndAReceiverTakesTheWindowsPlace) {
  EXPECT_EQ(ClustalWElapsedCaption(3725), "Alignment by ClustalW (01:02:05)");
  // The hours go on past 24 instead of starting again at 0.
  EXPECT_EQ(ClustalWElapsedCaption(36 * 3600 + 59), "Alignment by ClustalW (36:00:59)");
  for (bool withReceiver : {false, true}) {
    SCOPED_TRACE(withReceiver);
    TClustalW c;
    c.SetSequences(Rows(10, 400, 9));
    TReports reports;
    if (withReceiver) c.SetProgressReceiver(&reports);
    auto* dlg = dynamic_cast<TClustalWProgressDlg*>(c.ProgressDlg());
    ASSERT_NE(dlg, nullptr);
    bool everShown = false;
    c.Align();
    ASSERT_TRUE(PumpUntil([&] {
      // The window is hidden again by the end of the run, so its visibility has to be noted while
      // waiting.
      everShown = everShown || dlg->isVisible();
      return !c.Running();
    }));
    ASSERT_TRUE(c.Succeeded);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->PairwiseProgressBar()->value(), dlg->PairwiseProgressBar()->maximum());
    EXPECT_EQ(dlg->MultipleProgressBar()->value(), dlg->MultipleProgressBar()->maximum());
    // With a receiver the window stays hidden, yet its bars are filled to the end as in the other
    // round.
    EXPECT_EQ(everShown, !withReceiver);
    if (!withReceiver) continue;
    ASSERT_FALSE(reports.Values.empty());
    EXPECT_EQ(reports.Values.back(), 100);
    EXPECT_TRUE(std::is_sorted(reports.Values.begin(), reports.Values.end()));
    EXPECT_GE(reports.Values.front(), 0);
  }
}

TEST_F(ClustalWProgressDlgTest, UnmatchedGuideTreeNamesAreMatchedInTheTopologyEditorAndTheTreeIsUsed) {
  TClustalW c;
  c.PairwiseWorkers = 1;
  c.SetSequences(Rows(5, 60, 21));
  c.SetSequenceNames({"Homo_sapiens", "Pan_troglodytes", "Gorilla_gorilla", "Pongo_abelii", "Hylobates-lar"});
  c.GuideTreeFile = DataPath("treeinput/guide.nwk").string();
  // Starting at true makes the last check fail if OnTerminate is never called, instead of passing
  // by accident.
  bool pairwiseRan = true;
  c.OnTerminate = [&](TClustalWThread& t) { pairwiseRan = t.PairwisePosition() > 0; };
  bool drove = false;
  // The handler has to be set before Align, because the form is modal and holds up the code that
  // opens it until it is closed. The flag drove shows afterwards that the form really appeared.
  WhenModal<TTreeInputForm>(
      [&](TTreeInputForm* f) {
        drove = true;
        QTreeWidget* list = f->NameMapListView();
        ASSERT_EQ(list->topLevelItemCount(), 5);
        ASSERT_EQ(list->topLevelItem(3)->text(0), "Pongo_abelii");
        // A name without a partner may be shown either as empty or with the text for unmapped
        // names.
        EXPECT_TRUE(list->topLevelItem(3)->text(1).isEmpty() ||
                    list->topLevelItem(3)->text(1) == QLatin1String(kUnmappedName));
        // Pongo's second column opens the tree names; Macaca is free.
        const QRect r = list->visualItemRect(list->topLevelItem(3));
        // The horizontal position is 20 pixels into the second column; the height is that of
        // Pongo's row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(list->columnWidth(0) + 20, r.center().y()));
        QCoreApplication::processEvents();
        QListWidget* checks = f->TreeToActiveMatchLbx();
        QListWidgetItem* macaca = checks->findItems("Macaca mulatta", Qt::MatchExactly).value(0);
        ASSERT_NE(macaca, nullptr);
        const QRect mr = checks->visualItemRect(macaca);
        // The click has to hit the check box and not the text beside it, so it aims at about half
        // the width of the box from the item's left edge.
        QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                          QPoint(mr.left() + checks->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 3,
                                 mr.center().y()));
        QCoreApplication::processEvents();
        EXPECT_EQ(list->topLevelItem(3)->text(1), "Macaca mulatta");
        QTest::mouseClick(f->OKButton(), Qt::LeftButton);
      },
      10000);
  // The question comes up during the run, so its answer is queued beforehand.
  RecordingUI().QueueAnswer(mrYes);  // match the names in the editor
  c.Align();
  ASSERT_TRUE(PumpUntil([&] { return !c.Running(); }));
  EXPECT_TRUE(drove);
  ASSERT_FALSE(RecordingUI().Log().empty());
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the message begins with this text.
  EXPECT_EQ(
      RecordingUI().Log().front().Text.rfind("The sequence names in the Alignment Editor do not match", 0),
      0u);
  EXPECT_TRUE(c.Succeeded);
  // The guide tree takes the place of the pairwise stage, whose position therefore never leaves 0.
  EXPECT_FALSE(pairwiseRan);
}

}  // namespace
}  // namespace kest::test
