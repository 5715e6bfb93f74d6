// The tree explorer's side of analysis results: the set-up from a finished analysis, the parsimony
// branch-length question, and the window as the display set-up drives it.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "analysis/AnalysisInfo.h"
#include "analysis/CommandWindows.h"
#include "core/DistTreeDlgOption.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/RuntimeProgressView.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/KestWindowInfo.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizIvozComputer.h"
#include "external/IQTreeLink.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "results/TreeDisplaySetup.h"
#include "results/TreeExplorerOpeners.h"
#include "shell/ActiveData.h"
#include "shell/GlobalPreferences.h"
#include "shell/SessionTest.h"
#include "tree/Calibrations.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/AvgBranchLengthsThread.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treebuild/OLSBranchLengths.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/TreeBox.h"
#include "treedraw/VaduzazeBox.h"
#include "treedraw/ui/TreeQtCanvas.h"
#include "treeexplorer/TreeCaptionRules.h"
#include "treeexplorer/TreeExplorerRules.h"
#include "treeexplorer/ui/AncestorsFrame.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/CaptionPanel.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormAncestors.h"
#include "treeexplorer/ui/TreeViewFormExplorer.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {

namespace {

// This text is both the prompt's wording and the key under which the answer is stored, so changing
// it makes earlier "do not prompt" choices unfindable.
constexpr const char* kMPBranchLengthsPreference =
    "Tree Explorer: Do not prompt to compute MP branch lengths.";

// An analysis without a tree pack counts as holding no type, so callers can ask about types
// without checking the pack first.
bool Holds(const TAnalysisInfo& info, TTreeType code) {
  return info.MyTreePack && info.MyTreePack->DoesContain(code);
}

// Operations whose trees are not rooted on the midpoint by default.
bool KeepsItsRoot(TDistTreeDlgOption op) {
  return op == dtdoMPInferAncSeq || op == dtdoMLInferAncSeq || InRun(op, kUserTreeBLensOps) ||
         InRun(op, kRizIvozOps) || op == dtdoMPInferAncSeqVorel || op == dtdoMLInferAncSeqVorel ||
         op == dtdoGeneDupInference || InRun(op, kRidtOps);
}

// These four operations are a subset of those in KeepsItsRoot: their trees show the root and also
// start with midpoint rooting unchecked.
bool ShowsAncestralRoot(TDistTreeDlgOption op) {
  return op == dtdoMPInferAncSeq || op == dtdoMLInferAncSeq || op == dtdoMPInferAncSeqVorel ||
         op == dtdoMLInferAncSeqVorel;
}

// The replicate consensus gets least-squares lengths on the analysis's full matrix.
double OLSLengths(TTreeData& tree, const TDistMatrixGuard* d) {
  // Without a matrix the sum is 0 and the tree is left untouched, including its branch-length
  // flag.
  if (!d) return 0.0;
  tree.SetIsBLen(true);
  return static_cast<double>(ComputeOLSBLens(tree, d->Get()));
}

// The averaging can take minutes on large data: it runs on a worker behind an application-modal progress
// window (nothing else can be clicked meanwhile, so the tree and its data stay put), whose Stop keeps the
// sites finished so far.
std::vector<double> AverageParsimonyBranchLengths(TComputeParsimInfo& parsim) {
  TRuntimeProgress progress;
  const std::string title = GetActiveDataTitleOfMainForm();
  progress.SetDataFileName(title);
  progress.SetDataTitle(title);
  progress.SetDialogCaption("Maximum Parsimony Analysis");
  progress.SetKeepOnTop(true);
  // The progress window is reached through an interface, so the cast decides whether there is a
  // real widget to make modal; otherwise the run goes on without modality.
  if (auto* dlg = dynamic_cast<QWidget*>(&progress.Window())) dlg->setWindowModality(Qt::ApplicationModal);
  // The worker holds a reference to the parsimony data and a pointer to the local progress object.
  // Both must outlive it, which is why no path leaves this function before WaitFor.
  TAvgBranchLengthsThread thread(parsim, &progress);
  progress.Show();
  thread.Start();
  // The calling thread keeps serving window messages and queued calls while the worker computes. A
  // plain wait here would freeze the progress window and its Stop button; the 2 ms sleep keeps the
  // loop from using a whole core.
  while (!thread.Finished()) {
    progress.ProcessMessages();
    UI().ProcessQueuedCalls();
    QThread::msleep(2);
  }
  thread.WaitFor();
  progress.Hide();
  // A failed run shows the worker's messages and returns an empty vector. The length function in
  // ShowBranchLengthsOfParsimonyTrees then sets no lengths and reports a sum of 0.
  if (!thread.Success()) {
    UI().ShowErrorMessage(thread.GetMessagesText());
    return {};
  }
  return thread.Result;
}

}  // namespace

// Gives null both for a null window and for an explorer window of another implementation, so
// callers have to test the result.
TTreeViewForm* TTreeViewForm::Of(ITreeExplorerWindow* window) {
  auto* explorer = dynamic_cast<TTreeViewFormExplorer*>(window);
  return explorer ? &explorer->Form() : nullptr;
}

// The adapter is made on first use and owned by the form. The returned reference therefore lives
// exactly as long as the form does.
ITreeExplorerWindow& TTreeViewForm::Explorer() {
  if (!FExplorer) FExplorer = std::make_unique<TTreeViewFormExplorer>(*this);
  return *FExplorer;
}

void TTreeViewForm::SetParsimInfo(std::unique_ptr<TComputeParsimInfo> info) {
  FParsimInfo = std::move(info);
}

// Prepares the state a session needs to recompute branch lengths. Kind 0 means nothing to restore,
// 2 means a least-squares function to be rebuilt from Distances, and 1 is what
// RestoreParsimonySequences accepts as stored rows.
void TTreeViewForm::StoreParsimonySequences() {
  FState.ParsimonyKind = 0;
  FState.ParsimonySeqs.clear();
  const TComputeParsimInfo* p = FParsimInfo.get();
  const TAnalysisInfo* a = FState.Analysis.get();
  // A distance bootstrap's consensus takes least-squares lengths on the matrix the session keeps.
  if (!p && a && FState.BootHasTrees && FState.BootBox->BLenFunc && !FState.Distances.empty() &&
      !Holds(*a, ttMP) && !Holds(*a, ttML) && !Holds(*a, ttUPGMA)) {
    FState.ParsimonyKind = 2;
    return;
  }
  // There must be one row per taxon of the current tree. If the counts differ or there are no
  // sites, the kind stays 0 and nothing is stored.
  const TTreeBox* current = FState.Box(FState.CurrentBox);
  if (!p || !current || p->NoOfSites < 1 || static_cast<int32_t>(p->Seqs().size()) != current->NoOfOTUs())
    return;
  StoreParsimonyRows(FState, p->Seqs(), p->NoOfSites, p->IsNucData());
}

// Counterpart of StoreParsimonySequences for an opened session: it rebuilds either the consensus
// tree's least-squares function or the parsimony object, depending on the stored kind.
void TTreeViewForm::RestoreParsimonySequences() {
  if (FState.ParsimonyKind == 2 && !FState.Distances.empty()) {
    const int n = static_cast<int>(FState.Distances.size());
    auto d = std::make_shared<TDistMatrixGuard>(n, true);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        (*d)[i][j] = FState.Distances[static_cast<size_t>(i)][static_cast<size_t>(j)];
    // The function shares ownership of the rebuilt matrix, so the matrix lives as long as the box
    // keeps the function and does not depend on the box's own distance matrix.
    FState.BootBox->BLenFunc = [d](TTreeData& tree) { return OLSLengths(tree, d.get()); };
    return;
  }
  if (FState.ParsimonyKind != 1 || FState.ParsimonySites < 1) return;
  InitTreeStates();
  // Kind 4 selects byte rows; any other kind uses word rows. The same flag must drive both the
  // padding below and SetIsNucData, or the rows would be read from the wrong array.
  const bool nuc = FState.ParsimonyDataKind == 4;
  const auto sites = static_cast<size_t>(FState.ParsimonySites);
  TParsimRows rows = ParsimonyRowsOf(FState);
  // Rows carry a spare value past the last site.
  for (TParsimRow& row : rows) {
    if (nuc)
      row.Bytes.resize(sites + 1, 0);
    else
      row.Words.resize(sites + 1, 0);
  }
  TTreeBox& ori = *FState.OriBox;
  // Site indexes count from zero: with 100 sites the highest index is 99, while each row above was
  // padded to 101 values.
  ori.SetMaxSiteIndex(FState.ParsimonySites - 1);
  auto parsim = std::make_unique<TComputeParsimInfo>();
  parsim->SetIsNucData(nuc);
  parsim->NoOfSites = FState.ParsimonySites;
  parsim->SetSeqs(std::move(rows));
  if (ori.NoOfOTUs() > 0) {
    TTreeData tree(ori.NoOfOTUs(), ori.isBranchLength(), false, ori.GetIsStats());
    ori.GetTreeData(tree);
    parsim->SetTreeData(tree);
  }
  FParsimInfo = std::move(parsim);
}

void TTreeViewForm::SetOriginalTreeList(std::unique_ptr<TTreeList> list, bool autoRoot) {
  TTreeBox& box = *FState.OriBox;
  // The title is read before the list is moved into the box, since the pointer is empty
  // afterwards. A missing list or one without information rows gives an empty title.
  const std::string title = list && list->Information.Count() > 0 ? list->Information.Values("Title") : "";
  if (!box.SetTreeList(std::move(list), autoRoot)) throw EKestError("the analysis holds no tree");
  SelectBox(&box);
  const std::string prefix = VersionCaptionPrefix();
  // A title that already contains the version prefix followed by a colon is used as it is, so the
  // prefix does not appear twice; a plain title gets it put in front.
  if (!title.empty())
    setWindowTitle(QString::fromStdString(
        title.find(prefix + ":") != std::string::npos ? title : prefix + ": " + title));
  else
    setWindowTitle(QString::fromStdString(prefix + ": Tree Explorer"));
  // Reached only when the box accepted the list, so a refused list leaves both flags as they were.
  FHasTree = true;
  FSessionSaved = false;
}

// Gives a UPGMA bootstrap consensus the same root position as the original tree, so that the two
// tabs can be compared.
void TTreeViewForm::RootBootstrapOnOriginalRoot() {
  TTreeBox& ori = *FState.OriBox;
  TTreeBox& boot = *FState.BootBox;
  ori.BuildTree();
  boot.BuildTree();
  // The marks below are carried over by taxon index, which makes sense only when both trees have
  // the same number of taxa. With fewer than three taxa there is no other root position to choose.
  if (ori.NoOfOTUs() != boot.NoOfOTUs() || ori.NoOfOTUs() < 3) return;
  // The taxa of the original root's first cluster become the bootstrap tree's outgroup for a moment.
  for (int i = 1; i <= ori.NoOfOTUs(); ++i) boot.SetOutgroupMember(i, !ori.InSecondRootCluster(i));
  boot.MakeRootByOutgroup(false);
  // The marks served only to place the root. They are cleared so that the borrowed cluster does
  // not stay behind as the tree's outgroup.
  for (int i = 1; i <= boot.NoOfOTUs(); ++i) boot.SetOutgroupMember(i, false);
  boot.isLinearized = true;
}

// Takes over a finished analysis in a fixed order: old state is dropped, the analysis moves into
// FState, its trees go to the original box and its partitions to the bootstrap box, then come
// rooting, number formats, dated trees, tabs and caption. A null analysis throws before anything
// changes; one without a tree list throws after the old tree is already gone.
void TTreeViewForm::SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info) {
  if (!info) throw EKestError("no analysis to show");
  // A result has arrived: the main window's wizards of earlier commands go. Queued, since a wizard may
  // still be on the stack that brought the result here.
  QTimer::singleShot(0, qApp, [] { ReleaseCommandWizards(); });
  ForgetTree();
  // The reference is taken before ownership moves to FState on the next line. It stays valid
  // because the move transfers the pointer and not the object.
  TAnalysisInfo& a = *info;
  FState.Analysis = std::move(info);
  // Dating in the window reads the active data's sequences: without them it is not offered.
  FRizIvozLocked = !ActiveData().HasActiveSequenceData();
  const TDistTreeDlgOption op = a.InitialUsrOperation;
  const bool upgma = Holds(a, ttUPGMA), mp = Holds(a, ttMP), ml = Holds(a, ttML);
  const bool bootstrap = Holds(a, ttBootstrap);
  TTreeBox& ori = *FState.OriBox;
  TTreeBox& boot = *FState.BootBox;
  UpdateMidpointRootingCheck();
  Action("ActionBalancedTree")->setChecked(false);
  Action("ActionInputOrderTree")->setChecked(false);

  if (a.IsRizIvozAnalysis()) {
    if (a.MyOriTreeList) a.MyOriTreeList->SetIsRooted(true);
    ori.ShowRoot = false;
  } else {
    ori.ShowRoot = ShowsAncestralRoot(op);
  }
  // The displayed list belongs to the box; the analysis keeps a copy of it.
  auto shown = std::move(a.MyOriTreeList);
  if (!shown) throw EKestError("the analysis holds no tree");
  // The copy is made before the dated list is split off, so the analysis gets back the complete
  // list while the box shows only what remains.
  auto copy = std::make_unique<TTreeList>();
  copy->Assign(*shown);
  // A RizIvoz run's list holds its time tree first: that goes to the vaduzaze box.
  std::unique_ptr<TTreeList> datedTrees = SplitOffDatedList(a, *shown);
  // An analysis without distances leaves Distances empty, and that is the sign
  // StoreParsimonySequences and RestoreParsimonySequences use for "no matrix".
  const int n = a.MyDistMat.Size();
  FState.Distances.clear();
  if (n > 0) {
    FState.Distances.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) FState.Distances[i][j] = a.MyDistMat[i][j];
  }
  // Read now because the list is moved into the box below; the parsimony branch needs this value
  // for the tree it shows.
  const double firstValue = shown->Count() > 0 ? shown->GetItems(0)->Value() : 0;
  if (!a.IsRizIvozAnalysis() && (op == dtdoGeneDupInference || a.IsGeneDupsTree())) {
    // The flags of the search are read with the trees; a wizard's own window draws none.
    ori.IsGeneDups = !FWizardMode && a.IsGeneDupsTree();
    if (ori.IsGeneDups) {
      ori.ShowGeneDupMarkers = true;
      CloseMainGeneDupsWizards();
    }
  }
  // Automatic rooting is turned off only for a user tree that was not also inferred. A pack with
  // ttUserTree alone passes false; one with both ttUserTree and ttInferTree passes true.
  SetOriginalTreeList(std::move(shown), !(Holds(a, ttUserTree) && !Holds(a, ttInferTree)));
  // Parsimony lengths have not been computed at this point, so they stay hidden until
  // ShowBranchLengthsOfParsimonyTrees installs the computation and turns them on.
  if (FParsimInfo) ori.SetShowBLen(false);

  if (upgma) {
    ori.isLinearized = true;
    ori.ShowRoot = !bootstrap;
  } else if (mp) {
    ori.SetShowTopologyOnly(true);
    ori.ValueDecimals = 0;
    ori.SetMaxSiteIndex(a.NoOfSites - 1);
    InitTreeStates();
    // The parsimony value is shown as a whole number: it is rounded here and displayed with no
    // decimals.
    ori.SetTreeValue(ori.TreeIndex(), static_cast<double>(Round(firstValue)));
  }

  // The consensus gets its length source by method: none for UPGMA, the original tree's function
  // for MP and ML, least squares for the rest. The least-squares function asks the box for its
  // matrix at each call, so it uses whatever matrix the box holds then. The partitions are moved
  // out, and the analysis no longer has them afterwards.
  if (bootstrap && !a.IsSubsampling && a.MyBootPartitions) {
    if (upgma)
      boot.BLenFunc = nullptr;
    else if (mp || ml)
      boot.BLenFunc = ori.BLenFunc;
    else
      boot.BLenFunc = [this](TTreeData& tree) { return OLSLengths(tree, FState.BootBox->DistMatrix()); };
    boot.SetPartitionList(std::move(a.MyBootPartitions));
    if (upgma) RootBootstrapOnOriginalRoot();
    boot.SetShowStatsRange(true);
    if (mp) boot.SetShowTopologyOnly(true);
    if (ml) boot.ValueDecimals = 2;
    FState.BootHasTrees = true;
    ori.SetShowStatsRange(true);
  }
  // When no partitions came with the analysis, the bootstrap tree counts as present only if the
  // box already holds trees.
  if (!a.IsSubsampling && !FState.BootHasTrees) FState.BootHasTrees = bootstrap && boot.NoOfTrees() > 0;
  AssignOtuInfos(a.MyUsedOtuInfos.get());
  if (a.MyGpNames().Count() > 0) ApplyGroupInfo(a.MyGpNames());

  // UPGMA trees are left out because their root comes from the clock. For other trees a defined
  // outgroup takes precedence over midpoint rooting.
  if (!upgma) {
    ori.BuildTree();
    if (ori.HasOutgroup()) {
      // setChecked does not emit triggered(), so these lines only bring the menu marks in line;
      // the rooting itself is done by the MakeRootByOutgroup calls.
      Action("ActionRootOnMidpoint")->setChecked(false);
      Action("ActionInputOrderTree")->setChecked(false);
      Action("ActionBalancedTree")->setChecked(true);
      ori.MakeRootByOutgroup(false);
      if (boot.NoOfTrees() > 0 && boot.HasOutgroup()) boot.MakeRootByOutgroup(false);
    }
  }
  if (Holds(a, ttCPTest)) ori.SetShowStats(true);
  // Little-bootstrap supports are on the tree itself (no replicate consensus to switch to).
  if (bootstrap && a.IsSubsampling) ori.SetShowStats(true);
  // The deleter's Free flag tells whether the analysis owns its analyzer. Only an owned one may be
  // released into FState; taking a borrowed one would lead to two owners deleting it.
  if (ml && !a.IsSubsampling && a.MyMLAnalyzer && a.MyMLAnalyzer.get_deleter().Free) {
    // The window keeps the analyzer its analysis owned (sessions save it).
    FState.Analyzer.reset(a.MyMLAnalyzer.release());
    ori.ValueDecimals = 2;
    ori.SetMaxSiteIndex(a.NoOfSites - 1);
    if (boot.NoOfTrees() > 0) boot.ValueDecimals = 2;
  }
  if (ori.NoOfOTUs() > 0 && ori.isBranchLength()) {
    // Lengths are shown to the digits their size needs, whatever the stored settings say: the decimals
    // that the depth of the tree suggests leave the short branches of a large tree all "0.0".
    const int32_t d = BLenDecimalsForMean(ori.GetSBL(ori.TreeIndex()) / ori.NoOfOTUs());
    for (TTreeBox* box : {&ori, &boot})
      if (d > 0) box->BLenDecimals = d;
  }
  // The original list went to the box, so the analysis held none since then; from here on it has
  // its own copy again.
  a.SetMyOriTreeList(std::move(copy));
  if (ori.isAncState()) ori.SetSiteIndex(0);
  // Replaces the title that SetOriginalTreeList set from the list's information rows.
  setWindowTitle(QString::fromStdString(FormatWindowCaption("TreeExplorer (" + a.DataFilename + ")")));
  FCaptionSet = true;
  if (boot.NoOfTrees() > 0) {
    boot.SetPixelsPerOTU(ori.PixelsPerOTU());
    boot.SetTreeWidth(ori.TreeWidth());
  }
  // The result is already dated, so dating is locked here whether or not sequence data are active.
  if (a.IsRizIvozAnalysis()) {
    FVaduzazeFlags |= vfRizIvozMain;
    FRizIvozLocked = true;
  }
  if (datedTrees) ShowRizIvozAnalysis(std::move(datedTrees));
  // Has to follow ShowRizIvozAnalysis: ShowAnalysisCalibrations picks the time tree's box only
  // once that box holds trees, and otherwise marks the current tree.
  if (a.ClockType == 1 || a.IsRizIvozAnalysis()) ShowAnalysisCalibrations();
  InstallMLTreeHooks();
  SetupTreeTabs();
  WindowTray().AddWindowToTray(this, false);
  FCaptionDock->show();
  Action("CaptionDockInTEAction")->setChecked(true);
  UpdateCaption();
}

// Shows the ordinary result first and then adds the dated tree in a box of its own. Without a
// dated tree the call equals SetAnalysisInfo.
void TTreeViewForm::SetAnalysisInfoWithVaduzaze(std::unique_ptr<TAnalysisInfo> info,
                                                std::unique_ptr<TLittleBootstrapsVaduzaze> datedTree) {
  SetAnalysisInfo(std::move(info));
  if (!datedTree) return;
  TAnalysisInfo& a = *FState.Analysis;
  // The tree data are copied out before the dated tree is moved into the new box, after which the
  // pointer is empty. The box then receives the copy as an already rooted list, with automatic
  // rooting off.
  auto tree = std::make_unique<TTreeData>(datedTree->NumTaxa(), true, false, false);
  datedTree->GetTreeData(*tree);
  auto list = std::make_unique<TTreeList>();
  list->AssignOtuNames(a.MyOtuNames);
  list->Add(std::move(tree));
  list->SetIsRooted(true);
  auto box = std::make_unique<TCustomVaduzazeBox>(std::move(datedTree), 4, FCanvas.get());
  // Its heights are the node times: the time scale gets its room below the tree.
  box->HeightsAreTimes = true;
  if (!box->SetTreeList(std::move(list), false)) throw EKestError("the time tree could not be shown");
  TTreeBox& ori = *FState.OriBox;
  const TDistTreeDlgOption op = a.InitialUsrOperation;
  if (op != dtdoRizIvozBLens && op != dtdoRidtBlens && a.MyUsedOtuInfos)
    box->SetOtuInfos(a.MyUsedOtuInfos.get());
  if (a.MyCalibrations && a.MyCalibrations->Count() > 0) {
    box->SetVaduzazeCalibrations(a.MyCalibrations);
    box->SetCalibrations(*a.MyCalibrations, false);
  }
  // Relative times are fractions: the scale shows its tick's decimals, the node times one more.
  if (const double tick = std::fabs(box->TimeTick); tick > 0 && tick < 1) {
    const int32_t d = static_cast<int32_t>(-std::floor(std::log10(tick) + 1e-9));
    box->ScaleDecimals = d;
    box->DivTimeDecimals = d + 1;
  }
  box->SetPixelsPerOTU(ori.PixelsPerOTU());
  box->SetTreeWidth(ori.TreeWidth());
  // Names are carried over by taxon index, which assumes both trees number their taxa alike; the
  // loop stops at the smaller count.
  for (int i = 1; i <= box->NoOfOTUs() && i <= ori.NoOfOTUs(); ++i) box->SetOTUName(i, ori.GetOTUName(i));
  box->BuildTree();
  box->FocusOnRoot();
  FState.LbsBox = std::move(box);
  FVaduzazeFlags |= vfCustomVaduzaze;
  // The shown box is remembered before the boxes are hosted again, so adding the time tree does
  // not move the user to another tab.
  TTreeBox* shown = FCurrent;
  HostBoxes();
  SelectBox(shown ? shown : &ori);
  SetupTreeTabs();
  UpdateCaption();
}

// The calibrations a dating run used are marked on the tree shown and wait in the calibration editor.
void TTreeViewForm::ShowAnalysisCalibrations() {
  TAnalysisInfo& a = *FState.Analysis;
  TCalibrations* c = a.MyCalibrations;
  // The time tree opens on its own tab.
  TTreeBox* shown = RizIvozTreeBox()->NoOfTrees() > 0 ? RizIvozTreeBox() : FCurrent;
  if (!c || c->Count() == 0 || !shown) return;
  CalibrationDlg().SetCalibrations(*c);
  shown->SetCalibrations(*c, false);
  // The time tree's scale was set from the computer with the tree; another tree takes the factor here.
  if (FState.RizIvoz && std::fabs(static_cast<double>(FState.RizIvoz->TimeFactor)) > 1e-12 &&
      shown != RizIvozTreeBox())
    shown->SetTimeFactor(static_cast<double>(FState.RizIvoz->TimeFactor));
  if (c->IsSampleTimes()) RizIvozTreeBox()->LatestSampleTime = c->GetLatestSamplingTime();
  shown->SetIsTimes(true);
}

// Needs the dating computer that FState keeps from a dating run. Missing data, an empty test and
// errors inside the computation all end in one message box, so no standard exception leaves the
// handler.
void TTreeViewForm::DedurodaActionExecute() {
  try {
    TAnalysisInfo* a = FState.Analysis.get();
    if (!FState.RizIvoz || !a) throw EKestError("Application Error: DeduRoda tree not initialized");
    const std::unique_ptr<TCorrelationTest> test = FState.RizIvoz->ComputeDeduRodaOnResult(a->MaxRateRatio);
    if (!test) throw EKestError("the rate correlation test gave no result");
    ShowDeduRoda(*a, *test);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when running DeduRoda: ") + e.what());
  }
}

// Only sets the check mark and roots nothing. SetAnalysisInfo calls it before the trees reach the
// box; without an analysis the mark stays as it is.
void TTreeViewForm::UpdateMidpointRootingCheck() {
  const TAnalysisInfo* a = FState.Analysis.get();
  if (!a) return;
  // A clock tree keeps the root its clock gave it.
  // A gene-duplication result keeps the root its search found, whatever analysis the tree came from.
  Action("ActionRootOnMidpoint")
      ->setChecked(!KeepsItsRoot(a->InitialUsrOperation) && !Holds(*a, ttUPGMA) && !a->IsGeneDupsTree());
}

std::string TTreeViewForm::GetTrayCaption() const {
  const TAnalysisInfo* a = FState.Analysis.get();
  // With no analysis the first argument is false, and the operation and sequence count passed
  // along are mere fillers.
  return TrayCaption(a != nullptr, a ? a->InitialUsrOperation : dtdoPairwiseDist, a ? a->NoOfSeqs : 0,
                     FCurrent ? FCurrent->NoOfOTUs() : 0);
}

void TTreeViewForm::SetSiteLimit(int n) {
  if (!FSideToolbar || !FSideToolbar->Built()) return;
  TTreeViewFormSideToolbar& s = *FSideToolbar;
  for (QSpinBox* selector :
       {s.AncestorsFrame ? s.AncestorsFrame->AncSiteNumSpinEdit : nullptr,
        s.CommonlyUsedToolsFrame ? s.CommonlyUsedToolsFrame->AncestorsSiteSpinEdit : nullptr}) {
    if (!selector) continue;
    // A spin box clamps its value to its maximum, so the maximum is raised first: with a maximum
    // of 99, setting 250 would end at 99. The maximum is never lowered here.
    if (selector->maximum() < n) selector->setMaximum(n);
    selector->setValue(n);
  }
}

void TTreeViewForm::LoadTaxonImages(const std::string& folder) {
  std::error_code ec;
  // The overload with an error code reports an unreadable path as "no directory" instead of
  // throwing.
  if (!FCurrent || !std::filesystem::is_directory(folder, ec)) return;
  TTreeBox& box = *FCurrent;
  try {
    for (int i = 1; i <= box.GetNoOfNodes(); ++i) {
      const std::filesystem::path file = FindTaxonPicture(folder, box.GetOTUName(i));
      if (file.empty()) continue;
      std::ifstream in(file, std::ios::binary);
      TAttribImage image;
      image.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (image.Empty()) continue;
      TNodeAttrib attrib;
      // A node's existing attributes are read first, so adding a picture keeps its other settings.
      // A node without any starts with the bracket off, so that the picture does not bring one
      // along.
      if (!box.GetSubtreeAttrib(attrib, i)) attrib.ShowBracket = false;
      // The extension is compared in lower case, so ".BMP" is a bitmap too; every other file found
      // is handed to the JPEG loader.
      if (LowerCase(file.extension().string()) == ".bmp")
        attrib.LoadBitmap(std::move(image));
      else
        attrib.LoadJpeg(std::move(image));
      attrib.ShowImage = true;
      box.SetSubtreeAttrib(attrib, i);
    }
  } catch (const std::exception&) {
    // Pictures attached so far stay; a picture that does not load is no reason to fail.
  }
  RefreshCurrentBox();
}

void TTreeViewForm::SetVorelSite(int site) {
  FAncestors->ShowSiteNumber(site);
}

namespace {

// Names in data files and in the species tree write blanks as underscores, in any case.
bool SameTaxonName(std::string a, std::string b) {
  std::replace(a.begin(), a.end(), '_', ' ');
  std::replace(b.begin(), b.end(), '_', ' ');
  return CompareText(Trim(a), Trim(b)) == 0;
}

}  // namespace

void TTreeViewForm::LoadSpeciesImages(const std::string& folder) {
  TTreeBox* b = FCurrent;
  std::error_code ec;
  if (!b || b->NoOfOTUs() == 0 || !std::filesystem::is_directory(folder, ec)) return;
  for (const TSpeciesPicture& picture : kSpeciesPictures) {
    // Taxa count from 1, so 0 means "not found". The search stops at the first match, and a taxon
    // that occurs twice gets its picture only once.
    int node = 0;
    for (int i = 1; i <= b->NoOfOTUs() && node == 0; ++i)
      if (SameTaxonName(b->GetOTUName(i), picture.Taxon)) node = i;
    if (node == 0) continue;
    const std::filesystem::path file =
        FindTaxonPicture(folder, std::filesystem::path(picture.File).stem().string());
    QFile f(QString::fromStdString(file.string()));
    if (file.empty() || !f.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = f.readAll();
    // Decoding serves as a check and supplies width and height; what is attached are the file's
    // own bytes.
    const QImage decoded = QImage::fromData(bytes);
    // A damaged picture leaves its taxon without one.
    if (decoded.isNull()) continue;
    TAttribImage image;
    image.Bytes.assign(bytes.begin(), bytes.end());
    image.Width = decoded.width();
    image.Height = decoded.height();
    TNodeAttrib attrib;
    if (!b->GetSubtreeAttrib(attrib, node)) attrib.ShowBracket = false;
    attrib.LoadBitmap(std::move(image));
    attrib.ShowImage = true;
    b->SetSubtreeAttrib(attrib, node);
  }
  RefreshCurrentBox();
}

void TTreeViewForm::BuildIQTreeResultsMenu(TIQTreeLink& link) {
  const std::vector<TResultsMenuItem> items = link.ResultsMenuItems();
  std::vector<std::string> captions;
  for (const TResultsMenuItem& item : items) captions.push_back(item.Caption);
  BuildIQTreeResultsMenu(link, captions, link.TreeFileCount());
  // Actions are matched to the link's items by caption, because the menu is built from a caption
  // list that need not correspond to the items one by one.
  if (QMenu* menu = findChild<QMenu*>(QStringLiteral("IQTreeMenu")))
    for (QAction* a : menu->actions())
      for (const TResultsMenuItem& item : items)
        if (a->text().toStdString() == item.Caption) {
          a->setEnabled(item.Enabled);
          a->setStatusTip(QString::fromStdString(item.Hint));
        }
  UpdateCaption();
  // The run's description rows stay with the shown trees (sessions and the summary carry them).
  if (TTreeList* list = FCurrent ? FCurrent->TreeList() : nullptr) {
    TStringList rows;
    for (const std::string& row : link.AnalysisDescription) rows.Add(row);
    list->SetInformation(rows);
  }
}

// Builds or refills the result menu. The form keeps only a plain pointer to the link, so
// ForgetIQTreeLink has to be called before the link goes away.
void TTreeViewForm::BuildIQTreeResultsMenu(TIQTreeLink& link, const std::vector<std::string>& items,
                                           int32_t treeFilesPresent) {
  FIQTreeLink = &link;
  QMenu* menu = findChild<QMenu*>(QStringLiteral("IQTreeMenu"));
  if (!menu) {
    menu = new QMenu(QStringLiteral("IQTree"), this);
    menu->setObjectName(QStringLiteral("IQTreeMenu"));
    // The menu goes before the last two entries: with six in the bar it is inserted before index
    // 4. With fewer than two, value() returns null and Qt appends the menu at the end.
    menuBar()->insertMenu(menuBar()->actions().value(menuBar()->actions().size() - 2), menu);
  }
  // Clearing deletes the actions the menu owns, and their click connections go with them, so a
  // refill does not leave old handlers behind.
  menu->clear();
  for (const std::string& caption : IQTreeMenuCaptions(items, treeFilesPresent)) {
    QAction* a = menu->addAction(QString::fromStdString(caption));
    connect(a, &QAction::triggered, this, [this, caption] { IQTreeResultsMenuClick(caption); });
  }
  menu->menuAction()->setVisible(!menu->actions().isEmpty());
}

void TTreeViewForm::ForgetIQTreeLink() {
  FIQTreeLink = nullptr;
  if (QMenu* menu = findChild<QMenu*>(QStringLiteral("IQTreeMenu"))) {
    menu->clear();
    menu->menuAction()->setVisible(false);
  }
}

// A click after the link was forgotten is reported in the same way as a caption the link does not
// know.
void TTreeViewForm::IQTreeResultsMenuClick(const std::string& caption) {
  if (!FIQTreeLink || !FIQTreeLink->ProcessResultsMenuClick(caption))
    UI().ShowErrorMessage("Application Error: unknown IQ-TREE2 command - " + caption);
}

// Installs the length computation once, then leaves the topology-only view. The function has to be
// in place before lengths are shown, as hidden lengths are not available until it has run.
void TTreeViewForm::ShowBranchLengthsOfParsimonyTrees() {
  TTreeBox& ori = *FState.OriBox;
  if (FParsimInfo && !ori.BLenFunc) {
    // The function holds a plain pointer while FParsimInfo keeps ownership, so the parsimony
    // object must exist for as long as the box may call the function.
    TComputeParsimInfo* parsim = FParsimInfo.get();
    ori.BLenFunc = [parsim](TTreeData& tree) {
      parsim->SetTreeData(tree);
      const std::vector<double> lengths = AverageParsimonyBranchLengths(*parsim);
      tree.SetIsBLen(true);
      double sum = 0;
      // A rooted binary tree of n taxa has 2n - 2 branches, 18 for 10 taxa. The second bound keeps
      // a longer result from writing past them, and a shorter one leaves the remaining branches
      // unset.
      for (size_t i = 0; i < lengths.size() && static_cast<int32_t>(i) < 2 * tree.NoOfOTUs() - 2; ++i) {
        tree.SetBLen(static_cast<int32_t>(i), lengths[i]);
        sum += lengths[i];
      }
      return sum;
    };
  }
  if (FCurrent) FCurrent->SetShowTopologyOnly(false);
  if (FParsimInfo) ori.SetShowBLen(true);
  RefreshCurrentBox();
}

void TTreeViewForm::PromptForMPBranchLengths() {
  // A session test computes the lengths at once, without a question that nobody would answer.
  bool compute = SessionTestMode();
  const TAnalysisInfo* a = FState.Analysis.get();
  if (!compute && a &&
      (a->InitialUsrOperation == dtdoMPTree || a->InitialUsrOperation == dtdoMPInferAncSeq ||
       a->InitialUsrOperation == dtdoMPPredictLivingSeq ||
       a->InitialUsrOperation == dtdoMPComputeUserTreeBLens)) {
    bool notAgain = false;
    std::string value;
    GetGlobalPreference(kMPBranchLengthsPreference, notAgain, value);
    if (!notAgain) {
      TCustomMsgRequest request;
      request.Caption = "Compute branch lengths?";
      request.Message =
          "MP branch lengths are not automatically computed because it can be time consuming. Compute branch "
          "lengths now? This can also be done at a later time by unselecting the \"Topology Only\" setting.";
      request.CheckBoxCaption = "Do not prompt again";
      request.OptionSwitch = true;
      const int answer = UI().CustomMessageDlg(request);
      // Only Yes starts the computation; closing the dialog counts as No. The tick and the answer
      // are stored either way.
      compute = answer == mrYes;
      SetGlobalPreference(kMPBranchLengthsPreference, request.Checked, compute ? "True" : "False");
    }
  }
  if (compute) ShowBranchLengthsOfParsimonyTrees();
}

// ---- The window as the display set-up drives it ----

void TTreeViewFormExplorer::Trigger(const char* name) {
  F.Action(name)->trigger();
}

void TTreeViewFormExplorer::SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info) {
  F.SetAnalysisInfo(std::move(info));
}

void TTreeViewFormExplorer::SetAnalysisInfoWithDivTimes(
    std::unique_ptr<TAnalysisInfo> info, std::unique_ptr<TLittleBootstrapsVaduzaze> datedTree) {
  F.SetAnalysisInfoWithVaduzaze(std::move(info), std::move(datedTree));
}

void TTreeViewFormExplorer::SetParsimInfo(std::unique_ptr<TComputeParsimInfo> info) {
  F.SetParsimInfo(std::move(info));
}

void TTreeViewFormExplorer::ShowWindow() {
  F.show();
}

void TTreeViewFormExplorer::AutoSizeTree(bool rebuild) {
  F.AutoSizeTree(rebuild);
}

void TTreeViewFormExplorer::SetIgnoreMouse(bool ignore) {
  F.SetIgnoreMouse(ignore);
  F.setAttribute(Qt::WA_TransparentForMouseEvents, ignore);
}

void TTreeViewFormExplorer::ActionDataCoverageDisplayExecute() {
  // Clearing the display first makes the action start from a known state, whatever was set before.
  if (F.CurrentTreeBox()) F.CurrentTreeBox()->SetShowDataCoverage(false);
  Trigger("ActionDataCoverageDisplay");
}

void TTreeViewFormExplorer::ActionAncStateShowAllExecute() {
  Trigger("ActionAncStateShowAll");
}

void TTreeViewFormExplorer::ShowStateLabelsAtTipsOnly() {
  if (!F.CurrentTreeBox()) return;
  F.CurrentTreeBox()->ShowTipStatesOnly = true;
  F.RefreshCurrentBox();
}

void TTreeViewFormExplorer::ActionLinearizedExecute() {
  Trigger("ActionLinearized");
}

void TTreeViewFormExplorer::ActionRootByOutgroupExecute() {
  Trigger("ActionRootByOutgroup");
}

void TTreeViewFormExplorer::ActionTopologyExecute() {
  Trigger("ActionTopology");
}

bool TTreeViewFormExplorer::ShowsTopologyOnly() const {
  return F.CurrentTreeBox() && F.CurrentTreeBox()->ShowTopologyOnly();
}

void TTreeViewFormExplorer::SetVorelSite(int site) {
  F.SetVorelSite(site);
}

void TTreeViewFormExplorer::LoadSpeciesImages(const std::string& folder) {
  F.LoadSpeciesImages(folder);
}

// Duplication markers are switched on even when none were found, with the finding kept separately
// in HasGeneDups; speciation markers depend directly on their finding.
void TTreeViewFormExplorer::ShowGeneDupMarkers(bool geneDupsFound, bool speciationsFound) {
  TTreeBox* b = F.CurrentTreeBox();
  if (!b) return;
  b->ShowGeneDupMarkers = true;
  b->HasGeneDups = geneDupsFound;
  b->ShowSpeciationMarkers = speciationsFound;
  F.RefreshCurrentBox();
}

void TTreeViewFormExplorer::RootGeneTreeAt(int node) {
  F.RootGeneTreeAt(node);
}

void TTreeViewFormExplorer::RepaintTree() {
  F.RefreshCurrentBox();
}

void TTreeViewFormExplorer::ImportIQTreeResults(const std::string& treeFile,
                                                const std::string& consensusFile) {
  F.ShowIQTreeResults(treeFile, consensusFile);
}

void TTreeViewFormExplorer::CaptionHideActionExecute() {
  F.CaptionHideActionExecute();
}

void TTreeViewFormExplorer::OfferMPBranchLengths() {
  F.PromptForMPBranchLengths();
}

bool TTreeViewFormExplorer::SaveSession(const std::string& fileName, std::string& error) {
  return F.SaveSession(fileName, error);
}

bool TTreeViewFormExplorer::OpenSession(const std::string& fileName) {
  return F.LoadSession(fileName);
}

bool TTreeViewFormExplorer::ImportNewickFile(const std::string& fileName, bool unroot) {
  return F.ImportNewickFile(fileName, unroot);
}

bool TTreeViewFormExplorer::ShowTreeList(std::unique_ptr<TTreeList> list, bool fullLayout,
                                         const std::string& fileName) {
  return F.ShowTreeList(std::move(list), fullLayout, fileName);
}

bool TTreeViewFormExplorer::ExecuteOpenFileDialog(std::string& fileName) {
  const QString name = QFileDialog::getOpenFileName(
      &F, QStringLiteral("Open Tree File"), QString(),
      QStringLiteral("Tree Files (*.ktsx *.kts *.nwk *.newick *.tre *.tree *.txt);;All Files (*)"));
  // A cancelled dialog returns false and leaves the caller's file name unchanged.
  if (name.isEmpty()) return false;
  fileName = name.toStdString();
  return true;
}

void TTreeViewFormExplorer::RefreshAfterOpen() {
  F.RefreshCurrentBox();
}

void TTreeViewFormExplorer::SetCaption(const std::string& caption) {
  F.SetFixedCaption(QString::fromStdString(caption));
}

std::string TTreeViewFormExplorer::Caption() const {
  return F.windowTitle().toStdString();
}

// Destroys the form and with it this adapter, which the form owns, so neither may be used
// afterwards. A visible window is closed and deleted later from the event loop, since its events
// may still be under way; one that is not visible is deleted at once.
void TTreeViewFormExplorer::Free() {
  // Nothing asks about a window that never became a result.
  F.SkipClosePrompt();
  if (F.isVisible()) {
    F.close();
    F.deleteLater();
  } else {
    delete &F;
  }
}

}  // namespace kest
