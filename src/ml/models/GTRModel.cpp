/*
 * Turns six exchange rates and four base frequencies, in the order A, T, C, G, into a rate matrix,
 * decomposes it, and uses the eigen system to get change probabilities for a branch length. Any
 * change of frequencies has to run BuildRateMatrix, SetSqrtFreqs and ComputeEigen in that order,
 * since each feeds the next; a change of rates alone can skip the square roots. The probability
 * routines then only read the eigen system and TotalRate. Fitting moves one rate at a time and
 * refreshes the matrices of the whole tree after each move.
 */
#include "ml/models/GTRModel.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/TN93Model.h"
#include "ml/tree/MLTree.h"

namespace kest {

TGTRModel::TGTRModel(bool UseInvar_, Extended Gamma_, int32_t NoOfRates_)
    : TGammaRateVariationModel(UseInvar_, Gamma_, NoOfRates_) {
  NoOfStates = 4;
  Freq.assign(4, 0.25);
  EigenValues.assign(4, 0);
  SqrtFreq.assign(4, 0);
  InvSqrtFreq.assign(4, 0);
  for (TExtMatrix* m :
       {&EigenVectors, &InvEigenVectors, &SymEigenVectors, &ScaledRateMatrix, &SymRateMatrix, &RateMatrix})
    m->Resize(4);
  BuildRateMatrix(SubstRate);
  SetSqrtFreqs();
  // Must follow SetSqrtFreqs, which may have switched it on. The starting decomposition thus takes
  // the general route, and GetEigenSystem returns false until the frequencies are set again.
  UseSymmetric = false;
  ComputeEigen();
  FixedRate = 1;
}

Extended TGTRModel::Pi(int i) const {
  const Extended pi[4] = {FreqA, FreqT, FreqC, FreqG};
  return pi[i];
}

// Each rate is multiplied by the frequency of the target base, so Pi(i) * R[i][j] equals Pi(j) *
// R[j][i]. TotalRate is the mean rate of change at these frequencies: with all rates 1 and all
// frequencies 0.25, each pair adds 0.125 and the total is 0.75. The rates come from r, not
// SubstRate, so trial values can be built without being stored.
void TGTRModel::BuildRateMatrix(const std::array<Extended, 6>& r) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) RateMatrix[i][j] = 0;
  TotalRate = 0;
  for (int k = 0; k < 6; ++k) {
    const int i = kPairs[k][0], j = kPairs[k][1];
    RateMatrix[i][j] = r[static_cast<size_t>(k)] * Pi(j);
    RateMatrix[j][i] = r[static_cast<size_t>(k)] * Pi(i);
    TotalRate += 2 * Pi(i) * Pi(j) * r[static_cast<size_t>(k)];
  }
  for (int i = 0; i < 4; ++i) {
    Extended sum = 0;
    for (int j = 0; j < 4; ++j)
      if (j != i) sum += RateMatrix[i][j];
    RateMatrix[i][i] = -sum;
  }
}

// Reads Freq, while BuildRateMatrix reads FreqA to FreqG through Pi, so both copies must agree.
// One zero frequency has no reciprocal root and rules out the symmetric route.
void TGTRModel::SetSqrtFreqs() {
  UseSymmetric = true;
  for (int i = 0; i < 4; ++i) {
    const Extended f = Freq[static_cast<size_t>(i)];
    if (f > 0) {
      SqrtFreq[static_cast<size_t>(i)] = std::sqrt(f);
      InvSqrtFreq[static_cast<size_t>(i)] = 1 / std::sqrt(f);
    } else {
      SqrtFreq[static_cast<size_t>(i)] = InvSqrtFreq[static_cast<size_t>(i)] = 0;
      UseSymmetric = false;
    }
  }
}

int TGTRModel::ComputeEigen() {
  bool done = false;
  if (UseSymmetric) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        ScaledRateMatrix[i][j] = RateMatrix[i][j] * SqrtFreq[static_cast<size_t>(i)];
        // This makes the matrix symmetric, as Jacobi requires. With rate 2, Pi(i) = 0.4 and Pi(j)
        // = 0.1, R[i][j] = 0.2 is scaled by 2 and R[j][i] = 0.8 by 0.5, both giving 0.4. The
        // eigenvalues are unchanged, and dividing row i of the eigenvectors by the root of Pi(i)
        // turns them into those of RateMatrix.
        SymRateMatrix[i][j] = ScaledRateMatrix[i][j] * InvSqrtFreq[static_cast<size_t>(j)];
      }
    // A rotation limit reached before the tolerance falls back on the general route.
    if (JacobiEigen(SymRateMatrix, 0, 3, 100, 1e-13, SymEigenVectors, EigenValues) == kMatrixOk) {
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          EigenVectors[i][j] = InvSqrtFreq[static_cast<size_t>(i)] * SymEigenVectors[i][j];
      done = true;
    }
  }
  if (!done) {
    // EigenGeneral overwrites its input, so it gets a copy and RateMatrix survives.
    TExtMatrix work(4);
    CopyExtMatrix(work, RateMatrix, 0, 3);
    std::vector<TComplexExt> w(4);
    EigenGeneral(work, 0, 3, w, EigenVectors);
    for (int i = 0; i < 4; ++i) EigenValues[static_cast<size_t>(i)] = w[static_cast<size_t>(i)].re;
  }
  InvertMatrix(EigenVectors, 0, 3, InvEigenVectors);
  return 0;
}

void TGTRModel::SetFreqs(Extended a, Extended t, Extended c, Extended g) {
  FreqA = a;
  FreqT = t;
  FreqC = c;
  FreqG = g;
  Freq = {a, t, c, g};
  BuildRateMatrix(SubstRate);
  SetSqrtFreqs();
  ComputeEigen();
}

// Leaves SubstRate alone: the matrices may hold trial rates until the caller stores them or
// applies the old ones again.
void TGTRModel::SetRates(Extended r0, Extended r1, Extended r2, Extended r3, Extended r4, Extended r5) {
  BuildRateMatrix({r0, r1, r2, r3, r4, r5});
  ComputeEigen();
}

void TGTRModel::ComputeTreeProb(TMLTree& Tree) {
  Tree.ForEachBranch([this](TMLTreeNode* v) { ComputeNodeProbOfChange(*v, v->BLen); });
}

// Computes P = U E(d * L / TotalRate) U^-1; dividing by TotalRate makes d count expected changes
// per site. Entries below Floor, including negatives from rounding, become 0, and the diagonal is
// replaced by 1 minus the others so that each row sums to 1. With equal rates and frequencies and
// d = 0.1, exp(-0.1333) = 0.8752 gives 0.0312 off the diagonal and 0.9064 on it.
template <class TExp>
void TGTRModel::FillProbOfChange(TExtMatrix& P, Extended d, TExp E, Extended Floor) const {
  // Scratch of its own: the matrices of many branches are computed at once on the likelihood pool.
  Extended work[4][4];
  for (int k = 0; k < 4; ++k) {
    const Extended e = E(d * EigenValues[static_cast<size_t>(k)] / TotalRate);
    for (int i = 0; i < 4; ++i) work[i][k] = e * EigenVectors[i][k];
  }
  for (int i = 0; i < 4; ++i) {
    Extended rest = 1;
    for (int j = 0; j < 4; ++j) {
      Extended p = 0;
      for (int k = 0; k < 4; ++k) p += work[i][k] * InvEigenVectors[k][j];
      if (p < Floor) p = 0;
      P[i][j] = p;
      if (j != i) rest -= p;
    }
    P[i][i] = rest;
  }
}

void TGTRModel::ComputeProbOfChange(TExtMatrix& P, Extended d) {
  FillProbOfChange(
      P, d, [](Extended x) { return std::exp(x); }, 1.4e-14);
}

// Replaces exp(x) by its mean over gamma distributed rates with mean 1 and shape a, which is (1 -
// x/a)^-a. For a = 1 and x = -1 this gives 0.5 instead of 0.368. Gamma must be positive.
void TGTRModel::ComputeProbOfChangeWithGamma(TExtMatrix& P, Extended d) {
  const Extended a = Gamma;
  FillProbOfChange(
      P, d, [a](Extended x) { return std::exp(-a * std::log(1 - x / a)); }, 0.0);
}

// Lambda is already divided by TotalRate, so a user multiplies it by the branch length alone. V
// and VInv are stored row by row. On false, E is left untouched.
bool TGTRModel::GetEigenSystem(TEigenSystem& E) const {
  // The general route may give complex pairs, which the real form cannot hold.
  if (!UseSymmetric || !(TotalRate > 0)) return false;
  E.S = 4;
  E.Lambda.resize(4);
  E.V.resize(16);
  E.VInv.resize(16);
  for (int k = 0; k < 4; ++k)
    E.Lambda[static_cast<size_t>(k)] = EigenValues[static_cast<size_t>(k)] / TotalRate;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) {
      E.V[static_cast<size_t>(i * 4 + k)] = EigenVectors[i][k];
      E.VInv[static_cast<size_t>(i * 4 + k)] = InvEigenVectors[i][k];
    }
  return true;
}

void TGTRModel::InitParamsFromSeqs(const TStringList& Seqs) {
  {
    TTN93Model tn(UseInvar, 0, NoOfRates);
    tn.NoOfThreads = NoOfThreads;
    tn.SiteCoverage = SiteCoverage;
    if (BootTable) {
      tn.SetBootTable(BootTable);
      tn.TotalNoOfSites = TotalNoOfSites;
    }
    // Assigned back below with the rest.
    tn.SkipWeightlessSites = SkipWeightlessSites;
    tn.InitParamsFromSeqs(Seqs);
    // The base version is named explicitly because the override ignores a source that is not a
    // TGTRModel and would copy nothing.
    TGammaRateVariationModel::Assign(tn);
    FreqA = tn.FreqA;
    FreqT = tn.FreqT;
    FreqC = tn.FreqC;
    FreqG = tn.FreqG;
    SubstRate = {tn.Kappa1, tn.Kappa2, 1, 1, 1, 1};
  }
  // The largest rate becomes the reference, fixed at 1, and FixedRate keeps its 1-based number; on
  // a tie the first wins. Kappas of 4 and 2 give the rates 1, 0.5, 0.25, 0.25, 0.25, 0.25.
  int m = 1;
  for (int k = 2; k <= 6; ++k)
    if (SubstRate[static_cast<size_t>(k - 1)] > SubstRate[static_cast<size_t>(m - 1)]) m = k;
  const Extended top = SubstRate[static_cast<size_t>(m - 1)];
  for (int k = 1; k <= 6; ++k)
    SubstRate[static_cast<size_t>(k - 1)] = k == m ? 1 : SubstRate[static_cast<size_t>(k - 1)] / top;
  FixedRate = m;
  BuildRateMatrix(SubstRate);
  SetSqrtFreqs();
  ComputeEigen();
  ParamsReady = true;
}

void TGTRModel::ApplyRates(TMLTree& Tree, const std::array<Extended, 6>& r) {
  SetRates(r[0], r[1], r[2], r[3], r[4], r[5]);
  ComputeTreeProb(Tree);
}

void TGTRModel::OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) {
  std::array<Extended, 6> delta;
  for (size_t i = 0; i < 6; ++i) delta[i] = SubstRate[i] >= 1e-9 ? SubstRate[i] / 1000 : 1e-12;
  for (int j = 0;;) {
    const Extended Lcycle = Tree.LogLikelihood;
    const std::array<Extended, 6> kept = SubstRate;
    for (int k = 1; k <= 6; ++k) {
      // Only the ratios of the rates matter, because TotalRate divides out a common factor, so one
      // rate stays put as the scale.
      if (k == FixedRate) continue;
      const size_t i = static_cast<size_t>(k - 1);
      const Extended L0 = Tree.LogLikelihood, r0 = SubstRate[i];
      std::array<Extended, 6> trial = SubstRate;
      trial[i] = r0 + delta[i];
      ApplyRates(Tree, trial);
      const Extended Lp = Tree.ComputeLogLikelihood();
      trial[i] = r0 - delta[i];
      ApplyRates(Tree, trial);
      const Extended Lm = Tree.ComputeLogLikelihood();
      // Central differences give the slope g and curvature h at r0. The new rate is r0 - step, so
      // a negative step raises it.
      const Extended g = 0.5 * (Lp - Lm) / delta[i];
      const Extended h = (Lp + Lm - 2 * L0) / delta[i] / delta[i];
      Extended step = std::fabs(h) > 0 ? g / h : 0;
      // Where the curve is not concave the Newton step heads for a minimum: double or halve the rate towards
      // the better probe instead.
      if (h >= 0 && (Lp > L0 || Lm > L0)) step = Lp > Lm ? -r0 : r0 / 2;
      // Keeps the new rate between half and twice r0.
      if (step > r0 / 2)
        step = r0 / 2;
      else if (step < -r0)
        step = -r0;
      // A step that lowers the likelihood is shortened before it is undone, and an undone step leaves the
      // other rates their turn: a cycle that ended there would meet the same step first next time, and the
      // rates after it would keep their start values for good.
      bool gained = false;
      for (int trial = 0; trial < 3 && !gained; ++trial, step /= 4) {
        SubstRate[i] = r0 - step;
        if (SubstRate[i] < 0) SubstRate[i] = 0;
        ApplyRates(Tree, SubstRate);
        Tree.SetLogLikelihood(Tree.ComputeLogLikelihood());
        gained = Tree.LogLikelihood >= L0;
      }
      if (!gained) {
        SubstRate[i] = r0;
        ApplyRates(Tree, SubstRate);
        Tree.SetLogLikelihood(Tree.ComputeLogLikelihood());
        continue;
      }
      // The loop divides step by 4 once more after the accepted try, so this restores the step
      // really taken. The probe width then shrinks to at most half of it, to stay fine near the
      // optimum.
      step *= 4;
      if (std::fabs(step) > 0 && delta[i] > std::fabs(step) / 2) delta[i] = std::fabs(step) / 2;
    }
    if (Tree.LogLikelihood < Lcycle) {
      SubstRate = kept;
      ApplyRates(Tree, SubstRate);
      Tree.SetLogLikelihood(Tree.ComputeLogLikelihood());
      break;
    }
    ++j;
    if (EndOfRound(Tree, Lcycle, j, Progress)) break;
  }
  if (Progress) Progress(100, "Optimizing parameters");
  TGammaRateVariationModel::OptimizeParameters(Tree, Progress);
}

void TGTRModel::Assign(const TGammaRateVariationModel& Source) {
  // A source of another model type is ignored without an error, and nothing is changed.
  const auto* g = dynamic_cast<const TGTRModel*>(&Source);
  if (!g) return;
  TGammaRateVariationModel::Assign(Source);
  FreqA = g->FreqA;
  FreqT = g->FreqT;
  FreqC = g->FreqC;
  FreqG = g->FreqG;
  TotalRate = g->TotalRate;
  SubstRate = g->SubstRate;
  FixedRate = g->FixedRate;
  EigenValues = g->EigenValues;
  SqrtFreq = g->SqrtFreq;
  InvSqrtFreq = g->InvSqrtFreq;
  CopyExtMatrix(EigenVectors, g->EigenVectors, 0, 3);
  CopyExtMatrix(InvEigenVectors, g->InvEigenVectors, 0, 3);
  CopyExtMatrix(SymEigenVectors, g->SymEigenVectors, 0, 3);
  CopyExtMatrix(ScaledRateMatrix, g->ScaledRateMatrix, 0, 3);
  CopyExtMatrix(SymRateMatrix, g->SymRateMatrix, 0, 3);
  CopyExtMatrix(RateMatrix, g->RateMatrix, 0, 3);
  UseSymmetric = g->UseSymmetric;
}

void TGTRModel::GetInfo(TModelInfo* Info) {
  if (!Info) return;
  TGammaRateVariationModel::GetInfo(Info);
  for (int i = 0; i < 4; ++i) Info->Freq[static_cast<size_t>(i)] = static_cast<double>(GetFreq(i));
  Info->DataType = "DNA";
  Info->ModelName = "GTR" + Info->ModelName;
  Info->FullName = "General Time Reversible model" + Info->FullName;
  // Five free rates, as one is fixed, plus three free frequencies, as the four sum to 1.
  Info->NoOfParams = 8;
  Info->NoOfCountedStates = NoOfCountedStates;
  for (int k = 0; k < 6; ++k) {
    const int i = kPairs[k][0], j = kPairs[k][1];
    Info->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)] =
        static_cast<double>(SubstRate[static_cast<size_t>(k)] * Pi(j));
    Info->Matrix[static_cast<size_t>(j)][static_cast<size_t>(i)] =
        static_cast<double>(SubstRate[static_cast<size_t>(k)] * Pi(i));
  }
  const auto& r = SubstRate;
  const Extended tv =
      FreqA * FreqT * r[2] + FreqA * FreqC * r[3] + FreqT * FreqG * r[4] + FreqC * FreqG * r[5];
  // Ratio of transitions (A-G, T-C) to transversions; equal rates and frequencies give 0.5.
  Info->SVR = tv > 0 ? static_cast<double>((FreqA * FreqG * r[0] + FreqT * FreqC * r[1]) / tv) : 0.0;
}

std::string TGTRModel::GetName() const {
  return "GTR";
}

std::vector<TGTRModel::TSavedParam> TGTRModel::SavedParams() const {
  std::vector<TSavedParam> params;
  for (Extended r : SubstRate) params.push_back(TSavedParam::OfReal(r));
  params.push_back(TSavedParam::OfInt(FixedRate));
  return params;
}

// Expects the order written by SavedParams, six rates and then FixedRate, and needs Freq restored
// beforehand. The eigen system is not saved, so it is rebuilt here.
bool TGTRModel::TakeSavedParams(const std::vector<TSavedParam>& params) {
  for (size_t i = 0; i < SubstRate.size(); ++i) SubstRate[i] = params[i].Real;
  FixedRate = params[SubstRate.size()].Int;
  FreqA = Freq[0];
  FreqT = Freq[1];
  FreqC = Freq[2];
  FreqG = Freq[3];
  BuildRateMatrix(SubstRate);
  SetSqrtFreqs();
  ComputeEigen();
  return true;
}

}  // namespace kest
