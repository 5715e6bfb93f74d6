// The tree explorer's side of the gene-duplication wizard: the search on the shown tree, the window that
// roots a tree for the wizard, and the markers of the flagged trees.
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <algorithm>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "results/TreeExplorerOpeners.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/GeneDuplicationWizard.h"
#include "treebuild/ui/GeneDuplicationWizardForm.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {

namespace {

// The gene-duplication flags of a tree in the display's node order.
std::vector<TGeneDupMark> MarksOf(const TTreeData& tree) {
  const int nodes = 2 * tree.NoOfOTUs() - 1;
  std::vector<TGeneDupMark> marks(static_cast<size_t>(std::max(nodes, 0)));
  for (int j = 0; j < nodes; ++j) {
    marks[static_cast<size_t>(j)].IsGeneDup = tree.GetIsGeneDupEvent(j);
    marks[static_cast<size_t>(j)].IsSpeciation = tree.GetIsSpeciationEvent(j);
  }
  return marks;
}

// The shown tree as a one-tree list with its taxa, species and rooting.
std::unique_ptr<TTreeList> ShownTreeList(TTreeBox& b) {
  auto tree = std::make_unique<TTreeData>(b.NoOfOTUs(), b.isBranchLength(), false, b.GetIsStats());
  b.GetTreeData(*tree);
  auto list = std::make_unique<TTreeList>();
  list->OTUNames = b.GetOTUNames();
  if (!list->Add(std::move(tree))) throw EKestError("the shown tree could not be copied");
  list->SetIsRooted(true);
  if (const TTreeList* source = b.TreeList(); source && source->HasSpeciesNames())
    list->SpeciesNames = std::make_unique<TStringList>(*source->SpeciesNames);
  return list;
}

bool EveryTaxonHasSpecies(const TTreeList& list) {
  if (!list.HasSpeciesNames()) return false;
  for (int i = 0; i < list.GetNoOfOTUs(); ++i)
    if (Trim(list.GetSpeciesName(i)).empty()) return false;
  return true;
}

}  // namespace

void TTreeViewForm::ActionLaunchGeneDupsSearchExecute() {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  if (FWizardMode) {
    // The wizard's rooting step: the tree as the user rooted it goes back, and the window ends.
    try {
      auto tree = std::make_unique<TTreeData>(b->NoOfOTUs(), b->isBranchLength(), false, b->GetIsStats());
      b->GetTreeData(*tree);
      if (OnWizardRooted) OnWizardRooted(std::move(tree), b->Root ? b->Root->index : -1);
    } catch (const std::exception& e) {
      UI().ShowMessage(std::string("Oh no! An error has occurred: ") + e.what());
    }
    close();
    return;
  }
  try {
    auto info = std::make_unique<TAnalysisInfo>();
    if (FState.Analysis) info->Assign(*FState.Analysis);
    std::unique_ptr<TTreeList> trees = ShownTreeList(*b);
    const bool allSpecies = EveryTaxonHasSpecies(*trees);
    info->SetMyOriTreeList(std::move(trees));
    auto* form = new TGDWizardForm();
    form->setAttribute(Qt::WA_DeleteOnClose);
    GeneDupWizardForm = form;
    QPointer<TTreeViewForm> self(this);
    form->Wizard().TreeExplorerSpeciesMap = [self](const TStringList& map) {
      if (self) self->ApplyNameMapping(map);
    };
    form->InitFromTreeExplorer(std::move(info), [self](const TTreeData& tree) {
      if (self) self->OnGeneDupsFound(tree);
    });
    // The gene tree is loaded: the species tree is asked for next (1), or the species are mapped first (2).
    form->SetStep(allSpecies ? 1 : 2);
    form->show();
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error has occured: ") + e.what());
  }
}

void TTreeViewForm::OnGeneDupsFound(const TTreeData& tree) {
  TTreeBox* b = FCurrent;
  if (!b || tree.NoOfOTUs() != b->NoOfOTUs()) return;
  ShowGeneDuplications(MarksOf(tree));
  // The search ran on the shown tree as the user rooted it; a species tree is used once it is rooted.
  const bool speciesTree = GeneDupWizardForm && GeneDupWizardForm->Wizard().SpeciesTreeRooted;
  SetGeneTreeRooted(true);
  SetUsedSpeciesTree(speciesTree);
  SetSpeciesTreeRooted(speciesTree);
  SetNumGeneDups(tree.NumGeneDups());
  SetNumSpeciations(tree.NumSpeciations());
  UpdateStatusBar();
}

void TTreeViewForm::SetUsedSpeciesTree(bool value) {
  if (FState.Analysis) FState.Analysis->GeneDups().UsedSpeciesTree = value;
}

void TTreeViewForm::SetGeneTreeRooted(bool value) {
  if (FState.Analysis) FState.Analysis->GeneDups().GeneTreeRooted = value;
}

void TTreeViewForm::SetSpeciesTreeRooted(bool value) {
  if (FState.Analysis) FState.Analysis->GeneDups().SpeciesTreeRooted = value;
}

void TTreeViewForm::SetNumGeneDups(int32_t value) {
  if (FState.Analysis) FState.Analysis->GeneDups().NumGeneDups = value;
}

void TTreeViewForm::SetNumSpeciations(int32_t value) {
  if (FState.Analysis) FState.Analysis->GeneDups().NumSpeciations = value;
}

void TTreeViewForm::GetOutgroupNames(TStringList& names) const {
  if (FCurrent) FCurrent->GetOutgroupTaxa(names);
}

bool TTreeViewForm::ApplyNameMapping(const TStringList& pairs) {
  // The pairs give the taxa their species; the taxon names stay, so the sequence names can still be shown.
  if (FCurrent) {
    FCurrent->SetSpeciesNames(pairs);
    RefreshCurrentBox();
  }
  return true;
}

void TTreeViewForm::CopySimpleTreeTo(TTreeData& tree) {
  if (!FSimpleTree) FSimpleTree = std::make_unique<TSimpleTreeDataAdapter>();
  FSimpleTree->GetTreeData(tree);
}

void TTreeViewForm::ShowGeneDuplications(const std::vector<TGeneDupMark>& marks) {
  TTreeBox* b = FCurrent;
  if (!b) return;
  b->ApplyGeneDuplications(marks);
  b->IsGeneDups = true;
  b->ShowGeneDupMarkers = b->ShowSpeciationMarkers = true;
  RefreshCurrentBox();
}

void TTreeViewForm::RootOnNode(int n) {
  TTreeBox* b = FCurrent;
  if (!b || n < 1 || n > b->GetNoOfNodes()) return;
  b->isRooted = false;
  b->FocusOnBranch(n);
  ActionRootOnBranchExecute();
  b->isRooted = true;
  b->SetTreeListRooted(true);
}

void TTreeViewForm::RootGeneTreeAt(int n) {
  TTreeBox* b = FCurrent;
  if (!b || !b->Root) return;
  // The search's trees keep the root the user chose: only another node moves it.
  if (n == b->Root->index) {
    b->SetTreeListRooted(true);
    return;
  }
  RootOnNode(n);
}

bool TTreeViewForm::RootForGeneDups(TGeneDupsRootingRequest& request) {
  if (!request.Trees || request.Trees->GetCount() == 0) return false;
  auto* w = new TTreeViewForm(nullptr, true, true);
  auto list = std::make_unique<TTreeList>();
  list->Assign(*request.Trees);
  list->DeleteAll();
  list->Add(request.Trees->GetItems(0)->Clone());
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  if (!w->ShowTreeList(std::move(list), false, request.IsGeneTree ? "Gene Tree" : "Species Tree")) {
    w->close();
    return false;
  }
  w->setWindowTitle(QString::fromStdString(
      FormatWindowCaption(request.IsGeneTree ? "Root the gene tree, then choose Find Gene Duplications"
                                             : "Root the species tree, then choose Find Gene Duplications")));
  std::unique_ptr<TTreeData> rooted;
  int root = -1;
  w->OnWizardRooted = [&](std::unique_ptr<TTreeData> tree, int node) {
    rooted = std::move(tree);
    root = node;
  };
  QEventLoop loop;
  QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
  loop.exec();
  if (!rooted) return false;
  request.Rooted = std::move(rooted);
  request.ChosenRootNodeNo = root;
  return true;
}

void CloseMainGeneDupsWizards() {
  std::vector<QWidget*> started;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w); t && t->GeneDupWizardForm)
      started.push_back(t->GeneDupWizardForm);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TGDWizardForm*>(w) && std::find(started.begin(), started.end(), w) == started.end())
      w->close();
}

void RegisterExplorerGeneDupsWindows() {
  RegisterGeneDupsRootingWindow(
      [](TGeneDupsRootingRequest& request) { return TTreeViewForm::RootForGeneDups(request); });
  RegisterGeneDupsTreeWindow(ShowGeneDupsResultTree);
}

}  // namespace kest
