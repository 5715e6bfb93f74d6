/*
 * Sets the used flags of taxa by their group names and parses the numbers and ranges typed for
 * that. The functions keep no state and call no order; each reads group names afresh from the taxa
 * or from the maps passed in. The selection functions that receive the whole taxa list mark it
 * dirty when done, while SelectEarliestDatedInGroups and SetTaxonGroup see only taxa and leave
 * that flag alone.
 */
#include "explorers/SeqExplorerGroups.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/PascalRtl.h"
#include "data/OtuInfo.h"

namespace kest {

namespace {

// Names that CompareText finds equal count as one key, so a set with this order refuses "apes"
// after "Apes".
struct TCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

}  // namespace

const char* const kInvalidRowRangeWarning =
    "Invalid row or range.  \r\n\r\nFor a single row, type the row number (listed next to the taxa "
    "name).\r\nFor a range, type the first row, a dash (-), then the end row.";

void SelectLargestGroups(TAllOtuInfo& taxa, int32_t n) {
  std::map<std::string, int32_t> sizes;
  for (const auto& o : taxa.OtuList)
    if (o && !o->GetGpName().empty()) ++sizes[o->GetGpName()];
  std::vector<TGroupCount> ranked;
  for (const auto& [name, count] : sizes) {
    ranked.emplace_back(name);
    ranked.back().Count = count;
  }
  // The map yields names in byte order, and the stable sort keeps that order wherever
  // CompareGroupCounts gives 0.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const TGroupCount& a, const TGroupCount& b) { return CompareGroupCounts(a, b) < 0; });
  std::unordered_set<std::string> chosen;
  // Comparing as signed numbers makes a negative n choose nothing; an n above the number of groups
  // chooses them all.
  for (std::size_t i = 0; i < ranked.size() && static_cast<int64_t>(i) < n; ++i)
    chosen.insert(ranked[i].GroupName);
  for (auto& o : taxa.OtuList)
    if (o) o->IsUsed = !o->GetGpName().empty() && chosen.count(o->GetGpName()) > 0;
  taxa.IsDirty = true;
}

void SelectOneFromEachGroup(TAllOtuInfo& taxa) {
  std::set<std::string, TCaseLess> seen;
  for (auto& o : taxa.OtuList) {
    if (!o || !o->IsUsed) continue;
    const std::string name = Trim(o->GetGpName());
    if (name.empty()) continue;
    // insert reports false for a name already seen: of used taxa in groups A, a, B the second is
    // unselected. Unused taxa are skipped above, so they do not claim a group.
    if (!seen.insert(name).second) o->IsUsed = false;
  }
  taxa.IsDirty = true;
}

void SelectEarliestDatedInGroups(const TGroupMembersMap& groups) {
  for (const auto& [name, members] : groups) {
    // This test must come before the loop below, which overwrites the flags it reads.
    if (std::none_of(members.begin(), members.end(), [](const TOtuInfo* o) { return o->IsUsed; })) continue;
    bool found = false;
    for (TOtuInfo* o : members) {
      const bool pick = !found && o->HasCompleteDate();
      o->IsUsed = pick;
      found = found || pick;
    }
  }
}

void UnselectSmallGroups(TAllOtuInfo& taxa, int32_t minimum, const TGroupCountMap& sizes) {
  std::unordered_map<std::string, int32_t> byUpper;
  for (const auto& [name, c] : sizes)
    if (c) byUpper[UpperCase(c->GroupName)] = c->Count;
  for (auto& o : taxa.OtuList) {
    if (!o || o->GetGpName().empty()) continue;
    const auto it = byUpper.find(UpperCase(o->GetGpName()));
    // A group missing from sizes is left as it is; with minimum 3 a group of 3 stays and one of 2
    // goes.
    if (it != byUpper.end() && it->second < minimum) o->IsUsed = false;
  }
  taxa.IsDirty = true;
}

void UnselectUngrouped(TAllOtuInfo& taxa) {
  for (auto& o : taxa.OtuList)
    if (o && Trim(o->GetGpName()).empty()) o->IsUsed = false;
  if (taxa.NoOfSelOtus() == 0 && taxa.Count() > 0 && taxa.OtuList.front())
    taxa.OtuList.front()->IsUsed = true;
  taxa.IsDirty = true;
}

bool ParseCountAnswer(const std::string& text, int32_t& value) {
  return TryStrToInt(text, value) && value >= 1;
}

bool ParseRowRange(const std::string& text, int32_t taxa, int32_t& first, int32_t& last) {
  const std::string t = Trim(text);
  const std::size_t dash = t.find('-');
  // Without a dash find gives npos and substr takes the whole text. "2-7-9" fails below because
  // "7-9" is no number.
  if (!TryStrToInt(t.substr(0, dash), first)) return false;
  if (dash == std::string::npos)
    last = first;
  else if (!TryStrToInt(Trim(t.substr(dash + 1)), last))
    return false;
  // first and last may already be written when this returns false, so callers must use them only
  // on success.
  return first >= 1 && first <= last && last <= taxa;
}

void SetTaxonGroup(TOtuInfo& taxon, const std::string& name) {
  taxon.SetGpName(name);
  taxon.IsOutgroup = SameText(name, "outgroup");
}

std::vector<std::string> GroupPopupNames(const TAllOtuInfo& taxa) {
  std::vector<std::string> names;
  for (const auto& o : taxa.OtuList) {
    if (!o) continue;
    const std::string name = Trim(o->GetGpName());
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  // Duplicates were dropped by exact spelling, so "Apes" and "apes" both stay and keep their order
  // of appearance.
  std::stable_sort(names.begin(), names.end(), TCaseLess());
  return names;
}

}  // namespace kest
