/*
 * Cleans names, pads or shortens texts to a width, splits and rewrites lists, and decodes Base64.
 * The name cleaners work in place and in a fixed order: unwanted characters become blanks, runs of
 * blanks shrink to one, the length is cut, and a blank left at the cut is removed. Lengths are
 * counted in bytes throughout.
 */
#include "core/TextRoutines.h"

#include <algorithm>
#include <iostream>
#include <regex>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/VersionInfo.h"

namespace kest {

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsNameStart(char c) {
  return c == '+' || c == '-' || c == '.' || IsAsciiDigit(c) || IsAsciiLetter(c);
}

// Wider than IsNameStart: brackets, slashes, colons and the like may stand within a name but not
// open it.
bool IsNameChar(char c) {
  static const std::string kAllowed = "()*+-./:=\\|";
  return IsAsciiDigit(c) || IsAsciiLetter(c) || kAllowed.find(c) != std::string::npos;
}

std::string CollapseBlanks(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out.push_back(c);
  return out;
}

std::string TrimTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The replacement is appended verbatim, so "$1" stays "$1", where std::regex_replace would insert
// a group.
std::string ReplaceAllLiteral(const std::string& text, const std::regex& re, const std::string& replacement) {
  std::string out;
  auto last = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    out.append(last, (*it)[0].first);
    out += replacement;
    last = (*it)[0].second;
  }
  out.append(last, text.cend());
  return out;
}

// Accepts the standard alphabet and the URL-safe one, in which - and _ stand for + and /.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

}  // namespace

// For example "#1 Homo_sapiens [x]" loses its "#", the underscore and square brackets turn into
// blanks, and "1 Homo sapiens x" remains. A name with no valid start character ends up empty.
void CleanTaxonName(std::string& name) {
  std::string s = Trim(name);
  if (s.empty()) {
    name = s;
    return;
  }
  size_t i = 0;
  while (i < s.size() && !IsNameStart(s[i])) s[i++] = ' ';
  s = Trim(s);
  // Starts at 1 because the loop above has already settled the first character.
  for (size_t k = 1; k < s.size(); ++k)
    if (!IsNameChar(s[k])) s[k] = ' ';
  s = CollapseBlanks(Trim(s));
  if (s.size() > 1024) s.resize(1024);
  name = TrimTrailingBlanks(s);
}

void NormalizeTaxonName(std::string& name) {
  CleanTaxonName(name);
}

// A maxLength of zero or less means no limit. "Code-1 (mt)" gives "Code 1 mt"; with a limit of 7
// the cut falls after a blank, and the result is "Code 1".
void CleanCodeName(std::string& name, int maxLength) {
  std::string s = name;
  for (char& c : s)
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) c = ' ';
  s = CollapseBlanks(Trim(s));
  if (maxLength > 0 && static_cast<size_t>(maxLength) < s.size()) s.resize(maxLength);
  name = TrimTrailingBlanks(s);
}

std::string Spaces(int n) {
  return n > 0 ? std::string(n, ' ') : std::string();
}

// Pads but does not cut; a length of 1024 or more returns the text as it is.
std::string PadStrRight(const std::string& text, int length) {
  if (length < 1024 && static_cast<int>(text.size()) < length) return text + Spaces(length - text.size());
  return text;
}

std::string PadRightSpaces(const std::string& text, int length) {
  return PadStrRight(text, length);
}

std::string PadWithSpaces(const std::string& text, int length) {
  // Padding stops at 40, so a request for 60 pads a short text to 40.
  const int target = std::min(length, 40);
  if (static_cast<int>(text.size()) < target) return text + Spaces(target - text.size());
  return text;
}

std::string FitTextToWidth(const std::string& text, int length) {
  if (length <= 0) return std::string();
  const size_t n = static_cast<size_t>(length);
  if (text.size() <= n) return text + Spaces(length - text.size());
  // Width 20 gives a head of 8 and a tail of 7, which with the five-character marker make 20. The
  // tail takes up the odd character, so the width is met exactly.
  const int head = std::max(0, length / 2 - 2);
  const int tail = length - head - 5;
  // Too narrow for the marker: the first characters only.
  if (tail < 0) return text.substr(0, n);
  return text.substr(0, head) + "[...]" + text.substr(text.size() - tail);
}

std::string SpacesToUnderscores(const std::string& text) {
  // Trimming first keeps outer blanks from turning into underscores.
  std::string s = Trim(text);
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

std::string FormatWindowCaption(const std::string& title) {
  return VersionCaptionPrefix() + ": " + Trim(title);
}

std::string BoolToLowerStr(bool value) {
  return value ? "true" : "false";
}

bool StrEndsWith(const std::string& text, const std::string& suffix) {
  // The size test must come first, since the subtraction would wrap around for a longer suffix.
  return suffix.size() <= text.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string RemoveBlanks(const std::string& text) {
  std::string s = text;
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

void SplitTextToStrings(const std::string& text, const std::string& separator, TStringList& list,
                        bool skipBlank) {
  list.Clear();
  const auto append = [&](const std::string& piece) {
    if (!(skipBlank && Trim(piece).empty())) list.Add(piece);
  };
  size_t start = 0;
  // An empty separator is found at every position without advancing start, so it skips the loop
  // and the whole text becomes one piece.
  if (!separator.empty()) {
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
      append(text.substr(start, at - start));
  }
  append(text.substr(start));
}

TStringList RegexReplaceInList(const TStringList& list, const std::string& pattern,
                               const std::string& replacement) {
  std::regex re;
  try {
    re = std::regex(pattern);
  } catch (const std::regex_error& e) {
    throw EKestError("Invalid regular expression \"" + pattern + "\": " + e.what());
  }
  TStringList out;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string name = list.Names(i);
    // Names is empty when a line has no separator or nothing before it; such a line is replaced as
    // a whole. Otherwise name and value are handled apart, and a match cannot span the separator.
    if (name.empty()) {
      out.Add(ReplaceAllLiteral(list[i], re, replacement));
      continue;
    }
    std::string value = list.ValueFromIndex(i);
    // A pattern such as "x*" also matches empty text; the test keeps it from filling an empty
    // value.
    if (!value.empty()) value = ReplaceAllLiteral(value, re, replacement);
    out.Add(ReplaceAllLiteral(name, re, replacement) + "=" + value);
  }
  return out;
}

bool Base64ToStream(const std::string& text, std::iostream& stream) {
  const std::string s = Trim(text);
  if (s.empty()) return false;
  // Lenient: characters outside the alphabet are skipped and a short last group is read as if padded.
  std::string bytes;
  bytes.reserve(s.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : s) {
    if (c == '=') break;
    const int v = Base64Value(c);
    if (v < 0) continue;
    // Old bits shifted out of acc do no harm, as fewer than 8 are pending before each step. "TWE="
    // brings 18 bits, gives the two bytes "Ma" and drops the last 2.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((acc >> bits) & 0xFFu));
    }
  }
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Seeking fails while an error flag is set, so the state is cleared before both positions return
  // to the start for the reader.
  stream.clear();
  stream.seekg(0);
  stream.seekp(0);
  return true;
}

}  // namespace kest
