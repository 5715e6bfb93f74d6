/*
 * Runs the clone inference as a chain of stages on a worker thread: check the settings, search for
 * parsimonious trees in a child thread, then derive candidate clones from them. The child's
 * termination callback renames the taxa, infers a sequence for each node of the first tree and
 * reloads the distinct ones as the active data. Stages report failure by throwing, and Execute
 * turns that into the success flag and the log. The callback instead leaves its outcome in
 * FDoneError and FDoneRan, which the waiting worker reads once the search is over.
 */
#include "tumour/data/OstrivaneThread.h"

#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "analysis/TreePack.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SequenceCharCodes.h"
#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"
#include "formats/DataFileOpening.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treebuild/MPTreeSearchThread.h"

namespace kest {

void PrepareActiveDataForParsimony(TAnalysisInfo& info) {
  TD_InputSeqData* data = D_InputSeqData();
  if (!data) throw EKestError("Sequence data are required for this analysis.");
  std::vector<TOtuInfo*> taxa;
  for (int32_t i = 0; i < data->OtuInfos->Count(); ++i) {
    TOtuInfo* otu = data->OtuInfos->GetInfo(i);
    otu->IsUsed = true;
    taxa.push_back(otu);
  }
  info.SetupOtuInfos(info.InitialUsrOperation, taxa);
  // Rows coded from earlier data must go first, since this function runs again after the candidate
  // clones replace the samples.
  info.MyMappedData.clear();
  info.MySubsetOpt |= dsoParsimBitCodes;
  // The SNV alignments are nucleotides: the searches read their state bits.
  if (!HasOption(info.MySubsetOpt, dsoUseAmino)) info.MySubsetOpt |= dsoUseNuc;
  data->PrepareDataForParsimAnalysis(info.MySubsetOpt, info.MyMappedData, *info.MyUsedOtuInfos, info.NoOfSeqs,
                                     info.NoOfSites, info.NoOfInfoSites, info.ConstContribute,
                                     info.MyLabelsUsed.get(), std::string(), info.GetSiteCoverage(),
                                     info.MySiteIndex);
}

TOstrivaneThread::TOstrivaneThread() = default;

TOstrivaneThread::~TOstrivaneThread() {
  // Profiles stay the module's.
  Profiles = nullptr;
}

void TOstrivaneThread::SetProfiles(TTumorSampleProfileList* profiles) {
  Profiles = profiles;
  NoOfSamples = profiles ? profiles->Count() : 0;
  // NumSnvs raises on an empty list, so the count is checked first. A null list sets both numbers
  // to 0 but leaves CandidateClones as they were.
  NoOfSnvs = profiles && profiles->Count() > 0 ? profiles->NumSnvs() : 0;
  if (profiles) CandidateClones.BuildFromProfiles(*profiles);
}

bool TOstrivaneThread::CleanUpTempFiles() {
  try {
    // The first removal that throws ends the loop, so the files after it stay on disk.
    for (const std::string& f : WorkFiles)
      if (!f.empty() && FileExists(f)) std::filesystem::remove(f);
    return true;
  } catch (const std::exception& e) {
    Log.Add(std::string("Error when cleaning up temp files: ") + e.what());
    return false;
  }
}

void TOstrivaneThread::RequestStop() {
  // The own flag is set before FSearch is read. RunMpSearch does the reverse, publishing FSearch
  // and then testing Terminated(), so a stop arriving around the start of the search reaches it by
  // one way or the other.
  TKESTThread::RequestStop();
  if (TMPTreeSearchThread* search = FSearch.load()) search->RequestStop();
}

void TOstrivaneThread::Execute() {
  try {
    if (!Info) throw EKestError("the clone analysis has no analysis");
    CheckSearchSettings();
    RunMpSearch();
    RunRegression();
    IsSuccess = true;
  } catch (const std::exception& e) {
    IsSuccess = false;
    // A quiet stop still counts as unsuccessful but leaves no message in the log.
    if (!IsQuietStop(e)) Log.Add(e.what());
  }
  SetSuccess(IsSuccess);
}

void TOstrivaneThread::RunRegression() {
  // The clone frequencies have no computer yet: every run ends here, the candidate clones kept as the data.
  throw EKestError("need to replace this with TCloneFrequecyComputer version");
}

// Must run before RunMpSearch, which dereferences MyTreePack without a test and takes the
// repetitions and search level from the values copied into Info here.
void TOstrivaneThread::CheckSearchSettings() {
  TAnalysisInfo& info = *Info;
  if (HasOption(info.MySubsetOpt, dsoUseAmino))
    throw EKestError("APPLICATION ERROR: data type not inferred correctly");
  if (!info.MyTreePack) throw EKestError("APPLICATION ERROR: heuristic search method not set correctly");
  const TTreePack& pack = *info.MyTreePack;
  // Without weighted parsimony the weight is 1, whatever the pack holds.
  info.TvWeight = pack.DoesContain(ttWtParsim) ? pack.TvWeight : 1;
  if (!pack.DoesContain(ttSPR) && !pack.DoesContain(ttTBR))
    throw EKestError("APPLICATION ERROR: heuristic search method not set correctly");
  info.NoOfReps = pack.RandomAddReps;
  info.SearchFactor = 0;
  info.SearchLevel = pack.SearchLevel;
}

void TOstrivaneThread::RunMpSearch() {
  TAnalysisInfo& info = *Info;
  const TTreePack& pack = *info.MyTreePack;
  if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
  auto search =
      std::make_unique<TMPTreeSearchThread>(info.MyOriTreeList.get(), info.MyMappedData, info.NoOfSites, 8);
  // SPR wins when the pack contains both heuristics.
  if (pack.DoesContain(ttSPR))
    search->SetUseTBR(false);
  else if (pack.DoesContain(ttTBR))
    search->SetUseTBR(true);
  else
    throw EKestError("Application Error: invalid MP tree search heuristic");
  search->SetNoOfInitialTrees(info.NoOfReps);
  search->SetSearchLevel(info.SearchLevel);
  search->SetMaxNoOfTrees(info.MaxNoOfTrees > 0 ? info.MaxNoOfTrees : 100);
  search->SetAnalysisInfo(&info);
  search->ComputeSiteCoverage = false;
  if (info.ARP) {
    search->SetProgressDlg(info.ARP);
    info.ARP->SetThread(search.get());
  }
  // Set before Start so that even a very short search finds its callback.
  search->OnTerminate = [this](TKESTThread& t) { MpSearchDone(static_cast<TMPTreeSearchThread&>(t)); };
  FSearch = search.get();
  if (Terminated()) search->RequestStop();
  search->Start();
  search->WaitFor();
  FSearch = nullptr;
  // The progress dialog gets this thread back before the search object is destroyed, so it isn't
  // left pointing at a deleted thread.
  if (info.ARP) info.ARP->SetThread(this);
  const bool stopped = search->IsCancelled() || search->Cancelled() || Terminated();
  const bool searched = search->Success();
  // The flags and messages are copied out because the search is destroyed before they are judged.
  const std::string messages = search->GetMessagesText();
  search.reset();
  // Cancellation is tested first, so a stopped search isn't reported as a failed one.
  if (stopped) throw EAbort("");
  if (!searched) throw EKestError(messages.empty() ? "the parsimony search failed" : messages);
  // An exception from the callback arrives here as text and is raised again on this thread, where
  // Execute catches it.
  if (!FDoneError.empty()) throw EKestError(FDoneError);
  if (!FDoneRan) throw EKestError("the parsimony search ended without its trees");
}

void TOstrivaneThread::MpSearchDone(TMPTreeSearchThread& search) {
  if (!search.Success() || search.IsCancelled() || search.Cancelled()) return;
  try {
    TAnalysisInfo& info = *Info;
    if (info.MyTreePack->DoesContain(ttUserTree)) info.MyTreePack->ReplaceType(ttUserTree, ttNone);
    TTreeList& trees = *info.MyOriTreeList;
    if (trees.Count() == 0) throw EKestError("the parsimony search found no tree");
    for (int32_t i = 0; i < info.MyOtuNames.Count(); ++i) {
      // Numbers follow the position in the list, counting "Normal" too. With Normal, S1, S2 the
      // names become hg19, Clone2, Clone3. The loop over the used taxa below numbers by the same
      // rule.
      const std::string name = info.MyOtuNames[i] == "Normal" ? "hg19" : "Clone" + IntToStr(i + 1);
      info.MyOtuNames.SetStrings(i, name);
      if (i < trees.NoOfOTUs()) trees.SetOTUName(i, name);
    }
    if (info.MyUsedOtuInfos) {
      const std::vector<TOtuInfo*>& used = *info.MyUsedOtuInfos;
      for (size_t i = 0; i < used.size(); ++i) {
        const std::string name = used[i]->GetSpecies() == "Normal" || used[i]->Name == "Normal"
                                     ? "hg19"
                                     : "Clone" + IntToStr(static_cast<int64_t>(i) + 1);
        used[i]->SetSpecies(name);
        used[i]->Name = name;
      }
    }
    BuildCandidateClones();
    FDoneRan = true;
  } catch (const std::exception& e) {
    FDoneError = e.what();
    // RunMpSearch takes an empty FDoneError as no error, so an exception without text gets one
    // here.
    if (FDoneError.empty()) FDoneError = "the candidate clones could not be built";
  }
}

// The order matters: the parsimony object needs its sequences and tree before a length can be
// computed, and InferAncestralClones needs both that object and NoOfNodes. The reload comes last
// because it clears and refills MyMappedData, from which the ancestral states are derived.
void TOstrivaneThread::BuildCandidateClones() {
  TAnalysisInfo& info = *Info;
  TTreeList& trees = *info.MyOriTreeList;
  ParsimInfo = std::make_unique<TComputeParsimInfo>();
  ParsimInfo->SetIsNucData(!HasOption(info.MySubsetOpt, dsoUseAmino));
  ParsimInfo->NoOfSites = info.NoOfSites;
  ParsimInfo->SetSeqs(info.MyMappedData);
  ParsimInfo->SetTreeData(*trees.GetItems(0));
  const int32_t length = ParsimInfo->ComputeTreeLength();
  // The length is computed for the first tree only and stored on all of them, which relies on the
  // list holding equally short trees.
  for (int32_t t = 0; t < trees.Count(); ++t) trees.GetItems(t)->SetValue(length);
  TreeAdapter = std::make_unique<TSimpleTreeDataAdapter>();
  TreeAdapter->SetTreeData(*trees.GetItems(0), false, false);
  NoOfNodes = TreeAdapter->NoOfNodes;
  InferAncestralClones();
  // The first of equal sequences stays, and taxa come before internal nodes, so a taxon's name
  // wins over a "Node-" name.
  CandidateClones.RemoveDuplicates();
  ReloadCandidateClones();
}

void TOstrivaneThread::InferAncestralClones() {
  TAnalysisInfo& info = *Info;
  TTreeList& trees = *info.MyOriTreeList;
  CandidateClones.Clear();
  std::vector<std::string> sequences(NoOfNodes, std::string(info.NoOfSites, 'A'));
  std::vector<uint32_t> sets;
  for (int32_t s = 0; s < info.NoOfSites; ++s) {
    ParsimInfo->ComputeSiteAncStates(s, sets);
    // The bound on sets.size() protects the read; a node without a state set keeps its initial 'A'
    // at this site.
    for (int32_t n = 0; n < NoOfNodes && n < static_cast<int32_t>(sets.size()); ++n) {
      const std::string letters = NucBitsToString(sets[n]);
      // An ambiguous set is reduced to its first letter, so each node gets one definite base per
      // site; a set without letters becomes '?'.
      sequences[n][s] = letters.empty() ? '?' : letters[0];
    }
  }
  for (int32_t n = 0; n < NoOfNodes; ++n) {
    // Node indexes go on after the taxa: with 4 taxa, index 3 takes the fourth taxon's name and
    // index 4 becomes "Node-4".
    const std::string name = n < trees.NoOfOTUs() ? trees.GetOTUName(n) : Format("Node-%d", n);
    CandidateClones.AddClone(name, sequences[n]);
  }
}

void TOstrivaneThread::ReloadCandidateClones() {
  // The alignment begins with its own all-'A' "Normal", so a candidate without SNVs, such as an
  // all-'A' hg19, is dropped from the text but stays in CandidateClones.
  const std::unique_ptr<TStringList> text = CandidateClones.ToAlignment();
  if (!ReadDataFromLines(*text, false, "candidate_clones.kst"))
    throw EKestError("the candidate clones could not be opened as data");
  PrepareActiveDataForParsimony(*Info);
}

}  // namespace kest
