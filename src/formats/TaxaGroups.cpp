/*
 * Turns group-file lines into taxon assignments and taxa back into such lines, and holds small
 * helpers for naming a new group and storing a taxon's position.
 */
#include "formats/TaxaGroups.h"

#include "core/LongintList.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"
#include "data/OtuInfo.h"

namespace kest {

std::vector<TGroupAssignment> ParseGroupFileLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& l : lines)
    if (!Trim(l).empty()) kept.push_back(l);
  // The name part of each line, as a name=value list holds it.
  std::vector<std::string> names;
  names.reserve(kept.size());
  for (const std::string& l : kept) {
    const auto eq = l.find('=');
    names.push_back(eq == std::string::npos ? std::string() : l.substr(0, eq));
  }
  std::vector<TGroupAssignment> result;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (names[i].empty()) continue;
    const std::string key = Trim(names[i]);
    std::string group;
    // The first matching line wins: "A=x" and then "a=y" give two results, both with group x. For
    // "A =x" the untrimmed name differs from the key, and the group stays empty.
    for (std::size_t j = 0; j < kept.size(); ++j)
      if (!names[j].empty() && SameText(names[j], key)) {
        group = kept[j].substr(kept[j].find('=') + 1);
        break;
      }
    TGroupAssignment a;
    a.Name = key;
    a.Group = Trim(group);
    CleanTaxonName(a.Name);
    CleanTaxonName(a.Group);
    // Tested again after trimming and cleaning, as a name of blanks alone gets past the test
    // above.
    if (a.Name.empty()) continue;
    a.Outgroup = SameText(a.Group, "outgroup");
    result.push_back(std::move(a));
  }
  return result;
}

std::vector<std::string> GroupExportLines(const TAllOtuInfo& taxa) {
  std::vector<std::string> lines;
  for (int32_t i = 0; i < taxa.Count(); ++i) {
    const TOtuInfo* o = taxa.GetInfo(i);
    if (!o || o->GetGpName().empty()) continue;
    std::string line = o->Name + "=" + o->GetGpName();
    for (char& c : line)
      if (c == ' ') c = '_';
    lines.push_back(line);
  }
  return lines;
}

std::string NextNewGroupName(const std::function<bool(const std::string&)>& taken) {
  for (int n = 1;; ++n) {
    const std::string name = "New Group " + std::to_string(n);
    if (!taken(name)) return name;
  }
}

void SetTaxonPosition(TLongintList& order, int32_t id, int32_t position) {
  // A negative id is ignored. An order with 2 entries and id 4 first gets three entries of -1,
  // then entry 4 is set.
  if (id < 0) return;
  while (order.Count() <= id) order.Add(-1);
  order.SetValue(id, position);
}

}  // namespace kest
