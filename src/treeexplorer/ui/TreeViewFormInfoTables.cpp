// The explorer's information window: its frame filled from the current box when the focus or tree changes.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

#include <algorithm>

#include "analysis/AnalysisInfo.h"
#include "core/AnalysisCodes.h"
#include "core/PascalRtl.h"
#include "divtime/RizIvozComputer.h"
#include "divtime/RizIvozTreeNode.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "tree/TreeList.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeInfoReaders.h"
#include "treedraw/VaduzazeBox.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treeexplorer/InfoTables.h"
#include "treeexplorer/TreeSessionFile.h"
#include "treeexplorer/ui/TreeExplorerHost.h"
#include "treeexplorer/ui/TreeInfoFrame.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {

// Builds the information window once, hidden, together with the checkable action that opens it.
// The action's checked state is the switch the refresh methods read, so the tables are filled only
// while the action is on.
void TTreeViewFormSideToolbar::AddTreeInfoFrame() {
  FInfoForm = new TTreeInfoForm(&FForm.Window());
  // A widget with a parent is normally embedded in that parent. The Qt::Window flag makes it a
  // window of its own while the explorer window still owns it.
  FInfoForm->setWindowFlag(Qt::Window);
  FInfoFrame = new TTreeInfoFrame(nullptr);
  FInfoFrame->CreateLists();
  FInfoFrame->Panel1->hide();
  FInfoForm->SetInfoFrame(FInfoFrame);
  FInfoFrame->SetFrameAlign(alClient);
  FInfoForm->TreeViewer = &FForm.Window();
  FInfoForm->resize(420, 480);
  auto* info = new QAction(QStringLiteral("I&nformation"), &FForm.Window());
  // RefreshInfoTables, UpdateCharStateInfo and UpdateRateInfo ask for the action by this exact
  // name, so a rename has to reach them too.
  info->setObjectName(QStringLiteral("ActionInfo"));
  info->setCheckable(true);
  connect(info, &QAction::toggled, this, [this](bool on) {
    if (on) {
      FInfoForm->show();
      // Qt emits toggled after the checked state has changed, so the check at the top of
      // RefreshInfoTables already passes here. The call is needed because nothing was filled while
      // the action was off.
      RefreshInfoTables();
    } else {
      FInfoForm->hide();
    }
  });
  // Closing the window by its own button has to uncheck the action as well. Otherwise the action
  // would stay on, and the next click would only switch it off instead of reopening the window.
  FInfoForm->OnClosed = [info] { info->setChecked(false); };
  if (auto* view = FForm.Window().findChild<QMenu*>(QStringLiteral("ViewMenu"))) view->addAction(info);
  if (auto* bar = FForm.Window().findChild<QToolBar*>(QStringLiteral("ToolBar1"))) bar->addAction(info);
}

// Does nothing while the window is switched off or no tree box is current. Two calls are enough,
// because UpdateBranchInfo goes on to the character-state and rate tables when ancestral states
// are available.
void TTreeViewFormSideToolbar::RefreshInfoTables() {
  if (!FForm.Action("ActionInfo")->isChecked() || !FForm.CurrentTreeBox()) return;
  UpdateTreeInfo();
  UpdateBranchInfo();
}

// Collects plain facts from the box and the session, and TreeInfoTable turns them into rows. It
// uses the box without testing for one, so callers must make sure a current box exists, as
// RefreshInfoTables does.
void TTreeViewFormSideToolbar::UpdateTreeInfo() {
  TTreeBox& b = Box();
  TTreeTableFacts f;
  f.GeneDups = b.IsGeneDups;
  f.Rooted = b.isRooted;
  f.NoOfTrees = b.NoOfTrees();
  f.TreeIndex = b.TreeIndex();
  f.NoOfOTUs = b.NoOfOTUs();
  f.BranchLengths = b.isBranchLength();
  f.ParsimonyComputer = FForm.ParsimInfo() != nullptr;
  if (f.BranchLengths && b.NoOfOTUs() > 0) f.SBL = b.GetSBL(b.TreeIndex());
  f.Stats = b.isStats;
  f.Condensed = b.isCondensed;
  f.CondenseValue = b.GetCondenseValue();
  f.ConsensusValue = b.ConsensusValue();
  f.ValueDecimals = b.ValueDecimals;
  // With a likelihood analyzer the model facts are filled and the tree's value and frequency facts
  // keep their defaults. Those are read only when there is no analyzer.
  if (TMLTreeAnalyzer* ml = FForm.Session().Analyzer.get()) {
    TModelInfo info;
    ml->GetModelInfo(info);
    TModelFacts m;
    m.Name = info.ModelName;
    m.DataType = info.DataType;
    m.LogLikelihood = info.LnL;
    m.TsTv = info.SVR;
    m.Gamma = info.Gamma;
    m.Invariant = info.PropOfInvar;
    // The clamp keeps the index inside the rate array: a negative count copies nothing, and a
    // count above kMaxRates stops at kMaxRates.
    for (int i = 0; i < std::clamp(info.NoOfRates, 0, TModelInfo::kMaxRates); ++i)
      m.CategoryRates.push_back(info.Rate[static_cast<size_t>(i)]);
    f.Model = m;
  } else if (b.NoOfOTUs() > 0) {
    // The call may place the tree it returns in copy, so copy has to stay in scope for as long as
    // tree is read. The tree can also be null, which is why the three flags below test it.
    std::unique_ptr<TTreeData> copy;
    const TTreeData* tree = b.GetCurrentTree(copy);
    const TTreeList* list = b.TreeList();
    f.HasValue = b.GetIsValue() && tree;
    f.HasValue2 = b.GetIsValue2() && tree;
    f.HasFreq = b.isFreq() && tree;
    if (list) {
      f.ValueName = list->ValueName;
      f.Value2Name = list->Value2Name;
    }
    if (tree) {
      f.Value = tree->Value();
      f.Value2 = tree->Value2();
      f.Freq = tree->Freq();
    }
    f.Value2Decimals = b.Value2Decimals;
    f.FreqName = b.FreqName;
    f.FreqDecimals = b.FreqDecimals;
    f.TotalFrequency = b.TotalFrequency();
  }
  f.DupsFound = b.GetNumGeneDups() > 0;
  f.HasSpeciations = b.GetNumSpeciations() > 0;
  if (const TAnalysisInfo* a = FForm.Session().Analysis.get()) {
    f.UsedSpeciesTree = a->GeneDupsInfo && a->GeneDupsInfo->UsedSpeciesTree;
    f.LbsOperation =
        a->InitialUsrOperation == dtdoLbsInference || a->InitialUsrOperation == dtdoLbsAnalyzeTree;
    f.Subsampling = a->IsSubsampling;
    f.FixedRate = a->UseFixedEvolutionaryRate;
    f.FixedEvolutionaryRate = a->FixedEvolutionaryRate();
  }
  const TInfoRowTable t = TreeInfoTable(f);
  FInfoFrame->SetTreeInfo(t.Labels, t.Values, t.Last);
}

// Fills the facts for the focused node or branch, with some set for both and the rest for just one
// of them. With a focus index of 0 the table and the taxon list go out empty, which clears what
// the previous focus showed.
void TTreeViewFormSideToolbar::UpdateBranchInfo() {
  TTreeBox& b = Box();
  TBranchTableFacts f;
  std::vector<std::string> taxa;
  if (b.FocusIndex > 0 && (b.NodeFocused || b.BranchFocused)) {
    b.AddTipNames(b.FocusIndex, taxa);
    f.NodeFocused = b.NodeFocused;
    f.Index = b.FocusIndex;
    f.HasDates = b.GetFocusedNodeDates(f.EarliestDate, f.LatestDate);
    f.BLenDecimals = b.BLenDecimals;
    f.DivTimeDecimals = b.DivTimeDecimals;
    f.GeneDups = b.IsGeneDups;
    f.HasSpeciations = b.GetNumSpeciations() > 0;
    f.StatsName = b.StatsName();
    f.MaxStats = b.MaxStats;
    const TAnalysisInfo* analysis = FForm.Session().Analysis.get();
    f.HasAnalysis = analysis != nullptr;
    f.UPGMA = analysis && analysis->InitialUsrOperation == dtdoUPGMATree;
    f.BootReps = analysis ? analysis->MyBootReps : 0;
    f.NonZeroBranchLength = b.HasNonZeroBranchLength();
    f.InVaduzazeBox = &b == FForm.RizIvozTreeBox();
    // LeafListsShown decides from the facts gathered so far, so anything it tests must be set
    // above this line. The tip searches are skipped when the lists are not shown.
    if (LeafListsShown(f)) {
      for (const TNode* v : b.GetNearestTips(b.FocusIndex)) f.Nearest.push_back(b.GetOTUName(v->index));
      for (const TNode* v : b.GetFarthestTips(b.FocusIndex)) f.Furthest.push_back(b.GetOTUName(v->index));
    }
    const bool datedTree = b.GetIsTimes() || b.HeightsAreTimes;
    f.DatedTree = datedTree || b.SamplingTimeMode;
    f.InOutgroup = b.FocusedNodeIsOutgroup();
    // The mask passes when either of the two lowest bits is set: flags of 6 give 6 & 3 = 2 and
    // pass, while flags of 4 give 0 and fail.
    f.RizIvozComputer =
        FForm.RizIvozTreeBox() && FForm.RizIvozTreeBox()->NoOfTrees() > 0 && (FForm.VaduzazeFlags() & 3) != 0;
    f.InLbsBox = &b == static_cast<TTreeBox*>(FForm.CustomVaduzazeBox());
    f.Calibrated = FForm.CalibrationsExist();
    // Under tip dates every time is a date.
    const bool asDate = b.TimesAreDates || b.SamplingTimeMode;
    if (f.Calibrated) f.DivTimeText = b.GetFocusedTimeText(asDate);
    f.SamplingTimes = b.SamplingTimeMode;
    if (f.SamplingTimes) {
      f.LatestSampleTimeText = b.GetTimeText(true, b.LatestSampleTime);
      // The day count gives -1 when the dates cannot be counted.
      const int64_t days = b.GetFocusedNodeDaysElapsed();
      // Zero days is a valid count, so only negative results leave the field unset.
      if (days >= 0) f.DaysElapsed = static_cast<double>(days);
    }
    // The strict-clock bits of the time-tree kinds (4 main, 8 local).
    f.StrictClockShown = (FForm.VaduzazeFlags() & (4 | 8)) != 0;
    if (b.NodeFocused) {
      const display::TNodeInfo node(b);
      f.Height = node.Height();
      f.DataCoverage = node.DataCoverage();
      // The interval rows give the node's bounds as times, not the error bar's extents.
      if (b.LowerTimeFunc && b.UpperTimeFunc) {
        f.MinHeight = b.GetFocusedNodeLowerCI();
        f.MaxHeight = b.GetFocusedNodeUpperCI();
        f.MinTimeText = b.GetTimeText(asDate, f.MinHeight);
        f.MaxTimeText = b.GetTimeText(asDate, f.MaxHeight);
      }
      f.Name = node.Name();
      f.LeafCount = node.Size();
      f.IsTip = node.IsOTU();
      f.IsGeneDup = node.IsGeneDuplication();
      f.IsSpeciation = node.IsSpeciation();
    } else {
      const display::TBranchInfo branch(b);
      f.AncestorIndex = branch.AncestorIndex();
      f.BranchType = branch.BranchType();
      f.BranchLengths = b.isBranchLength();
      f.SE = b.isSE;
      f.Length = branch.Length();
      f.TotalLength = branch.TotalLength();
      f.LengthSE = branch.SE();
      f.Stats = b.isStats;
      f.StatsRange = FForm.Action("ActionStatsRangeDisplay")->isEnabled() && b.ShowStatsRange();
      f.Support = branch.Stats();
      f.SupportSpread = branch.StdDev();
      f.RawFrequency = branch.Stats();
      f.DatedTreeWithAnalyzer = datedTree && FForm.Session().Analyzer;
      f.BlensOrLsOperation = analysis && IsBlensOrLsOperation(analysis->InitialUsrOperation);
      f.TimeFactor = b.TimeFactor;
      if (FForm.RizIvozTreeBox()) f.VaduzazeTimeFactor = FForm.RizIvozTreeBox()->TimeFactor;
      f.LbsInference = analysis && analysis->InitialUsrOperation == dtdoLbsInference;
      f.MeanBcl = branch.Stats2();
      // The computer numbers the nodes of the tree it dated, the one the vaduzaze box shows.
      const TRizIvozComputer* c = FForm.Session().RizIvoz.get();
      // Focus indexes start at 1 and the computer's nodes at 0, so focus 5 reads Nodes[4]. An
      // index beyond the node count, or a focus in another box, leaves the rate unset.
      if (c && f.InVaduzazeBox && b.FocusIndex >= 1 && b.FocusIndex <= c->GetNodeCount())
        f.LowerNodeRate = static_cast<double>(c->Nodes[static_cast<size_t>(b.FocusIndex - 1)]->rate());
    }
  }
  const TInfoRowTable t = b.FocusIndex > 0 ? BranchInfoTable(f) : TInfoRowTable{};
  FInfoFrame->SetBranchInfo(t.Labels, t.Values, t.Last, taxa);
  if (FForm.AncestralStates().AncStatesAvailable()) UpdateCharStateInfo();
}

// Repeats the checks of RefreshInfoTables because UpdateBranchInfo tests only for ancestral states
// before calling. Likelihood sessions show state probabilities, other sessions the parsimony
// states, and the rate table is refreshed last.
void TTreeViewFormSideToolbar::UpdateCharStateInfo() {
  IAncestralStatesView& anc = FForm.AncestralStates();
  if (!FForm.Action("ActionInfo")->isChecked() || !anc.AncStatesAvailable() || !FForm.CurrentTreeBox())
    return;
  TTreeBox& b = Box();
  TCharStateFacts f;
  const TMLTreeAnalyzer* ml = FForm.Session().Analyzer.get();
  f.Likelihood = ml != nullptr;
  if (ml)
    f.Nucleotide = ml->GetModel() && ml->GetModel()->NoOfStates == 4;
  else if (const TComputeParsimInfo* p = FForm.ParsimInfo())
    f.Nucleotide = p->IsNucData();
  const int32_t site = b.SiteIndex();
  const TAnalysisInfo* a = FForm.Session().Analysis.get();
  // Shows the site's number from the analysis when its index covers the site, otherwise the
  // position counted from 1. For site 4, an entry of 9 shows 9; without an analysis it shows 5.
  f.SiteNo = a && site >= 0 && site < static_cast<int32_t>(a->MySiteIndex.size())
                 ? a->MySiteIndex[static_cast<size_t>(site)]
                 : site + 1;
  f.NodeFocused = b.NodeFocused && b.FocusIndex > 0;
  f.NodeIndex = b.FocusIndex;
  if (f.NodeFocused && f.Likelihood) {
    TAncStateRecArray states;
    if (anc.NodeStateProbs(b.FocusIndex, site, states)) {
      std::vector<TStateProb> shown;
      for (const TAncStateRec& r : states) shown.push_back({r.Name, r.Prob});
      f.States = shown;
    }
  } else if (f.NodeFocused) {
    auto enabled = [this](const char* name) { return FForm.Action(name)->isEnabled(); };
    // The mode is read from which action is enabled, and the first enabled one in this order wins.
    // The extended option counts only together with show-all, and with none enabled no states are
    // asked for.
    const TAncStateMode mode =
        enabled("ActionAncStateShowAll")
            ? (FForm.Action("ActionAncStateExtended")->isChecked() ? asmExtended : asmShowAll)
        : enabled("ActionAncStateShowMost")      ? asmMostProbable
        : enabled("ActionAncStateHideAmbiguous") ? asmHideAmbiguous
                                                 : asmShowNone;
    anc.NodeStatesAt(b, mode, b.FocusIndex, site, f.ParsimonyStates);
  }
  const TInfoRowTable t = CharStateInfoTable(f);
  FInfoFrame->SetCharStateInfo(t.Labels, t.Values, t.Last);
  UpdateRateInfo();
}

// The table stays empty, and so clears the frame, unless an analyzer exists and a node is focused.
void TTreeViewFormSideToolbar::UpdateRateInfo() {
  if (!FForm.Action("ActionInfo")->isChecked() || !FForm.AncestralStates().AncStatesAvailable() ||
      !FForm.CurrentTreeBox())
    return;
  TTreeBox& b = Box();
  TMLTreeAnalyzer* ml = FForm.Session().Analyzer.get();
  TInfoRowTable t;
  if (ml && b.NodeFocused && b.FocusIndex > 0) {
    TModelInfo model;
    ml->GetModelInfo(model);
    TRateFacts f;
    f.Invariant = model.UseInvar || model.ModelName.find("+I") != std::string::npos;
    const int n = std::clamp(model.NoOfRates, 0, TModelInfo::kMaxRates);
    for (int i = 0; i < n; ++i) f.CategoryRates.push_back(model.Rate[static_cast<size_t>(i)]);
    // One slot per category and one for the invariable class.
    std::vector<Extended> posteriors(static_cast<size_t>(n) + 1, 0.0);
    // With a single category and no invariable class there is nothing to divide the site between,
    // so the slots stay 0. The analyzer is given sites counted from 1, so site index 0 is passed
    // as 1.
    if (f.Invariant || n >= 2) ml->GetProbOfRateCategoryAtSite(b.SiteIndex() + 1, posteriors);
    f.Posteriors.assign(posteriors.begin(), posteriors.end());
    t = RateInfoTable(f);
  }
  FInfoFrame->SetRateInfo(t.Labels, t.Values, t.Last);
}

}  // namespace kest
