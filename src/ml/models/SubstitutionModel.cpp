/*
 * Reduces an alignment to what the models need: state codes and allowed-state sets per site,
 * frequencies, pair counts, rate sums and a first share of invariant sites. SummarizeSeqs drives
 * this: it picks the coverage cut-off, chains the sequences by similarity, then compares
 * neighbours in the chain at each site. The coverage queries and ComputePDistMatrix count coverage
 * afresh but apply the SiteCoverage already set. Sites are numbered from 1, with element 0 of the
 * site arrays unused, while thread blocks run from First (0-based) up to but not including Last.
 * Threads write to separate elements or merge under a lock.
 */
#include "ml/models/SubstitutionModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"
#include "core/ThreadRanges.h"
#include "ml/tree/MLTree.h"

namespace kest {

namespace {
// A letter's position serves as its state code and as its bit number in a state set.
constexpr const char* kAminoLetters = "ARNDCQEGHILKMFPSTWYV";

// Over n bytes of two rows: the positions where neither byte is Missing (Both) and, of those, where they
// differ (Diff). Sixteen bytes at a time into byte counters that are emptied before they can overflow.
struct TPairByteCounts {
  int64_t Both = 0, Diff = 0;
};

// Walks the pairs i > j in the order p = i (i - 1) / 2 + j.
struct TPairCursor {
  int i = 1, j = 0;
  // The search for the row is linear, so a thread does it once for its first pair and then steps
  // with Next. For p = 4 it stops at i = 3, since 6 is above 4, and j = 4 - 3 = 1.
  explicit TPairCursor(int64_t p) {
    while (static_cast<int64_t>(i) * (i + 1) / 2 <= p) ++i;
    j = static_cast<int>(p - static_cast<int64_t>(i) * (i - 1) / 2);
  }
  void Next() {
    if (++j == i) {
      ++i;
      j = 0;
    }
  }
};

// Missing must be a value that stands for no real state or letter, because a position with it in
// either row is left out of both counts.
TPairByteCounts CountPairBytes(const uint8_t* a, const uint8_t* b, size_t n, uint8_t Missing) {
  TPairByteCounts r;
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i missing = _mm_set1_epi8(static_cast<char>(Missing)), zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi8(-1);
  while (k + 16 <= n) {
    __m128i both = zero, diff = zero;
    // A byte counter gains at most 1 per round, so 255 rounds are the most it can hold.
    const size_t end = std::min(n, k + 16 * 255);
    for (; k + 16 <= end; k += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
      const __m128i out = _mm_or_si128(_mm_cmpeq_epi8(x, missing), _mm_cmpeq_epi8(y, missing));
      const __m128i in = _mm_andnot_si128(out, ones);
      // A byte that matches the condition is all ones, which is -1, so subtracting it adds 1 to
      // the counter.
      both = _mm_sub_epi8(both, in);
      diff = _mm_sub_epi8(diff, _mm_andnot_si128(_mm_cmpeq_epi8(x, y), in));
    }
    // Adds the sixteen counters into two sums, one in each half of the register; each is at most 8
    // * 255 = 2040.
    const __m128i sb = _mm_sad_epu8(both, zero), sd = _mm_sad_epu8(diff, zero);
    r.Both += _mm_cvtsi128_si32(sb) + _mm_cvtsi128_si32(_mm_srli_si128(sb, 8));
    r.Diff += _mm_cvtsi128_si32(sd) + _mm_cvtsi128_si32(_mm_srli_si128(sd, 8));
  }
#endif
  // Takes the last bytes short of a full block, or the whole row where SSE2 is not available.
  for (; k < n; ++k) {
    const bool in = a[k] != Missing && b[k] != Missing;
    r.Both += in;
    r.Diff += in && a[k] != b[k];
  }
  return r;
}

// The first sequence sets the length for the whole alignment; longer ones are read no further than
// that.
int64_t SeqLength(const TStringList& Seqs) {
  return Seqs.Count() > 0 ? static_cast<int64_t>(Seqs[0].size()) : 0;
}

// Character s (1-based) of a sequence; a sequence shorter than the first reads as unknown there.
char CharAt(const std::string& seq, int64_t s) {
  return s - 1 < static_cast<int64_t>(seq.size()) ? seq[static_cast<size_t>(s - 1)] : '?';
}
}  // namespace

// One N by N table for each of Count sequences, zeroed; the count for sequence i and states x and
// y is at (i * N + x) * N + y.
void AllocPairCounts(TPairCounts& A, int32_t Count, int32_t N) {
  A.Count = Count;
  A.N = N;
  A.Data.assign(static_cast<size_t>(Count) * N * N, 0);
}

void FreePairCounts(TPairCounts& A, int32_t /*Count*/, int32_t /*N*/) {
  A.Count = A.N = 0;
  A.Data.clear();
  // clear alone would keep the memory allocated.
  A.Data.shrink_to_fit();
}

TSubstitutionModel::TSubstitutionModel(bool UseInvar_, int32_t NoOfRates_)
    : NoOfRates(NoOfRates_ < 1 ? 1 : NoOfRates_), UseInvar(UseInvar_) {
  // NoOfRates is at least 1 by now, so there is always a category, and each starts at rate 1.
  Rate.assign(static_cast<size_t>(NoOfRates), 1.0);
}

// SummarizeSeqs calls this at each site, so a cancelled run ends by exception with its results
// incomplete.
void TSubstitutionModel::CheckCancel() const {
  if (Cancelled) throw EAbort("Operation aborted");
}

// An index outside the categories gives 0 rather than an error.
Extended TSubstitutionModel::GetRate(int i) const {
  if (i < 0 || i >= NoOfRates || i >= static_cast<int>(Rate.size())) return 0.0;
  return Rate[static_cast<size_t>(i)];
}

// The four sums are dropped; what remains is the state SummarizeSeqs stores in the model, such as
// Freq, SiteStates and Invar.
void TSubstitutionModel::SetParamsFromSeqs(const TStringList& Seqs) {
  int32_t used, unchanged;
  Extended sum, sqSum;
  SummarizeSeqs(Seqs, nullptr, used, unchanged, sum, sqSum);
}

// Invariant sites contribute no change, so the others are stretched to keep b the mean over both:
// Invar = 0.5 doubles the length.
void TSubstitutionModel::ComputeNodeProbOfChange(TMLTreeNode& Node, Extended b) {
  // With every site invariant the variable class has no weight; the plain length keeps its matrices finite.
  const Extended scale = Invar < 1.0 ? 1.0 / (1.0 - Invar) : 1.0;
  for (int c = 0; c < NoOfRates; ++c)
    ComputeProbOfChange(Node.Prob[static_cast<size_t>(c)], b * Rate[c] * scale);
}

// States are 0 or above; gaps and letters that name no single state get separate codes, which
// SummarizeSeqs tells apart when it looks for complete sites.
int32_t TSubstitutionModel::StateCode(char c) const {
  const char u = UpCase(c);
  if (u == '-') return kSiteGap;
  if (SeqDataType == 1) {
    const char* at = u ? std::strchr(kAminoLetters, u) : nullptr;
    return at ? static_cast<int32_t>(at - kAminoLetters) : kSiteOther;
  }
  const int32_t base = NucCharToIndex(u);
  return base < 0 ? kSiteOther : base;
}

uint32_t TSubstitutionModel::StateSet(char c) const {
  const char u = UpCase(c);
  if (SeqDataType == 1) {
    const char* at = u ? std::strchr(kAminoLetters, u) : nullptr;
    // A gap or any letter outside the twenty allows all the states, so it never narrows an
    // intersection; R, at position 1, gives the set 2.
    return at ? 1u << (at - kAminoLetters) : (1u << 20) - 1;
  }
  // The IUPAC bits are in the state order A, T, C, G; a gap or an unknown letter allows all four.
  return IupacCharToNucBits(u) & 0xFu;
}

// The frequency sum of the states that all sequences allow at site s: if only A and G remain, at
// 0.3 and 0.2, the result is 0.5. SiteStates serves for sites without a set, and a site outside
// both arrays gives 0.
Extended TSubstitutionModel::InvarSiteFreq(int64_t s) const {
  if (s >= 0 && s < static_cast<int64_t>(SiteStateSets.size())) {
    const uint32_t set = SiteStateSets[static_cast<size_t>(s)];
    Extended f = 0;
    for (int x = 0; x < NoOfStates && (set >> x) != 0; ++x)
      if (set & (1u << x)) f += Freq[static_cast<size_t>(x)];
    return f;
  }
  if (s < 0 || s >= static_cast<int64_t>(SiteStates.size())) return 0;
  const int32_t x = SiteStates[static_cast<size_t>(s)];
  return x >= 0 && x < NoOfStates ? Freq[static_cast<size_t>(x)] : 0.0;
}

// Stricter than StateSet: ambiguity codes such as R or N narrow a set for nucleotides but do not
// count as a letter here. U is accepted along with T.
bool TSubstitutionModel::IsValidLetter(char c) const {
  const char u = UpCase(c);
  if (SeqDataType == 1) return u && std::strchr(kAminoLetters, u) != nullptr;
  return u == 'A' || u == 'C' || u == 'G' || u == 'T' || u == 'U';
}

// Without a table each site weighs 1. Sites start at 1, so a table needs one element more than
// there are sites.
int32_t TSubstitutionModel::SiteWeight(int64_t s) const {
  if (!BootTable) return 1;
  if (s >= static_cast<int64_t>(BootTable->size()))
    throw EKestError("APPLICATION ERROR: the site weight table is shorter than the sequences");
  return (*BootTable)[static_cast<size_t>(s)];
}

Extended TSubstitutionModel::InvarClassShare() const {
  // The likelihood leaves the class out altogether when no counted site is constant.
  if (NoOfInvarSites <= 0) return 0;
  // The minus 1 allows for the unused element 0 and keeps the loop inside SiteStates.
  const int64_t sites = std::min<int64_t>(NoOfSites, static_cast<int64_t>(SiteStates.size()) - 1);
  int64_t inClass = 0, all = 0;
  for (int64_t s = 1; s <= sites; ++s) {
    const int64_t w = SiteWeight(s);
    all += w;
    // A site of gaps alone keeps its full set and so belongs to the class, as does one whose
    // ambiguity codes leave a common state.
    const bool allowed = s < static_cast<int64_t>(SiteStateSets.size())
                             ? SiteStateSets[static_cast<size_t>(s)] != 0
                             : SiteStates[static_cast<size_t>(s)] >= 0;
    if (allowed) inClass += w;
  }
  return all > 0 ? static_cast<Extended>(inClass) / all : 0.0;
}

void TSubstitutionModel::SetSiteCoverage(const TStringList& Seqs) {
  DoProgress(1, "Setting site coverage");
  const int64_t len = SeqLength(Seqs);
  const int n = Seqs.Count();
  Coverage.assign(static_cast<size_t>(len + 1), 0);
  // A block of sites for each thread; the caller's block, the first, reports.
  RunInThreadRanges(NoOfThreads, len, [&](int64_t First, int64_t Last) {
    const bool reports = OnProgress && First == 0;
    // Each thread raises only the counters of its own sites, so no lock is needed. Going through
    // one sequence at a time reads each string in order.
    for (int i = 0; i < n; ++i) {
      if (reports)
        DoProgress(n > 1 ? static_cast<int32_t>(Round(100.0 * i / (n - 1))) : 100, "Setting site coverage");
      const std::string& seq = Seqs[i];
      for (int64_t s = First + 1; s <= Last; ++s)
        if (IsValidLetter(CharAt(seq, s))) ++Coverage[static_cast<size_t>(s)];
    }
  });
  DoProgress(100, "Setting site coverage");
}

// Picks the cut-off c with the most cells, c times the sites covered by at least c sequences,
// among those that keep half the sites or more. With 4 sequences and 10 sites, of which 4 have
// coverage 4, 3 have 3 and 3 have 2, the products for c = 1 to 3 are 10, 20 and 21; c = 4 keeps
// only 4 sites, so the result is 3.
int32_t TSubstitutionModel::ComputeSiteCoverage(const TStringList& Seqs) {
  SetSiteCoverage(Seqs);
  const int64_t len = SeqLength(Seqs);
  const int n = Seqs.Count();
  std::vector<int64_t> atLeast(static_cast<size_t>(n + 2), 0);
  for (int64_t s = 1; s <= len; ++s) ++atLeast[static_cast<size_t>(Coverage[static_cast<size_t>(s)])];
  // Running sums from the top turn the number of sites at exactly c into the number at c or more.
  for (int c = n - 1; c >= 0; --c) atLeast[static_cast<size_t>(c)] += atLeast[static_cast<size_t>(c + 1)];
  int64_t best = 0;
  int32_t result = 0;
  for (int c = 1; c <= n; ++c) {
    const int64_t g = atLeast[static_cast<size_t>(c)];
    // The number of sites cannot rise with c, so no later cut-off could pass either.
    if (2 * g < len) break;
    // A tie goes to the stricter cut-off.
    if (c * g >= best) {
      best = c * g;
      result = c;
    }
  }
  return result;
}

// Works with the current SiteCoverage and does not choose a new one.
int32_t TSubstitutionModel::GetNoOfCoveredSites(const TStringList& Seqs) {
  SetSiteCoverage(Seqs);
  int32_t count = 0;
  for (size_t s = 1; s < Coverage.size(); ++s)
    if (Coverage[s] >= SiteCoverage) ++count;
  return count;
}

// The mean share of sequences with a valid letter over the sites that meet the cut-off: kept sites
// with coverage 3 and 4 among 4 sequences give 7 / 2 / 4 = 0.875.
Extended TSubstitutionModel::GetAverageCoverage(const TStringList& Seqs) {
  SetSiteCoverage(Seqs);
  int64_t sum = 0, kept = 0;
  for (size_t s = 1; s < Coverage.size(); ++s)
    if (Coverage[s] >= SiteCoverage) {
      sum += Coverage[s];
      ++kept;
    }
  if (kept == 0 || Seqs.Count() == 0) return 0.0;
  return static_cast<Extended>(sum) / kept / Seqs.Count();
}

// Fills both halves of D with the proportion of differing sites and leaves the diagonal alone. The
// result is false when any pair has a compared weight below 10; the distances are filled in even
// then.
bool TSubstitutionModel::ComputePDistMatrix(const TStringList& Seqs, PDistanceMatrix D) {
  const int n = Seqs.Count();
  DoProgress(0, "Computing distance matrix");
  SetSiteCoverage(Seqs);
  const int64_t len = SeqLength(Seqs);
  // Each character is read once: the sites that count with their weights, and per sequence its state code
  // there (kNone for a letter that is no state), so that the pairs compare bytes.
  constexpr uint8_t kNone = 255;
  std::vector<int64_t> kept;
  std::vector<int32_t> weight;
  bool weighted = false;
  for (int64_t s = 1; s <= len; ++s) {
    const int32_t w = SiteWeight(s);
    if (w == 0 || Coverage[static_cast<size_t>(s)] < SiteCoverage) continue;
    kept.push_back(s);
    weight.push_back(w);
    // One weight other than 1 is enough to rule out the faster byte count, which takes no weights.
    weighted = weighted || w != 1;
  }
  const size_t m = kept.size();
  std::vector<uint8_t> code(static_cast<size_t>(n) * m);
  RunInThreadRanges(NoOfThreads, n, [&](int64_t First, int64_t Last) {
    for (int64_t i = First; i < Last; ++i) {
      const std::string& seq = Seqs[static_cast<int>(i)];
      for (size_t k = 0; k < m; ++k) {
        const char c = CharAt(seq, kept[k]);
        // The letter is checked first because StateCode gives gaps and ambiguous letters special
        // codes, which must not be mistaken for states as bytes. Valid codes end at 19, far from
        // kNone.
        code[static_cast<size_t>(i) * m + k] = IsValidLetter(c) ? static_cast<uint8_t>(StateCode(c)) : kNone;
      }
    }
  });
  // Pairs numbered row by row over i > j, cut into pieces for the threads; the caller's piece, the first,
  // reports.
  const int64_t pairs = static_cast<int64_t>(n) * (n - 1) / 2;
  // Threads only ever set this to false, so the order in which they finish does not matter.
  std::atomic<bool> result{true};
  RunInThreadRanges(NoOfThreads, pairs, [&](int64_t First, int64_t Last) {
    const bool reports = OnProgress && First == 0;
    bool enough = true;
    TPairCursor pair(First);
    for (int64_t p = First; p < Last; ++p, pair.Next()) {
      const int i = pair.i, j = pair.j;
      if (j == 0 && reports)
        DoProgress(static_cast<int32_t>(Round(static_cast<double>(p - First) / (Last - First) * 100)),
                   "Computing distance matrix");
      // data(), not &code[k]: with no sites the codes are empty and there is no element to refer to.
      const uint8_t* a = code.data() + static_cast<size_t>(i) * m;
      const uint8_t* b = code.data() + static_cast<size_t>(j) * m;
      int64_t compared = 0, diff = 0;
      if (weighted) {
        for (size_t k = 0; k < m; ++k) {
          const int64_t both = a[k] != kNone && b[k] != kNone;
          compared += both * weight[k];
          diff += (both && a[k] != b[k]) * weight[k];
        }
      } else {
        const TPairByteCounts counts = CountPairBytes(a, b, m, kNone);
        compared = counts.Both;
        diff = counts.Diff;
      }
      // 30 differences over 120 compared sites give 0.25. With nothing to compare the distance is
      // -1, which no real proportion can be.
      D[i][j] = compared > 0 ? static_cast<double>(diff) / compared : -1.0;
      // Each pair belongs to one thread's piece, so both of its elements have a single writer.
      D[j][i] = D[i][j];
      enough = enough && compared >= 10;
    }
    if (!enough) result = false;
  });
  return result;
}

// Builds a greedy chain: starting from the first sequence, the remaining one with the fewest
// differences from the last placed comes next. SummarizeSeqs counts changes between neighbours in
// it, so close sequences should stand side by side.
void TSubstitutionModel::OrderSeqsBySimilarity(const TStringList& Seqs, std::vector<int>& Order) const {
  const int n = Seqs.Count();
  const int64_t len = SeqLength(Seqs);
  Order.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) Order[static_cast<size_t>(i)] = i;
  // Upper-case letters, 0 where a gap or unknown leaves the site out of a comparison.
  std::vector<uint8_t> letters(static_cast<size_t>(n) * static_cast<size_t>(len));
  RunInThreadRanges(NoOfThreads, n, [&](int64_t First, int64_t Last) {
    for (int64_t i = First; i < Last; ++i) {
      const std::string& seq = Seqs[static_cast<int>(i)];
      for (int64_t s = 1; s <= len; ++s) {
        const char x = CharAt(seq, s);
        // Letters are compared as they are, not as states, so an ambiguity code differs from a
        // plain base here.
        letters[static_cast<size_t>(i * len + s - 1)] =
            x == '-' || x == '?' ? 0 : static_cast<uint8_t>(UpCase(x));
      }
    }
  });
  auto count = [&](int a, int b) {
    const uint8_t* x = &letters[static_cast<size_t>(a * len)];
    const uint8_t* y = &letters[static_cast<size_t>(b * len)];
    return CountPairBytes(x, y, static_cast<size_t>(len), 0).Diff;
  };
  // With threads every pair is counted first, on all of them, while the table stays small; the chain
  // itself is sequential.
  const int64_t pairs = static_cast<int64_t>(n) * (n - 1) / 2;
  // At 4 bytes a pair the table stays within 128 MiB, which is enough for 8192 sequences; with
  // more, pairs are counted as the chain asks for them.
  constexpr int64_t kMaxTablePairs = int64_t{1} << 25;
  std::vector<int32_t> table;
  if (NoOfThreads > 1 && pairs <= kMaxTablePairs) {
    table.resize(static_cast<size_t>(pairs));
    RunInThreadRanges(NoOfThreads, pairs, [&](int64_t First, int64_t Last) {
      TPairCursor pair(First);
      for (int64_t p = First; p < Last; ++p, pair.Next())
        table[static_cast<size_t>(p)] = static_cast<int32_t>(count(pair.i, pair.j));
    });
  }
  auto differences = [&](int a, int b) {
    if (table.empty()) return count(a, b);
    // The table holds pairs with the larger index first.
    if (a < b) std::swap(a, b);
    return static_cast<int64_t>(table[static_cast<size_t>(static_cast<int64_t>(a) * (a - 1) / 2 + b)]);
  };
  for (int i = 0; i + 1 < n; ++i) {
    int best = i + 1;
    int64_t fewest = differences(Order[static_cast<size_t>(i)], Order[static_cast<size_t>(best)]);
    for (int j = i + 2; j < n; ++j) {
      const int64_t d = differences(Order[static_cast<size_t>(i)], Order[static_cast<size_t>(j)]);
      // The strict comparison leaves a tie with the candidate that comes first in the current
      // order.
      if (d < fewest) {
        fewest = d;
        best = j;
      }
    }
    // Positions up to i + 1 are now final, and the sequence displaced stays among the candidates.
    std::swap(Order[static_cast<size_t>(i + 1)], Order[static_cast<size_t>(best)]);
  }
}

// PairCounts may be null; otherwise it must be allocated for at least as many sequences and states
// as Seqs has, and its counts are added to. The four result arguments are overwritten.
void TSubstitutionModel::SummarizeSeqs(const TStringList& Seqs, TPairCounts* PairCounts, int32_t& UsedSites,
                                       int32_t& UnchangedSites, Extended& RateSum, Extended& RateSqSum) {
  // Comes first because it fills Coverage, which the counting below checks at each site.
  SiteCoverage = ComputeSiteCoverage(Seqs);
  const int n = Seqs.Count();
  NoOfSites = SeqLength(Seqs);
  SiteStates.assign(static_cast<size_t>(NoOfSites + 1), 0);
  SiteStateSets.assign(static_cast<size_t>(NoOfSites + 1), 0);
  // A total set earlier is kept.
  if (TotalNoOfSites == 0) TotalNoOfSites = NoOfSites;
  if (SeqDataType == 0)
    NoOfStates = 4;
  else if (SeqDataType == 1)
    NoOfStates = 20;
  Freq.assign(static_cast<size_t>(NoOfStates), 0.0);

  std::vector<int> order;
  OrderSeqsBySimilarity(Seqs, order);

  NoOfCountedStates = NoOfCommonSites = 0;
  NoOfInvarSites = NoOfGapSites = 0;
  DoProgress(0, "Setting model parameters");
  UsedSites = UnchangedSites = 0;
  RateSum = RateSqSum = 0;
  Extended expectedConstant = 0;

  // The threads take a block of sites each: its state codes in the chain's order, then its counts. Counts
  // are whole numbers, so their order does not matter; a variable site's rate terms are kept per site and
  // summed below in site order, as one thread would.
  std::vector<int8_t> table(static_cast<size_t>(NoOfSites) * static_cast<size_t>(n));
  struct TTerms {
    Extended Constant = 0, Rate = 0, RateSq = 0;
  };
  // Zero at the other sites, which adds nothing.
  std::vector<TTerms> terms(static_cast<size_t>(NoOfSites) + 1);
  std::mutex merge;
  RunInThreadRanges(NoOfThreads, NoOfSites, [&](int64_t First, int64_t Last) {
    // Starts with all bits set, so that each sequence can only take states away.
    for (int64_t s = First; s < Last; ++s) SiteStateSets[static_cast<size_t>(s + 1)] = ~0u;
    for (int i = 0; i < n; ++i) {
      const std::string& seq = Seqs[order[static_cast<size_t>(i)]];
      for (int64_t s = First; s < Last; ++s) {
        const char c = CharAt(seq, s + 1);
        // Read one sequence at a time but stored site by site, so that the codes of a site lie
        // side by side for the loops below.
        table[static_cast<size_t>(s * n + i)] = static_cast<int8_t>(StateCode(c));
        SiteStateSets[static_cast<size_t>(s + 1)] &= StateSet(c);
      }
    }
    // Each thread counts into its own copies and takes the lock once, at the end.
    std::vector<Extended> freq(Freq.size(), 0.0);
    std::vector<int32_t> pairs(PairCounts ? PairCounts->Data.size() : 0, 0);
    const int32_t N = PairCounts ? PairCounts->N : 0;
    int64_t countedStates = 0, commonSites = 0;
    int32_t invarSites = 0, gapSites = 0, usedSites = 0, unchangedSites = 0;
    for (int64_t s = First + 1; s <= Last; ++s) {
      // Sites left out of the counts still get their own code: the likelihood reads it for every site.
      const bool counted = Coverage[static_cast<size_t>(s)] >= SiteCoverage && SiteWeight(s) != 0;
      const int32_t w = counted ? SiteWeight(s) : 0;
      CheckCancel();
      int32_t site = kSiteOther;
      int comparisons = 0, changes = 0;
      bool complete = true;
      const int8_t* codes = &table[static_cast<size_t>((s - 1) * n)];

      for (int i = 0; i < n; ++i) {
        const int32_t x = codes[i];
        if (x == kSiteOther) complete = false;
        // A gap or unknown gives way to what follows, a first state stays until another state
        // makes the site variable, and variable is final. The codes gap, A, A, G pass through gap,
        // A, A and variable.
        if (x != site) {
          if (site == kSiteGap || site == kSiteOther)
            site = x;
          else if (site >= 0 && x >= 0)
            site = kSiteVariable;
        }
        if (x < 0 || !counted) continue;
        countedStates += w;
        freq[static_cast<size_t>(x)] += w;
        // The partner is the next sequence in the chain with a state; only the last sequence looks
        // from the start again, closing the ring. For A, gap, G, G the pairs are A-G, G-G and G-A:
        // 3 comparisons and 2 changes. A sequence before the last with only gaps after it gets no
        // partner.
        int partner = -1;
        for (int j = (i == n - 1 ? 0 : i + 1); j < n; ++j)
          if (codes[static_cast<size_t>(j)] >= 0) {
            partner = j;
            break;
          }
        if (partner < 0) continue;
        const int32_t y = codes[static_cast<size_t>(partner)];
        if (y != x) ++changes;
        ++comparisons;
        // Counted for the sequence's place in the chain, not its place in Seqs.
        if (PairCounts) pairs[(static_cast<size_t>(i) * N + x) * N + y] += w;
      }
      // An ambiguity code that rules the one state out makes the site variable.
      if (site >= 0 && !(SiteStateSets[static_cast<size_t>(s)] & (1u << site))) site = kSiteVariable;
      SiteStates[static_cast<size_t>(s)] = site;
      if (!counted) continue;

      if (complete) commonSites += w;
      if (site >= 0)
        invarSites += w;
      else if (site == kSiteGap)
        gapSites += 1;

      if (comparisons >= 3) usedSites += w;
      // changes is a whole number, so this asks whether it is 0.
      if (changes < 1e-11) {
        unchangedSites += w;
      } else {
        const Extended c = comparisons;
        const Extended p = changes / c;
        // Scales the share of changes for repeated hits at one position: 2 changes in 4 nucleotide
        // comparisons give b = 0.667, r = 1.099 and a rate term of 4.39.
        Extended b = SeqDataType == 1 ? p * 20.0 / 19.0 : p * 4.0 / 3.0;
        // At b = 1 or more the logarithm has no finite value, so the largest share short of all
        // comparisons is used: 3/4 when c = 4.
        if (b >= 1.0) b = (c - 1.0) / c;
        const Extended r = -std::log(1.0 - b);
        TTerms& t = terms[static_cast<size_t>(s)];
        // exp(-c r) is (1 - b)^c, the chance that a site at this rate shows no change at all; in
        // the example above it is (1/3)^4 = 0.012.
        t.Constant = w * std::exp(-c * r);
        t.Rate = w * c * r;
        t.RateSq = w * (c * r) * (c * r);
      }
    }
    // Freq and the other counters are shared by the threads. Whole numbers add up to the same
    // totals in whichever order the blocks arrive.
    std::lock_guard<std::mutex> hold(merge);
    for (size_t k = 0; k < freq.size(); ++k) Freq[k] += freq[k];
    for (size_t k = 0; k < pairs.size(); ++k) PairCounts->Data[k] += pairs[k];
    NoOfCountedStates += countedStates;
    NoOfCommonSites += commonSites;
    NoOfInvarSites += invarSites;
    NoOfGapSites += gapSites;
    UsedSites += usedSites;
    UnchangedSites += unchangedSites;
  });
  // Rounding depends on the order of addition, so a fixed order makes the sums independent of the
  // number of threads.
  for (int64_t s = 1; s <= NoOfSites; ++s) {
    const TTerms& t = terms[static_cast<size_t>(s)];
    expectedConstant += t.Constant;
    RateSum += t.Rate;
    RateSqSum += t.RateSq;
  }

  Extended freqSum = 0;
  for (Extended f : Freq) freqSum += f;
  // Without a single counted state the frequencies are made equal, which avoids dividing by 0.
  for (Extended& f : Freq) f = freqSum > 0 ? f / freqSum : 1.0 / NoOfStates;

  if (!UseInvar) {
    Invar = 0;
  } else {
    // The observed share of constant sites, from which the share expected by chance at variable
    // sites is taken off: f = 0.4 with expectedConstant = 6 over 60 variable sites gives Invar =
    // 0.4 - 0.1 = 0.3.
    const Extended f =
        WeightedNoOfSites() > 0 ? static_cast<Extended>(NoOfInvarSites) / WeightedNoOfSites() : 0.0;
    const int64_t variable = static_cast<int64_t>(UsedSites) - UnchangedSites;
    // Without a used variable site there is nothing to tell invariant sites from slow ones.
    Invar = variable > 0 ? f - expectedConstant / variable : 0.0;
    // Invar is held between 0 and f, as there cannot be more invariant sites than constant ones.
    if (Invar < 0) Invar = 0;
    if (Invar > f) Invar = f;
  }
}

}  // namespace kest
