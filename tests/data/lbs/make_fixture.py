#!/usr/bin/python3
"""Independent reference for the little-bootstrap support precision, written from the method's description.

Replicate trees of four subsamples (seeded), a reference tree with supports, and a list of uniform draws
that both sides consume in the same order (an index below n is floor(u * n)). Run: /usr/bin/python3
make_fixture.py (DendroPy reads the trees)."""
import math
import os
import random
import sys

import dendropy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "splits"))
from peer_splits import tree_splits  # noqa: E402

TAXA = [f"t{i}" for i in range(6)]
REFERENCE = "((t0,t1),((t2,t3),(t4,t5)));"
OTHERS = ["((t0,t2),((t1,t3),(t4,t5)));", "((t0,t1),((t2,t4),(t3,t5)));", "((t0,t1),((t2,t3),(t4,t5)));",
          "((t0,t5),((t2,t3),(t4,t1)));"]
rng = random.Random(20261216)
ns = dendropy.TaxonNamespace(TAXA)


def splits(newick):
    tree = dendropy.Tree.get(data=newick, schema="newick", taxon_namespace=ns, rooting="force-unrooted")
    return tree_splits(tree, TAXA, "t0")


subsamples = []
with open("replicates.txt", "w") as f:
    for s, reps in enumerate([10, 12, 10, 11]):
        trees = [REFERENCE if rng.random() < 0.55 else rng.choice(OTHERS) for _ in range(reps)]
        subsamples.append([splits(t) for t in trees])
        for t in trees:
            f.write(f"{s}\t{t}\n")
ref_splits = sorted(splits(REFERENCE))
support = {sp: round(rng.uniform(0.5, 1.0), 6) for sp in ref_splits}
with open("reference.txt", "w") as f:
    f.write(REFERENCE + "\n")
    for sp in ref_splits:
        f.write(f"{sp}\t{support[sp]}\n")
draws = [rng.random() for _ in range(4000)]
with open("draws.txt", "w") as f:
    f.write("\n".join(repr(u) for u in draws) + "\n")
pos = 0


def below(n):
    global pos
    u = draws[pos]
    pos += 1
    return math.floor(u * n)


def median_at_least(values, floor):
    kept = sorted(v for v in values if v >= floor - 1e-12)
    if not kept:
        return 0.0
    h = len(kept) // 2
    return kept[h] if len(kept) % 2 else (kept[h - 1] + kept[h]) / 2


def precision_resampled(resamples, use_mean):
    table = {sp: [] for sp in ref_splits}
    for _ in range(resamples):
        values = {sp: [] for sp in ref_splits}
        for _ in range(len(subsamples)):
            sub = subsamples[below(len(subsamples))]
            reps = len(sub)
            drawn = [sub[below(reps)] for _ in range(reps)]
            for sp in ref_splits:
                values[sp].append(sum(sp in d for d in drawn) / reps)
        for sp in ref_splits:
            v = values[sp]
            table[sp].append(sum(v) / len(v) if use_mean else median_at_least(v, 0.1))
    out = {}
    for sp in ref_splits:
        var = sum((x - support[sp]) ** 2 for x in table[sp]) / (resamples - 1)
        out[sp] = 100 * math.sqrt(var) if var > 0 else 0.0
    return out


def precision_first_trees(resamples, use_mean):
    table = {sp: [] for sp in ref_splits}
    for _ in range(resamples):
        firsts = [subsamples[below(len(subsamples))][0] for _ in range(len(subsamples))]
        for sp in ref_splits:
            table[sp].append(sum(sp in t for t in firsts) / len(subsamples))
    out = {}
    for sp in ref_splits:
        row = table[sp]
        m = sum(row) / len(row)
        var = sum((x - m) ** 2 for x in row) / (len(row) - 1)
        out[sp] = 100 * math.sqrt(var) if var > 0 else 0.0
    return out


# The order the test runs them in, each continuing the same draws.
runs = [("resampled-mean", precision_resampled(20, True)), ("resampled-median", precision_resampled(20, False)),
        ("first-mean", precision_first_trees(30, True)), ("first-median", precision_first_trees(30, False))]
with open("expected.txt", "w") as f:
    for name, result in runs:
        for sp in ref_splits:
            f.write(f"{name}\t{sp}\t{result[sp]!r}\n")
print("draws used", pos)
