// The analyzer's parsimony-based initial trees: parsimony branch lengths and consistency, the initial tree
// by parsimony searches from random addition orders (alone or against neighbour joining), the set of
// distinct random-order start trees with its stop rules, and the first likelihood tree of a search.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#include "core/DateTime.h"
#include "core/DistanceMatrix.h"
#include "core/HeapPolicy.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ThreadRanges.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "tree/RobinsonFouldsMetric.h"
#include "tree/TreeList.h"
#include "treebuild/MPTree.h"
#include "treebuild/TreeComputer.h"

namespace kest {

namespace {

std::vector<std::string> SeqVector(const TStringList& Seqs) {
  std::vector<std::string> v;
  v.reserve(static_cast<size_t>(Seqs.Count()));
  for (int i = 0; i < Seqs.Count(); ++i) v.push_back(Seqs[i]);
  return v;
}

void LogLine(TStringList& Log, const std::string& Message) {
  Log.Add(Format("%-20s %s", FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()), Message));
}

}  // namespace

TInitMPTreeSearchThread::TInitMPTreeSearchThread(TPartitionList& APartitionList, const TMPTree& APrepared,
                                                 int32_t ANoOfThreads)
    : PartitionList(APartitionList), Prepared(APrepared), NoOfThreads(std::max(1, ANoOfThreads)) {}

std::unique_ptr<TTreeData> TInitMPTreeSearchThread::Search(uint64_t Seed) {
  const std::unique_ptr<TMPTree> mp = Prepared.Twin();
  mp->SetNoOfInitialTrees(1);
  mp->SetMaxNoOfTrees(1);
  mp->SearchLevel = 5;
  mp->RandomAddition = true;
  mp->RandomGenerator.seed(Seed);
  mp->Search();
  auto tree = std::make_unique<TTreeData>(mp->NoOfOTUs(), false, false, false);
  mp->GetTreeData(0, *tree);
  int32_t done;
  {
    std::lock_guard<std::mutex> hold(Lock);
    done = ++NoOfSearchesDone;
  }
  if (OnProgress) OnProgress(done * 10, "Making MP trees...");
  return tree;
}

void TInitMPTreeSearchThread::AddTrees(const TTreeData& Tree) {
  std::lock_guard<std::mutex> hold(Lock);
  PartitionList.AddTreeData(Tree, false);
}

void TInitMPTreeSearchThread::Run(const std::vector<uint64_t>& Seeds) {
  Success = true;
  Message.clear();
  std::vector<std::string> messages(Seeds.size());
  std::vector<std::unique_ptr<TTreeData>> found(Seeds.size());
  auto one = [&](size_t i) {
    try {
      found[i] = Search(Seeds[i]);
    } catch (const std::exception& e) {
      messages[i] = e.what();
    }
  };
  // The user's thread count, not one thread a seed: each search writes its own slot, so the trees are the
  // same on any count.
  RunInThreadRanges(NoOfThreads, static_cast<int64_t>(Seeds.size()), [&](int64_t first, int64_t last) {
    for (int64_t i = first; i < last; ++i) one(static_cast<size_t>(i));
  });
  for (const auto& m : messages)
    if (!m.empty()) {
      Success = false;
      Message = m;
      return;
    }
  // In the order of the searches, not of their ends, so that the first topology does not depend on timing.
  for (const auto& tree : found) AddTrees(*tree);
}

void TMLTreeAnalyzer::ComputeParsimonyBLens(TTreeData& Tree) {
  ParsimonyEngine().ComputeMPBLens(Tree);
}

TMPTree& TMLTreeAnalyzer::ParsimonyEngine() {
  const int32_t bits = BitsPerState();
  bool same =
      FParsimonyTree && bits == FParsimonyBits && static_cast<size_t>(Seqs->Count()) == FParsimonyRows.size();
  for (int32_t i = 0; same && i < Seqs->Count(); ++i)
    same = (*Seqs)[i] == FParsimonyRows[static_cast<size_t>(i)];
  if (!same) {
    FParsimonyTree.reset();
    FParsimonyRows = SeqVector(*Seqs);
    FParsimonyBits = bits;
    FParsimonyTree = std::make_unique<TMPTree>(
        Seqs->Count(),
        [this](int32_t t) -> const std::string& { return FParsimonyRows[static_cast<size_t>(t)]; }, bits);
  }
  return *FParsimonyTree;
}

void TMLTreeAnalyzer::MakeInitialTree(int32_t Method, bool CoarseFits) {
  if (Method == 5)
    throw EKestError(
        "Developer error: should not generate an initial tree when the user has already provided one");
  if (Method == 6)
    throw EKestError(
        "Developer error: call to wrong initial trees procedure - use the MakeParsimonyTrees function "
        "instead");
  const int32_t n = NoOfSeqs();
  OtherInitTree.reset();
  if (OnProgress) OnProgress(0, "Preparing initial tree");
  if (!InitTree) InitTree = std::make_unique<TTreeData>(n, true, false, false);
  TMPTree& scorer = ParsimonyEngine();
  const int32_t threads = std::max(1, NoOfThreads);
  auto copy = CopySubstitutionModel(Model.get());
  copy->NoOfThreads = threads;
  copy->SetBootTable(Model->BootTable);
  std::unique_ptr<TTreeData> njTree;
  auto makeNJ = [&] {
    TDistMatrixGuard D(n, true);
    FillPDistances(*copy, D.Get());
    AbortIfCancelled();
    njTree = std::make_unique<TTreeData>(n, true, false, false);
    MakeNJTree(*njTree, D.Get(), Model->BootTable != nullptr, &FRandom);
    AbortIfCancelled();
  };
  // The two fits read nothing of each other: where the data are small they run side by side, each with its
  // own model copy and part of the threads (a fit's result does not depend on its thread count).
  const bool sideBySide =
      Method == 4 && threads > 1 && static_cast<int64_t>(NoOfSites()) * n <= kSideBySideCells;
  std::unique_ptr<TGammaRateVariationModel> njModel;
  std::unique_ptr<TMLTree> t, u;
  struct TScratchEnd {
    TMLTreeAnalyzer& A;
    ~TScratchEnd() {
      A.SetScratchTree(nullptr, 0);
      A.SetScratchTree(nullptr, 1);
    }
  } scratchEnd{*this};
  auto fit = [CoarseFits](TMLTree& Tree, int32_t Threads, TTreeData& Data) {
    Tree.SetNoOfThreads(Threads);
    Tree.Precision = 7;
    Tree.MaxIter = 5;
    Tree.Initialize(false, true);
    if (CoarseFits) Tree.Delta = TMLTree::ToleranceFromPrecision(Tree.LogLikelihood, kCoarseStartPrecision);
    Tree.OptimizeBLens(nullptr, 0, "Optimizing initial tree");
    Tree.GetTreeData(Data);
    return Tree.LogLikelihood;
  };
  // The neighbour-joining tree's fit on a thread of its own beside the parsimony tree's (and its searches,
  // where they allow); stopped and waited for before its tree goes.
  struct TFitBeside {
    std::thread Thread;
    TMLTree* Tree = nullptr;
    std::exception_ptr Failure;
    Extended LnL = 0;
    Extended Join() {
      Thread.join();
      if (Failure) std::rethrow_exception(Failure);
      return LnL;
    }
    ~TFitBeside() {
      if (!Thread.joinable()) return;
      Tree->SetCancelled(true);
      Thread.join();
    }
  } beside;
  auto startBeside = [&](int32_t Threads) {
    njModel = CopySubstitutionModel(copy.get());
    u = std::make_unique<TMLTree>(*Seqs, *njTree, *njModel, IsRooted);
    SetScratchTree(u.get(), 1);
    beside.Tree = u.get();
    beside.Thread = std::thread([&beside, &fit, &u, &njTree, Threads] {
      try {
        beside.LnL = fit(*u, Threads, *njTree);
      } catch (...) {
        beside.Failure = std::current_exception();
      }
    });
  };
  // The ten searches are short beside a fit and make as many waves on one thread fewer (two on eight
  // threads): then the neighbour-joining tree is made first and fitted on one thread while the searches and
  // the parsimony tree's fit take the others (a pass on one thread takes 1.4x one on eight at 100 x 2,000).
  const int32_t starts = 10;
  const bool fitBeside =
      sideBySide && (starts + threads - 2) / (threads - 1) == (starts + threads - 1) / threads;
  std::unique_ptr<TTreeData> mpTree;
  if (Method == 3 || Method == 4) {
    if (OnProgress) OnProgress(0, "Making initial MP trees");
    TPartitionList topologies(n, starts, false);
    FRandom.seed(RandSeed);
    std::vector<uint64_t> seeds(starts);
    for (auto& s : seeds) s = FRandom();
    int32_t searchThreads = threads;
    if (fitBeside) {
      makeNJ();
      startBeside(1);
      searchThreads = threads - 1;
    }
    TInitMPTreeSearchThread search(topologies, scorer, searchThreads);
    search.OnProgress = CheckCancelEvent;
    search.Run(seeds);
    AbortIfCancelled();
    if (!search.Success) throw EKestError(search.Message);
    mpTree = topologies.GetTreeData(0);
    mpTree->SetIsBLen(true);
    double best = scorer.ComputeMPBLens(*mpTree);
    for (int32_t i = 1; i < topologies.GetNoOfTrees(); ++i) {
      auto candidate = topologies.GetTreeData(i);
      candidate->SetIsBLen(true);
      AbortIfCancelled();
      const double score = scorer.ComputeMPBLens(*candidate);
      if (score < best) {
        best = score;
        mpTree = std::move(candidate);
      }
    }
    InitialBLensMethod = 1;
    if (Method == 3) {
      InitTree->Assign(*mpTree);
      if (CheckCancelEvent) CheckCancelEvent(0, "Optimizing...");
      return;
    }
  }
  if (OnProgress) OnProgress(Method == 4 ? 10 : 0, "Making initial NJ tree");
  if (CheckCancelEvent) CheckCancelEvent(0, "Making NJ tree...");
  if (njTree)
    AbortIfCancelled();
  else
    makeNJ();
  InitialBLensMethod = 2;
  if (CheckCancelEvent) CheckCancelEvent(0, "Optimizing...");
  if (Method == 0) {
    InitTree->Assign(*njTree);
    if (OnProgress) OnProgress(10, "Making initial NJ tree");
    return;
  }
  if (OnProgress) OnProgress(10, "Comparing NJ and MP for initial tree");
  t = std::make_unique<TMLTree>(*Seqs, *mpTree, *copy, IsRooted);
  SetScratchTree(t.get(), 0);
  Extended mpLnL = 0, njLnL = 0;
  if (sideBySide) {
    if (!fitBeside) startBeside(threads / 2);
    mpLnL = fit(*t, fitBeside ? threads - 1 : threads - threads / 2, *mpTree);
    njLnL = beside.Join();
    if (OnProgress) OnProgress(15, "Comparing NJ and MP for initial tree");
  } else {
    mpLnL = fit(*t, threads, *mpTree);
    if (OnProgress) OnProgress(15, "Comparing NJ and MP for initial tree");
    t->SetTreeData(*njTree);
    njLnL = fit(*t, threads, *njTree);
  }
  if (njLnL < mpLnL) {
    InitTree->Assign(*mpTree);
    InitialBLensMethod = 1;
    OtherInitTree = std::move(njTree);
  } else {
    InitTree->Assign(*njTree);
    InitialBLensMethod = 2;
    OtherInitTree = std::move(mpTree);
  }
  if (OnProgress) OnProgress(20, "Comparing NJ and MP for initial tree");
}

bool TMLTreeAnalyzer::IsDuplicateTree(const TTreeData& Candidate, const TTreeList& Trees, int32_t Capacity) {
  if (Trees.Count() == 0) return false;
  if (!FTopologies) {
    FTopologies = std::make_unique<TPartitionList>(Candidate.NoOfOTUs(), Capacity + 1, false);
    // The first kept tree is known too, so that a candidate equal to it counts as a duplicate.
    FTopologies->AddTreeData(Trees[0], false);
  }
  return !FTopologies->AddTreeData(Candidate, false);
}

bool TMLTreeAnalyzer::HasRFCoalesced(const TTreeList& Trees, TStringList& Log) {
  if (Trees.Count() < 2) return false;
  TRobinsonFouldsMetric rf;
  double sum = 0;
  int pairs = 0;
  for (int i = 0; i < Trees.Count(); ++i)
    for (int j = i + 1; j < Trees.Count(); ++j) {
      sum += rf.ComputeDistance(Trees[i], Trees[j]);
      ++pairs;
    }
  FMeanRFHistory.push_back(sum / pairs);
  const size_t h = FMeanRFHistory.size();
  if (h < 3 || std::fabs(FMeanRFHistory[h - 1] - FMeanRFHistory[h - 2]) > 1e-12) return false;
  LogLine(Log, Format("avg Robinson-Foulds distance between %d MP trees has coalesced", Trees.Count()));
  return true;
}

void TMLTreeAnalyzer::MakeParsimonyTrees(int32_t N, TTreeList& Trees, TStringList& Log,
                                         std::string& Summary) {
  Summary.clear();
  if (Model->BootTable)
    throw EKestError(
        "developer error: TMLTreeAnalyzer.MakeParsimonyTrees is not intended for bootstrap analyses");
  if (OnProgress) OnProgress(0, "Making Initial Parsimony Trees");
  FMeanRFHistory.clear();
  FTopologies.reset();
  Trees.SetIsBLen(true);
  const int32_t maxSearches = std::max(2 * N, 100);
  LogLine(Log, Format("attempting to find %d MP start trees", N));
  LogLine(Log, Format("maximum number of MP searches to try is %d", maxSearches));
  const int32_t n = NoOfSeqs();
  const TMPTree& prepared = ParsimonyEngine();
  int32_t searches = 0, duplicates = 0;
  bool coalesced = false;
  FRandom.seed(RandSeed);
  while (!coalesced && Trees.Count() < N && searches < maxSearches && duplicates < N) {
    ++searches;
    const std::unique_ptr<TMPTree> twin = prepared.Twin();
    TMPTree& mp = *twin;
    mp.SetNoOfInitialTrees(10);
    mp.SetMaxNoOfTrees(10);
    mp.SearchLevel = 5;
    mp.RandomAddition = true;
    mp.RandomGenerator.seed(FRandom());
    mp.Status = "Searching for initial MP trees";
    mp.Search();
    auto candidate = std::make_unique<TMPMLTreeData>(n);
    candidate->SetIsBLen(true);
    if (mp.NoOfTrees() == 1) {
      mp.GetTreeData(0, *candidate);
    } else {
      LogLine(Log, Format("MP search found %d trees. Selecting one tree at random", mp.NoOfTrees()));
      mp.GetTreeData(static_cast<int32_t>(RandomIntBelow(FRandom, static_cast<uint64_t>(mp.NoOfTrees()))),
                     *candidate);
    }
    if (IsDuplicateTree(*candidate, Trees, maxSearches)) {
      LogLine(Log, "skipping duplicate tree");
      ++duplicates;
    } else {
      candidate->SetSumOfBranchLengths(mp.ComputeMPBLens(*candidate));
      candidate->SetTreeLength(mp.GetTreeLength());
      Trees.Add(std::move(candidate));
      LogLine(Log, Format("adding MP tree #%d", Trees.Count()));
      coalesced = HasRFCoalesced(Trees, Log);
    }
    if (OnUpdateRunStatus)
      OnUpdateRunStatus("Initial Trees",
                        Format("%d trees found and %d duplicates discarded", Trees.Count(), duplicates));
    if (CheckCancelEvent &&
        CheckCancelEvent(static_cast<int32_t>(Round(static_cast<double>(Trees.Count()) / N * 100)),
                         "Making Initial Parsimony Trees"))
      throw EAbort("user cancelled");
  }
  if (coalesced)
    LogLine(Log, "terminating generation of MP trees because avg RF distance has coalesced");
  else if (Trees.Count() == N)
    LogLine(Log, Format("completed generation of %d MP trees", N));
  else if (searches == maxSearches)
    LogLine(Log,
            Format("terminating generation of MP trees because the max(%d) number of attemps have been made",
                   maxSearches));
  else if (duplicates == N)
    LogLine(Log, Format("terminating generation of MP trees because %d searches produced identical trees",
                        duplicates));
  if (duplicates >= 1) LogLine(Log, Format("%d non-unique parsimony tree(s) were discarded", duplicates));
  if (Trees.Count() > 0) {
    TMLTree t(*Seqs, Trees[0], *Model, false);
    t.SetNoOfThreads(std::max(1, NoOfThreads));
    for (int32_t i = 0; i < Trees.Count(); ++i) {
      if (OnUpdateRunStatus)
        OnUpdateRunStatus("Initial Trees", Format("Analyzing Initial Parsimony Trees (%d/%d)", i + 1, N));
      t.SetTreeData(Trees[i]);
      t.Initialize(false, true);
      t.OptimizeBLens(nullptr, 0, "");
      if (auto* scored = dynamic_cast<TMPMLTreeData*>(&Trees[i])) scored->SetLogLikelihood(t.LogLikelihood);
      if (CheckCancelEvent &&
          CheckCancelEvent(static_cast<int32_t>(Round(static_cast<double>(i + 1) / Trees.Count() * 100)),
                           "Analyzing Initial Parsimony Trees"))
        throw EAbort("user cancelled");
    }
  }
  Summary = Format("%d random order MP trees were generated.", Trees.Count());
  if (OnRemoveRunStatus) OnRemoveRunStatus("Initial Trees");
  FTopologies.reset();
}

void TMLTreeAnalyzer::UpdateNodeConsistency() {
  if (!MLTree) return;
  const int32_t n = NoOfSeqs();
  TTreeData tree(n, true, false, true);
  MLTree->GetTreeData(tree);
  ParsimonyEngine().ComputeConsistency(tree);
  // The consistency of internal node v stands in slot v - n, not in the node's own branch slot.
  for (int32_t v = n; v <= 2 * n - 2; ++v) MLTree->Node[static_cast<size_t>(v)]->Stats = tree.GetStats(v - n);
}

bool TMLTreeAnalyzer::PrepareInitialTree(bool MakeNewTree, TStartFit Fit) {
  const bool small = static_cast<int64_t>(NoOfSites()) * NoOfSeqs() <= kSideBySideCells;
  bool lengthsFitted = false;
  if (MakeNewTree || !InitTree) {
    if (OnProgress && OnProgress(0, "Making initial tree")) return false;
    // The comparison of both start trees makes the other start: the fit is coarse only without
    // FullWithOtherStart.
    lengthsFitted = InitialTreeMethod == 4 && Fit.Coarse && small && !Fit.FullWithOtherStart;
    MakeInitialTree(InitialTreeMethod, lengthsFitted);
    // The start's distances, parsimony trees and their likelihood tree are gone: the heap they leave would
    // otherwise stay beside the likelihood tree made next.
    ReturnFreedHeap();
  } else if (!Fit.KeepLengths || !InitTree->isBLen()) {
    ComputeInitialBLens(2);
  }
  if (MLTree)
    MLTree->SetTreeData(*InitTree);
  else
    ReplaceMLTree(NewMLTree(*Model));
  const int32_t p = InitialTreeMethod == 4 ? 20 : 10;
  if (OnProgress && OnProgress(p, "Optimizing initial tree")) return false;
  UpdateNodeConsistency();
  TMLTreeNode* longest = MLTree->Node[0].get();
  for (int32_t i = 1; i < NoOfSeqs(); ++i)
    if (MLTree->Node[static_cast<size_t>(i)]->BLen > longest->BLen)
      longest = MLTree->Node[static_cast<size_t>(i)].get();
  longest->SearchDone = false;
  MLTree->MoveRoot(longest);
  MLTree->Initialize(true, true);
  MLTree->SetNoOfThreads(std::max(1, NoOfThreads));
  MLTree->OnProgress = CheckCancelEvent;
  if (OnProgress && OnProgress(p, "Optimizing initial tree")) return false;
  // The optimisation counts its own percents; they fill the band from here to the search's start (40), so
  // the gauge never runs back.
  TMLProgressEvent band;
  if (OnProgress)
    band = [this, p](int32_t q, const std::string& s) {
      return OnProgress(q < 0 ? q : p + std::min(q, 100) * (40 - p) / 100, s);
    };
  // On large data the full fit uses the threads well and the final fit would redo what the coarse one left.
  FStartFitCoarse = Fit.Coarse && small && !(Fit.FullWithOtherStart && (OtherInitTree || ExtraStartTree));
  if (!FStartFitCoarse) return MLTree->Optimize(band, "Optimizing initial tree", false);
  // Most of a full fit's cycles gain less than the search's first branch steps do; the tolerance the search
  // and its callers read is the full one.
  TGammaRateVariationModel& m = *MLTree->Model;
  const Extended modelDelta = m.Delta;
  const int32_t precision = MLTree->Precision;
  struct TRestore {
    TMLTree& Tree;
    TGammaRateVariationModel& M;
    Extended Delta;
    int32_t Precision;
    ~TRestore() {
      M.Delta = Delta;
      Tree.Precision = Precision;
      Tree.Delta = TMLTree::ToleranceFromPrecision(Tree.LogLikelihood, Precision);
      Tree.Shortcuts = {};
    }
  } restore{*MLTree, m, modelDelta, precision};
  MLTree->Precision = kCoarseStartPrecision;
  // Lengths from the start trees' comparison are fitted under this model, to this tolerance.
  MLTree->Shortcuts = {lengthsFitted, true};
  m.Delta =
      std::max(modelDelta, TMLTree::ToleranceFromPrecision(MLTree->LogLikelihood, kCoarseStartPrecision));
  return MLTree->Optimize(band, "Optimizing initial tree", false);
}

}  // namespace kest
