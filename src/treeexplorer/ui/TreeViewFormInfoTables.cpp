// The explorer's information window: its frame filled from the current box when the focus or tree changes.
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeInfoReaders.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treeexplorer/InfoTables.h"
#include "treeexplorer/ui/TreeInfoFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {

void TTreeViewFormSideToolbar::AddTreeInfoFrame() {
  FInfoForm = new TTreeInfoForm(&FForm);
  FInfoForm->setWindowFlag(Qt::Window);
  FInfoFrame = new TTreeInfoFrame(nullptr);
  FInfoFrame->CreateLists();
  FInfoFrame->Panel1->hide();
  FInfoForm->SetInfoFrame(FInfoFrame);
  FInfoFrame->SetFrameAlign(alClient);
  FInfoForm->TreeViewer = &FForm;
  FInfoForm->resize(420, 480);
  auto* info = new QAction(QStringLiteral("&Information"), &FForm);
  info->setObjectName(QStringLiteral("ActionInfo"));
  info->setCheckable(true);
  connect(info, &QAction::toggled, this, [this](bool on) {
    if (on) {
      FInfoForm->show();
      RefreshInfoTables();
    } else {
      FInfoForm->hide();
    }
  });
  FInfoForm->OnClosed = [info] { info->setChecked(false); };
  if (auto* view = FForm.findChild<QMenu*>(QStringLiteral("ViewMenu"))) view->addAction(info);
  if (auto* bar = FForm.findChild<QToolBar*>(QStringLiteral("ToolBar1"))) bar->addAction(info);
}

bool TTreeViewFormSideToolbar::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  // The focus moves on the tree's own handlers; the pages follow once they have run.
  if (t == QEvent::MouseButtonRelease || t == QEvent::KeyRelease)
    QTimer::singleShot(0, this, [this] { RefreshInfoTables(); });
  return QObject::eventFilter(watched, event);
}

void TTreeViewFormSideToolbar::RefreshInfoTables() {
  QWidget* view = FForm.CurrentTreeView();
  if (view && view != FWatchedView) {
    for (QWidget* v : {FWatchedView, view})
      if (v) {
        if (auto* port = v->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"))) {
          if (v == FWatchedView)
            port->removeEventFilter(this);
          else
            port->installEventFilter(this);
        }
      }
    FWatchedView = view;
  }
  QAction* info = FForm.Action("ActionInfo");
  if (!info || !info->isChecked() || !FForm.CurrentTreeBox()) return;
  UpdateTreeInfo();
  UpdateBranchInfo();
}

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
  if (const TAnalysisInfo* a = FForm.Session().Analysis.get()) {
    f.LbsOperation =
        a->InitialUsrOperation == dtdoLbsInference || a->InitialUsrOperation == dtdoLbsAnalyzeTree;
    f.Subsampling = a->IsSubsampling;
    f.FixedRate = a->UseFixedEvolutionaryRate;
    f.FixedEvolutionaryRate = a->FixedEvolutionaryRate();
  }
  const TInfoRowTable t = TreeInfoTable(f);
  FInfoFrame->SetTreeInfo(t.Labels, t.Values, t.Last);
}

void TTreeViewFormSideToolbar::UpdateBranchInfo() {
  TTreeBox& b = Box();
  TBranchTableFacts f;
  std::vector<std::string> taxa;
  if (b.FocusIndex > 0 && (b.NodeFocused || b.BranchFocused)) {
    b.AddTipNames(b.FocusIndex, taxa);
    f.NodeFocused = b.NodeFocused;
    f.Index = b.FocusIndex;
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
    f.InVaduzazeBox = &b == FForm.RizivozTreeBox();
    if (LeafListsShown(f)) {
      for (const TNode* v : b.GetNearestTips(b.FocusIndex)) f.Nearest.push_back(b.GetOTUName(v->index));
      for (const TNode* v : b.GetFarthestTips(b.FocusIndex)) f.Furthest.push_back(b.GetOTUName(v->index));
    }
    if (b.NodeFocused) {
      const display::TNodeInfo node(b);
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
      f.StatsRange = FForm.Action("ActionStatsRangeDisplay") &&
                     FForm.Action("ActionStatsRangeDisplay")->isEnabled() && b.ShowStatsRange();
      f.Support = branch.Stats();
      f.SupportSpread = branch.StdDev();
      f.RawFrequency = branch.Stats();
    }
  }
  const TInfoRowTable t = b.FocusIndex > 0 ? BranchInfoTable(f) : TInfoRowTable{};
  FInfoFrame->SetBranchInfo(t.Labels, t.Values, t.Last, taxa);
}

}  // namespace kest
