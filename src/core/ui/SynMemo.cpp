/*
 * Puts a line-number strip beside a plain-text edit by reserving a left viewport margin and laying
 * a child widget over it. The strip holds no state: it asks the memo for its width and hands its
 * paint events back to it. Changes in line count, scrolling and resizing all lead to
 * UpdateGutterWidth or a repaint, which keeps margin and strip the same width. Drops of local
 * files become a signal and other drops keep the base behaviour.
 */
#include "core/ui/SynMemo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QUrl>

namespace kest {

class TSynMemoGutter : public QWidget {
 public:
  explicit TSynMemoGutter(TSynMemo* memo) : QWidget(memo), FMemo(memo) {}
  QSize sizeHint() const override { return {FMemo->GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { FMemo->PaintGutter(event); }

 private:
  TSynMemo* FMemo;
};

namespace {

QStringList LocalFiles(const QMimeData* mime) {
  QStringList files;
  if (!mime || !mime->hasUrls()) return files;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

}  // namespace

TSynMemo::TSynMemo(QWidget* parent) : QPlainTextEdit(parent), FGutter(new TSynMemoGutter(this)) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  viewport()->setAcceptDrops(true);
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  setFont(mono);
  // Loading a file changes the block count once per line: the gutter changes only with the digits.
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this](int count) {
    // Going from 99 to 100 lines changes the digits from 2 to 3 and lays the gutter out again; 100
    // to 101 does nothing.
    if (DigitCount(count) != FDigits) UpdateGutterWidth();
  });
  connect(this, &QPlainTextEdit::updateRequest, this, &TSynMemo::UpdateGutter);
  UpdateGutterWidth();
}

int TSynMemo::DigitCount(int count) {
  int digits = 1;
  // For 100, n runs 100, 10, 1 and gives 3 digits; a count of 0 is treated as 1.
  for (int n = qMax(1, count); n >= 10; n /= 10) ++digits;
  return digits;
}

int TSynMemo::GutterWidth() const {
  if (!FGutterVisible) return 0;
  // Room for at least two digits keeps the width steady from 1 to 99 lines. PaintGutter leaves 4
  // of the 8 extra pixels at the right edge.
  return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(2, DigitCount(blockCount()));
}

int TSynMemo::TopLine() const {
  return firstVisibleBlock().blockNumber() + 1;
}

void TSynMemo::SetGutterVisible(bool visible) {
  FGutterVisible = visible;
  FGutter->setVisible(visible);
  UpdateGutterWidth();
}

void TSynMemo::UpdateGutterWidth() {
  FDigits = DigitCount(blockCount());
  const int width = GutterWidth();
  // The margin only frees the space; the gutter is not in a layout, so it must be placed over that
  // space by hand, here and after each resize.
  setViewportMargins(width, 0, 0, 0);
  const QRect cr = contentsRect();
  FGutter->setGeometry(QRect(cr.left(), cr.top(), width, cr.height()));
}

void TSynMemo::UpdateGutter(const QRect& rect, int dy) {
  // A nonzero dy means the text scrolled, so the painted numbers are shifted along and only the
  // uncovered strip needs painting.
  if (dy)
    FGutter->scroll(0, dy);
  else
    FGutter->update(0, rect.y(), FGutter->width(), rect.height());
  if (rect.contains(viewport()->rect())) UpdateGutterWidth();
}

void TSynMemo::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  UpdateGutterWidth();
}

void TSynMemo::keyPressEvent(QKeyEvent* event) {
  // Only the bare key toggles the mode, so Shift+Insert and Ctrl+Insert still reach the base
  // class.
  if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
    setOverwriteMode(!overwriteMode());
    emit InsertModeChanged();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TSynMemo::PaintGutter(QPaintEvent* event) {
  QPainter painter(FGutter);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  QTextBlock block = firstVisibleBlock();
  // Block geometry is in content coordinates; contentOffset turns it into viewport coordinates,
  // which the gutter shares vertically.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int h = fontMetrics().height();
  while (block.isValid() && top <= event->rect().bottom()) {
    const int bottom = top + qRound(blockBoundingRect(block).height());
    // Blocks above the dirty area are not drawn, but their heights still count towards top.
    if (block.isVisible() && bottom >= event->rect().top())
      painter.drawText(0, top, FGutter->width() - 4, h, Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    block = block.next();
    top = bottom;
  }
}

void TSynMemo::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    QPlainTextEdit::dragEnterEvent(event);
}

void TSynMemo::dragMoveEvent(QDragMoveEvent* event) {
  // Moves need the same test as the enter event, or the base class would decide about a file drag
  // halfway through.
  if (!LocalFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    QPlainTextEdit::dragMoveEvent(event);
}

void TSynMemo::dropEvent(QDropEvent* event) {
  const QStringList files = LocalFiles(event->mimeData());
  // Links that are not local files don't count, so a drop with only web links goes to the base
  // class.
  if (files.isEmpty()) {
    QPlainTextEdit::dropEvent(event);
    return;
  }
  event->acceptProposedAction();
  emit FilesDropped(event->position().toPoint(), files);
}

}  // namespace kest
