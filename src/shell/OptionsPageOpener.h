#pragma once
// The way into the shared HTML options window for code that does not link the browser: the window
// installs an opener at start-up; callers hand it a page, its script and what to do with the answer.
#include <functional>
#include <string>
#include <vector>

namespace kest {

struct TOptionsPageRequest {
  std::string File;  // relative to the private folder
  std::string Script;
  std::string Caption;
  int ClientWidth = 0;
  int ClientHeight = 0;
  int HelpContext = 0;
  std::string DomProcedure;
  // The page's values by index, once the user confirmed; later, on the window thread.
  std::function<void(const std::vector<std::string>& values)> OnReply;
  // The window was dismissed without a reply.
  std::function<void()> OnClosed;
};

struct TOptionsPageOpener {
  // Shows the page; raises EKestError when the page cannot be shown.
  std::function<void(const TOptionsPageRequest& request)> Open;
  std::function<void()> Hide;
};

// Installs (an empty opener removes it); returns the one it replaces.
TOptionsPageOpener RegisterOptionsPageOpener(TOptionsPageOpener opener);
bool HasOptionsPageOpener();
// Raises EKestError "The options window is not available in this build." without an opener.
void OpenOptionsPage(const TOptionsPageRequest& request);
void HideOptionsPage();

}  // namespace kest
