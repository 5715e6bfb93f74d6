/*
 * Turns a workbook in memory into the bytes of an Excel 97-2003 file and writes them out.
 * SaveWorkbookXls runs the steps in order: BuildBiff8Workbook serialises the workbook as a flat
 * run of records, BuildCompoundFile wraps that stream in a container, and SaveReplacing puts the
 * result in place. Each record body is gathered in a TBytes and appended by Record. Records refer
 * to one another by index (cell formats to fonts, number formats and palette slots, cells to
 * formats and shared strings), so the order in which they are written fixes the numbers used
 * later.
 */
#include "core/SpreadsheetXls.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/SpreadsheetXlsx.h"

namespace kest {

namespace {

constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxColumns = 256;
// Longest record body in bytes, not counting the four header bytes of id and length.
constexpr size_t kMaxRecordData = 8224;
// Counts style and cell formats together: the 15 style formats written first leave room for 4035
// cell styles.
constexpr int kMaxXf = 4050;
// Cell style i of the workbook becomes XF 15 + i, because 15 style XFs are written ahead of the
// cell ones.
constexpr int kFirstCellXf = 15;
constexpr int kFirstCustomFormat = 164;
constexpr int kPaletteFirst = 8;
constexpr int kPaletteSize = 56;
constexpr uint16_t kAutoColor = 0x7FFF;
constexpr uint16_t kLineTwips = 255;

// The built-in palette of the format (slots 8 to 63), as 0xRRGGBB.
constexpr uint32_t kDefaultPalette[kPaletteSize] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Byte buffer that stores numbers low byte first whatever the byte order of the host, since it
// splits them by shifts: U16(0x1234) appends 34 12.
class TBytes {
 public:
  std::string S;
  void U8(uint8_t v) { S.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void F64(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    U32(static_cast<uint32_t>(b));
    U32(static_cast<uint32_t>(b >> 32));
  }
  void Zero(size_t n) { S.append(n, '\0'); }
  // Overwrites four bytes that are already in the buffer, so at + 4 must not exceed its size. It
  // fills in offsets that become known only after later data is written.
  void PatchU32(size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) S[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  }
  size_t Size() const { return S.size(); }
};

// The check also guarantees that the length fits its 16-bit field. Data that can outgrow one
// record has to be divided before it gets here, as SstRecords and the loop over merges do.
void Record(TBytes& out, uint16_t id, const TBytes& body) {
  if (body.Size() > kMaxRecordData) throw EKestError("internal error: oversized XLS record");
  out.U16(id);
  out.U16(static_cast<uint16_t>(body.Size()));
  out.S += body.S;
}

// The record that opens a substream: 0x0005 the workbook globals, 0x0010 a worksheet.
void BofRecord(TBytes& out, uint16_t substream) {
  TBytes b;
  b.U16(0x0600);
  b.U16(substream);
  b.U16(0x0DBB);
  b.U16(0x07CC);
  b.U32(0);
  b.U32(6);
  Record(out, 0x0809, b);
}

// One character of 256 or above makes the whole string take two bytes per character: "é" (0xE9)
// still fits in one, "€" (0x20AC) does not. An empty string counts as compressible.
bool IsCompressible(const std::u16string& s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 256; });
}

void Chars(TBytes& b, const std::u16string& s, size_t from, size_t count, bool compressed) {
  for (size_t i = from; i < from + count; ++i) {
    if (compressed)
      b.U8(static_cast<uint8_t>(s[i]));
    else
      b.U16(s[i]);
  }
}

// A string with a 1- or 2-byte character count, then its option byte and characters.
void UnicodeString(TBytes& b, const std::u16string& s, bool shortCount) {
  // The count is cut to the width of its field, so callers must keep strings within 255 characters
  // with shortCount and 65535 without it.
  const bool compressed = IsCompressible(s);
  if (shortCount)
    b.U8(static_cast<uint8_t>(s.size()));
  else
    b.U16(static_cast<uint16_t>(s.size()));
  b.U8(compressed ? 0 : 1);
  Chars(b, s, 0, s.size(), compressed);
}

// A TColor has red in its lowest byte, the palette has it in the highest: 0x0000FF becomes
// 0xFF0000.
uint32_t Rgb(TColor c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The palette: the workbook's colours in the custom slots, the nearest slot for colours beyond them.
class TPalette {
 public:
  // Gathers the distinct colours in style order and lets them replace the default entries from the
  // first slot on. With more than 56 of them the earlier styles win, and Index finds a substitute
  // for the rest.
  explicit TPalette(const TSpreadsheetWorkbook& wb) {
    std::copy(std::begin(kDefaultPalette), std::end(kDefaultPalette), FColors);
    std::vector<uint32_t> wanted;
    auto want = [&](TColor c) {
      const uint32_t rgb = Rgb(c);
      if (std::find(wanted.begin(), wanted.end(), rgb) == wanted.end()) wanted.push_back(rgb);
    };
    for (int i = 0; i < wb.StyleCount(); ++i) {
      const TCellStyle& s = wb.Style(i);
      if (s.Fill != clNoColor) want(s.Fill);
      if (s.FontColor != clNoColor) want(s.FontColor);
      if (s.Borders) want(s.BorderColor);
    }
    for (size_t i = 0; i < wanted.size() && i < kPaletteSize; ++i) FColors[i] = wanted[i];
  }
  // Picks the slot with the smallest squared distance over red, green and blue; on a tie the
  // lowest slot stays. A colour placed by the constructor is found exactly, so the first colour of
  // the workbook gives index 8 + 0 = 8.
  uint16_t Index(TColor c) const {
    const uint32_t rgb = Rgb(c);
    int best = 0;
    long bestDist = -1;
    for (int i = 0; i < kPaletteSize; ++i) {
      const long dr = long(FColors[i] >> 16) - long(rgb >> 16);
      const long dg = long((FColors[i] >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
      const long db = long(FColors[i] & 0xFF) - long(rgb & 0xFF);
      const long d = dr * dr + dg * dg + db * db;
      if (bestDist < 0 || d < bestDist) best = i, bestDist = d;
      if (d == 0) break;
    }
    return static_cast<uint16_t>(kPaletteFirst + best);
  }
  void Write(TBytes& out) const {
    TBytes b;
    b.U16(kPaletteSize);
    for (uint32_t c : FColors) {
      b.U8(c >> 16);
      b.U8((c >> 8) & 0xFF);
      b.U8(c & 0xFF);
      b.U8(0);
    }
    Record(out, 0x0092, b);
  }

 private:
  uint32_t FColors[kPaletteSize];
};

void FontRecord(TBytes& out, int points, bool bold, bool italic, uint16_t color) {
  TBytes b;
  // Font heights are stored in twentieths of a point: 10 points become 200.
  b.U16(static_cast<uint16_t>(points * 20));
  b.U16(italic ? 0x0002 : 0);
  b.U16(color);
  b.U16(bold ? 700 : 400);
  b.U16(0);
  b.U8(0);
  b.U8(0);
  b.U8(0);
  b.U8(0);
  UnicodeString(b, u"Arial", true);
  Record(out, 0x0031, b);
}

void XfRecord(TBytes& out, uint16_t font, uint16_t format, bool styleXf, uint8_t align, uint8_t rotation,
              uint8_t usedAttributes, uint32_t border1, uint32_t border2, uint16_t colors) {
  TBytes b;
  b.U16(font);
  b.U16(format);
  // 0xFFF5 marks a style XF that has no parent; 0x0001 marks a locked cell XF whose parent is
  // style XF 0.
  b.U16(styleXf ? 0xFFF5 : 0x0001);
  b.U8(align);
  b.U8(rotation);
  b.U8(0);
  b.U8(usedAttributes);
  b.U32(border1);
  b.U32(border2);
  b.U16(colors);
  Record(out, 0x00E0, b);
}

// The shared string table, split into CONTINUE records; a string's characters may continue in the next
// record behind a repeated option byte.
void SstRecords(TBytes& out, const std::vector<std::u16string>& strings, uint32_t total) {
  // A one-byte string of 10000 characters at the start shows the split: 8 bytes of counts and 3 of
  // string header leave room for 8213 characters, and the other 1787 follow in a CONTINUE record
  // after its option byte.
  TBytes rec;
  uint16_t id = 0x00FC;
  rec.U32(total);
  rec.U32(static_cast<uint32_t>(strings.size()));
  // Only the first record carries the table's own id; whatever is flushed after it is a CONTINUE
  // record.
  auto flush = [&] {
    Record(out, id, rec);
    rec.S.clear();
    id = 0x003C;
  };
  for (const auto& s : strings) {
    const bool compressed = IsCompressible(s);
    const size_t width = compressed ? 1 : 2;
    // A string's header must not be split and needs at least one character behind it in the same
    // record, hence the room for 3 bytes plus one character.
    if (rec.Size() + 3 + width > kMaxRecordData) flush();
    rec.U16(static_cast<uint16_t>(s.size()));
    rec.U8(compressed ? 0 : 1);
    size_t done = 0;
    while (done < s.size()) {
      size_t fit = (kMaxRecordData - rec.Size()) / width;
      // Also reached with one byte left over in a two-byte string, as a character may not straddle
      // two records.
      if (fit == 0) {
        flush();
        rec.U8(compressed ? 0 : 1);
        continue;
      }
      fit = std::min(fit, s.size() - done);
      Chars(rec, s, done, fit, compressed);
      done += fit;
    }
  }
  flush();
}

// Identifies a font by what FontRecord varies, so that styles differing only in fill, borders or
// alignment share one font record.
struct TFontKey {
  int Points;
  bool Bold, Italic;
  uint16_t Color;
  bool operator<(const TFontKey& o) const {
    return std::tie(Points, Bold, Italic, Color) < std::tie(o.Points, o.Bold, o.Italic, o.Color);
  }
};

}  // namespace

std::string BuildBiff8Workbook(const TSpreadsheetWorkbook& wb) {
  // Limits are checked before anything is built. The loops further down also cut width lists and
  // rows at 256 columns, because only UsedColumnCount is tested here.
  for (int i = 0; i < wb.SheetCount(); ++i) {
    const TWorksheet& ws = wb.Sheet(i);
    if (ws.UsedColumnCount() > kXlsMaxColumns)
      throw EKestError("the sheet \"" + ws.Name + "\" has " + std::to_string(ws.UsedColumnCount()) +
                       " columns; the XLS format holds at most 256");
    if (ws.RowCount() > kXlsMaxRows)
      throw EKestError("the sheet \"" + ws.Name + "\" has " + std::to_string(ws.RowCount()) +
                       " rows; the XLS format holds at most 65536");
  }
  if (kFirstCellXf + wb.StyleCount() > kMaxXf)
    throw EKestError("the workbook has more cell formats than the XLS format holds");

  // Has to exist before the fonts and cell formats, which store slot numbers taken from it; its
  // own record is written after them.
  const TPalette palette(wb);
  TBytes g;
  BofRecord(g, 0x0005);
  {
    TBytes b;
    b.U16(1200);
    Record(g, 0x0042, b);
  }
  {
    TBytes b;
    for (uint16_t v : {0, 0, 12000, 8000, 0x0038, 0, 0, 1, 600}) b.U16(v);
    Record(g, 0x003D, b);
  }
  {
    TBytes b;
    b.U16(0);
    Record(g, 0x0022, b);
  }
  // Fonts: four default ones, then one per distinct font of the styles; index 4 does not exist.
  for (int k = 0; k < 4; ++k) FontRecord(g, 10, false, false, kAutoColor);
  std::map<TFontKey, uint16_t> fonts;
  // Maps a style to its font index. Entries left at 0, such as style 0, use the first default
  // font.
  std::vector<uint16_t> styleFont(wb.StyleCount(), 0);
  for (int i = 1; i < wb.StyleCount(); ++i) {
    const TCellStyle& s = wb.Style(i);
    const TFontKey key{s.FontSize > 0 ? s.FontSize : 10, s.Bold, s.Italic,
                       s.FontColor == clNoColor ? kAutoColor : palette.Index(s.FontColor)};
    if (key.Points == 10 && !key.Bold && !key.Italic && key.Color == kAutoColor) continue;
    auto it = fonts.find(key);
    if (it == fonts.end()) {
      // The four default fonts take indexes 0 to 3 and 4 is skipped, so the first custom font is 0
      // + 5 = 5. The index is computed before emplace, while size() is still the number of earlier
      // fonts.
      const uint16_t index = static_cast<uint16_t>(fonts.size() + 5);
      it = fonts.emplace(key, index).first;
      FontRecord(g, key.Points, key.Bold, key.Italic, key.Color);
    }
    styleFont[i] = it->second;
  }
  // Starts at 1 because number format 0 needs no record. Format 1 gets id 164, format 2 gets 165;
  // the cell formats below compute the same id.
  for (int k = 1; k < wb.NumberFormatCount(); ++k) {
    TBytes b;
    b.U16(static_cast<uint16_t>(kFirstCustomFormat + k - 1));
    UnicodeString(b, Utf8ToUtf16(wb.NumberFormat(static_cast<uint16_t>(k))), false);
    Record(g, 0x041E, b);
  }
  // Two 7-bit colour indexes in one field, the pattern colour low and the background above it;
  // 0x40 and 0x41 are the system colours, which lie outside the palette.
  constexpr uint16_t kNoColors = 0x40 | (0x41 << 7);
  for (int k = 0; k < kFirstCellXf; ++k)
    XfRecord(g, 0, 0, true, 0x20, 0, k == 0 ? 0x00 : 0xF4, 0, 0, kNoColors);
  for (int i = 0; i < wb.StyleCount(); ++i) {
    const TCellStyle& s = wb.Style(i);
    // Horizontal alignment sits in the low three bits, wrapping in 0x08 and vertical alignment
    // from bit 4 on. Centred, wrapped and bottom-aligned gives 2 | 0x08 | 0x20 = 0x2A.
    uint8_t align = 0;
    if (s.HAlign == chaLeft) align = 1;
    if (s.HAlign == chaCenter) align = 2;
    if (s.HAlign == chaRight) align = 3;
    if (s.Wrap) align |= 0x08;
    const uint8_t v = s.VAlign == cvaTop ? 0 : s.VAlign == cvaCenter ? 1 : 2;
    align |= v << 4;
    uint8_t rotation = 0;
    // Values up to 90 turn counter-clockwise, 91 to 180 mean 90 plus the clockwise angle, and 255
    // stacks the letters.
    if (s.Rotation == trCounterClockwise90) rotation = 90;
    if (s.Rotation == trClockwise90) rotation = 180;
    if (s.Rotation == trStacked) rotation = 255;
    const uint32_t bc = s.Borders ? palette.Index(s.BorderColor) : 0x40;
    // Line styles take four bits per side in border1, with 2 for a medium line. The left and right
    // colours follow in border1, the top and bottom ones go to border2. A left border in colour 8
    // alone gives border1 = 0x00080002.
    uint32_t border1 = 0, border2 = 0;
    if (s.Borders & cbsLeft) border1 |= 2u | bc << 16;
    if (s.Borders & cbsRight) border1 |= 2u << 4 | bc << 23;
    if (s.Borders & cbsTop) border1 |= 2u << 8, border2 |= bc;
    if (s.Borders & cbsBottom) border1 |= 2u << 12, border2 |= bc << 7;
    uint16_t colors = kNoColors;
    if (s.Fill != clNoColor) {
      // Fill pattern 1 is solid and is drawn in the pattern colour, so the fill goes into the low
      // index of colors: slot 10 gives 10 | 0x2080 = 0x208A.
      border2 |= 1u << 26;
      colors = static_cast<uint16_t>(palette.Index(s.Fill) | (0x41 << 7));
    }
    const uint16_t format =
        s.NumberFormat ? static_cast<uint16_t>(kFirstCustomFormat + s.NumberFormat - 1) : 0;
    XfRecord(g, styleFont[i], format, false, align, rotation, 0xFC, border1, border2, colors);
  }
  {
    TBytes b;
    b.U16(0x8000);
    b.U8(0);
    b.U8(0xFF);
    Record(g, 0x0293, b);
  }
  palette.Write(g);
  const std::vector<std::string> names = ExcelSheetNames(wb);
  std::vector<size_t> sheetOffsetAt;
  for (const auto& name : names) {
    TBytes b;
    // Remembers where the sheet's stream offset will be: 4 bytes of record header, then the field
    // itself. It stays 0 until the sheet is written.
    sheetOffsetAt.push_back(g.Size() + 4);
    b.U32(0);
    b.U8(0);
    b.U8(0);
    UnicodeString(b, Utf8ToUtf16(name), true);
    Record(g, 0x0085, b);
  }
  // Shared strings, in order of first use.
  std::vector<std::u16string> strings;
  // The keys are views, so the strings returned by wb.Text must stay alive and in place until the
  // cell loop has looked them up.
  std::unordered_map<std::string_view, uint32_t> stringIndex;
  uint32_t totalStrings = 0;
  for (int i = 0; i < wb.SheetCount(); ++i)
    for (const auto& row : wb.Sheet(i).Rows)
      for (const TCell& c : row)
        if (c.Kind() == ckText) {
          // Counts text cells, while strings holds distinct texts: cells A, B, A give a total of 3
          // and a table of 2.
          ++totalStrings;
          const std::string& t = wb.Text(c);
          if (stringIndex.emplace(t, static_cast<uint32_t>(strings.size())).second) {
            strings.push_back(Utf8ToUtf16(t));
            // The length counts UTF-16 units, and the limit also keeps it inside the 16-bit count
            // that SstRecords writes.
            if (strings.back().size() > 32767)
              throw EKestError("a cell's text is longer than the XLS format holds (32767 characters)");
          }
        }
  SstRecords(g, strings, totalStrings);
  Record(g, 0x000A, TBytes());

  for (int i = 0; i < wb.SheetCount(); ++i) {
    const TWorksheet& ws = wb.Sheet(i);
    // The offset is measured from the start of the workbook stream and must point at the sheet's
    // opening record, so it is taken just before that is written.
    g.PatchU32(sheetOffsetAt[i], static_cast<uint32_t>(g.Size()));
    BofRecord(g, 0x0010);
    {
      TBytes b;
      b.U16(8);
      Record(g, 0x0055, b);
    }
    for (int c = 0; c < std::min<int>(ws.ColumnWidths.size(), kXlsMaxColumns); ++c) {
      // Columns without a width of their own get no record. A width of 10 is stored as (10 * 7 +
      // 5) / 7 * 256 = 2742, in 1/256 of a character; the cap of 254 keeps the result within 16
      // bits.
      if (ws.ColumnWidths[c] <= 0) continue;
      TBytes b;
      b.U16(static_cast<uint16_t>(c));
      b.U16(static_cast<uint16_t>(c));
      // Widths count characters of the default font; the stored width includes the cell's padding.
      b.U16(static_cast<uint16_t>((std::min(ws.ColumnWidths[c], 254.0) * 7 + 5) / 7 * 256));
      b.U16(kFirstCellXf);
      b.U16(0);
      b.U16(0);
      Record(g, 0x007D, b);
    }
    const int rows = ws.RowCount();
    const int cols = std::min(ws.ColumnCount(), kXlsMaxColumns);
    {
      TBytes b;
      b.U32(0);
      // The end row and end column are one past the last, so a full sheet stores 65536, which
      // needs the 32-bit field.
      b.U32(static_cast<uint32_t>(rows));
      b.U16(0);
      b.U16(static_cast<uint16_t>(cols));
      b.U16(0);
      Record(g, 0x0200, b);
    }
    // Rows go out in blocks of 32: first the row records of a block, then its cells.
    for (int block = 0; block < rows; block += 32) {
      const int end = std::min(rows, block + 32);
      for (int r = block; r < end; ++r) {
        if (ws.RowHeight(r) <= 0) continue;
        TBytes b;
        b.U16(static_cast<uint16_t>(r));
        b.U16(0);
        b.U16(static_cast<uint16_t>(std::min<int>(ws.Rows[r].size(), kXlsMaxColumns)));
        // RowHeight counts lines and the record holds twips, so 2 lines are stored as 510. The cap
        // of 8191 corresponds to about 32 lines.
        b.U16(static_cast<uint16_t>(std::min(ws.RowHeight(r) * kLineTwips, 8191.0)));
        b.U16(0);
        b.U16(0);
        b.U16(0x0140);
        b.U16(kFirstCellXf);
        Record(g, 0x0208, b);
      }
      for (int r = block; r < end; ++r) {
        const auto& row = ws.Rows[r];
        for (int c = 0; c < std::min<int>(row.size(), kXlsMaxColumns); ++c) {
          const TCell& cell = row[c];
          const uint16_t xf = static_cast<uint16_t>(kFirstCellXf + cell.Style());
          TBytes b;
          b.U16(static_cast<uint16_t>(r));
          b.U16(static_cast<uint16_t>(c));
          b.U16(xf);
          if (cell.Kind() == ckNumber) {
            b.F64(cell.Num);
            Record(g, 0x0203, b);
          } else if (cell.Kind() == ckText) {
            b.U32(stringIndex.at(wb.Text(cell)));
            Record(g, 0x00FD, b);
          } else if (cell.Style() != 0) {
            Record(g, 0x0201, b);
          }
        }
      }
    }
    {
      TBytes b;
      // The first sheet has two more bits set, which make it the selected and displayed one when
      // the file is opened.
      b.U16(i == 0 ? 0x06B6 : 0x00B6);
      b.U16(0);
      b.U16(0);
      b.U16(0x40);
      b.U16(0);
      b.U16(0);
      b.U16(0);
      b.U32(0);
      Record(g, 0x023E, b);
    }
    const auto merges = ws.ResolvedMerges(kXlsMaxColumns);
    // 1026 ranges of 8 bytes plus the count come to 8210 bytes, which stays under kMaxRecordData;
    // further ranges go into another record.
    for (size_t from = 0; from < merges.size(); from += 1026) {
      TBytes b;
      const size_t n = std::min<size_t>(1026, merges.size() - from);
      b.U16(static_cast<uint16_t>(n));
      for (size_t k = from; k < from + n; ++k) {
        b.U16(static_cast<uint16_t>(std::min(merges[k].Top, kXlsMaxRows - 1)));
        b.U16(static_cast<uint16_t>(std::min(merges[k].Bottom, kXlsMaxRows - 1)));
        b.U16(static_cast<uint16_t>(merges[k].Left));
        b.U16(static_cast<uint16_t>(merges[k].Right));
      }
      Record(g, 0x00E5, b);
    }
    Record(g, 0x000A, TBytes());
  }
  // The explicit move hands over the buffer; returning a member of a local object would otherwise
  // copy it.
  return std::move(g.S);
}

// Sectors are laid out as header, stream, allocation table (FAT), table of further FAT sectors
// (DIFAT), directory. The name may have at most 31 UTF-16 units, since its directory field is 64
// bytes with the closing zero.
std::string BuildCompoundFile(const std::string& streamName, std::string data) {
  constexpr uint32_t kSector = 512;
  constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
  if (data.size() < 4096) data.resize(4096, '\0');
  if (data.size() > 0x7FFFFFFF) throw EKestError("the workbook is too large for the XLS format");
  // The zeros that fill the last sector count as part of the stream: 5000 bytes become 5120, which
  // is 10 sectors and also the size recorded in the directory.
  data.resize((data.size() + kSector - 1) / kSector * kSector, '\0');
  const uint32_t streamSize = static_cast<uint32_t>(data.size());
  const uint32_t w = streamSize / kSector;
  // The FAT has to describe its own sectors as well, so both counts grow until they suffice. With
  // 127 stream sectors, one FAT sector and the directory the total is 129; a FAT sector holds 128
  // entries, so a second is added, and 130 then fits.
  uint32_t fat = 1, dif = 0;
  for (;;) {
    const uint32_t total = w + fat + dif + 1;
    const uint32_t needFat = (total + 127) / 128;
    const uint32_t needDif = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
    if (needFat <= fat && needDif <= dif) break;
    fat = std::max(fat, needFat);
    dif = std::max(dif, needDif);
  }
  const uint32_t firstFat = w, firstDif = w + fat, dirSector = w + fat + dif;
  TBytes out;
  out.S.reserve(kSector * (dirSector + 2));
  for (uint8_t b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) out.U8(b);
  out.Zero(16);
  out.U16(0x003E);
  out.U16(0x0003);
  out.U16(0xFFFE);
  out.U16(9);
  out.U16(6);
  out.Zero(6);
  out.U32(0);
  out.U32(fat);
  out.U32(dirSector);
  out.U32(0);
  out.U32(4096);
  out.U32(kEnd);
  out.U32(0);
  out.U32(dif ? firstDif : kEnd);
  out.U32(dif);
  // The header has room for the first 109 FAT sectors; later ones are listed in the DIFAT sectors,
  // 127 to a sector plus a link to the next.
  for (uint32_t k = 0; k < 109; ++k) out.U32(k < fat ? firstFat + k : kFree);
  out.S += data;
  std::vector<uint32_t> table(fat * 128, kFree);
  // The entry of each stream sector names the one after it, and the last holds the end mark. The
  // stream starts at sector 0, so index and sector number agree.
  for (uint32_t k = 0; k < w; ++k) table[k] = k + 1 < w ? k + 1 : kEnd;
  for (uint32_t k = 0; k < fat; ++k) table[firstFat + k] = kFatSect;
  for (uint32_t k = 0; k < dif; ++k) table[firstDif + k] = kDifSect;
  table[dirSector] = kEnd;
  for (uint32_t v : table) out.U32(v);
  for (uint32_t d = 0; d < dif; ++d) {
    for (uint32_t k = 0; k < 127; ++k) {
      const uint32_t f = 109 + d * 127 + k;
      out.U32(f < fat ? firstFat + f : kFree);
    }
    out.U32(d + 1 < dif ? firstDif + d + 1 : kEnd);
  }
  // Appends one directory entry of exactly 128 bytes; the four calls below together fill the
  // single directory sector.
  auto entry = [&](const std::u16string& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    const size_t at = out.Size();
    for (char16_t c : name) out.U16(c);
    out.Zero(64 - name.size() * 2);
    // The recorded length is in bytes and includes the closing zero: "Workbook" gives (8 + 1) * 2
    // = 18.
    out.U16(name.empty() ? 0 : static_cast<uint16_t>((name.size() + 1) * 2));
    out.U8(type);
    out.U8(1);
    out.U32(kFree);
    out.U32(kFree);
    out.U32(child);
    out.Zero(16 + 4 + 16);
    out.U32(start);
    out.U32(size);
    out.U32(0);
    (void)at;
  };
  // Child 1 is the index of the stream's entry, which therefore has to come second.
  entry(u"Root Entry", 5, 1, kEnd, 0);
  entry(Utf8ToUtf16(streamName), 2, kFree, 0, streamSize);
  entry(u"", 0, kFree, 0, 0);
  entry(u"", 0, kFree, 0, 0);
  return std::move(out.S);
}

void SaveWorkbookXls(const TSpreadsheetWorkbook& wb, const std::filesystem::path& file) {
  // Built completely before SaveReplacing is called, so a workbook that breaks a limit of the
  // format throws before any output is opened.
  const std::string bytes = BuildCompoundFile("Workbook", BuildBiff8Workbook(wb));
  SaveReplacing(file, [&](const std::filesystem::path& tmp) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(tmp.c_str(), "wb"), &std::fclose);
    if (!f) throw EKestError("Cannot write " + file.string() + ": " + std::strerror(errno));
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    // Closing can fail while flushing buffered data, so its result is checked. After a short write
    // release() is not reached, and the unique_ptr closes the file during the throw.
    if (!ok || std::fclose(f.release()) != 0)
      throw EKestError("Cannot write " + file.string() + ": " + std::strerror(errno));
  });
}

}  // namespace kest
