// Time trees computed in the tree explorer: the window as host of the time-tree wizard, the calibration
// editor's answers while the wizard runs, the RizIvoz runs that fill the vaduzaze box, its per-node
// queries, recalibration and the NEXUS export of the time tree.
#include <QAction>
#include <QDockWidget>
#include <QTabBar>
#include <QTimer>
#include <cmath>
#include <memory>

#include "analysis/AnalysisInfo.h"
#include "analysis/groupinfo.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/ui/KestWindowInfo.h"
#include "divtime/RizivozComputer.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/TreeCaptionRules.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {

namespace {

constexpr double kNearZero = 1e-12;
constexpr const char* kPostProcessingLine =
    "  Post Processing ----------------- Estimate Divergence Times (Rizivoz)";

// The analysis's own ratio only for developers; everyone else gets the default.
Extended MaxRateRatioFor(const TAnalysisInfo* info) {
  return IsDeveloper() && info ? info->MaxRateRatio : 20.0;
}

bool HoldsCalibrations(const TCalibrations* c) {
  return c && c->Count() > 0;
}

}  // namespace

// ---- Enabling and the wizard ----

bool TTreeViewForm::CanRunRizivoz() const {
  if (FRizivozLocked || FEditorDocked || FLoadedFromSession || !FCurrent) return false;
  if (FCurrent->GetNumGeneDups() > 0) return false;
  if (FCurrent == RizivozTreeBox() || FCurrent == &BootTreeBox()) return false;
  return FCurrent->NoOfOTUs() > 0 && FCurrent->HasNonZeroBranchLength();
}

void TTreeViewForm::ReleaseWizard() {
  if (!FWizard) return;
  FWizard->DetachAnalysis();
  FWizard->HideWizard();
  if (QWidget* window = FWizard->WizardWindow()) WindowTray().RemoveWindowFromTray(window);
  // The wizard may be inside its own handler now: it goes once that has returned.
  std::shared_ptr<IVaduZazeWizardSession> later(FWizard.release());
  QTimer::singleShot(0, this, [later] {});
}

void TTreeViewForm::GroupNamesChanged(const std::vector<std::string>& groupNames) {
  TStringList lines;
  for (const std::string& line : groupNames) lines.Add(line);
  TTreeBox& b = OriTreeBox();
  for (int i = 1; i <= b.NoOfOTUs(); ++i)
    b.SetOutgroupMember(i, IsOutgroupGroupName(lines.Values(b.GetOTUName(i))));
  if (b.HasOutgroup()) b.MakeRootByOutgroup(false);
  RefreshCurrentBox();
}

void TTreeViewForm::BeginCalibration(int calibrationType) {
  FCalibrationEditorOpen = FCalibrationMode = true;
  TCalibrationDlg& e = CalibrationDlg();
  e.SetCalibrationType(calibrationType == 1 ? ctSampleTimes : ctDivergenceTimes);
  e.SetAnalysisInfo(FState.Analysis.get());
  e.Reset();
  ShowCalibrationEditor();
  if (calibrationType == 1) e.AskToSearchTipDates();
}

bool TTreeViewForm::RoutesCalibrationsDone(const TCalibrations& calibrations) {
  if (FCalibrationEditorOpen) {
    CalibrationsAccepted(calibrations.Count() > 0 ? &calibrations : nullptr);
    return true;
  }
  if (FRecalibrating) {
    RecalibrationDone(calibrations);
    return true;
  }
  return false;
}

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

void TTreeViewForm::CalibrationsAccepted(const TCalibrations* calibrations) {
  FCalibrationEditorOpen = false;
  if (FCalibrationDock) FCalibrationDock->hide();
  TAnalysisInfo* a = FState.Analysis.get();
  if (calibrations) {
    if (!FCalibrations) FCalibrations = std::make_unique<TCalibrations>();
    FCalibrations->Assign(*calibrations);
    if (a) a->MyCalibrations = FCalibrations.get();
  } else if (!a || !a->UseFixedEvolutionaryRate) {
    throw EKestError("Application error. Rizivoz needs either calibrations or a fixed evolutionary rate");
  }
  if (FWizard) FWizard->SetWizardStep(IsDeveloper() ? 6 : 7);
  TTreeBox& ori = OriTreeBox();
  ori.ClearCalibratedNodes();
  ori.ShowCalibrationTimes = false;
  ori.CalibrationEditing = false;
  RefreshCurrentBox();
}

void TTreeViewForm::CalibrationsCancelled() {
  UndockCalibrationEditor();
  if (FCalibrationDock) FCalibrationDock->hide();
  OriTreeBox().CalibrationEditing = false;
  FRizivozLocked = false;
  FVaduzazeFlags = 0;
  FCalibrationMode = FCalibrationEditorOpen = false;
  show();
  if (FWizard) {
    FWizard->SetWizardStep(3);
    FWizard->ShowWizard();
  }
}

void TTreeViewForm::QuitRizivozWizard() {
  ReleaseWizard();
  if (HoldsCalibrations(FCalibrations.get())) {
    if (FState.Analysis && FState.Analysis->MyCalibrations == FCalibrations.get())
      FState.Analysis->MyCalibrations = nullptr;
    FCalibrations.reset();
  }
  FRizivozLocked = false;
  UndockCalibrationEditor();
  if (FCalibrationDock) FCalibrationDock->hide();
  FCalibrationMode = FCalibrationEditorOpen = false;
  show();
}

// ---- Launch ----

void TTreeViewForm::LaunchRizivoz() {
  try {
    TAnalysisInfo* a = FState.Analysis.get();
    if (!FState.Rizivoz) FState.Rizivoz = std::make_unique<TRizivozComputer>();
    FState.Rizivoz->SetEvolutionaryRate(a && a->UseFixedEvolutionaryRate ? a->FixedEvolutionaryRate() : 1.0);
    TTreeBox& v = *RizivozTreeBox();
    v.SetLatestTime(0);
    UndockCalibrationEditor();
    if (FCalibrationDock) FCalibrationDock->hide();
    show();
    ReleaseWizard();
    if (a) a->NexusExport.reset();
    if (HoldsCalibrations(FCalibrations.get()))
      ShowCalibratedVaduzaze();
    else
      ShowRelativeVaduzaze();
    if (!FHeightsDone) throw EKestError("no time tree was computed");

    TTreeBox& ori = OriTreeBox();
    if (TTreeList* list = ori.TreeList()) {
      if (list->Information.Count() < 2)
        list->Information.Add(kPostProcessingLine);
      else
        list->Information.Insert(2, kPostProcessingLine);
      if (v.TreeList()) v.TreeList()->Information = list->Information;
    }
    v.FocusOnRoot();
    if (ori.TreeStyle() == tsTraditional && ori.BranchStyle != v.BranchStyle) v.BranchStyle = ori.BranchStyle;
    SetupTreeTabs();
    SelectBox(&v);
    const int tab = TabOf(ttkVaduzaze);
    if (tab >= 0) FTabs->setCurrentIndex(tab);
    if (FHeightBeforeWizard > 0) resize(width(), FHeightBeforeWizard);
    AutoSizeTree(true);
    UpdateCaption();
    UpdateStatusBar();
    if (QAction* r = Action("ActionRizivoz")) r->setChecked(true);
    RefreshCurrentBox();
  } catch (const std::exception& e) {
    SelectBox(&OriTreeBox());
    UI().ShowMessage(std::string("Oh no! The vaduzaze analysis failed: ") + e.what());
  }
}

void TTreeViewForm::InstallVaduzazeHooks() {
  TTreeBox& v = *RizivozTreeBox();
  v.NodeTimeFunc = [this](int node) { return GetNodeDivTime(node); };
  v.LowerTimeFunc = [this](int node) { return GetNodeMinDivTime(node); };
  v.UpperTimeFunc = [this](int node) { return GetNodeMaxDivTime(node); };
  // The bar reaches left to the older bound and right to the younger one.
  v.HeightRangeFunc = [this](int node, double& older, double& younger) {
    GetNodeHeightErrors(node, older, younger);
  };
}

void TTreeViewForm::ShowRelativeVaduzaze() {
  TTreeBox& v = *RizivozTreeBox();
  FVaduzazeHeights = [this](TTreeData& tree) { return RizivozBLens(tree); };
  InstallVaduzazeHooks();
  v.SetIsTimes(true);
  v.ShowDivergenceTimes = true;
  v.TimeScaleCaption = "Relative Times";
  v.ShowScale = false;
  v.CharStateFont = OriTreeBox().CharStateFont;
  if (FState.Analysis) v.SetMaxSiteIndex(FState.Analysis->NoOfSites - 1);
  FVaduzazeFlags |= vfRizivozLocal;
  ActionLinearizedExecute();
  TAnalysisInfo* a = FState.Analysis.get();
  if (FHeightsDone && a && !a->NexusExport)
    a->NexusExport = FState.Rizivoz->GenerateNexusExport(OriTreeBox().GetOTUNames(), false, true, false);
  FRizivozLocked = true;
  FCalibrationMode = false;
}

void TTreeViewForm::ShowCalibratedVaduzaze() {
  FCalibrationMode = false;
  FRizivozLocked = true;
  FVaduzazeFlags = (FVaduzazeFlags | vfRizivozLocal) & ~vfStrictClocksMain;
  TTreeBox& v = *RizivozTreeBox();
  v.SetIsTimes(true);
  v.ShowDivergenceTimes = true;
  v.TimeScaleCaption = "Divergence Time";
  v.ShowTimeScale = true;
  v.ShowHeightErrBar = false;
  v.ShowScale = false;
  v.CharStateFont = OriTreeBox().CharStateFont;
  if (FState.Analysis) v.SetMaxSiteIndex(FState.Analysis->NoOfSites - 1);
  FVaduzazeHeights = [this](TTreeData& tree) { return CalibratedRizivozBLens(tree); };
  InstallVaduzazeHooks();
  ActionLinearizedExecute();
}

// The vaduzaze box's tree: the original box's tree as shown, turned into a time tree by the node-heights
// function; the time tree keeps the computer's node numbering, so box node i is the computer's node i - 1.
void TTreeViewForm::ActionLinearizedExecute() {
  FHeightsDone = false;
  FVaduzazeTimeFactor = 1;
  FVaduzazeLatestTime = 0;
  FVaduzazeCalibratedNodes.clear();
  if (!FVaduzazeHeights) return;
  TTreeBox& ori = OriTreeBox();
  TTreeData tree(ori.NoOfOTUs(), true, false, false);
  ori.GetTreeData(tree);
  const double value = FVaduzazeHeights(tree);
  if (!FHeightsDone) return;
  TTreeBox& v = *RizivozTreeBox();
  auto list = std::make_unique<TTreeList>();
  list->OTUNames = ori.GetOTUNames();
  list->SetIsRooted(true);
  list->ValueName = "SBL";
  tree.SetValue(value);
  list->Add(tree.Clone());
  v.isRooted = true;
  v.HeightsAreTimes = true;
  v.SetShowBLen(false);
  v.SetShowStats(false);
  if (!v.SetTreeList(std::move(list), false)) throw EKestError("the time tree could not be shown");
  for (int i = 1; i <= v.NoOfOTUs(); ++i) v.SetOutgroupMember(i, tree.GetIsOutgroupMember(i - 1));
  v.SetTreeValue2(v.TreeIndex(), value);
  v.SetShowDataCoverage(false);
  ori.SetShowDataCoverage(false);
  // The time scale follows the tree, so it is set once the tree is in.
  v.SetTimeFactor(FVaduzazeTimeFactor);
  v.SetLatestTime(FVaduzazeLatestTime);
  v.SetCalibratedNodes(FVaduzazeCalibratedNodes);
  v.ShowRoot = false;
}

// ---- Node heights ----

double TTreeViewForm::RizivozBLens(TTreeData& tree) {
  FHeightsDone = false;
  double result = 0;
  UI().PleaseWaitBegin("Computing relative divergence times...");
  try {
    TAnalysisInfo* a = FState.Analysis.get();
    if (!FState.Rizivoz) FState.Rizivoz = std::make_unique<TRizivozComputer>();
    TRizivozComputer& c = *FState.Rizivoz;
    // A rate at or below 0 would turn the time factor 1 / rate into nonsense.
    if (a && a->UseFixedEvolutionaryRate && !(a->FixedEvolutionaryRate() > 0))
      throw EKestError("The fixed evolutionary rate must be greater than 0");
    TStringList scratch;
    TStringList& lines = a ? (a->MyNodeTimesLines ? *a->MyNodeTimesLines
                                                  : *(a->MyNodeTimesLines = std::make_unique<TStringList>()))
                           : scratch;
    lines.Clear();
    const TStringList names = OriTreeBox().GetOTUNames();
    auto timed = c.ComputeRizIvozBLensAndExport(tree, lines, names, nullptr, MaxRateRatioFor(a));
    if (!timed) throw EKestError(c.Log.Count() > 0 ? c.Log.Text() : "no time tree was computed");
    TTreeBox& v = *RizivozTreeBox();
    if (a && a->UseFixedEvolutionaryRate) {
      const double rate = a->FixedEvolutionaryRate();
      FClockRate = std::fabs(c.TimeFactor) < kNearZero ? rate : rate * static_cast<double>(c.TimeFactor);
      if (!(FClockRate > 0)) throw EKestError("The clock rate must be greater than 0");
      FClockRateText = FloatToFixedWidthStr(FClockRate, 3, 6);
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
    result = timed->SBL();
    if (a) a->NexusExport = c.GenerateNexusExport(names, false, true, false);
    FHeightsDone = true;
  } catch (const std::exception& e) {
    UI().PleaseWaitEnd();
    UI().ShowMessage(std::string("Oh no! An error occurred when doing the rizivoz analysis: ") + e.what());
    return 0;
  }
  UI().PleaseWaitEnd();
  return result;
}

double TTreeViewForm::CalibratedRizivozBLens(TTreeData& tree) {
  FHeightsDone = false;
  double result = 0;
  UI().PleaseWaitBegin("Computing divergence times...");
  try {
    TAnalysisInfo* a = FState.Analysis.get();
    if (!FState.Rizivoz) FState.Rizivoz = std::make_unique<TRizivozComputer>();
    TRizivozComputer& c = *FState.Rizivoz;
    TCalibrations& calibrations = *FCalibrations;
    TStringList scratch;
    TStringList& lines = a ? (a->MyNodeTimesLines ? *a->MyNodeTimesLines
                                                  : *(a->MyNodeTimesLines = std::make_unique<TStringList>()))
                           : scratch;
    lines.Clear();
    const TStringList names = OriTreeBox().GetOTUNames();
    TStringList labels;
    OriTreeBox().GetInternalNodeLbls(labels);
    const Extended ratio = MaxRateRatioFor(a);
    TTreeBox& v = *RizivozTreeBox();
    std::unique_ptr<TTreeData> timed;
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
    result = timed->SBL();
    FVaduzazeTimeFactor = std::fabs(c.TimeFactor) < kNearZero ? 1.0 : static_cast<double>(c.TimeFactor);
    FVaduzazeLatestTime = static_cast<double>(c.LatestSampleTime);
    FVaduzazeFlags |= vfRizivozLocal;
    FCalibrationMode = false;
    std::vector<int32_t> nodes;
    for (int i = 0; i < calibrations.Count(); ++i)
      if (calibrations.GetCalibration(i)->RizivozNodeId >= 0)
        nodes.push_back(calibrations.GetCalibration(i)->RizivozNodeId + 1);
    FVaduzazeCalibratedNodes = nodes;
    if (a) a->NexusExport = c.GenerateNexusExport(names, true, true, false);
    FHeightsDone = true;
  } catch (...) {
    UI().PleaseWaitEnd();
    throw;
  }
  UI().PleaseWaitEnd();
  return result;
}

// ---- Per-node queries ----

void TTreeViewForm::GetNodeHeightErrors(int node, double& upper, double& lower) const {
  const TRizivozComputer* c = FState.Rizivoz.get();
  if (!c || c->IsEmpty() || node < 1 || node > c->GetNodeCount()) return;
  try {
    const Extended h = c->GetNodeHeight(node - 1);
    upper = static_cast<float>(std::max<Extended>(0, c->GetNodeMaxHeight(node - 1) - h));
    lower = static_cast<float>(std::max<Extended>(0, h - c->GetNodeMinHeight(node - 1)));
  } catch (const std::exception&) {
    // The outputs stay as they were.
  }
}

double TTreeViewForm::GetNodeMinDivTime(int node) const {
  const TRizivozComputer* c = FState.Rizivoz.get();
  if (!c || c->IsEmpty() || node < 1 || node > c->GetNodeCount()) return 0;
  return static_cast<double>(c->GetMinDivTime(node - 1));
}

double TTreeViewForm::GetNodeMaxDivTime(int node) const {
  const TRizivozComputer* c = FState.Rizivoz.get();
  if (!c || c->IsEmpty() || node < 1 || node > c->GetNodeCount()) return 0;
  return static_cast<double>(c->GetMaxDivTime(node - 1));
}

double TTreeViewForm::GetNodeDivTime(int node) const {
  const TRizivozComputer* c = FState.Rizivoz.get();
  if (!c || c->IsEmpty() || node < 1 || node > c->GetNodeCount()) return 0;
  return static_cast<double>(c->GetDivTime(node - 1));
}

// ---- A RizIvoz run of the main window ----

std::unique_ptr<TTreeList> TTreeViewForm::SplitOffDatedList(TAnalysisInfo& info, TTreeList& shown) {
  if (!info.IsRizivozAnalysis() || shown.Count() < 2) return nullptr;
  // The branch-length runs keep the computer whose numbering their time tree follows; the likelihood runs
  // date the likelihood tree in its own numbering and stay in the original box for now.
  const TRizivozComputer* computer = info.MyRizIvozComputer.get();
  if (!computer || computer->IsEmpty()) return nullptr;
  FState.Rizivoz = std::make_unique<TRizivozComputer>(*computer);
  auto datedTrees = std::make_unique<TTreeList>();
  datedTrees->Assign(shown);
  datedTrees->DeleteTree(1);
  shown.DeleteTree(0);
  return datedTrees;
}

void TTreeViewForm::ShowRizivozAnalysis(std::unique_ptr<TTreeList> datedTrees) {
  const TAnalysisInfo& a = *FState.Analysis;
  const TRizivozComputer& c = *FState.Rizivoz;
  const bool calibrated = a.HasCalibrations();
  TTreeBox& v = *RizivozTreeBox();
  datedTrees->SetIsRooted(true);
  const int n = datedTrees->Count() > 0 ? (*datedTrees)[0].NoOfOTUs() : 0;
  std::vector<bool> outgroup;
  for (int i = 0; i < n; ++i) outgroup.push_back((*datedTrees)[0].GetIsOutgroupMember(i));
  v.isRooted = true;
  v.HeightsAreTimes = true;
  v.SetIsTimes(true);
  v.SetShowBLen(false);
  v.SetShowStats(false);
  v.ValueDecimals = 2;
  if (!v.SetTreeList(std::move(datedTrees), false)) throw EKestError("the time tree could not be shown");
  for (int i = 1; i <= v.NoOfOTUs() && i <= n; ++i)
    v.SetOutgroupMember(i, outgroup[static_cast<size_t>(i - 1)]);
  InstallVaduzazeHooks();
  v.CharStateFont = OriTreeBox().CharStateFont;
  v.SetMaxSiteIndex(a.NoOfSites - 1);
  v.ShowHeightErrBar = false;
  v.SetShowDataCoverage(false);
  // The box draws heights; its time scale turns them into the computer's times.
  const double factor = std::fabs(c.TimeFactor) < kNearZero ? 1.0 : static_cast<double>(c.TimeFactor);
  v.SetTimeFactor(factor / c.EvolutionaryRate);
  v.SetLatestTime(c.IsTipDated ? static_cast<double>(c.LatestSampleTime) : 0.0);
  v.TimeScaleCaption = calibrated ? "Divergence Time" : "Relative Time";
  v.ShowScale = false;
  v.ShowDivergenceTimes = true;
  v.ShowTimeScale = true;
  v.ShowRoot = false;
  FRizivozLocked = true;
}

// ---- Recalibration ----

void TTreeViewForm::ActionRecalibrateVaduzazeExecute() {
  if (OriTreeBox().NamesAreChanged) {
    UI().ShowMessage("The vaduzaze analysis cannot be redone once taxa names are edited");
    return;
  }
  FRecalibrating = true;
  TCalibrationDlg& e = CalibrationDlg();
  e.SetAnalysisInfo(FState.Analysis.get());
  ShowCalibrationEditor();
  if (HoldsCalibrations(FCalibrations.get())) e.SetCalibrations(*FCalibrations);
}

void TTreeViewForm::RecalibrationDone(const TCalibrations& calibrations) {
  FRecalibrating = false;
  if (!FCalibrations) FCalibrations = std::make_unique<TCalibrations>();
  FCalibrations->Clear();
  FCalibrations->Assign(calibrations);
  if (FState.Analysis) FState.Analysis->MyCalibrations = FCalibrations.get();
  if (const TTreeList* list = OriTreeBox().TreeList()) FCalibrations->SetTreeList(*list);
  OriTreeBox().ShowCalibrationTimes = false;
  OriTreeBox().CalibrationEditing = false;
  LaunchRizivoz();
}

void TTreeViewForm::ReleaseCalibrationEditor() {
  FRecalibrating = false;
  UndockCalibrationEditor();
  if (FCalibrationDock) FCalibrationDock->hide();
  if (HoldsCalibrations(FCalibrations.get())) CalibrationDlg().SetCalibrations(*FCalibrations);
  OriTreeBox().ShowCalibrationTimes = false;
  OriTreeBox().CalibrationEditing = false;
  show();
  if (RizivozTreeBox()->NoOfTrees() > 0) SelectBox(RizivozTreeBox());
  RefreshCurrentBox();
}

// ---- Export ----

void TTreeViewForm::ActionExportVaduzazeNexusExecute() {
  try {
    TAnalysisInfo* a = FState.Analysis.get();
    std::unique_ptr<TStringList> made;
    const TStringList* lines = a ? a->NexusExport.get() : nullptr;
    if (!lines) {
      if (!FState.Rizivoz || FState.Rizivoz->IsEmpty()) throw EKestError("no time tree");
      made = FState.Rizivoz->GenerateNexusExport(RizivozTreeBox()->GetOTUNames(),
                                                 HoldsCalibrations(FCalibrations.get()), true, false);
      lines = made.get();
    }
    std::string source = GetActiveDataFileName();
    if (source.empty() && a) source = a->DataFilename;
    if (source.empty()) source = "Kest";
    OpenStringListInEditor(lines, ChangeFileExt(ExtractFileName(source), "_vaduzaze.nexus"));
  } catch (const std::exception&) {
    UI().ShowMessage("Oh no! An error occured when trying to export the clock tree.");
  }
}

void TTreeViewForm::BuildVaduzazeActions() {
  auto make = [this](const char* name, const char* caption, std::function<void()> run) {
    return MakeAction(name, caption, std::move(run));
  };
  make("ActionRecalibrateVaduzaze", "&Recalibrate Vaduzaze", [this] { ActionRecalibrateVaduzazeExecute(); });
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
