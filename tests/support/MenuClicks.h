#pragma once
// Menus opened and items clicked with the mouse, as a user would.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace kest::test {

// Opens the menu bar's menu and each submenu on the way, then clicks the last item.
inline void ClickThrough(QMenuBar* bar, const QString& top, const QStringList& path) {
  QMenu* menu = nullptr;
  for (QAction* a : bar->actions())
    if (a->text().remove('&') == top) menu = a->menu();
  ASSERT_NE(menu, nullptr) << top.toStdString();
  // A window closed just before (an earlier test's) leaves its deactivation queued: delivered while the menu
  // is up, it makes the application inactive, and that closes every popup.
  QCoreApplication::processEvents();
  menu->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  for (const QString& step : path) {
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
      if (a->text().remove('&') == step) item = a;
    ASSERT_NE(item, nullptr) << step.toStdString();
    ASSERT_TRUE(item->isEnabled()) << step.toStdString();
    if (QMenu* sub = item->menu()) {
      menu->setActiveAction(item);
      sub->popup(menu->mapToGlobal(menu->actionGeometry(item).topRight()));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
      menu = sub;
    } else {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
  }
}

// Clicks the drop-down button and, once its menu is up, the item of that caption. The pointer comes to
// the button first, as it does for a user (a window of the data may have taken it).
inline void ClickDropDown(QToolButton* button, const QString& caption) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  auto* timer = new QTimer();
  auto done = std::make_shared<bool>(false);
  QObject::connect(timer, &QTimer::timeout, [timer, done, caption] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible() || *done) return;
    for (QAction* a : menu->actions()) {
      if (a->text().remove('&') != caption) continue;
      *done = true;
      timer->stop();
      timer->deleteLater();
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      return;
    }
  });
  timer->start(5);
  QCoreApplication::processEvents();  // as in ClickThrough: a queued deactivation would close the menu
  button->window()->activateWindow();
  QTest::mouseMove(button);
  QTest::mouseClick(button, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(*done) << caption.toStdString();
}

}  // namespace kest::test
