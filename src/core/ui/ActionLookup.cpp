/*
 * Passes a found action through unchanged, or ends the program with qFatal when it is null.
 */
#include "core/ui/ActionLookup.h"

#include <QObject>
#include <QtGlobal>

namespace kest {

QAction* ExpectAction(QAction* action, const QObject& window, const QString& name) {
  if (!action) {
    // Keeps only the part after the last "::", so "kest::TAboutBox" is reported as "TAboutBox".
    const QString windowClass =
        QString::fromLatin1(window.metaObject()->className()).section(QStringLiteral("::"), -1);
    qFatal("%s: no action named \"%s\"", qPrintable(windowClass), qPrintable(name));
  }
  return action;
}

}  // namespace kest
