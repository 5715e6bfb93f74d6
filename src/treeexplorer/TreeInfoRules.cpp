/*
 * Builds the text lines of the information frame and reads them back cell by cell. The line
 * builders and CleanGeneralInfo produce or tidy a plain list of strings, InfoCellText splits one
 * line per grid row, and InfoSelectedText joins those cells into text for copying. The first "="
 * of a line separates name from value throughout, so builders and readers must keep to it. No
 * state is held between calls.
 */
#include "treeexplorer/TreeInfoRules.h"

#include <algorithm>

#include "core/PascalRtl.h"
#include "core/StringUtils.h"

namespace kest {

std::string InfoNamePart(const std::string& line) {
  const auto eq = line.find('=');
  return eq == std::string::npos ? line : line.substr(0, eq);
}

std::string InfoValuePart(const std::string& line) {
  const auto eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

bool IsInfoHeading(const std::string& line) {
  return line.find('=') == std::string::npos || Trim(InfoNamePart(line)).empty();
}

// A heading puts its whole line in column 0 and a bare line break in the value column; a row
// outside the list gives an empty cell.
std::string InfoCellText(const std::vector<std::string>& lines, int col, int row) {
  if (row == 0) return col == 0 ? "Name" : "Value";
  if (row < 1 || row > static_cast<int>(lines.size())) return {};
  const std::string& line = lines[static_cast<size_t>(row - 1)];
  const bool named = line.find('=') != std::string::npos && !Trim(InfoNamePart(line)).empty();
  std::string text = col == 0 ? (named ? InfoNamePart(line) : line) : (named ? InfoValuePart(line) : "\r\n");
  if (text.empty()) return text;
  // The token is turned back only after the split: "a:::EQUALS:::b=c" shows "a=b" and "c", while
  // replacing it first would cut the line after "a".
  text = ReplaceComparisonWords(StringReplace(text, ":::EQUALS:::", "=", rfReplaceAll));
  if (Trim(text) == "Tamura=Nei model") text = "Tamura-Nei model";
  return text;
}

std::vector<std::string> InfoPairLines(const std::vector<std::string>& names,
                                       const std::vector<std::string>& values, int lastIndex) {
  std::vector<std::string> lines;
  if (lastIndex <= 0) return lines;
  for (int i = 0; i <= lastIndex; ++i) {
    // The lists may be shorter than lastIndex: names {"A"}, no values and lastIndex 1 give "A="
    // and "=".
    const auto at = [i](const std::vector<std::string>& v) {
      return i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : std::string();
    };
    lines.push_back(at(names) + "=" + at(values));
  }
  return lines;
}

std::vector<std::string> BranchInfoLines(const std::vector<std::string>& names,
                                         const std::vector<std::string>& values, int lastIndex,
                                         const std::vector<std::string>& taxa) {
  std::vector<std::string> lines = InfoPairLines(names, values, lastIndex);
  if (taxa.empty()) return lines;
  lines.push_back(Format("%.0n taxa in clade:", static_cast<double>(taxa.size())));
  for (const std::string& t : taxa) lines.push_back("TIP_NAME=" + t);
  return lines;
}

std::vector<std::string> StateInfoLines(const std::vector<std::string>& names,
                                        const std::vector<std::string>& values, int lastIndex) {
  std::vector<std::string> lines = InfoPairLines(names, values, lastIndex);
  while (!lines.empty() && lines.back() == "=") lines.pop_back();
  return lines;
}

void CleanGeneralInfo(std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    *it = Trim(*it);
    if (it->find("===") != std::string::npos) *it = Trim(InfoNamePart(*it));
  }
  // Going from the bottom up, erasing line i leaves the lines still to be checked at their
  // indices. Blank lines count as repeats of each other too.
  for (int i = static_cast<int>(lines.size()) - 1; i > 0; --i)
    for (int j = 0; j < i; ++j)
      if (CompareText(lines[static_cast<size_t>(j)], lines[static_cast<size_t>(i)]) == 0) {
        lines.erase(lines.begin() + i);
        break;
      }
}

std::string InfoSelectedText(const std::vector<std::string>& lines, int top, int left, int bottom,
                             int right) {
  if (top < 0 || left < 0) return {};
  std::string text;
  for (int r = std::max(top, 1); r <= bottom; ++r) {
    std::string line;
    for (int c = left; c <= right; ++c) {
      if (c > left) line += '\t';
      line += InfoCellText(lines, c, r);
    }
    // Trimming the right end removes the tab and line break that a heading's value cell adds, so a
    // copied heading is just its text.
    text += TrimRight(line) + "\r\n";
  }
  return Trim(text);
}

std::string LongestInfoName(const std::vector<std::string>& lines) {
  std::string longest;
  for (const std::string& line : lines) {
    // Headings count as empty names, so a long heading does not affect the result.
    const std::string name = line.find('=') == std::string::npos ? std::string() : InfoNamePart(line);
    if (name.size() > longest.size()) longest = name;
  }
  return longest;
}

}  // namespace kest
