// Site configurations of the likelihood tree: the leaves' character codes, the classes of sites that agree
// below (L1) and outside (L0) every internal node, and the site patterns at the root.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/tree/InitSiteConfigThread.h"
#include "ml/tree/MLTree.h"

namespace kest {

namespace {

constexpr int32_t kNucGapCode = 15;
constexpr int32_t kNucOtherCode = 16;
constexpr int32_t kAminoGapCode = 21;
constexpr int32_t kAminoOtherCode = 22;
constexpr const char* kAminoLetters = "ARNDCQEGHILKMFPSTWYV";

// States (A, T, C, G) of nucleotide codes 1..16.
constexpr uint8_t kNucStates[17][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                                       {1, 0, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 0, 0},
                                       {0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0},
                                       {1, 1, 1, 1}, {1, 1, 1, 1}};

int32_t NucCode(char ch) {
  switch (UpCase(ch)) {
    case 'A':
      return 1;
    case 'T':
    case 'U':
      return 2;
    case 'C':
      return 3;
    case 'G':
      return 4;
    case 'R':
      return 5;
    case 'Y':
      return 6;
    case 'M':
      return 7;
    case 'K':
      return 8;
    case 'W':
      return 9;
    case 'S':
      return 10;
    case 'B':
      return 11;
    case 'V':
      return 12;
    case 'D':
      return 13;
    case 'H':
      return 14;
    case '-':
      return kNucGapCode;
    default:
      return kNucOtherCode;
  }
}

int32_t AminoCode(char ch) {
  const char u = UpCase(ch);
  if (u == '-') return kAminoGapCode;
  const char* at = u ? std::strchr(kAminoLetters, u) : nullptr;
  return at ? static_cast<int32_t>(at - kAminoLetters) + 1 : kAminoOtherCode;
}

// The code of every byte, for one data type (0 nucleotides, 1 amino acids).
struct TCodeTable {
  std::array<uint8_t, 256> Code{};
  explicit TCodeTable(uint8_t DataType) {
    for (int c = 0; c < 256; ++c)
      Code[static_cast<size_t>(c)] = static_cast<uint8_t>(DataType == 0 ? NucCode(static_cast<char>(c))
                                                                        : AminoCode(static_cast<char>(c)));
  }
};

// The combined gap set: the common part when there is one, else both.
inline uint8_t CombineGaps(uint8_t x, uint8_t y) {
  const uint8_t both = x & y;
  return both != 0 ? both : static_cast<uint8_t>(x | y);
}

// Numbers pairs of configuration numbers in order of first appearance: a direct table while the pairs are
// few, an open-addressing hash table otherwise.
class TPairNumbering {
 public:
  TPairNumbering(int32_t Range1, int32_t Range2, int32_t Sites) : FRange2(Range2 + 1), FTables(Take()) {
    const int64_t pairs = (static_cast<int64_t>(Range1) + 1) * FRange2;
    // At most one new pair per site.
    if (FTables.Used.size() < static_cast<size_t>(Sites) + 1)
      FTables.Used.resize(static_cast<size_t>(Sites) + 1);
    FUsed = FTables.Used.data();
    if (pairs <= std::max<int64_t>(4096, 2 * static_cast<int64_t>(Sites))) {
      if (FTables.Direct.size() < static_cast<size_t>(pairs))
        FTables.Direct.resize(static_cast<size_t>(pairs), 0);
      FDirect = FTables.Direct.data();
    } else {
      size_t cap = 16;
      FShift = 60;
      while (cap < 2 * static_cast<size_t>(Sites) + 2) {
        cap <<= 1;
        --FShift;
      }
      // A table of another size holds no entries of this one's hashing: it is cleared as a whole.
      if (FTables.Keys.size() != cap) {
        FTables.Keys.assign(cap, 0);
        FTables.Values.assign(cap, 0);
      }
      FKeys = FTables.Keys.data();
      FValues = FTables.Values.data();
      FMask = cap - 1;
    }
  }

  TPairNumbering(const TPairNumbering&) = delete;
  TPairNumbering& operator=(const TPairNumbering&) = delete;

  ~TPairNumbering() {
    if (FDirect)
      for (size_t i = 0; i < FUsedCount; ++i) FDirect[FUsed[i]] = 0;
    else
      for (size_t i = 0; i < FUsedCount; ++i) FKeys[FUsed[i]] = 0;
    --Depth();
  }

  // The number of (a, b); Next is given to an unseen pair and then advanced.
  int32_t Number(int32_t a, int32_t b, int32_t& Next) {
    if (FDirect) {
      const size_t i = static_cast<size_t>(static_cast<int64_t>(a) * FRange2 + b);
      int32_t& slot = FDirect[i];
      if (slot == 0) {
        slot = Next++;
        FUsed[FUsedCount++] = i;
      }
      return slot;
    }
    const uint64_t key =
        ((static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b)) + 1;
    size_t h = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> FShift);
    while (FKeys[h] != 0) {
      if (FKeys[h] == key) return FValues[h];
      h = (h + 1) & FMask;
    }
    FKeys[h] = key;
    FValues[h] = Next++;
    FUsed[FUsedCount++] = h;
    return FValues[h];
  }

 private:
  // The tables of one thread's numberings, kept from one numbering to the next: a node's numbering would
  // otherwise allocate and clear a table of the sites' size for a few thousand lookups (the search numbers
  // regrafted nodes by the thousand). Each numbering clears only the entries it used. Numberings nest (a
  // block numbering inside a node's), so the thread keeps a stack of them.
  struct TTables {
    std::vector<int32_t> Direct;
    std::vector<uint64_t> Keys;
    std::vector<int32_t> Values;
    std::vector<size_t> Used;
  };

  static size_t& Depth() {
    thread_local size_t depth = 0;
    return depth;
  }

  static TTables& Take() {
    thread_local std::vector<std::unique_ptr<TTables>> stack;
    size_t& depth = Depth();
    if (stack.size() <= depth) stack.push_back(std::make_unique<TTables>());
    return *stack[depth++];
  }

  int64_t FRange2;
  TTables& FTables;
  int32_t* FDirect = nullptr;
  uint64_t* FKeys = nullptr;
  int32_t* FValues = nullptr;
  size_t* FUsed = nullptr;
  size_t FUsedCount = 0;
  size_t FMask = 0;
  int FShift = 60;
};

// Numbers a node's configurations pattern block by pattern block: the pair Pair(s) = (x, y), x in
// 0..Range1 and y in 0..Range2, at each pattern's first site, numbered in order of first appearance within
// its block. Config receives the number of every site (0 for a site of no pattern), FirstSite the first
// site of each configuration and Ends the last configuration of each block; returns the count.
template <class TPair>
int32_t NumberByBlock(const std::vector<int32_t>& SitePattern, const std::vector<int32_t>& PatternSite,
                      int32_t Range1, int32_t Range2, TPair Pair, int32_t* Config,
                      std::vector<int32_t>& FirstSite, std::vector<int32_t>& Ends) {
  const int32_t patterns = static_cast<int32_t>(PatternSite.size()) - 1;
  const int32_t block = TMLTree::kConfigBlock;
  const int32_t blocks = (patterns + block - 1) / block;
  // The block goes into the pair: a leaf's codes recur in every block.
  TPairNumbering numbers(blocks * (Range1 + 1) - 1, Range2, patterns);
  std::vector<int32_t> of(static_cast<size_t>(patterns) + 1, 0);
  FirstSite.assign(1, 0);
  Ends.assign(static_cast<size_t>(blocks) + 1, 0);
  int32_t next = 1;
  for (int32_t b = 0; b < blocks; ++b) {
    const int32_t last = std::min(patterns, (b + 1) * block);
    for (int32_t i = b * block + 1; i <= last; ++i) {
      const int32_t site = PatternSite[static_cast<size_t>(i)];
      const std::pair<int32_t, int32_t> xy = Pair(site);
      const int32_t before = next;
      of[static_cast<size_t>(i)] = numbers.Number(b * (Range1 + 1) + xy.first, xy.second, next);
      if (next != before) FirstSite.push_back(site);
    }
    Ends[static_cast<size_t>(b) + 1] = next - 1;
  }
  const int32_t sites = static_cast<int32_t>(SitePattern.size()) - 1;
  for (int32_t s = 1; s <= sites; ++s)
    Config[s] = of[static_cast<size_t>(SitePattern[static_cast<size_t>(s)])];
  return next - 1;
}

}  // namespace

void TMLTree::InitLeafConfigs() {
  const int32_t n = NoOfSeqs;
  const uint8_t dataType = Model->SeqDataType;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p = static_cast<int32_t>(Round(static_cast<Extended>(i) / n * 100.0));
    if (p % 10 == 0) DoProgress(p, "Initializing site configuration");
    TMLTreeNode& leaf = *Node[static_cast<size_t>(i)];
    leaf.InitLeafL1();
    leaf.L1Config[0] = 0;
    const std::string& seq = (*Seqs)[i];
    if (dataType == 0 || dataType == 1) {
      const int32_t gap = dataType == 0 ? kNucGapCode : kAminoGapCode;
      static const TCodeTable nucleotides(0), aminoAcids(1);
      const uint8_t* codes = (dataType == 0 ? nucleotides : aminoAcids).Code.data();
      for (int32_t s = NoOfSites; s >= 1; --s) {
        const int32_t code = codes[static_cast<uint8_t>(seq[static_cast<size_t>(s - 1)])];
        leaf.L1Config[s] = code;
        leaf.L1Site[static_cast<size_t>(code)] = s;
        leaf.SubtreeGaps[s] = code == gap ? 2 : 1;
      }
    }
    const int32_t S = leaf.NoOfStates;
    for (int32_t code = 1; code <= leaf.NoOfL1Configs; ++code) {
      double* v = leaf.L1.At(0, code);
      for (int32_t k = 0; k < S; ++k) {
        if (S == 4)
          v[k] = kNucStates[code][k];
        else
          v[k] = code >= kAminoGapCode || code == k + 1 ? 1.0 : 0.0;
      }
    }
  }
  DoProgress(100, "Initializing site configuration");
}

const int32_t* TMLTree::SkippedSiteWeights() const {
  if (!Model || !Model->SkipWeightlessSites || !Model->BootTable) return nullptr;
  // A short table is refused by ResetSiteConfig.
  if (static_cast<int64_t>(Model->BootTable->size()) <= NoOfSites) return nullptr;
  return Model->BootTable->data();
}

void TMLTree::ComputeL1Config(TMLTreeNode* v, bool AllocL1, bool Gaps, bool ByBlock) {
  CheckAbort();
  if (v->IsOTU()) return;
  const TMLTreeNode& d1 = *v->Des1;
  const TMLTreeNode& d2 = *v->Des2;
  TPairNumbering numbers(d1.NoOfL1Configs, d2.NoOfL1Configs, NoOfSites);
  std::vector<int32_t> firstSite{0};
  int32_t next = 1;
  const int32_t* weight = SkippedSiteWeights();
  if (Gaps)
    for (int32_t s = 1; s <= NoOfSites; ++s)
      v->SubtreeGaps[s] = CombineGaps(d1.SubtreeGaps[s], d2.SubtreeGaps[s]);
  for (int32_t s = 1; s <= NoOfSites; ++s) {
    // A weightless site belongs to no configuration: no pattern reads it.
    if (weight && weight[s] == 0) {
      v->L1Config[s] = 0;
      continue;
    }
    const int32_t before = next;
    const int32_t k = numbers.Number(d1.L1Config[s], d2.L1Config[s], next);
    if (next != before) firstSite.push_back(s);
    v->L1Config[s] = k;
  }
  int32_t count = next - 1;
  v->L1Block.clear();
  if (ByBlock && NumbersByBlock() &&
      2 * static_cast<int64_t>(count) > static_cast<int64_t>(FPatternSite.size()) - 1)
    count = NumberByBlock(
        FSitePattern, FPatternSite, d1.NoOfL1Configs, d2.NoOfL1Configs,
        [&](int32_t s) { return std::make_pair(d1.L1Config[s], d2.L1Config[s]); }, v->L1Config, firstSite,
        v->L1Block);
  FConfigEpoch.fetch_add(1, std::memory_order_acq_rel);
  if (v->NoOfL1Configs >= 1) v->FreeL1();
  v->NoOfL1Configs = count;
  v->L1Site = std::move(firstSite);
  // Grown by doubling: kept at every node while the search runs.
  v->L1Site.shrink_to_fit();
  if (count >= 1 && AllocL1) v->AllocL1();
  CheckAbort();
}

void TMLTree::ComputeL0Config(TMLTreeNode* v, bool Gaps) {
  CheckAbort();
  if (v->IsOTU()) return;
  const size_t sites = static_cast<size_t>(NoOfSites) + 1;
  TMLTreeNode* a = v->Anc;
  int32_t count = 0;
  std::vector<int32_t> firstSite;
  if (v == Root) {
    count = v->NoOfL1Configs;
    firstSite = v->L1Site;
    std::memcpy(v->L0Config, v->L1Config, sites * sizeof(int32_t));
  } else {
    const TMLTreeNode* w = a->Des1 == v ? a->Des2 : a->Des1;
    if (a == Root) {
      count = w->NoOfL1Configs;
      firstSite = w->L1Site;
      std::memcpy(v->L0Config, w->L1Config, sites * sizeof(int32_t));
    } else {
      TPairNumbering numbers(a->NoOfL0Configs, w->NoOfL1Configs, NoOfSites);
      firstSite.push_back(0);
      int32_t next = 1;
      const int32_t* weight = SkippedSiteWeights();
      for (int32_t s = 1; s <= NoOfSites; ++s) {
        if (weight && weight[s] == 0) {
          v->L0Config[s] = 0;
          continue;
        }
        const int32_t before = next;
        v->L0Config[s] = numbers.Number(a->L0Config[s], w->L1Config[s], next);
        if (next != before) firstSite.push_back(s);
      }
      count = next - 1;
    }
  }
  FConfigEpoch.fetch_add(1, std::memory_order_acq_rel);
  v->FreeL0();
  v->L0Site = std::move(firstSite);
  v->L0Site.resize(static_cast<size_t>(count) + 1, 0);
  v->L0Site.shrink_to_fit();
  v->NoOfL0Configs = count;
  if (v == Root) {
    v->AllocL0();
    for (int32_t c = 0; c <= count; ++c)
      for (int32_t r = 0; r < v->NoOfRates; ++r) {
        double* x = v->L0.At(r, c);
        for (int32_t k = 0; k < v->NoOfStates; ++k) x[k] = 1.0;
      }
  }
  CheckAbort();
  if (!Gaps) return;
  if (v == Root) {
    std::memcpy(v->Des1SideGaps, v->Des1->SubtreeGaps, sites);
    std::memcpy(v->Des2SideGaps, v->Des2->SubtreeGaps, sites);
  } else {
    const uint8_t* outside = a->Des1 == v ? a->Des2SideGaps : a->Des1SideGaps;
    for (int32_t s = 1; s <= NoOfSites; ++s) {
      v->Des1SideGaps[s] = CombineGaps(v->Des1->SubtreeGaps[s], outside[s]);
      v->Des2SideGaps[s] = CombineGaps(v->Des2->SubtreeGaps[s], outside[s]);
    }
  }
  CheckAbort();
}

bool TMLTree::StartNumberingByBlock() {
  if (NoOfThreads <= 1 || GetNoOfPatterns() <= kPatternBlock ||
      static_cast<int64_t>(NoOfSites) * NoOfSeqs > kBlockNumberingCells)
    return false;
  FSitePattern.assign(Root->L1Config, Root->L1Config + NoOfSites + 1);
  FPatternSite = Root->L1Site;
  return true;
}

void TMLTree::ResetSiteConfig() {
  FSitePattern.clear();
  FPatternSite.clear();
  {
    TInitSiteConfigThread pass(this);
    pass.Start();
    pass.WaitFor();
    if (!pass.Success) {
      // A stop during the pass is the user's, not a failure.
      if (pass.Aborted) throw EAbort("Operation aborted");
      throw EKestError("Error in TMLTree.ResetSiteConfig: " + pass.Message);
    }
  }
  const int32_t patterns = GetNoOfPatterns();
  PatternCount.assign(static_cast<size_t>(patterns) + 1, 0);
  PatternWeight.assign(static_cast<size_t>(patterns) + 1, 0);
  const std::vector<int32_t>* weights = Model->BootTable;
  if (weights && static_cast<int64_t>(weights->size()) <= NoOfSites)
    throw EKestError("APPLICATION ERROR: the site weight table is shorter than the sequences");
  for (int32_t s = 1; s <= NoOfSites; ++s) {
    const int32_t p = Root->L1Config[s];
    if (p == 0) continue;
    ++PatternCount[static_cast<size_t>(p)];
    if (weights) PatternWeight[static_cast<size_t>(p)] += (*weights)[static_cast<size_t>(s)];
  }
  DoProgress(100, "Iterating site configuration");
}

void TMLTree::InitSiteConfig() {
  for (int32_t i = NoOfSeqs; i <= 2 * NoOfSeqs - 2; ++i) Node[static_cast<size_t>(i)]->Flag = false;
  ResetSiteConfig();
}

}  // namespace kest
