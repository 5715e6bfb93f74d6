#pragma once
// The rules of the outgroup dialog: moving selected names between the two lists, and reading a groups
// file ("name=group" lines; an empty group or "outgroup" in any case marks the outgroup).
#include <string>
#include <vector>

namespace kest {

// Moves the selected names of from (selected[i] for from[i]) after the existing names of to, in their
// order in from.
void MoveSelectedTaxa(std::vector<std::string>& from, const std::vector<bool>& selected,
                      std::vector<std::string>& to);
// Moves each outgroup name of the file's lines from ingroup to outgroup. A name not in the ingroup (looked
// up exactly) raises "Unknown taxon name found: " with the name; names moved before it stay moved.
void ImportOutgroupLines(const std::vector<std::string>& lines, std::vector<std::string>& ingroup,
                         std::vector<std::string>& outgroup);

}  // namespace kest
