/*
 * Checks two start-up steps: starting the browser runtime through a replaceable factory, and
 * creating the shared windows whose factories are registered. The start's return value tells the
 * program's own process, which goes on, from a browser sub-process, which has to end. Both
 * factories are process-wide, so each test puts back or empties what it registered.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/KestErrors.h"
#include "shell/BrowserRuntime.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// A runtime whose start succeeds or fails as its constructor was told. Its status is 0 until a
// successful start.
class TFakeRuntime : public IBrowserRuntime {
 public:
  TFakeRuntime(bool starts, std::string log) : FStarts(starts), FLog(std::move(log)) {}
  int Status() const override { return FStarted ? kBrowserRuntimeInitialised : 0; }
  std::string LogFilePath() const override { return FLog; }
  bool StartMainProcess() override { return FStarted = FStarts; }

 private:
  bool FStarts;
  bool FStarted = false;
  std::string FLog;
};

TEST(Startup, BrowserSubProcessesEndAndTheLogGoesAtShutdown) {
  const auto dir = test::MakeTempDir("browser");
  const std::string log = (dir / "cef4_browser.log").string();
  std::string folderSeen;
  // Without the browser built in the program runs.
  auto previous = SetBrowserRuntimeFactory({});
  // An empty factory counts as success, so the caller goes on and the runtime reads as ready.
  EXPECT_TRUE(StartBrowserRuntime("/opt/kest/bin/kest"));
  EXPECT_TRUE(BrowserRuntimeReady());
  // A browser sub-process: its start says false and no runtime is kept.
  SetBrowserRuntimeFactory([&](const std::string& folder) {
    folderSeen = folder;
    return std::make_unique<TFakeRuntime>(false, log);
  });
  EXPECT_FALSE(StartBrowserRuntime("/opt/kest/bin/kest"));
  // The factory is given the folder of the program, without the program's own name.
  EXPECT_EQ(folderSeen, "/opt/kest/bin");
  EXPECT_EQ(BrowserRuntime(), nullptr);
  // The program's own process: the runtime runs until shutdown, which removes its log.
  SetBrowserRuntimeFactory([&](const std::string&) { return std::make_unique<TFakeRuntime>(true, log); });
  ASSERT_TRUE(StartBrowserRuntime("/opt/kest/bin/kest"));
  ASSERT_NE(BrowserRuntime(), nullptr);
  test::WriteFileBytes(log, "log");
  ShutdownBrowserRuntime();
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_EQ(BrowserRuntime(), nullptr);
  // A second shutdown finds no runtime and must do nothing.
  ShutdownBrowserRuntime();
  SetBrowserRuntimeFactory(previous);
}

TEST(Startup, SharedWindowsAreCreatedInTheirOrderAndOnlyWhenBuilt) {
  std::vector<std::string> made;
  // Registered in the opposite order to the one expected below: the creation order is fixed by the
  // list of known windows, not by registration. A name outside that list is refused.
  RegisterSharedWindowFactory("TDisplaySettingsForm", [&] { made.push_back("display"); });
  RegisterSharedWindowFactory("TImageForm", [&] { made.push_back("images"); });
  EXPECT_THROW(RegisterSharedWindowFactory("TNoSuchForm", [] {}), EKestError);
  EXPECT_EQ(CreateSharedWindows(), (std::vector<std::string>{"TImageForm", "TDisplaySettingsForm"}));
  EXPECT_EQ(made, (std::vector<std::string>{"images", "display"}));
  // An empty function takes the registration back, so the window is skipped.
  RegisterSharedWindowFactory("TDisplaySettingsForm", {});
  RegisterSharedWindowFactory("TImageForm", {});
  EXPECT_TRUE(CreateSharedWindows().empty());
}

}  // namespace
}  // namespace kest
