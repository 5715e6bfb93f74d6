#include "shell/ui/web/BrowserPanel.h"

#include <QAction>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "shell/ui/web/WebEngineRuntime.h"

namespace kest {

std::string BrowserLoadErrorHtml(int code, const std::string& errorText, const std::string& failedUrl,
                                 bool& retriedRedirect, bool& reload) {
  reload = false;
  if (code == ceAborted) return "";
  std::string html = "<h1>Browser Load Error</h1><br><p>Error: " + std::to_string(code);
  switch (code) {
    case ceCacheMiss:
      return html +
             " Cache Miss</p><p>This is most likely due to a page requiring a form submit.  Try pressing F5 "
             "or "
             "navigating to this page as you would normally.</p>";
    case ceNameNotResolved:
      return html + " Name Not Resolved</p><p>This URL could not be resolved.</p>";
    case ceTooManyRedirects:
      if (!retriedRedirect) {
        retriedRedirect = true;
        reload = true;
        return "";
      }
      retriedRedirect = false;
      return html + " Too Many Redirects</p><p>Failed URL: " + HtmlEscape(failedUrl) +
             "</p><p>Kest was unable to resolve the issue by automatically clearing the page cache.</p>"
             "<p>This suggests a problem with the host site.</p>";
    default:
      return html + "</p><p>" + HtmlEscape(errorText) + "</p>";
  }
}

namespace {

bool IsLocalPageAddress(const QUrl& url) {
  return url.isLocalFile() || url.toString() == QLatin1String("about:blank");
}

bool IsProgramPageAddress(const QUrl& url) {
  return url.scheme() == QLatin1String(kProgramPageScheme) || url.scheme() == QLatin1String("about");
}

// The addresses a link on a page of the program's own or read from disk may lead to.
bool IsWebOrMailAddress(const QUrl& url) {
  const QString s = url.scheme().toLower();
  return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto");
}

// Navigations that no script of the page aims: the user's Back, Forward and Reload, the program's loads.
bool IsUsersOwnNavigation(QWebEnginePage::NavigationType type) {
  return type == QWebEnginePage::NavigationTypeTyped || type == QWebEnginePage::NavigationTypeBackForward ||
         type == QWebEnginePage::NavigationTypeReload;
}

// How long after the user's click its link may still be followed: a busy machine is slow to ask.
constexpr qint64 kClickFollowMs = 10000;

class TBlockEveryRequest : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override { info.block(true); }
};

// Tells the page of the user's clicks on its view, whose input widget comes with the page's renderer.
class TClickWatcher : public QObject {
 public:
  TClickWatcher(QWidget* view, TBrowserPage* page) : QObject(view), FPage(page) {
    view->installEventFilter(this);
    for (QWidget* w : view->findChildren<QWidget*>()) w->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::ChildPolished) {
      if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
        w->installEventFilter(this);
    } else if (e->type() == QEvent::MouseButtonRelease && FPage) {
      const auto button = static_cast<QMouseEvent*>(e)->button();
      if (button == Qt::LeftButton || button == Qt::MiddleButton) FPage->NoteUserClick();
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  QPointer<TBrowserPage> FPage;
};

}  // namespace

TBrowserPage::TBrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
  connect(this, &QWebEnginePage::linkHovered, this, [this](const QString& link) { FHoveredLink = link; });
  const auto settled = [this] { FAskedNavigation = false; };
  connect(this, &QWebEnginePage::urlChanged, this, settled);
  connect(this, &QWebEnginePage::loadFinished, this, settled);
}

void TBrowserPage::NoteUserClick() {
  FClickedLink = FHoveredLink;
  FClickTime.start();
}

bool TBrowserPage::TakeUserClick(const QUrl& url) {
  if (!FClickTime.isValid() || FClickTime.elapsed() > kClickFollowMs) return false;
  // The address under the mouse may reach the window only after the click.
  if (url != QUrl(FClickedLink) && url != QUrl(FHoveredLink)) return false;
  FClickTime.invalidate();
  return true;
}

bool TBrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (FIsPopup) {
    // A pop-up loads nothing: its address goes where the opener's own link would.
    if (!FPopupTold) {
      FPopupTold = true;
      if (FOpener) FOpener->PopupAsked(url);
      deleteLater();
    }
    return false;
  }
  if (OnLeavingProgramPages) {
    if (IsProgramPageAddress(url)) return true;
    // A page's own script never takes it elsewhere.
    if (type == NavigationTypeLinkClicked && TakeUserClick(url)) OnLeavingProgramPages(url);
    return false;
  }
  // A page read from disk reaches the web only by the user's click on a link, and the redirects of that.
  if (this->url().isLocalFile() && !IsLocalPageAddress(url)) {
    const bool clicked = type == NavigationTypeLinkClicked && IsWebOrMailAddress(url) && TakeUserClick(url);
    if (!isMainFrame ||
        !(clicked || IsUsersOwnNavigation(type) || (type == NavigationTypeRedirect && FAskedNavigation)))
      return false;
    FAskedNavigation = true;
  }
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void TBrowserPage::PopupAsked(const QUrl& url) {
  if (OnLeavingProgramPages) {
    if (!IsProgramPageAddress(url) && TakeUserClick(url)) OnLeavingProgramPages(url);
    return;
  }
  // A page read from disk opens a tab at another local page, or at the web by the user's click.
  if (this->url().isLocalFile() && !IsLocalPageAddress(url) &&
      !(IsWebOrMailAddress(url) && TakeUserClick(url)))
    return;
  if (OnPopup) OnPopup(url);
}

QWebEnginePage* TBrowserPage::createWindow(WebWindowType) {
  // The pop-up's page only tells its address; the address opens in a tab of this window instead (or, from
  // a program page, where its link would go). It loads nothing, and nothing the opener writes into it goes
  // out.
  auto* popup = new TBrowserPage(profile(), this);
  popup->FIsPopup = true;
  popup->FOpener = this;
  popup->setUrlRequestInterceptor(new TBlockEveryRequest(popup));
  return popup;
}

TBrowserFrame::TBrowserFrame(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* host = new QWidget(this);
  host->setObjectName(QStringLiteral("CEFWindowParent1"));
  auto* hostLayout = new QVBoxLayout(host);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(host);
}

TBrowserFrame::~TBrowserFrame() {
  // The page goes before the view it belongs to.
  delete FView;
}

void TBrowserFrame::Queue(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void TBrowserFrame::CreateBrowser() {
  if (FView) return;
  QWidget* host = findChild<QWidget*>(QStringLiteral("CEFWindowParent1"));
  FView = new QWebEngineView(host);
  FView->setObjectName(QStringLiteral("Chromium1"));
  TWebEngineRuntime& runtime = WebEngineRuntime();
  FPage = new TBrowserPage(ProgramPages ? runtime.PagesProfile() : runtime.Profile(), FView);
  FPage->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  if (ProgramPages)
    FPage->OnLeavingProgramPages = [this](const QUrl& url) {
      const std::string address = url.toString().toStdString();
      Queue([this, address] {
        if (OnExternalLink) OnExternalLink(address);
      });
    };
  FView->setPage(FPage);
  new TClickWatcher(FView, FPage);
  host->layout()->addWidget(FView);
  FView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FView, &QWidget::customContextMenuRequested, this, &TBrowserFrame::ContextMenu);
  connect(FPage, &QWebEnginePage::urlChanged, this, &TBrowserFrame::Chromium1AddressChange);
  connect(FPage, &QWebEnginePage::titleChanged, this, &TBrowserFrame::Chromium1TitleChange);
  connect(FPage, &QWebEnginePage::linkHovered, this, &TBrowserFrame::Chromium1StatusMessage);
  connect(FPage, &QWebEnginePage::loadingChanged, this, &TBrowserFrame::Chromium1LoadingStateChange);
  // A link that opens in a frame of the page (the help's topics) adds to the history without a load of the
  // page: the page's own Back and Forward follow the history, and the window's buttons follow them.
  for (QWebEnginePage::WebAction a : {QWebEnginePage::Back, QWebEnginePage::Forward})
    connect(FPage->action(a), &QAction::changed, this, [this] {
      {
        std::lock_guard<std::mutex> lock(FStateLock);
        FCanGoBack = FPage->history()->canGoBack();
        FCanGoForward = FPage->history()->canGoForward();
      }
      Queue([this] {
        if (OnLoadingStateChanged) OnLoadingStateChanged();
      });
    });
  FPage->OnPopup = [this](const QUrl& url) { Chromium1BeforePopup(url); };
  if (!HomeURL.empty()) FView->load(QUrl(QString::fromStdString(HomeURL)));
}

void TBrowserFrame::CloseBrowser() {
  if (FBrowserClosing) return;
  FBrowserClosing = true;
  if (FPage) FPage->triggerAction(QWebEnginePage::Stop);
  if (OnBrowserDestroyed) OnBrowserDestroyed();
}

std::string TBrowserFrame::GetAddress() const {
  std::lock_guard<std::mutex> lock(FStateLock);
  return FAddress;
}
std::string TBrowserFrame::GetTitle() const {
  std::lock_guard<std::mutex> lock(FStateLock);
  return FTitle;
}
std::string TBrowserFrame::GetStatusText() const {
  std::lock_guard<std::mutex> lock(FStateLock);
  return FStatusText;
}
bool TBrowserFrame::GetIsLoading() const {
  std::lock_guard<std::mutex> lock(FStateLock);
  return FIsLoading;
}
bool TBrowserFrame::GetCanGoBack() const {
  std::lock_guard<std::mutex> lock(FStateLock);
  return FCanGoBack;
}
bool TBrowserFrame::GetCanGoForward() const {
  std::lock_guard<std::mutex> lock(FStateLock);
  return FCanGoForward;
}
bool TBrowserFrame::GetRetriedRedirect() const {
  std::lock_guard<std::mutex> lock(FStateLock);
  return FRetriedRedirect;
}

void TBrowserFrame::Chromium1AddressChange(const QUrl& url) {
  {
    std::lock_guard<std::mutex> lock(FStateLock);
    FAddress = url.toString().toStdString();
    FRetriedRedirect = false;
  }
  Queue([this] {
    if (OnAddressChanged) OnAddressChanged(GetAddress());
  });
}

void TBrowserFrame::Chromium1TitleChange(const QString& title) {
  {
    std::lock_guard<std::mutex> lock(FStateLock);
    FTitle = title.isEmpty() && FPage ? FPage->url().toString().toStdString() : title.toStdString();
  }
  Queue([this] {
    if (OnTitleChanged) OnTitleChanged(GetTitle());
  });
}

void TBrowserFrame::Chromium1StatusMessage(const QString& text) {
  {
    std::lock_guard<std::mutex> lock(FStateLock);
    FStatusText = text.toStdString();
  }
  Queue([this] {
    if (OnStatusChanged) OnStatusChanged(GetStatusText());
  });
}

void TBrowserFrame::Chromium1LoadingStateChange(const QWebEngineLoadingInfo& info) {
  {
    std::lock_guard<std::mutex> lock(FStateLock);
    FIsLoading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    if (FIsLoading) ++FLoadsStarted;
    FCanGoBack = FPage->history()->canGoBack();
    FCanGoForward = FPage->history()->canGoForward();
  }
  Queue([this] {
    if (OnLoadingStateChanged) OnLoadingStateChanged();
  });
  if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
  const int code = info.errorCode();
  // HTTP status codes (positive) come with their server's own page; Chromium's network errors are negative.
  if (code >= 0) return;
  Chromium1LoadError(code, info.errorString().toStdString(), info.url().toString().toStdString());
}

void TBrowserFrame::Chromium1LoadError(int code, const std::string& text, const std::string& url) {
  bool reload = false;
  unsigned failedLoad = 0;
  // A load asked for meanwhile shows at once as the page's requested address, before it starts.
  const QUrl requested = FPage ? FPage->requestedUrl() : QUrl();
  {
    std::lock_guard<std::mutex> lock(FStateLock);
    failedLoad = FLoadsStarted;
    // The page's address passes through empty while it reloads, so the retried address is kept too.
    bool retried = FRetriedRedirect || (code == ceTooManyRedirects && FRetriedUrl == url);
    FErrorHtml = BrowserLoadErrorHtml(code, text, url, retried, reload);
    FRetriedRedirect = retried;
    if (code == ceTooManyRedirects) FRetriedUrl = reload ? url : std::string();
  }
  Queue([this, reload, url, failedLoad, requested] {
    if (!FPage) return;
    {
      // A load asked for or started after the failure shows its own page, not the failed one's.
      std::lock_guard<std::mutex> lock(FStateLock);
      if (FLoadsStarted != failedLoad || FPage->requestedUrl() != requested) {
        if (reload && FRetriedUrl == url) FRetriedUrl.clear();
        return;
      }
    }
    if (reload) {
      // A failed load may leave the page without its address, and then there is nothing to reload.
      if (FPage->url() == QUrl(QString::fromStdString(url)))
        FPage->triggerAction(QWebEnginePage::ReloadAndBypassCache);
      else
        FPage->load(QUrl(QString::fromStdString(url)));
      return;
    }
    std::string html;
    {
      std::lock_guard<std::mutex> lock(FStateLock);
      html.swap(FErrorHtml);
    }
    if (!html.empty()) FPage->setHtml(QString::fromStdString(html), QUrl(QString::fromStdString(url)));
  });
}

void TBrowserFrame::Chromium1BeforePopup(const QUrl& url) {
  const std::string address = url.toString().toStdString();
  Queue([this, address] {
    if (OnOpenInNewTab) OnOpenInNewTab(address);
  });
}

void TBrowserFrame::ContextMenu(const QPoint& at) {
  std::string link;
  if (QWebEngineContextMenuRequest* r = FView->lastContextMenuRequest())
    link = r->linkUrl().toString().toStdString();
  QMenu menu(this);
  const struct {
    int Id;
    const char* Caption;
  } items[] = {{kOpenLinkInNewTab, "&Open Link in New Tab"},
               {kOpenLinkInNewWindow, "&Open Link in New Window"},
               {kCopyLinkToClipboard, "&Copy Link to Clipboard"}};
  for (const auto& item : items) {
    QAction* a = menu.addAction(QString::fromUtf8(item.Caption));
    a->setData(item.Id);
  }
  QAction* chosen = menu.exec(FView->mapToGlobal(at));
  if (!chosen) return;
  const int id = chosen->data().toInt();
  Queue([this, id, link] {
    if (OnContextMenuCommand) OnContextMenuCommand(id, link);
  });
}

TBrowserTab::~TBrowserTab() {
  if (FFrame) FFrame->deleteLater();
}

void TBrowserTab::Navigate(const std::string& address, const std::function<void(TBrowserFrame&)>& wire) {
  if (!FFrame) {
    FFrame = new TBrowserFrame(FParent);
    FFrame->setObjectName(QStringLiteral("BrowserFrame%1").arg(TabId));
    if (wire) wire(*FFrame);
  }
  FFrame->HomeURL = address;
  if (FFrame->Initialized())
    FFrame->Chromium1()->load(QUrl(QString::fromStdString(address)));
  else
    FFrame->CreateBrowser();
}

void TBrowserTab::CloseBrowser() {
  if (FFrame) FFrame->CloseBrowser();
  Closing = true;
}

TKestBrowserPanel::TKestBrowserPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FTabStrip = new QWidget(this);
  auto* strip = new QHBoxLayout(FTabStrip);
  strip->setContentsMargins(0, 0, 0, 0);
  FTabs_ = new QTabBar(FTabStrip);
  FTabs_->setObjectName(QStringLiteral("Tabs"));
  FTabs_->setTabsClosable(true);
  FTabs_->setMovable(true);
  FTabs_->setExpanding(false);
  FTabs_->setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
  strip->addWidget(FTabs_);
  FPlus = new QToolButton(FTabStrip);
  FPlus->setObjectName(QStringLiteral("TabPlus"));
  FPlus->setText(QStringLiteral("+"));
  FPlus->setAutoRaise(true);
  strip->addWidget(FPlus);
  strip->addStretch(1);
  layout->addWidget(FTabStrip);
  FBrowserPanel = new QWidget(this);
  FBrowserPanel->setObjectName(QStringLiteral("BrowserPanel"));
  FStack = new QStackedLayout(FBrowserPanel);
  layout->addWidget(FBrowserPanel, 1);
  connect(FTabs_, &QTabBar::currentChanged, this, &TKestBrowserPanel::ATTabs1TabChangeQuery);
  connect(FTabs_, &QTabBar::tabCloseRequested, this, &TKestBrowserPanel::TabsTabClose);
  connect(FTabs_, &QTabBar::tabMoved, this, &TKestBrowserPanel::TabsTabMove);
  connect(FPlus, &QToolButton::clicked, this, [this] { AddTab(""); });
}

TKestBrowserPanel::~TKestBrowserPanel() {
  FClosing = true;
  FTabs.clear();
}

void TKestBrowserPanel::SetTabsVisible(bool visible) {
  FTabStrip->setVisible(visible);
}

TBrowserTab* TKestBrowserPanel::AddTab(const std::string& address) {
  const std::string target = Trim(address).empty() ? HomeAddress : address;
  auto tab = std::make_unique<TBrowserTab>(++FLastTabId, FBrowserPanel);
  TBrowserTab* t = tab.get();
  t->Navigate(target, [this, t](TBrowserFrame& frame) {
    if (OnFrameCreated) OnFrameCreated(*t, frame);
  });
  FStack->addWidget(t->Frame());
  FTabs.push_back(std::move(tab));
  FTabs_->addTab(QStringLiteral("New Tab"));
  SelectTab(TabCount() - 1);
  return t;
}

TBrowserTab* TKestBrowserPanel::CurrentTab() const {
  return GetTab(CurrentIndex());
}

int TKestBrowserPanel::CurrentIndex() const {
  return FTabs_->currentIndex();
}

TBrowserTab* TKestBrowserPanel::GetTab(int index) const {
  return index >= 0 && index < TabCount() ? FTabs[index].get() : nullptr;
}

int TKestBrowserPanel::CountBrowsers() const {
  int n = 0;
  for (const auto& t : FTabs)
    if (t->HasBrowser()) ++n;
  return n;
}

void TKestBrowserPanel::SelectTab(int index) {
  if (index < 0 || index >= TabCount()) return;
  if (FTabs_->currentIndex() == index)
    ATTabs1TabChangeQuery(index);
  else
    FTabs_->setCurrentIndex(index);
}

void TKestBrowserPanel::ATTabs1TabChangeQuery(int index) {
  if (FClosing) return;
  TBrowserTab* tab = GetTab(index);
  if (!tab || !tab->Frame()) return;
  FStack->setCurrentWidget(tab->Frame());
  tab->Frame()->show();
  if (OnTabChanged) OnTabChanged();
}

void TKestBrowserPanel::TabsTabClose(int index) {
  TBrowserTab* tab = GetTab(index);
  if (!tab) return;
  if (tab->Frame()) tab->Frame()->hide();
  tab->CloseBrowser();
  const int count = TabCount();
  std::unique_ptr<TBrowserTab> closed = std::move(FTabs[index]);
  FTabs.erase(FTabs.begin() + index);
  if (closed->Frame()) FStack->removeWidget(closed->Frame());
  FTabs_->removeTab(index);
  closed.reset();
  if (OnTabClosed) OnTabClosed(count);
}

void TKestBrowserPanel::TabsTabMove(int from, int to) {
  if (from < 0 || from >= TabCount() || to < 0 || to >= TabCount()) return;
  auto moved = std::move(FTabs[from]);
  FTabs.erase(FTabs.begin() + from);
  FTabs.insert(FTabs.begin() + to, std::move(moved));
}

void TKestBrowserPanel::NotifyBrowsersScreenChanged() {
  for (const auto& t : FTabs)
    if (t->HasBrowser()) t->Browser()->updateGeometry();
}

}  // namespace kest
