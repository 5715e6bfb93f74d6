/*
 * Finds the trees that need the fewest state changes, with states held as bit planes so that one
 * word serves up to 64 sites. Construction splits the sites: those that cost the same on every
 * tree become a constant, and PackSites lays out the rest by weight. Search builds starting trees
 * by stepwise addition, shortens each by regrafting subtrees and keeps the shortest in FBestTrees.
 * One current topology (FAnc, FDes1, FDes2) and its sets (FDown, FUp) are shared by the search and
 * by the evaluations of given trees, so each overwrites the last. After a change of topology,
 * ComputeAllSets must run before anything is scored or recorded.
 */
#include "treebuild/MPTree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/ParsimonyKernels.h"

namespace kest {

namespace {

// Wider than the twenty amino planes; PrepareSites masks it down before storing it.
// CreateFromCodes compares coded cells with this full value to tell an unobserved one, so rows
// must be coded with exactly the same constant.
constexpr uint32_t kAminoAll = 0x0FFFFFFF;

// The index is the plane number of the amino acid, so 'D' gives 2; a letter outside the twenty
// gives -1. The zero character is turned away first because strchr also matches the string's
// terminator and would return 20.
int32_t AminoLetterIndex(char c) {
  static const char* order = "ACDEFGHIKLMNPQRSTVWY";
  const char u = UpCase(c);
  const char* p = u ? std::strchr(order, u) : nullptr;
  return p ? static_cast<int32_t>(p - order) : -1;
}

}  // namespace

// A rearrangement worth applying: B (the subtree below `moved`) regrafted on the branch above `target`,
// re-rooted first on the branch above `reroot` (TBR) when that is not -1.
struct TMPTree::TMove {
  // Steps needed to join B at this place, leaving out those inside B and inside the remaining
  // tree. SearchFrom starts it at the price of B's present place. Re-rooting B does not change its
  // inner length, so costs of different rootings compare directly.
  int64_t Cost = 0;
  int32_t Moved = -1;
  int32_t Target = -1;
  int32_t Reroot = -1;
  // Set only by a strictly cheaper place; while it is false, Cost is still the price of the
  // present place and Target means nothing.
  bool Found = false;
};

TMPTree::TMPTree(const std::vector<std::string>& sequences, int32_t bitsPerState)
    : TMPTree(
          static_cast<int32_t>(sequences.size()),
          [&sequences](int32_t t) -> const std::string& { return sequences[static_cast<size_t>(t)]; },
          bitsPerState) {}

// The text pointers taken from row are read until PrepareSites returns, so row must hand out
// references to strings that outlive the constructor, not to a buffer it reuses for each taxon.
TMPTree::TMPTree(int32_t n, const std::function<const std::string&(int32_t t)>& row, int32_t bitsPerState) {
  FBitsPerState = bitsPerState;
  const bool amino = bitsPerState > 8;
  // The first row sets the number of sites; a longer row is accepted and its tail ignored, a
  // shorter one raises an error.
  FNoOfSites = n > 0 ? static_cast<int32_t>(row(0).size()) : 0;
  std::vector<const char*> text(static_cast<size_t>(std::max(n, 0)));
  for (int32_t t = 0; t < n; ++t) {
    const std::string& r = row(t);
    if (static_cast<int32_t>(r.size()) < FNoOfSites)
      throw EKestError("Every sequence of a parsimony analysis must be as long as the first");
    text[static_cast<size_t>(t)] = r.data();
  }
  // Each letter's code and whether it counts as an observed state, looked up once a letter, not a cell.
  std::array<uint32_t, 256> code{};
  // An ambiguity code keeps its state bits in code but is not observed, so it takes no part in the
  // tally that decides whether a site is informative.
  std::array<char, 256> observed{};
  for (int32_t i = 0; i < 256; ++i) {
    const auto c = static_cast<char>(i);
    if (amino) {
      const int32_t k = AminoLetterIndex(c);
      code[static_cast<size_t>(i)] = k >= 0 ? (1u << k) : kAminoAll;
      observed[static_cast<size_t>(i)] = k >= 0;
    } else {
      // The four nucleotide planes; anything that is not an IUPAC code is all four.
      code[static_cast<size_t>(i)] = IupacCharToNucBits(c) & 15u;
      const char u = UpCase(c);
      observed[static_cast<size_t>(i)] = u == 'A' || u == 'C' || u == 'G' || u == 'T' || u == 'U';
    }
  }
  PrepareSites(n, [&](int32_t s, uint32_t* codes, char* counted) {
    for (int32_t t = 0; t < n; ++t) {
      // Through unsigned char, because a plain char may be negative and would index before the
      // tables.
      const auto c = static_cast<unsigned char>(text[static_cast<size_t>(t)][s]);
      codes[t] = code[c];
      counted[t] = observed[c];
    }
  });
}

// Rows are read from Bytes when bitsPerState is 8 and from Words otherwise. All rows are checked
// for length before the first site is read, so a short one raises an error instead of being read
// past its end.
std::unique_ptr<TMPTree> TMPTree::CreateFromCodes(const TParsimRows& rows, int32_t noOfSites,
                                                  int32_t bitsPerState) {
  std::unique_ptr<TMPTree> tree(new TMPTree());
  tree->FBitsPerState = bitsPerState;
  tree->FNoOfSites = noOfSites;
  const bool bytes = bitsPerState == 8;
  const auto need = static_cast<size_t>(noOfSites);
  for (const auto& r : rows)
    if ((bytes ? r.Bytes.size() : r.Words.size()) < need)
      throw EKestError("A coded parsimony row is shorter than the number of sites");
  const auto n = static_cast<int32_t>(rows.size());
  tree->PrepareSites(n, [&](int32_t s, uint32_t* codes, char* counted) {
    for (int32_t t = 0; t < n; ++t) {
      const auto& r = rows[static_cast<size_t>(t)];
      uint32_t code;
      if (bytes) {
        code = r.Bytes[static_cast<size_t>(s)];
        // Only codes with a single bit count as observed: 4 does, 5 (two states) does not.
        counted[t] = code == 1 || code == 2 || code == 4 || code == 8;
      } else {
        code = r.Words[static_cast<size_t>(s)];
        counted[t] = code != kAminoAll;
      }
      codes[t] = code;
    }
  });
  return tree;
}

TMPTree::~TMPTree() = default;

// Makes an independent worker on the same sites: site tables and packed leaves are copied, while
// topology, kept trees and starting trees begin empty. Search settings such as UseTBR, SearchLevel
// and the tree limit are not carried over. As the packed weights come along, PackSites can take
// its short path in the twin until the weights change.
std::unique_ptr<TMPTree> TMPTree::Twin() const {
  std::unique_ptr<TMPTree> t(new TMPTree());
  t->SiteWeights = SiteWeights;
  t->FNoOfOTUs = FNoOfOTUs;
  t->FNoOfSites = FNoOfSites;
  t->FNoOfInfoSites = FNoOfInfoSites;
  t->FBitsPerState = FBitsPerState;
  t->FPlanes = FPlanes;
  t->FUninformativeChanges = FUninformativeChanges;
  t->FVectorised = FVectorised;
  t->FIsInfoSite = FIsInfoSite;
  t->FUniqueStateCount = FUniqueStateCount;
  t->FLeafBits = FLeafBits;
  t->FLeafWords = FLeafWords;
  t->FWords = FWords;
  t->FStride = FStride;
  t->FWordWeights = FWordWeights;
  t->FSiteWord = FSiteWord;
  t->FSiteBit = FSiteBit;
  t->FWeightTotal = FWeightTotal;
  t->FKernels = FKernels;
  const size_t nodes = FAnc.size();
  t->FAnc.assign(nodes, -1);
  t->FDes1.assign(nodes, -1);
  t->FDes2.assign(nodes, -1);
  t->FSettled.assign(nodes, 0);
  t->FLenDown.assign(nodes, 0);
  t->FLenUp.assign(nodes, 0);
  // The leaves' packed rows; every evaluation clears the inner nodes' sets.
  t->FDown = FDown;
  t->FUp.assign(FUp.size(), 0);
  t->FPackedWeights = FPackedWeights;
  t->FPacked = FPacked;
  t->FBestTrees = std::make_unique<TPartitionList>(FNoOfOTUs, t->FMaxNoOfTrees, false);
  t->FInitialTrees = std::make_unique<TTreeList>();
  t->RandomGenerator.seed(1);
  return t;
}

// Decides for each site whether its cost depends on the tree. If not, its steps go to
// FUninformativeChanges and the site is dropped from the searches; if so, it gets the next free
// bit in FLeafBits. All results of an earlier analysis are reset.
void TMPTree::PrepareSites(int32_t n,
                           const std::function<void(int32_t s, uint32_t* codes, char* counted)>& column) {
  if (n < 3) throw EKestError("A parsimony analysis needs at least three sequences");
  // The leaf bits are about to change, so the PackSites call at the end must not take its short
  // path.
  FPacked = false;
  FNoOfOTUs = n;
  FPlanes = FBitsPerState == 8 ? 4 : 20;
  FIsInfoSite.assign(static_cast<size_t>(FNoOfSites), 0);
  FUniqueStateCount.assign(static_cast<size_t>(n), 0);
  FLeafWords = (static_cast<size_t>(FNoOfSites) + 63) / 64;
  // Laid out by taxon, then plane, then word. The room is for all sites, although only the
  // informative ones, numbered without gaps, fill it from the start.
  FLeafBits.assign(static_cast<size_t>(n) * static_cast<size_t>(FPlanes) * FLeafWords, 0);
  FUninformativeChanges = 0;
  FNoOfInfoSites = 0;
  // One distinct observed code of the current site, how many taxa show it and the first of them,
  // which is the only one when Count is 1.
  struct TTally {
    uint32_t Code;
    int32_t Count;
    int32_t First;
  };
  std::vector<TTally> tally;
  const uint32_t mask = FPlanes == 4 ? 0xFu : 0xFFFFFu;
  std::vector<uint32_t> codes(static_cast<size_t>(n));
  std::vector<char> counted(static_cast<size_t>(n));
  for (int32_t s = 0; s < FNoOfSites; ++s) {
    tally.clear();
    column(s, codes.data(), counted.data());
    bool partial = false;
    for (int32_t t = 0; t < n; ++t) partial = partial || IsPartialCode(codes[static_cast<size_t>(t)], mask);
    for (int32_t t = 0; t < n; ++t) {
      if (!counted[static_cast<size_t>(t)]) continue;
      const uint32_t c = codes[static_cast<size_t>(t)];
      auto it = std::find_if(tally.begin(), tally.end(), [c](const TTally& e) { return e.Code == c; });
      if (it == tally.end())
        tally.push_back({c, 1, t});
      else
        ++it->Count;
    }
    int32_t singles = 0, multiples = 0;
    if (tally.size() >= 2)
      for (const TTally& e : tally) {
        if (e.Count == 1) {
          ++singles;
          ++FUniqueStateCount[static_cast<size_t>(e.First)];
        } else {
          ++multiples;
        }
      }
    if (partial) {
      // The counted cells alone do not tell what the ambiguity codes add.
      const int32_t fixed = FixedSiteSteps(codes.data(), n, mask);
      // A result of zero or more is a cost that holds on every tree and joins the constant; a
      // negative one means that the topology matters, so the site is kept as informative.
      if (fixed >= 0) {
        FUninformativeChanges += fixed;
        continue;
      }
    } else {
      if (tally.size() < 2) continue;
      // Without two states that each occur at least twice, every tree needs the same number of
      // steps. A A A C G has one repeated state and costs its 2 singles; A C G T has none, so one
      // single serves as the starting state and the cost is 3.
      if (multiples < 2) {
        FUninformativeChanges += multiples == 0 ? singles - 1 : singles;
        continue;
      }
    }
    FIsInfoSite[static_cast<size_t>(s)] = 1;
    // Informative sites are renumbered from 0 here, and SiteWeights is indexed by this number, not
    // by the position in the sequence.
    const auto k = static_cast<size_t>(FNoOfInfoSites++);
    const uint64_t bit = uint64_t{1} << (k % 64);
    for (int32_t t = 0; t < n; ++t) {
      uint32_t c = codes[static_cast<size_t>(t)] & mask;
      // An empty set would share no state with any neighbour and cost a step wherever it is
      // joined, so a cell without a state is taken as able to be any.
      if (c == 0) c = mask;
      uint64_t* planes =
          &FLeafBits[static_cast<size_t>(t) * static_cast<size_t>(FPlanes) * FLeafWords + k / 64];
      // Without a branch: which planes a code holds is the data's, not predictable.
      for (int32_t p = 0; p < FPlanes; ++p)
        planes[static_cast<size_t>(p) * FLeafWords] |= bit & (uint64_t{0} - ((c >> p) & 1u));
    }
  }
  // Leaves are 0 to n-1 and inner nodes n to 2n-2, the last being the root.
  const int32_t nodes = 2 * n - 1;
  FAnc.assign(static_cast<size_t>(nodes), -1);
  FDes1.assign(static_cast<size_t>(nodes), -1);
  FDes2.assign(static_cast<size_t>(nodes), -1);
  FSettled.assign(static_cast<size_t>(nodes), 0);
  FLenDown.assign(static_cast<size_t>(nodes), 0);
  FLenUp.assign(static_cast<size_t>(nodes), 0);
  FBestTrees = std::make_unique<TPartitionList>(n, FMaxNoOfTrees, false);
  FInitialTrees = std::make_unique<TTreeList>();
  // A fixed seed makes the random addition orders the same for every newly prepared object; Search
  // does not seed again, so a second search goes on with the sequence.
  RandomGenerator.seed(1);
  PackSites();
}

void TMPTree::SetVectorised(bool on) {
  FVectorised = on;
  FKernels = &GetParsimKernels(FPlanes, FVectorised);
}

// Lays the informative sites out in the words that the kernels read and empties the inner nodes'
// sets. Every evaluation calls it first, because SiteWeights may have changed and because
// ComputeConsistency leaves other data in the inner rows of FDown and in FUp.
void TMPTree::PackSites() {
  const int32_t n = FNoOfOTUs;
  const bool weighted = !SiteWeights.empty();
  if (weighted && static_cast<int32_t>(SiteWeights.size()) < FNoOfInfoSites)
    throw EKestError("Application Error: fewer site weights than informative sites");
  const size_t nodes = static_cast<size_t>(2 * n - 1);
  if (FPacked && SiteWeights == FPackedWeights) {
    // Every evaluation of the same weights packs the same leaves: nothing writes their rows, so only the
    // inner nodes' sets start empty again.
    std::fill(FDown.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(n) * FStride), FDown.end(), 0);
    std::fill(FUp.begin(), FUp.end(), 0);
    FKernels = &GetParsimKernels(FPlanes, FVectorised);
    return;
  }
  // Sites of one weight share words, so that a word's cost is its popcount times one weight.
  std::map<int32_t, std::vector<int32_t>> classes;
  for (int32_t k = 0; k < FNoOfInfoSites; ++k) {
    const int32_t w = weighted ? SiteWeights[static_cast<size_t>(k)] : 1;
    // A site of weight zero gets no bit at all: its FSiteWord stays -1, and it costs nothing on
    // any tree.
    if (w > 0) classes[w].push_back(k);
  }
  FSiteWord.assign(static_cast<size_t>(FNoOfInfoSites), -1);
  FSiteBit.assign(static_cast<size_t>(FNoOfInfoSites), 0);
  FWordWeights.clear();
  FWeightTotal = 0;
  // A class starts a new word even when the last one is not full. With 70 sites of weight 1 and 3
  // of weight 2 the word weights are 1, 1, 2 and the total is 76.
  for (const auto& [w, sites] : classes) {
    for (size_t i = 0; i < sites.size(); ++i) {
      if (i % 64 == 0) FWordWeights.push_back(w);
      FSiteWord[static_cast<size_t>(sites[i])] = static_cast<int32_t>(FWordWeights.size()) - 1;
      FSiteBit[static_cast<size_t>(sites[i])] = static_cast<int32_t>(i % 64);
    }
    FWeightTotal += static_cast<int64_t>(w) * static_cast<int64_t>(sites.size());
  }
  // Without an informative site one word of weight 0 remains, so that the buffers are never empty
  // and the kernels run as usual with a cost of zero.
  FWords = std::max<int32_t>(1, static_cast<int32_t>(FWordWeights.size()));
  if (FWordWeights.empty()) FWordWeights.push_back(0);
  FStride = static_cast<size_t>(FWords) * static_cast<size_t>(FPlanes);
  FDown.assign(nodes * FStride, 0);
  FUp.assign(nodes * FStride, 0);
  // With one weight for every site the packed words are the leaves' own, with the unused bits set.
  const bool asRead =
      classes.size() == 1 && static_cast<int32_t>(classes.begin()->second.size()) == FNoOfInfoSites;
  // The plain copy holds only because no site was dropped or moved to another class: site k then
  // sits at word k / 64, bit k % 64 in both layouts.
  for (int32_t t = 0; asRead && t < n; ++t) {
    uint64_t* d = Down(t);
    const uint64_t* planes = &FLeafBits[static_cast<size_t>(t) * static_cast<size_t>(FPlanes) * FLeafWords];
    for (int32_t s = 0; s < FPlanes; ++s)
      for (int32_t w = 0; w < FWords; ++w) {
        const int32_t used = std::min(64, FNoOfInfoSites - 64 * w);
        // The full word is handled apart because a shift by 64 is undefined. With 70 sites the
        // second word uses 6 bits, and bits 6 to 63 are set in every plane.
        const uint64_t unused = used >= 64 ? 0 : ~uint64_t{0} << used;
        d[static_cast<size_t>(s) * FWords + w] = planes[static_cast<size_t>(s) * FLeafWords + w] | unused;
      }
  }
  for (int32_t t = 0; !asRead && t < n; ++t) {
    uint64_t* d = Down(t);
    // Unused bits hold every state and so never cost a change.
    std::fill(d, d + FStride, ~uint64_t{0});
    const uint64_t* planes = &FLeafBits[static_cast<size_t>(t) * static_cast<size_t>(FPlanes) * FLeafWords];
    for (int32_t k = 0; k < FNoOfInfoSites; ++k) {
      const int32_t w = FSiteWord[static_cast<size_t>(k)];
      // Sites dropped for their weight have no place in the packed words.
      if (w < 0) continue;
      const uint64_t bit = uint64_t{1} << FSiteBit[static_cast<size_t>(k)];
      const size_t word = static_cast<size_t>(k) / 64;
      const uint64_t own = uint64_t{1} << (k % 64);
      for (int32_t s = 0; s < FPlanes; ++s)
        if (!(planes[static_cast<size_t>(s) * FLeafWords + word] & own))
          d[static_cast<size_t>(s) * FWords + w] &= ~bit;
    }
  }
  FKernels = &GetParsimKernels(FPlanes, FVectorised);
  // Kept by value, so that the next call notices any change made to SiteWeights in the meantime.
  FPackedWeights = SiteWeights;
  FPacked = true;
}

// Writes the set of the node joining a and b to dest: at each site their common states, or all
// states of both when they share none. The result is the summed weight of the sites that share
// none.
int64_t TMPTree::Fitch(uint64_t* dest, const uint64_t* a, const uint64_t* b) const {
  return FKernels->FitchSets(dest, a, b, FWords, FWordWeights.data());
}

// The value may be relied on only where it is below bound; callers that need the full cost pass
// INT64_MAX.
int64_t TMPTree::Cost(const uint64_t* a, const uint64_t* b, int64_t bound) const {
  return FKernels->FitchCost(a, b, FWords, FWordWeights.data(), bound);
}

// The steps added when the subtree with set b is hung on the branch whose two sides have the sets
// x and y. Nothing is written, so many branches can be tried on one set of node sets. The bound
// works as in Cost.
int64_t TMPTree::Cost3(const uint64_t* b, const uint64_t* x, const uint64_t* y, int64_t bound) const {
  return FKernels->FitchCost3(b, x, y, FWords, FWordWeights.data(), bound);
}

// Zero leaves the limit as it is. The new limit also goes to the list of kept trees, which was
// created with the old one.
void TMPTree::SetMaxNoOfTrees(int32_t value) {
  if (value == 0) return;
  FMaxNoOfTrees = value;
  if (FBestTrees) FBestTrees->SetMaxNoOfTrees(value);
}

void TMPTree::SetNoOfInitialTrees(int32_t value) {
  if (value == 0) return;
  FNoOfInitialTrees = value;
}

int32_t TMPTree::NoOfTrees() const {
  return FBestTrees ? FBestTrees->GetNoOfTrees() : 0;
}

// The kept trees share one length, so the first speaks for all. With none kept, the answer is the
// length of the current tree, which makes sense only after ComputeAllSets; code that compares
// against kept trees therefore checks NoOfTrees first.
int32_t TMPTree::GetTreeLength() const {
  if (NoOfTrees() == 0)
    return static_cast<int32_t>(FLenDown[static_cast<size_t>(Root())]) + FUninformativeChanges;
  return static_cast<int32_t>(Round(FBestTrees->GetTreeValue(0)));
}

// With weights a site counts as often as its weight says: weights 2, 0, 1 give 3.
int32_t TMPTree::GetNoOfInfoSites() const {
  if (SiteWeights.empty()) return FNoOfInfoSites;
  int64_t sum = 0;
  for (int32_t k = 0; k < FNoOfInfoSites && k < static_cast<int32_t>(SiteWeights.size()); ++k)
    sum += SiteWeights[static_cast<size_t>(k)];
  return static_cast<int32_t>(sum);
}

// Takes every stride-th taxon from offset, then from the following starts, wrapping round. For n =
// 7, offset 1 and stride 3 the order is 1 4, 2 5, 0 3 6. Each taxon appears exactly once.
std::vector<int32_t> TMPTree::AdditionOrder(int32_t n, int32_t offset, int32_t stride) {
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(n));
  for (int32_t k = 0; k < stride && static_cast<int32_t>(order.size()) < n; ++k) {
    const int32_t s = (offset + k) % stride;
    for (int32_t i = s; i < n; i += stride) order.push_back(i);
  }
  return order;
}

// Not for the root, whose parent is -1.
int32_t TMPTree::Sibling(int32_t v) const {
  const int32_t a = FAnc[static_cast<size_t>(v)];
  return FDes1[static_cast<size_t>(a)] == v ? FDes2[static_cast<size_t>(a)] : FDes1[static_cast<size_t>(a)];
}

// Only the parent's slot and newChild's link are set; oldChild still names its former parent until
// the caller links it elsewhere. An oldChild that is not in the first slot is taken to be in the
// second without a check.
void TMPTree::ReplaceChild(int32_t parent, int32_t oldChild, int32_t newChild) {
  if (FDes1[static_cast<size_t>(parent)] == oldChild)
    FDes1[static_cast<size_t>(parent)] = newChild;
  else
    FDes2[static_cast<size_t>(parent)] = newChild;
  FAnc[static_cast<size_t>(newChild)] = parent;
}

// Fills Down and FLenDown for the subtree of v. A node is pushed twice: the first visit queues its
// children, the second, with both finished, joins their sets. FLenDown is the sum of the
// children's steps and those of the join.
void TMPTree::DownPass(int32_t v) {
  // Post-order without recursion: deep trees of many taxa must not exhaust the stack.
  std::vector<std::pair<int32_t, bool>> stack{{v, false}};
  while (!stack.empty()) {
    auto [u, expanded] = stack.back();
    stack.pop_back();
    const int32_t d1 = FDes1[static_cast<size_t>(u)], d2 = FDes2[static_cast<size_t>(u)];
    if (d1 < 0) {
      FLenDown[static_cast<size_t>(u)] = 0;
      continue;
    }
    if (!expanded) {
      stack.push_back({u, true});
      stack.push_back({d2, false});
      stack.push_back({d1, false});
      continue;
    }
    FLenDown[static_cast<size_t>(u)] = FLenDown[static_cast<size_t>(d1)] + FLenDown[static_cast<size_t>(d2)] +
                                       Fitch(Down(u), Down(d1), Down(d2));
  }
}

// Gives every branch both of its sides: Down(v) is the set of the subtree at v and Up(v) that of
// the rest of the tree seen from v. For any node but the root, FLenDown + FLenUp + the cost of
// Down against Up is the tree length, and the move search relies on this. The result leaves out
// FUninformativeChanges.
int64_t TMPTree::ComputeAllSets() {
  const int32_t root = Root();
  DownPass(root);
  const int32_t r1 = FDes1[static_cast<size_t>(root)], r2 = FDes2[static_cast<size_t>(root)];
  // The root only cuts a branch in two, so what lies beyond one of its children is just the other
  // child's subtree.
  std::copy(Down(r2), Down(r2) + FStride, Up(r1));
  std::copy(Down(r1), Down(r1) + FStride, Up(r2));
  FLenUp[static_cast<size_t>(r1)] = FLenDown[static_cast<size_t>(r2)];
  FLenUp[static_cast<size_t>(r2)] = FLenDown[static_cast<size_t>(r1)];
  std::vector<int32_t> stack{r1, r2};
  while (!stack.empty()) {
    const int32_t p = stack.back();
    stack.pop_back();
    const int32_t c1 = FDes1[static_cast<size_t>(p)], c2 = FDes2[static_cast<size_t>(p)];
    if (c1 < 0) continue;
    // Outside c1 lie everything outside p and the sibling c2. Up(p) must be finished first, which
    // holds because a node is stacked only after its Up is filled.
    FLenUp[static_cast<size_t>(c1)] =
        FLenUp[static_cast<size_t>(p)] + FLenDown[static_cast<size_t>(c2)] + Fitch(Up(c1), Up(p), Down(c2));
    FLenUp[static_cast<size_t>(c2)] =
        FLenUp[static_cast<size_t>(p)] + FLenDown[static_cast<size_t>(c1)] + Fitch(Up(c2), Up(p), Down(c1));
    stack.push_back(c1);
    stack.push_back(c2);
  }
  return FLenDown[static_cast<size_t>(root)];
}

// Turns an unrooted neighbour list into parent and child links, with the root placed on the branch
// of leaf 0. Leaf 0 is then always the root's first child, which SearchFrom depends on. The root
// must not occur in any list, and leaf 0 needs a neighbour, or at() throws.
void TMPTree::OrientFrom(const std::vector<std::vector<int32_t>>& adjacency) {
  const int32_t root = Root();
  std::fill(FAnc.begin(), FAnc.end(), -1);
  std::fill(FDes1.begin(), FDes1.end(), -1);
  std::fill(FDes2.begin(), FDes2.end(), -1);
  const int32_t x = adjacency[0].at(0);
  FDes1[static_cast<size_t>(root)] = 0;
  FDes2[static_cast<size_t>(root)] = x;
  FAnc[0] = root;
  FAnc[static_cast<size_t>(x)] = root;
  std::vector<std::pair<int32_t, int32_t>> stack{{x, 0}};
  while (!stack.empty()) {
    const auto [v, from] = stack.back();
    stack.pop_back();
    int32_t slot = 0;
    for (const int32_t w : adjacency[static_cast<size_t>(v)]) {
      if (w == from) continue;
      if (slot >= 2)
        throw EKestError("Application Error: a parsimony tree node has more than three branches");
      (slot == 0 ? FDes1 : FDes2)[static_cast<size_t>(v)] = w;
      FAnc[static_cast<size_t>(w)] = v;
      ++slot;
      stack.push_back({w, v});
    }
  }
}

// Reads a tree into the current links. With asGiven the root stays where the tree has it, so
// results per node can be written back to the same tree; otherwise the tree is treated as unrooted
// and rooted again at leaf 0. Sets and lengths are not computed here.
void TMPTree::LoadTopology(const TTreeData& tree, bool asGiven) {
  const int32_t n = FNoOfOTUs;
  if (tree.NoOfOTUs() != n) throw EKestError("Application Error: the tree has another number of taxa");
  const int32_t treeRoot = tree.FindRoot();
  // Node numbers of the tree mapped so that its root becomes node 2n-2.
  auto map = [&](int32_t v) {
    // The two numbers are swapped, so the mapping is its own inverse. With n = 5 and the tree's
    // root at 6, node 6 becomes 8 and node 8 becomes 6.
    if (v == treeRoot) return Root();
    if (v == Root()) return treeRoot;
    return v;
  };
  std::vector<std::vector<int32_t>> adjacency(static_cast<size_t>(2 * n - 1));
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeInfo node = tree.GetNode(k);
    const int32_t v = map(n + k);
    for (const int32_t raw : {node.des1, node.des2}) {
      const int32_t c = map(raw);
      // Checked for both ways of loading, before any of the links is overwritten.
      if (c < 0 || c >= 2 * n - 1) throw EKestError("Application Error: the tree names an unknown node");
      adjacency[static_cast<size_t>(v)].push_back(c);
      adjacency[static_cast<size_t>(c)].push_back(v);
    }
  }
  if (asGiven) {
    std::fill(FAnc.begin(), FAnc.end(), -1);
    for (int32_t k = 0; k < n - 1; ++k) {
      const TNodeInfo node = tree.GetNode(k);
      const int32_t v = map(n + k);
      FDes1[static_cast<size_t>(v)] = map(node.des1);
      FDes2[static_cast<size_t>(v)] = map(node.des2);
      FAnc[static_cast<size_t>(map(node.des1))] = v;
      FAnc[static_cast<size_t>(map(node.des2))] = v;
    }
    for (int32_t t = 0; t < n; ++t) FDes1[static_cast<size_t>(t)] = FDes2[static_cast<size_t>(t)] = -1;
    return;
  }
  // Unrooted: the root's two neighbours are joined, then the root is put back on the branch of leaf 0.
  const int32_t root = Root();
  // A copy, because the root's own list is cleared before its two neighbours are used.
  const std::vector<int32_t> top = adjacency[static_cast<size_t>(root)];
  if (top.size() != 2) throw EKestError("Application Error: the tree's root is not binary");
  adjacency[static_cast<size_t>(root)].clear();
  for (int32_t i = 0; i < 2; ++i) {
    auto& list = adjacency[static_cast<size_t>(top[static_cast<size_t>(i)])];
    // Each of the two neighbours puts the other in the root's place, which turns the two half
    // branches into one.
    std::replace(list.begin(), list.end(), root, top[static_cast<size_t>(1 - i)]);
  }
  OrientFrom(adjacency);
}

// Copies the current tree out with its length, uninformative steps included. The length is read
// from FLenDown of the root, so the sets must be up to date.
std::unique_ptr<TTreeData> TMPTree::MakeTreeData() const {
  const int32_t n = FNoOfOTUs;
  auto tree = std::make_unique<TTreeData>(n, false, false, false);
  // Internal nodes renumbered in post-order, so that every pair names smaller numbers and the root is
  // 2n-2.
  std::vector<int32_t> number(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t t = 0; t < n; ++t) number[static_cast<size_t>(t)] = t;
  int32_t next = n;
  std::vector<std::pair<int32_t, bool>> stack{{Root(), false}};
  while (!stack.empty()) {
    auto [u, expanded] = stack.back();
    stack.pop_back();
    if (FDes1[static_cast<size_t>(u)] < 0) continue;
    if (!expanded) {
      stack.push_back({u, true});
      stack.push_back({FDes2[static_cast<size_t>(u)], false});
      stack.push_back({FDes1[static_cast<size_t>(u)], false});
      continue;
    }
    const int32_t k = next++;
    number[static_cast<size_t>(u)] = k;
    tree->SetNode(k - n, number[static_cast<size_t>(FDes1[static_cast<size_t>(u)])],
                  number[static_cast<size_t>(FDes2[static_cast<size_t>(u)])]);
  }
  tree->SetFreq(1.0);
  tree->SetValue(static_cast<double>(FLenDown[static_cast<size_t>(Root())] + FUninformativeChanges));
  return tree;
}

// Keeps the list at one length: a shorter tree empties it, an equal one is added while there is
// room, a longer one is refused. After Clear the count is zero, so the second test lets the
// shorter tree through.
void TMPTree::OfferTree(const TTreeData& tree) {
  const double v = tree.Value();
  if (NoOfTrees() > 0 && v < GetTreeLength()) FBestTrees->Clear();
  if (NoOfTrees() > 0 && (NoOfTrees() >= FMaxNoOfTrees || v > GetTreeLength())) return;
  FBestTrees->AddTreeData(tree, false);
}

// Follows the rule of OfferTree for the current tree, but compares lengths before building a
// TTreeData, since this runs after every applied move and a refused tree then costs next to
// nothing.
void TMPTree::RecordCurrentTree() {
  ++NoOfTreesSearched;
  const auto v = static_cast<double>(FLenDown[static_cast<size_t>(Root())] + FUninformativeChanges);
  if (NoOfTrees() > 0) {
    if (v > GetTreeLength()) return;
    if (v == GetTreeLength() && NoOfTrees() >= FMaxNoOfTrees) return;
  }
  auto tree = MakeTreeData();
  if (NoOfTrees() > 0 && v < GetTreeLength()) FBestTrees->Clear();
  FBestTrees->AddTreeData(*tree, false);
}

// A true answer from the callback is a request to stop; without a callback the work goes on.
bool TMPTree::Report(int32_t percent) {
  return ProgressCallback && ProgressCallback(percent, Status);
}

// Adds the taxa one at a time, each on the branch where it costs least. order must hold every
// taxon once. order[0] hangs directly on the root; joints are numbered n upwards, so for n = 5
// they are 5, 6 and 7, with the root at 8.
void TMPTree::BuildByStepwiseAddition(const std::vector<int32_t>& order) {
  const int32_t n = FNoOfOTUs;
  const int32_t root = Root();
  std::fill(FAnc.begin(), FAnc.end(), -1);
  std::fill(FDes1.begin(), FDes1.end(), -1);
  std::fill(FDes2.begin(), FDes2.end(), -1);
  auto link = [&](int32_t parent, int32_t a, int32_t b) {
    FDes1[static_cast<size_t>(parent)] = a;
    FDes2[static_cast<size_t>(parent)] = b;
    FAnc[static_cast<size_t>(a)] = parent;
    FAnc[static_cast<size_t>(b)] = parent;
  };
  link(n, order[1], order[2]);
  link(root, order[0], n);
  for (int32_t i = 2; i <= n - 2; ++i) {
    const int32_t x = order[static_cast<size_t>(i + 1)];
    ComputeAllSets();
    // The first branch of the least cost; a branch that costs nothing ends the search at once.
    int64_t best = static_cast<int64_t>(n) * std::max<int64_t>(FWeightTotal, 1) + 1;
    // One taxon adds at most FWeightTotal steps, which is below the starting bound, so the first
    // branch tried already beats it and bestTarget never stays -1.
    int32_t bestTarget = -1;
    auto tryBranch = [&](int32_t target) {
      const int64_t c = Cost3(Down(x), Down(target), Up(target), best);
      if (c < best) {
        best = c;
        bestTarget = target;
      }
      return c == 0;
    };
    bool done = false;
    // The branch of order[0] is not listed: the root splits it, and its other half belongs to a
    // node that is. The i leaves here and the i - 1 joints below make the 2i - 1 branches of an
    // unrooted tree of i + 1 taxa.
    for (int32_t k = 1; k <= i && !done; ++k) done = tryBranch(order[static_cast<size_t>(k)]);
    for (int32_t j = n; j <= n + i - 2 && !done; ++j) done = tryBranch(j);
    const int32_t joint = n + i - 1;
    // Must be read before link makes the new joint the target's parent.
    const int32_t parent = FAnc[static_cast<size_t>(bestTarget)];
    ReplaceChild(parent, bestTarget, joint);
    link(joint, x, bestTarget);
  }
  ComputeAllSets();
}

// Builds the starting trees from different addition orders and leaves those accepted by seen in
// FInitialTrees. Each is also offered to the kept trees. This stage fills the first 10 percent of
// the progress.
void TMPTree::MakeInitialTrees() {
  const int32_t n = FNoOfOTUs;
  // Stride s offers s offsets, so strides 1 to n - 1 give n(n-1)/2 orders: 1 + 2 + 3 + 4 = 10 for
  // five taxa. A larger request is cut down for good, and the progress shares then use the smaller
  // number.
  const int64_t pairs = static_cast<int64_t>(n) * (n - 1) / 2;
  if (FNoOfInitialTrees > pairs) FNoOfInitialTrees = static_cast<int32_t>(pairs);
  FInitialTrees->DeleteAll();
  std::vector<std::unique_ptr<TTreeData>> all;
  int32_t built = 0;
  for (int32_t stride = 1; built < FNoOfInitialTrees; ++stride) {
    for (int32_t offset = 0; offset < stride && built < FNoOfInitialTrees; ++offset) {
      std::vector<int32_t> order;
      if (RandomAddition) {
        order.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
        // A shuffle from the back: position c - 1 is exchanged with one of the first c, itself
        // included, and is then final.
        for (int32_t c = n; c >= 2; --c)
          std::swap(order[static_cast<size_t>(c - 1)],
                    order[static_cast<size_t>(RandomIntBelow(RandomGenerator, static_cast<uint64_t>(c)))]);
      } else {
        order = AdditionOrder(n, offset, stride);
      }
      BuildByStepwiseAddition(order);
      auto tree = MakeTreeData();
      OfferTree(*tree);
      all.push_back(std::move(tree));
      ++built;
      Report(static_cast<int32_t>(Round(static_cast<double>(built) / FNoOfInitialTrees * 10)));
    }
  }
  TPartitionList seen(n, 10 * FNoOfInitialTrees, false);
  for (auto& tree : all) {
    if (FInitialTrees->Count() >= FNoOfInitialTrees) break;
    if (seen.AddTreeData(*tree, false)) FInitialTrees->Add(std::move(tree));
  }
}

// Tries B in each of its rootings on the branch above lower. downSide and upSide must be the sets
// of that branch's ends in the tree without B. Only a strictly lower cost replaces the best, so
// the first of several equal places wins.
void TMPTree::ScoreEdge(int32_t lower, const uint64_t* downSide, const uint64_t* upSide, TMove& best) {
  // Listing ties needs their exact cost, one above the bound that finds improvements.
  const int64_t bound = FTies ? best.Cost + 1 : best.Cost;
  for (size_t r = 0; r < FBRoots.size(); ++r) {
    const int64_t c = Cost3(&FBSets[r * FStride], downSide, upSide, bound);
    // Once an improvement is found, ties are no longer collected, as the caller then takes the
    // improvement instead.
    if (FTies && c == best.Cost && !best.Found) {
      TMove tie;
      tie.Cost = c;
      tie.Moved = best.Moved;
      tie.Target = lower;
      tie.Reroot = FBRoots[r];
      FTies->push_back(tie);
    } else if (c < best.Cost) {
      best.Cost = c;
      best.Target = lower;
      best.Reroot = FBRoots[r];
      best.Found = true;
    }
  }
}

// Scores the branches below v, down to FRadius levels from the cut. B does not lie below v, so the
// Down sets there hold as they are; only the outside has to be rebuilt on the way. Each level
// writes its own row of FScratch, so that a parent's set survives while its descendants are
// scored.
void TMPTree::ScoreDown(int32_t v, const uint64_t* upOfV, int32_t level, TMove& best) {
  const int32_t d1 = FDes1[static_cast<size_t>(v)], d2 = FDes2[static_cast<size_t>(v)];
  if (d1 < 0) return;
  uint64_t* up = &FScratch[static_cast<size_t>(level) * FStride];
  for (const auto& [c, sib] : {std::pair{d1, d2}, std::pair{d2, d1}}) {
    Fitch(up, Down(sib), upOfV);
    ScoreEdge(c, Down(c), up, best);
    if (level < FRadius) ScoreDown(c, up, level + 1, best);
  }
}

// Lists the ways B can be attached: FBRoots[r] belongs to row r of FBSets. The first entry, -1, is
// B as it hangs now and the only one without UseTBR. A B of one or two leaves has no other
// rooting.
void TMPTree::CollectRootings(int32_t b) {
  FBRoots.assign(1, -1);
  FBSets.assign(Down(b), Down(b) + FStride);
  const int32_t c1 = FDes1[static_cast<size_t>(b)], c2 = FDes2[static_cast<size_t>(b)];
  if (!UseTBR || c1 < 0 || (FDes1[static_cast<size_t>(c1)] < 0 && FDes1[static_cast<size_t>(c2)] < 0)) return;
  // Sets of B without the subtree below each node, one buffer per depth.
  std::vector<uint64_t> ub(static_cast<size_t>(FRadius + 2) * FStride);
  std::vector<uint64_t> rooted(FStride);
  auto descend = [&](auto&& self, int32_t v, const uint64_t* upOfV, int32_t depth) -> void {
    const int32_t d1 = FDes1[static_cast<size_t>(v)], d2 = FDes2[static_cast<size_t>(v)];
    if (d1 < 0 || depth > FRadius) return;
    uint64_t* up = &ub[static_cast<size_t>(depth) * FStride];
    for (const auto& [y, sib] : {std::pair{d1, d2}, std::pair{d2, d1}}) {
      Fitch(up, Down(sib), upOfV);
      Fitch(rooted.data(), Down(y), up);
      FBRoots.push_back(y);
      FBSets.insert(FBSets.end(), rooted.begin(), rooted.end());
      self(self, y, up, depth + 1);
    }
  };
  // The children of b are not listed themselves: rooting B on either of their branches gives the
  // same tree as the entry -1.
  descend(descend, c1, Down(c2), 1);
  descend(descend, c2, Down(c1), 1);
}

// Looks for a better place for B, the sibling of p, within FRadius branches of where it is. p must
// not be a child of the root. Nothing is changed: removing B and the joint a leaves p hanging from
// g, and the sets of that smaller tree are derived from the current ones.
void TMPTree::SearchFrom(int32_t p, TMove& best) {
  const int32_t root = Root();
  const int32_t a = FAnc[static_cast<size_t>(p)];
  const int32_t g = FAnc[static_cast<size_t>(a)];
  const int32_t b = Sibling(p);
  FRadius = std::max(1, SearchLevel);
  if (FScratch.size() < static_cast<size_t>(FRadius + 4) * FStride)
    FScratch.assign(static_cast<size_t>(FRadius + 4) * FStride, 0);
  const int64_t lengthB = FLenDown[static_cast<size_t>(b)];
  // The length of the tree without B: the subtree of p, all that lies outside a, and the branch
  // that now joins them. What remains of the total after taking off this and B's own length is
  // what B's present place costs.
  const int64_t rest =
      FLenDown[static_cast<size_t>(p)] + FLenUp[static_cast<size_t>(a)] + Cost(Down(p), Up(a), INT64_MAX);
  best = TMove();
  best.Moved = b;
  best.Cost = FLenDown[static_cast<size_t>(root)] - rest - lengthB;
  // A place that costs nothing cannot be improved; only equal places are still of interest.
  if (best.Cost <= 0 && !FTies) return;
  CollectRootings(b);
  ScoreDown(p, Up(a), 1, best);
  // Beyond the root there is only leaf 0, whose branch is the one p now hangs on, so there is
  // nowhere further up to go.
  if (g == root) return;
  // These three rows lie beyond the levels ScoreDown writes, which end at FRadius.
  uint64_t* upBuf = &FScratch[static_cast<size_t>(FRadius + 1) * FStride];
  uint64_t* cur = &FScratch[static_cast<size_t>(FRadius + 2) * FStride];
  uint64_t* next = &FScratch[static_cast<size_t>(FRadius + 3) * FStride];
  // The uncle's side and the branch above the grandparent, then further up while the radius allows.
  const int32_t u = Sibling(a);
  // cur is the set of g without B, and upBuf what the uncle u sees once B is gone. Up(g) can be
  // used as it stands, since B lies inside g.
  Fitch(cur, Down(p), Down(u));
  Fitch(upBuf, Down(p), Up(g));
  ScoreEdge(u, Down(u), upBuf, best);
  if (FRadius > 1) ScoreDown(u, upBuf, 2, best);
  ScoreEdge(g, cur, Up(g), best);
  int32_t top = g;
  for (int32_t level = 1; level < FRadius && FAnc[static_cast<size_t>(top)] != root; ++level) {
    const int32_t par = FAnc[static_cast<size_t>(top)];
    const int32_t s = Sibling(top);
    // s sees the part climbed so far, without B, together with everything outside par.
    Fitch(upBuf, cur, Up(par));
    ScoreEdge(s, Down(s), upBuf, best);
    if (level + 1 < FRadius) ScoreDown(s, upBuf, level + 2, best);
    Fitch(next, cur, Down(s));
    ScoreEdge(par, next, Up(par), best);
    // cur must describe the new top, with its sibling included and B still left out, before the
    // next level.
    std::swap(cur, next);
    top = par;
  }
}

// Carries out a move on an unrooted neighbour list, then roots it again at leaf 0 and recomputes
// every set. The parent links are left alone until OrientFrom, so above and Sibling still describe
// the old tree while edges change. Inner nodes may end up turned round, so node numbers from an
// earlier search need not fit the new tree.
void TMPTree::ApplyMove(const TMove& move) {
  const int32_t root = Root();
  const size_t nodes = static_cast<size_t>(2 * FNoOfOTUs - 1);
  std::vector<std::vector<int32_t>> adj(nodes);
  const int32_t r1 = FDes1[static_cast<size_t>(root)], r2 = FDes2[static_cast<size_t>(root)];
  auto addEdge = [&](int32_t x, int32_t y) {
    adj[static_cast<size_t>(x)].push_back(y);
    adj[static_cast<size_t>(y)].push_back(x);
  };
  auto removeEdge = [&](int32_t x, int32_t y) {
    auto& lx = adj[static_cast<size_t>(x)];
    lx.erase(std::find(lx.begin(), lx.end(), y));
    auto& ly = adj[static_cast<size_t>(y)];
    ly.erase(std::find(ly.begin(), ly.end(), x));
  };
  // The neighbour above v in the unrooted tree (the root itself is no node there).
  auto above = [&](int32_t v) {
    const int32_t q = FAnc[static_cast<size_t>(v)];
    return q == root ? (v == r1 ? r2 : r1) : q;
  };
  for (size_t v = 0; v < nodes; ++v) {
    const auto vi = static_cast<int32_t>(v);
    // The branch through the root joins r1 and r2 directly; it is added from r1, so r2 is passed
    // over.
    if (vi == root || vi == r2) continue;
    addEdge(vi, above(vi));
  }
  const int32_t b = move.Moved;
  const int32_t a = FAnc[static_cast<size_t>(b)];
  const int32_t p = Sibling(b);
  const int32_t g = above(a);
  const int32_t t = move.Target;
  // Taking a out joins p to g, so a target branch that ended at a now ends at g.
  const int32_t tUp = above(t) == a ? g : above(t);
  removeEdge(a, p);
  removeEdge(a, g);
  addEdge(p, g);
  removeEdge(t, tUp);
  // The freed joint a, still holding b, is put into the target branch, so no node is created or
  // lost.
  addEdge(a, t);
  addEdge(a, tUp);
  if (move.Reroot >= 0) {
    const int32_t c1 = FDes1[static_cast<size_t>(b)], c2 = FDes2[static_cast<size_t>(b)];
    // Since CollectRootings never lists a child of b, py is never b itself. The joint b is taken
    // out between c1 and c2, which are joined, and put back on the branch above y.
    const int32_t y = move.Reroot, py = FAnc[static_cast<size_t>(y)];
    removeEdge(b, c1);
    removeEdge(b, c2);
    addEdge(c1, c2);
    removeEdge(y, py);
    addEdge(b, y);
    addEdge(b, py);
  }
  OrientFrom(adj);
  ComputeAllSets();
}

// Applies the first improving move of each p at once and goes on with the next p; it ends after a
// whole pass without one. That end is reached because every move shortens the tree. Sets must be
// current on entry. False means that a stop was requested.
bool TMPTree::ImproveCurrentTree(int32_t treeIndex) {
  const int32_t n = FNoOfOTUs;
  const int32_t root = Root();
  // FSettled and its counters serve the progress display alone; they do not shorten the search.
  std::fill(FSettled.begin(), FSettled.end(), 0);
  int32_t settled = 0, maxSettled = 0;
  bool improved = true;
  while (improved) {
    improved = false;
    for (int32_t p = 0; p <= 2 * n - 3; ++p) {
      if (FAnc[static_cast<size_t>(p)] == root) continue;
      TMove move;
      SearchFrom(p, move);
      if (move.Found) {
        ApplyMove(move);
        RecordCurrentTree();
        improved = true;
        std::fill(FSettled.begin(), FSettled.end(), 0);
        settled = 0;
      } else if (!FSettled[static_cast<size_t>(p)]) {
        FSettled[static_cast<size_t>(p)] = 1;
        maxSettled = std::max(maxSettled, ++settled);
      }
      // maxSettled keeps the share from falling back after an improvement. For the second of four
      // trees, half settled, it is (0.5 + 1) / 4 = 0.375, reported as 10 + 34 = 44 percent.
      const double share = (static_cast<double>(maxSettled) / (2 * n - 3) + treeIndex) / FNoOfInitialTrees;
      if (Report(10 + static_cast<int32_t>(Round(share * 90)))) return false;
    }
  }
  return true;
}

// Adds the trees of equal length one move away from current, which must already be loaded and
// evaluated. Returns 1 when a shorter tree turned up and is now the loaded one, 0 when there was
// none and -1 on a stop request.
int32_t TMPTree::KeepEqualNeighbours(const TTreeData& current) {
  const int32_t n = FNoOfOTUs;
  const int32_t length = GetTreeLength();
  std::vector<TMove> ties;
  for (int32_t p = 0; p <= 2 * n - 3; ++p) {
    if (FAnc[static_cast<size_t>(p)] == Root()) continue;
    TMove move;
    ties.clear();
    FTies = &ties;
    SearchFrom(p, move);
    // Reset at once, since a later search would otherwise go on writing to this local list.
    FTies = nullptr;
    if (move.Found) {
      ApplyMove(move);
      RecordCurrentTree();
      return 1;
    }
    for (size_t k = 0; k < ties.size() && NoOfTrees() < FMaxNoOfTrees; ++k) {
      ApplyMove(ties[k]);
      RecordCurrentTree();
      if (GetTreeLength() < length) return 1;
      // The remaining ties name nodes of the tree as it was loaded before the move. Loading it
      // again in the same way restores that numbering, without which they would point at other
      // subtrees.
      LoadTopology(current, false);
      ComputeAllSets();
    }
    if (Report(100)) return -1;
  }
  return 0;
}

// Searches once more with TBR and at least FinalRoundLevel, first from the end point of each
// starting tree, then around the kept trees. The caller's settings are put back afterwards, also
// when the round was stopped.
bool TMPTree::FinalRound(const std::vector<std::unique_ptr<TTreeData>>& endPoints) {
  const bool tbr = UseTBR;
  const int32_t level = SearchLevel;
  UseTBR = true;
  SearchLevel = std::max(SearchLevel, FinalRoundLevel);
  // Progress is counted as part of the last starting tree, so that it does not start over.
  const int32_t last = std::max(0, FInitialTrees->Count() - 1);
  bool completed = true;
  for (size_t e = 0; e < endPoints.size() && completed; ++e) {
    LoadTopology(*endPoints[e], false);
    ComputeAllSets();
    completed = ImproveCurrentTree(last);
  }
  // Kept trees are appended; a shorter one clears the list, which is then gone through again.
  for (int32_t i = 0; i < NoOfTrees() && completed; ++i) {
    const auto tree = FBestTrees->GetTreeData(i);
    LoadTopology(*tree, false);
    ComputeAllSets();
    const int32_t found = KeepEqualNeighbours(*tree);
    completed = found >= 0;
    if (found > 0) {
      completed = ImproveCurrentTree(last);
      // The shorter tree has emptied the list, so the index starts again at the first of the new
      // ones.
      i = -1;
    }
  }
  UseTBR = tbr;
  SearchLevel = level;
  return completed;
}

// Runs the whole search and returns false when it was stopped; trees kept up to then stay
// available. Packing comes first because building the starting trees already needs the leaves'
// sets.
bool TMPTree::Search() {
  FBestTrees->Clear();
  FBestTrees->SetMaxNoOfTrees(FMaxNoOfTrees);
  PackSites();
  MakeInitialTrees();
  bool completed = true;
  std::vector<std::unique_ptr<TTreeData>> endPoints;
  for (int32_t i = 0; i < FInitialTrees->Count() && completed; ++i) {
    LoadTopology(*FInitialTrees->GetItems(i), false);
    ComputeAllSets();
    // A starting tree counts as a candidate even if no move improves it.
    RecordCurrentTree();
    completed = ImproveCurrentTree(i);
    if (FinalRoundLevel > 0) endPoints.push_back(MakeTreeData());
  }
  if (completed && FinalRoundLevel > 0) completed = FinalRound(endPoints);
  FBestTrees->BuildPartitionFrequencyList(1, 0.5);
  FScratch.clear();
  FScratch.shrink_to_fit();
  return completed;
}

void TMPTree::GetTreeList(TTreeList& list, bool checkSameLength) {
  list.DeleteAll();
  FBestTrees->FillTreeList(list);
  if (checkSameLength && !list.IsSameTreeLength())
    throw EKestError("TTreeList contains parsimony trees with different tree lengths");
}

// An index out of range leaves tree untouched. Branch lengths are worked out only if the receiving
// tree is already set to have them, which also replaces the current topology.
void TMPTree::GetTreeData(int32_t index, TTreeData& tree) {
  if (index < 0 || index >= NoOfTrees()) return;
  auto fresh = FBestTrees->GetTreeData(index);
  if (tree.isBLen()) ComputeMPBLens(*fresh);
  tree.Assign(*fresh);
}

// The tree is evaluated in place of the current one; the kept trees are not affected.
int32_t TMPTree::GetTreeLengthOf(const TTreeData& tree) {
  PackSites();
  LoadTopology(tree, true);
  return static_cast<int32_t>(ComputeAllSets()) + FUninformativeChanges;
}

// Sets each branch to the changes between the state sets of its two ends, divided by the number of
// sites, and returns their sum. A tree with another number of taxa is left alone and gives 0.
double TMPTree::ComputeMPBLens(TTreeData& tree) {
  const int32_t n = FNoOfOTUs;
  if (tree.NoOfOTUs() != n) return 0;
  tree.SetIsBLen(true);
  PackSites();
  LoadTopology(tree, true);
  tree.SetValue(static_cast<double>(ComputeAllSets()));
  const int32_t root = Root();
  const int32_t treeRoot = tree.FindRoot();
  auto treeNode = [&](int32_t v) { return v == root ? treeRoot : (v == treeRoot ? root : v); };
  const size_t nodes = static_cast<size_t>(2 * n - 1);
  // The state set of every node from its three sides.
  std::vector<uint64_t> sets(nodes * FStride), e1(FStride), e2(FStride), both(FStride);
  for (size_t v = 0; v < nodes; ++v) {
    uint64_t* s = &sets[v * FStride];
    const int32_t d1 = FDes1[v], d2 = FDes2[v];
    if (d1 < 0) {
      std::copy(Down(static_cast<int32_t>(v)), Down(static_cast<int32_t>(v)) + FStride, s);
      continue;
    }
    // The root has no side above it, so each child stands alone where an inner node would join its
    // upper side with one child.
    if (static_cast<int32_t>(v) == root) {
      std::copy(Down(d1), Down(d1) + FStride, e2.begin());
      std::copy(Down(d2), Down(d2) + FStride, e1.begin());
    } else {
      Fitch(e2.data(), Up(static_cast<int32_t>(v)), Down(d1));
      Fitch(e1.data(), Up(static_cast<int32_t>(v)), Down(d2));
    }
    Fitch(both.data(), e2.data(), e1.data());
    Fitch(s, both.data(), Down(static_cast<int32_t>(v)));
  }
  std::vector<double> changes(nodes, 0.0);
  const int32_t r1 = FDes1[static_cast<size_t>(root)], r2 = FDes2[static_cast<size_t>(root)];
  for (size_t v = 0; v < nodes; ++v) {
    const auto vi = static_cast<int32_t>(v);
    if (vi == root || FAnc[v] == root) continue;
    changes[v] = static_cast<double>(
        Cost(&sets[v * FStride], &sets[static_cast<size_t>(FAnc[v]) * FStride], INT64_MAX));
  }
  // The root is no real node of the unrooted tree, so the changes between its two children are
  // counted once, on r1, instead of on both halves.
  changes[static_cast<size_t>(r1)] = static_cast<double>(
      Cost(&sets[static_cast<size_t>(r1) * FStride], &sets[static_cast<size_t>(r2) * FStride], INT64_MAX));
  for (int32_t t = 0; t < n; ++t)
    changes[static_cast<size_t>(t)] += FUniqueStateCount[static_cast<size_t>(t)];
  double sum = 0;
  for (size_t v = 0; v < nodes; ++v) {
    if (static_cast<int32_t>(v) == root) continue;
    const double len = FNoOfSites > 0 ? changes[v] / FNoOfSites : 0.0;
    tree.SetBLen(treeNode(static_cast<int32_t>(v)), len);
    sum += len;
  }
  return sum;
}

// Gives each inner node the share of informative sites at which its clade and the rest of the tree
// have at most one state in common.
double TMPTree::ComputeConsistency(TTreeData& tree) {
  const int32_t n = FNoOfOTUs;
  if (tree.NoOfOTUs() != n) return 0;
  tree.SetIsStats(true);
  for (int32_t j = 0; j <= 2 * n - 3; ++j) tree.SetStats(j, 0);
  if (n == 3) throw EKestError("division by zero in TMPTree.ComputeConsistency");
  PackSites();
  LoadTopology(tree, true);
  const int32_t root = Root();
  const int32_t treeRoot = tree.FindRoot();
  auto treeNode = [&](int32_t v) { return v == root ? treeRoot : (v == treeRoot ? root : v); };
  // In: the states observed inside a clade; Out: those outside it. They take the place of the node sets,
  // which every other evaluation packs anew, and a leaf's own set is its In.
  uint64_t* in = FDown.data();
  uint64_t* out = FUp.data();
  std::vector<int32_t> post;
  std::vector<std::pair<int32_t, bool>> stack{{root, false}};
  while (!stack.empty()) {
    auto [u, expanded] = stack.back();
    stack.pop_back();
    const int32_t d1 = FDes1[static_cast<size_t>(u)], d2 = FDes2[static_cast<size_t>(u)];
    if (d1 >= 0 && !expanded) {
      stack.push_back({u, true});
      stack.push_back({d2, false});
      stack.push_back({d1, false});
      continue;
    }
    post.push_back(u);
  }
  // Children come before parents in post, so both sides are complete when they are united; the
  // loop after it runs backwards so that a parent's outside is ready before its children's.
  for (const int32_t v : post) {
    uint64_t* s = &in[static_cast<size_t>(v) * FStride];
    const int32_t d1 = FDes1[static_cast<size_t>(v)], d2 = FDes2[static_cast<size_t>(v)];
    if (d1 < 0) continue;
    const uint64_t* x = &in[static_cast<size_t>(d1) * FStride];
    const uint64_t* y = &in[static_cast<size_t>(d2) * FStride];
    for (size_t k = 0; k < FStride; ++k) s[k] = x[k] | y[k];
  }
  for (auto it = post.rbegin(); it != post.rend(); ++it) {
    const int32_t v = *it;
    const int32_t d1 = FDes1[static_cast<size_t>(v)], d2 = FDes2[static_cast<size_t>(v)];
    if (d1 < 0) continue;
    for (const auto& [c, sib] : {std::pair{d1, d2}, std::pair{d2, d1}}) {
      uint64_t* o = &out[static_cast<size_t>(c) * FStride];
      const uint64_t* other = &in[static_cast<size_t>(sib) * FStride];
      if (v == root) {
        std::copy(other, other + FStride, o);
      } else {
        const uint64_t* ov = &out[static_cast<size_t>(v) * FStride];
        for (size_t k = 0; k < FStride; ++k) o[k] = ov[k] | other[k];
      }
    }
  }
  const int64_t c = GetNoOfInfoSites();
  double sum = 0;
  for (int32_t k = n; k < 2 * n - 1; ++k) {
    if (k == root) continue;
    const uint64_t* x = &in[static_cast<size_t>(k) * FStride];
    const uint64_t* y = &out[static_cast<size_t>(k) * FStride];
    int64_t j = 0;
    for (int32_t w = 0; w < FWords; ++w) {
      uint64_t one = 0, two = 0;
      for (int32_t s = 0; s < FPlanes; ++s) {
        const uint64_t shared =
            x[static_cast<size_t>(s) * FWords + w] & y[static_cast<size_t>(s) * FWords + w];
        // two collects the sites with a second shared state, so it must be updated before one
        // takes in the current plane. Inside {A,C} and outside {C,G} share only C and the site
        // counts; with {A,C,T} outside, A and C are shared and it does not.
        two |= one & shared;
        one |= shared;
      }
      // Unused bits hold every state on both sides, so they are set in two and drop out of the
      // count without a mask.
      j += static_cast<int64_t>(__builtin_popcountll(~two)) * FWordWeights[static_cast<size_t>(w)];
    }
    const double value = c >= 1 && j >= 1 ? static_cast<double>(j) / static_cast<double>(c) : 0.0;
    tree.SetStats(treeNode(k) - n, value);
    sum += value;
  }
  return sum / (n - 3);
}

}  // namespace kest
