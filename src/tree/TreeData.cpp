/*
 * Stores a rooted binary tree of n taxa as n-1 child pairs, with parallel columns for branch and
 * node values. Taxa are nodes 0 to n-1 and pair k describes internal node n+k; branch j joins node
 * j to its parent, so the root, normally node 2n-2, has no branch entry. Pruning and inserting
 * renumber the nodes and must move the columns in step with the pairs. Splits are derived from the
 * pairs and have to be built before they can be searched. The stream layout depends on a version
 * number, and reader and writer must test the same thresholds in the same order.
 */
#include "tree/TreeData.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "tree/Calibrations.h"
#include "tree/TreeSplit.h"

namespace kest {

namespace {

// Rounding slack, used both when branch lengths are compared and when the sign of a likelihood or
// length is checked.
constexpr double kZeroTolerance = 1e-12;

template <class T>
void EraseAt(std::vector<T>& v, size_t i) {
  // An index past the end is ignored, which PruneOtu relies on when the removed parent is the root
  // and has no branch entry.
  if (i < v.size()) v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
}

bool ReadFlag(TBinaryReader& file) {
  const uint8_t b = file.ReadByte();
  // Any byte other than 0 or 1 is an error rather than true, so a stream read out of step is
  // noticed early.
  if (b > 1) throw EKestError("Damaged session data: a flag byte holds " + std::to_string(b));
  return b == 1;
}

void ReadDoubles(TBinaryReader& file, std::vector<double>& v, size_t count) {
  // The check comes before the allocation, so a count it rejects never sizes the vector.
  file.CheckCount(static_cast<int64_t>(count), 8, "number of values");
  v.assign(count, 0.0);
  for (size_t i = 0; i < count; ++i) v[i] = file.ReadDouble();
}

void WriteDoubles(TBinaryWriter& file, const std::vector<double>& v) {
  // No count is written here; the reader takes the length from the tree size or from a count the
  // caller wrote first.
  for (double x : v) file.WriteDouble(x);
}

// An optional column of branch values: made, all zero, when switched on and dropped when switched off; a
// switch to the state it has leaves it alone.
void SwitchColumn(bool on, bool& held, std::vector<double>& column, size_t branches) {
  if (on == held) return;
  held = on;
  if (on)
    column.assign(branches, 0.0);
  else
    column.clear();
}

}  // namespace

TTreeData::TTreeData(int32_t noOfOTUs, bool isBLen, bool isSE, bool isStats) {
  // Fewer than two taxa are raised to two, which gives one pair, two branches and three nodes.
  const int32_t n = std::max<int32_t>(noOfOTUs, 2);
  FNoOfOTUs = n;
  FNodeArray.assign(static_cast<size_t>(n - 1), TNodeInfo{});
  // The support column is allocated whether or not isStats is set; the flag alone tells whether it
  // is in use.
  FStatsArray.assign(BranchCount(), 0.0);
  FIsBLen = isBLen;
  if (isBLen) FBLenArray.assign(BranchCount(), 0.0);
  FIsSE = isSE;
  if (isSE) FSEArray.assign(BranchCount(), 0.0);
  FIsStats = isStats;
  FIsGeneDupEvent.assign(static_cast<size_t>(2 * n - 1), false);
  FIsSpeciationEvent.assign(static_cast<size_t>(2 * n - 1), false);
  FIsOutgroupMember.assign(static_cast<size_t>(n), false);
  FDataCoverage.assign(static_cast<size_t>(n - 1), 0.0);
  FInternalNodeLbls.assign(static_cast<size_t>(n - 1), std::string());
}

TTreeData::~TTreeData() = default;

std::unique_ptr<TTreeData> TTreeData::Clone() const {
  auto copy = std::make_unique<TTreeData>(FNoOfOTUs, FIsBLen, FIsSE, FIsStats);
  // The copy is a plain TTreeData, and the qualified call copies the base fields only.
  copy->TTreeData::Assign(*this);
  return copy;
}

bool TTreeData::Assign(const TTreeData& source) {
  // Trees of different size are refused before anything changes, so the caller must test the
  // result.
  if (source.FNoOfOTUs != FNoOfOTUs) return false;
  FInternalNodeLbls = source.FInternalNodeLbls;
  // The switches run before the values are copied: they create or drop the optional columns, and
  // SetIsStats zeroes the support column when its flag changes, which would wipe values copied
  // earlier.
  SetIsBLen(source.FIsBLen);
  SetIsSE(source.FIsSE);
  SetIsStats(source.FIsStats);
  SetHasStdDev(source.FHasStdDev);
  FNodeArray = source.FNodeArray;
  FDataCoverage = source.FDataCoverage;
  FFreq = source.FFreq;
  FValue = source.FValue;
  FValue2 = source.FValue2;
  FValue3 = source.FValue3;
  if (FIsBLen) FBLenArray = source.FBLenArray;
  if (FIsSE) FSEArray = source.FSEArray;
  SetHasMeanBcl(source.FHasMeanBcl);
  FStatsArray = source.FStatsArray;
  if (FHasMeanBcl) FMeanBclArray = source.FMeanBclArray;
  if (FHasStdDev) FStdDevArray = source.FStdDevArray;
  FIsGeneDupEvent = source.FIsGeneDupEvent;
  FIsSpeciationEvent = source.FIsSpeciationEvent;
  FIsOutgroupMember = source.FIsOutgroupMember;
  return true;
}

void TTreeData::AssignDataCoverage(const TTreeData& source) {
  if (source.FNoOfOTUs == FNoOfOTUs) FDataCoverage = source.FDataCoverage;
}

void TTreeData::SetNoOfOTUs(int32_t m) {
  // A count below two is ignored. Otherwise only array lengths change and existing pairs keep
  // their node numbers, so a caller that changes the tree must renumber them itself, as PruneOtu
  // does before it gets here.
  if (m < 2 || m == FNoOfOTUs) return;
  FNoOfOTUs = m;
  const size_t branches = BranchCount();
  FNodeArray.resize(static_cast<size_t>(m - 1));
  if (FIsBLen) FBLenArray.resize(branches, 0.0);
  if (FIsSE) FSEArray.resize(branches, 0.0);
  FStatsArray.resize(branches, 0.0);
  if (FHasStdDev) FStdDevArray.resize(branches, 0.0);
  if (FHasMeanBcl) FMeanBclArray.resize(branches, 0.0);
  FIsGeneDupEvent.resize(static_cast<size_t>(2 * m - 1), false);
  FIsSpeciationEvent.resize(static_cast<size_t>(2 * m - 1), false);
  FIsOutgroupMember.resize(static_cast<size_t>(m), false);
  FDataCoverage.resize(static_cast<size_t>(m - 1), 0.0);
  FInternalNodeLbls.resize(static_cast<size_t>(m - 1));
}

double TTreeData::SBL() const {
  double s = 0;
  for (double b : FBLenArray) s += b;
  return s;
}

void TTreeData::SetIsBLen(bool b) {
  SwitchColumn(b, FIsBLen, FBLenArray, BranchCount());
}

void TTreeData::SetIsSE(bool b) {
  SwitchColumn(b, FIsSE, FSEArray, BranchCount());
}

void TTreeData::SetIsStats(bool b) {
  if (b == FIsStats) return;
  FIsStats = b;
  // Unlike the optional columns this one is kept when switched off; a change in either direction
  // only zeroes it.
  std::fill(FStatsArray.begin(), FStatsArray.end(), 0.0);
}

void TTreeData::SetHasStdDev(bool b) {
  if (b && !FHasStdDev) FStdDevArray.assign(BranchCount(), 0.0);
  if (!b) FStdDevArray.clear();
  FHasStdDev = b;
}

void TTreeData::SetHasMeanBcl(bool b) {
  SwitchColumn(b, FHasMeanBcl, FMeanBclArray, BranchCount());
}

TNodeInfo TTreeData::GetNode(int32_t k) const {
  // k is a pair index, not a node number. Reading out of range gives the pair -1,-1, whereas
  // SetNode throws, because at() checks the index and a negative k turns into a huge one.
  if (k < 0 || k > FNoOfOTUs - 2) return TNodeInfo{-1, -1};
  return FNodeArray[static_cast<size_t>(k)];
}

void TTreeData::SetNode(int32_t k, int32_t des1, int32_t des2) {
  FNodeArray.at(static_cast<size_t>(k)) = TNodeInfo{des1, des2};
}

double TTreeData::GetBLen(int32_t j) const {
  // A missing column or an index without a branch, such as the root's, reads as 0.
  return FIsBLen && InBranchRange(j) ? FBLenArray[j] : 0.0;
}

void TTreeData::SetBLen(int32_t j, double v) {
  // The range test comes first, so a write to the root's branch is dropped quietly even when there
  // are no lengths. A valid branch without a length column is an error, while the setters for the
  // other optional columns ignore that case.
  if (!InBranchRange(j)) return;
  if (!FIsBLen) throw EKestError("Error: Attempting to set BLen when BLen = nil.");
  FBLenArray[j] = v;
}

double TTreeData::GetSE(int32_t j) const {
  return FIsSE && InBranchRange(j) ? FSEArray[j] : 0.0;
}
void TTreeData::SetSE(int32_t j, double v) {
  if (FIsSE && InBranchRange(j)) FSEArray[j] = v;
}
double TTreeData::GetStats(int32_t j) const {
  return InBranchRange(j) ? FStatsArray[j] : 0.0;
}
void TTreeData::SetStats(int32_t j, double v) {
  if (InBranchRange(j)) FStatsArray[j] = v;
}
double TTreeData::GetStdDev(int32_t j) const {
  return FHasStdDev && InBranchRange(j) ? FStdDevArray[j] : 0.0;
}
void TTreeData::SetStdDev(int32_t j, double v) {
  if (FHasStdDev && InBranchRange(j)) FStdDevArray[j] = v;
}
double TTreeData::GetMeanBcl(int32_t j) const {
  return FHasMeanBcl && InBranchRange(j) ? FMeanBclArray[j] : 0.0;
}
void TTreeData::SetMeanBcl(int32_t j, double v) {
  if (FHasMeanBcl && InBranchRange(j)) FMeanBclArray[j] = v;
}

int32_t TTreeData::ParentIndexOf(int32_t v) const {
  // Returns the pair index, so the parent's node number is n plus the result; -1 means that no
  // pair names v, as for the root. Each call scans the pairs, which makes repeated climbs costly
  // on large trees.
  for (size_t k = 0; k < FNodeArray.size(); ++k)
    if (FNodeArray[k].des1 == v || FNodeArray[k].des2 == v) return static_cast<int32_t>(k);
  return -1;
}

int32_t TTreeData::FindRoot() const {
  const int32_t n = FNoOfOTUs;
  // The root is the internal node that no pair names. With n=3 and pairs (0,1) and (3,2), nodes 0
  // to 3 are named and 4 is returned. If each internal node is named there is no root and the
  // result is -1.
  std::vector<char> named(static_cast<size_t>(2 * n - 1), 0);
  for (const TNodeInfo& p : FNodeArray) {
    if (p.des1 >= 0 && p.des1 < 2 * n - 1) named[p.des1] = 1;
    if (p.des2 >= 0 && p.des2 < 2 * n - 1) named[p.des2] = 1;
  }
  for (int32_t v = 2 * n - 2; v >= n; --v)
    if (!named[v]) return v;
  return -1;
}

bool TTreeData::HasInternalNodeLbls() const {
  // Labels made of blanks count as absent.
  return std::any_of(FInternalNodeLbls.begin(), FInternalNodeLbls.end(),
                     [](const std::string& s) { return !Trim(s).empty(); });
}

void TTreeData::ClearInternalNodeLbls() {
  FInternalNodeLbls.assign(static_cast<size_t>(FNoOfOTUs - 1), "");
}

int32_t TTreeData::NumOutgroupMembers() const {
  return static_cast<int32_t>(std::count(FIsOutgroupMember.begin(), FIsOutgroupMember.end(), true));
}
int32_t TTreeData::NumGeneDups() const {
  return static_cast<int32_t>(std::count(FIsGeneDupEvent.begin(), FIsGeneDupEvent.end(), true));
}
int32_t TTreeData::NumSpeciations() const {
  return static_cast<int32_t>(std::count(FIsSpeciationEvent.begin(), FIsSpeciationEvent.end(), true));
}

void TTreeData::ClearBLens() {
  std::fill(FBLenArray.begin(), FBLenArray.end(), 0.0);
}

int64_t TTreeData::EstimateMemoryUsage() const {
  const int64_t n = FNoOfOTUs;
  int64_t r = 37 * n + 15;
  // 16 * (n - 1) is 8 bytes for each of the 2n-2 branches.
  if (FIsBLen) r += 16 * (n - 1);
  if (FIsSE) r += 16 * (n - 1);
  return r;
}

bool TTreeData::GetTaxaPairForNode(int32_t v, int32_t& taxonA, int32_t& taxonB) const {
  const int32_t n = FNoOfOTUs;
  // A value below n is taken as a pair index. With n=5, 2 means node 7, while 4 becomes 9, past
  // the last node 8, and is refused.
  if (v < n) v += n;
  if (v < n || v > 2 * n - 2) return false;
  auto descend = [&](bool first) {
    int32_t node = v;
    // Follows only first or only second children down to a taxon. The two taxa therefore lie on
    // different sides of v, which makes v their most recent common ancestor. The step limit ends
    // the walk if the pairs form a loop.
    for (int32_t steps = 0; node >= n && node <= 2 * n - 2 && steps < n; ++steps) {
      const TNodeInfo& p = FNodeArray[static_cast<size_t>(node - n)];
      node = first ? p.des1 : p.des2;
    }
    return node;
  };
  taxonA = descend(true);
  taxonB = descend(false);
  return taxonA >= 0 && taxonA < n && taxonB >= 0 && taxonB < n;
}

void TTreeData::PruneOtu(int32_t t, bool keepOutgroup, const std::string& taxonName, std::string& warning) {
  warning.clear();
  const int32_t n = FNoOfOTUs;
  if (t < 0 || t > n - 1) return;
  if (n < 3) throw EKestError("A taxon cannot be removed from a tree of fewer than three taxa");
  // Taxon t and its parent both leave the tree, and the sibling r takes the parent's place. With
  // n=4 and pairs (0,1), (4,2), (5,3), removing taxon 1 drops node 4, puts taxon 0 in its place
  // and leaves (0,1), (3,2).
  const int32_t s = ParentIndexOf(t);
  if (s < 0)
    throw EKestError("Invalid internal tree structure. Taxon " + std::to_string(t) + " has no parent");
  // Read before the flag is erased on the next line.
  const bool wasOutgroup = keepOutgroup && FIsOutgroupMember[t];
  EraseAt(FIsOutgroupMember, static_cast<size_t>(t));

  const TNodeInfo pair = FNodeArray[static_cast<size_t>(s)];
  const int32_t r = pair.des1 == t ? pair.des2 : pair.des1;
  const int32_t parent = n + s;
  // Must be worked out while the pairs are still intact, because FindRoot reads them. A parent
  // that is the root has no branch to merge into the sibling's.
  const bool parentHasBranch = parent != FindRoot() && InBranchRange(parent) && InBranchRange(r);
  if (parentHasBranch) {
    // The sibling's branch now spans both old ones, so lengths add, while standard errors combine
    // as the root of the summed squares: 0.3 and 0.4 give 0.5.
    if (FIsBLen) FBLenArray[r] += FBLenArray[parent];
    if (FIsSE) FSEArray[r] = std::sqrt(FSEArray[r] * FSEArray[r] + FSEArray[parent] * FSEArray[parent]);
  }

  // Copied before the label is erased with its pair further down; the warning is the only trace of
  // it that remains.
  const std::string label = FInternalNodeLbls[static_cast<size_t>(s)];
  if (!label.empty()) {
    if (!taxonName.empty())
      warning = "Internal node label \"" + label + "\" was removed when the taxon labelled \"" + taxonName +
                "\" was removed\r\n";
    else
      warning = "Internal node label \"" + label + "\" was removed when pruning taxa from the tree";
  }

  // The outgroup mark passes on only when the sibling is a single taxon. The flag of t is already
  // gone, so a sibling above t sits one place lower: with t=1 and r=2 the flag goes to slot 1.
  if (wasOutgroup && r < n) FIsOutgroupMember[static_cast<size_t>(r > t ? r - 1 : r)] = true;

  EraseAt(FNodeArray, static_cast<size_t>(s));
  EraseAt(FInternalNodeLbls, static_cast<size_t>(s));
  EraseAt(FDataCoverage, static_cast<size_t>(s));
  for (TNodeInfo& p : FNodeArray)
    for (int32_t* m : {&p.des1, &p.des2}) {
      // The parent is replaced by the sibling before the shift, so that the sibling's number is
      // shifted too. Numbers above the parent lose two places, those between t and the parent lose
      // one.
      if (*m == parent) *m = r;
      if (*m > parent)
        *m -= 2;
      else if (*m > t)
        *m -= 1;
    }
  // Entries of the removed taxon and of its parent disappear; later ones move down.
  for (std::vector<double>* a : {&FBLenArray, &FSEArray, &FStatsArray, &FStdDevArray, &FMeanBclArray}) {
    if (a->empty()) continue;
    // The parent has the higher number and goes first; erasing t first would move the parent's
    // entry down by one.
    EraseAt(*a, static_cast<size_t>(parent));
    EraseAt(*a, static_cast<size_t>(t));
  }
  for (std::vector<TBooleanByte>* a : {&FIsGeneDupEvent, &FIsSpeciationEvent}) {
    // These arrays have an entry for the root as well, so both erasures apply even when the parent
    // is the root.
    EraseAt(*a, static_cast<size_t>(parent));
    EraseAt(*a, static_cast<size_t>(t));
  }
  // Comes last, when the entries have been moved, so that it only sets the count and trims what is
  // left over at the end.
  SetNoOfOTUs(n - 1);
}

void TTreeData::RemoveOutgroupMembers() {
  // Tested before the first removal, so a refusal leaves the tree whole.
  if (FNoOfOTUs - NumOutgroupMembers() < 2)
    throw EKestError("The outgroup cannot be removed: fewer than two taxa would remain");
  std::string warning;
  // Runs from the highest taxon down, because removing t moves only the flags above it, which have
  // been visited. The outgroup mark is not handed on, since a marked ingroup sibling with a lower
  // number would then be removed as well.
  for (int32_t t = FNoOfOTUs - 1; t >= 0; --t)
    if (FIsOutgroupMember[static_cast<size_t>(t)]) PruneOtu(t, false, "", warning);
}

void TTreeData::InsertOtuAsSibling(int32_t v) {
  const int32_t n = FNoOfOTUs;
  if (v < 0 || v > 2 * n - 2) return;
  const int32_t root = FindRoot();
  // The renumbering below assumes that the root is the last node.
  if (root != 2 * n - 2) throw EKestError("Invalid internal tree structure. The root is not the last node");
  const bool atRoot = v == root;
  // Old node numbers to new ones: taxa stay, the new taxon is n, internal nodes move up by one, and the old
  // root moves past the new internal node unless the new node becomes the root itself.
  auto map = [&](int32_t m) {
    if (m < n) return m;
    if (m == root) return atRoot ? 2 * n - 1 : 2 * n;
    return m + 1;
  };
  // With n=3, pairs (0,1), (3,2) and v=0, the new taxon is 3 and the new node 5, and the result is
  // (5,1), (0,3), (4,2) with root 6. With v=4, the root, the old root becomes 5 and the new root 6
  // holds (5,3).
  const int32_t newNode = atRoot ? 2 * n : 2 * n - 1;
  const int32_t n1 = n + 1;

  std::vector<TNodeInfo> pairs(static_cast<size_t>(n1 - 1));
  std::vector<std::string> labels(static_cast<size_t>(n1 - 1));
  std::vector<double> coverage(static_cast<size_t>(n1 - 1), 0.0);
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeInfo& p = FNodeArray[static_cast<size_t>(k)];
    const size_t slot = static_cast<size_t>(map(n + k) - n1);
    // The pair that named v now names the new node. When v is the root no pair names it, so the
    // new node simply ends up on top.
    pairs[slot].des1 = p.des1 == v ? newNode : map(p.des1);
    pairs[slot].des2 = p.des2 == v ? newNode : map(p.des2);
    labels[slot] = FInternalNodeLbls[static_cast<size_t>(k)];
    coverage[slot] = FDataCoverage[static_cast<size_t>(k)];
  }
  pairs[static_cast<size_t>(newNode - n1)] = TNodeInfo{map(v), n};

  const size_t branches = static_cast<size_t>(2 * n1 - 2);
  auto remapBranches = [&](std::vector<double>& a) {
    if (a.empty()) return;
    // The entries that no old branch maps to stay 0: the new taxon's and the new node's, or the
    // old root's when the insertion is at the root. v keeps its own values.
    std::vector<double> b(branches, 0.0);
    for (int32_t j = 0; j <= 2 * n - 3; ++j) {
      const int32_t to = map(j);
      if (to < static_cast<int32_t>(branches)) b[static_cast<size_t>(to)] = a[static_cast<size_t>(j)];
    }
    a.swap(b);
  };
  for (std::vector<double>* a : {&FBLenArray, &FSEArray, &FStatsArray, &FStdDevArray, &FMeanBclArray})
    remapBranches(*a);
  for (std::vector<TBooleanByte>* a : {&FIsGeneDupEvent, &FIsSpeciationEvent}) {
    // One entry longer than the branch columns, because the root has event flags too.
    std::vector<TBooleanByte> b(static_cast<size_t>(2 * n1 - 1), false);
    for (int32_t j = 0; j <= 2 * n - 2; ++j) b[static_cast<size_t>(map(j))] = (*a)[static_cast<size_t>(j)];
    a->swap(b);
  }
  // The new taxon has the highest taxon number, so its flag belongs at the end.
  FIsOutgroupMember.push_back(false);
  FNodeArray.swap(pairs);
  FInternalNodeLbls.swap(labels);
  FDataCoverage.swap(coverage);
  FNoOfOTUs = n1;
  // The splits describe the old numbering; after this FindTreeSplit throws until they are built
  // again.
  FTreeSplits.clear();
}

void TTreeData::BuildTreeSplits() {
  const int32_t n = FNoOfOTUs;
  // One split for each branch, stored under the number of the node below it. This needs the root
  // to be node 2n-2, and place() rejects a pair that names that node as a child.
  const int32_t count = 2 * n - 2;
  FTreeSplits.clear();
  FTreeSplits.reserve(static_cast<size_t>(count));
  for (int32_t j = 0; j < count; ++j) FTreeSplits.push_back(std::make_unique<TTreeSplit>());
  auto place = [&](int32_t d, int32_t k, bool first) {
    if (d < 0 || d >= count)
      throw EKestError("Invalid internal tree structure. Node " + std::to_string(d) +
                       " cannot be a descendant");
    TTreeSplit& sp = *FTreeSplits[static_cast<size_t>(d)];
    sp.AncestorIndex = n + k;
    sp.NodeIndex = d;
    (first ? sp.IsDes1 : sp.IsDes2) = true;
  };
  for (int32_t k = 0; k < n - 1; ++k) {
    place(FNodeArray[static_cast<size_t>(k)].des1, k, true);
    place(FNodeArray[static_cast<size_t>(k)].des2, k, false);
  }
  for (int32_t j = 0; j < count; ++j) {
    TTreeSplit& sp = *FTreeSplits[static_cast<size_t>(j)];
    // A node that no pair names has no branch above it; here that means a second root or a root
    // that is not the last node.
    if (!sp.IsDes1 && !sp.IsDes2)
      throw EKestError(Format("ancestor descendant relationships not set properly for branch %d", j));
    std::vector<char> inClade(static_cast<size_t>(n), 0);
    if (j < n) {
      sp.IsLeaf = true;
      inClade[j] = 1;
    } else {
      std::vector<int32_t> stack{j};
      int32_t steps = 0;
      while (!stack.empty()) {
        const int32_t v = stack.back();
        stack.pop_back();
        // A clade has fewer than 2n nodes, so a longer walk must have come back to a node it had
        // already passed.
        if (++steps > 2 * n) throw EKestError("Invalid internal tree structure. The node pairs form a cycle");
        if (v < n) {
          inClade[v] = 1;
        } else if (v <= 2 * n - 2) {
          // place() has already checked the range of each pair, so what is pushed here is a valid
          // node number.
          stack.push_back(FNodeArray[static_cast<size_t>(v - n)].des2);
          stack.push_back(FNodeArray[static_cast<size_t>(v - n)].des1);
        }
      }
    }
    // Both sides of the split receive their taxa in ascending order.
    for (int32_t i = 0; i < n; ++i) {
      if (inClade[i])
        sp.AddCladeTaxon(i);
      else
        sp.AddOtherTaxon(i);
    }
  }
}

int32_t TTreeData::FindTreeSplit(const std::string& partition, int32_t start) const {
  if (FTreeSplits.empty()) throw EKestError("tree splits not initialized");
  const auto count = static_cast<int32_t>(FTreeSplits.size());
  // A start outside the list means the beginning. The search wraps round: with 4 splits and start
  // 3 it tries 3, 0, 1, 2.
  if (start < 0 || start >= count) start = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t j = (start + i) % count;
    if (FTreeSplits[static_cast<size_t>(j)]->Matches(partition)) return j;
  }
  return -1;
}

int32_t TTreeData::FindMrca(int32_t a, int32_t b) const {
  const int32_t n = FNoOfOTUs;
  // The result is a pair index, not a node number. The nodes a and b do not count as their own
  // ancestors, so for equal or nested nodes the answer lies above both.
  if (a < 0 || a > 2 * n - 2 || b < 0 || b > 2 * n - 2) return -1;
  std::vector<char> inA(static_cast<size_t>(n - 1), 0), inB(static_cast<size_t>(n - 1), 0);
  int32_t curA = a, curB = b;
  bool climbA = true, climbB = true;
  // Each side climbs one level per step; the first ancestor seen on both sides is the answer. The walk
  // stops when neither side can climb any further (a root, or pairs that never meet).
  for (int32_t step = 0; (climbA || climbB) && step <= 2 * n; ++step) {
    int32_t newA = -1, newB = -1;
    if (climbA) {
      newA = ParentIndexOf(curA);
      // Meeting a node this side has already marked means that the pairs form a loop, so the side
      // stops climbing as it would at the root.
      if (newA < 0 || inA[newA]) {
        climbA = false;
        newA = -1;
      } else {
        inA[newA] = 1;
        curA = n + newA;
      }
    }
    if (climbB) {
      newB = ParentIndexOf(curB);
      if (newB < 0 || inB[newB]) {
        climbB = false;
        newB = -1;
      } else {
        inB[newB] = 1;
        curB = n + newB;
      }
    }
    if (newB >= 0 && inA[newB]) return newB;
    if (newA >= 0 && inB[newA]) return newA;
  }
  return -1;
}

bool TTreeData::ResolveCalibrationNodes(TCalibrations& calibrations) const {
  bool all = true;
  for (int i = 0; i < calibrations.Count(); ++i) {
    TCalibrationTime* c = calibrations.GetCalibration(i);
    // Calibrations that already have a node are left alone. One that cannot be placed makes the
    // result false, but the rest are still resolved.
    if (c->NodeId >= 0) continue;
    c->SetNodeId(FindMrca(c->TaxonAIndex, c->TaxonBIndex));
    if (c->NodeId < 0) all = false;
  }
  return all;
}

bool TTreeData::IsSameTree(const TTreeData& other) const {
  if (other.FNoOfOTUs != FNoOfOTUs) return false;
  const int32_t root = FindRoot();
  // Nodes are compared by number, so the same shape with other internal numbers counts as
  // different. The order of the two children in a pair does not matter.
  if (root != other.FindRoot()) return false;
  for (size_t k = 0; k < FNodeArray.size(); ++k) {
    const TNodeInfo& p = FNodeArray[k];
    const TNodeInfo& q = other.FNodeArray[k];
    if (!((p.des1 == q.des1 && p.des2 == q.des2) || (p.des1 == q.des2 && p.des2 == q.des1))) return false;
  }
  if (FIsBLen && other.FIsBLen && root >= 0) {
    const TNodeInfo& rp = FNodeArray[static_cast<size_t>(root - FNoOfOTUs)];
    for (int32_t j = 0; j <= 2 * FNoOfOTUs - 3; ++j) {
      // The two branches at the root are left out here and compared by their sum below, because
      // moving the root along that path only shifts length between them: 0.1 and 0.3 match 0.2 and
      // 0.2.
      if (j == rp.des1 || j == rp.des2) continue;
      if (std::fabs(FBLenArray[j] - other.FBLenArray[j]) > kZeroTolerance) return false;
    }
    if (InBranchRange(rp.des1) && InBranchRange(rp.des2)) {
      const double mine = FBLenArray[rp.des1] + FBLenArray[rp.des2];
      const double theirs = other.FBLenArray[rp.des1] + other.FBLenArray[rp.des2];
      if (std::fabs(mine - theirs) > kZeroTolerance) return false;
    }
  }
  return true;
}

void TTreeData::WriteToFile(TBinaryWriter& file) const {
  // The highest version number selects the newest layout.
  WriteToFile(file, INT32_MAX);
}

void TTreeData::WriteToFile(TBinaryWriter& file, int32_t version) const {
  file.WriteDouble(FFreq);
  file.WriteDouble(FValue);
  file.WriteDouble(FValue2);
  for (const TNodeInfo& p : FNodeArray) {
    file.WriteInt32(p.des1);
    file.WriteInt32(p.des2);
  }
  // Layouts up to 1201 hold no flag for lengths or standard errors, so a reader must already have
  // both switched as they were for the writer.
  if (version > 1201) file.WriteBool(FIsBLen);
  if (FIsBLen) WriteDoubles(file, FBLenArray);
  if (version > 1201) file.WriteBool(FIsSE);
  if (FIsSE) WriteDoubles(file, FSEArray);
  // Support values are present in each layout above 400, even when FIsStats is off; older ones
  // hold them only when it is on.
  if (version > 400 || FIsStats) WriteDoubles(file, FStatsArray);
  if (version <= 605) return;
  file.WriteInt32(static_cast<int32_t>(FDataCoverage.size()));
  WriteDoubles(file, FDataCoverage);
  // One count serves both event arrays, whose flags alternate node by node.
  file.WriteInt32(static_cast<int32_t>(FIsGeneDupEvent.size()));
  for (size_t j = 0; j < FIsGeneDupEvent.size(); ++j) {
    file.WriteBool(FIsGeneDupEvent[j]);
    file.WriteBool(FIsSpeciationEvent[j]);
  }
  if (version <= 700) return;
  file.WriteInt32(static_cast<int32_t>(FIsOutgroupMember.size()));
  for (bool b : FIsOutgroupMember) file.WriteBool(b);
  if (version <= 1206) return;
  file.WriteBool(FHasStdDev);
  if (FHasStdDev) WriteDoubles(file, FStdDevArray);
  if (version < 1209) return;
  file.WriteBool(FHasMeanBcl);
  if (FHasMeanBcl) WriteDoubles(file, FMeanBclArray);
}

void TTreeData::ReadFromFile(TBinaryReader& file, int32_t version) {
  // The record does not hold the number of taxa, so the tree must already have the right size.
  const int32_t n = FNoOfOTUs;
  const size_t branches = BranchCount();
  FFreq = file.ReadDouble();
  FValue = file.ReadDouble();
  FValue2 = file.ReadDouble();
  file.CheckCount(n - 1, 8, "number of node pairs");
  std::vector<char> named(static_cast<size_t>(2 * n - 1), 0);
  for (TNodeInfo& p : FNodeArray) {
    p.des1 = file.ReadInt32();
    p.des2 = file.ReadInt32();
    for (int32_t d : {p.des1, p.des2}) {
      // The n-1 pairs have 2n-2 places for the 2n-2 numbers 0 to 2n-3. Refusing repeats and larger
      // numbers therefore gives each of these nodes exactly one parent and leaves 2n-2 as the
      // root. The range tests must come before named[d] is read.
      if (d < 0 || d > 2 * n - 3 || named[d])
        throw EKestError("Damaged session data: node " + std::to_string(d) + " cannot be a descendant here");
      named[d] = 1;
    }
  }
  if (version > 1201) SetIsBLen(ReadFlag(file));
  if (FIsBLen) ReadDoubles(file, FBLenArray, branches);
  if (version > 1201) SetIsSE(ReadFlag(file));
  if (FIsSE) ReadDoubles(file, FSEArray, branches);
  if (version > 400 || FIsStats) ReadDoubles(file, FStatsArray, branches);
  if (version > 605) {
    const int32_t c = file.ReadInt32();
    file.CheckCount(c, 8, "number of data-coverage values");
    for (int32_t k = 0; k < c; ++k) {
      const double v = file.ReadDouble();
      // Surplus values are still read, to keep the stream in step, but dropped.
      if (k < n - 1) FDataCoverage[static_cast<size_t>(k)] = v;
    }
    const int32_t f = file.ReadInt32();
    // A count of 0 is accepted and leaves the flags as they are.
    if (f != 0 && f != 2 * n - 1)
      throw EKestError(Format("Damaged session data: %d node flags for a tree of %d taxa", f, n));
    file.CheckCount(f, 2, "number of node flags");
    for (int32_t j = 0; j < f; ++j) {
      FIsGeneDupEvent[static_cast<size_t>(j)] = ReadFlag(file);
      FIsSpeciationEvent[static_cast<size_t>(j)] = ReadFlag(file);
    }
  }
  if (version > 700) {
    const int32_t g = file.ReadInt32();
    if (g != 0 && g != n)
      throw EKestError(Format("Damaged session data: %d outgroup flags for a tree of %d taxa", g, n));
    file.CheckCount(g, 1, "number of outgroup flags");
    for (int32_t i = 0; i < g; ++i) FIsOutgroupMember[static_cast<size_t>(i)] = ReadFlag(file);
  }
  if (version > 1206) {
    SetHasStdDev(ReadFlag(file));
    if (FHasStdDev) ReadDoubles(file, FStdDevArray, branches);
  }
  if (version >= 1209) {
    SetHasMeanBcl(ReadFlag(file));
    if (FHasMeanBcl) ReadDoubles(file, FMeanBclArray, branches);
  }
}

TMPMLTreeData::TMPMLTreeData(int32_t noOfOTUs) : TTreeData(noOfOTUs, true, true, true) {}

bool TMPMLTreeData::Assign(const TTreeData& source) {
  if (!TTreeData::Assign(source)) return false;
  // A source of another type has no likelihood fields, so this object keeps its own and still
  // reports success.
  if (const auto* s = dynamic_cast<const TMPMLTreeData*>(&source)) {
    FLogLikelihood = s->FLogLikelihood;
    FInitialLogLikelihood = s->FInitialLogLikelihood;
    FTreeLength = s->FTreeLength;
    FSumOfBranchLengths = s->FSumOfBranchLengths;
  }
  return true;
}

void TMPMLTreeData::SetLogLikelihood(Extended x) {
  // Rounding may leave a value just above zero; up to 1e-12 is accepted.
  if (x > kZeroTolerance) throw EKestError(Format("log likelihood must be <= 0 but got %.3e", x));
  if (x == FLogLikelihood) return;
  FLogLikelihood = x;
  // The base class gets the number too, through SetValue2; the initial likelihood and the tree
  // length are passed on in the same way.
  SetValue2(x);
}

void TMPMLTreeData::SetInitialLogLikelihood(Extended x) {
  if (x > kZeroTolerance) throw EKestError(Format("initial log likelihood must be <= 0 but got %.3e", x));
  if (x == FInitialLogLikelihood) return;
  FInitialLogLikelihood = x;
  SetValue3(x);
}

void TMPMLTreeData::SetSumOfBranchLengths(Extended x) {
  if (x < -kZeroTolerance) throw EKestError(Format("sum of branch lengths must be >= 0 but got %.3e", x));
  FSumOfBranchLengths = x;
}

void TMPMLTreeData::SetTreeLength(int32_t m) {
  if (m < 0) throw EKestError(Format("tree length must be >= 0 but got %d", m));
  if (m == FTreeLength) return;
  FTreeLength = m;
  SetValue(static_cast<double>(m));
}

int CompareMPMLTreeData(const TMPMLTreeData& a, const TMPMLTreeData& b) {
  // The shorter tree sorts first. On a tie the initial log likelihood nearer to zero wins, so -500
  // comes before -520. The final log likelihood plays no part.
  const int32_t la = std::abs(a.TreeLength()), lb = std::abs(b.TreeLength());
  if (la != lb) return la < lb ? -1 : 1;
  const Extended ia = std::fabs(a.InitialLogLikelihood()), ib = std::fabs(b.InitialLogLikelihood());
  if (ia == ib) return 0;
  return ia < ib ? -1 : 1;
}

TVaduzazeData::TVaduzazeData(int32_t noOfOTUs, bool isBLen, bool isSE, bool isStats, bool hasCalibrations)
    : TTreeData(noOfOTUs, isBLen, isSE, isStats), HasCalibrations(hasCalibrations) {
  // Uses the base's count rather than the argument, because the base raises small counts to two.
  // The time arrays are indexed like branches, so the root has no entry.
  const size_t branches = static_cast<size_t>(2 * NoOfOTUs() - 2);
  for (std::vector<Extended>* a :
       {&NodeHeights, &MinNodeHeights, &MaxNodeHeights, &DivTimes, &MinDivTimes, &MaxDivTimes})
    a->assign(branches, 0.0);
}

}  // namespace kest
