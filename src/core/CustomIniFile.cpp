/*
 * Keeps an INI text as sections of keys in file order and serves reads and writes by name.
 * Comments are stored among the keys, so a rewrite puts them back. Lookups use a name index built
 * on first need; it holds plain pointers into the lists, so whatever changes the lists must update
 * it. The typed reads and writes convert to text and go through ReadString and WriteString. A
 * change ends in CommitChange, which marks the store dirty or writes the whole text and parses it
 * again; section and key pointers taken earlier are then no longer valid.
 */
#include "core/CustomIniFile.h"

#include <cctype>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"

namespace kest {

namespace {

// Takes at most maxDigits digits and leaves pos on the first character not taken. Callers ask for
// four at most, so value cannot overflow.
bool ParseDigits(const std::string& s, std::size_t& pos, int minDigits, int maxDigits, int& value) {
  int n = 0;
  value = 0;
  while (pos < s.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    value = value * 10 + (s[pos] - '0');
    ++pos;
    ++n;
  }
  return n >= minDigits;
}

// yyyy-mm-dd, the short date the writes use.
bool ParseDate(const std::string& s, std::size_t& pos, TDateTime& out) {
  // A fifth year digit fails the test for the hyphen, so "12345-01-01" is refused.
  int y, m, d;
  if (!ParseDigits(s, pos, 1, 4, y) || pos >= s.size() || s[pos++] != '-') return false;
  if (!ParseDigits(s, pos, 1, 2, m) || pos >= s.size() || s[pos++] != '-') return false;
  if (!ParseDigits(s, pos, 1, 2, d)) return false;
  return TryEncodeDate(y, m, d, out);
}

// hh:nn[:ss[.zzz]], the long time the writes use.
bool ParseTime(const std::string& s, std::size_t& pos, TDateTime& out) {
  // Parts left out stay 0, so "7:05" reads as 07:05:00. Text after the time is left at pos for the
  // caller to judge.
  int h, n, sec = 0, ms = 0;
  if (!ParseDigits(s, pos, 1, 2, h) || pos >= s.size() || s[pos++] != ':') return false;
  if (!ParseDigits(s, pos, 1, 2, n)) return false;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!ParseDigits(s, pos, 1, 2, sec)) return false;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      if (!ParseDigits(s, pos, 1, 3, ms)) return false;
    }
  }
  // Milliseconds need no test, since three digits end at 999.
  if (h > 23 || n > 59 || sec > 59) return false;
  out = EncodeTime(h, n, sec, ms);
  return true;
}

// Strict decimal: blanks, a lone sign and empty text fail, and out is set only on success.
bool ParseDecimalInt32(const std::string& s, int32_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
    // 2147483648 may pass here because its negative is INT32_MIN; without a minus the range test
    // below refuses it. Testing at each digit keeps long input from overflowing v.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<std::string> SplitLines(const std::string& text) {
  TStringList list;
  list.SetText(text);
  return list.ToVector();
}

}  // namespace

TKestIniFileSection::TKestIniFileSection(const std::string& name, bool commentBlock)
    : Name(Trim(name)), FCommentBlock(commentBlock) {}

// Shared reads and writes.

TKestCustomIniFile::TKestCustomIniFile(const std::string& fileName, bool joinContinuedLines)
    : FFileName(fileName), FJoinContinuedLines(joinContinuedLines) {}

bool TKestCustomIniFile::SameName(const std::string& a, const std::string& b) const {
  return CaseSensitive ? a == b : SameText(a, b);
}

// Folds the name as the index stores it, so "Main" and "MAIN" share one entry unless case counts.
std::string TKestCustomIniFile::IndexName(const std::string& name) const {
  return CaseSensitive ? name : LowerCase(name);
}

void TKestCustomIniFile::BuildIndex() const {
  FSectionIndex.clear();
  FKeyIndex.clear();
  FIndexCaseSensitive = CaseSensitive;
  // Has to be set before the loop, because IndexAdded does nothing while it is false.
  FIndexed = true;
  for (int i = 0; i < FSections.Count(); ++i) {
    TKestIniFileSection* s = FSections.Items(i);
    IndexAdded(s, nullptr);
    for (int j = 0; j < s->Keys.Count(); ++j) IndexAdded(s, s->Keys.Items(j));
  }
}

// Enters a section when key is null, else a key of that section. Without an index there is nothing
// to do, as the next lookup builds it from the lists.
void TKestCustomIniFile::IndexAdded(TKestIniFileSection* section, TKestIniFileKey* key) const {
  if (!FIndexed) return;
  const std::string& name = key ? key->Name : section->Name;
  // Names that lookups never find stay out.
  if (name.empty() || name[0] == ';') return;
  // emplace keeps the entry already there, so of two sections or keys with one name the first is
  // found. The second stays in its list and is still written out.
  if (key)
    FKeyIndex[section].emplace(IndexName(name), key);
  else
    FSectionIndex.emplace(IndexName(name), section);
}

// Rebuilds the whole section's entries rather than dropping one, so that a later key hidden by a
// removed one of the same name can now be found.
void TKestCustomIniFile::ReindexKeys(TKestIniFileSection* section) {
  if (!FIndexed) return;
  FKeyIndex.erase(section);
  for (int j = 0; j < section->Keys.Count(); ++j) IndexAdded(section, section->Keys.Items(j));
}

TKestIniFileSection* TKestCustomIniFile::FindSection(const std::string& name) const {
  if (name.empty() || name[0] == ';') return nullptr;
  // CaseSensitive can change after the index was built; its names are then folded the wrong way,
  // so it is built anew.
  if (!FIndexed || FIndexCaseSensitive != CaseSensitive) BuildIndex();
  const auto found = FSectionIndex.find(IndexName(name));
  return found == FSectionIndex.end() ? nullptr : found->second;
}

TKestIniFileKey* TKestCustomIniFile::FindKey(const TKestIniFileSection* section,
                                             const std::string& name) const {
  // A null section is accepted, which lets callers pass the result of FindSection straight in.
  if (!section || name.empty() || name[0] == ';') return nullptr;
  if (!FIndexed || FIndexCaseSensitive != CaseSensitive) BuildIndex();
  const auto keys = FKeyIndex.find(section);
  if (keys == FKeyIndex.end()) return nullptr;
  const auto found = keys->second.find(IndexName(name));
  return found == keys->second.end() ? nullptr : found->second;
}

// Strips one matching pair only: "a b" in quotes loses them, while a value with a quote at one
// end, or a single quote character alone, stays as it is.
std::string TKestCustomIniFile::Unquoted(const std::string& value) const {
  if (StripQuotes && value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

void TKestCustomIniFile::ParseLines(std::vector<std::string> lines) {
  FSections.Clear();
  // The index points into the sections just cleared, so it must be reset before new ones are
  // added.
  Reindex();
  if (FJoinContinuedLines) {
    // A line that ends with "\\" goes on in the next line, the last line of a file excepted.
    std::vector<std::string> joined;
    joined.reserve(lines.size());
    for (std::string& line : lines) {
      if (!joined.empty() && !joined.back().empty() && joined.back().back() == '\\') {
        joined.back().pop_back();
        joined.back() += line;
      } else {
        joined.push_back(std::move(line));
      }
    }
    lines = std::move(joined);
  }
  TKestIniFileSection* current = nullptr;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    // A comment ahead of any section opens a block whose name is the comment line itself; further
    // comments become its keys. Other text found before the first section or block is dropped.
    if (line[0] == ';' && !current) {
      current = FSections.Add(std::make_unique<TKestIniFileSection>(line, true));
    } else if (line[0] == '[' && line.back() == ']' && line.size() >= 2) {
      current = FSections.Add(std::make_unique<TKestIniFileSection>(line.substr(1, line.size() - 2), false));
    } else if (current) {
      if (line[0] == ';') {
        current->Keys.Add(std::make_unique<TKestIniFileKey>(line, ""));
      } else {
        // Only the first equals sign splits, so path=a=b gives the key path with the value a=b. A
        // line without one is kept as a value with an empty name, which key lookups never find.
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
          current->Keys.Add(std::make_unique<TKestIniFileKey>("", line));
        else
          current->Keys.Add(
              std::make_unique<TKestIniFileKey>(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))));
      }
    }
  }
}

// A section that holds nothing but comments counts as missing.
bool TKestCustomIniFile::SectionExists(const std::string& section) const {
  const TKestIniFileSection* s = FindSection(section);
  if (!s) return false;
  for (int i = 0; i < s->Keys.Count(); ++i)
    if (!s->Keys.Items(i)->IsComment()) return true;
  return false;
}

bool TKestCustomIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindKey(FindSection(section), key) != nullptr;
}

int32_t TKestCustomIniFile::ReadInteger(const std::string& section, const std::string& key,
                                        int32_t defaultValue) const {
  int32_t v;
  // A missing key reads as empty text, which does not parse, so it gives the default just as a
  // malformed number does.
  return ParseDecimalInt32(ReadString(section, key, ""), v) ? v : defaultValue;
}

void TKestCustomIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, IntToStr(value));
}

bool TKestCustomIniFile::ReadBool(const std::string& section, const std::string& key,
                                  bool defaultValue) const {
  const std::string s = ReadString(section, key, "");
  // Only the first character counts: "1" and "10" are true, "true" is false.
  return s.empty() ? defaultValue : s[0] == '1';
}

void TKestCustomIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

TDateTime TKestCustomIniFile::ReadDate(const std::string& section, const std::string& key,
                                       TDateTime defaultValue) const {
  const std::string s = ReadString(section, key, "");
  std::size_t pos = 0;
  TDateTime d;
  // The whole text must be used up, so a date followed by a time gives the default here.
  return ParseDate(s, pos, d) && pos == s.size() ? d : defaultValue;
}

TDateTime TKestCustomIniFile::ReadDateTime(const std::string& section, const std::string& key,
                                           TDateTime defaultValue) const {
  const std::string s = ReadString(section, key, "");
  std::size_t pos = 0;
  TDateTime d, t = 0;
  if (!ParseDate(s, pos, d)) return defaultValue;
  if (pos < s.size()) {
    if (s[pos++] != ' ' || !ParseTime(s, pos, t) || pos != s.size()) return defaultValue;
  }
  // For days before zero the time counts away from zero: day -2 at 06:00 is -2 - 0.25 = -2.25, not
  // -1.75.
  return d < 0 ? d - t : d + t;
}

TDateTime TKestCustomIniFile::ReadTime(const std::string& section, const std::string& key,
                                       TDateTime defaultValue) const {
  const std::string s = ReadString(section, key, "");
  std::size_t pos = 0;
  TDateTime t;
  return ParseTime(s, pos, t) && pos == s.size() ? t : defaultValue;
}

double TKestCustomIniFile::ReadFloat(const std::string& section, const std::string& key,
                                     double defaultValue) const {
  Extended v;
  return TryStrToFloat(ReadString(section, key, ""), v) ? v : defaultValue;
}

void TKestCustomIniFile::WriteDate(const std::string& section, const std::string& key, TDateTime value) {
  WriteString(section, key, DateToStr(value));
}

void TKestCustomIniFile::WriteDateTime(const std::string& section, const std::string& key, TDateTime value) {
  WriteString(section, key, DateTimeToStr(value));
}

void TKestCustomIniFile::WriteTime(const std::string& section, const std::string& key, TDateTime value) {
  // The format has no fraction, so milliseconds are not kept.
  WriteString(section, key, FormatDateTime("hh:nn:ss", value));
}

void TKestCustomIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToStrF(value, ffGeneral, 15, 0));
}

int TKestCustomIniFile::ReadBinaryStream(const std::string& section, const std::string& key,
                                         std::ostream& target) const {
  const std::string s = ReadString(section, key, "");
  int count = 0;
  // Reads digit pairs up to the first that is not hexadecimal; an odd last digit is ignored. "4A6"
  // gives one byte, 4 * 16 + 10 = 74.
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) break;
    target.put(static_cast<char>(hi * 16 + lo));
    ++count;
  }
  return count;
}

void TKestCustomIniFile::WriteBinaryStream(const std::string& section, const std::string& key,
                                           std::istream& source) {
  static const char* kHex = "0123456789ABCDEF";
  // A fail state left by earlier reading would make the seek do nothing. The source is then taken
  // from its start, wherever it stood.
  source.clear();
  source.seekg(0);
  std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  std::string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    text += kHex[c >> 4];
    text += kHex[c & 15];
  }
  WriteString(section, key, text);
}

// The file store.

TKestIniFile::TKestIniFile(const std::string& fileName, bool joinContinuedLines)
    : TKestCustomIniFile(fileName, joinContinuedLines) {
  // Quotes are stripped on reading only; the parsed values keep them, so a rewrite leaves them in
  // place. A file that does not exist gives an empty store.
  StripQuotes = true;
  if (FileExists(fileName)) {
    TStringList lines;
    lines.LoadFromFile(fileName);
    ParseLines(lines.ToVector());
  }
}

// Keeps the stream's address for UpdateFile, so the stream must outlive this object.
TKestIniFile::TKestIniFile(FromStream, std::istream& stream, bool joinContinuedLines)
    : TKestCustomIniFile("", joinContinuedLines), FStream(&stream) {
  std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  ParseLines(SplitLines(text));
}

std::unique_ptr<TKestIniFile> TKestIniFile::CreateFromStream(std::istream& stream, bool joinContinuedLines) {
  return std::unique_ptr<TKestIniFile>(new TKestIniFile(FromStream{}, stream, joinContinuedLines));
}

TKestIniFile::~TKestIniFile() {
  if (FDirty && DeferWrites) {
    // An exception leaving a destructor would end the program, so a failed last write goes
    // unreported.
    try {
      UpdateFile();
    } catch (...) {
    }
  }
}

std::string TKestIniFile::ReadString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const {
  const TKestIniFileKey* k = FindKey(FindSection(section), key);
  return k ? Unquoted(k->Value) : defaultValue;
}

// A known key keeps its place and gets the new value; a new one goes to the end of its section,
// which is made when needed. An empty section or key name stores nothing, yet the change is still
// committed.
void TKestIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (!section.empty() && !key.empty()) {
    TKestIniFileSection* s = FindSection(section);
    if (!s) {
      s = FSections.Add(std::make_unique<TKestIniFileSection>(section, false));
      IndexAdded(s, nullptr);
    }
    if (TKestIniFileKey* k = FindKey(s, key))
      k->Value = value;
    else
      IndexAdded(s, s->Keys.Add(std::make_unique<TKestIniFileKey>(key, value)));
  }
  CommitChange();
}

void TKestIniFile::ReadSectionPairs(const std::string& section, TStringList& strings) const {
  strings.Clear();
  const TKestIniFileSection* s = FindSection(section);
  if (!s) return;
  for (int i = 0; i < s->Keys.Count(); ++i) {
    const TKestIniFileKey* k = s->Keys.Items(i);
    // The value is given as stored, quotes included, unlike in ReadSectionLines.
    if (!k->IsComment()) strings.Add(k->Name + "=" + k->Value);
  }
}

void TKestIniFile::ReadSectionNames(TStringList& strings) const {
  strings.Clear();
  for (int i = 0; i < FSections.Count(); ++i) {
    const TKestIniFileSection* s = FSections.Items(i);
    if (!s->IsCommentBlock()) strings.Add(s->Name);
  }
}

void TKestIniFile::ReadSectionLines(const std::string& section, TStringList& strings) const {
  strings.Clear();
  const TKestIniFileSection* s = FindSection(section);
  if (!s) return;
  for (int i = 0; i < s->Keys.Count(); ++i) {
    const TKestIniFileKey* k = s->Keys.Items(i);
    const std::string v = Unquoted(k->Value);
    strings.Add(k->Name.empty() ? v : k->Name + "=" + v);
  }
}

void TKestIniFile::EraseSection(const std::string& section) {
  if (TKestIniFileSection* s = FindSection(section)) {
    FSections.Delete(FSections.IndexOf(s));
    // The whole index is reset, since it points at the deleted section and may have hidden a later
    // one of the same name.
    Reindex();
  }
  CommitChange();
}

void TKestIniFile::DeleteKey(const std::string& section, const std::string& key) {
  TKestIniFileSection* s = FindSection(section);
  TKestIniFileKey* k = FindKey(s, key);
  // Without such a key nothing is written, whereas EraseSection commits even when it finds no
  // section.
  if (!k) return;
  s->Keys.Delete(s->Keys.IndexOf(k));
  ReindexKeys(s);
  CommitChange();
}

// With DeferWrites off, each single change rewrites the whole file, so many changes in a row are
// cheaper deferred.
void TKestIniFile::CommitChange() {
  if (DeferWrites)
    FDirty = true;
  else
    UpdateFile();
}

void TKestIniFile::UpdateFile() {
  std::vector<std::string> lines;
  for (int i = 0; i < FSections.Count(); ++i) {
    const TKestIniFileSection* s = FSections.Items(i);
    lines.push_back(s->IsCommentBlock() ? s->Name : "[" + s->Name + "]");
    for (int j = 0; j < s->Keys.Count(); ++j) {
      const TKestIniFileKey* k = s->Keys.Items(j);
      lines.push_back(k->IsComment() ? k->Name : k->Name + "=" + k->Value);
    }
    // A blank line parts sections, but none follows the last one or a comment block.
    if (i < FSections.Count() - 1 && !s->IsCommentBlock()) lines.push_back("");
  }
  // The text must be complete before ParseLines takes over the lines below.
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  if (!Trim(FFileName).empty()) {
    // A named file wins over a stream. The cast finds an output side only when the source stream
    // is also an output stream; otherwise nothing is written.
    WriteFileAtomically(FFileName, text);
  } else if (auto* out = dynamic_cast<std::ostream*>(FStream)) {
    out->write(text.data(), static_cast<std::streamsize>(text.size()));
    out->flush();
  }
  // Parsing the written lines leaves memory as a fresh load would have it; a value stored as " x "
  // is from now on "x".
  ParseLines(std::move(lines));
  // Not reached when the file write raises, so a deferred change stays marked and the destructor
  // tries again.
  FDirty = false;
}

TKestMemIniFile::TKestMemIniFile(const std::string& fileName, bool joinContinuedLines)
    : TKestIniFile(fileName, joinContinuedLines) {
  // Setting these after the base has loaded the file loses nothing, because parsing neither writes
  // nor strips quotes. Changes now reach the file through UpdateFile, at the latest from the
  // destructor.
  DeferWrites = true;
  StripQuotes = false;
}

}  // namespace kest
