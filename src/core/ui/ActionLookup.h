#pragma once
// A window's actions looked up by name. A name the code counts on and the window lacks is a fault of the
// program, stopped at once with the window and the name; FindAction is for the few places that ask whether
// an action is there yet. Tests walk every name the sources look up.
#include <QString>

class QAction;
class QObject;

namespace kest {

// The action, or a fatal error "<window class>: no action named "<name>"" when there is none.
QAction* ExpectAction(QAction* action, const QObject& window, const QString& name);

}  // namespace kest
