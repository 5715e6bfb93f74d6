#pragma once
// Progress windows are kept in front of the window they report for, not of every window of the program:
// questions, messages, the About box and menus still come above them. The window manager keeps a window
// above the one it is transient for.
#include <QPointer>
#include <QWidget>

namespace kest {

// The window a progress window reports for: the top of the active window's owner chain, else a shown main
// window; nullptr when there is none (never the window itself).
QWidget* ProgressOwnerWindow(const QWidget* self);
// Makes the window transient for its owner (on) or for none (off); owner keeps the one chosen, so that the
// window follows the same owner all its life (a new one is chosen only when that one is gone or hidden).
// Ownership does not change.
void KeepAboveOwner(QWidget* window, bool on, QPointer<QWidget>& owner);

}  // namespace kest
