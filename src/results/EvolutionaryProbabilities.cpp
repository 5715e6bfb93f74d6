/*
 * Computes, for a focal sequence, the probability of each state at each site as an average over a
 * series of pruned trees, weighted by the time those trees span, and writes the result as a table.
 * StartEpAnalysis checks the input, roots the tree and hands the analysis to a TEpThread, whose
 * Execute runs the steps in order, passing results through the thread's fields. Pruned trees, name
 * lists, posteriors and dated trees are matched by index, so their lists must keep the same length
 * and order. The termination handler reads those fields for the output before the launcher's
 * callback releases the run.
 */
#include "results/EvolutionaryProbabilities.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/CommandWindows.h"
#include "analysis/GroupInfo.h"
#include "analysis/PackProperties.h"
#include "core/EmbeddedResources.h"
#include "core/ErrorReporting.h"
#include "core/ExcelWrite.h"
#include "core/ExportType.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/RuntimeProgress.h"
#include "core/SequenceCharCodes.h"
#include "core/UIServices.h"
#include "distance/NoCommonSites.h"
#include "divtime/RizIvozComputer.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "ml/threads/MLTreeThread.h"
#include "results/LegendGenerator.h"
#include "results/OutgroupPrompt.h"
#include "results/ProcessRizIvozCmds.h"
#include "shell/WindowFactories.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

constexpr int kHelpTooFewTaxa = 4513;
// The columns follow the state records, which the analyzer sorts by name.
std::string StateLetters(const TEpThread& t) {
  std::string letters;
  if (!t.StateProbs.empty() && !t.StateProbs[0].empty())
    for (const TAncStateRec& r : t.StateProbs[0][0])
      if (!r.Name.empty()) letters += r.Name[0];
  // The record names are used when they give one letter per state. With no records, or 19 letters
  // for 20 states, the headings would not line up with the columns, so a fixed order takes over.
  if (static_cast<int32_t>(letters.size()) == t.NumStates) return letters;
  return t.NumStates == 20 ? kAminoOrder : "ACGT";
}

// The line break after each name keeps different lists apart: "AB","C" and "A","BC" would
// otherwise join to the same key.
std::string JoinNames(const TStringList& names) {
  std::string s;
  for (const std::string& n : names) s += n + "\n";
  return s;
}

// Fits the model on a tree of the given sequences; the analyzer is the caller's.
std::unique_ptr<TMLTreeAnalyzer> FitTree(TAnalysisInfo& info, const TTreeData& tree, const TStringList& seqs,
                                         const std::function<bool()>& cancelled) {
  auto model =
      CreateSubstitutionModel(info, [cancelled](int32_t, const std::string&) { return cancelled(); });
  // The analyzer takes ownership of its tree, so it gets a copy and the caller's tree keeps its
  // branch lengths.
  auto initial = std::make_unique<TTreeData>(tree.NoOfOTUs(), true, false, false);
  initial->Assign(tree);
  auto analyzer = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(seqs), std::move(initial),
                                                    std::move(model));
  // The pruning and dating that follow need a rooted tree, so the analyzer is told to keep the
  // root it was given.
  analyzer->KeepRoot = true;
  analyzer->SetIsRooted(true);
  analyzer->CheckCancelEvent = [cancelled](int32_t, const std::string&) { return cancelled(); };
  analyzer->Initialize();
  analyzer->Optimize();
  // Optimize can return after a cancel request, so the flag is tested once more; otherwise a fit
  // that was cut short could be passed on as a result.
  if (cancelled()) throw EAbort("user cancelled");
  return analyzer;
}

// The default posterior step: each pruned tree fitted by likelihood on its taxa's sequences.
TAncStateRecArrayArrayArray FitPrunedTrees(TEpThread& t) {
  if (t.NewickStrings.Count() == 0) throw EKestError("list of pruned trees is empty");
  TAncStateRecArrayArrayArray result;
  for (int i = 0; i < t.NewickStrings.Count(); ++i) {
    // Sequences are collected in the order of this tree's name list, not of the alignment. The
    // same list is given to the import below, so the tree's taxa and the sequences share one
    // numbering.
    const TStringList& names = *t.NameLists[static_cast<size_t>(i)];
    TStringList seqs;
    for (const std::string& n : names) {
      const int k = t.TaxaNames.IndexOf(n);
      if (k < 0) throw EKestError("mismatched names: \"" + n + "\" versus the data");
      seqs.Add(t.Seqs[k]);
    }
    TTreeList list;
    if (!ImportNewickAsking(list, t.NewickStrings[i], &names) || list.Count() == 0)
      throw EKestError("TMLTreeAnalyzeThread returned failure code: 1");
    if (t.Info->ARP)
      t.Info->ARP->UpdateRunStatusInfo("Posterior Probs thread",
                                       Format("Evaluating tree %d/%d", i + 1, t.NewickStrings.Count()));
    auto analyzer = FitTree(*t.Info, list[0], seqs, [&t] { return t.Terminated(); });
    std::vector<TAncStateRecArray> probs;
    analyzer->GetAllExpectedStateProbs(0, probs);
    // The result is indexed by tree, then site, then state, which is the order ComputeEP reads.
    // Element i must belong to pruned tree i.
    result.push_back(std::move(probs));
  }
  return result;
}

// Compares position by position, so the same names in another order count as a mismatch. The
// message is written on failure and left untouched on success.
bool SameNames(const TStringList& a, const TStringList& b, std::string& msg) {
  if (a.Count() != b.Count()) {
    msg = Format("names lists have unequal counts - %d versus %d", a.Count(), b.Count());
    return false;
  }
  for (int i = 0; i < a.Count(); ++i)
    if (a[i] != b[i]) {
      msg = "mismatched names: \"" + a[i] + "\" versus \"" + b[i] + "\"";
      return false;
    }
  return true;
}

// A template may be embedded in the program or lie in the private folder. The error code overload
// makes a failed file lookup count as absent instead of throwing.
bool TemplateAvailable(const std::string& name) {
  EmbeddedResourceEntry entry{};
  std::error_code ec;
  return FindEmbeddedResourceByPath("Private/Templates/" + name, entry) ||
         std::filesystem::exists(GetPrivateFilePath("Private/Templates/" + name), ec);
}

// Maps a zero-based column to the site number shown to the user. Columns beyond the site index
// fall back to counting from one, so column 0 becomes 1.
int32_t SiteNumber(const TAnalysisInfo& info, int32_t s) {
  return s < static_cast<int32_t>(info.MySiteIndex.size()) ? info.MySiteIndex[static_cast<size_t>(s)] : s + 1;
}

}  // namespace

// ---- TEpThread

TEpThread::TEpThread(std::unique_ptr<TAnalysisInfo> info) : Info(std::move(info)) {
  // Tested before anything else because the lines below, Status included, use Info.
  if (!Info) throw EKestError("the EP calculation has no analysis");
  Status("Initializing EP calculation");
  NumStates = Info->isAminoAcid() ? 20 : 4;
  NumTaxa = Info->MyOriTreeList ? Info->MyOriTreeList->NoOfOTUs() : Info->NoOfSeqs;
  TreeHasTimes = Info->UserTreeHasTimes || Info->KeepUserTreeTimes;
  FocalSeq = Info->GetFocalSequence();
  FocalName = Info->FocalSequenceName;
  // The thread works on its own copies of names and sequences. MoveFocalSequenceFirst reorders
  // them together with the lists in Info, and later lookups by name rely on both copies agreeing.
  TaxaNames.Assign(Info->MyOtuNames);
  if (Info->MySeqStrings) Seqs.Assign(*Info->MySeqStrings);
}

TEpThread::~TEpThread() {
  if (Info) Info->SetRuntimeProgress(nullptr);
}

void TEpThread::Status(const std::string& text) {
  if (Info && Info->ARP) Info->ARP->UpdateRunStatusInfo("EP thread", text);
}

void TEpThread::CheckCancel() {
  if (Terminated()) throw EAbort("user cancelled");
}

// Returns true if the order changed, and false if there is no focal name or it is already first.
// The tree is rebuilt from its Newick string because its taxon numbers follow the order of the
// names, which has just changed.
bool TEpThread::MoveFocalSequenceFirst() {
  if (FocalName.empty()) return false;
  const int index = TaxaNames.IndexOf(FocalName);
  if (index < 0)
    throw EKestError(
        Format("the specified focal sequence (%s) was not found. Please check your inputs", FocalName));
  if (index == 0) return false;
  // The outgroup is saved by name before anything moves. Names survive the renumbering, so the
  // same taxa can be marked again in the newly imported tree.
  TStringList outgroup;
  if (Info->MyOriTreeList && Info->MyOriTreeList->Count() > 0)
    Info->MyOriTreeList->GetOutgroupNames(0, outgroup);
  TaxaNames.Move(index, 0);
  if (index < Seqs.Count()) Seqs.Move(index, 0);
  Info->MyOtuNames.Move(index, 0);
  Info->ReplaceSeqStrings(Seqs);
  if (Info->MyUsedOtuInfos && index < static_cast<int>(Info->MyUsedOtuInfos->size())) {
    auto& taxa = *Info->MyUsedOtuInfos;
    // Rotating this range moves one entry to the front and shifts those before it by one, as Move
    // does for the lists. With index 2, A B C becomes C A B.
    std::rotate(taxa.begin(), taxa.begin() + index, taxa.begin() + index + 1);
  }
  if (Info->MyUserNewickTree.empty()) throw EKestError("Application Error: missing newick string");
  auto list = std::make_unique<TTreeList>();
  if (!ImportNewickAsking(*list, Info->MyUserNewickTree, &Info->MyOtuNames))
    throw EKestError("failed to import newick file: " + list->LastNewickError);
  // Read before SetMyOriTreeList replaces the old list, so that a tree already treated as rooted
  // stays rooted even if the import does not say so.
  const bool rooted = Info->MyOriTreeList && Info->MyOriTreeList->isRooted;
  list->MarkOutgroupOtus(outgroup);
  if (outgroup.Count() > 0) RerootOnOutgroup((*list)[0]);
  list->SetIsRooted(rooted || list->isRooted);
  Info->SetMyOriTreeList(std::move(list));
  return true;
}

// Fills PrunedTrees, NewickStrings and NameLists in parallel from WorkTree, which must already
// have its final branch lengths and root. The two lists are emptied first, so a second call does
// not append to old entries.
bool TEpThread::PruneTrees() {
  Status("Pruning trees");
  if (!Info->MyOriTreeList || !Info->MyOriTreeList->isRooted)
    throw EKestError("EP calculation requires a rooted tree but the input tree is not rooted");
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeDataAndNames(*WorkTree, true, false, Info->MyOtuNames);
  NewickStrings.Clear();
  NameLists.clear();
  PrunedTrees = adapter.PruneTowardsReference(FocalName, NewickStrings, NameLists);
  return !PrunedTrees.empty();
}

// Dates the tree and prunes it the same way as PruneTrees did, giving the time each pruned tree
// spans. It must run after Execute has dropped the last pruned tree, because the lists are
// compared here and a difference in length or names stops the analysis.
void TEpThread::BuildTimedTrees() {
  Status("Generating vaduzazes");
  SumOfSpans = 0;
  std::unique_ptr<TTreeData> datedTree;
  // A tree that brings its own times is used as it stands; otherwise the times are computed from
  // the branch lengths in WorkTree.
  if (TreeHasTimes) {
    datedTree = std::make_unique<TTreeData>(WorkTree->NoOfOTUs(), true, false, false);
    datedTree->Assign(*WorkTree);
  } else {
    TRizIvozComputer computer;
    datedTree = computer.ComputeRizIvozBLens(*WorkTree, Info->MaxRateRatio);
    if (!datedTree) throw EKestError("failed to compute the time tree: " + computer.Log.Text());
  }
  // This is the sum over the complete dated tree, taken before pruning. The output tables divide
  // by it, whereas SumOfSpans adds up the pruned trees.
  TotalTimeSpan = datedTree->SBL();
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeDataAndNames(*datedTree, true, false, Info->MyOtuNames);
  TStringList newick;
  TimeNameLists.clear();
  DatedTrees = adapter.PruneTowardsReference(FocalName, newick, TimeNameLists);
  // The pruning repeats its last tree; the pruned trees drop it too.
  if (DatedTrees.size() > 1) {
    DatedTrees.pop_back();
    TimeNameLists.pop_back();
  }
  if (TimeNameLists.size() != NameLists.size())
    throw EKestError(Format("unequal number of name lists - %d versus %d", static_cast<int>(NameLists.size()),
                            static_cast<int>(TimeNameLists.size())));
  std::string msg;
  for (size_t i = 0; i < NameLists.size(); ++i)
    if (!SameNames(*NameLists[i], *TimeNameLists[i], msg)) throw EKestError(msg);
  TimeSpans.clear();
  for (const auto& t : DatedTrees) {
    TimeSpans.push_back(t->SBL());
    SumOfSpans += TimeSpans.back();
  }
}

double TEpThread::ComputeUngappedTime(const TTreeData& tree, const TStringList& names,
                                      const TStringList& gapped) {
  ++UngappedTimeComputations;
  // With one taxon or none left there is no tree to measure, so the time is 0 and no pruning is
  // tried. The counter above includes these calls.
  if (names.Count() - gapped.Count() <= 1) return 0;
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeDataAndNames(tree, true, false, names);
  adapter.PruneTaxa(gapped);
  return adapter.SumOfBranchLengths();
}

// Finds, for each dated tree and site, the time spanned by the taxa without a gap at that site.
// Needs DatedTrees, TimeNameLists and TimeSpans from BuildTimedTrees.
void TEpThread::GetUngappedTimes() {
  Status("Getting ungapped times");
  const size_t sites = Seqs.Count() > 0 ? Seqs[0].size() : 0;
  const size_t m = DatedTrees.size();
  UngappedTimes.assign(m, std::vector<double>(sites, 0.0));
  for (size_t i = 0; i < m; ++i) {
    // The callback returns true when the user cancels. Terminate sets the flag and CheckCancel
    // turns it into an exception. With 4 trees the reported values are 0, 25, 50 and 75 percent.
    if (OnProgressAndStatus &&
        OnProgressAndStatus(static_cast<int32_t>(Round(100.0 * i / m)), "Getting ungapped times"))
      Terminate();
    CheckCancel();
    const TStringList& names = *TimeNameLists[i];
    std::vector<const std::string*> seqs;
    for (const std::string& n : names) {
      const int k = TaxaNames.IndexOf(n);
      if (k < 0 || k >= Seqs.Count()) throw EKestError("mismatched names: \"" + n + "\" versus the data");
      seqs.push_back(&Seqs[k]);
    }
    std::string previous;
    bool hasPrevious = false;
    for (size_t s = 0; s < sites; ++s) {
      TStringList gapped;
      for (int t = 0; t < names.Count(); ++t)
        if (s < seqs[static_cast<size_t>(t)]->size() && (*seqs[static_cast<size_t>(t)])[s] == '-' &&
            gapped.IndexOf(names[t]) < 0)
          gapped.Add(names[t]);
      double& value = UngappedTimes[i][s];
      // Pruning is the costly part, so a site with the same gapped taxa as the one before reuses
      // its value. A gap shared by ten neighbouring sites costs one pruning, not ten. Sites
      // without gaps take the full span directly.
      const std::string key = JoinNames(gapped);
      if (gapped.Count() == 0)
        value = TimeSpans[i];
      else if (hasPrevious && key == previous)
        value = UngappedTimes[i][s - 1];
      else
        value = ComputeUngappedTime(*DatedTrees[i], names, gapped);
      previous = key;
      hasPrevious = true;
    }
  }
}

// Turns the times into weights and swaps the index order from tree and site to site and tree.
// Spans of 3 and 1 at a site become 0.75 and 0.25. A sum of 1e-7 or less is not divided, so the
// raw times stay in place.
void TEpThread::NormalizeTimes() {
  Status("Normalizing times");
  const size_t sites = UngappedTimes.empty() ? 0 : UngappedTimes[0].size();
  Weights.assign(sites, std::vector<double>(UngappedTimes.size(), 0.0));
  for (size_t s = 0; s < sites; ++s) {
    double sum = 0;
    for (size_t i = 0; i < UngappedTimes.size(); ++i) sum += (Weights[s][i] = UngappedTimes[i][s]);
    if (sum > 1e-7)
      for (double& w : Weights[s]) w /= sum;
  }
}

// Takes the weighted mean of the posteriors at each site. Weights 0.75 and 0.25 with probabilities
// 0.8 and 0.4 for a state give 0.6 + 0.1 = 0.7.
void TEpThread::ComputeEP() {
  Status("Calculating EP values");
  const size_t sites = Weights.size();
  EPValues.assign(static_cast<size_t>(NumStates), std::vector<double>(sites, 0.0));
  for (size_t s = 0; s < sites; ++s) {
    double weights = 0;
    for (double w : Weights[s]) weights += w;
    for (int32_t j = 0; j < NumStates; ++j) {
      double num = 0;
      for (size_t i = 0; i < Weights[s].size() && i < StateProbs.size(); ++i) {
        const TAncStateRecArrayArray& tree = StateProbs[i];
        if (s < tree.size() && j < static_cast<int32_t>(tree[s].size()))
          num += Weights[s][i] * tree[s][static_cast<size_t>(j)].Prob;
      }
      // Dividing by the sum changes nothing for normalized weights but still gives a proper mean
      // for sums NormalizeTimes left alone. If the weights are all zero, the value stays 0 instead
      // of dividing by zero.
      EPValues[static_cast<size_t>(j)][s] = weights > 0 ? num / weights : num;
    }
  }
}

// Runs the whole calculation. Success is assumed at first and withdrawn in the handler, which also
// keeps the message for the termination handler to show.
void TEpThread::Execute() {
  SetSuccess(true);
  try {
    Status("Focal Sequence");
    if (MoveFocalSequenceFirst())
      AddMessage("Focal sequence has been moved to the first position in the sequence alignment");
    if (!Info->MyOriTreeList || Info->MyOriTreeList->Count() == 0) throw EKestError("failed to prune tree");
    // This reference is taken after MoveFocalSequenceFirst, which may replace the tree list; one
    // taken earlier would dangle.
    const TTreeData& user = (*Info->MyOriTreeList)[0];
    WorkTree = std::make_unique<TTreeData>(user.NoOfOTUs(), true, false, false);
    WorkTree->Assign(user);
    // Given times are used without refitting, so they must be ultrametric. Without times, the
    // model is fitted to the full tree below and its branch lengths become the basis for both
    // pruning and dating.
    if (TreeHasTimes && !IsTreeDataUltrametric(*WorkTree, &Info->MyOtuNames, true))
      throw EKestError("EP calculation failed because the provided tree with times is not ultrametric");
    if (!TreeHasTimes) {
      CheckCancel();
      Status("computing branch lengths");
      auto analyzer = FitTree(*Info, *WorkTree, Seqs, [this] { return Terminated(); });
      TTreeData fitted(WorkTree->NoOfOTUs(), true, false, false);
      analyzer->GetTreeData(fitted);
      WorkTree->Assign(fitted);
      RerootOnOutgroup(*WorkTree);
    }
    if (!PruneTrees()) throw EKestError("failed to prune tree");
    // The three lists lose their last entry together, before the posterior step, so that it fits
    // one tree fewer and the index still matches across them.
    PrunedTrees.pop_back();
    NewickStrings.Delete(NewickStrings.Count() - 1);
    NameLists.pop_back();
    Status("Calculating posterior probabilities");
    // PosteriorStep, if set, replaces the likelihood fits. It must also return one entry per
    // pruned tree, which the next test checks.
    StateProbs = PosteriorStep ? PosteriorStep(*this) : FitPrunedTrees(*this);
    if (StateProbs.size() != PrunedTrees.size())
      throw EKestError("Analysis of pruned trees failed unexpectedly");
    if (OnProgressAndStatus) OnProgressAndStatus(90, "Calculating EP Values");
    BuildTimedTrees();
    GetUngappedTimes();
    NormalizeTimes();
    ComputeEP();
    Info->NoOfSeqs = NumTaxa;
  } catch (const std::exception& e) {
    AddMessage(e.what());
    SetSuccess(false);
    // The exceptions IsQuietStop selects are passed on after being recorded; the others end here
    // as a failed run.
    if (IsQuietStop(e)) throw;
  }
}

// ---- outputs

TStringList EpCaption(const TEpThread& t) {
  TStringList lines;
  constexpr const char* kTemplate = "evolutionary_probabilities.htm";
  try {
    TLegendGenerator legend;
    if (!TemplateAvailable(kTemplate) || !legend.GenerateLegendFromTemplate(kTemplate))
      throw EKestError("the caption template is missing");
    const TAnalysisInfo& a = *t.Info;
    legend.SetFlag("NoOfSeqs", std::to_string(t.NumTaxa));
    legend.SetDataFlag("TaxonName", t.FocalName);
    legend.SetFlag("NoOfSites", std::to_string(t.Weights.size()));
    if (a.MyDistPack && a.MyDistPack->DoesContain(gdGamma))
      legend.SetFlag("NoOfGCats", std::to_string(a.MyDistPack->NoOfGammaCats));
    else
      legend.SetFlag("GammaPara", "N/A");
    if (!a.MyDistPack || !a.MyDistPack->DoesContain(gdInvar)) legend.SetFlag("PropOfInvariant", "N/A");
    legend.AssignData(&a);
    // Declared outside the condition because the legend is given a bare pointer to it, and the
    // object has to outlive the generation below.
    std::unique_ptr<TDistPackProperties> dist;
    if (a.MyDistPack) legend.AssignData((dist = std::make_unique<TDistPackProperties>(*a.MyDistPack)).get());
    legend.GenerateLegendAndReferences();
    legend.TransferHtmlToViewer(&lines);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! Failed to generate caption: ") + e.what());
  }
  return lines;
}

TStringList EpTextTable(const TEpThread& t, const TStringList& caption) {
  TStringList lines;
  const std::string letters = StateLetters(t);
  std::string header = "Site\tBase\t";
  // Padding a letter with nine spaces makes ten characters, the width of a value such as
  // 0.12345678, so the columns line up in a plain editor.
  for (char c : letters) header += std::string(1, c) + std::string(9, ' ') + "\t";
  header += "Absolute-Timespan\tTimespan-Normalized-to-1";
  lines.Add(header);
  const size_t sites = t.Weights.size();
  for (size_t s = 0; s < sites; ++s) {
    const char base = s < t.FocalSeq.size() ? t.FocalSeq[s] : '?';
    std::string row =
        Format("%d%s%s%s", SiteNumber(*t.Info, static_cast<int32_t>(s)), "\t", std::string(1, base), "\t");
    for (int32_t j = 0; j < t.NumStates; ++j)
      row += Format("%.8f", t.EPValues[static_cast<size_t>(j)][s]) + "\t";
    // The time comes from the first dated tree at this site. The last column is its share of the
    // complete tree's time: 3 out of 4 gives 0.75. A total of zero gives 0.
    const double time = t.UngappedTimes.empty() ? 0 : t.UngappedTimes[0][s];
    row += Format("%10.8f", time) + "\t";
    row += Format("%10.8f", t.TotalTimeSpan > 0 ? time / t.TotalTimeSpan : 0.0);
    lines.Add(row);
  }
  lines.Add("");
  for (const std::string& c : caption) lines.Add(c);
  return lines;
}

// Writes the same columns as EpTextTable, with numbers as cells at eight decimals and the caption
// on a second sheet. A change to the columns of one has to be made in the other too.
std::unique_ptr<TExcelWrite> EpWorkbook(const TEpThread& t, const TStringList& caption) {
  auto w = std::make_unique<TExcelWrite>("Evolutionary Probabilities");
  w->SetIsSpreadsheet(true);
  w->Add(std::string("Site"));
  w->Add(std::string("Base"));
  for (char c : StateLetters(t)) w->Add(std::string(1, c));
  w->Add(std::string("Absolute-Timespan"));
  w->Add(std::string("Timespan-Normalized-to-1"));
  w->WriteLine(0);
  for (size_t s = 0; s < t.Weights.size(); ++s) {
    w->Add(SiteNumber(*t.Info, static_cast<int32_t>(s)));
    w->Add(std::string(1, s < t.FocalSeq.size() ? t.FocalSeq[s] : '?'));
    for (int32_t j = 0; j < t.NumStates; ++j) w->AddWithPrecision(t.EPValues[static_cast<size_t>(j)][s], 8);
    const double time = t.UngappedTimes.empty() ? 0 : t.UngappedTimes[0][s];
    w->AddWithPrecision(time, 8);
    w->AddWithPrecision(t.TotalTimeSpan > 0 ? time / t.TotalTimeSpan : 0.0, 8);
    w->WriteLine(0);
  }
  w->AddStringsSheet(caption, "Caption");
  return w;
}

// ---- done handler and launch

void TEpThreadTerminator::OnEpThreadDone(TKESTThread& thread) {
  auto& t = static_cast<TEpThread&>(thread);
  if (t.Info && t.Info->ARP) t.Info->ARP->Hide();
  // Errors are shown and go no further, so the callback that called this can carry on and release
  // the run.
  try {
    if (thread.Cancelled()) return;
    if (!thread.Success()) {
      const std::string text = thread.GetMessagesText();
      throw EKestError(Trim(text).empty() ? "EP calculation returned false due to an unknown error" : text);
    }
    std::string fileName = "Evolutionary_Probabilities";
    const TExportType kind = PromptUserWriteOutput(fileName, true, EXXlsxDisp);
    // Declining the output skips the files but not the summary and usage report below.
    if (kind != EXNone && kind != EXInvalid && !Trim(fileName).empty()) {
      const TStringList caption = EpCaption(t);
      if (kind == EXText || kind == EXTextSave) {
        TStringList table = EpTextTable(t, caption);
        if (kind == EXTextSave)
          table.SaveToFile(fileName);
        else
          OpenStringListInEditor(&table, "Evolutionary Probabilities");
      } else {
        auto workbook = EpWorkbook(t, caption);
        SaveSpreadsheetOfKind(*workbook, kind, fileName);
      }
    }
    if (t.Info->AnalysisSummary) {
      t.Info->AnalysisSummary->NumTaxa = t.Info->NoOfSeqs;
      t.Info->AnalysisSummary->NumSites = t.Info->NoOfSites;
    }
    ReportAnalysisUsage(t.Info.get());
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
}

// Takes over the run and starts the thread. The order matters: the outgroup is settled first, the
// tree is imported next, and the outgroup is then applied to it before the ingroup test and the
// rooting.
bool StartEpAnalysis(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  // A tree that keeps the user's times is not rerooted, so it needs no outgroup.
  if (!info.OutgroupDefined() && !info.KeepUserTreeTimes) {
    if (PromptForOutgroup(info, run.Progress.get()) != 1) {
      // The prompt has undone the count; the launcher undoes it once more for a run that started nothing.
      CountMLRun(info);
      run.Free();
      UI().ShowMessage(
          "EP calculation requires that an outgroup is defined but it is not. Aborting analysis.");
      return false;
    }
  }
  if (info.NoOfSites < 1)
    RaiseErrorMessage(kHelpNoCommonSites, NoCommonSitesMessage("No common sites found. \r\n "));
  if (info.NoOfSeqs < 3)
    RaiseErrorMessage(kHelpTooFewTaxa, "At least three sequences are needed for likelihood EP analysis");
  auto list = std::make_unique<TTreeList>();
  if (!ImportNewickAsking(*list, info.MyUserNewickTree, &info.MyOtuNames))
    throw EKestError("failed to import newick file: " + list->LastNewickError);
  info.SetMyOriTreeList(std::move(list));
  if (!info.KeepUserTreeTimes) info.GroupInfo().ApplyOutgroupToTreeList();
  if (!info.IngroupDefined()) throw EKestError("An ingroup must be defined for the EP calculation");
  if (!info.KeepUserTreeTimes) {
    RootTreeOnOutgroup(info);
    info.MyOriTreeList->SetIsRooted(true);
  }
  if (run.Progress) run.Progress->UpdateRunStatusInfo("Status", "Initializing EP Calculation");
  // The bare pointer is taken before the run is moved below and stays valid because the moved run
  // still owns the progress object. It may be null, which the callback treats as not cancelled.
  TRuntimeProgress* progress = run.Progress.get();
  auto thread = std::make_unique<TEpThread>(std::move(run.Info));
  thread->OnProgressAndStatus = [progress](int32_t percent, const std::string& status) {
    return progress ? progress->ProgressAndStatusCheckCancel(percent, "Status", status) : false;
  };
  // The callback shares ownership of the run, so the progress object lives until the thread has
  // ended and its results are written.
  auto held = std::make_shared<TTreeRun>(std::move(run));
  if (progress) progress->SetThread(thread.get());
  thread->OnTerminate = [held](TKESTThread& t) {
    TEpThreadTerminator().OnEpThreadDone(t);
    UndoMLRunCount();
    // The links between analysis, progress and thread are cut before Free, so none of them is left
    // pointing to an object that is gone.
    if (auto* ep = dynamic_cast<TEpThread*>(&t); ep && ep->Info) ep->Info->SetRuntimeProgress(nullptr);
    if (held->Progress) held->Progress->SetThread(nullptr);
    held->Free();
  };
  return TKESTThread::StartFreeOnTerminate(std::move(thread));
}

}  // namespace kest
