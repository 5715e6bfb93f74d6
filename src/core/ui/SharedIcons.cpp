#include "core/ui/SharedIcons.h"

#include <QAction>
#include <QWidget>
#include <utility>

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
    if (!ok) continue;
    const QIcon icon = SharedIcon(index);
    if (!icon.isNull()) a->setIcon(icon);
  }
}

}  // namespace kest
