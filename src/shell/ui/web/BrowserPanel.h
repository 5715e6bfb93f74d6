#pragma once
// The browser's tabs: a frame holds one web view and hands its events to the window thread through queued
// calls; a tab owns a frame; the panel keeps the tab strip and the frames of its tabs.
#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QTabBar;
class QToolButton;
class QStackedLayout;
class QWebEngineView;
class QWebEngineLoadingInfo;

namespace kest {

// Chromium's network error codes that the error page names.
enum TChromiumLoadError {
  ceAborted = -3,
  ceNameNotResolved = -105,
  ceTooManyRedirects = -310,
  ceCacheMiss = -400,
};

constexpr int kOpenLinkInNewTab = 26500;
constexpr int kOpenLinkInNewWindow = 26501;
constexpr int kCopyLinkToClipboard = 26502;

// The error page of a failed load; empty for loads that show none (aborted ones). retriedRedirect is the
// frame's flag: a first redirect loop sets it and asks for a reload instead of a page.
std::string BrowserLoadErrorHtml(int code, const std::string& errorText, const std::string& failedUrl,
                                 bool& retriedRedirect, bool& reload);

class TBrowserPage : public QWebEnginePage {
  Q_OBJECT
 public:
  TBrowserPage(QWebEngineProfile* profile, QObject* parent);
  std::function<void(const QUrl& url)> OnPopup;
  // Set on a page of the program's own: it leaves them only by the user's click, handed here.
  std::function<void(const QUrl& url)> OnLeavingProgramPages;
  // The user let go of a mouse button over the page: the link under the mouse is one the user asked for.
  void NoteUserClick();

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  // True once for the link the user clicked last, shortly after the click.
  bool TakeUserClick(const QUrl& url);
  void PopupAsked(const QUrl& url);

  // A pop-up's page only tells its opener the address it was opened with.
  bool FIsPopup = false, FPopupTold = false;
  QPointer<TBrowserPage> FOpener;
  QString FHoveredLink, FClickedLink;
  QElapsedTimer FClickTime;
  // A navigation the user or the program asked for is under way: its server's redirects are followed.
  bool FAskedNavigation = false;
};

class TBrowserFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TBrowserFrame(QWidget* parent);
  ~TBrowserFrame() override;

  void CreateBrowser();
  void CloseBrowser();
  bool Initialized() const { return FView != nullptr; }
  QWebEngineView* Chromium1() const { return FView; }
  TBrowserPage* Page() const { return FPage; }

  std::string HomeURL;
  // The program's own pages: their own profile, and a clicked link outside them goes to OnExternalLink.
  bool ProgramPages = false;
  std::function<void(const std::string&)> OnExternalLink;
  std::string GetAddress() const;
  std::string GetTitle() const;
  std::string GetStatusText() const;
  bool GetIsLoading() const;
  bool GetCanGoBack() const;
  bool GetCanGoForward() const;
  bool GetRetriedRedirect() const;

  std::function<void(const std::string&)> OnTitleChanged;
  std::function<void(const std::string&)> OnAddressChanged;
  std::function<void(const std::string&)> OnStatusChanged;
  std::function<void()> OnLoadingStateChanged;
  std::function<void()> OnBrowserDestroyed;
  std::function<void(int command, const std::string& link)> OnContextMenuCommand;
  std::function<void(const std::string&)> OnOpenInNewTab;

 private:
  void Chromium1AddressChange(const QUrl& url);
  void Chromium1TitleChange(const QString& title);
  void Chromium1StatusMessage(const QString& text);
  void Chromium1LoadingStateChange(const QWebEngineLoadingInfo& info);
  void Chromium1LoadError(int code, const std::string& text, const std::string& url);
  void Chromium1BeforePopup(const QUrl& url);
  void ContextMenu(const QPoint& at);
  void Queue(std::function<void()> call);

  bool FBrowserClosing = false;
  QWebEngineView* FView = nullptr;
  TBrowserPage* FPage = nullptr;
  mutable std::mutex FStateLock;
  bool FRetriedRedirect = false;
  std::string FRetriedUrl;
  std::string FAddress;
  bool FIsLoading = false, FCanGoBack = false, FCanGoForward = false;
  std::string FStatusText;
  std::string FTitle;
  std::string FErrorHtml;
  // Loads started so far: an error page queued for one load is dropped once another has started.
  unsigned FLoadsStarted = 0;
};

class TBrowserTab {
 public:
  TBrowserTab(int tabId, QWidget* parent) : TabId(tabId), FParent(parent) {}
  ~TBrowserTab();
  // The first call makes the frame; wire gets it once, before its browser is made.
  void Navigate(const std::string& address, const std::function<void(TBrowserFrame&)>& wire);
  void CloseBrowser();
  bool HasBrowser() const { return FFrame && FFrame->Initialized(); }
  TBrowserFrame* Frame() const { return FFrame; }
  QWebEngineView* Browser() const { return FFrame ? FFrame->Chromium1() : nullptr; }
  const int TabId;
  bool Closing = false;

 private:
  QWidget* FParent;
  TBrowserFrame* FFrame = nullptr;
};

class TKestBrowserPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TKestBrowserPanel(QWidget* parent);
  ~TKestBrowserPanel() override;

  // A blank address opens HomeAddress.
  TBrowserTab* AddTab(const std::string& address);
  TBrowserTab* CurrentTab() const;
  int CurrentIndex() const;
  TBrowserTab* GetTab(int index) const;
  int TabCount() const { return static_cast<int>(FTabs.size()); }
  int CountBrowsers() const;
  void SelectTab(int index);
  void TabsTabClose(int index);
  void NotifyBrowsersScreenChanged();

  QTabBar* Tabs() const { return FTabs_; }
  QToolButton* PlusButton() const { return FPlus; }
  QWidget* BrowserPanel() const { return FBrowserPanel; }
  void SetTabsVisible(bool visible);

  std::string HomeAddress;
  // Wires each new frame's hooks (set by the window).
  std::function<void(TBrowserTab& tab, TBrowserFrame& frame)> OnFrameCreated;
  // The tab strip's number of tabs, counted before the closed one goes.
  std::function<void(int tabCount)> OnTabClosed;
  std::function<void()> OnTabChanged;

 private:
  void ATTabs1TabChangeQuery(int index);
  void TabsTabMove(int from, int to);

  QTabBar* FTabs_ = nullptr;
  QToolButton* FPlus = nullptr;
  QWidget* FTabStrip = nullptr;
  QWidget* FBrowserPanel = nullptr;
  QStackedLayout* FStack = nullptr;
  std::vector<std::unique_ptr<TBrowserTab>> FTabs;
  int FLastTabId = 0;
  bool FClosing = false;
};

}  // namespace kest
