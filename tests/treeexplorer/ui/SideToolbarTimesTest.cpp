// The side toolbar on a time tree (the scale frame's time-scale half, the dating button) and the
// information window on a likelihood fit (model rows, the states at the focused node, the rate classes).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "analysis/AnalysisInfo.h"
#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "data/OtuInfo.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/ActiveData.h"
#include "shell/OpenDataFile.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/ComputeFrame.h"
#include "treeexplorer/ui/DistanceScaleFrame.h"
#include "treeexplorer/ui/TreeInfoFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormAncestors.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"
#include "treeexplorer/ui/VaduzazeWizardHost.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace side_toolbar_times_test {

using test::RecordingUI;

// Drives the explorer window through its side-toolbar controls with synthetic clicks and keys,
// then compares the tree box's fields and the information window's rows with the expected values.
// The fixture installs the services, opens a data file and puts a scripted wizard session in place
// of the interactive one, so a dating run is made by calling the wizard's host directly. Each test
// lists the top-level widgets, shows a tree and picks out the window that is new since that list.
// Teardown closes the windows and removes the wizard factory, which points back at the fixture.
class TScriptedWizard : public IVaduzazeWizardSession {
 public:
  void SetWizardStep(int step) override { FStep = step; }
  int WizardStep() const override { return FStep; }
  void ShowWizard() override {}
  void HideWizard() override {}
  QWidget* WizardWindow() override { return nullptr; }
  void DetachAnalysis() override {}

 private:
  // Reads as -1 until a step has been set.
  int FStep = -1;
};

// Installed as an event filter on a viewport, it counts the paint events on their way there, which
// shows that a changed setting led to a redraw and not just to a new field value.
class TPaintCounter : public QObject {
 public:
  int Count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Count;
    // False passes the event on; true would swallow it and the watched widget would never paint.
    return false;
  }
};

// Shared set-up for the three tests. googletest builds a new fixture object for each test, so Host
// starts null each time and whatever captures this has to be unhooked before the object goes.
class SideToolbarTimes : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTreePictureServices();
    RegisterTreeExplorer();
    // Messages are recorded in one shared place, so those left by an earlier test are dropped
    // first.
    RecordingUI().Clear();
    // The factory captures this and keeps the request's host, which is how OpenDatedTree can play
    // the user's part. TearDown has to take it out again, or a later wizard would write into a
    // destroyed fixture.
    InstallVaduzazeWizard([this](TVaduzazeWizardRequest& r) {
      Host = r.Host;
      return std::make_unique<TScriptedWizard>();
    });
    // The analyses come from the active data, as in the program: without them no dating is offered.
    InstallDataFileOpener();
    // A fatal failure here makes googletest skip the test body, while TearDown still runs.
    ASSERT_TRUE(DoOpenDataFile(test::DataPath("names/names.kst").string(), false));
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    InstallVaduzazeWizard(nullptr);
    SetSessionTestMode(true);
    // topLevelWidgets returns a list by value, so closing a window does not disturb the loop over
    // it.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->close();
    SetSessionTestMode(false);
    // No event loop runs between tests, so widgets queued with deleteLater are deleted by hand
    // here. Otherwise they could still be among the top-level widgets when the next test takes its
    // list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Finds the window opened since the list in before was taken, and returns null when there is
  // none. The list must therefore be taken ahead of the Show call, or the new window counts as an
  // old one.
  TTreeViewForm* Opened(const QList<QWidget*>& before) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w)) {
        // Fills the toolbar at once if that has not happened yet, since the tests go straight to
        // its frames.
        if (!t->SideToolbar().Built()) t->SideToolbar().TreesLoaded();
        return t;
      }
    return nullptr;
  }
  // The distance fixture's NJ tree dated with a fixed rate: the window opens on its time tree.
  TTreeViewForm* OpenDatedTree() {
    auto info = test::DistTreeInfo(false);
    TTreeData& tree = (*info->MyOriTreeList)[0];
    // The outgroup and the rate are set while the test still holds info; it is moved into
    // ShowDistTree below and must not be used after that.
    tree.SetIsOutgroupMember(info->MyOtuNames.IndexOf("Taxon12"), true);
    info->SetFixedEvolutionaryRate(0.25);
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    ShowDistTree(std::move(info));
    TTreeViewForm* w = Opened(before);
    if (!w) return nullptr;
    // Each reading is 1000 later than the last (1000, 2000, 3000 and so on), so action updates do
    // not depend on how fast the test runs.
    w->SetActionUpdateClock([t = int64_t(0)]() mutable { return t += 1000; });
    w->TreeActionListUpdate();
    w->Action("ActionRizivoz")->trigger();
    // Host is filled in only by the wizard factory, so null here means the action never asked for
    // a wizard.
    if (!Host) return nullptr;
    // These three calls stand for the user's way through the wizard and keep its order: begin the
    // calibration, accept it, launch the run. Events are then processed so that queued work is
    // done before the window is shown.
    Host->BeginCalibration(0);
    w->CalibrationsAccepted(nullptr);
    Host->LaunchRizIvoz();
    QCoreApplication::processEvents();
    w->resize(1100, 800);
    w->show();
    QTest::qWaitForWindowExposed(w);
    return w;
  }
  // Borrowed from the wizard request, not owned. It is null until the factory has run.
  IVaduzazeWizardHost* Host = nullptr;
};

// Clicks 6 pixels from the left edge, not in the middle. A check box can be laid out wider than
// its indicator and text, and a click on the empty part does not toggle it.
void Click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Sends one key to a focused control: Down takes a combo box to its next item, Up raises a spin
// box by one step. At the end of the range the key changes nothing, so a case needs room to move.
void Key(QWidget* w, Qt::Key key) {
  w->setFocus();
  QTest::keyClick(w, key);
}

// Ctrl+A selects the old text so that the typed text replaces it, and Return ends the edit, which
// is when line edits report editingFinished.
void Type(QWidget* w, const char* text) {
  w->setFocus();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w, QString::fromLatin1(text));
  QTest::keyClick(w, Qt::Key_Return);
}

// One row of the time-scale table. Property turns whatever the control sets into a number, so that
// flags, widths and a caption can share one comparison. Handler calls the notification directly
// with a sender of the test's choice, and Expected is the error text up to the class name.
struct TTimeCase {
  const char* Name;
  std::function<void(TDistanceScaleFrame&)> UserChange;
  std::function<double(TTreeBox&)> Property;
  std::function<void(TTreeViewFormSideToolbar&, QObject*)> Handler;
  const char* Expected;
};

TEST_F(SideToolbarTimes, TheTimeScaleControlsReachTheDatedTree) {
  TTreeViewForm* w = OpenDatedTree();
  ASSERT_NE(w, nullptr);
  TTreeBox* v = w->RizIvozTreeBox();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(w->CurrentTreeBox(), v);
  TTreeViewFormSideToolbar& s = w->SideToolbar();
  s.UpdateSideToolbar();
  TDistanceScaleFrame& f = *s.DistanceScaleFrame;
  EXPECT_TRUE(f.ShowsTimescale()) << "a time tree shows the time-scale half";

  // The quick tools' "Scale Bar" is the time scale here: it opens the scale frame on its time half.
  TCommonlyUsedToolsFrame* q = s.CommonlyUsedToolsFrame;
  const bool shown = v->ShowTimeScale;
  EXPECT_EQ(q->ScaleBarChbox->isChecked(), shown);
  // Brings the scale to off whichever way the tree opened, so the click below is a real change
  // from off to on.
  if (shown) Click(q->ScaleBarChbox);
  EXPECT_FALSE(v->ShowTimeScale);
  EXPECT_FALSE(f.IsExpanded());
  Click(q->ScaleBarChbox);
  EXPECT_TRUE(v->ShowTimeScale);
  EXPECT_TRUE(f.IsExpanded());
  EXPECT_TRUE(f.ShowsTimescale());
  EXPECT_TRUE(f.TimescaleCheckBx->isChecked());

  using T = TTreeViewFormSideToolbar;
  // Each change has to differ from the value the tree starts with. The caption is compared by
  // length, so "Myr ago" shows up only against a caption that is not 7 characters long, and "0.5"
  // and "2" only against other tick steps.
  const std::vector<TTimeCase> cases{
      {"TimescaleCheckBx", [](TDistanceScaleFrame& d) { Click(d.TimescaleCheckBx); },
       [](TTreeBox& b) { return b.ShowTimeScale ? 1.0 : 0.0; },
       [](T& t, QObject* o) { t.TimescaleNotify(o); }, "expected TCheckBox but got "},
      {"TimeScaleLineWidthComboBox",
       [](TDistanceScaleFrame& d) { Key(d.TimeScaleLineWidthComboBox, Qt::Key_Down); },
       [](TTreeBox& b) { return b.ScalePen.Width; }, [](T& t, QObject* o) { t.TimescaleLineWidthNotify(o); },
       "expected TComboBox but got "},
      {"TimescaleFontSizeSpinEdit",
       [](TDistanceScaleFrame& d) { Key(d.TimescaleFontSizeSpinEdit, Qt::Key_Up); },
       [](TTreeBox& b) { return b.ScaleFont.Size; }, [](T& t, QObject* o) { t.TimescaleFontSizeNotify(o); },
       "expected TSpinEdit but got "},
      {"TimescaleCaptionEdit", [](TDistanceScaleFrame& d) { Type(d.TimescaleCaptionEdit, "Myr ago"); },
       [](TTreeBox& b) { return static_cast<double>(b.TimeScaleCaption.size()); },
       [](T& t, QObject* o) { t.TimescaleCaptionNotify(o); }, "expected TEdit but got "},
      {"TimescaleMinorTickSpinEdit",
       [](TDistanceScaleFrame& d) { Type(d.TimescaleMinorTickSpinEdit, "0.5"); },
       [](TTreeBox& b) { return b.TimeTickStep; }, [](T& t, QObject* o) { t.TimescaleMinorTickNotify(o); },
       "expected TFloatSpinEdit but got "},
      {"TimeMajorTickSpinEdit", [](TDistanceScaleFrame& d) { Type(d.TimeMajorTickSpinEdit, "2"); },
       [](TTreeBox& b) { return b.TimeTick; }, [](T& t, QObject* o) { t.TimescaleMajorTickNotify(o); },
       "expected TFloatSpinEdit but got "},
      {"TimescalePrecisionSpinEdit",
       [](TDistanceScaleFrame& d) { Key(d.TimescalePrecisionSpinEdit, Qt::Key_Up); },
       [](TTreeBox& b) { return b.ScaleDecimals; }, [](T& t, QObject* o) { t.TimescalePrecisionNotify(o); },
       "expected TSpinEdit but got "},
  };
  TPaintCounter paints;
  w->CurrentView()->viewport()->installEventFilter(&paints);
  // A sender of a class that none of the handlers accepts.
  QLabel wrongClass;
  for (const TTimeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The click on the header opens a collapsed frame, so that the case finds its control on view.
    if (!f.IsExpanded()) QTest::mouseClick(f.Panel1, Qt::LeftButton, {}, QPoint(40, f.Panel1->height() / 2));
    ASSERT_TRUE(f.IsExpanded());
    const double before = c.Property(*v);
    {
      // The guard holds the lock to the end of this block. Events are processed inside it, so that
      // queued notifications also arrive while the toolbar is locked.
      const TSideToolbarGuard hold(s.Lock());
      c.UserChange(f);
      QApplication::processEvents();
    }
    EXPECT_EQ(c.Property(*v), before) << "changed under the lock";
    // Puts the controls back to the tree's values, as the locked change moved the control alone.
    // For the check box, the tree stays on while the box goes off; without this reset the second
    // click would turn the box on again and the tree would show no change.
    s.UpdateSideToolbar();
    QApplication::processEvents();
    const double fresh = c.Property(*v);
    // Zeroed after the refresh, so only painting caused by the user's change is counted.
    paints.Count = 0;
    c.UserChange(f);
    QApplication::processEvents();
    EXPECT_NE(c.Property(*v), fresh) << "the user's change reaches the time tree";
    EXPECT_GT(paints.Count, 0);
    try {
      // The handler has to reject the label by exception, and the message ends with the real
      // class: "expected TEdit but got QLabel". An exception of another type is not caught here
      // and fails the test.
      c.Handler(s, &wrongClass);
      ADD_FAILURE() << "no exception for a label";
    } catch (const EKestError& e) {
      EXPECT_EQ(e.what(), std::string(c.Expected) + "QLabel");
    }
  }
  EXPECT_EQ(v->TimeTick, 2);
  // The count is back at zero although seven handlers threw, so no lock is left behind.
  EXPECT_EQ(s.Lock().Count(), 0);

  test::SaveScreenshot(w, "explorer_time_scale_frame");

  // The dating button recalibrates the time tree, and computes one on the original tree.
  EXPECT_EQ(s.ComputeFrame->ComputeVaduzazeBtn->defaultAction(), w->Action("ActionRecalibrateVaduzaze"));
  // Page 0 holds the original tree. The toolbar is then updated by hand before the button and the
  // scale frame are read.
  w->TreeTabControl()->setCurrentIndex(0);
  QApplication::processEvents();
  ASSERT_EQ(w->CurrentTreeBox(), &w->OriTreeBox());
  s.UpdateSideToolbar();
  EXPECT_EQ(s.ComputeFrame->ComputeVaduzazeBtn->defaultAction(), w->Action("ActionRizivoz"));
  EXPECT_FALSE(s.DistanceScaleFrame->ShowsTimescale()) << "a distance tree shows the distance half";
}

// A likelihood fit with four rate categories and invariable sites: the tree page names the model, the
// states at the focused node follow the drawn state, and the rate classes share the site's whole probability.
TEST_F(SideToolbarTimes, TheInformationWindowShowsTheModelTheStatesAndTheRates) {
  auto info = test::MLUserTreeInfo(60, 4, true);
  // The operation and the tree type are set before the window opens; the assertion on
  // AncStatesAvailable below confirms that the window offers ancestral states.
  info->InitialUsrOperation = dtdoMLInferAncSeq;
  info->MyTreePack->AddType(ttAncState);
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  ShowMLTree(std::move(info));
  TTreeViewForm* w = Opened(before);
  ASSERT_NE(w, nullptr);
  w->resize(1100, 800);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  ASSERT_TRUE(w->Ancestors().AncStatesAvailable());
  TTreeViewFormSideToolbar& s = w->SideToolbar();
  TTreeBox& b = w->OriTreeBox();
  TModelInfo model;
  // The expected values come from the window's own analyzer, so the checks compare the display
  // with the fit and hold no likelihood figures of their own.
  w->Session().Analyzer->GetModelInfo(model);
  ASSERT_EQ(model.NoOfRates, 4);

  // Internal nodes are numbered after the taxa, starting at NoOfOTUs + 1, so this is the second of
  // them.
  const int node = b.NoOfOTUs() + 2;
  b.FocusOnNode(node);
  w->Action("ActionInfo")->trigger();
  QApplication::processEvents();
  TTreeInfoFrame* frame = s.InfoFrame();
  // Returns a copy of a grid's rows, or an empty list when the frame has none for it. A copy does
  // not follow later refreshes, so the rows must be fetched again after the site changes.
  auto lines = [frame](QTableView* grid) {
    const std::vector<std::string>* l = frame->LinesOf(grid);
    return l ? *l : std::vector<std::string>{};
  };
  // Takes the text after "label=" from the first row that begins with it. With the "=" in the
  // match, "Gamma" cannot pick up a longer label; a missing row gives "(none)".
  auto value = [](const std::vector<std::string>& rows, const std::string& label) -> std::string {
    for (const std::string& r : rows)
      if (r.rfind(label + "=", 0) == 0) return r.substr(label.size() + 1);
    return "(none)";
  };
  const std::vector<std::string> tree = lines(frame->TreeInfoGrid);
  EXPECT_EQ(value(tree, "Model"), model.ModelName);
  EXPECT_NE(model.ModelName.find("+G"), std::string::npos);
  EXPECT_NE(value(tree, "Log Likelihood"), "(none)");
  EXPECT_EQ(value(tree, "Gamma"), FloatToStrF(model.Gamma, ffFixed, 12, 4));
  EXPECT_EQ(value(tree, "Invariant"), FloatToStrF(model.PropOfInvar, ffFixed, 12, 4));
  const std::string discrete = value(tree, "Discrete Rates");
  // Four rates are listed with three commas between them.
  EXPECT_EQ(std::count(discrete.begin(), discrete.end(), ','), 3) << discrete;

  const std::vector<std::string> states = lines(frame->AncestralStatesGrid);
  // Three heading rows come first, then one row for each state, so index 3 below needs at least
  // four rows.
  ASSERT_GE(states.size(), 4u);
  EXPECT_EQ(states[0], "Character Type =Nucleotide");
  EXPECT_EQ(states[1], "Site No. =1");
  EXPECT_EQ(states[2], "Node No. =" + std::to_string(node));
  // The first state is the one the tree draws at the node in the most-probable mode.
  const std::string drawn = b.GetAncState(w->Ancestors().AncStateMostProbableProc, node, 0);
  // The site argument above counts from 0 while the page shows site 1. An empty result is ruled
  // out because the prefix check below would then compare nothing but "=".
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(states[3].substr(0, drawn.size() + 1), drawn + "=");
  double total = 0;
  // Adds the percentages after each "=". The sum may fall short of 100 by less than one, but may
  // not pass it beyond floating-point noise.
  for (size_t i = 3; i < states.size(); ++i) total += std::stod(states[i].substr(states[i].find('=') + 1));
  EXPECT_LE(total, 100.0 + 1e-6);
  EXPECT_GT(total, 99.0);

  const std::vector<std::string> rates = lines(frame->AncestralRatesGrid);
  // One row for the invariable class and one for each of the four rates.
  ASSERT_EQ(rates.size(), 5u) << testing::PrintToString(rates);
  EXPECT_EQ(rates[0].rfind("Prob(invariable)=", 0), 0u);
  double sum = 0;
  for (size_t i = 0; i < rates.size(); ++i) {
    // Row 0 is the invariable class, so row i belongs to Rate[i - 1]. The label spells its inner
    // equals sign as :::EQUALS:::, which leaves the last "=" as the mark in front of the
    // probability.
    if (i > 0)
      EXPECT_EQ(
          rates[i].rfind("Prob(rate:::EQUALS:::" + FloatToStrF(model.Rate[i - 1], ffFixed, 15, 4) + ")=", 0),
          0u)
          << rates[i];
    sum += std::stod(rates[i].substr(rates[i].rfind('=') + 1));
  }
  // The tolerance leaves room for the rounding of five printed values.
  EXPECT_NEAR(sum, 1.0, 2e-3);

  // Another site: the pages follow.
  s.CommonlyUsedToolsFrame->AncestorsSiteSpinEdit->setValue(5);
  QApplication::processEvents();
  // Refreshes the tables explicitly, so the rows fetched next are those of the new site.
  s.RefreshInfoTables();
  EXPECT_EQ(lines(frame->AncestralStatesGrid).at(1), "Site No. =5");
  frame->PageControl->setCurrentWidget(frame->AncStateTab);
  test::SaveScreenshot(s.InfoForm(), "explorer_information_states.png");
}

}  // namespace side_toolbar_times_test
}  // namespace kest

namespace kest {
namespace side_toolbar_times_test {

// Taxa that carry sampling dates and groups but no continent: the explorer offers sorting by year and by
// group only; By Year puts the clade with the older latest sample first at every node; the branch page
// names the focused clade's earliest and latest dates.
TEST_F(SideToolbarTimes, TaxonRecordsOfferTheirSortsAndTheCladesDates) {
  InstallAnalysisInfoParts();
  auto info = test::DistTreeInfo(false);
  const int n = info->NoOfSeqs;
  // The records outlive the window, which the fixture closes after the test.
  static std::vector<std::unique_ptr<TOtuInfo>> records;
  // The list is static, so running the test again in the same process would find the earlier
  // records; their window has been closed by then.
  records.clear();
  // Only the vector is handed over with info. The records it points to stay owned by the static
  // list.
  auto used = std::make_unique<std::vector<TOtuInfo*>>();
  TDateTime lo = 0, hi = 0;
  for (int i = 0; i < n; ++i) {
    TGeographicalInfo g;
    // Stepping by five modulo n keeps the years out of taxon order, so an unsorted tree is
    // unlikely to pass: taxon 0 gets 2020 and, with more than ten taxa, taxa 1 and 2 get 2015 and
    // 2010.
    g.Year = static_cast<int16_t>(2020 - (i * 5) % n);
    g.Month = static_cast<uint8_t>(1 + i % 12);
    // Days run with the taxon index, so a larger fixture would reach days its months lack; the
    // assertion on TryEncodeDate then stops the test.
    g.Day = static_cast<uint8_t>(1 + i);
    if (i % 2) g.Group = "A";
    records.push_back(std::make_unique<TOtuInfo>());
    records.back()->Name = info->MyOtuNames[i];
    records.back()->AssignGeographicalInfo(g);
    used->push_back(records.back().get());
    TDateTime d = 0;
    ASSERT_TRUE(TryEncodeDate(g.Year, g.Month, g.Day, d));
    // The first taxon seeds both ends, so the initial zeros are never taken for a date.
    if (i == 0 || d < lo) lo = d;
    if (i == 0 || d > hi) hi = d;
  }
  info->SetMyUsedOtuInfos(std::move(used));
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  ShowDistTree(std::move(info));
  TTreeViewForm* w = Opened(before);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Action("ActionSortTreeByYear")->isVisible());
  EXPECT_TRUE(w->Action("SortTreeByGroup")->isVisible());
  EXPECT_FALSE(w->Action("ActionSortByContinent")->isVisible());

  test::ClickThrough(w->menuBar(), "View", {"By Year"});
  EXPECT_TRUE(w->Action("ActionSortTreeByYear")->isChecked());
  EXPECT_FALSE(w->Action("ActionBalancedTree")->isChecked());
  TTreeBox& b = w->OriTreeBox();
  // The latest sampling year below a node: a leaf gives its own, an inner node the larger of its
  // children's. The std::function type is needed because the lambda calls itself by name.
  std::function<int(const TNode*)> latest = [&](const TNode* v) {
    return v->otu ? v->otuInfo->GetYear() : std::max(latest(v->des1), latest(v->des2));
  };
  // Indices n + 1 to 2n - 1 are the internal nodes of a rooted binary tree with n taxa. Equal
  // years may stand in either order.
  for (int k = n + 1; k <= 2 * n - 1; ++k) EXPECT_LE(latest(b.Node(k)->des1), latest(b.Node(k)->des2)) << k;

  // The root's clade holds every taxon, so its dates must be the lo and hi gathered above.
  b.FocusOnNode(b.Root->index);
  w->Action("ActionInfo")->trigger();
  QApplication::processEvents();
  TTreeInfoFrame* frame = w->SideToolbar().InfoFrame();
  const std::vector<std::string>* rows = frame->LinesOf(frame->BranchInfoGrid);
  ASSERT_NE(rows, nullptr);
  auto has = [rows](const std::string& row) {
    return std::find(rows->begin(), rows->end(), row) != rows->end();
  };
  EXPECT_TRUE(has("Earliest Date=" + DateToStr(lo))) << testing::PrintToString(*rows);
  EXPECT_TRUE(has("Latest Date=" + DateToStr(hi))) << testing::PrintToString(*rows);
}

}  // namespace side_toolbar_times_test
}  // namespace kest
