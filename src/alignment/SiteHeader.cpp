/*
 * Computes the alignment grid's header characters and the counts behind them. One path passes over
 * the borrowed row strings; the other keeps per-site counts in TSiteTally, which edits adjust and
 * Letters turns into the same characters. Both share the lookup tables and letter functions, and a
 * change to one path has to keep the other in agreement. The worker writes the header first, shown
 * sites ahead of the rest, and counts the tally afterwards; TSiteCounts is filled from such a
 * tally or straight from the rows.
 */
#include "alignment/SiteHeader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <new>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "data/D_Sequences.h"

namespace kest {

namespace {

// A letter's position is its bit number in the strict sets and its index in the majority counts;
// TSiteCounts uses the position plus one.
constexpr const char* kProteinOrder = "ACDEFGHIKLMNPQRSTVWY";
constexpr const char* kDnaOrder = "ATCG";

struct TTables {
  std::array<uint8_t, 256> Upper{};
  std::array<uint32_t, 256> DnaBits{};
  std::array<uint32_t, 256> ProteinBits{};
  // Majority weights per character in the order A, T, C, G, gap.
  std::array<std::array<uint8_t, 5>, 256> DnaWeights{};
  // 0..19 residues, 20 gap, 255 none.
  std::array<uint8_t, 256> ProteinIndex{};
  TTables() {
    for (int c = 0; c < 256; ++c) {
      Upper[c] = static_cast<uint8_t>(UpCase(static_cast<char>(c)));
      ProteinIndex[c] = 255;
    }
    // Ambiguity codes are the union of their bases: R is 9, that is A 1 plus G 8. A character not
    // listed keeps 0 and adds nothing to a set.
    const std::pair<char, uint32_t> bits[] = {{'A', 1},  {'T', 2},  {'U', 2}, {'C', 4},  {'G', 8}, {'R', 9},
                                              {'Y', 6},  {'S', 12}, {'W', 3}, {'K', 10}, {'M', 5}, {'B', 14},
                                              {'V', 13}, {'D', 11}, {'H', 7}, {'N', 15}, {'-', 16}};
    for (auto [ch, b] : bits) DnaBits[static_cast<uint8_t>(ch)] = b;
    auto w = [&](char ch, std::array<uint8_t, 5> v) { DnaWeights[static_cast<uint8_t>(ch)] = v; };
    // A plain base weighs 4 so that codes for two bases can give 2 to each and codes for three
    // give 1 to each. N has no entry and therefore no vote.
    w('A', {4, 0, 0, 0, 0});
    w('T', {0, 4, 0, 0, 0});
    w('U', {0, 4, 0, 0, 0});
    w('C', {0, 0, 4, 0, 0});
    w('G', {0, 0, 0, 4, 0});
    w('-', {0, 0, 0, 0, 4});
    w('R', {2, 0, 0, 2, 0});
    w('Y', {0, 2, 2, 0, 0});
    w('S', {0, 0, 2, 2, 0});
    w('W', {2, 2, 0, 0, 0});
    w('K', {0, 2, 0, 2, 0});
    w('M', {2, 0, 2, 0, 0});
    w('B', {0, 1, 1, 1, 0});
    w('V', {1, 0, 1, 1, 0});
    w('D', {1, 1, 0, 1, 0});
    w('H', {1, 1, 1, 0, 0});
    for (int i = 0; i < 20; ++i) {
      ProteinBits[static_cast<uint8_t>(kProteinOrder[i])] = 1u << i;
      ProteinIndex[static_cast<uint8_t>(kProteinOrder[i])] = static_cast<uint8_t>(i);
    }
    ProteinBits['-'] = 1u << 20;
    ProteinIndex['-'] = 20;
  }
};

const TTables& Tables() {
  static const TTables t;
  return t;
}

// The set is itself the index: 1 gives A, 9 gives R. An empty set gives N, and so does a gap mixed
// with bases, for instance 17; the gap sign needs exactly 16.
char NucleotideLetter(uint32_t set) {
  static const char kLetters[] = "NATWCMYHGRKDSVBN";
  if (set < 16) return kLetters[set];
  return set == 16 ? '-' : 'N';
}

char ProteinLetter(int index) {
  if (index == 20) return '-';
  return index >= 0 && index < 20 ? kProteinOrder[index] : 'X';
}

char StrictLetter(uint32_t u, bool isDNA) {
  if (isDNA) return NucleotideLetter(u);
  // Clearing the lowest set bit leaves something only when two or more residues are present. A
  // residue together with a gap therefore gives X too.
  if (u == 0 || (u & (u - 1)) != 0) return 'X';
  int bit = 0;
  while (!(u & (1u << bit))) ++bit;
  return ProteinLetter(bit);
}

// The majority letter of the weights A, T, C, G, gap (nucleotides) or of the 21 residue counts.
char MajorityLetter(const int32_t* ci, bool isDNA) {
  int32_t max = 0;
  if (isDNA) {
    static const uint32_t kBit[5] = {1, 2, 4, 8, 16};
    uint32_t set = 0;
    for (int j = 0; j < 5; ++j) {
      // A larger weight restarts the set and an equal one joins it, so A 8 and G 8 give 1 | 8 = 9,
      // the letter R. The gap cannot join a tie: it has to outweigh the bases. With all weights
      // zero the four bases tie and give N.
      if (ci[j] > max) {
        max = ci[j];
        set = kBit[j];
      } else if (ci[j] == max && j != 4) {
        set |= kBit[j];
      }
    }
    return NucleotideLetter(set);
  }
  // A tie resets the choice to -1, which prints X, but a later, higher count can still win. The
  // gap at index 20 takes part in ties here.
  int choice = -1;
  for (int j = 0; j < 21; ++j) {
    if (ci[j] > max) {
      max = ci[j];
      choice = j;
    } else if (ci[j] == max) {
      choice = -1;
    }
  }
  return ProteinLetter(choice);
}

using TClock = std::chrono::steady_clock;

}  // namespace

THeaderRows THeaderRows::Of(const TSequenceList& list) {
  THeaderRows r;
  r.IsDNA = list.IsDNA;
  r.Rows.reserve(static_cast<std::size_t>(list.Count()));
  for (int32_t i = 0; i < list.Count(); ++i) r.Rows.push_back(&list.GetItems(i)->GetSeqData());
  return r;
}

bool ComputeSiteHeader(const THeaderRows& rows, TFixedRowStyle style, int64_t firstSite, std::string& header,
                       const std::function<bool()>& stopNow, const TStatusUpdate& status,
                       const TCancelCheck& cancelCheck) {
  return ComputeSiteHeaderRange(rows, style, firstSite, static_cast<int64_t>(header.size()), header, stopNow,
                                status, cancelCheck);
}

bool ComputeSiteHeaderRange(const THeaderRows& rows, TFixedRowStyle style, int64_t firstSite,
                            int64_t lastSite, std::string& header, const std::function<bool()>& stopNow,
                            const TStatusUpdate& status, const TCancelCheck& cancelCheck) {
  const TTables& t = Tables();
  // A header of 10 with firstSite 4 and lastSite 20 gives H 10, f 4, from 3 and span 7. An empty
  // range counts as completed, which lets callers pass the empty side of a split.
  const int64_t H = std::min(static_cast<int64_t>(header.size()), lastSite);
  const int64_t f = std::max<int64_t>(firstSite, 1);
  if (H < f) return true;
  const std::size_t n = rows.Rows.size();
  const std::size_t from = static_cast<std::size_t>(f - 1);
  const std::size_t span = static_cast<std::size_t>(H - f + 1);
  // Sites of [from, from + span) that a row of length len reaches.
  auto reach = [&](const std::string& s) {
    // The size test guards the unsigned subtraction, which would wrap for a row ending before
    // from. With from 3 and span 7, a row of 6 reaches 3 sites.
    return s.size() > from ? std::min(span, s.size() - from) : std::size_t{0};
  };
  auto stopped = [&] { return stopNow && stopNow(); };

  if (style == frConserved) {
    if (n == 0) return true;
    // The marks are collected apart and written at the end, so a stop or cancel midway leaves the
    // header untouched. A single row differs nowhere and gets '*' throughout.
    std::vector<uint8_t> differs(span, 0);
    if (n >= 2) {
      const std::string& first = *rows.Rows[0];
      const std::size_t firstReach = reach(first);
      // Only sites still conserved are compared with the next rows (the later rows of a site that differs
      // are skipped); sites beyond the first row stay conserved.
      std::vector<uint32_t> open(firstReach);
      for (std::size_t i = 0; i < firstReach; ++i) open[i] = static_cast<uint32_t>(i);
      const unsigned char* a = reinterpret_cast<const unsigned char*>(first.data()) + from;
      auto last = TClock::now();
      // Once every site differs the later rows change nothing. The clock is read after so many sites
      // compared: a million short rows are compared faster than it is read.
      std::size_t compared = 0;
      for (std::size_t p = 1; p < n && !open.empty(); ++p) {
        if (stopped()) return false;
        compared += open.size() + 1;
        if (compared > (std::size_t{1} << 16)) {
          compared = 0;
          if (TClock::now() - last > std::chrono::milliseconds(200)) {
            if (cancelCheck && cancelCheck()) throw EAbort("thread aborted");
            const int64_t pct = Round(static_cast<double>(p) / static_cast<double>(n) * 100.0);
            if (status) status("Status", Format("computing site conservation %d", pct));
            last = TClock::now();
          }
        }
        const std::string& s = *rows.Rows[p];
        const std::size_t m = reach(s);
        const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data()) + from;
        std::size_t kept = 0;
        for (const uint32_t i : open) {
          // A site beyond this row's end stays open, so a short row does not break conservation.
          // Kept sites are packed to the front in place, as kept cannot pass the read position:
          // {0, 1, 2, 3} with a difference at 1 becomes {0, 2, 3}.
          if (i < m && t.Upper[a[i]] != t.Upper[b[i]])
            differs[i] = 1;
          else
            open[kept++] = i;
        }
        open.resize(kept);
      }
    }
    for (std::size_t i = 0; i < span; ++i) header[from + i] = differs[i] ? '\0' : '*';
    return true;
  }

  if (style == frStrictConsensus) {
    // Unlike the other styles, this one has no early return for zero rows: the empty sets are
    // written out as N or X.
    std::vector<uint32_t> unions(span, 0);
    const auto& bits = rows.IsDNA ? t.DnaBits : t.ProteinBits;
    for (std::size_t p = 0; p < n; ++p) {
      if (stopped()) return false;
      const std::string& s = *rows.Rows[p];
      const std::size_t m = reach(s);
      const unsigned char* a = reinterpret_cast<const unsigned char*>(s.data()) + from;
      for (std::size_t i = 0; i < m; ++i) unions[i] |= bits[t.Upper[a[i]]];
    }
    for (std::size_t i = 0; i < span; ++i) header[from + i] = StrictLetter(unions[i], rows.IsDNA);
    return true;
  }

  // Majority consensus.
  if (n == 0) return true;
  const std::size_t k = rows.IsDNA ? 5 : 21;
  std::vector<int32_t> counts(span * k, 0);
  for (std::size_t p = 0; p < n; ++p) {
    if (stopped()) return false;
    const std::string& s = *rows.Rows[p];
    const std::size_t m = reach(s);
    const unsigned char* a = reinterpret_cast<const unsigned char*>(s.data()) + from;
    int32_t* c = counts.data();
    if (rows.IsDNA) {
      for (std::size_t i = 0; i < m; ++i) {
        const auto& w = t.DnaWeights[t.Upper[a[i]]];
        int32_t* ci = c + i * 5;
        ci[0] += w[0];
        ci[1] += w[1];
        ci[2] += w[2];
        ci[3] += w[3];
        ci[4] += w[4];
      }
    } else {
      for (std::size_t i = 0; i < m; ++i) {
        const uint8_t x = t.ProteinIndex[t.Upper[a[i]]];
        if (x != 255) ++c[i * 21 + x];
      }
    }
  }
  for (std::size_t i = 0; i < span; ++i) header[from + i] = MajorityLetter(counts.data() + i * k, rows.IsDNA);
  return true;
}

// Gives the counter slot of a folded character, handing out slots in order of first appearance. A
// new one replaces FCounts and raises FStride, so pointers and strides held by a caller go stale.
// Two sites counted {3, 1} become {3, 0, 1, 0}, and the new character gets slot 1.
uint8_t TSiteTally::ClassOf(uint8_t c) {
  if (FClass[c] != kNone) return FClass[c];
  // A character not seen before widens every site by one counter.
  const std::size_t k = FStride;
  std::vector<int32_t> wider(FSites * (k + 1), 0);
  for (std::size_t j = 0; j < FSites; ++j) std::copy_n(FCounts.data() + j * k, k, wider.data() + j * (k + 1));
  FCounts = std::move(wider);
  FStride = k + 1;
  FFolded.push_back(c);
  FClass[c] = static_cast<uint8_t>(k);
  return FClass[c];
}

void TSiteTally::Grow(std::size_t sites) {
  if (sites <= FSites) return;
  // Counts are stored site by site, so new sites are zeros at the end and nothing moves. While
  // FStride is still 0, only FSites grows and ClassOf allocates later.
  FCounts.resize(sites * FStride, 0);
  FSites = sites;
}

bool TSiteTally::Build(const THeaderRows& rows, const std::function<bool()>& stopNow) {
  FClass.fill(kNone);
  FFolded.clear();
  FStride = 0;
  FSites = 0;
  FCounts.clear();
  std::size_t longest = 0;
  for (const std::string* r : rows.Rows) longest = std::max(longest, r->size());
  // Growing to the longest row first avoids a resize row by row. After a stop the counts cover
  // just the rows added so far.
  Grow(longest);
  for (const std::string* r : rows.Rows) {
    if (stopNow && stopNow()) return false;
    AddRange(*r, 0, r->size(), 1);
  }
  return true;
}

void TSiteTally::AddRow(const std::string& row, std::size_t from, int32_t sign) {
  AddRange(row, from, row.size(), sign);
}

// Residues taken out with sign -1 must have been added before; otherwise a counter goes negative,
// and Letters, which tests for nonzero, sees a residue there.
void TSiteTally::AddRange(const std::string& row, std::size_t from, std::size_t to, int32_t sign) {
  const TTables& t = Tables();
  to = std::min(to, row.size());
  if (from >= to) return;
  Grow(to);
  const unsigned char* a = reinterpret_cast<const unsigned char*>(row.data());
  int32_t* counts = FCounts.data();
  std::size_t k = FStride;
  for (std::size_t j = from; j < to; ++j) {
    const uint8_t u = t.Upper[a[j]];
    uint8_t c = FClass[u];
    if (c == kNone) {
      c = ClassOf(u);
      // ClassOf has just replaced the vector, so both the pointer and the stride must be read
      // again before the count is written.
      counts = FCounts.data();
      k = FStride;
    }
    counts[j * k + c] += sign;
  }
}

// The old tail in before is indexed from 0, while row is the whole new row. The residues of before
// must already be counted, since their slots are read without ClassOf. With from 2, before "AC"
// and row "GGAT", site 2 is unchanged and site 3 goes from C to T, giving {3, 4}.
std::pair<std::size_t, std::size_t> TSiteTally::ChangeTail(const std::string& before, const std::string& row,
                                                           std::size_t from) {
  const TTables& t = Tables();
  const std::size_t oldEnd = from + before.size(), newEnd = std::max(row.size(), from);
  Grow(newEnd);
  std::size_t lo = 0, hi = 0;
  bool any = false;
  for (std::size_t j = from; j < std::max(oldEnd, newEnd); ++j) {
    // -1 stands for no residue, so lengthening and cutting a row go through the same comparison. A
    // change of case alone folds to equal values and is skipped.
    const int was = j < oldEnd ? t.Upper[static_cast<uint8_t>(before[j - from])] : -1;
    const int now = j < newEnd ? t.Upper[static_cast<uint8_t>(row[j])] : -1;
    if (was == now) continue;
    if (was >= 0) FCounts[j * FStride + FClass[static_cast<uint8_t>(was)]] -= 1;
    if (now >= 0) {
      // ClassOf has to run before the index is formed because it may change FStride.
      const uint8_t c = ClassOf(static_cast<uint8_t>(now));
      FCounts[j * FStride + c] += 1;
    }
    if (!any) lo = j;
    any = true;
    hi = j + 1;
  }
  return {lo, hi};
}

void TSiteTally::InsertSites(std::size_t at, std::size_t count) {
  if (at > FSites || count == 0) return;
  FCounts.insert(FCounts.begin() + static_cast<std::ptrdiff_t>(at * FStride), count * FStride, 0);
  FSites += count;
}

void TSiteTally::EraseSites(std::size_t at, std::size_t count) {
  if (at >= FSites) return;
  // A count running past the tally is cut to its end. With stride 3, erasing 2 sites at 4 removes
  // the counters 12 to 17.
  count = std::min(count, FSites - at);
  const auto first = FCounts.begin() + static_cast<std::ptrdiff_t>(at * FStride);
  FCounts.erase(first, first + static_cast<std::ptrdiff_t>(count * FStride));
  FSites -= count;
}

void TSiteTally::Letters(TFixedRowStyle style, bool isDNA, std::size_t rows, std::size_t firstRowLength,
                         std::size_t from, std::size_t to, std::string& header) const {
  to = std::min(to, header.size());
  // Without rows the line stays as it was, as ComputeSiteHeader leaves it.
  if (from >= to || (rows == 0 && style != frStrictConsensus)) return;
  const TTables& t = Tables();
  const std::size_t k = FStride;
  for (std::size_t j = from; j < to; ++j) {
    const int32_t* c = j < FSites ? FCounts.data() + j * k : nullptr;
    if (style == frConserved) {
      std::size_t kinds = 0;
      // Presence matters, not amount: two nonzero slots mean that residues differ. Sites past the
      // first row stay '*', as in the direct pass, which compares against that row.
      if (c && rows >= 2 && j < firstRowLength)
        for (std::size_t i = 0; i < k; ++i) kinds += c[i] != 0;
      header[j] = kinds > 1 ? '\0' : '*';
    } else if (style == frStrictConsensus) {
      uint32_t u = 0;
      if (c)
        for (std::size_t i = 0; i < k; ++i)
          if (c[i] != 0) u |= (isDNA ? t.DnaBits : t.ProteinBits)[FFolded[i]];
      header[j] = StrictLetter(u, isDNA);
    } else {
      int32_t sums[21] = {};
      if (c)
        for (std::size_t i = 0; i < k; ++i) {
          if (c[i] == 0) continue;
          if (isDNA) {
            const auto& w = t.DnaWeights[FFolded[i]];
            // Weights are multiplied by the count, so three rows with R add 6 to A and 6 to G, the
            // same as adding them row by row.
            for (int m = 0; m < 5; ++m) sums[m] += c[i] * w[m];
          } else if (const uint8_t x = t.ProteinIndex[FFolded[i]]; x != 255) {
            sums[x] += c[i];
          }
        }
      header[j] = MajorityLetter(sums, isDNA);
    }
  }
}

TSiteHeaderComputation MakeSiteHeaderComputation(TFixedRowStyle style) {
  return [style](const TSequenceList& sequences, const std::string& initialHeader,
                 const TStatusUpdate& status, const TCancelCheck& stop) {
    TSiteHeaderResult r;
    r.Header = initialHeader;
    try {
      // The stop test goes in as cancelCheck, so a cancel in the conservation pass arrives as
      // EAbort and becomes Cancelled here, with Header still the initial one.
      r.Completed = ComputeSiteHeader(THeaderRows::Of(sequences), style, 1, r.Header, {}, status, stop);
    } catch (const EAbort&) {
      r.Cancelled = true;
    }
    return r;
  };
}

TUpdateHeaderStringThread::TUpdateHeaderStringThread(const std::string& header, int64_t firstSite,
                                                     TFixedRowStyle style, THeaderRows rows)
    : FRows(std::move(rows)), FHeader(header), FStyle(style), FFirstSite(firstSite) {}

void TUpdateHeaderStringThread::Execute() {
  try {
    TCancelCheck check;
    if (OnCheckCancel) {
      check = [this] {
        bool answer = false;
        Synchronize([&] { answer = OnCheckCancel(); });
        IsCancelled = answer;
        return answer;
      };
    }
    TStatusUpdate report;
    if (OnStatus) {
      report = [this](const std::string& name, const std::string& text) {
        Synchronize([&] { OnStatus(name, text); });
      };
    }
    const auto stop = [this] { return Terminated(); };
    const int64_t H = static_cast<int64_t>(FHeader.size());
    const int64_t f = std::max<int64_t>(FFirstSite, 1);
    const int64_t shownFrom = std::max(f, FirstShown), shownTo = std::min(H, LastShown);
    // The shown sites first, so that the window shows them at once; the rest follows. Sites do not depend
    // on each other, so the two passes give the line that one pass gives.
    bool done = true;
    // With sites 1 to 1000 and 200 to 300 shown, the passes run 200 to 300, 1 to 199, then 301 to
    // 1000. The default LastShown of 0 makes the shown range empty and leaves a single pass.
    if (OnShownComputed && shownFrom <= shownTo && (shownFrom > f || shownTo < H)) {
      done = ComputeSiteHeaderRange(FRows, FStyle, shownFrom, shownTo, FHeader, stop, report, check);
      if (done) {
        // substr hands over a copy, as FHeader is still being written by the passes that follow.
        OnShownComputed(shownFrom, FHeader.substr(static_cast<std::size_t>(shownFrom - 1),
                                                  static_cast<std::size_t>(shownTo - shownFrom + 1)));
        done = ComputeSiteHeaderRange(FRows, FStyle, f, shownFrom - 1, FHeader, stop, report, check) &&
               ComputeSiteHeaderRange(FRows, FStyle, shownTo + 1, H, FHeader, stop, report, check);
      }
    } else {
      done = ComputeSiteHeaderRange(FRows, FStyle, f, H, FHeader, stop, report, check);
    }
    if (!done) {
      IsSuccess = false;
      IsCancelled = true;
    } else if (BuildTally) {
      // The flag is set before the callback so that its receiver finds it true. From here on, a
      // stop or a lack of memory during the count leaves IsSuccess alone and shows in TallyDone.
      HeaderDone = true;
      if (OnLineComputed) OnLineComputed();
      try {
        TallyDone = Tally.Build(FRows, stop);
      } catch (const std::bad_alloc&) {
        // Without the counts later edits take the pass over the rows again.
        Tally = TSiteTally();
      }
    }
  } catch (const EAbort& e) {
    IsSuccess = false;
    IsCancelled = true;
    ThreadMessages.push_back(e.what());
  } catch (const std::exception& e) {
    IsSuccess = false;
    IsCancelled = false;
    ThreadMessages.push_back(e.what());
  }
  // Reached after success, stop and these exceptions alike, so the receiver has to read the flags
  // to tell them apart.
  if (OnComputed) OnComputed();
}

void TSiteCounts::Clear() {
  FCounts.clear();
  FSites = 0;
}

namespace {

// The counter of each folded character, -1 for none.
std::array<int8_t, 256> CounterOf(bool isDNA) {
  std::array<int8_t, 256> counter{};
  counter.fill(-1);
  if (isDNA) {
    for (int i = 0; i < 4; ++i) counter[static_cast<uint8_t>(kDnaOrder[i])] = static_cast<int8_t>(i + 1);
    counter['U'] = 2;
    counter['-'] = 5;
  } else {
    for (int i = 0; i < 20; ++i) counter[static_cast<uint8_t>(kProteinOrder[i])] = static_cast<int8_t>(i + 1);
    counter['-'] = 21;
  }
  return counter;
}

}  // namespace

void TSiteCounts::Build(const TSiteTally& tally, bool isDNA, int32_t sites) {
  FIsDNA = isDNA;
  FStride = FIsDNA ? 6 : 22;
  FSites = sites;
  FCounts.assign(static_cast<std::size_t>(FSites) * static_cast<std::size_t>(FStride), 0);
  const std::array<int8_t, 256> counter = CounterOf(isDNA);
  const std::size_t k = tally.FStride,
                    n = std::min(tally.FSites, static_cast<std::size_t>(std::max(sites, 0)));
  for (std::size_t i = 0; i < k; ++i) {
    // Several tally slots can feed one counter, as T and U do, hence the addition below.
    // Characters without a counter, such as ambiguity codes, are dropped.
    const int8_t c = counter[tally.FFolded[i]];
    if (c < 0) continue;
    for (std::size_t j = 0; j < n; ++j)
      FCounts[j * static_cast<std::size_t>(FStride) + static_cast<std::size_t>(c)] +=
          tally.FCounts[j * k + i];
  }
}

void TSiteCounts::Build(const TSequenceList& rows) {
  const TTables& t = Tables();
  FIsDNA = rows.IsDNA;
  FStride = FIsDNA ? 6 : 22;
  // The loop below does not check its index against FSites, so this length has to cover the
  // longest row.
  FSites = rows.MaxSeqLength();
  FCounts.assign(static_cast<std::size_t>(FSites) * static_cast<std::size_t>(FStride), 0);
  const std::array<int8_t, 256> counter = CounterOf(FIsDNA);
  for (int32_t r = 0; r < rows.Count(); ++r) {
    const std::string& s = rows.GetItems(r)->GetSeqData();
    for (std::size_t i = 0; i < s.size(); ++i) {
      const int8_t c = counter[t.Upper[static_cast<uint8_t>(s[i])]];
      if (c >= 0) ++FCounts[i * static_cast<std::size_t>(FStride) + static_cast<std::size_t>(c)];
    }
  }
}

int32_t TSiteCounts::Count(int32_t site0, int32_t counter) const {
  // Anything out of range counts as 0, so a caller may ask about sites past the last one or after
  // Clear.
  if (site0 < 0 || site0 >= FSites || counter < 0 || counter >= FStride) return 0;
  return FCounts[static_cast<std::size_t>(site0) * static_cast<std::size_t>(FStride) +
                 static_cast<std::size_t>(counter)];
}

bool TSiteCounts::IsConservedResidue(char residue, int32_t site0, int32_t noOfSeqs,
                                     int32_t conservedLevel) const {
  if (noOfSeqs <= 0) return false;
  const uint8_t u = Tables().Upper[static_cast<uint8_t>(residue)];
  int32_t counter = -1;
  if (FIsDNA) {
    const char* p = std::char_traits<char>::find(kDnaOrder, 4, static_cast<char>(u));
    if (p) counter = static_cast<int32_t>(p - kDnaOrder) + 1;
    if (u == 'U') counter = 2;
    if (u == '-') counter = 5;
  } else {
    const char* p = std::char_traits<char>::find(kProteinOrder, 20, static_cast<char>(u));
    if (p) counter = static_cast<int32_t>(p - kProteinOrder) + 1;
    if (u == '-') counter = 21;
  }
  // A residue without a counter, such as N in DNA, counts as 0 and passes only a level of 0 or
  // below.
  const int32_t n = counter < 0 ? 0 : Count(site0, counter);
  // The share is taken of all noOfSeqs, rows that lack the site included: 7 of 9 is 77.8, rounded
  // to 78, which passes level 78 but not 80.
  return Round(static_cast<double>(n) / noOfSeqs * 100.0) >= conservedLevel;
}

}  // namespace kest
