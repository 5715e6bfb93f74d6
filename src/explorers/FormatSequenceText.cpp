/*
 * Trims a piece of sequence text, applies one of merging, cleaning or reverse-complementing as the
 * mode flags decide, and then cuts the result into groups if asked. The grouping flags bring
 * cleaning with them unless merging is set. Text that is blank throughout gives an empty result.
 */
#include "explorers/FormatSequenceText.h"

namespace kest {

namespace {

bool IsControlOrBlank(char c) {
  // Without the cast, bytes above 127 would be negative where char is signed and would be trimmed
  // as blanks.
  return static_cast<unsigned char>(c) <= 32;
}

std::string Trimmed(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && IsControlOrBlank(s[first])) ++first;
  while (last > first && IsControlOrBlank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

bool IsLineBreak(char c) {
  return c == '\n' || c == '\r';
}

// Case is kept, U pairs to A while A gives T, and other characters such as N or a gap pass
// unchanged.
char Complement(char c) {
  switch (c) {
    case 'A':
      return 'T';
    case 'C':
      return 'G';
    case 'G':
      return 'C';
    case 'T':
    case 'U':
      return 'A';
    case 'a':
      return 't';
    case 'c':
      return 'g';
    case 'g':
      return 'c';
    case 't':
    case 'u':
      return 'a';
    default:
      return c;
  }
}

std::string ReverseComplement(const std::string& text) {
  // For "AC", CR, LF, "G" the steps give "G", LF, CR, "CA", then "C", LF, CR, "GT", and after the
  // swap "C", CR, LF, "GT".
  std::string result(text.rbegin(), text.rend());
  for (char& c : result) c = Complement(c);
  // Reversing turned every CR LF into LF CR.
  for (size_t i = 0; i + 1 < result.size(); ++i)
    if (result[i] == '\n' && result[i + 1] == '\r') {
      result[i] = '\r';
      result[++i] = '\n';
    }
  return result;
}

std::string Grouped(const std::string& text, int size) {
  std::string result;
  result.reserve(text.size() + text.size() / size + 1);
  int count = 0;
  for (char c : text) {
    result += c;
    // Line breaks are copied but not counted. "ACGTAC" in threes becomes "ACG TAC ", with a blank
    // after the last complete group too.
    if (!IsLineBreak(c) && ++count % size == 0) result += ' ';
  }
  return result;
}

}  // namespace

std::string FormatSequenceText(const std::string& text, int mode) {
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty()) return {};
  std::string result;
  result.reserve(trimmed.size());
  if (mode & stmMerge) {
    for (char c : trimmed)
      if (!IsLineBreak(c)) result += c;
  } else if (mode & (stmClean | stmGroupBy3 | stmGroupBy10)) {
    for (char c : trimmed)
      if (c != ' ' && c != ',' && c != '\t' && !(c >= '0' && c <= '9')) result += c;
  } else if (mode & stmReverseComplement) {
    result = ReverseComplement(trimmed);
  } else {
    result = trimmed;
  }
  // Cleaning can leave a line break at either end, as when the first line held only a number, so
  // the text is trimmed again before grouping.
  if (mode & stmGroupBy3) return Grouped(Trimmed(result), 3);
  if (mode & stmGroupBy10) return Grouped(Trimmed(result), 10);
  return result;
}

}  // namespace kest
