// Questions with the caller's buttons, answered from the keyboard: Alt with a button's letter, Enter for the
// default button, Escape for Cancel.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

#include "core/UIServices.h"
#include "core/ui/UIServicesQt.h"
#include "support/ModalDriver.h"

namespace kest {
namespace {

TEST(QuestionDlg, EveryButtonAnswersFromTheKeyboard) {
  const std::vector<TQuestionButton> session = {
      {mrYes, "Save Session..."}, {mrNo, "Close Without Saving"}, {mrCancel, "Cancel"}};
  const std::vector<TQuestionButton> openMode = {{21, "Align"}, {22, "Analyze"}, {mrCancel, "Cancel"}};
  const struct {
    const std::vector<TQuestionButton>* Buttons;
    int Default;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Result;
  } cases[] = {
      {&session, mrYes, Qt::Key_S, Qt::AltModifier, mrYes},
      {&session, mrYes, Qt::Key_W, Qt::AltModifier, mrNo},
      {&session, mrYes, Qt::Key_C, Qt::AltModifier, mrCancel},
      {&session, mrYes, Qt::Key_Escape, Qt::NoModifier, mrCancel},
      {&session, mrYes, Qt::Key_Return, Qt::NoModifier, mrYes},
      {&openMode, 22, Qt::Key_A, Qt::AltModifier, 21},
      {&openMode, 22, Qt::Key_N, Qt::AltModifier, 22},
      {&openMode, 22, Qt::Key_Return, Qt::NoModifier, 22},
      {&openMode, 22, Qt::Key_Escape, Qt::NoModifier, mrCancel},
  };
  TQtUIServices services;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Buttons->front().Caption << " key " << c.Key);
    QStringList shown;
    bool chose = false;
    test::WhenModal<QMessageBox>([&](QMessageBox* box) {
      for (QAbstractButton* b : box->buttons()) shown << b->text();
      // Letters go to the active window's shortcuts.
      EXPECT_TRUE(QTest::qWaitForWindowActive(box));
      QTest::keyClick(box, c.Key, c.Modifiers);
      // A button chosen by its letter clicks itself a moment later.
      chose = QTest::qWaitFor([box] { return !box->isVisible(); }, 2000);
      // A key that chose nothing must not leave the test waiting.
      if (!chose) box->done(-1);
    });
    const int result = services.QuestionDlg("Question", "Which?", mtCustom, *c.Buttons, c.Default);
    EXPECT_TRUE(chose) << shown.join("|").toStdString();
    if (chose) EXPECT_EQ(result, c.Result) << shown.join("|").toStdString();
  }
}

}  // namespace
}  // namespace kest
