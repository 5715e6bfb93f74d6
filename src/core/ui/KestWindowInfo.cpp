/*
 * Holds one process-wide notice hook and one tray pointer, and stores two per-window flags as
 * dynamic properties on the widget itself. Opened and closed notices share one path to the hook.
 * The tray getter falls back to a do-nothing object, so callers never test for null.
 */
#include "core/ui/KestWindowInfo.h"

#include <QVariant>
#include <QWidget>
#include <mutex>
#include <utility>

namespace kest {

namespace {

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}

TWindowNoticeHook& Hook() {
  static TWindowNoticeHook hook;
  return hook;
}

void Notify(QWidget* form, bool opened) {
  TWindowNoticeHook hook;
  {
    std::lock_guard<std::mutex> lock(HookLock());
    // The hook is copied under the lock and called after its release. A hook may therefore install
    // another hook or send a notice itself without blocking on this non-recursive mutex.
    hook = Hook();
  }
  if (!hook) return;
  TKestTrayItem item;
  item.Opened = opened;
  item.Window = form;
  bool handled = false;
  hook(item, handled);
}

class TNoWindowTray : public IKestWindowTray {
 public:
  void AddWindowToTray(QWidget*, bool) override {}
  void RemoveWindowFromTray(QWidget*) override {}
};

TNoWindowTray& NoTray() {
  static TNoWindowTray tray;
  return tray;
}

IKestWindowTray* gTray = nullptr;

}  // namespace

TWindowNoticeHook SetWindowNoticeHook(TWindowNoticeHook hook) {
  std::lock_guard<std::mutex> lock(HookLock());
  return std::exchange(Hook(), std::move(hook));
}

void NotifyWindowOpened(QWidget* form) {
  Notify(form, true);
}

void NotifyWindowClosed(QWidget* form) {
  Notify(form, false);
}

void SetCloseQuestionPending(QWidget* window, bool pending) {
  if (window) window->setProperty("kestCloseQuestionPending", pending);
}

bool CloseQuestionPending(const QWidget* window) {
  // A window that was never marked has no such property; the invalid QVariant converts to false.
  return window && window->property("kestCloseQuestionPending").toBool();
}

void SetAsksWindowsBeforeClosing(QWidget* window, bool asks) {
  if (window) window->setProperty("kestAsksWindowsBeforeClosing", asks);
}

bool AsksWindowsBeforeClosing(const QWidget* window) {
  return window && window->property("kestAsksWindowsBeforeClosing").toBool();
}

IKestWindowTray& WindowTray() {
  return gTray ? *gTray : NoTray();
}

IKestWindowTray* SetWindowTray(IKestWindowTray* tray) {
  return std::exchange(gTray, tray);
}

}  // namespace kest
