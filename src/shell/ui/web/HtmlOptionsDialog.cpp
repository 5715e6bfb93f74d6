#include "shell/ui/web/HtmlOptionsDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/AppFlags.h"
#include "core/AtomicFile.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/PleaseWaitDlg.h"
#include "shell/OptionsPageOpener.h"
#include "shell/WindowFactories.h"
#include "shell/ui/web/WebEngineRuntime.h"

namespace kest {

namespace {

constexpr const char* kPlaceholder = "//KEST_JS_TEMPLATE_PLACEHOLDER";
constexpr int kDesignDpi = 96;

bool IsLocalScheme(const QUrl& url) {
  const QString s = url.scheme().toLower();
  return s == QLatin1String("file") || s == QLatin1String("data") || s == QLatin1String("about") ||
         s == QLatin1String("blob") || s == QLatin1String("qrc");
}

// Option pages are local files: nothing they hold may reach out to another address.
class TLocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (!IsLocalScheme(info.requestUrl())) info.block(true);
  }
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EKestError("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::unique_ptr<THtmlOptionsDialog> gDialog;

}  // namespace

class TLocalOnlyPage : public QWebEnginePage {
 public:
  TLocalOnlyPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    setUrlRequestInterceptor(new TLocalOnlyInterceptor(this));
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return IsLocalScheme(url); }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  // A page's message box goes through the program's own, which never blocks a test.
  void javaScriptAlert(const QUrl&, const QString& msg) override { UI().ShowMessage(msg.toStdString()); }
};

THtmlOptionsDialog::THtmlOptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HtmlOptionsDialog"));
  setWindowTitle(QStringLiteral("Kest Export Options"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  FBrowserHost = new QWidget(this);
  FBrowserHost->setObjectName(QStringLiteral("CEFWindowParent1"));
  auto* hostLayout = new QVBoxLayout(FBrowserHost);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  main->addWidget(FBrowserHost, 1);
  const TDlgActions bar = AddHelpCancelOkToolbar(this, main);
  FToolBar = bar.ToolBar;
  FButtonsPanel = FToolBar->parentWidget();
  FButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
  FButtonsPanel->setAutoFillBackground(true);
  QPalette pal = FButtonsPanel->palette();
  pal.setColor(QPalette::Window, QColor(0xF7, 0xF8, 0xF8));
  FButtonsPanel->setPalette(pal);
  FHelpAction = bar.Help;
  FCancelAction = bar.Cancel;
  FOkAction = bar.Ok;
  FHelpAction->setToolTip(QStringLiteral("Display help documentation"));
  FCancelAction->setToolTip(QStringLiteral("Abort the current operation and close this window"));
  FOkAction->setToolTip(QStringLiteral("Save the current settings and continue"));
  for (QAction* a : {FHelpAction, FCancelAction, FOkAction}) a->setShortcutContext(Qt::WindowShortcut);
  // A failure of a command is shown, never thrown through the event loop.
  auto guarded = [this](void (THtmlOptionsDialog::*command)()) {
    return [this, command] {
      try {
        (this->*command)();
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    };
  };
  connect(FHelpAction, &QAction::triggered, this, guarded(&THtmlOptionsDialog::HelpButtonImgClick));
  connect(FCancelAction, &QAction::triggered, this, guarded(&THtmlOptionsDialog::CancelButtonImgClick));
  connect(FOkAction, &QAction::triggered, this, guarded(&THtmlOptionsDialog::OkButtonImgClick));
  auto* execute = new QAction(QStringLiteral("ExecuteJavascript"), this);
  execute->setObjectName(QStringLiteral("ExecuteJavascript"));
  execute->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
  connect(execute, &QAction::triggered, this, guarded(&THtmlOptionsDialog::ExecuteJavascriptExecute));
  FDevToolsAction = new QAction(QStringLiteral("ShowDevToolsAction"), this);
  FDevToolsAction->setObjectName(QStringLiteral("ShowDevToolsAction"));
  FDevToolsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+I")));
  connect(FDevToolsAction, &QAction::triggered, this,
          guarded(&THtmlOptionsDialog::ShowDevToolsActionExecute));
  addActions({execute, FDevToolsAction});
  FStatusBar = new QStatusBar(this);
  FStatusBar->setObjectName(QStringLiteral("OptionsDlgStatusBar"));
  FStatusBar->setSizeGripEnabled(false);
  main->addWidget(FStatusBar);
  resize(372, 551);
  // Narrower pages keep their width: only the buttons bound the window.
  FToolBar->adjustSize();
  setMinimumWidth(FToolBar->width() + 20);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

THtmlOptionsDialog::~THtmlOptionsDialog() {
  FDestroying = true;
  WaitWindow.reset();
  delete FDevTools;
  // The page goes before the view; a visit still running answers nobody.
  delete FView;
  FView = nullptr;
  FPage = nullptr;
  DeleteTempFiles();
}

QWebEngineView* THtmlOptionsDialog::EnsureBrowser() {
  if (FView) return FView;
  QWebEngineProfile* profile = WebEngineRuntime().Profile();
  FView = new QWebEngineView(FBrowserHost);
  FView->setObjectName(QStringLiteral("Chromium1"));
  FPage = new TLocalOnlyPage(profile, FView);
  FView->setPage(FPage);
  FView->setContextMenuPolicy(Qt::NoContextMenu);
  FBrowserHost->layout()->addWidget(FView);
  return FView;
}

void THtmlOptionsDialog::LoadHtmlPage(const std::string& pagePath, const std::string& script,
                                      const std::string& caption, int clientWidth, int clientHeight,
                                      int helpContext) {
  const double dpi = logicalDpiX();
  const double scale = dpi > kDesignDpi ? dpi / kDesignDpi : 1.0;
  FOkAction->setVisible(true);
  FHelpAction->setVisible(true);
  EnsureBrowser();
  if (!isVisible()) {
    // The page shown last stays until the new one has loaded; the wait page stands in for it.
    FPage->setHtml(QString::fromStdString(PleaseWaitPageHtml()));
    show();
  }
  FHelpContext = helpContext;
  resize(static_cast<int>(std::lround(clientWidth * scale)),
         static_cast<int>(std::lround(clientHeight * scale)));
  CenterToolbar();
  setWindowTitle(QString::fromStdString(caption));
  const std::string fullPath = GetPrivateFile(pagePath, false);
  if (!FileExists(fullPath))
    throw EKestError("Oh no! An options settings file (" + pagePath +
                     ") is missing from your computer. Please restart Kest to try and resolve this issue");
  setUpdatesEnabled(false);
  try {
    std::string text = ReadWholeFile(fullPath);
    const size_t at = UpperCase(text).find(kPlaceholder);
    if (at != std::string::npos) text.replace(at, std::char_traits<char>::length(kPlaceholder), script);
    const std::string copyPath = NextAvailableFileName(fullPath);
    TempFiles.push_back(copyPath);
    WriteFileAtomically(copyPath, text);
    if (!FileExists(copyPath)) throw EKestError("the page copy " + copyPath + " was not written");
    FView->load(QUrl::fromLocalFile(QString::fromStdString(copyPath)));
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! Failed to load html options dialog: ") + e.what());
  }
  setUpdatesEnabled(true);
}

void THtmlOptionsDialog::AddOptionsHandlers(TNotifyCallback onCancel, TNotifyCallback onOptions) {
  CancelHandlers.push_back(std::move(onCancel));
  OptionsHandlers.push_back(std::move(onOptions));
}

void THtmlOptionsDialog::ClearHandlers() {
  OptionsHandlers.clear();
  CancelHandlers.clear();
}

void THtmlOptionsDialog::DeleteTempFiles() {
  for (const std::string& path : TempFiles) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
}

void THtmlOptionsDialog::CenterToolbar() {
  FToolBar->adjustSize();
  if (FToolBar->width() < FButtonsPanel->width()) CentreToolbar(FToolBar);
  FButtonsPanel->update();
}

void THtmlOptionsDialog::ShowBrowserMessage(const std::string& text) {
  UI().ShowMessage(text);
}

bool THtmlOptionsDialog::SendProcessMessage(const std::string& name) {
  if (!FPage) return false;
  QPointer<THtmlOptionsDialog> self(this);
  RenderProcessMessageReceived(FPage, TProcessMessage{name, {}}, [self](const TProcessMessage& reply) {
    if (self && !self->FDestroying) self->Chromium1ProcessMessageReceived(reply);
  });
  return true;
}

void THtmlOptionsDialog::OkButtonImgClick() {
  const bool haveProcedure = !Trim(DomProcedureName).empty();
  if (FPage) {
    // The validation is asked for once the submit has run, so it reads the page's verdict.
    QPointer<THtmlOptionsDialog> self(this);
    FPage->runJavaScript(
        QStringLiteral("$(\"form\").submit()"), QWebEngineScript::MainWorld,
        [self, haveProcedure](const QVariant&) {
          if (!self || self->FDestroying || !haveProcedure) return;
          if (!self->SendProcessMessage(kCheckFormValidated))
            self->ShowBrowserMessage(
                "Browser error - failed to send message to renderer process: no page is loaded");
        });
  }
  if (!haveProcedure) throw EKestError("DOM procedure not set. This is a bug in the Kest software");
}

void THtmlOptionsDialog::HandleValidationReply(const TProcessMessage& message) {
  try {
    const std::string text = message.GetString(0);
    if (message.IsRenderProcessError()) throw EKestError(text);
    bool valid = false;
    if (!TryStrToBool(text, valid)) throw EConvertError("\"" + text + "\" is not a valid boolean value");
    if (!valid) return;
    FormValidated = true;
    if (!SendProcessMessage(DomProcedureName)) ShowBrowserMessage("failed to send message to renderer");
  } catch (const std::exception& e) {
    ShowBrowserMessage(std::string("Application Error: An error has occurred: ") + e.what());
    hide();
    // No values will come: the caller hears that the window went, as on Cancel.
    if (OnCancelled) {
      const auto cancelled = std::move(OnCancelled);
      OnCancelled = nullptr;
      cancelled(this);
    }
  }
}

void THtmlOptionsDialog::Chromium1ProcessMessageReceived(const TProcessMessage& message) {
  if (message.Name == std::string(kCheckFormValidated) + "-complete") {
    HandleValidationReply(message);
    emit ProcessMessageHandled(QString::fromStdString(message.Name));
    return;
  }
  bool handled = false;
  if (OnOptionsReceived) OnOptionsReceived(FView, message, handled);
  const auto handlers = std::move(OptionsHandlers);
  OptionsHandlers.clear();
  for (const auto& h : handlers)
    if (h) h(FView);
  ClearHandlers();
  emit ProcessMessageHandled(QString::fromStdString(message.Name));
}

void THtmlOptionsDialog::CancelButtonImgClick() {
  hide();
  if (OnCancelled) {
    const auto cancelled = std::move(OnCancelled);
    OnCancelled = nullptr;
    cancelled(this);
  }
  const auto handlers = std::move(CancelHandlers);
  CancelHandlers.clear();
  for (const auto& h : handlers)
    if (h) h(this);
  ClearHandlers();
}

void THtmlOptionsDialog::HelpButtonImgClick() {
  ShowHelpPage(HelpTopicForContext(FHelpContext));
}

void THtmlOptionsDialog::ExecuteJavascriptExecute() {
  if (FPage) FPage->runJavaScript(QStringLiteral("$(\"form\").submit()"), QWebEngineScript::MainWorld);
}

void THtmlOptionsDialog::ShowDevToolsActionExecute() {
  if (!IsDeveloper() || !FPage) return;
  if (!FDevTools) {
    auto* view = new QWebEngineView();
    view->setPage(new QWebEnginePage(FPage->profile(), view));
    FPage->setDevToolsPage(view->page());
    FDevTools = view;
  }
  FDevTools->setWindowTitle(QStringLiteral("Dev Tools"));
  FDevTools->resize(size());
  FDevTools->show();
}

void THtmlOptionsDialog::FormActivate() {
  if (LayoutPending) {
    ApplyDlgButtonPictures(FToolBar);
    FToolBar->adjustSize();
    setMinimumWidth(FToolBar->width() + 20);
    if (width() > FToolBar->width()) CentreToolbar(FToolBar);
    LayoutPending = false;
  }
  if (WaitOnActivate && isVisible()) {
    WaitWindow = std::make_unique<TPleaseWaitDlg>();
    hide();
    WaitWindow->Timer1()->stop();
    disconnect(WaitWindow->Timer1(), &QTimer::timeout, nullptr, nullptr);
    connect(WaitWindow->Timer1(), &QTimer::timeout, this, &THtmlOptionsDialog::Timer1Timer);
    WaitWindow->Timer1()->setInterval(100);
    WaitWindow->ProgressBar1()->setRange(0, 100);
    WaitWindow->ProgressBar1()->setValue(0);
    WaitWindow->Timer1()->start();
  }
  WaitOnActivate = false;
}

void THtmlOptionsDialog::Timer1Timer() {
  if (!WaitWindow) return;
  WaitWindow->CancelBtn()->hide();
  WaitWindow->Timer1()->stop();
  // The bar only crawls for show; the steps count the ticks.
  QProgressBar* bar = WaitWindow->ProgressBar1();
  const int position = bar->property("kestStep").toInt();
  if (position >= 100) {
    WaitWindow->hide();
    WaitWindow.release()->deleteLater();
    show();
    return;
  }
  hide();
  WaitWindow->show();
  WaitWindow->raise();
  bar->setProperty("kestStep", position + 10);
  WaitWindow->SetMarquee();
  WaitWindow->Timer1()->start();
}

void THtmlOptionsDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormValidated = false;
  FStatusBar->showMessage(QStringLiteral("Ready"));
  LayoutPending = true;
  WindowTray().AddWindowToTray(this, false);
  // Offscreen and some window managers never activate the window; the layout must not wait for that.
  QTimer::singleShot(0, this, [this] {
    if (isVisible() && (LayoutPending || WaitOnActivate)) FormActivate();
  });
}

void THtmlOptionsDialog::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  CenterToolbar();
  LayoutPending = true;
}

void THtmlOptionsDialog::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void THtmlOptionsDialog::closeEvent(QCloseEvent* e) {
  if (!FormValidated && OnCancelled) OnCancelled(this);
  // A dialog's own close would reject, which is Cancel: the canceller would hear of it twice.
  e->accept();
}

void THtmlOptionsDialog::reject() {
  CancelButtonImgClick();
}

THtmlOptionsDialog* HtmlOptionsDialog() {
  return gDialog.get();
}

THtmlOptionsDialog* CreateHtmlOptionsDialog() {
  if (!gDialog) {
    gDialog = std::make_unique<THtmlOptionsDialog>();
    if (auto* runtime = dynamic_cast<TWebEngineRuntime*>(BrowserRuntime()))
      runtime->AddShutdownHook(&ReleaseHtmlOptionsDialog);
  }
  return gDialog.get();
}

void ReleaseHtmlOptionsDialog() {
  gDialog.reset();
}

void InstallOptionsPageOpener() {
  TOptionsPageOpener opener;
  opener.Open = [](const TOptionsPageRequest& request) {
    THtmlOptionsDialog* d = HtmlOptionsDialog();
    if (!d) d = CreateHtmlOptionsDialog();
    d->ClearHandlers();
    d->DomProcedureName = request.DomProcedure;
    const std::string replyName = ReplyNameFor(request.DomProcedure);
    d->OnOptionsReceived = [replyName, onReply = request.OnReply](
                               QWebEngineView*, const TProcessMessage& message, bool& handled) {
      if (message.Name != replyName) return;
      handled = true;
      if (onReply) onReply(message.Arguments);
    };
    d->OnCancelled = [onClosed = request.OnClosed](QObject*) {
      if (onClosed) onClosed();
    };
    d->LoadHtmlPage(request.File, request.Script, request.Caption, request.ClientWidth, request.ClientHeight,
                    request.HelpContext);
  };
  opener.Hide = [] {
    if (THtmlOptionsDialog* d = HtmlOptionsDialog(); d && d->isVisible()) d->hide();
  };
  RegisterOptionsPageOpener(std::move(opener));
}

void RegisterHtmlOptionsDialog() {
  RegisterSharedWindowFactory("THtmlOptionsDialog", [] { CreateHtmlOptionsDialog(); });
  InstallOptionsPageOpener();
}

}  // namespace kest
