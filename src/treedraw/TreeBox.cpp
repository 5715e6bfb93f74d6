/*
 * Shows one tree at a time, with index 0 for the consensus tree and 1 upwards for the listed
 * trees. A tree list, a partition list or an imported file fills the box, and InitTree sizes the
 * flags kept per tree. CompleteTreeData works out a tree's data on first need, and LoadTreeIndex
 * copies them into the node records. Changes live in those records, so StoreTreeData writes them
 * back before another tree is loaded. Display settings that differ between consensus and listed
 * trees are parked on a switch, and attribute lists move in and out with their tree.
 */
#include "treedraw/TreeBox.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"
#include "data/OtuInfo.h"
#include "tree/Calibrations.h"
#include "tree/TreeProcs.h"

namespace kest {

namespace {

// False for 3.0 and true for 2.25. The callers use it to choose between 0 and 8 decimals.
bool HasFraction(double x) {
  return std::fabs(x - std::trunc(x)) > 0;
}

}  // namespace

TTreeBox::TTreeBox(uint8_t kind, ITreeCanvas* canvas) : TTreeCustomControl(kind, canvas) {
  InitDefaultValues();
}

TTreeBox::~TTreeBox() = default;

void TTreeBox::InitDefaultValues() {
  IsGeneDups = HasGeneDups = false;
  ShowGeneDupMarkers = ShowSpeciationMarkers = false;
  isLinearized = false;
  Radius = 300;
  StartAngle = 0;
  SetCenterMargin(20);
  AutoSize = true;
  SetTreeWidth(400);
  SetPixelsPerGroupMember(8);
  SetPixelsPerOTU(24);
  SetTreeStyle(tsTraditional);
  BranchStyle = bsRectangular;
  FillSubtreeDelta = true;
  BLenDecimals = 0;
  SetShowOTUName(true);
  SetShowSpeciesName(false);
  SetShowOTUMarker(false);
  SetShowStats(false);
  SetShowDataCoverage(false);
  SetShowNodeIds(false);
  ShowDivergenceTimes = false;
  SetShowBLen(false);
  ShowScale = ShowTimeScale = true;
  ShowSamplingTimeScale = false;
  SetShowCharState(false);
  ShowHeightErrBar = true;
  ShowRoot = true;
  // During construction FDataReady is still empty, so the override sets the switch without trying
  // to load a tree.
  SetShowTopologyOnly(false);
  HorzTaxonName = AlignCaption = false;
  AllowClickLabels = true;
  ShowMappedTreeNames = false;
  Font = TTreeFont{};
  FreqDecimals = 0;
  FTreeIndex = 0;
  FIsTimes = false;
  FConsensusValue = 50;
  CondenseValue = 50;
  FSiteIndex = FMaxSiteIndex = 0;
  DivTimeDecimals = 1;
}

// ---- Filling ----

bool TTreeBox::SetTreeList(std::unique_ptr<TTreeList>&& list, bool autoRoot) {
  // A null or empty list is refused before anything is moved, so the caller still holds it and the
  // box keeps its present tree.
  if (!list || list->GetCount() == 0) return false;
  if (NoOfOTUs() > 0 || FTreeList) ClearTree();
  std::unique_ptr<TTreeList> owned = std::move(list);
  // This refers to the list object and not to the pointer, so it stays valid when owned is moved
  // into FTreeList.
  TTreeList& l = *owned;
  FSource = "TreeList";
  isSE = l.GetIsSE();
  isStats = l.GetIsStats() && BoxKind != 2;
  isRooted = l.isRooted;
  // With KeepRoot off, RootOnFirstDisplay may put the root of an unrooted tree with branch lengths
  // at its midpoint.
  KeepRoot = !autoRoot;
  isValue = !l.ValueName.empty();
  isValue2 = !l.Value2Name.empty();
  FreqName = l.FreqName;
  if (!FreqName.empty()) {
    // One fractional frequency is enough: 1, 2 and 0.5 give 8 decimals, while 1, 2 and 3 give
    // none.
    FreqDecimals = 0;
    for (int i = 0; i < l.GetCount(); ++i)
      if (HasFraction(l[i].Freq())) {
        FreqDecimals = 8;
        break;
      }
  }
  FStatsName = l.StatsName;
  MaxStats = l.MaxStats;
  FNoOfTrees = l.GetCount();
  SetNoOfOTUs(l.GetNoOfOTUs());
  FTreeList = std::move(owned);
  // Lengths from a function are not computed yet. The box starts with topology only, and
  // LoadTreeIndex calls the function once lengths are to be shown.
  if (BLenFunc) {
    l.SetIsBLen(true);
    TTreeCustomControl::SetShowTopologyOnly(true);
  }
  if (SEFunc) l.SetIsSE(true);
  if (StatsFunc) {
    l.SetIsStats(true);
    l.MaxStats = 0;
  }
  double total = 0;
  for (int i = 0; i < l.GetCount(); ++i) total += l[i].Freq();
  // A consensus needs at least two trees and a positive total frequency. Otherwise TreeAt(0) stays
  // null and SetTreeIndex refuses index 0.
  if (l.GetCount() > 1 && total > 0)
    FConsensusTree = std::make_unique<TTreeData>(NoOfOTUs(), false, false, true);
  try {
    {
      // The first tree's load makes the records, each filled as it is made.
      struct TReset {
        // Done in a destructor so that the flag goes off even when InitTree throws.
        bool& later;
        ~TReset() { later = false; }
      } reset{FRecordsLater};
      FRecordsLater = true;
      InitTree();
    }
    // Values that come from a function are not known before a tree is completed, so 8 decimals are
    // assumed for them. Stored values are scanned instead.
    auto decimals = [&](bool on, const TBranchInfoFunc& f, auto get) {
      if (!on) return 0;
      if (f) return 8;
      for (int i = 0; i < l.GetCount(); ++i)
        if (HasFraction(get(l[i]))) return 8;
      return 0;
    };
    ValueDecimals = decimals(isValue, ValueFunc, [](const TTreeData& t) { return t.Value(); });
    Value2Decimals = decimals(isValue2, Value2Func, [](const TTreeData& t) { return t.Value2(); });
    // The first tree is shown: its records take the names and its labels as they are filled.
    PrepareNewList(&l);
  } catch (const std::exception&) {
    // The old contents are already gone at this point, so a failed load leaves an empty box and
    // not a half-filled one.
    ClearTree();
    return false;
  }
  return true;
}

void TTreeBox::SetTreeListRooted(bool rooted) {
  if (FTreeList && FTreeList->isRooted != rooted) FTreeList->isRooted = rooted;
}

void TTreeBox::SetPartitionList(std::unique_ptr<TPartitionList> list) {
  if (!list) return;
  if (NoOfOTUs() > 0 || FSource != "PartitionList") ClearTree();
  FPartitionList = std::move(list);
  TPartitionList& p = *FPartitionList;
  FSource = "PartitionList";
  isRooted = p.isRooted;
  isSE = false;
  isStats = true;
  FStatsName = p.GetStatsName();
  MaxStats = p.GetTotalFrequency();
  auto decimals = [&](auto get) {
    for (int i = 0; i < p.GetNoOfTrees(); ++i)
      if (HasFraction(get(i))) return 8;
    return 0;
  };
  isValue = !p.ValueName.empty();
  ValueDecimals = isValue ? decimals([&](int i) { return p.GetTreeValue(i); }) : 0;
  isValue2 = !p.Value2Name.empty();
  Value2Decimals = isValue2 ? decimals([&](int i) { return p.GetTreeValue2(i); }) : 0;
  FreqName = p.FreqName;
  FreqDecimals = decimals([&](int i) { return p.GetTreeFreq(i); });
  if (p.DistMatrix) {
    const int n = p.NoOfOTUs();
    // Only the lower triangle is read and written to both halves, because GetSubtree looks pairs
    // up in either order.
    FDistMatrix = std::make_unique<TDistMatrixGuard>(n, true);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < i; ++j) (*FDistMatrix)[i][j] = (*FDistMatrix)[j][i] = (*p.DistMatrix)[i][j];
  }
  KeepRoot = false;
  FNoOfTrees = p.GetNoOfTrees();
  SetNoOfOTUs(p.NoOfOTUs());
  try {
    auto l = std::make_unique<TTreeList>();
    l->AssignOtuNames(p.OTUNames);
    l->FreqName = p.FreqName;
    l->ValueName = p.ValueName;
    l->Value2Name = p.Value2Name;
    l->StatsName = p.StatsName;
    l->MaxStats = p.GetTotalFrequency();
    l->isRooted = p.isRooted;
    // The trees added here are still without data. CompleteTreeData fills each from the partition
    // list when it is first needed.
    const bool blen = p.HasBLens();
    for (int i = 0; i < FNoOfTrees; ++i)
      l->Add(std::make_unique<TTreeData>(NoOfOTUs(), blen, static_cast<bool>(SEFunc), true));
    FTreeList = std::move(l);
    // An unrooted binary tree of n tips has n - 3 internal branches, so 10 tips need at least 7
    // partitions for a consensus.
    if (p.GetNoOfPartitions() >= NoOfOTUs() - 3 && p.GetTotalFrequency() > 0)
      FConsensusTree = std::make_unique<TTreeData>(NoOfOTUs(), false, false, true);
    InitTree();
    // The names are set here because PrepareTree passes no name list, and LoadTreeIndex then
    // leaves the tip names alone.
    for (int i = 1; i <= NoOfOTUs(); ++i) {
      TNode* v = Node(i);
      v->name = i - 1 < p.OTUNames.Count() ? p.OTUNames[i - 1] : std::string();
      SetInputName(i, v->name);
      v->mappedName.clear();
      v->otuInfo = nullptr;
    }
    PrepareTree();
  } catch (const std::exception&) {
    ClearTree();
  }
}

void TTreeBox::AssignPartitionList(TPartitionList& target) const {
  if (FPartitionList) target.Assign(*FPartitionList);
}

bool TTreeBox::ImportFromNewickString(const std::string& text, const TStringList* names) {
  auto l = std::make_unique<TTreeList>();
  const bool ok = ImportNewickAsking(*l, text, names);
  // Passing false for autoRoot keeps the root of the text: without an outgroup, RootOnFirstDisplay
  // does not move the root of a listed tree.
  if (ok) SetTreeList(std::move(l), false);
  FSource = "Tree: " + text;
  return ok;
}

bool TTreeBox::ImportFromNewickStandard(const std::string& fileName, bool unrooted) {
  auto l = std::make_unique<TTreeList>();
  const bool ok = ImportNewickFileAsking(*l, fileName, nullptr);
  if (ok) {
    if (unrooted && l->isRooted) l->isRooted = false;
    SetTreeList(std::move(l), false);
  }
  FSource = "File: " + fileName;
  return ok;
}

// Reads a fixed text layout: a line of code letters, the number n of taxa, n lines of number and
// name, and n - 1 lines that each join two nodes. A file that cannot be opened leaves the box as
// it was, while a damaged one empties it; both return false.
bool TTreeBox::ImportFromKest(const std::string& fileName) {
  std::ifstream in(fileName);
  if (!in) return false;
  auto bad = [] { throw EKestError("Error: the tree file is damaged"); };
  try {
    std::string line;
    if (!std::getline(in, line) || line.empty()) bad();
    // A position beyond the end of the line reads as a blank, so missing letters mean that the
    // part is absent. "NB" is Neighbor Joining with branch lengths and no test; "U E" is UPGMA
    // without lengths but with standard errors.
    auto letter = [&](size_t i) {
      return i < line.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[i]))) : ' ';
    };
    const char method = letter(0), test = letter(2);
    const bool withBLen = letter(1) == 'B', withStats = test == 'B' || test == 'E';
    if (method != 'N' && method != 'P' && method != 'U') bad();
    if (!std::getline(in, line)) bad();
    int n = 0;
    // The upper limit on n also keeps 2 * n - 2 well inside an int.
    if (!TryStrToInt(Trim(line), n) || n < 2 || n > 1000000) bad();
    auto list = std::make_unique<TTreeList>();
    list->isRooted = method == 'U';
    list->AddInformation("Method", method == 'N'   ? "Neighbor Joining"
                                   : method == 'P' ? "Parsimony"
                                                   : "UPGMA");
    if (withStats) {
      list->AddInformation("Test", test == 'B' ? "Bootstrap Test" : "Standard Error Test");
      list->StatsName = test == 'B' ? "%BP Value" : "%CP Value";
      list->MaxStats = 100;
    }
    for (int i = 0; i < n; ++i) {
      if (!std::getline(in, line)) bad();
      std::istringstream row(line);
      int ignored = 0;
      if (!(row >> ignored)) bad();
      std::string name;
      // The whole rest of the line is the name, so blanks inside it survive and only the outer
      // ones are trimmed.
      std::getline(row, name);
      list->OTUNames.Add(Trim(name));
    }
    auto tree = std::make_unique<TTreeData>(n, withBLen, false, true);
    for (int k = 0; k < n - 1; ++k) {
      if (!std::getline(in, line)) bad();
      std::istringstream row(line);
      int own = 0, d1 = 0, d2 = 0;
      // Children may be any node but the root: with n = 4 the numbers 1 to 6 are accepted and 7 is
      // refused. The row's own number must be present, but its position k decides which internal
      // node is set.
      if (!(row >> own >> d1 >> d2) || d1 < 1 || d2 < 1 || d1 > 2 * n - 2 || d2 > 2 * n - 2 || d1 == d2)
        bad();
      tree->SetNode(k, d1 - 1, d2 - 1);
      double b1 = 0, b2 = 0, s1 = 0, s2 = 0;
      if (withBLen) {
        // The two lengths, like the two supports below, belong to the branches leading to d1 and
        // d2 in that order.
        if (!(row >> b1 >> b2)) bad();
        tree->SetBLen(d1 - 1, b1);
        tree->SetBLen(d2 - 1, b2);
      }
      if (withStats) {
        if (!(row >> s1 >> s2)) bad();
        tree->SetStats(d1 - 1, s1);
        tree->SetStats(d2 - 1, s2);
      }
    }
    if (!list->Add(std::move(tree)) || !SetTreeList(std::move(list), true)) bad();
  } catch (const std::exception&) {
    ClearTreeIfAny();
    return false;
  }
  FSource = "KEST";
  return true;
}

// ---- Records of the box ----

void TTreeBox::InitTree() {
  TTreeCustomControl::InitTree();
  // Slot 0 is the consensus tree, so there is one slot more than listed trees. FNoOfTrees must be
  // set before this call.
  const size_t count = static_cast<size_t>(FNoOfTrees + 1);
  // These pointers lead into the node records and must not outlive them.
  FStatePointers.clear();
  FDataReady.assign(count, 0);
  FLayoutDone.assign(count, 0);
  FRootChosen.assign(count, 0);
  FTreeAttribs.clear();
  FTreeAttribs.resize(count);
  FAutoAttribs.clear();
  for (size_t i = 0; i < count; ++i) FAutoAttribs.push_back(std::make_unique<TNodeAttribList>());
  FAutoGroups.assign(count, 0);
  FAutoClusters.assign(count, 0);
  FAutoSimilar.assign(count, 0);
  FShownAttribTree = -1;
  AutoCompressAttribList().DeleteAll();
  FConsensusHasValue = FConsensusHasValue2 = false;
}

void TTreeBox::ClearTree() {
  FConsensusTree.reset();
  FTreeList.reset();
  FPartitionList.reset();
  FDistMatrix.reset();
  FStatePointers.clear();
  FDataReady.clear();
  FLayoutDone.clear();
  FRootChosen.clear();
  while (SubtreeAttribList().Count() > 1) SubtreeAttribList().Delete(SubtreeAttribList().Count() - 1);
  FTreeAttribs.clear();
  FAutoAttribs.clear();
  AutoCompressAttribList().DeleteAll();
  FAutoGroups.clear();
  FAutoClusters.clear();
  FAutoSimilar.clear();
  FShownAttribTree = -1;
  FNoOfTrees = 0;
  FSiteIndex = FMaxSiteIndex = 0;
  TTreeCustomControl::ClearTree();
}

// Null stands for a missing consensus as well as for an index out of range, so callers need just
// one test. Tree n is at list position n - 1.
TTreeData* TTreeBox::TreeAt(int n) const {
  if (n == 0) return FConsensusTree.get();
  if (!FTreeList || n < 1 || n > FTreeList->GetCount()) return nullptr;
  return FTreeList->GetItems(n - 1);
}

// Completes tree n once and remembers it in FDataReady. Trees of a tree list only get the results
// of the set functions, trees of a partition list are fetched from it, and index 0 builds the
// consensus. False means that the tree or its source is missing.
bool TTreeBox::CompleteTreeData(int n) {
  TTreeData* t = TreeAt(n);
  if (!t || n >= static_cast<int>(FDataReady.size())) return false;
  if (FDataReady[static_cast<size_t>(n)]) return true;
  if (n > 0 && FSource != "PartitionList") {
    if (StatsFunc) StatsFunc(*t);
    if (ValueFunc) t->SetValue(ValueFunc(*t));
    if (Value2Func) t->SetValue2(Value2Func(*t));
  } else if (n > 0) {
    std::unique_ptr<TTreeData> source = FPartitionList->GetTreeData(n - 1);
    if (!source) return false;
    // The SE flag was set from SEFunc when the list was made, so it is saved here and put back
    // after Assign.
    const bool se = t->isSE();
    t->Assign(*source);
    if (!FPartitionList->HasBLens()) t->SetIsBLen(false);
    t->SetIsSE(se);
    t->SetIsStats(true);
    if (BLenFunc) t->SetIsBLen(true);
    if (ValueFunc)
      t->SetValue(ValueFunc(*t));
    else if (!FPartitionList->ValueName.empty())
      t->SetValue(FPartitionList->GetTreeValue(n - 1));
    if (Value2Func)
      t->SetValue2(Value2Func(*t));
    else if (!FPartitionList->Value2Name.empty())
      t->SetValue2(FPartitionList->GetTreeValue2(n - 1));
    t->SetFreq(FPartitionList->GetTreeFreq(n - 1));
  } else {
    BuildConsensusTree();
    if (BLenFunc) t->SetIsBLen(true);
    if (SEFunc) t->SetIsSE(true);
  }
  // Set only when the work is done, so a tree whose completion failed is tried again on the next
  // request.
  FDataReady[static_cast<size_t>(n)] = 1;
  return true;
}

// A partition list is used directly. For a tree list a temporary one is filled with the node pairs
// of each tree, weighted by its frequency.
void TTreeBox::BuildConsensusTree() {
  if (!FConsensusTree) return;
  std::unique_ptr<TPartitionList> temp;
  TPartitionList* p = FPartitionList.get();
  if (FSource != "PartitionList") {
    temp = std::make_unique<TPartitionList>(NoOfOTUs(), FNoOfTrees, false);
    temp->SetMaxNoOfTrees(0);
    for (int i = 0; i < FTreeList->GetCount(); ++i) {
      const TTreeData& t = (*FTreeList)[i];
      temp->AddNodes(NodeArrayOf(t), t.Value(), t.Freq());
    }
    p = temp.get();
  }
  TTreeData& c = *FConsensusTree;
  // The builder leaves each support at its internal node's own branch and none on tip branches.
  p->BuildTreeFromPartitions(c);
  // The flags of the consensus are kept apart from isValue and isValue2, which describe the listed
  // trees. The consensus has a value only when a function computes it.
  if (ValueFunc) {
    c.SetValue(ValueFunc(c));
    FConsensusHasValue = true;
  } else if (isValue) {
    c.SetValue(0);
    FConsensusHasValue = false;
  }
  if (Value2Func) {
    c.SetValue2(Value2Func(c));
    FConsensusHasValue2 = true;
  } else if (isValue2) {
    c.SetValue2(0);
    FConsensusHasValue2 = false;
  }
  // The result serves as a tree index when it is not negative; otherwise the consensus gets
  // frequency 0.
  const int32_t kept = p->GetBranchFrequencies(NodeArrayOf(c), nullptr);
  c.SetFreq(kept >= 0 ? p->GetTreeFreq(kept) : 0);
}

// Copies tree n into the node records. The names are passed only when a new tree list is first
// shown; on later switches the tips keep the names they have.
void TTreeBox::LoadTreeIndex(int n, const TTreeList* names) {
  TTreeData* t = TreeAt(n);
  if (!t) return;
  // Lengths are computed only when they are to be shown and the tree's total is still practically
  // zero. Clearing FLayoutDone makes SetTreeIndex look at the root again, now that there are
  // lengths to place it by.
  if (!ShowTopologyOnly() && BLenFunc && t->SBL() < 1e-12) {
    t->SetIsBLen(true);
    BLenFunc(*t);
    if (SEFunc) {
      t->SetIsSE(true);
      SEFunc(*t);
    }
    FLayoutDone[static_cast<size_t>(n)] = 0;
  }
  TopologyOnly = !t->isBLen() || ShowTopologyOnly();
  Value = t->Value();
  Value2 = t->Value2();
  const int m = NoOfOTUs();
  const int count = GetNoOfNodes();
  // The pairs are checked on compact copies first, so that each record is then filled in one pass.
  std::vector<int32_t> anc;
  int32_t root = -1;
  // Checked before the first record is touched, so a malformed tree cannot leave the records half
  // linked.
  if (t->NoOfOTUs() != m || !ReadNodePairs(*t, anc, root))
    throw EKestError("Application Error: the tree's node pairs do not form a tree");
  // Records InitTree left to be made here are made as they are filled.
  const bool make = FNodes.empty();
  // The space is reserved before base is taken, because links are computed from base to records
  // that are not made yet. A later reallocation would leave these links pointing at freed memory.
  if (make) FNodes.reserve(static_cast<size_t>(count));
  TNode* const base = FNodes.data();
  const TNode& blank = BlankRecord();
  const int32_t* links = FWalkLinks.data();
  const int nameCount = names ? names->OTUNames.Count() : 0;
  const bool species = names && names->HasSpeciesNames();
  const std::string noName;
  Root = base + root;
  SBL = 0;
  // Records count from 1 and tree data from 0. With m = 4 tips, i = 5 is the first internal node:
  // j is 4, k is 0, and its children are found at links[8] and links[9].
  for (int i = 1; i <= count; ++i) {
    TNode* v = make ? &MakeRecord(blank) : base + (i - 1);
    const auto j = static_cast<size_t>(i - 1);
    v->anc = anc[j] >= 0 ? base + anc[j] : nullptr;
    // A new record is made from the blank one, so only a reused record has switches of the
    // previous tree to clear.
    if (!make) v->compressed = v->autoCompressed = v->hidden = v->inTaxaSet = false;
    if (names && i <= m) {
      // Copied from the list in place, without a string made in between.
      const std::string& name = i <= nameCount ? names->OTUNames[i - 1] : noName;
      v->name = name;
      SetInputName(i, name);
      if (species)
        v->speciesName = names->GetSpeciesName(i - 1);
      else if (!make)
        v->speciesName.clear();
      v->outgroup = t->GetIsOutgroupMember(i - 1);
    }
    if (i > m) {
      const int k = i - m - 1;
      v->des1 = base + links[2 * j];
      v->des2 = base + links[2 * j + 1];
      // The consensus has no internal labels, so those of the tree shown before are removed.
      if (n > 0)
        v->name = t->GetInternalNodeLbl(k);
      else
        v->name.clear();
      if (!make) v->charState.clear();
      v->dataCoverage = t->GetDataCoverage(k);
    }
    // The root has no branch above it, so it gets no branch values and adds nothing to SBL.
    if (v == Root) continue;
    v->blen = t->isBLen() ? t->GetBLen(i - 1) : 0;
    v->se = t->isSE() ? t->GetSE(i - 1) : 0;
    v->statsValue = t->GetStats(i - 1);
    v->meanConfidence = t->HasMeanBcl() ? t->GetMeanBcl(i - 1) : 0;
    v->stdDev = t->HasStdDev() ? t->GetStdDev(i - 1) : 0;
    SBL += v->blen;
  }
  // The pairs' walk is the walk of the records' links.
  FWalkRoot = Root;
  if (IsGeneDups) {
    for (int k = m + 1; k <= count; ++k) {
      TNode* v = Node(k);
      v->isGeneDup = t->GetIsGeneDupEvent(k - 1);
      v->isSpeciation = t->GetIsSpeciationEvent(k - 1);
      HasGeneDups = HasGeneDups || v->isGeneDup;
    }
  }
  Ready = true;
}

// The counterpart of LoadTreeIndex. A new root or a changed order exists only in the records until
// this writes the links, marks and branch values back into tree n.
void TTreeBox::StoreTreeData(int n) {
  TTreeData* t = TreeAt(n);
  if (!t || !Ready || !Root || t->NoOfOTUs() != NoOfOTUs()) return;
  const int m = NoOfOTUs();
  for (int k = m + 1; k <= GetNoOfNodes(); ++k) {
    const TNode* v = Node(k);
    t->SetNode(k - m - 1, v->des1->index - 1, v->des2->index - 1);
    if (n > 0) t->SetInternalNodeLbl(k - m - 1, v->name);
  }
  for (int i = 1; i <= m; ++i) t->SetIsOutgroupMember(i - 1, Node(i)->outgroup);
  // The last record, 2 * m - 1, is normally the root, so 4 tips have branches 1 to 6.
  for (int i = 1; i <= 2 * m - 2; ++i) {
    const TNode* v = Node(i);
    if (v == Root) continue;  // a root not yet moved to the last record has no branch
    // Lengths, errors and deviations are stored only if the tree carries them.
    if (t->isBLen()) t->SetBLen(i - 1, v->blen);
    if (t->isSE()) t->SetSE(i - 1, v->se);
    t->SetStats(i - 1, v->statsValue);
    if (t->HasStdDev()) t->SetStdDev(i - 1, v->stdDev);
  }
}

// Moves the attributes out of the shared lists into the storage of tree n. Item 0 of the subtree
// list stays. Of three items, 1 and 2 go to places 0 and 1, and EnterTreeAttribs brings them back
// to 1 and 2, so the indexes held by nodes keep their meaning.
void TTreeBox::LeaveTreeAttribs(int n) {
  if (n < 0 || n >= static_cast<int>(FTreeAttribs.size())) return;
  TNodeAttribList& c = SubtreeAttribList();
  if (c.Count() > 1) {
    auto& own = FTreeAttribs[static_cast<size_t>(n)];
    if (!own) own = std::make_unique<TNodeAttribList>();
    own->DeleteAll();
    for (int i = 1; i < c.Count(); ++i) own->Add(c.Extract(i));
  } else {
    FTreeAttribs[static_cast<size_t>(n)].reset();
  }
  while (c.Count() > 1) c.Delete(c.Count() - 1);
  TNodeAttribList& a = AutoCompressAttribList();
  auto& autos = FAutoAttribs[static_cast<size_t>(n)];
  autos->DeleteAll();
  for (int i = 0; i < a.Count(); ++i) autos->Add(a.Extract(i));
  a.DeleteAll();
  FShownAttribTree = -1;
}

void TTreeBox::EnterTreeAttribs(int n) {
  if (FShownAttribTree == n || n < 0 || n >= static_cast<int>(FTreeAttribs.size())) return;
  // The tree shown before must get its attributes back first, because the shared lists are emptied
  // next.
  if (FShownAttribTree >= 0) LeaveTreeAttribs(FShownAttribTree);
  TNodeAttribList& c = SubtreeAttribList();
  while (c.Count() > 1) c.Delete(c.Count() - 1);
  if (auto& own = FTreeAttribs[static_cast<size_t>(n)]) {
    for (int i = 0; i < own->Count(); ++i) c.Add(own->Extract(i));
    own.reset();
  }
  TNodeAttribList& a = AutoCompressAttribList();
  a.DeleteAll();
  auto& autos = FAutoAttribs[static_cast<size_t>(n)];
  for (int i = 0; i < autos->Count(); ++i) a.Add(autos->Extract(i));
  autos->DeleteAll();
  FShownAttribTree = n;
}

void TTreeBox::PrepareTree() {
  PrepareNewList(nullptr);
}

// A partition list without single trees starts on the consensus, everything else on tree 1. For
// the consensus the settings meant for listed trees are parked and replaced by condensed, topology
// only and unrooted.
void TTreeBox::PrepareNewList(const TTreeList* names) {
  if (FNoOfTrees > 0 || FSource != "PartitionList") {
    FTreeIndex = 1;
  } else {
    FTreeIndex = 0;
    FParkedCondensed = isCondensed;
    FParkedTopologyOnly = ShowTopologyOnly();
    FParkedRooted = isRooted;
    isCondensed = true;
    TTreeCustomControl::SetShowTopologyOnly(true);
    isRooted = false;
  }
  EnterTreeAttribs(FTreeIndex);
  CompleteTreeData(FTreeIndex);
  LoadTreeIndex(FTreeIndex, names);
  // With its data ready, the first tree counts as laid out, so coming back to it does not place
  // the root anew unless LoadTreeIndex clears the flag.
  FLayoutDone[static_cast<size_t>(FTreeIndex)] = FDataReady[static_cast<size_t>(FTreeIndex)];
  FConsensusValue = 50;
  // Parked before the consensus cutoff can take its place on the next line; the other order would
  // lose the cutoff of the listed trees.
  FParkedCondenseValue = CondenseValue;
  if (FTreeIndex == 0) CondenseValue = FConsensusValue;
  TTreeCustomControl::PrepareTree();
  RecomputeStates();
}

void TTreeBox::SetTreeIndex(int32_t index) {
  // Does nothing before a tree has been loaded, and refuses index 0 when there is no consensus.
  if (index < 0 || index > FNoOfTrees || (index == 0 && !FConsensusTree) || !Ready) return;
  if (NodeFocused && BranchFocused) ClearFocus();
  // The records are about to be overwritten, so the changes to the shown tree are saved first.
  StoreTreeData(FTreeIndex);
  CompleteTreeData(index);
  if (FTreeIndex == 0 && index > 0) {
    // The parked settings return when the consensus is left. The base version of
    // SetShowTopologyOnly is called because the override may reload the tree at FTreeIndex, which
    // is still the consensus here.
    isCondensed = false;
    TTreeCustomControl::SetShowTopologyOnly(FParkedTopologyOnly);
    SetIsCondensed(FParkedCondensed);
    isRooted = FParkedRooted;
    CondenseValue = FParkedCondenseValue;
  } else if (FTreeIndex > 0 && index == 0) {
    FParkedCondensed = isCondensed;
    FParkedTopologyOnly = TTreeCustomControl::ShowTopologyOnly() && !isCondensed;
    FParkedRooted = isRooted;
    isCondensed = true;
    TTreeCustomControl::SetShowTopologyOnly(true);
    isRooted = false;
    FParkedCondenseValue = CondenseValue;
    CondenseValue = FConsensusValue;
  }
  LoadTreeIndex(index);
  // Set before RebuildAfterLoad, which asks GetIsBranchLength, and that answers for the tree at
  // FTreeIndex.
  FTreeIndex = index;
  RebuildAfterLoad(index);
  // The root is placed once per tree. Node heights are computed after it because a moved root
  // changes them.
  if (!FLayoutDone[static_cast<size_t>(index)]) RootOnFirstDisplay(index);
  ComputeNodeHeights();
  FLayoutDone[static_cast<size_t>(index)] = FDataReady[static_cast<size_t>(index)];
  RecomputeStates();
  BuildTree();
}

// Derives everything that depends on the loaded values. Tree n's attribute lists are brought in
// before ApplyNodeAttributes, which would otherwise apply those of the tree shown before.
void TTreeBox::RebuildAfterLoad(int n) {
  ComputeSupportValues();
  if (GetIsBranchLength()) {
    SetChildHeights(Root);
    MaxDistance = std::max(Root->des1->downDistance, Root->des2->downDistance);
  }
  ComputeNodeSizes(Root);
  ComputeSubtreeHeights(Root);
  EnterTreeAttribs(n);
  ApplyNodeAttributes();
}

void TTreeBox::MoveRoot() {
  // Evaluated before the base call, since Root may be another node afterwards. Having no focus, or
  // the focus on the root itself, does not count as choosing a root.
  const bool acts = Ready && Root && FocusIndex != 0 && FocusIndex != Root->index;
  TTreeCustomControl::MoveRoot();
  if (acts) MarkRootChosen();
}

void TTreeBox::MakeRootByTaxa(const TStringList& names, bool rearrange) {
  // Also evaluated up front: a rooted tree, or one without marked nodes, is not recorded as rooted
  // by choice.
  const bool acts = Ready && !isRooted && HasMarkedNodes();
  TTreeCustomControl::MakeRootByTaxa(names, rearrange);
  if (acts) MarkRootChosen();
}

void TTreeBox::MarkRootChosen() {
  // The bounds test matters after ClearTree, when FRootChosen is empty while FTreeIndex keeps its
  // value.
  if (FTreeIndex >= 0 && static_cast<size_t>(FTreeIndex) < FRootChosen.size())
    FRootChosen[static_cast<size_t>(FTreeIndex)] = 1;
}

bool TTreeBox::IsRootChosen() const {
  return FTreeIndex >= 0 && static_cast<size_t>(FTreeIndex) < FRootChosen.size() &&
         FRootChosen[static_cast<size_t>(FTreeIndex)] != 0;
}

// Places the root when a tree is first displayed, leaving rooted trees alone. An outgroup decides
// if there is one. Without it, trees with branch lengths are rooted at the midpoint, except listed
// trees when KeepRoot is on. A consensus without lengths is searched with the tips below the
// root's second child marked.
void TTreeBox::RootOnFirstDisplay(int n) {
  const int m = NoOfOTUs();
  if (HasOutgroup()) {
    for (int i = 1; i <= m; ++i) Node(i)->inTaxaSet = Node(i)->outgroup;
  } else {
    for (int i = 1; i <= m; ++i) Node(i)->inTaxaSet = false;
    for (TNode* v : ClusterPreOrder(Root->des2))
      if (v->otu) v->inTaxaSet = true;
  }
  bool moved = false;
  if (HasOutgroup() && !isRooted) {
    TNode* q = FindOutgroupRootNode(Root);
    // If the node found is directly below the root, the root already lies on its branch and no
    // move is needed.
    if (q && q != Root && q->anc != Root) {
      MoveRootTo(q, true);
      moved = true;
    }
  } else if (n > 0) {
    if (!KeepRoot && !isRooted && GetIsBranchLength()) {
      MakeRootOnMidPoint();
      moved = true;
    }
  } else if (!isRooted) {
    if (GetIsBranchLength()) {
      MakeRootOnMidPoint();
      moved = true;
    } else if (TNode* q = FindOutgroupRootNode(Root); q && q != Root) {
      MoveRootTo(q, false);
      moved = true;
    }
  }
  // Cluster sizes and heights refer to the old root after a move, so they are computed again
  // before the attributes are applied.
  if (moved) {
    ComputeNodeSizes(Root);
    ComputeSubtreeHeights(Root);
    ApplyNodeAttributes();
  }
}

// While the consensus is shown, its cutoff is also the active CondenseValue. Values are limited to
// 0 to 100, so 120 becomes 100.
void TTreeBox::SetConsensusValue(int32_t v) {
  FConsensusValue = std::clamp(v, 0, 100);
  if (FTreeIndex == 0) CondenseValue = FConsensusValue;
}

// With the consensus on display the new cutoff waits in FParkedCondenseValue until SetTreeIndex
// goes back to a listed tree.
void TTreeBox::SetCondenseValue(int32_t v) {
  v = std::clamp(v, 0, 100);
  if (FTreeIndex == 0)
    FParkedCondenseValue = v;
  else
    CondenseValue = v;
}

// ---- Queries ----

double TTreeBox::GetMaxStats() const {
  // The consensus is measured against the total frequency of the trees, so 500 trees of frequency
  // 1 give 500. Listed trees use the maximum that came with the list.
  if (FTreeIndex == 0 && FConsensusTree) {
    if (FSource == "PartitionList" && FPartitionList) return FPartitionList->GetTotalFrequency();
    double total = 0;
    if (FTreeList)
      for (int i = 0; i < FTreeList->GetCount(); ++i) total += (*FTreeList)[i].Freq();
    return total;
  }
  return MaxStats;
}

double TTreeBox::TotalFrequency() const {
  if (FPartitionList) return FPartitionList->GetTotalFrequency();
  double total = 0;
  if (FTreeList)
    for (int i = 0; i < FTreeList->GetCount(); ++i) total += (*FTreeList)[i].Freq();
  return total;
}

bool TTreeBox::isFreq() const {
  // A single tree, an unnamed frequency or a total of zero gives false.
  return FNoOfTrees > 1 && !FreqName.empty() && TotalFrequency() != 0;
}

bool TTreeBox::GetIsValue() const {
  if (ValueFunc) return true;
  return FTreeIndex > 0 ? isValue : FConsensusHasValue;
}

bool TTreeBox::GetIsValue2() const {
  if (Value2Func) return true;
  return FTreeIndex > 0 ? isValue2 : FConsensusHasValue2;
}

bool TTreeBox::GetIsBranchLength() const {
  if (FTreeIndex < 0 || FTreeIndex > FNoOfTrees || FDataReady.empty()) return false;
  // Whether a tree has lengths is settled only when its data are complete, so this const query may
  // do that work first, including building the consensus.
  const_cast<TTreeBox*>(this)->CompleteTreeData(FTreeIndex);
  const TTreeData* t = TreeAt(FTreeIndex);
  return t && t->isBLen();
}

bool TTreeBox::GetIsSE() const {
  if (SEFunc) return true;
  if (FTreeIndex > 0) return isSE;
  return FConsensusTree && FConsensusTree->isSE();
}

bool TTreeBox::GetIsStats() const {
  // The consensus counts as having support even when the listed trees have none.
  return StatsFunc || FTreeIndex == 0 || isStats;
}

bool TTreeBox::HasNonZeroBranchLength() const {
  // Lengths up to 1e-12 count as zero, so rounding remains do not make a tree look as if it had
  // branch lengths.
  for (int i = 1; i <= GetNoOfNodes(); ++i)
    if (Node(i)->blen > 1e-12) return true;
  return false;
}

TTreeCustomControl::TSupportRule TTreeBox::SupportRule() const {
  const double maxStats = GetMaxStats();
  return {maxStats > 0 ? maxStats : 0, AllowNegativeStats, false, true};
}

void TTreeBox::JoinRootSupports() {
  if (!Root) return;
  TNode* a = Root->des1;
  TNode* b = Root->des2;
  // The root cuts one branch of the unrooted tree in two, so both halves get the larger support: 0
  // and 85 become 85 and 85.
  a->stats = b->stats = std::max(a->stats, b->stats);
  const double mc = a->meanConfidence > b->meanConfidence + 1e-12 ? a->meanConfidence : b->meanConfidence;
  a->meanConfidence = b->meanConfidence = mc;
}

void TTreeBox::SetShowTopologyOnly(bool on) {
  TTreeCustomControl::SetShowTopologyOnly(on);
  // LoadTreeIndex is where lengths from BLenFunc are computed, so switching topology only off
  // needs a reload and a new layout. Without such a function the base call is enough.
  if (!on && !FDataReady.empty() && BLenFunc && Ready) {
    const int index = FTreeIndex;
    LoadTreeIndex(index);
    RebuildAfterLoad(index);
    if (ScaleTick == 0) ComputeScaleTick();
    BuildTree();
  }
}

void TTreeBox::GetTreeData(TTreeData& tree, bool inTimeUnits) {
  // Changes still held in the records have to reach the tree data before the copy is made.
  StoreTreeData();
  TTreeCustomControl::GetTreeData(tree, inTimeUnits);
}

void TTreeBox::AssignTreeAttrib(const TTreeCustomControl& source) {
  TTreeCustomControl::AssignTreeAttrib(source);
  const auto* other = dynamic_cast<const TTreeBox*>(&source);
  // The settings below exist only in this class; for any other control the base call has copied
  // what there is.
  if (!other) return;
  FConsensusValue = other->FConsensusValue;
  FreqDecimals = other->FreqDecimals;
  // Cutoffs are matched by what they apply to and not by field. If the source shows its consensus,
  // its cutoff for listed trees is the parked one: with 70 parked there, a listed tree here gets
  // CondenseValue 70.
  if (FTreeIndex > 0 && other->FTreeIndex == 0)
    CondenseValue = other->FParkedCondenseValue;
  else if (FTreeIndex == 0 && other->FTreeIndex > 0) {
    FParkedCondenseValue = other->CondenseValue;
    CondenseValue = FConsensusValue;
  }
  ShowDivergenceTimes = other->ShowDivergenceTimes;
  TimeFactor = other->TimeFactor;
  ShowHeightErrBar = other->ShowHeightErrBar;
  HeightsAreTimes = other->HeightsAreTimes;
  TimeText = other->TimeText;
}

void TTreeBox::StoreInternalNodeLabel(int node, const std::string& label) {
  if (FTreeList && FTreeList->GetCount() > 0) {
    // Node numbers cover tips and internal nodes from 1, so with 4 tips node 5 has label 0 and
    // node 7 has label 2. The label goes to the first tree, whichever is shown.
    const int k = node - NoOfOTUs() - 1;
    TTreeData& t = (*FTreeList)[0];
    if (k >= 0 && k < NoOfOTUs() - 1) t.SetInternalNodeLbl(k, label);
  }
}

// Like the getters below, it checks the index and then completes the tree, since the number may
// not exist before that. Failure gives 0.
double TTreeBox::GetSBL(int n) {
  if (n < 0 || n > FNoOfTrees || FDataReady.empty() || !CompleteTreeData(n)) return 0;
  return TreeAt(n)->SBL();
}

double TTreeBox::GetTreeValue(int n) {
  return n >= 0 && n <= FNoOfTrees && CompleteTreeData(n) ? TreeAt(n)->Value() : 0;
}

double TTreeBox::GetTreeValue2(int n) {
  return n >= 0 && n <= FNoOfTrees && CompleteTreeData(n) ? TreeAt(n)->Value2() : 0;
}

double TTreeBox::GetTreeFreq(int n) {
  return n >= 0 && n <= FNoOfTrees && CompleteTreeData(n) ? TreeAt(n)->Freq() : 0;
}

void TTreeBox::SetTreeValue(int n, double x) {
  // The tree is completed before the value is set; a completion coming later could overwrite it.
  if (n >= 0 && n <= FNoOfTrees && CompleteTreeData(n)) TreeAt(n)->SetValue(x);
}

void TTreeBox::SetTreeValue2(int n, double x) {
  if (n >= 0 && n <= FNoOfTrees && CompleteTreeData(n)) TreeAt(n)->SetValue2(x);
}

bool TTreeBox::IsTreeDataReady(int n) const {
  return n >= 0 && n < static_cast<int>(FDataReady.size()) && FDataReady[static_cast<size_t>(n)];
}

// A listed tree is returned as a pointer into the list, the consensus as a pointer to
// consensusCopy. The caller must keep consensusCopy for as long as it uses the result.
TTreeData* TTreeBox::GetCurrentTree(std::unique_ptr<TTreeData>& consensusCopy) {
  StoreTreeData();
  if (FTreeIndex > 0) return TreeAt(FTreeIndex);
  if (!FConsensusTree) return nullptr;
  consensusCopy = std::make_unique<TTreeData>(NoOfOTUs(), !ShowTopologyOnly() && FConsensusTree->isBLen(),
                                              false, ShowStats());
  consensusCopy->Assign(*FConsensusTree);
  // Set again after Assign so that the copy follows the display settings: with topology only on,
  // it has no branch lengths.
  consensusCopy->SetIsStats(ShowStats());
  consensusCopy->SetIsBLen(!ShowTopologyOnly() && FConsensusTree->isBLen());
  return consensusCopy.get();
}

void TTreeBox::CopyTreeListTo(TTreeList& list) const {
  if (FTreeList) list.Assign(*FTreeList);
}

TStringList TTreeBox::GetOTUNames() const {
  return FTreeList ? FTreeList->OTUNames : TStringList();
}

void TTreeBox::GetOutgroupTaxa(TStringList& list) const {
  for (int i = 1; i <= NoOfOTUs(); ++i)
    if (Node(i)->outgroup) list.Add(Node(i)->name);
}

void TTreeBox::SetOTUName(int index, const std::string& name) {
  if (index < 1 || index > NoOfOTUs()) return;
  if (FTreeList) FTreeList->SetOTUName(index - 1, name);
  TNode* v = Node(index);
  v->name = name;
  // The width is cached in the record and has to follow the name.
  v->nameWidth = TextWidth(OTUFont, name);
}

int TTreeBox::RenameTaxa(const TStringList& pairs) {
  std::unordered_map<std::string, int> tips;
  // Pairs are looked up among the names from before the call, so A=B together with B=A swaps two
  // tips. Filling the map from the last tip down lets the first of several equal names win.
  for (int i = NoOfOTUs(); i >= 1; --i) tips[Node(i)->name] = i;
  int changed = 0;
  for (int k = 0; k < pairs.Count(); ++k) {
    auto it = tips.find(pairs.Names(k));
    if (it == tips.end()) continue;
    Node(it->second)->name = pairs.ValueFromIndex(k);
    ++changed;
  }
  if (changed > 0 && FTreeList)
    for (int i = 1; i <= NoOfOTUs(); ++i) FTreeList->SetOTUName(i - 1, Node(i)->name);
  return changed;
}

bool TTreeBox::HasInternalNodeLbls() const {
  if (FTreeIndex < 1) return false;
  for (int k = NoOfOTUs() + 1; k <= GetNoOfNodes(); ++k)
    if (!Trim(Node(k)->name).empty()) return true;
  return false;
}

void TTreeBox::GetInternalNodeLbls(TStringList& list) const {
  list.Clear();
  if (!FTreeList || FTreeList->GetCount() == 0) return;
  // Labels come from the first tree, the one StoreInternalNodeLabel writes to.
  const TTreeData& t = (*FTreeList)[0];
  for (int k = 0; k < t.NoOfOTUs() - 1; ++k) list.Add(t.GetInternalNodeLbl(k));
}

// ---- Ancestral states ----

std::vector<TRareText*>& TTreeBox::StatePointers() {
  // Entry i - 1 points at the state text of record i. The pointers are reused until InitTree or
  // ClearTree drops them or the node count differs.
  if (FStatePointers.size() != static_cast<size_t>(GetNoOfNodes())) {
    FStatePointers.clear();
    for (int i = 1; i <= GetNoOfNodes(); ++i) FStatePointers.push_back(&Node(i)->charState);
  }
  return FStatePointers;
}

void TTreeBox::RecomputeStates() {
  if (!FAncStateProc || NoOfOTUs() == 0) return;
  if (TTreeData* t = TreeAt(FTreeIndex)) FAncStateProc(StatePointers(), FSiteIndex, *t);
}

void TTreeBox::SetAncStateProc(TAncStateProc proc) {
  if (!proc && !FAncStateProc) return;
  // The display is switched off before the function it depends on goes away.
  if (!proc) SetShowCharState(false);
  FAncStateProc = std::move(proc);
  // The function is given the tree data and not the records, so changes in the records are stored
  // before it runs.
  StoreTreeData();
  RecomputeStates();
}

void TTreeBox::SetSiteIndex(int32_t v) {
  if (v == FSiteIndex) return;
  FSiteIndex = v;
  RecomputeStates();
}

void TTreeBox::SetMaxSiteIndex(int32_t v) {
  if (v == FMaxSiteIndex) return;
  FMaxSiteIndex = v;
  if (FSiteIndex > v) FSiteIndex = v;
}

std::string TTreeBox::GetAncState(const TAncStateProc& proc, int index, int site) {
  // A site of -1 stands for the current one. The function receives pointers to the records' own
  // state texts, and the answer is read from there.
  if (site == -1) site = FSiteIndex;
  if (NoOfOTUs() == 0 || !proc || index < 1 || index > GetNoOfNodes()) return {};
  if (TTreeData* t = TreeAt(FTreeIndex)) proc(StatePointers(), site, *t);
  return Node(index)->charState;
}

double TTreeBox::AncStateProb(char state, int index) {
  if (!AncProbFunc) return 0;
  TTreeData* t = TreeAt(FTreeIndex);
  if (!t) return 0;
  // The function fills the list with name and value pairs, one per state: from "A=0.9" the state A
  // gets 0.9.
  TStringList probs;
  AncProbFunc(index, FSiteIndex, *t, probs);
  return StrToFloat(probs.Values(std::string(1, state)));
}

bool TTreeBox::GetShowCharState() const {
  // Without a state function the answer is false whatever the switch says.
  return FAncStateProc && TTreeCustomControl::GetShowCharState();
}

// ---- Calibrations ----

void TTreeBox::SetCalibrations(TCalibrations& calibrations, bool includeDisabled) {
  // One number is added for each calibration taken: the node it belongs to, 0 for a sample taxon
  // not in the list, or -1 for a pair without a common ancestor. Calibrations that are not
  // selected add nothing unless includeDisabled is set.
  CalibratedNodes.clear();
  auto tipNamed = [&](const std::string& name) -> TNode* {
    for (int i = 1; i <= NoOfOTUs(); ++i)
      if (SameText(Node(i)->name, name)) return Node(i);
    return nullptr;
  };
  for (int k = 0; k < calibrations.Count(); ++k) {
    TCalibrationTime& c = *calibrations.GetCalibration(k);
    if (!c.IsSelected && !includeDisabled) continue;
    if (c.IsSampleTime) {
      const std::string name = c.TaxonA.empty() ? c.GetNodeName() : c.TaxonA;
      // Adding 1 turns a list position into a node number, and the -1 of an unknown name into 0.
      CalibratedNodes.push_back(FTreeList ? FTreeList->OTUNames.IndexOf(name) + 1 : 0);
    } else if (!Trim(c.TaxonA).empty() && !Trim(c.TaxonB).empty()) {
      TNode* a = tipNamed(c.TaxonA);
      TNode* b = tipNamed(c.TaxonB);
      TNode* mrca = nullptr;
      // For each ancestor of a, from the nearest upwards, all ancestors of b are tried. The first
      // match is therefore the lowest common ancestor.
      if (a && b)
        for (TNode* v = a->anc; v && !mrca; v = v->anc)
          for (TNode* w = b->anc; w && !mrca; w = w->anc)
            if (w == v) mrca = v;
      CalibratedNodes.push_back(mrca ? mrca->index : -1);
      if (mrca && mrca->index != c.DisplayNodeId) c.DisplayNodeId = mrca->index;
    } else {
      CalibratedNodes.push_back(c.DisplayNodeId);
    }
  }
}

// ---- Captions ----

std::string TTreeBox::InfoAfterColon(const std::string& key) const {
  std::string result;
  if (!FTreeList) return result;
  // The loop does not stop at a match, so the last matching line wins. Two characters, the colon
  // and the blank after it, are skipped: "Gap: none" gives "none".
  for (const std::string& line : FTreeList->Information) {
    if (line.find(key) == std::string::npos) continue;
    const size_t colon = line.find(':');
    result =
        colon == std::string::npos || colon + 2 > line.size() ? std::string() : line.substr(colon + 2, 255);
  }
  return result;
}

std::string TTreeBox::InfoValue(const std::string& key) const {
  if (!FTreeList) return {};
  // Here the first matching line decides. The value starts two characters after the equals sign
  // and ends before the line's first bracket if that comes later: "Rate = 5(est)" gives "5".
  for (const std::string& line : FTreeList->Information) {
    if (line.find(key) == std::string::npos) continue;
    const size_t eq = line.find('=');
    const size_t open = line.find('(');
    const size_t start = eq + 2;
    if (start > line.size()) return {};
    const size_t end = open == std::string::npos || open < start ? line.size() : open;
    return line.substr(start, end - start);
  }
  return {};
}

std::string TTreeBox::SiteIndexForCaption() const {
  // Sites count from 0 inside and from 1 on display, so index 41 is shown as 42.
  return Format("%.0n", static_cast<double>(FSiteIndex) + 1);
}

// ---- Subtrees ----

std::unique_ptr<TTreeList> TTreeBox::GetSubtreeTreeList() {
  // The root is refused like a missing focus, and a single tip gives null further down.
  if (FocusIndex == 0 || !Root || FocusIndex == Root->index || FocusIndex > GetNoOfNodes()) return nullptr;
  StoreTreeData();
  TNode* top = Node(FocusIndex);
  auto l = std::make_unique<TTreeList>();
  l->isRooted = true;
  l->StatsName = StatsName();
  l->MaxStats = GetMaxStats();
  const TTreeData* shown = TreeAt(FTreeIndex);
  const bool se = shown && shown->isSE(), blen = shown && shown->isBLen();
  const int m = top->otu ? 1 : top->size;
  if (m < 2) return nullptr;
  auto t = std::make_unique<TTreeData>(m, blen, se, true);
  std::unordered_map<const TNode*, int> number;
  int tips = 0;
  for (TNode* v : ClusterPreOrder(top))
    if (v->otu) number[v] = tips++;
  // Internal nodes are numbered after the tips so that each comes after its children.
  std::vector<TNode*> internal;
  for (TNode* v : ClusterPreOrder(top))
    if (!v->otu) internal.push_back(v);
  // Pre-order has a parent before its children, so the reversed order has the children first. For
  // ((A,B),C) the tips get 0 to 2, the pair 3 and the top 4.
  std::reverse(internal.begin(), internal.end());
  for (size_t k = 0; k < internal.size(); ++k) number[internal[k]] = m + static_cast<int>(k);
  // The names are collected in the same walk that numbered the tips, so name i belongs to tip i.
  TStringList names;
  for (TNode* v : ClusterPreOrder(top))
    if (v->otu) names.Add(v->name);
  l->AssignOtuNames(names);
  for (size_t k = 0; k < internal.size(); ++k) {
    TNode* v = internal[k];
    t->SetNode(static_cast<int>(k), number[v->des1], number[v->des2]);
    t->SetInternalNodeLbl(static_cast<int>(k), v->name);
  }
  // Values are stored by number, so the order of the map does not matter. The top becomes the root
  // of the new tree and has no branch.
  for (auto& [v, j] : number) {
    if (v == top) continue;
    if (blen) t->SetBLen(j, v->blen);
    if (se) t->SetSE(j, v->se);
    t->SetStats(j, v->statsValue);
  }
  l->Add(std::move(t));
  return l;
}

// Copies the focused cluster and its look into another box. The target is filled first; groups,
// markers and subtree attributes then follow by taxon name, because nodes have other numbers
// there.
void TTreeBox::GetSubtree(TTreeBox& target) {
  std::unique_ptr<TTreeList> l = GetSubtreeTreeList();
  if (!l) return;
  TNode* top = Node(FocusIndex);
  std::vector<TNode*> tips;
  for (TNode* v : ClusterPreOrder(top))
    if (v->otu) tips.push_back(v);
  std::unique_ptr<TDistMatrixGuard> sub;
  // Rows follow the walk that numbered the tips in GetSubtreeTreeList, so row i belongs to the
  // target's tip i + 1.
  if (FDistMatrix) {
    const int m = static_cast<int>(tips.size());
    sub = std::make_unique<TDistMatrixGuard>(m, true);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j) (*sub)[i][j] = (*FDistMatrix)[tips[i]->index - 1][tips[j]->index - 1];
  }
  if (!target.SetTreeList(std::move(l), false)) return;
  // Handed over only now, because SetTreeList clears a target that was in use, its distance matrix
  // included.
  target.FDistMatrix = std::move(sub);
  target.SortInInputOrder();
  TStringList groups;
  for (TNode* v : tips)
    if (v->groupIndex >= 0 && v->groupIndex < GroupAttribList().Count())
      groups.Add(v->name + "=" + GroupAttribList().Items(v->groupIndex)->GroupName);
  if (groups.Count() > 0) {
    target.SetGroupInfo(groups);
    // The target has its groups by name only. Assign brings the look of the group with the same
    // name and leaves the name itself alone.
    for (int g = 0; g < target.GroupAttribList().Count(); ++g) {
      TNodeAttrib* a = target.GroupAttribList().Items(g);
      const int src = GroupAttribList().IndexOfGroupName(a->GroupName);
      if (src >= 0) a->Assign(*GroupAttribList().Items(src));
    }
  }
  target.AssignTreeAttrib(*this);
  if (top->attribIndex >= 0) target.SubtreeAttribList().Items(0)->Assign(*GetNodeAttrib(top));
  std::unordered_map<std::string, TNode*> byName;
  for (int i = 1; i <= target.NoOfOTUs(); ++i) byName[target.Node(i)->name] = target.Node(i);
  for (TNode* v : tips)
    if (auto it = byName.find(v->name); it != byName.end()) it->second->marker = v->marker;
  // Subtree attributes inside the cluster go to the node of the same tips in the target.
  for (TNode* v : ClusterPreOrder(top)) {
    // A node with the same index as its parent only inherits the attribute, so an attribute is
    // copied at the node where it begins. Index 0 is not a subtree attribute and is skipped.
    if (v == top || v->attribIndex <= 0 || !v->anc || v->attribIndex == v->anc->attribIndex) continue;
    std::vector<std::string> names;
    AddTipNames(v->index, names);
    int found = 0;
    for (int k = 1; k <= target.GetNoOfNodes() && !found; ++k) {
      std::vector<std::string> other;
      target.AddTipNames(k, other);
      // Two clusters match if they have the same tip names in any order, since the tips may be
      // sorted differently in the target.
      if (other.size() == names.size() && std::is_permutation(other.begin(), other.end(), names.begin()))
        found = k;
    }
    if (found) target.SetSubtreeAttrib(*SubtreeAttribList().Items(v->attribIndex), found);
  }
  target.ApplyNodeAttributes();
}

void TTreeBox::GetCurrentTreeAccessor(TNodeLabelAccessor& accessor) const {
  const int32_t index = FTreeIndex;
  // The consensus and a missing tree get an empty accessor, which the caller must test before
  // calling it.
  if (index < 1 || !TreeAt(index)) {
    accessor = nullptr;
    return;
  }
  // The tree is looked up at each call: a list replaced or shortened since gives empty labels.
  const TTreeList* list = FTreeList.get();
  // The accessor holds a pointer to this box and must not be called after the box is destroyed.
  accessor = [this, list, index](int32_t k) {
    const TTreeData* t = FTreeList.get() == list && index <= NoOfTrees() ? TreeAt(index) : nullptr;
    return t && k >= 0 && k < t->NoOfOTUs() - 1 ? t->GetInternalNodeLbl(k) : std::string();
  };
}

bool TTreeBox::FirstTreeHasMeanBcl() const {
  return FTreeList && FTreeList->GetCount() > 0 && (*FTreeList)[0].HasMeanBcl();
}

bool TTreeBox::CurrentTreeHasStdDev() const {
  const TTreeData* t = FTreeIndex >= 1 ? TreeAt(FTreeIndex) : nullptr;
  return t && t->HasStdDev();
}

bool TTreeBox::SetSpeciesNames(const TStringList& pairs) {
  if (!FTreeList) return true;
  // Each pair reads taxon=species, while SetSpeciesName takes the species first.
  for (int k = 0; k < pairs.Count(); ++k) FTreeList->SetSpeciesName(pairs.ValueFromIndex(k), pairs.Names(k));
  for (int i = 1; i <= NoOfOTUs(); ++i) Node(i)->speciesName = FTreeList->GetSpeciesName(i - 1);
  return true;
}

void TTreeBox::SetDataCoverage(const TTreeData& tree) {
  TTreeData* t = TreeAt(FTreeIndex);
  if (!t || tree.NoOfOTUs() != NoOfOTUs()) return;
  // Stored in the tree, so that it is still there after a switch, and below in the records of the
  // tree shown now.
  t->AssignDataCoverage(tree);
  for (int k = 0; k < NoOfOTUs() - 1; ++k) Node(NoOfOTUs() + k + 1)->dataCoverage = tree.GetDataCoverage(k);
}

void TTreeBox::SetOtuInfos(const std::vector<TOtuInfo*>* infos) {
  if (NoOfOTUs() == 0 || !infos || infos->empty()) return;
  // The records keep only the pointers, so the objects must outlive their use in the tree. A
  // shorter vector leaves the remaining tips as they were.
  const int count = std::min(NoOfOTUs(), static_cast<int>(infos->size()));
  for (int i = 1; i <= count; ++i) Node(i)->otuInfo = (*infos)[static_cast<size_t>(i - 1)];
}

// The mark at k - 1 belongs to node k. With fewer marks than nodes nothing is changed.
void TTreeBox::ApplyGeneDuplications(const std::vector<TGeneDupMark>& marks) {
  if (!Root || static_cast<int>(marks.size()) < GetNoOfNodes()) return;
  TTreeData* t = TreeAt(FTreeIndex);
  int rootNode = 0;
  for (int k = NoOfOTUs() + 1; k <= GetNoOfNodes(); ++k) {
    const TGeneDupMark& m = marks[static_cast<size_t>(k - 1)];
    TNode* v = Node(k);
    v->isGeneDup = m.IsGeneDup;
    v->isSpeciation = m.IsSpeciation;
    if (t) {
      t->SetIsGeneDupEvent(k - 1, m.IsGeneDup);
      t->SetIsSpeciationEvent(k - 1, m.IsSpeciation);
    }
    // A node without an ancestor counts as the root too, and the last such node wins. The root is
    // moved after the loop, because the marks go by the present node numbers.
    if (m.IsRoot || !m.HasAncestor) rootNode = k;
  }
  if (rootNode > 0) {
    FocusOnNode(rootNode);
    MoveRoot();
  }
  isRooted = true;
  SortBalanced();
}

bool TTreeBox::FinalizeCalibration(TCalibrationTime& calibration) {
  // Only sample times are matched to a tip here; other calibrations are resolved by the list. The
  // return value is true either way.
  if (!calibration.IsSampleTime) {
    if (FTreeList) FTreeList->ResolveCalibration(calibration);
    return true;
  }
  const int shown = calibration.DisplayNodeId;
  // A calibration without a name takes that of the node it is displayed at, if the number is
  // valid.
  if (calibration.GetNodeName().empty() && shown >= 1 && shown <= GetNoOfNodes())
    calibration.SetNodeName(Node(shown)->name);
  const std::string name = calibration.GetNodeName();
  // Calibration files clean their names (underscores read as blanks), so the tips are compared cleaned.
  std::string wanted = name;
  NormalizeTaxonName(wanted);
  int tip = 0;
  for (int i = 1; i <= NoOfOTUs() && tip == 0; ++i) {
    std::string tipName = Node(i)->name;
    NormalizeTaxonName(tipName);
    if (SameText(tipName, wanted)) tip = i;
  }
  std::string bound = name;
  if (tip == 0) {
    // An unknown taxon is not reported as an error: the calibration stays but is invalid and no
    // longer selected.
    calibration.IsValid = false;
    calibration.IsSelected = false;
  } else {
    calibration.SetNodeIdFromDisplay(tip);
    // Later steps look the tip up by the tree's own spelling.
    bound = Node(tip)->name;
    calibration.SetNodeName(bound);
  }
  // SetCalibrations looks sample times up by TaxonA, so the bound name is stored there as well.
  calibration.TaxonA = calibration.TaxonB = bound;
  return true;
}

}  // namespace kest
