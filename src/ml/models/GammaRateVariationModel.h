#pragma once
// TGammaRateVariationModel: the common base of the concrete substitution models. It adds discrete-gamma rate
// categories (+G) and the invariant-site class (+I) to the model base: their start values from the sequences,
// their Newton steps on a likelihood tree, the copy, the model's part of the summary record, its names and
// the model block of session files.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "ml/models/SubstitutionModel.h"

namespace kest {

class TModelInfo;

class TGammaRateVariationModel : public TSubstitutionModel {
 public:
  static constexpr int32_t kBlockVersion = 2;
  static constexpr int32_t kParamsVersion = 1;
  static constexpr Extended kMinGamma = 0.04;
  static constexpr Extended kMaxGamma = 200.0;

  TGammaRateVariationModel(bool UseInvar, Extended Gamma, int32_t NoOfRates);
  // NoOfThreads is capped by the processors the platform reports.
  TGammaRateVariationModel(bool UseInvar, Extended Gamma, int32_t NoOfRates, int32_t NoOfThreads);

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
  // The distance that maximises PairLogLikelihood of F; 0 for fewer than 10 counted sites or no difference.
  virtual Extended ComputePairDistance(const TExtMatrix& F, bool UseGamma);
  // Every pair into the full square D (diagonal untouched) on NoOfThreads threads; a pair compared at fewer
  // than 10 weighted sites gets -1 and makes the result false. A cancel raises EAbort "user cancelled".
  virtual bool ComputeDistMatrix(const TStringList& Seqs, PDistanceMatrix D, bool UseGamma);
  // The pairs numbered Start..End (row by row over i > j); false when one of them had too few sites.
  bool ComputeDistancesInRange(const TStringList& Seqs, PDistanceMatrix D, bool UseGamma, int32_t Start,
                               int32_t End);
  // F := the weighted pair counts of sequences i and j over the covered sites; true when they reach 10.
  bool CountPairFreqs(const TStringList& Seqs, int i, int j, TExtMatrix& F) const;
  virtual void Assign(const TGammaRateVariationModel& Source);
  virtual void GetInfo(TModelInfo* Info);
  virtual void InitParamsFromSeqs(const TStringList& Seqs);
  virtual std::string GetName() const;
  virtual std::string GetFullName() const;
  // The model block, version 2, reals as 10-byte extended values; a model with parameters of its own follows
  // it with their section (its version, then the values in the order SavedParams lists them).
  bool ReadFromFile(std::istream& F, bool ExtendedFloats);
  void WriteToFile(std::ostream& F) const;

  // One value of a model's own section.
  struct TSavedParam {
    enum class TKind : uint8_t { Real, Int32, Bool };
    TKind Kind = TKind::Real;
    Extended Real = 0;
    // An Int32's value, or a Bool's 0 or 1.
    int32_t Int = 0;
    static TSavedParam OfReal(Extended v) { return {TKind::Real, v, 0}; }
    static TSavedParam OfInt(int32_t v) { return {TKind::Int32, 0, v}; }
    static TSavedParam OfBool(bool v) { return {TKind::Bool, 0, v ? 1 : 0}; }
  };

 protected:
  // The model's own parameters now, in the order they are saved; without any there is no section.
  virtual std::vector<TSavedParam> SavedParams() const { return {}; }
  // Takes the values read back (kinds as SavedParams gave them) and rebuilds what depends on them; false
  // refuses the block.
  virtual bool TakeSavedParams(const std::vector<TSavedParam>& /*params*/) { return true; }

  // The common start of the nucleotide estimates: the sequence summary (frequencies, invariant share), the
  // moment estimate of the gamma shape, and each sequence's pair counts with its partner as a matrix.
  void SummarizeIntoPairMatrices(const TStringList& Seqs, std::vector<TExtMatrix>& M);
  // P at the pair distance d among the variable sites (with gamma when asked and shaped); the share of
  // variable sites, 1 - Invar, is returned.
  Extended PairProbOfChange(TExtMatrix& P, bool UseGamma, Extended d);
  // The sum over the matrices of PairLogLikelihood with gamma at the fixed distances d.
  Extended SumPairLogLikelihood(const std::vector<TExtMatrix>& M, const std::vector<Extended>& d);
  // Round i of MaxIter reported under status; true when the round, begun at likelihood Lcycle, gained less
  // than Delta or was the last.
  bool EndOfRound(const TMLTree& Tree, Extended Lcycle, int32_t i, const TModelProgressEvent& Progress,
                  const char* status = "Optimizing parameters") const;

 private:
  bool ReadRateBlock(std::istream& F, bool ExtendedFloats);
  static Extended ClampGamma(Extended g);
  Extended LogLikelihoodAtRates(TMLTree& Tree);
};

}  // namespace kest
