// Residue editing with undo.
#include <algorithm>
#include <chrono>

#include "alignment/AlignGridCore.h"
#include "alignment/ScopeEnd.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"

namespace kest {

namespace {

// Edits residues in the rows and records each change so that it can be taken back. InsertBlockText
// and DeleteBlockText change texts, site marks and the header's per-site counts but write no undo
// record; InsertResidues and DeleteResidues change one row and add a record; paste, replace and
// the delete commands are built from these, and Undo runs the block routines in the opposite
// direction. Row changes happen inside a TRowChange, which stops the header thread first. The
// first record of a command has Grouped false and the later ones true, so Undo, working from the
// end of the list, stops after the ungrouped one.
std::string& Residues(TSequence& s) {
  return s.IsTranslated ? s.TranslatedSeq : s.SeqData;
}

using TClock = std::chrono::steady_clock;

// Restarts the interval when it returns true, so a loop can ask on each pass and still refresh its
// caption at most about five times a second.
bool Elapsed200(TClock::time_point& t) {
  if (TClock::now() - t <= std::chrono::milliseconds(200)) return false;
  t = TClock::now();
  return true;
}

// Restores the header notice at the end of a step, whatever happens.
class TDetachedChange {
 public:
  // While the callback is empty, adding records cannot start a header update through it, and the
  // command updates the header once at its end. In nested use the inner object saves the null left
  // by the outer one and puts null back, so the callback returns only with the outermost.
  explicit TDetachedChange(TUndoInfoList& list) : FList(list), FSaved(list.OnChange) {
    list.OnChange = nullptr;
  }
  ~TDetachedChange() { FList.OnChange = FSaved; }

 private:
  TUndoInfoList& FList;
  TUndoInfoList::TChange FSaved;
};

}  // namespace

// The view is taken at the moment of the call, so a command that moves the cursor or selection
// must create its record before doing so, or undo returns to the wrong place.
std::unique_ptr<TUndoInfo> TAlignGridCore::NewRecord(TUndoKind kind) const {
  auto r = std::make_unique<TUndoInfo>();
  r->Kind = kind;
  FillWithView(*r);
  return r;
}

// Each row must have at least firstSite - 1 residues, since substr throws when it starts beyond
// the end; callers look for short rows first. A row ending inside the block gives a shorter text:
// for sites 5 to 8, a row of 6 residues yields sites 5 and 6.
std::unique_ptr<TUndoInfo> TAlignGridCore::BlockDeletedRecord(int32_t firstSite, int32_t firstRow,
                                                              int32_t lastSite, int32_t lastRow) const {
  auto r = NewRecord(ukResiduesDeleted);
  r->FromSite = firstSite;
  r->FromSeq = firstRow;
  r->ToSite = lastSite;
  r->ToSeq = lastRow;
  for (int32_t i = firstRow; i <= lastRow; ++i) {
    const TSequence& s = *SequenceAt(i);
    r->Texts.push_back(s.GetSeqData().substr(static_cast<std::size_t>(firstSite - 1),
                                             static_cast<std::size_t>(lastSite - firstSite + 1)));
    // DeleteBlockText sets marks inside the block to 0, and the texts alone could not bring them
    // back.
    if (s.MarkedSite >= firstSite && s.MarkedSite <= lastSite) r->ClearedMarks.push_back({i, s.MarkedSite});
  }
  return r;
}

// Grouped starts as false, so a record stands as an undo step of its own until the caller links it
// to the one before.
void TAlignGridCore::FillWithView(TUndoInfo& r) const {
  r.SavedCol = FCol;
  r.SavedRow = FRow;
  r.SavedLeftCol = FLeftCol;
  r.SavedTopRow = FTopRow;
  r.SavedSelection = FSelection;
  r.SavedAnchorCol = SelectionAnchorCol;
  r.SavedAnchorRow = SelectionAnchorRow;
  r.Grouped = false;
}

// Installs the header update afresh instead of bringing back a saved callback, so it ends any
// detachment in force.
void TAlignGridCore::RestoreOnChange() {
  UndoList.OnChange = [this](int64_t site) { UpdateHeader(site); };
}

// The cost offered to KeepTally is the row's tail plus the added residues: inserting 3 at position
// 90 of a 100-residue row costs 13. If the counts are not kept, only the edit runs. The edit must
// leave everything before at untouched, because only the tail is compared.
void TAlignGridCore::EditTail(std::string& d, std::size_t at, std::size_t added,
                              const std::function<void()>& edit) {
  if (!KeepTally(d.size() - std::min(at, d.size()) + added)) {
    edit();
    return;
  }
  // Copied before the edit, as d holds only the new letters afterwards and the counts need both.
  const std::string before = d.substr(std::min(at, d.size()));
  edit();
  const auto [lo, hi] = FTally.ChangeTail(before, d, at);
  MarkHeaderDirty(lo, hi);
}

// Takes a 1-based site and ignores lines beyond the last row. A row shorter than the site is not
// padded but gets its line at its end; PasteBlock fills such rows with gaps beforehand. Callers
// add the undo record.
void TAlignGridCore::InsertBlockText(int32_t site, int32_t firstRow, const std::vector<std::string>& lines) {
  if (lines.empty() || firstRow < 0 || firstRow >= NoOfSeqs()) return;
  TRowChange change(*this, ckTallied);
  const int32_t n = std::min(static_cast<int32_t>(lines.size()), NoOfSeqs() - firstRow);
  // The same number of sites into every row: the sites after them move whole, counts and letters alike.
  const std::size_t width = lines[0].size();
  // KeepTally stands last because it may drop the counts, so it is asked only when the other
  // conditions hold. The cost here is just the inserted residues: 1000 rows with 3 new sites cost
  // 3000, however long the rows are.
  const bool columns = FTallyValid && firstRow == 0 && n == NoOfSeqs() && width > 0 &&
                       std::all_of(lines.begin(), lines.begin() + n,
                                   [&](const std::string& l) { return l.size() == width; }) &&
                       KeepTally(static_cast<std::size_t>(n) * width);
  const std::size_t site0 = static_cast<std::size_t>(std::max(site - 1, 0));
  if (columns) {
    FTally.InsertSites(site0, width);
    ShiftHeaderDirty(site0, width, 0);
    // The header line is shared with the background computation, hence the lock. The blanks hold
    // the place of the new letters, so the old letters after them already stand at their moved
    // sites; the marked range has the blanks recomputed. An insert beyond the line's end would
    // throw, hence the length test.
    if (FHeaderLock) {
      std::lock_guard<std::mutex> lock(*FHeaderLock);
      if (site0 <= HeaderString.size()) HeaderString.insert(site0, width, ' ');
    }
    MarkHeaderDirty(site0, site0 + width);
  }
  for (int32_t i = 0; i < n; ++i) {
    TSequence& s = *SequenceAt(firstRow + i);
    std::string& d = Residues(s);
    const std::string& line = lines[static_cast<std::size_t>(i)];
    // Limits the position to the row's end: in a row of 4 residues, site 8 gives at = 4, where
    // insert is still valid.
    const std::size_t at =
        static_cast<std::size_t>(std::clamp<int64_t>(site - 1, 0, static_cast<int64_t>(d.size())));
    if (columns) {
      // A row short of the site takes its text at its end, in front of the moved sites.
      d.insert(at, line);
      FTally.AddRange(d, at, at + line.size(), 1);
      // For a short row these sites lie in front of the range marked above. With 4 residues, site
      // 8 and width 3, the letters land at 0-based 4 to 6, while 7 to 9 were marked.
      MarkHeaderDirty(at, at + line.size());
    } else {
      EditTail(d, at, line.size(), [&] { d.insert(at, line); });
    }
    // A mark stays with its residue: mark 10 becomes 13 when 3 residues go in at site 8 or at site
    // 10 itself. 0 means no mark and is not moved.
    if (s.MarkedSite > 0 && s.MarkedSite >= site) s.MarkedSite += static_cast<int32_t>(line.size());
    if (!line.empty()) Modified = true;
  }
}

// Both ends are inclusive and sites are 1-based. A row range reaching outside the data is refused
// as a whole, not clipped. No undo record is written, so callers save the texts and marks first.
void TAlignGridCore::DeleteBlockText(int32_t a, int32_t r1, int32_t b, int32_t r2) {
  // A block beyond every row deletes nothing: the rows are tried one by one.
  if (r2 < r1 || r2 >= NoOfSeqs() || r1 < 0 || b < a) return;
  TRowChange change(*this, ckTallied);
  a = std::max(a, 1);
  // The sites of every row go: the later ones move whole (a row ending inside the block loses its part and
  // had nothing after it).
  const bool columns = FTallyValid && r1 == 0 && r2 == NoOfSeqs() - 1;
  if (columns) {
    const std::size_t from = static_cast<std::size_t>(a - 1), count = static_cast<std::size_t>(b - a + 1);
    FTally.EraseSites(from, count);
    ShiftHeaderDirty(from, 0, count);
    if (FHeaderLock) {
      std::lock_guard<std::mutex> lock(*FHeaderLock);
      if (from < HeaderString.size()) HeaderString.erase(from, count);
    }
  }
  for (int32_t r = r1; r <= r2; ++r) {
    TSequence& s = *SequenceAt(r);
    std::string& d = Residues(s);
    // A row ending before the block keeps both its text and its mark.
    if (static_cast<std::size_t>(a) > d.size()) continue;
    // Clips to the row's end: for sites 5 to 8 in a row of 6 residues, min(4, 2) removes 2.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(b - a + 1), d.size() - (a - 1));
    const std::size_t at = static_cast<std::size_t>(a - 1);
    // With whole columns the counts have already dropped these sites above, so going through
    // EditTail would enter the same change twice.
    if (columns)
      d.erase(at, count);
    else
      EditTail(d, at, 0, [&] { d.erase(at, count); });
    // For sites 5 to 8, a mark at 10 moves to 6, one at 7 is cleared and one at 3 stays.
    if (s.MarkedSite > b)
      s.MarkedSite -= b - a + 1;
    else if (s.MarkedSite >= a)
      s.MarkedSite = 0;
    Modified = true;
  }
}

void TAlignGridCore::InsertResidues(int32_t row, int32_t site, const std::string& text) {
  TSequence* s = SequenceAt(row);
  if (!s) return;
  TRowChange change(*this, ckTallied);
  std::string& d = Residues(*s);
  // One past the last residue is allowed, which appends. The record below uses the limited site,
  // so undo removes exactly what went in.
  site = std::clamp<int32_t>(site, 1, static_cast<int32_t>(d.size()) + 1);
  const std::size_t at = static_cast<std::size_t>(site - 1);
  EditTail(d, at, text.size(), [&] { d.insert(at, text); });
  if (s->MarkedSite > 0 && s->MarkedSite >= site) s->MarkedSite += static_cast<int32_t>(text.size());
  auto r = NewRecord(ukResiduesInserted);
  r->FromSite = site;
  // The end is inclusive: three residues at site 4 give 4 to 6. For an empty text the end falls
  // before the start, and DeleteBlockText then does nothing on undo.
  r->ToSite = site + static_cast<int32_t>(text.size()) - 1;
  r->FromSeq = r->ToSeq = row;
  UndoList.Add(std::move(r));
  Modified = true;
}

// Returns without adding a record when the row does not reach the site. A caller that then sets
// Grouped on the last record must check the length itself, or it would change an earlier command's
// record.
void TAlignGridCore::DeleteResidues(int32_t row, int32_t site, int32_t count) {
  TSequence* s = SequenceAt(row);
  if (!s || site < 1 || count < 1 || s->GetSeqLength() < site) return;
  TRowChange change(*this, ckTallied);
  std::string& d = Residues(*s);
  count = std::min(count, static_cast<int32_t>(d.size()) - site + 1);
  // The record keeps the view as the user saw it, before the cursor is scrolled into view.
  auto r = NewRecord(ukResiduesDeleted);
  // Scrolls just far enough to show the current cell: with first column 10, 20 visible columns and
  // the cursor at 35, the first column becomes 16. Rows are handled in the same way.
  const int32_t vc = VisibleColCount();
  if (FCol >= FLeftCol + vc)
    SetLeftCol(FCol - vc + 1);
  else if (FCol < FLeftCol)
    SetLeftCol(FCol);
  const int32_t vr = VisibleRowCount();
  if (FRow >= FTopRow + vr)
    SetTopRow(FRow - vr + 1);
  else if (FRow < FTopRow)
    SetTopRow(FRow);
  r->FromSite = site;
  r->ToSite = site + count - 1;
  r->FromSeq = r->ToSeq = row;
  r->Texts.push_back(d.substr(static_cast<std::size_t>(site - 1), static_cast<std::size_t>(count)));
  const std::size_t at = static_cast<std::size_t>(site - 1);
  EditTail(d, at, 0, [&] { d.erase(at, static_cast<std::size_t>(count)); });
  // A mark behind the removed span moves left with its residue. One inside is saved in the record
  // before it is cleared, so that undo can set it again.
  if (s->MarkedSite >= site + count) {
    s->MarkedSite -= count;
  } else if (s->MarkedSite >= site) {
    r->ClearedMarks.push_back({row, s->MarkedSite});
    s->MarkedSite = 0;
  }
  // DeleteSelection sets EditFlag while it runs and updates the header once itself, so the
  // callback stays off for this record.
  if (EditFlag) {
    TDetachedChange detached(UndoList);
    UndoList.Add(std::move(r));
  } else {
    UndoList.Add(std::move(r));
  }
  Modified = true;
}

// Writes no record and does not set Modified, which lets Undo use it directly; 0 removes the mark.
void TAlignGridCore::SetMarkedSite(int32_t row, int32_t value) {
  if (TSequence* s = SequenceAt(row)) s->MarkedSite = value;
}

// Needs a selection one column wide. A row holds one mark, so marking another site replaces it:
// with site 12 selected, a mark at 5 becomes 12 and a mark at 12 becomes 0. Rows with a gap there,
// or too short for the site, are skipped.
void TAlignGridCore::ToggleMarkedSite() {
  if (FSelection.Left != FSelection.Right) return;
  TRowChange change(*this);
  {
    TDetachedChange detached(UndoList);
    int32_t firstRow = 0, lastRow = 0;
    GetSelectedRowRange(firstRow, lastRow);
    // The site under the selected column, also with more than one label column shown.
    const int32_t site = FSelection.Left - FFixedCols + 1;
    // Becomes true after the first row changed, not the first row visited, so skipped rows cannot
    // leave the step without its ungrouped start. Three changed rows give false, true, true.
    bool grouped = false;
    for (int32_t i = std::max(firstRow, 0); i <= lastRow && i < NoOfSeqs(); ++i) {
      TSequence& s = *SequenceAt(i);
      if (site < 1 || s.GetSeqLength() < site || s.GetSeqData()[static_cast<std::size_t>(site - 1)] == '-')
        continue;
      auto r = NewRecord(ukSiteMarked);
      // In this kind of record FromSite holds the row's previous mark, which Undo writes back; it
      // is not the site clicked.
      r->FromSite = s.MarkedSite;
      r->FromSeq = i;
      r->Grouped = grouped;
      UndoList.Add(std::move(r));
      s.MarkedSite = s.MarkedSite == site ? 0 : site;
      grouped = true;
      Modified = true;
    }
    CollapseSelection();
  }
  UpdateHeader(1);
  Host().GridRepaint();
}

// Takes back one command, which may be many records, and hands the call to the name editor while
// that has the focus.
void TAlignGridCore::Undo() {
  if (Host().NameEditorFocused()) {
    Host().NameEditorCommand("undo");
    return;
  }
  {
    // Each record's own routine says what it does to the header's counts.
    TRowChange change(*this, ckTallied);
    std::unique_ptr<TPleaseWait> wait;
    // Declared after change and wait, so it runs before both are destroyed, also when a step
    // throws.
    const TScopeEnd end([&] {
      if (!FHeaderThread) UpdateHeader(1);
      wait.reset();
    });
    int64_t n = 0;
    // The column and row counts follow the rows once per step, not once per record.
    bool counts = false;
    auto noted = TClock::now();
    // Tests the length of the whole list, because the number of records in this step is known only
    // when its ungrouped record is reached.
    if (UndoList.Count() > 50) {
      wait = std::make_unique<TPleaseWait>();
      wait->SetShowCancel(false);
      wait->SetCaption("Undoing last operation");
      wait->Show();
    }
    while (!UndoList.Empty()) {
      ++n;
      TUndoInfo& r = *UndoList.Last();
      switch (r.Kind) {
        case ukResiduesDeleted:
          InsertBlockText(r.FromSite, r.FromSeq, r.Texts);
          // Set after the insertion, which moves marks at or behind its site. A saved mark 7 put
          // back before sites 5 to 8 return would end at 11.
          for (auto [row, mark] : r.ClearedMarks) SetMarkedSite(row, mark);
          counts = true;
          break;
        case ukResiduesInserted:
          DeleteBlockText(r.FromSite, r.FromSeq, r.ToSite, r.ToSeq);
          counts = true;
          break;
        case ukRowMoved:
          if (r.FromSeq != r.ToSeq) {
            MoveListItem(r.ToSeq, r.FromSeq);
            SelectionAnchorCol = r.SavedAnchorCol;
            SelectionAnchorRow = r.SavedAnchorRow;
            // For a moved row FromSite carries the sort state of the first column, as the row
            // order it describes is back.
            if (Columns.Count() > 0) Columns.GetItems(0)->SortState = r.FromSite;
          }
          break;
        case ukSiteMarked:
          SetMarkedSite(r.FromSeq, r.FromSite);
          break;
        case ukSequenceInserted:
          RemoveSequence(r.FromSeq);
          // Records of inserted and deleted rows carry the width of grid column 0 in FromSite.
          SetColWidths(0, r.FromSite);
          counts = true;
          break;
        case ukSequenceDeleted: {
          auto s = std::make_unique<TSequence>();
          // Comes first so that the texts of the record, set below, take precedence over the
          // copied fields. They are stored as name, description, id and residues, and a missing
          // one reads as empty.
          if (r.SavedSequence) s->Assign(*r.SavedSequence);
          s->SeqName = r.Texts.size() > 0 ? r.Texts[0] : "";
          s->Description = r.Texts.size() > 1 ? r.Texts[1] : "";
          s->SeqId = r.Texts.size() > 2 ? r.Texts[2] : "";
          s->SetSeqData(r.Texts.size() > 3 ? r.Texts[3] : "");
          // ToSite carries the row's mark in this kind of record.
          s->MarkedSite = r.ToSite;
          PlaceSequence(r.FromSeq, std::move(s), r.SavedDNA, r.SavedTranslatedFrom);
          SetColWidths(0, r.FromSite);
          counts = true;
          break;
        }
        case ukGroupNameChanged:
          // In name and group name records FromSite is a row index, not a site.
          if (TSequence* s = SequenceAt(r.FromSite)) s->GroupName = r.Texts.empty() ? "" : r.Texts[0];
          AdjustNameColumnWidth();
          break;
        case ukNameChanged:
          if (TSequence* s = SequenceAt(r.FromSite)) {
            s->SeqName = r.Texts.empty() ? "" : r.Texts[0];
            if (r.Texts.size() > 1) s->Description = r.Texts[1];
          }
          AdjustNameColumnWidth();
          break;
        case ukCaseChanged:
          // The old letters replace the changed ones at the same place. Marks behind the block
          // return by themselves: for sites 5 to 8, a mark at 12 goes to 8 and back to 12. Marks
          // inside were cleared and come from the record.
          DeleteBlockText(r.FromSite, r.FromSeq, r.ToSite, r.ToSeq);
          InsertBlockText(r.FromSite, r.FromSeq, r.Texts);
          for (auto [row, mark] : r.ClearedMarks) SetMarkedSite(row, mark);
          break;
      }
      if (wait && Elapsed200(noted)) {
        wait->SetCaption(Format("Undoing last operation %.0n", static_cast<double>(n)));
        Host().ProcessMessages();
      }
      if (!r.Grouped && counts) {
        UpdateColCount();
        UpdateRowCount();
        counts = false;
      }
      // The view comes from the step's ungrouped record, the earliest one. The counts must be
      // updated before this, since the saved column and row are limited by them.
      if (!r.Grouped) {
        FCol = r.SavedCol < FColCount ? r.SavedCol : FColCount - 1;
        FRow = r.SavedRow < FRowCount ? r.SavedRow : FRowCount - 1;
        FSelection = r.SavedSelection;
        FLeftCol = r.SavedLeftCol;
        FTopRow = r.SavedTopRow;
        ClampView();
      }
      // r refers to the record in the list, so the flag has to be read before the record is
      // deleted.
      const bool g = r.Grouped;
      UndoList.Delete(UndoList.Count() - 1);
      if (!g) break;
    }
    // Reached with counts still set when the list ran out on a grouped record.
    if (counts) {
      UpdateColCount();
      UpdateRowCount();
    }
  }
  Host().GridRepaint();
  if (UndoList.Empty()) Modified = false;
}

// Inserts at the top left of the selection and pushes the residues there to the right; nothing is
// overwritten. The lines are taken by value because they are cut and padded here.
void TAlignGridCore::PasteBlock(std::vector<std::string> lines) {
  if (!EditEnabled || lines.empty()) return;
  int32_t firstSite = 0, lastSite = 0, firstRow = 0, lastRow = 0;
  GetSelectedSiteRange(firstSite, lastSite);
  GetSelectedRowRange(firstRow, lastRow);
  firstRow = std::max(firstRow, 0);
  firstSite = std::max(firstSite, 1);
  if (firstRow >= NoOfSeqs()) return;
  TRowChange change(*this, ckTallied);
  // Lines without a row are dropped, so the record's last row and the new selection stay within
  // the data.
  if (firstRow + static_cast<int32_t>(lines.size()) > NoOfSeqs()) {
    lastRow = NoOfSeqs() - 1;
    lines.resize(static_cast<std::size_t>(NoOfSeqs() - firstRow));
  } else {
    lastRow = firstRow + static_cast<int32_t>(lines.size()) - 1;
  }
  std::size_t width = lines[0].size();
  if (lines.size() > 1) {
    std::size_t longest = 0;
    bool differ = false;
    for (const auto& l : lines) {
      longest = std::max(longest, l.size());
      differ = differ || l.size() != width;
    }
    // Pads to the longest line so that the sites behind the block stay aligned: "ACGT" and "AC"
    // become "ACGT" and "AC--". Rows that do not reach the first site have nothing behind it and
    // keep their line as it is.
    if (differ) {
      width = longest;
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() < width && SeqLength(firstRow + static_cast<int32_t>(i)) >= firstSite)
          lines[i].resize(width, '-');
    }
  }
  bool grouped = false;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const int32_t len = SeqLength(row);
    // Shorter rows are filled with gaps up to the site before the paste. With 4 residues and first
    // site 8, three gaps go in at 5 to 7. These records open the undo step, and the paste record
    // joins them.
    if (len >= firstSite - 1) continue;
    InsertResidues(row, len + 1, std::string(static_cast<std::size_t>(firstSite - 1 - len), '-'));
    UndoList.Last()->Grouped = grouped;
    grouped = true;
  }
  // Created before the cursor and selection move to the pasted block, so it keeps the view the
  // user had.
  auto r = NewRecord(ukResiduesInserted);
  r->FromSite = firstSite;
  r->FromSeq = firstRow;
  r->ToSite = firstSite + static_cast<int32_t>(width) - 1;
  r->ToSeq = lastRow;
  r->Grouped = grouped;
  InsertBlockText(firstSite, firstRow, lines);
  UpdateColCount();
  // An empty first line can give width 0; the selection still covers one column.
  const TGridRect pasted{SiteToCol(firstSite), firstRow + FFixedRows,
                         SiteToCol(firstSite + std::max<int32_t>(static_cast<int32_t>(width), 1) - 1),
                         lastRow + FFixedRows};
  FCol = pasted.Left;
  FRow = pasted.Top;
  SetSelection(pasted);
  {
    TDetachedChange detached(UndoList);
    UndoList.Add(std::move(r));
  }
  UpdateHeader(firstSite);
  Host().GridRepaint();
}

void TAlignGridCore::DeleteSpanRowByRow(int32_t firstRow, int32_t lastRow, int32_t firstSite,
                                        int32_t lastSite, const std::function<void(int32_t row)>& afterRow) {
  bool grouped = false;
  for (int32_t i = firstRow; i <= lastRow; ++i) {
    // Guarantees that DeleteResidues adds a record, so that the flag set below lands on the right
    // one.
    if (SeqLength(i) < firstSite) continue;
    DeleteResidues(i, firstSite, lastSite - firstSite + 1);
    UndoList.Last()->Grouped = grouped;
    grouped = true;
    // Called once the deletion's flag is set, so the callback may add records of its own and must
    // group them itself.
    if (afterRow) afterRow(i);
  }
}

// Rows with no line, or an empty one, only lose their selected part.
void TAlignGridCore::ReplaceSelection(const std::vector<std::string>& given) {
  int32_t firstSite = 0, lastSite = 0, firstRow = 0, lastRow = 0;
  GetSelectedSiteRange(firstSite, lastSite);
  GetSelectedRowRange(firstRow, lastRow);
  if (firstSite == 0 || firstRow < 0 || lastRow >= NoOfSeqs() || lastRow < firstRow) return;
  // Lines beyond the selected rows would change rows that the records do not cover.
  std::vector<std::string> lines(
      given.begin(), given.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(given.size()),
                                                              lastRow - firstRow + 1));
  TRowChange change(*this, ckTallied);
  {
    TDetachedChange detached(UndoList);
    bool shortRow = false;
    for (int32_t i = firstRow; i <= lastRow; ++i) shortRow = shortRow || SeqLength(i) < firstSite;
    // One block record pair only when every row gets a line of the same length; else one pair per row.
    bool sameLength = static_cast<int32_t>(lines.size()) >= lastRow - firstRow + 1 && !lines.empty();
    for (int32_t i = 0; sameLength && i <= lastRow - firstRow; ++i)
      sameLength = lines[static_cast<std::size_t>(i)].size() == lines[0].size();
    // The block way needs each row to reach the first site, for BlockDeletedRecord, and one common
    // width, as the insertion record has a single end site. Otherwise each row gets its own pair:
    // replacing sites 2 to 3 of "ACGT" by "T" records "CG" and then an insertion at 2 to 2, undone
    // in reverse order.
    if (shortRow || !sameLength) {
      DeleteSpanRowByRow(firstRow, lastRow, firstSite, lastSite, [&](int32_t i) {
        const std::size_t k = static_cast<std::size_t>(i - firstRow);
        if (k < lines.size() && !lines[k].empty()) {
          InsertResidues(i, firstSite, lines[k]);
          UndoList.Last()->Grouped = true;
        }
      });
    } else {
      // Taken before DeleteBlockText, since the texts are read from the rows.
      auto a = BlockDeletedRecord(firstSite, firstRow, lastSite, lastRow);
      UndoList.Add(std::move(a));
      DeleteBlockText(firstSite, firstRow, lastSite, lastRow);
      auto b = NewRecord(ukResiduesInserted);
      b->FromSite = firstSite;
      b->FromSeq = firstRow;
      b->ToSite = firstSite + static_cast<int32_t>(lines[0].size()) - 1;
      b->ToSeq = lastRow;
      b->Grouped = true;
      InsertBlockText(firstSite, firstRow, lines);
      UndoList.Add(std::move(b));
    }
    UpdateColCount();
  }
  if (!FHeaderThread) UpdateHeader(1);
  Host().GridRepaint();
}

void TAlignGridCore::InsertGap() {
  if (!AlignEnabled || AnyRowSelected()) return;
  // PasteBlock refuses to work without EditEnabled, while inserting gaps needs only AlignEnabled.
  // The flag is switched on for the call, and the destructor below puts it back on each way out.
  const bool editEnabled = EditEnabled;
  EditEnabled = true;
  struct TRestore {
    bool& Flag;
    bool Value;
    ~TRestore() { Flag = Value; }
  } restore{EditEnabled, editEnabled};
  if (IsBlockSelected()) {
    int32_t firstRow = 0, lastRow = 0;
    GetSelectedRowRange(firstRow, lastRow);
    const int32_t width = FSelection.Right - FSelection.Left + 1;
    // One line of gaps per selected row, as wide as the selection: 2 rows by 3 columns give two
    // lines "---", which push the selected residues right.
    std::vector<std::string> lines(static_cast<std::size_t>(std::max(0, lastRow - firstRow + 1)),
                                   std::string(static_cast<std::size_t>(width), '-'));
    PasteBlock(lines);
    UpdateColCount();
    SetCol(FSelection.Right);
  } else {
    const int32_t row = CurrentSeq();
    if (!SequenceAt(row)) return;
    InsertResidues(row, CurrentSite(), "-");
    UpdateColCount();
    // Steps past the new gap, but no further than the column after the row's last residue.
    SetCol(std::min(FCol + 1, SiteToCol(SeqLength(row) + 1)));
  }
  Host().GridRepaint();
}

// When residues may not be edited but alignment is allowed, the command removes only gaps.
void TAlignGridCore::DeleteSelection() {
  if (!EditEnabled) {
    if (AlignEnabled) DeleteGaps();
    return;
  }
  TRowChange change(*this, ckTallied);
  EditFlag = true;
  {
    // Resets the flag and the callback even when a deletion throws. The inner block ends before
    // UpdateHeader below, so the header is updated once, with the callback in place again.
    const TScopeEnd end([&] {
      EditFlag = false;
      RestoreOnChange();
    });
    DetachOnChange();
    if (AnyRowSelected()) {
      DeleteSelectedSequences();
    } else if (IsBlockSelected()) {
      int32_t firstSite = 0, lastSite = 0, firstRow = 0, lastRow = 0;
      GetSelectedRangesInData(firstSite, lastSite, firstRow, lastRow);
      bool shortRow = false;
      for (int32_t i = firstRow; i <= lastRow; ++i) shortRow = shortRow || SeqLength(i) < firstSite;
      if (firstSite >= 1 && lastSite >= firstSite) {
        // A block record needs each row to reach the first site; otherwise the rows are deleted
        // one at a time and the short ones skipped.
        if (shortRow) {
          DeleteSpanRowByRow(firstRow, lastRow, firstSite, lastSite);
        } else if (lastRow >= firstRow) {
          auto r = BlockDeletedRecord(firstSite, firstRow, lastSite, lastRow);
          DeleteBlockText(firstSite, firstRow, lastSite, lastRow);
          UndoList.Add(std::move(r));
        }
        FCol = SiteToCol(firstSite);
        FRow = firstRow + FFixedRows;
        UpdateColCount();
        CollapseSelection();
      }
    } else {
      DeleteResidues(CurrentSeq(), CurrentSite(), 1);
    }
  }
  UpdateHeader(std::max(FSelection.Left - 1, 1));
  Host().GridRepaint();
}

// For a selection, each row's part is deleted and put back without its gaps, so what follows moves
// left in that row alone. Sites 2 to 4 of "A-C-GT" are "-C-"; "C" goes back and the row becomes
// "ACGT".
void TAlignGridCore::DeleteGaps() {
  if (!AlignEnabled) return;
  TRowChange change(*this, ckTallied);
  int32_t firstSite = 0, lastSite = 0, firstRow = 0, lastRow = 0;
  GetSelectedSiteRange(firstSite, lastSite);
  GetSelectedRowRange(firstRow, lastRow);
  {
    std::unique_ptr<TPleaseWait> wait;
    TDetachedChange detached(UndoList);
    auto noted = TClock::now();
    if (IsBlockSelected() || AnyRowSelected()) {
      wait = std::make_unique<TPleaseWait>();
      wait->SetShowCancel(false);
      wait->SetAction("Please Wait");
      wait->SetCaption("Deleting Gaps...");
      wait->Show();
      bool grouped = false;
      firstSite = std::max(firstSite, 1);
      for (int32_t i = std::max(firstRow, 0); i <= lastRow && i < NoOfSeqs(); ++i) {
        if (SeqLength(i) >= firstSite) {
          std::string s = SequenceAt(i)->GetSeqData().substr(
              static_cast<std::size_t>(firstSite - 1), static_cast<std::size_t>(lastSite - firstSite + 1));
          const int32_t m = static_cast<int32_t>(s.size());
          s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
          // A row without gaps in the range is left alone and adds no records.
          if (static_cast<int32_t>(s.size()) < m) {
            DeleteResidues(i, firstSite, m);
            // One undo gives back every row the command changed.
            UndoList.Last()->Grouped = grouped;
            grouped = true;
            if (!s.empty()) {
              InsertResidues(i, firstSite, s);
              // Joined to the deletion just before it, so undo cannot stop between the two and
              // leave the row without these residues.
              UndoList.Last()->Grouped = true;
            }
          }
        }
        if (Elapsed200(noted)) {
          wait->SetCaption("Deleting Gaps " + IntToStr(i) + "/" + IntToStr(lastRow + 1));
          Host().ProcessMessages();
        }
      }
      FCol = SiteToCol(firstSite);
      FRow = std::max(firstRow, 0) + FFixedRows;
      ClampView();
      CollapseSelection();
      UpdateColCount();
      Host().GridRepaint();
    } else {
      const int32_t row = CurrentSeq();
      const TSequence* s = SequenceAt(row);
      const int32_t site = CurrentSite();
      // Without a selection only a gap under the cursor is deleted; a residue stays.
      if (s && s->GetSeqLength() > 0 && site >= 1 && site <= s->GetSeqLength() &&
          s->GetSeqData()[static_cast<std::size_t>(site - 1)] == '-') {
        DeleteResidues(row, site, 1);
        CollapseSelection();
        UpdateColCount();
        Host().GridRepaint();
      }
    }
  }
  // Runs after the callback is back and covers all rows at once; the start is raised to 1 when the
  // range began before the first site.
  UpdateHeader(std::max(firstSite, 1));
}

}  // namespace kest
