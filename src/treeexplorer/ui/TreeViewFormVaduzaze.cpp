// Time trees computed in the tree explorer: the window as host of the time-tree wizard, the calibration
// editor's answers while the wizard runs, the RizIvoz runs that fill the vaduzaze box, its per-node
// queries, recalibration and the NEXUS export of the time tree.
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "analysis/AnalysisInfo.h"
#include "analysis/GroupInfo.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/ui/KestWindowInfo.h"
#include "divtime/RizIvozComputer.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/tree/MLTree.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/TreeCaptionRules.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/ComputeFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {

namespace {

// Below this a computer's time factor counts as unset and is replaced by 1, or by the fixed rate
// alone, and a tree's total branch length counts as no lengths at all.
constexpr double kNearZero = 1e-12;
constexpr TColor kOutgroupGrey = 0xC0C0C0;
constexpr const char* kPostProcessingLine =
    "  Post Processing ----------------- Estimate Divergence Times (Rizivoz)";

// The ratio the analysis was given (20 unless the user chose another).
Extended MaxRateRatioFor(const TAnalysisInfo* info) {
  return info ? info->RizIvozRateRatio() : 20.0;
}

// A null set and an empty one mean the same here: the run gives relative times.
bool HoldsCalibrations(const TCalibrations* c) {
  return c && c->Count() > 0;
}

}  // namespace

// ---- Enabling and the wizard ----

bool TTreeViewForm::CanRunRizIvoz() const {
  // The lock is set once a time tree is shown and lifted when the wizard is cancelled or quit, so
  // a second run can't start over the first.
  if (FRizIvozLocked || FEditorDocked || FLoadedFromSession || !FCurrent) return false;
  if (FCurrent->GetNumGeneDups() > 0) return false;
  // A run reads the original box's tree, so it isn't offered from the time tree itself or from the
  // bootstrap tree.
  if (FCurrent == RizIvozTreeBox() || FCurrent == &BootTreeBox()) return false;
  // Without a single non-zero branch length there is nothing to turn into times.
  return FCurrent->NoOfOTUs() > 0 && FCurrent->HasNonZeroBranchLength();
}

// Takes the wizard off the window in steps: it lets go of the analysis, hides, leaves the tray and
// is destroyed last. FWizard is null afterwards, so a second call returns at once.
void TTreeViewForm::ReleaseWizard() {
  if (!FWizard) return;
  FWizard->DetachAnalysis();
  FWizard->HideWizard();
  if (QWidget* window = FWizard->WizardWindow()) WindowTray().RemoveWindowFromTray(window);
  // The wizard may be inside its own handler now: it goes once that has returned.
  std::shared_ptr<IVaduzazeWizardSession> later(FWizard.release());
  // The lambda holds the last reference, so the wizard is destroyed with it once the event loop
  // has run the timer. A shared pointer is used because the lambda may have to be copied.
  QTimer::singleShot(0, this, [later] {});
}

void TTreeViewForm::GroupNamesChanged(const std::vector<std::string>& groupNames) {
  TStringList lines;
  for (const std::string& line : groupNames) lines.Add(line);
  // The editor's list is the whole outgroup: a taxon it moved out leaves it.
  TTreeBox& b = OriTreeBox();
  // Each taxon's flag is written, not just those of the listed ones, and this happens before the
  // groups are applied and the tree is rooted.
  for (int i = 1; i <= b.NoOfOTUs(); ++i)
    b.SetOutgroupMember(i, IsOutgroupGroupName(lines.Values(b.GetOTUName(i))));
  ApplyGroupInfoAndRoot(lines);
}

bool TTreeViewForm::IsVaduzazeWindow() const {
  return (FVaduzazeFlags & (vfRizIvozMain | vfRizIvozLocal)) != 0;
}

// Starts the box's automatic compression at a node. A node of 0 or less stands for the root's
// second child, and the focus then moves to the root first.
void TTreeViewForm::CompressFromNode(TTreeBox& box, TColor colour, int node) {
  if (!box.Root) return;
  if (node <= 0) {
    box.FocusOnRoot();
    node = box.Root->des2->index;
  }
  box.ApplyAutoCompression(colour, node);
}

// Compresses whichever child of the root holds the outgroup. Does nothing for a box without a tree
// or without an outgroup.
void TTreeViewForm::CompressOutgroupSide(TTreeBox& box) {
  if (!box.Root || !box.HasOutgroup()) return;
  box.FocusOnRoot();
  CompressFromNode(box, kOutgroupGrey,
                   (box.IsOutgroupInFirstCluster() ? box.Root->des1 : box.Root->des2)->index);
}

// Counterpart of CompressOutgroupSide: runs the compression again with colour 0 from the root's
// second child, whichever side the outgroup is on. It acts only while automatic compression is on.
void TTreeViewForm::UncompressOutgroupSide(TTreeBox& box) {
  if (!box.Root || !box.AutoCompressionOn) return;
  box.FocusOnRoot();
  CompressFromNode(box, 0, box.Root->des2->index);
}

// Collapses the outgroup's own subtree through its attributes, as a manual compression, where
// CompressOutgroupSide relies on the automatic one.
void TTreeViewForm::CompressOutgroup(TTreeBox& box, bool grey) {
  if (!box.Root || !box.HasOutgroup()) return;
  const int index = box.FindOutgroupRootIndex();
  // Tips are numbered 1 to NoOfOTUs and internal nodes follow, so with 10 taxa an index of 4 is a
  // single tip with nothing to collapse. The root is refused because collapsing it would hide the
  // whole tree.
  if (index <= box.NoOfOTUs() || box.Node(index) == box.Root) return;
  box.FocusOnNode(index);
  TNodeAttrib a;
  // Attributes the subtree already has are loaded first, so that writing them back changes only
  // the compression and, if asked, the colours.
  if (box.NodeIsAttributeHolder(index)) box.GetSubtreeAttrib(a, index);
  a.ManualCompressed = true;
  a.IsAutoCompressed = false;
  if (grey) {
    a.SetLineColor(kOutgroupGrey);
    a.BracketPen.Color = kOutgroupGrey;
    // The font is copied before its colour is set; the other way round the copy would overwrite
    // the grey.
    a.Font = box.OTUFont;
    a.Font.Color = a.CaptionFont.Color = kOutgroupGrey;
  }
  box.SetSubtreeAttrib(a, index);
  if (a.Marker.Shape != msNone) box.SetTaxonMarkerOfSubtree(index, a.Marker);
  box.BuildTree();
}

// Opens the calibration editor for the wizard. Type 1 asks for sampling times of the tips, any
// other value for divergence times.
void TTreeViewForm::BeginCalibration(int calibrationType) {
  // The open flag sends the editor's answer to CalibrationsAccepted or CalibrationsCancelled
  // through the two routing methods below.
  FCalibrationEditorOpen = FCalibrationMode = true;
  if (FCurrent) CompressOutgroupSide(*FCurrent);
  TCalibrationDlg& e = CalibrationDlg();
  e.SetCalibrationType(calibrationType == 1 ? ctSampleTimes : ctDivergenceTimes);
  e.SetAnalysisInfo(FState.Analysis.get());
  e.Reset();
  ShowCalibrationEditor();
  WindowTray().AddWindowToTray(&e, false);
  // Asked last, when the editor has been reset and is on screen.
  if (calibrationType == 1) e.AskToSearchTipDates();
}

// Hands the editor's calibrations to whoever opened it: the wizard first, then a recalibration.
// False means neither was waiting and the caller has to deal with them itself.
bool TTreeViewForm::RoutesCalibrationsDone(const TCalibrations& calibrations) {
  if (FCalibrationEditorOpen) {
    // An empty set is passed on as null, which CalibrationsAccepted takes only when the analysis
    // has a fixed evolutionary rate.
    CalibrationsAccepted(calibrations.Count() > 0 ? &calibrations : nullptr);
    return true;
  }
  if (FRecalibrating) {
    RecalibrationDone(calibrations);
    return true;
  }
  return false;
}

// Same order as for an accepted answer. A cancelled recalibration only closes the editor, and the
// stored calibrations and the time tree stay.
bool TTreeViewForm::RoutesCalibrationsCancel() {
  if (FCalibrationEditorOpen) {
    CalibrationsCancelled();
    return true;
  }
  if (FRecalibrating) {
    ReleaseCalibrationEditor();
    return true;
  }
  return false;
}

// Stores the wizard's calibrations and moves the wizard on; the run itself starts later, in
// LaunchRizIvoz. Null means the user gave none.
void TTreeViewForm::CalibrationsAccepted(const TCalibrations* calibrations) {
  FCalibrationEditorOpen = false;
  if (FCalibrationDock) FCalibrationDock->hide();
  TAnalysisInfo* a = FState.Analysis.get();
  if (calibrations) {
    if (!FCalibrations) FCalibrations = std::make_unique<TCalibrations>();
    // The window keeps its own copy and the analysis gets a plain pointer to it. FCalibrations
    // must therefore not be destroyed while MyCalibrations still points there; QuitRizIvozWizard
    // clears the pointer first.
    FCalibrations->Assign(*calibrations);
    if (a) a->MyCalibrations = FCalibrations.get();
  } else if (!a || !a->UseFixedEvolutionaryRate) {
    throw EKestError("Application error. Rizivoz needs either calibrations or a fixed evolutionary rate");
  }
  WindowTray().RemoveWindowFromTray(FCalibrationDlg);
  if (FWizard) FWizard->SetWizardStep(IsDeveloper() ? 6 : 7);
  TTreeBox& ori = OriTreeBox();
  // The original tree loses the marks and times shown while calibrating, and its outgroup is
  // opened again.
  ori.ClearCalibratedNodes();
  ori.ShowCalibrationTimes = false;
  ori.CalibrationEditing = false;
  UncompressOutgroupSide(ori);
  RefreshCurrentBox();
}

// Undoes what BeginCalibration set up and brings the wizard back at an earlier step. Clearing the
// lock and the flags lets a run be started again.
void TTreeViewForm::CalibrationsCancelled() {
  UndockCalibrationEditor();
  if (FCalibrationDock) FCalibrationDock->hide();
  OriTreeBox().CalibrationEditing = false;
  FRizIvozLocked = false;
  FVaduzazeFlags = 0;
  FCalibrationMode = FCalibrationEditorOpen = false;
  // Another box may be showing by now; the original tree is opened up only while it is the current
  // one.
  if (FCurrent == &OriTreeBox()) UncompressOutgroupSide(OriTreeBox());
  show();
  if (FWizard) {
    FWizard->SetWizardStep(3);
    FWizard->ShowWizard();
  }
}

// Ends the wizard without a run: its calibrations are dropped, the lock is lifted and the window
// is shown as it was before.
void TTreeViewForm::QuitRizIvozWizard() {
  ReleaseWizard();
  if (HoldsCalibrations(FCalibrations.get())) {
    // The analysis holds a plain pointer to this set, so it is cleared before the set is
    // destroyed. A pointer to some other set is left alone.
    if (FState.Analysis && FState.Analysis->MyCalibrations == FCalibrations.get())
      FState.Analysis->MyCalibrations = nullptr;
    FCalibrations.reset();
  }
  FRizIvozLocked = false;
  WindowTray().RemoveWindowFromTray(FCalibrationDlg);
  UndockCalibrationEditor();
  if (FCalibrationDock) FCalibrationDock->hide();
  FCalibrationMode = FCalibrationEditorOpen = false;
  show();
}

// ---- Launch ----

void TTreeViewForm::LaunchRizIvoz() {
  try {
    TAnalysisInfo* a = FState.Analysis.get();
    if (!FState.RizIvoz) FState.RizIvoz = std::make_unique<TRizIvozComputer>();
    // A rate of 1 leaves the heights unscaled when the analysis has no fixed rate.
    FState.RizIvoz->SetEvolutionaryRate(a && a->UseFixedEvolutionaryRate ? a->FixedEvolutionaryRate() : 1.0);
    TTreeBox& v = *RizIvozTreeBox();
    v.SetLatestTime(0);
    UndockCalibrationEditor();
    if (FCalibrationDock) FCalibrationDock->hide();
    show();
    ReleaseWizard();
    // The old export belongs to the previous time tree. Left in place, it would keep
    // ShowRelativeVaduzaze from filling a missing one and would be what the export command opens.
    if (a) a->NexusExport.reset();
    if (HoldsCalibrations(FCalibrations.get()))
      ShowCalibratedVaduzaze();
    else
      ShowRelativeVaduzaze();
    // RizIvozBLens reports its own errors and returns 0 instead of raising, so this flag is how
    // such a failure is noticed here.
    if (!FHeightsDone) throw EKestError("no time tree was computed");

    TTreeBox& ori = OriTreeBox();
    if (TTreeList* list = ori.TreeList()) {
      // The line goes in third place, index 2, when the list has at least two lines; a shorter
      // list gets it at the end.
      if (list->Information.Count() < 2)
        list->Information.Add(kPostProcessingLine);
      else
        list->Information.Insert(2, kPostProcessingLine);
      if (v.TreeList()) v.TreeList()->Information = list->Information;
    }
    // From the root, the automatic compression starts afresh (none is left on the new time tree).
    v.FocusOnRoot();
    v.ApplyAutoCompression(kOutgroupGrey, v.FocusIndex);
    if (ori.TreeStyle() == tsTraditional && ori.BranchStyle != v.BranchStyle) v.BranchStyle = ori.BranchStyle;
    // The tabs are set up again before the time tree's tab is looked up; a negative index means it
    // has none, and the current tab then stays.
    SetupTreeTabs();
    SelectBox(&v);
    const int tab = TabOf(ttkVaduzaze);
    if (tab >= 0) FTabs->setCurrentIndex(tab);
    // The outgroup is greyed only in a calibrated tree; in a relative one it is collapsed in its
    // own colours.
    CompressOutgroup(v, HoldsCalibrations(FCalibrations.get()));
    // A height of 0 or less means none was noted, and the window keeps its size.
    if (FHeightBeforeWizard > 0) resize(width(), FHeightBeforeWizard);
    AutoSizeTree(true);
    UpdateCaption();
    UpdateStatusBar();
    Action("ActionRizivoz")->setChecked(true);
    // The time-tree button now recalibrates the tree it made.
    if (FSideToolbar && FSideToolbar->Built()) {
      TComputeFrame& k = *FSideToolbar->ComputeFrame;
      k.ComputeVaduzazeBtn->setDefaultAction(Action("ActionRecalibrateVaduzaze"));
      k.OperationLabel->setText(QStringLiteral("Recalibrate Tree..."));
    }
    RefreshCurrentBox();
  } catch (const std::exception& e) {
    SelectBox(&OriTreeBox());
    UI().ShowMessage(std::string("Oh no! The vaduzaze analysis failed: ") + e.what());
  }
}

void TTreeViewForm::InstallVaduzazeHooks() {
  // The hooks look up FState.RizIvoz at each call, so a recalibration that reuses the computer
  // needs no new hooks for its times to appear.
  TTreeBox& v = *RizIvozTreeBox();
  v.NodeTimeFunc = [this](int node) { return GetNodeDivTime(node); };
  v.LowerTimeFunc = [this](int node) { return GetNodeMinDivTime(node); };
  v.UpperTimeFunc = [this](int node) { return GetNodeMaxDivTime(node); };
  // The bar reaches left to the older bound and right to the younger one.
  v.HeightRangeFunc = [this](int node, double& older, double& younger) {
    GetNodeHeightErrors(node, older, younger);
  };
}

// Prepares the time-tree box for relative times, then runs them. The likelihood function is taken
// only if the run asked for it and an analyzer exists; otherwise the drawn branch lengths are
// dated.
void TTreeViewForm::ShowRelativeVaduzaze() {
  TTreeBox& v = *RizIvozTreeBox();
  if (FRizIvozUsesLikelihood && FState.Analyzer)
    FVaduzazeHeights = [this](TTreeData& tree) { return RizIvozML(tree); };
  else
    FVaduzazeHeights = [this](TTreeData& tree) { return RizIvozBLens(tree); };
  InstallVaduzazeHooks();
  v.SetIsTimes(true);
  v.ShowSamplingTimeScale = v.SamplingTimeMode = false;
  v.ShowDivergenceTimes = true;
  // Has to come before the run: with a fixed evolutionary rate RelativeTimes clears this caption,
  // and setting it later would bring it back.
  v.TimeScaleCaption = "Relative Times";
  v.ShowScale = false;
  v.CharStateFont = OriTreeBox().CharStateFont;
  if (FState.Analysis) v.SetMaxSiteIndex(FState.Analysis->NoOfSites - 1);
  FVaduzazeFlags |= vfRizIvozLocal;
  ActionLinearizedExecute();
  TAnalysisInfo* a = FState.Analysis.get();
  // RelativeTimes normally makes the export itself; this fills it in only if the analysis still
  // has none.
  if (FHeightsDone && a && !a->NexusExport)
    a->NexusExport = FState.RizIvoz->GenerateNexusExport(OriTreeBox().GetOTUNames(), false, true, false);
  FRizIvozLocked = true;
  FSessionSaved = false;  // a time tree computed here is not in any saved session
  FCalibrationMode = false;
}

// The calibrated counterpart of ShowRelativeVaduzaze. FCalibrations must hold at least one
// calibration, which LaunchRizIvoz checks before calling.
void TTreeViewForm::ShowCalibratedVaduzaze() {
  FCalibrationMode = false;
  FRizIvozLocked = true;
  FSessionSaved = false;  // a time tree computed here is not in any saved session
  FVaduzazeFlags = (FVaduzazeFlags | vfRizIvozLocal) & ~vfStrictClocksMain;
  TTreeBox& v = *RizIvozTreeBox();
  v.SetIsTimes(true);
  v.ShowDivergenceTimes = true;
  v.TimeScaleCaption = "Divergence Time";
  v.ShowTimeScale = true;
  v.ShowHeightErrBar = false;
  v.ShowScale = false;
  v.CharStateFont = OriTreeBox().CharStateFont;
  if (FState.Analysis) v.SetMaxSiteIndex(FState.Analysis->NoOfSites - 1);
  const bool likelihood = FRizIvozUsesLikelihood && FState.Analyzer;
  if (likelihood)
    FVaduzazeHeights = [this](TTreeData& tree) { return CalibratedRizIvozML(tree); };
  else
    FVaduzazeHeights = [this](TTreeData& tree) { return CalibratedRizIvozBLens(tree); };
  InstallVaduzazeHooks();
  ActionLinearizedExecute();
  // Tip dates: times grow towards the tips, and the dates are what the box reports.
  const bool tips = FState.RizIvoz && FState.RizIvoz->IsTipDated;
  // Read after the run, so that it describes the tree just computed and not an earlier one.
  v.ShowSamplingTimeScale = v.SamplingTimeMode = tips;
  if (tips && FCalibrations->IsSampleTimes()) v.LatestSampleTime = FCalibrations->GetLatestSamplingTime();
}

// The vaduzaze box's tree: the original box's tree as shown, turned into a time tree by the node-heights
// function; the time tree keeps the computer's node numbering, so box node i is the computer's node i - 1.
void TTreeViewForm::ActionLinearizedExecute() {
  // These fields carry the results of the heights function besides the tree. They are reset first
  // so that a failed run, or one that sets only some of them, leaves nothing from the run before.
  FHeightsDone = false;
  FVaduzazeTimeFactor = 1;
  FVaduzazeLatestTime = 0;
  FVaduzazeCalibratedNodes.clear();
  // No function is installed until a time tree has been launched, so the command does nothing
  // before then.
  if (!FVaduzazeHeights) return;
  TTreeBox& ori = OriTreeBox();
  TTreeData tree(ori.NoOfOTUs(), true, false, false);
  ori.GetTreeData(tree);
  // The function replaces the tree's contents with the time tree and returns its summed branch
  // length, which becomes the tree's value.
  const double value = FVaduzazeHeights(tree);
  // After a failed run the box keeps the tree it had.
  if (!FHeightsDone) return;
  TTreeBox& v = *RizIvozTreeBox();
  auto list = std::make_unique<TTreeList>();
  list->OTUNames = ori.GetOTUNames();
  list->SetIsRooted(true);
  list->ValueName = "SBL";
  tree.SetValue(value);
  // The list gets a clone, because the outgroup flags are still read from the local tree further
  // down.
  list->Add(tree.Clone());
  v.isRooted = true;
  // Set before the tree goes in, so the box already knows how to read its heights when it takes
  // the list.
  v.HeightsAreTimes = true;
  v.SetShowBLen(false);
  v.SetShowStats(false);
  if (!v.SetTreeList(std::move(list), false)) throw EKestError("the time tree could not be shown");
  // The box counts taxa from 1, the tree data from 0.
  for (int i = 1; i <= v.NoOfOTUs(); ++i) v.SetOutgroupMember(i, tree.GetIsOutgroupMember(i - 1));
  v.SetTreeValue2(v.TreeIndex(), value);
  v.SetShowDataCoverage(false);
  ori.SetShowDataCoverage(false);
  // The time scale follows the tree, so it is set once the tree is in.
  v.SetTimeFactor(FVaduzazeTimeFactor);
  v.SetLatestTime(FVaduzazeLatestTime);
  // The list is empty after a relative run, which also clears the marks of an earlier calibrated
  // tree.
  v.SetCalibratedNodes(FVaduzazeCalibratedNodes);
  v.ShowRoot = false;
}

// ---- Node heights ----

double TTreeViewForm::RizIvozBLens(TTreeData& tree) {
  TPleaseWaitScope wait("Computing relative divergence times...");
  try {
    return RelativeTimes(tree, nullptr);
  } catch (const std::exception& e) {
    // The error stops here: FHeightsDone is still false, so ActionLinearizedExecute leaves the box
    // alone and the 0 returned is not used.
    UI().ShowMessage(std::string("Oh no! An error occurred when doing the rizivoz analysis: ") + e.what());
    return 0;
  }
}

// The likelihood tree's lengths dated on a copy, its internal labels kept; failures go to the launch.
double TTreeViewForm::RizIvozML(TTreeData& tree) {
  TPleaseWaitScope wait("Computing divergence times...");
  // The run works on a copy, so an exception from RelativeTimes leaves the caller's tree as it
  // was.
  TTreeData copy(tree.NoOfOTUs(), true, tree.isSE(), false);
  copy.Assign(tree);
  TStringList labels;
  OriTreeBox().GetInternalNodeLbls(labels);
  const double result = RelativeTimes(copy, &labels);
  tree.Assign(copy);
  OriTreeBox().SetDataCoverage(copy);
  return result;
}

// Dates the tree without calibrations and writes the result back into it. Labels may be null. A
// fixed evolutionary rate turns the relative heights into times through FVaduzazeTimeFactor.
double TTreeViewForm::RelativeTimes(TTreeData& tree, const TStringList* labels) {
  // Becomes true only at the very end, so any exception on the way leaves it false.
  FHeightsDone = false;
  TAnalysisInfo* a = FState.Analysis.get();
  if (!FState.RizIvoz) FState.RizIvoz = std::make_unique<TRizIvozComputer>();
  TRizIvozComputer& c = *FState.RizIvoz;
  // A rate at or below 0 would turn the time factor 1 / rate into nonsense.
  if (a && a->UseFixedEvolutionaryRate && !(a->FixedEvolutionaryRate() > 0))
    throw EKestError("The fixed evolutionary rate must be greater than 0");
  TStringList& lines = NodeTimesLines();
  // The list lives in the analysis and is reused, so the rows of the previous run have to go
  // first.
  lines.Clear();
  const TStringList names = OriTreeBox().GetOTUNames();
  auto timed = c.ComputeRizIvozBLensAndExport(tree, lines, names, labels, MaxRateRatioFor(a));
  // The computer's log explains the failure if it wrote one; the general message is for an empty
  // log.
  if (!timed) throw EKestError(c.Log.Count() > 0 ? c.Log.Text() : "no time tree was computed");
  TTreeBox& v = *RizIvozTreeBox();
  if (a && a->UseFixedEvolutionaryRate) {
    const double rate = a->FixedEvolutionaryRate();
    // The rate applies to heights the computer has rescaled. With a rate of 0.01 and a time factor
    // of 0.5 the clock rate is 0.005, and the box multiplies heights by 1 / 0.005 = 200. A factor
    // near zero leaves the rate as given.
    FClockRate = std::fabs(c.TimeFactor) < kNearZero ? rate : rate * static_cast<double>(c.TimeFactor);
    if (!(FClockRate > 0)) throw EKestError("The clock rate must be greater than 0");
    FClockRateText = FloatToFixedWidthStr(FClockRate, 3, 6);
    // The computer gets the final rate before the export below is generated from it.
    c.SetEvolutionaryRate(FClockRate);
    FVaduzazeTimeFactor = 1 / FClockRate;
    v.ShowCalibratedNodeMarker = false;
    v.TimeScaleCaption.clear();
  } else {
    FClockRate = 0;
    FClockRateText.clear();
    FVaduzazeTimeFactor = 1;
  }
  tree.Assign(*timed);
  if (a) a->NexusExport = c.GenerateNexusExport(names, false, true, false);
  FHeightsDone = true;
  return timed->SBL();
}

// The analysis owns the list of node times, made at first use; a window without an analysis writes
// to a scratch list. Callers clear it themselves.
TStringList& TTreeViewForm::NodeTimesLines() {
  TAnalysisInfo* a = FState.Analysis.get();
  if (!a) return FScratchNodeTimes;
  if (!a->MyNodeTimesLines) a->MyNodeTimesLines = std::make_unique<TStringList>();
  return *a->MyNodeTimesLines;
}

// Unlike RizIvozBLens this lets exceptions through to LaunchRizIvoz. The tree is overwritten only
// after the computation has succeeded.
double TTreeViewForm::CalibratedRizIvozBLens(TTreeData& tree) {
  TPleaseWaitScope wait("Computing divergence times...");
  return CalibratedTimes(tree, false);
}

// Calibrations that fail their checks stop the run or warn, as the analysis's settings say.
double TTreeViewForm::CalibratedRizIvozML(TTreeData& tree) {
  TPleaseWaitScope wait("Computing divergence times...");
  TCalibrations& calibrations = *FCalibrations;
  // Calibrations that were validated before are not checked again. Otherwise an invalid
  // calibration ends the run, while a constraint violation only shows a warning and the run goes
  // on.
  if (!calibrations.IsValidated) {
    std::string msg;
    const TAnalysisInfo* a = FState.Analysis.get();
    if (!calibrations.Validate(msg, false, a ? &a->MyOtuNames : nullptr)) {
      if (calibrations.ValidationFlags.test(vrInvalidCalibration))
        throw EKestError("Validation of time constraints failed: " + msg);
      if (calibrations.ValidationFlags.test(vrConstraintViolation))
        UI().ShowWarning("TimeConstraints validation warning: " + msg);
    }
  }
  // As in RizIvozML, the caller's tree changes only when the run on the copy succeeds.
  TTreeData copy(tree.NoOfOTUs(), true, tree.isSE(), false);
  copy.Assign(tree);
  const double result = CalibratedTimes(copy, true);
  tree.Assign(copy);
  OriTreeBox().SetDataCoverage(copy);
  return result;
}

// Dates the tree with the stored calibrations, either by tip sampling times or by divergence times
// on nodes, and leaves the time factor, the latest sample time and the export for the caller.
double TTreeViewForm::CalibratedTimes(TTreeData& tree, bool likelihood) {
  FHeightsDone = false;
  TAnalysisInfo* a = FState.Analysis.get();
  if (!FState.RizIvoz) FState.RizIvoz = std::make_unique<TRizIvozComputer>();
  TRizIvozComputer& c = *FState.RizIvoz;
  TCalibrations& calibrations = *FCalibrations;
  TStringList& lines = NodeTimesLines();
  lines.Clear();
  const TStringList names = OriTreeBox().GetOTUNames();
  TStringList labels;
  OriTreeBox().GetInternalNodeLbls(labels);
  if (likelihood) c.SetNodeLabels(labels);
  const Extended ratio = MaxRateRatioFor(a);
  TTreeBox& v = *RizIvozTreeBox();
  std::unique_ptr<TTreeData> timed;
  // Sampling times go to the computer as an array built against the taxa names, and the table of
  // node times is made in a separate step. The divergence-time run fills the table itself.
  if (calibrations.IsSampleTimes()) {
    TArrayOfExt times;
    calibrations.GetSampleTimesArray(times, names);
    timed = c.ComputeRizIvozTree(tree, times, ratio, &names);
    if (timed) c.GenerateNodeTimesTable(lines, names, &labels, times);
    v.ShowCalibratedNodeMarker = false;
  } else {
    timed = c.ComputeCalibratedRizIvozBLens(tree, lines, names, calibrations, ratio);
  }
  if (!timed) throw EKestError(c.Log.Count() > 0 ? c.Log.Text() : "no time tree was computed");
  tree.Assign(*timed);
  // A factor of practically zero would shrink every time to nothing, so 1 is used in its place.
  FVaduzazeTimeFactor = std::fabs(c.TimeFactor) < kNearZero ? 1.0 : static_cast<double>(c.TimeFactor);
  FVaduzazeLatestTime = static_cast<double>(c.LatestSampleTime);
  if (!likelihood) {
    FVaduzazeFlags |= vfRizIvozLocal;
    FCalibrationMode = false;
    std::vector<int32_t> nodes;
    // A negative id means the calibration has no node in the time tree and is skipped. The
    // computer counts nodes from 0 and the box from 1, so id 12 marks box node 13.
    for (int i = 0; i < calibrations.Count(); ++i)
      if (calibrations.GetCalibration(i)->RizIvozNodeId >= 0)
        nodes.push_back(calibrations.GetCalibration(i)->RizIvozNodeId + 1);
    FVaduzazeCalibratedNodes = nodes;
  }
  if (a) a->NexusExport = c.GenerateNexusExport(names, true, true, false);
  FHeightsDone = true;
  return timed->SBL();
}

// ---- Clock trees and branch lengths of a likelihood window ----

void TTreeViewForm::InstallMLTreeHooks() {
  if (!FState.Analyzer) return;
  std::vector<TTreeBox*> boxes{&OriTreeBox()};
  if (BootTreeBox().NoOfTrees() > 0) boxes.push_back(&BootTreeBox());
  for (TTreeBox* b : boxes) {
    b->NodeHeightFunc = [this](TTreeData& tree) { MLClockNodeHeights(tree); };
    b->BLenFunc = [this](TTreeData& tree) { return MLBranchLengths(tree); };
  }
}

double TTreeViewForm::MLClockNodeHeights(TTreeData& tree) {
  TMLTreeAnalyzer& m = *FState.Analyzer;
  const TAnalysisInfo* a = FState.Analysis.get();
  // After a local-clock analysis or a clock test the analyzer's tree is taken as it stands; in
  // other cases the times are computed now.
  if (a && (a->ClockType == ctLocal || a->InitialUsrOperation == dtdoMLClockTest)) {
    m.GetTreeData(tree);
  } else {
    TPleaseWaitScope wait("Computing node heights...");
    const TStringList names = a ? a->MyOtuNames : OriTreeBox().GetOTUNames();
    m.ComputeRizIvozs(tree, names, MaxRateRatioFor(a));
  }
  const double logL = static_cast<double>(m.GetLogLikelihood());
  // The likelihood is written to the tree on screen, whichever box asked for the heights.
  if (FCurrent) FCurrent->SetTreeValue2(FCurrent->TreeIndex(), logL);
  return logL;
}

// The analyzer fits the lengths of the given topology and gets its own tree back afterwards.
double TTreeViewForm::MLBranchLengths(TTreeData& tree) {
  TPleaseWaitScope wait("Computing branch lengths...");
  TMLTreeAnalyzer& m = *FState.Analyzer;
  if (!m.MLTree) m.Initialize();
  if (!m.MLTree) throw EKestError("the likelihood analysis has no tree");
  TTreeData saved(m.NoOfSeqs(), true, false, false);
  m.GetTreeData(saved);
  // Puts the analyzer's tree back on every way out, exceptions included. It is declared after the
  // saved tree, so it is destroyed before it and can still read it.
  struct TRestore {
    TMLTreeAnalyzer& M;
    TTreeData& Saved;
    ~TRestore() {
      M.MLTree->SetTreeData(Saved);
      M.MLTree->Initialize(false, true);
    }
  } restore{m, saved};
  TTreeData work(tree.NoOfOTUs(), true, false, false);
  work.Assign(tree);
  work.SetIsBLen(true);
  // A topology alone gives the optimiser somewhere to start.
  if (work.SBL() < kNearZero)
    for (int i = 0; i < 2 * work.NoOfOTUs() - 2; ++i) work.SetBLen(i, 0.1);
  m.MLTree->SetTreeData(work);
  m.MLTree->Initialize(false, true);
  m.MLTree->OptimizeBLens(nullptr, 0, "");
  // Noted before GetTreeData overwrites the tree, so that standard errors are switched off again
  // for a caller that had none.
  const bool se = tree.isSE();
  m.GetTreeData(tree);
  tree.SetIsBLen(true);
  if (!se) tree.SetIsSE(false);
  // Read while the fitted tree is still in the analyzer; the earlier tree returns only when this
  // method ends.
  const double logL = static_cast<double>(m.GetLogLikelihood());
  tree.SetValue(logL);
  return logL;
}

// ---- Per-node queries ----

void TTreeViewForm::GetNodeHeightErrors(int node, double& upper, double& lower) const {
  // With no computed tree, or a node outside 1 to the node count, the method returns without
  // touching the outputs.
  const TRizIvozComputer* c = FState.RizIvoz.get();
  if (!c || c->IsEmpty() || node < 1 || node > c->GetNodeCount()) return;
  try {
    const Extended h = c->GetNodeHeight(node - 1);
    // The outputs are distances from the node's height, not heights, and never below 0. A height
    // of 0.30 with bounds 0.22 and 0.45 gives upper 0.15 and lower 0.08.
    upper = static_cast<float>(std::max<Extended>(0, c->GetNodeMaxHeight(node - 1) - h));
    lower = static_cast<float>(std::max<Extended>(0, h - c->GetNodeMinHeight(node - 1)));
  } catch (const std::exception&) {
    // The outputs stay as they were.
  }
}

// Box nodes count from 1, the computer's from 0. A node out of range, or a computer without a
// tree, gives 0; the two queries below answer in the same way.
double TTreeViewForm::GetNodeMinDivTime(int node) const {
  const TRizIvozComputer* c = FState.RizIvoz.get();
  if (!c || c->IsEmpty() || node < 1 || node > c->GetNodeCount()) return 0;
  return static_cast<double>(c->GetMinDivTime(node - 1));
}

double TTreeViewForm::GetNodeMaxDivTime(int node) const {
  const TRizIvozComputer* c = FState.RizIvoz.get();
  if (!c || c->IsEmpty() || node < 1 || node > c->GetNodeCount()) return 0;
  return static_cast<double>(c->GetMaxDivTime(node - 1));
}

double TTreeViewForm::GetNodeDivTime(int node) const {
  const TRizIvozComputer* c = FState.RizIvoz.get();
  if (!c || c->IsEmpty() || node < 1 || node > c->GetNodeCount()) return 0;
  return static_cast<double>(c->GetDivTime(node - 1));
}

// ---- A RizIvoz run of the main window ----

std::unique_ptr<TTreeList> TTreeViewForm::SplitOffDatedList(TAnalysisInfo& info, TTreeList& shown) {
  // Expects the time tree first and the tree it was made from second. Null means nothing was split
  // off, and the shown list is then unchanged.
  if (!info.IsRizIvozAnalysis() || shown.Count() < 2) return nullptr;
  // The branch-length runs keep their computer in the analysis, the likelihood runs in the likelihood tree.
  const TRizIvozComputer* computer = info.MyRizIvozComputer.get();
  if ((!computer || computer->IsEmpty()) && info.MyMLAnalyzer && info.MyMLAnalyzer->MLTree)
    computer = info.MyMLAnalyzer->MLTree->RizIvozComputer.get();
  if (!computer || computer->IsEmpty() || !FollowsComputer(shown[0], *computer)) return nullptr;
  // The window takes its own copy, so its queries don't depend on the computer inside the analysis
  // or the likelihood tree.
  FState.RizIvoz = std::make_unique<TRizIvozComputer>(*computer);
  auto datedTrees = std::make_unique<TTreeList>();
  datedTrees->Assign(shown);
  // For a list of two, the copy keeps the time tree and the shown list keeps the other one.
  datedTrees->DeleteTree(1);
  shown.DeleteTree(0);
  return datedTrees;
}

// The box asks the computer by node number: a time tree numbered otherwise stays where it is.
bool TTreeViewForm::FollowsComputer(const TTreeData& tree, const TRizIvozComputer& c) {
  const int n = tree.NoOfOTUs();
  // A rooted binary tree of n taxa has 2n - 1 nodes. For 4 taxa that is 7, and the computer's
  // internal nodes 4, 5 and 6 are compared with the tree's 0, 1 and 2.
  if (c.GetNodeCount() != 2 * n - 1) return false;
  for (int k = n; k <= 2 * n - 2; ++k) {
    const TRizIvozTreeNode* v = c.GetNode(k);
    if (!v->des1 || !v->des2) return false;
    const TNodeInfo t = tree.GetNode(k - n);
    // The children must also be in the same order; a pair that is merely swapped counts as a
    // different numbering.
    if (t.des1 != v->des1->index || t.des2 != v->des2->index) return false;
  }
  return true;
}

// Shows the time tree that SplitOffDatedList separated from an analysis's result. The analysis and
// the window's computer must both be there. Nothing is computed; the box is set up from what the
// computer already holds.
void TTreeViewForm::ShowRizIvozAnalysis(std::unique_ptr<TTreeList> datedTrees) {
  const TAnalysisInfo& a = *FState.Analysis;
  const TRizIvozComputer& c = *FState.RizIvoz;
  const bool calibrated = a.HasCalibrations();
  // Tip dates: times grow towards the tips, so the box draws the time tree's lengths and dates its axis.
  const bool sampling = c.IsTipDated || (calibrated && a.MyCalibrations && a.MyCalibrations->IsSampleTimes());
  TTreeBox& v = *RizIvozTreeBox();
  datedTrees->SetIsRooted(true);
  const int n = datedTrees->Count() > 0 ? (*datedTrees)[0].NoOfOTUs() : 0;
  // The outgroup flags are collected now because the list is moved into the box below and can't be
  // read afterwards.
  std::vector<bool> outgroup;
  for (int i = 0; i < n; ++i) outgroup.push_back((*datedTrees)[0].GetIsOutgroupMember(i));
  v.isRooted = true;
  v.HeightsAreTimes = !sampling;
  v.SamplingTimeMode = sampling;
  v.SetIsTimes(true);
  v.SetShowBLen(false);
  v.SetShowStats(false);
  v.ValueDecimals = 2;
  if (!v.SetTreeList(std::move(datedTrees), false)) throw EKestError("the time tree could not be shown");
  for (int i = 1; i <= v.NoOfOTUs() && i <= n; ++i)
    v.SetOutgroupMember(i, outgroup[static_cast<size_t>(i - 1)]);
  InstallVaduzazeHooks();
  if (a.MyGpNames().Count() > 0) ApplyGroupInfo(a.MyGpNames());
  v.CharStateFont = OriTreeBox().CharStateFont;
  v.SetMaxSiteIndex(a.NoOfSites - 1);
  v.ShowHeightErrBar = false;
  v.SetShowDataCoverage(false);
  // The box draws heights; its time scale turns them into the computer's times.
  const double factor = std::fabs(c.TimeFactor) < kNearZero ? 1.0 : static_cast<double>(c.TimeFactor);
  // With a time factor of 2 and a rate of 0.01, a height of 0.1 is shown as 0.1 × 200 = 20.
  v.SetTimeFactor(factor / c.EvolutionaryRate);
  v.SetLatestTime(c.IsTipDated ? static_cast<double>(c.LatestSampleTime) : 0.0);
  v.ShowSamplingTimeScale = sampling;
  if (sampling) {
    v.ShowCalibratedNodeMarker = false;
    v.ScaleCaption = "Branch Length";
    // The latest date comes from the sampling times the user gave, or from the computer if there
    // are none.
    v.LatestSampleTime = a.MyCalibrations && a.MyCalibrations->IsSampleTimes()
                             ? static_cast<Extended>(a.MyCalibrations->GetLatestSamplingTime())
                             : c.LatestSampleTime;
  }
  v.TimeScaleCaption = calibrated || sampling ? "Divergence Time" : "Relative Time";
  v.ShowScale = false;
  v.ShowDivergenceTimes = true;
  v.ShowTimeScale = true;
  v.ShowRoot = false;
  // A likelihood run's time tree is reported with the likelihood tree's log likelihood.
  if (FState.Analyzer && !a.IsSubsampling) {
    // The value stored with the original tree comes first; 0 counts as not set, and the analyzer
    // is asked instead.
    const TTreeList* given = OriTreeBox().TreeList();
    const double logL = given && given->Count() > 0 && (*given)[0].Value() != 0
                            ? (*given)[0].Value()
                            : static_cast<double>(FState.Analyzer->GetLogLikelihood());
    v.SetTreeValue2(v.TreeIndex(), logL);
  }
  CompressOutgroupSide(v);
  FRizIvozLocked = true;
  FSessionSaved = false;  // a time tree computed here is not in any saved session
}

// ---- Recalibration ----

void TTreeViewForm::ActionRecalibrateVaduzazeExecute() {
  if (OriTreeBox().NamesAreChanged) {
    UI().ShowMessage("The vaduzaze analysis cannot be redone once taxa names are edited");
    return;
  }
  // Routes the editor's answer to RecalibrationDone, or to ReleaseCalibrationEditor if the user
  // cancels.
  FRecalibrating = true;
  TCalibrationDlg& e = CalibrationDlg();
  e.SetAnalysisInfo(FState.Analysis.get());
  ShowCalibrationEditor();
  // The editor opens with the calibrations of the present time tree, for the user to change.
  if (HoldsCalibrations(FCalibrations.get())) e.SetCalibrations(*FCalibrations);
}

// Replaces the stored calibrations and runs the whole analysis again. An empty set is accepted
// too, and LaunchRizIvoz then computes relative times.
void TTreeViewForm::RecalibrationDone(const TCalibrations& calibrations) {
  FRecalibrating = false;
  if (!FCalibrations) FCalibrations = std::make_unique<TCalibrations>();
  FCalibrations->Clear();
  FCalibrations->Assign(calibrations);
  if (FState.Analysis) FState.Analysis->MyCalibrations = FCalibrations.get();
  // Done after the copy, so that the new calibrations are tied to the original box's trees and not
  // to those they came with.
  if (const TTreeList* list = OriTreeBox().TreeList()) FCalibrations->SetTreeList(*list);
  OriTreeBox().ShowCalibrationTimes = false;
  OriTreeBox().CalibrationEditing = false;
  LaunchRizIvoz();
}

// Leaves a recalibration without a run: the editor gets the stored calibrations back, which
// discards the user's changes, and the time tree is shown again if there is one.
void TTreeViewForm::ReleaseCalibrationEditor() {
  FRecalibrating = false;
  UndockCalibrationEditor();
  if (FCalibrationDock) FCalibrationDock->hide();
  if (HoldsCalibrations(FCalibrations.get())) CalibrationDlg().SetCalibrations(*FCalibrations);
  OriTreeBox().ShowCalibrationTimes = false;
  OriTreeBox().CalibrationEditing = false;
  show();
  if (RizIvozTreeBox()->NoOfTrees() > 0) SelectBox(RizIvozTreeBox());
  RefreshCurrentBox();
}

// ---- Export ----

void TTreeViewForm::ActionExportVaduzazeNexusExecute() {
  try {
    TAnalysisInfo* a = FState.Analysis.get();
    // Owns a text generated here and must outlive the pointer below, which may refer to it.
    std::unique_ptr<TStringList> made;
    const TStringList* lines = a ? a->NexusExport.get() : nullptr;
    if (!lines) {
      // The text kept by the run is preferred; only without it is a new one generated from the
      // computer, which needs a tree for that.
      if (!FState.RizIvoz || FState.RizIvoz->IsEmpty()) throw EKestError("no time tree");
      made = FState.RizIvoz->GenerateNexusExport(RizIvozTreeBox()->GetOTUNames(),
                                                 HoldsCalibrations(FCalibrations.get()), true, false);
      lines = made.get();
    }
    // The name comes from the active data file, then the analysis's file, then a fixed word.
    // "data/primates.fas" gives "primates_vaduzaze.nexus".
    std::string source = GetActiveDataFileName();
    if (source.empty() && a) source = a->DataFilename;
    if (source.empty()) source = "Kest";
    OpenStringListInEditor(lines, ChangeFileExt(ExtractFileName(source), "_vaduzaze.nexus"));
  } catch (const std::exception&) {
    UI().ShowMessage("Oh no! An error occured when trying to export the clock tree.");
  }
}

// Registers the time-tree commands. LaunchRizIvoz looks up the recalibration command by its name,
// so the name must stay the same in both places.
void TTreeViewForm::BuildVaduzazeActions() {
  auto make = [this](const char* name, const char* caption, std::function<void()> run) {
    return MakeAction(name, caption, std::move(run));
  };
  make("ActionRecalibrateVaduzaze", "&Recalibrate Vaduzaze", [this] { ActionRecalibrateVaduzazeExecute(); });
  // This command and the next rerun whichever heights function was installed last, so they differ
  // only in name and caption.
  make("ActionLinearized", "ActionLinearized", [this] {
    ActionLinearizedExecute();
    RefreshCurrentBox();
  });
  make("ActionMLLinearized", "Vaduzaze (ML)", [this] {
    ActionLinearizedExecute();
    RefreshCurrentBox();
  });
  make("ActionExportVaduzazeNexus", "Export Vaduzaze (Ne&xus)",
       [this] { ActionExportVaduzazeNexusExecute(); });
}

}  // namespace kest
