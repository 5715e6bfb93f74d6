/*
 * Help contexts are kept as dynamic properties on windows, menus and actions, and
 * HelpTopicOfWindow turns the nearest one into a page. F1 comes in two ways, by a shortcut on the
 * window and by an event filter on its menus, and both look the page up there. Installing the key
 * and assigning contexts by caption work on the menus found at that moment, so the menus must be
 * built first.
 */
#include "core/ui/HelpKey.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>

#include "core/HelpFiles.h"

namespace kest {

namespace {

constexpr const char* kHelpKeywordProperty = "helpKeyword";

// A missing property converts to 0, so 0 stands for "no context" throughout.
int ContextOf(const QObject* o) {
  return o ? o->property(kHelpContextPropertyName).toInt() : 0;
}

// An open pop-up menu takes the keyboard, so F1 is caught here, where the highlighted item is
// known. Returning true keeps the key from the menu itself.
class THelpKeyFilter : public QObject {
 public:
  explicit THelpKeyFilter(QWidget* window) : QObject(window), FWindow(window) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1)
      if (auto* menu = qobject_cast<QMenu*>(watched)) {
        ShowHelpPage(HelpTopicOfWindow(FWindow, menu->activeAction()));
        return true;
      }
    return QObject::eventFilter(watched, e);
  }

 private:
  QWidget* FWindow;
};

}  // namespace

void InstallHelpKey(QWidget* window, int helpContext, const std::string& keyword) {
  window->setProperty(kHelpContextPropertyName, helpContext);
  if (!keyword.empty()) window->setProperty(kHelpKeywordProperty, QString::fromStdString(keyword));
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, window, [window] { ShowWindowHelp(window); });
  auto* filter = new THelpKeyFilter(window);
  for (QMenu* menu : window->findChildren<QMenu*>()) menu->installEventFilter(filter);
}

namespace {

// "&Save As..." and "Save As" both give "Save As"; upper and lower case still differ.
QString CaptionKey(QString text) {
  text.remove('&');
  text = text.trimmed();
  while (text.endsWith('.')) text.chop(1);
  return text.trimmed();
}

}  // namespace

// The first matching caption wins. An unmatched caption gives 0 and leaves an existing context
// untouched.
void AssignHelpContextsByCaption(QWidget* window, const std::vector<std::pair<std::string, int>>& contexts) {
  const auto contextOf = [&](const QString& shown) {
    const QString key = CaptionKey(shown);
    for (const auto& [caption, context] : contexts)
      if (key == CaptionKey(QString::fromStdString(caption))) return context;
    return 0;
  };
  for (QMenu* menu : window->findChildren<QMenu*>()) {
    if (const int context = contextOf(menu->title())) menu->setProperty(kHelpContextPropertyName, context);
    // An item that opens a submenu is skipped, because that menu gets its context from its own
    // title.
    for (QAction* a : menu->actions())
      if (const int context = a->menu() ? 0 : contextOf(a->text()))
        a->setProperty(kHelpContextPropertyName, context);
  }
}

// With no context on the item or its submenu, 120 on the enclosing menu and 5 on the window, 120
// is used. Each menu is asked before its menuAction, and the climb ends at the first parent that
// is not a menu.
std::string HelpTopicOfWindow(const QWidget* window, const QAction* pointedAt) {
  int context = ContextOf(pointedAt);
  // The menus the item sits in, innermost first.
  if (context == 0 && pointedAt)
    for (const QObject* holder : pointedAt->associatedObjects())
      for (const QObject* o = holder; o && context == 0 && qobject_cast<const QMenu*>(o); o = o->parent())
        context = ContextOf(o) ? ContextOf(o) : ContextOf(static_cast<const QMenu*>(o)->menuAction());
  if (context == 0) context = ContextOf(window);
  const std::string topic = HelpTopicForContext(context);
  const QString keyword = window ? window->property(kHelpKeywordProperty).toString() : QString();
  // The keyword replaces only the default topic, so a context with its own page keeps it.
  return topic == kDefaultHelpTopic && !keyword.isEmpty() ? keyword.toStdString() : topic;
}

void ShowWindowHelp(const QWidget* window) {
  ShowHelpPage(HelpTopicOfWindow(window));
}

}  // namespace kest
