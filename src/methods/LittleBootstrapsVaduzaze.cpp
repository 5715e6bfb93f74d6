/*
 * Turns the replicate trees of each subsample into relative or calibrated time trees and pools
 * their node times onto one reference tree, matching clades by label. ComputeTimes drives the
 * work: it dates the replicates, sorts their values into one record per reference clade, sets node
 * heights from the summaries, derives branch lengths and smooths when the ingroup tips do not line
 * up. The adapter's nodes hold the result and point at records owned by FNodeTimeData, so the
 * table, Newick text and session block need ComputeTimes or the session constructor to have run
 * first.
 */
#include "methods/LittleBootstrapsVaduzaze.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/AppFlags.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/TextRoutines.h"
#include "divtime/RizIvozComputer.h"
#include "divtime/RizIvozTreeNode.h"
#include "tree/Calibrations.h"
#include "tree/NodeTimeData.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/SimpleTreeNode.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// Tolerance for comparing heights and branch lengths; differences this small count as rounding
// noise.
constexpr Extended kTol = 1e-12;
constexpr Extended kMaxRateRatio = 20;

bool Calibrated(const TCalibrations* c) {
  return c && c->Count() > 0;
}

// Trimmed so that no blank can stand between the colon and the number in the Newick text.
std::string FixedText(double v) {
  return Trim(FloatToFixedWidthStr(v, 7, 16));
}

}  // namespace

TLittleBootstrapsVaduzaze::TLittleBootstrapsVaduzaze(std::vector<std::unique_ptr<TTreeList>> replicateTrees,
                                                     const TStringList& names, const TTreeData& reference)
    : ReplicateTrees(std::move(replicateTrees)),
      SkippedTrees(std::make_unique<TTreeList>()),
      OtuNames(names),
      FReference(reference.Clone()) {}

TLittleBootstrapsVaduzaze::~TLittleBootstrapsVaduzaze() = default;

bool TLittleBootstrapsVaduzaze::HasCalibrations() const {
  return Calibrated(FCalibrations);
}

// Dates the replicate trees and keeps subsample i's results at ReplicateVaduzazes[i]. Results of
// an earlier call are dropped first, so a repeated call does not mix two runs. One calibration
// list is reused and changed for tree after tree, which is why its node ids are reset below.
void TLittleBootstrapsVaduzaze::ComputeReplicateTimes(TCalibrations* calibrations) {
  FCalibrations = calibrations;
  GetTreeInternalNodeLabels(NodeKeys, *FReference, OtuNames);
  const int32_t n = FReference->NoOfOTUs();
  const bool calibrated = HasCalibrations();
  ReplicateVaduzazes.clear();
  SkipLog.Clear();
  SkippedTrees = std::make_unique<TTreeList>();
  size_t dated = 0;
  for (size_t i = 0; i < ReplicateTrees.size(); ++i) {
    TTreeList& replicates = *ReplicateTrees[i];
    // Unnamed lists take the shared names. For the first list this has to come before the
    // calibration lookup below, which searches ReplicateTrees[0] by name.
    if (replicates.GetOTUName(0).empty()) replicates.AssignOtuNames(OtuNames);
    auto vaduzazes = std::make_unique<TTreeList>();
    vaduzazes->AssignOtuNames(OtuNames);
    if (calibrated)
      for (int c = 0; c < FCalibrations->Count(); ++c) {
        TCalibrationTime* cal = FCalibrations->GetCalibration(c);
        cal->SetNodeName("");
        NormalizeTaxonName(cal->TaxonA);
        NormalizeTaxonName(cal->TaxonB);
        cal->TaxonAIndex = ReplicateTrees[0]->FindOtuIndex(cal->TaxonA);
        cal->TaxonBIndex = ReplicateTrees[0]->FindOtuIndex(cal->TaxonB);
      }
    for (int j = 0; j < replicates.GetCount(); ++j) {
      const TTreeData& tree = replicates[j];
      TRizIvozComputer computer;
      computer.OtuNames = &OtuNames;
      std::unique_ptr<TTreeData> result;
      if (calibrated) {
        try {
          for (int c = 0; c < FCalibrations->Count(); ++c) {
            TCalibrationTime* cal = FCalibrations->GetCalibration(c);
            // A node id left by the previous tree could point at the wrong clade here, since
            // replicates can differ in topology; -1 clears it before ResolveCalibrationNodes runs
            // on this tree.
            cal->SetNodeId(-1);
            if (dynamic_cast<TGroupCalibrationTime*>(cal)) {
              replicates.ResolveGroupCalibration(*cal);
              NormalizeTaxonName(cal->TaxonA);
              NormalizeTaxonName(cal->TaxonB);
              // The group was placed on the list's first tree; this replicate finds its own node from the
              // taxon pair.
              cal->SetNodeId(-1);
            }
          }
          tree.ResolveCalibrationNodes(*FCalibrations);
          TStringList lines;
          result =
              computer.ComputeCalibratedRizIvozBLens(tree, lines, OtuNames, *FCalibrations, kMaxRateRatio);
        } catch (const std::exception&) {
          SkippedTrees->Add(tree.Clone());
          SkipLog.Add(
              Format("skipping div time estimation for replicate %d from subsample %d because Rizivoz failed",
                     j + 1, static_cast<int>(i + 1)));
          continue;
        }
      } else {
        result = computer.ComputeRizIvozBLens(tree, kMaxRateRatio);
      }
      if (!result)
        throw EKestError(Format("failed to generate a Rizivoz tree for replicate %d in sample %d", j + 1,
                                static_cast<int>(i + 1)));
      auto v = std::make_unique<TVaduzazeData>(n, true, true, false, calibrated);
      v->Assign(*result);
      v->SetIsSE(true);
      // Tips hold indices 0 to n - 1, so this covers the n - 2 internal nodes that follow; with 5
      // taxa k runs over 5, 6 and 7.
      for (int32_t k = n; k <= 2 * n - 3; ++k) {
        const size_t at = static_cast<size_t>(k);
        v->NodeHeights[at] = computer.GetNodeHeight(k);
        v->MinNodeHeights[at] = computer.GetNodeMinHeight(k);
        v->MaxNodeHeights[at] = computer.GetNodeMaxHeight(k);
        if (calibrated) {
          v->DivTimes[at] = computer.GetDivTime(k);
          v->MinDivTimes[at] = computer.GetMinDivTime(k);
          v->MaxDivTimes[at] = computer.GetMaxDivTime(k);
        }
      }
      v->TimeFactor = computer.TimeFactor;
      v->TimeValue2 = computer.TimeFactorLow;
      v->TimeValue3 = computer.TimeFactorHigh;
      vaduzazes->Add(std::move(v));
      ++dated;
    }
    // Added even when all of its replicates were skipped: ComputeTimes uses the position in this
    // vector as the sample number, so leaving a list out would shift the later subsamples.
    ReplicateVaduzazes.push_back(std::move(vaduzazes));
  }
  // Reached with no replicates at all or with each one skipped; nothing could be pooled then.
  if (dated == 0) throw EKestError("failed to generate Rizivoz trees for Little Bootstraps timing");
}

// Prepares the two lookups that ComputeTimes joins by clade label: FDataByKey leads to the record
// that collects times, FNodeByKey to the node that shows them. NodeKeys is filled by
// ComputeReplicateTimes, so that call comes first.
void TLittleBootstrapsVaduzaze::SetUpNodeTimeData() {
  ComputeReplicateTimes(FCalibrations);
  const int32_t n = FReference->NoOfOTUs();
  if (!FFromSession) {
    FNodeTimeData.clear();
    FDataByKey.clear();
    for (int k = 0; k < NodeKeys.Count(); ++k) {
      auto data = std::make_unique<TMultiSampleNodeTimeData>(static_cast<int32_t>(ReplicateTrees.size()),
                                                             NodeKeys[k]);
      data->HasDivTimes = HasCalibrations();
      // The map borrows the pointer and FNodeTimeData owns the record, so the pointer is taken
      // before the move empties data.
      FDataByKey[NodeKeys[k]] = data.get();
      FNodeTimeData.push_back(std::move(data));
    }
  }
  FAdapter = std::make_unique<TSimpleTreeDataAdapter>();
  FAdapter->SetTreeDataAndNames(*FReference, true, false, OtuNames);
  if (FReference->NumOutgroupMembers() > 0) FAdapter->MarkOutgroupClade();
  // The old entries point into the adapter just replaced, so they must go before new nodes are
  // entered.
  FNodeByKey.clear();
  // Key i belongs to node n + i: with 5 taxa the first key labels node 5.
  for (int32_t i = 0; i < NodeKeys.Count() && n + i < static_cast<int32_t>(FAdapter->Nodes.size()); ++i) {
    TSimpleTreeNode* node = FAdapter->Nodes[static_cast<size_t>(n + i)].get();
    node->InternalLabel = NodeKeys[i];
    FNodeByKey[NodeKeys[i]] = node;
  }
}

// A null argument keeps the list given earlier through SetCalibrations. The steps build on each
// other and cannot be reordered: pool, finalize, heights, branch lengths, ultrametric test,
// smoothing, final order check.
bool TLittleBootstrapsVaduzaze::ComputeTimes(TCalibrations* calibrations) {
  IsSmoothed = false;
  if (calibrations) FCalibrations = calibrations;
  SetUpNodeTimeData();
  const bool calibrated = HasCalibrations();
  for (size_t i = 0; i < ReplicateVaduzazes.size(); ++i)
    for (int j = 0; j < ReplicateVaduzazes[i]->GetCount(); ++j) {
      const auto& v = dynamic_cast<const TVaduzazeData&>((*ReplicateVaduzazes[i])[j]);
      TSimpleTreeDataAdapter work;
      work.SetTimeSamplesAndNames(v, true, OtuNames);
      TStringList keys;
      work.GetClusterStrings(keys);
      std::vector<std::unique_ptr<TStringToTimeDataMap>> maps;
      work.GetNodeTimeDataMaps(maps);
      for (const auto& m : maps) {
        // A clade that the reference tree lacks is passed over, and a reference clade gets values
        // only from replicates that contain it: found in 7 of 10 replicates of subsample i, it
        // gets 7 values in slot i.
        const auto found = FDataByKey.find(m->NodeLabel);
        if (found == FDataByKey.end()) continue;
        TNodeTimeData* s = found->second->GetSample(static_cast<int32_t>(i));
        s->RizIvozs.Add(m->NodeHeight);
        s->RizIvozLowers.Add(m->MinNodeHeight);
        s->RizIvozUppers.Add(m->MaxNodeHeight);
        s->StdErrs.Add(m->NodeHeightSE);
        if (calibrated) {
          s->DivTimes.Add(m->DivTime);
          s->DivTimeLowers.Add(m->MinDivTime);
          s->DivTimeUppers.Add(m->MaxDivTime);
        }
      }
    }
  const bool developer = IsDeveloper();
  if (developer) {
    DeveloperDivTimes.Clear();
    DeveloperUpperDivTimes.Clear();
  }
  for (int k = 0; k < NodeKeys.Count(); ++k) {
    const auto data = FDataByKey.find(NodeKeys[k]);
    if (data == FDataByKey.end()) throw EKestError("missing partition string");
    const auto node = FNodeByKey.find(NodeKeys[k]);
    if (node == FNodeByKey.end()) throw EKestError("missing partition string for node");
    TMultiSampleNodeTimeData* d = data->second;
    TSimpleTreeNode* v = node->second;
    // The node borrows the record, and NodeId records the way back: the session constructor uses
    // it to attach the record to its node again.
    v->Data = d;
    d->NodeId = v->NodeIndex;
    if (developer && d->GetSample(0)) {
      std::string times = Format("{ %s },", NodeKeys[k]), uppers = times;
      const TNodeTimeData* s = d->GetSample(0);
      for (int r = 0; r < s->DivTimes.Count(); ++r) times += Format(" %.8f", s->DivTimes[r]);
      for (int r = 0; r < s->DivTimeUppers.Count(); ++r) uppers += Format(" %.8f", s->DivTimeUppers[r]);
      DeveloperDivTimes.Add(times);
      DeveloperUpperDivTimes.Add(uppers);
    }
    d->Finalize();
    // The root has no replicate times (replicates give none for it): its height is its older child's.
    if (v != FAdapter->Root) v->Value3 = calibrated ? d->GetDivTime() : d->GetRizIvoz();
  }
  // Flag3 marks the root as a node without times of its own, and GetNodeTimesTable prints dashes
  // for it. With children at 0.3 and 0.5 the root lies at 0.5, so its branches become 0.2 and 0.
  FAdapter->Root->Flag3 = true;
  FAdapter->Root->Value3 = std::max(FAdapter->Root->Des1->Value3, FAdapter->Root->Des2->Value3);
  // Snapshot of the pooled heights, taken here because SmoothTimes overwrites Value3.
  PooledTimes.assign(FAdapter->Nodes.size(), 0);
  for (const auto& owned : FAdapter->Nodes)
    if (!owned->IsOTU && !owned->IsOutgroup && owned.get() != FAdapter->Root)
      PooledTimes[static_cast<size_t>(owned->NodeIndex)] = owned->Value3;
  SetBranchLengthsFromHeights();
  // Clades pooled over different replicates (a clade missing from some of them) can leave an ancestor
  // younger than a descendant; its branch is clamped to zero, the tips below no longer lie at the present,
  // and that average is smoothed.
  if (!IngroupIsUltrametric() && !SmoothTimes())
    throw EKestError("failed to apply correction to a non-ultrametric vaduzaze");
  // Checked after smoothing too, because new heights or clades left unsmoothed could still be out
  // of order.
  if (AncestorYoungerThanDescendant())
    throw EKestError(
        "Little Bootstraps time estimation failed. At least one computed node time is greater than that of a "
        "descendant node time");
  return true;
}

// Root distances of the ingroup tips over the clamped lengths; the outgroup gets no times of its own.
bool TLittleBootstrapsVaduzaze::IngroupIsUltrametric() const {
  const TSimpleTreeNode* root = FAdapter->Root;
  const TSimpleTreeNode* ingroup = root->Des2 && !root->Des2->IsOutgroup ? root->Des2 : root->Des1;
  if (!ingroup || ingroup->IsOTU) return true;
  Extended lowest = 0, highest = 0;
  bool first = true;
  // Sums branch lengths from the ingroup node down to each tip. Say that node lies at 0.4 and has
  // a tip and an internal child at 0.5: the child's branch is clamped from -0.1 to 0, its tips end
  // at 0.5 and the other tip at 0.4, so the spread is 0.1 and the test fails.
  std::function<void(const TSimpleTreeNode*, Extended)> walk = [&](const TSimpleTreeNode* v, Extended d) {
    if (v->IsOTU) {
      lowest = first ? d : std::min(lowest, d);
      highest = first ? d : std::max(highest, d);
      first = false;
      return;
    }
    walk(v->Des1, d + v->Des1->BLen);
    walk(v->Des2, d + v->Des2->BLen);
  };
  walk(ingroup, 0);
  // The tolerance is absolute for heights up to 1 and grows with larger ones: a height of 250
  // allows a spread of 2.5e-10.
  return highest - lowest <= kTol * std::max<Extended>(1, ingroup->Value3);
}

// Derives the branch lengths from Value3, so it must run again after the heights change. Tips
// count as height 0, which makes a tip's branch as long as its parent's height; the root has no
// branch.
void TLittleBootstrapsVaduzaze::SetBranchLengthsFromHeights() {
  for (const auto& owned : FAdapter->Nodes) {
    TSimpleTreeNode* v = owned.get();
    if (!v->Ancestor) continue;
    v->BLen = v->IsOTU ? v->Ancestor->Value3 : v->Ancestor->Value3 - v->Value3;
    // A length between -1e-12 and 0 stays as it is; anything lower is an inverted pair and becomes
    // 0.
    if (static_cast<float>(v->BLen) < -kTol) v->BLen = 0;
  }
  HeightsSet = true;
}

// Outgroup nodes and the root get no times of their own, so only ingroup pairs are compared.
bool TLittleBootstrapsVaduzaze::AncestorYoungerThanDescendant() const {
  for (const auto& owned : FAdapter->Nodes) {
    const TSimpleTreeNode* v = owned.get();
    const TSimpleTreeNode* a = v->Ancestor;
    if (v->IsOTU || !a || a == FAdapter->Root || a->IsOutgroup || v->IsOutgroup) continue;
    if (a->Value3 < v->Value3 - kTol) return true;
  }
  return false;
}

// Reruns the timing on the averaged tree with its clamped branch lengths, takes the new heights
// and moves the old intervals along with them. Returns false when no tree comes back. Matched
// nodes and their records are rewritten, so summaries read later are the smoothed ones.
bool TLittleBootstrapsVaduzaze::SmoothTimes() {
  if (!HeightsSet)
    throw EKestError("Application Error: node heights must be set before validating a time tree");
  for (const auto& owned : FAdapter->Nodes)
    if (owned->Ancestor && static_cast<float>(owned->BLen) < -kTol)
      throw EKestError(
          "Application Error: cannot apply time smoothing to a tree with negative branch lengths");
  const int32_t n = FReference->NoOfOTUs();
  TTreeData averaged(n, true, false, false);
  FAdapter->GetTreeData(averaged);
  TRizIvozComputer computer;
  computer.OtuNames = &OtuNames;
  TStringList lines;
  const bool calibrated = HasCalibrations();
  std::unique_ptr<TTreeData> result =
      calibrated
          ? computer.ComputeCalibratedRizIvozBLens(averaged, lines, OtuNames, *FCalibrations, kMaxRateRatio)
          : computer.ComputeRizIvozBLensAndExport(averaged, lines, OtuNames, nullptr, kMaxRateRatio);
  if (!result) return false;
  // The smoothed tree may be numbered otherwise: its nodes are found by their clades.
  TStringList smoothedKeys;
  GetTreeInternalNodeLabels(smoothedKeys, *result, OtuNames);
  std::unordered_map<std::string, int32_t> smoothedNode;
  for (int32_t i = 0; i < smoothedKeys.Count(); ++i) smoothedNode[smoothedKeys[i]] = n + i;
  for (const auto& owned : FAdapter->Nodes) {
    TSimpleTreeNode* v = owned.get();
    auto* d = static_cast<TMultiSampleNodeTimeData*>(v->Data);
    if (v->IsOTU || !d || v == FAdapter->Root) continue;
    const auto k = smoothedNode.find(v->InternalLabel);
    // A clade without a counterpart keeps its pooled time and interval.
    if (k == smoothedNode.end() || k->second >= computer.GetNodeCount()) continue;
    const Extended mean = d->GetRizIvoz();
    // Written as a negated comparison so that NaN is refused along with zero and negative means.
    if (!(static_cast<float>(mean) > kTol))
      throw EKestError(
          "LBS Invalid State Error: time smoothing for a non-ultrametric tree failed. Possible, at least one "
          "branch "
          "has zero BCL and therefore, no valid CI to map to an adjusted time");
    const Extended h = computer.GetNodeHeight(k->second);
    // The interval keeps its distances from the mean: mean 0.30 with bounds 0.25 and 0.36 and a
    // new height of 0.32 gives 0.27 and 0.38. The lower bound stops at 0.
    const Extended lower = std::max<float>(0, static_cast<float>(h - (mean - d->GetRizIvozLower())));
    const Extended upper = h + (d->GetRizIvozUpper() - mean);
    // A negative value would make the square root NaN, so it is raised to 0 first.
    const Extended sd = std::sqrt(std::max<Extended>(computer.GetNode(k->second)->Vh(), 0));
    Extended t = 0, tl = 0, tu = 0;
    if (calibrated) {
      t = computer.GetDivTime(k->second);
      tl = std::max<Extended>(0, t - (d->GetDivTime() - d->GetDivTimeLower()));
      tu = t + (d->GetDivTimeUpper() - d->GetDivTime());
    }
    // From here one sample with one value stands for all subsamples. The old mean and bounds have
    // to be read before this call, since the new values are computed from them.
    d->ResetSamples(1);
    TNodeTimeData* s = d->GetSample(0);
    s->RizIvozs.Add(h);
    s->RizIvozLowers.Add(lower);
    s->RizIvozUppers.Add(upper);
    s->StdErrs.Add(sd);
    if (calibrated) {
      s->DivTimes.Add(t);
      s->DivTimeLowers.Add(tl);
      s->DivTimeUppers.Add(tu);
    }
    v->Value3 = calibrated ? d->GetDivTime() : d->GetRizIvoz();
  }
  // The children have moved, so the root's height and then the branch lengths must be derived
  // anew, in this order.
  FAdapter->Root->Value3 = std::max(FAdapter->Root->Des1->Value3, FAdapter->Root->Des2->Value3);
  SetBranchLengthsFromHeights();
  IsSmoothed = true;
  return true;
}

// Null for an index out of range and for a node without a record. The cast is unchecked, so Data
// may hold only a TMultiSampleNodeTimeData.
TMultiSampleNodeTimeData* TLittleBootstrapsVaduzaze::DataOf(int32_t i) const {
  const TSimpleTreeNode* v = NodeAt(i);
  return v ? static_cast<TMultiSampleNodeTimeData*>(v->Data) : nullptr;
}

const TSimpleTreeNode* TLittleBootstrapsVaduzaze::NodeAt(int32_t i) const {
  if (!FAdapter || i < 0 || i >= static_cast<int32_t>(FAdapter->Nodes.size())) return nullptr;
  return FAdapter->Nodes[static_cast<size_t>(i)].get();
}

// Returns -1 for an invalid index. The two member pointers let the mean, lower and upper getters
// share one rule for choosing the time scale; a node without a record gives its height for all
// three.
double TLittleBootstrapsVaduzaze::TimeValue(int32_t i, TTimeGetter divTime, TTimeGetter rizivoz) const {
  const TSimpleTreeNode* v = NodeAt(i);
  if (!v) return -1;
  TMultiSampleNodeTimeData* d = DataOf(i);
  if (!d || v == FAdapter->Root) return v->Value3;
  return FCalibrations ? (d->*divTime)() : (d->*rizivoz)();
}

double TLittleBootstrapsVaduzaze::NodeTime(int32_t i) const {
  return TimeValue(i, &TMultiSampleNodeTimeData::GetDivTime, &TMultiSampleNodeTimeData::GetRizIvoz);
}

double TLittleBootstrapsVaduzaze::LowerTime(int32_t i) const {
  return TimeValue(i, &TMultiSampleNodeTimeData::GetDivTimeLower, &TMultiSampleNodeTimeData::GetRizIvozLower);
}

double TLittleBootstrapsVaduzaze::UpperTime(int32_t i) const {
  return TimeValue(i, &TMultiSampleNodeTimeData::GetDivTimeUpper, &TMultiSampleNodeTimeData::GetRizIvozUpper);
}

// Asks NodeTime and not the root's Value3, so the answer follows the same choice of time scale as
// the other getters; 0 without a tree.
double TLittleBootstrapsVaduzaze::RootTime() const {
  if (!FAdapter || !FAdapter->Root) return 0;
  const TSimpleTreeNode* r = FAdapter->Root;
  const TSimpleTreeNode* c = r->Des2 && !r->Des2->IsOutgroup ? r->Des2 : r->Des1;
  return c ? NodeTime(c->NodeIndex) : 0;
}

void TLittleBootstrapsVaduzaze::GetErrorBars(int32_t i, double& above, double& below) const {
  above = below = 0;
  TMultiSampleNodeTimeData* d = DataOf(i);
  if (!d || NodeAt(i) == FAdapter->Root) return;
  above = d->GetRizIvozUpper() - d->GetRizIvoz();
  below = d->GetRizIvoz() - d->GetRizIvozLower();
}

int32_t TLittleBootstrapsVaduzaze::NumTaxa() const {
  return FAdapter ? FAdapter->NoOfOTUs : 0;
}

void TLittleBootstrapsVaduzaze::GetTreeData(TTreeData& tree) const {
  if (!FAdapter) throw EKestError("TLittleBootstrapsVaduzaze not initialized");
  FAdapter->GetTreeData(tree);
}

// Builds a header, one row per node, a blank line and the caption notes. The name column's format
// is stored in NameFormat, so the method is not const.
std::unique_ptr<TStringList> TLittleBootstrapsVaduzaze::GetNodeTimesTable() {
  if (!FAdapter) throw EKestError("TLittleBootstrapsVaduzaze not initialized");
  const int32_t n = FAdapter->NoOfOTUs;
  const bool calibrated = HasCalibrations();
  int32_t w = 0;
  for (int i = 0; i < OtuNames.Count(); ++i)
    w = std::max<int32_t>(w, static_cast<int32_t>(OtuNames[i].size()));
  w += 4;
  if (n <= 50 && w < n) w = n;
  // Clade labels and the header are wider than short taxon names: the column holds its longest entry and a
  // blank, so that no two columns run together.
  int32_t longest = 9;  // "NodeLabel"
  for (const auto& owned : FAdapter->Nodes) {
    const TSimpleTreeNode* v = owned.get();
    // The 8 extra characters are the braces with their blanks (4) and the " [*]" mark (4): a
    // 12-character label needs 20 and the column becomes at least 21 wide. Above 46 taxa labels
    // are printed as a dash and need no room.
    if (!v->IsOTU && n <= 46)
      longest = std::max<int32_t>(longest, static_cast<int32_t>(v->InternalLabel.size()) + 8);
  }
  w = std::max(w, longest + 1);
  NameFormat = Format("%%-%ds", w);
  // Must equal the number of titles below, or the rows filled with dashes no longer match the
  // header.
  const int timeColumns = calibrated ? 5 : 4;
  auto lines = std::make_unique<TStringList>();
  std::string header = Format(NameFormat, "NodeLabel") + Format("%6s%6s%6s", "NodeId", "Des1", "Des2");
  const std::vector<std::string> titles =
      calibrated ? std::vector<std::string>{"Rizivoz", "StdErr", "DivTime", "CI-Lower", "CI-Upper"}
                 : std::vector<std::string>{"Rizivoz", "StdErr", "CI-Lower", "CI-Upper"};
  for (const std::string& t : titles) header += Format("%16s", t);
  lines->Add(header);
  for (int32_t i = 0; i < static_cast<int32_t>(FAdapter->Nodes.size()); ++i) {
    const TSimpleTreeNode* v = FAdapter->Nodes[static_cast<size_t>(i)].get();
    std::string row;
    if (v->IsOTU) {
      const std::string name = (i < OtuNames.Count() ? OtuNames[i] : v->Name) + (v->IsOutgroup ? " [*]" : "");
      row = Format(NameFormat, name) + Format("%6d%6s%6s", i + 1, "-", "-");
      for (int c = 0; c < timeColumns; ++c) row += Format("%16s", "-");
    } else {
      const bool noTimes = v->IsOutgroup || v->Flag3;
      const std::string label =
          (n <= 46 ? Format("{ %s }", v->InternalLabel) : std::string("-")) + (noTimes ? " [*]" : "");
      row = Format(NameFormat, label) +
            Format("%6d%6d%6d", i + 1, v->Des1->NodeIndex + 1, v->Des2->NodeIndex + 1);
      auto* d = static_cast<TMultiSampleNodeTimeData*>(v->Data);
      if (noTimes || !d) {
        for (int c = 0; c < timeColumns; ++c) row += Format("%16s", "-");
      } else {
        std::vector<Extended> values{d->GetRizIvoz(), d->GetStdErr()};
        if (calibrated)
          values.insert(values.end(), {d->GetDivTime(), d->GetDivTimeLower(), d->GetDivTimeUpper()});
        else
          values.insert(values.end(), {d->GetRizIvozLower(), d->GetRizIvozUpper()});
        for (Extended x : values) row += Format("%16.6f", x);
      }
    }
    lines->Add(row);
  }
  lines->Add("");
  std::string notes;
  GetCaptionNotes(notes);
  lines->Add(notes);
  return lines;
}

double TLittleBootstrapsVaduzaze::TimeOf(const TSimpleTreeNode* v, bool useDivTimes) const {
  auto* d = static_cast<TMultiSampleNodeTimeData*>(v->Data);
  const bool cherry = v->Des1 && v->Des2 && v->Des1->IsOTU && v->Des2->IsOTU;
  if (!d || cherry || v == FAdapter->Root) return v->Value3;
  return useDivTimes ? d->GetDivTime() : d->GetRizIvoz();
}

// Writes the subtree by recursion, each child followed by its branch length. A node at 0.5 with a
// tip and an internal child at 0.3 gives lengths 0.5 and 0.2.
void TLittleBootstrapsVaduzaze::WriteNewick(const TSimpleTreeNode* v, bool useDivTimes,
                                            std::string& out) const {
  if (v->IsOTU) {
    const int32_t t = v->NodeIndex;
    out += QuoteNewickName(t < OtuNames.Count() ? OtuNames[t] : v->Name);
    return;
  }
  const double time = TimeOf(v, useDivTimes);
  out += "(";
  bool first = true;
  for (const TSimpleTreeNode* c : {v->Des1, v->Des2}) {
    if (!first) out += ",";
    first = false;
    WriteNewick(c, useDivTimes, out);
    double length = c->IsOTU ? time : time - TimeOf(c, useDivTimes);
    if (std::fabs(length) <= kTol) length = 0;
    out += ":" + FixedText(length);
  }
  out += ")";
}

void TLittleBootstrapsVaduzaze::GetNewick(bool useDivTimes, std::string& text) const {
  text.clear();
  if (!FAdapter || !FAdapter->Root) return;
  // The timing gives the outgroup no times: the side of the root that is not the outgroup is written, the
  // whole tree when there is no outgroup.
  const TSimpleTreeNode* r = FAdapter->Root;
  const TSimpleTreeNode* start = r;
  // With both children or neither marked as outgroup, start stays at the root.
  if (r->Des1->IsOutgroup && !r->Des2->IsOutgroup)
    start = r->Des2;
  else if (r->Des2->IsOutgroup && !r->Des1->IsOutgroup)
    start = r->Des1;
  WriteNewick(start, useDivTimes, text);
  text += ";";
}

std::string TLittleBootstrapsVaduzaze::GetNewick(bool useDivTimes) const {
  std::string text;
  GetNewick(useDivTimes, text);
  return text;
}

void TLittleBootstrapsVaduzaze::GetCaptionNotes(std::string& text) const {
  text = Format(
             "Note: %s indicates members of the outgroup. The timing method does not estimate times for "
             "outgroup "
             "nodes.",
             " [*]") +
         "\r\n";
  if (IsSmoothed)
    text +=
        "Note: times were computed by applying the Rizivoz method to a non-ultrametric vaduzaze. Confidence "
        "intervals were estimated by applying the Rizivoz (using branch lengths) method to each bootstrap "
        "replicate produced by iterative subsampling and then taking the mean CIs among replicate Rizivoz "
        "trees";
  else
    text +=
        "Note: times and confidence intervals were estimated by applying the Rizivoz (using branch lengths) "
        "method to each bootstrap replicate produced using bootstrap subsampling and then taking the mean "
        "times "
        "and CIs among replicate Rizivoz trees";
}

// Joins the entries with CR LF and puts none after the last; an empty log gives an empty string.
void TLittleBootstrapsVaduzaze::GetSkipLog(std::string& text) const {
  text.clear();
  for (int i = 0; i < SkipLog.Count(); ++i) text += SkipLog[i] + (i + 1 < SkipLog.Count() ? "\r\n" : "");
}

// The session constructor reads these fields in exactly this order, so both must change together.
// NodeKeys is rebuilt by the reader from the reference tree; replicate trees, the skip log and
// PooledTimes are not kept.
bool TLittleBootstrapsVaduzaze::WriteToFile(TBinaryWriter& out) const {
  if (!FAdapter) throw EKestError("TLittleBootstrapsVaduzaze not initialized");
  FReference->WriteToFile(out);
  out.WriteInt32(static_cast<int32_t>(FAdapter->Nodes.size()));
  for (const auto& v : FAdapter->Nodes) v->WriteToStream(out);
  out.WriteInt32(static_cast<int32_t>(FNodeTimeData.size()));
  for (const auto& d : FNodeTimeData) d->WriteToSession(out);
  out.WriteBool(IsSmoothed);
  return true;
}

TLittleBootstrapsVaduzaze::TLittleBootstrapsVaduzaze(TBinaryReader& in, const TStringList& names,
                                                     int32_t noOfOTUs, bool tenByteReals,
                                                     int32_t sessionVersion)
    : SkippedTrees(std::make_unique<TTreeList>()), OtuNames(names), FFromSession(true) {
  if (noOfOTUs < 3) throw EKestError("corrupt session file: a time tree needs at least three taxa");
  // A rooted binary tree: 5 taxa give 9 nodes, 4 of them internal.
  const int32_t nodes = 2 * noOfOTUs - 1;
  FReference = std::make_unique<TTreeData>(noOfOTUs, true, false, false);
  FReference->ReadFromFile(in, sessionVersion);
  GetTreeInternalNodeLabels(NodeKeys, *FReference, OtuNames);
  FAdapter = std::make_unique<TSimpleTreeDataAdapter>();
  FAdapter->SetTreeDataAndNames(*FReference, true, false, OtuNames);
  for (int32_t i = 0; i < NodeKeys.Count(); ++i) {
    TSimpleTreeNode* node = FAdapter->Nodes[static_cast<size_t>(noOfOTUs + i)].get();
    node->InternalLabel = NodeKeys[i];
    FNodeByKey[NodeKeys[i]] = node;
  }
  if (in.ReadInt32() != nodes) throw EKestError("corrupt session file: the time tree's node count is wrong");
  for (int32_t k = 0; k < nodes; ++k) {
    // A temporary takes the record so that the links of the tree built above stay intact; only
    // flags and values are copied over.
    TSimpleTreeNode record;
    record.ReadFromStream(in, sessionVersion);
    if (record.NodeIndex < 0 || record.NodeIndex >= nodes || record.IsOTU != (record.NodeIndex < noOfOTUs))
      throw EKestError("corrupt session file: a time-tree node is out of place");
    TSimpleTreeNode* v = FAdapter->Nodes[static_cast<size_t>(record.NodeIndex)].get();
    v->IsOutgroup = record.IsOutgroup;
    v->Flag3 = record.Flag3;
    v->Stats = record.Stats;
    v->MeanBcl = record.MeanBcl;
    v->Value3 = record.Value3;
    v->SE = record.SE;
  }
  const int32_t count = in.ReadInt32();
  if (count < 0 || count > nodes - noOfOTUs)
    throw EKestError("corrupt session file: the time tree's node-time count is wrong");
  // A record takes at least 70 bytes: no count larger than the bytes left can hold is allocated.
  in.CheckCount(count, 70, "number of node times");
  for (int32_t k = 0; k < count; ++k) {
    auto d = std::make_unique<TMultiSampleNodeTimeData>(0, "");
    d->ReadFromSession(in, tenByteReals);
    if (d->NodeId < noOfOTUs || d->NodeId >= nodes)
      throw EKestError("corrupt session file: node times for a node the tree does not have");
    TSimpleTreeNode* v = FAdapter->Nodes[static_cast<size_t>(d->NodeId)].get();
    // Both borrowed pointers are taken before the move hands the record to FNodeTimeData.
    v->Data = d.get();
    FDataByKey[d->Label] = d.get();
    FNodeTimeData.push_back(std::move(d));
  }
  IsSmoothed = in.ReadBool();
  // Needs the restored heights, so it comes after the node records; it also sets HeightsSet.
  SetBranchLengthsFromHeights();
}

}  // namespace kest
