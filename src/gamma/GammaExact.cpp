#include "gamma/GammaExact.h"

#include <boost/math/special_functions/gamma.hpp>

namespace kest {

void ExactGammaCategoryRates(int32_t n, Extended* Rates, Extended Alpha) {
  if (n < 1) return;
  using boost::math::gamma_p;
  using boost::math::gamma_p_inv;
  using boost::math::gamma_q;
  // With x the category bound in units of 1/Alpha, the first moment below it is P(Alpha + 1, x). Lower
  // categories take differences of P and upper ones differences of Q, so that neither loses its digits.
  Extended lowerP = 0.0, lowerQ = 1.0;
  for (int32_t c = 0; c < n; ++c) {
    Extended upperP = 1.0, upperQ = 0.0;
    if (c + 1 < n) {
      const Extended x = gamma_p_inv(Alpha, static_cast<Extended>(c + 1) / n);
      upperP = gamma_p(Alpha + 1.0, x);
      upperQ = gamma_q(Alpha + 1.0, x);
    }
    Rates[c] = n * (upperP < 0.5 ? upperP - lowerP : lowerQ - upperQ);
    lowerP = upperP;
    lowerQ = upperQ;
  }
}

}  // namespace kest
