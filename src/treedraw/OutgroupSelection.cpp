/*
 * Moves taxon names between the ingroup and outgroup lists in place, by a selection or by the
 * lines of a groups file.
 */
#include "treedraw/OutgroupSelection.h"

#include <algorithm>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"

namespace kest {

void MoveSelectedTaxa(std::vector<std::string>& from, const std::vector<bool>& selected,
                      std::vector<std::string>& to) {
  if (from.empty()) return;
  const auto p = static_cast<std::ptrdiff_t>(to.size());
  // Going backwards keeps the indexes still to come valid after an erase. Inserting at the fixed p
  // keeps the order: with A and C selected, C goes in first and A then lands before it.
  for (std::size_t i = from.size(); i-- > 0;) {
    if (i >= selected.size() || !selected[i]) continue;
    to.insert(to.begin() + p, from[i]);
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void ImportOutgroupLines(const std::vector<std::string>& lines, std::vector<std::string>& ingroup,
                         std::vector<std::string>& outgroup) {
  for (const std::string& line : lines) {
    const std::size_t eq = line.find('=');
    // A line without an equals sign has no name and counts as group text.
    std::string name = eq == std::string::npos ? std::string() : line.substr(0, eq);
    const std::string group = eq == std::string::npos ? line : line.substr(eq + 1);
    if (!group.empty() && CompareText(group, "outgroup") != 0) continue;
    CleanTaxonName(name);
    const auto it = std::find(ingroup.begin(), ingroup.end(), name);
    if (it == ingroup.end()) throw EKestError("Unknown taxon name found: " + name);
    outgroup.push_back(name);
    ingroup.erase(it);
  }
}

}  // namespace kest
