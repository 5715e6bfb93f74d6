/*
 * Checks that window notices reach a hook, and tray calls a tray, only while one is installed, and
 * that installing hands back the one before.
 */
#include "core/ui/KestWindowInfo.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace kest {

TEST(KestWindowInfo, NoticesReachTheHookOnlyWhileItIsInstalled) {
  QWidget form;
  NotifyWindowOpened(&form);  // no hook yet: dropped

  std::vector<std::pair<bool, QWidget*>> seen;
  TWindowNoticeHook previous = SetWindowNoticeHook([&](TKestTrayItem& item, bool& handled) {
    // Each notice must arrive unhandled, although the hook marked the one before as handled.
    EXPECT_FALSE(handled);
    handled = true;
    seen.emplace_back(item.Opened, item.Window);
  });
  EXPECT_FALSE(previous);
  NotifyWindowOpened(&form);
  NotifyWindowClosed(&form);
  // The hook refers to the local `seen`, so it is removed before the test ends.
  SetWindowNoticeHook(nullptr);
  NotifyWindowClosed(&form);
  EXPECT_EQ(seen, (std::vector<std::pair<bool, QWidget*>>{{true, &form}, {false, &form}}));
}

TEST(KestWindowInfo, TheTrayDoesNothingUntilOneIsInstalled) {
  QWidget window;
  WindowTray().AddWindowToTray(&window, false);
  WindowTray().RemoveWindowFromTray(nullptr);
  struct TCountingTray : IKestWindowTray {
    int Added = 0, Removed = 0;
    void AddWindowToTray(QWidget*, bool) override { ++Added; }
    void RemoveWindowFromTray(QWidget*) override { ++Removed; }
  } tray;
  IKestWindowTray* previous = SetWindowTray(&tray);
  WindowTray().AddWindowToTray(&window, false);
  WindowTray().RemoveWindowFromTray(&window);
  // The local tray must be taken out before it goes out of scope; the call after this is not
  // counted.
  EXPECT_EQ(SetWindowTray(previous), &tray);
  WindowTray().AddWindowToTray(&window, false);
  EXPECT_EQ(tray.Added, 1);
  EXPECT_EQ(tray.Removed, 1);
}

}  // namespace kest
