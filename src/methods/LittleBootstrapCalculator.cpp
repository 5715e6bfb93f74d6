/*
 * Stores the replicate trees of a run per subsample and derives branch supports and their
 * precision from them. Trees enter through AddReplicateTree, which updates the split counts and
 * keeps the topology; SetConsensusTree then writes those counts onto a copy of one common tree in
 * each subsample, and until that is done Bcl gives 0. Means and medians are computed from Bcl on
 * first request and cached behind FStatsValid. The precision methods resample the stored trees
 * directly and need no consensus tree in the subsamples. The calculator's resampling draws go
 * through Draw, so a single replaced RandomBelow steers them.
 */
#include "methods/LittleBootstrapCalculator.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/ExtendedList.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "tree/PartitionsBLensList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

constexpr Extended kTol = 1e-12;

// Odd count: the middle value; even: the mean of the two middle ones; none: 0.
Extended MedianOf(std::vector<Extended> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Values under the floor are left out, not counted as zero: with a floor of 0.1, the values 0.02,
// 0.6 and 0.8 give 0.7. If none reaches the floor the result is 0.
Extended MedianAtLeast(const std::vector<Extended>& v, Extended floor) {
  std::vector<Extended> kept;
  for (Extended x : v)
    if (x >= floor - kTol) kept.push_back(x);
  return MedianOf(std::move(kept));
}

Extended MeanOf(const std::vector<Extended>& v) {
  if (v.empty()) return 0;
  Extended s = 0;
  for (Extended x : v) s += x;
  return s / static_cast<Extended>(v.size());
}

// Column k of the table: each branch's values of one resample in a single figure; the values are emptied
// for the next resample.
void SummariseResample(std::vector<std::vector<Extended>>& values, int32_t k, bool useMean,
                       std::vector<std::vector<Extended>>& table) {
  for (size_t b = 0; b < values.size(); ++b) {
    auto& v = values[b];
    // The floor is 0.1 because the values here are proportions; ComputeBclStats applies the same
    // kind of floor to counts, through FMinBclCount. The mean has no floor.
    table[b][static_cast<size_t>(k)] = useMean ? MeanOf(v) : MedianAtLeast(v, 0.1);
    v.clear();
  }
}

// Per internal node n+i (i = 0..n-2) the taxa below it as a bit key on the side without taxon 0; empty for a
// split that leaves fewer than two taxa on a side.
std::vector<std::string> SplitKeys(const TNodeArray& nodes, int32_t n) {
  const size_t words = (static_cast<size_t>(n) + 63) / 64;
  std::vector<std::vector<uint64_t>> below(nodes.size(), std::vector<uint64_t>(words, 0));
  std::vector<int32_t> sizes(nodes.size(), 0);
  // Children below n are taxa and set one bit; the others are internal nodes stored at child - n,
  // whose own set must already be complete when it is merged here.
  auto add = [&](size_t i, int32_t child) {
    if (child < n) {
      below[i][static_cast<size_t>(child) / 64] |= uint64_t{1} << (child % 64);
      sizes[i] += 1;
    } else {
      const size_t c = static_cast<size_t>(child - n);
      for (size_t w = 0; w < words; ++w) below[i][w] |= below[c][w];
      sizes[i] += sizes[c];
    }
  };
  // A consensus tree may list a parent before its children: the nodes are taken parents first from the root
  // (the last node) and filled in reverse, children first.
  std::vector<size_t> order, stack;
  if (!nodes.empty()) stack.push_back(nodes.size() - 1);
  while (!stack.empty()) {
    const size_t i = stack.back();
    stack.pop_back();
    order.push_back(i);
    for (int32_t child : {nodes[i].des1, nodes[i].des2})
      if (child >= n) stack.push_back(static_cast<size_t>(child - n));
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    add(*it, nodes[*it].des1);
    add(*it, nodes[*it].des2);
  }
  std::vector<std::string> keys(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Such a split is found in every tree or separates a single taxon, so it tells nothing; its
    // key stays empty and callers must not count it as a match.
    if (sizes[i] < 2 || sizes[i] > n - 2) continue;
    std::vector<uint64_t> bits = below[i];
    // A split can be stored from either side, so the side holding taxon 0 is flipped. With five
    // taxa, {0,1} is 00011 and becomes 11100, the same key as the clade {2,3,4}.
    if (bits[0] & 1) {
      for (size_t w = 0; w < words; ++w) bits[w] = ~bits[w];
      // The flip also sets the unused high bits of the last word; left set, they would make equal
      // splits differ. When n is a multiple of 64 there are none to clear.
      if (n % 64) bits[words - 1] &= (uint64_t{1} << (n % 64)) - 1;
    }
    // The raw words serve as the key, zero bytes included, so the length is passed explicitly.
    keys[i].assign(reinterpret_cast<const char*>(bits.data()), words * sizeof(uint64_t));
  }
  return keys;
}

std::vector<Extended> InternalFrequencies(TPartitionList& list, const TTreeData& tree) {
  std::vector<double> out;
  list.GetBranchFrequencies(NodeArrayOf(tree), &out);
  return {out.begin(), out.end()};
}

}  // namespace

TLittleBootstrapSubSampleData::TLittleBootstrapSubSampleData(std::unique_ptr<TPartitionList> partitions,
                                                             int32_t id, TRandomEngine& random)
    : Id(id), Partitions(std::move(partitions)), FRandom(random) {}

// Defined here because the header only declares TTreeData, and deleting the owned trees needs the
// full type.
TLittleBootstrapSubSampleData::~TLittleBootstrapSubSampleData() = default;

// Replaces the previous sampler, so a boot table reference obtained from it is no longer valid.
// The callback looks up OnStatusUpdate when it fires, which lets the owner set it after the
// sampler exists.
void TLittleBootstrapSubSampleData::NewSampler() {
  Sampler = std::make_unique<TBootstrapSubsampleUpsample>(Id, FRandom);
  Sampler->OnStatusUpdate = [this](const std::string& line) {
    if (OnStatusUpdate) OnStatusUpdate(line);
  };
}

void TLittleBootstrapSubSampleData::Subsample(const TSeqList& seqs, int32_t patternCount, double percentage) {
  NewSampler();
  // The sampler takes a fraction: 25 percent is passed as 0.25.
  Sampler->Subsample(seqs, patternCount, percentage / 100);
}

TSeqList TLittleBootstrapSubSampleData::CompressToSitePatterns(const TSeqList& seqs, TSiteWeights& weights) {
  // This also starts a new sampler, so sites drawn by an earlier Subsample are gone afterwards.
  NewSampler();
  return Sampler->CompressToSitePatterns(seqs, weights);
}

const TSiteWeights& TLittleBootstrapSubSampleData::GenerateBootTable(int32_t totalFreq) {
  if (!Sampler) throw EKestError("the subsample has not been drawn");
  Sampler->GenerateBootTable(totalFreq);
  return Sampler->BootTable();
}

TSeqList TLittleBootstrapSubSampleData::GetSubsampledSeqs() const {
  return Sampler ? Sampler->GetSubsampledSeqs() : TSeqList();
}

Extended TLittleBootstrapSubSampleData::Bcl(int32_t branch) const {
  return ConsensusTree ? ConsensusTree->GetStats(branch) : 0;
}

const TTreeData* TLittleBootstrapSubSampleData::Tree(int32_t index) const {
  return index >= 0 && index < NumTrees() ? Trees[static_cast<size_t>(index)].get() : nullptr;
}

// The tree is recorded three ways: split counts for support, the bare topology for resampling, and
// a full clone for export. Topologies and Trees are filled together and share their indexes.
void TLittleBootstrapSubSampleData::AddTree(const TTreeData& tree) {
  const TNodeArray nodes = NodeArrayOf(tree);
  // A tree without branch lengths passes an empty vector in their place.
  Partitions->AddNodesWithBLens(nodes, tree.isBLen() ? BranchLengthsOf(tree) : std::vector<double>(), false,
                                0, 1.0, &tree);
  Topologies.emplace_back(nodes, tree.NoOfOTUs());
  Trees.push_back(tree.Clone());
}

// Supports are a snapshot of the split counts at this moment; trees added later show up only after
// another call.
void TLittleBootstrapSubSampleData::SetConsensusTree(const TTreeData& tree) {
  ConsensusTree = tree.Clone();
  ConsensusTree->SetIsStats(true);
  const int32_t n = tree.NoOfOTUs();
  const std::vector<Extended> freqs = InternalFrequencies(*Partitions, tree);
  // Internal nodes are numbered from n to 2n - 3. The frequencies are stored as they come, without
  // dividing by the number of replicates, which is why the floor on them is a count.
  for (int32_t i = 0; i < n - 2; ++i) ConsensusTree->SetStats(n + i, freqs[static_cast<size_t>(i)]);
  ReferencePartitions.clear();
  const std::unique_ptr<TStringList> texts = Partitions->GetPartitionStrings(tree);
  for (int i = 0; i < texts->Count(); ++i) ReferencePartitions.push_back((*texts)[i]);
}

void TLittleBootstrapSubSampleData::DrawReplicates(TPartitionList& list, int32_t count) {
  list.Clear();
  const auto reps = static_cast<uint64_t>(std::max(WholeReps(), 0));
  // The list has been emptied already, so a subsample without replicates leaves it empty instead
  // of keeping old trees.
  if (reps == 0 || Topologies.empty()) return;
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t k = RandomBelow ? RandomBelow(reps) : RandomIntBelow(FRandom, reps);
    // The index is drawn below the replicate total, which comes from the split counts; the clamp
    // keeps it inside Topologies if fewer of them are stored.
    list.AddTreeNodes(Topologies[std::min<size_t>(k, Topologies.size() - 1)].Nodes, 0);
  }
}

void TLittleBootstrapSubSampleData::ClearTrees() {
  Topologies.clear();
  Trees.clear();
}

std::unique_ptr<TTreeList> TLittleBootstrapSubSampleData::GetTreeList() const {
  auto list = std::make_unique<TTreeList>();
  // The list receives clones, so it stays usable after ClearTrees.
  for (const auto& t : Trees) list->Add(t->Clone());
  return list;
}

TLittleBootstrapCalculator::TLittleBootstrapCalculator(int32_t numTaxa, int32_t numSubSamples,
                                                       int32_t repsPerSample, const TStringList* names,
                                                       TRandomEngine& random)
    : OtuNames(names),
      FNumTaxa(numTaxa),
      FRepsPerSample(repsPerSample),
      FMinBclCount(MinBclCountFor(repsPerSample)),
      FRandom(random) {
  // With fewer than four taxa no split has two taxa on both sides, so there would be no support to
  // measure.
  if (numTaxa < 4) throw EKestError("little bootstraps need at least four taxa");
  // Indexed by node number, taxa first; the entries of the taxa stay 0.
  FBclMedians.assign(static_cast<size_t>(2 * numTaxa - 2), 0);
  FBclMeans.assign(static_cast<size_t>(2 * numTaxa - 2), 0);
  for (int32_t i = 0; i < numSubSamples; ++i) {
    TLittleBootstrapSubSampleData* s = AddSubSample(repsPerSample);
    s->OnStatusUpdate = [this](const std::string& line) {
      if (OnStatusUpdate) OnStatusUpdate(line);
    };
  }
}

TLittleBootstrapCalculator::~TLittleBootstrapCalculator() = default;

int32_t TLittleBootstrapCalculator::MinBclCountFor(int32_t reps) {
  const Extended x = reps / 10.0;
  const Extended whole = std::floor(x);
  // 24 replicates give 2.4 and so 2, while 25 give 2.5 and so 3. The tolerance lets a half that
  // lands slightly low still round up.
  return static_cast<int32_t>(x - whole < 0.5 - kTol ? whole : whole + 1);
}

void TLittleBootstrapCalculator::SetRepsPerSample(int32_t reps) {
  if (reps == FRepsPerSample) return;
  FRepsPerSample = reps;
  FMinBclCount = MinBclCountFor(reps);
}

std::unique_ptr<TPartitionList> TLittleBootstrapCalculator::NewPartitionList(int32_t capacity) const {
  // A capacity of zero or less is raised to 1.
  return std::make_unique<TPartitionList>(FNumTaxa, std::max(capacity, 1), false, true);
}

void TLittleBootstrapCalculator::Clear() {
  FSubSamples.clear();
  FStatsValid = false;
}

TLittleBootstrapSubSampleData* TLittleBootstrapCalculator::SubSample(int32_t index) const {
  // An index out of range gives null here, whereas AddReplicateTree throws for it.
  return index >= 0 && index < NumSubSamples() ? FSubSamples[static_cast<size_t>(index)].get() : nullptr;
}

TLittleBootstrapSubSampleData* TLittleBootstrapCalculator::AddSubSample(int32_t treeCapacity) {
  // The size is read before the element is added, so ids start at 1 while indexes start at 0.
  FSubSamples.push_back(std::make_unique<TLittleBootstrapSubSampleData>(NewPartitionList(treeCapacity),
                                                                        NumSubSamples() + 1, FRandom));
  // The subsample draws through the calculator, and Draw checks RandomBelow on each call, so
  // replacing it later also reaches subsamples that already exist.
  FSubSamples.back()->RandomBelow = [this](uint64_t n) { return Draw(n); };
  FStatsValid = false;
  return FSubSamples.back().get();
}

void TLittleBootstrapCalculator::AddReplicateTree(const TTreeData& tree, int32_t subSampleIndex) {
  if (subSampleIndex < 0 || subSampleIndex >= NumSubSamples())
    throw EKestError(
        Format("Application error - index out of bounds. Accessing index %d when there are only %d elements",
               subSampleIndex, NumSubSamples()));
  FSubSamples[static_cast<size_t>(subSampleIndex)]->AddTree(tree);
  FStatsValid = false;
}

bool TLittleBootstrapCalculator::HasEnoughSubSamples() const {
  if (NumSubSamples() < 5) return false;
  int32_t full = 0;
  // At least five subsamples need ten replicates or more; six subsamples with only four such ones
  // are not enough. The cast to float lifts a total like 9.9999999, a rounding remnant of the
  // fractional sum, to 10.
  for (const auto& s : FSubSamples)
    if (static_cast<float>(s->NumReps()) >= 10 - kTol) ++full;
  return full > 4;
}

void TLittleBootstrapCalculator::RemoveSmallSubSamples() {
  // Goes from the back so that an erase does not shift elements still to be visited. Erasing
  // destroys the subsample, and pointers to it from SubSample or AddSubSample end with it.
  for (int32_t i = NumSubSamples() - 1; i >= 0; --i)
    if (static_cast<float>(FSubSamples[static_cast<size_t>(i)]->NumReps()) < 10 - kTol)
      FSubSamples.erase(FSubSamples.begin() + i);
  FStatsValid = false;
}

int32_t TLittleBootstrapCalculator::TotalReps() const {
  int64_t sum = 0;
  // Each total is rounded before it is added, so small shortfalls of the fractional sums cannot
  // pile up into a missing replicate.
  for (const auto& s : FSubSamples) sum += static_cast<int64_t>(std::nearbyint(s->NumReps()));
  return static_cast<int32_t>(sum);
}

int32_t TLittleBootstrapCalculator::AvgSitePatternsPerSample() const {
  if (FSubSamples.empty()) return 0;
  Extended sum = 0;
  // A subsample without a sampler adds 0 but still counts in the divisor, which lowers the
  // average.
  for (const auto& s : FSubSamples) sum += s->NumSitePatterns();
  return static_cast<int32_t>(std::nearbyint(sum / NumSubSamples()));
}

void TLittleBootstrapCalculator::ComputeBclStats() {
  const int32_t n = FNumTaxa;
  int32_t m = 0;
  for (const auto& s : FSubSamples)
    if (s->NumTrees() > 0) ++m;
  for (int32_t b = n; b <= 2 * n - 3; ++b) {
    std::vector<Extended> v;
    for (int32_t j = 0; j < m; ++j) v.push_back(FSubSamples[static_cast<size_t>(j)]->Bcl(b));
    FBclMeans[static_cast<size_t>(b)] = MeanOf(v);
    // The median ignores supports under FMinBclCount and the mean does not: with a minimum of 2,
    // supports of 1, 8 and 10 give a median of 9 and a mean of about 6.3.
    FBclMedians[static_cast<size_t>(b)] = MedianAtLeast(v, FMinBclCount);
  }
  FStatsValid = true;
}

void TLittleBootstrapCalculator::GetBclMedians(std::vector<Extended>& out) {
  if (!FStatsValid) ComputeBclStats();
  out = FBclMedians;
}

void TLittleBootstrapCalculator::GetInternalBclMedians(std::vector<Extended>& out) {
  if (!FStatsValid) ComputeBclStats();
  // Skips the taxa, so entry 0 belongs to node FNumTaxa and there are FNumTaxa - 2 entries.
  out.assign(FBclMedians.begin() + FNumTaxa, FBclMedians.end());
}

void TLittleBootstrapCalculator::GetInternalBclMeans(std::vector<Extended>& out) {
  if (!FStatsValid) ComputeBclStats();
  out.assign(FBclMeans.begin() + FNumTaxa, FBclMeans.end());
}

void TLittleBootstrapCalculator::SetConsensusTree(const TTreeData& tree) {
  for (auto& s : FSubSamples) s->SetConsensusTree(tree);
  // The cached figures were read from the previous consensus trees and have to be computed again.
  FStatsValid = false;
}

// Resamples on two levels: a round draws as many subsamples as there are, with replacement, and
// from each drawn one as many replicates as it holds, again with replacement. A round yields one
// support figure per branch, and the precision is the spread of these figures over the rounds.
void TLittleBootstrapCalculator::ComputeBclPrecision(const TTreeData& reference, int32_t resamples,
                                                     bool useMean, std::vector<Extended>& precisions) {
  const int32_t n = FNumTaxa, internal = n - 2, subsamples = NumSubSamples();
  if (subsamples == 0 || resamples < 1) throw EKestError("no subsamples to resample");
  const std::unique_ptr<TTreeData> tree = reference.Clone();
  // A split's frequency among drawn replicates is the number of drawn ones holding it, so which reference
  // splits each replicate holds is found once and the draws only add up (the numbers a partition list
  // filled per draw would give, without building one).
  const std::vector<std::string> refKeys = SplitKeys(NodeArrayOf(*tree), n);
  // Indexed by subsample, replicate and branch, with 1 where the replicate holds the reference
  // split and 0 elsewhere.
  std::vector<std::vector<std::vector<Extended>>> hits(static_cast<size_t>(subsamples));
  for (int32_t s = 0; s < subsamples; ++s)
    for (const TArrayOfNodeDataWrapper& topology : FSubSamples[static_cast<size_t>(s)]->Topologies) {
      const std::vector<std::string> keys = SplitKeys(topology.Nodes, n);
      const std::unordered_set<std::string> held(keys.begin(), keys.end());
      std::vector<Extended> h(static_cast<size_t>(internal), 0);
      for (int32_t b = 0; b < internal; ++b) {
        const std::string& key = refKeys[static_cast<size_t>(b)];
        h[static_cast<size_t>(b)] = !key.empty() && held.count(key) ? 1 : 0;
      }
      hits[static_cast<size_t>(s)].push_back(std::move(h));
    }
  std::vector<std::vector<Extended>> values(static_cast<size_t>(internal)),
      table(static_cast<size_t>(internal), std::vector<Extended>(static_cast<size_t>(resamples)));
  std::vector<Extended> freqs(static_cast<size_t>(internal));
  for (int32_t k = 0; k < resamples; ++k) {
    for (int32_t d = 0; d < subsamples; ++d) {
      // The order of draws is fixed, first the subsample and then its replicates; replayed draws
      // give the same result only while this order stands.
      const size_t pick = Draw(static_cast<uint64_t>(subsamples));
      const TLittleBootstrapSubSampleData& s = *FSubSamples[pick];
      const Extended total = s.NumReps();  // a sum over every split: once per draw
      // The whole count sets the number of draws, so a total of 9.9999999999 still draws ten
      // replicates.
      const int32_t reps = TLittleBootstrapSubSampleData::WholeCount(total);
      std::fill(freqs.begin(), freqs.end(), 0);
      if (reps > 0 && !hits[pick].empty())
        for (int32_t r = 0; r < reps; ++r) {
          const uint64_t j = Draw(static_cast<uint64_t>(reps));
          const std::vector<Extended>& h = hits[pick][std::min<size_t>(j, hits[pick].size() - 1)];
          for (int32_t b = 0; b < internal; ++b) freqs[static_cast<size_t>(b)] += h[static_cast<size_t>(b)];
        }
      for (int32_t b = 0; b < internal; ++b)
        values[static_cast<size_t>(b)].push_back(freqs[static_cast<size_t>(b)] / total);
    }
    SummariseResample(values, k, useMean, table);
  }
  precisions.assign(static_cast<size_t>(internal), 0);
  for (int32_t b = 0; b < internal; ++b) {
    // The spread is taken around the support on the reference tree, not around the mean of the
    // rounds, so a shift between the two also widens it. With a reference of 0.90 and rounds of
    // 0.88, 0.92 and 0.94, the squares sum to 0.0024, the variance is 0.0012 and the precision
    // about 3.46 points.
    const Extended centre = tree->GetStats(n + b);
    Extended ss = 0;
    for (Extended x : table[static_cast<size_t>(b)]) ss += (x - centre) * (x - centre);
    // A single round has no spread to divide, and its precision is given as 0.
    const Extended variance = resamples > 1 ? ss / (resamples - 1) : 0;
    precisions[static_cast<size_t>(b)] = variance > 0 ? 100 * std::sqrt(variance) : 0;
  }
}

// A lighter variant that resamples subsamples only and takes the first replicate tree of each
// drawn one, so a subsample without trees stops it with an error once drawn.
void TLittleBootstrapCalculator::ComputeBclPrecisionFromFirstTrees(const TTreeData& reference,
                                                                   int32_t resamples, bool useMean,
                                                                   std::vector<Extended>& precisions) {
  const int32_t n = FNumTaxa, internal = n - 2, subsamples = NumSubSamples();
  if (subsamples == 0 || resamples < 1) throw EKestError("no subsamples to resample");
  TPartitionList list(n, subsamples, false);
  std::vector<std::vector<Extended>> values(static_cast<size_t>(internal)),
      table(static_cast<size_t>(internal), std::vector<Extended>(static_cast<size_t>(resamples)));
  for (int32_t k = 0; k < resamples; ++k) {
    for (int32_t d = 0; d < subsamples; ++d) {
      const TLittleBootstrapSubSampleData& s = *FSubSamples[Draw(static_cast<uint64_t>(subsamples))];
      if (s.NumTrees() == 0) throw EKestError(Format("subsample %d holds no replicate trees", s.Id));
      list.AddTreeNodes(NodeArrayOf(*s.Tree(0)), 0);
    }
    const std::vector<Extended> freqs = InternalFrequencies(list, reference);
    // A round gives one proportion per branch, so mean and median agree, except that the median
    // turns a proportion under 0.1 into 0.
    for (int32_t b = 0; b < internal; ++b)
      values[static_cast<size_t>(b)].push_back(freqs[static_cast<size_t>(b)] / subsamples);
    // The list is shared by the rounds; uncleared, its counts would run on into the next one.
    list.Clear();
    SummariseResample(values, k, useMean, table);
  }
  precisions.assign(static_cast<size_t>(internal), 0);
  for (int32_t b = 0; b < internal; ++b) {
    TExtendedList row;
    for (Extended x : table[static_cast<size_t>(b)]) row.Add(x);
    Extended mean = 0, variance = 0;
    // Here the spread is around the mean of the rounds themselves, and fewer than two rounds leave
    // the precision at 0.
    if (row.Count() >= 2 && row.MeanAndVariance(mean, variance) && static_cast<float>(variance) > 0)
      precisions[static_cast<size_t>(b)] = 100 * std::sqrt(variance);
  }
}

std::vector<std::unique_ptr<TTreeList>> TLittleBootstrapCalculator::GetReplicateTreeLists() const {
  std::vector<std::unique_ptr<TTreeList>> lists;
  // One list per subsample in index order, with an empty list for a subsample without trees, so
  // positions match SubSample.
  for (const auto& s : FSubSamples) lists.push_back(s->GetTreeList());
  return lists;
}

}  // namespace kest
