// The alignment editor's welcome dialog: its kept choice, its results and its toolbar.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <filesystem>

#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignEditWelcomeDlg.h"
#include "app/KestMainForm.h"
#include "core/IniPropStorage.h"
#include "core/PrivateFolder.h"
#include "core/VersionInfo.h"
#include "core/ui/QtTestUI.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

// The mouse click goes to the button that the toolbar made for the action, so the tests take the
// path of a user and not QAction::trigger.
void Click(TWelcomeForm& form, QAction* action) {
  QTest::mouseClick(form.ToolBar1()->widgetForAction(action), Qt::LeftButton);
}

// The click lands 6 pixels from the left edge at half height, on the round indicator. The centre
// of a wide radio button can lie to the right of its text, where Qt does not take the click.
void Choose(QRadioButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// An editor that exists but is hidden counts as none. The menu test relies on this to see that
// Cancel closed the editor.
TAlignEditMainForm* ShownEditor() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TAlignEditMainForm*>(w); f && f->isVisible()) return f;
  return nullptr;
}

class WelcomeFormTest : public ::testing::Test {
 protected:
  // Removing the file that holds the kept choice stops one test's click from deciding what is
  // checked in the next. A file that does not exist is no error for remove.
  void SetUp() override { std::filesystem::remove(GetPrivateFilePath(kSessionIniFile)); }
};

TEST_F(WelcomeFormTest, TheCheckedChoiceSurvivesARestart) {
  for (QRadioButton* (TWelcomeForm::*button)() const :
       {&TWelcomeForm::OpenFileBtn, &TWelcomeForm::OpenSessionBtn, &TWelcomeForm::NewAlignmentBtn}) {
    QString chosen;
    {
      // The inner scope destroys this form before the second one is built, so the second can only
      // learn the choice from what outlived the first.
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
  // The same form is shown again in each round, so a result of 2 must come out whichever button is
  // checked and however often the form was closed before.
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
  // The form's layout has passed its width on to the toolbar's panel.
  const auto laidOut = [&] { return bar->parentWidget()->width() == form.layout()->contentsRect().width(); };
  form.resize(601, form.height());
  // Resizing and layout arrive through events, so the test waits for both the new width and the
  // panel that follows it. Reading the bar's position earlier could give the old layout.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.width() == 601 && laidOut(); }, 5000));
  const int panel = bar->parentWidget()->width();
  // One pixel of tolerance covers the halving of an odd difference: a panel of 581 and a bar of
  // 400 leave 181, which integer division turns into 90.
  EXPECT_LE(std::abs(bar->x() - (panel - bar->width()) / 2), 1);
  const int left = bar->x();
  // The minimum width was just shown to be the bar's width plus 20, so without this line Qt would
  // clamp the next resize and the form would not get narrower than the bar.
  form.setMinimumWidth(0);
  form.resize(bar->width() / 2, form.height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.width() < 601 && laidOut(); }, 5000));
  ASSERT_LT(bar->parentWidget()->width(), bar->width());
  // Centring by the formula would give a negative position here; a bar of 400 in a panel of 200
  // would start at -100. The bar has to keep its last position instead.
  EXPECT_EQ(bar->x(), left);
}

// From the main window's Align > Edit/Build Alignment: the choice clicked there is the one checked after a
// restart, and Cancel closes the editor without opening anything, whatever is checked.
TEST_F(WelcomeFormTest, FromTheAlignMenuTheChoiceIsKeptAndCancelOpensNothing) {
  RegisterAlignEditMainForm();
  TKestForm main(QStringList{"kest"});
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  main.AnalyzeBtnClick();
  auto* align = main.findChild<QToolButton*>(QStringLiteral("AlignBtn"));
  // Counts the file dialogs that open, and closes them.
  const auto fileDialogs = std::make_shared<int>(0);
  const auto closeFileDialog = [fileDialogs] {
    WhenModal<QFileDialog>(
        [fileDialogs](QFileDialog* d) {
          ++*fileDialogs;
          // The rejection is queued so that the dialog closes from its own event loop, after this
          // handler has returned.
          QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        },
        2000);
  };
  // The handler is set up before the menu click, because the modal form holds up the code that
  // opens it. For the same reason the file dialog's handler is set up before OK is clicked.
  WhenModal<TWelcomeForm>([&closeFileDialog](TWelcomeForm* f) {
    Choose(f->OpenFileBtn());
    closeFileDialog();
    Click(*f, f->OkAction());
  });
  ClickDropDown(align, QStringLiteral("Edit/Build Alignment"));
  ASSERT_TRUE(ProcessEventsUntil([fileDialogs] { return *fileDialogs == 1 && ShownEditor(); }));
  {
    TWelcomeForm restarted;
    EXPECT_TRUE(restarted.OpenFileBtn()->isChecked());
    EXPECT_FALSE(restarted.NewAlignmentBtn()->isChecked());
  }

  for (QRadioButton* (TWelcomeForm::*button)() const :
       {&TWelcomeForm::OpenSessionBtn, &TWelcomeForm::NewAlignmentBtn}) {
    ASSERT_NE(ShownEditor(), nullptr);
    bool offered = false;
    int result = 0;
    WhenModal<TWelcomeForm>([&](TWelcomeForm* f) {
      // Either of the two buttons may be checked, so the test leaves open whether a cancelled form
      // stores its click. What it rules out is a fall back to the new alignment choice.
      offered = f->OpenFileBtn()->isChecked() || f->OpenSessionBtn()->isChecked();
      Choose((f->*button)());
      closeFileDialog();
      Click(*f, f->CancelAction());
      result = f->result();
    });
    ClickDropDown(align, QStringLiteral("Edit/Build Alignment"));
    ASSERT_TRUE(ProcessEventsUntil([] { return ShownEditor() == nullptr; }));
    EXPECT_TRUE(offered);
    EXPECT_EQ(result, 2);
    // The editor is back for the next round.
    GetAlignEditMainForm(true);
  }
  // A file dialog that a Cancel queued would open, and be counted, here.
  QCoreApplication::processEvents();
  // The one dialog is that of the OK round; both Cancel rounds must have added none.
  EXPECT_EQ(*fileDialogs, 1);
  if (TAlignEditMainForm* w = ShownEditor()) w->close();
  // A plain processEvents call does not deliver deferred deletions posted at this level, so they
  // are sent here, while the main form still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WelcomeFormTest, IsOneOfTheSharedWindows) {
  RegisterWelcomeForm();
  const std::vector<std::string> made = CreateSharedWindows();
  EXPECT_NE(std::find(made.begin(), made.end(), "TWelcomeForm"), made.end());
  ASSERT_NE(WelcomeForm(), nullptr);
  TWelcomeForm* first = WelcomeForm();
  // The second call must leave an existing window alone, since other code may hold the pointer to
  // it.
  CreateSharedWindows();
  EXPECT_EQ(WelcomeForm(), first);
}

}  // namespace
}  // namespace kest::test
