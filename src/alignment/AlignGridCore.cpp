/*
 * Keeps a grid's sequence rows together with its layout, selection and header line, and gets the
 * header either from a background thread or from a tally. The thread reads the rows, so a change
 * of rows runs inside a TRowChange, which stops the thread first; header requests made meanwhile
 * are held until the outermost change ends. A finished thread can also hand over a tally, and
 * while that stays valid, later updates rewrite only the dirty part of the line. Grid columns and
 * rows include the fixed ones, whereas sites count from 1 and sequences from 0.
 */
#include "alignment/AlignGridCore.h"

#include <algorithm>

#include "core/GeneticCodeTables.h"
#include "core/UIServices.h"

namespace kest {

// The depth goes up before the thread is stopped, because waiting can run queued calls, and a
// header request among them must be held, not start a new thread. Stopping may also deliver a
// finished tally, so the reset for ckRows has to come after it.
TAlignGridCore::TRowChange::TRowChange(TAlignGridCore& g, TChangeKind kind) : G(g) {
  ++G.FChangeDepth;
  G.StopHeaderThread();
  G.FRowsChanged = true;
  if (kind == ckRows) G.FTallyValid = false;
  if (G.FChangeDepth == 1 && G.FTallyValid) {
    // For 1000 rows of 2000 sites, 2,000,000 cells give a budget of 500,000. The limits are 65,536
    // and 16,777,216. A nested change keeps the budget of the outer one.
    std::size_t cells = 0;
    for (int32_t i = 0; i < G.NoOfSeqs(); ++i) cells += static_cast<std::size_t>(G.SeqLength(i));
    // Up to a quarter of a count of all rows, and some tens of milliseconds.
    G.FTallyBudget = std::max<std::size_t>(std::min<std::size_t>(cells / 4, std::size_t{1} << 24), 1 << 16);
  }
}

TAlignGridCore::TRowChange::~TRowChange() {
  // Stopping a thread midway leaves its request pending, so this is also where interrupted work
  // starts again, after the last nested change has ended.
  if (--G.FChangeDepth == 0 && G.HeaderRequestPending && !G.FHeaderThread)
    G.UpdateHeader(G.HeaderRequestSite);
}

// FAlive holds the pointer to this grid. The closures sent from the header thread keep only a weak
// reference to it, so one that runs after the grid has gone finds nothing and returns.
TAlignGridCore::TAlignGridCore()
    : UndoList([this](int64_t site) { UpdateHeader(site); }),
      FAlive(std::make_shared<TAlignGridCore*>(this)) {
  CodeTable = StandardCodeTable();
}

TAlignGridCore::~TAlignGridCore() {
  // The computation reads the rows: it ends before they go.
  StopHeaderThread();
  // From here on, closures still in the queue can no longer reach the grid while its members are
  // destroyed.
  FAlive.reset();
}

void TAlignGridCore::SetShowFixedRow(bool v) {
  FShowFixedRow = v;
  SetFixedRows(v ? 1 : 0);
}

void TAlignGridCore::SetShowFixedCol(bool v) {
  if (v == FShowFixedCol) return;
  FShowFixedCol = v;
  SetFixedCols(v ? 1 : 0);
}

// ---- accessors ----

int32_t TAlignGridCore::SeqLength(int32_t i) const {
  const TSequence* s = SequenceAt(i);
  return s ? s->GetSeqLength() : 0;
}

void TAlignGridCore::SetHeaderString(const std::string& s) {
  if (s == HeaderString) return;
  HeaderString = s;
  Host().GridRepaint();
}

// ---- layout ----

void TAlignGridCore::UpdateColCount() {
  // Leaves one column after the last site: 1 label column and 100 sites give 102 columns.
  // Whole-row selections reach into that extra column.
  SetColCount(FFixedCols + MaxSeqLength() + 1);
}

void TAlignGridCore::UpdateRowCount() {
  // An empty grid still keeps one row below the fixed ones.
  SetRowCount(FFixedRows + (IsEmpty() ? 1 : NoOfSeqs()));
}

void TAlignGridCore::AdjustCellSize() {
  DefaultRowHeight = Host().TextHeight() + 4;
}

void TAlignGridCore::AdjustNameColumnWidth() {
  const IAlignGridHost& h = Host();
  DefaultColWidth = h.TextWidth("W") + 2;
  if (IsEmpty() || FColCount < Columns.Count()) return;
  // Read before the caption widths overwrite it. The first sizing allows 60% of the client width,
  // 600 of 1000 pixels; later ones are capped by the current width, so this method can then narrow
  // the name column but not widen it.
  int32_t cap = ColWidths(0);
  if (!NameColumnSized) {
    cap = h.ClientWidth() * 60 / 100;
    NameColumnSized = true;
  }
  const int32_t spaces = h.TextWidth("     ");
  // Only shown label columns lead the grid: the places of hidden ones belong to sites.
  for (int32_t i = 0; i < Columns.VisibleCount(); ++i)
    SetColWidths(i, h.TextWidth(Columns.GetItems(i)->Caption) + spaces);
  int32_t w = ColWidths(0);
  for (int32_t i = 0; i < NoOfSeqs(); ++i) w = std::max(w, h.TextWidth(SequenceAt(i)->SeqName));
  w = std::min(w + spaces, cap);
  // Keeps room beside the names for one letter and the scroll bar, however long the names are.
  w = std::min(w, h.ClientWidth() - h.TextWidth("W") - h.ScrollBarWidth() - 4);
  SetColWidths(0, w);
}

void TAlignGridCore::AdjustLayout() {
  AdjustNameColumnWidth();
  AdjustCellSize();
}

void TAlignGridCore::Clear() {
  {
    TRowChange change(*this);
    Sequences.Clear();
    UndoList.Clear();
    // Stopping the thread may just have set this flag. Left set, it would make the end of the
    // change request a header for rows that are gone.
    HeaderRequestPending = false;
  }
  AdjustNameColumnWidth();
  AdjustCellSize();
  UpdateColCount();
  UpdateRowCount();
  Modified = false;
}

// Fits the grid to newly loaded rows: the undo list is emptied, cursor and view go to the first
// cell, and Modified is cleared. An empty grid is left as it is.
void TAlignGridCore::ResetLayout() {
  if (IsEmpty()) return;
  UndoList.Clear();
  SetFixedCols(FFixedCols);
  SetFixedRows(FFixedRows);
  AdjustCellSize();
  UpdateColCount();
  UpdateRowCount();
  // Has to follow UpdateColCount, since it gives up early while the grid has fewer columns than
  // there are label columns.
  AdjustNameColumnWidth();
  RangeSelect = true;
  FCol = FFixedCols;
  FRow = FFixedRows;
  FLeftCol = FFixedCols;
  FTopRow = FFixedRows;
  CollapseSelection();
  // The header of earlier rows means nothing for these.
  HeaderString.assign(static_cast<std::size_t>(MaxSeqLength()) + 1, ' ');
  Host().GridRepaint();
  Modified = false;
  UpdateHeader(1);
}

void TAlignGridCore::RebuildSiteCountsIfChanged() {
  // While highlighting is off the flag stays set, so the first repaint through Invalidate after it
  // is switched on still rebuilds the counts.
  if (HighlightConserved && FRowsChanged) {
    BuildSiteCounts();
    FRowsChanged = false;
  }
}

void TAlignGridCore::Invalidate() {
  RebuildSiteCountsIfChanged();
  Host().GridRepaint();
}

// ---- transfer ----

void TAlignGridCore::AssignSequences(const TSequenceList& list) {
  // An empty list leaves the present rows in place instead of clearing them.
  if (list.Count() == 0) return;
  {
    TRowChange change(*this);
    Sequences.Clear();
    for (int32_t i = 0; i < list.Count(); ++i) {
      auto s = std::make_unique<TSequence>();
      s->Assign(*list.GetItems(i));
      MakeNameValid(*s);
      Sequences.Add(std::move(s));
    }
    Sequences.Title = list.Title;
    Sequences.IsDNA = list.IsDNA;
    Sequences.IsProteinCoding = list.IsProteinCoding;
  }
  // Runs after the change has ended; inside it, the header request would only be held.
  ResetLayout();
}

void TAlignGridCore::AdoptSequences(TSequenceList& list) {
  if (list.Count() == 0) return;
  {
    TRowChange change(*this);
    Sequences.Clear();
    // Copied before ReleaseAll, so they don't depend on what it leaves in the list. The rows
    // themselves are moved, not copied.
    const std::string title = list.Title;
    const bool dna = list.IsDNA;
    const bool coding = list.IsProteinCoding;
    for (auto& s : list.ReleaseAll()) Sequences.Add(std::move(s));
    Sequences.Title = title;
    Sequences.IsDNA = dna;
    Sequences.IsProteinCoding = coding;
  }
  ResetLayout();
}

void TAlignGridCore::GetSequenceList(TSequenceList& target) const {
  // On an empty grid the target keeps its former content, whereas GetAllSequences clears it.
  if (IsEmpty()) return;
  target.Clear();
  for (int32_t i = 0; i < NoOfSeqs(); ++i) {
    auto s = std::make_unique<TSequence>();
    s->Assign(*SequenceAt(i));
    std::string d = s->GetSeqData();
    while (!d.empty() && d.back() == '-') d.pop_back();
    s->SetSeqData(std::move(d));
    target.Add(std::move(s));
  }
  if (ForceAlignment) {
    // Measured after the trailing gaps are cut, so end columns made only of gaps vanish even here.
    // Rows AC--- and A-GT- become AC and A-GT, and the padding then makes AC-- of the first.
    const int32_t longest = target.MaxSeqLength();
    for (int32_t i = 0; i < target.Count(); ++i) {
      TSequence* s = target.GetItems(i);
      std::string d = s->GetSeqData();
      if (static_cast<int32_t>(d.size()) < longest) d.resize(static_cast<std::size_t>(longest), '-');
      s->SetSeqData(std::move(d));
    }
  }
  target.IsDNA = IsDNA();
  target.IsProteinCoding = IsCoding();
  target.Title = DataTitle();
}

void TAlignGridCore::GetAllSequences(TSequenceList& target) const {
  target.Clear();
  if (!IsEmpty()) target.Assign(Sequences);
}

void TAlignGridCore::GetSelectedSequences(TSequenceList& target) const {
  if (IsEmpty()) return;
  target.Clear();
  int32_t firstRow = 0, lastRow = 0, firstSite = 0, lastSite = 0;
  GetSelectedRowRange(firstRow, lastRow);
  GetSelectedSiteRange(firstSite, lastSite);
  for (int32_t i = firstRow; i <= lastRow; ++i) {
    const TSequence* src = SequenceAt(i);
    if (!src) continue;
    auto s = std::make_unique<TSequence>();
    s->SeqName = src->SeqName;
    s->GroupName = src->GroupName;
    s->Description = src->Description;
    s->SeqId = src->SeqId;
    s->Accession = src->Accession;
    const std::string& d = src->GetSeqData();
    std::string part;
    // A row shorter than the block gives what it has: sites 3 to 6 of ACGTA yield GTA. A row that
    // ends before the block yields an empty string but keeps its place in the list.
    if (firstSite >= 1 && static_cast<std::size_t>(firstSite) <= d.size() && lastSite >= firstSite)
      part = d.substr(static_cast<std::size_t>(firstSite - 1),
                      static_cast<std::size_t>(lastSite - firstSite + 1));
    s->SetSeqData(std::move(part));
    target.Add(std::move(s));
  }
  target.IsDNA = IsDNA();
}

// Counts the rows with at least one letter other than a gap inside the selected block. Rows that
// are empty or all gaps there don't count towards the two required.
bool TAlignGridCore::CanAlignSelection() const {
  TSequenceList block;
  GetSelectedSequences(block);
  int32_t rows = 0;
  for (int32_t i = 0; i < block.Count(); ++i)
    if (block.GetItems(i)->GetSeqData().find_first_not_of('-') != std::string::npos) ++rows;
  return rows >= 2;
}

// ---- selection and navigation ----

bool TAlignGridCore::IsCellSelectedAt(int32_t col, int32_t row) const {
  return col >= FSelection.Left && col <= FSelection.Right && row >= FSelection.Top &&
         row <= FSelection.Bottom;
}

// A single cell is no block, and neither is a selection that starts in the label columns.
bool TAlignGridCore::IsBlockSelected() const {
  return RangeSelect && FSelection.Left >= FFixedCols &&
         (FSelection.Left < FSelection.Right || FSelection.Top < FSelection.Bottom);
}

bool TAlignGridCore::IsAllSelected() const {
  return !IsEmpty() && FSelection.Top <= 1 && FSelection.Bottom == FRowCount - 1 &&
         FSelection.Left <= FFixedCols && FSelection.Right == std::max(SiteToCol(MaxSeqLength()), 1);
}

bool TAlignGridCore::IsColumnSelection() const {
  return !IsEmpty() && FSelection.Top <= 1 && FSelection.Left >= FFixedCols &&
         FSelection.Right <= SiteToCol(MaxSeqLength());
}

// Whole rows must run from the first site column to the extra column after the last site, as
// SelectRow makes them. A selection that stops at the last site doesn't count.
bool TAlignGridCore::AnyRowSelected() const {
  return !IsEmpty() && 1 <= FSelection.Top && FSelection.Top <= FSelection.Bottom &&
         FSelection.Bottom <= NoOfSeqs() && FSelection.Left == FFixedCols &&
         FSelection.Right == FColCount - 1;
}

int32_t TAlignGridCore::LabelColumnsInSelection() const {
  if (FFixedCols == 0 || FSelection.Left < 0 || FSelection.Left >= FFixedCols) return 0;
  return FFixedCols - FSelection.Left;
}

int32_t TAlignGridCore::SelectedSiteCount() const {
  const TGridRect& s = FSelection;
  if (s.Left < 0 || s.Right < 0) return 0;
  if (s.Left == s.Right) return 1;
  if (s.Left > s.Right) return 0;
  // Label columns are taken off: with 2 of them, a selection from column 1 to 5 covers one label
  // and counts 4 sites.
  return s.Right - s.Left - LabelColumnsInSelection() + 1;
}

int32_t TAlignGridCore::SelectedRowCount() const {
  // A selection that starts in row 0 includes the header row, which isn't counted: rows 0 to 3
  // give 3, just as rows 1 to 3 do.
  return FSelection.Top != 0 ? FSelection.Bottom - FSelection.Top + 1 : FSelection.Bottom - FSelection.Top;
}

// Gives sites from 1, both ends included, and cuts a selection reaching the extra column back to
// the longest row. With 1 label column and 10 sites, columns 1 to 11 give sites 1 to 10.
void TAlignGridCore::GetSelectedSiteRange(int32_t& first, int32_t& last) const {
  first = FSelection.Left == 0 ? 1 : FSelection.Left - FFixedCols + 1;
  last = (FSelection.Right > 1 && FSelection.Right >= MaxSeqLength() + FFixedCols)
             ? MaxSeqLength()
             : FSelection.Right - FFixedCols + 1;
  if (last == 0) first = 0;
}

// Gives sequence indexes from 0, both ends included. With one fixed row, grid rows 2 to 4 give 1
// to 3; with only the header row selected, last is -1 and a loop over the range does nothing.
void TAlignGridCore::GetSelectedRowRange(int32_t& first, int32_t& last) const {
  first = FSelection.Top != 0 ? FSelection.Top - FFixedRows : 0;
  last = (NoOfSeqs() > 0 && FSelection.Bottom >= NoOfSeqs() + FFixedRows) ? NoOfSeqs() - 1
                                                                          : FSelection.Bottom - FFixedRows;
  if (last == 0) first = 0;
}

void TAlignGridCore::GetSelectedBlock(int32_t& firstSite, int32_t& firstSeq, int32_t& lastSeq,
                                      int32_t& lastSite) const {
  // The rectangle of whole rows also covers the extra column, so their last site is taken from the
  // longest row instead.
  if (AnyRowSelected()) {
    firstSite = 1;
    lastSite = MaxSeqLength();
  } else {
    firstSite = FSelection.Left - FFixedCols + 1;
    lastSite = FSelection.Right - FFixedCols + 1;
  }
  if (IsColumnSelection()) {
    firstSeq = 0;
    lastSeq = NoOfSeqs() - 1;
  } else {
    firstSeq = FSelection.Top - 1;
    lastSeq = FSelection.Bottom - 1;
  }
}

void TAlignGridCore::SelectRow(int32_t i) {
  const int32_t r = i + FFixedRows;
  SetSelection({FFixedCols, r, FColCount - 1, r});
  SelectionAnchorCol = FFixedCols;
  SelectionAnchorRow = r;
}

void TAlignGridCore::SelectColumn(int32_t c) {
  if (c > MaxSeqLength() + 1 || !RangeSelect) return;
  SetSelection({c, 0, c, FRowCount - 1});
  SelectionAnchorCol = c;
  SelectionAnchorRow = 0;
}

void TAlignGridCore::SelectSequences() {
  // Leaves out the header row, since AnyRowSelected accepts only selections that start at row 1 or
  // below.
  const int32_t top = FSelection.Top == 0 ? 1 : FSelection.Top;
  SetSelection({FFixedCols, top, FColCount - 1, FSelection.Bottom});
  SelectionAnchorCol = 0;
  SelectionAnchorRow = top;
}

void TAlignGridCore::SelectSites() {
  const int32_t left = FSelection.Left == 0 ? 1 : FSelection.Left;
  SetSelection({left, 0, FSelection.Right, FRowCount - 1});
  SelectionAnchorCol = left;
  SelectionAnchorRow = 0;
}

// Mind the order of the arguments: bottom comes before right here, while TGridRect takes right
// before bottom. Edges outside the grid are pulled in, and a right or bottom edge lying before its
// opposite shrinks the block to one column or row.
void TAlignGridCore::SelectBlock(int32_t left, int32_t top, int32_t bottom, int32_t right) {
  if (IsEmpty()) return;
  left = std::max(left, SiteToCol(1));
  top = std::max(top, 0);
  right = std::max(std::min(right, FColCount - 1), left);
  bottom = std::max(std::min(bottom, FRowCount - 1), top);
  SetSelection({left, top, right, bottom});
  Host().GridRepaint();
}

void TAlignGridCore::SelectAndShow(int32_t firstSite, int32_t firstSeq, int32_t lastSeq, int32_t lastSite) {
  int32_t left = std::clamp(SiteToCol(firstSite), FFixedCols, FColCount - 1);
  int32_t right = std::clamp(SiteToCol(lastSite), left, FColCount - 1);
  int32_t top = std::clamp(firstSeq + 1, 1, std::max(1, FRowCount - 1));
  int32_t bottom = std::clamp(lastSeq + 1, top, std::max(top, FRowCount - 1));
  // The far edge is brought into view first and the near edge last, so a block larger than the
  // window ends up showing its top and left.
  if (bottom >= FTopRow + VisibleRowCount()) SetTopRow(bottom - VisibleRowCount());
  if (top < FTopRow) SetTopRow(top);
  if (right >= FLeftCol + VisibleColCount()) SetLeftCol(right - VisibleColCount());
  if (left < FLeftCol) SetLeftCol(left);
  SetSelection({left, top, right, bottom});
  Host().GridRepaint();
}

void TAlignGridCore::SelectAll() {
  SetSelection({FFixedCols, FFixedRows, SiteToCol(std::max(MaxSeqLength(), 1)),
                IsEmpty() ? FFixedRows : FRowCount - 1});
  Host().GridRepaint();
}

void TAlignGridCore::CollapseSelection() {
  FSelection = {FCol, FRow, FCol, FRow};
}

void TAlignGridCore::RestoreSelectionRect(const TGridRect& r) {
  SetCol(r.Left);
  SetRow(r.Top);
  SelectBlock(r.Left, r.Top, r.Bottom, std::min(r.Right, MaxSeqLength()));
  Host().GridRepaint();
}

void TAlignGridCore::CenterSelection() {
  const int32_t v = VisibleColCount();
  if (FSelection.Left >= FLeftCol && FSelection.Right < FLeftCol + v) return;
  // Does nothing for a selection already in full view. With 20 visible columns and column 100
  // selected, the view starts at (200 - 20) / 2 = 90, which puts the selection in the middle.
  SetLeftCol(std::clamp((FSelection.Left + FSelection.Right - v) / 2, 1, std::max(1, FColCount - v + 1)));
  Host().GridRepaint();
}

bool TAlignGridCore::GoToSite(int32_t n, bool countGaps) {
  const TSequence* s = SequenceAt(CurrentSeq());
  if (n <= 0 || !s || s->GetSeqLength() < n) return false;
  int32_t col = SiteToCol(n);
  // Without gaps, n counts residues: in A--CG, n = 2 leads to site 4. The length test above still
  // applies to n first.
  if (!countGaps) {
    const std::string& d = s->GetSeqData();
    int32_t seen = 0;
    col = -1;
    for (std::size_t i = 0; i < d.size(); ++i)
      if (d[i] != '-' && ++seen == n) {
        col = SiteToCol(static_cast<int32_t>(i) + 1);
        break;
      }
    // Fewer residues than n: the cursor stays.
    if (col < 0) return false;
  }
  SetSelection({col, FSelection.Top, col, FSelection.Bottom});
  SetCol(col);
  CenterSelection();
  return true;
}

// Turns the cursor position into a number, the reverse of GoToSite. In A--CG, site 4 gives 2
// without gaps; on the gap at site 3 the answer is 1, the residue before it. A cursor past the end
// counts as standing on the last site.
int32_t TAlignGridCore::CurrentSiteNumber(bool countGaps) const {
  const TSequence* s = SequenceAt(CurrentSeq());
  if (IsEmpty() || !s) return 0;
  int32_t c = std::min(CurrentSite(), s->GetSeqLength());
  if (!countGaps && c > 0) {
    const std::string& d = s->GetSeqData();
    c -= static_cast<int32_t>(std::count(d.begin(), d.begin() + c, '-'));
  }
  return std::max(c, 0);
}

// Whole rows can be deleted even when they hold no residues. Otherwise some selected row must
// reach the left edge of the selection: with 1 label column and Left at 6, it needs at least 6
// sites.
bool TAlignGridCore::CanDeleteSelection() const {
  if (IsEmpty()) return false;
  if (AnyRowSelected()) return true;
  int32_t first = 0, last = 0;
  GetSelectedRowRange(first, last);
  for (int32_t i = first; i <= last; ++i)
    if (SeqLength(i) > FSelection.Left - FFixedCols) return true;
  return false;
}

bool TAlignGridCore::SelectionHasGap() const {
  if (IsEmpty() || !AlignEnabled) return false;
  int32_t firstRow = 0, lastRow = 0, firstSite = 0, lastSite = 0;
  GetSelectedRowRange(firstRow, lastRow);
  GetSelectedSiteRange(firstSite, lastSite);
  for (int32_t i = firstRow; i <= lastRow; ++i) {
    const TSequence* s = SequenceAt(i);
    if (!s) continue;
    const std::string& d = s->GetSeqData();
    // Places after a row's end are not gaps, so a short row alone doesn't make this true.
    for (int32_t c = std::max(firstSite, 1); c <= lastSite && c <= static_cast<int32_t>(d.size()); ++c)
      if (d[static_cast<std::size_t>(c - 1)] == '-') return true;
  }
  return false;
}

bool TAlignGridCore::IsNameColumn(int32_t c) const {
  return c == 0 && Columns.Count() > 0 && Columns.GetItems(0)->Visible();
}

bool TAlignGridCore::IsGroupColumn(int32_t c) const {
  if (Columns.Count() < 2 || !Columns.GetItems(1)->Visible()) return false;
  const bool nameVisible = Columns.GetItems(0)->Visible();
  // With the name column hidden, the group column moves up into place 0.
  return (c == 1 && nameVisible) || (c == 0 && !nameVisible);
}

bool TAlignGridCore::ApplyColumnVisibility(int32_t i) {
  TCol* col = Columns.GetItems(i);
  if (col->Visible() && ColWidths(i) <= DefaultColWidth) {
    SetColWidths(i, col->DefaultWidth);
  } else if (!col->Visible() && ColWidths(i) != 1 && i < Columns.VisibleCount()) {
    // Remembers the width for the next time the column is shown. The test for width 1 above keeps
    // a repeated call from replacing it with the hidden width.
    col->DefaultWidth = ColWidths(i);
    SetColWidths(i, 1);
  }
  SetFixedCols(Columns.VisibleCount());
  return col->Visible();
}

// ---- header ----

void TAlignGridCore::UpdateHeader(int64_t firstSite) {
  if (!FHeaderLock || !EditEnabled) return;
  int64_t f = firstSite;
  if (HeaderRequestPending) f = std::min(f, HeaderRequestSite);
  // A running thread or an open change only notes the request. Several requests merge into one
  // from the lowest site: 40 and then 12 leaves 12.
  if (FHeaderThread || FChangeDepth > 0) {
    std::lock_guard<std::mutex> lock(*FHeaderLock);
    HeaderRequestPending = true;
    HeaderRequestSite = f;
    return;
  }
  HeaderRequestPending = false;
  // With a valid tally the requested site plays no part, since the dirty range already tells which
  // letters to rewrite.
  if (FTallyValid) {
    HeaderFromTally();
    return;
  }
  if (MaxSeqLength() < f) {
    // Rows may have become shorter: the extra site still follows the longest row.
    HeaderString.resize(static_cast<std::size_t>(MaxSeqLength()) + 1, ' ');
    return;
  }
  StartHeader(f);
}

void TAlignGridCore::StartHeader(int64_t f) {
  int64_t start = std::max<int64_t>(f, 1);
  {
    std::lock_guard<std::mutex> lock(*FHeaderLock);
    // A line without any letter has nothing before the requested site worth keeping, so the run
    // starts from site 1.
    if (std::none_of(HeaderString.begin(), HeaderString.end(),
                     [](char c) { return static_cast<unsigned char>(c) > ' '; }))
      start = 1;
    HeaderString.resize(static_cast<std::size_t>(MaxSeqLength()) + 1, ' ');
  }
  auto t = std::make_shared<TUpdateHeaderStringThread>(HeaderString, start, FixedRowStyle,
                                                       THeaderRows::Of(Sequences));
  // Each closure carries the number of its run. Once the number moves on, closures still queued
  // from this run are ignored by their handlers.
  const uint64_t generation = ++FHeaderGeneration;
  std::weak_ptr<TAlignGridCore*> alive = FAlive;
  t->FirstShown = std::max(FLeftCol - FFixedCols + 1, 1);
  t->LastShown = t->FirstShown + std::max(VisibleColCount(), 1);
  t->OnShownComputed = [alive, generation](int64_t first, std::string text) {
    UI().RunOnGuiThread(
        [alive, generation, first, text = std::move(text)] {
          if (auto g = alive.lock()) (*g)->HeaderShownComputed(generation, first, text);
        },
        false);
  };
  t->BuildTally = true;
  t->OnLineComputed = [alive, generation] {
    UI().RunOnGuiThread(
        [alive, generation] {
          if (auto g = alive.lock()) (*g)->HeaderLineComputed(generation);
        },
        false);
  };
  t->OnComputed = [alive, generation] {
    UI().RunOnGuiThread(
        [alive, generation] {
          if (auto g = alive.lock()) (*g)->HeaderComputed(generation);
        },
        false);
  };
  // Callbacks and member are set before the start because the worker may report at once, and the
  // handlers drop a report while FHeaderThread is null.
  FHeaderThread = std::move(t);
  FHeaderThread->Start();
}

// Callers hold FHeaderLock. Only the common length is copied, so the line keeps its own length if
// it differs from the worker's.
void TAlignGridCore::TakeHeader(const TUpdateHeaderStringThread& t) {
  const std::size_t n = std::min(HeaderString.size(), t.Header().size());
  HeaderString.replace(0, n, t.Header(), 0, n);
}

// One half-open range stands for all dirty sites, at the price of some clean ones in between: 5 to
// 8 and then 20 to 22 gives 5 to 22.
void TAlignGridCore::MarkHeaderDirty(std::size_t from, std::size_t to) {
  if (from >= to) return;
  if (FDirtyFrom >= FDirtyTo) {
    FDirtyFrom = from;
    FDirtyTo = to;
  } else {
    FDirtyFrom = std::min(FDirtyFrom, from);
    FDirtyTo = std::max(FDirtyTo, to);
  }
}

// Charges an edit to the budget of the current change. Once that is exceeded the tally is given
// up, and the next header comes from a thread, which builds a new one.
bool TAlignGridCore::KeepTally(std::size_t residues) {
  if (!FTallyValid) return false;
  if (residues > FTallyBudget) {
    FTallyValid = false;
    return false;
  }
  FTallyBudget -= residues;
  return true;
}

// Moves the dirty range along with an edit: 3 sites inserted at 5 turn 10 to 20 into 13 to 23. If
// 15 sites are erased at 8, both ends fall to 8, and one site is kept dirty where the cut was
// made.
void TAlignGridCore::ShiftHeaderDirty(std::size_t at, std::size_t inserted, std::size_t erased) {
  if (FDirtyFrom >= FDirtyTo) return;
  auto move = [&](std::size_t x) {
    if (x < at) return x;
    if (x >= at + erased) return x - erased + inserted;
    return at;
  };
  const std::size_t from = move(FDirtyFrom), to = move(FDirtyTo);
  FDirtyFrom = from;
  FDirtyTo = std::max(to, from + 1);
}

void TAlignGridCore::HeaderFromTally() {
  const std::size_t H = static_cast<std::size_t>(MaxSeqLength()) + 1;
  {
    std::lock_guard<std::mutex> lock(*FHeaderLock);
    // Marks how far the line had letters. When it grows from 11 to 14 places, the places from
    // index 10 on are rewritten, including the former extra one.
    const std::size_t old = std::min(HeaderString.size(), H);
    // A tally made under another style or data type still holds good counts, but the letters drawn
    // from it must all be chosen again.
    const bool all = FDirtyAll || FTallyStyle != FixedRowStyle || FTallyDNA != IsDNA() ||
                     std::none_of(HeaderString.begin(), HeaderString.end(),
                                  [](char c) { return static_cast<unsigned char>(c) > ' '; });
    HeaderString.resize(H, ' ');
    const std::size_t rows = static_cast<std::size_t>(NoOfSeqs());
    const std::size_t first = rows ? static_cast<std::size_t>(SeqLength(0)) : 0;
    auto letters = [&](std::size_t from, std::size_t to) {
      FTally.Letters(FixedRowStyle, IsDNA(), rows, first, from, to, HeaderString);
    };
    if (all) {
      letters(0, H);
    } else {
      letters(FDirtyFrom, FDirtyTo);
      // The last site follows the longest row; sites the line has grown by have no letters yet.
      letters(old > 0 ? old - 1 : 0, H);
    }
    FDirtyAll = false;
    FDirtyFrom = FDirtyTo = 0;
    FTallyStyle = FixedRowStyle;
    FTallyDNA = IsDNA();
  }
  Host().HeaderRowRepaint();
}

// Shows the finished line while the worker still counts. The thread stays in FHeaderThread;
// HeaderComputed releases it later and takes the tally.
void TAlignGridCore::HeaderLineComputed(uint64_t generation) {
  // The worker leaves the line alone once it has handed it over and counts the rows.
  if (generation != FHeaderGeneration || !FHeaderThread || !FHeaderLock || !FHeaderThread->HeaderDone) return;
  {
    std::lock_guard<std::mutex> lock(*FHeaderLock);
    TakeHeader(*FHeaderThread);
  }
  Host().HeaderRowRepaint();
}

void TAlignGridCore::TakeFinishedHeader(const std::shared_ptr<TUpdateHeaderStringThread>& t) {
  if (t->IsSuccess && !t->IsCancelled) {
    if (FHeaderLock) {
      std::lock_guard<std::mutex> lock(*FHeaderLock);
      TakeHeader(*t);
    }
    if (t->TallyDone) {
      // Style and data type are those of the run, not the grid's present ones, so HeaderFromTally
      // notices a change made meanwhile.
      FTally = std::move(t->Tally);
      FTallyValid = true;
      FTallyStyle = t->Style();
      FTallyDNA = t->IsDNA();
      FDirtyAll = false;
      FDirtyFrom = FDirtyTo = 0;
    }
  } else {
    // A run that was cut short becomes a request again, joined with any waiting one: a run from
    // site 30 and a request for 12 ask for 12.
    HeaderRequestSite = HeaderRequestPending ? std::min(HeaderRequestSite, t->FirstSite()) : t->FirstSite();
    HeaderRequestPending = true;
  }
}

void TAlignGridCore::HeaderShownComputed(uint64_t generation, int64_t firstSite, const std::string& text) {
  if (generation != FHeaderGeneration || !FHeaderThread || !FHeaderLock || firstSite < 1) return;
  {
    std::lock_guard<std::mutex> lock(*FHeaderLock);
    // Sites count from 1, the line from 0. The text is cut at the end of the line: 20 letters for
    // site 41 of a 50-place line fill only the last 10.
    const std::size_t at = static_cast<std::size_t>(firstSite - 1);
    if (at >= HeaderString.size()) return;
    HeaderString.replace(at, std::min(text.size(), HeaderString.size() - at), text, 0,
                         std::min(text.size(), HeaderString.size() - at));
  }
  Host().HeaderRowRepaint();
}

// Waiting on the GUI thread runs queued calls, and one of them may take the thread (a stop, a nested
// completion) or start the next: a waiter holds its own reference and goes on only if the thread is still the
// grid's.
void TAlignGridCore::HeaderComputed(uint64_t generation) {
  if (generation != FHeaderGeneration || !FHeaderThread) return;
  const std::shared_ptr<TUpdateHeaderStringThread> t = FHeaderThread;
  t->WaitFor();
  if (FHeaderThread != t) return;
  FHeaderThread.reset();
  ++FHeaderGeneration;
  // A failed run is dropped here. Passing it on would make it a pending request, which the last
  // line of this method would start again at once.
  if (t->IsSuccess && !t->IsCancelled) TakeFinishedHeader(t);
  Host().HeaderRowRepaint();
  if (HeaderRequestPending) UpdateHeader(HeaderRequestSite);
}

// On return no header thread is left, so the rows may be changed. A run that finished before the
// stop took effect is still used; any other leaves a pending request.
void TAlignGridCore::StopHeaderThread() {
  while (FHeaderThread) {
    const std::shared_ptr<TUpdateHeaderStringThread> t = FHeaderThread;
    ++FHeaderGeneration;  // its completion, queued or to come, is not taken as a result
    t->Terminate();
    t->WaitFor();
    // A queued call replaced or removed the thread during the wait, so the loop looks again
    // instead of releasing a thread it didn't wait for.
    if (FHeaderThread != t) continue;
    FHeaderThread.reset();
    TakeFinishedHeader(t);
  }
}

void TAlignGridCore::WaitForHeader() {
  while (FHeaderThread) {
    const std::shared_ptr<TUpdateHeaderStringThread> t = FHeaderThread;
    t->WaitFor();
    // Completes the run directly instead of waiting for its queued closure. This may start a held
    // request, which the loop then waits for as well.
    if (FHeaderThread == t) HeaderComputed(FHeaderGeneration);
  }
}

void TAlignGridCore::BuildSiteCounts() {
  // A valid tally spares another pass over all rows.
  if (FTallyValid)
    SiteCounts.Build(FTally, IsDNA(), MaxSeqLength());
  else
    SiteCounts.Build(Sequences);
}

bool TAlignGridCore::IsConservedResidue(char r, int32_t site0) const {
  // Reads the counts as last built; RebuildSiteCountsIfChanged must have run since the rows
  // changed. Sites count from 0 here.
  return SiteCounts.IsConservedResidue(r, site0, NoOfSeqs(), ConservedLevel);
}

}  // namespace kest
