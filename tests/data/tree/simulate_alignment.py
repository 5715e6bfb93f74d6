#!/usr/bin/env python3
"""Simulates a small DNA alignment under JC69 on a random tree (fixed seed) for the peer corpus."""
import random
import sys

SEED = 20240917
TAXA = 12
SITES = 600


def random_tree(rng, names):
    nodes = [(n, None, None, rng.uniform(0.01, 0.15)) for n in names]
    while len(nodes) > 1:
        a = nodes.pop(rng.randrange(len(nodes)))
        b = nodes.pop(rng.randrange(len(nodes)))
        nodes.append((None, a, b, rng.uniform(0.005, 0.1)))
    return nodes[0]


def evolve(rng, node, seq, out):
    name, a, b, _ = node
    if name is not None:
        out[name] = seq
        return
    for child in (a, b):
        length = child[3]
        # JC69: a site changes to a random base with probability 3/4 (1 - exp(-4/3 t)).
        import math
        p = 0.75 * (1 - math.exp(-4.0 / 3.0 * length))
        new = [rng.choice("ACGT".replace(c, "")) if rng.random() < p else c for c in seq]
        evolve(rng, child, new, out)


def main(prefix):
    rng = random.Random(SEED)
    names = ["T%02d_%s" % (i + 1, s) for i, s in enumerate(
        ["alpha", "beta", "gamma", "delta", "eps", "zeta", "eta", "theta", "iota", "kappa", "lambda", "mu"])]
    tree = random_tree(rng, names)
    root = [rng.choice("ACGT") for _ in range(SITES)]
    seqs = {}
    evolve(rng, tree, root, seqs)
    with open(prefix + ".phy", "w") as f:
        f.write("%d %d\n" % (TAXA, SITES))
        for n in names:
            f.write("%-12s %s\n" % (n, "".join(seqs[n])))
    with open(prefix + ".fasta", "w") as f:
        for n in names:
            f.write(">%s\n%s\n" % (n, "".join(seqs[n])))
    with open(prefix + ".sto", "w") as f:
        f.write("# STOCKHOLM 1.0\n")
        for n in names:
            f.write("%-12s %s\n" % (n, "".join(seqs[n])))
        f.write("//\n")


if __name__ == "__main__":
    main(sys.argv[1])
