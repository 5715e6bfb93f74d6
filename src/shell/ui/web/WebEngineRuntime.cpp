#include "shell/ui/web/WebEngineRuntime.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <filesystem>

#include "core/KestErrors.h"
#include "core/PrivateFolder.h"

namespace kest {

TWebEngineRuntime::TWebEngineRuntime(const std::string& exeFolder) {
  std::error_code ec;
  const std::filesystem::path locales = std::filesystem::path(exeFolder) / "locales";
  if (!exeFolder.empty() && std::filesystem::is_directory(locales, ec) &&
      qEnvironmentVariableIsEmpty("QTWEBENGINE_LOCALES_PATH"))
    qputenv("QTWEBENGINE_LOCALES_PATH", QByteArray::fromStdString(locales.string()));
  FLogFile = GetPrivateFilePath(kBrowserLogFile);
  FCacheFolder = GetPrivateFilePath(kBrowserCacheFolder);
}

TWebEngineRuntime::~TWebEngineRuntime() {
  auto hooks = std::move(FShutdownHooks);
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (*it) (*it)();
  FProfile.reset();
}

bool TWebEngineRuntime::StartMainProcess() {
  // Chromium reads its flags once, when the first page is made; errors only go to the log.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  // The flags are split at blanks, so a log path with one cannot be passed.
  if (!flags.contains("--log-file") && FLogFile.find(' ') == std::string::npos) {
    if (!flags.isEmpty()) flags += ' ';
    flags += "--enable-logging --log-level=2 --log-file=" + QByteArray::fromStdString(FLogFile);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
  return true;
}

QWebEngineProfile* TWebEngineRuntime::Profile() {
  if (!FProfile) {
    FProfile = std::make_unique<QWebEngineProfile>(QStringLiteral("kest"));
    const QString browserFolder =
        QString::fromStdString(std::filesystem::path(FLogFile).parent_path().string());
    FProfile->setCachePath(QString::fromStdString(FCacheFolder));
    FProfile->setPersistentStoragePath(browserFolder + QStringLiteral("/storage"));
    FProfile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    // Local pages may read the files beside them, never a remote address.
    QWebEngineSettings* s = FProfile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  }
  return FProfile.get();
}

void TWebEngineRuntime::AddShutdownHook(std::function<void()> hook) {
  FShutdownHooks.push_back(std::move(hook));
}

std::unique_ptr<IBrowserRuntime> CreateBrowserRuntime(const std::string& exeFolder) {
  return std::make_unique<TWebEngineRuntime>(exeFolder);
}

void InstallBrowserRuntime() {
  SetBrowserRuntimeFactory(&CreateBrowserRuntime);
}

TWebEngineRuntime& WebEngineRuntime() {
  auto* runtime = dynamic_cast<TWebEngineRuntime*>(BrowserRuntime());
  if (!runtime) throw EKestError("The embedded browser is not running");
  return *runtime;
}

}  // namespace kest
