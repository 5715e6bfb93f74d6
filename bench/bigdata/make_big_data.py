#!/usr/bin/env python3
"""Writes the large data sets used to walk the windows (fixed seed; the files are far over 1 MB, so they are
written to a folder of the caller's choice and never kept in the repository):
  big_aln.fas    2,000 DNA sequences x 50,000 sites (copies of one random root, 2 % changed, 1 % gaps)
  big_tree.nwk   a random 20,000-tip tree with supports and branch lengths
  big_dist.kst   a lower-left distance matrix of 2,000 taxa in 20 groups
Usage: python3 bench/bigdata/make_big_data.py OUTDIR"""
import os
import random
import sys

out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/big-data"
os.makedirs(out, exist_ok=True)
rng = random.Random(140)

ntax, nsite = 2000, 50000
root = [rng.choice("ACGT") for _ in range(nsite)]
with open(os.path.join(out, "big_aln.fas"), "w") as f:
    for i in range(ntax):
        s = root[:]
        for _ in range(nsite // 50):
            s[rng.randrange(nsite)] = rng.choice("ACGT")
        for _ in range(nsite // 100):
            s[rng.randrange(nsite)] = "-"
        f.write(f">seq{i:04d}\n")
        t = "".join(s)
        for k in range(0, nsite, 60):
            f.write(t[k:k + 60] + "\n")

# Random tree by joining random pairs of a pool (a coalescent-like shape).
ntips = 20000
pool = [f"t{i:05d}:{rng.uniform(0.001, 0.1):.5f}" for i in range(ntips)]
while len(pool) > 2:
    a = pool.pop(rng.randrange(len(pool)))
    b = pool.pop(rng.randrange(len(pool)))
    pool.append(f"({a},{b}){rng.randint(0, 100)}:{rng.uniform(0.001, 0.1):.5f}")
with open(os.path.join(out, "big_tree.nwk"), "w") as f:
    f.write(f"({pool[0]},{pool[1]});\n")

nd = 2000
with open(os.path.join(out, "big_dist.kst"), "w") as f:
    f.write("#kest\n!Title Large distances;\n")
    f.write(f"!Format DataType=Distance DataFormat=LowerLeft NTaxa={nd};\n")
    for i in range(nd):
        f.write(f"#d{i:04d}_{{g{i % 20}}}\n")
    for i in range(1, nd):
        f.write(" ".join(f"{rng.uniform(0, 1.5):.5f}" for _ in range(i)) + "\n")
