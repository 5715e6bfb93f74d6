/*
 * Computes parsimony statistics by holding one site at a time in shared member arrays and running
 * set passes over a fixed tree. The tree, the rows, the data type and NoOfSites have to be set
 * first; SetSite then loads the tip codes, DownPass counts changes from tips to root, and UpPass
 * derives the final state sets. The averaging goes on from there: it steps through combinations of
 * candidate states and averages the changes per branch over the cheapest ones.
 */
#include "treebuild/ComputeParsimInfo.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/UIServices.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

int32_t Bits(uint32_t x) {
  return __builtin_popcount(x);
}

// The Fitch step on bit sets: the shared states if there are some, otherwise the union. 0001 and
// 0011 give 0001; 0001 and 0010 give 0011.
uint32_t Fitch(uint32_t a, uint32_t b) {
  const uint32_t x = a & b;
  return x ? x : a | b;
}

// A please-wait window around blocking work on the GUI thread; none elsewhere.
class TIndicesWait {
 public:
  explicit TIndicesWait(const std::string& action) {
    if (!UI().IsGuiThread()) return;
    FWait = std::make_unique<TPleaseWait>();
    FWait->SetCaption("Parsimony Analysis");
    FWait->SetAction(action);
    FWait->SetPercentDone(0);
    FWait->Show();
  }
  ~TIndicesWait() {
    if (FWait) FWait->Hide();
  }
  void Percent(int32_t p) {
    if (FWait) FWait->SetPercentDone(p);
  }

 private:
  std::unique_ptr<TPleaseWait> FWait;
};

}  // namespace

std::string ParsimIndexText(double value, int32_t digits) {
  if (!std::isfinite(value)) return "n/a";
  return FloatToStrF(value, ffFixed, 15, digits);
}

// Lays the tree out by index: tips first, then internal nodes, with the root taken to be the last.
// Four taxa give tips 0 to 3, internal nodes 4 to 6 and root 6. The per-site arrays are sized
// here, so this precedes any work on a site.
void TComputeParsimInfo::SetTreeData(const TTreeData& tree) {
  const int32_t n = tree.NoOfOTUs();
  FNoOfOTUs = n;
  FRoot = 2 * n - 2;
  const size_t nodes = static_cast<size_t>(2 * n - 1);
  FNodePairs.assign(nodes, {-1, -1});
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeInfo node = tree.GetNode(k);
    FNodePairs[static_cast<size_t>(n + k)] = {node.des1, node.des2};
  }
  FBLens.clear();
  if (tree.isBLen())
    for (int32_t v = 0; v <= 2 * n - 2; ++v) FBLens.push_back(v < 2 * n - 2 ? tree.GetBLen(v) : 0.0);
  FSiteStates.assign(static_cast<size_t>(n), 0);
  FDownSets.assign(nodes, 0);
  FUpSets.assign(nodes, 0);
  FFinalSets.assign(nodes, 0);
  FPostOrder.clear();
  // An explicit stack instead of recursion. An internal node goes back beneath its children with
  // its flag set and is listed when it surfaces again, after both subtrees.
  std::vector<std::pair<int32_t, bool>> stack{{FRoot, false}};
  while (!stack.empty()) {
    auto [v, expanded] = stack.back();
    stack.pop_back();
    const auto [d1, d2] = FNodePairs[static_cast<size_t>(v)];
    if (d1 >= 0 && !expanded) {
      stack.push_back({v, true});
      stack.push_back({d2, false});
      stack.push_back({d1, false});
      continue;
    }
    FPostOrder.push_back(v);
  }
}

void TComputeParsimInfo::SetSeqs(TParsimRows rows) {
  FSeqs = std::move(rows);
}

void TComputeParsimInfo::SetIsNucData(bool nuc) {
  FIsNucData = nuc;
  FNoOfStates = nuc ? 4 : 20;
}

uint32_t TComputeParsimInfo::AllStates() const {
  if (FNoOfStates == 4) return 0xFF;
  if (FNoOfStates == 20) return 0x0FFFFFFF;
  throw EKestError("Unanticipated number of states");
}

void TComputeParsimInfo::SetSite(int32_t site) {
  CurrentSite = site;
  uint32_t all = 0, common = ~0u;
  for (int32_t t = 0; t < FNoOfOTUs; ++t) {
    const auto& row = FSeqs.at(static_cast<size_t>(t));
    const auto k = static_cast<size_t>(site);
    const uint32_t code = FNoOfStates == 4 ? row.Bytes.at(k) : row.Words.at(k);
    FSiteStates[static_cast<size_t>(t)] = code;
    all |= code;
    common &= code;
  }
  // One bit in the union means that the tips agree on a single state. The intersection can exceed
  // the number of states only if every tip holds a wider code: 0xFF in all nucleotide rows leaves
  // 8 bits, more than 4, so the site has no data.
  FIsConstantSite = Bits(all) == 1;
  FHasData = Bits(common) <= FNoOfStates;
  FChangeCount = 0;
}

// Visits children before parents. A node whose children share no state takes the union and costs
// one change: ((A,C),A) gives {A,C}, then {A}, one change in all. The count is only added to, so
// each call needs a fresh SetSite.
void TComputeParsimInfo::DownPass() {
  for (const int32_t v : FPostOrder) {
    const auto [d1, d2] = FNodePairs[static_cast<size_t>(v)];
    if (d1 < 0) {
      FDownSets[static_cast<size_t>(v)] = FFinalSets[static_cast<size_t>(v)] =
          FSiteStates[static_cast<size_t>(v)];
      continue;
    }
    const uint32_t a = FDownSets[static_cast<size_t>(d1)], b = FDownSets[static_cast<size_t>(d2)];
    if (a & b) {
      FDownSets[static_cast<size_t>(v)] = a & b;
    } else {
      FDownSets[static_cast<size_t>(v)] = a | b;
      ++FChangeCount;
    }
  }
}

// Walks the order of DownPass backwards, so that a node's up set exists before its children need
// it. Each child gets the Fitch step of its parent's up set and its sibling's down set, so
// DownPass must have run for the same site.
void TComputeParsimInfo::UpPass() {
  FUpSets[static_cast<size_t>(FRoot)] = FDownSets[static_cast<size_t>(FRoot)];
  for (auto it = FPostOrder.rbegin(); it != FPostOrder.rend(); ++it) {
    const int32_t v = *it;
    const auto [c1, c2] = FNodePairs[static_cast<size_t>(v)];
    if (c1 < 0) {
      FFinalSets[static_cast<size_t>(v)] = FSiteStates[static_cast<size_t>(v)];
      continue;
    }
    const uint32_t e = FUpSets[static_cast<size_t>(v)];
    const uint32_t f = FDownSets[static_cast<size_t>(c1)], g = FDownSets[static_cast<size_t>(c2)];
    FUpSets[static_cast<size_t>(c1)] = Fitch(e, g);
    FUpSets[static_cast<size_t>(c2)] = Fitch(e, f);
    // States found in all three sets win, then those found in two, then the union. With e=0001,
    // f=0010 and g=0011 no state is in all three, but each of the two is in a pair, giving 0011.
    uint32_t final = e & f & g;
    if (!final) final = (e & (f | g)) | (f & g);
    if (!final) final = e | f | g;
    FFinalSets[static_cast<size_t>(v)] = final;
  }
}

int32_t TComputeParsimInfo::SiteTreeLength(int32_t site) {
  SetSite(site);
  if (!FHasData) return -1;
  if (FIsConstantSite) return 0;
  DownPass();
  return static_cast<int32_t>(FChangeCount);
}

int32_t TComputeParsimInfo::ComputeTreeLength() {
  TIndicesWait wait("Computing tree length...");
  int64_t total = 0;
  const int32_t k = NoOfSites / 100;
  for (int32_t i = 0; i < NoOfSites; ++i) {
    const int32_t len = SiteTreeLength(i);
    if (len > 0) total += len;
    if (k > 0 && i % k == 0) wait.Percent(i / k);
  }
  return static_cast<int32_t>(total);
}

// A site is informative when at least two states occur in two or more tips each: A A C C
// qualifies, A A C G does not. Ambiguous codes are not counted.
bool TComputeParsimInfo::IsInformativeSite() const {
  std::vector<int32_t> counts(static_cast<size_t>(FNoOfStates), 0);
  for (const uint32_t code : FSiteStates)
    if (Bits(code) == 1) {
      const int32_t state = __builtin_ctz(code);
      if (state < FNoOfStates) ++counts[static_cast<size_t>(state)];
    }
  int32_t shared = 0;
  for (const int32_t c : counts) shared += c >= 2;
  return shared >= 2;
}

bool TComputeParsimInfo::SiteIndexInfo(int32_t site, int64_t& s, int64_t& g, int64_t& m) {
  SetSite(site);
  s = g = m = 0;
  if (FHasData && !FIsConstantSite) {
    const uint32_t all = AllStates();
    // Ambiguous tips are widened to the full code, so they cannot add changes. This alters the
    // loaded site, but IsInformativeSite can still follow because it counts single-state codes
    // only.
    for (uint32_t& code : FSiteStates)
      if (Bits(code) > 1) code = all;
    DownPass();
    s = FChangeCount;
  }
  if (s <= 0) return false;
  std::vector<int64_t> counts(static_cast<size_t>(FNoOfStates), 0);
  int64_t singles = 0;
  for (const uint32_t code : FSiteStates)
    if (Bits(code) == 1 && __builtin_ctz(code) < FNoOfStates) {
      ++counts[static_cast<size_t>(__builtin_ctz(code))];
      ++singles;
    }
  // The fewest possible steps, m, are the distinct states less one; the most, g, are the
  // single-state tips without those of the commonest state. Tips A A C C G give g = 5 - 2 = 3 and
  // m = 3 - 1 = 2.
  int64_t distinct = 0;
  g = std::numeric_limits<int64_t>::max();
  for (const int64_t c : counts) {
    if (c == 0) continue;
    ++distinct;
    g = std::min(g, singles - c);
  }
  if (distinct == 0) g = 0;
  m = distinct > 1 ? distinct - 1 : 0;
  return true;
}

TParsimTreeIndices TComputeParsimInfo::ComputeTreeIndices() {
  TIndicesWait wait("Computing tree indices...");
  int64_t S = 0, G = 0, M = 0, iS = 0, iG = 0, iM = 0;
  const int32_t k = NoOfSites / 100;
  for (int32_t i = 0; i < NoOfSites; ++i) {
    int64_t s, g, m;
    if (!SiteIndexInfo(i, s, g, m)) continue;
    S += s;
    G += g;
    M += m;
    if (!IsInformativeSite()) continue;
    iS += s;
    iG += g;
    iM += m;
    if (k > 0 && i % k == 0) wait.Percent(i / k);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TParsimTreeIndices r;
  // With M=2, S=4 and G=6, CI is 2/4 = 0.5, RI is (6-4)/(6-2) = 0.5 and RC is 0.25. Without steps
  // CI is NaN and carries over into RC, whereas RI falls back to 0.
  r.CI = S > 0 ? static_cast<double>(M) / static_cast<double>(S) : nan;
  r.RI = G - M > 0 ? static_cast<double>(G - S) / static_cast<double>(G - M) : 0.0;
  r.RC = r.RI * r.CI;
  r.InfoCI = iS > 0 ? static_cast<double>(iM) / static_cast<double>(iS) : nan;
  r.InfoRI = iG - iM > 0 ? static_cast<double>(iG - iS) / static_cast<double>(iG - iM) : 0.0;
  r.InfoRC = r.InfoRI * r.InfoCI;
  return r;
}

void TComputeParsimInfo::ComputeSiteAncStates(int32_t site, std::vector<uint32_t>& dest) {
  SetSite(site);
  dest.assign(static_cast<size_t>(2 * FNoOfOTUs - 1), 0);
  if (!FHasData) return;
  if (FIsConstantSite) {
    std::fill(dest.begin(), dest.end(), FSiteStates[0]);
    return;
  }
  DownPass();
  UpPass();
  dest = FFinalSets;
}

// Turns final sets into lists of single states: bits 0101 yield the entries 0001 and 0100. A node
// with the full code or no usable state gets the single entry 0, a wildcard that is never counted
// as a change. Each list thus has an entry, which the indexing by FChoiceIndex needs.
void TComputeParsimInfo::BuildCandidates() {
  const uint32_t all = FNoOfStates == 4 ? 0xFF : FNoOfStates == 20 ? 0x0FFFFFFF : 0;
  if (!all) throw EKestError("Unable to handle the number of states");
  for (int32_t v = 0; v < FRoot; ++v) {
    auto& list = FCandidateStates[static_cast<size_t>(v)];
    list.clear();
    const uint32_t set = FFinalSets[static_cast<size_t>(v)];
    const uint32_t states = set & (FNoOfStates == 4 ? 0xFu : 0xFFFFFu);
    if (set == all || states == 0) {
      list.push_back(0);
      continue;
    }
    for (int32_t s = 0; s < FNoOfStates; ++s)
      if (states & (1u << s)) list.push_back(1u << s);
  }
}

void TComputeParsimInfo::ScorePath(int32_t v) {
  const auto [a, b] = FNodePairs[static_cast<size_t>(v)];
  if (a < 0) return;
  const uint32_t sv =
      FCandidateStates[static_cast<size_t>(v)][static_cast<size_t>(FChoiceIndex[static_cast<size_t>(v)])];
  bool changed[2] = {false, false};
  const int32_t kids[2] = {a, b};
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t c = kids[i];
    const uint32_t sc =
        FCandidateStates[static_cast<size_t>(c)][static_cast<size_t>(FChoiceIndex[static_cast<size_t>(c)])];
    if (sv && sc && sv != sc) {
      ++FPathChanges;
      changed[i] = true;
    }
  }
  // The count can only grow, so a path already worse than the best is abandoned. Its branch counts
  // stay incomplete, but EnumerateSite does not add paths above the minimum.
  if (FPathCounted && FPathChanges > FMinPathChanges) return;
  for (int32_t i = 0; i < 2; ++i)
    if (changed[i]) ++FPathBranchChanges[static_cast<size_t>(kids[i])];
  ++FCallCounter;
  ScorePath(a);
  ScorePath(b);
}

bool TComputeParsimInfo::NextPath() {
  // Node 0 takes part too: an ambiguous first taxon has more than one candidate.
  for (int32_t v = FRoot - 1; v >= 0; --v) {
    auto& choice = FChoiceIndex[static_cast<size_t>(v)];
    if (choice + 1 < static_cast<int32_t>(FCandidateStates[static_cast<size_t>(v)].size())) {
      ++choice;
      return true;
    }
    choice = 0;
  }
  return false;
}

bool TComputeParsimInfo::EnumerateSite(TAvgBranchLengthsControl& control) {
  FEquivocalPathsFound = 0;
  FMinPathChanges = 0;
  FPathCounted = false;
  int64_t explored = 0;
  int64_t interval = 1000;
  auto mark = std::chrono::steady_clock::now();
  std::fill(FSiteBranchChanges.begin(), FSiteBranchChanges.end(), 0);
  std::fill(FChoiceIndex.begin(), FChoiceIndex.end(), 0);
  FCallCounter = 0;
  const auto [r1, r2] = FNodePairs[static_cast<size_t>(FRoot)];
  while (true) {
    std::fill(FPathBranchChanges.begin(), FPathBranchChanges.end(), 0);
    FPathChanges = 0;
    const uint32_t s1 =
        FCandidateStates[static_cast<size_t>(r1)][static_cast<size_t>(FChoiceIndex[static_cast<size_t>(r1)])];
    const uint32_t s2 =
        FCandidateStates[static_cast<size_t>(r2)][static_cast<size_t>(FChoiceIndex[static_cast<size_t>(r2)])];
    // The root's two branches are one branch of the unrooted tree, so a change between its
    // children is booked once, on the first of them.
    if (s1 && s2 && s1 != s2) {
      ++FPathChanges;
      ++FPathBranchChanges[static_cast<size_t>(r1)];
    }
    ScorePath(r1);
    ScorePath(r2);
    // A cheaper path makes the earlier ones obsolete, so sums and count start again. Path costs 3,
    // 2, 2 leave a count of 2 and the last two paths in the sums. The first path always enters, so
    // the caller's divisor is at least 1.
    if (!FPathCounted || FPathChanges < FMinPathChanges) {
      std::fill(FSiteBranchChanges.begin(), FSiteBranchChanges.end(), 0);
      FMinPathChanges = FPathChanges;
      FEquivocalPathsFound = 0;
      FPathCounted = true;
    }
    if (FPathChanges <= FMinPathChanges) {
      for (size_t v = 0; v < FSiteBranchChanges.size(); ++v) FSiteBranchChanges[v] += FPathBranchChanges[v];
      ++FEquivocalPathsFound;
    }
    ++explored;
    if (explored % interval == 0) {
      const auto now = std::chrono::steady_clock::now();
      if (std::chrono::duration_cast<std::chrono::milliseconds>(now - mark).count() > interval) {
        control.SetStatus("Paths Explored(current site)", Format("%.3e", static_cast<double>(explored)));
        control.SetStatus("Equivocal Paths Found(current site)",
                          Format("%.3e", static_cast<double>(FEquivocalPathsFound)));
        if (explored > 100000) interval = std::min<int64_t>(interval * 2, 5000);
        mark = now;
      }
    }
    // The counter restarts, so the limit applies anew after each prompt. Answer 3 takes the paths
    // examined so far as the site's result; with AskAgain off the limit is not tested.
    if (AskAgain && explored >= MaxPathsPerSite) {
      control.SetStatus("Paths Explored(current site)", Format("%.3e", static_cast<double>(explored)));
      explored = 0;
      int64_t paths = MaxPathsPerSite;
      bool askAgain = AskAgain;
      const int32_t answer = control.AskPathLimit(paths, askAgain);
      if (answer == 1 || answer == 3) {
        MaxPathsPerSite = paths;
        control.SetStatus("Max Paths to Explore(per site)",
                          Format("%.3e", static_cast<double>(MaxPathsPerSite)));
        AskAgain = askAgain;
        if (answer == 3) return true;
      }
    }
    if (!NextPath()) return true;
    // Polled at multiples of 1000 paths to keep the check cheap. A confirmed stop returns false,
    // and the caller leaves the unfinished site out.
    if (explored % 1000 == 0 && control.StopRequested()) {
      if (control.Confirm("Do you want to abort calculation of average branch lengths?")) {
        FCallCounter = -1;
        return false;
      }
      control.ClearStopRequest();
    }
  }
}

void TComputeParsimInfo::ComputeAverageBranchLengths(std::vector<double>& dest,
                                                     TAvgBranchLengthsControl& control) {
  const int32_t n = FNoOfOTUs;
  const size_t nodes = static_cast<size_t>(2 * n - 1);
  control.SetStatus("Status", "Computing average branch lengths");
  control.SetPercent(0);
  control.SetStatus("Current Site ", "1");
  dest.assign(static_cast<size_t>(2 * n - 2), 0.0);
  FChoiceIndex.assign(nodes, 0);
  FPathBranchChanges.assign(nodes, 0);
  FSiteBranchChanges.assign(nodes, 0);
  FAvgBranchLengths.assign(nodes, 0.0);
  FCandidateStates.assign(nodes, {});
  MaxPathsPerSite = InitialMaxPathsPerSite;
  control.SetStatus("Max Paths to Explore(per site)", Format("%.3e", static_cast<double>(MaxPathsPerSite)));
  control.SetStatus("Paths Explored(current site)", "0");
  control.SetStatus("Equivocal Paths Found(current site)", "0");
  int32_t finished = NoOfSites;
  for (int32_t j = 0; j < NoOfSites; ++j) {
    if (control.StopRequested()) {
      if (control.Confirm("Do you want to cancel calculation of average branch lengths?")) {
        finished = j;
        break;
      }
      control.ClearStopRequest();
    }
    control.SetStatus("Current Site ", Format("%.0n", static_cast<double>(j + 1)));
    SetSite(j);
    if (!FHasData || FIsConstantSite) continue;
    DownPass();
    UpPass();
    BuildCandidates();
    if (!EnumerateSite(control)) {
      finished = j;
      break;
    }
    // Adds the site's mean number of changes per branch. If one of two equally cheap paths has a
    // change on a branch, that branch gains 1/2.
    for (size_t v = 0; v < nodes; ++v)
      FAvgBranchLengths[v] +=
          static_cast<double>(FSiteBranchChanges[v]) / static_cast<double>(FEquivocalPathsFound);
    if (j % 5 == 0)
      control.SetPercent(static_cast<int32_t>(std::trunc(static_cast<double>(j) / NoOfSites * 100)));
  }
  if (finished < NoOfSites)
    control.ShowMessage("Only estimates from the first " + IntToStr(finished) + " sites will be used");
  // The lengths are sums over the sites, not divided by their number; the root's entry, the last,
  // is dropped.
  for (size_t v = 0; v < dest.size(); ++v) dest[v] = FAvgBranchLengths[v];
  AvgBranchLengthsDone = true;
  FCandidateStates.clear();
  FChoiceIndex.clear();
  FPathBranchChanges.clear();
  FSiteBranchChanges.clear();
}

}  // namespace kest
