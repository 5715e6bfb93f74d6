/*
 * Records, shows and raises error messages, and opens the help page that belongs to one. An error
 * passes through the shared handler first, then through a message box run on the GUI thread, and
 * leaves as an exception whose text is empty if the user has already seen it. Help requests go to
 * an installable opener that is kept behind a mutex.
 */
#include "core/ErrorReporting.h"

#include <mutex>

#include "core/KestErrorHandler.h"
#include "core/KestErrors.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"

namespace kest {

namespace {
// The lock and the opener are function-local statics, built on first use, so an opener can be
// installed even while other globals are still being initialised.
std::mutex& OpenerLock() {
  static std::mutex m;
  return m;
}
THelpContextOpener& Opener() {
  static THelpContextOpener opener;
  return opener;
}

// Message boxes belong to the GUI thread: a report from a worker waits there for the user's answer.
int MessageDlgOnGui(const std::string& caption, const std::string& msg, TMsgDlgType type,
                    const TMsgDlgButtons& buttons, int helpContext) {
  // The lambda writes to this local by reference, so the call must block until the box is closed.
  int result = mrNone;
  UI().RunOnGuiThread([&] { result = UI().MessageDlg(caption, msg, type, buttons, mbOK, helpContext); },
                      true);
  return result;
}
}  // namespace

TKestErrorHandler& GetErrorHandler() {
  static TKestErrorHandler handler;
  return handler;
}

void RaiseErrorMessage(int helpContext, const std::string& message, bool dontShow) {
  int h = helpContext;
  std::string msg = message;
  // Recording comes before the stop and quiet branches, so the handler receives the message even
  // when no box appears.
  GetErrorHandler().AddMessage(msg, h);
  if (h == kHelpContextUserStopped) {
    GetErrorHandler().Append(kUserStoppedComputation);
    throw EAbort("");
  }
  if (h == kHelpContextNoPage) h = -1;
  if (!dontShow) {
    ShowErrorMessage(msg, h);
    msg.clear();
  }
  if (h < 0) throw EKestError(msg);
  throw EKestError(msg, h);
}

void RaiseErrorMessageQuietly(const std::string& message) {
  RaiseErrorMessage(kHelpContextNone, message, true);
}

void ShowErrorMessage(const std::string& message, int helpContext) {
  const TMsgDlgButtons buttons =
      helpContext == kHelpContextNone ? TMsgDlgButtons{mbOK} : TMsgDlgButtons{mbOK, mbHelp};
  const int result = MessageDlgOnGui("Warning", message, mtWarning, buttons, helpContext);
  if (helpContext != kHelpContextNone && result != mrOk) ShowHelpForContext(helpContext);
}

void ShowExceptionMessage(const std::exception& e) {
  if (IsQuietStop(e)) return;
  int helpContext = -1;
  // Only an EKestError carries a help context. Other exceptions keep -1, which gives a box with OK
  // alone and context 0.
  if (auto* k = dynamic_cast<const EKestError*>(&e)) helpContext = k->HelpContext();
  const TMsgDlgButtons buttons = helpContext > 0 ? TMsgDlgButtons{mbOK, mbHelp} : TMsgDlgButtons{mbOK};
  const int result = MessageDlgOnGui("Error", e.what(), mtError, buttons, helpContext > 0 ? helpContext : 0);
  if (helpContext > 0 && result == mrHelp) ShowHelpForContext(helpContext);
}

std::string ErrorReportText(const std::string& className, const std::string& message) {
  const std::string br = "\r\n";
  if (className == "EOutOfMemory")
    return "The current analysis cannot be completed because Kest is not able to " + br +
           "allocate sufficient memory from the system. This is not an error but " + br +
           "rather a limitation due the intensive memory requirements of the calculation " + br +
           "requested and the data used.";
  return "An error has occured preventing the current action from being completed. " + br +
         "Description: " + className + br + "Message: " + message + br +
         "The authors would greatly appreciate your help in resolving this error. " + br +
         "To help, please submit a bug report at " + ProductWebsiteUrl() + "/bugs";
}

void ShowErrorReport(const std::string& className, const std::string& message) {
  MessageDlgOnGui("Oh no! KEST encountered an error!", ErrorReportText(className, message), mtInformation,
                  {mbOK}, 0);
}

THelpContextOpener SetHelpContextOpener(THelpContextOpener opener) {
  std::lock_guard<std::mutex> lock(OpenerLock());
  // After the swap the parameter holds the previous opener, which a caller can install again
  // later.
  std::swap(Opener(), opener);
  return opener;
}

void ShowHelpForContext(int helpContext) {
  THelpContextOpener opener;
  {
    // The opener is copied under the lock and called after its release. Holding the lock while
    // waiting for the GUI thread could deadlock if that thread, or the opener itself, called
    // SetHelpContextOpener.
    std::lock_guard<std::mutex> lock(OpenerLock());
    opener = Opener();
  }
  if (opener) UI().RunOnGuiThread([&] { opener(helpContext); }, true);
}

}  // namespace kest
