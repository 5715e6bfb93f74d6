#!/usr/bin/python3
"""Seeded tip-dated strict-clock trees for the divergence-time benchmark.

usage: rizivoz_trees.py DIR
Writes per tree NAME (r200, r1k, r10k, r50k: random merges; cat10k: a caterpillar): NAME.nwk (the ingroup
under a new root with the outgroup leaf "OUT"), NAME_in.nwk (the ingroup alone) and NAME_dates.csv (tip dates).
"""
import os
import sys

import numpy as np

RATE = 2e-3


def simulate(n, seed, caterpillar):
    rng = np.random.default_rng(seed)
    dates = 2000 + 20 * rng.random(n)
    pool = [("t%d" % (i + 1), dates[i]) for i in range(n)]
    while len(pool) > 1:
        if caterpillar:
            i, j = 0, 1
        else:
            i, j = sorted(rng.choice(len(pool), 2, replace=False))
        (a, da), (b, db) = pool[i], pool[j]
        d = min(da, db) - rng.exponential(0.5)
        node = ("(%s:%.10g,%s:%.10g)" % (a, RATE * (da - d), b, RATE * (db - d)), d)
        if caterpillar:
            pool = [node] + pool[2:]
        else:
            # Swap-remove both, then append the parent.
            for k in (j, i):
                pool[k] = pool[-1]
                pool.pop()
            pool.append(node)
    return pool[0], dates


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
TREES = (("r200", 200, 0, False), ("r1k", 1000, 1, False), ("r10k", 10000, 2, False), ("r50k", 50000, 3, False),
         ("cat10k", 10000, 4, True))
for name, n, seed, cat in TREES:
    (text, root), dates = simulate(n, 7690 + seed, cat)
    with open(os.path.join(out, name + "_in.nwk"), "w") as f:
        f.write(text + ";\n")
    with open(os.path.join(out, name + ".nwk"), "w") as f:
        f.write("(%s:0.01,OUT:%.10g);\n" % (text, RATE * (2020 - root) + 0.01))
    with open(os.path.join(out, name + "_dates.csv"), "w") as f:
        f.write("name,date\n")
        for i, d in enumerate(dates):
            f.write("t%d,%.10g\n" % (i + 1, d))
