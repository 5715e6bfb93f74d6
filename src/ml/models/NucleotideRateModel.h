#pragma once
// TNucleotideRateModel: the base of the nucleotide models whose transition probabilities have the
// Tamura-Nei closed form: TN93 with its two transition rates, and HKY (with its restrictions) where one Kappa
// stands for both. It holds the four frequencies with their purine and pyrimidine sums, fills the matrices
// at given transition rates, and gives their eigen system to the likelihood tree's branch steps.
#include "ml/models/GammaRateVariationModel.h"

namespace kest {

// State order A, T, C, G: purines 0 and 3, pyrimidines 1 and 2.
namespace nuc {
constexpr int A = 0, T = 1, C = 2, G = 3;
constexpr bool IsPurine(int i) {
  return i == A || i == G;
}
}  // namespace nuc

// A rate's Newton step from k0, held between half and twice k0.
inline Extended BoundedRateStep(Extended k0, Extended step) {
  if (step > k0 / 2) return k0 / 2;
  if (step < -k0) return 2 * k0;
  return k0 - step;
}

class TNucleotideRateModel : public TGammaRateVariationModel {
 public:
  TNucleotideRateModel(bool UseInvar, Extended Gamma, int32_t NoOfRates);

  Extended FreqA = 0.25;
  Extended FreqT = 0.25;
  Extended FreqC = 0.25;
  Extended FreqG = 0.25;
  Extended FreqR = 0.5;
  Extended FreqY = 0.5;

  // Sets the four frequency fields (order A, T, C, G), FreqR, FreqY and Freq.
  void SetFreqs(Extended A, Extended T, Extended C, Extended G);
  bool GetEigenSystem(TEigenSystem& E) const override;
  // The closed form at the model's transition rates, without and with the continuous gamma of shape Gamma.
  void ComputeProbOfChange(TExtMatrix& P, Extended d) override;
  void ComputeProbOfChangeWithGamma(TExtMatrix& P, Extended d) override;

 protected:
  // The current rates of purine (A-G) and pyrimidine (T-C) transitions relative to transversions.
  virtual void TransitionRates(Extended& K1, Extended& K2) const = 0;
  // The closed form at rates k1 and k2; E maps y to the expectation of exp(-r y) over the site rates r.
  template <class TExp>
  void FillProbOfChange(TExtMatrix& P, Extended d, Extended k1, Extended k2, TExp E) const;
  // Every category's matrix of the node for branch length b at rates k1 and k2.
  void ComputeNodeProbAtRates(TMLTreeNode& Node, Extended b, Extended k1, Extended k2) const;
  // Every non-root node's matrices at rates k1 and k2.
  void SetTreeMatrices(TMLTree& Tree, Extended k1, Extended k2) const;
  void AssignFreqs(const TNucleotideRateModel& Source);
  // The summary record of a nucleotide model: the base's part, the frequencies, the names and parameter
  // count, and the rate matrix at the model's transition rates (SVR is the model's).
  void GetNucleotideInfo(TModelInfo* Info, const char* ModelName, const char* FullName, int32_t NoOfParams);
  // One Newton step on a transition rate over the tree's likelihood (Kappa1 (which = 1), Kappa2 (2), or
  // one Kappa for both (0)), from probes at k +- delta with the tree at L0; a step that lowers the
  // likelihood is undone, one that holds narrows delta to half the step.
  void TreeRateStep(TMLTree& Tree, int which, Extended& k, Extended L0, Extended& delta);
};

template <class TExp>
void TNucleotideRateModel::FillProbOfChange(TExtMatrix& P, Extended d, Extended k1, Extended k2,
                                            TExp E) const {
  const Extended pi[4] = {FreqA, FreqT, FreqC, FreqG};
  const Extended s = 2 * (FreqA * FreqG * k1 + FreqT * FreqC * k2 + FreqR * FreqY);
  if (!(s > 0)) {
    // At most one base has weight (or one class without transitions): nothing can change.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) P[i][j] = i == j ? 1.0 : 0.0;
    return;
  }
  const Extended x = d / s;
  const Extended e = E(x);
  const Extended v = 1 - e;
  const Extended r = FreqR > 0 ? (FreqR + FreqY * e - E((k1 * FreqR + FreqY) * x)) / FreqR : 0;
  const Extended y = FreqY > 0 ? (FreqY + FreqR * e - E((k2 * FreqY + FreqR) * x)) / FreqY : 0;
  using nuc::IsPurine;
  for (int i = 0; i < 4; ++i) {
    Extended rest = 1;
    for (int j = 0; j < 4; ++j) {
      if (i == j) continue;
      const Extended p = pi[j] * (IsPurine(i) != IsPurine(j) ? v : (IsPurine(i) ? r : y));
      P[i][j] = p;
      rest -= p;
    }
    P[i][i] = rest;
  }
}

}  // namespace kest
