// Writes tests/data/gamma/table_vs_exact.tsv: the tabulated discrete-gamma rates against the exact category
// means for 4 and 8 categories over shapes from 0.04 to 200 (the test reads it back).
#include <cmath>
#include <cstdio>
#include <vector>

#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"

int main() {
  const double shapes[] = {0.04, 0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1,   1.5,
                           2,    3,    5,    7,   10,   15,  20,  30,  50,  100, 200};
  std::printf(
      "# n\tshape\tcategory\ttable rate\texact rate\trelative deviation  (scripts/gamma_deviation.sh)\n");
  for (int n : {4, 8}) {
    for (double a : shapes) {
      std::vector<double> t(n), e(n);
      kest::DiscreteGammaRates(n, t.data(), a);
      kest::ExactGammaCategoryRates(n, e.data(), a);
      for (int c = 0; c < n; ++c)
        std::printf("%d\t%.17g\t%d\t%.17g\t%.17g\t%.6e\n", n, a, c, t[c], e[c], (t[c] - e[c]) / e[c]);
    }
  }
  return 0;
}
