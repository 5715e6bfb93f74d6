// The main window's help and web commands, its tray and pinned buttons, and the remote job queue, with
// the browser window and the system browser recorded.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/HelpBrowserForm.h"
#include "app/ImageForm.h"
#include "app/KestMainForm.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/PrivateFolder.h"
#include "core/RecentlyUsedFiles.h"
#include "core/RuntimeProgress.h"
#include "core/VersionInfo.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "shell/ui/BrowserWindows.h"
#include "shell/ui/WindowsMenu.h"
#include "support/MenuClicks.h"
#include "support/ScopedSetting.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace main_form_web_and_tray_test {

using test::RecordingUI;
namespace fs = std::filesystem;

// The system browser: every address handed to it.
class TSystemBrowser : public QObject {
  Q_OBJECT
 public:
  // QDesktopServices keeps its handlers for the whole process and calls the slot by name, so the
  // name has to match the slot below and the class needs its Q_OBJECT. Both schemes are taken
  // over, so an https or http address opened this way lands in Opened and starts no browser.
  TSystemBrowser() {
    QDesktopServices::setUrlHandler("https", this, "Open");
    QDesktopServices::setUrlHandler("http", this, "Open");
  }
  // The handlers are removed before the object goes, otherwise the service would go on calling a
  // destroyed receiver.
  ~TSystemBrowser() override {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
  }
  std::vector<std::string> Opened;
 public slots:
  void Open(const QUrl& url) { Opened.push_back(url.toString().toStdString()); }
};

// Browser windows as plain windows that carry their mode; every request is kept.
class TBrowserWindows {
 public:
  // Takes the place of the process-wide browser opener and keeps the former one for the
  // destructor. As the lambda captures this, the object must outlive the windows that may ask for
  // a browser; the fixtures ensure that by declaring it before the form.
  TBrowserWindows()
      : FPrevious(SetBrowserWindowOpener([this](const TBrowserWindowRequest& r) -> QWidget* {
          Requests.push_back(r);
          auto window = std::make_unique<QWidget>();
          // The mode travels as a property on the widget, which is how the tray tests further down
          // also mark their browser windows.
          window->setProperty(kBrowserModeProperty, r.Mode);
          // A request without a title falls back to its tab caption.
          window->setWindowTitle(QString::fromStdString(r.Title.empty() ? r.TabCaption : r.Title));
          window->show();
          Windows.push_back(std::move(window));
          // The pointer stays valid when the vector grows, since growth moves the unique_ptrs and
          // not the widgets. The windows live until this object is destroyed, even after a test
          // has closed one.
          return Windows.back().get();
        })) {}
  // The former opener is back before the members are destroyed, so no request can reach the
  // vectors once they are gone.
  ~TBrowserWindows() { SetBrowserWindowOpener(FPrevious); }
  std::vector<TBrowserWindowRequest> Requests;
  std::vector<std::unique_ptr<QWidget>> Windows;

 private:
  TBrowserWindowOpener FPrevious;
};

// A setting pointed somewhere for one test.
class TSetting {
 public:
  // The last argument makes setenv overwrite a value that is already there.
  TSetting(const char* name, const std::string& value) : FName(name) { setenv(name, value.c_str(), 1); }
  // The variable is removed, not restored: a value set outside the test is gone for the rest of
  // the process.
  ~TSetting() { unsetenv(FName); }

 private:
  // Keeps the pointer and no copy, so the name has to outlive the object; the fixtures pass string
  // literals.
  const char* FName;
};

// The services' addresses are settings: here a loopback port where nobody listens, as nothing is fetched.
const std::string kServer = "https://127.0.0.1:9/";

// Collects the message bodies, without captions or kinds. Entries of kind "wait" are left out so
// that counts and exact lists refer to real messages.
std::vector<std::string> Texts() {
  std::vector<std::string> out;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "wait") out.push_back(s.Text);
  return out;
}

// Returns null if no child has this object name or if the child is not a QToolButton.
QToolButton* Button(TKestForm& form, const char* name) {
  return form.findChild<QToolButton*>(QString::fromLatin1(name));
}

// The order of the members matters. Settings, message recorder, system browser and browser windows
// come before the form, so they are in place when its constructor runs and are destroyed after it.
class MainFormWeb : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.show();
    // A new window starts in prototyper mode, so the tests of this fixture are switched to analyze
    // mode first.
    Form.AnalyzeBtnClick();
  }
  TSetting Website{"KEST_WEBSITE_URL", kServer + "kest"};
  TSetting Ncbi{"KEST_NCBI_URL", kServer + "ncbi"};
  test::TScopedSetting Assistant{"KestAssistant/Address", QString::fromStdString(kServer + "assistant")};
  test::TAnsweringQtUI UI;
  TSystemBrowser System;
  TBrowserWindows Browsers;
  TKestForm Form{QStringList{"kest"}};
};

TEST_F(MainFormWeb, DatabankBlastAndBrowserCommandsOpenTheSharedWebWindow) {
  test::ClickDropDown(Button(Form, "AlignBtn"), "Query Databanks");
  test::ClickDropDown(Button(Form, "AlignBtn"), "Do BLAST Search");
  test::ClickDropDown(Button(Form, "LinksBtn"), "Show Web Browser");
  // Stops here if a command opened nothing, because the loop below indexes three requests.
  ASSERT_EQ(Browsers.Requests.size(), 3u);
  const std::string ncbi = kServer + "ncbi";
  // All three use the same web window and differ in address and in the Browsing flag. The BLAST
  // address ends in an empty query, as no sequence was chosen, and the plain browser command is
  // the one with the flag set.
  const struct {
    std::string Url;
    bool Browsing;
  } want[] = {{ncbi + "/nucleotide/", false},
              {ncbi + "/blast/Blast.cgi?PROGRAM=blastn&PAGE_TYPE=BlastSearch&QUERY=", false},
              {ncbi + "/", true}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Browsers.Requests[i].Mode, bmWebWindow);
    EXPECT_EQ(Browsers.Requests[i].Url, want[i].Url);
    EXPECT_EQ(Browsers.Requests[i].Browsing, want[i].Browsing);
  }
  // Neither a message nor the system browser may be involved: these commands stay within the
  // program's own window.
  EXPECT_TRUE(Texts().empty());
  EXPECT_TRUE(System.Opened.empty());
}

TEST_F(MainFormWeb, WithoutABrowserWindowTheCommandSaysSo) {
  // An empty opener means that no browser window can be made. The recording one is kept and put
  // back straight after the command, before anything is checked.
  const TBrowserWindowOpener installed = SetBrowserWindowOpener({});
  test::ClickDropDown(Button(Form, "AlignBtn"), "Query Databanks");
  SetBrowserWindowOpener(installed);
  // The message names the address that could not be shown, taken from the form's own function, so
  // it follows the setting.
  EXPECT_EQ(Texts(), std::vector<std::string>{"The browser window is not available in this build, so " +
                                              TKestForm::NcbiQueryAddress() + " cannot be shown."});
}

TEST_F(MainFormWeb, CitationPageOpensInCitationMode) {
  QTest::mouseClick(Button(Form, "CitationBtn"), Qt::LeftButton);
  ASSERT_EQ(Browsers.Requests.size(), 1u);
  const TBrowserWindowRequest& r = Browsers.Requests[0];
  EXPECT_EQ(r.Mode, bmCitation);
  EXPECT_EQ(r.Width, 750);
  EXPECT_EQ(r.Height, 375);
  // The page is built a second time and compared with the one sent, which also requires that
  // building it twice gives the same text.
  TStringList page;
  TKestForm::BuildCitationHtml(page);
  EXPECT_EQ(r.Html, page.Text());
  // Guards against both texts being empty and therefore equal.
  EXPECT_NE(r.Html.find("<html"), std::string::npos);
  // A citation window has no tray description: no button comes for it.
  ASSERT_EQ(Browsers.Windows.size(), 1u);
  NotifyWindowOpened(Browsers.Windows[0].get());
  EXPECT_EQ(Form.FindTrayButton(Browsers.Windows[0].get()), nullptr);
}

TEST_F(MainFormWeb, WebsiteManualsBugReportAndAssistantGoToTheSystemBrowser) {
  const std::string site = kServer + "kest";
  test::ClickDropDown(Button(Form, "HelpBtn"), "Kest-GUI Online Manual");
  test::ClickDropDown(Button(Form, "HelpBtn"), "Kest-CC Online Manual");
  test::ClickDropDown(Button(Form, "HelpBtn"), "Ask Kest Assistant");
  test::ClickDropDown(Button(Form, "LinksBtn"), "Kest website");
  QTest::mouseClick(Button(Form, "BugReportBtn"), Qt::LeftButton);
  // The addresses arrive in the order of the clicks. The assistant has a setting of its own, while
  // the other four are built from the website's; the second manual is the first one's index page
  // with a topic after the hash sign.
  EXPECT_EQ(System.Opened, (std::vector<std::string>{site + "/web_help_10/index.htm",
                                                     site + "/web_help_10/index.htm#t=Kest-CC_Overview.htm",
                                                     kServer + "assistant", site, site + "/bugs"}));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MainFormWeb, HelpContentsShowTheLocalIndexPage) {
  // The index page is removed first, so the first request has to fail with a message; later the
  // file is written and the same menu entry is tried again.
  const std::string index = GetPrivateFilePath(kHelpIndexFile);
  std::error_code ec;
  fs::remove(index, ec);
  test::ClickThrough(Form.menuBar(), "Help ", {"Contents"});
  ASSERT_EQ(Texts().size(), 1u);
  // rfind with position 0 is a prefix test: it yields 0 only if the text starts with these words.
  // The address after them depends on settings and is left out.
  EXPECT_EQ(Texts()[0].rfind(
                "Oh no! The help files are missing on your system. To view the Kest help, please go to ", 0),
            0u);

  RecordingUI().Clear();
  // The help folder may not exist yet, and writing the file needs it.
  fs::create_directories(fs::path(index).parent_path());
  test::WriteFileBytes(index, "<html><body>Index</body></html>");
  test::ClickThrough(Form.menuBar(), "Help ", {"Contents"});
  EXPECT_TRUE(Texts().empty());
  THelpBrowserForm* help = Form.HelpBrowser();
  // Compared as paths and not as strings, so a difference in separators does not matter.
  EXPECT_EQ(fs::path(help->ShownFile().toStdString()), fs::path(index));
  // It stays the main window's, so that it goes with it.
  EXPECT_EQ(help->parentWidget(), &Form);
  // It stands among the tray's windows.
  ASSERT_NE(Form.FindTrayButton(help), nullptr);
  // The help window goes to the tray toolbar, unlike result windows, which get their buttons on
  // the pinups toolbar.
  EXPECT_EQ(Form.FindTrayButton(help)->parentWidget(), static_cast<QWidget*>(Form.TrayToolbar()));
  EXPECT_EQ(Form.FindTrayButton(help)->text(), "Help Browser");
}

TEST_F(MainFormWeb, SaveQuestionWithThreeTextsSaysSoAndChangesNothing) {
  // The list form of this call takes four or five texts. With three it reports the count and
  // stops, so the window neither closes nor enters its closing state.
  Form.CheckSaveDataSession(std::vector<std::string>{"a", "b", "c"});
  EXPECT_EQ(Texts(),
            std::vector<std::string>{"expected 4 or 5 parameters in \"CheckSaveDataSession\" but got 3"});
  EXPECT_TRUE(Form.isVisible());
  EXPECT_FALSE(Form.Closing());
}

TEST_F(MainFormWeb, WindowsOfOtherPartsOpenThroughTheirSeams) {
  int traceEditors = 0;
  // Registering returns the factory that was there before, which the end of the test puts back.
  // The new one returns true to report that it handled the request.
  const TToolWindowFactory previous = RegisterToolWindowFactory(twTraceEditor, [&traceEditors] {
    ++traceEditors;
    return true;
  });
  test::ClickDropDown(Button(Form, "AlignBtn"), "Edit/View Sequencer Files (Trace)...");
  test::ClickDropDown(Button(Form, "AlignBtn"), "Edit/Build Alignment");
  // The alignment and trace commands open after the menu has closed.
  test::ProcessEventsUntil([] { return Texts().size() == 1; });
  EXPECT_EQ(traceEditors, 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"The alignment editor is not available in this build."}));
  // Has to happen before the test ends, because the registered lambda refers to the local counter.
  RegisterToolWindowFactory(twTraceEditor, previous);
}

TEST_F(MainFormWeb, AnOfferedUpdateShowsItsNoticeWhoseButtonOpensTheDownloadPage) {
  QWidget* panel = Form.findChild<QWidget*>("NotificationsPanel");
  ASSERT_NE(panel, nullptr);
  // The panel is part of the window from the start and stays hidden until there is something to
  // tell.
  EXPECT_FALSE(panel->isVisible());
  // The notice is raised directly with a text and an address, so no update check has to run.
  Form.ShowUpdateNotice("Update 12.1.2 (12261022) is now available", kServer + "download/kest.deb");
  EXPECT_TRUE(panel->isVisible());
  QTest::mouseClick(Form.findChild<QPushButton*>("UrlButton"), Qt::LeftButton);
  EXPECT_EQ(System.Opened, std::vector<std::string>{kServer + "download/kest.deb"});
}

TEST(MainFormScaling, OneTwentyDotsPerInchKeepTheNormalPicturesAndOneFortyFourTakeTheLarge) {
  test::TScriptedQtUI ui;
  // Pairs of screen density and expected size: 96 and 120 stay with the normal pictures and 144
  // switches to the large ones, so the limit lies above 120 and at or below 144.
  for (const auto& [dpi, large] : {std::pair{96.0, false}, {120.0, false}, {144.0, true}}) {
    SCOPED_TRACE(dpi);
    TKestForm form(QStringList{"kest"});
    ASSERT_FALSE(form.UseLargeIconSize());
    form.ApplyScreenScaleForDpi(dpi);
    EXPECT_EQ(form.UseLargeIconSize(), large);
    // Stretching and large pictures exclude each other: when the large ones are taken, the stretch
    // option goes off.
    EXPECT_EQ(form.StretchIcons(), !large);
    // The pinup buttons double from 60 to 120, the same widths that the display settings dialog
    // gives.
    EXPECT_EQ(TKestForm::ToolbarButtonWidth(form.PinupsToolbar()), large ? 120 : 60);
  }
  // The shared pictures keep the last window's choice; later tests start from the normal ones.
  ImageForm().UseLargeIconSize = false;
}

TEST(MainFormTrayButtons, BrowserWindowsByModeWindowsMenusAndPinnedMenus) {
  test::TScriptedQtUI ui;
  RecordingUI().Clear();
  TKestForm form(QStringList{"kest"});
  // Makes a hidden widget that passes for a browser window, as the tray goes by the mode property
  // and the title.
  const auto browser = [](int mode, const char* title) {
    auto w = std::make_unique<QWidget>();
    w->setProperty(kBrowserModeProperty, mode);
    w->setWindowTitle(QString::fromLatin1(title));
    return w;
  };
  auto results = browser(bmResults, "Distances");
  auto caption = browser(bmCaption, "Tree");
  auto help = browser(bmHelp, "ignored");
  auto citation = browser(bmCitation, "Citation");
  for (QWidget* w : {results.get(), caption.get(), help.get(), citation.get()}) NotifyWindowOpened(w);
  // The mode decides the button's text: results put the title in parentheses, captions put it
  // after a prefix, and help uses a fixed text, so its title "ignored" must not appear. The mode
  // decides the toolbar as well.
  const struct {
    QWidget* Window;
    const char* Text;
    int Image;
    bool Tray;
  } want[] = {{results.get(), "Results Browser (Distances)", 1, false},
              {caption.get(), "Caption: Tree", 2, false},
              {help.get(), "Help Browser", 9, true}};
  for (const auto& w : want) {
    SCOPED_TRACE(w.Text);
    QToolButton* b = form.FindTrayButton(w.Window);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), w.Text);
    EXPECT_EQ(b->property("imageIndex").toInt(), w.Image);
    EXPECT_EQ(b->parentWidget(), static_cast<QWidget*>(w.Tray ? form.TrayToolbar() : form.PinupsToolbar()));
  }
  // A citation window is left out on purpose and without a message, unlike the unknown window
  // below.
  EXPECT_EQ(form.FindTrayButton(citation.get()), nullptr);

  // A window's own windows menu lists the main window and the others, never itself.
  QMenu menu;
  // The second argument is the window that owns the menu, and its own entry is the one left out.
  RebuildWindowsMenu(&menu, results.get());
  QStringList items;
  for (QAction* a : menu.actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"&Main Form", "Caption: Tree", "Help Browser"}));
  // The main window's menu leaves out the main window.
  items.clear();
  for (QAction* a : form.WindowsMenu()->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Results Browser (Distances)", "Caption: Tree", "Help Browser"}));

  // A window of a class outside the table and without a caption: no button, and the user is told.
  RecordingUI().Clear();
  QWidget unknown;
  NotifyWindowOpened(&unknown);
  EXPECT_EQ(form.FindTrayButton(&unknown), nullptr);
  EXPECT_EQ(Texts(),
            std::vector<std::string>{
                "Kest has encountered an error, we could not locate the proper icon for the form: QWidget"});

  // Pinned result menus: the last button of a menu goes first.
  QMenu pinned;
  pinned.addAction("Show");
  const int before = form.PinupsToolbar()->actions().size();
  // Both buttons share one menu, so removing by menu has two candidates and the order of removal
  // can be seen.
  QToolButton* first = form.AddPinnedButton(&pinned, 10, "Run 1");
  QToolButton* second = form.AddPinnedButton(&pinned, 10, "Run 2");
  EXPECT_EQ(first->menu(), &pinned);
  EXPECT_EQ(form.PinupsToolbar()->actions().size(), before + 2);
  EXPECT_EQ(form.PinupsToolbar()->widgetForAction(form.PinupsToolbar()->actions().last()), second);
  // Turns null when the button is really deleted, which shows that it was not just taken off the
  // toolbar.
  QPointer<QToolButton> gone(second);
  form.RemovePinnedButton(&pinned);
  // The button is deleted through a deferred delete, which processEvents does not carry out here,
  // so these events are sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(form.PinupsToolbar()->actions().size(), before + 1);
  EXPECT_EQ(form.PinupsToolbar()->widgetForAction(form.PinupsToolbar()->actions().last()), first);
  // The pinned menu carries this property once it has been given to the window.
  EXPECT_EQ(pinned.property("kestPopupMenu").toBool(), true);

  // Restoring from anything but a tray button or menu item is refused.
  RecordingUI().Clear();
  QPushButton stray;
  // The window passed along is a valid one; it is the sender's type, a push button, that gets the
  // call refused.
  form.RestoreWindowFromSender(&stray, results.get());
  EXPECT_EQ(form.LastRestoreFailure(),
            "Expecting a TToolButton to call this restore procedure!  Sender was a QPushButton");
  QAction lost;
  // This sender is a menu item, which is accepted, but it comes without a window, so the call
  // fails for another reason.
  form.RestoreWindowFromSender(&lost, nullptr);
  EXPECT_EQ(form.LastRestoreFailure(), "Expecting the owner of this menu item to NOT be nil.");
  // The count constructor gives two equal texts: both refusals show the user the same general
  // message, while LastRestoreFailure keeps the precise reason.
  EXPECT_EQ(Texts(), (std::vector<std::string>(
                         2, "Kest has encountered an error in retrieving the window you requested.")));
}

// The bottom panel: the help toolbar, then the run-mode and help pictures and the logo, lined up on the
// toolbar's middle; the three links under the side buttons.
TEST_F(MainFormWeb, BottomPanelLinesUpOnTheToolbarAndItsLinksAndHelpPictureWork) {
  Form.resize(1100, 700);
  // The geometry below is only settled once the window has been laid out on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  QWidget* panel = Form.BottomToolbar()->parentWidget();
  ASSERT_EQ(panel->objectName(), "BottomPanel");
  const auto* logo = panel->findChild<QLabel*>("KestLogoImg");
  ASSERT_NE(logo, nullptr);
  const int middle = Form.BottomToolbar()->geometry().center().y();
  for (int width : {700, 1300, 1500}) {
    SCOPED_TRACE(width);
    Form.resize(width, 700);
    QCoreApplication::processEvents();
    ASSERT_EQ(Form.width(), width);
    // One pixel of tolerance, since halving an odd height rounds the centre.
    EXPECT_NEAR(logo->geometry().center().y(), middle, 1);
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1 beside the margin
    // of 8. On a panel 1300 pixels wide the logo ends at pixel 1291.
    EXPECT_EQ(logo->geometry().right(), panel->width() - 1 - 8);
    // Moves along with the loop: a picture has to start to the right of the previous one's edge,
    // which proves both the order and that none overlap.
    int left = Form.BottomToolbar()->geometry().right();
    for (const char* name : {"PrototypeBtn", "AnalyzeBtn", "ProtoHelpImage"}) {
      const QWidget* w = panel->findChild<QWidget*>(name);
      ASSERT_NE(w, nullptr) << name;
      EXPECT_NEAR(w->geometry().center().y(), middle, 1) << name;
      EXPECT_GT(w->x(), left) << name;
      left = w->geometry().right();
    }
    // The links stand in one column under the side buttons, whatever the width.
    int top = Form.findChild<QWidget*>("VelmoraBtn")->geometry().bottom();
    for (const char* name : {"PublicationsLink", "KestAssistantLink", "FeedbackLink"}) {
      const QWidget* w = Form.findChild<QLabel*>(name);
      ASSERT_NE(w, nullptr) << name;
      EXPECT_TRUE(w->isVisible()) << name;
      EXPECT_GT(w->y(), top) << name;
      // The same running edge as above, this time downwards, so the links must stand one below the
      // other in this order.
      top = w->geometry().bottom();
    }
  }
  Form.resize(1300, 700);
  QCoreApplication::processEvents();
  test::SaveScreenshot(&Form, "main_window_bottom_panel");

  std::vector<std::string> help;
  // The help opener is replaced to record the page asked for, and put back after the click, since
  // the lambda refers to a local.
  const THelpBrowserOpener previous =
      SetHelpBrowserOpener([&help](const std::string& path) { help.push_back(path); });
  QTest::mouseClick(panel->findChild<QToolButton*>("ProtoHelpImage"), Qt::LeftButton);
  EXPECT_EQ(help, std::vector<std::string>{HelpPageAddress(HelpTopicForContext(6017))});
  // The topic is pinned down on its own, because the check above uses the same lookup on its
  // expected side and would accept a wrong entry.
  EXPECT_EQ(HelpTopicForContext(6017), "Analyze_and_Prototype_Modes.htm");
  SetHelpBrowserOpener(previous);

  // The links: the publications menu pops up above the help button's row; its first item opens the
  // citations page in a further web window.
  auto* publications = Form.findChild<QLabel*>("PublicationsLink");
  EXPECT_EQ(publications->text(), "RECENT PUBLICATIONS");
  EXPECT_EQ(Form.findChild<QLabel*>("KestAssistantLink")->text(), "ASK Kest Assistant");
  QMenu* menu = Form.PublicationsPopupMenu();
  QTest::mouseClick(publications, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  // Exactly two entries, a number that the position check below relies on.
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions().at(1)->text(), "The Story of Kest");
  // Above the help button's row by the menu's height (the screen may push it sideways).
  const int itemHeight = menu->actionGeometry(menu->actions().first()).height();
  // The menu's top is the form's height less the help button's row, two entries and 10 pixels,
  // turned into screen coordinates. With a form 700 high, a button of 60 and entries of 20 that is
  // 700 - 60 - 40 - 10 = 590 below the form's top.
  EXPECT_EQ(menu->pos().y(), Form.mapToGlobal(QPoint(0, Form.height() - Button(Form, "HelpBtn")->height() -
                                                            2 * itemHeight - 10))
                                 .y());
  // Clicks in the middle of the entry's rectangle inside the pop-up, as a user would, instead of
  // triggering the action.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
  ASSERT_EQ(Browsers.Requests.size(), 1u);
  EXPECT_EQ(Browsers.Requests[0].Mode, bmFurtherWeb);
  EXPECT_EQ(Browsers.Requests[0].Url, kServer + "kest/citations");
  EXPECT_EQ(Browsers.Requests[0].TabCaption, "Kest");

  QTest::mouseClick(Form.findChild<QLabel*>("KestAssistantLink"), Qt::LeftButton);
  QTest::mouseClick(Form.findChild<QLabel*>("FeedbackLink"), Qt::LeftButton);
  // Both links lead to the same places as the menu entry and the bug report button, through the
  // system browser.
  EXPECT_EQ(System.Opened, (std::vector<std::string>{kServer + "assistant", kServer + "kest/bugs"}));
}

TEST_F(MainFormWeb, ImageButtonsShowTheirHoverPicturesAndLinksUnderline) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  // Renders the button's current icon at its own size, so two states can be compared as images
  // without knowing which picture belongs to which.
  const auto key = [](const QAbstractButton* b) { return b->icon().pixmap(b->iconSize()).toImage(); };
  for (const char* name : {"QuarvestBtn", "DatamonkeyBtn", "VelmoraBtn", "ProtoHelpImage"}) {
    SCOPED_TRACE(name);
    auto* button = Form.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr);
    const QImage normal = key(button);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    // The events are sent straight to the button, so the result does not depend on where the real
    // pointer is.
    QApplication::sendEvent(button, &enter);
    EXPECT_NE(key(button), normal);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(key(button), normal);
  }
  // The run-mode buttons come back to the picture of the mode: in analyze mode the Prototype button rests
  // greyed and the Analyze button in colour.
  auto* prototype = Form.findChild<QPushButton*>("PrototypeBtn");
  auto* analyze = Form.findChild<QPushButton*>("AnalyzeBtn");
  // Both resting pictures are taken in analyze mode before the first hover, as the reference for
  // coming back.
  const QImage analyzeRest = key(analyze), prototypeRest = key(prototype);
  for (QPushButton* b : {prototype, analyze}) {
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(b, &enter);
    EXPECT_NE(key(b), b == analyze ? analyzeRest : prototypeRest);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(key(b), b == analyze ? analyzeRest : prototypeRest);
  }
  // The greyed picture is the idle mode's: after switching, the two trade places.
  QImage grey = prototypeRest.convertToFormat(QImage::Format_ARGB32);
  // Counts the visible pixels that have a tint. The shades (120,125,118) pass as grey, with
  // differences of 5 and 7, while (120,130,120) counts as coloured because 10 exceeds the limit of
  // 8. Transparent pixels are skipped, as their colour cannot be seen.
  int coloured = 0;
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) {
      const QColor c = grey.pixelColor(x, y);
      if (c.alpha() > 0 && (std::abs(c.red() - c.green()) > 8 || std::abs(c.green() - c.blue()) > 8))
        ++coloured;
    }
  EXPECT_EQ(coloured, 0);

  auto* link = Form.findChild<QLabel*>("FeedbackLink");
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QApplication::sendEvent(link, &enter);
  EXPECT_TRUE(link->font().underline());
  QApplication::sendEvent(link, &leave);
  EXPECT_FALSE(link->font().underline());
}

// A test window whose class the tray knows as the distance data explorer.
class TV_DistDataExplorer : public QWidget {
  Q_OBJECT
};

TEST(MainFormPreview, HintsPreviewsAndTheExitPicture) {
  test::TScriptedQtUI ui;
  RecordingUI().Clear();
  TKestForm form(QStringList{"kest"});
  form.resize(1000, 640);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Sends the tool-tip event to the window's tray button, which sets the hint and brings up the
  // preview, and returns the hint. Most steps below call it just for the preview. If there is no
  // button it records a failure and returns an empty text instead of using a null pointer.
  const auto hover = [&form](QWidget* window) {
    QToolButton* b = form.FindTrayButton(window);
    EXPECT_NE(b, nullptr);
    if (!b) return QString();
    QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), b->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(b, &tip);
    // Takes the visible tip away again; the text stays readable on the button.
    QToolTip::hideText();
    return b->toolTip();
  };
  // A progress window's hint is its status; a caption window's its caption in parentheses.
  TRuntimeProgress run;
  run.AddAnalysisOptions({"Statistical Method=Maximum Likelihood"});
  auto progress = std::make_unique<TRuntimeProgressDlg>(run);
  // The percentage in the hint comes from this gauge and the method's name from the option text
  // after the equals sign, together "42% Maximum Likelihood".
  progress->Gauge()->setValue(42);
  WindowTray().AddWindowToTray(progress.get(), false);
  EXPECT_EQ(hover(progress.get()), "42% Maximum Likelihood");
  auto caption = std::make_unique<QWidget>();
  caption->setProperty(kBrowserModeProperty, bmCaption);
  caption->setWindowTitle("Tree");
  caption->resize(300, 200);
  // Gives the window some content, so that the preview has something to draw.
  auto* words = new QLabel("The tree's legend", caption.get());
  words->setStyleSheet("font-size: 28px; background: #cfe8cf");
  words->setGeometry(10, 60, 280, 80);
  NotifyWindowOpened(caption.get());
  EXPECT_EQ(hover(caption.get()), "Caption: (Tree)");

  // The hovered button's window shows in the preview; its picture brings the window back.
  ASSERT_TRUE(form.PreviewPanel()->isVisible());
  EXPECT_EQ(form.PreviewedWindow(), caption.get());
  auto* image = form.PreviewPanel()->findChild<QLabel*>("PreviewImage");
  ASSERT_FALSE(image->pixmap().isNull());
  test::SaveScreenshot(&form, "main_window_preview");
  // The window was never shown: its preview picture is made without bringing it up, and the click
  // on the picture is what shows it.
  EXPECT_FALSE(caption->isVisible());
  QTest::mouseClick(image, Qt::LeftButton);
  EXPECT_TRUE(caption->isVisible());
  EXPECT_FALSE(form.PreviewPanel()->isVisible());
  EXPECT_EQ(form.PreviewedWindow(), nullptr);

  // The exit picture moves while pressed and closes the previewed window on release.
  hover(caption.get());
  auto* exit = form.PreviewPanel()->findChild<QLabel*>("CurExitBtn");
  ASSERT_NE(exit, nullptr);
  // Pressing shifts the picture by two pixels right and down, from (200, 8) to (202, 10), and
  // releasing takes it back.
  EXPECT_EQ(exit->pos(), QPoint(200, 8));
  QTest::mousePress(exit, Qt::LeftButton);
  EXPECT_EQ(exit->pos(), QPoint(202, 10));
  QTest::mouseRelease(exit, Qt::LeftButton);
  EXPECT_EQ(exit->pos(), QPoint(200, 8));
  EXPECT_FALSE(caption->isVisible());
  EXPECT_FALSE(form.PreviewPanel()->isVisible());
  // A closed window leaves the list of windows; opened again, it comes back.
  QCoreApplication::processEvents();
  // The event round before this line lets the window's closing reach the tray, which then drops
  // its button.
  EXPECT_EQ(form.FindTrayButton(caption.get()), nullptr);
  NotifyWindowOpened(caption.get());

  // A data explorer's exit closes the data instead.
  TV_DistDataExplorer explorer;
  explorer.setWindowTitle("Distances");
  WindowTray().AddWindowToTray(&explorer, true);
  // Both calls set up the active data: the object itself, then its file name, title and kind. The
  // assertion below makes sure that there is something to close.
  ActiveData().SetObject(adoDistData, MakeActiveDataObject(std::make_unique<int>(1)));
  ActiveData().SetActiveDataInfo("data.kdsx", "title", "", snDistance);
  ASSERT_TRUE(ActiveData().HasActiveData());
  hover(&explorer);
  // Brought up after the hover, so that the check further down can tell whether the exit picture
  // left the explorer open.
  explorer.show();
  QTest::mouseClick(exit, Qt::LeftButton);
  EXPECT_FALSE(ActiveData().HasActiveData());
  EXPECT_TRUE(explorer.isVisible());
  explorer.hide();

  // The picture without its window is refused like a button without one.
  hover(caption.get());
  // The window is destroyed while its preview is up, so the click meets a picture whose window no
  // longer exists. It must be refused with a message and not follow the old pointer.
  caption.reset();
  QTest::mouseClick(image, Qt::LeftButton);
  EXPECT_EQ(form.LastRestoreFailure(), "Expecting the owner of this image to NOT be nil.");
  // A window leaving the tray hides the preview.
  hover(progress.get());
  EXPECT_TRUE(form.PreviewPanel()->isVisible());
  WindowTray().RemoveWindowFromTray(progress.get());
  EXPECT_FALSE(form.PreviewPanel()->isVisible());
}

// Gives each test a window that has already read a prepared job queue. The form is held by pointer
// so that a test can destroy it, look at the stored file or change it, and build another.
class MainFormJobs : public ::testing::Test {
 protected:
  // Before the window, which reads it.
  static bool WriteQueue() {
    // The first two ids differ only in case and are meant to end up as one entry.
    test::WriteFileBytes(QueueFile(), "abc123\r\nABC123\r\njob_2\r\n");
    return true;
  }
  static std::string QueueFile() {
    // The folder is created on the way, so the file can be written whether or not a window has run
    // before.
    const std::string file = GetPrivateFilePath(kJobQueueFile);
    fs::create_directories(fs::path(file).parent_path());
    return file;
  }
  // Opens the side button's pop-up, then "Job Results", and clicks the entry.
  void ChooseJob(const QString& id) {
    QTest::mouseClick(Button(*Form, "DatamonkeyBtn"), Qt::LeftButton);
    QMenu* popup = Form->DatamonkeyPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QMenu* jobs = Form->JobResultsMenu();
    popup->setActiveAction(jobs->menuAction());
    // Opens the submenu directly beside its entry, so the helper does not depend on the hover
    // delay of nested menus.
    jobs->popup(popup->mapToGlobal(popup->actionGeometry(jobs->menuAction()).topRight()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(jobs));
    QAction* item = nullptr;
    for (QAction* a : jobs->actions())
      if (a->text() == id) item = a;
    // An assertion inside a helper leaves the helper and not the test, so a test goes on after a
    // missing entry and fails at its own checks.
    ASSERT_NE(item, nullptr) << id.toStdString();
    QTest::mouseClick(jobs, Qt::LeftButton, {}, jobs->actionGeometry(item).center());
    popup->hide();
  }
  QStringList Entries() const {
    QStringList out;
    for (QAction* a : Form->JobResultsMenu()->actions()) out << a->text();
    return out;
  }
  // A member with an initializer, used for its effect: members are set up in order of declaration,
  // so the queue file is written before the form below is constructed.
  bool Written = WriteQueue();
  TSetting Results{"KEST_DATAMONKEY_RESULTS_URL", kServer + "slac/"};
  test::TScriptedQtUI UI;
  TBrowserWindows Browsers;
  std::unique_ptr<TKestForm> Form = std::make_unique<TKestForm>(QStringList{"kest"});
};

TEST_F(MainFormJobs, CaseVariantsAreOneEntryAndAnOpenJobWindowIsOnlyRaised) {
  Form->show();
  // Of the spellings that differ in case, the first one in the file is kept.
  EXPECT_EQ(Entries(), (QStringList{"abc123", "job_2"}));
  EXPECT_TRUE(Form->JobResultsMenu()->menuAction()->isVisible());
  ChooseJob("abc123");
  ASSERT_EQ(Browsers.Requests.size(), 1u);
  EXPECT_EQ(Browsers.Requests[0].Mode, bmFurtherWeb);
  EXPECT_EQ(Browsers.Requests[0].Url, kServer + "slac/abc123");
  EXPECT_EQ(Browsers.Requests[0].TabCaption, "Datamonkey - SLAC");
  // The form remembers the window it got back from the opener, which is how it can tell that a job
  // window is still open.
  EXPECT_EQ(Form->SlacWindow(), Browsers.Windows[0].get());
  // While it is open another job only brings it forward.
  ChooseJob("job_2");
  EXPECT_EQ(Browsers.Requests.size(), 1u);
  // Once closed, the next choice opens a new window.
  Browsers.Windows[0]->close();
  // The test still owns the closed widget, so the form has to notice the closing itself and cannot
  // rely on the widget being destroyed.
  EXPECT_EQ(Form->SlacWindow(), nullptr);
  ChooseJob("job_2");
  ASSERT_EQ(Browsers.Requests.size(), 2u);
  EXPECT_EQ(Browsers.Requests[1].Url, kServer + "slac/job_2");
}

TEST_F(MainFormJobs, SubmissionsJoinOnceRefuseForeignCharactersAndTheTwentyFirstReplacesTheOldest) {
  RecordingUI().Clear();
  // Differs from a stored id only in case, so the list stays as it is and the stored spelling is
  // kept.
  Form->UpdateJobQueueList("ABC123");
  EXPECT_EQ(Entries(), (QStringList{"abc123", "job_2"}));
  // The id would become part of an address, so one with slashes, dots and query signs is refused,
  // with a message.
  Form->UpdateJobQueueList("../x?y=1");
  EXPECT_EQ(Entries(), (QStringList{"abc123", "job_2"}));
  EXPECT_EQ(Texts().size(), 1u);
  QStringList want = {"job_2"};
  // The two stored ids and these 19 make 21, one more than the list holds. The oldest, abc123,
  // falls out on the last addition, leaving job_2 followed by the 19 new ones.
  for (int i = 0; i < 19; ++i) {
    Form->UpdateJobQueueList("job_n" + std::to_string(i));
    want << QString("job_n%1").arg(i);
  }
  EXPECT_EQ(Entries(), want);
  // The file is read after the window has gone, so that anything saved on the way out is in it.
  Form.reset();
  std::string stored = test::ReadFileBytes(QueueFile());
  // The file starts with the oldest remaining id, followed by the first new one, with one id to a
  // line.
  EXPECT_EQ(stored.rfind("job_2\r\njob_n0\r\n", 0), 0u);
  EXPECT_EQ(stored.find("abc123"), std::string::npos);
}

TEST_F(MainFormJobs, AnEmptyListLeavesTheQueueFileUnchanged) {
  // The fixture's own window must be gone before the file is rewritten, or what it saves at its
  // end could replace the new content.
  Form.reset();
  // One empty line and one of spaces: neither may count as an id, so the list is empty although
  // the file is not.
  test::WriteFileBytes(QueueFile(), "\r\n  \r\n");
  Form = std::make_unique<TKestForm>(QStringList{"kest"});
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_FALSE(Form->JobResultsMenu()->menuAction()->isVisible());
  Form.reset();
  // Comparing the bytes shows that an empty list is not written back; otherwise the blank lines
  // would have been replaced.
  EXPECT_EQ(test::ReadFileBytes(QueueFile()), "\r\n  \r\n");
}

}  // namespace main_form_web_and_tray_test
}  // namespace kest

#include "MainFormWebAndTrayTest.moc"
