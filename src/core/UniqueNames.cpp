/*
 * Tells repeated names apart by a number in brackets and words the warnings about changed names.
 * MakeNamesDistinct does the renaming and reports the positions. The other forms run it on
 * lower-case keys or on names read from a file, and use those positions to carry over suffixes or
 * to cite lines.
 */
#include "core/UniqueNames.h"

#include <unordered_map>
#include <unordered_set>

#include "core/PascalRtl.h"

namespace kest {

std::string CutUtf8(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Since the text is longer than maxBytes, text[end] exists. With "aé" (bytes 61 C3 A9) and 2,
  // text[2] continues a character, so the cut moves back to 1 and leaves "a".
  std::size_t end = maxBytes;
  // Back to the first byte of the character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::vector<std::size_t> MakeNamesDistinct(std::vector<std::string>& names, std::size_t maxBytes) {
  // Holds later names too, so that no suffix takes one of them: "A", "A", "A(2)" becomes "A",
  // "A(3)", "A(2)".
  std::unordered_set<std::string> taken(names.begin(), names.end());
  std::unordered_set<std::string> seen;
  std::vector<std::size_t> renamed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (seen.insert(names[i]).second) continue;
    for (int k = 2;; ++k) {
      const std::string suffix = "(" + std::to_string(k) + ")";
      // Cut anew for each k, as the suffix grows: "abcdef" within 5 bytes gives "ab(2)", and at k
      // = 10 only one byte of the name is left.
      const std::string base =
          maxBytes > suffix.size() ? CutUtf8(names[i], maxBytes - suffix.size()) : names[i];
      const std::string candidate = base + suffix;
      if (taken.count(candidate)) continue;
      names[i] = candidate;
      taken.insert(candidate);
      seen.insert(candidate);
      renamed.push_back(i);
      break;
    }
  }
  return renamed;
}

std::vector<std::size_t> MakeNamesDistinctIgnoringCase(std::vector<std::string>& names) {
  std::vector<std::string> keys(names.size());
  for (std::size_t k = 0; k < names.size(); ++k) keys[k] = LowerCase(names[k]);
  // Without a length limit, as the suffix is read from behind the name's own length. This needs
  // LowerCase to keep the number of bytes.
  const std::vector<std::size_t> renamed = MakeNamesDistinct(keys);
  // The suffix is all a key gains.
  for (std::size_t k : renamed) names[k] += keys[k].substr(names[k].size());
  return renamed;
}

std::string NamesWrittenOtherwise(const std::vector<std::string>& names,
                                  const std::vector<std::string>& written) {
  std::string changed;
  for (std::size_t i = 0; i < names.size() && i < written.size(); ++i)
    if (written[i] != names[i]) changed += "\n\"" + names[i] + "\" is written as \"" + written[i] + "\"";
  return changed;
}

std::vector<std::string> MakeReadNamesDistinct(std::vector<std::string>& names,
                                               const std::vector<int64_t>& lines) {
  const std::vector<std::string> asWritten = names;
  std::unordered_map<std::string, int64_t> firstLine;
  // emplace keeps the first entry, so a third repeat is also reported against the line where the
  // name first stood. lines must be at least as long as names.
  for (std::size_t k = 0; k < asWritten.size(); ++k) firstLine.emplace(asWritten[k], lines[k]);
  std::vector<std::string> warnings;
  for (std::size_t k : MakeNamesDistinct(names))
    warnings.push_back("The names on lines " + std::to_string(firstLine[asWritten[k]]) + " and " +
                       std::to_string(lines[k]) + " are both \"" + asWritten[k] +
                       "\" as the file writes them; the second is read as \"" + names[k] + "\".");
  return warnings;
}

}  // namespace kest
