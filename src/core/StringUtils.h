#pragma once
// General text routines: splitting, tests on texts, cleaning of multi-line texts, rewritings, a fixed-width
// number format that refuses NaN, the font-picker script of HTML option pages, two sort comparators and the
// small counted-string and key/value records.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "core/StringList.h"

namespace kest {

// A string with a number given at creation and an occurrence counter.
class TStringCount {
 public:
  TStringCount(const std::string& text, int32_t number) : Text(text), Number(number) {}
  void Increment() { ++Count; }
  std::string Text;
  int32_t Number = 0;
  int32_t Count = 0;
};

// One site pattern (the characters of an alignment column) with where it first occurs and how often.
class TSitePatternFrequency : public TStringCount {
 public:
  TSitePatternFrequency(const std::string& pattern, int32_t number) : TStringCount(pattern, number) {}
  void CopyFrom(const TSitePatternFrequency& other);
  std::unique_ptr<TSitePatternFrequency> Clone() const;
};

class TStringMap {
 public:
  TStringMap(const std::string& key, const std::string& value) : Key(key), Value(value) {}
  std::string Key;
  std::string Value;
};

// Splitting.
TStringList SplitOnChar(const std::string& text, char separator, bool dropEmpty);
// Trimmed pieces; runs of separators count as one; with merge, white space separates too and the text is
// trimmed first. False when the split failed (the list keeps what was added).
bool SplitOnDelimiter(const std::string& text, char delimiter, TStringList& list, bool merge);
void SplitOnWhiteSpace(const std::string& text, TStringList& list);
TStringList SplitOnWhiteSpace(const std::string& text);
// Words separated by white space outside single or double quotes; quote characters are dropped.
TStringList SplitRespectingQuotes(const std::string& text);

// Tests.
bool IsWhiteSpace(const std::string& text);  // a blank, a tab, CR LF, LF or CR
bool StartsWithText(const std::string& text, const std::string& prefix);
bool ContainsTextIgnoreCase(const std::string& text, const std::string& part);
int IndexOfText(const std::string& text, const std::vector<std::string>& items);

// Multi-line texts; results are string-list texts (CR LF after every line).
std::string DistinctLines(const std::string& text);
std::string RemoveEmptyLines(const std::string& text);
std::string CollapseEmptyLines(const std::string& text);
std::string LongestLine(const TStringList& list);
int LongestLineLength(const TStringList& list);

// Rewriting.
std::string ReplaceComparisonWords(const std::string& text);
// Appends the code point in UTF-8; one beyond U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& text, unsigned long codePoint);
std::string EscapeRegexChars(const std::string& text);
std::string AbbreviateGenus(const std::string& name);
std::string AbbreviateMiddle(const std::string& text, int length);
std::string TrimTrailingZeros(const std::string& numberText);

// The value right-aligned in the width with the decimals; a value that would print as zero comes out in
// exponent form. NaN gives "NAN" when allowed, else raises "A calculated value is NAN (Not a Number)".
std::string FloatToFixedWidthStr(Extended value, int decimals, int width, bool nanAllowed = false);

// The JavaScript call that turns the page element into a font picker offering the given screen fonts
// (names that are empty or start with "@" are left out).
std::string FontPickerScript(const std::string& elementId, const std::vector<std::string>& screenFonts);

// Sort comparators: most frequent first; lines with the greater character at their first difference first.
int CompareStringCountsDescending(const TStringCount& a, const TStringCount& b);
int CompareLinesByFirstDifference(const TStringList& list, int index1, int index2);

}  // namespace kest
