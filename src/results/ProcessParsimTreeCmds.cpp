/*
 * Launches parsimony searches and their bootstraps and passes the finished trees to a viewer or to
 * the request's owner. LaunchMPAnalysis collects the options, has the data coded as state sets,
 * checks their size, builds the tree list and calls StartMPBootstrap or StartMPSearch. Both let
 * ChooseSearch pick the method and fill the analysis's search fields, so those fields must not be
 * read earlier. The threads borrow tree list, rows and partitions from the analysis, which
 * TParsimThreadTerminator holds until ThreadDone. Branch lengths or ancestral states without a
 * search open directly, with no thread.
 */
#include "results/ProcessParsimTreeCmds.h"

#include <cmath>
#include <memory>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisLaunchers.h"
#include "analysis/ProcessPack.h"
#include "analysis/VorelRun.h"
#include "analysis/WorkflowOwner.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "distance/NoCommonSites.h"
#include "tree/PartitionList.h"
#include "tree/TreeList.h"
#include "treebuild/MPTreeSearchThread.h"
#include "treebuild/ParsimSearchThreads.h"

namespace kest {

namespace {

constexpr int kHelpTooFewTaxa = 4513;
// The share of free memory (percent) that a bootstrap may plan its workers with.
constexpr int32_t kBootstrapMemoryPercent = 50;

// The width must match the rows that the data preparation wrote: a byte per state set for bases, a
// 32-bit word for amino acids. The amino-acid option must therefore not change between preparation
// and start.
int32_t BitsPerState(const TAnalysisInfo& info) {
  return HasOption(info.MySubsetOpt, dsoUseAmino) ? 32 : 8;
}

// The search fields of the analysis for one search kind.
void SetSearch(TAnalysisInfo& info, int32_t reps, int32_t factor, int32_t level) {
  info.NoOfReps = reps;
  info.SearchFactor = factor;
  info.SearchLevel = level;
}

enum TMPSearch { mpsNone, mpsSPR, mpsTBR, mpsBranchBound, mpsMiniMiniCNI, mpsRBA_CNI };

// The first search the pack names, with the analysis's search fields set for it.
TMPSearch ChooseSearch(TAnalysisInfo& info) {
  // The order of the tests settles overlapping flags: SPR wins over TBR, and either wins over the
  // rest. A fractional factor is cut down, so 2.7 becomes 2.
  const TTreePack& pack = *info.MyTreePack;
  const int32_t factor = static_cast<int32_t>(std::floor(pack.SearchFactor));
  if (pack.DoesContain(ttSPR) || pack.DoesContain(ttTBR)) {
    SetSearch(info, pack.RandomAddReps, 0, pack.SearchLevel);
    return pack.DoesContain(ttSPR) ? mpsSPR : mpsTBR;
  }
  if (pack.DoesContain(ttBranchBound)) return mpsBranchBound;
  // Both flags together must be tested before either alone, since ttDtSearch by itself means
  // mpsRBA_CNI. With a factor of 2 and a SearchLevel of 3, the pair gives factor 2 and level 3,
  // while ttMPMinMini alone gives factor 2 and level 0 and keeps NoOfReps.
  if (pack.DoesContain(ttDtSearch) && pack.DoesContain(ttMPMinMini)) {
    SetSearch(info, 0, factor, pack.SearchLevel);
    return mpsMiniMiniCNI;
  }
  if (pack.DoesContain(ttDtSearch)) {
    SetSearch(info, pack.RandomAddReps, 0, pack.SearchLevel);
    return mpsRBA_CNI;
  }
  if (pack.DoesContain(ttMPMinMini)) {
    SetSearch(info, info.NoOfReps, factor, 0);
    return mpsMiniMiniCNI;
  }
  return mpsNone;
}

// The bare pointers are taken out before the move that empties run. The shared_ptr in the lambda
// keeps the terminator alive until the thread has called ThreadDone.
bool StartWithParsimTerminator(std::unique_ptr<TTreeSearchThread> thread, TTreeRun run) {
  TAnalysisInfo* info = run.Info.get();
  TRuntimeProgress* progress = run.Progress.get();
  thread->ShowProgress = true;
  auto term = std::make_shared<TParsimThreadTerminator>(std::move(run));
  return StartTreeRunThread(std::move(thread), info, progress,
                            [term](TKESTThread& t) { term->ThreadDone(t); });
}

// To be called after ChooseSearch, which fills NoOfReps and SearchLevel; for SPR and TBR, NoOfReps
// is the number of initial trees. The bootstrap thread is set up through the same base class
// reference.
void SetUpMPSearch(TMPTreeSearchThread& t, const TAnalysisInfo& info, bool tbr) {
  t.SetUseTBR(tbr);
  t.SetNoOfInitialTrees(info.NoOfReps);
  t.SetSearchLevel(info.SearchLevel);
  t.SetMaxNoOfTrees(info.MaxNoOfTrees);
}

// A stopped bootstrap whose user chose to keep the replicates finished so far.
bool KeepsCompletedReplicates(TKESTThread& thread) {
  // Each bootstrap thread type keeps its own flag, the first in the object itself and the other
  // three in State. A new type has to be added here, or ThreadDone would drop the finished
  // replicates of its stopped runs.
  if (auto* mp = dynamic_cast<TBootstrapMPTreeSearchThread*>(&thread)) return mp->UseCompletedRepsOnly;
  if (auto* bb = dynamic_cast<TBootstrapBranchBoundSearchThread*>(&thread)) return bb->State.UseCompletedReps;
  if (auto* mm = dynamic_cast<TBootstrapMiniMini_CNISearchThread*>(&thread))
    return mm->State.UseCompletedReps;
  if (auto* rba = dynamic_cast<TBootstrapRBA_CNISearchThread*>(&thread)) return rba->State.UseCompletedReps;
  return false;
}

}  // namespace

bool StartMPSearch(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  const TTreePack& pack = *info.MyTreePack;
  TTreeList* list = info.MyOriTreeList.get();
  const TParsimRows* rows = &info.MyMappedData;
  const int32_t sites = info.NoOfSites, bits = BitsPerState(info);
  std::unique_ptr<TTreeSearchThread> thread;
  switch (ChooseSearch(info)) {
    case mpsSPR:
    case mpsTBR: {
      auto t = std::make_unique<TMPTreeSearchThread>(list, *rows, sites, bits);
      SetUpMPSearch(*t, info, !pack.DoesContain(ttSPR));
      thread = std::move(t);
      break;
    }
    case mpsBranchBound: {
      auto t = std::make_unique<TBranchBoundSearchThread>(list, rows, sites, bits);
      t->MaxNoOfTrees = info.MaxNoOfTrees;
      thread = std::move(t);
      break;
    }
    case mpsMiniMiniCNI: {
      auto t = std::make_unique<TMiniMini_CNISearchThread>(list, rows, sites, bits, info.SearchLevel,
                                                           info.SearchFactor);
      t->MaxNoOfTrees = info.MaxNoOfTrees;
      thread = std::move(t);
      break;
    }
    case mpsRBA_CNI: {
      auto t =
          std::make_unique<TRBA_CNISearchThread>(list, rows, sites, bits, info.SearchLevel, info.NoOfReps);
      t->MaxNoOfTrees = info.MaxNoOfTrees;
      thread = std::move(t);
      break;
    }
    // With no search named, the analysis goes straight to a viewer: no thread starts, and true
    // tells the launcher that the run has been taken. Branch lengths win when the pack also asks
    // for ancestral states. False makes the launcher throw.
    case mpsNone:
      if (pack.DoesContain(ttBLens)) {
        ShowMPUserTreeBLens(std::move(run));
        return true;
      }
      if (pack.DoesContain(ttAncState)) {
        ShowMPAncestralStates(std::move(run));
        return true;
      }
      return false;
  }
  return StartWithParsimTerminator(std::move(thread), std::move(run));
}

bool StartMPBootstrap(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  const TTreePack& pack = *info.MyTreePack;
  TTreeList* list = info.MyOriTreeList.get();
  const TParsimRows* rows = &info.MyMappedData;
  const int32_t sites = info.NoOfSites, bits = BitsPerState(info);
  // The launcher must have made this list and set MyBootReps before the call; the threads get the
  // bare pointer.
  TPartitionList* partitions = info.MyBootPartitions.get();
  std::unique_ptr<TTreeSearchThread> thread;
  switch (ChooseSearch(info)) {
    case mpsSPR:
    case mpsTBR: {
      auto t = std::make_unique<TBootstrapMPTreeSearchThread>(list, *rows, sites, bits, info.NumberOfThreads,
                                                              kBootstrapMemoryPercent);
      t->BootPartitions = partitions;
      t->NoOfReplicates = info.MyBootReps;
      SetUpMPSearch(*t, info, !pack.DoesContain(ttSPR));
      thread = std::move(t);
      break;
    }
    case mpsBranchBound: {
      auto t = std::make_unique<TBootstrapBranchBoundSearchThread>(list, rows, sites, bits, info.MyBootReps,
                                                                   kBootstrapMemoryPercent);
      t->MaxNoOfTrees = info.MaxNoOfTrees;
      t->State.BootPartitions = partitions;
      thread = std::move(t);
      break;
    }
    case mpsMiniMiniCNI: {
      auto t = std::make_unique<TBootstrapMiniMini_CNISearchThread>(list, rows, sites, bits, info.SearchLevel,
                                                                    info.SearchFactor, info.MyBootReps,
                                                                    kBootstrapMemoryPercent);
      t->MaxNoOfTrees = info.MaxNoOfTrees;
      t->State.BootPartitions = partitions;
      // Only byte-coded data gets the analysis's thread number; with 32-bit sets the thread keeps
      // its own default.
      if (bits == 8) t->NoOfThreads = info.NumberOfThreads;
      thread = std::move(t);
      break;
    }
    case mpsRBA_CNI: {
      auto t = std::make_unique<TBootstrapRBA_CNISearchThread>(list, rows, sites, bits, info.SearchLevel,
                                                               info.NoOfReps, info.MyBootReps);
      t->MaxNoOfTrees = info.MaxNoOfTrees;
      t->State.BootPartitions = partitions;
      thread = std::move(t);
      break;
    }
    case mpsNone:
      // Unlike StartMPSearch, a bootstrap has no case without a search, so such a pack fails even
      // when it asks for branch lengths or ancestral states.
      return false;
  }
  return StartWithParsimTerminator(std::move(thread), std::move(run));
}

void ShowMPUserTreeBLens(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  if (info.MyOriTreeList && info.MyOriTreeList->GetIsBLen()) info.MyOriTreeList->SetIsBLen(false);
  TreeResultOpeners().ParsimonyTree(run.TakeInfo());
}

void ShowMPAncestralStates(TTreeRun run) {
  TreeResultOpeners().ParsimonyTree(run.TakeInfo());
}

// ---- TParsimThreadTerminator

TParsimThreadTerminator::TParsimThreadTerminator(TTreeRun run) : FRun(std::move(run)) {}

void TParsimThreadTerminator::ThreadDone(TKESTThread& thread) {
  TAnalysisInfo* info = FRun.Info.get();
  try {
    if (!info) throw EKestError("the parsimony thread ended without its analysis");
    // The exception fields are read through whichever of the two classes the thread belongs to.
    // The name "none" stands for no error and is also used for a thread of neither class.
    auto* mp = dynamic_cast<TMPTreeSearchThread*>(&thread);
    auto* other = dynamic_cast<TParsimSearchThread*>(&thread);
    if (mp) info->AddRunStatistic("No. of Trees Searched", IntToStr(mp->GetNoOfTreesSearched()));
    std::string errorName = mp ? mp->ExceptionName : other ? other->ExceptionName : "none";
    std::string errorMessage = mp ? mp->ExceptionMessage : other ? other->ExceptionMessage : "";
    auto* search = dynamic_cast<TTreeSearchThread*>(&thread);
    const bool cancelled = thread.Cancelled() || (search && search->IsCancelled());
    // A failure the search did not name still has no trees to show.
    if (errorName == "none" && !thread.Success() && !cancelled) {
      errorName = "Exception";
      errorMessage = thread.GetMessagesText();
    }
    // A run with an owner never opens a viewer: a stop or failure is reported, and success hands
    // over the analysis. A stopped bootstrap is reported as stopped even if the user kept its
    // finished replicates.
    if (info->OwnerCallback && (cancelled || errorName != "none")) {
      // The search's own message says more than the thread's list.
      std::string said =
          errorName == "none" || errorMessage.empty() ? thread.GetMessagesText() : errorMessage;
      // Trimming avoids an empty tail: a failure with the text " no memory " reads "the parsimony
      // search failed: no memory", and a stop without text just "the parsimony search was
      // stopped".
      ReportOwnerFailure(*info, "the parsimony search " + std::string(cancelled ? "was stopped" : "failed") +
                                    (Trim(said).empty() ? "" : ": " + Trim(said)));
    } else if (info->OwnerCallback) {
      TAnalysisInfoReceiver receiver = info->OwnerCallback;
      receiver(*FRun.TakeInfo().release());
    } else if (errorName != "none") {
      info->AnalysisSummary->ReadAnalysisInfo(info);
      if (FRun.Progress) FRun.Progress->Hide();
      ShowErrorReport(errorName, errorMessage);
    } else {
      // A stopped search shows nothing unless it was a bootstrap whose finished replicates are to
      // be kept; otherwise the run is simply freed below.
      if (!cancelled || KeepsCompletedReplicates(thread)) {
        if (FRun.Progress) {
          FRun.Progress->UpdateRunStatusInfo("Status", "Preparing display");
          FRun.Progress->Refresh();
        }
        if (info->MyTreePack->DoesContain(ttBootstrap)) {
          // The partition list's total frequency is rounded to the nearest whole number, so
          // 99.9999 gives 100, and a missing list gives 0. This must be stored before TakeInfo
          // gives the analysis away.
          info->ValidReps =
              info->MyBootPartitions
                  ? static_cast<int32_t>(std::lround(info->MyBootPartitions->GetTotalFrequency()))
                  : 0;
          TreeResultOpeners().ParsimonyBootstrapTree(FRun.TakeInfo());
        } else {
          TreeResultOpeners().ParsimonyTree(FRun.TakeInfo());
        }
      }
    }
  } catch (const std::exception& e) {
    if (FRun.Progress) FRun.Progress->Hide();
    if (!IsQuietStop(e)) ShowExceptionMessage(e);
  }
  // Reached after each branch above and after a caught exception. Where TakeInfo has given the
  // analysis away, only the rest of the run is left to free.
  FRun.Free();
}

// ---- launcher

void LaunchMPAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  TTreeRun run(request, operation);
  try {
    TAnalysisInfo& info = *run.Info;
    if (operation == dtdoMPInferAncSeqVorel && request.ContainsProcessType(ppVorelAncestInfer)) {
      info.IsVorelAnalysis = true;
      info.VorelOutgroupName = "Lamprey";
      BeginVorelRun(&info);
    }
    if (operation == dtdoMPInferAncSeqVorel) info.InitialSiteIndex = TakeVorelRequestSite(request);
    if (!run.GetOptions(operation, SequenceOptionsFacts())) return;
    const TTreePack& pack = *info.MyTreePack;
    if (pack.DoesContain(ttBootstrap)) info.MyBootReps = pack.BootReps;
    // Without ttWtParsim the weight is 1, so a weight left in the pack has no effect.
    info.TvWeight = pack.DoesContain(ttWtParsim) ? pack.TvWeight : 1;
    info.MaxNoOfTrees = pack.MaxTrees;
    run.Progress->AddRunStatusInfo("Status", "Preparing data");
    run.Progress->Show();
    if (pack.DoesContain(ttUserTree)) {
      if (operation == dtdoMPInferAncSeqVorel) {
        if (!info.IsVorelAnalysis || !info.UseBuiltInSpeciesTree())
          throw EKestError("unhandled UCSC tree version");
      } else if (!info.LoadUserTreeFile(operation, info.UserTreeFile, true, ttMPMinMini, nullptr,
                                        run.Progress.get())) {
        run.Free();
        return;
      }
    }

    TD_InputSeqData& data = *D_InputSeqData();
    data.RuntimeProgress = run.Progress.get();
    // The data module is shared, so its pointer to this run's progress window must be cleared on
    // each way out. On an exception the destructor runs during unwinding, before the catch block
    // frees the window.
    struct TDetach {
      TD_InputSeqData& Data;
      ~TDetach() { Data.RuntimeProgress = nullptr; }
    } detach{data};
    info.MyMappedData.clear();
    // The searches read state sets: bytes of base bits, or words of residue bits for amino acids.
    info.MySubsetOpt |= dsoParsimBitCodes;
    data.PrepareDataForParsimAnalysis(info.MySubsetOpt, info.MyMappedData, *info.MyUsedOtuInfos,
                                      info.NoOfSeqs, info.NoOfSites, info.NoOfInfoSites, info.ConstContribute,
                                      info.MyLabelsUsed.get(), std::string(), info.GetSiteCoverage(),
                                      info.MySiteIndex);
    info.AnalysisSummary->NumTaxa = info.NoOfSeqs;
    info.AnalysisSummary->NumSites = info.NoOfSites;
    // The checks go from the broadest failure to the narrowest: no sites at all, then sites that
    // are all uninformative, such as 500 constant ones, then fewer than four sequences.
    if (info.NoOfSites < 1)
      RaiseErrorMessage(kHelpNoCommonSites, NoCommonSitesMessage("No common sites found.  "));
    if (info.NoOfInfoSites < 1)
      RaiseErrorMessage(kHelpNoCommonSites, "There are no parsimony informative sites");
    run.Progress->UpdateRunStatusInfo("No. of Sites", Format("%.0n", static_cast<double>(info.NoOfSites)));
    if (info.NoOfSeqs < 4)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least four taxa are needed for parsimony analysis");

    auto list = std::make_unique<TTreeList>();
    if (pack.DoesContain(ttUserTree)) {
      if (!ImportNewickAsking(*list, info.MyUserNewickTree, &info.MyOtuNames))
        throw EKestError("Failed to read the user tree: " + list->LastNewickError);
      if (info.IsVorelAnalysis) list->SetIsRooted(true);
    }
    // The starters take a bare pointer to this list, so it has to be in the analysis before they
    // are called. It holds no tree yet unless a user tree was read.
    info.SetMyOriTreeList(std::move(list));
    if (!request.SettingsOnly) info.SetProcessPack(nullptr);
    if (pack.DoesContain(ttBootstrap)) {
      // Sized by NoOfSeqs, so it can be made only after the preparation has settled how many
      // sequences are used.
      info.MyBootPartitions = std::make_unique<TPartitionList>(info.NoOfSeqs, 0, false);
      run.Progress->UpdateRunStatusInfo("Status", "Bootstrapping for MP trees");
      if (!StartMPBootstrap(std::move(run))) throw EKestError("no parsimony search for these options");
    } else {
      run.Progress->UpdateRunStatusInfo("Status", "Searching for MP trees");
      if (!StartMPSearch(std::move(run))) throw EKestError("no parsimony search for these options");
    }
  } catch (const std::exception& e) {
    // A run handed to a starter is empty here: the starter's copy freed itself.
    if (run.Progress) run.Progress->Hide();  // NOLINT(bugprone-use-after-move)
    run.Free();
    if (!request.IsSettingsOnly() && e.what()[0] != '\0') ShowExceptionMessage(e);
  }
}

void RegisterParsimonyLauncher() {
  RegisterAnalysisLauncher(lkMP, LaunchMPAnalysis);
}

}  // namespace kest
