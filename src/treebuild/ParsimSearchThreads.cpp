/*
 * Searches for most parsimonious trees over bit-packed state sets and attaches bootstrap support.
 * Prepare sets aside sites that cost the same on every tree, ApplySiteWeights packs the others
 * into 64-bit planes, and ComputeTreeLength recomputes just the nodes whose cached Steps are -1.
 * Searches grow trees leaf by leaf in BoundedAddition or rearrange finished ones in the TryLevel
 * methods; both edit the linked nodes in place and undo a trial that is not kept. TreeList
 * collects results while MinTreeLength holds the best length. Bootstraps repeat the searches on
 * resampled weights and share their counts through TParsimBootstrapState.
 */
#include "treebuild/ParsimSearchThreads.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <new>
#include <thread>

#include "analysis/SiteCoverage.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SystemMemory.h"
#include "shell/MultithreadedCalc.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/DistBootstrapThreads.h"
#include "treebuild/ParsimonyKernels.h"

namespace kest {

namespace {

// A code equal to one of these counts as no observation: Prepare leaves it out of the tally, and
// ApplySiteWeights masks it to the full state set.
constexpr uint32_t kAllBytes = 0xFF;
constexpr uint32_t kAllWords = 0x0FFFFFFF;

bool IsInternal(const TParsimNode* node, int32_t n) {
  return node->Index >= n;
}

void ReplaceChild(TParsimNode* parent, TParsimNode* oldChild, TParsimNode* newChild) {
  if (parent->Des1 == oldChild)
    parent->Des1 = newChild;
  else
    parent->Des2 = newChild;
}

void JoinChildren(TParsimNode* parent, TParsimNode* d1, TParsimNode* d2) {
  parent->Des1 = d1;
  parent->Des2 = d2;
  d1->Anc = parent;
  d2->Anc = parent;
  d1->Sib = d2;
  d2->Sib = d1;
}

// Keeps only the first tree of every topology, in order.
void KeepDistinctTopologies(TTreeList& list) {
  if (list.Count() < 2) return;
  TPartitionList distinct(list.NoOfOTUs(), INT32_MAX, false);
  distinct.AddTreeList(list, true);
  distinct.FillTreeList(list);
  list.SetIsStats(false);
  for (int i = 0; i < list.Count(); ++i) list[i].SetFreq(1.0);
}

}  // namespace

void ResampleSiteWeights(std::vector<int32_t>& weights, int32_t count, int32_t sites, TRandomEngine& engine) {
  weights.assign(static_cast<size_t>(std::max(0, count)), 0);
  if (count <= 0 || sites <= 0) return;
  // Draws as many sites as the whole alignment has but counts just those that fall on the first
  // count of them. With 100 sites and a count of 30, the 100 draws leave a total weight of about
  // 30, varying from replicate to replicate.
  for (int32_t i = 0; i < sites; ++i) {
    const auto k = static_cast<int32_t>(RandomIntBelow(engine, static_cast<uint64_t>(sites)));
    if (k < count) ++weights[static_cast<size_t>(k)];
  }
}

// Steps of -1 means that sets and length must be recomputed. The climb stops at the first ancestor
// already at -1, since everything above a dirty node is dirty too. x itself is set before that
// test, because a spare node is often at -1 already and its new ancestors would otherwise be
// missed.
void MarkDirtyToRoot(TParsimNode* x) {
  x->Steps = -1;
  for (x = x->Anc; x && x->Steps >= 0; x = x->Anc) x->Steps = -1;
}

// Hangs q on the branch above r with the spare internal node x as the join. r must have an
// ancestor, and its parent and sibling are read first because JoinChildren overwrites them. The
// sets of q and r stay valid, so only x and the nodes above it become dirty.
void InsertNode(TParsimNode* x, TParsimNode* q, TParsimNode* r) {
  TParsimNode* parent = r->Anc;
  TParsimNode* sib = r->Sib;
  ReplaceChild(parent, r, x);
  x->Anc = parent;
  x->Sib = sib;
  if (sib) sib->Sib = x;
  JoinChildren(x, q, r);
  MarkDirtyToRoot(x);
}

// Takes q out together with its parent p, and q's sibling s moves up into p's place, so p must not
// be the root. q and p keep their outdated links, and p is now a spare node: InsertNode(p, q, s)
// brings the same topology back, though q may change its child slot.
void RemoveNode(TParsimNode* q) {
  TParsimNode* p = q->Anc;
  TParsimNode* g = p->Anc;
  TParsimNode* s = q->Sib;
  ReplaceChild(g, p, s);
  s->Anc = g;
  s->Sib = p->Sib;
  if (p->Sib) p->Sib->Sib = s;
  MarkDirtyToRoot(g);
}

// Leaves one processor free, then cuts the count to what the memory share can hold, but not below
// one. With 8 processors, 1000 bytes at 50 percent and 100 bytes per thread, 7 threads would need
// 700, so 500 / 100 = 5 are used. A memPerThread of 0 switches the memory limit off.
int32_t ParsimBootstrapThreadCount(int32_t processors, int64_t availableMemory, int32_t memoryPercent,
                                   int64_t memPerThread) {
  const auto available =
      static_cast<int64_t>(std::trunc(static_cast<double>(availableMemory) * memoryPercent / 100));
  int32_t threads = std::max(1, processors - 1);
  if (memPerThread > 0 && static_cast<int64_t>(threads) * memPerThread > available)
    threads = std::max<int32_t>(1, static_cast<int32_t>(available / memPerThread));
  return threads;
}

// ---------------------------------------------------------------------------------------------------------

TParsimSearchThread::TParsimSearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites,
                                         int32_t bitsPerState)
    : TreeList(treeList), NoOfSites(noOfSites), FSeqs(seqs) {
  BitsPerState = bitsPerState > 8 ? 32 : 8;
  NoOfOTUs = seqs ? static_cast<int32_t>(seqs->size()) : 0;
  if (!TreeList) {
    TreeList = new TTreeList();
    FOwnsTreeList = true;
  }
  LowerBounds.assign(static_cast<size_t>(NoOfOTUs), 0);
  const int32_t nodes = std::max(0, 2 * NoOfOTUs - 1);
  // FNodeStore owns the nodes and keeps node i at place i. Nodes holds the same pointers, but its
  // first n places are permuted to record the order in which leaves are added, so a node wanted by
  // number is taken from FNodeStore.
  for (int32_t i = 0; i < nodes; ++i) {
    auto node = std::make_unique<TParsimNode>();
    node->Index = i;
    Nodes.push_back(node.get());
    FNodeStore.push_back(std::move(node));
  }
}

TParsimSearchThread::~TParsimSearchThread() {
  if (FOwnsTreeList) delete TreeList;
}

void TParsimSearchThread::Prepare() {
  const int32_t n = NoOfOTUs;
  if (n < 4) throw EKestError("A parsimony search needs at least four sequences");
  const uint32_t all = BitsPerState == 8 ? kAllBytes : kAllWords;
  auto code = [&](int32_t t, int32_t s) -> uint32_t {
    const TParsimRow& row = (*FSeqs)[static_cast<size_t>(t)];
    if (BitsPerState == 8)
      return s < static_cast<int32_t>(row.Bytes.size()) ? row.Bytes[static_cast<size_t>(s)] : all;
    return s < static_cast<int32_t>(row.Words.size()) ? row.Words[static_cast<size_t>(s)] : all;
  };
  NoOfInfoSites = 0;
  ConstSteps = 0;
  FLeafCodes.assign(static_cast<size_t>(n), {});
  std::vector<std::pair<uint32_t, int32_t>> tally;
  const uint32_t mask = BitsPerState == 8 ? 0xFu : 0xFFFFFu;
  std::vector<uint32_t> column(static_cast<size_t>(n));
  for (int32_t s = 0; s < NoOfSites; ++s) {
    tally.clear();
    int32_t k = 0;
    bool partial = false;
    for (int32_t t = 0; t < n; ++t) {
      const uint32_t c = code(t, s);
      column[static_cast<size_t>(t)] = c;
      partial = partial || IsPartialCode(c, mask);
      if (c == all) continue;
      ++k;
      auto it = std::find_if(tally.begin(), tally.end(), [c](const auto& e) { return e.first == c; });
      if (it == tally.end())
        tally.emplace_back(c, 1);
      else
        ++it->second;
    }
    // At most one observed code and no partial one means that no tree needs a change here, so the
    // site does not even add to ConstSteps.
    if (tally.size() < 2 && !partial) continue;
    int32_t singles = 0, repeated = 0;
    for (const auto& e : tally) (e.second == 1 ? singles : repeated)++;
    // When every observed code occurs once, one of them can be the ancestral state and is free: A,
    // C, G and one unobserved cost 2 steps, while A, A, A, C cost 1. Two repeated codes, as in A,
    // A, C, C, make the cost depend on the tree, so such a site is always scored.
    if (k == singles) --singles;
    if (repeated < 2) {
      // Counting an ambiguity code as a state of its own misjudges the steps it adds: such a site is scored
      // unless its steps are the same on every tree.
      const int32_t fixed = partial ? FixedSiteSteps(column.data(), n, mask) : singles;
      if (fixed >= 0) {
        ConstSteps += fixed;
        continue;
      }
    }
    ++NoOfInfoSites;
    for (int32_t t = 0; t < n; ++t) FLeafCodes[static_cast<size_t>(t)].push_back(code(t, s));
  }
  FPlanes = BitsPerState == 8 ? 4 : 20;
  FPrepared = true;
  ApplySiteWeights();
}

// Packs the informative sites anew for the current SiteWeights; an empty vector means weight 1 for
// each. It must run after every change of the weights, since leaf planes, word weights and cached
// Steps all depend on them. Sites of weight 0 get no bit, so a replicate has fewer words to score.
void TParsimSearchThread::ApplySiteWeights() {
  const int32_t n = NoOfOTUs;
  const bool weighted = !SiteWeights.empty();
  if (weighted && static_cast<int32_t>(SiteWeights.size()) < NoOfInfoSites)
    throw EKestError("Application Error: fewer site weights than informative sites");
  // Sites of one weight share words, so that a word's cost is its count of changes times one weight.
  std::map<int32_t, std::vector<int32_t>> classes;
  for (int32_t k = 0; k < NoOfInfoSites; ++k) {
    const int32_t w = weighted ? SiteWeights[static_cast<size_t>(k)] : 1;
    if (w > 0) classes[w].push_back(k);
  }
  std::vector<int32_t> siteWord(static_cast<size_t>(NoOfInfoSites), -1),
      siteBit(static_cast<size_t>(NoOfInfoSites), 0);
  FWordWeights.clear();
  // Each weight class opens a fresh word at i = 0. Seventy sites of weight 1 and three of weight 2
  // take three words with the weights 1, 1 and 2.
  for (const auto& [w, sites] : classes)
    for (size_t i = 0; i < sites.size(); ++i) {
      if (i % 64 == 0) FWordWeights.push_back(w);
      siteWord[static_cast<size_t>(sites[i])] = static_cast<int32_t>(FWordWeights.size()) - 1;
      siteBit[static_cast<size_t>(sites[i])] = static_cast<int32_t>(i % 64);
    }
  // With no site of positive weight, one word of weight 0 keeps the pool from being empty, so that
  // the States pointers below have storage.
  if (FWordWeights.empty()) FWordWeights.push_back(0);
  FWords = static_cast<int32_t>(FWordWeights.size());
  FStride = static_cast<size_t>(FWords) * static_cast<size_t>(FPlanes);
  // The pool may move when it is reassigned, so every States pointer is set again. Leaves have
  // fixed sets and 0 steps; internal nodes go to -1 because their sets were just wiped.
  FPlanesPool.assign(FStride * FNodeStore.size(), 0);
  const uint32_t mask = FPlanes == 4 ? 0xFu : 0xFFFFFu;
  for (size_t i = 0; i < FNodeStore.size(); ++i) {
    TParsimNode* node = FNodeStore[i].get();
    node->States = &FPlanesPool[i * FStride];
    node->Steps = static_cast<int32_t>(i) < n ? 0 : -1;
  }
  for (int32_t t = 0; t < n; ++t) {
    uint64_t* d = FNodeStore[static_cast<size_t>(t)]->States;
    // Unused bits hold every state and so never cost a change.
    std::fill(d, d + FStride, ~uint64_t{0});
    for (int32_t k = 0; k < NoOfInfoSites; ++k) {
      const int32_t w = siteWord[static_cast<size_t>(k)];
      if (w < 0) continue;
      // A code without any state bit is read as full ambiguity, since an empty set would force a
      // change against any neighbour.
      uint32_t c = FLeafCodes[static_cast<size_t>(t)][static_cast<size_t>(k)] & mask;
      if (c == 0) c = mask;
      const uint64_t bit = uint64_t{1} << siteBit[static_cast<size_t>(k)];
      // A node's planes lie one after another, so word w of state s is at s * FWords + w: with
      // three words, state 2 and word 1 give element 7. The site's bit is cleared in the planes of
      // the states its code lacks.
      for (int32_t s = 0; s < FPlanes; ++s)
        if (!(c & (1u << s))) d[static_cast<size_t>(s) * FWords + w] &= ~bit;
    }
  }
  FKernels = &GetParsimKernels(FPlanes);
}

// Runs the Fitch pass from the leaves up and stops at nodes whose Steps are still known, so after
// one InsertNode it costs the path to the root and not the whole tree. The kernel combines the two
// children's sets, hence both recursive calls come first.
int32_t TParsimSearchThread::ComputeSubtreeSteps(TParsimNode* node) {
  if (node->Steps >= 0) return node->Steps;
  const int32_t n = NoOfOTUs;
  int64_t steps = 0;
  if (IsInternal(node->Des1, n)) steps += ComputeSubtreeSteps(node->Des1);
  if (IsInternal(node->Des2, n)) steps += ComputeSubtreeSteps(node->Des2);
  steps +=
      FKernels->FitchSets(node->States, node->Des1->States, node->Des2->States, FWords, FWordWeights.data());
  node->Steps = static_cast<int32_t>(steps);
  return node->Steps;
}

int32_t TParsimSearchThread::ComputeTreeLength() {
  return ComputeSubtreeSteps(Root());
}

int32_t TParsimSearchThread::GetNoOfTrees() {
  return TreeList ? TreeList->Count() : 0;
}

int32_t TParsimSearchThread::GetReportedTreeLength() const {
  // The uninformative sites' steps belong to every tree, also when the informative ones need none.
  return MinTreeLength + ConstSteps;
}

void TParsimSearchThread::DoOnProgress() {
  if (ProgressDlg) {
    ProgressDlg->UpdateRunStatusInfo("Trees Examined", IntToStr(TreesExamined));
    ProgressDlg->UpdateRunStatusInfo("Parsimony Trees", IntToStr(GetNoOfTrees()));
    ProgressDlg->UpdateRunStatusInfo("Tree Length", IntToStr(GetReportedTreeLength()));
  }
  TTreeSearchThread::DoOnProgress();
}

// The root joins the leaf at place 0 with the first internal node, which joins places 1 and 2.
// Setting all internal Steps to -1 discards what an earlier search left; the internal nodes not
// linked here serve as spares while leaves are added.
void TParsimSearchThread::MakeThreeTaxonTree() {
  const int32_t n = NoOfOTUs;
  TParsimNode* root = Root();
  TParsimNode* first = Nodes[static_cast<size_t>(n)];
  for (int32_t i = n; i < 2 * n - 1; ++i) Nodes[static_cast<size_t>(i)]->Steps = -1;
  root->Anc = nullptr;
  root->Sib = nullptr;
  JoinChildren(root, Nodes[0], first);
  JoinChildren(first, Nodes[1], Nodes[2]);
}

// Lists the 2p-3 branches of the unrooted tree on the first p leaves, each named by the node below
// it. Place 0 is left out because it and its sibling under the root share one unrooted branch,
// already listed for the sibling. For p = 3 these are leaves 1 and 2 and the first internal node.
void TParsimSearchThread::PartialTreeBranches(int32_t p, std::vector<TParsimNode*>& out) const {
  out.clear();
  for (int32_t i = 1; i < p; ++i) out.push_back(Nodes[static_cast<size_t>(i)]);
  for (int32_t i = NoOfOTUs; i <= NoOfOTUs + p - 3; ++i) out.push_back(Nodes[static_cast<size_t>(i)]);
}

// Reorders the leaves so that the search starts from three distant ones: the pair that differs at
// the most informative sites, then the leaf with the largest summed distance to both. Ties keep
// the first found. Codes are looked up by Index because Nodes may already be permuted.
void TParsimSearchThread::ChooseFirstThree() {
  const int32_t n = NoOfOTUs;
  auto codes = [&](int32_t pos) -> const std::vector<uint32_t>& {
    return FLeafCodes[static_cast<size_t>(Nodes[static_cast<size_t>(pos)]->Index)];
  };
  auto dist = [&](int32_t i, int32_t j) {
    int32_t d = 0;
    const auto& a = codes(i);
    const auto& b = codes(j);
    for (int32_t s = 0; s < NoOfInfoSites; ++s) d += a[static_cast<size_t>(s)] != b[static_cast<size_t>(s)];
    return d;
  };
  int32_t bi = 0, bj = 1, best = 0;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j) {
      const int32_t d = dist(i, j);
      if (d > best) {
        best = d;
        bi = i;
        bj = j;
      }
    }
  TParsimNode* nj = Nodes[static_cast<size_t>(bj)];
  std::swap(Nodes[0], Nodes[static_cast<size_t>(bi)]);
  // The first swap may have moved member j.
  const auto pos = std::find(Nodes.begin(), Nodes.begin() + n, nj) - Nodes.begin();
  std::swap(Nodes[1], Nodes[static_cast<size_t>(pos)]);
  int32_t bk = 2, bestSum = 0;
  for (int32_t k = 2; k < n; ++k) {
    const int32_t sum = dist(k, 0) + dist(k, 1);
    if (sum > bestSum) {
      bestSum = sum;
      bk = k;
    }
  }
  std::swap(Nodes[2], Nodes[static_cast<size_t>(bk)]);
}

// For each place i, adds up by weight the distinct states that first appear after it. Codes A, A,
// C, G in leaf order give running counts 1, 1, 2, 3 and bounds 2, 2, 1, 0. The result holds for
// the current order of Nodes and the current weights, so it must be computed after the leaves are
// ordered.
void TParsimSearchThread::ComputeLowerBounds() {
  const int32_t n = NoOfOTUs;
  const uint32_t all = BitsPerState == 8 ? kAllBytes : kAllWords;
  const uint32_t mask = BitsPerState == 8 ? 0xFu : 0xFFFFFu;
  std::vector<int64_t> c(static_cast<size_t>(n), 0);
  std::vector<uint32_t> seen;
  for (int32_t s = 0; s < NoOfInfoSites; ++s) {
    const int32_t w = SiteWeights.empty() ? 1 : SiteWeights[static_cast<size_t>(s)];
    if (w == 0) continue;
    // A state set of several states may take any of them for free, so a site holding one bounds nothing:
    // counting it as a state of its own could prune a most parsimonious tree.
    bool ambiguous = false;
    for (int32_t t = 0; t < n && !ambiguous; ++t) {
      const uint32_t code = FLeafCodes[static_cast<size_t>(t)][static_cast<size_t>(s)];
      const uint32_t bits = code & mask;
      ambiguous = code != all && (bits == 0 || (bits & (bits - 1)) != 0);
    }
    if (ambiguous) continue;
    seen.clear();
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t code =
          FLeafCodes[static_cast<size_t>(Nodes[static_cast<size_t>(i)]->Index)][static_cast<size_t>(s)];
      if (code != all && std::find(seen.begin(), seen.end(), code) == seen.end()) seen.push_back(code);
      c[static_cast<size_t>(i)] += static_cast<int64_t>(seen.size()) * w;
    }
  }
  for (int32_t i = 0; i < n; ++i)
    LowerBounds[static_cast<size_t>(i)] =
        static_cast<int32_t>(c[static_cast<size_t>(n - 1)] - c[static_cast<size_t>(i)]);
}

// Tries the leaf on each branch through the spare node x; the strict comparison keeps the earliest
// of several equal ones. The tree is left without the leaf, so the caller still has to insert it.
TParsimNode* TParsimSearchThread::ShortestPlacement(TParsimNode* x, TParsimNode* leaf,
                                                    const std::vector<TParsimNode*>& branches) {
  TParsimNode* best = branches.front();
  int64_t shortest = INT64_MAX;
  for (TParsimNode* b : branches) {
    InsertNode(x, leaf, b);
    const int64_t len = ComputeTreeLength();
    RemoveNode(leaf);
    if (len < shortest) {
      shortest = len;
      best = b;
    }
  }
  return best;
}

// Starts from the three-taxon tree and adds one leaf per round, testing each remaining leaf on
// each branch and moving the winner to place p, so that Nodes ends up in the order of addition. A
// leaf is judged by its shortest placement: with largest the greatest minimum wins, otherwise the
// smallest. Equal minima are decided by the greater second, then third, shortest length.
int32_t TParsimSearchThread::StepwiseAddition(bool largest, bool recordStages) {
  const int32_t n = NoOfOTUs;
  const int32_t start = n * NoOfInfoSites;
  const int64_t big = std::max<int64_t>(start, INT32_MAX / 2);
  std::vector<TParsimNode*> branches;
  for (int32_t p = 3; p < n; ++p) {
    PartialTreeBranches(p, branches);
    TParsimNode* x = Nodes[static_cast<size_t>(n + p - 2)];
    int32_t chosen = p;
    TParsimNode* chosenBranch = branches.front();
    int64_t c1 = largest ? 0 : start, c2 = c1, c3 = c1;
    int64_t stageMin = big;
    for (int32_t cand = p; cand < n; ++cand) {
      TParsimNode* leaf = Nodes[static_cast<size_t>(cand)];
      int64_t m1 = big, m2 = big, m3 = big;
      TParsimNode* branch = branches.front();
      for (TParsimNode* b : branches) {
        InsertNode(x, leaf, b);
        const int64_t len = ComputeTreeLength();
        RemoveNode(leaf);
        // Keeps the three shortest lengths in order, and <= lets the last of several equal
        // branches win. Lengths 12, 10, 11, 10 end as m1 = 10, m2 = 10, m3 = 11 with the fourth
        // branch chosen.
        if (len <= m1) {
          m3 = m2;
          m2 = m1;
          m1 = len;
          branch = b;
        } else if (len <= m2) {
          m3 = m2;
          m2 = len;
        } else if (len < m3) {
          m3 = len;
        }
      }
      stageMin = std::min(stageMin, m1);
      bool better;
      if (largest)
        better = m1 > c1 || (m1 == c1 && (m2 > c2 || (m2 == c2 && m3 > c3)));
      else
        better = m1 < c1 || (m1 == c1 && (m2 > c2 || (m2 == c2 && m3 > c3)));
      if (better) {
        c1 = m1;
        c2 = m2;
        c3 = m3;
        chosen = cand;
        chosenBranch = branch;
      }
    }
    if (recordStages) OnStageMinimum(p, static_cast<int32_t>(std::min<int64_t>(stageMin, INT32_MAX)));
    if (chosen == p && c1 == (largest ? 0 : start)) {
      // No candidate beat the starting values: the first one goes on its first shortest branch.
      chosenBranch = ShortestPlacement(x, Nodes[static_cast<size_t>(p)], branches);
    }
    std::swap(Nodes[static_cast<size_t>(p)], Nodes[static_cast<size_t>(chosen)]);
    InsertNode(x, Nodes[static_cast<size_t>(p)], chosenBranch);
  }
  return ComputeTreeLength();
}

int32_t TParsimSearchThread::BuildStepwiseTree() {
  return StepwiseAddition(false, false);
}

// Places leaf d on each of the 2d-3 branches of the partial tree and goes deeper while GrowFurther
// allows it. Places 1 to d-1 come first, then the internal nodes: for d = 4 and n = 10 these are
// leaves 1 to 3 and nodes 10 and 11. Every exit leaves the tree as it was on entry, which the
// caller's own loop depends on.
void TParsimSearchThread::BoundedAddition(int32_t d) {
  const int32_t n = NoOfOTUs;
  ++CallCount;
  if (CallCount % 10000 == 0) OnProgress(RunningPercent());
  TParsimNode* x = Nodes[static_cast<size_t>(n + d - 2)];
  TParsimNode* leaf = Nodes[static_cast<size_t>(d)];
  const int32_t branches = 2 * d - 3;
  for (int32_t b = 0; b < branches; ++b) {
    TParsimNode* br =
        b < d - 1 ? Nodes[static_cast<size_t>(b + 1)] : Nodes[static_cast<size_t>(n + b - (d - 1))];
    InsertNode(x, leaf, br);
    const int32_t len = ComputeTreeLength();
    if (d == n - 1) {
      if (len < MinTreeLength) {
        OnShorterTree(len);
        SetNewBestTree();
      } else if (len == MinTreeLength) {
        AddEqualTree();
      }
      ++TreesExamined;
    } else if (GrowFurther(d, len)) {
      BoundedAddition(d + 1);
    }
    RemoveNode(leaf);
    // Places 3, 4 and 5 offer 3 * 5 * 7 = 105 combinations, so each one finished is 1/105 of the
    // progress. Combinations cut off earlier are not counted, and the figure then stays below 100
    // until the search reports its end.
    if (d == 5) {
      ++FDepth5Counter;
      OnProgress(FDepth5Counter * 100 / 105);
    }
    if (StopRequested()) return;
  }
}

// Reads the nodes by number, so the leaf order in Nodes does not matter. The stored value comes
// from MinTreeLength, which must already equal this tree's length.
std::unique_ptr<TTreeData> TParsimSearchThread::CurrentTree() const {
  const int32_t n = NoOfOTUs;
  auto tree = std::make_unique<TTreeData>(n, false, false, false);
  for (int32_t i = 0; i < n - 1; ++i) {
    const TParsimNode* node = FNodeStore[static_cast<size_t>(n + i)].get();
    tree->SetNode(i, node->Des1->Index, node->Des2->Index);
  }
  tree->SetFreq(1.0);
  tree->SetValue(GetReportedTreeLength());
  return tree;
}

// Takes the length from the root's cached Steps, so ComputeTreeLength must have run on this very
// tree. MinTreeLength is set before CurrentTree, which writes it into the stored tree.
void TParsimSearchThread::SetNewBestTree() {
  MinTreeLength = Root()->Steps;
  TreeList->DeleteAll();
  TreeList->AddMPTree(CurrentTree());
  OnProgress(ProgressPercent);
}

void TParsimSearchThread::AddEqualTree() {
  if (MaxNoOfTrees > 0 && TreeList->Count() >= MaxNoOfTrees) return;
  TreeList->AddMPTree(CurrentTree());
  OnProgress(ProgressPercent);
}

// Makes a stored tree the working one and puts the leaves in Nodes back into number order. at()
// throws on a child number outside the store. The internal nodes are all set dirty because their
// sets belong to another tree.
void TParsimSearchThread::LoadTree(const TTreeData& tree) {
  const int32_t n = NoOfOTUs;
  if (tree.NoOfOTUs() != n) throw EKestError("Application Error: a starting tree of another number of taxa");
  for (int32_t i = 0; i < n; ++i) Nodes[static_cast<size_t>(i)] = FNodeStore[static_cast<size_t>(i)].get();
  Root()->Anc = nullptr;
  Root()->Sib = nullptr;
  for (int32_t i = 0; i < n - 1; ++i) {
    TParsimNode* node = FNodeStore[static_cast<size_t>(n + i)].get();
    const TNodeInfo pair = tree.GetNode(i);
    JoinChildren(node, FNodeStore.at(static_cast<size_t>(pair.des1)).get(),
                 FNodeStore.at(static_cast<size_t>(pair.des2)).get());
    node->Steps = -1;
  }
}

// Runs step: a lack of memory is noted (false), any other failure noted and raised again as an EKestError.
template <class TStep>
bool TParsimSearchThread::Guarded(TStep&& step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc& e) {
    ExceptionName = "EOutOfMemory";
    ExceptionMessage = e.what();
    return false;
  } catch (const std::exception& e) {
    ExceptionName = "HandledException";
    ExceptionMessage = "Already taken care of.";
    throw EKestError(e.what());
  }
}

void TParsimSearchThread::Execute() {
  if (!Guarded([this] {
        if (!FPrepared) Prepare();
      }))
    return;
  TTreeSearchThread::Execute();
  if (!DoSiteCoverage || !AnalysisInfo() || !Success() || IsCancelled()) return;
  Guarded([this] { ComputeSiteCoverage(AnalysisInfo()); });
}

// ---------------------------------------------------------------------------------------------------------

TBranchBoundSearchThread::TBranchBoundSearchThread(TTreeList* treeList, const TParsimRows* seqs,
                                                   int32_t noOfSites, int32_t bitsPerState)
    : TParsimSearchThread(treeList, seqs, noOfSites, bitsPerState) {}

// Just the resulting leaf order is used; the tree itself is replaced afterwards. Adding the leaf
// whose best placement is longest makes partial trees grow long early, so the bounds cut sooner.
void TBranchBoundSearchThread::OrderTaxaMaxMini() {
  StepwiseAddition(true, false);
}

// The stepwise tree gives the first limit in MinTreeLength and is kept as a result. Then the
// leaves are reordered, the bounds computed for that order and the three-taxon tree rebuilt,
// because BoundedAddition(3) expects places 0 to 2 joined and the other nodes spare.
void TBranchBoundSearchThread::Search() {
  if (!Prepared()) Prepare();
  TreesExamined = 0;
  TreeList->DeleteAll();
  ChooseFirstThree();
  MakeThreeTaxonTree();
  MinTreeLength = BuildStepwiseTree();
  AddEqualTree();
  OnProgress(0);
  MakeThreeTaxonTree();
  OrderTaxaMaxMini();
  ComputeLowerBounds();
  MakeThreeTaxonTree();
  FDepth5Counter = 0;
  BoundedAddition(3);
  // The exhaustive stage meets the stepwise tree again when it is most parsimonious.
  if (!StopRequested()) KeepDistinctTopologies(*TreeList);
  OnProgress(100);
}

// ---------------------------------------------------------------------------------------------------------

TCNISearchThread::TCNISearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites,
                                   int32_t bitsPerState, int32_t searchLevel)
    : TParsimSearchThread(treeList, seqs, noOfSites, bitsPerState), MaxTopologicalDistance(2 * searchLevel) {}

TCNISearchThread::~TCNISearchThread() = default;

bool TCNISearchThread::Evaluate() {
  const int32_t len = ComputeTreeLength();
  ++TreesExamined;
  if (len == MinTreeLength) {
    AddEqualTree();
  } else if (len < MinTreeLength) {
    SetNewBestTree();
    return true;
  }
  return false;
}

namespace {

// Puts unit q back through spare node x on each branch of where in turn and runs next with it in place;
// as soon as next finds a shorter tree it stays and the answer is true, otherwise q is detached again.
template <class TNext>
bool TryPlaces(TParsimNode* x, TParsimNode* q, std::initializer_list<TParsimNode*> where, TNext&& next) {
  for (TParsimNode* z : where) {
    InsertNode(x, q, z);
    if (next()) return true;
    RemoveNode(q);
  }
  return false;
}

}  // namespace

// Rearranges the four parts around the branch above p. Detaching C frees a, and C goes onto A and
// B in turn; with its old place next to p these are the three possible arrangements. A p that
// hangs on the root is skipped because RemoveNode needs an ancestor of a.
bool TCNISearchThread::TryLevel1(TParsimNode* p) {
  TParsimNode* a = p->Anc;
  if (!a || !a->Anc) return false;
  TParsimNode *A = p->Des1, *B = p->Des2, *C = p->Sib;
  const auto eval = [this] { return Evaluate(); };
  RemoveNode(C);
  if (TryPlaces(a, C, {A, B}, eval)) return true;
  InsertNode(a, C, p);
  return false;
}

// In the moves below a unit is detached with RemoveNode and put back through a spare node with InsertNode;
// every placement returns at once when an arrangement beats the best length, leaving it in place.
bool TCNISearchThread::TryLevel2(TParsimNode* p) {
  const int32_t n = NoOfOTUs;
  TParsimNode* a = p->Anc;
  if (!a || !a->Anc) return false;
  TParsimNode *A = p->Des1, *B = p->Des2, *C = p->Sib;
  TParsimNode* g = a->Anc;
  const auto eval = [this] { return Evaluate(); };
  // Removing B1 frees B and lifts B2 to be p's child, so removing B2 then frees p; that is why B1
  // can return through p and B2 through B. InsertNode(p, B1, A) and InsertNode(B, B2, B1) rebuild
  // the starting shape.
  if (IsInternal(A, n) && IsInternal(B, n)) {
    TParsimNode *B1 = B->Des1, *B2 = B->Des2, *A1 = A->Des1, *A2 = A->Des2;
    RemoveNode(B1);
    RemoveNode(B2);
    if (TryPlaces(p, B1, {A1, A2}, [&] { return TryPlaces(B, B2, {A1, A2, A, p}, eval); })) return true;
    InsertNode(p, B1, A);
    if (TryPlaces(B, B2, {A1, A2}, eval)) return true;
    InsertNode(B, B2, B1);
  }
  if (!g->Anc) return false;
  TParsimNode* D = a->Sib;
  TParsimNode* h = g->Anc;
  // C and D move here, freeing a and then g, so g needs an ancestor. D may also go above C or a,
  // since both are back in the tree by then.
  RemoveNode(C);
  RemoveNode(D);
  if (TryPlaces(a, C, {A, B}, [&] { return TryPlaces(g, D, {A, B, C, a}, eval); })) return true;
  InsertNode(a, C, p);
  if (TryPlaces(g, D, {A, B}, eval)) return true;
  InsertNode(g, D, a);
  if (h->Anc) {
    TParsimNode* E = g->Sib;
    RemoveNode(C);
    RemoveNode(E);
    if (TryPlaces(a, C, {A, B}, [&] { return TryPlaces(h, E, {p, D}, eval); })) return true;
    InsertNode(a, C, p);
    InsertNode(h, E, g);
  }
  if (IsInternal(D, n)) {
    TParsimNode *D1 = D->Des1, *D2 = D->Des2;
    // p has taken a's place under g, so removing it frees g. p then moves as a whole onto one half
    // of D while C goes onto one of p's children.
    RemoveNode(C);
    RemoveNode(p);
    if (TryPlaces(g, p, {D1, D2}, [&] { return TryPlaces(a, C, {A, B}, eval); })) return true;
    InsertNode(g, p, D);
    InsertNode(a, C, p);
  }
  return false;
}

// Combines three regrafts where TryLevel2 combines two. Each block puts its units back before the
// next one starts, so the pointers read at the top stay correct. Every node used as a join was
// freed by one of the removals, and it can serve as a place for another unit only once it is back
// in the tree.
bool TCNISearchThread::TryLevel3(TParsimNode* p) {
  const int32_t n = NoOfOTUs;
  TParsimNode* a = p->Anc;
  if (!a || !a->Anc) return false;
  TParsimNode *A = p->Des1, *B = p->Des2, *C = p->Sib;
  TParsimNode* g = a->Anc;
  TParsimNode* D = a->Sib;
  TParsimNode* h = g->Anc;
  const auto eval = [this] { return Evaluate(); };
  if (h && h->Anc) {
    TParsimNode* E = g->Sib;
    RemoveNode(E);
    RemoveNode(D);
    RemoveNode(C);
    // E has 2 places, D then 5 and C 7, up to 70 trees; the second pass, with E on the branch
    // above p, adds up to 4.
    if (TryPlaces(h, E, {A, B}, [&] {
          return TryPlaces(g, D, {A, B, p, E, h}, [&] {
            return TryPlaces(a, C, {A, B, p, E, h, D, g}, eval);
          });
        }))
      return true;
    InsertNode(h, E, p);
    if (TryPlaces(g, D, {A, B}, [&] { return TryPlaces(a, C, {E, h}, eval); })) return true;
    InsertNode(g, D, p);
    InsertNode(a, C, p);
  }
  if (h && IsInternal(D, n)) {
    TParsimNode *D1 = D->Des1, *D2 = D->Des2;
    RemoveNode(D1);
    RemoveNode(D2);
    RemoveNode(C);
    const auto placeC = [&] { return TryPlaces(a, C, {A, B, p, g, D1, D2, D}, eval); };
    if (TryPlaces(g, D1, {A, B}, [&] { return TryPlaces(D, D2, {A, B, p, g}, placeC); })) return true;
    InsertNode(g, D1, p);
    if (TryPlaces(D, D2, {A, B}, placeC)) return true;
    // The failed pass has already detached C and D2, so D1 above p is the one unit still attached;
    // taking it off frees g again.
    RemoveNode(D1);
    // D2 goes back onto D1 wherever D1 stands, and C tries both.
    if (TryPlaces(g, D1, {A, B}, [&] {
          return TryPlaces(D, D2, {D1}, [&] { return TryPlaces(a, C, {D1, D2}, eval); });
        }))
      return true;
    InsertNode(g, D1, p);
    InsertNode(D, D2, D1);
    InsertNode(a, C, p);
  }
  if (IsInternal(A, n) && IsInternal(B, n)) {
    TParsimNode *B1 = B->Des1, *B2 = B->Des2, *A1 = A->Des1, *A2 = A->Des2;
    RemoveNode(C);
    RemoveNode(B1);
    RemoveNode(B2);
    // C, B1 and B2 have 2, 5 and 6 places, up to 60 trees. The two passes after it leave C on A
    // and split B1 and B2: one goes on A1 or A2, the other on C or a.
    if (TryPlaces(a, C, {A1, A2}, [&] {
          return TryPlaces(p, B1, {A1, A2, A, C, a}, [&] {
            return TryPlaces(B, B2, {A1, A2, A, C, a, p}, eval);
          });
        }))
      return true;
    InsertNode(a, C, A);
    if (TryPlaces(p, B1, {A1, A2}, [&] { return TryPlaces(B, B2, {C, a}, eval); })) return true;
    if (TryPlaces(p, B1, {C, a}, [&] { return TryPlaces(B, B2, {A1, A2}, eval); })) return true;
    InsertNode(p, B1, A);
    InsertNode(B, B2, B1);
  }
  return false;
}

// Takes the trees already in TreeList as starting points and moves them away, since TreeList then
// collects the best trees of each start. A longer starting tree is still rearranged, but its trees
// are stored only if they reach MinTreeLength. Partitions gathers the topologies over all starts.
void TCNISearchThread::Search() {
  if (!Prepared()) Prepare();
  const int32_t n = NoOfOTUs;
  TreesExamined = 0;
  Partitions = std::make_unique<TPartitionList>(n, 1000, false);
  InitialTrees = std::make_unique<TTreeList>();
  while (TreeList->Count() > 0) InitialTrees->Add(TreeList->ExtractTree(0));
  const int32_t count = InitialTrees->Count();
  for (int32_t i = 0; i < count; ++i) {
    LoadTree((*InitialTrees)[i]);
    const int32_t len = ComputeTreeLength();
    if (i == 0) {
      MinTreeLength = len;
      AddEqualTree();
    } else if (len < MinTreeLength) {
      SetNewBestTree();
    } else if (len == MinTreeLength) {
      AddEqualTree();
    }
    ++TreesExamined;
    bool improved = true;
    while (improved) {
      improved = false;
      for (int32_t k = n; k <= 2 * n - 3; ++k) {
        TParsimNode* p = Nodes[static_cast<size_t>(k)];
        bool better = false;
        // The limit is twice the search level, so level 1 runs TryLevel1 alone and level 3 all
        // three. A wider set of moves is tried only when the narrower ones found nothing shorter.
        if (MaxTopologicalDistance >= 2) better = TryLevel1(p);
        if (!better && MaxTopologicalDistance >= 4) better = TryLevel2(p);
        if (!better && MaxTopologicalDistance >= 6) better = TryLevel3(p);
        if (better) {
          // What was gathered so far is longer than the new best tree. The shorter arrangement is
          // still in place, and the scan restarts at the first internal node because
          // neighbourhoods have changed.
          Partitions->Clear();
          improved = true;
          break;
        }
        if (StopRequested()) break;
        // Each start gets an equal share: n = 13, k = 18, i = 1 and two starts give (0.5 + 1) / 2,
        // or 75 percent. Prepare demands n >= 4, so n - 3 is not 0.
        OnProgress(static_cast<int32_t>((static_cast<double>(k - n) / (n - 3) + i) / count * 100));
      }
    }
    if (StopRequested()) break;
    if (TreeList->Count() > 0) {
      Partitions->AddTreeList(*TreeList, true);
      TreeList->DeleteAll();
    }
  }
  if (Partitions->GetNoOfTrees() > 0) Partitions->FillTreeList(*TreeList);
  TreeList->SetIsStats(false);
  for (int32_t i = 0; i < TreeList->Count(); ++i) (*TreeList)[i].SetFreq(1.0);
  InitialTrees.reset();
  Partitions.reset();
}

// ---------------------------------------------------------------------------------------------------------

TMiniMini_CNISearchThread::TMiniMini_CNISearchThread(TTreeList* treeList, const TParsimRows* seqs,
                                                     int32_t noOfSites, int32_t bitsPerState,
                                                     int32_t searchLevel, int32_t searchFactor)
    : TCNISearchThread(treeList, seqs, noOfSites, bitsPerState, searchLevel), SearchFactor(searchFactor) {}

int32_t TMiniMini_CNISearchThread::GetNoOfTrees() {
  if (Partitions) return Partitions->GetNoOfTrees();
  return TParsimSearchThread::GetNoOfTrees();
}

// A partial tree at this place may exceed the stepwise minimum by SearchFactor. The 64-bit sum and
// the clamp keep a large factor from overflowing.
void TMiniMini_CNISearchThread::OnStageMinimum(int32_t position, int32_t length) {
  const int64_t bound = static_cast<int64_t>(length) + SearchFactor;
  DepthBounds[static_cast<size_t>(position)] =
      static_cast<int32_t>(std::clamp<int64_t>(bound, INT32_MIN, INT32_MAX));
}

// Lowers each depth limit to what leaves room for the steps in LowerBounds; a limit never rises
// here. With MinTreeLength 120 and a lower bound of 15 the cap is 105, so a limit of 103 stays and
// one of 110 becomes 105.
void TMiniMini_CNISearchThread::UpdateDepthBounds() {
  for (int32_t p = 3; p < NoOfOTUs; ++p)
    DepthBounds[static_cast<size_t>(p)] =
        std::min(DepthBounds[static_cast<size_t>(p)], MinTreeLength - LowerBounds[static_cast<size_t>(p)]);
}

void TMiniMini_CNISearchThread::Search() {
  if (!Prepared()) Prepare();
  // StepwiseAddition writes into this through OnStageMinimum, so it needs its size first. The leaf
  // order it produces is kept for BoundedAddition, because the limits belong to places in that
  // order.
  DepthBounds.assign(static_cast<size_t>(NoOfOTUs), 0);
  TreesExamined = 0;
  TreeList->DeleteAll();
  ChooseFirstThree();
  MakeThreeTaxonTree();
  MinTreeLength = StepwiseAddition(false, true);
  ComputeLowerBounds();
  UpdateDepthBounds();
  AddEqualTree();
  OnProgress(0);
  MakeThreeTaxonTree();
  FDepth5Counter = 0;
  BoundedAddition(3);
  OnProgress(100);
  DepthBounds.clear();
  if (MaxTopologicalDistance > 0)
    TCNISearchThread::Search();
  else if (!StopRequested())
    KeepDistinctTopologies(*TreeList);
}

void TMiniMini_CNISearchThread::OnShorterTree(int32_t length) {
  MinTreeLength = length;
  UpdateDepthBounds();
}

// ---------------------------------------------------------------------------------------------------------

TRBA_CNISearchThread::TRBA_CNISearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites,
                                           int32_t bitsPerState, int32_t searchLevel, int32_t noOfRBAReps)
    : TCNISearchThread(treeList, seqs, noOfSites, bitsPerState, searchLevel), NoOfRBAReps(noOfRBAReps) {}

int32_t TRBA_CNISearchThread::GetNoOfTrees() {
  return Partitions ? Partitions->GetNoOfTrees() : 0;
}

int32_t TRBA_CNISearchThread::BuildRandomAdditionTree() {
  const int32_t n = NoOfOTUs;
  for (int32_t v = n - 1; v >= 1; --v) {
    const auto r = static_cast<int32_t>(RandomIntBelow(RandomGenerator, static_cast<uint64_t>(v + 1)));
    std::swap(Nodes[static_cast<size_t>(v)], Nodes[static_cast<size_t>(r)]);
  }
  MakeThreeTaxonTree();
  std::vector<TParsimNode*> branches;
  for (int32_t p = 3; p < n; ++p) {
    PartialTreeBranches(p, branches);
    TParsimNode* x = Nodes[static_cast<size_t>(n + p - 2)];
    TParsimNode* leaf = Nodes[static_cast<size_t>(p)];
    InsertNode(x, leaf, ShortestPlacement(x, leaf, branches));
  }
  return ComputeTreeLength();
}

// Keeps the best of the random-addition trees and hands it to the rearrangement search as its one
// start. With no repetitions the list stays empty and the method returns early.
void TRBA_CNISearchThread::Search() {
  if (!Prepared()) Prepare();
  TreeList->DeleteAll();
  TreesExamined = 0;
  int32_t best = 0;
  for (int32_t i = 0; i < NoOfRBAReps; ++i) {
    CurrentRep = i;
    const int32_t len = BuildRandomAdditionTree();
    // Only a strictly shorter tree replaces the kept one; the bound follows the kept tree.
    if (TreeList->Count() == 0 || len < best) {
      best = len;
      MinTreeLength = len;
      if (TreeList->Count() == 0)
        AddEqualTree();
      else
        SetNewBestTree();
    }
    TreesExamined = i + 1;
  }
  if (TreeList->Count() == 0) return;
  MinTreeLength = best;
  KeepDistinctTopologies(*TreeList);
  if (MaxTopologicalDistance > 0) TCNISearchThread::Search();
}

// ---------------------------------------------------------------------------------------------------------

int32_t TParsimBootstrapState::GetNextReplicate(bool stop) {
  // Numbers run from 1 to NoOfBootReps, and each is given out once because the counter moves under
  // the lock. A stopping caller gets -1 but still uses up a number.
  std::lock_guard<std::mutex> lock(FLock);
  ++FCounter;
  if (FCounter <= NoOfBootReps && !stop) return FCounter;
  return -1;
}

void TParsimBootstrapState::AddReplicateTrees(TTreeList& trees) {
  std::lock_guard<std::mutex> lock(FLock);
  if (trees.Count() > 0) {
    // The trees of one replicate share a total frequency of 1, so one with many ties weighs no
    // more than one with a single tree. An empty replicate adds no split but still counts as
    // finished.
    trees.SetTotalFrequency(1.0);
    if (BootPartitions) BootPartitions->AddTreeList(trees, false);
  }
  ++FFinished;
}

void TParsimBootstrapState::Reset() {
  std::lock_guard<std::mutex> lock(FLock);
  FCounter = 0;
  FFinished = 0;
}

void TParsimBootstrapState::WriteSupport(TTreeList& results) {
  const int32_t reps = std::min(FFinished.load(), NoOfBootReps);
  if (BootPartitions && reps > 0) {
    BootPartitions->BuildPartitionFrequencyList(reps, 0.5);
    BootPartitions->SortTopologiesByFreq();
  }
  results.SetIsStats(true);
  for (int32_t k = 0; k < results.Count(); ++k) {
    TTreeData& tree = results[k];
    const int32_t n = tree.NoOfOTUs();
    // The n - 2 entries belong to nodes n to 2n-3; for five taxa, entries 0 to 2 go to nodes 5 to
    // 7. They stay 0 when no replicate was finished.
    std::vector<double> support(static_cast<size_t>(std::max(0, n - 2)), 0.0);
    if (BootPartitions && reps > 0) BootPartitions->GetBranchFrequencies(NodeArrayOf(tree), &support);
    tree.SetIsStats(true);
    for (int32_t i = n; i <= 2 * n - 3; ++i) tree.SetStats(i, support[static_cast<size_t>(i - n)]);
  }
}

namespace {

// Replicate r's weights and random stream depend on the master seed and r only, so any number of workers
// gives the same replicates. False when the replicate drew no informative site.
template <class TThread>
bool PrepareReplicate(TThread& t, TParsimBootstrapState& boot, int32_t r) {
  // The weights are drawn first, and the next number of the same stream seeds the search's own
  // generator, so random additions repeat along with the replicate.
  TRandomEngine stream(ReplicateSeed(boot.MasterSeed, r));
  ResampleSiteWeights(t.SiteWeights, t.NoOfInfoSites, t.NoOfSites, stream);
  t.RandomGenerator.seed(stream());
  t.ApplySiteWeights();
  return std::any_of(t.SiteWeights.begin(), t.SiteWeights.end(), [](int32_t w) { return w > 0; });
}

template <class TThread>
void ReplicateLoop(TThread& t, TParsimBootstrapState& boot, const std::function<void()>& onReplicate) {
  while (true) {
    const int32_t r = boot.GetNextReplicate(t.StopRequested());
    if (r < 0) break;
    if (onReplicate) onReplicate();
    if (!PrepareReplicate(t, boot, r)) {
      // Every tree would tie: the replicate counts and supports no split.
      t.TreeList->DeleteAll();
      boot.AddReplicateTrees(*t.TreeList);
      continue;
    }
    t.SearchOneReplicate();
    // An interrupted replicate is incomplete and never counts.
    if (t.StopRequested()) break;
    boot.AddReplicateTrees(*t.TreeList);
    t.TreeList->DeleteAll();
  }
  t.SiteWeights.clear();
  t.ApplySiteWeights();
}

// Moves every tree of from to the end of to.
void MoveTrees(TTreeList& from, TTreeList& to) {
  while (from.Count() > 0) to.Add(from.ExtractTree(0));
}

void ShowReplicateProgress(TRuntimeProgress* dlg, const TParsimBootstrapState& boot) {
  if (!dlg || boot.NoOfBootReps <= 0) return;
  const int32_t k = std::min(boot.ReplicatesFinished(), boot.NoOfBootReps);
  dlg->UpdatePercentProgress(static_cast<int32_t>(std::trunc(100.0 * k / boot.NoOfBootReps)));
  dlg->UpdateRunStatusInfo("Bootstrap Rep #", Format("%d of %d", k, boot.NoOfBootReps));
  dlg->Refresh();
}

uint64_t ClockSeed() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

template <class TSearch>
void TParsimBootstrapWorker<TSearch>::Search() {
  ReplicateLoop(*this, *Boot, nullptr);
  Done = true;
}

// Done is set on both ways out, so an exception does not leave the worker looking busy; the
// exception itself travels on.
template <class TSearch>
void TParsimBootstrapWorker<TSearch>::Execute() {
  Done = false;
  try {
    TSearch::Execute();
  } catch (...) {
    Done = true;
    throw;
  }
  Done = true;
}

template class TParsimBootstrapWorker<TBranchBoundSearchThread>;
template class TParsimBootstrapWorker<TMiniMini_CNISearchThread>;

namespace {

// The threaded bootstraps: the real data first, then the replicates on this thread and its workers; the
// workers are joined and the support written also when this thread's own loop fails.
template <class TParent, class TChild>
void RunThreadedBootstrap(TParent& parent, std::vector<std::unique_ptr<TChild>>& children,
                          const std::function<std::unique_ptr<TChild>()>& makeChild) {
  if (!parent.Prepared()) parent.Prepare();
  children.clear();
  for (int32_t i = 1; i < parent.NoOfThreads; ++i) {
    auto child = makeChild();
    child->ThreadIndex = i;
    child->ParentThread = &parent;
    child->Boot = &parent.State;
    // Workers keep as many equal trees per replicate as the analysis does.
    child->MaxNoOfTrees = parent.MaxNoOfTrees;
    children.push_back(std::move(child));
  }
  parent.ThreadIndex = 0;
  parent.ParentThread = &parent;
  parent.Boot = &parent.State;
  parent.SearchOneReplicate();
  if (parent.StopRequested()) return;
  parent.ShowProgress = false;
  // The search on the real data is over before any worker starts. Its trees are moved out of
  // TreeList because the replicate loop empties that list.
  TTreeList results;
  MoveTrees(*parent.TreeList, results);
  parent.State.Reset();
  const bool multithreaded = parent.NoOfThreads > 1;
  // The cleanup sits in a destructor so that it runs on every way out from here on, exceptions
  // included. finish is declared after results and so is destroyed before it, which keeps the
  // reference usable. Workers are joined before WriteSupport, so no replicate is added while
  // support is computed.
  struct TFinish {
    TParent& P;
    std::vector<std::unique_ptr<TChild>>& Children;
    TTreeList& Results;
    bool Multithreaded;
    ~TFinish() {
      for (auto& child : Children) {
        if (!child->Finished()) child->Terminate();
        child->WaitFor();
      }
      Children.clear();
      if (Multithreaded) SetMultithreadedCalcIsRunning(false);
      // An exception leaving a destructor would end the program, so errors are dropped here.
      try {
        P.ProgressPercent = 99;
        ShowReplicateProgress(P.ProgressDlg, P.State);
        P.TreeList->DeleteAll();
        P.State.WriteSupport(Results);
        while (Results.Count() > 0) P.TreeList->AddMPTree(Results.ExtractTree(0));
        P.TreeList->SetIsStats(true);
        P.SiteWeights.clear();
      } catch (const std::exception&) {
      }
    }
  } finish{parent, children, results, multithreaded};
  if (multithreaded) SetMultithreadedCalcIsRunning(true);
  for (auto& child : children) child->Start();
  TRuntimeProgress* dlg = parent.ProgressDlg;
  TParsimBootstrapState* boot = &parent.State;
  ReplicateLoop(parent, parent.State, [dlg, boot] { ShowReplicateProgress(dlg, *boot); });
  parent.Done = true;
  for (auto& child : children) child->WaitFor();
  for (auto& child : children)
    if (!child->Success()) throw EKestError(child->GetMessagesText());
}

}  // namespace

// The workers reach State and this object through pointers, so they must have ended before the
// members are destroyed.
template <class TWorker>
TParsimThreadedBootstrap<TWorker>::~TParsimThreadedBootstrap() {
  for (auto& child : ChildThreads) {
    child->Terminate();
    child->WaitFor();
  }
}

template <class TWorker>
void TParsimThreadedBootstrap<TWorker>::InitBootstrap(int32_t noOfBootReps, int32_t memoryPercent) {
  this->SetSkipRunStatistics(false);
  this->ShowProgress = true;
  this->DoSiteCoverage = true;
  State.NoOfBootReps = noOfBootReps;
  State.MasterSeed = ClockSeed();
  NoOfThreads = ParsimBootstrapThreadCount(static_cast<int32_t>(std::thread::hardware_concurrency()),
                                           GetAvailablePhysicalMemory(), memoryPercent, MemPerThread);
}

template <class TWorker>
void TParsimThreadedBootstrap<TWorker>::Search() {
  RunThreadedBootstrap<TParsimThreadedBootstrap<TWorker>, TWorker>(*this, ChildThreads, FMakeWorker);
}

template class TParsimThreadedBootstrap<TBranchBoundChildSearchThread>;
template class TParsimThreadedBootstrap<TBootstrapMiniMini_CNIChildSearchThread>;

TBootstrapBranchBoundSearchThread::TBootstrapBranchBoundSearchThread(TTreeList* treeList,
                                                                     const TParsimRows* seqs,
                                                                     int32_t noOfSites, int32_t bitsPerState,
                                                                     int32_t noOfBootReps,
                                                                     int32_t memoryPercent)
    : TParsimThreadedBootstrap(treeList, seqs, noOfSites, bitsPerState) {
  InitBootstrap(noOfBootReps, memoryPercent);
  // The null list makes each worker create and own its result list. The sequences are shared by
  // pointer and must outlive the workers.
  FMakeWorker = [seqs, noOfSites, bitsPerState] {
    return std::make_unique<TBranchBoundChildSearchThread>(nullptr, seqs, noOfSites, bitsPerState);
  };
}

void TBootstrapBranchBoundSearchThread::DoOnProgress() {
  TParsimSearchThread::DoOnProgress();
}

TBootstrapMiniMini_CNISearchThread::TBootstrapMiniMini_CNISearchThread(
    TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites, int32_t bitsPerState,
    int32_t searchLevel, int32_t searchFactor, int32_t noOfBootReps, int32_t memoryPercent)
    : TParsimThreadedBootstrap(treeList, seqs, noOfSites, bitsPerState, searchLevel, searchFactor) {
  InitBootstrap(noOfBootReps, memoryPercent);
  FMakeWorker = [seqs, noOfSites, bitsPerState, searchLevel, searchFactor] {
    return std::make_unique<TBootstrapMiniMini_CNIChildSearchThread>(nullptr, seqs, noOfSites, bitsPerState,
                                                                     searchLevel, searchFactor);
  };
}

// ---------------------------------------------------------------------------------------------------------

TBootstrapRBA_CNISearchThread::TBootstrapRBA_CNISearchThread(TTreeList* treeList, const TParsimRows* seqs,
                                                             int32_t noOfSites, int32_t bitsPerState,
                                                             int32_t searchLevel, int32_t noOfRBAReps,
                                                             int32_t noOfBootReps)
    : TRBA_CNISearchThread(treeList, seqs, noOfSites, bitsPerState, searchLevel, noOfRBAReps) {
  DoSiteCoverage = true;
  State.NoOfBootReps = noOfBootReps;
  State.MasterSeed = ClockSeed();
}

void TBootstrapRBA_CNISearchThread::DoOnProgress() {
  if (!ProgressDlg) return;
  const int32_t reps = State.NoOfBootReps;
  // ProgressPercent holds the number of finished replicates here, so 25 of 200 shows as 12
  // percent.
  ProgressDlg->UpdatePercentProgress(
      reps > 0 ? static_cast<int32_t>(std::trunc(100.0 * ProgressPercent / reps)) : 0);
  ProgressDlg->UpdateRunStatusInfo("Bootstraps Completed",
                                   IntToStr(ProgressPercent) + " / " + IntToStr(reps));
  ProgressDlg->UpdateRunStatusInfo("Trees Examined", IntToStr(TreesExamined));
  ProgressDlg->Refresh();
}

// Runs the real data and then the replicates one after another on this thread. Replicate i uses
// stream i + 1, so none repeats stream 0 of the real data. The original trees wait in results
// because each replicate clears TreeList.
void TBootstrapRBA_CNISearchThread::Search() {
  if (!Prepared()) Prepare();
  ShowProgress = false;
  // The real data's addition orders come from stream 0 of the master seed.
  RandomGenerator.seed(ReplicateSeed(State.MasterSeed, 0));
  TRBA_CNISearchThread::Search();
  if (StopRequested()) return;
  TTreeList results;
  MoveTrees(*TreeList, results);
  State.Reset();
  for (int32_t i = 0; i < State.NoOfBootReps; ++i) {
    TreeList->DeleteAll();
    if (PrepareReplicate(*this, State, i + 1)) {
      TRBA_CNISearchThread::Search();
      // Leaving before AddReplicateTrees keeps an unfinished replicate out of the counts; support
      // from the finished ones is still written below.
      if (StopRequested()) break;
    }
    State.AddReplicateTrees(*TreeList);
    TreeList->DeleteAll();
    ProgressPercent = i + 1;
    if (ProgressDlg) DoOnProgress();
  }
  SiteWeights.clear();
  ApplySiteWeights();
  TreeList->DeleteAll();
  State.WriteSupport(results);
  while (results.Count() > 0) TreeList->AddMPTree(results.ExtractTree(0));
  TreeList->SetIsStats(true);
}

}  // namespace kest
