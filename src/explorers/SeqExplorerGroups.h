#pragma once
// The sequence data explorer's group commands over the taxa list: choosing taxa by group, group filters,
// the typed row range and naming a group. They change the taxa only; the window rebuilds its rows.
#include <cstdint>
#include <string>
#include <vector>

#include "data/D_InputSeqData.h"

namespace kest {

class TAllOtuInfo;
class TOtuInfo;

// Selects exactly the taxa of the n largest groups. Names are counted as written (two spellings that differ
// in letter case are two groups); equal sizes rank the name later in the alphabet first.
void SelectLargestGroups(TAllOtuInfo& taxa, int32_t n);
// Keeps the first selected taxon of each group (ignoring case) selected.
void SelectOneFromEachGroup(TAllOtuInfo& taxa);
// Of each group with a selected taxon, selects only the first completely dated one of its list (lists as
// GetGroupMembers orders them); a group without a complete date loses all.
void SelectEarliestDatedInGroups(const TGroupMembersMap& groups);
// Unselects the taxa of groups listed with fewer than minimum taxa (looked up ignoring case).
void UnselectSmallGroups(TAllOtuInfo& taxa, int32_t minimum, const TGroupCountMap& sizes);
// Unselects taxa without a group; the first taxon stays selected when none else would.
void UnselectUngrouped(TAllOtuInfo& taxa);

// A whole number of at least 1, as the count prompts accept.
bool ParseCountAnswer(const std::string& text, int32_t& value);
// "5" or "2-7" (1-based, first <= last <= taxa). The text before the dash is taken untrimmed.
bool ParseRowRange(const std::string& text, int32_t taxa, int32_t& first, int32_t& last);
extern const char* const kInvalidRowRangeWarning;

// Names the taxon's group; "outgroup" in any case marks it as outgroup, any other name clears the mark.
void SetTaxonGroup(TOtuInfo& taxon, const std::string& name);
// Distinct non-empty trimmed group names in case-insensitive order, as the group popup lists them.
std::vector<std::string> GroupPopupNames(const TAllOtuInfo& taxa);

}  // namespace kest
