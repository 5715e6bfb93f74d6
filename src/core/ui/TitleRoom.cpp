#include "core/ui/TitleRoom.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>

namespace kest {

int TitleRoom(const QWidget* window) {
  if (!window) return 0;
  QString title = window->windowTitle();
  const QString program = QGuiApplication::applicationDisplayName();
  // The platform appends the program's name as it shows the title.
  if (!title.isEmpty() && !program.isEmpty() && title != program)
    title += QStringLiteral(" \u2014 ") + program;
  QFont font = window->font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  const int button = metrics.height() + 8;
  return metrics.horizontalAdvance(title) + 4 * button + 16;
}

void KeepTitleWhole(QWidget* window) {
  if (!window) return;
  const int room = TitleRoom(window);
  if (window->minimumWidth() < room) window->setMinimumWidth(room);
}

}  // namespace kest
