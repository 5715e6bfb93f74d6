// The tree explorer opened from the main window's menus: a Newick file through the background reader, a
// tree session, and a damaged Newick file through File > Open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/KestMainForm.h"
#include "core/KESTThread.h"
#include "core/TextRoutines.h"
#include "core/ui/QtTestUI.h"
#include "formats/DataFileOpening.h"
#include "shell/SessionTest.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tree_explorer_openers_test {

namespace fs = std::filesystem;
using test::ClickThrough;
using test::RecordingUI;

TTreeViewForm* NewExplorer(const QList<QWidget*>& before) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w)) return t;
  return nullptr;
}

void Choose(const fs::path& file) {
  test::WhenModal<QFileDialog>([file](QFileDialog* d) {
    d->selectFile(QString::fromStdString(file.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
}

std::vector<std::string> Texts() {
  std::vector<std::string> t;
  for (const auto& s : RecordingUI().Log()) t.push_back(s.Kind + ": " + s.Text);
  return t;
}

class TreeExplorerOpeners : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.AnalyzeBtnClick();
    Dir = test::MakeTempDir("explorer_openers");
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    // A file's reader ends through the recording services' queue: its run is let go before the next test,
    // which would otherwise wait for it for ever.
    test::ProcessEventsUntil([] {
      RecordingUI().ProcessQueuedCalls();
      return TKESTThread::FreeOnTerminateCount() == 0;
    });
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::current_path(Cwd);
  }
  // Waits for the explorer the command opens.
  TTreeViewForm* Opened() {
    TTreeViewForm* w = nullptr;
    // The background reader's completion comes through the recording services' queue.
    EXPECT_TRUE(test::ProcessEventsUntil([&] {
      RecordingUI().ProcessQueuedCalls();
      return (w = NewExplorer(Before)) != nullptr;
    })) << ::testing::PrintToString(Texts());
    return w;
  }
  TKestForm Form{QStringList{"kest"}};
  fs::path Dir;
  QList<QWidget*> Before;
  const fs::path Cwd = fs::current_path();
};

TEST_F(TreeExplorerOpeners, DisplayNewickTreesOpensTheFileWithoutTabs) {
  Choose(test::DataPath("tree/corpus/iqtree_ufboot.nwk"));
  ClickThrough(Form.menuBar(), "Analysis", {"User Tree", "Display Newick Trees"});
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("TreeExplorer (iqtree_ufboot.nwk)"));
  EXPECT_EQ(w->TreeTabControl()->count(), 0);
  EXPECT_EQ(w->TreeTabControl()->height(), 3);
  EXPECT_EQ(w->OriTreeBox().NoOfOTUs(), 12);
  // The read list went through the tree-list opener, which names the file in the list's information.
  ASSERT_NE(w->OriTreeBox().GetTreeListInfo(), nullptr);
  EXPECT_EQ(w->OriTreeBox().GetTreeListInfo()->Values("User Tree File"), "iqtree_ufboot.nwk");
}

TEST_F(TreeExplorerOpeners, OpenTreeSessionRestoresTheSavedWindow) {
  const fs::path file = Dir / "boot.ktsx";
  {
    TTreeViewForm source(nullptr, false, true);
    auto trees = std::make_unique<TTreeList>();
    ASSERT_TRUE(trees->ImportFromNewickFile(test::DataPath("tree/corpus/iqtree_ufboot.nwk"), nullptr));
    ASSERT_TRUE(source.ShowTreeList(std::move(trees), false, "t.nwk"));
    ASSERT_TRUE(source.BootTreeBox().ImportFromNewickStandard(
        test::DataPath("treeexplorer/iqtree_results/aln.phy.contree").string(), false));
    source.SetupTreeTabs();
    std::string error;
    ASSERT_TRUE(source.SaveSession(file.string(), error)) << error;
  }
  Before = QApplication::topLevelWidgets();
  Choose(file);
  ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Open Tree Session"});
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("TreeExplorer (boot.ktsx)"));
  ASSERT_EQ(w->TreeTabControl()->count(), 2);
  EXPECT_EQ(w->TreeTabControl()->tabText(1), "Bootstrap Tree");
  EXPECT_EQ(fs::current_path(), Dir) << "the session's folder becomes current";
}

TEST_F(TreeExplorerOpeners, ADamagedNewickFileShowsTheReasonAndNoTree) {
  const fs::path bad = Dir / "bad.nwk";
  std::ofstream(bad) << "((A:1,B:1):1,(C:1,";
  Choose(bad);
  ClickThrough(Form.menuBar(), "File", {"Open A File/Session ..."});
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(test::ProcessEventsUntil([] {
    return RecordingUI().LastText().rfind("Oh no! Failed to import the newick tree: ", 0) == 0;
  })) << RecordingUI().LastText();
  EXPECT_EQ(w->OriTreeBox().NoOfTrees(), 0);
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("TreeExplorer"));
}

}  // namespace tree_explorer_openers_test
}  // namespace kest
