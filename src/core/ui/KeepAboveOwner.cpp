#include "core/ui/KeepAboveOwner.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QWindow>

namespace kest {

namespace {

// The last window the user worked in that is not a dialog: a progress window shown just after its
// dialogs closed finds no active window while the window manager hands the focus back.
QPointer<QWidget>& LastWorkWindow() {
  static QPointer<QWidget> window;
  return window;
}

void FollowWorkWindows() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* focused) {
    if (!focused) return;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == focused && !w->parentWidget() && !qobject_cast<QDialog*>(w) &&
          w->windowType() == Qt::Window)
        LastWorkWindow() = w;
  });
}
Q_COREAPP_STARTUP_FUNCTION(FollowWorkWindows)

}  // namespace

QWidget* ProgressOwnerWindow(const QWidget* self) {
  QWidget* owner = QApplication::activeWindow();
  if (!owner && LastWorkWindow() && LastWorkWindow()->isVisible()) owner = LastWorkWindow();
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
