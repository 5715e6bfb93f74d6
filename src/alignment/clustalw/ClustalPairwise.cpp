// The pairwise stage: local best region of each pair, then a linear-space global alignment of that region
// whose identities give the distance.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "alignment/clustalw/ClustalRun.h"

namespace kest {

namespace {

// Linear-space global alignment with affine gaps of a[A+1..A+M] against b[B+1..B+N], counting identities.
class TPairGlobal {
 public:
  TPairGlobal(const TCodeRow& a, const TCodeRow& b, const TScoreMatrix& S, int32_t g, int32_t e, int32_t N,
              int32_t tickDepth, const std::function<void()>& tick)
      : a(a), b(b), S(S), g(g), e(e), tickDepth(tickDepth), tick(tick) {
    CC.resize(N + 2);
    DD.resize(N + 2);
    RR.resize(N + 2);
    SS.resize(N + 2);
  }
  int32_t Identities = 0;

  void Diff(int32_t A, int32_t B, int32_t M, int32_t N, int32_t tb, int32_t te, int32_t depth) {
    Run(A, B, M, N, tb, te, depth);
    if (depth == tickDepth && tick) tick();
  }

 private:
  int32_t Gap(int32_t t, int32_t k) const { return k > 0 ? t + e * k : 0; }
  void Match(int32_t i, int32_t j) {
    const int32_t ca = a[i], cb = b[j];
    if (ca == cb && !IsGapCode(ca)) ++Identities;
  }

  void Run(int32_t A, int32_t B, int32_t M, int32_t N, int32_t tb, int32_t te, int32_t depth) {
    if (N <= 0 || M <= 0) return;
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
    ChooseSplit(
        CC, DD, RR, SS, N, [&](int32_t) { return g; }, midj, gapSplit);
    if (!gapSplit) {
      Diff(A, B, midi, midj, tb, g, depth + 1);
      Diff(A + midi, B + midj, M - midi, N - midj, g, te, depth + 1);
    } else {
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

}  // namespace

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
  FPairExtend = FSettings.IsNucleotide
                    ? static_cast<int32_t>(FPairScale * FSettings.DNAPairwiseGapExtend * FPairExtendFactor)
                    : static_cast<int32_t>(FPairScale * FSettings.ProteinPairwiseGapExtend);
  return true;
}

int32_t TClustalRun::PairwiseOpen(int32_t minLength) const {
  if (FSettings.IsNucleotide)
    return static_cast<int32_t>(2 * FSettings.DNAPairwiseGapOpen * FPairScale * FPairOpenFactor);
  const double base = std::log(static_cast<double>(minLength)) + FSettings.ProteinPairwiseGapOpen;
  return FPairAverage <= 0 ? static_cast<int32_t>(base * 2 * FPairScale)
                           : static_cast<int32_t>(base * 2 * FPairAverage);
}

double TClustalRun::PairDistance(const TCodeRow& a, int32_t la, const TCodeRow& b, int32_t lb,
                                 const std::function<void()>& tick) const {
  if (la == 0 || lb == 0) return 1.0;
  int32_t realA = 0, realB = 0;
  for (int32_t p = 1; p <= la; ++p) realA += !IsGapCode(a[p]);
  for (int32_t p = 1; p <= lb; ++p) realB += !IsGapCode(b[p]);
  const int32_t g = PairwiseOpen(std::min(la, lb));
  const int32_t e = FPairExtend;
  const auto passTicks = [&](int32_t rows, auto&& body) {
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
  };
  std::vector<int32_t> H(lb + 1, 0), E(lb + 1, -g);
  int32_t best = 0, endR = 0, endC = 0;
  passTicks(la, [&](int32_t r0) {
    const int32_t r = r0 + 1;
    int32_t h = 0, p = 0, f = -g;
    const auto& Srow = FPairS[a[r]];
    for (int32_t c = 1; c <= lb; ++c) {
      f = std::max(f - e, h - g - e);
      E[c] = std::max(E[c] - e, H[c] - g - e);
      h = std::max({p + Srow[b[c]], f, E[c], 0});
      p = H[c];
      H[c] = h;
      if (h > best) {
        best = h;
        endR = r;
        endC = c;
      }
    }
  });
  if (Stopped()) return -1;
  int32_t startR = 1, startC = 1;
  {
    std::fill(H.begin(), H.end(), -1);
    std::fill(E.begin(), E.end(), -1);
    int32_t cost = 0;
    bool stop = false;
    passTicks(endR, [&](int32_t k) {
      if (stop) return;
      const int32_t r = endR - k;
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
          if (cost >= best) {
            stop = true;
            break;
          }
        }
      }
    });
  }
  if (Stopped()) return -1;
  const int32_t M = endR - startR + 1, N = endC - startC + 1;
  TPairGlobal global(a, b, FPairS, g, e, std::max(N, 0), TickDepth, tick);
  if (M > 0 && N > 0) global.Diff(startR - 1, startC - 1, M, N, 0, 0, 0);
  if (Stopped()) return -1;
  const double score = 100.0 * global.Identities;
  const double P = realA == 0 || realB == 0 ? 0.0 : score / std::min(realA, realB);
  return (100.0 - P) / 100.0;
}

void TClustalRun::PlanProgress(int32_t& pairwiseMax, int32_t& multipleMax) {
  const int32_t n = FN;
  const int32_t pairs = n * (n - 1) / 2;
  Steps = n < 10 ? std::max(1, 80 / pairs) : 1;
  TickDepth = n < 10 ? FloorLog2(Steps) : 0;
  pairwiseMax = n < 10 ? (n * (n - 1) * (2 * Steps + (1 << TickDepth))) / 2 : pairs * Steps * 3;
  multipleMax = n - 1 > 15 ? (n - 1) * 16 : (15 / (n - 1)) * 16 * (n - 1);
}

int32_t TClustalRun::PairwiseAlign() {
  if (!PreparePairwise()) return -1;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t i = 0; i < FN; ++i)
    for (int32_t j = i + 1; j < FN; ++j) pairs.emplace_back(i, j);
  std::atomic<size_t> next{0};
  std::atomic<bool> stopped{false};
  const auto work = [&] {
    for (size_t k; !stopped && (k = next++) < pairs.size();) {
      const auto [i, j] = pairs[k];
      const double d = PairDistance(Rows[i], Lengths[i], Rows[j], Lengths[j], PairwiseTick);
      if (d < 0 || Stopped()) {
        stopped = true;
        return;
      }
      D[i][j] = D[j][i] = d;
    }
  };
  int32_t workers = PairwiseWorkers > 0
                        ? PairwiseWorkers
                        : static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  workers = std::min<int32_t>(workers, static_cast<int32_t>(pairs.size()));
  if (workers <= 1)
    work();
  else {
    std::vector<std::thread> pool;
    for (int32_t w = 0; w < workers; ++w) pool.emplace_back(work);
    for (auto& t : pool) t.join();
  }
  return stopped ? 0 : 1;
}

}  // namespace kest
