// The explorer's formatting commands from its menus, with a stand-in for the options window that keeps the
// request and answers for the page: the window waits dimmed, a reply is applied by the window's timer, and
// the draw-options submenu lists what the box holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "analysis/AnalysisInfo.h"
#include "core/PrivateFolder.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/SharedIcons.h"
#include "shell/OptionsPageOpener.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/TreeCaptionRules.h"
#include "treeexplorer/ui/GroupNamesEditor.h"
#include "treeexplorer/ui/TreeCutoffForm.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tree_option_pages_menu_test {

namespace fs = std::filesystem;

// The comma expression runs the install during static initialization, before main starts a test.
// The constant itself carries nothing; it exists so that the call has somewhere to stand at
// namespace level.
const bool kPictureServices = (InstallTreePictureServices(), true);

// Every test goes round the same loop: a menu or item click makes the window ask for a page, the
// opener registered here stores that request in Shown, the test plays the page by calling OnReply
// or OnClosed on it, and the event loop then has to run before the tree box shows the result. The
// opener is global state, so it is swapped in before each test and put back after it.
class TreeOptionPagesMenu : public ::testing::Test {
 protected:
  // Leftovers of an earlier test are removed first: recorded messages, and the settings under
  // Private/Ini. The error_code form of remove_all keeps a failed removal from throwing.
  void SetUp() override {
    test::RecordingUI().Clear();
    std::error_code ec;
    fs::remove_all(GetPrivateFilePath("Private/Ini/"), ec);
    RegisterTreeExplorer();
    // Registering returns the opener that was active, kept for TearDown. Both callbacks capture
    // this fixture, so they must not stay registered once it is destroyed.
    FOld = RegisterOptionsPageOpener(
        {[this](const TOptionsPageRequest& r) { Shown = r; }, [this] { ++Hidden; }});
  }
  // The old opener goes back first, so that closing the windows can no longer reach the callbacks
  // of this fixture. The windows are found among the application's top-level widgets, which also
  // covers those a test created without Open.
  void TearDown() override {
    RegisterOptionsPageOpener(FOld);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        // The session test mode is on only around the close and goes off again for each window, so
        // the next test starts with it off.
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    // Objects given to deleteLater are destroyed only when their event is delivered. Sending those
    // events here keeps a closed window from living on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Writes the Newick text to a file and opens it the way the program opens a tree file, then
  // finds the new window by comparing the top-level widgets before and after. The default tree has
  // six tips and a length on every branch. The checks are EXPECT, because gtest's ASSERT macros
  // return without a value and cannot stand in a function that returns a reference.
  TTreeViewForm& Open(const char* newick = "((A:0.1,B:0.2):0.05,(C:0.3,(D:0.1,E:0.15):0.1):0.05,F:0.4);") {
    const fs::path file = test::MakeTempDir("option_menus") / "tree.nwk";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the window reads the file.
    std::ofstream(file) << newick << "\n";
    std::set<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets()) before.insert(w);
    EXPECT_TRUE(OpenInFileWindow(fwNewickTree, file.string()));
    TTreeViewForm* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.count(w) && qobject_cast<TTreeViewForm*>(w)) opened = static_cast<TTreeViewForm*>(w);
    EXPECT_NE(opened, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opened));
    // Every update runs: the clock moves past the window's half-second limit at each look.
    opened->SetActionUpdateClock([t = int64_t(0)]() mutable { return t += 1000; });
    // One update by hand, so the actions reflect the loaded tree before a test clicks its first
    // menu.
    opened->TreeActionListUpdate();
    return *opened;
  }
  // Finds the node whose tips are exactly the given names, in whatever order the tree lists them.
  // Nodes count from 1 and tips are nodes too, so {"D"} gives the tip D itself while {"D", "E"}
  // gives their common cluster. Without a match the test is marked failed and 0, which is outside
  // the searched range, is returned.
  int Cluster(TTreeBox& b, const std::set<std::string>& tips) {
    for (int k = 1; k <= b.GetNoOfNodes(); ++k) {
      std::vector<std::string> names;
      b.AddTipNames(k, names);
      if (std::set<std::string>(names.begin(), names.end()) == tips) return k;
    }
    ADD_FAILURE() << "no such cluster";
    return 0;
  }
  // The click handler has to run first, since it fills the menu that is read afterwards.
  // Separators become "-" and the ampersands that mark shortcut keys are dropped, so a whole menu
  // can be compared as one list.
  QStringList Captions(TTreeViewForm& w) {
    w.DrawOptionsItemClick();
    QStringList out;
    for (QAction* a : w.DrawOptionsMenu()->actions())
      out << (a->isSeparator() ? QStringLiteral("-") : a->text().remove(QLatin1Char('&')));
    return out;
  }
  // The latest request only: each new page overwrites the one before. It is empty until the first
  // page is asked for, which is what the has_value checks rely on; gtest builds a new fixture for
  // each test, so nothing carries over.
  std::optional<TOptionsPageRequest> Shown;
  // How often the window asked for the page to be hidden.
  int Hidden = 0;

 private:
  TOptionsPageOpener FOld;
};

// Goes through the ways a page can end, in one window: two replies in quick succession, a
// dismissal, an unreadable page with a message of its own, and an unreadable group page. The box
// still holding 33 after the dismissal shows that the earlier replies are used up.
TEST_F(TreeOptionPagesMenu, ReplyWaitsForTheTimerAndOnlyTheLastOneIsApplied) {
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  test::ClickThrough(w.menuBar(), QStringLiteral("View"),
                     {QStringLiteral("Options"), QStringLiteral("Tree")});
  ASSERT_TRUE(Shown.has_value());
  EXPECT_EQ(Shown->File, "Private/OptionsDialogs/kest_web_dialogs/tree_options_tree.html");
  EXPECT_EQ(Shown->Caption, "Tree Drawing Options");
  EXPECT_EQ(Shown->HelpContext, 5508);
  EXPECT_EQ(Shown->DomProcedure, "visitdomproc-treeoptions");
  // The page gets its current values through the script, as quoted name and value pairs. The
  // expected number is read from the box, so the check does not depend on the default separation.
  EXPECT_NE(Shown->Script.find("\"tree_options_rect_taxon_separation\",\"" +
                               std::to_string(b.PixelsPerOTU()) + "\""),
            std::string::npos)
      << Shown->Script;
  EXPECT_FALSE(w.isEnabled());
  // The first value is the taxon separation. The two replies differ in nothing else, 31 against
  // 33, so the number that ends up in the box tells which reply counted.
  Shown->OnReply({"31", "700", "true", "0", "1", "1", "true", "1", "0"});
  Shown->OnReply({"33", "700", "true", "0", "1", "1", "true", "1", "0"});
  EXPECT_NE(b.PixelsPerOTU(), 33);  // nothing on the reply's own call
  // The timer's 100 ms may stretch on a loaded machine: waited for, not slept through.
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return b.PixelsPerOTU() == 33; }));
  EXPECT_TRUE(w.isEnabled());
  EXPECT_GE(Hidden, 1);
  // Dismissed: the window comes back, nothing changes.
  test::ClickThrough(w.menuBar(), QStringLiteral("View"),
                     {QStringLiteral("Options"), QStringLiteral("Branches")});
  EXPECT_FALSE(w.isEnabled());
  Shown->OnClosed();
  EXPECT_TRUE(w.isEnabled());
  // Replies are applied only by the window's timer: with it stopped, nothing is left to apply.
  auto* applier = w.findChild<QTimer*>(QStringLiteral("ProcessCefMsgTimer"));
  // An ASSERT, because the next line uses the pointer.
  ASSERT_NE(applier, nullptr);
  EXPECT_FALSE(applier->isActive());
  QCoreApplication::processEvents();
  EXPECT_EQ(b.PixelsPerOTU(), 33);
  // A page that could not be read changes nothing and says why.
  test::ClickThrough(w.menuBar(), QStringLiteral("View"),
                     {QStringLiteral("Options"), QStringLiteral("Labels")});
  // A failed page answers with a single text in place of its list of values, and the window has to
  // recognise it by that.
  Shown->OnReply({"RENDER_PROCESS_ERROR: missing element taxon_markers_list"});
  const std::string unread =
      "An application error has occurred: RENDER_PROCESS_ERROR: missing element taxon_markers_list";
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return test::RecordingUI().LastText() == unread; }))
      << test::RecordingUI().LastText();
  EXPECT_TRUE(b.ShowOTUName());
  // The group page has no message of its own: its failure reaches the error handler, the window stays usable.
  b.SetTaxonGroup("A", "Apes");
  // The group must exist in the box before its item is used, which is why A was put into Apes just
  // above.
  w.GroupOptionSubmenuItemClick("Apes");
  Shown->OnReply({"RENDER_PROCESS_ERROR: the page could not be read"});
  auto reported = [] {
    for (const auto& shown : test::RecordingUI().Log())
      if (shown.Kind == "error" &&
          shown.Text.find("failed to retrieve group attribute values") != std::string::npos)
        return true;
    return false;
  };
  // The whole log is searched for an entry of kind "error" holding the phrase, so it does not
  // matter what else was recorded or what text surrounds it.
  EXPECT_TRUE(test::ProcessEventsUntil(reported));
  EXPECT_TRUE(w.isEnabled());
}

TEST_F(TreeOptionPagesMenu, DrawOptionsSubmenuListsGroupsAndSubtrees) {
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  // With no groups, no subtree attributes and no focused node, the menu consists of this single
  // item.
  EXPECT_EQ(Captions(w), QStringList{QStringLiteral("Format Subtree")});
  const int ab = Cluster(b, {"A", "B"}), de = Cluster(b, {"D", "E"});
  TNodeAttrib named, plain, highlight;
  named.Name = "Clade AB";
  b.SetSubtreeAttrib(named, ab);
  // This attribute has no name, so the menu falls back to the node number for it, where the other
  // one shows "Clade AB".
  b.SetSubtreeAttrib(plain, de);
  b.SetTaxonGroup("C", "Outliers");
  b.BuildTree();
  // The focused node decides the first item and the target of the clear item. That is why "(Node
  // n)" appears twice below, once for the focus and once in the list of subtrees, and again after
  // "Clear".
  b.FocusOnNode(de);
  w.TreeActionListUpdate();
  const QString node = QStringLiteral("(Node %1)").arg(de);
  const QStringList captions = Captions(w);
  EXPECT_EQ(captions, (QStringList{node, QStringLiteral("-"), QStringLiteral("Outliers"), QStringLiteral("-"),
                                   QStringLiteral("Clade AB"), node, QStringLiteral("-"),
                                   QStringLiteral("Clear ") + node,
                                   QStringLiteral("Clear All Subtree Drawing Options")}))
      << captions.join('|').toStdString();
  // The clear item clears the focused subtree's options only.
  QAction* clear = w.DrawOptionsMenu()->actions().value(7);
  // Counting from 0 with the separators included, the clear item is number 7 in the list above.
  // The value() call gives null for a menu that is too short, and the ASSERT stops the test there.
  ASSERT_TRUE(clear && clear->isEnabled());
  clear->trigger();
  TNodeAttrib a;
  // Passes when nothing is found for the node, and also when the attribute found belongs to
  // another node; only one stored at this very node would be a failure.
  EXPECT_FALSE(b.GetSubtreeAttrib(a, de) && a.NodeIndex == de);
  EXPECT_TRUE(b.GetSubtreeAttrib(a, ab));
  // Clear all asks first.
  test::RecordingUI().QueueAnswer(mrYes);
  // The menu is filled again after the first clearing, so that last() is the clear-all item of the
  // current state.
  w.DrawOptionsItemClick();
  w.DrawOptionsMenu()->actions().last()->trigger();
  // The list keeps one entry even after everything was cleared, so its count does not drop to
  // zero.
  EXPECT_EQ(b.SubtreeAttribList().Count(), 1);
  EXPECT_EQ(test::RecordingUI().LastText(), "Are you sure you want to clear all subtree drawing options?");
}

// Each kind of item shows its own picture of the program's images; the clear-all item none.
TEST_F(TreeOptionPagesMenu, DrawOptionsItemsShowTheirPictures) {
  // Each picture is a plain square whose red value is its index, so a pixel read back from a menu
  // item tells which picture was asked for. Index 36 gives red 36.
  const TSharedIconSource old = SetSharedIconSource([](int index) {
    QPixmap p(8, 8);
    p.fill(QColor(index, 0, 0));
    return QIcon(p);
  });
  // Puts the old source back however the test ends, including an early return from an ASSERT. As a
  // local object it does so before TearDown closes the windows.
  struct TRestore {
    TSharedIconSource Old;
    ~TRestore() { SetSharedIconSource(Old); }
  } restore{old};
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  const int ab = Cluster(b, {"A", "B"}), de = Cluster(b, {"D", "E"});
  TNodeAttrib named, plain;
  named.Name = "Clade AB";
  b.SetSubtreeAttrib(named, ab);
  b.SetSubtreeAttrib(plain, de);
  b.SetTaxonGroup("C", "Outliers");
  b.BuildTree();
  b.FocusOnNode(de);
  w.TreeActionListUpdate();
  test::ClickThrough(w.menuBar(), QStringLiteral("Subtree"), {QStringLiteral("Draw Options")});
  // Turns an item's icon back into its index, with -1 for an item that has no icon.
  auto picture = [](const QAction* a) {
    return a->icon().isNull() ? -1 : a->icon().pixmap(8, 8).toImage().pixelColor(1, 1).red();
  };
  std::map<std::string, std::vector<int>> pictures;
  // The first action stands for the focused node and is left out, so the two subtree pictures
  // counted below belong to "Clade AB" and the unnamed subtree.
  for (QAction* a : w.DrawOptionsMenu()->actions())
    if (!a->isSeparator() && a != w.DrawOptionsMenu()->actions().value(0))
      pictures[a->objectName().toStdString()].push_back(picture(a));
  // Nested menus close one at a time, innermost first. The limit of three keeps the loop from
  // running forever if a popup stays open.
  for (int open = 0; open < 3 && QApplication::activePopupWidget(); ++open)
    QApplication::activePopupWidget()->close();
  EXPECT_EQ(pictures["GroupOptionItem"], std::vector<int>{36});
  EXPECT_EQ(pictures["SubtreeOptionItem"], (std::vector<int>{175, 175}));
  EXPECT_EQ(pictures["ClearSubtreeOptionItem"], std::vector<int>{24});
  EXPECT_EQ(pictures["ClearAllSubtreeOptionItem"], std::vector<int>{-1});
}

// Where no options page can be shown, a subtree's item opens the window's subtree dialog: it shows the
// subtree's attribute, and OK writes what the user changed (and keeps the rest) back into the tree.
TEST_F(TreeOptionPagesMenu, WithoutTheOptionsWindowTheSubtreeDialogEditsTheAttribute) {
  // An empty opener means that no page can be shown. The fixture's own opener is returned here and
  // restored at the end of the test, after which TearDown restores the one before it.
  const TOptionsPageOpener pages = RegisterOptionsPageOpener({});
  struct TRestore {
    TOptionsPageOpener Pages;
    ~TRestore() { RegisterOptionsPageOpener(Pages); }
  } restore{pages};
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  const int ab = Cluster(b, {"A", "B"});
  // A small picture encoded as PNG in memory, since the attribute holds the encoded bytes together
  // with the width and height.
  QImage red(6, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  red.save(&buf, "PNG");
  TNodeAttrib given;
  given.Name = "Clade AB";
  given.ShowCaption = true;
  // Colours are stored with red in the lowest byte. So 0x0000FF is red, and the bracket's 0x123456
  // appears in the dialog as red 0x56, green 0x34, blue 0x12.
  given.Marker = TNodeMarker{msOpenSquare, 0x0000FF};
  given.LinePen.Width = 3;
  given.LinePen.Style = psDot;
  given.SetLineColor(0x00AA00);
  given.ShowBracket = true;
  given.BracketStyle = brsLine;
  given.BracketPen = TTreePen{0x123456, 4, psSolid};
  given.ShowTaxonName = false;
  given.Font = TTreeFont{"DejaVu Sans", 11, 0x0000FF, fsBold};
  given.CaptionFont = TTreeFont{"DejaVu Serif", 14, 0xFF0000, fsItalic};
  given.Brush.Style = bsCross;
  given.ImagePosition = gaTop;
  given.ShowImage = true;
  given.LoadBitmap(TAttribImage{std::vector<uint8_t>(png.begin(), png.end()), 6, 4});
  given.OverwriteDownstream = true;
  b.SetSubtreeAttrib(given, ab);
  b.BuildTree();
  bool shown = false;
  // The handler has to be in place before the menu click below, because a modal dialog holds up
  // that click until it is closed. The flag proves that the dialog really came.
  test::WhenModal<TSubtreeDlg>([&](TSubtreeDlg* d) {
    shown = true;
    EXPECT_EQ(d->NameEditBx->text(), QStringLiteral("Clade AB"));
    EXPECT_TRUE(d->ShowCaptionCBx->isChecked());
    EXPECT_EQ(d->MarkerShapeCmbBx->currentIndex(), static_cast<int>(msOpenSquare));
    EXPECT_EQ(d->MarkerColorCmbBx->Color(), QColor(Qt::red));
    EXPECT_EQ(d->BranchWidthCmbBx->currentText(), QStringLiteral("  3 pt"));
    EXPECT_EQ(d->BranchStyleCmbBx->currentText(), QStringLiteral("Dot"));
    EXPECT_EQ(d->ColorCmbBx->Color(), QColor(0x00, 0xAA, 0x00));
    EXPECT_TRUE(d->ShowBracketCBx->isChecked());
    EXPECT_EQ(d->BracketStyleCmbBx->currentText(), QStringLiteral("Line"));
    EXPECT_EQ(d->BracketWidthSEdit->value(), 4);
    EXPECT_EQ(d->BracketColorCmbBx->Color(), QColor(0x56, 0x34, 0x12));
    EXPECT_FALSE(d->ShowTaxonNameCkBx->isChecked());
    EXPECT_EQ(d->NamesFont.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(d->NamesFont.pointSize(), 11);
    EXPECT_TRUE(d->NamesFont.bold());
    EXPECT_TRUE(d->CaptionFont.italic());
    EXPECT_EQ(d->FillStyleCmbBx->currentIndex(), 4) << "the cross fill";
    EXPECT_EQ(d->ImagePositionCBx->currentText(), QStringLiteral("Above Text"));
    EXPECT_TRUE(d->ShowImageCkBx->isChecked());
    EXPECT_EQ(d->Picture.size(), QSize(6, 4));
    EXPECT_TRUE(d->ImageExportBtn->isEnabled());
    EXPECT_TRUE(d->ClearCkBx->isChecked());
    // The user renames the subtree, hides its bracket, widens the bracket line and picks the next fill.
    d->PageControl->setCurrentIndex(0);
    // With the old name selected, the typed text replaces it; otherwise it would be added to it.
    d->NameEditBx->selectAll();
    QTest::keyClicks(d->NameEditBx, "Renamed");
    d->PageControl->setCurrentIndex(1);
    // A check box reacts only on its box and label, so the click goes near the left edge and not
    // to the middle of a possibly wider widget.
    QTest::mouseClick(d->ShowBracketCBx, Qt::LeftButton, {}, QPoint(4, d->ShowBracketCBx->height() / 2));
    d->BracketWidthSEdit->setFocus();
    // One step up from 4 gives the width of 5 expected after OK.
    QTest::keyClick(d->BracketWidthSEdit, Qt::Key_Up);
    d->FillStyleCmbBx->setFocus();
    // One step down moves from the cross fill at index 4 to the next entry, which must come back
    // as bsDiagCross.
    QTest::keyClick(d->FillStyleCmbBx, Qt::Key_Down);
    QTest::mouseClick(d->OkBtn, Qt::LeftButton);
  });
  test::ClickThrough(w.menuBar(), QStringLiteral("Subtree"),
                     {QStringLiteral("Draw Options"), QStringLiteral("Clade AB")});
  // Without the dialog the comparisons below would say nothing about it, so the test ends here.
  ASSERT_TRUE(shown);
  TNodeAttrib a;
  ASSERT_TRUE(b.GetSubtreeAttrib(a, ab));
  EXPECT_EQ(a.Name, "Renamed");
  EXPECT_FALSE(a.ShowBracket);
  EXPECT_EQ(a.BracketPen.Width, 5);
  EXPECT_EQ(a.Brush.Style, bsDiagCross);
  // What the user left alone comes back as it was.
  EXPECT_TRUE(a.ShowCaption);
  EXPECT_EQ(a.Marker, given.Marker);
  EXPECT_EQ(a.LinePen, given.LinePen);
  EXPECT_EQ(a.LineColor(), given.LineColor());
  EXPECT_EQ(a.BracketStyle, brsLine);
  EXPECT_EQ(a.BracketPen.Color, given.BracketPen.Color);
  EXPECT_FALSE(a.ShowTaxonName);
  EXPECT_EQ(a.Font, given.Font);
  EXPECT_EQ(a.CaptionFont, given.CaptionFont);
  EXPECT_EQ(a.ImagePosition, gaTop);
  EXPECT_TRUE(a.ShowImage);
  EXPECT_EQ(a.Bitmap.Bytes, given.Bitmap.Bytes);
  EXPECT_TRUE(a.OverwriteDownstream);
}

// Two halves: a reply to the group page marks the group's taxa and leaves a file of defaults, then
// a second window with the same group name has to pick up that file. The group Cats has no file
// and serves as the counterexample.
TEST_F(TreeOptionPagesMenu, GroupPageSavesItsDefaults) {
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  b.SetTaxonGroup("A", "Apes");
  b.SetTaxonGroup("B", "Apes");
  w.DrawOptionsItemClick();
  QAction* group = nullptr;
  for (QAction* a : w.DrawOptionsMenu()->actions())
    if (a->text() == QLatin1String("Apes")) group = a;
  ASSERT_NE(group, nullptr);
  group->trigger();
  ASSERT_TRUE(Shown.has_value());
  EXPECT_EQ(Shown->DomProcedure, "visitdomproc-subtreedrawingoptions");
  // The entry says disabled is false, so the defaults control can be used on a group's page.
  EXPECT_NE(Shown->Script.find("[\"disabled\",\"subtree_options_defaults\",false]"), std::string::npos);
  EXPECT_NE(Shown->Script.find("[\"val\",\"group_name\",\"Apes\"]"), std::string::npos);
  // The page answers with 33 texts addressed by position. Filling them with "false" first leaves
  // only the switches that are on and the fields that are not switches to be set.
  std::vector<std::string> r(33, "false");
  r[0] = r[1] = r[2] = r[26] = r[30] = "";
  r[30] = "Apes";
  r[3] = "msOpenSquare";
  // The page writes colours as #rrggbb, the box stores red in the low byte: "#ff0000" has to
  // arrive as 0x0000FF in the marker.
  r[4] = "#ff0000";
  r[6] = "boHalfBranch";
  r[7] = r[14] = r[29] = "#000000";
  // The line width, found again as LinePen.Width 2 in the defaults the second window reads.
  r[8] = "2";
  r[9] = "psSolid";
  r[13] = "brsSquare";
  r[15] = "1";
  r[20] = "4";
  r[21] = "bsClear";
  r[23] = "gaRight";
  // The subtree page's reply carries a node number in this place. A group has no node, so it is -1
  // and the group is known by its name.
  r[31] = "-1";
  r[5] = "true";
  r[32] = "true";
  Shown->OnReply(r);
  EXPECT_TRUE(test::ProcessEventsUntil([&] {
    return b.GetTaxonMarker(1) == TNodeMarker{msOpenSquare, 0x0000FF};
  }));
  EXPECT_TRUE(fs::exists(GroupAttribFile(GetPrivateDir(), "Apes")));

  // The next window given these groups by its analysis draws them with the stored defaults.
  auto info = std::make_unique<TAnalysisInfo>();
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((A:0.1,B:0.2):0.05,(C:0.3,D:0.1):0.05,E:0.4);", nullptr));
  info->SetMyOriTreeList(std::move(list));
  TStringList groups;
  // Each line assigns a taxon to a group, with the taxon before the equals sign.
  for (const char* line : {"A=Apes", "B=Apes", "C=Cats"}) groups.Add(line);
  info->SetMyGpNames(groups);
  auto* next = new TTreeViewForm;
  next->SetAnalysisInfo(std::move(info));
  TTreeBox& n = next->OriTreeBox();
  // Looked up by name, because this tree is a different one and its numbering need not match the
  // first window's.
  const int a = n.IndexOfOTUName("A"), c = n.IndexOfOTUName("C");
  EXPECT_EQ(n.GetTaxonMarker(a), (TNodeMarker{msOpenSquare, 0x0000FF}));
  EXPECT_EQ(n.GetTaxonMarker(c), (TNodeMarker{msNone, 0}));
  TNodeAttrib stored;
  n.GetGroupAttrib(stored, "Apes");
  EXPECT_EQ(stored.LinePen.Width, 2);
  // The stored defaults would otherwise apply to a group of the same name in a later test.
  fs::remove(GroupAttribFile(GetPrivateDir(), "Apes"));
  next->show();
}

// A picture received from the subtree page, with its export asked for, is saved where the dialog says, as a
// bitmap; a cancelled dialog writes nothing.
TEST_F(TreeOptionPagesMenu, ReceivedPictureSavedThroughTheDialog) {
  TTreeViewForm& w = Open();
  TTreeBox& b = w.OriTreeBox();
  const int ab = Cluster(b, {"A", "B"});
  QImage picture(7, 5, QImage::Format_RGB32);
  picture.fill(QColor(200, 30, 40));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  std::vector<std::string> r(33, "false");
  r[0] = r[1] = r[2] = r[30] = "";
  r[3] = "msNone";
  r[4] = r[7] = r[14] = r[29] = "#000000";
  r[6] = "boFullBranch";
  r[8] = r[15] = "1";
  r[9] = "psSolid";
  r[13] = "brsSquare";
  r[20] = "4";
  r[21] = "bsClear";
  r[23] = "gaRight";
  // The picture travels as base64 text of its PNG file; an empty text here means that there is
  // none.
  r[26] = png.toBase64().toStdString();
  r[28] = "true";
  // The node number makes this a reply for the subtree and not for a group.
  r[31] = std::to_string(ab);
  const fs::path dir = test::MakeTempDir("export_picture");
  // One full round: ask for the page, reply with the picture, answer the file dialog and wait
  // until it is gone. The page is requested anew each time, so every reply goes to a fresh
  // request. The lambda returns nothing, which is what allows an ASSERT inside it.
  const auto exportPicture = [&](bool save) {
    w.SubtreeOptionSubmenuItemClick(ab);
    ASSERT_TRUE(Shown.has_value());
    bool asked = false;
    test::WhenModal<QFileDialog>([&](QFileDialog* d) {
      asked = true;
      if (!save) {
        d->reject();
        return;
      }
      d->selectFile(QString::fromStdString((dir / "clade.png").string()));
      // The accept of QFileDialog is protected, so it is invoked by name. Being queued, it runs
      // from the event loop after this handler has returned.
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    Shown->OnReply(r);
    // Larger than the few bytes of an old file put there before.
    EXPECT_TRUE(test::ProcessEventsUntil([&] {
      // For a cancelled dialog it is enough that it was asked; for a saved one the file must have
      // appeared and grown.
      return asked && (!save || (fs::exists(dir / "clade.bmp") && fs::file_size(dir / "clade.bmp") > 64));
    }));
    // The dialog has returned, and what its return queued has run.
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    QCoreApplication::processEvents();
  };
  // Cancelling comes first, while the folder is still empty. The other way round, the saved file
  // would hide whether the cancelled round wrote one.
  for (const bool save : {false, true}) {
    exportPicture(save);
    EXPECT_EQ(fs::exists(dir / "clade.bmp"), save);
  }
  // Saved over an old file, the picture replaces it whole.
  EXPECT_EQ(test::ReplacedWhole(dir / "clade.bmp", [&] { exportPicture(true); }), "");
  // The dialog was given clade.png, but the file on disk is clade.bmp: the extension follows the
  // format that is written.
  EXPECT_FALSE(fs::exists(dir / "clade.png"));
  // The format is named explicitly, so the content itself has to be a bitmap. BMP loses nothing,
  // and the pixel can be compared exactly.
  const QImage back(QString::fromStdString((dir / "clade.bmp").string()), "BMP");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), QSize(7, 5));
  EXPECT_EQ(back.pixelColor(3, 2), QColor(200, 30, 40));
  TNodeAttrib a;
  ASSERT_TRUE(b.GetSubtreeAttrib(a, ab));
  EXPECT_TRUE(a.HasImage());
}

TEST_F(TreeOptionPagesMenu, CutoffDialogShowsTheBoxValues) {
  // The numbers after the closing brackets, 80, 95 and 70, are read as support values, and they
  // make the box report statistics.
  TTreeViewForm& w = Open("((A:0.1,B:0.2)80:0.05,(C:0.3,(D:0.1,E:0.15)95:0.1)70:0.05,F:0.4);");
  TTreeBox& b = w.OriTreeBox();
  ASSERT_TRUE(b.GetIsStats());
  b.CondenseValue = 63;
  // The starting values are the opposite of what is expected, so a dialog that never opened makes
  // the test fail.
  int condensed = 0;
  bool condensedEnabled = false, consensusEnabled = true;
  test::WhenModal<TTreeCutoffForm>([&](TTreeCutoffForm* form) {
    condensed = form->CondensedSEdit->value();
    condensedEnabled = form->CondensedSEdit->isEnabled();
    consensusEnabled = form->ConsensusSEdit->isEnabled();
    form->CancelAction->trigger();
  });
  test::ClickThrough(w.menuBar(), QStringLiteral("View"),
                     {QStringLiteral("Options"), QStringLiteral("Cutoff")});
  EXPECT_EQ(condensed, 63);
  // Statistics but no consensus: the condensed value only.
  EXPECT_TRUE(condensedEnabled);
  EXPECT_FALSE(consensusEnabled);
  // The dialog was cancelled, so the box keeps its value.
  EXPECT_EQ(b.CondenseValue, 63);
}

// "Format Tree" on the tool bar drops the options menu below its button, with Cutoff offered only where
// a condensed or consensus tree can be drawn and Scale only where the tree can show one.
TEST_F(TreeOptionPagesMenu, FormatTreeButtonOffersTheItemsTheTreeCanUse) {
  // The first round uses a tree with neither support values nor lengths, the second one with both,
  // so a single flag gives the expected state of both items.
  for (const bool supports : {false, true}) {
    SCOPED_TRACE(supports);
    TTreeViewForm& w = Open(supports ? "((A:0.1,B:0.2)80:0.05,(C:0.3,(D:0.1,E:0.15)95:0.1)70:0.05,F:0.4);"
                                     : "((A,B),(C,(D,E)),F);");
    w.SetActionUpdateClock([t = int64_t(0)]() mutable { return t += 1000; });
    w.TreeActionListUpdate();
    auto* button = w.findChild<QToolButton*>(QStringLiteral("FormattingToolsBtn"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction()->text(), "F&ormat Tree");
    QTest::mouseClick(button, Qt::LeftButton);
    auto* popup = w.findChild<QMenu*>(QStringLiteral("TreeOptionsPopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(test::ProcessEventsUntil([popup] { return popup->isVisible(); }, 2000));
    // The popup's top may lie one pixel above the button's lower edge, where the frames touch.
    EXPECT_GE(popup->pos().y(), button->mapToGlobal(QPoint(0, button->height())).y() - 1)
        << "below the button";
    EXPECT_EQ(popup->findChild<QAction*>(QStringLiteral("FormatCuttoffItem"))->isEnabled(), supports);
    EXPECT_EQ(popup->findChild<QAction*>(QStringLiteral("FormatScaleItem"))->isEnabled(), supports)
        << "a tree without lengths has no scale";
    // Hidden before the next round opens another window, so that its popup is not met by one still
    // open.
    popup->hide();
  }
}

TEST_F(TreeOptionPagesMenu, GroupNameNeedsAFocusedNode) {
  TTreeViewForm& w = Open();
  // The index and both flags are cleared by hand, so no node or branch counts as focused whatever
  // opening the tree has set.
  w.OriTreeBox().FocusIndex = 0;
  w.OriTreeBox().NodeFocused = w.OriTreeBox().BranchFocused = false;
  w.Action("EditGroupAction")->trigger();
  EXPECT_EQ(test::RecordingUI().LastText(), "To edit a group name, please select a node first");
  // A focused cluster: every taxon of it joins the typed group.
  TTreeBox& b = w.OriTreeBox();
  const int de = Cluster(b, {"D", "E"});
  b.FocusOnNode(de);
  QString title;
  test::WhenModal<TGroupNamesEditor>([&](TGroupNamesEditor* editor) {
    title = editor->windowTitle();
    // The field is emptied first, so the group gets exactly the typed text whatever the editor
    // suggested.
    editor->GroupEdit->clear();
    QTest::keyClicks(editor->GroupEdit, QStringLiteral("Deep <pair>"));
    editor->SaveAction->trigger();
  });
  w.Action("EditGroupAction")->trigger();
  EXPECT_TRUE(title.startsWith(QStringLiteral("Group Name for "))) << title.toStdString();
  // The name has to come back with its angle brackets and space intact. D and E were never chosen
  // one by one, only through their cluster, while C outside it stays without a group.
  EXPECT_EQ(b.GetGroupName(Cluster(b, {"D"})), "Deep <pair>");
  EXPECT_EQ(b.GetGroupName(Cluster(b, {"E"})), "Deep <pair>");
  EXPECT_EQ(b.GetGroupName(Cluster(b, {"C"})), "");
}

}  // namespace tree_option_pages_menu_test
}  // namespace kest
