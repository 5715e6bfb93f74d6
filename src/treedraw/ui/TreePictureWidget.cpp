#include "treedraw/ui/TreePictureWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "core/ui/DrawingStylesQt.h"
#include "treedraw/TreeCustomControl.h"
#include "treedraw/ui/TreeQtRenderers.h"

namespace kest {

TTreePictureWidget::TTreePictureWidget(TTreeCustomControl& control, QWidget* parent)
    : QAbstractScrollArea(parent), FControl(control) {
  FControl.OnInvalidate = [this] {
    FDirty = true;
    viewport()->update();
  };
  Refresh();
}

TTreePictureWidget::~TTreePictureWidget() {
  FControl.OnInvalidate = nullptr;
  FControl.PixelDrawnAt = nullptr;
}

void TTreePictureWidget::Refresh() {
  const QSize view = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, FControl.PictureWidth * 4 - view.width()));
  verticalScrollBar()->setRange(0, std::max(0, FControl.PictureHeight * 4 - view.height()));
  horizontalScrollBar()->setPageStep(view.width());
  verticalScrollBar()->setPageStep(view.height());
  FDirty = true;
  viewport()->update();
}

void TTreePictureWidget::Render() {
  const QSize view = viewport()->size();
  FControl.ScreenScale = ScreenScaleFactor();
  if (FImage.size() != view) FImage = QImage(view, QImage::Format_ARGB32_Premultiplied);
  FImage.fill(Qt::white);
  const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
  FControl.SetScrollPos(sx, sy);
  // The view in layout units; the culling test widens it enough to take in the margins.
  FControl.SetVisibleRect({sx, sy, sx + view.width(), sy + view.height()});
  QPainter painter(&FImage);
  DrawWithPainter(FControl, painter, &FImage, [this] { FControl.PaintTree(); });
  FDirty = false;
}

void TTreePictureWidget::paintEvent(QPaintEvent*) {
  if (FDirty || FImage.size() != viewport()->size()) Render();
  QPainter p(viewport());
  p.drawImage(0, 0, FImage);
}

void TTreePictureWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Refresh();
}

void TTreePictureWidget::scrollContentsBy(int, int) {
  FDirty = true;
  viewport()->update();
}

}  // namespace kest
