#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "core/AnalysisCodes.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/KestCustomMsgDlg.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/UIServicesQt.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

enum TEnding { ClickOk, ClickCancel, CloseFrame, PressEscape, AltY, AltN, AltO, AltC };

// Shows the dialog and ends it the way given, with a real click, frame close or key (a letter that chooses
// nothing leaves the dialog to its frame's close box).
int ShowAndEnd(TKestCustomMsgDlg& dlg, TEnding ending, const std::string& message, bool& checked,
               const char* screenshot = nullptr) {
  QTimer::singleShot(0, &dlg, [&dlg, ending, screenshot] {
    if (screenshot) test::SaveScreenshot(&dlg, screenshot);
    switch (ending) {
      case ClickOk:
        QTest::mouseClick(dlg.ToolBar1()->widgetForAction(dlg.OkAction()), Qt::LeftButton);
        break;
      case ClickCancel:
        QTest::mouseClick(dlg.ToolBar1()->widgetForAction(dlg.CancelAction()), Qt::LeftButton);
        break;
      case CloseFrame:
        dlg.close();
        break;
      case PressEscape:
        QTest::keyClick(&dlg, Qt::Key_Escape);
        break;
      case AltY:
      case AltN:
      case AltO:
      case AltC: {
        const Qt::Key keys[] = {Qt::Key_Y, Qt::Key_N, Qt::Key_O, Qt::Key_C};
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, keys[ending - AltY], Qt::AltModifier);
        if (dlg.isVisible()) dlg.close();
        break;
      }
    }
  });
  return dlg.ShowDialog("Caption", "Do not ask again", checked, 0, message);
}

TEST(KestCustomMsgDlg, ModesGiveTheirResultsForEachWayOfClosing) {
  const struct {
    bool YesNo;
    TEnding Ending;
    int Result;
    bool ByButton;
  } cases[] = {
      {true, ClickOk, mrYes, true},
      {true, ClickCancel, mrNo, true},
      {true, CloseFrame, mrNo, false},
      {true, PressEscape, mrNo, false},
      {false, ClickOk, mrOk, true},
      {false, ClickCancel, mrAbort, true},
      {false, CloseFrame, mrAbort, false},
      {false, PressEscape, mrAbort, false},
      // Each button's letter, as its picture reads.
      {true, AltY, mrYes, true},
      {true, AltN, mrNo, true},
      {false, AltO, mrOk, true},
      {false, AltC, mrAbort, true},
  };
  TKestCustomMsgDlg dlg;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "yes/no " << c.YesNo << " ending " << c.Ending);
    dlg.SetYesNoMode(c.YesNo);
    bool checked = false;
    EXPECT_EQ(ShowAndEnd(dlg, c.Ending, "Go on?", checked), c.Result);
    EXPECT_EQ(dlg.ClosedByButton(), c.ByButton);
    EXPECT_FALSE(dlg.isVisible());
  }
}

TEST(KestCustomMsgDlg, TheLabelStartsWithABlankAndTheCheckBoxComesBack) {
  TKestCustomMsgDlg dlg;
  bool checked = false;
  QTimer::singleShot(0, &dlg, [&dlg] {
    EXPECT_EQ(dlg.MsgLabel()->text(), " Keep the data?");
    EXPECT_EQ(dlg.windowTitle(), "Keep");
    EXPECT_EQ(dlg.CheckBox1()->text(), "Remember");
    EXPECT_FALSE(dlg.CheckBox1()->isChecked());
    test::ClickMark(dlg.CheckBox1());
    QTest::mouseClick(dlg.ToolBar1()->widgetForAction(dlg.OkAction()), Qt::LeftButton);
  });
  EXPECT_EQ(dlg.ShowDialog("Keep", "Remember", checked, 7, "Keep the data?"), mrOk);
  EXPECT_TRUE(checked);
  EXPECT_EQ(dlg.HelpContext(), 7);
}

TEST(KestCustomMsgDlg, PicturesFollowTheModesAndTheCloseQuestion) {
  ASSERT_EQ(std::string(kCloseQuestion).size(), 52u);
  TKestCustomMsgDlg dlg;
  EXPECT_FALSE(dlg.YesNoMode());
  EXPECT_EQ(DlgImageIndex(dlg.OkAction()), 5);
  EXPECT_EQ(DlgImageIndex(dlg.CancelAction()), 0);
  EXPECT_EQ(dlg.IconIndex(), 1);
  EXPECT_EQ(dlg.ButtonsImageList().size(), 12);

  dlg.SetYesNoMode(true);
  EXPECT_EQ(DlgImageIndex(dlg.OkAction()), 7);
  EXPECT_EQ(DlgImageIndex(dlg.CancelAction()), 4);
  EXPECT_EQ(dlg.IconIndex(), 0);

  // The shared routine picks the close question by its exact text; the Qt services show it here. The close
  // question has pictures of its own; any other message keeps those of its mode, Yes and No included.
  TQtUIServices services;
  IUIServices* previous = SetUIServices(&services);
  const struct {
    std::string Message;
    bool YesNo;
    int OkPicture;
    int CancelPicture;
  } cases[] = {
      {kCloseQuestion, true, 11, 0},
      {"Are you sure you want to close Kest?", true, 7, 4},  // without the blanks: not the close question
      {"Use the active data?", true, 7, 4},
      {kCloseQuestion, false, 11, 0},
      {"Use the active data?", false, 5, 0},
      {kCloseQuestion, true, 11, 0},  // after another question the close question's pictures come back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    int okPicture = -1, cancelPicture = -1;
    QTimer::singleShot(0, &dlg, [&] {
      okPicture = DlgImageIndex(dlg.OkAction());
      cancelPicture = DlgImageIndex(dlg.CancelAction());
      if (c.Message == kCloseQuestion && c.YesNo) test::SaveScreenshot(&dlg, "custom_msg_close_question");
      QTest::mouseClick(dlg.ToolBar1()->widgetForAction(dlg.OkAction()), Qt::LeftButton);
    });
    bool checked = false;
    const int result =
        ShowCustomMessageDlg(c.Message, "Closing", "", checked, c.YesNo ? kCustomMsgOptionSwitch : 0, 0);
    EXPECT_EQ(result, c.YesNo ? mrYes : mrOk);
    EXPECT_EQ(okPicture, c.OkPicture);
    EXPECT_EQ(cancelPicture, c.CancelPicture);
  }
  SetUIServices(previous);
}

TEST(KestCustomMsgDlg, WithCancelATrueCancelBesideYesAndNo) {
  TKestCustomMsgDlg dlg;
  dlg.SetYesNoMode(true);
  dlg.SetWithCancel(true);
  bool checked = false;
  QTimer::singleShot(0, &dlg, [&dlg] {
    QTest::mouseClick(dlg.ToolBar1()->widgetForAction(dlg.ThirdCancelAction()), Qt::LeftButton);
  });
  EXPECT_EQ(dlg.ShowDialog("c", "", checked, 0, "m"), mrCancel);
  // Closing by the frame must not mean No here: No closes the active data.
  EXPECT_EQ(ShowAndEnd(dlg, CloseFrame, "m", checked), mrCancel);
  dlg.SetWithCancel(false);
  EXPECT_FALSE(dlg.ThirdCancelAction()->isVisible());
  EXPECT_EQ(ShowAndEnd(dlg, CloseFrame, "m", checked), mrNo);
}

// The one dialog shows question after question: each is measured for its own text and buttons, so a
// longer message after a short one, or a third button, is not cut off.
// A new dialog's first question too, asked before any event reaches it.
TEST(KestCustomMsgDlg, EachQuestionIsLaidOutForItsOwnTextAndButtons) {
  const std::string longText =
      "MP branch lengths are not automatically computed because it can be time consuming. Compute branch "
      "lengths now? This can also be done at a later time by unselecting the \"Topology Only\" setting.";
  const struct {
    bool WithCancel;
    std::string Message;
  } questions[] = {{false, longText},
                   {false, "Go on?"},
                   {true, longText},
                   {false, longText + " " + longText},
                   {true, "Go on?"}};
  TKestCustomMsgDlg dlg;
  dlg.SetYesNoMode(true);
  for (const auto& q : questions) {
    SCOPED_TRACE(q.Message.substr(0, 20) + (q.WithCancel ? " with Cancel" : ""));
    dlg.SetWithCancel(q.WithCancel);
    QTimer::singleShot(0, &dlg, [&dlg] {
      QCoreApplication::sendPostedEvents();
      QLabel* label = dlg.MsgLabel();
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
      QWidget* panel = dlg.ToolBar1()->parentWidget();
      for (QAction* a : dlg.ToolBar1()->actions()) {
        if (!a->isVisible()) continue;
        QWidget* button = dlg.ToolBar1()->widgetForAction(a);
        const QRect at(button->mapTo(panel, QPoint(0, 0)), button->size());
        EXPECT_TRUE(panel->rect().contains(at)) << a->objectName().toStdString() << " at " << at.x() << "+"
                                                << at.width() << " in " << panel->width();
      }
      static int shot = 0;
      test::SaveScreenshot(&dlg, ("custom_msg_question_" + std::to_string(++shot)).c_str());
      QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    bool checked = false;
    dlg.ShowDialog("Question", "Do not prompt again", checked, 0, q.Message);
  }
}

// Right after a box closes, the window system has not yet given the asker back its activation: the next
// question is still the asker's, not the main window's shared one, which would lift the main window over it.
TEST(KestCustomMsgDlg, AQuestionRightAfterAClosedBoxStaysWithTheAsker) {
  QWidget main;
  TKestCustomMsgDlg shared(&main);
  ASSERT_EQ(KestCustomMsgDlg(), &shared);
  QWidget asker;
  main.show();
  asker.show();
  asker.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&asker));
  TQtUIServices ui;
  QWidget* boxParent = nullptr;
  test::WhenModal<QMessageBox>([&](QMessageBox* box) {
    boxParent = box->parentWidget();
    box->done(QMessageBox::Ok);
  });
  ui.ShowMessage("first");
  EXPECT_EQ(boxParent, &asker);
  QApplication::setActiveWindow(nullptr);
  QWidget* owner = nullptr;
  test::WhenModal<TKestCustomMsgDlg>([&](TKestCustomMsgDlg* d) {
    owner = d->window()->parentWidget();
    d->done(mrYes);
  });
  TCustomMsgRequest request;
  request.Message = "second";
  request.OptionSwitch = true;
  ui.CustomMessageDlg(request);
  EXPECT_EQ(owner, &asker);
}

TEST(KestCustomMsgDlg, TheFirstInstanceIsTheSharedOne) {
  ASSERT_EQ(KestCustomMsgDlg(), nullptr);
  {
    TKestCustomMsgDlg first;
    TKestCustomMsgDlg second;
    EXPECT_EQ(KestCustomMsgDlg(), &first);
  }
  EXPECT_EQ(KestCustomMsgDlg(), nullptr);
}

}  // namespace
}  // namespace kest
