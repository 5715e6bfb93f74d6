/*
 * Builds a dock of collapsible frames beside a tree window and keeps their controls in step with
 * the tree being drawn. Data runs two ways: a control's signal reaches a Notify handler, which
 * writes to the current box or to the boxes that hold trees and then repaints or rebuilds; changes
 * in boxes and actions lead back to UpdateSideToolbar, which loads the box values into the
 * controls. The counter in FLock keeps the second path from setting off the first. TreesLoaded
 * builds and wires the frames once, and until FBuilt is set an update returns at once.
 */
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/AnalysisInfo.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/ButtonPictures.h"
#include "treedraw/TreeBox.h"
#include "treedraw/VaduzazeBox.h"
#include "treeexplorer/TreeSessionFile.h"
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
#include "treeexplorer/ui/SideToolbarControls.h"
#include "treeexplorer/ui/SubtreeBracketFrame.h"
#include "treeexplorer/ui/SubtreeBranchesFrame.h"
#include "treeexplorer/ui/SubtreeCaptionFrame.h"
#include "treeexplorer/ui/SubtreeCompressFrame.h"
#include "treeexplorer/ui/SubtreeFrame.h"
#include "treeexplorer/ui/SubtreeImageFrame.h"
#include "treeexplorer/ui/SubtreeMarkersFrame.h"
#include "treeexplorer/ui/TaxaNamesFrame.h"
#include "treeexplorer/ui/TreeExplorerHost.h"
#include "treeexplorer/ui/TreeOptionsFrame.h"

namespace kest {

namespace {

// Turns the untyped sender of a handler into the control class the handler needs. qobject_cast
// gives null both for a null sender and for a control of another class, so both end in the
// exception; the text then says "nil" or the real class name.
template <typename T>
T* Checked(QObject* sender, const char* expected) {
  if (auto* t = qobject_cast<T*>(sender)) return t;
  throw EKestError(std::string("expected ") + expected + " but got " +
                   (sender ? sender->metaObject()->className() : "nil"));
}

using side::Quietly;
using side::SetCheck;
using side::SetIndex;
using side::SetRadios;
using side::SetSpin;

// Bounds for the quick font control, applied in TypedSizeNotify and ChangeAllFontSizes. Handlers
// for a single font, such as TaxaFontSizeNotify, write the spin edit's value without them.
constexpr int kMinFontSize = 6, kMaxFontSize = 96;

}  // namespace

// ---- Lock ----

void TSideToolbarLock::Set(bool on) {
  // A count rather than a flag lets holds nest: on, on, off leaves 1, so the bar stays locked
  // until the outer hold ends too.
  const std::lock_guard<std::mutex> hold(FMutex);
  FCount += on ? 1 : -1;
}

// More than a query: a count below 0 means more releases than holds, which is reported and set
// back to 0. Without the reset, a count of -1 would make the next hold reach just 0, and that hold
// would not lock.
bool TSideToolbarLock::IsLocked() {
  const std::lock_guard<std::mutex> hold(FMutex);
  if (FCount < 0) {
    UI().ShowMessage(Format("Developer error: side toolbar lock counter must be >= 0 but it is %d", FCount));
    FCount = 0;
  }
  return FCount > 0;
}

QCheckBox* AsCheckBox(QObject* sender) {
  return Checked<QCheckBox>(sender, "TCheckBox");
}
QRadioButton* AsRadioButton(QObject* sender) {
  return Checked<QRadioButton>(sender, "TRadioButton");
}
QSpinBox* AsSpinEdit(QObject* sender) {
  return Checked<QSpinBox>(sender, "TSpinEdit");
}
// Accepts the same class as AsSpinEdit; the two differ only in the control name given in the error
// text.
QSpinBox* AsUpDown(QObject* sender) {
  return Checked<QSpinBox>(sender, "TUpDown");
}
QDoubleSpinBox* AsFloatSpinEdit(QObject* sender) {
  return Checked<QDoubleSpinBox>(sender, "TFloatSpinEdit");
}
QComboBox* AsComboBox(QObject* sender) {
  return Checked<QComboBox>(sender, "TComboBox");
}
// Takes the base class of buttons, so check boxes and radio buttons pass as well as push and tool
// buttons.
QAbstractButton* AsButton(QObject* sender) {
  return Checked<QAbstractButton>(sender, "TButton");
}
QSlider* AsTrackBar(QObject* sender) {
  return Checked<QSlider>(sender, "TTrackBar");
}
QLineEdit* AsEdit(QObject* sender) {
  return Checked<QLineEdit>(sender, "TEdit");
}

// ---- Building ----

TTreeViewFormSideToolbar::TTreeViewFormSideToolbar(ITreeExplorerHost& form) : QObject(nullptr), FForm(form) {
  // The dock is a child of the window, so the window deletes it together with the frames inside.
  // This object has no Qt parent and is not deleted along with them.
  FDock = new QDockWidget(QStringLiteral("Format"), &form.Window());
  FDock->setObjectName(QStringLiteral("SidePanelDock"));
  // Reports from the boxes can arrive from here on, before any frame exists; the FBuilt test in
  // UpdateSideToolbar covers that time. The destructor ends the subscription.
  FForm.SubscribeBoxes(*this);
  // Floatable is left out, so the dock can be closed and moved between the window's edges but not
  // torn off.
  FDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  FSidePanel = new QScrollArea(FDock);
  FSidePanel->setObjectName(QStringLiteral("SidePanel"));
  // The column follows the width of the panel. As the horizontal scroll bar is switched off next,
  // content wider than the panel could not be reached, which is why a minimum width is set here
  // and again once the frames are built.
  FSidePanel->setWidgetResizable(true);
  FSidePanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FColumn = new QWidget(FSidePanel);
  FColumnLayout = new QVBoxLayout(FColumn);
  FColumnLayout->setContentsMargins(0, 0, 0, 0);
  FColumnLayout->setSpacing(1);
  // Keeps collapsed frames packed at the top instead of spread over the height of the panel.
  FColumnLayout->setAlignment(Qt::AlignTop);
  FSidePanel->setWidget(FColumn);
  FSidePanel->setMinimumWidth(TCollapsibleFrame::kDesignWidth + 20);
  FDock->setWidget(FSidePanel);
  form.Window().addDockWidget(Qt::RightDockWidgetArea, FDock);
  AddTreeInfoFrame();
}

// The host was given a reference to this object in the constructor and must drop it before the
// object goes, or the next box change would call into freed memory.
TTreeViewFormSideToolbar::~TTreeViewFormSideToolbar() {
  FForm.UnsubscribeBoxes(*this);
}

// FScale, when set, replaces the measured value. Otherwise 96 dots per inch count as 1, so 144
// dots give 1.5.
double TTreeViewFormSideToolbar::GetScreenScale() const {
  if (FScale) return FScale();
  return FForm.Window().logicalDpiX() / 96.0;
}

// Large means strictly above 1.25, with a tolerance for rounding: 120 dots per inch give 120 / 96
// = 1.25, which is not large, while 1.5 is.
bool TTreeViewFormSideToolbar::IsLargeScreenScale() const {
  const double s = GetScreenScale();
  return s > 1.25 && std::abs(s - 1.25) > 1e-12;
}

// The first call builds the frames and later calls just refresh them. Wiring reads the session and
// the current box, so a current box must exist by the first call.
void TTreeViewFormSideToolbar::TreesLoaded() {
  if (!FBuilt) InitSideToolbar();
  UpdateSideToolbar();
}

// Connects a control to a handler that gets the control itself as its argument. The signal's own
// arguments are dropped, so handlers read the value from the control. The class that declares the
// signal is taken from the signal's type and used for an unchecked cast, so the control passed in
// must really be of that class. Exceptions, such as those thrown by Checked, are shown as a
// message here because they must not pass through Qt's event loop.
template <typename Signal>
void TTreeViewFormSideToolbar::On(QObject* control, Signal signal,
                                  void (TTreeViewFormSideToolbar::*handler)(QObject*)) {
  using Sender = typename QtPrivate::FunctionPointer<Signal>::Object;
  // With this as the context object, Qt drops the connection when the toolbar is destroyed.
  connect(static_cast<Sender*>(control), signal, this, [this, control, handler] {
    try {
      (this->*handler)(control);
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(e.what());
    }
  });
}

void TTreeViewFormSideToolbar::AddFrame(TCollapsibleFrame* frame, bool expanded) {
  FUtils->InitFrame(frame, FColumn, expanded);
}

// Adds a row holding one named action and its label, and records the toolbar in FLabelToolbars.
// The parent of the returned toolbar is the row panel, whose height WireCommonlyUsedTools adds up.
QToolBar* TTreeViewFormSideToolbar::Row(TCollapsibleFrame* frame, const char* action, QLabel* label) {
  QToolBar* bar = FUtils->AddLabelledToolbarRow(frame, {FForm.Action(action)}, label, tpLeft);
  FLabelToolbars.push_back(bar);
  return bar;
}

// Creates the check box and stores it through the reference in the frame's own field, so that
// field can be wired only after this call.
QFrame* TTreeViewFormSideToolbar::CheckBoxRow(TCollapsibleFrame* frame, QCheckBox*& box,
                                              const QString& caption) {
  QFrame* row = NewPanel(frame->Panel2);
  auto* layout = new QHBoxLayout(row);
  const bool large = IsLargeScreenScale();
  const double s = GetScreenScale();
  // At a scale of 1.5 the margins become 6 and 30 pixels; at 1.25 or below they stay 4 and 20.
  const int top = large ? static_cast<int>(std::lround(4 * s)) : 4;
  const int left = large ? static_cast<int>(std::lround(20 * s)) : 20;
  layout->setContentsMargins(left, top, 0, top);
  box = new QCheckBox(caption, row);
  layout->addWidget(box);
  layout->addStretch(1);
  // The fixed height is the margins plus the box, so a box 17 pixels high gives 2 * 4 + 17 = 25.
  // On a large scale the layout sets the height instead.
  if (!large) row->setFixedHeight(2 * top + box->sizeHint().height());
  FUtils->AddPanelRow(frame, row);
  return row;
}

void TTreeViewFormSideToolbar::InitSideToolbar() {
  const double s = GetScreenScale();
  // These sizes are worked out before FUtils is made, since its constructor takes them.
  FToolbarHeight = ScaledFrameMetric(22, s);
  FSpacingMargin = ScaledFrameMetric(20, s);
  FSpacingGap = FSpacingGap2 = ScaledFrameMetric(4, s);
  if (!FUtils) {
    FUtils = new TFrameUtils(FToolbarHeight, FSpacingMargin, FSpacingGap, this);
    // This callback turns the column into an accordion: a frame that opens makes
    // CollapseOtherFrames close the rest.
    FUtils->OnFrameExpanding = [this](QWidget* f) { FrameExpandingNotify(f); };
  }
  QWidget* owner = FColumn;
  // Takes the frame class from the type of the member, so a new frame needs a member and one call
  // here. To take part in collapsing and ordering it must also be listed in Frames,
  // CollapseOtherFrames and ArrangeFrames.
  auto add = [&](auto*& member, bool expanded = false) {
    using Frame = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
    member = new Frame(owner);
    AddFrame(member, expanded);
  };
  // The order of these calls is not the one shown in the end: ArrangeFrames puts the frames in
  // their places at each update.
  add(GeneDuplicationsFrame);
  add(CaptionFrame);
  add(ComputeFrame);
  add(CollapseNodesFrame);
  add(AncestorsFrame);
  add(DivergenceTimesFrame);
  add(DistanceScaleFrame);
  add(BootstrapFrame);
  add(NodeStatsFrame);
  add(BranchLengthsFrame);
  add(SubtreeBranchesFrame);
  add(SubtreeBracketFrame);
  add(SubtreeCaptionFrame);
  add(SubtreeImageFrame);
  add(SubtreeCompressFrame);
  add(SubtreeMarkersFrame);
  // Outside developer mode these six frames are hidden, not left out, so code that lists or
  // reorders them finds valid pointers.
  if (!IsDeveloper())
    for (QWidget* f :
         std::initializer_list<QWidget*>{SubtreeBracketFrame, SubtreeCompressFrame, SubtreeImageFrame,
                                         SubtreeCaptionFrame, SubtreeMarkersFrame, SubtreeBranchesFrame})
      f->hide();
  add(SubtreeFrame);
  add(TaxaNamesFrame);
  add(MultiTreesFrame);
  add(TreeOptionsFrame);
  add(LayoutFrame);
  // The one frame that starts open. CollapseOtherFrames does not list it, so it also stays open
  // when another frame expands.
  add(CommonlyUsedToolsFrame, true);
  // Wiring starts once all frames exist, because it reaches across them:
  // WireCaptionComputeAndGeneDups, for one, also connects a check box of CommonlyUsedToolsFrame.
  BuildSideCommands();
  WireBranchLengths();
  WireStats();
  WireDistanceScale();
  WireSubtree();
  WireTaxaNames();
  WireMultiTrees();
  WireTreeOptions();
  WireLayout();
  WireCommonlyUsedTools();
  WireCaptionComputeAndGeneDups();
  WireCollapseLabelsAndSearch();
  WireSideCommands();
  // The caption dock can be shown or hidden without the check boxes of this bar, so its visibility
  // is followed as well. There may be no such dock.
  if (QDockWidget* caption = FForm.CaptionDock())
    connect(caption, &QDockWidget::visibilityChanged, this, [this] { FollowBox(TBoxChange::Options); });
  // Set once all frames are built and wired; from now on UpdateSideToolbar does its work instead
  // of returning.
  FBuilt = true;
  // As wide as the widest frame's controls need, never narrower than the frames' own width.
  FColumnLayout->activate();
  // The layout is activated first so that the size hint counts the rows added during wiring. The
  // extra 20 is the same allowance as in the constructor.
  FSidePanel->setMinimumWidth(std::max(TCollapsibleFrame::kDesignWidth, FColumn->minimumSizeHint().width()) +
                              20);
  FForm.AncestralStates().WireFrames();
  // Frames built collapsed are not shown, so the window's own watch would not reach their buttons.
  ApplyButtonPictures(&FForm.Window());
}

// Three action rows are built in code, and their heights are summed so that the frame can be told
// how much room they take.
void TTreeViewFormSideToolbar::WireCommonlyUsedTools() {
  TCommonlyUsedToolsFrame* f = CommonlyUsedToolsFrame;
  int rows = 0;
  rows += Row(f, "ActionVertAutoSize", f->VertAutoSizeLabel)->parentWidget()->height();
  rows += Row(f, "ActionHorizAutoSize", f->HorizAutoSizeLabel)->parentWidget()->height();
  rows += Row(f, "ActionTopology", f->TopologyOnlyLabel)->parentWidget()->height();
  f->AdjustHeight(rows);
  // The up-downs are spin boxes: an arrow step goes one step in its direction, a number typed in (taken
  // when the user ends it) is the size itself.
  for (QSpinBox* updown : {f->TaxonSeparationUpDown, f->TreeWidthUpDown, f->FontSizeSpinEdit}) {
    // The range is far wider than any size in use, so the spin box itself does not stop an arrow
    // step. The real limits are applied in TreeSizeUpDownNotify, TypedSizeNotify and
    // ChangeAllFontSizes.
    updown->setRange(-100000, 100000);
    // With tracking on, typing 120 would report 1, 12 and 120, and the tree would be resized for
    // each.
    updown->setKeyboardTracking(false);
    // The signal does not say whether an arrow or typing caused it, so the new value is compared
    // with the last one. With a step of 1 and a last value of 24, 25 counts as a step up and 40 as
    // a typed size. A typed 25 is taken as a step too, which leads to the same separation because
    // the last value mirrors the box.
    connect(updown, &QSpinBox::valueChanged, this, [this, updown, f](int v) {
      int& last = updown == f->TaxonSeparationUpDown ? FLastTaxonSeparation
                  : updown == f->TreeWidthUpDown     ? FLastTreeWidth
                                                     : FLastFontSize;
      const bool up = v > last;
      const bool step = std::abs(v - last) == std::max(1, updown->singleStep());
      // Stored before the handler runs. The handlers end in UpdateSideToolbar, which overwrites
      // this field with the size the box really took; storing it afterwards would undo that.
      last = v;
      try {
        if (!step)
          TypedSizeNotify(updown, v);
        else if (updown == f->FontSizeSpinEdit)
          FontSizeUpDownNotify(updown, up);
        else
          TreeSizeUpDownNotify(updown, up);
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
  }
  On(f->BranchLengthsChbox, &QCheckBox::toggled, &TTreeViewFormSideToolbar::BranchLengthsNotify);
  On(f->ScaleBarChbox, &QCheckBox::toggled, &TTreeViewFormSideToolbar::ScaleBarNotify);
  for (QRadioButton* r :
       {f->BootstrapsRadioBtn, f->NodeIdsRadioBtn, f->SiteCoverageRadioBtn, f->NoneRadioButton})
    connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
      // A change of choice sends toggled twice, once from the button going off and once from the
      // one going on. Only the second is handled.
      if (!on) return;
      try {
        StatsRadioNotify(r);
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
  // These two toolbars are looked up by object name. findChild gives null when there is no match,
  // and the erase below removes such entries so that the list holds real toolbars.
  FLabelToolbars.push_back(f->findChild<QToolBar*>(QStringLiteral("ToolBar1")));
  FLabelToolbars.push_back(f->findChild<QToolBar*>(QStringLiteral("ToolBar2")));
  FLabelToolbars.erase(std::remove(FLabelToolbars.begin(), FLabelToolbars.end(), nullptr),
                       FLabelToolbars.end());
}

void TTreeViewFormSideToolbar::WireLayout() {
  TLayoutFrame* f = LayoutFrame;
  // Each new row goes above the earlier ones: the check-box rows first, the "Tree Style" label last.
  CheckBoxRow(f, f->EqualBranchLengthsCheckBox, QStringLiteral("Use Equal Branch Lengths"));
  CheckBoxRow(f, f->AlignTaxaNamesCheckBox, QStringLiteral("Align Taxa Names"));
  // The two check boxes are created by CheckBoxRow above, so they cannot be connected earlier.
  CheckBoxRuns(f->AlignTaxaNamesCheckBox, "ActionAlignTaxaNames");
  CheckBoxRuns(f->EqualBranchLengthsCheckBox, "ActionEqualBranchLengths");
  Row(f, "ActionResize", f->ManualResizeLabel);
  Row(f, "ActionAutoSize", f->AutoSizeTreeLabel);
  Row(f, "ActionRootByOutgroup", f->RootOnOutgroupLabel);
  Row(f, "ActionRootOnMidpoint", f->RootOnMidpointLabel);
  Row(f, "ActionTopology", f->TopologyOnlyLabel);
  FUtils->AddSpacerRow(f);
  QList<QAction*> styles;
  for (const char* a :
       {"ActionRectangular", "ActionSlanted", "ActionCurved", "ActionRadial", "ActionCircular"})
    styles.push_back(FForm.Action(a));
  f->TreeStyleToolbar = FUtils->AddCaptionedToolbarRow(f, styles, QString(), tpCenter);
  FLabelToolbars.push_back(f->TreeStyleToolbar);
  FLabelToolbars.push_back(FUtils->AddCaptionedToolbarRow(f, {}, QStringLiteral("Tree Style"), tpCenter));
  // The style can also be changed through the actions from elsewhere, so the buttons follow the
  // actions and not just their own clicks. The frame is the context object, which ends the
  // connection when the frame goes.
  for (QAction* a : styles) connect(a, &QAction::toggled, f, [f] { f->SyncTreeStyleButtons(); });
}

void TTreeViewFormSideToolbar::WireTreeOptions() {
  TTreeOptionsFrame* f = TreeOptionsFrame;
  // Like On, but silent while the frame loads its own values or the bar is locked. The handlers
  // connected this way have no lock test of their own, and they set the same controls again:
  // RadiusNotify calls SetRadiusAll, which calls the frame's SetRadius. Without the test here,
  // loading a value could run the handler as if the user had changed it.
  auto unlessUpdating = [this, f](QObject* control, auto signal,
                                  void (TTreeViewFormSideToolbar::*h)(QObject*)) {
    using Sender = typename QtPrivate::FunctionPointer<decltype(signal)>::Object;
    connect(static_cast<Sender*>(control), signal, this, [this, f, control, h] {
      if (f->Updating() || IsSideToolbarLocked()) return;
      try {
        (this->*h)(control);
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
  };
  unlessUpdating(f->TaxonSeparationTrackBar, &QSlider::valueChanged,
                 &TTreeViewFormSideToolbar::TaxonSeparationTrackNotify);
  unlessUpdating(f->TreeWidthTrackBar, &QSlider::valueChanged,
                 &TTreeViewFormSideToolbar::TreeWidthTrackNotify);
  unlessUpdating(f->StartAngleSpinEdit, &QSpinBox::valueChanged,
                 &TTreeViewFormSideToolbar::StartAngleChangeNotify);
  unlessUpdating(f->RadiationStartAngleSpinEdit, &QSpinBox::valueChanged,
                 &TTreeViewFormSideToolbar::StartAngleChangeNotify);
  unlessUpdating(f->RadiusSpinEdit, &QSpinBox::valueChanged, &TTreeViewFormSideToolbar::RadiusNotify);
  unlessUpdating(f->CenterHoleSpinEdit, &QSpinBox::valueChanged, &TTreeViewFormSideToolbar::CenterHoleNotify);
  unlessUpdating(f->RadiationBranchLengthSpinEdit, &QSpinBox::valueChanged,
                 &TTreeViewFormSideToolbar::RadiationBranchLengthNotify);
  // HorizNamesNotify tests the lock itself, so plain On is enough for these two.
  On(f->HorizNamesChBox, &QCheckBox::toggled, &TTreeViewFormSideToolbar::HorizNamesNotify);
  On(f->RadiationHorizNamesChBox, &QCheckBox::toggled, &TTreeViewFormSideToolbar::HorizNamesNotify);
  f->SetPreviewStretch(IsLargeScreenScale());
}

void TTreeViewFormSideToolbar::WireMultiTrees() {
  On(MultiTreesFrame->TreeNumSEdit, &QSpinBox::valueChanged, &TTreeViewFormSideToolbar::TreeNumSEditChange);
}

void TTreeViewFormSideToolbar::WireTaxaNames() {
  TTaxaNamesFrame* f = TaxaNamesFrame;
  // Font buttons run the window's own actions, so choosing a font is handled in one place for the
  // window and this bar.
  connect(f->TaxaNameFontBtn, &QPushButton::clicked, FForm.Action("ActionTaxonFont"), &QAction::trigger);
  On(f->TaxaFontSizeSpinEdit, &QSpinBox::valueChanged, &TTreeViewFormSideToolbar::TaxaFontSizeNotify);
  On(f->ShowTaxaNamesCheckBx, &QCheckBox::toggled, &TTreeViewFormSideToolbar::ShowTaxaNamesNotify);
  On(f->HideOverlappingTaxaCheckBx, &QCheckBox::toggled,
     &TTreeViewFormSideToolbar::HideOverlappingTaxaNotify);
  On(f->ShowNodeMarkersCheckBx, &QCheckBox::toggled, &TTreeViewFormSideToolbar::ShowTaxonMarkersNotify);
  for (QRadioButton* r : {f->BalancedShapeRadioBtn, f->InputOrderRadioBtn})
    connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
      // Just the button that was switched on names the wanted arrangement.
      if (on) ArrangeTaxaNotify(r);
    });
}

void TTreeViewFormSideToolbar::WireBranchLengths() {
  TBranchLengthsFrame* f = BranchLengthsFrame;
  connect(f->BLensFontBtn, &QPushButton::clicked, FForm.Action("ActionBLenFont"), &QAction::trigger);
  On(f->BLensCheckBx, &QCheckBox::toggled, &TTreeViewFormSideToolbar::BranchLengthsNotify);
  On(f->BLensHideIfShorterSpinEdit, &QDoubleSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::BLensHideIfShorterValueNotify);
  On(f->BlensFontSizeSpinEdit, &QSpinBox::valueChanged, &TTreeViewFormSideToolbar::BLensFontSizeNotify);
  On(f->BLensHideIfShorterCheckBx, &QCheckBox::toggled, &TTreeViewFormSideToolbar::BLensHideIfShorterNotify);
  On(f->BLensPlacementComboBx, &QComboBox::currentIndexChanged,
     &TTreeViewFormSideToolbar::BLensPlacementNotify);
  On(f->BLensPrecisionSpinEdit, &QSpinBox::valueChanged, &TTreeViewFormSideToolbar::BLensPrecisionNotify);
  On(f->LineWidthComboBox, &QComboBox::currentIndexChanged, &TTreeViewFormSideToolbar::BranchLineWidthNotify);
}

void TTreeViewFormSideToolbar::WireStats() {
  // Both frames carry the same set of controls as separate fields, so each control is picked by
  // frame and then wired to shared handlers. ShowStatsNotify and StatTypeNotify tell the frames
  // apart by the sender.
  for (TCollapsibleFrame* frame : std::initializer_list<TCollapsibleFrame*>{NodeStatsFrame, BootstrapFrame}) {
    const bool node = frame == NodeStatsFrame;
    QCheckBox* show = node ? NodeStatsFrame->ShowStatsCheckBx : BootstrapFrame->ShowStatsCheckBx;
    QComboBox* type = node ? NodeStatsFrame->StatTypeComboBox : BootstrapFrame->StatTypeComboBox;
    QComboBox* place = node ? NodeStatsFrame->StatsPlacementComboBox : BootstrapFrame->StatsPlacementComboBox;
    QSpinBox* size = node ? NodeStatsFrame->StatsFontSizeSpinEdit : BootstrapFrame->StatsFontSizeSpinEdit;
    QSpinBox* horiz =
        node ? NodeStatsFrame->StatsHorizDistanceSpinEdit : BootstrapFrame->StatsHorizDistanceSpinEdit;
    QSpinBox* vert =
        node ? NodeStatsFrame->StatsVertDistanceSpinEdit : BootstrapFrame->StatsVertDistanceSpinEdit;
    QPushButton* font = node ? NodeStatsFrame->StatsFontBtn : BootstrapFrame->StatsFontBtn;
    On(show, &QCheckBox::toggled, &TTreeViewFormSideToolbar::ShowStatsNotify);
    On(type, &QComboBox::currentIndexChanged, &TTreeViewFormSideToolbar::StatTypeNotify);
    On(place, &QComboBox::currentIndexChanged, &TTreeViewFormSideToolbar::StatsPlacementNotify);
    On(size, &QSpinBox::valueChanged, &TTreeViewFormSideToolbar::StatsFontSizeNotify);
    On(horiz, &QSpinBox::valueChanged, &TTreeViewFormSideToolbar::StatsHorizDistanceNotify);
    On(vert, &QSpinBox::valueChanged, &TTreeViewFormSideToolbar::StatsVertDistanceNotify);
    connect(font, &QPushButton::clicked, FForm.Action("ActionBranchInfoFont"), &QAction::trigger);
  }
  On(BootstrapFrame->StatsHideIfLowerThanCheckBx, &QCheckBox::toggled,
     &TTreeViewFormSideToolbar::StatsHideIfLowerNotify);
  On(BootstrapFrame->StatsHideIfLowerThanSpinEdit, &QSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::StatsHideIfLowerValueNotify);
  On(NodeStatsFrame->DisplayNodeLabelsChBox, &QCheckBox::toggled,
     &TTreeViewFormSideToolbar::DisplayNodeLabelsNotify);
  // "Range" only where spreads can exist; a subsampling analysis has no site coverage to show.
  const TAnalysisInfo* a = FForm.Session().Analysis.get();
  // The analysis can be null, for example when a session has none; it then counts as not
  // subsampling and without replicates.
  const bool subsampling = a && a->IsSubsampling;
  // The entry goes when there are no bootstrap replicates, no subsampling and no standard
  // deviations in the current tree. This is decided once, as the wiring runs once.
  if (!(a && a->MyBootReps > 0) && !subsampling && !Box().CurrentTreeHasStdDev())
    BootstrapFrame->RemoveStatType(QStringLiteral("Range"));
  if (subsampling) {
    NodeStatsFrame->RemoveStatType(QStringLiteral("Site Coverage"));
    // The box's flag goes off together with the list entry, otherwise the box would show a
    // statistic that the list no longer offers.
    Box().SetShowDataCoverage(false);
  }
  if (FForm.Session().BootHasTrees) {
    // Under the lock, setting the list to what the box already shows is not taken for a choice by
    // the user.
    const TSideToolbarGuard hold(FLock);
    if (Box().ShowStats())
      BootstrapFrame->SelectStatType(QStringLiteral("Frequency"));
    else if (Box().ShowStatsRange())
      BootstrapFrame->SelectStatType(QStringLiteral("Range"));
  }
}

void TTreeViewFormSideToolbar::WireDistanceScale() {
  TDistanceScaleFrame* f = DistanceScaleFrame;
  On(f->DistanceScaleCheckBx, &QCheckBox::toggled, &TTreeViewFormSideToolbar::DistanceScaleNotify);
  On(f->LineWidthComboBx, &QComboBox::currentIndexChanged, &TTreeViewFormSideToolbar::ScaleLineWidthNotify);
  connect(f->DistScaleFontBtn, &QPushButton::clicked, FForm.Action("ActionScaleBarFont"), &QAction::trigger);
  connect(f->TimescaleFontBtn, &QPushButton::clicked, FForm.Action("ActionScaleBarFont"), &QAction::trigger);
  On(f->DistScaleFontSizeSpinEdit, &QSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::DistScaleFontSizeNotify);
  On(f->CaptionEdit, &QLineEdit::editingFinished, &TTreeViewFormSideToolbar::DistScaleCaptionNotify);
  // The length is connected twice, here and through valueChanged below. Both end in
  // DistScaleLengthNotify, which returns when the value already equals the box's ScaleTick, so a
  // second report of the same value does nothing.
  On(f->DistScaleLengthSpinEdit, &QDoubleSpinBox::editingFinished,
     &TTreeViewFormSideToolbar::DistScaleLengthNotify);
  On(f->DistScaleTickIntervalSpinEdit, &QSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::DistScaleTickIntervalNotify);
  On(f->DistScalePrecisionSpinEdit, &QSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::DistScalePrecisionNotify);
  f->DistScaleLengthSpinEdit->setKeyboardTracking(false);
  On(f->DistScaleLengthSpinEdit, &QDoubleSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::DistScaleLengthChangeNotify);
  On(f->TimescaleCheckBx, &QCheckBox::toggled, &TTreeViewFormSideToolbar::TimescaleNotify);
  On(f->TimeScaleLineWidthComboBox, &QComboBox::currentIndexChanged,
     &TTreeViewFormSideToolbar::TimescaleLineWidthNotify);
  On(f->TimescaleFontSizeSpinEdit, &QSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::TimescaleFontSizeNotify);
  On(f->TimescaleCaptionEdit, &QLineEdit::editingFinished, &TTreeViewFormSideToolbar::TimescaleCaptionNotify);
  On(f->TimescaleMinorTickSpinEdit, &QDoubleSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::TimescaleMinorTickNotify);
  // A QDoubleSpinBox stops at 99.99 by default and setValue cuts to the range, so a tick of 250
  // would be shown as 99.99.
  f->TimeMajorTickSpinEdit->setMaximum(std::numeric_limits<double>::max());
  On(f->TimeMajorTickSpinEdit, &QDoubleSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::TimescaleMajorTickNotify);
  On(f->TimescalePrecisionSpinEdit, &QSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::TimescalePrecisionNotify);
  f->ShowDistanceScale();
}

void TTreeViewFormSideToolbar::WireSubtree() {
  TSubtreeFrame* f = SubtreeFrame;
  Row(f, "ActionCompress", f->CompressLabel);
  Row(f, "ActionFlip", f->FlipLabel);
  Row(f, "ActionSwap", f->SwapLabel);
  Row(f, "ActionRootOnBranch", f->RootTreeLabel);
  Row(f, "ActionPoint", f->PointerLabel);
  Row(f, "ActionDisplaySeparately", f->DisplayTreeSeparatelyLabel);
  f->OnDrawingOptions = [this] { FForm.ActionSubtreeOptionExecute(); };
  f->FormatSubtreeBtn->setDefaultAction(FForm.Action("ActionSubtreeOption"));
  FUtils->AddSpacerRow(f);
  FLabelToolbars.push_back(f->ToolBar1);
  On(f->UseSubtreeOptionsCheckBx, &QCheckBox::toggled, &TTreeViewFormSideToolbar::UseSubtreeOptionsNotify);
  On(f->UseGroupOptionsCheckBx, &QCheckBox::toggled, &TTreeViewFormSideToolbar::UseGroupOptionsNotify);
}

void TTreeViewFormSideToolbar::WireCaptionComputeAndGeneDups() {
  TCaptionFrame* c = CaptionFrame;
  // Set before the signal is connected, so this starting value does not run CaptionNotify.
  SetCheck(c->DisplayCaptionCheckBox, true);
  On(c->DisplayCaptionCheckBox, &QCheckBox::toggled, &TTreeViewFormSideToolbar::CaptionNotify);
  // The caption has a check box in two frames; both run the same handler, which keeps them equal.
  On(CommonlyUsedToolsFrame->CaptionChbox, &QCheckBox::toggled, &TTreeViewFormSideToolbar::CaptionNotify);
  Row(c, "CaptionZoomInAction", c->ZoomInLabel);
  Row(c, "CaptionZoomOutAction", c->ZoomOutLabel);
  Row(c, "CaptionPrintAction", c->PrintLabel);
  Row(c, "CaptionCopyToClipboardAction", c->ClipboardLabel);
  Row(c, "CaptionSaveToTextAction", c->SaveToTextLabel);
  Row(c, "CaptionShowInNewWindowAction", c->ShowInNewWindowLabel);
  TComputeFrame* k = ComputeFrame;
  k->ComputeVaduzazeBtn->setDefaultAction(FForm.Action("ActionRizivoz"));
  // The & in an action's text marks its shortcut letter in menus. A plain label would print it, so
  // "&Compute" has to become "Compute".
  k->OperationLabel->setText(FForm.Action("ActionRizivoz")->text().remove(QLatin1Char('&')));
  On(k->ConsensusTreeBtn, &QToolButton::clicked, &TTreeViewFormSideToolbar::ConsensusNotify);
  On(k->CondensedTreeBtn, &QToolButton::clicked, &TTreeViewFormSideToolbar::CondensedNotify);
  // A cutoff is applied when editing ends, not for each digit: typing 50 must not first apply a
  // cutoff of 5.
  On(k->ConsensusTreeCutoffSpinEdit, &QSpinBox::editingFinished,
     &TTreeViewFormSideToolbar::ConsensusCutoffNotify);
  On(k->CondensedTreeCutoffSpinEdit, &QSpinBox::editingFinished,
     &TTreeViewFormSideToolbar::ConsensusCutoffNotify);
  for (QSpinBox* cut : {k->ConsensusTreeCutoffSpinEdit, k->CondensedTreeCutoffSpinEdit})
    cut->setRange(1, 100);
  TGeneDuplicationsFrame* g = GeneDuplicationsFrame;
  TDivergenceTimesFrame* d = DivergenceTimesFrame;
  CheckBoxRuns(d->DivTimesDisplayCheckBx, "ActionDisplayDivergenceTimes");
  CheckBoxRuns(d->HideOverlappingDivTimesCheckBx, "ActionHideOverlappingDivTimes");
  connect(d->FontBtn, &QPushButton::clicked, FForm.Action("ActionTimesFont"), &QAction::trigger);
  On(d->DivTimesFontSizeSpinEdit, &QSpinBox::valueChanged, &TTreeViewFormSideToolbar::DivTimesFontSizeNotify);
  On(d->DivTimesPrecisionSpinEdit, &QSpinBox::valueChanged,
     &TTreeViewFormSideToolbar::DivTimesPrecisionNotify);
  On(d->ShowNodeHeightErrBarsCheckBx, &QCheckBox::toggled, &TTreeViewFormSideToolbar::ErrorBarsNotify);
  CheckBoxRuns(g->ShowGeneDupsChbx, "ActionDisplayGeneDupMarkers");
  CheckBoxRuns(g->ShowSpeciationsChbx, "ActionDisplaySpeciationMarkers");
}

// Lets a check box stand for a checkable action. The name is kept as a pointer and looked up at
// each toggle, so it must be a string that lives as long as the connection, such as a literal.
void TTreeViewFormSideToolbar::CheckBoxRuns(QCheckBox* box, const char* action) {
  connect(box, &QCheckBox::toggled, this, [this, action](bool on) {
    if (IsSideToolbarLocked()) return;
    QAction* a = FForm.Action(action);
    // trigger flips the action, so it runs only when the two differ. If the action were already
    // on, triggering it for a box just switched on would turn it off.
    if (a->isChecked() != on) a->trigger();
  });
}

// Looks up an action and, the first time it is asked for, starts watching it, so that a change
// made elsewhere in the window also refreshes the bar.
QAction* TTreeViewFormSideToolbar::FollowedAction(const char* name) {
  QAction* a = FForm.Action(name);
  // UpdateSideToolbar calls this at every run. insert reports true only for a new entry; without
  // that test each run would add another connection and each change would cause more and more
  // calls.
  if (FFollowed.insert(a).second) {
    connect(a, &QAction::changed, this, [this] { FollowBox(TBoxChange::Options); });
    // The entry is erased with its action. A later action created at the same address would
    // otherwise be taken for one already watched.
    connect(a, &QObject::destroyed, this, [this, a] { FFollowed.erase(a); });
  }
  return a;
}

void TTreeViewFormSideToolbar::FollowBox(TBoxChange what) {
  // What the update itself changes is already shown.
  if (FFollowing) return;
  // The update runs once the change under way is complete, and once for any number of changes before it.
  const bool scheduled = FPendingOptions || FPendingInfo;
  (what == TBoxChange::Options ? FPendingOptions : FPendingInfo) = true;
  // A timer call is already waiting and will read the flags when it runs, so this change is
  // covered: an Info change followed by two Options changes gives one run, with the options flag
  // set.
  if (scheduled) return;
  // A delay of 0 puts the work behind the current event. As this is the context object, the call
  // is dropped if the toolbar is destroyed first.
  QTimer::singleShot(0, this, [this] {
    const bool options = FPendingOptions;
    // Both flags are cleared before the work starts, so the next change after this run finds
    // nothing scheduled and sets a new timer.
    FPendingOptions = FPendingInfo = false;
    FFollowing = true;
    // Clears FFollowing on the way out even when the update throws; if it stayed set, FollowBox
    // would ignore every later change.
    struct TDone {
      bool& Flag;
      ~TDone() { Flag = false; }
    } done{FFollowing};
    // A change of kind Options reloads the whole bar, while an Info change refreshes just the
    // tables.
    if (options) UpdateSideToolbar();
    RefreshInfoTables();
  });
}

// The times controls act only on a time tree.
void TTreeViewFormSideToolbar::DivTimesFontSizeNotify(QObject* sender) {
  // The lock test that opens most handlers: while box values are being loaded into the controls, a
  // control's signal must not be written back to the box.
  if (IsSideToolbarLocked()) return;
  QSpinBox* s = AsSpinEdit(sender);
  if (!Box().GetIsTimes()) return;
  Box().TimesFont.Size = s->value();
  Repaint();
}

void TTreeViewFormSideToolbar::DivTimesPrecisionNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  QSpinBox* s = AsSpinEdit(sender);
  if (!Box().GetIsTimes()) return;
  Box().DivTimeDecimals = s->value();
  Repaint();
  // The number of decimals shows in the information tables too, so they are refreshed along with
  // the drawing.
  RefreshInfoTables();
}

void TTreeViewFormSideToolbar::ErrorBarsNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  QCheckBox* c = AsCheckBox(sender);
  if (!Box().GetIsTimes()) return;
  Box().ShowHeightErrBar = c->isChecked();
  Rebuild();
  FForm.UpdateCaption();
}

void TTreeViewFormSideToolbar::UseSubtreeOptionsNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().SetUseSubtreeAttrib(AsCheckBox(sender)->isChecked());
  Repaint();
}

void TTreeViewFormSideToolbar::UseGroupOptionsNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().SetUseGroupAttrib(AsCheckBox(sender)->isChecked());
  Rebuild();
}

// Shows or hides the caption dock and then sets both caption check boxes to the same state.
// Without a dock, switching on changes just the check boxes.
void TTreeViewFormSideToolbar::CaptionNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const bool on = AsCheckBox(sender)->isChecked();
  QDockWidget* dock = FForm.CaptionDock();
  if (on && dock && dock->isHidden()) {
    FForm.CaptionDockInTEActionExecute();
    // The quick check box opens the detailed frame. When the change comes from the check box
    // inside that frame, the user is already there.
    if (sender == CommonlyUsedToolsFrame->CaptionChbox) ExpandFrame(CaptionFrame);
  } else if (!on) {
    FForm.CaptionHideActionExecute();
    CollapseFrame(CaptionFrame);
  }
  // One of the two boxes is not the sender, and setting it would otherwise call this handler
  // again.
  const TSideToolbarGuard hold(FLock);
  SetCheck(CommonlyUsedToolsFrame->CaptionChbox, on);
  SetCheck(CaptionFrame->DisplayCaptionCheckBox, on);
}

void TTreeViewFormSideToolbar::ConsensusNotify(QObject*) {
  FForm.Action("ActionConsensus")->trigger();
}

void TTreeViewFormSideToolbar::CondensedNotify(QObject*) {
  FForm.Action("ActionCondensed")->trigger();
}

void TTreeViewFormSideToolbar::ConsensusCutoffNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  // Called for its check alone: it throws when the sender is not a spin edit. The values come from
  // both cutoff controls below, since the host takes the pair together whichever was edited.
  AsSpinEdit(sender);
  FForm.ApplyConsensusCondense(ComputeFrame->ConsensusTreeCutoffSpinEdit->value(),
                               ComputeFrame->CondensedTreeCutoffSpinEdit->value());
}

// ---- Accordion ----

std::vector<TCollapsibleFrame*> TTreeViewFormSideToolbar::Frames() const {
  // The same order as ArrangeFrames uses when the ancestors frame stands third.
  return {CommonlyUsedToolsFrame, DivergenceTimesFrame,  AncestorsFrame,      TreeOptionsFrame,
          BranchLengthsFrame,     NodeStatsFrame,        SubtreeFrame,        BootstrapFrame,
          DistanceScaleFrame,     LayoutFrame,           TaxaNamesFrame,      MultiTreesFrame,
          CollapseNodesFrame,     GeneDuplicationsFrame, ComputeFrame,        CaptionFrame,
          SubtreeBranchesFrame,   SubtreeBracketFrame,   SubtreeCaptionFrame, SubtreeImageFrame,
          SubtreeCompressFrame,   SubtreeMarkersFrame};
}

void TTreeViewFormSideToolbar::FrameExpandingNotify(QWidget* frame) {
  CollapseOtherFrames(frame);
}

void TTreeViewFormSideToolbar::CollapseOtherFrames(QWidget* except) {
  // CommonlyUsedToolsFrame is absent on purpose of the accordion: it keeps its state while the
  // other frames take turns.
  const std::vector<TCollapsibleFrame*> order{
      CollapseNodesFrame,   GeneDuplicationsFrame, CaptionFrame,         MultiTreesFrame,
      DivergenceTimesFrame, TaxaNamesFrame,        BranchLengthsFrame,   DistanceScaleFrame,
      NodeStatsFrame,       BootstrapFrame,        LayoutFrame,          SubtreeFrame,
      ComputeFrame,         AncestorsFrame,        TreeOptionsFrame,     SubtreeBranchesFrame,
      SubtreeBracketFrame,  SubtreeCaptionFrame,   SubtreeCompressFrame, SubtreeMarkersFrame,
      SubtreeImageFrame};
  // ToggleFrame flips a frame, so the test for an expanded one keeps this loop from opening any.
  for (TCollapsibleFrame* f : order)
    if (f && f != except && f->IsExpanded()) FUtils->ToggleFrame(f);
}

// Passing nullptr spares no listed frame, so the target is closed too if it was open, and the
// toggle below opens it again. Whatever its state before, a listed frame ends up open and alone
// beside the quick tools.
void TTreeViewFormSideToolbar::ExpandFrame(QWidget* frame) {
  CollapseOtherFrames(nullptr);
  auto* f = dynamic_cast<TCollapsibleFrame*>(frame);
  if (f && !f->IsExpanded()) FUtils->ToggleFrame(f);
}

// Does nothing for null, for a widget that is not a frame, or for a frame that is already closed.
void TTreeViewFormSideToolbar::CollapseFrame(QWidget* frame) {
  auto* f = dynamic_cast<TCollapsibleFrame*>(frame);
  if (f && f->IsExpanded()) FUtils->ToggleFrame(f);
}

// ---- Small services ----

TTreeBox& TTreeViewFormSideToolbar::Box() const {
  // Needs a current box, as the pointer is used without a test. Callers that may run without one
  // check CurrentTreeBox first, as UpdateSideToolbar does.
  return *FForm.CurrentTreeBox();
}

// The boxes that settings for the whole window go to. The original and bootstrap boxes always
// exist but may be empty, and the other two may be null. The first three count when they hold a
// tree, the custom one when it holds taxa.
std::vector<TTreeBox*> TTreeViewFormSideToolbar::AllBoxes() const {
  std::vector<TTreeBox*> out;
  for (TTreeBox* b : {&FForm.OriTreeBox(), &FForm.BootTreeBox(), FForm.RizIvozTreeBox()})
    if (b && b->NoOfTrees() > 0) out.push_back(b);
  if (TTreeBox* c = static_cast<TTreeBox*>(FForm.CustomVaduzazeBox()); c && c->NoOfOTUs() > 0)
    out.push_back(c);
  return out;
}

void TTreeViewFormSideToolbar::Repaint() {
  FForm.RepaintCurrentBox();
}

// Builds the current box only. Other boxes that were given the same setting are not rebuilt here.
void TTreeViewFormSideToolbar::Rebuild() {
  Box().BuildTree();
  Repaint();
}

// ---- Taxon names ----

void TTreeViewFormSideToolbar::ShowTaxaNamesNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().SetShowOTUName(AsCheckBox(sender)->isChecked());
  SyncTaxaNameDisplay();
}

// Copies the name setting of the current box to the three standard boxes. Unlike AllBoxes it
// includes empty ones, so a box that gets its trees later already has the setting.
void TTreeViewFormSideToolbar::SyncTaxaNameDisplay() {
  const bool names = Box().ShowOTUName();
  for (TTreeBox* b : {&FForm.OriTreeBox(), &FForm.BootTreeBox(), FForm.RizIvozTreeBox()}) {
    if (!b) continue;
    // Species names go off first when taxon names are switched on, so the two do not show
    // together. Switching taxon names off does not bring species names back.
    if (names) b->SetShowSpeciesName(false);
    b->SetShowOTUName(names);
  }
  Repaint();
  const TSideToolbarGuard hold(FLock);
  SetCheck(TaxaNamesFrame->ShowTaxaNamesCheckBx, names);
}

void TTreeViewFormSideToolbar::HideOverlappingTaxaNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const bool on = AsCheckBox(sender)->isChecked();
  QAction* a = FForm.Action("ActionHideOverlappingTaxa");
  // Without the blocker, setChecked would report the change and could run the window's own
  // handling of this action on top of the lines below.
  const QSignalBlocker block(a);
  a->setChecked(on);
  Box().HideOverlappingTaxa = on;
  Repaint();
}

void TTreeViewFormSideToolbar::ShowTaxonMarkersNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().SetShowOTUMarker(AsCheckBox(sender)->isChecked());
  SyncTaxonMarkers();
}

void TTreeViewFormSideToolbar::SyncTaxonMarkers() {
  const bool on = FForm.OriTreeBox().ShowOTUMarker();
  if (FForm.BootTreeBox().NoOfTrees() > 0) FForm.BootTreeBox().SetShowOTUMarker(on);
  if (FForm.RizIvozTreeBox() && FForm.RizIvozTreeBox()->NoOfTrees() > 0)
    FForm.RizIvozTreeBox()->SetShowOTUMarker(on);
  Repaint();
  QAction* a = FForm.Action("ActionMarkerDisplay");
  const QSignalBlocker block(a);
  a->setChecked(Box().ShowOTUMarker());
  const TSideToolbarGuard hold(FLock);
  SetCheck(TaxaNamesFrame->ShowNodeMarkersCheckBx, Box().ShowOTUMarker());
}

void TTreeViewFormSideToolbar::ArrangeTaxaNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  QRadioButton* r = AsRadioButton(sender);
  const char* action = r == TaxaNamesFrame->BalancedShapeRadioBtn ? "ActionBalancedTree"
                       : r == TaxaNamesFrame->InputOrderRadioBtn  ? "ActionInputOrderTree"
                                                                  : nullptr;
  // Either arrangement button gives an action name; anything else is a wiring mistake and is
  // reported by On-style handlers as an exception.
  if (!action) throw EKestError("invalid message sender in ArrangeTaxaNotify");
  // Held while the action runs, so that updates it causes do not come back through these radio
  // buttons.
  const TSideToolbarGuard hold(FLock);
  QAction* a = FForm.Action(action);
  if (!a->isChecked()) a->trigger();
}

void TTreeViewFormSideToolbar::TaxaFontSizeNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const int size = AsSpinEdit(sender)->value();
  for (TTreeBox* box : AllBoxes()) {
    // The old font is copied before anything changes, because it decides which groups and subtrees
    // followed the default. With a default of 10, a group in that font goes to 12 with it, while a
    // group set to 14 keeps its 14.
    const TTreeFont old = box->OTUFont;
    for (int i = 0; i < box->GroupAttribList().Count(); ++i)
      if (box->GroupAttribList().SameFont(i, old)) box->GroupAttribList().Items(i)->Font.Size = size;
    TNodeAttribList& subtrees = box->SubtreeAttribList();
    // Starts at 1 because entry 0 gets the new size below whether or not its font matched.
    for (int i = 1; i < subtrees.Count(); ++i)
      if (subtrees.SameFont(i, old)) subtrees.Items(i)->Font.Size = size;
    if (subtrees.Count() > 0) subtrees.Items(0)->Font.Size = size;
    TTreeFont f = old;
    f.Size = size;
    box->SetOTUFont(f);
  }
  FForm.SetOtuFontSize(size);
  // The other boxes now have the new font too, but just the current one is built and drawn.
  Rebuild();
}

// ---- Branch lengths ----

void TTreeViewFormSideToolbar::BranchLengthsNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const bool on = AsCheckBox(sender)->isChecked();
  Box().SetShowBLen(on);
  Repaint();
  QAction* a = FForm.Action("ActionBranchLengthDisplay");
  // The action is brought in line without reporting it, as the box has already been changed above.
  const QSignalBlocker block(a);
  a->setChecked(on);
  FForm.UpdateCaption();
  if (on && sender == CommonlyUsedToolsFrame->BranchLengthsChbox)
    ExpandFrame(BranchLengthsFrame);
  else
    CollapseFrame(BranchLengthsFrame);
  const TSideToolbarGuard hold(FLock);
  SetCheck(CommonlyUsedToolsFrame->BranchLengthsChbox, on);
  SetCheck(BranchLengthsFrame->BLensCheckBx, on);
}

void TTreeViewFormSideToolbar::BLensHideIfShorterValueNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  QDoubleSpinBox* s = AsFloatSpinEdit(sender);
  // While hiding is off, a new limit is left in the spin edit; BLensHideIfShorterNotify reads it
  // when hiding is switched on.
  if (!BranchLengthsFrame->BLensHideIfShorterCheckBx->isChecked()) return;
  Box().SetBLenCutoff(s->value());
  Repaint();
}

void TTreeViewFormSideToolbar::BLensHideIfShorterNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const bool on = AsCheckBox(sender)->isChecked();
  // Off is stored as a cutoff equal to the shortest branch, below which nothing lies.
  // UpdateSideToolbar reads it back the same way: with a shortest branch of 0.01, a cutoff of 0.01
  // shows the check box off and 0.05 shows it on.
  Box().SetBLenCutoff(on ? BranchLengthsFrame->BLensHideIfShorterSpinEdit->value()
                         : Box().GetMinBranchLength());
  Repaint();
}

void TTreeViewFormSideToolbar::BLensPrecisionNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().BLenDecimals = AsSpinEdit(sender)->value();
  Repaint();
}

void TTreeViewFormSideToolbar::BLensFontSizeNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().BLenFont.Size = AsSpinEdit(sender)->value();
  Repaint();
}

void TTreeViewFormSideToolbar::BLensPlacementNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  // The index is used as the enum value, so the entries of the list must stand in the enum's
  // order. An index of -1, when nothing is selected, becomes 0.
  Box().BLenPosition = static_cast<TBranchInfoPosition>(std::max(0, AsComboBox(sender)->currentIndex()));
  Repaint();
}

void TTreeViewFormSideToolbar::BranchLineWidthNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  // Entry 0 stands for a width of 1, so the third entry gives 3. UpdateSideToolbar subtracts the 1
  // again.
  SetBranchLineWidth(AsComboBox(sender)->currentIndex() + 1);
}

void TTreeViewFormSideToolbar::SetBranchLineWidth(int width) {
  TTreeBox& b = Box();
  // Read before any change, to find the groups and subtrees that still had the default width.
  // Going from 1 to 3, those at 1 follow and one set to 2 stays at 2. Entry 0 of the subtree list
  // takes the new width in any case.
  const int old = b.BranchPen.Width;
  for (int i = 0; i < b.GroupAttribList().Count(); ++i)
    if (b.GroupAttribList().Items(i)->LinePen.Width == old)
      b.GroupAttribList().Items(i)->LinePen.Width = width;
  TNodeAttribList& subtrees = b.SubtreeAttribList();
  for (int i = 1; i < subtrees.Count(); ++i)
    if (subtrees.Items(i)->LinePen.Width == old) subtrees.Items(i)->LinePen.Width = width;
  b.BranchPen.Width = width;
  if (subtrees.Count() > 0) subtrees.Items(0)->LinePen.Width = width;
  Repaint();
}

// ---- Statistics ----

void TTreeViewFormSideToolbar::ShowStatsNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const bool on = AsCheckBox(sender)->isChecked();
  {
    // The hold covers the setters of the box, which may report changes while the switches are half
    // set. SyncStatsDisplay then brings the controls in line.
    const TSideToolbarGuard hold(FLock);
    TTreeBox& b = Box();
    if (sender == BootstrapFrame->ShowStatsCheckBx) {
      const QString type = BootstrapFrame->GetStatType();
      // Both calls are made each time, so switching the check box off clears both displays, and a
      // type of neither name leaves both off.
      b.SetShowStats(on && type == QLatin1String("Frequency"));
      b.SetShowStatsRange(on && type == QLatin1String("Range"));
    } else {
      const QString type = NodeStatsFrame->GetStatType();
      b.SetShowDataCoverage(on && type == QLatin1String("Site Coverage"));
      b.SetShowNodeIds(on && type == QLatin1String("Node IDs"));
    }
  }
  SyncStatsDisplay();
}

void TTreeViewFormSideToolbar::StatTypeNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  QComboBox* list = AsComboBox(sender);
  const QString type = SelectedKind(list);
  {
    const TSideToolbarGuard hold(FLock);
    TTreeBox& b = Box();
    if (list == NodeStatsFrame->StatTypeComboBox) {
      // Choosing a type also switches it on. Choosing "nothing" sets no switch, so
      // SyncStatsDisplay finds the old one still on and puts its name back in the list.
      if (type == QLatin1String("Node IDs")) b.SetShowNodeIds(true);
      if (type == QLatin1String("Site Coverage")) b.SetShowDataCoverage(true);
    } else {
      if (type == QLatin1String("Frequency")) b.SetShowStats(true);
      if (type == QLatin1String("Range")) b.SetShowStatsRange(true);
    }
  }
  SyncStatsDisplay();
}

// Brings the four switches of the box, both statistics frames, the quick radio buttons and the
// actions to one common choice. Frequency comes before range, then node IDs, then site coverage.
void TTreeViewFormSideToolbar::SyncStatsDisplay() {
  TTreeBox& b = Box();
  const TSideToolbarGuard hold(FLock);
  // The first switch on wins; the setters of the box already keep them exclusive.
  const bool stats = b.ShowStats(), range = !stats && b.ShowStatsRange();
  const bool ids = !stats && !range && b.ShowNodeIds();
  const bool coverage = !stats && !range && !ids && b.ShowDataCoverage();
  // The wanted switch is set first and the others are cleared after it. If node IDs and coverage
  // were both on, IDs stay and coverage goes off.
  if (stats) b.SetShowStats(true);
  if (range) b.SetShowStatsRange(true);
  if (ids) b.SetShowNodeIds(true);
  if (coverage) b.SetShowDataCoverage(true);
  if (!stats) b.SetShowStats(false);
  if (!range) b.SetShowStatsRange(false);
  if (!ids) b.SetShowNodeIds(false);
  if (!coverage) b.SetShowDataCoverage(false);
  BootstrapFrame->SelectStatType(stats   ? QStringLiteral("Frequency")
                                 : range ? QStringLiteral("Range")
                                         : "nothing");
  NodeStatsFrame->SelectStatType(ids        ? QStringLiteral("Node IDs")
                                 : coverage ? QStringLiteral("Site Coverage")
                                            : QStringLiteral("nothing"));
  TCommonlyUsedToolsFrame* q = CommonlyUsedToolsFrame;
  // The bootstrap button stands for both frequency and range; which of the two is shown can be
  // seen in BootstrapFrame.
  SetCheck(stats || range ? q->BootstrapsRadioBtn
           : ids          ? q->NodeIdsRadioBtn
           : coverage     ? q->SiteCoverageRadioBtn
                          : q->NoneRadioButton,
           true);
  // The cutoff controls are usable for frequencies alone and are greyed out for a range.
  BootstrapFrame->StatsHideIfLowerThanCheckBx->setEnabled(stats);
  BootstrapFrame->StatsHideIfLowerThanSpinEdit->setEnabled(stats);
  // The actions are changed with their signals blocked, so their own handlers do not run for a
  // state that the box already has.
  auto check = [this](const char* name, bool on) {
    QAction* a = FForm.Action(name);
    const QSignalBlocker block(a);
    a->setChecked(on);
  };
  check("ActionBranchInfoDisplay", stats);
  check("ActionStatsRangeDisplay", range);
  check("ActionNodeIdsDisplay", ids);
  check("ActionDataCoverageDisplay", coverage);
  SetCheck(BootstrapFrame->ShowStatsCheckBx, stats || range);
  SetCheck(NodeStatsFrame->ShowStatsCheckBx, ids || coverage);
  Repaint();
  FForm.UpdateCaption();
}

void TTreeViewFormSideToolbar::StatsPlacementNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().StatsPosition = static_cast<TBranchInfoPosition>(std::max(0, AsComboBox(sender)->currentIndex()));
  Repaint();
}

void TTreeViewFormSideToolbar::StatsFontSizeNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().StatsFont.Size = AsSpinEdit(sender)->value();
  Repaint();
}

void TTreeViewFormSideToolbar::StatsHideIfLowerNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const bool on = AsCheckBox(sender)->isChecked();
  // A cutoff of 0 means no hiding, and UpdateSideToolbar shows the check box as on just for a
  // cutoff above 0.
  Box().SetStatsCutoff(on ? BootstrapFrame->StatsHideIfLowerThanSpinEdit->value() : 0);
  Repaint();
}

void TTreeViewFormSideToolbar::StatsHideIfLowerValueNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  QSpinBox* s = AsSpinEdit(sender);
  if (!BootstrapFrame->StatsHideIfLowerThanCheckBx->isChecked()) return;
  Box().SetStatsCutoff(s->value());
  Repaint();
}

void TTreeViewFormSideToolbar::StatsHorizDistanceNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().StatsOffset.x = AsSpinEdit(sender)->value();
  Repaint();
}

void TTreeViewFormSideToolbar::StatsVertDistanceNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().StatsOffset.y = AsSpinEdit(sender)->value();
  Repaint();
}

void TTreeViewFormSideToolbar::DisplayNodeLabelsNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const bool on = AsCheckBox(sender)->isChecked();
  const TSideToolbarGuard hold(FLock);
  // Internal node names are separate from the four statistics, so SyncStatsDisplay is not needed.
  Box().ShowInternalNodeNames = on;
  Repaint();
}

void TTreeViewFormSideToolbar::StatsRadioNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  TCommonlyUsedToolsFrame* q = CommonlyUsedToolsFrame;
  // An unknown button is reported and nothing is changed, so the box and the frames keep their
  // state.
  if (!q->IsStatsRadioButton(sender)) {
    UI().ShowMessage("Developer error - missing handler for radio button notify event");
    return;
  }
  if (sender == q->NodeIdsRadioBtn || sender == q->SiteCoverageRadioBtn)
    ExpandFrame(NodeStatsFrame);
  else
    CollapseFrame(NodeStatsFrame);
  // ExpandFrame also closes NodeStatsFrame, and choosing a node statistic above closes
  // BootstrapFrame in the same way.
  if (sender == q->BootstrapsRadioBtn) ExpandFrame(BootstrapFrame);
  if (sender == q->NoneRadioButton) CollapseFrame(BootstrapFrame);
  {
    const TSideToolbarGuard hold(FLock);
    TTreeBox& b = Box();
    // All four are cleared first because SyncStatsDisplay keeps the first switch it finds on: a
    // leftover frequency switch would win over node IDs. For the None button they simply stay off.
    b.SetShowStats(false);
    b.SetShowStatsRange(false);
    b.SetShowNodeIds(false);
    b.SetShowDataCoverage(false);
    // The quick button selects frequencies; a range has to be chosen in the list of
    // BootstrapFrame.
    if (sender == q->BootstrapsRadioBtn) b.SetShowStats(true);
    if (sender == q->NodeIdsRadioBtn) b.SetShowNodeIds(true);
    if (sender == q->SiteCoverageRadioBtn) b.SetShowDataCoverage(true);
  }
  SyncStatsDisplay();
}

// ---- Scale bar ----

void TTreeViewFormSideToolbar::DistanceScaleNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const bool on = AsCheckBox(sender)->isChecked();
  Box().ShowScale = on;
  Repaint();
  if (on && sender == CommonlyUsedToolsFrame->ScaleBarChbox) ExpandFrame(DistanceScaleFrame);
  const TSideToolbarGuard hold(FLock);
  // Sets the check box that was not the sender, so the detailed frame and the quick tools agree.
  SetCheck(sender == CommonlyUsedToolsFrame->ScaleBarChbox
               ? static_cast<QAbstractButton*>(DistanceScaleFrame->DistanceScaleCheckBx)
               : CommonlyUsedToolsFrame->ScaleBarChbox,
           on);
}

// The one quick check box serves both scales: the time scale while a time tree is current,
// otherwise the distance scale.
void TTreeViewFormSideToolbar::ScaleBarNotify(QObject* sender) {
  if (ActiveTimeBox())
    TimescaleNotify(sender);
  else
    DistanceScaleNotify(sender);
}

// Gives the current box if it is one of the two that can show a time scale, else null. The
// handlers for the time scale depend on this null to leave distance trees alone.
TTreeBox* TTreeViewFormSideToolbar::ActiveTimeBox() const {
  TTreeBox* b = FForm.CurrentTreeBox();
  if (b && (b == FForm.RizIvozTreeBox() || b == static_cast<TTreeBox*>(FForm.CustomVaduzazeBox()))) return b;
  return nullptr;
}

void TTreeViewFormSideToolbar::TimescaleNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const bool on = AsCheckBox(sender)->isChecked();
  TTreeBox* time = ActiveTimeBox();
  if (time) {
    time->ShowTimeScale = on;
    // For dated samples the second switch is kept equal to the first.
    if (time == FForm.RizIvozTreeBox() && time->SamplingTimeMode) time->ShowSamplingTimeScale = on;
    Repaint();
  }
  QCheckBox* quick = CommonlyUsedToolsFrame->ScaleBarChbox;
  if (on && sender == quick) {
    ExpandFrame(DistanceScaleFrame);
    if (time)
      DistanceScaleFrame->ShowTimescale();
    else
      DistanceScaleFrame->ShowDistanceScale();
  } else {
    CollapseFrame(DistanceScaleFrame);
  }
  const TSideToolbarGuard hold(FLock);
  // Which detailed check box belongs to the quick one depends on the current box, as in
  // ScaleBarNotify.
  QCheckBox* detail = time ? DistanceScaleFrame->TimescaleCheckBx : DistanceScaleFrame->DistanceScaleCheckBx;
  // The sender already shows the new state, so just the other one is set.
  for (QCheckBox* c : {detail, quick})
    if (c != sender) SetCheck(c, on);
}

void TTreeViewFormSideToolbar::TimescaleLineWidthNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const int width = AsComboBox(sender)->currentIndex() + 1;
  if (TTreeBox* time = ActiveTimeBox()) {
    time->ScalePen.Width = width;
    Repaint();
  }
}

void TTreeViewFormSideToolbar::TimescaleFontSizeNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const int size = AsSpinEdit(sender)->value();
  TTreeBox* time = ActiveTimeBox();
  if (!time) return;
  time->ScaleFont.Size = size;
  // The font size of the scale affects the layout: a circular tree is rebuilt, while for the other
  // styles working out the size again is enough.
  if (time->TreeStyle() == tsCircle) {
    Rebuild();
  } else {
    time->SetTreeSize();
    Repaint();
  }
}

void TTreeViewFormSideToolbar::TimescaleCaptionNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const std::string text = AsEdit(sender)->text().toStdString();
  if (TTreeBox* time = ActiveTimeBox()) {
    time->TimeScaleCaption = text;
    Repaint();
  }
}

void TTreeViewFormSideToolbar::TimescaleMinorTickNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const double v = AsFloatSpinEdit(sender)->value();
  if (TTreeBox* time = ActiveTimeBox()) {
    time->TimeTickStep = v;
    Repaint();
  }
}

void TTreeViewFormSideToolbar::TimescaleMajorTickNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  double v = AsFloatSpinEdit(sender)->value();
  TTreeBox* time = ActiveTimeBox();
  if (!time) return;
  // Dated tips count back from the latest sample: the tick is kept negative.
  if (time == FForm.RizIvozTreeBox() && time->SamplingTimeMode) v = -v;
  // The tick is passed as text with two decimals. For dated samples 5 becomes "-5.00", and
  // UpdateSideToolbar drops the sign again for the spin edit.
  time->SetTimeText(Format("%.2f", v));
  Repaint();
}

void TTreeViewFormSideToolbar::TimescalePrecisionNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const int v = AsSpinEdit(sender)->value();
  TTreeBox* time = FForm.RizIvozTreeBox();
  if (!time) return;
  time->ScaleDecimals = v;
  // The tick keeps its value; it is set again so that the setter runs with the new number of
  // decimals.
  time->SetScaleTick(time->ScaleTick);
  // This setting belongs to one particular box even while another is shown, so a repaint is needed
  // just when that box is current.
  if (time == FForm.CurrentTreeBox()) Repaint();
}

void TTreeViewFormSideToolbar::DistScaleLengthChangeNotify(QObject* sender) {
  // Typed digits wait for the end of editing: the spin edit reports no keystrokes.
  DistScaleLengthNotify(sender);
}

void TTreeViewFormSideToolbar::DistScaleFontSizeNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().ScaleFont.Size = AsSpinEdit(sender)->value();
  if (Box().TreeStyle() == tsCircle) {
    Rebuild();
  } else {
    Box().SetTreeSize();
    Repaint();
  }
}

void TTreeViewFormSideToolbar::DistScaleCaptionNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().ScaleCaption = AsEdit(sender)->text().toStdString();
  Repaint();
}

void TTreeViewFormSideToolbar::DistScaleTickIntervalNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().ScaleTickStep = AsSpinEdit(sender)->value();
  Repaint();
}

void TTreeViewFormSideToolbar::DistScaleLengthNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const double v = AsFloatSpinEdit(sender)->value();
  // The same edit can arrive through both editingFinished and valueChanged; this test makes the
  // second one a no-op.
  if (v == Box().ScaleTick) return;
  Box().SetScaleTick(v);
  Repaint();
}

void TTreeViewFormSideToolbar::ScaleLineWidthNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  Box().ScalePen.Width = AsComboBox(sender)->currentIndex() + 1;
  Repaint();
}

void TTreeViewFormSideToolbar::DistScalePrecisionNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  const int v = AsSpinEdit(sender)->value();
  const TSideToolbarGuard hold(FLock);
  // setDecimals also rounds the value held by the spin edit: 0.126 at two decimals becomes 0.13.
  // Lock and Quietly keep that rounded value from being written to the box as a new tick. The spin
  // edit shows at most 8 decimals, while the box gets the full number below.
  Quietly(DistanceScaleFrame->DistScaleLengthSpinEdit,
          [v](QDoubleSpinBox* s) { s->setDecimals(std::min(v, 8)); });
  Box().ScaleDecimals = v;
  Box().SetScaleTick(Box().ScaleTick);
  Repaint();
}

// ---- Tree size, fonts and options ----

void TTreeViewFormSideToolbar::TreeSizeUpDownNotify(QObject* sender, bool up) {
  if (IsSideToolbarLocked()) return;
  QSpinBox* s = AsUpDown(sender);
  TTreeBox& b = Box();
  const int step = std::max(1, s->singleStep());
  if (s == CommonlyUsedToolsFrame->TaxonSeparationUpDown) {
    // The step is taken from the box's value, not from the spin box, and stops at 1: from 1 pixel
    // a step down gives 0, which is raised to 1.
    SetTaxonSeparation(std::max(1, b.PixelsPerOTU() + (up ? step : -step)));
  } else {
    int w = b.TreeWidth() + (up ? step : -step);
    // A width that would reach 0 or less goes back to the width of the view, or stays as it was
    // when there is no view.
    if (w <= 0) w = FForm.CurrentTreeView() ? FForm.CurrentTreeView()->width() : b.TreeWidth();
    b.SetTreeWidth(w);
    Rebuild();
    // The width is read back after the build, so the other boxes get what the current box settled
    // on and not the number asked for.
    SetTreeWidthAll(b.TreeWidth());
  }
  UpdateSideToolbar();
}

void TTreeViewFormSideToolbar::TypedSizeNotify(QObject* sender, int value) {
  if (IsSideToolbarLocked()) return;
  QSpinBox* s = AsUpDown(sender);
  TTreeBox& b = Box();
  if (s == CommonlyUsedToolsFrame->FontSizeSpinEdit) {
    ChangeAllFontSizes(std::clamp(value, kMinFontSize, kMaxFontSize));
  } else if (s == CommonlyUsedToolsFrame->TaxonSeparationUpDown) {
    SetTaxonSeparation(std::max(1, value));
  } else if (value > 0) {
    // A typed width of 0 or less is ignored.
    b.SetTreeWidth(value);
    Rebuild();
    SetTreeWidthAll(b.TreeWidth());
  }
  // Runs also when the number was refused or limited, which puts the box's real size back into the
  // spin edit. A typed font size of 200 thus turns into 96.
  UpdateSideToolbar();
}

void TTreeViewFormSideToolbar::FontSizeUpDownNotify(QObject* sender, bool up) {
  if (IsSideToolbarLocked()) return;
  AsUpDown(sender);
  // One point per click in either direction, whatever the step of the control; ChangeAllFontSizes
  // applies the limits.
  ChangeAllFontSizes(Box().OTUFont.Size + (up ? 1 : -1));
  UpdateSideToolbar();
}

void TTreeViewFormSideToolbar::ChangeAllFontSizes(int newSize) {
  // The difference is taken before any font changes, and every font moves by it, so their
  // relations are kept. From 10 to 12 it is 2: a label font of 8 becomes 10 and one of 95 stops at
  // 96. A font that met a limit does not return to its old size on the way back: 96 goes to 94,
  // not 95.
  const int d = newSize - Box().OTUFont.Size;
  auto bump = [d](TTreeFont& f) { f.Size = std::clamp(f.Size + d, kMinFontSize, kMaxFontSize); };
  ITreeExplorerHost& w = FForm;
  w.ChangeWindowFonts(bump);
  for (TTreeBox* box : {&w.OriTreeBox(), &w.BootTreeBox(), w.RizIvozTreeBox()}) {
    if (!box) continue;
    // Changed even for an empty box; the group and subtree fonts below are skipped when the box
    // has no trees.
    bump(box->NodeLabelFont);
    if (box->NoOfTrees() == 0) continue;
    for (TNodeAttribList* list : {&box->GroupAttribList(), &box->SubtreeAttribList()})
      for (int i = 0; i < list->Count(); ++i) {
        TNodeAttrib* a = list->Items(i);
        bump(a->Font);
        // The caption takes the limited size of its entry instead of being moved by the
        // difference.
        a->CaptionFont.Size = a->Font.Size;
      }
  }
  Rebuild();
}

// No lock test is needed here, since WireTreeOptions does not call the track bar handlers while
// the bar is locked.
void TTreeViewFormSideToolbar::TreeWidthTrackNotify(QObject* sender) {
  Box().SetTreeWidth(AsTrackBar(sender)->value());
  Rebuild();
  SetTreeWidthAll(Box().TreeWidth());
}

void TTreeViewFormSideToolbar::TaxonSeparationTrackNotify(QObject* sender) {
  const int p = AsTrackBar(sender)->value();
  // A position of 0 or below would leave no distance between taxa, so 24 pixels are used instead.
  SetTaxonSeparation(p <= 0 ? 24 : p);
}

void TTreeViewFormSideToolbar::StartAngleChangeNotify(QObject* sender) {
  SetStartAngleAll(AsSpinEdit(sender)->value());
}

void TTreeViewFormSideToolbar::RadiusNotify(QObject* sender) {
  SetRadiusAll(AsSpinEdit(sender)->value());
}

void TTreeViewFormSideToolbar::CenterHoleNotify(QObject* sender) {
  SetCenterMarginAll(AsSpinEdit(sender)->value());
}

void TTreeViewFormSideToolbar::HorizNamesNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  SetHorzTaxonNameAll(AsCheckBox(sender)->isChecked());
}

// The current box is set and rebuilt first. The others just receive the value, so the loop skips
// the box already done.
void TTreeViewFormSideToolbar::SetTaxonSeparation(int pixels) {
  Box().SetPixelsPerOTU(pixels);
  TreeOptionsFrame->SetTaxonSeparation(pixels);
  Rebuild();
  for (TTreeBox* b : AllBoxes())
    if (b != &Box()) b->SetPixelsPerOTU(pixels);
}

// Expects the current box to be already built at this width: it passes the number on to the boxes
// and repaints without building.
void TTreeViewFormSideToolbar::SetTreeWidthAll(int pixels) {
  TreeOptionsFrame->UpdateTreeWidth(&Box());
  for (TTreeBox* b : AllBoxes()) b->SetTreeWidth(pixels);
  Repaint();
}

void TTreeViewFormSideToolbar::SetRadiusAll(int pixels) {
  for (TTreeBox* b : AllBoxes()) b->Radius = pixels;
  TreeOptionsFrame->SetRadius(pixels);
  Rebuild();
}

void TTreeViewFormSideToolbar::SetStartAngleAll(int angle) {
  for (TTreeBox* b : AllBoxes()) b->StartAngle = angle;
  TreeOptionsFrame->SetStartAngle(angle);
  Rebuild();
}

void TTreeViewFormSideToolbar::SetCenterMarginAll(int percent) {
  for (TTreeBox* b : AllBoxes()) b->SetCenterMargin(percent);
  TreeOptionsFrame->SetCenterHole(percent);
  Rebuild();
}

// The frame is set as well because two check boxes, on different pages, stand for this one
// setting.
void TTreeViewFormSideToolbar::SetHorzTaxonNameAll(bool on) {
  for (TTreeBox* b : AllBoxes()) b->HorzTaxonName = on;
  TreeOptionsFrame->SetHorizTaxonNames(on);
  Rebuild();
}

void TTreeViewFormSideToolbar::RadiationBranchLengthNotify(QObject* sender) {
  int value = 0;
  // The setting can come from a slider or from a spin edit, so the As functions, which accept one
  // class, do not fit.
  if (auto* track = qobject_cast<QSlider*>(sender))
    value = track->value();
  else if (auto* spin = qobject_cast<QSpinBox*>(sender))
    value = spin->value();
  else
    throw EKestError(std::string("expected a TTrackBar or TSpinEdit but got ") +
                     (sender ? sender->metaObject()->className() : "nil"));
  TTreeBox& b = Box();
  // The page shows the scale in three digits of its unit; a scale at or below 0 would collapse the tree.
  const double unit = b.GetScaleUnit();
  // The control shows the scale times its unit, so with a unit of 100 an entry of 250 means a
  // scale of 2.5. A unit of practically 0 cannot be divided by, and the entry is then used as the
  // scale itself.
  const double scale = std::abs(unit) <= 1e-12 ? value : value / unit;
  if (scale <= 0) return;
  b.SetBLenScale(scale);
  // A new scale changes the drawing only when branch lengths are in use, so otherwise the build is
  // spared.
  if (!b.ShowTopologyOnly() && b.isBranchLength()) Rebuild();
  // Loads the value back from the box, so the control shows the scale the box holds.
  LoadRadiationBranchLength();
  for (TTreeBox* other : AllBoxes())
    if (other != &b) other->SetBLenScale(scale);
}

void TTreeViewFormSideToolbar::SetBranchLengthScaleAll(double scale) {
  for (TTreeBox* b : AllBoxes()) b->SetBLenScale(scale);
  LoadRadiationBranchLength();
  Repaint();
}

void TTreeViewFormSideToolbar::LoadRadiationBranchLength() {
  int position = 0;
  std::string unit;
  const int value = Box().GetScaleInfo(position, unit);
  // The upper limit is the largest of the value, the position and 1, so the control can hold the
  // value and has a range above 0 even when both are 0.
  TreeOptionsFrame->SetRadiationBranchLength(value, std::max({value, position, 1}),
                                             QString::fromStdString(unit));
}

void TTreeViewFormSideToolbar::TreeNumSEditChange(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  QSpinBox* spin = AsSpinEdit(sender);
  // The box counts its trees from 1, as the frame does.
  spin->setEnabled(false);
  // The spin edit is disabled while the new tree is brought up, so the user cannot ask for another
  // in between. The destructor enables it again even if ShowTreeNumber throws.
  struct TEnable {
    QSpinBox* S;
    ~TEnable() { S->setEnabled(true); }
  } enable{spin};
  FForm.ShowTreeNumber(spin->value());
  UpdateSideToolbar();
}

// ---- Toolbar update ----

void TTreeViewFormSideToolbar::UpdateScaleSpinEdits() {
  TTreeBox& b = Box();
  // A tree that cannot show a scale leaves the controls as they are.
  if (!b.CanShowScale()) return;
  double m = b.GetMaxPathLength();
  // Circular trees allow a scale bar up to a tenth longer than the longest path.
  if (b.TreeStyle() == tsCircle) m *= 1.1;
  double step = 1;
  const std::string& text = b.ScaleText;
  // The step matches the last decimal in the scale text: "0.05" has two decimals and gives 0.01,
  // "0.1" gives 0.1. "0.001" would give 0.001 and is raised to 0.01; a text without a point keeps
  // the step of 1.
  if (const size_t dot = text.find('.'); dot != std::string::npos)
    step = std::max(0.01, std::pow(10.0, -static_cast<double>(text.size() - dot - 1)));
  Quietly(DistanceScaleFrame->DistScaleLengthSpinEdit, [&](QDoubleSpinBox* s) {
    // The range comes before the value, because setValue would cut the new tick to the old range.
    s->setRange(0, m);
    s->setSingleStep(step);
    s->setValue(b.ScaleTick);
  });
  // Tick intervals matter for time trees, or when the time scale can be switched on; otherwise
  // that control is left alone.
  if (!b.HeightsAreTimes && !FForm.Action("ToggleTimescaleAction")->isEnabled()) return;
  // Whole tick intervals: the spin edit holds integers.
  const double low = m > 0 ? std::pow(10.0, std::floor(std::log10(m / 100))) : 0;
  // The lowest interval is the power of ten at or below a hundredth of the longest path: 2500
  // gives 25 and thus 10, while 5 gives 0.01, rounded up to 1. For a path of 0 the logarithm is
  // avoided and the limit is 0. Step and upper limit are cut to whole numbers, but not below 1.
  Quietly(DistanceScaleFrame->DistScaleTickIntervalSpinEdit, [&](QSpinBox* s) {
    s->setRange(static_cast<int>(std::ceil(low)), std::max(1, static_cast<int>(b.ScaleTick)));
    s->setSingleStep(std::max(1, static_cast<int>(step)));
    s->setValue(static_cast<int>(b.ScaleTickStep));
  });
}

// The argument is not needed, as the update asks the host for the current box itself.
void TTreeViewFormSideToolbar::CurrentBoxChanged(TTreeBox*) {
  UpdateSideToolbar();
}

// Changes in a box that is not shown can be passed over: its values are loaded when it becomes
// current.
void TTreeViewFormSideToolbar::BoxChanged(TTreeBox& box, TBoxChange what) {
  if (&box == FForm.CurrentTreeBox()) FollowBox(what);
}

// Loads the state of the current box and of the followed actions into all frames. It can be called
// at any time: before the frames are built, or without a current box, it does nothing.
void TTreeViewFormSideToolbar::UpdateSideToolbar() {
  if (!FBuilt || !FForm.CurrentTreeBox()) return;
  TTreeBox& b = Box();
  MultiTreesFrame->setVisible(FForm.OriTreeBox().NoOfTrees() > 1);
  DivergenceTimesFrame->setVisible(FForm.RizIvozTreeBox() && FForm.RizIvozTreeBox()->NoOfTrees() > 0);
  // Painting of the column stops during the update, so the many small changes appear in one go.
  // TRestore switches it on again, also when something below throws.
  FColumn->setUpdatesEnabled(false);
  // Held to the end of the function, so none of the values set below is written back to the box by
  // the handlers.
  const TSideToolbarGuard hold(FLock);
  struct TRestore {
    QWidget* W;
    ~TRestore() { W->setUpdatesEnabled(true); }
  } restore{FColumn};

  // Layout
  const bool equalOk = b.TreeStyle() == tsTraditional && &b != FForm.RizIvozTreeBox() &&
                       !b.ShowTopologyOnly() && !b.HeightsAreTimes;
  // Equal lengths and aligned names can be changed just for a traditional-style tree that shows
  // its branch lengths and is not a time tree. The check marks below still show the box's values
  // when the controls are disabled.
  LayoutFrame->EqualBranchLengthsCheckBox->setEnabled(equalOk);
  LayoutFrame->AlignTaxaNamesCheckBox->setEnabled(equalOk);
  SetCheck(LayoutFrame->EqualBranchLengthsCheckBox, b.EqualBranchLengths);
  SetCheck(LayoutFrame->AlignTaxaNamesCheckBox, b.AlignNames);
  LayoutFrame->SyncTreeStyleButtons();

  // Tree options
  TreeOptionsFrame->SetTaxonSeparation(b.PixelsPerOTU());
  TreeOptionsFrame->UpdateTreeWidth(&b);
  TreeOptionsFrame->SetHorizTaxonNames(b.HorzTaxonName);
  TreeOptionsFrame->SetStartAngle(b.StartAngle);
  TreeOptionsFrame->SetRadius(b.Radius);
  TreeOptionsFrame->SetCenterHole(b.CenterMargin());
  LoadRadiationBranchLength();
  // Page 2 holds the options for the radiation style, page 1 those for the circle, and page 0
  // serves the other styles.
  TreeOptionsFrame->PageControl1->setCurrentIndex(b.TreeStyle() == tsRadiation ? 2
                                                  : b.TreeStyle() == tsCircle  ? 1
                                                                               : 0);

  // Taxon names
  TTaxaNamesFrame* t = TaxaNamesFrame;
  SetSpin(t->TaxaFontSizeSpinEdit, std::abs(b.OTUFont.Size));
  // FollowedAction is used instead of a plain lookup so that the action is watched from the first
  // update on.
  SetRadios({{t->BalancedShapeRadioBtn, FollowedAction("ActionBalancedTree")->isChecked()},
             {t->InputOrderRadioBtn, FollowedAction("ActionInputOrderTree")->isChecked()}});
  SetCheck(t->ShowTaxaNamesCheckBx, b.ShowOTUName());
  SetCheck(t->ShowNodeMarkersCheckBx, b.ShowOTUMarker());
  SetCheck(t->HideOverlappingTaxaCheckBx, b.HideOverlappingTaxa);

  // Branch lengths
  TBranchLengthsFrame* l = BranchLengthsFrame;
  l->setEnabled(FollowedAction("ActionBranchLengthDisplay")->isEnabled());
  SetSpin(l->BlensFontSizeSpinEdit, b.BLenFont.Size);
  SetSpin(l->BLensPrecisionSpinEdit, b.BLenDecimals);
  SetCheck(l->BLensHideIfShorterCheckBx, b.GetMinBranchLength() < b.BLenCutoff());
  Quietly(l->BLensHideIfShorterSpinEdit, [&](QDoubleSpinBox* s) {
    // The range is opened wide before the value is set, since the cutoff may lie outside the
    // limits of the spin edit and would be cut to them.
    s->setRange(-1e300, 1e300);
    s->setValue(b.BLenCutoff());
  });
  SetIndex(l->BLensPlacementComboBx, b.BLenPosition);
  SetCheck(l->BLensCheckBx, b.ShowBLen());
  l->BLensCheckBx->setEnabled(true);
  // The inverse of BranchLineWidthNotify: width 3 selects entry 2, and a width of 0 is shown as
  // the first entry.
  SetIndex(l->LineWidthComboBox, std::max(0, b.BranchPen.Width - 1));

  // Scale bar
  TDistanceScaleFrame* s = DistanceScaleFrame;
  const bool lengths = b.isBranchLength();
  SetCheck(s->DistanceScaleCheckBx, b.ShowScale && lengths);
  s->DistanceScaleCheckBx->setEnabled(lengths);
  SetSpin(s->DistScaleFontSizeSpinEdit, b.ScaleFont.Size);
  SetIndex(s->LineWidthComboBx, b.ScalePen.Width - 1);
  Quietly(s->CaptionEdit, [&](QLineEdit* e) { e->setText(QString::fromStdString(b.ScaleCaption)); });
  SetSpin(s->DistScalePrecisionSpinEdit, FForm.OriTreeBox().ScaleDecimals);
  if (FForm.RizIvozTreeBox()) SetSpin(s->TimescalePrecisionSpinEdit, FForm.RizIvozTreeBox()->ScaleDecimals);
  s->setEnabled(!FForm.WizardMode() && lengths);
  // Limits and steps of the scale are worked out only when the frame can be used, which needs
  // branch lengths and a window not in wizard mode.
  if (s->isEnabled()) UpdateScaleSpinEdits();
  CommonlyUsedToolsFrame->ScaleBarChbox->setEnabled(s->isEnabled());
  SetCheck(s->TimescaleCheckBx, b.ShowTimeScale);
  if (TTreeBox* time = ActiveTimeBox()) {
    SetIndex(s->TimeScaleLineWidthComboBox, time->ScalePen.Width - 1);
    SetSpin(s->TimescaleFontSizeSpinEdit, time->ScaleFont.Size);
    Quietly(s->TimescaleCaptionEdit,
            [&](QLineEdit* e) { e->setText(QString::fromStdString(time->TimeScaleCaption)); });
    Quietly(s->TimescaleMinorTickSpinEdit, [&](QDoubleSpinBox* e) { e->setValue(time->TimeTickStep); });
    // The tick is negative for dated samples, see TimescaleMajorTickNotify, but the control shows
    // its size without the sign.
    Quietly(s->TimeMajorTickSpinEdit, [&](QDoubleSpinBox* e) { e->setValue(std::abs(time->TimeTick)); });
    s->ShowTimescale();
  } else {
    s->ShowDistanceScale();
  }

  // Node and bootstrap frames
  for (const bool node : {true, false}) {
    QSpinBox* size = node ? NodeStatsFrame->StatsFontSizeSpinEdit : BootstrapFrame->StatsFontSizeSpinEdit;
    QSpinBox* horiz =
        node ? NodeStatsFrame->StatsHorizDistanceSpinEdit : BootstrapFrame->StatsHorizDistanceSpinEdit;
    QSpinBox* vert =
        node ? NodeStatsFrame->StatsVertDistanceSpinEdit : BootstrapFrame->StatsVertDistanceSpinEdit;
    QComboBox* place = node ? NodeStatsFrame->StatsPlacementComboBox : BootstrapFrame->StatsPlacementComboBox;
    SetSpin(size, b.StatsFont.Size);
    SetSpin(horiz, static_cast<int>(b.StatsOffset.x));
    SetSpin(vert, static_cast<int>(b.StatsOffset.y));
    SetIndex(place, b.StatsPosition);
  }
  SetCheck(NodeStatsFrame->ShowStatsCheckBx, b.ShowNodeIds() || b.ShowDataCoverage());
  BootstrapFrame->setEnabled(b.isStats);
  // Without statistics the bootstrap frame is disabled, and the values in it are left as they
  // were.
  if (b.isStats) {
    SetCheck(BootstrapFrame->ShowStatsCheckBx, b.ShowStats() ? true : b.ShowStatsRange());
    SetCheck(BootstrapFrame->StatsHideIfLowerThanCheckBx, b.StatsCutoff() > 0);
    SetSpin(BootstrapFrame->StatsHideIfLowerThanSpinEdit, b.StatsCutoff());
    SetCheck(NodeStatsFrame->DisplayNodeLabelsChBox, b.ShowInternalNodeNames);
    NodeStatsFrame->DisplayNodeLabelsChBox->setEnabled(b.HasInternalNodeLbls());
  }

  // Multiple trees
  const int trees = b.NoOfTrees();
  // The number of trees is handed over only when the limit has changed. The limit is at least 1,
  // so a box without trees compares with 1.
  if (MultiTreesFrame->TreeNumSEdit->maximum() != std::max(trees, 1)) MultiTreesFrame->SetNumTrees(trees);
  MultiTreesFrame->setVisible(FForm.OriTreeBox().NoOfTrees() > 1);
  MultiTreesFrame->setEnabled(trees > 1);
  // Trees are counted from 1, so an index below 1 is shown as 1.
  SetSpin(MultiTreesFrame->TreeNumSEdit, std::max(b.TreeIndex(), 1));

  // Divergence times, on a time tree
  if (b.GetIsTimes()) {
    TDivergenceTimesFrame* d = DivergenceTimesFrame;
    SetCheck(d->ShowNodeHeightErrBarsCheckBx, b.ShowHeightErrBar);
    SetCheck(d->DivTimesDisplayCheckBx, b.ShowDivergenceTimes);
    SetSpin(d->DivTimesFontSizeSpinEdit, b.TimesFont.Size);
    SetSpin(d->DivTimesPrecisionSpinEdit, b.DivTimeDecimals);
    SetCheck(d->HideOverlappingDivTimesCheckBx, FollowedAction("ActionHideOverlappingDivTimes")->isChecked());
  }
  // The frame is shown whenever a time tree exists, as set near the top, but can be used just
  // while one of the two time boxes is current.
  DivergenceTimesFrame->setEnabled(&b == FForm.RizIvozTreeBox() ||
                                   &b == static_cast<TTreeBox*>(FForm.CustomVaduzazeBox()));

  // Subtree, compute, caption and gene duplications
  SetCheck(SubtreeFrame->UseSubtreeOptionsCheckBx, b.UseSubtreeAttribs);
  SetCheck(SubtreeFrame->UseGroupOptionsCheckBx, b.UseGroupAttribs);
  SetSpin(ComputeFrame->ConsensusTreeCutoffSpinEdit, b.ConsensusValue());
  SetSpin(ComputeFrame->CondensedTreeCutoffSpinEdit, b.GetCondenseValue());
  const bool captionShown = FForm.CaptionDock() && !FForm.CaptionDock()->isHidden();
  SetCheck(CaptionFrame->DisplayCaptionCheckBox, captionShown);
  SetCheck(GeneDuplicationsFrame->ShowGeneDupsChbx,
           FollowedAction("ActionDisplayGeneDupMarkers")->isChecked());
  SetCheck(GeneDuplicationsFrame->ShowSpeciationsChbx,
           FollowedAction("ActionDisplaySpeciationMarkers")->isChecked());
  GeneDuplicationsFrame->setVisible(b.IsGeneDups);
  CollapseNodesFrame->setVisible(!FForm.WizardMode());
  ComputeFrame->setVisible(!FForm.WizardMode());

  // Commonly used tools
  TCommonlyUsedToolsFrame* q = CommonlyUsedToolsFrame;
  SetCheck(q->CaptionChbox, captionShown);
  q->CaptionChbox->setEnabled(FollowedAction("CaptionDockInTEAction")->isEnabled() && !FForm.WizardMode());
  SetCheck(q->BranchLengthsChbox, b.ShowBLen());
  // A distance tree has no time scale to show, whatever its switch says.
  const bool timeBox =
      &b == FForm.RizIvozTreeBox() || &b == static_cast<TTreeBox*>(FForm.CustomVaduzazeBox());
  SetCheck(q->ScaleBarChbox, timeBox ? b.ShowTimeScale : b.ShowScale);
  SetCheck(q->ShowAncestorsChbox, b.GetShowCharState());
  const bool supports = b.ShowStats() || b.ShowStatsRange();
  // At most one of the first three entries is true, in the same order of preference as in
  // SyncStatsDisplay. None stands last with true as the fallback.
  SetRadios({{q->BootstrapsRadioBtn, supports},
             {q->NodeIdsRadioBtn, !supports && b.ShowNodeIds()},
             {q->SiteCoverageRadioBtn, !supports && !b.ShowNodeIds() && b.ShowDataCoverage()},
             {q->NoneRadioButton, true}});
  q->BootstrapsRadioBtn->setEnabled(b.isStats);
  // The quick spin boxes tell an arrow step from a typed number by these three values, so they
  // must equal what the controls show after the update.
  FLastTaxonSeparation = b.PixelsPerOTU();
  FLastTreeWidth = b.TreeWidth();
  FLastFontSize = b.OTUFont.Size;
  SetSpin(q->TaxonSeparationUpDown, FLastTaxonSeparation);
  SetSpin(q->TreeWidthUpDown, FLastTreeWidth);
  SetSpin(q->FontSizeSpinEdit, FLastFontSize);
  // Done before ArrangeFrames, which asks whether the ancestors frame is enabled.
  FForm.AncestralStates().SyncAncestorsFrame();
  UpdateCommandFrames();

  ArrangeFrames();
}

void TTreeViewFormSideToolbar::ArrangeFrames() {
  // The ancestors frame stands third only when ancestral states can be shown.
  const bool ancestorsFirst = AncestorsFrame->isEnabled() && Box().MaxSiteIndex() > 0;
  // The ancestors frame comes either third or right after MultiTreesFrame; the remaining order is
  // fixed.
  std::vector<TCollapsibleFrame*> order{CommonlyUsedToolsFrame, DivergenceTimesFrame};
  if (ancestorsFirst) order.push_back(AncestorsFrame);
  for (TCollapsibleFrame* f : std::initializer_list<TCollapsibleFrame*>{
           TreeOptionsFrame, BranchLengthsFrame, NodeStatsFrame, SubtreeFrame, BootstrapFrame,
           DistanceScaleFrame, LayoutFrame, TaxaNamesFrame, MultiTreesFrame})
    order.push_back(f);
  if (!ancestorsFirst) order.push_back(AncestorsFrame);
  for (TCollapsibleFrame* f : std::initializer_list<TCollapsibleFrame*>{
           CollapseNodesFrame, GeneDuplicationsFrame, ComputeFrame, CaptionFrame, SubtreeBranchesFrame,
           SubtreeBracketFrame, SubtreeCaptionFrame, SubtreeImageFrame, SubtreeCompressFrame,
           SubtreeMarkersFrame})
    order.push_back(f);
  // Goes from the top and moves only a frame that is not in its place. Each step settles position
  // i without touching those above: with A, C, B shown and A, B, C wanted, B moves to 1 and C is
  // then already at 2. When the order has not changed, the layout is left alone.
  for (int i = 0; i < static_cast<int>(order.size()); ++i)
    if (FColumnLayout->indexOf(order[static_cast<size_t>(i)]) != i) {
      FColumnLayout->removeWidget(order[static_cast<size_t>(i)]);
      FColumnLayout->insertWidget(i, order[static_cast<size_t>(i)]);
    }
}

}  // namespace kest
