// The likelihood tree search: the candidates around a centre, the application of a round with its undo,
// the round loop and its workers, the search threads as launchers start them, and the multi-start search.
#include "ml/threads/MLTreeSearchThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "core/KestErrors.h"
#include "core/RandomNumbers.h"
#include "core/RuntimeProgress.h"
#include "ml/MLTreeTestData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/models/TN93Model.h"
#include "ml/threads/BootstrapMLThread.h"
#include "ml/tree/MLTree.h"
#include "tree/RobinsonFouldsMetric.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

using test::ReadMLPhylip;
using test::ReadNewick;
using test::TreeFromNewick;

const TMLSeqData& Sim12() {
  static const TMLSeqData data = ReadMLPhylip("sim12.phy");
  return data;
}

// The simulation tree with t05 moved next to t06: one SPR away from it.
const char* kOneMoveAway =
    "((t06:0.07,t05:0.1):0.21,((t02:0.24,t08:0.21):0.27,t09:0.14):0.26,((((t07:0.26,t11:0.06):0.02,t12:0.11)"
    ":0.03,t10:0.02):0.22,(t04:0.26,(t03:0.08,t01:0.28):0.06):0.07));";

// A caterpillar over the taxa in file order: many rounds away from the simulation tree.
std::string Caterpillar() {
  const TStringList& names = Sim12().Names;
  std::string s = "(" + names[0] + "," + names[1] + ")";
  for (int i = 2; i < names.Count(); ++i) s = "(" + s + "," + names[i] + ")";
  return s + ";";
}

// Over the first sites of the fixture when sites is given.
std::unique_ptr<TMLTreeAnalyzer> MakeAnalyzer(const std::string& newick, int32_t threads = 1,
                                              int32_t level = 1, int32_t sites = 0) {
  const TMLSeqData& data = Sim12();
  auto seqs = std::make_unique<TStringList>(data.Seqs);
  if (sites > 0)
    for (int i = 0; i < seqs->Count(); ++i) (*seqs)[i].resize(static_cast<size_t>(sites));
  auto a = std::make_unique<TMLTreeAnalyzer>(std::move(seqs), TreeFromNewick(newick, data.Names),
                                             std::make_unique<THKYModel>(false, 0, 4));
  a->SetNoOfThreads(threads);
  a->SearchLevel = level;
  return a;
}

std::vector<double> BranchLengths(const TMLTreeAnalyzer& a) {
  TTreeData t(a.NoOfSeqs(), true, false, false);
  a.GetTreeData(t);
  std::vector<double> b;
  for (int i = 0; i <= 2 * a.NoOfSeqs() - 3; ++i) b.push_back(t.GetBLen(i));
  return b;
}

// Robinson-Foulds distance of the two analyzers' trees.
double RF(const TMLTreeAnalyzer& a, const TMLTreeAnalyzer& b) {
  TTreeData x(a.NoOfSeqs(), true, false, false), y(b.NoOfSeqs(), true, false, false);
  a.GetTreeData(x);
  b.GetTreeData(y);
  return TRobinsonFouldsMetric().ComputeDistance(x, y);
}

// The topology and branch lengths as the node table holds them.
std::vector<int32_t> NodeTable(const TMLTreeAnalyzer& a) {
  TTreeData t(a.NoOfSeqs(), true, false, false);
  a.GetTreeData(t);
  std::vector<int32_t> nodes;
  for (int32_t i = 0; i < a.NoOfSeqs() - 1; ++i) {
    nodes.push_back(t.GetNode(i).des1);
    nodes.push_back(t.GetNode(i).des2);
  }
  return nodes;
}

// A search thread over a prepared analyzer, its worker set up and the tree's vectors current, as at the
// start of a round.
struct TRound {
  explicit TRound(const std::string& newick, int32_t level = 1, int32_t threads = 1, int32_t sites = 0)
      : Analyzer(MakeAnalyzer(newick, threads, level, sites)) {
    Analyzer->PrepareInitialTree(false);
    Thread = std::make_unique<TMLTreeSearchThread>(Analyzer.get());
    Thread->Initialize();
    Thread->TMLTreeSearchOnNodeThread::Initialize();
    Thread->PrepareRound();
  }
  TMLTree& Tree() const { return *Analyzer->MLTree; }
  // Every node in turn as the centre, as one round hands them out; the records gather in the SwapList.
  void SearchEveryNode() const {
    for (int32_t i = 0; i <= 2 * Tree().NoOfSeqs - 2; ++i)
      Thread->SearchOnNode(Tree().Node[static_cast<size_t>(i)].get());
  }
  std::unique_ptr<TMLTreeAnalyzer> Analyzer;
  std::unique_ptr<TMLTreeSearchThread> Thread;
};

TEST(MLTreeSearchCandidates, CentresNeedAParentAndAGrandparent) {
  TRound round(ReadNewick("sim12.nwk"), 1);
  TMLTree& tree = round.Tree();
  const int32_t n = tree.NoOfSeqs;
  for (int32_t i = 0; i <= 2 * n - 2; ++i) {
    TMLTreeNode* p = tree.Node[static_cast<size_t>(i)].get();
    p->SearchDone = false;
    const int64_t before = round.Thread->CandidatesEvaluated;
    const bool noneKept = round.Thread->SearchOnNode(p);
    const int64_t scored = round.Thread->CandidatesEvaluated - before;
    const bool centre = p->Anc && p->Anc->Anc;
    SCOPED_TRACE(i);
    EXPECT_EQ(p->SearchDone, centre && noneKept);
    // Nearest-neighbour interchanges: the two across the branch above an internal centre, none elsewhere.
    EXPECT_EQ(scored, centre && !p->IsOTU() ? 2 : 0);
  }
  EXPECT_FALSE(tree.Root->SearchDone);
  EXPECT_FALSE(tree.Root->Des1->SearchDone);
  EXPECT_FALSE(tree.Root->Des2->SearchDone);
}

TEST(MLTreeSearchCandidates, WiderLevelsScoreMoreCandidatesAndFindTheMove) {
  int64_t previous = 0;
  for (int32_t level : {1, 3, 5}) {
    TRound round(kOneMoveAway, level);
    TMLTree& tree = round.Tree();
    bool found = false;
    for (int32_t i = 0; i <= 2 * tree.NoOfSeqs - 2; ++i)
      found = !round.Thread->SearchOnNode(tree.Node[static_cast<size_t>(i)].get()) || found;
    SCOPED_TRACE(level);
    EXPECT_TRUE(found);
    EXPECT_GT(round.Thread->CandidatesEvaluated, previous);
    previous = round.Thread->CandidatesEvaluated;
    for (const auto& swap : round.Thread->SwapList) {
      EXPECT_TRUE(TMLTreeSearchOnNodeThread::IsImprovement(swap->Gain));
      EXPECT_LE(swap->Count, 2 * (level + 1) + 1);
    }
  }
}

// The screen only decides which candidates are scored in full: a kept move has the gain and branch lengths
// that scoring every candidate in full gives it, and none beats that scoring's best of its pruned subtree.
TEST(MLTreeSearchCandidates, ScreenedMovesScoreAsTheFullScoringScoresThem) {
  std::vector<std::unique_ptr<TSwapData>> found[2];
  int64_t full[2] = {0, 0};
  for (int screened = 0; screened < 2; ++screened) {
    TRound round(Caterpillar(), 3);
    round.Thread->FullScoreEveryCandidate = screened == 0;
    round.Thread->Tolerance = round.Tree().Delta;
    round.Thread->MaxRounds = 10;
    round.SearchEveryNode();
    found[screened] = std::move(round.Thread->SwapList);
    full[screened] = round.Thread->CandidatesScoredInFull;
    if (screened == 0) EXPECT_EQ(full[0], round.Thread->CandidatesEvaluated);
  }
  EXPECT_LT(full[1], full[0] / 2);
  ASSERT_FALSE(found[1].empty());
  int same = 0;
  for (const auto& s : found[1]) {
    const TSwapData* ref = nullptr;
    for (const auto& r : found[0])
      if (r->NodeIndex[2] == s->NodeIndex[2]) ref = r.get();
    ASSERT_TRUE(ref) << "pruned " << s->NodeIndex[2];
    EXPECT_GE(ref->Gain, s->Gain);
    if (ref->Kind != s->Kind || ref->NodeIndex != s->NodeIndex) continue;
    ++same;
    EXPECT_EQ(ref->Gain, s->Gain);
    EXPECT_EQ(ref->BLen, s->BLen);
  }
  EXPECT_GT(same, static_cast<int>(found[1].size()) / 2);
}

// Two searches' records, bit for bit: the same moves, gains and lengths in the same order.
void ExpectSameRecords(const std::vector<std::unique_ptr<TSwapData>>& a,
                       const std::vector<std::unique_ptr<TSwapData>>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->NodeIndex, b[i]->NodeIndex);
    EXPECT_EQ(a[i]->Gain, b[i]->Gain);
    EXPECT_EQ(a[i]->BLen, b[i]->BLen);
  }
}

// The screen's scores from the pruned region's vectors, shared by the candidates of one depth and kept from
// depth to depth, choose the candidates that the region's vectors made anew for each candidate, or for each
// depth, choose, and the same records come out.
TEST(MLTreeSearchCandidates, ScreensFromThePrunedRegionAgreeWithRegionsMadeAnew) {
  enum { kKept, kPerDepth, kPerCandidate, kModes };
  for (const std::string& newick : {Caterpillar(), std::string(kOneMoveAway)})
    for (int32_t level : {3, 5}) {
      std::vector<std::unique_ptr<TSwapData>> found[kModes];
      std::vector<Extended> quick[kModes];
      int64_t full[kModes] = {0, 0, 0};
      for (int mode = 0; mode < kModes; ++mode) {
        TRound round(newick, level);
        round.Thread->QuickLog = &quick[mode];
        round.Thread->PrunedRegionPerDepth = mode == kPerDepth;
        round.Thread->QuickFromRegionPerCandidate = mode == kPerCandidate;
        round.Thread->Tolerance = round.Tree().Delta;
        round.Thread->MaxRounds = 10;
        round.SearchEveryNode();
        found[mode] = std::move(round.Thread->SwapList);
        full[mode] = round.Thread->CandidatesScoredInFull;
      }
      ASSERT_FALSE(found[kKept].empty());
      for (int mode : {kPerDepth, kPerCandidate}) {
        SCOPED_TRACE(newick + " level " + std::to_string(level) + " mode " + std::to_string(mode));
        EXPECT_EQ(full[kKept], full[mode]);
        // Made per candidate, the screen starts from the region's value, not from its first probes.
        if (mode == kPerDepth) EXPECT_EQ(quick[kKept], quick[mode]);
        ASSERT_EQ(found[kKept].size(), found[mode].size());
        for (size_t i = 0; i < found[kKept].size(); ++i) {
          EXPECT_EQ(found[kKept][i]->NodeIndex, found[mode][i]->NodeIndex);
          EXPECT_EQ(found[kKept][i]->Kind, found[mode][i]->Kind);
          EXPECT_NEAR(found[kKept][i]->Gain, found[mode][i]->Gain, 1e-6);
        }
      }
    }
}

// The probes' sides kept from candidate to candidate give the screens of sides made anew for every probe,
// bit for bit, also where every branch has one length and so one matrix: a side kept past a change of its
// copy's vectors would be found by the matrix alone there.
TEST(MLTreeSearchCandidates, KeptProbeSidesGiveTheScreensOfSidesMadeAnew) {
  for (const std::string& newick : {Caterpillar(), std::string(kOneMoveAway)})
    for (const bool oneLength : {false, true})
      for (int32_t level : {3, 5}) {
        std::vector<std::unique_ptr<TSwapData>> found[2];
        std::vector<Extended> quick[2];
        for (int kept = 0; kept < 2; ++kept) {
          TRound round(newick, level);
          if (oneLength) {
            TMLTree& tree = round.Tree();
            for (int32_t i = 0; i <= 2 * tree.NoOfSeqs - 2; ++i) {
              TMLTreeNode& v = *tree.Node[static_cast<size_t>(i)];
              v.BLen = 0.05;
              tree.Model->ComputeNodeProbOfChange(v, v.BLen);
            }
            round.Thread->PrepareRound();
          }
          round.Thread->KeepProbeSides = kept == 1;
          round.Thread->QuickLog = &quick[kept];
          round.SearchEveryNode();
          found[kept] = std::move(round.Thread->SwapList);
        }
        SCOPED_TRACE(newick + (oneLength ? " one length" : "") + " level " + std::to_string(level));
        ASSERT_FALSE(quick[0].empty());
        EXPECT_EQ(quick[0], quick[1]);
        ExpectSameRecords(found[0], found[1]);
      }
}

// Region copies that read the tree's vectors in place find the records of copies that hold their own, bit
// for bit, and leave every vector of the tree as it was: a copy that wrote into a lent vector would change
// the tree under the other candidates.
TEST(MLTreeSearchCandidates, CopiesReadingTheTreesVectorsInPlaceFindTheSameAndChangeNothing) {
  auto vectors = [](const TMLTree& tree) {
    std::vector<double> all;
    for (const auto& v : tree.Node)
      if (v)
        for (const TPartialLikelihoods* x : {&v->L0, &v->L1})
          if (!x->IsNil()) {
            const double* first = x->At(0, 0);
            all.insert(all.end(), first, first + (x->Count() + 1) * x->ConfigStride());
            all.insert(all.end(), x->Scale(), x->Scale() + x->Count() + 1);
          }
    return all;
  };
  for (const std::string& newick : {Caterpillar(), std::string(kOneMoveAway)})
    for (int32_t level : {1, 3}) {
      std::vector<std::unique_ptr<TSwapData>> found[2];
      for (const bool lends : {false, true}) {
        TRound round(newick, level);
        round.Thread->LendsTreeVectors = lends;
        round.Thread->TMLTreeSearchOnNodeThread::Initialize();
        const std::vector<double> before = vectors(round.Tree());
        round.SearchEveryNode();
        SCOPED_TRACE(newick + " level " + std::to_string(level) + (lends ? " lent" : ""));
        EXPECT_EQ(vectors(round.Tree()), before);
        found[lends] = std::move(round.Thread->SwapList);
      }
      ASSERT_FALSE(found[0].empty());
      ExpectSameRecords(found[0], found[1]);
    }
}

// The region's copies numbered across all sites screen and record as copies numbered by pattern block, as
// the tree's pool numbers its nodes, bit for bit, on a tree that numbers by block.
TEST(MLTreeSearchCandidates, CopiesNumberedAcrossAllSitesScreenAsCopiesNumberedByBlock) {
  for (const std::string& newick : {Caterpillar(), std::string(kOneMoveAway)}) {
    SCOPED_TRACE(newick);
    std::vector<std::unique_ptr<TSwapData>> found[2];
    std::vector<Extended> quick[2];
    for (int byBlock = 0; byBlock < 2; ++byBlock) {
      TRound round(newick, 3, 3);
      ASSERT_TRUE(round.Tree().NumbersByBlock());
      round.Thread->CopiesByBlock = byBlock == 1;
      round.Thread->QuickLog = &quick[byBlock];
      round.SearchEveryNode();
      found[byBlock] = std::move(round.Thread->SwapList);
    }
    ASSERT_FALSE(quick[0].empty());
    EXPECT_EQ(quick[0], quick[1]);
    ExpectSameRecords(found[0], found[1]);
  }
}

// The swap filter ("Strong": 0.5) leaves out the moves around clades whose parsimony consistency reaches it;
// "None" searches them all, and a filter of 0 nothing.
TEST(MLTreeSearchCandidates, TheSwapFilterLeavesOutCladesOfHighConsistency) {
  std::map<double, size_t> records;
  for (const double filter : {1.000000000001, 0.5, 0.0}) {
    TRound round(kOneMoveAway, 3);
    int32_t high = 0;
    for (int32_t v = round.Tree().NoOfSeqs; v <= 2 * round.Tree().NoOfSeqs - 2; ++v)
      high += round.Tree().Node[static_cast<size_t>(v)]->Stats >= 0.5;
    ASSERT_GT(high, 0) << "the fixture has clades the filter holds";
    round.Thread->SearchFilter = filter;
    round.SearchEveryNode();
    records[filter] = round.Thread->SwapList.size();
  }
  EXPECT_GT(records[1.000000000001], records[0.5]);
  EXPECT_GT(records[0.5], 0u) << "the misplaced clade's moves stay";
  EXPECT_EQ(records[0.0], 0u);
}

TEST(MLTreeSearchCandidates, OnlyGainsAboveTheThresholdCount) {
  const struct {
    Extended Gain;
    bool Kept;
  } rows[] = {{1e-9, false}, {1.0000001e-9, true}, {0, false}, {-3, false}, {0.5, true}};
  for (const auto& row : rows)
    EXPECT_EQ(TMLTreeSearchOnNodeThread::IsImprovement(row.Gain), row.Kept) << row.Gain;
}

TEST(MLTreeSearchCandidates, OneRecordPerPrunedSubtree) {
  struct TRow {
    std::vector<Extended> Gains;  // recorded in this order for the same pruned subtree
    Extended Kept;
    int32_t Kind;  // of the kept record (kinds alternate 1, 2, 1, ...)
  };
  const TRow rows[] = {
      {{1.0, 2.0}, 2.0, 2}, {{2.0, 1.0}, 2.0, 1}, {{1.5, 1.5}, 1.5, 1}, {{1.0, 3.0, 2.0}, 3.0, 2}};
  TRound round(ReadNewick("sim12.nwk"), 1);
  TMLTreeSearchThread& w = *round.Thread;
  TMLTreeNode* p = nullptr;
  for (int32_t i = round.Tree().NoOfSeqs; !p && i <= 2 * round.Tree().NoOfSeqs - 2; ++i) {
    TMLTreeNode* v = round.Tree().Node[static_cast<size_t>(i)].get();
    if (v->Anc && v->Anc->Anc) p = v;
  }
  ASSERT_TRUE(p);
  for (const TRow& row : rows) {
    w.SwapList.clear();
    w.SearchOnNode(p);
    w.SwapList.clear();
    for (size_t i = 0; i < row.Gains.size(); ++i) w.RecordSwap(i % 2 == 0 ? 1 : 2, 5, row.Gains[i]);
    ASSERT_EQ(w.SwapList.size(), 1u);
    EXPECT_EQ(w.SwapList[0]->Gain, row.Kept);
    EXPECT_EQ(w.SwapList[0]->Kind, row.Kind);
    EXPECT_EQ(w.SwapList[0]->NodeIndex[2], p->Sibling()->Index);
  }
}

// The round's records of a search from kOneMoveAway: at least one, the best first.
std::vector<std::unique_ptr<TSwapData>> FoundSwaps(TRound& round) {
  round.SearchEveryNode();
  std::vector<std::unique_ptr<TSwapData>> swaps = std::move(round.Thread->SwapList);
  round.Thread->SwapList.clear();
  std::sort(swaps.begin(), swaps.end(), [](const auto& x, const auto& y) { return x->Gain > y->Gain; });
  return swaps;
}

std::unique_ptr<TSwapData> CopySwap(const TSwapData& s, Extended Gain) {
  auto c = std::make_unique<TSwapData>(s.Count);
  *c = s;
  c->Gain = Gain;
  return c;
}

// The simulation tree with t03 and t04 swapped across the branch next to t01, the longest leaf branch,
// on which the tree is rooted: the interchange that mends it prunes t04 with the root's fixed child.
const char* kSwappedNextToTheRoot =
    "((t06:0.072060,(((t07:0.255743,t11:0.063298):0.024057,t12:0.113719):0.034333,(t05:0.109154,t10:0.015674)"
    ":0.167093):0.218744):0.210351,((t02:0.239650,t08:0.214791):0.272738,t09:0.144618):0.262225,(t03:0."
    "080142,"
    "(t04:0.260852,t01:0.277347):0.058727):0.068326);";

TEST(MLTreeSearchCandidates, TheRootsFixedBranchStaysAtTheRoot) {
  TRound round(kSwappedNextToTheRoot, 1);
  TMLTree& tree = round.Tree();
  TMLTreeNode* fixed = tree.Root->Des1->FixedBLen ? tree.Root->Des1 : tree.Root->Des2;
  ASSERT_TRUE(fixed->FixedBLen);
  ASSERT_FALSE(fixed->IsOTU());
  round.SearchEveryNode();
  const TSwapData* mend = nullptr;
  for (const auto& swap : round.Thread->SwapList)
    if (swap->NodeIndex[1] == fixed->Index && (!mend || swap->Gain > mend->Gain)) mend = swap.get();
  ASSERT_TRUE(mend);
  // The fixed node now carries the centre's branch below the root: that branch is optimised.
  const TMLTreeNode* centre = tree.Node[static_cast<size_t>(mend->NodeIndex[3])].get();
  EXPECT_NE(mend->BLen[1], centre->BLen);
  auto truth = MakeAnalyzer(ReadNewick("sim12.nwk"));
  truth->Initialize();
  truth->Optimize();
  round.Thread->Search();
  EXPECT_EQ(RF(*round.Analyzer, *truth), 0);
  for (int32_t i = 0; i <= 2 * tree.NoOfSeqs - 2; ++i) {
    const TMLTreeNode* v = tree.Node[static_cast<size_t>(i)].get();
    EXPECT_TRUE(!v->FixedBLen || v->Anc == tree.Root) << i;
  }
}

TEST(MLTreeSearchCandidates, ACandidateThatNeedsSeveralPassesIsKept) {
  // A bootstrap replicate and the tree an earlier search stopped on: its best interchange starts 15 units
  // below the tree and ends 1.7 above it after eight branch passes.
  const TMLSeqData data = ReadMLPhylip("../mlboot/replicate1.phy");
  TMLTreeAnalyzer analyzer(std::make_unique<TStringList>(data.Seqs),
                           TreeFromNewick(ReadNewick("../mlboot/replicate1.nwk"), data.Names),
                           std::make_unique<TGTRModel>(false, 0, 4));
  analyzer.SetNoOfThreads(1);
  analyzer.SearchLevel = 1;
  analyzer.PrepareInitialTree(false);
  TMLTreeSearchThread thread(&analyzer);
  thread.Initialize();
  thread.TMLTreeSearchOnNodeThread::Initialize();
  TMLTree& tree = *analyzer.MLTree;
  tree.Precision = 8;
  tree.MaxIter = 5;
  thread.Tolerance = tree.Delta;
  thread.MaxRounds = 10;
  thread.PrepareRound();
  for (int32_t i = 0; i <= 2 * tree.NoOfSeqs - 2; ++i)
    thread.SearchOnNode(tree.Node[static_cast<size_t>(i)].get());
  Extended best = 0;
  for (const auto& swap : thread.SwapList) best = std::max(best, swap->Gain);
  EXPECT_GT(best, 1.0);
  const Extended before = tree.LogLikelihood;
  EXPECT_GT(thread.CollectAndApply(), 0);
  EXPECT_GT(tree.LogLikelihood, before + 1.0);
}

TEST(MLTreeSearchApply, OfTwoRecordsSharingANodeOnlyTheLargerGainApplies) {
  TRound both(kOneMoveAway), alone(kOneMoveAway);
  auto swaps = FoundSwaps(both);
  ASSERT_FALSE(swaps.empty());
  const TSwapData& best = *swaps[0];
  // The same move again with a smaller gain shares every node with the best one.
  both.Thread->SwapList.push_back(CopySwap(best, best.Gain / 2));
  both.Thread->SwapList.push_back(CopySwap(best, best.Gain));
  alone.Thread->SwapList.push_back(CopySwap(best, best.Gain));
  EXPECT_EQ(both.Thread->CollectAndApply(), 1);
  EXPECT_EQ(alone.Thread->CollectAndApply(), 1);
  EXPECT_EQ(NodeTable(*both.Analyzer), NodeTable(*alone.Analyzer));
  EXPECT_EQ(BranchLengths(*both.Analyzer), BranchLengths(*alone.Analyzer));
  EXPECT_EQ(both.Tree().LogLikelihood, alone.Tree().LogLikelihood);
}

TEST(MLTreeSearchApply, ARoundThatLowersTheLikelihoodIsUndoneExactly) {
  TRound round(kOneMoveAway);
  auto swaps = FoundSwaps(round);
  ASSERT_FALSE(swaps.empty());
  TMLTreeAnalyzer before(std::make_unique<TStringList>(), nullptr, nullptr);
  before.Assign(*round.Analyzer);
  const std::vector<double> lengths = BranchLengths(*round.Analyzer);
  const Extended lnL = round.Tree().LogLikelihood;
  // The best move with absurd branch lengths: its joint effect is a loss.
  auto bad = CopySwap(*swaps[0], 100);
  for (int32_t k = 1; k <= bad->Count; ++k) bad->BLen[static_cast<size_t>(k)] = 5.0;
  round.Thread->SwapList.push_back(std::move(bad));
  EXPECT_EQ(round.Thread->CollectAndApply(), 0);
  EXPECT_EQ(RF(*round.Analyzer, before), 0);
  EXPECT_EQ(BranchLengths(*round.Analyzer), lengths);
  EXPECT_EQ(round.Tree().LogLikelihood, lnL);
}

// Two records that each gain but lose together: the round keeps the better one alone, as a round given
// only that one does.
TEST(MLTreeSearchApply, WhenTheRecordsLoseTogetherTheBestOneAloneIsApplied) {
  TRound both(Caterpillar()), alone(Caterpillar());
  auto swaps = FoundSwaps(both);
  ASSERT_FALSE(swaps.empty());
  const TSwapData& best = *swaps[0];
  auto shares = [&](const TSwapData& x) {
    for (int32_t i = 0; i <= x.Count; ++i)
      for (int32_t j = 0; j <= best.Count; ++j)
        if (x.NodeIndex[static_cast<size_t>(i)] == best.NodeIndex[static_cast<size_t>(j)]) return true;
    return false;
  };
  auto other = std::find_if(swaps.begin() + 1, swaps.end(), [&](const auto& x) { return !shares(*x); });
  ASSERT_NE(other, swaps.end());
  auto bad = CopySwap(**other, best.Gain / 2);
  for (int32_t k = 1; k <= bad->Count; ++k) bad->BLen[static_cast<size_t>(k)] = 5.0;
  const Extended before = both.Tree().LogLikelihood;
  both.Thread->SwapList.push_back(std::move(bad));
  both.Thread->SwapList.push_back(CopySwap(best, best.Gain));
  alone.Thread->SwapList.push_back(CopySwap(best, best.Gain));
  EXPECT_EQ(both.Thread->CollectAndApply(), 1);
  EXPECT_EQ(alone.Thread->CollectAndApply(), 1);
  EXPECT_GT(both.Tree().LogLikelihood, before);
  EXPECT_EQ(RF(*both.Analyzer, *alone.Analyzer), 0);
  EXPECT_EQ(BranchLengths(*both.Analyzer), BranchLengths(*alone.Analyzer));
  EXPECT_NEAR(both.Tree().LogLikelihood, alone.Tree().LogLikelihood, 1e-8);
}

// After a round the wider levels search again only around its records, whose reach is a few branches of a
// tree of 50 tips; the interchanges look at every centre again.
TEST(MLTreeSearchRounds, WiderLevelsSearchOnlyNearTheLastRoundsRecordsAgain) {
  const TMLSeqData data = test::ReadMLPhylip("../mlsearch/sim50.phy");
  // The simulation tree with s004 moved from beside s001-s003 to beside s014.
  std::string newick = ReadNewick("../mlsearch/sim50.true.nwk");
  const auto replace = [&newick](const std::string& from, const std::string& to) {
    const size_t at = newick.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    newick.replace(at, from.size(), to);
  };
  replace(
      "(((s001:0.03372625196,(s002:0.0005572933663,s003:0.404363974):0.00117714731):0.09404439432,"
      "s004:0.0007035102704):0.06141666095,",
      "((s001:0.03372625196,(s002:0.0005572933663,s003:0.404363974):0.00117714731):0.15546105527,");
  replace("s014:0.008625504235", "(s014:0.008625504235,s004:0.05):0.05");
  for (int32_t level : {1, 3}) {
    int64_t evaluated[2] = {0, 0};
    for (int32_t rounds : {1, 2}) {
      auto a = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(data.Seqs),
                                                 TreeFromNewick(newick, data.Names),
                                                 std::make_unique<THKYModel>(false, 0, 4));
      a->SetNoOfThreads(1);
      a->SearchLevel = level;
      // No swap filter: the clades' consistency changes with the tree, and so would the centres searched.
      a->MLSearchFilter = 1.000000000001;
      a->PrepareInitialTree(false);
      TMLTreeSearchThread thread(a.get());
      thread.Initialize();
      thread.MaxRounds = rounds;
      thread.Search();
      ASSERT_EQ(thread.RoundsDone, rounds) << "the first round applies the move back";
      evaluated[rounds - 1] = thread.CandidatesEvaluated;
    }
    const int64_t first = evaluated[0], second = evaluated[1] - evaluated[0];
    SCOPED_TRACE(level);
    // Every centre again would score about as many as the first round: the move changes the tree's shape
    // only around s004. The first round's records reach about two thirds of the centres.
    if (level == 1)
      EXPECT_EQ(second, first);
    else
      EXPECT_LT(second, first * 17 / 20);
  }
}

TEST(MLTreeSearchRounds, TheRoundLoopStopsAtItsLimit) {
  for (int32_t limit : {1, 2, 3}) {
    TRound round(Caterpillar());
    round.Thread->MaxRounds = limit;
    round.Thread->Search();
    EXPECT_EQ(round.Thread->RoundsDone, limit);
    EXPECT_EQ(round.Thread->ReturnValue, 0);
  }
}

TEST(MLTreeSearchRounds, TheSearchRecoversTheSimulationTreeFromOneMoveAway) {
  auto truth = MakeAnalyzer(ReadNewick("sim12.nwk"));
  truth->Initialize();
  truth->Optimize();
  for (int32_t level : {1, 5}) {
    auto a = MakeAnalyzer(kOneMoveAway, 1, level);
    ASSERT_TRUE(a->SearchMLTree(false, false, nullptr));
    EXPECT_EQ(RF(*a, *truth), 0) << level;
    EXPECT_NEAR(a->GetLogLikelihood(), truth->GetLogLikelihood(), 0.01) << level;
  }
}

// The simulation tree with its longest tip, t01, moved two branches away, beside the (t02,t08),t09 clade: the
// start tree is rooted on t01's branch.
const char* kLongestTipTwoMovesAway =
    "((t06:0.072060,(((t07:0.255743,t11:0.063298):0.024057,t12:0.113719):0.034333,(t05:0.109154,"
    "t10:0.015674):0.167093):0.218744):0.210351,(t01:0.277347,((t02:0.239650,t08:0.214791):0.272738,"
    "t09:0.144618):0.262225):0.05,(t04:0.260852,t03:0.080142):0.068326);";

// The tip at the root is pruned and regrafted like every other subtree: its move back is a candidate, and
// the rounds reach the simulation tree's optimum on any thread count.
TEST(MLTreeSearchRounds, TheTipAtTheRootIsMovedToo) {
  auto truth = MakeAnalyzer(ReadNewick("sim12.nwk"));
  truth->Initialize();
  truth->Optimize();
  TRound candidates(kLongestTipTwoMovesAway, 3);
  const TMLTreeNode* root = candidates.Tree().Root;
  const TMLTreeNode* tip = root->Des1->IsOTU() ? root->Des1 : root->Des2;
  ASSERT_TRUE(tip->IsOTU());
  ASSERT_EQ(Sim12().Names[tip->Index], "t01");
  candidates.SearchEveryNode();
  bool moved = false;
  for (const auto& swap : candidates.Thread->SwapList) moved = moved || swap->NodeIndex[2] == tip->Index;
  EXPECT_TRUE(moved);
  std::vector<std::unique_ptr<TRound>> rounds;
  for (int32_t threads : {1, 4}) {
    rounds.push_back(std::make_unique<TRound>(kLongestTipTwoMovesAway, 3, threads));
    rounds.back()->Thread->Search();
    EXPECT_EQ(RF(*rounds.back()->Analyzer, *truth), 0) << threads;
  }
  EXPECT_EQ(NodeTable(*rounds[1]->Analyzer), NodeTable(*rounds[0]->Analyzer));
  EXPECT_EQ(BranchLengths(*rounds[1]->Analyzer), BranchLengths(*rounds[0]->Analyzer));
}

// The round loop at level 3 on one thread, from start on the simulated set of folder (its sim.phy and
// sim.nwk), must reach the simulation tree at its fitted log likelihood or above (less 1); ready looks at the
// prepared start before the search.
void ExpectRoundsReachTheSimulationTree(
    const std::string& folder, const std::string& start,
    const std::function<void(const TMLTreeAnalyzer&, const TMLSeqData&)>& ready = {}) {
  const TMLSeqData data = ReadMLPhylip("../" + folder + "/sim.phy");
  auto make = [&](const std::string& newick) {
    auto a = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(data.Seqs),
                                               TreeFromNewick(newick, data.Names),
                                               std::make_unique<THKYModel>(false, 0, 4));
    a->SetNoOfThreads(1);
    a->SearchLevel = 3;
    return a;
  };
  auto truth = make(ReadNewick("../" + folder + "/sim.nwk"));
  truth->Initialize();
  truth->Optimize();
  auto a = make(start);
  a->PrepareInitialTree(false);
  TMLTreeSearchThread thread(a.get());
  thread.Initialize();
  thread.TMLTreeSearchOnNodeThread::Initialize();
  if (ready) ready(*a, data);
  thread.Search();
  EXPECT_EQ(RF(*a, *truth), 0);
  EXPECT_GT(a->MLTree->LogLikelihood, truth->GetLogLikelihood() - 1);
}

// 20 x 12,000 sites of a clean signal (tests/data/lbsrun/clean), the long t06 two branches from its place
// beside t07, its parent's branch fitted to zero: the moves that mend it make a new branch from that one, and
// its length must be able to grow.
TEST(MLTreeSearchRounds, AMoveWhoseNewBranchStartsAtZeroIsFound) {
  ExpectRoundsReachTheSimulationTree(
      "lbsrun/clean",
      "((t01:0.067,(t02:1.42,(t03:0.617,t04:1.86):0.131):0.124):0.083,((t05:0.17,(((t07:0.5,t08:0.306):0.126,"
      "((t09:0.835,t10:0.637):0.135,(t11:0.517,t12:0.093):0.101):0.113):0.069,t06:1.9):0.069):0.15,t13:1.33)"
      ":0.1,((t14:1.05,t15:0.613):0.114,(t16:1.5,(t17:0.069,(t18:0.372,(t19:0.663,t20:0.061):0.105):0.146)"
      ":0.133):0.114):0.121);",
      [](const TMLTreeAnalyzer& a, const TMLSeqData& data) {
        const TMLTreeNode* t06 = a.MLTree->Node[5].get();
        ASSERT_EQ(data.Names[5], "t06");
        ASSERT_EQ(t06->Anc, a.MLTree->Root);
        const TMLTreeNode* x = t06->Sibling();
        ASSERT_TRUE(x->Des1->BLen == 0 || x->Des2->BLen == 0);
      });
}

// 20 x 20,000 sites with long tips and inner branches of 0.0003 to 0.0015 (tests/data/lbsrun/sim), t16 moved
// from beside t15 to the (t12,(t13,t14)) clade: the move back makes a new branch of 0.0003, and a start far
// above that (0.002) made the screen's one pass judge the move a loss.
TEST(MLTreeSearchRounds, AMoveWhoseNewBranchIsShortIsFound) {
  ExpectRoundsReachTheSimulationTree(
      "lbsrun",
      "((t01:0.047,(((t02:0.0024,(t03:0.037,t04:0.135):0.00077):0.00093,t05:0.001):0.00061,(t06:0.081,(t07:"
      "0.044,t08:0.066):0.00062):0.0011):0.0012):0.00086,((t09:0.056,t10:0.00079):0.0015,t11:0.018):0.00093,"
      "(((((t12:0.02,(t13:0.073,t14:0.021):0.0013):0.00087,t16:0.0039):0.00032,t15:0.051):0.0013,t17:0.0031)"
      ":0.0013,(t18:0.195,(t19:0.0021,t20:0.024):0.0012):0.0014):0.0014);");
}

TEST(MLTreeSearchRounds, TheThreadCountDoesNotChangeTheResult) {
  // The round loop alone, from far away, on 1, 2 and 8 threads; a whole search with its final optimisation on
  // 1 and 2 (the fit's pool of 8 is slow to test on a busy machine).
  std::vector<std::unique_ptr<TRound>> rounds;
  std::vector<std::unique_ptr<TMLTreeAnalyzer>> searches;
  for (int32_t threads : {1, 2, 8}) {
    rounds.push_back(std::make_unique<TRound>(Caterpillar(), 3, threads, 200));
    rounds.back()->Thread->MaxRounds = 2;
    rounds.back()->Thread->Search();
    if (threads > 2) continue;
    searches.push_back(MakeAnalyzer(kOneMoveAway, threads, 1, 200));
    ASSERT_TRUE(searches.back()->SearchMLTree(false, false, nullptr));
  }
  std::vector<std::pair<TMLTreeAnalyzer*, TMLTreeAnalyzer*>> pairs;
  for (size_t i = 1; i < rounds.size(); ++i)
    pairs.emplace_back(rounds[i]->Analyzer.get(), rounds[0]->Analyzer.get());
  for (size_t i = 1; i < searches.size(); ++i) pairs.emplace_back(searches[i].get(), searches[0].get());
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(i);
    {
      const auto [x, y] = pairs[i];
      EXPECT_EQ(NodeTable(*x), NodeTable(*y));
      EXPECT_EQ(BranchLengths(*x), BranchLengths(*y));
      EXPECT_EQ(x->GetLogLikelihood(), y->GetLogLikelihood());
    }
  }
}

// A round that starts from the vectors the last round's moves left ends where one that computes them anew
// does, in every round.
TEST(MLTreeSearchRounds, RoundsOnTheLastRoundsVectorsEndAsRoundsOnNewOnes) {
  for (int32_t level : {1, 3}) {
    SCOPED_TRACE(level);
    std::unique_ptr<TRound> runs[2];
    for (int reuse = 0; reuse < 2; ++reuse) {
      runs[reuse] = std::make_unique<TRound>(Caterpillar(), level, 2, 300);
      runs[reuse]->Thread->ReusesRoundVectors = reuse == 1;
      runs[reuse]->Thread->MaxRounds = 4;
      runs[reuse]->Thread->Search();
    }
    EXPECT_GE(runs[1]->Thread->RoundsDone, 3);
    EXPECT_EQ(runs[1]->Thread->RoundsDone, runs[0]->Thread->RoundsDone);
    EXPECT_EQ(NodeTable(*runs[1]->Analyzer), NodeTable(*runs[0]->Analyzer));
    EXPECT_EQ(BranchLengths(*runs[1]->Analyzer), BranchLengths(*runs[0]->Analyzer));
    EXPECT_EQ(runs[1]->Analyzer->GetLogLikelihood(), runs[0]->Analyzer->GetLogLikelihood());
  }
}

// Every inner node's outside configurations: their count and each site's number.
std::vector<int32_t> OutsideConfigs(const TMLTree& t) {
  std::vector<int32_t> c;
  for (int32_t i = t.NoOfSeqs; i <= 2 * t.NoOfSeqs - 2; ++i) {
    const TMLTreeNode& v = *t.Node[static_cast<size_t>(i)];
    c.push_back(v.NoOfL0Configs);
    c.insert(c.end(), v.L0Config, v.L0Config + t.NoOfSites + 1);
  }
  return c;
}

// After a round's moves the outside configurations numbered subtree by subtree on the tree's threads are
// those numbered on one thread, and so is every round after.
TEST(MLTreeSearchRounds, OutsideConfigsOnThreadsAreThoseOfOneThread) {
  for (const std::string& newick : {Caterpillar(), std::string(kOneMoveAway)}) {
    SCOPED_TRACE(newick);
    std::unique_ptr<TRound> runs[2];
    for (int onThreads = 0; onThreads < 2; ++onThreads) {
      runs[onThreads] = std::make_unique<TRound>(newick, 3, 3, 300);
      runs[onThreads]->Thread->OutsideConfigsOnThreads = onThreads == 1;
      runs[onThreads]->Thread->MaxRounds = 4;
      runs[onThreads]->Thread->Search();
    }
    EXPECT_GE(runs[1]->Thread->RoundsDone, 2);
    EXPECT_EQ(runs[1]->Thread->RoundsDone, runs[0]->Thread->RoundsDone);
    EXPECT_EQ(OutsideConfigs(runs[1]->Tree()), OutsideConfigs(runs[0]->Tree()));
    EXPECT_EQ(NodeTable(*runs[1]->Analyzer), NodeTable(*runs[0]->Analyzer));
    EXPECT_EQ(BranchLengths(*runs[1]->Analyzer), BranchLengths(*runs[0]->Analyzer));
    EXPECT_EQ(runs[1]->Analyzer->GetLogLikelihood(), runs[0]->Analyzer->GetLogLikelihood());
  }
}

// The centres handed out largest region first give the rounds, the tree and the value of centres handed
// out in the nodes' order, at NNI and at level 3, on three threads.
TEST(MLTreeSearchRounds, LargestCentresFirstEndAsCentresInTheNodesOrder) {
  for (const std::string& newick : {Caterpillar(), std::string(kOneMoveAway)})
    for (int32_t level : {1, 3}) {
      SCOPED_TRACE(newick + " level " + std::to_string(level));
      std::unique_ptr<TRound> runs[2];
      for (int largest = 0; largest < 2; ++largest) {
        runs[largest] = std::make_unique<TRound>(newick, level, 3, 300);
        runs[largest]->Thread->LargestCentresFirst = largest == 1;
        runs[largest]->Thread->MaxRounds = 4;
        runs[largest]->Thread->Search();
      }
      EXPECT_GE(runs[1]->Thread->RoundsDone, 2);
      EXPECT_EQ(runs[1]->Thread->RoundsDone, runs[0]->Thread->RoundsDone);
      EXPECT_EQ(NodeTable(*runs[1]->Analyzer), NodeTable(*runs[0]->Analyzer));
      EXPECT_EQ(BranchLengths(*runs[1]->Analyzer), BranchLengths(*runs[0]->Analyzer));
      EXPECT_EQ(runs[1]->Analyzer->GetLogLikelihood(), runs[0]->Analyzer->GetLogLikelihood());
    }
}

// The default start (no tree given) is the better of neighbour joining and parsimony; the other one is
// searched too, and the first result stays, exactly, unless the second is better.
TEST(MLTreeSearchRounds, TheDefaultSearchesBothStartTreesAndKeepsTheBetter) {
  std::unique_ptr<TMLTreeAnalyzer> runs[2];
  std::vector<Extended> results[2];
  for (int both = 0; both < 2; ++both) {
    runs[both] = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(Sim12().Seqs), nullptr,
                                                   std::make_unique<THKYModel>(false, 0, 4));
    runs[both]->SetNoOfThreads(1);
    runs[both]->SearchLevel = 1;
    TMLTreeSearchThread thread(runs[both].get());
    thread.SearchBothStarts = both == 1;
    thread.PerturbAfterSearch = false;
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
    results[both] = thread.StartResults;
  }
  ASSERT_EQ(results[0].size(), 1u);
  ASSERT_EQ(results[1].size(), 2u);
  EXPECT_EQ(results[1][0], results[0][0]);
  if (results[1][1] > results[1][0]) {
    EXPECT_GE(runs[1]->GetLogLikelihood(), results[1][1]);
  } else {
    EXPECT_EQ(RF(*runs[1], *runs[0]), 0);
    EXPECT_EQ(BranchLengths(*runs[1]), BranchLengths(*runs[0]));
    EXPECT_EQ(runs[1]->GetLogLikelihood(), runs[0]->GetLogLikelihood());
  }
}

// The default's perturbed rounds run side by side on copies of the tree when there are threads to spare:
// each round and the tree found are those of rounds one at a time.
TEST(MLTreeSearchPerturbation, RoundsSideBySideFindTheTreesOfRoundsOneAtATime) {
  std::vector<std::unique_ptr<TMLTreeAnalyzer>> runs;
  std::vector<Extended> rounds[2];
  for (int32_t threads : {1, 4}) {
    runs.push_back(std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(Sim12().Seqs), nullptr,
                                                     std::make_unique<THKYModel>(false, 0, 4)));
    runs.back()->SetNoOfThreads(threads);
    runs.back()->SearchLevel = 1;
    TMLTreeSearchThread thread(runs.back().get());
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
    rounds[runs.size() - 1] = thread.PerturbedResults;
  }
  EXPECT_GE(rounds[0].size(), static_cast<size_t>(TMLTreeSearchThread::kUnsuccessfulRounds));
  EXPECT_EQ(rounds[1], rounds[0]);
  EXPECT_EQ(NodeTable(*runs[1]), NodeTable(*runs[0]));
  EXPECT_EQ(BranchLengths(*runs[1]), BranchLengths(*runs[0]));
  EXPECT_EQ(runs[1]->GetLogLikelihood(), runs[0]->GetLogLikelihood());
}

// The rounds of a search and a bootstrap's replicates share one rule: side by side on small data, as many as
// the threads, the searches wanted and half the free memory allow; one at a time on large data.
TEST(MLTreeSearchPerturbation, SearchesSideBySideOnlyOnSmallDataAndWithinHalfTheFreeMemory) {
  const int64_t large = TMLTreeAnalyzer::kSideBySideCells + 1, mb = 1 << 20;
  struct Case {
    int64_t Cells, CopySize, Available;
    int32_t Threads, Wanted, Width;
  };
  const Case cases[] = {
      {200000, 30 * mb, 16000 * mb, 8, 8, 8},   {200000, 30 * mb, 16000 * mb, 8, 3, 3},
      {200000, 30 * mb, 16000 * mb, 2, 100, 2}, {large - 1, 30 * mb, 16000 * mb, 8, 8, 8},
      {large, 30 * mb, 16000 * mb, 8, 100, 1},  {200000, 300 * mb, 1800 * mb, 8, 100, 3},
      {200000, 300 * mb, 500 * mb, 8, 100, 1},  {200000, 300 * mb, -1, 8, 100, 8},
      {200000, 30 * mb, 16000 * mb, 1, 100, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TMLTreeSearchThread::SideBySideSearches(c.Cells, c.CopySize, c.Available, c.Threads, c.Wanted),
              c.Width)
        << c.Cells << " cells, " << c.CopySize / mb << " MB a copy, " << c.Available / mb << " MB free, "
        << c.Threads << " threads, " << c.Wanted << " wanted";
}

// A stop during the rounds side by side ends the search cancelled, with none of the stopped batch taken.
TEST(MLTreeSearchPerturbation, AStopDuringTheRoundsEndsTheSearchCancelled) {
  struct TStopInRounds : TMLTreeSearchThread {
    using TMLTreeSearchThread::TMLTreeSearchThread;
    void DoOnProgress() override {
      if (StartResults.size() == 2) Terminate();
    }
  };
  TMLTreeAnalyzer a(std::make_unique<TStringList>(Sim12().Seqs), nullptr,
                    std::make_unique<THKYModel>(false, 0, 4));
  a.SetNoOfThreads(4);
  a.SearchLevel = 1;
  TRuntimeProgress progress;
  TStopInRounds thread(&a);
  thread.SetProgressDlg(&progress);
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.IsCancelled());
  EXPECT_EQ(thread.GetMessagesText(), "calculation aborted by user");
  EXPECT_EQ(thread.StartResults.size(), 2u);
  EXPECT_TRUE(thread.PerturbedResults.empty());
}

// A perturbation makes its interchanges at half of the inner branches and leaves a whole binary tree over
// the same taxa, the same one again from the same seed.
TEST(MLTreeSearchPerturbation, HalfTheInnerBranchesInterchangedAndTheTreeStaysWhole) {
  const TMLSeqData data = ReadMLPhylip("../mlreal/laurasiatherian.phy");
  std::ifstream in(test::DataPath("mlreal/laurasiatherian.iqtree.nwk"));
  std::stringstream newick;
  newick << in.rdbuf();
  const auto tree = TreeFromNewick(newick.str(), data.Names);
  const int32_t n = tree->NoOfOTUs();
  for (uint64_t seed : {1u, 2u, 7777u}) {
    SCOPED_TRACE(seed);
    TTreeData t(n, true, false, false);
    t.Assign(*tree);
    TRandomEngine random(seed);
    const int32_t made = TMLTreeSearchThread::PerturbTree(t, random);
    EXPECT_EQ(made, (n - 3) / 2);
    const double rf = TRobinsonFouldsMetric().ComputeDistance(*tree, t);
    EXPECT_GE(rf, made / 2);
    EXPECT_LE(rf, 2 * made);
    std::vector<int32_t> named(static_cast<size_t>(2 * n - 1), 0);
    for (int32_t i = 0; i < n - 1; ++i)
      for (int32_t d : {t.GetNode(i).des1, t.GetNode(i).des2}) ++named[static_cast<size_t>(d)];
    EXPECT_EQ(std::count(named.begin(), named.end() - 1, 1), 2 * n - 2);
    EXPECT_EQ(t.FindRoot(), 2 * n - 2);
    TGTRModel model(false, 0, 4);
    EXPECT_NO_THROW(TMLTree(data.Seqs, t, model, false));
    TTreeData again(n, true, false, false);
    again.Assign(*tree);
    TRandomEngine same(seed);
    TMLTreeSearchThread::PerturbTree(again, same);
    EXPECT_EQ(TRobinsonFouldsMetric().ComputeDistance(again, t), 0);
  }
}

// Real data, where the interchanges from either start tree stop short of the peer's tree: phangorn's
// Laurasiatherian (47 x 3,179) under GTR+G4 against the tree of IQ-TREE 2's default search, as
// tests/data/mlreal/make_real_sets.sh stored it, both fitted here.
TEST(MLTreeSearchRealData, TheDefaultSearchReachesThePeersTreeOnLaurasiatherian) {
  const TMLSeqData data = ReadMLPhylip("../mlreal/laurasiatherian.phy");
  std::ifstream in(test::DataPath("mlreal/laurasiatherian.iqtree.nwk"));
  std::stringstream newick;
  newick << in.rdbuf();
  TMLTreeAnalyzer peer(std::make_unique<TStringList>(data.Seqs), TreeFromNewick(newick.str(), data.Names),
                       std::make_unique<TGTRModel>(false, 0, 4));
  peer.SetNoOfThreads(4);
  peer.Initialize();
  peer.Optimize();
  ASSERT_LT(peer.GetLogLikelihood(), -44000);
  TMLTreeAnalyzer analyzer(std::make_unique<TStringList>(data.Seqs), nullptr,
                           std::make_unique<TGTRModel>(false, 0, 4));
  analyzer.SetNoOfThreads(4);
  analyzer.SearchLevel = 1;
  ASSERT_TRUE(analyzer.SearchMLTree(false, false, nullptr));
  EXPECT_GT(analyzer.GetLogLikelihood(), peer.GetLogLikelihood() - 0.1);
}

// Searches by interchanges (the dialog's level) with nothing searching on after their rounds, on
// tests/data/lbsrun/sim (20 x 20,000, long tips, inner branches of 0.0003 to 0.0015): replicates from the
// dialog's start, of the data themselves beside the simulation tree and of the sixth replicate the bootstrap
// draws with seed 1 beside IQ-TREE's fast search of it (make_replicate5.sh), and the user's search of the
// data from the parsimony start alone (no perturbed rounds follow one start). Their rounds cut at ten ended
// 54, 48 and 54 units below, t04 off its place.
TEST(MLTreeSearchRounds, ASearchWithNothingAfterItsRoundsReachesThePeersTree) {
  const TMLSeqData data = ReadMLPhylip("../lbsrun/sim.phy");
  const struct {
    int32_t Replicate;  // -1: the data themselves
    const char* Peer;
    bool IsReplicate;
    int32_t Start;
  } cases[] = {{-1, "../lbsrun/sim.nwk", true, 4},
               {5, "../lbsrun/replicate5_iqtree.nwk", true, 4},
               {-1, "../lbsrun/sim.nwk", false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Peer) + (c.IsReplicate ? ", replicate" : ", the user's search"));
    std::vector<int32_t> weights;
    if (c.Replicate >= 0)
      TBootstrapMLThread::DrawWeights(1, c.Replicate, static_cast<int32_t>(data.Seqs[0].size()), weights);
    auto model = [&] {
      auto m = std::make_unique<TGTRModel>(false, 0, 4);
      if (!weights.empty()) m->SetBootTable(&weights);
      m->InitParamsFromSeqs(data.Seqs);
      return m;
    };
    TMLTreeAnalyzer peer(std::make_unique<TStringList>(data.Seqs),
                         TreeFromNewick(ReadNewick(c.Peer), data.Names), model());
    peer.SetNoOfThreads(4);
    peer.Initialize();
    peer.Optimize();
    TMLTreeAnalyzer search(std::make_unique<TStringList>(data.Seqs), nullptr, model());
    search.SetNoOfThreads(4);
    search.SearchLevel = 1;
    search.InitialTreeMethod = c.Start;
    ASSERT_TRUE(search.SearchMLTree(false, c.IsReplicate, nullptr));
    EXPECT_EQ(RF(search, peer), 0);
    // A replicate's model stays as fitted on its start tree; the user's search ends with the final fit.
    EXPECT_GT(search.GetLogLikelihood(), peer.GetLogLikelihood() - (c.IsReplicate ? 2 : 0.01));
  }
}

// Replicate 13 that the bootstrap of Laurasiatherian (r-cran-phangorn) draws with seed 1, searched as the
// bootstrap does with the likelihood dialog's defaults (Tamura-Nei, uniform rates, the NJ/MP start, NNI). Its
// rounds ended where a full fit of its branches let interchanges gain 7.6 units (IQ-TREE's NNI from that tree
// found the same). From the result with its branches fitted, a fresh search must find nothing.
TEST(MLTreeSearchRounds, AReplicateEndsWhereNoInterchangeGainsWithItsBranchesFitted) {
  const TMLSeqData data = ReadMLPhylip("../mlreal/laurasiatherian.phy");
  std::vector<int32_t> weights;
  TBootstrapMLThread::DrawWeights(1, 13, static_cast<int32_t>(data.Seqs[0].size()), weights);
  auto model = [&] {
    auto m = std::make_unique<TTN93Model>(false, 0, 1);
    m->SetBootTable(&weights);
    m->SkipWeightlessSites = true;
    m->InitParamsFromSeqs(data.Seqs);
    return m;
  };
  TMLTreeAnalyzer search(std::make_unique<TStringList>(data.Seqs), nullptr, model());
  search.SetNoOfThreads(4);
  search.SearchLevel = 1;
  search.InitialTreeMethod = 4;
  search.RandSeed = TBootstrapMLThread::ReplicateSeed(1, 13);
  ASSERT_TRUE(search.SearchMLTree(false, true, nullptr));
  TTreeData found(static_cast<int32_t>(data.Seqs.Count()), true, false, false);
  search.GetTreeData(found);
  TMLTreeAnalyzer again(std::make_unique<TStringList>(data.Seqs), found.Clone(), model());
  again.SetNoOfThreads(4);
  again.SearchLevel = 1;
  again.Initialize();
  again.Optimize();
  const Extended fitted = again.GetLogLikelihood();
  ASSERT_TRUE(again.SearchMLTree(false, true, nullptr));
  EXPECT_LT(again.GetLogLikelihood(), fitted + 0.5);
  EXPECT_EQ(RF(search, again), 0);
}

TEST(MLTreeSearchRounds, AReplicateGetsNoFinalOptimisation) {
  const std::vector<int32_t> weights(static_cast<size_t>(Sim12().Seqs[0].size()) + 1, 1);
  for (bool replicate : {false, true}) {
    auto a = MakeAnalyzer(kOneMoveAway);
    if (replicate) a->GetModel()->SetBootTable(&weights);
    TMLTreeSearchThread thread(a.get());
    thread.IsReplicate = replicate;
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(thread.Success()) << thread.GetMessagesText();
    EXPECT_EQ(thread.FinalOptimized, !replicate);
  }
}

// A search with no perturbed rounds after its starts' searches fits its starts coarsely; its result is then
// fitted fully (a further fit gains nothing worth a cycle), and is the same on 1 and 4 threads. Where the
// rounds follow, the starts keep their full fits.
TEST(MLTreeSearchRounds, StartsWithoutRoundsAfterThemAreFittedCoarselyAndTheResultFully) {
  const struct {
    const char* start;  // nullptr: the default's two start trees
    bool perturb, coarse;
  } cases[] = {{kOneMoveAway, true, true}, {nullptr, false, true}, {nullptr, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start ? "user tree" : "default starts") + (c.perturb ? ", rounds" : ""));
    std::unique_ptr<TMLTreeAnalyzer> runs[2];
    for (int k = 0; k < 2; ++k) {
      auto& a = runs[k];
      a = c.start ? MakeAnalyzer(c.start, k == 0 ? 1 : 4)
                  : std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(Sim12().Seqs), nullptr,
                                                      std::make_unique<THKYModel>(false, 0, 4));
      a->SetNoOfThreads(k == 0 ? 1 : 4);
      a->SearchLevel = 1;
      TMLTreeSearchThread thread(a.get());
      thread.PerturbAfterSearch = c.perturb;
      thread.Start();
      thread.WaitFor();
      ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
      EXPECT_EQ(thread.CoarseStartFits, c.coarse);
      if (c.coarse) EXPECT_TRUE(thread.FinalOptimized);
    }
    EXPECT_EQ(NodeTable(*runs[1]), NodeTable(*runs[0]));
    EXPECT_EQ(BranchLengths(*runs[1]), BranchLengths(*runs[0]));
    EXPECT_EQ(runs[1]->GetLogLikelihood(), runs[0]->GetLogLikelihood());
    TMLTree& t = *runs[0]->MLTree;
    const Extended found = t.LogLikelihood;
    t.Optimize(nullptr, "", false);
    EXPECT_LT(t.LogLikelihood - found, 2 * TMLTree::ToleranceFromPrecision(found, 8));
  }
}

// The other start's rounds end on reaching the tree the first search ended on with no move left, with
// the result of rounds run to their own end.
TEST(MLTreeSearchRounds, TheOtherStartEndsOnReachingTheFirstsTree) {
  const std::vector<int32_t> weights(static_cast<size_t>(Sim12().Seqs[0].size()) + 1, 1);
  const std::string truth = ReadNewick("sim12.nwk");
  const struct {
    std::string own, extra;
    int32_t level;
  } cases[] = {{truth, kOneMoveAway, 1}, {truth, kOneMoveAway, 3}, {truth, Caterpillar(), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra + ", level " + std::to_string(c.level));
    std::unique_ptr<TMLTreeAnalyzer> runs[2];
    std::vector<Extended> results[2];
    std::vector<int32_t> rounds[2];
    for (int ends = 0; ends < 2; ++ends) {
      runs[ends] = MakeAnalyzer(c.own, 1, c.level);
      runs[ends]->GetModel()->SetBootTable(&weights);
      runs[ends]->ExtraStartTree = TreeFromNewick(c.extra, Sim12().Names);
      TMLTreeSearchThread thread(runs[ends].get());
      thread.IsReplicate = true;
      thread.OtherStartEndsAtFirstTree = ends == 1;
      thread.Start();
      thread.WaitFor();
      ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
      results[ends] = thread.StartResults;
      rounds[ends] = thread.StartRounds;
    }
    ASSERT_EQ(rounds[1].size(), 2u);
    EXPECT_EQ(rounds[1][0], rounds[0][0]);
    EXPECT_LT(rounds[1][1], rounds[0][1]);
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(NodeTable(*runs[1]), NodeTable(*runs[0]));
    EXPECT_EQ(BranchLengths(*runs[1]), BranchLengths(*runs[0]));
    EXPECT_EQ(runs[1]->GetLogLikelihood(), runs[0]->GetLogLikelihood());
  }
}

// A replicate given an extra start tree searches from its own start first, then from the extra one, and keeps
// the better result; the first stays exactly when the extra one is no better. From the caterpillar NNI ends
// well below the search from the simulation tree.
TEST(MLTreeSearchRounds, AReplicateSearchesTheExtraStartTooAndKeepsTheBetter) {
  const std::vector<int32_t> weights(static_cast<size_t>(Sim12().Seqs[0].size()) + 1, 1);
  const std::string truth = ReadNewick("sim12.nwk");
  const struct {
    std::string own, extra;
    bool extraWins;
  } cases[] = {{Caterpillar(), truth, true}, {truth, Caterpillar(), false}};
  for (const auto& c : cases) {
    std::unique_ptr<TMLTreeAnalyzer> runs[2];
    std::vector<Extended> results[2];
    for (int extra = 0; extra < 2; ++extra) {
      runs[extra] = MakeAnalyzer(c.own);
      runs[extra]->GetModel()->SetBootTable(&weights);
      if (extra == 1) runs[extra]->ExtraStartTree = TreeFromNewick(c.extra, Sim12().Names);
      TMLTreeSearchThread thread(runs[extra].get());
      thread.IsReplicate = true;
      thread.Start();
      thread.WaitFor();
      ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
      results[extra] = thread.StartResults;
      EXPECT_TRUE(thread.PerturbedResults.empty());
    }
    ASSERT_EQ(results[0].size(), 1u);
    ASSERT_EQ(results[1].size(), 2u);
    EXPECT_EQ(results[1][0], results[0][0]);
    ASSERT_EQ(results[1][1] > results[1][0] + 1e-9, c.extraWins) << results[1][1] - results[1][0];
    if (c.extraWins) {
      EXPECT_EQ(runs[1]->GetLogLikelihood(), results[1][1]);
    } else {
      // The first tree back, rooted as the restore roots it.
      EXPECT_EQ(RF(*runs[1], *runs[0]), 0);
      std::vector<double> lengths[2] = {BranchLengths(*runs[0]), BranchLengths(*runs[1])};
      for (auto& l : lengths) std::sort(l.begin(), l.end());
      EXPECT_EQ(lengths[1], lengths[0]);
      EXPECT_EQ(runs[1]->GetLogLikelihood(), runs[0]->GetLogLikelihood());
    }
  }
}

// What the progress window's gauge is given: it runs forward only, through the optimisations of the
// initial and the final tree too, from a given start tree and from one the search makes.
TEST(MLTreeSearchThread, TheGaugeNeverRunsBack) {
  using TRecording = test::TGaugeRecording<TMLTreeSearchThread>;
  for (bool given : {true, false}) {
    SCOPED_TRACE(given ? "given start tree" : "start tree made");
    auto a = MakeAnalyzer(kOneMoveAway);
    if (!given)
      a = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(Sim12().Seqs), nullptr,
                                            std::make_unique<THKYModel>(false, 0, 4));
    TRuntimeProgress progress;
    TRecording thread(a.get());
    thread.SetProgressDlg(&progress);
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
    // One move from the best tree: the search improves it, and the final optimisation runs.
    if (given) EXPECT_TRUE(thread.FinalOptimized);
    ASSERT_GT(thread.Seen.size(), 4u);
    EXPECT_TRUE(std::is_sorted(thread.Seen.begin(), thread.Seen.end()))
        << ::testing::PrintToString(thread.Seen);
    EXPECT_LE(thread.Seen.back(), 100);
  }
}

TEST(MLTreeSearchThread, AThreadTerminatedBeforeItStartsEndsCancelled) {
  auto a = MakeAnalyzer(kOneMoveAway);
  TMLTreeSearchThread thread(a.get());
  thread.Terminate();
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.IsCancelled());
  EXPECT_TRUE(thread.Success());
  EXPECT_EQ(thread.GetMessagesText(), "calculation aborted by user");
  EXPECT_FALSE(a->MLTree);
}

TEST(MLTreeSearchThread, ACancelledSearchReturnsFalseWithoutRaising) {
  auto a = MakeAnalyzer(Caterpillar());
  int calls = 0;
  // Stops at the first check after the initial tree.
  a->CheckCancelEvent = [&calls](int32_t, const std::string&) { return ++calls > 1; };
  EXPECT_FALSE(a->SearchMLTree(false, false, nullptr));
}

// An analysis of the fixture under HKY+G with the given tree options.
struct TInfo {
  TInfo() {
    const TMLSeqData& data = Sim12();
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gdHKY);
    Info.MyDistPack->AddType(gdGamma);
    Info.MyDistPack->NoOfGammaCats = 4;
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MySeqStrings = &data.Seqs;
    Info.MyOtuNames.Assign(data.Names);
    Info.NoOfSeqs = data.Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(data.Seqs[0].size());
    Info.NumberOfThreads = 1;
    Info.MLSearchFilter = -1;
    Info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
  }
  TAnalysisInfo Info;
};

TEST(MLTreeAnalyzeThread, AUserTreeFitIsTheAnalyzersOptimisation) {
  auto direct = MakeAnalyzer(ReadNewick("sim12.nwk"));
  direct->Initialize();
  direct->Optimize();
  for (TDistTreeDlgOption operation : {dtdoMLComputeUserTreeBLens, dtdoEpML}) {
    TInfo t;
    t.Info.MyTreePack->AddType(ttUserTree);
    t.Info.MyUserNewickTree = ReadNewick("sim12.nwk");
    t.Info.InitialUsrOperation = operation;
    t.Info.KeepUserTreeTimes = true;
    TMLTreeAnalyzeThread thread(nullptr);
    thread.MLAnalysisInfo = &t.Info;
    thread.DoOptimizeBLens = thread.DoOptimizeParams = true;
    thread.ComputeDataCoverage = false;
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
    ASSERT_TRUE(t.Info.MyMLAnalyzer);
    EXPECT_NEAR(t.Info.MyMLAnalyzer->GetLogLikelihood(), direct->GetLogLikelihood(), 1e-6);
    ASSERT_EQ(t.Info.MyOriTreeList->Count(), 1);
    TTreeList user;
    ASSERT_TRUE(user.ImportFromNewick(ReadNewick("sim12.nwk"), &Sim12().Names));
    // The evolutionary-probability fit keeps the user tree; every other fit puts the fitted one in.
    const double kept = (*t.Info.MyOriTreeList)[0].GetBLen(0);
    if (operation == dtdoEpML)
      EXPECT_EQ(kept, user[0].GetBLen(0));
    else
      EXPECT_NE(kept, user[0].GetBLen(0));
  }
}

// The fit of a user tree starts at 1 and the optimisation counts from 0: the gauge never runs back.
TEST(MLTreeAnalyzeThread, TheGaugeNeverRunsBack) {
  using TRecording = test::TGaugeRecording<TMLTreeAnalyzeThread>;
  TInfo t;
  t.Info.MyTreePack->AddType(ttUserTree);
  t.Info.MyUserNewickTree = ReadNewick("sim12.nwk");
  t.Info.InitialUsrOperation = dtdoMLComputeUserTreeBLens;
  TRuntimeProgress progress;
  TRecording thread(nullptr);
  thread.MLAnalysisInfo = &t.Info;
  thread.DoOptimizeBLens = thread.DoOptimizeParams = true;
  thread.ComputeDataCoverage = false;
  thread.SetProgressDlg(&progress);
  thread.Start();
  thread.WaitFor();
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  ASSERT_GT(thread.Seen.size(), 3u);
  EXPECT_TRUE(std::is_sorted(thread.Seen.begin(), thread.Seen.end()))
      << ::testing::PrintToString(thread.Seen);
}

TEST(MLTreeAnalyzeThread, AnUnreadableUserTreeNamesItsText) {
  TInfo t;
  t.Info.MyTreePack->AddType(ttUserTree);
  t.Info.MyUserNewickTree = "((t01,t02),(t03";
  t.Info.InitialUsrOperation = dtdoMLComputeUserTreeBLens;
  TMLTreeAnalyzeThread thread(nullptr);
  thread.MLAnalysisInfo = &t.Info;
  thread.Start();
  thread.WaitFor();
  EXPECT_FALSE(thread.Success());
  ASSERT_EQ(thread.Messages().size(), 2u);
  EXPECT_EQ(thread.Messages()[0], "EKestError");
  EXPECT_EQ(thread.Messages()[1], "failed to load the newick string: ((t01,t02),(t03");
}

struct TMultiStart {
  explicit TMultiStart(int32_t mpTrees, bool userTree = false) {
    t.Info.MLInitialTreeOption = 6;
    t.Info.NumStartingMpTrees = mpTrees;
    if (userTree) {
      t.Info.MyTreePack->AddType(ttUserTree);
      t.Info.MyUserNewickTree = ReadNewick("sim12.nwk");
    }
    Thread = std::make_unique<TMLTreeSearchThread>(nullptr);
    Thread->MLAnalysisInfo = &t.Info;
    Thread->ComputeDataCoverage = false;
    Thread->Start();
    Thread->WaitFor();
  }
  // The log lines without their time stamps.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const std::string& m : Thread->Messages()) lines.push_back(m.size() > 24 ? m.substr(24) : m);
    return lines;
  }
  bool Logged(const std::string& prefix) const {
    for (const std::string& line : Lines())
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }
  TInfo t;
  std::unique_ptr<TMLTreeSearchThread> Thread;
};

TEST(MLMultiStartSearch, SearchesTheStartsItDoesNotSkipAndKeepsTheBest) {
  TMultiStart run(3);
  ASSERT_TRUE(run.Thread->Success()) << run.Thread->GetMessagesText();
  const auto lines = run.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Executing ML tree search with multiple starting trees");
  // Every line is "%-20s %s" of a time stamp and its text.
  for (const std::string& m : run.Thread->Messages()) {
    ASSERT_GT(m.size(), 24u);
    EXPECT_EQ(m[4], '-');
    EXPECT_EQ(m[23], ' ');
  }
  int skipped = 0, searched = 0;
  for (const std::string& line : lines) {
    skipped += line.rfind("skipping ML search for tree #", 0) == 0;
    searched += line.rfind("Performing search with MP tree #", 0) == 0;
  }
  EXPECT_TRUE(run.Logged("Performing search with MP tree #1 "));
  EXPECT_TRUE(run.Logged("Search with NJ starting tree completed with LnL = "));
  EXPECT_EQ(run.Thread->TreesSearched, searched + 1);
  std::string count;
  for (const std::string& v : run.t.Info.AnalysisSummary->CalculatedValues())
    if (v.find("No. of Trees Searched") != std::string::npos)
      count = v.substr(v.find_last_not_of("0123456789") + 1);
  EXPECT_EQ(count, std::to_string(run.Thread->TreesSearched));
  ASSERT_EQ(run.t.Info.MyOriTreeList->Count(), 1);
  const auto& best = static_cast<const TMPMLTreeData&>((*run.t.Info.MyOriTreeList)[0]);
  EXPECT_EQ(best.Value(), best.LogLikelihood());
  EXPECT_NEAR(run.t.Info.MyMLAnalyzer->MLTree->LogLikelihood, best.LogLikelihood(), 1e-6);
  EXPECT_LE(skipped + searched, 3);
}

TEST(MLMultiStartSearch, SkipAndReplaceRules) {
  const struct {
    Extended Initial, BestsInitial;
    bool Skip;
  } skips[] = {{-1002.5, -1000, true},
               {-1002, -1000, false},
               {-1002 - 1e-9, -1000, true},
               {-999, -1000, false},
               {-1001.9, -1000, false}};
  for (const auto& row : skips)
    EXPECT_EQ(TMLTreeSearchThread::SkipStartTree(row.Initial, row.BestsInitial), row.Skip)
        << row.Initial << " " << row.BestsInitial;
  const struct {
    Extended LnL, BestLnL;
    bool Replaces;
  } replaces[] = {{-999, -1000, true},
                  {-1000, -1000, false},
                  {-1000 + 1e-13, -1000, false},
                  {-1000 + 1e-9, -1000, true},
                  {-1001, -1000, false}};
  for (const auto& row : replaces)
    EXPECT_EQ(TMLTreeSearchThread::ReplacesBest(row.LnL, row.BestLnL), row.Replaces) << row.LnL;
}

TEST(MLMultiStartSearch, WithoutParsimonyStartsTheNeighbourJoiningStartIsSearchedAlone) {
  TMultiStart run(0);
  ASSERT_TRUE(run.Thread->Success()) << run.Thread->GetMessagesText();
  EXPECT_TRUE(run.Logged("Generated 0 MP initial search trees"));
  EXPECT_EQ(run.Thread->TreesSearched, 1);
  EXPECT_EQ(run.t.Info.MyOriTreeList->Count(), 1);
}

// One start after another, each with two searches: the gauge still runs forward only, to its end.
TEST(MLMultiStartSearch, TheGaugeNeverRunsBack) {
  using TRecording = test::TGaugeRecording<TMLTreeSearchThread>;
  TInfo t;
  t.Info.MLInitialTreeOption = 6;
  t.Info.NumStartingMpTrees = 3;
  TRuntimeProgress progress;
  TRecording thread(nullptr);
  thread.MLAnalysisInfo = &t.Info;
  thread.ComputeDataCoverage = false;
  thread.SetProgressDlg(&progress);
  thread.Start();
  thread.WaitFor();
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  ASSERT_GE(thread.TreesSearched, 2);
  ASSERT_GT(thread.Seen.size(), 4u);
  EXPECT_TRUE(std::is_sorted(thread.Seen.begin(), thread.Seen.end()))
      << ::testing::PrintToString(thread.Seen);
  EXPECT_EQ(thread.Seen.back(), 100);
}

TEST(MLMultiStartSearch, AUserTreeCannotStartIt) {
  TMultiStart run(1, true);
  EXPECT_FALSE(run.Thread->Success());
  EXPECT_EQ(run.Thread->Messages().back(), "user tree cannot be used for multi-starting tree search");
}

}  // namespace
}  // namespace kest
