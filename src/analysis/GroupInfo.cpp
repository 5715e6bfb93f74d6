/*
 * Keeps outgroup membership in step across three places: the marks in a tree list, the flag and
 * group name of each taxon record, and the name=group lines. Queries by index prefer the tree list
 * when it has taxa and fall back on the records. Setters write to whichever of the places are
 * present, and "=outgroup" lines that are still owed are added when GetGroupNames refreshes them.
 * Tree list and records are matched by index in some methods and by name in others, so both should
 * hold the taxa in the same order.
 */
#include "analysis/GroupInfo.h"

#include "analysis/AnalysisInfoParts.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

std::string Normalized(std::string name) {
  NormalizeTaxonName(name);
  return name;
}

// Both sides are normalised before the comparison, so a line and a taxon match even if just one of
// them was already in normal form.
bool SameTaxonName(const std::string& a, const std::string& b) {
  return SameText(Normalized(a), Normalized(b));
}

}  // namespace

bool IsOutgroupGroupName(const std::string& group) {
  return SameText(Trim(group), "outgroup");
}

TGroupInfo::TGroupInfo(TTreeList* treeList) : TreeList(treeList) {}

// Defined here because the header merely forward-declares TTreeList, and the unique_ptr needs the
// complete type to delete it.
TGroupInfo::~TGroupInfo() = default;

// Trees are copied but the taxa records are shared: afterwards both infos point to the same
// vector, so a record changed through one is seen through the other. An existing tree list is
// overwritten in place, even when it belongs to the caller.
void TGroupInfo::Assign(const TGroupInfo& source) {
  if (this == &source) return;
  if (source.TreeList) {
    if (!TreeList) {
      FOwnedTreeList = std::make_unique<TTreeList>();
      TreeList = FOwnedTreeList.get();
    }
    TreeList->Assign(*source.TreeList);
  } else {
    TreeList = nullptr;
    FOwnedTreeList.reset();
  }
  GroupNames = source.GroupNames;
  OtuInfos = source.OtuInfos;
}

void TGroupInfo::SetTreeList(TTreeList* list) {
  if (list == TreeList) return;
  TreeList = list;
  // FOwnedTreeList is either empty or the very list TreeList points to. Switching to another list
  // therefore frees the owned one, and pointers obtained earlier from GetTreeList must not be used
  // after that.
  if (FOwnedTreeList.get() != list) FOwnedTreeList.reset();
}

bool TGroupInfo::TreeListHasTaxa() const {
  return TreeList && TreeList->NoOfOTUs() > 0;
}

int TGroupInfo::TaxaCount() const {
  return OtuInfos ? static_cast<int>(OtuInfos->size()) : 0;
}

// With 5 taxa in the tree list and 8 records the count is 5; the records decide once the tree list
// is absent or has no taxa.
int TGroupInfo::Count() const {
  if (TreeListHasTaxa()) return TreeList->NoOfOTUs();
  return TaxaCount();
}

// The index must lie in 0 to Count() - 1, as it isn't checked here. A null record gives an empty
// name.
std::string TGroupInfo::TaxonName(int index) const {
  if (TreeListHasTaxa()) return TreeList->GetOTUName(index);
  const TOtuInfo* otu = (*OtuInfos)[static_cast<size_t>(index)];
  return otu ? AnalysisInfoParts().OtuName(*otu) : std::string();
}

// The first tree answers for the whole list. An index outside the tree list's taxa is tried
// against the records, and one outside both gives false.
bool TGroupInfo::IsOutgroupMember(int index) const {
  if (TreeListHasTaxa() && index >= 0 && index < TreeList->NoOfOTUs())
    return (*TreeList)[0].GetIsOutgroupMember(index);
  if (index >= 0 && index < TaxaCount()) {
    const TOtuInfo* otu = (*OtuInfos)[static_cast<size_t>(index)];
    return otu && AnalysisInfoParts().OtuIsOutgroup(*otu);
  }
  return false;
}

std::vector<bool> TGroupInfo::GetOutgroupFlags() const {
  std::vector<bool> flags(static_cast<size_t>(Count()));
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = IsOutgroupMember(static_cast<int>(i));
  return flags;
}

void TGroupInfo::SplitIngroupOutgroup(TStringList& ingroup, TStringList& outgroup) const {
  ingroup.Clear();
  outgroup.Clear();
  const int n = Count();
  for (int i = 0; i < n; ++i) (IsOutgroupMember(i) ? outgroup : ingroup).Add(TaxonName(i));
}

int TGroupInfo::FindLine(const std::string& name) const {
  for (int i = 0; i < GroupNames.Count(); ++i)
    if (SameTaxonName(GroupNames.Names(i), name)) return i;
  return -1;
}

TOtuInfo* TGroupInfo::FindTaxon(const std::string& name) const {
  if (!OtuInfos) return nullptr;
  const std::string wanted = Normalized(name);
  for (TOtuInfo* otu : *OtuInfos)
    if (otu && SameText(AnalysisInfoParts().OtuName(*otu), wanted)) return otu;
  return nullptr;
}

// Setting the flag adds no line here; RefreshOutgroupLines does that later. Clearing it must
// delete the line at once, because the refresh adds lines for members but doesn't remove those of
// former members.
void TGroupInfo::SetOutgroupMember(int index, bool flag) {
  std::string name;
  if (TreeListHasTaxa() && index >= 0 && index < TreeList->NoOfOTUs()) {
    TreeList->SetOutgroupMember(index, flag);
    name = TreeList->GetOTUName(index);
  }
  if (index >= 0 && index < TaxaCount()) {
    if (TOtuInfo* otu = (*OtuInfos)[static_cast<size_t>(index)]) {
      const IAnalysisInfoParts& parts = AnalysisInfoParts();
      parts.SetOtuIsOutgroup(*otu, flag);
      if (flag)
        parts.SetOtuGroupName(*otu, "outgroup");
      else if (IsOutgroupGroupName(parts.OtuGroupName(*otu)))
        parts.SetOtuGroupName(*otu, "");
      if (name.empty()) name = parts.OtuName(*otu);
    }
  }
  if (!flag && !name.empty()) {
    const int line = FindLine(name);
    if (line >= 0 && IsOutgroupGroupName(GroupNames.ValueFromIndex(line))) GroupNames.Delete(line);
  }
}

// A member's existing line is rewritten, so "A=mammals" becomes "A=outgroup" instead of A getting
// a second line.
void TGroupInfo::RefreshOutgroupLines() {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    if (!IsOutgroupMember(i)) continue;
    const std::string name = TaxonName(i);
    const int line = FindLine(name);
    if (line >= 0)
      GroupNames.SetStrings(line, name + "=outgroup");
    else
      GroupNames.Add(name + "=outgroup");
  }
  // Runs backwards because a deletion shifts the lines after it; going forwards would skip the
  // line that moves into the gap.
  for (int i = GroupNames.Count() - 1; i >= 0; --i)
    if (Trim(GroupNames.ValueFromIndex(i)).empty()) GroupNames.Delete(i);
}

const TStringList& TGroupInfo::GetGroupNames() {
  RefreshOutgroupLines();
  return GroupNames;
}

void TGroupInfo::MarkTreeOutgroup(const TStringList& names) {
  if (TreeList && TreeList->Count() > 0 && TreeList->OTUNames.Count() > 0) TreeList->MarkOutgroupOtus(names);
}

// An empty list is refused before anything changes. Names without a record are passed over, and
// the tree list receives just the outgroup names.
void TGroupInfo::SetGroupNames(const TStringList& list) {
  if (list.Count() == 0) throw EKestError("Cannot set group names from empty list");
  GroupNames = list;
  if (OtuInfos) {
    const IAnalysisInfoParts& parts = AnalysisInfoParts();
    for (int i = 0; i < list.Count(); ++i)
      if (TOtuInfo* otu = FindTaxon(list.Names(i))) {
        const std::string group = Normalized(list.ValueFromIndex(i));
        parts.SetOtuGroupName(*otu, group);
        parts.SetOtuIsOutgroup(*otu, IsOutgroupGroupName(group));
      }
  }
  TStringList outgroup;
  for (int i = 0; i < list.Count(); ++i)
    if (IsOutgroupGroupName(list.ValueFromIndex(i))) outgroup.Add(Normalized(list.Names(i)));
  MarkTreeOutgroup(outgroup);
}

void TGroupInfo::SetOutgroupByNames(const TStringList& names) {
  ClearOutgroup();
  if (names.Count() == 0) return;
  GroupNames = names;
  MarkTreeOutgroup(names);
  if (!OtuInfos) return;
  const IAnalysisInfoParts& parts = AnalysisInfoParts();
  for (const std::string& name : names)
    if (TOtuInfo* otu = FindTaxon(name)) {
      parts.SetOtuIsOutgroup(*otu, true);
      parts.SetOtuGroupName(*otu, "outgroup");
    }
}

// Groups other than the outgroup survive in both records and lines.
void TGroupInfo::ClearOutgroup() {
  if (TreeList) TreeList->ClearOutgroup();
  if (OtuInfos) {
    const IAnalysisInfoParts& parts = AnalysisInfoParts();
    for (TOtuInfo* otu : *OtuInfos) {
      if (!otu) continue;
      parts.SetOtuIsOutgroup(*otu, false);
      if (IsOutgroupGroupName(parts.OtuGroupName(*otu))) parts.SetOtuGroupName(*otu, "");
    }
  }
  for (int i = GroupNames.Count() - 1; i >= 0; --i)
    if (IsOutgroupGroupName(GroupNames.ValueFromIndex(i))) GroupNames.Delete(i);
}

// Here the records are the source: tree marks and lines are rebuilt from them, which drops the
// lines of other groups. Without a tree list nothing changes.
void TGroupInfo::ApplyOutgroupToTreeList() {
  if (!TreeList) return;
  TreeList->ClearOutgroup();
  GroupNames.Clear();
  if (!OtuInfos) return;
  const IAnalysisInfoParts& parts = AnalysisInfoParts();
  for (size_t i = 0; i < OtuInfos->size(); ++i) {
    const TOtuInfo* otu = (*OtuInfos)[i];
    if (!otu) continue;
    const bool flag = parts.OtuIsOutgroup(*otu);
    if (static_cast<int>(i) < TreeList->NoOfOTUs()) TreeList->SetOutgroupMember(static_cast<int>(i), flag);
    if (flag) GroupNames.Add(parts.OtuName(*otu) + "=outgroup");
  }
}

// Without a tree list the lines are taken unchecked. Otherwise each line must name one of its
// taxa, whatever its group. The taxa records aren't updated.
void TGroupInfo::LoadFromFile(const std::string& fileName) {
  GroupNames.LoadFromFile(fileName);
  if (!TreeList) return;
  TreeList->ClearOutgroup();
  for (int i = 0; i < GroupNames.Count(); ++i) {
    const std::string name = Normalized(GroupNames.Names(i));
    int index = -1;
    for (int t = 0; t < TreeList->OTUNames.Count() && index < 0; ++t)
      if (SameText(Normalized(TreeList->OTUNames[t]), name)) index = t;
    if (index < 0 || name.empty()) throw EKestError("invalid taxon name in groups file");
    if (IsOutgroupGroupName(GroupNames.ValueFromIndex(i))) TreeList->SetOutgroupMember(index, true);
  }
}

}  // namespace kest
