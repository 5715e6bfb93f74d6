#pragma once
// The sequence data explorer's rules that do not need a window: grid clamping and visibility, scroll-bar
// set-up, paging keys, the codon of a site, the bird's-eye strip's box and jumps, the identical symbol,
// status texts and the steps between highlighted sites.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kest {

class TLongintList;
class TSearchResult;

// What the grid shows: counts and the first visible and current cells (rows and columns with the fixed
// ones counted).
struct TSeqGridMetrics {
  int32_t ColCount = 1;
  int32_t RowCount = 1;
  int32_t FixedCols = 0;
  int32_t FixedRows = 1;
  int32_t LeftCol = 0;
  int32_t TopRow = 1;
  int32_t VisibleCols = 1;  // scrolling columns that fit
  int32_t VisibleRows = 1;
  int32_t Col = 0;
  int32_t Row = 1;
};

int32_t ClampGridCol(const TSeqGridMetrics& m, int32_t col);
int32_t ClampGridRow(const TSeqGridMetrics& m, int32_t row);
bool IsColVisible(const TSeqGridMetrics& m, int32_t col);
bool IsRowVisible(const TSeqGridMetrics& m, int32_t row);
// The largest left column (top row) that still fills the view.
int32_t MaxLeftCol(const TSeqGridMetrics& m);
int32_t MaxTopRow(const TSeqGridMetrics& m);

struct TScrollBarSetup {
  bool Visible = false;
  int32_t Min = 1;
  int32_t Max = 1;
  int32_t Position = 1;
  int32_t SmallChange = 1;
  int32_t LargeChange = 1;
  int32_t PageSize = 1;
};
// One bar: count columns (rows) of which fixed are fixed and visible fit; position kept unless reset.
TScrollBarSetup ScrollBarSetup(int32_t count, int32_t visible, int32_t fixed, int32_t position, bool reset);

enum TPageKey { pkLeft, pkRight, pkUp, pkDown };
// Shift or Ctrl with an arrow: a page of the bar's large change, then the arrow's own move by one cell.
TSeqGridMetrics PageMove(TSeqGridMetrics m, TPageKey key, int32_t page);

// The codon (0-based) that holds a nucleotide site; a site between codons maps to the preceding one.
int32_t SiteToCodonIndex(int32_t site, const TLongintList& first, const TLongintList& second,
                         const TLongintList& third);

// The view box of the strip: W client width, C column count, V visible columns, L left column, N fixed
// columns, Col current column.
struct TStripBox {
  int32_t ViewLeft = 0;
  int32_t ViewWidth = 0;
  int32_t ViewRight = 0;
  int32_t Tick = 0;
};
TStripBox StripGeometry(int32_t W, int32_t C, int32_t V, int32_t L, int32_t N, int32_t Col);
// The place of the current column on the strip, counted without the shift by N.
int32_t StripDragOrigin(int32_t W, int32_t C, int32_t L, int32_t Col);
// Left and current column after a click or drag at x of the strip.
struct TStripJump {
  int32_t LeftCol = 0;
  int32_t Col = 0;
};
TStripJump JumpFromSummaryStrip(int32_t x, int32_t W, int32_t C, int32_t V, int32_t firstSiteCol);

// The character a site cell shows.
char DisplayedChar(char c, char reference, bool useIdentical, char gap, char missing, char identical);
// "1,2,3 [1/500]" for a translated site: its codon's 1-based nucleotide positions from 0-based ones.
std::string TranslatedSiteInfo(int32_t p1, int32_t p2, int32_t p3, int32_t aminoSite, int32_t sites);
// The gene/domain status line: "Independent" without a record.
std::string DomainStatusText(bool hasRecord, const std::string& name, const std::string& geneName);
// Status line 1 of a highlight kind (0 gives "Highlighted: None").
std::string HighlightStatusText(int32_t kind, int32_t n, int32_t total, int32_t coverage);
// The first selected line of status panel 2: "1 taxon" or "n taxa", then the groups, " selected".
std::string SelectionStatusText(int32_t taxa, int32_t groups);

// Above this many cells, setting up the grid shows a please-wait window.
constexpr int64_t kInitPleaseWaitCells = 1000000;
bool NeedsInitPleaseWait(int64_t taxa, int64_t sites);
int32_t NameColumnCount(bool names, bool groups);
int32_t DefaultColumnWidth(int32_t charWidth, int32_t taxa);

// The next (previous) site after (before) cursor that passes the test; -1 when none.
int32_t NextHighlightedSite(int32_t cursor, int32_t sites, const std::function<bool(int32_t)>& test);
int32_t PreviousHighlightedSite(int32_t cursor, const std::function<bool(int32_t)>& test);
// The left column that shows a found highlighted site at column col.
int32_t HighlightLeftCol(int32_t col, int32_t fixed, int32_t visibleCols);

// The leading column whose right border lies less than 5 pixels from x (widths of the visible leading
// columns, left to right); -1 away from every border.
int32_t LeadColumnBorderAt(const std::vector<int32_t>& widths, int32_t x);
// The vertical bar's position while a row is dragged from row `from` to row `to`: 2 rows up (down) when
// the row comes within 5 rows of the top (bottom) of the page, kept within min and max.
int32_t RowDragScroll(int32_t from, int32_t to, int32_t position, int32_t pageSize, int32_t min, int32_t max);
// The hint over a motif hit: "Motif 'ACG' at sites 12-15: A-CG", with the mismatches when any.
std::string SearchResultHint(const TSearchResult& r);

}  // namespace kest
