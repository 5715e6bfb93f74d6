#include <gtest/gtest.h>

#include <QImage>
#include <QMenuBar>

#include "app/KestMainForm.h"
#include "support/TestSupport.h"

namespace kest {

TEST(MainForm, ShowsTitledWindow) {
  TKestForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Kest12"));
  EXPECT_FALSE(form.menuBar()->actions().isEmpty());
  const QImage shot = form.grab().toImage();
  EXPECT_FALSE(shot.isNull());
  shot.save(QString::fromStdString((test::MakeTempDir("shot") / "main.png").string()));
}

}  // namespace kest
