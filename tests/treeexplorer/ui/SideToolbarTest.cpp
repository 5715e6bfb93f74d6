// The explorer's side toolbar on a real window and tree: each control changed as a user would changes its box
// and repaints; the same change under the window's lock changes nothing; the accordion, the bounds, the
// tree-number frame, the scaled rows and the developer-only frames.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "core/AppFlags.h"
#include "core/DrawingStyles.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeInfoReaders.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/ui/BootstrapFrame.h"
#include "treeexplorer/ui/BranchLengthsFrame.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/ComputeFrame.h"
#include "treeexplorer/ui/DistanceScaleFrame.h"
#include "treeexplorer/ui/DivergenceTimesFrame.h"
#include "treeexplorer/ui/GeneDuplicationsFrame.h"
#include "treeexplorer/ui/JumpToGeneDupForm.h"
#include "treeexplorer/ui/KestFontNameDialog.h"
#include "treeexplorer/ui/LayoutFrame.h"
#include "treeexplorer/ui/MultiTreesFrame.h"
#include "treeexplorer/ui/NodeStatsFrame.h"
#include "treeexplorer/ui/SubtreeBracketFrame.h"
#include "treeexplorer/ui/SubtreeCaptionFrame.h"
#include "treeexplorer/ui/SubtreeFrame.h"
#include "treeexplorer/ui/TaxaNamesFrame.h"
#include "treeexplorer/ui/TreeInfoFrame.h"
#include "treeexplorer/ui/TreeOptionsFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Drives the explorer's side toolbar with clicks and keys and reads the result from the shown tree
// box, or changes the box and reads the panel. The fixture opens real windows; Expand brings a
// control's frame into view before Click, Key or Type reaches it. While a TSideToolbarGuard holds
// the toolbar's lock, a control can move without touching the box, which the tests use to preset
// values before calling a handler directly. UpdateSideToolbar copies the box's state back into the
// controls and is called after changes made behind the panel's back. The initialiser here installs
// the picture services before any test runs.
const bool kPictureServices = (InstallTreePictureServices(), true);

// Counts the paint events of the tree's view.
class TPaintCounter : public QObject {
 public:
  int Count = 0;

 protected:
  // Installed on a view's viewport, it only watches: returning false lets the event go on, so the
  // view still paints.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Count;
    return false;
  }
};

// Gives each test a clean start and closes the explorer windows it left open, so window searches
// and starting values do not depend on the order of the tests.
class SideToolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    std::error_code ec;
    // Whatever an earlier test stored in this folder must not change the starting values. The
    // error_code form reports a failure in ec instead of throwing.
    fs::remove_all(GetPrivateFilePath("Private/Ini/"), ec);
    RegisterTreeExplorer();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early, so the developer flag is cleared here and not at the
    // end of the test that sets it.
    SetIsDeveloper(false);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    // Deferred deletions wait for an event loop, and none runs between tests; sending them now
    // destroys the closed windows before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A Newick file opened as the main window's "Display Newick Trees" does.
  TTreeViewForm& Open(const std::string& newick) {
    const fs::path file = test::MakeTempDir("side_toolbar") / "tree.nwk";
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before the window reads it.
    std::ofstream(file) << newick;
    // The windows that exist before opening. A test may open a second window, and comparing with
    // this set finds the new one, not an earlier one.
    std::set<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets()) before.insert(w);
    EXPECT_TRUE(OpenInFileWindow(fwNewickTree, file.string()));
    TTreeViewForm* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.count(w) && qobject_cast<TTreeViewForm*>(w)) opened = static_cast<TTreeViewForm*>(w);
    EXPECT_NE(opened, nullptr);
    opened->resize(1100, 800);
    // Painting and geometry are real only once the window is on screen; the paint counts and mouse
    // positions used by the tests depend on that.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opened));
    QApplication::processEvents();
    return *opened;
  }
  TTreeViewForm& OpenNJ() {
    std::ifstream in(test::DataPath("treeexplorer/rooting") / "nj.nwk");
    // The extra parentheses round the first iterator make this a variable; without them the line
    // would declare a function.
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Open(s);
  }
};

// Uses the mouse on the header strip, so the toolbar's own rule of one open frame runs just as it
// does for a user.
void ClickHeader(TCollapsibleFrame* f) {
  QTest::mouseClick(f->Panel1, Qt::LeftButton, {}, QPoint(40, f->Panel1->height() / 2));
  QApplication::processEvents();
}

// Clicks only when the frame is folded, since a second click on the header would close it again. A
// failed ASSERT in here ends this helper, not the calling test.
void Expand(TCollapsibleFrame* f) {
  if (!f->IsExpanded()) ClickHeader(f);
  ASSERT_TRUE(f->IsExpanded()) << f->objectName().toStdString();
}

// Aims six pixels from the left edge at mid-height, on the indicator of a check box or radio
// button; the middle of a wide box may lie beyond its text, where a click does nothing. Events are
// not processed here, so a caller that needs queued work done does that itself.
void Click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// One press and release, which is one step of a spin box, slider or combo box. The key goes
// straight to the widget given.
void Key(QWidget* w, Qt::Key key) {
  w->setFocus();
  QTest::keyClick(w, key);
}

// Ctrl+A selects the old content so that the typed text replaces it; otherwise the new digits
// would be mixed with the old ones. Return then commits the entry.
void Type(QWidget* w, const char* text) {
  w->setFocus();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w, QString::fromLatin1(text));
  QTest::keyClick(w, Qt::Key_Return);
}

// One row of the table below: the frame to open, the change a user makes, the value that must
// follow, and the handler with its complaint about a wrong sender. Property returns a double so
// that switches, font sizes and lengths are all compared by the same code.
struct TControlCase {
  const char* Name;
  std::function<TCollapsibleFrame*(TTreeViewFormSideToolbar&)> Frame;
  std::function<void(TTreeViewFormSideToolbar&)> UserChange;
  std::function<double(TTreeViewForm&)> Property;
  // The handler given a control of the wrong class raises this.
  std::function<void(TTreeViewFormSideToolbar&, QObject*)> Handler;
  // The message up to the class name; the test appends the class of the object it passed, giving
  // for example "expected TCheckBox but got QLabel".
  const char* Expected;
};

double On(bool b) {
  return b ? 1 : 0;
}

// Makes each change twice, first while the lock is held and then freely, and finally calls the
// handler with an object it cannot accept. The first pass must leave Property alone, the second
// must change it and cause a repaint.
TEST_F(SideToolbar, EachControlChangesItsBoxAndRepaintsButNotUnderTheLock) {
  using T = TTreeViewFormSideToolbar;
  // UserChange runs twice for a row, so it must work from whatever state the control shows: a
  // click toggles, a key takes one step, and typed text has to differ from what the box holds at
  // that moment.
  const std::vector<TControlCase> cases{
      {"ShowTaxaNamesCheckBx", [](T& s) { return s.TaxaNamesFrame; },
       [](T& s) { Click(s.TaxaNamesFrame->ShowTaxaNamesCheckBx); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return On(b.ShowOTUName());
       },
       [](T& s, QObject* o) { s.ShowTaxaNamesNotify(o); }, "expected TCheckBox but got "},
      {"HideOverlappingTaxaCheckBx", [](T& s) { return s.TaxaNamesFrame; },
       [](T& s) { Click(s.TaxaNamesFrame->HideOverlappingTaxaCheckBx); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return On(b.HideOverlappingTaxa);
       },
       [](T& s, QObject* o) { s.HideOverlappingTaxaNotify(o); }, "expected TCheckBox but got "},
      {"ShowNodeMarkersCheckBx", [](T& s) { return s.TaxaNamesFrame; },
       [](T& s) { Click(s.TaxaNamesFrame->ShowNodeMarkersCheckBx); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return On(b.ShowOTUMarker());
       },
       [](T& s, QObject* o) { s.ShowTaxonMarkersNotify(o); }, "expected TCheckBox but got "},
      {"TaxaFontSizeSpinEdit", [](T& s) { return s.TaxaNamesFrame; },
       [](T& s) { Key(s.TaxaNamesFrame->TaxaFontSizeSpinEdit, Qt::Key_Up); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.OTUFont.Size;
       },
       [](T& s, QObject* o) { s.TaxaFontSizeNotify(o); }, "expected TSpinEdit but got "},
      {"InputOrderRadioBtn, BalancedShapeRadioBtn", [](T& s) { return s.TaxaNamesFrame; },
       [](T& s) {
         TTaxaNamesFrame* f = s.TaxaNamesFrame;
         // Clicking the radio button that is already checked changes nothing, so the other one of
         // the pair is chosen.
         Click(f->InputOrderRadioBtn->isChecked() ? f->BalancedShapeRadioBtn : f->InputOrderRadioBtn);
       },
       [](TTreeViewForm& w) { return On(w.Action("ActionInputOrderTree")->isChecked()); },
       [](T& s, QObject* o) { s.ArrangeTaxaNotify(o); }, "expected TRadioButton but got "},
      {"BLensCheckBx", [](T& s) { return s.BranchLengthsFrame; },
       [](T& s) { Click(s.BranchLengthsFrame->BLensCheckBx); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return On(b.ShowBLen());
       },
       [](T& s, QObject* o) { s.BranchLengthsNotify(o); }, "expected TCheckBox but got "},
      {"BlensFontSizeSpinEdit", [](T& s) { return s.BranchLengthsFrame; },
       [](T& s) { Key(s.BranchLengthsFrame->BlensFontSizeSpinEdit, Qt::Key_Up); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.BLenFont.Size;
       },
       [](T& s, QObject* o) { s.BLensFontSizeNotify(o); }, "expected TSpinEdit but got "},
      {"BLensPrecisionSpinEdit", [](T& s) { return s.BranchLengthsFrame; },
       [](T& s) { Key(s.BranchLengthsFrame->BLensPrecisionSpinEdit, Qt::Key_Up); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.BLenDecimals;
       },
       [](T& s, QObject* o) { s.BLensPrecisionNotify(o); }, "expected TSpinEdit but got "},
      {"BLensPlacementComboBx", [](T& s) { return s.BranchLengthsFrame; },
       [](T& s) { Key(s.BranchLengthsFrame->BLensPlacementComboBx, Qt::Key_Down); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.BLenPosition;
       },
       [](T& s, QObject* o) { s.BLensPlacementNotify(o); }, "expected TComboBox but got "},
      {"LineWidthComboBox", [](T& s) { return s.BranchLengthsFrame; },
       [](T& s) { Key(s.BranchLengthsFrame->LineWidthComboBox, Qt::Key_Down); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.BranchPen.Width;
       },
       [](T& s, QObject* o) { s.BranchLineWidthNotify(o); }, "expected TComboBox but got "},
      {"StatsFontSizeSpinEdit", [](T& s) { return s.NodeStatsFrame; },
       [](T& s) { Key(s.NodeStatsFrame->StatsFontSizeSpinEdit, Qt::Key_Up); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.StatsFont.Size;
       },
       [](T& s, QObject* o) { s.StatsFontSizeNotify(o); }, "expected TSpinEdit but got "},
      {"StatsHorizDistanceSpinEdit", [](T& s) { return s.NodeStatsFrame; },
       [](T& s) { Key(s.NodeStatsFrame->StatsHorizDistanceSpinEdit, Qt::Key_Up); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.StatsOffset.x;
       },
       [](T& s, QObject* o) { s.StatsHorizDistanceNotify(o); }, "expected TSpinEdit but got "},
      {"StatsVertDistanceSpinEdit", [](T& s) { return s.BootstrapFrame; },
       [](T& s) { Key(s.BootstrapFrame->StatsVertDistanceSpinEdit, Qt::Key_Up); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.StatsOffset.y;
       },
       [](T& s, QObject* o) { s.StatsVertDistanceNotify(o); }, "expected TSpinEdit but got "},
      {"StatsPlacementComboBox", [](T& s) { return s.BootstrapFrame; },
       [](T& s) { Key(s.BootstrapFrame->StatsPlacementComboBox, Qt::Key_Down); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.StatsPosition;
       },
       [](T& s, QObject* o) { s.StatsPlacementNotify(o); }, "expected TComboBox but got "},
      {"Bootstrap ShowStatsCheckBx", [](T& s) { return s.BootstrapFrame; },
       [](T& s) { Click(s.BootstrapFrame->ShowStatsCheckBx); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return On(b.ShowStats());
       },
       [](T& s, QObject* o) { s.ShowStatsNotify(o); }, "expected TCheckBox but got "},
      {"StatsHideIfLowerThanCheckBx", [](T& s) { return s.BootstrapFrame; },
       [](T& s) {
         {
           // The value 70 is set under a guard of its own, so only the click that follows can
           // carry it to the box. In the locked pass this guard nests inside the test's, and the
           // count drops from two back to one, still locked, before the click.
           const TSideToolbarGuard hold(s.Lock());
           s.BootstrapFrame->StatsHideIfLowerThanSpinEdit->setValue(70);
         }
         Click(s.BootstrapFrame->StatsHideIfLowerThanCheckBx);
       },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.StatsCutoff();
       },
       [](T& s, QObject* o) { s.StatsHideIfLowerNotify(o); }, "expected TCheckBox but got "},
      {"DistanceScaleCheckBx", [](T& s) { return s.DistanceScaleFrame; },
       [](T& s) { Click(s.DistanceScaleFrame->DistanceScaleCheckBx); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return On(b.ShowScale);
       },
       [](T& s, QObject* o) { s.DistanceScaleNotify(o); }, "expected TCheckBox but got "},
      {"DistScaleFontSizeSpinEdit", [](T& s) { return s.DistanceScaleFrame; },
       [](T& s) { Key(s.DistanceScaleFrame->DistScaleFontSizeSpinEdit, Qt::Key_Up); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.ScaleFont.Size;
       },
       [](T& s, QObject* o) { s.DistScaleFontSizeNotify(o); }, "expected TSpinEdit but got "},
      {"Scale LineWidthComboBx", [](T& s) { return s.DistanceScaleFrame; },
       [](T& s) { Key(s.DistanceScaleFrame->LineWidthComboBx, Qt::Key_Down); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.ScalePen.Width;
       },
       [](T& s, QObject* o) { s.ScaleLineWidthNotify(o); }, "expected TComboBox but got "},
      {"CaptionEdit", [](T& s) { return s.DistanceScaleFrame; },
       [](T& s) { Type(s.DistanceScaleFrame->CaptionEdit, "subst."); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         // The caption is compared by its length alone: "subst." gives 6, so the row relies on the
         // starting caption having another length.
         return static_cast<double>(b.ScaleCaption.size());
       },
       [](T& s, QObject* o) { s.DistScaleCaptionNotify(o); }, "expected TEdit but got "},
      {"DistScaleLengthSpinEdit", [](T& s) { return s.DistanceScaleFrame; },
       [](T& s) { Type(s.DistanceScaleFrame->DistScaleLengthSpinEdit, "0.2"); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.ScaleTick;
       },
       [](T& s, QObject* o) { s.DistScaleLengthNotify(o); }, "expected TFloatSpinEdit but got "},
      {"TaxonSeparationTrackBar", [](T& s) { return s.TreeOptionsFrame; },
       [](T& s) { Key(s.TreeOptionsFrame->TaxonSeparationTrackBar, Qt::Key_PageUp); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.PixelsPerOTU();
       },
       [](T& s, QObject* o) { s.TaxonSeparationTrackNotify(o); }, "expected TTrackBar but got "},
      {"TreeWidthTrackBar", [](T& s) { return s.TreeOptionsFrame; },
       [](T& s) { Key(s.TreeOptionsFrame->TreeWidthTrackBar, Qt::Key_PageUp); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.TreeWidth();
       },
       [](T& s, QObject* o) { s.TreeWidthTrackNotify(o); }, "expected TTrackBar but got "},
      {"GroupNamesChbox", [](T& s) { return s.CommonlyUsedToolsFrame; },
       [](T& s) { Click(s.CommonlyUsedToolsFrame->GroupNamesChbox); },
       [](TTreeViewForm& w) { return On(w.CurrentTreeBox()->GroupAttribList().Items(0)->ShowCaption); },
       [](T& s, QObject* o) { s.GroupNamesNotify(o); }, "expected TCheckBox but got "},
      {"UseSubtreeOptionsCheckBx", [](T& s) { return s.SubtreeFrame; },
       [](T& s) { Click(s.SubtreeFrame->UseSubtreeOptionsCheckBx); },
       [](TTreeViewForm& w) { return On(w.CurrentTreeBox()->UseSubtreeAttribs); },
       [](T& s, QObject* o) { s.UseSubtreeOptionsNotify(o); }, "expected TCheckBox but got "},
      {"UseGroupOptionsCheckBx", [](T& s) { return s.SubtreeFrame; },
       [](T& s) { Click(s.SubtreeFrame->UseGroupOptionsCheckBx); },
       [](TTreeViewForm& w) { return On(w.CurrentTreeBox()->UseGroupAttribs); },
       [](T& s, QObject* o) { s.UseGroupOptionsNotify(o); }, "expected TCheckBox but got "},
      {"BranchLengthsChbox", [](T& s) { return s.CommonlyUsedToolsFrame; },
       [](T& s) { Click(s.CommonlyUsedToolsFrame->BranchLengthsChbox); },
       [](TTreeViewForm& w) {
         // ShowBLen has two controls, this one and BLensCheckBx, and both rows name the same
         // handler. The two scale-bar switches also share one property, but each has its own
         // handler.
         TTreeBox& b = *w.CurrentTreeBox();
         return On(b.ShowBLen());
       },
       [](T& s, QObject* o) { s.BranchLengthsNotify(o); }, "expected TCheckBox but got "},
      {"ScaleBarChbox", [](T& s) { return s.CommonlyUsedToolsFrame; },
       [](T& s) { Click(s.CommonlyUsedToolsFrame->ScaleBarChbox); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return On(b.ShowScale);
       },
       [](T& s, QObject* o) { s.ScaleBarNotify(o); }, "expected TCheckBox but got "},
      {"TaxonSeparationUpDown", [](T& s) { return s.CommonlyUsedToolsFrame; },
       [](T& s) { Key(s.CommonlyUsedToolsFrame->TaxonSeparationUpDown, Qt::Key_Up); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.PixelsPerOTU();
       },
       [](T& s, QObject* o) { s.TreeSizeUpDownNotify(o, true); }, "expected TUpDown but got "},
      {"TreeWidthUpDown", [](T& s) { return s.CommonlyUsedToolsFrame; },
       [](T& s) { Key(s.CommonlyUsedToolsFrame->TreeWidthUpDown, Qt::Key_Down); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.TreeWidth();
       },
       [](T& s, QObject* o) { s.TreeSizeUpDownNotify(o, false); }, "expected TUpDown but got "},
      {"RadiationBranchLengthSpinEdit", [](T& s) { return s.TreeOptionsFrame; },
       [](T& s) { Type(s.TreeOptionsFrame->RadiationBranchLengthSpinEdit, "250"); },
       [](TTreeViewForm& w) { return w.CurrentTreeBox()->BLenScale(); },
       [](T& s, QObject* o) { s.RadiationBranchLengthNotify(o); },
       "expected a TTrackBar or TSpinEdit but got "},
      {"FontSizeSpinEdit", [](T& s) { return s.CommonlyUsedToolsFrame; },
       [](T& s) { Key(s.CommonlyUsedToolsFrame->FontSizeSpinEdit, Qt::Key_Up); },
       [](TTreeViewForm& w) {
         TTreeBox& b = *w.CurrentTreeBox();
         return b.OTUFont.Size;
       },
       [](T& s, QObject* o) { s.FontSizeUpDownNotify(o, true); }, "expected TUpDown but got "},
  };
  TTreeViewForm& w = OpenNJ();
  TTreeViewFormSideToolbar& s = w.SideToolbar();
  ASSERT_TRUE(s.Built());
  // Two taxon groups, so that the group controls have something to show.
  TStringList groups;
  // Each line reads taxon=group; four lines make the two groups A and B.
  for (const char* line : {"t1=A", "t2=A", "t3=B", "t4=B"}) groups.Add(line);
  w.ApplyGroupInfo(groups);
  // Gives all groups the same caption state, so the GroupNamesChbox row starts from a uniform one;
  // its Property looks at the first group only.
  for (int i = 0; i < w.CurrentTreeBox()->GroupAttribList().Count(); ++i)
    w.CurrentTreeBox()->GroupAttribList().Items(i)->ShowCaption = w.CurrentTreeBox()->UseGroupAttribs;
  s.UpdateSideToolbar();
  // A disabled check box swallows clicks, so without this the row for group names would fail for a
  // misleading reason.
  ASSERT_TRUE(s.CommonlyUsedToolsFrame->GroupNamesChbox->isEnabled());
  TPaintCounter paints;
  // The filter sits on the viewport because a scroll area's content is painted there, not on the
  // area itself.
  w.CurrentView()->viewport()->installEventFilter(&paints);
  // A plain label is none of the control classes the handlers accept.
  QLabel wrongClass;
  for (const TControlCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Expand(c.Frame(s));
    // Under the lock the control moves and the box stays.
    const double before = c.Property(w);
    {
      // Events are processed before the guard's scope ends, so a change that arrives through the
      // event queue meets the lock as well.
      const TSideToolbarGuard hold(s.Lock());
      c.UserChange(s);
      QApplication::processEvents();
    }
    EXPECT_EQ(c.Property(w), before) << "changed under the lock";
    // The locked pass left the control ahead of the box. Bringing it back matters most for typed
    // values: typing "0.2" into a field that already shows 0.2 would be no change, and the free
    // pass would prove nothing.
    s.UpdateSideToolbar();
    QApplication::processEvents();
    // Read again after the synchronisation, so that only the user's change lies between this value
    // and the next reading.
    const double fresh = c.Property(w);
    // Reset at the last moment, so paints caused by opening the frame or by the locked pass are
    // not counted.
    paints.Count = 0;
    c.UserChange(s);
    QApplication::processEvents();
    EXPECT_NE(c.Property(w), fresh) << "the user's change reaches the box";
    EXPECT_GT(paints.Count, 0) << "the tree is repainted";
    // Whatever the handlers locked while they worked has been released; a count left above zero
    // would silence the rows that follow.
    EXPECT_EQ(s.Lock().Count(), 0);
    try {
      // Called directly, because no real control sends a label. The failure on the next line is
      // reached only if the handler accepts it.
      c.Handler(s, &wrongClass);
      ADD_FAILURE() << "no exception for a label";
    } catch (const EKestError& e) {
      EXPECT_EQ(e.what(), std::string(c.Expected) + "QLabel");
    }
  }
}

// A number typed into a quick-tools up-down and ended with Return is the new size, not one step towards it;
// an arrow still takes one step.
TEST_F(SideToolbar, NumbersTypedIntoTheQuickSizeBoxesAreTheSizes) {
  TTreeViewForm& w = OpenNJ();
  TTreeViewFormSideToolbar& s = w.SideToolbar();
  ASSERT_TRUE(s.Built());
  TCommonlyUsedToolsFrame* q = s.CommonlyUsedToolsFrame;
  TTreeBox& b = *w.CurrentTreeBox();
  // Size is a function, not a number, because it is read twice: after the typed value and again
  // after the arrow key.
  const struct {
    const char* Name;
    QSpinBox* Box;
    const char* Typed;
    std::function<int()> Size;
    int Expected;
  } cases[] = {{"font size", q->FontSizeSpinEdit, "16", [&] { return b.OTUFont.Size; }, 16},
               {"tree width", q->TreeWidthUpDown, "537", [&] { return b.TreeWidth(); }, 537},
               {"taxon separation", q->TaxonSeparationUpDown, "41", [&] { return b.PixelsPerOTU(); }, 41}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Type(c.Box, c.Typed);
    QApplication::processEvents();
    EXPECT_EQ(c.Size(), c.Expected);
    // The control must show the typed number too; had the entry been taken as one step, box and
    // control would both hold something else.
    EXPECT_EQ(c.Box->value(), c.Expected);
    Key(c.Box, Qt::Key_Up);
    QApplication::processEvents();
    // One arrow press adds the control's step, with 1 as the least. A font size of 16 with a step
    // of 1 becomes 17.
    EXPECT_EQ(c.Size(), c.Expected + std::max(1, c.Box->singleStep()));
  }
}

// Each step starts from the state the one before it left behind, so the order of the clicks
// matters; the ASSERT lines pin down the states that the next click relies on.
TEST_F(SideToolbar, OneFrameOpensAtATimeAndTheQuickToolsOpenTheirDetailFrames) {
  TTreeViewForm& w = OpenNJ();
  TTreeViewFormSideToolbar& s = w.SideToolbar();
  TTreeBox& b = *w.CurrentTreeBox();
  // A fresh window opens with just the quick tools expanded.
  for (TCollapsibleFrame* f : s.Frames())
    EXPECT_EQ(f->IsExpanded(), f == s.CommonlyUsedToolsFrame) << f->objectName().toStdString();
  EXPECT_FALSE(s.SidePanel()->isHidden());
  ClickHeader(s.BranchLengthsFrame);
  EXPECT_TRUE(s.BranchLengthsFrame->IsExpanded());
  ClickHeader(s.LayoutFrame);
  EXPECT_TRUE(s.LayoutFrame->IsExpanded());
  EXPECT_FALSE(s.BranchLengthsFrame->IsExpanded());
  ClickHeader(s.CommonlyUsedToolsFrame);
  EXPECT_TRUE(s.CommonlyUsedToolsFrame->IsExpanded()) << "never collapses";

  // "Branch Lengths" of the quick tools shows them and opens the branch frame; unchecking closes it.
  TCommonlyUsedToolsFrame* q = s.CommonlyUsedToolsFrame;
  // The next click toggles, so it switches the lengths on only if they are off now.
  ASSERT_FALSE(b.ShowBLen());
  Click(q->BranchLengthsChbox);
  EXPECT_TRUE(b.ShowBLen());
  // The same setting has a box in the detail frame and a menu action; both follow although neither
  // was clicked.
  EXPECT_TRUE(s.BranchLengthsFrame->BLensCheckBx->isChecked());
  EXPECT_TRUE(s.BranchLengthsFrame->IsExpanded());
  EXPECT_FALSE(s.LayoutFrame->IsExpanded());
  EXPECT_TRUE(w.Action("ActionBranchLengthDisplay")->isChecked());
  Click(q->BranchLengthsChbox);
  EXPECT_FALSE(b.ShowBLen());
  EXPECT_FALSE(s.BranchLengthsFrame->IsExpanded());
  // The branch frame's own box also closes its frame.
  Expand(s.BranchLengthsFrame);
  // The lengths were switched off above, so this click turns them on, and the frame folds all the
  // same. The quick-tools box, in contrast, opens the frame when it is ticked.
  Click(s.BranchLengthsFrame->BLensCheckBx);
  EXPECT_TRUE(b.ShowBLen());
  EXPECT_TRUE(q->BranchLengthsChbox->isChecked());
  EXPECT_FALSE(s.BranchLengthsFrame->IsExpanded());

  // "Node IDs" while the supports are shown.
  ASSERT_TRUE(b.isStats);
  // The supports may be showing already, in which case a click on the checked radio button would
  // add nothing.
  if (!q->BootstrapsRadioBtn->isChecked()) Click(q->BootstrapsRadioBtn);
  ASSERT_TRUE(b.ShowStats());
  EXPECT_TRUE(w.Action("ActionBranchInfoDisplay")->isChecked());
  // Node IDs and supports exclude each other: choosing one clears the other's flag, unticks its
  // action and swaps which of the two frames is open.
  Click(q->NodeIdsRadioBtn);
  EXPECT_TRUE(b.ShowNodeIds());
  EXPECT_FALSE(b.ShowStats());
  EXPECT_FALSE(s.BootstrapFrame->ShowStatsCheckBx->isChecked()) << "the bootstrap frame shows nothing";
  EXPECT_EQ(s.NodeStatsFrame->GetStatType().toStdString(), "Node IDs");
  EXPECT_TRUE(s.NodeStatsFrame->IsExpanded());
  EXPECT_TRUE(w.Action("ActionNodeIdsDisplay")->isChecked());
  EXPECT_FALSE(w.Action("ActionBranchInfoDisplay")->isChecked());
  // The same exchange in the other direction, with the bootstrap frame open in place of the node
  // frame.
  Click(q->BootstrapsRadioBtn);
  EXPECT_TRUE(b.ShowStats());
  EXPECT_FALSE(b.ShowNodeIds());
  EXPECT_TRUE(s.BootstrapFrame->IsExpanded());
  EXPECT_FALSE(s.NodeStatsFrame->IsExpanded());
  EXPECT_EQ(s.BootstrapFrame->GetStatType().toStdString(), "Frequency");
  EXPECT_EQ(s.Lock().Count(), 0);

  // A command of the window's menus brings the panel in line.
  const bool shown = b.ShowBLen();
  // Triggers the action itself, so no control of the panel is involved in the change.
  w.Action("ActionBranchLengthDisplay")->trigger();
  QApplication::processEvents();
  // The two comparisons after this would also hold if the command had done nothing, so the change
  // itself is required first.
  ASSERT_NE(b.ShowBLen(), shown);
  EXPECT_EQ(q->BranchLengthsChbox->isChecked(), b.ShowBLen());
  EXPECT_EQ(s.BranchLengthsFrame->BLensCheckBx->isChecked(), b.ShowBLen());
}

// Pushes values past their limits by two routes: through the controls, as a user can, and by
// calling handlers with values that the controls would not offer.
TEST_F(SideToolbar, CutoffsFontSizesAndSeparationKeepTheirBounds) {
  TTreeViewForm& w = OpenNJ();
  TTreeViewFormSideToolbar& s = w.SideToolbar();
  TTreeBox& b = *w.CurrentTreeBox();
  // The statistics cut-off takes 0..100 only.
  Expand(s.BootstrapFrame);
  Click(s.BootstrapFrame->StatsHideIfLowerThanCheckBx);
  Type(s.BootstrapFrame->StatsHideIfLowerThanSpinEdit, "60");
  EXPECT_EQ(b.StatsCutoff(), 60);
  s.StatsHideIfLowerValueNotify(s.BootstrapFrame->StatsHideIfLowerThanSpinEdit);
  {
    const TSideToolbarGuard hold(s.Lock());
    // A spin box clamps to its own maximum. Raising it lets 101 stand in the control, so that it
    // is the handler's own range check that gets tested.
    s.BootstrapFrame->StatsHideIfLowerThanSpinEdit->setMaximum(1000);
    s.BootstrapFrame->StatsHideIfLowerThanSpinEdit->setValue(101);
  }
  // The guard is gone by now, so a value that stays at 60 comes from the refusal of 101 and not
  // from the lock.
  s.StatsHideIfLowerValueNotify(s.BootstrapFrame->StatsHideIfLowerThanSpinEdit);
  EXPECT_EQ(b.StatsCutoff(), 60) << "101 leaves the old value";

  // A branch-length cut-off above the tree's height is the height; below 0 it is ignored.
  Expand(s.BranchLengthsFrame);
  Click(s.BranchLengthsFrame->BLensHideIfShorterCheckBx);
  Type(s.BranchLengthsFrame->BLensHideIfShorterSpinEdit, "0.1");
  EXPECT_NEAR(b.BLenCutoff(), 0.1, 1e-9);
  Type(s.BranchLengthsFrame->BLensHideIfShorterSpinEdit, "1000");
  // The request for 1000 is cut down to the height of the tree, not refused, so the old value of
  // 0.1 is gone.
  EXPECT_NEAR(b.BLenCutoff(), b.MaxDistance, 1e-9);
  // Makes sure that 1000 really lay above the height; in a taller tree the check before it would
  // not show any cutting down.
  EXPECT_LT(b.MaxDistance, 1000);
  Type(s.BranchLengthsFrame->BLensHideIfShorterSpinEdit, "-1");
  EXPECT_NEAR(b.BLenCutoff(), b.MaxDistance, 1e-9);

  // The base font never goes below 6 points nor above 96.
  QSpinBox* font = s.CommonlyUsedToolsFrame->FontSizeSpinEdit;
  // ChangeAllFontSizes is called on the toolbar directly, so UpdateSideToolbar has to follow
  // before a key steps the control from the right number.
  s.ChangeAllFontSizes(7);
  s.UpdateSideToolbar();
  // From 7 the presses give 6, 6 and 6: the first reaches the limit and the other two push against
  // it.
  for (int i = 0; i < 3; ++i) Key(font, Qt::Key_Down);
  EXPECT_EQ(b.OTUFont.Size, 6);
  EXPECT_EQ(font->value(), 6);
  s.ChangeAllFontSizes(95);
  s.UpdateSideToolbar();
  // At the upper end 95 becomes 96 with the first press and stays there for the next two.
  for (int i = 0; i < 3; ++i) Key(font, Qt::Key_Up);
  EXPECT_EQ(b.OTUFont.Size, 96);
  EXPECT_EQ(b.BLenFont.Size, 96) << "every element font follows, capped";

  // The taxon separation stays at 1.
  s.SetTaxonSeparation(1);
  s.UpdateSideToolbar();
  Key(s.CommonlyUsedToolsFrame->TaxonSeparationUpDown, Qt::Key_Down);
  EXPECT_EQ(b.PixelsPerOTU(), 1);
  Key(s.CommonlyUsedToolsFrame->TaxonSeparationUpDown, Qt::Key_Up);
  // A step up still works, so the separation was held by its lower limit and the control was not
  // simply dead.
  EXPECT_GT(b.PixelsPerOTU(), 1);

  // The times controls leave a tree without times alone; the frame is hidden and disabled for it.
  EXPECT_TRUE(s.DivergenceTimesFrame->isHidden());
  EXPECT_FALSE(s.DivergenceTimesFrame->isEnabled());
  // The size before the attempt; adding 5 to it makes sure the control asks for something
  // different.
  const int timesSize = b.TimesFont.Size;
  {
    const TSideToolbarGuard hold(s.Lock());
    s.DivergenceTimesFrame->DivTimesFontSizeSpinEdit->setValue(timesSize + 5);
  }
  // The frame is disabled and takes no keys, so the handler is called directly. The guard has been
  // released, which leaves the tree's lack of times as the reason for the unchanged size.
  s.DivTimesFontSizeNotify(s.DivergenceTimesFrame->DivTimesFontSizeSpinEdit);
  EXPECT_EQ(b.TimesFont.Size, timesSize);
}

// The panel follows its box however the box changed, not only after a command: the mouse drags the tree
// larger (no command runs) and the quick tools show the new separation and width; a click on a branch
// tells the box's other observers that only the focus moved.
TEST_F(SideToolbar, ThePanelFollowsTheBoxWhenTheMouseChangesIt) {
  TTreeViewForm& w = OpenNJ();
  TTreeViewFormSideToolbar& s = w.SideToolbar();
  ASSERT_TRUE(s.Built());
  TTreeBox& b = *w.CurrentTreeBox();
  QSpinBox* separation = s.CommonlyUsedToolsFrame->TaxonSeparationUpDown;
  QSpinBox* width = s.CommonlyUsedToolsFrame->TreeWidthUpDown;
  auto* bar = w.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
  ASSERT_NE(bar, nullptr);
  // Goes through the toolbar button that shows the action, since an action is no widget and cannot
  // be clicked.
  QTest::mouseClick(bar->widgetForAction(w.Action("ActionResize")), Qt::LeftButton);
  QApplication::processEvents();
  // The drag below is meant to size the tree, and resize mode is what gives it that meaning.
  ASSERT_TRUE(w.IsResizeMode());
  const int separationBefore = b.PixelsPerOTU(), widthBefore = b.TreeWidth();
  // Panel and box agree before the drag, so a later agreement on new numbers means that the panel
  // followed.
  ASSERT_EQ(separation->value(), separationBefore);
  ASSERT_EQ(width->value(), widthBefore);

  QWidget* vp = w.CurrentView()->viewport();
  // The drag goes 60 pixels right and 30 down, so that width and taxon separation both change in
  // one movement.
  const QPoint press(300, 300), to(360, 330);
  QTest::mousePress(vp, Qt::LeftButton, {}, press);
  // A move changes no button, hence NoButton, but it lists the left one as still held, which is
  // what makes it a drag. sendEvent delivers it at once, before the release.
  QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(vp, &move);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
  QApplication::processEvents();
  // Both values must have moved; otherwise the comparisons with the controls would only repeat the
  // starting state.
  ASSERT_NE(b.PixelsPerOTU(), separationBefore);
  ASSERT_NE(b.TreeWidth(), widthBefore);
  EXPECT_EQ(separation->value(), b.PixelsPerOTU());
  EXPECT_EQ(width->value(), b.TreeWidth());

  // Notes which box reported a change and of which kind, in order of arrival. A switch to another
  // box is ignored, as none takes place here.
  struct TRecorder : ITreeBoxObserver {
    void CurrentBoxChanged(TTreeBox*) override {}
    void BoxChanged(TTreeBox& box, TBoxChange what) override { Heard.emplace_back(&box, what); }
    std::vector<std::pair<TTreeBox*, TBoxChange>> Heard;
  } recorder;
  // Subscribed only after the drag, so its size changes are not in the record.
  w.SubscribeBoxes(recorder);
  b.FocusOnBranch(1);
  // Exactly one report, of the Info kind: moving the focus must not look like a change of layout
  // to the other observers.
  EXPECT_EQ(recorder.Heard, (std::vector<std::pair<TTreeBox*, TBoxChange>>{{&b, TBoxChange::Info}}));
  // The recorder is a local object, so it has to leave the window's list before it goes out of
  // scope.
  w.UnsubscribeBoxes(recorder);
}

TEST_F(SideToolbar, TheTreeNumberFrameShowsForTwoTreesOnly) {
  TTreeViewForm& one = OpenNJ();
  EXPECT_TRUE(one.SideToolbar().MultiTreesFrame->isHidden());
  // Two trees on the same four taxa, one per line, which pair them differently: a with b in the
  // first, a with c in the second. The first window stays open meanwhile.
  TTreeViewForm& two = Open("((a:1,b:1):1,(c:1,d:1):1);\n((a:1,c:1):1,(b:1,d:1):1);\n");
  TTreeViewFormSideToolbar& s = two.SideToolbar();
  TMultiTreesFrame* f = s.MultiTreesFrame;
  EXPECT_FALSE(f->isHidden());
  EXPECT_EQ(f->NumTreesLabel->text().toStdString(), "out of 2 trees");
  // Trees are counted from 1 to the number of trees, so no subtraction is needed between the
  // control and TreeIndex.
  EXPECT_EQ(f->TreeNumSEdit->minimum(), 1);
  EXPECT_EQ(f->TreeNumSEdit->maximum(), 2);
  EXPECT_EQ(f->TreeNumSEdit->value(), 1) << "the first tree";
  EXPECT_EQ(two.CurrentTreeBox()->TreeIndex(), 1);
  Expand(f);
  // One step up takes the control from 1 to 2, and the window must switch to the second tree with
  // it.
  Key(f->TreeNumSEdit, Qt::Key_Up);
  EXPECT_EQ(two.CurrentTreeBox()->TreeIndex(), 2);
  EXPECT_EQ(f->TreeNumSEdit->value(), 2);
}

TEST_F(SideToolbar, LayoutRowsFollowTheScreenScale) {
  // A screen scale and the row margins it should give.
  struct TScaleCase {
    double Scale;
    bool Large;
    int Top, Left;
  };
  // At 1.5 the base margins of 4 and 20 grow to 6 and 30. A scale of 1.25 is not yet large, so it
  // keeps the base values.
  for (const TScaleCase& c :
       {TScaleCase{1.0, false, 4, 20}, TScaleCase{1.25, false, 4, 20}, TScaleCase{1.5, true, 6, 30}}) {
    SCOPED_TRACE(c.Scale);
    // Built by hand and not through Open, because the scale provider has to be in place before the
    // import, after which the toolbar is expected to be built.
    auto* w = new TTreeViewForm(nullptr, false, true);
    w->SideToolbar().SetScreenScaleProvider([&c] { return c.Scale; });
    EXPECT_EQ(w->SideToolbar().IsLargeScreenScale(), c.Large);
    const fs::path file = test::MakeTempDir("side_toolbar_scale") / "t.nwk";
    std::ofstream(file) << "((a:1,b:1):1,(c:1,d:1):1);\n";
    ASSERT_TRUE(w->ImportNewickFile(file.string(), false));
    ASSERT_TRUE(w->SideToolbar().Built());
    for (QCheckBox* box : {w->SideToolbar().LayoutFrame->AlignTaxaNamesCheckBox,
                           w->SideToolbar().LayoutFrame->EqualBranchLengthsCheckBox}) {
      // The margins belong to the layout of the row widget that holds the check box, not to the
      // box itself.
      const QMargins m = box->parentWidget()->layout()->contentsMargins();
      EXPECT_EQ(m.top(), c.Top);
      EXPECT_EQ(m.left(), c.Left);
      // The fixed-height form below large scale.
      if (!c.Large) EXPECT_EQ(box->parentWidget()->height(), 2 * c.Top + box->sizeHint().height());
    }
    // Each case closes its own window before the next scale is tried; test mode covers only the
    // closing, as in TearDown.
    SetSessionTestMode(true);
    w->close();
    SetSessionTestMode(false);
  }
}

TEST_F(SideToolbar, TheSubtreeFormattingFramesShowInDeveloperModeOnly) {
  // The flag is set before the window opens, so the toolbar is built with it. Ordinary mode comes
  // first, and TearDown clears the flag afterwards.
  for (const bool developer : {false, true}) {
    SetIsDeveloper(developer);
    TTreeViewForm& w = OpenNJ();
    TTreeViewFormSideToolbar& s = w.SideToolbar();
    s.UpdateSideToolbar();
    const std::vector<TCollapsibleFrame*> frames = s.Frames();
    // The formatting frames are the last six entries of Frames(); a frame appended after them
    // would shift this slice.
    const std::vector<TCollapsibleFrame*> subtree(frames.end() - 6, frames.end());
    for (TCollapsibleFrame* f : subtree)
      EXPECT_EQ(f->isHidden(), !developer) << f->objectName().toStdString();
    // With them shown they follow the caption frame at the bottom.
    QLayout* column = s.CommonlyUsedToolsFrame->parentWidget()->layout();
    EXPECT_EQ(column->indexOf(s.CommonlyUsedToolsFrame), 0);
    EXPECT_GT(column->indexOf(subtree.front()), column->indexOf(frames[15]));
    // In ordinary mode the frames are hidden and cannot be clicked, so the rest applies to
    // developer mode alone.
    if (!developer) continue;
    // A change in one of them formats the focused subtree.
    TTreeBox& b = *w.CurrentTreeBox();
    // Finds the first internal node that is not the root. Internal nodes are numbered after the
    // tips, so with eight taxa the search begins at 9; zero means that none has been found yet.
    int node = 0;
    for (int k = b.NoOfOTUs() + 1; k < b.GetNoOfNodes() && !node; ++k)
      if (b.Node(k) != b.Root) node = k;
    b.FocusOnNode(node);
    // Loads the newly focused node's settings into the frames, so that the check box shows this
    // node's state before it is clicked.
    s.UpdateSideToolbar();
    Expand(s.SubtreeCaptionFrame);
    ASSERT_FALSE(s.SubtreeCaptionFrame->ShowCaptionCBx->isChecked());
    Click(s.SubtreeCaptionFrame->ShowCaptionCBx);
    TNodeAttrib stored;
    // The attributes are read back by node number: the click must have stored them for the focused
    // node, with the caption switched on.
    ASSERT_TRUE(b.GetSubtreeAttrib(stored, node));
    EXPECT_EQ(stored.NodeIndex, node);
    EXPECT_TRUE(stored.ShowCaption);
  }
}

// The information window on a focused branch, with the side panel beside the tree; a picture is kept.
TEST_F(SideToolbar, TheInformationWindowDescribesTheTreeAndTheFocusedBranch) {
  TTreeViewForm& w = OpenNJ();
  TTreeViewFormSideToolbar& s = w.SideToolbar();
  TTreeBox& b = *w.CurrentTreeBox();
  int focused = 0;
  // Focuses one internal branch after another until its support rounds to 90. With eight taxa n
  // runs from 9 to 15. The loop stops before it moves the focus again, so the branch found is
  // still the focused one when the window opens.
  for (int n = b.NoOfOTUs() + 1; n < 2 * b.NoOfOTUs() && !focused; ++n) {
    b.FocusOnBranch(n);
    if (std::lround(display::TBranchInfo(b).Stats()) == 90) focused = n;
  }
  ASSERT_GT(focused, 0) << "the branch above (t3,t4)";
  QAction* info = w.Action("ActionInfo");
  ASSERT_NE(info, nullptr);
  // Triggering the action, which stays ticked while the window is open, shows the information
  // window.
  info->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(s.InfoForm()->isVisible());
  const std::vector<std::string>* tree = s.InfoFrame()->LinesOf(s.InfoFrame()->TreeInfoGrid);
  ASSERT_NE(tree, nullptr);
  // The lines are name=value pairs in a fixed order, so the first three are addressed by position.
  EXPECT_EQ(tree->at(0), "Type=Unrooted");
  EXPECT_EQ(tree->at(1), "# of Taxa=8");
  // rfind with position 0 tests for a prefix; the value after "SBL=" is left open and printed if
  // the check fails.
  EXPECT_EQ(tree->at(2).rfind("SBL=", 0), 0u) << tree->at(2);
  const std::vector<std::string>* branch = s.InfoFrame()->LinesOf(s.InfoFrame()->BranchInfoGrid);
  ASSERT_NE(branch, nullptr);
  ASSERT_GE(branch->size(), 3u);
  EXPECT_EQ(branch->at(0).rfind("Branch=Node ", 0), 0u) << branch->at(0);
  // The branch is described by its two ends, and the second number is the node that was focused.
  EXPECT_NE(branch->at(0).find(" to " + std::to_string(focused)), std::string::npos) << branch->at(0);
  EXPECT_EQ(branch->at(1).rfind("Branch length=0.08", 0), 0u) << branch->at(1);
  // The label of the support comes from the box, and the line is searched for because its position
  // is not fixed. The tip names below the branch have lines of their own.
  EXPECT_NE(std::find(branch->begin(), branch->end(), b.StatsName() + "=90"), branch->end());
  EXPECT_NE(std::find(branch->begin(), branch->end(), "TIP_NAME=t3"), branch->end());
  // Only the pictures need these last steps: the branch page in front, an open frame and a freshly
  // painted tree.
  s.InfoFrame()->PageControl->setCurrentWidget(s.InfoFrame()->BranchInfoTab);
  Expand(s.BootstrapFrame);
  w.CurrentView()->update();
  QApplication::processEvents();
  test::SaveScreenshot(&w, "explorer_side_panel.png");
  test::SaveScreenshot(s.InfoForm(), "explorer_information_branch.png");
  // Closing the window unticks the command.
  s.InfoForm()->close();
  EXPECT_FALSE(info->isChecked());
}

// The frames' buttons run the window's commands: the base font, the node-label font, the event navigator,
// the dating commands and the gene-tree name source.
TEST_F(SideToolbar, TheFramesButtonsRunTheirCommands) {
  TTreeViewForm& w = OpenNJ();
  TTreeViewFormSideToolbar& s = w.SideToolbar();
  TTreeBox& b = *w.CurrentTreeBox();
  TStringList groups;
  // Both taxa go into A, so there is one group, and item 0 below is that group.
  for (const char* line : {"t1=A", "t2=A"}) groups.Add(line);
  w.ApplyGroupInfo(groups);
  s.UpdateSideToolbar();
  ASSERT_EQ(b.GroupAttribList().Count(), 1);
  // Kept for the comparison after the dialog, which must not touch the group's font.
  const std::string groupFont = b.GroupAttribList().Items(0)->Font.Name;

  // "Base Font": the chosen family reaches the labels; the group font only with its switch.
  std::string chosen;
  bool groupSwitchEnabled = false;
  // The click further down does not return until the dialog is closed, so the work in the dialog
  // is queued first and runs inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    TKestFontNameDialog* d = s.FontNameDialog();
    ASSERT_NE(d, nullptr);
    // The list is filled afresh when the dialog becomes active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    QApplication::processEvents();
    // Carried out of the callback and checked later; the switch is enabled because a group exists.
    groupSwitchEnabled = d->OverwriteGroupFontsCheckbox->isEnabled();
    // Takes the first family that differs from the current one. Picking the current family would
    // make the font checks below pass without any change.
    for (int i = 0; i < d->FontsListBox->count() && chosen.empty(); ++i)
      if (d->FontsListBox->item(i)->text().toStdString() != b.OTUFont.Name) {
        QListWidgetItem* item = d->FontsListBox->item(i);
        // The item must be scrolled into view, because the rectangle used for the click is in
        // viewport coordinates.
        d->FontsListBox->scrollToItem(item);
        QTest::mouseClick(d->FontsListBox->viewport(), Qt::LeftButton, {},
                          d->FontsListBox->visualItemRect(item).center());
        chosen = item->text().toStdString();
      }
    // Coming back to the dialog keeps the choice.
    QEvent activate(QEvent::WindowActivate);
    // The activation fills the list afresh, so the choice just made has to survive that.
    QApplication::sendEvent(d, &activate);
    EXPECT_EQ(d->GetSelectedFontName(), chosen);
    // Accepting ends the dialog and lets the waiting click return.
    QTest::mouseClick(d->ToolBar1->widgetForAction(d->OkAction), Qt::LeftButton);
  });
  Click(s.CommonlyUsedToolsFrame->ToolButton1);
  ASSERT_FALSE(chosen.empty()) << "the machine offers one other family";
  EXPECT_TRUE(groupSwitchEnabled);
  EXPECT_EQ(b.OTUFont.Name, chosen);
  EXPECT_EQ(b.BLenFont.Name, chosen);
  // Subtree attributes take the new family without any switch, unlike the group's font below.
  EXPECT_EQ(b.SubtreeAttribList().Items(0)->Font.Name, chosen);
  EXPECT_EQ(b.GroupAttribList().Items(0)->Font.Name, groupFont) << "its switch was left off";

  // A size change of every font: a group's caption follows its name font.
  s.ChangeAllFontSizes(b.OTUFont.Size + 3);
  EXPECT_EQ(b.GroupAttribList().Items(0)->CaptionFont.Size, b.GroupAttribList().Items(0)->Font.Size);

  // The node frame's label font reaches the box's node-label font.
  Expand(s.NodeStatsFrame);
  // Takes the place of the font dialog: it edits the font in place and returns true for an
  // accepted choice, so nothing modal opens.
  s.NodeStatsFrame->ChooseFont = [](QFont& f) {
    f.setPointSize(17);
    f.setItalic(true);
    return true;
  };
  Click(s.NodeStatsFrame->LabelFontBtn);
  EXPECT_EQ(b.NodeLabelFont.Size, 17);
  // Masked, so that other style bits would not disturb the check for italic.
  EXPECT_EQ(b.NodeLabelFont.Style & fsItalic, fsItalic);

  // The event navigator is offered on a gene-duplication tree only, and opens on the shown tree.
  EXPECT_EQ(s.GeneDuplicationsFrame->SearchBtn->defaultAction(), w.Action("ActionSearchGeneDups"));
  // Each reading is 1000 later than the one before, so 1000, 2000 and so on. The updates called in
  // quick succession here thus see time pass without any waiting.
  w.SetActionUpdateClock([t = int64_t(0)]() mutable { return t += 1000; });
  w.TreeActionListUpdate();
  EXPECT_FALSE(w.Action("ActionSearchGeneDups")->isEnabled());
  // Set directly on the box, and the commands learn of it at the next TreeActionListUpdate. It is
  // taken back below so that the later checks run on an ordinary tree.
  b.IsGeneDups = true;
  w.TreeActionListUpdate();
  ASSERT_TRUE(w.Action("ActionSearchGeneDups")->isEnabled());
  w.Action("ActionSearchGeneDups")->trigger();
  ASSERT_NE(s.GeneDupJumpForm(), nullptr);
  EXPECT_TRUE(s.GeneDupJumpForm()->isVisible());
  // The navigator works on the window's own box, compared by address, and not on a copy.
  EXPECT_EQ(s.GeneDupJumpForm()->TreeBox, &b);
  s.GeneDupJumpForm()->close();
  b.IsGeneDups = false;
  w.TreeActionListUpdate();
  s.UpdateSideToolbar();

  // The dating buttons hold the window's commands, and their labels follow them.
  TComputeFrame* k = s.ComputeFrame;
  // A button takes text and enabled state from its default action. The labels beside the buttons
  // are plain widgets without that link, so the toolbar has to keep them in step, which the two
  // checks on labels cover.
  EXPECT_EQ(k->DedurodaBtn->defaultAction(), w.Action("DedurodaAction"));
  EXPECT_EQ(k->ComputeVaduzazeBtn->defaultAction(), w.Action("ActionRizivoz"));
  EXPECT_EQ(k->DedurodaLabel->isEnabled(), w.Action("DedurodaAction")->isEnabled());
  EXPECT_EQ(k->ConsensusLabel->isEnabled(), w.Action("ActionConsensus")->isEnabled());

  // The subtree frame's format button holds the window's subtree formatting command.
  EXPECT_EQ(s.SubtreeFrame->FormatSubtreeBtn->defaultAction(), w.Action("ActionSubtreeOption"));

  // The gene-tree frame's name source: sequence names or species names, never both.
  TGeneDuplicationsFrame* g = s.GeneDuplicationsFrame;
  {
    const TSideToolbarGuard hold(s.Lock());
    // Checking the button under the guard keeps the box untouched, so the direct call after it is
    // what switches the name source.
    g->DisplaySpeciesNamesBtn->setChecked(true);
  }
  s.GeneDupNamesNotify(g->DisplaySpeciesNamesBtn);
  EXPECT_TRUE(b.ShowSpeciesName());
  EXPECT_FALSE(b.ShowOTUName());
  {
    const TSideToolbarGuard hold(s.Lock());
    g->DisplaySequenceNamesBtn->setChecked(true);
  }
  s.GeneDupNamesNotify(g->DisplaySequenceNamesBtn);
  EXPECT_FALSE(b.ShowSpeciesName());
  EXPECT_TRUE(b.ShowOTUName());
  // Sequence names are the ordinary taxon labels, so the check box of the taxa frame has to
  // follow.
  EXPECT_TRUE(s.TaxaNamesFrame->ShowTaxaNamesCheckBx->isChecked());
  EXPECT_EQ(s.Lock().Count(), 0);

  // A subtree shown on its own has its side panel, with nothing to compute.
  for (int k = b.NoOfOTUs() + 1; k < b.GetNoOfNodes(); ++k)
    if (b.Node(k) != b.Root) {
      b.FocusOnNode(k);
      break;
    }
  // Shows the focused node's subtree in a window of its own, which is why a non-root internal node
  // was focused just before.
  TTreeViewForm* sub = w.DisplaySubtreeSeparately();
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(sub->SideToolbar().Built());
  sub->SideToolbar().UpdateSideToolbar();
  EXPECT_FALSE(sub->SideToolbar().ComputeFrame->isEnabled());
  // Disabling the frame in the subtree's window leaves the one in the main window usable.
  EXPECT_TRUE(s.ComputeFrame->isEnabled());
}

// Two nested guards raise the count to 2, and the exception unwinds both, back to 0. A further
// Set(false) has no matching lock and would give -1; the lock logs this and returns to 0, so later
// guards still count correctly.
TEST(SideToolbarLock, AGuardReleasesOnFailureAndANegativeCountIsRepaired) {
  // There is no fixture here to empty the log, and the check below expects exactly one entry.
  test::RecordingUI().Clear();
  TSideToolbarLock lock;
  EXPECT_FALSE(lock.IsLocked());
  try {
    const TSideToolbarGuard outer(lock);
    const TSideToolbarGuard inner(lock);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(lock.Count(), 2);
    throw EKestError("failed inside");
  } catch (const EKestError&) {
  }
  EXPECT_EQ(lock.Count(), 0);
  EXPECT_FALSE(lock.IsLocked());
  lock.Set(false);
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_EQ(lock.Count(), 0);
  const auto log = test::RecordingUI().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Text, "Developer error: side toolbar lock counter must be >= 0 but it is -1");
}

}  // namespace
}  // namespace kest
