#pragma once
// What the browser tests share: one started browser runtime for the test program (Chromium's flags for
// running as root and without a GPU are set here, in the tests only), pages on its profile, and bounded
// waits for loads and replies.
#include <QString>
#include <functional>
#include <string>

#include "shell/ui/web/KestRenderProcess.h"

class QWebEnginePage;

namespace kest::test {

constexpr int kWebWaitMs = 20000;

// Chromium runs inside the test process on threads of its own that ThreadSanitizer cannot follow (every run
// reports races inside Qt WebEngine, libevent and fontconfig), so the browser tests do not run there.
#if defined(__SANITIZE_THREAD__)
constexpr bool kBrowserUnderThreadSanitizer = true;
#else
constexpr bool kBrowserUnderThreadSanitizer = false;
#endif
#define KEST_NEEDS_BROWSER()                      \
  if (::kest::test::kBrowserUnderThreadSanitizer) \
  GTEST_SKIP() << "Qt WebEngine does not run under ThreadSanitizer"

// Runs events until done() holds or the time is up (false). Chromium works in many small posted steps: each
// turn runs all that is ready and naps 1 ms, where QTest::qWaitFor naps 10 ms after each pass and slows a
// page round trip.
bool PumpUntil(const std::function<bool()>& done, int ms = kWebWaitMs);

// The page is deleted at the end of the test program, before the runtime.
QWebEnginePage* SharedTestPage();
// Loads the HTML (with base address file:///) and waits for the load; false on time-out or failure.
bool LoadHtml(QWebEnginePage* page, const std::string& html);
bool LoadFile(QWebEnginePage* page, const std::string& path);
// Sends the request and waits for its one reply; the reply's name is empty on time-out.
TProcessMessage Ask(QWebEnginePage* page, const std::string& request);
// Runs the script in the page's own world and waits for its result as text.
QString RunInPage(QWebEnginePage* page, const QString& script);
// The program's option pages unpacked into the private folder; the folder.
std::string WebDialogsFolder();

}  // namespace kest::test
