/*
 * Implements a list of strings, each with an optional untyped pointer, that can be kept sorted and
 * read or written as lines, name-value pairs or delimited text. FLines and FItems run parallel, so
 * whatever adds, removes or reorders lines does the same to both. Additions pass through
 * AddObject, which appends to an unsorted list and asks Find for the place in a sorted one.
 * Loading and parsing clear the list and then use the same path, so sorting and the duplicate rule
 * apply to them as well.
 */
#include "core/StringList.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>
#include <utility>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {
void CheckIndex(int i, int count) {
  if (i < 0 || i >= count) throw EKestError("List index (" + std::to_string(i) + ") out of bounds");
}
}  // namespace

TStringList::TStringList(std::initializer_list<std::string> lines) {
  for (const auto& s : lines) Add(s);
}

const std::string& TStringList::operator[](int i) const {
  CheckIndex(i, Count());
  return FLines[i];
}

// Writing through the reference does not reposition the line. On a sorted list the caller has to
// preserve the order, because Find depends on it.
std::string& TStringList::operator[](int i) {
  CheckIndex(i, Count());
  return FLines[i];
}

void TStringList::SetStrings(int i, const std::string& s) {
  (*this)[i] = s;
}

void* TStringList::Objects(int i) const {
  CheckIndex(i, Count());
  return FItems[i];
}

void TStringList::SetObjects(int i, void* obj) {
  CheckIndex(i, Count());
  FItems[i] = obj;
}

// Sort and Find both order by this, so CaseSensitive must have the same value when searching as it
// had when sorting.
int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  return CaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

int TStringList::Add(std::string s) {
  return AddObject(std::move(s), nullptr);
}

void TStringList::Reserve(int lines) {
  // A negative count is raised to 0 first; cast to size_t it would become a huge request.
  FLines.reserve(static_cast<size_t>(std::max(lines, 0)));
  FItems.reserve(static_cast<size_t>(std::max(lines, 0)));
}

// Returns the index at which the string now stands. The duplicate rule is consulted only on a
// sorted list.
int TStringList::AddObject(std::string s, void* obj) {
  if (!FSorted) {
    FLines.push_back(std::move(s));
    FItems.push_back(obj);
    return Count() - 1;
  }
  int at;
  if (Find(s, at)) {
    // The line already present keeps its own object; obj is not stored.
    if (Duplicates == dupIgnore) return at;
    if (Duplicates == dupError) throw EKestError("String list does not allow duplicates");
  }
  FLines.insert(FLines.begin() + at, std::move(s));
  FItems.insert(FItems.begin() + at, obj);
  return at;
}

void TStringList::Insert(int index, const std::string& s) {
  InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const std::string& s, void* obj) {
  if (FSorted) throw EKestError("Operation not allowed on sorted list");
  // An index equal to Count() is valid and appends. CheckIndex is called here just to raise the
  // usual error.
  if (index < 0 || index > Count()) CheckIndex(index, Count());
  FLines.insert(FLines.begin() + index, s);
  FItems.insert(FItems.begin() + index, obj);
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count());
  FLines.erase(FLines.begin() + index);
  FItems.erase(FItems.begin() + index);
}

void TStringList::Clear() {
  FLines.clear();
  FItems.clear();
}

void TStringList::Exchange(int a, int b) {
  CheckIndex(a, Count());
  CheckIndex(b, Count());
  std::swap(FLines[a], FLines[b]);
  std::swap(FItems[a], FItems[b]);
}

// The target is the position after removal: moving 0 to 2 in a, b, c, d first leaves b, c, d and
// then gives b, c, a, d. The line therefore ends up exactly at index to.
void TStringList::Move(int from, int to) {
  CheckIndex(from, Count());
  CheckIndex(to, Count());
  // Both values are copied before the erase, which destroys the originals.
  std::string s = FLines[from];
  void* o = FItems[from];
  FLines.erase(FLines.begin() + from);
  FItems.erase(FItems.begin() + from);
  FLines.insert(FLines.begin() + to, s);
  FItems.insert(FItems.begin() + to, o);
}

void TStringList::AddStrings(const TStringList& other) {
  for (int i = 0; i < other.Count(); ++i) AddObject(other.FLines[i], other.FItems[i]);
}

void TStringList::AddStrings(const std::vector<std::string>& lines) {
  for (const auto& s : lines) Add(s);
}

// A sorted list is searched by halves, an unsorted one from the front, where the first match wins.
int TStringList::IndexOf(std::string_view s) const {
  if (FSorted) {
    int at;
    return Find(s, at) ? at : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CaseSensitive ? FLines[i] == s : SameText(FLines[i], s)) return i;
  return -1;
}

// The name is what precedes the first separator, and lines without a separator are skipped. With
// '=' as separator, "a=b=c" has the name "a" and the value "b=c".
int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const size_t p = FLines[i].find(NameValueSeparator);
    if (p == std::string::npos) continue;
    const std::string_view n(FLines[i].data(), p);
    if (CaseSensitive ? n == name : SameText(n, name)) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const void* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i] == obj) return i;
  return -1;
}

std::string TStringList::Names(int i) const {
  const std::string& s = (*this)[i];
  const size_t p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int i) const {
  const std::string& s = (*this)[i];
  const size_t p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// A missing name and a name with nothing after the separator both give an empty string;
// IndexOfName tells them apart.
std::string TStringList::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(std::string_view name, const std::string& value) {
  const int i = IndexOfName(name);
  // Setting an empty value removes the line, so this method never stores a name without a value.
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const std::string line = std::string(name) + NameValueSeparator + value;
  if (i >= 0)
    FLines[i] = line;
  else
    Add(line);
}

// Each line is followed by LineBreak, the last one too, so a trailing empty line is not lost when
// SetText reads the text back.
std::string TStringList::Text() const {
  std::string t;
  for (const auto& s : FLines) {
    t += s;
    t += LineBreak;
  }
  return t;
}

// Accepts CR, LF and CRLF, also mixed: "a\r\n\nb" gives "a", an empty line and "b". The text must
// not point into this list's own lines, because Clear destroys them first.
void TStringList::SetText(std::string_view text) {
  Clear();
  const bool sorted = FSorted;
  size_t start = 0;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      Add(std::string(text.substr(start, i - start)));
      // The LF of a CRLF pair is skipped here; otherwise it would add an empty line.
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  // Takes the rest after the last break. A text ending in a break has none, so "a\n" is one line,
  // not two.
  if (start < n) Add(std::string(text.substr(start)));
  FSorted = sorted;
}

// Control characters and spaces force quotes unless StrictDelimiter is set, because non-strict
// parsing splits at them. The cast to unsigned char keeps UTF-8 bytes above 0x7F from comparing as
// negative and being taken for blanks.
std::string TStringList::QuotedItem(const std::string& s, char delimiter) const {
  bool quote = false;
  for (char c : s)
    if ((!StrictDelimiter && static_cast<unsigned char>(c) <= ' ') || c == delimiter || c == QuoteChar)
      quote = true;
  return quote ? QuotedStr(s, QuoteChar) : s;
}

std::string TStringList::CommaText() const {
  // Two quotes, so that the text reads back as one empty line rather than none.
  if (Count() == 1 && FLines[0].empty()) return std::string(2, QuoteChar);
  std::string r;
  for (int i = 0; i < Count(); ++i) {
    if (i) r += ',';
    r += QuotedItem(FLines[i], ',');
  }
  return r;
}

std::string TStringList::DelimitedText() const {
  if (Count() == 1 && FLines[0].empty()) return std::string(2, QuoteChar);
  std::string r;
  for (int i = 0; i < Count(); ++i) {
    if (i) r += Delimiter;
    r += QuotedItem(FLines[i], Delimiter);
  }
  return r;
}

// Parsing a,"b ""c""", with a comma as delimiter gives three items: a, then b "c", then an empty
// one. Without strict, blanks separate items as well, so "a b" gives two.
void TStringList::SetDelimited(std::string_view text, char delimiter, bool strict) {
  Clear();
  size_t i = 0;
  const size_t n = text.size();
  auto isSep = [&](char c) { return c == delimiter || (!strict && static_cast<unsigned char>(c) <= ' '); };
  while (i < n && !strict && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  while (i < n) {
    std::string item;
    if (text[i] == QuoteChar) {
      ++i;
      while (i < n) {
        if (text[i] == QuoteChar) {
          // A doubled quote inside quotes stands for one quote character; a single one ends the
          // item.
          if (i + 1 < n && text[i + 1] == QuoteChar) {
            item += QuoteChar;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && !isSep(text[i])) item += text[i++];
    }
    Add(item);
    // Skip blanks (non-strict) and one delimiter.
    while (i < n && !strict && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    if (i < n && text[i] == delimiter) {
      ++i;
      // A delimiter at the very end announces one more, empty item, which the loop would not see
      // because the text is used up.
      if (i == n) Add("");
      while (i < n && !strict && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    }
  }
}

void TStringList::SetCommaText(std::string_view text) {
  SetDelimited(text, ',', false);
}
void TStringList::SetDelimitedText(std::string_view text) {
  SetDelimited(text, Delimiter, StrictDelimiter);
}

void TStringList::SetSorted(bool on) {
  // Sorts only when the setting goes from off to on; switching it off keeps the current order.
  if (on && !FSorted) Sort();
  FSorted = on;
}

// Binary search that needs the lines in CompareStrings order. If nothing matches, index is where
// the string would have to be inserted: "d" in a, c, e gives 2, and an empty list gives 0.
bool TStringList::Find(std::string_view s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(FLines[mid], s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With lo = mid and hi = mid - 1 the loop ends on this match. Under dupAccept it goes on
        // to the left instead, so index becomes the first of several equal lines: 1 for "c" in a,
        // c, c, c.
        if (Duplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](const TStringList& l, int a, int b) { return l.CompareStrings(l.FLines[a], l.FLines[b]); });
}

// Sorts a list of positions rather than the lines, so compare sees the unchanged list throughout
// and may look at lines and objects by index. Equal lines keep their order, and if compare throws,
// the list is as it was.
void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  std::vector<int> order(Count());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<std::string> lines;
  std::vector<void*> items;
  lines.reserve(order.size());
  items.reserve(order.size());
  for (int i : order) {
    lines.push_back(std::move(FLines[i]));
    items.push_back(FItems[i]);
  }
  FLines = std::move(lines);
  FItems = std::move(items);
}

void TStringList::LoadFromFile(const std::string& path) {
  // Binary mode leaves the line breaks as they are for SetText to interpret.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EKestError("Unable to open file \"" + path + "\"");
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  // Drops a leading UTF-8 byte order mark, which would otherwise become part of the first line.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  SetText(text);
}

void TStringList::SaveToFile(const std::string& path, const std::string& lineBreak) const {
  std::size_t line = 0;
  bool brk = false;
  // Hands out the file piece by piece, alternating a line with its break: the list "a" yields "a",
  // then the break, then false. An empty line yields an empty piece, so only the return value
  // signals the end. The pieces are views into the list, which must not change during the write.
  WriteFileAtomically(path, [&](std::string_view& piece) {
    if (line >= FLines.size()) return false;
    piece = brk ? std::string_view(lineBreak) : std::string_view(FLines[line]);
    if (brk) ++line;
    brk = !brk;
    return true;
  });
}

// Returns a copy of the lines alone; the attached objects are left out.
std::vector<std::string> TStringList::ToVector() const {
  return FLines;
}

}  // namespace kest
