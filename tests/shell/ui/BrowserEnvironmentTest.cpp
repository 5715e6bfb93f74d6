// The browser's environment is written once, before any thread: starting the runtime later writes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/PrivateFolder.h"
#include "shell/BrowserRuntime.h"
#include "shell/ui/web/WebEngineRuntime.h"

extern char** environ;

namespace kest {
namespace {

// Runs the body in a forked child, which has a single thread, so that it may write the environment; the
// child's exit code is the number of failed checks.
int InSingleThreadedChild(int (*body)()) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(BrowserEnvironment, PreparedBeforeThreadsWithTheLogFileAndTheCallersFlags) {
  const std::string log = GetPrivateFilePath(kBrowserLogFile);
  const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(std::string(flags),
            "--no-sandbox --disable-gpu --enable-logging --log-level=2 --log-file=" + log);
  // Set flags are kept, and a log file they name already is not named twice.
  EXPECT_EQ(InSingleThreadedChild([] {
              setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--single-process --log-file=/tmp/x.log", 1);
              PrepareBrowserEnvironment("/nonexistent/kest", "--no-sandbox");
              return std::strcmp(std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                 "--single-process --log-file=/tmp/x.log") == 0
                         ? 0
                         : 1;
            }),
            0);
}

TEST(BrowserEnvironment, StartingTheRuntimeWritesNoVariable) {
  EXPECT_EQ(InSingleThreadedChild([] {
              // Flags without a log file: the runtime must not add one now, once threads may be reading.
              setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 1);
              unsetenv("QTWEBENGINE_LOCALES_PATH");
              char** const before = environ;
              const char* const flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
              auto runtime = CreateBrowserRuntime("/nonexistent");
              const bool started = runtime->StartMainProcess();
              int failures = started ? 0 : 1;
              if (environ != before) ++failures;
              if (std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") != flags) ++failures;
              if (std::getenv("QTWEBENGINE_LOCALES_PATH")) ++failures;
              return failures;
            }),
            0);
}

}  // namespace
}  // namespace kest
