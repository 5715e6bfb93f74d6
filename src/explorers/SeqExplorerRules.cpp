/*
 * Computes grid positions, scroll-bar settings, strip pixels and status texts from the values
 * passed in, without touching a window or keeping state. PageMove builds on the clamping functions
 * and on MaxLeftCol and MaxTopRow, so the first visible and the current cell obey the same limits.
 * Products of sites and pixels are formed in 64 bits, since long sequences would overflow 32.
 */
#include "explorers/SeqExplorerRules.h"

#include <algorithm>

#include "core/KestConsts.h"
#include "core/LongintList.h"

namespace kest {

// Expects at least one scrolling column. With 2 fixed columns of 10, column 0 becomes 2 and column
// 12 becomes 9.
int32_t ClampGridCol(const TSeqGridMetrics& m, int32_t col) {
  if (col < m.FixedCols) return m.FixedCols;
  if (col >= m.ColCount) return m.ColCount - 1;
  return col;
}

int32_t ClampGridRow(const TSeqGridMetrics& m, int32_t row) {
  if (row < m.FixedRows) return m.FixedRows;
  if (row >= m.RowCount) return m.RowCount - 1;
  return row;
}

// The upper bound is inclusive, so the column after those that fit counts too: LeftCol 3 with 4
// visible accepts 3 to 7.
bool IsColVisible(const TSeqGridMetrics& m, int32_t col) {
  return col >= m.LeftCol && col <= m.LeftCol + m.VisibleCols;
}

bool IsRowVisible(const TSeqGridMetrics& m, int32_t row) {
  return row >= m.TopRow && row <= m.TopRow + m.VisibleRows;
}

// A view with room for no column is treated as showing one, which keeps the result at most
// ColCount - 1 when scrolling columns exist.
int32_t MaxLeftCol(const TSeqGridMetrics& m) {
  return std::max(m.FixedCols, m.ColCount - std::max(m.VisibleCols, 1));
}

int32_t MaxTopRow(const TSeqGridMetrics& m) {
  return std::max(m.FixedRows, m.RowCount - std::max(m.VisibleRows, 1));
}

// With count 100, visible 10 and fixed 2 the bar runs from 1 to 98 with a page of 9. When
// everything fits, the bar stays hidden and Position is returned unclamped.
TScrollBarSetup ScrollBarSetup(int32_t count, int32_t visible, int32_t fixed, int32_t position, bool reset) {
  TScrollBarSetup s;
  s.Position = reset ? 1 : position;
  if (count <= visible + fixed) return s;
  s.Visible = true;
  s.SmallChange = 1;
  s.LargeChange = std::max(1, visible);
  s.PageSize = count > visible ? std::max(1, visible - 1) : 1;
  s.Min = 1;
  s.Max = count - fixed;
  s.Position = std::clamp(s.Position, s.Min, s.Max);
  return s;
}

TSeqGridMetrics PageMove(TSeqGridMetrics m, TPageKey key, int32_t page) {
  // The old edges are kept because the cases overwrite LeftCol and TopRow before they compare the
  // current cell with them.
  const int32_t oldLeft = m.LeftCol, oldTop = m.TopRow;
  switch (key) {
    case pkLeft:
      m.LeftCol = std::clamp(m.LeftCol - page, m.FixedCols, MaxLeftCol(m));
      // Page 10 takes column 30 to 21 and then to 20: the page moves one cell less and the arrow's
      // step makes it up.
      m.Col = ClampGridCol(m, ClampGridCol(m, m.Col - page + 1) - 1);
      break;
    case pkRight:
      m.LeftCol = std::clamp(m.LeftCol + page, m.FixedCols, MaxLeftCol(m));
      // A current column at or left of the old edge lands on the new edge; another one moves by
      // page - 1. The next line adds the arrow's step.
      m.Col = ClampGridCol(m, m.Col <= oldLeft ? m.LeftCol : m.Col + page - 1);
      m.Col = ClampGridCol(m, m.Col + 1);
      break;
    case pkUp:
      m.TopRow = std::clamp(m.TopRow - page, m.FixedRows, MaxTopRow(m));
      m.Row = ClampGridRow(m, m.Row <= oldTop ? m.TopRow : m.Row - page + 1);
      m.Row = ClampGridRow(m, m.Row - 1);
      break;
    case pkDown:
      m.TopRow = std::clamp(m.TopRow + page, m.FixedRows, MaxTopRow(m));
      m.Row = ClampGridRow(m, m.Row <= oldTop ? m.TopRow : m.Row + page - 1);
      m.Row = ClampGridRow(m, m.Row + 1);
      break;
  }
  return m;
}

int32_t SiteToCodonIndex(int32_t site, const TLongintList& first, const TLongintList& second,
                         const TLongintList& third) {
  const int32_t n = std::min({first.Count(), second.Count(), third.Count()});
  for (int32_t i = 0; i < n; ++i) {
    if (site == first[i] || site == second[i] || site == third[i]) return i;
    // Relies on third rising. For codons 3,4,5 and 9,10,11, site 7 stops at the second and gives
    // 0; a site past the last codon also gives 0.
    if (third[i] >= site) return std::max(i - 1, 0);
  }
  return 0;
}

TStripBox StripGeometry(int32_t W, int32_t C, int32_t V, int32_t L, int32_t N, int32_t Col) {
  TStripBox b;
  if (C <= 0 || W <= 0) return b;
  const int64_t w = W, c = C;
  const int32_t width = static_cast<int32_t>(static_cast<int64_t>(V) * w / c);
  // With W 200, C 1000, V 100, L 502 and N 2 the box starts at 100 and is 20 wide; Col 552 puts
  // the tick at 110.
  b.ViewLeft = std::max(0, static_cast<int32_t>((static_cast<int64_t>(L) - N) * w / c));
  b.ViewWidth = std::max(width, 10);
  b.ViewRight = b.ViewLeft + b.ViewWidth;
  if (b.ViewRight > W) b.ViewLeft = W - width;
  b.Tick = b.ViewLeft + static_cast<int32_t>((static_cast<int64_t>(Col) - L) * w / c);
  return b;
}

int32_t StripDragOrigin(int32_t W, int32_t C, int32_t L, int32_t Col) {
  if (C <= 0) return 0;
  const int64_t w = W, c = C;
  // The terms are truncated separately, as for the strip's tick: W 5, C 3, L 1 and Col 2 give 1 +
  // 1 = 2, although 2 * 5 / 3 is 3.
  return static_cast<int32_t>(L * w / c) + static_cast<int32_t>((static_cast<int64_t>(Col) - L) * w / c);
}

TStripJump JumpFromSummaryStrip(int32_t x, int32_t W, int32_t C, int32_t V, int32_t firstSiteCol) {
  TStripJump j;
  if (W <= 0 || C <= 0) return j;
  const int64_t w = W, c = C;
  const int32_t window = static_cast<int32_t>(static_cast<int64_t>(V) * w / c);
  // Floor division: a press left of the half window gives a negative start, raised below.
  const int64_t num = c * (static_cast<int64_t>(x) - window / 2);
  int64_t first = num >= 0 ? num / w : -((-num + w - 1) / w);
  if (first < firstSiteCol) first = firstSiteCol;
  if (first + V > C - 1) first = C - V - 1;
  // The lower limit is applied again because C - V - 1 falls below firstSiteCol when nearly all
  // columns fit.
  j.LeftCol = static_cast<int32_t>(std::max<int64_t>(first, firstSiteCol));
  int64_t col = std::max<int64_t>(0, c * x) / w;
  col = std::clamp<int64_t>(col, firstSiteCol, C - 1);
  j.Col = static_cast<int32_t>(col);
  return j;
}

char DisplayedChar(char c, char reference, bool useIdentical, char gap, char missing, char identical) {
  const auto up = [](char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; };
  if (!useIdentical || up(c) != up(reference)) return c;
  // Gaps and missing data stay visible even where the reference has the same symbol.
  if (up(c) == up(gap) || up(c) == up(missing)) return c;
  return identical;
}

std::string TranslatedSiteInfo(int32_t p1, int32_t p2, int32_t p3, int32_t aminoSite, int32_t sites) {
  return std::to_string(p1 + 1) + "," + std::to_string(p2 + 1) + "," + std::to_string(p3 + 1) + " [" +
         std::to_string(aminoSite + 1) + "/" + std::to_string(sites) + "]";
}

std::string DomainStatusText(bool hasRecord, const std::string& name, const std::string& geneName) {
  if (!hasRecord) return "Independent";
  return geneName.empty() ? name : name + " (" + geneName + ")";
}

std::string HighlightStatusText(int32_t kind, int32_t n, int32_t total, int32_t coverage) {
  const std::string counts = std::to_string(n) + "/" + std::to_string(total);
  switch (kind) {
    case 8:
      return "Conserved: " + counts;
    case 9:
      return "Variable: " + counts;
    case 10:
      return "Parsim-info: " + counts;
    case 11:
      return "Singleton: " + counts;
    case 12:
      return "Labelled: " + counts;
    case 13:
      return "Zero-fold: " + counts;
    case 14:
      return "Two-fold: " + counts;
    case 15:
      return "Four-fold: " + counts;
    case 16:
      return "Coverage (" + std::to_string(coverage) + "%): " + counts;
    case 17:
      return "CpG: " + counts;
    default:
      return "Highlighted: None";
  }
}

std::string SelectionStatusText(int32_t taxa, int32_t groups) {
  std::string s = taxa == 1 ? "1 taxon" : std::to_string(taxa) + " taxa";
  if (groups == 1)
    s += ", 1 group";
  else if (groups > 1)
    s += ", " + std::to_string(groups) + " groups";
  return s + " selected";
}

bool NeedsInitPleaseWait(int64_t taxa, int64_t sites) {
  return taxa * sites > kInitPleaseWaitCells;
}

int32_t NameColumnCount(bool names, bool groups) {
  return (names ? 1 : 0) + (groups ? 1 : 0);
}

int32_t DefaultColumnWidth(int32_t charWidth, int32_t taxa) {
  // The column widens with the digits of the taxa count: a character width of 8 and 250 taxa give
  // 8 + 6 + 3 = 17.
  return charWidth + 6 + static_cast<int32_t>(std::to_string(std::max(taxa, 0)).size());
}

int32_t NextHighlightedSite(int32_t cursor, int32_t sites, const std::function<bool(int32_t)>& test) {
  for (int32_t s = std::max(cursor + 1, 0); s < sites; ++s)
    if (test(s)) return s;
  return -1;
}

int32_t PreviousHighlightedSite(int32_t cursor, const std::function<bool(int32_t)>& test) {
  for (int32_t s = cursor - 1; s >= 0; --s)
    if (test(s)) return s;
  return -1;
}

int32_t HighlightLeftCol(int32_t col, int32_t fixed, int32_t visibleCols) {
  return std::max(fixed, col + fixed - visibleCols / 2);
}

int32_t LeadColumnBorderAt(const std::vector<int32_t>& widths, int32_t x) {
  int32_t right = 0;
  for (std::size_t c = 0; c < widths.size(); ++c) {
    right += widths[c];
    // Where two borders both lie near x, the left one wins.
    if (std::abs(x - right) < 5) return static_cast<int32_t>(c);
  }
  return -1;
}

int32_t RowDragScroll(int32_t from, int32_t to, int32_t position, int32_t pageSize, int32_t min,
                      int32_t max) {
  // Dragging from 30 to 24 at position 20 scrolls to 18, as 24 - 20 is within 5. A row held at its
  // start scrolls nothing.
  if (to < from && to - position <= 5 && position > min) return std::max(min, position - 2);
  if (to > from && position + pageSize - to <= 5 && position < max) return std::min(max, position + 2);
  return position;
}

std::string SearchResultHint(const TSearchResult& r) {
  // StartSite is 0-based and EndSite is printed as it stands, so 11 and 15 read 12-15.
  std::string text = "Motif '" + r.Motif + "' at sites " + std::to_string(r.StartSite + 1) + "-" +
                     std::to_string(r.EndSite) + ": " + r.CoveredText;
  const auto misses = std::count(r.SearchedMotif.begin(), r.SearchedMotif.end(), '?');
  if (misses > 0) text += misses == 1 ? " (1 mismatch)" : " (" + std::to_string(misses) + " mismatches)";
  return text;
}

}  // namespace kest
