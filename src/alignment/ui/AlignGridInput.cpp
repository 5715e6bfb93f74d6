// The alignment grid's mouse and keyboard rules over the draw grid's own handling.
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cctype>

#include "alignment/ui/AlignGrid.h"

namespace kest {

void TAlignGrid::SetDefaultFont() {
  setFont(QFont(QStringLiteral("Open Sans"), 8));
  QPalette pal = palette();
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
}

void TAlignGrid::SetGridFont(const QFont& f) {
  setFont(f);
  AdjustCellSize();
  Refresh();
}

void TAlignGrid::SetFixedRowStyleValue(int v) {
  if (v < frConserved || v > frMajorityConsensus || v == FixedRowStyle) return;
  FixedRowStyle = static_cast<TFixedRowStyle>(v);
  UpdateHeader(1);
}

std::string TAlignGrid::DataTypeText() const {
  return IsDNA() ? "dna" : "protein";
}

bool TAlignGrid::IsRowSelected(int32_t row) const {
  const TGridRect& s = Selection();
  return s.Left == FixedCols() && s.Right == ColCount() - 1 && s.Top <= row && row <= s.Bottom;
}

bool TAlignGrid::WholeColumnsSelected() const {
  const TGridRect& s = Selection();
  return !IsEmpty() && s.Top == 0 && s.Bottom == RowCount() - 1 && s.Left >= FixedCols();
}

void TAlignGrid::SortByName(int32_t direction) {
  if (IsEmpty() || (direction != 1 && direction != 2)) return;
  std::vector<std::string> names;
  for (int32_t i = 0; i < NoOfSeqs(); ++i) names.push_back(SequenceAt(i)->SeqName);
  std::stable_sort(names.begin(), names.end());
  if (direction == 2) std::reverse(names.begin(), names.end());
  CollapseSelection();
  // Each place takes the first later row with the expected name; rows already in place do not move.
  const int32_t n = NoOfSeqs();
  for (int32_t k = 0; k < n; ++k) {
    const int32_t at = direction == 1 ? k : n - 1 - k;
    const std::string& want = names[static_cast<std::size_t>(direction == 1 ? k : n - 1 - k)];
    if (SequenceAt(at)->SeqName == want) continue;
    int32_t from = at;
    if (direction == 1) {
      while (from < n && SequenceAt(from)->SeqName != want) ++from;
    } else {
      while (from >= 0 && SequenceAt(from)->SeqName != want) --from;
    }
    if (from >= 0 && from < n) MoveRow(from + 1, at + 1);
  }
  if (Columns.Count() > 0) Columns.GetItems(0)->SortState = direction;
  Refresh();
}

// ---- mouse ----

void TAlignGrid::CtrlClick(int32_t col, int32_t row) {
  if (col < FixedCols() || row < FixedRows() || row - FixedRows() >= NoOfSeqs()) return;
  // The click has made this cell the selection, which is what the mark works on.
  SetSelection({col, row, col, row});
  ToggleMarkedSite();
  Refresh();
}

void TAlignGrid::mousePressEvent(QMouseEvent* e) {
  if (OnInput) OnInput();
  if (IsEmpty()) return;
  const QPoint pos = e->position().toPoint();
  if (NameEditing()) FinishNameEdit();
  int32_t col = 0, row = 0;
  const bool inCell = CellAt(pos, col, row);
  if (inCell && OnCellAction) OnCellAction(col, row);
  if (NameEditing() || !inCell) return TKestDrawGrid::mousePressEvent(e);
  const Qt::KeyboardModifiers mods = e->modifiers();
  if (e->button() != Qt::LeftButton) return TKestDrawGrid::mousePressEvent(e);
  const bool info = col < FixedCols();
  const bool seqRow = row >= FixedRows() && row - FixedRows() < NoOfSeqs();
  if (mods & Qt::ControlModifier) {
    TKestDrawGrid::mousePressEvent(e);
    if (col > 0) CtrlClick(col, row);
    return;
  }
  if (mods & Qt::ShiftModifier) {
    if (info && seqRow) {
      setFocus();
      if (AnyRowSelected() && RangeSelect && SelectionAnchorRow >= FixedRows()) {
        const TGridRect s = Selection();
        SetSelection({s.Left, std::min(SelectionAnchorRow, row), s.Right, std::max(SelectionAnchorRow, row)});
      } else {
        SelectRow(row - FixedRows());
      }
      Refresh();
      return;
    }
    if (row == 0 && col >= FixedCols() && col <= SiteToCol(MaxSeqLength()) &&
        SelectionAnchorCol >= FixedCols()) {
      setFocus();
      if (WholeColumnsSelected())
        SetSelection(
            {std::min(SelectionAnchorCol, col), 0, std::max(SelectionAnchorCol, col), RowCount() - 1});
      else
        SelectColumn(col);
      Refresh();
      return;
    }
    return TKestDrawGrid::mousePressEvent(e);
  }
  if (row == 0) {
    // Only sites and the column just after the last one can be picked from the header.
    if (info || col > SiteToCol(MaxSeqLength()) + 1) return;
    return TKestDrawGrid::mousePressEvent(e);
  }
  if (info && seqRow && AnyRowSelected() && Selection().Top <= row && row <= Selection().Bottom) {
    setFocus();
    SetRow(row);
    SetCol(LeftCol());
    CollapseSelection();
    SelectionAnchorCol = LeftCol();
    SelectionAnchorRow = row;
    Refresh();
    return;
  }
  TKestDrawGrid::mousePressEvent(e);
  if (!info && seqRow) SelectionAnchorRow = row;
}

void TAlignGrid::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (IsEmpty()) return;
  int32_t col = 0, row = 0;
  const bool inCell = CellAt(pos, col, row);
  if (!inCell && pos.y() >= 0 && pos.x() >= 0 && pos.x() < viewport()->width()) return;  // below the last row
  if ((e->buttons() == Qt::LeftButton) && RangeSelect && WholeColumnsSelected()) {
    // A drag along the header extends the column band from its anchor.
    const int32_t fixedW = [&] {
      int32_t w = 0;
      for (int32_t c = 0; c < FixedCols(); ++c) w += ColWidths(c);
      return w;
    }();
    if (pos.x() < fixedW && LeftCol() > FixedCols()) {
      SetLeftCol(LeftCol() - 1);
      col = LeftCol();
    } else if (pos.x() >= viewport()->width() && LeftCol() + VisibleColCount() <= SiteToCol(MaxSeqLength())) {
      SetLeftCol(LeftCol() + 1);
      col = std::min(LeftCol() + VisibleColCount() - 1, SiteToCol(MaxSeqLength()));
    } else if (!inCell) {
      return;
    }
    if (col >= FixedCols() && col <= SiteToCol(MaxSeqLength())) {
      const TGridRect s = Selection();
      SetSelection({std::min(SelectionAnchorCol, col), s.Top, std::max(SelectionAnchorCol, col), s.Bottom});
    }
    Refresh();
    return;
  }
  const TGridRect before = Selection();
  TKestDrawGrid::mouseMoveEvent(e);
  if (pos.x() < ColWidths(0)) {
    SetSelection(before);
    viewport()->update();
  }
}

// ---- keys ----

void TAlignGrid::keyPressEvent(QKeyEvent* e) {
  if (OnKeyDown) OnKeyDown(e);
  if (IsEmpty() && !(e->modifiers() & Qt::ControlModifier && e->key() == Qt::Key_V)) return;
  // Typed characters (upper case comes with Shift) go to the key-press rules.
  const QString text = e->text();
  if (!text.isEmpty() && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    KeyPress(text);
  else if (!KeyDown(e))
    TKestDrawGrid::keyPressEvent(e);
  Refresh();
}

bool TAlignGrid::KeyDown(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods =
      e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int key = e->key();
  if (mods == Qt::AltModifier) {
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      if (AlignEnabled && !AnyRowSelected()) MoveBlock(key == Qt::Key_Left ? -1 : 1);
      return true;
    }
    if (key == Qt::Key_Up) {
      MoveSelectedRowsUp();
      return true;
    }
    if (key == Qt::Key_Down) {
      MoveSelectedRowsDown();
      return true;
    }
    TKestDrawGrid::keyPressEvent(e);
    return true;
  }
  if (mods & Qt::ShiftModifier) {
    TKestDrawGrid::keyPressEvent(e);
    return true;
  }
  if (mods == Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_Z:
        Undo();
        return true;
      case Qt::Key_C:
        CopyToClipboard();
        return true;
      case Qt::Key_X:
        CutToClipboard();
        return true;
      case Qt::Key_V:
        PasteFromClipboard();
        return true;
      case Qt::Key_A:
        SelectAll();
        return true;
      case Qt::Key_Delete:
        DeleteGaps();
        return true;
      case Qt::Key_Left:
      case Qt::Key_Right:
        if (!WholeColumnsSelected()) break;
        PageColumns(key == Qt::Key_Right);
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
        if (!AnyRowSelected()) break;
        PageRows(key == Qt::Key_Down);
        return true;
      default:
        break;
    }
    TKestDrawGrid::keyPressEvent(e);
    return true;
  }
  if (mods != Qt::NoModifier) {
    TKestDrawGrid::keyPressEvent(e);
    return true;
  }
  const bool rows = AnyRowSelected();
  const bool cols = WholeColumnsSelected();
  switch (key) {
    case Qt::Key_Backspace:
      if (IsBlockSelected())
        TKestDrawGrid::keyPressEvent(e);
      else
        Backspace();
      return true;
    case Qt::Key_Escape:
      if (rows || IsBlockSelected()) CollapseSelection();
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (cols) {
        BandColumns(key == Qt::Key_Left ? -1 : 1);
      } else if (rows) {
        SetCol(key == Qt::Key_Left ? LeftCol() + VisibleColCount() - 1 : LeftCol());
        CollapseSelection();
      } else {
        TKestDrawGrid::keyPressEvent(e);
      }
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (rows) {
        BandRows(key == Qt::Key_Up ? -1 : 1);
      } else if (cols) {
        SetRow(key == Qt::Key_Up ? TopRow() + VisibleRowCount() - 1 : TopRow());
        CollapseSelection();
      } else {
        TKestDrawGrid::keyPressEvent(e);
      }
      return true;
    case Qt::Key_Delete:
      if (rows) {
        if (EditEnabled) DeleteSelection();
      } else if (!NameEditing()) {
        if (EditEnabled)
          DeleteSelection();
        else if (AlignEnabled)
          DeleteGaps();
      } else {
        TKestDrawGrid::keyPressEvent(e);
      }
      return true;
    default:
      return false;
  }
}

void TAlignGrid::KeyPress(const QString& text) {
  const char c = text.at(0).toLatin1();
  if (c == '-' || c == ' ') {
    if (AlignEnabled) {
      InsertGap();
      ScrollCurrentIntoView();
    }
    return;
  }
  if (!EditEnabled || c == 0) return;
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string& allowed = IsDNA() ? DNAChars : ProteinChars;
  if (allowed.find(up) == std::string::npos) return;
  ReplaceAtCursor(c);
}

void TAlignGrid::ReplaceAtCursor(char c) {
  const int32_t seq = CurrentSeq();
  const int32_t site = CurrentSite();
  TSequence* s = SequenceAt(seq);
  if (!s || site < 1 || site > s->GetSeqLength() + 1) return;
  if (site <= s->GetSeqLength()) {
    DeleteResidues(seq, site, 1);
    InsertResidues(seq, site, std::string(1, c));
    UndoList.Last()->Grouped = true;
  } else {
    InsertResidues(seq, site, std::string(1, c));
  }
  UpdateColCount();
  SetCol(std::min(Col() + 1, SiteToCol(SeqLength(seq) + 1)));
  CollapseSelection();
  ScrollCurrentIntoView();
  UpdateHeader(site);
}

void TAlignGrid::Backspace() {
  const int32_t seq = CurrentSeq();
  const int32_t left = CurrentSite() - 1;
  TSequence* s = SequenceAt(seq);
  if (!s || Col() <= FixedCols() || left > s->GetSeqLength()) return;
  if (!EditEnabled && !(AlignEnabled && s->GetSeqData()[static_cast<std::size_t>(left - 1)] == '-')) return;
  DetachOnChange();
  DeleteResidues(seq, left, 1);
  SetCol(Col() - 1);
  CollapseSelection();
  UpdateColCount();
  std::string header = HeaderString;
  header.resize(static_cast<std::size_t>(MaxSeqLength()), ' ');
  SetHeaderString(header);
  RestoreOnChange();
  if (UndoList.OnChange) UndoList.OnChange(CurrentSite());
}

bool TAlignGrid::MoveBlock(int32_t step) {
  const TGridRect sel = Selection();
  if (sel.Left < FixedCols()) return false;
  const int32_t first = sel.Left - FixedCols() + 1;
  const int32_t last = sel.Right - FixedCols() + 1;
  const int32_t top = std::max(sel.Top - FixedRows(), 0);
  const int32_t bottom = std::min(sel.Bottom - FixedRows(), NoOfSeqs() - 1);
  if (bottom < top) return false;
  // Room: the site the block moves into holds a gap in every selected row.
  const int32_t into = step < 0 ? first - 1 : last + 1;
  if (into < 1) return false;
  for (int32_t i = top; i <= bottom; ++i) {
    const std::string& d = SequenceAt(i)->GetSeqData();
    if (static_cast<int32_t>(d.size()) < into || d[static_cast<std::size_t>(into - 1)] != '-') return false;
  }
  bool grouped = false;
  for (int32_t i = top; i <= bottom; ++i) {
    DeleteResidues(i, into, 1);
    UndoList.Last()->Grouped = grouped;
    grouped = true;
    // The gap goes to the other side so that the sites after the block stay where they were.
    const int32_t at = step < 0 ? last : first;
    if (step > 0 || SeqLength(i) >= at) {
      InsertResidues(i, at, "-");
      UndoList.Last()->Grouped = true;
    }
  }
  UpdateColCount();
  SetSelection({sel.Left + step, sel.Top, sel.Right + step, sel.Bottom});
  SetCol(Col() + step);
  ScrollCurrentIntoView();
  UpdateHeader(std::min(first, into));
  return true;
}

void TAlignGrid::PageColumns(bool right) {
  const TGridRect s = Selection();
  const int32_t lastCol = SiteToCol(MaxSeqLength());
  const int32_t page = std::max(1, VisibleColCount());
  int32_t c;
  if (!right) {
    if (s.Left < FixedCols() + 1) return;
    c = std::max(s.Left - page, FixedCols());
  } else {
    if (s.Right >= lastCol) return;
    c = std::min(s.Right + page, lastCol);
  }
  SetCol(c);
  SelectColumn(c);
  // The view moves by whole pages until the column shows, keeping a page of sites in view.
  const int32_t maxLeft = std::max(FixedCols(), lastCol - page + 1);
  while (c < LeftCol() && LeftCol() > FixedCols()) SetLeftCol(std::max(FixedCols(), LeftCol() - page));
  while (c >= LeftCol() + page && LeftCol() < maxLeft) SetLeftCol(std::min(maxLeft, LeftCol() + page));
}

void TAlignGrid::PageRows(bool down) {
  const TGridRect s = Selection();
  const int32_t page = std::max(1, VisibleRowCount());
  int32_t r;
  if (!down) {
    if (s.Top < 2) return;
    r = std::max(s.Top - page, 1);
  } else {
    if (s.Bottom >= NoOfSeqs()) return;
    r = std::min(s.Bottom + page, NoOfSeqs());
  }
  SetRow(r);
  SelectRow(r - FixedRows());
  const int32_t maxTop = std::max(FixedRows(), NoOfSeqs() - page + 1);
  while (r < TopRow() && TopRow() > FixedRows()) SetTopRow(std::max(FixedRows(), TopRow() - page));
  while (r >= TopRow() + page && TopRow() < maxTop) SetTopRow(std::min(maxTop, TopRow() + page));
}

void TAlignGrid::BandColumns(int32_t step) {
  const TGridRect s = Selection();
  if (step < 0 ? s.Left < FixedCols() + 1 : s.Right >= SiteToCol(MaxSeqLength())) return;
  SetSelection({s.Left + step, s.Top, s.Right + step, s.Bottom});
  SetCol(Col() + step);
  if (Selection().Left < LeftCol()) SetLeftCol(Selection().Left);
  if (Selection().Right >= LeftCol() + VisibleColCount())
    SetLeftCol(Selection().Right - VisibleColCount() + 1);
}

void TAlignGrid::BandRows(int32_t step) {
  const TGridRect s = Selection();
  if (step < 0 ? s.Top < 2 : s.Bottom >= NoOfSeqs()) return;
  SetSelection({s.Left, s.Top + step, s.Right, s.Bottom + step});
  SetRow(Row() + step);
  SelectionAnchorRow = Selection().Top;
  if (Selection().Top < TopRow()) SetTopRow(Selection().Top);
  if (Selection().Bottom >= TopRow() + VisibleRowCount())
    SetTopRow(Selection().Bottom - VisibleRowCount() + 1);
}

}  // namespace kest
