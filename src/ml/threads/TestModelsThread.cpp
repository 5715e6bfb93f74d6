/*
 * Fits a list of substitution models on one tree with several threads and fills one record per
 * model. The test thread is itself worker 0: it creates and starts the other workers, then runs
 * the same loop as they do. Each worker asks GetNextModel for an index, fits that model and fills
 * the record at the same index, until no index is left or ShouldStop answers true. FLock guards
 * the model counter, the status and the worker table while workers run; Done and Cancelled are
 * atomic. Models and FillModelInfo have to be set before the test starts.
 */
#include "ml/threads/TestModelsThread.h"

#include <algorithm>
#include <cmath>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SystemMemory.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ModelInfoList.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/models/TN93Model.h"
#include "ml/tree/MLTree.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

// Plain, +I, +G, +G+I of one family.
template <class TMake>
void AddRateVariants(std::vector<std::unique_ptr<TGammaRateVariationModel>>& Models, int32_t Cats,
                     TMake Make) {
  // With 5 categories the pairs are (no, 1), (yes, 1), (no, 5) and (yes, 5); one rate category
  // means no gamma variation.
  for (const auto& [invar, rates] : {std::pair{false, 1}, {true, 1}, {false, Cats}, {true, Cats}})
    Models.push_back(Make(invar, rates));
}

template <class TModel>
void AddRateVariants(std::vector<std::unique_ptr<TGammaRateVariationModel>>& Models, int32_t Cats) {
  AddRateVariants(Models, Cats, [](bool i, int32_t r) { return std::make_unique<TModel>(i, 0, r); });
}

template <class TModel>
void AddProteinVariants(std::vector<std::unique_ptr<TGammaRateVariationModel>>& Models, int32_t Cats) {
  // All four variants without UseFreq come before the four with it, so each matrix takes eight
  // places in a row.
  for (bool freq : {false, true})
    AddRateVariants(Models, Cats,
                    [freq](bool i, int32_t r) { return std::make_unique<TModel>(i, 0, freq, r); });
}

std::string LogText(const TStringList& Log) {
  std::string s;
  for (int i = 0; i < Log.Count(); ++i) s += (i ? "\n" : "") + Log[i];
  return s;
}

std::unique_ptr<TMLTree> NewTestTree(bool UseBootTable, const TStringList& Seqs, const TTreeData& Tree,
                                     TGammaRateVariationModel& Model) {
  // With a boot table the site total is read from the model, so the model's TotalNoOfSites has to
  // be set before this call.
  if (UseBootTable)
    return std::make_unique<TMLTree>(static_cast<int32_t>(Model.TotalNoOfSites), Seqs, Tree, Model, false);
  return std::make_unique<TMLTree>(Seqs, Tree, Model, false);
}

}  // namespace

// The position in this list is the model's index in the test and in its records: GTR takes 0 to 3,
// JC 20 to 23. The caller must keep the returned owners alive, as the test holds plain pointers.
std::vector<std::unique_ptr<TGammaRateVariationModel>> MakeDNATestModels(int32_t Cats) {
  std::vector<std::unique_ptr<TGammaRateVariationModel>> m;
  AddRateVariants<TGTRModel>(m, Cats);
  AddRateVariants<TTN93Model>(m, Cats);
  AddRateVariants<THKYModel>(m, Cats);
  AddRateVariants<TT3Model>(m, Cats);
  AddRateVariants<TK2Model>(m, Cats);
  AddRateVariants<TJCModel>(m, Cats);
  return m;
}

std::vector<std::unique_ptr<TGammaRateVariationModel>> MakeProteinTestModels(int32_t Cats) {
  std::vector<std::unique_ptr<TGammaRateVariationModel>> m;
  AddProteinVariants<TDayhoffModel>(m, Cats);
  AddProteinVariants<TJTTModel>(m, Cats);
  AddProteinVariants<TWAGModel>(m, Cats);
  AddProteinVariants<TLGModel>(m, Cats);
  AddProteinVariants<TmtREV24Model>(m, Cats);
  AddProteinVariants<TcpREVModel>(m, Cats);
  AddProteinVariants<TrtREVModel>(m, Cats);
  AddProteinVariants<TPoissonModel>(m, Cats);
  return m;
}

// The tree is cloned for each worker, but the sequences are only pointed to and have to outlive
// the thread.
TTestModelsChildThread::TTestModelsChildThread(TTestModelsThread* AParent, int32_t AIndex,
                                               const TStringList& ASeqs, const TTreeData& ATree,
                                               bool AUseBootTable, int32_t ATotalNoOfSites)
    : UseBootTable(AUseBootTable),
      TotalNoOfSites(ATotalNoOfSites),
      Index(AIndex),
      Parent(AParent),
      Tree(ATree.Clone()),
      Seqs(&ASeqs) {
  SetSkipRunStatistics(true);
}

TTestModelsChildThread::~TTestModelsChildThread() = default;

void TTestModelsChildThread::Execute() {
  TestModels();
  // Done has to be set before SetChildDone notifies, because the waiting test thread checks this
  // flag when it wakes.
  Done = true;
  Parent->SetChildDone(Index);
}

void TTestModelsChildThread::TestModels() {
  while (true) {
    if (Terminated() || Cancelled || Parent->ShouldStop()) return;
    const int32_t index = Parent->GetNextModel(Index);
    if (index < 0) return;
    FitModel(index);
  }
}

void TTestModelsChildThread::FitModel(int32_t ModelIndex) {
  // No lock is needed for the model or its record: the counter gives each index out once, so a
  // single worker touches them.
  TGammaRateVariationModel& model = *Parent->Models[static_cast<size_t>(ModelIndex)];
  if (RuntimeProgress) RuntimeProgress->RegisterCancellable(&model);
  if (UseBootTable) model.TotalNoOfSites = TotalNoOfSites;
  std::unique_ptr<TMLTree> tree;
  try {
    model.InitParamsFromSeqs(*Seqs);
    tree = NewTestTree(UseBootTable, *Seqs, *Tree, model);
    if (RuntimeProgress) RuntimeProgress->RegisterCancellable(tree.get());
    tree->NoProgress = true;
    tree->SetNoOfThreads(1);
    // Either flag ends the fit: this worker's own, or a stop of the whole test, which it sees by
    // polling the parent.
    auto stop = [this](int32_t, const std::string&) { return Cancelled.load() || Parent->ShouldStop(); };
    tree->OnProgress = stop;
    tree->Initialize(true, true);
    // A false result is taken as a stop, not as a failure, so no message is logged and no record
    // is filled.
    if (tree->OptimizeClimbingRidges(stop, "", false)) {
      Parent->FillModelInfo((*Parent->ModelInfoList)[ModelIndex], *tree);
      ++ModelsFitted;
    } else {
      Cancelled = true;
      Parent->CancelTest();
    }
  } catch (const EAbort&) {
    Cancelled = true;
    Parent->CancelTest();
  } catch (const std::exception& e) {
    // A real failure keeps its message: the test ends as failed, not as stopped.
    Log.Add(e.what());
    Success = false;
    Parent->CancelTest();
  }
  // Reached after success, stop and failure alike. The tree has to leave the window before its
  // unique_ptr destroys it, and it is null when its construction raised.
  if (RuntimeProgress) {
    if (tree) RuntimeProgress->UnregisterCancellable(tree.get());
    RuntimeProgress->UnregisterCancellable(&model);
  }
}

// Passing itself as parent with index 0 makes the test its own first worker.
TTestModelsThread::TTestModelsThread(const TStringList& ASeqs, const TTreeData& ATree, TModelInfoList& List,
                                     int32_t ANoOfModels, int32_t MaxThreads, bool AUseBootTable,
                                     int32_t ATotalNoOfSites, int32_t AMemoryPercent)
    : TTestModelsChildThread(this, 0, ASeqs, ATree, AUseBootTable, ATotalNoOfSites),
      MemoryPercent(AMemoryPercent),
      ModelInfoList(&List) {
  // The number of models decides the family: 24 is treated as nucleotide, 64 as protein.
  const bool protein = ANoOfModels > 24;
  int32_t sites = 0, rates = 1;
  MemoryPerThread = EstimateMemoryPerThread(ATree, protein, sites, rates);
  List.Clear();
  for (int32_t i = 0; i < ANoOfModels; ++i) List.Add(std::make_unique<TModelInfo>());
  NoOfThreads = std::max(1, std::min(MaxThreads, ANoOfModels));
  const int64_t needed = NoOfThreads * MemoryPerThread;
  const int64_t available = GetAvailablePhysicalMemory();
  // A negative amount skips the memory limit and keeps the count found above.
  if (available >= 0) {
    const int64_t perModel =
        protein ? EstimateProteinModelMemory(sites, rates) : EstimateDNAModelMemory(sites, rates);
    // In MB: 8000 available at 50 percent gives 4000, and 24 models of 50 leave 2800. Eight
    // workers of 600 need 4800, so the count drops to 2800 / 600 = 4. A budget of zero or less
    // still gives one worker.
    const int64_t budget =
        static_cast<int64_t>(std::trunc(static_cast<double>(available) * MemoryPercent / 100)) -
        ANoOfModels * perModel;
    if (needed > budget)
      NoOfThreads = std::max<int32_t>(
          1, budget > 0 && MemoryPerThread > 0 ? static_cast<int32_t>(budget / MemoryPerThread) : 1);
  }
  NoOfModels = ANoOfModels;
  // GetNextModel increments before it reads, so the first index given out is 0.
  NextModel = -1;
  Threads.assign(static_cast<size_t>(NoOfThreads), nullptr);
  Models.assign(static_cast<size_t>(NoOfModels), nullptr);
}

// Workers call back into this object, so they have to be ended before its mutex and tables are
// destroyed.
TTestModelsThread::~TTestModelsThread() {
  for (auto& c : FChildren) {
    c->Terminate();
    c->WaitFor();
  }
}

int64_t TTestModelsThread::EstimateMemoryPerThread(const TTreeData& ATree, bool IsProtein, int32_t& Sites,
                                                   int32_t& Rates) {
  // The first sequence's length stands for all of them; without sequences it is 0.
  const int64_t length = Seqs->Count() > 0 ? static_cast<int64_t>((*Seqs)[0].size()) : 0;
  int64_t sum = 4 + Seqs->Count() * length + ATree.EstimateMemoryUsage() + 8 + 4 + 4 + 4 + 1;
  // The probe is the heaviest model of the family: the likelihood tree's vectors grow with the states.
  std::unique_ptr<TGammaRateVariationModel> probe;
  if (IsProtein)
    probe = std::make_unique<TDayhoffModel>(true, 0, true, 5);
  else
    probe = std::make_unique<TGTRModel>(true, 0, 5);
  if (UseBootTable) probe->TotalNoOfSites = TotalNoOfSites;
  probe->InitParamsFromSeqs(*Seqs);
  auto tree = NewTestTree(UseBootTable, *Seqs, ATree, *probe);
  sum += tree->MemorySize();
  Sites = tree->TotalNoOfSites;
  Rates = probe->NoOfRates;
  return std::llround(static_cast<double>(sum) * (IsProtein ? 2.1 : 1.1));
}

// GetNextModel calls this while holding FLock, so StopRequested must not call anything that takes
// the lock, such as CancelTest; std::mutex is not recursive.
bool TTestModelsThread::ShouldStop() const {
  return Terminated() || Cancelled || (StopRequested && StopRequested());
}

// Must be called without FLock held. Only the test thread is terminated here; the other workers
// notice through ShouldStop.
void TTestModelsThread::CancelTest() {
  Cancelled = true;
  Terminate();
  std::lock_guard<std::mutex> lock(FLock);
  FChanged.notify_all();
}

int32_t TTestModelsThread::GetNextModel(int32_t ThreadIndex) {
  int32_t result = -1;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // The counter also moves when nothing is left: with 24 models and 4 workers it ends at 27
    // after a full run, which is why ReportProgress caps it.
    ++NextModel;
    if (NextModel < NoOfModels) {
      result = NextModel;
      LastThread = ThreadIndex;
      const TGammaRateVariationModel& m = *Models[static_cast<size_t>(result)];
      CurrentStatus = m.GetFullName();
      const auto* p = dynamic_cast<const TProteinMatrixModel*>(&m);
      if (p && p->UseFreq && CurrentStatus.find("+F") == std::string::npos) CurrentStatus += " + F";
      if (ShouldStop()) result = -1;
    }
  }
  // Never wait for the GUI thread while holding the lock.
  if (OnProgress) ReportProgress();
  // Asked again because the progress report may just have cancelled the test.
  return ShouldStop() ? -1 : result;
}

void TTestModelsThread::SetChildDone(int32_t ThreadIndex) {
  {
    // Taking the lock keeps the notification from falling between the waiter's check of Done and
    // its sleep, where it would be lost.
    std::lock_guard<std::mutex> lock(FLock);
    LastThread = ThreadIndex;
    CurrentStatus = "Done";
    FChanged.notify_all();
  }
  if (OnProgress && ThreadIndex != 0) ReportProgress();
}

void TTestModelsThread::ReportProgress() {
  int32_t percent = 0, last = 0;
  std::string value;
  {
    std::lock_guard<std::mutex> lock(FLock);
    int32_t pending = 0;
    for (size_t i = 0; i < Threads.size(); ++i)
      if (Threads[i] && !Threads[i]->Done) ++pending;
    const int32_t next = std::min(NextModel, NoOfModels);
    // Unfinished workers are subtracted: with 24 models, 4 workers running and NextModel at 10,
    // (10 - 4) / 24 gives 25. At NextModel 1 the result is negative, so the line below uses 1 /
    // 24, which gives 4.
    percent = static_cast<int32_t>(std::trunc(static_cast<double>(next - pending) / NoOfModels * 100));
    if (percent < 0) percent = static_cast<int32_t>(std::trunc(static_cast<double>(next) / NoOfModels * 100));
    last = LastThread;
    const TTestModelsChildThread* w = last < static_cast<int32_t>(Threads.size()) ? Threads[last] : nullptr;
    value = w && w->Done ? "Done" : CurrentStatus;
  }
  if (Terminated()) return;
  bool stop = false;
  // The locals are captured by reference, which relies on Synchronize returning only after the
  // callback has run.
  Synchronize([&] { stop = OnProgress(percent, Format("Thread-%d", last + 1), value); });
  if (stop) CancelTest();
}

bool TTestModelsThread::AllChildrenDone() const {
  for (const auto& c : FChildren)
    if (!c->Done) return false;
  return true;
}

// Worker 0 is asked first, then the others by index. The logs are read without a lock, so call
// this after the workers have ended.
std::string TTestModelsThread::FailureMessage() const {
  if (!Success) return LogText(Log);
  for (const auto& c : FChildren)
    if (!c->Success)
      return Format("TTestModelsChildThread #%d failed with message: %s", c->Index, LogText(c->Log));
  return "";
}

void TTestModelsThread::Execute() {
  Threads[0] = this;
  // All workers are created before the first one starts, so FChildren does not change while they
  // run. With one thread the loop makes none.
  for (int32_t i = 1; i < NoOfThreads; ++i) {
    auto c = std::make_unique<TTestModelsChildThread>(this, i, *Seqs, *Tree, UseBootTable, TotalNoOfSites);
    c->RuntimeProgress = RuntimeProgress;
    {
      std::lock_guard<std::mutex> lock(FLock);
      Threads[static_cast<size_t>(i)] = c.get();
    }
    FChildren.push_back(std::move(c));
  }
  for (auto& c : FChildren)
    if (!c->Start()) {
      // A worker that never started cannot set Done itself, and the wait below would not end
      // without it.
      c->Done = true;
      CancelTest();
    }
  TestModels();
  Done = true;
  {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [this] { return AllChildrenDone(); });
  }
  for (auto& c : FChildren) {
    // Done is set before a worker's last calls into this object, so the thread itself has to be
    // waited for as well.
    c->WaitFor();
    if (c->Cancelled) Cancelled = true;
  }
  // A failed fit also ends up here, since it cancels the test; FailureMessage tells it from a
  // plain stop.
  if (Terminated() || Cancelled) {
    ReturnValue = 1;
    Cancelled = true;
  }
}

}  // namespace kest
