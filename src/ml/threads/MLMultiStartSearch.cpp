// The search from several start trees: one neighbour-joining tree and the parsimony trees, each searched
// in full unless its start is clearly worse than the best result's start; the best result is kept.
#include <algorithm>
#include <cmath>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "ml/threads/MLTreeSearchThread.h"
#include "ml/tree/MLTree.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// Gives the caller a tree of its own: the best tree must outlive the lists and stay as it is while
// the original goes on being used.
std::unique_ptr<TMPMLTreeData> CopyOf(const TMPMLTreeData& T) {
  auto copy = std::make_unique<TMPMLTreeData>(T.NoOfOTUs());
  copy->SetIsBLen(T.isBLen());
  copy->SetIsSE(T.isSE());
  copy->Assign(T);
  return copy;
}

// Shortest parsimony trees first (ties: the better log likelihood), at most Limit kept.
void SortAndTrim(TTreeList& Trees, int32_t Limit) {
  // The trees leave the list while they are sorted, since the list owns them; the vector holds
  // them until the kept ones are added back in order. The sort is stable, so trees that compare
  // equal keep the order they were generated in.
  std::vector<std::unique_ptr<TTreeData>> all;
  while (Trees.Count() > 0) all.push_back(Trees.ExtractTree(0));
  std::stable_sort(all.begin(), all.end(), [](const auto& x, const auto& y) {
    return CompareMPMLTreeData(static_cast<const TMPMLTreeData&>(*x), static_cast<const TMPMLTreeData&>(*y)) <
           0;
  });
  // A negative Limit counts as 0 and empties the list; shrinking the vector frees the trees beyond
  // the limit.
  if (static_cast<int32_t>(all.size()) > Limit) all.resize(static_cast<size_t>(std::max(0, Limit)));
  for (auto& t : all) Trees.Add(std::move(t));
}

}  // namespace

// Log likelihoods are taken as negative, so the larger absolute value is the worse one. A start is
// skipped when it is more than 2 units worse: against -1002, a start of -1005 gives 1005 - 1002 -
// 2 = 1 and is skipped, one of -1003.5 gives -0.5 and is searched.
bool TMLTreeSearchThread::SkipStartTree(Extended Initial, Extended BestsInitial) {
  return std::fabs(Initial) - std::fabs(BestsInitial) - 2 > 1e-12;
}

// With negative values the smaller absolute value wins: -1000 replaces -1001. A tie within 1e-12
// keeps the earlier result.
bool TMLTreeSearchThread::ReplacesBest(Extended LnL, Extended BestLnL) {
  return std::fabs(BestLnL) - std::fabs(LnL) > 1e-12;
}

// Takes the one shared model back from an analyzer that is about to be replaced, so that the next
// can be built on it. Without an analyzer, or with one whose model has already moved out,
// MultiStartModel stays as it is.
void TMLTreeSearchThread::ReturnModel(TMLTreeAnalyzer* Old) {
  if (!Old || !Old->Model) return;
  // The tree borrows the model: it goes first.
  if (Old->MLTree) Old->MLTree->OnProgress = nullptr;
  Old->MLTree.reset();
  // Must come before the move, which leaves Old->Model null and so nothing to unregister by.
  if (Old->RuntimeProgress) Old->RuntimeProgress->UnregisterCancellable(Old->Model.get());
  MultiStartModel = std::move(Old->Model);
}

void TMLTreeSearchThread::SetUpAnalyzer(std::unique_ptr<TMLTreeAnalyzer> NewAnalyzer) {
  TAnalysisInfo& info = *MLAnalysisInfo;
  TMLTreeAnalyzer& a = *NewAnalyzer;
  a.SetNoOfThreads(info.NumberOfThreads);
  if (info.IsLargeDataset()) {
    a.CheckCancelEvent = [this](int32_t Progress, const std::string& S) {
      return SearchCheckCancel(Progress, S);
    };
    FOwnCheckCancel = true;
  }
  // A filter of -1 leaves the analyzer's own setting in force.
  if (info.MLSearchFilter > -1) a.MLSearchFilter = info.MLSearchFilter;
  a.SearchLevel = SearchLevelOf(info.MyTreePack.get());
  a.OtuNames = &info.MyOtuNames;
  a.InitialTreeMethod = 4;
  // The raw pointer is read before the next line moves NewAnalyzer away. The info object then
  // holds the analyzer, and this thread only refers to it.
  Analyzer = NewAnalyzer.get();
  info.MyMLAnalyzer = MakeOwnedPart(std::move(NewAnalyzer));
  if (info.MyTreePack) info.MyTreePack->SetMLInitialTreesMethod(6);
}

// Builds a fresh analyzer for each start. The model has to be reclaimed first, because the new
// analyzer is constructed from MultiStartModel.
void TMLTreeSearchThread::PrepareStartTree(TMPMLTreeData& T) {
  TAnalysisInfo& info = *MLAnalysisInfo;
  ReturnModel(Analyzer);
  if (info.MyTreePack && info.MyTreePack->DoesContain(ttUserTree))
    throw EKestError("user tree cannot be used for multi-starting tree search");
  // The analyzer receives a separate copy, so T remains the caller's and can later take the search
  // result.
  auto start = std::make_unique<TTreeData>(T.NoOfOTUs(), true, false, false);
  start->Assign(T);
  SetUpAnalyzer(
      std::make_unique<TMLTreeAnalyzer>(AnalysisSeqs(info), std::move(start), std::move(MultiStartModel)));
  if (!SearchPrepared) SearchPrepared = true;
  SavedOnProgressKept = false;
}

// Runs two full searches from the analyzer that PrepareStartTree has just set up, with the branch
// lengths fitted afresh in between. T is overwritten with the final tree, and its log likelihood
// is returned. A cancelled search leaves by EAbort, a failed initialization by EKestError.
Extended TMLTreeSearchThread::SearchFromStartTree(TMPMLTreeData& T, int32_t Low, int32_t High) {
  // The start's share of the gauge: the initial tree and the search fill its first half, the search of
  // the re-fitted tree the second, so the gauge never runs back from one search to the next.
  const int32_t middle = Low + (High - Low) / 2;
  SetGaugeBand(Low, middle, 0, 90);
  if (!Initialize()) throw EKestError("Initialization of main ML search thread failed");
  // Kept because T is refilled from the search tree below; the value is put back at the end.
  const double savedValue = T.Value();
  if (!Analyzer->PrepareInitialTree(false) || Terminated()) throw EAbort();
  if (!PrepareSearch()) throw EKestError("Initialization of main ML search thread failed");
  LocalModel = CopySubstitutionModel(Tree->Model);
  SearchStatus = "Optimizing tree";
  Search();
  if (IsCancelled()) throw EAbort();
  // This snapshot is also the fallback for the refit: it must be taken before the lengths are
  // reset.
  Tree->GetTreeData(T);
  const Extended l1 = Tree->LogLikelihood;
  Analyzer->ResetBLens(2);
  Tree->OptimizeBLens(nullptr, 0, "Optimizing tree");
  // A refit that ends lower than the first search by more than Tolerance is dropped: if l1 is
  // -1000 and the refit reaches -1003 with a tolerance below 3, the lengths saved in T return and
  // are optimized from there.
  if (Tree->LogLikelihood < l1 - Tolerance) {
    Tree->SetBLens(T);
    Tree->OptimizeBLens(nullptr, 0, "Optimizing tree");
  }
  SearchStatus = "Optimizing final tree";
  SetGaugeBand(middle, High, 40, 90);
  Search();
  if (IsCancelled()) throw EAbort();
  const Extended result = Tree->LogLikelihood;
  Tree->GetTreeData(T);
  T.SetValue(savedValue);
  return result;
}

// One substitution model serves the whole run. It is handed by move from MultiStartModel to each
// temporary analyzer and back, then from one start's analyzer to the next through
// PrepareStartTree. The neighbour-joining tree is searched first and sets the result to beat; the
// parsimony trees follow in sorted order.
void TMLTreeSearchThread::MultiStartSearch() {
  MarkStartTime();
  SearchProgressCheckCancel(0, "Initializing");
  TAnalysisInfo& info = *MLAnalysisInfo;
  TTreeList searched;
  searched.AssignOtuNames(info.MyOtuNames);
  LogLine("Executing ML tree search with multiple starting trees");
  MultiStartModel = CreateSubstitutionModel(
      info, [this](int32_t Progress, const std::string& S) { SearchCheckCancel(Progress, S); });
  TTreeList mpTrees;
  mpTrees.AssignOtuNames(info.MyOtuNames);
  const int32_t n = info.MySeqStrings ? info.MySeqStrings->Count() : 0;

  if (ProgressDlg) ProgressDlg->UpdateRunStatusInfo("Status", "Making initial NJ tree");
  auto njTree = std::make_unique<TMPMLTreeData>(n);
  njTree->SetIsBLen(true);
  {
    TMLTreeAnalyzer temp(AnalysisSeqs(info), nullptr, std::move(MultiStartModel));
    temp.SetNoOfThreads(info.NumberOfThreads);
    temp.CheckCancelEvent = [this](int32_t Progress, const std::string& S) {
      return SearchCheckCancel(Progress, S);
    };
    temp.MakeInitialTree(0);
    njTree->Assign(*temp.InitTree);
    njTree->SetInitialLogLikelihood(temp.GetLogLikelihood());
    {
      // This tree borrows temp's model, so its scope closes before the model is moved out of temp.
      TMLTree t(temp.GetSeqs(), *njTree, *temp.Model, false);
      t.SetNoOfThreads(std::max(1, temp.GetNoOfThreads()));
      t.Initialize(false, true);
      t.OptimizeBLens(nullptr, 0, "");
      // Replaces the value set above by the one after branch length optimization; SkipStartTree
      // later compares parsimony starts with it while this tree is the best.
      njTree->SetInitialLogLikelihood(t.LogLikelihood);
      TTreeData fitted(n, true, false, false);
      t.GetTreeData(fitted);
      njTree->SetSumOfBranchLengths(fitted.SBL());
    }
    MultiStartModel = std::move(temp.Model);
  }
  SearchPrepared = false;
  SearchProgressCheckCancel(5, "Generating initial MP trees");
  if (ProgressDlg) ProgressDlg->UpdateRunStatusInfo("Status", "Generating initial MP trees");
  if (ProgressDlg) ProgressDlg->UpdateRunStatusInfo("Status", "Making initial parsimony trees");
  {
    TMLTreeAnalyzer temp(AnalysisSeqs(info), nullptr, std::move(MultiStartModel));
    temp.SetNoOfThreads(info.NumberOfThreads);
    temp.CheckCancelEvent = [this](int32_t Progress, const std::string& S) {
      return SearchCheckCancel(Progress, S);
    };
    temp.OnUpdateRunStatus = [this](const std::string& Name, const std::string& Value) {
      UpdateRunStatusInfo(Name, Value);
    };
    temp.OnRemoveRunStatus = [this](const std::string& Name) { RemoveRunStatusInfo(Name); };
    TStringList runLog;
    std::string summary;
    try {
      temp.MakeParsimonyTrees(info.NumStartingMpTrees, mpTrees, runLog, summary);
    } catch (...) {
      // The model is rescued before the exception goes on, as it would otherwise be destroyed with
      // temp.
      MultiStartModel = std::move(temp.Model);
      throw;
    }
    MultiStartModel = std::move(temp.Model);
    SortAndTrim(mpTrees, info.NumStartingMpTrees);
    std::string text;
    for (int i = 0; i < runLog.Count(); ++i) text += (i > 0 ? "\n" : "") + runLog[i];
    LogLine(text);
  }
  // May be 0; the neighbour-joining result then stands alone, and the gauge shares still divide by
  // count + 1.
  const int32_t count = mpTrees.Count();
  LogLine(Format("Initial NJ tree has LnL=%.4n", njTree->InitialLogLikelihood()));
  LogLine(Format("Generated %d MP initial search trees", count));
  LogLine("Performing search with NJ tree as starting tree");

  if (ProgressDlg) {
    ProgressDlg->UpdateRunStatusInfo("Status", "Searching NJ tree");
    ProgressDlg->UpdateRunStatusInfo("Step", "NJ tree");
  }
  PrepareStartTree(*njTree);
  SearchStatus = "Optimizing initial NJ tree";
  // Making the start trees takes the first tenth of the gauge, each start an equal share of the rest.
  const auto share = [count](int32_t k) { return 10 + 90 * k / (count + 1); };
  // With 4 parsimony trees share(0) is 10 and share(1) is 10 + 90 / 5 = 28, so this search fills
  // 10 to 28, its first half ending at 19. The last tree ends at share(5) = 100.
  const Extended njLnL = SearchFromStartTree(*njTree, share(0), share(1));
  njTree->SetLogLikelihood(njLnL);
  std::unique_ptr<TMPMLTreeData> best = CopyOf(*njTree);
  // The model as the best result left it: later starts go on changing the shared one.
  std::unique_ptr<TGammaRateVariationModel> bestModel = CopySubstitutionModel(Analyzer->GetModel());
  LogLine(Format("Search with NJ starting tree completed with LnL = %.8n", njLnL));
  LogLine(Format("Performing search with %d MP starting trees", count));

  int32_t searchedCount = 1;
  Extended bestInitial = count > 0 ? static_cast<TMPMLTreeData&>(mpTrees[0]).InitialLogLikelihood() : 0;
  for (int32_t i = 0; i < count; ++i) {
    if (ProgressDlg) ProgressDlg->UpdateRunStatusInfo("Step", Format("MP tree #%d of %d", i + 1, count));
    auto& T = static_cast<TMPMLTreeData&>(mpTrees[i]);
    // This running maximum is only reported in the log line; the skip test uses the initial value
    // of the current best tree.
    if (T.InitialLogLikelihood() - bestInitial > 1e-12) bestInitial = T.InitialLogLikelihood();
    // The first parsimony tree is searched however poor its start is.
    if (i > 0 && SkipStartTree(T.InitialLogLikelihood(), best->InitialLogLikelihood())) {
      LogLine(
          Format("skipping ML search for tree #%d with initial Lnl = %.2n worse than best initial ML = %.2n",
                 i + 1, T.InitialLogLikelihood(), bestInitial));
      continue;
    }
    LogLine(Format("Performing search with MP tree #%d (%.4f) as starting tree", i + 1,
                   T.InitialLogLikelihood()));
    PrepareStartTree(T);
    const Extended L = SearchFromStartTree(T, share(i + 1), share(i + 2));
    // Set before the copies are made, since a copy that becomes the best is later compared by this
    // value.
    T.SetLogLikelihood(L);
    searched.Add(CopyOf(T));
    ++searchedCount;
    LogLine(Format("Search with MP tree #%d completed with LnL = %0.4n", i + 1, L));
    if (ReplacesBest(L, best->LogLikelihood())) {
      LogLine(Format("New best tree with LnL=%.6n vs LnL=%.6n found", L, best->LogLikelihood()));
      best = CopyOf(T);
      bestModel = CopySubstitutionModel(Analyzer->GetModel());
    } else {
      LogLine(
          Format("Inferior or worse MP tree with LnL=%.6n vs best LnL=%.6n found", L, best->LogLikelihood()));
    }
  }
  RemoveRunStatusInfo("Step");
  SetGaugeBand(0, 100);
  SearchProgressCheckCancel(100, "Searching ML tree");
  TreesSearched = searchedCount;

  // The analyzer keeps the best tree with the model parameters it was found with.
  TMLTree& tree = *Analyzer->MLTree;
  // The analyzer still belongs to the last start searched, which need not be the best one. Its
  // model is set first because the tree borrows it.
  if (bestModel) Analyzer->Model->Assign(*bestModel);
  tree.SetTreeData(*best);
  tree.Initialize(false, true);
  // The value found by the search is put back after Initialize, with no new optimization here.
  tree.SetLogLikelihood(best->LogLikelihood());
  // Cloned while best still owns its tree; the move into the list below leaves it null.
  Analyzer->InitTree = best->Clone();
  if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
  best->SetValue(best->LogLikelihood());
  info.MyOriTreeList->Add(std::move(best));
  if (info.AnalysisSummary)
    info.AnalysisSummary->AddCalculatedValue("No. of Trees Searched", IntToStr(searchedCount));
  MarkEndTime();
  AddRunStatistics();
}

}  // namespace kest
