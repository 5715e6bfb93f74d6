// The tree explorer's searches and label editing: find taxa and labelled nodes, the common ancestor of
// named taxa, go to a node by number, edit node labels and taxon names; and a clade handed to the
// sparse-learning diagnosis.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/FindDlg.h"
#include "data/D_InputSeqData.h"
#include "shell/ActiveData.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/TreeExplorerExports.h"
#include "treeexplorer/VelmoraLaunch.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {

namespace {

// False for a null box as well as for one with no taxa. The commands below leave quietly when it
// is false, so past that test they use the box without another null check.
bool HasShownTree(const TTreeBox* box) {
  return box && box->NoOfOTUs() > 0;
}

}  // namespace

// Finds the view hosted with the current box by comparing box pointers. The cast is unchecked, so
// whatever is put in FHosted must be a TTreePictureWidget. The result is null when the current box
// is not hosted, and callers test for that.
TTreePictureWidget* TTreeViewForm::CurrentView() const {
  for (const auto& [box, view] : FHosted)
    if (box == FCurrent) return static_cast<TTreePictureWidget*>(view);
  return nullptr;
}

void TTreeViewForm::AddSearchAndImageMenus() {
  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  search->setObjectName(QStringLiteral("SearchMenu"));
  // An empty name stands for a separator, so this list alone fixes the order and grouping of the
  // menu.
  for (const char* name :
       {"ActionFindTaxaName", "ActionFindLabelledNode", "FindMrcaAction", "GoToNodeBranch1", "",
        "ActionEditTaxonName", "EditNodeLabelAction", "", "ActionLaunchGeneDupsSearch", "VelmoraAction"}) {
    if (*name)
      search->addAction(Action(name));
    else
      search->addSeparator();
  }
  QMenu* image = menuBar()->addMenu(QStringLiteral("&Image"));
  image->setObjectName(QStringLiteral("ImageMenu"));
  image->addAction(Action("ActionCopy"));
  image->addSeparator();
  for (const char* name : {"ActionSaveImageToPng", "ActionSaveImageToBmp", "ActionSaveImageToTIFF",
                           "ActionSaveImageToPdf", "ActionSaveImageToEmf", "ActionSaveImageToSvg"})
    image->addAction(Action(name));
  image->addSeparator();
  image->addAction(Action("ActionLoadImages"));
}

void TTreeViewForm::ShowFindDlg(bool nodeLabels) {
  if (!HasShownTree(FCurrent)) return;
  // One dialog is made on first use and then kept, owned by this window.
  if (!FFindDlg) FFindDlg = new TFindDlg(this);
  // The caption changes with the mode only.
  if (FFindDlg->SearchNodeLabels() != nodeLabels) FFindDlg->SetSearchNodeLabels(nodeLabels);
  // Set on every call, because the kept dialog may still point at the box that was current when it
  // was last shown.
  FFindDlg->Tree = FCurrent;
  FFindDlg->show();
  FFindDlg->raise();
}

void TTreeViewForm::ActionFindTaxaNameExecute() {
  ShowFindDlg(false);
}

void TTreeViewForm::ActionFindLabelledNodeExecute() {
  ShowFindDlg(true);
}

void TTreeViewForm::FindMrcaActionExecute() {
  TTreeBox* b = FCurrent;
  if (!HasShownTree(b)) return;
  std::string text;
  if (!UI().InputQuery("Find MRCA of taxa",
                       "Enter a comma delimited list of taxa names whose MRCA is to be found", text))
    return;
  // Covers splitting the typed names as well as the search, so a failure in either ends in a
  // message.
  try {
    const int node = b->FindMrcaOfTaxa(MrcaQueryNames(text));
    // Node numbers start at 1, so anything lower means no common ancestor was found.
    if (node < 1) {
      UI().ShowMessage("MRCA was not found for the specified taxa");
      return;
    }
    b->FocusOnNode(node);
    RefreshCurrentBox();
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Application error when navigating to MRCA of taxa group: ") + e.what());
  }
}

void TTreeViewForm::GoToNodeBranch1Click() {
  TTreeBox* b = FCurrent;
  if (!HasShownTree(b)) return;
  const int nodes = b->GetNoOfNodes();
  int node = 0;
  // Declared outside the loop so that a refused entry is still in the box when the question is
  // asked again. The loop ends only by cancelling or by a number that ParseNodeNumber accepts.
  std::string text;
  for (;;) {
    if (!UI().InputQuery("Go To Node\\Branch", "Node or Branch number [1-" + std::to_string(nodes) + "]",
                         text))
      return;
    if (ParseNodeNumber(text, nodes, node)) break;
    UI().ShowMessage(NodeNumberRefusal(nodes));
  }
  b->FocusOnNode(node);
  b->HighlightNode(node, true, b->DefaultHighlightColor);
  RefreshCurrentBox();
  // Scrolls only when the node is out of view, so a visible node does not make the picture jump.
  // The target puts the node in the middle of the viewport: at x 900 with a left margin of 20 and
  // a viewport 600 wide it is 900 + 20 - 300 = 620. A node at x 100 gives -180, which is raised to
  // 0.
  if (TTreePictureWidget* view = CurrentView(); view && !b->IsNodeInView(node)) {
    const TNode* v = b->Node(node);
    view->ScrollTo(std::max(0, v->x + b->LeftMargin - view->viewport()->width() / 2),
                   std::max(0, v->y + b->TopMargin - view->viewport()->height() / 2));
  }
}

void TTreeViewForm::EditNodeLabelActionExecute() {
  TTreeBox* b = FCurrent;
  if (!HasShownTree(b)) return;
  // A focused branch is not enough here; the node itself must have the focus.
  if (!b->NodeFocused || b->FocusIndex < 1) {
    UI().ShowMessage("To edit a node label, you must first select a node");
    return;
  }
  const int n = b->FocusIndex;
  // Tips take the numbers 1 to NoOfOTUs and internal nodes the ones above. With 10 taxa, node 7 is
  // a tip and its name is edited in the view, while node 14 is internal and gets the prompt below.
  if (n <= b->NoOfOTUs()) {
    if (TTreePictureWidget* view = CurrentView()) view->EditNodeName(n);
    return;
  }
  std::string label = b->Node(n)->name;
  if (!UI().InputQuery("Edit Node Label", Format("Label for node %d", n), label)) return;
  b->SetInternalNodeLabel(n, label);
  // The labels are shown once the tree has any.
  if (b->HasInternalNodeLbls()) b->ShowInternalNodeNames = true;
  RefreshCurrentBox();
}

void TTreeViewForm::ActionEditTaxonNameExecute() {
  TTreeBox* b = FCurrent;
  if (!HasShownTree(b) || !b->EditNamesAllowed) return;
  TTreePictureWidget* view = CurrentView();
  if (!view) return;
  // A focused name wins over a focused tip; 0 means neither is focused, and the command then does
  // nothing.
  const int n = b->IsNameFocused() ? b->FocusedNameIndex : b->IsOTUFocused() ? b->FocusIndex : 0;
  if (n >= 1) view->EditNodeName(n);
}

// Runs in three stages: refuse an unsuitable focus, ask about an unrooted tree, then write the
// tree with the clade labelled and launch. Each early return leaves the node labels as they were.
void TTreeViewForm::VelmoraActionExecute() {
  TTreeBox* b = FCurrent;
  if (!HasShownTree(b)) return;
  const bool focused =
      (b->NodeFocused || b->BranchFocused) && b->FocusIndex >= 1 && b->FocusIndex <= b->GetNoOfNodes();
  TVelmoraFocus facts;
  facts.NodeOrBranchFocused = focused;
  // The node is looked up only when the focus index is within the tree; otherwise the other facts
  // keep their defaults and VelmoraRefusal has just the missing focus to go by.
  if (focused) {
    const TNode* v = b->Node(b->FocusIndex);
    facts.OnTip = v->otu;
    facts.OnRoot = v == b->Root;
    facts.CladeTips = v->size;
    facts.InOutgroup = b->FocusedNodeIsOutgroup();
  }
  if (const std::string refusal = VelmoraRefusal(facts); !refusal.empty()) {
    UI().ShowMessage(refusal);
    return;
  }
  // A box without a tree list is treated like an unrooted tree, so the question is asked for both.
  if (!(b->TreeList() && b->TreeList()->isRooted)) {
    const int answer =
        UI().QuestionDlg("Verify Tree Rooting",
                         "Velmora results depend on correct rooting of the tree. Continue with the tree "
                         "rooted as is or root the "
                         "tree as needed before using Velmora.",
                         mtConfirmation, {{mrYes, "Launch Velmora"}, {mrNo, "Root the Tree"}}, mrYes);
    if (answer != mrYes) {
      UI().ShowMessage(
          "The rooting tool has been activated. Please click a branch or node to root the tree on. Press the "
          "\"ESC\" key to deactivate the rooting tool.");
      // The focus is dropped before the rooting tool starts. The command does not resume after
      // rooting; the user selects the clade and launches again.
      b->ClearFocus();
      Action("ActionRootOnBranch")->trigger();
      if (TTreePictureWidget* view = CurrentView()) view->Refresh();
      return;
    }
  }
  const int n = b->FocusIndex;
  // Kept outside the try block so that the failure path can put the label back too.
  const std::string before = b->Node(n)->name;
  try {
    std::string target = before;
    // The clade needs some name in the written tree. Its own label is preferred, then the one
    // GetFocusedNodeLabel supplies, then the fixed fallback.
    if (target.empty()) b->GetFocusedNodeLabel(true, target);
    if (target.empty()) target = kVelmoraTargetLabel;
    b->SetInternalNodeLabel(n, target);
    TVelmoraRequest request;
    request.CladeTips = b->Node(n)->size;
    request.TreeTaxa = b->NoOfOTUs();
    b->GetRootedNewickTreeNoBCL(request.Newick);
    request.Newick = StringReplace(request.Newick, " ", "_", rfReplaceAll);
    // The label stays only while the tree is written.
    b->SetInternalNodeLabel(n, before);
    // Must follow the restored label, or the temporary one would be stored with the tree.
    b->StoreTreeData();
    request.TargetLabel = target;
    // Sequence data is optional. Without it the request keeps its defaults for these fields and is
    // still launched.
    if (const auto* data = ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData)) {
      request.HasSequenceData = true;
      request.MultiGene = data->NoOfDomains() > 1;
      request.Sites = data->NoOfSites;
      request.DataType = data->IsAmino ? "Protein" : "DNA";
    }
    LaunchVelmora(request);
  } catch (const std::exception& e) {
    // The failure may have come while the temporary label was set. If it came later, this writes
    // the same label again, which changes nothing.
    b->SetInternalNodeLabel(n, before);
    b->StoreTreeData();
    UI().ShowMessage(std::string("Application error when running the Velmora utility: ") + e.what());
  }
  if (TTreePictureWidget* view = CurrentView()) view->Refresh();
}

}  // namespace kest
