// The explorer grid's mouse beyond clicks: resizing and hiding the names and group columns at their
// borders, dragging a taxon's row to another place, and the delayed hint over a row.
#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include "core/KestConsts.h"
#include "core/UIServices.h"
#include "core/ui/QtText.h"
#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"
#include "explorers/ui/SeqDataExplorer.h"

namespace kest {

// Turns pointer activity over the grid into column resizing, row dragging and hints. A press
// either starts a column resize, kept in the view state, or records a candidate row in
// FDragFromRow; moves then widen the column, scroll the dragged row into view or prepare the hint
// text, and the release ends the resize or commits the move. FMousePos, FHintRow and FHintText
// carry the last position from the mouse handlers to the hint timer, which checks them again
// before it shows anything. Grid rows count from 1 below the header, while taxa and sites count
// from 0.
std::size_t TV_SeqDataExplorer::LeadSlot(int32_t col) const {
  const TCol* c = FColumns.GetVisibleItem(col);
  return c && c->Caption == "Name" ? 0 : 1;
}

int32_t TV_SeqDataExplorer::LeadBorderAt(int32_t x) const {
  std::vector<int32_t> widths;
  for (int32_t c = 0; c < LeadCount(); ++c) widths.push_back(ColumnWidth(c));
  return LeadColumnBorderAt(widths, x);
}

// Relies on the split cursor that GridMouseMove sets over a border, so a resize starts only where
// the user has seen that cursor. Returns true only when a resize starts; a recorded drag candidate
// still returns false.
bool TV_SeqDataExplorer::GridMousePress(const QPoint& pos, Qt::MouseButton button) {
  FMousePos = pos;
  if (button == Qt::LeftButton && Grid()->cursor().shape() == Qt::SplitHCursor) {
    const int32_t border = LeadBorderAt(pos.x());
    if (border >= 0) {
      VS->ColResizing = true;
      VS->ResizeCol = border;
      return true;
    }
  }
  const auto [col, row] = GridCellAt(pos);
  const QRect cell = GridCellRect(col, row);
  // A press on a check box or at a column border never drags its row.
  const bool onCheckBox = col >= 0 && LeadSlot(col) == 0 && pos.x() - cell.left() <= CheckBoxSize() + 5;
  // The -1 branch also clears a candidate left from an earlier press.
  FDragFromRow = button == Qt::LeftButton && row >= 1 && col >= 0 && col < LeadCount() && !onCheckBox &&
                         LeadBorderAt(pos.x()) < 0
                     ? row
                     : -1;
  return false;
}

void TV_SeqDataExplorer::GridMouseMove(const QPoint& pos, Qt::MouseButtons buttons) {
  if (FClosing) return;
  FMousePos = pos;
  if (VS->ColResizing) {
    int32_t x = pos.x();
    // Taking off the columns to the left turns the pointer position into a width: with a first
    // column of 120, dragging the second one's border to 200 makes it 80 wide.
    for (int32_t c = 0; c < VS->ResizeCol; ++c) x -= ColumnWidth(c);
    if (x > CheckBoxSize()) {
      const std::size_t slot = LeadSlot(VS->ResizeCol);
      FLeadWidths[slot] = x;
      FLeadWidthsSet[slot] = true;
      UpdateScrollBars(false);
      Grid()->update();
      return;
    }
    // Narrower than its check box: the column goes, if the user agrees.
    VS->ColResizing = false;
    // ColResizing is already off before the question opens, so moves that arrive while the dialog
    // runs don't resize or ask again.
    Grid()->unsetCursor();
    const bool names = LeadSlot(VS->ResizeCol) == 0;
    const std::string question =
        std::string("Hide column ") + (names ? "Sequence Names" : "Group Names") + "?";
    if (UI().MessageDlg("Confirm", question, mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes)
      Action(names ? "ActionDispTaxaNames" : "ActionDispGroupNames")->trigger();
    Grid()->update();
    return;
  }
  if (FDragFromRow < 0 && LeadBorderAt(pos.x()) >= 0)
    Grid()->setCursor(Qt::SplitHCursor);
  else if (Grid()->cursor().shape() == Qt::SplitHCursor)
    Grid()->unsetCursor();

  const auto [col, row] = GridCellAt(pos);
  QString text;
  if (col >= 0 && row >= 1) {
    if (col < LeadCount()) {
      // A name or group the column cuts off shows whole.
      const QString shown = LeadCellText(col, row);
      const int indent = LeadSlot(col) == 0 ? CheckBoxSize() + 3 : 1;
      // Only the space right of the indent holds text: with a check box of 13, a name column 100
      // wide gives a hint to names wider than 84.
      if (Grid()->fontMetrics().horizontalAdvance(shown) > ColumnWidth(col) - indent) text = shown;
    } else if (D->NoOfSearchResults() > 0) {
      if (const TSearchResult* r = SearchResultAt(row - 1, col - LeadCount())) text = Q(SearchResultHint(*r));
    }
  }
  // The timer restarts on a change of row, not on each move. FHintRow still holds the previous row
  // here, which RowDragScroll compares with the new one, so it is updated last.
  if (row != FHintRow) {
    FHintTimer->start();
    if (FDragFromRow >= 1 && (buttons & Qt::LeftButton) && row >= 1 && FHintRow >= 1) {
      QScrollBar* bar = FVertScrollbar;
      bar->setValue(
          RowDragScroll(FHintRow, row, bar->value(), FM.VisibleRows, bar->minimum(), bar->maximum()));
    }
    FHintRow = row;
  }
  if (text != FHintText && FHintWin) FHintWin->hide();
  FHintText = text;
}

bool TV_SeqDataExplorer::GridMouseRelease(const QPoint& pos, Qt::MouseButton button) {
  FMousePos = pos;
  // The candidate is taken and cleared before any return, so a later release can't reuse it.
  const int32_t from = FDragFromRow;
  FDragFromRow = -1;
  if (VS->ColResizing) {
    VS->ColResizing = false;
    Grid()->update();
    return true;
  }
  const int32_t row = GridCellAt(pos).second;
  if (button != Qt::LeftButton || from < 1 || row < 1 || row == from) return false;
  DataGridColRowMoved(from, row);
  VS->FirstSelectedRow = VS->LastSelectedRow = row;
  Grid()->update();
  return true;
}

// With the text empty, a pending timer shows nothing; with the row at -1, coming back to the same
// row counts as a change and restarts the delay.
void TV_SeqDataExplorer::GridMouseLeave() {
  FHintText.clear();
  FHintRow = -1;
  if (FHintWin) FHintWin->hide();
}

// Both positions are grid rows from 1 to the number of displayed taxa; anything else, or a move
// onto itself, changes nothing. The search results are moved too, because they refer to taxa by
// row.
void TV_SeqDataExplorer::DataGridColRowMoved(int32_t from, int32_t to) {
  const int32_t rows = D->DispTaxaList->Count();
  if (from == to || from < 1 || to < 1 || from > rows || to > rows) return;
  D->MoveSearchResultRows(from, to);
  D->OtuInfos->Move(D->DispTaxaList->GetValue(from - 1), D->DispTaxaList->GetValue(to - 1));
  TaxaOrderChanged();
}

void TV_SeqDataExplorer::HintTimerTimer() {
  if (FHintText.isEmpty()) return;
  // The pointer may have gone to another row, for instance by scrolling, since the text was set.
  if (GridCellAt(FMousePos).second == FHintRow) {
    if (!FHintWin) {
      FHintWin = new QLabel(this, Qt::ToolTip);
      FHintWin->setObjectName("HintWin");
      FHintWin->setStyleSheet("QLabel { background: #FFFFE1; border: 1px solid black; }");
    }
    FHintWin->setText(FHintText);
    const QPoint at = Grid()->mapToGlobal(FMousePos);
    FHintWin->setGeometry(at.x() + 10, at.y() + 10, 10 + FHintWin->fontMetrics().horizontalAdvance(FHintText),
                          15);
    FHintWin->show();
  }
  FHintTimer->stop();
  FHintRelease->start();
}

// Takes a taxon row and a site, both from 0. The end is exclusive: a hit with StartSite 10 and
// EndSite 13 covers sites 10, 11 and 12. Where hits overlap, the first in the list wins.
const TSearchResult* TV_SeqDataExplorer::SearchResultAt(int32_t row, int32_t site) const {
  if (!D->DispTaxaList || row < 0 || row >= D->DispTaxaList->Count()) return nullptr;
  for (int32_t i = 0; i < D->NoOfSearchResults(); ++i) {
    const TSearchResult* r = D->GetSearchResult(i);
    if (r->TaxonIndex == row && r->StartSite <= site && site < r->EndSite) return r;
  }
  return nullptr;
}

QString TV_SeqDataExplorer::CellHint(int32_t col, int32_t row) const {
  // A FASTA name is the first word of its title: the name cell shows the whole title.
  if (col < LeadCount() && FColumns.GetVisibleItem(col) == FColumns.GetItems(0) && row > 0 &&
      D->DispTaxaList && row <= D->DispTaxaList->Count()) {
    const TOtuInfo* o = D->OtuInfos->GetInfo(D->DispTaxaList->GetValue(row - 1));
    return o && !o->Title.empty() && o->Title != o->Name ? Q(o->Title) : QString();
  }
  const int32_t site = col - LeadCount();
  // Codon hints need coding nucleotide data shown untranslated, and a site that has one of the
  // three codon positions.
  if (!(D->IsNuc && D->IsCoding) || VS->IsTranslated || site < 0 || site >= D->NoOfSites) return {};
  if (row < 1 && !VS->UseIdenticalSymbol) return {};
  if (!D->SiteHasAttr(site, saFirstPos) && !D->SiteHasAttr(site, saSecondPos) &&
      !D->SiteHasAttr(site, saThirdPos))
    return {};
  // The header row, let through only with UseIdenticalSymbol, shows the codon of the first taxon,
  // as row 1 does.
  return Q(D->GetCodonText(row > 0 ? row - 1 : 0, site));
}

}  // namespace kest
