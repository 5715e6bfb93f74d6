#pragma once
// A window narrower than its title gets its title cut short by the window manager.
class QWidget;

namespace kest {

// The width the window's frame needs to show its whole title: the title as the platform shows it (followed
// by the program's display name), in bold, beside the frame's icon and its three buttons.
int TitleRoom(const QWidget* window);
// Raises the window's least width to its title's room.
void KeepTitleWhole(QWidget* window);

}  // namespace kest
