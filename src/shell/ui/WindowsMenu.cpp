#include "shell/ui/WindowsMenu.h"

#include <QMenu>
#include <QPointer>
#include <utility>

namespace kest {

namespace {

TWindowsMenuBuilder& Builder() {
  static TWindowsMenuBuilder builder;
  return builder;
}

}  // namespace

TWindowsMenuBuilder SetWindowsMenuBuilder(TWindowsMenuBuilder builder) {
  return std::exchange(Builder(), std::move(builder));
}

void RebuildWindowsMenu(QMenu* menu, QWidget* leaveOut) {
  if (!menu) return;
  menu->clear();
  if (Builder()) Builder()(menu, leaveOut);
}

void FollowOpenWindows(QMenu* menu, QWidget* owner) {
  if (!menu) return;
  QPointer<QWidget> leaveOut(owner);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, leaveOut] { RebuildWindowsMenu(menu, leaveOut); });
}

}  // namespace kest
