#pragma once
// The alignment grid control: the engine's rows, editing and header on a draw grid, with the hidden name
// editor over a name or group cell, the system clipboard and a plain cell painting.
#include <QLineEdit>

#include "alignment/AlignGridCore.h"
#include "alignment/ui/DrawGrid.h"

namespace kest {

class TAlignGrid : public TKestDrawGrid, public TAlignGridCore, private IAlignGridHost {
  Q_OBJECT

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

 protected:
  void DrawCell(QPainter& p, int32_t col, int32_t row, const QRect& r) override;
  void BeforePaint() override { RebuildSiteCountsIfChanged(); }
  void RowDragged(int32_t from, int32_t to) override;
  void CellDoubleClicked(int32_t col, int32_t row) override;
  void AnchorSet(int32_t col, int32_t row) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void OpenEditor(int32_t i, bool group);
  void CloseEditor();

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
  void ProcessMessages() override;
  bool ClipboardHasText() const override;
  std::string ClipboardText() const override;
  void SetClipboardText(const std::string& text) override;
  bool NameEditorFocused() const override { return FNameEditor->hasFocus(); }
  void NameEditorCommand(const char* command) override;

  QLineEdit* FNameEditor;
  int32_t FEditRow = -1;
  bool FEditGroup = false;
  bool FFinishing = false;
};

}  // namespace kest
