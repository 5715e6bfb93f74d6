#!/usr/bin/env python3
"""Simulates an alignment under HKY+G4, GTR+I+G4 or (amino acids) WAG+G4 on a random tree, seeded, numpy only.

usage: simulate_hky_gamma.py TAXA SITES MODEL SEED OUT.phy OUT.nwk     (MODEL: HKY+G4, GTR+I+G4 or WAG+G4)
The tree: tips split at random from two, branch lengths uniform in [0.02, 0.15]. HKY: kappa 4, frequencies
A C G T 0.35 0.15 0.2 0.3 (no A = T, C = G symmetry); GTR: rates AC 1.2 AG 4.0 AT 0.6 CG 0.9 CT 3.5 GT 1, same frequencies, 20 % invariant
sites; WAG: the exchangeabilities and frequencies of the engine's own table (src/core/AminoModelTables.cpp,
the published values); gamma shape 0.5 in 4 equal-probability categories (category means from a million seeded
draws).
"""
import os
import re
import sys

import numpy as np


def random_tree(taxa, rng):
    # Each node: [name, children, length]; tips split until there are enough.
    root = ["", [], 0.0]
    tips = [root]
    while len(tips) < taxa:
        node = tips.pop(rng.integers(len(tips)))
        for _ in range(2):
            child = ["", [], float(rng.uniform(0.02, 0.15))]
            node[1].append(child)
            tips.append(child)
    for i, tip in enumerate(tips):
        tip[0] = "t%02d" % (i + 1)
    return root


def newick(node):
    if not node[1]:
        return "%s:%.5f" % (node[0], node[2])
    inner = ",".join(newick(c) for c in node[1])
    return "(%s):%.5f" % (inner, node[2]) if node[2] > 0 else "(%s);" % inner


AMINO = "ARNDCQEGHILKMFPSTWYV"


def wag_tables():
    # Lower triangle in the order of AMINO, then the frequencies, as the engine holds them.
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "core", "AminoModelTables.cpp")
    text = open(src).read()
    tables = re.search(r"WagAminoModel = \{\s*\{(.*?)\},\s*\{(.*?)\},", text, re.S)

    def numbers(body):
        return [float(x) for x in re.findall(r"[0-9.]+(?:e-?\d+)?", body)]

    tri, freqs = numbers(tables.group(1)), np.array(numbers(tables.group(2)))
    assert len(tri) == 190 and len(freqs) == 20
    s = np.zeros((20, 20))
    k = 0
    for i in range(1, 20):
        for j in range(i):
            s[i, j] = s[j, i] = tri[k]
            k += 1
    return s, freqs / freqs.sum()


def rate_matrix(model, freqs, s=None):
    # States A C G T; exchangeabilities by pair.
    if s is not None:
        pass
    elif model.startswith("HKY"):
        ex = {(0, 2): 4.0, (1, 3): 4.0}
        s = np.ones((4, 4))
        for (i, j), v in ex.items():
            s[i, j] = s[j, i] = v
    else:
        s = np.ones((4, 4))
        for (i, j), v in {(0, 1): 1.2, (0, 2): 4.0, (0, 3): 0.6, (1, 2): 0.9, (1, 3): 3.5, (2, 3): 1.0}.items():
            s[i, j] = s[j, i] = v
    q = s * freqs[None, :]
    np.fill_diagonal(q, 0)
    np.fill_diagonal(q, -q.sum(1))
    q /= -(freqs * np.diag(q)).sum()
    return q


def main():
    taxa, sites, model, seed = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
    rng = np.random.default_rng(seed)
    if model.startswith("WAG"):
        ex, freqs = wag_tables()
        letters = np.array(list(AMINO))
    else:
        ex, freqs = None, np.array([0.35, 0.15, 0.2, 0.3])
        letters = np.array(list("ACGT"))
    q = rate_matrix(model, freqs, ex)
    # Symmetrised eigen decomposition of the reversible matrix.
    d = np.sqrt(freqs)
    w, v = np.linalg.eigh(np.diag(d) @ q @ np.diag(1 / d))
    draws = np.sort(rng.gamma(0.5, 1 / 0.5, 1_000_000))
    cat_rates = np.array([c.mean() for c in np.array_split(draws, 4)])
    cats = rng.integers(4, size=sites)
    rates = cat_rates[cats]
    if "+I" in model:
        invariant = rng.random(sites) < 0.2
        rates = np.where(invariant, 0.0, rates / 0.8)
    tree = random_tree(taxa, rng)
    seqs = {}

    def evolve(node, states):
        if not node[1]:
            seqs[node[0]] = states
            return
        for child in node[1]:
            t = child[2]
            out = np.empty_like(states)
            for r in np.unique(rates):
                p = np.diag(1 / d) @ v @ np.diag(np.exp(w * t * r)) @ v.T @ np.diag(d)
                cum = np.cumsum(np.clip(p, 0, None), axis=1)
                cum /= cum[:, -1:]
                mask = rates == r
                u = rng.random(mask.sum())
                out[mask] = (u[:, None] > cum[states[mask]]).sum(1)
            evolve(child, out)

    evolve(tree, rng.choice(len(freqs), size=sites, p=freqs))
    with open(sys.argv[5], "w") as f:
        f.write("%d %d\n" % (taxa, sites))
        for name in sorted(seqs):
            f.write("%s %s\n" % (name, "".join(letters[seqs[name]])))
    with open(sys.argv[6], "w") as f:
        f.write(newick(tree) + "\n")


main()
