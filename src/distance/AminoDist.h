#pragma once
// The distance computer of aligned protein sequences: counts, p, Poisson and equal-input distances (with
// gamma rates and heterogeneous patterns), the maximum-likelihood Dayhoff and JTT distances, the identity
// statistic and the composition statistics.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "distance/SeqDistBase.h"

namespace kest {

// Residue codes 0..19 follow A C D E F G H I K L M N P Q R S T V W Y; anything else is this code.
constexpr uint8_t AminoStateMissing = 20;
// Distance unit of the empirical models' time and the lower bound of that time.
constexpr double AminoModelTimeUnit = 0.01;
constexpr double AminoModelMinTime = 0.0001;

// The residue code of one letter (either case); gaps, ambiguities and anything else give 20.
uint8_t AminoStateCode(char letter);
std::string EncodeAminoAcids(const std::string& text);

// The empirical model index (A R N D C Q E G H I L K M F P S T W Y V order) of a residue code.
int AminoModelIndex(int residueCode);

// Maximum-likelihood time of an empirical model for a table of residue pairs (model indices), as a
// distance (time x 0.01); the lower bound gives 0.000001; a pair too distant for the model gives -1.
// gammaShape <= 0 means no gamma.
double EmpiricalAminoDistance(const double* eigenValues, const double (*eigenVectors)[20],
                              const std::array<std::array<int64_t, 20>, 20>& pairs, double gammaShape);

class TAminoDist : public TSeqDistBase {
 public:
  TAminoDist();
  void ComputePairDistance(int i, int j) override;
  void DoSimultaneousAnalysis(PDistanceMatrix target, bool final) override;
  std::unique_ptr<TSeqDistBase> Clone() const override;

  std::array<int64_t, 20> ResidueCount{};
  std::array<int64_t, 20> ResidueCountI{};
  std::array<int64_t, 20> ResidueCountJ{};
  // Residue pairs of the last pair, in model indices (rows: sequence i).
  std::array<std::array<int64_t, 20>, 20> PairTable{};
  const double (*ModelEigenVectors)[20] = nullptr;
  const double* ModelEigenValues = nullptr;
};

}  // namespace kest
