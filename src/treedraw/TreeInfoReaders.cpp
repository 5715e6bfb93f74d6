/*
 * Answers questions about the tree by reading its live node records: dates, duplication counts,
 * time-map data, and the figures of the focused node and its branch. Most readers start from
 * FocusIndex; node numbers begin at 1, with the tips first and internal nodes above FNoOfOTUs. The
 * two display classes keep a reference to the control and look the focus up at each call, so they
 * follow a change of focus but must not outlive the control. Several TNodeInfo readers answer zero
 * or blank for focus 0 and throw for an index outside the tree, while TBranchInfo answers zero
 * whenever the focus has no branch, the root included.
 */
#include "treedraw/TreeInfoReaders.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "data/OtuInfo.h"
#include "tree/SimpleTreeNode.h"
#include "tree/TreeData.h"
#include "tree/TreeProcs.h"
#include "treedraw/TreeBox.h"

namespace kest {

int TTreeCustomControl::GetAncestorIndex(int n) const {
  if (n < 1 || n > GetNoOfNodes() || !Node(n)->anc) return -1;
  return Node(n)->anc->index;
}

// Counts flagged internal nodes up to and including the focus. With 5 tips and duplications at
// nodes 6 and 8, focus 8 gives 2, and focus 7 gives 1 although node 7 is not flagged itself.
int TTreeCustomControl::DupOrdinal(bool geneDups) const {
  if (FocusIndex <= FNoOfOTUs || FocusIndex > GetNoOfNodes()) return 0;
  int count = 0;
  for (int i = FNoOfOTUs + 1; i <= FocusIndex; ++i)
    if (geneDups ? Node(i)->isGeneDup : Node(i)->isSpeciation) ++count;
  return count;
}

// Looks from the focus's neighbour to the end of the range, then wraps round once from the far
// end. When nothing is flagged the focus is left cleared and ordinal and nodeNumber keep the
// caller's values.
bool TTreeCustomControl::FocusNextDupNode(int& ordinal, int& nodeNumber, bool geneDups, bool backward) {
  const int last = GetNoOfNodes();
  const int first = FNoOfOTUs + 1;
  // With 5 tips and 9 nodes, forward goes from 6 to 7 and from 9 back to 6; backward goes from 9
  // to 8, and from no focus it begins at 9.
  auto start = [&](bool focused) {
    if (focused && FocusIndex >= 1 && FocusIndex <= last - 1)
      return backward ? FocusIndex - 1 : FocusIndex + 1;
    if (!backward) return first;
    return focused && FocusIndex == last ? last - 1 : last;
  };
  auto search = [&](int s) {
    for (int i = s; backward ? i >= first : i <= last; i += backward ? -1 : 1)
      if (i >= 1 && i <= last && (geneDups ? Node(i)->isGeneDup : Node(i)->isSpeciation)) {
        // The focus has to move first, because DupOrdinal counts up to FocusIndex.
        FocusOnNode(i);
        ordinal = DupOrdinal(geneDups);
        nodeNumber = i;
        return true;
      }
    return false;
  };
  // Taken before ClearFocus, since start reads the focus that is about to be dropped.
  const int s = start(true);
  ClearFocus();
  if (search(s)) return true;
  const int fresh = start(false);
  // The first pass already began at the wrap point and so covered the whole range; a second one
  // would repeat it.
  if (s == fresh) {
    BuildTree();
    return false;
  }
  ClearFocus();
  const bool found = search(fresh);
  BuildTree();
  return found;
}

// Picks the name with the most bytes and measures that one alone. The leading space matches the
// one the painter writes before a tip name.
int TTreeCustomControl::GetMaxOTUNameWidth() {
  std::string longest;
  for (int i = 1; i <= FNoOfOTUs; ++i) {
    std::string name = GetOTUName(i);
    if (name.size() > longest.size()) longest = std::move(name);
  }
  return TextWidth(OTUFont, " " + longest);
}

std::string TTreeCustomControl::GetFocusedTaxonName() const {
  return IsOTUFocused() || IsTipBranchFocused() ? GetOTUName(FocusIndex) : std::string();
}

bool TTreeCustomControl::GetFocusedNodeDates(std::string& earliest, std::string& latest) const {
  if ((!NodeFocused && !BranchFocused) || FocusIndex < 1 || FocusIndex > GetNoOfNodes()) return false;
  // The callback refuses a tip without an OTU record, with an incomplete date, or with a date that
  // cannot be encoded.
  return GetTipDateRange(Node(FocusIndex), earliest, latest, [](const TNode& v, TDateTime& d) {
    return v.otuInfo && v.otuInfo->HasCompleteDate() &&
           TryEncodeDate(v.otuInfo->GetYear(), v.otuInfo->GetMonth(), v.otuInfo->GetDay(), d);
  });
}

// Slots that already hold an object are reused. The first loop must finish before the second,
// because the links are bare pointers to objects owned by the vector.
void TTreeCustomControl::BuildSimpleTree(std::vector<std::unique_ptr<TSimpleTreeNode>>& nodes) const {
  const int count = GetNoOfNodes();
  if (static_cast<int>(nodes.size()) != count) nodes.resize(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    if (!nodes[static_cast<size_t>(i)]) {
      nodes[static_cast<size_t>(i)] = std::make_unique<TSimpleTreeNode>();
      nodes[static_cast<size_t>(i)]->NodeIndex = i;
    }
  // Tree numbers start at 1 and slots at 0, so node 7 lives in nodes[6]; a null node maps to null,
  // which gives the root no ancestor.
  auto simple = [&](const TNode* v) { return v ? nodes[static_cast<size_t>(v->index - 1)].get() : nullptr; };
  for (int i = 1; i <= count; ++i) {
    const TNode* v = Node(i);
    TSimpleTreeNode* s = simple(v);
    s->Ancestor = simple(v->anc);
    s->IsOTU = v->otu;
    if (v->otu) {
      s->SetName(v->speciesName);
    } else {
      s->Des1 = simple(v->des1);
      s->Des2 = simple(v->des2);
    }
    s->SequenceName = v->name;
  }
}

bool TTreeCustomControl::FocusedTipHasTimeMapData() const {
  return FocusIndex >= 1 && FocusIndex <= FNoOfOTUs && Node(FocusIndex)->timeMapData;
}

bool TTreeCustomControl::IsFocusedNodeCalibrated() const {
  if (CalibratedNodes.empty() || FocusIndex <= 0) return false;
  return std::find(CalibratedNodes.begin(), CalibratedNodes.end(), FocusIndex) != CalibratedNodes.end();
}

// The pointer is stored bare, and ClearTimeMapData nulls it without freeing, so whoever supplies
// the data keeps ownership.
void TTreeCustomControl::SetTimeMapData(int n, void* data) {
  if (n < 1 || n > GetNoOfNodes())
    throw EKestError(Format("Bad TTreeCustomControl index = %d. Must be 1 to %d", n, GetNoOfNodes()));
  Node(n)->timeMapData = data;
}

// A tip is an error, while a number outside the tree gives an empty list. The flag in each pair is
// true for data found under des1.
std::vector<std::pair<void*, bool>> TTreeCustomControl::TimeMapDataBelow(int n) const {
  if (n >= 1 && n <= FNoOfOTUs) throw EKestError("cannot get data for quarvest map from a tip node");
  std::vector<std::pair<void*, bool>> out;
  if (n < 1 || n > GetNoOfNodes()) return out;
  const TNode* v = Node(n);
  for (TNode* side : {v->des1, v->des2})
    for (const TNode* q : ClusterPreOrder(side))
      if (q->otu && q->timeMapData) out.emplace_back(q->timeMapData, side == v->des1);
  return out;
}

void TTreeCustomControl::ClearTimeMapData() {
  for (int i = 1; i <= GetNoOfNodes(); ++i) Node(i)->timeMapData = nullptr;
}

double TTreeCustomControl::GetFocusedNodeLowerCI() const {
  return FocusIndex > 0 && LowerTimeFunc ? LowerTimeFunc(FocusIndex) : 0;
}

double TTreeCustomControl::GetFocusedNodeUpperCI() const {
  return FocusIndex > 0 && UpperTimeFunc ? UpperTimeFunc(FocusIndex) : 0;
}

int64_t TTreeCustomControl::GetFocusedNodeDaysElapsed() const {
  return DaysBetweenDecimalYears(GetFocusedNodeTime(), LatestSampleTime);
}

void TTreeCustomControl::ClearCalibratedNodes() {
  CalibratedNodes.clear();
  ShowCalibratedNodeMarker = false;
}

void TTreeCustomControl::SetCalibratedNodes(const std::vector<int32_t>& nodes) {
  CalibratedNodes = nodes;
}

// Without a height of its own the bar takes one from the font: a font height of -11 or 11 gives 10
// * 11 + 16 = 126.
int32_t TTreeCustomControl::GetScaleBarHeight() {
  return ScaleBarHeight > 0 ? ScaleBarHeight : 10 * std::abs(FontHeight(ScaleFont)) + 16;
}

void TTreeCustomControl::UpdateScrollRange() {
  SetScrollPos(0, 0);
  ScrollRange = {PictureWidth * 4, PictureHeight * 4};
}

}  // namespace kest

namespace kest::display {

// Throws for focus 0 as well, so readers that want a blank answer test for 0 before calling this.
const TNode* TNodeInfo::Focused() const {
  const int i = FTree.FocusIndex;
  if (i < 1 || i > FTree.GetNoOfNodes()) throw EKestError("Application Error: no node is focused");
  return FTree.Node(i);
}

int32_t TNodeInfo::Des1Index() const {
  const TNode* v = Focused();
  return v->otu || !v->des1 ? 0 : v->des1->index;
}

int32_t TNodeInfo::Des2Index() const {
  const TNode* v = Focused();
  return v->otu || !v->des2 ? 0 : v->des2->index;
}

// With nothing focused this is the size of the whole tree.
int32_t TNodeInfo::Size() const {
  if (FTree.FocusIndex == 0) return FTree.Root ? FTree.Root->size : 0;
  return Focused()->size;
}

double TNodeInfo::Height() const {
  return FTree.FocusIndex == 0 ? 0 : Focused()->height;
}

double TNodeInfo::DataCoverage() const {
  return FTree.FocusIndex == 0 ? 0 : Focused()->dataCoverage;
}

std::string TNodeInfo::Name() const {
  return FTree.FocusIndex == 0 ? std::string() : Focused()->name;
}

void TNodeInfo::SetName(const std::string& text) {
  if (FTree.FocusIndex == 0) return;
  // Called for its range check alone; the write below needs the non-const node.
  Focused();
  FTree.Node(FTree.FocusIndex)->name = text;
  if (FTree.FocusIndex > FTree.NoOfOTUs())
    if (auto* box = dynamic_cast<TTreeBox*>(&FTree)) box->SetFirstTreeNodeLabel(FTree.FocusIndex, text);
}

// The order decides when several states hold: the root wins over compressed, and compressed over
// hidden.
uint8_t TNodeInfo::NodeType() const {
  if (FTree.FocusIndex == 0) return 0;
  const TNode* v = Focused();
  if (!v->anc) return 6;
  if (v->compressed) return 4;
  if (v->hidden) return 5;
  return 3;
}

// Walks the focused node and everything below it with a stack of its own, stopping at the first
// outgroup member.
bool TNodeInfo::ContainsOutgroup() const {
  std::vector<const TNode*> stack{Focused()};
  while (!stack.empty()) {
    const TNode* v = stack.back();
    stack.pop_back();
    if (v->outgroup) return true;
    if (!v->otu && v->des1 && v->des2) {
      stack.push_back(v->des1);
      stack.push_back(v->des2);
    }
  }
  return false;
}

const TNode* TBranchInfo::Branch() const {
  const int i = FTree.FocusIndex;
  if (i < 1 || i > FTree.GetNoOfNodes() || !FTree.Root || i == FTree.Root->index) return nullptr;
  return FTree.Node(i);
}

int32_t TBranchInfo::AncestorIndex() const {
  const TNode* q = Branch();
  return q && q->anc ? q->anc->index : 0;
}

uint8_t TBranchInfo::BranchType() const {
  const TNode* q = Branch();
  if (!q) return 0;
  const TNode* r = FTree.Root;
  // Tested before the tip case, so a tip directly under the root gives 3 and not 2.
  if (q->anc == r) return r->des1->otu || r->des2->otu ? 3 : 5;
  return q->otu ? 2 : 4;
}

double TBranchInfo::Length() const {
  const TNode* q = Branch();
  if (!q) return 0;
  // Node times here grow towards the tips: 2001.5 at the ancestor and 2010 at the node give 8.5.
  // For BoxKind 2 they grow towards the root, so the subtraction turns round: 12 above and 5 below
  // give 7.
  if (FTree.NodeTimeFunc && FTree.BoxKind != 2) return Time(q) - Time(q->anc);
  if (FTree.BoxKind == 2) return Time(q->anc) - Time(q);
  if (FTree.HeightsAreTimes || FTree.isLinearized) return q->anc->height - q->height;
  return q->blen;
}

double TBranchInfo::TotalLength() const {
  const TNode* q = Branch();
  if (!q) return 0;
  const TNode* r = FTree.Root;
  // In an unrooted tree the two branches at the root are one branch cut in two, so either reports
  // the sum: 0.3 and 0.2 give 0.5.
  const bool rootBranch = q->anc == r && !FTree.isRooted;
  if (FTree.NodeTimeFunc && FTree.BoxKind != 2)
    return rootBranch ? (Time(r->des2) - Time(r)) + (Time(r->des1) - Time(r)) : Length();
  if (FTree.BoxKind == 2)
    return rootBranch ? (Time(r) - Time(r->des1)) + (Time(r) - Time(r->des2)) : Length();
  return rootBranch ? r->des1->blen + r->des2->blen : q->blen;
}

double TBranchInfo::SE() const {
  const TNode* q = Branch();
  return q ? q->se : 0;
}

double TBranchInfo::StdDev() const {
  const TNode* q = Branch();
  return q ? q->stdDev : 0;
}

double TBranchInfo::Stats() const {
  const TNode* q = Branch();
  return q ? q->statsValue : 0;
}

int32_t TBranchInfo::IntStats() const {
  const TNode* q = Branch();
  return q ? q->stats : 0;
}

double TBranchInfo::Stats2() const {
  const TNode* q = Branch();
  return q ? q->meanConfidence : 0;
}

}  // namespace kest::display
