// The progressive stage: groups of aligned rows joined along the guide tree by profile alignment, with
// divergent sequences added one by one at the end.
#include <algorithm>
#include <climits>
#include <cmath>

#include "alignment/clustalw/ClustalRun.h"
#include "core/KestErrors.h"

namespace kest {

namespace {

constexpr int32_t kNone = INT32_MIN / 4;  // no gap state yet

// Linear-space profile alignment of columns P1[A+1..A+M] against P2[B+1..B+N] into an edit list.
class TProfileGlobal {
 public:
  TProfileGlobal(const TProfile& p1, const TProfile& p2, int32_t L1, int32_t L2,
                 const std::function<void()>& tick, int32_t steps, std::vector<int32_t> tickDepths)
      : P1(p1), P2(p2), L1(L1), L2(L2), tick(tick), steps(steps), tickDepths(std::move(tickDepths)) {
    // One set of work rows serves every recursion level. A call has finished with them once
    // ChooseSplit returns, before its sub-calls overwrite them.
    CC.resize(L2 + 2);
    DD.resize(L2 + 2);
    RR.resize(L2 + 2);
    SS.resize(L2 + 2);
  }
  std::vector<TEdit> Edits;

  int32_t Align() {
    // End gaps are free: the outermost flags come from profile 1's boundary openings (0).
    return Diff(0, 0, L1, L2, P1[0][kOpenEntry] != 0, P1[L1][kOpenEntry] != 0, 0);
  }

 private:
  // One side holds mean scores and the other frequencies in tenths, so the sum of products is the
  // expected score of the column pair, and dividing by 10 removes the tenfold scale of
  // CountProfile.
  int32_t Score(int32_t i, int32_t j) const {
    const auto& a = P1[i];
    const auto& b = P2[j];
    int64_t s = 0;
    for (int32_t c = 0; c <= kMaxResidueCode; ++c) s += static_cast<int64_t>(a[c]) * b[c];
    s += static_cast<int64_t>(a[kAlignerGap]) * b[kAlignerGap] +
         static_cast<int64_t>(a[kInputGap]) * b[kInputGap];
    return static_cast<int32_t>(s / 10);
  }
  int32_t Open(int32_t i, int32_t j) const { return P1[i][kOpenEntry] + P2[j][kOpenEntry]; }
  // A profile-1 column against a gap at column position j, and a profile-2 column at row position i.
  int32_t OpenV(int32_t i, int32_t j) const { return j == 0 || j == L2 ? 0 : Open(i, j); }
  int32_t ExtV(int32_t i, int32_t j) const { return j == 0 || j == L2 ? 0 : P1[i][kExtEntry]; }
  int32_t OpenH(int32_t i, int32_t j) const { return i == 0 || i == L1 ? 0 : Open(i, j); }
  int32_t ExtH(int32_t i, int32_t j) const { return i == 0 || i == L1 ? 0 : P2[j][kExtEntry]; }
  // Runs of k columns costed in one piece in the base cases: k times the other profile's extension where
  // the run ends (clipped to its last column); free against the other profile's boundary, as in the
  // recurrences, so end gaps stay free.
  int32_t RunP1(int32_t i, int32_t j, int32_t k) const {
    if (k <= 0 || j == 0 || j == L2) return 0;
    const int32_t c = std::min(k, L2 - j);
    // The extension is read once and multiplied: j = 5 and k = 3 cost the opening at (i, 5) plus
    // three times P2's extension at column 7, provided L2 is at least 8.
    return Open(i, j) + (c > 0 ? k * P2[j + c - 1][kExtEntry] : 0);
  }
  int32_t RunP2(int32_t i, int32_t j, int32_t k) const {
    if (k <= 0 || i == 0 || i == L1) return 0;
    const int32_t c = std::min(k, L1 - i);
    return Open(i, j) + (c > 0 ? k * P1[i + c - 1][kExtEntry] : 0);
  }
  // Zero counts are dropped, so callers may pass empty runs. Neighbouring gap runs of one kind
  // merge, which joins a gap cut by the recursion: Del 3 then Del 2 becomes Del 5. Matches stay
  // one entry per pair.
  void Put(TEdit::TKind kind, int32_t count) {
    if (count <= 0) return;
    if (kind != TEdit::Match && !Edits.empty() && Edits.back().Kind == kind)
      Edits.back().Count += count;
    else
      Edits.push_back({kind, count});
  }
  void RowTick(int32_t depth, int32_t rowsDone, int32_t half) {
    if (!tick || depth > 1) return;
    // With half = 120 and steps = 3 this ticks every 10 rows at depth 0 and every 40 at depth 1.
    // The lower limit of 1 keeps the modulus from being zero on short halves.
    const int32_t every = std::max(1, depth == 0 ? half / (4 * steps) : half / steps);
    if (rowsDone % every == 0) tick();
  }

  int32_t Diff(int32_t A, int32_t B, int32_t M, int32_t N, bool tb, bool te, int32_t depth) {
    const int32_t r = Run(A, B, M, N, tb, te, depth);
    if (tick && std::find(tickDepths.begin(), tickDepths.end(), depth) != tickDepths.end()) tick();
    return r;
  }

  // Appends the edits of its block from left to right and returns the block's score. A false tb or
  // te means that a vertical gap at the upper or lower edge pays no new opening there, because it
  // continues one already paid for or lies on a free end.
  int32_t Run(int32_t A, int32_t B, int32_t M, int32_t N, bool tb, bool te, int32_t depth) {
    if (N <= 0) {
      Put(TEdit::Del, M);
      return -RunP1(A + 1, B, M);
    }
    if (M <= 0) {
      Put(TEdit::Add, N);
      return -RunP2(A, B + 1, N);
    }
    // One row cannot be halved, so its partner is searched for directly. Ties keep the gap or the
    // leftmost column. With N = 4 and midj = 3 the edits are Add 2, Match 1, Add 1.
    if (M == 1) {
      // The column against a gap (paid only where a gap may open at the upper boundary), then profile 2's
      // columns; or the column against one of them.
      int32_t midh = -(tb ? RunP1(A + 1, B, 1) : 0) - RunP2(A + 1, B + 1, N);
      int32_t midj = 0;
      for (int32_t j = 1; j <= N; ++j) {
        const int32_t h = Score(A + 1, B + j) - RunP2(A, B + 1, j - 1) - RunP2(A + 1, B + j + 1, N - j);
        if (h > midh) {
          midh = h;
          midj = j;
        }
      }
      if (midj == 0) {
        Put(TEdit::Del, 1);
        Put(TEdit::Add, N);
      } else {
        Put(TEdit::Add, midj - 1);
        Put(TEdit::Match, 1);
        Put(TEdit::Add, N - midj);
      }
      return midh;
    }
    const int32_t midi = M / 2;
    // Forward scores of the upper half.
    CC[0] = 0;
    int32_t t = 0;
    for (int32_t j = 1; j <= N; ++j) {
      if (j == 1) t -= OpenH(A, B + 1);
      t -= ExtH(A, B + j);
      CC[j] = t;
      DD[j] = t - OpenV(A + 1, B + j);
    }
    t = tb ? -OpenV(A + 1, B) : 0;
    for (int32_t i = 1; i <= midi; ++i) {
      const int32_t I = A + i;
      // s keeps the previous row's score one column to the left, saved before CC is overwritten,
      // so a single row of storage is enough for the diagonal step.
      int32_t s = CC[0];
      t -= ExtV(I, B);
      int32_t c = t;
      CC[0] = c;
      int32_t e = t - OpenH(I, B + 1);
      for (int32_t j = 1; j <= N; ++j) {
        const int32_t J = B + j;
        const int32_t eh = ExtH(I, J);
        e = std::max(e - eh, c - OpenH(I, J) - eh);
        const int32_t ev = ExtV(I, J);
        const int32_t d = std::max(DD[j] - ev, CC[j] - OpenV(I, J) - ev);
        c = std::max({s + Score(I, J), e, d});
        s = CC[j];
        CC[j] = c;
        DD[j] = d;
      }
      RowTick(depth, i, midi);
    }
    // Column 0 is reached only by a vertical gap, so both states agree there and a split through a
    // gap can be found at that column too.
    DD[0] = CC[0];
    // Reverse scores of the lower half. A run's opening is charged at its first column or row, as in the
    // forward pass, so a run that grows upward or leftward moves its opening along.
    RR[N] = 0;
    t = 0;
    for (int32_t j = N - 1; j >= 0; --j) {
      t -= ExtH(A + M, B + j + 1);
      RR[j] = t - OpenH(A + M, B + j + 1);
      SS[j] = kNone;
    }
    t = 0;
    for (int32_t i = M - 1; i >= midi; --i) {
      const int32_t I = A + i;
      int32_t s = RR[N];
      t -= ExtV(I + 1, B + N);
      // A run into the lower boundary joins one opened below it: only the move of its opening costs.
      int32_t c = t - OpenV(I + 1, B + N) + (te ? 0 : OpenV(A + M + 1, B + N));
      RR[N] = c;
      int32_t e = kNone;
      for (int32_t j = N - 1; j >= 0; --j) {
        const int32_t J = B + j;
        const int32_t eh = ExtH(I, J + 1);
        const int32_t open = c - OpenH(I, J + 1) - eh;
        // Growing leftward refunds the opening paid at J + 2 and charges the one at J + 1: with
        // openings 500 and 300 and an extension of 10, e rises by 190. The kNone test starts the
        // first run afresh, so nothing beyond the block's last column is read.
        e = e == kNone ? open : std::max(e - eh + OpenH(I, J + 2) - OpenH(I, J + 1), open);
        const int32_t ev = ExtV(I + 1, J);
        const int32_t fresh = RR[j] - OpenV(I + 1, J) - ev;
        const int32_t d =
            SS[j] == kNone ? fresh : std::max(SS[j] - ev + OpenV(I + 2, J) - OpenV(I + 1, J), fresh);
        c = std::max({s + Score(I + 1, J + 1), e, d});
        s = RR[j];
        RR[j] = c;
        SS[j] = d;
      }
      RowTick(depth, M - i, M - midi);
    }
    SS[N] = RR[N];
    int32_t midj;
    bool gapSplit;
    // A gap crossing the middle has paid its opening in DD, and SS charges another at the first
    // lower row. The bonus gives that second charge back.
    const int32_t midh = ChooseSplit(
        CC, DD, RR, SS, N, [&](int32_t j) { return OpenV(A + midi + 1, B + j); }, midj, gapSplit);
    if (!gapSplit) {
      Diff(A, B, midi, midj, tb, true, depth + 1);
      Diff(A + midi, B + midj, M - midi, N - midj, true, te, depth + 1);
    } else {
      // The rows on both sides of the middle belong to the gap, so they are emitted here and taken
      // out of the sub-blocks: M = 7 gives 2 rows, Del 2 and 3 rows. The flags facing the gap are
      // false, since its opening is already paid. The sub-calls must stay in this order, as Edits
      // only grows at its end.
      Diff(A, B, midi - 1, midj, tb, false, depth + 1);
      Put(TEdit::Del, 2);
      Diff(A + midi + 1, B + midj, M - midi - 1, N - midj, false, te, depth + 1);
    }
    // The score comes from the split; the results of the sub-calls are dropped, as those run for
    // their edits.
    return midh;
  }

  const TProfile& P1;
  const TProfile& P2;
  const int32_t L1, L2;
  const std::function<void()>& tick;
  const int32_t steps;
  const std::vector<int32_t> tickDepths;
  std::vector<int32_t> CC, DD, RR, SS;
};

// RowTick covers depths 0 and 1, so these start at 2. Fewer sequences mean fewer progressive
// steps, and each then ticks at more depths.
std::vector<int32_t> TickDepths(int32_t n) {
  switch (n) {
    case 2:
      return {2, 3, 4, 5};
    case 3:
      return {2, 3, 4};
    case 4:
      return {2, 4};
    case 5:
    case 6:
      return {2, 3};
    case 7:
    case 8:
      return {3};
    default:
      return {2};
  }
}

}  // namespace

std::vector<TEdit> AlignProfiles(const TProfile& p1, const TProfile& p2, int32_t L1, int32_t L2,
                                 int32_t& score) {
  // The aligner keeps a reference to this function, so it is declared first and outlives it. Being
  // empty, it switches all ticks off.
  const std::function<void()> none;
  TProfileGlobal aligner(p1, p2, L1, L2, none, 1, {});
  score = aligner.Align();
  return std::move(aligner.Edits);
}

// P is the mean similarity between the two groups. S, G and X may be used only after a true
// result; an unknown matrix name or a failing ScoreMatrix gives false.
bool TClustalRun::ChooseProfileMatrix(int32_t P, int32_t len1, int32_t len2, TScoreMatrix& S, int32_t& G,
                                      int32_t& X) const {
  const bool keepNegative = FSettings.UseNegativeMatrix;
  int32_t average = 0;
  if (FSettings.IsNucleotide) {
    double scale;
    TStoredMatrixId id;
    if (FSettings.DNAMatrix == "iub") {
      id = smIUB;
      scale = 1.0;
    } else if (FSettings.DNAMatrix == "clustalw") {
      id = smClustalDNA;
      scale = 0.66;
    } else
      return false;
    if (ScoreMatrix(StoredMatrix(id), FXref.DNA, 100, keepNegative, S, average) < 0) return false;
    WeightTransitions(S, FSettings.TransitionWeight);
    G = static_cast<int32_t>(FSettings.DNAGapOpen * 100 * scale);
    X = static_cast<int32_t>(FSettings.DNAGapExtend * 100 * scale);
    return true;
  }
  double M = 1.0, R = 1.0;
  const int32_t shorter = std::min(len1, len2), longer = std::max(len1, len2);
  // A shorter mean length of 1 would make M infinite; it takes M = 1 as for length 0.
  if (shorter > 1) {
    // A shorter length of 100 gives M = 0.5. R drops as the lengths diverge: 100 against 125 gives
    // about 0.95, and ratios below about 0.63 stop at 0.9.
    M = 1.0 / std::log10(static_cast<double>(shorter));
    if (len1 != len2) R = 1.0 + 0.5 * std::log10(static_cast<double>(shorter) / longer);
    if (R < 0.9) R = 0.9;
  }
  double scale = 0.75;
  int32_t intScale = 100;
  TStoredMatrixId id;
  const std::string& name = FSettings.ProteinMatrix;
  if (name == "blosum") {
    if (keepNegative)
      id = smBlosum40;
    else if (P > 80)
      id = smBlosum80;
    else if (P > 60)
      id = smBlosum62;
    else if (P > 40)
      id = smBlosum45;
    else if (P > 30)
      id = smBlosum45, scale = 0.5;
    else if (P > 20)
      id = smBlosum45, scale = 0.6;
    else
      id = smBlosum30, scale = 0.6;
  } else if (name == "pam") {
    if (keepNegative)
      id = smPam120;
    else if (P > 80)
      id = smPam20;
    else if (P > 60)
      id = smPam60;
    else if (P > 40)
      id = smPam120;
    else
      id = smPam350;
  } else if (name == "gonnet") {
    // This family picks its matrix by P even when negative scores are kept. With P = 30, a shorter
    // length of 120 takes smGonnet120 and one of 80 takes smGonnet250.
    scale = 0.375;
    intScale = 10;
    if (P > 35)
      id = smGonnet80, scale = 0.1875;
    else if (P > 25)
      id = shorter >= 100 ? smGonnet120 : smGonnet250;
    else
      id = shorter >= 100 ? smGonnet160 : smGonnet350;
  } else if (name == "id")
    id = smIdentity;
  else
    return false;
  if (ScoreMatrix(StoredMatrix(id), FXref.Protein, intScale, keepNegative, S, average) < 0) return false;
  X = static_cast<int32_t>(FSettings.ProteinGapExtend * 100);
  // With an opening of 10 and M = 0.5, the first case gives 1000 and the second 1050. The third,
  // with R = 1, average 50 and scale 0.75, gives 10 / 0.5 * 37.5 = 750; dividing by M makes gaps
  // dearer for longer sequences. It needs a positive average, or the opening would not be
  // positive.
  if (keepNegative)
    G = static_cast<int32_t>(FSettings.ProteinGapOpen * 100);
  else if (average <= 0)
    G = static_cast<int32_t>((FSettings.ProteinGapOpen + M) * 100);
  else
    G = static_cast<int32_t>(R * FSettings.ProteinGapOpen / M * (average * scale));
  return true;
}

// Entries 1..n of g name the side of each sequence, 1 or 2, with 0 for none. g is changed:
// sequences not yet Aligned are cleared, so callers must set Aligned first, and the sides may be
// swapped. Rows and Lengths of the members are replaced by the joined alignment.
int32_t TClustalRun::ProfileAlign(std::vector<int32_t>& g) {
  const int32_t n = FN;
  std::vector<int32_t> members[3];
  for (int32_t i = 0; i < n; ++i) {
    if (!Aligned[i]) g[i + 1] = 0;
    if (g[i + 1] == 1 || g[i + 1] == 2) members[g[i + 1]].push_back(i);
  }
  if (members[1].empty() || members[2].empty()) return 0;
  // The larger group becomes profile 1, the side that carries scores, and the labels in g follow
  // the swap.
  if (members[2].size() > members[1].size()) {
    std::swap(members[1], members[2]);
    for (int32_t i = 1; i <= n; ++i)
      if (g[i]) g[i] = 3 - g[i];
  }
  double sum = 0;
  for (int32_t i : members[1])
    for (int32_t j : members[2]) sum += D[i][j];
  const int32_t P = static_cast<int32_t>(sum / (members[1].size() * members[2].size()));
  TProfileSet sets[3];
  int32_t meanLen[3];
  for (int32_t s = 1; s <= 2; ++s) {
    int32_t L = 0;
    int64_t residues = 0;
    for (int32_t i : members[s]) {
      L = std::max(L, Lengths[i]);
      for (int32_t p = 1; p <= Lengths[i]; ++p) residues += !IsGapCode(Rows[i][p]);
    }
    for (int32_t i : members[s]) {
      // The row's own end code is left behind. A row of length 3 in a set of length 5 gets
      // kAlignerGap at 4 and 5 and the end code at 6.
      TCodeRow r(Rows[i].begin(), Rows[i].begin() + Lengths[i] + 1);
      r.resize(L + 1, kAlignerGap);
      r.push_back(kProfileRowEnd);
      sets[s].Rows.push_back(std::move(r));
      sets[s].Weights.push_back(Weights[i]);
    }
    sets[s].Length = L;
    meanLen[s] = static_cast<int32_t>(residues / static_cast<int64_t>(members[s].size()));
  }
  TScoreMatrix S;
  int32_t G, X;
  if (!ChooseProfileMatrix(P, meanLen[1], meanLen[2], S, G, X)) return -1;
  TProfile prof1, prof2;
  // Penalties come first for each profile, because they clear it. Only the scoring side needs the
  // gap counts.
  const std::vector<int32_t> gaps1 = ProfileGapPenalties(sets[1], G, X, FSettings, prof1);
  ScoreProfile(prof1, sets[1], gaps1, S);
  ProfileGapPenalties(sets[2], G, X, FSettings, prof2);
  CountProfile(prof2, sets[2]);
  const int32_t steps = n - 1 > 15 ? 1 : 15 / (n - 1);
  TProfileGlobal aligner(prof1, prof2, sets[1].Length, sets[2].Length, MultipleTick, steps, TickDepths(n));
  const int32_t score = aligner.Align();
  // The step holds references to local data, so a callback must copy what it wants to keep.
  if (OnProfileStep)
    OnProfileStep(
        {prof1, prof2, sets[1].Length, sets[2].Length, members[1], members[2], aligner.Edits, score});
  // Paths: true where the set has a column at that alignment position.
  std::vector<bool> path1, path2;
  for (const TEdit& e : aligner.Edits)
    for (int32_t k = 0; k < e.Count; ++k) {
      path1.push_back(e.Kind != TEdit::Add);
      path2.push_back(e.Kind != TEdit::Del);
    }
  const int32_t len = static_cast<int32_t>(path1.size());
  for (int32_t s = 1; s <= 2; ++s) {
    const std::vector<bool>& path = s == 1 ? path1 : path2;
    for (size_t m = 0; m < members[s].size(); ++m) {
      const TCodeRow& src = sets[s].Rows[m];
      TCodeRow out(len + 2);
      int32_t next = 1;
      for (int32_t p = 0; p < len; ++p)
        if (path[p]) {
          out[p + 1] = next <= sets[s].Length ? src[next] : kProfileRowEnd;
          ++next;
        } else
          out[p + 1] = kAlignerGap;
      // The path must use each column of the set exactly once; otherwise residues would be lost or
      // end codes copied into the row.
      if (next != sets[s].Length + 1) throw EKestError("Error in aln_path");
      out[len + 1] = kRowEnd;
      Rows[members[s][m]] = std::move(out);
      Lengths[members[s][m]] = len;
    }
  }
  return score / 100;
}

// The first calls depend on their order: the nodes feed the later tree stages and are dropped
// after TreeGroups, and D must hold similarities before maxid is taken from it.
int32_t TClustalRun::ProgressiveAlign() {
  const int32_t n = FN;
  GuideTreeNodes();
  SequenceWeights();
  if (!TreeSimilarities()) return 0;
  std::vector<int32_t> maxid(n, 0);
  for (int32_t i = 0; i < n; ++i) {
    int32_t m = -1;
    for (int32_t j = 0; j < n; ++j)
      if (j != i) m = std::max(m, static_cast<int32_t>(D[i][j]));
    maxid[i] = m;
  }
  TreeGroups();
  Nodes.clear();
  Aligned.assign(n, false);
  StepScores.clear();
  const auto Step = [&](std::vector<int32_t>& g) {
    const int32_t score = ProfileAlign(g);
    StepScores.push_back(score);
    return score >= 0;
  };
  bool any = false;
  for (auto& g : Groups) {
    if (Stopped()) return 0;
    int32_t entries = 0;
    for (int32_t i = 0; i < n; ++i)
      if (g[i + 1] != 0 && maxid[i] > FSettings.DivergentCutoff) {
        ++entries;
        // Set before Step, since ProfileAlign clears unaligned members. A sequence whose best
        // similarity only equals the cutoff waits for the second loop. If one side is left empty,
        // the step returns 0 and the rows stay as they are.
        Aligned[i] = true;
        any = true;
      }
    if (entries > 0 && !Step(g)) return 0;
  }
  // Each later pass derives its weights from this copy, so the scaling does not build up from pass
  // to pass.
  const std::vector<int32_t> saved = Weights;
  // With nothing above the cutoff, the first sequence of the most similar pair becomes the seed
  // that the others are added to.
  if (!any) {
    int32_t best = -1, bi = 0;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = i + 1; j < n; ++j)
        if (static_cast<int32_t>(D[i][j]) > best) {
          best = static_cast<int32_t>(D[i][j]);
          bi = i;
        }
    Aligned[bi] = true;
  }
  for (;;) {
    if (Stopped()) return 0;
    if (std::count(Aligned.begin(), Aligned.end(), true) >= n) break;
    // The start of -2 lies below the lowest m, so a sequence is found in each pass. It is the one
    // most similar to any aligned row, the first on a tie.
    int32_t s = -1, sBest = -2;
    for (int32_t i = 0; i < n; ++i) {
      if (Aligned[i]) continue;
      int32_t m = -1;
      for (int32_t j = 0; j < n; ++j)
        if (Aligned[j]) m = std::max(m, static_cast<int32_t>(D[i][j]));
      if (m > sBest) {
        sBest = m;
        s = i;
      }
    }
    int64_t total = 0;
    for (int32_t j = 0; j < n; ++j)
      if (Aligned[j]) {
        // Rows close to the newcomer gain influence. Products of 300 and 100 end as weights 75 and
        // 25; if all are zero, equal weights take their place.
        Weights[j] = static_cast<int32_t>(saved[j] * D[j][s]);
        total += Weights[j];
      }
    if (total == 0) {
      for (int32_t j = 0; j < n; ++j)
        if (Aligned[j]) Weights[j] = 1;
      total = n;
    }
    for (int32_t j = 0; j < n; ++j)
      if (Aligned[j]) Weights[j] = std::max<int32_t>(1, static_cast<int32_t>(Weights[j] * 100 / total));
    std::vector<int32_t> g(n + 1, 0);
    for (int32_t j = 0; j < n; ++j)
      if (Aligned[j]) g[j + 1] = 1;
    // g is filled before s is flagged, so s stands alone on side 2; the flag must still be set
    // before Step, or ProfileAlign would drop it.
    g[s + 1] = 2;
    Aligned[s] = true;
    if (!Step(g)) return 0;
  }
  return Stopped() ? 0 : n;
}

}  // namespace kest
