#pragma once
// The rules of the taxa-and-groups window that do not depend on a window: reading and writing group files,
// the name of a new group, and the taxa order the explorers keep.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kest {

class TAllOtuInfo;
class TLongintList;

// One line of a group file as it applies to a taxon.
struct TGroupAssignment {
  std::string Name;   // cleaned; matched to taxa ignoring case
  std::string Group;  // cleaned; empty takes the taxon out of its group
  bool Outgroup = false;
};

// Lines "name=group": blank lines dropped; a line's group is the value of the first line whose name part
// (before its first "=", untrimmed) equals its trimmed name, ignoring case, so a blank before "=" leaves
// the taxon without a group and a taxon named twice takes its first group; names and groups are cleaned as
// taxon names (underscores become blanks). Lines without a name are left out.
std::vector<TGroupAssignment> ParseGroupFileLines(const std::vector<std::string>& lines);
// "name=group" for every taxon with a group, in collection order, with every blank as an underscore.
std::vector<std::string> GroupExportLines(const TAllOtuInfo& taxa);
// "New Group " and the smallest number from 1 that taken() refuses.
std::string NextNewGroupName(const std::function<bool(const std::string&)>& taken);
// Stores the position of the taxon with that id, growing the order list with -1 as needed.
void SetTaxonPosition(TLongintList& order, int32_t id, int32_t position);

}  // namespace kest
