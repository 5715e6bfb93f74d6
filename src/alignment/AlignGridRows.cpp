// Row operations with undo, rows from clipboard text, the clipboard and the name rules.
#include <algorithm>

#include "alignment/AlignGridCore.h"
#include "alignment/ScopeEnd.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "data/RawFastaLoader.h"

namespace kest {

namespace {

// "Sequence N" for the first N from the row count up that no row has.
std::string FreeBlankName(const TAlignGridCore& g) {
  // A grid of n rows can hold at most n of the names tried, so the loop ends. With three rows, one
  // of them already "Sequence 4", the search starts at 4 and gives "Sequence 5".
  for (int32_t n = g.NoOfSeqs() + 1;; ++n)
    if (g.IndexOfName("Sequence " + IntToStr(n)) < 0) return "Sequence " + IntToStr(n);
}

// Restores the header notice at the end of a step, whatever happens.
class TDetached {
 public:
  // The handler is copied in the initializer list, before the body clears it. When two of these
  // are nested, the inner one saves and gives back an empty handler, and the outer one brings back
  // the real one.
  explicit TDetached(TUndoInfoList& list) : FList(list), FSaved(list.OnChange) { list.OnChange = nullptr; }
  ~TDetached() { FList.OnChange = FSaved; }

 private:
  // Held by reference, so the list has to outlive this object.
  TUndoInfoList& FList;
  TUndoInfoList::TChange FSaved;
};

// A warning with Cancel and Ignore; true for Ignore.
bool AskIgnore(const std::string& msg) {
  return UI().MessageDlg("Warning", msg, mtWarning, {mbCancel, mbIgnore}, mbCancel) == mrIgnore;
}

void ShowGridError(const std::string& msg) {
  UI().MessageDlg("Error", msg, mtError, {mbOK}, mbOK);
}

// A CR, an LF or a CR LF pair ends one line, so "A\r\nB\n\nC" gives "A", "B", "" and "C". Empty
// lines are kept because InsertTransferredRows counts lines in fives.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      // Skips the LF of a pair, which would otherwise add an empty line and shift the five-line
      // records.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  // Text that ends in a line break gets no extra line here; an empty last line with its own break
  // was already pushed above.
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// The comparison is case-sensitive, so callers pass the letter through UpCase first, and they let
// '-' by before they ask.
bool InSet(const std::string& set, char c) {
  return set.find(c) != std::string::npos;
}

// p is the 1-based place of the first forbidden character of a typed name or group.
std::string ForbiddenNameCharMessage(const std::string& text, int32_t p) {
  // p must lie within text; both callers get it from InvalidNameCharPos for the same text and come
  // here only when it is not 0.
  const std::string c(1, text[static_cast<std::size_t>(p - 1)]);
  if (p == 1) return "'" + c + "' is forbidden for the first character in the Kest format.";
  return "A forbidden character '" + c + "' is found.";
}

}  // namespace

// ---- rows ----

void TAlignGridCore::MoveListItem(int32_t from, int32_t to) {
  // Both indexes are 0-based, and to is the row's index after the move. With A B C D, moving 0 to
  // 2 first leaves B C D and then gives B C A D. An index out of range or an equal pair changes
  // nothing.
  if (from < 0 || to < 0 || from >= NoOfSeqs() || to >= NoOfSeqs() || from == to) return;
  TRowChange change(*this, ckTallied);
  // The conservation marks reach as far as the first row.
  if (from == 0 || to == 0) {
    FDirtyAll = true;
    UpdateHeader(1);
  }
  // The owners are taken out, reordered in a plain vector and added back one by one, so no
  // sequence is copied.
  TSequenceOwners items = Sequences.ReleaseAll();
  auto s = std::move(items[static_cast<std::size_t>(from)]);
  items.erase(items.begin() + from);
  items.insert(items.begin() + to, std::move(s));
  for (auto& item : items) Sequences.Add(std::move(item));
  // The list is full again here, so NoOfSeqs() can tell whether SavedDNA has one line per row.
  // When it has not, an index would not point to the row's own line, and nothing is moved.
  if (static_cast<int32_t>(SavedDNA.size()) == NoOfSeqs()) {
    auto line = std::move(SavedDNA[static_cast<std::size_t>(from)]);
    SavedDNA.erase(SavedDNA.begin() + from);
    SavedDNA.insert(SavedDNA.begin() + to, std::move(line));
  }
  // The same erase and insert keeps the TranslatedFrom entry beside its row.
  if (TranslatedFromInStep()) {
    const int32_t at = TranslatedFrom[static_cast<std::size_t>(from)];
    TranslatedFrom.erase(TranslatedFrom.begin() + from);
    TranslatedFrom.insert(TranslatedFrom.begin() + to, at);
  }
}

// Takes out the row with its SavedDNA and TranslatedFrom entries but writes no undo record;
// DeleteSelectedSequences copies what undo needs before it calls this. An index outside the rows
// is ignored.
void TAlignGridCore::RemoveSequence(int32_t row) {
  if (row < 0 || row >= NoOfSeqs()) return;
  TRowChange change(*this);
  // The side lists are dealt with before ReleaseAll, while the sequence list is still whole.
  if (SavedDNAInStep()) SavedDNA.erase(SavedDNA.begin() + row);
  if (TranslatedFromInStep()) TranslatedFrom.erase(TranslatedFrom.begin() + row);
  TSequenceOwners items = Sequences.ReleaseAll();
  items.erase(items.begin() + row);
  for (auto& item : items) Sequences.Add(std::move(item));
  Modified = true;
}

// Puts a row in together with its side entries: kept goes to SavedDNA and from to TranslatedFrom,
// each only when that list is in step. It writes no undo record; PlaceInsertedRow makes one for
// new rows.
void TAlignGridCore::PlaceSequence(int32_t row, std::unique_ptr<TSequence> s, std::optional<std::string> kept,
                                   int32_t from) {
  TRowChange change(*this);
  // Declared after change, so it runs before change ends. The header is left alone while
  // FHeaderThread is set.
  const TScopeEnd end([&] {
    if (!FHeaderThread) UpdateHeader(1);
    Modified = true;
  });
  if (!s) s = std::make_unique<TSequence>();
  // Asked now, because ReleaseAll is about to empty the list.
  const bool fromInStep = TranslatedFromInStep();
  TSequenceOwners items = Sequences.ReleaseAll();
  // Clamped, not refused: with three rows, 7 becomes 3, which is the end, and -1 becomes 0.
  row = std::clamp<int32_t>(row, 0, static_cast<int32_t>(items.size()));
  // The size is compared with the old row count, before the new item goes in. An empty SavedDNA
  // stays empty, even in a grid without rows, where both sizes would be 0.
  if (!SavedDNA.empty() && SavedDNA.size() == items.size())
    SavedDNA.insert(SavedDNA.begin() + row, std::move(kept));
  if (fromInStep) TranslatedFrom.insert(TranslatedFrom.begin() + row, from);
  items.insert(items.begin() + row, std::move(s));
  for (auto& item : items) Sequences.Add(std::move(item));
}

// Takes a move given in grid rows, fixed rows included, and turns it into list indexes by taking
// off FFixedRows. Column moves are ignored.
void TAlignGridCore::RowMoved(bool isColumn, int32_t from, int32_t to) {
  if (isColumn) return;
  // Locked rows keep their order; the selection collapses and the repaint shows the grid as it
  // still is.
  if (RowsLocked) {
    CollapseSelection();
    Host().GridRepaint();
    return;
  }
  if (from > NoOfSeqs() || to > NoOfSeqs() || from < FFixedRows || to < FFixedRows) return;
  TRowChange change(*this, ckTallied);
  auto r = NewRecord(ukRowMoved);
  // A row move has no site, so FromSite carries the first column's sort state, or 0 without
  // columns. That state is set to 0 below, since the new order no longer follows the sort.
  r->FromSite = Columns.Count() > 0 ? Columns.GetItems(0)->SortState : 0;
  r->FromSeq = from - FFixedRows;
  r->ToSeq = to - FFixedRows;
  // The record selects the row's old place, while FSelection gets the new one further down.
  r->SavedSelection.Top = r->SavedSelection.Bottom = from;
  MoveListItem(from - FFixedRows, to - FFixedRows);
  UndoList.Add(std::move(r));
  Modified = true;
  if (AnyRowSelected()) {
    SelectionAnchorCol = FFixedCols;
    SelectionAnchorRow = FSelection.Top;
  }
  if (Columns.Count() > 0) Columns.GetItems(0)->SortState = 0;
  // The moved row stays the selected one.
  FRow = to;
  FSelection.Top = FSelection.Bottom = to;
  ClampView();
  Host().GridRepaint();
}

// Rows count from 1 here, so row 1 is list item 0. Unlike RowMoved, this leaves the selection and
// the repaint to its caller.
void TAlignGridCore::MoveRow(int32_t from, int32_t to) {
  if (RowsLocked || from > NoOfSeqs() || to > NoOfSeqs() || from < 1 || to < 1) return;
  TRowChange change(*this, ckTallied);
  auto r = NewRecord(ukRowMoved);
  r->FromSite = Columns.Count() > 0 ? Columns.GetItems(0)->SortState : 0;
  r->FromSeq = from - 1;
  r->ToSeq = to - 1;
  MoveListItem(from - 1, to - 1);
  UndoList.Add(std::move(r));
  Modified = true;
  if (Columns.Count() > 0) Columns.GetItems(0)->SortState = 0;
}

void TAlignGridCore::MoveSelectedRowsUp() {
  if (!AnyRowSelected() || FSelection.Top < 2) return;
  const TGridRect s = FSelection;
  // The one row above the block is moved below it, which shifts the whole block with a single undo
  // record. For a selection of rows 3 to 5, row 2 goes to place 5 and the selection becomes 2 to
  // 4.
  MoveRow(s.Top - 1, s.Bottom);
  SetSelection({s.Left, s.Top - 1, s.Right, s.Bottom - 1});
  if (AnyRowSelected()) {
    SelectionAnchorCol = 0;
    SelectionAnchorRow = FSelection.Top;
  }
  Host().GridRepaint();
}

void TAlignGridCore::MoveSelectedRowsDown() {
  if (!AnyRowSelected() || FSelection.Bottom + 1 >= FRowCount) return;
  const TGridRect s = FSelection;
  // The mirror case: for rows 3 to 5, row 6 goes to place 3 and the selection becomes 4 to 6.
  MoveRow(s.Bottom + 1, s.Top);
  SetSelection({s.Left, s.Top + 1, s.Right, s.Bottom + 1});
  if (AnyRowSelected()) {
    SelectionAnchorCol = 0;
    SelectionAnchorRow = FSelection.Top;
  }
  Host().GridRepaint();
}

// Makes one undo record per removed row and ties the later ones to the first through Grouped.
// Column width, counts and cursor are brought up to date once, after the loop.
void TAlignGridCore::DeleteSelectedSequences() {
  if (!AnyRowSelected()) return;
  TRowChange change(*this);
  int32_t firstRow = 0, lastRow = 0;
  GetSelectedRowRange(firstRow, lastRow);
  // The records keep the view before the cursor moves, so that undo gives it back as it was.
  TUndoInfo view;
  FillWithView(view);
  CollapseSelection();
  SetCol(FLeftCol);
  {
    TDetached detached(UndoList);
    bool first = true;
    // From the bottom up, so that a removal does not shift the rows still to go. Rows 2 to 4 go as
    // 4, 3, 2, and each FromSeq is the index the row had at the start.
    for (int32_t row = lastRow; row >= firstRow; --row) {
      // s refers to the row itself and is gone after RemoveSequence, so the record takes its
      // copies before that call.
      const TSequence& s = *SequenceAt(row);
      auto r = std::make_unique<TUndoInfo>(view);
      r->Kind = ukSequenceDeleted;
      // The fields are borrowed here: FromSite holds the name column's width and ToSite the marked
      // site.
      r->FromSite = ColWidths(0);
      r->FromSeq = row;
      r->ToSite = s.MarkedSite;
      r->Grouped = !first;
      r->Texts = {s.SeqName, s.Description, s.SeqId, s.GetSeqData()};
      // Undo gives back every field of the row, not only the four texts.
      r->SavedSequence = std::make_shared<TSequence>();
      r->SavedSequence->Assign(s);
      if (SavedDNAInStep()) r->SavedDNA = SavedDNA[static_cast<std::size_t>(row)];
      if (TranslatedFromInStep()) r->SavedTranslatedFrom = TranslatedFrom[static_cast<std::size_t>(row)];
      first = false;
      RemoveSequence(row);
      UndoList.Add(std::move(r));
    }
  }
  AdjustNameColumnWidth();
  UpdateRowCount();
  UpdateColCount();
  // The cursor goes to the row that moved up into the first freed place. When the deleted rows
  // were the last ones, that place is one past the end and the cursor steps back by one.
  int32_t current = FFixedRows + firstRow;
  if (current == FRowCount) --current;
  SetRow(current);
  Host().GridRepaint();
}

// The wish is DefaultColWidth for each byte of the name, capped so that one "W" and 4 pixels of
// the client width stay free beside the column. A column already wide enough is left alone.
void TAlignGridCore::WidenNameColumn(const std::string& name) {
  const int32_t wanted = DefaultColWidth * static_cast<int32_t>(name.size());
  if (ColWidths(0) < wanted)
    SetColWidths(0, std::min(wanted, Host().ClientWidth() - Host().TextWidth("W") - 4));
}

// The record is made before the row goes in, so FromSite keeps the name column's width from before
// the change. The caller sets Grouped where needed and must add the record to UndoList.
std::unique_ptr<TUndoInfo> TAlignGridCore::PlaceInsertedRow(int32_t row, std::unique_ptr<TSequence> s) {
  auto r = NewRecord(ukSequenceInserted);
  r->FromSite = ColWidths(0);
  r->FromSeq = row;
  PlaceSequence(row, std::move(s));
  return r;
}

void TAlignGridCore::InsertSequence(std::unique_ptr<TSequence> s) {
  if (!s) return;
  if (IsEmpty()) {
    AppendSequence(std::move(s));
    return;
  }
  TRowChange change(*this);
  // The name is settled before the row goes in; afterwards IndexOfName would find the row itself
  // and the name would get a needless suffix.
  MakeNameValid(*s);
  // Copied because s is moved away on the next line, while WidenNameColumn still needs the name.
  const std::string name = s->SeqName;
  auto r = PlaceInsertedRow(CurrentSeq(), std::move(s));
  if (NoOfSeqs() == 1) AdjustLayout();
  WidenNameColumn(name);
  UpdateRowCount();
  UpdateColCount();
  SetCol(FFixedCols);
  SetSelection({FFixedCols, FRow + 1, FColCount - 1, FRow + 1});
  UndoList.Add(std::move(r));
  Host().GridRepaint();
}

void TAlignGridCore::InsertSequences(TSequenceOwners& list) {
  if (list.empty()) return;
  if (IsEmpty()) {
    AppendSequences(list);
    return;
  }
  TRowChange change(*this);
  {
    TDetached detached(UndoList);
    bool first = true;
    // Each row goes in at the current row, so walking backwards keeps the list's order: for A, B,
    // C, first C is placed, then B above it, then A. Of two equal names in the list the later one
    // is placed first and keeps its name, and the earlier one gets the suffix.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (!*it) continue;
      MakeNameValid(**it);
      auto r = PlaceInsertedRow(CurrentSeq(), std::move(*it));
      r->Grouped = !first;
      first = false;
      UpdateRowCount();
      UpdateColCount();
      SetCol(FFixedCols);
      UndoList.Add(std::move(r));
    }
  }
  FitLayoutToAddedRows();
  SetSelection({FFixedCols, FRow, FColCount - 1, FRow + static_cast<int32_t>(list.size()) - 1});
  Host().GridRepaint();
}

// The first row lays the whole grid out; later rows only widen the name column.
void TAlignGridCore::FitLayoutToAddedRows() {
  if (NoOfSeqs() == 1)
    AdjustLayout();
  else
    AdjustNameColumnWidth();
}

void TAlignGridCore::AppendSequence(std::unique_ptr<TSequence> s) {
  if (!s) return;
  TRowChange change(*this);
  MakeNameValid(*s);
  std::unique_ptr<TDetached> detached;
  // While EditFlag is set the list's change notice stays off until this method returns, so the Add
  // below is covered too.
  if (EditFlag) detached = std::make_unique<TDetached>(UndoList);
  auto r = PlaceInsertedRow(NoOfSeqs(), std::move(s));
  UpdateRowCount();
  UpdateColCount();
  SetRow(FRowCount - 1);
  SetCol(FFixedCols);
  FitLayoutToAddedRows();
  SetSelection({FFixedCols, FRowCount - 1, FColCount - 1, FRowCount - 1});
  UndoList.Add(std::move(r));
  Host().GridRepaint();
}

// Rows go in at the end in list order, so of two equal names the first keeps its name. The
// pointers in the list are moved out, and null entries are skipped.
void TAlignGridCore::AppendSequences(TSequenceOwners& list) {
  if (list.empty()) return;
  TRowChange change(*this);
  // Taken before the loop, because the final selection runs from the first new row to the last.
  const int32_t firstNew = NoOfSeqs();
  bool first = true;
  for (auto& item : list) {
    if (!item) continue;
    MakeNameValid(*item);
    auto r = PlaceInsertedRow(NoOfSeqs(), std::move(item));
    r->Grouped = !first;
    first = false;
    UpdateRowCount();
    UpdateColCount();
    SetRow(FRowCount - 1);
    SetCol(FFixedCols);
    UndoList.Add(std::move(r));
  }
  FitLayoutToAddedRows();
  SetSelection({FFixedCols, firstNew + FFixedRows, FColCount - 1, FRowCount - 1});
  Host().GridRepaint();
}

void TAlignGridCore::AddBlankSequence() {
  if (!EditEnabled) return;
  if (IsEmpty()) {
    AddFirstBlankSequence();
    return;
  }
  TRowChange change(*this);
  auto s = std::make_unique<TSequence>();
  s->SeqName = FreeBlankName(*this);
  const std::string name = s->SeqName;
  // The blank row goes below the current one, and the cursor follows it with SetRow(FRow + 1).
  auto r = PlaceInsertedRow(CurrentSeq() + 1, std::move(s));
  WidenNameColumn(name);
  UpdateRowCount();
  UpdateColCount();
  SetRow(FRow + 1);
  SetCol(FFixedCols);
  UndoList.Add(std::move(r));
  Host().GridRepaint();
  if (Host().GridVisible()) Host().GridTakeFocus();
}

void TAlignGridCore::AddFirstBlankSequence() {
  if (!EditEnabled) return;
  TRowChange change(*this);
  auto s = std::make_unique<TSequence>();
  s->SeqName = FreeBlankName(*this);
  const std::string name = s->SeqName;
  // NoOfSeqs() as the index puts the row at the end, so no current row is needed.
  auto r = PlaceInsertedRow(NoOfSeqs(), std::move(s));
  if (NoOfSeqs() == 1) AdjustLayout();
  WidenNameColumn(name);
  UpdateRowCount();
  UpdateColCount();
  SetRow(FRowCount - 1);
  SetCol(FFixedCols);
  UndoList.Add(std::move(r));
  Host().GridRepaint();
  if (Host().GridVisible()) Host().GridTakeFocus();
}

void TAlignGridCore::ParseFastaLines(const std::vector<std::string>& lines, TSequenceOwners& target,
                                     bool check) {
  std::size_t i = 0;
  while (i < lines.size() && (lines[i].empty() || lines[i][0] != '>')) ++i;
  // At the top of each round lines[i] is a title line: the loop above skips what comes before the
  // first '>', and the residue loop below stops at the next one.
  while (i < lines.size()) {
    const std::string header = Trim(std::string_view(lines[i]).substr(1));
    ++i;
    auto s = std::make_unique<TSequence>();
    std::string name = header;
    const std::size_t blank = header.find(' ');
    // The title is cut at its first blank: ">AB12 human beta" gives the name "AB12" and the
    // description "human beta".
    if (blank != std::string::npos) {
      name = header.substr(0, blank);
      const std::string description = Trim(header.substr(blank + 1));
      if (!description.empty()) s->Description = description;
    }
    // "_" is a character of FASTA names: the grid's FASTA writer says which blanks it wrote as "_".
    s->SeqName = name;
    std::string residues;
    for (; i < lines.size() && (lines[i].empty() || lines[i][0] != '>'); ++i)
      if (!lines[i].empty()) residues += Trim(lines[i]);
    residues.erase(std::remove(residues.begin(), residues.end(), ' '), residues.end());
    // A title without residues gives no row. Going on is fine, since i already stands at the next
    // title or at the end.
    if (residues.empty()) continue;
    // One question serves the whole text. Ignore turns check off for the rest of this sequence and
    // for later ones; Cancel empties target, so the caller inserts nothing, not even the sequences
    // already read.
    if (check) {
      for (char c : residues) {
        if (c == '-') continue;
        const char u = UpCase(c);
        std::string question;
        if (IsDNA()) {
          if (!InSet(DNAChars, u))
            question = InSet(ProteinChars, u) ? "You may insert protein data in DNA data. Continue?"
                                              : std::string("Invalid character '") + c + "' found. Continue?";
        } else if (!InSet(ProteinChars, u)) {
          question = std::string("Invalid character '") + c + "' found. Continue?";
        }
        if (question.empty()) continue;
        if (!AskIgnore(question)) {
          target.clear();
          return;
        }
        check = false;
        break;
      }
    }
    s->SetSeqData(std::move(residues));
    target.push_back(std::move(s));
  }
}

void TAlignGridCore::InsertFastaFromClipboard() {
  if (!Host().ClipboardHasText()) return;
  const std::vector<std::string> lines = SplitLines(Host().ClipboardText());
  if (lines.empty()) return;
  TSequenceOwners list;
  // A refused question leaves the list empty, which ends the paste without a change.
  ParseFastaLines(lines, list, true);
  if (!list.empty()) InsertSequences(list);
}

void TAlignGridCore::InsertTransferredRows() {
  if (!Host().ClipboardHasText()) return;
  const std::vector<std::string> lines = SplitLines(Host().ClipboardText());
  if (lines.size() < 5) return;
  TSequenceOwners list;
  std::vector<std::string> flags;
  // Reads the five-line records CopyToClipboard writes: name, description, id, type flag,
  // residues. Leftover lines are dropped, so 12 lines give two rows.
  for (std::size_t k = 0; (k + 1) * 5 <= lines.size(); ++k) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = lines[5 * k];
    s->Description = lines[5 * k + 1];
    s->SeqId = lines[5 * k + 2];
    flags.push_back(lines[5 * k + 3]);
    s->SetSeqData(lines[5 * k + 4]);
    list.push_back(std::move(s));
  }
  if (!list.empty() && CheckTransferredDataType(flags)) InsertSequences(list);
}

// The first flag that does not fit the grid raises the question, and its answer decides for the
// whole paste. A flag other than "0" or "1" is let pass.
bool TAlignGridCore::CheckTransferredDataType(const std::vector<std::string>& flags) {
  for (const std::string& f : flags) {
    if (IsDNA() && f == "0") return AskIgnore("You are inserting protein data in DNA data. Continue?");
    if (!IsDNA() && f == "1") return AskIgnore("You are inserting DNA data in protein data. Continue?");
  }
  return true;
}

// ---- clipboard ----

std::vector<std::string> TAlignGridCore::SplitClipboardLines() const {
  return SplitLines(Host().ClipboardText());
}

void TAlignGridCore::CopyToClipboard() {
  // While a name is being edited, the command goes to the editor and the grid's selection is not
  // touched.
  if (Host().NameEditorFocused()) {
    Host().NameEditorCommand("copy");
    return;
  }
  int32_t firstRow = 0, lastRow = 0, firstSite = 0, lastSite = 0;
  GetSelectedRowRange(firstRow, lastRow);
  GetSelectedSiteRange(firstSite, lastSite);
  std::vector<std::string> lines;
  if (AnyRowSelected()) {
    for (int32_t i = firstRow; i <= lastRow; ++i) {
      const TSequence* s = SequenceAt(i);
      if (!s) continue;
      lines.push_back("#" + s->SeqName);
      lines.push_back(s->Description);
      lines.push_back(s->SeqId);
      lines.push_back(IsDNA() ? "1" : "0");
      lines.push_back(s->GetSeqData());
    }
  } else if (IsBlockSelected()) {
    for (int32_t i = firstRow; i <= lastRow; ++i) {
      const TSequence* s = SequenceAt(i);
      if (!s) continue;
      const std::string& d = s->GetSeqData();
      // Sites count from 1 and both ends belong to the block. For a row of 10 residues and sites 8
      // to 12, substr(7, 5) stops at the end and gives 3. A row that ends before the block gives
      // an empty line, so lines and rows still match.
      if (firstSite >= 1 && static_cast<std::size_t>(firstSite) <= d.size())
        lines.push_back(d.substr(static_cast<std::size_t>(firstSite - 1),
                                 static_cast<std::size_t>(std::max(0, lastSite - firstSite + 1))));
      else
        lines.emplace_back();
    }
  } else if (const TSequence* s = SequenceAt(CurrentSeq())) {
    if (CurrentSite() >= 1 && s->GetSeqLength() >= CurrentSite())
      lines.emplace_back(1, s->GetSeqData()[static_cast<std::size_t>(CurrentSite() - 1)]);
  }
  std::string text;
  // The break after each line keeps an empty last field readable, because SplitLines drops an
  // empty rest without one.
  for (const auto& l : lines) text += l + "\n";
  Host().SetClipboardText(text);
}

void TAlignGridCore::CutToClipboard() {
  if (!EditEnabled) return;
  if (Host().NameEditorFocused()) {
    Host().NameEditorCommand("cut");
    return;
  }
  // The copy has to come first, as the deletion takes away the selection it reads from.
  CopyToClipboard();
  DeleteSelection();
}

void TAlignGridCore::PasteFromClipboard() {
  if (!EditEnabled || !Host().ClipboardHasText()) return;
  if (Host().NameEditorFocused()) {
    Host().NameEditorCommand("paste");
    return;
  }
  const std::vector<std::string> lines = SplitClipboardLines();
  if (lines.empty()) return;
  // The first character picks the format: '#' for rows copied from a grid, '>' for FASTA, and
  // otherwise plain residues, which need a grid with rows.
  if (!lines[0].empty() && lines[0][0] == '#') {
    InsertTransferredRows();
  } else if (!lines[0].empty() && lines[0][0] == '>') {
    InsertFastaFromClipboard();
  } else if (!IsEmpty() && ValidatePastedText(lines)) {
    if (AnyRowSelected()) {
      if (FSelection.Left == FSelection.Right && FSelection.Top == FSelection.Bottom) PasteBlock(lines);
    } else if (IsBlockSelected()) {
      TRowChange change(*this);
      const int32_t before = UndoList.Count();
      DeleteSelection();
      const int32_t deleted = UndoList.Count();
      PasteBlock(lines);
      // Ties the paste to the deletion before it, so that they undo together. With 4 records
      // before and 5 after the deletion, index 5 is the paste's first record. If either step added
      // none, there is nothing to tie.
      if (UndoList.Count() > deleted && deleted > before) UndoList.Items(deleted)->Grouped = true;
    } else {
      PasteBlock(lines);
    }
  }
}

bool TAlignGridCore::CanPaste() const {
  if (!EditEnabled || !Host().ClipboardHasText()) return false;
  const std::string text = Host().ClipboardText();
  // Plain residues have no row to go into in an empty grid, so just the two row formats are
  // accepted.
  if (IsEmpty() && !text.empty()) return text[0] == '#' || text[0] == '>';
  return true;
}

bool TAlignGridCore::ValidatePastedText(const std::vector<std::string>& lines) {
  const std::string& allowed = IsDNA() ? DNAChars : ProteinChars;
  for (const std::string& line : lines) {
    for (char c : line) {
      if (c == '-') continue;
      const char u = UpCase(c);
      if (InSet(allowed, u)) continue;
      if (!AskIgnore("Invalid character found. Continue?")) return false;
      // Ignore covers the rest of this line; a bad character in a later line asks again.
      break;
    }
  }
  return true;
}

// ---- names ----

int32_t TAlignGridCore::IndexOfName(const std::string& name) const {
  // An exact comparison, case included, that gives the first match.
  for (int32_t i = 0; i < NoOfSeqs(); ++i)
    if (SequenceAt(i)->SeqName == name) return i;
  return -1;
}

// Gives the 1-based place of the first bad character, or 0 for a usable name; an empty one counts
// as usable here. A name that is merely too long gives kNameLimit + 1.
int32_t TAlignGridCore::InvalidNameCharPos(const std::string& name) const {
  if (name.empty()) return 0;
  if (!IsValidFirstNameChar(name[0])) return 1;
  for (std::size_t i = 1; i < name.size(); ++i)
    if (!IsValidLaterNameChar(name[i])) return static_cast<int32_t>(i) + 1;
  return static_cast<int32_t>(name.size()) > kNameLimit ? kNameLimit + 1 : 0;
}

// Expects a sequence that is not in the grid yet, since a row's own name would count as taken.
void TAlignGridCore::MakeNameValid(TSequence& s) const {
  std::string name = s.SeqName;
  if (name.empty()) {
    // Unlike FreeBlankName, this counts from 1 and so fills the lowest free number.
    for (int32_t n = 1;; ++n)
      if (IndexOfName("Sequence " + IntToStr(n)) < 0) {
        s.SeqName = "Sequence " + IntToStr(n);
        return;
      }
  }
  // Each pass makes the name shorter, by one bad character or by a cut to exactly kNameLimit with
  // "..." at its end, so the loop ends.
  for (int32_t p; (p = InvalidNameCharPos(name)) != 0;) {
    if (p == kNameLimit + 1)
      name = name.substr(0, kNameLimit - 3) + "...";
    else
      name.erase(static_cast<std::size_t>(p - 1), 1);
  }
  if (IndexOfName(name) >= 0) {
    for (int32_t a = 2;; ++a) {
      const std::string suffix = "(" + IntToStr(a) + ")";
      // The base is cut to leave room for the suffix, which keeps the result within kNameLimit. If
      // "Seq" is taken the name becomes "Seq(2)", and if that is taken too, "Seq(3)".
      const std::string candidate = name.substr(0, kNameLimit - suffix.size()) + suffix;
      if (IndexOfName(candidate) < 0) {
        name = candidate;
        break;
      }
    }
  }
  s.SeqName = name;
}

// Does not test the name for bad characters or duplicates; FinishNameEditText does so before it
// calls. An empty name changes nothing.
void TAlignGridCore::RenameSequence(int32_t row, const std::string& name) {
  TSequence* s = SequenceAt(row);
  if (name.empty() || !s) return;
  auto r = NewRecord(ukNameChanged);
  r->FromSite = row;
  // Both texts are kept, because the description may be cleared below.
  r->Texts.push_back(s->SeqName);
  r->Texts.push_back(s->Description);
  UndoList.Add(std::move(r));
  // A new name that takes in the rest of the file's title line replaces the whole line, not the name alone.
  const std::string rest = Trim(s->Description);
  // With the description "human beta", the new name "AB12 human beta" ends in it and clears it;
  // "AB13" leaves it in place.
  if (!rest.empty() && name.size() > rest.size() &&
      name.compare(name.size() - rest.size(), rest.size(), rest) == 0)
    s->Description.clear();
  s->SeqName = name;
  AdjustNameColumnWidth();
  Modified = true;
}

// Unlike a sequence name, a group name may be empty or shared by several rows.
void TAlignGridCore::SetGroupName(int32_t row, const std::string& name) {
  TSequence* s = SequenceAt(row);
  if (!s) return;
  auto r = NewRecord(ukGroupNameChanged);
  r->FromSite = row;
  r->Texts.push_back(s->GroupName);
  UndoList.Add(std::move(r));
  s->GroupName = name;
  AdjustNameColumnWidth();
  Modified = true;
}

// True means the edit is finished, false that the text was refused after a message. selectPos is
// set on false: the 1-based place of the bad character, or 0 for a duplicate.
bool TAlignGridCore::FinishNameEditText(int32_t row, const std::string& text, int32_t& selectPos) {
  const TSequence* s = SequenceAt(row);
  if (!s) return true;
  const std::string trimmed = Trim(text);
  if (trimmed == s->SeqName) return true;
  // The untrimmed text is tested, so that the place matches what stands in the editor.
  const int32_t p = InvalidNameCharPos(text);
  if (p == 0) {
    if (IndexOfName(trimmed) < 0) {
      RenameSequence(row, trimmed);
      return true;
    }
    ShowGridError("The sequence name already exists. An unique name is required.");
    selectPos = 0;
    return false;
  }
  ShowGridError(ForbiddenNameCharMessage(text, p));
  selectPos = p;
  return false;
}

bool TAlignGridCore::FinishGroupEditText(int32_t row, const std::string& text, int32_t& selectPos) {
  const TSequence* s = SequenceAt(row);
  if (!s) return true;
  const std::string trimmed = Trim(text);
  if (trimmed == s->GroupName) return true;
  const int32_t p = InvalidNameCharPos(text);
  if (p == 0) {
    // An empty text passes the test and clears the group.
    SetGroupName(row, trimmed);
    return true;
  }
  ShowGridError(ForbiddenNameCharMessage(text, p));
  selectPos = p;
  return false;
}

}  // namespace kest
