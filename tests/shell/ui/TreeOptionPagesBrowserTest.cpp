// The explorer's formatting pages end to end: opened from the window's menus in the shared options window
// (Qt WebEngine), a control changed in the page, OK or Cancel clicked, and the tree as it then stands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenuBar>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QWebEngineView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "WebTestSupport.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/PrivateFolder.h"
#include "core/ZipArchive.h"
#include "shell/OptionsPageOpener.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "shell/ui/web/HtmlOptionsDialog.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeDrawTestUtil.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/TreeOptionPages.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RunInPage;

// Drives the tree's option pages as a user would and checks what reaches the TTreeBox. Open()
// loads a six-tip tree, a menu path or direct call opens a page in the shared options window,
// WaitForPage() holds until it is loaded, and the page helpers edit controls by script before a
// mouse click on OK or Cancel. The page's answer comes later through the event loop, so results
// are polled with PumpUntil. The options window and recorded messages carry over between tests,
// hence the cleaning in SetUp and TearDown. The comma operator here installs the picture services
// before main() runs.
const bool kPictureServices = (InstallTreePictureServices(), true);

class TreeOptionPagesBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under ThreadSanitizer this returns from SetUp and the test body is skipped, but gtest still
    // calls TearDown, which therefore has to cope with nothing having been set up.
    KEST_NEEDS_BROWSER();
    test::WebDialogsFolder();
    test::RecordingUI().Clear();
    std::error_code ec;
    // Starts each test without settings files left by an earlier one. The error_code overload
    // keeps a failed removal from throwing.
    fs::remove_all(GetPrivateFilePath("Private/Ini/"), ec);
    InstallOptionsPageOpener();
    RegisterTreeExplorer();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test with its page still open; hiding it here keeps it out of the
    // next test, where WaitForPage() looks at isVisible().
    if (THtmlOptionsDialog* d = HtmlOptionsDialog()) d->hide();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    // A plain processEvents() does not carry out deleteLater(), so the deferred deletions are sent
    // explicitly. Closed windows awaiting deletion are then gone before the next test lists the
    // top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Finds the new window by difference: it notes the top-level widgets, opens the file, and takes
  // the tree window that was not there before. The reference stays valid only while that window
  // lives, which TearDown ends.
  TTreeViewForm& Open() {
    const fs::path file = test::MakeTempDir("option_pages") / "tree.nwk";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it. D and E form a clade of their own, which the subtree test
    // searches for.
    std::ofstream(file) << "((A:0.1,B:0.2):0.05,(C:0.3,(D:0.1,E:0.15):0.1):0.05,F:0.4);\n";
    std::set<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets()) before.insert(w);
    EXPECT_TRUE(OpenInFileWindow(fwNewickTree, file.string()));
    TTreeViewForm* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.count(w) && qobject_cast<TTreeViewForm*>(w)) opened = static_cast<TTreeViewForm*>(w);
    EXPECT_NE(opened, nullptr);
    opened->resize(900, 700);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opened));
    opened->TreeActionListUpdate();
    return *opened;
  }
  // Waits until the options window shows its latest page copy with the caller's steps run.
  bool WaitForPage() {
    // The options window is reused, so an earlier page can still be loaded and report "complete".
    // Comparing the address with the newest entry of TempFiles rules that page out, and the script
    // runs only once the address matches. A script that times out gives an empty string, which
    // counts as not ready.
    const bool ready = test::PumpUntil([&] {
      THtmlOptionsDialog* d = HtmlOptionsDialog();
      if (!d || !d->Chromium1() || d->TempFiles.empty() || !d->isVisible()) return false;
      return d->Chromium1()->url().toLocalFile().toStdString() == d->TempFiles.back() &&
             InPage(QStringLiteral("document.readyState")) == QLatin1String("complete");
    });
    if (ready) return true;
    // On time-out, whatever the program tried to show the user is added to the failures, since it
    // may explain why no page came up.
    for (const auto& shown : test::RecordingUI().Log()) ADD_FAILURE() << shown.Kind << ": " << shown.Text;
    return false;
  }
  QString InPage(const QString& script) {
    return RunInPage(HtmlOptionsDialog()->Chromium1()->page(), script);
  }
  QString Value(const char* id) {
    return InPage(QStringLiteral("document.getElementById('%1').value").arg(QLatin1String(id)));
  }
  // The user's change: a new value and its change event.
  void SetInPage(const char* id, const QString& value) {
    InPage(QStringLiteral("(function(){var e=document.getElementById('%1'); e.value=%2;"
                          "e.dispatchEvent(new Event('change',{bubbles:true})); return 'ok';})()")
               .arg(QLatin1String(id), value));
  }
  void ClickInPage(const char* id) {
    InPage(QStringLiteral("(function(){document.getElementById('%1').click(); return 'ok';})()")
               .arg(QLatin1String(id)));
  }
  // Clicks the toolbar button itself rather than triggering the action, so the button must exist
  // and be able to take the click. The ASSERT returns from this helper only; the calling test goes
  // on.
  void Click(QAction* action) {
    THtmlOptionsDialog* d = HtmlOptionsDialog();
    QWidget* button = d->ToolBar1()->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
};

TEST_F(TreeOptionPagesBrowser, EachPageOpensWithTheBoxValuesAndOkChangesTheTree) {
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  // One page per case. The functions run inside the loop, not when the table is built, so Shown
  // reads the box as the preceding cases left it.
  struct TCase {
    QStringList Path;
    const char* ShownId;
    std::function<QString()> Shown;
    std::function<void()> Change;
    std::function<bool()> Applied;
  };
  const std::vector<TCase> cases = {
      {{"Options", "Tree"},
       "tree_options_rect_taxon_separation",
       [&] { return QString::number(b.PixelsPerOTU()); },
       [&] { SetInPage("tree_options_rect_taxon_separation", QStringLiteral("'37'")); },
       [&] { return b.PixelsPerOTU() == 37; }},
      {{"Options", "Branches"},
       "tree_options_branch_lines",
       [&] { return QString::number(b.BranchPen.Width); },
       [&] { SetInPage("tree_options_branch_lines", QStringLiteral("'3'")); },
       [&] { return b.BranchPen.Width == 3; }},
      {{"Options", "Labels"},
       "tree_options_branch_labels_color",
       [&] { return QStringLiteral("#000000"); },
       [&] {
         // A click toggles the checkbox, so Applied, which wants the names hidden, relies on their
         // being shown at the start. The font travels as CSS text, and its 20pt has to end up as
         // Size 20.
         ClickInPage("tree_options_labels_display_taxon_names");
         SetInPage("tree_options_branch_labels_font",
                   QStringLiteral("'font-family: DejaVu Sans; font-size: 20pt;'"));
       },
       [&] { return !b.ShowOTUName() && b.OTUFont.Size == 20; }},
      {{"Options", "Scale"},
       "tree_options_scale_name_caption_distance_scale",
       [&] { return QString::fromStdString(b.ScaleCaption); },
       [&] {
         // The markup in the caption is deliberate: it must reach ScaleCaption as the same
         // characters, neither interpreted nor escaped.
         SetInPage("tree_options_scale_name_caption_distance_scale", QStringLiteral("'subst. <b>/site'"));
       },
       [&] { return b.ScaleCaption == "subst. <b>/site"; }},
  };
  for (const TCase& c : cases) {
    const std::string label = c.Path.join(QLatin1Char('/')).toStdString();
    test::ClickThrough(w.menuBar(), QStringLiteral("View"), c.Path);
    ASSERT_TRUE(WaitForPage()) << label;
    // The tree window is disabled while its options are open. That is why the waits after OK and
    // Cancel also look for isEnabled().
    EXPECT_FALSE(w.isEnabled()) << label;
    EXPECT_EQ(Value(c.ShownId), c.Shown()) << label;
    c.Change();
    Click(HtmlOptionsDialog()->OkAction());
    // OK only starts the exchange with the page, so the new value and the re-enabled window are
    // waited for together.
    EXPECT_TRUE(test::PumpUntil([&] { return c.Applied() && w.isEnabled(); })) << label;
    EXPECT_FALSE(HtmlOptionsDialog()->isVisible()) << label;
  }
  for (const auto& shown : test::RecordingUI().Log()) EXPECT_NE(shown.Kind, "error") << shown.Text;
}

// F1 and Help in the options window open the page of the options it shows, a page of the help archive.
TEST_F(TreeOptionPagesBrowser, F1AndHelpOpenThePageOfTheShownOptions) {
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  const std::set<std::string>& archived = test::HelpArchiveTopics();
  std::vector<std::string> topics;
  // Collects topics instead of opening a browser. For a page such as "help.htm#t=Scale.htm" the
  // mark is found at 8 and the text from 11 on, "Scale.htm", is kept; a page without the mark is
  // kept whole. The function refers to the local vector, so the former opener is put back at the
  // end of the test.
  const THelpBrowserOpener old = SetHelpBrowserOpener([&topics](const std::string& page) {
    const std::size_t at = page.find("#t=");
    topics.push_back(at == std::string::npos ? page : page.substr(at + 3));
  });
  struct TCase {
    QString Menu;
    QStringList Path;
    int Context;
  };
  const TCase cases[] = {
      {QStringLiteral("View"), {QStringLiteral("Options"), QStringLiteral("Tree")}, 5508},
      {QStringLiteral("View"), {QStringLiteral("Options"), QStringLiteral("Branches")}, 5509},
      {QStringLiteral("View"), {QStringLiteral("Options"), QStringLiteral("Labels")}, 5510},
      {QStringLiteral("View"), {QStringLiteral("Options"), QStringLiteral("Scale")}, 5511},
      {QStringLiteral("Subtree"), {QStringLiteral("Draw Options"), QStringLiteral("Format Subtree")}, 5513},
  };
  for (const TCase& c : cases) {
    const std::string label = c.Path.join(QLatin1Char('/')).toStdString();
    const std::string topic = HelpTopicForContext(c.Context);
    // Falling back to the default topic would still open some help page, so it is ruled out before
    // the topic is used as the expected value.
    EXPECT_NE(topic, kDefaultHelpTopic) << label;
    EXPECT_TRUE(archived.count(topic)) << label << ": " << topic << " is no page of the help";
    // Chooses an internal node other than the root for the subtree page. Internal nodes are
    // numbered after the tips, so six tips give node 7, or node 8 when 7 is the root.
    b.FocusOnNode(b.Root->index == b.NoOfOTUs() + 1 ? b.NoOfOTUs() + 2 : b.NoOfOTUs() + 1);
    w.TreeActionListUpdate();
    test::ClickThrough(w.menuBar(), c.Menu, c.Path);
    ASSERT_TRUE(WaitForPage()) << label;
    THtmlOptionsDialog* d = HtmlOptionsDialog();
    topics.clear();
    // Qt matches window shortcuts only in the active window, so activation is awaited before the
    // key is sent. The key goes to the widget with the focus, as a real key press would, or to the
    // window itself if none has it.
    QApplication::setActiveWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d)) << label;
    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
    // Comparing whole vectors also catches help opening twice for one key press.
    EXPECT_EQ(topics, std::vector<std::string>{topic}) << label << ": F1";
    topics.clear();
    Click(d->HelpAction());
    EXPECT_EQ(topics, std::vector<std::string>{topic}) << label << ": Help";
    Click(d->CancelAction());
    EXPECT_TRUE(test::PumpUntil([&] { return w.isEnabled(); })) << label;
  }
  SetHelpBrowserOpener(old);
}

TEST_F(TreeOptionPagesBrowser, CancelLeavesTheTreeAndTheWindowUsable) {
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  // Kept from before the page opens, because the final check is that the 41 typed into the page
  // never gets here.
  const int perOtu = b.PixelsPerOTU();
  test::ClickThrough(w.menuBar(), QStringLiteral("View"),
                     {QStringLiteral("Options"), QStringLiteral("Tree")});
  ASSERT_TRUE(WaitForPage());
  SetInPage("tree_options_rect_taxon_separation", QStringLiteral("'41'"));
  Click(HtmlOptionsDialog()->CancelAction());
  EXPECT_TRUE(test::PumpUntil([&] { return w.isEnabled(); }));
  // A late page reply, which Cancel must drop, gives no sign to wait for: a fixed wait.
  QTest::qWait(300);
  EXPECT_EQ(b.PixelsPerOTU(), perOtu);
  // The window must not stay faded after Cancel either.
  EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);
}

TEST_F(TreeOptionPagesBrowser, SubtreePageNamesTheFocusedClade) {
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  int de = 0;
  for (int k = b.NoOfOTUs() + 1; k <= b.GetNoOfNodes(); ++k) {
    std::vector<std::string> names;
    b.AddTipNames(k, names);
    // Looks for the internal node with exactly two tips below it, one of them D. The pair A and B
    // has the right size but no D, and the clade of C, D and E has three names, so only the parent
    // of D and E fits. If nothing fits, de stays 0 and the ASSERT stops the test.
    if (names.size() == 2 && (names[0] == "D" || names[1] == "D")) de = k;
  }
  ASSERT_GT(de, 0);
  b.FocusOnNode(de);
  w.TreeActionListUpdate();
  test::ClickThrough(w.menuBar(), QStringLiteral("Subtree"),
                     {QStringLiteral("Draw Options"), QStringLiteral("Format Subtree")});
  ASSERT_TRUE(WaitForPage());
  EXPECT_EQ(Value("node_id"), QString::number(de));
  // The caption holds an ampersand, double quotes and a closing script tag, characters that could
  // break HTML or a script on the way. The attribute and the menu must both give it back
  // unchanged.
  SetInPage("subtree_options_name_caption", QStringLiteral("'D & \"E\" </script>'"));
  Click(HtmlOptionsDialog()->OkAction());
  ASSERT_TRUE(test::PumpUntil([&] { return b.SubtreeAttribList().Count() > 1 && w.isEnabled(); }));
  TNodeAttrib a;
  ASSERT_TRUE(b.GetSubtreeAttrib(a, de));
  EXPECT_EQ(a.Name, "D & \"E\" </script>");
  // The submenu now lists the clade and offers to clear it.
  QMenu* menu = w.DrawOptionsMenu();
  w.DrawOptionsItemClick();
  QStringList captions;
  for (QAction* item : menu->actions()) captions << item->text();
  EXPECT_TRUE(captions.contains(QStringLiteral("D & \"E\" </script>"))) << captions.join('|').toStdString();
  // The quotes within the name are not escaped in the caption, so they stand inside the pair that
  // the menu text puts around the name.
  EXPECT_TRUE(captions.contains(QStringLiteral("Clear \"D & \"E\" </script>\"")))
      << captions.join('|').toStdString();
}

TEST_F(TreeOptionPagesBrowser, SubtreePictureShowsFromItsOwnBytes) {
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  const int root = b.Root->index;
  int node = 0;
  // Takes the first internal node that is not the root; a node found ends the loop through !node.
  for (int k = b.NoOfOTUs() + 1; k <= b.GetNoOfNodes() && !node; ++k)
    if (k != root) node = k;
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The PNG is encoded into memory and handed over as bytes with its size, so the page has no
  // picture file to read and must embed the data.
  picture.save(&buffer, "PNG");
  TNodeAttrib a;
  a.ShowImage = true;
  a.LoadBitmap(TAttribImage{std::vector<uint8_t>(png.begin(), png.end()), 6, 4});
  b.SetSubtreeAttrib(a, node);
  b.BuildTree();
  w.SubtreeOptionSubmenuItemClick(node);
  ASSERT_TRUE(WaitForPage());
  EXPECT_TRUE(InPage(QStringLiteral("document.getElementById('subtree_options_image').getAttribute('src')"))
                  .startsWith(QStringLiteral("data:image/png;base64,")));
  // naturalWidth is 0 until the browser has decoded the picture. Reaching 6, the width of the
  // image made above, shows that the bytes are a readable picture and not merely that src is set.
  EXPECT_TRUE(test::PumpUntil([&] {
    return InPage(QStringLiteral("String(document.getElementById('subtree_options_image').naturalWidth)")) ==
           QLatin1String("6");
  }));
  // Clearing the picture in the page clears it in the tree.
  ClickInPage("subtree_options_clear_image_button");
  Click(HtmlOptionsDialog()->OkAction());
  ASSERT_TRUE(test::PumpUntil([&] {
    TNodeAttrib now;
    b.GetSubtreeAttrib(now, node);
    return !now.HasImage() && w.isEnabled();
  }));
}

TEST_F(TreeOptionPagesBrowser, TreePageOverACircleTree) {
  TTreeViewForm& w = Open();
  test::ClickThrough(w.menuBar(), QStringLiteral("View"),
                     {QStringLiteral("Tree/Branch Style"), QStringLiteral("Circle")});
  ASSERT_EQ(w.OriTreeBox().TreeStyle(), tsCircle);
  test::ClickThrough(w.menuBar(), QStringLiteral("View"),
                     {QStringLiteral("Options"), QStringLiteral("Tree")});
  ASSERT_TRUE(WaitForPage());
  EXPECT_EQ(Value("tree_options_circle_radius"), QString::number(w.OriTreeBox().Radius));
  // Index 1 is the second section of the page, which must already be unfolded when the tree is
  // drawn as a circle.
  EXPECT_EQ(InPage(QStringLiteral("String(document.querySelectorAll('#accordion > details')[1].open)")),
            QStringLiteral("true"));
  if (std::getenv("KEST_SCREENSHOT_DIR")) QTest::qWait(300);  // the page paints on its own time
  test::SaveScreenshot(HtmlOptionsDialog(), "tree_options_over_circle_tree");
  test::SaveScreenshot(&w, "circle_tree_behind_the_options");
  SetInPage("tree_options_circle_radius", QStringLiteral("'420'"));
  Click(HtmlOptionsDialog()->OkAction());
  EXPECT_TRUE(test::PumpUntil([&] { return w.OriTreeBox().Radius == 420; }));
}

TEST_F(TreeOptionPagesBrowser, TaxonNamesShowAsTextAndMarkersComeBackByRow) {
  test::TPairTree t = test::FiveTaxa();
  // Each name strains a different step: quotes could end a string literal, a closing tag the
  // script block, the line break could be altered, and the image tag could become an element. The
  // last one imitates the text of a marker entry, so reading markers from names would wrongly give
  // taxon 5 a filled red circle.
  t.names = {"O'Neil \"x\"", "</script><script>alert(1)</script>", "two\r\nlines",
             "<img src=x onerror=alert(2)>", "a, shape=msFilledCircle, color=#ff0000"};
  auto list = std::make_unique<TTreeList>();
  TStringList names;
  for (const auto& n : t.names) names.Add(n);
  list->AssignOtuNames(names);
  auto tree = test::MakeTreeData(t);
  tree->SetFreq(1);
  list->Add(std::move(tree));
  TFixedMetricCanvas canvas(6, 12);
  TTreeBox box(0, &canvas);
  ASSERT_TRUE(box.SetTreeList(std::move(list), false));
  box.SetTaxonMarker(3, {msOpenDiamond, 0x00FF00});
  std::vector<std::string> reply;
  // There is no tree window here, so the request is filled in by hand from the page description
  // and the steps for this box. The reply is only stored, which lets the test apply it later.
  TOptionsPageRequest r;
  r.File = kLabelOptionsPage.File;
  r.Script = LabelPageSteps(box).Script();
  r.Caption = kLabelOptionsPage.Caption;
  r.ClientWidth = kLabelOptionsPage.ClientWidth;
  r.ClientHeight = kLabelOptionsPage.ClientHeight;
  r.HelpContext = kLabelOptionsPage.HelpContext;
  r.DomProcedure = kLabelOptionsPage.DomProcedure;
  r.OnReply = [&](const std::vector<std::string>& args) { reply = args; };
  OpenOptionsPage(r);
  ASSERT_TRUE(WaitForPage());
  const QString cells = InPage(QStringLiteral(
      "JSON.stringify(Array.from(document.querySelectorAll('#taxon_markers_list tr')).map(function(tr){"
      "return tr.cells[1].textContent;}))"));
  QStringList expected;
  for (const auto& n : t.names) expected << QString::fromStdString(n);
  // Both sides are compared as compact JSON, so quotes and the carriage return are escaped visibly
  // and a lost or altered character shows in the failure text.
  EXPECT_EQ(cells, QString::fromUtf8(
                       QJsonDocument(QJsonArray::fromStringList(expected)).toJson(QJsonDocument::Compact)));
  InPage(QStringLiteral("document.querySelectorAll('details')[1].open = true; 'ok'"));
  if (std::getenv("KEST_SCREENSHOT_DIR")) QTest::qWait(300);  // the page paints on its own time
  test::SaveScreenshot(HtmlOptionsDialog(), "labels_page_with_odd_names");
  // Had the image name been parsed as markup, the page would now contain an img element.
  EXPECT_EQ(InPage(QStringLiteral("String(document.querySelectorAll('img, script[src=x]').length)")),
            QStringLiteral("0"));
  Click(HtmlOptionsDialog()->OkAction());
  ASSERT_TRUE(test::PumpUntil([&] { return !reply.empty(); }));
  for (const auto& shown : test::RecordingUI().Log()) EXPECT_NE(shown.Kind, "message") << shown.Text;
  TOptionPageWindow w;
  w.Current = w.Ori = &box;
  w.All = {&box};
  // The marker is removed before the reply is applied, so its return on taxon 3 can only come from
  // the reply. Taxon 5 must stay without one despite its name.
  box.SetTaxonMarker(3, {});
  ApplyLabelOptions(reply, w);
  EXPECT_EQ(box.GetTaxonMarker(3), (TNodeMarker{msOpenDiamond, 0x00FF00}));
  EXPECT_EQ(box.GetTaxonMarker(5), (TNodeMarker{msNone, 0}));
  HideOptionsPage();
}

}  // namespace
}  // namespace kest
