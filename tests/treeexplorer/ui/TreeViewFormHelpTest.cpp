// The tree explorer's Help menu and F1 keys, and what a wizard window takes away, driven by real keys and
// clicks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/ui/AboutBox.h"
#include "core/ui/QtTestUI.h"
#include "shell/SessionTest.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {

// Every web address the program hands to the system browser.
class TUrlRecorder : public QObject {
  Q_OBJECT
 public:
  // Both schemes are pointed at the Open slot by its name, so a click in a test ends in the vector
  // and starts no real browser. Open has to stay a slot, as Qt finds it through the meta-object.
  TUrlRecorder() {
    QDesktopServices::setUrlHandler("https", this, "Open");
    QDesktopServices::setUrlHandler("http", this, "Open");
  }
  // The handlers belong to the whole process, so they are given back here; links opened after the
  // recorder is gone take the system's way again.
  ~TUrlRecorder() override {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
  }
  std::vector<std::string> Opened;
 public slots:
  void Open(const QUrl& url) { Opened.push_back(url.toString().toStdString()); }
};

// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tree_view_form_help_test {

// The comma expression runs the installation once while the program's globals are set up, before a
// test starts; the bool only gives the call a place to stand.
const bool kPictureServices = (InstallTreePictureServices(), true);

class TreeExplorerHelp : public ::testing::Test {
 protected:
  // The opener in force before is kept in FOpener, because the replacement captures this fixture
  // and must not outlive it.
  void SetUp() override {
    test::RecordingUI().Clear();
    FOpener = SetHelpBrowserOpener([this](const std::string& page) { Pages.push_back(page); });
  }
  // The opener goes back first, so nothing can reach Pages later. Explorers still open, also after
  // a failed ASSERT, are closed in session test mode, which keeps them from asking about their
  // results. The deletions they post are then carried out before the next test starts.
  void TearDown() override {
    SetHelpBrowserOpener(FOpener);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Gives a shown window with a five-taxon tree. The checks are EXPECT, since ASSERT cannot be
  // used in a function that returns a value. The window is not owned by the caller: TearDown
  // closes it.
  TTreeViewForm* Window(bool wizard) {
    auto* w = new TTreeViewForm(nullptr, wizard, true);
    w->show();
    auto list = std::make_unique<TTreeList>();
    EXPECT_TRUE(list->ImportFromNewick("((A:1,B:1):1,(C:2,(D:1,E:1):1):1);", nullptr));
    EXPECT_TRUE(w->ShowTreeList(std::move(list), false, "five.nwk"));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w;
  }
  QMenu* MenuOf(TTreeViewForm& w, const char* name) { return w.findChild<QMenu*>(QString::fromLatin1(name)); }
  // The topic at the end of the last page asked for.
  std::string LastTopic() const {
    if (Pages.empty()) return "";
    const std::string& p = Pages.back();
    // For a page ending in "#t=tree.htm" the result is "tree.htm": the 3 skips the marker itself.
    // A page without the marker comes back whole, so a comparison with a topic fails with the full
    // text in sight.
    const size_t at = p.find("#t=");
    return at == std::string::npos ? p : p.substr(at + 3);
  }
  std::vector<std::string> Pages;
  THelpBrowserOpener FOpener;
};

TEST_F(TreeExplorerHelp, F1OpensTheWindowsTopicOrTheOpenMenusTopic) {
  TTreeViewForm* w = Window(false);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(w, Qt::Key_F1);
  ASSERT_EQ(Pages.size(), 1u);
  EXPECT_EQ(LastTopic(), HelpTopicForContext(5500));
  struct TCase {
    const char* menu;
    const char* submenu;  // opened inside the menu, or null
    int context;
  };
  // The submenu case expects the same 5505 as its parent, so a menu opened inside another answers
  // with the topic of the outer one.
  for (const TCase& c : {TCase{"FileMenu", nullptr, 5502}, TCase{"ImageMenu", nullptr, 5503},
                         TCase{"SubtreeMenu", nullptr, 5504}, TCase{"ViewMenu", nullptr, 5505},
                         TCase{"ViewMenu", "TreeStyleMenu", 5505}, TCase{"ComputeMenu", nullptr, 5506}}) {
    SCOPED_TRACE(std::string(c.menu) + (c.submenu ? std::string("/") + c.submenu : ""));
    QMenu* menu = MenuOf(*w, c.menu);
    ASSERT_NE(menu, nullptr);
    // popup returns at once, where exec would hold the test in the menu's own loop.
    menu->popup(w->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QMenu* target = menu;
    if (c.submenu) {
      target = menu->findChild<QMenu*>(QString::fromLatin1(c.submenu));
      ASSERT_NE(target, nullptr);
      target->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(target));
    }
    // One more page exactly: a key answered by both the menu and the window would count two.
    const size_t before = Pages.size();
    QTest::keyClick(target, Qt::Key_F1);
    ASSERT_EQ(Pages.size(), before + 1);
    EXPECT_EQ(LastTopic(), HelpTopicForContext(c.context));
    if (target != menu) target->close();
    menu->close();
  }
  // The five menu topics differ from the window's.
  EXPECT_NE(HelpTopicForContext(5502), HelpTopicForContext(5500));
}

TEST_F(TreeExplorerHelp, HelpMenuOpensTheTopicTheAboutBoxAndTheAssistantAddress) {
  TTreeViewForm* w = Window(false);
  QStringList items;
  for (QAction* a : MenuOf(*w, "HelpMenu")->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Tree Explorer Help", "About KEST", "Ask &KEST Assistant"}));
  test::ClickThrough(w->menuBar(), "Help ", {"Tree Explorer Help"});
  EXPECT_EQ(LastTopic(), HelpTopicForContext(5500));

  bool aboutShown = false;
  // Armed before the click, because the box may run its own event loop inside it. The reject is
  // queued so that this callback has returned before the box closes.
  test::WhenModal<TAboutBox>([&](TAboutBox* box) {
    aboutShown = box->isVisible();
    QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
  });
  test::ClickThrough(w->menuBar(), "Help ", {"About KEST"});
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return AboutBox() == nullptr; }));
  EXPECT_TRUE(aboutShown);

  TUrlRecorder browser;
  QSettings settings;
  // The address is a stored setting of the program, so its old value is put back at the end of the
  // test.
  const QVariant kept = settings.value("KestAssistant/Address");
  settings.setValue("KestAssistant/Address", "https://assistant.example.org/chat?from=explorer");
  test::ClickThrough(w->menuBar(), "Help ", {"Ask KEST Assistant"});
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return !browser.Opened.empty(); }));
  ASSERT_EQ(browser.Opened.size(), 1u);
  EXPECT_EQ(browser.Opened[0], "https://assistant.example.org/chat?from=explorer");
  // An empty address opens nothing.
  settings.setValue("KestAssistant/Address", "");
  test::ClickThrough(w->menuBar(), "Help ", {"Ask KEST Assistant"});
  // An opening that the click queued would come here.
  QCoreApplication::processEvents();
  EXPECT_EQ(browser.Opened.size(), 1u);
  // An invalid value means the key was not there before, so it is removed instead of being stored
  // empty.
  if (kept.isValid())
    settings.setValue("KestAssistant/Address", kept);
  else
    settings.remove("KestAssistant/Address");
}

TEST_F(TreeExplorerHelp, AWizardWindowHidesFormattingAndKeepsSessionCommandsOff) {
  TTreeViewForm* plain = Window(false);
  TTreeViewForm* wizard = Window(true);
  // The action update has run in both: a menu runs it as it shows, within the popup call.
  for (TTreeViewForm* w : {plain, wizard}) MenuOf(*w, "ViewMenu")->popup(QPoint(10, 10));
  for (TTreeViewForm* w : {plain, wizard}) MenuOf(*w, "ViewMenu")->close();
  // Each of these is looked at in both windows, so an action that is hidden everywhere would fail
  // in the plain one.
  const char* hidden[] = {"ActionFormattingTools", "ActionPoint",         "ActionSwap",
                          "ActionCompress",        "ActionSubtreeOption", "ActionDisplaySeparately",
                          "ActionTopology",        "ActionRadial",        "ActionCircular",
                          "ActionConsensus",       "ActionLoadImages"};
  // These are greyed, not hidden. The plain window is asked about two of them further down, to
  // show that wizard mode is what turns them off.
  const char* disabled[] = {
      "ActionSaveSession",   "ActionBalancedTree",  "ActionInputOrderTree",  "ActionInfo",
      "ActionExportGpNames", "ActionImportGpNames", "DisplayTaxaNamesAction"};
  for (const char* name : hidden) {
    SCOPED_TRACE(name);
    ASSERT_NE(wizard->Action(name), nullptr);
    EXPECT_FALSE(wizard->Action(name)->isVisible());
    EXPECT_TRUE(plain->Action(name)->isVisible());
  }
  for (const char* name : disabled) {
    SCOPED_TRACE(name);
    ASSERT_NE(wizard->Action(name), nullptr);
    EXPECT_FALSE(wizard->Action(name)->isEnabled());
  }
  test::SaveScreenshot(wizard, "wizard_mode_explorer");
  EXPECT_TRUE(plain->Action("ActionSaveSession")->isEnabled());
  EXPECT_TRUE(plain->Action("ActionInfo")->isEnabled());
  // Leaving wizard mode gives the commands back.
  wizard->SetWizardMode(false);
  for (const char* name : hidden) EXPECT_TRUE(wizard->Action(name)->isVisible()) << name;
}

}  // namespace tree_view_form_help_test
}  // namespace kest

#include "TreeViewFormHelpTest.moc"
