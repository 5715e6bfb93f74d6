/*
 * Scores pairs of sequences, estimates starting parameters and fits them on a tree for nucleotide
 * models whose transitions share one rate, Kappa. The start-up path turns the sequences into 4x4
 * pair count matrices, fixes the frequencies, derives a first Kappa from log terms summed over the
 * pairs and refines it on the pair likelihoods. The order matters, because the closed forms read
 * the frequencies and the refinement reads both. OptimizeParameters later continues from these
 * values on the tree likelihood. Subclasses replace single steps of this path and rename the
 * summary record that the base class filled.
 */
#include "ml/models/HKYModel.h"

#include <cctype>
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

THKYModel::THKYModel(bool UseInvar_, Extended Gamma_, int32_t NoOfRates_)
    : TNucleotideRateModel(UseInvar_, Gamma_, NoOfRates_) {}

// k fills both transition rates and the method is const, so a trial value can be tested without
// changing Kappa.
void THKYModel::ComputeNodeProbOfChangeAtKappa(TMLTreeNode& Node, Extended b, Extended k) const {
  ComputeNodeProbAtRates(Node, b, k, k);
}

// Pools the 16 cells into transitions, transversions and identities and adds count times log
// probability for each class. v scales the part of the sites that can change; Invar goes to the
// identity class alone, since an invariant site shows no difference.
Extended THKYModel::PairLogLikelihood(const TExtMatrix& F, bool UseGamma, Extended d) {
  TExtMatrix P(4);
  const Extended v = PairProbOfChange(P, UseGamma, d);
  // Listed in the order A, T, C, G so that the base constants can index it.
  const Extended f[4] = {GetFreq(A), GetFreq(T), GetFreq(C), GetFreq(G)};
  const Extended pTs = v * (f[A] * P[A][G] + f[G] * P[G][A] + f[T] * P[T][C] + f[C] * P[C][T]);
  const Extended nTs = F[A][G] + F[G][A] + F[T][C] + F[C][T];
  Extended pTv = 0, nTv = 0, pId = 0, nId = 0;
  for (int i = 0; i < 4; ++i) {
    pId += f[i] * P[i][i];
    nId += F[i][i];
    for (int j = 0; j < 4; ++j)
      if (IsPurine(i) != IsPurine(j)) {
        pTv += f[i] * P[i][j];
        nTv += F[i][j];
      }
  }
  pTv *= v;
  pId = v * pId + Invar;
  Extended L = 0;
  // A class without counts is skipped, because 0 times the log of 0 would turn the whole sum into
  // NaN.
  if (pTs > 0 && nTs > 0) L += nTs * std::log(pTs);
  if (pTv > 0 && nTv > 0) L += nTv * std::log(pTv);
  if (pId > 0 && nId > 0) L += nId * std::log(pId);
  return L;
}

// With a single rate for every change, transitions and transversions need no separate classes, so
// the cells are pooled into identical and different only.
Extended TJCModel::PairLogLikelihood(const TExtMatrix& F, bool UseGamma, Extended d) {
  TExtMatrix P(4);
  const Extended v = PairProbOfChange(P, UseGamma, d);
  Extended pId = 0, nId = 0, pDiff = 0, nDiff = 0;
  for (int i = 0; i < 4; ++i) {
    pId += GetFreq(i) * P[i][i];
    nId += F[i][i];
    Extended off = 0;
    for (int j = 0; j < 4; ++j)
      if (j != i) {
        off += P[i][j];
        nDiff += F[i][j];
      }
    pDiff += GetFreq(i) * off;
  }
  pId = v * pId + Invar;
  pDiff *= v;
  Extended L = 0;
  if (pId > 0 && nId > 0) L += nId * std::log(pId);
  if (pDiff > 0 && nDiff > 0) L += nDiff * std::log(pDiff);
  return L;
}

// The cast also accepts the subclasses, so a TJCModel source hands over its Kappa too. A source
// outside this family leaves Kappa as it was.
void THKYModel::Assign(const TGammaRateVariationModel& Source) {
  TGammaRateVariationModel::Assign(Source);
  if (const auto* hky = dynamic_cast<const THKYModel*>(&Source)) {
    AssignFreqs(*hky);
    Kappa = hky->Kappa;
  }
}

namespace {
// P1 is the A-G share, P2 the T-C share and Q the transversion share; the rest up to 1 is the
// identical part.
struct TPairProportions {
  Extended P1 = 0, P2 = 0, Q = 0;
};

// Purine and pyrimidine transitions and transversions of a count matrix as shares; false for an empty one.
bool PairProportions(const TExtMatrix& M, TPairProportions& p) {
  Extended tot = 0, tv = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      tot += M[i][j];
      if (IsPurine(i) != IsPurine(j)) tv += M[i][j];
    }
  if (!(tot > 0)) return false;
  p.P1 = (M[A][G] + M[G][A]) / tot;
  p.P2 = (M[T][C] + M[C][T]) / tot;
  p.Q = tv / tot;
  return true;
}
}  // namespace

// Example with all frequencies 0.25, P1 = P2 = 0.05 and Q = 0.1: w1 = w2 = 0.7 and w3 = 0.8, so aR
// = aY = 0.245, sum = 0.490, B = 0.223 and Kappa starts near 2.2.
void THKYModel::InitParamsFromSeqs(const TStringList& Seqs) {
  std::vector<TExtMatrix> M;
  SummarizeIntoPairMatrices(Seqs, M);
  SetFreqs(Freq[A], Freq[T], Freq[C], Freq[G]);
  Extended sum = 0, B = 0;
  for (const TExtMatrix& m : M) {
    TPairProportions p;
    // The frequency products are divisors below, so a missing base rules out the closed form and
    // Kappa stays at the fallback of KappaFromTerms.
    if (!PairProportions(m, p) || FreqA * FreqG <= 0 || FreqT * FreqC <= 0) continue;
    const Extended w1 = 1 - FreqR * p.P1 / (2 * FreqA * FreqG) - p.Q / (2 * FreqR);
    const Extended w2 = 1 - FreqY * p.P2 / (2 * FreqT * FreqC) - p.Q / (2 * FreqY);
    const Extended w3 = 1 - p.Q / (2 * FreqR * FreqY);
    // The logarithms need positive arguments. A pair too divergent for that is dropped whole, from
    // sum and from B.
    if (!(w1 > 0 && w2 > 0 && w3 > 0)) continue;
    const Extended aR = (FreqY * std::log(w3) - std::log(w1)) / (2 * FreqR);
    const Extended aY = (FreqR * std::log(w3) - std::log(w2)) / (2 * FreqY);
    if (aR > 0) sum += aR;
    if (aY > 0) sum += aY;
    B -= std::log(w3);
  }
  Kappa = KappaFromTerms(sum, B);
  RefineKappa(M);
}

void TT3Model::InitParamsFromSeqs(const TStringList& Seqs) {
  std::vector<TExtMatrix> M;
  SummarizeIntoPairMatrices(Seqs, M);
  const Extended theta = Freq[G] + Freq[C];
  SetFreqs((1 - theta) / 2, (1 - theta) / 2, theta / 2, theta / 2);
  Extended sum = 0, B = 0;
  for (const TExtMatrix& m : M) {
    TPairProportions p;
    if (!PairProportions(m, p) || !(theta > 0 && theta < 1)) continue;
    const Extended P = p.P1 + p.P2, h = 2 * theta * (1 - theta);
    if (!(P / h + p.Q < 1) || !(2 * p.Q < 1)) continue;
    const Extended a = -0.5 * std::log(1 - P / h - p.Q) + 0.25 * std::log(1 - 2 * p.Q);
    if (a > 0) sum += a;
    B -= 0.25 * std::log(1 - 2 * p.Q);
  }
  Kappa = KappaFromTerms(sum, B);
  RefineKappa(M);
}

// Both transition shares are pooled because the frequencies are equal. P = 0.1 and Q = 0.1 give a
// = 0.1226 and B = 0.0558, again a ratio near 2.2.
void TK2Model::InitParamsFromSeqs(const TStringList& Seqs) {
  std::vector<TExtMatrix> M;
  SummarizeIntoPairMatrices(Seqs, M);
  SetFreqs(0.25, 0.25, 0.25, 0.25);
  Extended sum = 0, B = 0;
  for (const TExtMatrix& m : M) {
    TPairProportions p;
    if (!PairProportions(m, p)) continue;
    const Extended P = p.P1 + p.P2;
    if (!(2 * P + p.Q < 1) || !(2 * p.Q < 1)) continue;
    const Extended a = -0.5 * std::log(1 - 2 * P - p.Q) + 0.25 * std::log(1 - 2 * p.Q);
    if (a > 0) sum += a;
    B -= 0.25 * std::log(1 - 2 * p.Q);
  }
  Kappa = KappaFromTerms(sum, B);
  RefineKappa(M);
}

void TJCModel::InitParamsFromSeqs(const TStringList& Seqs) {
  std::vector<TExtMatrix> M;
  // The matrices are not used afterwards; the call is made for the start values it leaves in the
  // model, and SetFreqs must follow it to put the equal frequencies in place.
  SummarizeIntoPairMatrices(Seqs, M);
  Kappa = 1;
  SetFreqs(0.25, 0.25, 0.25, 0.25);
  ParamsReady = true;
}

// The distances are computed once, with the incoming Kappa, and stay fixed while Kappa moves. A
// Kappa of practically zero is left alone, since the difference step is a thousandth of it and
// serves as a divisor.
void THKYModel::RefineKappa(const std::vector<TExtMatrix>& M) {
  std::vector<Extended> d(M.size());
  for (size_t i = 0; i < M.size(); ++i) d[i] = ComputePairDistance(M[i], true);
  Extended L = SumPairLogLikelihood(M, d);
  if (Kappa > 1e-12)
    for (int it = 0; it < MaxIter; ++it) {
      const Extended L0 = L, k0 = Kappa, delta = k0 / 1000;
      Kappa = k0 + delta;
      const Extended Lp = SumPairLogLikelihood(M, d);
      Kappa = k0 - delta;
      const Extended Lm = SumPairLogLikelihood(M, d);
      // Central differences: for k0 = 2 the likelihood is taken at 2.002 and 1.998, and the slope
      // is their difference over 0.004.
      const Extended D1 = (Lp - Lm) / (2 * delta);
      const Extended D2 = (Lp - 2 * L0 + Lm) / (delta * delta);
      Kappa = k0;
      if (D2 != 0) Kappa = BoundedRateStep(k0, D1 / D2);
      L = SumPairLogLikelihood(M, d);
      // A step that lowers the likelihood is undone. L then equals L0, so the test below sees no
      // gain and ends the loop.
      if (L < L0) {
        Kappa = k0;
        L = L0;
      }
      if (std::fabs(L - L0) < Delta) break;
    }
  ParamsReady = true;
}

void THKYModel::OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) {
  Extended delta = Kappa / 1000;
  if (Kappa > 1e-12) {
    for (int i = 1;; ++i) {
      // The likelihood is read before the step so that EndOfRound can measure what the round
      // gained.
      const Extended L0 = Tree.LogLikelihood;
      TreeRateStep(Tree, 0, Kappa, L0, delta);
      if (EndOfRound(Tree, L0, i, Progress)) break;
    }
    if (Progress) Progress(100, "Optimizing parameters");
  }
  TGammaRateVariationModel::OptimizeParameters(Tree, Progress);
}

// Gamma and the invariant share are stepped in turn within each round, as a change in one can
// shift the best value of the other. Kappa is not touched and keeps its value.
void TJCModel::OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) {
  for (int i = 1;; ++i) {
    const Extended L0 = Tree.LogLikelihood;
    OptimizeGamma(Tree);
    OptimizeInvar(Tree);
    if (EndOfRound(Tree, L0, i, Progress, "Optimizing JC parameters")) break;
  }
  ParamsReady = true;
  if (Progress) Progress(100, "Optimizing JC parameters");
}

void THKYModel::SetFreqsFromSeqs(const TStringList& Seqs) {
  Extended count[4] = {0, 0, 0, 0};
  ForEachWeightedChar(Seqs, [&](char c, int32_t w) {
    // U counts as T. Gaps and ambiguity codes enter neither the counts nor the sum, so the four
    // shares still add up to 1.
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'A':
        count[A] += w;
        break;
      case 'T':
      case 'U':
        count[T] += w;
        break;
      case 'C':
        count[C] += w;
        break;
      case 'G':
        count[G] += w;
        break;
      default:
        break;
    }
  });
  const Extended sum = count[A] + count[T] + count[C] + count[G];
  // Without a single counted base there is nothing to prefer one base over another.
  if (!(sum > 0)) {
    SetFreqs(0.25, 0.25, 0.25, 0.25);
    return;
  }
  SetFreqs(count[A] / sum, count[T] / sum, count[C] / sum, count[G] / sum);
}

void THKYModel::GetInfo(TModelInfo* Info) {
  if (!Info) return;
  GetNucleotideInfo(Info, "HKY", "Hasegawa-Kishino-Yano (1985) model", 4);
  // Kappa is a rate ratio, while SVR weights it by how often each kind of change can occur. With
  // equal frequencies SVR is Kappa * 0.125 / 0.25, so Kappa 2 gives 1. Without purines or without
  // pyrimidines the divisor is 0 and SVR is reported as 0.
  const Extended denom = (FreqA + FreqG) * (FreqT + FreqC);
  Info->SVR = denom > 0 ? static_cast<double>(Kappa * (FreqA * FreqG + FreqT * FreqC) / denom) : 0.0;
}

// Cuts the 3 characters of "HKY" and the 28 of "Hasegawa-Kishino-Yano (1985)" and keeps what
// follows, so "HKY+G" becomes "T92+G". The two lengths must change together with the texts in
// THKYModel::GetInfo, which has to run first.
void THKYModel::RenameInfo(TModelInfo* Info, const char* Name, const char* FullName, int32_t NoOfParams) {
  Info->NoOfParams = NoOfParams;
  Info->ModelName = Name + Info->ModelName.substr(3);
  Info->FullName = FullName + Info->FullName.substr(28);
}

std::string THKYModel::GetName() const {
  return "HKY";
}

std::vector<THKYModel::TSavedParam> THKYModel::SavedParams() const {
  return {TSavedParam::OfReal(Kappa)};
}

// Expects the single value that SavedParams lists. SetFreqs is called with the frequencies already
// in Freq to bring the values derived from them up to date.
bool THKYModel::TakeSavedParams(const std::vector<TSavedParam>& params) {
  Kappa = params[0].Real;
  SetFreqs(Freq[A], Freq[T], Freq[C], Freq[G]);
  return true;
}

void TT3Model::GetInfo(TModelInfo* Info) {
  if (!Info) return;
  THKYModel::GetInfo(Info);
  RenameInfo(Info, "T92", "Tamura (1992)", 2);
}

std::string TT3Model::GetName() const {
  return "T92";
}

void TK2Model::GetInfo(TModelInfo* Info) {
  if (!Info) return;
  THKYModel::GetInfo(Info);
  RenameInfo(Info, "K2", "Kimura (1980) 2-parameter", 1);
}

std::string TK2Model::GetName() const {
  return "K2";
}

void TJCModel::GetInfo(TModelInfo* Info) {
  if (!Info) return;
  THKYModel::GetInfo(Info);
  RenameInfo(Info, "JC", "Jukes-Cantor (1969)", 0);
}

std::string TJCModel::GetName() const {
  return "JC";
}

}  // namespace kest
