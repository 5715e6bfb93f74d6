#include "core/ui/KeepAboveOwner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>

namespace kest {
namespace {

// A progress window shown just after its dialogs closed meets no active window while the focus goes back:
// it stays in front of the window the user worked in, not of the program's main window.
TEST(KeepAboveOwner, WithoutAnActiveWindowTheLastWorkWindowOwnsTheProgress) {
  QMainWindow main;
  main.show();
  QWidget explorer;
  explorer.show();
  explorer.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&explorer));
  {
    QDialog options(&explorer);
    options.show();
    options.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
  }
  QApplication::setActiveWindow(nullptr);
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  QDialog progress;
  EXPECT_EQ(ProgressOwnerWindow(&progress), &explorer);
  QPointer<QWidget> owner;
  KeepAboveOwner(&progress, true, owner);
  EXPECT_EQ(progress.windowHandle()->transientParent(), explorer.windowHandle());
  // A closed work window hands the progress to a shown main window.
  explorer.hide();
  EXPECT_EQ(ProgressOwnerWindow(&progress), &main);
}

}  // namespace
}  // namespace kest
