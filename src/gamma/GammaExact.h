#pragma once
// Exact discrete-gamma category rates (the conditional mean of each equal-probability category) from the
// incomplete gamma function; the reference against which the tabulated rates are measured, and the source
// that tests inject to compare likelihoods with peers that use exact means.
#include <cstdint>

#include "core/KestConsts.h"

namespace kest {

// Rates[c] := n times the first moment of the gamma distribution (shape Alpha, mean 1) over the probability
// interval [c/n, (c+1)/n], for c = 0..n-1; nothing for n < 1.
void ExactGammaCategoryRates(int32_t n, Extended* Rates, Extended Alpha);

}  // namespace kest
