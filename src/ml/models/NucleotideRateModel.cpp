/*
 * Turns the two transition rates of a derived model into branch matrices, a summary, an eigen
 * system and better-fitting rates. These paths ask TransitionRates for k1 (purines) and k2
 * (pyrimidines) and combine them with FreqA to FreqY, so the sums FreqR and FreqY must stay in
 * step with the four frequencies. Fitting passes trial rates down as arguments through
 * SetTreeMatrices and ComputeNodeProbAtRates, and leaves the tree with matrices and a likelihood
 * that match the rate it settles on.
 */
#include "ml/models/NucleotideRateModel.h"

#include <cmath>

#include "ml/models/ModelInfo.h"
#include "ml/tree/MLTree.h"

namespace kest {

TNucleotideRateModel::TNucleotideRateModel(bool UseInvar_, Extended Gamma_, int32_t NoOfRates_)
    : TGammaRateVariationModel(UseInvar_, Gamma_, NoOfRates_) {
  NoOfStates = 4;
  Freq.assign(4, 0.25);
}

// The values are stored as given, without scaling, so they should already sum to 1.
void TNucleotideRateModel::SetFreqs(Extended a, Extended t, Extended c, Extended g) {
  FreqA = a;
  FreqT = t;
  FreqC = c;
  FreqG = g;
  FreqR = a + g;
  FreqY = t + c;
  Freq = {a, t, c, g};
}

void TNucleotideRateModel::ComputeProbOfChange(TExtMatrix& P, Extended d) {
  Extended k1, k2;
  TransitionRates(k1, k2);
  FillProbOfChange(P, d, k1, k2, [](Extended y) { return std::exp(-y); });
}

void TNucleotideRateModel::ComputeProbOfChangeWithGamma(TExtMatrix& P, Extended d) {
  Extended k1, k2;
  TransitionRates(k1, k2);
  const Extended a = Gamma;
  // For gamma-distributed site rates of mean 1 and shape a, the mean of exp(-r y) is (a / (a +
  // y))^a. With a = 1 and y = 1 that is 0.5, against 0.37 without rate variation. Gamma must be
  // above 0.
  FillProbOfChange(P, d, k1, k2, [a](Extended y) { return std::exp(a * std::log(a / (a + y))); });
}

void TNucleotideRateModel::GetNucleotideInfo(TModelInfo* Info, const char* ModelName, const char* FullName,
                                             int32_t NoOfParams) {
  TGammaRateVariationModel::GetInfo(Info);
  for (int i = 0; i < 4; ++i) Info->Freq[static_cast<size_t>(i)] = static_cast<double>(GetFreq(i));
  Info->DataType = "DNA";
  // The base's GetInfo has left the suffixes for rate variation in both names, so it must run
  // before the model's name is put in front.
  Info->ModelName = ModelName + Info->ModelName;
  Info->FullName = FullName + Info->FullName;
  Info->NoOfParams = NoOfParams;
  Info->NoOfCountedStates = NoOfCountedStates;
  Extended k1, k2;
  TransitionRates(k1, k2);
  const Extended pi[4] = {FreqA, FreqT, FreqC, FreqG};
  using nuc::IsPurine;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i == j) continue;
      // These are relative rates, not scaled to a mean of 1: with pi[G] = 0.2 and k1 = 4, A to G
      // gives 0.8 while T to G gives 0.2. The diagonal is not written.
      Extended m = pi[j];
      if (IsPurine(i) && IsPurine(j)) m *= k1;
      if (!IsPurine(i) && !IsPurine(j)) m *= k2;
      Info->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)] = static_cast<double>(m);
    }
}

// The sums are copied rather than computed again. The Freq vector is not touched here.
void TNucleotideRateModel::AssignFreqs(const TNucleotideRateModel& Source) {
  FreqA = Source.FreqA;
  FreqT = Source.FreqT;
  FreqC = Source.FreqC;
  FreqG = Source.FreqG;
  FreqR = Source.FreqR;
  FreqY = Source.FreqY;
}

void TNucleotideRateModel::ComputeNodeProbAtRates(TMLTreeNode& Node, Extended b, Extended k1,
                                                  Extended k2) const {
  // Variable sites must evolve faster to make up for the invariant ones: with Invar = 0.2, b = 0.1
  // and a category rate of 0.5 the length used is 0.1 * 0.5 * 1.25 = 0.0625.
  const Extended scale = Invar < 1.0 ? 1.0 / (1.0 - Invar) : 1.0;
  for (int c = 0; c < NoOfRates; ++c) {
    TExtMatrix& P = Node.Prob[static_cast<size_t>(c)];
    if (Rate[static_cast<size_t>(c)] < 1e-12) {
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) P[i][j] = i == j ? 1.0 : 0.0;
    } else {
      FillProbOfChange(P, b * Rate[static_cast<size_t>(c)] * scale, k1, k2,
                       [](Extended y) { return std::exp(-y); });
    }
  }
}

void TNucleotideRateModel::SetTreeMatrices(TMLTree& Tree, Extended k1, Extended k2) const {
  Tree.ForEachBranch([&](TMLTreeNode* v) { ComputeNodeProbAtRates(*v, v->BLen, k1, k2); });
}

void TNucleotideRateModel::TreeRateStep(TMLTree& Tree, int which, Extended& k, Extended L0, Extended& delta) {
  Extended k1, k2;
  TransitionRates(k1, k2);
  auto apply = [&](Extended value) {
    SetTreeMatrices(Tree, which == 2 ? k1 : value, which == 1 ? k2 : value);
  };
  // k1 and k2 are copies taken before k moves, so a trial changes the chosen rate and holds the
  // other one fixed.
  const Extended k0 = k;
  apply(k0 + delta);
  const Extended Lp = Tree.ComputeLogLikelihood();
  apply(k0 - delta);
  const Extended Lm = Tree.ComputeLogLikelihood();
  // Central differences give slope and curvature. With delta = 0.1, L0 = -100, Lp = -99.9 and Lm =
  // -100.3 the curvature is -20 and the slope 2, so step is -0.1 and k0 = 2 moves to 2.1.
  const Extended D2 = (Lp - 2 * L0 + Lm) / (delta * delta);
  Extended step = D2 != 0 ? (Lp - Lm) / (2 * delta) / D2 : 0;
  // Where the curve is not concave (far above the best ratio the likelihood flattens out) the Newton step
  // heads for a minimum: double or halve the rate towards the better probe instead.
  if (D2 >= 0 && (Lp > L0 || Lm > L0)) step = Lp > Lm ? -k0 : k0 / 2;
  // Steps beyond three standard errors are taken too (within the bounds below): refusing them would leave
  // the rate at its start for good wherever the optimum is far (a predicted gain above 4.5). For the same
  // reason a step that lowers the likelihood is shortened before it is undone.
  for (int trial = 0; trial < 3; ++trial, step /= 4) {
    k = BoundedRateStep(k0, step);
    apply(k);
    Tree.SetLogLikelihood(Tree.ComputeLogLikelihood());
    if (Tree.LogLikelihood >= L0) {
      // Narrower probes near the optimum measure the curvature more closely; delta never grows
      // here.
      if (std::fabs(step) > 0 && delta > std::fabs(step) / 2) delta = std::fabs(step) / 2;
      return;
    }
  }
  // Three shortened steps have failed, so the matrices and likelihood must be rebuilt at k0 to
  // agree with k again.
  k = k0;
  apply(k);
  Tree.SetLogLikelihood(Tree.ComputeLogLikelihood());
}

bool TNucleotideRateModel::GetEigenSystem(TEigenSystem& E) const {
  Extended k1, k2;
  TransitionRates(k1, k2);
  const Extended pi[4] = {FreqA, FreqT, FreqC, FreqG};
  const Extended s = 2 * (FreqA * FreqG * k1 + FreqT * FreqC * k2 + FreqR * FreqY);
  // A zero frequency would be divided by below; the negated test also turns NaN away.
  for (Extended f : pi)
    if (!(f > 0)) return false;
  if (!(s > 0)) return false;
  // The symmetric form sqrt(pi_i) Q_ij / sqrt(pi_j) of the rate matrix, whose mean rate is 1.
  using nuc::IsPurine;
  TExtMatrix sym(4), w(4);
  for (int i = 0; i < 4; ++i) {
    Extended out = 0;
    for (int j = 0; j < 4; ++j) {
      if (i == j) continue;
      const Extended k = IsPurine(i) != IsPurine(j) ? 1.0 : (IsPurine(i) ? k1 : k2);
      sym[i][j] = k * std::sqrt(pi[i] * pi[j]) / s;
      out += k * pi[j] / s;
    }
    sym[i][i] = -out;
  }
  std::vector<Extended> d(4);
  if (JacobiEigen(sym, 0, 3, 100, 1e-13, w, d) != kMatrixOk) return false;
  E.S = 4;
  E.Lambda.assign(d.begin(), d.end());
  E.V.resize(16);
  E.VInv.resize(16);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) {
      // If w holds the orthonormal vectors of the symmetric form, dividing its rows by sqrt(pi)
      // gives those of the rate matrix, and the transpose times sqrt(pi) is their inverse, so no
      // matrix has to be inverted.
      E.V[static_cast<size_t>(i * 4 + k)] = w[i][k] / std::sqrt(pi[i]);
      E.VInv[static_cast<size_t>(k * 4 + i)] = w[i][k] * std::sqrt(pi[i]);
    }
  return true;
}

}  // namespace kest
