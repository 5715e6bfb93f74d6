#pragma once
// TTN93Model: the Tamura-Nei (1993) nucleotide model with counted frequencies, one rate for purine and one
// for pyrimidine transitions relative to transversions, closed-form transition probabilities, and the gamma
// and invariant-site variation of its base.
#include <iosfwd>
#include <string>
#include <vector>

#include "ml/models/NucleotideRateModel.h"

namespace kest {

class TTN93Model : public TNucleotideRateModel {
 public:
  TTN93Model(bool UseInvar, Extended Gamma, int32_t NoOfRates);

  // Purine (A-G) and pyrimidine (T-C) transition rates relative to transversions.
  Extended Kappa1 = 1.0;
  Extended Kappa2 = 1.0;

  Extended PairLogLikelihood(const TExtMatrix& F, bool UseGamma, Extended d) override;
  void Assign(const TGammaRateVariationModel& Source) override;
  void GetInfo(TModelInfo* Info) override;
  void InitParamsFromSeqs(const TStringList& Seqs) override;
  void OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) override;
  std::string GetName() const override;

 protected:
  void TransitionRates(Extended& K1, Extended& K2) const override {
    K1 = Kappa1;
    K2 = Kappa2;
  }
  std::vector<TSavedParam> SavedParams() const override;
  bool TakeSavedParams(const std::vector<TSavedParam>& params) override;

 private:
  // One Newton step on Kappa1 (which = 1) or Kappa2 (which = 2) over the summed pair likelihoods.
  void RefineRatio(int which, const std::vector<TExtMatrix>& M, const std::vector<Extended>& d, Extended& L);
};

}  // namespace kest
