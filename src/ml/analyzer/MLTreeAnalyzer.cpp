// The analyzer's set-up, optimisations and fitted-model summary.
#include "ml/analyzer/MLTreeAnalyzer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/AnalysisCodes.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "treebuild/MPTree.h"

namespace kest {

namespace {

// Drives one maximum-likelihood fit over the sequences, model and initial tree that the analyzer
// owns. Initialize computes start branch lengths and sets up the likelihood tree; the
// optimisations call it when that tree is missing and then work on the tree in place. The
// Cancelled flag is shared between threads: SetCancelled passes a stop on to the trees under
// FScratchLock, while the computing side polls the flag and leaves with EAbort. Without an initial
// tree, Initialize and the optimisations return at once.
int32_t ProcessorCount() {
  return std::max(1, GetNumberOfCores());
}

}  // namespace

// A null sequence list becomes an empty one, because Seqs is dereferenced without a check
// elsewhere. The model may be null here, but GetModelInfo and the building of the likelihood tree
// need one.
TMLTreeAnalyzer::TMLTreeAnalyzer(std::unique_ptr<TStringList> ASeqs, std::unique_ptr<TTreeData> AInitTree,
                                 std::unique_ptr<TGammaRateVariationModel> AModel)
    : InitTree(std::move(AInitTree)), Seqs(std::move(ASeqs)), Model(std::move(AModel)) {
  if (!Seqs) Seqs = std::make_unique<TStringList>();
  NoOfThreads = ProcessorCount();
  IsUserTree = InitTree != nullptr;
  if (InitTree) InitTree->SetIsBLen(true);
  SampleTimes.assign(static_cast<size_t>(Seqs->Count()), 0.0);
  StartTime = LastUpdateTime = Now();
}

TMLTreeAnalyzer::~TMLTreeAnalyzer() {
  // The progress window must not stop a model that is gone.
  if (RuntimeProgress && Model) RuntimeProgress->UnregisterCancellable(Model.get());
  // Model selections replace the analysis's analyzer once per batch while the window lives on.
  if (RuntimeProgress) RuntimeProgress->UnregisterCancellable(this);
  // The tree borrows the model and the sequences: it goes first.
  MLTree.reset();
}

// Requests above the core count are cut: on 8 cores, 12 becomes 8. The stored value has no lower
// bound, which is why NewMLTree and Optimize raise it to at least 1 when they read it.
void TMLTreeAnalyzer::SetNoOfThreads(int32_t n) {
  n = std::min(n, ProcessorCount());
  NoOfThreads = n;
  if (Model) Model->NoOfThreads = std::max(1, n);
  if (MLTree) MLTree->SetNoOfThreads(n);
}

// Acts on the current likelihood tree only; the value is not kept for a tree built later.
void TMLTreeAnalyzer::SetMaxIter(int32_t n) {
  if (MLTree) MLTree->MaxIter = n;
}

void TMLTreeAnalyzer::SetCancelled(bool Value) {
  // Model-test workers read the flag while the GUI thread sets it.
  std::atomic_ref<bool>(Cancelled).store(Value);
  // The flag is stored before the lock is taken. A tree installed earlier is therefore reached
  // here, and one installed later finds the flag already set; with the order reversed, a tree
  // could slip in between and run on.
  std::lock_guard<std::mutex> lock(FScratchLock);
  if (MLTree) MLTree->SetCancelled(Value);
  for (TMLTree* t : FScratchTrees)
    if (t) t->SetCancelled(Value);
}

void TMLTreeAnalyzer::ReplaceMLTree(std::unique_ptr<TMLTree> Tree) {
  {
    std::lock_guard<std::mutex> lock(FScratchLock);
    // After the swap the parameter holds the old tree and outlives the locked block, so a long
    // destructor does not hold up SetCancelled.
    std::swap(MLTree, Tree);
    if (MLTree && std::atomic_ref<bool>(Cancelled).load()) MLTree->SetCancelled(true);
  }
}

// Slot must be 0 or 1. A null Tree clears the slot, which has to happen before the borrowed tree
// is destroyed, since SetCancelled calls through the pointer.
void TMLTreeAnalyzer::SetScratchTree(TMLTree* Tree, int Slot) {
  std::lock_guard<std::mutex> lock(FScratchLock);
  FScratchTrees[Slot] = Tree;
  if (Tree && std::atomic_ref<bool>(Cancelled).load()) Tree->SetCancelled(true);
}

void TMLTreeAnalyzer::AbortIfCancelled() const {
  // atomic_ref needs a non-const object, hence the cast; the flag is only read.
  if (std::atomic_ref<bool>(const_cast<bool&>(Cancelled)).load()) throw EAbort("user cancelled");
}

// Without a set count, the length of the first sequence stands for all of them, so the rows must
// be aligned. An empty list gives 0.
int32_t TMLTreeAnalyzer::NoOfSites() const {
  if (UseSiteCount) return static_cast<int32_t>(SiteCount);
  return Seqs->Count() > 0 ? static_cast<int32_t>((*Seqs)[0].size()) : 0;
}

void TMLTreeAnalyzer::SetTotalNoOfSites(bool Use, int64_t Count) {
  UseSiteCount = Use;
  SiteCount = Count;
}

// 0 means that there is no initial tree or no likelihood tree yet, not a fitted value.
Extended TMLTreeAnalyzer::GetLogLikelihood() const {
  return InitTree && MLTree ? MLTree->LogLikelihood : 0.0;
}

Extended TMLTreeAnalyzer::FittedLogLikelihood() const {
  return SavedTree ? SavedLogLikelihood : GetLogLikelihood();
}

void TMLTreeAnalyzer::GetTreeData(TTreeData& Tree) const {
  if (MLTree) MLTree->GetTreeData(Tree);
}

void TMLTreeAnalyzer::GetModelInfo(TModelInfo& Info) const {
  FillFittedModelInfo(Info, *Model, NoOfSeqs(), GetLogLikelihood());
}

void FillFittedModelInfo(TModelInfo& Info, TGammaRateVariationModel& Model, int32_t NoOfSeqs, Extended LnL) {
  Model.GetInfo(&Info);
  Info.LnL = static_cast<double>(LnL);
  // An unrooted tree of n taxa has 2n - 3 branch lengths, each a free parameter. With 10 taxa, 4
  // parameters reported by the model and gamma rates, k is 17 + 4 + 1 = 22. Info.NoOfParams holds
  // the model's own count until it is overwritten with k below.
  int32_t k = 2 * NoOfSeqs - 3 + Info.NoOfParams;
  if (Model.NoOfRates > 1) ++k;
  if (Model.UseInvar) ++k;
  // Twenty amino-acid frequencies that sum to one leave 19 free values.
  if (const auto* protein = dynamic_cast<const TProteinMatrixModel*>(&Model); protein && protein->UseFreq)
    k += 19;
  const double n = static_cast<double>(Model.WeightedNoOfSites());
  // For k = 22 and n = 100 the correction is 2 * 22 * 23 / 77, about 13.1, on top of 44 - 2 LnL.
  // At n = 23 the divisor would be 0, hence the guard.
  Info.AICc = n - k - 1 > 0 ? 2.0 * k * (k + 1) / (n - k - 1) + (-2 * Info.LnL + 2.0 * k)
                            : std::numeric_limits<double>::quiet_NaN();
  Info.BIC = std::log(n) * k - 2 * Info.LnL;
  Info.NoOfParams = k;
  const int m = Info.DataType == "Protein" ? 20 : 4;
  double s = 0;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j)
      if (i != j) s += Info.Matrix[i][j];
  // Scales the off-diagonal rates to a total of 1, then sets each diagonal so that its row sums to
  // 0. With 4 states and all off-diagonal rates 1, s is 12, each rate becomes 1/12 and each
  // diagonal -0.25. A matrix without positive rates is left alone to avoid dividing by zero.
  if (s > 0) {
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j) Info.Matrix[i][j] /= s;
    for (int i = 0; i < m; ++i) {
      double row = 0;
      for (int j = 0; j < m; ++j)
        if (i != j) row += Info.Matrix[i][j];
      Info.Matrix[i][i] = -row;
    }
  }
}

// Dereferences InitTree, so callers check it first. The result borrows the sequences and UseModel
// and must not outlive either.
std::unique_ptr<TMLTree> TMLTreeAnalyzer::NewMLTree(TGammaRateVariationModel& UseModel) const {
  std::unique_ptr<TMLTree> tree;
  if (UseBootTable || UseSiteCount)
    tree = std::make_unique<TMLTree>(TotalNoOfSites, *Seqs, *InitTree, UseModel, IsRooted);
  else
    tree = std::make_unique<TMLTree>(*Seqs, *InitTree, UseModel, IsRooted);
  tree->SetNoOfThreads(std::max(1, NoOfThreads));
  return tree;
}

void TMLTreeAnalyzer::Initialize() {
  if (!InitTree) return;
  if (RuntimeProgress && Model) RuntimeProgress->RegisterCancellable(Model.get());
  // Besides the least-squares lengths, this builds the likelihood tree or loads InitTree into the
  // existing one. A stop noticed on the way leaves as EAbort.
  ComputeInitialBLens(2);
  if (std::atomic_ref<bool>(Cancelled).load()) return;
  if (!MLTree) ReplaceMLTree(NewMLTree(*Model));
  MLTree->Initialize(true, true);
  CheckCancel();
  // A stop known only to the tree is copied to the analyzer, where the next CheckCancel raises it.
  if (MLTree->Cancelled) std::atomic_ref<bool>(Cancelled).store(true);
}

void TMLTreeAnalyzer::Optimize() {
  if (!InitTree) return;
  if (!MLTree) Initialize();
  MLTree->SetNoOfThreads(std::max(1, NoOfThreads));
  MLTree->OnProgress = CheckCancelEvent;
  CheckCancel();
  MLTree->OptimizeClimbingRidges(OnProgress, StatusText, IsRooted || KeepRoot);
  CheckCancel();
}

void TMLTreeAnalyzer::OptimizeBLens() {
  if (!InitTree) return;
  if (!MLTree) Initialize();
  CheckCancel();
  MLTree->OptimizeBLens(nullptr, 0, "");
  CheckCancel();
  // FittedLogLikelihood prefers the saved fit while SavedTree exists, so a kept copy would hide
  // the new lengths' likelihood. An abort above leaves the saved pair in place.
  SavedTree.reset();
  SavedModel.reset();
}

void TMLTreeAnalyzer::OptimizeParams() {
  if (!InitTree) return;
  if (!MLTree) Initialize();
  CheckCancel();
  MLTree->OptimizeModelParams();
  CheckCancel();
}

void TMLTreeAnalyzer::CheckCancel() {
  std::atomic_ref<bool> cancelled(Cancelled);
  // Once the event has answered true, the flag stays set and later calls throw without asking
  // again.
  if (!cancelled.load() && CheckCancelEvent && CheckCancelEvent(-999, "")) cancelled.store(true);
  if (cancelled.load()) throw EAbort("Operation aborted");
}

// Starts over from InitTree, so lengths optimised only in the old likelihood tree are lost.
// Without an InitTree no new tree is made.
void TMLTreeAnalyzer::RebuildMLTree() {
  if (MLTree) MLTree->OnProgress = nullptr;
  ReplaceMLTree(nullptr);
  Initialize();
}

void TMLTreeAnalyzer::Assign(const TMLTreeAnalyzer& Source) {
  // The likelihood tree borrows the sequences and model replaced below, so it goes first.
  // Callbacks, RuntimeProgress and the boot-table settings are not copied: the target keeps its
  // own.
  MLTree.reset();
  IsRooted = Source.IsRooted;
  OtuNames = Source.OtuNames;
  StatusText = Source.StatusText;
  InitTree.reset();
  if (Source.InitTree) {
    const TTreeData& s = *Source.InitTree;
    InitTree = std::make_unique<TTreeData>(s.NoOfOTUs(), s.isBLen(), s.isSE(), s.isStats());
    InitTree->Assign(s);
  }
  Seqs = std::make_unique<TStringList>();
  Seqs->Assign(*Source.Seqs);
  // The factory's copy keeps the model's class: a plain base-class copy could not compute probabilities.
  if (RuntimeProgress && Model) RuntimeProgress->UnregisterCancellable(Model.get());
  Model = CopySubstitutionModel(Source.Model.get());
  // The copy starts from the source's current likelihood tree, so InitTree here can differ from
  // the source's InitTree.
  if (Source.MLTree && InitTree && Model) {
    TTreeData current(Source.NoOfSeqs(), true, false, false);
    Source.MLTree->GetTreeData(current);
    InitTree->Assign(current);
    ReplaceMLTree(NewMLTree(*Model));
    MLTree->Initialize(false, true);
  }
  ModelInfoList.Clear();
  for (int i = 0; i < Source.ModelInfoList.Count(); ++i) {
    auto info = std::make_unique<TModelInfo>();
    info->Assign(Source.ModelInfoList[i]);
    ModelInfoList.Add(std::move(info));
  }
  SavedTree.reset();
  if (Source.SavedTree) {
    const TTreeData& s = *Source.SavedTree;
    SavedTree = std::make_unique<TTreeData>(s.NoOfOTUs(), s.isBLen(), s.isSE(), s.isStats());
    SavedTree->Assign(s);
  }
  SavedModel = CopySubstitutionModel(Source.SavedModel.get());
  SavedLogLikelihood = Source.SavedLogLikelihood;
  MLSearchFilter = Source.MLSearchFilter;
  InitialTreeMethod = Source.InitialTreeMethod;
  SampleTimes = Source.SampleTimes;
  NoOfThreads = Source.NoOfThreads;
  NoOfGammaCats = Source.NoOfGammaCats;
  SearchLevel = Source.SearchLevel;
  OptimizeClockTree = Source.OptimizeClockTree;
  ClockTestLevel = Source.ClockTestLevel;
  RizIvozReserved = Source.RizIvozReserved;
  RizIvozResult = Source.RizIvozResult;
  RizIvozNodeValues = Source.RizIvozNodeValues;
  RizIvozScale = Source.RizIvozScale;
  IsUserTree = Source.IsUserTree;
  Cancelled = Source.Cancelled;
}

}  // namespace kest
