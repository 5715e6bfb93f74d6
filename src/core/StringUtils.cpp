/*
 * Cuts texts into string lists, cleans multi-line texts line by line, and rewrites or formats
 * single values for display and scripts. The splitters that fill a caller's list clear it before
 * they read the text, so the text must not be a line of that same list. The line cleaners share
 * one path: SetText cuts the text, a loop trims and picks lines into a second list, and Text joins
 * them again.
 */
#include "core/StringUtils.h"

#include <cmath>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"

namespace kest {

namespace {

bool IsWhiteChar(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

void TSitePatternFrequency::CopyFrom(const TSitePatternFrequency& other) {
  Text = other.Text;
  Count = other.Count;
  Number = other.Number;
}

// The constructor leaves Count at zero; CopyFrom then brings the count over, so a field added to
// the class must be added there to reach clones.
std::unique_ptr<TSitePatternFrequency> TSitePatternFrequency::Clone() const {
  auto copy = std::make_unique<TSitePatternFrequency>(Text, Number);
  copy->CopyFrom(*this);
  return copy;
}

// The piece after the last separator is added too, so without dropEmpty an empty text gives one
// empty line and "a," gives "a" and "".
TStringList SplitOnChar(const std::string& text, char separator, bool dropEmpty) {
  TStringList list;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    const std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    // Trim serves the test alone: a blank piece is dropped, but a kept piece retains its outer
    // blanks.
    if (!dropEmpty || !Trim(piece).empty()) list.Add(piece);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return list;
}

bool SplitOnDelimiter(const std::string& text, char delimiter, TStringList& list, bool merge) {
  try {
    list.Clear();
    const std::string s = merge ? Trim(text) : text;
    const auto isSeparator = [&](char c) { return c == delimiter || (merge && IsWhiteChar(c)); };
    // The signed type matters for an empty text, where last becomes -1 and the loop is skipped.
    const int last = static_cast<int>(s.size()) - 1;  // the last character never separates
    int start = 0, pos = 0;
    while (pos < last) {
      if (!isSeparator(s[pos])) {
        ++pos;
        continue;
      }
      // For "a,, b" the first comma ends "a", the inner loop passes the second, and start lands on
      // the blank, which the final Trim removes.
      list.Add(Trim(std::string_view(s).substr(start, pos - start)));
      while (pos < last && isSeparator(s[pos])) ++pos;
      start = pos;
    }
    const std::string rest = Trim(std::string_view(s).substr(start));
    // Without merge an empty text still yields one empty entry; with merge it yields none.
    if (!(merge && rest.empty())) list.Add(rest);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void SplitOnWhiteSpace(const std::string& text, TStringList& list) {
  list.Clear();
  const std::string s = Trim(text);
  std::string word;
  for (char c : s) {
    if (IsWhiteChar(c)) {
      // The test on word keeps a run of white space from adding empty entries.
      if (!word.empty()) list.Add(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) list.Add(word);
}

TStringList SplitOnWhiteSpace(const std::string& text) {
  TStringList list;
  SplitOnWhiteSpace(text, list);
  return list;
}

// Quotes toggle a state and may stand inside a word: a"b c"d gives the single word ab cd. An empty
// pair of quotes adds no word.
TStringList SplitRespectingQuotes(const std::string& text) {
  TStringList list;
  const std::string s = Trim(text);
  std::string word;
  bool inSingle = false, inDouble = false;
  for (char c : s) {
    if (c == '\'') {
      inSingle = !inSingle;
    } else if (c == '"') {
      inDouble = !inDouble;
    } else if (inSingle || inDouble) {
      word.push_back(c);
    } else if (IsWhiteChar(c)) {
      if (!word.empty()) list.Add(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) list.Add(word);
  return list;
}

// Compares the whole text with single separators, so an empty text or two blanks give false.
bool IsWhiteSpace(const std::string& text) {
  return text == " " || text == "\t" || text == "\r\n" || text == "\n" || text == "\r";
}

bool StartsWithText(const std::string& text, const std::string& prefix) {
  if (prefix.empty()) return true;
  if (prefix.size() > text.size()) return false;
  return AnsiCompareText(std::string_view(text).substr(0, prefix.size()), prefix) == 0;
}

bool ContainsTextIgnoreCase(const std::string& text, const std::string& part) {
  // An empty part counts as absent, whereas StartsWithText accepts an empty prefix.
  if (part.empty()) return false;
  return UpperCase(text).find(UpperCase(part)) != std::string::npos;
}

int IndexOfText(const std::string& text, const std::vector<std::string>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (SameText(text, items[i])) return static_cast<int>(i);
  return -1;
}

std::string DistinctLines(const std::string& text) {
  TStringList in, out;
  in.SetText(text);
  for (const std::string& line : in)
    if (out.IndexOf(line) < 0) out.Add(Trim(line));
  return out.Text();
}

std::string RemoveEmptyLines(const std::string& text) {
  TStringList in, out;
  in.SetText(text);
  for (const std::string& line : in) {
    std::string t = Trim(line);
    if (!t.empty()) out.Add(t);
  }
  return out.Text();
}

// A line of blanks is empty once trimmed, and previousEmpty lets through the first of each run:
// "a", "", " ", "b" becomes "a", "", "b".
std::string CollapseEmptyLines(const std::string& text) {
  TStringList in, out;
  in.SetText(Trim(text));
  bool previousEmpty = false;
  for (const std::string& line : in) {
    std::string t = Trim(line);
    const bool empty = t.empty();
    if (!(empty && previousEmpty)) out.Add(t);
    previousEmpty = empty;
  }
  return out.Text();
}

// The strict comparison keeps the first of equally long lines. Lengths are bytes, so a non-ASCII
// UTF-8 letter counts more than once.
std::string LongestLine(const TStringList& list) {
  std::string longest;
  for (const std::string& line : list)
    if (line.size() > longest.size()) longest = line;
  return longest;
}

int LongestLineLength(const TStringList& list) {
  return static_cast<int>(LongestLine(list).size());
}

// The lead byte carries the top bits and each further byte six more: U+20AC takes the three-byte
// branch and gives E2 82 AC.
void AppendUtf8(std::string& text, unsigned long codePoint) {
  if (codePoint > 0x10FFFF) codePoint = 0xFFFD;
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (codePoint >> 18));
    text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// The blanks are part of the match, so "gte" inside a longer word, or at the very start or end of
// the text, stays.
std::string ReplaceComparisonWords(const std::string& text) {
  return StringReplace(StringReplace(text, " gte ", " >= ", rfReplaceAll), " lte ", " <= ", rfReplaceAll);
}

std::string EscapeRegexChars(const std::string& text) {
  static const std::string kSpecial = "\\[^$.|?*+(){}";
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (kSpecial.find(c) != std::string::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The rest is taken from the blank onwards, which keeps the gap: "Homo sapiens" becomes "H.
// sapiens". A name without a blank is just trimmed.
std::string AbbreviateGenus(const std::string& name) {
  const std::string t = Trim(name);
  const size_t blank = t.find(' ');
  if (t.size() > 2 && blank != std::string::npos) return t.substr(0, 1) + "." + t.substr(blank);
  return t;
}

// Length 20 gives half 10, so 8 leading characters, three dots and 9 trailing ones fill it
// exactly; an odd length comes out one shorter.
std::string AbbreviateMiddle(const std::string& text, int length) {
  // The sign is tested first because a negative length cast to size_t would be huge and return the
  // text uncut.
  if (length >= 0 && static_cast<size_t>(length) >= text.size()) return text;
  const int half = length / 2;
  const size_t head = static_cast<size_t>(std::max(0, half - 2));
  const size_t tail = static_cast<size_t>(std::max(0, half - 1));
  return text.substr(0, head) + "..." + text.substr(text.size() - tail);
}

// Zeros go only after the last point or comma: "12.500" gives "12.5", "3.00" loses its separator
// too and gives "3", and "100" stays.
std::string TrimTrailingZeros(const std::string& numberText) {
  const size_t sep = numberText.find_last_of(".,");
  if (sep == std::string::npos) return numberText;
  std::string s = numberText;
  while (s.size() > sep + 1 && s.back() == '0') s.pop_back();
  if (s.size() == sep + 1) s.pop_back();
  return s;
}

std::string FloatToFixedWidthStr(Extended value, int decimals, int width, bool nanAllowed) {
  if (std::isnan(value)) {
    if (nanAllowed) return "NAN";
    throw EKestError("A calculated value is NAN (Not a Number)");
  }
  const std::string w = std::to_string(width);
  std::string s = Format("%" + w + "." + std::to_string(decimals) + "f", value);
  // The printed text is read back, so the decimals decide: 0.0004 prints as zero with three
  // decimals and switches to exponent form, but stays fixed with four. A true zero switches too.
  Extended back = 0;
  if (TryStrToFloat(s, back) && std::fabs(back) <= 1e-6) s = Format("%" + w + ".3e", value);
  return s;
}

std::string FontPickerScript(const std::string& elementId, const std::vector<std::string>& screenFonts) {
  const std::string crlf = "\r\n";
  std::string s;
  s += "$(" + JsStringLiteral("#" + elementId) + ").fontpicker({" + crlf;
  s += "\tshowOn: 'all'," + crlf;
  s += "\tsettings: {" + crlf;
  s += "\t\t'character': [" + crlf;
  s += "\t\t\t'underline'," + crlf;
  s += "\t\t\t'line-through'" + crlf;
  s += "\t\t]" + crlf;
  s += "\t}," + crlf;
  s += "\tfamilies: [" + crlf;
  for (size_t i = 0; i < screenFonts.size(); ++i) {
    const std::string& name = screenFonts[i];
    if (name.empty() || name[0] == '@') continue;
    s += "\t\t\t{  name: " + JsStringLiteral(name) + "," + crlf;
    s += "\t\t\t   faces: [" + JsStringLiteral(name) + "]" + crlf;
    // The comma follows the position in the whole list; if the final names are skipped a trailing
    // comma remains, which a JavaScript array literal allows.
    s += "\t\t\t}" + std::string(i + 1 < screenFonts.size() ? "," : "") + crlf;
  }
  s += "\t\t]" + crlf;
  s += "});";
  return s;
}

// Comparing instead of subtracting avoids overflow. Equal counts return 0, whatever Text and
// Number hold.
int CompareStringCountsDescending(const TStringCount& a, const TStringCount& b) {
  if (a.Count == b.Count) return 0;
  return a.Count > b.Count ? -1 : 1;
}

int CompareLinesByFirstDifference(const TStringList& list, int index1, int index2) {
  const std::string a = Trim(list[index1]);
  const std::string b = Trim(list[index2]);
  if (a == b) return 0;
  if (a.empty() || b.empty()) {
    const int c = CompareStr(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const size_t n = std::min(a.size(), b.size());
  for (size_t k = 0; k < n; ++k) {
    // Without the unsigned casts, bytes above 0x7F would rank below ASCII wherever char is signed.
    const unsigned char ca = static_cast<unsigned char>(a[k]);
    const unsigned char cb = static_cast<unsigned char>(b[k]);
    if (ca != cb) return cb < ca ? -1 : 1;
  }
  return 0;
}

}  // namespace kest
