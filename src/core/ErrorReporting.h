#pragma once
// Stops an operation with a message: records it in the program-wide error handler, shows it (with a Help
// button where a help page exists) and raises, so that the callers' clean-up runs.
#include <exception>
#include <functional>
#include <string>

namespace kest {

class TKestErrorHandler;

// Help contexts with a fixed meaning; any other positive number names a help page.
constexpr int kHelpContextNone = 0;            // no help page: OK only
constexpr int kHelpContextNoPage = 4523;       // an error without a help page: treated as -1
constexpr int kHelpContextUserStopped = 4524;  // the user stopped the computation: nothing is shown
constexpr const char* kUserStoppedComputation = "user stopped computation";

TKestErrorHandler& GetErrorHandler();

// Records the message, shows it unless dontShow, and raises: an exception with an empty message when it was
// shown (so that outer handlers stay silent) or when the user stopped (help context 4524), otherwise one
// carrying the message and the help context. Never returns.
[[noreturn]] void RaiseErrorMessage(int helpContext, const std::string& message, bool dontShow = false);
[[noreturn]] void RaiseErrorMessageQuietly(const std::string& message);

// A warning box; with a help context other than 0 it has a Help button that opens the context's page.
void ShowErrorMessage(const std::string& message, int helpContext);
// An error box for an exception that reached a top-level handler; silent for a quiet stop.
void ShowExceptionMessage(const std::exception& e);
// The report of an unexpected fault; "EOutOfMemory" gets the out-of-memory text instead of a bug report.
void ShowErrorReport(const std::string& className, const std::string& message);
std::string ErrorReportText(const std::string& className, const std::string& message);

// Opens the help page of a help context. The help system installs the opener at start-up; until then, and
// in tests without one, asking for help does nothing. Returns the previous opener.
using THelpContextOpener = std::function<void(int helpContext)>;
THelpContextOpener SetHelpContextOpener(THelpContextOpener opener);
void ShowHelpForContext(int helpContext);

}  // namespace kest
