#pragma once
// The explorer's formatting side toolbar: the frames in the side panel, their controls bound to the current
// tree box and the window's commands, and the update that keeps the controls in step with the box.
#include <QObject>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "treeexplorer/ui/TreeExplorerHost.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace kest {

class TTreeBox;
class TTreeCustomControl;
class TFrameUtils;
class TCollapsibleFrame;
class TCommonlyUsedToolsFrame;
class TCollapseNodesFrame;
class TGeneDuplicationsFrame;
class TCaptionFrame;
class TMultiTreesFrame;
class TDivergenceTimesFrame;
class TTaxaNamesFrame;
class TBranchLengthsFrame;
class TDistanceScaleFrame;
class TNodeStatsFrame;
class TBootstrapFrame;
class TLayoutFrame;
class TSubtreeFrame;
class TComputeFrame;
class TAncestorsFrame;
class TTreeOptionsFrame;
class TSubtreeBranchesFrame;
class TSubtreeBracketFrame;
class TSubtreeCaptionFrame;
class TSubtreeCompressFrame;
class TSubtreeMarkersFrame;
class TSubtreeImageFrame;
class TTreeInfoFrame;
class TTreeInfoForm;
class TJumpToGeneDupForm;
class TKestFontNameDialog;
struct TSubtreeFrames;

// Counts the window's own changes of frame controls; handlers return at once while it is above zero.
class TSideToolbarLock {
 public:
  void Set(bool on);
  // A negative count is reported and repaired to zero.
  bool IsLocked();
  int Count() const { return FCount; }

 private:
  std::mutex FMutex;
  int FCount = 0;
};

// Holds the lock for a block, released also when the block raises.
class TSideToolbarGuard {
 public:
  explicit TSideToolbarGuard(TSideToolbarLock& lock) : FLock(lock) { FLock.Set(true); }
  ~TSideToolbarGuard() { FLock.Set(false); }
  TSideToolbarGuard(const TSideToolbarGuard&) = delete;
  TSideToolbarGuard& operator=(const TSideToolbarGuard&) = delete;

 private:
  TSideToolbarLock& FLock;
};

// Sender checks: raise "expected <class> but got <sender's class>".
QCheckBox* AsCheckBox(QObject* sender);
QRadioButton* AsRadioButton(QObject* sender);
QSpinBox* AsSpinEdit(QObject* sender);
QSpinBox* AsUpDown(QObject* sender);
QDoubleSpinBox* AsFloatSpinEdit(QObject* sender);
QComboBox* AsComboBox(QObject* sender);
QAbstractButton* AsButton(QObject* sender);
QSlider* AsTrackBar(QObject* sender);
QLineEdit* AsEdit(QObject* sender);

class TTreeViewFormSideToolbar : public QObject, public ITreeBoxObserver {
  Q_OBJECT
 public:
  explicit TTreeViewFormSideToolbar(ITreeExplorerHost& form);
  ~TTreeViewFormSideToolbar() override;

  // Builds the frames once; later calls only bring them up to date.
  void TreesLoaded();
  void InitSideToolbar();
  bool Built() const { return FBuilt; }
  void UpdateSideToolbar();
  // The controls follow the box shown and its options; the information tables what they read of it.
  void CurrentBoxChanged(TTreeBox* box) override;
  void BoxChanged(TTreeBox& box, TBoxChange what) override;

  void ExpandFrame(QWidget* frame);
  void CollapseFrame(QWidget* frame);
  void CollapseOtherFrames(QWidget* except);
  void FrameExpandingNotify(QWidget* frame);
  // A subtree shown in a window of its own computes nothing.
  void DisableComputeFrame();

  // The window's pixels per inch over the design-time 96; tests give their own.
  double GetScreenScale() const;
  bool IsLargeScreenScale() const;
  void SetScreenScaleProvider(std::function<double()> provider) { FScale = std::move(provider); }

  TSideToolbarLock& Lock() { return FLock; }
  bool IsSideToolbarLocked() { return FLock.IsLocked(); }
  QScrollArea* SidePanel() const { return FSidePanel; }
  QDockWidget* SidePanelDock() const { return FDock; }
  // Every frame of the panel in display-table order (the information frame lives elsewhere).
  std::vector<TCollapsibleFrame*> Frames() const;
  // The frames' action rows and own toolbars, restyled together.
  const std::vector<QToolBar*>& LabelToolbars() const { return FLabelToolbars; }

  TCommonlyUsedToolsFrame* CommonlyUsedToolsFrame = nullptr;
  TCollapseNodesFrame* CollapseNodesFrame = nullptr;
  TGeneDuplicationsFrame* GeneDuplicationsFrame = nullptr;
  TCaptionFrame* CaptionFrame = nullptr;
  TMultiTreesFrame* MultiTreesFrame = nullptr;
  TDivergenceTimesFrame* DivergenceTimesFrame = nullptr;
  TTaxaNamesFrame* TaxaNamesFrame = nullptr;
  TBranchLengthsFrame* BranchLengthsFrame = nullptr;
  TDistanceScaleFrame* DistanceScaleFrame = nullptr;
  TNodeStatsFrame* NodeStatsFrame = nullptr;
  TBootstrapFrame* BootstrapFrame = nullptr;
  TLayoutFrame* LayoutFrame = nullptr;
  TSubtreeFrame* SubtreeFrame = nullptr;
  TComputeFrame* ComputeFrame = nullptr;
  TAncestorsFrame* AncestorsFrame = nullptr;
  TTreeOptionsFrame* TreeOptionsFrame = nullptr;
  TSubtreeBranchesFrame* SubtreeBranchesFrame = nullptr;
  TSubtreeBracketFrame* SubtreeBracketFrame = nullptr;
  TSubtreeCaptionFrame* SubtreeCaptionFrame = nullptr;
  TSubtreeCompressFrame* SubtreeCompressFrame = nullptr;
  TSubtreeMarkersFrame* SubtreeMarkersFrame = nullptr;
  TSubtreeImageFrame* SubtreeImageFrame = nullptr;

  // ---- Information window (TreeViewFormInfoTables.cpp) ----
  // Creates the information window and its frame, shown by the "ActionInfo" command.
  void AddTreeInfoFrame();
  TTreeInfoFrame* InfoFrame() const { return FInfoFrame; }
  TTreeInfoForm* InfoForm() const { return FInfoForm; }
  // With the information window open: the tree page, then the focused node's or branch's page.
  void RefreshInfoTables();
  void UpdateTreeInfo();
  void UpdateBranchInfo();
  // With ancestral states to show: the current site's states at the focused node, then its rate classes.
  void UpdateCharStateInfo();
  void UpdateRateInfo();

  // ---- Notify handlers (each takes the control that changed) ----
  void ShowTaxaNamesNotify(QObject* sender);
  void HideOverlappingTaxaNotify(QObject* sender);
  void ShowTaxonMarkersNotify(QObject* sender);
  void ArrangeTaxaNotify(QObject* sender);
  void TaxaFontSizeNotify(QObject* sender);
  void BranchLengthsNotify(QObject* sender);
  void BLensHideIfShorterValueNotify(QObject* sender);
  void BLensHideIfShorterNotify(QObject* sender);
  void BLensPrecisionNotify(QObject* sender);
  void BLensFontSizeNotify(QObject* sender);
  void BLensPlacementNotify(QObject* sender);
  void BranchLineWidthNotify(QObject* sender);
  void ShowStatsNotify(QObject* sender);
  void StatTypeNotify(QObject* sender);
  void StatsPlacementNotify(QObject* sender);
  void StatsFontSizeNotify(QObject* sender);
  void StatsHideIfLowerNotify(QObject* sender);
  void StatsHideIfLowerValueNotify(QObject* sender);
  void StatsHorizDistanceNotify(QObject* sender);
  void StatsVertDistanceNotify(QObject* sender);
  void DisplayNodeLabelsNotify(QObject* sender);
  void StatsRadioNotify(QObject* sender);
  void DistanceScaleNotify(QObject* sender);
  void ScaleBarNotify(QObject* sender);
  void DistScaleFontSizeNotify(QObject* sender);
  void DistScaleCaptionNotify(QObject* sender);
  void DistScaleTickIntervalNotify(QObject* sender);
  void DistScaleLengthNotify(QObject* sender);
  void ScaleLineWidthNotify(QObject* sender);
  void DistScalePrecisionNotify(QObject* sender);
  void DistScaleLengthChangeNotify(QObject* sender);
  void TimescaleNotify(QObject* sender);
  void TimescaleLineWidthNotify(QObject* sender);
  void TimescaleFontSizeNotify(QObject* sender);
  void TimescaleCaptionNotify(QObject* sender);
  void TimescaleMinorTickNotify(QObject* sender);
  void TimescaleMajorTickNotify(QObject* sender);
  void TimescalePrecisionNotify(QObject* sender);
  void RadiationBranchLengthNotify(QObject* sender);
  void TreeSizeUpDownNotify(QObject* sender, bool up);
  void FontSizeUpDownNotify(QObject* sender, bool up);
  // A number typed into one of the quick tools' up-downs: the base font size, taxon separation or tree width.
  void TypedSizeNotify(QObject* sender, int value);
  void TreeWidthTrackNotify(QObject* sender);
  void TaxonSeparationTrackNotify(QObject* sender);
  void StartAngleChangeNotify(QObject* sender);
  void RadiusNotify(QObject* sender);
  void CenterHoleNotify(QObject* sender);
  void HorizNamesNotify(QObject* sender);
  void TreeNumSEditChange(QObject* sender);
  void UseSubtreeOptionsNotify(QObject* sender);
  void DivTimesFontSizeNotify(QObject* sender);
  void DivTimesPrecisionNotify(QObject* sender);
  void ErrorBarsNotify(QObject* sender);
  void UseGroupOptionsNotify(QObject* sender);
  void CaptionNotify(QObject* sender);
  void ConsensusNotify(QObject* sender);
  void CondensedNotify(QObject* sender);
  void ConsensusCutoffNotify(QObject* sender);
  void StatsFontNotify(QObject* sender);
  void GroupNamesNotify(QObject* sender);
  void GeneDupNamesNotify(QObject* sender);

  // ---- Window-wide setters ----
  void SetTaxonSeparation(int pixels);
  void SetTreeWidthAll(int pixels);
  void SetRadiusAll(int pixels);
  void SetStartAngleAll(int angle);
  void SetCenterMarginAll(int percent);
  void SetHorzTaxonNameAll(bool on);
  void SetBranchLengthScaleAll(double scale);
  void SetBranchLineWidth(int width);
  void ChangeAllFontSizes(int newSize);
  void SyncTaxaNameDisplay();
  void SyncTaxonMarkers();
  void SyncStatsDisplay();

  // ---- Collapse, node labels, tip search, markers (TreeViewFormSideHandlers.cpp) ----
  void ApplyCollapseNodes();
  void CollapseNodesNotify(QObject* sender);
  void AutoNameNodesNotify(QObject* sender);
  void ClearNodeLabelsNotify(QObject* sender);
  void SearchTipNamesNotify(QObject* sender);
  void EditMarkersNotify(QObject* sender);

  // ---- Commands the frames' buttons run (TreeViewFormSideCommands.cpp) ----
  // One font family for every label; the two switches reach the group and subtree fonts too.
  void ActionGlobalFontExecute();
  void ApplyFontFamily(const std::string& family, bool groupFonts, bool subtreeFonts);
  // The gene-duplication and speciation event navigator.
  void ActionSearchGeneDupsExecute();
  TJumpToGeneDupForm* GeneDupJumpForm() const { return FGeneDupJumpForm; }
  TKestFontNameDialog* FontNameDialog() const { return FFontNameDialog; }
  void StyleSideToolbarButtons();
  // The six subtree frames' settings go to the focused subtree.
  void ApplySubtreeFramesFormat(QObject* sender);

 private:
  TTreeBox& Box() const;
  // Numbers or clears the box's internal node labels by change; the labels are then shown or hidden.
  void ChangeNodeLabels(QObject* sender, void (TTreeCustomControl::*change)(), bool shown);
  // Original, bootstrap and time-tree boxes that hold trees.
  std::vector<TTreeBox*> AllBoxes() const;
  void Repaint();
  void Rebuild();
  void AddFrame(TCollapsibleFrame* frame, bool expanded);
  QToolBar* Row(TCollapsibleFrame* frame, const char* action, QLabel* label);
  QFrame* CheckBoxRow(TCollapsibleFrame* frame, QCheckBox*& box, const QString& caption);
  void WireCommonlyUsedTools();
  void WireLayout();
  void WireTreeOptions();
  void WireMultiTrees();
  void WireTaxaNames();
  void WireBranchLengths();
  void WireStats();
  void WireDistanceScale();
  void WireSubtree();
  void WireCaptionComputeAndGeneDups();
  void WireCollapseLabelsAndSearch();
  // The collapse frame's starting cut-off and cluster size from the shown tree.
  void LoadCollapseNodesFrame();
  // The box's toggling runs the window's checkable action of this name unless they already agree.
  void CheckBoxRuns(QCheckBox* box, const char* action);
  // The window's action of this name, whose changes the frames follow from now on.
  QAction* FollowedAction(const char* name);
  // Brings the frames and the information tables in line with the box once the change is complete.
  void FollowBox(TBoxChange what);
  void ArrangeFrames();
  void UpdateScaleSpinEdits();
  // The radiation page's branch length from the box's scale.
  void LoadRadiationBranchLength();
  // The time-tree box on the current tab, or none.
  TTreeBox* ActiveTimeBox() const;
  void BuildSideCommands();
  TSubtreeFrames Subtrees() const;
  void WireSideCommands();
  // Steps of the update for the frames the commands and groups reach.
  void UpdateCommandFrames();
  // Runs the handler for the control's user changes; a raised failure goes to the error handler.
  template <typename Signal>
  void On(QObject* control, Signal signal, void (TTreeViewFormSideToolbar::*handler)(QObject*));

  ITreeExplorerHost& FForm;
  TTreeInfoFrame* FInfoFrame = nullptr;
  TTreeInfoForm* FInfoForm = nullptr;
  TSideToolbarLock FLock;
  std::function<double()> FScale;
  QDockWidget* FDock = nullptr;
  QScrollArea* FSidePanel = nullptr;
  QWidget* FColumn = nullptr;
  QVBoxLayout* FColumnLayout = nullptr;
  TFrameUtils* FUtils = nullptr;
  std::vector<QToolBar*> FLabelToolbars;
  bool FBuilt = false;
  bool FPendingOptions = false, FPendingInfo = false, FFollowing = false;
  std::set<QAction*> FFollowed;
  bool FComputeDisabled = false;
  TJumpToGeneDupForm* FGeneDupJumpForm = nullptr;
  TKestFontNameDialog* FFontNameDialog = nullptr;
  int FSpacingMargin = 20, FSpacingGap = 4, FSpacingGap2 = 4, FToolbarHeight = 22;
  int FLastTaxonSeparation = 0, FLastTreeWidth = 0, FLastFontSize = 0;
};

}  // namespace kest
