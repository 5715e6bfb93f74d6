#pragma once
// The scroll box of a tree display control: the visible part of the picture is drawn into a backing image
// through the bitmap renderer (so that the time-label overlap test can read it), the focus mark last.
// Mouse and keys go to the control's hit tests and focus rules; names and branch values are edited in
// place in a child line editor; the whole picture prints on one page or many and goes to the clipboard.
#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "treedraw/TreeCustomControl.h"
#include "treedraw/VirtualScrollBox.h"

class QLineEdit;
class QPrinter;

namespace kest {

class TTreePictureWidget : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TTreePictureWidget(TTreeCustomControl& control, QWidget* parent = nullptr);
  ~TTreePictureWidget() override;
  // Takes the picture's new size and draws it again.
  void Refresh();
  const QImage& BackingImage() const { return FImage; }
  TTreeCustomControl& Control() { return FControl; }
  // The edit box's drag cursor now shown: 6 or 7, 0 for none.
  int DragCursorShown() const;
  const QCursor& DragCursorImage(int n) const { return FDragCursors[n == 7 ? 1 : 0]; }

  // Scrolling in picture pixels (the scroll box's rules: clamps and scaled bars).
  TVirtualScrollBox& ScrollBox() { return FScroll; }
  void ScrollTo(int x, int y);
  bool AllowArrowKeys = true;
  // The picture follows the mouse dragged with the left button where the press hit nothing.
  bool AllowMouseDrag = false;

  // In-place editing of the focused name or branch value.
  QLineEdit* Editor();
  bool EditorVisible() const;
  void ShowNameEditor();
  void ShowValueEditor();
  // Focuses tip n's name and opens the editor on it (the explorer's rename command).
  void EditNodeName(int n);
  // Hides a visible editor, which commits its text.
  void HideEditor();

  // Printing at printer resolution: the picture cut into overlapping pages, or shrunk onto one page.
  // False when the printer cannot be opened; the 2 GB message is raised before anything is printed.
  bool PrintTree(QPrinter& printer);
  bool PrintTreeOnOnePage(QPrinter& printer);
  // The print dialog, then one of the two.
  void Print(bool onePage);
  void PageSetup();
  // The editor's selection as text while it has the focus, else the picture as PNG and SVG.
  bool CopyToClipboard();

  // Fired by a double click that opens no editor.
  std::function<void()> OnDblClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Render();
  void SyncControl();
  void SyncBars();
  void PlaceEditor(bool forValue);
  void EditorTextChanged();
  bool PrintPicture(QPrinter& printer, bool onePage);
  TTreeCustomControl& FControl;
  TVirtualScrollBox FScroll;
  QImage FImage;
  bool FDirty = true;
  bool FSyncingBars = false;
  QLineEdit* FEditor = nullptr;
  bool FEditorForValue = false;
  bool FCommitting = false;
  std::string FOpenText;
  TTreeCustomControl::TEditorPlace FEditorPlace;
  std::unique_ptr<QPrinter> FPrinter;
  bool FDragScrolling = false;
  QPoint FDragFrom;
  // The edit box's two drag cursors (refused place, valid drop target), built when a drag starts.
  QCursor FDragCursors[2];
  bool FClusterDragShown = false;
  QPoint FPressAt;
};

}  // namespace kest
