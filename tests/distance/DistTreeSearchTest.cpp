/*
 * Runs a distance tree search on its own thread, with a recording callback in place of the tree
 * builders, then checks what was handed over. TSearch builds the analysis, installs the callback
 * and gives analysis and progress to the search; Run starts the thread and waits for it. The
 * callback moves the analysis into TStarted, where the tests inspect its matrices and bootstrap
 * computer. The starter is shared beyond one object, so TSearch puts the previous one back on
 * destruction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "DistTestSupport.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/TreePack.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "distance/DistTreeSearch.h"
#include "distance/SeqDistBase.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "tree/PartitionList.h"

namespace kest {
namespace {

// The comma operator runs the installation during static initialisation and leaves the constant
// true, so no test has to call it.
const bool kPartsInstalled = (InstallAnalysisInfoParts(), true);

// What the tree builders were handed.
struct TStarted {
  // Kind's default is also a kind the tests expect, so check Calls before relying on Kind or Flag.
  int Calls = 0;
  TDistTreeStart Kind = dtsDistMatrixTree;
  bool Flag = false;
  bool WithProgress = false;
  std::unique_ptr<TAnalysisInfo> Info;
};

// The callback captures this, so an object must stay where it was built until its destructor has
// put the earlier starter back.
struct TSearch {
  TStringList Seqs;
  TStarted Started;
  TDistTreeStarter Previous;
  std::unique_ptr<TDistTreeSearchRun> Thread;
  // Borrowed pointer to the object passed to the search; use it before Run, because the callback's
  // own progress argument is destroyed when the callback returns.
  TRuntimeProgress* Progress = nullptr;

  // texts must hold at least one sequence, and the first one's length stands for the whole
  // alignment; withStarter false installs an empty starter.
  TSearch(TDistTreeDlgOption op, const std::vector<TTreeType>& treeCodes, TDistType model,
          const std::vector<std::string>& texts, bool withStarter = true) {
    auto info = std::make_unique<TAnalysisInfo>();
    info->MyDistPack = std::make_unique<TDistPack>(test::MakePack({model, gdPairwise}));
    info->MyTreePack = std::make_unique<TTreePack>();
    for (TTreeType t : treeCodes) info->MyTreePack->AddType(t);
    info->MyTreePack->BootReps = 100;
    for (const std::string& t : texts) Seqs.Add(EncodeNucleotides(t));
    info->ReplaceSeqStrings(Seqs);
    info->NoOfSeqs = static_cast<int32_t>(texts.size());
    info->NoOfSites = static_cast<int32_t>(texts[0].size());
    auto progress = std::make_unique<TRuntimeProgress>();
    Progress = progress.get();
    info->SetRuntimeProgress(Progress);
    Previous = SetDistTreeStarter(
        withStarter ? TDistTreeStarter([this](TDistTreeStart kind, std::unique_ptr<TAnalysisInfo> i,
                                              std::unique_ptr<TRuntimeProgress> p, bool flag) {
          ++Started.Calls;
          Started.Kind = kind;
          Started.Flag = flag;
          Started.WithProgress = p != nullptr;
          Started.Info = std::move(i);
          return true;
        })
                    : TDistTreeStarter());
    Thread = std::make_unique<TDistTreeSearchRun>(std::move(info), op, std::move(progress));
  }
  ~TSearch() { SetDistTreeStarter(std::move(Previous)); }
  // Waiting for the thread to end lets the tests read Started and the messages without a lock.
  void Run() {
    Thread->Start();
    Thread->WaitFor();
  }
};

std::vector<std::string> FixtureTexts() {
  std::vector<std::string> texts;
  for (const auto& r : test::ReadFasta(test::DataPath("distance/fixture_alignment.fasta").string()))
    texts.push_back(r.Text);
  return texts;
}

TEST(DistTreeSearch, MatrixAndHandOverByOperationAndTreeOptions) {
  struct TCase {
    const char* Name;
    TDistTreeDlgOption Op;
    std::vector<TTreeType> Tree;
    TDistTreeStart Kind;
    bool Flag;
    bool KeepsResultMatrix;
    bool Bootstrap;
  };
  const TCase cases[] = {
      {"NJ tree", dtdoNJTree, {ttNJ}, dtsDistMatrixTree, true, true, false},
      {"NJ bootstrap", dtdoNJTree, {ttNJ, ttBootstrap}, dtsDistBootstrap, false, true, true},
      {"interior-branch test",
       dtdoOLSInteriorBranchTest,
       {ttUserTree, ttCPTest},
       dtsUserTreeDistBootstrap,
       false,
       true,
       true},
      {"user tree lengths", dtdoOLSComputeUserTreeBLens, {ttUserTree}, dtsDistMatrixTree, true, true, false},
      {"placement", dtdoPhyloQ, {ttNJ}, dtsDistMatrixTree, true, false, false},
      {"divergence times", dtdoRizIvozLS, {ttUserTree}, dtsRizIvozLS, true, true, false},
  };
  // ape's K80 distances of the fixture (pairwise deletion), i > j.
  std::map<std::pair<int, int>, double> ape;
  // Keys are zero-based pairs; at() below throws for a pair the table lacks, so a gap in the
  // fixture cannot pass as a zero distance.
  for (const auto& row : test::ReadTable(test::DataPath("distance/dist_dna.txt").string()))
    if (row[0] == "K80" && row[1] == "none" && row[2] == "pairwise")
      ape[{std::stoi(row[3]), std::stoi(row[4])}] = std::stod(row[5]);
  ASSERT_FALSE(ape.empty());
  const std::vector<std::string> texts = FixtureTexts();
  const int n = static_cast<int>(texts.size());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSearch s(c.Op, c.Tree, gdKimura2para, texts);
    s.Run();
    ASSERT_TRUE(s.Thread->Success()) << s.Thread->GetMessagesText();
    ASSERT_EQ(s.Started.Calls, 1);
    EXPECT_EQ(s.Started.Kind, c.Kind);
    EXPECT_EQ(s.Started.Flag, c.Flag);
    EXPECT_TRUE(s.Started.WithProgress);
    EXPECT_EQ(s.Thread->AnalysisInfo(), nullptr) << "the search still points at the info it gave away";
    // The info lives in Started, not in the search, so this reference outlasts the Thread reset
    // below.
    const TAnalysisInfo& info = *s.Started.Info;
    ASSERT_EQ(info.MyOriDistMat.Size(), n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(info.MyOriDistMat[i][i], 0.0);
      for (int j = 0; j < i; ++j) {
        EXPECT_NEAR(info.MyOriDistMat[i][j], ape.at({i, j}), 1e-9) << i << "," << j;
        EXPECT_EQ(info.MyOriDistMat[j][i], info.MyOriDistMat[i][j]);
      }
    }
    EXPECT_EQ(info.MyDistMat.Size(), c.KeepsResultMatrix ? n : 0);
    if (c.KeepsResultMatrix) EXPECT_EQ(info.MyDistMat[n - 1][0], info.MyOriDistMat[n - 1][0]);
    EXPECT_EQ(info.MyDistComputer != nullptr, c.Bootstrap);
    if (!c.Bootstrap) continue;
    ASSERT_EQ(info.MyAuxDistMat.Size(), n);
    // Replicates write to the auxiliary matrix, which leaves the original distances in
    // MyOriDistMat untouched.
    EXPECT_EQ(info.MyDistComputer->D, info.MyAuxDistMat.Get());
    EXPECT_EQ(info.MyDistComputer->FreqTableLength, info.NoOfSites);
    EXPECT_EQ(info.BootFreqTable.size(), static_cast<std::size_t>(info.NoOfSites));
    ASSERT_NE(info.MyBootPartitions, nullptr);
    ASSERT_NE(info.MyOriTreeList, nullptr);
    EXPECT_EQ(info.NoOfReps, 100);
    // The computer the bootstrap gets still reads its sequences after the search thread is gone.
    s.Thread.reset();
    // Overwrite the row checked below, so that only a fresh computation can bring back the
    // expected distance.
    std::fill(info.MyAuxDistMat[n - 1], info.MyAuxDistMat[n - 1] + n, -1.0);
    // Every site drawn once, as a replicate could.
    info.MyDistComputer->FreqTable.assign(info.BootFreqTable.size(), 1);
    // Weight 1 at each site gives the same counts as no weights, so the result must again be ape's
    // distance.
    ASSERT_TRUE(info.MyDistComputer->ComputeDistances());
    EXPECT_NEAR(info.MyAuxDistMat[n - 1][0], ape.at({n - 1, 0}), 1e-9);
  }
}

TEST(DistTreeSearch, FailuresStartNoTree) {
  // More than three quarters of the sites differ: no Jukes-Cantor distance.
  const std::vector<std::string> divergent = {"AAAAAAAA", "CCCCCCCA", "AAAAAAAA"};
  struct TCase {
    const char* Name;
    TDistType Model;
    std::vector<std::string> Texts;
    bool Stop;
    bool Starter;
    std::string Message;  // prefix
    bool Cancelled;
  };
  // In the first case sequences 1 and 2 differ at 7 of 8 sites: p = 0.875 makes 1 - 4p/3 about
  // -0.17, which has no real logarithm.
  const TCase cases[] = {
      {"incalculable", gdJukesCantor, divergent, false, true,
       "distance matrix could not be computed. Error Id is 4508 (", false},
      {"stopped", gdKimura2para, FixtureTexts(), true, true, "computation cancelled by user", true},
      {"no tree builders", gdKimura2para, FixtureTexts(), false, false,
       "the distance tree builders are not available in this build", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSearch s(dtdoNJTree, {ttNJ}, c.Model, c.Texts, c.Starter);
    // Requested before the thread starts, so the outcome does not depend on how far the search
    // gets.
    if (c.Stop) s.Progress->SetStopRequested(true);
    s.Run();
    EXPECT_FALSE(s.Thread->Success());
    EXPECT_EQ(s.Thread->GetMessagesText().rfind(c.Message, 0), 0u) << s.Thread->GetMessagesText();
    EXPECT_EQ(s.Thread->Cancelled(), c.Cancelled);
    EXPECT_EQ(s.Started.Calls, 0);
    // A stopped search has let go of its analysis at once.
    if (c.Cancelled) EXPECT_EQ(s.Thread->AnalysisInfo(), nullptr);
  }
}

}  // namespace
}  // namespace kest
