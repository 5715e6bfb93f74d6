// What a reopened session shows of its lengths: the bootstrap consensus's least-squares lengths of a
// distance bootstrap, and the parsimony tree length of a parsimony bootstrap.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "core/DistanceMatrix.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/SessionTest.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/PartitionList.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treebuild/OLSBranchLengths.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/TreeSessionFile.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// A seeded parsimony bootstrap of the 20-taxon fixture, as the search leaves it for the window.
std::unique_ptr<TAnalysisInfo> ParsimonyBootstrapInfo(int reps) {
  const test::TAlignment a = test::ReadPhylip("s20.phy");
  auto info = test::NewResultInfo(dtdoMPTree, {ttMP, ttBootstrap}, a.NameList());
  info->MyMappedData = test::NucRows(a.Seqs);
  info->NoOfSites = static_cast<int32_t>(a.Seqs[0].size());
  info->MyBootReps = reps;
  info->MyBootPartitions = std::make_unique<TPartitionList>(a.NameList().Count(), 0, false);
  auto list = std::make_unique<TTreeList>();
  TBootstrapMPTreeSearchThread thread(list.get(), info->MyMappedData, info->NoOfSites, 8, 2, 50);
  thread.BootPartitions = info->MyBootPartitions.get();
  thread.NoOfReplicates = reps;
  thread.MasterSeed = 20261217;
  thread.SetNoOfInitialTrees(2);
  thread.SetMaxNoOfTrees(1);
  thread.SetSearchLevel(3);
  thread.SetUseTBR(true);
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.Success()) << thread.GetMessagesText();
  info->NoOfReps = reps;
  info->ValidReps = thread.CompletedReplicates();
  list->OTUNames = a.NameList();
  info->SetMyOriTreeList(std::move(list));
  return info;
}

class TreeSessionLengths : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RecordingUI().Clear();
    Before = QApplication::topLevelWidgets();
    Dir = test::MakeTempDir("sessionlengths");
  }
  void TearDown() override {
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TTreeViewForm* Opened() {
    TTreeViewForm* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !Before.contains(w)) found = t;
    Before = QApplication::topLevelWidgets();
    return found;
  }
  TTreeViewForm* Reopen(const std::string& file) {
    auto* r = new TTreeViewForm(nullptr, false, true);
    r->show();
    EXPECT_TRUE(r->LoadSession(file));
    Before = QApplication::topLevelWidgets();
    return r;
  }
  std::string Save(TTreeViewForm& w, const std::string& name) {
    const std::string file = (Dir / name).string();
    std::string error;
    EXPECT_TRUE(w.SaveSession(file, error)) << error;
    return file;
  }
  static TTreeSessionContent Read(const std::string& file) {
    TTreeSessionContent c;
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(ReadTreeSession(in, c, file), TSessionReadResult::Ok);
    return c;
  }
  // Saved by the window, reopened and saved again, reopened and saved once more: the last two the same.
  void ExpectStableBytes(TTreeViewForm& w, const std::string& stem) {
    SCOPED_TRACE(stem);
    const std::string one = Save(w, stem + "1.ktsx");
    TTreeViewForm* r = Reopen(one);
    const std::string two = Save(*r, stem + "2.ktsx");
    TTreeViewForm* r2 = Reopen(two);
    const std::string three = Save(*r2, stem + "3.ktsx");
    const std::string b = test::ReadFileBytes(two), c = test::ReadFileBytes(three);
    EXPECT_EQ(b.size(), c.size());
    EXPECT_TRUE(b == c) << "first difference at "
                        << std::mismatch(b.begin(), b.end(), c.begin(), c.end()).first - b.begin();
  }
  QList<QWidget*> Before;
  fs::path Dir;
};

// A distance bootstrap's session records that its consensus takes least-squares lengths: the reopened
// consensus, drawn to scale, shows the lengths fitted to the stored matrix though the
// file holds none for it.
TEST_F(TreeSessionLengths, DistanceBootstrapConsensusGetsItsLeastSquaresLengthsBack) {
  ShowDistBootstrapTree(test::DistTreeInfo(false, 100));
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  const std::string file = Save(*w, "nj.ktsx");
  {
    const TTreeSessionContent c = Read(file);
    EXPECT_EQ(c.ParsimonyKind, 2);
    ASSERT_TRUE(c.BootHasTrees);
    std::unique_ptr<TTreeData> copy;
    const TTreeData* stored = c.BootBox->GetCurrentTree(copy);
    ASSERT_NE(stored, nullptr);
    EXPECT_LT(stored->SBL(), 1e-12) << "the consensus was never drawn to scale before saving";
  }
  TTreeViewForm* r = Reopen(file);
  TTreeBox& boot = r->BootTreeBox();
  EXPECT_TRUE(static_cast<bool>(boot.BLenFunc));
  QTabBar* tabs = r->TreeTabControl();
  ASSERT_EQ(tabs->count(), 2);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_EQ(r->CurrentTreeBox(), &boot);
  ASSERT_TRUE(boot.ShowTopologyOnly());
  // The window keeps its scaling toggle off on this tab: the box is drawn to scale directly.
  boot.SetShowTopologyOnly(false);
  std::unique_ptr<TTreeData> copy;
  TTreeData* shown = boot.GetCurrentTree(copy);
  ASSERT_NE(shown, nullptr);
  // Fitted here to the analysis's own matrix, as the first window had it.
  const auto source = test::DistTreeInfo(false);
  const int n = shown->NoOfOTUs();
  ASSERT_EQ(source->MyDistMat.Size(), n);
  TDistMatrixGuard d(n, true);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) d[i][j] = source->MyDistMat[i][j];
  TTreeData refit(n, true, false, false);
  refit.Assign(*shown);
  refit.ClearBLens();
  const double ols = static_cast<double>(ComputeOLSBLens(refit, d.Get()));
  EXPECT_GT(shown->SBL(), 0.05);
  EXPECT_NEAR(shown->SBL(), ols, 1e-9);
  EXPECT_TRUE(boot.HasNonZeroBranchLength()) << "the drawn branches carry the lengths";
  r->resize(1100, 700);
  test::SaveScreenshot(r, "nj_bootstrap_session_consensus_lengths");
  ExpectStableBytes(*w, "nj");
  EXPECT_EQ(Read((Dir / "nj3.ktsx").string()).ParsimonyKind, 2);
}

// A parsimony bootstrap reopens with its sequences (not the least-squares mark) and its status line shows
// the shown tree's parsimony length, even when the stored tree value was wrong.
TEST_F(TreeSessionLengths, ParsimonySessionShowsTheTreeLengthItsSequencesGive) {
  RecordingUI().QueueAnswer(mrNo);  // no branch lengths
  ShowParsimonyBootstrapTree(ParsimonyBootstrapInfo(20));
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->ParsimInfo(), nullptr);
  TTreeBox& ori = w->OriTreeBox();
  ASSERT_EQ(w->TreeTabControl()->count(), 2);
  EXPECT_EQ(ori.GetTreeValue(1), 1028) << "the search's length (phangorn's, checked elsewhere)";
  EXPECT_EQ(w->StatusText().toStdString(), "TreeLength = 1028");
  const std::string good = Save(*w, "mp.ktsx");
  ori.SetTreeValue(1, 1000.4);  // a stored value the sequences contradict
  const std::string spoiled = Save(*w, "mp_spoiled.ktsx");
  // Saved on the consensus tab too (no tree value there: the reopened window leaves values alone).
  QTabBar* tabs = w->TreeTabControl();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_EQ(w->CurrentTreeBox(), &w->BootTreeBox());
  const std::string onConsensus = Save(*w, "mp_consensus.ktsx");
  EXPECT_EQ(Read(good).ParsimonyKind, 1);
  EXPECT_EQ(Read(spoiled).OriBox->GetTreeValue(1), 1000.4);
  for (const std::string& file : {good, spoiled}) {
    SCOPED_TRACE(file);
    TTreeViewForm* r = Reopen(file);
    ASSERT_NE(r->ParsimInfo(), nullptr);
    EXPECT_EQ(r->CurrentTreeBox(), &r->OriTreeBox());
    EXPECT_EQ(r->OriTreeBox().GetTreeValue(1), 1028);
    EXPECT_EQ(r->StatusText().toStdString(), "TreeLength = 1028");
    if (file == spoiled) {
      r->resize(1100, 700);
      test::SaveScreenshot(r, "mp_bootstrap_session_reopened");
    }
  }
  TTreeViewForm* rc = Reopen(onConsensus);
  EXPECT_EQ(rc->CurrentTreeBox(), &rc->BootTreeBox());
  EXPECT_EQ(rc->OriTreeBox().GetTreeValue(1), 1000.4) << "only the shown tree's value is recounted";
  ExpectStableBytes(*rc, "mp");
}

}  // namespace
}  // namespace kest
