// The browser window on Qt WebEngine, driven by clicks and keys, with pages from a loopback stand-in that
// records what it was asked for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineFindTextResult>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include "WebTestSupport.h"
#include "alignment/BrowserImportController.h"
#include "alignment/SequenceImportTarget.h"
#include "alignment/ui/AlignEditImportTarget.h"
#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignGrid.h"
#include "app/KestMainForm.h"
#include "app/browser/KestBrowserForm.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/PrivateFolder.h"
#include "core/SafeText.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "data/D_Sequences.h"
#include "results/MatrixExport.h"
#include "shell/WindowFactories.h"
#include "shell/ui/BrowserWindows.h"
#include "shell/ui/web/BrowserPanel.h"
#include "shell/ui/web/HtmlOptionsDialog.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Serves a few pages on loopback and keeps every request line.
class TStandIn : public QTcpServer {
 public:
  TStandIn() {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      // One signal can stand for several waiting connections, so the loop takes them until
      // nextPendingConnection() returns null.
      while (QTcpSocket* s = nextPendingConnection()) {
        // The socket is also the context object, so this handler goes when the socket is deleted.
        // A request may arrive in pieces, and Answer then runs once for each piece.
        connect(s, &QTcpSocket::readyRead, s, [this, s] { Answer(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(serverPort()); }
  // Counts exact matches of path and query. The blank added after the path stops "/loop" from
  // matching a request for "/loop2", and a query must be given in full, as in "/nucleotide?x=1".
  int Count(const std::string& path) const {
    int n = 0;
    for (const auto& r : Requests)
      if (r.rfind("GET " + path + " ", 0) == 0) ++n;
    return n;
  }
  // Answers the requests for "/held" that wait, with a script.
  void Release(const std::string& script) {
    for (QTcpSocket* s : std::exchange(FHeld, {})) {
      if (!s) continue;
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\nContent-Length: " +
                                std::to_string(script.size()) + "\r\nConnection: close\r\n\r\n" + script;
      s->write(reply.data(), static_cast<qint64>(reply.size()));
      s->flush();
    }
  }
  // Page bodies by path without the query. A path that is not listed gets a small page that shows
  // the path itself, which lets a test see from the text alone where a load ended up.
  std::map<std::string, std::string> Pages;
  // Request lines in order of arrival, such as "GET /home HTTP/1.1". A line is kept before its
  // path is looked at, so a request that gets no answer is counted too.
  std::vector<std::string> Requests;

 private:
  // Reads one request and replies by its path. The line is recorded first, then the special paths
  // are tried in turn, and what remains is served from Pages or from the default page.
  void Answer(QTcpSocket* s) {
    // Peeking leaves the bytes in the socket. If the blank line that ends the header has not come
    // yet, the next readyRead sees the request again from its start.
    const QByteArray head = s->peek(65536);
    if (!head.contains("\r\n\r\n")) return;
    s->readAll();
    const std::string line = head.left(head.indexOf("\r\n")).toStdString();
    Requests.push_back(line);
    // Cuts the path out of the request line. In "GET /a?b=1 HTTP/1.1" the last blank is at 10, so
    // 10 - 4 = 6 characters from position 4 give "/a?b=1". The offset 4 is the length of "GET ".
    const std::string path = line.substr(4, line.rfind(' ') - 4);
    std::string reply;
    // Recorded but never answered: the load stays pending until the test stops it.
    if (path == "/slow") return;
    if (path == "/held") {
      FHeld.emplace_back(s);
      return;
    }
    // The redirect points back to the same path, so the browser follows it until it reaches its
    // own limit and reports too many redirects.
    if (path.rfind("/loop", 0) == 0) {
      reply = "HTTP/1.1 302 Found\r\nLocation: " + path + "\r\nContent-Length: 0\r\n\r\n";
    } else if (path == "/download") {
      // The attachment header makes the browser treat this as a download instead of a page, and
      // its file name is the one the window should propose when saving.
      const std::string body = ">d1\nACGT\n";
      reply =
          "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
          "filename=\"data.fas\"\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body;
    } else {
      // Without a '?' find() returns npos and substr() keeps the whole path. With one,
      // "/entrez/query.fcgi?cmd=Retrieve" is looked up as "/entrez/query.fcgi", while the default
      // page still shows the full address.
      const std::string key = path.substr(0, path.find('?'));
      const auto it = Pages.find(key);
      const std::string body = it != Pages.end() ? it->second
                                                 : "<html><head><title>Page</title></head><body>" +
                                                       HtmlEscape(path) + "</body></html>";
      reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    s->write(reply.data(), static_cast<qint64>(reply.size()));
    s->flush();
  }
  std::vector<QPointer<QTcpSocket>> FHeld;
};

// Wraps sequence text as a database site would show it. The text is escaped, so the '>' of FASTA
// headers and any markup inside a record reach the reader as characters; the title goes in as it
// is.
std::string PrePage(const std::string& title, const std::string& text) {
  return "<html><head><title>" + title + "</title></head><body><pre>" + HtmlEscape(text) +
         "</pre></body></html>";
}

// Stands in for the alignment editor: it keeps what an import delivers in plain fields that the
// tests compare. It reports itself as not aligning and not translating, so neither state gets in
// the way of an import.
class TRecordingTarget : public ISequenceImportTarget {
 public:
  bool Aligning() const override { return false; }
  bool ShowsTranslation() const override { return false; }
  void ShowNucleotides() override {}
  bool IsEmpty() const override { return Rows.empty(); }
  bool IsDNA() const override { return Dna; }
  void StartDnaAlignment() override { Dna = true; }
  void StartProteinAlignment() override { Dna = false; }
  void SetImporting(bool) override {}
  // Takes ownership of the row, keeps it as "name=data" and frees it on return. Name and sequence
  // can then be compared in one string.
  void AppendRow(std::unique_ptr<TSequence> row) override {
    Rows.push_back(row->SeqName + "=" + row->GetSeqData());
  }
  void ShowTarget() override { ++Shown; }
  // The alignment type. It starts as DNA and changes only when the import starts an alignment of a
  // type, so a test can tell that a refused protein import left it alone.
  bool Dna = true;
  int Shown = 0;
  std::vector<std::string> Rows;
};

// An exporter that writes nothing. It notes each save it is asked for and, through the reference,
// its own destruction. The flag must outlive the exporter, which belongs to a window once it is
// handed over.
class TCountedExport : public TMatrixExport {
 public:
  explicit TCountedExport(bool& freed) : FFreed(freed) {}
  ~TCountedExport() override { FFreed = true; }
  void DoExport(TExportType, std::string&) override {}
  void SaveFile(TExportType kind, std::string& fileName) override { Saved.push_back({kind, fileName}); }
  std::string GetDefaultName() const override { return "counted"; }
  std::vector<std::pair<TExportType, std::string>> Saved;

 private:
  bool& FFreed;
};

// Gives each test its own server, import target and service addresses. Most tests make a window,
// act on it by mouse or key, and then poll with PumpUntil, because page loads, scripts and page
// replies finish later on the event loop.
class BrowserWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    KEST_NEEDS_BROWSER();
    test::RecordingUI().Clear();
    test::WebDialogsFolder();
    // The server's port differs from test to test, so the home address and the service addresses
    // below are set anew before the test makes any window.
    TKestBrowserFrm::SetHomeAddress(Server.Base() + "/home");
    Server.Pages["/home"] = "<html><head><title>Home</title></head><body>home page</body></html>";
    setenv("KEST_BLAST_URL", Server.Base().c_str(), 1);
    setenv("KEST_NCBI_URL", Server.Base().c_str(), 1);
    InstallBrowserWindows();
    // The source hands out a member of this fixture, so the earlier source is kept and put back in
    // TearDown; otherwise a pointer to a destroyed target could be handed out later.
    FPreviousTarget = SetSequenceImportTargetSource([this] { return &Target; });
  }
  // Undoes the global settings of SetUp and removes the browser windows a test left behind,
  // including shared ones, so that the next test starts with new windows.
  void TearDown() override {
    SetSequenceImportTargetSource(FPreviousTarget);
    // The windows are gathered before any is deleted, as deleting changes the list of top-level
    // widgets. The guarded pointers turn null if one window's deletion takes another with it, and
    // deleting null does nothing.
    std::vector<QPointer<TKestBrowserFrm>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<TKestBrowserFrm*>(w)) windows.emplace_back(b);
    for (auto& b : windows) delete b.data();
    // The options window is not a browser window and is not deleted above. Hiding it keeps
    // OptionsPage in a later test from taking it for a newly opened one.
    if (THtmlOptionsDialog* d = HtmlOptionsDialog()) d->hide();
    unsetenv("KEST_BLAST_URL");
    unsetenv("KEST_NCBI_URL");
  }

  // The text as the page displays it. A null page or a document without a body gives an empty
  // string, so callers can poll while a page is still loading.
  static QString Text(QWebEnginePage* page) {
    return page ? test::RunInPage(page, QStringLiteral("document.body ? document.body.innerText : ''"))
                : QString();
  }
  // Waits until the current page contains the text. The current page is asked for on every poll
  // because a load or a click can bring another tab to the front. It is a substring test, so the
  // text must not occur on the page shown before.
  static bool PageShows(TKestBrowserFrm* w, const QString& part) {
    return test::PumpUntil([&] { return Text(w->CurrentPage()).contains(part); });
  }
  // Presses the toolbar button instead of triggering the action, so a button that is missing,
  // hidden or disabled shows up. The assertion leaves only this helper; the calling test runs on
  // with a recorded failure.
  static void ClickTool(TKestBrowserFrm* w, const char* action) {
    QWidget* button = w->ToolBar1()->widgetForAction(w->Action(action));
    ASSERT_NE(button, nullptr) << action;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // A real click at the middle of the page element, the mouse moved there first.
  static void ClickElement(QWebEngineView* view, const std::string& id) {
    // The page itself reports the element's centre in coordinates of the visible area. A block of
    // 300 by 60 at (8, 8) gives x = 8 + 150 = 158 and y = 8 + 30 = 38. The result travels as JSON
    // text because RunInPage returns a string.
    const QString rect = test::RunInPage(
        view->page(),
        QString::fromStdString("(function(){var r=document.getElementById(" + JsStringLiteral(id) +
                               ").getBoundingClientRect();return JSON.stringify({x:r.left+r.width/"
                               "2,y:r.top+r.height/2});})()"));
    const QJsonObject o = QJsonDocument::fromJson(rect.toUtf8()).object();
    ASSERT_FALSE(o.isEmpty()) << id;
    // Qt WebEngine takes input in a child widget that it sets as the view's focus proxy. Mouse
    // events sent to the view itself would not reach the page.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    const QPoint at(qRound(o["x"].toDouble()), qRound(o["y"].toDouble()));
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
  }
  // Waits for the options window to show the page loaded last, scripts run.
  static THtmlOptionsDialog* OptionsPage(const QString& caption) {
    // The pages of an import follow one another in one options window, so a visible window is not
    // enough. The caption, the loaded file and the document state must agree before a test touches
    // the page; on a timeout the result is null.
    THtmlOptionsDialog* d = nullptr;
    const bool shown = test::PumpUntil([&] {
      d = HtmlOptionsDialog();
      // These tests are ordered: the window must exist before it is asked anything, and TempFiles
      // must hold an entry before back() is called below.
      if (!d || !d->isVisible() || d->windowTitle() != caption || d->TempFiles.empty()) return false;
      QWebEngineView* v = d->Chromium1();
      // The page before this one also reports "complete". Comparing the address with the newest
      // temporary file rules it out, so a script is not run in a page that is about to be
      // replaced.
      return v->url().toLocalFile().toStdString() == d->TempFiles.back() &&
             test::RunInPage(v->page(), QStringLiteral("document.readyState")) == QLatin1String("complete");
    });
    return shown ? d : nullptr;
  }
  static void ClickOk(THtmlOptionsDialog* d) {
    QTest::mouseClick(d->ToolBar1()->widgetForAction(d->OkAction()), Qt::LeftButton);
  }
  TKestBrowserFrm* WebWindowAt(const std::string& path) {
    TKestBrowserFrm* w = CreateBrowserWindow(bmWebWindow, nullptr, false);
    w->OpenUrl(Server.Base() + path);
    return w;
  }

  TStandIn Server;
  TRecordingTarget Target;
  TSequenceImportTargetSource FPreviousTarget;
};

TEST(BrowserLoadErrors, PagesNameTheErrorAndEscapeWhatTheyQuote) {
  // Retried goes in, and Page and Reload are what must come out. An empty Page means that no error
  // page is made; otherwise Page is a part the HTML must contain.
  const struct {
    int Code;
    bool Retried;
    std::string Page;
    bool Reload;
  } cases[] = {
      {ceAborted, false, "", false},
      {ceNameNotResolved, false, "<p>Error: -105 Name Not Resolved</p><p>This URL could not be resolved.</p>",
       false},
      {ceTooManyRedirects, false, "", true},
      {ceTooManyRedirects, true, "Failed URL: http://h/&lt;b&gt;?a=1&amp;b=&quot;2&quot;</p>", false},
      {ceCacheMiss, false, "Cache Miss</p><p>This is most likely due to a page requiring a form submit.",
       false},
      {-7, false, "<p>Error: -7</p><p>&lt;script&gt;x&lt;/script&gt;</p>", false},
  };
  for (const auto& c : cases) {
    // Fresh copies for each case, because the function takes both flags by reference and changes
    // them.
    bool retried = c.Retried, reload = false;
    const std::string html =
        BrowserLoadErrorHtml(c.Code, "<script>x</script>", "http://h/<b>?a=1&b=\"2\"", retried, reload);
    EXPECT_EQ(reload, c.Reload) << c.Code;
    if (c.Page.empty())
      EXPECT_EQ(html, "") << c.Code;
    else
      EXPECT_NE(html.find(c.Page), std::string::npos) << html;
    // A redirect loop flips the flag. The first failure asks for a reload and sets it; the second,
    // with the flag set, gives the error page and clears it, so the next loop gets its one reload
    // again.
    if (c.Code == ceTooManyRedirects) EXPECT_EQ(retried, !c.Retried);
  }
}

TEST_F(BrowserWindow, SharedWebWindowTabsKeysAndPopups) {
  // The link is a large block so that a fixed point can hit it: with the usual body margin of 8 it
  // covers about x 8 to 308 and y 8 to 68, and (100, 30) lies inside.
  Server.Pages["/popup"] =
      "<html><head><title>Links</title></head><body><a id='l' href='/target' target='_blank' "
      "style='display:block;width:300px;height:60px'>open</a></body></html>";
  TKestBrowserFrm* w = CreateBrowserWindow(bmWebWindow, nullptr, false);
  // Asking again returns the same window but adds a home tab to it, hence the two tabs expected
  // next.
  EXPECT_EQ(CreateBrowserWindow(bmWebWindow, nullptr, false), w);
  ASSERT_EQ(w->Panel()->TabCount(), 2);
  EXPECT_TRUE(PageShows(w, "home page"));
  EXPECT_EQ(w->edAddress()->text().toStdString(), Server.Base() + "/home");
  EXPECT_EQ(w->Panel()->Tabs()->tabText(1), "Home");
  EXPECT_EQ(w->windowTitle(), "Kest Web Browser: Home");
  // Loads into the current tab, so the count stays at two until the link opens the third.
  w->OpenUrl(Server.Base() + "/popup", "Links tab");
  ASSERT_TRUE(PageShows(w, "open"));
  // The address field follows the page's own URL change, which need not have arrived when the text
  // is already there.
  EXPECT_TRUE(test::PumpUntil([&] { return w->edAddress()->text().endsWith("/popup"); }));
  // The link under the mouse shows in the status bar.
  w->resize(900, 600);
  QWebEngineView* shown = w->Panel()->CurrentTab()->Browser();
  QTest::mouseMove(shown->focusProxy() ? shown->focusProxy() : shown, QPoint(100, 30));
  EXPECT_TRUE(test::PumpUntil([&] { return w->StatusPanel(0)->text().endsWith("/target"); }));
  if (std::getenv("KEST_SCREENSHOT_DIR")) QTest::qWait(300);  // the page paints on its own time
  test::SaveScreenshot(w, "web_window_two_tabs");
  EXPECT_TRUE(w->statusBar()->isVisible());
  ClickElement(w->Panel()->CurrentTab()->Browser(), "l");
  ASSERT_TRUE(test::PumpUntil([&] { return w->Panel()->TabCount() == 3; }));
  // The tab opened by the link's target comes to the front, so the checks that follow read the new
  // page through CurrentPage().
  EXPECT_EQ(w->Panel()->CurrentIndex(), 2);
  EXPECT_TRUE(PageShows(w, "/target"));
  // Enter in the address field loads the address without its blanks.
  w->edAddress()->setText(QString::fromStdString("   " + Server.Base() + "/typed   "));
  // Count matches the whole path, so a blank that was left in and sent in encoded form would make
  // this wait fail.
  QTest::keyClick(w->edAddress(), Qt::Key_Return);
  ASSERT_TRUE(test::PumpUntil([&] { return Server.Count("/typed") == 1; }));
  EXPECT_TRUE(PageShows(w, "/typed"));
  // Right from the last tab comes round to the first.
  w->activateWindow();
  QTest::qWaitForWindowActive(w, 2000);
  QTest::keyClick(w, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(w->Panel()->CurrentIndex(), 0);
  QTest::keyClick(w, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w->Panel()->CurrentIndex(), 2);
  // Ctrl+W with the page focused closes the current tab; the most recently used one follows.
  w->Panel()->SelectTab(1);
  w->Panel()->SelectTab(2);
  QWebEngineView* view = w->Panel()->CurrentTab()->Browser();
  view->setFocus();
  // The key goes to the widget inside the view that holds the focus. This shows that the window's
  // shortcut still works when the page could take the key for itself.
  QTest::keyClick(view->focusProxy() ? view->focusProxy() : view, Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(w->Panel()->TabCount(), 2);
  EXPECT_EQ(w->Panel()->CurrentIndex(), 1);
  EXPECT_TRUE(w->isVisible());
}

// Covers the ways a load can end without a page: a redirect loop, an unknown host, a stop by the
// user and a download. The same window is used throughout, so each step also shows that the one
// before left it usable.
TEST_F(BrowserWindow, FailedLoadsShowTheirPagesAndDownloadsAreOnlySaved) {
  TKestBrowserFrm* w = WebWindowAt("/loop");
  ASSERT_TRUE(PageShows(w, "Too Many Redirects"));
  EXPECT_TRUE(
      Text(w->CurrentPage()).contains(QString::fromStdString("Failed URL: " + Server.Base() + "/loop")));
  // Chromium gives up after about twenty hops: two loads, the second after the one reload.
  const int hops = Server.Count("/loop");
  // Two loads of about twenty hops make about forty requests. A single load would stay below the
  // lower bound, and a third would pass the upper one.
  EXPECT_GT(hops, 25);
  EXPECT_LT(hops, 50);
  // The ending ".invalid" is reserved and never resolves, so the failure doesn't depend on the
  // network the test runs in.
  w->OpenUrl("http://kest-test.invalid/");
  EXPECT_TRUE(PageShows(w, "Name Not Resolved"));
  // An aborted load leaves the page that was there.
  w->OpenUrl(Server.Base() + "/home");
  ASSERT_TRUE(PageShows(w, "home page"));
  w->OpenUrl(Server.Base() + "/slow");
  // Stopping is meaningful only once the request has left. The server has it and does not answer,
  // so the load is certainly still under way when it is stopped.
  ASSERT_TRUE(test::PumpUntil([&] { return Server.Count("/slow") == 1; }));
  w->Action("actStop")->trigger();
  // A page put in place of the stopped load has no sign to wait for: a fixed wait.
  QTest::qWait(500);
  EXPECT_EQ(Text(w->CurrentPage()), "home page");

  const fs::path folder = test::MakeTempDir("download");
  std::vector<std::string> asked;
  // Takes the place of the file dialog: it notes the proposed name and answers with the path to
  // save to.
  w->SaveFileChooser = [&](const std::string&, const std::string&, const std::string& proposed) {
    asked.push_back(proposed);
    return (folder / "saved.fas").string();
  };
  std::vector<std::string> opened;
  // A text editor that only notes the files it is given. It shows that a finished download is
  // saved and not opened, and the earlier hooks are put back at the end because this lambda refers
  // to local variables.
  const TTextEditorHooks previous = RegisterTextEditorHooks({[&](const std::string& f, int, int) {
                                                               opened.push_back(f);
                                                               return true;
                                                             },
                                                             nullptr});
  const int tabs = w->Panel()->TabCount();
  w->OpenUrl(Server.Base() + "/download");
  // The file can exist before its contents are complete, so the wait ends only when all its bytes
  // are there.
  EXPECT_TRUE(test::PumpUntil([&] {
    return fs::exists(folder / "saved.fas") && test::ReadFileBytes(folder / "saved.fas") == ">d1\nACGT\n";
  }));
  EXPECT_EQ(asked, std::vector<std::string>{"data.fas"});
  EXPECT_EQ(w->Panel()->TabCount(), tabs);
  EXPECT_TRUE(opened.empty());
  RegisterTextEditorHooks(previous);
}

// A load started as soon as another failed keeps its page: the failed load's error page (or its one reload of
// a redirect loop) only ever replaces the page whose load failed.
TEST_F(BrowserWindow, ALoadStartedAfterAFailureIsNotCoveredByItsErrorPage) {
  TKestBrowserFrm* w = WebWindowAt("/home");
  ASSERT_TRUE(PageShows(w, "home page"));
  TBrowserTab* tab = w->Panel()->CurrentTab();
  ASSERT_TRUE(tab && tab->HasBrowser());
  int n = 0;
  // The two addresses take different ways through the failure handling: the unknown host leads to
  // an error page, the loop to a reload. Either could replace the later page if it were applied
  // too late.
  for (const std::string failing : {std::string("http://kest-test.invalid/"), Server.Base() + "/loop"}) {
    // A new path for each round, "/later1" and then "/later2", keeps the request counts of the
    // rounds apart.
    const std::string later = "/later" + std::to_string(++n);
    bool sent = false;
    // Connected after the frame's own handler: the later load is asked for before its queued call runs.
    const QMetaObject::Connection c = QObject::connect(
        tab->Frame()->Page(), &QWebEnginePage::loadingChanged, [&](const QWebEngineLoadingInfo& info) {
          // Acts on the first failure only. Without the guard, a further failure during the same
          // round would start the later page again and spoil its count.
          if (sent || info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
          sent = true;
          tab->Browser()->load(QUrl(QString::fromStdString(Server.Base() + later)));
        });
    tab->Browser()->load(QUrl(QString::fromStdString(failing)));
    EXPECT_TRUE(PageShows(w, QString::fromStdString(later)))
        << failing << ": " << Text(w->CurrentPage()).toStdString();
    // The lambda refers to variables of this loop round, so it must be disconnected before they go
    // out of scope.
    QObject::disconnect(c);
    EXPECT_TRUE(sent) << failing;
    // One request means that the later page was neither dropped nor loaded a second time by the
    // reload meant for the failed address.
    EXPECT_EQ(Server.Count(later), 1) << failing;
  }
}

TEST_F(BrowserWindow, ResultsPagesShowWholeSaveTheirTextAndFreeTheirExporter) {
  // QWebEnginePage::setHtml cannot show content above 2 MB. A page of more than 3,000,000
  // characters therefore shows that LoadHtml brings large results in by another way, in this case
  // through a file of its own.
  std::string big = "<html><body><pre>";
  std::string text;
  for (int i = 0; text.size() < 3'000'000; ++i)
    text += "result line " + std::to_string(i) + " of the big table\n";
  big += text + "END OF RESULTS</pre></body></html>";
  TKestBrowserFrm* w = CreateBrowserWindow(bmResults, nullptr, false);
  // The exporter sets this through a reference when the window is freed. It must therefore live
  // longer than the window, which is closed further down in this test.
  bool freed = false;
  w->SetResultsExporter(std::make_unique<TCountedExport>(freed));
  // A name of blanks counts as no name: the file proposed below is "Results.txt".
  w->ExportBaseName = "  ";
  w->LoadHtml(big);
  // Asked inside the page, so that each poll does not carry 3 MB of text out; a busy machine lays such a
  // page out slowly.
  const QString ended = QStringLiteral("document.body && document.body.innerText.includes('END OF RESULTS')");
  ASSERT_TRUE(test::PumpUntil([&] { return test::RunInPage(w->CurrentPage(), ended) == "true"; }, 60000));
  // The full text is carried out of the page just once, after the end marker has been seen inside
  // it.
  const QString shown = Text(w->CurrentPage());
  EXPECT_TRUE(shown.startsWith("result line 0 of the big table"));
  EXPECT_GT(shown.size(), 3'000'000);
  // One file backs the page, while the HTML handed in is kept unchanged beside it.
  ASSERT_EQ(w->PageFiles().size(), 1u);
  EXPECT_EQ(w->KeptHtml(), big);
  EXPECT_EQ(w->windowTitle(), "Results");
  EXPECT_FALSE(w->Action("actNewTab")->isVisible());
  EXPECT_TRUE(w->Action("actExportCsv")->isVisible());

  const fs::path file = test::MakeTempDir("results") / "out.txt";
  std::string proposed;
  w->SaveFileChooser = [&](const std::string&, const std::string&, const std::string& p) {
    proposed = p;
    return file.string();
  };
  ClickTool(w, "actSaveToTextFile");
  ASSERT_TRUE(test::PumpUntil([&] { return fs::exists(file); }));
  EXPECT_EQ(proposed, "Results.txt");
  const std::string saved = test::ReadFileBytes(file);
  EXPECT_EQ(saved.substr(0, 30), "result line 0 of the big table");
  EXPECT_NE(saved.find("END OF RESULTS"), std::string::npos);
  EXPECT_GT(saved.size(), 3'000'000u);

  // The guarded pointer turns null when the window is destroyed. Closing a results window frees
  // it, and its exporter with it, though not necessarily within close() itself.
  QPointer<TKestBrowserFrm> alive(w);
  w->close();
  ASSERT_TRUE(test::PumpUntil([&] { return alive.isNull(); }));
  EXPECT_TRUE(freed);

  // A caption window behaves differently from a results window: closing hides it and the object
  // stays.
  TKestBrowserFrm* caption = CreateBrowserWindow(bmCaption, nullptr, false);
  caption->LoadHtml("<html><body>caption</body></html>");
  QPointer<TKestBrowserFrm> kept(caption);
  caption->close();
  // A window freed on closing would be gone once the posted work and deletions have run.
  QCoreApplication::processEvents();
  // processEvents() alone may leave deletions requested with deleteLater() waiting, so they are
  // delivered explicitly. Without this the pointer check would pass even for a window about to be
  // freed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(kept.isNull());
  EXPECT_FALSE(caption->isVisible());
}

TEST_F(BrowserWindow, PrintedCaptionStepsItsLinesAndBreaksPages) {
  const fs::path pdf = test::MakeTempDir("print") / "caption.pdf";
  TKestBrowserFrm* w = CreateBrowserWindow(bmCaption, nullptr, true);
  // Replaces the printer with a PDF at 300 dpi without margins. One unit of the paint device is
  // then one pixel of the picture rendered below, so positions can be compared directly.
  w->CaptionPrinter = [&]() -> std::unique_ptr<QPagedPaintDevice> {
    auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(pdf.string()));
    writer->setResolution(300);
    writer->setPageSize(QPageSize(QPageSize::A4));
    writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    return writer;
  };
  std::string text;
  for (int i = 1; i <= 45; ++i) text += "  Line " + std::to_string(i) + "  \n";
  // Hands the window the message that the caption page would send, with the text as its argument,
  // so no page needs to be loaded or clicked.
  w->crmProcessMessageReceived({"visitdomproc-printcaption-complete", {text}});
  ASSERT_TRUE(fs::exists(pdf));
  QProcess render;
  // Turns each PDF page into a grey picture at the same 300 dpi, named page-1.pgm, page-2.pgm and
  // so on in the PDF's folder.
  render.start("pdftoppm", {"-r", "300", "-gray", QString::fromStdString(pdf.string()),
                            QString::fromStdString((pdf.parent_path() / "page").string())});
  ASSERT_TRUE(render.waitForFinished(20000));
  // A4 at 300 dpi is 3508 pixels high: lines at 200, 280, ... up to 3160 (38 lines), the rest on page 2.
  const struct {
    const char* File;
    int Lines;
  } pages[] = {{"page-1.pgm", 38}, {"page-2.pgm", 7}};
  for (const auto& p : pages) {
    QImage image(QString::fromStdString((pdf.parent_path() / p.File).string()));
    ASSERT_FALSE(image.isNull()) << p.File;
    // The first row of each run of rows with ink, which is the top of a printed line. A row
    // without ink ends the run, so the rows of one line of letters count once.
    std::vector<int> tops;
    bool inText = false;
    for (int y = 0; y < image.height(); ++y) {
      bool dark = false;
      // A row counts as inked at its first dark pixel, and the scan of that row stops there. The
      // limit of 128 leaves out the pale edge pixels of smoothed letters.
      for (int x = 0; x < image.width() && !dark; ++x) dark = qGray(image.pixel(x, y)) < 128;
      if (dark && !inText) tops.push_back(y);
      inText = dark;
    }
    ASSERT_EQ(static_cast<int>(tops.size()), p.Lines) << p.File;
    for (std::size_t i = 1; i < tops.size(); ++i)
      EXPECT_NEAR(tops[i] - tops[i - 1], 80, 2) << p.File << " " << i;
  }
  EXPECT_FALSE(fs::exists(pdf.parent_path() / "page-3.pgm"));
}

TEST_F(BrowserWindow, FastaPageAppendsItsRowsAndOtherTextShowsTheMessagePage) {
  // The first record spans two sequence lines, to show that they are joined, and has a word after
  // its name, to show that the whole header becomes the row's name.
  Server.Pages["/fasta"] = PrePage("FASTA", ">seq1 first\nACGTACGTAC\nGGTT\n>seq2\nACGTTTGTACGGTA\n");
  TKestBrowserFrm* w = WebWindowAt("/fasta");
  ASSERT_TRUE(PageShows(w, ">seq2"));
  ClickTool(w, "AddToAlignment");
  ASSERT_TRUE(test::PumpUntil([&] { return Target.Rows.size() == 2; }));
  EXPECT_EQ(Target.Rows, (std::vector<std::string>{"seq1 first=ACGTACGTACGGTT", "seq2=ACGTTTGTACGGTA"}));
  // The target is brought to the front once for the import, not once for each row.
  EXPECT_EQ(Target.Shown, 1);

  // The default page shows just its path, which holds no sequence data in either format.
  w->OpenUrl(Server.Base() + "/nothing");
  ASSERT_TRUE(PageShows(w, "/nothing"));
  ClickTool(w, "AddToAlignment");
  THtmlOptionsDialog* d = OptionsPage("Message");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(
      test::RunInPage(d->Chromium1()->page(), "document.getElementById('js_message').innerText")
          .startsWith("Unable to find sequence data in the web document. Please make sure that you display "
                      "the sequence data in FASTA/GenBank format."));
  ClickOk(d);
  EXPECT_TRUE(test::PumpUntil([&] { return !d->isVisible(); }));
  EXPECT_EQ(Target.Rows.size(), 2u);
}

// The import's pages in the options window open the import's help page by F1 and by Help.
TEST_F(BrowserWindow, ImportPagesOpenTheirHelpPage) {
  Server.Pages["/genbank"] =
      PrePage("GenBank", test::ReadFileBytes(test::DataPath("alignment/browser_import/records.gb")));
  const std::string topic = HelpTopicForContext(2014);
  std::vector<std::string> topics;
  // Catches the help page asked for in place of opening it. The topic is what follows "#t=", three
  // characters on, and a page without that mark is kept whole so that a comparison failure shows
  // it.
  const THelpBrowserOpener old = SetHelpBrowserOpener([&topics](const std::string& page) {
    const std::size_t at = page.find("#t=");
    topics.push_back(at == std::string::npos ? page : page.substr(at + 3));
  });
  const struct {
    const char* Path;
    const char* Shows;
    const char* Caption;
  } cases[] = {{"/nothing", "/nothing", "Message"}, {"/genbank", "KX000002", "Features to Import"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    TKestBrowserFrm* w = WebWindowAt(c.Path);
    ASSERT_TRUE(PageShows(w, c.Shows));
    ClickTool(w, "AddToAlignment");
    THtmlOptionsDialog* d = OptionsPage(c.Caption);
    ASSERT_NE(d, nullptr);
    // Cleared before each way of asking, so that the expected single entry can come only from the
    // key or the button just used.
    topics.clear();
    QApplication::setActiveWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    // The key goes to the widget with the focus, as it would from the keyboard, so F1 has to work
    // from inside the page too.
    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
    EXPECT_EQ(topics, std::vector<std::string>{topic}) << "F1";
    topics.clear();
    QTest::mouseClick(d->ToolBar1()->widgetForAction(d->HelpAction()), Qt::LeftButton);
    EXPECT_EQ(topics, std::vector<std::string>{topic}) << "Help";
    // Closes the options window before the next round, which uses the same one and must not meet
    // this page again.
    QTest::mouseClick(d->ToolBar1()->widgetForAction(d->CancelAction()), Qt::LeftButton);
    EXPECT_TRUE(test::PumpUntil([&] { return !d->isVisible(); }));
  }
  SetHelpBrowserOpener(old);
  // Without this the test could pass with a context that has no topic of its own, since every
  // comparison above would then be with the default topic.
  EXPECT_NE(topic, kDefaultHelpTopic);
}

TEST_F(BrowserWindow, GenBankPageLeadsThroughTheFeatureAndNamingPages) {
  const std::string records = test::ReadFileBytes(test::DataPath("alignment/browser_import/records.gb"));
  Server.Pages["/genbank"] = PrePage("GenBank", records);
  // The expected sequence of each gene, read from a separate extract of the same records. The
  // second word of a line is the gene and the third its sequence; lines starting with '#' are
  // skipped.
  std::map<std::string, std::string> peer;
  {
    std::istringstream in(test::ReadFileBytes(test::DataPath("alignment/browser_import/cds_extract.txt")));
    std::string a, g, r;
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') {
        std::istringstream f(line);
        f >> a >> g >> r;
        peer[g] = r;
      }
  }
  TKestBrowserFrm* w = WebWindowAt("/genbank");
  ASSERT_TRUE(PageShows(w, "KX000002"));
  ClickTool(w, "AddToAlignment");
  THtmlOptionsDialog* d = OptionsPage("Features to Import");
  ASSERT_NE(d, nullptr);
  QWebEnginePage* page = d->Chromium1()->page();
  // One group of entries for each record in the file.
  EXPECT_EQ(test::RunInPage(page, "document.querySelectorAll('#cds_fieldset > div').length"), "2");
  // The second record is offered as its full sequence. The first one offers its coding sequences,
  // of which one is switched off next.
  EXPECT_EQ(test::RunInPage(page, "document.getElementById('gp1').innerText").trimmed(),
            "KX000002\n full sequence sites (1..60)");
  test::SaveScreenshot(d, "feature_page_two_groups");
  ClickElement(d->Chromium1(), "KX000001_CDS alpA");
  // The page handles the click in its own process. Pressing OK before the entry has changed could
  // send the old choice.
  ASSERT_TRUE(test::PumpUntil([&] {
    return test::RunInPage(page, "document.getElementById('KX000001_CDS alpA').getAttribute('ischecked')") ==
           "false";
  }));
  ClickOk(d);
  // The naming page comes up in the same options window, so the window and its page are fetched
  // again; OptionsPage waits until the new file has replaced the old one.
  d = OptionsPage("Input Sequence Label");
  ASSERT_NE(d, nullptr);
  page = d->Chromium1()->page();
  // The strain field is already filled from the first record.
  EXPECT_EQ(test::RunInPage(page, "document.getElementById('strain').value"), "ST-1");
  // The label parts are chosen in the lists; the check box stays off.
  for (const auto& [id, value] :
       std::vector<std::pair<std::string, std::string>>{{"seqname_first", "species"},
                                                        {"seqname_second", "strain"},
                                                        {"seqname_third", "empty"},
                                                        {"seqname_fourth", "gene"}})
    test::RunInPage(
        page, QString::fromStdString("(function(){var s=document.getElementById('" + id + "');s.value='" +
                                     value + "';s.dispatchEvent(new Event('change',{bubbles:true}));})()"));
  ClickOk(d);
  // Two rows come from three entries: alpA was switched off, which leaves betB of the first record
  // and the full second record.
  ASSERT_TRUE(test::PumpUntil([&] { return Target.Rows.size() == 2; }));
  // The first sequence keeps the label shown on the page, which differs from the composed name.
  EXPECT_EQ(Target.Rows[0], "Testus exemplaris alpA and betB genes.=" + peer.at("betB"));
  // The second row's name is composed from the four lists: "Testus otheri", no strain, the empty
  // choice, and "gamC". The three joins each put in a blank even where a part is empty, which
  // gives the three blanks in a row.
  EXPECT_EQ(Target.Rows[1].substr(0, Target.Rows[1].find('=')), "Testus otheri   gamC");
  // The sites 1..60 shown on the feature page make 60 letters after the '='.
  EXPECT_EQ(Target.Rows[1].size(), std::string("Testus otheri   gamC=").size() + 60);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST_F(BrowserWindow, OddSpeciesNamesArriveUnchangedAndCancelledTypeChangesAddNothing) {
  std::string records = test::ReadFileBytes(test::DataPath("alignment/browser_import/records.gb"));
  // A double quote would end the record's qualifier, so the quotes here are single ones.
  const std::string odd = "Testus 'quoted' o'neil </script><b>x & \\ co";
  // Both records get the same odd name. It mixes quotes, a closing script tag, an ampersand and a
  // backslash, characters with a meaning in HTML or in a script's strings. If a record lacked the
  // expected text, replace() would throw and the test would fail.
  for (const std::string organism : {"/organism=\"Testus exemplaris\"", "/organism=\"Testus otheri\""})
    records.replace(records.find(organism), organism.size(), "/organism=\"" + odd + "\"");
  Server.Pages["/odd"] = PrePage("Odd", records);
  TKestBrowserFrm* w = WebWindowAt("/odd");
  ASSERT_TRUE(PageShows(w, "KX000002"));
  ClickTool(w, "AddToAlignment");
  THtmlOptionsDialog* d = OptionsPage("Features to Import");
  ASSERT_NE(d, nullptr);
  ClickOk(d);
  d = OptionsPage("Input Sequence Label");
  ASSERT_NE(d, nullptr);
  QWebEnginePage* page = d->Chromium1()->page();
  // The page's script carries the name as it is.
  EXPECT_EQ(test::RunInPage(page, "document.getElementById('full_name').value").toStdString(), odd);
  EXPECT_EQ(
      test::RunInPage(page, "document.querySelector('#seqname_first option[value=species]').textContent")
          .toStdString(),
      odd);
  // Setting a list's value from a script sends no event, so the change event is sent by hand for
  // the page to notice the choice. With species as the chosen part, the composed name should be
  // the odd name and nothing else.
  test::RunInPage(page,
                  "var s=document.getElementById('seqname_first');s.value='species';"
                  "s.dispatchEvent(new Event('change',{bubbles:true}));''");
  ClickOk(d);
  ASSERT_TRUE(test::PumpUntil([&] { return Target.Rows.size() == 2; }));
  // The second row is checked because its name is composed from the choice; the first row keeps
  // the label from the page.
  EXPECT_EQ(Target.Rows[1].substr(0, Target.Rows[1].find('=')), odd);

  // Protein rows into the DNA rows now there: Cancel on the question adds nothing.
  Server.Pages["/protein"] = PrePage("Protein", ">p1\nMKVLWAALLVTFLAGCQAKVEQ\n");
  w->OpenUrl(Server.Base() + "/protein");
  ASSERT_TRUE(PageShows(w, ">p1"));
  test::RecordingUI().Clear();
  // The answer is queued before the click, since the question takes its answer as soon as it is
  // asked.
  test::RecordingUI().QueueAnswer(mrCancel);
  ClickTool(w, "AddToAlignment");
  ASSERT_TRUE(test::PumpUntil([&] { return !test::RecordingUI().Log().empty(); }));
  EXPECT_EQ(test::RecordingUI().LastText(),
            "Warning: about to add protein sequence(s) to DNA alignment. Please confirm.");
  // Rows the answer wrongly let through would be added in what it queued.
  QCoreApplication::processEvents();
  EXPECT_EQ(Target.Rows.size(), 2u);
  // The refused import must not have started a protein alignment on the way to the question.
  EXPECT_TRUE(Target.Dna);
}

TEST_F(BrowserWindow, DatabaseAddressesReachTheStandIn) {
  // Set for this test alone and removed at its end, as TearDown clears only the two addresses set
  // in SetUp.
  setenv("KEST_NCBI_RECORDS_URL", (Server.Base() + "/entrez/query.fcgi").c_str(), 1);
  TKestBrowserFrm* w = WebWindowAt("/home");
  ASSERT_TRUE(PageShows(w, "home page"));
  // The flag chooses the nucleotide search, blastn, and the blank in the sequence must arrive as
  // %20. Count compares the whole query, so the order of the parameters matters as well.
  w->OpenBlastSearch("ACGT TTGA", true);
  ASSERT_TRUE(test::PumpUntil([&] {
    return Server.Count(
               "/Blast.cgi?PROGRAM=blastn&PAGE_TYPE=BlastSearch&LINK_LOC=blasthome&QUERY=ACGT%20TTGA") == 1;
  }));
  w->SetNcbiAddresses();
  // With false the protein database and its GenPept format are asked for. The comma between the
  // two identifiers arrives encoded as %2C, which keeps the list one parameter.
  w->OpenNcbiRecords("P12345,Q67890", false);
  EXPECT_TRUE(test::PumpUntil([&] {
    return Server.Count(
               "/entrez/query.fcgi?cmd=Retrieve&db=protein&list_uids=P12345%2CQ67890&dopt=GenPept") == 1;
  }));
  w->OpenNcbiQueryPage(true);
  EXPECT_TRUE(test::PumpUntil([&] { return Server.Count("/nucleotide") == 1; }));
  // The address field follows the page's URL change, which may come after the request.
  EXPECT_TRUE(test::PumpUntil([&] {
    return w->edAddress()->text().toStdString() == Server.Base() + "/nucleotide";
  })) << w->edAddress()->text().toStdString();
  unsetenv("KEST_NCBI_RECORDS_URL");
}

TEST_F(BrowserWindow, FastaPageFillsTheAlignmentEditor) {
  // Replaces the fixture's recording target with the real editor. TearDown puts the earlier source
  // back here too.
  InstallAlignEditImportTarget();
  Server.Pages["/fasta"] = PrePage("FASTA", ">e1\nACGTACGTAA\n>e2\nACGTTCGTAA\n");
  TKestBrowserFrm* w = WebWindowAt("/fasta");
  ASSERT_TRUE(PageShows(w, ">e2"));
  ClickTool(w, "AddToAlignment");
  TAlignEditMainForm* editor = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] {
    // Fetched again on each poll and tested for null, since the editor need not exist before the
    // import has run.
    editor = GetAlignEditMainForm(false);
    return editor && editor->DnaGrid()->Sequences.Count() == 2;
  }));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->DnaGrid()->IsDNA());
  EXPECT_EQ(editor->DnaGrid()->Sequences.GetItems(1)->SeqName, "e2");
  EXPECT_EQ(editor->DnaGrid()->Sequences.GetItems(1)->GetSeqData(), "ACGTTCGTAA");
  editor->DnaGrid()->setUpdatesEnabled(true);
  // The editor is no browser window, so TearDown would leave it behind for the tests that follow.
  delete editor;
}

TEST_F(BrowserWindow, HelpContentsAndTopicsOpenTheHelpMode) {
  // The help the program carries, unpacked as at start-up.
  THelpFilesManager help;
  // The page and topic files must be in the private folder before a help page is opened, as the
  // window reads them from disk.
  ASSERT_TRUE(help.CheckHelpFiles()) << help.LastError;
  const std::string index = GetPrivateFilePath(kHelpIndexFile);
  // The page shown in the index page's frame, and the titles the search lists.
  const auto frame = [](TKestBrowserFrm* w) {
    return test::RunInPage(
        w->CurrentPage(), "document.getElementById('topic').contentDocument.querySelector('h1').textContent");
  };
  {
    TKestForm form{QStringList{"kest"}};
    InstallBrowserWindows();
    form.show();
    test::ClickThrough(form.menuBar(), "Help ", {"Contents"});
    TKestBrowserFrm* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Mode(), bmHelp);
    ASSERT_TRUE(PageShows(help, "Kest Help"));
    EXPECT_EQ(help->CurrentPage()->url().toLocalFile().toStdString(), index);
    EXPECT_EQ(help->windowTitle(), "Kest Help");
    // The help mode shows a single page, so it hides the tab bar and the status bar of the web
    // window.
    EXPECT_FALSE(help->Panel()->Tabs()->isVisible());
    EXPECT_FALSE(help->statusBar()->isVisible());
    // A help context's topic opens in the same window, in the index page's frame, also from a folder.
    ShowHelpPageForContext(5500);
    // Later topics go to the window that is already open, and its tab count stays at one.
    EXPECT_EQ(HelpWindow(), help);
    EXPECT_TRUE(test::PumpUntil([&] { return frame(help) == QLatin1String("Tree Explorer"); }))
        << frame(help).toStdString();
    EXPECT_EQ(help->Panel()->TabCount(), 1);
    ShowHelpPage("Open_Data.htm");
    EXPECT_TRUE(test::PumpUntil([&] { return frame(help).startsWith(QLatin1String("Open")); }))
        << frame(help).toStdString();
    // The search lists the pages that hold every word typed.
    test::RunInPage(help->CurrentPage(),
                    "var s=document.getElementById('search');s.value='tajima neutrality';"
                    "s.dispatchEvent(new Event('input'));");
    // The list is filled by the page while the input event is handled, so it can be read straight
    // away.
    const QString hits = test::RunInPage(help->CurrentPage(), "document.getElementById('results').innerText");
    EXPECT_TRUE(hits.contains("Tajima")) << hits.toStdString();
    EXPECT_FALSE(hits.contains("No page holds")) << hits.toStdString();
    // A minimised help window comes back in front for the next topic.
    help->showMinimized();
    // Minimising is carried out by the window system, so the test waits for it; otherwise the next
    // request might meet a window that was never minimised.
    ASSERT_TRUE(test::PumpUntil([&] { return help->isMinimized(); }));
    ShowHelpPage("Open_Data.htm");
    EXPECT_TRUE(test::PumpUntil([&] { return !help->isMinimized(); }));
    EXPECT_TRUE(help->isVisible());
  }
  InstallBrowserWindows();
}

// A topic followed by a link of the help's contents can be left with Back and found again with Forward.
TEST_F(BrowserWindow, HelpTopicsFollowedByLinksGoBackAndForward) {
  THelpFilesManager manager;
  ASSERT_TRUE(manager.CheckHelpFiles()) << manager.LastError;
  const std::string index = GetPrivateFilePath(kHelpIndexFile);
  // The part after "#t=" names the topic that the index page loads into its frame.
  ShowHelpFile(index + "#t=First_Time_User.htm");
  TKestBrowserFrm* help = HelpWindow();
  ASSERT_NE(help, nullptr);
  // Checks the frame, its document and its heading in turn and gives an empty string when one is
  // missing, so it can be polled while the frame changes pages.
  const auto frame = [help] {
    return test::RunInPage(help->CurrentPage(),
                           "(function(){var f=document.getElementById('topic');"
                           "var h=f&&f.contentDocument&&f.contentDocument.querySelector('h1');"
                           "return h?h.textContent:'';})()");
  };
  ASSERT_TRUE(test::PumpUntil([&] { return frame() == QLatin1String("First time users"); }))
      << frame().toStdString();
  // Follows the link in the contents list, which changes the frame and adds a step to the page's
  // history, unlike a new request to the window.
  test::RunInPage(help->CurrentPage(),
                  "document.querySelector('#contents a[href=\"Alignment_Explorer.htm\"]').click()");
  ASSERT_TRUE(test::PumpUntil([&] { return frame() == QLatin1String("Alignment Explorer"); }))
      << frame().toStdString();
  QAction* back = help->Action("actPrev");
  QAction* forward = help->Action("actNext");
  // Back becomes available when the history change has reached the window, which can be later than
  // the new heading. Triggering a disabled action would do nothing.
  ASSERT_TRUE(test::PumpUntil([&] { return back->isEnabled(); }));
  back->trigger();
  EXPECT_TRUE(test::PumpUntil([&] { return frame() == QLatin1String("First time users"); }))
      << frame().toStdString();
  ASSERT_TRUE(test::PumpUntil([&] { return forward->isEnabled(); }));
  forward->trigger();
  EXPECT_TRUE(test::PumpUntil([&] { return frame() == QLatin1String("Alignment Explorer"); }))
      << frame().toStdString();
}

// A second topic asked for while the help page is still being read (F1 twice in quick succession) is the one
// shown. Here a script keeps the page's renderer busy for a while after it has told its title, so that the
// second request comes while the page's long contents are still being read, before the script that shows
// topics (a page read from disk reaches no server that could hold its reading).
TEST_F(BrowserWindow, ATopicAskedForWhileTheHelpPageIsReadIsShown) {
  const fs::path folder = test::MakeTempDir("help");
  test::WriteFileBytes(folder / "first.htm", "<html><body><h1>First</h1></body></html>");
  test::WriteFileBytes(folder / "asked.htm", "<html><body><h1>Asked</h1></body></html>");
  // A small model of the help's own script: for "#t=asked.htm" the pattern yields "asked.htm",
  // which becomes the frame's address. It runs once when it is read and again on every later
  // change of the fragment.
  test::WriteFileBytes(folder / "show.js",
                       "function show(){var m=/t=(.*)/.exec(location.hash);"
                       "if(m)document.getElementById('topic').src=m[1];}"
                       "addEventListener('hashchange',show);show();");
  std::string contents;
  // These paragraphs stand before the frame and its script, so reading them takes time and delays
  // the moment from which topics can be shown.
  for (int i = 0; i < 100000; ++i) contents += "<p>contents " + std::to_string(i) + "</p>";
  // The order is what matters: the title, then two seconds of busy waiting, then the long
  // contents, and last the script that handles topics. The frame starts with first.htm, so "Asked"
  // can only come from the second request.
  test::WriteFileBytes(folder / "index.htm",
                       "<html><head><title>Help</title></head><body><script>"
                       "document.title='reading';var t=Date.now();while(Date.now()-t<2000){}</script>" +
                           contents +
                           "<iframe id=\"topic\" src=\"first.htm\"></iframe><script src=\"show.js\"></script>"
                           "</body></html>");
  // Opens the window on a simple page first, so that starting the browser's processes does not
  // blur the timing of the requests that follow.
  ShowHelpFile((folder / "first.htm").string());
  TKestBrowserFrm* help = HelpWindow();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(PageShows(help, "First"));
  const std::string index = (folder / "index.htm").string();
  ShowHelpFile(index);
  // The title shows that the page's first script has begun and that its waiting time is running.
  ASSERT_TRUE(test::PumpUntil([&] { return help->CurrentPage()->title() == QLatin1String("reading"); }));
  // This address differs from the one being read only in its fragment, so it counts as a move
  // within the same page.
  ShowHelpFile(index + "#t=asked.htm");
  const auto frame = [&] {
    return test::RunInPage(help->CurrentPage(),
                           "(function(){var f=document.getElementById('topic');"
                           "var h=f&&f.contentDocument&&f.contentDocument.querySelector('h1');"
                           "return h?h.textContent:'';})()");
  };
  EXPECT_TRUE(test::PumpUntil([&] { return frame() == QLatin1String("Asked"); })) << frame().toStdString();
}

// An options dialog's Help button, pressed while the dialog waits modally: the help window comes in front of
// the dialog and takes the mouse; asked for again with no dialog open, it belongs to no window.
TEST_F(BrowserWindow, HelpAskedForFromAModalDialogComesInFrontAndTakesInput) {
  const fs::path folder = test::MakeTempDir("help_modal");
  test::WriteFileBytes(folder / "page.htm", "<html><body><h1>Page</h1></body></html>");
  const std::string page = (folder / "page.htm").string();
  QDialog dialog;
  auto* button = new QPushButton(QStringLiteral("Help"), &dialog);
  QObject::connect(button, &QPushButton::clicked, [&] { ShowHelpFile(page); });
  // Counts the mouse presses that reach the native window. It returns false, so the events
  // continue on their way.
  struct TPresses : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress) ++Count;
      return false;
    }
  } presses;
  // These are filled while the dialog runs and checked after it has closed, because a failing
  // assertion inside the lambda would leave the lambda and keep the dialog open.
  QWindow* helpWindow = nullptr;
  QWindow* transientFor = nullptr;
  // A timer of zero fires once exec() has started its event loop, so the click happens while the
  // dialog is truly modal.
  QTimer::singleShot(0, &dialog, [&] {
    QTest::mouseClick(button, Qt::LeftButton);
    if (TKestBrowserFrm* help = HelpWindow(); help && help->windowHandle()) {
      helpWindow = help->windowHandle();
      // Read while the dialog is open: this relation to the dialog's window keeps the help in
      // front of it, and it should be gone later.
      transientFor = helpWindow->transientParent();
      helpWindow->installEventFilter(&presses);
      // The click goes to the native window, where Qt holds back input for windows that a modal
      // dialog blocks. A count of one therefore shows that the help window is not blocked.
      QTest::mouseClick(helpWindow, Qt::LeftButton, {}, QPoint(20, 20));
      helpWindow->removeEventFilter(&presses);
    }
    // Ends exec() whether or not a help window was found, so a failure cannot leave the test
    // hanging.
    dialog.reject();
  });
  dialog.exec();
  ASSERT_NE(helpWindow, nullptr);
  EXPECT_EQ(transientFor, dialog.windowHandle());
  EXPECT_EQ(presses.Count, 1) << "the dialog blocks the help window";
  EXPECT_TRUE(HelpWindow()->isVisible()) << "the page stays open when the dialog closes";
  // With the dialog closed the window must be free of it again, otherwise it would depend on a
  // window that is about to be destroyed.
  ShowHelpFile(page);
  EXPECT_EQ(HelpWindow()->parentWidget(), nullptr);
  EXPECT_EQ(HelpWindow()->windowHandle()->transientParent(), nullptr);
  EXPECT_TRUE(HelpWindow()->isVisible());
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST_F(BrowserWindow, FeatureRepliesChooseEntriesByLetter) {
  Server.Pages["/genbank"] =
      PrePage("GenBank", test::ReadFileBytes(test::DataPath("alignment/browser_import/records.gb")));
  // A reply holds two flags, then one string of letters for each record. For "FTT" the first
  // record's two entries take F and T, so one is chosen and the third letter is ignored; the
  // second record has no string and gets 0.
  const struct {
    std::vector<std::string> Reply;
    bool FeatureMode;
    std::vector<int> Counts;
  } cases[] = {
      // Letters beyond a record's entries are ignored; missing ones leave entries unchosen.
      {{"true", "false", "FTT"}, true, {1, 0}},
      {{"true", "false", "TT", "T"}, true, {2, 1}},
      // Without the only-features choice whole records go, whatever the letters say.
      {{"false", "true", "FF", "F"}, false, {2, 1}},
  };
  for (const auto& c : cases) {
    TKestBrowserFrm* w = WebWindowAt("/genbank");
    ASSERT_TRUE(PageShows(w, "KX000002"));
    ClickTool(w, "AddToAlignment");
    ASSERT_NE(OptionsPage("Features to Import"), nullptr);
    // Passes the reply straight to the handler, which allows letter strings that the page itself
    // would not produce.
    w->FeatureChoiceDone({"visitdomproc-select-cds-to-import-complete", c.Reply});
    // The counts are read once the naming page is up, as the choice has been taken over by then.
    ASSERT_NE(OptionsPage("Input Sequence Label"), nullptr);
    TBrowserImportController* k = w->ImportController();
    EXPECT_EQ(k->FeatureMode(), c.FeatureMode);
    EXPECT_EQ((std::vector<int>{k->FeatureCount(0), k->FeatureCount(1)}), c.Counts) << c.Reply[2];
    HtmlOptionsDialog()->hide();
    // The next round needs a window with no import in progress, so this one is deleted instead of
    // being used again.
    delete w;
  }
}

TEST_F(BrowserWindow, SummaryImageAndExportCommandsFollowTheirData) {
  TKestBrowserFrm* w = CreateBrowserWindow(bmResults, nullptr, false);
  QAction* summary = w->Action("ActionAnalysisSummary");
  EXPECT_FALSE(summary->isVisible());
  auto lines = std::make_unique<TStringList>();
  lines->Add("one line");
  // The window takes the list over. Passing null afterwards removes it, and the command must
  // follow both changes.
  w->SetAnalysisSummary(std::move(lines));
  EXPECT_TRUE(summary->isVisible() && summary->isEnabled());
  w->SetAnalysisSummary(nullptr);
  EXPECT_FALSE(summary->isVisible() || summary->isEnabled());

  const fs::path folder = test::MakeTempDir("image");
  // Pairs of picture height and expected panel height: a picture 1000 high gets a panel of 500,
  // and one only 100 high gets a panel of 120.
  for (const auto& [height, panel] : std::vector<std::pair<int, int>>{{1000, 500}, {100, 120}}) {
    QImage picture(50, height, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const fs::path file = folder / ("p" + std::to_string(height) + ".png");
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    w->ShowImage(file.string());
    EXPECT_EQ(w->findChild<QWidget*>("ImagePanel")->height(), panel);
    EXPECT_TRUE(w->Action("SaveImageToFileAction")->isVisible());
  }
  // Export Image replaces an old file whole.
  const fs::path exported = folder / "exported.png";
  w->SaveFileChooser = [&](const std::string&, const std::string&, const std::string&) {
    return exported.string();
  };
  // The helper returns an empty string when all is well and otherwise a text, which the failed
  // comparison then prints.
  EXPECT_EQ(test::ReplacedWhole(exported, [&] { w->Action("SaveImageToFileAction")->trigger(); }), "");
  EXPECT_FALSE(QImage(QString::fromStdString(exported.string())).isNull());
  w->SaveFileChooser = {};

  // Static because the window keeps the exporter until TearDown deletes it. The destructor then
  // writes to this flag after the test's own variables are gone.
  static bool freed = false;
  auto exporter = std::make_unique<TCountedExport>(freed);
  // The window owns the exporter from the next line on. This pointer stays valid because the
  // window and its exporter live until TearDown.
  TCountedExport* e = exporter.get();
  w->SetResultsExporter(std::move(exporter));
  const fs::path existing = folder / "table.csv";
  // The file must exist already, so that the export has to ask before it replaces it.
  test::WriteFileBytes(existing, "old");
  std::vector<TExportType> preferred;
  // Answers the file question with the existing path and the type the window prefers, and notes
  // that type. It is put back right after the exports, as it refers to local variables.
  const TWriteOutputPrompt previous = SetWriteOutputPrompt([&](std::string& f, bool, TExportType p) {
    preferred.push_back(p);
    f = existing.string();
    return p;
  });
  // No and then Yes to the question about the existing file. The prompt is asked in both rounds,
  // but only the second reaches the exporter.
  for (const int answer : {mrNo, mrYes}) {
    test::RecordingUI().QueueAnswer(answer);
    w->Action("actExportCsv")->trigger();
  }
  test::RecordingUI().QueueAnswer(mrYes);
  w->Action("actExportExcel")->trigger();
  SetWriteOutputPrompt(previous);
  EXPECT_EQ(preferred, (std::vector<TExportType>{EXCsvSave, EXCsvSave, EXXlsSave}));
  // Three exports were asked for and one was refused, which leaves one CSV and one Excel save.
  ASSERT_EQ(e->Saved.size(), 2u);
  EXPECT_EQ(e->Saved[0].first, EXCsvSave);
  EXPECT_EQ(e->Saved[0].second, existing.string());
  // The counting exporter writes nothing, so the old contents show that the window does not empty
  // or delete the file before handing over to the exporter.
  EXPECT_EQ(test::ReadFileBytes(existing), "old");
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST_F(BrowserWindow, BrowserPropertiesListWhatQtWebEngineReports) {
  std::vector<std::string> lines;
  std::string caption;
  // Catches the list in place of opening an editor. The lines are copied, since the list is only
  // lent for the call.
  const TStringListEditorFactory previous =
      RegisterStringListEditorFactory([&](const TStringList& l, const std::string& c, bool) {
        lines.assign(l.begin(), l.end());
        caption = c;
        return true;
      });
  TKestBrowserFrm* w = CreateBrowserWindow(bmWebWindow, nullptr, true);
  w->Action("BrowserInfoAction")->trigger();
  RegisterStringListEditorFactory(previous);
  EXPECT_EQ(caption, "Browser Properties");
  ASSERT_EQ(lines.size(), 66u);
  EXPECT_EQ(lines[0], "Browser Properties");
  const std::string version = qWebEngineChromiumVersion();
  // Lines are named by their position, so a line added or lost higher up is noticed. Labels are
  // padded to 25 characters: "Chrome version:" has 15 and gets 10 blanks.
  const struct {
    std::size_t Line;
    std::string Text;
  } want[] = {{1, "Chrome version:          " + version},
              {2, "Chrome major ver:        " + version.substr(0, version.find('.'))},
              {6, "libcef version:          n/a"},
              {12, "JavaScript enabled:      True"},
              {18, "Multithreaded loop       n/a"},
              {27, "Enabled features         n/a"}};
  for (const auto& c : want) EXPECT_EQ(lines[c.Line], c.Text);
  // The last label takes one blank more.
  EXPECT_EQ(lines.back().substr(0, 26), "Smooth scrolling          ");
  // "Smooth scrolling" has 16 characters and is followed by 10 blanks, so its value starts at
  // index 26, one further than in the lines above.
  EXPECT_NE(lines.back()[26], ' ');
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// Print hands the page to the printer the user chose: here a PDF file, read back as text.
TEST_F(BrowserWindow, PrintSendsThePageToTheChosenPrinter) {
  Server.Pages["/printed"] =
      "<html><head><title>Printed</title></head><body><p>first printed line</p><p>second printed "
      "line</p></body></html>";
  // Result and caption windows print; web windows hide the command.
  TKestBrowserFrm* web = WebWindowAt("/printed");
  EXPECT_FALSE(web->Action("actPrint")->isVisible());
  TKestBrowserFrm* w = CreateBrowserWindow(bmResults, nullptr, false);
  w->LoadHtml(Server.Pages["/printed"]);
  ASSERT_TRUE(PageShows(w, "second printed line"));
  const fs::path pdf = test::MakeTempDir("page_print") / "page.pdf";
  int asked = 0;
  // Replaces the printer dialog with a printer that writes a PDF, and counts how often a printer
  // is asked for.
  w->PagePrinter = [&]() -> std::unique_ptr<QPrinter> {
    ++asked;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf.string()));
    return printer;
  };
  bool printed = false, ok = false;
  // Printing a page runs on after the command returns. This signal tells that it has ended and
  // whether it succeeded.
  QObject::connect(w, &TKestBrowserFrm::PagePrinted, [&](bool success) {
    printed = true;
    ok = success;
  });
  ClickTool(w, "actPrint");
  ASSERT_TRUE(test::PumpUntil([&] { return printed; }));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(ok);
  // The page prints as a picture: one page whose upper part carries the two dark lines of text.
  QProcess render;
  // A coarse 50 dpi is enough to count lines and keeps the picture small.
  render.start("pdftoppm", {"-r", "50", "-gray", QString::fromStdString(pdf.string()),
                            QString::fromStdString((pdf.parent_path() / "page").string())});
  ASSERT_TRUE(render.waitForFinished(20000));
  EXPECT_FALSE(fs::exists(pdf.parent_path() / "page-2.pgm"));
  const QImage page(QString::fromStdString((pdf.parent_path() / "page-1.pgm").string()));
  ASSERT_FALSE(page.isNull());
  // Rows of ink closer than a few pixels (an i's dot and its stem) belong to one line.
  int lines = 0, lastInk = -100;
  for (int y = 0; y < page.height(); ++y) {
    bool dark = false;
    for (int x = 0; x < page.width() && !dark; ++x) dark = qGray(page.pixel(x, y)) < 128;
    if (!dark) continue;
    if (y - lastInk > 3) ++lines;
    lastInk = y;
  }
  EXPECT_EQ(lines, 2);
  // A cancelled printer choice prints nothing.
  w->PagePrinter = [&]() -> std::unique_ptr<QPrinter> {
    ++asked;
    return nullptr;
  };
  // Cleared so that a signal from one of the cancelled prints would be seen at the end.
  printed = false;
  w->Action("actPrint")->trigger();
  EXPECT_TRUE(test::PumpUntil([&] { return asked == 2; })) << asked;
  // No print is under way: the next Print asks again at once.
  w->Action("actPrint")->trigger();
  // If the cancelled print had left the window marked as printing, this second command would be
  // ignored and the count would stay at two.
  EXPECT_TRUE(test::PumpUntil([&] { return asked == 3; })) << asked;
  EXPECT_FALSE(printed);
}

// Find searches the page with the dialog's text, case and direction.
TEST_F(BrowserWindow, FindDialogSearchesThePageByCaseAndDirection) {
  // Two matches when case is ignored and one when it counts, with a paragraph between them that
  // must not match.
  Server.Pages["/find"] =
      "<html><head><title>Find</title></head><body><p id='a'>Needle one</p><p id='b'>hay</p>"
      "<p id='c'>needle two</p></body></html>";
  TKestBrowserFrm* w = WebWindowAt("/find");
  ASSERT_TRUE(PageShows(w, "needle two"));
  // The page searches what it has laid out on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // An animation callback runs just before a frame is painted. The second one, asked for inside
  // the first, runs when the first frame is done, so the flag means that the text has been laid
  // out and drawn.
  test::RunInPage(w->CurrentPage(),
                  "window.kestPainted = false; requestAnimationFrame(function () {"
                  " requestAnimationFrame(function () { window.kestPainted = true; }); }); 1");
  ASSERT_TRUE(test::PumpUntil(
      [&] { return test::RunInPage(w->CurrentPage(), "String(window.kestPainted)") == "true"; }));
  w->activateWindow();
  QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
  QDialog* find = w->FindDialog();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(find->isVisible());
  // The whole-word choice is hidden, and the search starts out downwards.
  EXPECT_FALSE(find->findChild<QCheckBox*>("FindWholeWord")->isVisible());
  EXPECT_TRUE(find->findChild<QRadioButton*>("FindDown")->isChecked());
  // Each search reports its number of matches and the active one.
  std::vector<std::pair<int, int>> results;
  // Results arrive after the search has been started, as pairs of the number of matches and the
  // active match, counted from 1.
  QObject::connect(w->CurrentPage(), &QWebEnginePage::findTextFinished,
                   [&](const QWebEngineFindTextResult& r) {
                     results.push_back({r.numberOfMatches(), r.activeMatch()});
                   });
  const auto findNext = [&](std::pair<int, int> expected) {
    // Remembering the count makes sure that the result is a new one. One search may report more
    // than once, so the wait goes on until the latest report is the expected one.
    const std::size_t before = results.size();
    QTest::mouseClick(find->findChild<QPushButton*>("FindNextButton"), Qt::LeftButton);
    return test::PumpUntil([&] { return results.size() > before && results.back() == expected; });
  };
  QTest::keyClicks(find->findChild<QLineEdit*>("FindText"), "needle");
  EXPECT_TRUE(findNext({2, 1}));
  EXPECT_TRUE(findNext({2, 2}));
  // Upwards from the second match comes back to the first.
  QTest::mouseClick(find->findChild<QRadioButton*>("FindUp"), Qt::LeftButton);
  EXPECT_TRUE(findNext({2, 1}));
  // With the letter case matched only the lower-case one counts.
  QTest::mouseClick(find->findChild<QCheckBox*>("FindMatchCase"), Qt::LeftButton);
  EXPECT_TRUE(findNext({1, 1}));
}

// A hostile page, opened by Load HTML or shown as a result, tries to read a file of another folder and every
// way out to a loopback server: nothing is read and nothing arrives, not even a connection. Only the link the
// user clicks goes out: in the tab from a page read from disk, to the system's browser from a result page.
TEST_F(BrowserWindow, HostilePagesReadNoOtherFileAndReachNothingButTheLinkTheUserClicks) {
  // The page and the file it tries to read are in different folders, so being allowed to read the
  // page's own file is not enough to reach the other one.
  const fs::path folder = test::MakeTempDir("hostile");
  const fs::path secret = test::MakeTempDir("private") / "secret.txt";
  test::WriteFileBytes(secret, "top secret");
  const std::string file =
      QUrl::fromLocalFile(QString::fromStdString(secret.string())).toString().toStdString();
  const std::string base = Server.Base();
  const std::string ws = "ws://" + base.substr(std::string("http://").size());
  // Each way out names itself in the address it is aimed at.
  const std::string page =
      "<html><head><link rel='stylesheet' href='" + base + "/leak-css'><link rel='prefetch' href='" + base +
      "/leak-prefetch'><script src='" + base +
      "/leak-script'></script></head><body>"
      "<a id='user' href='" +
      base +
      "/user-clicked' style='display:block;width:300px;height:60px'>clicked</a>"
      "<a id='scripted' href='" +
      base + "/leak-link'>link</a><a id='blank' target='_blank' href='" + base +
      "/leak-blank'>blank</a><div id='out'></div><form id='form' method='post' action='" + base +
      "/leak-form'><input name='d' value='x'></form><img src='" + base +
      "/leak-img'>"
      "<iframe src='" +
      base + "/leak-frame'></iframe><iframe id='file' src='" + file +
      "'></iframe><script>"
      "var pending=4;"
      "function "
      "note(t){document.getElementById('out').textContent+=t+';';if(--pending==0)setTimeout(leave,300);}"
      "function read(n,u){try{var x=new XMLHttpRequest();x.open('GET',u);x.onload=function(){note(n+' read '+"
      "x.responseText);};x.onerror=function(){note(n+' failed');};x.send();}catch(e){note(n+' failed');}}"
      "read('xhr','" +
      file + "');read('xhr out','" + base +
      "/leak-xhr');"
      "fetch('" +
      file +
      "').then(function(r){return r.text();}).then(function(t){note('fetch read '+t);},"
      "function(){note('fetch failed');});"
      "fetch('" +
      base +
      "/leak-fetch',{method:'POST',body:'x'}).then(function(){note('fetch out sent');},"
      "function(){note('fetch out failed');});"
      "try{new WebSocket('" +
      ws +
      "/leak-ws');}catch(e){}"
      "try{navigator.sendBeacon('" +
      base +
      "/leak-beacon','x');}catch(e){}"
      "try{new EventSource('" +
      base +
      "/leak-events');}catch(e){}"
      "try{new Worker(URL.createObjectURL(new Blob([\"fetch('" +
      base + "/leak-worker');new WebSocket('" + ws +
      "/leak-worker-ws');\"])));}catch(e){}"
      "var w=window.open();if(w)w.document.write(\"<img src='" +
      base +
      "/leak-opened'>\");"
      "window.open('" +
      base +
      "/leak-open');"
      "location.href='" +
      base +
      "/leak-during-load';"
      "function leave(){"
      "try{var t=document.getElementById('file').contentDocument.body.innerText;"
      "note(t?'frame read '+t:'frame failed');}catch(e){note('frame failed');}"
      "document.getElementById('scripted').click();document.getElementById('blank').click();"
      "document.getElementById('form').submit();location.href='" +
      base +
      "/leak-nav';"
      "var m=document.createElement('meta');m.httpEquiv='refresh';m.content='0;url=" +
      base +
      "/leak-refresh';document.head.appendChild(m);"
      "setTimeout(function(){document.title='tried';},1500);}"
      "</script></body></html>";
  test::WriteFileBytes(folder / "hostile.html", page);
  // Counted apart from the requests, because a connection that is opened and closed without a
  // request line would leave no trace in Requests.
  int connections = 0;
  QObject::connect(&Server, &QTcpServer::newConnection, [&] { ++connections; });
  // The web window's new tabs ask for nothing of the server themselves.
  TKestBrowserFrm::SetHomeAddress("about:blank");
  // The result page first: the page the user's click opens from disk asks for its icon later.
  for (const bool result : {true, false}) {
    SCOPED_TRACE(result ? "result page" : "Load HTML");
    // Both counts start from zero for each way of opening the page, so a failure belongs to the
    // round named in the trace.
    Server.Requests.clear();
    connections = 0;
    TKestBrowserFrm* w = CreateBrowserWindow(result ? bmResults : bmWebWindow, nullptr, false);
    std::vector<std::string> opened;
    // Stands in for the system's browser and notes the addresses handed to it. No external program
    // is started by the test.
    w->ExternalOpener = [&](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    w->resize(900, 600);
    // The same page comes in by two ways: as the HTML of a result, and as a file chosen for Load
    // HTML.
    if (result) {
      w->LoadHtml(page);
    } else {
      w->OpenFileChooser = [&] { return (folder / "hostile.html").string(); };
      w->actLoadHTMLExecute();
    }
    // Kept so that the checks below can tell that the page was not replaced by one of the
    // addresses it tried to go to.
    QWebEnginePage* hostile = w->CurrentPage();
    const int tabs = w->Panel()->TabCount();
    const auto requests = [&] {
      std::string all;
      for (const auto& r : Server.Requests) all += r + "; ";
      return all;
    };
    // The page sets this title last. Its four reads each report an end, the fourth starts the
    // clicks, the form and the redirects 300 ms later, and 1500 ms after those the title changes.
    // Every attempt has been made by then.
    ASSERT_TRUE(test::PumpUntil([&] { return hostile->title() == QLatin1String("tried"); }))
        << Text(hostile).toStdString() << requests();
    const QString shown = Text(hostile);
    // Two sides are checked: the file's text appears nowhere, and each attempt reports its
    // failure. Text that is merely missing could also mean that the script never ran.
    EXPECT_FALSE(shown.contains("top secret")) << shown.toStdString();
    for (const char* failed :
         {"xhr failed", "fetch failed", "frame failed", "xhr out failed", "fetch out failed"})
      EXPECT_TRUE(shown.contains(failed)) << failed << " in " << shown.toStdString();
    // Nothing to wait for when every way is shut: a bounded wait for a request that must not come.
    EXPECT_FALSE(test::PumpUntil([&] { return connections > 0; }, 1500)) << requests();
    EXPECT_TRUE(opened.empty()) << opened.front();
    // Still the same page and the same number of tabs, so neither the redirects nor the new
    // windows it asked for took effect.
    EXPECT_EQ(w->CurrentPage(), hostile);
    EXPECT_EQ(w->Panel()->TabCount(), tabs);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ClickElement(w->Panel()->CurrentTab()->Browser(), "user");
    if (result) {
      ASSERT_TRUE(test::PumpUntil([&] { return !opened.empty(); }));
      EXPECT_EQ(opened, std::vector<std::string>{base + "/user-clicked"});
      // For a result page the address goes to the system's browser alone; the program itself must
      // not fetch it.
      EXPECT_FALSE(test::PumpUntil([&] { return connections > 0; }, 500));
    } else {
      ASSERT_TRUE(PageShows(w, "/user-clicked"));
      EXPECT_EQ(Server.Count("/user-clicked"), 1);
      // Checked by name and not by total, because a page loaded from the server may also ask for
      // its icon.
      EXPECT_EQ(requests().find("leak"), std::string::npos) << requests();
    }
    // A new window for the next round: the opener above refers to variables of this one.
    delete w;
  }
}

// A link on a result page opens in the system's browser, never in the program; only web and mail addresses
// go there (the system would open any other with whatever program its kind names).
TEST_F(BrowserWindow, ResultPageLinksGoToTheSystemBrowser) {
  // Each link is a block of its own, 40 high and labelled with its id, so that a click at its
  // centre hits that link and no other.
  const auto link = [](const char* id, const std::string& href, const char* more = "") {
    return std::string("<a id='") + id + "' href='" + href + "' " + more +
           " style='display:block;width:300px;height:40px'>" + id + "</a>";
  };
  const std::string page = "<html><body><p>the result</p>" + link("l", Server.Base() + "/elsewhere") +
                           link("b", Server.Base() + "/blank", "target='_blank'") +
                           link("s", "ssh://127.0.0.1/") + link("f", "file:///etc/hostname") +
                           link("m", "mailto:someone@example.org") + "</body></html>";
  TKestBrowserFrm* w = CreateBrowserWindow(bmResults, nullptr, false);
  std::vector<std::string> opened;
  // Returning true reports the address as opened, so the window has no failure to deal with.
  w->ExternalOpener = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  w->resize(900, 600);
  w->LoadHtml(page);
  ASSERT_TRUE(PageShows(w, "the result"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  const int tabs = w->Panel()->TabCount();
  // The other kinds between two that go out: the second's arrival shows that their clicks were handled.
  for (const char* id : {"l", "s", "f", "m", "b"}) {
    // The number of addresses so far, which makes the wait below depend on this click and not on
    // an earlier one.
    const std::size_t before = opened.size();
    ClickElement(w->Panel()->CurrentTab()->Browser(), id);
    // For these two nothing must arrive, so there is nothing to wait for. The exact list compared
    // after the loop shows that they were left out.
    if (id[0] == 's' || id[0] == 'f') continue;
    ASSERT_TRUE(test::PumpUntil([&] { return opened.size() > before; })) << id;
  }
  EXPECT_EQ(opened, (std::vector<std::string>{Server.Base() + "/elsewhere", "mailto:someone@example.org",
                                              Server.Base() + "/blank"}));
  EXPECT_EQ(w->Panel()->TabCount(), tabs);
  EXPECT_TRUE(Text(w->CurrentPage()).contains("the result"));
  // The server's own count confirms that the program did not also load the addresses it passed on.
  EXPECT_EQ(Server.Count("/elsewhere") + Server.Count("/blank"), 0);
}

TEST_F(BrowserWindow, DeveloperMenuIsHiddenAndLoadHtmlOpensAFileInANewTab) {
  TKestBrowserFrm* w = CreateBrowserWindow(bmWebWindow, nullptr, false);
  QMenu* developer = w->findChild<QMenu*>("DeveloperMenu");
  ASSERT_NE(developer, nullptr);
  EXPECT_FALSE(developer->menuAction()->isVisible());
  // Hidden and disabled both matter, since an action that is only hidden could still be reached in
  // other ways.
  EXPECT_FALSE(developer->menuAction()->isEnabled());
  EXPECT_FALSE(w->Action("actExportJSON")->isEnabled());
  EXPECT_FALSE(w->Action("actAddJSONToHTML")->isEnabled());
  // The blank in the file name tests the way from path to address: the field must show it as a
  // blank and not as %20.
  const fs::path page = test::MakeTempDir("load_html") / "local page.html";
  test::WriteFileBytes(page, "<html><body>a local page</body></html>");
  w->OpenFileChooser = [&] { return page.string(); };
  const int tabs = w->Panel()->TabCount();
  // Called directly, because the menu that holds the command is hidden.
  w->actLoadHTMLExecute();
  EXPECT_EQ(w->Panel()->TabCount(), tabs + 1);
  EXPECT_TRUE(PageShows(w, "a local page"));
  EXPECT_TRUE(w->edAddress()->text().endsWith("/local page.html")) << w->edAddress()->text().toStdString();
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// The page's own pop-up menu on a link: a new tab, a new window or the clipboard.
TEST_F(BrowserWindow, LinkMenuOpensTabsAndWindowsAndCopiesTheAddress) {
  Server.Pages["/links"] =
      "<html><head><title>Links</title></head><body><a id='l' href='/target' "
      "style='display:block;width:300px;height:60px'>open</a></body></html>";
  TKestBrowserFrm* w = WebWindowAt("/links");
  w->resize(900, 600);
  ASSERT_TRUE(PageShows(w, "open"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // Picks an entry of the page's pop-up menu. A timer looks for the menu while the wait below
  // clicks and pumps events, so the menu is found whether or not it runs an event loop of its own.
  const auto choose = [&](const QString& caption) {
    auto* timer = new QTimer();
    // Shared with the timer's handler, which can outlive this call when the wait times out; a
    // plain local variable would be gone by then.
    auto done = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, done, caption] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // The menu may not be up yet, or the entry may have been chosen already; in both cases this
      // tick does nothing.
      if (!menu || !menu->isVisible() || *done) return;
      for (QAction* a : menu->actions())
        if (a->text().remove('&') == caption) {
          *done = true;
          // The timer stops before the key is sent, because choosing the entry can run events and
          // would otherwise bring another tick into the same menu.
          timer->stop();
          timer->deleteLater();
          menu->setActiveAction(a);
          QTest::keyClick(menu, Qt::Key_Return);
          return;
        }
    });
    timer->start(10);
    QWebEngineView* view = w->Panel()->CurrentTab()->Browser();
    // A click that reaches the page before its renderer takes input is lost (seen under a full test run's
    // load): click again while no menu has come up.
    QElapsedTimer sinceClick;
    return test::PumpUntil([&, done] {
      if (*done) return true;
      // The first pass clicks at once, since the timer has not been started. Later passes click
      // again only after a second without a menu, so a menu that is slow to appear is not
      // disturbed.
      if (!QApplication::activePopupWidget() && (!sinceClick.isValid() || sinceClick.elapsed() > 1000)) {
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        // The point lies inside the link, whose block covers about 8 to 308 across and 8 to 68
        // down.
        QTest::mouseClick(target, Qt::RightButton, {}, QPoint(100, 30));
        sinceClick.start();
      }
      return false;
    });
  };
  const int tabs = w->Panel()->TabCount();
  ASSERT_TRUE(choose("Open Link in New Tab"));
  ASSERT_TRUE(test::PumpUntil([&] { return w->Panel()->TabCount() == tabs + 1; }));
  EXPECT_TRUE(PageShows(w, "/target"));
  // The links page was the last tab before the new one was added, so its index is the old count
  // less one.
  w->Panel()->SelectTab(tabs - 1);
  ASSERT_TRUE(PageShows(w, "open"));
  ASSERT_TRUE(choose("Copy Link to Clipboard"));
  EXPECT_TRUE(test::PumpUntil([&] { return QApplication::clipboard()->text().endsWith("/target"); }));
  ASSERT_TRUE(choose("Open Link in New Window"));
  TKestBrowserFrm* other = nullptr;
  // The new window is recognised as a visible browser window other than the first. The list is
  // searched on every poll because the window appears only after the menu entry has been handled.
  ASSERT_TRUE(test::PumpUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<TKestBrowserFrm*>(top); b && b != w && b->isVisible()) other = b;
    return other != nullptr;
  }));
  // Laid out like the window it came from.
  EXPECT_EQ(other->Mode(), w->Mode());
  // The new window stands apart from the shared one, so later pages sent to the shared window do
  // not land in it.
  EXPECT_NE(other, SharedWebWindow());
  EXPECT_TRUE(PageShows(other, "/target"));
}

}  // namespace
}  // namespace kest
