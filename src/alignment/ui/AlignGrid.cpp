#include "alignment/ui/AlignGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>

#include "alignment/ScopeEnd.h"
#include "core/ResidueColors.h"
#include "core/ui/DrawingStylesQt.h"

namespace kest {

TAlignGrid::TAlignGrid(QWidget* parent) : TKestDrawGrid(parent), FNameEditor(new QLineEdit(viewport())) {
  SetGridState(this);
  SetHost(this);
  SetDefaultFont();
  FNameEditor->setFrame(false);
  FNameEditor->setMaxLength(kNameLimit);
  FNameEditor->setStyleSheet(QStringLiteral("background: white;"));
  FNameEditor->hide();
  FNameEditor->installEventFilter(this);
  connect(FNameEditor, &QLineEdit::returnPressed, this,
          [this] { FEditGroup ? FinishGroupEdit() : FinishNameEdit(); });
  AdjustCellSize();
  DefaultColWidth = TextWidth("W") + 2;
  Refresh();
}

TAlignGrid::~TAlignGrid() {
  // The header computation reads the rows; it ends while the grid is still whole.
  StopHeaderThread();
  SetHost(nullptr);
}

// ---- host ----

void TAlignGrid::GridRepaint() {
  Refresh();
}

void TAlignGrid::HeaderRowRepaint() {
  viewport()->update(QRect(0, 0, viewport()->width(), DefaultRowHeight));
}

int32_t TAlignGrid::TextWidth(const std::string& s) const {
  return fontMetrics().horizontalAdvance(QString::fromStdString(s));
}

int32_t TAlignGrid::TextHeight() const {
  return fontMetrics().height();
}

void TAlignGrid::showEvent(QShowEvent* e) {
  TKestDrawGrid::showEvent(e);
  if (FShown) return;
  FShown = true;
  // Rows loaded before the first showing sized the name column for a grid without its width yet: it is
  // sized again as the grid takes its width, until it is first drawn.
  FRefitNameColumn = NameColumnSized;
}

void TAlignGrid::resizeEvent(QResizeEvent* e) {
  TKestDrawGrid::resizeEvent(e);
  if (FRefitNameColumn && !IsEmpty()) {
    NameColumnSized = false;
    AdjustNameColumnWidth();
    Refresh();
  }
}

int32_t TAlignGrid::ClientWidth() const {
  return viewport()->width();
}

int32_t TAlignGrid::ClientHeight() const {
  return viewport()->height();
}

int32_t TAlignGrid::ScrollBarWidth() const {
  return style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TAlignGrid::ProcessMessages() {
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TAlignGrid::ClipboardHasText() const {
  return !QApplication::clipboard()->text().isEmpty();
}

std::string TAlignGrid::ClipboardText() const {
  return QApplication::clipboard()->text().toStdString();
}

void TAlignGrid::SetClipboardText(const std::string& text) {
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

void TAlignGrid::NameEditorCommand(const char* command) {
  const std::string c = command;
  if (c == "undo")
    FNameEditor->undo();
  else if (c == "copy")
    FNameEditor->copy();
  else if (c == "cut")
    FNameEditor->cut();
  else if (c == "paste")
    FNameEditor->paste();
}

// ---- input ----

void TAlignGrid::RowDragged(int32_t from, int32_t to) {
  RowMoved(false, from, to);
}

void TAlignGrid::AnchorSet(int32_t col, int32_t row) {
  SelectionAnchorCol = col;
  SelectionAnchorRow = row;
}

void TAlignGrid::CellDoubleClicked(int32_t col, int32_t row) {
  if (row < FixedRows()) return;
  if (IsNameColumn(col))
    EditSequenceName(row - FixedRows());
  else if (IsGroupColumn(col))
    EditGroupName(row - FixedRows());
}

// ---- name editor ----

void TAlignGrid::EditSequenceName(int32_t i) {
  OpenEditor(i, false);
}

void TAlignGrid::EditGroupName(int32_t i) {
  OpenEditor(i, true);
}

void TAlignGrid::OpenEditor(int32_t i, bool group) {
  if (!EditEnabled || !SequenceAt(i)) return;
  CollapseSelection();
  int32_t col = 0;
  while (col < FixedCols() && !(group ? IsGroupColumn(col) : IsNameColumn(col))) ++col;
  if (col >= FixedCols()) return;
  const int32_t row = i + FixedRows();
  if (row < TopRow() || row >= TopRow() + VisibleRowCount()) SetTopRow(row);
  Refresh();
  const QRect r = CellRect(col, row);
  if (r.isEmpty()) return;
  FEditRow = i;
  FEditGroup = group;
  FNameEditor->setGeometry(r.left(), r.top(), r.width(), DefaultRowHeight + 6);
  FNameEditor->setText(QString::fromStdString(group ? SequenceAt(i)->GroupName : SequenceAt(i)->SeqName));
  FNameEditor->show();
  FNameEditor->setFocus();
}

void TAlignGrid::CloseEditor() {
  FNameEditor->hide();
  SetCol(LeftCol());
  setFocus();
  Refresh();
}

// A refused name or group keeps its editor open, the 1-based pos (if any) selected.
void TAlignGrid::CloseOrReopenEditor(bool accepted, int32_t pos) {
  if (accepted) {
    CloseEditor();
    return;
  }
  FNameEditor->show();
  FNameEditor->setEnabled(true);
  FNameEditor->setFocus();
  if (pos > 0) FNameEditor->setSelection(pos - 1, 1);
}

void TAlignGrid::FinishNameEdit() {
  if (FFinishing || !FNameEditor->isVisible()) return;
  FFinishing = true;
  try {
    int32_t pos = 0;
    const bool accepted = FinishNameEditText(FEditRow, FNameEditor->text().toStdString(), pos);
    CloseOrReopenEditor(accepted, pos);
  } catch (...) {
    // A failed rename leaves the name as it was.
  }
  FFinishing = false;
}

void TAlignGrid::FinishGroupEdit() {
  if (FFinishing || !FNameEditor->isVisible()) return;
  FFinishing = true;
  const TScopeEnd end([this] { FFinishing = false; });
  int32_t pos = 0;
  const bool accepted = FinishGroupEditText(FEditRow, FNameEditor->text().toStdString(), pos);
  CloseOrReopenEditor(accepted, pos);
}

bool TAlignGrid::eventFilter(QObject* watched, QEvent* e) {
  if (watched == FNameEditor && e->type() == QEvent::FocusOut && FNameEditor->isVisible()) {
    if (FEditGroup)
      FinishGroupEdit();
    else
      FinishNameEdit();
  }
  return TKestDrawGrid::eventFilter(watched, e);
}

}  // namespace kest
