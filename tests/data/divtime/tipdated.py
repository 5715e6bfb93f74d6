#!/usr/bin/python3
"""Seeded strict-clock trees with tips sampled over 20 years, an outgroup leaf "OUT" at a new root.

Run once: /usr/bin/python3 tipdated.py > tipdated.txt (then lm_tipdated.R and treetime_tipdated.sh).
Output per tree: "tree <newick>", "rate <substitutions per year>", one "tip <name> <date>" per ingroup tip,
one "node <sorted tips, comma-joined> <date>" per ingroup internal node.
"""
import numpy as np

RATE = 2e-3


def simulate(n, seed):
    rng = np.random.default_rng(seed)
    # Each subtree: (newick, date of its top, tip names)
    pool = []
    for i in range(n):
        name = "s%d" % (i + 1)
        pool.append((name, 2000 + 20 * rng.random(), [name]))
    tip_dates = [p[1] for p in pool]
    nodes = []
    while len(pool) > 1:
        i, j = sorted(rng.choice(len(pool), 2, replace=False))
        a, b = pool[i], pool[j]
        date = min(a[1], b[1]) - rng.exponential(3.0)
        text = "(%s:%.17g,%s:%.17g)" % (a[0], RATE * (a[1] - date), b[0], RATE * (b[1] - date))
        tips = a[2] + b[2]
        nodes.append((",".join(sorted(tips)), date))
        pool = [p for k, p in enumerate(pool) if k not in (i, j)] + [(text, date, tips)]
    top, root_date, _ = pool[0]
    return top, root_date, nodes, tip_dates


for n, seed in ((30, 7630), (80, 7680), (150, 7750)):
    top, root_date, nodes, tip_dates = simulate(n, seed)
    print("tree (%s:0.01,OUT:%.17g);" % (top, RATE * (2020 - root_date) + 0.01))
    print("rate %.17g" % RATE)
    for i, date in enumerate(tip_dates):
        print("tip s%d %.17g" % (i + 1, date))
    for key, date in nodes:
        print("node %s %.17g" % (key, date))
