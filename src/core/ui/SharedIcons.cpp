/*
 * Holds one process-wide icon source that actions take pictures from by index, and separately
 * draws SVG resources into pixmaps. Install the source before calling ApplySharedIcons, because
 * icons are set once and don't follow a later change.
 */
#include "core/ui/SharedIcons.h"

#include <QAction>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>
#include <utility>

#include "core/ProgramResources.h"

namespace kest {

namespace {

TSharedIconSource& Source() {
  static TSharedIconSource source;
  return source;
}

}  // namespace

TSharedIconSource SetSharedIconSource(TSharedIconSource source) {
  return std::exchange(Source(), std::move(source));
}

QIcon SharedIcon(int imageIndex) {
  return Source() && imageIndex >= 0 ? Source()(imageIndex) : QIcon();
}

void ApplySharedIcons(QWidget* form) {
  if (!form) return;
  for (QAction* a : form->findChildren<QAction*>()) {
    bool ok = false;
    const int index = a->property("imageIndex").toInt(&ok);
    // toInt fails for an action without the property; without this check such an action would take
    // picture 0.
    if (!ok) continue;
    const QIcon icon = SharedIcon(index);
    if (!icon.isNull()) a->setIcon(icon);
  }
}

QPixmap RenderResourceImage(const QString& name, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  // The pixmap is already cleared, so a missing resource gives a blank one of the requested size.
  const TProgramResource* r = FindProgramResource(name.toStdString(), "SVG");
  if (!r) return pixmap;
  QSvgRenderer renderer(QByteArray(r->Bytes.data(), static_cast<int>(r->Bytes.size())));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return pixmap;
}

}  // namespace kest
