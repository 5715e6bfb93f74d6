// The side-panel frames of the tree explorer as passive widgets: the collapsible pattern and toolbar rows,
// the display option, subtree, compute and ancestors frames, the layout, quick-tools and bootstrap frames,
// and the tree selection, caption, gene-duplication and collapse frames, driven with real clicks and keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/KestErrors.h"
#include "treedraw/TreeDrawTestUtil.h"
#include "treeexplorer/ui/AncestorsFrame.h"
#include "treeexplorer/ui/BootstrapFrame.h"
#include "treeexplorer/ui/BranchLengthsFrame.h"
#include "treeexplorer/ui/CaptionFrame.h"
#include "treeexplorer/ui/CollapseNodesFrame.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/ComputeFrame.h"
#include "treeexplorer/ui/DistanceScaleFrame.h"
#include "treeexplorer/ui/DivergenceTimesFrame.h"
#include "treeexplorer/ui/FrameUtils.h"
#include "treeexplorer/ui/GeneDuplicationsFrame.h"
#include "treeexplorer/ui/LayoutFrame.h"
#include "treeexplorer/ui/MultiTreesFrame.h"
#include "treeexplorer/ui/NodeStatsFrame.h"
#include "treeexplorer/ui/SubtreeCaptionFrame.h"
#include "treeexplorer/ui/SubtreeCompressFrame.h"
#include "treeexplorer/ui/SubtreeFrame.h"
#include "treeexplorer/ui/SubtreeImageFrame.h"
#include "treeexplorer/ui/TaxaNamesFrame.h"
#include "treeexplorer/ui/TreeOptionsFrame.h"

namespace kest {
namespace {

// Runs f and returns the message of the EKestError it throws, or an empty string if it returns
// normally, so one comparison checks both the refusal and its exact wording. An exception of
// another type is not caught here and fails the calling test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EKestError& e) {
    return e.what();
  }
  return {};
}

// Sends the event straight to the widget, so the result does not depend on where the real cursor
// is or on the widget being shown. sendEvent returns only after the event is handled, so callers
// can check the effect on their next line.
void Hover(QWidget* w, bool enter) {
  QEvent e(enter ? QEvent::Enter : QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

// Each test gets a fresh panel, utils and record of announcements. Frames that a test declares
// locally die before the fixture does and so leave the panel in time; frames made with new are
// deleted by the panel as its children.
class SideFrames : public ::testing::Test {
 protected:
  SideFrames() : utils(22, 20, 4) {
    panel.setLayout(new QVBoxLayout);
    // Records each announced frame in order, so tests can check both that an expansion is reported
    // and that collapsing, disabling or initialising reports nothing.
    utils.OnFrameExpanding = [this](QWidget* f) { expanding.push_back(f); };
  }
  QWidget panel;
  TFrameUtils utils;
  std::vector<QWidget*> expanding;
};

// Follows the rows from geometry to behaviour. A label beside several actions stays plain text,
// while a label beside exactly one action becomes a second way to trigger it.
TEST_F(SideFrames, ToolbarRowGeometryAndLabelActions) {
  TCollapsibleFrame frame(&panel, "Rows");
  utils.InitFrame(&frame, &panel, true);
  QAction a1("one", &frame), a2("two", &frame), a3("three", &frame);
  auto* label = new QLabel("Three Actions", &frame);
  QToolBar* bar = utils.AddLabelledToolbarRow(&frame, {&a1, &a2, &a3}, label, tpLeft);
  for (QAction* a : {&a1, &a2, &a3}) {
    // An assertion that stops the test, because the next line dereferences the button.
    ASSERT_NE(bar->widgetForAction(a), nullptr);
    EXPECT_EQ(bar->widgetForAction(a)->size(), QSize(20, 20));
  }
  // The numbers agree with the utils built as (22, 20, 4): three buttons at 22 each make the bar
  // 66 wide, the row is 22 + 4 = 26 high, and the label starts 10 after the bar's end, at 16 + 66
  // + 10 = 92.
  EXPECT_EQ(bar->geometry(), QRect(16, 2, 66, 22));
  EXPECT_EQ(bar->parentWidget()->height(), 26);
  EXPECT_EQ(label->x(), 92);
  EXPECT_EQ(label->parentWidget(), bar->parentWidget());
  // Three actions: the label runs none of them and is not paired.
  EXPECT_EQ(utils.PairCount(), 0);
  QSignalSpy fired(&a1, &QAction::triggered);
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(fired.count(), 0);
  Hover(label, true);
  EXPECT_FALSE(label->font().underline());

  // One action: clicking the label runs it, hovering underlines it, and it follows the action's state.
  QAction single("Flip Subtree", &frame);
  auto* flip = new QLabel("Flip Subtree", &frame);
  // Taken just before the row is added, so the growth check does not depend on what the earlier
  // row contributed.
  const int before = frame.height();
  utils.AddLabelledToolbarRow(&frame, {&single}, flip, tpLeft);
  EXPECT_EQ(frame.height(), before + 26) << "the expanded frame grows by the row";
  // The same sum as for the first row with a single button: 16 to the bar, 22 for the bar and a
  // gap of 10, giving 48.
  EXPECT_EQ(flip->x(), 10 + 16 + 22);
  QSignalSpy ran(&single, &QAction::triggered);
  QTest::mouseClick(flip, Qt::LeftButton);
  EXPECT_EQ(ran.count(), 1);
  Hover(flip, true);
  EXPECT_TRUE(flip->font().underline());
  Hover(flip, false);
  EXPECT_FALSE(flip->font().underline());
  single.setEnabled(false);
  // The label's enabled state is checked only after this call, which carries the action's state
  // over to the paired label. The three-action label was never paired, so the call must not touch
  // it.
  utils.UpdateActionLabels();
  EXPECT_FALSE(flip->isEnabled());
  EXPECT_TRUE(label->isEnabled()) << "the three-action label is left alone";

  // Captions: none for an empty caption, and no ampersands.
  const int labels = frame.findChildren<QLabel*>().size();
  QToolBar* plain = utils.AddCaptionedToolbarRow(&frame, {&a1}, QString(), tpCenter);
  EXPECT_EQ(frame.findChildren<QLabel*>().size(), labels);
  // Centred in a frame 250 wide, a one-button bar starts at (250 - 22) / 2 = 114.
  EXPECT_EQ(plain->x(), (250 - 22) / 2);
  utils.AddCaptionedToolbarRow(&frame, {&a2}, "&Zoom &In", tpRight);
  const QList<QLabel*> all = frame.findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](QLabel* l) { return l->text() == "Zoom In"; }));
  EXPECT_EQ(utils.AddSpacerRow(&frame), 10);
}

TEST_F(SideFrames, HeaderClicksCollapseAndRestoreTheLastHeight) {
  TCollapsibleFrame frame(&panel, "Frame");
  utils.InitFrame(&frame, &panel, true);
  EXPECT_EQ(ArrowIndexOf(frame.Image1), 0);
  // An arbitrary height, unlike the header's 20, so reopening at 137 proves that the height was
  // remembered when the frame collapsed and not recomputed from the contents.
  frame.setFixedHeight(137);
  QTest::mouseClick(frame.Panel1, Qt::LeftButton);
  EXPECT_FALSE(frame.IsExpanded());
  EXPECT_EQ(frame.height(), 20);
  EXPECT_EQ(ArrowIndexOf(frame.Image1), 1);
  EXPECT_TRUE(expanding.empty()) << "collapsing announces nothing";
  // The arrow must do the same as the header panel, so the frame is closed through one and opened
  // through the other. Arrow index 0 stands for open and 1 for collapsed.
  QTest::mouseClick(frame.Image1, Qt::LeftButton);
  EXPECT_TRUE(frame.IsExpanded());
  EXPECT_EQ(frame.height(), 137);
  EXPECT_EQ(ArrowIndexOf(frame.Image1), 0);
  // Must hold before the element is read below. Exactly one entry also shows that a single click
  // is announced once.
  ASSERT_EQ(expanding.size(), 1u);
  EXPECT_EQ(expanding[0], &frame);
  // Hovering lightens the header.
  Hover(frame.Panel1, true);
  EXPECT_EQ(frame.Panel1->palette().color(QPalette::Window), QColor(0xDD, 0xDD, 0xDD));
  Hover(frame.Panel1, false);
  EXPECT_EQ(frame.Panel1->palette().color(QPalette::Window), QColor(0xCC, 0xCC, 0xCC));
}

TEST_F(SideFrames, DisablingCollapsesOnlyWhatItOpened) {
  // Declared before the frame so that it is destroyed after it. The frame is a local object handed
  // to this widget later, and a parent that died first would delete its children.
  QWidget other;
  other.setLayout(new QVBoxLayout);
  TCollapsibleFrame frame(&panel, "Frame");
  utils.InitFrame(&frame, &panel, true);
  frame.setFixedHeight(120);
  // Disabling closes an open frame and remembers having done so, which is what allows enabling to
  // reopen it at its old height of 120. Neither step counts as an expansion to announce.
  frame.setEnabled(false);
  EXPECT_FALSE(frame.IsExpanded());
  EXPECT_TRUE(frame.CollapsedByDisable());
  EXPECT_EQ(ArrowIndexOf(frame.Image1), 0) << "the arrow is not touched";
  frame.setEnabled(true);
  EXPECT_TRUE(frame.IsExpanded());
  EXPECT_EQ(frame.height(), 120);
  EXPECT_TRUE(expanding.empty());
  // Collapsed by the user: stays collapsed through disabling and enabling.
  utils.ToggleFrame(&frame);
  frame.setEnabled(false);
  frame.setEnabled(true);
  EXPECT_FALSE(frame.IsExpanded());
  // Collapsed by disabling, then given a new parent: stays collapsed when enabled.
  utils.ToggleFrame(&frame);
  frame.setEnabled(false);
  // Moving to a new parent drops the pending reopening; without that, enabling would expand the
  // frame in its new place.
  frame.SetFrameParent(&other);
  frame.setEnabled(true);
  EXPECT_FALSE(frame.IsExpanded());
  // A frame without the rule (the tree options frame) stays open when disabled.
  TTreeOptionsFrame options(&panel);
  utils.InitFrame(&options, &panel, true);
  options.setEnabled(false);
  EXPECT_TRUE(options.IsExpanded());
}

TEST_F(SideFrames, InitFrameCollapsedAnnouncesNothing) {
  TCollapsibleFrame frame(&panel, "Frame");
  // Set before InitFrame, which collapses the frame at once. The toggle at the end must bring back
  // 90, so the initial collapse has to save the height just as a click does.
  frame.setFixedHeight(90);
  utils.InitFrame(&frame, &panel, false);
  EXPECT_FALSE(frame.IsExpanded());
  EXPECT_EQ(ArrowIndexOf(frame.Image1), 1);
  EXPECT_TRUE(expanding.empty());
  EXPECT_EQ(frame.parentWidget(), &panel);
  utils.ToggleFrame(&frame);
  EXPECT_EQ(frame.height(), 90);
}

// The handlers check the sender's class first and then its owner. Each refusal has its own
// message, and the class message names the offending class.
TEST_F(SideFrames, HandlersRefuseSendersOfTheWrongClass) {
  TCollapsibleFrame frame(&panel, "Frame");
  utils.InitFrame(&frame, &panel, true);
  QLabel stray;
  QFrame loose;
  QWidget plain;
  // Builds senders of the right class in the wrong place: a panel whose parent is a plain widget,
  // an arrow on that panel, and an arrow placed directly on the widget.
  auto* panelOfPlain = new QFrame(&plain);
  auto* imageOnPanel = new QLabel(panelOfPlain);
  auto* imageOnWidget = new QLabel(&plain);
  // QLabel derives from QFrame, so this refusal shows that being some kind of QFrame is not enough
  // to pass as a header.
  EXPECT_EQ(ErrorOf([&] { utils.HeaderClick(&stray); }), "invalid class passed to TFrameUtils: QLabel");
  EXPECT_EQ(ErrorOf([&] { utils.HeaderMouseEnter(&plain); }), "invalid class passed to TFrameUtils: QWidget");
  EXPECT_EQ(ErrorOf([&] { utils.ImageClick(&loose); }), "invalid class passed to TFrameUtils: QFrame");
  EXPECT_EQ(ErrorOf([&] { utils.HeaderClick(&loose); }), "invalid class owner passed to TFrameUtils");
  EXPECT_EQ(ErrorOf([&] { utils.ImageClick(imageOnPanel); }), "invalid class owner passed to TFrameUtils");
  // The owner is checked only when the arrow sits on a panel. Here the parent is no panel, so the
  // click is dropped without an error.
  EXPECT_EQ(ErrorOf([&] { utils.ImageClick(imageOnWidget); }), "")
      << "an arrow off a panel ignores the click";
  // The counterpart to the refusals: a genuine header is accepted and the click takes effect.
  EXPECT_EQ(ErrorOf([&] { utils.HeaderClick(frame.Panel1); }), "");
  EXPECT_FALSE(frame.IsExpanded());
}

// Runs every listed frame through one cycle: start collapsed, expand, disable, enable. A new frame
// class needs a row here with its title, header height and disabling rule.
TEST_F(SideFrames, EveryFrameCollapsesToItsHeader) {
  struct Case {
    TCollapsibleFrame* frame;
    const char* title;
    int header;
    bool collapsesOnDisable;
  };
  // The panel owns these frames and deletes them with the fixture, so the table can hold plain
  // pointers.
  const Case cases[] = {
      {new TTaxaNamesFrame(&panel), "Tip Labels", 20, true},
      {new TBranchLengthsFrame(&panel), "Branch", 20, true},
      {new TNodeStatsFrame(&panel), "Node", 20, true},
      {new TLayoutFrame(&panel), "Layout", 20, true},
      {new TDistanceScaleFrame(&panel), "Scale Bar", 20, true},
      {new TDivergenceTimesFrame(&panel), "Times", 20, true},
      {new TSubtreeFrame(&panel), "Subtree", 20, true},
      {new TComputeFrame(&panel), "Compute", 20, true},
      {new TAncestorsFrame(&panel), "Ancestors", 20, true},
      {new TTreeOptionsFrame(&panel), "Tree", 20, false},
      {new TBootstrapFrame(&panel), "Bootstraps", 20, true},
      {new TMultiTreesFrame(&panel), "Select Tree", 20, true},
      {new TCaptionFrame(&panel), "Caption", 20, true},
      {new TGeneDuplicationsFrame(&panel), "Gene Duplications/Speciations", 30, true},
      {new TCollapseNodesFrame(&panel), "Collapse/Expand Lineages", 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    utils.InitFrame(c.frame, &panel, false);
    EXPECT_EQ(c.frame->TitleLabel->text(), c.title);
    EXPECT_EQ(c.frame->height(), c.header);
    utils.ToggleFrame(c.frame);
    // The layout and subtree frames' bodies are the rows the window adds.
    if (c.frame->objectName() != "LayoutFrame" && c.frame->objectName() != "SubtreeFrame")
      EXPECT_GT(c.frame->height(), c.header + 20) << "the body shows its controls";
    c.frame->setEnabled(false);
    EXPECT_EQ(c.frame->IsExpanded(), !c.collapsesOnDisable);
    c.frame->setEnabled(true);
    // Holds for both kinds of frame: one closed by the disabling reopens, and one exempt from the
    // rule was never closed.
    EXPECT_TRUE(c.frame->IsExpanded());
  }
}

TEST_F(SideFrames, NodeStatsKinds) {
  TNodeStatsFrame f(&panel);
  // Stays attached through all the list operations below, so the zero count at the end covers
  // adding, removing and selecting together.
  QSignalSpy changed(f.StatTypeComboBox, &QComboBox::currentIndexChanged);
  f.AddStatType("Site Coverage");
  // The list starts with one kind, "Node IDs", so one addition makes two.
  EXPECT_EQ(f.StatTypeComboBox->count(), 2);
  f.AddStatType("Range");
  f.SelectStatType("Node IDs");
  EXPECT_EQ(f.GetStatType(), "Node IDs");
  EXPECT_TRUE(f.ShowStatsCheckBx->isChecked());
  f.RemoveStatType("Site Coverage");  // another kind goes: the selection stays on its name
  EXPECT_EQ(f.GetStatType(), "Node IDs");
  EXPECT_EQ(f.StatTypeComboBox->currentIndex(), 0);
  f.RemoveStatType("Node IDs");  // the selected kind goes: the first remains selected
  EXPECT_EQ(f.GetStatType(), "Range");
  f.RemoveStatType("absent");
  EXPECT_EQ(f.StatTypeComboBox->count(), 1);
  // An unknown name falls back to the first kind and also clears the show box, whereas selecting a
  // known name ticks it.
  f.SelectStatType("nothing");
  EXPECT_EQ(f.GetStatType(), "Range");
  EXPECT_FALSE(f.ShowStatsCheckBx->isChecked());
  f.RemoveStatType("Range");
  EXPECT_EQ(f.GetStatType(), "");
  EXPECT_EQ(changed.count(), 0) << "the list operations raise no change";
  // Node names: an equal value fires nothing; the name font event only after a confirmed dialog.
  QSignalSpy toggled(f.DisplayNodeLabelsChBox, &QCheckBox::toggled);
  f.SetShowNodeLabels(false);
  EXPECT_EQ(toggled.count(), 0);
  f.SetShowNodeLabels(true);
  EXPECT_EQ(toggled.count(), 1);
  int raised = 0;
  QObject* sender = nullptr;
  f.OnNameFontChange = [&](QObject* s) {
    ++raised;
    sender = s;
  };
  bool confirm = false;
  // Stands in for the modal font dialog, which would block the test. It edits the font even when
  // it reports a cancel, so only the returned value may decide whether the event is raised.
  f.ChooseFont = [&](QFont& font) {
    font.setFamily("Serif");
    return confirm;
  };
  QTest::mouseClick(f.LabelFontBtn, Qt::LeftButton);
  EXPECT_EQ(raised, 0);
  confirm = true;
  QTest::mouseClick(f.LabelFontBtn, Qt::LeftButton);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(sender, static_cast<QObject*>(f.LabelFontBtn));
  EXPECT_EQ(f.NameFont.family(), "Serif");
}

TEST_F(SideFrames, LayoutFrameKeepsItsTreeStyleToolbarCentred) {
  TLayoutFrame f(&panel);
  // A resize can arrive while TreeStyleToolbar is still unset, so the frame's centring has to cope
  // with having no toolbar.
  f.resize(300, f.height());  // before the window set the toolbar: nothing happens
  QAction rect("Rectangular", &f), radial("Radial", &f), plain("Plain", &f);
  rect.setCheckable(true);
  rect.setChecked(true);
  radial.setCheckable(true);
  f.TreeStyleToolbar = utils.AddCaptionedToolbarRow(&f, {&rect, &radial, &plain}, QString(), tpCenter);
  // Qt holds back resize events for hidden widgets, so the panel is shown and the event queue run
  // before the position is read. The bar then sits at (400 - 66) / 2 = 167.
  panel.show();
  f.resize(400, f.height());
  QApplication::processEvents();
  EXPECT_EQ(f.TreeStyleToolbar->x(), (400 - 66) / 2);
  f.SyncTreeStyleButtons();
  auto button = [&](QAction* a) {
    return qobject_cast<QToolButton*>(f.TreeStyleToolbar->widgetForAction(a));
  };
  EXPECT_TRUE(button(&rect)->isChecked());
  EXPECT_FALSE(button(&radial)->isChecked());
  // The action behind this button is not checkable, so the sync must skip it. Pressing the button
  // by hand gives it a state that an unwanted write could disturb.
  button(&plain)->setDown(true);
  f.SyncTreeStyleButtons();
  EXPECT_TRUE(button(&plain)->isDown()) << "a button of an action without checked state keeps its state";
  rect.setChecked(false);
  radial.setChecked(true);
  f.SyncTreeStyleButtons();
  EXPECT_FALSE(button(&rect)->isChecked());
  EXPECT_TRUE(button(&radial)->isChecked());
}

TEST_F(SideFrames, ScaleFrameShowsOnePage) {
  TDistanceScaleFrame f(&panel);
  EXPECT_FALSE(f.ShowsTimescale());
  f.ShowTimescale();
  // isVisibleTo is used because the panel is never shown here: isVisible would be false for both
  // pages and tell nothing.
  EXPECT_TRUE(f.TimescalePanel->isVisibleTo(&f));
  EXPECT_FALSE(f.DistScalePanel->isVisibleTo(&f));
  f.ShowDistanceScale();
  EXPECT_FALSE(f.ShowsTimescale());
  EXPECT_DOUBLE_EQ(f.DistScaleLengthSpinEdit->value(), 0.05);
  EXPECT_EQ(f.TimescalePrecisionSpinEdit->value(), 2);
  EXPECT_EQ(f.DistScalePrecisionSpinEdit->maximum(), 16);
}

TEST_F(SideFrames, AncestorsFrameStepsOverItsSites) {
  TAncestorsFrame f(&panel);
  // With no sites there is nothing to index, so any index is accepted quietly and stepping answers
  // 0.
  f.SetSites({});
  EXPECT_NO_THROW(f.SetSiteIndex(5));
  EXPECT_EQ(f.StepToSite(9), 0);
  f.SetSites({3, 7, 12});
  EXPECT_EQ(f.AncSiteNumSpinEdit->minimum(), 3);
  EXPECT_EQ(f.AncSiteNumSpinEdit->maximum(), 12);
  std::vector<bool> updatingSeen;
  // Notes the value of UpdatingSite during each change signal. A handler needs that flag to tell
  // the frame's own write from the user's entry.
  QObject::connect(f.AncSiteNumSpinEdit, &QSpinBox::valueChanged,
                   [&] { updatingSeen.push_back(f.UpdatingSite()); });
  f.SetSiteIndex(1);
  EXPECT_EQ(f.AncSiteNumSpinEdit->value(), 7);
  EXPECT_EQ(updatingSeen, std::vector<bool>{true}) << "the frame's own write is marked";
  EXPECT_FALSE(f.UpdatingSite());
  struct Case {
    int from, entered, index, shown;
  };
  // The sites are 3, 7 and 12. A number above the current site moves one site up and a number
  // below it one down, whatever the distance: from 7, entering 8 gives 12 and entering 5 gives 3.
  // At the ends the index stays put, so 20 from the last site still shows 12.
  for (const Case& c :
       {Case{1, 8, 2, 12}, Case{1, 5, 0, 3}, Case{1, 7, 1, 7}, Case{2, 20, 2, 12}, Case{0, 1, 0, 3}}) {
    f.SetSiteIndex(c.from);
    EXPECT_EQ(f.StepToSite(c.entered), c.index) << c.entered;
    EXPECT_EQ(f.AncSiteNumSpinEdit->value(), c.shown) << c.entered;
  }
  f.SetSiteIndex(1);
  // Three sites allow indexes 0 to 2. Both refusals must come before anything is written, since
  // the index and the shown site are still 1 and 7 afterwards.
  EXPECT_EQ(ErrorOf([&] { f.SetSiteIndex(3); }), "invalid site index. Got 3 but max is 3");
  EXPECT_EQ(ErrorOf([&] { f.SetSiteIndex(-2); }), "invalid site index. Got -2 but min is 0");
  EXPECT_EQ(f.SiteIndex(), 1);
  EXPECT_EQ(f.AncSiteNumSpinEdit->value(), 7);
  // The display modes, none checked giving -1.
  QTest::mouseClick(f.AncHideAmbiguousRadioBtn, Qt::LeftButton);
  EXPECT_EQ(f.GetDisplayMode(), 2);
  for (QRadioButton* b :
       {f.AncShowAllRadioBtn, f.AncMostProbableRadioBtn, f.AncHideAmbiguousRadioBtn, f.AncShowNoneRadioBtn}) {
    // Qt does not let the checked button of an exclusive set be unchecked directly, so exclusivity
    // is lifted first to reach the state with no mode chosen.
    b->setAutoExclusive(false);
    b->setChecked(false);
  }
  EXPECT_EQ(f.GetDisplayMode(), -1);
  // The first argument switches the whole group. The second chooses between the most-probable
  // button and the extended-characters box, which are never enabled together.
  f.EnableStateControls(false, true);
  for (QWidget* w : std::initializer_list<QWidget*>{f.AncShowAllRadioBtn, f.AncMostProbableRadioBtn,
                                                    f.AncHideAmbiguousRadioBtn, f.AncShowNoneRadioBtn,
                                                    f.AncExtendedCharsCheckBx})
    EXPECT_FALSE(w->isEnabled());
  f.EnableStateControls(true, true);
  EXPECT_TRUE(f.AncMostProbableRadioBtn->isEnabled());
  EXPECT_FALSE(f.AncExtendedCharsCheckBx->isEnabled());
  f.EnableStateControls(true, false);
  EXPECT_FALSE(f.AncMostProbableRadioBtn->isEnabled());
  EXPECT_TRUE(f.AncExtendedCharsCheckBx->isEnabled());
  // Exports.
  f.SetExportTypes(true);
  EXPECT_EQ(f.AncExportComboBx->count(), 3);
  EXPECT_EQ(f.AncExportComboBx->currentText(), "Current Site Ancestors");
  EXPECT_EQ(f.AncExportComboBx->findText("Detailed Text Export"), -1);
  EXPECT_EQ(f.GetExportType(), asetCurrentSite);
  f.SetExportTypes(false);
  // Jumps to the last entry, which shows that the detailed text export is offered again, at the
  // end of the list, once SetExportTypes is called with false.
  QTest::keyClick(f.AncExportComboBx, Qt::Key_End);
  EXPECT_EQ(f.GetExportType(), asetDetailedText);
}

// Controls that share one form cell sit in a row of their own, in order, without margins; only the entry
// takes the spare width.
TEST_F(SideFrames, ControlRowsKeepTheirOrderAndStretchOnlyTheEntry) {
  TAncestorsFrame ancestors(&panel);
  TCommonlyUsedToolsFrame quick(&panel);
  TSubtreeCaptionFrame caption(&panel);
  TSubtreeCompressFrame compress(&panel);
  TSubtreeImageFrame image(&panel);
  QLabel* unit = nullptr;
  // The unit label is found by its text because the test has no member to reach it by; the
  // assertion after the loop stops the test if the wording changes.
  for (QLabel* l : compress.findChildren<QLabel*>())
    if (l->text() == QStringLiteral("Pixels/Taxon")) unit = l;
  ASSERT_NE(unit, nullptr);
  // Controls lists the row from left to right, and a null Stretched means that no control in the
  // row may grow.
  struct TRow {
    std::vector<QWidget*> Controls;
    QWidget* Stretched;
  };
  const TRow rows[] = {
      {{ancestors.AncSiteNumSpinEdit, ancestors.PrevChangeBtn, ancestors.NextChangeBtn},
       ancestors.AncSiteNumSpinEdit},
      {{ancestors.AncExportComboBx, ancestors.AncExportSpeedBtn}, ancestors.AncExportComboBx},
      {{quick.AncStatesSiteLabel, quick.AncestorsSiteSpinEdit}, quick.AncestorsSiteSpinEdit},
      {{caption.NameEditBx, caption.NameEditBxButton}, caption.NameEditBx},
      {{compress.PixelsPerGroupSEdit, unit}, nullptr},
      {{image.ImageLoadBtn, image.ImageClearBtn, image.ImageExportBtn}, nullptr},
  };
  for (const TRow& r : rows) {
    // The first control leads to the row widget. Each other control must have the same parent,
    // which shows that the row is a widget of its own and not merely neighbouring cells.
    QWidget* row = r.Controls.front()->parentWidget();
    auto* layout = qobject_cast<QHBoxLayout*>(row->layout());
    ASSERT_NE(layout, nullptr) << r.Controls.front()->metaObject()->className();
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    EXPECT_EQ(layout->count(), static_cast<int>(r.Controls.size()));
    for (int i = 0; i < static_cast<int>(r.Controls.size()); ++i) {
      QWidget* c = r.Controls[static_cast<size_t>(i)];
      EXPECT_EQ(c->parentWidget(), row);
      EXPECT_EQ(layout->indexOf(c), i);
      EXPECT_EQ(layout->stretch(i), c == r.Stretched ? 1 : 0) << i;
    }
  }
}

TEST_F(SideFrames, TreeOptionsTreeWidthThroughTheTrackBar) {
  TTreeOptionsFrame f(&panel);
  test::TFixedControl tree;
  tree.Load(test::FiveTaxa(), true);
  // The window's handler: the track bar's position goes to the tree, then the setter shows it.
  QObject::connect(f.TreeWidthTrackBar, &QSlider::valueChanged, [&](int v) {
    // Ignores changes that come from the frame's own setters; otherwise UpdateTreeWidth, called
    // below, could re-enter this handler and set the tree again.
    if (f.Updating()) return;
    tree.c.SetTreeWidth(v);
    f.UpdateTreeWidth(&tree.c);
  });
  // Selecting the old number lets the typed digits replace it. The entry of 3000 exceeds the track
  // bar's limit of 2048, the handler gives the tree 2048, and UpdateTreeWidth writes that back to
  // the spin box, so all three agree.
  f.TreeWidthSpinEdit->selectAll();
  QTest::keyClicks(f.TreeWidthSpinEdit, "3000");
  EXPECT_EQ(f.TreeWidthTrackBar->value(), 2048);
  EXPECT_EQ(tree.c.TreeWidth(), 2048);
  EXPECT_EQ(f.TreeWidthSpinEdit->value(), 2048);
  // Setting what is shown changes nothing and fires nothing.
  f.SetTaxonSeparation(80);
  QSignalSpy spin(f.TaxonSeparationSpinEdit, &QSpinBox::valueChanged);
  QSignalSpy bar(f.TaxonSeparationTrackBar, &QSlider::valueChanged);
  f.SetTaxonSeparation(80);
  EXPECT_EQ(spin.count() + bar.count(), 0);
  bool updatingInside = false;
  QObject::connect(f.TaxonSeparationTrackBar, &QSlider::valueChanged, [&] { updatingInside = f.Updating(); });
  f.SetTaxonSeparation(40);
  EXPECT_TRUE(updatingInside);
  EXPECT_FALSE(f.Updating());
  EXPECT_EQ(f.TaxonSeparationTrackBar->value(), 40);
  f.SetStartAngle(3);
  f.SetHorizTaxonNames(true);
  EXPECT_EQ(f.RadiationStartAngleSpinEdit->value(), 3);
  EXPECT_TRUE(f.RadiationHorizNamesChBox->isChecked());
  // Besides the value, the call sets the upper limit of the spin box and the unit text beside it.
  f.SetRadiationBranchLength(250, 500, "Pixels/Unit");
  EXPECT_EQ(f.RadiationBranchLengthSpinEdit->maximum(), 500);
  EXPECT_EQ(f.BlensFactorLabel->text(), "Pixels/Unit");
}

TEST_F(SideFrames, QuickToolsSearchAndNodeInformation) {
  TCommonlyUsedToolsFrame f(&panel);
  std::vector<std::string> searches;
  f.OnFindNext = [&](QObject*) { searches.push_back(f.SearchTipNamesEdit->text().toStdString()); };
  struct Case {
    int matches, focused;
    const char* label;
  };
  for (const Case& c :
       {Case{1500, 7, "Focused on #7 of 1,500 matches found"}, Case{1, 1, "1 match found"}, Case{0, 0, ""}}) {
    // Refilled for every case because a result without matches clears it; otherwise the later
    // checks could pass on a leftover empty text.
    f.LastSearchText = "hom";
    f.SetSearchResults(c.matches, c.focused);
    EXPECT_EQ(f.SearchResultsLabel->text(), c.label);
    EXPECT_EQ(f.LastSearchText.empty(), c.matches < 1);
  }
  QTest::keyClicks(f.SearchTipNamesEdit, "ho");
  EXPECT_TRUE(searches.empty()) << "typing searches nothing";
  QTest::keyClick(f.SearchTipNamesEdit, Qt::Key_Return);
  EXPECT_EQ(searches, std::vector<std::string>{"ho"});
  // Puts a result text on show so that the next edit has something to clear.
  f.SetSearchResults(3, 1);
  QTest::keyClick(f.SearchTipNamesEdit, Qt::Key_Backspace);
  EXPECT_EQ(f.SearchResultsLabel->text(), "");
  // Deleting the last letter empties the field, and that alone triggers a search with an empty
  // text. The earlier Backspace, which left "h", cleared the result but searched nothing.
  QTest::keyClick(f.SearchTipNamesEdit, Qt::Key_Backspace);
  EXPECT_EQ(searches, (std::vector<std::string>{"ho", ""}));
  // Which node information is chosen.
  EXPECT_EQ(f.GetStatsDisplayName(), "nothing");
  QTest::mouseClick(f.BootstrapsRadioBtn, Qt::LeftButton);
  EXPECT_EQ(f.GetStatsDisplayName(), "Frequency");
  QTest::mouseClick(f.NodeIdsRadioBtn, Qt::LeftButton);
  EXPECT_EQ(f.GetStatsDisplayName(), "Node IDs");
  EXPECT_TRUE(f.IsStatsRadioButton(f.NoneRadioButton));
  EXPECT_FALSE(f.IsStatsRadioButton(f.CaptionChbox));
  // It cannot be collapsed, and the wheel leaves the font size alone.
  const int h = f.height();
  f.ToggleCollapsed();
  EXPECT_TRUE(f.IsExpanded());
  EXPECT_EQ(f.height(), h);
  f.FontSizeSpinEdit->setValue(10);
  // One notch of an ordinary wheel, which a plain spin box would answer by stepping its value.
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.FontSizeSpinEdit, &wheel);
  EXPECT_EQ(f.FontSizeSpinEdit->value(), 10);
  // The tool rows go above the bottom panels, and the height follows.
  QAction topology("Topology", &f);
  QToolBar* row = utils.AddLabelledToolbarRow(&f, {&topology}, f.TopologyOnlyLabel, tpLeft);
  // Passes the height of the row just added, 26. The positions are read only after the panel is
  // shown and events are processed, because the layout places the rows then.
  f.AdjustHeight(26);
  panel.show();
  QApplication::processEvents();
  EXPECT_LT(row->parentWidget()->y(), f.Panel3->y());
  EXPECT_EQ(f.height(), f.Panel1->height() + f.Panel2->height());
}

TEST_F(SideFrames, BootstrapKindsAndCollapse) {
  TBootstrapFrame f(&panel);
  f.SelectStatType("Range");
  EXPECT_TRUE(f.ShowStatsCheckBx->isChecked());
  // Called directly to apply the selected kind to the controls: the hide-below threshold is off
  // for "Range" and on again for "Frequency".
  f.StatTypeChange();
  EXPECT_FALSE(f.StatsHideIfLowerThanCheckBx->isEnabled());
  f.RemoveStatType("Range");
  EXPECT_EQ(f.GetStatType(), "Frequency");
  f.StatTypeChange();
  EXPECT_TRUE(f.StatsHideIfLowerThanSpinEdit->isEnabled());
  f.AddStatType("Range");
  // A repeated kind is ignored, so the list holds two entries and not three.
  f.AddStatType("Range");
  EXPECT_EQ(f.StatTypeComboBox->count(), 2);
  f.RemoveStatType("Range");  // while "Frequency" is selected
  EXPECT_EQ(f.GetStatType(), "Frequency");
  // This kind is not in the list, so the selection falls back to the first entry and the show box
  // is cleared.
  f.SelectStatType("Site Coverage");
  EXPECT_EQ(f.GetStatType(), "Frequency");
  EXPECT_FALSE(f.ShowStatsCheckBx->isChecked());
  // The same disabling rule as for the basic frame: a collapse caused by disabling is undone on
  // enabling, one made by the user is kept.
  utils.InitFrame(&f, &panel, false);
  utils.ToggleFrame(&f);
  f.setEnabled(false);
  EXPECT_FALSE(f.IsExpanded());
  f.setEnabled(true);
  EXPECT_TRUE(f.IsExpanded());
  utils.ToggleFrame(&f);
  f.setEnabled(false);
  f.setEnabled(true);
  EXPECT_FALSE(f.IsExpanded());
}

TEST_F(SideFrames, TreeSelectionAndGeneDuplicationFrames) {
  TMultiTreesFrame trees(&panel);
  utils.InitFrame(&trees, &panel, false);
  trees.SetNumTrees(25);
  EXPECT_EQ(trees.NumTreesLabel->text(), "out of 25 trees");
  EXPECT_EQ(trees.TreeNumSEdit->minimum(), 1);
  EXPECT_EQ(trees.TreeNumSEdit->maximum(), 25);
  EXPECT_EQ(trees.TreeNumSEdit->value(), 1);
  EXPECT_FALSE(trees.isHidden());
  trees.TreeNumSEdit->selectAll();
  // With a maximum of 25 the spin box may refuse the second digit, so the test asks only that the
  // value never passes the number of trees.
  QTest::keyClicks(trees.TreeNumSEdit, "30");
  EXPECT_LE(trees.TreeNumSEdit->value(), 25);
  trees.SetNumTrees(1);
  // isHidden reports the frame's own hidden state, so it works although the panel was never shown.
  // With a single tree there is nothing to choose, so the frame hides itself.
  EXPECT_TRUE(trees.isHidden());
  TGeneDuplicationsFrame dups(&panel);
  EXPECT_TRUE(dups.SequenceNamesSelected());
  QTest::mouseClick(dups.DisplaySpeciesNamesBtn, Qt::LeftButton);
  EXPECT_TRUE(dups.SpeciesNamesSelected());
  EXPECT_FALSE(dups.SequenceNamesSelected());
  TCollapseNodesFrame collapse(&panel);
  // Pins the starting state of the collapse frame: collapsing by size is preselected, and a
  // cluster has at least two members.
  EXPECT_TRUE(collapse.CollapseSizeBtn->isChecked());
  EXPECT_EQ(collapse.ClusterSizeSpinEdit->minimum(), 2);
  EXPECT_EQ(collapse.CollapseBranchesCutoffSpinEdit->decimals(), 6);
}

}  // namespace
}  // namespace kest
