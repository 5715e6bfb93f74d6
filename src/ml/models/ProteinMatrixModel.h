#pragma once
// The empirical amino-acid models: TProteinMatrixModel builds the normalised rate matrix of a model's
// exchangeabilities at the current frequencies, decomposes it and computes transition probabilities (also
// averaged over a continuous gamma); the eight models supply their published tables and frequencies. "+F"
// replaces the model's frequencies by those counted in the alignment.
#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "ml/models/GammaRateVariationModel.h"

namespace kest {

struct TAminoModelTable;

class TProteinMatrixModel : public TGammaRateVariationModel {
 public:
  TProteinMatrixModel(bool UseInvar, Extended Gamma, bool UseFreq, int32_t NoOfRates);

  std::vector<Extended> EigenValues;
  TExtMatrix EigenVectors, InvEigenVectors;
  bool UseFreq = false;
  // The model's own equilibrium frequencies (normalised to a sum of 1 where the published values are not).
  std::array<Extended, 20> ModelFreq{};

  void UseModelFreqs();
  void ComputeEigen();
  // Freq := the first 20 values, then ComputeEigen.
  void SetFreqs(const Extended* Values);
  // M := the rate matrix of the model at the current Freq, with a mean rate of 1.
  virtual void GetRateMatrix(TExtMatrix& M) const = 0;
  // The long name of the model ("Whelan-Goldman (2001) WAG model").
  virtual std::string LongName() const = 0;

  void ComputeProbOfChange(TExtMatrix& P, Extended d) override;
  void ComputeProbOfChangeWithGamma(TExtMatrix& P, Extended d) override;
  bool GetEigenSystem(TEigenSystem& E) const override;
  void Assign(const TGammaRateVariationModel& Source) override;
  void GetInfo(TModelInfo* Info) override;
  void InitParamsFromSeqs(const TStringList& Seqs) override;
  std::string GetFullName() const override;

 protected:
  std::vector<TSavedParam> SavedParams() const override;
  bool TakeSavedParams(const std::vector<TSavedParam>& params) override;
  // Sets ModelFreq from the published values and starts the model on them.
  void StartWith(const Extended* Freqs);
  // The rate matrix of a published model's exchangeabilities; null for equal exchangeabilities.
  void FillRateMatrix(TExtMatrix& M, const TAminoModelTable* Table) const;

 private:
  template <class TExp>
  void FillProbOfChange(TExtMatrix& P, Extended d, TExp E) const;
};

#define KEST_PROTEIN_MODEL(Class)                                          \
  class Class : public TProteinMatrixModel {                               \
   public:                                                                 \
    Class(bool UseInvar, Extended Gamma, bool UseFreq, int32_t NoOfRates); \
    void GetRateMatrix(TExtMatrix& M) const override;                      \
    std::string GetName() const override;                                  \
    std::string LongName() const override;                                 \
  };

KEST_PROTEIN_MODEL(TDayhoffModel)
KEST_PROTEIN_MODEL(TJTTModel)
KEST_PROTEIN_MODEL(TmtREV24Model)
KEST_PROTEIN_MODEL(TcpREVModel)
KEST_PROTEIN_MODEL(TrtREVModel)
KEST_PROTEIN_MODEL(TWAGModel)
KEST_PROTEIN_MODEL(TLGModel)
KEST_PROTEIN_MODEL(TPoissonModel)

#undef KEST_PROTEIN_MODEL

}  // namespace kest
