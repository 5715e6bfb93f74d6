#include "shell/ui/web/WebEngineRuntime.h"

#include <QBuffer>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <filesystem>

#include "core/KestErrors.h"
#include "core/PrivateFolder.h"

namespace kest {

namespace {

class TProgramPageHandler : public QWebEngineUrlSchemeHandler {
 public:
  TProgramPageHandler(TWebEngineRuntime& runtime, QObject* parent)
      : QWebEngineUrlSchemeHandler(parent), FRuntime(runtime) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const std::string* page = FRuntime.FindPage(job->requestUrl().path().toStdString());
    if (!page) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    auto* body = new QBuffer(job);
    body->setData(page->data(), static_cast<qsizetype>(page->size()));
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
  }

 private:
  TWebEngineRuntime& FRuntime;
};

// A program page reaches nothing but other program pages and what it holds itself.
class TProgramPageGuard : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String(kProgramPageScheme) && scheme != QLatin1String("data") &&
        scheme != QLatin1String("blob") && scheme != QLatin1String("about"))
      info.block(true);
  }
};

// A page read from disk reads nothing outside its own folder (the help's topics and the option pages' styles
// and scripts lie below theirs) and reaches no other address: its own frames and sub-requests go nowhere
// else, whatever their kind. Its page lets the user's click on a link take it to the web.
class TLocalPageGuard : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) return;
    const QUrl page = info.firstPartyUrl();
    const QString scheme = page.scheme();
    // Web pages, and the browser's own developer tools.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("devtools"))
      return;
    if (!IsBelowFolderOf(page, info.requestUrl())) info.block(true);
  }

 private:
  static bool IsBelowFolderOf(const QUrl& page, const QUrl& url) {
    const QString s = url.scheme();
    if (s == QLatin1String("data") || s == QLatin1String("blob") || s == QLatin1String("about")) return true;
    if (!page.isLocalFile() || !url.isLocalFile()) return false;
    // Where links lead: a link in the folder may point anywhere.
    const QString folder = QFileInfo(QFileInfo(page.toLocalFile()).absolutePath()).canonicalFilePath();
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !folder.isEmpty() && path.startsWith(folder.endsWith('/') ? folder : folder + '/');
  }
};

void RegisterProgramPageScheme() {
  static bool done = false;
  if (done) return;
  done = true;
  QWebEngineUrlScheme scheme(kProgramPageScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace

void PrepareBrowserEnvironment(const std::string& programPath, const std::string& extraFlags) {
  const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  std::error_code ec;
  const std::filesystem::path locales = folder / "locales";
  if (!folder.empty() && std::filesystem::is_directory(locales, ec) &&
      qEnvironmentVariableIsEmpty("QTWEBENGINE_LOCALES_PATH"))
    qputenv("QTWEBENGINE_LOCALES_PATH", QByteArray::fromStdString(locales.string()));
  // Chromium reads its flags once, when the first page is made; errors only go to the log.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  const QByteArray extra = QByteArray::fromStdString(extraFlags);
  if (flags.isEmpty()) flags = extra;
  const std::string log = GetPrivateFilePath(kBrowserLogFile);
  // The flags are split at blanks, so a log path with one cannot be passed.
  if (!flags.contains("--log-file") && log.find(' ') == std::string::npos) {
    if (!flags.isEmpty()) flags += ' ';
    flags += "--enable-logging --log-level=2 --log-file=" + QByteArray::fromStdString(log);
  }
  if (flags != qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

TWebEngineRuntime::TWebEngineRuntime(const std::string& /*exeFolder*/) {
  FLogFile = GetPrivateFilePath(kBrowserLogFile);
  FCacheFolder = GetPrivateFilePath(kBrowserCacheFolder);
}

TWebEngineRuntime::~TWebEngineRuntime() {
  auto hooks = std::move(FShutdownHooks);
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (*it) (*it)();
  FPagesProfile.reset();
  FProfile.reset();
}

bool TWebEngineRuntime::StartMainProcess() {
  // Schemes are known to Chromium only when registered before its first class is made. The environment
  // was prepared before any thread started: writing it now would race with the threads that read it.
  RegisterProgramPageScheme();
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
    // Local pages may read the files below their folder (options pages, help), never a remote address;
    // result pages have a profile of their own.
    QWebEngineSettings* s = FProfile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    FProfile->setUrlRequestInterceptor(new TLocalPageGuard(FProfile.get()));
  }
  return FProfile.get();
}

QWebEngineProfile* TWebEngineRuntime::PagesProfile() {
  if (!FPagesProfile) {
    RegisterProgramPageScheme();
    FPagesProfile = std::make_unique<QWebEngineProfile>();  // off the record: nothing kept on disk
    FPagesProfile->installUrlSchemeHandler(QByteArray(kProgramPageScheme),
                                           new TProgramPageHandler(*this, FPagesProfile.get()));
    FPagesProfile->setUrlRequestInterceptor(new TProgramPageGuard(FPagesProfile.get()));
    QWebEngineSettings* s = FPagesProfile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
  }
  return FPagesProfile.get();
}

std::string TWebEngineRuntime::AddPage(std::string html) {
  const std::string name = "page-" + std::to_string(++FLastPage) + ".html";
  FPages[name] = std::move(html);
  return std::string(kProgramPageScheme) + ":" + name;
}

void TWebEngineRuntime::DropPage(const std::string& address) {
  const std::string prefix = std::string(kProgramPageScheme) + ":";
  if (address.rfind(prefix, 0) == 0) FPages.erase(address.substr(prefix.size()));
}

const std::string* TWebEngineRuntime::FindPage(const std::string& name) const {
  const auto it = FPages.find(name);
  return it == FPages.end() ? nullptr : &it->second;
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
