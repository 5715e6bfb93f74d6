/*
 * Starts one browser runtime for the whole test program and turns the asynchronous calls of Qt
 * WebEngine into calls that wait. Static initialisers register the environment and a preparation
 * step; gtest then starts the runtime before the first test and shuts it down after the last.
 * Loads wait on a signal spy, while scripts and messages wait in PumpUntil, which keeps the event
 * loop turning so their callbacks can run on this thread.
 */
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QThread>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <functional>
#include <memory>

#include "core/PrivateFolder.h"
#include "core/WebDialogFiles.h"
#include "shell/BrowserRuntime.h"
#include "shell/ui/web/HtmlOptionsDialog.h"
#include "shell/ui/web/WebEngineRuntime.h"
#include "support/TestSupport.h"

// Chromium frees some objects through a base-class pointer of another size, inside Qt WebEngine.
extern "C" const char* __asan_default_options() {
  // AddressSanitizer calls this function by name at start-up. Only the check for differing sizes
  // in new and delete is switched off.
  return "new_delete_type_mismatch=0";
}

namespace kest::test {

namespace {

std::unique_ptr<QWebEnginePage> FPage;

class TBrowserEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Chromium's set-up report and the pages' console stay out of the test log.
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.webenginecontext.info=false\njs.info=false\njs.warning=false"));
    InstallBrowserRuntime();
    ASSERT_TRUE(StartBrowserRuntime("/nonexistent/kest"));
  }
  void TearDown() override {
    // A page must be deleted before the profile it was made on, so it goes before the runtime
    // shuts down.
    FPage.reset();
    ShutdownBrowserRuntime();
    SetBrowserRuntimeFactory(nullptr);
  }
};

// gtest takes ownership of the environment and deletes it, so the pointer is never freed here.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TBrowserEnvironment);
// The browser's variables are written while the test program still has one thread.
[[maybe_unused]] const bool gEnvironmentPrepared = AddBeforeThreadsStep(
    [] { PrepareBrowserEnvironment("/nonexistent/kest", "--no-sandbox --disable-gpu"); });

bool WaitLoaded(QWebEnginePage* page, const std::function<void()>& start) {
  // The spy is connected before start() so that the load cannot begin unobserved. The signal's one
  // argument tells whether the load succeeded, so false means either a time-out or a failed load.
  QSignalSpy spy(page, &QWebEnginePage::loadFinished);
  start();
  if (!spy.wait(kWebWaitMs)) return false;
  return spy.first().first().toBool();
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int ms) {
  const QDeadlineTimer deadline(ms);
  // The condition is tested before the deadline, so one that already holds succeeds without
  // running events, even with ms at 0.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // processEvents() leaves deleteLater() requests pending when called this way, so they are
    // carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
  }
  return true;
}

QWebEnginePage* SharedTestPage() {
  if (!FPage) FPage = std::make_unique<QWebEnginePage>(WebEngineRuntime().Profile());
  return FPage.get();
}

bool LoadHtml(QWebEnginePage* page, const std::string& html) {
  return WaitLoaded(page,
                    [&] { page->setHtml(QString::fromStdString(html), QUrl(QStringLiteral("file:///"))); });
}

bool LoadFile(QWebEnginePage* page, const std::string& path) {
  return WaitLoaded(page, [&] { page->load(QUrl::fromLocalFile(QString::fromStdString(path))); });
}

TProcessMessage Ask(QWebEnginePage* page, const std::string& request) {
  TProcessMessage reply;
  int replies = 0;
  // A false return means that the request was not taken up, so there is no reply to wait for.
  if (!RenderProcessMessageReceived(page, TProcessMessage{request, {}}, [&](const TProcessMessage& r) {
        reply = r;
        ++replies;
      }))
    return {};
  if (!PumpUntil([&] { return replies > 0; }, kWebWaitMs)) return {};
  return reply;
}

QString RunInPage(QWebEnginePage* page, const QString& script) {
  QString out;
  bool done = false;
  page->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant& v) {
    out = v.toString();
    done = true;
  });
  // An empty result can mean a time-out, a script error or an undefined value, so a script whose
  // completion matters should return some text.
  if (!PumpUntil([&] { return done; }, kWebWaitMs)) return {};
  return out;
}

std::string WebDialogsFolder() {
  TWebDialogFilesManager manager;
  EXPECT_TRUE(manager.CheckWebDialogFiles()) << manager.LastError;
  return GetPrivateFile(kWebDialogsFolder, false);
}

}  // namespace kest::test
