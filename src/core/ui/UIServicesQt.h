#pragma once
// The Qt implementation of the UI services: message boxes, prompts and calls run on the GUI thread.
#include <QObject>

#include "core/UIServices.h"

class QWidget;

namespace kest {

class TQtUIServices : public IUIServices {
 public:
  TQtUIServices();
  void ShowMessage(const std::string& msg) override;
  void ShowErrorMessage(const std::string& msg) override;
  void ShowWarning(const std::string& msg) override;
  int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext = 0) override;
  int CustomMessageDlg(TCustomMsgRequest& request) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  void PleaseWaitBegin(const std::string& msg) override;
  void PleaseWaitEnd() override;
  void RunOnGuiThread(std::function<void()> call, bool wait) override;
  bool IsGuiThread() const override;

 private:
  int FPleaseWaitDepth = 0;
};

}  // namespace kest
