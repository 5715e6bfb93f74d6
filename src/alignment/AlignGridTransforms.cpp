// Fixed transformations of a block or of whole rows, and the site marks; each command is one undo step.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "alignment/AlignGridCore.h"
#include "alignment/ScopeEnd.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"

namespace kest {

namespace {

using TClock = std::chrono::steady_clock;

// The reference is to the text the row shows at the moment, amino acids for a translated row and
// SeqData otherwise, so writing through it edits the row itself.
std::string& Residues(TSequence& s) {
  return s.IsTranslated ? s.TranslatedSeq : s.SeqData;
}

// from counts from 0, unlike the 1-based sites of the callers. The end is cut to the string, so a
// block wider than the row changes just the residues that exist, and a start past the end changes
// nothing.
void UpperAscii(std::string& d, std::size_t from, std::size_t count) {
  const std::size_t end = std::min(d.size(), from + count);
  for (std::size_t k = from; k < end; ++k) d[k] = UpCase(d[k]);
}

// One single-gap text per row, as InsertBlockText and the Texts of an undo record take them. A
// negative count gives an empty list; without the clamp the cast would turn it into a huge size.
std::vector<std::string> Gaps(int32_t rows) {
  return std::vector<std::string>(static_cast<std::size_t>(std::max(rows, 0)), "-");
}

}  // namespace

void TAlignGridCore::CapitalizeSelection() {
  if (!AlignEnabled) return;
  int32_t firstSite = 0, lastSite = 0, firstRow = 0, lastRow = 0;
  GetSelectedSiteRange(firstSite, lastSite);
  GetSelectedRowRange(firstRow, lastRow);
  const bool block = IsBlockSelected() || AnyRowSelected();
  if (!block) {
    // The cursor can stand where the row has no residue. The branch for a single residue further
    // down indexes with CurrentSeq and CurrentSite unchecked, so both must be proved valid here.
    const TSequence* s = SequenceAt(CurrentSeq());
    if (!s || s->GetSeqLength() == 0 || CurrentSite() < 1 || CurrentSite() > s->GetSeqLength()) return;
  }
  {
    TRowChange change(*this);
    std::unique_ptr<TPleaseWait> wait;
    // Locals are destroyed in reverse order, so a guard declared after wait can still use it. It
    // is set up before DetachOnChange, so that RestoreOnChange follows also when an exception ends
    // the block.
    const TScopeEnd end([&] {
      UpdateHeader(1);
      RestoreOnChange();
      wait.reset();
    });
    DetachOnChange();
    if (block) {
      wait = std::make_unique<TPleaseWait>();
      wait->SetShowCancel(false);
      wait->SetCaption("Capitalizing...");
      wait->Show();
      firstRow = std::max(firstRow, 0);
      lastRow = std::min(lastRow, NoOfSeqs() - 1);
      firstSite = std::max(firstSite, 1);
      auto r = NewRecord(ukCaseChanged);
      r->FromSite = firstSite;
      r->ToSite = lastSite;
      r->FromSeq = firstRow;
      r->ToSeq = lastRow;
      const std::size_t width = static_cast<std::size_t>(std::max(lastSite - firstSite + 1, 0));
      for (int32_t i = firstRow; i <= lastRow; ++i) {
        TSequence& s = *SequenceAt(i);
        std::string& d = Residues(s);
        // substr throws when its start lies past the end, so rows that end before the block are
        // kept out. With sites 5 to 8 and a row of 6 residues, width is 4, substr(4, 4) saves two
        // characters and UpperAscii changes the same two.
        if (static_cast<int32_t>(d.size()) >= firstSite) {
          r->Texts.push_back(d.substr(static_cast<std::size_t>(firstSite - 1), width));
          UpperAscii(d, static_cast<std::size_t>(firstSite - 1), width);
          // Undo deletes the block first, which clears the marks inside it.
          if (s.MarkedSite >= firstSite && s.MarkedSite <= lastSite)
            r->ClearedMarks.push_back({i, s.MarkedSite});
        } else {
          // The empty entry keeps Texts in step with the rows: entry k belongs to row firstRow +
          // k.
          r->Texts.emplace_back();
        }
        wait->SetCaption("Capitalizing " + IntToStr(i) + "/" + IntToStr(lastRow));
      }
      UndoList.Add(std::move(r));
      Modified = true;
    } else {
      UpperAscii(Residues(*SequenceAt(CurrentSeq())), static_cast<std::size_t>(CurrentSite() - 1), 1);
    }
    CollapseSelection();
    FCol = SiteToCol(std::max(firstSite, 1));
    FRow = std::max(firstRow, 0) + FFixedRows;
    ClampView();
    UpdateColCount();
  }
  Host().GridRepaint();
}

// Rows are cut to those that exist, sites stay as selected. In a grid without rows lastRow becomes
// -1 while firstRow is at least 0, so callers test lastRow < firstRow before they touch a row.
void TAlignGridCore::GetSelectedRangesInData(int32_t& firstSite, int32_t& lastSite, int32_t& firstRow,
                                             int32_t& lastRow) const {
  GetSelectedSiteRange(firstSite, lastSite);
  GetSelectedRowRange(firstRow, lastRow);
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, NoOfSeqs() - 1);
}

// Takes a gap out directly behind the block and puts one in before it. With sites 3 to 4 selected,
// ACGT-A loses site 5 and becomes ACGTA, then gets a gap at site 3 and becomes AC-GTA; the tail
// has not moved. Working from right to left keeps firstSite valid for the second edit.
void TAlignGridCore::MoveBlockRight() {
  if (!AlignEnabled || AnyRowSelected()) return;
  int32_t firstSite = 0, lastSite = 0, firstRow = 0, lastRow = 0;
  GetSelectedRangesInData(firstSite, lastSite, firstRow, lastRow);
  if (firstSite < 1 || lastRow < firstRow) return;
  bool reaches = false, allGaps = true, someShort = false;
  for (int32_t i = firstRow; i <= lastRow; ++i) {
    const std::string& d = SequenceAt(i)->GetSeqData();
    const int32_t len = static_cast<int32_t>(d.size());
    reaches = reaches || len >= firstSite;
    someShort = someShort || len < firstSite;
    // Index lastSite, counted from 0, is site lastSite + 1, the first one behind the block. A
    // single row without a gap there rules out the shared delete.
    allGaps = allGaps && len > lastSite && d[static_cast<std::size_t>(lastSite)] == '-';
  }
  if (!reaches) return;
  const int32_t rows = lastRow - firstRow + 1;
  {
    TRowChange change(*this);
    const TScopeEnd end([&] {
      UpdateHeader(std::max(FSelection.Left - 1, 1));
      RestoreOnChange();
    });
    DetachOnChange();
    // A grouped record belongs to the same undo step as the one before it. The first record of the
    // command must stay ungrouped, or undo would run on into the previous command.
    bool grouped = false;
    if (allGaps) {
      auto r = NewRecord(ukResiduesDeleted);
      r->FromSite = r->ToSite = lastSite + 1;
      r->FromSeq = firstRow;
      r->ToSeq = lastRow;
      r->Texts = Gaps(rows);
      UndoList.Add(std::move(r));
      DeleteBlockText(lastSite + 1, firstRow, lastSite + 1, lastRow);
      grouped = true;
    } else {
      for (int32_t i = firstRow; i <= lastRow; ++i) {
        const std::string& d = SequenceAt(i)->GetSeqData();
        // A row with no gap behind the block loses nothing here, so the insertion below makes it
        // one site longer and pushes its tail right.
        if (static_cast<int32_t>(d.size()) <= lastSite || d[static_cast<std::size_t>(lastSite)] != '-')
          continue;
        DeleteResidues(i, lastSite + 1, 1);
        UndoList.Last()->Grouped = grouped;
        grouped = true;
      }
    }
    // A block insertion covers every row of the range, so it is used when each of them reaches
    // firstSite. Otherwise the rows that do are handled singly, each with its own grouped record.
    if (someShort) {
      for (int32_t i = firstRow; i <= lastRow; ++i) {
        if (SeqLength(i) < firstSite) continue;
        InsertResidues(i, firstSite, "-");
        UndoList.Last()->Grouped = grouped;
        grouped = true;
      }
    } else {
      auto r = NewRecord(ukResiduesInserted);
      r->FromSite = r->ToSite = firstSite;
      r->FromSeq = firstRow;
      r->ToSeq = lastRow;
      r->Grouped = grouped;
      UndoList.Add(std::move(r));
      InsertBlockText(firstSite, firstRow, Gaps(rows));
    }
    TGridRect moved = FSelection;
    ++moved.Left;
    ++moved.Right;
    // The columns are recounted before the selection is set, because the shifted block can end in
    // a column that a lengthened row has just added.
    UpdateColCount();
    FCol = moved.Right;
    SetSelection(moved);
  }
  Host().GridRepaint();
}

// The mirror of MoveBlockRight, but it refuses the whole move if one row has a residue before the
// block. With sites 4 to 5 selected, AC-GTA gets a gap at site 6 and becomes AC-GT-A, then loses
// site 3 and becomes ACGT-A. Inserting first keeps both site numbers valid.
void TAlignGridCore::MoveBlockLeft() {
  if (!AlignEnabled || AnyRowSelected()) return;
  int32_t firstSite = 0, lastSite = 0, firstRow = 0, lastRow = 0;
  GetSelectedRangesInData(firstSite, lastSite, firstRow, lastRow);
  if (firstSite <= 1 || lastRow < firstRow) return;
  bool someShort = false;
  for (int32_t i = firstRow; i <= lastRow; ++i) {
    const std::string& d = SequenceAt(i)->GetSeqData();
    const int32_t len = static_cast<int32_t>(d.size());
    if (len == 0) return;
    // Index firstSite - 2 is site firstSite - 1, the place the block moves into. A row too short
    // to reach it does not stop the move, though an empty row does.
    if (len >= firstSite - 1 && d[static_cast<std::size_t>(firstSite - 2)] != '-') return;
    someShort = someShort || len <= lastSite;
  }
  const int32_t rows = lastRow - firstRow + 1;
  {
    TRowChange change(*this);
    const TScopeEnd end([&] {
      UpdateHeader(std::max(FSelection.Left, 1));
      RestoreOnChange();
    });
    DetachOnChange();
    bool grouped = false;
    if (someShort) {
      for (int32_t i = firstRow; i <= lastRow; ++i) {
        // A row that ends inside or before the block has no tail to hold in place and needs no
        // filler gap.
        if (SeqLength(i) <= lastSite) continue;
        InsertResidues(i, lastSite + 1, "-");
        UndoList.Last()->Grouped = grouped;
        grouped = true;
      }
    } else {
      auto r = NewRecord(ukResiduesInserted);
      r->FromSite = r->ToSite = lastSite + 1;
      r->FromSeq = firstRow;
      r->ToSeq = lastRow;
      UndoList.Add(std::move(r));
      grouped = true;
      InsertBlockText(lastSite + 1, firstRow, Gaps(rows));
    }
    auto r = NewRecord(ukResiduesDeleted);
    r->FromSite = r->ToSite = firstSite - 1;
    r->FromSeq = firstRow;
    r->ToSeq = lastRow;
    // A row ending before the gap loses nothing, so undo must give it nothing.
    for (int32_t i = firstRow; i <= lastRow; ++i)
      r->Texts.push_back(SeqLength(i) >= firstSite - 1 ? "-" : "");
    // When no row was long enough for a filler gap, grouped is still false and this record starts
    // the step itself.
    r->Grouped = grouped;
    DeleteBlockText(firstSite - 1, firstRow, firstSite - 1, lastRow);
    TGridRect moved = FSelection;
    --moved.Left;
    --moved.Right;
    UpdateColCount();
    FCol = moved.Left;
    SetSelection(moved);
    UndoList.Add(std::move(r));
  }
  Host().GridRepaint();
}

// Each row is replaced by deleting the old residues and inserting the new ones, so three changed
// rows give six records: the first ungrouped, the other five joined to it as one undo step.
void TAlignGridCore::TransformSelectedRows(TRowTransform kind) {
  if (!EditEnabled || !IsDNA() || !(IsBlockSelected() || AnyRowSelected())) return;
  // kind indexes both tables, so their order must follow the values of TRowTransform.
  static const char* const kCaptions[] = {"Reverse complimenting selection", "Reversing selection",
                                          "Complimenting selection"};
  static const char* const kProgress[] = {"Reversing complimenting selection %d%%",
                                          "Reversing selection %d%%", "Complimenting selection %d%%"};
  {
    TRowChange change(*this);
    EditFlag = true;
    std::unique_ptr<TPleaseWait> wait;
    const TScopeEnd end([&] {
      EditFlag = false;
      Host().GridSetEnabled(true);
      wait.reset();
      UpdateHeader(std::max(FSelection.Left - 1, 1));
      RestoreOnChange();
    });
    // ProcessMessages in the loop lets waiting input through while rows are half changed; the grid
    // stays disabled until the guard above enables it again.
    Host().GridSetEnabled(false);
    DetachOnChange();
    const auto started = TClock::now();
    wait = std::make_unique<TPleaseWait>();
    wait->SetShowCancel(false);
    wait->SetAction("Please Wait");
    wait->SetCaption(kCaptions[kind]);
    wait->Show();
    // The scroll position is kept here and set again after the loop, so the edits do not leave the
    // view elsewhere.
    const int32_t leftCol = FLeftCol;
    int32_t firstRow = 0, lastRow = 0, firstSite = 0, lastSite = 0;
    GetSelectedRowRange(firstRow, lastRow);
    GetSelectedSiteRange(firstSite, lastSite);
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, NoOfSeqs() - 1);
    bool grouped = false;
    for (int32_t i = firstRow; i <= lastRow; ++i) {
      const TSequence& s = *SequenceAt(i);
      // Reverse complement takes the whole row from site 1, whatever sites are selected; the other
      // two kinds keep to the selected sites.
      const int32_t a = kind == rtReverseComplement ? 1 : firstSite;
      const int32_t count = kind == rtReverseComplement ? s.GetSeqLength() : lastSite - firstSite + 1;
      // A row that ends before the block changes nothing: a record for it would join the previous step.
      if (a < 1 || count < 1 || s.GetSeqLength() < a) continue;
      // The new text must be taken before DeleteResidues, since s refers to the live row.
      const std::string t = kind == rtReverseComplement ? s.GetReverseComplement()
                            : kind == rtReverse         ? s.GetReverseRange(firstSite, lastSite)
                                                        : s.GetComplementRange(firstSite, lastSite);
      DeleteResidues(i, a, count);
      UndoList.Last()->Grouped = grouped;
      grouped = true;
      InsertResidues(i, a, t);
      UndoList.Last()->Grouped = true;
      if (TClock::now() - started > std::chrono::milliseconds(200)) {
        // One selected row is all done.
        const int32_t pct =
            lastRow > firstRow
                ? static_cast<int32_t>(std::lround(100.0 * (i - firstRow) / (lastRow - firstRow)))
                : 100;
        wait->SetCaption(Format(kProgress[kind], pct));
        Host().ProcessMessages();
      }
    }
    SetLeftCol(leftCol);
  }
  Host().GridRepaint();
}

void TAlignGridCore::ReverseComplementSelection() {
  TransformSelectedRows(rtReverseComplement);
}

void TAlignGridCore::ReverseSelection() {
  TransformSelectedRows(rtReverse);
}

void TAlignGridCore::ComplementSelection() {
  TransformSelectedRows(rtComplement);
}

// Each cleared mark gets a record with its old site, joined into one step. Without marks no record
// is added and Modified stays as it was.
void TAlignGridCore::UnmarkAllSites() {
  {
    const TScopeEnd end([&] {
      UpdateHeader(1);
      RestoreOnChange();
    });
    DetachOnChange();
    bool grouped = false;
    for (int32_t i = 0; i < NoOfSeqs(); ++i) {
      TSequence& s = *SequenceAt(i);
      if (s.MarkedSite < 1) continue;
      auto r = NewRecord(ukSiteMarked);
      r->FromSite = s.MarkedSite;
      r->FromSeq = i;
      r->Grouped = grouped;
      UndoList.Add(std::move(r));
      s.MarkedSite = 0;
      grouped = true;
      Modified = true;
    }
  }
  Host().GridRepaint();
}

// False when there is no current row or it has no mark; the cursor and the view then stay put.
bool TAlignGridCore::GoToMarkedSite() {
  const TSequence* s = SequenceAt(CurrentSeq());
  if (!s || s->MarkedSite < 1) return false;
  const int32_t col = SiteToCol(s->MarkedSite);
  FCol = col;
  const int32_t v = VisibleColCount();
  if (col < FLeftCol || col > FLeftCol + v - 1) {
    // Centres the mark when it is out of view: with 20 visible columns and the mark in column 100,
    // left is 90 and columns 90 to 109 show. The two limits keep the view off the label columns
    // and near the last column at the end.
    int32_t left = col - v / 2;
    if (left < FFixedCols) left = FFixedCols;
    if (left > FColCount - v + 1) left = FColCount - v + 1;
    FLeftCol = left;
  }
  ClampView();
  Host().GridRepaint();
  return true;
}

bool TAlignGridCore::HasMarkedSites() const {
  for (int32_t i = 0; i < NoOfSeqs(); ++i)
    if (SequenceAt(i)->MarkedSite > 0) return true;
  return false;
}

// Brings the marked sites into one column by changing just the gaps before them. In AC--G with
// site 5 marked the mark can slide back to 3; in ACGT with site 4 marked it cannot move. The
// target is the larger, 4, so the first row loses one gap and the second stays.
void TAlignGridCore::AlignMarkedSites() {
  if (!AlignEnabled) return;
  {
    TRowChange change(*this);
    const TScopeEnd end([&] {
      UpdateHeader(std::max(FSelection.Left - 1, 1));
      RestoreOnChange();
    });
    DetachOnChange();
    std::vector<int32_t> marked;
    for (int32_t i = 0; i < NoOfSeqs(); ++i)
      if (SequenceAt(i)->MarkedSite > 0) marked.push_back(i);
    // One mark has nothing to line up with. The return still passes through the guard, which
    // restores the change handler.
    if (marked.size() < 2) return;
    int32_t target = 1;
    for (int32_t i : marked) {
      const std::string& d = SequenceAt(i)->GetSeqData();
      int32_t p = SequenceAt(i)->MarkedSite;
      // The length test keeps the index inside the string when a mark lies past the end of its
      // row.
      while (p > 1 && p - 1 <= static_cast<int32_t>(d.size()) && d[static_cast<std::size_t>(p - 2)] == '-')
        --p;
      target = std::max(target, p);
    }
    bool grouped = false;
    for (int32_t i : marked) {
      const int32_t m = SequenceAt(i)->MarkedSite;
      if (m == target) continue;
      // target is never left of the site this row's mark can slide back to, so the stretch from
      // target to m - 1 holds gaps and no residue is lost.
      if (target < m)
        DeleteResidues(i, target, m - target);
      else
        InsertResidues(i, m, std::string(static_cast<std::size_t>(target - m), '-'));
      UndoList.Last()->Grouped = grouped;
      grouped = true;
    }
    UpdateColCount();
    // The cursor goes to the column of the site, also with more than one label column shown.
    FCol = SiteToCol(target);
    CollapseSelection();
    ClampView();
  }
  Host().GridRepaint();
}

}  // namespace kest
