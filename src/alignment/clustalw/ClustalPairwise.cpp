// The pairwise stage: local best region of each pair, then a linear-space global alignment of that region
// whose identities give the distance.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>
#include <type_traits>

#include "alignment/clustalw/ClustalRun.h"

namespace kest {

namespace {

// Linear-space global alignment with affine gaps of a[A+1..A+M] against b[B+1..B+N], counting identities.
class TPairGlobal {
 public:
  // N is the widest call to come; the four work rows are sized once and reused by every recursion
  // level. The rows, the matrix and tick are held by reference and must outlive the object.
  TPairGlobal(const TCodeRow& a, const TCodeRow& b, const TScoreMatrix& S, int32_t g, int32_t e, int32_t N,
              int32_t tickDepth, const std::function<void()>& tick)
      : a(a), b(b), S(S), g(g), e(e), tickDepth(tickDepth), tick(tick) {
    CC.resize(N + 2);
    DD.resize(N + 2);
    RR.resize(N + 2);
    SS.resize(N + 2);
  }
  int32_t Identities = 0;

  // Ticks once for each call at tickDepth, also when Run returns at once for an empty half. At
  // most 2^tickDepth calls reach that depth, the number PlanProgress allows for.
  void Diff(int32_t A, int32_t B, int32_t M, int32_t N, int32_t tb, int32_t te, int32_t depth) {
    Run(A, B, M, N, tb, te, depth);
    if (depth == tickDepth && tick) tick();
  }

 private:
  int32_t Gap(int32_t t, int32_t k) const { return k > 0 ? t + e * k : 0; }
  // Two equal gap codes are not an identity.
  void Match(int32_t i, int32_t j) {
    const int32_t ca = a[i], cb = b[j];
    if (ca == cb && !IsGapCode(ca)) ++Identities;
  }

  void Run(int32_t A, int32_t B, int32_t M, int32_t N, int32_t tb, int32_t te, int32_t depth) {
    if (N <= 0 || M <= 0) return;
    // A single residue of a is either left unpaired, with its gap joined to the cheaper boundary,
    // or paired with one column j and gaps on both sides. Ties prefer no pair, then the smallest
    // j, because both comparisons are strict.
    if (M == 1) {
      int32_t midh = -(tb + e) - Gap(te, N);
      const int32_t hh = -(te + e) - Gap(tb, N);
      if (hh > midh) midh = hh;
      int32_t midj = 0;
      for (int32_t j = 1; j <= N; ++j) {
        const int32_t h = S[a[A + 1]][b[B + j]] - Gap(te, N - j) - Gap(tb, j - 1);
        if (h > midh) {
          midh = h;
          midj = j;
        }
      }
      if (midj > 0) Match(A + 1, B + midj);
      return;
    }
    const int32_t midi = M / 2;
    // Forward scores of the upper half. A gap along the call's upper boundary, down or across, opens at tb,
    // one along its lower boundary at te (0 where the boundary meets a split through a gap, and at the
    // region's ends).
    CC[0] = 0;
    int32_t t = -tb;
    for (int32_t j = 1; j <= N; ++j) {
      t -= e;
      CC[j] = t;
      DD[j] = t - g;
    }
    t = -tb;
    // CC[j] holds the best score ending at column j of the current row, DD[j] the best one ending
    // in a gap down, and ee the best gap along the row. s keeps the diagonal value of the row
    // above, which CC[j] is about to overwrite.
    for (int32_t i = 1; i <= midi; ++i) {
      int32_t s = CC[0];
      t -= e;
      int32_t c = t;
      CC[0] = c;
      int32_t ee = t - g;
      const auto& Srow = S[a[A + i]];
      for (int32_t j = 1; j <= N; ++j) {
        c -= g + e;
        ee -= e;
        if (c > ee) ee = c;
        c = CC[j] - g - e;
        int32_t d = DD[j] - e;
        if (c > d) d = c;
        c = s + Srow[b[B + j]];
        if (ee > c) c = ee;
        if (d > c) c = d;
        s = CC[j];
        CC[j] = c;
        DD[j] = d;
      }
    }
    // Column 0 can only be reached by a gap down, so its gap score is the score itself. SS[N] gets
    // the same treatment for the lower half.
    DD[0] = CC[0];
    // Reverse scores of the lower half.
    RR[N] = 0;
    t = -te;
    for (int32_t j = N - 1; j >= 0; --j) {
      t -= e;
      RR[j] = t;
      SS[j] = t - g;
    }
    t = -te;
    // Mirrors the forward pass from the far corner: rows M down to midi + 1, columns N down to 0.
    // RR[j] is then the score of everything after column j and can be joined with CC[j].
    for (int32_t i = M - 1; i >= midi; --i) {
      int32_t s = RR[N];
      t -= e;
      int32_t c = t;
      RR[N] = c;
      int32_t ee = t - g;
      const auto& Srow = S[a[A + i + 1]];
      for (int32_t j = N - 1; j >= 0; --j) {
        c -= g + e;
        ee -= e;
        if (c > ee) ee = c;
        c = RR[j] - g - e;
        int32_t d = SS[j] - e;
        if (c > d) d = c;
        c = s + Srow[b[B + j + 1]];
        if (ee > c) c = ee;
        if (d > c) c = d;
        s = RR[j];
        RR[j] = c;
        SS[j] = d;
      }
    }
    SS[N] = RR[N];
    int32_t midj;
    bool gapSplit;
    // The split has to be known before recursing, because both halves overwrite the four work
    // rows.
    ChooseSplit(
        CC, DD, RR, SS, N, [&](int32_t) { return g; }, midj, gapSplit);
    // A plain split parts the rows between midi and midi + 1, and a gap at the new boundary pays
    // the full opening g. With M = 6 the halves are rows 1 to 3 and 4 to 6.
    if (!gapSplit) {
      Diff(A, B, midi, midj, tb, g, depth + 1);
      Diff(A + midi, B + midj, M - midi, N - midj, g, te, depth + 1);
    } else {
      // The split runs through a gap that covers rows midi and midi + 1, so both are dropped: M =
      // 6 leaves rows 1 to 2 and 5 to 6. That gap is already opened, so one continuing it at the
      // new boundary opens at 0.
      Diff(A, B, midi - 1, midj, tb, 0, depth + 1);
      Diff(A + midi + 1, B + midj, M - midi - 1, N - midj, 0, te, depth + 1);
    }
  }

  const TCodeRow& a;
  const TCodeRow& b;
  const TScoreMatrix& S;
  const int32_t g, e, tickDepth;
  const std::function<void()>& tick;
  std::vector<int32_t> CC, DD, RR, SS;
};

// Eight pairs at once: one row a against up to eight rows b, one b in each lane.
using TLanes = int32_t __attribute__((vector_size(32)));
constexpr int32_t kLanes = 8;
// A block takes 32 codes x columns x 32 bytes, so 16384 columns come to 16 MB of scores.
constexpr int32_t kLaneRowLimit = 16384;
// A vector type as a template argument loses its alignment: containers hold this instead.
struct alignas(32) TLaneCell {
  TLanes V;
};

// The lane helpers are always inlined and the lane cells stay in memory, so no vector crosses a call between
// code built for different instruction sets (the ABI warning does not apply).
#pragma GCC diagnostic ignored "-Wpsabi"
inline __attribute__((always_inline)) TLanes LaneMax(TLanes x, TLanes y) {
  return x > y ? x : y;
}

// The forward pass of PairDistance for each lane: profile holds, for every residue code, the lanes' scores
// against column c at [code * stride + c]; columns past a lane's length score 0 and never count. Ties keep
// the first cell in row order, as the single pass does.
inline __attribute__((always_inline)) void LocalEndsBody(const TLanes* profile, int32_t stride,
                                                         const uint8_t* a, int32_t la, int32_t shortest,
                                                         int32_t longest, const int32_t* lengths,
                                                         const int32_t* opens, int32_t extend, TLanes* H,
                                                         TLanes* E, int32_t* best, int32_t* endR,
                                                         int32_t* endC) {
  const TLanes zero = {};
  TLanes len, g;
  // Copied as bytes because the caller passes plain int32 arrays, not vectors.
  std::memcpy(&len, lengths, sizeof len);
  std::memcpy(&g, opens, sizeof g);
  const TLanes e = zero + extend, ge = g + e;
  // Column 0 stays 0 for the whole pass, since the cells start at column 1. The start values match
  // those of PairDistance, which both passes need to find the same end cell.
  for (int32_t c = 0; c <= longest; ++c) {
    H[c] = zero;
    E[c] = -g;
  }
  // A lane without a positive cell returns 0 for all three results, which PairDistanceFrom turns
  // into an empty region and a distance of 1.
  TLanes vb = zero, vr = zero, vc = zero;
  for (int32_t r = 1; r <= la; ++r) {
    const TLanes* prof = profile + static_cast<std::ptrdiff_t>(a[r]) * stride;
    const TLanes rv = zero + r;
    TLanes h = zero, p = zero, f = -g;
    auto cell = [&](int32_t c, auto masked) __attribute__((always_inline)) {
      // h is still the cell to the left and H[c] still the row above, so both gap scores must be
      // taken before either is replaced.
      f = LaneMax(f - e, h - ge);
      const TLanes ec = LaneMax(E[c] - e, H[c] - ge);
      E[c] = ec;
      h = LaneMax(LaneMax(p + prof[c], f), LaneMax(ec, zero));
      p = H[c];
      H[c] = h;
      const TLanes cv = zero + c;
      TLanes m = h > vb;
      // Padding columns lie to the right of a lane's real ones, and scores only flow right and
      // down, so they cannot change a real cell. They only have to be kept out of the best score.
      if constexpr (decltype(masked)::value) m &= cv <= len;
      vb = m ? h : vb;
      vr = m ? rv : vr;
      vc = m ? cv : vc;
    };
    int32_t c = 1;
    // Every lane has these columns, so the length test is skipped. With lengths from 5 to 9,
    // columns 1 to 5 run unmasked and 6 to 9 masked.
    for (; c <= shortest; ++c) cell(c, std::false_type{});
    for (; c <= longest; ++c) cell(c, std::true_type{});
  }
  std::memcpy(best, &vb, sizeof vb);
  std::memcpy(endR, &vr, sizeof vr);
  std::memcpy(endC, &vc, sizeof vc);
}

// The same body is inlined here and in LocalEndsPlain, each time for its own instruction set. This
// one may run only after the processor check in PairwiseAlign.
__attribute__((target("avx2"))) void LocalEndsAvx2(const TLanes* profile, int32_t stride, const uint8_t* a,
                                                   int32_t la, int32_t shortest, int32_t longest,
                                                   const int32_t* lengths, const int32_t* opens,
                                                   int32_t extend, TLanes* H, TLanes* E, int32_t* best,
                                                   int32_t* endR, int32_t* endC) {
  LocalEndsBody(profile, stride, a, la, shortest, longest, lengths, opens, extend, H, E, best, endR, endC);
}

void LocalEndsPlain(const TLanes* profile, int32_t stride, const uint8_t* a, int32_t la, int32_t shortest,
                    int32_t longest, const int32_t* lengths, const int32_t* opens, int32_t extend, TLanes* H,
                    TLanes* E, int32_t* best, int32_t* endR, int32_t* endC) {
  LocalEndsBody(profile, stride, a, la, shortest, longest, lengths, opens, extend, H, E, best, endR, endC);
}

// The rows b of one block of lanes, as the forward pass reads them.
struct TLaneProfile {
  // -1 matches no block, so the first lane unit of a worker builds the profile.
  int32_t Block = -1;
  int32_t Count = 0;
  int32_t Shortest = 0;
  int32_t Longest = 0;
  std::vector<TLaneCell> Scores;
  std::vector<TLaneCell> H, E;

  // Gathers the scores by code and column so that the forward pass loads eight lanes at once. The
  // last block may hold fewer than eight rows; its spare lanes keep score 0.
  void Build(int32_t block, const std::vector<TCodeRow>& rows, const std::vector<int32_t>& lengths,
             const TScoreMatrix& S) {
    Block = block;
    const int32_t first = block * kLanes;
    Count = std::min<int32_t>(kLanes, static_cast<int32_t>(rows.size()) - first);
    Shortest = INT32_MAX;
    Longest = 0;
    for (int32_t l = 0; l < Count; ++l) {
      Shortest = std::min(Shortest, lengths[first + l]);
      Longest = std::max(Longest, lengths[first + l]);
    }
    // Empty lanes stop the unmasked columns at once.
    if (Count < kLanes) Shortest = 0;
    const int32_t stride = Longest + 1;
    Scores.assign(static_cast<std::size_t>(32) * stride, TLaneCell{});
    for (int32_t l = 0; l < Count; ++l) {
      const TCodeRow& b = rows[first + l];
      const int32_t lb = lengths[first + l];
      for (int32_t code = 0; code < 32; ++code) {
        TLaneCell* out = Scores.data() + static_cast<std::ptrdiff_t>(code) * stride;
        for (int32_t c = 1; c <= lb; ++c) out[c].V[l] = S[code][b[c]];
      }
    }
    // Old contents may remain, because the forward pass sets every column before reading it.
    H.resize(stride);
    E.resize(stride);
  }
};

}  // namespace

// Must succeed before any distance is computed: it sets the scale, the matrix and the gap costs
// that both passes share. An unknown matrix name returns false.
bool TClustalRun::PreparePairwise() {
  FPairScale = 100;
  FPairOpenFactor = FPairExtendFactor = 1.0;
  int32_t built;
  if (FSettings.IsNucleotide) {
    TStoredMatrixId id = smIUB;
    if (FSettings.DNAMatrix == "clustalw") {
      id = smClustalDNA;
      FPairOpenFactor = 0.6667;
      FPairExtendFactor = 0.751;
    } else if (FSettings.DNAMatrix != "iub")
      return false;
    built = ScoreMatrix(StoredMatrix(id), FXref.DNA, FPairScale, true, FPairS, FPairAverage);
    if (WeightPairwiseTransitions) WeightTransitions(FPairS, FSettings.TransitionWeight);
  } else {
    TStoredMatrixId id;
    if (FSettings.ProteinMatrix == "blosum")
      id = smBlosum30;
    else if (FSettings.ProteinMatrix == "pam")
      id = smPam350;
    else if (FSettings.ProteinMatrix == "gonnet") {
      id = smGonnet250;
      FPairScale = 10;
    } else if (FSettings.ProteinMatrix == "id")
      id = smIdentity;
    else
      return false;
    built = ScoreMatrix(StoredMatrix(id), FXref.Protein, FPairScale, true, FPairS, FPairAverage);
  }
  if (built < 0) return false;
  // Truncated to an integer on the scale of the scores: a DNA extension of 5 costs 500 with iub
  // and 375 with clustalw.
  FPairExtend = FSettings.IsNucleotide
                    ? static_cast<int32_t>(FPairScale * FSettings.DNAPairwiseGapExtend * FPairExtendFactor)
                    : static_cast<int32_t>(FPairScale * FSettings.ProteinPairwiseGapExtend);
  return true;
}

// The DNA cost ignores the length: an opening of 10 gives 2000 with iub and 1333 with clustalw.
// The protein cost grows with the logarithm of the shorter row: length 100, opening 10 and an
// average mismatch of 40 give 1168. Without a positive average the scale takes its place.
int32_t TClustalRun::PairwiseOpen(int32_t minLength) const {
  if (FSettings.IsNucleotide)
    return static_cast<int32_t>(2 * FSettings.DNAPairwiseGapOpen * FPairScale * FPairOpenFactor);
  const double base = std::log(static_cast<double>(minLength)) + FSettings.ProteinPairwiseGapOpen;
  return FPairAverage <= 0 ? static_cast<int32_t>(base * 2 * FPairScale)
                           : static_cast<int32_t>(base * 2 * FPairAverage);
}

void TClustalRun::PassTicks(int32_t rows, const std::function<void(int32_t)>& body,
                            const std::function<void()>& tick) const {
  // Makes at least Steps ticks for any row count. With 40 steps, 80 rows tick on every second row;
  // 5 rows tick 5 times and the loop at the end adds the other 35.
  const int32_t every = std::max(1, rows / std::max(1, Steps));
  int32_t done = 0;
  for (int32_t r = 0; r < rows; ++r) {
    body(r);
    if ((r + 1) % every == 0) {
      ++done;
      if (tick) tick();
    }
  }
  for (; done < Steps; ++done)
    if (tick) tick();
}

// Scans for the best local score and the cell where it ends, keeping one row of scores, then lets
// PairDistanceFrom find the start. Returns 1 for an empty row and -1 once the run is stopped.
double TClustalRun::PairDistance(const TCodeRow& a, int32_t la, const TCodeRow& b, int32_t lb,
                                 const std::function<void()>& tick) const {
  if (la == 0 || lb == 0) return 1.0;
  const int32_t g = PairwiseOpen(std::min(la, lb));
  const int32_t e = FPairExtend;
  std::vector<int32_t> H(lb + 1, 0), E(lb + 1, -g);
  int32_t best = 0, endR = 0, endC = 0;
  PassTicks(
      la,
      [&](int32_t r0) {
        const int32_t r = r0 + 1;
        int32_t h = 0, p = 0, f = -g;
        const auto& Srow = FPairS[a[r]];
        for (int32_t c = 1; c <= lb; ++c) {
          f = std::max(f - e, h - g - e);
          E[c] = std::max(E[c] - e, H[c] - g - e);
          // The 0 lets a local alignment start afresh at any cell.
          h = std::max({p + Srow[b[c]], f, E[c], 0});
          p = H[c];
          H[c] = h;
          // Strictly greater, so the first of several equal cells in row order wins.
          if (h > best) {
            best = h;
            endR = r;
            endC = c;
          }
        }
      },
      tick);
  if (Stopped()) return -1;
  return PairDistanceFrom(a, la, b, lb, best, endR, endC, tick);
}

// Works back from the end cell to the start of the region, aligns just that region globally and
// turns its identities into a distance. Both forward passes end here, so best, endR and endC must
// come from the same scores and gap costs.
double TClustalRun::PairDistanceFrom(const TCodeRow& a, int32_t la, const TCodeRow& b, int32_t lb,
                                     int32_t best, int32_t endR, int32_t endC,
                                     const std::function<void()>& tick) const {
  if (la == 0 || lb == 0) return 1.0;
  int32_t realA = 0, realB = 0;
  // Residues are counted over the whole rows, not just the region, so a short matching stretch in
  // long rows still gives a large distance.
  for (int32_t p = 1; p <= la; ++p) realA += !IsGapCode(a[p]);
  for (int32_t p = 1; p <= lb; ++p) realB += !IsGapCode(b[p]);
  const int32_t g = PairwiseOpen(std::min(la, lb));
  const int32_t e = FPairExtend;
  std::vector<int32_t> H(lb + 1, -1), E(lb + 1, -1);
  int32_t startR = 1, startC = 1;
  {
    int32_t cost = 0;
    bool stop = false;
    PassTicks(
        endR,
        [&](int32_t k) {
          // PassTicks cannot be left early, so after the start is found the remaining rows do
          // nothing but still tick.
          if (stop) return;
          const int32_t r = endR - k;
          // Only the end cell has a diagonal value of 0 to start from; everything else begins at
          // -1, which ties the reverse path to that cell.
          int32_t h = -1, f = -1, p = r == endR ? 0 : -1;
          const auto& Srow = FPairS[a[r]];
          for (int32_t c = endC; c >= 1; --c) {
            f = std::max(f - e, h - g - e);
            E[c] = std::max(E[c] - e, H[c] - g - e);
            h = std::max({p + Srow[b[c]], f, E[c]});
            p = H[c];
            H[c] = h;
            if (h > cost) {
              cost = h;
              startR = r;
              startC = c;
              // Reaching the forward score means the whole best region is covered, and this cell
              // is its start.
              if (cost >= best) {
                stop = true;
                break;
              }
            }
          }
        },
        tick);
  }
  if (Stopped()) return -1;
  const int32_t M = endR - startR + 1, N = endC - startC + 1;
  TPairGlobal global(a, b, FPairS, g, e, std::max(N, 0), TickDepth, tick);
  if (M > 0 && N > 0) global.Diff(startR - 1, startC - 1, M, N, 0, 0, 0);
  if (Stopped()) return -1;
  const double score = 100.0 * global.Identities;
  // With 30 identities and rows of 40 and 60 residues, P is 75 and the distance 0.25. A row of
  // gaps alone gives P = 0 and so a distance of 1.
  const double P = realA == 0 || realB == 0 ? 0.0 : score / std::min(realA, realB);
  return (100.0 - P) / 100.0;
}

// Needs at least two rows, because both maxima divide by a count that is 0 for one. Four rows make
// 6 pairs, 13 steps and tick depth 3, so the pairwise maximum is 6 x (2 x 13 + 8) = 204. From ten
// rows on each pair counts 3: one for each pass and one for the global alignment.
void TClustalRun::PlanProgress(int32_t& pairwiseMax, int32_t& multipleMax) {
  const int32_t n = FN;
  const int32_t pairs = n * (n - 1) / 2;
  Steps = n < 10 ? std::max(1, 80 / pairs) : 1;
  TickDepth = n < 10 ? FloorLog2(Steps) : 0;
  pairwiseMax = n < 10 ? (n * (n - 1) * (2 * Steps + (1 << TickDepth))) / 2 : pairs * Steps * 3;
  // Four rows give 5 x 16 x 3 = 240, twenty rows 19 x 16 = 304.
  multipleMax = n - 1 > 15 ? (n - 1) * 16 : (15 / (n - 1)) * 16 * (n - 1);
}

// Returns 1 when D is complete, 0 when stopped and -1 when the matrix name is unknown. After a
// stop D may be only partly filled.
int32_t TClustalRun::PairwiseAlign() {
  if (!PreparePairwise()) return -1;
  // Each row against every block of eight rows after it runs as one forward pass over eight lanes; the pairs
  // inside a block run one by one, and so do the pairs of a block whose scores would take more than 16 MB
  // per worker (rows longer than 16,383 residues).
  const int32_t blocks = (FN + kLanes - 1) / kLanes;
  struct TUnit {
    int32_t Block;  // -1 for a single pair
    int32_t I, J;
  };
  std::vector<TUnit> units;
  for (int32_t k = 1; k < blocks; ++k) {
    const int32_t first = k * kLanes, end = std::min(FN, first + kLanes);
    // Only the block's own rows count here, since the profile's size does not depend on row i.
    const bool fits = *std::max_element(Lengths.begin() + first, Lengths.begin() + end) < kLaneRowLimit;
    for (int32_t i = 0; i < first; ++i)
      if (fits)
        units.push_back({k, i, 0});
      else
        for (int32_t j = first; j < end; ++j) units.push_back({-1, i, j});
  }
  for (int32_t k = 0; k < blocks; ++k)
    for (int32_t i = k * kLanes; i < std::min(FN, (k + 1) * kLanes); ++i)
      for (int32_t j = i + 1; j < std::min(FN, (k + 1) * kLanes); ++j) units.push_back({-1, i, j});
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const auto localEnds = avx2 ? LocalEndsAvx2 : LocalEndsPlain;
  // Each index is handed out once and each pair belongs to one unit, so no two workers write the
  // same entry of D.
  std::atomic<size_t> next{0};
  std::atomic<bool> stopped{false};
  const auto work = [&] {
    // One profile for each worker, because the forward pass writes into its H and E. Units of a
    // block are queued together, so it is rarely rebuilt.
    TLaneProfile profile;
    for (size_t k; !stopped && (k = next++) < units.size();) {
      const TUnit& u = units[k];
      if (u.Block < 0) {
        // PairwiseTick is called from several workers at once and has to allow for that.
        const double d = PairDistance(Rows[u.I], Lengths[u.I], Rows[u.J], Lengths[u.J], PairwiseTick);
        if (d < 0 || Stopped()) {
          stopped = true;
          return;
        }
        D[u.I][u.J] = D[u.J][u.I] = d;
        continue;
      }
      if (profile.Block != u.Block) profile.Build(u.Block, Rows, Lengths, FPairS);
      const int32_t i = u.I, la = Lengths[i], first = u.Block * kLanes;
      // Lanes past Count keep length 0, so the mask never lets them record a score.
      alignas(32) int32_t lengths[kLanes] = {}, opens[kLanes] = {}, best[kLanes], endR[kLanes], endC[kLanes];
      for (int32_t l = 0; l < profile.Count; ++l) {
        lengths[l] = Lengths[first + l];
        opens[l] = PairwiseOpen(std::min(la, lengths[l]));
      }
      localEnds(&profile.Scores.data()->V, profile.Longest + 1, Rows[i].data(), la, profile.Shortest,
                profile.Longest, lengths, opens, FPairExtend, &profile.H.data()->V, &profile.E.data()->V,
                best, endR, endC);
      // Stands in for the forward-pass ticks that PairDistance would make. Empty rows get none, as
      // there.
      for (int32_t l = 0; l < profile.Count; ++l)
        for (int32_t t = 0; t < Steps && la > 0 && lengths[l] > 0; ++t)
          if (PairwiseTick) PairwiseTick();
      if (Stopped()) {
        stopped = true;
        return;
      }
      for (int32_t l = 0; l < profile.Count; ++l) {
        const int32_t j = first + l;
        const double d =
            PairDistanceFrom(Rows[i], la, Rows[j], lengths[l], best[l], endR[l], endC[l], PairwiseTick);
        if (d < 0 || Stopped()) {
          stopped = true;
          return;
        }
        D[i][j] = D[j][i] = d;
      }
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
  int32_t workers = PairwiseWorkers > 0
                        ? PairwiseWorkers
                        : static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  workers = std::min<int32_t>(workers, static_cast<int32_t>(units.size()));
  // A single worker runs on the calling thread, and so does the case of no units, where it returns
  // at once.
  if (workers <= 1)
    work();
  else {
    std::vector<std::thread> pool;
    for (int32_t w = 0; w < workers; ++w) pool.emplace_back(work);
    // All workers must end before stopped is read and before the locals they hold by reference go
    // away.
    for (auto& t : pool) t.join();
  }
  return stopped ? 0 : 1;
}

}  // namespace kest
