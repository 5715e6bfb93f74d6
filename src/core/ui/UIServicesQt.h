#pragma once
// The Qt implementation of the UI services: message boxes, prompts and calls run on the GUI thread.
#include <QObject>
#include <atomic>
#include <memory>

#include "core/UIServices.h"

class QWidget;

namespace kest {

class TPleaseWaitDlg;

// Opens a file or folder with the desktop's application for it; false with the reason when there is none.
bool DesktopOpenFile(const std::string& fileName, std::string& error);

class TQtUIServices : public IUIServices {
 public:
  TQtUIServices();
  ~TQtUIServices() override;
  void ShowMessage(const std::string& msg) override;
  void ShowErrorMessage(const std::string& msg) override;
  void ShowWarning(const std::string& msg) override;
  int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext = 0) override;
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult,
                  int helpContext = 0) override;
  int CustomMessageDlg(TCustomMsgRequest& request) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool AskSaveFileName(const TSaveFileQuestion& question, std::string& fileName) override;
  void PleaseWaitBegin(const std::string& msg) override;
  void PleaseWaitEnd() override;
  void RunOnGuiThread(std::function<void()> call, bool wait) override;
  bool IsGuiThread() const override;
  // Runs the posted calls and the pending events of the GUI thread other than user input (a GUI thread
  // that waits for a worker must let the worker's synchronised calls run); 0 elsewhere.
  int ProcessQueuedCalls() override;
  std::unique_ptr<IRuntimeProgressView> CreateRuntimeProgressView(TRuntimeProgress& owner) override;
  std::unique_ptr<IPleaseWaitView> CreatePleaseWaitView() override;
  std::vector<std::string> InstalledFontFamilies() const override;
  // The window of PleaseWaitBegin, while one is open.
  TPleaseWaitDlg* PleaseWaitWindow() const { return FPleaseWait.get(); }

 private:
  int FPleaseWaitDepth = 0;
  std::unique_ptr<TPleaseWaitDlg> FPleaseWait;
  // Shared with the calls in flight, which may run after these services are gone.
  std::shared_ptr<std::atomic<int>> FCallsRun = std::make_shared<std::atomic<int>>(0);
};

}  // namespace kest
