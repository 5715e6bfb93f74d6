#!/usr/bin/env python3
"""One-tailed Fisher exact probabilities of the whole-count tables of the simulated codon pairs in
SynNonsynDistTest's ExactTestRoundsWholeCountsAsWhole (pair i, j: Sd of S synonymous sites against Nd of N
nonsynonymous sites, N + S = 900), from scipy.stats.fisher_exact: the tail towards the extreme in the direction
of the table's deviation, as make_fisher_fixture.R takes it.
Run once (Debian python3-scipy): python3 tests/data/protdist/make_fisher_whole_counts.py
"""
import os

from scipy.stats import fisher_exact

TABLES = [
    (1, 0, 84, 227, 258, 673),
    (2, 1, 84, 231, 259, 669),
    (3, 1, 92, 232, 269, 668),
    (3, 2, 84, 233, 249, 667),
    (4, 1, 92, 225, 284, 675),
    (5, 0, 86, 228, 258, 672),
    (5, 1, 84, 231, 264, 669),
    (5, 2, 76, 232, 240, 668),
    (5, 3, 86, 233, 252, 667),
    (6, 2, 87, 230, 267, 670),
    (6, 3, 91, 231, 276, 669),
    (6, 5, 92, 230, 270, 670),
    (7, 1, 77, 227, 248, 673),
    (7, 2, 77, 228, 233, 672),
    (7, 3, 80, 229, 239, 671),
    (7, 5, 78, 228, 254, 672),
    (7, 6, 89, 226, 277, 674),
    (8, 0, 76, 225, 240, 675),
    (8, 1, 78, 228, 277, 672),
    (8, 2, 64, 230, 228, 670),
    (8, 3, 82, 230, 253, 670),
    (8, 5, 79, 229, 250, 671),
    (8, 6, 85, 228, 287, 672),
    (8, 7, 71, 225, 244, 675),
    (9, 0, 88, 226, 264, 674),
    (9, 1, 91, 229, 268, 671),
    (9, 8, 87, 227, 266, 673),
    (10, 0, 78, 227, 238, 673),
    (10, 6, 92, 229, 276, 671),
    (10, 8, 84, 229, 254, 671),
    (11, 1, 90, 231, 268, 669),
    (11, 6, 101, 230, 296, 670),
]

lines = ["# i j x1 n1 x2 n2 p"]
for i, j, x1, n1, x2, n2 in TABLES:
    alt = "less" if x1 * (n2 - x2) - (n1 - x1) * x2 < 0 else "greater"
    p = fisher_exact([[x1, n1 - x1], [x2, n2 - x2]], alternative=alt)[1]
    lines.append(f"{i} {j} {x1} {n1} {x2} {n2} {p:.15g}")
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fisher_whole_counts.txt")
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
