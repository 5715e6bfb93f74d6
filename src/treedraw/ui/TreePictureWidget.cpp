/*
 * Shows a tree control's picture in a scroll area and turns mouse, keys, label editing and
 * printing into calls on the control. FScroll holds the scroll position; SyncControl copies it to
 * the control and SyncBars to Qt's bars. Drawing goes into a cached image: a change sets FDirty,
 * and the next paint event renders again. Hit tests take viewport coordinates, so the control must
 * know the current scroll position before they run. One line editor serves names and values, and
 * hiding it commits its text.
 */
#include "treedraw/ui/TreePictureWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <cstdlib>
#include <memory>

#include "core/ui/DrawingStylesQt.h"
#include "treedraw/TreeCustomControl.h"
#include "treedraw/TreeEditBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreeQtCanvas.h"
#include "treedraw/ui/TreeQtRenderers.h"

namespace kest {

TTreePictureWidget::TTreePictureWidget(TTreeCustomControl& control, QWidget* parent)
    : QAbstractScrollArea(parent), FControl(control) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  // Marks the cached image stale without drawing, so several changes before the next paint event
  // cost one rendering.
  FControl.OnInvalidate = [this] {
    FDirty = true;
    viewport()->update();
  };
  FControl.OnScrollRequest = [this](int x, int y) { ScrollTo(x, y); };
  FControl.OnHideEditor = [this] { HideEditor(); };
  // The editor sits at fixed viewport coordinates and would stay behind when the picture moves, so
  // a scroll closes it first, which commits its text.
  FScroll.OnScroll = [this] {
    HideEditor();
    SyncControl();
    FDirty = true;
    viewport()->update();
  };
  Refresh();
}

// The hooks capture this widget, so they must be gone before it is. The control has to outlive the
// widget, as it is still written to here.
TTreePictureWidget::~TTreePictureWidget() {
  FControl.OnInvalidate = nullptr;
  FControl.PixelDrawnAt = nullptr;
  FControl.OnScrollRequest = nullptr;
  FControl.OnHideEditor = nullptr;
}

// Must run after a scroll or resize and before hit tests, editor placement or drawing. At scroll
// position 100, 50 an 800 by 600 viewport gives the visible rectangle 100, 50, 900, 650.
void TTreePictureWidget::SyncControl() {
  const QSize view = viewport()->size();
  FControl.SetScrollPos(FScroll.X(), FScroll.Y());
  FControl.SetVisibleRect(
      {FScroll.X(), FScroll.Y(), FScroll.X() + view.width(), FScroll.Y() + view.height()});
}

void TTreePictureWidget::SyncBars() {
  // Changing a bar's range or value makes Qt call scrollContentsBy, which would feed half-updated
  // bars back into FScroll; the flag blocks that.
  FSyncingBars = true;
  for (const bool h : {true, false}) {
    QScrollBar* bar = h ? horizontalScrollBar() : verticalScrollBar();
    const TScrollBarValues v = h ? FScroll.HorzBar() : FScroll.VertBar();
    // The last position is the one that shows the final page: range 2000 and page 800 give 0 to
    // 1200. A picture smaller than the page gives 0 to 0.
    bar->setRange(0, std::max(0, v.Range - v.Page));
    bar->setPageStep(std::max(1, v.Page));
    bar->setSingleStep(std::max(1, static_cast<int>(FScroll.LineStep * FScroll.Scale())));
    bar->setValue(v.Position);
  }
  FSyncingBars = false;
}

// To be called when the picture's size or the viewport's changes. The client size is set before
// the scroll values, and the bars and the control are synchronized last, from the updated FScroll.
void TTreePictureWidget::Refresh() {
  const QSize view = viewport()->size();
  FScroll.SetClientSize(view.width(), view.height());
  FScroll.SetScrollValues(FScroll.X(), FScroll.Y(), FControl.PictureWidth * 4, FControl.PictureHeight * 4);
  FScroll.UpdateScrollBars();
  SyncBars();
  SyncControl();
  FDirty = true;
  viewport()->update();
}

void TTreePictureWidget::ScrollTo(int x, int y) {
  FScroll.ScrollTo(x, y);
  FScroll.UpdateScrollBars();
  SyncBars();
  SyncControl();
  FDirty = true;
  viewport()->update();
}

// Draws the visible part into the cached image, which is made anew when the viewport's size has
// changed. FDirty is cleared last, so an invalidation raised by the drawing itself does not cause
// another rendering.
void TTreePictureWidget::Render() {
  const QSize view = viewport()->size();
  FControl.ScreenScale = ScreenScaleFactor();
  if (FImage.size() != view) FImage = QImage(view, QImage::Format_ARGB32_Premultiplied);
  FImage.fill(Qt::white);
  SyncControl();
  QPainter painter(&FImage);
  DrawWithPainter(FControl, painter, &FImage, [this] { FControl.PaintTree(); });
  FDirty = false;
}

void TTreePictureWidget::paintEvent(QPaintEvent*) {
  // A window that is merely uncovered is repainted from the cached image without drawing the tree.
  if (FDirty || FImage.size() != viewport()->size()) Render();
  QPainter p(viewport());
  p.drawImage(0, 0, FImage);
}

void TTreePictureWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Refresh();
}

void TTreePictureWidget::scrollContentsBy(int, int) {
  // The distances passed in are ignored: both bars are read in full, so FScroll follows their
  // actual values.
  if (FSyncingBars) return;
  // The bars carry scaled values; the scroll box turns them back into picture pixels.
  FScroll.ScrollMessage(true, scPosition, horizontalScrollBar()->value());
  FScroll.ScrollMessage(false, scPosition, verticalScrollBar()->value());
  FDirty = true;
  viewport()->update();
}

// ---- Mouse and keys ----

namespace {

// Null also for an edit box with editing switched off; the callers then treat the control as a
// plain display.
TTreeEditBox* EditingBox(TTreeCustomControl& c) {
  auto* box = dynamic_cast<TTreeEditBox*>(&c);
  return box && box->EditEnabled ? box : nullptr;
}

// The dragged branch in red (refused place) or aqua (drop target) over the cluster's lines in grey, cropped
// to the drawing; the hot spot is the branch's upper end.
QCursor DragCursorFor(const TTreeEditBox::TDragImage& image, const QColor& branch) {
  // A branch may run in either direction, so the corners are put in order before boxes are united.
  QRect box(QPoint(image.HotSpot.X, image.HotSpot.Y), QPoint(image.BranchEnd.X, image.BranchEnd.Y));
  box = box.normalized();
  for (const auto& [a, b] : image.Cluster)
    box = box.united(QRect(QPoint(a.X, a.Y), QPoint(b.X, b.Y)).normalized());
  // Leaves room for the 2-pixel pen and keeps a straight horizontal or vertical branch from being
  // cut at the edge.
  box.adjust(-2, -2, 2, 2);
  // Cursors far larger than the screen's own are cut down to the part around the hot spot.
  box = box.intersected(QRect(image.HotSpot.X - 2, image.HotSpot.Y - 128, 256, 256));
  QPixmap pixmap(box.size());
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.translate(-box.topLeft());
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  for (const auto& [a, b] : image.Cluster) p.drawLine(a.X, a.Y, b.X, b.Y);
  p.setPen(QPen(branch, 2));
  p.drawLine(image.HotSpot.X, image.HotSpot.Y, image.BranchEnd.X, image.BranchEnd.Y);
  p.end();
  // The hot spot is relative to the cropped box. With the hot spot at 300, 200 and a box from 290,
  // 150 the crop starts at 298, 72, so the pixmap begins at 298, 150 and the hot spot in it is 2,
  // 50.
  return QCursor(pixmap, image.HotSpot.X - box.left(), image.HotSpot.Y - box.top());
}

bool ModifierHeld(const QMouseEvent* e) {
  return (e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) != 0;
}

}  // namespace

void TTreePictureWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const int x = event->position().toPoint().x(), y = event->position().toPoint().y();
  SyncControl();
  if (TTreeEditBox* box = EditingBox(FControl)) {
    // A click while the editor is open only closes it and commits the text; it selects nothing and
    // starts no drag.
    if (EditorVisible()) {
      HideEditor();
      return;
    }
    box->EditMouseDown(x, y, ModifierHeld(event));
    TTreeEditBox::TDragImage image;
    FClusterDragShown = false;
    FPressAt = QPoint(x, y);
    // Both cursors are made once, at the press, from the branch as it stands then; moves only
    // choose between them.
    if (box->Dragging() && box->GetDragImage(image)) {
      FDragCursors[0] = DragCursorFor(image, Qt::red);
      FDragCursors[1] = DragCursorFor(image, Qt::cyan);
    }
  } else if (!FControl.FocusOnNodeAtPoint(x, y) &&
             !(FControl.EditValuesAllowed && FControl.BranchValueHitTest(x, y)) &&
             !FControl.FocusOnBranchAtPoint(x, y)) {
    // The tests stop at the first hit: node, branch value if values may be edited, branch, and the
    // name last.
    FControl.NameHitTest(x, y);
  }
  if (FControl.FocusIndex > 0) setFocus();
  // A drag scrolls the picture only when the press left nothing focused; otherwise it belongs to
  // the focused item.
  FDragScrolling = AllowMouseDrag && FControl.FocusIndex == 0;
  FDragFrom = QPoint(x, y);
  FDirty = true;
  viewport()->update();
}

void TTreePictureWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (FDragScrolling && (event->buttons() & Qt::LeftButton)) {
    // The picture follows the mouse: from 100, 100 to 90, 100 it scrolls by 10, 0. The control's
    // position and the repaint come from the OnScroll handler, and resetting FDragFrom makes the
    // next move count only its own distance.
    FScroll.ScrollBy(FDragFrom.x() - p.x(), FDragFrom.y() - p.y());
    FDragFrom = p;
    SyncBars();
    return;
  }
  if (TTreeEditBox* box = EditingBox(FControl); box && (event->buttons() & Qt::LeftButton)) {
    box->EditMouseMove(p.x(), p.y());
    // The drag shows once the mouse has moved 4 units.
    if (box->DragCursor() != 0 &&
        (std::abs(p.x() - FPressAt.x()) >= 4 || std::abs(p.y() - FPressAt.y()) >= 4))
      FClusterDragShown = true;
    // Once the drag has been shown, moving back near the press point does not hide it; only a drag
    // cursor of 0 does.
    if (FClusterDragShown && box->DragCursor() != 0)
      viewport()->setCursor(DragCursorImage(box->DragCursor()));
    else
      viewport()->unsetCursor();
    return;
  }
  viewport()->setCursor(FControl.IsNearLabel(p.x(), p.y(), 2) ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void TTreePictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Adds the distance since the last move event before the drag ends.
  if (FDragScrolling) {
    const QPoint p = event->position().toPoint();
    FScroll.ScrollBy(FDragFrom.x() - p.x(), FDragFrom.y() - p.y());
    SyncBars();
    FDragScrolling = false;
  }
  if (TTreeEditBox* box = EditingBox(FControl)) {
    const QPoint p = event->position().toPoint();
    box->EditMouseUp(p.x(), p.y(), ModifierHeld(event));
    FClusterDragShown = false;
    viewport()->unsetCursor();
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

// Qt delivers a press before the double click, so what lies under the mouse is already focused and
// the focus is tested instead of the position.
void TTreePictureWidget::mouseDoubleClickEvent(QMouseEvent*) {
  if (FControl.EditNamesAllowed && FControl.IsNameFocused()) {
    ShowNameEditor();
  } else if (FControl.EditValuesAllowed && FControl.ValueFocused) {
    ShowValueEditor();
  } else if (OnDblClick) {
    OnDblClick();
  }
}

void TTreePictureWidget::keyPressEvent(QKeyEvent* event) {
  int vk = 0;
  switch (event->key()) {
    case Qt::Key_Home:
      vk = TTreeCustomControl::VK_HOME;
      break;
    case Qt::Key_Left:
      vk = TTreeCustomControl::VK_LEFT;
      break;
    case Qt::Key_Up:
      vk = TTreeCustomControl::VK_UP;
      break;
    case Qt::Key_Right:
      vk = TTreeCustomControl::VK_RIGHT;
      break;
    case Qt::Key_Down:
      vk = TTreeCustomControl::VK_DOWN;
      break;
    default:
      break;
  }
  // True for any modifier, so Control counts like Shift. The keypad flag alone does not count,
  // because Qt sets it for number-pad keys and, on macOS, for the arrow keys.
  const bool shift = event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier;
  // The control gets each key first, other keys as 0. The arrows scroll only when it declines
  // them, and Home never scrolls here.
  if (FControl.KeyDown(vk, shift)) return;
  if (AllowArrowKeys && vk != 0 && vk != TTreeCustomControl::VK_HOME) {
    const int l = FScroll.LineStep;
    FScroll.ScrollBy(vk == TTreeCustomControl::VK_LEFT    ? -l
                     : vk == TTreeCustomControl::VK_RIGHT ? l
                                                          : 0,
                     vk == TTreeCustomControl::VK_UP     ? -l
                     : vk == TTreeCustomControl::VK_DOWN ? l
                                                         : 0);
    SyncBars();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// Gives 0 unless the drag picture is really on the viewport, even if the edit box already has a
// drag cursor.
int TTreePictureWidget::DragCursorShown() const {
  auto* box = dynamic_cast<const TTreeEditBox*>(&FControl);
  if (!box || !FClusterDragShown || viewport()->cursor().shape() != Qt::BitmapCursor) return 0;
  return box->DragCursor();
}

// ---- In-place editor ----

QLineEdit* TTreePictureWidget::Editor() {
  // Made on first use and owned by the viewport, so label coordinates serve directly as its
  // geometry. The event filter on it handles Return, Escape, undo and loss of focus.
  if (!FEditor) {
    FEditor = new QLineEdit(viewport());
    FEditor->setObjectName(QStringLiteral("TreeLabelEditor"));
    FEditor->setMaxLength(200);
    FEditor->setFrame(false);
    FEditor->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    FEditor->hide();
    FEditor->installEventFilter(this);
    connect(FEditor, &QLineEdit::textChanged, this, [this] { EditorTextChanged(); });
  }
  return FEditor;
}

bool TTreePictureWidget::EditorVisible() const {
  return FEditor && FEditor->isVisible();
}

void TTreePictureWidget::PlaceEditor(bool forValue) {
  SyncControl();
  TTreeCustomControl::TEditorPlace& place = FEditorPlace;
  // Without a place for an editor nothing changes, and an editor already open stays as it is.
  if (!(forValue ? FControl.GetValueEditorPlace(place) : FControl.GetNameEditorPlace(place))) return;
  QLineEdit* e = Editor();
  FEditorForValue = forValue;
  e->setFont(TreeQFont(place.Font));
  QPalette pal = e->palette();
  pal.setColor(QPalette::Text,
               QColor(Red(place.Font.Color), Green(place.Font.Color), Blue(place.Font.Color)));
  e->setPalette(pal);
  // Kept for Escape and undo, which put this text back.
  FOpenText = place.Text;
  // Filling in the text is not typing: with signals on, an editor still open from another label
  // would be resized from its old geometry.
  e->blockSignals(true);
  e->setText(QString::fromStdString(place.Text));
  e->blockSignals(false);
  // Short labels still get a usable field, at least 8 wide and as high as the line editor asks
  // for.
  e->setGeometry(place.Rect.Left, place.Rect.Top, std::max(8, place.Rect.Right - place.Rect.Left),
                 std::max(e->sizeHint().height(), place.Rect.Bottom - place.Rect.Top));
  e->show();
  e->setFocus();
  e->selectAll();
}

void TTreePictureWidget::ShowNameEditor() {
  PlaceEditor(false);
}

void TTreePictureWidget::ShowValueEditor() {
  PlaceEditor(true);
}

void TTreePictureWidget::EditNodeName(int n) {
  // Only nodes 1 to NoOfOTUs are accepted; other numbers are ignored.
  if (n < 1 || n > FControl.NoOfOTUs()) return;
  SyncControl();
  // A point inside the name's box: just right of where the name starts, on the node's row.
  const TRect start = FControl.GetNamePosition(n);
  const TNode* v = FControl.Node(n);
  // Works like a click on the name, so picture coordinates become viewport ones. With the name
  // starting at 120, node y 40, top margin 10 and scroll position 100, 20, the point tested is 21,
  // 30.
  if (FControl.NameHitTest(start.Left + 1 - FScroll.X(), v->y + FControl.TopMargin - FScroll.Y()))
    ShowNameEditor();
}

void TTreePictureWidget::EditorTextChanged() {
  if (!EditorVisible()) return;
  // The stored place is brought up to the editor's real geometry first, so each growth starts from
  // what is on the screen.
  FEditorPlace.Rect = {FEditor->x(), FEditor->y(), FEditor->x() + FEditor->width(),
                       FEditor->y() + FEditor->height()};
  int left = FEditor->x();
  const int width =
      FControl.EditorGrowWidth(FEditorPlace, FEditor->text().toStdString(), left, FEditorForValue);
  FEditor->setGeometry(left, FEditor->y(), width, FEditor->height());
}

void TTreePictureWidget::HideEditor() {
  // Hiding takes the focus away, and the resulting FocusOut event leads back here through
  // eventFilter, as does the control's OnHideEditor hook. The flag keeps one edit from being
  // committed twice.
  if (!EditorVisible() || FCommitting) return;
  FCommitting = true;
  FEditor->hide();
  const std::string text = FEditor->text().toStdString();
  if (FEditorForValue)
    FControl.EndValueEdit(text);
  else
    FControl.EndNameEdit(text);
  FCommitting = false;
  setFocus();
  FDirty = true;
  viewport()->update();
}

bool TTreePictureWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FEditor) {
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        HideEditor();
        return true;
      }
      if (k->key() == Qt::Key_Escape) {
        // Since hiding commits, cancelling means putting the opening text back first; the control
        // then receives the text it had given.
        FEditor->setText(QString::fromStdString(FOpenText));
        HideEditor();
        return true;
      }
      // Undo goes back to the opening text in one step. Returning true keeps the line editor's own
      // stepwise undo from running too.
      if (k->key() == Qt::Key_Z && (mods == Qt::ControlModifier || mods == Qt::MetaModifier)) {
        FEditor->setText(QString::fromStdString(FOpenText));
        FEditor->selectAll();
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // Not swallowed: the line editor still needs the event for its own focus handling.
      HideEditor();
    }
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

// ---- Printing and copying ----

bool TTreePictureWidget::PrintPicture(QPrinter& printer, bool onePage) {
  const QImage img = DrawTreeImage(FControl);
  // Keeps the picture's size on paper equal to its logical size on the screen: 960 pixels at 96 to
  // the inch are 10 inches, or 6000 units on a printer with 600.
  const int w = MulDiv(img.width(), printer.resolution(), logicalDpiX());
  const int h = MulDiv(img.height(), printer.resolution(), logicalDpiY());
  QPainter p;
  if (!p.begin(&printer)) return false;
  const int pw = p.device()->width(), ph = p.device()->height();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (onePage) {
    const TPrintRect r = OnePagePlacement(w, h, pw, ph);
    p.drawImage(QRect(r.Left, r.Top, r.Width, r.Height), img);
  } else {
    const std::vector<TPrintRect> pages = PrintPages(w, h, pw, ph);
    const double sx = static_cast<double>(w) / img.width(), sy = static_cast<double>(h) / img.height();
    for (size_t k = 0; k < pages.size(); ++k) {
      // Beginning the painter has already opened the first page.
      if (k > 0) printer.newPage();
      // Only the part of the picture on this page goes into it.
      const QRectF placed(pages[k].Left, pages[k].Top, pages[k].Width, pages[k].Height);
      const QRectF target = placed.intersected(QRectF(0, 0, pw, ph));
      if (target.isEmpty()) continue;
      // Turns the visible part back into image pixels. With 960 pixels printed 6000 wide, sx is
      // 6.25; a page placed at -4000 shows 0 to 2000, which is the image from 640 on, 320 wide.
      const QRectF source((target.left() - placed.left()) / sx, (target.top() - placed.top()) / sy,
                          target.width() / sx, target.height() / sy);
      p.drawImage(target, img, source);
    }
  }
  p.end();
  // Drawing the image left the control scrolled to 0, 0; this gives it the widget's position
  // again.
  Refresh();
  // The one-page print leaves the picture at its top-left corner; the pages keep the scroll position.
  if (onePage) ScrollTo(0, 0);
  return true;
}

bool TTreePictureWidget::PrintTree(QPrinter& printer) {
  return PrintPicture(printer, false);
}

bool TTreePictureWidget::PrintTreeOnOnePage(QPrinter& printer) {
  return PrintPicture(printer, true);
}

void TTreePictureWidget::Print(bool onePage) {
  // One printer object is kept for the widget's life, so choices made in PageSetup hold for later
  // prints.
  if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(FPrinter.get(), this);
  if (dialog.exec() == QDialog::Accepted) PrintPicture(*FPrinter, onePage);
}

void TTreePictureWidget::PageSetup() {
  if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPageSetupDialog dialog(FPrinter.get(), this);
  dialog.exec();
}

bool TTreePictureWidget::CopyToClipboard() {
  // Makes sure FEditor exists before it is tested below.
  Editor();
  // The window's focus widget, also while the window itself is not the active one.
  if (FEditor->isVisible() && (FEditor->hasFocus() || FEditor->window()->focusWidget() == FEditor)) {
    // While a label is being edited, copying means its selected text; otherwise the whole picture
    // is copied.
    QApplication::clipboard()->setText(FEditor->selectedText());
    return true;
  }
  return CopyTreeToClipboard(FControl);
}

}  // namespace kest
