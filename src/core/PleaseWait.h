#pragma once
// A please-wait object: tells the user what is going on during short blocking work on the GUI thread
// (opening data, preparing taxa, saving sessions). Its window comes from the UI services; without one
// (headless runs, CreateWithoutWindow) every window operation does nothing.
#include <memory>
#include <string>

namespace kest {

// Where a window is placed when shown.
enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };

// The please-wait window as its object drives it; every call comes on the GUI thread.
class IPleaseWaitView {
 public:
  virtual ~IPleaseWaitView() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Close() = 0;
  virtual void SetVisible(bool on) = 0;
  virtual bool Visible() const = 0;
  virtual void SetCaption(const std::string& text) = 0;
  // Writes the message panel and repaints it at once.
  virtual void SetAction(const std::string& text) = 0;
  virtual void SetBarPosition(int percent) = 0;
  // Shows the Cancel button, or hides it together with the title-bar buttons.
  virtual void SetShowCancel(bool on) = 0;
  virtual bool CancelButtonShown() const = 0;
  // True once the Cancel button was pressed (the window's modal result is Cancel).
  virtual bool CancelPressed() const = 0;
  virtual void SetMarquee() = 0;
  virtual void SetTimerEnabled(bool on) = 0;
  virtual void SetPosition(TPosition placement) = 0;
  virtual void ProcessMessages() = 0;
};

class TPleaseWait {
 public:
  // With a window from the UI services (none when they offer none).
  TPleaseWait();
  static std::unique_ptr<TPleaseWait> CreateWithoutWindow();
  // Closes the window.
  ~TPleaseWait();
  TPleaseWait(const TPleaseWait&) = delete;
  TPleaseWait& operator=(const TPleaseWait&) = delete;

  // Shows nothing while the program runs in Prototype mode; both let pending messages run.
  void Show();
  void Hide();
  void SetCaption(const std::string& text);
  void SetAction(const std::string& text);
  void SetPercentDone(int percent);
  void SetShowCancel(bool on);
  void SetMarquee();
  void SetTimerEnabled(bool on);
  void SetPosition(TPosition placement);
  void SetVisible(bool on);
  bool Visible() const;
  bool CancelButtonShown() const;
  // The user pressed Cancel; the work asks here whether to stop.
  bool CancelRequested() const;

  int PercentDone() const { return FPercent; }
  const std::string& Action() const { return FMessage; }
  const std::string& Caption() const { return FCaption; }
  bool ShowCancel() const { return FShowCancel; }
  bool HasWindow() const { return FWindow != nullptr; }

 private:
  struct TNoWindow {};
  explicit TPleaseWait(TNoWindow);

  int FPercent = 0;
  std::string FMessage;
  bool FShowCancel = false;
  std::string FCaption;
  std::unique_ptr<IPleaseWaitView> FWindow;
};

}  // namespace kest
