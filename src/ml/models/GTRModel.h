#pragma once
// TGTRModel: the general time-reversible nucleotide model: counted frequencies, six relative rates (one
// per pair of bases), transition probabilities from an eigen decomposition of the rate matrix, and the gamma
// and invariant-site variation of its base. Its rates start from a Tamura-Nei estimate.
#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "ml/models/GammaRateVariationModel.h"

namespace kest {

class TGTRModel : public TGammaRateVariationModel {
 public:
  // Rate pairs in their fixed order (also the order in files): A-G, T-C, A-T, A-C, T-G, C-G.
  static constexpr int kPairs[6][2] = {{0, 3}, {1, 2}, {0, 1}, {0, 2}, {1, 3}, {2, 3}};

  TGTRModel(bool UseInvar, Extended Gamma, int32_t NoOfRates);

  Extended FreqA = 0.25;
  Extended FreqT = 0.25;
  Extended FreqC = 0.25;
  Extended FreqG = 0.25;
  // Mean rate of the unnormalised matrix; every distance is divided by it.
  Extended TotalRate = 0;
  std::array<Extended, 6> SubstRate{1, 1, 1, 1, 1, 1};
  // 1-based index of the rate held at 1.
  int32_t FixedRate = 1;
  std::vector<Extended> EigenValues, SqrtFreq, InvSqrtFreq;
  TExtMatrix EigenVectors, InvEigenVectors, SymEigenVectors, ScaledRateMatrix, SymRateMatrix, RateMatrix;
  bool UseSymmetric = false;

  int ComputeEigen();
  // Sets the four frequencies (order A, T, C, G) and rebuilds the matrix from SubstRate.
  void SetFreqs(Extended A, Extended T, Extended C, Extended G);
  // Rebuilds the matrix and its decomposition from the given rates; SubstRate is not changed.
  void SetRates(Extended r0, Extended r1, Extended r2, Extended r3, Extended r4, Extended r5);
  // Every non-root node's matrices at its own branch length.
  void ComputeTreeProb(TMLTree& Tree);
  void ComputeProbOfChange(TExtMatrix& P, Extended d) override;
  void ComputeProbOfChangeWithGamma(TExtMatrix& P, Extended d) override;
  bool GetEigenSystem(TEigenSystem& E) const override;
  void OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) override;
  void InitParamsFromSeqs(const TStringList& Seqs) override;
  // Copies everything from another GTR model; a model of another class is ignored.
  void Assign(const TGammaRateVariationModel& Source) override;
  void GetInfo(TModelInfo* Info) override;
  std::string GetName() const override;

 protected:
  std::vector<TSavedParam> SavedParams() const override;
  bool TakeSavedParams(const std::vector<TSavedParam>& params) override;

 private:
  void BuildRateMatrix(const std::array<Extended, 6>& r);
  void SetSqrtFreqs();
  Extended Pi(int i) const;
  template <class TExp>
  void FillProbOfChange(TExtMatrix& P, Extended d, TExp E, Extended Floor) const;
  void ApplyRates(TMLTree& Tree, const std::array<Extended, 6>& r);
};

}  // namespace kest
