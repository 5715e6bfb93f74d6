#pragma once
// The main window's list of open windows, as other windows show it in their own Windows menu. The main
// window installs the builder; until then, and after it removed it, a rebuilt menu stays empty.
#include <functional>

class QMenu;
class QWidget;

namespace kest {

// Fills menu with the open windows, leaving out leaveOut (the window that owns the menu).
using TWindowsMenuBuilder = std::function<void(QMenu* menu, QWidget* leaveOut)>;

// Installs the builder (an empty one removes it); returns the previous one.
TWindowsMenuBuilder SetWindowsMenuBuilder(TWindowsMenuBuilder builder);
// Clears menu and fills it through the installed builder.
void RebuildWindowsMenu(QMenu* menu, QWidget* leaveOut);
// Rebuilds menu each time it is about to show, leaving out owner.
void FollowOpenWindows(QMenu* menu, QWidget* owner);

}  // namespace kest
