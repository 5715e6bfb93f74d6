#pragma once
// The nucleotide models with closed-form transition probabilities: HKY (unequal frequencies, one
// transition/transversion ratio) and its restrictions T92 (frequencies from the G+C content), K2 (equal
// frequencies) and JC (equal frequencies and rates). THKYModel holds the formulas; the three subclasses
// differ in their names, parameter counts and in how their frequencies and start values are estimated.
#include <iosfwd>
#include <string>

#include "ml/models/NucleotideRateModel.h"

namespace kest {

class THKYModel : public TNucleotideRateModel {
 public:
  THKYModel(bool UseInvar, Extended Gamma, int32_t NoOfRates);

  Extended Kappa = 1.0;

  // The node's matrix of every rate category for branch length b, with k in place of Kappa.
  void ComputeNodeProbOfChangeAtKappa(TMLTreeNode& Node, Extended b, Extended k) const;
  Extended PairLogLikelihood(const TExtMatrix& F, bool UseGamma, Extended d) override;
  void Assign(const TGammaRateVariationModel& Source) override;
  void GetInfo(TModelInfo* Info) override;
  // Frequencies counted in the data, and Kappa from a pairwise closed form refined on the summed pair
  // likelihoods (with the gamma and invariant start values of the base).
  void InitParamsFromSeqs(const TStringList& Seqs) override;
  // Newton steps on Kappa over the tree's likelihood, then the base's gamma and invariant steps.
  void OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) override;
  std::string GetName() const override;
  // The four frequencies counted from the sequences (weighted by the site weights).
  virtual void SetFreqsFromSeqs(const TStringList& Seqs);

 protected:
  void TransitionRates(Extended& K1, Extended& K2) const override { K1 = K2 = Kappa; }
  std::vector<TSavedParam> SavedParams() const override;
  bool TakeSavedParams(const std::vector<TSavedParam>& params) override;
  // Newton steps on Kappa over the summed pair likelihoods of the count matrices at their fixed distances.
  void RefineKappa(const std::vector<TExtMatrix>& M);
  // Kappa := (sum of the positive transition terms) / (sum of the transversion terms), 1 without any.
  static Extended KappaFromTerms(Extended Sum, Extended B) { return B > 0 ? Sum / B : 1.0; }
  // Moves ModelName and FullName of a filled record from HKY to another family member.
  static void RenameInfo(TModelInfo* Info, const char* Name, const char* FullName, int32_t NoOfParams);
};

class TT3Model : public THKYModel {
 public:
  using THKYModel::THKYModel;
  // Frequencies tied to the counted G+C content.
  void InitParamsFromSeqs(const TStringList& Seqs) override;
  void GetInfo(TModelInfo* Info) override;
  std::string GetName() const override;
};

class TK2Model : public THKYModel {
 public:
  using THKYModel::THKYModel;
  void InitParamsFromSeqs(const TStringList& Seqs) override;
  void GetInfo(TModelInfo* Info) override;
  std::string GetName() const override;
};

class TJCModel : public THKYModel {
 public:
  using THKYModel::THKYModel;
  // Equal frequencies and Kappa 1 whatever the data; only the rate-variation start values are estimated.
  void InitParamsFromSeqs(const TStringList& Seqs) override;
  // The gamma and invariant steps only.
  void OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) override;
  Extended PairLogLikelihood(const TExtMatrix& F, bool UseGamma, Extended d) override;
  void GetInfo(TModelInfo* Info) override;
  std::string GetName() const override;
};

}  // namespace kest
