/*
 * Checks the please-wait window at three levels: through the TPleaseWait object that work code
 * holds, as a dialog on its own, and through the begin and end calls of the installed UI services.
 * Captions, percent and visibility set on the object are read back from the widgets, while a click
 * on Cancel travels the other way and is seen by asking the object. The timer handler is called
 * directly, so the crawl is tested step by step.
 */
#include "core/ui/PleaseWaitDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "core/AppFlags.h"
#include "core/PleaseWait.h"
#include "core/ui/QtTestUI.h"

namespace kest {

namespace {

class PleaseWaitDlg : public ::testing::Test {
 protected:
  void SetUp() override { test::RecordingUI().Clear(); }
  test::TScriptedQtUI Ui;
};

}  // namespace

TEST_F(PleaseWaitDlg, TheObjectDrivesItsWindow) {
  TPleaseWait wait;
  ASSERT_TRUE(wait.HasWindow());
  auto widgets = QApplication::topLevelWidgets();
  TPleaseWaitDlg* dlg = nullptr;
  // The object's window is recognised by its state: still hidden, yet with its crawl timer
  // running. If several match, the last one is taken.
  for (QWidget* w : widgets)
    if (auto* d = qobject_cast<TPleaseWaitDlg*>(w); d && !d->isVisible() && d->Timer1()->isActive()) dlg = d;
  ASSERT_NE(dlg, nullptr);
  // The crawl timer would move the bar under the assertions below on a slow machine.
  dlg->SetTimerEnabled(false);
  EXPECT_EQ(dlg->windowTitle().toStdString(), "PROGRESS");
  EXPECT_EQ(dlg->StringDispPanel()->text().toStdString(), "PLEASE WAIT...");
  EXPECT_TRUE(dlg->StringDispPanel()->font().italic());
  // In front of the window it works for, not of every window.
  EXPECT_FALSE(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(dlg->ProgressBar1()->value(), 0);

  wait.SetCaption("Please Wait...");
  wait.SetAction("Setting up OTU information...");
  // The bar stops at 100, but the object gives back the 250 it was handed.
  wait.SetPercentDone(250);
  wait.Show();
  EXPECT_TRUE(wait.Visible());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Please Wait...");
  EXPECT_EQ(dlg->StringDispPanel()->text().toStdString(), "Setting up OTU information...");
  EXPECT_EQ(dlg->ProgressBar1()->value(), 100);
  EXPECT_EQ(wait.PercentDone(), 250);

  // Cancel only marks the window's result; the work asks for it.
  EXPECT_TRUE(wait.CancelButtonShown());
  dlg->CancelBtn()->click();
  EXPECT_TRUE(wait.CancelRequested());
  EXPECT_TRUE(wait.Visible());
  wait.SetShowCancel(false);
  EXPECT_FALSE(wait.CancelButtonShown());
  EXPECT_FALSE(dlg->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  wait.SetShowCancel(true);
  EXPECT_TRUE(wait.CancelButtonShown());

  wait.Hide();
  EXPECT_FALSE(wait.Visible());
  wait.SetVisible(true);
  EXPECT_TRUE(wait.Visible());
}

TEST_F(PleaseWaitDlg, NoWindowIsShownInPrototypeMode) {
  TPleaseWait wait;
  // The mode is global, so it is switched back right after the call. A Show() made under it is
  // dropped rather than postponed, which is why a second one is needed.
  SetIsPrototyperMode(true);
  wait.Show();
  SetIsPrototyperMode(false);
  EXPECT_FALSE(wait.Visible());
  wait.Show();
  EXPECT_TRUE(wait.Visible());
}

TEST_F(PleaseWaitDlg, TheBarCrawlsAndStartsAgainAfterHundred) {
  TPleaseWaitDlg dlg;
  // 100 is displayed for one step before the bar returns to 0.
  dlg.SetBarPosition(98);
  dlg.Timer1Timer();
  EXPECT_EQ(dlg.ProgressBar1()->value(), 99);
  dlg.Timer1Timer();
  EXPECT_EQ(dlg.ProgressBar1()->value(), 100);
  dlg.Timer1Timer();
  EXPECT_EQ(dlg.ProgressBar1()->value(), 0);
  dlg.SetTimerEnabled(false);
  EXPECT_FALSE(dlg.Timer1()->isActive());
  dlg.SetMarquee();
  // A range of 0 to 0 is how a Qt progress bar is told to show a busy indicator.
  EXPECT_EQ(dlg.ProgressBar1()->maximum(), 0);
  dlg.SetBarPosition(40);  // a percent ends the marquee
  EXPECT_EQ(dlg.ProgressBar1()->value(), 40);
}

TEST_F(PleaseWaitDlg, PleaseWaitBeginAndEndNestAroundOneWindow) {
  EXPECT_EQ(Ui.PleaseWaitWindow(), nullptr);
  UI().PleaseWaitBegin("Reading the Newick tree...");
  TPleaseWaitDlg* dlg = Ui.PleaseWaitWindow();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(dlg->CancelButtonShown());
  EXPECT_EQ(dlg->StringDispPanel()->text().toStdString(), "Reading the Newick tree...");
  // The nested call keeps the same window and only replaces its text. It now takes two ends to
  // close it.
  UI().PleaseWaitBegin("Preparing: Fitting column(s)");
  EXPECT_EQ(Ui.PleaseWaitWindow(), dlg);
  EXPECT_EQ(dlg->StringDispPanel()->text().toStdString(), "Preparing: Fitting column(s)");
  UI().PleaseWaitEnd();
  EXPECT_NE(Ui.PleaseWaitWindow(), nullptr);
  UI().PleaseWaitEnd();
  EXPECT_EQ(Ui.PleaseWaitWindow(), nullptr);
  UI().PleaseWaitEnd();  // one end too many changes nothing
  // Qt keeps override cursors on a stack, so one left behind would stay in force for the whole
  // application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace kest
