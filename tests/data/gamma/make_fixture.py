#!/usr/bin/python3
"""Peer figures for the discrete-gamma tests, from SciPy (Debian python3-scipy).

Writes, beside this script:
  exact_category_rates.tsv  n, shape, category, conditional mean rate of the category (gamma with mean 1)
  rule_entries.tsv          grid point, bin, the bin-table rule value (mean of the quantiles at the bin's
                            bounds; the three-point rule for bin 0) for a few grid points

Run: /usr/bin/python3 tests/data/gamma/make_fixture.py
"""
import os

import scipy
from scipy import special

HERE = os.path.dirname(os.path.abspath(__file__))
SHAPES = [0.04, 0.05, 0.1, 0.2, 0.3, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0]
COUNTS = [2, 4, 5, 8]
GRID_POINTS = [0, 8, 40, 64, 96, 99]


def category_rates(n, a):
    rates = []
    lower_p, lower_q = 0.0, 1.0
    for c in range(n):
        if c + 1 < n:
            x = special.gammaincinv(a, (c + 1) / n)
            upper_p, upper_q = special.gammainc(a + 1, x), special.gammaincc(a + 1, x)
        else:
            upper_p, upper_q = 1.0, 0.0
        rates.append(n * (upper_p - lower_p if upper_p < 0.5 else lower_q - upper_q))
        lower_p, lower_q = upper_p, upper_q
    return rates


def quantile(a, u):
    return special.gammaincinv(a, u) / a


def main():
    with open(os.path.join(HERE, "exact_category_rates.tsv"), "w") as f:
        f.write("# n\tshape\tcategory\trate  (SciPy %s, tests/data/gamma/make_fixture.py)\n" % scipy.__version__)
        for n in COUNTS:
            for a in SHAPES:
                for c, r in enumerate(category_rates(n, a)):
                    f.write("%d\t%.17g\t%d\t%.17g\n" % (n, a, c, r))
    with open(os.path.join(HERE, "rule_entries.tsv"), "w") as f:
        f.write("# grid point\tbin\trule value  (SciPy, tests/data/gamma/make_fixture.py)\n")
        for p in GRID_POINTS:
            a = 0.04 * 2 ** (p / 8)
            f.write("%d\t0\t%.17g\n" % (p, quantile(a, 0.01) / 4 + quantile(a, 0.005) / 4 + quantile(a, 0.0025) / 2))
            for k in range(1, 99):
                f.write("%d\t%d\t%.17g\n" % (p, k, (quantile(a, k / 100) + quantile(a, (k + 1) / 100)) / 2))


if __name__ == "__main__":
    main()
