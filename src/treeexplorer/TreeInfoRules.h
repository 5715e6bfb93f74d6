#pragma once
// The lines of the tree information frame: "name=value" pairs, headings without a name, "TIP_NAME=" rows of
// a clade's taxa, and what each cell of a tab shows and copies.
#include <string>
#include <vector>

namespace kest {

// Text before and after the first "="; the whole line and nothing for a line without one.
std::string InfoNamePart(const std::string& line);
std::string InfoValuePart(const std::string& line);
// A line whose name part is blank after trimming.
bool IsInfoHeading(const std::string& line);
// Row 0 is the header ("Name", "Value"); row r shows line r - 1.
std::string InfoCellText(const std::vector<std::string>& lines, int col, int row);

// Pairs 0 to lastIndex, or none when lastIndex is not above 0.
std::vector<std::string> InfoPairLines(const std::vector<std::string>& names,
                                       const std::vector<std::string>& values, int lastIndex);
// The pairs, then "%.0n taxa in clade:" and one "TIP_NAME=" line per taxon.
std::vector<std::string> BranchInfoLines(const std::vector<std::string>& names,
                                         const std::vector<std::string>& values, int lastIndex,
                                         const std::vector<std::string>& taxa);
// The pairs without the empty pairs ("=") at their end.
std::vector<std::string> StateInfoLines(const std::vector<std::string>& names,
                                        const std::vector<std::string>& values, int lastIndex);
// Lines holding "===" become headings of their name; repeats (letter case ignored) go, the first stays.
void CleanGeneralInfo(std::vector<std::string>& lines);

// Rows top..bottom (grid rows, 1 for the first line) and columns left..right of the selection as text.
std::string InfoSelectedText(const std::vector<std::string>& lines, int top, int left, int bottom, int right);
// The longest name part of the pairs (a later one only replaces a strictly shorter one).
std::string LongestInfoName(const std::vector<std::string>& lines);

}  // namespace kest
