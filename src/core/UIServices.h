#pragma once
// The seam through which engine code shows messages, asks questions, shows please-wait windows and runs
// work on the GUI thread. The program installs the Qt implementation; tests install a recording one;
// without either, a headless default writes to stderr and answers with the default button.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kest {

class IPleaseWaitView;
class IRuntimeProgressView;
class TRuntimeProgress;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;

// Modal results, numbered as the dialogs hand them out.
enum TModalResult {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrClose = 8,
  mrHelp = 9,
  mrTryAgain = 10,
  mrContinue = 11,
  mrAll = 12,
  mrNoToAll = 13,
  mrYesToAll = 14
};

int ModalResultOfButton(TMsgDlgBtn b);

// The request of the shared custom message dialog (one message, one check box, OK and Cancel).
struct TCustomMsgRequest {
  std::string Caption;
  std::string Message;
  std::string CheckBoxCaption;
  bool Checked = false;
  bool OptionSwitch = false;   // OK gives Yes and Cancel No while on; OK and Abort while off
  bool CloseQuestion = false;  // only picks images
  bool WithCancel = false;     // while OptionSwitch is on: a third button, Cancel, gives Cancel
  int HelpContext = 0;
};

// The question for the file a result is saved to.
struct TSaveFileQuestion {
  std::string Caption = "Please specify a file to save to";
  std::string FileName;  // proposed, with its folder
  // Offered file types: a description and a mask such as "*.csv"; the first is selected.
  std::vector<std::pair<std::string, std::string>> Filters;
};

// A button of a question whose captions the caller gives; choosing it returns ModalResult.
struct TQuestionButton {
  int ModalResult;
  std::string Caption;
};

class IUIServices {
 public:
  virtual ~IUIServices() = default;

  virtual void ShowMessage(const std::string& msg) = 0;
  virtual void ShowErrorMessage(const std::string& msg) = 0;
  virtual void ShowWarning(const std::string& msg) = 0;

  // A message box with the given buttons; returns the modal result of the button chosen.
  virtual int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                         const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext = 0) = 0;

  // A question with buttons of the caller's captions ("Align", "Analyze" ...); returns the modal result of
  // the button chosen. The default shows nothing and answers with defaultResult.
  virtual int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                          const std::vector<TQuestionButton>& buttons, int defaultResult,
                          int helpContext = 0);

  // The shared custom message dialog; writes the final check-box state back into the request.
  virtual int CustomMessageDlg(TCustomMsgRequest& request) = 0;

  // A one-line text prompt; false when cancelled.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;

  // The save dialog alone (AskSaveFile adds the overwrite question); false when the user gave up. The
  // default has no dialog and gives up, so nothing is written where nobody chose.
  virtual bool AskSaveFileName(const TSaveFileQuestion& question, std::string& fileName);

  virtual void PleaseWaitBegin(const std::string& msg) = 0;
  virtual void PleaseWaitEnd() = 0;

  // Runs the call on the GUI thread: at once when already there; otherwise queued, and with wait set the
  // caller blocks until it has run (Synchronize) or goes on at once (Queue).
  virtual void RunOnGuiThread(std::function<void()> call, bool wait) = 0;
  virtual bool IsGuiThread() const = 0;

  // Runs the queued calls (the headless and recording implementations have no event loop of their own).
  // Returns the number of calls run.
  virtual int ProcessQueuedCalls() { return 0; }

  // The window of a run-time progress object, created hidden on the GUI thread; the default shows nothing.
  virtual std::unique_ptr<IRuntimeProgressView> CreateRuntimeProgressView(TRuntimeProgress& owner);
  // The window of a please-wait object, created hidden on the GUI thread; null (the default) for none.
  virtual std::unique_ptr<IPleaseWaitView> CreatePleaseWaitView();
  // The font families installed on the system; the default knows none.
  virtual std::vector<std::string> InstalledFontFamilies() const { return {}; }
};

// The installed services; never null.
IUIServices& UI();
// Installs services (not owned; nullptr restores the headless default). Returns the previous ones.
IUIServices* SetUIServices(IUIServices* services);

// The please-wait window over a scope (none when On is false): it comes down however the scope is left.
class TPleaseWaitScope {
 public:
  explicit TPleaseWaitScope(const std::string& msg, bool On = true) : FOn(On) {
    if (FOn) UI().PleaseWaitBegin(msg);
  }
  ~TPleaseWaitScope() {
    if (FOn) UI().PleaseWaitEnd();
  }
  TPleaseWaitScope(const TPleaseWaitScope&) = delete;
  TPleaseWaitScope& operator=(const TPleaseWaitScope&) = delete;

 private:
  bool FOn;
};

// Convenience forms used by engine code.
inline bool AskYesNo(const std::string& caption, const std::string& msg, TMsgDlgBtn defaultButton = mbYes) {
  return UI().MessageDlg(caption, msg, mtConfirmation, {mbYes, mbNo}, defaultButton) == mrYes;
}

// Asks where to save; an existing file is replaced only when the user says so (No asks again). False when
// the user gave up; otherwise fileName is the chosen file.
bool AskSaveFile(const TSaveFileQuestion& question, std::string& fileName);

// A GUI-thread queue used by the headless and recording services: the thread that created it is the GUI
// thread; other threads post calls and, when waiting, block until the GUI thread runs them.
class TGuiCallQueue {
 public:
  TGuiCallQueue();
  ~TGuiCallQueue();
  void Run(std::function<void()> call, bool wait);
  bool IsGuiThread() const;
  int ProcessPending();
  // Processes calls until the predicate holds or the timeout (ms) elapses; returns the predicate.
  bool ProcessUntil(const std::function<bool()>& done, int timeoutMs);
  void AdoptCurrentThread();

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

// The default when nothing else is installed: writes to stderr and answers with the default button.
class THeadlessUIServices : public IUIServices {
 public:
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
  int ProcessQueuedCalls() override;
  TGuiCallQueue& Queue() { return FQueue; }

 private:
  TGuiCallQueue FQueue;
};

}  // namespace kest
