/*
 * Tests the dialog that asks whether to go on at a site with very many evolutionary paths. The
 * caller sets a number with SetNumPaths, a button or the countdown closes the dialog with a result
 * code, and NumPaths and AskAgain then give the user's choices. Most tests call the handlers
 * directly, without showing the window or waiting for the timer.
 */
#include "treebuild/ui/ParsimonyEvoPathsDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "core/ui/QtTestUI.h"

namespace kest {
namespace {

TEST(EvoPathsDlg, ControlsAndTexts) {
  TEvoPathsDlg dlg;
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Current site has many possible evolutionary paths");
  EXPECT_EQ(dlg.Label1->text().toStdString(), "Num Paths Before Prompt");
  EXPECT_EQ(dlg.CountLabel->text().toStdString(), "30");
  EXPECT_EQ(dlg.SkipBtn->text().toStdString(), "Go To Next Site");
  EXPECT_EQ(dlg.ContinueBtn->text().toStdString(), "Continue At This Site");
  EXPECT_TRUE(dlg.CheckBox1->isChecked());
  EXPECT_EQ(dlg.NumPathsEdit->text().toStdString(), "1000");
  EXPECT_TRUE(dlg.InvalidPathsLabel->isHidden());
  EXPECT_EQ(dlg.Timer1->interval(), 1000);
  EXPECT_TRUE(dlg.Label2->wordWrap());
  // Takes a picture on request; it comes after the checks because it changes the number shown.
  if (const char* dir = std::getenv("KEST_SCREENSHOT_DIR")) {
    dlg.SetNumPaths(50000000);
    dlg.show();
    QCoreApplication::processEvents();
    dlg.grab().save(QString(dir) + "/evo_paths_dlg.png");
  }
}

TEST(EvoPathsDlg, ButtonsReturnTheirResultsWithTheNumberEntered) {
  {
    TEvoPathsDlg dlg;
    dlg.SetNumPaths(5000);
    EXPECT_EQ(dlg.NumPathsEdit->text().toStdString(), "5000");
    dlg.ContinueBtnClick();
    // Continue ends with 1 and Skip with 3; 0 means the dialog has not been answered.
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(dlg.NumPaths(), 5000);
    EXPECT_TRUE(dlg.AskAgain());
  }
  {
    TEvoPathsDlg dlg;
    dlg.SetNumPaths(5000);
    dlg.NumPathsEdit->setText("250");
    dlg.CheckBox1->setChecked(false);
    dlg.SkipBtnClick();
    EXPECT_EQ(dlg.result(), 3);
    EXPECT_EQ(dlg.NumPaths(), 250);
    EXPECT_FALSE(dlg.AskAgain());
  }
}

TEST(EvoPathsDlg, InvalidNumbersKeepTheDialogOpen) {
  // Empty, zero, and a 20-digit number too large for a 64-bit integer.
  for (const char* text : {"", "0", "99999999999999999999"}) {
    TEvoPathsDlg dlg;
    dlg.SetNumPaths(77);
    dlg.NumPathsEdit->setText(text);
    dlg.ContinueBtnClick();
    EXPECT_EQ(dlg.result(), 0) << text;
    EXPECT_FALSE(dlg.InvalidPathsLabel->isHidden()) << text;
    // A refused entry leaves the caller's 77 in force.
    EXPECT_EQ(dlg.NumPaths(), 77) << text;
    dlg.NumPathsEdit->setText("12");
    dlg.SkipBtnClick();
    EXPECT_EQ(dlg.result(), 3);
    EXPECT_TRUE(dlg.InvalidPathsLabel->isHidden());
  }
}

TEST(EvoPathsDlg, CountdownContinuesWithTheCallersNumber) {
  TEvoPathsDlg dlg;
  dlg.SetNumPaths(4321);
  dlg.NumPathsEdit->setText("9");
  // Thirty ticks take the count from 30 to 0 with the dialog still open; the next tick closes it
  // as Continue and discards the typed 9.
  for (int i = 0; i < 30; ++i) dlg.Timer1Timer();
  EXPECT_EQ(dlg.CountLabel->text().toStdString(), "0");
  EXPECT_EQ(dlg.result(), 0);
  dlg.Timer1Timer();
  EXPECT_EQ(dlg.result(), 1);
  EXPECT_EQ(dlg.NumPaths(), 4321);
  EXPECT_FALSE(dlg.Timer1->isActive());
}

TEST(EvoPathsDlg, TheEngineGetsThisWindowAsItsPrompt) {
  // The factory is shared state, so the former one is kept and put back at the end.
  auto previous = SetEvoPathsPromptFactory(nullptr);
  EXPECT_EQ(CreateEvoPathsPrompt(), nullptr);
  RegisterEvoPathsDlg();
  auto prompt = CreateEvoPathsPrompt();
  EXPECT_NE(dynamic_cast<TEvoPathsDlg*>(prompt.get()), nullptr);
  SetEvoPathsPromptFactory(previous);
}

}  // namespace
}  // namespace kest
