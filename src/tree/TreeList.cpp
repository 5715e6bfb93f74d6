/*
 * Holds a list of trees over one shared list of taxon names, where name i belongs to taxon node i
 * of the trees. Add and Insert refuse a tree whose taxon count or branch-length flag differs from
 * the trees already held, and Assign and the session reader fill the list through Add too.
 * Calibrations are bound to the first tree, which turns names, labels or taxon pairs into node
 * numbers and may write labels back. WriteToFile and ReadFromFile mirror each other field by
 * field, so a change of order in one needs the same change in the other.
 */
#include "tree/TreeList.h"

#include <cmath>
#include <unordered_set>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"
#include "tree/Calibrations.h"
#include "tree/FpNodeTreeDataAdapter.h"

namespace kest {

namespace {

// Takes the string by value because CleanTaxonName edits its argument in place; the caller's name
// stays as it was.
std::string Cleaned(std::string s) {
  CleanTaxonName(s);
  return s;
}

std::vector<std::string> Names(const TStringList& list) {
  return list.ToVector();
}

}  // namespace

TTreeList::TTreeList() = default;
TTreeList::~TTreeList() = default;

// Resets the trees, taxon names and captions but leaves SpeciesNames alone, so a caller that wants
// those gone must reset them itself, as the failure path of ReadFromFile does.
void TTreeList::Clear() {
  while (!FTrees.empty()) FTrees.pop_back();
  Information.Clear();
  OTUNames.Clear();
  FreqName.clear();
  ValueName.clear();
  Value2Name.clear();
  StatsName.clear();
  MaxStats = -1;
  isRooted = false;
}

// After the swap the parameter holds the former tree, so its ownership passes back to the caller.
// An index outside the list throws from at().
std::unique_ptr<TTreeData> TTreeList::SetItems(int index, std::unique_ptr<TTreeData> tree) {
  std::unique_ptr<TTreeData>& slot = FTrees.at(static_cast<size_t>(index));
  std::swap(slot, tree);
  return tree;
}

// The pointer is moved from only at push_back, so after a false return the caller still owns the
// tree. The first tree may have either branch-length setting, and later ones must follow it.
bool TTreeList::Add(std::unique_ptr<TTreeData>&& tree) {
  if (!tree) return false;
  if (!FTrees.empty() && (tree->NoOfOTUs() != GetNoOfOTUs() || tree->isBLen() != FTrees.front()->isBLen()))
    return false;
  if (FTrees.empty() && tree->NoOfOTUs() == 0) return false;
  FTrees.push_back(std::move(tree));
  return true;
}

// Value() serves as the tree length here. The new tree is compared with each tree held, with a
// tolerance of 1e-12 for rounding, and a mismatch throws before the tree changes hands.
bool TTreeList::AddMPTree(std::unique_ptr<TTreeData>&& tree) {
  if (!tree) return false;
  for (const auto& t : FTrees)
    if (std::fabs(t->Value() - tree->Value()) > 1e-12)
      throw EKestError("Error: adding parsimony tree with different tree length");
  return Add(std::move(tree));
}

// An empty list has no first tree to compare with, so the call goes to Add and the index is
// ignored.
bool TTreeList::Insert(int index, std::unique_ptr<TTreeData>&& tree) {
  if (FTrees.empty()) return Add(std::move(tree));
  if (!tree || tree->NoOfOTUs() != GetNoOfOTUs() || tree->isBLen() != FTrees.front()->isBLen()) return false;
  // Out-of-range positions are pulled to the nearest end: with three trees, -5 inserts at the
  // front and 99 appends.
  index = std::clamp(index, 0, GetCount());
  FTrees.insert(FTrees.begin() + index, std::move(tree));
  return true;
}

// Ownership moves out before the emptied slot is erased, so the tree survives the erase. Trees
// behind it move down by one index.
std::unique_ptr<TTreeData> TTreeList::ExtractTree(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  std::unique_ptr<TTreeData> t = std::move(FTrees[static_cast<size_t>(index)]);
  FTrees.erase(FTrees.begin() + index);
  return t;
}

void TTreeList::DeleteTree(int index) {
  if (index >= 0 && index < GetCount()) FTrees.erase(FTrees.begin() + index);
}

void TTreeList::DeleteAll() {
  while (!FTrees.empty()) FTrees.pop_back();
}

// Comparing with the first tree is enough for the answer, and an empty list counts as equal.
bool TTreeList::IsSameTreeLength() const {
  for (const auto& t : FTrees)
    if (std::fabs(t->Value() - FTrees.front()->Value()) > 1e-12) return false;
  return true;
}

void TTreeList::SetIsBLen(bool b) {
  if (b == GetIsBLen()) return;
  for (auto& t : FTrees) t->SetIsBLen(b);
}

void TTreeList::SetIsSE(bool b) {
  if (b == GetIsSE()) return;
  for (auto& t : FTrees) t->SetIsSE(b);
}

// The list keeps no separate flag: MaxStats becomes 0 when statistics are switched on and -1 when
// off. A call that changes nothing leaves a MaxStats already recorded untouched.
void TTreeList::SetIsStats(bool b) {
  if (b != GetIsStats()) MaxStats = b ? 0 : -1;
}

double TTreeList::GetTotalFrequency() const {
  double s = 0;
  for (const auto& t : FTrees) s += t->Freq();
  return s;
}

void TTreeList::SetTotalFrequency(double x) {
  const double sum = GetTotalFrequency();
  if (FTrees.empty() || sum == x || sum == 0) return;
  for (auto& t : FTrees) t->SetFreq(t->Freq() * x / sum);
}

std::string TTreeList::GetOTUName(int i) const {
  return i >= 0 && i < OTUNames.Count() ? OTUNames[i] : "";
}

// Pads with empty names up to position i: setting name 5 in a list of two first adds entries 2 to
// 5, then writes the last of them.
void TTreeList::SetOTUName(int i, const std::string& s) {
  if (i < 0) return;
  while (OTUNames.Count() <= i) OTUNames.Add("");
  OTUNames.SetStrings(i, s);
}

// The comparison ignores case, and of duplicate names the first wins. The result doubles as the
// taxon's node number in the trees.
int TTreeList::FindOtuIndex(const std::string& s) const {
  for (int i = 0; i < OTUNames.Count(); ++i)
    if (SameText(OTUNames[i], s)) return i;
  return -1;
}

// An empty list takes over all the names. Otherwise they are replaced by position and the count
// stays fixed, so three names given to a list of five change the first three only.
void TTreeList::AssignOtuNames(const TStringList& names) {
  if (OTUNames.Count() == 0) {
    OTUNames.AddStrings(names);
    return;
  }
  for (int i = 0; i < names.Count() && i < OTUNames.Count(); ++i) OTUNames.SetStrings(i, names[i]);
}

std::string TTreeList::GetSpeciesName(int i) const {
  if (!SpeciesNames || i < 0 || i >= SpeciesNames->Count()) return "";
  return (*SpeciesNames)[i];
}

// Stores the species at the taxon's own index, padding with empty entries, because the two lists
// are paired by position. The taxon is sought under its cleaned name first, then as given, since
// OTUNames may hold either form.
void TTreeList::SetSpeciesName(const std::string& species, const std::string& otuName) {
  if (!SpeciesNames) SpeciesNames = std::make_unique<TStringList>();
  const std::string cleanSpecies = Cleaned(species);
  int index = FindOtuIndex(Cleaned(otuName));
  if (index < 0) index = FindOtuIndex(otuName);
  if (index < 0) throw EKestError("List index (-1) out of bounds");
  while (SpeciesNames->Count() <= index) SpeciesNames->Add("");
  SpeciesNames->SetStrings(index, cleanSpecies);
}

void TTreeList::SetSpeciesNames(const TStringList& names) {
  if (!SpeciesNames) SpeciesNames = std::make_unique<TStringList>();
  *SpeciesNames = names;
}

// Gives lines of the form taxon=species. The pairing is by position, so lists of different length
// yield an empty map.
TStringList TTreeList::GetOtuToSpeciesMap() const {
  TStringList map;
  if (!SpeciesNames || SpeciesNames->Count() == 0 || SpeciesNames->Count() != OTUNames.Count()) return map;
  for (int i = 0; i < OTUNames.Count(); ++i) map.Add(OTUNames[i] + "=" + (*SpeciesNames)[i]);
  return map;
}

// Tests one direction only: extra entries in names do not matter. Names are compared as they
// stand, without the cleaning that CompareOtuNames applies.
bool TTreeList::HasOtuNotIn(const TStringList& names) const {
  for (const std::string& s : OTUNames) {
    bool found = false;
    for (const std::string& t : names)
      if (SameText(s, t)) {
        found = true;
        break;
      }
    if (!found) return true;
  }
  return false;
}

bool TTreeList::CompareOtuNames(const TStringList& names, TStringList& onlyInNames,
                                TStringList& onlyInTree) const {
  onlyInNames.Clear();
  onlyInTree.Clear();
  // Compared cleaned, as the Newick reader matches given names: "a_b" in the data is the tree's "a b".
  const auto cleaned = [](std::string s) {
    CleanTaxonName(s);
    return s;
  };
  // Both sets are built before either is searched, so each name costs one hash lookup. The cleaned
  // forms serve for matching only; the output lists receive the names in their own spelling.
  std::unordered_set<std::string> mine, theirs;
  for (const std::string& s : OTUNames) mine.insert(cleaned(s));
  for (const std::string& s : names) theirs.insert(cleaned(s));
  for (const std::string& s : names)
    if (!mine.count(cleaned(s))) onlyInNames.Add(s);
  for (const std::string& s : OTUNames)
    if (!theirs.count(cleaned(s))) onlyInTree.Add(s);
  return onlyInNames.Count() == 0 && onlyInTree.Count() == 0;
}

void TTreeList::SetOutgroupMember(int i, bool b) {
  for (auto& t : FTrees) t->SetIsOutgroupMember(i, b);
}

bool TTreeList::MarkOutgroupOtu(const std::string& name) {
  const int i = FindOtuIndex(name);
  if (i < 0) return false;
  SetOutgroupMember(i, true);
  return true;
}

// The old outgroup is cleared before the names are looked up, so when an unknown name throws, the
// earlier marks are gone and the names ahead of it are already marked.
void TTreeList::MarkOutgroupOtus(const TStringList& names) {
  ClearOutgroup();
  for (const std::string& name : names)
    if (!MarkOutgroupOtu(name)) throw EKestError("otu name not found in tree list");
}

void TTreeList::ClearOutgroup() {
  for (auto& t : FTrees)
    for (int32_t i = 0; i < t->NoOfOTUs(); ++i) t->SetIsOutgroupMember(i, false);
}

// False means either a bad index or a tree without outgroup members; the list is empty in both
// cases.
bool TTreeList::GetOutgroupNames(int index, TStringList& list) const {
  list.Clear();
  if (index < 0 || index >= GetCount()) return false;
  const TTreeData& t = *FTrees[static_cast<size_t>(index)];
  for (int32_t i = 0; i < t.NoOfOTUs(); ++i)
    if (t.GetIsOutgroupMember(i)) list.Add(GetOTUName(i));
  return list.Count() > 0;
}

int32_t TTreeList::NumOutgroupMembers(int index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return FTrees[static_cast<size_t>(index)]->NumOutgroupMembers();
}

// Gives one pair for each taxon name even when the index is bad, and then all are false. The test
// against NoOfOTUs comes before GetIsOutgroupMember, which throws beyond the tree's taxa.
void TTreeList::GetOutgroupNameValuePairs(int index, TOutgroupNameValuePairArray& pairs) const {
  pairs.clear();
  const TTreeData* t = index >= 0 && index < GetCount() ? FTrees[static_cast<size_t>(index)].get() : nullptr;
  for (int i = 0; i < OTUNames.Count(); ++i)
    pairs.push_back({Cleaned(OTUNames[i]), t && i < t->NoOfOTUs() && t->GetIsOutgroupMember(i)});
}

// The pointer refers into the tree itself, so it must not be used after that tree is deleted or
// extracted.
const std::vector<std::string>* TTreeList::GetInternalNodeLbls(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return &FTrees[static_cast<size_t>(index)]->GetInternalNodeLbls();
}

bool TTreeList::HasInternalNodeLbls(int index) const {
  return index >= 0 && index < GetCount() && FTrees[static_cast<size_t>(index)]->HasInternalNodeLbls();
}

std::string TTreeList::GetInternalNodeLbl(int tree, int node) const {
  return FTrees.at(static_cast<size_t>(tree))->GetInternalNodeLbl(node);
}

std::string TTreeList::GetCleanInternalNodeLbl(int tree, int node) const {
  std::string s = GetInternalNodeLbl(tree, node);
  if (!s.empty()) CleanTaxonName(s);
  return s;
}

void TTreeList::ClearInternalNodeLbls() {
  for (auto& t : FTrees) t->ClearInternalNodeLbls();
}

// Searches the first tree only and returns an internal index k, which stands for node n+k. An
// empty string would match the first unlabelled node, so ResolveNodeCalibration tests for that
// before it calls.
int TTreeList::FindInternalNodeLbl(const std::string& s) const {
  if (FTrees.empty()) return -1;
  const auto& labels = FTrees.front()->GetInternalNodeLbls();
  for (size_t k = 0; k < labels.size(); ++k)
    if (SameText(labels[k], s)) return static_cast<int>(k);
  return -1;
}

void TTreeList::AddInformation(const std::string& name, const std::string& value) {
  Information.Add(name + Information.NameValueSeparator + value);
}

// Makes deep copies, so later edits to either list leave the other's trees alone. Clear runs
// first, so source must be a different list.
void TTreeList::Assign(const TTreeList& source) {
  Clear();
  Information = source.Information;
  OTUNames = source.OTUNames;
  if (source.SpeciesNames) {
    if (!SpeciesNames) SpeciesNames = std::make_unique<TStringList>();
    SpeciesNames->AddStrings(*source.SpeciesNames);
  }
  FreqName = source.FreqName;
  ValueName = source.ValueName;
  Value2Name = source.Value2Name;
  StatsName = source.StatsName;
  isRooted = source.isRooted;
  SetIsStats(source.GetIsStats());
  MaxStats = source.MaxStats;
  for (const auto& t : source.FTrees) {
    // The copy is built with the source's size because TTreeData::Assign copies nothing when the
    // sizes differ.
    auto copy = std::make_unique<TTreeData>(source.GetNoOfOTUs(), t->isBLen(), t->isSE(), t->isStats());
    copy->Assign(*t);
    Add(std::move(copy));
  }
}

bool TTreeList::RemoveOtu(const std::string& name, bool keepOutgroup, std::string& warnings) {
  const int index = FindOtuIndex(Cleaned(name));
  if (index < 0) return false;
  // All trees are checked before anything changes, so this exception leaves names and trees as
  // they were.
  for (const auto& t : FTrees)
    if (t->NoOfOTUs() < 3) throw EKestError("A taxon cannot be removed from a tree of fewer than three taxa");
  OTUNames.Delete(index);
  // The same index is pruned from each tree as was deleted from OTUNames, which keeps name i
  // matched to taxon node i.
  for (auto& t : FTrees) {
    std::string w;
    t->PruneOtu(index, keepOutgroup, name, w);
    if (!w.empty()) warnings += "\r\n" + w;
  }
  return true;
}

bool TTreeList::GetTaxaPairForNode(int32_t node, int32_t& a, int32_t& b) const {
  return !FTrees.empty() && FTrees.front()->GetTaxaPairForNode(node, a, b);
}

void TTreeList::ResolveCalibrations(TCalibrations& list) {
  for (int i = 0; i < list.Count(); ++i) {
    TCalibrationTime& c = *list.GetCalibration(i);
    if (dynamic_cast<TGroupCalibrationTime*>(&c))
      ResolveGroupCalibration(c);
    else
      ResolveNodeCalibration(c);
  }
}

// Unknown taxa are an error here, so the caller must have dropped them from the group beforehand.
void TTreeList::ResolveGroupCalibration(TCalibrationTime& calibration) {
  auto& group = dynamic_cast<TGroupCalibrationTime&>(calibration);
  if (FTrees.empty()) throw EKestError("There is no tree to bind the calibrations to");
  for (const std::string& name : group.TaxaNames)
    if (FindOtuIndex(name) < 0)
      throw EKestError(
          Format("calibration taxa names not validated properly (%s) should have been removed from "
                 "the list as it does not exist in the current data set ",
                 name));
  TTreeData& tree = *FTrees.front();
  group.ResolveNode(tree, Names(OTUNames));
  // Internal indexes run from 0 to n-2: with five taxa, 0 to 3 are accepted. Anything else means
  // no node was found, and the calibration keeps its taxa unchanged.
  if (group.NodeId < 0 || group.NodeId > tree.NoOfOTUs() - 2) return;
  const std::string label = Trim(group.GetMrcaName());
  if (!label.empty()) tree.SetInternalNodeLbl(group.NodeId, label);
  // One taxon is taken from below each of the node's two descendants, so the pair identifies this
  // node as its common ancestor.
  int32_t a, b;
  if (GetTaxaPairForNode(group.NodeId, a, b)) {
    group.TaxonAIndex = a;
    group.TaxonBIndex = b;
    group.TaxonA = GetOTUName(a);
    group.TaxonB = GetOTUName(b);
  }
}

// The ways of naming a node are tried in a fixed order: sampling time, node label, taxon pair,
// then a node number already set. The first that applies decides, so reordering the branches
// changes which one wins.
void TTreeList::ResolveNodeCalibration(TCalibrationTime& c) {
  if (FTrees.empty()) throw EKestError("There is no tree to bind the calibrations to");
  TTreeData& tree = *FTrees.front();
  const bool ingroupRoot = dynamic_cast<TIngroupRootCalibration*>(&c) != nullptr;
  // An ingroup root gets its node here and skips the label search below, so its node name need not
  // exist in the tree.
  if (ingroupRoot) c.SetNodeId(FindIngroupRoot(tree));
  int32_t a, b;
  if (c.IsSampleTime) {
    std::string name = c.GetNodeName();
    // For a sampling time NodeId is a taxon index, not an internal index as in the branches below.
    // The name is looked up as given and stored in normalised form only once it has been found.
    c.SetNodeId(FindOtuIndex(name));
    if (c.NodeId < 0)
      throw EKestError("Invalid taxon name '" + name + "'" +
                       " provided for sampling time, not found in tree file");
    NormalizeTaxonName(name);
    c.SetNodeName(name);
    return;
  }
  if (!c.GetNodeName().empty() && !ingroupRoot) {
    const std::string name = c.GetNodeName();
    c.SetNodeId(FindInternalNodeLbl(name));
    if (c.NodeId < 0)
      throw EKestError("Invalid node label '" + name + "' provided for calibration, not found in tree file");
    // The search ignores case, so this puts the calibration's spelling into the tree: a label
    // "abc" found by "Abc" becomes "Abc".
    tree.SetInternalNodeLbl(c.NodeId, name);
    // Taxa already given are kept; if either is missing, both are replaced by a pair derived from
    // the node.
    if (c.TaxonA.empty() || c.TaxonB.empty()) {
      if (!GetTaxaPairForNode(c.NodeId, a, b)) throw EKestError("failed to resolve calibration node IDs");
      c.TaxonAIndex = a;
      c.TaxonBIndex = b;
      c.TaxonA = GetOTUName(a);
      c.TaxonB = GetOTUName(b);
    }
    return;
  }
  if (!Trim(c.TaxonA).empty()) {
    // Both names are normalised before the lookup, and the normalised forms stay in the
    // calibration.
    NormalizeTaxonName(c.TaxonA);
    NormalizeTaxonName(c.TaxonB);
    if (!c.TaxonA.empty()) {
      c.TaxonAIndex = FindOtuIndex(c.TaxonA);
      if (c.TaxonAIndex < 0) throw EKestError("Invalid taxon name '" + c.TaxonA);
    }
    if (!c.TaxonB.empty()) {
      c.TaxonBIndex = FindOtuIndex(c.TaxonB);
      if (c.TaxonBIndex < 0) throw EKestError("Invalid taxon name '" + c.TaxonB);
    }
    c.SetNodeId(tree.FindMrca(c.TaxonAIndex, c.TaxonBIndex));
    const std::string label = Trim(c.GetMrcaName());
    // FindMrca gives -1 when there is no common ancestor, and SetInternalNodeLbl throws on a bad
    // index, so the range is tested before the label is written.
    if (!label.empty() && c.NodeId >= 0 && c.NodeId <= tree.NoOfOTUs() - 2)
      tree.SetInternalNodeLbl(c.NodeId, label);
    return;
  }
  if (c.NodeId >= 0 && GetTaxaPairForNode(c.NodeId, a, b)) {
    c.TaxonAIndex = a;
    c.TaxonBIndex = b;
    c.TaxonA = GetOTUName(a);
    c.TaxonB = GetOTUName(b);
  }
}

// A sampling time is sought by TaxonA and only while it has no node. A miss marks it invalid and
// unselected instead of throwing, so callers must look at IsValid, not at the result. Other
// calibrations can still throw.
bool TTreeList::ResolveCalibration(TCalibrationTime& calibration) {
  if (calibration.IsSampleTime) {
    if (calibration.NodeId < 0) {
      calibration.SetNodeId(FindOtuIndex(calibration.TaxonA));
      if (calibration.NodeId < 0) {
        calibration.IsValid = false;
        calibration.IsSelected = false;
      }
    }
    calibration.BindPending = false;
    return true;
  }
  ResolveNodeCalibration(calibration);
  return true;
}

void TTreeList::WriteToFile(TBinaryWriter& file) const {
  const int32_t n = FTrees.empty() ? OTUNames.Count() : GetNoOfOTUs();
  // The count n is written once and governs both the names and the trees. A different number of
  // names would shift every later field for the reader.
  if (!FTrees.empty() && OTUNames.Count() != n)
    throw EKestError(Format("Application Error: the tree list holds %d taxon names for trees of %d taxa",
                            OTUNames.Count(), n));
  // The zeros here and after Information carry no data, but the reader consumes them, so they must
  // stay in place.
  file.WriteInt32(0);
  file.WriteInt32(0);
  file.WriteString(Information.CommaText());
  for (int i = 0; i < 4; ++i) file.WriteInt32(0);
  file.WriteString(FreqName);
  file.WriteString(ValueName);
  file.WriteString(Value2Name);
  file.WriteString(StatsName);
  // Each property has its own bit: a rooted list with branch lengths but no errors or statistics
  // gives 1 + 8 = 9.
  int32_t flags = 0;
  if (GetIsBLen()) flags |= 1;
  if (GetIsSE()) flags |= 2;
  if (GetIsStats()) flags |= 4;
  if (isRooted) flags |= 8;
  file.WriteInt32(flags);
  file.WriteDouble(MaxStats);
  file.WriteInt32(GetCount());
  file.WriteInt32(n);
  for (const std::string& name : OTUNames) file.WriteString(name);
  for (const auto& t : FTrees) t->WriteToFile(file);
  WriteSpeciesNames(file);
}

void TTreeList::ReadFromFile(TBinaryReader& file, int32_t version) {
  Clear();
  try {
    file.ReadInt32();
    file.ReadInt32();
    const std::string info = file.ReadString();
    if (!info.empty()) Information.SetCommaText(info);
    for (int i = 0; i < 4; ++i) file.ReadInt32();
    FreqName = file.ReadString();
    ValueName = file.ReadString();
    Value2Name = file.ReadString();
    StatsName = file.ReadString();
    const int32_t flags = file.ReadInt32();
    isRooted = (flags & 8) != 0;
    MaxStats = file.ReadDouble();
    const int32_t t = file.ReadInt32();
    const int32_t n = file.ReadInt32();
    // A tree needs at least two taxa, while a list without trees may have any count from zero up.
    if (t < 0 || n < 0 || (t > 0 && n < 2))
      throw EKestError(Format("Damaged session data: %d trees of %d taxa", t, n));
    file.CheckCount(n, 4, "number of taxa");
    // Records from 1210 on hold the names as the user had them, underscores and apostrophes included;
    // older ones are cleaned as they always were.
    for (int32_t i = 0; i < n; ++i) {
      SetOTUName(i, file.ReadString());
      if (version < 1210) SetOTUName(i, Cleaned(OTUNames[i]));
    }
    // The smallest tree record: three values and the node pairs.
    file.CheckCount(t, 24 + 8 * static_cast<int64_t>(std::max(n - 1, 0)), "number of trees");
    for (int32_t i = 0; i < t; ++i) {
      // The three low flag bits size the tree's arrays before its record is read; only bit 8
      // belongs to the list itself.
      auto tree = std::make_unique<TTreeData>(n, flags & 1, flags & 2, flags & 4);
      tree->ReadFromFile(file, version);
      if (!Add(std::move(tree)))
        throw EKestError("Damaged session data: the trees of the list do not agree on branch lengths");
    }
    // Sessions before 604 are taken to end without a species block, so reading one there would
    // consume whatever follows.
    if (version >= 604) ReadSpeciesNames(file);
  } catch (...) {
    // A failed read leaves an empty list rather than a partly filled one, and the caller still
    // receives the original exception.
    Clear();
    SpeciesNames.reset();
    throw;
  }
}

void TTreeList::WriteToFile(std::ostream& file) const {
  TBinaryWriter w(file);
  WriteToFile(w);
}

void TTreeList::ReadFromFile(std::istream& file, int32_t version) {
  TBinaryReader r(file);
  ReadFromFile(r, version);
}

// A list without species names writes a count of zero, so the block is present in every record and
// the reader can rely on it.
void TTreeList::WriteSpeciesNames(TBinaryWriter& file) const {
  const int32_t s = SpeciesNames ? SpeciesNames->Count() : 0;
  file.WriteInt32(s);
  for (int32_t i = 0; i < s; ++i) file.WriteString((*SpeciesNames)[i]);
}

void TTreeList::ReadSpeciesNames(TBinaryReader& file) {
  const int32_t s = file.ReadInt32();
  file.CheckCount(s, 4, "number of species names");
  if (s <= 0) return;
  if (!SpeciesNames)
    SpeciesNames = std::make_unique<TStringList>();
  else
    SpeciesNames->Clear();
  for (int32_t i = 0; i < s; ++i) SpeciesNames->Add(file.ReadString());
}

}  // namespace kest
