#!/usr/bin/env python3
"""Simulates a small DNA alignment under JC69 on a random tree with short internal branches (fixed seed),
so that bootstrap replicates disagree on some splits."""
import math
import random
import sys

SEED = 770123
TAXA = 10
SITES = 300


def random_tree(rng, names):
    nodes = [(n, None, None, rng.uniform(0.03, 0.2)) for n in names]
    while len(nodes) > 1:
        a = nodes.pop(rng.randrange(len(nodes)))
        b = nodes.pop(rng.randrange(len(nodes)))
        nodes.append((None, a, b, rng.uniform(0.002, 0.04)))
    return nodes[0]


def evolve(rng, node, seq, out):
    name, a, b, _ = node
    if name is not None:
        out[name] = seq
        return
    for child in (a, b):
        # JC69: a site changes to one of the other three bases with probability 3/4 (1 - exp(-4/3 t)).
        p = 0.75 * (1 - math.exp(-4.0 / 3.0 * child[3]))
        new = [rng.choice("ACGT".replace(c, "")) if rng.random() < p else c for c in seq]
        evolve(rng, child, new, out)


def main(path):
    rng = random.Random(SEED)
    names = ["T%02d" % (i + 1) for i in range(TAXA)]
    tree = random_tree(rng, names)
    root = [rng.choice("ACGT") for _ in range(SITES)]
    seqs = {}
    evolve(rng, tree, root, seqs)
    with open(path, "w") as f:
        f.write("%d %d\n" % (TAXA, SITES))
        for n in names:
            f.write("%-10s %s\n" % (n, "".join(seqs[n])))


if __name__ == "__main__":
    main(sys.argv[1])
