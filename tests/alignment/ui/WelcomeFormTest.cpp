// The alignment editor's welcome dialog: its kept choice, its results and its toolbar.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <filesystem>

#include "alignment/ui/aligneditwelcomedlg.h"
#include "core/IniPropStorage.h"
#include "core/PrivateFolder.h"
#include "core/VersionInfo.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

void Click(TWelcomeForm& form, QAction* action) {
  QTest::mouseClick(form.ToolBar1()->widgetForAction(action), Qt::LeftButton);
}

class WelcomeFormTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(GetPrivateFilePath(kSessionIniFile)); }
};

TEST_F(WelcomeFormTest, TheCheckedChoiceSurvivesARestart) {
  for (QRadioButton* (TWelcomeForm::*button)() const :
       {&TWelcomeForm::OpenFileBtn, &TWelcomeForm::OpenSessionBtn, &TWelcomeForm::NewAlignmentBtn}) {
    QString chosen;
    {
      TWelcomeForm form;
      form.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
      QRadioButton* b = (form.*button)();
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
      ASSERT_TRUE(b->isChecked());
      chosen = b->objectName();
      Click(form, form.OkAction());
      EXPECT_EQ(form.result(), 1);
    }
    TWelcomeForm again;
    EXPECT_TRUE((again.*button)()->isChecked()) << chosen.toStdString();
    EXPECT_EQ(again.windowTitle().toStdString(), VersionCaptionPrefix() + ": Alignment Editor");
    EXPECT_TRUE(again.Label1()->font().bold());
  }
}

TEST_F(WelcomeFormTest, CancelGivesTwoWhateverIsChecked) {
  TWelcomeForm form;
  for (QRadioButton* b : {form.NewAlignmentBtn(), form.OpenSessionBtn(), form.OpenFileBtn()}) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    ASSERT_TRUE(b->isChecked());
    Click(form, form.CancelAction());
    EXPECT_EQ(form.result(), 2) << b->objectName().toStdString();
    EXPECT_FALSE(form.isVisible());
  }
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(form.result(), 2);
}

TEST_F(WelcomeFormTest, TheToolbarIsCentredAndStaysPutInAFormNarrowerThanIt) {
  TWelcomeForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QToolBar* bar = form.ToolBar1();
  EXPECT_EQ(form.minimumWidth(), bar->width() + 20);
  form.resize(601, form.height());
  QTest::qWait(20);
  const int panel = bar->parentWidget()->width();
  EXPECT_LE(std::abs(bar->x() - (panel - bar->width()) / 2), 1);
  const int left = bar->x();
  form.setMinimumWidth(0);
  form.resize(bar->width() / 2, form.height());
  QTest::qWait(20);
  ASSERT_LT(bar->parentWidget()->width(), bar->width());
  EXPECT_EQ(bar->x(), left);
}

TEST_F(WelcomeFormTest, IsOneOfTheSharedWindows) {
  RegisterWelcomeForm();
  const std::vector<std::string> made = CreateSharedWindows();
  EXPECT_NE(std::find(made.begin(), made.end(), "TWelcomeForm"), made.end());
  ASSERT_NE(WelcomeForm(), nullptr);
  TWelcomeForm* first = WelcomeForm();
  CreateSharedWindows();
  EXPECT_EQ(WelcomeForm(), first);
}

}  // namespace
}  // namespace kest::test
