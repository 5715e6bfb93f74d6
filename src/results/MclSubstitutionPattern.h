#pragma once
// The page of the composite-likelihood substitution pattern and transition/transversion bias: the rates
// between bases (in percent of all substitutions) and R from the estimated k1, k2 and base frequencies.
#include <array>
#include <string>

#include "core/DistTreeDlgOption.h"

namespace kest {

class IPropertySource;

struct TMclEstimates {
  double K1 = 0, K2 = 0;  // A<->G and T<->C rates relative to transversions
  double FreqA = 0, FreqT = 0, FreqC = 0, FreqG = 0;
};

// Rows and columns in the order A, T, C, G; the diagonal is unused. Raises when the rates sum to zero.
struct TMclPattern {
  double Qsum = 0;
  std::array<std::array<double, 4>, 4> Percent{};
  double R = 0;
};
TMclPattern ComputeMclPattern(const TMclEstimates& e);

// The page for dtdoMCLComputePattern or dtdoMCLTsTvBias; the sources (may be null) fill the rest of the
// caption.
// The name of the result of the matrix or the bias command.
std::string MclResultTitle(TDistTreeDlgOption operation);
std::string MclSubstitutionPatternHtml(TDistTreeDlgOption operation, const TMclEstimates& e,
                                       const IPropertySource* distPack, const IPropertySource* info);

}  // namespace kest
