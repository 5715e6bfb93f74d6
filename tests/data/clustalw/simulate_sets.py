#!/usr/bin/python3
"""Seeded simulator of unaligned sets for the aligner's peer check.

A random binary tree (random joins with exponential branch lengths), a random root sequence, and along
each branch substitutions (equal rates) and short insertions and deletions. Writes per set NAME.fa
(unaligned rows) and NAME.true.fa (the true alignment). Usage: simulate_sets.py OUTDIR, or simulate_sets.py OUTDIR dna|prot N LENGTH SEED for one large set (bench/).
"""
import os
import random
import sys

DNA = "ACGT"
PROTEIN = "ACDEFGHIKLMNPQRSTVWY"


def evolve(seq, length, alphabet, rng, indel_rate):
    # seq is a list of (column id, letter); new columns get fresh ids.
    out = []
    for cid, ch in seq:
        if rng.random() < length:
            ch = rng.choice(alphabet)
        out.append((cid, ch))
    events = rng.random() < indel_rate * len(out) * length and len(out) > 10
    if events:
        pos = rng.randrange(len(out))
        size = min(1 + int(rng.expovariate(0.5)), 6)
        if rng.random() < 0.5:
            del out[pos:pos + size]
        else:
            # An inserted column sorts right after its left neighbour and before older insertions there.
            global_next[0] += 1
            left = out[pos - 1][0] if pos > 0 else (-1,)
            ins = [(left + (-global_next[0], j), rng.choice(alphabet)) for j in range(size)]
            out[pos:pos] = ins
    return out


global_next = [0]


def simulate(rng, n, length, alphabet, scale):
    root = [((i,), rng.choice(alphabet)) for i in range(length)]
    nodes = [root]
    leaves = []
    # Grow a tree by splitting random lineages until n leaves.
    lineages = [root]
    while len(lineages) < n:
        k = rng.randrange(len(lineages))
        parent = lineages.pop(k)
        for _ in range(2):
            lineages.append(evolve(parent, min(0.6, rng.expovariate(1.0 / scale)), alphabet, rng, 0.05))
    rng.shuffle(lineages)
    return lineages


def true_alignment(rows):
    # Sorted column ids keep every lineage's order (see evolve).
    ids = sorted({cid for r in rows for cid, _ in r})
    out = []
    for r in rows:
        have = dict(r)
        out.append("".join(have.get(c, "-") for c in ids))
    return out


def write(path, names, rows):
    with open(path, "w") as f:
        for nm, r in zip(names, rows):
            f.write(">" + nm + "\n")
            for k in range(0, len(r), 60):
                f.write(r[k:k + 60] + "\n")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    if len(sys.argv) > 2:
        kind, n, length, seed = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
        rng = random.Random(seed)
        alphabet, scale = (DNA, 0.08) if kind == "dna" else (PROTEIN, 0.12)
        rows = simulate(rng, n, length, alphabet, scale)
        names = ["s%03d" % (i + 1) for i in range(n)]
        write(os.path.join(out, "%s%d.fa" % (kind, n)), names, ["".join(ch for _, ch in r) for r in rows])
        return
    for kind, alphabet, scale in (("dna", DNA, 0.08), ("prot", PROTEIN, 0.12)):
        for k in range(30):
            rng = random.Random(1000 * (kind == "prot") + k)
            n = rng.randint(4, 40)
            length = rng.randint(100, 600)
            rows = simulate(rng, n, length, alphabet, scale)
            names = ["s%02d" % (i + 1) for i in range(n)]
            name = "%s%02d" % (kind, k + 1)
            write(os.path.join(out, name + ".true.fa"), names, true_alignment(rows))
            write(os.path.join(out, name + ".fa"), names, ["".join(ch for _, ch in r) for r in rows])


main()
