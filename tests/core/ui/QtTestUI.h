#pragma once
// The Qt services with scripted dialogs: windows and the GUI thread's event loop are real; messages and
// questions go to the recording services, which record them and answer from their script. Installed for
// the life of the object.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <functional>
#include <thread>

#include "core/ui/UIServicesQt.h"
#include "support/TestSupport.h"

namespace kest::test {

class TScriptedQtUI : public TQtUIServices {
 public:
  TScriptedQtUI() : FPrevious(SetUIServices(this)) {}
  ~TScriptedQtUI() override { SetUIServices(FPrevious); }
  void ShowMessage(const std::string& msg) override { RecordingUI().ShowMessage(msg); }
  void ShowErrorMessage(const std::string& msg) override { RecordingUI().ShowErrorMessage(msg); }
  void ShowWarning(const std::string& msg) override { RecordingUI().ShowWarning(msg); }
  int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext = 0) override {
    return RecordingUI().MessageDlg(caption, msg, type, buttons, defaultButton, helpContext);
  }
  int CustomMessageDlg(TCustomMsgRequest& request) override {
    return RecordingUI().CustomMessageDlg(request);
  }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    return RecordingUI().InputQuery(caption, prompt, value);
  }
  bool AskSaveFileName(const TSaveFileQuestion& question, std::string& fileName) override {
    return RecordingUI().AskSaveFileName(question, fileName);
  }

 private:
  IUIServices* FPrevious;
};

// The same, with questions of the caller's own buttons answered from the script too.
class TAnsweringQtUI : public TScriptedQtUI {
 public:
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult,
                  int helpContext = 0) override {
    return RecordingUI().QuestionDlg(caption, msg, type, buttons, defaultResult, helpContext);
  }
};

// Picks an entry of a drop-down list with the arrow keys, as a user would.
inline void ChooseWithKeys(QComboBox* box, int index) {
  box->setFocus();
  while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
  while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
}
inline void ChooseWithKeys(QComboBox* box, const QString& text) {
  ChooseWithKeys(box, box->findText(text));
}

// Clicks a check box or radio button on its mark (a stretched button's centre may lie past its text).
inline void ClickMark(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Runs the GUI thread's events until the predicate holds or the time is up; returns the predicate.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace kest::test
