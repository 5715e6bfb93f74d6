/*
 * Runs a likelihood analysis on subsamples of an alignment's sites, refitting each under bootstrap
 * weights, and pools the replicates into a tree with support values or into averaged branch
 * lengths, gamma or Ts/Tv. Search counts the site patterns, settles the sizes and calls
 * RunSubsampling, which adds replicates and subsamples until its stopping rules are met, or
 * RunIterative, which refits one growing subsample. Both work through RunReplicate, whose values
 * feed shared histories that the rules read, and lead to FinalizeSubsampling, which writes the
 * result into the analysis info. A stop travels as EAbort up to Search, which keeps the completed
 * replicates if there are enough. SetUpSubsampling must come before the first replicate, since it
 * creates FCalc and FTwin.
 */
#include "methods/LittleBootstrapMLThread.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <unordered_map>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/LbsSummary.h"
#include "core/AppFlags.h"
#include "core/DistTreeDlgOption.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SitePatterns.h"
#include "core/SpecialFunctions.h"
#include "core/TextRoutines.h"
#include "divtime/RizIvozComputer.h"
#include "methods/LbsPrecisionTest.h"
#include "methods/LittleBootstrapCalculator.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "methods/MedianPartitionList.h"
#include "methods/SubsampleUpsample.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "tree/Calibrations.h"
#include "tree/PartitionList.h"
#include "tree/RobinsonFouldsMetric.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// Slack for comparing percentages and proportions, so that a value a rounding error below a limit
// still counts as having reached it: "SubsamplePercent >= 100 - kTol" is how this code recognises
// full data.
constexpr Extended kTol = 1e-12;
// Stream purposes besides replicate weights (which use the replicate's index, >= 0).
constexpr int32_t kSubsampleStream = -1;
constexpr int32_t kPrecisionStream = -2;

// The constructor needs this answer before S.InferTree exists, to build both FLog and S. A missing
// tree pack counts as no inference.
bool InferTreeOf(const TAnalysisInfo& info) {
  return info.MyTreePack && info.MyTreePack->DoesContain(ttInferTree);
}

// An empty list gives 0 and not a division by zero, so figures logged before the first replicate
// read 0.
Extended MeanOf(const std::vector<Extended>& v) {
  if (v.empty()) return 0;
  Extended s = 0;
  for (Extended x : v) s += x;
  return s / static_cast<Extended>(v.size());
}

// Internal branches j = n .. 2n-3 whose clade holds n - 1 taxa: beside a root with a taxon child they
// repeat that taxon's split, which no replicate can contradict or support.
std::vector<bool> TrivialBranches(const TTreeData& tree) {
  // Node numbers run 0 .. n-1 for taxa, n .. 2n-2 for inner nodes with the root last, while
  // GetNode counts inner nodes from 0. With n = 5, the root is 8 and is read as GetNode(3); if it
  // joins taxon 0 to node 7, size[7] is 4 >= n - 1 and branch 7 is marked.
  const int32_t n = tree.NoOfOTUs();
  // Taxa keep this initial 1, because the recursion stores a size for inner nodes alone.
  std::vector<int32_t> size(static_cast<size_t>(2 * n - 1), 1);
  std::function<int32_t(int32_t)> count = [&](int32_t v) -> int32_t {
    if (v < n) return 1;
    const TNodeInfo node = tree.GetNode(v - n);
    return size[static_cast<size_t>(v)] = count(node.des1) + count(node.des2);
  };
  count(2 * n - 2);
  std::vector<bool> trivial(static_cast<size_t>(2 * n - 2), false);
  // Entries below n stay false even though they belong to taxa; callers start their loops at n.
  for (int32_t j = n; j <= 2 * n - 3; ++j)
    trivial[static_cast<size_t>(j)] = size[static_cast<size_t>(j)] >= n - 1;
  return trivial;
}

// The taxa below each of the 2n - 2 branches as a 0/1 text, flipped so that taxon 0 reads '0': a split and
// its complement read the same, and so do the root's two branches.
std::vector<std::string> SplitTexts(const TTreeData& tree) {
  // With n = 4 and the tree ((0,1),(2,3)), the two root branches first read "1100" and "0011"; the
  // flip turns the first into "0011" too, so both share one key.
  const int32_t n = tree.NoOfOTUs();
  std::vector<std::string> below(static_cast<size_t>(2 * n - 1), std::string(static_cast<size_t>(n), '0'));
  std::function<void(int32_t)> fill = [&](int32_t v) {
    // This reference survives the recursive calls because the vector has its full size from the
    // start and is not resized while fill runs.
    std::string& text = below[static_cast<size_t>(v)];
    if (v < n) {
      text[static_cast<size_t>(v)] = '1';
      return;
    }
    const TNodeInfo node = tree.GetNode(v - n);
    fill(node.des1);
    fill(node.des2);
    for (int32_t t = 0; t < n; ++t)
      if (below[static_cast<size_t>(node.des1)][static_cast<size_t>(t)] == '1' ||
          below[static_cast<size_t>(node.des2)][static_cast<size_t>(t)] == '1')
        text[static_cast<size_t>(t)] = '1';
  };
  fill(2 * n - 2);
  // The root's own text, a '1' for each taxon, is no branch. Without it the index of a text is the
  // branch number.
  below.pop_back();
  for (std::string& text : below)
    if (text[0] == '1')
      for (char& c : text) c = c == '1' ? '0' : '1';
  return below;
}

// Split text -> length; the root's two branches make one split of their summed length.
std::unordered_map<std::string, Extended> SplitLengths(const TTreeData& tree) {
  // A missing key starts at 0, so += covers both cases: root branches of 0.2 and 0.3 share a text
  // and end as one entry of 0.5.
  std::unordered_map<std::string, Extended> lengths;
  const std::vector<std::string> texts = SplitTexts(tree);
  for (size_t j = 0; j < texts.size(); ++j) lengths[texts[j]] += tree.GetBLen(static_cast<int32_t>(j));
  return lengths;
}

// Adds the split lengths of every replicate tree of the subsample to their lists.
void AddSplitLengths(const TLittleBootstrapSubSampleData& sub,
                     std::unordered_map<std::string, TExtendedList>& lists) {
  // A tree that lacks a split adds nothing to that split's list, not a zero, so means and
  // variances are over the trees that have it.
  for (const auto& tree : sub.Trees)
    for (const auto& [text, length] : SplitLengths(*tree)) lists[text].Add(length);
}

constexpr Extended kMaxRateRatio = 20;

}  // namespace

// The analysis info is borrowed and must outlive the thread, which reads its settings here and
// writes its results there at the end.
TLittleBootstrapMLThread::TLittleBootstrapMLThread(TAnalysisInfo& info)
    : TBootstrapMLThread(nullptr),
      FOperation(info.InitialUsrOperation),
      FLog(info.InitialUsrOperation, InferTreeOf(info)) {
  MLAnalysisInfo = &info;
  // The letters that CountSitePatterns is given as valid states; T and U are both listed, so DNA
  // and RNA rows can be counted alike.
  States = info.isAminoAcid() ? "ACDEFGHIKLMNPQRSTVWY" : "ATUGC";
  S = DeriveLbsSettings(info, InferTreeOf(info));
  SetDoubleCheck(info.DoLbsDoubleCheck);
  FSummary = std::make_unique<TLittleBootstrapsSummary>();
  ComputeDataCoverage = false;
}

TLittleBootstrapMLThread::~TLittleBootstrapMLThread() = default;

// Hands over ownership, so a second call returns null. It is null as well when the run was not a
// timing run or when dating the replicates failed.
std::unique_ptr<TLittleBootstrapsVaduzaze> TLittleBootstrapMLThread::TakeDatedTree() {
  return std::move(FDatedTree);
}

std::string TLittleBootstrapMLThread::GetThreadName() const {
  if (S.InferTree) return "LBS tree construction";
  if (FOperation == dtdoLbsTiming) return "SU timing estimation";
  return "SU blens estimation";
}

// Switching off keeps a summary that already exists. Search relies on FDoubleCheckSummary
// outliving the flag: it clears DoDoubleCheck before the second pass, which then fills that
// summary.
void TLittleBootstrapMLThread::SetDoubleCheck(bool on) {
  DoDoubleCheck = on;
  if (on && !FDoubleCheckSummary) FDoubleCheckSummary = std::make_unique<TLittleBootstrapsSummary>();
}

// Has to follow the base run, because Salvage happens inside Search and the stop that led to it
// may have left the thread marked as cancelled. A salvaged run has a result and is reported as a
// success.
void TLittleBootstrapMLThread::Execute() {
  TMLTreeThread::Execute();
  if (FSalvaged) {
    SetIsCancelled(false);
    SetSuccess(true);
  }
}

// Passes a stop on to the analyzer at work. The lock is the one under which RunChild and
// FinalizeSubsampling set and clear FChild, so the analyzer cannot be withdrawn between the test
// and the call.
void TLittleBootstrapMLThread::TerminatedSet() {
  std::lock_guard<std::mutex> lock(FChildLock);
  if (FChild) FChild->SetCancelled(true);
}

void TLittleBootstrapMLThread::DoOnProgress() {
  if (!ProgressDlg) return;
  ProgressDlg->UpdatePercentProgress(ProgressPercent);
  ShowLogLikelihood();
}

// Reseeds the one shared engine from both halves of the 64-bit Seed and two indices. Draws thus
// depend on (i, k) and not on how much was drawn before: Stream(2, 5) gives the sixth replicate of
// the third subsample the same start whenever it runs. Negative purposes become large unsigned
// values, -1 being 4294967295, and so stay clear of replicate indices.
TRandomEngine& TLittleBootstrapMLThread::Stream(int32_t i, int32_t k) {
  std::seed_seq seq{static_cast<uint32_t>(Seed), static_cast<uint32_t>(Seed >> 32), static_cast<uint32_t>(i),
                    static_cast<uint32_t>(k)};
  FRandom.seed(seq);
  return FRandom;
}

void TLittleBootstrapMLThread::SetStatus(const std::string& name, const std::string& value) {
  UpdateRunStatusInfo(name, value);
}

// Gives -1 while there is no subsample. The index is clamped because FCurrentSample can outlast a
// calculator that held more subsamples than the present one.
int64_t TLittleBootstrapMLThread::CurrentSubsampleSites() const {
  if (!FCalc || FCalc->NumSubSamples() == 0) return -1;
  const int32_t i = std::min(FCurrentSample, FCalc->NumSubSamples() - 1);
  return FCalc->SubSample(i)->NumSampledSites();
}

// Takes a snapshot of the run for the log. Empty histories leave their figures at 0 or at the
// struct's defaults, so it can be called at any stage, even before FCalc exists.
TLbsLogFigures TLittleBootstrapMLThread::Figures() const {
  TLbsLogFigures f;
  f.NumSamples = S.NumSamples;
  f.RepsPerSample = S.RepsPerSample;
  f.SubsampleSites = CurrentSubsampleSites();
  f.Replicates = FDone;
  f.IterationNo = IterationNo;
  const auto& bcl = UseMeanBcl() ? AvgMeanBcl : AvgMedianBcl;
  if (!bcl.empty()) {
    f.AvgBcl = bcl.back();
    f.BclDelta = AvgBclDelta(bcl);
  }
  if (!PercentBcl95.empty()) f.PercentBcl95 = PercentBcl95.back();
  f.HasPrecision = !Precisions.empty();
  f.AvgPrecision = MeanOf(Precisions);
  f.AvgPrecisionBcl95 = AvgPrecisionBcl95;
  const bool gamma = FOperation == dtdoLbsGamma, tstv = FOperation == dtdoLbsTsTvBias;
  if (gamma || tstv) {
    const auto& all = gamma ? Gammas : TsTvs;
    const auto& h = gamma ? GammaHistory : TsTvHistory;
    // IterationMeans extends both histories whatever the operation, so a non-empty one means that
    // an iteration has finished. A subsampling run leaves them empty.
    f.HasValues = !GammaHistory.empty() || !TsTvHistory.empty();
    f.Value1 = MeanOf(all);
    f.Value2 = h.empty() ? 0 : h.back();
    // A change needs two entries; after the first iteration it is reported as 0.
    f.Value3 = h.size() < 2 ? 0 : PercentDifference(h[h.size() - 2], h.back());
  } else {
    f.HasValues = !GammaHistory.empty();
    f.Value1 = SblHistory.empty() ? 0 : SblHistory.back();
    f.Value2 = BlenMadHistory.empty() ? 0 : BlenMadHistory.back();
    f.Value3 =
        BlenMadHistory.size() < 2 ? 0 : BlenMadHistory.back() - BlenMadHistory[BlenMadHistory.size() - 2];
  }
  return f;
}

void TLittleBootstrapMLThread::Log(const std::string& text) {
  FLog.Message(text, Figures());
}

// A blank text falls back on the current FStatusText. The provisional mark tells the log that the
// support values come from a round still in progress.
void TLittleBootstrapMLThread::LogStatus(const std::string& info, bool withSupport, bool provisional) {
  TLbsLogFigures f = Figures();
  f.Provisional = provisional;
  FLog.Status(Trim(info).empty() ? FStatusText : info, withSupport, f);
  if (withSupport && S.InferTree) {
    // The change is shown when there is one, as in "91.20 [delta=0.35%]"; otherwise the average
    // stands alone.
    SetStatus("Avg BCL", std::fabs(f.BclDelta) <= kTol ? Format("%.2f", f.AvgBcl)
                                                       : Format("%.2f [delta=%.2f%%]", f.AvgBcl, f.BclDelta));
    SetStatus("% BCL-95", Format("%.2f%%", f.PercentBcl95));
  }
}

// DoubleCheckTable needs two summaries, so without a double check an empty one takes the second
// place.
std::string TLittleBootstrapMLThread::GetLbsSummaryText() const {
  const TLittleBootstrapsSummary none;
  const auto lines = FSummary->DoubleCheckTable(FDoubleCheckSummary ? *FDoubleCheckSummary : none);
  std::string text;
  for (const std::string& line : *lines) text += line + "\n";
  return text;
}

// Empty before SetUpSubsampling has built the calculator, and again while Search resets it between
// two passes.
std::vector<std::unique_ptr<TTreeList>> TLittleBootstrapMLThread::ReplicateTreeLists() const {
  if (!FCalc) return {};
  return FCalc->GetReplicateTreeLists();
}

// ---- Sizes

void TLittleBootstrapMLThread::DetermineSubsampleSize(const std::vector<int32_t>& coverage) {
  // Bases the percentage on the patterns that the least covered sequence can use, so that a gappy
  // sequence is not left with too little data in a subsample. With 1000 patterns of which one
  // sequence has valid data at 400, k is 400 and the report states 40.00%. If no such sequence is
  // found, k stays at the full pattern count.
  TAnalysisInfo& info = Info();
  const int64_t n = NumSitePatterns;
  TSeqList names;
  for (int i = 0; i < info.MyOtuNames.Count(); ++i) names.push_back(info.MyOtuNames[i]);
  std::string name;
  int32_t index = 0, c = 0;
  int64_t k = n;
  if (FindMinimumCoverage(names, coverage, name, n, index, c)) {
    Log(Format("\"%s\" has valid data at %.0n sites patterns", name, static_cast<double>(c)));
    Log(Format("sub-sample size based on %.0n patterns", static_cast<double>(c)));
    k = c;
    FCoverageReport = SitePatternCoverageReport(
        names, coverage,
        Format(
            "Subsample size was determined using the site pattern coverage for sequence #%d (%s) because it "
            "has minimum coverage (%.0n/%.0n = %.2f%%)",
            index + 1, name, static_cast<double>(c), static_cast<double>(n),
            static_cast<double>(c) / static_cast<double>(n) * 100),
        n);
  } else {
    Log(Format("%.0n site configurations found among %.0n sites", static_cast<double>(n),
               static_cast<double>(info.NoOfSites)));
    FCoverageReport = SitePatternCoverageReport(names, coverage, "", n);
  }
  // BasePercent keeps this first size as the unit for later growth, while SubsamplePercent moves
  // on with each increase.
  S.SubsamplePercent = S.BasePercent = LbsSubsamplePercent(k, info.isAminoAcid());
  // An iterative run that would begin at half of the patterns or more has hardly any room to grow,
  // so it takes the full data at once with a single replicate.
  if (Iterative() && S.SubsamplePercent >= 50 - kTol) {
    Log("Too few unique patterns in the data to run iteratively");
    S.SubsamplePercent = 100;
    S.RepsPerSample = S.NumSamples = 1;
  }
  Log(Format("Using ~%.2f%% patterns per sample", S.SubsamplePercent));
  if (S.SubsamplePercent >= 100 - kTol) {
    FSummary->FullAlignmentWasForciblyUsed = true;
    Log("The full data will be analyzed with only 1 subsample");
    // Subsamples of the full data would all hold the same sites, so an adaptive count drops to
    // one. The spread must then come from replicates alone, which start at 25 and may grow to 500.
    // A count that was not adaptive is left as it was set.
    if (info.UseAdaptiveNumSamples) {
      info.UseAdaptiveNumSamples = false;
      info.MaxNumBootstrapSubSamples = info.NumSubSamples = 1;
      S.NumSamples = S.MaxNumSamples = 1;
      if (!Iterative()) {
        S.RepsPerSample = 25;
        S.MaxRepsPerSample = 500;
      }
    }
  }
  if (!Iterative() && (S.NumSamples != 1 || S.MaxNumSamples != 1))
    Log(Format("The number of subsamples will be between %d and %d", S.NumSamples, S.MaxNumSamples));
}

// Starts a pass from clean histories, with new calculators and S.NumSamples freshly drawn
// subsamples. A double check runs it a second time. RunIterative calls it once and rebuilds the
// calculators itself later, since the clearing here would lose the BlenMadHistory that its test
// compares.
void TLittleBootstrapMLThread::SetUpSubsampling() {
  TAnalysisInfo& info = Info();
  if (!Iterative() && !(S.MaxRepsPerSample == 1 && S.MaxNumSamples == 1))
    SetStatus("Step", "Initializing subsampling system");
  AvgMedianBcl.clear();
  AvgMeanBcl.clear();
  PercentBcl95.clear();
  BlenMadHistory.clear();
  FSaved.clear();
  const TStringList& seqs = Analyzer->GetSeqs();
  for (int i = 0; i < seqs.Count(); ++i) FSaved.push_back(seqs[i]);
  // The rows are aligned, so the length of the first stands for the others.
  NumSites = FSaved.empty() ? 0 : static_cast<int32_t>(FSaved[0].size());
  if (S.MaxSitesPerSample <= 0) S.MaxSitesPerSample = NumSites;
  const int32_t n = info.NoOfSeqs;
  FCalc = std::make_unique<TLittleBootstrapCalculator>(n, 0, S.RepsPerSample, &info.MyOtuNames, FRandom);
  // FTwin gets the same replicate trees as FCalc but a consensus tree of its own. Provisional
  // supports can be computed on it in mid-round without touching the state of FCalc.
  FTwin = std::make_unique<TLittleBootstrapCalculator>(n, 0, S.RepsPerSample, &info.MyOtuNames, FRandom);
  // Must be set before the subsamples are prepared, because PrepareSubsample passes this callback
  // on to each of them.
  FCalc->OnStatusUpdate = [this](const std::string& line) { Log(line); };
  for (int32_t i = 0; i < S.NumSamples; ++i) PrepareSubsample(i);
  FCurrentSample = 0;
}

// Appends subsample i to both calculators, so that an index means the same in either. Sites are
// drawn for FCalc's copy alone, as FTwin serves for its trees.
void TLittleBootstrapMLThread::PrepareSubsample(int32_t i) {
  TLittleBootstrapSubSampleData* sub = FCalc->AddSubSample(S.RepsPerSample);
  // The run log tells how many sites and patterns each subsample drew.
  sub->OnStatusUpdate = FCalc->OnStatusUpdate;
  FTwin->AddSubSample(S.RepsPerSample);
  // Seeding directly before the draw makes the sites of subsample i independent of the replicates
  // run so far. A subsample added late gets the sites it would have had at the start.
  Stream(i, kSubsampleStream);
  sub->Subsample(FSaved, static_cast<int32_t>(NumSitePatterns), S.SubsamplePercent);
}

// ---- Replicates

void TLittleBootstrapMLThread::RunChild(TMLTreeAnalyzer& child, const std::function<bool()>& run) {
  {
    // Runs a child analyzer so that a stop can reach it. A stop that arrives after registration
    // goes through TerminatedSet; one that came earlier is caught by the test of Terminated()
    // under the same lock. Without that test the child would run to its end before the stop took
    // effect.
    std::lock_guard<std::mutex> lock(FChildLock);
    FChild = &child;
    if (Terminated()) child.SetCancelled(true);
  }
  bool ok = false;
  try {
    ok = run();
  } catch (...) {
    // The child is a local object of the caller and dies as the exception unwinds, so the pointer
    // must be gone first. An error raised after a stop is taken as a consequence of the stop and
    // becomes an abort.
    std::lock_guard<std::mutex> lock(FChildLock);
    FChild = nullptr;
    if (Terminated()) throw EAbort("user cancelled");
    throw;
  }
  {
    std::lock_guard<std::mutex> lock(FChildLock);
    FChild = nullptr;
  }
  // A run that reports false counts as a stop as well. Terminate() makes this visible to the later
  // checks of Terminated(), so the whole analysis winds down and not just this replicate.
  if (!ok || Terminated()) {
    Terminate();
    throw EAbort("user cancelled");
  }
}

// A subsample's replicate searched from its own start tree alone often stops in a local optimum, a long tip
// left where the start put it; searched from the full data's tree too, it keeps the better of the two.
void TLittleBootstrapMLThread::SearchFullData() {
  auto seqs = std::make_unique<TStringList>();
  for (const std::string& row : FSaved) seqs->Add(row);
  // The parameters are set up from the full rows on a copy, which leaves the main analyzer's model
  // as it was for the replicates to copy.
  auto model = CopySubstitutionModel(Analyzer->GetModel());
  model->InitParamsFromSeqs(*seqs);
  TMLTreeAnalyzer full(std::move(seqs), nullptr, std::move(model));
  full.SearchLevel = Analyzer->SearchLevel;
  full.SetNoOfThreads(Analyzer->GetNoOfThreads());
  full.MLSearchFilter = Analyzer->MLSearchFilter;
  full.InitialTreeMethod = Analyzer->InitialTreeMethod;
  full.OtuNames = Analyzer->OtuNames;
  // Uses the low half of Seed directly and draws nothing from FRandom, so this search does not
  // shift the replicates' random streams.
  full.RandSeed = static_cast<uint32_t>(Seed);
  SetStatus("Progress", "Searching the ML tree of the full data");
  RunChild(full, [&] { return full.SearchMLTree(true, false, nullptr); });
  // Shared ownership lets each replicate hold the tree as an extra start without copying it.
  auto tree = std::make_shared<TTreeData>(Info().NoOfSeqs, true, false, false);
  full.GetTreeData(*tree);
  FFullDataTree = std::move(tree);
  TModelInfo mi;
  full.GetModelInfo(mi);
  Log(Format("Each replicate is also searched from the ML tree of the full data (log likelihood %.2f)",
             static_cast<double>(mi.LnL)));
}

// Runs the next replicate of subsample i: seeds the stream, draws site weights, fits or searches a
// tree and files the outcome in both calculators, the partition list and the histories. Subsamples
// must have been prepared. It throws EAbort on a stop, before the work or after it.
void TLittleBootstrapMLThread::RunReplicate(int32_t i) {
  if (Terminated()) throw EAbort("user cancelled");
  const bool subsampled = S.InferTree && S.SubsamplePercent < 100 - kTol;
  // Done lazily, so the full search is paid for once and skipped for fixed trees and for full-data
  // runs. FFullDataTree stays set afterwards and also serves a double-check pass.
  if (subsampled && !FFullDataTree) SearchFullData();
  TLittleBootstrapSubSampleData* sub = FCalc->SubSample(i);
  if (!sub)
    throw EKestError(
        Format("Application error - index out of bounds. Accessing index %d when there are only %d elements",
               i, FCalc->NumSubSamples()));
  FCurrentSample = i;
  // The number of trees stored so far is the replicate's index. A subsample i that holds 3 trees
  // therefore seeds (i, 3), whether this replicate belongs to the first round or was added later.
  Stream(i, sub->NumTrees());
  std::vector<int32_t> table;
  auto seqs = std::make_unique<TStringList>();
  if (Iterative() && S.SubsamplePercent >= 100 - kTol && sub->Sampler) {
    // Every site taken: up-sampled keeping each site, so the weights are all 1 and the step is the data.
    TSiteWeights weights(static_cast<size_t>(sub->NumSampledSites()) + 1, 0);
    TSeqList rows;
    sub->Sampler->Upsample(NumSites, weights, rows, true);
    table.assign(weights.begin(), weights.end());
    for (const std::string& row : rows) seqs->Add(row);
  } else {
    // The weights are drawn for NumSites sites, the length of the full alignment, although the
    // rows hold just the sampled sites. This keeps the replicate's variation on the scale of the
    // full data.
    const TSiteWeights& drawn = sub->GenerateBootTable(NumSites);
    table.assign(drawn.begin(), drawn.end());
    for (const std::string& row : sub->GetSubsampledSeqs()) seqs->Add(row);
  }
  auto model = CopySubstitutionModel(Analyzer->GetModel());
  // The model is given the address of a local vector. It is declared before the analyzer that
  // takes over the model, so it is destroyed after it; moving the declaration below the analyzer
  // would leave a dangling pointer during destruction.
  model->SetBootTable(&table);
  model->InitParamsFromSeqs(*seqs);
  std::unique_ptr<TTreeData> start;
  if (!S.InferTree) {
    // A fixed tree lends its topology alone: the lengths are marked as absent, so earlier fits do
    // not count as given lengths.
    start = FTree->Clone();
    start->SetIsBLen(false);
  }
  TMLTreeAnalyzer replicate(std::move(seqs), std::move(start), std::move(model));
  replicate.SearchLevel = Analyzer->SearchLevel;
  replicate.SetNoOfThreads(Analyzer->GetNoOfThreads());
  replicate.MLSearchFilter = Analyzer->MLSearchFilter;
  replicate.InitialTreeMethod = Analyzer->InitialTreeMethod;
  replicate.OtuNames = Analyzer->OtuNames;
  // Taken from the replicate's own stream after the weights were drawn, so the search is as
  // repeatable as the weights.
  replicate.RandSeed = static_cast<uint32_t>(FRandom());
  if (subsampled) replicate.ExtraStartTree = FFullDataTree;
  SetStatus("Progress", Format("Replicate No. %d of %d (subsample %d)", FDone + 1, FTotal, i + 1));
  RunChild(replicate, [&] {
    // Optimize reports no outcome, hence the plain true below; a stop during it is noticed by
    // RunChild through Terminated().
    if (S.InferTree) return replicate.SearchMLTree(true, true, nullptr);
    replicate.Optimize();
    return true;
  });
  const int32_t n = Info().NoOfSeqs;
  TTreeData work(n, true, false, false);
  replicate.GetTreeData(work);
  // Has an effect for fixed trees alone, as Search empties FOutgroup when the tree is inferred.
  for (size_t t = 0; t < FOutgroup.size() && static_cast<int32_t>(t) < n; ++t)
    work.SetIsOutgroupMember(static_cast<int32_t>(t), FOutgroup[t]);
  TModelInfo mi;
  replicate.GetModelInfo(mi);
  LnLs.push_back(mi.LnL);
  // Values go to two lists: this one collects over the whole run for the final model, while its
  // Iter counterpart is emptied by IterationMeans after each iteration.
  Gammas.push_back(mi.Gamma);
  IterGammas.push_back(mi.Gamma);
  TsTvs.push_back(mi.SVR);
  IterTsTvs.push_back(mi.SVR);
  // The first replicate's topology serves as a stand-by tree, so that provisional supports can be
  // computed before ConsensusCheck has built a consensus.
  if (S.InferTree && !FTree) {
    FTree = work.Clone();
    FTree->SetIsBLen(false);
    FTree->SetIsStats(true);
  }
  FCalc->AddReplicateTree(work, i);
  FTwin->AddReplicateTree(work, i);
  if (PartitionList) PartitionList->AddTreeNodes(NodeArrayOf(work), 0);
  // Fixed trees keep the same branch numbers in each replicate, so lengths can be collected by
  // index. Inferred topologies differ, and index j would not mean the same branch.
  if (!S.InferTree) {
    if (FBranchLengths.empty()) FBranchLengths.resize(static_cast<size_t>(2 * n - 2));
    for (int32_t j = 0; j < 2 * n - 2; ++j) FBranchLengths[static_cast<size_t>(j)].push_back(work.GetBLen(j));
  }
  ++FDone;
  if (OnReplicateDone) OnReplicateDone(FDone);
  // Cut down and not rounded, so 7 of 12 replicates show as 58 and 100 appears only when the
  // planned number is reached.
  ProgressPercent = FTotal > 0 ? static_cast<int32_t>(std::trunc(100.0 * FDone / FTotal)) : 0;
  OnProgress(std::min(ProgressPercent, 100));
  // Checked after the results are stored, so a stop raised from the progress callbacks still
  // leaves this replicate available to Salvage.
  if (Terminated()) throw EAbort("user cancelled");
}

// Fills the subsamples one after another. With 4 replicates per subsample the index moves on when
// FDone is 4, 8, 12 and so on, and stays on the last subsample at the end.
void TLittleBootstrapMLThread::RunInitialReplicates() {
  while (FDone < FTotal) {
    RunReplicate(FCurrentSample);
    // When a subsample is full, a first estimate of the supports is shown. It uses FTwin and is
    // marked provisional, so neither FCalc nor the stopping rules are affected.
    if (S.InferTree && FDone % S.RepsPerSample == 0 && !FFinalized) {
      FTwin->SetConsensusTree(*FTree);
      std::vector<Extended> counts;
      FTwin->GetBclMedians(counts);
      AddSupportSummary(counts, true);
    }
    if ((FDone % S.RepsPerSample == 0 && FDone > 1) || FDone == FTotal || S.RepsPerSample == 1) {
      if (FCurrentSample + 1 < FCalc->NumSubSamples()) ++FCurrentSample;
    }
  }
}

// Adds one replicate to each subsample, not to a single one, because supports are counts divided
// by the common S.RepsPerSample. With 10 subsamples FTotal grows by 10. At the maximum nothing
// changes, so loops that call this need a bound of their own.
void TLittleBootstrapMLThread::AddReplicates() {
  if (Terminated()) throw EAbort("user cancelled");
  if (S.RepsPerSample >= S.MaxRepsPerSample) {
    Log(Format("Max No. of reps (%d) per sub-sample reached", S.RepsPerSample));
    return;
  }
  FStatusText =
      S.InferTree ? "Adding replicates to stabilize precision" : "Adding replicates to stabilize blens";
  ++S.RepsPerSample;
  SetStatus("Replicates/subsample", std::to_string(S.RepsPerSample));
  // Both calculators learn the new number before the extra trees arrive, keeping their size in
  // step with S.
  FCalc->SetRepsPerSample(S.RepsPerSample);
  FTwin->SetRepsPerSample(S.RepsPerSample);
  LogStatus(FStatusText, false);
  for (int32_t i = 0; i < S.NumSamples; ++i) {
    ++FTotal;
    RunReplicate(i);
  }
  // A fixed tree's branch-length rules read the histories this update extends.
  UpdateSupportValues(S.InferTree);
}

// Draws one more subsample and brings it up to the current number of replicates, so that it weighs
// the same as the older ones. Returns false, with nothing changed, when the maximum is reached.
bool TLittleBootstrapMLThread::AddSubsample() {
  if (Terminated()) throw EAbort("user cancelled");
  if (S.NumSamples >= S.MaxNumSamples) {
    Log(Format("Max sub-samples(%d) reached. Cannot add more", S.NumSamples));
    return false;
  }
  FStatusText = S.InferTree ? "Adding samples to stabilize avg BCL" : "Adding samples to stablize blens";
  SetStatus("Step", FStatusText);
  ++S.NumSamples;
  PrepareSubsample(S.NumSamples - 1);
  FCurrentSample = S.NumSamples - 1;
  SetStatus("Subsamples", std::to_string(FCurrentSample + 1));
  for (int32_t r = 0; r < S.RepsPerSample; ++r) {
    ++FTotal;
    RunReplicate(S.NumSamples - 1);
  }
  // A timing run needs the variance of the new subsample at once, because BlenVarianceWantsMore
  // compares the last two entries.
  if (FOperation == dtdoLbsTiming) BlenVariance(S.NumSamples - 1);
  return true;
}

// ---- Rules with their log lines

int32_t TLittleBootstrapMLThread::CountBcl95() const {
  const int32_t n = Info().NoOfSeqs;
  int32_t count = 0;
  // Before there is a tree, no branch is treated as trivial.
  const std::vector<bool> trivial = FTree ? TrivialBranches(*FTree) : std::vector<bool>(FMedianCounts.size());
  // Counts are out of S.RepsPerSample: 19 of 20 replicates make 95 and are counted, 18 of 20 make
  // 90 and are not.
  for (size_t j = static_cast<size_t>(n); j < FMedianCounts.size(); ++j)
    if (!trivial[j] && static_cast<float>(FMedianCounts[j] / S.RepsPerSample * 100) >= 95 - kTol) ++count;
  return count;
}

// Gamma, Ts/Tv and branch-length runs have no replicate rule here and get false; their growth is
// decided by IterativeTest.
bool TLittleBootstrapMLThread::NeedMoreReplicates(bool againstTarget) {
  if (S.InferTree) return NeedMoreRepsForPrecision(againstTarget);
  if (FOperation == dtdoLbsTiming) return BlenLengthsNeedMoreReps();
  return false;
}

// The maximum is tested before the fixed setting. A fixed number means "go on until the maximum",
// so the reverse order would return true without end. Beyond these two cases the histories of the
// variation and of the summed lengths decide.
bool TLittleBootstrapMLThread::BlenLengthsNeedMoreReps() {
  if (S.RepsPerSample >= S.MaxRepsPerSample) {
    Log(Format("Max reps/sample (%d) reached. Cannot add more", S.MaxRepsPerSample));
    return false;
  }
  if (S.FixedRepsPerSample) return true;
  const bool more = BlensNeedMoreSites(BlenMadHistory, SblHistory);
  if (more) Log("Continue attempting to stabilize blens Mean Abs Diff");
  return more;
}

// ---- Branch lengths of a fixed tree across subsamples

void TLittleBootstrapMLThread::MeanBranchLengths() {
  // Pools the lengths of the replicate trees by split over the subsamples, then writes the mean
  // and standard deviation of each split onto FTree. Matching by split text avoids relying on
  // equal node numbers. Each call adds one entry to SblHistory and BlenMadHistory.
  const int32_t n = FTree->NoOfOTUs();
  const std::vector<std::string> texts = SplitTexts(*FTree);
  std::unordered_map<std::string, TExtendedList> pooled;
  for (int32_t i = 0; i < FCalc->NumSubSamples(); ++i) AddSplitLengths(*FCalc->SubSample(i), pooled);
  FTree->SetIsBLen(true);
  FTree->SetIsSE(true);
  const TNodeInfo root = FTree->GetNode(n - 2);
  std::set<std::string> seen;
  Extended sbl = 0, variances = 0;
  int32_t splits = 0;
  for (int32_t j = 0; j < 2 * n - 2; ++j) {
    const auto found = pooled.find(texts[static_cast<size_t>(j)]);
    // The replicates were fitted on this same topology, so a split without lengths means that the
    // trees do not belong together.
    if (found == pooled.end())
      throw EKestError(Format("missing partition for fixed tree: %s", texts[static_cast<size_t>(j)]));
    Extended mean = 0, variance = 0;
    found->second.MeanAndVariance(mean, variance);
    // The root's split goes whole to a taxon beside it, else half to each side.
    Extended share = 1;
    // A root split with mean 0.4 gives 0.4 to a lone taxon and 0 to the clade beside it, or 0.2 to
    // each of two clades. The sum over the tree stays 0.4 either way.
    if (j == root.des1 || j == root.des2) {
      const int32_t sibling = j == root.des1 ? root.des2 : root.des1;
      share = j < n ? 1 : sibling < n ? 0 : 0.5;
    }
    FTree->SetBLen(j, mean * share);
    FTree->SetSE(j, variance > 0 ? std::sqrt(variance) * share : 0);
    // Both root branches carry the same text and would otherwise be counted twice: with 5 taxa
    // there are 8 branches but 7 splits.
    if (seen.insert(texts[static_cast<size_t>(j)]).second) {
      sbl += mean;
      variances += variance > 0 ? variance : 0;
      ++splits;
    }
  }
  SblHistory.push_back(sbl);
  BlenMadHistory.push_back(splits > 0 ? variances / splits : 0);
  SetStatus("Avg MSE of Blens", Format("%.8f", BlenMadHistory.back()));
  if (!FFinalized) Log("Calculated mean branch lengths");
}

// Averages, over the splits of the fixed tree, the variance of their lengths among the replicates
// of subsample i. The result is stored at index i, so calling it again after more replicates
// replaces the old value.
void TLittleBootstrapMLThread::BlenVariance(int32_t i) {
  Log("Calculating mean variance for sample " + std::to_string(i + 1));
  std::unordered_map<std::string, TExtendedList> lengths;
  AddSplitLengths(*FCalc->SubSample(i), lengths);
  // A set, so that the text shared by the root's two branches enters the average once.
  std::set<std::string> splits;
  for (const std::string& text : SplitTexts(*FTree)) splits.insert(text);
  Extended sum = 0;
  for (const std::string& text : splits) {
    const auto found = lengths.find(text);
    if (found == lengths.end()) throw EKestError(Format("missing partition for fixed tree: %s", text));
    sum += std::max<Extended>(found->second.Variance(), 0);
  }
  if (BlenVarianceHistory.size() <= static_cast<size_t>(i))
    BlenVarianceHistory.resize(static_cast<size_t>(i) + 1);
  BlenVarianceHistory[static_cast<size_t>(i)] =
      splits.empty() ? 0 : sum / static_cast<Extended>(splits.size());
}

// Decides whether a timing run draws another subsample, by comparing the mean variances of the
// last two. The maximum comes first so that a fixed number, which asks to go on regardless, still
// ends there. With fewer than two variances there is nothing to compare and the answer is yes.
bool TLittleBootstrapMLThread::BlenVarianceWantsMore() {
  if (S.NumSamples >= S.MaxNumSamples) {
    Log(Format("Max sample (%d) reached. Cannot add more", S.MaxNumSamples));
    return false;
  }
  if (S.FixedNumSamples) return true;
  if (BlenVarianceHistory.size() < 2) return true;
  const Extended c = BlenVarianceHistory.back(), p = BlenVarianceHistory[BlenVarianceHistory.size() - 2];
  const Extended d = PercentDifference(p, c);
  // A difference of up to 1.0 percent between the two variances counts as stable.
  if (d > 1.0) {
    Log(Format("blens NOT stabilized (%.1f%% diff) %.8f vs %.8f", d, c, p));
    Log("Adding samples to stabilize blens");
    return true;
  }
  Log(Format("blens stabilized (%.1f%% diff) %.8f vs %.8f", d, c, p));
  return false;
}

// RizIvoz once on the mean branch lengths and their standard errors, rooted on the outgroup.
void TLittleBootstrapMLThread::DateMeanBranchLengths(std::unique_ptr<TTreeData>& rizivozTree) {
  // Expects MeanBranchLengths to have put lengths and standard errors on FTree. It must run before
  // FinalizeSubsampling empties MyOriTreeList, in which the calibrations' taxa are looked up here.
  TAnalysisInfo& info = Info();
  auto computer = std::make_unique<TRizIvozComputer>();
  computer->IsSE = true;
  computer->OtuNames = &info.MyOtuNames;
  auto lines = std::make_unique<TStringList>();
  TCalibrations* calibrations = info.MyCalibrations;
  const bool calibrated = calibrations && calibrations->Count() > 0;
  std::unique_ptr<TTreeData> result;
  if (calibrated) {
    for (int c = 0; c < calibrations->Count(); ++c) {
      TCalibrationTime* cal = calibrations->GetCalibration(c);
      cal->SetNodeId(-1);
      if (dynamic_cast<TGroupCalibrationTime*>(cal)) info.MyOriTreeList->ResolveGroupCalibration(*cal);
      NormalizeTaxonName(cal->TaxonA);
      NormalizeTaxonName(cal->TaxonB);
      cal->TaxonAIndex = info.MyOriTreeList->FindOtuIndex(cal->TaxonA);
      cal->TaxonBIndex = info.MyOriTreeList->FindOtuIndex(cal->TaxonB);
      // The lookups above go through MyOriTreeList, whose node numbers need not be those of FTree.
      // The id is cleared once more so that ResolveCalibrationNodes determines it on the tree that
      // is dated.
      cal->SetNodeId(-1);
    }
    FTree->ResolveCalibrationNodes(*calibrations);
    result = computer->ComputeCalibratedRizIvozBLens(*FTree, *lines, info.MyOtuNames, *calibrations,
                                                     kMaxRateRatio);
  } else {
    result = computer->ComputeRizIvozBLensAndExport(*FTree, *lines, info.MyOtuNames, nullptr, kMaxRateRatio);
  }
  if (!result)
    throw EKestError(computer->Log.Count() > 0 ? computer->Log.Text()
                                               : "Rizivoz computation failed with an unknown error");
  const bool developer = IsDeveloper();
  if (developer)
    lines->Add(
        "Note: divergence times and confidence intervals were computed by a single run of the Rizivoz "
        "analysis "
        "(using branch lengths) where the branch lengths and std devs of branch lengths used were the mean "
        "branch lengths and std devs computed using the iterative subsampling approach.");
  // Has to be generated while the computer is still held here: ownership passes to the analysis a
  // few lines below.
  info.NexusExport = computer->GenerateNexusExport(info.MyOtuNames, calibrated, false, false);
  if (developer)
    info.NexusExport->Add(
        "[Note: divergence times and confidence intervals were computed by a single run of the Rizivoz "
        "analysis (using branch lengths) where the branch lengths and std devs of branch lengths used were "
        "the "
        "mean branch lengths and std devs computed using the an iterative subsampling approach.]");
  info.MyNodeTimesLines = std::move(lines);
  info.MyRizIvozComputer = MakeOwnedPart(std::move(computer));
  result->SetIsStats(false);
  // Every replicate dated on its own gives the time tree's intervals; a failure there leaves the single
  // dating above as the result.
  try {
    // The outgroup flags are set on a copy, leaving the time tree that is returned unchanged.
    auto reference = result->Clone();
    for (size_t t = 0; t < FOutgroup.size(); ++t)
      reference->SetIsOutgroupMember(static_cast<int32_t>(t), FOutgroup[t]);
    auto datedTree = std::make_unique<TLittleBootstrapsVaduzaze>(FCalc->GetReplicateTreeLists(),
                                                                 info.MyOtuNames, *reference);
    datedTree->ComputeTimes(calibrated ? calibrations : nullptr);
    // Assigned after ComputeTimes has succeeded, so TakeDatedTree does not hand out a
    // half-computed tree.
    FDatedTree = std::move(datedTree);
  } catch (const std::exception& e) {
    Log(std::string("The time tree of the replicates was not computed: ") + e.what());
  }
  rizivozTree = std::move(result);
}

// Tells whether the supports of at least 95 percent are still too imprecise. The maximum ends the
// growth first, a fixed number then asks for more without a test, and a tree with no such support
// has nothing whose precision could be judged.
bool TLittleBootstrapMLThread::NeedMoreRepsForPrecision(bool againstTarget) {
  if (S.RepsPerSample >= S.MaxRepsPerSample) {
    Log(Format("Max reps/sample (%d) reached. Cannot add more", S.MaxRepsPerSample));
    return false;
  }
  if (S.FixedRepsPerSample) return true;
  if (CountBcl95() == 0) {
    Log("No bootstrap values >= 95. NOT adding replicates");
    return false;
  }
  const bool ok = PrecisionTest(againstTarget, 95);
  if (!ok) Log("Adding replicates to stabilize Avg(Prec BCL>=95)");
  return !ok;
}

// Judges the precision of the supports at or above the threshold; a threshold of 0 takes in all of
// them. Against the target the limit is TargetPrecision itself, otherwise twice that: a target of
// 1.5 allows 3 in the loose test. Besides the verdict it updates AvgPrecisionBcl95 for the log.
bool TLittleBootstrapMLThread::PrecisionTest(bool againstTarget, double threshold) {
  // With at most one replicate per subsample there is nothing to add, so the loose test passes and
  // the strict one fails without a calculation.
  if (S.MaxRepsPerSample <= 1) return !againstTarget;
  const Extended target = againstTarget ? S.TargetPrecision : 2 * S.TargetPrecision;
  std::vector<Extended> counts;
  if (UseMeanBcl())
    counts = FMeanCounts;
  else
    counts.assign(FMedianCounts.begin() + Info().NoOfSeqs, FMedianCounts.end());
  std::vector<Extended> bcls;
  for (Extended c : counts) bcls.push_back(c / S.RepsPerSample * 100);
  // Different sizes mean that no precision has been computed for these supports yet; the test then
  // passes and does not hold up the run.
  if (Precisions.size() != bcls.size()) return true;
  TLbsPrecisionTest test(bcls, Precisions, target);
  test.BclThreshold = threshold;
  Extended mean = 0, variance = 0, sd = 0;
  int32_t tested = 0, outside = 0;
  bool pass = true;
  if (test.MeanAndVariance(mean, variance, tested) && tested > 0) {
    pass = test.TestMeanPrecision(mean, sd, tested);
    AvgPrecisionBcl95 = mean;
  }
  // This number goes into the log line alone; the verdict above rests on the mean.
  for (size_t i = 0; i < bcls.size(); ++i)
    if (bcls[i] >= threshold - kTol && !TLbsPrecisionTest::IsPrecisionAcceptable(bcls[i], Precisions[i]))
      ++outside;
  if (pass)
    Log(Format("Prec BCL for %d values in acceptable range", static_cast<int32_t>(bcls.size())));
  else
    Log(Format("Prec BCL for %d values outside acceptable range", outside));
  const int32_t t = static_cast<int32_t>(std::nearbyint(threshold));
  if (threshold > kTol) {
    Log(Format("Checked Prec BCL for partitions with BCL >= %d", t));
    Log(Format("Avg(Prec BCL>=%d)=%.2f, SD=%.2f for %d partitions", t, mean, sd, tested));
  } else {
    Log(Format("Checked Prec BCL for all %d partitions", tested));
    Log(Format("Avg(Prec BCL)=%.2f, SD=%.2f for %d partitions", mean, sd, tested));
  }
  return pass;
}

// Needs three rounds before it can say yes. Provisional averages were taken off the history again
// and so do not count as rounds.
bool TLittleBootstrapMLThread::AvgBclStable() {
  const auto& h = UseMeanBcl() ? AvgMeanBcl : AvgMedianBcl;
  if (h.size() < 3) return false;
  double tol = 0;
  const bool stable = AvgBclIsStable(h, tol);
  Log(Format(
      stable ? "avg BCL (%.2f%% +- %.1f) has stabilized" : "avg BCL (%.2f%% +- %.1f) has NOT stabilized",
      h.back(), tol));
  return stable;
}

// ---- Support values

void TLittleBootstrapMLThread::ConsensusCheck() {
  // Builds the median consensus of the subsamples' partitions and lets it replace FTree when the
  // topology differs. At distance 0 the old tree stays, which keeps its node numbers and thus the
  // meaning of arrays indexed by branch.
  const int32_t n = Info().NoOfSeqs;
  TMedianPartitionList median(n, std::max(1, FCalc->TotalReps()));
  // A subsample without trees has no partitions to contribute; this happens when a stop came
  // before its first replicate.
  for (int32_t i = 0; i < FCalc->NumSubSamples(); ++i)
    if (FCalc->SubSample(i)->NumTrees() > 0) median.AddPartitionList(FCalc->SubSample(i)->Partitions.get());
  auto candidate = std::make_unique<TTreeData>(n, false, false, true);
  median.BuildTreeFromPartitions(*candidate);
  candidate->SetIsStats(true);
  // The candidate starts with zero supports; SupportsOntoTree fills them in afterwards.
  for (int32_t j = 0; j < 2 * n - 2; ++j) candidate->SetStats(j, 0);
  if (!FTree) {
    FTree = std::move(candidate);
    return;
  }
  TRobinsonFouldsMetric rf;
  const double d = rf.ComputeDistance(*FTree, *candidate);
  if (std::fabs(static_cast<float>(d)) <= kTol) return;
  FTree = std::move(candidate);
  Log(Format("New candidate consensus tree found (RF dist = %.2f)", d));
}

// Turns counts into an average support and a share of branches at 95 percent or more, leaving out
// trivial branches. With 20 replicates and counts of 20, 19 and 10 the average is (1 + 0.95 + 0.5)
// / 3 = 81.67 percent and the share 2 of 3, or 66.67 percent. Requires FTree.
void TLittleBootstrapMLThread::AddSupportSummary(const std::vector<Extended>& counts, bool provisional) {
  const int32_t n = Info().NoOfSeqs;
  Extended sum = 0;
  int32_t internal = 0, high = 0;
  const std::vector<bool> trivial = TrivialBranches(*FTree);
  for (size_t j = static_cast<size_t>(n); j < counts.size(); ++j) {
    if (trivial[j]) continue;
    ++internal;
    const Extended p = counts[j] / S.RepsPerSample;
    sum += p;
    if (p >= 0.95 - kTol) ++high;
  }
  const Extended avg = internal > 0 ? sum / internal * 100 : 0;
  AvgMedianBcl.push_back(avg);
  AvgMeanBcl.push_back(avg);
  PercentBcl95.push_back(internal > 0 ? 100.0 * high / internal : 0);
  if (!FFinalized) LogStatus("Computed support values", true, provisional);
  // LogStatus reads the last entries of the histories, so provisional values are put there for the
  // log line and removed again. The stability test would otherwise compare unfinished rounds.
  if (provisional) {
    AvgMedianBcl.pop_back();
    AvgMeanBcl.pop_back();
    PercentBcl95.pop_back();
  }
}

// FDone as the second index gives new resampling draws as replicates come in, while a repeated
// call at the same count draws the same again.
void TLittleBootstrapMLThread::RefreshPrecision() {
  Stream(kPrecisionStream, FDone);
  if (S.MaxRepsPerSample > 1)
    FCalc->ComputeBclPrecision(*FTree, NumPrecisionResamples, UseMeanBcl(), Precisions);
  else
    FCalc->ComputeBclPrecisionFromFirstTrees(*FTree, NumPrecisionResamples, false, Precisions);
}

// The tree must be given to FCalc before the medians and means are read, as they are counted for
// its branches. Supports are written as proportions here, 19 of 20 becoming 0.95; the final tree
// receives the counts themselves.
void TLittleBootstrapMLThread::SupportsOntoTree(int32_t n) {
  FCalc->SetConsensusTree(*FTree);
  FCalc->GetBclMedians(FMedianCounts);
  FCalc->GetInternalBclMeans(FMeanCounts);
  FTree->SetIsStats(true);
  for (int32_t j = n; j <= 2 * n - 3; ++j)
    FTree->SetStats(j, FMedianCounts[static_cast<size_t>(j)] / S.RepsPerSample);
}

// Recomputes what depends on the replicates, in a fixed order: topology, supports on it,
// precision, then the summary. With adding set, the round is unfinished, so the precision is not
// refreshed and the summary is provisional. For a fixed tree the topology stays and a timing run
// updates its mean lengths.
void TLittleBootstrapMLThread::UpdateSupportValues(bool adding) {
  // A stop normally ends the work here; a salvaged run remains terminated but must still get its
  // supports.
  if ((Terminated() && !FSalvaged) || !FTree) return;
  const int32_t n = Info().NoOfSeqs;
  if (S.InferTree) ConsensusCheck();
  SupportsOntoTree(n);
  if (!S.InferTree) {
    if (FOperation == dtdoLbsTiming && !adding) MeanBranchLengths();
    return;
  }
  if (!FFinalized && !adding) {
    RefreshPrecision();
    std::vector<Extended> bcls;
    for (int32_t j = n; j <= 2 * n - 3; ++j)
      bcls.push_back(FMedianCounts[static_cast<size_t>(j)] / S.RepsPerSample * 100);
    TLbsPrecisionTest test(bcls, Precisions, S.TargetPrecision);
    Extended mean = 0, variance = 0;
    int32_t count = 0;
    // An average of fewer than two values is not reported, and -1 marks it as absent.
    AvgPrecisionBcl95 = test.MeanAndVariance(mean, variance, count) && count >= 2 ? mean : -1;
  }
  AddSupportSummary(FMedianCounts, adding);
}

// ---- Runs

bool TLittleBootstrapMLThread::RunSubsampling() {
  // Runs a full pass: the initial replicates, then more replicates, then more subsamples until the
  // rules are satisfied. Returns true when the result has been finalized, and false when a double
  // check is due, in which case Search finalizes this pass before it starts the second.
  SetUpSubsampling();
  FDone = 0;
  FTotal = S.NumSamples * S.RepsPerSample;
  ProgressPercent = 0;
  SetStatus("Progress",
            Format("Replicate No. %d of %d (subsample %d)", FDone + 1, FTotal, FCurrentSample + 1));
  SetStatus("Subsamples", std::to_string(S.NumSamples));
  SetStatus("Replicates/subsample", std::to_string(S.RepsPerSample));
  SetStatus("Subsample size (%)", Format("%.2f", S.SubsamplePercent));
  if (S.InferTree && AvgMedianBcl.empty()) {
    SetStatus("Avg BCL", "calculating...");
    SetStatus("% BCL-95", "calculating...");
  }
  LogStatus(FStatusText, false);
  RunInitialReplicates();
  if (Terminated()) throw EAbort("user cancelled");
  UpdateSupportValues(false);
  FStatusText = "Optimizing replicates per sample";
  // At most five replicates per subsample are added in one go, so an unmet precision cannot hold
  // back the growth in subsamples.
  for (int k = 0; k < 5 && NeedMoreReplicates(false); ++k) AddReplicates();
  if (Terminated()) throw EAbort("user cancelled");
  // Done after the extra replicates, so that the variances include them. They are the starting
  // point for BlenVarianceWantsMore.
  if (FOperation == dtdoLbsTiming)
    for (int32_t i = 0; i < S.NumSamples; ++i) BlenVariance(i);
  bool wantMore;
  // The second pass keeps its number of subsamples; the stability test is called for its log line
  // and its answer is not used.
  if (InDoubleCheck) {
    AvgBclStable();
    wantMore = false;
  } else {
    wantMore = S.NumSamples < S.MaxNumSamples;
  }
  if (wantMore) {
    FStatusText = S.FixedNumSamples ? "Adding sub samples to reach max reps"
                  : S.InferTree     ? "Adding sub samples to stabilize avg BCL"
                                    : "Adding sub samples to stabilize blen variance";
    Log(FStatusText);
  }
  while (wantMore) {
    if (!AddSubsample()) throw EAbort("user canceled");
    UpdateSupportValues(false);
    // For a fixed tree the inner loop does all the growing, and the outer one is left after its
    // first turn. Subsamples added in the inner loop enter the mean lengths when
    // FinalizeSubsampling updates them.
    if (!S.InferTree) {
      while (BlenVarianceWantsMore())
        if (!AddSubsample()) throw EAbort("user canceled");
      if (Terminated()) throw EAbort("user cancelled");
      break;
    }
    for (int k = 0; k < 5 && NeedMoreReplicates(false); ++k) AddReplicates();
    const bool stable = AvgBclStable();
    // A fixed number of subsamples is carried through to the maximum even if the average is
    // already stable.
    wantMore = (S.FixedNumSamples || !stable) && S.NumSamples != S.MaxNumSamples;
    if (Terminated()) throw EAbort("user cancelled");
    // Once the average is stable, the strict precision target applies, and replicates are added up
    // to the maximum without the limit of five.
    if (stable && !PrecisionTest(true, 95)) {
      if (S.RepsPerSample < S.MaxRepsPerSample) AddReplicates();
      while (S.RepsPerSample < S.MaxRepsPerSample && NeedMoreReplicates(true)) AddReplicates();
    }
    while (S.RepsPerSample < S.MaxRepsPerSample && !PrecisionTest(false, 0)) AddReplicates();
  }
  // A double check repeats the analysis with more sites, which the full data cannot offer.
  if (DoDoubleCheck && S.SubsamplePercent >= 100 - kTol) {
    Log("Full data used. Cannot increase sample size");
    DoDoubleCheck = false;
  }
  if (DoDoubleCheck) return false;
  FinalizeSubsampling();
  return true;
}

// Closes an iteration by turning the values of its replicate into one history entry each and by
// putting its branch lengths on FTree. The Iter lists are emptied so that the next entry does not
// mix two subsample sizes.
void TLittleBootstrapMLThread::IterationMeans() {
  if (Terminated()) throw EAbort("user cancelled");
  GammaHistory.push_back(MeanOf(IterGammas));
  IterGammas.clear();
  TsTvHistory.push_back(MeanOf(IterTsTvs));
  IterTsTvs.clear();
  const int32_t n = Info().NoOfSeqs;
  FTree->SetIsBLen(true);
  FTree->SetIsSE(true);
  Extended sbl = 0;
  // One replicate per iteration: the newest entry of each branch is this iteration's length.
  for (int32_t j = 0; j < 2 * n - 2 && static_cast<size_t>(j) < FBranchLengths.size(); ++j) {
    const auto& lengths = FBranchLengths[static_cast<size_t>(j)];
    const Extended b = lengths.empty() ? 0 : lengths.back();
    FTree->SetBLen(j, b);
    // A single replicate gives no spread, so the standard error is set to 0.
    FTree->SetSE(j, 0);
    sbl += b;
  }
  SblHistory.push_back(sbl);
  BlenMadHistory.push_back(MeanRelativeBlenChange(FBranchLengths));
  if (FOperation == dtdoLbsAnalyzeTree)
    SetStatus("Mean Abs Diff of Blens", Format("%.8f", BlenMadHistory.back()));
  if (FOperation == dtdoLbsGamma) SetStatus("Current Gamma", Format("%.2f", GammaHistory.back()));
  if (FOperation == dtdoLbsTsTvBias) SetStatus("Current TS/TV", Format("%.2f", TsTvHistory.back()));
  if (!FFinalized) FLog.Iterative("Calculated parameters", true, Figures());
}

// Tells whether the subsample should grow further. Branch-length runs use their own rule; gamma
// and Ts/Tv compare the last two iterations.
bool TLittleBootstrapMLThread::IterativeTest() {
  if (FOperation == dtdoLbsAnalyzeTree) return BlenLengthsNeedMoreReps();
  if (FOperation != dtdoLbsGamma && FOperation != dtdoLbsTsTvBias)
    throw EKestError("Developer error - unexpected operation type");
  const bool gamma = FOperation == dtdoLbsGamma;
  const std::string word = gamma ? "Gamma" : "TS/TV";
  const auto& h = gamma ? GammaHistory : TsTvHistory;
  if (static_cast<float>(S.SubsamplePercent) >= 100 - kTol) {
    Log("Max sample size reached. Cannot add more");
    return false;
  }
  // Two iterations could agree by chance, so a third is asked for before stability is considered.
  if (h.size() < 3) return true;
  const Extended c = h.back(), p = h[h.size() - 2];
  if (c < p)
    Log(Format("%s decreased (%.8f -> %.8f)", word, p, c));
  else if (c > p)
    Log(Format("%s increased (%.8f -> %.8f)", word, p, c));
  else
    Log(Format("%s unchanged (%8f)", word, c));
  const Extended d = PercentDifference(p, c);
  // ValuesAreClose makes the decision; the percentage d serves the log messages.
  if (ValuesAreClose(p, c, 1e-4, 0.01)) {
    Log(Format("%s stabilized (%.1f%% diff) %.8f vs %.8f", word, d, c, p));
    return false;
  }
  Log(Format("%s NOT stabilized (%.1f%% diff) %.8f vs %.8f", word, d, c, p));
  Log(gamma ? "Increasing sample size to stabilize Gamma" : "Increasing sample size to stabilize mean TS/TV");
  return true;
}

bool TLittleBootstrapMLThread::RunIterative() {
  // Fits one replicate per subsample size and enlarges the subsample until the test finds the
  // values stable or the full data has been used. The histories run on across the sizes, since the
  // test compares successive iterations.
  IterationNo = 1;
  SetStatus("Status", "Initializing...");
  SetUpSubsampling();
  FDone = 0;
  FTotal = 1;
  SizeStep = 0;
  FStatusText = "Computing branch lengths (1)";
  // FDone and FTotal restart at each iteration, so RunReplicate reports 100 percent every time.
  // The progress is therefore set again from IterationNo: iteration 2 of 6 shows as 33.
  auto iteration = [this] {
    FDone = 0;
    FTotal = 1;
    SetStatus("Progress", Format("Iteration #%d (of %d possible)", IterationNo, MaxIterations));
    SetStatus("Status", FOperation == dtdoLbsGamma      ? "Computing Gamma"
                        : FOperation == dtdoLbsTsTvBias ? "Computing TS/TV bias"
                                                        : "Computing branch lengths");
    RunReplicate(FCalc->NumSubSamples() - 1);
    ProgressPercent = static_cast<int32_t>(std::nearbyint(100.0 * IterationNo / MaxIterations));
    OnProgress(std::min(ProgressPercent, 100));
    IterationMeans();
  };
  iteration();
  for (;;) {
    // The first size has nothing to be compared with, so the run goes on to a second one without a
    // test unless it already uses the full data.
    const bool more = SizeStep > 0 ? IterativeTest() : true;
    if (more && S.SubsamplePercent < 100 - kTol) {
      Log("Increasing the # of sites");
      ++SizeStep;
      S.SubsamplePercent = LbsStepPercent(SizeStep, S.BasePercent);
      Log(Format("New target pattern usage is %.2f%%", S.SubsamplePercent));
      FStatusText = Format("Computing branch lengths (%d)", SizeStep + 1);
      if (S.SubsamplePercent >= 100 - kTol) {
        FLog.Iterative("Full data will be analyzed with a single sample", true, Figures());
        S.NumSamples = 1;
      }
      const int32_t n = Info().NoOfSeqs;
      // New calculators hold just the subsample of the new size, and the trees of the smaller one
      // are dropped. FBranchLengths and the histories live in the thread and are kept.
      FCalc =
          std::make_unique<TLittleBootstrapCalculator>(n, 0, S.RepsPerSample, &Info().MyOtuNames, FRandom);
      FTwin =
          std::make_unique<TLittleBootstrapCalculator>(n, 0, S.RepsPerSample, &Info().MyOtuNames, FRandom);
      FCalc->OnStatusUpdate = [this](const std::string& line) { Log(line); };
      PrepareSubsample(0);
      SetStatus("Subsample size (%)", Format("%.2f", S.SubsamplePercent));
      ++IterationNo;
      iteration();
      continue;
    }
    // The values were still moving, yet the data is used up: the result stands, with a message to
    // the user.
    if (more) {
      Log("Cannot further increase the sample size");
      AddMessage(
          "Variance of branch lengths has not coalesced and cannot increase the sample size because the full "
          "data has been used");
    }
    FinalizeSubsampling();
    return true;
  }
}

// ---- Results

void TLittleBootstrapMLThread::FillSummary(TLittleBootstrapsSummary& s) const {
  // Called from FinalizeSubsampling, so it records the state at the end of the pass. In an
  // inference run, -1 marks figures that could not be computed.
  s.MLAnalyzerVersion = 1;
  s.InitialNumReps = S.RepsPerSample;
  s.InitialNumSamples = S.NumSamples;
  s.InitialTargetPercentSitePatterns = S.SubsamplePercent;
  s.NumSitePatterns = NumSitePatterns;
  s.InitialSubsampleSize = static_cast<int32_t>(CurrentSubsampleSites());
  if (S.InferTree) {
    s.AvgBcl = AvgMedianBcl.empty() ? -1 : AvgMedianBcl.back();
    s.PercentBcl_95 = PercentBcl95.empty() ? -1 : PercentBcl95.back();
    if (Precisions.empty()) {
      s.AvgPrecision_BCL95 = -1;
    } else {
      const int32_t n = Info().NoOfSeqs;
      std::vector<Extended> picked;
      // Entry b of Precisions belongs to branch n + b. Only branches with a support of at least 95
      // percent enter this average.
      for (size_t b = 0; b < Precisions.size(); ++b)
        if (FMedianCounts[static_cast<size_t>(n) + b] / S.RepsPerSample * 100 >= 95 - kTol)
          picked.push_back(Precisions[b]);
      s.AvgPrecision_BCL95 = picked.empty() ? -1 : MeanOf(picked);
    }
  }
  s.AvgNumConfigsUsed = LbsAvgNumConfigsUsed(NumSitePatterns, S.SubsamplePercent);
  if (!S.FixedRepsPerSample && !BlenMadHistory.empty()) s.AvgBlensMeanSqErr = BlenMadHistory.back();
  s.MeanSitePatternsPerSample = FCalc ? FCalc->AvgSitePatternsPerSample() : 0;
}

// Turns the replicates into the result of the analysis: final supports or mean lengths, dating for
// a timing run, a full-data fit where one is needed, then trees, model and summaries. With a
// double check it runs once per pass, and the second result replaces the first. A stop ends it
// with EAbort unless the run is being salvaged.
void TLittleBootstrapMLThread::FinalizeSubsampling() {
  if (Terminated() && !FSalvaged) throw EAbort("user cancelled");
  Log("Finalized subsampling analysis");
  // Set before the update below, which then leaves out the precision refresh and the log lines of
  // a round in progress.
  FFinalized = true;
  UpdateSupportValues(false);
  TAnalysisInfo& info = Info();
  const int32_t n = info.NoOfSeqs;
  if (S.InferTree) {
    if (PartitionList && FCalc->TotalReps() > 0)
      PartitionList->BuildPartitionFrequencyList(FCalc->TotalReps(), 0.5);
  }
  ProgressPercent = 100;
  FStatusText = "Preparing display";
  SetStatus("Status", FStatusText);
  // The full data fit on the result topology gives the analysis its model.
  std::unique_ptr<TTreeData> start = FTree->Clone();
  // Marks the lengths as absent on the copy. FTree keeps its own, which the dating and the result
  // of a fixed tree still need.
  start->SetIsBLen(false);
  std::unique_ptr<TTreeData> rizivozTree;
  if (FOperation == dtdoLbsTiming) DateMeanBranchLengths(rizivozTree);
  // Gamma and Ts/Tv runs skip this fit, as their results come from the iterations.
  if (S.InferTree || FOperation == dtdoLbsAnalyzeTree || FOperation == dtdoLbsTiming) {
    Analyzer->SetInitialTree(start);
    Analyzer->Initialize();
    // The analysis owns the analyzer and may free it once the run ended, stopped or not: a later stop
    // must not reach it through this thread.
    struct TChildScope {
      TLittleBootstrapMLThread& T;
      TChildScope(TLittleBootstrapMLThread& t, TMLTreeAnalyzer* child) : T(t) {
        // Registration by a scope object ensures that FChild is cleared even if Optimize throws.
        std::lock_guard<std::mutex> lock(T.FChildLock);
        T.FChild = child;
      }
      ~TChildScope() {
        std::lock_guard<std::mutex> lock(T.FChildLock);
        T.FChild = nullptr;
      }
    } child(*this, Analyzer);
    Analyzer->Optimize();
  }
  info.MyBootReps = FCalc->TotalReps();
  info.NoOfReps = info.MyBootReps;
  info.NumSitePatterns = NumSitePatterns;
  // The counts the run reached, not those it started from: captions state them.
  info.NumSubSamples = S.NumSamples;
  info.NumRepsPerSubSample = S.RepsPerSample;
  info.PercentSitesPerSubSample = S.SubsamplePercent;
  // The last subsample is used, which in an iterative run is the one that exists.
  info.NumSitesPerSubSample = static_cast<int32_t>(
      FCalc->NumSubSamples() > 0 ? FCalc->SubSample(FCalc->NumSubSamples() - 1)->NumSampledSites() : 0);
  auto result = std::make_unique<TTreeData>(n, true, false, S.InferTree);
  // A fixed tree keeps the lengths the subsamples gave it; the full-data fit serves the model statistics.
  if (S.InferTree) {
    Analyzer->GetTreeData(*result);
  } else {
    result = FTree->Clone();
  }
  if (S.InferTree) {
    // The fit may number the nodes anew: the supports are found again by split on the fitted tree.
    FTree = result->Clone();
    // Supports come before precision here, because both must follow the numbering of the fitted
    // tree: Precisions is read by branch index when the result is filled below.
    SupportsOntoTree(n);
    RefreshPrecision();
  }
  if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
  // The trees given at the start go here. Search has already copied the outgroup flags from the
  // first, and the calibrations were resolved above.
  info.MyOriTreeList->DeleteAll();
  info.MyOriTreeList->AssignOtuNames(info.MyOtuNames);
  result->SetValue(result->SBL());
  if (S.InferTree) {
    result->SetIsStats(true);
    result->SetHasStdDev(true);
    for (int32_t j = n; j <= 2 * n - 3; ++j) {
      // The result carries counts, and SetMaxStats tells the list what they are out of: 19 with a
      // maximum of 20 means 95 percent.
      const Extended support = FMedianCounts[static_cast<size_t>(j)];
      result->SetStats(j, support);
      Extended sd = 0;
      // Subsampled runs have a precision estimated by resampling. With the full data the error
      // follows from the number of replicates and the whole percentage: 333 of 500 is 66.6 and
      // enters as 66.
      if (S.SubsamplePercent < 100 - kTol) {
        const size_t b = static_cast<size_t>(j - n);
        sd = b < Precisions.size() ? Precisions[b] : 0;
      } else {
        const Extended p = std::trunc(support / S.RepsPerSample * 100);
        sd = BootstrapConfidenceStdErr(S.RepsPerSample, p);
      }
      result->SetStdDev(j, sd);
    }
    info.ValidReps = PartitionList ? static_cast<int32_t>(std::lround(PartitionList->GetTotalFrequency()))
                                   : info.MyBootReps;
    info.MyOriTreeList->SetMaxStats(S.RepsPerSample);
  }
  // The result is moved into the list, so it cannot be used below this line.
  info.MyOriTreeList->Add(std::move(result));
  // Timing: the time tree first, the tree of mean branch lengths behind it.
  if (rizivozTree) {
    info.MyOriTreeList->Insert(0, std::move(rizivozTree));
    info.MyOriTreeList->SetIsRooted(true);
  }
  if (!InDoubleCheck && info.AnalysisSummary) {
    std::string source = S.InferTree                        ? (UseMeanBcl() ? "mean BCL" : "median BCL")
                         : FOperation == dtdoLbsAnalyzeTree ? "mean MAD of blens"
                         : FOperation == dtdoLbsGamma       ? "mean Gamma"
                                                            : "mean TS/TV";
    info.AnalysisSummary->AddCalculatedValue("Source for Stopping Rules", source);
  }
  if (InRun(FOperation, kLittleBootstrapOps)) {
    // The fitted model, its log likelihood, gamma and Ts/Tv those of the replicates: their mean over a
    // subsampling run, the last iteration's value otherwise.
    auto model = std::make_unique<TModelInfo>();
    Analyzer->GetModelInfo(*model);
    model->DataType = info.isAminoAcid() ? "Protein" : "DNA";
    auto pick = [this](const std::vector<Extended>& v, double fallback) {
      if (v.empty()) return fallback;
      // An iterative run that ended after its first iteration holds one value, so taking the mean
      // gives the same as taking the last. The fallback is the value of the fitted model.
      return static_cast<double>(IterationNo < 2 ? MeanOf(v) : v.back());
    };
    model->LnL = pick(LnLs, model->LnL);
    model->Gamma = pick(Gammas, model->Gamma);
    model->SVR = pick(TsTvs, model->SVR);
    info.ModelInfo = MakeOwnedPart(std::move(model));
  }
  // Each pass fills its own summary, so that the two can be set side by side, while the final
  // figures below go to FSummary in both cases.
  TLittleBootstrapsSummary& pass = InDoubleCheck && FDoubleCheckSummary ? *FDoubleCheckSummary : *FSummary;
  FillSummary(pass);
  FSummary->FinalNumReps = S.RepsPerSample;
  FSummary->FinalNumSamples = S.NumSamples;
  int32_t largest = 0;
  for (int32_t i = 0; i < FCalc->NumSubSamples(); ++i)
    largest = std::max(largest, FCalc->SubSample(i)->NumSampledSites());
  FSummary->FinalSubsampleSize = largest;
  FSummary->FinalTargetPercentSitePatterns = S.SubsamplePercent;
  FSummary->NumSampleSizeIncreases = SizeStep;
  // The analysis receives a copy; FSummary stays with the thread for GetLbsSummaryText and a
  // possible second pass.
  info.LbsSummary = std::make_unique<TLittleBootstrapsSummary>(*FSummary);
  if (info.AnalysisSummary) {
    TAnalysisSummary& a = *info.AnalysisSummary;
    if (info.IsSubsampling) {
      a.AddCalculatedValue("Subsamples", Format("%d", S.NumSamples));
      a.AddCalculatedValue("Replicates/subsample", Format("%d", S.RepsPerSample));
      a.AddCalculatedValue("Subsample size (%)", Format("%.2f%%", S.SubsamplePercent));
    }
    Extended patterns = 0;
    for (int32_t i = 0; i < FCalc->NumSubSamples(); ++i) patterns += FCalc->SubSample(i)->NumSitePatterns();
    // The mean share of patterns that the subsamples contain: 200, 220 and 180 of 1000 patterns
    // give 600 / 3 / 1000 = 0.2, shown as 20.00%.
    const Extended f = FCalc->NumSubSamples() > 0 && NumSitePatterns > 0
                           ? patterns / FCalc->NumSubSamples() / static_cast<Extended>(NumSitePatterns)
                           : 0;
    a.AddCalculatedValue("No. of Site Patterns", Format("%.0n", static_cast<double>(NumSitePatterns)));
    a.AddCalculatedValue("Avg Site Patterns/Subsample", Format("%.0n", f * NumSitePatterns));
    a.AddCalculatedValue("Target Site Pattern Coverage", Format("%.2f%%", S.SubsamplePercent));
    a.AddCalculatedValue("Actual Site Pattern Coverage", Format("%.2f%%", f * 100));
    if (!InDoubleCheck && S.InferTree && info.IsSubsampling)
      a.AddCalculatedValue("Target Precision", Format("%.2f", S.TargetPrecision));
    if (!InDoubleCheck && info.IsSubsampling)
      for (int32_t i = 0; i < FCalc->NumSubSamples(); ++i)
        a.AddCalculatedValue(Format("Subsample #%d No. of Patterns/Sites", i + 1),
                             Format("%.0n/%.0n", static_cast<double>(FCalc->SubSample(i)->NumSitePatterns()),
                                    static_cast<double>(FCalc->SubSample(i)->NumSampledSites())));
  }
}

// Makes a result from what was completed before a stop. Small subsamples are removed first and
// S.NumSamples follows, so the summaries state what the result rests on.
void TLittleBootstrapMLThread::Salvage() {
  FCalc->RemoveSmallSubSamples();
  S.NumSamples = FCalc->NumSubSamples();
  Log(Format("computing result using completed replicates for %d samples", S.NumSamples));
  // Must be set before FinalizeSubsampling: the thread is still terminated, and without this flag
  // that method would abort and UpdateSupportValues would return without doing anything.
  FSalvaged = true;
  FSummary->IsPartialResult = true;
  // The stop was for the replicates: the fit of the kept result must not see it.
  Analyzer->CheckCancelEvent = nullptr;
  Analyzer->OnProgress = nullptr;
  Analyzer->SetCancelled(false);
  FinalizeSubsampling();
}

// Prepares the data, chooses between the two kinds of run, handles a double check and decides what
// remains after a stop. Errors other than a stop are logged and passed on.
void TLittleBootstrapMLThread::Search() {
  SearchStartTime = Now();
  try {
    // Read before anything else, since finalizing empties the tree list these flags come from.
    FOutgroup.clear();
    if (MLAnalysisInfo && MLAnalysisInfo->MyOriTreeList && MLAnalysisInfo->MyOriTreeList->Count() > 0) {
      const TTreeData& given = (*MLAnalysisInfo->MyOriTreeList)[0];
      for (int32_t t = 0; t < given.NoOfOTUs(); ++t) FOutgroup.push_back(given.GetIsOutgroupMember(t));
    }
    if (!Initialize()) throw EKestError("Failed to initialize TLittleBootstrapMLThread");
    TAnalysisInfo& info = Info();
    PartitionList = info.MyBootPartitions.get();
    Analyzer->RuntimeProgress = nullptr;
    if (!S.InferTree) {
      if (info.MyOriTreeList) info.MyOriTreeList->SetIsRooted(false);
      if (Analyzer->HasInitialTree()) {
        if (FOperation == dtdoLbsGamma || FOperation == dtdoLbsTsTvBias)
          Log("Tree to be analyzed is user-provided");
      } else {
        // Without a user tree the topology to be analyzed is built from distances, and it has to
        // be installed before the analyzer is initialized and its tree read into FTree.
        Log("An auto-generated NJ tree will be analyzed");
        auto nj = Analyzer->MakeDistanceTree(!info.isAminoAcid());
        Analyzer->SetInitialTree(nj);
      }
      FTree = std::make_unique<TTreeData>(info.NoOfSeqs, true, false, false);
      Analyzer->Initialize();
      Analyzer->GetTreeData(*FTree);
      if (FOperation == dtdoLbsTiming) {
        // Dating roots the tree on the outgroup, so the run is refused here, before time is spent
        // on replicates.
        if (std::find(FOutgroup.begin(), FOutgroup.end(), true) == FOutgroup.end())
          throw EKestError("Subsampling time estimation requires an outgroup");
        for (size_t t = 0; t < FOutgroup.size(); ++t)
          FTree->SetIsOutgroupMember(static_cast<int32_t>(t), FOutgroup[t]);
      }
    } else {
      // An inferred tree has no given root; empty flags make RunReplicate skip marking the
      // outgroup.
      FOutgroup.clear();
    }
    if (S.InferTree)
      Log(UseMeanBcl() ? "Using \"mean\" BCL values for stopping rules"
                       : "Using \"median\" BCL values for stopping rules");
    else if (FOperation == dtdoLbsAnalyzeTree)
      Log("Using avg Mean Absolute Difference of blens for stopping rules");
    else if (FOperation == dtdoLbsGamma)
      Log("Using Gamma for stopping rules");
    else
      Log("Using TS/TV for stopping rules");
    SetStatus("Status", "Optimizing replicates");
    std::vector<std::string> rows;
    const TStringList& seqs = Analyzer->GetSeqs();
    for (int i = 0; i < seqs.Count(); ++i) rows.push_back(seqs[i]);
    TArrayOfInteger coverage;
    // Also yields, per sequence, the number of patterns with valid data, on which
    // DetermineSubsampleSize bases the percentage.
    NumSitePatterns = CountSitePatterns(rows, States, coverage);
    SetStatus("No. of Site Patterns", Format("%.0n", static_cast<double>(NumSitePatterns)));
    info.NumSitePatterns = NumSitePatterns;
    if (S.AdaptivePercent) DetermineSubsampleSize(std::vector<int32_t>(coverage.begin(), coverage.end()));
    if (Iterative()) {
      // Follows the size decision, because the number of steps to the full data depends on the
      // percentage the run starts from.
      MaxIterations = LbsMaxIterations(S.SubsamplePercent);
      Log(MaxIterations > 1 ? Format("The number of iterations will be between 1 and %d", MaxIterations)
                            : std::string("A single iteration of the analysis will be performed"));
    }
    FStatusText =
        info.UseAdaptiveRepsPerSample || info.UseAdaptiveNumSamples || info.UseAdaptivePercentageOfSites
            ? "Doing initial replicates"
            : "Doing sub-sample replicates";
    for (;;) {
      const bool done = Iterative() ? RunIterative() : RunSubsampling();
      if (done || !DoDoubleCheck) break;
      if (Terminated()) throw EAbort("user cancelled");
      if (S.SubsamplePercent < 100 - kTol) {
        // The first pass is finalized before its state is cleared, and before InDoubleCheck is
        // set, which would direct its figures to the second summary.
        FinalizeSubsampling();
        DoDoubleCheck = false;
        InDoubleCheck = true;
        // Opens the next round for logging and precision updates, which a finalized pass
        // suppresses.
        FFinalized = false;
        FCalc.reset();
        FTwin.reset();
        FDone = 0;
        FCurrentSample = 0;
        if (PartitionList) PartitionList->Clear();
        SblHistory.clear();
        Log("Increasing the # of sites for robust adaptive speed option");
        ++SizeStep;
        // Grows in whole multiples of the base size, capped at the full data: with a base of 30
        // and SizeStep at 4 the product 120 becomes 100.
        S.SubsamplePercent = std::min(SizeStep * S.BasePercent, 100.0);
        Log(Format("New target pattern usage is %.2f%%", S.SubsamplePercent));
        FStatusText = "Doing double-check bootstrap replicates";
        SetStatus("Subsample size (%)", Format("%.2f", S.SubsamplePercent));
      } else {
        Log("The double-check option could not be performed because the full data was used");
        AddMessage("The double-check option could not be peformed because the full data was used");
        FinalizeSubsampling();
        break;
      }
    }
  } catch (const EAbort&) {
    Log("User aborted analysis");
    // A stop leads to a partial result if enough subsamples are sufficiently filled. Otherwise
    // earlier messages give way to one that states the minimum, and the run ends as cancelled.
    // FCalc is null when the stop came before the first setup.
    if (FCalc && FCalc->HasEnoughSubSamples()) {
      Salvage();
    } else {
      const int32_t done = FCalc ? FCalc->TotalReps() : 0;
      FMessages.clear();
      AddMessage(
          Format("The analysis was cancelled with only %d replicates completed but the analysis requires a "
                 "minimum of %d samples with %d replicates so no results will be produced",
                 done, kMinSalvageSamples, kMinSalvageReps));
      SetIsCancelled(true);
      SetSuccess(false);
    }
  } catch (const std::exception& e) {
    Log(std::string("Application error: ") + e.what());
    throw;
  }
  // Placed after the handlers, so the log is kept for stopped runs too, with or without a result.
  if (DisplayLogs() && MLAnalysisInfo) {
    auto lines = std::make_unique<TStringList>();
    lines->AddStrings(FLog.Lines());
    MLAnalysisInfo->LbsRunLog = std::move(lines);
  }
}

}  // namespace kest
