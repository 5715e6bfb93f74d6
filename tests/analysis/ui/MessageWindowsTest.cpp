/*
 * Checks the information window, the non-modal message windows and the developer console through
 * their public controls. A global environment supplies the toolbar pictures before the first test
 * runs and withdraws them after the last. Windows that free themselves do so by deferred deletion,
 * which the tests force by hand before looking at a guarded pointer. The console tests share the
 * developer flag and a single console, so their order matters: nothing may have made the console
 * before the first of them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "analysis/ui/DeveloperConsole.h"
#include "analysis/ui/KestInfoForm.h"
#include "analysis/ui/NonModalMessageDlg.h"
#include "app/ImageForm.h"
#include "core/AppFlags.h"
#include "core/VersionInfo.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/QtTestUI.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// The toolbars take the program's dialog-button pictures, as under the main window.
class TProgramPictures : public testing::Environment {
 public:
  void SetUp() override { SetDlgButtonPicturesSource(DlgButtonPicturesOfScreen); }
  void TearDown() override { SetDlgButtonPicturesSource(nullptr); }
};
// AddGlobalTestEnvironment has to be called before the tests start, hence from a static
// initializer; GoogleTest takes over the object and deletes it.
const auto* const kPictures = testing::AddGlobalTestEnvironment(new TProgramPictures);

// deleteLater() only takes effect once the event loop gets to it, and no loop runs between the
// lines of a test, so the deferred deletes are delivered here.
void DeleteLaterNow() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(KestInfoForm, IsAsTallAsItsLinesAndAnnouncesItself) {
  std::vector<std::pair<bool, QWidget*>> notices;
  const auto previous = SetWindowNoticeHook([&](TKestTrayItem& item, bool& handled) {
    notices.emplace_back(item.Opened, item.Window);
    handled = true;
  });
  {
    TKestInfoForm form;
    EXPECT_EQ(form.windowTitle(), QString::fromStdString(VersionCaptionPrefix()));
    EXPECT_EQ(form.StaticText1()->font().pointSize(), 12);
    form.SetMessageText("The active data are too large to display");
    const int oneLine = form.height();
    form.SetMessageText("first\nsecond\nthird");
    const int threeLines = form.height();
    EXPECT_EQ(form.StaticText1()->text(), "first\nsecond\nthird");
    // Going from one line to three adds two line heights; whatever surrounds the text cancels out
    // in the difference.
    EXPECT_EQ(threeLines - oneLine, 2 * form.fontMetrics().boundingRect(QLatin1Char('W')).height());
    EXPECT_GT(oneLine, form.minimumHeight());  // measured, not the minimum

    form.open();
    ASSERT_TRUE(form.isVisible());
    QTest::mouseClick(form.ToolBar1()->widgetForAction(form.OkAction()), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Still one notice after the click: hiding the window announces nothing, and the closing
    // notice comes when the form is destroyed at the end of this block.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].first);
  }
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_FALSE(notices[1].first);
  EXPECT_EQ(notices[0].second, notices[1].second);
  SetWindowNoticeHook(previous);
}

TEST(NonModalMessageDlg, TheSecondOfThreeButtonsReportsOneThenTheWindowFreesItself) {
  // -2 is neither a button index nor the -1 of a window without a choice, so a callback that never
  // ran shows up.
  int reported = -2;
  bool visibleWhenReported = false;
  TNonModalMessageDlg* dlg = ShowNonModalButtons(
      {"Keep", "Replace", "Skip"}, "A choice", "Which copy of the file do you want to keep?",
      [&](TNonModalMessageDlg* sender) {
        reported = sender->SelectedButton;
        visibleWhenReported = sender->isVisible();
      },
      QPoint(40, 60));
  QPointer<TNonModalMessageDlg> alive(dlg);
  ASSERT_TRUE(dlg->isVisible());
  EXPECT_FALSE(dlg->isModal());
  EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(dlg->windowTitle(), "A choice");
  EXPECT_EQ(dlg->pos(), QPoint(40, 60));
  EXPECT_FALSE(dlg->ToolBar1()->isVisible());
  EXPECT_TRUE(dlg->Label1()->wordWrap());
  ASSERT_EQ(dlg->CustomButtons().size(), 3u);
  // Side by side from x = 10, 20 pixels apart, each as wide as its caption and 10 more.
  int x = 10;
  for (QPushButton* b : dlg->CustomButtons()) {
    EXPECT_EQ(b->x(), x) << b->text().toStdString();
    EXPECT_EQ(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 10);
    x += b->width() + 20;
  }
  EXPECT_EQ(dlg->CustomButtons()[1]->text(), "Replace");
  test::SaveScreenshot(dlg, "non_modal_buttons");

  QTest::mouseClick(dlg->CustomButtons()[1], Qt::LeftButton);
  EXPECT_EQ(reported, 1);
  // The callback runs inside the click, before the window closes, so it may still read the sender.
  EXPECT_TRUE(visibleWhenReported);
  DeleteLaterNow();
  EXPECT_TRUE(alive.isNull());
}

TEST(NonModalMessageDlg, AMessageClosesWithItsButtonAndFreesItself) {
  TNonModalMessageDlg* dlg = ShowNonModalMessage("The tree was saved.", "Saved", QPoint(12, 34));
  QPointer<TNonModalMessageDlg> alive(dlg);
  EXPECT_EQ(dlg->Label1()->text(), "The tree was saved.");
  EXPECT_EQ(dlg->width(), dlg->Label1()->sizeHint().width() + 50);
  EXPECT_EQ(dlg->SelectedButton, -1);
  EXPECT_TRUE(dlg->CustomButtons().empty());
  EXPECT_TRUE(dlg->ToolBar1()->isVisible());
  // rfind with position 0 can only match at the start, which makes this a prefix test; what
  // follows the prefix is left open.
  EXPECT_EQ(dlg->DeveloperStateText().rfind("ok action enabled = True \r\n active form = ", 0), 0u);
  QTest::mouseClick(dlg->ToolBar1()->widgetForAction(dlg->OkAction()), Qt::LeftButton);
  DeleteLaterNow();
  EXPECT_TRUE(alive.isNull());
}

// Kept first: the console is made once per run, and only in developer mode.
TEST(DeveloperConsole, OutsideDeveloperModeNothingIsMade) {
  SetIsDeveloper(false);
  WriteToDevConsole("never shown", true);
  WriteToDevConsole("\r\n", false);
  EXPECT_EQ(DeveloperConsole(), nullptr);
}

TEST(DeveloperConsole, NumbersCountTheLinesBeforeAndABareLineBreakHasNone) {
  SetIsDeveloper(true);
  WriteToDevConsole("site 12", true);
  TDeveloperConsole* console = DeveloperConsole();
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(console->isVisible());
  // Clears the first line, whose only job was to get the console made, so that numbering starts
  // again at 0.
  console->Button1Click();
  WriteToDevConsole("site 12", true);
  WriteToDevConsole("site 13", true);
  WriteToDevConsole("\r\n", true);
  WriteToDevConsole("plain", false);
  WriteToDevConsole("site 14", true);
  EXPECT_EQ(console->Memo1()->toPlainText(), "       0 site 12\n       1 site 13\n\nplain\n       4 site 14");
  // Thousands separators past 999.
  for (int i = console->LineCount(); i < 1000; ++i) WriteToDevConsole("x", false);
  // The loop has filled the console to 1000 lines, so the next number is 1,000, with its comma
  // still within the eight characters.
  WriteToDevConsole("far", true);
  EXPECT_TRUE(console->Memo1()->toPlainText().endsWith("\n   1,000 far"));

  test::ClickMark(console->CheckBox1());
  EXPECT_TRUE(console->windowFlags() & Qt::WindowStaysOnTopHint);
  test::SaveScreenshot(console, "developer_console");
  QTest::mouseClick(console->Button1(), Qt::LeftButton);
  EXPECT_EQ(console->LineCount(), 0);
  QTest::mouseClick(console->Button2(), Qt::LeftButton);
  EXPECT_FALSE(console->isVisible());
  // The same console comes back.
  WriteToDevConsole("again", true);
  EXPECT_EQ(DeveloperConsole(), console);
  EXPECT_EQ(console->Memo1()->toPlainText(), "       0 again");
  SetIsDeveloper(false);
  // The console outlives its test otherwise; later tests start without one.
  delete console;
  EXPECT_EQ(DeveloperConsole(), nullptr);
}

}  // namespace
}  // namespace kest
