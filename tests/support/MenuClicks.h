#pragma once
// Menus opened and items clicked with the mouse, as a user would.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace kest::test {

// Opens the menu bar's menu and each submenu on the way, then clicks the last item.
inline void ClickThrough(QMenuBar* bar, const QString& top, const QStringList& path) {
  QMenu* menu = nullptr;
  for (QAction* a : bar->actions())
    if (a->text().remove('&') == top) menu = a->menu();
  ASSERT_NE(menu, nullptr) << top.toStdString();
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

}  // namespace kest::test
