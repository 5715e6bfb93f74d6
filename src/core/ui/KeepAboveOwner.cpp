#include "core/ui/KeepAboveOwner.h"

#include <QApplication>
#include <QMainWindow>
#include <QWindow>

namespace kest {

QWidget* ProgressOwnerWindow(const QWidget* self) {
  QWidget* owner = QApplication::activeWindow();
  // A dialog that started the run (an options window) closes soon: its own owner is the one to follow.
  while (owner && owner->parentWidget()) owner = owner->parentWidget()->window();
  if (owner && owner != self && owner->isVisible()) return owner;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != self && qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

void KeepAboveOwner(QWidget* window, bool on, QPointer<QWidget>& owner) {
  if (!window) return;
  if (on && (!owner || !owner->isVisible())) owner = ProgressOwnerWindow(window);
  QWidget* above = on ? owner.data() : nullptr;
  if (above && !above->windowHandle()) above->winId();
  if (!window->windowHandle()) window->winId();
  // The relation is a weak one: the owner may close first.
  window->windowHandle()->setTransientParent(above ? above->windowHandle() : nullptr);
}

}  // namespace kest
