/*
 * Stores cells in rows that grow on demand and turns their numbers into text. A cell holds either
 * a number or an index into the shared string list, plus a style index; the style in turn names a
 * number format, whose parsed form drives the display text. Styles and number formats are interned
 * and only appended, so an index once handed out stays valid. Display text rounds as the pattern
 * says, while the exact-text functions keep the full value.
 */
#include "core/SpreadsheetWorkbook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"

namespace kest {

// Scans each row from its right end and stops at the best column so far, so rows that cannot raise
// the result cost nothing. Styled cells without a value do not count.
int TWorksheet::UsedColumnCount() const {
  int n = 0;
  for (const auto& r : Rows)
    for (int c = static_cast<int>(r.size()) - 1; c >= n; --c)
      if (r[c].Kind() != ckEmpty) {
        n = c + 1;
        break;
      }
  return n;
}

int TWorksheet::ColumnCount() const {
  size_t n = 0;
  for (const auto& r : Rows) n = std::max(n, r.size());
  return static_cast<int>(n);
}

const TCell* TWorksheet::Find(int row, int col) const {
  if (row < 0 || col < 0 || row >= int(Rows.size()) || col >= int(Rows[row].size())) return nullptr;
  return &Rows[row][col];
}

// Grows the row list and this one row, so rows differ in length. The returned reference, like a
// pointer from Find, is good only until a later call enlarges the same storage.
TCell& TWorksheet::At(int row, int col) {
  if (row < 0 || col < 0) throw EKestError("negative cell position");
  if (row >= int(Rows.size())) Rows.resize(row + 1);
  auto& r = Rows[row];
  if (col >= int(r.size())) r.resize(col + 1);
  return r[col];
}

void TWorksheet::SetColumnWidth(int col, double w) {
  if (col < 0) return;
  if (col >= int(ColumnWidths.size())) ColumnWidths.resize(col + 1, -1);
  ColumnWidths[col] = w;
}

void TWorksheet::SetRowHeight(int row, double lines) {
  if (row < 0) return;
  if (row >= int(RowHeights.size())) RowHeights.resize(row + 1, -1);
  RowHeights[row] = lines;
}

std::vector<TMergedRange> TWorksheet::ResolvedMerges(int columnLimit) const {
  std::vector<TMergedRange> out;
  const int used = UsedColumnCount();
  for (TMergedRange m : Merges) {
    // With 6 used columns a title merge ends at column 5. On a sheet without values it stays at -1
    // and is dropped below because Right is less than Left.
    if (m.Right < 0) m.Right = used - 1;
    m.Right = std::min(m.Right, columnLimit - 1);
    if (m.Left >= columnLimit || m.Right < m.Left || m.Bottom < m.Top) continue;
    if (m.Right == m.Left && m.Bottom == m.Top) continue;
    out.push_back(m);
  }
  return out;
}

// Entry 0 is the default style and the general format, matching the zero bits of a new TCell. The
// two number-format lists run in parallel and must grow together.
TSpreadsheetWorkbook::TSpreadsheetWorkbook() {
  FStyles.emplace_back();
  FStyleIndex.emplace(FStyles[0], 0);
  FNumberFormats.emplace_back();
  FNumberFormatInfos.emplace_back();
}

int TSpreadsheetWorkbook::IndexOfSheet(const std::string& name) const {
  for (int i = 0; i < SheetCount(); ++i)
    if (SameText(FSheets[i]->Name, name)) return i;
  return -1;
}

int TSpreadsheetWorkbook::AddSheet(const std::string& name) {
  if (name.empty() || name.find_first_of("*/:?[\\]") != std::string::npos)
    throw EKestError("Invalid worksheet name \"" + name + "\"");
  if (IndexOfSheet(name) >= 0) throw EKestError("Duplicate worksheet name \"" + name + "\"");
  // Held by pointer, so references to a sheet survive the growth of FSheets.
  auto s = std::make_unique<TWorksheet>();
  s->Name = name;
  FSheets.push_back(std::move(s));
  return SheetCount() - 1;
}

std::string TSpreadsheetWorkbook::UniqueSheetName(const std::string& name) const {
  if (IndexOfSheet(name) < 0) return name;
  for (int n = 1;; ++n) {
    std::string candidate = name + std::to_string(n);
    if (IndexOfSheet(candidate) < 0) return candidate;
  }
}

// May use only fields that the equality of TCellStyle compares, so that equal styles hash alike.
// The small fields are packed into separate bit ranges of one word.
size_t TSpreadsheetWorkbook::StyleHash::operator()(const TCellStyle& s) const {
  uint64_t h = s.Fill;
  h = h * 1000003u ^ s.FontColor;
  h = h * 1000003u ^ s.BorderColor;
  h = h * 1000003u ^ s.NumberFormat;
  h = h * 1000003u ^ (uint64_t(s.FontSize) | uint64_t(s.Borders) << 8 | uint64_t(s.Bold) << 16 |
                      uint64_t(s.Italic) << 17 | uint64_t(s.Wrap) << 18 | uint64_t(s.HAlign) << 20 |
                      uint64_t(s.VAlign) << 24 | uint64_t(s.Rotation) << 28);
  return std::hash<uint64_t>()(h);
}

uint32_t TSpreadsheetWorkbook::InternStyle(const TCellStyle& s) {
  auto it = FStyleIndex.find(s);
  if (it != FStyleIndex.end()) return it->second;
  // A cell has 30 bits for the style index; a larger one would run into the kind bits above.
  if (FStyles.size() >= 0x3FFFFFFF) throw EKestError("too many cell formats");
  const uint32_t i = static_cast<uint32_t>(FStyles.size());
  FStyles.push_back(s);
  FStyleIndex.emplace(s, i);
  return i;
}

// Compares the pattern texts, so 0.00 and #.00 get separate entries although they parse alike. The
// index must fit the 16-bit field in TCellStyle.
uint16_t TSpreadsheetWorkbook::InternNumberFormat(const std::string& pattern) {
  for (size_t i = 0; i < FNumberFormats.size(); ++i)
    if (FNumberFormats[i] == pattern) return static_cast<uint16_t>(i);
  if (FNumberFormats.size() >= 0xFFFF) throw EKestError("too many number formats");
  FNumberFormats.push_back(pattern);
  FNumberFormatInfos.push_back(ParseNumberFormat(pattern));
  return static_cast<uint16_t>(FNumberFormats.size() - 1);
}

void TSpreadsheetWorkbook::SetNumber(int sheet, int row, int col, double v) {
  TCell& c = Sheet(sheet).At(row, col);
  c.Num = v;
  c.SetKind(ckNumber);
}

void TSpreadsheetWorkbook::SetText(int sheet, int row, int col, const std::string& s) {
  TCell& c = Sheet(sheet).At(row, col);
  // An empty text clears the cell's value and keeps its style, so the cell no longer counts as
  // used.
  if (s.empty()) {
    c.Num = 0;
    c.SetKind(ckEmpty);
    return;
  }
  c.Str = FStrings.size();
  FStrings.push_back(s);
  c.SetKind(ckText);
}

void TSpreadsheetWorkbook::AppendDisplayText(std::string& out, const TCell& c) const {
  switch (c.Kind()) {
    case ckNumber:
      AppendCellNumber(out, c.Num, FNumberFormatInfos[FStyles[c.Style()].NumberFormat]);
      break;
    case ckText:
      out += FStrings[c.Str];
      break;
    default:
      break;
  }
}

std::string TSpreadsheetWorkbook::DisplayText(const TCell& c) const {
  switch (c.Kind()) {
    case ckNumber:
      return FormatCellNumber(c.Num, FNumberFormatInfos[FStyles[c.Style()].NumberFormat]);
    case ckText:
      return FStrings[c.Str];
    default:
      return {};
  }
}

// Accepts digit placeholders, a point, commas, percent signs and an exponent; a character outside
// these gives the general format. #,##0.00 yields grouping and 2 decimals, and 0.00E+00 yields 2
// decimals because exponent digits are not counted.
TNumberFormatInfo ParseNumberFormat(const std::string& pattern) {
  TNumberFormatInfo f;
  if (pattern.empty() || SameText(pattern, "General")) return f;
  bool afterPoint = false, digits = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char ch = pattern[i];
    if (ch == '0' || ch == '#' || ch == '?') {
      digits = true;
      if (afterPoint && !f.Scientific) ++f.Decimals;
    } else if (ch == '.') {
      if (afterPoint || f.Scientific) return {};
      afterPoint = true;
    } else if (ch == ',') {
      if (afterPoint) return {};
      f.Grouping = true;
    } else if (ch == '%') {
      f.Percent = true;
    } else if ((ch == 'E' || ch == 'e') && i + 1 < pattern.size() &&
               (pattern[i + 1] == '+' || pattern[i + 1] == '-')) {
      if (f.Scientific) return {};
      f.Scientific = true;
      ++i;
    } else {
      return {};
    }
  }
  if (!digits) return {};
  f.General = false;
  return f;
}

namespace {

std::string GroupThousands(const std::string& fixed) {
  size_t start = fixed[0] == '-' ? 1 : 0;
  size_t end = fixed.find('.');
  if (end == std::string::npos) end = fixed.size();
  std::string out = fixed.substr(0, start);
  const std::string intPart = fixed.substr(start, end - start);
  for (size_t i = 0; i < intPart.size(); ++i) {
    if (i > 0 && (intPart.size() - i) % 3 == 0) out += ',';
    out += intPart[i];
  }
  return out + fixed.substr(end);
}

}  // namespace

static std::string GeneralNumberText(double v) {
  // Fifteen digits as a spreadsheet shows them, more only where fifteen would not read back as the value:
  // a CSV file is the value itself. Whole numbers of up to 15 digits are their digits.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<int64_t>(v));
  std::string s;
  for (int digits = 15; digits <= 17; ++digits) {
    s = FloatToStrF(v, ffGeneral, digits, 0);
    double back = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), back);
    if (ec == std::errc() && end == s.data() + s.size() && back == v) break;
  }
  return s;
}

void AppendExactNumberText(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += std::isnan(v) ? "NaN" : (v > 0 ? "INF" : "-INF");
    return;
  }
  // Plain decimals read best in a table; exponents only where those would run long.
  char buf[400];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  // 1e22 is written out with its 23 digits, while 1e30 would need 31 and becomes 1e+30.
  if (r.ec == std::errc() && r.ptr - buf <= 24) {
    out.append(buf, r.ptr);
    return;
  }
  r = std::to_chars(buf, buf + sizeof buf, v);
  if (r.ec == std::errc())
    out.append(buf, r.ptr);
  else
    out += GeneralNumberText(v);
}

std::string ExactNumberText(double v) {
  std::string s;
  AppendExactNumberText(s, v);
  return s;
}

namespace {

// A negative number that shows as zero is shown without its sign.
bool IsNegativeZeroText(const char* s, size_t n) {
  if (n < 2 || s[0] != '-') return false;
  for (size_t i = 1; i < n; ++i)
    if (s[i] != '0' && s[i] != '.') return false;
  return true;
}

}  // namespace

// A shortcut whose result has to match FormatCellNumber: the same PrintFixed call and the same
// removal of a minus sign before zero.
void AppendCellNumber(std::string& out, double v, const TNumberFormatInfo& f) {
  // Plain decimals, the kind of nearly every exported cell, go straight into the text.
  if (!f.General && !f.Percent && !f.Scientific && !f.Grouping && f.Decimals <= 30 && std::isfinite(v)) {
    char buf[kPrintFixedCapacity];
    const int n = PrintFixed(buf, v, f.Decimals);
    const bool dropSign = IsNegativeZeroText(buf, static_cast<size_t>(n));
    out.append(buf + (dropSign ? 1 : 0), buf + n);
    return;
  }
  out += FormatCellNumber(v, f);
}

std::string FormatCellNumber(double v, const std::string& pattern) {
  return FormatCellNumber(v, ParseNumberFormat(pattern));
}

// The order of steps matters: scaling by 100 comes before rounding, and the sign of a zero goes
// before commas are added, since IsNegativeZeroText knows only digits and points. 0.1234 under
// 0.0% becomes 12.34, then 12.3, then 12.3%.
std::string FormatCellNumber(double v, const TNumberFormatInfo& f) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "INF" : "-INF");
  if (f.General) return GeneralNumberText(v);
  if (f.Percent) v *= 100;
  std::string s;
  if (f.Scientific) {
    s = CScientificText(v, f.Decimals);
  } else if (f.Decimals <= 30) {
    // Large enough for the longest result: a sign, 309 integer digits, a point and 30 decimals
    // make 341 characters.
    char buf[400];
    s.assign(buf, PrintFixed(buf, v, f.Decimals));
  } else {
    s = CFixedText(v, f.Decimals);
  }
  if (IsNegativeZeroText(s.data(), s.size())) s.erase(0, 1);
  if (f.Grouping && !f.Scientific) s = GroupThousands(s);
  if (f.Percent) s += '%';
  return s;
}

// The lead byte tells how many continuation bytes follow. After a bad or cut-off sequence one
// U+FFFD is written and decoding resumes at the very next byte, so the truncated pair E2 82 gives
// two of them.
std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    uint32_t cp = p[i];
    int extra = 0;
    if (cp < 0x80) {
    } else if ((cp & 0xE0) == 0xC0) {
      cp &= 0x1F, extra = 1;
    } else if ((cp & 0xF0) == 0xE0) {
      cp &= 0x0F, extra = 2;
    } else if ((cp & 0xF8) == 0xF0) {
      cp &= 0x07, extra = 3;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = i + extra < n;
    for (int k = 1; ok && k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        cp = cp << 6 | (p[i + k] & 0x3F);
    }
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper and lower ten bits give the pair D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Counts the bytes that are not continuation bytes, without validating. U+1F600 counts as 1 here
// but takes 2 units in Utf8ToUtf16.
int Utf8Length(const std::string& s) {
  int n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace kest
