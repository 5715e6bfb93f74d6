// The search thread: set-up, the round loop with its extra workers, and the application of a round's
// rearrangements.
#include "ml/threads/MLTreeSearchThread.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "analysis/AnalysisInfo.h"
#include "analysis/SiteCoverage.h"
#include "core/HeapPolicy.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SystemMemory.h"
#include "core/ThreadRanges.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "ml/tree/MLTree.h"
#include "tree/RobinsonFouldsMetric.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

int32_t RoundedPercent(double x) {
  return static_cast<int32_t>(Round(x));
}

// The tree's 2n - 1 nodes (its node list has room for one more).
void SetAllFlags(TMLTree& Tree) {
  for (int32_t i = 0; i <= 2 * Tree.NoOfSeqs - 2; ++i) Tree.Node[static_cast<size_t>(i)]->Flag = true;
}

// The whole-tree passes between rounds run on the tree's pool, which stops before the workers start.
struct TPassPool {
  TMLTree& Tree;
  const bool Own;
  explicit TPassPool(TMLTree& T) : Tree(T), Own(!T.L0L1Thread) {
    if (Own) Tree.StartL0L1Thread();
  }
  ~TPassPool() {
    if (Own) Tree.StopL0L1Thread(false);
  }
  TPassPool(const TPassPool&) = delete;
  TPassPool& operator=(const TPassPool&) = delete;
};

void PostOrder(TMLTreeNode* v, std::vector<TMLTreeNode*>& order) {
  if (v->IsOTU()) return;
  PostOrder(v->Des1, order);
  PostOrder(v->Des2, order);
  order.push_back(v);
}

}  // namespace

TMLTreeSearchThread::TMLTreeSearchThread(TMLTreeAnalyzer* AAnalyzer)
    : TMLTreeSearchOnNodeThread(this, 0, AAnalyzer) {
  ComputeDataCoverage = true;
  SearchPrepared = AAnalyzer != nullptr;
  Tolerance = 0.01;
  MaxRounds = 5;
}

TMLTreeSearchThread::~TMLTreeSearchThread() {
  StopWorkers();
  // The analyzer outlives the thread: nothing of it may call back into this one.
  if (Analyzer) {
    if (SavedOnProgressKept) Analyzer->OnProgress = SavedOnProgress;
    ReleaseCheckCancel();
    if (Analyzer->MLTree) Analyzer->MLTree->OnProgress = nullptr;
  }
}

// A caller's own check-cancel event (the bootstrap's) stays; only the one this thread installed goes.
void TMLTreeSearchThread::ReleaseCheckCancel() {
  if (FOwnCheckCancel && Analyzer) Analyzer->CheckCancelEvent = nullptr;
  FOwnCheckCancel = false;
}

void TMLTreeSearchThread::LogLine(const std::string& Message) {
  AddMessage(Format("%-20s %s", FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()), Message));
}

bool TMLTreeSearchThread::Initialize() {
  if (!SearchPrepared) {
    if (!MLAnalysisInfo) MLAnalysisInfo = ProgressAnalysisInfo();
    if (!MLAnalysisInfo) return false;
    TAnalysisInfo& info = *MLAnalysisInfo;
    if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
    if (!Analyzer) {
      auto model = CreateSubstitutionModel(
          info, [this](int32_t Progress, const std::string& S) { SearchCheckCancel(Progress, S); });
      auto seqs = AnalysisSeqs(info);
      std::unique_ptr<TTreeData> initial = ImportUserTree(info);
      if (!initial && ProgressDlg && !IsReplicate)
        ProgressDlg->UpdateRunStatusInfo("Status", "Making initial tree");
      auto analyzer =
          std::make_unique<TMLTreeAnalyzer>(std::move(seqs), std::move(initial), std::move(model));
      Analyzer = analyzer.get();
      info.MyMLAnalyzer = MakeOwnedPart(std::move(analyzer));
    }
    Analyzer->SetNoOfThreads(info.NumberOfThreads);
    if (info.IsLargeDataset()) {
      Analyzer->CheckCancelEvent = [this](int32_t Progress, const std::string& S) {
        return SearchCheckCancel(Progress, S);
      };
      FOwnCheckCancel = true;
    } else {
      Analyzer->CheckCancelEvent = nullptr;
    }
    if (info.MLSearchFilter > -1) Analyzer->MLSearchFilter = info.MLSearchFilter;
    Analyzer->SearchLevel = SearchLevelOf(info.MyTreePack.get());
    Analyzer->OtuNames = &info.MyOtuNames;
    Analyzer->InitialTreeMethod = info.MLInitialTreeOption;
    if (info.MyTreePack) info.MyTreePack->SetMLInitialTreesMethod(info.MLInitialTreeOption);
    InitializeWorker();
  }
  if (!SavedOnProgressKept) {
    SavedOnProgress = Analyzer->OnProgress;
    SavedOnProgressKept = true;
  }
  Analyzer->OnProgress = [this](int32_t Progress, const std::string& S) {
    return SearchProgressCheckCancel(Progress, S);
  };
  if (ProgressDlg) {
    Analyzer->RuntimeProgress = ProgressDlg;
    ProgressDlg->RegisterCancellable(Analyzer);
  }
  NoOfWorkers = std::max(1, Analyzer->GetNoOfThreads());
  NodeTaken.assign(static_cast<size_t>(2 * Analyzer->NoOfSeqs() - 1), false);
  FCentreOrder.resize(NodeTaken.size());
  for (size_t i = 0; i < FCentreOrder.size(); ++i) FCentreOrder[i] = static_cast<int32_t>(i);
  FNextCentre = 0;
  Workers.assign(static_cast<size_t>(NoOfWorkers), nullptr);
  Workers[0] = this;
  MakeNewInitialTree = !Analyzer->HasInitialTree();
  return true;
}

void TMLTreeSearchThread::SetGaugeBand(int32_t Low, int32_t High, int32_t RawLow, int32_t RawHigh) {
  FBandLow = Low;
  FBandHigh = High;
  FRawLow = RawLow;
  FRawHigh = std::max(RawLow + 1, RawHigh);
}

bool TMLTreeSearchThread::SearchProgressCheckCancel(int32_t Progress, const std::string& AStatus) {
  if (Progress >= 0) {
    const int32_t raw = std::clamp(Progress, FRawLow, FRawHigh);
    ProgressPercent = FBandLow + (raw - FRawLow) * (FBandHigh - FBandLow) / (FRawHigh - FRawLow);
  }
  Status = AStatus;
  if (IsReplicate) {
    SearchCheckCancel(Progress, AStatus);
    return false;
  }
  if (Terminated()) SetIsCancelled(true);
  if (ProgressDlg) OnProgress(ProgressPercent);
  return Terminated();
}

int32_t TMLTreeSearchThread::SearchPercentDone() const {
  if (!Tree) return 0;
  const int32_t n = Tree->NoOfSeqs;
  if (n < 3) return 0;
  int32_t done = 0;
  for (int32_t i = 0; i <= 2 * n - 2; ++i) {
    const TMLTreeNode* v = Tree->Node[static_cast<size_t>(i)].get();
    if (v != Tree->Root &&
        std::atomic_ref<bool>(const_cast<bool&>(v->SearchDone)).load(std::memory_order_relaxed))
      ++done;
  }
  return static_cast<int32_t>(static_cast<double>(done) / (2 * n - 3) * 100);
}

TMLTreeNode* TMLTreeSearchThread::GetNextNode() {
  std::lock_guard<std::mutex> lock(NodeLock);
  while (FNextCentre < FCentreOrder.size()) {
    const size_t i = static_cast<size_t>(FCentreOrder[FNextCentre++]);
    if (NodeTaken[i]) continue;
    NodeTaken[i] = true;
    // Not `Tree`: the coordinator's own worker part re-sets that field while the others take nodes.
    return Analyzer->MLTree->Node[i].get();
  }
  return nullptr;
}

// A centre's work grows with the nodes within its regions' reach; handed out in the nodes' order, the inner
// nodes (four times a tip's work at level 3) came last and the workers ended up to a tenth of the round
// apart. Ties keep the nodes' order.
void TMLTreeSearchThread::OrderCentres() {
  const size_t total = FCentreOrder.size();
  FNextCentre = 0;
  for (size_t i = 0; i < total; ++i) FCentreOrder[i] = static_cast<int32_t>(i);
  if (!LargestCentresFirst) return;
  const int32_t radius = MaxDepth + 1;
  std::vector<int32_t> reach(total, 0), seen(total, -1), queue, dist;
  for (size_t c = 0; c < total; ++c) {
    queue.assign(1, static_cast<int32_t>(c));
    dist.assign(1, 0);
    seen[c] = static_cast<int32_t>(c);
    for (size_t q = 0; q < queue.size(); ++q) {
      if (dist[q] == radius) continue;
      const TMLTreeNode* v = Tree->Node[static_cast<size_t>(queue[q])].get();
      for (const TMLTreeNode* w : {v->Anc, v->Des1, v->Des2})
        if (w && seen[static_cast<size_t>(w->Index)] != static_cast<int32_t>(c)) {
          seen[static_cast<size_t>(w->Index)] = static_cast<int32_t>(c);
          queue.push_back(w->Index);
          dist.push_back(dist[q] + 1);
        }
    }
    reach[c] = static_cast<int32_t>(queue.size());
  }
  std::stable_sort(FCentreOrder.begin(), FCentreOrder.end(), [&](int32_t x, int32_t y) {
    return reach[static_cast<size_t>(x)] > reach[static_cast<size_t>(y)];
  });
}

void TMLTreeSearchThread::WaitForRound(TMLTreeSearchOnNodeThread& Worker, int64_t& SeenRound) {
  std::unique_lock<std::mutex> lock(FRoundLock);
  FRoundChanged.wait(lock, [&] { return Worker.Terminated() || FRound > SeenRound; });
  SeenRound = FRound;
}

void TMLTreeSearchThread::WorkerDone() {
  std::lock_guard<std::mutex> lock(FRoundLock);
  --FWorkersBusy;
  FRoundChanged.notify_all();
}

void TMLTreeSearchThread::StopWorkers() {
  {
    std::lock_guard<std::mutex> lock(NodeLock);
    NodeTaken.assign(NodeTaken.size(), true);
  }
  for (auto& w : FExtraWorkers) w->Terminate();
  {
    std::lock_guard<std::mutex> lock(FRoundLock);
    FRoundChanged.notify_all();
  }
  for (auto& w : FExtraWorkers) w->WaitFor();
  FExtraWorkers.clear();
  Workers.resize(std::min<size_t>(Workers.size(), 1));
  WorkersStarted = false;
}

void TMLTreeSearchThread::EndWorkers() {
  for (auto& w : FExtraWorkers)
    if (!w->Success()) {
      SetSuccess(false);
      AddMessage(w->GetMessagesText());
    }
  StopWorkers();
  ReleaseCheckCancel();
}

void TMLTreeSearchThread::Search() {
  SearchStartTime = Now();
  FRootTip = -1;
  FVectorsCurrent = false;
  FEndedWithoutMoves = false;
  WorkersStarted = false;
  ReturnValue = 1;
  RoundsDone = 0;
  if (SearchProgressCheckCancel(40, "Preparing ML analysis...")) {
    SetIsCancelled(true);
    return;
  }
  Tree = Analyzer->MLTree.get();
  SetAllFlags(*Tree);
  LocalModel = CopySubstitutionModel(Tree->Model);
  FExtraWorkers.clear();
  Workers.assign(static_cast<size_t>(NoOfWorkers), nullptr);
  Workers[0] = this;
  for (int32_t i = 1; i < NoOfWorkers; ++i) {
    auto w = std::make_unique<TMLTreeSearchOnNodeThread>(this, i, Analyzer);
    w->Tolerance = Tolerance;
    w->MaxRounds = MaxRounds;
    Workers[static_cast<size_t>(i)] = w.get();
    FExtraWorkers.push_back(std::move(w));
  }
  bool workerFailed = false;
  try {
    if (SearchProgressCheckCancel(40, "Searching ML tree")) SetIsCancelled(true);
    // Where nothing searches on after these rounds (a replicate, a search with no perturbed rounds) they go
    // on while they gain. Cut at ten, interchanges from a start with long tips misplaced ended up to 56
    // units below the peer's tree of the same replicate, still gaining tens of units a round.
    const int32_t limit = FRoundsGoOn ? std::max(MaxRounds, 2 * Tree->NoOfSeqs) : MaxRounds;
    int32_t r = 0;
    while (!IsCancelled()) {
      const Extended prevLnL = Tree->LogLikelihood;
      PrepareRound();
      {
        std::lock_guard<std::mutex> lock(NodeLock);
        NodeTaken.assign(NodeTaken.size(), false);
        if (r > 0 && (SearchNearChanges || MaxDepth > 1)) MarkFarFromChanges(NodeTaken);
        NodeTaken[static_cast<size_t>(Tree->Root->Index)] = true;
        NodeTaken[static_cast<size_t>(Tree->Root->Des1->Index)] = true;
        OrderCentres();
      }
      {
        std::lock_guard<std::mutex> lock(FRoundLock);
        FWorkersBusy = static_cast<int32_t>(FExtraWorkers.size());
        for (auto& w : FExtraWorkers) w->Done = false;
        ++FRound;
        FRoundChanged.notify_all();
      }
      if (!WorkersStarted) {
        for (auto& w : FExtraWorkers) w->Start();
        WorkersStarted = true;
      }
      std::exception_ptr failure;
      try {
        TMLTreeSearchOnNodeThread::Search();
      } catch (...) {
        failure = std::current_exception();
        std::lock_guard<std::mutex> lock(NodeLock);
        NodeTaken.assign(NodeTaken.size(), true);
      }
      {
        std::unique_lock<std::mutex> lock(FRoundLock);
        FRoundChanged.wait(lock, [&] { return FWorkersBusy == 0; });
      }
      for (auto& w : FExtraWorkers) w->Done = true;
      if (failure) std::rethrow_exception(failure);
      bool workerStopped = false;
      for (auto& w : FExtraWorkers) workerStopped = workerStopped || w->IsCancelled();
      if (Terminated() || workerStopped) {
        SetIsCancelled(true);
        break;
      }
      for (auto& w : FExtraWorkers) workerFailed = workerFailed || !w->Success();
      const int32_t applied = workerFailed ? 0 : CollectAndApply();
      ++r;
      RoundsDone = r;
      SearchProgressCheckCancel(40 + RoundedPercent(50.0 * r / limit), "Searching ML tree");
      if (Tree->OnProgress) Tree->OnProgress(RoundedPercent(100.0 * r / limit), "Searching...");
      FEndedWithoutMoves = applied == 0;
      if (Terminated() || applied == 0 || std::fabs(Tree->LogLikelihood - prevLnL) < Tolerance ||
          r == limit || HasEndTopology())
        break;
    }
    if (!Terminated() && !workerFailed) ReturnValue = 0;
  } catch (...) {
    EndWorkers();
    throw;
  }
  EndWorkers();
  if (ReturnValue != 0) SetIsCancelled(true);
  if (!(Tree->LogLikelihood < -1e-12))
    throw EKestError(Format("APPLICATION ERROR: Invalid log likelihood value: %.3e", Tree->LogLikelihood));
}

bool TMLTreeSearchThread::HasEndTopology() const {
  if (!FEndTopology) return false;
  TTreeData t(Tree->NoOfSeqs, false, false, false);
  Tree->GetTreeData(t);
  return TRobinsonFouldsMetric().ComputeDistance(t, *FEndTopology) == 0;
}

// A centre's candidates read the tree within a few branches of it; away from every record of the last
// round they would be found again as they were, none improving.
void TMLTreeSearchThread::MarkFarFromChanges(std::vector<bool>& Far) const {
  const size_t total = Far.size();
  std::vector<int32_t> dist(total, -1);
  std::vector<int32_t> queue;
  for (const int32_t i : FChangedNodes)
    if (i >= 0 && static_cast<size_t>(i) < total && dist[static_cast<size_t>(i)] < 0) {
      dist[static_cast<size_t>(i)] = 0;
      queue.push_back(i);
    }
  const int32_t radius = Analyzer->SearchLevel + 1;
  for (size_t q = 0; q < queue.size(); ++q) {
    const TMLTreeNode* v = Tree->Node[static_cast<size_t>(queue[q])].get();
    const int32_t d = dist[static_cast<size_t>(v->Index)];
    if (d == radius) continue;
    for (const TMLTreeNode* w : {v->Anc, v->Des1, v->Des2})
      if (w && dist[static_cast<size_t>(w->Index)] < 0) {
        dist[static_cast<size_t>(w->Index)] = d + 1;
        queue.push_back(w->Index);
      }
  }
  for (size_t i = 0; i < total; ++i) Far[i] = dist[i] < 0;
}

void TMLTreeSearchThread::PrepareRound() {
  // The workers read every node's vectors: none may lag behind a branch change.
  Tree = Analyzer->MLTree.get();
  const bool changed = KeepRootOnTip();
  const bool current = FVectorsCurrent && !changed && ReusesRoundVectors;
  FVectorsCurrent = false;
  if (current) return;
  TPassPool pool(*Tree);
  Tree->ComputeAllL1(Tree->Root);
  Tree->ComputeL0Config(Tree->Root);
  Tree->ComputeAllL0();
}

TMLTreeNode* TMLTreeSearchThread::RootSideOf(const TSwapData& Swap) const {
  TMLTreeNode* a = Tree->Node[static_cast<size_t>(Swap.NodeIndex[1])].get();
  TMLTreeNode* s = Tree->Node[static_cast<size_t>(Swap.NodeIndex[2])].get();
  if (s->Anc == a) return nullptr;
  const TMLTreeNode* p = Tree->Node[static_cast<size_t>(Swap.NodeIndex[3])].get();
  return a->Des1 == p ? a->Des2 : a->Des1;
}

void TMLTreeSearchThread::ApplySwap(TSwapData& Swap) {
  auto node = [&](int32_t k) {
    return Tree->Node[static_cast<size_t>(Swap.NodeIndex[static_cast<size_t>(k)])].get();
  };
  TMLTreeNode* a = node(1);
  TMLTreeNode* s = node(2);
  TMLTreeNode* x = node(Swap.Kind == 1 ? Swap.Count - 1 : Swap.Count);
  if (TMLTreeNode* c = RootSideOf(Swap)) {
    // The root's tip was pruned with the root on the branch of c: so it is here first.
    TMLTreeNode* root = s->Anc;
    (root->Des1 == s ? root->Des1 : root->Des2) = c;
    c->Anc = root;
    (a->Des1 == c ? a->Des1 : a->Des2) = s;
    s->Anc = a;
    c->Flag = false;
  }
  TMLTreeNode* other = a->Des1 == s ? a->Des2 : a->Des1;
  TMLTreeNode* g = a->Anc;
  if (g->Des1 == a)
    g->Des1 = other;
  else
    g->Des2 = other;
  other->Anc = g;
  TMLTreeNode* y = x->Anc;
  if (y->Des1 == x)
    y->Des1 = a;
  else
    y->Des2 = a;
  a->Anc = y;
  if (a->Des1 == s)
    a->Des2 = x;
  else
    a->Des1 = x;
  x->Anc = a;
  for (int32_t k = 1; k <= Swap.Count; ++k) {
    TMLTreeNode* v = node(k);
    v->BLen = Swap.BLen[static_cast<size_t>(k)];
    v->SetSE(Swap.SE[static_cast<size_t>(k)]);
    Tree->ComputeNodeProb(v);
    v->Flag = false;
  }
}

// The workers prune the root's tip from beside its sibling's children, as if the root were on the
// sibling's branch: that holds when the root is on the tip's branch and the tip has all of it. A round that
// moved the tip (or regrafted onto its branch) leaves the root elsewhere: it goes back onto the tip.
bool TMLTreeSearchThread::KeepRootOnTip() {
  TMLTreeNode* root = Tree->Root;
  TMLTreeNode* tip = FRootTip >= 0 ? Tree->Node[static_cast<size_t>(FRootTip)].get() : nullptr;
  if (!tip || (tip->Anc != root && (root->Des1->IsOTU() || root->Des2->IsOTU())))
    tip = root->Des1->IsOTU() ? root->Des1 : root->Des2->IsOTU() ? root->Des2 : nullptr;
  if (!tip) return false;
  FRootTip = tip->Index;
  const bool hadFixed = root->Des1->FixedBLen || root->Des2->FixedBLen;
  const bool moved = tip->Anc != root;
  if (moved) {
    // The tip's mark makes it the root's child that takes the root's branch.
    tip->Flag = true;
    Tree->MoveRoot(tip);
    Tree->Initialize(false, true);
  }
  TMLTreeNode* other = root->Des1 == tip ? root->Des2 : root->Des1;
  const bool lengthened = other->BLen != 0;
  if (lengthened) {
    tip->BLen += other->BLen;
    tip->SetSE(tip->GetSE() + other->GetSE());
    other->BLen = 0;
    other->SetSE(0);
    Tree->ComputeNodeProb(tip);
    Tree->ComputeNodeProb(other);
  }
  tip->FixedBLen = false;
  other->FixedBLen = hadFixed;
  return moved || lengthened;
}

// The shorter branch of the root is the fixed one, as the optimisation leaves it; a node moved away from
// the root takes no fixed mark along.
void TMLTreeSearchThread::KeepRootBranchFixed(bool HadFixed) {
  for (int32_t i = 0; i <= 2 * Tree->NoOfSeqs - 2; ++i) {
    TMLTreeNode* v = Tree->Node[static_cast<size_t>(i)].get();
    if (v->Anc != Tree->Root) v->FixedBLen = false;
  }
  TMLTreeNode* d1 = Tree->Root->Des1;
  TMLTreeNode* d2 = Tree->Root->Des2;
  if (HadFixed && !d1->FixedBLen && !d2->FixedBLen) (d2->BLen < d1->BLen ? d2 : d1)->FixedBLen = true;
}

void TMLTreeSearchThread::RecomputeMarked() {
  std::vector<TMLTreeNode*> order;
  PostOrder(Tree->Root, order);
  for (TMLTreeNode* v : order)
    if (!v->Flag) Tree->ComputeL1Config(v, true);
  ComputeAllL0Configs();
  TPassPool pool(*Tree);
  Tree->ComputeAllL1(Tree->Root);
  Tree->ComputeAllL0();
  Tree->SetLogLikelihood(Tree->RootLogLikelihood());
  FVectorsCurrent = true;
}

// A node's numbering reads only its parent's and its sibling's, so the subtrees below the tree's top are
// numbered side by side once the top is. The top is split at its largest subtree until none holds more than
// a share of the inner nodes: the root sits on a tip, and the tree hangs from it unbalanced.
void TMLTreeSearchThread::ComputeAllL0Configs() {
  const int32_t threads = OutsideConfigsOnThreads ? Tree->NoOfThreads : 1;
  std::vector<TMLTreeNode*> order;
  PostOrder(Tree->Root, order);
  std::vector<int32_t> inner(Tree->Node.size(), 0);
  for (const TMLTreeNode* v : order)
    inner[static_cast<size_t>(v->Index)] =
        1 + inner[static_cast<size_t>(v->Des1->Index)] + inner[static_cast<size_t>(v->Des2->Index)];
  const int32_t share = threads > 1 ? static_cast<int32_t>(order.size()) / (2 * threads) : 0;
  std::vector<TMLTreeNode*> pieces{Tree->Root};
  for (;;) {
    auto largest =
        std::max_element(pieces.begin(), pieces.end(), [&](const TMLTreeNode* x, const TMLTreeNode* y) {
          return inner[static_cast<size_t>(x->Index)] < inner[static_cast<size_t>(y->Index)];
        });
    TMLTreeNode* v = *largest;
    if (threads <= 1 || inner[static_cast<size_t>(v->Index)] <= std::max(share, 1)) break;
    Tree->ComputeL0Config(v);
    *largest = v->Des1;
    pieces.push_back(v->Des2);
  }
  RunPiecesOnDemand(threads, static_cast<int64_t>(pieces.size()), [&](int64_t Piece) {
    std::vector<TMLTreeNode*> stack{pieces[static_cast<size_t>(Piece)]};
    while (!stack.empty()) {
      TMLTreeNode* v = stack.back();
      stack.pop_back();
      if (v->IsOTU()) continue;
      Tree->ComputeL0Config(v);
      stack.push_back(v->Des1);
      stack.push_back(v->Des2);
    }
  });
}

int32_t TMLTreeSearchThread::CollectAndApply() {
  AllSwaps.clear();
  for (TMLTreeSearchOnNodeThread* w : Workers) {
    if (!w) continue;
    while (!w->SwapList.empty()) {
      AllSwaps.push_back(std::move(w->SwapList.back()));
      w->SwapList.pop_back();
    }
  }
  FChangedNodes.clear();
  for (const auto& swap : AllSwaps)
    FChangedNodes.insert(FChangedNodes.end(), swap->NodeIndex.begin(), swap->NodeIndex.end());
  if (AllSwaps.empty()) return 0;
  // Equal gains go by the centre's index, then kind, so that the tree found does not depend on which
  // worker found a record.
  std::sort(AllSwaps.begin(), AllSwaps.end(), [](const auto& x, const auto& y) {
    if (x->Gain != y->Gain) return x->Gain > y->Gain;
    if (x->NodeIndex[3] != y->NodeIndex[3]) return x->NodeIndex[3] < y->NodeIndex[3];
    if (x->NodeIndex[2] != y->NodeIndex[2]) return x->NodeIndex[2] < y->NodeIndex[2];
    return x->Kind < y->Kind;
  });
  const int32_t n = Tree->NoOfSeqs;
  TTreeData backup(n, true, true, false);
  Tree->GetTreeData(backup);
  const Extended oldLnL = Tree->LogLikelihood;
  bool hadFixed = false;
  for (int32_t i = 0; i <= 2 * n - 2; ++i)
    hadFixed = hadFixed || Tree->Node[static_cast<size_t>(i)]->FixedBLen;
  const int32_t d1 = Tree->Root->Des1->Index, d2 = Tree->Root->Des2->Index;
  int32_t applied = ApplySwaps(static_cast<int32_t>(AllSwaps.size()), hadFixed);
  if (Tree->LogLikelihood < oldLnL) {
    // Moves that gain each on its own may lose together: the best one alone is tried before the round
    // gives up, on the tree rooted as the records were made.
    const bool rooted = RestoreTree(backup, oldLnL, d1, d2, hadFixed);
    applied = applied > 1 && rooted ? ApplySwaps(1, hadFixed) : 0;
    if (applied > 0 && Tree->LogLikelihood < oldLnL) {
      RestoreTree(backup, oldLnL, d1, d2, hadFixed);
      applied = 0;
    }
  }
  Analyzer->UpdateNodeConsistency();
  AllSwaps.clear();
  return applied;
}

int32_t TMLTreeSearchThread::ApplySwaps(int32_t Limit, bool HadFixed) {
  SetAllFlags(*Tree);
  int32_t applied = 0;
  for (auto& swap : AllSwaps) {
    bool free = applied < Limit;
    for (int32_t k = 1; k <= swap->Count && free; ++k)
      free = Tree->Node[static_cast<size_t>(swap->NodeIndex[static_cast<size_t>(k)])]->Flag;
    if (free)
      if (const TMLTreeNode* c = RootSideOf(*swap)) free = c->Flag;
    swap->Applied = free;
    if (!free) continue;
    ApplySwap(*swap);
    ++applied;
  }
  KeepRootBranchFixed(HadFixed);
  for (auto& swap : AllSwaps) {
    if (!swap->Applied) continue;
    for (TMLTreeNode* v = Tree->Node[static_cast<size_t>(swap->NodeIndex[0])].get(); v && v->Flag; v = v->Anc)
      v->Flag = false;
  }
  RecomputeMarked();
  return applied;
}

bool TMLTreeSearchThread::RestoreTree(const TTreeData& Backup, Extended LnL, int32_t Des1, int32_t Des2,
                                      bool HadFixed) {
  FVectorsCurrent = false;
  Tree->SetTreeData(Backup);
  // The tree's own rooting moves the root; back on its branch every node has its former parent again.
  TMLTreeNode* a = Tree->Node[static_cast<size_t>(Des1)].get();
  TMLTreeNode* b = Tree->Node[static_cast<size_t>(Des2)].get();
  if (a->Anc == b)
    Tree->MoveRoot(a);
  else if (b->Anc == a)
    Tree->MoveRoot(b);
  for (TMLTreeNode* v : {a, b}) v->BLen = Backup.GetBLen(v->Index);
  Tree->ComputeNodeHeights();
  Tree->Initialize(false, true);
  SetAllFlags(*Tree);
  KeepRootBranchFixed(HadFixed);
  // The tree is the one the round started from: so is its value.
  Tree->SetLogLikelihood(LnL);
  return a->Anc == Tree->Root && b->Anc == Tree->Root;
}

bool TMLTreeSearchThread::PrepareSearch() {
  Tree = Analyzer->MLTree.get();
  if (!Tree) return false;
  Tree->OnProgress =
      IsReplicate
          ? TMLTreeProgressEvent()
          : TMLTreeProgressEvent([this](int32_t P, const std::string& S) { return SearchCheckCancel(P, S); });
  return true;
}

void TMLTreeSearchThread::SingleSearch() {
  MarkStartTime();
  if (!Initialize()) throw EKestError("Initialization of main ML search thread failed");
  if (!IsReplicate && ProgressDlg) ProgressDlg->UpdateRunStatusInfo("Log Likelihood", "Calculating...");
  SearchStatus = "Preparing ML analysis...";
  // A replicate has no final fit; the perturbed rounds compare trees under the start's model. A replicate
  // searches one start: with its rounds going on while they gain, the other one ended on the same trees (20
  // replicates on long tips).
  const bool fit = !IsReplicate && !Analyzer->GetModel()->BootTable;
  const bool ownStarts = SearchBothStarts && fit;
  const bool perturb = PerturbAfterSearch && ownStarts;
  if (!Analyzer->PrepareInitialTree(MakeNewInitialTree, {fit, perturb, false}) || Terminated())
    throw EAbort();
  CoarseStartFits = Analyzer->StartFitWasCoarse();
  if (!PrepareSearch()) throw EKestError("Initialization of main ML search thread failed");
  Tree->Precision = 8;
  Tree->MaxIter = 5;
  Tolerance = Tree->Delta;
  MaxRounds = 2 * Tree->MaxIter;
  const Extended start = Tree->LogLikelihood;
  SearchStatus = "Searching ML tree";
  ProgressPercent = 40;
  SearchProgressCheckCancel(40, SearchStatus);
  std::unique_ptr<TTreeData> other;
  if (Analyzer->ExtraStartTree) {
    other = std::make_unique<TTreeData>(Tree->NoOfSeqs, true, false, false);
    other->Assign(*Analyzer->ExtraStartTree);
    other->SetIsBLen(false);
  } else if (ownStarts) {
    other = std::move(Analyzer->OtherInitTree);
  }
  if (other) SetGaugeBand(40, 55, 40, 90);
  FRoundsGoOn = IsReplicate || !(other && perturb);
  StartResults.clear();
  StartRounds.clear();
  Search();
  if (IsCancelled()) throw EAbort();
  StartResults.push_back(Tree->LogLikelihood);
  StartRounds.push_back(RoundsDone);
  // Rounds judge interchanges under the lengths earlier rounds left, and nothing searches after a
  // replicate's: with its branches fitted, one of 16 Laurasiatherian replicates still had moves worth 7.6
  // units.
  while (IsReplicate) {
    Tree->OptimizeBLens(nullptr, 0, SearchStatus);
    Search();
    if (IsCancelled()) throw EAbort();
    if (FEndedWithoutMoves && RoundsDone == 1) break;
  }
  if (other) {
    SetGaugeBand(55, 70, 10, 90);
    SearchOtherStart(*other);
    if (IsCancelled()) throw EAbort();
    if (perturb) SearchPerturbed(70, 90);
    SetGaugeBand(0, 100);
    if (IsCancelled()) throw EAbort();
  }
  ProgressPercent = 90;
  SearchStatus = "Optimizing final tree";
  SearchProgressCheckCancel(90, SearchStatus);
  FinalOptimized = !Tree->Model->BootTable && (Tree->LogLikelihood > start || CoarseStartFits);
  if (FinalOptimized) {
    Tree->OptimizeClimbingRidges(
        [this](int32_t P, const std::string& S) {
          // The optimisation's own percents fill the last tenth of the gauge.
          return SearchProgressCheckCancel(P < 0 ? P : 90 + std::min(P, 100) / 10, S);
        },
        SearchStatus, false);
  }
  if (Terminated()) throw EAbort();
  Tree->Root->Des1->SetSE(Tree->Root->Des2->GetSE());
  MarkEndTime();
  AddRunStatistics();
  if (MLAnalysisInfo) {
    TAnalysisInfo& info = *MLAnalysisInfo;
    auto result = std::make_unique<TTreeData>(Tree->NoOfSeqs, true, true, false);
    Tree->GetTreeData(*result);
    if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
    info.MyOriTreeList->DeleteAll();
    info.MyOriTreeList->Add(std::move(result));
    if (ComputeDataCoverage && ComputeSiteCoverage(&info)) Tree->LoadDataCoverage((*info.MyOriTreeList)[0]);
  }
}

// Neighbour joining and parsimony start in different basins on real data, and interchanges do not leave
// the one they start in: the worse start often ends better.
void TMLTreeSearchThread::SearchOtherStart(TTreeData& Other) {
  const int32_t n = Tree->NoOfSeqs;
  TTreeData first(n, true, true, false);
  Tree->GetTreeData(first);
  const Extended firstLnL = Tree->LogLikelihood;
  auto firstModel = CopySubstitutionModel(Tree->Model);
  // The first search's tree node by node: the final fit may start from it.
  struct TNodeState {
    TMLTreeNode *Anc, *Des1, *Des2;
    Extended BLen, BLenVar;
    bool FixedBLen, Flag;
  };
  std::vector<TNodeState> firstNodes;
  for (int32_t i = 0; i <= 2 * n - 2; ++i) {
    const TMLTreeNode& v = *Tree->Node[static_cast<size_t>(i)];
    firstNodes.push_back({v.Anc, v.Des1, v.Des2, v.BLen, v.BLenVar, v.FixedBLen, v.Flag});
  }
  TMLTreeNode* firstRoot = Tree->Root;
  Analyzer->InitTree = std::make_unique<TTreeData>(n, true, false, false);
  Analyzer->InitTree->Assign(Other);
  // A coarse fit starts from the lengths fitted when the start trees were compared.
  if (!Analyzer->PrepareInitialTree(false, {CoarseStartFits, false, CoarseStartFits}) || Terminated())
    throw EAbort();
  if (!PrepareSearch()) throw EKestError("Initialization of main ML search thread failed");
  Tree->Precision = 8;
  Tree->MaxIter = 5;
  if (OtherStartEndsAtFirstTree && FEndedWithoutMoves) FEndTopology = &first;
  try {
    Search();
  } catch (...) {
    FEndTopology = nullptr;
    throw;
  }
  FEndTopology = nullptr;
  if (IsCancelled()) return;
  StartResults.push_back(Tree->LogLikelihood);
  StartRounds.push_back(RoundsDone);
  if (Tree->LogLikelihood > firstLnL) return;
  Tree->Model->Assign(*firstModel);
  if (CoarseStartFits) {
    // The final fit follows: from the tree exactly as the first search left it.
    for (size_t i = 0; i < firstNodes.size(); ++i) {
      TMLTreeNode& v = *Tree->Node[i];
      const TNodeState& f = firstNodes[i];
      v.Anc = f.Anc;
      v.Des1 = f.Des1;
      v.Des2 = f.Des2;
      v.BLen = f.BLen;
      v.BLenVar = f.BLenVar;
      v.FixedBLen = f.FixedBLen;
      v.Flag = f.Flag;
    }
    Tree->Root = firstRoot;
    Tree->ComputeNodeHeights();
    Tree->Initialize(false, true);
    Tree->SetLogLikelihood(firstLnL);
  } else {
    Tree->SetTreeData(first);
    Tree->Initialize(false, true);
    Tree->SetLogLikelihood(firstLnL);
  }
  Analyzer->UpdateNodeConsistency();
}

// Interchanges at a random half of the inner branches, one after another, so that neighbouring ones add
// up to wider moves: far enough to leave the basin of the last search, which interchanges alone would
// step straight back into, near enough for most of its splits to stay.
int32_t TMLTreeSearchThread::PerturbTree(TTreeData& T, TRandomEngine& Random) {
  const int32_t n = T.NoOfOTUs();
  const int32_t root = 2 * n - 2;
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeInfo v = T.GetNode(i);
    parent[static_cast<size_t>(v.des1)] = parent[static_cast<size_t>(v.des2)] = n + i;
  }
  // The root's two branches are one branch of the unrooted tree: an interchange across it changes nothing.
  std::vector<int32_t> inner;
  for (int32_t v = n; v < root; ++v)
    if (parent[static_cast<size_t>(v)] != root) inner.push_back(v);
  std::shuffle(inner.begin(), inner.end(), Random);
  inner.resize(std::min(inner.size(), static_cast<size_t>(n - 3) / 2));
  for (const int32_t v : inner) {
    const int32_t p = parent[static_cast<size_t>(v)];
    const TNodeInfo pv = T.GetNode(p - n);
    const int32_t s = pv.des1 == v ? pv.des2 : pv.des1;
    const TNodeInfo vv = T.GetNode(v - n);
    const bool first = (Random() & 1) == 0;
    const int32_t c = first ? vv.des1 : vv.des2;
    T.SetNode(p - n, pv.des1 == v ? v : c, pv.des1 == v ? c : v);
    T.SetNode(v - n, first ? s : vv.des1, first ? vv.des2 : s);
    parent[static_cast<size_t>(c)] = p;
    parent[static_cast<size_t>(s)] = v;
  }
  return static_cast<int32_t>(inner.size());
}

Extended TMLTreeSearchThread::SearchPerturbedTree(TTreeData& T) {
  Tree = Analyzer->MLTree.get();
  Tree->SetTreeData(T);
  Tree->Initialize(false, true);
  KeepRootBranchFixed(true);
  Analyzer->UpdateNodeConsistency();
  Tree->OptimizeBLens(nullptr, 0, SearchStatus);
  if (Terminated()) {
    SetIsCancelled(true);
    return 0;
  }
  SearchNearChanges = true;
  Search();
  SearchNearChanges = false;
  if (IsCancelled()) return 0;
  Tree->OptimizeBLens(nullptr, 0, SearchStatus);
  Tree->GetTreeData(T);
  return Tree->LogLikelihood;
}

int64_t TMLTreeSearchThread::SearchCopyMemorySize(const TMLTree& T) {
  return T.FullMemorySize() * 5 / 4 + 1;
}

int32_t TMLTreeSearchThread::SideBySideSearches(int64_t Cells, int64_t CopySize, int64_t Available,
                                                int32_t Threads, int32_t Wanted) {
  // A search on one thread hands no work to others; a tree's own threads gain little where the patterns
  // are few. Above this size a search uses the tree's own threads, one search at a time.
  if (Cells > TMLTreeAnalyzer::kSideBySideCells) return 1;
  int32_t width = std::max(1, std::min(Threads, Wanted));
  // Each search side by side holds a likelihood tree and its search's copies.
  if (Available > 0 && CopySize > 0)
    width = static_cast<int32_t>(std::clamp<int64_t>(Available / 2 / CopySize, 1, width));
  return width;
}

int32_t TMLTreeSearchThread::PerturbedRoundsWidth() const {
  if (IsReplicate || NoOfWorkers < 2 || !Tree) return 1;
  return SideBySideSearches(static_cast<int64_t>(Tree->NoOfSites) * Tree->NoOfSeqs,
                            SearchCopyMemorySize(*Tree), GetAvailablePhysicalMemory(), NoOfWorkers,
                            kRoundsAtOnce);
}

void TMLTreeSearchThread::TerminatedSet() {
  std::lock_guard<std::mutex> lock(FSlotLock);
  for (TMLTreeSearchThread* s : FRunningSlots) s->Terminate();
}

// Interchanges stop in the first local optimum they reach; searches from perturbed copies of the best
// trees go on until kUnsuccessfulRounds in a row have not bettered the best. The rounds go in batches of
// kRoundsAtOnce, each perturbed from the trees kept before its batch and merged in their order: the trees
// found do not depend on how many of them ran side by side.
void TMLTreeSearchThread::SearchPerturbed(int32_t Low, int32_t High) {
  const int32_t n = Tree->NoOfSeqs;
  if (n < 8) return;
  // The searches end with branches only roughly fitted: trees are compared with theirs fitted.
  Tree->OptimizeBLens(nullptr, 0, SearchStatus);
  // The best few trees found, best first; each round perturbs one of them drawn at random.
  std::vector<std::pair<Extended, std::unique_ptr<TTreeData>>> kept;
  auto keep = [&](Extended lnL, const TTreeData& T) {
    for (const auto& k : kept)
      if (std::fabs(k.first - lnL) < kPerturbationGain) return;
    if (static_cast<int32_t>(kept.size()) == kKeptTrees && lnL <= kept.back().first) return;
    auto t = std::make_unique<TTreeData>(n, true, true, false);
    t->Assign(T);
    auto at = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first < lnL; });
    kept.insert(at, {lnL, std::move(t)});
    if (static_cast<int32_t>(kept.size()) > kKeptTrees) kept.pop_back();
  };
  {
    TTreeData t(n, true, true, false);
    Tree->GetTreeData(t);
    keep(Tree->LogLikelihood, t);
  }
  PerturbedResults.clear();
  const int32_t width = PerturbedRoundsWidth();
  std::vector<std::unique_ptr<TMLTreeAnalyzer>> slotAnalyzers;
  std::vector<std::unique_ptr<TMLTreeSearchThread>> slots;
  for (int32_t i = 1; i < width; ++i) {
    auto a = std::make_unique<TMLTreeAnalyzer>(nullptr, nullptr, nullptr);
    a->Assign(*Analyzer);
    a->SetNoOfThreads(1);
    a->OtuNames = Analyzer->OtuNames;
    if (!a->MLTree) break;
    if (a->Model) a->Model->OnProgress = nullptr;
    a->MLTree->Precision = Tree->Precision;
    a->MLTree->MaxIter = Tree->MaxIter;
    a->MLTree->Delta = Tree->Delta;
    auto s = std::make_unique<TMLTreeSearchThread>(a.get());
    s->Initialize();
    s->SearchStatus = SearchStatus;
    s->Tolerance = Tolerance;
    s->MaxRounds = MaxRounds;
    slotAnalyzers.push_back(std::move(a));
    slots.push_back(std::move(s));
  }
  const bool alone = slots.empty();
  // With rounds side by side this thread searches on one thread too, as every round must.
  const int32_t ownWorkers = NoOfWorkers;
  if (!slots.empty()) {
    NoOfWorkers = 1;
    Analyzer->SetNoOfThreads(1);
  }
  {
    std::lock_guard<std::mutex> lock(FSlotLock);
    for (auto& s : slots) FRunningSlots.push_back(s.get());
    if (Terminated())
      for (auto& s : slots) s->Terminate();
  }
  TRandomEngine random(Analyzer->RandSeed);
  std::vector<std::unique_ptr<TTreeData>> batch;
  for (int32_t k = 0; k < kRoundsAtOnce; ++k)
    batch.push_back(std::make_unique<TTreeData>(n, true, true, false));
  std::vector<Extended> results(static_cast<size_t>(kRoundsAtOnce), 0);
  auto restore = [&] {
    std::lock_guard<std::mutex> lock(FSlotLock);
    FRunningSlots.clear();
    NoOfWorkers = ownWorkers;
    Analyzer->SetNoOfThreads(ownWorkers);
  };
  int32_t gauge = Low;
  bool cancelled = false;
  try {
    for (int32_t failed = 0; failed < kUnsuccessfulRounds && !cancelled;) {
      gauge = std::max(gauge, Low + (High - Low) * failed / kUnsuccessfulRounds);
      SetGaugeBand(gauge, gauge);
      for (auto& t : batch) {
        t->Assign(*kept[static_cast<size_t>(random() % kept.size())].second);
        PerturbTree(*t, random);
      }
      std::atomic<int32_t> next{0};
      std::exception_ptr failure;
      std::mutex failureLock;
      auto work = [&](TMLTreeSearchThread& s) {
        try {
          for (int32_t k; (k = next++) < kRoundsAtOnce && !s.IsCancelled();) {
            results[static_cast<size_t>(k)] = s.SearchPerturbedTree(*batch[static_cast<size_t>(k)]);
            // A round alone numbers every node anew and makes its vectors again: freed with the heap given
            // back before the next, they leave no holes that add up over the batch (on a large tree,
            // hundreds of megabytes).
            if (alone) {
              s.Tree->FreeVectors();
              ReturnFreedHeap();
            }
          }
        } catch (...) {
          std::lock_guard<std::mutex> lock(failureLock);
          if (!failure) failure = std::current_exception();
          next = kRoundsAtOnce;
        }
      };
      std::vector<std::thread> pool;
      for (auto& s : slots) pool.emplace_back(work, std::ref(*s));
      work(*this);
      for (auto& t : pool) t.join();
      // Each round leaves its old vectors in its thread's heap, where the next round on another thread
      // cannot reuse them.
      ReturnFreedHeap();
      if (failure) std::rethrow_exception(failure);
      cancelled = Terminated() || IsCancelled();
      for (auto& s : slots) cancelled = cancelled || s->IsCancelled();
      for (int32_t k = 0; k < kRoundsAtOnce && !cancelled && failed < kUnsuccessfulRounds; ++k) {
        const Extended lnL = results[static_cast<size_t>(k)];
        PerturbedResults.push_back(lnL);
        failed = lnL > kept.front().first + kPerturbationGain ? 0 : failed + 1;
        keep(lnL, *batch[static_cast<size_t>(k)]);
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  // The copies' memory goes back before the rest of the analysis (a bootstrap's replicates) runs.
  slots.clear();
  slotAnalyzers.clear();
  ReturnFreedHeap();
  if (cancelled) {
    SetIsCancelled(true);
    return;
  }
  Tree = Analyzer->MLTree.get();
  Tree->SetTreeData(*kept.front().second);
  Tree->Initialize(false, true);
  KeepRootBranchFixed(true);
  Tree->SetLogLikelihood(kept.front().first);
  Analyzer->UpdateNodeConsistency();
}

void TMLTreeSearchThread::Execute() {
  if (TAnalysisInfo* info = ProgressAnalysisInfo()) MLAnalysisInfo = info;
  SetAnalysisInfo(MLAnalysisInfo);
  ReturnValue = 1;
  try {
    if (Terminated()) throw EAbort();
    if (MLAnalysisInfo && MLAnalysisInfo->MLInitialTreeOption == 6 && !SearchPrepared)
      MultiStartSearch();
    else
      SingleSearch();
    ReturnValue = 0;
  } catch (const EAbort&) {
    // A stop is not a failure: the thread ends cancelled, with no error to show.
    SetIsCancelled(true);
    AddMessage("calculation aborted by user");
  } catch (const std::exception& e) {
    SetSuccess(false);
    AddMessage(e.what());
  }
  DetachAnalyzerFromProgress();
}

}  // namespace kest
