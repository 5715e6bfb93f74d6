// Ancestral states in the tree explorer: a parsimony reconstruction of the small fixture drawn at the nodes,
// stepped with the ancestors panel, and exported; a likelihood fit shown and exported.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "analysis/TreePack.h"
#include "analysis/ui/DeveloperConsole.h"
#include "core/AppFlags.h"
#include "core/ExcelWrite.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/HKYModel.h"
#include "ml/tree/MLTree.h"
#include "results/AncStatesExport.h"
#include "results/MLAncStateSource.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/ActiveData.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "support/TreeClades.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/ui/AncestorsFrame.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormAncestors.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// Takes its argument by value, so the caller's string keeps its order. The state strings drawn by
// the box may list letters in another order than the fixture: "TA" and "AT" are the same set and
// both become "AT" here. The fixture's own sets are compared as read, so they must already be
// sorted.
std::string Sorted(std::string s) {
  std::sort(s.begin(), s.end());
  return s;
}

// The parsimony reconstruction of tests/data/pars/small.phy on its rooted tree, as an analysis leaves it.
std::unique_ptr<TAnalysisInfo> SmallParsimonyInfo(bool gappedSiteNumbers = false) {
  // The names, the sequences and the tree below are taken from this one alignment, which keeps
  // taxon order the same in the info, the mapped data and the tree list.
  const test::TAlignment a = test::ReadPhylip("small.phy");
  auto info = test::NewResultInfo(dtdoMPInferAncSeq, {ttMP, ttAncState, ttUserTree}, a.NameList());
  info->DataFilename = "small.phy";
  info->MyMappedData = test::NucRows(a.Seqs);
  // The site count is the length of the first row, so the alignment must have at least one
  // sequence and rows of equal length.
  info->NoOfSites = static_cast<int32_t>(a.Seqs[0].size());
  // With gaps, index s stands for site number 2s + 1: indices 0, 1, 2 become sites 1, 3, 5, and
  // 400 sites end at number 799. Without them MySiteIndex stays empty and the tests expect number
  // = index + 1.
  if (gappedSiteNumbers)
    for (int s = 0; s < info->NoOfSites; ++s) info->MySiteIndex.push_back(2 * s + 1);
  auto list = std::make_unique<TTreeList>();
  list->Add(test::ReadPeerTree("small.rooted.tre", a));
  list->OTUNames = a.NameList();
  info->SetMyOriTreeList(std::move(list));
  return info;
}

// phangorn's MPR sets (tests/data/pars/small.anc.txt), by the taxa below each node.
std::map<std::string, std::vector<std::string>> PeerSets() {
  // Each line is a key followed by blank-separated sets, so the vector under a key is indexed by
  // zero-based site: sets["t3,t9"][2] belongs to site 3. Callers use at(), which throws on a key
  // the file lacks instead of inserting an empty vector.
  std::map<std::string, std::vector<std::string>> sets;
  std::istringstream in(test::ReadText("small.anc.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::string key, s;
    row >> key;
    while (row >> s) sets[key].push_back(s);
  }
  return sets;
}

// The taxa below a node of the box, sorted and joined as the fixture keys them.
std::string KeyOf(TTreeBox& box, int node) {
  std::vector<std::string> names;
  // The lambda calls itself, so it is held in a std::function captured by reference; an auto
  // lambda could not name itself. A first descendant of 0 marks a taxon and ends the descent.
  std::function<void(int)> walk = [&](int v) {
    int d1 = 0, d2 = 0;
    box.GetDesIndices(v, d1, d2);
    if (d1 == 0) {
      names.push_back(box.GetOTUName(v));
      return;
    }
    walk(d1);
    walk(d2);
  };
  walk(node);
  // The order is that of strings, not numbers: t10 sorts before t3, so taxa 3, 9 and 10 give
  // "t10,t3,t9". A key written by hand in a test must follow the same order or it matches no node.
  std::sort(names.begin(), names.end());
  std::string key;
  for (const auto& n : names) key += (key.empty() ? "" : ",") + n;
  return key;
}

// Gives each test an empty temporary folder and stands in for the two places where an export
// leaves the program, the save prompt and the text editor. A test sets Kind, triggers an export
// from the menu, then looks at Proposed, Written or Opened. Both hooks are global and capture
// this, so TearDown must put the previous ones back before the fixture dies.
class TreeViewFormAncestorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RecordingUI().Clear();
    // Exports are named after the active data file; a file left open by an earlier test would rename them.
    ActiveData().SetDataFileName("");
    Dir = test::MakeTempDir("ancestors");
    // The replacement editor records the caption and lines and reports success without opening a
    // window. The factory it displaces is kept for TearDown.
    FEditor =
        RegisterStringListEditorFactory([this](const TStringList& lines, const std::string& caption, bool) {
          Opened.push_back({caption, lines});
          return true;
        });
    // The prompt receives the proposed name by reference, records it, then turns it into a full
    // path in Dir with the extension of Kind: "small-changes-list" becomes Dir/small-changes-list
    // plus that extension. Kind is read when the prompt runs, so a test can change it between two
    // exports.
    FPrompt = SetWriteOutputPrompt([this](std::string& fileName, bool, TExportType) {
      Proposed.push_back(fileName);
      fileName = (Dir / (fileName + SaveKindExtension(Kind))).string();
      Written = fileName;
      return Kind;
    });
    // Taken last, after the set-up calls, so that windows already open at this point are not
    // mistaken for one the test opens.
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    SetWriteOutputPrompt(FPrompt);
    RegisterStringListEditorFactory(FEditor);
    // Session test mode covers the closing of the windows only and is switched off again straight
    // after the loop.
    SetSessionTestMode(true);
    // The list is a copy, so closing windows does not disturb the loop. It reaches every tree
    // window, including those a test made with a bare new and never closed.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->close();
    SetSessionTestMode(false);
    // Windows deleted on close are only marked for deletion, and no event loop runs here to carry
    // it out. Sending the deferred deletes now destroys them before the next test takes its
    // snapshot of top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Finds the tree window that appeared since the last snapshot, then renews the snapshot, so a
  // second call returns only a window opened after the first. It gives null if none appeared and
  // the last one met if there are several, hence the null check in the tests.
  TTreeViewForm* Opened_() {
    TTreeViewForm* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !Before.contains(w)) found = t;
    Before = QApplication::topLevelWidgets();
    // The tests reach straight into AncestorsFrame and its buttons, so the side toolbar is built
    // here if the window has not done it yet.
    if (found && !found->SideToolbar().Built()) found->SideToolbar().TreesLoaded();
    return found;
  }
  TTreeViewForm* OpenParsimony(bool gapped = false) {
    // The answer has to be queued before the tree is shown, because the question is asked while
    // ShowParsimonyTree runs.
    RecordingUI().QueueAnswer(mrNo);  // no branch lengths
    ShowParsimonyTree(SmallParsimonyInfo(gapped));
    return Opened_();
  }
  // Keeps only messages and errors from the log, so questions and input prompts do not count. The
  // log grows until RecordingUI().Clear(), which is why tests clear it before an action whose
  // exact messages they compare.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& s : RecordingUI().Log())
      if (s.Kind == "message" || s.Kind == "error") out.push_back(s.Text);
    return out;
  }
  // Runs a python snippet over the written file; its stdout.
  std::string Python(const std::string& code) {
    // The snippet finds the path in sys.argv[1], since "-c" itself takes argv[0]. Written is
    // whatever the latest prompt set, so this must follow the export it is meant to read. The
    // checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
    QProcess p;
    p.start("/usr/bin/python3", {"-c", QString::fromStdString(code), QString::fromStdString(Written)});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
  }
  fs::path Dir;
  // The export type the prompt answers with. It stays in force until a test assigns another.
  TExportType Kind = EXXlsxSave;
  // Full path given out by the latest prompt. It is set before the export writes anything, so it
  // can name a file that does not exist.
  std::string Written;
  // Names as the program proposed them, before the prompt added the folder and extension.
  std::vector<std::string> Proposed;
  std::vector<std::pair<std::string, TStringList>> Opened;
  TStringListEditorFactory FEditor;
  TWriteOutputPrompt FPrompt;
  // Top-level widgets already known, so that Opened_() can tell a new window from an older one.
  QList<QWidget*> Before;
};

// Show all, hide ambiguous and extended codes, chosen on the ancestors panel, draw at every node and site
// the peer's MPR sets, their unambiguous letters and their IUPAC letters.
TEST_F(TreeViewFormAncestorsTest, ParsimonyStatesAtEveryNodeAreThePeersSets) {
  TTreeViewForm* w = OpenParsimony();
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  TAncestorsFrame* fr = w->SideToolbar().AncestorsFrame;
  ASSERT_TRUE(box.GetShowCharState()) << "the analysis opens with all states shown";
  EXPECT_TRUE(w->Action("ActionAncStateShowAll")->isChecked());
  EXPECT_FALSE(w->Action("ActionAncStateShowMost")->isEnabled()) << "parsimony has no most probable state";
  EXPECT_TRUE(w->Action("ActionAncStateExtended")->isEnabled());
  const auto peer = PeerSets();
  // The box numbers nodes from 1: taxa are 1 to n and ancestors n + 1 to GetNoOfNodes(). The loops
  // over ancestors in these tests rest on that.
  const int n = box.NoOfOTUs();
  std::map<int, std::string> keys;
  // The keys depend on the tree alone, so they are worked out once and reused for 400 sites in
  // three modes.
  for (int v = n + 1; v <= box.GetNoOfNodes(); ++v) keys[v] = KeyOf(box, v);
  // An ASSERT inside the lambda leaves only the lambda; the test then goes on with the next mode,
  // and the trace tells which mode failed.
  auto check = [&](const char* mode) {
    SCOPED_TRACE(mode);
    for (int site = 0; site < 400; ++site) {
      for (const auto& [v, key] : keys) {
        ASSERT_TRUE(peer.count(key)) << key;
        const std::string& set = peer.at(key)[static_cast<size_t>(site)];
        const std::string shown = box.GetAncState(box.AncStateProc(), v, site);
        // For a peer set "AG", "all" expects both letters in either order, "hide" expects an empty
        // string, and "extended" only checks that one character is drawn. For a set "G" all three
        // modes are satisfied by "G".
        if (std::string(mode) == "all")
          ASSERT_EQ(Sorted(shown), set) << key << " site " << site + 1;
        else if (std::string(mode) == "hide")
          ASSERT_EQ(shown, set.size() == 1 ? set : "") << key << " site " << site + 1;
        else
          ASSERT_EQ(shown.size(), 1u) << key;
      }
    }
  };
  check("all");
  QTest::mouseClick(fr->AncHideAmbiguousRadioBtn, Qt::LeftButton);
  EXPECT_TRUE(w->Action("ActionAncStateHideAmbiguous")->isChecked());
  EXPECT_EQ(w->Ancestors().AncStateModeName(), "Hide Ambiguous");
  check("hide");
  // Hide Ambiguous is still on from the step before; going back to Show All first makes the
  // extended codes apply to the full sets.
  QTest::mouseClick(fr->AncShowAllRadioBtn, Qt::LeftButton);
  QTest::mouseClick(fr->AncExtendedCharsCheckBx, Qt::LeftButton);
  EXPECT_TRUE(w->Action("ActionAncStateExtended")->isChecked());
  check("extended");
  // The fixture's first ancestor with "AT" reads W with IUPAC codes.
  for (const auto& [v, key] : keys)
    for (int site = 0; site < 400; ++site)
      if (peer.at(key)[static_cast<size_t>(site)] == "AT") {
        EXPECT_EQ(box.GetAncState(box.AncStateProc(), v, site), "W");
        // Ends the inner loop only, so each ancestor is checked at its own first site with "AT",
        // and ancestors without such a site are passed over.
        site = 400;
      }
  QTest::mouseClick(fr->AncShowNoneRadioBtn, Qt::LeftButton);
  EXPECT_FALSE(box.GetShowCharState());
  EXPECT_FALSE(w->Action("ActionActStateExportCurrentSite")->isEnabled());
}

// A saved session carries the parsimony sequences: the reopened window rebuilds the parsimony computer,
// shows the same sets at every node and site, and writes the same file again.
TEST_F(TreeViewFormAncestorsTest, ParsimonyStatesComeBackWithTheSession) {
  TTreeViewForm* w = OpenParsimony();
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  ASSERT_TRUE(box.GetShowCharState());
  // Keyed by the taxa below a node rather than its number, so the comparison holds even if the
  // reopened window numbers its ancestors differently.
  std::map<std::string, std::vector<std::string>> before;
  for (int v = box.NoOfOTUs() + 1; v <= box.GetNoOfNodes(); ++v)
    for (int site = 0; site < 400; ++site)
      before[KeyOf(box, v)].push_back(box.GetAncState(box.AncStateProc(), v, site));
  const std::string file = (Dir / "mp.ktsx").string(), again = (Dir / "mp2.ktsx").string();
  std::string error;
  ASSERT_TRUE(w->SaveSession(file, error)) << error;

  // The window has no parent and no owner here; the loop in TearDown finds it among the top-level
  // widgets and closes it.
  auto* r = new TTreeViewForm(nullptr, false, true);
  r->show();
  ASSERT_TRUE(r->LoadSession(file)) << (Messages().empty() ? "" : Messages().back());
  TTreeBox& rb = r->OriTreeBox();
  // Site indices count from 0, so 400 sites end at 399.
  EXPECT_EQ(rb.MaxSiteIndex(), 399);
  EXPECT_TRUE(r->Action("ActionAncStateShowAll")->isEnabled());
  EXPECT_TRUE(rb.GetShowCharState()) << "an ancestral analysis reopens with its states shown";
  ASSERT_TRUE(rb.AncStateProc());
  for (int v = rb.NoOfOTUs() + 1; v <= rb.GetNoOfNodes(); ++v) {
    const std::string key = KeyOf(rb, v);
    // Without this check, before[key] would insert an empty vector for an unknown key, and the
    // indexing below would read past its end.
    ASSERT_TRUE(before.count(key)) << key;
    for (int site = 0; site < 400; ++site)
      ASSERT_EQ(rb.GetAncState(rb.AncStateProc(), v, site), before[key][static_cast<size_t>(site)])
          << key << " site " << site + 1;
  }
  r->resize(1100, 700);
  test::SaveScreenshot(r, "mp_session_reopened");
  // Written again by the reopened window, read and written once more: the same bytes.
  ASSERT_TRUE(r->SaveSession(again, error)) << error;
  auto* r2 = new TTreeViewForm(nullptr, false, true);
  r2->show();
  ASSERT_TRUE(r2->LoadSession(again));
  EXPECT_EQ(r2->OriTreeBox().MaxSiteIndex(), 399);
  const std::string third = (Dir / "mp3.ktsx").string();
  ASSERT_TRUE(r2->SaveSession(third, error)) << error;
  // Both files are opened in binary mode so that no line-end translation can hide or create a
  // difference.
  std::ifstream a(again, std::ios::binary), b(third, std::ios::binary);
  const std::string second((std::istreambuf_iterator<char>(a)), {}),
      last((std::istreambuf_iterator<char>(b)), {});
  EXPECT_EQ(second.size(), last.size());
  // Compared inside EXPECT_TRUE so that a failure does not print two whole session files; the size
  // check above already gives a first hint.
  EXPECT_TRUE(second == last);
}

// The panel's change buttons step along the focused branch as the peer's sets change, keep the site when
// no change is left, and refuse the root; a site number the list lacks moves one site towards it.
TEST_F(TreeViewFormAncestorsTest, ChangeButtonsStepAlongTheFocusedBranch) {
  // The gapped numbering makes index and site number differ everywhere but at the first site, so
  // mixing them up in the panel would show.
  TTreeViewForm* w = OpenParsimony(true);
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  TTreeViewFormSideToolbar& side = w->SideToolbar();
  TAncestorsFrame* fr = side.AncestorsFrame;
  const auto peer = PeerSets();
  // The ancestor of t3 and t9 under the one of t3, t9, t10 and t11.
  int node = 0;
  for (int v = box.NoOfOTUs() + 1; v <= box.GetNoOfNodes(); ++v)
    if (KeyOf(box, v) == "t3,t9") node = v;
  ASSERT_GT(node, 0);
  const auto& mine = peer.at("t3,t9");
  const auto& up = peer.at(KeyOf(box, box.GetAncestorIndex(node)));
  // Zero-based sites where the node's set differs from its parent's. These are the stops the Next
  // and Prev buttons are expected to make, in rising order.
  std::vector<int> changes;
  for (int s = 0; s < 400; ++s)
    if (mine[static_cast<size_t>(s)] != up[static_cast<size_t>(s)]) changes.push_back(s);
  // Three changes leave at least two stops even when one lies at index 0, so changes[size - 2]
  // further down is a site the buttons can step back to.
  ASSERT_GE(changes.size(), 3u);
  box.FocusOnNode(node);
  int shown = 0;
  for (int c : changes) {
    // The window starts at index 0 and Next looks only beyond the current site, so a change at
    // index 0 is never a stop.
    if (c == 0) continue;
    QTest::mouseClick(fr->NextChangeBtn, Qt::LeftButton);
    ASSERT_EQ(box.SiteIndex(), c);
    shown = c;
  }
  EXPECT_EQ(fr->SiteIndex(), shown);
  // The spin box holds site numbers and the box holds indices: index 10 would show as 21.
  EXPECT_EQ(fr->AncSiteNumSpinEdit->value(), 2 * shown + 1) << "the panel shows the site's number";
  EXPECT_EQ(side.CommonlyUsedToolsFrame->AncestorsSiteSpinEdit->value(), 2 * shown + 1);
  // Empties the log so that the comparison below sees just the message from this one click.
  RecordingUI().Clear();
  QTest::mouseClick(fr->NextChangeBtn, Qt::LeftButton);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"No more ancestral state changes for the selected branch were found"});
  EXPECT_EQ(box.SiteIndex(), shown) << "the site stays";
  QTest::mouseClick(fr->PrevChangeBtn, Qt::LeftButton);
  EXPECT_EQ(box.SiteIndex(), changes[changes.size() - 2]);

  // Typing 4 at site 3 (index 1): 4 is no analysed site, so the next one, 5, is shown.
  fr->AncSiteNumSpinEdit->setValue(3);
  // Number 3 is in the list at index 1, since 2 * 1 + 1 = 3.
  EXPECT_EQ(box.SiteIndex(), 1);
  fr->AncSiteNumSpinEdit->setValue(4);
  EXPECT_EQ(box.SiteIndex(), 2);
  EXPECT_EQ(fr->AncSiteNumSpinEdit->value(), 5);

  RecordingUI().Clear();
  box.FocusOnRoot();
  QTest::mouseClick(fr->NextChangeBtn, Qt::LeftButton);
  ASSERT_EQ(Messages().size(), 1u);
  // rfind with position 0 can match only at the start, so this checks the opening sentence and
  // leaves the rest of the message free.
  EXPECT_EQ(Messages()[0].rfind("Ancestral states are not computed for the root node.", 0), 0u);
  EXPECT_EQ(box.SiteIndex(), 2);
  side.ExpandFrame(fr);
  test::SaveScreenshot(w, "parsimony_states_at_a_site");
  test::SaveScreenshot(fr, "ancestors_frame");
}

// The navigator's edge cases on a branch of the fixture: the last site has no next change, the first no
// previous one, and from the second site only the first is tested.
TEST_F(TreeViewFormAncestorsTest, NavigatorEdgesThroughTheWindow) {
  TTreeViewForm* w = OpenParsimony();
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  TAncestorsFrame* fr = w->SideToolbar().AncestorsFrame;
  const auto peer = PeerSets();
  int node = 0;
  for (int v = box.NoOfOTUs() + 1; v <= box.GetNoOfNodes(); ++v)
    if (KeyOf(box, v) == "t10,t11") node = v;
  ASSERT_GT(node, 0);
  const auto& mine = peer.at("t10,t11");
  const auto& up = peer.at(KeyOf(box, box.GetAncestorIndex(node)));
  box.FocusOnNode(node);
  TTreeViewFormAncestors& anc = w->Ancestors();
  // Site numbers are not gapped in this test, so 400 is the last site, index 399, and 1 is the
  // first.
  fr->AncSiteNumSpinEdit->setValue(400);
  EXPECT_EQ(anc.FindNextAncStateChange(), -1);
  fr->AncSiteNumSpinEdit->setValue(1);
  EXPECT_EQ(anc.FindPreviousAncStateChange(), -1);
  fr->AncSiteNumSpinEdit->setValue(2);
  // The finder answers with a site number, not an index: a change at index 0 is returned as 1, and
  // -1 means there is none. The expected value is taken from the peer's sets, so the check holds
  // whichever case the fixture has.
  EXPECT_EQ(anc.FindPreviousAncStateChange(), mine[0] != up[0] ? 1 : -1);
}

// In developer mode the site box writes a trace line for a click, a key and leaving it; entering writes none,
// and outside developer mode nothing is written.
TEST_F(TreeViewFormAncestorsTest, SiteBoxTracesToTheDeveloperConsole) {
  TTreeViewForm* w = OpenParsimony();
  ASSERT_NE(w, nullptr);
  TAncestorsFrame* fr = w->SideToolbar().AncestorsFrame;
  ASSERT_NE(fr, nullptr);
  // In a collapsed frame the spin box is hidden and could not take the focus the test needs.
  if (!fr->IsExpanded()) fr->ToggleCollapsed();
  w->activateWindow();
  // Focus events reach a widget only in the active window, and the exit line depends on one.
  QApplication::setActiveWindow(w);
  QSpinBox* box = fr->AncSiteNumSpinEdit;
  // Gives an empty string while no console exists, so the comparison outside developer mode works
  // whether or not an earlier test created one.
  auto lines = [] {
    return DeveloperConsole() ? DeveloperConsole()->Memo1()->toPlainText().toStdString() : std::string();
  };
  // One pass of click, key and leaving. The click goes to the line edit inside the spin box, as a
  // user's would; moving the focus to the Prev button is what makes the box lose it. setFocus is
  // the silent entering step.
  auto drive = [&] {
    QTest::mouseClick(box->findChild<QLineEdit*>(), Qt::LeftButton);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    fr->PrevChangeBtn->setFocus();
    QCoreApplication::processEvents();
  };
  const bool wasDeveloper = IsDeveloper();
  SetIsDeveloper(false);
  const std::string before = lines();
  drive();
  EXPECT_EQ(lines(), before) << "no console outside developer mode";
  SetIsDeveloper(true);
  if (DeveloperConsole()) DeveloperConsole()->Memo1()->clear();
  drive();
  // The earlier mode is put back before the result is checked. The three expected lines match the
  // three traced actions in the order drive performs them.
  SetIsDeveloper(wasDeveloper);
  EXPECT_EQ(lines(), "spin edit click\nspin edit key down\nspin edit exit");
  if (DeveloperConsole()) DeveloperConsole()->hide();
}

// The current-site table and the changes list read back as workbooks (cells and fills) and as text.
TEST_F(TreeViewFormAncestorsTest, ParsimonyExportsReadBack) {
  TTreeViewForm* w = OpenParsimony();
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  // Site 3 is index 2 here, which is why the peer's sets are read at [2] in the checks below.
  w->SideToolbar().AncestorsFrame->AncSiteNumSpinEdit->setValue(3);
  ASSERT_EQ(box.SiteIndex(), 2);
  const auto peer = PeerSets();

  Kind = EXXlsxSave;
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Current Site Ancestors"});
  EXPECT_EQ(Proposed.back(), "small-site(3)-ancestral-states");
  // Prints the sheet's title, then one line per row: the first four cells joined by "|", then "#"
  // and the fill of the first cell or "none".
  const std::string cells = Python(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "print(ws.title)\n"
      "for row in ws.iter_rows():\n"
      "    print('|'.join('' if c.value is None else str(c.value) for c in row[:4]) + '#' + "
      "(row[0].fill.fgColor.rgb if row[0].fill and row[0].fill.fill_type else 'none'))\n");
  std::istringstream lines(cells);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Ancestral States");
  std::getline(lines, line);
  EXPECT_EQ(line.substr(0, line.find('|')), "Character States for Inferred Ancestral Sequences at Site #3");
  std::getline(lines, line);
  EXPECT_EQ(line.substr(0, line.find('#')), "Parent Node|Child Node 1|Child Node 2|State");
  // Skips the row between the column heads and the first ancestor.
  std::getline(lines, line);
  int rows = 0;
  while (std::getline(lines, line)) {
    const int v = std::stoi(line.substr(0, line.find('|')));
    // Cuts out the text between the last "|" and the "#". In "14|3|9|AG#none" the bar is at 6 and
    // the hash at 9, so 9 - 6 - 1 = 2 characters are taken: "AG".
    const std::string state = line.substr(line.rfind('|') + 1, line.find('#') - line.rfind('|') - 1);
    EXPECT_EQ(Sorted(state), peer.at(KeyOf(box, v))[2]) << line;
    const std::string fill = line.substr(line.find('#') + 1);
    // Rows of odd-numbered nodes are shaded. openpyxl gives the colour with two leading alpha
    // digits, so only the last six are compared.
    if (v % 2 == 1) EXPECT_EQ(fill.substr(fill.size() - 6), "EBE5C3") << line;
    ++rows;
  }
  // A rooted binary tree of n taxa has n - 1 ancestors, n - 2 without the root: 10 rows for 12
  // taxa.
  EXPECT_EQ(rows, box.NoOfOTUs() - 2) << "every ancestor but the root";

  Kind = EXTextSave;
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Current Site Ancestors"});
  std::ifstream text(Written);
  std::vector<std::string> t;
  for (std::string l; std::getline(text, l);) t.push_back(l);
  // Three lines come before the table, so ancestor row k is t[3 + k]; this check keeps the loop
  // below within the vector.
  ASSERT_GE(t.size(), 3u + box.NoOfOTUs() - 2);
  EXPECT_EQ(t[0], "Character States for Inferred Ancestral Sequences at Site #3");
  for (int k = 0; k < box.NoOfOTUs() - 2; ++k) {
    const std::string& row = t[3 + static_cast<size_t>(k)];
    // The node number stands in the first ten characters, and stoi skips the blanks in front of
    // it. The state is whatever follows the last blank of the row.
    const int v = std::stoi(row.substr(0, 10));
    EXPECT_EQ(Sorted(row.substr(row.rfind(' ') + 1)), peer.at(KeyOf(box, v))[2]) << row;
  }

  Kind = EXXlsxSave;
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Changes List"});
  EXPECT_EQ(Proposed.back(), "small-changes-list");
  // The branch columns are headed by the shown tree's taxa, all but t1 beside the root.
  const std::string sheet = Python(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "heads = [c.value for c in list(ws.iter_rows())[3] if isinstance(c.value, str) and "
      "c.value.startswith('t')]\n"
      "print(len(heads), ws.max_row > 6)\n");
  EXPECT_EQ(sheet, "11 True\n");
  Kind = EXTextSave;
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Changes List"});
  EXPECT_GT(fs::file_size(Written), 100u);
  // gtest evaluates the streamed text only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// The changes list names, at every site and inner branch where the peer's MPR sets differ, the ancestor's
// set and the node's, and nothing where they agree; the workbook's and the text's site rows are the same.
TEST_F(TreeViewFormAncestorsTest, ParsimonyChangesListIsThePeersChanges) {
  TTreeViewForm* w = OpenParsimony();
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  const auto peer = PeerSets();
  // Declared before tree and kept to the end of the test, because the pointer returned may refer
  // to a tree held in copy.
  std::unique_ptr<TTreeData> copy;
  const TTreeData* tree = box.GetCurrentTree(copy);
  ASSERT_NE(tree, nullptr);
  const TStringList names = box.GetOTUNames();
  const int n = tree->NoOfOTUs();
  // This tree counts from 0: taxa are 0 to n - 1 and ancestors n to 2n - 2, where GetNode(k) is
  // ancestor n + k. For 12 taxa that makes 23 entries, ancestors from 12 to 22. The root is
  // nobody's descendant and keeps -1.
  std::vector<int> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int k = 0; k < n - 1; ++k)
    parent[static_cast<size_t>(tree->GetNode(k).des1)] = parent[static_cast<size_t>(tree->GetNode(k).des2)] =
        n + k;

  Kind = EXXlsxSave;
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Changes List"});
  // The first line printed holds the column heads without the site column. Each data row follows
  // with its site number first, rows without an integer there being skipped. The last line gathers
  // the fill colours of all cells that hold text.
  const std::string sheet = Python(
      "import sys, openpyxl\n"
      "rows = list(openpyxl.load_workbook(sys.argv[1]).active.iter_rows())\n"
      "print('|'.join(str(c.value) for c in rows[3][1:]))\n"
      "fills = set()\n"
      "for r in rows[5:]:\n"
      "    if not isinstance(r[0].value, int): continue\n"
      "    print('|'.join('' if c.value is None else str(c.value) for c in r))\n"
      "    fills |= {c.fill.fgColor.rgb[-6:] for c in r[1:] if c.value}\n"
      "print('fills', sorted(fills))\n");
  std::istringstream in(sheet);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> heads;
  {
    std::stringstream hs(line);
    for (std::string h; std::getline(hs, h, '|');) heads.push_back(h);
  }
  ASSERT_GE(heads.size(), 2u * n - 5) << line;
  // Columns of inner branches: headed by the node's number.
  std::map<size_t, int> inner;
  // The sheet numbers nodes from 1 and the tree from 0, so a head of 14 becomes node 13. Heads
  // that start with a letter are taxa and are left out, as the peer has sets for ancestors only.
  for (size_t c = 0; c < heads.size(); ++c)
    if (!heads[c].empty() && std::isdigit(static_cast<unsigned char>(heads[c][0])))
      inner[c] = std::stoi(heads[c]) - 1;
  ASSERT_GE(inner.size(), static_cast<size_t>(n - 4)) << line;
  std::map<int, std::vector<std::string>> rows;
  std::string fills;
  while (std::getline(in, line)) {
    if (line.rfind("fills", 0) == 0) {
      fills = line;
      break;
    }
    std::vector<std::string> cells;
    std::stringstream cs(line);
    for (std::string c; std::getline(cs, c, '|');) cells.push_back(c);
    // getline yields no cell after a final "|", so a row whose last cell is empty comes out one
    // short. Padding to one site cell plus one per head keeps the index column + 1 within range.
    cells.resize(heads.size() + 1);
    rows[std::stoi(cells[0])] = cells;
  }
  EXPECT_EQ(fills, "fills ['FAFAFA']");
  // The arrow is three UTF-8 bytes between two blanks, so its size is 5, and find and substr below
  // count bytes.
  const std::string arrow = " \xE2\x86\x92 ";
  int changes = 0;
  for (int site = 1; site <= 400; ++site) {
    for (const auto& [column, node] : inner) {
      const std::string& mine = peer.at(test::CladeKey(*tree, node, names))[static_cast<size_t>(site - 1)];
      const std::string& up = peer.at(
          test::CladeKey(*tree, parent[static_cast<size_t>(node)], names))[static_cast<size_t>(site - 1)];
      // A site without a row in the sheet counts as an empty cell, so it passes only where the
      // peer has no change either.
      const std::string cell = rows.count(site) ? rows.at(site)[column + 1] : "";
      if (mine == up) {
        EXPECT_EQ(cell, "") << "site " << site << " node " << node + 1;
        continue;
      }
      ++changes;
      const size_t at = cell.find(arrow);
      ASSERT_NE(at, std::string::npos)
          << "site " << site << " node " << node + 1 << ": " << mine << " " << up;
      // The part before the arrow is the ancestor's set and the part after it the node's. With the
      // ancestor "AG" and the node "G", the cell reads AG, arrow, G.
      EXPECT_EQ(Sorted(cell.substr(0, at)), up) << cell;
      EXPECT_EQ(Sorted(cell.substr(at + arrow.size())), mine) << cell;
    }
  }
  // Makes sure the loop really compared change cells; with hardly any differences in the fixture
  // the checks above would prove little.
  EXPECT_GT(changes, 50);

  Kind = EXTextSave;
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Changes List"});
  std::ifstream text(Written);
  std::vector<int> textSites;
  for (std::string l; std::getline(text, l);)
    if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) textSites.push_back(std::stoi(l));
  // A std::map iterates by rising site number, so the text export must list the same sites in
  // ascending order to be equal.
  std::vector<int> sheetSites;
  for (const auto& [site, cells] : rows) sheetSites.push_back(site);
  EXPECT_EQ(textSites, sheetSites);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// A parsimony tree search's caption is the tree's own until states are drawn, then the ancestral-states
// caption; hiding the states brings the tree's caption back.
TEST_F(TreeViewFormAncestorsTest, StatesShownTakeTheAncestralStatesCaption) {
  auto info = SmallParsimonyInfo();
  // The info is recast as a plain tree search: another operation and a fresh pack holding only
  // ttMP, without ttAncState. The window therefore opens with the states hidden, which the test
  // asserts before it starts.
  info->InitialUsrOperation = dtdoMPTree;
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttMP);
  RecordingUI().QueueAnswer(mrNo);
  ShowParsimonyTree(std::move(info));
  TTreeViewForm* w = Opened_();
  ASSERT_NE(w, nullptr);
  const std::string tree = "Phylogenetic analysis by the Maximum Parsimony method",
                    states = "Inferred ancestral states";
  // Asks the window again at every check, since the caption changes with each menu command.
  auto caption = [w] { return w->CaptionHtml(); };
  ASSERT_FALSE(w->OriTreeBox().GetShowCharState());
  EXPECT_NE(caption().find(tree), std::string::npos);
  test::ClickThrough(w->menuBar(), "Ancestors", {"Show All"});
  ASSERT_TRUE(w->OriTreeBox().GetShowCharState());
  EXPECT_NE(caption().find(states), std::string::npos);
  EXPECT_EQ(caption().find(tree), std::string::npos);
  test::ClickThrough(w->menuBar(), "Ancestors", {"Hide Ambiguous"});
  EXPECT_NE(caption().find(states), std::string::npos);
  test::ClickThrough(w->menuBar(), "Ancestors", {"Hide Ancestral States"});
  EXPECT_NE(caption().find(tree), std::string::npos);
  EXPECT_EQ(caption().find(states), std::string::npos);
}

// The window's own sentence about the states follows the display mode the user picked.
TEST_F(TreeViewFormAncestorsTest, AncStateSentenceFollowsTheChosenMode) {
  const std::filesystem::path tpl = GetPrivateFilePath("Private/Templates/Infer_ancestral_sequences.htm");
  // The template's content is held here while a one-line template replaces it, and is written back
  // before the first ASSERT that could leave the test.
  std::string kept;
  if (std::ifstream in(tpl); in) kept.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::create_directories(tpl.parent_path());
  std::ofstream(tpl) << "<html><body><p>[{TTreeViewForm.AncStateCaption}]</p></body></html>";
  auto info = SmallParsimonyInfo();
  info->InitialUsrOperation = dtdoMPTree;
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttMP);
  RecordingUI().QueueAnswer(mrNo);
  ShowParsimonyTree(std::move(info));
  TTreeViewForm* w = Opened_();
  std::vector<std::string> seen;
  // A plain if, not an ASSERT, so that a missing window still reaches the line that restores the
  // template; the size check on seen then reports the failure.
  if (w) {
    test::ClickThrough(w->menuBar(), "Ancestors", {"Show All"});
    seen.push_back(w->CaptionHtml());
    test::ClickThrough(w->menuBar(), "Ancestors", {"Hide Ambiguous"});
    seen.push_back(w->CaptionHtml());
  }
  std::ofstream(tpl) << kept;
  ASSERT_EQ(seen.size(), 2u);
  // The brackets in the template make an empty sentence visible: with all states shown the
  // placeholder is replaced by nothing and "[]" remains.
  EXPECT_NE(seen[0].find("[]"), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("[Ambiguous states are not shown.]"), std::string::npos) << seen[1];
}

// A right click on a node while states are shown offers the display modes beside the tree's own commands;
// choosing one there moves the ancestors panel with it, and with the states hidden the modes leave the menu.
TEST_F(TreeViewFormAncestorsTest, RightClickOffersTheDisplayModes) {
  TTreeViewForm* w = OpenParsimony();
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  TAncestorsFrame* fr = w->SideToolbar().AncestorsFrame;
  auto* view = static_cast<TTreePictureWidget*>(w->CurrentTreeView());
  QWidget* vp = view->viewport();
  const int node = box.NoOfOTUs() + 3;
  QPoint at;
  // Searches the view pixel by pixel, row by row, for the first point the box maps to the node. A
  // null point doubles as "not found yet", so a hit at (0, 0) would not end the search.
  for (int y = 0; y < vp->height() && at.isNull(); ++y)
    for (int x = 0; x < vp->width() && at.isNull(); ++x)
      if (box.GetNodeAtPoint(x, y) == node) at = QPoint(x, y);
  ASSERT_FALSE(at.isNull());
  auto* popup = w->findChild<QMenu*>(QStringLiteral("TreePopupMenu"));
  QMenu* modes = w->Ancestors().CharStatePopupMenu();
  ASSERT_NE(popup, nullptr);
  QTest::mouseClick(vp, Qt::RightButton, {}, at);
  ASSERT_TRUE(popup->isVisible());
  EXPECT_EQ(box.FocusIndex, node);
  ASSERT_TRUE(popup->actions().contains(modes->menuAction()));
  ASSERT_TRUE(modes->menuAction()->isVisible());
  EXPECT_TRUE(w->Action("ActionAncStateFont")->isEnabled());
  EXPECT_FALSE(w->Action("ActionAncStateShowMost")->isEnabled()) << "parsimony has no most probable state";
  popup->setActiveAction(modes->menuAction());
  // The submenu is opened by hand at the right edge of its entry. The entry's geometry is in the
  // popup's own coordinates and has to be mapped to the screen.
  modes->popup(popup->mapToGlobal(popup->actionGeometry(modes->menuAction()).topRight()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(modes));
  test::SaveScreenshot(popup, "tree_popup_menu");
  test::SaveScreenshot(modes, "char_state_popup_menu");
  QAction* hide = w->Action("ActionAncStateHideAmbiguous");
  // Clicks the middle of the entry instead of triggering the action, so the menu itself is tested
  // too.
  QTest::mouseClick(modes, Qt::LeftButton, {}, modes->actionGeometry(hide).center());
  EXPECT_TRUE(hide->isChecked());
  EXPECT_TRUE(fr->AncHideAmbiguousRadioBtn->isChecked());
  EXPECT_EQ(w->Ancestors().AncStateModeName(), "Hide Ambiguous");
  // Closed explicitly so that the next right click opens the menu anew, with its entries brought
  // up to date.
  popup->hide();

  QTest::mouseClick(vp, Qt::RightButton, {}, at);
  ASSERT_TRUE(popup->isVisible());
  popup->setActiveAction(modes->menuAction());
  modes->popup(popup->mapToGlobal(popup->actionGeometry(modes->menuAction()).topRight()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(modes));
  QAction* none = w->Action("ActionAncStateShowNone");
  QTest::mouseClick(modes, Qt::LeftButton, {}, modes->actionGeometry(none).center());
  EXPECT_FALSE(box.GetShowCharState());
  EXPECT_TRUE(fr->AncShowNoneRadioBtn->isChecked());
  popup->hide();
  QTest::mouseClick(vp, Qt::RightButton, {}, at);
  EXPECT_FALSE(modes->menuAction()->isVisible());
  popup->hide();
}

// The side toolbar's general update brings the ancestors panel back to the box: its site, its change
// buttons, and whether states can be shown at all (not on curved branches).
TEST_F(TreeViewFormAncestorsTest, ToolbarUpdateResyncsTheAncestorsPanel) {
  TTreeViewForm* w = OpenParsimony();
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  TTreeViewFormSideToolbar& side = w->SideToolbar();
  TAncestorsFrame* fr = side.AncestorsFrame;
  EXPECT_TRUE(fr->isEnabled());
  EXPECT_TRUE(fr->NextChangeBtn->isEnabled());
  // Set on the box directly, past the panel, so the panel still shows the earlier site until the
  // toolbar update runs.
  box.SetSiteIndex(7);
  side.UpdateSideToolbar();
  EXPECT_EQ(fr->SiteIndex(), 7);
  EXPECT_EQ(fr->AncSiteNumSpinEdit->value(), 8);
  EXPECT_EQ(side.CommonlyUsedToolsFrame->AncestorsSiteSpinEdit->value(), 8);
  w->Action("ActionCurved")->trigger();
  side.UpdateSideToolbar();
  EXPECT_FALSE(fr->isEnabled());
  w->Action("ActionRectangular")->trigger();
  side.UpdateSideToolbar();
  EXPECT_TRUE(fr->isEnabled());
  QTest::mouseClick(fr->AncShowNoneRadioBtn, Qt::LeftButton);
  side.UpdateSideToolbar();
  EXPECT_FALSE(fr->NextChangeBtn->isEnabled());
  EXPECT_FALSE(fr->PrevChangeBtn->isEnabled());
}

// The predicted living sequence of a parsimony tree, from the Ancestors menu in developer mode: the focused
// taxon's own states site by site (taxon 1 with an ancestor focused), named after the active data file.
TEST_F(TreeViewFormAncestorsTest, PredictedLivingSequenceOfTheFocusedTaxon) {
  TTreeViewForm* w = OpenParsimony();
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  const bool developer = IsDeveloper();
  SetIsDeveloper(true);
  // The destructor restores developer mode and the data file name even when an ASSERT leaves the
  // test early; both are global and would reach later tests.
  struct TRestore {
    bool Developer;
    ~TRestore() {
      SetIsDeveloper(Developer);
      ActiveData().SetDataFileName("");
    }
  } restore{developer};
  const test::TAlignment a = test::ReadPhylip("small.phy");
  // Finds a sequence by taxon name, so the check does not depend on the box keeping the
  // alignment's order. An unknown name is reported with ADD_FAILURE, since an ASSERT cannot return
  // a string.
  auto rowOf = [&](const std::string& name) {
    for (size_t i = 0; i < a.Seqs.size(); ++i)
      if (a.NameList()[i] == name) return a.Seqs[i];
    ADD_FAILURE() << name;
    return std::string();
  };
  auto check = [&](int focus, int taxon) {
    SCOPED_TRACE(focus);
    box.FocusOnNode(focus);
    // EXText sends the result to the text editor hook rather than to a file, so the lines are read
    // from Opened.
    Kind = EXText;
    Opened.clear();
    test::ClickThrough(w->menuBar(), "Ancestors", {"Predict Living Sequence"});
    ASSERT_EQ(Opened.size(), 1u);
    const std::string name = box.GetOTUName(taxon);
    EXPECT_EQ(Opened[0].first, "Living Sequence for " + name);
    const TStringList& t = Opened[0].second;
    ASSERT_EQ(t.Count(), 2 + 400);
    EXPECT_EQ(t[0], "Predicted Living Sequence for " + name);
    EXPECT_EQ(t[1], "Site #   State");
    const std::string row = rowOf(name);
    for (int s = 1; s <= 400; ++s)
      ASSERT_EQ(t[1 + s],
                Format("%8d", s) + " " +
                    std::string(1, static_cast<char>(std::toupper(row[static_cast<size_t>(s - 1)]))));
  };
  check(3, 3);
  check(box.NoOfOTUs() + 2, 1);
  EXPECT_EQ(Proposed.back(), "small-living-seqs");

  // Once a data file is active its name replaces the analysis file's in the proposal, without
  // folder and extension: "primates", where "small" was used before.
  ActiveData().SetDataFileName("/somewhere/primates.kdsx");
  Kind = EXXlsxSave;
  box.FocusOnNode(2);
  test::ClickThrough(w->menuBar(), "Ancestors", {"Predict Living Sequence"});
  EXPECT_EQ(Proposed.back(), "primates-living-seqs");
  EXPECT_EQ(Python("import sys, openpyxl\n"
                   "ws = openpyxl.load_workbook(sys.argv[1])['Results']\n"
                   "print(ws['A1'].value, ws['A2'].value, ws['B2'].value, ws.max_row)\n"),
            "Predicted Living Sequence for " + box.GetOTUName(2) + " Site # State " +
                std::to_string(2 + 400) + "\n");
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// The save dialog's file type: choosing a type makes its extension the default one and takes the extension
// off the name typed; "All files" gives none, so no name ends in ".*".
TEST(AncestorsSaveDialog, FileTypeSetsTheDefaultExtension) {
  QFileDialog dialog;
  // The test looks up the file type box and the name field as child widgets, which only Qt's own
  // dialog has.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  InstallFileTypeHandler(dialog, "Text files (.txt)|*.txt|All files|*.*");
  // The filter text is a list of label and pattern pairs separated by "|"; each pair becomes one
  // Qt filter with the pattern in brackets after the label.
  EXPECT_EQ(dialog.nameFilters(), (QStringList{"Text files (.txt) (*.txt)", "All files (*.*)"}));
  EXPECT_EQ(dialog.defaultSuffix(), "txt");
  dialog.selectFile(QStringLiteral("Ancestral-states-details.txt"));
  dialog.show();
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(types, nullptr);
  ASSERT_NE(name, nullptr);
  QTest::keyClick(types, Qt::Key_Down);
  EXPECT_EQ(types->currentIndex(), 1);
  EXPECT_EQ(dialog.defaultSuffix(), "");
  EXPECT_EQ(name->text(), "Ancestral-states-details");
  QTest::keyClick(types, Qt::Key_Up);
  EXPECT_EQ(dialog.defaultSuffix(), "txt");
  dialog.close();
}

// A likelihood fit of 81 sites with ancestral states: the three likelihood modes and the exports that
// need the analyzer.
class TreeViewFormAncestorsMLTest : public TreeViewFormAncestorsTest {
 protected:
  // Unlike OpenParsimony it queues no answer. The analysis is marked as an ancestral one and
  // ttAncState is added to the pack, so the window opens with the states shown.
  TTreeViewForm* OpenML() {
    auto info = test::MLUserTreeInfo(81);
    info->InitialUsrOperation = dtdoMLInferAncSeq;
    info->MyTreePack->AddType(ttAncState);
    info->DataFilename = "sim12.phy";
    ShowMLTree(std::move(info));
    return Opened_();
  }
};

// The most probable states the window draws, at nodes of the tree as the window roots it, equal IQ-TREE 2's
// reconstruction on the same fixed tree and model (tests/data/mlanc/make_fixture.sh, hkyg).
TEST_F(TreeViewFormAncestorsMLTest, DrawnMostProbableStatesEqualThePeer) {
  // The source of the gamma category rates is global. It is swapped before the model is built so
  // that SetGamma and the likelihood work from the exact rates, and the local struct puts the
  // former one back on every way out.
  const TGammaCategoryRatesSource previous = SetGammaCategoryRatesSource(ExactGammaCategoryRates);
  struct TRestore {
    TGammaCategoryRatesSource P;
    ~TRestore() { SetGammaCategoryRatesSource(P); }
  } restore{previous};
  TStringList names, seqs;
  {
    std::ifstream phy(test::DataPath("ml/sim12.phy"));
    int count = 0, width = 0;
    // The width is read only to move past it; the reading then relies on one name and one sequence
    // per taxon, each free of blanks.
    phy >> count >> width;
    for (std::string name, seq; count-- > 0 && phy >> name >> seq;) {
      names.Add(name);
      // Only the first 120 columns are used, in line with NoOfSites below and the peer's table.
      seqs.Add(seq.substr(0, 120));
    }
  }
  std::ifstream nwk(test::DataPath("ml/sim12.nwk"));
  std::stringstream newick;
  newick << nwk.rdbuf();
  TTreeList user;
  ASSERT_TRUE(user.ImportFromNewick(newick.str(), &names));
  auto model = std::make_unique<THKYModel>(false, 0, 4);
  model->Kappa = 3.2;
  model->SetFreqs(0.31, 0.28, 0.19, 0.22);
  model->SetGamma(0.65);
  // The parameters are given, not estimated; the four frequencies add up to 1. From here on the
  // model is handed over, and later code has to reach it through the analyzer.
  model->ParamsReady = true;
  auto analyzer = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(seqs), user[0].Clone(),
                                                    std::move(model));
  analyzer->MLTree = std::make_unique<TMLTree>(*analyzer->Seqs, *analyzer->InitTree, *analyzer->Model, false);
  analyzer->MLTree->SetNoOfThreads(1);
  analyzer->MLTree->Initialize(false, true);
  auto info = test::NewResultInfo(dtdoMLInferAncSeq, {ttML, ttUserTree, ttAncState}, names);
  info->NoOfSites = 120;
  auto shown = std::make_unique<TTreeData>(names.Count(), true, false, false);
  // The tree is copied out while the analyzer is still held here; further down it moves into the
  // info and the local pointer is empty.
  analyzer->MLTree->GetTreeData(*shown);
  auto list = std::make_unique<TTreeList>();
  list->Add(std::move(shown));
  list->OTUNames = names;
  info->SetMyOriTreeList(std::move(list));
  info->MyMLAnalyzer = MakeOwnedPart(std::move(analyzer));
  ShowMLTree(std::move(info));
  TTreeViewForm* w = Opened_();
  ASSERT_NE(w, nullptr);
  test::ClickThrough(w->menuBar(), "Ancestors", {"Show Most Probable"});
  TTreeBox& box = w->OriTreeBox();
  const int n = box.NoOfOTUs();
  // Each drawn ancestor by the taxa on its three sides, as the fixture keys them.
  std::map<std::string, int> nodeOf;
  std::vector<std::string> all;
  for (int i = 1; i <= n; ++i) all.push_back(box.GetOTUName(i));
  auto below = [&](int v) {
    std::string key = KeyOf(box, v);
    std::set<std::string> s;
    std::stringstream in(key);
    for (std::string x; std::getline(in, x, ',');) s.insert(x);
    return s;
  };
  auto join = [](const std::set<std::string>& s) {
    std::string r;
    for (const auto& x : s) r += (r.empty() ? "" : ",") + x;
    return r;
  };
  for (int v = n + 1; v <= box.GetNoOfNodes(); ++v) {
    int d1 = 0, d2 = 0;
    box.GetDesIndices(v, d1, d2);
    std::set<std::string> rest(all.begin(), all.end());
    for (const auto& x : below(v)) rest.erase(x);
    if (rest.empty()) continue;  // the root
    std::vector<std::string> sides = {join(below(d1)), join(below(d2)), join(rest)};
    std::sort(sides.begin(), sides.end());
    nodeOf[sides[0] + "|" + sides[1] + "|" + sides[2]] = v;
  }
  std::ifstream in(test::DataPath("mlanc/hkyg.state.tsv"));
  int compared = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string sides, state;
    int site = 0;
    row >> sides >> site >> state;
    // Rows for a node the drawn tree does not have are passed over, which could also hide a
    // general mismatch of keys. The count after the loop guards against that by asking for at
    // least 9 * 120 = 1080 compared states.
    if (!nodeOf.count(sides)) continue;  // the node the window's root replaced
    ASSERT_EQ(box.GetAncState(box.AncStateProc(), nodeOf.at(sides), site - 1), state) << sides << " " << site;
    ++compared;
  }
  EXPECT_GE(compared, 9 * 120) << "every drawn ancestor but one beside the root";
}

// Switches the display modes of a likelihood window and compares their state procedures with each
// other at every site: the most probable letter must be part of the full set and equal to the
// confident one where that is given. A saved session then has to show states again.
TEST_F(TreeViewFormAncestorsMLTest, ModesFollowTheAnalyzer) {
  TTreeViewForm* w = OpenML();
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  ASSERT_TRUE(box.GetShowCharState());
  EXPECT_TRUE(w->Action("ActionAncStateShowMost")->isEnabled());
  EXPECT_FALSE(w->Action("ActionAncStateExtended")->isEnabled()) << "no extended codes for likelihood";
  EXPECT_TRUE(w->Action("ActionActStateExportMostProbableSequence")->isEnabled());
  test::ClickThrough(w->menuBar(), "Ancestors", {"Show Most Probable"});
  EXPECT_EQ(w->Ancestors().AncStateModeName(), "Show Most Probable");
  // Keeps the procedure of this mode, so the comparisons below do not depend on which mode is
  // active later.
  const TAncStateProc most = box.AncStateProc();
  test::ClickThrough(w->menuBar(), "Ancestors", {"Show Most Probable"});
  EXPECT_TRUE(w->Action("ActionAncStateShowMost")->isChecked()) << "a second press changes nothing";
  // Every ancestor but the root shows one letter; all states contain it; the confident one is it or empty.
  const int n = box.NoOfOTUs();
  for (int site = 0; site < 81; ++site)
    for (int v = n + 1; v < box.GetNoOfNodes(); ++v) {
      const std::string best = box.GetAncState(most, v, site);
      ASSERT_EQ(best.size(), 1u) << v << " " << site;
      ASSERT_NE(box.GetAncState(w->Ancestors().AncStateAllProc, v, site).find(best), std::string::npos);
      const std::string sure = box.GetAncState(w->Ancestors().AncStateHideAmbiguousProc, v, site);
      ASSERT_TRUE(sure.empty() || sure == best);
    }
  test::SaveScreenshot(w, "likelihood_most_probable");

  // A saved session shows the states again in a new window, through the analyzer it read.
  const std::string file = (Dir / "ml.ktsx").string();
  std::string error;
  ASSERT_TRUE(w->SaveSession(file, error)) << error;
  auto back = std::make_unique<TTreeViewForm>(nullptr, false, true);
  // The window belongs to the unique_ptr; deletion on close would destroy it a second time.
  back->setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_TRUE(back->LoadSession(file));
  TTreeBox& again = back->OriTreeBox();
  ASSERT_TRUE(again.GetShowCharState());
  for (int v = n + 1; v < again.GetNoOfNodes(); ++v)
    EXPECT_EQ(again.GetAncState(back->Ancestors().AncStateMostProbableProc, v, 0).size(), 1u) << v;
}

// Runs each export of the likelihood window in turn and reads the result back. The steps share
// Kind, Opened, Written and the message log, so each sets or clears what it relies on before its
// menu click.
TEST_F(TreeViewFormAncestorsMLTest, ExportsOfTheLikelihoodStates) {
  TTreeViewForm* w = OpenML();
  ASSERT_NE(w, nullptr);
  TTreeBox& box = w->OriTreeBox();
  const int n = box.NoOfOTUs();

  // 81 sites: the second block holds site 81 alone.
  Kind = EXXlsxSave;
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Most Probable Sequences"});
  EXPECT_EQ(Proposed.back(), "sim12-most-probable-seqs");
  // Row 1 is the head of the first block: a label and sites 1 to 80, hence 81 filled cells.
  // Exactly one row has 81 in its second column, the head of the second block.
  const std::string blocks = Python(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "rows = list(ws.iter_rows(values_only=True))\n"
      "print(rows[1][1], rows[1][80], len([c for c in rows[1] if c is not None]))\n"
      "second = [r for r in rows if r and r[1] == 81]\n"
      "print(len(second), rows[2][0])\n");
  EXPECT_EQ(blocks, "1 80 81\n1 1. t01\n");

  // FASTA: "1.5" and "abc" ask again, "0" is taken; Biopython reads one record per node but the root.
  Kind = EXFastaSave;
  RecordingUI().Clear();
  // Queued answers are used up in order, one per prompt, so three logged inputs mean that the
  // first two were turned down and the third accepted.
  RecordingUI().QueueInput("1.5");
  RecordingUI().QueueInput("abc");
  RecordingUI().QueueInput("0");
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Most Probable Sequences"});
  int asked = 0;
  for (const auto& s : RecordingUI().Log()) asked += s.Kind == "input";
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_DOUBLE_EQ(w->Ancestors().ProbabilityCutoff, -1) << "the cut-off is reset";
  const std::string fasta = Python(
      "import sys\nfrom Bio import SeqIO\n"
      "recs = list(SeqIO.parse(sys.argv[1], 'fasta'))\n"
      "print(len(recs), set(len(r.seq) for r in recs))\n");
  // n taxa and n - 1 ancestors make 2n - 1 nodes, or 2n - 2 without the root. The set holds a
  // single length, so every record has all 81 sites.
  EXPECT_EQ(fasta, std::to_string(2 * n - 2) + " {81}\n");
  // Shown rather than saved: an editor tab; Cancel at the prompt keeps every state.
  Kind = EXFasta;
  Opened.clear();
  RecordingUI().QueueInput("", false);
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Most Probable Sequences"});
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].first, "Most Probable Sequences.fas");
  // Points Written at a file saved from the editor's lines, so that Python() reads what was shown.
  Written = (Dir / "shown.fas").string();
  Opened[0].second.SaveToFile(Written);
  EXPECT_EQ(Python("import sys\nfrom Bio import SeqIO\n"
                   "recs = list(SeqIO.parse(sys.argv[1], 'fasta'))\n"
                   "print(len(recs), sum(str(r.seq).count('?') for r in recs))\n"),
            std::to_string(2 * n - 2) + " 0\n");

  // Detailed text: 81 site lines under every ancestor's heading.
  Opened.clear();
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Detailed Text "});
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].first, "Ancestral-states-details.txt");
  // Every ancestor but the root takes three heading lines and 81 site lines: for 12 taxa that
  // would be 10 * 84 = 840.
  EXPECT_EQ(Opened[0].second.Count(), (n - 2) * (3 + 81));
  EXPECT_EQ(Opened[0].second[0], ">Node " + std::to_string(n + 1));

  // The current site as text: probabilities in 12-character cells under the four states.
  Kind = EXText;
  Opened.clear();
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Current Site Ancestors"});
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].first, "site-1-ancestral-states.txt");
  const TStringList& t = Opened[0].second;
  EXPECT_EQ(t[0], "Character State Probabilities for Inferred Ancestral Sequences at Site #1");
  const std::string& head = t[2];
  // Four cells of 12 characters make the last 48 of the head line. Rows of the same length as the
  // head keep the probabilities under their letters.
  EXPECT_EQ(head.substr(head.size() - 48), " A           T           C           G          ");
  for (int k = 0; k < n - 2; ++k) EXPECT_EQ(t[3 + k].size(), head.size()) << t[3 + k];
  EXPECT_TRUE(Messages().empty()) << Messages().front();

  // The selected node's two sheets: XLSX reads back; text refuses before any file is written.
  box.FocusOnNode(n + 2);
  Kind = EXXlsxSave;
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Most Probable Sequence for Selected Node"});
  EXPECT_EQ(Proposed.back(), "sim12node(" + std::to_string(n + 2) + ")-Most-probable-seqs");
  // The horizontal sheet holds the whole sequence in one cell, so the length of B2 is the number
  // of sites.
  EXPECT_EQ(Python("import sys, openpyxl\n"
                   "wb = openpyxl.load_workbook(sys.argv[1])\n"
                   "h = wb['Horizontal']\n"
                   "print(wb.sheetnames, h['A2'].value, len(h['B2'].value))\n"),
            "['Vertical', 'Horizontal'] " + std::to_string(n + 2) + " 81\n");
  Kind = EXTextSave;
  RecordingUI().Clear();
  test::ClickThrough(w->menuBar(), "Ancestors", {"Export Most Probable Sequence for Selected Node"});
  EXPECT_EQ(Messages(), std::vector<std::string>{"Oh no! An error has occurred: not implemented. Text export "
                                                 "requires a separate file for each worksheet"});
  // The prompt has already set Written to the text file's path, so this shows that the refusal
  // came before the file was created.
  EXPECT_FALSE(fs::exists(Written));
}

}  // namespace
}  // namespace kest
