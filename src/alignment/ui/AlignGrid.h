#pragma once
// The alignment grid control: the engine's rows, editing and header on a draw grid, with the hidden name
// editor over a name or group cell, the system clipboard and a plain cell painting.
#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <functional>

#include "alignment/AlignGridCore.h"
#include "alignment/ui/DrawGrid.h"

namespace kest {

class TAlignGrid : public TKestDrawGrid, public TAlignGridCore, private IAlignGridHost {
  Q_OBJECT
  // The look a window keeps between runs (the component-state store).
  Q_PROPERTY(int FixedRowStyle READ FixedRowStyleValue WRITE SetFixedRowStyleValue)
  Q_PROPERTY(bool ShowFixedRow READ ShowFixedRow WRITE SetShowFixedRow)
  Q_PROPERTY(bool ForceAlignment MEMBER ForceAlignment)
  Q_PROPERTY(bool ShowColor MEMBER ShowColor)
  Q_PROPERTY(bool ShowBGColor MEMBER ShowBGColor)
  Q_PROPERTY(bool HighlightSearchBox MEMBER HighlightSearchBox)
  Q_PROPERTY(bool ShowLabels MEMBER ShowLabels)
  Q_PROPERTY(QColor SearchHitColor READ SearchHitColor WRITE SetSearchHitColor)
  Q_PROPERTY(QColor SearchHitFontColor READ SearchHitFontColor WRITE SetSearchHitFontColor)
  Q_PROPERTY(QFont GridFont READ font WRITE SetGridFont)

 public:
  explicit TAlignGrid(QWidget* parent = nullptr);
  ~TAlignGrid() override;

  QLineEdit* NameEditor() const { return FNameEditor; }
  // Open the name editor over the name or the group cell of 0-based row i.
  void EditSequenceName(int32_t i);
  void EditGroupName(int32_t i);
  void FinishNameEdit();
  void FinishGroupEdit();
  bool NameEditing() const { return FNameEditor->isVisible(); }

  // The grid's font: "Open Sans", size 8, black.
  void SetDefaultFont();
  // "dna" for nucleotide (or coding) rows, else "protein".
  std::string DataTypeText() const;
  int32_t ColumnIndexToCol(int32_t index) const { return index + Columns.VisibleCount() - 1; }
  // The selection spans every data column and encloses grid row row.
  bool IsRowSelected(int32_t row) const;
  // Reorders the rows by name, ascending (1) or descending (2), and marks the name column.
  void SortByName(int32_t direction);
  // Runs before any other handling of a mouse press or a key press, when set.
  std::function<void()> OnInput;
  std::function<void(QKeyEvent*)> OnKeyDown;
  // Each name is followed by its row's label (SeqId) when that is set.
  bool ShowLabels = false;
  // A selected residue inside a motif match, with HighlightSearchBox on: background PaintLimitA and ink
  // PaintLimitB, both colour values of the grid's own.
  QColor SearchHitColor() const;
  void SetSearchHitColor(const QColor& c);
  QColor SearchHitFontColor() const;
  void SetSearchHitFontColor(const QColor& c);
  int FixedRowStyleValue() const { return static_cast<int>(FixedRowStyle); }
  void SetFixedRowStyleValue(int v);
  // The font, with cell sizes following it.
  void SetGridFont(const QFont& f);
  // Ctrl and a click on a residue: its site mark is set, or cleared when it was there.
  void CtrlClick(int32_t col, int32_t row);

 protected:
  void DrawCell(QPainter& p, int32_t col, int32_t row, const QRect& r) override;
  // Painting only reads: what it needs settled is settled here.
  void BeforePaint() override;
  void RowDragged(int32_t from, int32_t to) override;
  void CellDoubleClicked(int32_t col, int32_t row) override;
  void AnchorSet(int32_t col, int32_t row) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void OpenEditor(int32_t i, bool group);
  void CloseEditor();
  void CloseOrReopenEditor(bool accepted, int32_t pos);
  // Input helpers (AlignGridInput.cpp).
  bool WholeColumnsSelected() const;
  bool KeyDown(QKeyEvent* e);
  void KeyPress(const QString& text);
  bool MoveBlock(int32_t step);
  void PageColumns(bool right);
  void PageRows(bool down);
  void BandColumns(int32_t step);
  void BandRows(int32_t step);
  void Backspace();
  void ReplaceAtCursor(char c);
  // Painting helpers (AlignGridPaint.cpp).
  void DrawHeaderCell(QPainter& p, int32_t col, const QRect& r);
  void DrawLabelCell(QPainter& p, int32_t col, int32_t row, const QRect& r);
  void DrawResidueCell(QPainter& p, int32_t col, int32_t row, const QRect& r);
  void DrawSortMark(QPainter& p, const TCol& c, const QRect& r);

  // IAlignGridHost
  void GridRepaint() override;
  void HeaderRowRepaint() override;
  int32_t TextWidth(const std::string& s) const override;
  int32_t TextHeight() const override;
  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;
  int32_t ScrollBarWidth() const override;
  bool GridVisible() const override { return isVisible(); }
  void GridTakeFocus() override { setFocus(); }
  void GridSetEnabled(bool enabled) override { setEnabled(enabled); }
  void ProcessMessages() override;
  bool ClipboardHasText() const override;
  std::string ClipboardText() const override;
  void SetClipboardText(const std::string& text) override;
  bool NameEditorFocused() const override { return FNameEditor->hasFocus(); }
  void NameEditorCommand(const char* command) override;

  QLineEdit* FNameEditor;
  int32_t FEditRow = -1;
  bool FEditGroup = false;
  bool FShown = false;
  bool FRefitNameColumn = false;
  bool FFinishing = false;
};

}  // namespace kest
