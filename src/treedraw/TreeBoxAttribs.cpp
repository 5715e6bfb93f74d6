// Subtree, group and automatic-compression attributes of the tree box.
#include <algorithm>
#include <cmath>

#include "core/PascalRtl.h"
#include "tree/TreeProcs.h"
#include "treedraw/TreeBox.h"

namespace kest {

namespace {

// Passing this test means both children exist, so callers can follow des1 and des2 without
// checking them; null and tips fail it.
bool IsInner(const TNode* v) {
  return v && !v->otu && v->des1 && v->des2;
}

// Nodes below v (v excluded), each before its children.
std::vector<TNode*> Below(TNode* v) {
  // An explicit stack replaces recursion, so a ladder-shaped tree with many taxa cannot exhaust
  // the call stack. des2 is pushed before des1, so the cluster of des1 comes out first. Callers
  // that need children before their parents reverse the result.
  std::vector<TNode*> out, stack;
  if (IsInner(v)) {
    stack.push_back(v->des2);
    stack.push_back(v->des1);
  }
  while (!stack.empty()) {
    TNode* q = stack.back();
    stack.pop_back();
    out.push_back(q);
    if (IsInner(q)) {
      stack.push_back(q->des2);
      stack.push_back(q->des1);
    }
  }
  return out;
}

std::vector<TNode*> TipsOf(TNode* v) {
  // Below leaves out its start node and would return nothing for a tip, so a tip is answered here
  // as its own single member.
  if (v->otu) return {v};
  std::vector<TNode*> tips;
  for (TNode* q : Below(v))
    if (q->otu) tips.push_back(q);
  return tips;
}

}  // namespace

int32_t TTreeBox::GetSubtreeAttribIndex(int index, bool& isGroup) const {
  isGroup = false;
  if (index < 1 || index > GetNoOfNodes()) return 0;
  const TNode* v = Node(index);
  if (v == Root) return 0;
  // A negative attribIndex refers to the group list, shifted by one because 0 is the base subtree
  // entry: -1 means group 0 and -3 means group 2. The caller needs isGroup to know which list the
  // returned number belongs to.
  if (v->attribIndex < 0) {
    isGroup = true;
    return -v->attribIndex - 1;
  }
  return v->attribIndex;
}

bool TTreeBox::GetSubtreeAttrib(TNodeAttrib& attrib, int index) const {
  // attrib stays as the caller passed it when the index is out of range, and also when the node's
  // number lies beyond the end of its list.
  if (index < 1 || index > GetNoOfNodes()) return false;
  const TNode* v = Node(index);
  if (v == Root) {
    attrib.Assign(*SubtreeAttribList().Items(0));
    return true;
  }
  if (v->attribIndex < 0) {
    const int g = -v->attribIndex - 1;
    if (g < GroupAttribList().Count()) attrib.Assign(*GroupAttribList().Items(g));
  } else if (v->attribIndex < SubtreeAttribList().Count()) {
    attrib.Assign(*SubtreeAttribList().Items(v->attribIndex));
  }
  // The result tells whether the node holds the entry itself. An entry inherited from the parent,
  // or one from a group, is still copied into attrib but gives false.
  return HoldsOwnAttrib(v);
}

bool TTreeBox::NodeIsAttributeHolder(int index) const {
  return index >= 1 && index <= GetNoOfNodes() && HoldsOwnAttrib(Node(index));
}

void TTreeBox::SetSubtreeAttrib(const TNodeAttrib& attrib, int index) {
  if (index < 0 || index > GetNoOfNodes() || !Root) return;
  // Entry 0 is the base attribute and has no holder node, so it is overwritten in place: no entry
  // is added and nothing is spread to the nodes below.
  if (index == 0 || Node(index) == Root) {
    SubtreeAttribList().Items(0)->Assign(attrib);
    return;
  }
  TNode* v = Node(index);
  TNodeAttribList& list = SubtreeAttribList();
  TNodeAttrib* entry;
  // An entry the node merely inherits belongs to a node above it. Writing into that one would
  // restyle the larger cluster, so such a node gets a new entry, as does a node on the base or on
  // a group.
  if (HoldsOwnAttrib(v) && v->attribIndex > 0) {
    entry = list.Items(v->attribIndex);
  } else {
    entry = list.Items(list.Add(std::make_unique<TNodeAttrib>()));
  }
  entry->Assign(attrib);
  // Set after Assign, because attrib may be a copy taken from another node.
  entry->NodeIndex = index;
  // Clusters inside this one keep their own lines, fonts and captions but follow these four
  // display switches, so that names and markers are shown alike throughout the cluster.
  for (TNode* q : Below(v))
    if (HoldsOwnAttrib(q) && q->attribIndex > 0 && q->attribIndex < list.Count()) {
      TNodeAttrib* a = list.Items(q->attribIndex);
      a->ShowTaxonName = entry->ShowTaxonName;
      a->ShowSpeciesName = entry->ShowSpeciesName;
      a->ShowTaxonMarker = entry->ShowTaxonMarker;
      a->OverwriteDownstream = entry->OverwriteDownstream;
    }
  ApplyNodeAttributes();
}

void TTreeBox::RemoveSubtreeAttrib(int k) {
  TNodeAttribList& list = SubtreeAttribList();
  // Entry 0 is the base that other code reads without a check, so it is never deleted. Nodes still
  // carry the old numbers after this call; callers run ApplyNodeAttributes or, when deleting
  // several entries, work from the highest number down.
  if (k <= 0 || k >= list.Count()) return;
  list.Delete(k);
}

void TTreeBox::ClearSubtreeAttrib(int index, bool recursive) {
  if (index < 1 || index > GetNoOfNodes() || !Root) return;
  TNode* v = Node(index);
  if (recursive && !v->otu) {
    std::vector<TNode*> nodes = Below(v);
    // Reversing puts children before parents, so a nested entry goes before the one around it. The
    // attributes are applied again after each removal because the next step reads attribIndex from
    // the nodes.
    std::reverse(nodes.begin(), nodes.end());
    for (TNode* q : nodes)
      if (HoldsOwnAttrib(q) && q->attribIndex > 0) {
        RemoveSubtreeAttrib(q->attribIndex);
        ApplyNodeAttributes();
      }
  }
  // The root is skipped, since its attribute is the base entry. Clearing from the root with
  // recursive set therefore removes the entries below it and keeps the base.
  if (v != Root && HoldsOwnAttrib(v) && v->attribIndex > 0) {
    RemoveSubtreeAttrib(v->attribIndex);
    v->compressed = v->autoCompressed = false;
    ApplyNodeAttributes();
  }
}

void TTreeBox::ClearAllSubtreeAttrib() {
  if (Root) ClearSubtreeAttrib(Root->index, true);
}

void TTreeBox::OverwriteAttribDownstream(int index) {
  if (index < 1 || index > GetNoOfNodes()) return;
  TNode* v = Node(index);
  // A node styled by a group has no subtree entry to pass on. A node on entry 0 passes the guard
  // and spreads the base look.
  if (v->otu || v->attribIndex < 0 || v->attribIndex >= SubtreeAttribList().Count()) return;
  TNodeAttrib copy;
  copy.Assign(*SubtreeAttribList().Items(v->attribIndex));
  std::vector<TNode*> nodes = Below(v);
  std::reverse(nodes.begin(), nodes.end());
  for (TNode* q : nodes)
    if (HoldsOwnAttrib(q) && q->attribIndex > 0)
      SubtreeAttribList().Items(q->attribIndex)->AssignGraphAttrib(copy);
  ApplyNodeAttributes();
}

void TTreeBox::ResetBaseNodeAttribFonts() {
  TNodeAttrib* base = SubtreeAttribList().Items(0);
  base->Font = OTUFont;
  base->CaptionFont = CaptionFont;
}

// ---- Outgroup highlight ----

void TTreeBox::HighlightOutgroup(TColor colour, int index) {
  if (!Root || index < 1 || index > GetNoOfNodes()) return;
  // Both marks are reset on the tips first, so taxa of an earlier outgroup do not stay in the taxa
  // set.
  for (int i = 1; i <= NoOfOTUs(); ++i) Node(i)->outgroup = Node(i)->inTaxaSet = false;
  for (TNode* v : ClusterPreOrder(Node(index))) {
    v->outgroup = true;
    if (v->otu) v->inTaxaSet = true;
  }
  TNodeAttribList& list = SubtreeAttribList();
  // Entries left by an earlier highlight are removed before new ones are made. Counting down keeps
  // the lower numbers valid after a deletion, and the nodes of the holder's cluster are put back
  // on the base first so that none points at a deleted entry. Entry 0 is not visited, although it
  // may carry the highlight mark too.
  for (int k = list.Count() - 1; k >= 1; --k) {
    if (!list.Items(k)->IsAutoHighlight) continue;
    const int holder = list.Items(k)->NodeIndex;
    if (holder >= 1 && holder <= GetNoOfNodes())
      for (TNode* v : ClusterPreOrder(Node(holder)))
        if (v->attribIndex == k) v->attribIndex = 0;
    RemoveSubtreeAttrib(k);
  }
  ApplyNodeAttributes();

  TNodeAttrib outgroup;
  // Without a group of this name the attribute keeps its defaults, and SetGroupAttrib further down
  // then stores nothing and just applies the attributes again.
  GetGroupAttrib(outgroup, "outgroup");
  outgroup.IsAutoHighlight = true;
  outgroup.SetLineColor(colour);
  outgroup.BracketPen.Color = outgroup.CaptionFont.Color = colour;
  outgroup.OverwriteDownstream = outgroup.ManualCompressed = true;
  outgroup.Font = OTUFont;
  outgroup.Font.Color = colour;
  // The outgroup side of the root carries the coloured attribute; the other side loses its own
  // entries, which would otherwise cover the new look.
  const bool first = IsOutgroupInFirstCluster();
  outgroup.NodeIndex = (first ? Root->des1 : Root->des2)->index;
  ClearSubtreeAttrib((first ? Root->des2 : Root->des1)->index, true);
  SetGroupAttrib(outgroup, "outgroup");

  TNode* child = Root->des1;
  // Both copies are read before the clearing and setting below, which change what the nodes hold.
  TNodeAttrib rootCopy, childCopy;
  GetSubtreeAttrib(rootCopy, Root->index);
  GetSubtreeAttrib(childCopy, child->index);
  rootCopy.IsAutoHighlight = true;
  rootCopy.SetLineColor(colour);
  rootCopy.OverwriteDownstream = false;
  rootCopy.NodeIndex = Root->index;
  childCopy.BranchOption = boNoBranch;
  childCopy.BracketStyle = brsNone;
  childCopy.SetLineColor(0);
  ClearSubtreeAttrib(Root->index, false);
  SetSubtreeAttrib(rootCopy, Root->index);
  ClearSubtreeAttrib(child->index, false);
  // A first branch of zero length has nothing to draw, so the child switches to the full branch
  // style, and its two children, when it has them, receive the same attribute.
  if (std::fabs(child->blen) <= 1e-12) childCopy.BranchOption = boFullBranch;
  SetSubtreeAttrib(childCopy, child->index);
  if (std::fabs(child->blen) <= 1e-12 && !child->otu) {
    SetSubtreeAttrib(childCopy, child->des1->index);
    SetSubtreeAttrib(childCopy, child->des2->index);
  }
  if (child->attribIndex > 0 && child->attribIndex < list.Count())
    list.Items(child->attribIndex)->IsAutoHighlight = true;
  if (GroupAttribList().Count() > 0) GroupAttribList().Items(0)->IsAutoHighlight = true;
}

// ---- Groups ----

void TTreeBox::SetGroupInfo(const TStringList& pairs) {
  // An empty list leaves the present groups alone; it does not clear them.
  if (pairs.Count() == 0) return;
  TNodeAttribList& groups = GroupAttribList();
  // The groups are built anew from the pairs and numbered in order of first appearance: A=x, B=y,
  // C=x gives group 0 for A and C and group 1 for B. Their attributes start again from the base
  // entry.
  groups.DeleteAll();
  for (int i = 1; i <= NoOfOTUs(); ++i) Node(i)->groupIndex = -1;
  for (int k = 0; k < pairs.Count(); ++k) {
    const std::string name = pairs.Names(k), group = pairs.ValueFromIndex(k);
    // A pair with an empty group leaves its taxon ungrouped, since groupIndex was reset to -1
    // above. Pairs whose name matches no tip are passed over too, so they create no group.
    if (group.empty()) continue;
    TNode* tip = nullptr;
    for (int i = 1; i <= NoOfOTUs() && !tip; ++i)
      if (InputName(i) == name) tip = Node(i);
    if (!tip) continue;
    if (SameText(group, "outgroup")) tip->outgroup = true;
    int g = groups.IndexOfGroupName(group);
    if (g < 0) {
      auto a = std::make_unique<TNodeAttrib>();
      a->Assign(*SubtreeAttribList().Items(0));
      a->GroupName = a->Name = group;
      a->ShowBracket = a->ShowCaption = true;
      g = groups.Add(std::move(a));
      UseGroupAttribs = true;
    }
    tip->groupIndex = g;
  }
  ApplyNodeAttributes();
}

TStringList TTreeBox::GetGroupInfo() const {
  TStringList out;
  for (int i = 1; i <= NoOfOTUs(); ++i) {
    const TNode* v = Node(i);
    if (v->groupIndex >= 0 && v->groupIndex < GroupAttribList().Count())
      out.Add(v->name + "=" + GroupAttribList().Items(v->groupIndex)->GroupName);
  }
  return out;
}

TStringList TTreeBox::GetGroupNames() const {
  TStringList out;
  for (int g = 0; g < GroupAttribList().Count(); ++g) out.Add(GroupAttribList().Items(g)->GroupName);
  return out;
}

void TTreeBox::GetGroupAttrib(TNodeAttrib& attrib, const std::string& name) const {
  const int g = GroupAttribList().IndexOfGroupName(name);
  if (g >= 0) attrib.Assign(*GroupAttribList().Items(g));
}

void TTreeBox::SetGroupAttrib(const TNodeAttrib& attrib, const std::string& name) {
  const int g = GroupAttribList().IndexOfGroupName(name);
  if (g >= 0) {
    TNodeAttrib* a = GroupAttribList().Items(g);
    a->Assign(attrib);
    // Assign may bring in another group name, and the entry must stay findable under the name it
    // was looked up by.
    a->GroupName = name;
  }
  ApplyNodeAttributes();
}

void TTreeBox::SetTaxonGroup(const std::string& taxon, const std::string& group) {
  // The change goes through the full pair list because SetGroupInfo rebuilds the groups from what
  // it is given; passing the one pair alone would drop the other taxa from their groups. An empty
  // group takes the taxon out of its group.
  TStringList pairs = GetGroupInfo();
  const int k = pairs.IndexOfName(taxon);
  if (k >= 0)
    pairs.SetStrings(k, taxon + "=" + group);
  else
    pairs.Add(taxon + "=" + group);
  SetGroupInfo(pairs);
}

void TTreeBox::SetClusterGroup(const std::string& group, int index) {
  if (index < 1 || index > GetNoOfNodes()) return;
  // The pairs of the whole cluster are gathered first, so the groups are rebuilt once and not once
  // per tip.
  TStringList pairs = GetGroupInfo();
  for (TNode* tip : TipsOf(Node(index))) {
    const int k = pairs.IndexOfName(tip->name);
    if (k >= 0)
      pairs.SetStrings(k, tip->name + "=" + group);
    else
      pairs.Add(tip->name + "=" + group);
  }
  SetGroupInfo(pairs);
}

void TTreeBox::SetTaxonMarkerOfSubtree(int index, const TNodeMarker& marker) {
  if (index < 1 || index > GetNoOfNodes()) return;
  TNode* v = Node(index);
  for (TNode* tip : TipsOf(v)) tip->marker = marker;
  // The switch already set on the node's entry wins. A node without a usable subtree entry, such
  // as one styled by a group, shows markers unless the shape is msNone.
  const bool show = v->attribIndex >= 0 && v->attribIndex < SubtreeAttribList().Count()
                        ? SubtreeAttribList().Items(v->attribIndex)->ShowTaxonMarker
                        : marker.Shape != msNone;
  std::vector<TNode*> nodes = Below(v);
  nodes.insert(nodes.begin(), v);
  // Entry 0 is left out, as a change there would reach the rest of the tree.
  for (TNode* q : nodes)
    if (q != Root && q->attribIndex > 0 && q->attribIndex < SubtreeAttribList().Count())
      SubtreeAttribList().Items(q->attribIndex)->ShowTaxonMarker = show;
}

void TTreeBox::SetTaxonMarkerOfGroup(const std::string& name, const TNodeMarker& marker) {
  const int g = GroupAttribList().IndexOfGroupName(name);
  if (g < 0) return;
  for (int i = 1; i <= NoOfOTUs(); ++i)
    if (Node(i)->groupIndex == g) Node(i)->marker = marker;
}

void TTreeBox::SetShowOTUMarker(bool v) {
  TTreeCustomControl::SetShowOTUMarker(v);
  // Entries from 1 on carry their own switch, so clusters with their own attribute would ignore
  // the new setting unless it is copied to them.
  for (int i = 1; i < SubtreeAttribList().Count(); ++i) SubtreeAttribList().Items(i)->ShowTaxonMarker = v;
}

// ---- Automatic compression ----

void TTreeBox::CompressNodeAutomatically(TNode* v) {
  auto a = std::make_unique<TNodeAttrib>();
  const bool fromGroup = v->attribIndex < 0;
  // The entry starts as a copy of the node's present look, so a compressed cluster keeps its
  // colours and fonts.
  a->Assign(*GetNodeAttrib(v));
  a->IsAutoCompressed = true;
  if (fromGroup) {
    if (a->Name.empty()) a->Name = a->GroupName;
  } else if (!a->GroupName.empty() && a->Name.empty()) {
    a->Name = a->GroupName;
  } else if (a->Name.empty()) {
    // With neither a name nor a group name, the caption comes from the tip reached by following
    // des1: a cluster whose first tip is Homo is called "Homo...".
    TNode* first = v;
    while (!first->otu && first->des1) first = first->des1;
    a->Name = first->name + "...";
  }
  a->NodeIndex = v->index;
  ComputeCaptionRoom(*a);
  // The node itself stays visible to carry the caption; the nodes below it are hidden.
  v->autoAttribIndex = AutoCompressAttribList().Add(std::move(a));
  for (TNode* q : Below(v)) q->hidden = true;
}

void TTreeBox::ClearAutoCompression(bool rebuild) {
  for (int i = 1; i <= GetNoOfNodes(); ++i) {
    TNode* v = Node(i);
    // compressed is cleared just where the automatic mark is set too, so clusters compressed by
    // hand stay compressed.
    if (v->autoCompressed) v->compressed = v->autoCompressed = false;
    v->autoAttribIndex = -1;
  }
  AutoCompressAttribList().DeleteAll();
  for (auto* flags : {&FAutoGroups, &FAutoClusters, &FAutoSimilar})
    if (FTreeIndex >= 0 && FTreeIndex < static_cast<int>(flags->size()))
      (*flags)[static_cast<size_t>(FTreeIndex)] = 0;
  // Callers about to compress anew pass false and leave applying and rebuilding to
  // FinishAutoCompression, which avoids drawing the tree twice.
  if (rebuild) {
    ApplyNodeAttributes();
    BuildTree();
  }
}

void TTreeBox::FinishAutoCompression(std::vector<uint8_t>* flags) {
  ComputeSubtreeHeights(Root);
  // The flag records which kind of compression the displayed tree has. A null pointer, passed for
  // a single cluster picked by colour, sets none.
  if (flags && FTreeIndex >= 0 && FTreeIndex < static_cast<int>(flags->size()))
    (*flags)[static_cast<size_t>(FTreeIndex)] = 1;
  AutoCompressionOn = true;
  ApplyNodeAttributes();
  BuildTree();
}

void TTreeBox::ApplyAutoCompression(TColor colour, int nodeIndex) {
  // Colour 0, a tip, the root or an index outside the tree only clears the old compression.
  if (colour == 0 || !Root || nodeIndex <= NoOfOTUs() || nodeIndex > GetNoOfNodes() ||
      Node(nodeIndex) == Root) {
    ClearAutoCompression(true);
    return;
  }
  ClearAutoCompression(false);
  TNode* v = Node(nodeIndex);
  CompressNodeAutomatically(v);
  TNodeAttrib& a = *AutoCompressAttribList().Items(v->autoAttribIndex);
  a.SetLineColor(colour);
  a.BracketPen.Color = a.Font.Color = a.CaptionFont.Color = colour;
  FinishAutoCompression(nullptr);
}

void TTreeBox::AutoCompressGroups() {
  if (GroupAttribList().Count() == 0) {
    ClearAutoCompression(true);
    return;
  }
  ClearAutoCompression(false);
  if (!Root) return;
  std::vector<TNode*> stack{Root};
  while (!stack.empty()) {
    TNode* v = stack.back();
    stack.pop_back();
    // Tips are passed over before the group test, so a group of one taxon is not compressed. Once
    // a node is compressed the walk does not enter it, so compressed clusters never nest.
    if (v->otu) continue;
    if (v->groupIndex >= 0) {
      CompressNodeAutomatically(v);
      continue;
    }
    stack.push_back(v->des2);
    stack.push_back(v->des1);
  }
  FinishAutoCompression(&FAutoGroups);
}

void TTreeBox::AutoCompressClusters(int64_t maxSize) {
  ClearAutoCompression(false);
  if (!Root) return;
  // Starting at the root's children keeps the whole tree from collapsing into one cluster, however
  // large maxSize is.
  std::vector<TNode*> stack{Root->des2, Root->des1};
  while (!stack.empty()) {
    TNode* v = stack.back();
    stack.pop_back();
    // The walk goes from large to small, so the largest clusters within the limit are taken. With
    // maxSize 3, a node of size 5 is split, and its inner children of sizes 3 and 2 are both
    // compressed.
    if (v->size <= maxSize) {
      CompressNodeAutomatically(v);
      continue;
    }
    if (!v->des2->otu) stack.push_back(v->des2);
    if (!v->des1->otu) stack.push_back(v->des1);
  }
  FinishAutoCompression(&FAutoClusters);
}

void TTreeBox::AutoCompressSimilarSeqs(double threshold) {
  ClearAutoCompression(false);
  if (!Root) return;
  // The margin of 1e-12 makes a branch equal to the threshold count as not below it.
  auto below = [threshold](const TNode* v) { return threshold - v->blen > 1e-12; };
  std::vector<TNode*> post = Below(Root);
  post.insert(post.begin(), Root);
  std::reverse(post.begin(), post.end());
  // Children come before parents here, since a node's mark depends on theirs. A node's own branch
  // does not count for its own mark: with threshold 0.05 and tip branches 0.01 and 0.02 the parent
  // is marked even when its branch is 0.3, but that 0.3 keeps the next node up unmarked.
  for (TNode* v : post)
    v->marked = v->otu ? below(v) : v->des1->marked && v->des2->marked && below(v->des1) && below(v->des2);
  std::vector<TNode*> stack{Root};
  while (!stack.empty()) {
    TNode* v = stack.back();
    stack.pop_back();
    if (v->marked) {
      CompressNodeAutomatically(v);
      continue;
    }
    if (IsInner(v)) {
      stack.push_back(v->des2);
      stack.push_back(v->des1);
    }
  }
  // Marks now stay just on the nodes that were compressed.
  for (TNode* v : post)
    if (v->autoAttribIndex < 0) v->marked = false;
  FinishAutoCompression(&FAutoSimilar);
}

void TTreeBox::MoveRootTo(TNode* node, bool midpoint) {
  TNodeAttribList& list = SubtreeAttribList();
  // Moving the root reverses the path between the node and the old root, so the clusters below the
  // nodes on that path no longer hold the same taxa. Their entries and names go before the move;
  // the count runs down so that deletions do not shift the numbers still to be checked.
  for (int k = list.Count() - 1; k >= 1; --k) {
    for (TNode* v = node->anc; v && v != Root; v = v->anc)
      if (v->attribIndex == k && HoldsOwnAttrib(v)) {
        RemoveSubtreeAttrib(k);
        v->name.clear();
        break;
      }
  }
  ApplyNodeAttributes();
  TTreeCustomControl::MoveRootTo(node, midpoint);
}

}  // namespace kest
