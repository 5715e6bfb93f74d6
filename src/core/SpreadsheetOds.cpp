/*
 * Streams a workbook into an ODS package. The sheets' XML goes first into a scratch file beside
 * the temporary target, and libzip then packs it with three small in-memory parts, so the whole
 * XML is never held in memory. Within that XML the styles come before the tables, and both sides
 * must agree on the generated names: N plus a number-format index, ce plus a style index, co and
 * ro plus a position in the sorted widths and heights.
 */
#include "core/SpreadsheetOds.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"

namespace kest {

namespace {

constexpr int kOdsMaxColumns = 16384;
constexpr int kOdsMaxRows = 1048576;
constexpr const char* kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

constexpr const char* kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " office:version=\"1.2\"";

// Buffered output to a file that reports the first failure.
class TOut {
 public:
  explicit TOut(const std::filesystem::path& p) : FFile(std::fopen(p.c_str(), "wb")), FPath(p) {
    if (!FFile) Fail();
    FBuf.reserve(1 << 20);
  }
  // Closes the handle when an exception skips Close, but does not flush: text still in FBuf is
  // lost, so a complete file needs Close.
  ~TOut() {
    if (FFile) std::fclose(FFile);
  }
  TOut& operator<<(std::string_view s) {
    FBuf.append(s);
    if (FBuf.size() >= (1 << 20)) Flush();
    return *this;
  }
  TOut& operator<<(long v) { return *this << std::string_view(std::to_string(v)); }
  void Close() {
    Flush();
    FILE* f = FFile;
    // Cleared before fclose, since the handle is gone even if fclose fails; otherwise the
    // destructor would close it a second time when Fail throws.
    FFile = nullptr;
    if (std::fclose(f) != 0) Fail();
  }

 private:
  void Flush() {
    if (!FBuf.empty() && std::fwrite(FBuf.data(), 1, FBuf.size(), FFile) != FBuf.size()) Fail();
    FBuf.clear();
  }
  [[noreturn]] void Fail() {
    throw EKestError("Cannot write " + FPath.string() + ": " + std::strerror(errno));
  }
  FILE* FFile;
  std::filesystem::path FPath;
  std::string FBuf;
};

// Line breaks are dropped here too, which is why Paragraphs splits the text before calling it.
std::string Escape(std::string_view s) {
  // Control characters other than the tab have no place in the document's XML.
  std::string kept;
  kept.reserve(s.size());
  // The unsigned cast keeps the bytes of UTF-8 sequences: as a signed char they would be negative
  // and fall below 0x20.
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t') kept += ch;
  return XmlEscape(kept);
}

// TColor holds red in the low byte and blue in the third, so 0xFF8000 becomes #0080ff. The buffer
// fits exactly: the hash sign, six digits and the terminating zero.
std::string Hex(TColor c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

std::string Length(double v, const char* unit) {
  return CFixedText(v, 4) + unit;
}

// The shortest decimal that reads back as the same double, whatever the locale. It fills the
// office:value attribute, where rounding would change the stored number.
std::string NumberText(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : CScientificText(v, 17);
}

// Percent is tested first, so a pattern with both a percent sign and an exponent becomes a
// percentage style. The pattern #,##0.00 gives a number style with two decimals and grouping.
void NumberStyle(TOut& o, int index, const TNumberFormatInfo& f) {
  const std::string name = "N" + std::to_string(index);
  const std::string digits = " number:decimal-places=\"" + std::to_string(f.Decimals) + "\"";
  if (f.Percent) {
    o << "<number:percentage-style style:name=\"" << name << "\"><number:number" << digits
      << " number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>";
  } else if (f.Scientific) {
    o << "<number:number-style style:name=\"" << name << "\"><number:scientific-number" << digits
      << " number:min-integer-digits=\"1\" number:min-exponent-digits=\"2\"/></number:number-style>";
  } else {
    o << "<number:number-style style:name=\"" << name << "\"><number:number" << digits
      << " number:min-integer-digits=\"1\"" << (f.Grouping ? " number:grouping=\"true\"" : "")
      << "/></number:number-style>";
  }
}

// dataStyle tells whether NumberStyle was written for this style's number format; general formats
// have none, so no reference to one may be made.
void CellStyle(TOut& o, int index, const TCellStyle& s, bool dataStyle) {
  o << "<style:style style:name=\"ce" << long(index)
    << "\" style:family=\"table-cell\" style:parent-style-name=\"Default\"";
  if (dataStyle) o << " style:data-style-name=\"N" << long(s.NumberFormat) << "\"";
  o << "><style:table-cell-properties";
  if (s.Fill != clNoColor) o << " fo:background-color=\"" << Hex(s.Fill) << "\"";
  if (s.Wrap) o << " fo:wrap-option=\"wrap\"";
  if (s.VAlign == cvaTop) o << " style:vertical-align=\"top\"";
  if (s.VAlign == cvaCenter) o << " style:vertical-align=\"middle\"";
  if (s.VAlign == cvaBottom) o << " style:vertical-align=\"bottom\"";
  if (s.Rotation == trCounterClockwise90) o << " style:rotation-angle=\"90\"";
  if (s.Rotation == trClockwise90) o << " style:rotation-angle=\"270\"";
  if (s.Rotation == trStacked) o << " style:direction=\"ttb\"";
  const std::string line = "1.1pt solid " + Hex(s.BorderColor);
  if (s.Borders & cbsLeft) o << " fo:border-left=\"" << line << "\"";
  if (s.Borders & cbsRight) o << " fo:border-right=\"" << line << "\"";
  if (s.Borders & cbsTop) o << " fo:border-top=\"" << line << "\"";
  if (s.Borders & cbsBottom) o << " fo:border-bottom=\"" << line << "\"";
  o << "/>";
  if (s.HAlign != chaDefault)
    o << "<style:paragraph-properties fo:text-align=\""
      << (s.HAlign == chaLeft     ? "start"
          : s.HAlign == chaCenter ? "center"
                                  : "end")
      << "\"/>";
  o << "<style:text-properties";
  if (s.Bold) o << " fo:font-weight=\"bold\"";
  if (s.Italic) o << " fo:font-style=\"italic\"";
  if (s.FontColor != clNoColor) o << " fo:color=\"" << Hex(s.FontColor) << "\"";
  if (s.FontSize > 0) o << " fo:font-size=\"" << long(s.FontSize) << "pt\"";
  o << "/></style:style>";
}

// Writes one text:p per line, since a line break inside the element would count as plain white
// space. A trailing line feed gives a last empty paragraph, and an empty text gives a single empty
// one.
void Paragraphs(TOut& o, const std::string& text) {
  size_t from = 0;
  for (;;) {
    const size_t nl = text.find('\n', from);
    std::string_view part(text.data() + from, (nl == std::string::npos ? text.size() : nl) - from);
    if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
    o << "<text:p>" << Escape(part) << "</text:p>";
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
}

void WriteContent(const TSpreadsheetWorkbook& wb, const std::filesystem::path& path) {
  TOut o(path);
  o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content" << kNamespaces
    << "><office:automatic-styles>";
  // Entry 0 stays at its default, which is general, so cells without a number format find a valid
  // entry and get no data style.
  std::vector<TNumberFormatInfo> formats(wb.NumberFormatCount());
  for (int k = 1; k < wb.NumberFormatCount(); ++k) {
    formats[k] = ParseNumberFormat(wb.NumberFormat(static_cast<uint16_t>(k)));
    if (!formats[k].General) NumberStyle(o, k, formats[k]);
  }
  // Style 0 is the Default style that styles.xml declares, so numbering starts at ce1.
  for (int i = 1; i < wb.StyleCount(); ++i)
    CellStyle(o, i, wb.Style(i), !formats[wb.Style(i).NumberFormat].General);
  // Each distinct width or height gets one style, shared by all sheets. Values that are not
  // positive fold into key 0, the default size; the lookups further down clamp the same way, so
  // they find these keys exactly.
  std::map<double, int> columnStyles, rowStyles;
  for (int s = 0; s < wb.SheetCount(); ++s) {
    for (double w : wb.Sheet(s).ColumnWidths) columnStyles.emplace(w > 0 ? w : 0, 0);
    for (double h : wb.Sheet(s).RowHeights) rowStyles.emplace(h > 0 ? h : 0, 0);
  }
  // Columns past the end of ColumnWidths also look up key 0, so it has to exist even if every
  // listed width is positive.
  columnStyles.emplace(0, 0);
  int k = 0;
  for (auto& [w, index] : columnStyles) {
    index = ++k;
    // A character of the default font is about 7 pixels wide, plus 5 pixels of padding, at 96 pixels an inch.
    const double inches = w > 0 ? (w * 7 + 5) / 96.0 : 0.889;
    // A width of 13 characters gives (13 * 7 + 5) / 96, exactly 1 inch.
    o << "<style:style style:name=\"co" << long(index)
      << "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\""
      << Length(inches, "in") << "\"/></style:style>";
  }
  k = 0;
  for (auto& [h, index] : rowStyles) {
    index = ++k;
    // Rows of default height carry no style name, so key 0 needs no style. A height of 2 lines
    // becomes 25.5 points.
    if (h <= 0) continue;
    o << "<style:style style:name=\"ro" << long(index)
      << "\" style:family=\"table-row\"><style:table-row-properties style:row-height=\""
      << Length(h * 12.75, "pt") << "\" style:use-optimal-row-height=\"false\"/></style:style>";
  }
  o << "</office:automatic-styles><office:body><office:spreadsheet>";

  for (int s = 0; s < wb.SheetCount(); ++s) {
    const TWorksheet& ws = wb.Sheet(s);
    if (ws.ColumnCount() > kOdsMaxColumns)
      throw EKestError("the sheet \"" + ws.Name + "\" has more columns than the ODS format holds (16384)");
    if (ws.RowCount() > kOdsMaxRows)
      throw EKestError("the sheet \"" + ws.Name + "\" has more rows than the ODS format holds (1048576)");
    const auto merges = ws.ResolvedMerges(kOdsMaxColumns);
    int columns = std::max<int>(ws.ColumnCount(), static_cast<int>(ws.ColumnWidths.size()));
    int rows = ws.RowCount();
    for (const auto& m : merges) {
      columns = std::max(columns, m.Right + 1);
      rows = std::max(rows, m.Bottom + 1);
    }
    o << "<table:table table:name=\"" << Escape(ws.Name) << "\">";
    // An empty sheet still gets one column and one row, since a table element needs at least one
    // of each.
    if (columns == 0) o << "<table:table-column/>";
    // Neighbouring columns of equal width share one element: widths 10, 10, 10 and default give a
    // first element repeated 3 times and a second for the last column.
    for (int c = 0; c < columns;) {
      const double w = ws.ColumnWidth(c) > 0 ? ws.ColumnWidth(c) : 0;
      int n = 1;
      while (c + n < columns && (ws.ColumnWidth(c + n) > 0 ? ws.ColumnWidth(c + n) : 0) == w) ++n;
      o << "<table:table-column table:style-name=\"co" << long(columnStyles[w]) << "\"";
      if (n > 1) o << " table:number-columns-repeated=\"" << long(n) << "\"";
      o << " table:default-cell-style-name=\"Default\"/>";
      c += n;
    }
    if (rows == 0) o << "<table:table-row><table:table-cell/></table:table-row>";
    // Cells covered by a merge, per row: [left, right] spans; anchors carry the span sizes.
    std::map<int, std::vector<TMergedRange>> byRow;
    for (const auto& m : merges)
      for (int r = m.Top; r <= m.Bottom; ++r) byRow[r].push_back(m);
    for (int r = 0; r < rows; ++r) {
      o << "<table:table-row";
      if (ws.RowHeight(r) > 0) o << " table:style-name=\"ro" << long(rowStyles[ws.RowHeight(r)]) << "\"";
      o << ">";
      static const std::vector<TCell> kNoCells;
      const auto& row = r < ws.RowCount() ? ws.Rows[r] : kNoCells;
      const auto it = byRow.find(r);
      const std::vector<TMergedRange>* spans = it == byRow.end() ? nullptr : &it->second;
      int width = static_cast<int>(row.size());
      if (spans)
        for (const auto& m : *spans) width = std::max(width, m.Right + 1);
      int emptyRun = 0;
      // Writes the pending run of blank cells, which must come before the next written cell or
      // that cell would move left. For blank, blank, 5 the run is one element repeated twice.
      auto flushEmpty = [&] {
        if (emptyRun == 1) o << "<table:table-cell/>";
        if (emptyRun > 1)
          o << "<table:table-cell table:number-columns-repeated=\"" << long(emptyRun) << "\"/>";
        emptyRun = 0;
      };
      for (int c = 0; c < width; ++c) {
        // For a merge over rows 2 to 4 and columns 1 to 3, the cell at row 2, column 1 is the
        // anchor and gets spans of 3 by 3; the other eight are covered cells.
        const TMergedRange* anchor = nullptr;
        bool covered = false;
        if (spans)
          for (const auto& m : *spans)
            if (c >= m.Left && c <= m.Right) {
              if (r == m.Top && c == m.Left)
                anchor = &m;
              else
                covered = true;
            }
        static const TCell kEmpty;
        const TCell& cell = c < static_cast<int>(row.size()) ? row[c] : kEmpty;
        if (!anchor && !covered && cell.Kind() == ckEmpty && cell.Style() == 0) {
          ++emptyRun;
          continue;
        }
        flushEmpty();
        const char* element = covered ? "table:covered-table-cell" : "table:table-cell";
        o << "<" << element;
        if (cell.Style() != 0) o << " table:style-name=\"ce" << long(cell.Style()) << "\"";
        if (anchor)
          o << " table:number-columns-spanned=\"" << long(anchor->Right - anchor->Left + 1)
            << "\" table:number-rows-spanned=\"" << long(anchor->Bottom - anchor->Top + 1) << "\"";
        if (cell.Kind() == ckNumber) {
          // The attribute keeps the raw value and the paragraph the formatted one: 0.25 under the
          // pattern 0.0% is stored as 0.25 and shown as 25.0%.
          const bool percent = formats[wb.Style(cell.Style()).NumberFormat].Percent;
          o << " office:value-type=\"" << (percent ? "percentage" : "float") << "\" office:value=\""
            << NumberText(cell.Num) << "\">";
          Paragraphs(o, wb.DisplayText(cell));
          o << "</" << element << ">";
        } else if (cell.Kind() == ckText) {
          o << " office:value-type=\"string\">";
          Paragraphs(o, wb.Text(cell));
          o << "</" << element << ">";
        } else {
          o << "/>";
        }
      }
      if (width == 0) o << "<table:table-cell/>";
      o << "</table:table-row>";
    }
    o << "</table:table>";
  }
  o << "</office:spreadsheet></office:body></office:document-content>\n";
  o.Close();
}

const std::string kStyles =
    std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles") + kNamespaces +
    "><office:styles><style:style style:name=\"Default\" style:family=\"table-cell\"/>"
    "</office:styles></office:document-styles>\n";

const std::string kManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">"
    "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
    "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
    "</manifest:manifest>\n";

// Discards the archive without writing it if an exception leaves the scope. Zip is set to null
// after a successful zip_close, which has already freed the handle.
struct TZipGuard {
  zip_t* Zip;
  ~TZipGuard() {
    if (Zip) zip_discard(Zip);
  }
};

std::string ZipMessage(zip_t* z) {
  return zip_error_strerror(zip_get_error(z));
}

// libzip does not copy the data and reads it only in zip_close, so the string passed here must
// outlive that call.
void AddBuffer(zip_t* z, const char* name, const std::string& data, bool store) {
  zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
  if (!src) throw EKestError(ZipMessage(z));
  // On success the archive owns the source; after a failure it still belongs to the caller and has
  // to be freed.
  const zip_int64_t index = zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(src);
    throw EKestError(ZipMessage(z));
  }
  if (store && zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
    throw EKestError(ZipMessage(z));
}

}  // namespace

void SaveWorkbookOds(const TSpreadsheetWorkbook& wb, const std::filesystem::path& file) {
  SaveReplacing(file, [&](const std::filesystem::path& tmp) {
    const std::filesystem::path content = tmp.string() + "-content.xml";
    // Declared before the archive guard and so destroyed after it, which keeps the scratch file in
    // place as long as the archive may read it. The error_code overload keeps the destructor from
    // throwing.
    struct TRemove {
      std::filesystem::path P;
      ~TRemove() {
        std::error_code ec;
        std::filesystem::remove(P, ec);
      }
    } removeContent{content};
    WriteContent(wb, content);
    int error = 0;
    TZipGuard guard{zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error)};
    if (!guard.Zip) {
      zip_error_t ze;
      zip_error_init_with_code(&ze, error);
      const std::string msg = zip_error_strerror(&ze);
      zip_error_fini(&ze);
      throw EKestError("Cannot create " + file.string() + ": " + msg);
    }
    // A named string and not a temporary, because AddBuffer leaves libzip with only a pointer to
    // its data until zip_close.
    const std::string mime = kMimeType;
    // ODF wants mimetype as the first entry and uncompressed, so that the type can be read at a
    // fixed place near the start of the file.
    AddBuffer(guard.Zip, "mimetype", mime, true);
    AddBuffer(guard.Zip, "META-INF/manifest.xml", kManifest, false);
    AddBuffer(guard.Zip, "styles.xml", kStyles, false);
    zip_source_t* src = zip_source_file(guard.Zip, content.c_str(), 0, -1);
    if (!src) throw EKestError(ZipMessage(guard.Zip));
    if (zip_file_add(guard.Zip, "content.xml", src, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(src);
      throw EKestError(ZipMessage(guard.Zip));
    }
    zip_t* z = guard.Zip;
    // After a failed close the handle is still valid, so the message can be read from it and the
    // guard discards it.
    if (zip_close(z) != 0) throw EKestError("Cannot write " + file.string() + ": " + ZipMessage(z));
    guard.Zip = nullptr;
  });
}

}  // namespace kest
