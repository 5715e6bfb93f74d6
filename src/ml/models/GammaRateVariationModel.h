#pragma once
// TGammaRateVariationModel: the common base of the concrete substitution models. It adds discrete-gamma rate
// categories (+G) and the invariant-site class (+I) to the model base: their start values from the sequences,
// their Newton steps on a likelihood tree, the copy, the model's part of the summary record, its names and
// the model block of session files.
#include <iosfwd>
#include <string>

#include "ml/models/SubstitutionModel.h"

namespace kest {

class TModelInfo;

class TGammaRateVariationModel : public TSubstitutionModel {
 public:
  static constexpr int32_t kBlockVersion = 2;
  static constexpr Extended kMinGamma = 0.04;
  static constexpr Extended kMaxGamma = 200.0;

  TGammaRateVariationModel(bool UseInvar, Extended Gamma, int32_t NoOfRates);
  // NoOfThreads is capped by the processors the platform reports.
  TGammaRateVariationModel(bool UseInvar, Extended Gamma, int32_t NoOfRates, int32_t NoOfThreads);

  int32_t NoOfThreads = 1;
  bool FixedGamma = false;
  Extended Gamma = 0;
  Extended GammaNoInvar = 0;

  void SetGamma(Extended Value);
  void ComputeRates();
  void OptimizeGamma(TMLTree& Tree);
  void OptimizeInvar(TMLTree& Tree);
  void OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) override;
  void EstimateGammaFromMoments(int32_t UsedSites, int32_t UnchangedSites, double RateSum, double RateSqSum);

  // P := transition probabilities at distance d averaged over a continuous gamma of shape Gamma and mean 1.
  virtual void ComputeProbOfChangeWithGamma(TExtMatrix& P, Extended d) = 0;
  // Log likelihood of the pair counts F ([x][y]: sites with state x in one sequence and y in the other) at
  // distance d; each unordered pair of states is one outcome.
  virtual Extended PairLogLikelihood(const TExtMatrix& F, bool UseGamma, Extended d);
  virtual void Assign(const TGammaRateVariationModel& Source);
  virtual void GetInfo(TModelInfo* Info);
  virtual void InitParamsFromSeqs(const TStringList& Seqs);
  virtual std::string GetName() const;
  virtual std::string GetFullName() const;
  // The model block, version 2, reals as 10-byte extended values.
  virtual bool ReadFromFile(std::istream& F, bool ExtendedFloats);
  virtual void WriteToFile(std::ostream& F) const;

 private:
  static Extended ClampGamma(Extended g);
  Extended LogLikelihoodAtRates(TMLTree& Tree);
};

}  // namespace kest
