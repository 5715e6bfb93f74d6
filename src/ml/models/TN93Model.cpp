/*
 * Implements the model with two transition ratios, Kappa1 for A-G changes and Kappa2 for T-C
 * changes, both relative to transversions. Starting values come from a closed formula on the pair
 * count matrices and are then refined on the summed pair likelihood; later the same two ratios are
 * optimized on a tree. The ratios are members that the likelihood functions read, so a trial value
 * takes effect by being written into them and must be put back if it fails.
 */
#include "ml/models/TN93Model.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "ml/models/ModelInfo.h"
#include "ml/tree/MLTree.h"

namespace kest {

using namespace nuc;

TTN93Model::TTN93Model(bool UseInvar_, Extended Gamma_, int32_t NoOfRates_)
    : TNucleotideRateModel(UseInvar_, Gamma_, NoOfRates_) {}

Extended TTN93Model::PairLogLikelihood(const TExtMatrix& F, bool UseGamma, Extended d) {
  TExtMatrix P(4);
  const Extended v = PairProbOfChange(P, UseGamma, d);
  // Listed in the order of the state indices, so that p[A] to p[G] line up with P and F.
  const Extended p[4] = {GetFreq(A), GetFreq(T), GetFreq(C), GetFreq(G)};
  Extended q[4], n[4];
  q[0] = (p[A] * P[A][G] + p[G] * P[G][A]) * v;
  n[0] = F[A][G] + F[G][A];
  q[1] = (p[T] * P[T][C] + p[C] * P[C][T]) * v;
  n[1] = F[T][C] + F[C][T];
  // Four classes of site pairs: 0 is A-G, 1 is T-C, 2 the transversions, 3 identical states. Invar
  // is added to class 3 alone, as an invariant site cannot show a difference.
  q[2] = n[2] = q[3] = n[3] = 0;
  for (int i = 0; i < 4; ++i) {
    q[3] += p[i] * P[i][i];
    n[3] += F[i][i];
    for (int j = 0; j < 4; ++j)
      if (IsPurine(i) != IsPurine(j)) {
        q[2] += p[i] * P[i][j];
        n[2] += F[i][j];
      }
  }
  q[2] *= v;
  q[3] = q[3] * v + Invar;
  Extended L = 0;
  for (int k = 0; k < 4; ++k)
    if (q[k] > 0 && n[k] > 0) L += n[k] * std::log(q[k]);
  return L;
}

void TTN93Model::Assign(const TGammaRateVariationModel& Source) {
  TGammaRateVariationModel::Assign(Source);
  // A source of another class leaves both ratios as they are.
  if (const auto* tn = dynamic_cast<const TTN93Model*>(&Source)) {
    AssignFreqs(*tn);
    Kappa1 = tn->Kappa1;
    Kappa2 = tn->Kappa2;
  }
}

void TTN93Model::GetInfo(TModelInfo* Info) {
  if (!Info) return;
  GetNucleotideInfo(Info, "TN93", "Tamura-Nei (1993) model", 5);
  // The ratio of transitions to transversions. With all frequencies 0.25, Kappa1 = 4 and Kappa2 =
  // 2 it is 0.0625 * 6 / 0.25 = 1.5.
  const Extended tv = FreqA * FreqT + FreqA * FreqC + FreqG * FreqT + FreqG * FreqC;
  Info->SVR = tv > 0 ? static_cast<double>((FreqA * FreqG * Kappa1 + FreqT * FreqC * Kappa2) / tv) : 0.0;
}

// One Newton step on a ratio, with slope g and curvature h from central differences. L must be the
// value at the current ratio and k0 above 0, since delta divides. For k0 = 2, L = -100, Lp =
// -99.999 and Lm = -100.003, delta is 0.002, g = 1, h = -500 and g / h = -0.002. A step that
// lowers L is undone.
void TTN93Model::RefineRatio(int which, const std::vector<TExtMatrix>& M, const std::vector<Extended>& d,
                             Extended& L) {
  Extended& k = which == 1 ? Kappa1 : Kappa2;
  const Extended k0 = k, delta = k0 / 1000;
  k = k0 + delta;
  const Extended Lp = SumPairLogLikelihood(M, d);
  k = k0 - delta;
  const Extended Lm = SumPairLogLikelihood(M, d);
  const Extended g = 0.5 * (Lp - Lm) / delta;
  const Extended h = (Lp + Lm - 2 * L) / delta / delta;
  k = k0;
  if (std::fabs(h) > 0) k = BoundedRateStep(k0, g / h);
  const Extended L1 = SumPairLogLikelihood(M, d);
  if (L1 < L)
    k = k0;
  else
    L = L1;
}

void TTN93Model::InitParamsFromSeqs(const TStringList& Seqs) {
  std::vector<TExtMatrix> M;
  SummarizeIntoPairMatrices(Seqs, M);
  SetFreqs(Freq[A], Freq[T], Freq[C], Freq[G]);
  Kappa1 = Kappa2 = 0;
  Extended S = 0;
  for (const TExtMatrix& m : M) {
    Extended P1 = m[A][G] + m[G][A], P2 = m[T][C] + m[C][T], Q = 0, diag = 0;
    for (int i = 0; i < 4; ++i) {
      diag += m[i][i];
      for (int j = 0; j < 4; ++j)
        if (IsPurine(i) != IsPurine(j)) Q += m[i][j];
    }
    const Extended total = P1 + P2 + Q + diag;
    if (total < 1e-12) continue;
    P1 /= total;
    P2 /= total;
    Q /= total;
    // Pairs are left out where a divisor would be zero or, below, where a logarithm has no
    // positive argument because the sequences differ too much.
    if (!(FreqA * FreqG > 0 && FreqT * FreqC > 0)) continue;
    const Extended w1 = 1 - 0.5 * P1 * FreqR / (FreqA * FreqG) - 0.5 * Q / FreqR;
    const Extended w2 = 1 - 0.5 * P2 * FreqY / (FreqT * FreqC) - 0.5 * Q / FreqY;
    const Extended w3 = 1 - 0.5 * Q / (FreqR * FreqY);
    if (!(w1 > 0 && w2 > 0 && w3 > 0)) continue;
    // With equal frequencies and P1 = P2 = Q = 0.1, w1 = 0.5 and w3 = 0.8, so aR is about 1.163, S
    // grows by 0.223 and this pair alone gives Kappa1 of about 5.21.
    const Extended aR = -(std::log(w1) - FreqY * std::log(w3)) / FreqR;
    const Extended aY = -(std::log(w2) - FreqR * std::log(w3)) / FreqY;
    if (aR > 0) Kappa1 += aR;
    if (aY > 0) Kappa2 += aY;
    S -= std::log(w3);
  }
  // No usable pair showed a transversion, so there is nothing to divide by.
  if (S <= 0) {
    Kappa1 = Kappa2 = 1;
  } else {
    Kappa1 /= S;
    Kappa2 /= S;
  }
  // Distances are computed once from the starting ratios and stay fixed while the ratios are
  // refined.
  std::vector<Extended> d(M.size());
  for (size_t i = 0; i < M.size(); ++i) d[i] = ComputePairDistance(M[i], true);
  Extended L = SumPairLogLikelihood(M, d);
  for (int cycle = 0; cycle < MaxIter; ++cycle) {
    const Extended Lcycle = L;
    if (FreqA * FreqG > 0 && Kappa1 > 1e-12) RefineRatio(1, M, d, L);
    if (FreqT * FreqC > 0 && Kappa2 > 1e-12) RefineRatio(2, M, d, L);
    if (std::fabs(L - Lcycle) < Delta) break;
  }
  ParamsReady = true;
}

void TTN93Model::OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) {
  Extended delta1 = Kappa1 / 1000, delta2 = Kappa2 / 1000;
  for (int i = 0;;) {
    const Extended Lcycle = Tree.LogLikelihood;
    if (FreqA * FreqG > 0 && Kappa1 > 1e-12) TreeRateStep(Tree, 1, Kappa1, Lcycle, delta1);
    // Starts from the tree's current likelihood, not Lcycle, because the step on Kappa1 may have
    // changed it.
    if (FreqT * FreqC > 0 && Kappa2 > 1e-12) TreeRateStep(Tree, 2, Kappa2, Tree.LogLikelihood, delta2);
    ++i;
    if (EndOfRound(Tree, Lcycle, i, Progress)) break;
  }
  if (Progress) Progress(100, "Optimizing parameters");
  TGammaRateVariationModel::OptimizeParameters(Tree, Progress);
}

std::string TTN93Model::GetName() const {
  return "TN93";
}

std::vector<TTN93Model::TSavedParam> TTN93Model::SavedParams() const {
  return {TSavedParam::OfReal(Kappa1), TSavedParam::OfReal(Kappa2)};
}

// Reads the values in the order SavedParams lists them. Freq must already be filled, as the named
// frequencies are set from it.
bool TTN93Model::TakeSavedParams(const std::vector<TSavedParam>& params) {
  Kappa1 = params[0].Real;
  Kappa2 = params[1].Real;
  SetFreqs(Freq[A], Freq[T], Freq[C], Freq[G]);
  return true;
}

}  // namespace kest
