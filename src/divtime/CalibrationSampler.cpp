/*
 * Turns calibration densities into time bounds by sampling. The constructor maps calibrations to
 * tree nodes and fixes two walk orders. DrawSamples has to run next: it fills the minimum and
 * maximum times of every sample and settles conflicts between nested calibrations, because
 * ComputeDensityTrees reads those values as anchors for its dating runs. The node times found go
 * back into the calibrations, which derive their bounds from them at the end. Random draws are
 * made on the calling thread, while worker threads share the calibrations but date different
 * sample indexes.
 */
#include "divtime/CalibrationSampler.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "divtime/RizIvozComputer.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

// Limit for one ancestor and descendant pair in one pass. The error text in SettleSample spells
// the number out, so the two have to change together.
constexpr int32_t kRedraws = 1000;

}  // namespace

// The n leaves are numbered first, then the n - 1 internal nodes, so GetNode(k) describes node n +
// k. With 4 leaves there are 7 slots and GetNode(0) is node 4. The root keeps parent -1, which
// ends the upward walk in SettleSample.
TCalibrationDensitySampler::TCalibrationDensitySampler(TCalibrations& ACalibrations, const TTreeData& ATree,
                                                       const TStringList& ATaxaNames, bool AUseBLens)
    : Tree(&ATree), Calibrations(ACalibrations), TaxaNames(ATaxaNames), UseBLens(AUseBLens) {
  const int32_t n = ATree.NoOfOTUs();
  FAt.assign(static_cast<size_t>(2 * n - 1), nullptr);
  FParent.assign(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t k = 0; k < n - 1; ++k)
    for (int32_t d : {ATree.GetNode(k).des1, ATree.GetNode(k).des2}) FParent[static_cast<size_t>(d)] = n + k;
  for (int i = 0; i < Calibrations.Count(); ++i) {
    TCalibrationTime* c = Calibrations.GetCalibration(i);
    const int32_t k = c->GetTreeNodeId();
    if (k < 0 || k >= 2 * n - 1)
      throw EKestError(Format("The calibration %s refers to node %d, which is not in the tree",
                              c->GetCalibrationName(), k));
    FAt[static_cast<size_t>(k)] = c;
  }
  // Depth first from the root, the child pushed last visited first.
  auto walk = [&](bool firstChildFirst, std::vector<int32_t>& out) {
    std::vector<int32_t> stack{ATree.FindRoot()};
    while (!stack.empty()) {
      const int32_t v = stack.back();
      stack.pop_back();
      out.push_back(v);
      if (v < n) continue;
      const TNodeInfo p = ATree.GetNode(v - n);
      stack.push_back(firstChildFirst ? p.des2 : p.des1);
      stack.push_back(firstChildFirst ? p.des1 : p.des2);
    }
  };
  // With root 6 over 4 and 5, where 4 holds leaves 0, 1 and 5 holds 2, 3, this gives 6, 4, 0, 1,
  // 5, 2, 3; the reversed second walk gives 0, 1, 4, 2, 3, 5, 6.
  walk(true, FPreOrder);
  // Node, second child's subtree, first child's, reversed: first child's subtree, second's, the node.
  walk(false, FPostOrder);
  std::reverse(FPostOrder.begin(), FPostOrder.end());
}

// Works on sample j in up to two passes. The first goes upwards and redraws ancestors whose
// maximum lies below a descendant's minimum. The second runs when some pair used up its redraws,
// and goes downwards redrawing descendants instead.
void TCalibrationDensitySampler::SettleSample(int32_t j) {
  const int32_t n = Tree->NoOfOTUs();
  IsConsistent = true;
  for (int32_t v : FPostOrder) {
    const TCalibrationTime* p = FAt[static_cast<size_t>(v)];
    if (!p) continue;
    // Every calibrated ancestor is compared, not just the nearest. If the descendant's minimum is
    // 12 and the ancestor's maximum is 9, the ancestor is redrawn until its maximum reaches 12 or
    // the limit is met.
    for (int32_t a = FParent[static_cast<size_t>(v)]; a >= 0; a = FParent[static_cast<size_t>(a)]) {
      TCalibrationTime* q = FAt[static_cast<size_t>(a)];
      if (!q || !(q->GetSampledMaxTime(j) < p->GetSampledMinTime(j))) continue;
      for (int r = 0; r < kRedraws && q->GetSampledMaxTime(j) < p->GetSampledMinTime(j); ++r)
        q->DrawSample(j, FEngine);
      if (q->GetSampledMaxTime(j) < p->GetSampledMinTime(j)) IsConsistent = false;
    }
  }
  if (IsConsistent) return;
  // The calibrated descendants of v: its children, then those below the first child, then the second.
  std::function<void(int32_t, std::vector<int32_t>&)> collect = [&](int32_t v, std::vector<int32_t>& out) {
    if (v < n) return;
    const TNodeInfo p = Tree->GetNode(v - n);
    for (int32_t d : {p.des1, p.des2})
      if (FAt[static_cast<size_t>(d)]) out.push_back(d);
    collect(p.des1, out);
    collect(p.des2, out);
  };
  // An ancestor comes before its descendants here, so a calibration has had its last redraw when
  // its own turn as ancestor arrives.
  for (int32_t v : FPreOrder) {
    const TCalibrationTime* a = FAt[static_cast<size_t>(v)];
    if (!a) continue;
    std::vector<int32_t> below;
    collect(v, below);
    for (int32_t d : below) {
      TCalibrationTime* c = FAt[static_cast<size_t>(d)];
      for (int r = 0; r < kRedraws && c->GetSampledMinTime(j) > a->GetSampledMaxTime(j); ++r)
        c->DrawSample(j, FEngine);
      if (c->GetSampledMinTime(j) > a->GetSampledMaxTime(j))
        throw EKestError(Format(
            "calibration sampling failed because after 1000 attempts, the max time for ancestral node %d is "
            "less than the min time for descendant node %d",
            v, d));
    }
  }
}

// Seeding here makes a repeated call start from the same random sequence. The loop order and the
// late settling are part of the result: another order would hand the engine's numbers to different
// draws and change the samples of a given seed.
bool TCalibrationDensitySampler::DrawSamples() {
  FEngine.seed(Seed);
  for (int32_t j = 0; j < NumSamples; ++j)
    for (int i = 0; i < Calibrations.Count(); ++i) Calibrations.GetCalibration(i)->DrawSample(j, FEngine);
  for (int32_t j = 0; j < NumSamples; ++j) SettleSample(j);
  return true;
}

// Runs on several workers at once, so it writes to the calibrations at index i alone. Bounds come
// from the active calibrations, while the resulting time is stored for all of them.
void TCalibrationDensitySampler::DateSample(int32_t i, Extended MaxRateRatio,
                                            std::vector<TCalibrationTime*>& active,
                                            TRizIvozTreeNodeArray& nodes) {
  const int32_t n = Tree->NoOfOTUs();
  TArrayOfExt minTimes(static_cast<size_t>(2 * n - 1), 0.0), maxTimes(static_cast<size_t>(2 * n - 1), 0.0);
  for (const TCalibrationTime* c : active) {
    const int32_t k = UseBLens ? c->RizIvozNodeId : c->GetTreeNodeId();
    if (k < 0 || k >= 2 * n - 1)
      throw EKestError(Format("The calibration %s refers to node %d, which is not in the tree",
                              c->GetCalibrationName(), k));
    minTimes[static_cast<size_t>(k)] = c->GetSampledMinTime(i);
    maxTimes[static_cast<size_t>(k)] = c->GetSampledMaxTime(i);
  }
  // A fresh computer each sample, on the node objects of the worker's last one.
  TRizIvozComputer computer;
  computer.Nodes = std::move(nodes);
  computer.IsDeduRoda = UseBLens;
  if (!computer.AnchorRizIvozBLens(*Tree, minTimes, MaxRateRatio, maxTimes))
    throw EKestError("Rizivoz computation failed for calibration sample " + IntToStr(i) + ": " +
                     computer.Log.Text());
  for (int c = 0; c < Calibrations.Count(); ++c) {
    TCalibrationTime* cal = Calibrations.GetCalibration(c);
    cal->SetSampledTime(i, computer.GetDivTime(cal->GetTreeNodeId()));
  }
  nodes = std::move(computer.Nodes);
}

void TCalibrationDensitySampler::ComputeDensityTrees(const TTreeData& ATree, Extended MaxRateRatio) {
  Tree = &ATree;
  const int32_t n = ATree.NoOfOTUs();
  std::vector<TCalibrationTime*> active;
  for (int i = 0; i < Calibrations.Count(); ++i) {
    TCalibrationTime* c = Calibrations.GetCalibration(i);
    // DateSample looks nodes up by this number when UseBLens is set, so it has to be filled in
    // before the first sample runs.
    if (UseBLens) c->RizIvozNodeId = c->GetTreeNodeId();
    if (c->IsValid && c->IsSelected) active.push_back(c);
  }
  const int32_t workers = std::max(1, NumThreads);
  auto report = [&](int32_t sample) {
    // The product is taken in 64 bits so that a large sample count cannot overflow. With 10000
    // samples, sample 2500 gives 25, and the last report, at 9900, gives 99.
    Percent = static_cast<int32_t>(static_cast<int64_t>(sample) * 100 / NumSamples);
    if (ProgressProc) ProgressProc(Percent, "Status", StatusText);
  };
  if (workers == 1) {
    TRizIvozTreeNodeArray nodes;
    for (int32_t i = 0; i < NumSamples; ++i) {
      if (i % 100 == 0) report(i);
      DateSample(i, MaxRateRatio, active, nodes);
    }
  } else {
    // Workers take the next sample as they get free; this thread tells the progress at every hundredth
    // sample done, so the reports come in the same order on any number of workers.
    std::atomic<int32_t> next{0};
    std::mutex lock;
    std::condition_variable changed;
    int32_t done = 0;
    std::exception_ptr failure;
    std::vector<std::thread> pool;
    for (int32_t w = 0; w < workers; ++w)
      pool.emplace_back([&] {
        TRizIvozTreeNodeArray nodes;
        for (int32_t i; (i = next.fetch_add(1)) < NumSamples;) {
          std::exception_ptr error;
          // An exception leaving a thread function would end the program, so it is stored and
          // rethrown by the calling thread after the join.
          try {
            DateSample(i, MaxRateRatio, active, nodes);
          } catch (...) {
            error = std::current_exception();
          }
          std::lock_guard<std::mutex> guard(lock);
          ++done;
          if (error && !failure) failure = error;
          if (failure) next = NumSamples;
          changed.notify_one();
        }
      });
    for (int32_t k = 0; k < NumSamples; k += 100) {
      std::unique_lock<std::mutex> guard(lock);
      // A failed run may not reach k finished samples, so waiting on the count alone could last
      // forever.
      changed.wait(guard, [&] { return done >= k || failure; });
      if (failure) break;
      guard.unlock();
      report(k);
    }
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
  }
  for (int i = 0; i < Calibrations.Count(); ++i)
    Calibrations.GetCalibration(i)->UpdateDensityBoundsFromSamples();
}

}  // namespace kest
